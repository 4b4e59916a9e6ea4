// Light-guide-plate dots of a 600 x 400 mm plate at 1 mm spacing: the arrangement alone and with the
// dot rings, for four lit edges with growth on and for all nine point sources.
#include "lgpset.h"

#include <benchmark/benchmark.h>

namespace {

tahLGPSET Plate(int type) {
    tahLGPSET s;
    s.nSourceType = type;
    s.nEdgeSet = 15;
    s.nPointSet = 1 | 2 | 4 | 16 | 32 | 64 | 256 | 512 | 1024;
    s.nShape = LGP_SHAPE_ELLIPSE;
    s.bSizeGrow = 1;
    s.nSizePercent = 101;
    s.dWidth = s.dHeight = 0.3;
    s.dMaxWidth = s.dMaxHeight = 0.8;
    s.nSpacePercent = 100;
    s.dSpaceA = s.dSpaceB = 1;
    s.dMinSpaceA = s.dMinSpaceB = 1;
    return s;
}

void Arrange(benchmark::State& state) {
    tahLGPSET s = Plate((int)state.range(0));
    CDRect r(0, 0, 600, 400);
    INT_PTR dots = 0;
    for (auto _ : state) {
        CDPointArray c, z;
        if (s.nSourceType == LGP_SOURCE_EDGES) {
            for (int e : {1, 2, 4, 8})
                GetEdgeArrange(c, z, r, e, s);
        } else {
            for (int b : {1, 2, 4, 16, 32, 64, 256, 512, 1024})
                GetPtArrange(c, z, r, b, s);
        }
        dots = c.GetSize();
        benchmark::DoNotOptimize(c.GetData());
    }
    state.counters["dots"] = (double)dots;
    state.counters["arrayMB"] = (double)dots * 2 * sizeof(CDPoint) / 1e6;
}
BENCHMARK(Arrange)->Arg(LGP_SOURCE_EDGES)->Arg(LGP_SOURCE_POINTS)->Unit(benchmark::kMillisecond);

void Rings(benchmark::State& state) {
    tahLGPSET s = Plate((int)state.range(0));
    CDRect r(0, 0, 600, 400);
    int rings = 0;
    for (auto _ : state) {
        CRingArray out;
        GetLastLGPRing(out, s, r);
        rings = out.GetRingNumbers();
    }
    state.counters["rings"] = rings;
    state.counters["ringMB"] = (double)rings * (sizeof(tagFIGURE) + 8) / 1e6;
}
BENCHMARK(Rings)->Arg(LGP_SOURCE_EDGES)->Arg(LGP_SOURCE_POINTS)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
