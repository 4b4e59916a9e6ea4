// Windows paths on this system, the program folder and the Win32 file-system calls.
//
// The calling code builds Windows paths ("%sJobs\\%s\\%s.dat") in the system code page. Before any call
// reaches the file system a path is made native:
//   1. its code-page bytes become UTF-8 (so a trail byte 0x5C is never taken for a separator);
//   2. '\' becomes '/';
//   3. a drive letter "X:" becomes the folder that drive is mapped to (Z: is "/" unless set otherwise;
//      other drives are set with SetDriveRoot or the environment variable WINPORT_DRIVE_X; a drive that is
//      not mapped makes the call fail as a missing drive would);
//   4. each component that does not exist as written is matched case-insensitively (ASCII letters) against
//      its folder, as on Windows; the first component that matches nothing, and all after it, stay as
//      written so that files can be created.
// The way back gives a native absolute path its Windows form under the drive whose folder holds it
// ("/opt/app/" is "Z:\opt\app\"), so the program folder looks like a Windows one to the calling code.
//
// Names that come from outside (a job name from the panel, a file name in a received list) are joined to
// their folder only through SafeJoinPath, which refuses anything that could leave the folder.
#pragma once

#include "winport/cstring.h"

#include <string>

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#endif
#ifndef FILE_ATTRIBUTE_TEMPORARY
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#endif
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u

namespace winport {

// Maps drive letter `drive` to a native folder; nullptr or "" removes the mapping.
WINPORT_API void SetDriveRoot(char drive, const char* nativeFolder);
// The native folder of a drive, or "" when it is not mapped.
WINPORT_API std::string GetDriveRoot(char drive);

// The native form of a Windows path (see above); "" when its drive is not mapped or the path is empty.
WINPORT_API std::string NativePath(LPCSTR windowsPath);
// The Windows form (code page 936, backslashes, drive letter for absolute paths) of a native path.
WINPORT_API CString WindowsPath(const std::string& nativePath);

// The folder of the running program (for a library: of the program that loaded it) in Windows form with a
// trailing backslash, and its native form with a trailing '/'.
WINPORT_API CString GetProgramFolder();
WINPORT_API std::string GetNativeProgramFolder();
// Makes the layer take `nativeFolder` as the program folder (tests); nullptr restores the real one.
WINPORT_API void SetProgramFolder(const char* nativeFolder);

// Joins `folder` and a name that came from outside. FALSE, with `out` untouched, when the name is empty,
// absolute, names a drive or a stream (':'), has an empty, "." or ".." component, or holds a character
// that Windows does not allow in names (control characters and <>"|?*). A name may hold subfolders.
WINPORT_API BOOL SafeJoinPath(LPCSTR folder, LPCSTR name, CString& out);

// Gives the Windows path of a module handle that is not the program itself (libraries register theirs).
WINPORT_API void RegisterModulePath(HMODULE module, const char* nativePath);
WINPORT_API void UnregisterModulePath(HMODULE module);

} // namespace winport

// NULL is the program itself. Truncates to size - 1 characters and reports ERROR_INSUFFICIENT_BUFFER
// when the buffer is short.
WINPORT_API DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
WINPORT_API DWORD GetTempPath(DWORD size, LPSTR buffer);
// unique 0: makes up a number and creates the empty file; otherwise only composes the name. The result
// is "<path>\<first 3 characters of prefix><number in hex>.TMP".
WINPORT_API UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
WINPORT_API BOOL GetDiskFreeSpaceEx(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                    PULARGE_INTEGER totalFree);
WINPORT_API BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security);
WINPORT_API BOOL RemoveDirectory(LPCSTR path);
WINPORT_API BOOL DeleteFile(LPCSTR path);
// Fails with ERROR_ALREADY_EXISTS when the target exists.
WINPORT_API BOOL MoveFile(LPCSTR from, LPCSTR to);
WINPORT_API BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
WINPORT_API BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
WINPORT_API DWORD GetFileAttributes(LPCSTR path);
WINPORT_API BOOL SetFileAttributes(LPCSTR path, DWORD attributes);
WINPORT_API BOOL PathFileExists(LPCSTR path);
