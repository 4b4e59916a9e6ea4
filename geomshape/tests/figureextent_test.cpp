// A figure's own extent beside its bounding rectangle: the same except that an upright or level
// segment, or a mark point, keeps no room around it.
#include "figuregeom.h"
#include "ringarray.h"

#include "figtestutil.h"

#include <gtest/gtest.h>

using namespace figtest;

namespace {

TEST(FigureExtent, SegmentsAndPointsKeepTheirEndsCurvesTheirExactRectangle) {
    struct Case {
        const char* name;
        tagFIGURE f;
        CDRect want;
    } cases[] = {
        {"upright line", Line({12.37, 40}, {12.37, 20}), CDRect(12.37, 20, 12.37, 40)},
        {"level line", Line({72.29, 30}, {12.37, 30}), CDRect(12.37, 30, 72.29, 30)},
        {"slanted line", Line({3, 4}, {1, 2}), CDRect(1, 2, 3, 4)},
        {"line of no length", Line({5, 6}, {5, 6}), CDRect(5, 6, 5, 6)},
        {"mark point", Mark({7, 8}), CDRect(7, 8, 7, 8)},
        {"ellipse", Ellipse(), CDRect(-2, -1, 2, 1)},
        {"quarter arc", Arc({1, 0}, {0, 1}, 1), CDRect(0, 0, 1, 1)},
        {"Bezier", Bezier({0, 0}, {0, 3}, {3, 3}, {3, 0}), CDRect(0, 0, 3, 2.25)},
    };
    for (const Case& c : cases) {
        const CDRect e = GetExtentRect(c.f);
        EXPECT_NEAR(e.left, c.want.left, 1e-12) << c.name;
        EXPECT_NEAR(e.top, c.want.top, 1e-12) << c.name;
        EXPECT_NEAR(e.right, c.want.right, 1e-12) << c.name;
        EXPECT_NEAR(e.bottom, c.want.bottom, 1e-12) << c.name;
        // Never wider than the bounding rectangle, and the same wherever that gives no room.
        CDRect out = GetOutRect(c.f);
        out.NormalizeRect();
        EXPECT_LE(out.left, e.left) << c.name;
        EXPECT_GE(out.right, e.right) << c.name;
        if (e.Width() > 0.001 && e.Height() > 0.001) {
            EXPECT_TRUE(out.left == e.left && out.right == e.right && out.top == e.top &&
                        out.bottom == e.bottom)
                << c.name;
        }
    }
}

TEST(FigureExtent, RingsAreTheUnionAndNothingIsFourZeros) {
    CRingArray rings;
    EXPECT_EQ(rings.GetExtentRect(), CDRect(0, 0, 0, 0));
    rings.AddRectangle(CDPoint(1240.45, 930.37), CDPoint(1300.37, 960.37), 0);
    const CDRect drawn = rings.GetExtentRect();
    EXPECT_DOUBLE_EQ(drawn.left, 1240.45);
    EXPECT_DOUBLE_EQ(drawn.right, 1300.37);
    EXPECT_DOUBLE_EQ(drawn.top, 930.37);
    EXPECT_DOUBLE_EQ(drawn.bottom, 960.37);
    // The bounding rectangle gives each side its room.
    EXPECT_LT(rings.GetOutRect().left, drawn.left);
}

} // namespace
