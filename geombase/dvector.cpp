// CDVector: angles between two directions.
//
// The four angle operations share one start: the cosine c of the angle between v and this, and the sign
// of the cross product k (positive when v lies counter-clockwise of this). When either vector is null
// they return the marker GEOM_EPS instead of an angle. c is kept within -1..1 before acos, since
// rounding can push it just past 1 for parallel vectors.
#include "dvector.h"

#include <algorithm>
#include <cmath>

namespace {
struct AngleBase {
    bool null;
    double c, k;
};

AngleBase Base(const CDVector& self, const CDVector& v) {
    double n = (v.x * v.x + v.y * v.y) * (self.x * self.x + self.y * self.y);
    if (std::fabs(n) < GEOM_EPS)
        return {true, 0, 0};
    return {false, (v.x * self.x + v.y * self.y) / std::sqrt(n), v.y * self.x - v.x * self.y};
}

double Acos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }
} // namespace

BOOL CDVector::IsNull() const { return std::fabs(x) < GEOM_EPS && std::fabs(y) < GEOM_EPS; }

BOOL CDVector::Normalize() {
    if (IsNull())
        return 0;
    double len = std::sqrt(x * x + y * y);
    x /= len, y /= len;
    return 1;
}

double CDVector::GetCosCounterClockWiseAngle(const CDVector& v) const {
    AngleBase b = Base(*this, v);
    return b.null ? GEOM_EPS : b.c;
}

double CDVector::GetCounterClockWiseAngle(const CDVector& v) const {
    AngleBase b = Base(*this, v);
    if (b.null)
        return GEOM_EPS;
    if (std::fabs(b.c - 1) < GEOM_EPS)
        return 0;
    if (std::fabs(b.c + 1) < GEOM_EPS)
        return GEOM_PI;
    return b.k >= 0 ? GEOM_TWO_PI - Acos(b.c) : Acos(b.c);
}

double CDVector::GetMinAngle(const CDVector& v) const {
    AngleBase b = Base(*this, v);
    if (b.null)
        return GEOM_EPS;
    double a = b.k >= 0 ? GEOM_TWO_PI - Acos(b.c) : Acos(b.c);
    return a > GEOM_PI ? GEOM_TWO_PI - a : a;
}

double CDVector::GetInternalAngle(const CDVector& v) const {
    AngleBase b = Base(*this, v);
    if (b.null)
        return GEOM_EPS;
    return b.k >= 0 ? -Acos(b.c) : Acos(b.c);
}

BOOL CDVector::GetHalfAngleVector(const CDVector& a, const CDVector& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    double la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    x = a.x / la + b.x / lb;
    y = a.y / la + b.y / lb;
    return 1;
}

BOOL CDVector::GetVerticalVector(CDVector& out) const {
    if (IsNull())
        return 0;
    out = CDVector(-y, x);
    return 1;
}

CDVector CDVector::GetRotateVector(double t) const {
    double c = std::cos(t), s = std::sin(t);
    return CDVector(x * c - y * s, x * s + y * c);
}

void CDVector::RotateVector(double t) { *this = GetRotateVector(t); }

BOOL CDVector::GetNormalDirection(const CDVector& v, LONG& side) const {
    if (IsNull())
        return 0;
    side = (x * v.y - y * v.x < 0) ? 1 : -1;
    return 1;
}

bool CDVector::operator==(const CDVector& v) const {
    return std::fabs(x - v.x) < GEOM_EPS && std::fabs(y - v.y) < GEOM_EPS;
}
