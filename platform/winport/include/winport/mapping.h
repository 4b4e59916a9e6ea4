// File mappings. A mapping of the page file (CreateFileMapping with INVALID_HANDLE_VALUE) is anonymous,
// or, with a name, a POSIX shared-memory segment that other processes open by the same name; a mapping
// of a file handle maps the file. Views stay valid after the mapping handle is closed, until
// UnmapViewOfFile. View offsets must be multiples of the page size (ERROR_MAPPED_ALIGNMENT otherwise).
//
// Who removes a named segment: as on Windows, a named mapping (or mutex) lives while any process holds
// a handle or a view of it. Each holder keeps a shared flock on the segment, which the kernel drops when
// the holder ends, even by a crash. The last holder to close removes the segment. A create that finds
// a segment nobody holds (left by a crashed run) takes it as new: zero-filled, its size set again, and
// no ERROR_ALREADY_EXISTS; an open of such a segment removes it and fails with ERROR_FILE_NOT_FOUND.
// So a stale segment never reaches the next run. Segments are named "/wp<uid>.map.<name>" (mutexes
// "/wp<uid>.mutex.<name>"), readable by this user only; "Global\" and "Local\" prefixes are dropped.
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
WINPORT_API HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                                     DWORD sizeHigh, DWORD sizeLow, LPCSTR name);
// Null with ERROR_FILE_NOT_FOUND when no mapping of that name exists.
WINPORT_API HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name);
// bytes 0 maps from the offset to the end of the mapping.
WINPORT_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                 size_t bytes);
WINPORT_API BOOL UnmapViewOfFile(LPCVOID base);
WINPORT_API BOOL FlushViewOfFile(LPCVOID base, size_t bytes);
