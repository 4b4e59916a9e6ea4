// DXF import of a drawing of 1 000 000 LINE entities (250 000 squares of four lines, each line drawn
// on its own, so that the import joins them into closed contours) beside dxflib parsing the same file
// with callbacks that do nothing: the ratio is what the element set adds to the parser. The file is
// written at start into a temporary folder and removed at the end.
#include "recordkeep.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSquares = 250000; // four LINEs each
constexpr double kPageHeight = 297;

struct DrawingFile {
    std::filesystem::path folder, path;
    DrawingFile() {
        folder = std::filesystem::temp_directory_path() / ("recordkeep_dxf_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = folder / "lines.dxf";
        std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        char line[256];
        for (int i = 0; i < kSquares; i++) {
            const double x = (i % 500) * 12.0, y = (i / 500) * 12.0;
            const double c[5][2] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
            for (int k = 0; k < 4; k++) {
                std::snprintf(line, sizeof line, "0\nLINE\n8\n0\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", c[k][0],
                              c[k][1], c[k + 1][0], c[k + 1][1]);
                text += line;
            }
        }
        text += "0\nENDSEC\n0\nEOF\n";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~DrawingFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const DrawingFile& File() {
    static DrawingFile file;
    return file;
}

CColorManage Palette() {
    tagCOLORSET colours;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(colours);
    CColorManage::GetDefaultPalette(palette);
    return CColorManage(colours, palette);
}

void BM_DxflibParseOnly(benchmark::State& state) {
    const std::string path = File().path.string();
    for (auto _ : state) {
        DL_CreationAdapter nothing;
        DL_Dxf dxf;
        benchmark::DoNotOptimize(dxf.in(path, &nothing));
    }
}
BENCHMARK(BM_DxflibParseOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportDxf(benchmark::State& state) {
    const CString path(File().path.c_str());
    for (auto _ : state) {
        auto set = std::make_unique<CEleSet>(Palette());
        CDRect added;
        if (set->ProcessDXFFile(path, 0, added, kPageHeight) < 0)
            state.SkipWithError("nothing imported");
        state.PauseTiming(); // the set's destruction is not the import's
        set.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportDxf)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
