/*
 * Builds critical sections, mutexes and events on POSIX threads, with the class library's lock
 * classes on top. Unnamed mutexes and events are kernel objects behind handles: a wait asks
 * Signalled and then calls Acquire, and releasing or setting one wakes the waiters through
 * SignalChanged. Their state is guarded by the common SignalLock. Named mutexes are passed on to
 * the shared-memory ones. Critical sections stand apart, as plain recursive pthread mutexes
 * without a handle.
 */
#include "winport/sync.h"

#include "kernelobject.h"
#include "sharedobjects.h"

#include <cerrno>
#include <ctime>
#include <thread>

using namespace winport::detail;

namespace {

void InitRecursive(pthread_mutex_t* m) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    // A thread may enter a section it already holds; a default mutex could lock it up. Each entry
    // needs its own leave.
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &a);
    pthread_mutexattr_destroy(&a);
}

// An in-process mutex: owner thread and recursion count under SignalLock.
class MutexObject : public KernelObject, public OwnedMutex, public std::enable_shared_from_this<MutexObject> {
public:
    bool Waitable() const override { return true; }
    // Also signalled for its owner, so a thread never blocks on a mutex it holds.
    bool Signalled(DWORD tid) const override { return owner == 0 || owner == tid; }
    // Needs SignalLock held and Signalled(tid) true, because it overwrites the owner without a
    // check. A repeated take by the owner only raises count.
    DWORD Acquire(DWORD tid) override {
        if (owner == tid) {
            ++count;
            return WAIT_OBJECT_0;
        }
        owner = tid;
        count = 1;
        NoteOwned(shared_from_this());
        // The thread that takes the mutex after its owner ended does get it, but is told once that
        // the protected data may be half changed.
        if (abandoned) {
            abandoned = false;
            return WAIT_ABANDONED;
        }
        return WAIT_OBJECT_0;
    }
    // Drops all levels of recursion at once, since the ended thread can release none of them.
    void OwnerEnded(DWORD tid) override {
        if (owner == tid) {
            owner = 0;
            count = 0;
            abandoned = true;
        }
    }
    // Takes SignalLock itself, so the caller must not hold it.
    BOOL Release(DWORD tid) {
        std::lock_guard<std::mutex> g(SignalLock());
        if (owner != tid) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        // After two takes the first release leaves count at 1 and the owner in place; the second
        // frees the mutex. All waiters are woken, as the signal does not say which object changed.
        if (--count == 0) {
            owner = 0;
            SignalChanged().notify_all();
        }
        return TRUE;
    }

    DWORD owner = 0;
    DWORD count = 0;
    bool abandoned = false;
};

class EventObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    bool Signalled(DWORD) const override { return state; }
    DWORD Acquire(DWORD) override {
        // An automatic event is used up by the wait that takes it, so one SetEvent lets one waiter
        // through. A manual one stays set for all.
        if (!manual)
            state = false;
        return WAIT_OBJECT_0;
    }
    bool manual = false;
    bool state = false;
};

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    InitRecursive(&section->mutex);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitRecursive(&section->mutex);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_lock(&section->mutex);
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    // Also succeeds when the calling thread already holds the section.
    return pthread_mutex_trylock(&section->mutex) == 0;
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_unlock(&section->mutex);
}
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_destroy(&section->mutex);
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    // An empty name counts as no name.
    if (name && *name)
        return OpenSharedMutex(name, true, initialOwner != FALSE);
    auto m = std::make_shared<MutexObject>();
    if (initialOwner) {
        // No other thread knows the mutex yet, but Acquire relies on SignalLock being held.
        std::lock_guard<std::mutex> g(SignalLock());
        m->Acquire(CurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(m);
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenSharedMutex(name, false, false);
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto obj = ObjectOf(mutex);
    // Unnamed and shared mutexes are different classes, so each is tried in turn before the handle
    // is called invalid.
    if (auto m = std::dynamic_pointer_cast<MutexObject>(obj))
        return m->Release(CurrentThreadId());
    if (obj && IsSharedMutex(*obj))
        return ReleaseSharedMutex(*obj);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto e = std::make_shared<EventObject>();
    e->manual = manualReset != FALSE;
    e->state = initialState != FALSE;
    SetLastError(ERROR_SUCCESS);
    return NewHandle(e);
}

namespace {
BOOL SetEventState(HANDLE event, bool state, bool pulse) {
    auto e = ObjectAs<EventObject>(event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A unique_lock, because a pulse has to let go in between: waiters need SignalLock to take the
    // event.
    std::unique_lock<std::mutex> lock(SignalLock());
    e->state = state;
    if (state)
        SignalChanged().notify_all();
    if (pulse) {
        // Give the waiters a moment to take the signal, then reset it.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
        e->state = false;
    }
    return TRUE;
}
} // namespace

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, true, false);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, false, false);
}
BOOL PulseEvent(HANDLE event) {
    return SetEventState(event, true, true);
}

CSyncObject::CSyncObject(LPCTSTR) {}
CSyncObject::~CSyncObject() {
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
    DWORD r = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex counts as locked, since the caller now owns it and has to release it.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG, LPLONG) {
    return TRUE;
}

CCriticalSection::CCriticalSection() {
    InitializeCriticalSection(&m_sect);
}
CCriticalSection::~CCriticalSection() {
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock() {
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD timeout) {
    if (timeout == INFINITE)
        return Lock();
    // Fixed once, so going round the loop does not lengthen the timeout.
    ULONGLONG deadline = winport::DeadlineAfter(timeout);
    for (;;) {
        if (TryEnterCriticalSection(&m_sect))
            return TRUE;
        // The try comes before this test, so the section is tried at least once even with a
        // timeout of 0.
        ULONGLONG slice = winport::RealWaitSlice(deadline);
        if (slice == 0)
            return FALSE;
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        // A slice of 1500 ms adds 1 s and 500000000 ns. If the clock stood at 700000000 ns, the
        // sum of 1200000000 is carried into the seconds, because tv_nsec must stay below
        // 1000000000.
        until.tv_sec += time_t(slice / 1000);
        until.tv_nsec += long(slice % 1000) * 1000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        // The clock must be the one until was read from. A slice that runs out is no failure yet;
        // the loop tries again until the deadline.
        if (pthread_mutex_clocklock(&m_sect.mutex, CLOCK_MONOTONIC, &until) == 0)
            return TRUE;
    }
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CMutex::CMutex(BOOL initiallyOwn, LPCTSTR name, LPSECURITY_ATTRIBUTES security) : CSyncObject(name) {
    m_hObject = CreateMutex(security, initiallyOwn, name);
}

BOOL CMutex::Unlock() {
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCTSTR name, LPSECURITY_ATTRIBUTES security)
    : CSyncObject(name) {
    // For an event, initiallyOwn means that it starts out set.
    m_hObject = CreateEvent(security, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent() {
    return ::SetEvent(m_hObject);
}
BOOL CEvent::ResetEvent() {
    return ::ResetEvent(m_hObject);
}
BOOL CEvent::PulseEvent() {
    return ::PulseEvent(m_hObject);
}
// A wait leaves no ownership of an event, so there is nothing to give back, and its state stays as
// it is.
BOOL CEvent::Unlock() {
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object) {
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock() {
    // Does nothing if the lock was never taken or is already released.
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout) {
    if (!m_pObject)
        return FALSE;
    m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
    // m_bAcquired stays set when the object refuses the release, and the call then returns FALSE.
    // With nothing held it returns TRUE.
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
