// Runs work that might crash or never end (a far-out coordinate, a huge count) in a child process with a
// time limit (and, where asked, a limit on the memory it may take), so that the test program itself goes on
// and the test names what happened.
//
//   const inchild::Outcome o = inchild::Run([] { return std::string("answer"); }, 60);
//   EXPECT_TRUE(o.ended) << o.why;   // ended normally, within the limit
//   EXPECT_EQ(o.text, "answer");     // what the work returned
#pragma once

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inchild {

struct Outcome {
    bool ended = false; // the child returned from the work and exited normally
    std::string text;   // what the work returned (and, where it threw, what it threw)
    std::string why;    // when it did not end normally: the signal, the time limit, the exit status
};

// The child's address space held to what it has mapped at the fork plus moreBytes (0: not held), so that
// work that asks for more than that fails in the child (an allocation refused, under the sanitizers an
// "out of memory" report) rather than taking the machine's memory.
inline void HoldAddressSpace(size_t moreBytes) {
    if (moreBytes == 0)
        return;
    unsigned long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const unsigned long long now = pages * (unsigned long long)sysconf(_SC_PAGESIZE);
    const rlimit limit{(rlim_t)(now + moreBytes), (rlim_t)(now + moreBytes)};
    setrlimit(RLIMIT_AS, &limit);
}

inline Outcome Run(const std::function<std::string()>& work, unsigned seconds, size_t moreBytes = 0) {
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) {
        o.why = "no pipe";
        return o;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        o.why = "no child";
        return o;
    }
    if (pid == 0) {
        close(fds[0]);
        alarm(seconds);
        HoldAddressSpace(moreBytes);
        std::string out;
        int status = 0;
        try {
            out = work();
        } catch (const std::exception& e) {
            out = std::string("thrown: ") + e.what();
            status = 3;
        } catch (...) {
            out = "thrown";
            status = 3;
        }
        for (size_t at = 0; at < out.size();) {
            const ssize_t n = write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0)
                break;
            at += (size_t)n;
        }
        _exit(status);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        o.text.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        o.why = WTERMSIG(status) == SIGALRM ? "no end within " + std::to_string(seconds) + " s"
                                            : "ended by signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        o.why = "exit status " + std::to_string(WEXITSTATUS(status)) + (o.text.empty() ? "" : ": " + o.text);
    else
        o.ended = true;
    return o;
}

} // namespace inchild
