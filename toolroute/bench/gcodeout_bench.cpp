// Text output of router paths: 10 000 polylines of 24 points written as G-code (about 7 MB) and as HPGL
// through the path's text writer into a file, beside fprintf writing the same lines into a stdio file.
// Before timing, each pair's files are compared: the rows only count when both sides write the same bytes.
#include "machinebasepath.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPaths = 10000;
constexpr int kPoints = 24;
constexpr double kDepth = 1, kSafe = 2;
constexpr double kFeed = 20;        // mm/s: the output's first cut states F1200.000
constexpr int kUnitsPerInch = 1016; // HPGL plotter units

class TextPath : public CMachineBasePath {
public:
    explicit TextPath(int type) {
        tagTEXTFILECFGTYPE cfg{};
        cfg.nType = type;
        cfg.nDecimals = 3;
        cfg.nHPGLUnits = kUnitsPerInch;
        SetStandardTextPara(cfg, 1);
        m_fTotalDepth = (float)kDepth;
        m_fLayerDepth = (float)kDepth;
        m_bLayered = 0;
        m_fFeedSpeed = (float)kFeed;
        SetSafeHeight(kSafe);
    }
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
    void Begin() { BeginOutput(); }
};

// Points at depth 0.5 and 1.5: the pass at 1 keeps the shallower ones and cuts the others at 1.
std::vector<CArray<C3DDPoint, C3DDPoint&>>& Polylines() {
    static std::vector<CArray<C3DDPoint, C3DDPoint&>> lines = [] {
        std::vector<CArray<C3DDPoint, C3DDPoint&>> all(kPaths);
        for (int p = 0; p < kPaths; ++p)
            for (int k = 0; k < kPoints; ++k) {
                const double a = 6.283185307179586 * k / (kPoints - 1);
                C3DDPoint pt(100 + (p % 100) * 3 + std::cos(a), 100 + (p / 100) * 3 + std::sin(a),
                             k % 2 ? 0.5 : 1.5);
                all[p].Add(pt);
            }
        return all;
    }();
    return lines;
}

std::string TempPath(const char* what) {
    return (std::filesystem::temp_directory_path() /
            (std::string("gcodeout_bench_") + what + "_" + std::to_string(::getpid()) + ".out"))
        .string();
}

// All the polylines through the path writer, one output call (the feed is stated once).
ULONGLONG WriteThroughPath(const std::string& name, int type) {
    TextPath path(type);
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    path.Begin();
    C3DDPoint pos(0, 0, 0);
    for (auto& line : Polylines())
        path.MachineOutputText(f, pos, line, 1);
    const ULONGLONG bytes = f.GetLength();
    f.Close();
    return bytes;
}

int Units(double mm) {
    return (int)(kUnitsPerInch * mm / 25.4 + 0.5);
}

// The lines the path writer writes for one polyline cut in one pass: rapid to the start above the work,
// the cuts, rapid up at the end.
long WriteWithFprintf(const std::string& name, int type) {
    FILE* f = std::fopen(name.c_str(), "wb");
    bool feedStated = false;
    for (auto& line : Polylines()) {
        const C3DDPoint a = line[0], b = line[line.GetSize() - 1];
        if (type == TEXTFILE_GCODE) {
            std::fprintf(f, "G00X%.3fY%.3fZ%.3f\r\n", a.x, a.y, -kSafe);
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                const C3DDPoint p = line[k];
                const double z = std::min(kDepth, p.z);
                if (feedStated) {
                    std::fprintf(f, "G01X%.3fY%.3fZ%.3f\r\n", p.x, p.y, z);
                } else {
                    std::fprintf(f, "G01X%.3fY%.3fZ%.3fF%.3f\r\n", p.x, p.y, z, kFeed * 60);
                    feedStated = true;
                }
            }
            std::fprintf(f, "G00X%.3fY%.3fZ%.3f\r\n", b.x, b.y, -kSafe);
        } else {
            std::fprintf(f, "PU%d,%d,%d;\r\n", Units(a.x), Units(a.y), Units(-kSafe));
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                const C3DDPoint p = line[k];
                std::fprintf(f, "PD%d,%d,%d;\r\n", Units(p.x), Units(p.y), Units(std::min(kDepth, p.z)));
            }
            std::fprintf(f, "PU%d,%d,%d;\r\n", Units(b.x), Units(b.y), Units(-kSafe));
        }
    }
    const long bytes = std::ftell(f);
    std::fclose(f);
    return bytes;
}

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether both sides write the same bytes for the dialect (checked once per dialect).
bool SameOutput(int type) {
    const std::string a = TempPath("check_path"), b = TempPath("check_fprintf");
    WriteThroughPath(a, type);
    WriteWithFprintf(b, type);
    const bool same = Contents(a) == Contents(b);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return same;
}

bool Checked(benchmark::State& state, int type) {
    static const bool gcode = SameOutput(TEXTFILE_GCODE), hpgl = SameOutput(TEXTFILE_HPGL_3D);
    if (type == TEXTFILE_GCODE ? gcode : hpgl)
        return true;
    state.SkipWithError("the path writer and fprintf wrote different text");
    return false;
}

void BM_ThroughPathWriter(benchmark::State& state, int type) {
    if (!Checked(state, type))
        return;
    const std::string name = TempPath("path");
    ULONGLONG bytes = 0;
    for (auto _ : state)
        bytes = WriteThroughPath(name, type);
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    std::filesystem::remove(name);
}

void BM_Fprintf(benchmark::State& state, int type) {
    if (!Checked(state, type))
        return;
    const std::string name = TempPath("fprintf");
    long bytes = 0;
    for (auto _ : state)
        bytes = WriteWithFprintf(name, type);
    state.SetBytesProcessed((int64_t)bytes * state.iterations());
    std::filesystem::remove(name);
}

void BM_GcodeThroughPathWriter(benchmark::State& state) {
    BM_ThroughPathWriter(state, TEXTFILE_GCODE);
}
void BM_GcodeFprintf(benchmark::State& state) {
    BM_Fprintf(state, TEXTFILE_GCODE);
}
void BM_HpglThroughPathWriter(benchmark::State& state) {
    BM_ThroughPathWriter(state, TEXTFILE_HPGL_3D);
}
void BM_HpglFprintf(benchmark::State& state) {
    BM_Fprintf(state, TEXTFILE_HPGL_3D);
}
BENCHMARK(BM_GcodeThroughPathWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GcodeFprintf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HpglThroughPathWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HpglFprintf)->Unit(benchmark::kMillisecond);

} // namespace
