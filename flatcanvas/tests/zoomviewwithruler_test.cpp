// The zoom view with its own rulers and scroll bars: layout around the view, scroll ranges and codes,
// ruler directions and cursor marks; and the zoom ratio tool bar driving the active child's view.
#include "mainframetestkit.h"
#include "rulerscrllframe.h"
#include "winport/scripted_user.h"
#include "zoomtoolbar.h"
#include "zoomviewfixture.h"
#include "zoomviewwithruler.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int R = 18; // 4.5 mm at 4 pixels per millimetre

// Keeps a log of the scroll messages that reach the view, so that a test can tell a bar that
// merely moved from a view that was told to follow.
class RulerTestView : public CZoomViewWithRuler {
public:
    // Answered by GetUserCorType; a change reaches the rulers only when ResetRulerBar runs
    // afterwards.
    int corType = 0;
    std::vector<ViewMessage> received;
    int GetUserCorType() override { return corType; }
    // Records a scroll message before passing it on. The base class still handles it, so the
    // view's origin really moves and can be checked along with the log.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_VIEWHSCROLL || message == WM_VIEWVSCROLL)
            received.push_back({message, wParam, lParam});
        return CZoomViewWithRuler::WindowProc(message, wParam, lParam);
    }
    using CZoomViewWithRuler::ResetRulerBar;
};

// Puts the view into a host window of its own instead of the main window, so that whatever the
// view still reports to its parent lands in the host's records, where the tests expect nothing.
class RulerViewTest : public ZoomViewTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it fixes the screen at 4 pixels per millimetre and loads
        // the resources before a window is made.
        ZoomViewTest::SetUp();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 600, 400),
                                    nullptr, 0));
    }
    void TearDown() override {
        // The view is a child of the host, so it goes before the host's window does.
        m_view.reset();
        m_host.DestroyWindow();
        ZoomViewTest::TearDown();
    }
    // The view filling the host, its first update done and laid out by the host's size.
    RulerTestView& MakeRulerView() {
        m_view = std::make_unique<RulerTestView>();
        EXPECT_TRUE(m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_host,
                                   AFX_IDW_PANE_FIRST));
        // Ends the layout guard; size messages before this call are ignored.
        m_view->OnInitialUpdate();
        // Create already gave the window 600 x 400, and a move to an unchanged size brings no size
        // message. The detour over 599 makes sure that one arrives.
        m_view->MoveWindow(0, 0, 599, 400);
        m_view->MoveWindow(0, 0, 600, 400);
        return *m_view;
    }
    // Layout rectangles are in the parent's client coordinates while GetWindowRect gives screen
    // coordinates, hence the conversion before comparing.
    CRect InHost(CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        m_host.ScreenToClient(&r);
        return r;
    }
    // Reads the window's own style bit, so the answer does not depend on whether its parents are
    // visible.
    static bool Shown(CWnd& wnd) { return (wnd.GetStyle() & WS_VISIBLE) != 0; }

    // The parent of the views under test. The fixture's m_main remains the application's main
    // window.
    MainStandIn m_host;
    std::unique_ptr<RulerTestView> m_view;
};

TEST_F(RulerViewTest, LayoutAroundTheView) {
    RulerTestView& view = MakeRulerView();
    EXPECT_EQ(view.GetCornor().GetDlgCtrlID(), 100);
    EXPECT_EQ(view.GetHorzRuler().GetDlgCtrlID(), 200);
    EXPECT_EQ(view.GetVertRuler().GetRulerStyle(), RULER_VERT);
    EXPECT_EQ(view.GetHorzScroll().GetDlgCtrlID(), 59904);
    EXPECT_EQ(view.GetVertScroll().GetDlgCtrlID(), 59920);
    EXPECT_EQ(view.GetVertScroll().GetParent(), &m_host);
    EXPECT_FALSE(view.IsLayoutGuarded());
    // The first size message laid the view out.
    EXPECT_EQ(InHost(view), CRect(R, R, 600 - R, 400 - R));

    // All three start from 600 x 400. With everything shown the strips of 18 pixels leave (18, 18)
    // to (582, 382). With the horizontal bar hidden the result runs to 600 and 400, taking in the
    // vertical bar's strip too, though both bars are still placed as before.
    const struct {
        const char* name;
        bool rulers, hscroll;
        CRect result, vscroll, hscrollRect;
    } cases[] = {
        {"all shown", true, true, CRect(R, R, 600 - R, 400 - R), CRect(600 - R, R, 600, 400 - R),
         CRect(R, 400 - R, 600, 400)},
        {"rulers hidden", false, true, CRect(0, 0, 600 - R, 400 - R), CRect(600 - R, 0, 600, 400 - R),
         CRect(0, 400 - R, 600, 400)},
        {"horizontal bar hidden", true, false, CRect(R, R, 600, 400), CRect(600 - R, R, 600, 400 - R),
         CRect(R, 400 - R, 600, 400)},
    };
    for (const auto& c : cases) {
        // The corner and both rulers change together here; what happens when the horizontal ruler
        // alone is hidden has its own test.
        for (CWnd* w : {(CWnd*)&view.GetHorzRuler(), (CWnd*)&view.GetVertRuler(), (CWnd*)&view.GetCornor()})
            w->ShowWindow(c.rulers ? SW_SHOW : SW_HIDE);
        view.GetHorzScroll().ShowWindow(c.hscroll ? SW_SHOW : SW_HIDE);
        // ResetSize places the rulers and bars inside the given rectangle and returns what remains
        // for the view.
        EXPECT_EQ(view.ResetSize(CRect(0, 0, 600, 400)), c.result) << c.name;
        EXPECT_EQ(InHost(view.GetVertScroll()), c.vscroll) << c.name;
        EXPECT_EQ(InHost(view.GetHorzScroll()), c.hscrollRect) << c.name;
        // The horizontal ruler starts right of the corner and runs on to 600, above the vertical
        // bar; the vertical ruler likewise runs down to 400. Their places are checked only while
        // they are shown.
        if (c.rulers) {
            EXPECT_EQ(InHost(view.GetCornor()), CRect(0, 0, R, R)) << c.name;
            EXPECT_EQ(InHost(view.GetHorzRuler()), CRect(R, 0, 600, R)) << c.name;
            EXPECT_EQ(InHost(view.GetVertRuler()), CRect(0, R, R, 400)) << c.name;
        }
    }

    // A view without its windows keeps its rectangle.
    CZoomViewWithRuler bare;
    EXPECT_EQ(bare.ResetSize(CRect(5, 6, 70, 80)), CRect(5, 6, 70, 80));
}

TEST_F(RulerViewTest, HidingTheHorizontalRulerHidesTheOthersAtTheNextSize) {
    RulerTestView& view = MakeRulerView();
    // Only this ruler is hidden by hand. Its visibility decides for the vertical ruler and the
    // corner, but not until the next size message, so the vertical ruler still shows in between.
    view.GetHorzRuler().ShowWindow(SW_HIDE);
    EXPECT_TRUE(Shown(view.GetVertRuler()));
    view.MoveWindow(0, 0, 600, 400);
    EXPECT_FALSE(Shown(view.GetVertRuler()));
    EXPECT_FALSE(Shown(view.GetCornor()));
    // The left and top strips fall to the view, while the bars keep theirs: 600 - 18 = 582 and 400
    // - 18 = 382.
    EXPECT_EQ(InHost(view), CRect(0, 0, 600 - R, 400 - R));
}

TEST_F(RulerViewTest, SizeMessagesWaitForTheFirstUpdateAndMainResetSizeFitsTheParent) {
    // Made by hand because MakeRulerView would end the guard that this test looks at.
    m_view = std::make_unique<RulerTestView>();
    RulerTestView& view = *m_view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_host,
                            AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(view.IsLayoutGuarded());
    view.MoveWindow(0, 0, 500, 300);
    EXPECT_EQ(InHost(view), CRect(0, 0, 500, 300)); // ignored while guarded
    view.OnInitialUpdate();
    EXPECT_FALSE(view.IsLayoutGuarded());

    // Resizing the host does not resize the view by itself. WM_MAINRESETSIZE carries no rectangle,
    // so the view takes its parent's client area: 800 x 500 leaves (18, 18) to (782, 482).
    m_host.MoveWindow(0, 0, 800, 500);
    EXPECT_EQ(view.SendMessage(WM_MAINRESETSIZE, 0, 0), 1);
    EXPECT_EQ(InHost(view), CRect(R, R, 800 - R, 500 - R));
    EXPECT_EQ(InHost(view.GetHorzRuler()), CRect(R, 0, 800, R));

    // The frame's layout of its pane lays the children out and ends the guard as well.
    RulerTestView other;
    ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD, CRect(0, 0, 100, 100), &m_host, 1));
    CRect pane(0, 0, 300, 200);
    // This view never gets an initial update, so it is this call that ends the guard. The pane
    // comes back unchanged although the rulers inside it have been placed.
    other.CalcWindowRect(&pane);
    EXPECT_EQ(pane, CRect(0, 0, 300, 200));
    EXPECT_FALSE(other.IsLayoutGuarded());
    EXPECT_EQ(InHost(other.GetHorzRuler()), CRect(R, 0, 300, R));

    // Without a parent the view cannot be made.
    CZoomViewWithRuler orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "orphan", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
}

TEST_F(RulerViewTest, ScrollRangesAndPositions) {
    RulerTestView& view = MakeRulerView();
    // The view's own fit set its bars; nothing went to the parent.
    int low = 0, high = 0;
    view.GetHorzScroll().GetScrollRange(&low, &high);
    EXPECT_GT(high, 0);
    EXPECT_TRUE(m_host.scrolls.empty());
    EXPECT_TRUE(m_host.rulers.empty());

    // A horizontal step is a 30th of the visible width, a vertical one a 20th of the visible
    // height. First case: 3000 / (100 / 30) = 900 steps and 1000 / (50 / 20) = 400. The positions
    // are 900 * 1500 / 3000 = 450 and, counted from the bottom, 400 * (1000 - 250) / 1000 = 300.
    // An empty extent gives range and position 0.
    const struct {
        CDSize total;
        CDRect visible;
        int yDir;
        int hmax, hpos, vmax, vpos;
    } cases[] = {
        // With the Y direction up the vertical position counts from the bottom.
        {CDSize(3000, 1000), CDRect(1500, 250, 1600, 300), 0, 900, 450, 400, 300},
        // 1000 visible widths would be 30000 steps: held at 20000.
        {CDSize(100000, 1000), CDRect(0, 0, 100, 100), 1, 20000, 0, 200, 0},
        {CDSize(0, 0), CDRect(0, 0, 100, 100), 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tagSCROLLSIZEPOS para{c.total, c.visible, c.yDir};
        // The structure lives on the stack; that works because SendMessage returns only after the
        // view has handled it.
        EXPECT_EQ(view.SendMessage(WM_SETSCROLLSIZEPOS, 0, reinterpret_cast<LPARAM>(&para)), 1);
        view.GetHorzScroll().GetScrollRange(&low, &high);
        EXPECT_EQ(high, c.hmax) << c.total.cx;
        EXPECT_EQ(view.GetHorzScroll().GetScrollPos(), c.hpos) << c.total.cx;
        view.GetVertScroll().GetScrollRange(&low, &high);
        EXPECT_EQ(high, c.vmax) << c.total.cy;
        EXPECT_EQ(view.GetVertScroll().GetScrollPos(), c.vpos) << c.total.cy << " y " << c.yDir;
    }
}

TEST_F(RulerViewTest, ScrollCodesMoveTheBarAndTheViewFollowsAtTheEnd) {
    RulerTestView& view = MakeRulerView();
    CScrollBar& bar = view.GetHorzScroll();
    // Every code starts from 50 in a range of 0 to 100: a line moves by 1, a page by 10. The thumb
    // at 500 is held at the end of the range, and the unknown code 99 changes nothing.
    const struct {
        UINT code;
        UINT thumb;
        int pos;
    } cases[] = {
        {SB_LINEUP, 0, 49},   {SB_LINEDOWN, 0, 51},       {SB_PAGEUP, 0, 40},
        {SB_PAGEDOWN, 0, 60}, {SB_THUMBPOSITION, 70, 70}, {SB_THUMBTRACK, 500, 100},
        {SB_TOP, 0, 0},       {SB_BOTTOM, 0, 100},        {99, 0, 50},
    };
    const CDPoint origin = view.GetClientOrg();
    for (const auto& c : cases) {
        bar.SetScrollRange(0, 100);
        bar.SetScrollPos(50);
        // As the bar reports it: to its parent, which hands it to the bar, which passes it to the view.
        m_host.SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), reinterpret_cast<LPARAM>(bar.m_hWnd));
        EXPECT_EQ(bar.GetScrollPos(), c.pos) << c.code;
    }
    // None of these codes, thumb tracking included, tells the view anything; that is left to
    // SB_ENDSCROLL.
    EXPECT_TRUE(view.received.empty());
    EXPECT_EQ(view.GetClientOrg(), origin);

    // Three line steps, then the end: the view is told the bar's position once and moves.
    bar.SetScrollRange(0, 100);
    bar.SetScrollPos(10);
    // Sent to the view instead of the host this time, with the bar's handle in lParam; the bar
    // steps all the same, from 10 to 13.
    for (int i = 0; i < 3; ++i)
        view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
    EXPECT_EQ(view.GetClientOrg(), origin);
    m_host.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
    ASSERT_EQ(view.received.size(), 1u);
    EXPECT_EQ(view.received[0].message, (UINT)WM_VIEWHSCROLL);
    // The position travels in wParam and the upper end of the range in lParam, the two values from
    // which the view works out its new origin.
    EXPECT_EQ(view.received[0].wParam, 13u);
    EXPECT_EQ(view.received[0].lParam, 100);
    EXPECT_NE(view.GetClientOrg().x, origin.x);
    EXPECT_EQ(view.GetClientOrg().y, origin.y);

    // The vertical bar tells the vertical scroll.
    CScrollBar& vbar = view.GetVertScroll();
    vbar.SetScrollRange(0, 40);
    vbar.SetScrollPos(5);
    m_host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(vbar.m_hWnd));
    m_host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(vbar.m_hWnd));
    // The log still holds the horizontal message, so the vertical one is the second entry.
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[1].message, (UINT)WM_VIEWVSCROLL);
    EXPECT_EQ(view.received[1].wParam, 40u);
}

TEST_F(RulerViewTest, RulerDirectionsOriginsAndCursorMarks) {
    RulerTestView& view = MakeRulerView();
    // The horizontal direction is 1 for types 0 and 1, the vertical one for the odd types 1 and 3.
    // All four combinations occur.
    const struct { int type, h, v; } table[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 0, 1}};
    for (const auto& t : table) {
        view.corType = t.type;
        view.ResetRulerBar();
        EXPECT_EQ(view.GetHorzRuler().GetDirection(), t.h) << t.type;
        EXPECT_EQ(view.GetVertRuler().GetDirection(), t.v) << t.type;
    }
    // The view sets its own rulers, so neither ruler data nor a zoom ratio goes up to the host.
    EXPECT_TRUE(m_host.rulers.empty());
    EXPECT_TRUE(m_host.ratios.empty());

    // The x of the origin goes to the horizontal ruler and the y to the vertical one; the cursor
    // point below is split the same way.
    tagRULERPARA para{0.0, CDPoint(-12.5, 40), 1};
    EXPECT_EQ(view.SendMessage(WM_SETRULERPARA, reinterpret_cast<WPARAM>(&para), 0), 1);
    EXPECT_DOUBLE_EQ(view.GetHorzRuler().GetScale(), 1.0); // a scale of 0 counts as 1
    EXPECT_DOUBLE_EQ(view.GetHorzRuler().GetOrigin(), -12.5);
    EXPECT_DOUBLE_EQ(view.GetVertRuler().GetOrigin(), 40);

    CDPoint cursor(33, 44);
    EXPECT_EQ(view.SendMessage(WM_SETCOORDINATE, reinterpret_cast<WPARAM>(&cursor), 0), 1);
    EXPECT_DOUBLE_EQ(view.GetHorzRuler().GetCurPos(), 33);
    EXPECT_DOUBLE_EQ(view.GetVertRuler().GetCurPos(), 44);
}

TEST_F(RulerViewTest, PreviousViewPutsTheBarsBack) {
    RulerTestView& view = MakeRulerView();
    int low = 0, high = 0;
    // The initial update has already recorded the fit, so this zoom is a later state and one step
    // back returns to the fit.
    ASSERT_TRUE(view.ResetbyPointFix(CDPoint(150, 100), 4.0));
    view.GetHorzScroll().GetScrollRange(&low, &high);
    const int zoomedMax = high;
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMPREV, 0);
    EXPECT_LT(view.GetScale(), 4.0);
    // The bars show the restored view (the margins of the zoom are kept by the history step).
    const CDRect visible = view.GetClientPageRect();
    // Read after the step back, because the extent includes the margins that the zoom left behind.
    const CDSize total = view.GetViewSizes();
    const int expected = CRulerScrllFrame::ScrollMax(total.cx, visible.Width() / 30);
    view.GetHorzScroll().GetScrollRange(&low, &high);
    EXPECT_NE(high, zoomedMax);
    EXPECT_EQ(high, expected);
    // Repeats the bar's own calculation: the left edge's share of the extent, cut to a whole step.
    // A left edge below 0, where the margin shows, is held at position 0.
    EXPECT_EQ(view.GetHorzScroll().GetScrollPos(),
              std::clamp((int)(expected * visible.left / total.cx), 0, expected));
}

// ---- the zoom ratio bar

class ZoomBarTest : public MainFrameTest {
protected:
    // The frame has to exist before the bar, since CreateOwn returns 0 without a parent.
    void SetUp() override {
        MainFrameTest::SetUp();
        MakeFrame();
        ASSERT_EQ(m_bar.CreateOwn(m_frame), 1);
    }
    // The child and the bar were made under the frame, so both go before the base class tears
    // down.
    void TearDown() override {
        m_child.reset();
        m_bar.DestroyWindow();
        MainFrameTest::TearDown();
    }
    // The child frame creates the view from the class named in the context and keeps it as its
    // first pane. The returned pointer is null if that view is of another class, and is good only
    // while m_child lives.
    RecordingView* OpenChild() {
        m_child = std::make_unique<CMDIChildWnd>();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(RecordingView);
        EXPECT_TRUE(m_child->LoadFrame(0, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, m_frame, &context));
        m_child->InitialUpdateFrame(nullptr, TRUE);
        m_child->MoveWindow(0, 0, 600, 400);
        return DYNAMIC_DOWNCAST(RecordingView, m_child->GetDlgItem(AFX_IDW_PANE_FIRST));
    }
    // Setting the text alone does nothing; the bar reads the entry when Return is pressed.
    void Type(const char* text) {
        m_bar.GetRatioBox().SetWindowText(text);
        winport::user::PressKey(m_bar.GetRatioBox().m_hWnd, VK_RETURN);
    }
    std::string BoxText() {
        CString text;
        m_bar.GetRatioBox().GetWindowText(text);
        return (const char*)text;
    }
    std::string Item(int i) {
        CString text;
        m_bar.GetRatioBox().GetLBText(i, text);
        return (const char*)text;
    }

    CZoomToolBar m_bar;
    std::unique_ptr<CMDIChildWnd> m_child;
};

TEST_F(ZoomBarTest, BarButtonsAndRatioBox) {
    EXPECT_EQ(m_bar.GetDlgCtrlID(), (int)ZOOMBAR_ID);
    EXPECT_FALSE(m_bar.GetStyle() & WS_VISIBLE);
    CString title;
    m_bar.GetWindowText(title);
    EXPECT_STREQ(title, "Zoom");
    UINT id = 0, style = 0;
    int width = 0;
    m_bar.GetButtonInfo(ZOOMBAR_RATIO_BUTTON, id, style, width);
    // The button is a separator that merely keeps room in the bar; the ratio box is a child window
    // laid over it, so their left edges must agree.
    EXPECT_EQ(id, ZOOMBAR_RATIO_ID);
    EXPECT_TRUE(style & TBBS_SEPARATOR);
    EXPECT_EQ(width, ZOOMBAR_RATIO_WIDTH);
    CComboBox& box = m_bar.GetRatioBox();
    EXPECT_EQ(box.GetParent(), &m_bar);
    EXPECT_TRUE(box.GetStyle() & WS_VISIBLE);
    CRect item, placed;
    m_bar.GetItemRect(ZOOMBAR_RATIO_BUTTON, &item);
    box.GetWindowRect(&placed);
    m_bar.ScreenToClient(&placed);
    EXPECT_EQ(placed.left, item.left);
    ASSERT_EQ(box.GetCount(), 14);
    // The item data holds the bare percentage and the text adds the sign, so a choice needs no
    // parsing of the text.
    const int ratios[] = {1, 2, 5, 10, 20, 25, 50, 100, 150, 200, 250, 400, 500, 800};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ((int)box.GetItemData(i), ratios[i]);
        EXPECT_EQ(Item(i), std::to_string(ratios[i]) + "%");
    }
    // 137 is not among the listed ratios; the box shows it nevertheless.
    m_bar.ShowCurrRatio(137);
    EXPECT_EQ(BoxText(), "137%");

    CZoomToolBar unmade;
    EXPECT_EQ(unmade.CreateOwn(nullptr), 0);
}

TEST_F(ZoomBarTest, TypedRatiosZoomTheActiveView) {
    RecordingView* view = OpenChild();
    ASSERT_NE(view, nullptr);

    Type("75");
    // A ratio not yet listed is put in at the top and selected, then sent to the view: 14 entries
    // become 15.
    ASSERT_EQ(m_bar.GetRatioBox().GetCount(), 15);
    EXPECT_EQ(Item(0), "75%");
    EXPECT_EQ(m_bar.GetRatioBox().GetItemData(0), 75u);
    EXPECT_EQ(m_bar.GetRatioBox().GetCurSel(), 0);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.75);

    Type("75%");
    // Parsed to 75 again, which is already listed: no second entry, but the view is told once
    // more.
    EXPECT_EQ(m_bar.GetRatioBox().GetCount(), 15);
    // Take leaves its record in place, so the counts here and below are running totals: 2, then 3,
    // then still 3.
    EXPECT_EQ(view->Take(WM_VIEWZOOMRATIO).size(), 2u);

    // The view refuses a scale above 512 and stays as it is.
    Type("60000");
    auto sent = view->Take(WM_VIEWZOOMRATIO);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back().wParam, 60000u);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.75);
    // The bar lists the ratio without regard to the view's refusal, so the box reads 60000% while
    // the scale stays at 0.75.
    EXPECT_EQ(Item(0), "60000%");

    // Entries that are no ratio put the current one back and send nothing.
    for (const char* bad : {"0", "-20", "abc", "", "99999999999999999"}) {
        Type(bad);
        EXPECT_EQ(BoxText(), "60000%") << bad;
        EXPECT_EQ(view->Take(WM_VIEWZOOMRATIO).size(), 3u) << bad;
        EXPECT_EQ(m_bar.GetRatioBox().GetCount(), 16) << bad;
    }

    // Choosing an entry zooms too.
    winport::user::Select(&m_bar, ZOOMBAR_RATIO_ID, 9); // 100% below the two typed ones
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
}

// With no child open there is no view to zoom, yet choosing and typing still update the list and
// the text.
TEST_F(ZoomBarTest, WithoutAChildOnlyTheBoxChanges) {
    winport::user::Select(&m_bar, ZOOMBAR_RATIO_ID, 3);
    EXPECT_EQ(m_bar.GetRatioBox().GetCurSel(), 3);
    Type("40");
    EXPECT_EQ(Item(0), "40%");
    EXPECT_EQ(BoxText(), "40%");
}

// Leading blanks are skipped and anything after the digits is ignored. Accepted values run from 1
// to 2147483647, the largest int; one more is refused instead of wrapping round.
TEST(ZoomBarParse, LeadingNumbers) {
    const struct {
        const char* text;
        bool ok;
        int percent;
    } cases[] = {{"75", true, 75},
                 {"75%", true, 75},
                 {" 12abc", true, 12},
                 {"0", false, 0},
                 {"-5", false, 0},
                 {"%", false, 0},
                 {"2147483647", true, 2147483647},
                 {"2147483648", false, 0},
                 {"123456789012345678", false, 0}};
    for (const auto& c : cases) {
        int percent = 0;
        EXPECT_EQ(CZoomToolBar::ParseRatio(c.text, percent), c.ok) << c.text;
        // The number is compared only after success; a refusal promises nothing about the output
        // value.
        if (c.ok) {
            EXPECT_EQ(percent, c.percent) << c.text;
        }
    }
}

} // namespace
