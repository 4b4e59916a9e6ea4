// Mouse presses of the scriptable user: routed to the capture holder, past disabled and hidden children,
// and through the pre-translation path of the window's parents.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the mouse messages it receives, and those its pre-translation sees for itself and its children.
class MouseWindow : public CWnd {
public:
    explicit MouseWindow(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
            m_log.push_back(m_name + " sees " + std::to_string((short)LOWORD(pMsg->lParam)) + "," +
                            std::to_string((short)HIWORD(pMsg->lParam)));
        return FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN)
            m_log.push_back(m_name + " down");
        if (message == WM_LBUTTONUP)
            m_log.push_back(m_name + " up");
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(MouseInput, PressesGoToTheCaptureHolderOrPastDisabledChildren) {
    std::vector<std::string> log;
    MouseWindow parent(log, "parent"), a(log, "a"), b(log, "b");
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(100, 10, 150, 50), &parent, 2));

    EXPECT_EQ(winport::user::MouseDown(a.m_hWnd, {5, 6}), a.m_hWnd);
    EXPECT_EQ(log, (std::vector<std::string>{"a sees 5,6", "parent sees 5,6", "a down"}));

    // b holds the capture: a release over a reaches b, in b's coordinates.
    log.clear();
    b.SetCapture();
    EXPECT_EQ(winport::user::MouseUp(a.m_hWnd, {5, 6}), b.m_hWnd);
    EXPECT_EQ(log, (std::vector<std::string>{"b sees -85,6", "parent sees -85,6", "b up"}));
    ReleaseCapture();

    // A disabled or hidden child gets no mouse input: its parent does.
    log.clear();
    a.EnableWindow(FALSE);
    EXPECT_EQ(winport::user::MouseDown(a.m_hWnd, {5, 6}), parent.m_hWnd);
    b.ShowWindow(SW_HIDE);
    EXPECT_EQ(winport::user::MouseUp(b.m_hWnd, {1, 1}), parent.m_hWnd);
    EXPECT_EQ(log, (std::vector<std::string>{"parent sees 15,16", "parent down", "parent sees 101,11",
                                             "parent up"}));

    parent.DestroyWindow();
    EXPECT_EQ(winport::user::MouseDown(a.m_hWnd, {1, 1}), nullptr);
}

} // namespace
