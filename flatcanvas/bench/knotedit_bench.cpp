// The node editor's hover hit test, run on every mouse move without a button, over elements of many
// figures. The pointer is over empty space, so every figure is looked at (the slowest case); the goal is
// at most 5 ms per move at 100 000 figures.
#include "knoteditoperator.h"

#include <benchmark/benchmark.h>

namespace {

// Rings of 1000 short figures each, every second figure a Bezier.
void MakeElement(CKnotEditOperator& op, int figures) {
    CRingArray rings;
    for (int first = 0; first < figures; first += 1000) {
        CDPointArray points;
        for (int i = 0; i <= 1000; ++i)
            points.Add(CDPoint(i * 0.5, (first / 1000) * 0.5 + (i % 2) * 0.2));
        rings.AddPolyline(points);
        const int r = rings.GetRingNumbers() - 1;
        for (int f = 1; f < rings.GetRingFigureNumber(r); f += 2) {
            tagFIGURE fig = rings.GetFigure(r, f);
            fig.type = FIG_BEZIER;
            fig.pt[1] = CDPoint(fig.pt[0].x + 0.1, fig.pt[0].y + 0.1);
            fig.pt[2] = CDPoint(fig.pt[3].x - 0.1, fig.pt[3].y + 0.1);
            rings.SetFigure(r, f, fig);
        }
    }
    op.SetInitRingArray(rings);
}

void BM_HoverHitTest(benchmark::State& state) {
    CKnotEditOperator op;
    MakeElement(op, (int)state.range(0));
    int ring = -1, figure = -1;
    CDPoint hit;
    const CDPoint nowhere(-1000, -1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(op.GetPointRealPos(nowhere, ring, figure, hit));
}
BENCHMARK(BM_HoverHitTest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
