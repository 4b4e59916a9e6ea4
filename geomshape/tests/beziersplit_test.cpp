// Bezier splitting at extreme points and for offsetting, and figures turned into segments and Beziers.
#include "beziersplit.h"

#include "figtestutil.h"
#include "figuregeom.h"
#include "ringarray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace figtest;

namespace {

void ExpectChain(const CFigureArray& out, CDPoint from, CDPoint to, const char* name) {
    ASSERT_GT(out.GetSizes(), 0) << name;
    ExpectNear(out[0].pt[0], from, 1e-9, name);
    ExpectNear(out[out.GetSizes() - 1].pt[3], to, 1e-9, name);
    for (int i = 0; i + 1 < out.GetSizes(); i++)
        ExpectNear(out[i].pt[3], out[i + 1].pt[0], 1e-9, name);
}

TEST(BezierSplit, OffsetSize) {
    struct Case {
        const char* name;
        CDPoint c[4];
        double d, want;
    } cases[] = {
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3, 6.0001},
        {"collinear negative distance", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, -1, 2.0001},
        // A quarter circle of radius 2 about the origin: the normals cross at its centre.
        {"quarter circle", {{2, 0}, {2, 1.1045695}, {1.1045695, 2}, {0, 2}}, 1, 2},
        // End normals on one line (a symmetric arch): no single crossing.
        {"parallel normals", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1.5, 3},
        // The normals at both ends lie on one line: they do not cross in one point.
        {"normals on one line", {{0, 0}, {0, 1}, {2, -1}, {2, 0}}, 1.5, 3},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(GetOffsetSize(k.c, k.d), k.want, 1e-9) << k.name;
}

TEST(BezierSplit, SingleBezierPieces) {
    struct Case {
        const char* name;
        CDPoint c[4];
        double tolerance;
        int minPieces, maxPieces;
        int firstType; // 0: not checked
        bool sameLength; // false where a curved piece becomes a segment
    } cases[] = {
        {"arch cut at its top", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -10, 2, 2, FIG_BEZIER, true},
        {"s curve cut at its extremes", {{0, 0}, {3, 3}, {-2, 3}, {1, 0}}, -1, 3, 5, FIG_BEZIER, true},
        {"straight curve", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, -10, 1, 1, FIG_LINE, true},
        {"first two control points coincide", {{0, 0}, {0, 0}, {1, 2}, {2, 0}}, -10, 1, 2, FIG_LINE, false},
        {"pieces that take a narrow offset are kept", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.5, 2, 2, FIG_BEZIER, true},
        // The top is curved tighter than the offset: its pieces shrink to the smallest span and stop.
        {"offset wider than the curvature", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1.5, 3, 4096, 0, true},
        {"offset wider than any piece can take", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 100, 2, 4096, 0, true},
    };
    for (const Case& k : cases) {
        CFigureArray out;
        AddSingleBezier(out, k.c, k.tolerance);
        EXPECT_GE(out.GetSizes(), k.minPieces) << k.name;
        EXPECT_LE(out.GetSizes(), k.maxPieces) << k.name;
        if (!out.GetSizes())
            continue;
        if (k.firstType) {
            EXPECT_EQ(out[0].type, k.firstType) << k.name;
        }
        ExpectChain(out, k.c[0], k.c[3], k.name);
        tagFIGURE whole = Bezier(k.c[0], k.c[1], k.c[2], k.c[3]);
        if (k.sameLength) {
            EXPECT_NEAR(GetLineLength(out), GetLineLength(whole), 1e-4) << k.name;
        }
        if (k.tolerance >= 0 && k.tolerance < 1) {
            for (int i = 0; i < out.GetSizes(); i++) {
                CDPoint four[4];
                GetBezierParas(out[i], four);
                if (out[i].type == FIG_BEZIER) {
                    EXPECT_GT(GetOffsetSize(four, k.tolerance / 2), k.tolerance / 2) << k.name << " piece " << i;
                }
            }
        }
    }

    CFigureArray none;
    CDPoint dot[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    AddSingleBezier(none, dot, -10);
    EXPECT_EQ(none.GetSizes(), 0);
}

TEST(BezierSplit, FiguresToSegmentsAndBeziers) {
    struct Case {
        const char* name;
        tagFIGURE f;
        int minCount;
    } cases[] = {
        {"line", Line({0, 0}, {3, 4}), 1},
        {"bezier", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), 1},
        {"ellipse", Ellipse(1), 4},
        {"clockwise ellipse", Ellipse(0), 4},
        {"arc", Arc({1, 0}, {-1, 0}, 1), 2},
        {"clockwise arc", Arc({-1, 0}, {1, 0}, 0), 2},
        {"elliptic arc", EllipseArc(1), 1},
        {"clockwise elliptic arc", EllipseArc(0), 1},
        {"mark", Mark({1, 1}), 0},
    };
    for (const Case& k : cases) {
        CFigureArray out;
        ChangeFigToOnlyBezier(out, k.f);
        if (k.minCount == 0) {
            EXPECT_EQ(out.GetSizes(), 0) << k.name;
            continue;
        }
        EXPECT_GE(out.GetSizes(), k.minCount) << k.name;
        if (k.f.type == FIG_LINE || k.f.type == FIG_BEZIER) {
            ASSERT_EQ(out.GetSizes(), 1) << k.name;
            EXPECT_EQ(0, std::memcmp(&out.ElementAt(0), &k.f, sizeof k.f)) << k.name;
            continue;
        }
        for (int i = 0; i < out.GetSizes(); i++) {
            EXPECT_EQ(out[i].type, FIG_BEZIER) << k.name;
            EXPECT_LT(GetDistToFigure(GetMiddlePoint(out[i]), k.f), 1e-3) << k.name << " piece " << i;
        }
        EXPECT_NEAR(GetLineLength(out), GetLineLength(k.f), 1e-3) << k.name;
        if (k.f.type == FIG_EARC) {
            ExpectChain(out, k.f.pt[0], k.f.pt[3], k.name);
        } else {
            // A whole ellipse keeps its direction: the first piece's middle lies at a parameter angle
            // below a half turn for counter-clockwise travel and above it for clockwise travel.
            CDPoint mid = GetMiddlePoint(out[0]);
            bool ccw = mid.y > 0;
            EXPECT_EQ(ccw, k.f.flag != 0) << k.name;
        }
    }
}

} // namespace

namespace {

tagFIGURE Scaled(tagFIGURE f, double s) {
    for (int k = 0; k < 4; k++)
        f.pt[k] = CDPoint(f.pt[k].x * s, f.pt[k].y * s);
    return f;
}

} // namespace

// Within a tolerance an ellipse takes as many Beziers as keep within it, up to what one ring holds
// (RING_MAX_FIGURES): one that asks for more (a semi-axis past about 6.4e23 mm at the engraving's
// tolerance, as only a damaged drawing holds) is refused with nothing appended, before any is made.
TEST(BezierSplit, EllipseBeziersWithinWhatOneRingHolds) {
    struct Case {
        const char* name;
        double a; // major semi-axis, mm (the minor one is half of it)
        bool taken;
        int parts; // 0: any count from 1 up
    } cases[] = {
        {"the widest ellipse a job holds", 32767, true, 0},
        {"a ring's worth of Beziers", 6.437403561903684e+23, true, RING_MAX_FIGURES},
        {"one Bezier more than a ring holds", 6.437992959775647e+23, false, 0},
        {"semi-axis 1e48 mm", 1e48, false, 0},
        {"semi-axis 1e300 mm", 1e300, false, 0},
    };
    for (const Case& k : cases) {
        for (int flag : {1, 0}) {
            SCOPED_TRACE(std::string(k.name) + (flag ? "" : ", clockwise"));
            CFigureArray out;
            out.Add(Line({0, 0}, {1, 0})); // what the array held before is kept
            const bool taken = ChangeFigToOnlyBezier(out, Scaled(Ellipse(flag), k.a / 2), GEOM_EPS);
            EXPECT_EQ(taken, k.taken);
            if (!k.taken) {
                EXPECT_EQ(out.GetSizes(), 1);
                continue;
            }
            if (k.parts) {
                EXPECT_EQ(out.GetSizes() - 1, k.parts);
            }
            EXPECT_GT(out.GetSizes(), 1);
            EXPECT_LE(out.GetSizes() - 1, RING_MAX_FIGURES);
        }
    }
}
