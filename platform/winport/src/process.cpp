/*
 * Starts child programs with posix_spawn and lets callers query and kill them through Win32-style
 * handles. CreateProcess splits its command line and ShellExecute its parameters, and both pass
 * the arguments to StartProcess, which finds the program file, spawns it and leaves a detached
 * thread waiting for the child. That thread and the handles share one ProcessObject, whose end
 * state changes under SignalLock and is announced through SignalChanged.
 */
#include "winport/process.h"

#include "kernelobject.h"
#include "winport/paths.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

using namespace winport::detail;

namespace {

class ProcessObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    // Takes no lock itself, so the caller must already hold SignalLock.
    bool Signalled(DWORD) const override { return ended; }
    // Set before the waiting thread starts and not changed afterwards, so it is read without the
    // lock.
    pid_t pid = 0;
    bool ended = false;            // under SignalLock
    DWORD exitCode = STILL_ACTIVE; // under SignalLock
    bool terminated = false;       // under SignalLock
    DWORD terminateCode = 0;       // under SignalLock
};

// Directories can pass the X_OK test too, so the regular-file check is needed to keep them out.
bool IsProgramFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The name is tried as given, then without its extension: "tool.exe" falls back to "tool". There
// is no search through PATH, and an empty string means nothing runnable was found.
std::string ResolveProgram(const std::string& program) {
    if (IsProgramFile(program))
        return program;
    if (program.size() > 4 && strcasecmp(program.c_str() + program.size() - 4, ".exe") == 0) {
        std::string bare = program.substr(0, program.size() - 4);
        if (IsProgramFile(bare))
            return bare;
    }
    return std::string();
}

} // namespace

namespace winport {

std::vector<std::string> SplitCommandLine(const char* commandLine) {
    std::vector<std::string> args;
    if (!commandLine)
        return args;
    const char* p = commandLine;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string arg;
        // Quotes only switch this flag and do not end an argument, so a"b c"d gives the single
        // argument ab cd. A pair of quotes on its own gives an empty argument, and an unclosed
        // quote runs to the end of the line.
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\')
                    ++n, ++p;
                // Backslashes are special only before a quote. Three of them and a quote give one
                // backslash and a literal quote; two and a quote give one backslash, and the quote
                // is left for the next turn to switch quoting. In C:\dir the backslash is kept as
                // it is.
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                } else
                    arg.append(n, '\\');
            } else if (*p == '"') {
                // A doubled quote inside quotes stands for one literal quote and quoting stays on:
                // "a""b" gives a"b.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else
                arg += *p++;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

BOOL StartProcess(const std::string& program, const std::vector<std::string>& argv,
                  const char* currentDirectory, LPPROCESS_INFORMATION info,
                  const std::vector<std::string>* environment) {
    std::string path = ResolveProgram(winport::NativePath(program.c_str()));
    std::string folder = currentDirectory && *currentDirectory ? winport::NativePath(currentDirectory) : "";
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<char*> args;
    // args points into these strings, so argCopy must stay alive and unchanged until posix_spawn
    // returns. With no arguments the program name serves as argv[0].
    std::vector<std::string> argCopy = argv.empty() ? std::vector<std::string>{program} : argv;
    for (auto& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy;
    std::vector<char*> env;
    // A null environment inherits the parent's, while an empty list starts the child with no
    // variables at all.
    if (environment) {
        envCopy = *environment;
        for (auto& e : envCopy)
            env.push_back(e.data());
        env.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The directory change happens in the child, so the parent's working directory is not touched.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int r =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environment ? env.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and need not set errno.
    if (r != 0) {
        SetLastError(winport::ErrorFromErrno(r));
        return FALSE;
    }
    auto obj = std::make_shared<ProcessObject>();
    obj->pid = pid;
    // The thread reaps the child even if the caller keeps no handle, and its own reference keeps
    // the object alive after the handles are closed.
    std::thread([obj] {
        int status = 0;
        while (waitpid(obj->pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> g(SignalLock());
        // A code given to TerminateProcess wins over the wait status, which for SIGKILL would
        // otherwise give 128 + 9 = 137.
        obj->exitCode = obj->terminated     ? obj->terminateCode
                        : WIFEXITED(status) ? DWORD(WEXITSTATUS(status))
                                            : DWORD(128 + WTERMSIG(status));
        obj->ended = true;
        SignalChanged().notify_all();
    }).detach();
    if (info) {
        // Both handles refer to the same object, and the caller has to close each of them.
        info->hProcess = NewHandle(obj);
        info->hThread = NewHandle(obj);
        info->dwProcessId = DWORD(pid);
        info->dwThreadId = DWORD(pid);
    }
    return TRUE;
}

} // namespace winport

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO,
                   LPPROCESS_INFORMATION info) {
    std::vector<std::string> args = winport::SplitCommandLine(commandLine);
    std::string program = application && *application ? application : args.empty() ? std::string() : args[0];
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (args.empty())
        args.push_back(program);
    std::vector<std::string> env;
    // The block is a run of terminated strings ended by an empty one. With "A=1" first, the step
    // is 3 + 1 = 4 bytes to the next entry.
    if (environment)
        for (const char* e = static_cast<const char*>(environment); *e; e += strlen(e) + 1)
            env.push_back(e);
    return winport::StartProcess(program, args, currentDirectory, info, environment ? &env : nullptr);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto obj = ObjectAs<ProcessObject>(process);
    if (!obj || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(SignalLock());
    *exitCode = obj->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto obj = ObjectAs<ProcessObject>(process);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(SignalLock());
    // Once the end is recorded the exit code is final, so a late call fails instead of changing
    // it.
    if (obj->ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The code is stored before the signal is sent, and the waiting thread needs this same lock to
    // record the end, so it finds the code in place.
    obj->terminated = true;
    obj->terminateCode = exitCode;
    kill(obj->pid, SIGKILL);
    return TRUE;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (!file || !*file || (verb && *verb && strcasecmp(verb, "open") != 0))
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
    std::string program = ResolveProgram(winport::NativePath(file));
    if (program.empty()) {
        struct stat st;
        bool exists = stat(winport::NativePath(file).c_str(), &st) == 0;
        // A file that exists but cannot be run reports SE_ERR_NOASSOC, and a missing one
        // SE_ERR_FNF.
        return reinterpret_cast<HINSTANCE>(intptr_t(exists ? SE_ERR_NOASSOC : SE_ERR_FNF));
    }
    std::vector<std::string> args{file};
    for (auto& a : winport::SplitCommandLine(parameters))
        args.push_back(a);
    PROCESS_INFORMATION info{};
    if (!winport::StartProcess(file, args, directory, &info))
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // By the Win32 convention a result above 32 means success.
    return reinterpret_cast<HINSTANCE>(intptr_t(42));
}
