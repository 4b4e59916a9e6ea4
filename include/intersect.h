// Common points of segments, circles, ellipses, circular arcs and elliptic arcs, and the point-on tests,
// line helpers, tangent directions and normal feet they rest on.
//
// Curves: segment p1, p2; circle centre, r; arc centre, r, start, end (counter-clockwise); ellipse centre,
// a, b, angle; elliptic arc centre, a, b, angle, start, end (counter-clockwise). Results are appended to
// or written into the caller's array (see each function); callers pass an empty array.
#pragma once

#include "dpoint.h"

#include <cstddef>
#include <cstdint>

// Flag bits of an intersection point.
constexpr int32_t INTERSECT_ON_FIRST = 1;  // within the first curve's bounds
constexpr int32_t INTERSECT_ON_SECOND = 2; // within the second curve's bounds
constexpr int32_t INTERSECT_TOUCH = 16;    // the curves touch there (double root, tangency)

// One common point of two curves.
struct tagINTERSECTPOINT {
    CDPoint point; // offset 0
    int32_t flag;  // offset 16: INTERSECT_* bits
    int32_t piece; // offset 20: spline piece index, when spline points are kept in order
    double param;  // offset 24: parameter on the ellipse, or within the spline piece
};
static_assert(sizeof(tagINTERSECTPOINT) == 32 && offsetof(tagINTERSECTPOINT, flag) == 16 &&
              offsetof(tagINTERSECTPOINT, piece) == 20 && offsetof(tagINTERSECTPOINT, param) == 24);

typedef CArray<tagINTERSECTPOINT, tagINTERSECTPOINT> CIntersectPointArray;
typedef CArray<CDPoint, CDPoint> CDPointArray;

// A x + B y = C through p1 and p2, with (A, B) a unit normal unless the points coincide.
GEOMBASE_API void GetLineEquation(CDPoint p1, CDPoint p2, double& A, double& B, double& C);
// +1 left of the directed line a->b, -1 right, 0 on it (or when a and b coincide).
GEOMBASE_API int GetRelationOfPtLine(CDPoint p, CDPoint a, CDPoint b);
// For a point known to lie on the line through a and b: within the segment along its dominant axis.
GEOMBASE_API int IsPtOnLine(CDPoint p, CDPoint a, CDPoint b);
// For a point known to lie on the circle: on the counter-clockwise arc (by the side of the chord).
GEOMBASE_API int IsPtOnArc(CDPoint p, CDPoint centre, double r, CDPoint start, CDPoint end);
GEOMBASE_API int IsPtOnEArc(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint start, CDPoint end);
// Tangent directions for clockwise travel, not normalised.
GEOMBASE_API CDPoint GetCircleRate(const CDPoint& p, const CDPoint& centre, double r);
GEOMBASE_API CDPoint GetEllipseRate(const CDPoint& p, const CDPoint& centre, double a, double b, double angle);
// Appends the feet of the normals from p to the ellipse; returns the array's size.
GEOMBASE_API int GetPointofNormalEllipse(CDPointArray& out, CDPoint p, CDPoint centre, double a, double b,
                                         double angle);

GEOMBASE_API int GetPointsofLineLineIntersect(CIntersectPointArray& out, const CDPoint& a1, const CDPoint& a2,
                                              const CDPoint& b1, const CDPoint& b2);
GEOMBASE_API int GetPointsofLineCircleIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                                const CDPoint& centre, double r);
GEOMBASE_API int GetPointsofLineEllipseIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                                 const CDPoint& centre, double a, double b, double angle);
GEOMBASE_API int GetPointsofLineArcIntersect(CIntersectPointArray& out, CDPoint p1, CDPoint p2, CDPoint centre,
                                             double r, CDPoint start, CDPoint end);
GEOMBASE_API int GetPointsofLineEArcIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                              const CDPoint& centre, double a, double b, double angle,
                                              const CDPoint& start, const CDPoint& end);
// 4 with no point for coinciding circles.
GEOMBASE_API int GetPointsofCircleCircleIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint c2,
                                                  double r2);
GEOMBASE_API int GetPointsofCircleEllipseIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint c2,
                                                   double a, double b, double angle);
GEOMBASE_API int GetPointsofCircleArcIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint c2,
                                               double r2, CDPoint start, CDPoint end);
GEOMBASE_API int GetPointsofCircleEArcIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint c2,
                                                double a, double b, double angle, CDPoint start, CDPoint end);
GEOMBASE_API int GetPointsofEllipseEllipseIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1,
                                                    double angle1, CDPoint c2, double a2, double b2,
                                                    double angle2);
GEOMBASE_API int GetPointsofEllipseArcIntersect(CIntersectPointArray& out, CDPoint c1, double a, double b,
                                                double angle, CDPoint c2, double r, CDPoint start, CDPoint end);
GEOMBASE_API int GetPointsofEllipseEArcIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1,
                                                 double angle1, CDPoint c2, double a2, double b2, double angle2,
                                                 CDPoint start, CDPoint end);
GEOMBASE_API int GetPointsofArcArcIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint start1,
                                            CDPoint end1, CDPoint c2, double r2, CDPoint start2, CDPoint end2);
GEOMBASE_API int GetPointsofArcEArcIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint start1,
                                             CDPoint end1, CDPoint c2, double a, double b, double angle,
                                             CDPoint start2, CDPoint end2);
