// Curve measures: signed areas, lengths, points at a distance along a curve, and rounding.
//
// Curves are loose arguments. Circle: centre, r. Arc: centre, r, start, end, running counter-clockwise
// from start to end. Ellipse: centre, semi-axes a >= b (a along its own x axis), rotation angle of the
// own x axis. Elliptic arc: an ellipse with start and end points in global coordinates, running
// counter-clockwise (increasing parameter). Areas are integrals of y dx along the curve.
#pragma once

#include "dpoint.h"

// Integrand of Intergrate: f(t, n, p), with n and p passed through unchanged.
typedef double (*GEOM_INTEGRAND)(double t, int n, double* p);

// x rounded to n decimals, half away from zero. n is limited to 9.
GEOMBASE_API double ChangeFloatLmtPoint(double x, int n);

GEOMBASE_API double GetAreaLine(CDPoint p1, CDPoint p2);
GEOMBASE_API double GetAreaCircle(CDPoint centre, double r);
GEOMBASE_API double GetAreaEllipse(CDPoint centre, double a, double b);
GEOMBASE_API double GetAreaArc(CDPoint centre, double r, CDPoint start, CDPoint end);
GEOMBASE_API double GetAreaEllipseArc(CDPoint centre, double a, double b, CDPoint start, CDPoint end, double angle);

GEOMBASE_API double GetLengthLine(CDPoint p1, CDPoint p2);
GEOMBASE_API double GetLengthCircle(CDPoint centre, double r);
GEOMBASE_API double GetLengthEllipse(const CDPoint& centre, double a, double b);
// An arc whose ends coincide has length 0.
GEOMBASE_API double GetLengthArc(const CDPoint& centre, double r, const CDPoint& start, const CDPoint& end);
// An elliptic arc whose ends coincide is the whole ellipse.
GEOMBASE_API double GetLengthEllipseArc(const CDPoint& centre, double a, double b, const CDPoint& start,
                                        const CDPoint& end, double angle);
// Length between two points of the axis-aligned ellipse at the origin that lie in one quadrant.
GEOMBASE_API double GetLengthEllipseArc(double a, double b, const CDPoint& p1, const CDPoint& p2, int quadrant);
// Length between two points of the axis-aligned ellipse at the origin, by their atan2 parameters.
GEOMBASE_API double GetLengthEllipseArc(double a, double b, const CDPoint& p1, const CDPoint& p2);

// The point at distance d from start along the curve; each returns the remaining length (length - d).
// The line is not clamped; the arc clamps to its ends; the elliptic arc goes backwards from start for
// d < 0.
GEOMBASE_API double GetLinePointByDistance(CDPoint& out, const CDPoint& start, const CDPoint& end, double d);
GEOMBASE_API double GetArcPointByDistance(CDPoint& out, const CDPoint& centre, double r, const CDPoint& start,
                                          const CDPoint& end, double d);
GEOMBASE_API double GetEArcPointByDistance(CDPoint& out, const CDPoint& centre, double a, double b,
                                           const CDPoint& start, const CDPoint& end, double angle, double d);

// Romberg integral of f from lo to hi.
GEOMBASE_API double Intergrate(double lo, double hi, int n, double* p, GEOM_INTEGRAND f);
