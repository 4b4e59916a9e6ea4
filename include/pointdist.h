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

// Index of the point among points[from .. to - 1] farthest from the segment a-b (the first of equal
// maxima), with its distance in dmax; -1 with dmax untouched for an empty range.
GEOMBASE_API int GetMaxDistMultiPtToDefineLine(double& dmax, CArray<CDPoint, CDPoint>& points, CDPoint a, CDPoint b,
                                               int from, int to);
// out[i] = the distance from points[i] to the segment a-b; out holds as many doubles as points.
GEOMBASE_API void GetDistMultiPtToDefineLine(double* out, CArray<CDPoint, CDPoint>& points, CDPoint a, CDPoint b);

// Distance to the counter-clockwise arc; a point at the centre gives r with foot = start.
GEOMBASE_API double GetDistPtToArc(CDPoint p, CDPoint centre, double r, CDPoint start, CDPoint end, CDPoint& foot);
// Distance to the ellipse by its normal feet; GEOM_NO_DISTANCE (foot untouched) when none is found.
GEOMBASE_API double GetDistPtToEllipse(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint& foot);
// Distance to the elliptic arc: the nearest normal foot on the arc, or the nearer end.
GEOMBASE_API double GetDistPtToEllipseArc(CDPoint p, CDPoint centre, double a, double b, double angle,
                                          CDPoint start, CDPoint end, CDPoint& foot);

// Stands for "no distance found".
constexpr double GEOM_NO_DISTANCE = 2147483647.0;
