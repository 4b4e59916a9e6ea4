// The library's module: its entry, the initialisation export, its resource library and the cursors of
// the views' hit codes.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

// Adds the library to the resource and class chain of the module that calls it (the host).
extern "C" FLATCANVAS_API void InitFlatcanvasDLL(void);

// The cursor for a hit code of the views: the handle positions 1 to 14 of the selection rectangle, the
// hint lines 80 (horizontal) and 81 (vertical) and the table-editing kinds 20 to 22 get the resource
// library's cursors (null when that library is missing); every other code gives the system cross.
// Loaded on each call; the caller does not free it.
FLATCANVAS_API HCURSOR GetCurrCursor(int code);

namespace flatcanvas {

// The resource library's path for a program's full file name: the program's folder (the text before
// its last backslash; empty without one), the language folder of GetResPath and "\flatcanvasres.dll".
FLATCANVAS_API CString ResourceLibraryPath(LPCSTR programPath);
// Loads the resource library for the running program; null when it is missing or lies outside the
// program folder (a program name without a folder part, a language folder that leads elsewhere).
FLATCANVAS_API HMODULE LoadResourceLibrary();
// The resource library in use (null when none could be loaded), and the way to replace it: the old
// one is freed.
FLATCANVAS_API HMODULE GetResourceLibrary();
FLATCANVAS_API void SetResourceLibrary(HMODULE resource);

} // namespace flatcanvas
