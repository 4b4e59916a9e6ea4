// Linking the open rings of a traced picture by distance: every link step looks for the nearest free end
// over all rings left. The goal is at most 1 s for 5 000 rings.
#include "knoteditoperator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

class LinkBench : public CKnotEditOperator {
public:
    using CKnotEditOperator::AutoLinkRings;
};

// Chains of 50 short polylines, 0.5 apart end to start, in shuffled order and each second one reversed,
// as a tracer leaves the pieces of an outline.
void MakePieces(CRingArray& rings, int count) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
        const double x = (i % 50) * 10.5, y = (i / 50) * 20.0;
        CDPointArray points;
        for (int k = 0; k <= 3; ++k)
            points.Add(CDPoint(x + k * 10.0 / 3, y + (k % 2) * 2));
        if (i % 2) {
            CDPointArray reversed;
            for (INT_PTR k = points.GetSize() - 1; k >= 0; --k)
                reversed.Add(points[k]);
            rings.AddPolyline(reversed);
        } else {
            rings.AddPolyline(points);
        }
    }
}

void BM_AutoLink(benchmark::State& state) {
    CRingArray rings;
    MakePieces(rings, (int)state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        LinkBench op;
        op.SetInitRingArray(rings);
        state.ResumeTiming();
        op.AutoLinkRings(1.0);
        benchmark::DoNotOptimize(op.GetUndoSize());
    }
}
BENCHMARK(BM_AutoLink)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
