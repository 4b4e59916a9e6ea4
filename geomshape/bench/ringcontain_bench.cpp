// Point containment, outermost rings and nesting beside plain peers on the same flattened rings.
//
// Inputs, flattened once (0.01 mm) to rings of segments that both sides receive alike:
//   text:  rows of 47 DejaVu Sans letters, 5 mm high, as many rows as the ring count asks for;
//   plate: a sheet of 20 mm plates in a square grid, each with a round hole and a square hole.
// Sizes: about 10^3, 10^4 and 10^5 rings. The rows run the project's function and its peer in turns
// (benchpair.h), after checking that both give the same answers:
//   PointInSet: 1000 points spread over the set (100 at 10^5 rings), IsPointInIt (its index built
//     beforehand); peer: each ring's bounding box tested first, the Clipper library's PointInPolygon only
//     on the rings whose box holds the point, the parity of those that hold it.
//   OuterRings: GetOutRing; peer: the rings' boxes in a uniform grid; a ring is outer when no other ring
//     whose box holds its box (found through the grid cell of its first point) holds its first point
//     (PointInPolygon); the outer rings copied out. OuterRingsBoxesTimed: the same, the peer working out
//     its ring boxes from its points within its timed part too (GetOutRing works out the rings' rectangles
//     within the call).
//   Nesting: GetPropInOut; peer: the same grid and tests, counting every holder: the depth is their
//     number and the parent the smallest holder (by area). NestingPeerMeasures is the same row with the
//     peer computing its ring boxes and areas from its points within its timed part, as GetPropInOut
//     computes the rings' rectangles from their figures within its call.
// BM_IsPointInItAfterChange times the first calls after a figure was written again (the index rebuilt).
#include "ringarray.h"
#include "ringnest.h"
#include "truetypering.h"

#include "benchfill.h"
#include "benchpair.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 1e4; // Clipper units per mm

struct Input {
    CRingArray rings; // segments only
    ClipperLib::Paths paths;
    std::vector<ClipperLib::IntRect> boxes; // of each path
    std::vector<double> areas;              // of each path, absolute
    long long segments = 0;
};

// The box of a path's points (all zero for an empty path).
ClipperLib::IntRect BoxOf(const ClipperLib::Path& path) {
    ClipperLib::IntRect box{0, 0, 0, 0};
    if (!path.empty()) {
        box = {path[0].X, path[0].Y, path[0].X, path[0].Y};
        for (const ClipperLib::IntPoint& q : path) {
            box.left = std::min(box.left, q.X), box.right = std::max(box.right, q.X);
            box.top = std::min(box.top, q.Y), box.bottom = std::max(box.bottom, q.Y);
        }
    }
    return box;
}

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
        in.boxes.push_back(BoxOf(path));
        in.areas.push_back(std::fabs(ClipperLib::Area(path)));
        in.paths.push_back(std::move(path));
    }
}

void BuildText(CRingArray& set, int rings) {
    benchfill::TextWriter writer;
    for (int row = 0; set.GetRingNumbers() < rings; row++) {
        CRingArray part;
        writer.Row(part, row, benchfill::kLettersPerRow);
        for (int r = 0; r < part.GetRingNumbers() && set.GetRingNumbers() < rings; r++) {
            CFigureArray figs;
            part.GetRing(figs, r);
            set.AddNewRing(figs);
        }
    }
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

bool BoxHolds(const ClipperLib::IntRect& b, const ClipperLib::IntPoint& q) {
    return q.X >= b.left && q.X <= b.right && q.Y >= b.top && q.Y <= b.bottom;
}

ClipperLib::IntPoint Scaled(const CDPoint& p) {
    return ClipperLib::IntPoint((ClipperLib::cInt)std::llround(p.x * kScale), (ClipperLib::cInt)std::llround(p.y * kScale));
}

// The peer's containment: box test, then PointInPolygon; a point on a boundary counts as inside.
int PeerInside(const Input& in, const CDPoint& p) {
    const ClipperLib::IntPoint q = Scaled(p);
    int parity = 0;
    for (size_t i = 0; i < in.paths.size(); i++) {
        if (!BoxHolds(in.boxes[i], q))
            continue;
        const int r = ClipperLib::PointInPolygon(q, in.paths[i]);
        if (r < 0)
            return 1;
        parity ^= r;
    }
    return parity;
}

void PointInSet(benchmark::State& state) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    const std::vector<CDPoint> pts = Probes(in, ProbeCount((int)state.range(1)));
    // The set's index is built by the second call on the unchanged set.
    in.rings.IsPointInIt(pts[0]);
    in.rings.IsPointInIt(pts[0]);
    int differ = 0, inside = 0;
    for (const CDPoint& p : pts) {
        const int ours = in.rings.IsPointInIt(p);
        differ += ours != PeerInside(in, p);
        inside += ours;
    }
    Describe(state, in);
    state.counters["inside"] = inside;
    state.counters["answers_differ"] = differ;
    if (differ > (int)pts.size() / 100) {
        state.SkipWithError("the set and the peer disagree on more than 1 % of the points");
        return;
    }
    int sink = 0;
    benchpair::Run(
        state,
        [&] {
            for (const CDPoint& p : pts)
                sink += in.rings.IsPointInIt(p);
        },
        [&] {
            for (const CDPoint& p : pts)
                sink += PeerInside(in, p);
        });
    benchmark::DoNotOptimize(sink);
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

// The peer of nesting: ring boxes in a uniform grid of about one ring per cell; each ring's holders are
// the rings whose box holds its box and whose outline holds its first point. outerOnly stops at the first
// holder.
struct GridNesting {
    std::vector<std::vector<int>> cells;
    ClipperLib::cInt left = 0, top = 0, size = 1;
    int across = 1, down = 1;

    void Build(const Input& in) {
        ClipperLib::cInt right = 0, bottom = 0;
        left = top = std::numeric_limits<ClipperLib::cInt>::max();
        right = bottom = std::numeric_limits<ClipperLib::cInt>::min();
        for (const auto& b : in.boxes) {
            left = std::min(left, b.left), top = std::min(top, b.top);
            right = std::max(right, b.right), bottom = std::max(bottom, b.bottom);
        }
        const double w = (double)(right - left) + 1, h = (double)(bottom - top) + 1;
        size = std::max<ClipperLib::cInt>(1, (ClipperLib::cInt)std::sqrt(w * h / std::max<size_t>(1, in.boxes.size())));
        across = (int)((right - left) / size) + 1;
        down = (int)((bottom - top) / size) + 1;
        cells.assign((size_t)across * down, {});
        for (size_t i = 0; i < in.boxes.size(); i++) {
            const auto& b = in.boxes[i];
            for (int y = (int)((b.top - top) / size); y <= (int)((b.bottom - top) / size); y++)
                for (int x = (int)((b.left - left) / size); x <= (int)((b.right - left) / size); x++)
                    cells[(size_t)y * across + x].push_back((int)i);
        }
    }
    // Depth of ring i and its smallest holder (-1 none); with outerOnly, depth 1 at the first holder.
    int Holders(const Input& in, int i, bool outerOnly, int& parent) const {
        parent = -1;
        if (in.paths[(size_t)i].empty())
            return 0;
        const ClipperLib::IntRect& a = in.boxes[(size_t)i];
        const ClipperLib::IntPoint q = in.paths[(size_t)i][0];
        const auto& cell = cells[(size_t)((q.Y - top) / size) * across + (size_t)((q.X - left) / size)];
        int depth = 0;
        for (int j : cell) {
            const auto& b = in.boxes[(size_t)j];
            if (j == i || b.left > a.left || b.right < a.right || b.top > a.top || b.bottom < a.bottom)
                continue;
            if (ClipperLib::PointInPolygon(q, in.paths[(size_t)j]) == 0)
                continue;
            depth++;
            if (outerOnly)
                return depth;
            if (parent < 0 || in.areas[(size_t)j] < in.areas[(size_t)parent])
                parent = j;
        }
        return depth;
    }
};

// The peer's ring boxes worked out again from its points, as Flatten works them out.
void PeerBoxes(Input& in) {
    for (size_t i = 0; i < in.paths.size(); i++)
        in.boxes[i] = BoxOf(in.paths[i]);
}

// boxesTimed: the peer works out its ring boxes within its timed part, as GetOutRing works out the rings'
// rectangles within its own.
void OuterRingsRow(benchmark::State& state, bool boxesTimed) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    GridNesting grid;
    std::vector<ClipperLib::Path> outer;
    auto peer = [&] {
        if (boxesTimed)
            PeerBoxes(in);
        grid.Build(in);
        outer.clear();
        int parent;
        for (int i = 0; i < (int)in.paths.size(); i++)
            if (grid.Holders(in, i, true, parent) == 0)
                outer.push_back(in.paths[(size_t)i]);
    };
    CRingArray ours;
    in.rings.GetOutRing(ours);
    peer();
    Describe(state, in);
    state.counters["outer"] = ours.GetRingNumbers();
    state.counters["peer_outer"] = (double)outer.size();
    if ((size_t)ours.GetRingNumbers() != outer.size()) {
        state.SkipWithError("GetOutRing and the grid found different outer rings");
        return;
    }
    benchpair::Run(
        state,
        [&] {
            CRingArray out;
            in.rings.GetOutRing(out);
            benchmark::DoNotOptimize(out.GetRingNumbers());
        },
        peer);
}

void OuterRings(benchmark::State& state) {
    OuterRingsRow(state, false);
}

void OuterRingsBoxesTimed(benchmark::State& state) {
    OuterRingsRow(state, true);
}

// The peer's ring boxes and areas from the points of its rings, as Flatten computes them; the nesting peer
// that measures its rings within its timed part writes them over the stored ones (the same values).
void MeasurePaths(Input& in) {
    PeerBoxes(in);
    for (size_t r = 0; r < in.paths.size(); r++)
        in.areas[r] = std::fabs(ClipperLib::Area(in.paths[r]));
}

// measure: the peer computes its ring boxes and areas from its points within its timed part, as
// GetPropInOut computes the rings' rectangles from their figures within its call.
void NestingRow(benchmark::State& state, bool measure) {
    Input& in = Get((int)state.range(0), (int)state.range(1));
    const int n = in.rings.GetRingNumbers();
    std::vector<int> parents((size_t)std::max(n, 1)), peerParents((size_t)std::max(n, 1));
    std::vector<int> depths((size_t)std::max(n, 1));
    GridNesting grid;
    auto peer = [&] {
        if (measure)
            MeasurePaths(in);
        grid.Build(in);
        for (int i = 0; i < n; i++)
            depths[(size_t)i] = grid.Holders(in, i, false, peerParents[(size_t)i]);
    };
    CWordArray levels;
    GetPropInOut(in.rings, levels, parents.data());
    peer();
    int differ = 0, nested = 0;
    for (int i = 0; i < n; i++) {
        differ += parents[(size_t)i] != peerParents[(size_t)i] || (int)levels[i] != depths[(size_t)i];
        nested += parents[(size_t)i] >= 0;
    }
    Describe(state, in);
    state.counters["nested"] = nested;
    state.counters["answers_differ"] = differ;
    if (differ) {
        state.SkipWithError("GetPropInOut and the grid nest the rings differently");
        return;
    }
    benchpair::Run(
        state,
        [&] {
            CWordArray l;
            GetPropInOut(in.rings, l, parents.data());
        },
        peer);
}

void Nesting(benchmark::State& state) {
    NestingRow(state, false);
}

void NestingPeerMeasures(benchmark::State& state) {
    NestingRow(state, true);
}

// Arguments: input (0 text, 1 plate), ring count.
#define QD_SIZES ArgsProduct({{0, 1}, {1000, 10000, 100000}})
BENCHMARK(PointInSet)->QD_SIZES->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsPointInItAfterChange)->QD_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(OuterRings)->QD_SIZES->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(OuterRingsBoxesTimed)->QD_SIZES->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Nesting)->QD_SIZES->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(NestingPeerMeasures)->QD_SIZES->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
