/*
 * Maps handle values to shared kernel objects and carries out single and multiple waits on them. A
 * wait first turns its handles into shared pointers, so an object stays alive even if its handle
 * is closed during the wait. In-process objects are then tested and taken under SignalLock, with
 * sleepers woken through SignalChanged, while polled objects are retried on a short timer. The
 * handle table has a lock of its own, which this code releases before it takes SignalLock. Mutexes
 * noted by a thread sit in a thread-local list, whose destructor reports the thread's end to them.
 */
#include "kernelobject.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <unordered_map>
#include <vector>

namespace winport::detail {

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values go 0x100, 0x104, 0x108 and are not handed out again after a close, so a stale handle
    // is simply not found instead of naming a newer object.
    uintptr_t next = 0x100;
};

// Never destroyed: threads may still close handles while the process exits.
HandleTable& Table() {
    static auto* table = new HandleTable;
    return *table;
}

struct OwnedList {
    // Weak, so this record does not keep a mutex alive after its last handle and user are gone.
    std::vector<std::weak_ptr<OwnedMutex>> mutexes;
    ~OwnedList() {
        std::lock_guard<std::mutex> g(SignalLock());
        DWORD tid = CurrentThreadId();
        for (auto& w : mutexes)
            if (auto m = w.lock())
                m->OwnerEnded(tid);
        // Waiters have to test the mutexes again now that their owner has ended; one wake-up after
        // the loop covers them all.
        SignalChanged().notify_all();
    }
};
thread_local OwnedList t_owned;

} // namespace

std::mutex& SignalLock() {
    static auto* m = new std::mutex;
    return *m;
}

std::condition_variable& SignalChanged() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t h = t.next;
    t.next += 4; // Windows handle values are multiples of 4
    t.objects.emplace(h, std::move(object));
    return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

DWORD CurrentThreadId() {
    // Asked of the kernel once per thread, then served from the cached value.
    thread_local DWORD tid = DWORD(syscall(SYS_gettid));
    return tid;
}

void NoteOwned(const std::shared_ptr<OwnedMutex>& mutex) {
    auto& list = t_owned.mutexes;
    // Drops entries whose mutex is gone, so the list does not grow without end in a long-lived
    // thread. A live mutex noted twice is listed twice.
    for (auto it = list.begin(); it != list.end();)
        it = it->expired() ? list.erase(it) : it + 1;
    list.push_back(mutex);
}

} // namespace winport::detail

using namespace winport::detail;

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> doomed; // destroyed outside the table lock
    {
        auto& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Holding the last reference here lets the object's destructor run after the guard is
        // released; it could then close other handles without locking the table mutex twice.
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    bool polled = false;
    // One bad handle fails the whole wait before anything has been taken.
    for (DWORD i = 0; i < count; ++i) {
        auto o = ObjectOf(handles[i]);
        if (!o || !o->Waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        polled = polled || o->Polled();
        objects.push_back(std::move(o));
    }
    const DWORD tid = CurrentThreadId();
    // Fixed once, before the loop, so that wake-ups meant for other waiters do not stretch the
    // timeout.
    const ULONGLONG deadline = winport::DeadlineAfter(milliseconds);
    // A lone polled object blocks in its own way, without holding SignalLock and without the retry
    // timer.
    if (count == 1 && polled)
        return objects[0]->WaitAlone(tid, deadline);

    std::unique_lock<std::mutex> lock(SignalLock());
    for (;;) {
        if (!waitAll) {
            // The lowest ready index wins. The result carries that index: an abandoned mutex at
            // index 2 gives WAIT_ABANDONED + 2, which is 0x82.
            for (DWORD i = 0; i < count; ++i) {
                auto& o = objects[i];
                DWORD r =
                    o->Polled() ? o->TryAcquire(tid) : (o->Signalled(tid) ? o->Acquire(tid) : WAIT_TIMEOUT);
                if (r != WAIT_TIMEOUT)
                    return r + i;
            }
        } else {
            bool all = true;
            // A polled object counts as ready at this point, because its state is known only by
            // trying to take it.
            for (auto& o : objects)
                all = all && (o->Polled() || o->Signalled(tid));
            if (all) {
                // Take the polled ones first; give them back if one of them is not free.
                std::vector<std::shared_ptr<KernelObject>> taken;
                // WAIT_TIMEOUT stands for "none abandoned" here. The first abandoned object found
                // sets the result, and polled objects are looked at before in-process ones.
                DWORD abandoned = WAIT_TIMEOUT;
                for (DWORD i = 0; i < count && all; ++i) {
                    if (!objects[i]->Polled())
                        continue;
                    DWORD r = objects[i]->TryAcquire(tid);
                    if (r == WAIT_TIMEOUT)
                        all = false;
                    else {
                        taken.push_back(objects[i]);
                        if (r == WAIT_ABANDONED && abandoned == WAIT_TIMEOUT)
                            abandoned = WAIT_ABANDONED_0 + i;
                    }
                }
                if (!all) {
                    for (auto& o : taken)
                        o->GiveBack(tid);
                } else {
                    // In-process objects come last because they need no undo: they were found
                    // signalled under this same hold of the lock.
                    for (DWORD i = 0; i < count; ++i)
                        if (!objects[i]->Polled()) {
                            DWORD r = objects[i]->Acquire(tid);
                            if (r == WAIT_ABANDONED && abandoned == WAIT_TIMEOUT)
                                abandoned = WAIT_ABANDONED_0 + i;
                        }
                    return abandoned == WAIT_TIMEOUT ? WAIT_OBJECT_0 : abandoned;
                }
            }
        }
        // Time is checked after the attempt, so a wait with zero timeout still tries once.
        ULONGLONG slice = winport::RealWaitSlice(deadline);
        if (slice == 0)
            return WAIT_TIMEOUT;
        // Polled objects change without a notification, so their presence caps the sleep at 1 ms.
        // Both waits release SignalLock while asleep, and the loop tests everything again on
        // waking.
        if (deadline == winport::kNoDeadline && !polled)
            SignalChanged().wait(lock);
        else
            SignalChanged().wait_for(
                lock, std::chrono::milliseconds(polled ? std::min<ULONGLONG>(slice, 1) : slice));
    }
}
