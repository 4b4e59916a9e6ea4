// CDRect: the operations that go beyond moving single values.
#include "drect.h"
#include "quarterturn.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Builds, tests and combines axis-aligned rectangles of doubles in which top is the smaller y.
// This constructor orders its edges, but most operations take the order for granted; IntersectRect
// orders copies of its inputs first. The tests allow GEOM_EPS of slack, while intersection and
// union compare the edges exactly.
CDRect::CDRect(const CDPoint& a, const CDPoint& b)
    : tagDRECT{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)} {}

// An inverted rectangle does not count as empty: left 5, right 2 differ by 3.
BOOL CDRect::IsRectEmpty() const { return std::fabs(left - right) < GEOM_EPS || std::fabs(top - bottom) < GEOM_EPS; }

BOOL CDRect::IsRectNull() const {
    return std::fabs(left) < GEOM_EPS && std::fabs(right) < GEOM_EPS && std::fabs(top) < GEOM_EPS &&
           std::fabs(bottom) < GEOM_EPS;
}

// The argument is the outer rectangle; shared edges count as inside.
BOOL CDRect::IsInside(const CDRect* r) const {
    return left - r->left >= -GEOM_EPS && right - r->right <= GEOM_EPS && top - r->top >= -GEOM_EPS &&
           bottom - r->bottom <= GEOM_EPS;
}

BOOL CDRect::IsIntersect(const CDRect& r) const {
    return left - r.right <= GEOM_EPS && right - r.left >= -GEOM_EPS && bottom - r.top >= -GEOM_EPS &&
           top - r.bottom <= GEOM_EPS;
}

BOOL CDRect::EqualRect(const CDRect& r) const {
    return std::fabs(left - r.left) < GEOM_EPS && std::fabs(right - r.right) < GEOM_EPS &&
           std::fabs(top - r.top) < GEOM_EPS && std::fabs(bottom - r.bottom) < GEOM_EPS;
}

void CDRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// Truncation toward zero; the conversion of a double outside the 32-bit range is undefined in C++, so
// such values saturate (and a NaN gives 0).
static LONG TruncToLong(double v) {
    return WholeWithin<LONG>(v, WHOLE_TRUNCATE, 0);
}

CRect CDRect::DRToIR() const {
    return CRect(TruncToLong(left), TruncToLong(top), TruncToLong(right), TruncToLong(bottom));
}

void CDRect::RotateRect(double t, const CDPoint& c) {
    double l = left - c.x, r = right - c.x, tp = top - c.y, b = bottom - c.y;
    double cs, sn;
    GetTurnCosSin(t, cs, sn); // a quarter turn bounds the corners exactly
    const double corners[4][2] = {{l, tp}, {l, b}, {r, tp}, {r, b}};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; i++) {
        double px = corners[i][0] * cs - corners[i][1] * sn;
        double py = corners[i][0] * sn + corners[i][1] * cs;
        // The first corner seeds all four bounds; starting from the zeros alone would always pull
        // the centre c into the box.
        if (i == 0 || px < minX)
            minX = px;
        if (i == 0 || px > maxX)
            maxX = px;
        if (i == 0 || py < minY)
            minY = py;
        if (i == 0 || py > maxY)
            maxY = py;
    }
    left = c.x + minX, right = c.x + maxX, top = c.y + minY, bottom = c.y + maxY;
}

BOOL CDRect::IntersectRect(const CDRect& ia, const CDRect& ib) {
    CDRect a(ia), b(ib);
    a.NormalizeRect();
    b.NormalizeRect();
    // Touching edges still intersect: 0..2 and 2..5 give the zero-width 2..2 and return 1. When
    // the inputs are apart, this rectangle keeps its old values.
    if (b.left - a.right > 0 || a.left - b.right > 0 || a.top - b.bottom > 0 || a.bottom - b.top < 0)
        return 0;
    SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    return 1;
}

BOOL CDRect::UnionRect(const CDRect& a, const CDRect& b) {
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return IsRectNull() ? 0 : 1;
}

BOOL CDRect::SubtractRect(const CDRect&, const CDRect&) { return 1; }

void CDRect::operator&=(const CDRect& r) {
    CDRect tmp;
    if (tmp.IntersectRect(*this, r)) {
        *this = tmp;
    } else {
        // Without overlap the rectangle collapses onto its right, bottom corner, so IsRectEmpty
        // holds although IsRectNull may not.
        left = right;
        bottom = top;
    }
}

// An empty rectangle is not skipped: one at the origin stretches the union to reach 0, 0.
void CDRect::operator|=(const CDRect& r) {
    SetRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom));
}

CDRect CDRect::GetBoundaryRect(const CDPoint& a, const CDPoint& b) {
    CDRect r(a, b);
    r.InflateRect(1.0, 1.0);
    return r;
}
