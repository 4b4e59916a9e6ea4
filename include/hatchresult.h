// Hatch results for callers that hold a plain ring array: hole points and 2D hatch lines of a list of its
// rings, computed on a fill object of their own and returned in the rings' own frame.
//
// ringList holds indexes into rings, in the order in which the rings are filled; indexes past the last
// ring are passed over. An empty list gives no output. Each function returns 0, appending nothing, when
// a spacing or step is not a positive finite number or the fill would be too large, else 1.
#pragma once

#include "3ddpoint.h"
#include "decimalword.h"
#include "geomshape_api.h"
#include "ringarray.h"

// Holes along hatch lines at angleDegrees (line spacing lineSpacing, holes holeSpacing apart), each the
// polyline (x, y, 0) - (x, y, depth) with count 2; stagger 1 shifts every second line by half a spacing.
// The hole spacing is taken with its kind (decimalword.h): a float field passed as the float is its decimal.
GEOMSHAPE_API int GetSetHoleResult(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts,
                                   const CRingArray& rings, const CWordArray& ringList, tagHELD holeSpacing,
                                   double lineSpacing, double depth, double angleDegrees, int stagger);

// Hatch lines at angleDegrees and spacing step: continuous tool paths joined along the contour where that
// is not longer than linkLength when continuous is not 0, else zigzag polylines sorted at sortSpacing.
GEOMSHAPE_API int GetNew2DResult(CDPointArray& out, CWordArray& counts, const CRingArray& rings,
                                 const CWordArray& ringList, double sortSpacing, double step,
                                 double angleDegrees, int continuous, double linkLength);

// Zigzag hatch polylines at spacing step in the direction of a hatch preset (1: 90 degrees, 2: 45,
// 3: 135, other: 0), sorted at sortSpacing.
GEOMSHAPE_API int Get2DResult(CDPointArray& out, CWordArray& counts, const CRingArray& rings,
                              const CWordArray& ringList, double sortSpacing, double step, int style);
