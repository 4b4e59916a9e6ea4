// A router region drill's G-code made from its path and written into a file, in one pass: holes of 3 mm
// with a 1.5 mm tool (59 points a hole) on a grid at 5 mm, 10^4 to 1.5 x 10^6 points, and 10^7 for the
// growth. Beside it two plain loops that write the same bytes from the same centres and pattern, each
// place summed in binary: one with snprintf and fwrite, one (the stronger) with std::to_chars into a
// 64 KiB buffer that goes to the file with write(). Before timing, each row's three files are compared:
// the row only counts when all three are the same bytes.
#include "machinedrillpath.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr double kHole = 3, kTool = 1.5, kSpacing = 5, kDepth = 2, kSafe = 2;
constexpr float kFeed = 25; // mm/s: F1500.000
constexpr int kEle = 1;

struct Drill : CMachineDrillRegionPath {
    Drill() : CMachineDrillRegionPath(kEle, 0) {
        m_fHoleDiameter = (float)kHole;
        m_fSpacingX = m_fSpacingY = (float)kSpacing;
        m_ToolPara.nToolType = TOOL_SHAPE_FLAT;
        m_ToolPara.dTopWidth = kTool;
        m_fMachinePara1 = 0.5f;
        m_fTotalDepth = (float)kDepth;
        m_fLayerDepth = (float)kDepth;
        m_fFeedSpeed = kFeed;
    }
};

// A square drill of about `points` points: its side a whole number of spacings.
struct Job {
    std::unique_ptr<Drill> drill = std::make_unique<Drill>();
    CDRect rect;
};

Job& JobOf(double points) {
    static std::map<double, Job> jobs;
    Job& job = jobs[points];
    if (job.drill->GetDrillPoints().GetSize() == 0) {
        const double holes = points / 59.0;
        const double side = std::ceil(std::sqrt(holes)) * kSpacing;
        CRingArray rings;
        rings.AddRectangle(CDPoint(0, 0), CDPoint(side, side), 0);
        job.drill->ResetEleID(kEle);
        job.drill->Calc(kEle, rings);
        job.rect = CDRect(0, 0, side, side);
    }
    return job;
}

std::string TempPath(const char* what) {
    return (std::filesystem::temp_directory_path() /
            (std::string("drillgcode_bench_") + what + "_" + std::to_string(::getpid()) + ".nc"))
        .string();
}

// The project: the path's text output of its holes into a file.
void ThroughPath(Job& job, const std::string& name) {
    tagTEXTFILECFGTYPE cfg{};
    cfg.nType = TEXTFILE_GCODE;
    cfg.nDecimals = 3;
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    job.drill->SetStandardTextPara(cfg, 1);
    job.drill->SetActiveKeyID(MACHINE_DRILL_KEY);
    job.drill->SetSafeHeight(kSafe);
    C3DDPoint pos(0, 0, -kSafe);
    CDWordArray pulses;
    CWordArray counts;
    char check[16] = {};
    int maxIndex = 0;
    job.drill->OutputUSB(f, pos, tagDEVICEPARA{}, tagSPEEDPARA{}, pulses, counts, check, maxIndex, job.rect);
    f.Close();
}

// The plain loops: for every hole the rapid move above its first point, its points cut at the depth (the
// first cut of the job stating the feed), and the lift at its last point.
template <class Line> void PlainLoop(Job& job, Line line) {
    CArray<CDPoint, CDPoint>& centres = job.drill->GetDrillPoints();
    C3DPointArray& pattern = job.drill->GetPattern();
    const double height = job.rect.bottom - job.rect.top, feed = double(kFeed) * 60;
    const INT_PTR n = pattern.GetSize();
    bool feedStated = false;
    for (INT_PTR i = 0; i < centres.GetSize(); i++) {
        const CDPoint c = centres[i];
        line("G00", c.x + pattern[0].x, height - c.y - pattern[0].y, -kSafe, nullptr);
        for (INT_PTR k = 0; k < n; k++) {
            line("G01", c.x + pattern[k].x, height - c.y - pattern[k].y, kDepth, feedStated ? nullptr : &feed);
            feedStated = true;
        }
        line("G00", c.x + pattern[n - 1].x, height - c.y - pattern[n - 1].y, -kSafe, nullptr);
    }
}

void WithSnprintf(Job& job, const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "wb");
    char text[256];
    PlainLoop(job, [&](const char* word, double x, double y, double z, const double* feed) {
        const int n = feed ? std::snprintf(text, sizeof text, "%sX%.3fY%.3fZ%.3fF%.3f\r\n", word, x, y, z, *feed)
                           : std::snprintf(text, sizeof text, "%sX%.3fY%.3fZ%.3f\r\n", word, x, y, z);
        std::fwrite(text, 1, size_t(n), f);
    });
    std::fclose(f);
}

void WithToChars(Job& job, const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static char buf[65536];
    size_t used = 0;
    auto flush = [&] {
        for (size_t done = 0; done < used;) {
            const ssize_t n = ::write(fd, buf + done, used - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        used = 0;
    };
    auto fixed = [&](char letter, double v) {
        buf[used++] = letter;
        used = size_t(std::to_chars(buf + used, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr - buf);
    };
    PlainLoop(job, [&](const char* word, double x, double y, double z, const double* feed) {
        if (used > sizeof buf - 256)
            flush();
        std::memcpy(buf + used, word, 3);
        used += 3;
        fixed('X', x);
        fixed('Y', y);
        fixed('Z', z);
        if (feed)
            fixed('F', *feed);
        buf[used++] = '\r';
        buf[used++] = '\n';
    });
    flush();
    ::close(fd);
}

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameOutput(Job& job) {
    const std::string a = TempPath("check_path"), b = TempPath("check_snprintf"), c = TempPath("check_tochars");
    ThroughPath(job, a);
    WithSnprintf(job, b);
    WithToChars(job, c);
    const std::string ours = Contents(a);
    const bool same = !ours.empty() && ours == Contents(b) && ours == Contents(c);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    std::filesystem::remove(c);
    return same;
}

template <class Peer> void Row(benchmark::State& state, Peer peer) {
    Job& job = JobOf((double)state.range(0));
    if (!SameOutput(job)) {
        state.SkipWithError("the path and the plain loop wrote different text");
        return;
    }
    const std::string ours = TempPath("path"), theirs = TempPath("peer");
    benchpair::Run(state, [&] { ThroughPath(job, ours); }, [&] { peer(job, theirs); });
    const double points = double(job.drill->GetDrillPoints().GetSize() * job.drill->GetPattern().GetSize());
    state.counters["points"] = points;
    state.counters["MB"] = (double)std::filesystem::file_size(ours) / 1e6;
    state.counters["us_a_point"] = state.counters["project_ms"] * 1e3 / points;
    state.counters["peer_us_a_point"] = state.counters["peer_ms"] * 1e3 / points;
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
}

void DrillGcodeBesideSnprintf(benchmark::State& state) {
    Row(state, WithSnprintf);
}
void DrillGcodeBesideToChars(benchmark::State& state) {
    Row(state, WithToChars);
}

BENCHMARK(DrillGcodeBesideSnprintf)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(1500000)
    ->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(DrillGcodeBesideToChars)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(1500000)
    ->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
// The growth: 10^7 points.
BENCHMARK(DrillGcodeBesideSnprintf)->Arg(10000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DrillGcodeBesideToChars)->Arg(10000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
