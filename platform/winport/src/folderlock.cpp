#include "winport/folderlock.h"
#include "winport/clock.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The folder the file at native lies in: after its links where it is there, else as spelled.
std::string FolderOf(const std::string& native) {
    char real[PATH_MAX];
    const std::string file = realpath(native.c_str(), real) ? std::string(real) : native;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// A folder this program holds: the one descriptor whose flock holds it, the thread that holds it, how many
// times, and the serial of this hold (a FolderLock lets go only of the hold it counts in).
struct Hold {
    int fd = -1;
    std::thread::id owner;
    int depth = 0;
    unsigned long long serial = 0;
};

using FolderKey = std::pair<dev_t, ino_t>;

std::mutex g_tableLock;
std::condition_variable g_released; // a folder of the table let go
std::map<FolderKey, Hold> g_holds;
unsigned long long g_lastSerial = 0;

// fork copies the table and the descriptors, which would leave the child holding its parent's folders
// (the flock belongs to the descriptor both now share): the child forgets them and closes its copies.
void LockTable() {
    g_tableLock.lock();
}
void UnlockTable() {
    g_tableLock.unlock();
}
void ForgetInChild() {
    for (const auto& held : g_holds)
        close(held.second.fd);
    g_holds.clear();
    g_tableLock.unlock();
}

void ForgetOnFork() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(LockTable, UnlockTable, ForgetInChild); });
}

} // namespace

int winport::FolderLock::Take(const std::string& native) {
    Release();
    ForgetOnFork();
    const int fd = open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0)
            close(fd);
        return err;
    }
    const FolderKey key{st.st_dev, st.st_ino};
    const std::thread::id me = std::this_thread::get_id();
    const ULONGLONG deadline = DeadlineAfter(kWaitMs);
    // A change takes a few milliseconds: the lock is tried each millisecond at first, so that writers
    // that meet take turns at once, and less often once a change holds it longer.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        {
            std::unique_lock<std::mutex> table(g_tableLock);
            auto held = g_holds.find(key);
            if (held != g_holds.end() && held->second.owner == me) {
                ++held->second.depth; // this thread holds it already
                close(fd);
                m_serial = held->second.serial;
                break;
            }
            if (held != g_holds.end()) {
                // Another thread of this program holds it: waited for until it lets go (a wait that does
                // not move a test's fake clock), then tried again.
                WaitUntilTick(table, g_released, deadline, [&] { return g_holds.count(key) == 0; });
                held = g_holds.find(key);
            }
            if (held == g_holds.end()) {
                int err = 0;
                while (flock(fd, LOCK_EX | LOCK_NB) != 0 && (err = errno) == EINTR) {
                }
                // ENOLCK, EINVAL, EOPNOTSUPP: a file system without locks, changed unlocked by other
                // programs as the layer's other locks are; this program's threads still take turns.
                if (err == 0 || err == ENOLCK || err == EINVAL || err == EOPNOTSUPP) {
                    m_serial = ++g_lastSerial;
                    g_holds[key] = Hold{fd, me, 1, m_serial};
                    break;
                }
                if (err != EWOULDBLOCK) {
                    close(fd);
                    return err;
                }
            }
        }
        if (GetTickCount64() >= deadline) {
            close(fd);
            return EBUSY;
        }
        Sleep(GetTickCount64() - start < 200 ? 1 : 10);
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return 0;
}

bool winport::FolderLock::Holds(const std::string& native) const {
    struct stat st;
    return m_serial != 0 && stat(FolderOf(native).c_str(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

void winport::FolderLock::Release() {
    if (m_serial == 0)
        return;
    std::lock_guard<std::mutex> table(g_tableLock);
    const auto held = g_holds.find(FolderKey{m_device, m_inode});
    // A hold the table no longer has is one a parent took before this process was forked from it.
    if (held != g_holds.end() && held->second.serial == m_serial && --held->second.depth == 0) {
        close(held->second.fd); // the lock goes with the descriptor
        g_holds.erase(held);
        g_released.notify_all();
    }
    m_serial = 0;
}
