// Rectangle clip: CRingArray::CutCloseRing of text-like rings beside the Clipper library intersecting the
// same rings (even-odd) with the same rectangle.
//
// Input: 500 letter shapes in 20 lines (outlines of Beziers and segments, each with a hole of Beziers,
// 1000 rings, neighbours overlapping), flattened once (0.01 mm) to segments that both sides receive; the
// rectangle cuts through the block on all four sides. Before timing the two results are compared: the sums
// of their rings' areas agree within 0.25 % (the ring counts differ a little where the two split rings that
// touch differently; both are given). The sides run in turns (benchpair.h).
#include "ringarray.h"

#include "benchfill.h"
#include "benchpair.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kClipScale = 1e4; // Clipper units per mm

struct ClipInput {
    CRingArray rings; // segments
    ClipperLib::Paths paths;
};

ClipInput& TheInput() {
    static ClipInput made;
    if (made.rings.GetRingNumbers() == 0) {
        CRingArray curves;
        benchfill::LoopLetters(curves, 500, 25, 9.0, 16.0);
        CWordArray source;
        GetLineRing(made.rings, source, curves, 0.01);
        for (int r = 0; r < made.rings.GetRingNumbers(); r++) {
            ClipperLib::Path path;
            for (int i = 0; i < made.rings.GetRingFigureNumber(r); i++) {
                const CDPoint p = made.rings.GetFigure(r, i).pt[0];
                path.emplace_back((ClipperLib::cInt)std::llround(p.x * kClipScale),
                                  (ClipperLib::cInt)std::llround(p.y * kClipScale));
            }
            made.paths.push_back(std::move(path));
        }
    }
    return made;
}

const CDRect kRect(50.5, 40.5, 170.5, 250.5);

void ClipEach(const ClipInput& in, ClipperLib::Clipper& c, ClipperLib::Paths& out) {
    using namespace ClipperLib;
    const Path rect = {IntPoint((cInt)(kRect.left * kClipScale), (cInt)(kRect.top * kClipScale)),
                       IntPoint((cInt)(kRect.right * kClipScale), (cInt)(kRect.top * kClipScale)),
                       IntPoint((cInt)(kRect.right * kClipScale), (cInt)(kRect.bottom * kClipScale)),
                       IntPoint((cInt)(kRect.left * kClipScale), (cInt)(kRect.bottom * kClipScale))};
    c.Clear();
    c.AddPaths(in.paths, ptSubject, true);
    c.AddPath(rect, ptClip, true);
    c.Execute(ctIntersection, out, pftEvenOdd, pftEvenOdd);
}

double RingsArea(CRingArray& rings) {
    double sum = 0;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        double a = 0;
        for (int i = 0; i < rings.GetRingFigureNumber(r); i++) {
            const tagFIGURE f = rings.GetFigure(r, i);
            a += f.pt[0].x * f.pt[3].y - f.pt[3].x * f.pt[0].y;
        }
        sum += std::fabs(a) / 2;
    }
    return sum;
}

void RectClip(benchmark::State& state) {
    ClipInput& in = TheInput();
    ClipperLib::Clipper c;
    ClipperLib::Paths theirs;
    CRingArray ours;
    CDRect rect = kRect;
    in.rings.CutCloseRing(ours, rect);
    ClipEach(in, c, theirs);
    double theirArea = 0;
    for (const auto& p : theirs)
        theirArea += std::fabs(ClipperLib::Area(p)) / (kClipScale * kClipScale);
    const double ourArea = RingsArea(ours);
    state.counters["rings"] = ours.GetRingNumbers();
    state.counters["peer_rings"] = (double)theirs.size();
    state.counters["area_mm2"] = ourArea;
    state.counters["peer_area_mm2"] = theirArea;
    if (std::fabs(ourArea - theirArea) > 0.0025 * theirArea) {
        const std::string why = "CutCloseRing and Clipper differ: " + std::to_string(ours.GetRingNumbers()) +
                                " and " + std::to_string(theirs.size()) + " rings, " + std::to_string(ourArea) +
                                " and " + std::to_string(theirArea) + " mm2";
        state.SkipWithError(why.c_str());
        return;
    }
    benchpair::Run(
        state,
        [&] {
            CRingArray out;
            CDRect r = kRect;
            in.rings.CutCloseRing(out, r);
            benchmark::DoNotOptimize(out.GetRingNumbers());
        },
        [&] { ClipEach(in, c, theirs); });
}
BENCHMARK(RectClip)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
