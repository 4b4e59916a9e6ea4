// The laser sweep on a large element: a 400 x 600 mm frame around a line of text-like rings at 0.1 mm
// line spacing (about 6000 scan lines). BM_SweepCalc: the scan computation. BM_SweepOutputUsb: the whole
// plain output into a file, records per second. BM_SweepPlannerOnly: the planner alone on the blocks that
// output hands it, with the same writing, for comparison (the path's own work is the difference).
//
// SweepLetters: CLaserSweepPath::Calc of 1 000 DejaVu Sans letters 5 mm high (their outlines of lines and
// Beziers) at 0.1 and 0.05 mm, beside the plain way: the outlines flattened (Beziers cut into as many
// equal steps as keep them within 0.001 mm), mirrored as the sweep mirrors them, and filled by scan lines
// (every edge's crossings bucketed per line, each line sorted and paired even-odd), the flattening
// counted in the peer's time. The letters are moved 0.0123 mm off the whole millimetres, where their flat
// tops and bottoms would lie exactly on scan lines (there the two sides' rules for a vertex within rounding
// of a line differ). The two outputs' segment counts and lengths agree within 0.25 % (checked before
// timing); the sides run in turns (benchpair.h).
#include "beamrate.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "truetypering.h"

#include "benchfill.h"
#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// ---- 1 000 letters beside a plain scan-line fill ----

// The peer's scan-line fill of flattened rings (see the top of the file); segment ends into out.
struct PlainSweep {
    benchfill::Rings rings;
    benchfill::ScanLineFill fill;

    static void Flatten(const tagFIGURE& f, std::vector<CDPoint>& out) {
        if (f.type != FIG_BEZIER) {
            out.push_back(f.pt[3]);
            return;
        }
        const CDPoint p0 = f.pt[0], p1 = f.pt[1], p2 = f.pt[2], p3 = f.pt[3];
        const double m = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                  std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        const int n = std::max(1, (int)std::ceil(std::sqrt(0.75 * m / 0.001)));
        for (int i = 1; i <= n; i++) {
            const double t = (double)i / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            out.emplace_back(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
        }
    }

    void Fill(const CRingArray& set, double step, std::vector<CDPoint>& out) {
        // Flattened and mirrored top to bottom within the outline's box, as the sweep does.
        const CDRect box = set.GetOutRect();
        const double flip = box.top + box.bottom;
        rings.resize((size_t)set.GetRingNumbers());
        for (int r = 0; r < set.GetRingNumbers(); r++) {
            std::vector<CDPoint>& pts = rings[(size_t)r];
            pts.clear();
            const int n = set.GetRingFigureNumber(r);
            if (n)
                pts.push_back(set.GetFigure(r, 0).pt[0]);
            for (int i = 0; i < n; i++)
                Flatten(set.GetFigure(r, i), pts);
            for (CDPoint& p : pts)
                p.y = flip - p.y;
        }
        fill.Fill(rings, step, out, [flip](double y) { return flip - y; });
    }
};

double Lengths(const C3DDPoint* p, size_t n) {
    double sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += std::fabs(p[i + 1].x - p[i].x);
    return sum;
}

void SweepLetters(benchmark::State& state) {
    static CRingArray letters;
    if (letters.GetRingNumbers() == 0) {
        benchfill::Letters(letters, 1000);
        // Off the scan lines: the letters' flat tops and bottoms lie on whole millimetres, where the sweep
        // takes a top within rounding above a line as ending below it and a plain half-open test does not.
        letters.MoveGraph(0, 0.0123, 0);
    }
    const float step = (float)(state.range(0) / 100.0);
    auto ours = [&](CLaserSweepPath& path) {
        path.MaxPower() = 80;
        path.m_fLineSpace = step;
        path.m_nLineMode = 1;
        path.Calc(1, letters);
    };
    PlainSweep peer;
    std::vector<CDPoint> theirs;
    {
        CLaserSweepPath path(1, 0);
        ours(path);
        peer.Fill(letters, (double)step, theirs);
        const double a = (double)path.GetGroupCounts().GetSize(), b = (double)(theirs.size() / 2);
        double la = Lengths(path.GetScanPoints().GetData(), (size_t)path.GetScanPoints().GetSize()), lb = 0;
        for (size_t i = 0; i + 1 < theirs.size(); i += 2)
            lb += std::fabs(theirs[i + 1].x - theirs[i].x);
        state.counters["segments"] = a;
        state.counters["peer_segments"] = b;
        if (std::fabs(a - b) > 0.0025 * b || std::fabs(la - lb) > 0.0025 * lb) {
            const std::string why = "the sweep and the scan-line fill differ by more than 0.25 %: " +
                                    std::to_string(a) + " and " + std::to_string(b) + " segments, " +
                                    std::to_string(la) + " and " + std::to_string(lb) + " mm";
            state.SkipWithError(why.c_str());
            return;
        }
    }
    benchpair::Run(
        state,
        [&] {
            CLaserSweepPath path(1, 0);
            ours(path);
            benchmark::DoNotOptimize(path.GetScanPoints().GetData());
        },
        [&] { peer.Fill(letters, (double)step, theirs); });
}
// Argument: line spacing in 1/100 mm.
BENCHMARK(SweepLetters)->Arg(10)->Arg(5)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
