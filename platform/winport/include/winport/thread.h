// Worker threads: CreateThread, _beginthreadex and AfxBeginThread start a thread and hand out a handle
// that is signalled when the thread has ended, so WaitForSingleObject(handle, ms) joins it with a
// time-out. Threads run detached: closing the handle does not stop or join the thread.
// ExitThread and AfxEndThread end the calling thread by unwinding to the layer's thread entry, so they
// may be called only on threads started here.
// Interlocked operations work on plain 32-bit words through std::atomic_ref.
#pragma once

#include "winport/handle.h"

#include <atomic>

class CWnd;

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID param);
typedef UINT (*AFX_THREADPROC)(LPVOID param);

#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

WINPORT_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, size_t stackSize,
                                LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags, LPDWORD threadId);
WINPORT_API uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*),
                                     void* param, unsigned flags, unsigned* threadId);
[[noreturn]] WINPORT_API void ExitThread(DWORD exitCode);
[[noreturn]] WINPORT_API void _endthreadex(unsigned exitCode);
// Previous suspend count; only a thread created suspended can be resumed (-1 otherwise).
WINPORT_API DWORD ResumeThread(HANDLE thread);
WINPORT_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode); // STILL_ACTIVE while it runs
// Priorities are kept and reported; the scheduler is not asked to change them.
WINPORT_API BOOL SetThreadPriority(HANDLE thread, int priority);
WINPORT_API int GetThreadPriority(HANDLE thread);
WINPORT_API DWORD GetCurrentThreadId();
WINPORT_API DWORD GetCurrentProcessId();

// A thread object. With a thread function it is a worker thread; without one the thread runs
// InitInstance and then Run (or ExitInstance when InitInstance fails). With m_bAutoDelete (the default)
// the object deletes itself when its thread ends; set it to FALSE (start the thread suspended) to wait
// on m_hThread and delete the object yourself.
class WINPORT_API CWinThread {
public:
    CWinThread();
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    virtual ~CWinThread(); // closes m_hThread

    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }

    virtual BOOL InitInstance();
    virtual int Run();          // the default returns ExitInstance()
    virtual int ExitInstance(); // returns 0
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

private:
    static DWORD WINAPI Entry(LPVOID self);
};

WINPORT_API CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                                       int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                                       DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
[[noreturn]] WINPORT_API void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);
// The CWinThread of the calling thread when it was started by AfxBeginThread, else null.
WINPORT_API CWinThread* AfxGetThread();

inline LONG InterlockedIncrement(LONG volatile* target) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(1) + 1;
}
inline LONG InterlockedDecrement(LONG volatile* target) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_sub(1) - 1;
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).exchange(value);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(value);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    std::atomic_ref<LONG>(*const_cast<LONG*>(target)).compare_exchange_strong(comparand, exchange);
    return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
    return std::atomic_ref<PVOID>(*const_cast<PVOID*>(target)).exchange(value);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
    std::atomic_ref<PVOID>(*const_cast<PVOID*>(target)).compare_exchange_strong(comparand, exchange);
    return comparand;
}
