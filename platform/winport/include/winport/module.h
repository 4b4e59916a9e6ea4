// Dynamic loading. LoadLibrary("motionplan") and LoadLibrary("motionplan.dll") load libmotionplan.so
// from the program folder (paths.h), matched without regard to case, and from nowhere else: the
// library search path is never used, and a name with a folder part is refused unless that folder is
// the program folder or a folder below it named without "." or ".." (ERROR_MOD_NOT_FOUND); a resource
// library in the language subfolder loads that way. A loaded library's path is registered, so
// GetModuleFileName works on its handle.
//
// FARPROC is the generic function pointer void (*)(void): cast it to the entry point's type.
#pragma once

#include "winport/wintypes.h"

typedef void (*FARPROC)(void);

WINPORT_API HMODULE LoadLibrary(LPCSTR name);
// Flags are ignored; the library is loaded as by LoadLibrary.
WINPORT_API HMODULE LoadLibraryEx(LPCSTR name, HANDLE file, DWORD flags);
// Null with ERROR_PROC_NOT_FOUND when the library exports no such name (ordinals are not supported).
WINPORT_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
WINPORT_API BOOL FreeLibrary(HMODULE module);
// The handle of a library already loaded by LoadLibrary (same naming rules), without loading it; null
// gives the program's own handle.
WINPORT_API HMODULE GetModuleHandle(LPCSTR name);
