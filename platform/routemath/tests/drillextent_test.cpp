// The hole grid of an area with an upright side: counted and centred on the area as drawn, not on its
// bounding rectangle, which widens an upright side a little to one side only.
#include "drillmatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(DrillGridExtent, ATriangleWithAnUprightSideIsCentredOnItsDrawnWidth) {
    const struct {
        double width, spacing;
        double firstColumn; // the grid's first x: (width - (columns - 1) spacing) / 2
        int columns;
    } cases[] = {{1.0, 0.25, 0.125, 4}, {1.2, 0.3, 0.15, 4}, {0.9, 0.3, 0.15, 3}};
    for (const auto& c : cases) {
        CRingArray area;
        CDPointArray pts;
        for (CDPoint p : {CDPoint(0, 0), CDPoint(0, 1), CDPoint(c.width, 0.5)})
            pts.Add(p);
        area.AddPolygon(pts);
        CDPointArray out;
        ASSERT_GT(GetDrillMatrix(out, area, c.spacing, 0.25, 0, DRILL_GRID_SQUARE), 0) << c.width;
        double least = 1e9;
        int columns = 0;
        for (INT_PTR i = 0; i < out.GetSize(); ++i) {
            least = std::min(least, out[i].x);
            columns = std::max(columns, (int)std::lround((out[i].x - c.firstColumn) / c.spacing) + 1);
        }
        EXPECT_NEAR(least, c.firstColumn, 1e-12) << c.width;
        EXPECT_LE(columns, c.columns) << c.width;
    }
}

} // namespace
