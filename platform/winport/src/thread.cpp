/*
 * Runs Win32-style and MFC-style threads on detached std::threads, with state kept in a shared
 * kernel object that handles refer to. CreateThread, _beginthreadex and CWinThread::CreateThread
 * all pass through StartThread, which parks the new thread until its suspend count reaches zero
 * and later publishes its exit code. State changes are made under SignalLock and waits are woken
 * through SignalChanged. Ending a thread early is done by throwing, so the stack unwinds up to a
 * catch in StartThread or CWinThread::Entry.
 */
#include "winport/thread.h"

#include "kernelobject.h"

#include <unistd.h>

#include <system_error>
#include <thread>

using namespace winport::detail;

namespace {

// Thrown by ExitThread and _endthreadex, and caught in the thread body set up by StartThread,
// which takes the code as the thread's result.
struct ThreadExit {
    DWORD code;
};

class ThreadObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    // Takes no lock itself, so the caller must hold SignalLock. Once ended is set it is not reset,
    // so a finished thread stays signalled for every later wait.
    bool Signalled(DWORD) const override { return ended; }

    // All fields under SignalLock.
    DWORD tid = 0;
    DWORD suspendCount = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

thread_local CWinThread* t_currentWinThread = nullptr;

// Returns only after the new thread has published its id, even when it is created suspended. A
// null start routine or a failed std::thread launch gives a null handle and sets the last error.
HANDLE StartThread(LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_shared<ThreadObject>();
    obj->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    try {
        // The lambda holds its own shared pointer, so the object outlives the creator's handle if
        // that is closed while the thread still runs.
        std::thread([obj, start, param] {
            {
                std::unique_lock<std::mutex> lock(SignalLock());
                // The id is published before the suspend wait. In the other order a suspended
                // thread would leave its creator waiting forever for a nonzero tid.
                obj->tid = CurrentThreadId();
                SignalChanged().notify_all();
                SignalChanged().wait(lock, [&] { return obj->suspendCount == 0; });
            }
            DWORD code;
            try {
                code = start(param);
            } catch (const ThreadExit& e) {
                code = e.code;
            }
            std::lock_guard<std::mutex> g(SignalLock());
            // Code and ended flag change under one lock, so whoever sees the thread as ended also
            // reads its final code.
            obj->exitCode = code;
            obj->ended = true;
            SignalChanged().notify_all();
        }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(SignalLock());
        SignalChanged().wait(lock, [&] { return obj->tid != 0; });
        if (threadId)
            *threadId = obj->tid;
    }
    return NewHandle(obj);
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD threadId) {
    return StartThread(start, param, flags, threadId);
}

namespace {
struct BeginThreadArgs {
    unsigned (*start)(void*);
    void* param;
};
DWORD WINAPI BeginThreadEntry(LPVOID p) {
    // Copied and freed before the call, because start may leave by an exception and would then
    // skip any cleanup placed after it.
    BeginThreadArgs args = *static_cast<BeginThreadArgs*>(p);
    delete static_cast<BeginThreadArgs*>(p);
    return args.start(args.param);
}
} // namespace

uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* param, unsigned flags,
                         unsigned* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto* args = new BeginThreadArgs{start, param};
    DWORD tid = 0;
    HANDLE h = StartThread(BeginThreadEntry, args, flags, &tid);
    if (!h) {
        delete args;
        return 0;
    }
    if (threadId)
        *threadId = tid;
    return reinterpret_cast<uintptr_t>(h);
}

void ExitThread(DWORD exitCode) {
    throw ThreadExit{exitCode};
}
void _endthreadex(unsigned exitCode) {
    throw ThreadExit{exitCode};
}

// Returns the count from before the call. A thread created suspended gives 1 on the first call,
// which releases it, and 0 on later calls, which change nothing.
DWORD ResumeThread(HANDLE thread) {
    auto obj = ObjectAs<ThreadObject>(thread);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    std::lock_guard<std::mutex> g(SignalLock());
    DWORD previous = obj->suspendCount;
    if (previous > 0 && --obj->suspendCount == 0)
        SignalChanged().notify_all();
    return previous;
}

// Gives STILL_ACTIVE until the thread has ended, so a thread that returns that same value cannot
// be told from a running one by this call.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto obj = ObjectAs<ThreadObject>(thread);
    if (!obj || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(SignalLock());
    *exitCode = obj->exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto obj = ObjectAs<ThreadObject>(thread);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(SignalLock());
    // The value is only recorded for GetThreadPriority; the scheduler is not told.
    obj->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto obj = ObjectAs<ThreadObject>(thread);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> g(SignalLock());
    return obj->priority;
}

DWORD GetCurrentThreadId() {
    return CurrentThreadId();
}
DWORD GetCurrentProcessId() {
    return DWORD(getpid());
}

CWinThread::CWinThread() = default;
CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread() {
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, LPSECURITY_ATTRIBUTES) {
    DWORD tid = 0;
    // Forced to start suspended so that m_hThread and m_nThreadID are filled in before Entry runs.
    // After the resume below, Entry may delete this object, so no member may be touched from there
    // on.
    m_hThread = StartThread(&CWinThread::Entry, this, flags | CREATE_SUSPENDED, &tid);
    if (!m_hThread)
        return FALSE;
    m_nThreadID = tid;
    if (!(flags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() {
    return ::ResumeThread(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int priority) {
    return ::SetThreadPriority(m_hThread, priority);
}
int CWinThread::GetThreadPriority() {
    return ::GetThreadPriority(m_hThread);
}
BOOL CWinThread::InitInstance() {
    return FALSE;
}
int CWinThread::Run() {
    return ExitInstance();
}
int CWinThread::ExitInstance() {
    return 0;
}

namespace {
// Carries AfxEndThread's exit code and delete request up to CWinThread::Entry.
struct AutoDelete {
    DWORD code;
    bool deleteObject;
};
} // namespace

DWORD WINAPI CWinThread::Entry(LPVOID p) {
    auto* self = static_cast<CWinThread*>(p);
    t_currentWinThread = self;
    DWORD code;
    bool deleteObject = self->m_bAutoDelete;
    try {
        // A thread procedure takes the place of the virtual methods. Without one, InitInstance
        // decides between Run and going straight to ExitInstance; the base versions end the thread
        // at once with code 0.
        if (self->m_pfnThreadProc)
            code = self->m_pfnThreadProc(self->m_pThreadParams);
        else
            code = self->InitInstance() ? self->Run() : self->ExitInstance();
        // Read again because the thread's own code may have changed m_bAutoDelete while it ran.
        deleteObject = self->m_bAutoDelete;
    } catch (const AutoDelete& e) {
        code = e.code;
        // Deletion needs both the caller's request and the object's own flag.
        deleteObject = e.deleteObject && self->m_bAutoDelete;
    }
    t_currentWinThread = nullptr;
    if (deleteObject)
        delete self;
    return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
    auto* t = new CWinThread(proc, param);
    if (!t->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        delete t;
        return nullptr;
    }
    // Set while the thread is still parked: once resumed, an auto-deleting thread may finish and
    // free t at any moment.
    t->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        t->ResumeThread();
    return t;
}

void AfxEndThread(UINT exitCode, BOOL deleteObject) {
    // On a thread run by CWinThread::Entry the throw lets Entry settle deletion. Other threads
    // have no such handler and go through ExitThread, where deleteObject has no effect.
    if (t_currentWinThread)
        throw AutoDelete{exitCode, deleteObject != FALSE};
    ExitThread(exitCode);
}

CWinThread* AfxGetThread() {
    return t_currentWinThread;
}
