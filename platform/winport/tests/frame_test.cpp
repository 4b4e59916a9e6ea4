// Frames and views: the layout of docked bars around the first pane, the active MDI child as children
// come and go, a destroyed view leaving its frame, status-bar messages; keyboard layouts.
#include "winport.h"

#include <gtest/gtest.h>

namespace {

// Counts activations up and deactivations down, so a value of 1 means one more activation than
// deactivations.
class PlainView : public CView {
public:
    int activations = 0;
    void OnDraw(CDC*) override {}
    void OnActivateView(BOOL bActivate, CView*, CView*) override { activations += bActivate ? 1 : -1; }
};

// Gives a window's rectangle in its parent's client coordinates, so expectations don't depend on
// where the frame stands on the screen. The window must have a parent.
CRect ChildRect(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    w.GetParent()->ScreenToClient(&r);
    return r;
}

TEST(Frame, BarsDockAlongTheEdgesAndThePaneFillsTheRest) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(&frame));
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    const UINT indicators[] = {ID_SEPARATOR, 100};
    status.SetIndicators(indicators, 2);
    PlainView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                            AFX_IDW_PANE_FIRST));
    frame.RecalcLayout();
    // The bars take 26 at the top and 20 at the bottom, which leaves the pane 26..280 of the 300.
    // The rectangles span the full 400 by 300 the frame was created with, so its caption and
    // borders take no room here.
    EXPECT_EQ(ChildRect(tools), CRect(0, 0, 400, 26));
    EXPECT_EQ(ChildRect(status), CRect(0, 280, 400, 300));
    EXPECT_EQ(ChildRect(view), CRect(0, 26, 400, 280));

    // A hidden bar gives its room back; a floating one takes none; docking left uses its width.
    frame.ShowControlBar(&status, FALSE, FALSE);
    EXPECT_EQ(ChildRect(view), CRect(0, 26, 400, 300));
    frame.FloatControlBar(&tools, CPoint(50, 50));
    EXPECT_TRUE(tools.IsFloating());
    EXPECT_EQ(ChildRect(view), CRect(0, 0, 400, 300));
    // The frame allows every side but the bar only the left, so DockControlBar, called without a
    // side, has to put it there.
    frame.EnableDocking(CBRS_ALIGN_ANY);
    tools.EnableDocking(CBRS_ALIGN_LEFT);
    // Sets the width that docking then uses: the bar keeps its 100, is stretched from 26 to the
    // full height of 300, and the pane starts at x = 100.
    tools.MoveWindow(0, 0, 100, 26);
    frame.DockControlBar(&tools);
    EXPECT_FALSE(tools.IsFloating());
    EXPECT_EQ(tools.GetDockingFrame(), &frame);
    EXPECT_EQ(ChildRect(tools), CRect(0, 0, 100, 300));
    EXPECT_EQ(ChildRect(view), CRect(100, 0, 400, 300));

    // Status text goes to the first pane, also from a message.
    frame.ShowControlBar(&status, TRUE, FALSE);
    frame.SetMessageText("ready");
    EXPECT_EQ(status.GetPaneText(0), "ready");
    frame.SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM) "busy");
    EXPECT_EQ(status.GetPaneText(0), "busy");
}

TEST(Frame, ActiveViewIsForgottenWhenTheViewGoes) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main"));
    // The test owns the view: DestroyWindow ends only the window, and the object is freed by the
    // delete below. The frame must have dropped its pointer by then, or it would be left pointing
    // at freed memory.
    auto* view = new PlainView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
    EXPECT_EQ(view->GetParentFrame(), &frame);
    frame.SetActiveView(view);
    EXPECT_EQ(view->activations, 1);
    EXPECT_EQ(frame.GetActiveView(), view);
    view->DestroyWindow();
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    delete view;
}

TEST(Frame, MdiChildrenTakeTurnsAsActiveChild) {
    CMDIFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main"));
    ASSERT_NE(frame.m_hWndMDIClient, nullptr);
    EXPECT_EQ(frame.MDIGetActive(), nullptr);
    EXPECT_EQ(frame.GetActiveFrame(), &frame);

    CMDIChildWnd first, second, third;
    ASSERT_TRUE(first.Create(nullptr, "1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CFrameWnd::rectDefault, &frame));
    ASSERT_TRUE(second.Create(nullptr, "2", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CFrameWnd::rectDefault, &frame));
    EXPECT_EQ(frame.MDIGetActive(), &second);
    EXPECT_EQ(frame.GetActiveFrame(), &second);
    // With two children, the next after the second is the first again.
    frame.MDINext();
    EXPECT_EQ(frame.MDIGetActive(), &first);
    // Puts the second child back in front, so that it is the one expected to take over when the
    // third goes.
    frame.MDIActivate(&second);

    // The main window stands in when no frame is named.
    {
        // The application object lives only in this block, and its main window is cleared before
        // it ends, so the orphan at the end of the test finds no frame to fall back on.
        CWinApp app;
        app.m_pMainWnd = &frame;
        EXPECT_TRUE(third.Create(nullptr, "3"));
        app.m_pMainWnd = nullptr;
    }
    EXPECT_EQ(frame.MDIGetActive(), &third);

    third.MDIDestroy();
    EXPECT_EQ(frame.MDIGetActive(), &second);
    // Destroying a child that is not active leaves the active one as it is.
    first.DestroyWindow();
    EXPECT_EQ(frame.MDIGetActive(), &second);
    second.DestroyWindow();
    EXPECT_EQ(frame.MDIGetActive(), nullptr);

    // A child made without a multiple-document frame fails.
    CMDIChildWnd orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "x"));
}

// Makes a handle from a bare number; it is only compared, never followed as a pointer.
HKL Layout(UINT_PTR id) {
    return reinterpret_cast<HKL>(id);
}

TEST(KeyboardLayouts, ActivationReordersOnlyWhenAsked) {
    winport::SetKeyboardLayouts({Layout(0x04090409), Layout(0x08040804), Layout(0x04040404)});
    // A count of 0 with no buffer asks only for the number of layouts.
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 3);
    EXPECT_EQ(GetKeyboardLayout(0), Layout(0x04090409));

    // The return value is the layout active before the call. Without KLF_REORDER the list keeps
    // its order, so its head is still the first layout though the third is now active.
    EXPECT_EQ(ActivateKeyboardLayout(Layout(0x04040404), 0), Layout(0x04090409));
    HKL list[3];
    ASSERT_EQ(GetKeyboardLayoutList(3, list), 3);
    EXPECT_EQ(list[0], Layout(0x04090409));

    // The activated layout moves to the head and the others shift down: 0804 first, then 0409.
    ActivateKeyboardLayout(Layout(0x08040804), KLF_REORDER);
    ASSERT_EQ(GetKeyboardLayoutList(3, list), 3);
    EXPECT_EQ(list[0], Layout(0x08040804));
    EXPECT_EQ(list[1], Layout(0x04090409));
    EXPECT_EQ(GetKeyboardLayout(0), Layout(0x08040804));

    // A layout that isn't in the list is refused with null, and the active one stays.
    EXPECT_EQ(ActivateKeyboardLayout(Layout(0x12345678), 0), nullptr);
    EXPECT_EQ(GetKeyboardLayout(0), Layout(0x08040804));
    // With an empty list there is no active layout, and HKL_NEXT has nothing to move to.
    winport::SetKeyboardLayouts({});
    EXPECT_EQ(GetKeyboardLayout(0), nullptr);
    EXPECT_EQ(ActivateKeyboardLayout(Layout(HKL_NEXT), 0), nullptr);
}

} // namespace
