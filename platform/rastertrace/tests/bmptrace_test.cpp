// Tracing of marked cells: outlines, centre lines, and the closing and smoothing of chains.
#include "bmptrace.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "truetypering.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A zero-filled cell buffer of (w + 2) x (h + 2) bytes with the pixels where marked(x, y) holds.
class Cells {
public:
    Cells(int w, int h, const std::function<bool(int, int)>& marked) : w(w), h(h) {
        handle = GlobalAlloc(GHND, (SIZE_T)(w + 2) * (h + 2));
        auto* p = static_cast<BYTE*>(GlobalLock(handle));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[(size_t)(y + 1) * (w + 2) + x + 1] = marked(x, y) ? 1 : 0;
        GlobalUnlock(handle);
    }
    ~Cells() { GlobalFree(handle); }
    int w, h;
    HGLOBAL handle;
};

// The points of a ring, flattened finely.
std::vector<CDPoint> RingPoints(const CRingArray& rings, int ring) {
    CFigureArray figures;
    rings.GetRing(figures, ring);
    CDPointArray points;
    GetLinePointArray(points, figures, 0.1, 0);
    std::vector<CDPoint> out;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        out.push_back(points[i]);
    return out;
}

double DistanceToSegment(CDPoint p, CDPoint a, CDPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST(BmpTrace, OutlinesOfAreasAndHoles) {
    // A square frame: the outer edge and the hole's edge, at the pixels' edges.
    Cells frame(20, 20, [](int x, int y) {
        const bool outer = x >= 2 && x < 18 && y >= 3 && y < 17;
        const bool hole = x >= 7 && x < 13 && y >= 8 && y < 12;
        return outer && !hole;
    });
    for (int lines : {0, 1}) {
        SCOPED_TRACE(lines);
        CRingArray rings;
        ASSERT_EQ(NewBmpTrace(nullptr, rings, frame.handle, 22, 22, 0, 1.0f, lines, TRACE_UNIT_PIXEL), 2);
        ASSERT_EQ(rings.GetRingNumbers(), 2);
        const CDRect outer = rings.GetOutRect();
        EXPECT_NEAR(outer.left, 2, 1e-4);
        EXPECT_NEAR(outer.right, 18, 1e-4);
        EXPECT_NEAR(std::min(outer.top, outer.bottom), 3, 1e-4);
        EXPECT_NEAR(std::max(outer.top, outer.bottom), 17, 1e-4);
        EXPECT_EQ(rings.IsClose(), 1);
        for (int f = 0; lines && f < rings.m_FigureArray.GetSizes(); ++f)
            EXPECT_EQ(rings.m_FigureArray.GetAt(f).type, FIG_LINE);
    }

    // Specks up to the dropped size vanish.
    Cells specks(20, 20, [](int x, int y) { return (x == 3 && y == 3) || (x >= 10 && x < 14 && y >= 10 && y < 14); });
    CRingArray rings;
    EXPECT_EQ(NewBmpTrace(nullptr, rings, specks.handle, 22, 22, 2.0f, 1.0f, 0, TRACE_UNIT_PIXEL), 1);
}

// The shortest distance from p to the figures of the rings.
double DistanceToRings(const CRingArray& rings, CDPoint p) {
    double best = 1e300;
    for (int f = 0; f < rings.m_FigureArray.GetSizes(); ++f)
        best = std::min(best, GetDistToFigure(p, rings.m_FigureArray.GetAt(f)));
    return best;
}

TEST(BmpTrace, AGlyphDrawnIntoAPictureTracesBackToItsOutline) {
    // The letter's outline (holes included) drawn into a picture, and its pixels traced.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont font;
    font.CreateFont(160, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
    CFont* oldFont = dc.SelectObject(&font);
    CRingArray glyph;
    ASSERT_EQ(GetTTFStringBorder(glyph, &dc, POINT{0, 0}, CString("B")), 1);
    dc.SelectObject(oldFont);
    ASSERT_GE(glyph.GetRingNumbers(), 3); // the outside and two holes
    const CDRect box = glyph.GetOutRect();
    const CDPoint origin(std::min(box.left, box.right) - 5, std::min(box.top, box.bottom) - 5);
    const int w = (int)box.Width() + 10, h = (int)box.Height() + 10;

    // Filled by rows: a pixel is marked when its centre lies inside (even-odd) the finely flattened rings.
    std::vector<std::pair<CDPoint, CDPoint>> edges;
    for (int r = 0; r < glyph.GetRingNumbers(); ++r) {
        std::vector<CDPoint> points = RingPoints(glyph, r);
        for (size_t k = 0; k + 1 < points.size(); ++k)
            edges.push_back({points[k], points[k + 1]});
    }
    std::vector<std::vector<double>> crossings((size_t)h);
    for (int y = 0; y < h; ++y) {
        const double cy = origin.y + y + 0.5;
        for (const auto& [p, q] : edges)
            if ((p.y <= cy) != (q.y <= cy))
                crossings[(size_t)y].push_back(p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    Cells cells(w, h, [&](int x, int y) {
        const double cx = origin.x + x + 0.5;
        int left = 0;
        for (double c : crossings[(size_t)y])
            left += c < cx;
        return left % 2 == 1;
    });

    CRingArray traced;
    ASSERT_EQ(NewBmpTrace(nullptr, traced, cells.handle, w + 2, h + 2, 2, 1.0f, 0, TRACE_UNIT_PIXEL),
              glyph.GetRingNumbers());
    traced.MoveGraph(origin.x, origin.y, 0);
    for (int r = 0; r < traced.GetRingNumbers(); ++r)
        for (CDPoint p : RingPoints(traced, r))
            EXPECT_LT(DistanceToRings(glyph, p), 1.0) << p.x << ", " << p.y;
    for (int r = 0; r < glyph.GetRingNumbers(); ++r)
        for (CDPoint p : RingPoints(glyph, r))
            EXPECT_LT(DistanceToRings(traced, p), 1.0) << p.x << ", " << p.y;
}

TEST(BmpTrace, RefusesBuffersThatDoNotHoldTheCells) {
    Cells small(4, 4, [](int, int) { return true; });
    CRingArray rings;
    rings.AddLine(CDPoint(0, 0), CDPoint(1, 1));
    const struct {
        HGLOBAL cells;
        int width, height, unit;
    } cases[] = {
        {nullptr, 6, 6, 1}, {small.handle, 7, 6, 1}, {small.handle, 6, 6, 2}, {small.handle, 2, 6, 1},
        {small.handle, -6, -6, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewBmpTrace(nullptr, rings, c.cells, c.width, c.height, 0, 1, 0, c.unit), -1);
        EXPECT_EQ(BmpThinning(nullptr, rings, c.cells, c.width, c.height, 0, 1, 0, 0, c.unit), -1);
    }
    EXPECT_EQ(rings.GetRingNumbers(), 1);
}

// The layer's limit of how large a picture may be holds for the cells (less their border) too: at the
// limit a square traces, one pixel past it nothing is read.
TEST(BmpTrace, TracesPicturesUpToTheLayersLimitAndRefusesOnePixelPast) {
    const ScopedDibLimits limits(DibLimits{64, MachineDibLimits().bytes});
    Cells atLimit(8, 8, [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; });
    Cells past(65, 1, [](int x, int) { return x > 10 && x < 20; });
    CRingArray rings;
    EXPECT_EQ(NewBmpTrace(nullptr, rings, atLimit.handle, 10, 10, 0, 1, 1, 1), 1);
    EXPECT_GE(BmpThinning(nullptr, rings, atLimit.handle, 10, 10, 0, 1, 0, 0, 1), 0);
    const int before = rings.GetRingNumbers();
    EXPECT_EQ(NewBmpTrace(nullptr, rings, past.handle, 67, 3, 0, 1, 1, 1), -1);
    EXPECT_EQ(BmpThinning(nullptr, rings, past.handle, 67, 3, 0, 1, 0, 0, 1), -1);
    EXPECT_EQ(rings.GetRingNumbers(), before);
}

TEST(BmpThinning, CentreLinesOfStrokesLoopsAndBranches) {
    // A bar 5 cells high: one open chain along its middle row's centres.
    Cells bar(40, 11, [](int x, int y) { return x >= 5 && x < 35 && y >= 3 && y < 8; });
    CRingArray rings;
    ASSERT_EQ(BmpThinning(nullptr, rings, bar.handle, 42, 13, 0, 0.5f, 0, 0, TRACE_UNIT_PIXEL), 1);
    for (CDPoint p : RingPoints(rings, 0))
        EXPECT_NEAR(p.y, 5.5, 0.6);
    EXPECT_GT(GetLineLength(rings.m_FigureArray), 20);
    EXPECT_EQ(rings.IsClose(), 0);

    // A square frame 3 cells wide: one closed chain round its middle.
    Cells frame(30, 30, [](int x, int y) {
        return x >= 2 && x < 28 && y >= 2 && y < 28 && !(x >= 5 && x < 25 && y >= 5 && y < 25);
    });
    rings.RemoveAll();
    ASSERT_EQ(BmpThinning(nullptr, rings, frame.handle, 32, 32, 0, 0.5f, 0, 0, TRACE_UNIT_PIXEL), 1);
    EXPECT_EQ(rings.IsClose(), 1);
    for (CDPoint p : RingPoints(rings, 0)) {
        const double d = std::min(std::min(std::fabs(p.x - 3.5), std::fabs(p.x - 26.5)),
                                  std::min(std::fabs(p.y - 3.5), std::fabs(p.y - 26.5)));
        EXPECT_LT(d, 1.01) << p.x << ", " << p.y;
    }

    // A T: the bar and the stem meet at a branch point; a short count keeps the stem, a long one cuts it,
    // and dropping short chains takes nothing that is long.
    auto tee = [](int x, int y) { return (y >= 2 && y < 5 && x >= 2 && x < 58) || (x >= 29 && x < 32 && y >= 2 && y < 14); };
    Cells t(60, 16, tee);
    for (const auto& c : {std::pair{0, 3}, std::pair{5, 3}, std::pair{15, 2}}) {
        rings.RemoveAll();
        BmpThinning(nullptr, rings, t.handle, 62, 18, 0, 0.5f, 0, c.first, TRACE_UNIT_PIXEL);
        int longOnes = 0;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            CFigureArray ring;
            rings.GetRing(ring, r);
            longOnes += GetLineLength(ring) > 4;
        }
        EXPECT_EQ(longOnes, c.second) << "count " << c.first;
    }
}

TEST(BmpThinning, AStrokesCentreLineFollowsItsAxis) {
    // A stroke 24 cells wide (1 mm at 600 dots per inch) along a slanted axis, thinned with and without
    // curve fitting: every point of the centre line lies within half the width of the axis.
    const CDPoint a(20.5, 30.5), b(260.5, 150.5);
    const double half = 12;
    Cells stroke(300, 200, [&](int x, int y) { return DistanceToSegment(CDPoint(x + 0.5, y + 0.5), a, b) <= half; });
    for (int fit : {0, 1}) {
        SCOPED_TRACE(fit);
        CRingArray rings;
        ASSERT_GE(BmpThinning(nullptr, rings, stroke.handle, 302, 202, 3, 1.0f, fit, 30, TRACE_UNIT_PIXEL), 1);
        double longest = 0;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            CFigureArray ring;
            rings.GetRing(ring, r);
            longest = std::max(longest, GetLineLength(ring));
            for (CDPoint p : RingPoints(rings, r))
                EXPECT_LT(DistanceToSegment(p, a, b), half) << p.x << ", " << p.y;
        }
        EXPECT_GT(longest, 0.8 * std::hypot(b.x - a.x, b.y - a.y) - 2 * half);
    }
}

TEST(CloseAndSmooth, JoinsNearEndsClosesLoopsAndDropsStubs) {
    CRingArray rings;
    CDPointArray first, second, stub, near;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10)})
        first.Add(p);
    // The second piece starts near the end of the first, and its own end comes back near its start.
    for (CDPoint p : {CDPoint(10.2, 10.1), CDPoint(0, 10), CDPoint(0, 0.3)})
        second.Add(p);
    for (CDPoint p : {CDPoint(50, 50), CDPoint(50.5, 50)})
        stub.Add(p);
    for (CDPoint p : {CDPoint(100, 0), CDPoint(120, 0), CDPoint(120, 20), CDPoint(100, 0.4)})
        near.Add(p);
    rings.AddPolyline(first);
    rings.AddPolyline(second);
    rings.AddPolyline(stub);
    rings.AddPolyline(near);
    ASSERT_EQ(CloseAndSmoothRingArray(rings, 0.5, 3.0), 2);
    for (int r = 0; r < 2; ++r) {
        CFigureArray ring;
        rings.GetRing(ring, r);
        const CDPoint s = ring.GetAt(0).pt[0], e = ring.GetAt(ring.GetSizes() - 1).pt[3];
        EXPECT_EQ(s.x, e.x);
        EXPECT_EQ(s.y, e.y);
    }
    // The joined square keeps its size.
    const CDRect box = rings.GetOutRect();
    EXPECT_NEAR(box.left, 0, 0.2);
    EXPECT_NEAR(box.right, 120, 0.2);

    // Ends beyond the distance stay apart; a long open piece stays open.
    CRingArray apart;
    CDPointArray l1, l2;
    l1.Add(CDPoint(0, 0));
    l1.Add(CDPoint(10, 0));
    l2.Add(CDPoint(11, 0));
    l2.Add(CDPoint(20, 0));
    apart.AddPolyline(l1);
    apart.AddPolyline(l2);
    EXPECT_EQ(CloseAndSmoothRingArray(apart, 0.5, 3.0), 2);
    EXPECT_EQ(apart.IsClose(), 0);
}

} // namespace
