// Ring arrays: bookkeeping of the three ring tables, builders checked by figure types and points, rings
// of lines and Beziers only, cleaning of degenerate figures, and the attribute table across adding.
#include "ringarray.h"

#include "figtestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace figtest;

namespace {

CDPointArray Points(std::initializer_list<CDPoint> list) {
    CDPointArray a;
    for (const CDPoint& p : list)
        a.Add(p);
    return a;
}

std::vector<int> Types(const CRingArray& set, int ring) {
    std::vector<int> t;
    for (int i = 0; i < set.GetRingFigureNumber(ring); i++)
        t.push_back(set.GetFigure(ring, i).type);
    return t;
}

std::vector<int> Attrs(const CRingArray& set) {
    std::vector<int> a;
    for (int r = 0; r < set.GetRingNumbers(); r++)
        a.push_back(set.GetRingAttr(r));
    return a;
}

// The tables stay parallel and each ring follows the one before it in the figure array.
void ExpectConsistent(const CRingArray& set) {
    // Counts of 4 and 1 have to give starts 0 and 4 and five figures in all. A failing ASSERT here
    // leaves only this helper, and the calling test runs on.
    ASSERT_EQ(set.m_FigureNum.GetSize(), set.m_RingStart.GetSize());
    int next = 0;
    for (int r = 0; r < set.GetRingNumbers(); r++) {
        EXPECT_EQ((int)set.m_RingStart[r], next) << "ring " << r;
        next += set.GetRingFigureNumber(r);
    }
    EXPECT_EQ(next, set.m_FigureArray.GetSizes());
}

// Only points 0 and 3, the ends, are compared; points 1 and 2 of a curve need their own checks.
void ExpectFigure(const tagFIGURE& f, int type, CDPoint p0, CDPoint p3, const std::string& what) {
    EXPECT_EQ(f.type, type) << what;
    ExpectNear(f.pt[0], p0, 1e-9, what + " p0");
    ExpectNear(f.pt[3], p3, 1e-9, what + " p3");
}

} // namespace

TEST(RingArray, NewSetIsEmpty) {
    CRingArray set;
    CWordArray attrs;
    attrs.Add(7);
    EXPECT_EQ(set.GetRingNumbers(), 0);
    EXPECT_EQ(set.IsMarkPoint(), 0);
    // With no rings the list is not even cleared, whereas a set with rings replaces its old
    // entries, as AttributeTypeList shows.
    EXPECT_EQ(set.GetAttrTypeArray(attrs), 0);
    EXPECT_EQ(attrs.GetSize(), 1) << "left unchanged";
    EXPECT_EQ(set.m_pRingNest, nullptr);
    // An index with no entry in the attribute table reads as 0, the same value a new ring has.
    EXPECT_EQ(set.GetRingAttr(0), 0);
    EXPECT_EQ(set.GetRingAttr(-1), 0);
}

TEST(RingArray, MarkPointIsOneRingOfOnePoint) {
    CRingArray set;
    set.AddPoint(CDPoint(3, 4));
    EXPECT_EQ(set.IsMarkPoint(), 1);
    ExpectFigure(set.GetFigure(0, 0), FIG_POINT, {3, 4}, {3, 4}, "mark");
    set.AddPoint(CDPoint(5, 6));
    EXPECT_EQ(set.IsMarkPoint(), 0);
    CRingArray line;
    line.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    EXPECT_EQ(line.IsMarkPoint(), 0);
}

TEST(RingArray, RemoveAllAndSetSizesEmptyEverything) {
    CRingArray set;
    set.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    set.AddPoint(CDPoint(1, 1));
    set.SetRingAttr(1, 5);
    set.RemoveAll();
    EXPECT_EQ(set.GetRingNumbers(), 0);
    EXPECT_EQ(set.m_RingAttr.GetSize(), 0);
    EXPECT_EQ(set.m_FigureArray.GetSizes(), 0);
    set.AddLine(CDPoint(0, 0), CDPoint(2, 0));
    ExpectConsistent(set);
    set.SetSizes(0, 100);
    EXPECT_EQ(set.GetRingNumbers(), 0);
    EXPECT_EQ(set.m_FigureArray.GetSizes(), 0);
}

// The tables grow in steps that double at each power of two: many rings, after RemoveAll and after a
// step set by SetSizes, keep their starts, counts and attributes.
TEST(RingArray, ManyRingsKeepTheirTables) {
    CRingArray set;
    for (int round = 0; round < 3; round++) {
        if (round == 1)
            set.RemoveAll();
        if (round == 2)
            set.SetSizes(0, 100);
        // The rounds add 5000, 5777 and 6554 rings, so each grows past the power of two at 4096.
        const int n = 5000 + round * 777;
        for (int i = 0; i < n; i++) {
            // Mixing rings of four figures and of one makes the starts run 0, 4, 5, 6, 10, so a
            // start cannot be mistaken for the ring's index. The attributes repeat every 7 rings,
            // out of step with the figures, which shows entries shifted by a few places.
            if (i % 3 == 0)
                set.AddRectangle(CDPoint(i, 0), CDPoint(i + 1, 1), 0);
            else
                set.AddLine(CDPoint(i, 0), CDPoint(i, 1));
            set.SetRingAttr(i, i % 7);
        }
        ASSERT_EQ(set.GetRingNumbers(), n);
        ASSERT_EQ(set.m_RingAttr.GetSize(), n);
        ExpectConsistent(set);
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(set.GetRingFigureNumber(i), i % 3 == 0 ? 4 : 1) << i;
            ASSERT_EQ(set.GetRingAttr(i), i % 7) << i;
            ASSERT_EQ(set.GetFigure(i, 0).pt[0].x, i) << i;
        }
    }
}

// Consecutive points that lie too close together give no line. Three equal points still leave a
// ring, one without figures, while a single point leaves no ring at all.
TEST(RingArray, AddNewRingOfPoints) {
    struct Case {
        const char* name;
        CDPointArray pts;
        int rings;
        int figures;
    } cases[] = {
        {"one point adds nothing", Points({{1, 1}}), 0, 0},
        {"three equal points add an empty ring", Points({{1, 1}, {1, 1}, {1, 1}}), 1, 0},
        {"short step leaves a gap", Points({{0, 0}, {0, 0.000005}, {1, 0}}), 1, 1},
        {"triangle", Points({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), 1, 3},
    };
    for (Case& k : cases) {
        CRingArray set;
        set.AddNewRing(k.pts);
        ASSERT_EQ(set.GetRingNumbers(), k.rings) << k.name;
        if (k.rings) {
            EXPECT_EQ(set.GetRingFigureNumber(0), k.figures) << k.name;
        }
        ExpectConsistent(set);
    }
    CRingArray set;
    // The line begins at the second point, as given, and is not pulled back to (0, 0) to hide the
    // dropped step.
    set.AddNewRing(Points({{0, 0}, {0, 0.000005}, {1, 0}}));
    ExpectFigure(set.GetFigure(0, 0), FIG_LINE, {0, 0.000005}, {1, 0}, "line after the short step");
}

TEST(RingArray, AddNewRingOfFiguresAndPureRings) {
    CRingArray set;
    CFigureArray empty;
    // An empty array is refused by AddNewRing, but AddNewPureRing records a ring without figures
    // for it. Its -1 is the index of the last figure in the set, which has none yet.
    EXPECT_EQ(set.AddNewRing(empty), 0);
    EXPECT_EQ(set.GetRingNumbers(), 0);
    EXPECT_EQ(set.AddNewPureRing(empty), -1);
    EXPECT_EQ(set.GetRingNumbers(), 1);
    EXPECT_EQ(set.GetRingFigureNumber(0), 0);

    CFigureArray two;
    two.Add(Line({0, 0}, {1, 0}));
    two.Add(Line({1, 0}, {1, 1}));
    // The result is the index of the last figure added, counted over the whole set: 1 after two
    // figures, 3 after four. The mark below adds no figure, so the result stays 3.
    EXPECT_EQ(set.AddNewRing(two), 1);
    EXPECT_EQ(set.AddNewRing(two), 3);
    CFigureArray mark;
    mark.Add(Mark({2, 2}));
    EXPECT_EQ(set.AddNewPureRing(mark), 3) << "a mark point gives an empty ring";
    EXPECT_EQ(set.GetRingNumbers(), 4);
    EXPECT_EQ(set.GetRingFigureNumber(3), 0);
    ExpectConsistent(set);
}

TEST(RingArray, RingLongerThanItsCountIsRefused) {
    CRingArray set;
    CFigureArray many;
    for (int i = 0; i <= RING_MAX_FIGURES; i++)
        many.Add(Line({(double)i, 0}, {(double)i + 1, 0}));
    EXPECT_EQ(set.AddNewRing(many), 0);
    EXPECT_EQ(set.AddNewPureRing(many), -1);
    EXPECT_EQ(set.GetRingNumbers(), 0);
    // A refused ring must leave no trace in the tables; figures stored before the refusal would
    // belong to no ring.
    EXPECT_EQ(set.m_FigureArray.GetSizes(), 0);
    CDPointArray pts;
    // Lines need one point more than their number, so the limit is passed by one only with
    // RING_MAX_FIGURES + 2 points.
    for (int i = 0; i <= RING_MAX_FIGURES + 1; i++)
        pts.Add(CDPoint(i, 0));
    set.AddNewRing(pts);
    EXPECT_EQ(set.GetRingNumbers(), 0);

    // The largest ring the count holds is kept whole.
    many.RemoveAll();
    for (int i = 0; i < RING_MAX_FIGURES; i++)
        many.Add(Line({(double)i, 0}, {(double)i + 1, 0}));
    EXPECT_EQ(set.AddNewRing(many), RING_MAX_FIGURES - 1);
    EXPECT_EQ(set.GetRingFigureNumber(0), RING_MAX_FIGURES);
}

// Arcs and ellipses are cut into one Bezier for each 45 degrees: 8 for the ellipse, 4 for the half
// arc and 2 for a quarter. The curved Bezier from (0, 0) to (1, 0) has height 3t(1 - t), highest
// at t = 0.5, which divides it into two.
TEST(RingArray, PureRingByFigureType) {
    struct Case {
        const char* name;
        tagFIGURE f;
        std::vector<int> types;
        CDPoint start, end;
    } cases[] = {
        {"line copied", Line({0, 0}, {2, 1}), {FIG_LINE}, {0, 0}, {2, 1}},
        {"ellipse from its own start",
         Fig(FIG_ELLIPSE, {0, 1}, {0, 0}, {0, 0}, {0, 1}, 0),
         std::vector<int>(8, FIG_BEZIER),
         {0, 1},
         {0, 1}},
        {"counter-clockwise quarter arc", Arc({1, 0}, {0, 1}, 1), {FIG_BEZIER, FIG_BEZIER}, {1, 0}, {0, 1}},
        {"clockwise arc runs from point 0", Arc({0, 1}, {1, 0}, 0), {FIG_BEZIER, FIG_BEZIER}, {0, 1}, {1, 0}},
        {"clockwise half arc", Arc({-1, 0}, {1, 0}, 0), std::vector<int>(4, FIG_BEZIER), {-1, 0}, {1, 0}},
        {"bezier cut at its extreme",
         Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}),
         {FIG_BEZIER, FIG_BEZIER},
         {0, 0},
         {1, 0}},
        {"straight bezier becomes a line",
         Bezier({0, 0}, {1, 0}, {2, 0}, {3, 0}),
         {FIG_LINE},
         {0, 0},
         {3, 0}},
        {"mark dropped", Mark({1, 1}), {}, {}, {}},
    };
    for (const Case& k : cases) {
        CRingArray set;
        CFigureArray in;
        in.Add(k.f);
        set.AddNewPureRing(in);
        ASSERT_EQ(set.GetRingNumbers(), 1) << k.name;
        EXPECT_EQ(Types(set, 0), k.types) << k.name;
        const int n = set.GetRingFigureNumber(0);
        if (n == 0)
            continue;
        ExpectNear(set.GetFigure(0, 0).pt[0], k.start, 1e-9, k.name);
        ExpectNear(set.GetFigure(0, n - 1).pt[3], k.end, 1e-9, k.name);
        for (int i = 1; i < n; i++)
            ExpectNear(set.GetFigure(0, i).pt[0], set.GetFigure(0, i - 1).pt[3], 1e-9, k.name);
    }
    // The clockwise half arc from the left passes over the top.
    CRingArray set;
    CFigureArray in;
    in.Add(Arc({-1, 0}, {1, 0}, 0));
    set.AddNewPureRing(in);
    // Two pieces of 45 degrees lead from 180 degrees to 90, the point (0, 1). Taken
    // counter-clockwise the arc would have the same ends but pass (0, -1) here.
    ExpectNear(set.GetFigure(0, 1).pt[3], {0, 1}, 1e-9, "clockwise half arc middle");
}

// The turned rectangle turns about its middle (1, 1), which carries the corner (0, 0) to (2, 0).
// Of the closed arcs, type 8 goes back through the centre and type 9 straight along the chord. The
// fan follows the outer arc, goes in to the inner one, back along that and out again; with an
// inner radius of 0 it keeps four figures, the inner arc having no length.
TEST(RingArray, BuildersByTypesAndPoints) {
    struct Case {
        const char* name;
        void (*build)(CRingArray&);
        std::vector<int> types;
        std::vector<CDPoint> starts; // point 0 of each figure
        CDPoint end;                 // point 3 of the last figure
    } cases[] = {
        {"line",
         [](CRingArray& s) { s.AddLine(CDPoint(1, 2), CDPoint(3, 4)); },
         {FIG_LINE},
         {{1, 2}},
         {3, 4}},
        {"rectangle",
         [](CRingArray& s) { s.AddRectangle(CDPoint(0, 0), CDPoint(2, 1), 0); },
         {FIG_LINE, FIG_LINE, FIG_LINE, FIG_LINE},
         {{0, 0}, {2, 0}, {2, 1}, {0, 1}},
         {0, 0}},
        {"turned rectangle",
         [](CRingArray& s) { s.AddRectangle(CDPoint(0, 0), CDPoint(2, 2), 1.5707963); },
         {FIG_LINE, FIG_LINE, FIG_LINE, FIG_LINE},
         {{2, 0}, {2, 2}, {0, 2}, {0, 0}},
         {2, 0}},
        {"ellipse",
         [](CRingArray& s) { s.AddEllipse(CDPoint(1, 1), 2, 1, 0); },
         {FIG_ELLIPSE},
         {{3, 1}},
         {3, 1}},
        {"ellipse on a quarter turn",
         [](CRingArray& s) { s.AddEllipse(CDPoint(1, 1), 2, 1, 1.5708); },
         {FIG_ELLIPSE},
         {{1, 3}},
         {1, 3}},
        {"polyline",
         [](CRingArray& s) {
             s.AddPolyline(Points({{0, 0}, {1, 0}, {1, 1}}));
         },
         {FIG_LINE, FIG_LINE},
         {{0, 0}, {1, 0}},
         {1, 1}},
        {"polyline of one point",
         [](CRingArray& s) {
             s.AddPolyline(Points({{0, 0}}));
         },
         {},
         {},
         {}},
        {"polygon closes",
         [](CRingArray& s) {
             s.AddPolygon(Points({{0, 0}, {1, 0}, {1, 1}}));
         },
         {FIG_LINE, FIG_LINE, FIG_LINE},
         {{0, 0}, {1, 0}, {1, 1}},
         {0, 0}},
        {"closed polygon adds no closing line",
         [](CRingArray& s) {
             // The last point is only 0.000001 away from the first, which already counts as
             // closed. It stays where it is and is not moved onto the first.
             s.AddPolygon(Points({{0, 0}, {1, 0}, {1, 1}, {0, 0.000001}}));
         },
         {FIG_LINE, FIG_LINE, FIG_LINE},
         {{0, 0}, {1, 0}, {1, 1}},
         {0, 0.000001}},
        {"polygon of one point",
         [](CRingArray& s) {
             s.AddPolygon(Points({{0, 0}}));
         },
         {},
         {},
         {}},
        {"open arc",
         [](CRingArray& s) { s.AddArc(0, CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(0, 1), 1); },
         {FIG_EARC},
         {{1, 0}},
         {0, 1}},
        {"sector",
         [](CRingArray& s) { s.AddArc(8, CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(0, 1), 1); },
         {FIG_EARC, FIG_LINE, FIG_LINE},
         {{1, 0}, {0, 1}, {0, 0}},
         {1, 0}},
        {"chord",
         [](CRingArray& s) { s.AddArc(9, CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(0, 1), 1); },
         {FIG_EARC, FIG_LINE},
         {{1, 0}, {0, 1}},
         {1, 0}},
        {"fan",
         [](CRingArray& s) { s.AddFan(0, CDPoint(0, 0), 0, 1, 0, CDPoint(2, 0), CDPoint(0, 2), 1); },
         {FIG_EARC, FIG_LINE, FIG_EARC, FIG_LINE},
         {{2, 0}, {0, 2}, {0, 1}, {1, 0}},
         {2, 0}},
        {"fan to the centre",
         [](CRingArray& s) { s.AddFan(0, CDPoint(0, 0), 0, 0, 0, CDPoint(2, 0), CDPoint(0, 2), 1); },
         {FIG_EARC, FIG_LINE, FIG_EARC, FIG_LINE},
         {{2, 0}, {0, 2}, {0, 0}, {0, 0}},
         {2, 0}},
        {"two beziers",
         [](CRingArray& s) {
             // Each curve after the first shares its start with the end before it, so n curves
             // take 3n + 1 points: 7 for two.
             s.AddBezier(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}}));
         },
         {FIG_BEZIER, FIG_BEZIER},
         {{0, 0}, {3, 0}},
         {6, 0}},
        {"incomplete bezier tail",
         [](CRingArray& s) {
             s.AddBezier(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 4}}));
         },
         {FIG_BEZIER},
         {{0, 0}},
         {3, 0}},
        {"rectangle record",
         [](CRingArray& s) { s.Add(CDRect(0, 0, 2, 1), nullptr); },
         {FIG_LINE, FIG_LINE, FIG_LINE, FIG_LINE},
         {{0, 0}, {2, 0}, {2, 1}, {0, 1}},
         {0, 0}},
    };
    for (const Case& k : cases) {
        CRingArray set;
        k.build(set);
        // An empty list of types stands for a builder that adds no ring at all, not a ring without
        // figures.
        if (k.types.empty()) {
            EXPECT_EQ(set.GetRingNumbers(), 0) << k.name;
            continue;
        }
        ASSERT_EQ(set.GetRingNumbers(), 1) << k.name;
        EXPECT_EQ(set.GetRingAttr(0), 0) << k.name;
        EXPECT_EQ(Types(set, 0), k.types) << k.name;
        const int n = set.GetRingFigureNumber(0);
        // The second bound keeps the reading inside starts when the set holds more figures than
        // expected, since the EXPECT on the types does not stop the test.
        for (int i = 0; i < n && i < (int)k.starts.size(); i++)
            ExpectNear(set.GetFigure(0, i).pt[0], k.starts[i], 1e-7,
                       std::string(k.name) + " figure " + std::to_string(i));
        ExpectNear(set.GetFigure(0, n - 1).pt[3], k.end, 1e-7, std::string(k.name) + " end");
    }
}

TEST(RingArray, BuilderCurveDetails) {
    CRingArray set;
    set.AddEllipse(CDPoint(1, 1), 2, 1, 1.5708);
    tagFIGURE e = set.GetFigure(0, 0);
    // 1.5708 is about 0.0000037 more than pi / 2, and plain use of its cosine would move x by
    // about -0.0000073. Exact equality holds only because an angle this near a quarter turn is
    // taken as one.
    EXPECT_EQ(CDPoint(e.pt[0]).x, 1.0) << "quarter turn is exact";
    EXPECT_EQ(CDPoint(e.pt[0]).y, 3.0);
    EXPECT_EQ(e.flag, 1);
    ExpectNear(e.pt[1], {1, 1}, 0, "centre");
    ExpectNear(e.pt[2], {1, 1 + std::sqrt(3.0)}, 1e-6, "focus along the major axis");

    set.AddArc(0, CDPoint(0, 0), 2, 1, 0, CDPoint(2, 0), CDPoint(0, 1), 0);
    tagFIGURE a = set.GetFigure(1, 0);
    EXPECT_EQ(a.flag, 0);
    ExpectNear(a.pt[2], {std::sqrt(3.0), 0}, 1e-9, "arc focus");

    set.AddFan(0, CDPoint(0, 0), 0, 1, 0, CDPoint(2, 0), CDPoint(0, 2), 0);
    // The outer arc takes the flag as given, and the inner one takes the opposite, since the
    // outline comes back along it.
    EXPECT_EQ(set.GetFigure(2, 0).flag, 0);
    EXPECT_EQ(set.GetFigure(2, 2).flag, 1) << "inner arc turns back";

    CMatric shift = GetOffsetMatric(10, 20);
    set.Add(CDRect(0, 0, 2, 1), &shift);
    ExpectNear(set.GetFigure(3, 1).pt[0], {12, 20}, 1e-12, "corners through the matrix");
}

TEST(RingArray, RoundedRectangleCorners) {
    struct Case {
        int corner;
        int cornerType;
        int flag;
    } cases[] = {{0, FIG_EARC, 1}, {1, FIG_EARC, 0}, {2, FIG_LINE, 0}};
    // Types 0 and 1 both give arcs but with opposite senses; type 2 cuts the corners with straight
    // lines.
    for (const Case& k : cases) {
        CRingArray set;
        set.AddRdRect(CDPoint(0, 0), CDPoint(10, 6), 1, 0, k.corner);
        ASSERT_EQ(set.GetRingFigureNumber(0), 8) << k.corner;
        for (int i = 0; i < 8; i++) {
            tagFIGURE f = set.GetFigure(0, i);
            EXPECT_EQ(f.type, i % 2 ? k.cornerType : FIG_LINE) << k.corner << " figure " << i;
            if (i % 2) {
                EXPECT_EQ(f.flag, k.flag) << k.corner;
            }
            // (i + 7) % 8 is the figure before, and for figure 0 it is 7, so the joint from the
            // last figure to the first is compared too.
            ExpectNear(f.pt[0], set.GetFigure(0, (i + 7) % 8).pt[3], 1e-9, "closed outline");
        }
        EXPECT_EQ(set.IsClose(), 1);
    }
}

TEST(RingArray, GetRingAndFigureAccess) {
    CRingArray set;
    set.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    set.AddPolygon(Points({{0, 0}, {1, 0}, {1, 1}}));
    CFigureArray out;
    out.Add(Mark({9, 9}));
    set.GetRing(out, 1);
    ASSERT_EQ(out.GetSizes(), 3);
    ExpectFigure(out.GetAt(2), FIG_LINE, {1, 1}, {0, 0}, "copied ring");
    set.SetFigure(1, 2, Line({5, 5}, {6, 6}));
    ExpectFigure(set.GetFigure(1, 2), FIG_LINE, {5, 5}, {6, 6}, "overwritten");
    // Ring 1 starts at 1, after the single line of ring 0, so its figure 2 is entry 3 of the
    // shared array.
    ExpectFigure(set.m_FigureArray.GetAt(3), FIG_LINE, {5, 5}, {6, 6}, "in the shared figure array");
}

TEST(RingArray, NoPointRing) {
    // Equal ends alone do not make a figure degenerate. The arc from a point to itself goes, but
    // the ellipse stays, and so does the Bezier loop, whose inner points leave the start. A mark
    // goes when the line before it was dropped, but stays when it is first in the ring, and a lone
    // zero line stays, so that ring does not become empty.
    struct Case {
        const char* name;
        std::vector<tagFIGURE> figs;
        int kept;
        std::vector<int> types;
    } cases[] = {
        {"point after a dropped zero line",
         {Line({0, 0}, {0, 0}), Mark({0, 0}), Line({0, 0}, {1, 0})},
         1,
         {FIG_LINE}},
        {"point after a kept line", {Line({0, 0}, {1, 0}), Mark({1, 0})}, 2, {FIG_LINE, FIG_POINT}},
        {"only a zero line stays", {Line({0, 0}, {0, 0})}, 1, {FIG_LINE}},
        {"leading point kept", {Mark({0, 0}), Line({0, 0}, {1, 0})}, 2, {FIG_POINT, FIG_LINE}},
        {"closed arc dropped, ellipse kept", {Arc({1, 0}, {1, 0}, 1), Ellipse()}, 1, {FIG_ELLIPSE}},
        {"collapsed bezier dropped",
         {Bezier({1, 1}, {1, 1}, {1, 1}, {1, 1}), Line({1, 1}, {2, 1})},
         1,
         {FIG_LINE}},
        {"flat bezier becomes a line", {Bezier({0, 0}, {1, 0}, {2, 0}, {3, 0})}, 1, {FIG_LINE}},
        {"round bezier stays", {Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0})}, 1, {FIG_BEZIER}},
        {"bezier loop kept", {Bezier({0, 0}, {1, 1}, {-1, 1}, {0, 0})}, 1, {FIG_BEZIER}},
    };
    for (const Case& k : cases) {
        CRingArray set;
        CFigureArray in, out;
        for (const tagFIGURE& f : k.figs)
            in.Add(f);
        set.AddNewRing(in);
        EXPECT_EQ(set.GetNoPointRing(out, 0), k.kept) << k.name;
        std::vector<int> types;
        for (int i = 0; i < out.GetSizes(); i++)
            types.push_back(out.GetAt(i).type);
        EXPECT_EQ(types, k.types) << k.name;
    }
}

TEST(RingArray, NoPointAddClosesOntoTheEnd) {
    CRingArray src;
    src.AddPoint(CDPoint(1, 1));
    CRingArray set;
    EXPECT_EQ(set.NoPointAdd(src), 0) << "a mark point adds nothing";

    CFigureArray in;
    in.Add(Line({0, 0}, {1, 0}));
    in.Add(Line({1, 0}, {1, 0}));
    in.Add(Line({1, 0}, {0, 0.5}));
    src.AddNewRing(in);
    in.RemoveAll();
    in.Add(Line({0, 0}, {1, 0}));
    in.Add(Line({1, 0}, {1, 0}));
    src.AddNewRing(in);
    // The result is the number of rings now in the set. The last ring of src comes down to a
    // single line once its zero line is dropped, and such a ring is not added.
    EXPECT_EQ(set.NoPointAdd(src), 1);
    ASSERT_EQ(set.GetRingFigureNumber(0), 2);
    // The ring is closed by moving its start from (0, 0) to (0, 0.5), the end of its last line,
    // without a closing line, so two figures remain.
    ExpectNear(set.GetFigure(0, 0).pt[0], {0, 0.5}, 0, "first point moved onto the last");
    EXPECT_EQ(set.IsClose(), 1);
}

TEST(RingArray, AttributesAcrossAdd) {
    CRingArray src;
    src.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    src.AddNewRing(Points({{2, 2}, {2, 2}})); // a ring without figures
    src.AddLine(CDPoint(0, 1), CDPoint(1, 1));
    src.SetRingAttr(0, 4);
    src.SetRingAttr(1, 9);
    src.SetRingAttr(2, 6);

    CRingArray set;
    set.AddPoint(CDPoint(5, 5));
    set.SetRingAttr(0, 2);
    // Later rings land on lower places than they would with the empty ring copied. Taking
    // attributes by place would give 2, 4, 9; each must come from the ring it belongs to.
    EXPECT_EQ(set.Add(src), 3) << "the empty ring is not added";
    EXPECT_EQ(Attrs(set), (std::vector<int>{2, 4, 6})) << "each attribute stays on its own ring";
    ExpectConsistent(set);

    CRingArray pure;
    EXPECT_EQ(pure.AddPure(src), 3) << "pure rings keep the empty ring";
    EXPECT_EQ(Attrs(pure), (std::vector<int>{4, 9, 6}));

    CRingArray pick;
    src.GetAttrSmplRing(pick, 6);
    ASSERT_EQ(pick.GetRingNumbers(), 1);
    EXPECT_EQ(pick.GetRingAttr(0), 6);
    ExpectFigure(pick.GetFigure(0, 0), FIG_LINE, {0, 1}, {1, 1}, "picked ring");
    CRingArray none;
    src.GetAttrSmplRing(none, 9);
    EXPECT_EQ(none.GetRingNumbers(), 0) << "a ring without figures cannot be copied";
}

TEST(RingArray, AttributeTable) {
    CRingArray set;
    for (int i = 0; i < 3; i++)
        set.AddPoint(CDPoint(i, 0));
    set.SetRingAttr(3, 7);
    set.SetRingAttr(-1, 7);
    EXPECT_EQ(Attrs(set), (std::vector<int>{0, 0, 0})) << "indexes outside the table change nothing";
    set.SetRingAttr(1, 0x12345);
    EXPECT_EQ(set.GetRingAttr(1), 0x2345) << "16 bits";

    // The ring count stays 3 while the table has one entry. Missing entries read as 0, and
    // SetInitRingAttr then gives each ring an entry again.
    set.m_RingAttr.SetSize(1);
    EXPECT_EQ(set.GetRingAttr(2), 0) << "past a shortened table";
    set.SetInitRingAttr(5);
    EXPECT_EQ(Attrs(set), (std::vector<int>{5, 5, 5}));

    set.SetRingAttr(1, 0);
    // Only the ring whose attribute is 0 takes the new value; the two with 5 are left alone.
    set.ChangeBaseAttrType(8);
    EXPECT_EQ(Attrs(set), (std::vector<int>{5, 8, 5}));

    CWordArray to, from;
    // The new values come first in the call and the old ones second, matched by place: 5 to 1, 8
    // to 2, 1 to 3.
    from.Add(5), to.Add(1);
    from.Add(8), to.Add(2);
    from.Add(1), to.Add(3); // a value changed once is not changed again
    set.ChangeAttrType(to, from);
    EXPECT_EQ(Attrs(set), (std::vector<int>{1, 2, 1}));
}

TEST(RingArray, AttributeTypeList) {
    // Values are listed once each, in the order they first appear. When the only value is not 0 a
    // 0 is added to the list, but the result still counts one type.
    struct Case {
        std::vector<int> attrs;
        std::vector<int> list;
        int result;
    } cases[] = {
        {{3, 3}, {3, 0}, 1},
        {{0, 0}, {0}, 1},
        {{2, 5, 2}, {2, 5}, 2},
        {{0, 4, 0}, {0, 4}, 2},
    };
    for (const Case& k : cases) {
        CRingArray set;
        for (size_t i = 0; i < k.attrs.size(); i++) {
            set.AddPoint(CDPoint((double)i, 0));
            set.SetRingAttr((int)i, k.attrs[i]);
        }
        CWordArray out;
        out.Add(99);
        EXPECT_EQ(set.GetAttrTypeArray(out), k.result);
        std::vector<int> got;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            got.push_back(out[i]);
        EXPECT_EQ(got, k.list);
    }
}

TEST(RingArray, SetAddedToItselfDoublesOnce) {
    CRingArray set;
    set.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    set.Add(CDRect(0, 0, 1, 1), nullptr);
    set.SetRingAttr(1, 3);
    // The source grows while it is read, so the number of rings to copy has to be fixed at the
    // start; a loop that asked for it again each time would not end.
    EXPECT_EQ(set.Add(set), 4);
    EXPECT_EQ(Attrs(set), (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(set.AddPure(set), 8);
    EXPECT_EQ(set.NoPointAdd(set), 12) << "the four rectangles; single lines are not added";
    ExpectConsistent(set);
}
