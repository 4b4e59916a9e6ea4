// Common points of splines with segments, ellipses, elliptic arcs and other splines, of two elliptic arcs,
// and the clipping of splines by a rectangle.
//
// Results follow tagINTERSECTPOINT: bit INTERSECT_ON_FIRST when the point lies within the first curve of
// the call, INTERSECT_ON_SECOND within the second, INTERSECT_TOUCH where the curves touch instead of
// crossing. A spline is bounded by its parameter range 0 .. 1 and only points within it are reported, so
// its bit is always set; a segment's or an arc's bit is set only when the point lies within it. piece is 0
// and param the point's parameter on the spline (on the first spline for two splines; for two elliptic
// arcs the parameter angle on the first ellipse), so that points can be kept in order. Each function
// empties out first, lists the points by ascending param and returns their number.
#pragma once

#include "curvework_api.h"
#include "drect.h"
#include "intersect.h"

CURVEWORK_API int GetPointsofLineSplineIntersect(CIntersectPointArray& out, const CDPoint& p1,
                                                 const CDPoint& p2, const CDPoint* spline);
CURVEWORK_API int GetPointsofEllipseSplineIntersect(CIntersectPointArray& out, CDPoint centre, double a,
                                                    double b, double angle, const CDPoint* spline);
CURVEWORK_API int GetPointsofEArcSplineIntersect(CIntersectPointArray& out, CDPoint centre, double a,
                                                 double b, double angle, CDPoint start, CDPoint end,
                                                 const CDPoint* spline);
CURVEWORK_API int GetPointsofSplineSplineIntersect(CIntersectPointArray& out, const CDPoint* spline1,
                                                   const CDPoint* spline2);
CURVEWORK_API int GetPointsofEArcEArcIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1,
                                               double angle1, CDPoint start1, CDPoint end1, CDPoint c2,
                                               double a2, double b2, double angle2, CDPoint start2,
                                               CDPoint end2);

// Clips a spline by the rectangle (taken normalised). Returns -1 when no part of the curve lies inside, 0
// when all of it does (out and piece are then empty), else the number of inside parts: out receives four
// control points per part, in order along the curve, and piece[i] the part's number (0, 1, ...) for out[i].
CURVEWORK_API int GetClipSplineCut(const CDRect& rect, const CDPoint* spline, CDPointArray& out,
                                   CWordArray& piece);
// The same for a chain of 3m + 1 control points (consecutive curves sharing their ends): -1 when no curve
// has a part inside, 0 when every curve lies wholly inside, else the parts of all curves, numbered on.
CURVEWORK_API int GetClipSplineCut(const CDRect& rect, const CDPointArray& splines, CDPointArray& out,
                                   CWordArray& piece);
