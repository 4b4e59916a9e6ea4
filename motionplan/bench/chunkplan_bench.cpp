// Points per second of the 3D chunk planner on a relief of 10^6 points, planned in pieces of about 5000
// points as the engraving preparation hands them over.
#include "chunkplan.h"

#include "machinecontext.h"
#include "pulsetable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kDpp = 0.01;
// Pieces of 5000 points span five whole rows, so the x direction holds nearly all the plane length
// and ClassifyChunk takes them as relief raster, which skips the arc search.
constexpr size_t kPiece = 5000;

std::vector<CV3DDPoint> Relief(size_t count) {
    // Rows of 1000 points, 0.1 mm apart along x and 0.2 mm apart in y, alternating direction.
    std::vector<CV3DDPoint> p;
    p.reserve(count);
    const int row = 1000;
    for (size_t i = 0; i < count; ++i) {
        const int r = (int)(i / row), k = (int)(i % row);
        // Odd rows run backwards, so a row change is a pure y step: point 999 lies at x = 99.9, y
        // = 0 and point 1000 at x = 99.9, y = 0.2.
        const double x = (r % 2 ? row - 1 - k : k) * 0.1, y = r * 0.2;
        p.emplace_back(x, y, 2 + std::sin(x / 7) * std::cos(y / 5) + 0.3 * std::sin(x * 1.3), 3000);
    }
    return p;
}

void BM_ChunkPlanRelief(benchmark::State& state) {
    motionplan_detail::ChunkPlanInput in;
    std::memset(&in.device, 0, sizeof in.device);
    for (auto& a : in.device.axis)
        a = {10000, 100, 0};
    // With nSmooth and nUseJobSpeeds at 0, plane runs are not smoothed and the points' feed of
    // 3000 caps no speed.
    std::memset(&in.job, 0, sizeof in.job);
    std::memset(&in.speed, 0, sizeof in.speed);
    in.speed.nTopSpeed = 200, in.speed.nStartSpeed = 10, in.speed.nAcc = 1000, in.speed.nCornerAcc = 2000;
    in.speed.nRampShare = 50, in.speed.nZSpeed = 30, in.speed.nWorkSpeed = 100, in.speed.nPlungeSpeed = 20;
    in.speed.nJumpSpeed = 150, in.speed.nZAcc = 1000, in.speed.nComplexAcc = 500;
    motioncore::PulseTable table;
    if (!motioncore::Build3DTable(table, in.speed, kDpp)) {
        state.SkipWithError("no table");
        return;
    }
    // The input only points into the vectors of `table`, which must stay alive and unchanged while
    // pieces are planned.
    in.table = {table.periods.data(), table.counts.data(), table.Size()};
    motionplan_detail::g_dMachinePeakLength = 0.5;
    const std::vector<CV3DDPoint> relief = Relief((size_t)state.range(0));
    std::vector<tagNEWMOVELINE> out;
    std::vector<CV3DDPoint> piece;
    size_t records = 0;
    for (auto _ : state) {
        // Neighbouring pieces share their border point, 0 to 5000 and then 5000 to 10000, so no
        // segment is lost; the condition stops before a piece of a single point.
        for (size_t from = 0; from + 1 < relief.size(); from += kPiece) {
            const size_t to = std::min(relief.size(), from + kPiece + 1);
            // The planner merges, splits and snaps the points in place, so each call needs a fresh
            // copy; its cost is part of the measured time.
            piece.assign(relief.begin() + (std::ptrdiff_t)from, relief.begin() + (std::ptrdiff_t)to);
            records += motionplan_detail::PlanChunkMoves(out, piece, in);
        }
    }
    benchmark::DoNotOptimize(records);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChunkPlanRelief)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
