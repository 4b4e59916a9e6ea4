// Reading PostScript drawings (EPS, PS and the older AI files) through Ghostscript's interpreter.
//
// The file is run by Ghostscript, in its safe mode and in a child process of its own, after a small
// prolog that turns painting into reporting: fill, eofill, stroke, rectfill, rectstroke, ufill, ueofill
// and ustroke each hand the path they would paint to pathforall under the default matrix (points, y up,
// the page's lower left corner at the origin) and print it (moveto, lineto, curveto and closepath, each
// coordinate exactly as the interpreter holds it), then drop it without painting. Images and shadings
// paint no path and are left out, and so is text, except the glyphs of Type 3 fonts, whose procedures
// paint paths like any other drawing: the glyph cache is off, so that each glyph is painted in its
// place on the page. The first showpage ends the drawing.
//
// Clipping: the page is made larger than any drawing may be, so that the clip the file starts with cuts
// nothing (a paint of the whole page, as "clippath fill" paints a background, is left out: the page
// here is no size of the file's). Where the file has set a clip of its own, the clipping path is reported before the painted
// path, and the painted path is cut by it here: a fill becomes the region both cover (the fill's own
// curves where the clip cuts nothing of it, the clip's own where it lies wholly inside the fill, else
// lines), a stroke keeps the pieces of its path within the clip (lines where it cuts). The page's edge
// is part of every clip: a path under a clip of the file's own that passes it (left of or below the
// origin, or more than 5000 points above it; the page is no higher, to keep the interpreter's precision
// near the origin) cannot be cut true and refuses the file.
//
// The child sees no file of the user's: the file is read here and fed to the interpreter as a string;
// the child runs in a fresh private temporary folder of its own (its TMPDIR and the interpreter's
// temporary folder), removed after the run, and where the kernel has Landlock it is denied every path
// but that folder and the ones the interpreter's own files lie in, and those it may only read. The safe
// mode keeps every other file closed to it besides. It writes nothing to any disk: a system call filter
// denies it every way of making a file, folder or link (on every kernel), and its file size limit is
// zero; a drawing that stops on a file it was denied is refused, saying so. It runs with a processor
// time limit (its own resource limit), the interpreter's memory limit, and limits on what it reports
// (bytes and figures); the clock limit here kills it when the machine is too busy for the processor
// limit to come first. It ends with the program: the kernel kills it when the thread that started it
// (the one that waits for it) ends. A private folder's name holds the process that made it, which holds
// a lock on it while it lives; a folder that a killed program left is removed by the next import. A
// child of its own also keeps the interpreter's global state and any fault of it away from the program.
//
// The report is read as it comes, so that neither it nor the figures made from it grow beyond the
// limits; memory that runs out while reading refuses the file.
//
// Coordinates: Ghostscript holds path points as fixed-point device pixels; at the resolution used here
// (144 dpi) that is 1/512 of a point (0.0005 mm), and its range (2^23 pixels either side of the device's
// origin, about +-1.48 * 10^6 mm across, measured from the page's top edge in y) holds every coordinate
// an import may have. The interpreter clamps points beyond its range to the range's edge, so such a
// point, like one past the import's bound (IMPORT_COORD_LIMIT), refuses the file.
#include "eleeps.h"

#include "shapemerge.h"
#include "wholenumber.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <linux/landlock.h>
#include <seccomp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace recordkeep {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
// The fraction of a reported coordinate comes as a whole number of these.
constexpr double kFractionUnits = 16777216.0;
// The pieces the text is fed to the interpreter in (it takes at most 64 KB a call).
constexpr size_t kFeedBytes = 32 * 1024;
// The page, points: wide and high enough that its edge cuts no drawing within the import's limits,
// and low enough that every coordinate within them stays inside the interpreter's range (whose middle,
// in y, lies on the page's top edge).
constexpr double kPageWidthPoints = 2900000;
constexpr double kPageHeightPoints = 5000;
constexpr long long kYearMilliseconds = 365LL * 24 * 3600 * 1000;

// Exit codes of the child.
constexpr int kChildRead = 0;
constexpr int kChildRefused = 3;
constexpr int kChildFileAccess = 4; // it stopped on a file it was not let read or write

// Each painted path is reported as "P f" (fill: every subpath closed) or "P s" (stroke), its segments
// as "m x y", "l x y", "c x1 y1 x2 y2 x3 y3" and "h", and "E" after its last one; a clip of the file's
// own comes before it as "K" and the clipping path's segments. A coordinate is written as its whole part
// and its fraction in units of 1/16777216, both integers, so that nothing of the value is lost on the way.
const char kProlog[] = R"PS(
/QDbuf 40 string def
/QDn { dup cvi dup QDbuf cvs print ( ) print sub 16777216 mul cvi QDbuf cvs print ( ) print } bind def
/QDsegs {
  { (m ) print exch QDn QDn (\n) print }
  { (l ) print exch QDn QDn (\n) print }
  { (c ) print 6 array astore { QDn } forall (\n) print }
  { (h\n) print } pathforall
} bind def
/QDpage [ clippath pathbbox ] def newpath
/QDclipped {
  gsave initmatrix clippath { pathbbox } stopped grestore
  { true }
  { QDpage 3 get ne 4 1 roll QDpage 2 get ne 4 1 roll QDpage 1 get ne 4 1 roll QDpage 0 get ne or or or }
  ifelse
} bind def
/QDwhole {
  gsave initmatrix { pathbbox } stopped grestore
  { false }
  { QDpage 3 get eq 4 1 roll QDpage 2 get eq 4 1 roll QDpage 1 get eq 4 1 roll QDpage 0 get eq and and and }
  ifelse
} bind def
/QDpaint {
  QDwhole { pop } {
    QDclipped { (\nK\n) print gsave initmatrix clippath { QDsegs } stopped pop grestore } if
    (\nP ) print print (\n) print
    gsave initmatrix { QDsegs } stopped pop grestore (E\n) print
  } ifelse newpath
} bind def
/QDrect { 4 -2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath } bind def
/QDrects {
  dup type dup /arraytype eq exch /packedarraytype eq or
  { aload length 4 idiv { QDrect } repeat }
  { dup type /stringtype eq { pop } { QDrect } ifelse } ifelse
} bind def
/QDmatrix { dup type /arraytype eq { dup xcheck not { dup length 6 eq { pop } if } if } if } bind def
/fill { (f) QDpaint } bind def
/eofill { (f) QDpaint } bind def
/stroke { (s) QDpaint } bind def
/rectfill { gsave newpath QDrects (f) QDpaint grestore } bind def
/rectstroke { QDmatrix gsave newpath QDrects (s) QDpaint grestore } bind def
/ufill { gsave newpath uappend (f) QDpaint grestore } bind def
/ueofill { gsave newpath uappend (f) QDpaint grestore } bind def
/ustroke { QDmatrix gsave newpath uappend (s) QDpaint grestore } bind def
/showpage { flush quit } bind def
)PS";

std::mutex g_limitsLock;
EpsLimits g_limits;

// ---- the child: its own temporary folder, and no other

// An entry as getdents64 gives it.
struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Calls visit(name) for each entry of the open folder but "." and ".."; when visit returns true (it
// removed the entry), the folder is read again from its start, since removing moves what is left. It
// allocates nothing, so it works when memory has run out.
template <class Visit> void ForEachEntry(int dir, Visit visit) {
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bool removed = false;
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const linux_dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            removed = visit(name) || removed;
        }
        if (removed)
            ::lseek(dir, 0, SEEK_SET);
    }
}

// Removes what is in the open folder: files and links (a link is removed, not its target) and empty
// folders.
void EmptyFolder(int dir) {
    ForEachEntry(dir, [dir](const char* name) {
        return ::unlinkat(dir, name, 0) == 0 || ::unlinkat(dir, name, AT_REMOVEDIR) == 0;
    });
}

// The folder the private folders are made in: $TMPDIR, else /tmp.
std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    std::string path = base && *base ? base : "/tmp";
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A private folder is named "qdeps-<pid>-XXXXXX": the process that made it, and six characters of
// mkdtemp's. The process holds a lock on the folder for as long as it uses it.
constexpr char kFolderPrefix[] = "qdeps-";

// The process that made the folder of this name, or 0 when the name is not one of a private folder.
pid_t FolderOwner(const char* name) {
    const size_t prefix = sizeof kFolderPrefix - 1;
    if (std::strncmp(name, kFolderPrefix, prefix) != 0)
        return 0;
    const char* p = name + prefix;
    if (*p < '1' || *p > '9')
        return 0;
    long long pid = 0;
    for (; std::isdigit((unsigned char)*p); p++) {
        pid = pid * 10 + (*p - '0');
        if (pid > INT32_MAX)
            return 0;
    }
    if (*p++ != '-')
        return 0;
    for (int i = 0; i < 6; i++, p++)
        if (!std::isalnum((unsigned char)*p))
            return 0;
    return *p == 0 ? (pid_t)pid : 0;
}

// Removes the private folders that runs of ended processes left in the temporary folder (a process
// killed during an import cannot remove its own). A folder goes only when its name is a private folder's,
// it is a folder (not a link to one) of this user's, the process its name holds is gone, and no process
// holds its lock (a process of another pid namespace that shares the folder still does).
void RemoveLeftFolders(const std::string& base) {
    const int parent = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    ForEachEntry(parent, [parent](const char* name) {
        const pid_t owner = FolderOwner(name);
        if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH)
            return false;
        const int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            return false;
        struct stat st {};
        bool removed = false;
        if (::fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(dir, LOCK_EX | LOCK_NB) == 0) {
            EmptyFolder(dir);
            removed = ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
        }
        ::close(dir);
        return removed;
    });
    ::close(parent);
}

// A fresh folder of the program's own, 0700, in the temporary folder, locked while it lives; removed
// with what is in it. Folders that ended runs left are removed first.
class PrivateFolder {
public:
    PrivateFolder() {
        const std::string base = TemporaryBase();
        RemoveLeftFolders(base);
        std::string pattern = base + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_fault = "the temporary folder \"" + base + "\" cannot hold the interpreter's folder (" +
                      std::strerror(errno) + ")";
            return;
        }
        m_fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_path = pattern;
            return;
        }
        m_fault = "the interpreter's folder \"" + pattern + "\" cannot be opened and locked (" +
                  std::strerror(errno) + ")";
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ::rmdir(pattern.c_str());
    }
    // Removes what is in it, then the folder. It allocates nothing, so it works when memory has run out.
    ~PrivateFolder() {
        if (m_path.empty())
            return;
        EmptyFolder(m_fd);
        ::rmdir(m_path.c_str());
        ::close(m_fd);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& Path() const { return m_path; }
    // What failed when there is no folder.
    const std::string& Fault() const { return m_fault; }

private:
    std::string m_path;
    std::string m_fault;
    int m_fd = -1;
};

// The rights Landlock knows by its version (the ABI number).
uint64_t LandlockRights(int abi) {
    uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // version 1: execute to make-symlink
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= 1ull << 14; // truncate
    if (abi >= 5)
        rights |= 1ull << 15; // device ioctl
    return rights;
}

bool AllowBeneath(int ruleset, const char* path, uint64_t rights) {
    const int fd = ::open(path, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR; // a folder this system does not have
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) // a file takes only the rights of files
        rights &= LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                  (1ull << 14);
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights;
    rule.parent_fd = fd;
    const long done = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(fd);
    return done == 0;
}

enum class Confinement { Confined, NotAvailable, Failed };

// Denies this process every path but the folder and the interpreter's own files, and those only for
// reading.
Confinement ConfineTo(const std::string& folder) {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return Confinement::NotAvailable;
    const uint64_t all = LandlockRights((int)abi);
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = all;
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0);
    if (ruleset < 0)
        return Confinement::Failed;
    const uint64_t read = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    bool ok = AllowBeneath((int)ruleset, folder.c_str(), read);
    for (const char* system : {"/usr", "/etc/ghostscript", "/etc/fonts", "/etc/papersize", "/var/lib/ghostscript",
                               "/var/cache/fontconfig"})
        ok = ok && AllowBeneath((int)ruleset, system, read);
    ok = ok && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close((int)ruleset);
    return ok ? Confinement::Confined : Confinement::Failed;
}

// Denies this process every way of making a file, a folder, a link or a device node, wherever it is,
// and io_uring (whose operations the filter does not see): the interpreter writes nothing to any disk.
// A call denied fails as if permission were refused (EACCES), so that the interpreter reports it as the
// file access it is. False when the filter could not be set.
bool DenyMakingFiles() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    const uint32_t denied = SCMP_ACT_ERRNO(EACCES);
    // Flags that make a file on open: O_CREAT, and O_TMPFILE's own bit (it holds O_DIRECTORY besides).
    const scmp_datum_t makes[] = {O_CREAT, O_TMPFILE & ~O_DIRECTORY};
    bool ok = true;
    // A call this processor's kernel does not have (a negative number) needs no rule.
    auto deny = [&](int call, uint32_t action, unsigned flagsArgument = 6) {
        if (call < 0)
            return;
        if (flagsArgument > 5) {
            ok = ok && ::seccomp_rule_add(filter, action, call, 0) == 0;
            return;
        }
        for (const scmp_datum_t flag : makes) {
            const scmp_arg_cmp cmp{flagsArgument, SCMP_CMP_MASKED_EQ, flag, flag};
            ok = ok && ::seccomp_rule_add_array(filter, action, call, 1, &cmp) == 0;
        }
    };
    deny(SCMP_SYS(open), denied, 1);
    deny(SCMP_SYS(openat), denied, 2);
    // openat2 holds its flags where the filter cannot read them: the C library falls back to openat.
    deny(SCMP_SYS(openat2), SCMP_ACT_ERRNO(ENOSYS));
    for (const int call : {SCMP_SYS(creat), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(mkdir), SCMP_SYS(mkdirat),
                           SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat)})
        deny(call, denied);
    deny(SCMP_SYS(io_uring_setup), SCMP_ACT_ERRNO(EPERM));
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

// ---- the child: the interpreter

struct Sink {
    int fd = -1;
    std::string buffer;
    bool failed = false;

    void Flush() {
        size_t at = 0;
        while (!failed && at < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + at, buffer.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failed = true;
            else
                at += (size_t)n;
        }
        buffer.clear();
    }
};

int GSDLLCALL NoInput(void*, char*, int) { return 0; }
int GSDLLCALL Output(void* handle, const char* text, int length) {
    auto* sink = static_cast<Sink*>(handle);
    sink->buffer.append(text, (size_t)std::max(length, 0));
    if (sink->buffer.size() >= 64 * 1024)
        sink->Flush();
    return sink->failed ? -1 : length;
}
int GSDLLCALL Discard(void*, const char*, int length) { return length; }

// A code the interpreter gives that still means everything ran.
bool RanThrough(int code) { return code == 0 || code == gs_error_Quit || code == gs_error_NeedInput; }

int Interpret(const std::string& text, int fd, size_t memoryBytes) {
    Sink sink;
    sink.fd = fd;
    void* gs = nullptr;
    if (gsapi_new_instance(&gs, &sink) < 0)
        return kChildRefused;
    gsapi_set_stdio(gs, NoInput, Output, Discard);
    gsapi_set_arg_encoding(gs, GS_ARG_ENCODING_UTF8);
    const std::string memory = "-K" + std::to_string(std::max<size_t>(memoryBytes / 1024, 1024));
    const std::string width =
        "-dDEVICEWIDTHPOINTS=" + std::to_string(WholeWithin<long>(kPageWidthPoints, WHOLE_TRUNCATE, 0));
    const std::string height =
        "-dDEVICEHEIGHTPOINTS=" + std::to_string(WholeWithin<long>(kPageHeightPoints, WHOLE_TRUNCATE, 0));
    const char* args[] = {"gs",         "-dSAFER",     "-dBATCH",      "-dNOPAUSE",      "-dQUIET",
                          "-dNOPROMPT", "-dNOCACHE",   "-dFIXEDMEDIA", width.c_str(),    height.c_str(),
                          "-sDEVICE=nullpage", "-r144", memory.c_str()};
    int code = gsapi_init_with_args(gs, (int)std::size(args), const_cast<char**>(args));
    bool ok = code == 0;
    int exitCode = 0;
    if (ok)
        ok = RanThrough(gsapi_run_string_with_length(gs, kProlog, sizeof kProlog - 1, 0, &exitCode));
    if (ok) {
        code = gsapi_run_string_begin(gs, 0, &exitCode);
        ok = RanThrough(code);
        for (size_t at = 0; ok && code != gs_error_Quit && at < text.size(); at += kFeedBytes) {
            const size_t n = std::min(kFeedBytes, text.size() - at);
            code = gsapi_run_string_continue(gs, text.data() + at, (unsigned)n, 0, &exitCode);
            ok = RanThrough(code);
        }
        if (ok && code != gs_error_Quit) {
            code = gsapi_run_string_end(gs, 0, &exitCode);
            ok = RanThrough(code);
        }
    }
    gsapi_exit(gs);
    gsapi_delete_instance(gs);
    sink.Flush();
    if (ok && !sink.failed)
        return kChildRead;
    return code == gs_error_invalidfileaccess ? kChildFileAccess : kChildRefused;
}

// The child's whole life: its limits, its folder, then the interpreter.
[[noreturn]] void RunInChild(const std::string& text, const EpsLimits& limits, const std::string& folder, int fd,
                             pid_t parent) {
    // It ends when the thread that started it ends, which is the one that waits for it, and so with the
    // program however that ends; a parent already gone before this took hold ends it here.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(kChildRefused);
    ::signal(SIGPIPE, SIG_DFL);
    // At least a second; a limit not a number is one second, one past the range the largest.
    const rlim_t seconds = WholeWithin<rlim_t>(limits.cpuSeconds, WHOLE_CEIL, 1, RLIM_INFINITY - 2, 1);
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    // It writes no file (see DenyMakingFiles): not one byte into one that is open to it either (a write
    // fails, as on a full disk).
    const rlimit written{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &written);
    ::signal(SIGXFSZ, SIG_IGN);
    // No descriptor of the program's but the report's own.
    if (fd != 3) {
        if (::dup2(fd, 3) != 3)
            ::_exit(kChildRefused);
        fd = 3;
    }
    ::close_range(4, ~0u, 0);
    if (::chdir(folder.c_str()) != 0)
        ::_exit(kChildRefused);
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        ::setenv(name, folder.c_str(), 1);
    if (ConfineTo(folder) == Confinement::Failed || !DenyMakingFiles())
        ::_exit(kChildRefused);
    ::_exit(Interpret(text, fd, limits.memoryBytes));
}

// ---- the parent: running the child within its limits

enum class Run { Read, Refused, FileAccess, TimedOut, Stopped, NoFolder, NotStarted };

// consume takes the report as it comes; false stops the child (Stopped). fault receives what failed for
// NoFolder and NotStarted.
Run RunChild(const std::string& text, const EpsLimits& limits,
             const std::function<bool(const char*, size_t)>& consume, std::string& fault) {
    PrivateFolder folder;
    if (folder.Path().empty()) {
        fault = folder.Fault();
        return Run::NoFolder;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fault = std::string("no pipe to the interpreter could be made (") + std::strerror(errno) + ")";
        return Run::NotStarted;
    }
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        fault = std::string("no process for the interpreter could be started (") + std::strerror(errno) + ")";
        ::close(fds[0]);
        ::close(fds[1]);
        return Run::NotStarted;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunInChild(text, limits, folder.Path(), fds[1], self);
    }
    ::close(fds[1]);
    using Clock = std::chrono::steady_clock;
    // Within a year, which the clock can add to now; a limit not a number is no time at all.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(WholeWithin<long long>(
                           limits.wallSeconds * 1000, WHOLE_TRUNCATE, 0, kYearMilliseconds, 0));
    bool cut = false, stopped = false;
    size_t total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            cut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, (int)std::min<long long>(left, 1000));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += (size_t)n;
        if (total > limits.outputBytes) {
            cut = true;
            break;
        }
        if (!consume(buffer, (size_t)n)) {
            stopped = true;
            break;
        }
    }
    ::close(fds[0]);
    if (cut || stopped)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (stopped)
        return Run::Stopped;
    if (waited != pid) // the child's end is unknown (a program that reaps its children itself)
        return Run::Refused;
    if (cut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
        return Run::TimedOut;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildFileAccess)
        return Run::FileAccess;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kChildRead)
        return Run::Refused;
    return Run::Read;
}

// ---- the report: paths into rings

tagFIGURE Figure(INT16 type, const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d) {
    tagFIGURE f;
    f.type = type;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    return f;
}

// Adds the figures as a ring of out; a ring the collection could not store whole (its memory ran out)
// throws std::bad_alloc rather than leave a piece of it.
void AddRing(CRingArray& out, CFigureArray& figs) {
    const int rings = out.GetRingNumbers(), n = figs.GetSizes();
    out.AddNewRing(figs);
    if (out.GetRingNumbers() != rings + 1 || out.GetRingFigureNumber(rings) != n)
        throw std::bad_alloc();
}

void AddRings(CRingArray& out, CRingArray& in) {
    CFigureArray figs(64 * (int)sizeof(tagFIGURE));
    for (int r = 0; r < in.GetRingNumbers(); r++) {
        in.GetRing(figs, r);
        if (figs.GetSizes() > 0)
            AddRing(out, figs);
    }
}

// The subpaths of a path, each a ring; a subpath longer than a ring holds goes on in the next ring.
class PathBuilder {
public:
    PathBuilder() : m_figs(64 * (int)sizeof(tagFIGURE)) {}
    void Start(CRingArray& out) {
        m_out = &out;
        m_hasPoint = false;
        m_figs.RemoveAll();
    }
    void MoveTo(const CDPoint& p) {
        Flush();
        m_start = m_cur = p;
        m_hasPoint = true;
    }
    void LineTo(const CDPoint& p) {
        if (!m_hasPoint)
            return MoveTo(p);
        if (m_figs.GetSizes() >= RING_MAX_FIGURES)
            MoveTo(m_cur);
        Put(Figure(FIG_LINE, m_cur, CDPoint(), CDPoint(), p));
        m_cur = p;
        m_count++;
    }
    void CurveTo(const CDPoint& a, const CDPoint& b, const CDPoint& c) {
        if (!m_hasPoint)
            MoveTo(a);
        if (m_figs.GetSizes() >= RING_MAX_FIGURES)
            MoveTo(m_cur);
        Put(Figure(FIG_BEZIER, m_cur, a, b, c));
        m_cur = c;
        m_count++;
    }
    // Closes the subpath with a line back to its start where it does not end there.
    void Close() {
        if (m_hasPoint && m_figs.GetSizes() > 0 && !(m_cur == m_start))
            LineTo(m_start);
        Flush();
        m_cur = m_start;
    }
    void Flush() {
        if (m_figs.GetSizes() > 0 && m_out)
            AddRing(*m_out, m_figs);
        m_figs.RemoveAll();
    }
    // Figures made so far.
    size_t Count() const { return m_count; }
    const CRingArray* Target() const { return m_out; }

private:
    void Put(const tagFIGURE& f) {
        if (m_figs.Add(f) < 0)
            throw std::bad_alloc();
    }

    CRingArray* m_out = nullptr;
    CFigureArray m_figs;
    CDPoint m_start, m_cur;
    bool m_hasPoint = false;
    size_t m_count = 0;
};

bool IsClosedRing(CRingArray& rings, int r) {
    const int n = rings.GetRingFigureNumber(r);
    return n > 0 && (rings.GetFigure(r, 0).pt[0] - rings.GetFigure(r, n - 1).pt[3]).GetLength() < GEOM_EPS;
}

// The rings as open chains, for cutting a stroke: a closed ring is split in two.
void OpenChains(CRingArray& in, CRingArray& out) {
    CFigureArray figs(64 * (int)sizeof(tagFIGURE));
    for (int r = 0; r < in.GetRingNumbers(); r++) {
        const int n = in.GetRingFigureNumber(r);
        int split = n;
        if (IsClosedRing(in, r))
            split = n > 1 ? n - 1 : 0;
        std::vector<tagFIGURE> all;
        for (int i = 0; i < n; i++)
            all.push_back(in.GetFigure(r, i));
        if (n == 1 && split == 0) { // a closed curve of one figure: its two halves
            const tagFIGURE f = all[0];
            const CDPoint a = (f.pt[0] + f.pt[1]) * 0.5, b = (f.pt[1] + f.pt[2]) * 0.5, c = (f.pt[2] + f.pt[3]) * 0.5;
            const CDPoint ab = (a + b) * 0.5, bc = (b + c) * 0.5, m = (ab + bc) * 0.5;
            all = {Figure(FIG_BEZIER, f.pt[0], a, ab, m), Figure(FIG_BEZIER, m, bc, c, f.pt[3])};
            split = 1;
        }
        for (const auto& [from, to] : {std::pair<int, int>{0, split}, std::pair<int, int>{split, (int)all.size()}}) {
            figs.RemoveAll();
            for (int i = from; i < to; i++)
                figs.Add(all[(size_t)i]);
            if (figs.GetSizes() > 0)
                out.AddNewRing(figs);
        }
    }
}

size_t FigureCount(CRingArray& rings) {
    size_t n = 0;
    for (int r = 0; r < rings.GetRingNumbers(); r++)
        n += (size_t)rings.GetRingFigureNumber(r);
    return n;
}

// The length of the rings, their curves flattened as the region work flattens them.
double Length(CRingArray& rings) {
    double length = 0;
    CDPointArray points;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        points.RemoveAll();
        GetLineRingPoints(points, rings, r, SHAPEMERGE_FLAT_STEP);
        for (INT_PTR i = 1; i < points.GetSize(); i++)
            length += (points[i] - points[i - 1]).GetLength();
    }
    return length;
}

double Perimeter(const CDRect& r) { return 2 * (std::fabs(r.Width()) + std::fabs(r.Height())); }

// The rectangle of a ring set that is one rectangle with sides along the axes, else false.
bool IsAxisRectangle(CRingArray& rings, CDRect& rect) {
    if (rings.GetRingNumbers() != 1 || !IsClosedRing(rings, 0))
        return false;
    const int n = rings.GetRingFigureNumber(0);
    int sides = 0;
    for (int i = 0; i < n; i++) {
        const tagFIGURE f = rings.GetFigure(0, i);
        if (f.type != FIG_LINE)
            return false;
        const CDPoint d = f.pt[3] - f.pt[0];
        if (std::fabs(d.x) >= GEOM_EPS && std::fabs(d.y) >= GEOM_EPS)
            return false;
        sides += d.GetLength() >= GEOM_EPS;
    }
    rect = rings.GetOutRect();
    rect.NormalizeRect();
    return sides == 4;
}

class ReportReader {
public:
    ReportReader(CRingArray& out, double pageHeight, size_t maxFigures)
        : m_out(out), m_height(pageHeight), m_maxFigures(maxFigures) {
        // The ring table grows in large steps: a drawing of millions of rings is not copied over and
        // over as it grows.
        m_out.SetSizes(0, 1 << 16);
        m_builder.Start(out);
    }

    // Takes the next piece of the report; false once the report cannot go on (Status says why). Lines it
    // does not know, or cannot read, are stepped over: the file's own printing goes the same way as the
    // report.
    bool Feed(const char* data, size_t n) {
        size_t at = 0;
        while (m_status == EpsResult::Read && at < n) {
            const char* end = static_cast<const char*>(std::memchr(data + at, '\n', n - at));
            if (!end) {
                m_partial.append(data + at, n - at);
                if (m_partial.size() > 4096) // no line of the report is this long
                    m_partial.clear();
                break;
            }
            if (!m_partial.empty()) {
                m_partial.append(data + at, (size_t)(end - (data + at)));
                Line(m_partial.data(), m_partial.data() + m_partial.size());
                m_partial.clear();
            } else {
                Line(data + at, end);
            }
            at = (size_t)(end - data) + 1;
        }
        return m_status == EpsResult::Read;
    }
    // The end of the report.
    bool Finish() {
        if (m_status == EpsResult::Read && !m_partial.empty())
            Line(m_partial.data(), m_partial.data() + m_partial.size());
        if (m_status == EpsResult::Read)
            EndPath();
        return m_status == EpsResult::Read;
    }
    EpsResult Status() const { return m_status; }

private:
    enum class Value { Good, Unreadable, OutOfRange };

    void Line(const char* p, const char* end) {
        if (p == end)
            return;
        const char op = *p++;
        CDPoint pt[3];
        const int points = op == 'm' || op == 'l' ? 1 : op == 'c' ? 3 : 0;
        for (int i = 0; i < points; i++) {
            const Value v = Point(p, end, pt[i]);
            if (v == Value::OutOfRange)
                m_status = EpsResult::TooLarge;
            if (v != Value::Good)
                return;
        }
        if (points == 0 && p != end && !(op == 'P' && end - p == 2 && p[0] == ' '))
            return;
        switch (op) {
        case 'K':
            EndPath();
            m_clipping = true;
            m_clip.RemoveAll();
            m_builder.Start(m_clip);
            m_clipStart = m_builder.Count();
            m_fill = true;
            break;
        case 'P':
            EndPath();
            m_fill = p[1] == 'f';
            if (m_clipping) {
                // A clipping path read counts while it is read, and again only where it is used to cut.
                m_clipRead += m_builder.Count() - m_clipStart;
                m_path.RemoveAll();
                m_builder.Start(m_path);
            }
            break;
        case 'E': EndPath(); break;
        case 'm':
            EndSubpath();
            m_builder.MoveTo(pt[0]);
            break;
        case 'l': m_builder.LineTo(pt[0]); break;
        case 'c': m_builder.CurveTo(pt[0], pt[1], pt[2]); break;
        case 'h': m_builder.Close(); break;
        default: break;
        }
        if (Made() > m_maxFigures && m_status == EpsResult::Read)
            m_status = EpsResult::TooManyFigures;
    }
    // Figures made: those of the drawing and the work of cutting by clips.
    size_t Made() const { return m_builder.Count() - m_clipRead + m_clipFigures; }
    // A coordinate pair of the report, points, into the design's frame in millimetres.
    Value Point(const char*& p, const char* end, CDPoint& out) {
        double v[2];
        for (double& value : v) {
            long long whole = 0, part = 0;
            if (!Integer(p, end, whole) || !Integer(p, end, part))
                return Value::Unreadable;
            value = ((double)whole + (double)part / kFractionUnits) * kMmPerPoint;
            if (!std::isfinite(value) || !IsImportCoordValid(value))
                return Value::OutOfRange;
        }
        out = CDPoint(v[0], m_height - v[1]);
        return Value::Good;
    }
    static bool Integer(const char*& p, const char* end, long long& out) {
        while (p < end && *p == ' ')
            p++;
        if (p == end || !(std::isdigit((unsigned char)*p) || *p == '-'))
            return false;
        char* stop = nullptr;
        errno = 0;
        out = std::strtoll(p, &stop, 10);
        if (stop == p || stop > end || errno != 0)
            return false;
        p = stop;
        return true;
    }
    void EndSubpath() {
        if (m_fill)
            m_builder.Close();
        else
            m_builder.Flush();
    }
    // Ends the path (or clipping path) being read; a clipped path is cut now.
    void EndPath() {
        EndSubpath();
        const bool fill = m_fill;
        m_fill = false;
        if (!m_clipping)
            return;
        if (m_builder.Target() == &m_clip)
            return; // the clipping path is read; its path follows
        m_clipping = false;
        m_builder.Start(m_out);
        Cut(fill);
        m_path.RemoveAll();
        m_clip.RemoveAll();
    }

    // The painted path as the clip lets it be seen, added to the drawing.
    void Cut(bool fill) {
        if (m_path.GetRingNumbers() < 1 || m_status != EpsResult::Read)
            return;
        CDRect box = m_path.GetOutRect();
        box.NormalizeRect();
        // The page's edge is part of the clip: a path that passes it cannot be cut true.
        const double left = 0, right = kPageWidthPoints * kMmPerPoint;
        const double top = m_height - kPageHeightPoints * kMmPerPoint, bottom = m_height;
        if (box.left < left - GEOM_EPS || box.right > right + GEOM_EPS || box.top < top - GEOM_EPS ||
            box.bottom > bottom + GEOM_EPS) {
            m_status = EpsResult::Clipped;
            return;
        }
        CDRect clipRect;
        if (IsAxisRectangle(m_clip, clipRect) && box.left >= clipRect.left - GEOM_EPS &&
            box.right <= clipRect.right + GEOM_EPS && box.top >= clipRect.top - GEOM_EPS &&
            box.bottom <= clipRect.bottom + GEOM_EPS) {
            AddRings(m_out, m_path); // inside the clip: nothing is cut
            return;
        }
        // The work of cutting counts as figures made, so that a clip used over and over stays bounded.
        m_clipFigures += FigureCount(m_clip) + FigureCount(m_path);
        if (Made() > m_maxFigures) {
            m_status = EpsResult::TooManyFigures;
            return;
        }
        CRingArray seen;
        // Within two of the work's grid steps along the outline: the same region.
        const double slackPath = Perimeter(box) * 2 * SHAPEMERGE_UNIT;
        const double pathArea = fill ? GetRegionArea(m_path) : 0;
        if (fill && pathArea > slackPath) {
            CombineRegions(seen, m_path, m_clip, SM_INTERSECT);
            const double area = GetRegionArea(seen);
            CDRect clipBox = m_clip.GetOutRect();
            clipBox.NormalizeRect();
            const double slackClip = Perimeter(clipBox) * 2 * SHAPEMERGE_UNIT;
            if (std::fabs(area - pathArea) <= slackPath) {
                AddRings(m_out, m_path);
                return;
            }
            if (std::fabs(area - GetRegionArea(m_clip)) <= slackClip) {
                AddRings(m_out, m_clip);
                m_clipFigures += FigureCount(m_clip);
                return;
            }
        } else { // a stroke, or a fill without area: its outline as the clip lets it through
            CRingArray open, outside;
            OpenChains(m_path, open);
            CutOpenRings(seen, outside, open, m_clip);
            const double length = Length(open);
            if (std::fabs(Length(seen) - length) <= slackPath + length * 1e-9) {
                AddRings(m_out, m_path); // all of it within the clip
                return;
            }
        }
        seen.SetInitRingAttr(0);
        m_clipFigures += FigureCount(seen);
        if (Made() > m_maxFigures) {
            m_status = EpsResult::TooManyFigures;
            return;
        }
        AddRings(m_out, seen);
    }

    CRingArray& m_out;
    PathBuilder m_builder;
    CRingArray m_clip, m_path; // the clip in force and the path it cuts
    double m_height;
    size_t m_maxFigures;
    size_t m_clipFigures = 0;       // the work of cutting
    size_t m_clipStart = 0, m_clipRead = 0; // the figures of clipping paths read
    std::string m_partial;
    bool m_fill = false;
    bool m_clipping = false;
    EpsResult m_status = EpsResult::Read;
};

// The PostScript section of a DOS EPS file (a binary head with a preview), else the whole text.
std::string PostScriptOf(const std::string& text) {
    if (text.size() < 30 || (unsigned char)text[0] != 0xC5 || (unsigned char)text[1] != 0xD0 ||
        (unsigned char)text[2] != 0xD3 || (unsigned char)text[3] != 0xC6)
        return text;
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--)
            v = (v << 8) | (unsigned char)text[at + (size_t)i];
        return (size_t)v;
    };
    const size_t offset = word(4), length = word(8);
    if (offset >= text.size())
        return std::string();
    return text.substr(offset, std::min(length, text.size() - offset));
}

} // namespace

EpsLimits GetEpsLimits() {
    std::lock_guard<std::mutex> lock(g_limitsLock);
    return g_limits;
}

void SetEpsLimits(const EpsLimits& limits) {
    std::lock_guard<std::mutex> lock(g_limitsLock);
    g_limits = limits;
}

EpsResult ReadEpsPaths(const std::string& text, double pageHeight, CRingArray& out,
                       std::string* machineFault) {
    out.RemoveAll();
    if (!std::isfinite(pageHeight) || !IsImportCoordValid(pageHeight))
        return EpsResult::TooLarge;
    const EpsLimits limits = GetEpsLimits();
    EpsResult result = EpsResult::Read;
    try {
        ReportReader reader(out, pageHeight, limits.figures);
        bool memory = false;
        std::string fault;
        const Run run = RunChild(
            PostScriptOf(text), limits,
            [&](const char* data, size_t n) {
                try {
                    return reader.Feed(data, n);
                } catch (const std::bad_alloc&) {
                    memory = true;
                    return false;
                }
            },
            fault);
        if ((run == Run::NoFolder || run == Run::NotStarted) && machineFault)
            *machineFault = fault;
        if (memory)
            result = EpsResult::NoMemory;
        else if (run == Run::Stopped)
            result = reader.Status();
        else if (run == Run::Refused)
            result = EpsResult::Refused;
        else if (run == Run::FileAccess)
            result = EpsResult::FileAccess;
        else if (run == Run::NoFolder)
            result = EpsResult::NoTemporaryFolder;
        else if (run == Run::NotStarted)
            result = EpsResult::NotStarted;
        else if (run == Run::TimedOut)
            result = EpsResult::TimedOut;
        else if (!reader.Finish())
            result = reader.Status();
    } catch (const std::bad_alloc&) {
        result = EpsResult::NoMemory;
    }
    if (result != EpsResult::Read)
        out.RemoveAll();
    return result;
}

} // namespace recordkeep
