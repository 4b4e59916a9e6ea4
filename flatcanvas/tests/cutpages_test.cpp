// The cutter output views' page arithmetic: tiles, manual pages, the page under the mouse, split lines,
// the page-list text and the colour choice.
#include "cutpages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<WORD> Parse(const char* text, int count) {
    CWordArray list;
    ParsePageList(list, CString(text), count);
    return std::vector<WORD>(list.GetData(), list.GetData() + list.GetSize());
}

std::vector<CDRect> Pages(const CDRect& out, CutSheetSteps steps, double overlap, int& result) {
    CHintLineSet hints;
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    result = CutAllPageSize(out, steps, overlap, FALSE, hints, pages, oversize);
    return std::vector<CDRect>(pages.GetData(), pages.GetData() + pages.GetSize());
}

} // namespace

TEST(CutPages, StepsFromTheBlockSwapWhenTurned) {
    tagNEW2DCUTOUTPARA para{};
    para.fMaterialWidth = 100;
    para.fMaterialHeight = 60;
    CutSheetSteps s = GetCutSheetSteps(para);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 60);
    para.bRotate = 1;
    s = GetCutSheetSteps(para);
    EXPECT_EQ(s.x, 60);
    EXPECT_EQ(s.y, 100);
    para.fMoreLength = 0.000001f;
    EXPECT_EQ(GetCutOverlap(para), 0);
    para.fMoreLength = 10;
    EXPECT_EQ(GetCutOverlap(para), 10);
}

TEST(CutPages, MorePagesFromOneStepPlusTheTolerance) {
    const CutSheetSteps steps{100, 80};
    EXPECT_FALSE(CutNeedMorePage(CDRect(0, 0, 100, 80), steps));
    EXPECT_TRUE(CutNeedMorePage(CDRect(0, 0, 100 + CUTPAGE_EPS, 80), steps));
    EXPECT_TRUE(CutNeedMorePage(CDRect(0, 0, 100, 80 + CUTPAGE_EPS), steps));
}

TEST(CutPages, AutomaticTiles) {
    struct Case {
        const char* what;
        CDRect out;
        CutSheetSteps steps;
        double overlap;
        int result;
        std::vector<double> lefts, rights, tops;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"one sheet wide", CDRect(0, 0, 100, 50), {100, 100}, 0, 1, {0}, {100}, {0}},
        {"half a millimetre wider", CDRect(0, 0, 100.5, 50), {100, 100}, 0, 2, {0, 100}, {100, 100.5}, {0, 0}},
        {"250 at 100", CDRect(0, 0, 250, 50), {100, 100}, 0, 3, {0, 100, 200}, {100, 200, 250}, {0, 0, 0}},
        {"overlap 10", CDRect(0, 0, 250, 50), {100, 100}, 10, 3, {0, 100, 200}, {110, 210, 250}, {0, 0, 0}},
        {"two rows", CDRect(10, 20, 160, 150), {100, 100}, 0, 4, {10, 110, 10, 110}, {110, 160, 110, 160},
         {20, 20, 120, 120}},
        {"turned steps", CDRect(0, 0, 250, 50), {60, 100}, 0, 5, {0, 60, 120, 180, 240},
         {60, 120, 180, 240, 250}, {0, 0, 0, 0, 0}},
        {"zero step", CDRect(0, 0, 250, 50), {0, 100}, 0, 0, {}, {}, {}},
        {"negative step", CDRect(0, 0, 250, 50), {100, -5}, 0, 0, {}, {}, {}},
        {"step not a number", CDRect(0, 0, 250, 50), {nan, 100}, 0, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        const std::vector<CDRect> pages = Pages(c.out, c.steps, c.overlap, result);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(pages.size(), c.lefts.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_NEAR(pages[i].left, c.lefts[i], 1e-9);
            EXPECT_NEAR(pages[i].right, c.rights[i], 1e-9);
            EXPECT_NEAR(pages[i].top, c.tops[i], 1e-9);
        }
    }
}

TEST(CutPages, PageUnderTheMouse) {
    const CDRect out(0, 0, 250, 250);
    const CutSheetSteps steps{100, 100};
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(50, 50)), 1);
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(210, 50)), 3);
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(50, 150)), 4); // n = 3 columns per row
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(240, 240)), 9);
    EXPECT_EQ(CutAutoPageAt(CDRect(0, 0, 300, 100), steps, CDPoint(50, 150)), 4); // exactly 3 columns
    EXPECT_EQ(CutAutoPageAt(CDRect(0, 0, 100, 100), steps, CDPoint(50, 50)), 0);  // one sheet
    EXPECT_EQ(CutAutoPageAt(out, CutSheetSteps{0, 100}, CDPoint(50, 50)), 0);
    EXPECT_EQ(CutAutoPageAt(out, CutSheetSteps{100, -1}, CDPoint(50, 50)), 0);
}

TEST(CutPages, SplitLines) {
    EXPECT_EQ(CutSplitLines(0, 250, 100, 0), (std::vector<double>{0, 100, 200, 250}));
    // Each boundary inside gets its second line one overlap before it.
    EXPECT_EQ(CutSplitLines(0, 250, 100, 10), (std::vector<double>{0, 100, 90, 200, 190, 250}));
    EXPECT_EQ(CutSplitLines(0, 200, 100, 0), (std::vector<double>{0, 100, 200}));
    EXPECT_TRUE(CutSplitLines(0, 250, 0, 0).empty());
    EXPECT_TRUE(CutSplitLines(0, 250, -100, 0).empty());
    EXPECT_TRUE(CutSplitLines(0, 250, std::numeric_limits<double>::infinity(), 0).empty());
}

TEST(CutPages, ManualSplitReportsOversizePages) {
    CHintLineSet hints;
    hints.AddNewHintLine(100, 0, 0);
    hints.AddNewHintLine(50, 1, 0);
    CArray<CDRect, CDRect> pages;
    CWordArray oversize;
    oversize.Add(77); // emptied first
    const CDRect out(0, 0, 300, 100);
    EXPECT_EQ(CutAllPageSize(out, CutSheetSteps{100, 100}, 0, TRUE, hints, pages, oversize), -2);
    ASSERT_EQ(pages.GetSize(), 4);
    EXPECT_EQ(pages[1].left, 100);
    EXPECT_EQ(pages[1].right, 300);
    EXPECT_EQ(pages[2].top, 50);
    ASSERT_EQ(oversize.GetSize(), 2);
    EXPECT_EQ(oversize[0], 2);
    EXPECT_EQ(oversize[1], 4);
    hints.AddNewHintLine(200, 0, 0);
    EXPECT_EQ(CutAllPageSize(out, CutSheetSteps{100, 100}, 0, TRUE, hints, pages, oversize), 6);
    EXPECT_EQ(oversize.GetSize(), 0);
}

TEST(CutPages, ParsePageList) {
    struct Case {
        const char* text;
        std::vector<WORD> pages;
    };
    const Case cases[] = {
        {"1-3 5", {0, 1, 2, 4}},  {"5-3", {2, 3, 4}}, {"3- 5", {2, 3, 4}}, {"-2", {0, 1}},
        {"3-", {}},               {"1-3-5", {2, 3, 4}}, {"2,2,12", {1}},  {"", {}},
        {"abc", {}},              {"0 10 11", {9}},     {"1-4000000000", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"99999999999", {}},      {"99999999999999999999999-9", {8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text, 10), c.pages);
    }
    EXPECT_TRUE(Parse("1-3", 0).empty());
}

TEST(CutPages, ColorChoice) {
    bool redraw = true;
    EXPECT_EQ(CutColorChoice(-1, 7, redraw), -7);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(CutColorChoice(3, 5, redraw), 5);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(CutColorChoice(5, 5, redraw), 5);
    EXPECT_FALSE(redraw);
}
