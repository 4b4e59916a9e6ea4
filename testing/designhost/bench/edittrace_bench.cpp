// The raster commands on large pictures: 4000 x 3000 pixels of 2, 16 and 256 colours (rings of 30 to 70
// pixels across, 1200 of them, on white).
// - BM_TraceDIB: the edit view's outline tracing of each picture; beside it, for the two-colour picture,
//   potrace's own program (Debian's potrace) on the same bitmap as a PBM file, writing its outlines to a
//   file (BM_PotraceProgram). The goal is at most 1.3 times the program's time.
// - BM_BmpThinning: the centre lines of the two-colour picture's black plane; beside it OpenCV's
//   Zhang-Suen thinning (cv::ximgproc::thinning, Debian's libopencv-contrib-dev) of the same plane, which
//   thins only and follows no chain. The goal is at most OpenCV's time.
// - BM_QuickIntersect: quick intersect of a 200 mm outline (a square with a circle across its corner).
#include "benchhost.h"
#include "bmptrace.h"
#include "dlgeditcmd.h"
#include "rasterkit.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/ximgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000;

BenchHost<>& TheHost() {
    static BenchHost<> host;
    return host;
}

// The colour index of a pixel for a picture of `colours` entries, the last one white.
int PixelIndex(int x, int y, int colours) {
    const int cx = x / 100, cy = y / 100;
    const double d = std::hypot(x - (cx * 100 + 50), y - (cy * 100 + 50));
    if (d < 15 || d > 35)
        return colours - 1;
    return colours == 2 ? 0 : (cx * 7 + cy * 13) % (colours - 1);
}

// A bottom-up picture with a table of 2, 16 or 256 entries (greys, white last).
HDIB Picture(int colours) {
    const WORD bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
    const DWORD row = DibRowBytes(kW, bits);
    const size_t head = sizeof(BITMAPINFOHEADER) + (size_t)colours * sizeof(RGBQUAD);
    HDIB dib = GlobalAlloc(GHND, head + (size_t)row * kH);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, kW, kH, 1, bits, BI_RGB, row * (DWORD)kH, 23622, 23622, (DWORD)colours, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    for (int i = 0; i < colours; ++i) {
        const BYTE level = (BYTE)(i * 255 / (colours - 1));
        table[i] = RGBQUAD{level, level, level, 0};
    }
    for (int y = 0; y < kH; ++y) {
        BYTE* r = p + head + (size_t)(kH - 1 - y) * row;
        for (int x = 0; x < kW; ++x) {
            const int bit = x * bits;
            r[bit / 8] |= (BYTE)(PixelIndex(x, y, colours) << (8 - bits - bit % 8));
        }
    }
    GlobalUnlock(dib);
    return dib;
}

void BM_TraceDIB(benchmark::State& state) {
    BenchHost<>& host = TheHost();
    HDIB dib = Picture((int)state.range(0));
    const CDRect rect(0, 0, kW * 25.4 / 600, kH * 25.4 / 600);
    for (auto _ : state) {
        host.Clear();
        CDPoint origin(0, 0);
        host.doc->m_UndoRedo.StartANewUndo(origin, 1);
        host.view->TraceDIB(dib, 0, 1.0f, 1.0f, rect);
        host.doc->m_UndoRedo.EndANewUndo();
    }
    CDWordArray ids;
    host.doc->m_EleSet.GetAllEleID(ids, 0);
    state.counters["elements"] = (double)ids.GetSize();
    GlobalFree(dib);
}
BENCHMARK(BM_TraceDIB)->Arg(2)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PotraceProgram(benchmark::State& state) {
    const std::string folder = TheHost().folder;
    const std::string pbm = folder + "/rings.pbm", out = folder + "/rings.svg";
    FILE* f = std::fopen(pbm.c_str(), "wb");
    std::fprintf(f, "P4\n%d %d\n", kW, kH);
    std::vector<unsigned char> row((kW + 7) / 8);
    for (int y = 0; y < kH; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kW; ++x)
            if (PixelIndex(x, y, 2) == 0)
                row[(size_t)x / 8] |= (unsigned char)(0x80 >> (x % 8));
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    const std::string command = "potrace -b svg -o " + out + " " + pbm;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("potrace failed");
}
BENCHMARK(BM_PotraceProgram)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The black plane of the two-colour picture as marked cells with their border.
HGLOBAL BlackPlane() {
    HGLOBAL cells = GlobalAlloc(GHND, (size_t)(kW + 2) * (kH + 2));
    BYTE* p = static_cast<BYTE*>(GlobalLock(cells));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[(size_t)(y + 1) * (kW + 2) + x + 1] = PixelIndex(x, y, 2) == 0;
    GlobalUnlock(cells);
    return cells;
}

void BM_BmpThinning(benchmark::State& state) {
    HGLOBAL cells = BlackPlane();
    int chains = 0;
    for (auto _ : state) {
        CRingArray rings;
        chains = BmpThinning(nullptr, rings, cells, kW + 2, kH + 2, 1.0f, 1.0f, 0, 0, TRACE_UNIT_PIXEL);
    }
    state.counters["chains"] = chains;
    GlobalFree(cells);
}
BENCHMARK(BM_BmpThinning)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenCvThinning(benchmark::State& state) {
    cv::Mat plane(kH, kW, CV_8UC1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            plane.at<unsigned char>(y, x) = PixelIndex(x, y, 2) == 0 ? 255 : 0;
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::Mat thin;
        cv::ximgproc::thinning(plane, thin, cv::ximgproc::THINNING_ZHANGSUEN);
        benchmark::DoNotOptimize(thin.data);
    }
}
BENCHMARK(BM_OpenCvThinning)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuickIntersect(benchmark::State& state) {
    BenchHost<>& host = TheHost();
    for (auto _ : state) {
        state.PauseTiming();
        host.Clear();
        CRingArray rings;
        rings.AddRectangle(CDPoint(0, 0), CDPoint(200, 200), 0);
        rings.AddEllipse(CDPoint(200, 200), 60, 60, 0);
        const int id = host.Add(rings);
        host.doc->m_EleSet.ClearSelElements();
        host.doc->m_EleSet.AppendNewSelEleID(id);
        state.ResumeTiming();
        host.view->OnQuickIntersect(); // the dialog ends with its default button
    }
}
BENCHMARK(BM_QuickIntersect)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
