// Cubic Bezier curves: measures, parts, the power-basis form, flattening, extreme points and the
// nearest point.
//
// A curve is four control points P0..P3 (start, two handles, end), passed as a pointer to four CDPoint.
// The curve parameter t runs from 0 at P0 to 1 at P3. The power-basis ("converted") form is four CDPoint
// A, B, C, D, highest power first, with B(t) = A t^3 + B t^2 + C t + D for x and y alike.
#pragma once

#include "curvework_api.h"
#include "intersect.h"

// Arc length of the whole curve.
CURVEWORK_API double GetLengthSpline(const CDPoint* curve);
// The parameter at arc length d from the start (clamped to 0 .. 1); out receives the part from 0 to that
// parameter, so out[3] is the point at length d.
CURVEWORK_API double SplitByLength(CDPoint* out, const CDPoint* curve, double d);
// out: the part of the curve from t1 to t2 (reversed when t1 > t2). out may be the curve itself.
CURVEWORK_API void GetSplitSpline(CDPoint* out, const CDPoint* curve, double t1, double t2);
// out: the part from 0 to t, or from t to 1.
CURVEWORK_API void GetFirstPartSpline(const CDPoint* curve, double t, CDPoint* out);
CURVEWORK_API void GetSecondPartSpline(const CDPoint* curve, double t, CDPoint* out);
// converted: the power-basis form of the curve, for GetSplinePoint and GetSplineRate below.
CURVEWORK_API void GetSplineCtrlPoints(CDPoint* converted, const CDPoint* curve);
// The point and the first derivative at t of a converted curve.
CURVEWORK_API CDPoint GetSplinePoint(const CDPoint* converted, double t);
CURVEWORK_API CDPoint GetSplineRate(const CDPoint* converted, double t);
// Flattens the curve: out is emptied, then receives points from exactly P0 to exactly P3 such that no
// point of the curve lies farther than step from the polyline. Returns the number of points; a step that
// is not a positive number leaves out empty and returns 0.
CURVEWORK_API int GetSplinePoint(const CDPoint* curve, CDPointArray& out, double step);
// A curve of 3m + 1 control points (consecutive curves sharing their ends), flattened the same way into
// one polyline.
CURVEWORK_API int GetSplinePoint(const CDPointArray& curves, CDPointArray& out, double step);
// out: the cubic coefficients A, B, C, D of the curve, highest power first.
CURVEWORK_API void GetSplinePara(CDPoint* out, const CDPoint* curve);
// The parameter of the curve point nearest to p.
CURVEWORK_API double GetSplinePara(const CDPoint* curve, CDPoint p);
// Writes the parameters of the extreme points in x and in y that lie strictly inside 0 .. 1, ascending
// and without repeats (at most 4), and returns their number.
CURVEWORK_API int GetSplineSpecPoint(double* out, const CDPoint* curve);
// Sorts the n values, drops those within GEOM_EPS of 0, of 1 or of the value before them, puts 0 first and
// 1 last and returns the new count. The list must have room for n + 2 values.
CURVEWORK_API int SortAndAddEnds(double* list, int n);
// Non-zero when the four control points lie on one line (within GEOM_EPS).
CURVEWORK_API int SplineIsLine(const CDPoint* curve);
// Distance from p to the curve; nearest receives the curve point nearest to p.
CURVEWORK_API double GetDistPtToSpline(CDPoint p, const CDPoint* curve, CDPoint& nearest);
CURVEWORK_API double GetDistPtToSpline(CDPoint p, const CDPoint* curve);
// A smooth chain of cubic Beziers through the pass points: out is emptied and receives the first point and
// three more per curve (the last of each curve is its pass point). Two pass points give just the two ends
// (a straight line); fewer than two give out empty. Returns the size of out.
CURVEWORK_API int GetBezierCtrlPoints(CDPointArray& out, const CDPointArray& pass);
