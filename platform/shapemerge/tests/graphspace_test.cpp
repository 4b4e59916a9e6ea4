#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Open lines become bars of the width with square ends half the width beyond each end; crossing bars
// are one region (a crossing is not taken away twice).
TEST(GraphSpace, OpenLinesBecomeSquareEndedBarsJoinedWhereTheyCross) {
    CRingArray one;
    one.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    CRingArray bars;
    EXPECT_EQ(ChangeGraphSpace(bars, one, 1.0, 0, 0), 1);
    EXPECT_NEAR(GetRegionArea(bars), 11.0 * 1.0, 1e-3);
    const CDRect box = bars.GetOutRect();
    EXPECT_NEAR(box.left, -0.5, 1e-3);
    EXPECT_NEAR(box.right, 10.5, 1e-3);

    CRingArray cross;
    cross.AddLine(CDPoint(0, 5), CDPoint(10, 5));
    cross.AddLine(CDPoint(5, 0), CDPoint(5, 10));
    CRingArray joined;
    ASSERT_GT(ChangeGraphSpace(joined, cross, 1.0, 0, 0), 0);
    EXPECT_NEAR(GetRegionArea(joined), 2 * 11.0 - 1.0, 1e-3);
}

TEST(GraphSpace, ClosedRingsAndWidthsWithoutSizeGiveNothing) {
    CRingArray square;
    square.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    CRingArray line;
    line.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    const struct {
        CRingArray* in;
        double width;
    } cases[] = {{&square, 1.0}, {&line, 0.0}, {&line, -1.0}, {&line, NAN}, {&line, INFINITY}};
    for (const auto& c : cases) {
        CRingArray out;
        EXPECT_EQ(ChangeGraphSpace(out, *c.in, c.width, 0, 0), 0) << c.width;
        EXPECT_EQ(out.GetRingNumbers(), 0);
    }
}

} // namespace
