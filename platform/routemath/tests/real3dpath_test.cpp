// The 2.5D carve against the cone's closed form: every path point's depth is
// (distance from the outline - half the tip width - allowance) / tan(angle), held within 0 .. the depth,
// on a wide square, a strip narrower than the tool, a ring with a hole (either running sense), a concave
// corner and a vertical-flank tool; contour k keeps slot k.
#include "real3dpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void Polygon(CRingArray& rings, std::vector<CDPoint> pts) {
    CDPointArray points;
    for (const CDPoint& p : pts)
        points.Add(p);
    rings.AddPolygon(points);
}

double SegDist(const CDPoint& p, const CDPoint& a, const CDPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t);
}

double OutlineDist(CRingArray& rings, const CDPoint& p) {
    double best = HUGE_VAL;
    for (int r = 0; r < rings.GetRingNumbers(); r++)
        for (int f = 0; f < rings.GetRingFigureNumber(r); f++) {
            const tagFIGURE fig = rings.GetFigure(r, f);
            best = std::min(best, SegDist(p, fig.pt[0], fig.pt[3]));
        }
    return best;
}

struct Carve {
    C3DDPointArray points;
    CDWordArray counts;
    CRingArray out;
    double length;
    Carve(CRingArray& rings, double angle, double depth, double halfBottom, double allowance = 0) {
        CSurfaceParaArray surfaces;
        C3DDPointArray surfacePoints;
        length = GetReal3DPath(nullptr, points, counts, rings, out, surfaces, surfacePoints, angle, depth,
                               halfBottom, allowance);
    }
};

// Every point inside the region, no farther from the outline than the full offset, at the cone's depth.
void ExpectConeDepths(CRingArray& rings, Carve& c, double angle, double depth, double inner,
                      const char* what) {
    const double slope = std::tan(angle * GEOM_PI / 180);
    const double w = inner + depth * slope;
    ASSERT_GT(c.points.GetSize(), 0) << what;
    for (INT_PTR i = 0; i < c.points.GetSize(); i++) {
        const C3DDPoint& p = c.points[i];
        const CDPoint q(p.x, p.y);
        const double d = OutlineDist(rings, q);
        EXPECT_TRUE(rings.IsPointInIt(q)) << what << " point " << i;
        EXPECT_LE(d, w + 1e-6) << what << " point " << i;
        EXPECT_NEAR(p.z, std::clamp((d - inner) / slope, 0.0, depth), 1e-5) << what << " point " << i;
    }
}

} // namespace

TEST(Real3DPath, DepthFollowsTheConeClosedForm) {
    struct Case {
        const char* what;
        std::vector<std::vector<CDPoint>> contours;
        double angle, depth, halfBottom, allowance;
    } cases[] = {
        {"wide square", {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}, 30, 2, 0.1, 0},
        {"strip narrower than the tool", {{{0, 0}, {100, 0}, {100, 2}, {0, 2}}}, 30, 2, 0.1, 0},
        {"ring with a hole",
         {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{15, 15}, {15, 25}, {25, 25}, {25, 15}}},
         45,
         3,
         0,
         0},
        {"hole running the same way",
         {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{15, 15}, {25, 15}, {25, 25}, {15, 25}}},
         45,
         3,
         0,
         0},
        {"concave L, clockwise", {{{0, 0}, {0, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 0}}}, 20, 4, 0.2, 0.3},
        {"triangle", {{{0, 0}, {30, 0}, {15, 8}}}, 60, 1.5, 0.05, 0},
    };
    for (Case& cs : cases) {
        CRingArray rings;
        for (auto& c : cs.contours)
            Polygon(rings, c);
        Carve c(rings, cs.angle, cs.depth, cs.halfBottom, cs.allowance);
        ASSERT_EQ(c.counts.GetSize(), (INT_PTR)cs.contours.size()) << cs.what;
        ExpectConeDepths(rings, c, cs.angle, cs.depth, cs.halfBottom + cs.allowance, cs.what);
        // Each path is closed and its ring is in contoursOut.
        INT_PTR first = 0;
        for (INT_PTR k = 0; k < c.counts.GetSize(); first += c.counts[k], k++) {
            ASSERT_GE(c.counts[k], 3u) << cs.what;
            EXPECT_EQ(c.points[first], c.points[first + c.counts[k] - 1]) << cs.what;
        }
        EXPECT_EQ(c.out.GetRingNumbers(), (int)cs.contours.size()) << cs.what;
        EXPECT_GT(c.length, 0) << cs.what;
    }
}

TEST(Real3DPath, WideAndNarrowParts) {
    // Square: every point at the full depth, w from the edges.
    CRingArray square;
    Polygon(square, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Carve sq(square, 45, 2, 0.5);
    for (INT_PTR i = 0; i < sq.points.GetSize(); i++) {
        EXPECT_DOUBLE_EQ(sq.points[i].z, 2.0);
        EXPECT_NEAR(OutlineDist(square, CDPoint(sq.points[i].x, sq.points[i].y)), 2.5, 1e-8);
    }
    // Strip of width 2, 45 degrees, no tip: the middle of the strip at depth 1.
    CRingArray strip;
    Polygon(strip, {{0, 0}, {100, 0}, {100, 2}, {0, 2}});
    Carve st(strip, 45, 5, 0);
    int middle = 0;
    for (INT_PTR i = 0; i < st.points.GetSize(); i++)
        if (st.points[i].x > 5 && st.points[i].x < 95) {
            EXPECT_NEAR(st.points[i].y, 1, 1e-6);
            EXPECT_NEAR(st.points[i].z, 1, 1e-6);
            middle++;
        }
    EXPECT_GT(middle, 10);
}

TEST(Real3DPath, VerticalFlanksAndUnusableContours) {
    // A flat tool of half width 1 (angle 0): full depth where it fits, on the surface where it does not.
    CRingArray rings;
    Polygon(rings, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Polygon(rings, {{30, 0}, {31, 0}, {31, 30}, {30, 30}}); // 1 mm wide: no room for 2 mm
    CDPointArray two;
    two.Add(CDPoint(50, 50));
    two.Add(CDPoint(60, 50));
    rings.AddPolyline(two); // fewer than three points
    Carve c(rings, 0, 3, 1);
    ASSERT_EQ(c.counts.GetSize(), 3);
    EXPECT_EQ(c.counts[2], 0u);
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < 2; first += c.counts[k], k++)
        for (INT_PTR i = first; i < first + (INT_PTR)c.counts[k]; i++)
            EXPECT_EQ(c.points[i].z, k == 0 ? 3.0 : 0.0) << "contour " << k;
    // No tool size at all: nothing, one empty slot per contour.
    Carve none(rings, 45, 0, 0);
    EXPECT_EQ(none.points.GetSize(), 0);
    EXPECT_EQ(none.counts.GetSize(), 3);
}
