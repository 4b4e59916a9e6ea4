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

// Records every mouse message with its key flags, and the cursor position and Shift state it saw.
class FlagWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CONTEXTMENU)
            log.push_back("menu " + std::to_string(wParam == (WPARAM)m_hWnd) + " " +
                          std::to_string((short)LOWORD(lParam)) + "," +
                          std::to_string((short)HIWORD(lParam)));
        if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) {
            POINT cursor{};
            GetCursorPos(&cursor);
            log.push_back(std::to_string(message) + " " + std::to_string(LOWORD(wParam)) + " " +
                          std::to_string((short)HIWORD(wParam)) + " " +
                          std::to_string((short)LOWORD(lParam)) + "," +
                          std::to_string((short)HIWORD(lParam)) + " @" + std::to_string(cursor.x) + "," +
                          std::to_string(cursor.y) + (GetKeyState(VK_SHIFT) < 0 ? " shift" : ""));
            if (message == WM_MOUSEWHEEL)
                return 7;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> log;
};

TEST(MouseInput, DragsCarryTheirButtonAndKeysAndTheWheelItsDeltaAtTheScreenPoint) {
    FlagWindow w;
    ASSERT_TRUE(
        w.CreateEx(0, nullptr, "w", WS_OVERLAPPED | WS_VISIBLE, CRect(100, 50, 300, 150), nullptr, 0));
    const auto entry = [](UINT msg, UINT flags, int high, int x, int y, int cx, int cy, bool shift) {
        return std::to_string(msg) + " " + std::to_string(flags) + " " + std::to_string(high) + " " +
               std::to_string(x) + "," + std::to_string(y) + " @" + std::to_string(cx) + "," +
               std::to_string(cy) + (shift ? " shift" : "");
    };
    winport::user::DragAt(w.m_hWnd, {10, 20}, {30, 25}, MK_MBUTTON, MK_SHIFT);
    EXPECT_EQ(w.log, (std::vector<std::string>{
                         entry(WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, 0, 10, 20, 110, 70, true),
                         entry(WM_MOUSEMOVE, MK_MBUTTON | MK_SHIFT, 0, 30, 25, 130, 75, true),
                         entry(WM_MBUTTONUP, MK_SHIFT, 0, 30, 25, 130, 75, true)}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // let go afterwards

    // A right click without moving: down, up and the context menu at the screen point.
    w.log.clear();
    winport::user::DragAt(w.m_hWnd, {5, 6}, {5, 6}, MK_RBUTTON, MK_CONTROL);
    EXPECT_EQ(w.log, (std::vector<std::string>{
                         entry(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 0, 5, 6, 105, 56, false),
                         entry(WM_RBUTTONUP, MK_CONTROL, 0, 5, 6, 105, 56, false), "menu 1 105,56"}));

    w.log.clear();
    EXPECT_EQ(winport::user::WheelAt(w.m_hWnd, {40, 30}, -240, MK_CONTROL), 7);
    EXPECT_EQ(w.log,
              (std::vector<std::string>{entry(WM_MOUSEWHEEL, MK_CONTROL, -240, 140, 80, 140, 80, false)}));
}

} // namespace
