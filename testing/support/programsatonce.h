// Running one body in several programs at once, as two programs of one user change one file: each a child
// process made by fork, all let go together, each reporting its answers through a pipe of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qdtest {

// What each program reported (body's text, by program number), or why not all ran (whyNot not empty).
struct ProgramsRun {
    std::vector<std::string> reports;
    std::string whyNot;
};

// Runs body(k) for k = 0 .. count-1, each in a program of its own; all start when every one has been made.
inline ProgramsRun RunProgramsAtOnce(int count, const std::function<std::string(int)>& body) {
    ProgramsRun run;
    run.reports.resize((size_t)count);
    int gate[2];
    if (pipe(gate) != 0) {
        run.whyNot = "no pipe";
        return run;
    }
    std::vector<int> outputs;
    std::vector<pid_t> children;
    std::fflush(nullptr);
    for (int k = 0; k < count; ++k) {
        int out[2];
        if (pipe(out) != 0)
            break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            close(out[0]);
            char c;
            if (read(gate[0], &c, 1) != 0) // all start when the parent closes its end
                _exit(2);
            const std::string report = body(k);
            for (size_t done = 0; done < report.size();) {
                const ssize_t n = write(out[1], report.data() + done, report.size() - done);
                if (n <= 0)
                    _exit(3);
                done += (size_t)n;
            }
            _exit(0);
        }
        close(out[1]);
        if (pid < 0) {
            close(out[0]);
            break;
        }
        children.push_back(pid);
        outputs.push_back(out[0]);
    }
    close(gate[0]);
    close(gate[1]);
    for (size_t k = 0; k < children.size(); ++k) {
        char block[4096];
        for (ssize_t n; (n = read(outputs[k], block, sizeof block)) != 0;) {
            if (n > 0)
                run.reports[k].append(block, (size_t)n);
            else if (errno != EINTR)
                break;
        }
        close(outputs[k]);
        int status = 0;
        while (waitpid(children[k], &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.whyNot +=
                "program " + std::to_string(k) + " ended with status " + std::to_string(status) + "\n";
    }
    if (children.size() != (size_t)count)
        run.whyNot += "not every program started\n";
    return run;
}

} // namespace qdtest
