/*
 * Checks thread handles, suspended starts, the MFC-style thread object and the interlocked
 * functions. The thread functions end with different exit codes, so a test can tell that the right
 * one ran and that its code came through the handle. Results are read after a wait on the handle,
 * except for the self-deleting thread, which reports through a static flag.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

DWORD WINAPI ReturnParam(LPVOID p) {
    return DWORD(reinterpret_cast<uintptr_t>(p));
}

DWORD WINAPI WaitForEvent(LPVOID p) {
    WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
    // Ends the thread here, so no return statement follows.
    ExitThread(42);
}

UINT CountTo(LPVOID p) {
    auto* n = static_cast<LONG*>(p);
    for (int i = 0; i < 1000; ++i)
        InterlockedIncrement(n);
    return 7;
}

} // namespace

TEST(Thread, HandleJoinsWithTimeOutAndReportsExitCode) {
    // The unset event keeps the thread alive, so the short wait below has to time out.
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitForEvent, ev, 0, &tid);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(tid, 0u);
    EXPECT_NE(tid, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(t, 10), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(ev);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_TRUE(CloseHandle(ev));
    EXPECT_FALSE(CloseHandle(t));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
}

TEST(Thread, SuspendedStartAndWaitForMultiple) {
    HANDLE a = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(3), CREATE_SUSPENDED, nullptr);
    HANDLE b = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0, [](void*) -> unsigned { return 4; }, nullptr, 0, nullptr));
    HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT); // a has not started
    // Waiting for any one reports its index, and b is at 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
    // Returns the suspend count from before the call.
    EXPECT_EQ(ResumeThread(a), 1u);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    DWORD code;
    GetExitCodeThread(a, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Thread, AfxBeginThreadAndInterlocked) {
    LONG n = 0;
    std::vector<CWinThread*> threads;
    for (int i = 0; i < 4; ++i) {
        CWinThread* t = AfxBeginThread(CountTo, &n, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(t, nullptr);
        // Has to be cleared while the thread is still suspended; once running it could end and
        // delete the object that is used and deleted below.
        t->m_bAutoDelete = FALSE;
        t->ResumeThread();
        threads.push_back(t);
    }
    for (auto* t : threads) {
        EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
        DWORD code;
        GetExitCodeThread(*t, &code);
        EXPECT_EQ(code, 7u);
        delete t;
    }
    EXPECT_EQ(n, 4000);
    EXPECT_EQ(InterlockedExchange(&n, 5), 4000);
    // The old value is returned whether or not the swap took place, so 5 against a comparand of 4
    // changes nothing.
    EXPECT_EQ(InterlockedCompareExchange(&n, 9, 4), 5); // no swap
    EXPECT_EQ(InterlockedCompareExchange(&n, 9, 5), 5);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(InterlockedExchangeAdd(&n, 3), 9);
    // Unlike the add, which returned the old 9 and left 12, this returns the new value.
    EXPECT_EQ(InterlockedDecrement(&n), 11);
}

TEST(Thread, AutoDeleteThreadRunsToTheEnd) {
    // Static, because a lambda without captures can still reach it and it outlives the test.
    static std::atomic<int> ran{0};
    ran = 0;
    CWinThread* t = AfxBeginThread(
        [](LPVOID) -> UINT {
            ran = 1;
            return 0;
        },
        nullptr);
    ASSERT_NE(t, nullptr);
    // Polls the flag and leaves t alone, since the object may already have deleted itself.
    for (int i = 0; i < 5000 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ran.load(), 1);
}
