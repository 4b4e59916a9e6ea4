// The mouse capture: the window that loses it is told at once, with the window that takes it, and only
// when the holder really changes.
#include "winport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Logs every capture change it is told of, naming the new holder, and whether it could still see the
// capture state the change left behind.
class CaptureWindow : public CWnd {
public:
    CaptureWindow(std::vector<std::string>& log, std::map<HWND, std::string>& names, const char* name)
        : m_log(log), m_names(names), m_name(name) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CAPTURECHANGED) {
            const HWND to = (HWND)lParam;
            std::string entry = m_name + " lost to " + (to ? m_names[to] : std::string("none"));
            if (::GetCapture() != to)
                entry += " (capture not yet moved)";
            m_log.push_back(entry);
        }
        if (message == WM_DESTROY)
            m_log.push_back(m_name + " destroyed");
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<std::string>& m_log;
    std::map<HWND, std::string>& m_names;
    std::string m_name;
};

TEST(Capture, TheWindowLosingTheCaptureIsTold) {
    std::vector<std::string> log;
    std::map<HWND, std::string> names;
    CaptureWindow parent(log, names, "parent"), a(log, names, "a"), b(log, names, "b");
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(100, 10, 150, 50), &parent, 2));
    names = {{parent.m_hWnd, "parent"}, {a.m_hWnd, "a"}, {b.m_hWnd, "b"}};
    CaptureWindow* byName[] = {&parent, &a, &b};
    auto window = [&](const std::string& name) -> CWnd* {
        for (CaptureWindow* w : byName)
            if (names[w->m_hWnd] == name)
                return w;
        return nullptr;
    };

    struct Case {
        const char* name;
        const char* holder;         // who holds the capture before the step; "" for nobody
        std::function<HWND()> step; // returns what the call returned
        const char* returned;       // the previous holder the call reports; nullptr where it returns BOOL
        std::vector<std::string> told;
        const char* after; // the holder afterwards
    } cases[] = {
        {"taken by another window", "a", [&] { return ::SetCapture(b.m_hWnd); }, "a", {"a lost to b"}, "b"},
        {"taken by the parent",
         "a",
         [&] { return ::SetCapture(parent.m_hWnd); },
         "a",
         {"a lost to parent"},
         "parent"},
        {"taken by the window holding it", "a", [&] { return ::SetCapture(a.m_hWnd); }, "a", {}, "a"},
        {"taken when nobody holds it", "", [&] { return ::SetCapture(a.m_hWnd); }, "", {}, "a"},
        {"released",
         "a",
         [&] { return (HWND)(UINT_PTR)::ReleaseCapture(); },
         nullptr,
         {"a lost to none"},
         ""},
        {"released when nobody holds it",
         "",
         [&] { return (HWND)(UINT_PTR)::ReleaseCapture(); },
         nullptr,
         {},
         ""},
        {"taken by the class library's call",
         "b",
         [&] { return a.SetCapture()->GetSafeHwnd(); },
         "b",
         {"b lost to a"},
         "a"},
    };
    for (const Case& c : cases) {
        ::ReleaseCapture();
        if (*c.holder)
            ::SetCapture(window(c.holder)->m_hWnd);
        log.clear();
        const HWND returned = c.step();
        if (c.returned) {
            EXPECT_EQ(returned, *c.returned ? window(c.returned)->m_hWnd : nullptr) << c.name;
        }
        EXPECT_EQ(log, c.told) << c.name;
        EXPECT_EQ(::GetCapture(), *c.after ? window(c.after)->m_hWnd : nullptr) << c.name;
    }

    // A holder that goes lets the capture go before it is destroyed; its parent going takes it along.
    ::SetCapture(b.m_hWnd);
    log.clear();
    b.DestroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"b lost to none", "b destroyed"}));
    EXPECT_EQ(::GetCapture(), nullptr);

    ::SetCapture(a.m_hWnd);
    log.clear();
    parent.DestroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"parent destroyed", "a lost to none", "a destroyed"}));
    EXPECT_EQ(::GetCapture(), nullptr);
    log.clear();
    EXPECT_EQ(::ReleaseCapture(), TRUE);
    EXPECT_TRUE(log.empty());
}

// A window told that it lost the capture may take it back at once: the layer holds no lock while it tells.
TEST(Capture, ALoserMayTakeTheCaptureBack) {
    class Stubborn : public CWnd {
    public:
        int told = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_CAPTURECHANGED && ++told == 1)
                SetCapture();
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } stubborn;
    CWnd other;
    ASSERT_TRUE(stubborn.CreateEx(0, nullptr, "s", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    stubborn.SetCapture();
    other.SetCapture();
    EXPECT_EQ(stubborn.told, 1);
    EXPECT_EQ(::GetCapture(), stubborn.m_hWnd);
    stubborn.DestroyWindow();
    EXPECT_EQ(stubborn.told, 2);
    EXPECT_EQ(::GetCapture(), nullptr);
    other.DestroyWindow();
}

} // namespace
