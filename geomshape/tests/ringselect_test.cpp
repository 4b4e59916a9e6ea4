// Selection of rings by a clicked point and by attribute, with the nesting kept between calls, and the
// enclosed area of ring sets.
#include "ringarray.h"

#include "figtestutil.h"
#include "ringcontaintestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace figtest;
using namespace ringtest;

namespace {

// Checks ring selection and area on small sets of nested boxes whose results can be worked out by
// hand. Most selection tests start from BuildRegions, then click a point or copy rings by
// attribute, and read the outcome back through Attrs or Lefts. The last argument of GetAttrAllRing
// steers the kept nesting: 0 opens a run of calls, 1 goes on with it, 2 ends it and 3 is a call on
// its own. The area cases add up rings by their nesting.
std::vector<int> Attrs(const CRingArray& set) {
    std::vector<int> v;
    for (int i = 0; i < set.GetRingNumbers(); i++)
        v.push_back(set.GetRingAttr(i));
    return v;
}

// The left edges 0, 5, 10 and 40 of the regions differ, so a list of them tells which rings were
// copied and in what order.
std::vector<double> Lefts(CRingArray& set) {
    std::vector<double> v;
    CFigureArray figs;
    for (int i = 0; i < set.GetRingNumbers(); i++) {
        set.GetRing(figs, i);
        v.push_back(std::round(figs.GetOutRect().left * 1000) / 1000); // bounds of lines grow by 0.00002
    }
    return v;
}

// Outer ring A (attribute 1), hole B, island C (attribute 1), and a separate square D.
void BuildRegions(CRingArray& set) {
    AddBox(set, 0, 0, 30, 30);
    AddBox(set, 5, 5, 25, 25);
    AddBox(set, 10, 10, 20, 20);
    AddBox(set, 40, 0, 50, 10);
    // The reset has to come first, since it sets the attribute of all rings; B and D keep 0.
    set.SetInitRingAttr(0);
    set.SetRingAttr(0, 1);
    set.SetRingAttr(2, 1);
}

TEST(RingSelect, ClickGivesAttributeToInnermostRings) {
    struct ClickCase {
        const char* name;
        CDPoint p;
        int result;
        std::vector<int> attrs;
    };
    const std::vector<ClickCase> cases = {
        {"in the outer ring only", {2, 2}, 1, {7, 0, 0, 0}},
        {"in the hole: the hole only", {7, 7}, 1, {0, 7, 0, 0}},
        {"in the island: the island only", {15, 15}, 1, {0, 0, 7, 0}},
        {"in the separate square", {45, 5}, 1, {0, 0, 0, 7}},
        {"outside every ring", {35, 5}, 0, {0, 0, 0, 0}},
    };
    for (const ClickCase& k : cases) {
        CRingArray set;
        BuildRegions(set);
        // Clears the 1s set by BuildRegions, so that only the click can leave a value other than
        // 0.
        set.SetInitRingAttr(0);
        EXPECT_EQ(set.SetRingAttr(7, k.p), k.result) << k.name;
        EXPECT_EQ(Attrs(set), k.attrs) << k.name;
    }
}

TEST(RingSelect, AttributeRingsComeWithTheirHoles) {
    CRingArray set;
    BuildRegions(set);
    CRingArray out;
    set.GetAttrAllRing(out, 1, 0, 3);
    EXPECT_EQ(Lefts(out), (std::vector<double>{0, 10, 5})) << "A, C, then A's hole B";
    // A call on its own leaves no nesting buffer behind.
    EXPECT_EQ(set.m_pRingNest, nullptr);

    CRingArray plain;
    // B and D carry the attribute 0 and come first. C follows as the ring directly inside B
    // although its own attribute is 1, while A, which surrounds B, is not copied.
    set.GetAttrAllRing(plain, 0, 0, 3);
    EXPECT_EQ(Lefts(plain), (std::vector<double>{5, 40, 10})) << "B with its island, D";

    // An open set copies the rings of the attribute alone.
    CRingArray open, openOut;
    open.AddLine(CDPoint(0, 0), CDPoint(1, 0));
    open.AddLine(CDPoint(0, 1), CDPoint(1, 1));
    // Each loose line is a ring of its own, and only the second one gets the attribute.
    open.SetRingAttr(1, 4);
    open.GetAttrAllRing(openOut, 4, 0, 3);
    EXPECT_EQ(openOut.GetRingNumbers(), 1);
}

TEST(RingSelect, NestingKeptOverARunOfCalls) {
    CRingArray set;
    BuildRegions(set);
    CRingArray first, second, last;
    set.GetAttrAllRing(first, 1, 0, 0);
    ASSERT_NE(set.m_pRingNest, nullptr);
    // The buffer holds parent indices: island C, ring 2, lies directly in hole B, ring 1, and not
    // in A.
    EXPECT_EQ(set.m_pRingNest[2], 1);
    set.GetAttrAllRing(second, 0, 0, 1);
    EXPECT_EQ(second.GetRingNumbers(), 3);
    set.GetAttrAllRing(last, 1, 0, 2);
    EXPECT_EQ(last.GetRingNumbers(), 3);
    EXPECT_EQ(set.m_pRingNest, nullptr);

    // Reuse without a buffer left, or with one made for another ring count, computes the nesting afresh.
    CRingArray again;
    // The run above has ended and its buffer is gone, yet the call asks to go on with one.
    set.GetAttrAllRing(again, 1, 0, 1);
    EXPECT_EQ(Lefts(again), (std::vector<double>{0, 10, 5}));
    set.RemoveAll();
    AddBox(set, 0, 0, 10, 10);
    AddBox(set, 2, 2, 8, 8);
    // Both rings now match the attribute, and the inner one is also the hole of the outer one. The
    // expected count of 2 shows that it is copied once, not twice.
    set.SetInitRingAttr(1);
    CRingArray changed;
    set.GetAttrAllRing(changed, 1, 0, 2);
    EXPECT_EQ(changed.GetRingNumbers(), 2);
    EXPECT_EQ(set.m_pRingNest, nullptr);
}

TEST(RingSelect, AreaOfKnownShapes) {
    struct AreaCase {
        const char* name;
        void (*build)(CRingArray&);
        double area;
        double tol;
    };
    const std::vector<AreaCase> cases = {
        {"10 x 10 square, counter-clockwise", [](CRingArray& s) { AddBox(s, 0, 0, 10, 10); }, 100, 1e-9},
        {"10 x 10 square, clockwise",
         [](CRingArray& s) {
             // The corners run clockwise, and the area must still come out as +100.
             AddPolygon(s, {CDPoint(0, 0), CDPoint(0, 10), CDPoint(10, 10), CDPoint(10, 0)});
         },
         100, 1e-9},
        {"square with a 2 x 2 hole",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 10);
             AddBox(s, 4, 4, 6, 6);
         },
         96, 1e-9},
        {"hole running the same way as its ring",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 10);
             // The corner order of the hole must not matter: this one and the AddBox hole above
             // both give 100 - 4 = 96.
             AddPolygon(s, {CDPoint(4, 4), CDPoint(4, 6), CDPoint(6, 6), CDPoint(6, 4)});
         },
         96, 1e-9},
        {"island in a hole",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 30, 30);
             AddBox(s, 5, 5, 25, 25);
             AddBox(s, 10, 10, 20, 20);
         },
         900 - 400 + 100, 1e-9},
        {"two squares apart",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 10);
             AddBox(s, 20, 0, 23, 2);
         },
         106, 1e-9},
        // Curves are flattened within 0.01: the area falls short by less than the perimeter times 0.01.
        {"circle of radius 5", [](CRingArray& s) { s.AddEllipse(CDPoint(1, 2), 5, 5, 0); }, M_PI * 25 - 0.15,
         0.15},
        {"ellipse 4 by 2 turned", [](CRingArray& s) { s.AddEllipse(CDPoint(0, 0), 4, 2, 0.5); },
         M_PI * 8 - 0.1, 0.1},
        {"open set", [](CRingArray& s) { s.AddLine(CDPoint(0, 0), CDPoint(5, 5)); }, 0, 0},
        {"empty set", [](CRingArray&) {}, 0, 0},
    };
    for (const AreaCase& k : cases) {
        CRingArray set;
        k.build(set);
        // The open and empty sets have a tolerance of 0, so their area must be exactly 0.
        EXPECT_NEAR(set.CalcArea(), k.area, k.tol) << k.name;
    }
}

} // namespace
