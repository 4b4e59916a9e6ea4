// Clipping of segments, ellipses and elliptic arcs by an axis-parallel rectangle, and the helpers that
// order points on an ellipse by their parameter.
//
// The parameter of a point on an ellipse here is atan2(q.y a, q.x b) of its vector from the centre turned
// into the ellipse's own frame, in the raw atan2 range -pi .. pi.
#pragma once

#include "drect.h"
#include "intersect.h"

// Clips the segment in place; 0 when nothing of it is left (the ends may have been moved meanwhile).
GEOMBASE_API int GetLineClip(CDRect rect, CDPoint& p1, CDPoint& p2);
// -1: wholly outside; 0: wholly inside (draw it whole); otherwise the number of points in out, pairs of
// start and end of the counter-clockwise arcs inside the rectangle.
GEOMBASE_API int GetClipEllipse(CDPointArray& out, CDRect& rect, CDPoint centre, double a, double b, double angle);
GEOMBASE_API int GetClipEllipseArc(CDPointArray& out, CDRect& rect, CDPoint centre, double a, double b, double angle,
                                   CDPoint start, CDPoint end);
// Writes each point's param and sorts the array by it, ascending.
GEOMBASE_API void SortEllIntersect(CIntersectPointArray& points, CDPoint centre, double a, double b, double angle);
GEOMBASE_API double GetEllPointAngle(CDPoint p, CDPoint centre, double a, double b, double angle);
// The ellipse point at the middle parameter of the counter-clockwise arc from p1 to p2 (direction
// non-zero) or from p2 to p1 (direction 0).
GEOMBASE_API CDPoint GetHalfPointOfEllipse(CDPoint centre, double a, double b, double angle, CDPoint p1, CDPoint p2,
                                           int direction);
// out = the point of the ellipse with the same parameter as p.
GEOMBASE_API void GetEArcRealPoint(CDPoint& out, CDPoint centre, double a, double b, double angle, CDPoint p);
// Inserts item ordered by piece, then param; an item equal in piece and param to one held is dropped.
GEOMBASE_API void InsertSplineInterPoints(CIntersectPointArray& points, tagINTERSECTPOINT item);
