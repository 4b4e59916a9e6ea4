// Global memory blocks as Win32 hands them out. A moveable block is reached through its handle and
// GlobalLock, which counts locks; a fixed block's handle is its address. Blocks are plain heap memory here
// (nothing ever moves them while locked), but the handle and lock rules are kept so that code that breaks
// them fails here as it would on Windows. A bad handle is reported with ERROR_INVALID_HANDLE, not a crash.
#pragma once

#include "winport/wintypes.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u

WINPORT_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// A block that is locked moves only when flags hold GMEM_MOVEABLE; GMEM_ZEROINIT clears the new bytes.
WINPORT_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
WINPORT_API LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block stays locked; FALSE with NO_ERROR when the last lock is gone.
WINPORT_API BOOL GlobalUnlock(HGLOBAL mem);
// NULL on success, the handle on failure.
WINPORT_API HGLOBAL GlobalFree(HGLOBAL mem);
WINPORT_API SIZE_T GlobalSize(HGLOBAL mem);
WINPORT_API UINT GlobalFlags(HGLOBAL mem);
WINPORT_API HGLOBAL GlobalHandle(LPCVOID pointer);

// Pages of address space, as VirtualAlloc hands them out: a region taken with MEM_COMMIT reads as zeros and
// costs memory only where it has been written (the system gives a page on its first write), so a large
// block that is filled from its start costs what was written, rounded up to pages. Only the forms the
// callers use: a new region (address nullptr, MEM_COMMIT with or without MEM_RESERVE, PAGE_READWRITE) and
// its release (VirtualFree with size 0 and MEM_RELEASE, which returns its pages to the system, or keeps up
// to a bounded amount of written pages for the next region of that size, cleared when it is taken). Regions are
// carved out of large reservations of address space, not mapped one by one, so that a hundred thousand of
// them stay within the system's limit on mappings.
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#ifndef PAGE_READWRITE
#define PAGE_READWRITE 0x04u
#endif
WINPORT_API LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect);
WINPORT_API BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType);

// The machine's memory as GlobalMemoryStatusEx reports it: the physical memory (the whole of it, and what can
// be had now without pushing other pages out), the memory with the swap, and the process's address space
// (its limit where one is set). dwLength must be sizeof(MEMORYSTATUSEX); FALSE otherwise.
typedef unsigned long long DWORDLONG;
struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad; // per cent of the physical memory in use
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual; // always 0
};
static_assert(sizeof(MEMORYSTATUSEX) == 64, "MEMORYSTATUSEX is 64 bytes");
typedef MEMORYSTATUSEX* LPMEMORYSTATUSEX;
WINPORT_API BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

namespace winport {
// Makes GlobalMemoryStatusEx report a machine of `totalPhys` bytes of physical memory, all of it free, and
// an address space as large (tests of callers that bound their work by the memory); 0 ends it.
WINPORT_API void SetFakePhysicalMemory(unsigned long long totalPhys);
// Makes the next `count` allocations (GlobalAlloc, GlobalReAlloc that must grow, VirtualAlloc) fail with
// ERROR_NOT_ENOUGH_MEMORY (tests of the callers' out-of-memory paths); with ofBytes, only the next `count`
// of exactly that many bytes (a GlobalReAlloc's new size), so that a test reaches one block of a command
// that makes many. 0 ends it.
WINPORT_API void FailNextGlobalAlloc(int count = 1, SIZE_T ofBytes = 0);
} // namespace winport
