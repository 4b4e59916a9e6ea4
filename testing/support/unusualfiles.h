// Names a user may choose that are no ordinary files, for tests of every place that opens one: a named
// pipe (which blocks a plain open for ever), and a sparse file of any length (made with ftruncate, so it
// takes no room on the disk). A HangGuard ends the test program with SIGALRM if the case it guards has not
// finished within its seconds, so that a refusal that fails shows as a failure, not as a run that never
// ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace qdtest {

inline bool MakeFifo(const std::string& native) { return mkfifo(native.c_str(), 0600) == 0; }

inline bool MakeSparseFile(const std::string& native, off_t bytes) {
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ftruncate(fd, bytes) == 0;
    return close(fd) == 0 && ok;
}

class HangGuard {
public:
    explicit HangGuard(unsigned seconds) {
        signal(SIGALRM, SIG_DFL);
        alarm(seconds);
    }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace qdtest
