// The colour controls: their items from block 17 or from the owner, and how each draws its items.
#include "colorlisttestkit.h"

namespace {

// Checks the owner-drawn colour controls by drawing them into a recording canvas and comparing the
// recorded calls, with their coordinates, pens and brushes, against exact numbers. The swatch
// lists take their items from a palette, so WritePalette must run before ResetColorList reads it;
// the combos, the tool list and the hint lists are filled by the test itself. Selection is set
// before drawing because it decides the frame, pen or text colour. A changed item height, inset or
// drawing order shifts the expected numbers here.
constexpr UINT kList = 1227;
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

TEST_F(ColorControlTest, PaletteOfThreeGivesThreeSwatchesWithTheSecondSelected) {
    WritePalette(3, 1, {kRed, kGreen, kBlue});
    CColorListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 60, 200), &m_parent, kList));
    list.ResetColorList();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurSel(), 1);
    CString text;
    list.GetText(0, text);
    EXPECT_STREQ(text, "A");

    RecordingCanvas canvas(60, 200);
    EXPECT_EQ(winport::DrawListItems(list.GetSafeHwnd(), canvas.handle()), 3);
    const auto fills = canvas.Named("FillSolidRect");
    // An ASSERT, not an EXPECT, because the lines below index fills[0] to fills[2].
    ASSERT_EQ(fills.size(), 3u);
    // 18-pixel items, each filled inset 2 with its colour and no outline.
    EXPECT_EQ(fills[0].args, Args({2, 2, 58, 16, (long)kRed}));
    // Item 1 spans y 18 to 36, and the inset of 2 leaves 20 to 34; across, 60 pixels become 2 to
    // 58.
    EXPECT_EQ(fills[1].args, Args({2, 20, 58, 34, (long)kGreen}));
    EXPECT_EQ(fills[2].args, Args({2, 38, 58, 52, (long)kBlue}));
    EXPECT_TRUE(canvas.Named("Rectangle").empty());
    // The canvas starts white, so a green pixel here shows that the fill reached the bitmap and
    // was not just recorded.
    EXPECT_TRUE(canvas.HasPixelIn(CRect(2, 20, 58, 34), kGreen));
}

// Block 17 comes from a file: a count outside 0 .. 256 is held inside it, and a current index outside
// the list selects nothing.
TEST_F(ColorControlTest, PaletteCountAndCurrentIndexAreHeldWithinTheList) {
    // Index 5 lies past three items and selects nothing; -4 becomes 0 items, which leaves even
    // index 0 outside; 999 becomes 256, where 255 is the last valid index.
    struct Case {
        int count, current;
        int items, selected;
    } cases[] = {{3, 5, 3, -1}, {3, -1, 3, -1}, {-4, 0, 0, -1}, {999, 255, 256, 255}, {0, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " current " << c.current);
        // One colour is enough for each case: the item count follows nColorNum, and WritePalette
        // leaves the other entries zero.
        WritePalette(c.count, c.current, {kRed});
        CColorListBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 60, 200), &m_parent, kList));
        list.ResetColorList();
        EXPECT_EQ(list.GetCount(), c.items);
        EXPECT_EQ(list.GetCurSel(), c.selected);
        EXPECT_EQ(list.m_palette.nColorNum, c.items);
        list.DestroyWindow();
    }
}

TEST_F(ColorControlTest, BigSwatchesFrameTheSelectedOneInBlack) {
    WritePalette(2, 0, {kRed, kBlue});
    CBigColorListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 40, 200), &m_parent, kList));
    list.ResetColorList();
    RecordingCanvas canvas(40, 200);
    winport::DrawListItems(list.GetSafeHwnd(), canvas.handle());
    const auto frames = canvas.Named("Rectangle");
    const auto fills = canvas.Named("FillSolidRect");
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(frames[0].args, Args({2, 2, 38, 30}));
    EXPECT_EQ(frames[0].pen.lopnColor, RGB(0, 0, 0));
    EXPECT_EQ(frames[0].brush.lbStyle, (UINT)BS_NULL);
    // The second frame starts 32 below the first, the item height here; each fill sits 2 inside
    // its frame, so 34 to 62 gives 36 to 60.
    EXPECT_EQ(frames[1].args, Args({2, 34, 38, 62}));
    // An item that is not selected still gets its frame, in white, so two rectangles are recorded
    // although one is invisible on the white canvas.
    EXPECT_EQ(frames[1].pen.lopnColor, RGB(255, 255, 255));
    EXPECT_EQ(fills[0].args, Args({4, 4, 36, 28, (long)kRed}));
    EXPECT_EQ(fills[1].args, Args({4, 36, 36, 60, (long)kBlue}));
}

TEST_F(ColorControlTest, ComboSamplesAreLinesOnTheBackgroundAndSwatches) {
    const COLORREF table[16] = {kRed, kGreen, kBlue};
    CCMBColorSlct lines;
    ASSERT_TRUE(
        lines.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 80, 200), &m_parent, 1));
    lines.SetInitData(table);
    EXPECT_EQ(lines.GetCount(), 16);
    // SetInitData replaces the items instead of adding to them: 16 go to 0 and then to 2. Without
    // a count it takes the whole table of 16.
    lines.SetInitData(0, table);
    EXPECT_EQ(lines.GetCount(), 0);
    lines.SetInitData(2, table);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines.GetItemData(1), (DWORD_PTR)kGreen);
    lines.SetBackColor(RGB(0, 0, 0x40));
    lines.SetCurSel(1);

    RecordingCanvas canvas(80, 200);
    winport::DrawListItems(lines.GetSafeHwnd(), canvas.handle());
    const auto boxes = canvas.Named("Rectangle");
    const auto strokes = canvas.Named("LineTo");
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(boxes[0].args, Args({1, 1, 79, 17}));
    EXPECT_EQ(boxes[0].brush.lbColor, RGB(0, 0, 0x40));
    EXPECT_EQ(boxes[0].pen.lopnStyle, (UINT)PS_NULL);
    EXPECT_EQ(boxes[1].args, Args({1, 19, 79, 35}));
    EXPECT_EQ(boxes[1].pen.lopnStyle, (UINT)PS_SOLID);
    EXPECT_EQ(boxes[1].pen.lopnColor, RGB(255, 255, 0xBF)); // the background with all bits inverted
    // Item 1 spans y 18 to 36, so its middle is 27; the stroke stops 4 short of the width of 80,
    // at 76, just as it starts at 4.
    EXPECT_EQ(strokes[1].args, Args({76, 27}));
    EXPECT_EQ(strokes[1].pen.lopnColor, kGreen);
    EXPECT_EQ(strokes[1].pen.lopnWidth.x, 2);
    const auto moves = canvas.Named("MoveTo");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].args, Args({4, 9}));

    CCMBBrushColor swatches;
    ASSERT_TRUE(swatches.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 80, 200),
                                &m_parent, 2));
    for (COLORREF c : {kRed, kBlue})
        swatches.SetItemData(swatches.AddString("A"), c);
    swatches.SetCurSel(0);
    RecordingCanvas canvas2(80, 200);
    winport::DrawListItems(swatches.GetSafeHwnd(), canvas2.handle());
    const auto filled = canvas2.Named("Rectangle");
    ASSERT_EQ(filled.size(), 2u);
    EXPECT_EQ(filled[0].brush.lbColor, kRed);
    // The outline is the item's own colour inverted: red 255, 0, 0 gives 0, 255, 255.
    EXPECT_EQ(filled[0].pen.lopnColor, RGB(0, 255, 255));
    EXPECT_EQ(filled[0].pen.lopnStyle, (UINT)PS_SOLID);
    EXPECT_EQ(filled[1].args, Args({1, 19, 79, 35}));
    EXPECT_EQ(filled[1].brush.lbColor, kBlue);
    EXPECT_EQ(filled[1].pen.lopnStyle, (UINT)PS_NULL);
}

TEST_F(ColorControlTest, ToolListShowsLinesTheNullPenTextAndNothingPastItsTables) {
    winport::RegisterStringTable(nullptr, {{IDS_TOOLCOLOR_NULLPEN, "none"}});
    CToolColorListBox list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 100, 200), &m_parent, 3));
    // Nine items are one more than the pen tables cover, so item 8 tests that drawing does not
    // read past them.
    for (int i = 0; i < 9; ++i)
        list.AddString(CString("T") + (char)('0' + i));
    list.m_crColor[0] = kBlue;
    list.m_nPenStyle[0] = PS_DASH;
    list.m_nPenStyle[1] = PS_NULL;
    list.SetCurSel(1);

    RecordingCanvas canvas(100, 200);
    winport::DrawListItems(list.GetSafeHwnd(), canvas.handle());
    const auto texts = canvas.Named("TextOut");
    // Nine item texts and the null-pen text of item 1.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0].text, "T0");
    EXPECT_EQ(texts[0].args[0], 0);
    EXPECT_EQ(texts[0].args[1], 2);
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    // Calls are recorded item by item: T0, T1, then item 1's null-pen text, so T2 to T8 follow at
    // indexes 3 to 9.
    EXPECT_EQ(texts[2].text, "none");
    EXPECT_EQ(texts[2].args[0], 12);
    EXPECT_EQ(texts[2].args[1], 20);
    EXPECT_EQ(texts[9].text, "T8");
    const auto lines = canvas.Named("LineTo");
    // Items 0 and 2 .. 7 draw their line; item 1 has the null pen and item 8 is past the tables.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].args, Args({100, 9}));
    EXPECT_EQ(lines[0].pen.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lines[0].pen.lopnColor, kBlue);
    const auto outlines = canvas.Named("Rectangle");
    ASSERT_EQ(outlines.size(), 8u);
    EXPECT_EQ(outlines[0].args, Args({0, 0, 100, 18}));
    EXPECT_EQ(outlines[0].pen.lopnColor, RGB(0, 0, 0));
    // The selected item's text is red, the others black.
    EXPECT_TRUE(canvas.HasPixelIn(CRect(0, 18, 12, 36), kRed));
    EXPECT_FALSE(canvas.HasPixelIn(CRect(0, 0, 12, 18), kRed));
}

TEST_F(ColorControlTest, HintListsDrawASquareAndTheirTextAndNothingWhenEmpty) {
    CColorHintListBox hints;
    ASSERT_TRUE(
        hints.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 120, 200), &m_parent, 4));
    CColorHintCheckListBox checks;
    ASSERT_TRUE(checks.Create(WS_CHILD, CRect(0, 0, 120, 200), &m_parent, 5));
    EXPECT_EQ(checks.m_dwUser1, 0u);
    EXPECT_EQ(checks.m_dwUser2, 0u);
    for (CListBox* list : {(CListBox*)&hints, (CListBox*)&checks}) {
        RecordingCanvas empty(120, 200);
        winport::DrawListItems(list->GetSafeHwnd(), empty.handle());
        EXPECT_TRUE(empty.Named("FillSolidRect").empty());
        EXPECT_TRUE(empty.Named("TextOut").empty());
    }

    hints.SetItemData(hints.AddString("cut"), kBlue);
    hints.SetItemData(hints.AddString("mark"), kGreen);
    hints.SetCurSel(0);
    RecordingCanvas canvas(120, 200);
    winport::DrawListItems(hints.GetSafeHwnd(), canvas.handle());
    const auto squares = canvas.Named("FillSolidRect");
    const auto texts = canvas.Named("TextOut");
    ASSERT_EQ(squares.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    // The second item starts at y 18: a 14-pixel square from 2 to 16 across and 20 to 34 down,
    // with the text 2 further right, at 18.
    EXPECT_EQ(squares[1].args, Args({2, 20, 16, 34, (long)kGreen}));
    EXPECT_EQ(texts[1].text, "mark");
    EXPECT_EQ(texts[1].args[0], 18);
    EXPECT_EQ(texts[1].args[1], 20);
    // Neither item's colour is red, so a red pixel right of the square can come from the selected
    // item's text alone.
    EXPECT_TRUE(canvas.HasPixelIn(CRect(18, 0, 120, 18), kRed));
    EXPECT_FALSE(canvas.HasPixelIn(CRect(18, 18, 120, 36), kRed));

    // The check list draws its box first and the item to the right of it.
    checks.SetItemData(checks.AddString("cut"), kBlue);
    checks.SetCheck(0, 1);
    EXPECT_EQ(checks.GetCheck(0), 1);
    RecordingCanvas boxed(120, 200);
    winport::DrawListItems(checks.GetSafeHwnd(), boxed.handle());
    const auto square = boxed.Named("FillSolidRect");
    ASSERT_FALSE(square.empty());
    // The box may record fills of its own, so the last one is taken as the item's square; it is
    // the hint list's 2 to 16, moved right by the box width.
    EXPECT_EQ(square.back().args, Args({CCheckListBox::CHECK_BOX_WIDTH + 2, 2,
                                        CCheckListBox::CHECK_BOX_WIDTH + 16, 16, (long)kBlue}));
}

} // namespace
