// Point containment, outermost rings and nesting beside the Clipper library (libpolyclipping-dev) on the same
// flattened rings.
//
// Inputs, flattened once (0.01 mm) to rings of segments that both sides receive alike:
//   text:  rows of 50 DejaVu Sans letters, 5 mm high, as many rows as the ring count asks for;
//   plate: a sheet of 20 mm plates in a square grid, each with a round hole and a square hole.
// Sizes: about 10^3, 10^4 and 10^5 rings. Rows:
//   IsPointInIt: 1000 points spread over the set (100 at 10^5 rings), the even-odd test over all rings;
//     Clipper: PointInPolygon on every path, the parity of the paths that hold the point.
//   IsPointInItAfterChange: the same after a figure of the set was written again, so that the first
//     call walks every figure and the second one rebuilds the set's index.
//   GetOutRing: the rings no other ring encloses; Clipper: the top level of the PolyTree of the even-odd union.
//   GetPropInOut: every ring's enclosing ring and depth; Clipper: the whole PolyTree of the even-odd union.
// The counters tell the rings and segments of the input and what each side found.
#include "ringarray.h"
#include "ringnest.h"
#include "truetypering.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 1e4; // Clipper units per mm
constexpr int kPerRow = 50;

struct Input {
    CRingArray rings; // segments only
    ClipperLib::Paths paths;
    long long segments = 0;
};

void Flatten(CRingArray& curves, Input& in) {
    CWordArray source;
    GetLineRing(in.rings, source, curves, 0.01);
    for (int r = 0; r < in.rings.GetRingNumbers(); r++) {
        const int n = in.rings.GetRingFigureNumber(r);
        ClipperLib::Path path;
        for (int i = 0; i < n; i++) {
            CDPoint p = in.rings.GetFigure(r, i).pt[0];
            path.emplace_back((ClipperLib::cInt)std::llround(p.x * kScale), (ClipperLib::cInt)std::llround(p.y * kScale));
        }
        in.segments += n;
        in.paths.push_back(std::move(path));
    }
}

void BuildText(CRingArray& set, int rings) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFont(-5, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    CFont* old = dc.SelectObject(&font);
    const std::string line = "Sphinx of black quartz, judge my vow! 0123456789 Quiz";
    for (int row = 0; set.GetRingNumbers() < rings; row++) {
        std::string text = line.substr(row % 7, kPerRow - 3);
        CRingArray part;
        GetTTFTextBorder(part, &dc, POINT{0, row * 7}, (unsigned char*)text.data(), (int)text.size());
        for (int r = 0; r < part.GetRingNumbers() && set.GetRingNumbers() < rings; r++) {
            CFigureArray figs;
            part.GetRing(figs, r);
            set.AddNewRing(figs);
        }
    }
    dc.SelectObject(old);
}

void BuildPlates(CRingArray& set, int rings) {
    const int plates = rings / 3, perRow = (int)std::ceil(std::sqrt((double)plates));
    for (int i = 0; i < plates; i++) {
        const double l = (i % perRow) * 22.0, t = (i / perRow) * 22.0;
        set.AddRdRect(CDPoint(l, t), CDPoint(l + 20, t + 20), 2, 0, 0);
        set.AddEllipse(CDPoint(l + 6, t + 10), 3, 3, 0);
        set.AddRectangle(CDPoint(l + 12, t + 7), CDPoint(l + 17, t + 13), 0);
    }
}

// Inputs by kind (0 text, 1 plate) and ring count, built once.
Input& Get(int kind, int rings) {
    static std::map<std::pair<int, int>, Input> cache;
    auto key = std::make_pair(kind, rings);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    Input& in = cache[key];
    CRingArray curves;
    if (kind == 0)
        BuildText(curves, rings);
    else
        BuildPlates(curves, rings);
    Flatten(curves, in);
    return in;
}

void Describe(benchmark::State& state, const Input& in) {
    state.counters["rings"] = in.rings.GetRingNumbers();
    state.counters["segments"] = (double)in.segments;
}

std::vector<CDPoint> Probes(const Input& in, int count) {
    CDRect b = in.rings.GetOutRect();
    uint32_t seed = 4321;
    std::vector<CDPoint> pts;
    for (int i = 0; i < count; i++) {
        seed = seed * 1664525u + 1013904223u;
        double u = (seed >> 8) / double(1 << 24);
        seed = seed * 1664525u + 1013904223u;
        double v = (seed >> 8) / double(1 << 24);
        pts.emplace_back(b.left + u * (b.right - b.left), b.top + v * (b.bottom - b.top));
    }
    return pts;
}

int ProbeCount(int rings) { return rings >= 100000 ? 100 : 1000; }

void BM_IsPointInIt(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    const std::vector<CDPoint> pts = Probes(in, ProbeCount((int)state.range(1)));
    // The set's index is built by the second call on the unchanged set (the row below times that).
    in.rings.IsPointInIt(pts[0]);
    in.rings.IsPointInIt(pts[0]);
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const CDPoint& p : pts)
            inside += in.rings.IsPointInIt(p);
    }
    Describe(state, in);
    state.counters["inside"] = inside;
}

void BM_IsPointInItAfterChange(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    const std::vector<CDPoint> pts = Probes(in, ProbeCount((int)state.range(1)));
    int inside = 0;
    for (auto _ : state) {
        in.rings.SetFigure(0, 0, in.rings.GetFigure(0, 0));
        inside = 0;
        for (const CDPoint& p : pts)
            inside += in.rings.IsPointInIt(p);
    }
    Describe(state, in);
    state.counters["inside"] = inside;
}

void BM_ClipperPointInPolygon(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    const std::vector<CDPoint> pts = Probes(in, ProbeCount((int)state.range(1)));
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const CDPoint& p : pts) {
            const ClipperLib::IntPoint q((ClipperLib::cInt)std::llround(p.x * kScale),
                                         (ClipperLib::cInt)std::llround(p.y * kScale));
            int parity = 0;
            for (const ClipperLib::Path& path : in.paths) {
                int r = ClipperLib::PointInPolygon(q, path);
                if (r < 0) {
                    parity = 1;
                    break;
                }
                parity ^= r;
            }
            inside += parity;
        }
    }
    Describe(state, in);
    state.counters["inside"] = inside;
}

void BM_GetOutRing(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    int found = 0;
    for (auto _ : state) {
        CRingArray out;
        in.rings.GetOutRing(out);
        found = out.GetRingNumbers();
    }
    Describe(state, in);
    state.counters["outer"] = found;
    state.SetComplexityN(in.rings.GetRingNumbers());
}

void ClipperTree(const Input& in, ClipperLib::PolyTree& tree) {
    ClipperLib::Clipper c;
    c.AddPaths(in.paths, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
}

void BM_ClipperPolyTreeTop(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    int found = 0;
    for (auto _ : state) {
        ClipperLib::PolyTree tree;
        ClipperTree(in, tree);
        found = tree.ChildCount();
    }
    Describe(state, in);
    state.counters["outer"] = found;
    state.SetComplexityN(in.rings.GetRingNumbers());
}

void BM_GetPropInOut(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    std::vector<int> parents(in.rings.GetRingNumbers());
    int nested = 0;
    for (auto _ : state) {
        CWordArray levels;
        GetPropInOut(in.rings, levels, parents.data());
        nested = 0;
        for (int p : parents)
            nested += p >= 0;
    }
    Describe(state, in);
    state.counters["nested"] = nested;
    state.SetComplexityN(in.rings.GetRingNumbers());
}

void BM_ClipperPolyTree(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    int nested = 0;
    for (auto _ : state) {
        ClipperLib::PolyTree tree;
        ClipperTree(in, tree);
        nested = tree.Total() - tree.ChildCount();
    }
    Describe(state, in);
    state.counters["nested"] = nested;
    state.SetComplexityN(in.rings.GetRingNumbers());
}

// Arguments: input (0 text, 1 plate), ring count.
#define QD_SIZES ArgsProduct({{0, 1}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_IsPointInIt)->QD_SIZES;
BENCHMARK(BM_IsPointInItAfterChange)->QD_SIZES;
BENCHMARK(BM_ClipperPointInPolygon)->QD_SIZES;
BENCHMARK(BM_GetOutRing)->QD_SIZES;
BENCHMARK(BM_ClipperPolyTreeTop)->QD_SIZES;
BENCHMARK(BM_GetPropInOut)->QD_SIZES;
BENCHMARK(BM_ClipperPolyTree)->QD_SIZES;

} // namespace

BENCHMARK_MAIN();
