// Starting programs. A program runs from an argument vector through posix_spawn: no shell ever sees
// the arguments, and a program named without a folder is not looked up on the search path. A Windows
// command line is split into arguments by the Windows rules (blanks separate; double quotes group;
// backslashes escape a quote only). A program name ending in ".exe" that does not exist is tried without
// the extension. Program and folder names are Windows paths (paths.h). The process handle is signalled
// when the program ends.
#pragma once

#include "winport/handle.h"

#include <string>
#include <vector>

struct STARTUPINFO {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFO* LPSTARTUPINFO;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread; // a second handle of the process: it is signalled when the process ends
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NO_WINDOW 0x08000000u
#define CREATE_NEW_CONSOLE 0x00000010u
#define STARTF_USESHOWWINDOW 0x00000001u
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// The program is application, or the first argument of commandLine when application is null; the new
// program's arguments are commandLine split by the Windows rules (so its first argument is the first
// word of the command line, as a Windows program sees it). environment is a block of "name=value\0"
// texts ended by an empty one, or null to pass this process's environment.
WINPORT_API BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                               LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD flags,
                               LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO startup,
                               LPPROCESS_INFORMATION info);
WINPORT_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode); // STILL_ACTIVE while it runs
WINPORT_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Runs a program file with parameters (the verb "open" or null); a file that is not a program gives
// SE_ERR_NOASSOC. Returns a value above 32 on success, as Windows does.
WINPORT_API HINSTANCE ShellExecute(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                   INT show);

namespace winport {
// Splits a command line by the Windows rules.
WINPORT_API std::vector<std::string> SplitCommandLine(const char* commandLine);
// Starts program with exactly these arguments (argv[0] included) in currentDirectory (null: this
// process's). Fills info as CreateProcess does; FALSE with the last error set on failure.
WINPORT_API BOOL StartProcess(const std::string& program, const std::vector<std::string>& argv,
                              const char* currentDirectory, LPPROCESS_INFORMATION info,
                              const std::vector<std::string>* environment = nullptr);
} // namespace winport
