// Message maps, dispatch order, queues across threads and timers on the fake clock.
#include "winport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <functional>
#include <new>
#include <string>
#include <thread>

namespace {

#define UM_PING (WM_APP + 1)
#define UM_BASEONLY (WM_APP + 2)

// Handlers append a token ending in a semicolon, so one string comparison checks both which of
// them ran and in what order. Tests clear it right before the step they measure, which keeps out
// whatever window creation or an earlier step logged.
std::string g_log;

class BaseWnd : public CWnd {
public:
    afx_msg void OnSize(UINT, int cx, int cy) { g_log += "base-size " + std::to_string(cx) + "x" + std::to_string(cy) + ";"; }
    afx_msg void OnCmd100() { g_log += "base-100;"; }
    afx_msg void OnCmd101() { g_log += "base-101;"; }
    afx_msg LRESULT OnBaseOnly(WPARAM w, LPARAM) { g_log += "base-only;"; return (LRESULT)w * 2; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_WM_SIZE()
ON_COMMAND(100, &BaseWnd::OnCmd100)
ON_COMMAND(101, &BaseWnd::OnCmd101)
ON_MESSAGE(UM_BASEONLY, &BaseWnd::OnBaseOnly)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
public:
    afx_msg void OnCmd100() { g_log += "derived-100;"; }
    afx_msg void OnRange(UINT id) { g_log += "range-" + std::to_string(id) + ";"; }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) {
        g_log += "ping;";
        pingThread = GetCurrentThreadId();
        return (LRESULT)(w + l);
    }
    afx_msg void OnTimer(UINT_PTR id) { ++ticks[id]; }
    afx_msg void OnClicked() { g_log += "clicked-7;"; }
    afx_msg void OnNotifyClick(NMHDR* hdr, LRESULT* result) {
        g_log += "notify-" + std::to_string(hdr->idFrom) + ";";
        *result = 5;
    }
    DWORD pingThread = 0;
    std::map<UINT_PTR, int> ticks;
    DECLARE_MESSAGE_MAP()
};

// Naming BaseWnd as the base links the two maps: an entry missing here, such as command 101 or
// WM_SIZE, is looked up there next. Command 100 stands in both maps and the search stops at this
// one. The range takes in both ends, 200 and 209.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_COMMAND(100, &DerivedWnd::OnCmd100)
ON_COMMAND_RANGE(200, 209, &DerivedWnd::OnRange)
ON_MESSAGE(UM_PING, &DerivedWnd::OnPing)
ON_WM_TIMER()
ON_BN_CLICKED(7, &DerivedWnd::OnClicked)
ON_NOTIFY(NM_CLICK, 8, &DerivedWnd::OnNotifyClick)
END_MESSAGE_MAP()

// A child control that handles its own click first and, by returning FALSE, lets the parent see it too.
class ReflectingButton : public CButton {
public:
    afx_msg BOOL OnReflectedClick() { g_log += "child-reflect;"; return FALSE; }
    DECLARE_MESSAGE_MAP()
};

// The EX form makes the handler's BOOL count. With plain ON_CONTROL_REFLECT, MFC treats the
// notification as handled by the child, and the parent's entry for button 7 would not run.
BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, &ReflectingButton::OnReflectedClick)
END_MESSAGE_MAP()

struct Case {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* log;
    // For WM_COMMAND, 1 means an entry handled it and 0 that none did; a user message gives its
    // handler's value, 2 + 3 = 5 for the ping; the void WM_SIZE handler leaves 0.
    LRESULT result;
};

TEST(MessageMap, DerivedEntriesHideBaseEntriesAndTheRestFallsThrough) {
    DerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));
    const Case cases[] = {
        {"derived command hides base", WM_COMMAND, 100, 0, "derived-100;", 1},
        {"base command reached through the chain", WM_COMMAND, 101, 0, "base-101;", 1},
        {"command range", WM_COMMAND, 205, 0, "range-205;", 1},
        {"command outside every entry", WM_COMMAND, 300, 0, "", 0},
        {"user message of the derived class", UM_PING, 2, 3, "ping;", 5},
        {"user message only the base lists", UM_BASEONLY, 21, 0, "base-only;", 42},
        {"base WM_SIZE handler", WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40), "base-size 30x40;", 0},
    };
    for (const Case& c : cases) {
        g_log.clear();
        LRESULT r = w.SendMessage(c.msg, c.wp, c.lp);
        EXPECT_EQ(g_log, c.log) << c.name;
        EXPECT_EQ(r, c.result) << c.name;
    }
    // Unhandled messages reach the default procedure: the text is kept by the window.
    w.SendMessage(WM_SETTEXT, 0, (LPARAM) "new title");
    CString t;
    w.GetWindowText(t);
    EXPECT_STREQ(t, "new title");
}

TEST(MessageMap, ControlNotificationsAreReflectedToTheChildFirst) {
    DerivedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    ReflectingButton button;
    ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(1, 1, 50, 20), &parent, 7));
    g_log.clear();
    button.Click();
    EXPECT_EQ(g_log, "child-reflect;clicked-7;");

    g_log.clear();
    NMHDR hdr{button.m_hWnd, 8, NM_CLICK};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 8, (LPARAM)&hdr), 5);
    EXPECT_EQ(g_log, "notify-8;");
    // A disabled button ignores the click.
    g_log.clear();
    button.EnableWindow(FALSE);
    button.Click();
    EXPECT_EQ(g_log, "");
}

TEST(MessageQueue, PostedAndSentMessagesFromAnotherThreadRunOnTheOwnersThread) {
    DerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "q", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    DWORD owner = GetCurrentThreadId();
    // Written by the worker and read here after join, which orders the two accesses, so it needs
    // no lock.
    LRESULT sent = 0;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            ::PostMessage(w.m_hWnd, WM_COMMAND, 200 + i, 0);
        sent = ::SendMessage(w.m_hWnd, UM_PING, 40, 2); // waits for the owner's pump
        ::PostMessage(w.m_hWnd, WM_COMMAND, 209, 0);
    });
    // Clearing after the worker has started loses nothing: its messages run on this thread, and
    // not before the loop below asks for them.
    g_log.clear();
    bool quit = false;
    // Command 209 is the worker's last message, so seeing it in the log means nothing more is to
    // come. GetMessage blocks while the queue is empty, and it is also where the worker's sent
    // call gets run; that call is not handed back as a MSG.
    while (!quit && g_log.find("range-209") == std::string::npos) {
        MSG msg;
        quit = !GetMessage(&msg, nullptr, 0, 0);
        if (!quit)
            DispatchMessage(&msg);
    }
    // Joining comes before the assertion because ASSERT_FALSE returns from the test, and
    // destroying a std::thread that is still joinable ends the program.
    worker.join();
    ASSERT_FALSE(quit);
    // Posted messages keep their order. A sent call runs before the posted messages waiting in the queue,
    // so where it falls among the first three depends on when the owner woke; it always precedes 209,
    // which the worker posted after its send returned.
    std::string posted = g_log;
    // Takes the five characters of "ping;" out wherever they fell, so "range-200;ping;range-201;"
    // becomes "range-200;range-201;". Were the token missing, find would give npos and erase would
    // throw.
    posted.erase(posted.find("ping;"), 5);
    EXPECT_EQ(posted, "range-200;range-201;range-202;range-209;");
    EXPECT_LT(g_log.find("ping;"), g_log.find("range-209"));
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(w.pingThread, owner);
}

TEST(MessageQueue, QuitEndsTheLoopAfterThePostedMessages) {
    DerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "q", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    w.PostMessage(WM_COMMAND, 201);
    // The quit is held back until the posted messages are gone, so command 201 still runs although
    // GetMessage is first called after this.
    PostQuitMessage(3);
    g_log.clear();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(g_log, "range-201;");
    // A window destroyed with messages still queued drops them.
    w.PostMessage(WM_COMMAND, 202);
    w.DestroyWindow();
    EXPECT_EQ(winport::PumpUntilIdle(), 0);
}

TEST(Timers, TicksFollowTheFakeClockAndStopWhenKilled) {
    winport::FakeClock clock(5000);
    DerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "t", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    w.SetTimer(1, 20, nullptr);
    w.SetTimer(3, 500, nullptr);
    // 1000 ms hold 1000 / 20 = 50 periods of timer 1 and 1000 / 500 = 2 of timer 3, counting a
    // tick that falls due at the very end of the span.
    winport::PumpFor(1000);
    EXPECT_EQ(w.ticks[1], 50);
    EXPECT_EQ(w.ticks[3], 2);
    w.KillTimer(1);
    winport::PumpFor(1000);
    EXPECT_EQ(w.ticks[1], 50);
    EXPECT_EQ(w.ticks[3], 4);
    // A busy thread that missed several periods gets one tick, not a burst.
    clock.Advance(2000);
    // Four periods of timer 3 passed in the jump, 2000 / 500, yet its count goes from 4 to 5.
    winport::PumpUntilIdle();
    EXPECT_EQ(w.ticks[3], 5);
    w.DestroyWindow();
    // Timer 3 was not killed, so the 0 below shows that destroying the window ended it.
    clock.Advance(2000);
    EXPECT_EQ(winport::PumpUntilIdle(), 0);
}

struct Tracker : CWnd {
    std::string name;
    // Has no default: it must point at a string before the window is destroyed, and that string
    // must outlive the window.
    std::string* out;
    afx_msg void OnDestroy() { *out += "destroy-" + name + ";"; }
    // In MFC the base call is what lets go of the handle; without it m_hWnd would not be null at
    // the end of the test.
    afx_msg void OnNcDestroy() { *out += "nc-" + name + ";"; CWnd::OnNcDestroy(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Tracker, CWnd)
ON_WM_DESTROY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(Windows, RelativesRectanglesAndDestructionOrder) {
    std::string order;
    Tracker top, child, grandchild;
    top.name = "top", child.name = "child", grandchild.name = "grand";
    top.out = child.out = grandchild.out = &order;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 70), &top, 5));
    ASSERT_TRUE(grandchild.Create(nullptr, "g", WS_CHILD, CRect(1, 2, 11, 12), &child, 6));
    EXPECT_EQ(top.GetDlgItem(5), &child);
    EXPECT_EQ(child.GetParent(), &top);
    CRect rc;
    // A child's rectangle counts from its parent's client area, here without a frame offset: 100 +
    // 10 + 1 = 111 across and 100 + 20 + 2 = 122 down.
    grandchild.GetWindowRect(rc);
    EXPECT_EQ(rc, CRect(111, 122, 121, 132));
    top.ScreenToClient(rc);
    EXPECT_EQ(rc, CRect(11, 22, 21, 32));
    // Visibility depends on the window and its ancestors: the grandchild was made without
    // WS_VISIBLE, and hiding top below makes child invisible though child itself is not told to
    // hide.
    EXPECT_FALSE(grandchild.IsWindowVisible());
    EXPECT_TRUE(child.IsWindowVisible());
    top.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    top.DestroyWindow();
    EXPECT_EQ(order, "destroy-top;destroy-child;destroy-grand;nc-grand;nc-child;nc-top;");
    EXPECT_EQ(child.m_hWnd, nullptr);
}

// ---- exceptions escaping a handler

#define UM_THROW (WM_APP + 3)

// Throws what it is told from a command, a message, a notification, a timer or its creation.
class ThrowingWnd : public CWnd {
public:
    std::function<void()> thrower;
    // Raised before the throw, so it shows the handler was entered even when the exception cut it
    // short.
    int calls = 0;
    afx_msg void OnSave() { ++calls, thrower(); }
    afx_msg LRESULT OnThrow(WPARAM, LPARAM) {
        ++calls, thrower();
        // Not reached when thrower throws; being nonzero, it cannot be mistaken for the 0 the
        // sender must get.
        return 7;
    }
    afx_msg void OnChanged(NMHDR*, LRESULT*) { ++calls, thrower(); }
    afx_msg void OnTimer(UINT_PTR) { ++calls, thrower(); }
    // Both conditions are needed to throw, so a window can carry a thrower and still be created.
    // Returning 0 lets creation go on.
    afx_msg int OnCreate(LPCREATESTRUCT) {
        if (thrower && createThrows)
            thrower();
        return 0;
    }
    afx_msg void OnPlain() { g_log += "plain;"; }
    bool createThrows = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ThrowingWnd, CWnd)
ON_COMMAND(300, &ThrowingWnd::OnSave)
ON_COMMAND(301, &ThrowingWnd::OnPlain)
ON_MESSAGE(UM_THROW, &ThrowingWnd::OnThrow)
ON_NOTIFY(NM_CLICK, 302, &ThrowingWnd::OnChanged)
ON_WM_TIMER()
ON_WM_CREATE()
END_MESSAGE_MAP()

// A class-library exception that leaves a command, a message, a notification or a timer ends at the window
// layer: the user sees what failed in a message box (nothing for a user exception, which its thrower told
// already), the sender gets 0 and the program goes on with the next message. A window whose creation
// throws is not created.
TEST(MessageDispatch, AnExceptionLeavingAHandlerIsReportedAndTheProgramGoesOn) {
    // The class-library exceptions are thrown as pointers, as MFC does, and the standard ones by
    // value, so both kinds of catch are exercised.
    const struct {
        const char* name;
        std::function<void()> thrower;
        const char* shown; // empty: no message box
    } throwers[] = {
        {"disk full", [] { throw new CFileException(CFileException::diskFull, -1, "R:\\JOB.dat"); },
         "R:\\JOB.dat: the disk is full."},
        {"archive", [] { AfxThrowArchiveException(CArchiveException::badSchema, "a.tv6"); },
         "a.tv6: holds an object of an unexpected version."},
        {"memory", [] { AfxThrowMemoryException(); }, "There is not enough memory to finish the operation."},
        {"user", [] { AfxThrowUserException(); }, ""},
        {"out of memory", [] { throw std::bad_alloc(); },
         "There is not enough memory to finish the operation."},
        {"a library's refusal", [] { throw std::range_error("a place at 5e+14 mm lies past the reach"); },
         "a place at 5e+14 mm lies past the reach"},
    };
    winport::FakeClock clock(1000);
    for (const auto& t : throwers) {
        ThrowingWnd w;
        w.thrower = t.thrower;
        ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0)) << t.name;
        NMHDR hdr{w.m_hWnd, 302, (UINT)NM_CLICK};
        // Each route is arranged to give 0 when things go right and to enter a throwing handler
        // once. The lambdas hold w and hdr by reference and so must not outlive this round.
        const std::function<LRESULT()> sends[] = {
            [&] { return w.SendMessage(WM_COMMAND, 300); },
            [&] { return w.SendMessage(UM_THROW, 1, 2); },
            [&] { return w.SendMessage(WM_NOTIFY, 302, (LPARAM)&hdr); },
            [&] {
                w.PostMessage(WM_COMMAND, 300);
                return (LRESULT)winport::PumpUntilIdle() - 1; // one message ran
            },
            [&] {
                w.SetTimer(1, 10, nullptr);
                // A 10 ms period pumped for 10 ms gives one tick, so calls rises by one here as on
                // the other routes.
                winport::PumpFor(10);
                w.KillTimer(1);
                return (LRESULT)0;
            },
        };
        int k = 0;
        for (const auto& send : sends) {
            winport::user::ClearMessageBoxes();
            const int before = w.calls;
            EXPECT_EQ(send(), 0) << t.name << " " << k;
            EXPECT_EQ(w.calls, before + 1) << t.name << " " << k;
            const auto boxes = winport::user::MessageBoxes();
            if (*t.shown) {
                ASSERT_EQ(boxes.size(), 1u) << t.name << " " << k;
                EXPECT_EQ(boxes[0].text, t.shown) << t.name << " " << k;
                EXPECT_TRUE(boxes[0].type & MB_ICONEXCLAMATION) << t.name << " " << k;
            } else {
                EXPECT_TRUE(boxes.empty()) << t.name << " " << k;
            }
            // The window and the program go on.
            g_log.clear();
            EXPECT_NE(w.SendMessage(WM_COMMAND, 301), 0);
            EXPECT_EQ(g_log, "plain;") << t.name << " " << k;
            ++k;
        }
        w.DestroyWindow();

        // The throw now comes inside CreateEx, so the caller sees a plain failure and a null
        // handle instead of an exception.
        ThrowingWnd refused;
        refused.thrower = t.thrower;
        refused.createThrows = true;
        EXPECT_FALSE(refused.CreateEx(0, nullptr, "r", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0))
            << t.name;
        EXPECT_EQ(refused.m_hWnd, nullptr) << t.name;
    }
    winport::user::ClearMessageBoxes();
}

} // namespace
