/*
 * Maps Windows paths to native ones and back, and builds the Win32 file calls for temporary names,
 * free space, folders, moving, copying and attributes on that mapping. An incoming path is
 * converted to UTF-8, gets forward slashes, has its drive letter replaced by a root folder, and is
 * then matched against the disk without regard to case. WindowsPath does the reverse for paths
 * handed out. The drive table, the program folder and the module paths are shared state behind one
 * mutex. Failed native calls are reported by turning errno into a last-error code.
 */
#include "winport/paths.h"
#include "winport/file.h"
#include "winport/savefile.h"
#include "winport/openfile.h"
#include "winport/drives.h"
#include "fileattrib.h"
#include "winport/codepage.h"
#include "winport/lasterror.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Guards the four variables below. It is not recursive, so code that holds it must not call
// GetDriveRoot, NativePath or WindowsPath, which lock it themselves.
std::mutex g_lock;
bool g_drivesLoaded = false;
std::map<char, std::string> g_drives;       // upper-case letter -> native folder without trailing '/'
std::string g_programFolderOverride;        // native, trailing '/'
std::map<HMODULE, std::string> g_modules;   // native paths of registered modules

// The caller holds g_lock. The environment is read once, on first use; later changes to the
// variables have no effect.
void LoadDrivesLocked() {
    if (g_drivesLoaded)
        return;
    g_drivesLoaded = true;
    // Set before the loop so that WINPORT_DRIVE_Z can replace it, or remove the drive by being
    // empty.
    g_drives['Z'] = "/";
    for (char d = 'A'; d <= 'Z'; ++d) {
        const std::string var = std::string("WINPORT_DRIVE_") + d;
        if (const char* v = getenv(var.c_str()))
            g_drives[d] = v;
    }
    for (auto it = g_drives.begin(); it != g_drives.end();) {
        std::string& root = it->second;
        // NativePath appends a part that starts with '/', so roots are kept without a trailing
        // one: "/data/" becomes "/data". A lone "/" stays.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        it = root.empty() ? g_drives.erase(it) : std::next(it);
    }
}

bool IsAscii(const char* s) {
    for (; *s; ++s)
        if ((unsigned char)*s >= 0x80)
            return false;
    return true;
}

bool Exists(const std::string& p) {
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    return lstat(p.c_str(), &st) == 0;
}

// Rebuilds `p` component by component, taking a case-insensitive match where a component is missing.
std::string ResolveCase(const std::string& p) {
    // An exact spelling wins over a variant in other case and saves reading any folder.
    if (p.empty() || Exists(p))
        return p;
    std::string out = p[0] == '/' ? "/" : "";
    size_t i = 0;
    // Turns false at the first component without a match. Nothing below a missing folder can
    // exist, so the rest is kept as typed, which lets callers create new files: with only
    // "/data/Docs" on disk, "/data/docs/New.txt" becomes "/data/Docs/New.txt".
    bool matching = true;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        const std::string comp = p.substr(i, j - i);
        i = j + 1;
        // Empty components are dropped, so repeated slashes collapse into one.
        if (comp.empty())
            continue;
        std::string name = comp;
        if (matching && !Exists(out + comp)) {
            matching = false;
            if (DIR* dir = opendir(out.empty() ? "." : out.c_str())) {
                while (dirent* e = readdir(dir)) {
                    if (strcasecmp(e->d_name, comp.c_str()) == 0) {
                        name = e->d_name;
                        matching = true;
                        break;
                    }
                }
                closedir(dir);
            }
        }
        out += name;
        if (j < p.size())
            out += '/';
    }
    return out;
}

std::string RealProgramPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // The fallback still contains a '/', so callers can cut the path at its last slash. readlink
    // writes no terminator, hence the string built from the length.
    if (n <= 0)
        return "/";
    return std::string(buf, size_t(n));
}

std::string NativeProgramPath() {
    const std::string real = RealProgramPath();
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_programFolderOverride.empty())
        return real;
    // The override replaces the folder only: "/opt/app/tool" with the override "/srv/x/" gives
    // "/srv/x/tool".
    return g_programFolderOverride + real.substr(real.rfind('/') + 1);
}

// Copies `text` into a caller's buffer with the Windows length rules: the length without the terminator
// when it fits, else the size needed with the terminator.
DWORD CopyOut(const CString& text, LPSTR buffer, DWORD size) {
    const DWORD len = (DWORD)text.GetLength();
    // A text of 5 characters needs a size of 6; with size 5 nothing is written and 6 is returned.
    if (!buffer || size <= len)
        return len + 1;
    memcpy(buffer, text.GetString(), len + 1);
    return len;
}

// Returns FALSE so that a caller can record the error and leave in one statement.
BOOL Fail(int err) {
    SetLastError(winport::ErrorFromErrno(err));
    return FALSE;
}

// The native path of a Windows path argument, with ERROR_PATH_NOT_FOUND for a path that cannot be mapped.
bool Native(LPCSTR path, std::string& out) {
    out = winport::NativePath(path);
    // Empty means that the argument was null or empty, or that its drive letter has no root.
    if (out.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Refusing the colon also keeps a name from bringing in a drive letter of its own.
bool IsBadNameChar(unsigned char c) { return c < 0x20 || strchr("<>\"|?*:", c) != nullptr; }

} // namespace

void winport::SetDriveRoot(char drive, const char* nativeFolder) {
    std::lock_guard<std::mutex> hold(g_lock);
    // The defaults must be loaded before the change; a first load after it could overwrite the new
    // root or bring a removed drive back.
    LoadDrivesLocked();
    const char d = (char)toupper((unsigned char)drive);
    if (!nativeFolder || !*nativeFolder) {
        g_drives.erase(d);
        return;
    }
    std::string root = nativeFolder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    g_drives[d] = root;
}

std::string winport::GetDriveRoot(char drive) {
    std::lock_guard<std::mutex> hold(g_lock);
    LoadDrivesLocked();
    auto it = g_drives.find((char)toupper((unsigned char)drive));
    return it == g_drives.end() ? std::string() : it->second;
}

// With C at "/srv/c", "C:\Data\a.txt" becomes "/srv/c/Data/a.txt". A path without a drive letter
// keeps its form, relative or absolute, and a drive without a root gives an empty string.
std::string winport::NativePath(LPCSTR windowsPath) {
    if (!windowsPath || !*windowsPath)
        return std::string();
    // The conversion must come before the slashes are replaced: in double-byte code pages the
    // second byte of a character can equal a backslash and would be changed with them.
    std::string p = IsAscii(windowsPath) ? std::string(windowsPath) : AcpToUtf8(windowsPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() >= 2 && p[1] == ':' && isalpha((unsigned char)p[0])) {
        const std::string root = GetDriveRoot(p[0]);
        if (root.empty())
            return std::string();
        std::string rest = p.substr(2);
        // "C:name" is taken from the drive's root, as there is no current folder per drive; a bare
        // "C:" becomes the root itself.
        if (rest.empty() || rest[0] != '/')
            rest.insert(rest.begin(), '/');
        // Joining a root of "/" as it stands would start the path with two slashes.
        p = root == "/" ? rest : root + rest;
    }
    return ResolveCase(p);
}

CString winport::WindowsPath(const std::string& nativePath) {
    std::string p = nativePath;
    if (!p.empty() && p[0] == '/') {
        std::lock_guard<std::mutex> hold(g_lock);
        LoadDrivesLocked();
        char best = 0;
        size_t bestLen = 0;
        // The longest root that holds the path wins. With C at "/srv/c" and Z at "/",
        // "/srv/c/a.txt" becomes "C:\a.txt" and "/etc/x" becomes "Z:\etc\x". Of two equal roots
        // the earlier letter is taken.
        for (const auto& [letter, root] : g_drives) {
            // The character after the root must be a slash or the end, or "/srv/cd" would pass as
            // lying under "/srv/c".
            const bool under = root == "/" || (p.compare(0, root.size(), root) == 0 &&
                                               (p.size() == root.size() || p[root.size()] == '/'));
            // Length 0 makes "/" the last choice and keeps the path's leading slash in the part
            // after the drive letter.
            const size_t len = root == "/" ? 0 : root.size();
            if (under && (!best || len > bestLen))
                best = letter, bestLen = len;
        }
        if (best) {
            std::string rest = p.substr(bestLen);
            if (rest.empty())
                rest = "/";
            p = std::string(1, best) + ":" + rest;
        }
    }
    std::replace(p.begin(), p.end(), '/', '\\');
    if (!IsAscii(p.c_str()))
        p = Utf8ToAcpString(p);
    return CString(p.c_str(), (int)p.size());
}

std::string winport::GetNativeProgramFolder() {
    const std::string path = NativeProgramPath();
    // The result keeps its trailing slash.
    return path.substr(0, path.rfind('/') + 1);
}

CString winport::GetProgramFolder() { return WindowsPath(GetNativeProgramFolder()); }

void winport::SetProgramFolder(const char* nativeFolder) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_programFolderOverride = nativeFolder ? nativeFolder : "";
    // NativeProgramPath appends the file name directly and relies on this slash. A null or empty
    // folder leaves the override empty, which brings the real program folder back.
    if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != '/')
        g_programFolderOverride += '/';
}

// Joins a relative name to a folder, refusing names that could lead out of it. "a\b.txt" is
// accepted; a leading or trailing separator, an empty component, "." and ".." are refused. `out`
// is written only on success.
BOOL winport::SafeJoinPath(LPCSTR folder, LPCSTR name, CString& out) {
    if (!name || !*name || name[0] == '\\' || name[0] == '/')
        return FALSE;
    // Walk the components, stepping over double-byte characters whole.
    const char* compStart = name;
    for (const char* p = name;; ++p) {
        const bool end = *p == '\0';
        if (end || *p == '\\' || *p == '/') {
            const size_t len = size_t(p - compStart);
            if (len == 0 || (len == 1 && compStart[0] == '.') ||
                (len == 2 && compStart[0] == '.' && compStart[1] == '.'))
                return FALSE;
            if (end)
                break;
            compStart = p + 1;
            continue;
        }
        // The second byte of such a character may look like a separator or a refused character, so
        // it is stepped over untested. A lead byte right before the terminator is treated as a
        // single character, which keeps the walk inside the string.
        if (IsDBCSLeadByte((BYTE)*p) && p[1] != '\0') {
            ++p;
            continue;
        }
        if (IsBadNameChar((unsigned char)*p))
            return FALSE;
    }
    CString joined(folder ? folder : "");
    bool endsWithSeparator = false;
    // The folder is walked from its start because its last byte alone cannot tell a backslash from
    // the second half of a double-byte character.
    for (const char* p = joined; *p;) {
        const int len = (IsDBCSLeadByte((BYTE)*p) && p[1] != '\0') ? 2 : 1;
        endsWithSeparator = len == 1 && (*p == '\\' || *p == '/');
        p += len;
    }
    if (!joined.IsEmpty() && !endsWithSeparator)
        joined += '\\';
    joined += name;
    out = joined;
    return TRUE;
}

void winport::RegisterModulePath(HMODULE module, const char* nativePath) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_modules[module] = nativePath ? nativePath : "";
}

void winport::UnregisterModulePath(HMODULE module) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_modules.erase(module);
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
    std::string native;
    if (!module) {
        native = NativeProgramPath();
    } else {
        // The lock ends with this block, before WindowsPath takes it again.
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_modules.find(module);
        if (it == g_modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        native = it->second;
    }
    const CString path = winport::WindowsPath(native);
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD len = (DWORD)path.GetLength();
    if (len < size) {
        memcpy(buffer, path.GetString(), len + 1);
        return len;
    }
    // A short buffer gets a cut but terminated path, and the size itself is returned: 10
    // characters into size 8 copy 7 and return 8. Size 0 was refused above, so size - 1 cannot
    // wrap.
    memcpy(buffer, path.GetString(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

DWORD GetTempPath(DWORD size, LPSTR buffer) {
    // An empty TMPDIR counts as unset, so `dir` has a last character to test below.
    std::string dir = getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return CopyOut(winport::WindowsPath(dir), buffer, size);
}

// A non-zero `unique` only composes a name and touches no file. With 0 a free number is searched
// for and an empty file is created to hold the name. Returns the number used, or 0 on failure.
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    if (!path || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CString base(path);
    if (!base.IsEmpty() && base[base.GetLength() - 1] != '\\' && base[base.GetLength() - 1] != '/')
        base += '\\';
    base += CString(prefix ? prefix : "").Left(3);
    // At most four hex digits follow the prefix: "abc" with 0x1A2B gives "abc1A2B.TMP".
    const auto compose = [&](UINT n) { return AfxFormat("%s%X.TMP", base, n & 0xFFFF); };
    CString name;
    if (unique != 0) {
        name = compose(unique);
    } else {
        // Mixing in the process id makes processes that start within the same second tend to begin
        // at different numbers.
        unique = (UINT(getpid()) * 7919u + UINT(time(nullptr))) & 0xFFFF;
        for (int tries = 0;; ++tries) {
            // 0 is the failure result, so it is never handed out as a number.
            if (unique == 0)
                unique = 1;
            name = compose(unique);
            std::string native;
            if (!Native(name, native))
                return 0;
            // O_EXCL makes the test and the creation one step, so two processes cannot both take
            // the same name.
            const int fd = open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                close(fd);
                break;
            }
            // Only a name already in use leads to another try; the limit ends the search once
            // every number has been tried.
            if (errno != EEXIST || tries >= 0xFFFF)
                return Fail(errno);
            unique = (unique + 1) & 0xFFFF;
        }
    }
    // The caller's buffer has no size argument; it is taken to hold MAX_PATH characters with the
    // terminator.
    if (name.GetLength() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    memcpy(tempFileName, name.GetString(), name.GetLength() + 1);
    return unique;
}

BOOL GetDiskFreeSpaceEx(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                        PULARGE_INTEGER totalFree) {
    // No directory means the current one.
    std::string native = directory && *directory ? winport::NativePath(directory) : std::string(".");
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statvfs st;
    if (statvfs(native.c_str(), &st) != 0)
        return Fail(errno);
    // statvfs counts blocks in f_frsize units; f_bsize serves where that is 0. f_bavail is what
    // ordinary users may fill, while f_bfree includes blocks reserved for the superuser.
    const ULONGLONG unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    if (freeToCaller)
        freeToCaller->QuadPart = unit * st.f_bavail;
    if (total)
        total->QuadPart = unit * st.f_blocks;
    if (totalFree)
        totalFree->QuadPart = unit * st.f_bfree;
    // A fake drive may report free bytes of its own.
    ULONGLONG fakeFree = 0;
    // Only the free figures are replaced; the total stays that of the real file system.
    if (directory && directory[0] && directory[1] == ':' && winport::GetFakeDriveFreeSpace(directory[0], fakeFree)) {
        if (freeToCaller)
            freeToCaller->QuadPart = fakeFree;
        if (totalFree)
            totalFree->QuadPart = fakeFree;
    }
    return TRUE;
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    std::string native;
    if (!Native(path, native))
        return FALSE;
    return mkdir(native.c_str(), 0777) == 0 ? TRUE : Fail(errno);
}

BOOL RemoveDirectory(LPCSTR path) {
    std::string native;
    if (!Native(path, native))
        return FALSE;
    return rmdir(native.c_str()) == 0 ? TRUE : Fail(errno);
}

BOOL DeleteFile(LPCSTR path) {
    std::string native;
    if (!Native(path, native))
        return FALSE;
    struct stat st;
    // A folder gets a fixed error here instead of whatever unlink reports. lstat lets a link to a
    // folder be deleted as a link.
    if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return unlink(native.c_str()) == 0 ? TRUE : Fail(errno);
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    std::string a, b;
    if (!Native(from, a) || !Native(to, b))
        return FALSE;
    if (!Exists(a)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // A read-only file is not replaced, as the system this layer stands in for refuses it.
    struct stat old;
    // rename needs write access to the folder, not to the file it replaces, so it would not refuse
    // this by itself.
    if ((flags & MOVEFILE_REPLACE_EXISTING) && lstat(b.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        !(old.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
        // The kernel checks for the destination and renames in one step, so a file that appears
        // meanwhile is not overwritten.
        if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
            return TRUE;
        if (errno != EINVAL && errno != ENOSYS)
            return Fail(errno);
        if (Exists(b)) // a file system without the no-replace rename
            return Fail(EEXIST);
    }
    if (rename(a.c_str(), b.c_str()) == 0)
        return TRUE;
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyFile(from, to, FALSE))
            return FALSE;
        // Reached only after the whole copy is in place, so a failed copy leaves the source where
        // it was.
        unlink(a.c_str());
        return TRUE;
    }
    return Fail(errno);
}

BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

namespace {

// The process's file mode mask, read without changing it (umask(2) sets it, which another thread could see).
mode_t ProcessMask() {
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, status))
            found = sscanf(line, "Umask: %o", &mask) == 1;
        fclose(status);
        if (found)
            return (mode_t)mask & 0777;
    }
    // Without that line the mask must be set to be read. The mutex keeps two callers here from
    // taking each other's temporary 022 for the real mask and restoring it.
    static std::mutex guard;
    std::lock_guard<std::mutex> hold(guard);
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

// The copy is written beside the destination and put in its place only when all of it was written
// (winport::FileReplacement), so a copy that fails (a full disk, a source that cannot be read) leaves a
// destination that was there as it was. A destination that exists keeps its rights, owner and group; a
// read-only one is refused (ERROR_ACCESS_DENIED), as the system this layer stands in for refuses it; a link
// is written through, the file it names replaced. A new file takes the source's rights less the process's
// mask.
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    std::string a, b;
    if (!Native(from, a) || !Native(to, b))
        return FALSE;
    // Neither end may be a pipe or a device (each would block or never end); a folder is refused too.
    const int in = winport::OpenFileDescriptor(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(errno);
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat old;
    // Answers before any data is copied; Commit gets the flag as well, for a destination that
    // appears during the copy.
    if (failIfExists && stat(b.c_str(), &old) == 0) {
        close(in);
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    winport::FileReplacement copy;
    int err = copy.Begin(b);
    if (err) {
        close(in);
        return Fail(err);
    }
    if (!copy.Replaces()) // as a copy made on this system: the source's rights less the process's mask
        fchmod(copy.Descriptor(), st.st_mode & 0777 & ~ProcessMask());
    char buf[65536];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal can interrupt the read before any data arrives; that is no failure, so the
            // read is repeated.
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        // write may take fewer bytes than it was offered, so the rest is offered again from
        // `done`.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(copy.Descriptor(), buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write that takes nothing is treated as a full disk; repeating it could loop
            // forever.
            if (w <= 0) {
                err = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        // The break above leaves only the inner loop; this one ends the copy.
        if (err)
            break;
    }
    close(in);
    if (!err)
        err = copy.Commit(failIfExists);
    if (err) { // the copy is gone and the destination as it was
        // Gives the same code as the early check, whichever of the two finds the destination.
        if (err == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        return Fail(err);
    }
    return TRUE;
}

DWORD GetFileAttributes(LPCSTR path) {
    std::string native;
    if (!Native(path, native))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows links, so the attributes are those of the target, and a link without a target
    // fails.
    if (stat(native.c_str(), &st) != 0) {
        Fail(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit decides, whoever runs the process.
    if (!(st.st_mode & S_IWUSR))
        attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs | winport::detail::ReadDosAttributes(native);
}

BOOL SetFileAttributes(LPCSTR path, DWORD attributes) {
    std::string native;
    if (!Native(path, native))
        return FALSE;
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return Fail(errno);
    // Setting read-only clears all three write bits, but clearing it gives back only the owner's:
    // 0664 becomes 0444 and then 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // The hidden and system bits need write access: set them while the file is still writable.
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly)
        winport::detail::WriteDosAttributes(native, attributes);
    if (chmod(native.c_str(), mode) != 0)
        return Fail(errno);
    // Here chmod comes first, as the file may have been read-only until now.
    if (!readOnly)
        winport::detail::WriteDosAttributes(native, attributes);
    return TRUE;
}

BOOL PathFileExists(LPCSTR path) {
    const std::string native = winport::NativePath(path);
    struct stat st;
    // Follows links, so a link to a missing target counts as absent, unlike in Exists. A path that
    // cannot be mapped gives FALSE.
    return !native.empty() && stat(native.c_str(), &st) == 0;
}
