// The cutter output views' page arithmetic: tiles, manual pages, the page under the mouse, split lines,
// the page-list text and the colour choice.
#include "cutpages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Runs ParsePageList on a fresh list and copies the result into a vector, so that EXPECT_EQ can
// compare it with a literal list. The count is the number of pages the text may name. An empty
// list gives an empty range.
std::vector<WORD> Parse(const char* text, int count) {
    CWordArray list;
    ParsePageList(list, CString(text), count);
    return std::vector<WORD>(list.GetData(), list.GetData() + list.GetSize());
}

// Tiles automatically: the manual flag is FALSE and the guide line set stays empty. The return
// value goes out through result, apart from the page list, so that a test can check that the two
// agree.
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
    // An overlap of a millionth must come back as exactly 0, since the test compares without a
    // tolerance. An overlap of 10 passes through unchanged.
    para.fMoreLength = 0.000001f;
    EXPECT_EQ(GetCutOverlap(para), 0);
    para.fMoreLength = 10;
    EXPECT_EQ(GetCutOverlap(para), 10);
}

TEST(CutPages, MorePagesOnlyBeyondTheFitTolerance) {
    const CutSheetSteps steps{100, 80};
    EXPECT_FALSE(CutNeedMorePage(CDRect(0, 0, 100, 80), steps));
    // Both straight edges of a drawing that fills the sheet widen its rectangle by 0.00002 each.
    EXPECT_FALSE(CutNeedMorePage(CDRect(-0.00002, -0.00002, 100.00002, 80.00002), steps));
    EXPECT_TRUE(CutNeedMorePage(CDRect(0, 0, 100.001, 80), steps));
    EXPECT_TRUE(CutNeedMorePage(CDRect(0, 0, 100, 80.001), steps));
    // A long sheet kept as a float: its rounding counts as fitting too.
    const CutSheetSteps a0{(float)1189.3, 841};
    EXPECT_FALSE(CutNeedMorePage(CDRect(0, 0, 1189.3 + 0.00004, 841), a0));
    // The float nearest to 1189.3 is about 1189.30005. A width of 1189.30004 is therefore still
    // below the sheet length, while 1189.301 is about 0.00095 beyond it and needs another page.
    EXPECT_TRUE(CutNeedMorePage(CDRect(0, 0, 1189.3 + 0.001, 841), a0));
}

TEST(CutPages, AutomaticTiles) {
    struct Case {
        const char* what;
        CDRect out;
        CutSheetSteps steps;
        double overlap;
        int result;
        // One entry per page, row by row from the left. An overlap lengthens a page to the right
        // only and the output's edge cuts it: 250 wide at step 100 with overlap 10 gives 0 to 110,
        // 100 to 210 and 200 to 250.
        std::vector<double> lefts, rights, tops;
    };
    // Ordered comparisons with a NaN are false, so a test for a step of zero or less would not
    // catch it by itself. The case expects the same refusal as for a zero step: result 0 and no
    // pages.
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
        // A frame that exactly fills two sheets: its rectangle is widened by 0.00002 and cut to the origin.
        {"exactly two sheets", CDRect(0, 0, 400.00002, 150.00002), {200, 150}, 0, 2, {0, 200}, {200, 400}, {0, 0}},
        {"two sheets and 0.001", CDRect(0, 0, 400.00102, 150.00002), {200, 150}, 0, 3, {0, 200, 400},
         {200, 400, 400.00102}, {0, 0, 0}},
        {"zero step", CDRect(0, 0, 250, 50), {0, 100}, 0, 0, {}, {}, {}},
        {"negative step", CDRect(0, 0, 250, 50), {100, -5}, 0, 0, {}, {}, {}},
        {"step not a number", CDRect(0, 0, 250, 50), {nan, 100}, 0, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        const std::vector<CDRect> pages = Pages(c.out, c.steps, c.overlap, result);
        EXPECT_EQ(result, c.result);
        // Must be an ASSERT: the loop below uses the page index on the expected lists too, and a
        // surplus page would read past their end.
        ASSERT_EQ(pages.size(), c.lefts.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_NEAR(pages[i].left, c.lefts[i], 1e-9);
            EXPECT_NEAR(pages[i].right, c.rights[i], 1e-9);
            EXPECT_NEAR(pages[i].top, c.tops[i], 1e-9);
        }
    }
}

// Pages count from 1 along each row, and 0 means that there is no page to pick. With three
// columns, the point (240, 240) lies in column 2 and row 2, counted from 0, so its page is 2 * 3 +
// 2 + 1 = 9.
TEST(CutPages, PageUnderTheMouse) {
    const CDRect out(0, 0, 250, 250);
    const CutSheetSteps steps{100, 100};
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(50, 50)), 1);
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(210, 50)), 3);
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(50, 150)), 4); // n = 3 columns per row
    EXPECT_EQ(CutAutoPageAt(out, steps, CDPoint(240, 240)), 9);
    // A point in the second row shows the column count: three columns give 3 + 1 = 4, while taking
    // the exact fit for a fourth column would give 5.
    EXPECT_EQ(CutAutoPageAt(CDRect(0, 0, 300, 100), steps, CDPoint(50, 150)), 4); // exactly 3 columns
    EXPECT_EQ(CutAutoPageAt(CDRect(0, 0, 100, 100), steps, CDPoint(50, 50)), 0);  // one sheet
    EXPECT_EQ(CutAutoPageAt(out, CutSheetSteps{0, 100}, CDPoint(50, 50)), 0);
    EXPECT_EQ(CutAutoPageAt(out, CutSheetSteps{100, -1}, CDPoint(50, 50)), 0);
}

TEST(CutPages, SplitLines) {
    EXPECT_EQ(CutSplitLines(0, 250, 100, 0), (std::vector<double>{0, 100, 200, 250}));
    // Each boundary inside gets its second line one overlap before it.
    EXPECT_EQ(CutSplitLines(0, 250, 100, 10), (std::vector<double>{0, 100, 90, 200, 190, 250}));
    // When the last boundary falls on the output's end, the line appears once, not twice.
    EXPECT_EQ(CutSplitLines(0, 200, 100, 0), (std::vector<double>{0, 100, 200}));
    EXPECT_TRUE(CutSplitLines(0, 250, 0, 0).empty());
    EXPECT_TRUE(CutSplitLines(0, 250, -100, 0).empty());
    EXPECT_TRUE(CutSplitLines(0, 250, std::numeric_limits<double>::infinity(), 0).empty());
}

TEST(CutPages, ExactFitGivesOnePagePerSheetEverywhere) {
    // Drawings that exactly fill n x m sheets of 200 x 150 (rectangles widened by 0.00002) and those 0.001
    // larger: the tiles, the automatic page count, the split lines and the page under the mouse agree.
    const struct {
        double width, height;
        int columns, rows;
    } cases[] = {
        {200, 150, 1, 1}, {400, 150, 2, 1}, {400, 300, 2, 2}, {600, 450, 3, 3},
        {200.001, 150, 2, 1}, {400.001, 150, 3, 1}, {400, 300.001, 2, 3}, {600.001, 450.001, 4, 4},
    };
    const CutSheetSteps steps{200, 150};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The extra 0.00002 lies within the fit tolerance and must not start another sheet, while
        // the 0.001 in the larger cases must: 400.00002 makes two columns of 200 and 400.00102
        // makes three.
        const CDRect out(0, 0, c.width + 0.00002, c.height + 0.00002);
        int result = 0;
        const std::vector<CDRect> pages = Pages(out, steps, 0, result);
        EXPECT_EQ(result, c.columns * c.rows);
        EXPECT_EQ(CutAutoPageCount(out, steps), c.columns * c.rows);
        EXPECT_EQ(CutTileCount(out.Width(), steps.x), c.columns);
        // The lines include both ends of the output, so n tiles have n + 1 lines: 0, 200 and 400
        // for two columns.
        EXPECT_EQ(CutSplitLines(out.left, out.right, steps.x, 0).size(), (size_t)c.columns + 1);
        EXPECT_EQ(CutSplitLines(out.top, out.bottom, steps.y, 0).size(), (size_t)c.rows + 1);
        // The last page under the mouse is the last page.
        const int last = CutAutoPageAt(out, steps, CDPoint(out.right - 0.0001, out.bottom - 0.0001));
        // A drawing that fits one sheet has no page to choose, so the 1 x 1 case expects 0 rather
        // than 1.
        EXPECT_EQ(last, c.columns * c.rows > 1 ? c.columns * c.rows : 0);
        for (const CDRect& page : pages) {
            // Without overlap a page may pass the sheet by no more than the fit tolerance, which
            // is what the last page of an exact fit may need. The next check rules out empty
            // pages.
            EXPECT_LE(page.Width(), steps.x + CutSheetFitTolerance(steps.x));
            EXPECT_GT(page.Width(), 0);
        }
    }
}

TEST(CutPages, AnySheetLengthTilesOrIsRefusedWithinASecond) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        CDRect out;
        double step;
        // A positive value is the number of pages, 0 means that the step cannot be used, and -1
        // that there would be too many pages. A 400 x 300 output at step 1 would need 120000 and
        // gets -1, while 100 x 100 needs 10000 and is still tiled.
        int count; // CutAutoPageCount
    } cases[] = {
        {"tiny", CDRect(0, 0, 400, 300), 1e-30, -1},
        {"smallest double", CDRect(0, 0, 400, 300), 4.9e-324, -1},
        {"a millimetre", CDRect(0, 0, 400, 300), 1, -1},
        {"just within the bound", CDRect(0, 0, 100, 100), 1, 10000},
        {"huge", CDRect(0, 0, 400, 300), 1e30, 1},
        {"infinite", CDRect(0, 0, 400, 300), inf, 0},
        {"not a number", CDRect(0, 0, 400, 300), nan, 0},
        {"far from the origin", CDRect(1e20, 0, 1e20 + 1e7, 300), 200, -1}, // where steps no longer move x
        {"a huge output", CDRect(0, 0, 1e300, 300), 200, -1},
    };
    // At 1e20 neighbouring doubles are 16384 apart, so adding a step of 200 leaves x where it was.
    // A loop that waits for x to pass the right edge would never end there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const CutSheetSteps steps{c.step, c.step};
        const int count = CutAutoPageCount(c.out, steps);
        int result = 0;
        const std::vector<CDRect> pages = Pages(c.out, steps, 0, result);
        const std::vector<double> lines = CutSplitLines(c.out.left, c.out.right, c.step, 0);
        const int at = CutAutoPageAt(c.out, steps, CDPoint(c.out.right, c.out.bottom));
        // The limit covers the four calls together, and is checked only once they have returned. A
        // steady clock is used because changes to the system time do not move it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(result, c.count);
            EXPECT_EQ((int)pages.size(), c.count);
        } else {
            // Both refusals look alike to a caller of the tiling: result 0 and no pages. Only the
            // page count tells -1 from 0.
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(pages.empty());
            // Split lines are bounded along each side alone (the view draws none beyond the bound).
            EXPECT_LE(lines.size(), (size_t)CUTPAGE_MAX_PAGES + 1);
            // Only an unusable step must give no lines. A refused page count can still leave lines
            // along one side: 400 at step 1 has 401 of them, although the whole output would need
            // 120000 pages.
            if (c.count == 0) {
                EXPECT_TRUE(lines.empty());
            }
            EXPECT_EQ(at, 0);
        }
    }
}

TEST(CutPages, PageClipWidensTheOutputEdgesAndMovesSharedBoundariesIn) {
    const CDRect out(0, 0, 400, 150);
    const struct {
        CDRect page;
        CDRect clip;
    } cases[] = {
        {CDRect(0, 0, 400, 150), CDRect(-0.5, -0.5, 400.5, 150.5)},  // the whole output
        {CDRect(0, 0, 200, 150), CDRect(-0.5, -0.5, 199.5, 150.5)},  // its right side is shared
        {CDRect(200, 0, 400, 150), CDRect(199.5, -0.5, 400.5, 150.5)}, // its neighbour starts there too
        {CDRect(0, 0, 200, 100), CDRect(-0.5, -0.5, 199.5, 99.5)},
    };
    for (const auto& c : cases) {
        // With a margin of 0.5, sides on the output's edge move outwards, but a shared boundary
        // moves back by 0.5 for both neighbours. The pages that meet at 200 are both clipped at
        // 199.5, so they neither overlap nor leave a gap.
        const CDRect clip = CutPageClip(c.page, out, 0.5);
        EXPECT_DOUBLE_EQ(clip.left, c.clip.left);
        EXPECT_DOUBLE_EQ(clip.top, c.clip.top);
        EXPECT_DOUBLE_EQ(clip.right, c.clip.right);
        EXPECT_DOUBLE_EQ(clip.bottom, c.clip.bottom);
    }
}

TEST(CutPages, ManualSplitReportsOversizePages) {
    CHintLineSet hints;
    // The second argument picks the direction: 0 splits across x and 1 across y. The lines at x =
    // 100 and y = 50 make two columns, 100 and 200 wide, in two rows. On a 100 x 100 sheet the
    // wide pages, the second and the fourth, do not fit, and the result is -2.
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
    // The oversize list counts pages from 1, unlike the indices of the page array: its entry 2 is
    // pages[1], which runs from 100 to 300.
    EXPECT_EQ(oversize[0], 2);
    EXPECT_EQ(oversize[1], 4);
    // A further line at x = 200 splits the wide column, so three columns in two rows all fit. The
    // result becomes the page count, 6, and the earlier oversize entries must be gone.
    hints.AddNewHintLine(200, 0, 0);
    EXPECT_EQ(CutAllPageSize(out, CutSheetSteps{100, 100}, 0, TRUE, hints, pages, oversize), 6);
    EXPECT_EQ(oversize.GetSize(), 0);
}

// The text counts pages from 1 and the list from 0, in ascending order and without repeats. A
// reversed range is turned round, a missing start means page 1, and a missing end gives nothing.
// In "1-3-5" only the last range, 3 to 5, counts. Single numbers outside 1 to 10 are dropped,
// while range ends are cut to the page count, even when they are too large for an integer type:
// the last case becomes 9 to 10.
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
    // Starts as true so that the first check proves the call clears the flag, rather than only
    // setting it when needed.
    bool redraw = true;
    // A negative current value keeps its sign: the new choice 7 is stored as -7 and nothing is
    // redrawn. With a positive value, a redraw is asked for only when the choice differs.
    EXPECT_EQ(CutColorChoice(-1, 7, redraw), -7);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(CutColorChoice(3, 5, redraw), 5);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(CutColorChoice(5, 5, redraw), 5);
    EXPECT_FALSE(redraw);
}
