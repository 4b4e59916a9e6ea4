// Hatch fill speed beside a plain scan-line fill of the same flattened rings.
//
// Inputs, flattened once to rings of segments (0.01 mm) that both sides receive alike:
//   text:    100, 1 000 and 10 000 DejaVu Sans letters 5 mm high, 47 to a row;
//   picture: 300 overlapping wavy blobs of 400 points each over 100 x 100 mm, as traced bitmaps give.
// Each row hatches at 0.1 and 0.05 mm (second argument, in 1/100 mm). Ours: CGraveRingArray::Add and
// GetDrawLines (mode 0) on a ring array of the segments. Peer: the scan-line fill a skilled user writes for
// segments: every edge's crossings with the scan lines it spans (half-open in y) bucketed per line in one
// counted array, each line's crossings sorted and paired even-odd. Both scan the same lines (the hatch's
// first line, a multiple of the spacing below the lowest point). Before timing the two outputs are
// compared: the numbers of segments and their total lengths agree within 0.25 % (the sides differ only
// where a scan line passes a vertex within rounding). The project and the peer run in turns (benchpair.h).
// Both sides write their output into a new array in each call (ProjectFill empties the project's arrays,
// which frees them; the peer's vector is released before its fill): both meet memory alike, the heap's
// as a program runs by default. The counters project_faults and peer_faults give the median page faults
// of one call of each side.
#include "graveringarray.h"
#include "truetypering.h"

#include "benchfill.h"
#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using benchfill::Rings;

Rings Flatten(CRingArray& set) {
    CRingArray lines;
    CWordArray source;
    GetLineRing(lines, source, set, 0.01);
    Rings rings;
    for (int r = 0; r < lines.GetRingNumbers(); r++) {
        std::vector<CDPoint> pts;
        const int n = lines.GetRingFigureNumber(r);
        for (int i = 0; i < n; i++)
            pts.push_back(lines.GetFigure(r, i).pt[0]);
        if (n)
            pts.push_back(lines.GetFigure(r, n - 1).pt[3]);
        rings.push_back(std::move(pts));
    }
    return rings;
}

const Rings& TextRings(int letters) {
    static std::vector<std::pair<int, Rings>> made;
    for (auto& m : made)
        if (m.first == letters)
            return m.second;
    CRingArray set;
    benchfill::Letters(set, letters);
    made.emplace_back(letters, Flatten(set));
    return made.back().second;
}

const Rings& PictureRings() {
    static const Rings rings = [] {
        uint32_t seed = 12345;
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        Rings out;
        for (int b = 0; b < 300; b++) {
            const double cx = 100 * rnd(), cy = 100 * rnd(), R = 2 + 6 * rnd(), phase = 6.2831853 * rnd();
            std::vector<CDPoint> pts;
            for (int i = 0; i <= 400; i++) {
                const double t = 6.2831853 * (i % 400) / 400;
                const double r = R * (1 + 0.3 * std::sin(5 * t + phase) + 0.03 * std::sin(37 * t));
                pts.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
            }
            out.push_back(std::move(pts));
        }
        return out;
    }();
    return rings;
}

void ProjectFill(const CRingArray& set, double step, CDPointArray& out, CWordArray& counts) {
    CGraveRingArray g;
    g.Add(const_cast<CRingArray&>(set));
    out.RemoveAll();
    counts.RemoveAll();
    g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0);
}

double TotalLength(const CDPoint* p, size_t points) {
    double sum = 0;
    for (size_t i = 0; i + 1 < points; i += 2)
        sum += std::fabs(p[i + 1].x - p[i].x);
    return sum;
}

// Page faults of this thread so far.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

bool Agree(double a, double b) { return std::fabs(a - b) <= 0.0025 * std::max(std::fabs(a), std::fabs(b)); }

void Row(benchmark::State& state, const Rings& rings) {
    const double step = state.range(1) / 100.0;
    CRingArray set;
    long long segments = 0;
    for (const auto& r : rings) {
        CDPointArray pts;
        for (const CDPoint& p : r)
            pts.Add(p);
        set.AddPolyline(pts);
        segments += (long long)r.size() - 1;
    }
    CDPointArray ours;
    CWordArray counts;
    std::vector<CDPoint> theirs;
    benchfill::ScanLineFill peer;
    ProjectFill(set, step, ours, counts);
    peer.Fill(rings, step, theirs);
    const double oursLength = TotalLength(ours.GetData(), (size_t)ours.GetSize());
    const double theirLength = TotalLength(theirs.data(), theirs.size());
    state.counters["rings"] = (double)rings.size();
    state.counters["edges"] = (double)segments;
    state.counters["hatch_segments"] = (double)counts.GetSize();
    state.counters["peer_segments"] = (double)(theirs.size() / 2);
    if (!Agree((double)counts.GetSize(), (double)(theirs.size() / 2)) || !Agree(oursLength, theirLength)) {
        const std::string why = "the hatch and the scan-line fill differ by more than 0.25 %: " +
                                std::to_string(counts.GetSize()) + " and " + std::to_string(theirs.size() / 2) +
                                " segments, " + std::to_string(oursLength) + " and " + std::to_string(theirLength) +
                                " mm";
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> ourFaults, theirFaults;
    benchpair::Run(
        state,
        [&] {
            const long f = Faults();
            ProjectFill(set, step, ours, counts);
            ourFaults.push_back((double)(Faults() - f));
        },
        [&] {
            const long f = Faults();
            std::vector<CDPoint>().swap(theirs); // a new output, as the project's caller gives
            peer.Fill(rings, step, theirs);
            theirFaults.push_back((double)(Faults() - f));
        });
    state.counters["project_faults"] = benchpair::Median(ourFaults);
    state.counters["peer_faults"] = benchpair::Median(theirFaults);
}

void HatchText(benchmark::State& state) {
    Row(state, TextRings((int)state.range(0)));
}
void HatchPicture(benchmark::State& state) {
    Row(state, PictureRings());
}

// Arguments: letters (text only), spacing in 1/100 mm.
BENCHMARK(HatchText)
    ->ArgsProduct({{100, 1000, 10000}, {10, 5}})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HatchPicture)->ArgsProduct({{0}, {10, 5}})->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
