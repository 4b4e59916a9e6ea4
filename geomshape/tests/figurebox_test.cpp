/*
 * Holds two shortcuts against the plain computation they stand in for. The box distance of a point
 * is compared with its true distance to a segment and a Bezier. The common points of two rings are
 * compared with those of a double loop over their figures, both computed from the same copies
 * taken out of one CRingArray.
 */
#include "figuregeom.h"
#include "ringarray.h"
#include "ringintersect.h"

#include <gtest/gtest.h>

// The box distance never exceeds the true distance (it serves to skip figures), is 0 inside the box and
// for types it does not bound.
TEST(FigureBox, BoxDistanceIsALowerBound) {
    tagFIGURE line{};
    line.type = FIG_LINE;
    line.pt[0] = CDPoint(0, 0);
    line.pt[3] = CDPoint(10, 5);
    tagFIGURE bezier{};
    bezier.type = FIG_BEZIER;
    bezier.pt[0] = CDPoint(0, 0);
    bezier.pt[1] = CDPoint(0, 10);
    bezier.pt[2] = CDPoint(10, 10);
    bezier.pt[3] = CDPoint(10, 0);
    tagFIGURE ellipse{};
    ellipse.type = FIG_ELLIPSE;
    for (const tagFIGURE& f : {line, bezier})
        for (CDPoint p : {CDPoint(-3, -4), CDPoint(5, 2.5), CDPoint(5, 20), CDPoint(13, -4), CDPoint(5, 7)}) {
            const double box = GetDistPtToFigureBox(p, f);
            EXPECT_LE(box, GetDistToFigure(p, f) + 1e-12) << f.type << " " << p.x << " " << p.y;
        }
    // The nearest box corner is (0, 0), 3 away in x and 4 in y, which gives 5.
    EXPECT_DOUBLE_EQ(GetDistPtToFigureBox(CDPoint(-3, -4), line), 5);
    // The curve itself climbs only to y = 7.5, so its true distance is 12.5 and the bound of 10 is
    // loose but valid.
    EXPECT_DOUBLE_EQ(GetDistPtToFigureBox(CDPoint(5, 20), bezier), 10); // the box of the control points
    EXPECT_EQ(GetDistPtToFigureBox(CDPoint(5, 1), line), 0);
    EXPECT_EQ(GetDistPtToFigureBox(CDPoint(100, 100), ellipse), 0);
}

// The common points of two rings come out as a test of every pair of figures in figure order gives them.
TEST(FigureBox, RingCommonPointsMatchEveryPairInOrder) {
    CRingArray set;
    CDPointArray a, b;
    // 61 points are 1 + 3 * 20, as a chain of 20 Beziers needs. Ring b runs from x = 30 down to 3
    // while a runs upwards, so figure order and x order disagree.
    for (int i = 0; i <= 60; ++i) {
        a.Add(CDPoint(i * 0.5, (i % 3) * 0.7));
        b.Add(CDPoint(30 - i * 0.45, 0.2 + (i % 4) * 0.5));
    }
    set.AddPolyline(a);
    set.AddBezier(b); // 20 Beziers
    set.AddEllipse(CDPoint(15, 1), 6, 1, 0.3);
    for (int r1 = 0; r1 < set.GetRingNumbers(); ++r1)
        for (int r2 = 0; r2 < set.GetRingNumbers(); ++r2) {
            if (r1 == r2)
                continue;
            CFigureArray one, two;
            set.GetRing(one, r1);
            set.GetRing(two, r2);
            CDPointArray swept, every;
            GetRingIntersect(one, two, swept);
            for (int i = 0; i < one.GetSizes(); ++i)
                for (int j = 0; j < two.GetSizes(); ++j) {
                    CDRect common;
                    if (!common.IntersectRect(GetOutRect(one.GetAt(i)), GetOutRect(two.GetAt(j))))
                        continue;
                    CIntersectPointArray found;
                    GetFigureInsectPoints(one.GetAt(i), two.GetAt(j), found);
                    // A point counts when both low bits of its flag are set.
                    for (INT_PTR k = 0; k < found.GetSize(); ++k)
                        if ((found[k].flag & 3) == 3)
                            every.Add(found[k].point);
                }
            ASSERT_EQ(swept.GetSize(), every.GetSize()) << r1 << " " << r2;
            // Without this, two empty lists would pass as a match.
            EXPECT_GT(every.GetSize(), 0) << r1 << " " << r2;
            for (INT_PTR k = 0; k < every.GetSize(); ++k)
                EXPECT_EQ(swept[k], every[k]) << r1 << " " << r2 << " " << k;
        }
}
