// 3D points: C3DDPoint, and CV3DDPoint, which carries four further values through motion planning.
//
// CV3DDPoint's w is a carried value (for example a feed speed): kept by addition, subtraction, scaling
// and rotation, cleared by negation and by assignment from a C3DDPoint, never compared. u1..u3 behave
// like coordinates under addition, subtraction, negation and comparison and are cleared by scaling and
// rotation. The three coordinates come first, so the head of a CV3DDPoint reads as a C3DDPoint.
#pragma once

#include "geombase_api.h"
#include "geomconst.h"

#include <cstddef>

class GEOMBASE_API C3DDPoint {
public:
    double x; // offset 0
    double y; // offset 8
    double z; // offset 16

    C3DDPoint() : x(0), y(0), z(0) {}
    C3DDPoint(double ix, double iy, double iz) : x(ix), y(iy), z(iz) {}
    C3DDPoint(const C3DDPoint&) = default;
    C3DDPoint& operator=(const C3DDPoint&) = default;

    void Offset(double dx, double dy, double dz) { x += dx, y += dy, z += dz; }
    bool operator==(const C3DDPoint& p) const;
    bool operator!=(const C3DDPoint& p) const { return !(*this == p); }
    C3DDPoint operator-() const { return C3DDPoint(-x, -y, -z); }
    C3DDPoint operator+(const C3DDPoint& p) const { return C3DDPoint(x + p.x, y + p.y, z + p.z); }
    C3DDPoint operator-(const C3DDPoint& p) const { return C3DDPoint(x - p.x, y - p.y, z - p.z); }
    void operator+=(const C3DDPoint& p) { x += p.x, y += p.y, z += p.z; }
    void operator-=(const C3DDPoint& p) { x -= p.x, y -= p.y, z -= p.z; }
    C3DDPoint operator*(double k) const { return C3DDPoint(x * k, y * k, z * k); }
    void operator*=(double k) { x *= k, y *= k, z *= k; }
    // A divisor within tolerance of zero leaves the point as it is.
    C3DDPoint operator/(double d) const;
    // A divisor of exactly zero leaves the point as it is; any other divisor divides.
    void operator/=(double d);
    double GetLength() const;
    // Turned about the z axis by the angle whose direction is (a, b); (0, 0) leaves the point as it is.
    C3DDPoint GetRotate(double a, double b) const;
};
static_assert(sizeof(C3DDPoint) == 24 && offsetof(C3DDPoint, z) == 16);

class GEOMBASE_API CV3DDPoint {
public:
    double x;  // offset 0
    double y;  // offset 8
    double z;  // offset 16
    double w;  // offset 24, carried value
    double u1; // offset 32
    double u2; // offset 40
    double u3; // offset 48

    CV3DDPoint() : x(0), y(0), z(0), w(0), u1(0), u2(0), u3(0) {}
    CV3DDPoint(double ix, double iy, double iz, double iw = 0)
        : x(ix), y(iy), z(iz), w(iw), u1(0), u2(0), u3(0) {}
    CV3DDPoint(const C3DDPoint& p, double iw = 0, double i1 = 0, double i2 = 0, double i3 = 0)
        : x(p.x), y(p.y), z(p.z), w(iw), u1(i1), u2(i2), u3(i3) {}
    CV3DDPoint(const CV3DDPoint&) = default;
    CV3DDPoint& operator=(const CV3DDPoint&) = default;
    CV3DDPoint& operator=(const C3DDPoint& p) {
        *this = CV3DDPoint(p);
        return *this;
    }

    // x, y, z, u1, u2, u3 within tolerance; w is not compared.
    bool operator==(const CV3DDPoint& p) const;
    bool operator!=(const CV3DDPoint& p) const { return !(*this == p); }
    // The result keeps this point's w.
    CV3DDPoint operator+(const CV3DDPoint& p) const {
        return Make(x + p.x, y + p.y, z + p.z, w, u1 + p.u1, u2 + p.u2, u3 + p.u3);
    }
    CV3DDPoint operator-(const CV3DDPoint& p) const {
        return Make(x - p.x, y - p.y, z - p.z, w, u1 - p.u1, u2 - p.u2, u3 - p.u3);
    }
    void operator+=(const CV3DDPoint& p) { *this = *this + p; }
    void operator-=(const CV3DDPoint& p) { *this = *this - p; }
    CV3DDPoint operator-() const { return Make(-x, -y, -z, 0, -u1, -u2, -u3); }
    CV3DDPoint operator*(double k) const { return CV3DDPoint(x * k, y * k, z * k, w); }
    // A divisor within tolerance of zero gives the coordinates unchanged.
    C3DDPoint operator/(double d) const;
    // (x, y) turned as C3DDPoint::GetRotate does; z and w kept, u1..u3 cleared.
    CV3DDPoint GetRotate(double a, double b) const;

private:
    static CV3DDPoint Make(double ix, double iy, double iz, double iw, double i1, double i2, double i3) {
        CV3DDPoint p(ix, iy, iz, iw);
        p.u1 = i1, p.u2 = i2, p.u3 = i3;
        return p;
    }
};
static_assert(sizeof(CV3DDPoint) == 56 && offsetof(CV3DDPoint, w) == 24 && offsetof(CV3DDPoint, u3) == 48);
