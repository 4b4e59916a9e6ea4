// Places worked out on the decimals of their terms, for a drawing carried between the page (y down) and a
// file (y up) and laid where an import puts it, before its points are rounded to a file's units.
//
// A binary sum of two decimals is often a hair off the decimal sum: 297 - 243.8 is 53.19999999999999, and
// written in plotter units (x 40, truncated) it is a unit short. Here each coordinate and each offset is
// read as the decimal it stands for and the sum is the double nearest the decimal sum (DecimalSum), so that a
// point on a decimal grid (whole plotter units, a typed size) lands on the grid and a rounding after it gives
// the unit it names.
#pragma once

#include "figure.h"
#include "geomshape_api.h"

class CRingArray;

// v + offset on the decimals of the two; the plain sum where both are whole numbers (exact there), and v
// itself, bit for bit, for an offset of 0.
GEOMSHAPE_API double MovedOnDecimals(double v, double offset);
// The figure moved, and turned top to bottom with turnOver: a point (x, y) goes to (x + dx, dy + y), or to
// (x + dx, dy - y), each coordinate by MovedOnDecimals. Lines, Beziers and mark points have every point so
// placed; an ellipse or arc takes its shape and direction from Stretch (about y = dy / 2 when turned over)
// and a plain move, an arc's two ends then placed as the points are, so that it still meets its neighbours.
GEOMSHAPE_API tagFIGURE PlacedOnDecimals(tagFIGURE f, double dx, double dy, bool turnOver);
// Every figure of every ring so placed. Unlike CRingArray::MoveGraph it moves by any amount.
GEOMSHAPE_API void PlaceOnDecimals(CRingArray& rings, double dx, double dy, bool turnOver);
