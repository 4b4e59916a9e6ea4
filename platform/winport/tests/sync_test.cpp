/*
 * Checks locks, mutexes and events for recursion, ownership, abandonment and time-outs. Where
 * ownership matters, a second thread makes the attempt and is joined at once, so the locals it
 * wrote can be read without further locking. Waits with a time-out of 0 just poll the state of an
 * object.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Sync, CriticalSectionsAreRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    bool otherGot = true;
    // Needs another thread, because the owner would simply enter again.
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot);
    DeleteCriticalSection(&cs);

    CCriticalSection section;
    CSingleLock outer(&section, TRUE);
    CSingleLock inner(&section, TRUE);
    EXPECT_TRUE(outer.IsLocked() && inner.IsLocked());
    BOOL timed = TRUE;
    // Both locks are still held by the test's thread, so the wait runs its 10 ms and fails.
    std::thread([&] { timed = section.Lock(10); }).join();
    EXPECT_FALSE(timed);
}

TEST(Sync, MutexIsRecursiveOwnedAndTimesOut) {
    CMutex mutex;
    ASSERT_NE(mutex.m_hObject, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    DWORD other = 0;
    BOOL released = TRUE;
    DWORD releaseError = 0;
    std::thread([&] {
        other = WaitForSingleObject(mutex, 20);
        released = ReleaseMutex(mutex);
        // The last error belongs to the thread that failed, so it is read there.
        releaseError = GetLastError();
    }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_FALSE(released);
    EXPECT_EQ(releaseError, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Two waits took two releases; a third finds no owner.
    EXPECT_FALSE(ReleaseMutex(mutex));
    std::thread([&] {
        other = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(Sync, MutexOfAnEndedThreadIsAbandoned) {
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m)); // owned after an abandoned wait
    // The abandoned state is reported once, and the next wait is an ordinary one.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    ReleaseMutex(m);
    CloseHandle(m);
}

TEST(Sync, TimeOutsRunOnTheFakeClock) {
    winport::FakeClock clock(500);
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // 0xDEAD is no wait result, so it shows that the waiter has not returned.
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(ev, 5000); });
    // The pause also gives the waiter time to begin its wait before the clock is moved.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 0xDEADu); // real time alone does not end the wait
    clock.Advance(5000);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Sync, EventsAutoAndManualReset) {
    struct Case {
        BOOL manual;
        // The first successful wait consumes an auto-reset event, while a manual one stays set
        // until ResetEvent.
        DWORD secondWait;
    } cases[] = {{FALSE, WAIT_TIMEOUT}, {TRUE, WAIT_OBJECT_0}};
    for (const auto& c : cases) {
        CEvent ev(FALSE, c.manual);
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        ev.SetEvent();
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(ev, 0), c.secondWait);
        ev.ResetEvent();
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    }
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::thread setter([&] {
        // The delay lets the main thread block first, so the event has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SetEvent(ev);
    });
    EXPECT_EQ(WaitForSingleObject(ev, 5000), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(ev);
}
