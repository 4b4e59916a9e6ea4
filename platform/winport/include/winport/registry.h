// The registry, kept in the layer's INI form: each key is a section of the registry file named by its
// full path ("HKEY_CURRENT_USER\Software\..."), each value a line "name=type:data" (REG_SZ as "sz:" and
// the text, REG_DWORD as "dword:" and eight hex digits, anything else as "hex<type>:" and two hex digits
// per byte). The registry file is this program's own: the application profile file (ini.h) unless a test
// names another, so no other program shares it.
#pragma once

#include "winport/cstring.h"
#include "winport/lasterror.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234u
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6u
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87u
#endif

WINPORT_API LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                   REGSAM samDesired, void* lpSecurityAttributes, HKEY* phkResult,
                                   LPDWORD lpdwDisposition);
WINPORT_API LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                 HKEY* phkResult);
WINPORT_API LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                  const BYTE* lpData, DWORD cbData);
// With lpData null only the size (and type) is reported; a buffer too small gives ERROR_MORE_DATA and the
// size needed.
WINPORT_API LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                    LPBYTE lpData, LPDWORD lpcbData);
WINPORT_API LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
WINPORT_API LSTATUS RegCloseKey(HKEY hKey);

namespace winport {
// The registry file (a Windows path); nullptr returns to the application profile file.
WINPORT_API void SetRegistryFile(LPCSTR windowsPath);
WINPORT_API CString GetRegistryFile();
} // namespace winport
