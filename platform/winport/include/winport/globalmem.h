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

namespace winport {
// Makes the next `count` allocations (GlobalAlloc, or GlobalReAlloc that must grow) fail with
// ERROR_NOT_ENOUGH_MEMORY (tests of the callers' out-of-memory paths). 0 ends it.
WINPORT_API void FailNextGlobalAlloc(int count = 1);
} // namespace winport
