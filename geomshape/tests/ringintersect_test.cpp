// Intersections of figures, rings and ring sets, checked against the curve intersections they rest on, and
// the distance queries of ring sets.
#include "ringarray.h"
#include "ringinsectcollect.h"
#include "ringintersect.h"

#include "figtestutil.h"
#include "ringcontaintestutil.h"
#include "figuregeom.h"
#include "pointdist.h"
#include "splineintersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace figtest;
using namespace ringtest;

namespace {

// Checks crossings from small to large, first between two figures, then between two rings and
// within a whole set, and after that the distance queries of a set: length along a ring, nearest
// figure, and closeness within a tolerance. A result array can also hold points that lie on only
// one of the two figures, so the figure tests count a point as a crossing only when it carries
// both bits of BOTH. Expected values come from simple shapes whose crossings and lengths can be
// worked out by hand, or from calling the spline library directly. The last test covers the record
// container on its own.
constexpr int BOTH = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;

// The point at deg degrees on the circle about c of radius r.
CDPoint At(CDPoint c, double r, double deg) {
    double t = deg * GEOM_PI / 180;
    return c + CDPoint(r * std::cos(t), r * std::sin(t));
}

// One figure of each kind, every two of them crossing near the origin.
struct Named {
    const char* name;
    tagFIGURE f;
};
// FiguresByTheCurvePairs picks the line as entry 0 and the Bezier as entry 5, so new entries
// belong at the end. Closed curves have equal points 0 and 3. The last value is the direction, 1
// for counter-clockwise and 0 for clockwise: the first arc runs from -100 up to 100 degrees, the
// second from 190 down to -10, so each covers 200 degrees.
const Named kFigures[] = {
    {"line", Line({-10, 0.3}, {10, -0.2})},
    {"circle", Fig(FIG_ELLIPSE, {3, 0}, {0, 0}, {0, 0}, {3, 0}, 1)},
    {"turned ellipse",
     Fig(FIG_ELLIPSE, At({0, 0}, 5, 0.3 * 180 / GEOM_PI), {0, 0},
         At({0, 0}, std::sqrt(22.75), 0.3 * 180 / GEOM_PI), At({0, 0}, 5, 0.3 * 180 / GEOM_PI), 1)},
    {"arc", Fig(FIG_EARC, At({-1, 0}, 3.5, -100), {-1, 0}, {-1, 0}, At({-1, 0}, 3.5, 100), 1)},
    {"clockwise arc", Fig(FIG_EARC, At({0, -1}, 3.5, 190), {0, -1}, {0, -1}, At({0, -1}, 3.5, -10), 0)},
    {"bezier", Bezier({-6, -2}, {-1, 5}, {1, -5}, {6, 2})},
};

TEST(RingIntersect, EveryPairOfKindsAgreesBothWays) {
    for (const Named& a : kFigures) {
        for (const Named& b : kFigures) {
            // Compared by address: a figure paired with itself would coincide along its whole
            // length instead of crossing at points.
            if (&a == &b)
                continue;
            const std::string what = std::string(a.name) + " x " + b.name;
            CIntersectPointArray ab, ba;
            int nab = GetFigureInsectPoints(a.f, b.f, ab);
            GetFigureInsectPoints(b.f, a.f, ba);
            EXPECT_EQ(nab, (int)ab.GetSize()) << what;
            int onBoth = 0;
            for (INT_PTR i = 0; i < ab.GetSize(); i++) {
                // Points found on only one of the figures are no crossings and would fail the
                // distance checks below.
                if ((ab[i].flag & BOTH) != BOTH)
                    continue;
                onBoth++;
                CDPoint p = ab[i].point;
                EXPECT_LT(GetDistToFigure(p, a.f), 1e-5) << what << " point " << i;
                EXPECT_LT(GetDistToFigure(p, b.f), 1e-5) << what << " point " << i;
            }
            EXPECT_GT(onBoth, 0) << what;
            int onBothBack = 0;
            for (INT_PTR i = 0; i < ba.GetSize(); i++)
                onBothBack += (ba[i].flag & BOTH) == BOTH;
            // Only the number of crossings has to agree when the figures are swapped; the order of
            // the points may differ.
            EXPECT_EQ(onBoth, onBothBack) << what;
        }
    }
}

TEST(RingIntersect, FiguresByTheCurvePairs) {
    // Two crossing segments: one point on both.
    CIntersectPointArray pts;
    EXPECT_EQ(GetFigureInsectPoints(Line({0, 0}, {2, 2}), Line({0, 2}, {2, 0}), pts), 1);
    ASSERT_EQ(pts.GetSize(), 1);
    EXPECT_EQ(pts[0].flag & BOTH, BOTH);
    ExpectNear(pts[0].point, {1, 1}, 1e-12, "crossing");

    // A mark point, or an unknown type, with anything: nothing, the array as it was.
    for (const tagFIGURE& odd : {Mark({1, 1}), Fig(99, {0, 0}, {}, {}, {2, 2})}) {
        EXPECT_EQ(GetFigureInsectPoints(odd, Line({0, 0}, {2, 2}), pts), 0);
        EXPECT_EQ(GetFigureInsectPoints(Line({0, 0}, {2, 2}), odd, pts), 0);
        EXPECT_EQ(pts.GetSize(), 1);
    }

    // A clockwise arc is met where it is drawn: from point 0 clockwise to point 3.
    const double s = std::sqrt(0.5);
    // The arc covers 0 to 90 degrees of the unit circle, so (s, s) at 45 degrees is on it and (-s,
    // -s) at 225 degrees is on the circle only.
    const tagFIGURE quarter = Arc({0, 1}, {1, 0}, 0);
    struct Case {
        const char* name;
        tagFIGURE line;
        CDPoint point;
        bool onArc;
    } cases[] = {
        {"through the drawn quarter", Line({0, 0}, {2, 2}), {s, s}, true},
        {"through the rest of the circle", Line({0, 0}, {-2, -2}), {-s, -s}, false},
    };
    for (const Case& k : cases) {
        for (bool arcFirst : {false, true}) {
            CIntersectPointArray found;
            if (arcFirst)
                GetFigureInsectPoints(quarter, k.line, found);
            else
                GetFigureInsectPoints(k.line, quarter, found);
            // Stays false both when the point is not reported at all and when it is reported
            // without both bits, so either result is accepted off the arc.
            bool met = false;
            for (INT_PTR i = 0; i < found.GetSize(); i++) {
                CDPoint p = found[i].point;
                if (p == k.point)
                    met = (found[i].flag & BOTH) == BOTH;
            }
            EXPECT_EQ(met, k.onArc) << k.name << (arcFirst ? " (arc first)" : "");
        }
    }

    // A Bezier with a segment: the points of the spline library's own pair, in its order, with the segment
    // as the first curve.
    const tagFIGURE bez = kFigures[5].f, line = kFigures[0].f;
    CIntersectPointArray mine, direct;
    CDPoint controls[4] = {bez.pt[0], bez.pt[1], bez.pt[2], bez.pt[3]};
    GetFigureInsectPoints(bez, line, mine);
    // Here the segment goes first although the call above passed the Bezier first. The flags must
    // still match one to one, so they name the curves in the library's order and not in the
    // caller's.
    int n = GetPointsofLineSplineIntersect(direct, line.pt[0], line.pt[3], controls);
    ASSERT_EQ((int)mine.GetSize(), n);
    for (int i = 0; i < n; i++) {
        ExpectNear(mine[i].point, direct[i].point, 0, "same point");
        EXPECT_EQ(mine[i].flag, direct[i].flag);
    }
}

TEST(RingIntersect, RingsAndSets) {
    // A circle of radius 5 crosses each side of the square -4..4 twice, at (+-4, +-3) and (+-3, +-4).
    CRingArray set;
    set.AddEllipse(CDPoint(0, 0), 5, 5, 0);
    AddBox(set, -4, -4, 4, 4);
    CFigureArray circle, square;
    set.GetRing(circle, 0);
    set.GetRing(square, 1);
    CDPointArray pts;
    // A marker that must survive, since this call appends: 1 + 8 crossings make 9. The return
    // value is 0 and not a count, and the loop below starts at 1 to skip the marker.
    pts.Add(CDPoint(99, 99));
    EXPECT_EQ(GetRingIntersect(circle, square, pts), 0);
    ASSERT_EQ(pts.GetSize(), 9) << "appended";
    for (INT_PTR i = 1; i < pts.GetSize(); i++) {
        CDPoint p = pts[i];
        // On the circle the distance from the origin is 5, and on the square the larger coordinate
        // is 4 in size; (4, 3) meets both conditions.
        EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-6);
        EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), 4, 1e-6);
    }

    // Two crossing squares meet twice; a third far away adds nothing.
    CRingArray squares;
    AddBox(squares, 0, 0, 10, 10);
    AddBox(squares, 5, 5, 15, 15);
    AddBox(squares, 100, 100, 110, 110);
    CDPointArray mutual;
    // This marker must be gone afterwards, because the call for a whole set empties the array
    // first, unlike the one for two rings.
    mutual.Add(CDPoint(99, 99));
    EXPECT_EQ(CalcRingArrayMutualIntersect(squares, mutual), 0);
    ASSERT_EQ(mutual.GetSize(), 2) << "emptied first";
    ExpectNear(mutual[0], {10, 5}, 1e-12, "first crossing");
    ExpectNear(mutual[1], {5, 10}, 1e-12, "second crossing");

    // With no rings the call returns before it empties the array, so the two earlier crossings are
    // still there.
    CRingArray empty;
    EXPECT_EQ(CalcRingArrayMutualIntersect(empty, mutual), 0);
    EXPECT_EQ(mutual.GetSize(), 2) << "untouched";
}

TEST(RingDistance, LengthAlongTheRing) {
    CRingArray set;
    CDPointArray pts;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10)})
        pts.Add(p);
    set.AddPolyline(pts);
    CFigureArray half;
    half.Add(Arc({2, 0}, {-2, 0}, 1));
    half.Add(Line({-2, 0}, {2, 0}));
    set.AddNewRing(half);
    CArray<double, double> lengths;
    // Fills the table of lengths that GetDistToStart works from, so it has to run after the last
    // ring is added and before the first query.
    set.SetInitLength(lengths);
    // The half circle of radius 2 is 2 * pi long, so its top lies at pi, and the middle of the
    // chord adds 2 to the full arc. On the second line, 10 for the first line plus 5 gives 15.
    struct Case {
        const char* name;
        int ring, index;
        CDPoint p;
        double want;
    } cases[] = {
        {"ring start", 0, 0, {0, 0}, 0},
        {"middle of the first line", 0, 0, {4, 0}, 4},
        {"middle of the second line", 0, 1, {10, 5}, 15},
        {"start of the second line", 0, 1, {10, 0}, 10},
        {"top of the half circle", 1, 0, {0, 2}, GEOM_PI},
        {"on the closing chord", 1, 1, {0, 0}, 2 * GEOM_PI + 2},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(set.GetDistToStart(lengths, k.ring, k.index, k.p), k.want, 1e-4) << k.name;
}

TEST(RingDistance, NearestFigureAndPointOnSet) {
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    set.AddEllipse(CDPoint(30, 5), 5, 5, 0);
    // The point (22, 5) is 12 from the box but 3 from the circle, whose left end is at x = 25. The
    // corner (10, 0) belongs to sides 0 and 1 at the same distance, and the lower index wins.
    struct Case {
        const char* name;
        CDPoint p;
        double dist;
        int ring, index;
        CDPoint foot;
    } cases[] = {
        {"below the first side", {5, -3}, 3, 0, 0, {5, 0}},
        {"on the third side", {5, 10}, 0, 0, 2, {5, 10}},
        {"nearer the circle", {22, 5}, 3, 1, 0, {25, 5}},
        {"at a corner, first side wins", {10, 0}, 0, 0, 0, {10, 0}},
    };
    for (const Case& k : cases) {
        // The point is passed in and comes back as the nearest point on the set, so the query gets
        // a copy; the second overload below needs a fresh one.
        CDPoint p = k.p;
        int ring = -5, index = -5;
        EXPECT_NEAR(set.GetMinGraphPtDist(p, ring, index), k.dist, 1e-6) << k.name;
        EXPECT_EQ(ring, k.ring) << k.name;
        EXPECT_EQ(index, k.index) << k.name;
        ExpectNear(p, k.foot, 1e-6, k.name);
        CDPoint q = k.p;
        int ringOnly = -5;
        EXPECT_NEAR(set.GetMinGraphPtDist(q, ringOnly), k.dist, 1e-6) << k.name;
        EXPECT_EQ(ringOnly, k.ring) << k.name;
    }

    // Nothing to measure, no figure or only figures of unknown type: a defined "none".
    auto expectNone = [](CRingArray& none, const char* what) {
        CDPoint p(3, 4);
        // Values that no correct answer has, to show that both indices are set to -1 even when
        // nothing is found, while the point keeps its place.
        int ring = 7, index = 7;
        EXPECT_EQ(none.GetMinGraphPtDist(p, ring, index), GEOM_NO_DISTANCE) << what;
        EXPECT_EQ(ring, -1) << what;
        EXPECT_EQ(index, -1) << what;
        ExpectNear(p, {3, 4}, 0, what);
    };
    CRingArray empty, unknown;
    CFigureArray odd;
    odd.Add(Fig(99, {1, 1}, {}, {}, {1, 1}));
    unknown.AddNewRing(odd);
    expectNone(empty, "empty set");
    expectNone(unknown, "unknown figure");

    // A mark point is measured to its position.
    CRingArray mark;
    mark.AddPoint(CDPoint(1, 1));
    CDPoint p(4, 5);
    int ring, index;
    // From (4, 5) to (1, 1) is 3 across and 4 up, so 5. The nearest-figure query measures mark
    // points, whereas IsPtOnIt skips them.
    EXPECT_NEAR(mark.GetMinGraphPtDist(p, ring, index), 5, 1e-12);
    ExpectNear(p, {1, 1}, 0, "mark position");
}

TEST(RingDistance, PointOnSet) {
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    CFigureArray arc;
    arc.Add(Arc({20, 1}, {21, 0}, 0, {20, 0})); // clockwise quarter from the top to the right
    set.AddNewRing(arc);
    set.AddPoint(CDPoint(50, 50));
    const double s = std::sqrt(0.5);
    // The distance must be strictly below the tolerance: a point exactly on a side is not reported
    // at tolerance 0. The arc counts only where it is drawn, so the opposite point of its circle
    // is not on the set.
    struct Case {
        const char* name;
        CDPoint p;
        double tol;
        int want;
    } cases[] = {
        {"on a side, tolerance 0", {5, 0}, 0, 0},
        {"near a side", {5, 0.05}, 0.1, 1},
        {"farther than the tolerance", {5, 0.2}, 0.1, 0},
        {"on the drawn arc", {20 + s, s}, 0.01, 1},
        {"on the circle off the arc", {20 - s, -s}, 0.01, 0},
        {"on the mark point, which is skipped", {50, 50}, 0.01, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(set.IsPtOnIt(k.p, k.tol), k.want) << k.name;
}

TEST(RingInsectCollect, HoldsRecordsAndWordTables) {
    struct Record {
        INT32 a, b;
    };
    // Records go in and out through untyped pointers, so the size given here has to be that of the
    // type GetAt's result is cast to.
    CRingInsectCollect collect(sizeof(Record));
    Record r{3, 4};
    EXPECT_EQ(collect.Add(&r), 0);
    collect.m_FirstWords.Add(1);
    collect.m_SecondWords.Add(2);
    EXPECT_EQ(static_cast<const Record*>(collect.GetAt(0))->b, 4);
}

} // namespace
