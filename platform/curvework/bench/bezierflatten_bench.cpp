// Bezier flattening beside the plain halving.
//
// Input: 10 000 cubic curves of glyph size (control points within 8 mm boxes over a 200 mm sheet, fixed
// seed), flattened at 0.01 and 0.001 mm. Rows:
//   GetSplinePoint: the library, one call per curve into the same output array;
//   PlainHalving: recursive halving at t = 1/2 by de Casteljau with the same flatness test written plainly
//     (both handles within the step of the chord taken as a segment, compared squared; from the start
//     when the chord is shorter than the square root of GEOM_EPS), into one reused vector;
//   DistanceHalving: the same halving measured by GetDistPtToDefineLine and halved by the polar form, four
//     evaluations per half (tests/plainhalving.h, the reference of the tests).
// The counter tells the points produced, the same for every row.
#include "bezier.h"
#include "plainhalving.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCurves = 10000;
constexpr int kMaxDepth = plainhalving::MAX_DEPTH;

const std::vector<CDPoint>& Curves() {
    static const std::vector<CDPoint> curves = [] {
        uint32_t seed = 99;
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        std::vector<CDPoint> c;
        for (int i = 0; i < kCurves; i++) {
            const double x = 200 * rnd(), y = 200 * rnd();
            for (int k = 0; k < 4; k++)
                c.emplace_back(x + 8 * rnd(), y + 8 * rnd());
        }
        return c;
    }();
    return curves;
}

double StepOf(const benchmark::State& state) { return state.range(0) / 1000.0; }

void BM_GetSplinePoint(benchmark::State& state) {
    const std::vector<CDPoint>& c = Curves();
    const double step = StepOf(state);
    CDPointArray out;
    long long points = 0;
    for (auto _ : state) {
        points = 0;
        for (int i = 0; i < kCurves; i++)
            points += GetSplinePoint(&c[4 * i], out, step);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.counters["points"] = (double)points;
}

// The handle's distance from the chord a-b taken as a segment, within step, compared squared.
bool Within(const CDPoint& h, const CDPoint& a, const CDPoint& b, double step) {
    const double vx = b.x - a.x, vy = b.y - a.y, n = vx * vx + vy * vy;
    const double ux = h.x - a.x, uy = h.y - a.y;
    if (n < GEOM_EPS)
        return ux * ux + uy * uy <= step * step;
    const double dot = ux * vx + uy * vy;
    if (dot < 0 || dot > n) {
        const double wx = h.x - b.x, wy = h.y - b.y;
        return std::min(ux * ux + uy * uy, wx * wx + wy * wy) <= step * step;
    }
    const double c = ux * vy - uy * vx;
    return c * c <= step * step * n;
}

CDPoint Mid(const CDPoint& a, const CDPoint& b) { return CDPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5); }

void PlainHalving(const CDPoint* p, double step, int depth, std::vector<CDPoint>& out) {
    if (depth >= kMaxDepth || (Within(p[1], p[0], p[3], step) && Within(p[2], p[0], p[3], step))) {
        out.push_back(p[3]);
        return;
    }
    const CDPoint m01 = Mid(p[0], p[1]), m12 = Mid(p[1], p[2]), m23 = Mid(p[2], p[3]);
    const CDPoint m012 = Mid(m01, m12), m123 = Mid(m12, m23), mid = Mid(m012, m123);
    const CDPoint left[4] = {p[0], m01, m012, mid}, right[4] = {mid, m123, m23, p[3]};
    PlainHalving(left, step, depth + 1, out);
    PlainHalving(right, step, depth + 1, out);
}

// Times a reference that appends one curve's polyline to a vector, reused from curve to curve.
template <class F> void RunReference(benchmark::State& state, F flatten) {
    const std::vector<CDPoint>& c = Curves();
    const double step = StepOf(state);
    std::vector<CDPoint> out;
    long long points = 0;
    for (auto _ : state) {
        points = 0;
        for (int i = 0; i < kCurves; i++) {
            out.clear();
            flatten(&c[4 * i], step, out);
            points += (long long)out.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = (double)points;
}

void BM_PlainHalving(benchmark::State& state) {
    RunReference(state, [](const CDPoint* p, double step, std::vector<CDPoint>& out) {
        out.push_back(p[0]);
        PlainHalving(p, step, 0, out);
    });
}

void BM_DistanceHalving(benchmark::State& state) {
    RunReference(state, plainhalving::Flatten);
}

// Argument: the step in micrometres.
BENCHMARK(BM_GetSplinePoint)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHalving)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistanceHalving)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
