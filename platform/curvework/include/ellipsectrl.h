// Ellipses and elliptic arcs as cubic Bezier curves, their exact bounding rectangles, the focus that
// figures store, and the point-on-arc tests.
//
// An ellipse is its centre, semi-axes a >= b and the angle of its major axis; an arc runs counter-clockwise
// from start to end, and start equal to end (CDPoint equality) means the whole ellipse starting there. The
// parameter of an ellipse point is 0 at the end of the major axis that lies at the ellipse's angle and grows
// counter-clockwise.
#pragma once

#include "curvework_api.h"
#include "drect.h"
#include "intersect.h"

// out is emptied and receives the whole ellipse as Bezier curves, four control points each, from
// parameter 0 counter-clockwise around.
CURVEWORK_API void GetEllipseCtrl(CDPointArray& out, CDPoint centre, double a, double b, double angle);
// out is emptied and receives the counter-clockwise arc from start to end as Bezier curves, four control
// points each; the first curve starts exactly at start and the last ends exactly at end. Returns the number
// of curves.
CURVEWORK_API int GetEArcCtrl(CDPointArray& out, CDPoint centre, double a, double b, double angle,
                              CDPoint start, CDPoint end);
// Bounding rectangle of the ellipse (normalised: top is the smaller y).
CURVEWORK_API CDRect GetEllipseExtent(CDPoint centre, double a, double b, double angle);
// Bounding rectangle of the counter-clockwise arc from start to end. type is the caller's figure type code;
// the bounds are those of the arc whatever it is.
CURVEWORK_API CDRect GetArcExtent(CDPoint centre, double a, double b, double angle, CDPoint start,
                                  CDPoint end, int type);
// The focus a figure stores for the ellipse: centre + (sqrt(a^2 - b^2), 0) turned by angle, or the centre
// itself for a circle (a - b not above GEOM_EPS).
CURVEWORK_API CDPoint GetFocusPoint(CDPoint centre, double a, double b, double angle);
// For a point on the circle or ellipse: non-zero when it lies on the arc from start to end, counter-clockwise
// for a non-zero dir, clockwise for dir 0. Points within GEOM_EPS of an end count; equal ends mean the whole
// curve.
CURVEWORK_API int IsRealInterPointOfCircleLine(CDPoint p, CDPoint centre, double r, CDPoint start,
                                               CDPoint end, int dir);
CURVEWORK_API int IsRealInterPointOfEllipseLine(CDPoint p, CDPoint centre, double a, double b, double angle,
                                                CDPoint start, CDPoint end, int dir);
