// Files by handle: CreateFile and the calls on its handle, for code that maps files or works with
// Win32 file handles directly (the class library's file classes live in their own header).
// Share modes are accepted and not enforced. Paths are Windows paths (paths.h).
#pragma once

#include "winport/handle.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_ALL 0x10000000u
#ifndef FILE_SHARE_READ
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#endif
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#endif
#ifndef FILE_ATTRIBUTE_TEMPORARY
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#endif
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#ifndef FILE_BEGIN
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#endif
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

typedef LONG* PLONG; // a repeated typedef of the same type is allowed
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// INVALID_HANDLE_VALUE on failure. CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS when the
// file was there; CREATE_NEW fails with ERROR_FILE_EXISTS.
WINPORT_API HANDLE CreateFile(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile);
// Overlapped operation is not supported: overlapped must be null.
WINPORT_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
WINPORT_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                           LPOVERLAPPED overlapped);
// With distanceHigh the distance is 64-bit (high part in and out); without it, 32-bit signed.
WINPORT_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
// Cuts or extends the file at the present position.
WINPORT_API BOOL SetEndOfFile(HANDLE file);
WINPORT_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
WINPORT_API BOOL FlushFileBuffers(HANDLE file);
