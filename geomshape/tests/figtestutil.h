// Figures of each type for the geometry tests.
#pragma once

#include "figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace figtest {

inline tagFIGURE Fig(int type, CDPoint p0, CDPoint p1, CDPoint p2, CDPoint p3, int flag = 0) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = p0;
    f.pt[1] = p1;
    f.pt[2] = p2;
    f.pt[3] = p3;
    f.flag = flag;
    return f;
}

inline tagFIGURE Line(CDPoint a, CDPoint b) {
    return Fig(FIG_LINE, a, CDPoint(), CDPoint(), b);
}
// Unit circle arc about the origin; flag 1 runs counter-clockwise from a to b.
inline tagFIGURE Arc(CDPoint a, CDPoint b, int flag, CDPoint centre = CDPoint(0, 0)) {
    return Fig(FIG_EARC, a, centre, centre, b, flag);
}
// Axis-parallel ellipse about the origin with a = 2, b = 1, starting at (2, 0).
inline tagFIGURE Ellipse(int flag = 1) {
    CDPoint f(std::sqrt(3.0), 0);
    return Fig(FIG_ELLIPSE, CDPoint(2, 0), CDPoint(0, 0), f, CDPoint(2, 0), flag);
}
// The elliptic arc of that ellipse through its first quadrant.
inline tagFIGURE EllipseArc(int flag) {
    CDPoint f(std::sqrt(3.0), 0);
    return flag ? Fig(FIG_EARC, CDPoint(2, 0), CDPoint(0, 0), f, CDPoint(0, 1), 1)
                : Fig(FIG_EARC, CDPoint(0, 1), CDPoint(0, 0), f, CDPoint(2, 0), 0);
}
inline tagFIGURE Bezier(CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
    return Fig(FIG_BEZIER, a, b, c, d);
}
inline tagFIGURE Mark(CDPoint p) {
    return Fig(FIG_POINT, p, CDPoint(), CDPoint(), p);
}

inline void ExpectNear(CDPoint got, CDPoint want, double tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

} // namespace figtest
