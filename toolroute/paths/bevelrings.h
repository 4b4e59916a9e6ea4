// The contours of an element as the bevel calculation takes them: each ring flattened to a polyline
// within BEVEL_RING_STEP, the first ring turned counter-clockwise and every other ring clockwise, so that
// the material lies to the left of each. Rings without figures are left out.
#pragma once

#include "ringarray.h"

inline constexpr double BEVEL_RING_STEP = 0.01; // mm

void GetBevelWorkRings(CRingArray& out, CRingArray& in);
