// Letter cut positions: the corner calculation and its merge, the inner side, editing, the three
// products, drawing, the archive and the bevel-based calculation.
#include "setwordcutpospath.h"

#include "pathmanager.h"
#include "drawprobe.h"
#include "pathtestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using pathtest::Loaded;
using pathtest::Stored;

constexpr double HALF_PI = 1.5707963;

tagFIGURE Line(CDPoint a, CDPoint b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[1] = a;
    f.pt[2] = b;
    f.pt[3] = b;
    return f;
}

// A circular arc from a to b about c; ccw non-zero runs counter-clockwise.
tagFIGURE Arc(CDPoint a, CDPoint c, CDPoint b, int ccw) {
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[0] = a;
    f.pt[1] = c;
    f.pt[2] = c;
    f.pt[3] = b;
    f.flag = ccw;
    return f;
}

void AddRing(CRingArray& rings, std::initializer_list<tagFIGURE> figs) {
    CFigureArray a;
    for (const tagFIGURE& f : figs)
        a.Add(f);
    rings.AddNewRing(a);
}

void Square(CRingArray& rings, double x, double y, double s, bool ccw = true) {
    CDPoint p[4] = {CDPoint(x, y), CDPoint(x + s, y), CDPoint(x + s, y + s), CDPoint(x, y + s)};
    if (ccw)
        AddRing(rings, {Line(p[0], p[1]), Line(p[1], p[2]), Line(p[2], p[3]), Line(p[3], p[0])});
    else
        AddRing(rings, {Line(p[0], p[3]), Line(p[3], p[2]), Line(p[2], p[1]), Line(p[1], p[0])});
}

// The cut-position dialog's defaults.
void CalcDefault(CSetWordCutPosPath& path, CRingArray& rings, float angle = 15, float merge = 0) {
    path.Calc(1, rings, 1.0f, 4.0f, angle, merge);
}

CDPoint At(const tagCUTWORDPT& p) { return CDPoint(p.x, p.y); }

// The cause of the archive exception the path's reader throws over the bytes, or -1.
int ReadCause(const std::vector<unsigned char>& bytes, CSetWordCutPosPath& path) {
    int cause = -1;
    Loaded(bytes, [&](CArchive& ar) {
        try {
            path.ReadEle(nullptr, ar, 7, 220);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
    });
    return cause;
}

TEST(SetWordCutPos, CornerCalculation) {
    {   // A square: four corners, each corner 1, inner side 1, at the end of figures 0 .. 3.
        CRingArray rings;
        Square(rings, 0, 0, 10);
        CSetWordCutPosPath path;
        CalcDefault(path, rings);
        const CCutWordPtArray& pts = path.GetCutWordPts();
        ASSERT_EQ(pts.GetSize(), 4);
        const CDPoint corners[4] = {CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10), CDPoint(0, 0)};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(At(pts[i]), corners[i]) << i;
            EXPECT_EQ(pts[i].nFigure, i);
            EXPECT_EQ(pts[i].nCorner, 1);
            EXPECT_EQ(pts[i].nInner, 1);
            EXPECT_EQ(pts[i].nReversed, 0);
        }
    }
    {   // A circle of two large half-circle arcs joining smoothly: only the ring's start and end.
        CRingArray rings;
        AddRing(rings, {Arc(CDPoint(10, 0), CDPoint(0, 0), CDPoint(-10, 0), 1),
                        Arc(CDPoint(-10, 0), CDPoint(0, 0), CDPoint(10, 0), 1)});
        CSetWordCutPosPath path;
        CalcDefault(path, rings);
        const CCutWordPtArray& pts = path.GetCutWordPts();
        ASSERT_EQ(pts.GetSize(), 2);
        EXPECT_EQ(At(pts[0]), CDPoint(10, 0));
        EXPECT_EQ(pts[0].nFigure, 0);
        EXPECT_EQ(At(pts[1]), CDPoint(10, 0));
        EXPECT_EQ(pts[1].nFigure, 1);
        EXPECT_EQ(pts[0].nCorner + pts[1].nCorner, 0);
    }
    // A corner rounded with radius 0.5 (below the small radius): a position at the arc's middle when its
    // sweep of 90 degrees exceeds the corner angle, none otherwise.
    struct Case {
        float angle;
        bool middle;
    } cases[] = {{15, true}, {89, true}, {95, false}};
    for (const Case& k : cases) {
        CRingArray rings;
        AddRing(rings, {Line(CDPoint(0, 0), CDPoint(9.5, 0)), Arc(CDPoint(9.5, 0), CDPoint(9.5, 0.5), CDPoint(10, 0.5), 1),
                        Line(CDPoint(10, 0.5), CDPoint(10, 10)), Line(CDPoint(10, 10), CDPoint(0, 10)),
                        Line(CDPoint(0, 10), CDPoint(0, 0))});
        CSetWordCutPosPath path;
        CalcDefault(path, rings, k.angle);
        const CDPoint mid(9.5 + 0.5 * std::sqrt(0.5), 0.5 - 0.5 * std::sqrt(0.5));
        bool found = false;
        for (INT_PTR i = 0; i < path.GetCutWordPts().GetSize(); i++) {
            const tagCUTWORDPT& p = path.GetCutWordPts()[i];
            if (std::hypot(p.x - mid.x, p.y - mid.y) < 1e-3) {
                found = true;
                EXPECT_EQ(p.nCorner, 0);
                EXPECT_EQ(p.nFigure, 0); // the line before the arc
            }
            // Never a position at the arc's ends.
            EXPECT_FALSE(At(p) == CDPoint(9.5, 0));
            EXPECT_FALSE(At(p) == CDPoint(10, 0.5));
        }
        EXPECT_EQ(found, k.middle) << k.angle;
    }
}

TEST(SetWordCutPos, MergeKeepsCornersAndComparesWithTheReference) {
    // Corners at 10 (after figure 0) and 20 (after figure 1), a small arc's middle measured at 21 on the
    // short top line, and the closing corner at about 34.5.
    auto shape = [](CRingArray& rings) {
        AddRing(rings, {Line(CDPoint(0, 0), CDPoint(10, 0)), Line(CDPoint(10, 0), CDPoint(10, 10)),
                        Line(CDPoint(10, 10), CDPoint(9, 10)), Arc(CDPoint(9, 10), CDPoint(9, 9.5), CDPoint(8.5, 9.5), 1),
                        Line(CDPoint(8.5, 9.5), CDPoint(0, 0))});
    };
    struct Case {
        float merge;
        int count;
        bool middleKept;
    } cases[] = {
        {0, 4, true},     // nothing within 0
        {10.5f, 4, true}, // 10 and 20 are both corners: both stay; 21 is compared with 10, not with 20
        {14, 3, false},   // 21 lies within 14 of the reference 10 and is no corner
    };
    for (const Case& k : cases) {
        CRingArray rings;
        shape(rings);
        CSetWordCutPosPath path;
        CalcDefault(path, rings, 15, k.merge);
        const CCutWordPtArray& pts = path.GetCutWordPts();
        ASSERT_EQ(pts.GetSize(), k.count) << k.merge;
        EXPECT_EQ(At(pts[0]), CDPoint(10, 0));
        EXPECT_EQ(At(pts[1]), CDPoint(10, 10));
        EXPECT_EQ(pts.GetSize() == 4 && pts[2].nCorner == 0, k.middleKept) << k.merge;
        EXPECT_EQ(At(pts[pts.GetSize() - 1]), CDPoint(0, 0));
    }
    // A corner after a non-corner within the merge distance replaces it: the square with one rounded
    // corner keeps its three sharp corners only.
    CRingArray rings;
    AddRing(rings, {Line(CDPoint(0, 0), CDPoint(9.5, 0)), Arc(CDPoint(9.5, 0), CDPoint(9.5, 0.5), CDPoint(10, 0.5), 1),
                    Line(CDPoint(10, 0.5), CDPoint(10, 10)), Line(CDPoint(10, 10), CDPoint(0, 10)),
                    Line(CDPoint(0, 10), CDPoint(0, 0))});
    CSetWordCutPosPath path;
    CalcDefault(path, rings, 15, 10.5f);
    const CCutWordPtArray& pts = path.GetCutWordPts();
    ASSERT_EQ(pts.GetSize(), 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pts[i].nCorner, 1);
    EXPECT_EQ(At(pts[0]), CDPoint(10, 10));
}

TEST(SetWordCutPos, InnerFlagsOfALetterWithAHole) {
    for (bool holeCcw : {false, true}) {
        CRingArray rings;
        Square(rings, 0, 0, 30);
        Square(rings, 10, 10, 10, holeCcw);
        CSetWordCutPosPath path;
        CalcDefault(path, rings);
        const CCutWordPtArray& pts = path.GetCutWordPts();
        ASSERT_EQ(pts.GetSize(), 8);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(pts[i].nInner, i < 4 ? 1 : 0) << i << " hole ccw " << holeCcw;
    }
}

// A square with its four corner positions.
struct SquarePath {
    CRingArray rings;
    CSetWordCutPosPath path;
    SquarePath() {
        Square(rings, 0, 0, 10);
        CalcDefault(path, rings);
    }
    const CCutWordPtArray& Pts() { return path.GetCutWordPts(); }
};

TEST(SetWordCutPos, AddingPositions) {
    {   // Far from the outline, or on a position other than the first: refused.
        SquarePath s;
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(5, 5), 0.5), 0);
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(10, 10), 0.5), 0);
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(10.000001, 10), 0.5), 0);
        EXPECT_EQ(s.Pts().GetSize(), 4);
    }
    {   // At the ring's first position: inserted right behind it.
        SquarePath s;
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(10, 0), 0.5), 1);
        ASSERT_EQ(s.Pts().GetSize(), 5);
        EXPECT_EQ(At(s.Pts()[1]), CDPoint(10, 0));
        EXPECT_EQ(At(s.Pts()[2]), CDPoint(10, 10));
    }
    {   // Between positions along the ring, the given point kept (not projected), values from the one
        // it is inserted before; beyond the last, appended.
        SquarePath s;
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(10.2, 5), 0.5), 1);
        ASSERT_EQ(s.Pts().GetSize(), 5);
        EXPECT_EQ(At(s.Pts()[1]), CDPoint(10.2, 5));
        EXPECT_EQ(s.Pts()[1].nFigure, 1);
        EXPECT_EQ(s.Pts()[1].nCorner, 1);
        EXPECT_EQ(s.path.AddNewCutWordPt(0, CDPoint(1, 0), 0.5), 1); // 1 along: 31 ahead of the first
        ASSERT_EQ(s.Pts().GetSize(), 6);
        EXPECT_EQ(At(s.Pts()[5]), CDPoint(1, 0));
    }
    {   // A ring without positions: the new one alone, other fields 0.
        CRingArray rings;
        Square(rings, 0, 0, 10);
        CSetWordCutPosPath path;
        path.Calc(1, rings, 1.0f, 4.0f, 15.0f, 0.0f);
        CRingArray more;
        Square(more, 0, 0, 10);
        Square(more, 20, 0, 10);
        CSetWordCutPosPath two;
        two.Calc(1, more, 1.0f, 4.0f, 15.0f, 0.0f);
        ASSERT_EQ(two.RemoveNewCutWordPt(1, CDPoint(30, 0), 0.1), 4);
        ASSERT_EQ(two.RemoveNewCutWordPt(1, CDPoint(30, 10), 0.1), 4);
        ASSERT_EQ(two.RemoveNewCutWordPt(1, CDPoint(20, 10), 0.1), 4);
        ASSERT_EQ(two.RemoveNewCutWordPt(1, CDPoint(20, 0), 0.1), 4);
        ASSERT_EQ(two.GetCutWordPts().GetSize(), 4);
        EXPECT_EQ(two.AddNewCutWordPt(0, CDPoint(25, 0), 0.5), 1);
        ASSERT_EQ(two.GetCutWordPts().GetSize(), 5);
        const tagCUTWORDPT& p = two.GetCutWordPts()[4];
        EXPECT_EQ(p.nRing, 1);
        EXPECT_EQ(p.nInner + p.nCorner + p.nReversed, 0);
        EXPECT_EQ(p.dRunLength, 0);
    }
}

TEST(SetWordCutPos, RemovingFlippingStartAndReversal) {
    SquarePath s;
    // Nearest of the ring, removed only within the tolerance.
    EXPECT_EQ(s.path.RemoveNewCutWordPt(0, CDPoint(9, 9), 0.5), 1);
    EXPECT_EQ(s.Pts().GetSize(), 4);
    EXPECT_EQ(s.path.RemoveNewCutWordPt(3, CDPoint(9, 9), 0.5), -1);
    EXPECT_EQ(s.path.ReverseNewCutWordInner(0, CDPoint(9, 9), 0), 1);
    EXPECT_EQ(s.Pts()[1].nInner, 0);
    EXPECT_EQ(s.path.ReverseNewCutWordInner(2, CDPoint(9, 9), 0), -1);
    // Start at (0, 10): the run rotates to (0, 10), (0, 0), (10, 0), (10, 10).
    EXPECT_EQ(s.path.SetPathStart(0, CDPoint(0.1, 9.9)), 1);
    EXPECT_EQ(At(s.Pts()[0]), CDPoint(0, 10));
    EXPECT_EQ(At(s.Pts()[3]), CDPoint(10, 10));
    EXPECT_EQ(s.path.SetPathStart(5, CDPoint()), 0);
    EXPECT_EQ(s.path.ReversePathRing(0), 1);
    EXPECT_EQ(At(s.Pts()[0]), CDPoint(10, 10));
    EXPECT_EQ(At(s.Pts()[3]), CDPoint(0, 10));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(s.Pts()[i].nReversed, 1);
    EXPECT_EQ(s.path.ReversePathRing(1), 0);
    // By point list: the first position equal to each point.
    CDPointArray pts;
    pts.Add(CDPoint(0, 0));
    pts.Add(CDPoint(3, 3));
    EXPECT_EQ(s.path.RemoveNewCutWordPt(pts), 1);
    EXPECT_EQ(s.Pts().GetSize(), 3);
    pts.RemoveAll();
    pts.Add(CDPoint(3, 3));
    EXPECT_EQ(s.path.RemoveNewCutWordPt(pts), 0);
    EXPECT_EQ(s.path.RemoveNewCutWordPt(0, CDPoint(10, 10), 0.5), 0);
    EXPECT_EQ(s.Pts().GetSize(), 2);
}

TEST(SetWordCutPos, SlotLengths) {
    {
        SquarePath s;
        CArray<double, double> lengths;
        CWordArray inner, counts;
        s.path.GetLastResult(lengths, inner, counts);
        ASSERT_EQ(lengths.GetSize(), 4);
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(lengths[i], 10, 1e-9);
        ASSERT_EQ(counts.GetSize(), 1);
        EXPECT_EQ(counts[0], 4);
        // Appends.
        s.path.GetLastResult(lengths, inner, counts);
        EXPECT_EQ(lengths.GetSize(), 8);
    }
    {   // One position: one length, the ring's length, with its inner flag.
        SquarePath s;
        CDPointArray gone;
        gone.Add(CDPoint(10, 10));
        gone.Add(CDPoint(0, 10));
        gone.Add(CDPoint(0, 0));
        s.path.RemoveNewCutWordPt(gone);
        ASSERT_EQ(s.Pts().GetSize(), 1);
        CArray<double, double> lengths;
        CWordArray inner, counts;
        s.path.GetLastResult(lengths, inner, counts);
        ASSERT_EQ(lengths.GetSize(), 1);
        EXPECT_NEAR(lengths[0], 40, 1e-9);
        EXPECT_EQ(inner[0], 1);
        EXPECT_EQ(counts[0], 1);
    }
    {   // Positions at 10 and 12: 2, then the closing 38; reversed, 28 and the closing 12.
        SquarePath s;
        CDPointArray gone;
        gone.Add(CDPoint(10, 10));
        gone.Add(CDPoint(0, 10));
        gone.Add(CDPoint(0, 0));
        s.path.RemoveNewCutWordPt(gone);
        ASSERT_EQ(s.path.AddNewCutWordPt(0, CDPoint(10, 2), 0.1), 1);
        CArray<double, double> lengths;
        CWordArray inner, counts;
        s.path.GetLastResult(lengths, inner, counts);
        ASSERT_EQ(lengths.GetSize(), 2);
        EXPECT_NEAR(lengths[0], 2, 1e-9);
        EXPECT_NEAR(lengths[1], 38, 1e-9);
        s.path.ReversePathRing(0);
        lengths.RemoveAll();
        s.path.GetLastResult(lengths, inner, counts);
        ASSERT_EQ(lengths.GetSize(), 2);
        EXPECT_NEAR(lengths[0], 2, 1e-9);
        EXPECT_NEAR(lengths[1], 38, 1e-9);
    }
}

TEST(SetWordCutPos, BendingProgramOfASquareOpenedAtACorner) {
    SquarePath s;
    s.path.SetPathStart(0, CDPoint(0, 0)); // opened at (0, 0), the start of figure 0 ... named by figure 3
    CArray<double, double> lengths, zeros, angles;
    CWordArray flags, counts;
    s.path.GetLastFoldResult(lengths, zeros, angles, flags, counts, 0.1);
    ASSERT_EQ(counts.GetSize(), 1);
    ASSERT_EQ(counts[0], 5);
    ASSERT_EQ(lengths.GetSize(), 5);
    EXPECT_EQ(lengths[0], 1.0);
    for (int i = 1; i < 5; i++)
        EXPECT_NEAR(lengths[i], 10, 1e-9);
    ASSERT_EQ(angles.GetSize(), 5);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(std::fabs(angles[i]), HALF_PI, 1e-6) << i;
    EXPECT_EQ(angles[4], 0.0);
    ASSERT_EQ(zeros.GetSize(), 5);
    ASSERT_EQ(flags.GetSize(), 5);
    EXPECT_EQ(zeros[2], 0.0);
    EXPECT_EQ(flags[2], 1);

    // Opened in the middle of a side: the program begins and ends at the cut (lengths 5, 10, 10, 10, 5)
    // although the flattening would thin that point away; the chain closes straight, start angle 0.
    SquarePath m;
    CDPointArray gone;
    gone.Add(CDPoint(10, 0));
    m.path.RemoveNewCutWordPt(gone);
    ASSERT_EQ(m.path.AddNewCutWordPt(0, CDPoint(5, 0), 0.1), 1);
    m.path.SetPathStart(0, CDPoint(5, 0));
    lengths.RemoveAll(), angles.RemoveAll(), counts.RemoveAll();
    m.path.GetLastFoldResult(lengths, zeros, angles, flags, counts, 0.1);
    ASSERT_EQ(lengths.GetSize(), 6);
    EXPECT_NEAR(lengths[1], 5, 1e-9);
    EXPECT_NEAR(lengths[5], 5, 1e-9);
    EXPECT_NEAR(angles[0], 0, 1e-12);
    EXPECT_NEAR(std::fabs(angles[1]), HALF_PI, 1e-6);
}

TEST(SetWordCutPos, StripDrawingStepsAndTicks) {
    SquarePath s;
    // Positions at 10, 20, 30, 40: steps left 10, down 10, right 10, up 10, nothing left over, then the
    // 10 mm tick (the last strip always gets one).
    CRingArray out;
    s.path.GetLastRing(out);
    ASSERT_EQ(out.GetRingNumbers(), 1);
    const CDPoint expect[] = {CDPoint(0, 0), CDPoint(-10, 0), CDPoint(-10, -10), CDPoint(0, -10), CDPoint(0, 0),
                              CDPoint(-10, 0)};
    ASSERT_EQ(out.GetRingFigureNumber(0), 5);
    for (int f = 0; f < 5; f++) {
        EXPECT_EQ(CDPoint(out.GetFigure(0, f).pt[0]), expect[f]) << f;
        EXPECT_EQ(CDPoint(out.GetFigure(0, f).pt[3]), expect[f + 1]) << f;
    }

    // Two rings, the first with one position at 10 (a remainder of 30, so a tick), the second without
    // positions: it gets no strip; ring 0 always does.
    CRingArray rings;
    Square(rings, 0, 0, 10);
    Square(rings, 20, 0, 5);
    CSetWordCutPosPath two;
    two.Calc(1, rings, 1.0f, 4.0f, 15.0f, 0.0f);
    CDPointArray gone;
    for (CDPoint p : {CDPoint(10, 10), CDPoint(0, 10), CDPoint(0, 0)})
        gone.Add(p);
    two.RemoveNewCutWordPt(gone);
    CRingArray strips;
    two.GetLastRing(strips);
    ASSERT_EQ(strips.GetRingNumbers(), 2);
    // Ring 0: left 10, down 30, tick right 10 (x -10 is left of the reference).
    ASSERT_EQ(strips.GetRingFigureNumber(0), 3);
    EXPECT_EQ(CDPoint(strips.GetFigure(0, 2).pt[3]), CDPoint(0, -30));
    // Ring 1 starts 10 right of the strips so far, four steps of 5 and the tick.
    EXPECT_EQ(CDPoint(strips.GetFigure(1, 0).pt[0]), CDPoint(10, 0));
    EXPECT_EQ(strips.GetRingFigureNumber(1), 5);
}

TEST(SetWordCutPos, HitTestsMovingAndFactory) {
    SquarePath s;
    CRingArray hit;
    int ring = -2;
    CDPoint pt(10.05, 5), nearPt;
    double d = 0;
    EXPECT_EQ(s.path.GetNearPathID(pt, hit, ring, nearPt, d, 0.1), 1);
    EXPECT_EQ(hit.GetRingNumbers(), 1);
    EXPECT_EQ(ring, 0);
    EXPECT_EQ(nearPt, pt);
    EXPECT_NEAR(d, 0.05, 1e-9);
    CRingArray none;
    CDPoint far(20, 5);
    EXPECT_EQ(s.path.GetNearPathID(far, none, ring, nearPt, d, 0.1), 0);
    EXPECT_EQ(none.GetRingNumbers(), 0);
    EXPECT_NEAR(d, 10, 1e-9);

    CDPointArray inside;
    inside.Add(CDPoint(99, 99));
    CDRect r(5, -1, 11, 11);
    EXPECT_EQ(s.path.GetRectSlctPoints(r, inside), 1);
    ASSERT_EQ(inside.GetSize(), 2);
    EXPECT_EQ(inside[0], CDPoint(10, 0));

    s.path.MoveEle(1, 2);
    EXPECT_EQ(At(s.Pts()[0]), CDPoint(11, 2));
    double z0 = 1, z1 = 1;
    CDRect box = s.path.GetOutRange(z0, z1);
    EXPECT_NEAR(box.left, 1, 1e-4);
    EXPECT_EQ(z0, 0);
    EXPECT_EQ(z1, 0);

    std::unique_ptr<CBasePath> made(CPathManager::CreateDesignPath(DESIGN_PATH_SET_WORD_CUT_POS));
    ASSERT_NE(dynamic_cast<CSetWordCutPosPath*>(made.get()), nullptr);
    EXPECT_EQ(made->GetDesignPathType(), 9);
    EXPECT_EQ(made->GetPathName(), CString("P"));
    EXPECT_EQ(made->CreateNew(), nullptr);
    EXPECT_EQ(made->IsLaserPath(), 0);
    EXPECT_EQ(made->IsMachinePath(), 0);
}

TEST(SetWordCutPos, ArchiveByteForByte) {
    SquarePath s;
    s.path.ReverseNewCutWordInner(0, CDPoint(0, 0), 0);
    std::vector<unsigned char> bytes = Stored([&](CArchive& ar) { s.path.WriteEle(ar); });
    std::vector<unsigned char> base = Stored([&](CArchive& ar) { s.path.CBasePath::WriteEle(ar); });
    std::vector<unsigned char> rings = Stored([&](CArchive& ar) { s.rings.WriteToFile(ar); });
    // Base record, threshold, three reserved words, bevel width 10, last bevel point, rings, count, records.
    size_t at = base.size();
    ASSERT_EQ(bytes.size(), at + 8 + 12 + 8 + 16 + rings.size() + 4 + 4 * 48);
    double width = 0;
    std::memcpy(&width, &bytes[at + 20], 8);
    EXPECT_EQ(width, 10.0);
    at += 8 + 12 + 8 + 16 + rings.size();
    int32_t count = 0;
    std::memcpy(&count, &bytes[at], 4);
    EXPECT_EQ(count, 4);
    at += 4;
    tagCUTWORDPT last;
    std::memcpy(&last, &bytes[at + 3 * 48], 48);
    EXPECT_EQ(last.x, 0.0);
    EXPECT_EQ(last.y, 0.0);
    EXPECT_EQ(last.nRing, 0);
    EXPECT_EQ(last.nFigure, 3);
    EXPECT_EQ(last.nInner, 0);
    EXPECT_EQ(last.nCorner, 1);
    int16_t corner = 0;
    std::memcpy(&corner, &bytes[at + 3 * 48 + 40], 2);
    EXPECT_EQ(corner, 1);

    CSetWordCutPosPath back;
    Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 7, 220); });
    EXPECT_EQ(back.GetSrcEleID(), 7);
    ASSERT_EQ(back.GetCutWordPts().GetSize(), 4);
    EXPECT_EQ(back.GetCutWordPts()[3].nInner, 0);
    EXPECT_EQ(back.GetResultRings().GetRingNumbers(), 1);
    EXPECT_EQ(Stored([&](CArchive& ar) { back.WriteEle(ar); }), bytes);

    // Cut short inside the records: an archive error, and no position appended.
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 20);
    CSetWordCutPosPath partial;
    EXPECT_EQ(ReadCause(cut, partial), CArchiveException::endOfFile);
    EXPECT_EQ(partial.GetCutWordPts().GetSize(), 0);
    // A negative count.
    std::vector<unsigned char> neg(bytes.begin(), bytes.begin() + (long)(at));
    int32_t minus = -1;
    std::memcpy(&neg[at - 4], &minus, 4);
    CSetWordCutPosPath bad;
    EXPECT_EQ(ReadCause(neg, bad), CArchiveException::badIndex);
}

TEST(SetWordCutPos, PositionsNamingMissingRingsAreHarmless) {
    // Records that name rings the outline does not hold (a damaged document) must not be followed.
    SquarePath s;
    std::vector<unsigned char> bytes = Stored([&](CArchive& ar) { s.path.WriteEle(ar); });
    size_t rec = bytes.size() - 4 * 48;
    int32_t ring = 40;
    std::memcpy(&bytes[rec + 16], &ring, 4);
    int16_t fig = 300;
    std::memcpy(&bytes[rec + 48 + 20], &fig, 2);
    CSetWordCutPosPath back;
    Loaded(bytes, [&](CArchive& ar) { back.ReadEle(nullptr, ar, 1, 220); });
    CArray<double, double> lengths, zeros, angles;
    CWordArray inner, counts, flags;
    back.GetLastResult(lengths, inner, counts);
    back.GetLastFoldResult(lengths, zeros, angles, flags, counts, 0.1);
    CRingArray strips;
    back.GetLastRing(strips);
    back.JudgeCutPosInner();
    EXPECT_EQ(back.AddNewCutWordPt(0, CDPoint(5, 0), 0.1), 1);
}

TEST(SetWordCutPos, BevelBasedPositionsAtConvexCorners) {
    CRingArray rings;
    Square(rings, 0, 0, 40);
    CSetWordCutPosPath path;
    path.Calc(1, rings, 1.0f);
    const CCutWordPtArray& pts = path.GetCutWordPts();
    // The four convex corners inside; outside, the outline's corners are concave for the frame's bevel
    // and give nothing.
    ASSERT_EQ(pts.GetSize(), 4);
    double run = -1;
    for (int i = 0; i < 4; i++) {
        const CDPoint p = At(pts[i]);
        EXPECT_TRUE((p.x == 0 || p.x == 40) && (p.y == 0 || p.y == 40)) << p.x << "," << p.y;
        EXPECT_GT(pts[i].dRunLength, run);
        run = pts[i].dRunLength;
        EXPECT_EQ(pts[i].nRing + pts[i].nFigure + pts[i].nInner + pts[i].nCorner, 0);
    }
    EXPECT_EQ(pts[0].dRunLength, 0);
    EXPECT_NEAR(pts[1].dRunLength, 40, 1e-6);
    EXPECT_EQ(path.GetResultRings().GetRingNumbers(), 1);
    // A strip narrower than the bevel's depth: with a larger minimum depth every edge start is a position.
    CRingArray strip;
    Square(strip, 0, 0, 40);
    CSetWordCutPosPath narrow;
    narrow.Calc(1, strip, 100.0f);
    EXPECT_GE(narrow.GetCutWordPts().GetSize(), 4);
}

TEST(SetWordCutPos, DrawsMarksAndLabels) {
    pathtest::DrawProbe probe(80, 80);
    SquarePath s;
    s.path.ReverseNewCutWordInner(0, CDPoint(10, 10), 0);
    s.path.Draw(&probe.dc, &probe.out, CDRect(-5, -5, 15, 15), *probe.colours, 0, 0);
    EXPECT_EQ(probe.Texts(), (std::vector<std::string>{"1-1", "2", "3", "4"}));
    // The first of the run a square in entry 2, the others circles in entry 5; a cross where the inner
    // flag is 0.
    EXPECT_GE(probe.StrokesIn(RGB(0, 255, 0)), 1);
    EXPECT_GE(probe.StrokesIn(RGB(255, 255, 0)), 3);
}

} // namespace
