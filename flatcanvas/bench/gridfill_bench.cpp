// The grid fill of the path design view: an A4 region with 30 letter-shaped holes hatched at spacings of
// 4, 1 and 0.25 mm with 0.1 mm bars taken out of it. BM_GridFill runs the whole fill (hatch, bars,
// difference, rings written back); BM_ClipperDifference only subtracts the same bars from the same
// region in Clipper, both converted once beforehand, so the ratio of the two is what the fill adds.
#include "shapemerge.h"
#include "truetypering.h"
#include "viewpathdesign.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <string>

namespace {

constexpr double BAR_WIDTH = 0.1;

// A4 with three rows of ten letters, about 15 mm high.
CRingArray& Region() {
    static CRingArray rings;
    if (rings.GetRingNumbers() == 0) {
        rings.AddRectangle(CDPoint(0, 0), CDPoint(210, 297), 0);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateFont(100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        CFont* old = dc.SelectObject(&font);
        CRingArray letters;
        const std::string rows[] = {"ABDEGOPQRS", "abdegopqRS", "0468BDOPQ9"};
        for (int row = 0; row < 3; ++row) {
            std::string text = rows[row];
            POINT origin{0, row * 400};
            GetEnglishTTFTextBorder(letters, &dc, origin, text.data(), (int)text.size());
        }
        dc.SelectObject(old);
        // Spread the letters over the page: font units to millimetres, then inside the margins.
        letters.Stretch(CDPoint(0, 0), 0.15, 0.15);
        letters.MoveGraph(20, 40, 0);
        rings.Add(letters);
    }
    return rings;
}

ClipperLib::Paths ToPaths(CRingArray& rings) {
    CRingArray lines;
    CWordArray source;
    GetLineRing(lines, source, rings, SHAPEMERGE_FLAT_STEP);
    ClipperLib::Paths paths;
    for (int r = 0; r < lines.GetRingNumbers(); r++) {
        ClipperLib::Path path;
        for (int k = 0; k < lines.GetRingFigureNumber(r); k++) {
            const CDPoint p = lines.GetFigure(r, k).pt[0];
            path.push_back(ClipperLib::IntPoint(std::llround(p.x / SHAPEMERGE_UNIT),
                                                std::llround(p.y / SHAPEMERGE_UNIT)));
        }
        paths.push_back(path);
    }
    return paths;
}

void BM_GridFill(benchmark::State& state) {
    const double spacing = (double)state.range(0) / 100.0;
    CRingArray& region = Region();
    CViewPathDesign view;
    int rings = 0;
    for (auto _ : state) {
        CRingArray out;
        view.GridFill(out, region, 0, 0, BAR_WIDTH, 0, spacing);
        rings = out.GetRingNumbers();
    }
    state.counters["rings"] = rings;
}
BENCHMARK(BM_GridFill)->Arg(400)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_ClipperDifference(benchmark::State& state) {
    const double spacing = (double)state.range(0) / 100.0;
    CRingArray& region = Region();
    // The same hatch lines as the fill's, widened the same way.
    CViewPathDesign view;
    CRingArray hatch;
    view.GridFill(hatch, region, 0, 0, 0, 0, spacing);
    CRingArray bars;
    ChangeGraphSpace(bars, hatch, BAR_WIDTH, 0, 0);
    const ClipperLib::Paths subject = ToPaths(region);
    const ClipperLib::Paths clip = ToPaths(bars);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(subject, ClipperLib::ptSubject, true);
        c.AddPaths(clip, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(tree.Total());
    }
}
BENCHMARK(BM_ClipperDifference)->Arg(400)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
