// The laser cut output of a large text-like element: 5000 small rings of lines and curves written into a
// USB job file, with dash cut and trailing offset off (Arg 0) and on (Arg 1), beside the planner alone on
// the same travel and cut blocks. The path's own work (flattening, splitting, offsets, correction and
// writing) is the difference between the two.
#include "lasercutpath.h"

#include "../../beamrate/tests/memfile.h"
#include "beamrate.h"
#include "figureparts.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

typedef CArray<C3DDPoint, C3DDPoint&> Points;
typedef CArray<tagNEWMOVELINE, tagNEWMOVELINE&> Moves;

constexpr int RINGS = 5000;
constexpr double HEIGHT = 400;

class BenchCut : public CLaserCutPath {
public:
    BenchCut(bool extras) : CLaserCutPath(1, 0) {
        m_fSpeed = 50;
        m_fCurveTol = 0.01f;
        m_ModeInfo.byPower = 80;
        if (extras) {
            m_bDashCut = 1, m_fDashLength = 1, m_fGapLength = 0.5f, m_nGapPower = 30;
            m_bTrailOffset = 1, m_fTrailLength = 0.5f, m_fSwivelAngle = 90;
        }
    }
};

// Letter-sized rings: rounded rectangles and ellipses on a grid.
void Text(CRingArray& rings) {
    for (int i = 0; i < RINGS; ++i) {
        const double x = (i % 100) * 5.0, y = (i / 100) * 7.0;
        if (i % 2)
            rings.AddRdRect(CDPoint(x, y), CDPoint(x + 3, y + 5), 0.8, 0, 0);
        else
            rings.AddEllipse(CDPoint(x + 1.5, y + 2.5), 2.5, 1.5, 1.57);
    }
}

struct Job {
    tagDEVICEPARA dev{};
    tagSPEEDPARA speed{};
    CDWordArray periods, p2;
    CWordArray counts, c2;
    VectorFile head;
    Job() {
        for (int a = 0; a < 3; ++a)
            dev.axis[a] = {200, 0, 10.0, 5, {}};
        speed.level[0] = {1, 0, 0, 100, 8000};
        speed.level[1] = {1, 0, 0, 300, 5000};
        speed.nStartRate = 1000, speed.fFinalAcc = 3000, speed.dJumpSpeed = 300, speed.dWorkSpeed = 50;
        speed.nCornerSpeed = 20;
        CString name("bench");
        LaserWriteStartOutFile(head, dev, speed, speed, periods, counts, p2, c2, 0, CDRect(0, 0, 500, HEIGHT),
                               0, 0, 0, nullptr, name);
    }
};

void BM_CutOutput(benchmark::State& state) {
    Job job;
    BenchCut path(state.range(0) != 0);
    Text(path.GetCutRings());
    CDRect rect(0, 0, 500, HEIGHT);
    VectorFile file; // reused: the bytes of one run stay allocated for the next
    for (auto _ : state) {
        SetInitToolDrct();
        file.pos = 0;
        C3DDPoint pos;
        char check[16] = {};
        int maxIndex = 0;
        path.OutputUSB(file, pos, job.dev, job.speed, job.periods, job.counts, check, maxIndex, rect);
        benchmark::DoNotOptimize(file.pos);
    }
}
BENCHMARK(BM_CutOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The planner alone on the blocks of the output with dash cut and trailing offset off.
void BM_PlannerAlone(benchmark::State& state) {
    Job job;
    CRingArray rings;
    Text(rings);
    std::vector<std::vector<C3DDPoint>> cuts;
    CFigureArray ring;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        rings.GetRing(ring, r);
        CDPointArray p;
        GetLinePointArray(p, ring, 0.01, 0);
        std::vector<C3DDPoint> cut;
        for (INT_PTR k = 0; k < p.GetSize(); ++k)
            cut.emplace_back(p[k].x, HEIGHT - p[k].y, 0);
        cuts.push_back(cut);
    }
    tagSPEEDPARA speed = job.speed;
    for (auto _ : state) {
        C3DDPoint pos;
        Moves moves;
        size_t records = 0;
        for (const auto& cut : cuts) {
            Points t, c;
            CWordArray tc, cc;
            C3DDPoint first = cut[0];
            t.Add(pos), tc.Add(0), t.Add(first), tc.Add(0);
            for (const C3DDPoint& q : cut) {
                C3DDPoint v = q;
                c.Add(v), cc.Add(1);
            }
            GetLaserRealNewMoveLineArray(moves, t, tc, job.periods, job.counts, 0, job.dev, speed, 0, 0, 0);
            records += moves.GetSize();
            GetLaserRealNewMoveLineArray(moves, c, cc, job.periods, job.counts, 0, job.dev, speed, 0, 0, 0);
            records += moves.GetSize();
            pos = cut.back();
        }
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_PlannerAlone)->Unit(benchmark::kMillisecond);

} // namespace
