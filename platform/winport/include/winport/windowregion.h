// Window regions: the shape a window may be given in place of its rectangle. Headless windows only keep
// the region for whoever asks for it (layouts that cut children out of their parent's painting); nothing
// else of the layer looks at it.
#pragma once

#include "winport/gdiobj.h"

// Gives the window the region (in window coordinates); the window owns it from then on, and a null region
// removes the shape. FALSE when the window does not exist.
WINPORT_API int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies the window's region into hRgn and returns its kind (SIMPLEREGION, COMPLEXREGION, NULLREGION);
// ERROR when the window has none.
WINPORT_API int GetWindowRgn(HWND hWnd, HRGN hRgn);
