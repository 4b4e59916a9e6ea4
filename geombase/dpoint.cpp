// CDPoint: direction angle, signed angle and the rotation rule with exact quarter turns.
//
// GetRotate snaps angles within GEOM_EPS of a quarter, a half or three quarters of a turn (and of 0 or a
// full turn) to exact component swaps, so that turning a drawing by 90 degrees leaves its coordinates
// free of rounding. Every other angle uses cos and sin.
#include "dpoint.h"
#include "drect.h"

#include <cmath>

bool CDPoint::operator!=(tagDPOINT p) const { return std::fabs(x - p.x) + std::fabs(y - p.y) > GEOM_EPS; }

CDPoint CDPoint::operator/(double d) const {
    if (std::fabs(d) < GEOM_EPS)
        return *this;
    return CDPoint(x / d, y / d);
}

void CDPoint::operator/=(double d) {
    if (d == 0.0)
        return;
    x /= d, y /= d;
}

CDPoint CDPoint::operator/(tagDPOINT p) const {
    double n = p.x * p.x + p.y * p.y;
    if (n < GEOM_EPS)
        return *this;
    return CDPoint((x * p.x + y * p.y) / n, (y * p.x - x * p.y) / n);
}

CDRect CDPoint::operator+(const tagDRECT* r) const {
    CDRect out(r);
    out.OffsetRect(x, y);
    return out;
}

CDRect CDPoint::operator-(const tagDRECT* r) const {
    CDRect out(r);
    out.OffsetRect(-x, -y);
    return out;
}

double CDPoint::GetLength() const { return std::sqrt(x * x + y * y); }

double CDPoint::GetCompareLength() const { return std::fabs(x) + 3 * std::fabs(y); }

double CDPoint::GetAngle() const {
    if (std::fabs(x) < GEOM_EPS && std::fabs(y) < GEOM_EPS)
        return 0;
    double t = std::atan2(y, x);
    return t < -GEOM_EPS ? t + GEOM_TWO_PI : t;
}

double CDPoint::GetIncludeAngle(const CDPoint& v) const {
    double d = std::atan2(y, x) - std::atan2(v.y, v.x);
    if (d < -GEOM_PI)
        d += GEOM_TWO_PI;
    if (d > GEOM_PI)
        d -= GEOM_TWO_PI;
    return d;
}

CDPoint CDPoint::GetRotate(double t) const {
    if (std::fabs(t - GEOM_HALF_PI) < GEOM_EPS)
        return CDPoint(-y, x);
    if (std::fabs(t - GEOM_PI) < GEOM_EPS)
        return CDPoint(-x, -y);
    if (std::fabs(t - GEOM_THREE_HALF_PI) < GEOM_EPS || std::fabs(t + GEOM_HALF_PI) < GEOM_EPS)
        return CDPoint(y, -x);
    if (std::fabs(t) < GEOM_EPS || std::fabs((t - GEOM_PI) - GEOM_PI) < GEOM_EPS)
        return *this;
    double c = std::cos(t), s = std::sin(t);
    return CDPoint(x * c - y * s, x * s + y * c);
}

BOOL CDPoint::IsSameDirection(tagDPOINT p) const {
    return std::fabs(std::fabs(x * p.y) - std::fabs(y * p.x)) < GEOM_EPS;
}
