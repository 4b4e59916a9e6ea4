// The shell's file operation (copy) and the system version.
#include "winport/lasterror.h"
#include "winport/paths.h"
#include "winport/scripted_user.h"
#include "winport/shell.h"
#include "winport/sysparams.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> NameList(LPCSTR list) {
    std::vector<std::string> out;
    if (!list)
        return out;
    // Each step skips a string and its zero, and an empty string ends the list: "a", zero, "b",
    // zero, zero gives two names.
    for (const char* p = list; *p; p += out.back().size() + 1)
        out.emplace_back(p);
    return out;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributes(path.c_str());
    // A missing path has no attributes and so is not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the folder and the folders above it that are missing; false when one cannot be made.
bool MakeFolders(const std::string& folder) {
    // Ends the recursion: nothing left, a folder that exists, or a bare drive such as "C:".
    if (folder.empty() || IsFolder(folder) || (folder.size() == 2 && folder[1] == ':'))
        return true;
    if (!MakeFolders(FolderOf(folder)))
        return false;
    // CreateDirectory also fails when the folder is already there, for instance made by another
    // process in the meantime, so the second test decides.
    return CreateDirectory(folder.c_str(), nullptr) || IsFolder(folder);
}

} // namespace

// Copies each source on its own and goes on after a failure. The result is the first error, or 0.
// A refused question is no error: it skips that file and sets fAnyOperationsAborted.
int SHFileOperation(LPSHFILEOPSTRUCT op) {
    if (!op)
        return (int)ERROR_INVALID_PARAMETER;
    op->fAnyOperationsAborted = FALSE;
    if (op->wFunc != FO_COPY)
        return (int)ERROR_INVALID_FUNCTION;
    const std::vector<std::string> sources = NameList(op->pFrom);
    const std::vector<std::string> targets = NameList(op->pTo);
    if (sources.empty() || targets.size() != 1)
        return (int)ERROR_INVALID_PARAMETER;
    const std::string& to = targets[0];
    // With one source and no folder at the target, the target is the new file's own name.
    // Otherwise "C:\in\a.txt" copied to "D:\out" becomes "D:\out\a.txt".
    const bool intoFolder = sources.size() > 1 || IsFolder(to);
    int result = 0;
    for (const std::string& source : sources) {
        const std::string destination = intoFolder ? to + "\\" + NameOf(source) : to;
        // A folder as a source is not copied and is reported like a missing file.
        if (!PathFileExists(source.c_str()) || IsFolder(source)) {
            if (!result)
                result = (int)ERROR_FILE_NOT_FOUND;
            continue;
        }
        const std::string folder = FolderOf(destination);
        if (!folder.empty() && !IsFolder(folder)) {
            if (!(op->fFlags & FOF_NOCONFIRMMKDIR)) {
                const std::string question = "The folder \"" + folder + "\" does not exist. Create it?";
                if (MessageBox(op->hwnd, question.c_str(), "Copy", MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    op->fAnyOperationsAborted = TRUE;
                    continue;
                }
            }
            if (!MakeFolders(folder)) {
                if (!result)
                    result = (int)ERROR_PATH_NOT_FOUND;
                continue;
            }
        }
        if (PathFileExists(destination.c_str()) && !(op->fFlags & FOF_NOCONFIRMATION)) {
            const std::string question = "Replace the file \"" + destination + "\"?";
            if (MessageBox(op->hwnd, question.c_str(), "Copy", MB_YESNO | MB_ICONQUESTION) != IDYES) {
                op->fAnyOperationsAborted = TRUE;
                continue;
            }
        }
        // Replacing is allowed here because the question above has settled it. A failure without a
        // last error still needs a nonzero code, since 0 means success.
        if (!CopyFile(source.c_str(), destination.c_str(), FALSE) && !result)
            result = (int)(GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED);
    }
    return result;
}

DWORD GetVersion() {
    // Major version 6 in the low byte, minor version 1 in the next, build 7601 in the high word:
    // 0x1DB10106.
    return (7601u << 16) | (1u << 8) | 6u;
}
