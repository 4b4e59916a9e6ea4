/*
 * Drives CCalcPolyRelation through its call sequence, input first, then PrepareData, then the
 * result getters, and judges the results by area or length. One prepared object serves several
 * getters in a row.
 */
#include "polyrelation.h"
#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Length(CRingArray& rings) {
    double sum = 0;
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        for (int k = 0; k < rings.GetRingFigureNumber(r); ++k) {
            // Measures the chord from pt[0] to pt[3], which is the true length only for straight
            // figures.
            const tagFIGURE f = rings.GetFigure(r, k);
            sum += std::hypot(f.pt[3].x - f.pt[0].x, f.pt[3].y - f.pt[0].y);
        }
    return sum;
}

TEST(PolyRelation, UnionDifferenceAndOpenClipping) {
    CRingArray a, b;
    a.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    b.AddRectangle(CDPoint(5, 0), CDPoint(15, 10), 0);
    CCalcPolyRelation rel;
    rel.SetInitPolygon(a, b);
    rel.PrepareData();
    CRingArray out;
    rel.GetCombineRing(out);
    EXPECT_NEAR(GetRegionArea(out), 150, 1e-6);
    out.RemoveAll();
    rel.GetDiffRingAB(out);
    EXPECT_NEAR(GetRegionArea(out), 50, 1e-6);

    // An open line through a band: flag 1 keeps the two parts outside it, 0 the part inside.
    CRingArray line, band;
    line.AddLine(CDPoint(0, 5), CDPoint(40, 5));
    band.AddRectangle(CDPoint(18, 0), CDPoint(22, 10), 0);
    CCalcPolyRelation open;
    open.SetCloseStatus(0);
    open.SetInitPolygon(line, band);
    open.PrepareData();
    CRingArray outside, inside;
    // The band covers x 18 to 22 of a 40 long line, leaving 0 to 18 and 22 to 40, together 36.
    EXPECT_EQ(open.GetUncloseClipRing(outside, 1), 2);
    EXPECT_NEAR(Length(outside), 36, 1e-6);
    EXPECT_EQ(open.GetUncloseClipRing(inside, 0), 1);
    EXPECT_NEAR(Length(inside), 4, 1e-6);
}

} // namespace
