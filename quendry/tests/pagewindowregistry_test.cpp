#include "common/pagewindowregistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A station window as the registry sees it: it takes every posted text it receives, as a receiver must.
class SinkWnd : public CWnd {
public:
    SinkWnd() { CreateEx(0, nullptr, "sink", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~SinkWnd() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> lines;
    std::vector<std::pair<WPARAM, LPARAM>> updates; // lParam as received; texts are taken by the test

protected:
    LRESULT OnLogText(WPARAM, LPARAM text) {
        lines.push_back(TakePostedText(text));
        return 0;
    }
    LRESULT OnUpdateParam(WPARAM code, LPARAM value) {
        updates.emplace_back(code, value);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SinkWnd, CWnd)
ON_MESSAGE(UM_CNC_LOG_TEXT, &SinkWnd::OnLogText)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &SinkWnd::OnUpdateParam)
END_MESSAGE_MAP()

// The main dialog at 0 and pages at 1 to 3 (PageWindowCount 3).
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ClearStationWindows();
        PageWindowCount = 3;
        for (int i = 0; i <= 3; ++i) {
            windows.push_back(std::make_unique<SinkWnd>());
            RegisterStationWindow(i, windows.back().get());
        }
    }
    void TearDown() override {
        winport::PumpUntilIdle(); // no posted text may stay behind
        ClearStationWindows();
        PageWindowCount = 0;
    }
    std::vector<std::unique_ptr<SinkWnd>> windows;
};

TEST_F(Registry, LogLinesCarryDayAndTime) {
    winport::FakeClock clock(1000, 1709647389000); // 5 March 2024 14:03:09 UTC
    PostLogTextTo(0, "Connected");
    PostLogText(windows[2].get(), "page line");
    winport::PumpUntilIdle();
    ASSERT_EQ(windows[0]->lines.size(), 1u);
    EXPECT_EQ(windows[0]->lines[0], "05 14:03:09 Connected");
    ASSERT_EQ(windows[2]->lines.size(), 1u);
    EXPECT_EQ(windows[2]->lines[0], "05 14:03:09 page line");
}

TEST_F(Registry, LogLinesThatFindNoWindowAreDropped) {
    SinkWnd stranger;
    PostLogText(&stranger, "not registered");
    PostLogText(nullptr, "no window"); // must not match an empty slot
    PostLogTextTo(3, "to a page by index");
    PostLogTextTo(-1, "bad index");
    windows[1]->DestroyWindow(); // registered, but its handle is gone
    PostLogText(windows[1].get(), "to a destroyed window");
    winport::PumpUntilIdle();
    EXPECT_TRUE(stranger.lines.empty());
    for (const auto& w : windows)
        EXPECT_TRUE(w->lines.empty());

    ClearStationWindows();
    PostLogTextTo(0, "no main dialog");
    winport::PumpUntilIdle();
    EXPECT_TRUE(windows[0]->lines.empty());
}

TEST_F(Registry, RegistrationStaysInTheValidRange) {
    SinkWnd extra;
    for (int index : {4, 9, 10, -1})
        RegisterStationWindow(index, &extra);
    PageWindowCount = 20; // more than the table holds: only its slots count
    RegisterStationWindow(12, &extra);
    BroadcastParamUpdate(-1, 201, 0);
    winport::PumpUntilIdle();
    EXPECT_TRUE(extra.updates.empty());
    for (const auto& w : windows)
        EXPECT_EQ(w->updates.size(), 1u);
}

TEST_F(Registry, BroadcastsSkipOneWindow) {
    const struct {
        int except;
        std::vector<int> reached;
    } cases[] = {
        {0, {1, 2, 3}}, {2, {0, 1, 3}}, {7, {0, 1, 2, 3}}, // above PageWindowCount: every window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.except);
        for (auto& w : windows)
            w->updates.clear();
        BroadcastParamUpdate(c.except, 0x10000 + 201, 5); // the code travels as 16 bits
        winport::PumpUntilIdle();
        std::vector<int> reached;
        for (int i = 0; i < 4; ++i) {
            if (!windows[i]->updates.empty()) {
                reached.push_back(i);
                EXPECT_EQ(windows[i]->updates[0], std::make_pair(WPARAM(201), LPARAM(5)));
            }
        }
        EXPECT_EQ(reached, c.reached);
    }
    for (auto& w : windows)
        w->updates.clear();
    BroadcastParamUpdateExcept(windows[3].get(), 210, 0);
    winport::PumpUntilIdle();
    EXPECT_EQ(windows[0]->updates.size() + windows[1]->updates.size() + windows[2]->updates.size(), 3u);
    EXPECT_TRUE(windows[3]->updates.empty());
}

TEST_F(Registry, ParamUpdateCarriesACopyOrZero) {
    PostParamUpdate(1, 207, "");
    PostParamUpdate(2, 300, "a text");
    PostParamUpdate(3, 301, "");
    PostParamUpdate(10, 302, "outside the table");
    PostParamUpdate(-1, 303, "outside the table");
    PostParamUpdate(5, 304, "no window there");
    winport::PumpUntilIdle();
    ASSERT_EQ(windows[1]->updates.size(), 1u);
    EXPECT_EQ(windows[1]->updates[0], std::make_pair(WPARAM(207), LPARAM(0)));
    ASSERT_EQ(windows[2]->updates.size(), 1u);
    EXPECT_EQ(windows[2]->updates[0].first, WPARAM(300));
    EXPECT_EQ(TakePostedText(windows[2]->updates[0].second), "a text");
    EXPECT_EQ(windows[3]->updates[0], std::make_pair(WPARAM(301), LPARAM(0)));
    EXPECT_TRUE(windows[0]->updates.empty());
}

// Several threads post log lines to the main dialog while its thread handles them; every text arrives once,
// in each sender's order, and is freed by the handler (the leak check of the sanitizer run sees any other).
TEST_F(Registry, ManyThreadsPostLogLines) {
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([t] {
            for (int n = 0; n < kLines; ++n) {
                CString text;
                text.Format("t%d n%d", t, n);
                PostLogTextTo(0, text);
                if (n % 10 == 0)
                    PostLogTextTo(2, text); // dropped: log lines go to the main dialog only
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (windows[0]->lines.size() < size_t(kThreads * kLines) &&
           std::chrono::steady_clock::now() < deadline) {
        if (winport::PumpUntilIdle() == 0)
            std::this_thread::yield();
    }
    for (auto& s : senders)
        s.join();
    winport::PumpUntilIdle();
    ASSERT_EQ(windows[0]->lines.size(), size_t(kThreads * kLines));
    int next[kThreads] = {};
    for (const CString& line : windows[0]->lines) {
        int t = -1, n = -1;
        // "dd hh:mm:ss t<t> n<n>"
        ASSERT_EQ(sscanf(line.GetString() + 12, "t%d n%d", &t, &n), 2) << line.GetString();
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(n, next[t]++);
    }
    EXPECT_TRUE(windows[2]->lines.empty());
}

} // namespace
