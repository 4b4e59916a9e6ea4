/*
 * Runs AutoSmoothFigArray on chains read out of a CRingArray and checks the figures it returns. A
 * closed square must become a closed loop of Beziers, while a shallow open polyline goes through
 * three tolerance settings. The output is emptied between those calls, so index 0 belongs to the
 * latest one.
 */
#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Cross(CDPoint a, CDPoint b) {
    return a.x * b.y - a.y * b.x;
}

TEST(AutoSmooth, ClosedRingGivesAClosedChainSmoothAtEveryJoin) {
    CRingArray square;
    square.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    CFigureArray in, out;
    square.GetRing(in, 0);
    const int n = AutoSmoothFigArray(out, in, 1.0, 1.0);
    ASSERT_EQ(n, out.GetSizes());
    ASSERT_GE(n, 4);
    EXPECT_TRUE(CDPoint(out.GetAt(0).pt[0]) == CDPoint(in.GetAt(0).pt[0]));
    EXPECT_TRUE(CDPoint(out.GetAt(n - 1).pt[3]) == CDPoint(out.GetAt(0).pt[0]));
    for (int i = 0; i < n; ++i) {
        // The modulo pairs the last figure with the first, so the closing join is tested like the
        // others.
        const tagFIGURE a = out.GetAt(i), b = out.GetAt((i + 1) % n);
        ASSERT_EQ(a.type, FIG_BEZIER);
        EXPECT_TRUE(CDPoint(a.pt[3]) == CDPoint(b.pt[0])) << i;
        // The handles on both sides of a join lie on one line through it, pointing apart.
        const CDPoint in1 = CDPoint(a.pt[3]) - CDPoint(a.pt[2]), out1 = CDPoint(b.pt[1]) - CDPoint(b.pt[0]);
        EXPECT_NEAR(Cross(in1, out1), 0, 1e-9) << i;
        EXPECT_GT(in1.x * out1.x + in1.y * out1.y, 0) << i;
    }
}

TEST(AutoSmooth, OpenRingKeepsItsEndsAndUnusableValuesCopy) {
    CRingArray ring;
    CDPointArray pts;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0.2), CDPoint(20, 0)})
        pts.Add(p);
    ring.AddPolyline(pts);
    CFigureArray in, out;
    ring.GetRing(in, 0);
    ASSERT_EQ(AutoSmoothFigArray(out, in, 1.0, 1.0), 1); // the bend is within the tolerance
    EXPECT_EQ(out.GetAt(0).type, FIG_LINE);
    EXPECT_TRUE(CDPoint(out.GetAt(0).pt[3]) == CDPoint(20, 0));
    out.RemoveAll();
    // The middle point lies 0.2 off the line between the ends: inside 1.0, outside 0.01, so it now
    // stays as a join.
    ASSERT_EQ(AutoSmoothFigArray(out, in, 0.01, 1.0), 2);
    EXPECT_TRUE(CDPoint(out.GetAt(0).pt[3]) == CDPoint(10, 0.2));
    out.RemoveAll();
    EXPECT_EQ(AutoSmoothFigArray(out, in, -1, 1.0), 2);
    EXPECT_EQ(out.GetAt(0).type, FIG_LINE);
}

} // namespace
