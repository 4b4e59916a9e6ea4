// Ring transforms checked against the transform matrices of the geometry library, and the measures of
// ring sets: bounding rectangles, closedness and running lengths.
#include "ringarray.h"

#include "figtestutil.h"
#include "beziersplit.h"
#include "figuregeom.h"
#include "figureparts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace figtest;

namespace {

// One ring of each figure type, with points that no transform maps onto themselves.
void FillMixed(CRingArray& set) {
    CFigureArray figs;
    figs.Add(Line({1, 2}, {4, 3}));
    figs.Add(Arc({4, 3}, {3, 4}, 1, {3, 3}));
    figs.Add(Bezier({3, 4}, {2, 5}, {1, 4}, {1, 2}));
    set.AddNewRing(figs);
    figs.RemoveAll();
    figs.Add(Fig(FIG_ELLIPSE, {7, 1}, {5, 1}, {6.5, 1}, {7, 1}, 1));
    set.AddNewRing(figs);
    set.AddPoint(CDPoint(-2, 5));
}

std::vector<tagFIGURE> AllFigures(const CRingArray& set) {
    std::vector<tagFIGURE> all;
    for (int r = 0; r < set.GetRingNumbers(); r++)
        for (int i = 0; i < set.GetRingFigureNumber(r); i++)
            all.push_back(set.GetFigure(r, i));
    return all;
}

// Expects every point k of every figure to be want(old point, figure type, k); type and flag unchanged.
void ExpectMapped(const std::vector<tagFIGURE>& before, const CRingArray& after,
                  const std::function<CDPoint(CDPoint, int, int)>& want, const std::string& what) {
    std::vector<tagFIGURE> now = AllFigures(after);
    ASSERT_EQ(now.size(), before.size()) << what;
    for (size_t i = 0; i < now.size(); i++) {
        EXPECT_EQ(now[i].type, before[i].type) << what;
        EXPECT_EQ(now[i].flag, before[i].flag) << what;
        for (int k = 0; k < 4; k++)
            ExpectNear(now[i].pt[k], want(before[i].pt[k], before[i].type, k), 1e-9,
                       what + " figure " + std::to_string(i) + " point " + std::to_string(k));
    }
}

// A quarter turn counter-clockwise, (x, y) -> (-y, x), with exact elements.
CMatric QuarterTurn() {
    const double v[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    return CMatric(v, 3);
}

} // namespace

TEST(RingTransform, AgainstMatrices) {
    const CDPoint base(1.5, -2);
    const double t = 0.3;
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> apply;
        CMatric m;
        bool markMoves;     // a mark point is transformed too
        bool lineInnerMove; // points 1 and 2 of a line are transformed too
    } cases[] = {
        {"rotate", [&](CRingArray& s) { s.Rotate(t); }, GetBaseRotateMatric(-t), true, true},
        {"slop", [&](CRingArray& s) { s.Slop(t); }, GetBaseKrewMatric(std::tan(t), 0), true, true},
        {"move", [&](CRingArray& s) { s.MoveGraph(2, -3, 0); }, GetOffsetMatric(2, -3), true, true},
        {"matrix",
         [&](CRingArray& s) {
             CMatric m = GetRotateMatric(base, t) * GetOffsetMatric(1, 1);
             s.Change2Dimision(&m);
         },
         GetRotateMatric(base, t) * GetOffsetMatric(1, 1), false, false},
        {"change of coordinates, turned", [&](CRingArray& s) { s.ChangeCor(CDPoint(10, 20), 0, 2, 3); },
         GetBaseStretchMatric(2, 3) * QuarterTurn() * GetOffsetMatric(10, 20), true, true},
        {"change of coordinates", [&](CRingArray& s) { s.ChangeCor(CDPoint(10, 20), 1, 2, 3); },
         GetBaseStretchMatric(2, 3) * GetOffsetMatric(10, 20), true, true},
    };
    for (const Case& k : cases) {
        CRingArray set;
        FillMixed(set);
        std::vector<tagFIGURE> before = AllFigures(set);
        k.apply(set);
        ExpectMapped(
            before, set,
            [&](CDPoint p, int type, int i) {
                if (type == FIG_POINT && !k.markMoves)
                    return p;
                if (type == FIG_LINE && (i == 1 || i == 2) && !k.lineInnerMove)
                    return p;
                return p * k.m;
            },
            k.name);
    }
}

TEST(RingTransform, StretchFollowsTheFigureStretch) {
    CRingArray set;
    FillMixed(set);
    std::vector<tagFIGURE> before = AllFigures(set);
    const CDPoint base(1, 1);
    EXPECT_EQ(set.Stretch(base, 2, 0.5), 1);
    std::vector<tagFIGURE> now = AllFigures(set);
    for (size_t i = 0; i < now.size(); i++) {
        tagFIGURE want = Stretch(before[i], base, 2, 0.5);
        EXPECT_EQ(std::memcmp(&want, &now[i], sizeof want), 0) << "figure " << i;
    }
    tagFIGURE line = set.GetFigure(0, 0);
    ExpectNear(line.pt[3], CDPoint(4, 3) * GetStretchMatric(base, 2, 0.5), 1e-12, "line end");
}

TEST(RingTransform, AmountsBelowTheToleranceChangeNothing) {
    struct Case {
        const char* name;
        std::function<int(CRingArray&)> apply;
        int result;
    } cases[] = {
        {"move",
         [](CRingArray& s) {
             s.MoveGraph(0.000005, -0.000005, 0);
             return 0;
         },
         0},
        {"move by edges",
         [](CRingArray& s) {
             s.MoveGraph(0.000005, -0.000005, 1);
             return 0;
         },
         0},
        {"stretch", [](CRingArray& s) { return s.Stretch(CDPoint(3, 3), 1.000004, 1.000006); }, 0},
        {"rotate",
         [](CRingArray& s) {
             s.Rotate(-0.000009);
             return 0;
         },
         0},
        {"slop",
         [](CRingArray& s) {
             s.Slop(0.000009);
             return 0;
         },
         0},
        {"null matrix",
         [](CRingArray& s) {
             s.Change2Dimision(nullptr);
             return 0;
         },
         0},
    };
    for (const Case& k : cases) {
        CRingArray set;
        FillMixed(set);
        std::vector<tagFIGURE> before = AllFigures(set);
        EXPECT_EQ(k.apply(set), k.result) << k.name;
        std::vector<tagFIGURE> now = AllFigures(set);
        EXPECT_EQ(std::memcmp(now.data(), before.data(), now.size() * sizeof(tagFIGURE)), 0) << k.name;
    }
}

namespace {

// Two sets alike bit for bit: ring tables, attributes and every figure record.
void ExpectSameSet(const CRingArray& got, const CRingArray& want, const std::string& what) {
    ASSERT_EQ(got.GetRingNumbers(), want.GetRingNumbers()) << what;
    for (int r = 0; r < got.GetRingNumbers(); r++) {
        EXPECT_EQ(got.m_RingStart[r], want.m_RingStart[r]) << what << " ring " << r;
        EXPECT_EQ(got.m_FigureNum[r], want.m_FigureNum[r]) << what << " ring " << r;
        EXPECT_EQ(got.GetRingAttr(r), want.GetRingAttr(r)) << what << " ring " << r;
    }
    ASSERT_EQ(got.m_FigureArray.GetSizes(), want.m_FigureArray.GetSizes()) << what;
    int differ = 0, first = -1;
    for (int i = 0; i < got.m_FigureArray.GetSizes(); i++) {
        const tagFIGURE a = got.m_FigureArray.GetAt(i), b = want.m_FigureArray.GetAt(i);
        if (std::memcmp(&a, &b, sizeof a) != 0 && differ++ == 0)
            first = i;
    }
    EXPECT_EQ(differ, 0) << what << ": first differing figure " << first;
}

// The rings the mirror is checked on: every figure type, a line whose unused points are set, signed zeros,
// an empty ring, attributes, and a long ring that runs across the figure array's blocks.
void FillForMirror(CRingArray& set) {
    FillMixed(set);
    CFigureArray figs;
    tagFIGURE line = Line({-0.0, 0.1}, {0.30000000000000004, -0.0});
    line.pt[1] = CDPoint(7.7, -1.3);
    line.pt[2] = CDPoint(-0.0, 1e-300);
    figs.Add(line);
    figs.Add(Bezier({0.30000000000000004, -0.0}, {0.7, 1.1}, {-2.2, 3.3}, {-0.0, 0.1}));
    set.AddNewRing(figs);
    set.SetRingAttr(set.GetRingNumbers() - 1, 7);
    figs.RemoveAll();
    figs.Add(Mark({1, 1}));
    set.AddNewPureRing(figs); // a ring without figures
    figs.RemoveAll();
    figs.Add(EllipseArc(0));
    figs.Add(Ellipse(1));
    set.AddNewRing(figs);
    figs.RemoveAll();
    unsigned v = 12345;
    auto next = [&] {
        v = v * 1103515245u + 12345u;
        return ((double)(v >> 8) / 16777216.0 - 0.3) * 123.456789;
    };
    CDPoint at(next(), next());
    for (int i = 0; i < 2500; i++) {
        const CDPoint to(next(), next());
        figs.Add(i % 3 ? Bezier(at, {next(), next()}, {next(), next()}, to) : Line(at, to));
        at = to;
    }
    set.AddNewRing(figs);
    set.SetRingAttr(set.GetRingNumbers() - 1, 3);
}

// The mirror the way it is spelled out: a copy, moved, stretched and moved.
void MirrorBySteps(CRingArray& out, CRingArray& in, const CDRect& box) {
    out.Add(in);
    out.MoveGraph(0, -box.top, 0);
    out.Stretch(CDPoint(box.left, 0), 1, -1);
    out.MoveGraph(0, box.bottom, 0);
}

} // namespace

TEST(RingTransform, MirroredAddGivesTheDoublesOfTheSteps) {
    CRingArray source;
    FillForMirror(source);
    const CDRect own = source.GetOutRect();
    struct Case {
        const char* name;
        CDRect box;
    } cases[] = {
        {"own box", own},
        {"odd box", CDRect(-0.1, -3.3, 0.7, 1e-3)},
        {"top within the tolerance of 0", CDRect(own.left, 0.000004, own.right, own.bottom)},
        {"bottom within the tolerance of 0", CDRect(own.left, own.top, own.right, -0.000004)},
        {"signed zeros", CDRect(-0.0, 0.0, -0.0, 0.0)},
    };
    for (const Case& k : cases) {
        CRingArray want, got;
        MirrorBySteps(want, source, k.box);
        EXPECT_EQ(got.AddMirrored(source, k.box), want.GetRingNumbers()) << k.name;
        ExpectSameSet(got, want, k.name);
    }
    // Added behind rings already there, one of whose figure slots was freed: those rings stay, and the
    // freed slot is filled first as Add fills it.
    CRingArray steps;
    MirrorBySteps(steps, source, own);
    CRingArray want, got;
    for (CRingArray* s : {&want, &got}) {
        FillMixed(*s);
        s->m_FigureArray.RemoveAt(1);
    }
    want.Add(steps);
    got.AddMirrored(source, own);
    ExpectSameSet(got, want, "after other rings");
    // A set mirrored into itself gets each ring once more.
    CRingArray self, selfWant, twice;
    FillForMirror(self);
    FillForMirror(twice);
    MirrorBySteps(selfWant, self, own);
    twice.Add(selfWant);
    self.AddMirrored(self, own);
    ExpectSameSet(self, twice, "into itself");
}

TEST(RingTransform, MoveByEdgesAndQuarterTurns) {
    CRingArray set;
    set.AddLine(CDPoint(2, 0), CDPoint(2, 5));
    set.AddLine(CDPoint(0, 2), CDPoint(5, 2));
    set.AddLine(CDPoint(0, 0), CDPoint(1, 1));
    set.MoveGraph(1, 1, 1);
    ExpectNear(set.GetFigure(0, 0).pt[0], {3, 0}, 0, "vertical moves in x");
    ExpectNear(set.GetFigure(0, 0).pt[3], {3, 5}, 0, "vertical moves in x");
    ExpectNear(set.GetFigure(1, 0).pt[0], {0, 3}, 0, "horizontal moves in y");
    ExpectNear(set.GetFigure(1, 0).pt[3], {5, 3}, 0, "horizontal moves in y");
    ExpectNear(set.GetFigure(2, 0).pt[0], {0, 0}, 0, "slanted stays");
    ExpectNear(set.GetFigure(2, 0).pt[3], {1, 1}, 0, "slanted stays");

    CRingArray turn;
    turn.AddLine(CDPoint(1, 0), CDPoint(2, 3));
    turn.Rotate(1.5708);
    tagFIGURE f = turn.GetFigure(0, 0);
    EXPECT_EQ(CDPoint(f.pt[0]).x, 0.0);
    EXPECT_EQ(CDPoint(f.pt[0]).y, 1.0);
    EXPECT_EQ(CDPoint(f.pt[3]).x, -3.0);
    EXPECT_EQ(CDPoint(f.pt[3]).y, 2.0);

    CRingArray cor;
    cor.AddPoint(CDPoint(1, 2));
    cor.ChangeCor(CDPoint(10, 20), 0, 1, 1);
    ExpectNear(cor.GetFigure(0, 0).pt[0], {8, 21}, 0, "turned");
    cor.RemoveAll();
    cor.AddPoint(CDPoint(1, 2));
    cor.ChangeCor(CDPoint(10, 20), 1, 1, 1);
    ExpectNear(cor.GetFigure(0, 0).pt[0], {11, 22}, 0, "moved");
}

TEST(RingTransform, RegularPageSnapsPageLines) {
    CRingArray set;
    set.AddLine(CDPoint(10, 5), CDPoint(10, 7));
    set.AddLine(CDPoint(3, 9), CDPoint(4, 9));
    set.AddLine(CDPoint(1, 1), CDPoint(2, 2));
    set.AddArc(0, CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(1, 0.000001), 1);
    EXPECT_EQ(set.RegularPage(CDRect(0, 0, 100, 50)), 1);
    ExpectNear(set.GetFigure(0, 0).pt[0], {10, 0}, 0, "vertical to the top");
    ExpectNear(set.GetFigure(0, 0).pt[3], {10, 50}, 0, "vertical to the bottom");
    ExpectNear(set.GetFigure(1, 0).pt[0], {0, 9}, 0, "horizontal to the left");
    ExpectNear(set.GetFigure(1, 0).pt[3], {100, 9}, 0, "horizontal to the right");
    ExpectNear(set.GetFigure(2, 0).pt[3], {2, 2}, 0, "slanted stays");
    ExpectNear(set.GetFigure(3, 0).pt[3], {1, 0.000001}, 0, "arcs stay");
}

TEST(RingMeasure, OutRectangles) {
    CRingArray set;
    EXPECT_TRUE(set.GetOutRect() == CDRect(0, 0, 0, 0));
    EXPECT_TRUE(set.GetQuickOutRect() == CDRect(0, 0, 0, 0));
    set.AddNewRing(CDPointArray()); // nothing
    CDPointArray same;
    same.Add(CDPoint(7, 7));
    same.Add(CDPoint(7, 7));
    set.AddNewRing(same); // a ring without figures adds nothing to the rectangle
    EXPECT_TRUE(set.GetOutRect() == CDRect(0, 0, 0, 0));

    CFigureArray figs;
    figs.Add(Bezier({0, 0}, {0, 4}, {4, 4}, {4, 0}));
    set.AddNewRing(figs);
    set.AddLine(CDPoint(5, -1), CDPoint(6, -2));
    CDRect exact = set.GetOutRect(), quick = set.GetQuickOutRect();
    EXPECT_NEAR(exact.left, 0, 1e-9);
    EXPECT_NEAR(exact.right, 6, 1e-9);
    EXPECT_NEAR(exact.top, -2, 1e-9);
    EXPECT_NEAR(exact.bottom, 3, 1e-9) << "the curve's own top";
    EXPECT_NEAR(quick.bottom, 4, 1e-9) << "the control points";
}

namespace {

// The union of every figure's own exact rectangle, in figure order, starting from the first.
CDRect UnionOfEveryFigure(const CRingArray& set) {
    CDRect all;
    bool any = false;
    for (const tagFIGURE& f : AllFigures(set)) {
        const CDRect r = GetOutRect(f);
        if (any)
            all.UnionRect(all, r);
        else
            all = r;
        any = true;
    }
    return all;
}

} // namespace

// The set's rectangle measures only the figures that can reach its sides, and gives the very doubles of
// measuring them all: lines and Beziers deep inside, upright and level lines on and near the sides (whose
// rectangles reach beyond their ends), Beziers bulging past the ends, signed zeros on the sides, and a
// figure without a finite rectangle behind a first figure that lies inside.
TEST(RingMeasure, OutRectangleEqualsTheUnionOfEveryFigure) {
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> fill;
    } cases[] = {
        {"letters",
         [](CRingArray& s) {
             CFigureArray figs;
             for (int i = 0; i < 300; i++) {
                 const double x = 0.37 * i, y = 0.11 * (i % 7);
                 figs.RemoveAll();
                 figs.Add(Line({x, y}, {x + 0.3, y}));
                 figs.Add(Bezier({x + 0.3, y}, {x + 0.45, y + 0.1}, {x + 0.45, y + 0.3}, {x + 0.3, y + 0.4}));
                 figs.Add(Line({x + 0.3, y + 0.4}, {x, y + 0.4}));
                 figs.Add(Line({x, y + 0.4}, {x, y}));
                 s.AddNewRing(figs);
             }
         }},
        {"upright and level lines on and near the sides",
         [](CRingArray& s) {
             s.AddLine({1, 1}, {2, 2});
             s.AddLine({0, 0}, {10, 10});
             s.AddLine({0.00001, 3}, {0.00001, 4}); // upright, its rectangle reaches past the left side
             s.AddLine({5, 9.99999}, {6, 9.99999}); // level, reaching past the bottom
             s.AddLine({3, 0.002}, {4, 0.002});     // level, well inside
             s.AddLine({10, 2}, {10, 5});           // upright on the right side
         }},
        {"Beziers bulging past the ends",
         [](CRingArray& s) {
             s.AddLine({0, 0}, {10, 10});
             CFigureArray figs;
             figs.Add(Bezier({1, 1}, {1, 14}, {2, 14}, {2, 1}));
             figs.Add(Bezier({2, 1}, {-3, 2}, {-3, 3}, {2, 3}));
             figs.Add(Bezier({5, 5}, {6, 6}, {7, 5}, {8, 6}));
             s.AddNewRing(figs);
         }},
        {"signed zeros",
         [](CRingArray& s) {
             s.AddLine({0.0, 1}, {2, 3});
             s.AddLine({-0.0, 3}, {2, -0.0});
             s.AddLine({1, 0.0}, {-0.0, 2});
         }},
        {"no finite rectangle after an inside first figure",
         [](CRingArray& s) {
             CFigureArray figs;
             figs.Add(Bezier({4, 4}, {4.5, 5}, {5, 5}, {5, 4}));
             s.AddNewRing(figs);
             figs.RemoveAll();
             const double nan = std::nan("");
             figs.Add(Fig(FIG_ELLIPSE, {nan, 1}, {nan, 0}, {nan, 0}, {nan, 1}, 1));
             s.AddNewRing(figs);
             s.AddLine({0, 0}, {10, 10});
         }},
    };
    for (const Case& k : cases) {
        CRingArray set;
        k.fill(set);
        const CDRect got = set.GetOutRect(), want = UnionOfEveryFigure(set);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << k.name << ": " << got.left << " " << got.top << " " << got.right << " " << got.bottom << " against "
            << want.left << " " << want.top << " " << want.right << " " << want.bottom;
    }
}

TEST(RingMeasure, IsClose) {
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> build;
        int closed;
    } cases[] = {
        {"empty set", [](CRingArray&) {}, 1},
        {"one open ring", [](CRingArray& s) { s.AddLine(CDPoint(0, 0), CDPoint(1, 0)); }, 0},
        {"closed polygon", [](CRingArray& s) { s.Add(CDRect(0, 0, 1, 1), nullptr); }, 1},
        {"ellipse", [](CRingArray& s) { s.AddEllipse(CDPoint(0, 0), 2, 1, 0.3); }, 1},
        {"mark point", [](CRingArray& s) { s.AddPoint(CDPoint(1, 1)); }, 1},
        {"gap within the tolerance",
         [](CRingArray& s) {
             CDPointArray p;
             p.Add(CDPoint(0, 0)), p.Add(CDPoint(1, 0)), p.Add(CDPoint(0, 0.000009));
             s.AddNewRing(p);
         },
         1},
        {"empty ring skipped",
         [](CRingArray& s) {
             CDPointArray p;
             p.Add(CDPoint(0, 0)), p.Add(CDPoint(0, 0));
             s.AddNewRing(p);
         },
         1},
        {"closed then open",
         [](CRingArray& s) {
             s.Add(CDRect(0, 0, 1, 1), nullptr);
             s.AddLine(CDPoint(0, 0), CDPoint(1, 0));
         },
         0},
    };
    for (const Case& k : cases) {
        CRingArray set;
        k.build(set);
        EXPECT_EQ(set.IsClose(), k.closed) << k.name;
    }
}

TEST(RingMeasure, RunningLengthsPerRing) {
    CRingArray set;
    CDPointArray p;
    p.Add(CDPoint(0, 0)), p.Add(CDPoint(1, 0)), p.Add(CDPoint(1, 1));
    set.AddNewRing(p);
    set.AddNewRing(p);
    set.AddArc(0, CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(-1, 0), 1);
    CArray<double, double> lengths;
    lengths.Add(42);
    set.SetInitLength(lengths);
    std::vector<double> want = {42, 1, 2, 1, 2, GEOM_PI};
    ASSERT_EQ(lengths.GetSize(), (INT_PTR)want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(lengths[i], want[i], 1e-6) << i;
}

namespace {

// Points along an ellipse or elliptic arc figure in its direction of travel, ends included.
std::vector<CDPoint> AlongFigure(const tagFIGURE& f, int n) {
    CDPoint c;
    double a, b, angle;
    GetEllipseParas(f, c, a, b, angle);
    double t0, t1;
    if (f.type == FIG_ELLIPSE) {
        t0 = GetEllipsePointAngle(f.pt[0], c, a, b, angle);
        t1 = t0 + GEOM_TWO_PI;
    } else {
        const CDPoint s = f.flag ? f.pt[0] : f.pt[3], e = f.flag ? f.pt[3] : f.pt[0];
        t0 = GetEllipsePointAngle(s, c, a, b, angle);
        t1 = GetEllipsePointAngle(e, c, a, b, angle);
        if (t1 <= t0)
            t1 += GEOM_TWO_PI;
    }
    std::vector<CDPoint> out;
    for (int i = 0; i <= n; i++) {
        const double t = t0 + (t1 - t0) * i / n;
        out.push_back(c + CDPoint(a * std::cos(t), b * std::sin(t)).GetRotate(angle));
    }
    if (!(f.flag || f.type == FIG_ELLIPSE))
        std::reverse(out.begin(), out.end());
    return out;
}

// An ellipse figure about centre with half axes a >= b, its major axis at angle, starting at parameter t.
tagFIGURE EllipseAt(int type, CDPoint centre, double a, double b, double angle, double t0, double t1, int flag) {
    auto at = [&](double t) { return centre + CDPoint(a * std::cos(t), b * std::sin(t)).GetRotate(angle); };
    const CDPoint focus = centre + CDPoint(std::sqrt(a * a - b * b), 0).GetRotate(angle);
    if (type == FIG_ELLIPSE)
        return Fig(FIG_ELLIPSE, at(t0), centre, focus, at(t0), flag);
    // Counter-clockwise from t0 to t1; flag 0 stores the same arc the other way round.
    return flag ? Fig(FIG_EARC, at(t0), centre, focus, at(t1), 1) : Fig(FIG_EARC, at(t1), centre, focus, at(t0), 0);
}

} // namespace

// The matrix transform of ellipses and elliptic arcs gives the true image for every matrix: the mapped
// points of the old figure lie on the new one and the points of the new one map back onto the old one,
// its ends are the mapped ends, and a mirroring matrix reverses the direction so that the same part of the
// ellipse is kept.
TEST(RingTransform, MatrixGivesTheTrueImageOfEllipsesAndArcs) {
    const CDPoint base(2, -1);
    const struct {
        const char* name;
        CMatric m;
    } transforms[] = {
        {"scale x only", GetStretchMatric(base, 1.4545, 1)},
        {"scale y only", GetStretchMatric(base, 1, 0.6)},
        {"shear along x", GetKrewmatric(base, 0.7, 0)},
        {"shear along y", GetKrewmatric(base, 0, -1.2)},
        {"mirror", GetMirrorMatric(CDPoint(0, 1), CDPoint(3, 2))},
        {"negative stretch", GetStretchMatric(base, -2, 0.5)},
        {"stretch, turn and shear", GetStretchMatric(base, 3, 1) * GetRotateMatric(base, 0.4) * GetKrewmatric(base, 0.3, 0) *
                                        GetOffsetMatric(5, -2)},
        {"turn", GetRotateMatric(base, 1.1)},
    };
    const struct {
        const char* name;
        tagFIGURE f;
    } figures[] = {
        {"ellipse", EllipseAt(FIG_ELLIPSE, CDPoint(3, -1), 4, 1.5, 0.5, 0.7, 0, 1)},
        {"ellipse, clockwise", EllipseAt(FIG_ELLIPSE, CDPoint(3, -1), 4, 1.5, 0.5, 0.7, 0, 0)},
        {"circle", EllipseAt(FIG_ELLIPSE, CDPoint(-1, 2), 2.5, 2.5, 0, 1.0, 0, 1)},
        {"circular arc", EllipseAt(FIG_EARC, CDPoint(-1, 2), 2.5, 2.5, 0, 0.3, 2.0, 1)},
        {"circular arc, clockwise", EllipseAt(FIG_EARC, CDPoint(-1, 2), 2.5, 2.5, 0, 1.0, 5.5, 0)},
        {"elliptic arc", EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, 0.5, 0.4, 2.5, 1)},
        {"elliptic arc, clockwise", EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, -0.8, 2.0, 6.0, 0)},
    };
    for (const auto& k : transforms) {
        CMatric back = k.m;
        ASSERT_TRUE(back.Reverse()) << k.name;
        for (const auto& g : figures) {
            const std::string what = std::string(k.name) + ", " + g.name;
            CRingArray set;
            CFigureArray one;
            one.Add(g.f);
            set.AddNewRing(one);
            CMatric m = k.m;
            set.Change2Dimision(&m);
            const tagFIGURE image = set.GetFigure(0, 0);
            ASSERT_EQ(image.type, g.f.type) << what;
            ExpectNear(image.pt[0], CDPoint(g.f.pt[0]) * k.m, 1e-9, what + ", start");
            ExpectNear(image.pt[3], CDPoint(g.f.pt[3]) * k.m, 1e-9, what + ", end");
            for (CDPoint p : AlongFigure(g.f, 48))
                EXPECT_LT(GetDistToFigure(p * k.m, image), 1e-6) << what << ": the image misses a mapped point";
            for (CDPoint p : AlongFigure(image, 48))
                EXPECT_LT(GetDistToFigure(p * back, g.f), 1e-6) << what << ": the image holds a point too many";
        }
    }
}

// A 40 x 30 ellipse stretched in x alone keeps its height; a circle sheared becomes an ellipse of the
// sheared width; mirroring twice restores every figure.
TEST(RingTransform, MatrixStretchShearAndMirrorTwice) {
    CRingArray ellipse;
    ellipse.AddEllipse(CDPoint(0, 0), 20, 15, 0);
    CMatric stretch = GetStretchMatric(CDPoint(-20, 0), 1.4545, 1);
    ellipse.Change2Dimision(&stretch);
    const CDRect r = ellipse.GetOutRect();
    EXPECT_NEAR(r.Width(), 58.18, 1e-6);
    EXPECT_NEAR(std::fabs(r.Height()), 30, 1e-6);

    CRingArray circle;
    circle.AddEllipse(CDPoint(0, 0), 10, 10, 0);
    CMatric shear = GetKrewmatric(CDPoint(0, 0), 0, 0.5);
    circle.Change2Dimision(&shear);
    const CDRect s = circle.GetOutRect();
    EXPECT_NEAR(s.Width(), 20, 1e-6);
    EXPECT_NEAR(std::fabs(s.Height()), 2 * std::hypot(10, 5), 1e-6);

    CRingArray set;
    FillMixed(set);
    CFigureArray arcs;
    arcs.Add(EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, 0.5, 0.4, 2.5, 1));
    arcs.Add(EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, 0.5, 2.5, 4.0, 0));
    set.AddNewRing(arcs);
    const std::vector<tagFIGURE> before = AllFigures(set);
    CMatric mirror = GetMirrorMatric(CDPoint(1, 1), CDPoint(4, 3));
    set.Change2Dimision(&mirror);
    const std::vector<tagFIGURE> once = AllFigures(set);
    for (size_t i = 0; i < once.size(); i++) {
        if (once[i].type == FIG_ELLIPSE || once[i].type == FIG_EARC) {
            EXPECT_NE(once[i].flag, before[i].flag) << "figure " << i;
        }
    }
    set.Change2Dimision(&mirror);
    ExpectMapped(before, set, [](CDPoint p, int, int) { return p; }, "mirrored twice");
}

// A whole ellipse (or circle) stretched unevenly, sheared or turned keeps the image of its old start as its
// start, and its flattened points (a cut's points) begin and end there, on the same closed outline.
TEST(RingTransform, WholeEllipseStartsAtTheImageOfItsStart) {
    const CDPoint centre(12, 7);
    struct Case {
        const char* what;
        double a, b, angle;
        int flag;
        std::function<void(CRingArray&)> apply;
        std::function<CDPoint(CDPoint)> image;
    };
    const CMatric stretchY = GetStretchMatric(CDPoint(0, 0), 1, 2.2);
    const CMatric shear = GetKrewmatric(CDPoint(0, 0), 0, 0.5);
    const std::vector<Case> cases = {
        {"ellipse stretched in y", 20, 15, 0, 1, [&](CRingArray& s) { s.Change2Dimision(&stretchY); },
         [&](CDPoint p) { return p * stretchY; }},
        {"turned ellipse sheared", 20, 15, 0.4, 1, [&](CRingArray& s) { s.Change2Dimision(&shear); },
         [&](CDPoint p) { return p * shear; }},
        {"clockwise circle sheared", 10, 10, 0, 0, [&](CRingArray& s) { s.Change2Dimision(&shear); },
         [&](CDPoint p) { return p * shear; }},
        {"turned circle stretched in y", 10, 10, 0.9, 1, [&](CRingArray& s) { s.Change2Dimision(&stretchY); },
         [&](CDPoint p) { return p * stretchY; }},
        {"circle turned", 10, 10, 0, 1, [&](CRingArray& s) { s.Rotate(0.7); },
         [&](CDPoint p) { return p.GetRotate(0.7); }},
    };
    for (const Case& c : cases) {
        CRingArray drawn, set;
        drawn.AddEllipse(centre, c.a, c.b, c.angle);
        CFigureArray figs;
        drawn.GetRing(figs, 0);
        figs.EditAt(0).flag = c.flag;
        set.AddNewRing(figs);
        const CDPoint oldStart = set.GetFigure(0, 0).pt[0];
        c.apply(set);
        const tagFIGURE f = set.GetFigure(0, 0);
        const CDPoint start = f.pt[0];
        EXPECT_LT((start - c.image(oldStart)).GetLength(), 1e-9) << c.what;
        CFigureArray ring;
        set.GetRing(ring, 0);
        CDPointArray pts;
        ASSERT_EQ(GetLinePointArray(pts, ring, 0.01, 0), 1) << c.what;
        ASSERT_GT(pts.GetSize(), 8) << c.what;
        EXPECT_LT((pts[0] - start).GetLength(), 1e-9) << c.what;
        EXPECT_LT((pts[pts.GetSize() - 1] - start).GetLength(), 1e-9) << c.what;
        // Round the whole outline once, in the figure's direction, every point on it.
        double length = 0, turn = 0;
        for (INT_PTR i = 1; i < pts.GetSize(); i++) {
            length += (pts[i] - pts[i - 1]).GetLength();
            EXPECT_LT(GetDistToFigure(pts[i], f), 0.01) << c.what;
            const CDPoint u = pts[i - 1] - start, v = pts[i] - start;
            turn += u.x * v.y - u.y * v.x;
        }
        EXPECT_NEAR(length, GetLineLength(f), 0.01 * GetLineLength(f)) << c.what;
        EXPECT_EQ(turn > 0, c.flag != 0) << c.what;
        // Its cubics (for export) run round from there, ...
        CFigureArray curves;
        ChangeFigToOnlyBezier(curves, f);
        ASSERT_GT(curves.GetSizes(), 0) << c.what;
        EXPECT_LT((CDPoint(curves.GetAt(0).pt[0]) - start).GetLength(), 1e-9) << c.what;
        EXPECT_LT((CDPoint(curves.GetAt(curves.GetSizes() - 1).pt[3]) - start).GetLength(), 1e-9) << c.what;
        EXPECT_LT(GetDistToFigure(GetMiddlePoint(curves.GetAt(0)), f), 1e-3) << c.what;
        // ... and the flattened ring starts there too.
        CDPointArray flat;
        ASSERT_GT(GetLineRingPoints(flat, set, 0, 0.01), 0) << c.what;
        EXPECT_LT((flat[0] - start).GetLength(), 1e-9) << c.what;
        EXPECT_LT((flat[flat.GetSize() - 1] - start).GetLength(), 1e-6) << c.what;
    }
}

// Stretching along x and y (the selection tool's handles) gives the true image of turned ellipses and
// elliptic arcs too, as the matrix transform does; the ends of an arc are the stretched ends.
TEST(RingTransform, StretchGivesTheTrueImageOfTurnedEllipses) {
    const CDPoint base(2, -1);
    const struct {
        double sx, sy;
    } stretches[] = {{1.4545, 1}, {1, 0.6}, {-1, 1.5}, {-2, -0.5}, {3, 3}, {-1, 1}};
    const struct {
        const char* name;
        tagFIGURE f;
    } figures[] = {
        {"ellipse", EllipseAt(FIG_ELLIPSE, CDPoint(30, 20), 5, 2.5, 0.6, 0, 0, 1)},
        {"ellipse, clockwise", EllipseAt(FIG_ELLIPSE, CDPoint(3, -1), 4, 1.5, 2.2, 0, 0, 0)},
        {"upright ellipse", EllipseAt(FIG_ELLIPSE, CDPoint(3, -1), 4, 1.5, GEOM_HALF_PI, 0, 0, 1)},
        {"circle", EllipseAt(FIG_ELLIPSE, CDPoint(-1, 2), 2.5, 2.5, 0, 0, 0, 1)},
        {"elliptic arc", EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, 0.5, 0.4, 2.5, 1)},
        {"elliptic arc, clockwise", EllipseAt(FIG_EARC, CDPoint(3, -1), 4, 1.5, -0.8, 2.0, 6.0, 0)},
    };
    for (const auto& s : stretches) {
        const CMatric m = GetStretchMatric(base, s.sx, s.sy);
        CMatric back = m;
        ASSERT_TRUE(back.Reverse());
        for (const auto& g : figures) {
            const std::string what =
                std::string(g.name) + " stretched " + std::to_string(s.sx) + " x " + std::to_string(s.sy);
            CRingArray set;
            CFigureArray one;
            one.Add(g.f);
            set.AddNewRing(one);
            set.Stretch(base, s.sx, s.sy);
            const tagFIGURE image = set.GetFigure(0, 0);
            ASSERT_EQ(image.type, g.f.type) << what;
            if (g.f.type == FIG_EARC) {
                // The stretched ends are put on the image ellipse numerically.
                ExpectNear(image.pt[0], CDPoint(g.f.pt[0]) * m, 1e-6, what + ", start");
                ExpectNear(image.pt[3], CDPoint(g.f.pt[3]) * m, 1e-6, what + ", end");
            }
            for (CDPoint p : AlongFigure(g.f, 48))
                EXPECT_LT(GetDistToFigure(p * m, image), 1e-6) << what << ": the image misses a stretched point";
            for (CDPoint p : AlongFigure(image, 48))
                EXPECT_LT(GetDistToFigure(p * back, g.f), 1e-6) << what << ": the image holds a point too many";
            // The figure stays within the set's rectangle, which picking trusts.
            const CDRect r = set.GetOutRect();
            for (CDPoint p : AlongFigure(image, 48)) {
                EXPECT_GE(p.x, std::min(r.left, r.right) - 1e-6) << what;
                EXPECT_LE(p.x, std::max(r.left, r.right) + 1e-6) << what;
                EXPECT_GE(p.y, std::min(r.top, r.bottom) - 1e-6) << what;
                EXPECT_LE(p.y, std::max(r.top, r.bottom) + 1e-6) << what;
            }
        }
    }
}
