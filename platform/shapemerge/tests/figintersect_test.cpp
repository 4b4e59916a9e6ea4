#include "shapemerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void Chain(CFigureArray& out, const std::vector<CDPoint>& points, bool close) {
    CRingArray set;
    CDPointArray pts;
    for (const CDPoint& p : points)
        pts.Add(p);
    close ? set.AddPolygon(pts) : set.AddPolyline(pts);
    set.GetRing(out, 0);
}

} // namespace

// A figure-eight crosses itself once; a square only meets itself at its corners (joins, closing join
// included); an open zigzag whose end touches a non-neighbouring figure has that one point.
TEST(FigIntersect, CrossingsOfOneChainLeaveTheJoinsOut) {
    struct Case {
        const char* name;
        std::vector<CDPoint> points;
        bool closed;
        std::vector<CDPoint> expected;
    };
    Case cases[] = {
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, {{5, 5}}},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {}},
        {"open, end on an earlier figure", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}}, false, {{5, 0}}},
        {"one figure", {{0, 0}, {10, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        CFigureArray chain;
        Chain(chain, c.points, c.closed);
        CIntersectPointArray records;
        tagINTERSECTPOINT kept{};
        kept.point = CDPoint(-1, -1);
        records.Add(kept); // records are appended, what was there stays
        EXPECT_EQ(GetFigIntersectRingArray(records, chain), (int)c.expected.size()) << c.name;
        ASSERT_EQ(records.GetSize(), (INT_PTR)c.expected.size() + 1) << c.name;
        EXPECT_EQ(records[0].point, CDPoint(-1, -1)) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(records[(INT_PTR)k + 1].point.x, c.expected[k].x, 1e-6) << c.name;
            EXPECT_NEAR(records[(INT_PTR)k + 1].point.y, c.expected[k].y, 1e-6) << c.name;
        }
    }
}

// A circle crossed by a line in the same chain: both crossings, once each.
TEST(FigIntersect, CurvesOfOneChainCrossing) {
    CRingArray set;
    set.AddEllipse(CDPoint(0, 0), 5, 5, 0);
    CFigureArray chain;
    set.GetRing(chain, 0);
    tagFIGURE line{};
    line.type = FIG_LINE;
    line.pt[0] = CDPoint(-10, 0);
    line.pt[3] = CDPoint(10, 0);
    chain.Add(line);
    CIntersectPointArray records;
    ASSERT_EQ(GetFigIntersectRingArray(records, chain), 2);
    EXPECT_NEAR(std::abs(records[0].point.x), 5, 1e-6);
    EXPECT_NEAR(std::abs(records[1].point.x), 5, 1e-6);
    EXPECT_NEAR(records[0].point.x + records[1].point.x, 0, 1e-6);
}
