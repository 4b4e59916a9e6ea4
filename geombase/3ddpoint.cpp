// C3DDPoint and CV3DDPoint: the operations with tests or square roots.
#include "3ddpoint.h"

#include <cmath>

// Compares, divides, measures and turns 3D points; components count as equal when they differ by
// less than GEOM_EPS, so a chain of equal neighbours may have unequal ends.
static bool Near(double a, double b) { return std::fabs(a - b) < GEOM_EPS; }

bool C3DDPoint::operator==(const C3DDPoint& p) const { return Near(x, p.x) && Near(y, p.y) && Near(z, p.z); }

C3DDPoint C3DDPoint::operator/(double d) const {
    if (std::fabs(d) < GEOM_EPS)
        return *this;
    return C3DDPoint(x / d, y / d, z / d);
}

// Only an exact zero leaves the point unchanged here, while operator/ does so for any divisor
// below GEOM_EPS in size.
void C3DDPoint::operator/=(double d) {
    if (d == 0.0)
        return;
    x /= d, y /= d, z /= d;
}

double C3DDPoint::GetLength() const { return std::sqrt(x * x + y * y + z * z); }

// Turns about the z axis by the direction of (a, b): (0, 2) gives c = 0, s = 1 and takes (1, 0, 5)
// to (0, 1, 5).
C3DDPoint C3DDPoint::GetRotate(double a, double b) const {
    double r = std::sqrt(a * a + b * b);
    if (r == 0.0)
        return *this;
    double c = a / r, s = b / r;
    return C3DDPoint(c * x - s * y, s * x + c * y, z);
}

bool CV3DDPoint::operator==(const CV3DDPoint& p) const {
    return Near(x, p.x) && Near(y, p.y) && Near(z, p.z) && Near(u1, p.u1) && Near(u2, p.u2) && Near(u3, p.u3);
}

C3DDPoint CV3DDPoint::operator/(double d) const { return C3DDPoint(x, y, z) / d; }

CV3DDPoint CV3DDPoint::GetRotate(double a, double b) const {
    C3DDPoint p = C3DDPoint(x, y, z).GetRotate(a, b);
    return CV3DDPoint(p.x, p.y, p.z, w);
}
