// Block-wise short laser paths and narrow-part extraction.
#include "graveringarray.h"
#include "progresstestwnd.h"
#include "ringcontaintestutil.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using hatchtest::ProgressWnd;
using ringtest::AddBox;
using ringtest::AddPolygon;

// One output polyline of two points.
struct Seg {
    CDPoint a, b;
};

// The polylines of the output; every one must have two points.
std::vector<Seg> Segments(const CDPointArray& out, const CWordArray& counts) {
    EXPECT_EQ(out.GetSize(), 2 * counts.GetSize());
    std::vector<Seg> segs;
    for (INT_PTR k = 0; k < counts.GetSize(); k++) {
        EXPECT_EQ(counts[k], 2);
        segs.push_back({out[2 * k], out[2 * k + 1]});
    }
    return segs;
}

std::vector<Seg> ShortPaths(CRingArray& drawing, int type, double minWidth, double step = 1, int style = 0) {
    CGraveRingArray g(style);
    g.Add(drawing);
    CDPointArray out;
    CWordArray counts;
    EXPECT_EQ(g.GetShortPathDrawLines(nullptr, out, counts, minWidth, step, 0, type), 1);
    return Segments(out, counts);
}

void ExpectSeg(const Seg& s, CDPoint a, CDPoint b) {
    EXPECT_NEAR(s.a.x, a.x, 1e-9);
    EXPECT_NEAR(s.a.y, a.y, 1e-9);
    EXPECT_NEAR(s.b.x, b.x, 1e-9);
    EXPECT_NEAR(s.b.y, b.y, 1e-9);
}

TEST(ShortPath, SweepsEachSquareThenEntersTheNextAtItsNearestCorner) {
    // The first square ends at (4, 3); the second square's nearest corner is its top left (10, 2), so it
    // is swept downwards, left to right.
    CRingArray drawing;
    AddBox(drawing, 0, 4, 4, 0);
    AddBox(drawing, 10, 3, 14, 0);
    const std::vector<Seg> segs = ShortPaths(drawing, 2, 0);
    ASSERT_EQ(segs.size(), 7u);
    for (int k = 0; k < 4; k++)
        ExpectSeg(segs[k], CDPoint(0, k), CDPoint(4, k));
    for (int k = 0; k < 3; k++)
        ExpectSeg(segs[4 + k], CDPoint(10, 2 - k), CDPoint(14, 2 - k));
}

TEST(ShortPath, CombTeethInOrderOfNearness) {
    // A base 50 wide with three teeth 10 wide and 50 tall. The base is swept up; the nearest tooth is
    // then the right one, entered at its lower right; from its top left the middle tooth's top right is
    // nearest, although the left tooth comes first in the block order and lies nearer in height.
    CRingArray drawing;
    AddPolygon(drawing, {CDPoint(0, 0), CDPoint(50, 0), CDPoint(50, 60), CDPoint(40, 60), CDPoint(40, 10),
                         CDPoint(30, 10), CDPoint(30, 60), CDPoint(20, 60), CDPoint(20, 10), CDPoint(10, 10),
                         CDPoint(10, 60), CDPoint(0, 60)});
    const std::vector<Seg> segs = ShortPaths(drawing, 2, 0);
    ASSERT_EQ(segs.size(), 10u + 3 * 50);
    struct Block {
        int first;        // first polyline of the block
        int lines;        // its number of polylines
        CDPoint from, to; // its first polyline
        double dy;        // line to line
    };
    const Block blocks[] = {
        {0, 10, CDPoint(0, 0), CDPoint(50, 0), 1},      // base, up, left to right
        {10, 50, CDPoint(50, 10), CDPoint(40, 10), 1},  // right tooth, up, right to left
        {60, 50, CDPoint(30, 59), CDPoint(20, 59), -1}, // middle tooth, down, right to left
        {110, 50, CDPoint(10, 10), CDPoint(0, 10), 1},  // left tooth, up, right to left
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.first);
        for (int k = 0; k < b.lines; k++)
            ExpectSeg(segs[b.first + k], CDPoint(b.from.x, b.from.y + k * b.dy),
                      CDPoint(b.to.x, b.to.y + k * b.dy));
    }
}

TEST(ShortPath, OutputTurnsBackToTheDrawing) {
    // At 90 degrees the hatch lines are vertical: every polyline keeps its x and lies in the box.
    CRingArray drawing;
    AddBox(drawing, 0, 10, 4, 0);
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        const std::vector<Seg> segs = ShortPaths(drawing, type, 20, 1, 1);
        ASSERT_EQ(segs.size(), 4u);
        for (const Seg& s : segs) {
            EXPECT_NEAR(s.a.x, s.b.x, 1e-9);
            EXPECT_NEAR(std::fabs(s.a.y - s.b.y), 10, 1e-9);
            EXPECT_TRUE(s.a.x > -1e-9 && s.a.x < 4 + 1e-9);
        }
    }
}

TEST(ShortPath, NothingForOtherTypesBadStepsOrNoRings) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CRingArray drawing;
    AddBox(drawing, 0, 4, 4, 0);
    struct Case {
        const char* name;
        bool rings;
        int type;
        double step;
        int result;
    };
    const Case cases[] = {
        {"type 1", true, 1, 1, 1}, {"type 4", true, 4, 1, 1},     {"no rings", false, 2, 1, 1},
        {"step 0", true, 2, 0, 0}, {"step NaN", true, 3, nan, 0}, {"too many lines", true, 2, 1e-9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraveRingArray g;
        if (c.rings)
            g.Add(drawing);
        CDPointArray out;
        CWordArray counts;
        EXPECT_EQ(g.GetShortPathDrawLines(nullptr, out, counts, 1, c.step, 0, c.type), c.result);
        EXPECT_EQ(out.GetSize(), 0);
        EXPECT_EQ(counts.GetSize(), 0);
    }
}

// Output segments as (y, left x, right x), in whole hundredths.
using Key = std::tuple<long long, long long, long long>;
Key KeyOf(const Seg& s) {
    auto q = [](double v) { return std::llround(v * 100); };
    return {q(s.a.y), q(std::min(s.a.x, s.b.x)), q(std::max(s.a.x, s.b.x))};
}

TEST(NarrowPath, KeepsThePartsNarrowerThanTheWidth) {
    struct Row {
        double y, l, r; // segments on lines y, y + 1, ... up to yEnd (exclusive), from l to r
        double yEnd;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<CDPoint>> rings;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"wide everywhere", {{{0, 0}, {40, 0}, {40, 20}, {0, 20}}}, {}},
        {"thin bar on a wide one: only the bar",
         {{{0, 0}, {40, 0}, {40, 20}, {22, 20}, {22, 50}, {20, 50}, {20, 20}, {0, 20}}},
         {{20, 20, 22, 50}}},
        {"wide but lower than the width", {{{0, 0}, {40, 0}, {40, 2}, {0, 2}}}, {{0, 0, 40, 2}}},
        {"frame with thin walls: all of it",
         {{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{2, 2}, {38, 2}, {38, 38}, {2, 38}}},
         {{0, 0, 40, 2}, {2, 0, 2, 38}, {2, 38, 40, 38}, {38, 0, 40, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray drawing;
        for (const auto& ring : c.rings) {
            CDPointArray pts;
            for (const CDPoint& p : ring)
                pts.Add(p);
            drawing.AddPolygon(pts);
        }
        std::multiset<Key> got, want;
        for (const Seg& s : ShortPaths(drawing, 3, 5))
            got.insert(KeyOf(s));
        for (const Row& row : c.expected)
            for (double y = row.y; y < row.yEnd - 1e-9; y += 1)
                want.insert(KeyOf({CDPoint(row.l, y), CDPoint(row.r, y)}));
        EXPECT_EQ(got, want);
    }
}

// Exposes the common length of two segments' x ranges.
struct Probe : CGraveRingArray {
    using CGraveRingArray::GetHorzLineComm;
};

TEST(NarrowPath, CommonLengthOfTwoSegments) {
    struct Case {
        const char* name;
        double a1, a2, b1, b2, length;
    };
    const Case cases[] = {
        {"overlapping", 0, 10, 5, 20, 5},
        {"reversed ends", 10, 0, 20, 5, 5},
        {"one inside the other", 0, 10, 2, 3, 1},
        {"touching at one x", 0, 10, 10, 20, 0},
        {"apart within tolerance", 0, 10, 10.000005, 20, 0},
        {"apart", 0, 10, 11, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(
            Probe::GetHorzLineComm(CDPoint(c.a1, 0), CDPoint(c.a2, 0), CDPoint(c.b1, 1), CDPoint(c.b2, 1)),
            c.length, 1e-12);
    }
}

TEST(NarrowPath, OneBlockKeepsItsNarrowPartAndLowWideRuns) {
    // A block of one segment per line: a base 20 wide on lines 0 .. base - 1, then a stem 2 wide up to
    // line 11. A base lower than the width (5) comes out with the stem; a taller one is left out. The
    // zigzag keeps its directions, starting on the entry side.
    struct Case {
        const char* name;
        int base;
        int enterStart, enterLeft;
        int firstOut;        // line of the first polyline
        bool firstLeftRight; // its direction
        int count;
        CDPoint last; // the zigzag's last point
    };
    const Case cases[] = {
        {"low base, from the first line", 3, 1, 1, 0, true, 12, CDPoint(9, 11)},
        {"tall base, from the first line", 8, 1, 1, 8, true, 4, CDPoint(9, 11)},
        {"low base, from the last line", 3, 0, 0, 11, false, 12, CDPoint(20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDPointArray crossings;
        CDWordArray starts;
        for (int k = 0; k < 12; k++) {
            starts.Add((DWORD)crossings.GetSize());
            crossings.Add(CDPoint(k < c.base ? 0 : 9, k));
            crossings.Add(CDPoint(k < c.base ? 20 : 11, k));
        }
        starts.Add((DWORD)crossings.GetSize());
        tagCONTHATCHLINE block{};
        block.firstSeg = block.firstLine = 0;
        block.lastSeg = block.lastLine = 11;
        block.enterStart = c.enterStart;
        block.enterLeft = c.enterLeft;
        CGraveRingArray g;
        CDPointArray out;
        CWordArray counts;
        const CDPoint last = g.GetNarrowLaserPath(out, counts, crossings, starts, block, 5);
        EXPECT_NEAR(last.x, c.last.x, 1e-12);
        EXPECT_NEAR(last.y, c.last.y, 1e-12);
        const std::vector<Seg> segs = Segments(out, counts);
        ASSERT_EQ((int)segs.size(), c.count);
        EXPECT_EQ(segs[0].a.y, c.firstOut);
        EXPECT_EQ(segs[0].a.x < segs[0].b.x, c.firstLeftRight);
        std::set<double> lines;
        for (size_t k = 0; k < segs.size(); k++) {
            lines.insert(segs[k].a.y);
            if (k > 0) { // direction alternates along the zigzag
                EXPECT_NE(segs[k].a.x < segs[k].b.x, segs[k - 1].a.x < segs[k - 1].b.x);
            }
        }
        EXPECT_EQ((int)lines.size(), c.count);
    }
}

TEST(ShortPath, ProgressGoesOnlyToThePassedWindow) {
    ProgressWnd passed, other;
    ASSERT_TRUE(passed.CreateEx(0, nullptr, "passed", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    CRingArray drawing;
    AddBox(drawing, 0, 10, 10, 0);
    AddBox(drawing, 20, 10, 30, 0);
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetShortPathDrawLines(nullptr, out, counts, 20, 0.1, 0, type), 1);
        passed.reports.clear();
        ASSERT_EQ(g.GetShortPathDrawLines(&passed, out, counts, 20, 0.1, 0, type), 1);
        std::set<WPARAM> bars;
        for (const auto& r : passed.reports) {
            bars.insert(r.first);
            EXPECT_GE(r.second, 1);
            EXPECT_LE(r.second, 100);
        }
        EXPECT_EQ(bars, (std::set<WPARAM>{1, 2}));
    }
    EXPECT_TRUE(other.reports.empty());
    passed.DestroyWindow();
    other.DestroyWindow();
}

} // namespace
