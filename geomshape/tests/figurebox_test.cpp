#include "figuregeom.h"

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
    EXPECT_DOUBLE_EQ(GetDistPtToFigureBox(CDPoint(-3, -4), line), 5);
    EXPECT_DOUBLE_EQ(GetDistPtToFigureBox(CDPoint(5, 20), bezier), 10); // the box of the control points
    EXPECT_EQ(GetDistPtToFigureBox(CDPoint(5, 1), line), 0);
    EXPECT_EQ(GetDistPtToFigureBox(CDPoint(100, 100), ellipse), 0);
}
