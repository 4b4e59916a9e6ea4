// Numbering the output order of a large document: 10 000 elements of two paths each on a grid, every
// path without an order number, so the elements are ordered by region after the exchange sort of their
// keys; a second run gives every element its own priority, descending in list order, so the exchange sort
// swaps as much as it can. One iteration turns the display on (numbering every path) and off again.
#include "basepath.h"
#include "pathmanager.h"

#include <benchmark/benchmark.h>

namespace {

class GridPath : public CBasePath {
public:
    GridPath(int ele, int priority, CDRect range) : CBasePath(ele, priority), m_range(range) {}
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
    CDRect GetOutRange(double& zMin, double& zMax) override {
        zMin = zMax = 0;
        return m_range;
    }

private:
    CDRect m_range;
};

void BM_ResetShowSort(benchmark::State& state) {
    const int elements = (int)state.range(0);
    const bool descending = state.range(1) != 0;
    CPathManager manager;
    for (int e = 0; e < elements; e++) {
        const double x = (e % 100) * 12.0, y = (e / 100) * 12.0;
        for (int k = 0; k < 2; k++)
            manager.AddNewPath(
                new GridPath(e + 1, descending ? elements - e + k : k, CDRect(x, y, x + 10, y + 10)));
    }
    CDRect job(0, 0, 1200, 1200);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.ResetShowSort(job));
        benchmark::DoNotOptimize(manager.ResetShowSort(job));
    }
}
BENCHMARK(BM_ResetShowSort)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
