// The tick clock of the layer: GetTickCount, GetTickCount64, Sleep, and the wall clock behind
// GetLocalTime and CTime. Every time-out of the layer (waits, timers) is measured on this clock.
//
// By default it is the real one: ticks are CLOCK_MONOTONIC milliseconds, the wall clock is the system
// time. A test replaces it with a fake clock that moves only when told to (winport::FakeClock):
// jump 15 s ahead or to just before 2^32 without waiting. The fake wall clock moves with the fake ticks.
//
// Sleep on the fake clock, by the mode chosen:
//   FakeSleep::Advances (default): Sleep(n) moves the clock n ms ahead and yields the processor, so
//     a loop that sleeps until a time-out has passed finishes at once, in a deterministic number of
//     passes.
//   FakeSleep::Waits: Sleep(n) waits until other code (the test) has moved the clock n ms ahead; time
//     then moves only when the test says so.
// Waits with a time-out (WaitForSingleObject, timed locks, WaitUntilTick) never move the fake clock: they
// end when their object is signalled or when the clock has been moved past their deadline, so a test that
// expects a time-out moves the clock from another thread.
#pragma once

#include "winport/wintypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

WINPORT_API DWORD GetTickCount();
WINPORT_API ULONGLONG GetTickCount64();
WINPORT_API void Sleep(DWORD milliseconds);

namespace winport {

enum class FakeSleep { Advances, Waits };

// A deadline that never comes.
inline constexpr ULONGLONG kNoDeadline = ~0ull;

// Switches the process to the fake clock: ticks start at startTick (64-bit; GetTickCount shows the low
// 32 bits); the wall clock starts at wallStartUnixMs (ms since 1970 UTC), or at the present real time when
// it is negative.
WINPORT_API void UseFakeClock(ULONGLONG startTick, int64_t wallStartUnixMs = -1,
                              FakeSleep sleep = FakeSleep::Advances);
WINPORT_API void UseRealClock();
WINPORT_API bool IsFakeClock();
// Moves the fake clock (ticks and wall clock) ms ahead; no effect on the real clock.
WINPORT_API void AdvanceClock(ULONGLONG ms);
// Moves the fake clock ahead to the tick given (64-bit); a tick in the past is ignored.
WINPORT_API void AdvanceClockTo(ULONGLONG tick);

// Wall clock in ms since 1970 UTC, from the real or the fake clock.
WINPORT_API int64_t WallClockUnixMs();

// The 64-bit tick at which a time-out of ms that starts now ends; INFINITE gives kNoDeadline.
WINPORT_API ULONGLONG DeadlineAfter(DWORD timeoutMs);
// Milliseconds left until deadline for a real wait of at most that long (0 when past). On the fake
// clock this is at most 1 ms, so a waiter notices promptly that the test moved the clock.
WINPORT_API ULONGLONG RealWaitSlice(ULONGLONG deadline);

// Waits on cv with lock held until pred() is true or the clock reaches deadline; returns pred().
// This is the one way the layer (timers and message queues included) waits for the clock.
WINPORT_API bool WaitUntilTick(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                               ULONGLONG deadline, const std::function<bool()>& pred);

// A test's fake clock for one scope; the real clock returns when it ends.
class FakeClock {
public:
    explicit FakeClock(ULONGLONG startTick = 1000, int64_t wallStartUnixMs = -1,
                       FakeSleep sleep = FakeSleep::Advances) {
        UseFakeClock(startTick, wallStartUnixMs, sleep);
    }
    ~FakeClock() { UseRealClock(); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    void Advance(ULONGLONG ms) { AdvanceClock(ms); }
    void AdvanceTo(ULONGLONG tick) { AdvanceClockTo(tick); }
};

} // namespace winport
