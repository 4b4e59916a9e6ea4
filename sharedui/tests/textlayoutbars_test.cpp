// The text arrangement, attribute and font management bars against a recording view and main frame.
#include "textbartest.h"
#include "textlayoutbars.h"

#include <cmath>

namespace {

using TextLayoutBarsTest = TextBarTest;

// Reads the positions from through to, both ends included, so 0 to 7 gives eight pairs of command
// id and image. The style GetButtonInfo also returns is dropped; a separator is recognised by its
// id 0.
std::vector<std::pair<UINT, int>> Buttons(const CToolBar& bar, int from, int to) {
    std::vector<std::pair<UINT, int>> out;
    for (int i = from; i <= to; ++i) {
        UINT id, style;
        int image;
        bar.GetButtonInfo(i, id, style, image);
        out.push_back({id, image});
    }
    return out;
}

// Positions 0 to 7 stay fixed, while 8 to 16 are exchanged by the arrangement command. 40020 and
// 40019 put the same commands there with different images (14 to 21 against 6 to 13), so comparing
// ids alone would miss a wrong set.
TEST_F(TextLayoutBarsTest, ArrangementButtonsFollowTheArrangement) {
    CFontAlignBar bar;
    ASSERT_EQ(bar.CreateOwn(&m_frame), 1);
    EXPECT_EQ(bar.GetDlgCtrlID(), 32882);
    ASSERT_EQ(bar.GetCount(), 17);
    EXPECT_EQ(Buttons(bar, 0, 7),
              (std::vector<std::pair<UINT, int>>{
                  {40030, 0}, {0, 0}, {40018, 1}, {40017, 2}, {40019, 3}, {40020, 4}, {40048, 5}, {0, 0}}));
    using B = std::vector<std::pair<UINT, int>>;
    // The curve set has fewer buttons than the other two; three wide separators fill its last
    // positions so that the bar keeps its 17 items.
    const struct {
        UINT command;
        B buttons; // 8 to 16; a separator's image is its width
    } cases[] = {
        {40048,
         {{40049, 22},
          {40050, 23},
          {40051, 24},
          {0, 6},
          {40053, 25},
          {40052, 26},
          {0, 640},
          {0, 640},
          {0, 640}}},
        {40020,
         {{40022, 14},
          {40023, 15},
          {40024, 16},
          {40025, 17},
          {0, 4},
          {40040, 18},
          {40041, 19},
          {40042, 20},
          {40043, 21}}},
        {40019,
         {{40022, 6},
          {40023, 7},
          {40024, 8},
          {40025, 9},
          {0, 4},
          {40040, 10},
          {40041, 11},
          {40042, 12},
          {40043, 13}}},
    };
    // The rows share one bar, so each set has to replace whatever the row before it left in the
    // nine positions.
    for (const auto& c : cases) {
        Click(bar, c.command);
        EXPECT_EQ(Buttons(bar, 8, 16), c.buttons) << c.command;
    }
    bar.DestroyWindow();
}

// The bar keeps its state from row to row, so the order of the rows matters. 40017 and 40020 give
// bits 2 + 1 = 3; 40018 then takes the 2 away and leaves 1, 40019 takes the 1 away and leaves 0,
// and 40017 brings back 2. The curve's reversed flag follows the same direction: 1 after 40017, 0
// after 40018.
TEST_F(TextLayoutBarsTest, ArrangementAndAlignmentMessages) {
    CFontAlignBar bar;
    ASSERT_EQ(bar.CreateOwn(&m_frame), 1);
    const struct {
        std::vector<UINT> clicks;
        UINT message;
        WPARAM kind;
        LPARAM value; // for the curve: placement * 100 + side * 10 + reversed
    } cases[] = {
        {{40017, 40020}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BITS, 3},
        {{40018}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BITS, 1},
        {{40019}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BITS, 0},
        {{40017}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BITS, 2},
        {{40048}, WM_TEXTARRANGECHANGE, TEXTARRANGE_CURVE, 1},
        {{40051}, WM_TEXTARRANGECHANGE, TEXTARRANGE_CURVE, 201},
        {{40018, 40053}, WM_TEXTARRANGECHANGE, TEXTARRANGE_CURVE, 210},
        {{40052}, WM_TEXTARRANGECHANGE, TEXTARRANGE_CURVE, 200},
        {{40024}, WM_FONTATTRCHANGE, FONTATTR_LINE_ALIGN, 2},
        {{40025}, WM_FONTATTRCHANGE, FONTATTR_LINE_ALIGN, 4},
        {{40043}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BLOCK_ALIGN, 4},
        {{40041}, WM_TEXTARRANGECHANGE, TEXTARRANGE_BLOCK_ALIGN, 1},
        {{40030}, WM_TEXTQUICKINPUT, 0, 0},
    };
    // Click sends the command straight to the bar, so the alignment commands work here even though
    // the curve set, which does not show them, is on the bar by then.
    for (const auto& c : cases) {
        m_view.sent.clear();
        for (UINT id : c.clicks)
            Click(bar, id);
        // A row with two clicks is judged by its last message. This check has to stop the test, as
        // back() on an empty vector is undefined.
        ASSERT_FALSE(m_view.sent.empty());
        const SentMessage& s = m_view.sent.back();
        EXPECT_EQ(s.message, c.message) << c.clicks.back();
        EXPECT_EQ(s.wParam, c.kind) << c.clicks.back();
        // A kind has a meaning only together with its message, so both are compared. For the curve
        // lParam is an address, and the values come from the copy the view took while handling the
        // message.
        if (c.kind == TEXTARRANGE_CURVE && c.message == WM_TEXTARRANGECHANGE) {
            EXPECT_EQ(s.curve.head[0], 1);
            EXPECT_EQ(s.curve.word[0] * 100 + s.curve.word[1] * 10 + s.curve.body[0], c.value)
                << c.clicks.back();
        } else {
            EXPECT_EQ(s.lParam, c.value) << c.clicks.back();
        }
    }
    // The update handlers check the current buttons.
    bar.OnUpdateCmdUI(&bar, FALSE);
    // What the rows left behind: direction from 40018, arrangement 40048, placement 40051 and side
    // 40052. The alignment clicks that followed did not disturb them.
    for (UINT id : {40018u, 40048u, 40051u, 40052u})
        EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(id)) << id;
    // These are the alternatives to the buttons above, so a group with two checked buttons fails
    // here.
    for (UINT id : {40017u, 40019u, 40049u, 40053u})
        EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonChecked(id)) << id;
    bar.DestroyWindow();
}

// Works on the bar's fields alone: no window is created, so SetAlignStyle and GetAlignStyle must
// not depend on one.
TEST_F(TextLayoutBarsTest, AlignStyleThroughTheTextRecord) {
    CFontAlignBar bar;
    // In the record's bits, 1 is the arrangement, 2 stands for direction 0 and 16 for the curve.
    // Bits 3 give arrangement 1 and direction 0. With 16 the direction comes from the reversed
    // flag, so 16 with reversed 1 gives direction 0 and is written back as 16 + 2 = 18. Alignment
    // codes 0, 1, 2, 4 become the indexes 0 to 3.
    const struct {
        int bits, reversed, place, side, line, block;
        int arrange, direction, align, wholeAlign, bitsBack;
    } cases[] = {
        {0, 0, 0, 0, 4, 1, 0, 1, 3, 1, 0},
        {1 | 2, 0, 0, 0, 2, 4, 1, 0, 2, 3, 3},
        {16, 1, 2, 1, 0, 0, 2, 0, 2, 3, 18}, // along a curve: both alignments stay as they were
        {2, 0, 0, 0, 3, 7, 0, 0, 2, 3, 2},   // codes that are none of 0, 1, 2, 4 change nothing
    };
    // The last two rows expect the alignments 2 and 3 that the second row set, so the rows cannot
    // be reordered or run on separate bars.
    for (const auto& c : cases) {
        EDITINFO in{};
        in.nArrange = c.bits, in.nCurveReversed = c.reversed, in.nCurvePlace = c.place,
        in.nCurveSide = c.side;
        in.nLineAlign = c.line, in.nBlockAlign = c.block;
        bar.SetAlignStyle(&in);
        EXPECT_EQ(bar.m_nArrange, c.arrange) << c.bits;
        EXPECT_EQ(bar.m_nDirection, c.direction) << c.bits;
        EXPECT_EQ(bar.m_nAlign, c.align) << c.bits;
        EXPECT_EQ(bar.m_nWholeAlign, c.wholeAlign) << c.bits;
        EDITINFO out{};
        bar.GetAlignStyle(&out);
        EXPECT_EQ(out.nArrange, c.bitsBack) << c.bits;
        if (c.bits & 16) {
            EXPECT_EQ(out.nCurveReversed, 1);
            EXPECT_EQ(out.nCurvePlace, 2);
            EXPECT_EQ(out.nCurveSide, 1);
        }
        // The codes come from the indexes the bar holds, not from the input: the last row puts in
        // 3 and 7 and gets back 2 and 4.
        EXPECT_EQ(out.nLineAlign, AlignCodeOf(c.align));
        EXPECT_EQ(out.nBlockAlign, AlignCodeOf(c.wholeAlign));
    }
}

// Drives the bar's edits and spins as a user would and reads the result from the messages recorded
// by the view.
class FontAttrBarTest : public TextBarTest {
protected:
    void SetUp() override {
        TextBarTest::SetUp();
        ASSERT_EQ(m_bar.CreateOwn(&m_frame), 1);
        // Starts each test with an empty record, so that nothing sent while the bar was being made
        // counts as its result.
        m_view.sent.clear();
    }
    // The bar goes first because the base then destroys the frame that is its parent.
    void TearDown() override {
        m_bar.DestroyWindow();
        TextBarTest::TearDown();
    }
    CString Shown(int which) {
        CString text;
        m_bar.m_edit[which].GetWindowText(text);
        return text;
    }
    // The Return key goes through AfxPreTranslateMessage, as in the message loop, because it is
    // handled before dispatch. The message is not dispatched afterwards.
    void Enter(int which, const char* text) {
        m_bar.m_edit[which].SetWindowText(text);
        MSG msg{m_bar.m_edit[which].m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        AfxPreTranslateMessage(&msg);
    }
    // Letting go of the mouse button on a spin is what sends the stepped value; like Return it is
    // seen before dispatch.
    void Release(int which) {
        MSG msg{m_bar.m_spin[which].m_hWnd, WM_LBUTTONUP, 0, 0, 0, {0, 0}};
        AfxPreTranslateMessage(&msg);
    }
    // The last attribute message: its code and value.
    std::pair<WPARAM, double> Last() {
        const auto sent = Sent(WM_FONTATTRCHANGE);
        // NAN equals nothing, itself included, so a missing message fails the value comparison
        // whatever the expected code is.
        if (sent.empty())
            return {0, NAN};
        // Most attributes arrive as a double behind lParam. For those carried in lParam itself,
        // such as the letter case, CopySent leaves values empty and the number is taken from
        // there.
        return {sent.back().wParam,
                sent.back().values.empty() ? (double)sent.back().lParam : sent.back().values[0]};
    }
    CFontAttrBar m_bar;
};

TEST_F(FontAttrBarTest, ControlsOnTheirButtonsShowingTheValues) {
    EXPECT_EQ(m_bar.GetDlgCtrlID(), 32881);
    CString title;
    m_bar.GetWindowText(title);
    EXPECT_STREQ(title, "Text attributes");
    // A value takes four bar items: the edit lies on item 4 * i + 1 and the spin on 4 * i + 2, so
    // value 2 has items 9 and 10. A spin's id is its edit's id plus 1.
    for (int i = 0; i < CFontAttrBar::VALUE_COUNT; ++i) {
        CRect item, placed;
        m_bar.GetItemRect(4 * i + 1, &item);
        m_bar.m_edit[i].GetWindowRect(&placed);
        // GetItemRect answers in the bar's client coordinates and GetWindowRect in screen
        // coordinates, so the latter is converted before comparing.
        m_bar.ScreenToClient(&placed);
        EXPECT_EQ(placed.left, item.left) << i;
        EXPECT_EQ(placed.Width(), 48) << i;
        EXPECT_EQ(m_bar.GetItemID(4 * i + 2), CFontAttrBar::EDIT_IDS[i] + 1) << i;
    }
    EXPECT_STREQ(Shown(CFontAttrBar::BORDER), "100%");
    EXPECT_STREQ(Shown(CFontAttrBar::SLANT), "0");
    // The border starts switched off: its edit shows 100% but cannot be used.
    EXPECT_FALSE(m_bar.m_edit[CFontAttrBar::BORDER].IsWindowEnabled());
}

// Rows for the same value build on each other: the border goes from 100 by -30 to 70, then by -500
// to the limit 1; the slant goes from 0 to -89 and from there by 300 to 89. Percentages are sent
// as fractions, slants in radians.
TEST_F(FontAttrBarTest, SpinsStepWithinLimitsAndSendOnRelease) {
    const struct {
        int which;
        int clicks; // towards the spin's upper end
        const char* shown;
        WPARAM code;
        double sent;
    } cases[] = {
        {CFontAttrBar::BORDER, -30, "70%", FONTATTR_BORDER, 0.70},
        {CFontAttrBar::BORDER, -500, "1%", FONTATTR_BORDER, 0.01},
        {CFontAttrBar::SLANT, -200, "-89", FONTATTR_SLANT, -89 * SLANT_RADIANS_PER_DEGREE},
        {CFontAttrBar::SLANT, 300, "89", FONTATTR_SLANT, 89 * SLANT_RADIANS_PER_DEGREE},
        {CFontAttrBar::WORD_SPACE, 25, "25%", FONTATTR_WORD_SPACE, 0.25},
        {CFontAttrBar::LINE_SPACE, -10, "-10%", FONTATTR_LINE_SPACE, -0.10},
        {CFontAttrBar::BASELINE, 5, "5%", FONTATTR_BASELINE, 0.05},
    };
    Click(m_bar, 40026); // the border spin works while the border is on
    for (const auto& c : cases) {
        m_view.sent.clear();
        winport::user::SpinClick(m_bar.m_spin[c.which].m_hWnd, c.clicks);
        EXPECT_STREQ(Shown(c.which), c.shown) << c.which << " " << c.clicks;
        EXPECT_TRUE(Sent(WM_FONTATTRCHANGE).empty()); // only shown while stepping
        Release(c.which);
        const auto [code, value] = Last();
        EXPECT_EQ(code, c.code);
        EXPECT_NEAR(value, c.sent, 1e-9) << c.which << " " << c.clicks;
    }
    // A value typed at the int's end and stepped past it stays there: it is not shown, nor sent, wrapped to
    // the other end.
    for (const char* end : {"2147483647%", "-2147483648%"}) {
        Enter(CFontAttrBar::WORD_SPACE, end);
        winport::user::SpinClick(m_bar.m_spin[CFontAttrBar::WORD_SPACE].m_hWnd, end[0] == '-' ? -1 : +1);
        EXPECT_STREQ(Shown(CFontAttrBar::WORD_SPACE), end);
        // Enter has already sent this value, so the record is emptied to make sure that the
        // message checked next comes from the release.
        m_view.sent.clear();
        Release(CFontAttrBar::WORD_SPACE);
        EXPECT_EQ(Last().first, (WPARAM)FONTATTR_WORD_SPACE);
        EXPECT_NEAR(Last().second, (end[0] == '-' ? -2147483648.0 : 2147483647.0) / 100, 1e-6) << end;
    }
    // Stepping turned the border and the slant on.
    EXPECT_TRUE(m_bar.m_bBorder);
    EXPECT_TRUE(m_bar.m_edit[CFontAttrBar::BORDER].IsWindowEnabled());
    EXPECT_TRUE(m_bar.m_bItalic);
}

TEST_F(FontAttrBarTest, TogglesTypedValuesAndTheTextRecord) {
    // Enter in an edit sends its value; percent edits read the number before the sign.
    Enter(CFontAttrBar::WORD_SPACE, "150%");
    EXPECT_EQ(Last(), (std::pair<WPARAM, double>{FONTATTR_WORD_SPACE, 1.5}));
    // The limit applies to typed text as well as to steps, and the edit is rewritten with the
    // limited value.
    Enter(CFontAttrBar::SLANT, "120"); // the slant stays within its limits
    EXPECT_STREQ(Shown(CFontAttrBar::SLANT), "89");

    // Border on with a value, then off: 0 is sent.
    Click(m_bar, 40026);
    EXPECT_EQ(Last(), (std::pair<WPARAM, double>{FONTATTR_BORDER, 1.0}));
    Click(m_bar, 40026);
    EXPECT_EQ(Last(), (std::pair<WPARAM, double>{FONTATTR_BORDER, 0.0}));
    EXPECT_FALSE(m_bar.m_spin[CFontAttrBar::BORDER].IsWindowEnabled());
    // The slant button sends the value the edit holds, 89 after limiting, not the 120 that was
    // typed.
    Click(m_bar, 40003);
    EXPECT_EQ(Last().first, (WPARAM)FONTATTR_SLANT);
    EXPECT_NEAR(Last().second, 89 * SLANT_RADIANS_PER_DEGREE, 1e-12);

    // The case buttons: each a second time returns to 0.
    for (auto [id, expected] :
         std::vector<std::pair<UINT, int>>{{40016, 2}, {40016, 0}, {40015, 1}, {40016, 2}, {40015, 1}}) {
        // Going from one case button straight to the other replaces the code without passing
        // through 0. The last click leaves 1, which the button checks below rely on.
        Click(m_bar, id);
        EXPECT_EQ(Last(), (std::pair<WPARAM, double>{FONTATTR_LETTER_CASE, (double)expected})) << id;
    }
    m_bar.OnUpdateCmdUI(&m_bar, FALSE);
    EXPECT_TRUE(m_bar.GetToolBarCtrl().IsButtonChecked(40015));
    EXPECT_FALSE(m_bar.GetToolBarCtrl().IsButtonChecked(40016));
    EXPECT_TRUE(m_bar.GetToolBarCtrl().IsButtonChecked(40009));

    // A slant of 0.5 radians is about 28.65 degrees; it is cut to 28, not rounded to 29, and comes
    // back as 28 degrees. Slants between whole degrees therefore change on the way through the
    // bar.
    EDITINFO in{};
    in.dSlant = 0.5;
    in.dBorder = 0.35;
    in.dLineSpace = 1.2;
    in.dWordSpace = 0.1;
    in.dBaseLine = -0.33;
    in.nLetterCase = 2;
    m_bar.SetFontAttr(&in);
    EXPECT_STREQ(Shown(CFontAttrBar::SLANT), "28");
    EXPECT_STREQ(Shown(CFontAttrBar::BORDER), "35%");
    EXPECT_STREQ(Shown(CFontAttrBar::LINE_SPACE), "120%");
    EXPECT_STREQ(Shown(CFontAttrBar::BASELINE), "-33%");
    EDITINFO out{};
    m_bar.GetFontAttr(&out);
    EXPECT_NEAR(out.dSlant, 28 * SLANT_RADIANS_PER_DEGREE, 1e-12);
    EXPECT_DOUBLE_EQ(out.dBorder, 0.35);
    EXPECT_DOUBLE_EQ(out.dLineSpace, 1.2);
    EXPECT_DOUBLE_EQ(out.dWordSpace, 0.1);
    EXPECT_DOUBLE_EQ(out.dBaseLine, -0.33);
    EXPECT_EQ(out.nLetterCase, 2);

    // A record without border or slant turns both off: 100% and 0, sent as 0.
    m_bar.SetFontAttr(&(const EDITINFO&)EDITINFO{});
    EXPECT_STREQ(Shown(CFontAttrBar::BORDER), "100%");
    // The record still holds the border and slant from before, so the zeros show that GetFontAttr
    // writes these fields even when both are off.
    m_bar.GetFontAttr(&out);
    EXPECT_EQ(out.dBorder, 0);
    EXPECT_EQ(out.dSlant, 0);
}

// Values read from a record and given back untouched come back as they were, ten rounds over: every
// percent of -300 to 300 and every degree of slant of -89 to 89 (29 % and 15 degrees went to 28 and 14
// and lower at each round).
TEST_F(FontAttrBarTest, UntouchedValuesGoRoundUnchanged) {
    // In doubles 0.29 * 100 is 28.999999999999996, so a plain cut to int gives 28. The conversion
    // has to absorb that error and still cut 28.65 degrees to 28, as the test above expects.
    for (int n = -300; n <= 300; ++n) {
        EDITINFO info{};
        info.dLineSpace = n * 0.01;
        info.dWordSpace = n * 0.01;
        info.dBaseLine = n * 0.01;
        // A border of 0 means none, so negative percentages are not tried for it; slants beyond 89
        // degrees are left out because the limit would change them.
        info.dBorder = n > 0 ? n * 0.01 : 0;
        info.dSlant = n >= -89 && n <= 89 ? n * SLANT_RADIANS_PER_DEGREE : 0;
        const EDITINFO first = info;
        // Each round feeds on the result of the one before, so a small loss adds up instead of
        // staying hidden.
        for (int round = 0; round < 10; ++round) {
            m_bar.SetFontAttr(&info);
            m_bar.GetFontAttr(&info);
        }
        // The comparison is exact on purpose: 35 * 0.01 is 0.35000000000000003 while 35 / 100.0 is
        // 0.35, so even the way the number is rebuilt counts.
        ASSERT_EQ(info.dLineSpace, first.dLineSpace) << n;
        ASSERT_EQ(info.dWordSpace, first.dWordSpace) << n;
        ASSERT_EQ(info.dBaseLine, first.dBaseLine) << n;
        ASSERT_EQ(info.dBorder, first.dBorder) << n;
        ASSERT_EQ(info.dSlant, first.dSlant) << n;
    }
}

// The mode is reported to the main frame, not to the active view. The bar starts in mode 1, so
// 40037 comes last, where returning to 1 is a real change.
TEST_F(TextLayoutBarsTest, ManagementModeGoesToTheMainWindow) {
    CFontManageBar bar;
    ASSERT_EQ(bar.CreateOwn(&m_frame), 1);
    EXPECT_EQ(bar.m_nMode, 1);
    for (auto [id, mode] : std::vector<std::pair<UINT, int>>{{40039, 3}, {40038, 2}, {40037, 1}}) {
        m_frame.sent.clear();
        // Not handled: the command goes on through the routing.
        EXPECT_FALSE(bar.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
        // The frame records just this one message type, so a size of 1 means one notification for
        // a command.
        ASSERT_EQ(m_frame.sent.size(), 1u);
        EXPECT_EQ(m_frame.sent[0].wParam, (WPARAM)mode);
        EXPECT_EQ(m_frame.sent[0].lParam, 0);
        EXPECT_EQ(bar.m_nMode, mode);
    }
    // The loop ended in mode 1; this click moves to mode 2 by way of WM_COMMAND, so the check
    // marks below cannot be left over from the start.
    Click(bar, 40038);
    bar.OnUpdateCmdUI(&bar, FALSE);
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(40038));
    EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonChecked(40037));
    bar.DestroyWindow();
}

} // namespace
