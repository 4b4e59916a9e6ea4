// Painting a drawing of 100 000 straight figures (25 000 small squares over a 1000 mm field) the way the
// edit view paints its element layer, into a memory bitmap of 1200 x 900 pixels, at the scale that fits
// the field and at 20 times that scale; beside Cairo (antialiasing off, 1 pixel lines) stroking the same
// polylines, already mapped to pixels, into an image of the same size.
#include "colormanage.h"
#include "drawoutput.h"
#include "eleset.h"
#include "graphset.h"
#include "pathmanager.h"
#include "ringarray.h"

#include <cairo.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1200, kHeight = 900;
constexpr int kSquares = 25000;
constexpr double kField = 1000.0; // mm
constexpr double kFitScale = 0.9 * kHeight / (4.0 * kField);

struct Drawing {
    Drawing() {
        tagCOLORSET colours;
        tagDesignPalette palette;
        CColorManage::GetDefaultColorSet(colours);
        CColorManage::GetDefaultPalette(palette);
        set = std::make_unique<CEleSet>(CColorManage(colours, palette));
        std::mt19937 random(87);
        std::uniform_real_distribution<double> at(0, kField - 5), side(0.5, 5);
        for (int i = 0; i < kSquares; ++i) {
            const double x = at(random), y = at(random), s = side(random);
            const CDPoint p[4] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
            CRingArray rings;
            for (int k = 0; k < 4; ++k)
                rings.AddLine(p[k], p[(k + 1) % 4]);
            squares.push_back({p[0], p[1], p[2], p[3]});
            CDRect rect = rings.GetOutRect();
            tagELEATTRIBUTE attr;
            attr.color = 1;
            const int index = MorGetGraphSet(set.get())->AddRingArray(0, rings, rect, &attr, 1, 14);
            set->AddAnEle(MorGetGraphSetIndex(set.get()), index, 0, 0);
        }
    }
    std::unique_ptr<CEleSet> set;
    std::vector<std::vector<CDPoint>> squares;
};

Drawing& TheDrawing() {
    static Drawing drawing;
    return drawing;
}

// Scale 0: the field fits; otherwise 20 times that, about the field's centre.
void SetView(CDrawOutput& out, double zoom) {
    out.SetDeviceRes(300, 1200); // 4 pixels per millimetre
    out.SetYAxisDrct(1);
    out.SetShowScale(kFitScale * zoom);
    const double mmPerPixel = 1.0 / (4.0 * kFitScale * zoom);
    out.SetClientOrg(CDPoint(kField / 2 - kWidth / 2 * mmPerPixel, kField / 2 - kHeight / 2 * mmPerPixel));
}

void BM_ViewPaint(benchmark::State& state) {
    Drawing& drawing = TheDrawing();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    CDrawOutput out;
    SetView(out, (double)state.range(0));
    CDRect visible = out.CPtoPP(CRect(0, 0, kWidth, kHeight));
    for (auto _ : state) {
        dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        drawing.set->DrawAllEle(&dc, &out, visible, 0, 1);
        if (CPathManager* paths = drawing.set->GetPathManager())
            paths->Draw(&dc, &out, visible);
    }
    dc.SelectObject(old);
}
BENCHMARK(BM_ViewPaint)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CairoStroke(benchmark::State& state) {
    Drawing& drawing = TheDrawing();
    CDrawOutput out;
    SetView(out, (double)state.range(0));
    // The same polylines, mapped to pixels beforehand.
    std::vector<std::vector<CPoint>> lines;
    for (const auto& square : drawing.squares) {
        std::vector<CPoint> line;
        for (const CDPoint& p : square)
            line.push_back(out.PPtoCP(p));
        line.push_back(line.front());
        lines.push_back(line);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        for (const auto& line : lines) {
            cairo_move_to(cr, line[0].x + 0.5, line[0].y + 0.5);
            for (size_t i = 1; i < line.size(); ++i)
                cairo_line_to(cr, line[i].x + 0.5, line[i].y + 0.5);
        }
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoStroke)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
