// A save killed midway, for tests of savers: the work runs in a child process whose files may not grow
// beyond the given bytes, and the first write past them ends the child at once (SIGXFSZ), as a crash or
// a killed program would end it in the middle of a save: nothing after that write runs, no clean-up, no
// destructor. The parent waits for the child and learns whether it ended so.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// True when the child was killed at a write; false when the work ran to its end (or the child could not
// be started), so a test learns that its limit never bit.
inline bool KilledAtWrite(rlim_t bytes, const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        work();
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
