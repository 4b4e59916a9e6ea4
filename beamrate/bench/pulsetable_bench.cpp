// Table building for a fast machine: 1000 mm/s at 0.001 mm per pulse, 16 MHz (laser and machine-tool
// ramps) and microseconds (network and 3D ramps).
#include "pulsetable.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace motioncore;

namespace {

tagSPEEDPARA FastRecord() {
    tagSPEEDPARA sp;
    // Clears the fields that are not set below, so that every build starts from the same defined
    // values.
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 200, 12000};
    sp.level[1] = {1, 0, 0, 600, 9000};
    sp.level[2] = {1, 0, 0, 1000, 6000};
    sp.nStartRate = 2000;
    sp.fFinalAcc = 8000;
    return sp;
}

tagNETSPEEDPARA FastNetRecord() {
    tagNETSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.nTopSpeed = 1000, sp.nStartSpeed = 10, sp.nAcc = 6000, sp.nCornerAcc = 6000, sp.nRampShare = 30;
    return sp;
}

void BM_LaserRamp(benchmark::State& state) {
    PulseTable t;
    for (auto _ : state) {
        // A new record for each round, because the build may update the one it is given; reusing
        // it could make later rounds build from other values than the first.
        tagSPEEDPARA sp = FastRecord();
        // At the top speed 1000 / 0.001 = 1 000 000 pulses a second, which at 16 MHz leaves 16
        // clock ticks per pulse.
        BuildRampTable(t, sp, RampKind::Laser, 16000000, 0.001);
        benchmark::DoNotOptimize(t.periods.data());
    }
    state.counters["entries"] = t.Size();
}
BENCHMARK(BM_LaserRamp);

void BM_MachineRamp(benchmark::State& state) {
    PulseTable t;
    for (auto _ : state) {
        tagSPEEDPARA sp = FastRecord();
        BuildRampTable(t, sp, RampKind::Machine, 16000000, 0.001);
        benchmark::DoNotOptimize(t.periods.data());
    }
    state.counters["entries"] = t.Size();
}
BENCHMARK(BM_MachineRamp);

void BM_NetRamp(benchmark::State& state) {
    PulseTable t;
    // One const record serves all rounds here, as the build cannot change it.
    const tagNETSPEEDPARA sp = FastNetRecord();
    for (auto _ : state) {
        BuildNetTable(t, sp, 0.001);
        benchmark::DoNotOptimize(t.periods.data());
    }
    state.counters["entries"] = t.Size();
}
BENCHMARK(BM_NetRamp);

void BM_EngraveRamp(benchmark::State& state) {
    PulseTable t;
    const tagNETSPEEDPARA sp = FastNetRecord();
    for (auto _ : state) {
        // In microseconds the same 1 000 000 pulses a second leave a period of just 1.
        Build3DTable(t, sp, 0.001);
        benchmark::DoNotOptimize(t.periods.data());
    }
    state.counters["entries"] = t.Size();
}
BENCHMARK(BM_EngraveRamp);

} // namespace

// Defines the program's main, so no other source linked with this one may define it.
BENCHMARK_MAIN();
