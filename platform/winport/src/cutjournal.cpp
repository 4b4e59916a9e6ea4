// The journal of a write in place: the saver's record, the old bytes kept aside, the mend of a cut write
// and the refusal of one that cannot be mended; and the readers' wait for a whole file.
#include "cutjournal.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/lasterror.h"
#include "winport/paths.h"
#include "winport/scripted_user.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <openssl/evp.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace winport::detail;

// ---- writing a file in place
//
// Where a save cannot rename its copy over the file (file.cpp), the file itself is overwritten under its
// exclusive lock, and while it is, a whole version always exists:
//   1. a cut write of an earlier save is put right first, or the save refused (below);
//   2. the file's present bytes are copied aside and synced: "<name>.<inode>.~old" beside the file, or
//      "<device>-<inode>.~old" in a folder of the user's own (AsideFolders) when the folder may not be
//      written or the file has other names;
//   3. the saver's record of the write (below) is written and synced in its own folder, and only then do
//      the old bytes get their name and the file its cut mark, synced (where the file system keeps no
//      marks, a sign at its end instead: below);
//   4. room for the new bytes is reserved, they are written into the file, which is cut to their length
//      (the sign goes with that cut) and synced, and set-ID bits the writing dropped are given back;
//   5. the aside copy is removed, the mark taken off, the record removed; only now does the save say it
//      succeeded.
// A save that fails at 4 or 5 writes the old bytes back from the record; where even that fails, the aside
// copy stays and the user is told where it is. A save killed half-way leaves the mark, the record and the
// old bytes: the saver's next save of the file, and its next open of it (for reading, or reading and
// writing), put them back under the file's lock before anything else; a save killed after its record and
// before the old bytes got their name never changed the file, which its next open finds by the old bytes'
// digest in the record. Readers hold a shared lock on the file, so they never see a write in place
// half-done; a file marked or signed as cut that the opener cannot put right is not read at all.

namespace winport::detail {

namespace {

constexpr size_t kPage = 4096;     // the unit a cut write leaves whole: the system writes a file page by page
constexpr size_t kPageDigest = 16; // leading bytes of a page's SHA-256
constexpr size_t kDigest = 32;
constexpr char kRecordMagic[8] = {'Q', 'D', 'C', 'U', 'T', 'W', 'R', '1'};

// SHA-256, from the system's cryptographic library.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) {
        if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* bytes, size_t count) {
        if (m_ctx && EVP_DigestUpdate(m_ctx, bytes, count) != 1) {
            EVP_MD_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    // false when the library failed: no digest is made up then.
    bool Final(uint8_t out[kDigest]) {
        unsigned n = 0;
        return m_ctx && EVP_DigestFinal_ex(m_ctx, out, &n) == 1 && n == kDigest;
    }

private:
    EVP_MD_CTX* m_ctx;
};

bool PageDigest(const char* bytes, size_t count, uint8_t out[kPageDigest]) {
    Sha256 hash;
    uint8_t whole[kDigest];
    hash.Update(bytes, count);
    if (!hash.Final(whole))
        return false;
    memcpy(out, whole, kPageDigest);
    return true;
}

// The bytes of in (all of it) written over out from offset 0, out cut to their length and synced (unless
// sync is false); each write is a step ("what") a test may fail; hash, when given, takes the bytes copied.
// 0 or an errno value.
int CopyOver(int in, int out, const std::string& what, Sha256* hash = nullptr, bool sync = true) {
    struct stat st;
    if (fstat(in, &st) != 0)
        return errno;
    std::vector<char> block(1 << 16);
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(in, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int err = Step(what.c_str()))
            return err;
        if (hash)
            hash->Update(block.data(), (size_t)n);
        if (const int err = WriteAll(out, block.data(), (size_t)n, at))
            return err;
        at += n;
    }
    if (ftruncate(out, at) != 0)
        return errno;
    if (!sync)
        return 0;
    if (const int err = Step((what + " synced").c_str()))
        return err;
    return SyncFile(out);
}

} // namespace

// The folders of this user's own where old bytes wait when they cannot wait beside their file, in the
// order they are tried: "quendry/aside" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state),
// then "quendry-aside-<uid>" in the temporary folder (TMPDIR, else /var/tmp).
std::vector<std::string> AsideFolders() {
    std::vector<std::string> folders;
    const char* state = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    if (state && state[0] == '/')
        folders.push_back(std::string(state) + "/quendry/aside");
    else if (home && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/state/quendry/aside");
    const char* tmp = getenv("TMPDIR");
    // Without TMPDIR, the folder kept over a restart (/tmp is often emptied then).
    folders.push_back(std::string(tmp && tmp[0] == '/' ? tmp : "/var/tmp") + "/quendry-aside-" +
                      std::to_string(geteuid()));
    return folders;
}

namespace {

// The folder is this user's alone: a real folder, theirs, that no one else may enter.
bool OwnFolder(const std::string& folder) {
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           !(st.st_mode & 077);
}

// Makes folder and the folders above it that are missing, each of them 0700.
bool MakeOwnFolder(const std::string& folder) {
    if (OwnFolder(folder))
        return true;
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    return OwnFolder(folder);
}

std::string AsideBeside(const std::string& target, const struct stat& st) {
    const std::string tag = "." + std::to_string((unsigned long long)st.st_ino) + ".~old";
    std::string folder, name;
    SplitForCopy(target, tag.size(), folder, name);
    return folder + name + tag;
}

} // namespace

std::string AsideName(const struct stat& st) {
    return std::to_string((unsigned long long)st.st_dev) + "-" +
           std::to_string((unsigned long long)st.st_ino);
}

namespace {

// ---- the saver's record of a write in place
//
// Trust in a mend comes from the saver alone. Before the first byte of the file changes (room reservation
// included), the saver writes a record into a folder of its own that no one else may enter, and syncs it:
// the file's device, inode, birth, owner, group and rights; where the old bytes wait and the kept copy's
// device, inode, size and digest; the new bytes' length and a digest of each of their pages. Only then does
// the file get its cut mark, which says no more than "a write in place of this file was cut off": no
// reader takes rights, a path or bytes from it, as anyone who may write the file may set it. A mend puts the
// old bytes back only from the opener's own record, only from the kept copy the record names (read into a
// copy of the opener's own and checked against the digest before a byte of the file changes), and only
// where every page of the file is still the old bytes or the cut write's new ones; it gives back only the
// set-ID bits the write dropped, on top of the rights the file has now.

// The record's head as it lies in the file, little-endian; the kept copy's path, the new pages' digests and
// a SHA-256 of all that came before follow it.
#pragma pack(push, 1)
struct CutRecordHead {
    char magic[8];
    uint64_t fileDev;
    uint64_t fileIno;
    int64_t fileBornSec; // -1: the file system keeps no birth times
    uint32_t fileBornNsec;
    uint32_t mode; // the file's rights when the write began
    uint32_t owner;
    uint32_t group;
    uint64_t keptDev;
    uint64_t keptIno;
    uint64_t oldSize; // the kept copy's, and the file's when the write began
    uint8_t keptDigest[kDigest];
    uint64_t newSize;
    uint32_t pageSize;
    uint32_t keptPathLength;
};
#pragma pack(pop)
static_assert(sizeof(CutRecordHead) == 120, "the record head is a fixed layout");
static_assert(offsetof(CutRecordHead, keptDev) == 48 && offsetof(CutRecordHead, keptDigest) == 72 &&
                  offsetof(CutRecordHead, newSize) == 104 && offsetof(CutRecordHead, keptPathLength) == 116,
              "record fields at their offsets");

struct CutRecord {
    CutRecordHead head{};
    std::string keptPath;
    std::vector<uint8_t> newPages; // kPageDigest bytes a page of the new bytes

    size_t NewPageCount() const { return (size_t)((head.newSize + kPage - 1) / kPage); }
};

} // namespace

std::string RecordName(dev_t dev, ino_t ino) {
    return std::to_string((unsigned long long)dev) + "-" + std::to_string((unsigned long long)ino) + ".~rec";
}

namespace {

// The folder of this user's own, opened: a real folder of theirs that no one else may enter, checked on the
// opened descriptor (a name swapped meanwhile is not taken). -1 when it is not that.
int OpenOwnFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077))) {
        close(fd);
        return -1;
    }
    return fd;
}

bool BirthOf(int fd, int64_t& sec, uint32_t& nsec) {
    struct statx born {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &born) != 0 || !(born.stx_mask & STATX_BTIME))
        return false;
    sec = born.stx_btime.tv_sec;
    nsec = born.stx_btime.tv_nsec;
    return true;
}

// Writes the record into the first of the user's own folders that can be had, whole and synced before it
// gets its name, its name synced too. 0 or an errno value; where is its path.
int SaveRecord(const CutRecord& record, std::string& where) {
    std::string bytes((const char*)&record.head, sizeof record.head);
    bytes += record.keptPath;
    bytes.append((const char*)record.newPages.data(), record.newPages.size());
    Sha256 hash;
    uint8_t sum[kDigest];
    hash.Update(bytes.data(), bytes.size());
    if (!hash.Final(sum))
        return EIO;
    bytes.append((const char*)sum, sizeof sum);
    for (const std::string& own : AsideFolders()) {
        const std::string base = RecordName((dev_t)record.head.fileDev, (ino_t)record.head.fileIno);
        const std::string name = own + "/" + base;
        std::string temp;
        int dir = -1, fd = -1, lock = -1, err = ENOENT;
        // Another save may remove an empty own folder between its making and the record's.
        for (int tries = 0; tries < 10 && err == ENOENT; ++tries) {
            if (dir >= 0)
                close(dir);
            dir = MakeOwnFolder(own) ? OpenOwnFolder(own) : -1;
            err = dir < 0 ? EACCES : MakeLockedCopy(own + "/", base, 0600, temp, fd, lock);
        }
        if (dir < 0)
            continue;
        if (!err)
            err = WriteAll(fd, bytes.data(), bytes.size(), 0);
        if (!err)
            err = Step("record synced");
        if (!err)
            err = SyncFile(fd);
        if (!err && rename(temp.c_str(), name.c_str()) != 0)
            err = errno;
        if (!err)
            err = SyncFile(dir);
        if (err && !temp.empty())
            unlink(temp.c_str());
        if (fd >= 0)
            close(fd);
        if (lock >= 0)
            close(lock);
        close(dir);
        if (!err)
            where = name;
        return err;
    }
    return EACCES;
}

// The user's own record of a write in place of the file (dev, ino), checked whole; where is its path.
bool LoadRecord(dev_t dev, ino_t ino, CutRecord& record, std::string& where) {
    const std::string name = RecordName(dev, ino);
    for (const std::string& own : AsideFolders()) {
        const int dir = OpenOwnFolder(own);
        if (dir < 0)
            continue;
        const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        close(dir);
        if (fd < 0)
            continue;
        struct stat st;
        std::string bytes;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            (size_t)st.st_size >= sizeof(CutRecordHead) + kDigest && st.st_size < (off_t)1 << 31) {
            bytes.resize((size_t)st.st_size);
            for (size_t done = 0; done < bytes.size();) {
                const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, (off_t)done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    bytes.clear();
                    break;
                }
                done += (size_t)n;
            }
        }
        close(fd);
        if (bytes.size() < sizeof(CutRecordHead) + kDigest)
            continue;
        Sha256 hash;
        uint8_t sum[kDigest];
        hash.Update(bytes.data(), bytes.size() - kDigest);
        if (!hash.Final(sum) || memcmp(sum, bytes.data() + bytes.size() - kDigest, kDigest) != 0)
            continue;
        memcpy(&record.head, bytes.data(), sizeof record.head);
        const CutRecordHead& h = record.head;
        const size_t pages = (size_t)((h.newSize + kPage - 1) / kPage);
        if (memcmp(h.magic, kRecordMagic, sizeof kRecordMagic) != 0 || h.fileDev != (uint64_t)dev ||
            h.fileIno != (uint64_t)ino || h.pageSize != kPage || h.newSize >= (1ull << 48) ||
            bytes.size() != sizeof h + h.keptPathLength + pages * kPageDigest + kDigest)
            continue;
        record.keptPath.assign(bytes.data() + sizeof h, h.keptPathLength);
        record.newPages.assign((const uint8_t*)bytes.data() + sizeof h + h.keptPathLength,
                               (const uint8_t*)bytes.data() + sizeof h + h.keptPathLength + pages * kPageDigest);
        where = own + "/" + name;
        return true;
    }
    return false;
}

// The user's own folders, those of them now empty removed.
void TidyOwnFolders() {
    for (const std::string& own : AsideFolders())
        rmdir(own.c_str());
}

// Removes the record (and its removal is synced): the write it recorded is over.
void DropRecord(const std::string& where) {
    if (unlink(where.c_str()) == 0)
        SyncFolderOf(where);
    TidyOwnFolders();
}

// Removes the kept copy the record names, where that name still names it.
void DropKept(const CutRecord& record) {
    struct stat st;
    if (lstat(record.keptPath.c_str(), &st) == 0 && (uint64_t)st.st_dev == record.head.keptDev &&
        (uint64_t)st.st_ino == record.head.keptIno && unlink(record.keptPath.c_str()) == 0)
        SyncFolderOf(record.keptPath);
}

void TellKeptAside(const std::string& target, const std::string& aside, int err, bool cutEarlier) {
    const CString file = winport::WindowsPath(target), kept = winport::WindowsPath(aside);
    AfxMessageBox(AfxFormat(cutEarlier
                                ? "%s was left half-written by a save that did not end, and its earlier "
                                  "version could not be written back (%s). That version is kept whole as %s."
                                : "%s could not be saved (%s), and its earlier version could not be "
                                  "written back. That version is kept whole as %s.",
                            (const char*)file, strerror(err), (const char*)kept),
                  MB_OK | MB_ICONEXCLAMATION);
}

enum class CutMark { None, Set, Unsupported };

// Whether the file (fd) carries the cut mark: a signal only; text holds its value (for telling where a
// saver said its old bytes wait, never for finding them).
CutMark ReadCutMark(int fd, std::string* text = nullptr) {
    char value[PATH_MAX + 64];
    const ssize_t n = fgetxattr(fd, kCutMark, value, sizeof value - 1);
    if (n < 0)
        return errno == ENOTSUP || errno == EOPNOTSUPP ? CutMark::Unsupported
               : errno == ERANGE                       ? CutMark::Set
                                                       : CutMark::None;
    if (text)
        text->assign(value, (size_t)n);
    return CutMark::Set;
}

// Gives the file (fd) the set-ID bits of mode that it lacks now (a write drops them), where the process
// may (the owner or the administrator); its other rights stay as they are, and none is added.
void GiveSetIdBack(int fd, mode_t mode) {
    struct stat now;
    if (fstat(fd, &now) != 0)
        return;
    const mode_t missing = mode & 06000 & ~now.st_mode;
    if (missing && (geteuid() == 0 || geteuid() == now.st_uid))
        fchmod(fd, (now.st_mode & 07777) | missing);
}

// Takes the cut mark off the file (fd) and syncs that; nothing to do where there is none.
void ClearCutMark(int fd) {
    if (fremovexattr(fd, kCutMark) == 0)
        fsync(fd);
}

// ---- the sign of a write in place where the file system keeps no marks
//
// A file system without user attributes (ramfs, older network shares) cannot hold the mark. There a write in
// place puts a sign at the file's end instead, synced before the first byte of the file changes: the text
// the mark would hold ("<uid> <where the old bytes wait>"), then a fixed tail. It lies past both the old
// and the new bytes, so no write of the save meets it, and the last step of the write, cutting the file to
// the new length, takes it off together with any old bytes beyond. Every reader looks for it at the end of
// the file, as for the mark: a signal only, which anyone who may write the file can make or take off, so
// nothing is ever taken from it but that a write in place of the file was cut off (and, for telling, what it
// says of its saver and its place).

constexpr char kSignMagic[16] = {'\0', '\x7f', 'Q', 'D', 'C', 'U', 'T', 'S', 'I', 'G', 'N', '\r', '\n', '\x1a', '\x01', '\0'};
constexpr size_t kSignCheck = 12;
constexpr size_t kMostSignText = PATH_MAX + 64;

#pragma pack(push, 1)
struct CutSignTail {
    char magic[16];
    uint64_t at;         // where the sign starts: the greater of the old and the new length
    uint32_t textLength; // the text before the tail
    uint8_t check[kSignCheck]; // leading bytes of the SHA-256 of the text, at and textLength
};
#pragma pack(pop)
static_assert(sizeof(CutSignTail) == 40, "the sign's tail is a fixed layout");
static_assert(offsetof(CutSignTail, at) == 16 && offsetof(CutSignTail, textLength) == 24 &&
                  offsetof(CutSignTail, check) == 28,
              "sign fields at their offsets");

bool SignCheck(const std::string& text, const CutSignTail& tail, uint8_t out[kSignCheck]) {
    Sha256 hash;
    uint8_t whole[kDigest];
    hash.Update(text.data(), text.size());
    hash.Update(&tail.at, sizeof tail.at);
    hash.Update(&tail.textLength, sizeof tail.textLength);
    if (!hash.Final(whole))
        return false;
    memcpy(out, whole, kSignCheck);
    return true;
}

// The sign's bytes for text at offset at; empty where they cannot be made.
std::string MakeSign(const std::string& text, uint64_t at) {
    CutSignTail tail{};
    memcpy(tail.magic, kSignMagic, sizeof kSignMagic);
    tail.at = at;
    tail.textLength = (uint32_t)text.size();
    if (text.size() > kMostSignText || !SignCheck(text, tail, tail.check))
        return std::string();
    return text + std::string((const char*)&tail, sizeof tail);
}

// The mark's text of the user's own write in place that the record describes.
std::string MarkTextOf(const CutRecord& record) {
    return std::to_string((unsigned long)geteuid()) + " " + record.keptPath;
}

// Whether the file (fd, length) ends with a sign; text holds what it says, at where it starts.
bool ReadCutSign(int fd, uint64_t length, std::string* text = nullptr, uint64_t* at = nullptr) {
    CutSignTail tail;
    if (length < sizeof tail || pread(fd, &tail, sizeof tail, (off_t)(length - sizeof tail)) != (ssize_t)sizeof tail ||
        memcmp(tail.magic, kSignMagic, sizeof kSignMagic) != 0 || tail.textLength > kMostSignText ||
        tail.at + tail.textLength + sizeof tail != length)
        return false;
    std::string said(tail.textLength, '\0');
    uint8_t check[kSignCheck];
    if (pread(fd, said.data(), said.size(), (off_t)tail.at) != (ssize_t)said.size() ||
        !SignCheck(said, tail, check) || memcmp(check, tail.check, kSignCheck) != 0)
        return false;
    if (text)
        *text = said;
    if (at)
        *at = tail.at;
    return true;
}

// The file (st) is the one the record was made of, with the owner and group it had and its rights less at
// most the set-ID bits the write dropped: nothing changed them since.
bool SameFileAsRecorded(int fd, const struct stat& st, const CutRecord& record) {
    const CutRecordHead& h = record.head;
    int64_t sec = 0;
    uint32_t nsec = 0;
    if ((uint64_t)st.st_dev != h.fileDev || (uint64_t)st.st_ino != h.fileIno || st.st_uid != h.owner ||
        st.st_gid != h.group)
        return false;
    if (h.fileBornSec != -1 && BirthOf(fd, sec, nsec) && (sec != h.fileBornSec || nsec != h.fileBornNsec))
        return false;
    const mode_t now = st.st_mode & 07777, then = h.mode & 07777;
    return (now & ~06000) == (then & ~06000) && (now & 06000 & ~then) == 0;
}

// A copy of the user's own (an unnamed file in their own folder, else in memory) of the kept copy the
// record names, into out: 0; ESTALE where the kept copy is gone or is not the one recorded (its device,
// inode, size or digest differ); else the errno value of the failure.
int PrivateCopyOfKept(const CutRecord& record, int& out) {
    out = -1;
    const int in = open(record.keptPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? ESTALE : errno;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || (uint64_t)st.st_dev != record.head.keptDev ||
        (uint64_t)st.st_ino != record.head.keptIno || (uint64_t)st.st_size != record.head.oldSize) {
        close(in);
        return ESTALE;
    }
    int copy = -1;
    for (const std::string& own : AsideFolders()) {
        const int dir = OpenOwnFolder(own);
        if (dir >= 0) {
            copy = openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            close(dir);
        }
        if (copy >= 0)
            break;
    }
    if (copy < 0)
        copy = memfd_create("quendry-kept", MFD_CLOEXEC);
    Sha256 hash;
    uint8_t sum[kDigest];
    int err = copy < 0 ? errno : CopyOver(in, copy, "kept read", &hash, false);
    if (!err)
        err = !hash.Final(sum) ? EIO : memcmp(sum, record.head.keptDigest, kDigest) != 0 ? ESTALE : 0;
    close(in);
    if (err) {
        if (copy >= 0)
            close(copy);
        return err;
    }
    out = copy;
    return 0;
}

bool ReadAt(int fd, char* bytes, size_t count, off_t at) {
    for (size_t done = 0; done < count;) {
        const ssize_t n = pread(fd, bytes + done, count - done, at + (off_t)done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

enum class CutPages { Changed, Cut, AllNew, AllOld };

bool AllZero(const char* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// What the file (fd, length) holds against the record: AllOld, exactly the old bytes (checked against
// their digest, so without a copy of them too; a sign of the write and room it left unwritten may follow
// them); AllNew, the write's new bytes whole (its sign may follow them, the old bytes beyond); Cut, every
// page the old bytes (old: the checked copy of them, -1 when there is none), the new ones, at the new end
// the new bytes followed by the old, or where a sign ends the file, old bytes followed by room not written
// yet, at a length the write can leave; else Changed.
CutPages MatchCut(int fd, uint64_t length, int old, const CutRecord& record) {
    const uint64_t oldSize = record.head.oldSize, newSize = record.head.newSize;
    const uint64_t signAt = std::max(oldSize, newSize);
    // The write's sign, or the room made for it with any part of it written (a write cut off between the two).
    bool hasSign = false;
    if (length > signAt) {
        const std::string sign = MakeSign(MarkTextOf(record), signAt);
        std::string there(sign.size(), '\0');
        hasSign = !sign.empty() && length == signAt + sign.size() &&
                  ReadAt(fd, there.data(), there.size(), (off_t)signAt);
        for (size_t i = 0; hasSign && i < there.size(); ++i)
            hasSign = there[i] == sign[i] || there[i] == 0;
    }
    const uint64_t end = hasSign ? signAt : length;
    if (!hasSign && !(length == oldSize || length == newSize ||
                      (newSize > oldSize && length > oldSize && length < newSize && length % kPage == 0)))
        return CutPages::Changed;
    bool fits = true, newWhole = end >= newSize, restZero = true;
    Sha256 oldHash;
    std::vector<char> page(kPage), was(kPage);
    for (uint64_t at = 0; at < end; at += kPage) {
        const size_t n = (size_t)std::min<uint64_t>(kPage, end - at);
        const size_t p = (size_t)(at / kPage);
        if (!ReadAt(fd, page.data(), n, (off_t)at))
            return CutPages::Changed;
        const size_t newN = at < newSize ? (size_t)std::min<uint64_t>(kPage, newSize - at) : 0;
        const size_t oldN = at < oldSize ? (size_t)std::min<uint64_t>(kPage, oldSize - at) : 0;
        uint8_t digest[kPageDigest];
        const bool newHere = newN > 0 && newN <= n && PageDigest(page.data(), newN, digest) &&
                             memcmp(digest, &record.newPages[p * kPageDigest], kPageDigest) == 0;
        if (at < newSize)
            newWhole = newWhole && newHere;
        const size_t oldPart = std::min(oldN, n);
        oldHash.Update(page.data(), oldPart);
        const bool restZeroHere = AllZero(page.data() + oldPart, n - oldPart);
        restZero = restZero && restZeroHere;
        const bool wasRead = old >= 0 && oldPart > 0 && ReadAt(old, was.data(), oldPart, (off_t)at);
        const bool oldHere = wasRead && memcmp(page.data(), was.data(), oldPart) == 0;
        const bool isNew = newHere && newN == n;
        const bool isOld = oldHere && oldN == n;
        // The page where the new bytes end, written before the file was cut to their length.
        const bool newThenOld = newHere && newN < n && wasRead && oldN == n &&
                                memcmp(page.data() + newN, was.data() + newN, n - newN) == 0;
        // Room past the old bytes that the write had not reached yet.
        const bool oldThenRoom = hasSign && (oldN == 0 || (oldHere && oldN < n)) && restZeroHere;
        fits = fits && (isNew || isOld || newThenOld || oldThenRoom);
    }
    uint8_t sum[kDigest];
    if (end >= oldSize && (length == oldSize || (hasSign && restZero)) && oldHash.Final(sum) &&
        memcmp(sum, record.head.keptDigest, kDigest) == 0)
        return CutPages::AllOld;
    if (newWhole && (length == newSize || hasSign))
        return CutPages::AllNew;
    return fits ? CutPages::Cut : CutPages::Changed;
}

// How putting right a cut write ended where it did not.
enum class CutEnd { Whole, NotOurs, Changed, KeptLost, Failed };

// The file (fd) cut to length and synced, where it is longer: the end of a write that had written all it
// meant to. 0 or an errno value.
int CutTo(int fd, uint64_t length) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    if ((uint64_t)st.st_size == length)
        return 0;
    if (const int err = Step("cut"))
        return err;
    return ftruncate(fd, (off_t)length) != 0 ? errno : SyncFile(fd);
}

// Puts right the cut write the user's own record (at where) describes, in the file at fd (read and write,
// exclusively locked; st its status): nothing to write where the file holds exactly the old bytes (the write
// never changed it: its sign, if any, is cut off); the old bytes back where every page is still old or new
// and the kept copy is the recorded one; the write finished where it had written all its bytes and its kept
// copy is gone; set-ID bits it dropped given back; then the mark, the kept copy and the record go. 0, or an
// errno value and in end why the file was left as it is.
int MendFromRecord(int fd, const struct stat& st, const CutRecord& record, const std::string& where, CutEnd& end) {
    end = CutEnd::Whole;
    if (!SameFileAsRecorded(fd, st, record)) {
        end = CutEnd::Changed;
        return EIO;
    }
    int old = -1;
    const int kept = PrivateCopyOfKept(record, old);
    const CutPages pages = MatchCut(fd, (uint64_t)st.st_size, old, record);
    int err = 0;
    if (pages == CutPages::AllOld) {
        if ((err = CutTo(fd, record.head.oldSize)) != 0)
            end = CutEnd::Failed;
    } else if (pages == CutPages::AllNew && kept == ESTALE) {
        if ((err = CutTo(fd, record.head.newSize)) != 0)
            end = CutEnd::Failed;
    } else if (pages == CutPages::Changed) {
        end = CutEnd::Changed;
        err = EIO;
    } else if (old < 0) { // ESTALE: the kept copy is gone or another; else it could not be read now
        end = kept == ESTALE ? CutEnd::KeptLost : CutEnd::Failed;
        err = kept == ESTALE ? EIO : kept;
    } else if ((err = CopyOver(old, fd, "write back")) != 0) {
        end = CutEnd::Failed;
    }
    if (old >= 0)
        close(old);
    if (err)
        return err;
    GiveSetIdBack(fd, (mode_t)record.head.mode);
    ClearCutMark(fd);
    DropKept(record);
    DropRecord(where);
    return 0;
}

// The name of the user of uid, or the number.
std::string UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    struct passwd pw, *found = nullptr;
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string((unsigned long)uid);
}

// What a mark or a sign says of its saver and of where its old bytes wait ("<uid> <path>"), for telling
// only: the saver's uid (-1 when it names none) and name ("" when it names none, "you" when it names this
// user), and a path that is absolute and has no control characters.
void MarkSays(const std::string& text, uid_t& uid, std::string& saver, std::string& place) {
    const size_t space = text.find(' ');
    uid = (uid_t)-1;
    saver.clear();
    place.clear();
    if (space == std::string::npos)
        return;
    const std::string number = text.substr(0, space), path = text.substr(space + 1);
    if (!number.empty() && number.size() < 11 && number.find_first_not_of("0123456789") == std::string::npos &&
        std::stoul(number) < (unsigned long)(uid_t)-1) {
        uid = (uid_t)std::stoul(number);
        saver = uid == geteuid() ? "you" : UserName(uid);
    }
    if (!path.empty() && path[0] == '/' &&
        std::none_of(path.begin(), path.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }))
        place = path;
}

// What was found where a mark or a sign says a save kept its earlier version.
enum class Place {
    Checked,   // a copy that save kept of this file: a plain file of the saver's, named for this file
    Unchecked, // it could not be looked at here (a folder this user may not enter)
    NotThere,  // nothing such is there: the place is not told
};

bool SameFolder(const std::string& a, const std::string& b) {
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Looks at the place (absolute, as MarkSays gives it) where the saver uid says the earlier version of the
// file (target, st) waits: a plain file, no link, the saver's, with one name, named as a save keeps the
// old bytes of this file: "<name>.<inode>.~old" in the file's own folder, or "<device>-<inode>.~old" in
// a folder that only its owner, the saver, may enter.
Place LookAtPlace(const std::string& place, uid_t uid, const std::string& target, const struct stat& st) {
    if (place.empty() || uid == (uid_t)-1)
        return Place::NotThere;
    std::string folder, name, fileFolder, fileName;
    SplitForCopy(place, 0, folder, name);
    SplitForCopy(target, 0, fileFolder, fileName);
    const std::string beside = "." + std::to_string((unsigned long long)st.st_ino) + ".~old";
    const std::string own = AsideName(st) + ".~old";
    const bool besideName = name.size() > beside.size() &&
                            name.compare(name.size() - beside.size(), beside.size(), beside) == 0;
    if (!besideName && name != own) // no name a save gives the old bytes of this file
        return Place::NotThere;
    struct stat at, in;
    if (lstat(place.c_str(), &at) != 0)
        return errno == EACCES ? Place::Unchecked : Place::NotThere;
    if (!S_ISREG(at.st_mode) || at.st_uid != uid || at.st_nlink != 1)
        return Place::NotThere;
    if (besideName && SameFolder(folder.empty() ? "." : folder, fileFolder.empty() ? "." : fileFolder))
        return Place::Checked;
    if (name == own && lstat(folder.c_str(), &in) == 0 && S_ISDIR(in.st_mode) && in.st_uid == uid &&
        !(in.st_mode & 077))
        return Place::Checked;
    return Place::NotThere;
}

// A native path as a shell command takes it, in single quotes.
std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Why a cut write of a file is not put right here, and what keeps the file refused.
struct Refusal {
    CutEnd end = CutEnd::NotOurs;
    std::string saver;            // "", "you" or the saver's name (NotOurs)
    std::string place;            // where the earlier version waits, as told
    Place placeSeen = Place::NotThere;
    bool marked = false;          // the file carries the mark
    bool signedAt = false;        // the file ends with the sign, which starts at signAt
    uint64_t signAt = 0;
    std::string record;           // the user's own record of the write, which alone keeps the file refused
};

// Tells the user that the file was not read (nor written) as a cut write of it could not be put right here,
// where that write's earlier version waits (only a place looked at here; one that could not be is told as
// such) and what to do to use the file as it is; each file and reason once in a program's life.
void TellCutNotMended(const std::string& target, const struct stat& st, const Refusal& r) {
    static std::mutex told;
    static std::set<std::tuple<dev_t, ino_t, long, long, int>> seen;
    {
        std::lock_guard<std::mutex> hold(told);
        if (!seen.insert({st.st_dev, st.st_ino, (long)st.st_ctim.tv_sec, st.st_ctim.tv_nsec, (int)r.end}).second)
            return;
    }
    const CString file = winport::WindowsPath(target);
    const CString place = winport::WindowsPath(r.place);
    const char* whose = r.end == CutEnd::Changed ? "The save's earlier version" : "Its earlier version";
    CString where;
    switch (r.placeSeen) {
    case Place::Checked: where = AfxFormat(" %s is kept as %s.", whose, (const char*)place); break;
    case Place::Unchecked:
        where = AfxFormat(" That save says its earlier version is kept as %s, which could not be checked here.",
                          (const char*)place);
        break;
    case Place::NotThere:
        where = r.end == CutEnd::KeptLost
                    ? AfxFormat(" Its earlier version is no longer where that save kept it (%s).", (const char*)place)
                    : CString(" Where that save kept its earlier version could not be found here.");
        break;
    }
    CString why;
    switch (r.end) {
    case CutEnd::NotOurs:
        why = r.saver == "you"
                  ? AfxFormat("%s was left half-written by a save of yours that did not end, and is not read as it "
                              "is: the record of that save is not here (it may have been made with another state "
                              "folder), so its earlier version is not put back.",
                              (const char*)file)
              : r.saver.empty()
                  ? AfxFormat("%s was left half-written by a save that did not end, and is not read as it is.",
                              (const char*)file)
                  : AfxFormat("%s was left half-written by a save of user %s that did not end, and is not read as "
                              "it is; that user's next open of the file puts its earlier version back.",
                              (const char*)file, r.saver.c_str());
        break;
    case CutEnd::Changed:
        why = AfxFormat("%s was changed after a save of it was cut off, and is not read as it is, as it may still "
                        "hold part of that save; nothing was written over it.",
                        (const char*)file);
        break;
    default:
        why = AfxFormat("%s was left half-written by a save that did not end, and is not read as it is.",
                        (const char*)file);
        break;
    }
    why += where;
    // The way out: take off exactly what keeps the file refused here.
    std::vector<std::string> steps;
    if (r.marked)
        steps.push_back(std::string("take off its mark (setfattr -x ") + kCutMark + " " + Quoted(target) + ")");
    if (r.signedAt)
        steps.push_back("cut the sign that save left off its end (truncate -s " + std::to_string(r.signAt) + " " +
                        Quoted(target) + ")");
    if (!r.record.empty() && !r.marked)
        steps.push_back("remove the record of that save, " + Quoted(r.record));
    if (!steps.empty()) {
        std::string all;
        for (size_t i = 0; i < steps.size(); ++i)
            all += (i == 0 ? "" : i + 1 == steps.size() ? " and " : ", ") + steps[i];
        const bool mayWrite = faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
        why += mayWrite || (!r.marked && !r.signedAt)
                   ? AfxFormat(" To use the file as it is now, %s.", all.c_str())
                   : AfxFormat(" Only a user who may write the file can let it be read as it is: %s.", all.c_str());
    }
    AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
}

// The file (fd, status st) carries the mark, or ends with the sign: a write in place of it was cut off.
// text holds what the one found says; signAt is where a sign starts.
bool CutSignalled(int fd, const struct stat& st, bool& marked, bool& signedAt, uint64_t& signAt,
                  std::string* text = nullptr) {
    marked = ReadCutMark(fd, text) == CutMark::Set;
    signedAt = !marked && S_ISREG(st.st_mode) && ReadCutSign(fd, (uint64_t)st.st_size, text, &signAt);
    return marked || signedAt;
}

// A refusal of another user's cut (or one whose record is not here), told from what the mark or sign says.
Refusal NotOursRefusal(int fd, const std::string& target, const struct stat& st) {
    Refusal r;
    std::string text;
    CutSignalled(fd, st, r.marked, r.signedAt, r.signAt, &text);
    uid_t uid = (uid_t)-1;
    MarkSays(text, uid, r.saver, r.place);
    r.placeSeen = LookAtPlace(r.place, uid, target, st);
    if (r.placeSeen == Place::NotThere)
        r.place.clear();
    return r;
}

// Removes the copies a killed save of the file (target, st) left while it kept the old bytes aside or wrote
// its record (locked copies of saves at work stay).
void RemoveLeftKeptCopies(const std::string& target, const struct stat& st) {
    for (const std::string& own : AsideFolders()) {
        RemoveLeftCopies(own + "/", AsideName(st));
        RemoveLeftCopies(own + "/", RecordName(st.st_dev, st.st_ino));
    }
    std::string folder, name;
    SplitForCopy(target, sizeof ".abcdef.~sav" - 1, folder, name);
    RemoveLeftCopies(folder, name);
}

// Puts right a cut write in place of the file at fd (read and write, exclusively locked; target its native
// path, for telling): with the user's own record, as MendFromRecord; a record left by a write that never
// marked the file (killed before it) is removed with its copy where the file still holds exactly the old
// bytes. A file marked or signed without the user's record (another user's cut, a record lost) or one
// changed since is left as it is, the user told. 0 when the file is whole; else an errno value.
int PutRightLocked(int fd, const std::string& target) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    CutRecord record;
    std::string where;
    const bool own = LoadRecord(st.st_dev, st.st_ino, record, where);
    const CutMark mark = ReadCutMark(fd);
    uint64_t signAt = 0;
    const bool signedAt = mark != CutMark::Set && ReadCutSign(fd, (uint64_t)st.st_size, nullptr, &signAt);
    if (own && mark == CutMark::None && !signedAt) {
        // A write that never marked the file never changed it: its kept copy goes where the file still
        // holds exactly those bytes; else (the mark was taken off by hand) the copy stays for the user.
        if (MatchCut(fd, (uint64_t)st.st_size, -1, record) == CutPages::AllOld)
            DropKept(record);
        DropRecord(where);
        RemoveLeftKeptCopies(target, st);
        return 0;
    }
    if (!own && mark != CutMark::Set && !signedAt)
        return 0;
    if (!own) {
        TellCutNotMended(target, st, NotOursRefusal(fd, target, st));
        return EIO;
    }
    CutEnd end = CutEnd::Whole;
    const int err = MendFromRecord(fd, st, record, where, end);
    if (!err) {
        RemoveLeftKeptCopies(target, st);
        return 0;
    }
    if (end == CutEnd::Failed) {
        TellKeptAside(target, record.keptPath, err, true);
        return err;
    }
    Refusal r;
    r.end = end;
    r.saver = "you";
    r.place = record.keptPath;
    struct stat kept;
    r.placeSeen = lstat(record.keptPath.c_str(), &kept) == 0 && S_ISREG(kept.st_mode) &&
                          (uint64_t)kept.st_dev == record.head.keptDev && (uint64_t)kept.st_ino == record.head.keptIno &&
                          (uint64_t)kept.st_size == record.head.oldSize
                      ? Place::Checked
                      : Place::NotThere;
    r.marked = mark == CutMark::Set;
    r.signedAt = signedAt;
    r.signAt = signAt;
    r.record = where;
    TellCutNotMended(target, st, r);
    return err;
}

// The user has a record of a write in place of the file (st its status): a record left by a cut write.
bool OwnRecordExists(const struct stat& st) {
    const std::string name = RecordName(st.st_dev, st.st_ino);
    struct stat record;
    for (const std::string& own : AsideFolders())
        if (lstat((own + "/" + name).c_str(), &record) == 0)
            return true;
    return false;
}

// The file (reader, else target; st its status) carries the cut mark or ends with the sign, or the user
// has a record of a write in place of it: a cut write may wait to be put right.
bool MayBeCut(int reader, const std::string& target, const struct stat& st) {
    if (OwnRecordExists(st))
        return true;
    const int fd = reader >= 0 ? reader : open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return getxattr(target.c_str(), kCutMark, nullptr, 0) >= 0;
    bool marked = false, signedAt = false;
    uint64_t signAt = 0;
    struct stat now;
    const bool cut = fstat(fd, &now) == 0 && CutSignalled(fd, now, marked, signedAt, signAt);
    if (fd != reader)
        close(fd);
    return cut;
}

} // namespace

// Puts right a cut write in place of the file at target (links followed; when reader is an open descriptor
// of it, that very file), under its exclusive lock. 0 when the file is whole (or there was nothing to do);
// EBUSY while a save of it is at work; else an errno value, the user told.
int MendCutWrite(const std::string& target, int reader) {
    struct stat seen, st;
    if (reader >= 0 ? fstat(reader, &seen) != 0 : stat(target.c_str(), &seen) != 0)
        return 0;
    if (!S_ISREG(seen.st_mode) || !MayBeCut(reader, target, seen))
        return 0;
    int fd = -1;
    if (reader >= 0) { // the reader's own file, whatever its name names now
        const std::string again = "/proc/self/fd/" + std::to_string(reader);
        fd = open(again.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0)
        fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)) {
        close(fd);
        fd = -1;
        errno = ENOENT;
    }
    if (fd < 0) { // the file may not be written here: a cut write of it cannot be put right
        const int err = errno;
        const int look = reader >= 0 ? reader : open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat now;
        bool marked = false, signedAt = false;
        uint64_t signAt = 0;
        const bool cut = look >= 0 && fstat(look, &now) == 0 && CutSignalled(look, now, marked, signedAt, signAt);
        Refusal refusal;
        if (cut)
            refusal = NotOursRefusal(look, target, now);
        if (cut && OwnRecordExists(now)) // the user's own cut, of a file it may no longer write
            refusal.end = CutEnd::Changed;
        if (look >= 0 && look != reader)
            close(look);
        if (!cut)
            return 0;
        TellCutNotMended(target, seen, refusal);
        return err == EACCES || err == EPERM || err == EROFS ? EACCES : EIO;
    }
    int err = LockWithin(fd, LOCK_EX);
    if (!err)
        err = PutRightLocked(fd, target);
    close(fd);
    return err;
}

namespace {

// Copies the file's present bytes (fd, status st) aside, whole and synced, under a name of their own that
// no save of another file takes; the copy takes the file's group, access list and rights (without set-ID
// bits), so no one reads the old bytes there who could not read them in the file. 0 or an errno value;
// temp is where they are now, aside the name they get once the record names them, kept their status and
// digest the digest of the bytes copied; held keeps temp's lock until the caller has named it (a save
// beside would take it for a copy left behind otherwise).
int KeepAside(int fd, const std::string& target, const struct stat& st, std::string& temp, std::string& aside,
              struct stat& kept, uint8_t digest[kDigest], int& held) {
    std::string folder, name;
    int out = -1, lock = -1, err = 0;
    temp.clear();
    const auto make = [&](const std::string& where, const std::string& base) {
        return MakeLockedCopy(where, base, 0600, temp, out, lock);
    };
    err = EACCES;
    if (st.st_nlink == 1) { // a file with other names is found by its inode, whatever name opens it
        aside = AsideBeside(target, st);
        SplitForCopy(target, sizeof ".abcdef.~sav" - 1, folder, name); // made as a save's copy is
        err = make(folder, name);
    }
    if (err == EACCES || err == EPERM || err == EROFS) {
        for (const std::string& own : AsideFolders()) {
            err = ENOENT; // another save may remove an empty folder between its making and the copy's
            for (int tries = 0; tries < 3 && err == ENOENT; ++tries)
                err = MakeOwnFolder(own) ? make(own + "/", AsideName(st)) : EACCES;
            if (!err) {
                aside = own + "/" + AsideName(st) + ".~old";
                break;
            }
        }
    }
    Sha256 hash;
    if (!err)
        err = CopyOver(fd, out, "aside", &hash);
    if (!err && !hash.Final(digest))
        err = EIO;
    if (!err) {
        GiveAccess(out, temp, target, st, 0777);
        err = SyncFile(out);
    }
    if (!err && fstat(out, &kept) != 0)
        err = errno;
    if (err && !temp.empty())
        unlink(temp.c_str());
    if (out >= 0)
        close(out);
    held = -1;
    if (err && lock >= 0)
        close(lock);
    else
        held = lock;
    if (err) {
        temp.clear();
        aside.clear();
    }
    return err;
}

// Removes what a successful save kept aside. An error when the old bytes are still there.
int DropAside(const std::string& aside) {
    if (const int err = Step("aside removed"))
        return err;
    if (unlink(aside.c_str()) != 0)
        return errno;
    SyncFolderOf(aside); // the file is whole and new either way
    return 0;
}

} // namespace

} // namespace winport::detail

int winport::FileReplacement::WriteInPlace() {
    const int in = open(m_copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = open(m_target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    struct stat st, copy;
    int err = fstat(out, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? ENODEV : LockWithin(out, LOCK_EX);
    // Another save of it that was cut off meanwhile is put right first, or the file is left to the user.
    if (!err)
        err = PutRightLocked(out, m_target);
    if (!err && (fstat(out, &st) != 0 || fstat(in, &copy) != 0))
        err = errno;
    // The old bytes aside, whole and synced; then the record of this write, synced, in the user's own folder;
    // then the old bytes get their name.
    CutRecord record;
    std::string temp, aside, where;
    struct stat kept {};
    int held = -1;
    if (!err)
        err = KeepAside(out, m_target, st, temp, aside, kept, record.head.keptDigest, held);
    if (!err) {
        CutRecordHead& h = record.head;
        memcpy(h.magic, kRecordMagic, sizeof kRecordMagic);
        h.fileDev = (uint64_t)st.st_dev;
        h.fileIno = (uint64_t)st.st_ino;
        h.fileBornSec = -1;
        if (!BirthOf(out, h.fileBornSec, h.fileBornNsec))
            h.fileBornSec = -1, h.fileBornNsec = 0;
        h.mode = st.st_mode & 07777;
        h.owner = st.st_uid;
        h.group = st.st_gid;
        h.keptDev = (uint64_t)kept.st_dev;
        h.keptIno = (uint64_t)kept.st_ino;
        h.oldSize = (uint64_t)kept.st_size;
        h.newSize = (uint64_t)copy.st_size;
        h.pageSize = kPage;
        // The kept copy's path with its folder's links resolved: the record holds wherever the file is
        // opened from.
        std::string folder, name;
        SplitForCopy(aside, 0, folder, name);
        char real[PATH_MAX];
        record.keptPath = realpath(folder.empty() ? "." : folder.c_str(), real) ? std::string(real) + "/" + name : aside;
        h.keptPathLength = (uint32_t)record.keptPath.size();
        record.newPages.resize(record.NewPageCount() * kPageDigest);
        std::vector<char> page(kPage);
        for (uint64_t at = 0; !err && at < h.newSize; at += kPage) {
            const size_t n = (size_t)std::min<uint64_t>(kPage, h.newSize - at);
            if (!ReadAt(in, page.data(), n, (off_t)at) ||
                !PageDigest(page.data(), n, &record.newPages[(size_t)(at / kPage) * kPageDigest]))
                err = EIO;
        }
        if (!err)
            err = SaveRecord(record, where);
        if (!err && !(err = Step("aside named")) && rename(temp.c_str(), aside.c_str()) != 0)
            err = errno;
        if (!err)
            err = SyncFolderOf(aside);
        if (held >= 0)
            close(held);
        if (err) {
            unlink(temp.c_str());
            if (!where.empty()) {
                DropKept(record);
                DropRecord(where);
            }
        }
    }
    if (!err) {
        // The mark goes onto the file, synced, before the file changes at all (room reservation included);
        // it says no more than that a write in place of it is under way, and by whom.
        const std::string mark = MarkTextOf(record);
        if (fsetxattr(out, kCutMark, mark.data(), mark.size(), 0) == 0) {
            err = fsync(out) == 0 ? 0 : errno;
        } else if (errno != ENOTSUP && errno != EOPNOTSUPP) {
            err = errno;
        } else {
            // A file system without marks: the sign at the end, past the old bytes and the new, synced.
            const uint64_t at = std::max(record.head.oldSize, record.head.newSize);
            const std::string sign = MakeSign(mark, at);
            // The room first, then the sign into it: a write cut off in between leaves no part of a sign that
            // reads as the file's own bytes to its saver (below) and never a file shorter than the old one.
            err = sign.empty() ? ENAMETOOLONG : Step("sign");
            if (!err && ftruncate(out, (off_t)(at + sign.size())) != 0)
                err = errno;
            if (!err)
                err = WriteAll(out, sign.data(), sign.size(), (off_t)at);
            if (!err)
                err = Step("sign synced");
            if (!err)
                err = SyncFile(out);
            if (err && ftruncate(out, (off_t)record.head.oldSize) == 0)
                SyncFile(out);
        }
        if (err) {
            ClearCutMark(out);
            DropKept(record);
            DropRecord(where);
        }
    }
    if (!err) {
        // The room first: a disk that cannot take the new bytes refuses them before any old one changes (a
        // file system that cannot reserve room is written without).
        if (copy.st_size > 0 && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, copy.st_size) != 0 &&
            (errno == ENOSPC || errno == EFBIG || errno == EDQUOT))
            err = errno;
        if (!err)
            err = Step("room reserved"); // which may have cost the file its set-ID bits
        if (!err)
            err = CopyOver(in, out, "write");
        if (!err) {
            GiveSetIdBack(out, st.st_mode);
            err = DropAside(aside);
        }
        if (!err) { // the file is whole and new: the mark goes, then the record
            ClearCutMark(out);
            DropRecord(where);
        } else { // the old bytes back, whole; where that fails too, the user learns where they are
            struct stat now;
            CutEnd end = CutEnd::Whole;
            const int back = fstat(out, &now) != 0 ? errno : MendFromRecord(out, now, record, where, end);
            if (back)
                TellKeptAside(m_target, record.keptPath, back, false);
        }
    }
    if (close(out) != 0 && !err && errno != EINTR)
        err = errno;
    close(in);
    return err;
}

// ---- readers

namespace winport::detail {

// A reader holds a shared lock on the file while it has it open (keepLock; a reader that also writes takes it
// only to look), so a write in place (which holds the exclusive one) is whole to it; a write in place that
// a killed save cut off is put right first, or the file is refused as it is. 0 or an errno value (the user
// told why the file is not read).
int WaitUntilWhole(int fd, const char* native, bool keepLock) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return errno;
    for (int round = 0;; ++round) {
        const int locked = LockWithin(fd, LOCK_SH);
        struct stat now;
        bool marked = false, signedAt = false;
        uint64_t signAt = 0;
        const bool cut = fstat(fd, &now) == 0 && CutSignalled(fd, now, marked, signedAt, signAt);
        // No write in place was cut off: the file is whole (a lock another program holds too long on it
        // does not keep it from being read).
        if (!cut && (round > 0 || !OwnRecordExists(st))) {
            if (!keepLock && !locked)
                flock(fd, LOCK_UN);
            return 0;
        }
        if (locked)
            return cut ? locked : 0;
        flock(fd, LOCK_UN);
        if (round == 3)
            return EBUSY; // cut again and again meanwhile
        std::string target = native;
        FollowLinks(target);
        if (const int err = MendCutWrite(target, fd))
            return err;
    }
}

} // namespace winport::detail
