// Ring sets built from corner lists and figure lists for the containment, cutting and intersection tests.
#pragma once

#include "ringarray.h"

#include <initializer_list>

namespace ringtest {

// A closed ring of segments through the points.
inline void AddPolygon(CRingArray& set, std::initializer_list<CDPoint> points) {
    CDPointArray pts;
    for (CDPoint p : points)
        pts.Add(p);
    set.AddPolygon(pts);
}

// The axis-parallel box, counter-clockwise from (l, t) with y upwards.
inline void AddBox(CRingArray& set, double l, double t, double r, double b) {
    AddPolygon(set, {CDPoint(l, t), CDPoint(r, t), CDPoint(r, b), CDPoint(l, b)});
}

// One ring of the figures as given.
inline void AddFigures(CRingArray& set, std::initializer_list<tagFIGURE> figures) {
    CFigureArray figs;
    for (const tagFIGURE& f : figures)
        figs.Add(f);
    set.AddNewRing(figs);
}

} // namespace ringtest
