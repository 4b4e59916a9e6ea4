// The laser sweep on a large element: a 400 x 600 mm frame around a line of text-like rings at 0.1 mm
// line spacing (about 6000 scan lines). BM_SweepCalc: the scan computation. BM_SweepOutputUsb: the whole
// plain output into a file, records per second. BM_SweepPlannerOnly: the planner alone on the blocks that
// output hands it, with the same writing, for comparison (the path's own work is the difference).
#include "beamrate.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Frame(CRingArray& rings) {
    rings.AddRectangle(CDPoint(0, 0), CDPoint(400, 600), 0);
    rings.AddRectangle(CDPoint(20, 20), CDPoint(380, 580), 0);
    for (int i = 0; i < 20; ++i) { // letters: blocks with a counter
        const double x = 40 + i * 16;
        rings.AddRectangle(CDPoint(x, 290), CDPoint(x + 12, 310), 0);
        rings.AddRectangle(CDPoint(x + 4, 296), CDPoint(x + 8, 304), 0);
    }
}

tagDEVICEPARA Device() {
    tagDEVICEPARA dev{};
    for (int a = 0; a < 3; ++a)
        dev.axis[a] = {200, 0, 10.0, 5, {}};
    dev.nRangeX = 600;
    dev.nRangeY = 600;
    return dev;
}
tagSPEEDPARA Speed() {
    tagSPEEDPARA sp{};
    sp.level[0] = {1, 0, 0, 100, 8000};
    sp.nStartRate = 1000;
    sp.dJumpSpeed = 300;
    sp.dWorkSpeed = 300;
    sp.fFinalAcc = 3000;
    sp.nCornerSpeed = 20;
    return sp;
}
void Tables(CDWordArray& periods, CWordArray& counts) {
    for (int i = 0; i < 200; ++i) {
        periods.Add((DWORD)(16000 - i * 75));
        counts.Add(20);
    }
}

struct Sweep {
    CLaserSweepPath path{1, 0};
    CDWordArray periods;
    CWordArray counts;
    Sweep() {
        path.Speed() = 300;
        path.MaxPower() = 80;
        path.m_fLineSpace = 0.1f;
        path.m_nLineMode = 1;
        Tables(periods, counts);
        path.SetSweepAcctable(periods, counts);
        CRingArray rings;
        Frame(rings);
        path.Calc(1, rings);
    }
};

std::string Scratch() {
    return "/tmp/lasersweep_bench_" + std::to_string(::getpid()) + ".bin";
}

void BM_SweepCalc(benchmark::State& state) {
    CRingArray rings;
    Frame(rings);
    for (auto _ : state) {
        CLaserSweepPath path(1, 0);
        path.MaxPower() = 80;
        path.m_fLineSpace = 0.1f;
        path.m_nLineMode = 1;
        path.Calc(1, rings);
        state.counters["groups"] = (double)path.GetGroupCounts().GetSize();
    }
}
BENCHMARK(BM_SweepCalc)->Unit(benchmark::kMillisecond);

void BM_SweepOutputUsb(benchmark::State& state) {
    Sweep s;
    const std::string name = Scratch();
    ULONGLONG records = 0;
    for (auto _ : state) {
        CFile file(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        C3DDPoint pos(0, 0, 0);
        char check[16] = {};
        int maxIndex = 0;
        CDRect job(0, 0, 400, 600);
        s.path.OutputUSBNoSlop(file, pos, Device(), Speed(), s.periods, s.counts, check, maxIndex, job);
        records += file.GetLength() / 16;
    }
    std::remove(name.c_str());
    state.counters["records/s"] = benchmark::Counter((double)records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SweepOutputUsb)->Unit(benchmark::kMillisecond);

// The blocks of one output, captured through the output's seam.
std::vector<std::pair<CSweepPointArray*, CWordArray*>> g_blocks;
void Capture(int kind, int, const CSweepPointArray& points, const CWordArray& flags, const tagSWEEPPARARECORD*,
             int) {
    if (kind == SWEEP_PROBE_RECORDS)
        return;
    auto* p = new CSweepPointArray;
    p->Copy(points);
    auto* f = new CWordArray;
    f->Copy(flags);
    g_blocks.emplace_back(p, f);
}

void BM_SweepPlannerOnly(benchmark::State& state) {
    Sweep s;
    const std::string name = Scratch();
    {
        CFile file(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        C3DDPoint pos(0, 0, 0);
        char check[16] = {};
        int maxIndex = 0;
        CDRect job(0, 0, 400, 600);
        SetSweepOutputProbe(&Capture);
        s.path.OutputUSBNoSlop(file, pos, Device(), Speed(), s.periods, s.counts, check, maxIndex, job);
        SetSweepOutputProbe(nullptr);
    }
    ULONGLONG records = 0;
    tagDEVICEPARA dev = Device();
    tagSPEEDPARA speed = Speed();
    speed.dJumpSpeed = speed.dWorkSpeed = 300;
    for (auto _ : state) {
        CFile file(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        char check[16] = {};
        int maxIndex = 0;
        for (auto& b : g_blocks) {
            CSweepPointArray pts;
            pts.Copy(*b.first);
            CWordArray flags;
            flags.Copy(*b.second);
            CArray<tagNEWMOVELINE, tagNEWMOVELINE&> moves;
            GetLaserRealNewMoveLineArray(moves, pts, flags, s.periods, s.counts, 1, dev, speed, 0, 1, 1);
            WriteRealMoveLine(file, moves);
            GetVerifyData(check, moves, maxIndex);
        }
        records += file.GetLength() / 16;
    }
    for (auto& b : g_blocks) {
        delete b.first;
        delete b.second;
    }
    g_blocks.clear();
    std::remove(name.c_str());
    state.counters["records/s"] = benchmark::Counter((double)records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SweepPlannerOnly)->Unit(benchmark::kMillisecond);

} // namespace
