// Flattening by plain halving, measured by GetDistPtToDefineLine and halved by the polar form (four
// evaluations per half): the reference that the library's flattening is compared with, point for point in
// the tests and for speed in the benchmark.
#pragma once

#include "dpoint.h"
#include "pointdist.h"

#include <vector>

namespace plainhalving {

// Deepest halving: at most 2^18 chords per curve.
constexpr int MAX_DEPTH = 18;

// Control points of the part from u to v by the polar form.
inline void PolarPart(const CDPoint* p, double u, double v, CDPoint* out) {
    auto polar = [p](double a, double b, double c) {
        CDPoint l1[3], l2[2];
        for (int i = 0; i < 3; i++)
            l1[i] = p[i] * (1 - a) + p[i + 1] * a;
        for (int i = 0; i < 2; i++)
            l2[i] = l1[i] * (1 - b) + l1[i + 1] * b;
        return l2[0] * (1 - c) + l2[1] * c;
    };
    CDPoint r[4] = {polar(u, u, u), polar(u, u, v), polar(u, v, v), polar(v, v, v)};
    for (int i = 0; i < 4; i++)
        out[i] = r[i];
}

// Appends the end of the part when both handles lie within step of its chord, else of both its halves.
inline void Halve(const CDPoint* p, double step, int depth, std::vector<CDPoint>& out) {
    CDPoint foot;
    double d1 = GetDistPtToDefineLine(p[1], p[0], p[3], foot);
    double d2 = GetDistPtToDefineLine(p[2], p[0], p[3], foot);
    if ((d1 <= step && d2 <= step) || depth >= MAX_DEPTH) {
        out.push_back(p[3]);
        return;
    }
    CDPoint left[4], right[4];
    PolarPart(p, 0, 0.5, left);
    PolarPart(p, 0.5, 1, right);
    right[0] = left[3];
    Halve(left, step, depth + 1, out);
    Halve(right, step, depth + 1, out);
}

// The polyline of one curve: its start, the ends of the parts, the last set exactly to the curve's end.
inline void Flatten(const CDPoint* p, double step, std::vector<CDPoint>& out) {
    out.push_back(p[0]);
    Halve(p, step, 0, out);
    out.back() = p[3];
}

} // namespace plainhalving
