// The hole grid: its placement, row order, modes and the spacings it refuses.
#include "drillmatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

TEST(DrillGrid, ModesAndRefusedSpacings) {
    CRingArray area;
    CDPointArray sq;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(9, 0), CDPoint(9, 9), CDPoint(0, 9)})
        sq.Add(p);
    area.AddPolygon(sq);
    CDPointArray out;
    EXPECT_EQ(GetDrillMatrix(out, area, 3, 3, 0, DRILL_GRID_SQUARE), 9); // 1.5, 4.5, 7.5: centred
    EXPECT_NEAR(out[0].x, 1.5, 1e-9);
    EXPECT_NEAR(out[0].y, 1.5, 1e-9);
    EXPECT_NEAR(out[3].x, 7.5, 1e-9); // the second row runs back
    EXPECT_NEAR(out[3].y, 4.5, 1e-9);
    // The second row shifted by 1.5: its last position lies on the border.
    EXPECT_EQ(GetDrillMatrix(out, area, 3, 3, 0, DRILL_GRID_STAGGERED), 8);
    EXPECT_NEAR(out[3].x, 6, 1e-9);
    for (double bad : {0.0, -1.0, (double)NAN, 1e-6})
        EXPECT_EQ(GetDrillMatrix(out, area, bad, 3, 0, 0), 0) << bad;
}

} // namespace

namespace {

// A number of hundredths as the decimal a user types, read as a double.
double Hundredths(long long n) {
    const std::string text = std::to_string(n / 100) + "." + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100);
    return std::strtod(text.c_str(), nullptr);
}

// A rectangle of w x h drawn at the origin and moved as the move dialog moves it: by its float offsets.
int HolesOfMovedRectangle(double w, double h, double x, double y, float spacing) {
    CRingArray area;
    CDPointArray pts;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(w, 0), CDPoint(w, h), CDPoint(0, h)})
        pts.Add(p);
    area.AddPolygon(pts);
    area.MoveGraph((double)(float)x, (double)(float)y, 0);
    CDPointArray out;
    return GetDrillMatrix(out, area, spacing, spacing, 0, DRILL_GRID_SQUARE);
}

} // namespace

// One position per whole spacing of the area's extent wherever the area was moved to: the rectangles the
// float offsets of a move placed lost a column or a row (3 x 1 mm at (0.01, 20) at 0.1 mm gave 290).
// Rectangles of typed sizes at places typed in hundredths to 200 mm (every 311th), at typed spacings held
// as floats, against the same rectangle at the origin and against the count of whole spacings.
TEST(DrillGrid, AMovedAreaHasTheColumnsAndRowsItHasAtTheOrigin) {
    EXPECT_EQ(HolesOfMovedRectangle(3, 1, 0.01, 20, 0.1f), 300);
    EXPECT_EQ(HolesOfMovedRectangle(6, 1.2, 12.37, 33.3, 0.1f), 720);
    const struct {
        long long w, h; // hundredths
    } sizes[] = {{300, 100}, {600, 120}, {120, 600}, {457, 233}};
    int grids = 0;
    for (const auto& s : sizes)
        for (const long long spacing : {10LL, 15LL, 20LL, 25LL, 30LL}) {
            const float sp = (float)Hundredths(spacing);
            const double w = Hundredths(s.w), h = Hundredths(s.h);
            const long long want = std::max(1LL, s.w / spacing) * std::max(1LL, s.h / spacing);
            ASSERT_EQ(HolesOfMovedRectangle(w, h, 0, 0, sp), want) << w << " x " << h << " at " << sp;
            for (long long at = 1; at <= 20000; at += 311) {
                const double x = Hundredths(at), y = Hundredths(20000 - at);
                ASSERT_EQ(HolesOfMovedRectangle(w, h, x, y, sp), want)
                    << w << " x " << h << " at (" << x << ", " << y << "), spacing " << sp;
                ++grids;
            }
        }
    EXPECT_GT(grids, 1200);
}

// The grid's limit: a 200 x 200 mm area at 0.1 mm is 2000 x 2000 positions, the limit itself, and lays
// them; a tenth of a millimetre less is below it; a tenth more is past it, lays nothing and says its size.
TEST(DrillGrid, TheGridLimitAtJustBelowAndPast) {
    const struct {
        double w;
        double cols;
        bool past;
    } cases[] = {{200.0, 2000, false}, {199.9, 1999, false}, {200.1, 2001, true}};
    for (const auto& c : cases) {
        CRingArray area;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(0, 0), CDPoint(c.w, 0), CDPoint(c.w, 200), CDPoint(0, 200)})
            pts.Add(p);
        area.AddPolygon(pts);
        const tagDRILLGRIDSIZE size = GetDrillMatrixSize(area, 0.1f, 0.1f);
        EXPECT_EQ(size.cols, c.cols) << c.w;
        EXPECT_EQ(size.rows, 2000) << c.w;
        EXPECT_EQ(size.PastLimit(), c.past) << c.w;
        if (c.past) {
            CDPointArray out;
            EXPECT_EQ(GetDrillMatrix(out, area, 0.1f, 0.1f, 0, DRILL_GRID_SQUARE), 0);
        }
    }
    // No grid at all: a spacing that lays nothing, an empty area.
    CRingArray empty;
    EXPECT_EQ(GetDrillMatrixSize(empty, 0.1f, 0.1f).Positions(), 0);
}
