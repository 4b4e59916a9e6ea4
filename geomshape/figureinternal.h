// Helpers shared by the figure geometry, part and splitting sources of this library.
#pragma once

#include "figure.h"
#include "figuregeom.h"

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

// Turns the counter-clockwise points of a whole ellipse (as GetEllipsePoints gives them, from the end of
// its major axis round to it again) so that they start and end at the figure's own start, a point of the
// ellipse: a stretched, sheared or turned ellipse keeps the start its transform gave it, where its
// major axis may not end. A list that starts there already is left as it is.
inline void StartEllipsePointsAt(CDPointArray& pts, CDPoint start, CDPoint centre, double a, double b,
                                 double angle) {
    const INT_PTR n = pts.GetSize();
    if (n < 3 || pts[0] == start)
        return;
    const double ts = GetEllipsePointAngle(start, centre, a, b, angle);
    // The last point before the start along the ellipse; the closing point stands for a full turn.
    INT_PTR k = 0;
    while (k + 2 < n && GetEllipsePointAngle(pts[k + 1], centre, a, b, angle) <= ts)
        k++;
    CDPointArray turned;
    turned.SetSize(0, n + 2);
    turned.Add(start);
    for (INT_PTR i = k + 1; i < n - 1; i++)
        if (!(pts[i] == start))
            turned.Add(pts[i]);
    for (INT_PTR i = 0; i <= k; i++)
        if (!(pts[i] == start))
            turned.Add(pts[i]);
    if (!(turned[turned.GetSize() - 1] == start))
        turned.Add(start);
    pts.Copy(turned);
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
