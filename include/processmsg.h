// Messages with which long passes of the motion libraries report to the main window of the running
// program: a pass begins (wParam a text or 0), its percent changed (wParam the percent, lParam 0), it ends.
#pragma once

#include "winport.h"

#ifndef WM_SETPROCESSSTART
#define WM_SETPROCESSSTART (WM_USER + 107)
#define WM_SETPROCESS (WM_USER + 108)
#define WM_SETPROCESSEND (WM_USER + 109)
#endif
