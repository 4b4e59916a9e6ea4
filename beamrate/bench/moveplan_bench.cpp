// Move planning and output simulation throughput: records planned per second for polylines of 10^3 to
// 10^6 points (circles of cuts with jumps between them), and records simulated per second on a 100 MB file.
#include "ctrlfileio.h"
#include "ctrlsimulate.h"
#include "laserplaninput.h"
#include "moveplan.h"
#include "pulsetable.h"

#include "beamrate.h"
#include "memfile.h"
#include "testdevice.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace motioncore;

namespace {

// Circles of 100 points (radius 20 mm) on a grid, a jump between each two.
void Polyline(size_t n, std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags) {
    // Both vectors grow in step, one flag for each point, and stop at exactly n points, so the
    // last circle may be cut off partway.
    pts.clear();
    flags.clear();
    for (size_t i = 0; pts.size() < n; ++i) {
        // Twenty circles a row and twenty rows: circle 21 is centred on (50, 50), and circle 400
        // is back on (0, 0), so a long polyline runs over the same grid again instead of spreading
        // further.
        const double cx = 50.0 * (double)(i % 20), cy = 50.0 * (double)(i / 20 % 20);
        // k runs to 100 inclusive, so a whole circle has 101 points and its last one closes it on
        // the first.
        for (int k = 0; k <= 100 && pts.size() < n; ++k) {
            const double a = 2 * M_PI * k / 100;
            pts.emplace_back(cx + 20 * std::cos(a), cy + 20 * std::sin(a), 0);
            flags.push_back(k == 100 ? 0 : 1);
        }
    }
}

void BM_PlanUsbLaserMoves(benchmark::State& state) {
    PulseTable t;
    const LaserPlanInput in = BenchLaserPlanInput(t);
    std::vector<C3DDPoint> source, pts;
    std::vector<uint16_t> sourceFlags, flags;
    Polyline((size_t)state.range(0), source, sourceFlags);
    std::vector<tagNEWMOVELINE> out;
    size_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The planner takes both vectors by non-const access, so each round starts from fresh
        // copies; anything it did to them cannot reach the next round. The copying is kept out of
        // the measured time.
        pts = source;
        flags = sourceFlags;
        state.ResumeTiming();
        records += PlanUsbLaserMoves(out, pts, flags, in, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records/s"] = benchmark::Counter((double)records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanUsbLaserMoves)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void BM_LaserStimulateOut100MB(benchmark::State& state) {
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA cut = TestLaserSpeed(), sweep = TestLaserSpeed();
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name = "bench";
    VectorFile f; // the simulation reads it in blocks
    LaserWriteStartOutFile(f, dev, cut, sweep, p1, c1, p2, c2, 0, CDRect(0, 0, 1000, 1000), 0, 0, 0, nullptr,
                           name);
    // The records of planned circles, repeated up to 100 MB.
    PulseTable t;
    // The table must be built before the input is filled: the input points into t's vectors, and
    // the speed record copied into it must be the one the build leaves behind. t has to outlive
    // the planning and stay unchanged.
    BuildRampTable(t, cut, RampKind::Laser, kPlanClock, 0.01);
    LaserPlanInput in;
    in.table = {t.periods.data(), t.counts.data(), t.Size()};
    in.device = dev;
    in.speed = cut;
    std::vector<C3DDPoint> pts;
    std::vector<uint16_t> flags;
    Polyline(100000, pts, flags);
    std::vector<tagNEWMOVELINE> recs;
    PlanUsbLaserMoves(recs, pts, flags, in, nullptr);
    const size_t total = 100u * 1024 * 1024 / sizeof(tagNEWMOVELINE);
    // The last piece is trimmed, so exactly total records are written whatever the length of the
    // plan. The plan must hold at least one record, or done would not advance.
    for (size_t done = 0; done < total; done += recs.size())
        WriteMoveLines(f, recs.data(), (INT_PTR)std::min(recs.size(), total - done));
    char check[16] = {};
    CDRect rect(0, 0, 1000, 1000);
    LaserWriteEndOutFile(f, check, 0, 0, 0, 0, rect, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(LaserStimulateOut(f));
    // Each iteration simulates the whole file again, so the rate counts total records once per
    // iteration; the end record is not counted.
    state.counters["records/s"] =
        benchmark::Counter((double)total * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LaserStimulateOut100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
