// Even-odd containment of points and figures in ring sets with segments, arcs, ellipses and Beziers, the
// scan-line crossings of Beziers, and the outermost rings of a set.
#include "ringarray.h"
#include "ringcontain.h"

#include "bezier.h"
#include "figtestutil.h"
#include "ringcontaintestutil.h"
#include "shapeoutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace figtest;
using namespace ringtest;

namespace {

struct PointCase {
    const char* name;
    CDPoint p;
    int one;    // one-argument answer
    int two;    // two-argument answer
    int unsure; // unsure of the two-argument form
};

void CheckPoints(CRingArray& set, const std::vector<PointCase>& cases, const std::string& what) {
    for (const PointCase& k : cases) {
        EXPECT_EQ(set.IsPointInIt(k.p), k.one) << what << ": " << k.name;
        int unsure = -7;
        EXPECT_EQ(set.IsPointInIt(k.p, unsure), k.two) << what << ": " << k.name;
        EXPECT_EQ(unsure, k.unsure) << what << ": " << k.name;
    }
}

TEST(RingContain, PointsInSquareOnEdgesAndVertices) {
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    CheckPoints(set,
                {
                    {"centre", {5, 5}, 1, 1, 0},
                    {"right of it", {15, 5}, 0, -1, 0},
                    {"left of it", {-5, 5}, 0, -1, 0},
                    {"above it", {5, 12}, 0, -1, 0},
                    // A side's band is closed at its lower end and open at its upper end.
                    {"on the bottom side", {5, 0}, 1, 1, 0},
                    {"on the top side", {5, 10}, 0, -1, 0},
                    {"on the right side", {10, 5}, 1, 0, 0},
                    {"on the left side", {0, 5}, 1, 0, 0},
                    {"bottom left vertex", {0, 0}, 1, 0, 0},
                    {"top right vertex", {10, 10}, 0, -1, 0},
                    {"just inside the right side", {9.99995, 5}, 1, 0, 0},
                    {"beyond the unsure band", {9.9998, 5}, 1, 1, 0},
                },
                "square");
}

TEST(RingContain, HolesAndIslandsByEvenOdd) {
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    AddBox(set, 3, 3, 7, 7);
    CheckPoints(set,
                {
                    {"in the hole", {5, 5}, 0, -1, 0},
                    {"in the frame", {1, 5}, 1, 1, 0},
                    {"in the frame right of the hole", {8, 5}, 1, 1, 0},
                },
                "square with hole");
    AddBox(set, 4, 4, 6, 6);
    CheckPoints(set,
                {
                    {"on the island", {5, 5}, 1, 1, 0},
                    {"in the hole beside the island", {3.5, 5}, 0, -1, 0},
                },
                "island in the hole");
}

TEST(RingContain, RingsWithArcsEllipsesAndBeziers) {
    const double s = std::sqrt(0.5);
    // Half discs closed by their chord, drawn both ways round.
    CRingArray upper, upperClockwise, lower;
    AddFigures(upper, {Arc({5, 0}, {-5, 0}, 1), Line({-5, 0}, {5, 0})});
    AddFigures(upperClockwise, {Arc({-5, 0}, {5, 0}, 0), Line({5, 0}, {-5, 0})});
    AddFigures(lower, {Arc({5, 0}, {-5, 0}, 0), Line({-5, 0}, {5, 0})});
    for (CRingArray* set : {&upper, &upperClockwise})
        CheckPoints(*set,
                    {
                        {"inside", {0, 2}, 1, 1, 0},
                        {"below the chord", {0, -2}, 0, -1, 0},
                        {"above the arc", {0, 5.5}, 0, -1, 0},
                        {"on the arc", {5 * s, 5 * s}, 1, 0, 0},
                        {"beside the arc at mid height", {-4.8, 1}, 1, 1, 0},
                    },
                    set == &upper ? "upper half disc" : "clockwise upper half disc");
    CheckPoints(lower, {{"inside", {0, -2}, 1, 1, 0}, {"above the chord", {0, 2}, 0, -1, 0}},
                "lower half disc");

    // A circle that starts at its top: the scan line through the top only touches it.
    CRingArray circle;
    circle.AddEllipse(CDPoint(0, 0), 5, 5, GEOM_HALF_PI);
    CheckPoints(circle,
                {
                    {"centre", {0, 0}, 1, 1, 0},
                    {"outside", {6, 0}, 0, -1, 0},
                    {"on it", {5, 0}, 1, 0, 0},
                    {"left of the touching top", {-7, 5}, 0, -1, 0},
                    {"left of the touching bottom", {-7, -5}, 0, -1, 0},
                },
                "circle");

    CRingArray ellipse, turned;
    ellipse.AddEllipse(CDPoint(0, 0), 4, 2, 0);
    turned.AddEllipse(CDPoint(10, 10), 4, 2, 0.5);
    CheckPoints(ellipse,
                {
                    {"inside near the vertex", {3.9, 0}, 1, 1, 0},
                    {"inside below the top", {0, 1.9}, 1, 1, 0},
                    {"above the top", {0, 2.1}, 0, -1, 0},
                    {"beyond the vertex", {4.1, 0}, 0, -1, 0},
                    {"left of the touching top", {-6, 2}, 0, -1, 0},
                },
                "ellipse");
    const CDPoint axis(std::cos(0.5), std::sin(0.5));
    CheckPoints(turned,
                {
                    {"centre", {10, 10}, 1, 1, 0},
                    {"inside along the axis", CDPoint(10, 10) + axis * 3.9, 1, 1, 0},
                    {"outside along the axis", CDPoint(10, 10) + axis * 4.1, 0, -1, 0},
                },
                "turned ellipse");

    // Turned within a hair of a quarter turn: the scan line meets it twice, not in one touching point.
    CRingArray upright;
    upright.AddEllipse(CDPoint(0, 0), 200, 100, GEOM_HALF_PI + 0.0001);
    CheckPoints(upright,
                {
                    {"inside right of the axis", {10, 150}, 1, 1, 0},
                    {"inside left of the axis", {-50, 150}, 1, 1, 0},
                    {"outside beside it", {80, 150}, 0, -1, 0},
                },
                "ellipse turned near a quarter turn");

    // A side with a nearly flat inflection at y = 5, crossed once there (y - 5 = 10 s^3 + 0.0012 s with
    // s = t - 0.5); the region lies left of it.
    CRingArray flat;
    AddFigures(flat, {Bezier({0, 3.7494}, {3, 6.2498}, {6, 3.7502}, {9, 6.2506}), Line({9, 6.2506}, {-10, 6.2506}),
                      Line({-10, 6.2506}, {-10, 3.7494}), Line({-10, 3.7494}, {0, 3.7494})});
    CheckPoints(flat,
                {
                    {"inside beside the inflection", {2, 5}, 1, 1, 0},
                    {"outside beside the inflection", {7, 5}, 0, -1, 0},
                },
                "nearly flat inflection");

    // A D shape whose Bezier turns round exactly on the scan line y = 0 (its x extreme, 5.25).
    CRingArray d;
    AddFigures(d, {Line({0, -5}, {0, 5}), Bezier({0, 5}, {7, 5}, {7, -5}, {0, -5})});
    CheckPoints(d,
                {
                    {"inside", {2, 0}, 1, 1, 0},
                    {"inside near the bulge", {5.2, 0}, 1, 1, 0},
                    {"beyond the bulge", {5.3, 0}, 0, -1, 0},
                    {"above it", {2, 6}, 0, -1, 0},
                    {"inside high up", {1, 4}, 1, 1, 0},
                },
                "D shape");
}

// Round-cornered plates, rounded out and in: points on and a hair beside the lines through the joints of
// the corner arcs with the sides, in both frames of the scan. A point of the plate's inside counts its
// crossings on the far side, where the line passes a joint of an arc with a side once.
TEST(RingContain, PointsAtTheLevelsOfArcJoints) {
    struct Plate {
        const char* name;
        int corner;
    };
    for (const Plate& plate : {Plate{"rounded corners", 0}, Plate{"corners rounded inwards", RDRECT_INVERSE}}) {
        CRingArray set;
        set.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, plate.corner);
        // The joints lie at y = 20 and 60 (on the upright sides) and x = 20 and 110 (on the level ones).
        for (double level : {20.0, 60.0})
            for (double dy : {0.0, 1e-9, -1e-9, 1e-7, -1e-7, 1e-6, -1e-6, 3e-6, -3e-6}) {
                const double y = level + dy;
                for (double x : {0.0, 9.9, 10.1, 15.0, 50.0, 80.0, 119.9, 120.1, 135.0}) {
                    const int in = x > 10 && x < 120 ? 1 : 0;
                    const std::string what = std::string(plate.name) + " at (" + std::to_string(x) + ", " +
                                             std::to_string(level) + " + " + std::to_string(dy * 1e9) + "e-9)";
                    EXPECT_EQ(set.IsPointInIt(CDPoint(x, y)), in) << what;
                    int unsure = -7;
                    EXPECT_EQ(set.IsPointInIt(CDPoint(x, y), unsure), in ? 1 : -1) << what;
                    EXPECT_EQ(unsure, 0) << what;
                }
            }
        // Nearly level figures at the joints' x are tested in the turned frame, whose scan lines run upright.
        for (double level : {20.0, 110.0})
            for (double dx : {0.0, 1e-7, -1e-7, 1e-6, -1e-6})
                for (double y : {0.0, 9.9, 10.1, 40.0, 69.9, 70.1, 80.0}) {
                    const int in = y > 10 && y < 70 ? 1 : -1;
                    const double x = level + dx;
                    EXPECT_EQ(set.IsfigInIt(Line(CDPoint(x - 0.01, y), CDPoint(x + 0.01, y))), in)
                        << plate.name << " at (" << x << ", " << y << ")";
                }
    }
}

TEST(RingContain, BezierScanLineCrossings) {
    // Ends at one height: no crossing at all.
    CDPoint level[4] = {{0, 1}, {1, 5}, {2, 5}, {3, 1}};
    double xs[SPLINE_MAX_LINE_CROSSINGS];
    EXPECT_EQ(GetIntPointofRealLineSpline(xs, 2, level), 0);

    // A downward piece is turned round in place and crossed at its lower end.
    CDPoint down[4] = {{0, 4}, {1, 3}, {2, 1}, {3, 0}};
    ASSERT_EQ(GetIntPointofRealLineSpline(xs, 0, down), 1);
    EXPECT_DOUBLE_EQ(xs[0], 3);
    ExpectNear(down[0], CDPoint(3, 0), 0, "reversed start");
    ExpectNear(down[3], CDPoint(0, 4), 0, "reversed end");
    EXPECT_EQ(GetIntPointofRealLineSpline(xs, 4, down), 0) << "upper end is open";

    // An S curve crossing the line three times, checked against dense sampling of the curve.
    const CDPoint s[4] = {{0, -1}, {1, 3}, {2, -3}, {3, 1}};
    CDPoint converted[4];
    GetSplineCtrlPoints(converted, s);
    const double y = 0.1;
    std::vector<double> sampled;
    const int steps = 20000;
    for (int i = 0; i < steps; i++) {
        double y0 = GetSplinePoint(converted, (double)i / steps).y - y;
        double y1 = GetSplinePoint(converted, (double)(i + 1) / steps).y - y;
        if ((y0 < 0) != (y1 < 0))
            sampled.push_back(GetSplinePoint(converted, (i + 0.5) / steps).x);
    }
    ASSERT_EQ(sampled.size(), 3u);
    ASSERT_EQ(GetIntPointofLineSpline(xs, y, s), 3);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(xs[i], sampled[i], 1e-3) << i;
}

TEST(RingContain, FiguresInSet) {
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    struct Case {
        const char* name;
        tagFIGURE f;
        int want;
    } cases[] = {
        {"segment inside", Line({2, 2}, {8, 8}), 1},
        {"segment far outside", Line({50, 50}, {60, 60}), -1},
        {"segment with its middle on the boundary", Line({10, 2}, {10, 8}), 0},
        {"level segment inside (turned test)", Line({2, 5}, {8, 5.00001}), 1},
        {"level segment outside", Line({20, 5}, {30, 5}), -1},
        {"level segment along the bottom side", Line({2, 0}, {8, 0}), 0},
        {"arc inside", Arc({6, 5}, {4, 5}, 1, CDPoint(5, 5)), 1},
        {"bezier inside", Bezier({1, 1}, {9, 1}, {9, 9}, {1, 9}), 1},
        {"ellipse around the set", Fig(FIG_ELLIPSE, {20, 5}, {5, 5}, {5, 5}, {20, 5}, 1), -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(set.IsfigInIt(k.f), k.want) << k.name;

    CFigureArray figs;
    figs.Add(Line({10, 2}, {10, 8}));
    figs.Add(Line({0, 2}, {0, 8}));
    EXPECT_EQ(set.IsfigArrayInIt(figs), 0) << "all on the boundary";
    figs.Add(Line({20, 20}, {30, 30}));
    figs.Add(Line({2, 2}, {3, 3}));
    EXPECT_EQ(set.IsfigArrayInIt(figs), -1) << "first non-zero answer";
}

TEST(RingContain, FigureHalvedWhileUnsure) {
    // An open stroke inside the square makes the parities differ on the lines it crosses.
    CRingArray set;
    AddBox(set, 0, 0, 10, 10);
    set.AddLine(CDPoint(5, 2), CDPoint(5, 8));
    int unsure = 0;
    EXPECT_EQ(set.IsPointInIt(CDPoint(7, 5), unsure), 1);
    EXPECT_EQ(unsure, 1);
    // The segment's middle (7, 5) is unsure; its first halves move down below the stroke.
    EXPECT_EQ(set.IsfigInIt(Line({6, 1}, {8, 9})), 1);
}

TEST(RingContain, OutermostRings) {
    CRingArray set, out;
    AddBox(set, 0, 0, 10, 10);  // outer
    AddBox(set, 2, 2, 8, 8);    // nested in it
    AddBox(set, 20, 0, 30, 10); // apart
    set.GetOutRing(out);
    ASSERT_EQ(out.GetRingNumbers(), 2);
    // Exact bounds give level segments a sliver of height.
    CDRect bounds = out.GetOutRect();
    EXPECT_NEAR(bounds.left, 0, 1e-4);
    EXPECT_NEAR(bounds.right, 30, 1e-4);
    ExpectNear(out.GetFigure(0, 0).pt[0], CDPoint(0, 0), 0, "outer first");
    ExpectNear(out.GetFigure(1, 0).pt[0], CDPoint(20, 0), 0, "apart second");

    // Two rings with the same bounds: the first is kept, the diamond inside it is not.
    CRingArray same, out2;
    AddBox(same, 0, 0, 10, 10);
    AddPolygon(same, {{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    same.GetOutRing(out2);
    ASSERT_EQ(out2.GetRingNumbers(), 1);
    ExpectNear(out2.GetFigure(0, 0).pt[0], CDPoint(0, 0), 0, "the square");

    CRingArray empty, out3;
    empty.GetOutRing(out3);
    EXPECT_EQ(out3.GetRingNumbers(), 0);
}

} // namespace
