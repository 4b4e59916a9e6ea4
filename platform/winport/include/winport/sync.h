// Locks and events. CRITICAL_SECTION and CCriticalSection are recursive in-process locks. Mutexes
// (CreateMutex, CMutex) are recursive and owned by a thread; a mutex whose owner thread ends without
// releasing it is handed to the next waiter with WAIT_ABANDONED. A named mutex is shared between
// processes: it lives in POSIX shared memory as a robust, process-shared, recursive pthread mutex, so a
// process that dies while owning it leaves it abandoned, not locked (see mapping.h for the lifetime of
// named objects). Events are in-process; an event name is accepted and not shared.
// Every time-out is measured on the layer's clock (clock.h).
#pragma once

#include "winport/handle.h"

#include <pthread.h>

struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

WINPORT_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINPORT_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
WINPORT_API void EnterCriticalSection(LPCRITICAL_SECTION section);
WINPORT_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINPORT_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
WINPORT_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

// The last error is ERROR_ALREADY_EXISTS when a named mutex existed, else 0.
WINPORT_API HANDLE CreateMutex(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
// Opens an existing named mutex; null with ERROR_FILE_NOT_FOUND when there is none.
WINPORT_API HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
WINPORT_API BOOL ReleaseMutex(HANDLE mutex);

WINPORT_API HANDLE CreateEvent(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                               LPCSTR name);
WINPORT_API BOOL SetEvent(HANDLE event);
WINPORT_API BOOL ResetEvent(HANDLE event);
// Releases the threads waiting now (one of them for an auto-reset event) and leaves the event reset.
WINPORT_API BOOL PulseEvent(HANDLE event);

class WINPORT_API CSyncObject {
public:
    explicit CSyncObject(LPCTSTR name = nullptr);
    virtual ~CSyncObject(); // closes m_hObject
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    // TRUE when the wait ends with the object taken: signalled, or an abandoned mutex (which the caller
    // then owns and must unlock).
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG count, LPLONG previous = nullptr);
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject = nullptr;
};

class WINPORT_API CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock();
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override;
    operator CRITICAL_SECTION*() { return &m_sect; }
    CRITICAL_SECTION m_sect;
};

class WINPORT_API CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCTSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES security = nullptr);
    BOOL Unlock() override;
};

class WINPORT_API CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES security = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL PulseEvent();
    BOOL Unlock() override;
};

// Scoped locking of one sync object; the destructor unlocks it when this lock holds it.
class WINPORT_API CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};
