// Ring set intersections and closed-ring cutting on a text-like set: 500 letter shapes in 20 lines, each an
// outline of four Beziers and two segments with a hole of four Beziers (1000 rings), set so tightly that
// each letter overlaps the next. The counters tell the points found and the rings kept.
#include "ringarray.h"
#include "ringintersect.h"

#include "benchfill.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLetters = 500;
constexpr int kPerLine = 25;
constexpr double kAdvance = 9.0; // letter pitch (mm); a letter is 10 wide, so neighbours overlap
constexpr double kLeading = 16.0;

CRingArray& TextSet() {
    static CRingArray set;
    if (set.GetRingNumbers() == 0) {
        benchfill::LoopLetters(set, kLetters, kPerLine, kAdvance, kLeading);
    }
    return set;
}

void BM_CalcRingArrayMutualIntersect(benchmark::State& state) {
    CRingArray& set = TextSet();
    CDPointArray points;
    for (auto _ : state) {
        CalcRingArrayMutualIntersect(set, points);
        benchmark::DoNotOptimize(points.GetData());
    }
    state.counters["points"] = (double)points.GetSize();
}
BENCHMARK(BM_CalcRingArrayMutualIntersect)->Unit(benchmark::kMillisecond);

// The rectangle cuts through the middle of the text block on all four sides.
void BM_CutCloseRing(benchmark::State& state) {
    CRingArray& set = TextSet();
    int rings = 0;
    for (auto _ : state) {
        CRingArray out;
        CDRect rect(50.5, 40.5, 170.5, 250.5);
        set.CutCloseRing(out, rect);
        rings = out.GetRingNumbers();
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_CutCloseRing)->Unit(benchmark::kMillisecond);

} // namespace
