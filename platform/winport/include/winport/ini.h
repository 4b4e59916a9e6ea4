// INI files with the Windows rules, and the application profile kept in one.
//
// A file is read whole on every call and written back whole (to a temporary file that then replaces it),
// keeping every line it does not change byte for byte. A write reads, changes and replaces the file under the
// lock of its folder (folderlock.h) that every writer of the file takes, so two programs or threads writing
// one file lose none of each other's keys; a writer that cannot get the lock within its time
// (winport::FolderLock::kWaitMs) fails with ERROR_BUSY and changes nothing, as does one that may not read the
// folder. Readers take no such lock and read one whole version. Sections ("[name]") and keys ("key=value")
// match without regard to ASCII case; the first section and the first key of a name count. Key names and
// values are trimmed of blanks, and a value enclosed in matching quotes loses them. Writing a key replaces
// its line where it stands, adds a new key after the last line of its section, and adds a missing section (or
// file) at the end; lines end in CR LF. A NULL value deletes the key, a NULL key deletes the section. A file
// name without a folder is taken from the program folder.
//
// Buffers: a value longer than the buffer is cut to size - 1 characters and size - 1 is returned; a list
// of names (section NULL: the section names; key NULL: the keys of a section) is a run of zero-terminated
// names ended by one more zero, cut with two zeros and size - 2 returned when it does not fit.
#pragma once

#include "winport/cstring.h"

WINPORT_API DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                          DWORD size, LPCSTR fileName);
// The value's leading decimal number with its sign; the default when the key is missing or empty.
WINPORT_API UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
WINPORT_API DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName);
WINPORT_API BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The Win32 profile calls, on the application profile file below.
WINPORT_API DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
WINPORT_API UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue);
WINPORT_API BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace winport {

// The application profile: the INI file that stands in for the application's registry key. By default
// "<program name>.ini" in the program folder.
WINPORT_API void SetAppProfileFile(LPCSTR windowsPath); // nullptr restores the default
WINPORT_API CString GetAppProfileFile();
// What the application object's GetProfileString/GetProfileInt/WriteProfileString/WriteProfileInt do.
WINPORT_API CString GetAppProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
WINPORT_API UINT GetAppProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
WINPORT_API BOOL WriteAppProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
WINPORT_API BOOL WriteAppProfileInt(LPCSTR section, LPCSTR entry, int value);

// Writes back a value read from key: as WritePrivateProfileString, but only where the file, read under the
// lock the write takes, lacks the key or still holds value (as GetPrivateProfileString reads it), so that
// a value read and written back never undoes what another writer saved in between. TRUE when it was written
// or left for the newer value; FALSE (with the last error) when the write failed.
WINPORT_API BOOL WriteBackPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

} // namespace winport
