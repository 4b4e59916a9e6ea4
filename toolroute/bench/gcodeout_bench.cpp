// Text output of router paths: 10 000 polylines of 24 points written as G-code (about 7 MB) and as HPGL
// through the path's text writer into a file, beside the plain way of writing the same lines: numbers
// put with std::to_chars into a 64 KiB buffer that goes to the file with write(). Before timing, each
// pair's files are compared: the rows only count when both sides write the same bytes.
#include "machinebasepath.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPaths = 10000;
constexpr int kPoints = 24;
constexpr double kDepth = 1, kSafe = 2;
constexpr double kFeed = 20;        // mm/s: the output's first cut states F1200.000
constexpr int kUnitsPerInch = 1016; // HPGL plotter units

class TextPath : public CMachineBasePath {
public:
    explicit TextPath(int type) {
        tagTEXTFILECFGTYPE cfg{};
        cfg.nType = type;
        cfg.nDecimals = 3;
        cfg.nHPGLUnits = kUnitsPerInch;
        SetStandardTextPara(cfg, 1);
        m_fTotalDepth = (float)kDepth;
        m_fLayerDepth = (float)kDepth;
        m_bLayered = 0;
        m_fFeedSpeed = (float)kFeed;
        SetSafeHeight(kSafe);
    }
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
    void Begin() { BeginOutput(); }
};

// Points at depth 0.5 and 1.5: the pass at 1 keeps the shallower ones and cuts the others at 1.
std::vector<CArray<C3DDPoint, C3DDPoint&>>& Polylines() {
    static std::vector<CArray<C3DDPoint, C3DDPoint&>> lines = [] {
        std::vector<CArray<C3DDPoint, C3DDPoint&>> all(kPaths);
        for (int p = 0; p < kPaths; ++p)
            for (int k = 0; k < kPoints; ++k) {
                const double a = 6.283185307179586 * k / (kPoints - 1);
                C3DDPoint pt(100 + (p % 100) * 3 + std::cos(a), 100 + (p / 100) * 3 + std::sin(a),
                             k % 2 ? 0.5 : 1.5);
                all[p].Add(pt);
            }
        return all;
    }();
    return lines;
}

std::string TempPath(const char* what) {
    return (std::filesystem::temp_directory_path() /
            (std::string("gcodeout_bench_") + what + "_" + std::to_string(::getpid()) + ".out"))
        .string();
}

// All the polylines through the path writer, one output call (the feed is stated once).
ULONGLONG WriteThroughPath(const std::string& name, int type) {
    TextPath path(type);
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    path.Begin();
    C3DDPoint pos(0, 0, 0);
    for (auto& line : Polylines())
        path.MachineOutputText(f, pos, line, 1);
    const ULONGLONG bytes = f.GetLength();
    f.Close();
    return bytes;
}

// Plotter units a half away from zero, as the path writer rounds them (the lifts are negative).
int Units(double mm) {
    return (int)std::lround(kUnitsPerInch * mm / 25.4);
}

// The peer: the same lines built with std::to_chars into a 64 KiB buffer that goes to the file with
// write() whenever the next line might not fit.
class PlainWriter {
public:
    explicit PlainWriter(const std::string& name) : m_fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
    ~PlainWriter() {
        Flush();
        ::close(m_fd);
    }
    void Reserve() {
        if (m_used > sizeof m_buf - 256)
            Flush();
    }
    void Text(const char* s, size_t n) {
        std::memcpy(m_buf + m_used, s, n);
        m_used += n;
    }
    void Fixed(double v) { m_used = size_t(std::to_chars(m_buf + m_used, m_buf + sizeof m_buf, v, std::chars_format::fixed, 3).ptr - m_buf); }
    void Int(int v) { m_used = size_t(std::to_chars(m_buf + m_used, m_buf + sizeof m_buf, v).ptr - m_buf); }
    void Gcode(const char* word, double x, double y, double z, const double* feed) {
        Reserve();
        Text(word, 4);
        Fixed(x);
        Text("Y", 1);
        Fixed(y);
        Text("Z", 1);
        Fixed(z);
        if (feed) {
            Text("F", 1);
            Fixed(*feed);
        }
        Text("\r\n", 2);
    }
    void Hpgl(const char* word, int x, int y, int z) {
        Reserve();
        Text(word, 2);
        Int(x);
        Text(",", 1);
        Int(y);
        Text(",", 1);
        Int(z);
        Text(";\r\n", 3);
    }
    long long Bytes() const { return m_total + (long long)m_used; }

private:
    void Flush() {
        size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buf + done, m_used - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        m_total += (long long)m_used;
        m_used = 0;
    }
    int m_fd;
    char m_buf[65536];
    size_t m_used = 0;
    long long m_total = 0;
};

// The lines the path writer writes for one polyline cut in one pass: rapid to the start above the work,
// the cuts, rapid up at the end.
long long WriteWithToChars(const std::string& name, int type) {
    PlainWriter w(name);
    bool feedStated = false;
    const double feed = kFeed * 60;
    for (auto& line : Polylines()) {
        const C3DDPoint a = line[0], b = line[line.GetSize() - 1];
        if (type == TEXTFILE_GCODE) {
            w.Gcode("G00X", a.x, a.y, -kSafe, nullptr);
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                const C3DDPoint p = line[k];
                w.Gcode("G01X", p.x, p.y, std::min(kDepth, p.z), feedStated ? nullptr : &feed);
                feedStated = true;
            }
            w.Gcode("G00X", b.x, b.y, -kSafe, nullptr);
        } else {
            w.Hpgl("PU", Units(a.x), Units(a.y), Units(-kSafe));
            for (INT_PTR k = 0; k < line.GetSize(); ++k) {
                const C3DDPoint p = line[k];
                w.Hpgl("PD", Units(p.x), Units(p.y), Units(std::min(kDepth, p.z)));
            }
            w.Hpgl("PU", Units(b.x), Units(b.y), Units(-kSafe));
        }
    }
    return w.Bytes();
}

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether both sides write the same bytes for the dialect (checked once per dialect).
bool SameOutput(int type) {
    const std::string a = TempPath("check_path"), b = TempPath("check_peer");
    WriteThroughPath(a, type);
    WriteWithToChars(b, type);
    const bool same = Contents(a) == Contents(b);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return same;
}

// One row: the path writer and the peer in turns, each writing its own file.
void Row(benchmark::State& state, int type) {
    if (!SameOutput(type)) {
        state.SkipWithError("the path writer and the peer wrote different text");
        return;
    }
    const std::string ours = TempPath("path"), theirs = TempPath("peer");
    ULONGLONG bytes = 0;
    benchpair::Run(
        state, [&] { bytes = WriteThroughPath(ours, type); }, [&] { WriteWithToChars(theirs, type); });
    state.counters["MB"] = (double)bytes / 1e6;
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
}

void GcodeThroughPathWriter(benchmark::State& state) {
    Row(state, TEXTFILE_GCODE);
}
void HpglThroughPathWriter(benchmark::State& state) {
    Row(state, TEXTFILE_HPGL_3D);
}
BENCHMARK(GcodeThroughPathWriter)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(HpglThroughPathWriter)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
