// A 400 x 300 mm picture engraved at 0.05 mm: a 2000 x 1500 colour photograph-like source stretched to
// 8000 x 6000 grey pixels and turned into black and white by 8 x 8 ordered dithering, as the laser image
// path converts it. Beside it, ImageMagick (MagickCore) does the same on the same input: resize
// (point sampling, or the triangle filter for the bilinear stretch), grey, and the "o8x8" ordered
// dither. ImageMagick is held to one thread, as the conversion here runs on one.
//
// StretchBayer is the figure: StretchDIBBayerBW, the one-pass stretch and dither the laser image path
// uses (the same picture as StretchDIB and then ChangeDIBBayerBW, without the 48 MB grey picture between
// them), beside the way a skilled user writes the whole conversion: the source's grey levels once (a
// 2000 x 1500 table kept from call to call), then one pass over the output in which each pixel takes its
// source level (nearest, or bilinear in 1/256 steps) and its bit against the 8 x 8 matrix, eight pixels
// to a byte. With the levels spread first (dither option 1, the image path's default mode) the peer runs
// a first pass over the output for the darkest and lightest level, then the same pass with the level map.
// Both sides allocate their output picture in each call, zeroed, from the C heap (the project through
// GlobalAlloc, the peer a std::vector) and free it after, so both meet memory alike: with the allocator as
// a program runs by default the heap hands the same pages back call after call; with fresh pages (the
// third argument 1) the allocator is told to map every block of 1 MB or more anew and to keep no large
// free top, so both sides write their 6 MB into pages the system gives and clears in the call. Before
// timing the two outputs are compared bit for bit (0 pixels may differ), and the one-pass picture with
// the two steps' byte for byte; the sides run in turns (benchpair.h). The counters project_faults and
// peer_faults give the median page faults of one call of each side. Arguments: stretch (0 nearest, 1
// bilinear), dither option (0 levels as they stand, 1 spread first), fresh pages. The fresh-page rows
// come last: they leave the allocator's thresholds fixed for the rest of the program.
#include "rasterkit.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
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

// ---- The one-pass peer ----

constexpr unsigned char kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

struct OnePass {
    std::vector<unsigned char> grey; // source levels, rows bottom-up
    std::vector<int> col, colFrac, row, rowFrac;
    std::vector<unsigned char> out; // one-bit rows, bottom-up, each padded to four bytes; made by each call
    size_t rowBytes = ((size_t)kOutW + 31) / 32 * 4;

    OnePass() { grey.resize((size_t)kSrcW * kSrcH); }

    void Convert(HDIB src, bool bilinear, bool spread) {
        // The source's grey levels, (30 R + 59 G + 11 B) / 100 rounded.
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(src));
        const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
        const BYTE* bits = p + h->biSize;
        const size_t srcRow = ((size_t)kSrcW * 3 + 3) / 4 * 4;
        for (int y = 0; y < kSrcH; ++y) {
            const BYTE* s = bits + (size_t)y * srcRow;
            unsigned char* g = &grey[(size_t)y * kSrcW];
            for (int x = 0; x < kSrcW; ++x, s += 3)
                g[x] = (unsigned char)((s[2] * 30 + s[1] * 59 + s[0] * 11 + 50) / 100);
        }
        GlobalUnlock(src);
        // Where each output column and row samples the source.
        if (!bilinear) {
            col.resize(kOutW);
            for (int x = 0; x < kOutW; ++x)
                col[x] = (int)std::min<long long>((2LL * x + 1) * kSrcW / (2LL * kOutW), kSrcW - 1);
        } else {
            auto axis = [](int n, int in, std::vector<int>& at, std::vector<int>& frac) {
                at.resize(n);
                frac.resize(n);
                for (int i = 0; i < n; ++i) {
                    const double c = std::clamp((i + 0.5) * in / n - 0.5, 0.0, (double)(in - 1));
                    at[i] = std::min((int)c, in - 1);
                    frac[i] = (int)((c - at[i]) * 256.0 + 0.5);
                }
            };
            axis(kOutW, kSrcW, col, colFrac);
            axis(kOutH, kSrcH, row, rowFrac);
        }
        // The level map: the darkest .. lightest level spread over 0 .. 255 (a flat picture as it is).
        unsigned char map[256];
        int lo = 0, hi = 255;
        if (spread) {
            lo = 255, hi = 0;
            for (int y = 0; y < kOutH; ++y) {
                if (!bilinear) {
                    const int sy = (int)std::min<long long>((2LL * y + 1) * kSrcH / (2LL * kOutH), kSrcH - 1);
                    const unsigned char* s = &grey[(size_t)sy * kSrcW];
                    for (int x = 0; x < kOutW; ++x)
                        lo = std::min(lo, (int)s[col[x]]), hi = std::max(hi, (int)s[col[x]]);
                    continue;
                }
                const unsigned char* r0 = &grey[(size_t)row[y] * kSrcW];
                const unsigned char* r1 = &grey[(size_t)std::min(row[y] + 1, kSrcH - 1) * kSrcW];
                const int wy = rowFrac[y];
                for (int x = 0; x < kOutW; ++x) {
                    const int x0 = col[x], x1 = std::min(x0 + 1, kSrcW - 1), wx = colFrac[x];
                    const int top = r0[x0] * (256 - wx) + r0[x1] * wx;
                    const int bottom = r1[x0] * (256 - wx) + r1[x1] * wx;
                    const int v = (top * (256 - wy) + bottom * wy + 32768) >> 16;
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
            }
        }
        for (int v = 0; v < 256; ++v)
            map[v] = (unsigned char)(hi > lo ? std::clamp((v - lo) * 255 / (hi - lo), 0, 255) : v);
        // One pass over the output, into a new picture.
        out = std::vector<unsigned char>(rowBytes * kOutH);
        for (int y = 0; y < kOutH; ++y) {
            unsigned char* d = &out[(size_t)y * rowBytes];
            int threshold[8];
            for (int k = 0; k < 8; ++k)
                threshold[k] = kBayer8[y & 7][k] * 4 + 2;
            if (!bilinear) {
                const int sy = (int)std::min<long long>((2LL * y + 1) * kSrcH / (2LL * kOutH), kSrcH - 1);
                const unsigned char* s = &grey[(size_t)sy * kSrcW];
                for (int x = 0; x < kOutW; x += 8) {
                    unsigned byte = 0;
                    for (int k = 0; k < 8; ++k)
                        byte |= (unsigned)(map[s[col[x + k]]] >= threshold[k]) << (7 - k);
                    d[x >> 3] = (unsigned char)byte;
                }
            } else {
                const unsigned char* r0 = &grey[(size_t)row[y] * kSrcW];
                const unsigned char* r1 = &grey[(size_t)std::min(row[y] + 1, kSrcH - 1) * kSrcW];
                const int wy = rowFrac[y];
                for (int x = 0; x < kOutW; x += 8) {
                    unsigned byte = 0;
                    for (int k = 0; k < 8; ++k) {
                        const int x0 = col[x + k], x1 = std::min(x0 + 1, kSrcW - 1), wx = colFrac[x + k];
                        const int top = r0[x0] * (256 - wx) + r0[x1] * wx;
                        const int bottom = r1[x0] * (256 - wx) + r1[x1] * wx;
                        const int v = (top * (256 - wy) + bottom * wy + 32768) >> 16;
                        byte |= (unsigned)(map[v] >= threshold[k]) << (7 - k);
                    }
                    d[x >> 3] = (unsigned char)byte;
                }
            }
        }
    }
};

// Pixels where the project's one-bit picture and the peer's rows differ.
long long DifferingPixels(HDIB bw, const OnePass& peer) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(bw));
    const BYTE* bits = FindDIBBits(const_cast<BYTE*>(p));
    long long differ = 0;
    for (int y = 0; y < kOutH; ++y)
        for (int x = 0; x < kOutW; ++x) {
            const size_t at = (size_t)y * peer.rowBytes + (size_t)(x >> 3);
            differ += ((bits[at] ^ peer.out[at]) >> (7 - (x & 7))) & 1;
        }
    GlobalUnlock(bw);
    return differ;
}

// Page faults of this thread so far.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

void StretchBayer(benchmark::State& state) {
    const int stretch = (int)state.range(0), dither = (int)state.range(1);
    const bool fresh = state.range(2) != 0;
    if (fresh) {
        // Blocks of 1 MB or more mapped anew, and the heap's free top given back, so that no such block
        // comes from memory the heap holds.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
        malloc_trim(0);
    }
    HDIB src = SourceDib();
    OnePass peer;
    {
        HDIB bw = StretchDIBBayerBW(src, kOutW, kOutH, stretch, 0, dither);
        HDIB grey = StretchDIB(src, kOutW, kOutH, stretch, 0, 0, 0);
        HDIB twoSteps = ChangeDIBBayerBW(grey, dither);
        peer.Convert(src, stretch != 0, dither == 1);
        const long long differ = DifferingPixels(bw, peer);
        const bool same = GlobalSize(bw) == GlobalSize(twoSteps) &&
                          std::memcmp(GlobalLock(bw), GlobalLock(twoSteps), GlobalSize(bw)) == 0;
        GlobalUnlock(bw);
        GlobalUnlock(twoSteps);
        GlobalFree(grey);
        GlobalFree(twoSteps);
        GlobalFree(bw);
        state.counters["pixels_differ"] = (double)differ;
        if (differ || !same) {
            state.SkipWithError(differ ? "the conversion and the one-pass peer differ"
                                       : "the one-pass conversion and the two steps differ");
            GlobalFree(src);
            return;
        }
    }
    std::vector<double> ourFaults, theirFaults;
    benchpair::Run(
        state,
        [&] {
            const long f = Faults();
            HDIB bw = StretchDIBBayerBW(src, kOutW, kOutH, stretch, 0, dither);
            benchmark::DoNotOptimize(bw);
            GlobalFree(bw);
            ourFaults.push_back((double)(Faults() - f));
        },
        [&] {
            const long f = Faults();
            peer.Convert(src, stretch != 0, dither == 1);
            benchmark::DoNotOptimize(peer.out.data());
            peer.out = std::vector<unsigned char>();
            theirFaults.push_back((double)(Faults() - f));
        });
    state.counters["project_faults"] = benchpair::Median(ourFaults);
    state.counters["peer_faults"] = benchpair::Median(theirFaults);
    GlobalFree(src);
}
// Arguments: stretch, dither option, fresh pages (last: see above).
BENCHMARK(StretchBayer)
    ->ArgsProduct({{0, 1}, {0, 1}, {0}})
    ->ArgsProduct({{0, 1}, {0, 1}, {1}})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
