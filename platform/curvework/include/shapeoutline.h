// Outlines of slanted (turned) rectangles and of rectangles with rounded or cut corners.
//
// The rectangle is the axis-parallel one with opposite corners p1 and p2, turned counter-clockwise about
// its centre by angle (radians; quarter turns exact).
#pragma once

#include "curvework_api.h"
#include "dpoint.h"

// Corner styles of a rounded rectangle.
constexpr int RDRECT_ROUND = 0;   // arcs about centres inside, turning counter-clockwise
constexpr int RDRECT_INVERSE = 1; // arcs about the rectangle's corners, turning clockwise
constexpr int RDRECT_CHAMFER = 2; // straight cuts (and any larger style)

// The four corners in outline order: p1's corner, (p2.x, p1.y), p2's corner, (p1.x, p2.y), each turned.
CURVEWORK_API void GetSlantRectVertex(CDPoint* four, CDPoint p1, CDPoint p2, double angle);
// Rounded rectangle of corner radius `radius` (limited to half the smaller side), turned by angle. The
// outline runs counter-clockwise: side k goes from eight[2k] to eight[2k + 1], and corner k from
// eight[2k + 1] to eight[(2k + 2) mod 8] about four[k]: a centre inside for RDRECT_ROUND, the rectangle's
// corner for the other styles. Side 0 is the one at the smaller y before turning.
CURVEWORK_API void GetRdRect(CDPoint* eight, CDPoint* four, CDPoint p1, CDPoint p2, double radius,
                             double angle, int style);
