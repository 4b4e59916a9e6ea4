// Records simulated per second on a 100 MB machine-tool file, with one message-queue look per record.
#include "motionplan.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

class BenchFile : public CFile {
public:
    std::vector<uint8_t> data;
    size_t pos = 0;
    UINT Read(void* buffer, UINT count) override {
        const size_t n = std::min<size_t>(count, data.size() - pos);
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return (UINT)n;
    }
    void Write(const void* buffer, UINT count) override {
        if (pos + count > data.size())
            data.resize(pos + count);
        std::memcpy(data.data() + pos, buffer, count);
        pos += count;
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override {
        const LONGLONG base = from == begin ? 0 : from == current ? (LONGLONG)pos : (LONGLONG)data.size();
        pos = (size_t)(base + offset);
        return pos;
    }
    ULONGLONG GetPosition() const override { return pos; }
    ULONGLONG GetLength() const override { return data.size(); }
};

void BM_MachineStimulateOut100MB(benchmark::State& state) {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {200, 0, 10.0, 5, {}};
    dev.axis[1] = dev.axis[2] = dev.axis[0];
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 100, 8000};
    sp.nStartRate = 1000, sp.dJumpSpeed = 100, sp.dWorkSpeed = 100;
    CDWordArray periods;
    CWordArray counts;
    CString name = "bench";
    BenchFile f;
    MachineWriteStartOutFile(f, dev, sp, periods, counts, CDRect(0, 0, 100, 100), 0, 0, 0, nullptr, name);
    // Moves of 2 mm from rest to rest through the table.
    tagNEWMOVELINE rec{};
    rec.nX = 200, rec.byDir = 7, rec.nStartIndex = 0, rec.nStartPulses = 1;
    rec.nSpeedIndex = (int16_t)(periods.GetSize() / 4), rec.nTargetPulses = 10;
    const size_t total = 100u * 1024 * 1024 / sizeof rec;
    std::vector<tagNEWMOVELINE> block(4096, rec);
    for (size_t done = 0; done < total; done += block.size())
        f.Write(block.data(), (UINT)(std::min(block.size(), total - done) * sizeof rec));
    char check[16] = {};
    CDRect rect(0, 0, 100, 100);
    MachineWriteEndOutFile(f, check, 0, rect, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MachineStimulateOut(f));
    state.counters["records/s"] =
        benchmark::Counter((double)total * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineStimulateOut100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
