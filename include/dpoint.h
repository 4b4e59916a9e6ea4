// Double-precision 2D point and extent, and the plain records that carry points, sizes and
// rectangles in exported signatures and files.
//
// The classes are plain values (no virtual table, trivially copyable) so that arrays of them are raw
// arrays of doubles. Comparisons use the one absolute tolerance GEOM_EPS of geomconst.h.
#pragma once

#include "geombase_api.h"
#include "geomconst.h"
#include "winport.h"

#include <cstddef>

// Plain record of a 2D point.
struct tagDPOINT {
    double x; // offset 0
    double y; // offset 8
};
static_assert(sizeof(tagDPOINT) == 16 && offsetof(tagDPOINT, y) == 8);

// Plain record of a 2D extent.
struct tagDSIZE {
    double cx; // offset 0
    double cy; // offset 8
};
static_assert(sizeof(tagDSIZE) == 16 && offsetof(tagDSIZE, cy) == 8);

// Plain record of a rectangle. The storage order (left, right, top, bottom) differs from the argument
// order of the CDRect constructors (left, top, right, bottom).
struct tagDRECT {
    double left;   // offset 0
    double right;  // offset 8
    double top;    // offset 16
    double bottom; // offset 24
};
static_assert(sizeof(tagDRECT) == 32 && offsetof(tagDRECT, right) == 8 && offsetof(tagDRECT, top) == 16 &&
              offsetof(tagDRECT, bottom) == 24);

class CDSize;
class CDRect;
class CMatric;

// A position, or a vector from the origin. It is laid out exactly as tagDPOINT and converts to it
// without a copy, so the record overloads also take points.
class GEOMBASE_API CDPoint : public tagDPOINT {
public:
    CDPoint() : tagDPOINT{0, 0} {}
    CDPoint(double ix, double iy) : tagDPOINT{ix, iy} {}
    CDPoint(POINT p) : tagDPOINT{(double)p.x, (double)p.y} {}
    CDPoint(tagDPOINT p) : tagDPOINT(p) {}
    inline CDPoint(const CDSize& s);
    CDPoint(const CDPoint&) = default;
    CDPoint& operator=(const CDPoint&) = default;

    void Offset(double dx, double dy) { x += dx, y += dy; }
    inline void Offset(const CDSize& s);

    inline void operator+=(const CDSize& s);
    inline void operator-=(const CDSize& s);
    inline CDPoint operator+(const CDSize& s) const;
    inline CDPoint operator-(const CDSize& s) const;

    void operator+=(const CDPoint& p) { x += p.x, y += p.y; }
    void operator-=(tagDPOINT p) { x -= p.x, y -= p.y; }
    CDPoint operator+(tagDPOINT p) const { return CDPoint(x + p.x, y + p.y); }
    CDPoint operator-(tagDPOINT p) const { return CDPoint(x - p.x, y - p.y); }
    void operator=(tagDPOINT p) { x = p.x, y = p.y; }
    CDPoint operator-() const { return CDPoint(-x, -y); }

    // Both coordinates within tolerance.
    bool operator==(const CDPoint& p) const {
        return (x - p.x < GEOM_EPS && p.x - x < GEOM_EPS) && (y - p.y < GEOM_EPS && p.y - y < GEOM_EPS);
    }
    bool operator!=(const CDPoint& p) const { return !(*this == p); }
    // Against a record the test is on the sum of the differences, so it is stricter than operator==.
    bool operator!=(tagDPOINT p) const;

    CDPoint operator*(double k) const { return CDPoint(x * k, y * k); }
    void operator*=(double k) { x *= k, y *= k; }
    // A divisor within tolerance of zero leaves the point as it is.
    CDPoint operator/(double d) const;
    // A divisor of exactly zero leaves the point as it is; any other divisor divides.
    void operator/=(double d);

    // Complex product and quotient, (x + iy) * (p.x + i p.y) and its inverse.
    CDPoint operator*(tagDPOINT p) const { return CDPoint(x * p.x - y * p.y, x * p.y + y * p.x); }
    void operator*=(tagDPOINT p) { *this = *this * p; }
    CDPoint operator/(tagDPOINT p) const;
    void operator/=(tagDPOINT p) { *this = *this / p; }

    // The record as a rectangle moved by this point, or by its negation.
    CDRect operator+(const tagDRECT* r) const;
    CDRect operator-(const tagDRECT* r) const;

    double GetLength() const;
    // A cheap monotone-enough length for sorting: |x| + 3 |y|.
    double GetCompareLength() const;
    // Direction angle in -GEOM_EPS .. GEOM_TWO_PI; 0 for a point at the origin.
    double GetAngle() const;
    // Signed angle from v to this in -pi .. pi, counter-clockwise positive.
    double GetIncludeAngle(const CDPoint& v) const;
    // This point turned counter-clockwise about the origin; quarter turns are exact.
    CDPoint GetRotate(double angle) const;
    // Parallel test by the magnitudes of the cross products: mirror images about an axis also pass
    // ((1, 1) and (1, -1) count as the same direction). Callers rely on this as it stands.
    BOOL IsSameDirection(tagDPOINT p) const;

    // Row vector (x, y, 1) times the matrix.
    CDPoint operator*(const CMatric& m) const;
    void operator*=(const CMatric& m);
};
static_assert(sizeof(CDPoint) == 16);

// A 2D extent.
class GEOMBASE_API CDSize : public tagDSIZE {
public:
    CDSize() : tagDSIZE{0, 0} {}
    CDSize(double x, double y) : tagDSIZE{x, y} {}
    CDSize(tagDSIZE s) : tagDSIZE(s) {}
    CDSize(POINT p) : tagDSIZE{(double)p.x, (double)p.y} {}
    CDSize(const CDPoint& p) : tagDSIZE{p.x, p.y} {}
    CDSize(const CDSize&) = default;
    CDSize& operator=(const CDSize&) = default;

    bool operator==(const CDSize& s) const {
        return (cx - s.cx < GEOM_EPS && s.cx - cx < GEOM_EPS) && (cy - s.cy < GEOM_EPS && s.cy - cy < GEOM_EPS);
    }
    bool operator!=(const CDSize& s) const { return !(*this == s); }
    void operator+=(const CDSize& s) { cx += s.cx, cy += s.cy; }
    void operator-=(const CDSize& s) { cx -= s.cx, cy -= s.cy; }
    CDSize operator+(const CDSize& s) const { return CDSize(cx + s.cx, cy + s.cy); }
    CDSize operator-(const CDSize& s) const { return CDSize(cx - s.cx, cy - s.cy); }
    CDSize operator-() const { return CDSize(-cx, -cy); }
};
static_assert(sizeof(CDSize) == 16);

inline CDPoint::CDPoint(const CDSize& s) : tagDPOINT{s.cx, s.cy} {}
inline void CDPoint::Offset(const CDSize& s) { x += s.cx, y += s.cy; }
inline void CDPoint::operator+=(const CDSize& s) { x += s.cx, y += s.cy; }
inline void CDPoint::operator-=(const CDSize& s) { x -= s.cx, y -= s.cy; }
inline CDPoint CDPoint::operator+(const CDSize& s) const { return CDPoint(x + s.cx, y + s.cy); }
inline CDPoint CDPoint::operator-(const CDSize& s) const { return CDPoint(x - s.cx, y - s.cy); }
