// Helpers shared by the figure geometry, part and splitting sources of this library.
#pragma once

#include "figure.h"

#include <algorithm>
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

// The discretisations of ellipses and arcs run counter-clockwise: a clockwise one is walked backwards.
inline void ReversePoints(CDPointArray& pts) {
    std::reverse(pts.GetData(), pts.GetData() + pts.GetSize());
}

// The axes of the ellipse that has u and v as conjugate half diameters (the image of an ellipse's two
// half axes under a linear map): the square roots of the eigenvalues of U U^T, U the matrix whose columns
// they are, and the turn of the major axis (phi, within (-pi/2, pi/2]; 0 when the two are equal).
inline void AxesOfConjugates(CDPoint u, CDPoint v, double& major, double& minor, double& phi) {
    const double p = u.x * u.x + v.x * v.x, q = u.x * u.y + v.x * v.y, r = u.y * u.y + v.y * v.y;
    const double mid = (p + r) / 2, half = std::hypot((p - r) / 2, q);
    major = std::sqrt(mid + half);
    minor = std::sqrt(mid - half > 0 ? mid - half : 0.0);
    phi = half > 0 ? 0.5 * std::atan2(2 * q, p - r) : 0.0;
}

} // namespace figint
