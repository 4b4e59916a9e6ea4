// A path's places moved on the decimals of place and offset (MovedOnDecimals). The blank placement moves
// every path to a corner of the work before a job is written and back after it: a place on a unit's half
// lands on the half, so that the job's rounding gives the unit the drawing names (a binary 297 - 243.8 is
// 53.19999999999999, a unit short when truncated to 1/40 mm), and the move back returns a place that is a
// short decimal to itself, bit for bit.
#pragma once

#include "decimalplace.h"
#include "drect.h"
#include "figurearray.h"
#include "ringarray.h"

namespace decimalmove {

template <class P> void Place(P& p, double dx, double dy) {
    p.x = MovedOnDecimals(p.x, dx);
    p.y = MovedOnDecimals(p.y, dy);
}

// Every place of an array of points (x, y; a z stays).
template <class A> void Places(A& points, double dx, double dy) {
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        Place(points[i], dx, dy);
}

inline void Rect(CDRect& r, double dx, double dy) {
    r.left = MovedOnDecimals(r.left, dx);
    r.right = MovedOnDecimals(r.right, dx);
    r.top = MovedOnDecimals(r.top, dy);
    r.bottom = MovedOnDecimals(r.bottom, dy);
}

// Every figure of every ring, all four points.
inline void Rings(CRingArray& rings, double dx, double dy) {
    PlaceOnDecimals(rings, dx, dy, false);
}

// A chain of lead figures as CFigureArray::MoveGraph moves it: points 0 and 3, and 1 and 2 of a figure that
// is not a line (a line's inner points are not places).
inline void Figures(CFigureArray& figures, double dx, double dy) {
    for (int i = 0; i < figures.GetSizes(); i++) {
        tagFIGURE f = figures.GetAt(i);
        for (int k = 0; k < 4; k++) {
            if (f.type == FIG_LINE && (k == 1 || k == 2))
                continue;
            CDPoint p = f.pt[k];
            Place(p, dx, dy);
            f.pt[k] = p;
        }
        figures.SetAt(f, i);
    }
}

} // namespace decimalmove
