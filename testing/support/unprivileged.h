// Running part of a test as an unprivileged user, as a user of a shared machine saves: in a child process
// that drops to the user "nobody" (uid and gid 65534) where the tests run as root, and stays as it is
// otherwise. The child reports what it found through a pipe.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qdtest {

constexpr uid_t kUnprivilegedId = 65534;

// The id files of the unprivileged user get: nobody's where the test runs as root, else the test's own.
inline uid_t UnprivilegedUser() { return geteuid() == 0 ? kUnprivilegedId : geteuid(); }
inline gid_t UnprivilegedGroup() { return geteuid() == 0 ? kUnprivilegedId : getegid(); }

// What an unprivileged run ended with: ran (and then failures: the body's findings, empty when all held),
// or why it could not run.
struct UnprivilegedRun {
    bool ran = false;
    std::string failures;
    std::string whyNot;
};

// A second unprivileged user, for the member of a group who writes another user's files: uid 65533, whose
// only group besides its own (65533) is the unprivileged user's (65534). Only the administrator can run as it.
constexpr uid_t kMemberId = 65533;

// Runs body in a child process as user uid of group gid and the further groups; body returns what it found
// wrong (empty: nothing). Where the test does not run as the administrator, the child stays who it is when
// uid is the unprivileged user, and cannot run otherwise. A child that cannot drop its rights or ends
// without reporting gives ran == false and the reason.
inline UnprivilegedRun RunAsUser(uid_t uid, gid_t gid, std::vector<gid_t> groups,
                                 const std::function<std::string()>& body) {
    UnprivilegedRun run;
    if (geteuid() != 0 && uid != kUnprivilegedId) {
        run.whyNot = "only the administrator can run as user " + std::to_string(uid);
        return run;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.whyNot = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        run.whyNot = "no child process";
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 ||
                               setuid(uid) != 0 || setuid(0) == 0))
            _exit(3);
        const std::string found = "ok:" + body();
        for (size_t done = 0; done < found.size();) {
            const ssize_t n = write(fds[1], found.data() + done, found.size() - done);
            if (n <= 0)
                _exit(4);
            done += (size_t)n;
        }
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char block[4096];
    for (ssize_t n; (n = read(fds[0], block, sizeof block)) != 0;)
        if (n > 0)
            said.append(block, (size_t)n);
        else if (errno != EINTR)
            break;
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        run.whyNot = "the child could not drop to the unprivileged user " + std::to_string(uid);
    } else if (said.rfind("ok:", 0) != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.ran = true;
        run.failures = "the unprivileged child ended without its report (status " + std::to_string(status) + ")";
    } else {
        run.ran = true;
        run.failures = said.substr(3);
    }
    return run;
}

// Runs body in a child process as the unprivileged user, in its own group alone (RunAsUser).
inline UnprivilegedRun RunUnprivileged(const std::function<std::string()>& body) {
    return RunAsUser(kUnprivilegedId, kUnprivilegedId, {}, body);
}

// Runs body as the member (kMemberId), in its own group and the unprivileged user's.
inline UnprivilegedRun RunAsMember(const std::function<std::string()>& body) {
    return RunAsUser(kMemberId, kMemberId, {kMemberId, kUnprivilegedId}, body);
}

// Gives a folder made by the test to the unprivileged user, so that the child may write in it.
inline bool GiveFolderToUnprivileged(const std::string& native) {
    return chmod(native.c_str(), 0755) == 0 &&
           (geteuid() != 0 || chown(native.c_str(), kUnprivilegedId, kUnprivilegedId) == 0);
}

} // namespace qdtest
