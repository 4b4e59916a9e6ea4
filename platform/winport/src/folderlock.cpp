#include "winport/folderlock.h"
#include "winport/clock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

int winport::FolderLock::Take(const std::string& native) {
    Release();
    const int fd = open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0)
            close(fd);
        return err;
    }
    const ULONGLONG deadline = DeadlineAfter(kWaitMs);
    // A change takes a few milliseconds: the lock is tried each millisecond at first, so that writers
    // that meet take turns at once, and less often once a change holds it longer.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP)
            break; // held, or a file system without locks: changed unlocked, as the layer's other locks are
        if (errno == EINTR)
            continue;
        const int err = errno == EWOULDBLOCK ? (GetTickCount64() >= deadline ? EBUSY : 0) : errno;
        if (err) {
            close(fd);
            return err;
        }
        Sleep(GetTickCount64() - start < 200 ? 1 : 10);
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return 0;
}

bool winport::FolderLock::Holds(const std::string& native) const {
    struct stat st;
    return m_fd >= 0 && stat(FolderOf(native).c_str(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

void winport::FolderLock::Release() {
    if (m_fd >= 0)
        close(m_fd); // the lock goes with the descriptor
    m_fd = -1;
}
