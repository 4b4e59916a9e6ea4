// Common points of two figures of any kind, of two rings and of all rings of a set.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"
#include "intersect.h"

class CRingArray;

// Appends the common points of the two figures to points and returns their number. Bit
// INTERSECT_ON_FIRST of a point's flag speaks of the first curve of the intersection that was called,
// which for some pairs is f2: the two bits together mean that the point lies on both figures. Mark points
// and unknown types give 0 and leave points as it was.
GEOMSHAPE_API int GetFigureInsectPoints(const tagFIGURE& f1, const tagFIGURE& f2,
                                        CIntersectPointArray& points);
// Appends every point that lies on a figure of ring1 and a figure of ring2, pair by pair (figures of
// ring1 in order, each with the figures of ring2 in order), testing only figures whose bounding
// rectangles meet. Returns 0.
GEOMSHAPE_API int GetRingIntersect(CFigureArray& ring1, CFigureArray& ring2, CDPointArray& points);
// For a set with rings: points is emptied and receives the common points of every pair of rings i < j
// whose bounding rectangles meet, pair after pair. An empty set leaves points untouched. Returns 0.
GEOMSHAPE_API int CalcRingArrayMutualIntersect(CRingArray& set, CDPointArray& points);
