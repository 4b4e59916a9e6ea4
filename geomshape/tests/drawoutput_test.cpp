/*
 * Checks how CDrawOutput converts between document millimetres and client pixels. The mapping
 * tests set device size, scale, origin, Y direction and window height first, because the
 * conversions read them from the object. Points, lengths and rectangles share one factor, k =
 * pixels * scale / size; points also take the origin and the Y direction, lengths only k. Two
 * tests pin the starting state and the setters' return values.
 */
#include "drawoutputtestutil.h"

#include <cmath>

using namespace drawtest;

namespace {

TEST(DrawOutput, ConstructedForTheScreen) {
    CDrawOutput out;
    int size = 0, pixels = 0;
    out.GetDeviceRes(size, pixels);
    const DeviceProfile screen = GetDeviceProfile(DeviceKind::Screen);
    EXPECT_EQ(size, screen.horzSizeMm);
    EXPECT_EQ(pixels, screen.horzRes);
    EXPECT_EQ(out.GetDrawStatus(), 0);
    EXPECT_EQ(out.IsFillOut(), 0);
    EXPECT_EQ(out.IsDrawBaseLine(), 1);
    EXPECT_EQ(out.GetYAxisDrct(), 1);
    EXPECT_DOUBLE_EQ(out.GetShowScale(), 0.2);
    EXPECT_EQ(out.IsBuffEmpty(), 1);
    EXPECT_DOUBLE_EQ(DPtoLP(screen.horzRes), screen.horzSizeMm);
    EXPECT_EQ(LPtoDP((double)screen.horzSizeMm), screen.horzRes);
}

TEST(DrawOutput, SettersReturnWhatTheirCallersExpect) {
    CDrawOutput out;
    // Some setters return the value they replace, others the new one: SetDrawStatus gives 0 and
    // then 2, the earlier states, while SetShowScale(3.5) gives 3.5. SetClientOrg returns the old
    // origin, so a caller can restore it.
    EXPECT_EQ(out.SetDrawStatus(2), 0);
    EXPECT_EQ(out.SetDrawStatus(1), 2);
    EXPECT_DOUBLE_EQ(out.SetShowScale(3.5), 3.5);
    EXPECT_EQ(out.SetYAxisDrct(0), 0);
    EXPECT_EQ(out.SetFillOut(1), 0);
    EXPECT_EQ(out.SetDrawBaseLine(0), 1);
    EXPECT_EQ(out.SetLineWidth(4), 4);
    CDPoint old = out.SetClientOrg(CDPoint(5, 6));
    EXPECT_TRUE(old == CDPoint(0, 0));
    EXPECT_TRUE(out.SetClientOrg(CDPoint(1, 1)) == CDPoint(5, 6));
    out.SetDrawColorIndex(7);
    EXPECT_EQ(out.GetDrawColorIndex(), 7);
}

// Document points to client points and back, for scales, origins and both Y directions.
TEST(DrawOutput, PointMappingRoundTrips) {
    // A client y is (doc.y - origin.y) * k, and with yDir 0 that is subtracted from the height. In
    // the last case k = 1000 * 0.25 / 300 = 0.8333, x = (80 + 40) * k = 100 and y = 500 - (128 -
    // 8) * k = 400.
    struct Case {
        int size, pixels;
        double scale;
        CDPoint origin;
        int yDir, height;
        CDPoint doc;
        POINT client;
    } cases[] = {
        {100, 100, 1.0, {0, 0}, 1, 0, {10, 20}, {10, 20}},
        {100, 200, 0.5, {0, 0}, 1, 0, {10, 20}, {10, 20}},
        {100, 100, 2.0, {5, -5}, 1, 0, {10, 20}, {10, 50}},
        {100, 100, 1.0, {0, 0}, 0, 300, {0, 0}, {0, 300}}, // the origin at the bottom with y up
        {100, 100, 1.0, {10, 10}, 0, 300, {30, 60}, {20, 250}},
        {300, 1000, 0.25, {-40, 8}, 0, 500, {80, 128}, {100, 400}},
    };
    for (const Case& c : cases) {
        CDrawOutput out;
        out.SetDeviceRes(c.size, c.pixels);
        out.SetShowScale(c.scale);
        out.SetClientOrg(c.origin);
        out.SetYAxisDrct(c.yDir);
        out.SetWndHeight(c.height);
        const CPoint got = out.PPtoCP(c.doc);
        EXPECT_EQ(got.x, c.client.x) << c.doc.x << "," << c.doc.y;
        EXPECT_EQ(got.y, c.client.y) << c.doc.x << "," << c.doc.y;
        // The way back is this exact because the cases land on whole pixels.
        const CDPoint back = out.CPtoPP(got);
        EXPECT_NEAR(back.x, c.doc.x, 1e-9);
        EXPECT_NEAR(back.y, c.doc.y, 1e-9);
        // Lengths, sizes and rectangles with the same factors.
        const double k = (double)c.pixels * c.scale / c.size;
        EXPECT_EQ(out.PPtoCP(10.0), (int)(10 * k + 0.5));
        EXPECT_NEAR(out.CPtoPP(8), 8 / k, 1e-9);
        EXPECT_NEAR(out.GetHandleSize(), 8 / k, 1e-9);
        const CSize s = out.PPtoCP(CDSize(10, 20));
        EXPECT_EQ(s.cx, (int)(10 * k + 0.5));
        EXPECT_EQ(s.cy, (int)(20 * k + 0.5));
        const CDSize ds = out.CPtoPP(CSize(s.cx, s.cy));
        EXPECT_NEAR(ds.cx, s.cx / k, 1e-9);
        const CDRect docRect(c.doc.x, c.doc.y, c.doc.x + 40, c.doc.y + 20);
        const CRect r = out.PPtoCP(docRect);
        // With y up, the smaller document y becomes the larger client y, so the edges must be
        // swapped to keep top <= bottom.
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        EXPECT_EQ(r.Width(), (int)(40 * k + 0.5));
        EXPECT_EQ(r.Height(), (int)(20 * k + 0.5));
        const CDRect backRect = out.CPtoPP(r);
        // The width was rounded: in the last case 33 pixels give 39.6 mm, not 40.
        EXPECT_NEAR(backRect.Width(), r.Width() / k, 1e-9);
        EXPECT_NEAR(backRect.left, c.doc.x, 1e-9);
    }
}

// 0.5 is added and the value truncated toward zero.
TEST(DrawOutput, RoundingTruncatesTowardZeroAfterTheHalf) {
    // -1.7 + 0.5 = -1.2 gives -1, not the nearest -2. Values beyond the client range stop at
    // DRAW_COORD_LIMIT.
    struct Case {
        double doc;
        int client;
    } cases[] = {{-1.7, -1},
                 {-1.2, 0},
                 {-0.5, 0},
                 {0.49, 0},
                 {0.5, 1},
                 {1.7, 2},
                 {1e30, DRAW_COORD_LIMIT},
                 {-1e30, -DRAW_COORD_LIMIT}};
    CDrawOutput out;
    SetUnitMapping(out);
    for (const Case& c : cases) {
        EXPECT_EQ(out.PPtoCP(CDPoint(c.doc, 0)).x, c.client) << c.doc;
        EXPECT_EQ(out.PPtoCP(c.doc), c.client) << c.doc;
    }
}

TEST(DrawOutput, DevicePixelsAndMillimetresWithoutTheScale) {
    CDrawOutput out;
    out.SetDeviceRes(254, 1000);
    // The scale must not enter here: 25.4 mm is 100 pixels because 254 mm span 1000.
    out.SetShowScale(7);
    EXPECT_NEAR(out.DPtoLP(1000), 254, 1e-12);
    EXPECT_EQ(out.LPtoDP(25.4), 100);
    EXPECT_NEAR(out.DPtoLP(out.LPtoDP(50.8)), 50.8, 1e-12);
}

TEST(DrawOutput, SmallScaleLeavesClientPointsAtZero) {
    CDrawOutput out;
    out.SetDeviceRes(100, 100);
    out.SetClientOrg(CDPoint(3, 4));
    out.SetShowScale(0.000001);
    // Such a scale gives (0, 0), not even the origin; dividing by k would put x near 50 million.
    EXPECT_TRUE(out.CPtoPP(CPoint(50, 60)) == CDPoint(0, 0));
}

} // namespace
