// The hole grid: its placement, row order, modes and the spacings it refuses.
#include "drillmatrix.h"

#include <gtest/gtest.h>

#include <cmath>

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
