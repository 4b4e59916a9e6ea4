/*
 * Checks ticks, sleeping, timed waits and calendar types, mostly against a clock the test moves by
 * hand. While a FakeClock is in scope, the tick functions, Sleep and the wall time follow it, so
 * long waits and a 32-bit wrap take no real time. Tests with a second thread must let that thread
 * start before they advance the clock, and must join it before they read what it wrote. The
 * calendar tests set the time zone to UTC first, so their numbers hold on every machine.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using winport::FakeClock;
using winport::FakeSleep;

TEST(Clock, FakeClockJumpsAndWrapsAt32Bits) {
    FakeClock clock(0xFFFFFFFFull - 10);
    const DWORD start = GetTickCount();
    EXPECT_EQ(start, 0xFFFFFFF5u);
    clock.Advance(15000);
    // 0xFFFFFFF5 is 11 short of the wrap, so 15000 ticks later the 32-bit count reads 14989, while
    // the 64-bit count keeps growing. The unsigned difference is still 15000.
    EXPECT_EQ(GetTickCount(), DWORD(start + 15000)); // wrapped past zero
    EXPECT_EQ(DWORD(GetTickCount() - start), 15000u);
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull - 10 + 15000);
    clock.AdvanceTo(5); // the past is ignored
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull - 10 + 15000);
}

TEST(Clock, SleepAdvancesOrWaitsForTheFakeClock) {
    {
        FakeClock clock(1000);
        Sleep(20);
        EXPECT_EQ(GetTickCount(), 1020u);
    }
    {
        FakeClock clock(1000, -1, FakeSleep::Waits);
        std::atomic<bool> started{false}, woke{false};
        std::thread sleeper([&] {
            started = true;
            Sleep(500);
            woke = true;
        });
        // The sleeper takes its deadline from the tick it starts on: let it start before moving time.
        while (!started.load())
            std::this_thread::yield();
        // A sleeper that began only after the first Advance would have its deadline at 1499 + 500
        // = 1999, and the clock stops at 1500.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(woke.load());
        // The deadline is 1000 + 500 = 1500: at 1499 the sleeper must still wait, and one more
        // tick frees it.
        clock.Advance(499);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(woke.load());
        clock.Advance(1);
        for (int i = 0; i < 2000 && !woke.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(woke.load());
        if (!woke.load())
            clock.Advance(1000000); // never leave the test hanging on a late sleeper
        sleeper.join();
    }
}

TEST(Clock, WaitUntilTickEndsWhenTheClockPassesTheDeadline) {
    FakeClock clock(0);
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> done{false};
    // Starts as true so that the false checked at the end must have come from the wait.
    bool result = true;
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(m);
        // The predicate never holds and the test never notifies cv, so only the moved clock can
        // end this wait.
        result = winport::WaitUntilTick(lock, cv, 15000, [] { return false; });
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    clock.Advance(15000);
    waiter.join();
    EXPECT_FALSE(result);
}

TEST(Clock, RealClockMoves) {
    DWORD a = GetTickCount();
    Sleep(5);
    // Accepts 4 for a sleep of 5, since whole-millisecond ticks can lose a fraction.
    EXPECT_GE(DWORD(GetTickCount() - a), 4u);
}

TEST(Time, FakeWallClockGivesLocalTimeAndFormats) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 5 March 2024 23:59:58 UTC
    FakeClock clock(1000, int64_t(1709683198) * 1000 + 250);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wDayOfWeek, 2); // Tuesday
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMilliseconds, 250);
    // Two seconds carry 23:59:58 over midnight, so the day, the weekday and the day of the year
    // (31 + 29 + 6 = 66) must all move on.
    clock.Advance(2000);
    CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(now.GetDay(), 6);
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%Y%m%d", "20240306"},   {"%H:%M:%S: ", "00:00:00: "},
        {"%#d.%#m.%y", "6.3.24"}, {"%a %b %j 100%%", "Wed Mar 066 100%"},
        {"%Q stays", "%Q stays"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(now.Format(c.format), c.expected) << c.format;
    EXPECT_STREQ(COleDateTime(2024, 3, 6, 7, 8, 9).Format("%Y-%m-%d %H:%M:%S"), "2024-03-06 07:08:09");
}

TEST(Time, CalendarConversionsAgree) {
    setenv("TZ", "UTC", 1);
    tzset();
    // The third field is the weekday. It goes in as 0, which is wrong for this date, and comes
    // back as 4, worked out from the date.
    SYSTEMTIME st{2024, 2, 0, 29, 13, 45, 30, 500};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(winport::UnixFromFileTime(ft), 1709214330);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wDayOfWeek, 4); // Thursday
    EXPECT_EQ(back.wMilliseconds, 500);
    // 2023 is no leap year, so 29 February is refused, not moved to 1 March.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

    COleDateTime ole(2024, 2, 29, 13, 45, 30);
    EXPECT_EQ(ole.GetStatus(), COleDateTime::valid);
    // Whole days since 30 December 1899, plus the time as a part of a day: 49530 s / 86400 =
    // 0.57326.
    EXPECT_NEAR(ole.m_dt, 45351.573263888889, 1e-9);
    EXPECT_EQ(ole.GetDayOfWeek(), 5); // 1 = Sunday
    EXPECT_EQ(COleDateTime(int64_t(1709214330)), ole);
    COleDateTime early(1899, 12, 29, 6, 0, 0);
    // Before day 0 the time still counts away from zero: day -1 at 06:00 is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(early.m_dt, -1.25);
    EXPECT_EQ((early + COleDateTimeSpan(1.0)).GetDay(), 30);
    EXPECT_EQ(COleDateTime(2023, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    CTime t(2024, 2, 29, 13, 45, 30);
    EXPECT_EQ(t.GetTime(), 1709214330);
    EXPECT_EQ((CTime(2024, 3, 1, 0, 0, 0) - t).GetTotalSeconds(), 10 * 3600 + 14 * 60 + 30);
}
