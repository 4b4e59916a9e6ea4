// A 2D direction with the angle operations between two directions.
//
// A vector whose components are both within GEOM_EPS of zero is null: the operations that would divide
// by its length return 0 (or the marker GEOM_EPS for the angles) and change nothing.
#pragma once

#include "dpoint.h"

class GEOMBASE_API CDVector {
public:
    double x; // offset 0
    double y; // offset 8

    CDVector() : x(0), y(0) {}
    CDVector(double ix, double iy) : x(ix), y(iy) {}
    CDVector(POINT p) : x(p.x), y(p.y) {}
    // The vector from one point to another.
    CDVector(const CDPoint& from, const CDPoint& to) : x(to.x - from.x), y(to.y - from.y) {}
    CDVector(const CDVector&) = default;
    CDVector& operator=(const CDVector&) = default;

    void Offset(double dx, double dy) { x += dx, y += dy; }
    void Offset(const CDPoint& p) { x += p.x, y += p.y; }

    // Divides by the length; 0 for a null vector, which stays as it is.
    BOOL Normalize();
    BOOL IsNull() const;

    // Angle through which v turns counter-clockwise onto this, 0 .. 2 pi.
    double GetCounterClockWiseAngle(const CDVector& v) const;
    // Unsigned angle between v and this, 0 .. pi.
    double GetMinAngle(const CDVector& v) const;
    // Cosine of the angle between v and this.
    double GetCosCounterClockWiseAngle(const CDVector& v) const;
    // Signed angle from v to this, counter-clockwise positive.
    double GetInternalAngle(const CDVector& v) const;

    // this = a / |a| + b / |b|, the bisecting direction (not normalised); 0 when either is null.
    BOOL GetHalfAngleVector(const CDVector& a, const CDVector& b);
    // out = this turned a quarter counter-clockwise; 0 for a null vector.
    BOOL GetVerticalVector(CDVector& out) const;
    CDVector GetRotateVector(double angle) const;
    void RotateVector(double angle);
    // side = 1 when v lies clockwise of this, else -1; 0 for a null vector.
    BOOL GetNormalDirection(const CDVector& v, LONG& side) const;

    bool operator==(const CDVector& v) const;
    bool operator!=(const CDVector& v) const { return !(*this == v); }
    void operator+=(const CDVector& v) { x += v.x, y += v.y; }
    void operator-=(const CDVector& v) { x -= v.x, y -= v.y; }
    CDVector operator+(const CDVector& v) const { return CDVector(x + v.x, y + v.y); }
    CDVector operator-(const CDVector& v) const { return CDVector(x - v.x, y - v.y); }
    CDVector operator-() const { return CDVector(-x, -y); }
};
static_assert(sizeof(CDVector) == 16);
