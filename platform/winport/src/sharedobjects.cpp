// Named objects shared between processes, over POSIX shared memory.
//
// Each named mapping or mutex is one segment "/wp<uid>.<kind>.<name>" (the name with "Global\" or
// "Local\" removed and every byte outside [A-Za-z0-9._-] written as %XX; a name too long for that ends
// in a hash of itself, see SegmentName), readable by this user only.
//
// Lifetime, as on Windows, where a named object lives while any process holds a handle (or view) to it:
// every process that holds a segment keeps a shared flock on its descriptor. The kernel drops those
// locks when a process ends, also when it crashes. So:
//   - the holder that closes last (it can take the lock exclusively) removes the segment;
//   - a create that finds a segment nobody holds (left behind by a crashed run) takes it as new: it is
//     emptied and zero-filled again and reported as created, so a stale segment never reaches the next run;
//   - an open of a segment nobody holds removes it and reports it missing.
// Create, open and close run under one exclusive lock per user (a flock on "/wp<uid>.names" plus a mutex
// for the threads of this process), so these steps never interleave between processes. The lock file
// lives only while a step runs: its holder removes it before letting go.
#include "sharedobjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace winport::detail {

namespace {

class NameLock {
public:
    NameLock() : guard_(ProcessLock()) { fd_ = Acquire(); }
    ~NameLock() {
        if (fd_ < 0)
            return;
        // The holder takes the name away before it lets go: a waiter that opened it then finds its file
        // gone and starts again, and nothing is left in the shared-memory folder between two steps.
        shm_unlink(LockName());
        flock(fd_, LOCK_UN);
        close(fd_);
    }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

private:
    static std::mutex& ProcessLock() {
        static auto* m = new std::mutex;
        return *m;
    }
    // A plain buffer: segments closed by static destructors still take this lock.
    static const char* LockName() {
        static const struct Name {
            char text[32];
            Name() { snprintf(text, sizeof text, "/wp%u.names", unsigned(getuid())); }
        } name;
        return name.text;
    }
    // True when the name still leads to the file that fd has open.
    static bool StillNamed(int fd) {
        const int check = shm_open(LockName(), O_RDWR | O_CLOEXEC, 0600);
        if (check < 0)
            return false;
        struct stat held, named;
        const bool same = fstat(fd, &held) == 0 && fstat(check, &named) == 0 && held.st_dev == named.st_dev &&
                          held.st_ino == named.st_ino;
        close(check);
        return same;
    }
    // Opens (creating when needed) and locks the lock file; -1 when it cannot be opened, and the steps then
    // run under the process's mutex alone.
    static int Acquire() {
        for (;;) {
            const int fd = shm_open(LockName(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return -1;
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            if (StillNamed(fd))
                return fd;
            close(fd); // the last holder removed it meanwhile
        }
    }
    std::lock_guard<std::mutex> guard_;
    int fd_;
};

// Longest segment name: the system allows 255 bytes for a name in its shared-memory folder.
constexpr size_t kSegmentNameMax = 250;

// FNV-1a with 128 bits, as 32 hexadecimal digits: stable across builds and processes.
std::string NameHash(const std::string& name) {
    __extension__ typedef unsigned __int128 Hash;
    Hash h = (Hash(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
    const Hash prime = (Hash(1) << 88) | 0x13B;
    for (unsigned char c : name) {
        h ^= c;
        h *= prime;
    }
    char text[33];
    snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(h >> 64),
             static_cast<unsigned long long>(h));
    return text;
}

// The segment of a name: written out whole when that fits; a longer name (a name of double-byte
// characters costs nine bytes per character written out) keeps the part that fits, then "~" and a hash
// of the whole name, so that every name has a segment and two names share one only by a hash collision.
// "~" is always escaped in a name written out whole, so the two forms never meet; the cut never splits
// an escape.
bool SegmentName(const char* kind, const char* name, std::string& out) {
    std::string n = name;
    for (const char* prefix : {"Global\\", "Local\\"})
        if (n.rfind(prefix, 0) == 0) {
            n.erase(0, strlen(prefix));
            break;
        }
    if (n.empty())
        return false;
    char head[64];
    snprintf(head, sizeof head, "/wp%u.%s.", unsigned(getuid()), kind);
    std::string written;
    for (unsigned char c : n) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-')
            written += char(c);
        else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            written += hex;
        }
    }
    out = head + written;
    if (out.size() <= kSegmentNameMax)
        return true;
    const std::string hash = NameHash(n);
    size_t keep = kSegmentNameMax - strlen(head) - 1 - hash.size();
    if (keep >= 1 && written[keep - 1] == '%')
        keep -= 1;
    else if (keep >= 2 && written[keep - 2] == '%')
        keep -= 2;
    out = head + written.substr(0, keep) + "~" + hash;
    return true;
}

// Removes the name of a segment that nobody else holds and lets go of it, under the name lock. The
// destructor, which runs once that lock is released, then has nothing left to remove: by then the name may
// already belong to a new segment that another program made.
void RemoveUnheld(NamedSegment& seg) {
    shm_unlink(seg.shmName.c_str());
    close(seg.fd);
    seg.fd = -1;
}

} // namespace

NamedSegment::~NamedSegment() {
    NameLock lock;
    if (base)
        munmap(base, size);
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            shm_unlink(shmName.c_str());
        close(fd);
    }
}

std::shared_ptr<NamedSegment> OpenNamedSegment(const char* kind, const char* name, size_t size, bool create,
                                               void (*init)(void* base)) {
    auto seg = std::make_shared<NamedSegment>();
    if (!name || !SegmentName(kind, name, seg->shmName)) {
        SetLastError(name && *name ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
        return nullptr;
    }
    if (create && size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NameLock lock;
    seg->fd = shm_open(seg->shmName.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (seg->fd < 0) {
        winport::SetLastErrorFromErrno();
        return nullptr;
    }
    const bool unused = flock(seg->fd, LOCK_EX | LOCK_NB) == 0;
    if (unused) {
        if (!create) {
            RemoveUnheld(*seg);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (ftruncate(seg->fd, 0) != 0 || ftruncate(seg->fd, off_t(size)) != 0) {
            winport::SetLastErrorFromErrno();
            RemoveUnheld(*seg);
            return nullptr;
        }
        seg->created = true;
    }
    flock(seg->fd, LOCK_SH); // converts our exclusive lock, or joins the other holders
    struct stat st;
    if (fstat(seg->fd, &st) != 0 || st.st_size <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    seg->size = size_t(st.st_size);
    void* base = mmap(nullptr, seg->size, PROT_READ | PROT_WRITE, MAP_SHARED, seg->fd, 0);
    if (base == MAP_FAILED) {
        winport::SetLastErrorFromErrno();
        return nullptr;
    }
    seg->base = base;
    if (seg->created && init)
        init(base);
    SetLastError(create && !seg->created ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return seg;
}

namespace {

struct SharedMutexBlock {
    uint32_t magic;        // offset 0
    uint32_t spare;        // offset 4
    pthread_mutex_t mutex; // offset 8
};
static_assert(sizeof(SharedMutexBlock) == 8 + sizeof(pthread_mutex_t));
constexpr uint32_t kSharedMutexMagic = 0x5854554D; // "MUTX"

void InitSharedMutex(void* base) {
    auto* block = static_cast<SharedMutexBlock*>(base);
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&block->mutex, &a);
    pthread_mutexattr_destroy(&a);
    block->magic = kSharedMutexMagic;
}

DWORD FromLockResult(pthread_mutex_t* m, int r) {
    switch (r) {
    case 0:
        return WAIT_OBJECT_0;
    case EOWNERDEAD:
        // The owner died holding it: we own it now; make it usable again and say it was abandoned.
        pthread_mutex_consistent(m);
        return WAIT_ABANDONED;
    case EBUSY:
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        SetLastError(winport::ErrorFromErrno(r));
        return WAIT_FAILED;
    }
}

class SharedMutexObject : public KernelObject {
public:
    explicit SharedMutexObject(std::shared_ptr<NamedSegment> s)
        : seg(std::move(s)), mutex(&static_cast<SharedMutexBlock*>(seg->base)->mutex) {}
    bool Waitable() const override { return true; }
    bool Polled() const override { return true; }
    DWORD TryAcquire(DWORD) override { return FromLockResult(mutex, pthread_mutex_trylock(mutex)); }
    void GiveBack(DWORD) override { pthread_mutex_unlock(mutex); }
    DWORD WaitAlone(DWORD, ULONGLONG deadline) override {
        if (deadline == winport::kNoDeadline)
            return FromLockResult(mutex, pthread_mutex_lock(mutex));
        for (;;) {
            ULONGLONG slice = winport::RealWaitSlice(deadline);
            if (slice == 0)
                return TryAcquire(0);
            timespec until;
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_sec += time_t(slice / 1000);
            until.tv_nsec += long(slice % 1000) * 1000000;
            if (until.tv_nsec >= 1000000000) {
                until.tv_sec += 1;
                until.tv_nsec -= 1000000000;
            }
            DWORD r = FromLockResult(mutex, pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until));
            if (r != WAIT_TIMEOUT)
                return r;
        }
    }

    std::shared_ptr<NamedSegment> seg;
    pthread_mutex_t* mutex;
};

} // namespace

HANDLE OpenSharedMutex(const char* name, bool create, bool initialOwner) {
    auto seg = OpenNamedSegment("mutex", name, sizeof(SharedMutexBlock), create, InitSharedMutex);
    if (!seg)
        return nullptr;
    DWORD error = GetLastError();
    if (seg->size < sizeof(SharedMutexBlock) ||
        static_cast<SharedMutexBlock*>(seg->base)->magic != kSharedMutexMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto obj = std::make_shared<SharedMutexObject>(seg);
    if (initialOwner)
        obj->WaitAlone(0, winport::kNoDeadline);
    HANDLE h = NewHandle(obj);
    SetLastError(error);
    return h;
}

bool IsSharedMutex(KernelObject& object) {
    return dynamic_cast<SharedMutexObject*>(&object) != nullptr;
}

bool ReleaseSharedMutex(KernelObject& object) {
    auto* m = dynamic_cast<SharedMutexObject*>(&object);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    int r = pthread_mutex_unlock(m->mutex);
    if (r != 0) {
        SetLastError(r == EPERM ? ERROR_NOT_OWNER : winport::ErrorFromErrno(r));
        return false;
    }
    return true;
}

} // namespace winport::detail
