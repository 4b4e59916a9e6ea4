#include "winport/file.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/codepage.h"
#include "winport/lasterror.h"
#include "winport/paths.h"
#include "winport/scripted_user.h"

#include "cutjournal.h"
#include "fileattrib.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <cerrno>
#include <dirent.h>
#include <typeinfo>
#include <fcntl.h>
#include <climits>
#include <ctime>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CSaveFile, CFile)
IMPLEMENT_DYNAMIC(CFileFind, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Where the name part of a Windows path starts, stepping over double-byte characters.
int NameStart(const CString& path) {
    return std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1;
}

CString TitleOf(const CString& name) {
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

bool IsAbsolute(const CString& path) {
    return (path.GetLength() >= 2 && path[1] == ':') || (!path.IsEmpty() && (path[0] == '\\' || path[0] == '/'));
}

CString CurrentFolder() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? winport::WindowsPath(std::string(buf) + "/") : CString();
}

void FillStatus(const struct stat& st, const CString& name, CFileStatus& status) {
    status.m_ctime = st.st_ctime;
    status.m_mtime = st.st_mtime;
    status.m_atime = st.st_atime;
    status.m_size = (ULONGLONG)st.st_size;
    status.m_attribute = S_ISDIR(st.st_mode) ? CFile::directory : CFile::archive;
    if (!(st.st_mode & S_IWUSR))
        status.m_attribute |= CFile::readOnly;
    status.m_padding = 0;
    snprintf(status.m_szFullName, sizeof status.m_szFullName, "%s", name.GetString());
}

// '*' any run, '?' one byte; ASCII letters compare case-insensitively.
bool Matches(const char* pattern, const char* name) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern, ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Whether writes of this file go to its own descriptor through CFile's own calls, so that pieces can be
// handed to the system together: a CFile, or a CSaveFile (which writes its temporary file as a CFile does).
bool WritesItsDescriptor(const CFile& file) {
    return typeid(file) == typeid(CFile) || typeid(file) == typeid(CSaveFile);
}

// Asks for the first line of every memory page that the pieces of one gathered write touch, just before
// the system copies them. Pieces that lie apart (figures in blocks of their own) start on pages the copy
// would otherwise meet cold one after another, each waiting for its address translation and its first
// bytes; asked for together, these waits overlap. Changes nothing that is written.
void AskForPages(const iovec* v, int n) {
    constexpr uintptr_t kPage = 4096;
    for (int k = 0; k < n; ++k) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(v[k].iov_base), to = from + v[k].iov_len;
        __builtin_prefetch(reinterpret_cast<const void*>(from));
        for (uintptr_t page = (from | (kPage - 1)) + 1; page < to; page += kPage)
            __builtin_prefetch(reinterpret_cast<const void*>(page));
    }
}

} // namespace

// ---- CFile

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull) {
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile() {
    if (m_fd >= 0)
        CFile::Abort();
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    if (m_fd >= 0)
        Abort();
    const CString name(fileName);
    m_strFileName = IsAbsolute(name) || name.IsEmpty() ? name : CurrentFolder() + name;
    const auto fail = [&](LONG osError) {
        SetLastError((DWORD)osError);
        if (error) {
            error->m_cause = CFileException::OsErrorToException(osError);
            error->m_lOsError = osError;
            error->m_strFileName = fileName;
        }
        return FALSE;
    };
    const std::string native = winport::NativePath(fileName);
    if (native.empty())
        return fail(ERROR_PATH_NOT_FOUND);
    int flags = O_CLOEXEC;
    switch (openFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate)
        flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);
    const int fd = winport::OpenFileDescriptor(native.c_str(), flags);
    if (fd < 0)
        return fail((LONG)winport::ErrorFromErrno(errno));
    m_fd = fd;
    m_hFile = (HANDLE)(intptr_t)fd;
    m_canWrite = (flags & O_ACCMODE) != O_RDONLY;
    return TRUE;
}

void CFile::AttachDescriptor(int fd, bool canWrite) {
    m_fd = fd;
    m_hFile = (HANDLE)(intptr_t)fd;
    m_canWrite = canWrite;
}

void CFile::ThrowErrno(int err) const {
    if (err == EBADF && m_fd >= 0) // reading a file opened for writing only, or the other way round
        CFileException::ThrowOsError((LONG)ERROR_ACCESS_DENIED, m_strFileName);
    CFileException::ThrowErrno(err, m_strFileName);
}

template <class ReadCall> UINT CFile::ReadUntil(UINT count, ReadCall readFrom) {
    UINT done = 0;
    while (done < count) {
        const ssize_t n = readFrom(done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        done += UINT(n);
    }
    return done;
}

UINT CFile::Read(void* buffer, UINT count) {
    WritePending();
    return ReadUntil(count, [&](UINT done) { return read(m_fd, static_cast<char*>(buffer) + done, count - done); });
}

UINT CFile::ReadScatter(void* buffer, UINT count, void* ahead, UINT aheadCount) {
    if (typeid(*this) != typeid(CFile)) {
        const UINT done = Read(buffer, count);
        return done < count || aheadCount == 0 ? done : done + Read(ahead, aheadCount);
    }
    WritePending();
    // Past count only with the last call, by what went to ahead.
    return ReadUntil(count, [&](UINT done) {
        iovec v[2] = {{static_cast<char*>(buffer) + done, count - done}, {ahead, aheadCount}};
        return readv(m_fd, v, 2);
    });
}

void CFile::WriteThrough(const char* bytes, size_t count) const {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(m_fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowErrno(n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
}

void CFile::WritePending() const {
    if (m_pending.empty())
        return;
    if (m_fd < 0) { // closed under the buffer: nothing can take the bytes
        m_pending.clear();
        return;
    }
    std::vector<char> bytes;
    bytes.swap(m_pending); // dropped whether or not the write succeeds, so a failure is reported once
    WriteThrough(bytes.data(), bytes.size());
    bytes.clear();
    m_pending.swap(bytes); // keeps the buffer's capacity for the next writes
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0 || !m_canWrite)
        ThrowErrno(EBADF);
    const char* bytes = static_cast<const char*>(buffer);
    if (count >= kWriteBuffer / 2) { // large blocks go straight through, after what is pending
        WritePending();
        WriteThrough(bytes, count);
        return;
    }
    if (m_pending.size() + count > kWriteBuffer)
        WritePending();
    if (m_pending.capacity() == 0)
        m_pending.reserve(kWriteBufferStart); // grows by doubling while a writer fills it
    m_pending.insert(m_pending.end(), bytes, bytes + count);
}

size_t CFile::WriteGatherTo(const GatherPiece* pieces, size_t count, size_t boundary) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += pieces[i].count;
    if (!WritesItsDescriptor(*this) || boundary == 0) {
        WriteGather(pieces, count);
        return total;
    }
    if (m_fd < 0 || !m_canWrite)
        ThrowErrno(EBADF);
    WritePending();
    const off_t pos = lseek(m_fd, 0, SEEK_CUR);
    size_t cut = total;
    if (pos >= 0) {
        const unsigned long long end = (unsigned long long)pos + total, last = end / boundary * boundary;
        if (last > (unsigned long long)pos)
            cut = (size_t)(last - (unsigned long long)pos);
    }
    if (cut == total) {
        WriteGather(pieces, count);
        return total;
    }
    std::vector<GatherPiece> part;
    part.reserve(count);
    for (size_t i = 0, left = cut; i < count && left > 0; ++i) {
        part.push_back({pieces[i].bytes, std::min(pieces[i].count, left)});
        left -= part.back().count;
    }
    WriteGather(part.data(), part.size());
    return cut;
}

void CFile::WriteGather(const GatherPiece* pieces, size_t count) {
    if (!WritesItsDescriptor(*this)) {
        for (size_t i = 0; i < count; ++i)
            for (size_t done = 0; done < pieces[i].count;) { // a Write takes a 32-bit count
                const UINT n = (UINT)std::min<size_t>(pieces[i].count - done, 1u << 30);
                Write(static_cast<const char*>(pieces[i].bytes) + done, n);
                done += n;
            }
        return;
    }
    if (m_fd < 0 || !m_canWrite)
        ThrowErrno(EBADF);
    WritePending();
    constexpr size_t kMostPieces = 1024; // the system's usual limit on pieces per call
    iovec v[kMostPieces];
    size_t i = 0, skip = 0; // the next piece, and its bytes already written
    for (;;) {
        while (i < count && pieces[i].count == skip)
            ++i, skip = 0;
        if (i == count)
            return;
        int n = 0;
        for (size_t k = i; k < count && n < (int)kMostPieces; ++k) {
            const size_t from = k == i ? skip : 0;
            if (pieces[k].count == from)
                continue;
            v[n].iov_base = const_cast<char*>(static_cast<const char*>(pieces[k].bytes) + from);
            v[n].iov_len = pieces[k].count - from;
            ++n;
        }
        AskForPages(v, n);
        const ssize_t w = writev(m_fd, v, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            ThrowErrno(w < 0 ? errno : ENOSPC);
        for (size_t left = (size_t)w; left > 0;) {
            const size_t rest = pieces[i].count - skip;
            if (left < rest) {
                skip += left;
                break;
            }
            left -= rest;
            ++i, skip = 0;
        }
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    // A writer that goes back to the end before each piece (the cutter output) is already there while
    // bytes are pending: they need not go first, so its pieces still gather into large calls.
    if (from == end && offset == 0 && !m_pending.empty()) {
        const ULONGLONG pendingEnd = GetPosition();
        if (pendingEnd >= SystemLength())
            return pendingEnd;
    }
    WritePending();
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t pos = lseek(m_fd, (off_t)offset, whence);
    if (pos < 0) {
        if (errno == EINVAL) // a position before the start
            throw new CFileException(CFileException::badSeek, (LONG)ERROR_NEGATIVE_SEEK, m_strFileName);
        ThrowErrno(errno);
    }
    return (ULONGLONG)pos;
}

ULONGLONG CFile::GetPosition() const {
    // The pending bytes go to the system at its position, so they need not go first: a writer that asks
    // for its position after every piece keeps its large calls.
    const off_t pos = lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return (ULONGLONG)pos + m_pending.size();
}

ULONGLONG CFile::SystemLength() const {
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return (ULONGLONG)st.st_size;
}

ULONGLONG CFile::GetLength() const {
    // The pending bytes go at the system's position: the file's length is whichever end lies further.
    if (m_pending.empty())
        return SystemLength();
    return std::max(SystemLength(), GetPosition());
}

void CFile::SetLength(ULONGLONG length) {
    WritePending();
    if (ftruncate(m_fd, (off_t)length) != 0)
        ThrowErrno(errno);
}

void CFile::Flush() {
    if (m_fd < 0)
        return;
    WritePending();
    if (fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

void CFile::Close() {
    if (m_fd < 0)
        return;
    try {
        WritePending();
    } catch (CFileException*) {
        Abort(); // the file is closed either way; the failed write is what gets reported
        throw;
    }
    const int fd = m_fd;
    m_fd = -1;
    m_hFile = hFileNull;
    if (close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void CFile::Abort() {
    if (m_fd >= 0 && !m_pending.empty()) {
        std::vector<char> bytes;
        bytes.swap(m_pending);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
    }
    m_pending.clear();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_hFile = hFileNull;
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    try {
        WritePending();
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return FALSE;
    FillStatus(st, m_strFileName, status);
    return TRUE;
}

BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status) {
    const std::string native = winport::NativePath(fileName);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0)
        return FALSE;
    const CString name(fileName);
    FillStatus(st, IsAbsolute(name) ? name : CurrentFolder() + name, status);
    return TRUE;
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
    if (!MoveFile(oldName, newName))
        CFileException::ThrowOsError((LONG)GetLastError(), oldName);
}

void CFile::Remove(LPCSTR fileName) {
    if (!DeleteFile(fileName))
        CFileException::ThrowOsError((LONG)GetLastError(), fileName);
}

CString CFile::GetFileName() const { return m_strFileName.Mid(NameStart(m_strFileName)); }

CString CFile::GetFileTitle() const { return TitleOf(GetFileName()); }

// ---- replacing a file whole
//
// Two roads. The rename road: the new bytes go to a copy beside the file, which takes the file's owner,
// group, access list and rights after its last byte (the system drops set-ID bits when a process writes
// a file, so the rights come last), is synced and renamed over the file. The in-place road (a rename
// would give the file to this process or cut it from its other names, or the folder may not be written):
// the file itself is overwritten under its exclusive lock, with a journal that keeps a whole version at
// every moment (cutjournal.cpp).

namespace winport::detail {

static std::function<int(const char*)>& StepHook() {
    static std::function<int(const char*)> hook;
    return hook;
}

// 0, or the errno value a test makes this step fail with.
int Step(const char* what) {
    return StepHook() ? StepHook()(what) : 0;
}

// The longest a lock is waited for: a reader that keeps the file open in this very process (or a stuck
// one) would otherwise hold a writer for ever.
static constexpr int kLockWaitMs = 20000;

// flock within kLockWaitMs; EBUSY when the file stayed locked. A file system without locks is used unlocked.
int LockWithin(int fd, int op) {
    for (int waited = 0, pause = 1;;) {
        if (flock(fd, op | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP ? 0 : errno;
        if (waited >= kLockWaitMs)
            return EBUSY;
        usleep((useconds_t)pause * 1000);
        waited += pause;
        pause = std::min(pause * 2, 10);
    }
}

// Six letters or digits that no other copy made now is likely to share; the exclusive create decides.
static std::string CopyTag() {
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^ ((uint64_t)getpid() << 16) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull; // mixed, so that near values give unlike names
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag(6, 'a');
    for (char& c : tag) {
        c = kLetters[x % 62];
        x /= 62;
    }
    return tag;
}

// The file a chain of symbolic links ends at (a dangling link: the name it holds); the path itself when it
// is no link. 0 or an errno value.
int FollowLinks(std::string& path) {
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        if (hops == 40)
            return ELOOP;
        char to[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
        if (n < 0)
            return errno;
        const size_t slash = path.rfind('/');
        if (to[0] == '/' || slash == std::string::npos)
            path.assign(to, (size_t)n);
        else
            path = path.substr(0, slash + 1) + std::string(to, (size_t)n);
    }
}

// The folder part of a native path ("" or ending in '/') and the name, cut on a character so that the
// name followed by `tagged` more bytes stays within the system's limit of 255 bytes.
void SplitForCopy(const std::string& target, size_t tagged, std::string& folder, std::string& name) {
    const size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() + tagged > NAME_MAX) {
        size_t cut = NAME_MAX - tagged;
        while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
}

// Extended attributes (access lists, the hidden and system marks, a user's own) of one file onto the
// copy; those the process may not set are left. An access list the copy took from its folder and the file
// does not have is removed: the copy is reached by no one the file was not.
static void CopyExtendedAttributes(const std::string& from, int to) {
    std::vector<char> value;
    ssize_t size = listxattr(from.c_str(), nullptr, 0);
    std::vector<char> names((size_t)std::max<ssize_t>(size, 0));
    size = size > 0 ? listxattr(from.c_str(), names.data(), names.size()) : 0;
    for (ssize_t at = 0; at < size; at += (ssize_t)strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (strcmp(name, kCutMark) == 0) // a mark of the file's own write in place, never of a copy
            continue;
        const ssize_t n = getxattr(from.c_str(), name, nullptr, 0);
        if (n < 0)
            continue;
        value.resize((size_t)n + 1);
        const ssize_t got = getxattr(from.c_str(), name, value.data(), (size_t)n);
        if (got >= 0)
            fsetxattr(to, name, value.data(), (size_t)got, 0);
    }
    ssize_t own = flistxattr(to, nullptr, 0);
    if (own <= 0)
        return;
    std::vector<char> ownNames((size_t)own);
    own = flistxattr(to, ownNames.data(), ownNames.size());
    for (ssize_t at = 0; at < own; at += (ssize_t)strlen(ownNames.data() + at) + 1) {
        const char* name = ownNames.data() + at;
        if (strncmp(name, "system.", 7) == 0 && getxattr(from.c_str(), name, nullptr, 0) < 0 &&
            errno == ENODATA)
            fremovexattr(to, name);
    }
}

// Gives the copy at fd (native path copy) what the file `from` (as st) has: owner, group, extended
// attributes and access list, the hidden and system marks, and the rights in keep; where the process may
// not give the copy the file's group, the group's rights become those of everyone else.
void GiveAccess(int fd, const std::string& copy, const std::string& from, const struct stat& st,
                mode_t keep) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) // the group alone, where the owner cannot be given
        (void)!fchown(fd, (uid_t)-1, st.st_gid);
    CopyExtendedAttributes(from, fd);
    winport::detail::WriteDosAttributes(copy, winport::detail::ReadDosAttributes(from));
    struct stat now;
    mode_t mode = st.st_mode & keep;
    if (fstat(fd, &now) == 0 && now.st_gid != st.st_gid) // no group rights for a group that changed
        mode = (mode & 07707) | ((mode & 07) << 3);
    fchmod(fd, mode);
}

// Removes the copies that saves of this file left when they were ended half-way ("<name>.<6>.~sav" beside
// it): a copy still being written is locked by its save and stays. Old bytes kept aside ("~old") are
// never taken for such a copy.
void RemoveLeftCopies(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    constexpr size_t kTagged = sizeof ".abcdef.~sav" - 1;
    while (const dirent* e = readdir(dir)) {
        // "<name>.<6>.~sav", or a copy of such a copy that a save of it left ("<name>.<6>.~sav.<6>.~sav")
        const size_t length = strlen(e->d_name);
        if (length < name.size() + kTagged || name.compare(0, name.size(), e->d_name, name.size()) != 0 ||
            e->d_name[name.size()] != '.' || strncmp(e->d_name + name.size() + 7, ".~sav", 5) != 0 ||
            strcmp(e->d_name + length - 5, ".~sav") != 0)
            continue;
        const std::string path = folder + e->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// The name still names the file open at fd (another save may have removed it as a left copy).
static bool StillNamed(int fd, const std::string& name) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && lstat(name.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
           open.st_dev == named.st_dev;
}

// Makes "<where><base>.<6 letters>.~sav" with an exclusive create (mode) and locks it through a
// descriptor of its own (lock), held while the caller writes it, so that a save beside does not take it for
// a copy left behind; one that did so before the lock was taken has removed it, and another is made. 0 or
// an errno value; path, fd and lock are set only on success.
int MakeLockedCopy(const std::string& where, const std::string& base, mode_t mode, std::string& path, int& fd,
                   int& lock) {
    int err = EEXIST;
    for (int round = 0; round < 100 && err == EEXIST; ++round) {
        int made = -1;
        std::string name;
        for (int tries = 0; tries < 100; ++tries) {
            name = where + base + "." + CopyTag() + ".~sav";
            made = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (made >= 0 || errno != EEXIST)
                break;
        }
        if (made < 0)
            return errno;
        const int held = fcntl(made, F_DUPFD_CLOEXEC, 0);
        if (held >= 0 && flock(held, LOCK_EX) == 0 && StillNamed(made, name)) {
            path = name;
            fd = made;
            lock = held;
            return 0;
        }
        if (held >= 0)
            close(held);
        close(made);
        err = EEXIST; // taken for a left copy before it was locked: another is made
    }
    return err;
}

int WriteAll(int fd, const char* bytes, size_t count, off_t at) {
    for (size_t done = 0; done < count;) {
        const ssize_t n = pwrite(fd, bytes + done, count - done, at + (off_t)done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += (size_t)n;
    }
    return 0;
}

int SyncFile(int fd) {
    return fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
}

int SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = SyncFile(fd);
    close(fd);
    return err;
}

} // namespace winport::detail

using namespace winport::detail;

void winport::SetSaveStepHookForTests(std::function<int(const char* step)> hook) {
    StepHook() = std::move(hook);
}

int winport::FileReplacement::Begin(const std::string& native, unsigned newMode) {
    Discard();
    m_existed = m_inPlace = false;
    if (native.empty())
        return ENOENT;
    m_target = native;
    if (const int err = FollowLinks(m_target))
        return err;
    struct stat st;
    m_existed = stat(m_target.c_str(), &st) == 0;
    if (!m_existed && errno != ENOENT)
        return errno;
    if (m_existed) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return ENODEV;
        // The read-only mark holds for every writer, the administrator too, as the system this layer
        // stands in for holds it; a file the process may not write is not replaced under its owner.
        if (!(st.st_mode & S_IWUSR) || faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
            return EACCES;
        // A write in place of an earlier save that was cut off is put right before this save starts.
        if (const int err = MendCutWrite(m_target))
            return err;
        if (stat(m_target.c_str(), &st) != 0)
            return errno;
        // A rename would give another user's file to this process, or cut a file from its other names.
        m_inPlace = (st.st_uid != geteuid() && geteuid() != 0) || st.st_nlink > 1;
        m_status = st;
        for (const std::string& own : AsideFolders()) { // aside copies and records a killed save was making
            RemoveLeftCopies(own + "/", AsideName(st));
            RemoveLeftCopies(own + "/", RecordName(st.st_dev, st.st_ino));
        }
    }
    std::string folder, name;
    SplitForCopy(m_target, sizeof ".abcdef.~sav" - 1, folder, name);
    RemoveLeftCopies(folder, name);
    const auto make = [&](const std::string& where, mode_t mode) {
        m_copy.clear();
        return MakeLockedCopy(where, name, mode, m_copy, m_fd, m_lockFd);
    };
    int err = make(folder, m_existed ? 0600 : (mode_t)newMode);
    if (err && m_existed && (err == EACCES || err == EPERM)) {
        // A file the process may write in a folder it may not: the copy waits in the temporary folder and
        // its bytes go into the file itself.
        const char* tmp = getenv("TMPDIR");
        std::string temp = tmp && *tmp ? tmp : "/tmp";
        if (temp.back() != '/')
            temp += '/';
        m_inPlace = true;
        err = make(temp, 0600);
    }
    return err;
}

int winport::FileReplacement::TakeDescriptor() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int winport::FileReplacement::Commit(bool noReplace) {
    if (m_copy.empty())
        return EBADF;
    int err = 0;
    if (m_fd >= 0) {
        if (close(m_fd) != 0 && errno != EINTR)
            err = errno;
        m_fd = -1;
    }
    // The copy's own rights after its last byte; then it is synced with them.
    const int fd = m_lockFd >= 0 ? m_lockFd : open(m_copy.c_str(), O_RDWR | O_CLOEXEC);
    if (!err && m_existed && !m_inPlace && fd >= 0)
        GiveAccess(fd, m_copy, m_target, m_status, 07777);
    if (!err && (err = Step("copy synced")) == 0)
        err = fd < 0 ? errno : SyncFile(fd);
    if (fd >= 0 && fd != m_lockFd)
        close(fd);
    if (!err && m_inPlace) {
        err = WriteInPlace();
    } else if (!err && noReplace) {
        if (renameat2(AT_FDCWD, m_copy.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
            err = errno;
            if (err == EINVAL || err == ENOSYS) { // a file system without the no-replace rename
                struct stat st;
                err = lstat(m_target.c_str(), &st) == 0                  ? EEXIST
                      : rename(m_copy.c_str(), m_target.c_str()) == 0 ? 0
                                                                       : errno;
            }
        }
    } else if (!err && rename(m_copy.c_str(), m_target.c_str()) != 0) {
        err = errno;
    }
    // On the in-place road the copy holds the new bytes only: a whole version is in the file or aside.
    if (err || m_inPlace)
        unlink(m_copy.c_str());
    m_copy.clear();
    if (m_lockFd >= 0)
        close(m_lockFd);
    m_lockFd = -1;
    return err;
}

void winport::FileReplacement::Discard() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_copy.empty())
        unlink(m_copy.c_str());
    m_copy.clear();
    if (m_lockFd >= 0)
        close(m_lockFd);
    m_lockFd = -1;
}

int winport::ReplaceFileWith(const std::string& native, const void* bytes, size_t count, unsigned newMode) {
    FileReplacement replacement;
    if (const int err = replacement.Begin(native, newMode))
        return err;
    if (const int err = WriteAll(replacement.Descriptor(), static_cast<const char*>(bytes), count, 0))
        return err;
    return replacement.Commit();
}

// ---- CSaveFile

CSaveFile::~CSaveFile() { Abort(); }

void CSaveFile::Fail(LONG osError, CFileException* error, int cause) {
    SetLastError((DWORD)osError);
    if (error) {
        error->m_cause = cause >= 0 ? cause : CFileException::OsErrorToException(osError);
        error->m_lOsError = osError;
        error->m_strFileName = m_target;
    }
}

BOOL CSaveFile::Open(LPCSTR target, UINT, CFileException* error) {
    Abort();
    return Begin(target, error);
}

// Makes the copy of target; a folder lock held stays held.
BOOL CSaveFile::Begin(LPCSTR target, CFileException* error) {
    m_target = target ? target : "";
    const std::string native = m_target.IsEmpty() ? std::string() : winport::NativePath(m_target);
    if (native.empty()) {
        Fail((LONG)ERROR_PATH_NOT_FOUND, error, CFileException::badPath);
        return FALSE;
    }
    if (const int err = m_replace.Begin(native)) {
        Fail((LONG)winport::ErrorFromErrno(err), error);
        return FALSE;
    }
    // The copy's own descriptor: its path need not be one the system code page can spell (a link may lead
    // to any name).
    AttachDescriptor(m_replace.TakeDescriptor(), true);
    // The file is the target to the caller and the user: a failed write names it, not the copy.
    m_strFileName = IsAbsolute(m_target) ? m_target : CurrentFolder() + m_target;
    return TRUE;
}

BOOL CSaveFile::OpenCopy(LPCSTR target, CFileException* error) {
    Abort();
    m_target = target ? target : "";
    if (m_target.IsEmpty()) {
        Fail((LONG)ERROR_PATH_NOT_FOUND, error, CFileException::badPath);
        return FALSE;
    }
    // The folder is locked before a byte of the target is read, and the copy is made in the folder the
    // lock holds: a link that leads elsewhere (or is changed meanwhile) has that folder locked instead.
    std::string lockFor = winport::NativePath(m_target);
    for (int tries = 0;; ++tries) {
        if (const int err = m_lock.Take(lockFor)) {
            Fail((LONG)winport::ErrorFromErrno(err), error);
            return FALSE;
        }
        if (!Begin(target, error)) {
            m_lock.Release();
            return FALSE;
        }
        if (m_lock.Holds(m_replace.TargetPath()))
            break;
        lockFor = m_replace.TargetPath();
        CFile::Abort();
        m_replace.Discard();
        if (tries == 40) {
            m_lock.Release();
            Fail((LONG)winport::ErrorFromErrno(ELOOP), error);
            return FALSE;
        }
    }
    CFile old;
    CFileException openError;
    if (!old.Open(target, modeRead, &openError)) {
        if (openError.m_cause == CFileException::fileNotFound)
            return TRUE; // a new file
        Fail(openError.m_lOsError, error, openError.m_cause);
        Abort();
        return FALSE;
    }
    try {
        std::vector<char> block(1 << 16);
        for (UINT got; (got = old.Read(block.data(), (UINT)block.size())) > 0;)
            Write(block.data(), got);
        SeekToBegin();
    } catch (CFileException* e) {
        Fail(e->m_lOsError, error, e->m_cause);
        e->Delete();
        Abort();
        return FALSE;
    }
    return TRUE;
}

void CSaveFile::Close() {
    if (m_fd < 0) {
        m_lock.Release();
        return;
    }
    try {
        Flush();
        CFile::Close();
        // A whole save takes the folder's lock only to put its copy in place. A folder this process
        // cannot lock (it may not read it) is written unlocked, as before; one held too long fails.
        if (!m_lock.IsHeld() && m_lock.Take(m_replace.TargetPath()) == EBUSY)
            CFileException::ThrowErrno(EBUSY, m_target);
        if (const int err = m_replace.Commit())
            CFileException::ThrowErrno(err, m_target);
    } catch (CException*) {
        CFile::Abort();
        m_replace.Discard();
        m_lock.Release();
        throw;
    }
    m_lock.Release();
}

void CSaveFile::Abort() {
    CFile::Abort();
    m_replace.Discard();
    m_lock.Release();
}

// ---- CStdioFile

CStdioFile::CStdioFile(LPCSTR fileName, UINT openFlags) {
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile() {
    if (m_pStream)
        Abort();
}

BOOL CStdioFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    if (m_pStream)
        Abort();
    if (!CFile::Open(fileName, openFlags & ~UINT(typeText | typeBinary), error))
        return FALSE;
    const char* mode = (openFlags & 3) == modeWrite ? "w" : (openFlags & 3) == modeReadWrite ? "r+" : "r";
    m_pStream = fdopen(m_fd, mode);
    if (!m_pStream) {
        const int err = errno;
        CFile::Abort();
        SetLastError(winport::ErrorFromErrno(err));
        if (error) {
            error->m_cause = CFileException::ErrnoToException(err);
            error->m_lOsError = (LONG)winport::ErrorFromErrno(err);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_text = !(openFlags & typeBinary);
    return TRUE;
}

int CStdioFile::GetChar() {
    const int c = getc(m_pStream);
    if (c == '\r' && m_text) {
        const int next = getc(m_pStream);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            ungetc(next, m_pStream);
    }
    return c;
}

BOOL CStdioFile::ReadString(CString& line) {
    line.Empty();
    int c = GetChar();
    if (c == EOF) {
        if (ferror(m_pStream))
            ThrowErrno(errno);
        return FALSE;
    }
    CString out;
    char chunk[256];
    int used = 0;
    for (; c != EOF && c != '\n'; c = GetChar()) {
        chunk[used++] = (char)c;
        if (used == (int)sizeof chunk)
            out.Append(chunk, used), used = 0;
    }
    out.Append(chunk, used);
    if (c == EOF && ferror(m_pStream))
        ThrowErrno(errno);
    line = static_cast<CString&&>(out);
    return TRUE;
}

LPSTR CStdioFile::ReadString(LPSTR buffer, UINT maxChars) {
    if (!buffer || maxChars == 0)
        return nullptr;
    UINT used = 0;
    while (used + 1 < maxChars) {
        const int c = GetChar();
        if (c == EOF)
            break;
        buffer[used++] = (char)c;
        if (c == '\n')
            break;
    }
    buffer[used] = '\0';
    if (ferror(m_pStream))
        ThrowErrno(errno);
    return used == 0 ? nullptr : buffer;
}

void CStdioFile::WriteString(LPCSTR text) {
    if (!text)
        AfxThrowFileException(CFileException::genericException, -1, m_strFileName);
    Write(text, (UINT)strlen(text));
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    if (!m_text) {
        const size_t n = fread(buffer, 1, count, m_pStream);
        if (n < count && ferror(m_pStream))
            ThrowErrno(errno);
        return UINT(n);
    }
    UINT n = 0;
    for (int c; n < count && (c = GetChar()) != EOF;)
        static_cast<char*>(buffer)[n++] = (char)c;
    if (n < count && ferror(m_pStream))
        ThrowErrno(errno);
    return n;
}

void CStdioFile::Write(const void* buffer, UINT count) {
    const char* p = static_cast<const char*>(buffer);
    if (!m_text) {
        if (fwrite(p, 1, count, m_pStream) != count)
            ThrowErrno(errno);
        return;
    }
    for (UINT i = 0; i < count;) {
        const char* nl = static_cast<const char*>(memchr(p + i, '\n', count - i));
        const UINT run = nl ? UINT(nl - (p + i)) : count - i;
        if (run && fwrite(p + i, 1, run, m_pStream) != run)
            ThrowErrno(errno);
        i += run;
        if (nl) {
            if (fwrite("\r\n", 1, 2, m_pStream) != 2)
                ThrowErrno(errno);
            ++i;
        }
    }
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (fseeko(m_pStream, (off_t)offset, whence) != 0) {
        if (errno == EINVAL)
            throw new CFileException(CFileException::badSeek, (LONG)ERROR_NEGATIVE_SEEK, m_strFileName);
        ThrowErrno(errno);
    }
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const {
    const off_t pos = ftello(m_pStream);
    if (pos < 0)
        ThrowErrno(errno);
    return (ULONGLONG)pos;
}

ULONGLONG CStdioFile::GetLength() const {
    fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG length) {
    if (fflush(m_pStream) != 0)
        ThrowErrno(errno);
    CFile::SetLength(length);
}

void CStdioFile::Flush() {
    if (m_pStream && fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

void CStdioFile::Close() {
    if (!m_pStream)
        return CFile::Close();
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    m_fd = -1;
    m_hFile = hFileNull;
    if (fclose(stream) != 0)
        ThrowErrno(errno);
}

void CStdioFile::Abort() {
    if (m_pStream)
        fclose(m_pStream);
    else if (m_fd >= 0)
        close(m_fd);
    m_pStream = nullptr;
    m_fd = -1;
    m_hFile = hFileNull;
}

// ---- CFileFind

BOOL CFileFind::FindFile(LPCSTR pattern, DWORD) {
    Close();
    const CString full(pattern && *pattern ? pattern : "*.*");
    const int split = NameStart(full);
    CString spec = full.Mid(split);
    if (spec == "*.*")
        spec = "*";
    std::string native;
    if (split > 0) {
        m_root = full.Left(split - 1);
        native = winport::NativePath(full.Left(split));
    } else {
        m_root = CurrentFolder();
        m_root = m_root.Left(m_root.GetLength() - 1);
        native.assign(1, '.');
    }
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    DIR* dir = opendir(native.c_str());
    if (!dir) {
        SetLastError(winport::ErrorFromErrno(errno));
        return FALSE;
    }
    if (native.back() != '/')
        native += '/';
    while (dirent* e = readdir(dir)) {
        const bool ascii = std::all_of(e->d_name, e->d_name + strlen(e->d_name),
                                       [](char c) { return (unsigned char)c < 0x80; });
        const CString name = ascii ? CString(e->d_name) : CString(winport::Utf8ToAcpString(e->d_name).c_str());
        if (!Matches(spec, name))
            continue;
        struct stat st;
        if (stat((native + e->d_name).c_str(), &st) != 0)
            continue;
        m_entries.push_back(Entry{name, S_ISDIR(st.st_mode), !(st.st_mode & S_IWUSR), (ULONGLONG)st.st_size,
                                  st.st_mtime});
    }
    closedir(dir);
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const int c = a.name.CompareNoCase(b.name);
        return c != 0 ? c < 0 : a.name.Compare(b.name) < 0;
    });
    if (m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (m_next >= m_entries.size())
        return FALSE;
    ++m_next;
    return m_next < m_entries.size();
}

void CFileFind::Close() {
    m_entries.clear();
    m_next = 0;
    m_root.Empty();
}

CString CFileFind::GetFileName() const { return Current() ? Current()->name : CString(); }

CString CFileFind::GetFilePath() const {
    if (!Current())
        return CString();
    return m_root.IsEmpty() ? Current()->name : m_root + "\\" + Current()->name;
}

CString CFileFind::GetFileTitle() const { return TitleOf(GetFileName()); }
ULONGLONG CFileFind::GetLength() const { return Current() ? Current()->size : 0; }
BOOL CFileFind::IsDirectory() const { return Current() && Current()->directory; }
BOOL CFileFind::IsReadOnly() const { return Current() && Current()->readOnly; }

BOOL CFileFind::IsDots() const {
    return Current() && Current()->directory && (Current()->name == "." || Current()->name == "..");
}

BOOL CFileFind::GetLastWriteTime(__time64_t& time) const {
    if (!Current())
        return FALSE;
    time = Current()->mtime;
    return TRUE;
}

// ---- opening what a user named, and reading a whole file

namespace {
std::atomic<bool> g_failWholeFileMemory{false};
} // namespace

int winport::OpenFileDescriptor(const char* native, int flags, unsigned mode) {
    const int fd = open(native, flags | O_NONBLOCK, (mode_t)mode);
    if (fd < 0) {
        if (errno == ENXIO) // a pipe opened for writing that no one reads, or a device without its unit
            errno = ENODEV;
        return -1;
    }
    struct stat st;
    int refuse = 0;
    if (fstat(fd, &st) != 0)
        refuse = errno;
    else if (S_ISDIR(st.st_mode))
        refuse = EISDIR;
    else if ((flags & O_ACCMODE) == O_RDONLY ? !S_ISREG(st.st_mode) : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        refuse = ENODEV;
    else if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refuse = errno;
    else if (S_ISREG(st.st_mode) &&
             ((flags & O_ACCMODE) == O_RDONLY || ((flags & O_ACCMODE) == O_RDWR && !(flags & O_TRUNC))))
        refuse = WaitUntilWhole(fd, native, (flags & O_ACCMODE) == O_RDONLY);
    if (refuse) {
        close(fd);
        errno = refuse;
        return -1;
    }
    return fd;
}

FILE* winport::OpenFileStream(const char* native, const char* mode) {
    if (!native || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC;
    switch (mode[0]) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    if (std::strchr(mode, 'x'))
        flags |= O_EXCL;
    const int fd = OpenFileDescriptor(native, flags);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, mode);
    if (!stream) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return stream;
}

winport::WholeFile winport::ReadWholeFile(LPCSTR path, std::string& out, ULONGLONG limit) {
    const std::string native = path ? NativePath(path) : std::string();
    if (native.empty()) {
        std::string().swap(out);
        errno = ENOENT;
        return WholeFile::NotOpened;
    }
    return ReadWholeNativeFile(native.c_str(), out, limit);
}

winport::WholeFile winport::ReadWholeNativeFile(const char* native, std::string& out, ULONGLONG limit) {
    std::string().swap(out);
    const int fd = OpenFileDescriptor(native, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENODEV || errno == EISDIR ? WholeFile::NotAFile : WholeFile::NotOpened;
    WholeFile result = WholeFile::Read;
    try {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            result = WholeFile::NotOpened;
        } else if ((ULONGLONG)st.st_size > limit) {
            errno = EFBIG;
            result = WholeFile::TooLarge;
        } else {
            // Read to the end, whatever the length said: a file that grows meanwhile is held to the limit too.
            const auto grow = [&](size_t size) {
                if (g_failWholeFileMemory.load())
                    throw std::bad_alloc();
                out.resize(size);
            };
            grow((size_t)st.st_size + 1);
            size_t used = 0;
            while (result == WholeFile::Read) {
                if (used == out.size()) {
                    if (used > limit) {
                        result = WholeFile::TooLarge;
                        break;
                    }
                    const ULONGLONG past = limit < (ULONGLONG)SIZE_MAX ? limit + 1 : (ULONGLONG)SIZE_MAX;
                    grow((size_t)std::min<ULONGLONG>((ULONGLONG)out.size() * 2, past));
                }
                const ssize_t n = read(fd, out.data() + used, std::min<size_t>(out.size() - used, 1u << 30));
                if (n == 0)
                    break;
                if (n < 0) {
                    if (errno != EINTR)
                        result = WholeFile::NotOpened;
                    continue;
                }
                used += (size_t)n;
            }
            if (result == WholeFile::Read && used > limit)
                result = WholeFile::TooLarge;
            if (result == WholeFile::Read)
                out.resize(used);
        }
    } catch (const std::bad_alloc&) {
        result = WholeFile::NoMemory;
    }
    const int err = errno;
    close(fd);
    if (result != WholeFile::Read)
        std::string().swap(out);
    errno = result == WholeFile::Read       ? 0
            : result == WholeFile::NoMemory ? ENOMEM
            : result == WholeFile::TooLarge ? EFBIG
                                            : err;
    return result;
}

winport::WholeFile winport::CheckFileToRead(LPCSTR path, ULONGLONG limit) {
    const std::string native = path ? NativePath(path) : std::string();
    const int fd = native.empty() ? -1 : OpenFileDescriptor(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENODEV || errno == EISDIR ? WholeFile::NotAFile : WholeFile::NotOpened;
    struct stat st;
    const WholeFile result = fstat(fd, &st) != 0                 ? WholeFile::NotOpened
                             : (ULONGLONG)st.st_size > limit ? WholeFile::TooLarge
                                                             : WholeFile::Read;
    close(fd);
    return result;
}

CString winport::WholeFileRefusal(WholeFile result, ULONGLONG limit, LPCSTR what) {
    switch (result) {
    case WholeFile::Read: return CString();
    case WholeFile::NotOpened: return "it could not be read";
    case WholeFile::NotAFile: return "it is not a file but a folder, a pipe or a device";
    case WholeFile::NoMemory: return "it needs more memory than there is";
    case WholeFile::TooLarge: break;
    }
    CString size;
    if (limit >= (1ull << 30) && limit % (1ull << 30) == 0)
        size.Format("%I64u GiB", limit >> 30);
    else if (limit >= (1ull << 20) && limit % (1ull << 20) == 0)
        size.Format("%I64u MiB", limit >> 20);
    else if (limit >= (1ull << 10) && limit % (1ull << 10) == 0)
        size.Format("%I64u KiB", limit >> 10);
    else
        size.Format("%I64u bytes", limit);
    return AfxFormat("it is larger than %s, the most %s reads", (const char*)size, what ? what : "this program");
}

void winport::FailWholeFileMemoryForTests(bool fail) { g_failWholeFileMemory.store(fail); }
