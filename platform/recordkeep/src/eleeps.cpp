// Reading PostScript drawings (EPS, PS and the older AI files) through Ghostscript's interpreter.
//
// The file is run by Ghostscript, in its safe mode and in a child process of its own, after a small
// prolog that turns painting into reporting: fill, eofill, stroke, rectfill, rectstroke, ufill, ueofill
// and ustroke each hand the path they would paint to pathforall under the default matrix (points, y up,
// the page's lower left corner at the origin) and print it (moveto, lineto, curveto and closepath, each
// coordinate exactly as the interpreter holds it), then drop it without painting. Clipping paths are
// never painted, so they never come in; text, images and shadings paint no path and are left out. The
// first showpage ends the drawing.
//
// The child reads nothing but the text it is given: the file is read here and fed to the interpreter as
// a string, and the safe mode keeps every other file closed to it. It runs with a processor time limit
// (its own resource limit), the interpreter's memory limit, and a limit on what it reports; the clock
// limit here kills it when the machine is too busy for the processor limit to come first. A child of its
// own also keeps the interpreter's global state and any fault of it away from the program.
//
// Coordinates: Ghostscript holds path points as fixed-point device pixels; at the resolution used here
// (144 dpi) that is 1/512 of a point (0.0005 mm), and its range (about +-1.48 * 10^6 mm) holds every
// coordinate an import may have. The interpreter clamps points beyond its range to the range's edge, so
// such a point, like one beyond IMPORT_MAX_COORD_MM, refuses the file.
#include "eleeps.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace recordkeep {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
// The fraction of a reported coordinate comes as a whole number of these.
constexpr double kFractionUnits = 16777216.0;
// The pieces the text is fed to the interpreter in (it takes at most 64 KB a call).
constexpr size_t kFeedBytes = 32 * 1024;

// Exit codes of the child.
constexpr int kChildRead = 0;
constexpr int kChildRefused = 3;

// Each painted path is reported as "P f" (fill: every subpath closed) or "P s" (stroke), its segments
// as "m x y", "l x y", "c x1 y1 x2 y2 x3 y3" and "h", and "E" after its last one. A coordinate is written
// as its whole part and its fraction in units of 1/16777216, both integers, so that nothing of the value
// is lost on the way.
const char kProlog[] = R"PS(
/QDbuf 40 string def
/QDn { dup cvi dup QDbuf cvs print ( ) print sub 16777216 mul cvi QDbuf cvs print ( ) print } bind def
/QDpaint {
  (\nP ) print print (\n) print
  gsave initmatrix
  { { (m ) print exch QDn QDn (\n) print }
    { (l ) print exch QDn QDn (\n) print }
    { (c ) print 6 array astore { QDn } forall (\n) print }
    { (h\n) print } pathforall } stopped pop
  grestore (E\n) print newpath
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
    std::string memory = "-K" + std::to_string(std::max<size_t>(memoryBytes / 1024, 1024));
    const char* args[] = {"gs",        "-dSAFER",         "-dBATCH", "-dNOPAUSE", "-dQUIET",
                          "-dNOPROMPT", "-sDEVICE=nullpage", "-r144",  memory.c_str()};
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
        if (ok && code != gs_error_Quit)
            ok = RanThrough(gsapi_run_string_end(gs, 0, &exitCode));
    }
    gsapi_exit(gs);
    gsapi_delete_instance(gs);
    sink.Flush();
    return ok && !sink.failed ? kChildRead : kChildRefused;
}

// ---- the parent: running the child within its limits

EpsResult RunChild(const std::string& text, const EpsLimits& limits, std::string& out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return EpsResult::Refused;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return EpsResult::Refused;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGPIPE, SIG_DFL);
        const rlim_t seconds = (rlim_t)std::max(1.0, std::ceil(limits.cpuSeconds));
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        ::_exit(Interpret(text, fds[1], limits.memoryBytes));
    }
    ::close(fds[1]);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds((long long)(limits.wallSeconds * 1000));
    bool cut = false;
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
        if (out.size() + (size_t)n > limits.outputBytes) {
            cut = true;
            break;
        }
        out.append(buffer, (size_t)n);
    }
    ::close(fds[0]);
    if (cut)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) // the child's end is unknown (a program that reaps its children itself)
        return EpsResult::Refused;
    if (cut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
        return EpsResult::TimedOut;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kChildRead)
        return EpsResult::Refused;
    return EpsResult::Read;
}

// ---- the report: paths into rings

tagFIGURE Figure(INT16 type, const CDPoint& a, const CDPoint& b, const CDPoint& c, const CDPoint& d) {
    tagFIGURE f;
    f.type = type;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    return f;
}

// The subpaths of a drawing, each a ring; a subpath longer than a ring holds goes on in the next ring.
class PathBuilder {
public:
    explicit PathBuilder(CRingArray& out) : m_out(out), m_figs(64 * (int)sizeof(tagFIGURE)) {}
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
        m_figs.Add(Figure(FIG_LINE, m_cur, CDPoint(), CDPoint(), p));
        m_cur = p;
    }
    void CurveTo(const CDPoint& a, const CDPoint& b, const CDPoint& c) {
        if (!m_hasPoint)
            MoveTo(a);
        if (m_figs.GetSizes() >= RING_MAX_FIGURES)
            MoveTo(m_cur);
        m_figs.Add(Figure(FIG_BEZIER, m_cur, a, b, c));
        m_cur = c;
    }
    // Closes the subpath with a line back to its start where it does not end there.
    void Close() {
        if (m_hasPoint && m_figs.GetSizes() > 0 && !(m_cur == m_start))
            LineTo(m_start);
        Flush();
        m_cur = m_start;
    }
    void Flush() {
        if (m_figs.GetSizes() > 0)
            m_out.AddNewRing(m_figs);
        m_figs.RemoveAll();
    }

private:
    CRingArray& m_out;
    CFigureArray m_figs;
    CDPoint m_start, m_cur;
    bool m_hasPoint = false;
};

class ReportReader {
public:
    ReportReader(CRingArray& out, double pageHeight) : m_path(out), m_height(pageHeight) {}

    // False when a coordinate is out of range. Lines it does not know, or cannot read, are stepped over:
    // the file's own printing goes the same way as the report.
    bool Read(const std::string& report) {
        size_t at = 0;
        while (at < report.size()) {
            size_t end = report.find('\n', at);
            if (end == std::string::npos)
                end = report.size();
            if (!Line(report.c_str() + at, report.c_str() + end))
                return false;
            at = end + 1;
        }
        EndPath();
        return true;
    }

private:
    enum class Value { Good, Unreadable, OutOfRange };

    bool Line(const char* p, const char* end) {
        if (p == end)
            return true;
        const char op = *p++;
        CDPoint pt[3];
        const int points = op == 'm' || op == 'l' ? 1 : op == 'c' ? 3 : 0;
        for (int i = 0; i < points; i++) {
            const Value v = Point(p, end, pt[i]);
            if (v != Value::Good)
                return v != Value::OutOfRange;
        }
        if (points == 0 && p != end && !(op == 'P' && end - p == 2 && p[0] == ' '))
            return true;
        switch (op) {
        case 'P':
            EndPath();
            m_fill = p[1] == 'f';
            break;
        case 'E': EndPath(); break;
        case 'm':
            EndSubpath();
            m_path.MoveTo(pt[0]);
            break;
        case 'l': m_path.LineTo(pt[0]); break;
        case 'c': m_path.CurveTo(pt[0], pt[1], pt[2]); break;
        case 'h': m_path.Close(); break;
        default: break;
        }
        return true;
    }
    // A coordinate pair of the report, points, into the design's frame in millimetres.
    Value Point(const char*& p, const char* end, CDPoint& out) {
        double v[2];
        for (double& value : v) {
            long long whole = 0, part = 0;
            if (!Integer(p, end, whole) || !Integer(p, end, part))
                return Value::Unreadable;
            value = ((double)whole + (double)part / kFractionUnits) * kMmPerPoint;
            if (!std::isfinite(value) || std::fabs(value) > IMPORT_MAX_COORD_MM)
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
            m_path.Close();
        else
            m_path.Flush();
    }
    void EndPath() {
        EndSubpath();
        m_fill = false;
    }

    PathBuilder m_path;
    double m_height;
    bool m_fill = false;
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

EpsResult ReadEpsPaths(const std::string& text, double pageHeight, CRingArray& out) {
    out.RemoveAll();
    if (!std::isfinite(pageHeight) || std::fabs(pageHeight) > IMPORT_MAX_COORD_MM)
        return EpsResult::TooLarge;
    std::string report;
    const EpsResult run = RunChild(PostScriptOf(text), GetEpsLimits(), report);
    if (run != EpsResult::Read)
        return run;
    if (!ReportReader(out, pageHeight).Read(report)) {
        out.RemoveAll();
        return EpsResult::TooLarge;
    }
    return EpsResult::Read;
}

} // namespace recordkeep
