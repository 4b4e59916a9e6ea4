// Positions along figure chains and the building of figures: the point and direction at a distance
// along a figure, a cursor that walks a chain, layouts of copies along a path, the arc spanned by a
// rectangle, ellipses and elliptic arcs as quarter arcs, slanted rectangles, a border on one side of a
// line, and set operations on word arrays.
//
// Directions are not normalised; they point the way the figure runs.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"
#include "ringarray.h"

// The point at distance d from the figure's start, along the way it runs, and the direction there. Types
// other than lines, ellipses, arcs and Beziers give point 0 and point 3 - point 0.
GEOMSHAPE_API void GetFigurePoint(const tagFIGURE& figure, CDPoint& point, CDPoint& direction,
                                  double distance);
// Moves the path cursor (figure index, length used in it, length left in it) on by advance; a caller starts
// with 0, 0 and the length of figure 0. Past the chain's end the point is the end of the last figure. An
// empty chain leaves point and direction unchanged.
GEOMSHAPE_API void GetWordCenterPos(CFigureArray& path, CDPoint& point, CDPoint& direction, double advance,
                                    int& figure, double& used, double& left);
// Appends n positions spread evenly along the path (n gaps on a closed path, n - 1 on an open one) and their
// directions, (1, 0) when follow is 0. The last argument is not used.
GEOMSHAPE_API void GetPastebyLineParas(CFigureArray& path, CDPointArray& positions, CDPointArray& directions,
                                       int n, int follow, int unused);
// Appends n positions for copies of the object whose widths grow by ratio from copy to copy (the object
// turned by angle degrees first when follow is 1); the gaps are equal when equalGaps is non-zero, else they
// grow by ratio too.
GEOMSHAPE_API void GetPastebyGLineParas(CFigureArray& path, CDPointArray& positions, CDPointArray& directions,
                                        int n, int follow, int angle, const CDRect& object, double ratio,
                                        int equalGaps);
// The circle through the rectangle's upper (upper non-zero) or lower corners and the middle of its other
// side; start and end are the two corners. Non-zero when the middle point lies on the counter-clockwise arc
// from start to end.
GEOMSHAPE_API int GetQuickArcPara(CDRect rect, int upper, CDPoint& centre, double& radius, CDPoint& start,
                                  CDPoint& end);
// Appends the ellipse as four counter-clockwise quarter arcs from its major axis end. Nothing for a < b or
// a semi-axis below GEOM_EPS. Angles beyond a full turn are taken modulo the turn.
GEOMSHAPE_API void GetEllipseFigure(CFigureArray& out, CDPoint centre, double a, double b, double angle);
// Appends the counter-clockwise elliptic arc from start to end (both put onto the ellipse) split at the
// ellipse's axis points; returns the number of pieces, 0 for invalid measures.
GEOMSHAPE_API int GetEArcFigure(CFigureArray& out, CDPoint centre, double a, double b, double angle,
                                CDPoint start, CDPoint end);
// out is emptied and receives the rectangle with corners p1 and p2, turned by angle, as four segments.
GEOMSHAPE_API void GetSlantRect(CFigureArray& out, const CDPoint& p1, const CDPoint& p2, double angle);
// Adds to rings a closed border of four segments that runs along the line through p1 and p2 across rect and
// closes beyond the rectangle's left side (for a level line: beyond its top side). Returns 1.
GEOMSHAPE_API int GetSuitableBorder(CRingArray& rings, const CDRect& rect, const CDPoint& p1,
                                    const CDPoint& p2);
// out is emptied and receives the values of a that b lacks, in a's order with repetitions; returns its size.
GEOMSHAPE_API int GetWordArrayDiff(CWordArray& out, const CWordArray& a, const CWordArray& b);
// Appends to out the values of a not in b, then those of b not in a; returns its size.
GEOMSHAPE_API int GetWordArrayXOR(CWordArray& out, const CWordArray& a, const CWordArray& b);
