// The contours of an element as the bevel calculation takes them: each ring flattened to a polyline
// within BEVEL_RING_STEP, the first ring turned counter-clockwise and every other ring clockwise, so that
// the material lies to the left of each. Rings without figures are left out.
//
// The relief of a sloped sweep along its scan lines: at a point inside the outline its height is
// min(distance to the outline, slope width), a 45-degree bevel. The slope fill gives each line's points
// where it crosses the outline and the bevel's break lines and takes the relief as straight between them;
// near inner corners and along curves the bevel is not a plane, and a line can dip into it between two
// crossings. RefineSlopeRelief makes those lines follow the relief itself.
#pragma once

#include "3ddpoint.h"
#include "ringarray.h"
#include "toolroute_api.h"

inline constexpr double BEVEL_RING_STEP = 0.01; // mm
// Largest height difference (mm) between a refined scan line, straight between its points, and the relief.
inline constexpr double SLOPE_RELIEF_TOLERANCE = 0.005;
// Smallest sampling step (mm) of the relief along a scan line.
inline constexpr double SLOPE_RELIEF_LEAST_STEP = 0.005;

void GetBevelWorkRings(CRingArray& out, CRingArray& in);

// points and counts hold scan lines of a slope fill (one group per line, all its points at one y, in
// running order; outline crossings at height 0). outline holds the rings the relief was built on, as
// chains of lines. Along each stretch of a line that lies inside the outline, every point takes the
// height min(distance to the outline, width), and points are added where the relief leaves the straight
// line between two points by more than SLOPE_RELIEF_TOLERANCE (the relief is sampled at a quarter of the
// smaller of spacing and width). Moves outside the outline stay as they are. A group that grows past 65535
// points goes on in the next group. Nothing changes for a width or spacing that is not a positive number.
TOOLROUTE_API void RefineSlopeRelief(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& counts,
                                     CRingArray& outline, double width, double spacing);
