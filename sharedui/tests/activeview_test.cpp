// The active view through the main frame or its active MDI child, and the keyboard layout switch.
#include "sharedui.h"

#include <gtest/gtest.h>

namespace {

class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// Makes a view the first pane of parent.
void AddPane(CWnd& pane, CWnd& parent) {
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent,
                            AFX_IDW_PANE_FIRST));
}

TEST(ActiveView, MainFrameViewFirstThenTheActiveChildsPane) {
    CWinApp app;
    EXPECT_EQ(MorGetActiveView(), nullptr); // no main window

    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main"));
    app.m_pMainWnd = &frame;
    EXPECT_EQ(MorGetActiveView(), nullptr); // a single-document frame without an active view
    PlainView view;
    AddPane(view, frame);
    frame.SetActiveView(&view);
    EXPECT_EQ(MorGetActiveView(), &view);

    CMDIFrameWnd mdi;
    ASSERT_TRUE(mdi.Create(nullptr, "mdi"));
    app.m_pMainWnd = &mdi;
    EXPECT_EQ(MorGetActiveView(), nullptr); // no child
    CMDIChildWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, "1", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                             CFrameWnd::rectDefault, &mdi));
    PlainView firstView;
    AddPane(firstView, first);
    EXPECT_EQ(MorGetActiveView(), &firstView);

    // A child whose first pane is no view gives none.
    ASSERT_TRUE(second.Create(nullptr, "2", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CFrameWnd::rectDefault, &mdi));
    CWnd notAView;
    AddPane(notAView, second);
    EXPECT_EQ(MorGetActiveView(), nullptr);

    // The main frame's own active view comes before its children.
    PlainView mainView;
    ASSERT_TRUE(mainView.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &mdi, 0xE910));
    mdi.SetActiveView(&mainView);
    EXPECT_EQ(MorGetActiveView(), &mainView);
    mdi.SetActiveView(nullptr);

    second.DestroyWindow();
    EXPECT_EQ(MorGetActiveView(), &firstView);
    app.m_pMainWnd = nullptr;
}

HKL Layout(UINT_PTR id) {
    return reinterpret_cast<HKL>(id);
}

std::vector<HKL> Installed() {
    std::vector<HKL> list(GetKeyboardLayoutList(0, nullptr));
    GetKeyboardLayoutList((int)list.size(), list.data());
    return list;
}

TEST(ActiveKeyboardLayout, SwitchesOnlyWhenTheLanguageIsNotActive) {
    const HKL english = Layout(0x04090409), simplified = Layout(0x08040804), traditional = Layout(0x04040404);
    winport::SetKeyboardLayouts({english, simplified, traditional});

    ActiveKeyboard(4); // the first layout of language 4, moved to the head
    EXPECT_EQ(GetKeyboardLayout(0), simplified);
    EXPECT_EQ(Installed(), (std::vector<HKL>{simplified, english, traditional}));

    // Language 4 is active through another layout: nothing changes.
    ActivateKeyboardLayout(traditional, 0);
    ActiveKeyboard(4);
    EXPECT_EQ(GetKeyboardLayout(0), traditional);
    EXPECT_EQ(Installed(), (std::vector<HKL>{simplified, english, traditional}));

    ActiveKeyboard(0x11); // not installed
    EXPECT_EQ(GetKeyboardLayout(0), traditional);
    ActiveKeyboard(9);
    EXPECT_EQ(GetKeyboardLayout(0), english);
    EXPECT_EQ(Installed().front(), english);

    winport::SetKeyboardLayouts({});
    ActiveKeyboard(9);
    EXPECT_EQ(GetKeyboardLayout(0), nullptr);
}

} // namespace
