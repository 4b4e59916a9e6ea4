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

#include <sys/wait.h>
#include <unistd.h>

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

// The rounds' times of both sides, and the row's counters made from them.
struct Rounds {
    std::vector<double> ours, theirs, ratios, cpuRatios;

    bool ProjectFirst() const { return ratios.size() % 2 == 0; }
    void Add(benchmark::State& state, const Took& project, const Took& peer) {
        ours.push_back(project.wall);
        theirs.push_back(peer.wall);
        ratios.push_back(peer.wall > 0 ? project.wall / peer.wall : 0);
        cpuRatios.push_back(peer.cpu > 0 ? project.cpu / peer.cpu : 0);
        state.SetIterationTime(project.wall);
    }
    void SetCounters(benchmark::State& state) const {
        state.counters["project_ms"] = Median(ours) * 1e3;
        state.counters["peer_ms"] = Median(theirs) * 1e3;
        state.counters["ratio"] = Median(ratios);
        state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        state.counters["ratio_cpu"] = Median(cpuRatios);
        state.counters["load"] = LoadAverage();
    }
};

// tidy runs after each pair, untimed (dropping what a side made, such as a loaded page).
template <class Project, class Peer, class Tidy>
void Run(benchmark::State& state, Project&& project, Peer&& peer, Tidy&& tidy) {
    Rounds rounds;
    for (auto _ : state) {
        Took a, b;
        if (rounds.ProjectFirst()) {
            a = Seconds(project);
            b = Seconds(peer);
        } else {
            b = Seconds(peer);
            a = Seconds(project);
        }
        rounds.Add(state, a, b);
        tidy();
    }
    rounds.SetCounters(state);
}

template <class Project, class Peer> void Run(benchmark::State& state, Project&& project, Peer&& peer) {
    Run(state, project, peer, [] {});
}

// Each round in a process of its own, forked for it, so that both sides meet memory as a program that has
// just started does: every page either side writes is new to the process (nothing freed by an earlier round
// waits in the heap or in a page reserve). The child sets up (untimed), runs the two sides in the round's
// order, and hands its times back through a pipe; the counters are Run's. The parent must not have run
// either side (its memory would be inherited).
template <class Setup, class Project, class Peer>
void RunFresh(benchmark::State& state, Setup&& setup, Project&& project, Peer&& peer) {
    Rounds rounds;
    for (auto _ : state) {
        const bool projectFirst = rounds.ProjectFirst();
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            setup();
            Took t[2];
            if (projectFirst) {
                t[0] = Seconds(project);
                t[1] = Seconds(peer);
            } else {
                t[1] = Seconds(peer);
                t[0] = Seconds(project);
            }
            const bool sent = ::write(fds[1], t, sizeof t) == (ssize_t)sizeof t;
            ::_exit(sent ? 0 : 1);
        }
        ::close(fds[1]);
        Took t[2] = {};
        const bool got = child > 0 && ::read(fds[0], t, sizeof t) == (ssize_t)sizeof t;
        ::close(fds[0]);
        int status = 0;
        if (child > 0)
            ::waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("a round's process failed");
            return;
        }
        rounds.Add(state, t[0], t[1]);
    }
    rounds.SetCounters(state);
}

// Runs f in a process of its own (forked); true when it returned true there.
template <class F> bool InFreshProcess(F&& f) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(f() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace benchpair
