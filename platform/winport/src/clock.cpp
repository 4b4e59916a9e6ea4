/*
 * Supplies tick counts, sleeps, wall time and timed waits, either from the system clocks or from a
 * fake clock that callers move by hand. g_fake picks the source at each read, and the fake wall
 * time is the fake tick plus a fixed offset, so both advance together. Timed waits turn a timeout
 * into an absolute tick with DeadlineAfter and then wait in slices until that tick is reached.
 */
#include "winport/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> g_fake{false};
std::atomic<ULONGLONG> g_fakeTick{0};
std::atomic<int64_t> g_fakeWallAtZero{0}; // fake wall clock minus fake tick, in ms
std::atomic<bool> g_fakeSleepWaits{false};

ULONGLONG realTick() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ULONGLONG(ts.tv_sec) * 1000u + ULONGLONG(ts.tv_nsec) / 1000000u;
}

int64_t realWallMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

ULONGLONG GetTickCount64() {
    return g_fake.load() ? g_fakeTick.load() : realTick();
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count wraps to 0 every 2^32 ms, about 49.7 days.
    return DWORD(GetTickCount64());
}

void Sleep(DWORD ms) {
    if (!g_fake.load()) {
        if (ms == INFINITE)
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(24));
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (!g_fakeSleepWaits.load() && ms != INFINITE) {
        // The sleeper moves the fake clock itself: Sleep(500) at tick 1000 returns at once with
        // the tick at 1500.
        winport::AdvanceClock(ms);
        std::this_thread::yield();
        return;
    }
    ULONGLONG deadline = winport::DeadlineAfter(ms);
    while (GetTickCount64() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace winport {

void UseFakeClock(ULONGLONG startTick, int64_t wallStartUnixMs, FakeSleep sleep) {
    if (wallStartUnixMs < 0)
        wallStartUnixMs = realWallMs();
    g_fakeTick = startTick;
    // With start tick 1000 and wall time 5000 the offset is 4000, so tick 1500 reads as wall time
    // 5500.
    g_fakeWallAtZero = wallStartUnixMs - int64_t(startTick);
    g_fakeSleepWaits = sleep == FakeSleep::Waits;
    // Set last, so a thread that sees the flag also sees the values stored above.
    g_fake = true;
}

void UseRealClock() {
    g_fake = false;
}

bool IsFakeClock() {
    return g_fake.load();
}

void AdvanceClock(ULONGLONG ms) {
    g_fakeTick.fetch_add(ms);
}

void AdvanceClockTo(ULONGLONG tick) {
    ULONGLONG now = g_fakeTick.load();
    // A failed exchange reloads now, so the loop ends once the tick has reached the target and
    // never moves the clock back.
    while (now < tick && !g_fakeTick.compare_exchange_weak(now, tick)) {
    }
}

int64_t WallClockUnixMs() {
    if (!g_fake.load())
        return realWallMs();
    return g_fakeWallAtZero.load() + int64_t(g_fakeTick.load());
}

ULONGLONG DeadlineAfter(DWORD timeoutMs) {
    if (timeoutMs == INFINITE)
        return kNoDeadline;
    return GetTickCount64() + timeoutMs;
}

ULONGLONG RealWaitSlice(ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline)
        return 0;
    // Fake ticks say nothing about real time, so waiters look again every real millisecond for an
    // advance made by another thread.
    if (g_fake.load())
        return 1;
    return deadline - now;
}

bool WaitUntilTick(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, ULONGLONG deadline,
                   const std::function<bool()>& pred) {
    for (;;) {
        if (pred())
            return true;
        if (deadline == kNoDeadline && !g_fake.load()) {
            cv.wait(lock);
            continue;
        }
        ULONGLONG slice = deadline == kNoDeadline ? 1 : RealWaitSlice(deadline);
        if (slice == 0)
            return pred();
        cv.wait_for(lock, std::chrono::milliseconds(slice));
    }
}

} // namespace winport
