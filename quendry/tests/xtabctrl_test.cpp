/*
 * Checks the tab strip control: its layout, label fitting, selection, mouse and keyboard handling,
 * and painting. The control tells its parent about changes through notifications and tells a
 * derived class through OnSwitchTab. The test host and the derived control write to one shared
 * list, so the order between the two can be compared as well as the content. Layout tests
 * calculate the expected positions from the control's own font, and some tables build a new host
 * and control for each row so that no selection carries over.
 */
#include "common/xtabctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The dialog that holds the strip: it records every notification with the selection at that moment.
class HostWnd : public CWnd {
public:
    HostWnd() { CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
    // The window is destroyed here while this class's members still exist; a notification arriving
    // later would reach an object that is partly gone.
    ~HostWnd() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // Points to the list of the control under test once Make has joined them. While it is null, as
    // for the hosts created inside the tables, only the keys are recorded.
    std::vector<std::string>* events = nullptr;
    std::vector<WORD> keys;

protected:
    // The selection is added to the name because it tells on which side of the switch a
    // notification came: "changing" still carries the old tab and "change" the new one.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        auto* tab = static_cast<CXTabCtrl*>(CWnd::FromHandle(hdr->hwndFrom));
        EXPECT_EQ(wParam, hdr->idFrom);
        std::string name = hdr->code == TCN_SELCHANGING ? "changing"
                           : hdr->code == TCN_SELCHANGE ? "change"
                           : hdr->code == TCN_KEYDOWN   ? "key"
                           : hdr->code == NM_CLICK      ? "click"
                                                        : "other";
        if (hdr->code == TCN_KEYDOWN)
            keys.push_back(reinterpret_cast<NMTCKEYDOWN*>(lParam)->wVKey);
        if (events)
            events->push_back(name + " " + std::to_string(tab->GetCurSel()));
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

// Records the hook in the same list as the host's notifications, which fixes its place between
// "changing" and "change".
class TabUnderTest : public CXTabCtrl {
public:
    std::vector<std::string> events;
    void OnSwitchTab(int from, int to) override {
        events.push_back("switch " + std::to_string(from) + ">" + std::to_string(to));
    }
};

// The host is declared before the control, so the control is destroyed first and does not outlive
// its parent.
struct Fixture : ::testing::Test {
    HostWnd host;
    TabUnderTest tab;
    void Make(DWORD style, int tabsWanted) {
        ASSERT_TRUE(
            tab.Create(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 310, 210), &host, 77));
        // Joined before the tabs are inserted, so a notification sent by an insertion would show
        // up in the list too.
        host.events = &tab.events;
        for (int i = 0; i < tabsWanted; ++i)
            tab.InsertItem(("Tab " + std::to_string(i)).c_str(), 100 + i);
    }
    // The rectangle is asked for at the time of the click, so the point follows the real layout
    // instead of assuming widths.
    CPoint InsideTab(int i) {
        CRect r;
        tab.GetItem(i)->GetRect(&r);
        return r.CenterPoint();
    }
};

using XTabCtrl = Fixture;

TEST_F(XTabCtrl, StripSideAndDisplayArea) {
    // A style without a side falls back to the top, the unknown bit 0x10 is dropped, and when both
    // sides are given the strip lies at the top although both bits are kept.
    struct Case {
        DWORD style;
        DWORD kept;
        int height;
        CRect display; // client is 300 x 200
    } const cases[] = {
        {0, kTabStyleTop, 22, CRect(2, 24, 298, 198)},
        {0x10, kTabStyleTop, 22, CRect(2, 24, 298, 198)},
        {kTabStyleTop, kTabStyleTop, 22, CRect(2, 24, 298, 198)},
        {kTabStyleBottom, kTabStyleBottom, 24, CRect(2, 2, 298, 174)},
        {kTabStyleTop | kTabStyleBottom, kTabStyleTop | kTabStyleBottom, 22, CRect(2, 24, 298, 198)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HostWnd host;
        CXTabCtrl t;
        ASSERT_TRUE(t.Create(c.style | WS_CHILD, CRect(0, 0, 300, 200), &host, 5));
        EXPECT_EQ(t.GetTabStyle(), c.kept);
        EXPECT_EQ(t.GetItemHeight(), c.height);
        CRect d;
        t.GetDisplayRect(&d);
        EXPECT_EQ(d, c.display);
        EXPECT_NE(t.GetStyle() & WS_CLIPCHILDREN, 0u);
        t.InsertItem("x");
        CRect r;
        t.GetItem(0)->GetRect(&r);
        // At the bottom the strip starts one row above its own height: 200 - 24 - 1 = 175. At the
        // top it starts at 0.
        EXPECT_EQ(r.top, c.kept & kTabStyleTop ? 0 : 200 - c.height - 1);
        EXPECT_EQ(r.Height(), c.height);
        // Inserting the first tab does not select it.
        EXPECT_EQ(t.GetCurSel(), -1);
        t.DestroyWindow();
    }
}

TEST_F(XTabCtrl, FontIsTheTwelvePixelSongFace) {
    Make(0, 0);
    LOGFONT lf{};
    ASSERT_NE(tab.GetFont(), nullptr);
    tab.GetFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWidth, 6);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, 1);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 34);
    // The face name is stored in the ANSI code page, so the UTF-8 literal is converted before the
    // comparison.
    EXPECT_STREQ(lf.lfFaceName, winport::Utf8ToAcp("宋体"));
}

// Widths come from the text extent in the control's font: text + 2 margins, + margin and icon with an
// icon, at least 11.
TEST_F(XTabCtrl, TabWidthsFromTextMetrics) {
    Make(0, 0);
    winport::RegisterIcon(501);
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(501));
    ASSERT_NE(icon, nullptr);
    struct Case {
        const char* text;
        bool withIcon;
    } const cases[] = {{"Remote jobs", false}, {"Remote jobs", true}, {"", false}, {"", true},
                       {"i", false},           {"Move control", true}};
    for (const Case& c : cases)
        tab.InsertItem(c.text, 0, c.withIcon ? icon : nullptr);

    // The texts have to be measured with the control's own font; another font in the device
    // context would give other widths and false failures.
    CClientDC dc(&tab);
    CFont* old = dc.SelectObject(tab.GetFont());
    // The first tab begins at x = 1, and each following one begins where the previous one ends.
    int x = 1, sum = 0;
    for (int i = 0; i < (int)std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const int text = dc.GetTextExtent(cases[i].text).cx;
        // Two margins make 6, and an icon adds 19. An empty text gives 0 + 6 = 6 and is raised to
        // the minimum of 11; with an icon it gives 6 + 19 = 25, which is above it.
        int expected = std::max(text + 6 + (cases[i].withIcon ? 19 : 0), 11);
        EXPECT_EQ(tab.GetItem(i)->GetWidth(), expected);
        EXPECT_EQ(tab.GetItem(i)->GetLeft(), x);
        EXPECT_EQ(tab.GetItemSize(i), CSize(expected, 22));
        x += expected;
        sum += expected;
    }
    dc.SelectObject(old);
    EXPECT_EQ(tab.GetItem(2)->GetWidth(), 11);
    EXPECT_EQ(tab.GetItem(3)->GetWidth(), 25);
    EXPECT_EQ(tab.GetItem(1)->GetWidth() - tab.GetItem(0)->GetWidth(), 19);
    // An index outside the tabs, on either side, asks for the whole strip and returns the sum of
    // the widths.
    EXPECT_EQ(tab.GetItemSize(-1), CSize(sum, 22));
    EXPECT_EQ(tab.GetItemSize(99), CSize(sum, 22));
    EXPECT_EQ(tab.GetItem(0)->GetItemData(), 0u);

    // Deleting a tab measures the rest again from x = 1; the current tab is left as it was.
    tab.SelectTab(2);
    EXPECT_TRUE(tab.DeleteItem(0));
    EXPECT_FALSE(tab.DeleteItem(5));
    EXPECT_EQ(tab.GetItemCount(), 5);
    EXPECT_EQ(tab.GetItem(0)->GetLeft(), 1);
    // The selection is kept as a number. After the first tab is deleted, 2 names the tab that was
    // at 3 before, so a caller that wants the same tab has to select it again.
    EXPECT_EQ(tab.GetCurSel(), 2);
    EXPECT_EQ(tab.GetItem(5), nullptr);
}

TEST_F(XTabCtrl, FitItemsSqueezesEvenly) {
    Make(0, 3);
    // A total that already fits the room is returned unchanged. When 200 has to go into 100, the
    // three tabs get 100 / 3 = 33 each, from x = 1, so they begin at 1, 34 and 67.
    EXPECT_EQ(tab.FitItems(100, 120), 100);
    EXPECT_EQ(tab.FitItems(200, 100), 100);
    const int lefts[] = {1, 34, 67}, widths[] = {33, 33, 33};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tab.GetItem(i)->GetLeft(), lefts[i]);
        EXPECT_EQ(tab.GetItem(i)->GetWidth(), widths[i]);
    }
    // This control has no window and no tabs, so the even division must not be attempted with a
    // count of zero.
    CXTabCtrl empty;
    EXPECT_EQ(empty.FitItems(50, 10), 0);
}

// What DrawLabel writes for a label of a given width: a prefix with "...", then fewer dots, then nothing.
TEST_F(XTabCtrl, LabelsAreFittedWithDots) {
    Make(0, 0);
    tab.InsertItem("Alpha");
    CTabItem* item = tab.GetItem(0);
    CClientDC dc(&tab);
    // Done before the texts are measured, so that the widths in the table come from the same font
    // that DrawLabel will use. UnprepareDC undoes it at the end.
    tab.PrepareDC(&dc);
    auto extent = [&](const char* s) { return (int)dc.GetTextExtent(s).cx; };
    struct Case {
        int labelWidth;
        const char* drawn; // null: nothing drawn
    } const cases[] = {
        {extent("Alpha") + 5, "Alpha"}, {extent("Alpha"), "Alpha"},
        {extent("Alp..."), "Alp..."},   {extent("A..."), "A..."},
        {extent("A.."), "A.."},         {extent("A"), "A"},
        {extent("A") - 1, nullptr},     {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelWidth);
        item->SetLeft(1);
        // The label lies between a margin on each side, so both are added to leave exactly the
        // wanted width for the text.
        item->SetWidth(c.labelWidth + 2 * kTabMargin);
        dc.StartRecording(FALSE);
        item->DrawLabel(&dc, TRUE, TRUE);
        std::vector<std::string> texts;
        int focusRects = 0;
        for (const DcCall& call : dc.GetRecordedCalls()) {
            if (call.name == "DrawText")
                texts.push_back(call.text);
            if (call.name == "DrawFocusRect")
                ++focusRects;
        }
        dc.StopRecording();
        // The recorded calls are thrown away after each round; otherwise the next one would count
        // these texts too.
        dc.ClearRecordedCalls();
        // The focus rectangle belongs to the text: when nothing fits, neither of them is drawn,
        // although the label is asked to show the focus.
        if (c.drawn) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], c.drawn);
            EXPECT_EQ(focusRects, 1);
        } else {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(focusRects, 0);
        }
    }
    tab.UnprepareDC(&dc);
}

TEST_F(XTabCtrl, SelectionNotifiesAroundTheSwitch) {
    Make(0, 3);
    tab.SelectTab(1);
    tab.SelectTab(1); // already current
    tab.SelectTab(3); // out of range
    tab.SelectTab(-1);
    // Calls the hook without changing the selection, so the current tab is still 1 afterwards and
    // no notification is sent.
    tab.SwitchView(2); // the hook only
    // The first three entries come from SelectTab(1) and the last from SwitchView(2). Selecting
    // the current tab, 3 or -1 adds nothing.
    const std::vector<std::string> expected = {"changing -1", "switch -1>1", "change 1", "switch 1>2"};
    EXPECT_EQ(tab.events, expected);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(tab.GetCurFocus(), 1);
}

TEST_F(XTabCtrl, MouseClicks) {
    Make(0, 3);
    tab.SelectTab(0);
    // The entries of the preparing selection are removed, so the list below holds those of the
    // click alone.
    tab.events.clear();
    winport::user::ClickAt(tab.m_hWnd, InsideTab(2));
    EXPECT_EQ(tab.events, (std::vector<std::string>{"changing 0", "switch 0>2", "change 2", "click 2"}));
    EXPECT_EQ(::GetFocus(), tab.m_hWnd);

    tab.events.clear();
    winport::user::ClickAt(tab.m_hWnd, InsideTab(2)); // the current tab: a click only
    EXPECT_EQ(tab.events, (std::vector<std::string>{"click 2"}));

    tab.events.clear();
    ::SetFocus(host.m_hWnd);
    winport::user::ClickAt(tab.m_hWnd, CPoint(250, 150)); // below the strip: focus only
    EXPECT_TRUE(tab.events.empty());
    EXPECT_EQ(::GetFocus(), tab.m_hWnd);
    // The control has to ask for arrows and Tab, or a dialog would use these keys for its own
    // navigation and the control would not see them.
    EXPECT_EQ(tab.SendMessage(WM_GETDLGCODE), (LRESULT)(DLGC_WANTARROWS | DLGC_WANTTAB));
    // The control reports the background as erased; the painting covers the whole area itself,
    // which avoids flicker.
    EXPECT_EQ(tab.SendMessage(WM_ERASEBKGND), TRUE);
}

TEST_F(XTabCtrl, KeysMoveBetweenTabsAndWrapAround) {
    // With no tab current the selection is -1. Right moves to -1 + 1 = 0, while Left has nothing
    // before it and leaves -1.
    struct Case {
        const char* name;
        int start;
        UINT vk;
        std::vector<UINT> modifiers;
        int expected;
    } const cases[] = {
        {"right", 0, VK_RIGHT, {}, 1},
        {"right on the last", 2, VK_RIGHT, {}, 0},
        {"left on the first", 0, VK_LEFT, {}, 2},
        {"left", 2, VK_LEFT, {}, 1},
        {"left with none current", -1, VK_LEFT, {}, -1},
        {"right with none current", -1, VK_RIGHT, {}, 0},
        {"ctrl tab", 2, VK_TAB, {VK_CONTROL}, 0},
        {"ctrl shift tab", 0, VK_TAB, {VK_CONTROL, VK_SHIFT}, 2},
        {"home", 2, VK_HOME, {}, 0},
        {"end", 0, VK_END, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostWnd host;
        TabUnderTest t;
        ASSERT_TRUE(t.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 9));
        for (int i = 0; i < 3; ++i)
            t.InsertItem("tab");
        t.SelectTab(c.start);
        winport::user::PressKey(t.m_hWnd, c.vk, c.modifiers);
        EXPECT_EQ(t.GetCurSel(), c.expected);
        // The host hears of the key once, also in the row where the selection does not change.
        ASSERT_EQ(host.keys.size(), 1u);
        EXPECT_EQ(host.keys[0], c.vk);
        t.DestroyWindow();
    }
}

// An empty strip drops the keys before telling the host, so a host need not expect a key
// notification without a tab.
TEST_F(XTabCtrl, KeysWithoutTabsAreNotReported) {
    Make(0, 0);
    winport::user::PressKey(tab.m_hWnd, VK_RIGHT);
    winport::user::PressKey(tab.m_hWnd, VK_LEFT);
    EXPECT_TRUE(host.keys.empty());
    EXPECT_TRUE(tab.events.empty());
    EXPECT_EQ(tab.GetCurSel(), -1);
}

TEST_F(XTabCtrl, KeysMoveTheFocus) {
    // The order of creation sets the order of the Tab key among the host's children, so this
    // button is made before the strip and the other one after it. The edit field is a child of the
    // strip itself and is reached with the Down key.
    HWND before = ::CreateWindowEx(0, "Button", "a", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 250, 50, 20,
                                   host.m_hWnd, (HMENU)1, nullptr, nullptr);
    Make(0, 2);
    HWND after = ::CreateWindowEx(0, "Button", "b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 250, 50, 20,
                                  host.m_hWnd, (HMENU)2, nullptr, nullptr);
    HWND inner = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 30, 50, 20,
                                  tab.m_hWnd, (HMENU)3, nullptr, nullptr);
    tab.SetFocus();
    winport::user::PressKey(tab.m_hWnd, VK_DOWN);
    EXPECT_EQ(::GetFocus(), inner);
    // The previous key has moved the focus away, so it is returned to the strip before the next
    // one is pressed.
    tab.SetFocus();
    winport::user::PressKey(tab.m_hWnd, VK_TAB);
    EXPECT_EQ(::GetFocus(), after);
    tab.SetFocus();
    winport::user::PressKey(tab.m_hWnd, VK_TAB, {VK_SHIFT});
    EXPECT_EQ(::GetFocus(), before);
    EXPECT_EQ(host.keys, (std::vector<WORD>{VK_DOWN, VK_TAB, VK_TAB}));
}

// The strip is drawn into a memory bitmap and copied to the window in one transfer: the display area
// shows the button face, the selected tab at the bottom its scroll-bar coloured face.
TEST_F(XTabCtrl, PaintingIsDoubleBuffered) {
    Make(kTabStyleBottom, 2);
    tab.SelectTab(0);
    ::WindowStartRecording(tab.m_hWnd, TRUE);
    // The drawing is forced after the recording has begun, so the one copy counted below belongs
    // to a complete repaint.
    tab.Invalidate();
    tab.UpdateWindow();
    int blits = 0;
    for (const DcCall& call : ::WindowRecordedCalls(tab.m_hWnd))
        blits += call.name == "BitBlt";
    EXPECT_EQ(blits, 1);
    ::WindowStopRecording(tab.m_hWnd);

    CClientDC dc(&tab);
    // The point (150, 50) lies inside the display area, which for a strip at the bottom runs from
    // (2, 2) to (298, 174).
    EXPECT_EQ(dc.GetPixel(150, 50), g_clrTabFace);
    CRect r;
    tab.GetItem(0)->GetRect(&r);
    EXPECT_EQ(r.top, 200 - 24 - 1);
    // Sampled just inside the corner of the tab, beside its edge and away from the text, so that
    // the colour of the face is read.
    EXPECT_EQ(dc.GetPixel(r.left + 2, r.top + 1), ::GetSysColor(COLOR_SCROLLBAR));
}

} // namespace
