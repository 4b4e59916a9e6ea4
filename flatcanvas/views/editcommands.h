// Messages and command ids of the edit view's element commands, text input and view services.
#pragma once

#include "dlgcolorlist.h"
#include "textbarmessages.h"

// Queries of the tools and bars: lParam a CDRect* that receives the page's output rectangle; the page
// number as the answer; a CDRect* (lParam) into a CRect* (wParam) and back; lParam a CRgn* (or 0) to invert
// on the client area; lParam a CDrawOutput** that receives the view's drawing converter.
#define WM_GETPAGEINFO 0x423
#define WM_PPTOCPRECT 0x429
#define WM_CPTOPPRECT 0x42A
#define WM_INVERTRGN 0x42B
#define WM_GETCURRPAGE 0x42C
#define WM_ALLREDRAW 0x430
#define WM_GETDRAWOUTPUT 0x433
// To the main window when the keyboard language changed: wParam as WM_INPUTLANGCHANGE's.
#define WM_INPUTLANGNOTIFY 0x46E
// To the main window: lParam the COPYDATASTRUCT a view received with code 1.
#define WM_VIEWCOPYDATA 0x483
// The text set's font files are to be closed.
#ifndef WM_CLOSEFONTFILE
#define WM_CLOSEFONTFILE WM_CLOSEUSERFONTFILE
#endif

// Alignment, size match and spacing (OnAlignChange).
#define ID_ALIGN_LEFT 41019
#define ID_ALIGN_RIGHT 41020
#define ID_ALIGN_TOP 41021    // the smaller y
#define ID_ALIGN_BOTTOM 41022 // the larger y
#define ID_ALIGN_HCENTER 41023
#define ID_ALIGN_VCENTER 41024
#define ID_ALIGN_PAGE_HCENTER 41025
#define ID_ALIGN_PAGE_VCENTER 41026
#define ID_SPACE_VERT 41027
#define ID_SPACE_HORZ 41028
#define ID_SAMESIZE_HEIGHT 41029
#define ID_SAMESIZE_WIDTH 41030
#define ID_SAMESIZE_BOTH 41031
#define ID_ALIGN_CENTER 41032
#define ID_ALIGN_RADIUS_CENTER 41033
