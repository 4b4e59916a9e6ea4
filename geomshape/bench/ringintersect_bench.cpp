// Ring set intersections and closed-ring cutting on a text-like set: 500 letter shapes in 20 lines, each an
// outline of four Beziers and two segments with a hole of four Beziers (1000 rings), set so tightly that
// each letter overlaps the next. The counters tell the points found and the rings kept.
#include "ringarray.h"
#include "ringintersect.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLetters = 500;
constexpr int kPerLine = 25;
constexpr double kAdvance = 9.0; // letter pitch (mm); a letter is 10 wide, so neighbours overlap
constexpr double kLeading = 16.0;

// Appends one closed loop of four Beziers round the box, from its left middle, with a flat bottom for the
// outline (two segments) so that the loop mixes kinds as glyph outlines do.
void AddLoop(CRingArray& set, double l, double t, double w, double h, bool flatBottom) {
    const double k = 0.5523; // Bezier handle length of a quarter ellipse, as a share of the semi-axis
    const double cx = l + w / 2, cy = t + h / 2, rx = w / 2, ry = h / 2;
    CFigureArray figs(16 * (int)sizeof(tagFIGURE));
    auto bez = [&](CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
        tagFIGURE f;
        f.type = FIG_BEZIER;
        f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
        figs.Add(f);
    };
    auto line = [&](CDPoint a, CDPoint d) {
        tagFIGURE f;
        f.type = FIG_LINE;
        f.pt[0] = a, f.pt[3] = d;
        figs.Add(f);
    };
    const CDPoint left(cx - rx, cy), top(cx, cy - ry), right(cx + rx, cy), bottom(cx, cy + ry);
    bez(left, CDPoint(cx - rx, cy - k * ry), CDPoint(cx - k * rx, cy - ry), top);
    bez(top, CDPoint(cx + k * rx, cy - ry), CDPoint(cx + rx, cy - k * ry), right);
    if (flatBottom) {
        line(right, CDPoint(cx + rx, cy + ry));
        line(CDPoint(cx + rx, cy + ry), bottom);
    } else {
        bez(right, CDPoint(cx + rx, cy + k * ry), CDPoint(cx + k * rx, cy + ry), bottom);
    }
    bez(bottom, CDPoint(cx - k * rx, cy + ry), CDPoint(cx - rx, cy + k * ry), left);
    set.AddNewRing(figs);
}

CRingArray& TextSet() {
    static CRingArray set;
    if (set.GetRingNumbers() == 0) {
        for (int i = 0; i < kLetters; i++) {
            double l = (i % kPerLine) * kAdvance, t = (i / kPerLine) * kLeading;
            AddLoop(set, l, t, 10, 14, true);
            AddLoop(set, l + 3, t + 4, 4, 6, false);
        }
    }
    return set;
}

void BM_CalcRingArrayMutualIntersect(benchmark::State& state) {
    CRingArray& set = TextSet();
    CDPointArray points;
    for (auto _ : state) {
        CalcRingArrayMutualIntersect(set, points);
        benchmark::DoNotOptimize(points.GetData());
    }
    state.counters["points"] = (double)points.GetSize();
}
BENCHMARK(BM_CalcRingArrayMutualIntersect)->Unit(benchmark::kMillisecond);

// The rectangle cuts through the middle of the text block on all four sides.
void BM_CutCloseRing(benchmark::State& state) {
    CRingArray& set = TextSet();
    int rings = 0;
    for (auto _ : state) {
        CRingArray out;
        CDRect rect(50.5, 40.5, 170.5, 250.5);
        set.CutCloseRing(out, rect);
        rings = out.GetRingNumbers();
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_CutCloseRing)->Unit(benchmark::kMillisecond);

} // namespace
