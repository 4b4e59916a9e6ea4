// Kernel handles: one table for every kind of kernel object the layer hands out (threads, processes,
// events, mutexes, file mappings, files), closed with CloseHandle, and the waits on them.
// A handle keeps its object alive; an object lives on while a wait or a mapped view still uses it.
#pragma once

#include "winport/lasterror.h"
#include "winport/wintypes.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259u

#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define MUTEX_MODIFY_STATE 0x0001u
#define EVENT_ALL_ACCESS 0x001F0003u
#define EVENT_MODIFY_STATE 0x0002u

WINPORT_API BOOL CloseHandle(HANDLE handle);
// WAIT_OBJECT_0 when signalled (a mutex is then owned by the caller), WAIT_ABANDONED when a mutex was
// taken whose owner ended without releasing it (the caller owns it now), WAIT_TIMEOUT, or WAIT_FAILED
// with the last error set (ERROR_INVALID_HANDLE for a handle that is not waitable).
WINPORT_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Returns WAIT_OBJECT_0 + i (or WAIT_ABANDONED_0 + i) for the first signalled object, or with waitAll
// when all of them are signalled at once.
WINPORT_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                         DWORD milliseconds);
