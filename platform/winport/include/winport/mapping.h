// File mappings. A mapping of the page file (CreateFileMapping with INVALID_HANDLE_VALUE) is anonymous,
// or, with a name, a POSIX shared-memory segment that other processes open by the same name; a mapping
// of a file handle maps the file. A named mapping lives while any process holds a handle or a view of
// it; a segment left behind by a process that crashed is taken as new by the next create (see
// sharedobjects.cpp). Views stay valid after the mapping handle is closed, until UnmapViewOfFile.
// View offsets must be multiples of the page size (ERROR_MAPPED_ALIGNMENT otherwise).
#pragma once

#include "winport/filehandle.h"

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// The last error is ERROR_ALREADY_EXISTS when a named mapping existed (its size stays as it was), else 0.
// A mapping of a file with size 0 takes the file's size (ERROR_FILE_INVALID for an empty file); a larger
// size extends a file opened for writing.
WINPORT_API HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD sizeHigh,
                                     DWORD sizeLow, LPCSTR name);
// Null with ERROR_FILE_NOT_FOUND when no mapping of that name exists.
WINPORT_API HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name);
// bytes 0 maps from the offset to the end of the mapping.
WINPORT_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
WINPORT_API BOOL UnmapViewOfFile(LPCVOID base);
WINPORT_API BOOL FlushViewOfFile(LPCVOID base, size_t bytes);
