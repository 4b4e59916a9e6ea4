// Distances from points to points, segments, lines, circles, arcs, ellipses and elliptic arcs, with the
// nearest point found (the foot) where the function has one.
#pragma once

#include "dpoint.h"

GEOMBASE_API double GetDistPtToPt(CDPoint p1, CDPoint p2);
// Distance to the infinite line through a and b; a and b closer than about 0.0032 count as the point a.
GEOMBASE_API double GetDistPtToInfineLine(CDPoint p, CDPoint a, CDPoint b, CDPoint& foot);
// Distance to the segment from a to b.
GEOMBASE_API double GetDistPtToDefineLine(CDPoint p, CDPoint a, CDPoint b, CDPoint& foot);
GEOMBASE_API double GetDistPtToCircle(CDPoint p, CDPoint centre, double r);
