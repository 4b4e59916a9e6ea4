// Writing planned move records into a controller data file: 128 MiB of records (planned circles, repeated)
// through WriteMoveLines into a CFile on disk, beside write() of the same bytes from memory in 1 MiB calls,
// the plainest fast way to put them into a file. The records are handed to the writer either all at once
// or one planned circle at a time, as the planners hand them; for the latter the peer may also gather the
// circles into a 1 MiB buffer of its own, as a writer of pieces must. With sync both sides then wait
// for the disk (CFile::Flush, fdatasync) before the file is closed. Before timing, both sides' files are
// compared: the row only counts when they hold the same bytes. The files go to TMPDIR (else /tmp) and are
// removed after each pair, untimed, so that every round writes new files.
#include "ctrlfileio.h"
#include "laserplaninput.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace motioncore;

namespace {

constexpr size_t kTotalBytes = size_t(128) << 20;
constexpr size_t kPeerCall = size_t(1) << 20; // bytes per write() of the peer
constexpr int kCirclePoints = 101;            // a circle of 100 cuts, radius 20 mm

struct Records {
    std::vector<tagNEWMOVELINE> all;
    size_t perCircle = 0; // records of one planned circle
};

// One planned circle with a jump to the next, repeated until the records fill kTotalBytes.
const Records& PlannedRecords() {
    static const Records records = [] {
        PulseTable t;
        const LaserPlanInput in = BenchLaserPlanInput(t);
        std::vector<C3DDPoint> pts;
        std::vector<uint16_t> flags;
        for (int k = 0; k <= kCirclePoints; ++k) {
            const double a = 2 * M_PI * k / (kCirclePoints - 1);
            pts.emplace_back(k == 0 ? 0.0 : 50 + 20 * std::cos(a), k == 0 ? 0.0 : 50 + 20 * std::sin(a), 0);
            flags.push_back(k <= 1 ? 0 : 1);
        }
        std::vector<tagNEWMOVELINE> circle;
        PlanUsbLaserMoves(circle, pts, flags, in, nullptr);
        Records r;
        r.perCircle = circle.size();
        const size_t count = kTotalBytes / sizeof(tagNEWMOVELINE);
        r.all.reserve(count);
        while (r.all.size() < count)
            r.all.insert(r.all.end(), circle.begin(),
                         circle.begin() + (ptrdiff_t)std::min(circle.size(), count - r.all.size()));
        return r;
    }();
    return records;
}

std::string TempPath(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/movelinewrite_bench_" + what + "_" +
           std::to_string(::getpid()) + ".dat";
}

// The project: the records through WriteMoveLines, all at once or a circle at a time.
void WriteThroughCFile(const std::string& name, bool perCircle, bool sync) {
    const Records& r = PlannedRecords();
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    const INT_PTR count = (INT_PTR)r.all.size();
    const INT_PTR piece = perCircle ? (INT_PTR)r.perCircle : count;
    for (INT_PTR done = 0; done < count; done += piece)
        WriteMoveLines(f, r.all.data() + done, std::min(piece, count - done));
    if (sync)
        f.Flush();
    f.Close();
}

bool WriteAll(int fd, const char* bytes, size_t count) {
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// The peer: write() of the same bytes in 1 MiB calls, straight from memory or, with `gather`, from a
// 1 MiB buffer that the circles' records are copied into as they come.
void WriteWithSystemCalls(const std::string& name, bool sync, bool gather = false) {
    const Records& r = PlannedRecords();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char* bytes = reinterpret_cast<const char*>(r.all.data());
    const size_t total = r.all.size() * sizeof(tagNEWMOVELINE);
    if (!gather) {
        for (size_t done = 0; done < total && WriteAll(fd, bytes + done, std::min(kPeerCall, total - done));)
            done += std::min(kPeerCall, total - done);
    } else {
        static std::vector<char> buffer(kPeerCall);
        const size_t piece = r.perCircle * sizeof(tagNEWMOVELINE);
        size_t used = 0;
        for (size_t done = 0; done < total; done += piece) {
            const size_t n = std::min(piece, total - done);
            if (used + n > buffer.size()) {
                WriteAll(fd, buffer.data(), used);
                used = 0;
            }
            std::memcpy(buffer.data() + used, bytes + done, n);
            used += n;
        }
        WriteAll(fd, buffer.data(), used);
    }
    if (sync)
        ::fdatasync(fd);
    ::close(fd);
}

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Arguments: records handed in at once (0) or a circle at a time (1); without (0) or with (1) the sync;
// the peer writing from memory (0) or gathering the circles into its own buffer (1).
void BM_MoveLinesToFile(benchmark::State& state) {
    const bool perCircle = state.range(0) != 0, sync = state.range(1) != 0, gather = state.range(2) != 0;
    const std::string ours = TempPath("project"), theirs = TempPath("peer");
    WriteThroughCFile(ours, perCircle, false);
    WriteWithSystemCalls(theirs, false, gather);
    const std::string a = Contents(ours);
    const bool same = a.size() == kTotalBytes && a == Contents(theirs);
    const auto tidy = [&] {
        ::unlink(ours.c_str());
        ::unlink(theirs.c_str());
    };
    tidy();
    if (!same) {
        state.SkipWithError("the writer and the peer wrote different bytes");
        return;
    }
    benchpair::Run(
        state, [&] { WriteThroughCFile(ours, perCircle, sync); },
        [&] { WriteWithSystemCalls(theirs, sync, gather); }, tidy);
    state.counters["MB"] = (double)kTotalBytes / 1e6;
    state.counters["records_per_piece"] =
        (double)(perCircle ? PlannedRecords().perCircle : PlannedRecords().all.size());
}
BENCHMARK(BM_MoveLinesToFile)
    ->ArgNames({"per_circle", "sync", "peer_gathers"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// ---- The job's check ----
//
// CheckFold: the check and the highest speed index of the 128 MiB of records folded by FoldMoveLines,
// beside the fold as it was before (a byte at a time into check[i mod 16], then the speed index record by
// record; first both must give the same check and index), or (peer_memchr) beside memchr reading the same
// bytes for one that is not there, the C library's fastest read of memory. The counters give both sides'
// speed in GB/s.
// MoveLinesWithCheck: the job's road, each block of records folded and handed to the file
// (WriteFoldedMoveLines), all at once or a circle at a time, beside write() of the same bytes in 1 MiB
// calls without any check, straight from memory or (peer_gathers) copying the circles into a 1 MiB buffer
// of its own as they come; first the files must hold the same bytes and the check equal the byte-at-a-time
// fold of them.

void FoldByteAtATime(char* check, const std::vector<tagNEWMOVELINE>& records, int& highest) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(records.data());
    const size_t size = records.size() * sizeof(tagNEWMOVELINE);
    for (size_t i = 0; i < size; ++i)
        check[i % 16] ^= (char)p[i];
    for (const tagNEWMOVELINE& r : records)
        if (r.nSpeedIndex > highest)
            highest = r.nSpeedIndex;
}

// Reading the same bytes as fast as the C library reads memory: memchr for a byte that is not there.
const void* ReadAtMemorySpeed(const std::vector<tagNEWMOVELINE>& records) {
    return std::memchr(records.data(), 0xA5, records.size() * sizeof(tagNEWMOVELINE));
}

void BM_CheckFold(benchmark::State& state) {
    const Records& r = PlannedRecords();
    const bool memorySpeed = state.range(0) != 0;
    char ours[16] = {}, theirs[16] = {};
    int ourTop = 0, theirTop = 0;
    FoldMoveLines(ours, r.all.data(), (INT_PTR)r.all.size(), ourTop);
    FoldByteAtATime(theirs, r.all, theirTop);
    if (std::memcmp(ours, theirs, 16) != 0 || ourTop != theirTop) {
        state.SkipWithError("the folds differ");
        return;
    }
    if (memorySpeed && ReadAtMemorySpeed(r.all) != nullptr) {
        state.SkipWithError("the records hold the byte the read looks for");
        return;
    }
    benchpair::Run(
        state,
        [&] {
            FoldMoveLines(ours, r.all.data(), (INT_PTR)r.all.size(), ourTop);
            benchmark::DoNotOptimize(ours);
        },
        [&] {
            if (memorySpeed) {
                benchmark::DoNotOptimize(ReadAtMemorySpeed(r.all));
            } else {
                FoldByteAtATime(theirs, r.all, theirTop);
                benchmark::DoNotOptimize(theirs);
            }
        });
    const double gb = (double)kTotalBytes / 1e9;
    state.counters["project_GBps"] = gb / (state.counters["project_ms"] / 1e3);
    state.counters["peer_GBps"] = gb / (state.counters["peer_ms"] / 1e3);
}
BENCHMARK(BM_CheckFold)
    ->ArgNames({"peer_memchr"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The job's road: the records folded and written block by block, all at once or a circle at a time.
void WriteFoldedThroughCFile(const std::string& name, bool perCircle, bool sync, char* check) {
    const Records& r = PlannedRecords();
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    const INT_PTR count = (INT_PTR)r.all.size();
    const INT_PTR piece = perCircle ? (INT_PTR)r.perCircle : count;
    int highest = 0;
    for (INT_PTR done = 0; done < count; done += piece)
        WriteFoldedMoveLines(f, check, r.all.data() + done, std::min(piece, count - done), highest);
    if (sync)
        f.Flush();
    f.Close();
}

void BM_MoveLinesWithCheck(benchmark::State& state) {
    const bool perCircle = state.range(0) != 0, sync = state.range(1) != 0, gather = state.range(2) != 0;
    const std::string ours = TempPath("project"), theirs = TempPath("peer");
    char check[16] = {}, expected[16] = {};
    int top = 0;
    WriteFoldedThroughCFile(ours, perCircle, false, check);
    WriteWithSystemCalls(theirs, false, gather);
    FoldByteAtATime(expected, PlannedRecords().all, top);
    const std::string a = Contents(ours);
    const bool same =
        a.size() == kTotalBytes && a == Contents(theirs) && std::memcmp(check, expected, 16) == 0;
    const auto tidy = [&] {
        ::unlink(ours.c_str());
        ::unlink(theirs.c_str());
    };
    tidy();
    if (!same) {
        state.SkipWithError("the job and the peer wrote different bytes, or the check differs");
        return;
    }
    benchpair::Run(
        state,
        [&] {
            char c[16] = {};
            WriteFoldedThroughCFile(ours, perCircle, sync, c);
            benchmark::DoNotOptimize(c);
        },
        [&] { WriteWithSystemCalls(theirs, sync, gather); }, tidy);
    state.counters["MB"] = (double)kTotalBytes / 1e6;
}
BENCHMARK(BM_MoveLinesWithCheck)
    ->ArgNames({"per_circle", "sync", "peer_gathers"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace
