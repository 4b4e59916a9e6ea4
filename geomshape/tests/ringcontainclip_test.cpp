// Cutting open and closed ring sets to a rectangle: pieces kept by figure kind, chaining, and closed rings
// stitched along the rectangle's edges, checked by their bounds and enclosed areas.
#include "ringarray.h"

#include "figtestutil.h"
#include "ringcontaintestutil.h"
#include "figureparts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace figtest;
using namespace ringtest;

namespace {

// The area the ring encloses, from its flattened outline.
double RingArea(CRingArray& set, int ring) {
    CFigureArray figs;
    set.GetRing(figs, ring);
    CDPointArray pts;
    GetLinePointArray(pts, figs, 0.0005, 0);
    double twice = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); i++) {
        CDPoint a = pts[i], b = pts[(i + 1) % pts.GetSize()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

bool RingClosed(CRingArray& set, int ring) {
    int n = set.GetRingFigureNumber(ring);
    return n > 0 && set.GetFigure(ring, 0).pt[0] == set.GetFigure(ring, n - 1).pt[3];
}

TEST(RingClip, OpenPiecesByKind) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        tagFIGURE f;
        int result, rings, type, flag;
        CDPoint p0, p3;
    } cases[] = {
        {"line across", Line({-5, 5}, {15, 5}), 1, 1, FIG_LINE, 0, {0, 5}, {10, 5}},
        {"line outside", Line({-5, -5}, {-1, 20}), 0, 0, 0, 0, {}, {}},
        {"circle inside kept whole",
         Fig(FIG_ELLIPSE, {7, 5}, {5, 5}, {5, 5}, {7, 5}, 1),
         1,
         1,
         FIG_ELLIPSE,
         1,
         {7, 5},
         {7, 5}},
        {"circle outside", Fig(FIG_ELLIPSE, {-7, 5}, {-10, 5}, {-10, 5}, {-7, 5}, 1), 0, 0, 0, 0, {}, {}},
        {"circle across the left side",
         Fig(FIG_ELLIPSE, {3, 5}, {0, 5}, {0, 5}, {3, 5}, 0),
         1,
         1,
         FIG_EARC,
         1,
         {0, 2},
         {0, 8}},
        {"clockwise arc across the left side",
         Arc({-3 * s, 5 + 3 * s}, {-3 * s, 5 - 3 * s}, 0, {0, 5}),
         1,
         1,
         FIG_EARC,
         0,
         {0, 8},
         {0, 2}},
        {"counter-clockwise arc across the left side",
         Arc({-3 * s, 5 - 3 * s}, {-3 * s, 5 + 3 * s}, 1, {0, 5}),
         1,
         1,
         FIG_EARC,
         1,
         {0, 2},
         {0, 8}},
        {"straight bezier across",
         Bezier({-5, 5}, {0, 5}, {10, 5}, {15, 5}),
         1,
         1,
         FIG_BEZIER,
         0,
         {0, 5},
         {10, 5}},
        {"bezier inside kept whole",
         Bezier({1, 1}, {9, 1}, {9, 9}, {1, 9}),
         1,
         1,
         FIG_BEZIER,
         0,
         {1, 1},
         {1, 9}},
        {"mark point", Mark({5, 5}), 0, 0, 0, 0, {}, {}},
    };
    for (const Case& k : cases) {
        CRingArray set, out;
        AddFigures(set, {k.f});
        CDRect rect(0, 0, 10, 10);
        EXPECT_EQ(set.CutUnCloseRing(out, rect), k.result) << k.name;
        ASSERT_EQ(out.GetRingNumbers(), k.rings) << k.name;
        if (k.rings == 0)
            continue;
        ASSERT_EQ(out.GetRingFigureNumber(0), 1) << k.name;
        tagFIGURE g = out.GetFigure(0, 0);
        EXPECT_EQ(g.type, k.type) << k.name;
        EXPECT_EQ(g.flag, k.flag) << k.name;
        EXPECT_EQ(out.GetRingAttr(0), 0) << k.name;
        ExpectNear(g.pt[0], k.p0, 1e-6, k.name);
        ExpectNear(g.pt[3], k.p3, 1e-6, k.name);
    }
}

TEST(RingClip, OpenPiecesChainUntilAGap) {
    CDRect rect(0, 0, 10, 10);
    // First corner outside, the others inside: one open ring from the entry to the exit.
    CRingArray one, out1;
    AddPolygon(one, {{-2, -2}, {8, 2}, {8, 8}, {2, 8}});
    EXPECT_EQ(one.CutUnCloseRing(out1, rect), 1);
    ASSERT_EQ(out1.GetRingNumbers(), 1);
    EXPECT_EQ(out1.GetRingFigureNumber(0), 4);
    EXPECT_NEAR(out1.GetFigure(0, 0).pt[0].y, 0, 1e-9);
    EXPECT_NEAR(out1.GetFigure(0, 3).pt[3].x, 0, 1e-9);

    // First and fourth corners inside, second and third outside: two open rings meeting at the first.
    CRingArray two, out2;
    AddPolygon(two, {{2, 2}, {12, 2}, {12, 8}, {2, 8}});
    EXPECT_EQ(two.CutUnCloseRing(out2, rect), 1);
    ASSERT_EQ(out2.GetRingNumbers(), 2);
    EXPECT_EQ(out2.GetRingFigureNumber(0), 1);
    EXPECT_EQ(out2.GetRingFigureNumber(1), 2);
    ExpectNear(out2.GetFigure(0, 0).pt[0], {2, 2}, 0, "first ring starts at the first corner");
    ExpectNear(out2.GetFigure(1, 1).pt[3], {2, 2}, 0, "second ring ends there");

    // A Bezier that leaves through the top side and comes back: two pieces with a gap.
    CRingArray arch, out3;
    AddFigures(arch, {Bezier({2, 5}, {2, 30}, {8, 30}, {8, 5})});
    EXPECT_EQ(arch.CutUnCloseRing(out3, rect), 1);
    ASSERT_EQ(out3.GetRingNumbers(), 2);
    ExpectNear(out3.GetFigure(0, 0).pt[0], {2, 5}, 1e-9, "arch start");
    EXPECT_NEAR(out3.GetFigure(0, out3.GetRingFigureNumber(0) - 1).pt[3].y, 10, 1e-6);
    EXPECT_NEAR(out3.GetFigure(1, 0).pt[0].y, 10, 1e-6);
    ExpectNear(out3.GetFigure(1, out3.GetRingFigureNumber(1) - 1).pt[3], {8, 5}, 1e-9, "arch end");

    // Every ring starts a new chain, even where it goes on from the last one's end.
    CRingArray rings, out4;
    rings.AddLine(CDPoint(1, 1), CDPoint(2, 2));
    rings.AddLine(CDPoint(2, 2), CDPoint(3, 1));
    EXPECT_EQ(rings.CutUnCloseRing(out4, rect), 1);
    EXPECT_EQ(out4.GetRingNumbers(), 2);
}

// The closed sets the cutting table starts from.
void Square(CRingArray& s) {
    AddPolygon(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}
void SmallTriangle(CRingArray& s) {
    AddPolygon(s, {{2, 2}, {4, 2}, {4, 4}});
}
void FarTriangle(CRingArray& s) {
    AddPolygon(s, {{20, 2}, {24, 2}, {24, 4}});
}
// A base 0..10 by 0..2 with three teeth 2 wide reaching up to 6.
void Comb(CRingArray& s) {
    AddPolygon(
        s,
        {{0, 0}, {10, 0}, {10, 6}, {8, 6}, {8, 2}, {6, 2}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}});
}
void Circle(CRingArray& s) {
    s.AddEllipse(CDPoint(0, 0), 5, 5, 0);
}
void CircleStartingOutside(CRingArray& s) {
    s.AddEllipse(CDPoint(0, 0), 5, 5, 3.5);
}
// The hole runs the same way round as the frame, so stitching must turn its piece round.
void FrameWithHole(CRingArray& s) {
    Square(s);
    AddPolygon(s, {{3, 3}, {7, 3}, {7, 7}, {3, 7}});
}

TEST(RingClip, ClosedRingsStitchedAlongTheEdges) {
    const double quarterDisc = GEOM_PI * 25 / 4;
    struct Case {
        const char* name;
        void (*build)(CRingArray&);
        CDRect rect;
        int result;
        std::vector<double> areas; // per ring of the result
    } cases[] = {
        {"square cut to its right half", Square, CDRect(5, 0, 20, 20), 1, {50}},
        {"ring wholly inside", SmallTriangle, CDRect(0, 0, 10, 10), 1, {2}},
        {"ring wholly outside", FarTriangle, CDRect(0, 0, 10, 10), 0, {}},
        {"rectangle beyond the set's far side", SmallTriangle, CDRect(0, 50, 10, 60), 0, {}},
        {"ring around the rectangle", Square, CDRect(2, 2, 8, 8), 1, {36}},
        {"square across a corner", Square, CDRect(5, 5, 20, 20), 1, {25}},
        {"rectangle given corner first", Square, CDRect(8, 8, 2, 2), 1, {36}},
        {"comb base with tooth stubs", Comb, CDRect(-1, -1, 11, 4), 1, {32}},
        {"comb tips", Comb, CDRect(-1, 4, 11, 11), 1, {4, 4, 4}},
        {"circle across a corner", Circle, CDRect(0, 0, 10, 10), 1, {quarterDisc}},
        {"circle starting outside across a corner",
         CircleStartingOutside,
         CDRect(0, 0, 10, 10),
         1,
         {quarterDisc}},
        {"frame with a hole cut through the hole", FrameWithHole, CDRect(5, -1, 20, 20), 1, {42}},
    };
    for (const Case& k : cases) {
        CRingArray set, out;
        k.build(set);
        CDRect rect = k.rect;
        EXPECT_EQ(set.CutCloseRing(out, rect), k.result) << k.name;
        EXPECT_LE(rect.left, rect.right) << k.name << ": normalised in place";
        ASSERT_EQ(out.GetRingNumbers(), (int)k.areas.size()) << k.name;
        CDRect inside = rect;
        // Exact bounds give level segments a sliver of height.
        inside.InflateRect(1e-4, 1e-4);
        for (int i = 0; i < out.GetRingNumbers(); i++) {
            EXPECT_TRUE(RingClosed(out, i)) << k.name << " ring " << i;
            EXPECT_EQ(out.GetRingAttr(i), 0) << k.name;
            CDRect bounds = out.GetOutRect();
            CDRect common;
            EXPECT_TRUE(common.IntersectRect(bounds, inside) && common == bounds) << k.name;
            EXPECT_NEAR(RingArea(out, i), k.areas[i], 5e-3) << k.name << " ring " << i;
        }
    }
}

// The area of the flattened ring below the line y = ymax, by clipping its polygon to that half-plane.
double AreaBelow(CRingArray& set, int ring, double ymax) {
    CFigureArray figs;
    set.GetRing(figs, ring);
    CDPointArray pts;
    GetLinePointArray(pts, figs, 0.0005, 0);
    std::vector<CDPoint> kept;
    for (INT_PTR i = 0; i < pts.GetSize(); i++) {
        CDPoint a = pts[i], b = pts[(i + 1) % pts.GetSize()];
        if (a.y <= ymax)
            kept.push_back(a);
        if ((a.y < ymax) != (b.y < ymax))
            kept.push_back(CDPoint(a.x + (b.x - a.x) * (ymax - a.y) / (b.y - a.y), ymax));
    }
    double twice = 0;
    for (size_t i = 0; i < kept.size(); i++) {
        CDPoint a = kept[i], b = kept[(i + 1) % kept.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST(RingClip, BezierArchCutAcross) {
    // An arch whose top (y = 10) is cut off at y = 5 and closed along that edge.
    CRingArray set, out;
    const double h = 40.0 / 3;
    AddFigures(set, {Line({0, 0}, {10, 0}), Bezier({10, 0}, {10, h}, {0, h}, {0, 0})});
    CDRect rect(-1, -1, 11, 5);
    EXPECT_EQ(set.CutCloseRing(out, rect), 1);
    ASSERT_EQ(out.GetRingNumbers(), 1);
    EXPECT_TRUE(RingClosed(out, 0));
    EXPECT_NEAR(out.GetOutRect().bottom, 5, 1e-4);
    EXPECT_NEAR(RingArea(out, 0), AreaBelow(set, 0, 5), 1e-3);
}

TEST(RingClip, ClosedRingInsideKeptUnchanged) {
    CRingArray set, out;
    AddFigures(set, {Line({2, 2}, {8, 2}), Arc({8, 2}, {2, 2}, 1, {5, 2})});
    CDRect rect(0, 0, 10, 10);
    EXPECT_EQ(set.CutCloseRing(out, rect), 1);
    ASSERT_EQ(out.GetRingNumbers(), 1);
    ASSERT_EQ(out.GetRingFigureNumber(0), 2);
    for (int k = 0; k < 2; k++) {
        tagFIGURE a = set.GetFigure(0, k), b = out.GetFigure(0, k);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.flag, b.flag);
        for (int j = 0; j < 4; j++)
            ExpectNear(b.pt[j], a.pt[j], 0, "unchanged");
    }
    CRingArray empty, out2;
    EXPECT_EQ(empty.CutCloseRing(out2, rect), 0);
    EXPECT_EQ(out2.GetRingNumbers(), 0);
}

// The area of the convex polygon clipped to the rectangle (one half-plane after the other).
double ClippedArea(std::vector<CDPoint> poly, const CDRect& r) {
    auto clip = [&](auto inside, auto cross) {
        std::vector<CDPoint> kept;
        for (size_t i = 0; i < poly.size(); i++) {
            CDPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a))
                kept.push_back(a);
            if (inside(a) != inside(b))
                kept.push_back(cross(a, b));
        }
        poly = kept;
    };
    auto atX = [](double x) {
        return [x](CDPoint a, CDPoint b) { return CDPoint(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)); };
    };
    auto atY = [](double y) {
        return [y](CDPoint a, CDPoint b) { return CDPoint(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y); };
    };
    clip([&](CDPoint p) { return p.x >= r.left; }, atX(r.left));
    clip([&](CDPoint p) { return p.x <= r.right; }, atX(r.right));
    clip([&](CDPoint p) { return p.y >= r.top; }, atY(r.top));
    clip([&](CDPoint p) { return p.y <= r.bottom; }, atY(r.bottom));
    double twice = 0;
    for (size_t i = 0; i < poly.size(); i++) {
        CDPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST(RingClip, ManyRingsAcrossFigureBlocks) {
    // 300 separate polygons of 48 sides (rings run over the blocks of the figure array, each starting at
    // another corner, so that many starts lie inside and split their ring) and one of 3000 sides around
    // them all; the rectangle cuts through the block on all four sides.
    CRingArray set;
    std::vector<std::vector<CDPoint>> polys;
    for (int i = 0; i < 300; i++) {
        const CDPoint c((i % 20) * 10.0 + 5, (i / 20) * 10.0 + 5);
        std::vector<CDPoint> poly;
        for (int k = 0; k < 48; k++) {
            const double a = 2 * GEOM_PI * (k + i % 48) / 48;
            poly.push_back(CDPoint(c.x + 4 * std::cos(a), c.y + 4 * std::sin(a)));
        }
        polys.push_back(poly);
    }
    std::vector<CDPoint> frame;
    for (int k = 0; k < 3000; k++) {
        const double a = 2 * GEOM_PI * k / 3000;
        frame.push_back(CDPoint(100 + 160 * std::cos(a), 75 + 160 * std::sin(a)));
    }
    for (const auto& poly : polys) {
        CDPointArray pts;
        for (const CDPoint& p : poly)
            pts.Add(p);
        set.AddPolygon(pts);
    }
    const CDRect rect(33.5, 21.5, 171.5, 126.5);
    // Inside the frame the polygons are holes: the area is the rectangle's less theirs.
    double holes = 0;
    int cut = 0;
    for (const auto& poly : polys) {
        const double a = ClippedArea(poly, rect);
        holes += a;
        cut += a > 0 ? 1 : 0;
    }
    CRingArray withFrame;
    withFrame.Add(set);
    CDPointArray pts;
    for (const CDPoint& p : frame)
        pts.Add(p);
    withFrame.AddPolygon(pts);

    CRingArray out;
    CDRect r = rect;
    ASSERT_EQ(set.CutCloseRing(out, r), 1);
    ASSERT_EQ(out.GetRingNumbers(), cut);
    double area = 0;
    for (int i = 0; i < out.GetRingNumbers(); i++) {
        EXPECT_TRUE(RingClosed(out, i)) << i;
        area += RingArea(out, i);
    }
    EXPECT_NEAR(area, holes, 1e-6 * holes);

    // The same cut with the frame, into the set itself: its own rings stay first, the cut rings follow.
    // The holes that the rectangle's sides cross open into the frame's ring; the others stay rings of
    // their own.
    int whole = 0;
    for (const auto& poly : polys) {
        bool in = true;
        for (const CDPoint& p : poly)
            in = in && rect.PtInRect(p);
        whole += in ? 1 : 0;
    }
    r = rect;
    const int before = withFrame.GetRingNumbers();
    ASSERT_EQ(withFrame.CutCloseRing(withFrame, r), 1);
    ASSERT_EQ(withFrame.GetRingNumbers(), before + 1 + whole);
    CRingArray cutPart;
    for (int i = before; i < withFrame.GetRingNumbers(); i++) {
        CFigureArray figs;
        withFrame.GetRing(figs, i);
        cutPart.AddNewRing(figs);
    }
    double largest = 0, sum = 0;
    for (int i = 0; i < cutPart.GetRingNumbers(); i++) {
        EXPECT_TRUE(RingClosed(cutPart, i)) << i;
        const double a = RingArea(cutPart, i);
        largest = std::max(largest, a);
        sum += a;
    }
    const double expected = (rect.right - rect.left) * (rect.bottom - rect.top) - holes;
    EXPECT_NEAR(largest - (sum - largest), expected, 1e-6 * expected);

    // A ring that fills the figure array's first block exactly (936 figures of 70 bytes in 64 KB), then a
    // ring of no figures, which starts where no block is yet.
    CRingArray full, fullOut;
    std::vector<CDPoint> round;
    CDPointArray roundPts;
    for (int k = 0; k < 936; k++) {
        round.push_back(CDPoint(10 * std::cos(2 * GEOM_PI * k / 936), 10 * std::sin(2 * GEOM_PI * k / 936)));
        roundPts.Add(round.back());
    }
    full.AddPolygon(roundPts);
    CDPointArray still;
    still.Add(CDPoint(1, 1));
    still.Add(CDPoint(1, 1));
    full.AddNewRing(still);
    ASSERT_EQ(full.GetRingNumbers(), 2);
    ASSERT_EQ(full.GetRingFigureNumber(0), 936);
    ASSERT_EQ(full.GetRingFigureNumber(1), 0);
    r = CDRect(0, -20, 20, 20);
    EXPECT_EQ(full.CutCloseRing(fullOut, r), 1);
    ASSERT_EQ(fullOut.GetRingNumbers(), 1);
    EXPECT_NEAR(RingArea(fullOut, 0), ClippedArea(round, r), 1e-6);
}

} // namespace
