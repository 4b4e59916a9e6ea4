// The slope fill: scan lines across a ramp, the caller's arrays replaced, spacings it refuses.
#include "laserscopearray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

TEST(LaserScopeArray, ScanLinesAcrossARampAndBadSpacings) {
    CLaserScopeArray fill;
    // A 10 x 4 rectangle whose middle line (y = 2) lies at height 2.
    const C3DDPoint c[] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
    for (int i = 0; i < 4; ++i)
        fill.Add3DLine(c[i], c[(i + 1) % 4]);
    fill.Add3DLine(C3DDPoint(2, 0, 0), C3DDPoint(2, 4, 2));
    CArray<C3DDPoint, C3DDPoint&> pts;
    C3DDPoint stale(99, 99, 99);
    pts.Add(stale);
    CWordArray counts;
    counts.Add(7);
    fill.SetFillStyle(0, 1.0);
    fill.SetMinKnifeWidth(1.0);
    ASSERT_EQ(fill.GetLaserFillPath(pts, counts, 1), 4);
    ASSERT_EQ(pts.GetSize(), 12); // exactly the new points
    EXPECT_DOUBLE_EQ(pts[0].y, 0.5);
    EXPECT_DOUBLE_EQ(pts[1].x, 2.0);
    EXPECT_DOUBLE_EQ(pts[1].z, 0.25);
    EXPECT_DOUBLE_EQ(pts[2].x, 10.0);
    EXPECT_DOUBLE_EQ(pts[3].x, 10.0); // the second line runs back
    for (double bad : {0.0, -1.0, std::nan(""), 1e-9}) {
        fill.SetMinKnifeWidth(bad);
        EXPECT_EQ(fill.GetLaserFillPath(pts, counts, 0), 0) << bad;
        EXPECT_EQ(pts.GetSize(), 0);
    }
}

TEST(LaserScopeArray, AHoleSplitsALineIntoStretchesOfOneGroup) {
    CLaserScopeArray fill;
    auto square = [&](double a, double b) {
        const C3DDPoint c[] = {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}};
        for (int i = 0; i < 4; ++i)
            fill.Add3DLine(c[i], c[(i + 1) % 4]);
    };
    square(0, 10);
    square(4, 6);
    fill.SetMinKnifeWidth(2.0);
    CArray<C3DDPoint, C3DDPoint&> pts;
    CWordArray counts;
    ASSERT_EQ(fill.GetLaserFillPath(pts, counts, 0), 5);
    ASSERT_EQ(counts[2], 4); // y = 5 crosses the hole
    EXPECT_EQ(counts[0], 2);
    INT_PTR at = counts[0] + counts[1];
    const double xs[] = {0, 4, 6, 10};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(pts[at + k].x, xs[k]);
        EXPECT_DOUBLE_EQ(pts[at + k].y, 5);
        EXPECT_EQ(pts[at + k].z, 0);
    }
}

// ---- Outlines whose vertices and edges lie on the scan lines ----

// A polygon of a grid of half spacings: at odd steps up from the bottom the scan lines run, so a vertex
// there lies on one (its height worked out as the fill works out its lines) and a horizontal edge there
// runs along one.
struct Grid {
    double spacing;
    double X(int u) const { return u * spacing / 2; }
    double Y(int v) const { return v % 2 ? (v / 2 + 0.5) * spacing : (v / 2) * spacing; }
};

using Ring = std::vector<std::pair<int, int>>;

// Inside by the even-odd rule, taken just above y: where a line runs along an edge or through a vertex,
// the fill takes the shape that lies above it.
bool EvenOdd(const std::vector<std::vector<C3DDPoint>>& rings, double x, double y) {
    y += 1e-7;
    bool in = false;
    for (const auto& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > y) != (r[j].y > y) &&
                x < r[j].x + (r[i].x - r[j].x) * (y - r[j].y) / (r[i].y - r[j].y))
                in = !in;
    return in;
}

double DistToOutline(const std::vector<std::vector<C3DDPoint>>& rings, double x, double y) {
    double d = HUGE_VAL;
    for (const auto& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            double t = ((x - r[j].x) * dx + (y - r[j].y) * dy) / (dx * dx + dy * dy);
            t = std::clamp(t, 0.0, 1.0);
            d = std::min(d, std::hypot(x - r[j].x - t * dx, y - r[j].y - t * dy));
        }
    return d;
}

TEST(LaserScopeArray, VerticesAndEdgesOnScanLinesFillByTheEvenOddRule) {
    const std::vector<std::vector<Ring>> shapes = {
        // Notches from below and above whose tips lie on lines; a tip on the top line.
        {{{0, 0}, {10, 0}, {14, 7}, {18, 0}, {28, 0}, {28, 20}, {19, 20}, {14, 13}, {9, 19}, {0, 20}}},
        // Steps whose treads run along lines, and a slot whose floor does.
        {{{0, 0},
          {30, 0},
          {30, 7},
          {22, 7},
          {22, 13},
          {16, 13},
          {16, 21},
          {10, 21},
          {10, 5},
          {6, 5},
          {6, 21},
          {0, 21}}},
        // A square and a diamond hole whose sides and corners lie on lines.
        {{{0, 0}, {30, 0}, {30, 22}, {0, 22}},
         {{3, 3}, {11, 3}, {11, 15}, {3, 15}},
         {{20, 5}, {25, 11}, {20, 17}, {15, 11}}},
    };
    for (double spacing : {0.2, 0.25, 0.5}) {
        const Grid g{spacing};
        for (size_t s = 0; s < shapes.size(); ++s) {
            SCOPED_TRACE(::testing::Message() << "spacing " << spacing << ", shape " << s);
            std::vector<std::vector<C3DDPoint>> rings;
            CLaserScopeArray fill;
            double xMax = 0, yMax = 0;
            for (const Ring& r : shapes[s]) {
                rings.emplace_back();
                for (const auto& [u, v] : r) {
                    rings.back().push_back(C3DDPoint(g.X(u), g.Y(v), 0));
                    xMax = std::max(xMax, g.X(u)), yMax = std::max(yMax, g.Y(v));
                }
                for (size_t i = 0; i < r.size(); ++i)
                    fill.Add3DLine(rings.back()[i], rings.back()[(i + 1) % r.size()]);
            }
            fill.SetMinKnifeWidth(spacing);
            CArray<C3DDPoint, C3DDPoint&> pts;
            CWordArray counts;
            fill.GetLaserFillPath(pts, counts, 1);
            // Every line, each spacing up from half a spacing above the bottom, against the referee at
            // points between the grid's columns.
            INT_PTR at = 0, g0 = 0;
            int lines = 0;
            for (int v = 1; g.Y(v) < yMax; v += 2, ++lines) {
                const double y = g.Y(v);
                std::vector<std::pair<double, double>> stretches;
                for (; g0 < counts.GetSize() && pts[at].y == y; at += counts[g0++]) {
                    ASSERT_EQ(counts[g0] % 2, 0);
                    for (INT_PTR k = at; k < at + counts[g0]; k += 2)
                        stretches.emplace_back(std::min(pts[k].x, pts[k + 1].x),
                                               std::max(pts[k].x, pts[k + 1].x));
                }
                for (double x = -0.0137; x < xMax + 0.1; x += spacing / 16) {
                    if (DistToOutline(rings, x, y) < 1e-6)
                        continue;
                    bool filled = false;
                    for (const auto& [l, r] : stretches)
                        filled |= l <= x && x <= r;
                    EXPECT_EQ(filled, EvenOdd(rings, x, y)) << "x " << x << ", y " << y;
                }
            }
            EXPECT_EQ(g0, counts.GetSize()) << "lines beyond the " << lines << " expected";
        }
    }
}

// A roof whose ridge and whose break lines' corners lie on scan lines: along every line the fill's height,
// straight between its points, is the distance to the outline up to the width.
TEST(LaserScopeArray, ReliefWithBreakLinesOnScanLines) {
    struct Roof {
        int width, height, slope; // in half spacings
    };
    for (double spacing : {0.2, 0.25, 0.5})
        for (const Roof roof : {Roof{24, 10, 5}, Roof{24, 14, 3}, Roof{24, 18, 5}}) {
            SCOPED_TRACE(::testing::Message() << "spacing " << spacing << ", roof " << roof.height
                                              << " high, slope " << roof.slope);
            const Grid g{spacing};
            const double w = g.X(roof.slope);
            const C3DDPoint o[] = {{g.X(0), g.Y(0), 0},
                                   {g.X(roof.width), g.Y(0), 0},
                                   {g.X(roof.width), g.Y(roof.height), 0},
                                   {g.X(0), g.Y(roof.height), 0}};
            const C3DDPoint in[] = {{g.X(roof.slope), g.Y(roof.slope), w},
                                    {g.X(roof.width - roof.slope), g.Y(roof.slope), w},
                                    {g.X(roof.width - roof.slope), g.Y(roof.height - roof.slope), w},
                                    {g.X(roof.slope), g.Y(roof.height - roof.slope), w}};
            CLaserScopeArray fill;
            for (int i = 0; i < 4; ++i) {
                fill.Add3DLine(o[i], o[(i + 1) % 4]);
                fill.Add3DLine(o[i], in[i]);
                if (roof.height > 2 * roof.slope || i == 0)
                    fill.Add3DLine(in[i], in[(i + 1) % 4]);
            }
            fill.SetMinKnifeWidth(spacing);
            CArray<C3DDPoint, C3DDPoint&> pts;
            CWordArray counts;
            ASSERT_EQ(fill.GetLaserFillPath(pts, counts, 0), roof.height / 2);
            const std::vector<std::vector<C3DDPoint>> rings = {{o[0], o[1], o[2], o[3]}};
            INT_PTR at = 0;
            for (INT_PTR k = 0; k < counts.GetSize(); at += counts[k++]) {
                ASSERT_GE(counts[k], 2);
                EXPECT_EQ(pts[at].x, o[0].x);
                EXPECT_EQ(pts[at + counts[k] - 1].x, o[1].x);
                for (INT_PTR i = at; i + 1 < at + counts[k]; ++i)
                    for (int j = 0; j <= 8; ++j) {
                        const C3DDPoint& a = pts[i];
                        const C3DDPoint& b = pts[i + 1];
                        const double x = a.x + (b.x - a.x) * j / 8, z = a.z + (b.z - a.z) * j / 8;
                        EXPECT_NEAR(z, std::min(w, DistToOutline(rings, x, a.y)), 1e-9)
                            << "x " << x << ", y " << a.y;
                    }
            }
        }
}

} // namespace
