// The registry in the layer's INI form (registry.h).
#include "winport/registry.h"
#include "winport/ini.h"
#include "winport/lasterror.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// State shared by all the registry functions and guarded by m. PathOf, File, TouchKey and
// KeyExists expect the caller to hold the lock and must not take it themselves, because std::mutex
// is not recursive. An empty file means the application's profile file.
struct RegistryState {
    std::mutex m;
    std::map<HKEY, std::string> keys; // open keys and their full paths
    // Raised by 4 for each key opened and never lowered, so a closed handle's number is not handed
    // out again. The first handle is 0x5E0004.
    uintptr_t next = 0x5E0000;
    std::optional<std::string> file;
};
// Built on first use, so registry calls made while other static objects are being constructed find
// it ready.
RegistryState& S() {
    static RegistryState s;
    return s;
}

// Null means the handle is not one of these four roots; PathOf and RegCloseKey use that as their
// test.
const char* RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

// The full path of an open or root key; false for a key that is neither.
bool PathOf(HKEY key, std::string& out) {
    // Root keys work without being opened, so they are tried before the table of open handles. On
    // failure out is left untouched.
    if (const char* root = RootName(key)) {
        out = root;
        return true;
    }
    auto it = S().keys.find(key);
    if (it == S().keys.end())
        return false;
    out = it->second;
    return true;
}

// Looked up on every access. Open keys hold only paths, so after SetRegistryFile they refer to the
// new file.
std::string File() {
    return S().file ? *S().file : std::string(winport::GetAppProfileFile());
}

// Marks a key as existing (an empty section keeps no line, so the key's own marker does); false when the
// registry file could not be written.
bool TouchKey(const std::string& path) {
    char probe[4];
    // The write is skipped when the marker can already be read, so an existing key costs no change
    // to the file.
    return GetPrivateProfileString(path.c_str(), "@", "", probe, sizeof probe, File().c_str()) ||
           WritePrivateProfileString(path.c_str(), "@", "key", File().c_str());
}

// Only the marker counts, not the values in the section. Its length alone matters, so a small
// buffer is enough.
bool KeyExists(const std::string& path) {
    char probe[8];
    return GetPrivateProfileString(path.c_str(), "@", "", probe, sizeof probe, File().c_str()) > 0;
}

// Shared by create and open, which differ only in the create flag. The result is written only on
// success, and each call returns a new handle even for a path already open, so each needs its own
// RegCloseKey.
LSTATUS OpenKey(HKEY parent, LPCSTR subKey, HKEY* result, bool create, LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(S().m);
    std::string path;
    if (!PathOf(parent, path))
        return ERROR_INVALID_HANDLE;
    // The path becomes the INI section name: HKEY_CURRENT_USER with "Software\App" gives
    // "HKEY_CURRENT_USER\Software\App". A null or empty subkey means the parent itself.
    if (subKey && *subKey)
        path += std::string("\\") + subKey;
    // Must be read before TouchKey, which would make every key look as if it had existed, and the
    // disposition would be wrong.
    const bool existed = KeyExists(path);
    if (!existed && !create)
        return ERROR_FILE_NOT_FOUND;
    if (!existed && !TouchKey(path))
        return ERROR_ACCESS_DENIED;
    HKEY h = reinterpret_cast<HKEY>(S().next += 4);
    S().keys[h] = path;
    *result = h;
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

// Turns a value into one line of text with its type in front: the string "abc" becomes "sz:abc",
// the DWORD 26 "dword:0000001A", and type 3 with bytes 01 FF "hex3:01FF". Strings end at their
// first NUL. A REG_DWORD whose size is not 4 takes the hex form.
std::string Encode(DWORD type, const BYTE* data, DWORD size) {
    char buf[16];
    if (type == REG_SZ) {
        std::string text(reinterpret_cast<const char*>(data), size);
        return "sz:" + text.substr(0, text.find('\0'));
    }
    if (type == REG_DWORD && size == 4) {
        DWORD v;
        memcpy(&v, data, 4);
        snprintf(buf, sizeof buf, "%08X", (unsigned)v);
        return std::string("dword:") + buf;
    }
    snprintf(buf, sizeof buf, "hex%u:", (unsigned)type);
    std::string out = buf;
    for (DWORD i = 0; i < size; ++i) {
        snprintf(buf, sizeof buf, "%02X", data[i]);
        out += buf;
    }
    return out;
}

// The reverse of Encode; a line in none of its forms gives false. The prefixes must match those
// written there.
bool Decode(const std::string& line, DWORD& type, std::vector<BYTE>& bytes) {
    bytes.clear();
    if (line.rfind("sz:", 0) == 0) {
        type = REG_SZ;
        bytes.assign(line.begin() + 3, line.end());
        // Encode dropped the terminator, so it is put back: "sz:abc" yields 4 bytes.
        bytes.push_back(0);
        return true;
    }
    if (line.rfind("dword:", 0) == 0) {
        type = REG_DWORD;
        const DWORD v = (DWORD)strtoul(line.c_str() + 6, nullptr, 16);
        bytes.resize(4);
        memcpy(bytes.data(), &v, 4);
        return true;
    }
    unsigned t = 0;
    const size_t colon = line.find(':');
    if (line.rfind("hex", 0) != 0 || colon == std::string::npos || sscanf(line.c_str() + 3, "%u", &t) != 1)
        return false;
    type = t;
    const std::string hex = line.substr(colon + 1);
    // Two digits make a byte, so an odd count cannot be a complete value.
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned b = 0;
        if (sscanf(hex.c_str() + i, "%2x", &b) != 1)
            return false;
        bytes.push_back((BYTE)b);
    }
    return true;
}

} // namespace

// Class, options, access rights and security attributes are accepted but have no effect.
LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* phkResult,
                       LPDWORD lpdwDisposition) {
    return OpenKey(hKey, lpSubKey, phkResult, true, lpdwDisposition);
}

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, HKEY* phkResult) {
    return OpenKey(hKey, lpSubKey, phkResult, false, nullptr);
}

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    std::lock_guard<std::mutex> g(S().m);
    std::string path;
    if (!PathOf(hKey, path))
        return ERROR_INVALID_HANDLE;
    // Null data is accepted only together with a size of 0.
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    // A null or empty name means the key's default value, stored under this entry name. Setting,
    // querying and deleting must use the same spelling.
    const std::string name = lpValueName && *lpValueName ? lpValueName : "(default)";
    const std::string line = Encode(dwType, lpData, cbData);
    return WritePrivateProfileString(path.c_str(), name.c_str(), line.c_str(), File().c_str())
               ? ERROR_SUCCESS
               : ERROR_ACCESS_DENIED;
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData) {
    std::lock_guard<std::mutex> g(S().m);
    std::string path;
    if (!PathOf(hKey, path))
        return ERROR_INVALID_HANDLE;
    const std::string name = lpValueName && *lpValueName ? lpValueName : "(default)";
    std::vector<char> text(1 << 16);
    const DWORD got = GetPrivateProfileString(path.c_str(), name.c_str(), "", text.data(), (DWORD)text.size(),
                                              File().c_str());
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    // Zero length can only mean a missing value, because even an empty string is stored with its
    // "sz:" prefix.
    if (got == 0 || !Decode(std::string(text.data(), got), type, bytes))
        return ERROR_FILE_NOT_FOUND;
    // Filled in before the size checks, so the caller learns the type even when the buffer is too
    // small.
    if (lpType)
        *lpType = type;
    // Without a size pointer only the type or the existence of the value can be asked for.
    if (!lpcbData)
        return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The caller's capacity is saved before the same variable receives the needed size. That size
    // is reported for a null buffer and with ERROR_MORE_DATA too, so a caller can ask, allocate
    // and call again. For "abc" it is 4, with the terminator.
    const DWORD room = *lpcbData;
    *lpcbData = (DWORD)bytes.size();
    if (!lpData)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    memcpy(lpData, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
    std::lock_guard<std::mutex> g(S().m);
    std::string path;
    if (!PathOf(hKey, path))
        return ERROR_INVALID_HANDLE;
    const std::string name = lpValueName && *lpValueName ? lpValueName : "(default)";
    // A null string tells WritePrivateProfileString to remove the entry.
    return WritePrivateProfileString(path.c_str(), name.c_str(), nullptr, File().c_str())
               ? ERROR_SUCCESS
               : ERROR_ACCESS_DENIED;
}

LSTATUS RegCloseKey(HKEY hKey) {
    std::lock_guard<std::mutex> g(S().m);
    // Root keys are not in the table but still close successfully. Closing an opened handle a
    // second time gives ERROR_INVALID_HANDLE. Nothing needs flushing, as each value was written
    // when it was set.
    return S().keys.erase(hKey) || RootName(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Null returns to the application's profile file.
void winport::SetRegistryFile(LPCSTR windowsPath) {
    std::lock_guard<std::mutex> g(S().m);
    if (windowsPath)
        S().file = windowsPath;
    else
        S().file.reset();
}

CString winport::GetRegistryFile() {
    std::lock_guard<std::mutex> g(S().m);
    return CString(File().c_str());
}
