#include "common/stationhelpers.h"

#include <cstdlib>
#include <mutex>

namespace {

// Whether the daily log files are written, as read from the INI file on the first WriteLogFile call.
enum class LogSwitch { NotRead, Off, On };

struct LogSettings {
    LogSwitch state = LogSwitch::NotRead;
    CString list; // "LogList", trimmed and lower-cased
};

// Guards the cached settings and serialises every file write.
constinit std::mutex g_logLock;
LogSettings g_logSettings;

CString ProgramPath() {
    char buffer[kProgramPathBuffer];
    const DWORD length = GetModuleFileName(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) // a cut path would name the wrong folder
        return CString();
    return CString(buffer, int(length));
}

CString IniFileOrDefault(LPCTSTR file) {
    return file && *file ? CString(file) : GetDefaultIniPath();
}

// The leading decimal number of a text, as the C run time's atol reads it.
bool LeadingNumberAbove0(const CString& text) {
    return std::strtol(text.GetString(), nullptr, 10) > 0;
}

bool IsLineBreakOnly(const char* text) {
    return strcmp(text, "\r\n") == 0 || strcmp(text, "\r") == 0 || strcmp(text, "\n") == 0;
}

// Writes back a value read from the INI file: only where the file still holds it or lacks the key (checked
// under the lock the write takes), so that a save another program made since the read is never undone.
BOOL WriteBackIniString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file = nullptr) {
    const CString path = IniFileOrDefault(file);
    return !path.IsEmpty() && winport::WriteBackPrivateProfileString(section, key, value, path);
}

LogSettings ReadLogSettings() {
    std::lock_guard<std::mutex> hold(g_logLock);
    if (g_logSettings.state == LogSwitch::NotRead) {
        CString logFile = GetIniString("System", "LogFile", "0");
        WriteBackIniString("System", "LogFile", logFile);
        logFile.MakeUpper();
        const bool on = logFile == "ENABLE" || logFile == "YES" || logFile == winport::Utf8ToAcp("是") ||
                        LeadingNumberAbove0(logFile);
        CString list = GetIniString("System", "LogList", "");
        WriteBackIniString("System", "LogList", list);
        list.Trim();
        list.MakeLower();
        g_logSettings.state = on ? LogSwitch::On : LogSwitch::Off;
        g_logSettings.list = list;
    }
    return g_logSettings;
}

} // namespace

CString GetModuleFolder() {
    CString path = ProgramPath();
    path.Replace('/', '\\');
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Left(slash + 1) : path;
}

CString GetDefaultIniPath() {
    const CString path = ProgramPath();
    if (path.IsEmpty())
        return path;
    const int slash = path.ReverseFind('\\');
    const int dot = path.ReverseFind('.');
    // Only a dot in the file name starts an extension; a program file without one keeps its own name
    // and gets ".ini" beside it instead of being taken for its INI file.
    if (dot > slash)
        return path.Left(dot + 1) + "ini";
    return path + ".ini";
}

BOOL WriteIniString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file) {
    const CString path = IniFileOrDefault(file);
    if (path.IsEmpty())
        return FALSE;
    return WritePrivateProfileString(section, key, value, path);
}

CString GetIniString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPCTSTR file) {
    const CString path = IniFileOrDefault(file);
    if (path.IsEmpty())
        return CString(defaultValue ? defaultValue : "");
    char buffer[kIniValueMax + 1];
    const DWORD length =
        GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, sizeof buffer, path);
    const CString value(buffer, int(length));
    if (length < DWORD(kIniValueMax))
        WriteBackIniString(section, key, value, path);
    return value;
}

void ResetLogFileSettings() {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_logSettings = LogSettings();
}

void WriteLogFile(LPCTSTR logName, LPCTSTR text, BOOL noTime) {
    const CTime now = CTime::GetCurrentTime();
    const LogSettings settings = ReadLogSettings();
    if (!logName)
        return;
    if (!text)
        text = "";

    CString name(logName);
    CString file;
    if (name.FindOneOf(":\\/") >= 0) {
        file = name;
    } else {
        name.Trim();
        CString lower = name;
        lower.MakeLower();
        if (settings.state != LogSwitch::On || settings.list.Find(lower) < 0)
            return;
        file = GetModuleFolder() + now.Format("%Y%m%d") + "-" + name + ".log";
    }
    if (!PathFileExists(file))
        MakeDirectoryPath(file);

    CString line;
    if (IsLineBreakOnly(text))
        line = text;
    else
        line.Format("%s%s\r\n", noTime ? "" : now.Format("%H:%M:%S: ").GetString(), text);

    std::lock_guard<std::mutex> hold(g_logLock);
    HANDLE handle = CreateFile(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(handle, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(handle, line.GetString(), DWORD(line.GetLength()), &written, nullptr);
    CloseHandle(handle);
}

void MakeDirectoryPath(LPCTSTR path) {
    if (!path)
        return;
    CString folders(path);
    folders.Replace('/', '\\');
    // Walk characters, not bytes: the trail byte of a double-byte character may be 0x5C.
    const char* text = folders.GetString();
    for (int i = 0; text[i] != '\0';) {
        if (IsDBCSLeadByte(BYTE(text[i])) && text[i + 1] != '\0') {
            i += 2;
            continue;
        }
        if (text[i] == '\\' && i > 0)
            CreateDirectory(folders.Left(i), nullptr);
        ++i;
    }
}

bool IsEnabledText(LPCTSTR text) {
    CString value(text ? text : "");
    value.Trim();
    value.MakeUpper();
    return value == "ENABLE" || value == "TRUE" || value == "YES" || value == "OK" ||
           value == winport::Utf8ToAcp("是") || LeadingNumberAbove0(value);
}
