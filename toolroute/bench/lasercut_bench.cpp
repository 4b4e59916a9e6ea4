// The laser cut path on large elements. BM_CalcWithLeads: 5000 small rings (squares with a hole in
// every other one) calculated with compensation and straight and arc leads, so every lead is trimmed
// against every ring whose box it meets. BM_ManagerHitTest: one mouse position tested against 10 000
// calculated cut paths through the path manager, as every mouse move over the design view does.
#include "lasercutpath.h"
#include "pathmanager.h"

#include <benchmark/benchmark.h>

namespace {

class BenchCut : public CLaserCutPath {
public:
    BenchCut(int ele) : CLaserCutPath(ele, 0) {
        m_nCutPos = 0;
        m_bCompensate = 1;
        m_fCompDist = 0.2f;
        m_nEntryStyle = LEAD_LINE;
        m_fEntryAngle = 90;
        m_fEntryLength = 1;
        m_nExitStyle = 1;
        m_fExitLength = 1;
    }
};

void Grid(CRingArray& rings, int count, double pitch) {
    const int side = 50;
    for (int i = 0; i < count; i++) {
        const double x = (i % side) * pitch, y = (i / side) * pitch;
        rings.AddRectangle(CDPoint(x, y), CDPoint(x + 4, y + 4), 0);
        if (i % 2)
            rings.AddRectangle(CDPoint(x + 1.5, y + 1.5), CDPoint(x + 2.5, y + 2.5), 0);
    }
}

void BM_CalcWithLeads(benchmark::State& state) {
    CRingArray rings;
    Grid(rings, (int)state.range(0) * 2 / 3, 6);
    for (auto _ : state) {
        BenchCut path(1);
        path.Calc(1, rings);
        benchmark::DoNotOptimize(path.GetEntryFigs().GetSizes());
    }
    state.counters["rings"] = rings.GetRingNumbers();
}
BENCHMARK(BM_CalcWithLeads)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ManagerHitTest(benchmark::State& state) {
    CPathManager manager;
    const int count = (int)state.range(0);
    for (int i = 0; i < count; i++) {
        CRingArray rings;
        const double x = (i % 100) * 6.0, y = (i / 100) * 6.0;
        rings.AddRectangle(CDPoint(x, y), CDPoint(x + 4, y + 4), 0);
        auto* path = new BenchCut(i + 1);
        path->Calc(i + 1, rings);
        manager.AddNewPath(path);
    }
    CDPoint pt(301, 299.9);
    for (auto _ : state) {
        CRingArray hit;
        int ring = -1;
        CDPoint nearPt;
        benchmark::DoNotOptimize(manager.GetNearPathID(pt, hit, ring, nearPt, 0.5));
    }
}
BENCHMARK(BM_ManagerHitTest)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
