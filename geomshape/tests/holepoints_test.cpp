// Hole points along hatch segments, and the hole and 2D results of listed rings.
#include "graveringarray.h"
#include "hatchresult.h"
#include "ringcontaintestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using ringtest::AddBox;
using HoleArray = CArray<C3DDPoint, C3DDPoint>;

constexpr double kNear = 1e-9;

// Every hole is two points at the same x and y, from z 0 down to the depth, with count 2; returns the
// holes' top points.
std::vector<CDPoint> Holes(const HoleArray& out, const CWordArray& counts, double depth) {
    EXPECT_EQ(out.GetSize(), 2 * counts.GetSize());
    std::vector<CDPoint> tops;
    for (INT_PTR i = 0; i + 1 < out.GetSize(); i += 2) {
        EXPECT_EQ(counts[i / 2], 2);
        EXPECT_EQ(out[i].x, out[i + 1].x);
        EXPECT_EQ(out[i].y, out[i + 1].y);
        EXPECT_EQ(out[i].z, 0);
        EXPECT_EQ(out[i + 1].z, depth);
        tops.emplace_back(out[i].x, out[i].y);
    }
    return tops;
}

TEST(HolePoints, PlacesHolesAlongOneSegment) {
    struct Case {
        const char* name;
        double ax, bx; // crossings as listed (either order)
        int line;      // scan line of the segment
        int stagger;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"length 10, spacing 3", 0, 10, 0, 0, {0, 10.0 / 3, 20.0 / 3}},
        {"whole multiple: none at the right end", 0, 9, 0, 0, {0, 3, 6}},
        {"shorter than the spacing: its middle", 5, 7, 0, 0, {6}},
        {"crossings right to left", 10, 0, 0, 0, {0, 10.0 / 3, 20.0 / 3}},
        {"zero length", 4, 4, 0, 0, {}},
        {"stagger, even line", 0, 10, 0, 1, {0, 10.0 / 3, 20.0 / 3}},
        {"stagger, odd line: half a spacing on", 0, 10, 1, 1, {1.5, 1.5 + 10.0 / 3, 1.5 + 20.0 / 3}},
        {"stagger, odd line, short: past its end", 5, 7, 1, 1, {}},
        {"other stagger values do not shift", 0, 10, 1, 2, {0, 10.0 / 3, 20.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines before the segment's own hold no crossings.
        CDPointArray crossings;
        CDWordArray starts;
        for (int k = 0; k < c.line; k++)
            starts.Add(0);
        starts.Add(0);
        crossings.Add(CDPoint(c.ax, 2.5));
        crossings.Add(CDPoint(c.bx, 2.5));
        starts.Add(2);
        CGraveRingArray g;
        HoleArray out;
        CWordArray counts;
        out.Add(C3DDPoint(-1, -1, -1)); // appended to, not replaced
        ASSERT_EQ(g.SetHolePoints(out, counts, crossings, starts, 3, -0.4, c.stagger), 1);
        out.RemoveAt(0);
        const std::vector<CDPoint> holes = Holes(out, counts, -0.4);
        ASSERT_EQ(holes.size(), c.xs.size());
        for (size_t j = 0; j < holes.size(); j++) {
            EXPECT_NEAR(holes[j].x, c.xs[j], kNear);
            EXPECT_EQ(holes[j].y, 2.5);
        }
    }
}

TEST(HolePoints, RefusesSpacingsItCannotUse) {
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    CRingArray drawing;
    AddBox(drawing, 0, 4, 10, 0);
    struct Case {
        const char* name;
        double hole, line;
    };
    const Case cases[] = {
        {"hole spacing 0", 0, 1},
        {"negative hole spacing", -3, 1},
        {"hole spacing NaN", nan, 1},
        {"hole spacing infinite", inf, 1},
        {"line spacing 0", 3, 0},
        {"line spacing NaN", 3, nan},
        {"holes too many for memory", 1e-9, 1},
        {"scan lines too many", 3, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraveRingArray g;
        g.Add(drawing);
        HoleArray out;
        CWordArray counts;
        EXPECT_EQ(g.GetHolePoints(out, counts, c.hole, c.line, -1, 0), 0);
        EXPECT_EQ(out.GetSize(), 0);
        EXPECT_EQ(counts.GetSize(), 0);
        CWordArray list;
        list.Add(0);
        EXPECT_EQ(GetSetHoleResult(out, counts, drawing, list, c.hole, c.line, -1, 30, 0), 0);
        EXPECT_EQ(out.GetSize(), 0);
    }
}

TEST(HolePoints, FillsARectangle) {
    // Scan lines y = 0 .. 3 (the top side is no segment); three holes on each, odd lines shifted with
    // stagger.
    CRingArray drawing;
    AddBox(drawing, 0, 4, 10, 0);
    for (int stagger : {0, 1}) {
        SCOPED_TRACE(stagger);
        CGraveRingArray g;
        g.Add(drawing);
        HoleArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetHolePoints(out, counts, 3, 1, -2, stagger), 1);
        const std::vector<CDPoint> holes = Holes(out, counts, -2);
        ASSERT_EQ(holes.size(), 12u);
        for (size_t j = 0; j < holes.size(); j++) {
            const int line = (int)j / 3;
            EXPECT_NEAR(holes[j].y, line, kNear);
            const double shift = stagger && (line & 1) ? 1.5 : 0;
            EXPECT_NEAR(holes[j].x, shift + (double)(j % 3) * 10 / 3, kNear);
        }
    }
}

// The holes of a rectangle moved as the move dialog moves it (by its float offsets) are those of the same
// rectangle at the origin: one per whole spacing along each scan line, where the moved edges' decimals
// lie a float's error apart (3 mm at 0.1 mm gave 29 on a line). Typed sizes at places typed in
// hundredths to 200 mm (every 1009th), at typed spacings held as floats.
TEST(HolePoints, AMovedRectangleHasTheHolesItHasAtTheOrigin) {
    const auto typed = [](long long hundredths) {
        return std::strtod((std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                            std::to_string(hundredths % 100))
                               .c_str(),
                           nullptr);
    };
    const auto holes = [](double w, double h, double x, double y, float spacing) {
        CRingArray drawing;
        AddBox(drawing, 0, h, w, 0);
        drawing.MoveGraph((double)(float)x, (double)(float)y, 0);
        CGraveRingArray g;
        g.Add(drawing);
        HoleArray out;
        CWordArray counts;
        g.GetHolePoints(out, counts, spacing, 1, -1, 0);
        return (long long)counts.GetSize();
    };
    const struct {
        long long w; // hundredths
        long long perLine[3]; // holes on a line at spacings of 0.1, 0.15 and 0.3
    } sizes[] = {{300, {30, 20, 10}}, {457, {45, 30, 15}}, {120, {12, 8, 4}}};
    const long long spacings[] = {10, 15, 30};
    int placed = 0;
    for (const auto& s : sizes)
        for (int k = 0; k < 3; ++k) {
            const double w = typed(s.w);
            const float sp = (float)typed(spacings[k]); // a float field, passed as the float
            const long long atOrigin = holes(w, 3, 0, 0, sp);
            ASSERT_EQ(atOrigin, 3 * s.perLine[k]) << w << " at spacing " << sp; // lines y = 0, 1, 2
            for (long long at = 1; at <= 20000; at += 1009) {
                ASSERT_EQ(holes(w, 3, typed(at), typed(at / 2), sp), atOrigin)
                    << w << " at (" << typed(at) << ", " << typed(at / 2) << "), spacing " << sp;
                ++placed;
            }
        }
    EXPECT_GT(placed, 150);
}

TEST(HoleResult, HolesOfTheListedRingsInTheirOwnFrame) {
    // Box 1 is 4 wide and 10 tall; at 90 degrees its hatch lines run up it at x = 20 .. 23, each 10 long,
    // holes at 10/3 spacing from its top (the start of the line in the hatch frame) downwards.
    CRingArray drawing;
    AddBox(drawing, 0, 10, 4, 0);
    AddBox(drawing, 20, 10, 24, 0);
    CWordArray list;
    list.Add(1);
    list.Add(9); // no such ring
    HoleArray out;
    CWordArray counts;
    ASSERT_EQ(GetSetHoleResult(out, counts, drawing, list, 3, 1, -1, 90, 0), 1);
    const std::vector<CDPoint> holes = Holes(out, counts, -1);
    std::set<std::pair<long long, long long>> got, want;
    for (const CDPoint& p : holes)
        got.insert({std::llround(p.x * 1000), std::llround(p.y * 1000)});
    for (int x = 20; x <= 23; x++)
        for (double y : {10.0, 20.0 / 3, 10.0 / 3})
            want.insert({x * 1000LL, std::llround(y * 1000)});
    EXPECT_EQ(got, want);
    EXPECT_EQ(holes.size(), want.size());

    CWordArray none;
    HoleArray empty;
    CWordArray emptyCounts;
    EXPECT_EQ(GetSetHoleResult(empty, emptyCounts, drawing, none, 3, 1, -1, 90, 0), 1);
    EXPECT_EQ(empty.GetSize(), 0);
}

TEST(TwoDResult, HatchOfTheListedRingsAtTheirAngle) {
    // Every point of the output lies in ring 1 and on a scan line: x on whole millimetres for vertical
    // hatch lines, y for horizontal ones.
    CRingArray drawing;
    AddBox(drawing, 0, 10, 4, 0);
    AddBox(drawing, 20, 10, 24, 0);
    CWordArray list;
    list.Add(1);
    list.Add(7); // no such ring
    using Call = std::function<int(CDPointArray&, CWordArray&)>;
    struct Case {
        const char* name;
        Call call;
        bool vertical;
    };
    const Case cases[] = {
        {"sorted, 0 degrees",
         [&](CDPointArray& o, CWordArray& n) { return GetNew2DResult(o, n, drawing, list, 1, 1, 0, 0, 10); },
         false},
        {"sorted, 90 degrees",
         [&](CDPointArray& o, CWordArray& n) { return GetNew2DResult(o, n, drawing, list, 1, 1, 90, 0, 10); },
         true},
        {"continuous, 90 degrees",
         [&](CDPointArray& o, CWordArray& n) { return GetNew2DResult(o, n, drawing, list, 1, 1, 90, 1, 10); },
         true},
        {"preset 0",
         [&](CDPointArray& o, CWordArray& n) { return Get2DResult(o, n, drawing, list, 1, 1, 0); }, false},
        {"preset 1 (90 degrees)",
         [&](CDPointArray& o, CWordArray& n) { return Get2DResult(o, n, drawing, list, 1, 1, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(c.call(out, counts), 1);
        ASSERT_GT(counts.GetSize(), 0);
        INT_PTR total = 0;
        for (INT_PTR k = 0; k < counts.GetSize(); k++)
            total += counts[k];
        EXPECT_EQ(total, out.GetSize());
        std::set<long long> lines;
        for (INT_PTR i = 0; i < out.GetSize(); i++) {
            const CDPoint p = out[i];
            EXPECT_TRUE(p.x > 20 - 1e-6 && p.x < 24 + 1e-6 && p.y > -1e-6 && p.y < 10 + 1e-6)
                << p.x << "," << p.y;
            const double across = c.vertical ? p.x : p.y;
            EXPECT_NEAR(across, std::round(across), 1e-6);
            lines.insert(std::llround(across));
        }
        EXPECT_GE(lines.size(), c.vertical ? 4u : 10u);
    }
}

} // namespace
