// Helpers shared by the figure geometry, part and splitting sources of this library.
#pragma once

#include "figure.h"

#include <cmath>

namespace figint {

// The point of the ellipse at parameter angle t, turned with the exact quarter turns.
inline CDPoint EllipsePoint(CDPoint centre, double a, double b, double angle, double t) {
    return centre + CDPoint(a * std::cos(t), b * std::sin(t)).GetRotate(angle);
}

// The counter-clockwise ends of an elliptic arc figure: its own ends for a non-zero flag, exchanged for 0.
inline void ArcEnds(const tagFIGURE& f, CDPoint& start, CDPoint& end) {
    CDPoint p0 = f.pt[0], p3 = f.pt[3];
    start = f.flag ? p0 : p3;
    end = f.flag ? p3 : p0;
}

} // namespace figint
