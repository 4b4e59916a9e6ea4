// Stored results against today's: a place within the float fields' rounding of today's, at the path's
// reach, is the same place (in an offset result, within a step of the offset grid besides); anything
// further, a place of no finite number, another count, kind, direction or ring attribute is another result.
#include "storedresult.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace storedresult;

// A square of side 10 at (x, x), its first corner moved by (dx, 0).
void Square(CRingArray& rings, double x, double dx = 0) {
    rings.AddRectangle(CDPoint(x, x), CDPoint(x + 10, x + 10), 0);
    tagFIGURE f = rings.GetFigure(0, 0);
    f.pt[0].x += dx;
    rings.SetFigure(0, 0, f);
}

TEST(StoredResult, APlaceIsTodaysWithinTheFloatRoundingAtThePathsReach) {
    struct Case {
        double at, moved;
        bool same;
    } cases[] = {
        {5.25, 3e-6, true},   // 15 mm reach: 3.6e-6 mm
        {5.25, 5e-6, false},  //
        {50, 1.1e-5, true},   // 60 mm reach: 1.4e-5 mm
        {50, 2e-5, false},    //
        {2990, 6e-4, true},   // 3 m: 7.2e-4 mm, far below a typed edit
        {2990, 1e-3, false},  //
        {-2990, -6e-4, true}, // the reach is a size, either side of the origin
        {2990, std::numeric_limits<double>::quiet_NaN(), false},
        {2990, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        CRingArray stored, today;
        Square(stored, c.at, c.moved);
        Square(today, c.at);
        double reach = 0;
        Widen(reach, stored), Widen(reach, today);
        EXPECT_EQ(SameRings(stored, today, Slack(reach)), c.same) << c.at << " moved " << c.moved;
        CFigureArray a, b;
        stored.GetRing(a, 0), today.GetRing(b, 0);
        EXPECT_EQ(SameFigures(a, b, Slack(reach)), c.same) << c.at << " moved " << c.moved;
        CArray<CDPoint, CDPoint> p, q;
        p.Add(CDPoint(a.GetAt(0).pt[0])), q.Add(CDPoint(b.GetAt(0).pt[0]));
        EXPECT_EQ(SamePoints(p, q, Slack(reach)), c.same) << c.at << " moved " << c.moved;
    }
}

// An offset result lies on the offset library's grid: a place one step of it beside today's (an earlier
// build's offset by the compensation's float) is today's, with the float slack beside the step; two steps,
// or a step and more than the slack, are another result, and a result not offset takes no step.
TEST(StoredResult, AnOffsetResultIsTodaysWithinAStepOfTheOffsetGrid) {
    EXPECT_EQ(OFFSET_GRID_STEP, SHAPEMERGE_UNIT);
    struct Case {
        double at, moved;
        bool offset, same;
    } cases[] = {
        {5.25, 1e-4, true, true},         // a step at 15 mm
        {5.25, -1e-4, true, true},        // either way
        {5.25, 1e-4 + 3e-6, true, true},  // and the float slack beside it (3.6e-6 mm)
        {5.25, 1e-4 + 5e-6, true, false}, // past both
        {5.25, 2e-4, true, false},        // two steps
        {5.25, 1e-4, false, false},       // a result not offset: the float slack alone
        {2990, 1e-4 + 6e-4, true, true},  // 3 m: a step and 7.2e-4 mm
        {2990, 1e-4 + 1e-3, true, false}, //
        {5.25, std::numeric_limits<double>::quiet_NaN(), true, false},
    };
    for (const Case& c : cases) {
        CRingArray stored, today;
        Square(stored, c.at, c.moved);
        Square(today, c.at);
        CFigureArray entry, exit, todayEntry, todayExit;
        entry.Add(LineFigure(CDPoint(c.at, c.at), CDPoint(c.at + 1, c.at)));
        todayEntry.Add(LineFigure(CDPoint(c.at, c.at), CDPoint(c.at + 1, c.at)));
        CWordArray keys;
        keys.Add(1);
        EXPECT_EQ(TakeNearCut({keys, stored, entry, exit}, {keys, today, todayEntry, todayExit}, c.offset),
                  c.same)
            << c.at << " moved " << c.moved << (c.offset ? " offset" : "");
        if (c.same) { // taken: today's places
            EXPECT_TRUE(SameRings(stored, today, 0));
        }
    }
    // A lead end a step beside today's is today's in an offset result too; another figure count is not.
    CRingArray stored, today;
    Square(stored, 5.25), Square(today, 5.25);
    CFigureArray entry, exit, todayEntry, todayExit;
    entry.Add(LineFigure(CDPoint(5.25, 5.25), CDPoint(6.25 + 1e-4, 5.25)));
    todayEntry.Add(LineFigure(CDPoint(5.25, 5.25), CDPoint(6.25, 5.25)));
    CWordArray keys;
    keys.Add(1);
    EXPECT_TRUE(TakeNearCut({keys, stored, entry, exit}, {keys, today, todayEntry, todayExit}, true));
    EXPECT_EQ(entry.GetAt(0).pt[3].x, 6.25);
    stored.AddRectangle(CDPoint(0, 0), CDPoint(1, 1), 0);
    EXPECT_FALSE(TakeNearCut({keys, stored, entry, exit}, {keys, today, todayEntry, todayExit}, true));
}

TEST(StoredResult, AnotherCountKindDirectionOrAttributeIsAnotherResult) {
    CRingArray today;
    Square(today, 5);
    const auto differs = [&](void (*change)(CRingArray&)) {
        CRingArray stored;
        Square(stored, 5);
        change(stored);
        return !SameRings(stored, today, Slack(20));
    };
    EXPECT_FALSE(differs([](CRingArray&) {}));
    EXPECT_TRUE(differs([](CRingArray& r) { r.AddRectangle(CDPoint(0, 0), CDPoint(1, 1), 0); }));
    EXPECT_TRUE(differs([](CRingArray& r) { r.SetRingAttr(0, 3); }));
    EXPECT_TRUE(differs([](CRingArray& r) {
        tagFIGURE f = r.GetFigure(0, 1);
        f.flag = 1;
        r.SetFigure(0, 1, f);
    }));
    EXPECT_TRUE(differs([](CRingArray& r) {
        tagFIGURE f = r.GetFigure(0, 1);
        f.type = FIG_BEZIER;
        r.SetFigure(0, 1, f);
    }));
    CWordArray a, b;
    a.Add(1), b.Add(1);
    EXPECT_TRUE(SameWords(a, b));
    b.Add(2);
    EXPECT_FALSE(SameWords(a, b));
}

TEST(StoredResult, TakingCopiesTodaysExactly) {
    CRingArray stored, today;
    Square(stored, 5, 1e-7);
    Square(today, 5);
    today.AddEllipse(CDPoint(3, 3), 2, 1, 0);
    today.SetRingAttr(1, 4);
    TakeRings(stored, today);
    EXPECT_TRUE(SameRings(stored, today, 0));
    CFigureArray a, b;
    today.GetRing(b, 1);
    a.Add(LineFigure(CDPoint(0, 0), CDPoint(1, 1)));
    TakeFigures(a, b);
    EXPECT_TRUE(SameFigures(a, b, 0));
}

} // namespace
