// The panel simulator (built beside the test program) as the station tests start it.
#pragma once

#include "winport.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace panelpeer {

inline std::string BinFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// Starts the panel simulator with args; with process null waits for its exit code, else hands out the
// running process (and its id when pid is given).
inline DWORD RunPanel(const std::vector<std::string>& args, HANDLE* process = nullptr, DWORD* pid = nullptr) {
    std::vector<std::string> argv{"panelsim"};
    argv.insert(argv.end(), args.begin(), args.end());
    PROCESS_INFORMATION pi{};
    if (!winport::StartProcess(BinFolder() + "panelsim", argv, nullptr, &pi))
        return 1000 + GetLastError();
    CloseHandle(pi.hThread);
    if (pid)
        *pid = pi.dwProcessId;
    if (process) {
        *process = pi.hProcess;
        return 0;
    }
    DWORD code = 999;
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

// Removes what ended programs left of the job's queue names in shared memory; names a running program
// still holds stay.
inline void RemoveLeftQueues(const std::string& job) {
    RunPanel({"clean", job});
}

} // namespace panelpeer
