// Shared helpers of the spline tests: dense sampling of curves and random curves with a fixed seed.
#pragma once

#include "curvework.h"
#include "geombase.h"

#include <cmath>
#include <random>
#include <vector>

namespace cwtest {

inline CDPoint At(const CDPoint* p, double t) {
    double s = 1 - t;
    return p[0] * (s * s * s) + p[1] * (3 * s * s * t) + p[2] * (3 * s * t * t) + p[3] * (t * t * t);
}

inline double Dist(CDPoint a, CDPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline double Cross(CDPoint u, CDPoint v) {
    return u.x * v.y - u.y * v.x;
}
inline double Dot(CDPoint u, CDPoint v) {
    return u.x * v.x + u.y * v.y;
}
inline double Len(CDPoint u) {
    return std::hypot(u.x, u.y);
}

inline double SampledLength(const CDPoint* p, int n = 200000) {
    double l = 0;
    CDPoint last = p[0];
    for (int i = 1; i <= n; i++) {
        CDPoint q = At(p, double(i) / n);
        l += Dist(q, last);
        last = q;
    }
    return l;
}

// Random curves in a 200 mm square, seeded so that every run sees the same ones.
struct RandomCurves {
    std::mt19937 gen;
    std::uniform_real_distribution<double> coord{-100, 100};
    explicit RandomCurves(unsigned seed) : gen(seed) {}
    void Next(CDPoint* p) {
        for (int i = 0; i < 4; i++)
            p[i] = CDPoint(coord(gen), coord(gen));
    }
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
};

// The point of the ellipse at parameter t.
inline CDPoint EllipseAt(CDPoint c, double a, double b, double angle, double t) {
    return c + CDPoint(a * std::cos(t), b * std::sin(t)).GetRotate(angle);
}

// How far p lies off the ellipse, measured along its ray from the centre in the own frame (relative).
inline double EllipseOff(CDPoint p, CDPoint c, double a, double b, double angle) {
    CDPoint q = (p - c).GetRotate(-angle);
    return std::fabs(std::hypot(q.x / a, q.y / b) - 1);
}

// x^2 / a^2 + y^2 / b^2 - 1 of p in the ellipse's own frame: negative inside, positive outside.
inline double EllipseLevel(CDPoint p, CDPoint c, double a, double b, double angle) {
    CDPoint q = (p - c).GetRotate(-angle);
    return (q.x / a) * (q.x / a) + (q.y / b) * (q.y / b) - 1;
}

} // namespace cwtest
