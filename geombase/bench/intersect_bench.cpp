// Intersections per second for every pair of curve kinds, on fixed random curves around the origin
// (segments, circles and ellipses of sizes 1 to 20 with centres in [-10, 10]^2; arcs run between random
// points of their curve). The counter points_per_call tells how many common points a call finds.
#include "intersect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Times the intersection functions on one shared table of random curves. Curves() fills the table
// on first use, Run passes it to a function as 512 neighbouring pairs, and GEOM_PAIR wraps one
// call and registers it as a benchmark. Since the seed is fixed and the table is shared, the
// benchmarks all measure the same curves.
constexpr int kCases = 512;

// One entry holds a curve of every kind, so any pairing can draw on the same table; circle,
// ellipse and both arcs share the centre c.
struct Curve {
    CDPoint p1, p2;    // segment ends
    CDPoint c;         // centre
    double r, a, b, t; // radius, semi-axes (a >= b), rotation
    CDPoint cs, ce;    // circular arc ends
    CDPoint es, ee;    // elliptic arc ends
};

// The order of the draws from rng fixes the data: a draw added or moved changes the curves after
// it, and results no longer compare with earlier runs.
const std::vector<Curve>& Curves() {
    static std::vector<Curve> curves;
    if (curves.empty()) {
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> pos(-10, 10), size(1, 20), ang(0, 6.283185307179586);
        for (int i = 0; i < 2 * kCases; i++) {
            Curve k;
            k.p1 = CDPoint(pos(rng), pos(rng));
            k.p2 = CDPoint(pos(rng), pos(rng));
            k.c = CDPoint(pos(rng), pos(rng));
            k.r = size(rng);
            k.a = size(rng);
            // The factor lies between 0.2 and 0.9, which keeps b below a; a = 10 gives b from 2 to
            // 9.
            k.b = k.a * (0.2 + 0.7 * std::fabs(std::sin(ang(rng))));
            k.t = ang(rng);
            // Both arcs use the same u and v, which come in no order, so an arc may run through
            // angle 0.
            double u = ang(rng), v = ang(rng);
            k.cs = k.c + CDPoint(k.r * std::cos(u), k.r * std::sin(u));
            k.ce = k.c + CDPoint(k.r * std::cos(v), k.r * std::sin(v));
            // w is the ellipse parameter, not the polar angle. The point is built in the ellipse's
            // own frame, turned by t and moved to c, so these fields must be set first: a = 4, b =
            // 2, t = 0, w = pi/2 gives c + (0, 2).
            auto onEllipse = [&](double w) {
                double x = k.a * std::cos(w), y = k.b * std::sin(w);
                return k.c + CDPoint(x * std::cos(k.t) - y * std::sin(k.t), x * std::sin(k.t) + y * std::cos(k.t));
            };
            k.es = onEllipse(u);
            k.ee = onEllipse(v);
            curves.push_back(k);
        }
    }
    return curves;
}

using PairFn = std::function<int(CIntersectPointArray&, const Curve&, const Curve&)>;

// out is emptied before each call, so no call sees the points of the pair before it. Emptying it
// and the call through std::function are part of the measured time, equally for each pair of
// kinds.
void Run(benchmark::State& state, const PairFn& fn) {
    const auto& curves = Curves();
    CIntersectPointArray out;
    long points = 0, calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCases; i++) {
            out.RemoveAll();
            points += fn(out, curves[2 * i], curves[2 * i + 1]);
        }
        calls += kCases;
    }
    state.SetItemsProcessed(calls);
    // 512 calls that find 768 points give 1.5; without calls the counter is 0 rather than a
    // division by zero.
    state.counters["points_per_call"] = calls ? (double)points / calls : 0;
}

// The body must use the names out, x and y, which are the lambda's parameters. The semicolon after
// each use ends the BENCHMARK statement.
#define GEOM_PAIR(name, body)                                                                                   \
    void name(benchmark::State& state) {                                                                       \
        Run(state, [](CIntersectPointArray& out, const Curve& x, const Curve& y) { return body; });             \
    }                                                                                                          \
    BENCHMARK(name)

GEOM_PAIR(LineLine, GetPointsofLineLineIntersect(out, x.p1, x.p2, y.p1, y.p2));
GEOM_PAIR(LineCircle, GetPointsofLineCircleIntersect(out, x.p1, x.p2, y.c, y.r));
GEOM_PAIR(LineEllipse, GetPointsofLineEllipseIntersect(out, x.p1, x.p2, y.c, y.a, y.b, y.t));
GEOM_PAIR(LineArc, GetPointsofLineArcIntersect(out, x.p1, x.p2, y.c, y.r, y.cs, y.ce));
GEOM_PAIR(LineEArc, GetPointsofLineEArcIntersect(out, x.p1, x.p2, y.c, y.a, y.b, y.t, y.es, y.ee));
GEOM_PAIR(CircleCircle, GetPointsofCircleCircleIntersect(out, x.c, x.r, y.c, y.r));
GEOM_PAIR(CircleEllipse, GetPointsofCircleEllipseIntersect(out, x.c, x.r, y.c, y.a, y.b, y.t));
GEOM_PAIR(CircleArc, GetPointsofCircleArcIntersect(out, x.c, x.r, y.c, y.r, y.cs, y.ce));
GEOM_PAIR(CircleEArc, GetPointsofCircleEArcIntersect(out, x.c, x.r, y.c, y.a, y.b, y.t, y.es, y.ee));
GEOM_PAIR(EllipseEllipse, GetPointsofEllipseEllipseIntersect(out, x.c, x.a, x.b, x.t, y.c, y.a, y.b, y.t));
GEOM_PAIR(EllipseArc, GetPointsofEllipseArcIntersect(out, x.c, x.a, x.b, x.t, y.c, y.r, y.cs, y.ce));
GEOM_PAIR(EllipseEArc,
          GetPointsofEllipseEArcIntersect(out, x.c, x.a, x.b, x.t, y.c, y.a, y.b, y.t, y.es, y.ee));
GEOM_PAIR(ArcArc, GetPointsofArcArcIntersect(out, x.c, x.r, x.cs, x.ce, y.c, y.r, y.cs, y.ce));
GEOM_PAIR(ArcEArc, GetPointsofArcEArcIntersect(out, x.c, x.r, x.cs, x.ce, y.c, y.a, y.b, y.t, y.es, y.ee));

} // namespace
