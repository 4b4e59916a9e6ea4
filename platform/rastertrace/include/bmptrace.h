// Tracing of marked cells: outlines (NewBmpTrace), centre lines (BmpThinning), and the closing and
// smoothing of traced chains (CloseAndSmoothRingArray).
//
// The cell buffer is a global memory block of width x height cells, row after row (row 0 first), each
// cell one byte; a cell is marked when it is not 0. The callers keep a one-cell border of unmarked cells
// round the picture, so width and height are the picture's plus 2, and cell (x + 1, y + 1) is the
// picture's pixel (x, y). The results are in picture pixel units: x along a row, y counting rows from
// row 0, pixel (x, y) covering x .. x + 1 and y .. y + 1 (its centre at x + 0.5, y + 0.5).
//
// The progress window, when given, receives WM_GETPROGRESS (wParam 0, lParam the percent done) whenever
// the percentage changes. Each function returns the number of rings it appended, or -1 for a buffer
// that is missing or smaller than width x height bytes, a size below 3 x 3, a picture (width - 2 by
// height - 2) larger than the layer allows a picture of 8 bits a pixel to be (DibWithinLimits), or a unit
// other than 1 (the rings are then left as they were).
#pragma once

#include "rastertrace_api.h"
#include "ringarray.h"

class CWnd;

// Units of the results: 1 picture pixels (the only one).
inline constexpr int TRACE_UNIT_PIXEL = 1;

// Appends to rings the closed outlines of the marked areas and of the holes in them (potrace): lines
// and cubic Beziers. first is the corner threshold (0.1 gives nearly every corner, 1.0 rounds most,
// 1.34 and above none); areas of at most second pixels (its whole part) are dropped as specks. flag
// non-zero gives lines only (every corner kept).
RASTERTRACE_API int NewBmpTrace(CWnd* progress, CRingArray& rings, HGLOBAL cells, int width, int height,
                                float second, float first, int flag, int unit);

// Appends to rings the centre lines of the marked areas: the cells thinned to a skeleton one cell wide
// (the method is described in bmpthinning.cpp), followed into open chains between ends and branch points
// and closed chains round loops, through the pixel centres. Branches with a free end shorter than count
// pixels are cut off (0 keeps them all); chains shorter than second pixels are dropped; each chain is
// reduced to the points that keep it within first pixels. flag non-zero fits lines and cubic Beziers
// within first pixels instead of keeping the lines. A lone marked cell gives no chain. The cells
// themselves are left as they were.
RASTERTRACE_API int BmpThinning(CWnd* progress, CRingArray& rings, HGLOBAL cells, int width, int height,
                                float second, float first, int flag, int count, int unit);

// In place, lengths in the rings' units (mm): open rings whose ends lie within first of each other are
// joined end to end (the nearest ends first, turning a ring round where needed), and a ring whose end
// then lies within first of its start is closed onto it unless it is shorter than second; open rings
// shorter than second are dropped.
// Every ring is then smoothed into lines and cubic Beziers within first / 4 of its points, corners kept.
// Rings keep no attribute (0). Returns the number of rings left.
RASTERTRACE_API int CloseAndSmoothRingArray(CRingArray& rings, double first, double second);
