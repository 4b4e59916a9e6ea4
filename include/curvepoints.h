// Discretisation of circles, ellipses, circular arcs and elliptic arcs into polylines whose chords stay
// within a step (the sagitta bound) of the curve, and the octant and quadrant helpers.
//
// Octants of a vector (x, y) from the centre, counter-clockwise: 0: x >= 0, y >= 0, |x| > |y|;
// 1: x >= 0, y >= 0, |x| <= |y|; 2: x < 0, y >= 0, |x| <= |y|; 3: x < 0, y >= 0, |x| > |y|;
// 4: x < 0, y < 0, |x| > |y|; 5: x < 0, y < 0, |x| <= |y|; 6: x >= 0, y < 0, |x| <= |y|;
// 7: x >= 0, y < 0, |x| > |y|. Quadrants in an ellipse's own frame: 0: x >= 0, y >= 0; 1: x < 0, y >= 0;
// 2: x < 0, y < 0; 3: x >= 0, y < 0.
//
// Output goes counter-clockwise from the curve's start to its end; each octant or quadrant piece adds its
// own ends, so a boundary point appears twice in a row. A step that is not a positive number leaves the
// output untouched.
#pragma once

#include "intersect.h"

GEOMBASE_API void GetCirclePoints(CDPointArray& out, CDPoint centre, double r, double step);
GEOMBASE_API void GetEllipsePoints(CDPointArray& out, CDPoint centre, double a, double b, double angle, double step);
GEOMBASE_API void GetArcPoints(CDPointArray& out, CDPoint centre, double r, CDPoint start, CDPoint end, double step);
GEOMBASE_API void GetEllipseArcPoints(CDPointArray& out, CDPoint centre, double a, double b, double angle,
                                      CDPoint start, CDPoint end, double step);
// Append the polyline of an arc within one octant, or of an elliptic arc within one quadrant.
GEOMBASE_API void GetArcofLessThanOneEighth(CDPointArray& out, CDPoint centre, double r, double step, CDPoint start,
                                            CDPoint end);
GEOMBASE_API void GetEArcofLessThanOneFourth(CDPointArray& out, CDPoint centre, double a, double b, double angle,
                                             double step, CDPoint start, CDPoint end);
// The octant of p; p becomes (max(|x|, |y|), min(|x|, |y|)).
GEOMBASE_API int GetArcOrgPoint(CDPoint& p);
// The quadrant of p; p becomes (|x|, |y|).
GEOMBASE_API int GetEArcOrgPoint(CDPoint& p);
// The octant an arc starting (ending) at p runs into (arrives from) when p lies on an octant boundary;
// otherwise the octant given. Likewise for quadrants.
GEOMBASE_API int GetArcOrgStartPoint(CDPoint p, int octant);
GEOMBASE_API int GetArcOrgEndPoint(CDPoint p, int octant);
GEOMBASE_API int GetEArcOrgStartPoint(CDPoint p, int quadrant);
GEOMBASE_API int GetEArcOrgEndPoint(CDPoint p, int quadrant);
// Stays-in-one-region test: even region: second > first; odd region: second <= first.
GEOMBASE_API int IsOnlyOneRegion(double first, double second, int region);
