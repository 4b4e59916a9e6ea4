/*
 * Checks CheckRingErrors from three sides: the records it appends, the outline it writes and the
 * changed count it hands back. Rings are built from point lists by a helper that tags each with an
 * attribute, and that tag is how an output ring is traced to its input. One test follows a split
 * ring in detail, the other runs a table of cases.
 */
#include "shapemerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using ErrorList = CArray<tagERRORSTATUS, tagERRORSTATUS&>;

void AddRing(CRingArray& set, const std::vector<CDPoint>& points, bool close, int attr) {
    CDPointArray pts;
    for (const CDPoint& p : points)
        pts.Add(p);
    close ? set.AddPolygon(pts) : set.AddPolyline(pts);
    // The new ring is taken to be the last one in the set, so the attribute must be set before
    // another ring is added.
    set.SetRingAttr(set.GetRingNumbers() - 1, attr);
}

// Copies the ring into a set of its own, so that no other ring can add to or cut a hole in the
// measured area.
double RingArea(CRingArray& set, int ring) {
    CRingArray one;
    CFigureArray figs;
    set.GetRing(figs, ring);
    one.AddNewRing(figs);
    return GetRegionArea(one);
}

} // namespace

// A figure-eight is one self-crossing at its middle and comes back as two simple loops of half its
// bow each, both keeping the ring's attribute word.
TEST(RingErrors, FigureEightIsSplitIntoTwoLoops) {
    CRingArray in, out;
    AddRing(in, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 7);
    ErrorList errors;
    // Starts at a value no case expects, so a call that leaves it unwritten fails the check.
    int changed = -1;
    EXPECT_EQ(CheckRingErrors(errors, out, in, changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(errors.GetSize(), 1);
    EXPECT_EQ(errors[0].nKind, RINGERROR_SELF_CROSS);
    EXPECT_NEAR(errors[0].ptError.x, 5, 1e-9);
    EXPECT_NEAR(errors[0].ptError.y, 5, 1e-9);
    EXPECT_NEAR(errors[0].rcArea.right, 10, 1e-4);
    ASSERT_EQ(out.GetRingNumbers(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(out.GetRingAttr(r), 7);
        // Each loop is a triangle with its base of 10 on one side and its tip at (5, 5): 10 * 5 /
        // 2 = 25.
        EXPECT_NEAR(RingArea(out, r), 25, 1e-3);
        CIntersectPointArray self;
        CFigureArray figs;
        out.GetRing(figs, r);
        EXPECT_EQ(GetFigIntersectRingArray(self, figs), 0);
    }
}

// Errors of each kind, with where they are reported and what the outline keeps; the list is appended to.
TEST(RingErrors, KindsPositionsAndWhatIsKept) {
    struct Case {
        const char* name;
        std::vector<std::vector<CDPoint>> rings;
        std::vector<bool> closed;
        std::vector<int> kinds;
        std::vector<CDPoint> at;
        int outRings;
        int changed;
    };
    const Case cases[] = {
        {"two crossing squares",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
         {true, true},
         {RINGERROR_RINGS_CROSS, RINGERROR_RINGS_CROSS},
         {{10, 5}, {5, 10}},
         2,
         0},
        {"open ring", {{{0, 0}, {10, 0}, {10, 10}}}, {false}, {RINGERROR_OPEN}, {{10, 10}}, 1, 0},
        {"ring without length", {{{3, 3}, {3, 3}, {3, 3}}}, {true}, {RINGERROR_NO_LENGTH}, {{3, 3}}, 0, 1},
        {"square with a hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
         {true, true}, {}, {}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray in, out;
        for (size_t r = 0; r < c.rings.size(); ++r)
            AddRing(in, c.rings[r], c.closed[r], (int)r + 1);
        ErrorList errors;
        tagERRORSTATUS earlier{};
        // A marker kind that must still be at index 0 afterwards, which is why the new records are
        // read from k + 1.
        earlier.nKind = 9;
        errors.Add(earlier);
        int changed = -1;
        EXPECT_EQ(CheckRingErrors(errors, out, in, changed), (int)c.kinds.size());
        EXPECT_EQ(changed, c.changed);
        ASSERT_EQ(errors.GetSize(), (INT_PTR)c.kinds.size() + 1);
        EXPECT_EQ(errors[0].nKind, 9);
        std::vector<CDPoint> at;
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            EXPECT_EQ(errors[(INT_PTR)k + 1].nKind, c.kinds[k]);
            at.emplace_back(errors[(INT_PTR)k + 1].ptError.x, errors[(INT_PTR)k + 1].ptError.y);
        }
        // Positions are searched for in the whole list, so the two crossings of the squares may be
        // reported in either order.
        for (const CDPoint& p : c.at)
            EXPECT_NE(std::find(at.begin(), at.end(), p), at.end()) << p.x << ", " << p.y;
        ASSERT_EQ(out.GetRingNumbers(), c.outRings);
        if (c.changed == 0)
            for (int r = 0; r < out.GetRingNumbers(); ++r) {
                // Ring r went in with attribute r + 1, so this also shows that the rings kept
                // their order.
                EXPECT_EQ(out.GetRingAttr(r), r + 1);
                EXPECT_EQ(out.GetRingFigureNumber(r), in.GetRingFigureNumber(r));
            }
    }
}
