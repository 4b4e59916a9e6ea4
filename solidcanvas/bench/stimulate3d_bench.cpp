// Carving speed: 10 m of 3D path swept with a 6 mm V-cone (30 degrees, sharp tip) at 0.05 mm cells into a
// 400 x 300 mm picture (8000 x 6000 bytes). The maximum height chooses the template size: 11, 33 and 65
// cells per side (the last two stamped on every second and third grid line). The path is a fixed random
// walk of straight segments 5 to 40 mm long, their depths between a third and the whole maximum height.
// Counters: stamps per second and the stamps of one sweep; the time is that of the whole path.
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

std::vector<C3DDPoint> Path(double maxHeight) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> length(5, 40), turn(0, 6.283185307179586),
        depth(maxHeight / 3, maxHeight);
    std::vector<C3DDPoint> points{C3DDPoint(200, 150, depth(rng))};
    for (double total = 0; total < kPathLength;) {
        const C3DDPoint& from = points.back();
        const double l = length(rng), a = turn(rng);
        double x = from.x + l * std::cos(a), y = from.y + l * std::sin(a);
        x = std::clamp(x, 2.0, 398.0); // stay on the sheet
        y = std::clamp(y, 2.0, 298.0);
        points.emplace_back(x, y, depth(rng));
        total += std::hypot(x - from.x, y - from.y);
    }
    return points;
}

// The stamps of one sweep, counted as the sweep makes them: one per grid line crossed along the longer
// extent, every `step`-th line.
long long Stamps(const std::vector<C3DDPoint>& path, int templateSize) {
    const int step = templateSize < 32 ? 1 : templateSize / 32 + 1;
    long long n = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double dx = std::fabs(path[i].x - path[i - 1].x), dy = std::fabs(path[i].y - path[i - 1].y);
        const double from = dx > dy ? std::min(path[i].x, path[i - 1].x) : std::min(path[i].y, path[i - 1].y);
        const double extent = std::max(dx, dy);
        const double first = std::ceil(from / kUnit - 1e-6) * kUnit;
        n += first <= from + extent ? (long long)((from + extent - first) / (kUnit * step)) + 1 : 0;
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

} // namespace

BENCHMARK_MAIN();
