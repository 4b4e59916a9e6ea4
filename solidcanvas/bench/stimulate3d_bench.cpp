// Carving speed: 10 m of 3D path swept with a 6 mm V-cone (30 degrees, sharp tip) at 0.05 mm cells into a
// 400 x 300 mm picture (8000 x 6000 bytes). The maximum height chooses the template size: 11, 33 and 65
// cells per side (the last two stamped on every second and third grid line). The path is a fixed random
// walk of straight segments 5 to 40 mm long, their depths between a third and the whole maximum height.
// Counters: stamps per second and the stamps of one sweep; the time is that of the whole path.
// BM_SweepVConeCellHalving sweeps the same tool along a 2.5 m walk on a 100 x 75 mm piece at cells of 0.1,
// 0.05 and 0.025 mm, so the growth of the carving's cost as the cell halves can be read (each halving
// doubles the stamps and the template's side).
#include "solidcanvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kUnit = 0.05;
constexpr double kPathLength = 10000; // mm
const CDRect kWork(0, 0, 400, 300);
constexpr double kMargin = 2; // mm kept from the sheet's edges

std::vector<C3DDPoint> Path(double maxHeight, const CDRect& work = kWork, double pathLength = kPathLength) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> length(5, 40), turn(0, 6.283185307179586),
        depth(maxHeight / 3, maxHeight);
    std::vector<C3DDPoint> points{C3DDPoint((work.left + work.right) / 2, (work.top + work.bottom) / 2, depth(rng))};
    for (double total = 0; total < pathLength;) {
        const C3DDPoint from = points.back(); // a copy: the next emplace_back may move the vector
        const double l = length(rng), a = turn(rng);
        double x = from.x + l * std::cos(a), y = from.y + l * std::sin(a);
        x = std::clamp(x, work.left + kMargin, work.right - kMargin); // stay on the sheet
        y = std::clamp(y, work.top + kMargin, work.bottom - kMargin);
        points.emplace_back(x, y, depth(rng));
        total += std::hypot(x - from.x, y - from.y);
    }
    return points;
}

// The stamps of one sweep, counted as the sweep makes them: one per grid line crossed along the longer
// extent, every `step`-th line.
long long Stamps(const std::vector<C3DDPoint>& path, int templateSize, double unit = kUnit) {
    const int step = templateSize < 32 ? 1 : templateSize / 32 + 1;
    long long n = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double dx = std::fabs(path[i].x - path[i - 1].x), dy = std::fabs(path[i].y - path[i - 1].y);
        const double from = dx > dy ? std::min(path[i].x, path[i - 1].x) : std::min(path[i].y, path[i - 1].y);
        const double extent = std::max(dx, dy);
        const double first = std::ceil(from / unit - 1e-6) * unit;
        n += first <= from + extent ? (long long)((from + extent - first) / (unit * step)) + 1 : 0;
    }
    return n;
}

void BM_SweepVConePath(benchmark::State& state) {
    const int templateSize = (int)state.range(0);
    const double halfWidth = (templateSize / 2) * kUnit;
    tagTOOLPARA vee{};
    vee.nToolType = TOOL_SHAPE_VCONE;
    vee.dTopWidth = 6;
    vee.dAngle = 30;
    const double maxHeight = halfWidth / std::tan(30 * TOOL_DEG_TO_RAD);
    CDRect work = kWork;
    CStimulate3D carve(kUnit, work, vee, maxHeight, RGB(150, 105, 60));
    const std::vector<C3DDPoint> path = Path(maxHeight);
    carve.StartDraw();
    for (auto _ : state)
        for (size_t i = 1; i < path.size(); ++i)
            benchmark::DoNotOptimize(carve.AddLines(path[i - 1], path[i]));
    carve.EndDraw();
    const long long stamps = Stamps(path, templateSize);
    state.counters["stamps"] = (double)stamps;
    state.counters["stamps_per_s"] =
        benchmark::Counter((double)stamps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SweepVConePath)->Arg(11)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same V-cone, 1.6 mm across at the top of its cut, at cells of 1 / range(0) mm.
void BM_SweepVConeCellHalving(benchmark::State& state) {
    const double unit = 1.0 / (double)state.range(0);
    const CDRect work(0, 0, 100, 75);
    tagTOOLPARA vee{};
    vee.nToolType = TOOL_SHAPE_VCONE;
    vee.dTopWidth = 6;
    vee.dAngle = 30;
    const double maxHeight = 0.8 / std::tan(30 * TOOL_DEG_TO_RAD);
    CDRect area = work;
    CStimulate3D carve(unit, area, vee, maxHeight, RGB(150, 105, 60));
    const std::vector<C3DDPoint> path = Path(maxHeight, work, 2500);
    carve.StartDraw();
    for (auto _ : state)
        for (size_t i = 1; i < path.size(); ++i)
            benchmark::DoNotOptimize(carve.AddLines(path[i - 1], path[i]));
    carve.EndDraw();
    const int templateSize = 2 * (int)std::ceil(0.8 / unit) + 1;
    const long long stamps = Stamps(path, templateSize, unit);
    state.counters["cell_um"] = unit * 1000;
    state.counters["stamps"] = (double)stamps;
    state.counters["stamps_per_s"] =
        benchmark::Counter((double)stamps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SweepVConeCellHalving)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
