// Reading a one-bit raster print file of 20000 x 20000 pixels (50 MB of rows) into a bitmap, beside
// netpbm reading the same rows from the PBM form of the same picture with pbm_readpbmrow (and, for
// comparison, its packed form pbm_readpbmrow_packed, which copies bytes as the document does).
#include "edit2ddoc.h"

extern "C" {
#include <netpbm/pbm.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 20000;

// One picture in both forms, in a folder of its own that lives as long as the program.
struct Files {
    std::string folder, raster, pbm;
    Files() {
        char tmpl[] = "/tmp/printimage-bench-XXXXXX";
        folder = mkdtemp(tmpl) ? tmpl : "/tmp";
        raster = folder + "/picture.bin";
        pbm = folder + "/picture.pbm";
        const size_t rowBytes = (kSide + 7) / 8;
        std::vector<unsigned char> row(rowBytes);
        std::mt19937 random(73);
        FILE* r = fopen(raster.c_str(), "wb");
        FILE* p = fopen(pbm.c_str(), "wb");
        const int32_t head[2] = {kSide, kSide};
        fwrite(head, sizeof head, 1, r);
        fprintf(p, "P4\n%d %d\n", kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            for (auto& b : row)
                b = (unsigned char)random();
            fwrite(row.data(), 1, rowBytes, r);
            fwrite(row.data(), 1, rowBytes, p);
        }
        fclose(r);
        fclose(p);
    }
    ~Files() { std::filesystem::remove_all(folder); }
};

const Files& Picture() {
    static Files files;
    return files;
}

class BenchDoc : public CEdit2DDoc {
public:
    BenchDoc() = default;
};

void BM_ReadPrintImageData(benchmark::State& state) {
    const Files& files = Picture();
    BenchDoc doc;
    for (auto _ : state) {
        HDIB dib = doc.ReadPrintImageData(300, files.raster.c_str());
        if (!dib)
            state.SkipWithError("no bitmap");
        benchmark::DoNotOptimize(dib);
        GlobalFree(dib);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * ((kSide + 7) / 8));
}
BENCHMARK(BM_ReadPrintImageData)->Unit(benchmark::kMillisecond);

template <bool packed> void ReadPbm(benchmark::State& state) {
    const Files& files = Picture();
    for (auto _ : state) {
        FILE* f = pm_openr(files.pbm.c_str());
        int cols = 0, rows = 0, format = 0;
        pbm_readpbminit(f, &cols, &rows, &format);
        if constexpr (packed) {
            unsigned char* row = pbm_allocrow_packed((unsigned)cols);
            for (int y = 0; y < rows; ++y)
                pbm_readpbmrow_packed(f, row, cols, format);
            benchmark::DoNotOptimize(row[0]);
            pbm_freerow_packed(row);
        } else {
            bit* row = pbm_allocrow((unsigned)cols);
            for (int y = 0; y < rows; ++y)
                pbm_readpbmrow(f, row, cols, format);
            benchmark::DoNotOptimize(row[0]);
            pbm_freerow(row);
        }
        pm_close(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * ((kSide + 7) / 8));
}
void BM_NetpbmReadRows(benchmark::State& state) { ReadPbm<false>(state); }
void BM_NetpbmReadRowsPacked(benchmark::State& state) { ReadPbm<true>(state); }
BENCHMARK(BM_NetpbmReadRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetpbmReadRowsPacked)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pm_init(argv[0], 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
