// Inside-before-outside ordering of a sheet of parts: square plates in a grid, each with a square hole,
// half of the rings outlines and half holes. The nesting is computed once per size; the loop times the
// ordering alone, so the reported complexity shows how the ordering grows with the ring count.
#include "ringnest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPitch = 12.0; // plate pitch (mm); a plate is 10 wide

void AddSquare(CRingArray& set, double l, double t, double size) {
    CDPointArray pts;
    pts.Add(CDPoint(l, t));
    pts.Add(CDPoint(l + size, t));
    pts.Add(CDPoint(l + size, t + size));
    pts.Add(CDPoint(l, t + size));
    set.AddPolygon(pts);
}

void BuildSheet(CRingArray& set, int rings) {
    const int plates = rings / 2, perRow = (int)std::ceil(std::sqrt((double)plates));
    for (int i = 0; i < plates; i++) {
        double l = (i % perRow) * kPitch, t = (i / perRow) * kPitch;
        AddSquare(set, l, t, 10);
        AddSquare(set, l + 3, t + 3, 4);
    }
}

void BM_SortRingIntoOut(benchmark::State& state) {
    const int n = (int)state.range(0);
    CRingArray in;
    BuildSheet(in, n);
    CWordArray levels;
    std::vector<int> parents(in.GetRingNumbers());
    GetPropInOut(in, levels, parents.data());
    for (auto _ : state) {
        CRingArray out;
        CWordArray lv, attributes;
        lv.Copy(levels);
        std::vector<int> par = parents;
        SortRingIntoOut(out, in, attributes, 1, lv, par.data());
        benchmark::DoNotOptimize(out.GetRingNumbers());
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_SortRingIntoOut)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
