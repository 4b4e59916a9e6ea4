// Painting a drawing of 100 000 straight figures (25 000 small squares over a 1000 mm field) the way the
// edit view paints its element layer, into a memory bitmap of 1200 x 900 pixels, at the scale that fits
// the field and at 20 times that scale; beside Cairo (antialiasing off, 1 pixel lines) stroking the same
// polylines, already mapped to pixels, into an image of the same size, the way a skilled user draws many
// small shapes: each square's box tested against the image first, each square stroked on its own (one path
// for all squares makes Cairo's stroker work on one huge path). Before timing the row counts the pixels
// each side paints and those where the two differ (about 0.5 % of them: the two rasterise line ends a
// little differently), to show that both do the same work; then the two paint in turns (benchpair.h).
#include "colormanage.h"
#include "drawoutput.h"
#include "eleset.h"
#include "graphset.h"
#include "pathmanager.h"
#include "ringarray.h"

#include "benchpair.h"

#include <cairo.h>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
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

// The view's element layer painted into a memory bitmap.
class ViewPainter {
public:
    explicit ViewPainter(double zoom) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kWidth, kHeight);
        m_old = m_dc.SelectObject(&m_bitmap);
        SetView(m_out, zoom);
        m_visible = m_out.CPtoPP(CRect(0, 0, kWidth, kHeight));
    }
    ~ViewPainter() { m_dc.SelectObject(m_old); }
    void Paint(Drawing& drawing) {
        m_dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        drawing.set->DrawAllEle(&m_dc, &m_out, m_visible, 0, 1);
        if (CPathManager* paths = drawing.set->GetPathManager())
            paths->Draw(&m_dc, &m_out, m_visible);
    }
    // Whether each pixel was painted (not left white).
    std::vector<bool> Painted() {
        std::vector<bool> painted((size_t)kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                painted[(size_t)y * kWidth + x] = m_dc.GetPixel(x, y) != RGB(255, 255, 255);
        return painted;
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
    CDrawOutput m_out;
    CDRect m_visible;
};

// Cairo stroking the same polylines, mapped to pixels beforehand.
class CairoPainter {
public:
    CairoPainter(Drawing& drawing, double zoom) {
        CDrawOutput out;
        SetView(out, zoom);
        for (const auto& square : drawing.squares) {
            std::vector<CPoint> line;
            for (const CDPoint& p : square)
                line.push_back(out.PPtoCP(p));
            line.push_back(line.front());
            CRect box(line[0].x, line[0].y, line[0].x, line[0].y);
            for (const CPoint& q : line) {
                box.left = std::min(box.left, q.x), box.right = std::max(box.right, q.x);
                box.top = std::min(box.top, q.y), box.bottom = std::max(box.bottom, q.y);
            }
            m_lines.push_back(line);
            m_boxes.push_back(box);
        }
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        m_cr = cairo_create(m_surface);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(m_cr, 1.0);
    }
    ~CairoPainter() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    void Paint() {
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        cairo_set_source_rgb(m_cr, 1, 0, 0);
        for (size_t k = 0; k < m_lines.size(); ++k) {
            const CRect& b = m_boxes[k];
            if (b.right < -1 || b.bottom < -1 || b.left > kWidth || b.top > kHeight)
                continue;
            const auto& line = m_lines[k];
            cairo_move_to(m_cr, line[0].x + 0.5, line[0].y + 0.5);
            for (size_t i = 1; i < line.size(); ++i)
                cairo_line_to(m_cr, line[i].x + 0.5, line[i].y + 0.5);
            cairo_stroke(m_cr);
        }
        cairo_surface_flush(m_surface);
    }
    std::vector<bool> Painted() {
        std::vector<bool> painted((size_t)kWidth * kHeight);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        for (int y = 0; y < kHeight; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
            for (int x = 0; x < kWidth; ++x)
                painted[(size_t)y * kWidth + x] = (row[x] & 0xFFFFFF) != 0xFFFFFF;
        }
        return painted;
    }

private:
    std::vector<std::vector<CPoint>> m_lines;
    std::vector<CRect> m_boxes; // of each polyline, in pixels
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

// Both sides paint once and their pixels are compared; then they paint in turns.
void ViewPaint(benchmark::State& state) {
    Drawing& drawing = TheDrawing();
    ViewPainter view((double)state.range(0));
    CairoPainter cairo(drawing, (double)state.range(0));
    view.Paint(drawing);
    cairo.Paint();
    const std::vector<bool> a = view.Painted(), b = cairo.Painted();
    double onA = 0, onB = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        onA += a[i], onB += b[i], differ += a[i] != b[i];
    state.counters["view_px"] = onA;
    state.counters["cairo_px"] = onB;
    state.counters["differ_px"] = differ;
    if (differ > 0.02 * std::max(onA, onB)) {
        state.SkipWithError("the view and Cairo paint different pixels");
        return;
    }
    benchpair::Run(state, [&] { view.Paint(drawing); }, [&] { cairo.Paint(); });
}
BENCHMARK(ViewPaint)->Arg(1)->Arg(20)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
