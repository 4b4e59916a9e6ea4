// Text output of router paths: 10 000 polylines of 24 points written as G-code through the path's text
// writer into a file, beside fprintf writing the same lines into a stdio file. Both files are about 7 MB.
#include "machinebasepath.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPaths = 10000;
constexpr int kPoints = 24;

class TextPath : public CMachineBasePath {
public:
    TextPath() {
        tagTEXTFILECFGTYPE cfg{};
        cfg.nType = TEXTFILE_GCODE;
        cfg.nDecimals = 3;
        cfg.nHPGLUnits = 1016;
        SetStandardTextPara(cfg, 1);
        m_fTotalDepth = 1;
        m_fLayerDepth = 1;
        m_bLayered = 0;
        SetSafeHeight(2);
    }
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
};

std::vector<CArray<C3DDPoint, C3DDPoint&>>& Polylines() {
    static std::vector<CArray<C3DDPoint, C3DDPoint&>> lines = [] {
        std::vector<CArray<C3DDPoint, C3DDPoint&>> all(kPaths);
        for (int p = 0; p < kPaths; ++p)
            for (int k = 0; k < kPoints; ++k) {
                const double a = 6.283185307179586 * k / (kPoints - 1);
                C3DDPoint pt(100 + (p % 100) * 3 + std::cos(a), 100 + (p / 100) * 3 + std::sin(a), 0);
                all[p].Add(pt);
            }
        return all;
    }();
    return lines;
}

std::string TempPath(const char* what) {
    return (std::filesystem::temp_directory_path() / (std::string("gcodeout_bench_") + what + "_" +
                                                      std::to_string(::getpid()) + ".nc"))
        .string();
}

void BM_GcodeThroughPathWriter(benchmark::State& state) {
    auto& lines = Polylines();
    TextPath path;
    const std::string name = TempPath("path");
    ULONGLONG bytes = 0;
    for (auto _ : state) {
        CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        C3DDPoint pos(0, 0, 0);
        for (auto& line : lines)
            path.MachineOutputText(f, pos, line, 1);
        bytes = f.GetLength();
        f.Close();
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    std::filesystem::remove(name);
}
BENCHMARK(BM_GcodeThroughPathWriter)->Unit(benchmark::kMillisecond);

// The lines the path writer writes for one polyline cut in one pass with a retract: rapid to the start
// above the work, down, the cut, up.
void BM_GcodeFprintf(benchmark::State& state) {
    auto& lines = Polylines();
    const std::string name = TempPath("fprintf");
    long bytes = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(name.c_str(), "wb");
        for (auto& line : lines) {
            const C3DDPoint a = line[0];
            std::fprintf(f, "G00X%.3fY%.3fZ%.3f\r\n", a.x, a.y, -2.0);
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                const C3DDPoint p = line[k];
                std::fprintf(f, "G01X%.3fY%.3fZ%.3f\r\n", p.x, p.y, 1.0);
            }
            const C3DDPoint b = line[line.GetSize() - 1];
            std::fprintf(f, "G00X%.3fY%.3fZ%.3f\r\n", b.x, b.y, -2.0);
        }
        bytes = std::ftell(f);
        std::fclose(f);
    }
    state.SetBytesProcessed((int64_t)bytes * state.iterations());
    std::filesystem::remove(name);
}
BENCHMARK(BM_GcodeFprintf)->Unit(benchmark::kMillisecond);

} // namespace
