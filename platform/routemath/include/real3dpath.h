// The 2.5D carve: the path of a cone tool inside closed, flattened contours, its depth following the cone.
//
// The contours together form a region by the even-odd rule (a contour inside another is a hole); their
// running sense does not matter. For every contour the tool's path keeps the tool inside the region, on
// the region's side of the contour: at each point the tool tip's centre lies at the horizontal distance t
// from the outline, and the cone's flank just touches the outline, so the depth is
//     z = (t - b - allowance) / tan(A),
// held between 0 and the total depth D, with A the angle between the cone's flank and its axis and b half
// the width of its flat tip. Where the region is wide the tool runs at t = b + allowance + D tan(A) and
// depth D; where it is narrower than twice that, the path moves to the middle and rises with the cone.
// A cone angle that is not between 0 and 90 degrees is taken as a cylinder (vertical flanks): depth D where
// the region leaves room for b + allowance, 0 elsewhere.
#pragma once

#include "calc3dpath.h"

// Fills points (emptied first) with the tool path of every contour of contours, one after another, and
// counts (emptied first) with the number of points of each: entry k belongs to contour k, 0 for a contour
// of fewer than three distinct points or with a point that is not finite. Each path starts and ends at the
// same point (it is closed) and runs in its contour's own sense. contoursOut (emptied first) receives each
// path's xy as one ring of lines, in the same order; surfaces and surfacePoints are emptied (the carve has
// no bevel surfaces). window is not used; a negative allowance counts as 0, a negative depth as 0.
// Returns the length of all paths (mm, in 3D).
ROUTEMATH_API double GetReal3DPath(CWnd* window, C3DDPointArray& points, CDWordArray& counts,
                                   CRingArray& contours, CRingArray& contoursOut, CSurfaceParaArray& surfaces,
                                   C3DDPointArray& surfacePoints, double angle, double depth,
                                   double halfBottom, double allowance);
