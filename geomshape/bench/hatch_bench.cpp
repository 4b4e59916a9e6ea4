// Hatch fill speed beside a reference scan-line fill built on the Clipper library.
//
// Inputs, flattened once to rings of segments (0.01 mm) and handed to both fills alike:
//   text:    1000 letter-like glyphs (50 x 20, 4 x 6 mm cells): ovals with holes, L shapes, and
//            triangles with triangular holes, as rounded outlines of lines and Beziers;
//   picture: 300 overlapping wavy blobs of 400 points each over 100 x 100 mm, as traced bitmaps give.
// Each run hatches at 0.1 and 0.05 mm. Ours: CGraveRingArray::Add and GetDrawLines (mode 0). Reference:
// every scan line as an open path clipped by the rings with even-odd filling (Clipper's intersection of open
// subject paths). Counters: hatch segments per second and the heap in use when the fill is complete (its
// index and output, or Clipper's result tree), which is the fill's peak.
#include "graveringarray.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Ring sets flattened to points, one vector per ring.
using Rings = std::vector<std::vector<CDPoint>>;

void AddCurvedLoop(CRingArray& set, double cx, double cy, double rx, double ry) {
    const double k = 0.5523; // handle length of a quarter ellipse, as a share of the semi-axis
    CFigureArray figs(16 * (int)sizeof(tagFIGURE));
    auto bez = [&](CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
        tagFIGURE f;
        f.type = FIG_BEZIER;
        f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
        figs.Add(f);
    };
    const CDPoint l(cx - rx, cy), t(cx, cy + ry), r(cx + rx, cy), b(cx, cy - ry);
    bez(l, CDPoint(cx - rx, cy + k * ry), CDPoint(cx - k * rx, cy + ry), t);
    bez(t, CDPoint(cx + k * rx, cy + ry), CDPoint(cx + rx, cy + k * ry), r);
    bez(r, CDPoint(cx + rx, cy - k * ry), CDPoint(cx + k * rx, cy - ry), b);
    bez(b, CDPoint(cx - k * rx, cy - ry), CDPoint(cx - rx, cy - k * ry), l);
    set.AddNewRing(figs);
}

void AddPoly(CRingArray& set, std::initializer_list<CDPoint> pts) {
    CDPointArray a;
    for (const CDPoint& p : pts)
        a.Add(p);
    set.AddPolygon(a);
}

Rings Flatten(CRingArray& set) {
    CRingArray lines;
    CWordArray source;
    GetLineRing(lines, source, set, 0.01);
    Rings rings;
    for (int r = 0; r < lines.GetRingNumbers(); r++) {
        std::vector<CDPoint> pts;
        const int n = lines.GetRingFigureNumber(r);
        for (int i = 0; i < n; i++)
            pts.push_back(lines.GetFigure(r, i).pt[0]);
        if (n)
            pts.push_back(lines.GetFigure(r, n - 1).pt[3]);
        rings.push_back(std::move(pts));
    }
    return rings;
}

const Rings& TextRings() {
    static const Rings rings = [] {
        CRingArray set;
        for (int g = 0; g < 1000; g++) {
            const double x = (g % 50) * 4.0, y = (g / 50) * 6.0;
            switch (g % 3) {
            case 0:
                AddCurvedLoop(set, x + 1.8, y + 2.5, 1.6, 2.4);
                AddCurvedLoop(set, x + 1.8, y + 2.5, 0.9, 1.6);
                break;
            case 1:
                AddPoly(set, {CDPoint(x, y), CDPoint(x + 3, y), CDPoint(x + 3, y + 0.8), CDPoint(x + 0.8, y + 0.8),
                              CDPoint(x + 0.8, y + 5), CDPoint(x, y + 5)});
                break;
            default:
                AddPoly(set, {CDPoint(x, y), CDPoint(x + 3.4, y), CDPoint(x + 1.7, y + 5)});
                AddPoly(set, {CDPoint(x + 1.0, y + 1.0), CDPoint(x + 2.4, y + 1.0), CDPoint(x + 1.7, y + 3.0)});
                break;
            }
        }
        return Flatten(set);
    }();
    return rings;
}

const Rings& PictureRings() {
    static const Rings rings = [] {
        uint32_t seed = 12345;
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        Rings out;
        for (int b = 0; b < 300; b++) {
            const double cx = 100 * rnd(), cy = 100 * rnd(), R = 2 + 6 * rnd(), phase = 6.2831853 * rnd();
            std::vector<CDPoint> pts;
            for (int i = 0; i <= 400; i++) {
                const double t = 6.2831853 * (i % 400) / 400;
                const double r = R * (1 + 0.3 * std::sin(5 * t + phase) + 0.03 * std::sin(37 * t));
                pts.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
            }
            out.push_back(std::move(pts));
        }
        return out;
    }();
    return rings;
}

const Rings& Input(int which) { return which == 0 ? TextRings() : PictureRings(); }

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_GraveFill(benchmark::State& state) {
    const Rings& rings = Input((int)state.range(0));
    const double step = state.range(1) / 100.0;
    CRingArray set;
    for (const auto& r : rings) {
        CDPointArray pts;
        for (const CDPoint& p : r)
            pts.Add(p);
        set.AddPolyline(pts);
    }
    long long segments = 0;
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        CGraveRingArray g;
        g.Add(set);
        CDPointArray out;
        CWordArray counts;
        g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0);
        segments += counts.GetSize();
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(out.GetData());
    }
    state.counters["segments/s"] = benchmark::Counter((double)segments, benchmark::Counter::kIsRate);
    state.counters["heap_MB"] = heap / 1e6;
}

void BM_ClipperScanFill(benchmark::State& state) {
    using namespace ClipperLib;
    const Rings& rings = Input((int)state.range(0));
    const double step = state.range(1) / 100.0, scale = 1e4;
    double lo = 1e300, hi = -1e300, left = 1e300, right = -1e300;
    for (const auto& r : rings)
        for (const CDPoint& p : r)
            lo = std::min(lo, p.y), hi = std::max(hi, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    long long segments = 0;
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        Paths clip;
        clip.reserve(rings.size());
        for (const auto& r : rings) {
            Path p;
            p.reserve(r.size());
            for (const CDPoint& q : r)
                p.emplace_back((cInt)std::llround(q.x * scale), (cInt)std::llround(q.y * scale));
            clip.push_back(std::move(p));
        }
        Paths lines;
        for (double y = std::floor(lo / step) * step; y <= hi; y += step) {
            const cInt iy = (cInt)std::llround(y * scale);
            lines.push_back({IntPoint((cInt)((left - 1) * scale), iy), IntPoint((cInt)((right + 1) * scale), iy)});
        }
        Clipper c;
        c.AddPaths(lines, ptSubject, false);
        c.AddPaths(clip, ptClip, true);
        PolyTree tree;
        c.Execute(ctIntersection, tree, pftEvenOdd, pftEvenOdd);
        Paths result;
        OpenPathsFromPolyTree(tree, result);
        segments += (long long)result.size();
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["segments/s"] = benchmark::Counter((double)segments, benchmark::Counter::kIsRate);
    state.counters["heap_MB"] = heap / 1e6;
}

// Arguments: input (0 text, 1 picture), spacing in 1/100 mm.
BENCHMARK(BM_GraveFill)->ArgsProduct({{0, 1}, {10, 5}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperScanFill)->ArgsProduct({{0, 1}, {10, 5}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
