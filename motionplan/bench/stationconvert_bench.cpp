// The station's job conversion of a relief job of 10^6 move records: one serpentine polyline over 1000
// rows of 1000 feeds each, the depth following a wave. Each run converts in a child process, so that the
// peak resident memory of the conversion can be read from the child's resource usage; the counter gives it
// above what the process held when the child began.
#include "motionplan.h"
#include "stationjobbuild.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kFeedsPerRow = 999; // with the step to the next row: 1000 records a row
constexpr double kStep = 0.1;     // mm between feeds and between rows

std::string WriteReliefJob() {
    char dir[] = "/tmp/motionplan-bench-XXXXXX";
    if (!mkdtemp(dir))
        return std::string();
    const std::string path = std::string(dir) + "/relief.structs";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto put = [&](uint16_t kind, double x, double y, double z) {
        const tagMOVESTRUCT r = StationMove(kind, x, y, z);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    };
    put(MOVESTRUCT_RAPID, 0, 0, 5);
    for (int row = 0; row < kRows; ++row) {
        const double y = row * kStep;
        for (int i = 0; i <= kFeedsPerRow; ++i) {
            const int col = row % 2 ? kFeedsPerRow - i : i;
            const double x = col * kStep;
            put(MOVESTRUCT_FEED, x, y, -1 - 0.5 * std::sin(x * 0.3) * std::cos(y * 0.2));
        }
    }
    return path;
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_StationConvert1MRecords(benchmark::State& state) {
    const std::string path = WriteReliefJob();
    if (path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double peakMB = 0;
    uint32_t seconds = 0;
    for (auto _ : state) {
        const long before = ResidentKilobytes();
        const pid_t child = fork();
        if (child == 0) {
            JOB_INFO job = StationJob(1);
            CNC_CONFIG_ENTRY config = StationConfig();
            tagSPEEDRULER rule = StationRule();
            volatile int32_t stop = 0;
            const uint32_t s = QNTransData(&job, nullptr, &config, path.c_str(), &rule, &stop);
            std::ofstream(path + ".seconds") << s;
            _exit(s ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the conversion failed");
            break;
        }
        peakMB = (double)(usage.ru_maxrss - before) / 1024;
    }
    std::ifstream(path + ".seconds") >> seconds;
    state.counters["peak_MB"] = peakMB;
    state.counters["job_s"] = seconds;
    state.counters["records"] =
        benchmark::Counter(1e6 * (double)state.iterations(), benchmark::Counter::kIsRate);
    const std::string dir = path.substr(0, path.rfind('/'));
    std::remove(path.c_str());
    std::remove((path + ".seconds").c_str());
    std::remove((dir + "/relief.dat").c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_StationConvert1MRecords)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
