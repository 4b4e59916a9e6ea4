// The bevel calculation on a square and on a narrow strip, and the ring form of the arc conversion.
#include "calc3dpath.h"
#include "routemath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Adds the points as one closed ring. The closing edge is implied: three points make three
// figures, so the first point is not repeated at the end.
void Polygon(CRingArray& rings, std::initializer_list<CDPoint> pts) {
    CDPointArray points;
    for (const CDPoint& p : pts)
        points.Add(p);
    rings.AddPolygon(points);
}

// Runs the whole calculation in its constructor and keeps the results for the tests. points is one
// flat list in which each surface owns the next nPointNum entries; keys is split into groups by
// counts in the same way.
struct Bevel {
    CSurfaceParaArray surfaces;
    C3DDPointArray points;
    C3DDPointArray keys;
    CDWordArray counts;
    Bevel(CRingArray& rings, double w) {
        CCalc3DPath calc;
        // With these parameters the depth of a point equals its distance inwards from the outline,
        // up to the width w. The expected values in the tests rest on this.
        calc.SetGraveParas(nullptr, 45.0, w, 0.0, 0.0);
        calc.AddNewRing(rings);
        calc.PrepareData(surfaces, points);
        calc.GetLastKeyGravePt(keys, counts);
    }
};

TEST(Calc3DPath, SquareOfSideTenWithWidthThree) {
    CRingArray rings;
    Polygon(rings, {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10)});
    Bevel b(rings, 3);
    ASSERT_EQ(b.surfaces.GetSize(), 4);
    // Index of the current surface's first entry in the flat point list. It grows by nPointNum, so
    // at the end it must equal the size of the list.
    INT_PTR c = 0;
    for (INT_PTR s = 0; s < 4; s++) {
        const tagSURFACEPARA& sf = b.surfaces[s];
        ASSERT_GE(sf.nPointNum, 2);
        C3DDPoint p1 = sf.pt[0], q = b.points[c];
        // The first point is the inner corner: 3 sqrt 2 from the outline corner, depth 3.
        EXPECT_NEAR(std::hypot(q.x - p1.x, q.y - p1.y), 3 * std::sqrt(2.0), 1e-6);
        // Moving all sides of the square inwards by 3 leaves the range 3 to 7 in x and y.
        for (int k = 0; k < sf.nPointNum; k++) {
            C3DDPoint p = b.points[c + k];
            EXPECT_NEAR(p.z, 3, 1e-6);
            EXPECT_GE(p.x, 3 - 1e-6);
            EXPECT_LE(p.x, 7 + 1e-6);
            EXPECT_GE(p.y, 3 - 1e-6);
            EXPECT_LE(p.y, 7 + 1e-6);
        }
        c += sf.nPointNum;
    }
    EXPECT_EQ(c, b.points.GetSize());
    // Edge 0 runs (0, 0) -> (10, 0); its inner points run from (3, 3) to (7, 3).
    EXPECT_NEAR(b.points[0].x, 3, 1e-6);
    EXPECT_NEAR(b.points[b.surfaces[0].nPointNum - 1].x, 7, 1e-6);
    // Break lines: the inner square at depth 3 (5 points, closed) and four hips.
    ASSERT_EQ(b.counts.GetSize(), 5);
    EXPECT_EQ(b.counts[0], 5u);
    for (int k = 0; k < 5; k++)
        EXPECT_NEAR(b.keys[k].z, 3, 1e-9);
    for (int h = 1; h < 5; h++)
        EXPECT_EQ(b.counts[h], 2u);
}

// The width asked for is 3, but the strip is 4 wide, so the bevels of its long sides meet at y = 2
// and the depth stops there.
TEST(Calc3DPath, NarrowStripIsNoDeeperThanHalfItsWidth) {
    CRingArray rings;
    Polygon(rings, {CDPoint(0, 0), CDPoint(20, 0), CDPoint(20, 4), CDPoint(0, 4)});
    Bevel b(rings, 3);
    ASSERT_EQ(b.surfaces.GetSize(), 4);
    double deepest = 0;
    for (INT_PTR k = 0; k < b.points.GetSize(); k++) {
        EXPECT_LE(b.points[k].z, 2 + 1e-6);
        deepest = std::max(deepest, b.points[k].z);
        // Below the middle y equals the depth, above it y is 4 minus the depth: depth 0.5 belongs
        // to y = 0.5 or y = 3.5. At the ridge both forms give 2.
        EXPECT_NEAR(b.points[k].y, b.points[k].z * (b.points[k].y < 2 ? 1 : -1) + (b.points[k].y < 2 ? 0 : 4),
                    1e-6);
    }
    // The upper limit in the loop would also accept a bevel that is too shallow; this requires
    // that the ridge is reached.
    EXPECT_NEAR(deepest, 2, 1e-6);
    // No inner line at depth 3; the ridge along y = 2 is a break line.
    bool ridge = false;
    // c is the first key of group g. It has to be advanced before g, since it needs the count of
    // the group being left.
    for (INT_PTR g = 0, c = 0; g < b.counts.GetSize(); c += b.counts[g], g++)
        if (b.counts[g] >= 2 && std::fabs(b.keys[c].z - 2) < 1e-6 && std::fabs(b.keys[c].y - 2) < 1e-6)
            ridge = true;
    EXPECT_TRUE(ridge);
}

TEST(Calc3DPath, HoleRunsClockwiseAndBevelsOutwardIntoTheMaterial) {
    CRingArray rings;
    Polygon(rings, {CDPoint(0, 0), CDPoint(30, 0), CDPoint(30, 30), CDPoint(0, 30)});
    // The hole is listed clockwise and the outline counter-clockwise, so the material lies to the
    // left of the edges in both rings.
    Polygon(rings, {CDPoint(10, 10), CDPoint(10, 20), CDPoint(20, 20), CDPoint(20, 10)});
    Bevel b(rings, 2);
    ASSERT_EQ(b.surfaces.GetSize(), 8);
    INT_PTR c = 0;
    for (INT_PTR s = 0; s < 8; s++) {
        for (int k = 0; k < b.surfaces[s].nPointNum; k++) {
            C3DDPoint p = b.points[c + k];
            // The outline and the hole are 10 apart, so two bevels of width 2 do not meet and the
            // full depth is reached.
            EXPECT_NEAR(p.z, 2, 1e-6);
            if (s >= 4) { // the hole's bevel lies outside the hole
                EXPECT_TRUE(p.x < 10 || p.x > 20 || p.y < 10 || p.y > 20);
            }
        }
        // Concave corners of the material: the first point lies on p1's normal.
        if (s >= 4) {
            C3DDPoint p1 = b.surfaces[s].pt[0], q = b.points[c];
            // The distance is 2 here, where a convex corner would give 2 * sqrt(2), about 2.83, as
            // in the square test.
            EXPECT_NEAR(std::hypot(q.x - p1.x, q.y - p1.y), 2, 1e-6);
        }
        c += b.surfaces[s].nPointNum;
    }
}

TEST(Calc3DPath, UnusableInputGivesNoSurfaces) {
    CRingArray rings;
    Polygon(rings, {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10)});
    // Negative zero has to count as zero, and NaN compares false with everything, so each needs
    // its own case.
    for (double w : {0.0, -0.0, (double)NAN}) {
        CCalc3DPath calc;
        calc.SetGraveParas(nullptr, 45.0, w, 0.0, 0.0);
        calc.AddNewRing(rings);
        CSurfaceParaArray s;
        C3DDPointArray p;
        EXPECT_EQ(calc.PrepareData(s, p), 0);
        EXPECT_EQ(p.GetSize(), 0);
    }
    // A single line encloses no area, so neither surfaces nor break lines may result.
    CRingArray line;
    line.AddLine(CDPoint(0, 0), CDPoint(5, 0));
    Bevel b(line, 1);
    EXPECT_EQ(b.surfaces.GetSize(), 0);
    EXPECT_EQ(b.counts.GetSize(), 0);
}

TEST(RingBezierToArc, KeepsRingsAttributesAndEmptyRings) {
    CRingArray in;
    CDPointArray bez;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(0, 5.5228), CDPoint(4.4772, 10), CDPoint(10, 10)})
        bez.Add(p);
    in.AddBezier(bez);
    in.SetRingAttr(0, 7);
    // Builds an empty ring by hand. The three arrays run in parallel, one entry per ring, and its
    // start equals the current figure total, which is also where the next ring starts.
    in.m_RingStart.Add((DWORD)in.m_FigureArray.GetSizes());
    in.m_FigureNum.Add(0);
    in.m_RingAttr.Add(3);
    Polygon(in, {CDPoint(0, 0), CDPoint(1, 0), CDPoint(1, 1)});
    // Converts in place, so the rings have to be read in full before the set is cleared.
    ChangeBezierToArc(in, in, 0.04);
    ASSERT_EQ(in.GetRingNumbers(), 3);
    EXPECT_EQ(in.GetRingAttr(0), 7);
    // The empty ring is first stored with attribute 0 and then receives its own, so 3 has to come
    // back.
    EXPECT_EQ(in.GetRingAttr(1), 3);
    EXPECT_EQ(in.GetRingFigureNumber(1), 0);
    EXPECT_EQ(in.GetRingFigureNumber(2), 3);
    for (int f = 0; f < in.GetRingFigureNumber(0); f++)
        EXPECT_NE(in.GetFigure(0, f).type, FIG_BEZIER);
}

} // namespace
