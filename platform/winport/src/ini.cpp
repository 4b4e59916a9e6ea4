#include "winport/ini.h"
#include "winport/file.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"
#include "winport/openfile.h"
#include "winport/lasterror.h"
#include "winport/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One process-wide lock: a read never sees a half-made change of another thread.
std::recursive_mutex g_lock;
CString g_profileFile;

struct Line {
    std::string text; // without its line break
    std::string end;  // "\r\n", "\n" or "" (the last line of a file without a final break)
};

const char kBlanks[] = " \t";

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

bool SameName(const std::string& a, const char* b) { return CString(a.c_str()).CompareNoCase(b) == 0; }

bool SectionName(const Line& line, std::string& name) {
    const size_t b = line.text.find_first_not_of(kBlanks);
    if (b == std::string::npos || line.text[b] != '[')
        return false;
    const size_t e = line.text.find(']', b + 1);
    name = Trim(line.text.substr(b + 1, e == std::string::npos ? std::string::npos : e - b - 1));
    return true;
}

bool KeyValue(const Line& line, std::string& key, std::string& value) {
    const size_t eq = line.text.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.text.substr(0, eq));
    value = Trim(line.text.substr(eq + 1));
    return true;
}

std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// The INI file's native path: a name without a folder lies in the program folder.
std::string IniPath(LPCSTR fileName) {
    if (!fileName || !*fileName)
        return std::string();
    const CString name(fileName);
    if (name.FindOneOf("\\/:") < 0)
        return winport::NativePath(winport::GetProgramFolder() + name);
    return winport::NativePath(fileName);
}

void SplitLines(const std::string& all, std::vector<Line>& lines);

// The most bytes a settings file may have; a larger one is neither read nor written over.
constexpr ULONGLONG kMaxIniBytes = 4ull << 20;

// The file's lines; a missing file has none. false (with the last error set) when the file is there but
// cannot be read whole: not readable, a pipe or a device, beyond kMaxIniBytes, or beyond memory.
bool Load(const std::string& path, std::vector<Line>& lines) {
    lines.clear();
    std::string all;
    switch (winport::ReadWholeNativeFile(path.c_str(), all, kMaxIniBytes)) {
    case winport::WholeFile::Read: break;
    case winport::WholeFile::NotOpened:
        if (errno == ENOENT)
            return true;
        winport::SetLastErrorFromErrno();
        return false;
    case winport::WholeFile::NotAFile: SetLastError(ERROR_BAD_FILE_TYPE); return false;
    case winport::WholeFile::TooLarge: SetLastError(ERROR_FILE_INVALID); return false;
    case winport::WholeFile::NoMemory: SetLastError(ERROR_NOT_ENOUGH_MEMORY); return false;
    }
    try {
        SplitLines(all, lines);
    } catch (const std::bad_alloc&) {
        std::vector<Line>().swap(lines);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void SplitLines(const std::string& all, std::vector<Line>& lines) {
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t nl = all.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = all.substr(pos);
            pos = all.size();
        } else {
            line.text = all.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r" + line.end;
        }
        lines.push_back(std::move(line));
    }
}

// Changes the INI file: reads it, lets change alter its lines (false: nothing to change) and puts the
// lines in its place whole (winport::FileReplacement: a failed write never leaves a half file behind, a
// link is written through, a read-only file is refused and kept, its rights are kept). All of it happens
// under the file's folder lock (winport::FolderLock), which every writer of the file takes, so that a
// change is made to the bytes the file holds then and no writer's change is lost; a lock that stays held
// fails the write. A file that is there but cannot be read whole is never written over.
BOOL Update(const std::string& path, const std::function<bool(std::vector<Line>&)>& change) {
    const auto fail = [](int err) {
        SetLastError(winport::ErrorFromErrno(err));
        return FALSE;
    };
    winport::FolderLock lock; // outlives the replacement below: let go only once the file is in place
    std::string target = path;
    for (int tries = 0;; ++tries) {
        if (const int err = lock.Take(target))
            return fail(err);
        std::vector<Line> lines;
        if (!Load(path, lines))
            return FALSE;
        if (!change(lines))
            return TRUE;
        std::string all;
        for (const Line& l : lines)
            all += l.text + l.end;
        winport::FileReplacement replacement;
        if (const int err = replacement.Begin(path))
            return fail(err);
        if (!lock.Holds(replacement.TargetPath())) {
            // A link that leads to a file not there yet, or one changed meanwhile: the folder it leads to
            // is locked and the file read again.
            if (tries == 40)
                return fail(ELOOP);
            target = replacement.TargetPath();
            continue;
        }
        for (size_t done = 0; done < all.size();) {
            const ssize_t n = write(replacement.Descriptor(), all.data() + done, all.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(n < 0 ? errno : ENOSPC);
            done += size_t(n);
        }
        if (const int err = replacement.Commit())
            return fail(err);
        return TRUE;
    }
}

// [first, last) lines of the first section of that name; first is the header line. false when missing.
bool FindSection(const std::vector<Line>& lines, const char* section, size_t& first, size_t& last) {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SectionName(lines[i], name) && SameName(name, section)) {
            first = i;
            for (last = i + 1; last < lines.size() && !SectionName(lines[last], name); ++last) {
            }
            return true;
        }
    }
    return false;
}

bool FindKey(const std::vector<Line>& lines, size_t first, size_t last, const char* key, size_t& at,
             std::string& value) {
    std::string k;
    for (size_t i = first + 1; i < last; ++i) {
        if (KeyValue(lines[i], k, value) && SameName(k, key)) {
            at = i;
            return true;
        }
    }
    return false;
}

// Copies a zero-separated list of names with the Windows truncation rule.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string all;
    for (const std::string& n : names)
        all += n + '\0';
    if (all.size() + 1 <= size) {
        memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        if (all.empty() && size >= 2)
            buffer[1] = '\0';
        return DWORD(all.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
    const DWORD n = DWORD(std::min<size_t>(value.size(), size - 1));
    memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

// The value of a key, with found telling whether the key is there.
std::string Lookup(const std::string& path, LPCSTR section, LPCSTR key, bool& found) {
    std::vector<Line> lines;
    Load(path, lines); // a file that cannot be read has no keys
    size_t first, last, at;
    std::string value;
    found = FindSection(lines, section, first, last) && FindKey(lines, first, last, key, at, value);
    return found ? Unquote(value) : std::string();
}

} // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const std::string path = IniPath(fileName);
    std::vector<Line> lines;
    if (!path.empty())
        Load(path, lines); // a file that cannot be read has no keys
    std::string name, k, v;
    if (!section) {
        std::vector<std::string> names;
        for (const Line& l : lines)
            if (SectionName(l, name))
                names.push_back(name);
        return CopyList(names, buffer, size);
    }
    size_t first = 0, last = 0, at = 0;
    const bool haveSection = FindSection(lines, section, first, last);
    if (!key) {
        std::vector<std::string> keys;
        for (size_t i = first + 1; haveSection && i < last; ++i)
            if (KeyValue(lines[i], k, v))
                keys.push_back(k);
        return CopyList(keys, buffer, size);
    }
    if (haveSection && FindKey(lines, first, last, key, at, v))
        return CopyValue(Unquote(v), buffer, size);
    std::string def = defaultValue ? defaultValue : "";
    def.erase(def.find_last_not_of(' ') + 1);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key)
        return (UINT)defaultValue;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    bool found = false;
    const std::string value = Lookup(IniPath(fileName), section, key, found);
    if (!found || value.empty())
        return (UINT)defaultValue;
    const char* p = value.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    UINT n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10u + UINT(*p - '0');
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName) {
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

namespace {

// The lines with key of section set to value (NULL value: the key deleted; NULL key: the section deleted);
// false when nothing changes. unchangedIsNothing: a key line that already reads "key=value" is nothing to
// change (a profile write rewrites it, as the system does, and so fails where the file may not be written).
bool SetKey(std::vector<Line>& lines, LPCSTR section, LPCSTR key, LPCSTR value,
            bool unchangedIsNothing = false) {
    size_t first = 0, last = 0, at = 0;
    std::string old;
    const bool haveSection = FindSection(lines, section, first, last);
    if (!key) {
        if (!haveSection)
            return false;
        lines.erase(lines.begin() + first, lines.begin() + last);
        return true;
    }
    const bool haveKey = haveSection && FindKey(lines, first, last, key, at, old);
    if (!value) {
        if (!haveKey)
            return false;
        lines.erase(lines.begin() + at);
        return true;
    }
    if (haveKey) {
        std::string name, v;
        KeyValue(lines[at], name, v);
        const std::string text = name + "=" + value;
        if (unchangedIsNothing && lines[at].text == text && !lines[at].end.empty())
            return false;
        lines[at].text = text;
        if (lines[at].end.empty())
            lines[at].end = "\r\n";
        return true;
    }
    const Line entry{std::string(key) + "=" + value, "\r\n"};
    if (haveSection) {
        size_t insertAt = first + 1;
        for (size_t i = first + 1; i < last; ++i)
            if (!Trim(lines[i].text).empty())
                insertAt = i + 1;
        if (lines[insertAt - 1].end.empty())
            lines[insertAt - 1].end = "\r\n";
        lines.insert(lines.begin() + insertAt, entry);
        return true;
    }
    if (!lines.empty() && lines.back().end.empty())
        lines.back().end = "\r\n";
    lines.push_back(Line{std::string("[") + section + "]", "\r\n"});
    lines.push_back(entry);
    return true;
}

} // namespace

// The process-wide lock is not held here: the folder lock orders writers (threads of this program too), and
// a writer waiting for it must not keep readers, or a thread that holds the folder and reads, waiting.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section)
        return !key && !value; // all NULL: nothing is cached, nothing to flush
    const std::string path = IniPath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return Update(path, [&](std::vector<Line>& lines) { return SetKey(lines, section, key, value); });
}

BOOL winport::WriteBackPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || !key || !value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = IniPath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Most values read are in the file as they would be written back: that is seen without the lock (a
    // reader sees one whole version), and nothing is written.
    std::vector<Line> lines;
    if (Load(path, lines) && !SetKey(lines, section, key, value, true))
        return TRUE;
    return Update(path, [&](std::vector<Line>& lines) {
        size_t first = 0, last = 0, at = 0;
        std::string now;
        if (FindSection(lines, section, first, last) && FindKey(lines, first, last, key, at, now) &&
            Unquote(now) != value)
            return false; // changed since it was read: the newer value stays
        return SetKey(lines, section, key, value, true);
    });
}

void winport::SetAppProfileFile(LPCSTR windowsPath) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_profileFile = windowsPath;
}

CString winport::GetAppProfileFile() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!g_profileFile.IsEmpty())
        return g_profileFile;
    char module[MAX_PATH * 4];
    const DWORD n = GetModuleFileName(nullptr, module, sizeof module);
    CString path(module, int(n < sizeof module ? n : 0));
    const int slash = path.ReverseFind('\\');
    const int dot = path.ReverseFind('.');
    if (dot > slash)
        path = path.Left(dot);
    return path + ".ini";
}

CString winport::GetAppProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    bool found = false;
    const std::string value = Lookup(IniPath(GetAppProfileFile()), section, entry, found);
    return found ? CString(value.c_str(), int(value.size())) : CString(defaultValue);
}

UINT winport::GetAppProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    return GetPrivateProfileInt(section, entry, defaultValue, GetAppProfileFile());
}

BOOL winport::WriteAppProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    return WritePrivateProfileString(section, entry, value, GetAppProfileFile());
}

BOOL winport::WriteAppProfileInt(LPCSTR section, LPCSTR entry, int value) {
    return WriteAppProfileString(section, entry, AfxFormat("%d", value));
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, winport::GetAppProfileFile());
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, winport::GetAppProfileFile());
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, winport::GetAppProfileFile());
}
