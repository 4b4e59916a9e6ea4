// Figure parameters and pieces, tangents, the distance with the nearest point, and the flattening of a
// chain into one point list.
//
// The figure parameter runs from 0 at a figure's start to 1 at its end: the fraction of a segment, the
// parameter angle of a whole ellipse over a full turn (counted from the end of the major axis towards the
// stored focus, not from point 0), the fraction of an arc's parameter sweep in its own direction, and a
// Bezier's curve parameter. The chain walks of CFigureArray (CopyPartTo and its kin) are declared in
// figurearray.h.
#pragma once

#include "figurearray.h"
#include "geomshape_api.h"
#include "intersect.h"

// Distance from p to the figure with the nearest point (a mark point leaves nearest unwritten);
// GEOM_NO_DISTANCE for an unknown type.
GEOMSHAPE_API double GetDistPtToFigure(const CDPoint& p, const tagFIGURE& f, CDPoint& nearest);
// Parameter of a point on the figure, 0 .. 1; 0 for mark points and unknown types.
GEOMSHAPE_API double GetFigurePara(const tagFIGURE& f, const CDPoint& p);
// Cuts the figure in place to the piece from t1 to t2 (reversed when t2 < t1). A whole ellipse becomes an
// arc; an arc piece too short to matter becomes a segment. 0 for an empty piece; mark points and unknown
// types stay unchanged and give 0.
GEOMSHAPE_API int GetPartFig(tagFIGURE& f, double t1, double t2);
// q: a second point of the tangent line at p on the figure; 1 when the type has a tangent, else 0 with q
// unchanged.
GEOMSHAPE_API int GetTagentLine(const tagFIGURE& f, const CDPoint& p, CDPoint& q);
// Appends the chain's points to out (expected empty): each figure flattened so that no curve point lies
// farther than step from the polyline, repeated points dropped. With thin non-zero, points whose removal
// keeps every dropped point within step of the remaining polyline are removed. A step that is not a
// positive finite number produces nothing and gives 0; otherwise 1.
GEOMSHAPE_API int GetLinePointArray(CDPointArray& out, CFigureArray& figs, double step, int thin);
