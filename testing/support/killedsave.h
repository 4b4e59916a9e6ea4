// A save killed midway, for tests of savers: the work runs in a child process that is ended at once, as a
// crash or a killed program would end it in the middle of a save: nothing after that point runs, no
// clean-up, no destructor. The parent waits for the child and learns whether it ended so. Two ways to pick
// the point: the first write past a number of bytes (the child's files may not grow beyond them, SIGXFSZ),
// or a step of the layer's save (winport::SetSaveStepHookForTests, at every write of a block into the file
// or its aside copy, every sync, the naming and removal of the aside copy; SIGKILL).
#pragma once

#include "winport/savefile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qdtest {

// Runs work in a child process (prepared first by setup) and returns the signal that ended it, 0 when it
// ran to its end or could not be started.
inline int EndingSignalOf(const std::function<void()>& setup, const std::function<void()>& work) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setup();
        work();
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 0;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Killed at the first step of the save for which at says true; true when it was killed, false when the
// save ran to its end first.
inline bool KilledWhen(const std::function<bool(const char* step)>& at, const std::function<void()>& save) {
    const auto hook = [&] {
        winport::SetSaveStepHookForTests([&](const char* step) {
            if (at(step))
                ::raise(SIGKILL);
            return 0;
        });
    };
    return EndingSignalOf(hook, save) == SIGKILL;
}

// Killed at step `at` of the save (1: the first).
inline bool KilledAtStep(int at, const std::function<void()>& save) {
    int seen = 0;
    return KilledWhen([&](const char*) { return ++seen == at; }, save);
}

// Killed at the nth step of the save named step (1: the first).
inline bool KilledAtNamedStep(const char* step, int nth, const std::function<void()>& save) {
    int seen = 0;
    return KilledWhen([&](const char* what) { return std::string(what) == step && ++seen == nth; }, save);
}

} // namespace qdtest

using qdtest::KilledAtNamedStep;
using qdtest::KilledAtStep;
using qdtest::KilledWhen;

// True when the child was killed at a write past bytes; false when the work ran to its end (or the child
// could not be started), so a test learns that its limit never bit.
inline bool KilledAtWrite(rlim_t bytes, const std::function<void()>& work) {
    const auto limit = [bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    };
    return qdtest::EndingSignalOf(limit, work) == SIGXFSZ;
}
