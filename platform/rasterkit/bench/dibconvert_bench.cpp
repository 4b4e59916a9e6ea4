// A 400 x 300 mm picture engraved at 0.05 mm: a 2000 x 1500 colour photograph-like source stretched to
// 8000 x 6000 grey pixels and turned into black and white by 8 x 8 ordered dithering, as the laser image
// path converts it. Beside it, ImageMagick (MagickCore) does the same on the same input: resize
// (point sampling, or the triangle filter for the bilinear stretch), grey, and the "o8x8" ordered
// dither. ImageMagick is held to one thread, as the conversion here runs on one.
#include "rasterkit.h"

#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kSrcW = 2000, kSrcH = 1500;
constexpr int kOutW = 8000, kOutH = 6000;

// The source pixels, blue-green-red, top row first: soft colour waves.
const std::vector<unsigned char>& SourcePixels() {
    static const std::vector<unsigned char> px = [] {
        std::vector<unsigned char> p((size_t)kSrcW * kSrcH * 3);
        for (int y = 0; y < kSrcH; ++y)
            for (int x = 0; x < kSrcW; ++x) {
                unsigned char* q = &p[((size_t)y * kSrcW + x) * 3];
                q[0] = (unsigned char)(127.5 + 127.5 * std::sin(x * 0.011 + y * 0.003));
                q[1] = (unsigned char)(127.5 + 127.5 * std::cos(std::hypot(x - 900.0, y - 700.0) * 0.02));
                q[2] = (unsigned char)((x + 2 * y) & 255);
            }
        return p;
    }();
    return px;
}

// The same pixels as a bottom-up 24-bit packed DIB.
HDIB SourceDib() {
    const DWORD row = DibRowBytes(kSrcW, 24);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (size_t)row * kSrcH);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, kSrcW, kSrcH, 1, 24, BI_RGB, row * (DWORD)kSrcH, 0, 0, 0, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    const std::vector<unsigned char>& px = SourcePixels();
    for (int y = 0; y < kSrcH; ++y)
        std::memcpy(p + sizeof hdr + (size_t)(kSrcH - 1 - y) * row, &px[(size_t)y * kSrcW * 3], (size_t)kSrcW * 3);
    GlobalUnlock(dib);
    return dib;
}

void BM_StretchAndBayer(benchmark::State& state) {
    const int option = (int)state.range(0);
    HDIB src = SourceDib();
    for (auto _ : state) {
        HDIB grey = StretchDIB(src, kOutW, kOutH, option, 0, 0, 0);
        HDIB bw = ChangeDIBBayerBW(grey, 0);
        benchmark::DoNotOptimize(bw);
        GlobalFree(grey);
        GlobalFree(bw);
    }
    GlobalFree(src);
    state.SetItemsProcessed(state.iterations() * (int64_t)kOutW * kOutH);
}
BENCHMARK(BM_StretchAndBayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickResizeAndOrderedDither(benchmark::State& state) {
    const bool filtered = state.range(0) != 0;
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    ExceptionInfo* ex = AcquireExceptionInfo();
    Image* src = ConstituteImage(kSrcW, kSrcH, "BGR", CharPixel, SourcePixels().data(), ex);
    for (auto _ : state) {
        Image* out = filtered ? ResizeImage(src, kOutW, kOutH, TriangleFilter, 1.0, ex)
                              : SampleImage(src, kOutW, kOutH, ex);
        TransformImageColorspace(out, GRAYColorspace);
        OrderedPosterizeImage(out, "o8x8", ex);
        benchmark::DoNotOptimize(out);
        DestroyImage(out);
    }
    DestroyImage(src);
    DestroyExceptionInfo(ex);
    state.SetItemsProcessed(state.iterations() * (int64_t)kOutW * kOutH);
}
BENCHMARK(BM_MagickResizeAndOrderedDither)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
