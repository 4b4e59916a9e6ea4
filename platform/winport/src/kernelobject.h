// Inside the layer: kernel objects behind handles, and the one lock and condition under which every
// in-process object changes its signalled state.
#pragma once

#include "winport/clock.h"
#include "winport/handle.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace winport::detail {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool Waitable() const { return false; }
    // An object that lives outside this process is polled: TryAcquire takes it without blocking and
    // returns WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT. It is called with the signal lock held.
    virtual bool Polled() const { return false; }
    virtual DWORD TryAcquire(DWORD /*tid*/) { return WAIT_TIMEOUT; }
    // Gives back what TryAcquire took, when a wait for all objects cannot have them all.
    virtual void GiveBack(DWORD /*tid*/) {}
    // In-process objects, called with the signal lock held.
    virtual bool Signalled(DWORD /*tid*/) const { return false; }
    // Consumes the signal (auto-reset event, mutex ownership); WAIT_OBJECT_0 or WAIT_ABANDONED.
    virtual DWORD Acquire(DWORD /*tid*/) { return WAIT_OBJECT_0; }
    // A blocking wait of its own (cross-process objects); used when it is waited for alone.
    virtual DWORD WaitAlone(DWORD /*tid*/, ULONGLONG /*deadline*/) { return WAIT_FAILED; }
};

std::mutex& SignalLock();
// Notify after any change of a signalled state, with SignalLock held or just after.
std::condition_variable& SignalChanged();

HANDLE NewHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);

template <class T> std::shared_ptr<T> ObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ObjectOf(handle));
}

DWORD CurrentThreadId();

// Per-thread record of owned in-process mutexes, released as abandoned when the thread ends.
class OwnedMutex {
public:
    virtual ~OwnedMutex() = default;
    virtual void OwnerEnded(DWORD tid) = 0; // called with SignalLock held
};
void NoteOwned(const std::shared_ptr<OwnedMutex>& mutex); // called with SignalLock held

} // namespace winport::detail
