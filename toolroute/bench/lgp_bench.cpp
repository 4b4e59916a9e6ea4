// Light-guide-plate dots of a 600 x 400 mm plate at 1 mm spacing: the arrangement alone and with the
// dot rings, for four lit edges with growth on and for all nine point sources. Million: the rings of the
// 1 000 000 dots of a 1000 x 1000 mm plate lit on four edges, beside the same dots (the same arrangement)
// stored as plain records in vectors that grow geometrically; the two give the same figures.
#include "ellipsectrl.h"
#include "lgpset.h"

#include "benchpair.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

tahLGPSET Plate(int type) {
    tahLGPSET s;
    s.nSourceType = type;
    s.nEdgeSet = 15;
    s.nPointSet = 1 | 2 | 4 | 16 | 32 | 64 | 256 | 512 | 1024;
    s.nShape = LGP_SHAPE_ELLIPSE;
    s.bSizeGrow = 1;
    s.nSizePercent = 101;
    s.dWidth = s.dHeight = 0.3;
    s.dMaxWidth = s.dMaxHeight = 0.8;
    s.nSpacePercent = 100;
    s.dSpaceA = s.dSpaceB = 1;
    s.dMinSpaceA = s.dMinSpaceB = 1;
    return s;
}

void Arrange(benchmark::State& state) {
    tahLGPSET s = Plate((int)state.range(0));
    CDRect r(0, 0, 600, 400);
    INT_PTR dots = 0;
    for (auto _ : state) {
        CDPointArray c, z;
        if (s.nSourceType == LGP_SOURCE_EDGES) {
            for (int e : {1, 2, 4, 8})
                GetEdgeArrange(c, z, r, e, s);
        } else {
            for (int b : {1, 2, 4, 16, 32, 64, 256, 512, 1024})
                GetPtArrange(c, z, r, b, s);
        }
        dots = c.GetSize();
        benchmark::DoNotOptimize(c.GetData());
    }
    state.counters["dots"] = (double)dots;
    state.counters["arrayMB"] = (double)dots * 2 * sizeof(CDPoint) / 1e6;
}
BENCHMARK(Arrange)->Arg(LGP_SOURCE_EDGES)->Arg(LGP_SOURCE_POINTS)->Unit(benchmark::kMillisecond);

void Rings(benchmark::State& state) {
    tahLGPSET s = Plate((int)state.range(0));
    CDRect r(0, 0, 600, 400);
    int rings = 0;
    for (auto _ : state) {
        CRingArray out;
        GetLastLGPRing(out, s, r);
        rings = out.GetRingNumbers();
    }
    state.counters["rings"] = rings;
    state.counters["ringMB"] = (double)rings * (sizeof(tagFIGURE) + 8) / 1e6;
}
BENCHMARK(Rings)->Arg(LGP_SOURCE_EDGES)->Arg(LGP_SOURCE_POINTS)->Unit(benchmark::kMillisecond)->Iterations(1);

tahLGPSET MillionPlate() {
    tahLGPSET s;
    s.nSourceType = LGP_SOURCE_EDGES;
    s.nEdgeSet = 15;
    s.nShape = LGP_SHAPE_ELLIPSE;
    s.dWidth = s.dHeight = s.dMaxWidth = s.dMaxHeight = 0.3;
    s.dSpaceA = s.dSpaceB = s.dMinSpaceA = s.dMinSpaceB = 1;
    return s;
}

// The peer: the same dots as one ellipse record each in a figure vector, with the ring start and count
// vectors beside it.
struct PlainRings {
    std::vector<tagFIGURE> figures;
    std::vector<DWORD> start;
    std::vector<WORD> count;
};

void PeerRings(PlainRings& out, tahLGPSET s, CDRect r) {
    CDPointArray c, z;
    for (int e : {LGP_EDGE_LEFT, LGP_EDGE_RIGHT, LGP_EDGE_TOP, LGP_EDGE_BOTTOM})
        GetEdgeArrange(c, z, r, e, s);
    for (INT_PTR i = 0; i < c.GetSize(); ++i) {
        const CDPoint centre = c[i];
        const double a = z[i].x / 2, b = z[i].y / 2;
        tagFIGURE f{};
        f.type = FIG_ELLIPSE;
        f.pt[0] = centre + CDPoint(a, 0).GetRotate(0);
        f.pt[1] = centre;
        f.pt[2] = GetFocusPoint(centre, a, b, 0);
        f.pt[3] = f.pt[0];
        f.flag = 1;
        out.start.push_back((DWORD)out.figures.size());
        out.count.push_back(1);
        out.figures.push_back(f);
    }
}

bool SameRings(const CRingArray& a, const PlainRings& b) {
    if ((size_t)a.GetRingNumbers() != b.start.size() || (size_t)a.m_FigureArray.GetSizes() != b.figures.size())
        return false;
    for (int i = 0; i < a.GetRingNumbers(); ++i)
        if (a.m_RingStart[i] != b.start[i] || a.m_FigureNum[i] != b.count[i])
            return false;
    for (size_t i = 0; i < b.figures.size(); ++i) {
        const tagFIGURE f = a.m_FigureArray.GetAt((int)i);
        if (std::memcmp(&f, &b.figures[i], sizeof f) != 0)
            return false;
    }
    return true;
}

void Million(benchmark::State& state) {
    const tahLGPSET s = MillionPlate();
    CDRect r(0, 0, 1000, 1000);
    {
        CRingArray ours;
        PlainRings theirs;
        GetLastLGPRing(ours, s, r);
        PeerRings(theirs, s, r);
        if (!SameRings(ours, theirs)) {
            state.SkipWithError("the ring array and the plain records differ");
            return;
        }
        state.counters["dots"] = ours.GetRingNumbers();
    }
    benchpair::Run(
        state,
        [&] {
            CRingArray out;
            GetLastLGPRing(out, s, r);
            benchmark::DoNotOptimize(out.GetRingNumbers());
        },
        [&] {
            PlainRings out;
            PeerRings(out, s, r);
            benchmark::DoNotOptimize(out.figures.data());
        });
}
BENCHMARK(Million)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
