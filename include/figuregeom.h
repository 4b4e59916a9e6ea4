// Geometry of single figures and figure chains: the ellipse measures a figure stores, parameter angles
// on ellipses, middle points, lengths, distances, bounding rectangles, reversal, scaling about a point
// and the circle through three points.
//
// An elliptic arc is handed to the geometry functions counter-clockwise: (start, end) = (point 0,
// point 3) for a non-zero flag and (point 3, point 0) for flag 0.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"
#include "intersect.h"

// Ellipse measures of an ellipse or elliptic-arc figure: centre = point 1, major axis towards the stored
// focus (angle 0 for a circle), a from the distances of point 0 to both foci, b = sqrt(|a^2 - c^2|).
GEOMSHAPE_API void GetEllipseParas(const tagFIGURE& f, CDPoint& centre, double& a, double& b, double& angle);
// The ellipse's own parameter angle of p, 0 .. GEOM_TWO_PI, 0 at the end of the major axis at `angle`.
GEOMSHAPE_API double GetEllipsePointAngle(CDPoint p, CDPoint centre, double a, double b, double angle);

// Middle point: of a segment its midpoint, of an ellipse the end of the major axis opposite the stored
// focus, of an arc the point at the middle parameter angle, of a Bezier the point at 0.5; else (0, 0).
GEOMSHAPE_API CDPoint GetMiddlePoint(const tagFIGURE& f);
// The four points of the figure, appended to the array or copied.
GEOMSHAPE_API void GetBezierParas(const tagFIGURE& f, CDPointArray& out);
GEOMSHAPE_API void GetBezierParas(const tagFIGURE& f, CDPoint* four);

// Length of one figure (0 for mark points and unknown types), and the sum over a chain.
GEOMSHAPE_API double GetLineLength(const tagFIGURE& f);
GEOMSHAPE_API double GetLineLength(CFigureArray& figs);
// Distance from p to the figure; GEOM_NO_DISTANCE for an unknown type.
GEOMSHAPE_API double GetDistToFigure(const CDPoint& p, const tagFIGURE& f);
// A quick lower bound of that distance: for a segment or a Bezier the distance from p to the box of its
// points (which holds the curve); 0 for other types.
GEOMSHAPE_API double GetDistPtToFigureBox(const CDPoint& p, const tagFIGURE& f);

// Bounding rectangles: quick (a Bezier by its control points) and exact. A degenerate segment grows by
// 0.00002 on each side; unknown types give the rectangle of four zeros.
GEOMSHAPE_API CDRect GetQuickOutRect(const tagFIGURE& f);
GEOMSHAPE_API CDRect GetOutRect(const tagFIGURE& f);
// The figure's own extent, for sizes and places the user reads or a machine gets: a segment or a mark
// point the rectangle of its ends as they lie (an upright or level one keeps its zero width, which the
// bounding rectangles give room for picking), any other figure its exact bounding rectangle. Normalised;
// four zeros for an unknown type.
GEOMSHAPE_API CDRect GetExtentRect(const tagFIGURE& f);

// Reversal in place: the ends exchange (and a Bezier's handles), arcs and ellipses toggle their flag.
GEOMSHAPE_API void ReverseFig(tagFIGURE& f);
GEOMSHAPE_API void ReverseFigureArray(CFigureArray& figs);

// Scales ellipse measures about origin by (sx, sy); always 1. The axes are exchanged when b grows past a.
GEOMSHAPE_API int StretchEllipse(CDPoint& centre, double& a, double& b, double& angle, const CDPoint& origin,
                                 double sx, double sy);
// The figure scaled about origin: p -> origin + ((p.x - origin.x) sx, (p.y - origin.y) sy).
GEOMSHAPE_API tagFIGURE Stretch(tagFIGURE f, const CDPoint& origin, double sx, double sy);
// Circle through three points; 1, or 0 for collinear points with the circle about the midpoint of the
// first two.
GEOMSHAPE_API int GetCircleCenterbyPassPoints(const CDPoint* three, CDPoint& centre, double& radius);
