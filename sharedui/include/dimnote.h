// Small explanatory figures for the preview panes of the shape dialogs: which point, distance or angle a
// value refers to, and how a rectangle's corners are cut. They draw in device pixels (y downwards; an
// angle t lies at (r cos t, -r sin t) from its centre), truncate computed coordinates towards zero, keep
// no state, and leave the DC's pen and brush as they found them.
//
// A leader from S to E runs at 45 degrees and then straight: with dx = |S.x - E.x| and dy = |S.y - E.y|
// it bends at (E.x, S.y +- dx) when dx < dy, else at (S.x +- dy, E.y), the sign towards E.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

inline constexpr COLORREF NOTE_BLACK = RGB(0, 0, 0);
inline constexpr COLORREF NOTE_RED = RGB(255, 0, 0);
inline constexpr COLORREF NOTE_GREEN = RGB(0, 255, 0);
inline constexpr COLORREF NOTE_BLUE = RGB(0, 0, 255);

// A cross at P (black) and a blue bracket from P to the two text lines at T1 and T2.
SHAREDUI_API void DrawPointNote(CDC* pDC, CPoint& P, CPoint& T1, CPoint& T2);
// A red distance line A-B with arrowheads of 8 pixels, a black dot at its middle and a blue leader to T.
SHAREDUI_API void DrawDistNote(CDC* pDC, CPoint& A, CPoint& B, CPoint& T);
// Arms from C at angles a (green, dashed) and b (green) of length r + 20, the arc of radius r from a to
// b in three parts of 1, 2 and 3 pixels, and a blue leader from the arc's middle to T.
SHAREDUI_API void DrawAngleNote(CDC* pDC, CPoint& C, double a, double b, double r, CPoint& T);
// With the current pen: the rectangle with each corner notched by a quarter circle of radius s centred on
// the corner, drawn with ArcTo in the DC's current arc direction.
SHAREDUI_API void DrawReverseRdRect(CDC* pDC, CRect& R, int s);
// With the current pen: the rectangle with its corners cut at 45 degrees, s pixels along each side.
SHAREDUI_API void DrawChamferRect(CDC* pDC, CRect& R, int s);
