#include "testcurves.h"

#include <gtest/gtest.h>

using namespace cwtest;

namespace {

TEST(ShapeOutline, SlantRectCornersInOutlineOrder) {
    struct Case {
        CDPoint p1, p2;
        double angle;
        CDPoint four[4];
    } cases[] = {
        {{0, 0}, {4, 2}, 0, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}},
        {{0, 0}, {4, 2}, GEOM_HALF_PI, {{3, -1}, {3, 3}, {1, 3}, {1, -1}}},
        {{4, 2}, {0, 0}, GEOM_PI, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}},
    };
    for (const Case& c : cases) {
        CDPoint four[4];
        GetSlantRectVertex(four, c.p1, c.p2, c.angle);
        for (int i = 0; i < 4; i++)
            EXPECT_LT(Dist(four[i], c.four[i]), 1e-12) << c.angle << " " << i;
    }
    // Any angle keeps the sides' lengths and the right angles.
    CDPoint four[4];
    GetSlantRectVertex(four, CDPoint(1, 1), CDPoint(7, 4), 0.4);
    EXPECT_NEAR(Dist(four[0], four[1]), 6, 1e-12);
    EXPECT_NEAR(Dist(four[1], four[2]), 3, 1e-12);
    EXPECT_NEAR(Dist(four[0], four[2]), std::sqrt(45.0), 1e-12);
}

// Unturned, the corners and the sides' ends are the given edges themselves, bit for bit, where the round
// trip through the centre moves an edge by a last bit.
TEST(ShapeOutline, AnUnturnedRectangleKeepsItsEdgesExactly) {
    const CDPoint p1(-29.62, -7.31), p2(-0.02, 12.07);
    CDPoint four[4], eight[8], inner[4];
    GetSlantRectVertex(four, p1, p2, 0);
    EXPECT_EQ(four[0].x, -29.62);
    EXPECT_EQ(four[0].y, -7.31);
    EXPECT_EQ(four[2].x, -0.02);
    EXPECT_EQ(four[2].y, 12.07);
    GetRdRect(eight, inner, p1, p2, 1.5, 0, RDRECT_ROUND);
    EXPECT_EQ(eight[1].y, -7.31);
    EXPECT_EQ(eight[2].x, -0.02);
    EXPECT_EQ(eight[4].y, 12.07);
    EXPECT_EQ(eight[6].x, -29.62);
}

TEST(ShapeOutline, RoundedRectangleSidesCornersAndCentres) {
    CDPoint eight[8], four[4];
    GetRdRect(eight, four, CDPoint(0, 0), CDPoint(10, 6), 2, 0, RDRECT_ROUND);
    const CDPoint q[8] = {{2, 0}, {8, 0}, {10, 2}, {10, 4}, {8, 6}, {2, 6}, {0, 4}, {0, 2}};
    const CDPoint inside[4] = {{8, 2}, {8, 4}, {2, 4}, {2, 2}};
    for (int i = 0; i < 8; i++)
        EXPECT_LT(Dist(eight[i], q[i]), 1e-12) << i;
    for (int k = 0; k < 4; k++) {
        EXPECT_LT(Dist(four[k], inside[k]), 1e-12) << k;
        // Each corner's ends lie at the radius from its centre, and the corner turns counter-clockwise.
        CDPoint from = eight[2 * k + 1], to = eight[(2 * k + 2) % 8];
        EXPECT_NEAR(Dist(from, four[k]), 2, 1e-12);
        EXPECT_NEAR(Dist(to, four[k]), 2, 1e-12);
        EXPECT_GT((from - four[k]).x * (to - four[k]).y - (from - four[k]).y * (to - four[k]).x, 0);
    }
    // Clockwise corners turn about the rectangle's corners.
    GetRdRect(eight, four, CDPoint(10, 6), CDPoint(0, 0), 2, 0, RDRECT_INVERSE);
    const CDPoint corner[4] = {{10, 0}, {10, 6}, {0, 6}, {0, 0}};
    for (int k = 0; k < 4; k++) {
        EXPECT_LT(Dist(four[k], corner[k]), 1e-12);
        EXPECT_NEAR(Dist(eight[2 * k + 1], four[k]), 2, 1e-12);
    }
    // The radius is held to half the smaller side; the outline turns with the angle about the centre.
    GetRdRect(eight, four, CDPoint(0, 0), CDPoint(10, 6), 5, 0, RDRECT_CHAMFER);
    EXPECT_LT(Dist(eight[2], eight[3]), 1e-12);
    GetRdRect(eight, four, CDPoint(0, 0), CDPoint(10, 6), 2, GEOM_HALF_PI, RDRECT_ROUND);
    EXPECT_LT(Dist(eight[0], CDPoint(8, 0)), 1e-12);
    EXPECT_LT(Dist(four[0], CDPoint(6, 6)), 1e-12);
}

} // namespace
