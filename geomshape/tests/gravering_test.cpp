// Engraving hatch fill: the hatch frame, the piece index, the sweep and the hatch line output.
#include "graveringarray.h"
#include "ringcontain.h"
#include "ringcontaintestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using ringtest::AddBox;
using ringtest::AddPolygon;

// The fill regions of the tables, as drawings (not yet in the hatch frame).
void Square(CRingArray& s) { AddBox(s, 0, 10, 10, 0); }
void SquareWithHole(CRingArray& s) {
    AddBox(s, 0, 10, 10, 0);
    AddBox(s, 3, 7, 7, 3);
}
// A rounded rectangle and a circular hole, as the pure rings of lines and Beziers that a fill receives.
void RingWithArcs(CRingArray& s) {
    CRingArray curved;
    curved.AddRdRect(CDPoint(0, 0), CDPoint(12, 8), 2, 0, 0);
    curved.AddEllipse(CDPoint(6, 4), 2, 2, 0);
    s.AddPure(curved);
}

struct Region {
    const char* name;
    std::function<void(CRingArray&)> build;
    double area;
};
const Region kRegions[] = {
    {"square", Square, 100},
    {"square with hole", SquareWithHole, 84},
    {"rounded ring with round hole", RingWithArcs, 96 - (4 - 3.14159265) * 4 - 3.14159265 * 4},
};
const double kAngles[] = {0, 45, 90, 137};

double Len(const CDPoint& a, const CDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(GraveFill, EverySegmentInsideAndOnExactSpacing) {
    const double step = 0.25;
    for (const Region& r : kRegions) {
        for (double deg : kAngles) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(deg));
            CRingArray drawing;
            r.build(drawing);
            CGraveRingArray g;
            g.SetGraveAngle(deg);
            g.Add(drawing);
            CDPointArray out;
            CWordArray counts;
            ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 1);
            ASSERT_GT(counts.GetSize(), 0);
            double total = 0;
            INT_PTR at = 0;
            for (INT_PTR k = 0; k < counts.GetSize(); k++) {
                ASSERT_EQ(counts[k], 2);
                const CDPoint a = out[at], b = out[at + 1];
                at += 2;
                total += Len(a, b);
                const CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                EXPECT_EQ(drawing.IsPointInIt(mid), 1) << mid.x << "," << mid.y;
                // Back in the hatch frame, both ends lie on one scan line, a multiple of the step.
                const CDPoint ha = a.GetRotate(g.m_dGraveAngle), hb = b.GetRotate(g.m_dGraveAngle);
                EXPECT_NEAR(ha.y, hb.y, 1e-9);
                EXPECT_NEAR(ha.y / step, std::round(ha.y / step), 1e-6);
            }
            EXPECT_EQ(at, out.GetSize());
            // Hatch length times spacing approximates the area.
            EXPECT_NEAR(total * step, r.area, 0.05 * r.area);
        }
    }
}

TEST(GraveFill, ScanLinesThroughVerticesAndTangents) {
    struct Case {
        const char* name;
        std::vector<CDPoint> ring;
        double y;     // a scan line at this height
        int crossings; // crossings on it
    };
    const Case cases[] = {
        {"through the side vertices of a diamond", {{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, 0, 2},
        {"through the bottom vertex: one empty segment", {{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, -5, 2},
        {"along a horizontal side", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0, 2},
        {"through a notch vertex", {{0, 0}, {6, 0}, {6, 4}, {3, 2}, {0, 4}}, 2, 4},
        {"touching the notch tip", {{0, 0}, {6, 0}, {6, 4}, {3, 2}, {0, 4}}, 2 - 1e-7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray drawing;
        CDPointArray pts;
        for (const CDPoint& p : c.ring)
            pts.Add(p);
        drawing.AddPolygon(pts);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        ASSERT_EQ(g.GetDrawLines(nullptr, out, c.y, 100), 1);
        int on = 0;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            if (std::fabs(out[i].y - c.y) < 1e-9)
                on++;
        EXPECT_EQ(on, c.crossings);
        EXPECT_EQ(g.m_CrossRing.GetSize(), out.GetSize());
    }
}

TEST(GraveFill, PresetsIndexAndReuse) {
    CGraveRingArray g(5);
    EXPECT_EQ(g.m_dGraveAngle, 0);
    g.SetGraveStyle(3);
    EXPECT_DOUBLE_EQ(g.m_dGraveAngle, 2.3561944875);
    EXPECT_DOUBLE_EQ(g.SetGraveAngle(90), 1.570796325);
    EXPECT_EQ(g.m_nGraveStyle, 3);

    CRingArray drawing;
    AddBox(drawing, 1, 3, 2, 0);
    g.Add(drawing);
    // Quarter turn: (x, y) becomes (-y, x) exactly.
    const tagFIGURE f = g.GetFigure(0, 0);
    EXPECT_EQ(CDPoint(f.pt[0]).x, -3.0);
    EXPECT_EQ(CDPoint(f.pt[0]).y, 1.0);
    // Heights 1 and 2 in the hatch frame; one within GEOM_EPS of 2 is that height.
    EXPECT_EQ(g.InsertNewHeight(2.000004), 1);
    EXPECT_EQ(g.m_nHeightNum, 2);
    EXPECT_EQ(g.InsertNewHeight(1.5), 1);
    EXPECT_EQ(g.m_nHeightNum, 3);

    int count = 5;
    CArray<tagFIGUREINDEX, tagFIGUREINDEX> active;
    g.InsertNewFig(active, 0, 1.5);
    g.GetGraveLineNumbers(active, count, 1.5);
    EXPECT_EQ(count, 7);

    g.RemoveAll();
    CDPointArray out;
    EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, 0.5), 1);
    EXPECT_EQ(out.GetSize(), 0);
    g.Add(drawing);
    EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, 0.5), 1);
    EXPECT_GT(out.GetSize(), 0);
    g.SetInitBufferSize();
    EXPECT_EQ(g.m_nHeightNum, 0);
}

TEST(GraveFill, FirstLinesBesideTheVerticalAxis) {
    struct Case {
        int side;
        double x; // the side of the box next to the axis on that side
    };
    for (const Case& c : {Case{0, -4}, Case{1, 6}}) {
        CRingArray drawing;
        AddBox(drawing, -4, 10, 6, 0);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        g.GetFirstLines(out, 2, 8, c.side);
        ASSERT_EQ(out.GetSize(), 2) << c.side;
        EXPECT_EQ(out[0].x, c.x);
        EXPECT_EQ(out[0].y, 2);
        EXPECT_EQ(out[1].x, c.x);
        EXPECT_EQ(out[1].y, 8);
    }
}

TEST(GraveFill, UnusableStepFailsWithoutOutput) {
    CRingArray drawing;
    Square(drawing);
    CGraveRingArray g;
    g.Add(drawing);
    for (double step : {0.0, -1.0, (double)NAN, (double)INFINITY, 1e-12}) {
        CDPointArray out;
        CWordArray counts;
        EXPECT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 0) << step;
        EXPECT_EQ(g.GetContinueDrawLines(out, counts, 0, step, 0, 0, 10), 0) << step;
        EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, step), 0) << step;
        EXPECT_EQ(out.GetSize(), 0);
        EXPECT_EQ(counts.GetSize(), 0);
    }
}

TEST(GraveFill, OpenRingDoesNotShiftLaterLines) {
    CRingArray drawing;
    Square(drawing);
    CDPointArray open;
    open.Add(CDPoint(20, -5));
    open.Add(CDPoint(20, 15));
    drawing.AddPolyline(open);
    CGraveRingArray g;
    g.Add(drawing);
    for (int mode : {0, 1}) {
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, 1, 0, mode), 1);
        ASSERT_EQ(counts.GetSize(), 10) << mode;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            EXPECT_TRUE(out[i].x == 0 || out[i].x == 10) << mode << ": " << out[i].x;
    }
}

TEST(GraveFill, BandSkipsRingsAndLinksOnTheRingsKept) {
    CRingArray drawing;
    AddBox(drawing, 0, 60, 10, 50);
    Square(drawing);
    CGraveRingArray g;
    g.SetMinMax(-1, 20);
    EXPECT_EQ(g.Add(drawing), 1);
    EXPECT_EQ(g.GetRingNumbers(), 1);
    CDPointArray out;
    CWordArray counts;
    ASSERT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, 10), 1);
    ASSERT_EQ(counts.GetSize(), 1);
    for (INT_PTR i = 0; i < out.GetSize(); i++) {
        EXPECT_GE(out[i].y, 0);
        EXPECT_LE(out[i].y, 10);
    }
}

} // namespace
