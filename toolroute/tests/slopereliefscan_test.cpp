// The sloped sweep's relief where its scan lines run through vertices and along edges of the outline,
// against an even-odd rule and the distance to the outline worked out here.
#include "bevelrings.h"
#include "decimalword.h"
#include "laserscopearray.h"
#include "lasersweeppath.h"
#include "ringarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Outline = std::vector<std::vector<CDPoint>>;

bool EvenOdd(const Outline& rings, double x, double y) {
    bool in = false;
    for (const auto& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > y) != (r[j].y > y) &&
                x < r[j].x + (r[i].x - r[j].x) * (y - r[j].y) / (r[i].y - r[j].y))
                in = !in;
    return in;
}

double DistToOutline(const Outline& rings, double x, double y) {
    double d = HUGE_VAL;
    for (const auto& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            const double t =
                std::clamp(((x - r[j].x) * dx + (y - r[j].y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            d = std::min(d, std::hypot(x - r[j].x - t * dx, y - r[j].y - t * dy));
        }
    return d;
}

// Shapes on a grid of half spacings, kTop high and 40 wide; scan lines run at odd steps from one side.
constexpr int kTop = 30;
const std::vector<std::vector<std::vector<std::pair<int, int>>>> kShapes = {
    // Notches from either side whose tips lie on lines.
    {{{0, 0}, {14, 0}, {20, 9}, {26, 0}, {40, 0}, {40, kTop}, {27, kTop}, {20, 21}, {13, kTop}, {0, kTop}}},
    // Holes whose corners and sides lie on lines; beside the small ones the relief is the distance to their
    // side corners, not a plane.
    {{{0, 0}, {40, 0}, {40, kTop}, {0, kTop}},
     {{24, 3}, {33, 3}, {33, 9}, {24, 9}},
     {{10, 7}, {11, 9}, {10, 11}, {9, 9}},
     {{20, 13}, {22, 15}, {20, 17}, {18, 15}},
     {{30, 19}, {33, 21}, {30, 23}, {27, 21}}},
    // Steps whose treads run along lines, and a slot whose floor does.
    {{{0, 0},
      {40, 0},
      {40, 11},
      {30, 11},
      {30, 19},
      {22, 19},
      {22, kTop},
      {15, kTop},
      {15, 13},
      {9, 13},
      {9, kTop},
      {0, kTop}}},
};
constexpr double kWidth = 1;

// Along every scan line (one group each, at the heights given): on each move, at points 0.02 mm or less
// apart, the relief inside the outline and none outside it; every point of the line inside the outline
// swept.
void ExpectRelief(const Outline& outline, const CArray<C3DDPoint, C3DDPoint&>& pts, const CWordArray& counts,
                  const std::vector<double>& lines, double right) {
    ASSERT_EQ((size_t)counts.GetSize(), lines.size());
    int off = 0, samples = 0;
    double worst = 0;
    INT_PTR at = 0;
    for (INT_PTR g = 0; g < counts.GetSize(); at += counts[g], ++g) {
        const double y = pts[at].y;
        EXPECT_NEAR(y, lines[(size_t)g], 1e-9);
        double from = HUGE_VAL, to = -HUGE_VAL;
        for (INT_PTR k = at; k + 1 < at + counts[g]; ++k) {
            const C3DDPoint& a = pts[k];
            const C3DDPoint& b = pts[k + 1];
            EXPECT_EQ(b.y, y);
            from = std::min({from, a.x, b.x}), to = std::max({to, a.x, b.x});
            const int parts = std::max(1, (int)std::ceil(std::fabs(b.x - a.x) / 0.02));
            for (int i = 0; i <= parts; ++i) {
                const double x = a.x + (b.x - a.x) * i / parts, z = a.z + (b.z - a.z) * i / parts;
                const double d = DistToOutline(outline, x, y);
                if (d < 1e-6)
                    continue;
                const double miss = std::fabs(z - (EvenOdd(outline, x, y) ? std::min(d, kWidth) : 0));
                worst = std::max(worst, miss);
                off += miss > 0.05;
                ++samples;
            }
        }
        for (double x = 0.0123; x < right; x += 0.05)
            if (DistToOutline(outline, x, y) > 1e-6 && EvenOdd(outline, x, y)) {
                EXPECT_TRUE(x > from && x < to) << "x " << x << ", y " << y;
            }
    }
    EXPECT_EQ(off, 0) << "of " << samples << " samples; worst " << worst;
}

// The fill's lines laid from the bottom, half a spacing up and then a spacing apart, as the sweep lays
// them: at the typed spacing's decimal a vertex at an odd step lies exactly on a line, and a horizontal
// edge there runs along one. The fill gives each stretch's ends; the relief between them is all refined.
TEST(SlopeReliefScan, RefinedAcrossStretchesThatMeetAtAVertexOnTheLine) {
    for (float typed : {0.2f, 0.25f, 0.5f}) {
        const double spacing = DecimalValue(typed);
        auto up = [&](int v) { return v % 2 ? (v / 2 + 0.5) * spacing : (v / 2) * spacing; };
        for (size_t s = 0; s < kShapes.size(); ++s) {
            SCOPED_TRACE(::testing::Message() << "spacing " << spacing << ", shape " << s);
            CRingArray rings;
            Outline outline;
            CLaserScopeArray fill;
            for (const auto& r : kShapes[s]) {
                CDPointArray ring;
                outline.emplace_back();
                for (const auto& [u, v] : r) {
                    CDPoint p(u * spacing / 2, up(v));
                    ring.Add(p);
                    outline.back().push_back(p);
                }
                ring.Add(ring[0]);
                rings.AddNewRing(ring);
                for (size_t i = 0; i < r.size(); ++i) {
                    const CDPoint& a = outline.back()[i];
                    const CDPoint& b = outline.back()[(i + 1) % r.size()];
                    fill.Add3DLine(C3DDPoint(a.x, a.y, 0), C3DDPoint(b.x, b.y, 0));
                }
            }
            fill.SetMinKnifeWidth(spacing);
            CArray<C3DDPoint, C3DDPoint&> pts;
            CWordArray counts;
            fill.GetLaserFillPath(pts, counts, 1);
            RefineSlopeRelief(pts, counts, rings, kWidth, spacing);
            std::vector<double> lines;
            for (int v = 1; v < kTop; v += 2)
                lines.push_back(up(v));
            ExpectRelief(outline, pts, counts, lines, 40 * spacing / 2);
        }
    }
}

// The same shapes through the sweep, which lays its lines on the shape turned upside down: from the top.
// At 0.25 and 0.5 mm the vertices lie exactly on its lines.
TEST(SlopeReliefScan, SweepOfShapesWithVerticesAndEdgesOnItsLines) {
    for (float typed : {0.2f, 0.25f, 0.5f}) {
        const double spacing = DecimalValue(typed);
        auto down = [&](int v) { return v % 2 ? (v / 2 + 0.5) * spacing : (v / 2) * spacing; };
        const double top = down(kTop);
        for (size_t s = 0; s < kShapes.size(); ++s) {
            SCOPED_TRACE(::testing::Message() << "spacing " << spacing << ", shape " << s);
            CRingArray rings;
            Outline outline;
            for (const auto& r : kShapes[s]) {
                CDPointArray ring;
                outline.emplace_back();
                for (const auto& [u, v] : r) {
                    CDPoint p(u * spacing / 2, top - down(v));
                    ring.Add(p);
                    outline.back().push_back(p);
                }
                ring.Add(ring[0]);
                rings.AddNewRing(ring);
            }
            CLaserSweepPath p(1, 0);
            p.m_bSlope = 1;
            p.m_fSlopeWidth = (float)kWidth;
            p.m_fLineSpace = typed;
            p.m_nLineMode = 1;
            p.Calc(1, rings);
            std::vector<double> lines;
            for (int v = 1; v < kTop; v += 2)
                lines.push_back(top - down(v));
            ExpectRelief(outline, p.GetScanPoints(), p.GetGroupCounts(), lines, 40 * spacing / 2);
        }
    }
}

} // namespace
