#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CRingArray& SquareWithHole(CRingArray& set) {
    set.AddRectangle(CDPoint(0, 0), CDPoint(40, 40), 0);
    set.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    return set;
}

TEST(HatchBars, CrossingBarsAreTakenOnce) {
    // A 40 mm square crossed at 4 mm with 0.5 mm bars: the lines lie on the multiples of 4, and a line
    // holds an edge from its low end (closed) to its high end (open), so the lines on the bottom and left
    // edges take a bar and those on the top and right edges none. 10 x 10 cells: 3.5 mm, 3.75 mm in the
    // last row and column.
    CRingArray square;
    square.AddRectangle(CDPoint(0, 0), CDPoint(40, 40), 0);
    CRingArray cells;
    EXPECT_EQ(SubtractHatchBars(cells, square, 0, 4, 0.5, 1), 100);
    EXPECT_NEAR(GetRegionArea(cells), 81 * 3.5 * 3.5 + 18 * 3.5 * 3.75 + 3.75 * 3.75, 1e-3);
}

TEST(HatchBars, NothingIsTakenWithoutUsableBars) {
    CRingArray small;
    small.AddRectangle(CDPoint(1, 1), CDPoint(2, 2), 0); // between the lines 0 and 4
    CRingArray holed;
    SquareWithHole(holed);
    const double holedArea = 40 * 40 - 20 * 20;
    const struct {
        CRingArray* region;
        double spacing, width, area;
    } cases[] = {
        {&small, 4, 0.5, 1},         {&holed, NAN, 0.5, holedArea}, {&holed, 4, NAN, holedArea},
        {&holed, 0, 0.5, holedArea}, {&holed, 4, -1, holedArea},    {&holed, 1e-9, 0.5, holedArea},
    };
    for (const auto& c : cases) {
        CRingArray out;
        EXPECT_GE(SubtractHatchBars(out, *c.region, 0, c.spacing, c.width, 0), 1) << c.spacing << " " << c.width;
        EXPECT_NEAR(GetRegionArea(out), c.area, 1e-6) << c.spacing << " " << c.width;
    }
    // A bar thinner than the grid of the work takes next to nothing.
    CRingArray thin;
    SubtractHatchBars(thin, holed, 0, 4, 0.00001, 0);
    EXPECT_NEAR(GetRegionArea(thin), holedArea, 0.01);
    // No closed ring, no region.
    CRingArray open, out;
    open.AddLine(CDPoint(0, 0), CDPoint(10, 10));
    EXPECT_EQ(SubtractHatchBars(out, open, 0, 1, 0.1, 0), 0);
    EXPECT_EQ(out.GetRingNumbers(), 0);
}

} // namespace
