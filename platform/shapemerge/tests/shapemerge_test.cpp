#include "shapemerge.h"
#include "shapereach.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

void Square(CRingArray& set, double l, double t, double r, double b) {
    set.AddRectangle(CDPoint(l, t), CDPoint(r, b), 0);
}

// A 10 x 10 square and the same square with a 4 x 4 hole.
struct Shapes {
    CRingArray square, holed;
    Shapes() {
        Square(square, 0, 0, 10, 10);
        Square(holed, 0, 0, 10, 10);
        Square(holed, 3, 3, 7, 7);
    }
};

TEST(ShapeMerge, RegionAreaHonoursHoles) {
    Shapes s;
    EXPECT_NEAR(GetRegionArea(s.square), 100, 1e-6);
    EXPECT_NEAR(GetRegionArea(s.holed), 84, 1e-6);
}

// A ring with a corner far beyond the grid or not a number (a damaged drawing): that point is left out of
// the region, which keeps the rest of its outline inside the square (a corner not a number takes a neighbour
// with it as the ring's points are read: half the square is left); before, the point was made a grid step
// unspecified. Run in a child process, with a time limit.
TEST(ShapeMerge, PointOffTheGridIsRefusedNotLeftOut) {
    // A corner past the grid would move the region if it were dropped: the work is refused, naming it.
    EXPECT_EXIT(
        {
            alarm(20);
            int right = 0;
            for (const double far : {1e30, -(double)INFINITY}) {
                CDPointArray points;
                for (const CDPoint& p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(far, far), CDPoint(10, 10),
                                         CDPoint(0, 10), CDPoint(0, 0)})
                    points.Add(p);
                CRingArray set;
                set.AddNewRing(points);
                try {
                    GetRegionArea(set);
                } catch (const ShapeReachError&) {
                    ++right;
                }
            }
            std::exit(right == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Offsets of closed regions: half the distance, positive shrinks, mitred corners keep the square square.
TEST(ShapeMerge, BorderOffsetsClosedRegionsByHalfTheDistance) {
    struct Case {
        bool holed;
        double distance;
        int flagA, flagB;
        double area;
        int rings;
    } cases[] = {
        {false, 2, 0, 0, 64, 1},               // 1 mm inwards: 8 x 8
        {false, -2, 0, 0, 144, 1},             // 1 mm outwards, mitred: 12 x 12
        {false, -2, 0, 1, 140 + M_PI, 1},      // rounded corners: 4 quarter circles of radius 1
        {true, 2, 0, 0, 64 - 36, 2},           // the hole grows to 6 x 6
        {true, 2, 1, 0, 36, 1},                // outer frame left out: only the hole's contour
    };
    for (const Case& c : cases) {
        Shapes s;
        CRingArray out;
        const int n = GetBorderData(nullptr, out, c.holed ? s.holed : s.square, c.distance, c.flagA, c.flagB);
        EXPECT_EQ(n, c.rings) << c.distance << " " << c.flagA << c.flagB;
        EXPECT_NEAR(GetRegionArea(out), c.area, 0.05) << c.distance << " " << c.flagA << c.flagB;
    }
}

// The frame form of the cut paths: a frame around a ring with a hole, offset with the frame left out,
// gives the ring grown and its hole shrunk; the hole's contour is an island of the framed region and must
// stay although it is an outer contour there.
TEST(ShapeMerge, BorderLeavesOutOnlyTheFrame) {
    Shapes s;
    CRingArray framed, out;
    Square(framed, -10, -10, 20, 20);
    framed.Add(s.holed);
    EXPECT_EQ(GetBorderData(nullptr, out, framed, 2, 1, 0), 2);
    const CDRect r = out.GetOutRect();
    EXPECT_NEAR(r.left, -1, 1e-4);
    EXPECT_NEAR(r.right, 11, 1e-4);
    EXPECT_NEAR(GetRegionArea(out), 144 - 4, 1e-3); // the 12 x 12 outline and the 2 x 2 island
    // Round corners on the same set: the grown ring's corners become quarter circles.
    out.RemoveAll();
    EXPECT_EQ(GetBorderData(nullptr, out, framed, 2, 1, 1), 2);
    EXPECT_NEAR(GetRegionArea(out), 140 + M_PI - 4, 0.05);
}

TEST(ShapeMerge, BorderOfAnAreaShrunkAwayIsEmpty) {
    Shapes s;
    CRingArray out;
    EXPECT_EQ(GetBorderData(nullptr, out, s.square, 10.5, 0, 1), 0);
    EXPECT_EQ(GetBorderData(nullptr, out, s.holed, 7, 0, 0), 0); // the band between hole and edge is 3 wide
    EXPECT_EQ(out.GetRingNumbers(), 0);
}

TEST(ShapeMerge, BorderOfAnOpenLineIsABandAroundIt) {
    CRingArray line, out;
    line.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    EXPECT_EQ(GetBorderData(nullptr, out, line, 2, 0, 0), 1);
    EXPECT_NEAR(GetRegionArea(out), 20, 1e-3);
    const CDRect r = out.GetOutRect();
    EXPECT_NEAR(r.top, -1, 1e-4);
    EXPECT_NEAR(r.bottom, 1, 1e-4);
}

TEST(ShapeMerge, CombineOperationsByArea) {
    CRingArray a, b;
    Square(a, 0, 0, 10, 10);
    Square(b, 5, 0, 15, 10);
    const double areas[] = {150, 50, 50, 100};
    const int pieces[] = {1, 1, 1, 2};
    for (int op = SM_UNION; op <= SM_XOR; ++op) {
        CRingArray out;
        EXPECT_EQ(CombineRegions(out, a, b, op), pieces[op]) << op;
        EXPECT_NEAR(GetRegionArea(out), areas[op], 1e-6) << op;
    }
    CRingArray out;
    EXPECT_EQ(CombineRegions(out, a, b, 7), 0);
}

// A ring with a hole stays one piece; the pieces of a split keep their holes under their number.
TEST(ShapeMerge, PiecesKeepTheirHoles) {
    Shapes s;
    CRingArray cut, out;
    Square(cut, -1, -1, 5, 11); // the left half
    EXPECT_EQ(CombineRegions(out, s.holed, cut, SM_DIFFERENCE), 1);
    out.RemoveAll();
    EXPECT_EQ(GetRegionPieces(out, s.holed), 1);
    EXPECT_EQ(out.GetRingNumbers(), 2);
    EXPECT_EQ(out.GetRingAttr(0), 0);
    EXPECT_EQ(out.GetRingAttr(1), 0);
    CRingArray two;
    Square(two, 0, 0, 1, 1);
    Square(two, 5, 5, 6, 6);
    out.RemoveAll();
    EXPECT_EQ(GetRegionPieces(out, two), 2);
    EXPECT_EQ(out.GetRingAttr(1), 1);
}

TEST(ShapeMerge, OpenRingsAreCutInsideAndOutside) {
    CRingArray path, region, in, out;
    CDPointArray pts;
    pts.Add(CDPoint(-5, 5));
    pts.Add(CDPoint(15, 5));
    path.AddPolyline(pts);
    Square(region, 0, 0, 10, 10);
    EXPECT_EQ(CutOpenRings(in, out, path, region), 3);
    EXPECT_EQ(in.GetRingNumbers(), 1);
    EXPECT_EQ(out.GetRingNumbers(), 2);
}

// A ring of curves that flattens to more segments than one ring of lines can hold is still part of the
// region: a circle of four Beziers 10 km across.
TEST(ShapeMerge, RingFlattenedBeyondARingsFigureCountStaysInTheRegion) {
    const double r = 1e7;
    CRingArray circle, curves;
    circle.AddEllipse(CDPoint(0, 0), r, r, 0);
    curves.AddPure(circle);
    CDPointArray points;
    ASSERT_GT(GetLineRingPoints(points, curves, 0, SHAPEMERGE_FLAT_STEP), RING_MAX_FIGURES);
    // A square at the centre is inside it.
    CRingArray square, inside;
    square.AddRectangle(CDPoint(-5, -5), CDPoint(5, 5), 0);
    EXPECT_EQ(CombineRegions(inside, curves, square, SM_INTERSECT), 1);
    EXPECT_NEAR(GetRegionArea(inside), 100.0, 1e-6);
}

} // namespace

namespace {

// Every operation refuses a place past the grid's reach (about 4.6e14 mm), or no finite number, with a
// ShapeReachError naming it, and appends nothing; a region well within the reach, far out, is worked on.
TEST(ShapeMerge, PlacesPastTheGridsReachAreRefusedByNameAndAppendNothing) {
    const double reach = double(SHAPEMERGE_REACH_STEPS) * SHAPEMERGE_UNIT;
    CRingArray inside, past, notANumber, nearEdge;
    Square(inside, 4e14, 4e14, 4e14 + 50, 4e14 + 50);
    Square(past, 5e14, 0, 5e14 + 50, 50);
    Square(notANumber, 0, 0, 10, std::nan(""));
    // Within the reach, but its 1 mm border reaches past it: Clipper's own refusal.
    Square(nearEdge, 0, reach - 5, 10, reach - 0.5);
    CRingArray small;
    Square(small, 0, 0, 10, 10);

    CRingArray out;
    EXPECT_EQ(CombineRegions(out, inside, inside, SM_INTERSECT), 1);
    EXPECT_EQ(GetBorderData(nullptr, out, inside, 2, 0, 1), 1);
    const int held = out.GetRingNumbers();

    struct Case {
        const char* name;
        CRingArray* rings;
        const char* place; // in the message
    } cases[] = {{"5e14", &past, "500000000000000"}, {"NaN", &notANumber, "nan"}};
    for (const Case& c : cases) {
        try {
            CombineRegions(out, small, *c.rings, SM_UNION);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const ShapeReachError& e) {
            EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << e.what();
        }
        CRingArray inner, outer;
        EXPECT_THROW(GetBorderData(nullptr, out, *c.rings, 2, 0, 1), ShapeReachError) << c.name;
        EXPECT_THROW(GetRegionPieces(out, *c.rings), ShapeReachError) << c.name;
        EXPECT_THROW(GetRegionArea(*c.rings), ShapeReachError) << c.name;
        EXPECT_THROW(SubtractHatchBars(out, *c.rings, 0, 1, 0.5, 0), ShapeReachError) << c.name;
        EXPECT_THROW(CutOpenRings(inner, outer, small, *c.rings), ShapeReachError) << c.name;
        EXPECT_EQ(inner.GetRingNumbers() + outer.GetRingNumbers(), 0) << c.name;
    }
    try {
        GetBorderData(nullptr, out, nearEdge, -2, 0, 0);
        ADD_FAILURE() << "a border past the reach not refused";
    } catch (const ShapeReachError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }
    EXPECT_EQ(out.GetRingNumbers(), held);
}

} // namespace
