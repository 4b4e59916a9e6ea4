// Records simulated per second on a 100 MB machine-tool file, with one message-queue look per record.
#include "memfile.h"
#include "motionplan.h"
#include "testdevice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_MachineStimulateOut100MB(benchmark::State& state) {
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = TestSlowUsbSpeed();
    CDWordArray periods;
    CWordArray counts;
    CString name = "bench";
    VectorFile f;
    // This comes before the records are filled in, because `periods` is still empty here and
    // nSpeedIndex below is taken from its size.
    MachineWriteStartOutFile(f, dev, sp, periods, counts, CDRect(0, 0, 100, 100), 0, 0, 0, nullptr, name);
    // Moves of 2 mm from rest to rest through the table.
    tagNEWMOVELINE rec{};
    rec.nX = 200, rec.byDir = 7, rec.nStartIndex = 0, rec.nStartPulses = 1;
    rec.nSpeedIndex = (int16_t)(periods.GetSize() / 4), rec.nTargetPulses = 10;
    // The division rounds down to whole records, so the records take at most 100 MB.
    const size_t total = 100u * 1024 * 1024 / sizeof rec;
    std::vector<tagNEWMOVELINE> block(4096, rec);
    // Blocks of 4096 records are written until `total` is reached; the last one is cut to what
    // remains, so the file holds exactly the count the rate is worked out from.
    for (size_t done = 0; done < total; done += block.size())
        f.Write(block.data(), (UINT)(std::min(block.size(), total - done) * sizeof rec));
    char check[16] = {};
    CDRect rect(0, 0, 100, 100);
    MachineWriteEndOutFile(f, check, 0, rect, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MachineStimulateOut(f));
    // kIsRate divides by the elapsed time, so the records of all iterations are given.
    state.counters["records/s"] =
        benchmark::Counter((double)total * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineStimulateOut100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
