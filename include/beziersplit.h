// Turning curves into figures made of segments and cubic Beziers only.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"

// Appends the pieces of one cubic Bezier (four control points) to out, cut at its extreme points and,
// for a tolerance of 0 or more, halved until each piece's curvature radius estimate exceeds half the
// tolerance. Pieces whose ends coincide are dropped; straight pieces become segments.
GEOMSHAPE_API void AddSingleBezier(CFigureArray& out, const CDPoint* controls, double tolerance);
// The size the offset test compares with the offset distance d: the smaller distance from the
// intersection of the end normals to the two ends, or 2 |d| (+ 0.0001 for a straight curve).
GEOMSHAPE_API double GetOffsetSize(const CDPoint* controls, double d);
// Appends the figure to out as segments and Beziers running from its point 0 to its point 3; ellipses
// and arcs become Beziers, mark points and unknown types append nothing.
GEOMSHAPE_API void ChangeFigToOnlyBezier(CFigureArray& out, const tagFIGURE& f);
// The same with ellipses and arcs held within tolerance (mm) of the curve: each Bezier spans a part of the
// ellipse short enough for it (at most what the form above uses), the whole ellipse running from its
// point 0. A tolerance that is not a positive number gives the form above. False, with nothing appended,
// where the tolerance asks for more Beziers than one ring holds (RING_MAX_FIGURES).
[[nodiscard]] GEOMSHAPE_API bool ChangeFigToOnlyBezier(CFigureArray& out, const tagFIGURE& f,
                                                       double tolerance);
