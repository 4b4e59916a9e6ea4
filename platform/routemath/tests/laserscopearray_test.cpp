// The slope fill: scan lines across a ramp, the caller's arrays replaced, spacings it refuses.
#include "laserscopearray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LaserScopeArray, ScanLinesAcrossARampAndBadSpacings) {
    CLaserScopeArray fill;
    // A 10 x 4 rectangle whose middle line (y = 2) lies at height 2.
    const C3DDPoint c[] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
    for (int i = 0; i < 4; ++i)
        fill.Add3DLine(c[i], c[(i + 1) % 4]);
    fill.Add3DLine(C3DDPoint(2, 0, 0), C3DDPoint(2, 4, 2));
    CArray<C3DDPoint, C3DDPoint&> pts;
    C3DDPoint stale(99, 99, 99);
    pts.Add(stale);
    CWordArray counts;
    counts.Add(7);
    fill.SetFillStyle(0, 1.0);
    fill.SetMinKnifeWidth(1.0);
    ASSERT_EQ(fill.GetLaserFillPath(pts, counts, 1), 4);
    ASSERT_EQ(pts.GetSize(), 12); // exactly the new points
    EXPECT_DOUBLE_EQ(pts[0].y, 0.5);
    EXPECT_DOUBLE_EQ(pts[1].x, 2.0);
    EXPECT_DOUBLE_EQ(pts[1].z, 0.25);
    EXPECT_DOUBLE_EQ(pts[2].x, 10.0);
    EXPECT_DOUBLE_EQ(pts[3].x, 10.0); // the second line runs back
    for (double bad : {0.0, -1.0, std::nan(""), 1e-9}) {
        fill.SetMinKnifeWidth(bad);
        EXPECT_EQ(fill.GetLaserFillPath(pts, counts, 0), 0) << bad;
        EXPECT_EQ(pts.GetSize(), 0);
    }
}

TEST(LaserScopeArray, AHoleSplitsALineIntoStretchesOfOneGroup) {
    CLaserScopeArray fill;
    auto square = [&](double a, double b) {
        const C3DDPoint c[] = {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}};
        for (int i = 0; i < 4; ++i)
            fill.Add3DLine(c[i], c[(i + 1) % 4]);
    };
    square(0, 10);
    square(4, 6);
    fill.SetMinKnifeWidth(2.0);
    CArray<C3DDPoint, C3DDPoint&> pts;
    CWordArray counts;
    ASSERT_EQ(fill.GetLaserFillPath(pts, counts, 0), 5);
    ASSERT_EQ(counts[2], 4); // y = 5 crosses the hole
    EXPECT_EQ(counts[0], 2);
    INT_PTR at = counts[0] + counts[1];
    const double xs[] = {0, 4, 6, 10};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(pts[at + k].x, xs[k]);
        EXPECT_DOUBLE_EQ(pts[at + k].y, 5);
        EXPECT_EQ(pts[at + k].z, 0);
    }
}

} // namespace
