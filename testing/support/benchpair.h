// The project's work and its peer timed in turns inside one benchmark row.
//
// Each iteration of the row runs both sides once, the order swapped from one iteration to the next (so
// neither side always finds the caches warmed by the other), and times each with a steady clock. The
// row's time is the project's (manual time); its counters give the medians of both sides, the median of
// the per-iteration ratios project / peer with their range (wall time), the median ratio of the
// process's processor time (ratio_cpu, which a busy machine disturbs less), and the one-minute load
// average of the machine when the row ended, so that each figure comes with the load it was measured at.
//
//   BENCHMARK(Row)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
//   void Row(benchmark::State& state) {
//       if (!SameOutputs(...)) { state.SkipWithError("..."); return; }
//       benchpair::Run(state, [&] { project(); }, [&] { peer(); });
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchpair {

struct Took {
    double wall, cpu; // seconds of the steady clock and of the process's processor time
};

inline double ProcessSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

template <class F> Took Seconds(F& f) {
    const double c0 = ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {wall, ProcessSeconds() - c0};
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The one-minute load average, or -1 where it cannot be read.
inline double LoadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// tidy runs after each pair, untimed (dropping what a side made, such as a loaded page).
template <class Project, class Peer, class Tidy>
void Run(benchmark::State& state, Project&& project, Peer&& peer, Tidy&& tidy) {
    std::vector<double> ours, theirs, ratios, cpuRatios;
    for (auto _ : state) {
        Took a, b;
        if (ratios.size() % 2 == 0) {
            a = Seconds(project);
            b = Seconds(peer);
        } else {
            b = Seconds(peer);
            a = Seconds(project);
        }
        ours.push_back(a.wall);
        theirs.push_back(b.wall);
        ratios.push_back(b.wall > 0 ? a.wall / b.wall : 0);
        cpuRatios.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0);
        state.SetIterationTime(a.wall);
        tidy();
    }
    state.counters["project_ms"] = Median(ours) * 1e3;
    state.counters["peer_ms"] = Median(theirs) * 1e3;
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["ratio_cpu"] = Median(cpuRatios);
    state.counters["load"] = LoadAverage();
}

template <class Project, class Peer> void Run(benchmark::State& state, Project&& project, Peer&& peer) {
    Run(state, project, peer, [] {});
}

} // namespace benchpair
