#include "graveringarray.h"
#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fill the one-pass subtraction stands for: the engraving set's hatch lines, widened into joined bars,
// subtracted from the region.
int HatchWidenSubtract(CRingArray& out, CRingArray& region, double angle, double spacing, double width,
                       bool crossed) {
    CRingArray hatch;
    for (int pass = 0; pass < (crossed ? 2 : 1); ++pass) {
        CGraveRingArray grave(0);
        grave.SetGraveAngle(-(angle + 90.0 * pass));
        grave.Add(region);
        CDPointArray points;
        CWordArray counts;
        if (!grave.GetDrawLines(nullptr, points, counts, 0.0, spacing, 0, 1))
            continue;
        INT_PTR at = 0;
        for (INT_PTR i = 0; i < counts.GetSize(); ++i) {
            CDPointArray run;
            for (int k = 0; k < (int)counts[i]; ++k)
                run.Add(points[at++]);
            hatch.AddNewRing(run);
        }
    }
    CRingArray bars;
    ChangeGraphSpace(bars, hatch, width, 0, 0);
    return CombineRegions(out, region, bars, SM_DIFFERENCE);
}

CRingArray& SquareWithHole(CRingArray& set) {
    set.AddRectangle(CDPoint(0, 0), CDPoint(40, 40), 0);
    set.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    return set;
}

TEST(HatchBars, SameRegionAsTheHatchWidenedAndSubtracted) {
    CRingArray holed, triangle, below, round;
    SquareWithHole(holed);
    CDPointArray corners;
    corners.Add(CDPoint(0, 0));
    corners.Add(CDPoint(40, 0));
    corners.Add(CDPoint(10, 30));
    triangle.AddPolygon(corners);
    below.AddRectangle(CDPoint(-10, -17), CDPoint(10, 3), 0);
    // Drawings reach the fill as lines and Beziers (the engraving set hatches no other curve).
    CRingArray circle;
    circle.AddEllipse(CDPoint(20, 20), 15, 15, 0);
    round.AddPure(circle);
    const struct {
        CRingArray* region;
        double angle, spacing, width;
        bool crossed;
    } cases[] = {
        {&holed, 0, 4, 0.5, false},     {&holed, 30, 4, 0.5, false},   {&holed, 15, 3, 0.4, true},
        {&triangle, 0, 2, 0.3, false},  {&triangle, 90, 2, 0.3, true}, {&below, 0, 1.5, 0.2, false},
        {&below, -45, 1.5, 0.2, true},  {&round, 0, 1, 0.1, false},    {&round, 60, 1, 0.1, true},
    };
    for (const auto& c : cases) {
        CRingArray want, got;
        const int wantPieces = HatchWidenSubtract(want, *c.region, c.angle, c.spacing, c.width, c.crossed);
        const int gotPieces = SubtractHatchBars(got, *c.region, c.angle, c.spacing, c.width, c.crossed);
        const double wantArea = GetRegionArea(want);
        EXPECT_EQ(gotPieces, wantPieces) << c.angle << " " << c.spacing;
        EXPECT_NEAR(GetRegionArea(got), wantArea, 1e-4 * wantArea) << c.angle << " " << c.spacing;
        EXPECT_LT(wantArea, GetRegionArea(*c.region));
    }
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
    CRingArray joined;
    HatchWidenSubtract(joined, square, 0, 4, 0.5, true);
    EXPECT_NEAR(GetRegionArea(cells), GetRegionArea(joined), 1e-3);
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
