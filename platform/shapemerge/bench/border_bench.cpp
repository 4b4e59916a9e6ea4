// Borders of letter outlines: a text of 1000 glyphs (no spaces) in a TrueType font, about 5 mm high,
// offset by a 0.1 mm width with round corners. BM_GetBorderData runs the whole call (flattening, grid
// conversion, offset, writing the rings back); BM_ClipperOffsetAlone runs only Clipper's offset on the
// same polygons, flattened and converted once beforehand, so the ratio of the two is what the layer adds.
#include "shapemerge.h"

#include "truetypering.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <string>

namespace {

// Font units to millimetres: a 100-unit font becomes about 5 mm high.
constexpr double FONT_SCALE = 0.05;
constexpr double WIDTH = 0.1;

CRingArray& Text() {
    static CRingArray rings;
    if (rings.GetRingNumbers() == 0) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateFont(100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        CFont* old = dc.SelectObject(&font);
        const std::string line =
            "ThequickbrownfoxjumpsoverthelazydogPACKMYBOXWITHFIVEDOZENLIQUORJUGS0123456789";
        for (int row = 0; row < 20; row++) {
            std::string text;
            while (text.size() < 50)
                text += line.substr((row * 7 + text.size()) % line.size(), 1);
            POINT origin{0, row * 120};
            GetEnglishTTFTextBorder(rings, &dc, origin, text.data(), (int)text.size());
        }
        dc.SelectObject(old);
        rings.Stretch(CDPoint(0, 0), FONT_SCALE, FONT_SCALE);
    }
    return rings;
}

void BM_GetBorderData(benchmark::State& state) {
    CRingArray& text = Text();
    for (auto _ : state) {
        CRingArray out;
        benchmark::DoNotOptimize(GetBorderData(nullptr, out, text, WIDTH, 0, 1));
    }
    state.counters["rings"] = text.GetRingNumbers();
}
BENCHMARK(BM_GetBorderData)->Unit(benchmark::kMillisecond);

void BM_ClipperOffsetAlone(benchmark::State& state) {
    CRingArray& text = Text();
    CRingArray lines;
    CWordArray source;
    GetLineRing(lines, source, text, SHAPEMERGE_FLAT_STEP);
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
    ClipperLib::SimplifyPolygons(paths, ClipperLib::pftEvenOdd);
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset(2.0, SHAPEMERGE_FLAT_STEP / SHAPEMERGE_UNIT);
        offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::PolyTree tree;
        offset.Execute(tree, -WIDTH / 2 / SHAPEMERGE_UNIT);
        benchmark::DoNotOptimize(tree.Total());
    }
}
BENCHMARK(BM_ClipperOffsetAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
