// Crossings of a horizontal line with cubic Bezier curves, as the even-odd containment test of ring sets
// counts them (CRingArray::IsPointInIt).
//
// A crossing is counted in a band closed at the curve piece's lower end and open at its upper end, so that
// the shared end of two pieces that run on in the same direction counts once and a turning point counts
// twice or not at all.
#pragma once

#include "dpoint.h"
#include "figure.h"
#include "geomshape_api.h"

// Most x values one whole Bezier can give: five monotonic pieces of at most three roots each.
inline constexpr int SPLINE_MAX_LINE_CROSSINGS = 15;

// The x values where the line at height y crosses one Bezier piece that runs monotonically in y, written to
// xs (room for three); returns their number. The control points are put in reverse order in place when the
// piece runs downwards. A piece whose ends lie at one height gives 0.
GEOMSHAPE_API int GetIntPointofRealLineSpline(double* xs, double y, CDPoint* controls);
// The same for a whole Bezier, cut at its extreme points first; the crossings of its pieces are written in
// order to xs (room for SPLINE_MAX_LINE_CROSSINGS). The controls are not changed.
GEOMSHAPE_API int GetIntPointofLineSpline(double* xs, double y, const CDPoint* controls);
// The x values where the line at height y crosses an ellipse or elliptic arc figure, written to xs (room for
// three); returns their number. The figure is cut at its highest and lowest points into pieces that run
// monotonically in y, and each piece counts in the band closed at its lower end and open at its upper end;
// at the figure's own ends the band ends are its stored end points.
GEOMSHAPE_API int GetIntPointofLineEllipseFig(double* xs, double y, const tagFIGURE& f);
