// Double-precision rectangle.
//
// Stored as left, right, top, bottom (the order of tagDRECT); constructors and SetRect take left, top,
// right, bottom. A rectangle is normalised when left <= right and top <= bottom (top is the smaller y).
// Most operations assume a normalised rectangle and do not normalise it; the tests of points and
// rectangles include the borders within GEOM_EPS. The integer overloads of the class library's rectangle
// are served by the double ones, with the same results.
#pragma once

#include "dpoint.h"

class GEOMBASE_API CDRect : public tagDRECT {
public:
    CDRect() : tagDRECT{0, 0, 0, 0} {}
    CDRect(double l, double t, double r, double b) : tagDRECT{l, r, t, b} {}
    CDRect(const CDPoint& p, SIZE s) : tagDRECT{p.x, p.x + s.cx, p.y, p.y + s.cy} {}
    // The normalised rectangle spanned by two points.
    CDRect(const CDPoint& a, const CDPoint& b);
    CDRect(const tagDRECT* r) : tagDRECT(*r) {}
    CDRect(const CDRect&) = default;
    CDRect& operator=(const CDRect&) = default;

    void SetRect(double l, double t, double r, double b) { left = l, top = t, right = r, bottom = b; }
    void CopyRect(const CDRect& r) { *this = r; }
    // Collapses onto the left-top corner.
    void SetRectEmpty() { right = left, bottom = top; }

    double Width() const { return right > left ? right - left : left - right; }
    double Height() const { return bottom > top ? bottom - top : top - bottom; }
    CDSize Size() const { return CDSize(Width(), Height()); }
    CDPoint TopLeft() const { return CDPoint(left, top); }
    CDPoint BottomRight() const { return CDPoint(right, bottom); }

    BOOL IsRectEmpty() const;
    BOOL IsRectNull() const;
    BOOL PtInRect(double x, double y) const {
        return x - left >= -GEOM_EPS && x - right <= GEOM_EPS && y - top >= -GEOM_EPS && y - bottom <= GEOM_EPS;
    }
    BOOL PtInRect(const CDPoint& p) const { return PtInRect(p.x, p.y); }
    BOOL PtInRect(POINT p) const { return PtInRect((double)p.x, (double)p.y); }
    // This lies within r.
    BOOL IsInside(const CDRect* r) const;
    // The two overlap or touch.
    BOOL IsIntersect(const CDRect& r) const;
    BOOL EqualRect(const CDRect& r) const;
    bool operator==(const CDRect& r) const { return EqualRect(r); }
    bool operator!=(const CDRect& r) const { return !EqualRect(r); }

    void InflateRect(double dx, double dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void InflateRect(const CDSize& s) { InflateRect(s.cx, s.cy); }
    void OffsetRect(double dx, double dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(const CDSize& s) { OffsetRect(s.cx, s.cy); }
    void OffsetRect(const CDPoint& p) { OffsetRect(p.x, p.y); }
    void operator+=(const CDPoint& p) { OffsetRect(p.x, p.y); }
    void operator-=(const CDPoint& p) { OffsetRect(-p.x, -p.y); }
    CDRect operator+(tagDPOINT p) const {
        CDRect r(*this);
        r.OffsetRect(p.x, p.y);
        return r;
    }
    CDRect operator-(tagDPOINT p) const {
        CDRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }

    void NormalizeRect();
    // Each value truncated toward zero; not normalised. Values beyond the 32-bit range saturate.
    CRect DRToIR() const;
    // Bounding rectangle of the four corners turned counter-clockwise by angle about c.
    void RotateRect(double angle, const CDPoint& c);
    // Intersection of normalised copies of a and b; touching rectangles intersect with zero extent.
    // Returns 0 and leaves this unchanged when they are apart.
    BOOL IntersectRect(const CDRect& a, const CDRect& b);
    // Union of a and b as given (not normalised); 0 when the result is null.
    BOOL UnionRect(const CDRect& a, const CDRect& b);
    // Kept for the callers that make it; it changes nothing.
    BOOL SubtractRect(const CDRect& a, const CDRect& b);
    // Intersects with r; when they are apart the rectangle collapses onto its right-top corner.
    void operator&=(const CDRect& r);
    void operator|=(const CDRect& r);
    // The rectangle spanned by a and b, grown by 1.0 on every side.
    static CDRect GetBoundaryRect(const CDPoint& a, const CDPoint& b);

    // Normalised bounding rectangle of the transformed corners.
    void operator*=(const CMatric& m);
};
static_assert(sizeof(CDRect) == 32);
