// The router paths' calculation after a parameter change. BM_Carve25D: the 2.5D carve of a 300 mm line of
// 30 text-like letters (rounded outlines with counters) at a 0.05 mm flattening step with a 30 degree
// cone. BM_SweepClear: the router sweep clearing a 300 x 200 mm area (with a few islands) at 0.5 mm line
// spacing. Both aim at well under a second.
#include "machinecutpath.h"
#include "machinesweeppath.h"

#include <benchmark/benchmark.h>

namespace {

void TextLine(CRingArray& rings) {
    for (int i = 0; i < 30; ++i) {
        const double x = i * 10;
        // An "o": an ellipse with a counter; an "l": a rounded bar, alternately.
        if (i % 2 == 0) {
            rings.AddEllipse(CDPoint(x + 4, 5), 4, 3.5, 1.5707963);
            rings.AddEllipse(CDPoint(x + 4, 5), 2.5, 2, 1.5707963);
        } else {
            rings.AddRdRect(CDPoint(x + 2, 0), CDPoint(x + 6, 10), 1, 0, 0);
        }
    }
}

void BM_Carve25D(benchmark::State& state) {
    CRingArray rings;
    TextLine(rings);
    CMachine25CutPath path(1, 0);
    tagMACHINE25CUTPARA b;
    path.GetParaBlock(b);
    b.nFrame = 1;
    b.fStep = 0.05f;
    b.machine.tool.nToolType = TOOL_SHAPE_VCONE;
    b.machine.tool.dAngle = 30;
    b.machine.tool.dBottomWidth = 0.2;
    b.machine.tool.dTopWidth = 6;
    b.machine.fTotalDepth = 3;
    b.machine.nDirection = 1;
    path.SetParaBlock(b);
    for (auto _ : state) {
        path.Calc(1, rings);
        benchmark::DoNotOptimize(path.GetPoints().GetSize());
    }
    state.counters["points"] = (double)path.GetPoints().GetSize();
}
BENCHMARK(BM_Carve25D)->Unit(benchmark::kMillisecond);

void BM_SweepClear(benchmark::State& state) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(300, 200), 0);
    for (int i = 0; i < 5; ++i)
        rings.AddEllipse(CDPoint(40 + i * 55, 100), 15, 10, 0);
    CMachineSweepPath path(1, 0);
    tagMACHINESWEEPPARA b;
    path.GetParaBlock(b);
    b.fLineSpace = 0.5f;
    b.machine.tool.nToolType = TOOL_SHAPE_FLAT;
    b.machine.tool.dTopWidth = 1;
    b.machine.fTotalDepth = 1;
    path.SetParaBlock(b);
    for (auto _ : state) {
        path.Calc(1, rings);
        benchmark::DoNotOptimize(path.GetPoints().GetSize());
    }
    state.counters["points"] = (double)path.GetPoints().GetSize();
}
BENCHMARK(BM_SweepClear)->Unit(benchmark::kMillisecond);

} // namespace
