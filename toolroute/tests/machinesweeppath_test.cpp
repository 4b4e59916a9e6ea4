// The router sweep: shrunk areas and hatch runs per region, the runs of the active key id as golden
// G-code, a region too narrow for the tool, the swept band, MoveEle, parameter block and archive; and the
// speed units of every router kind.
#include "drawprobe.h"
#include "machinesweeppath.h"
#include "routertestkit.h"

#include <algorithm>
#include <cmath>

using namespace pathtest;

namespace {

const CDRect kJob(0, 0, 100, 50);

// Flat tool of 2 mm with an allowance of 0.5: each region shrinks by 1.5 on every side.
void SetUpSweep(Keyed<CMachineSweepPath>& path) {
    path.GetToolPara() = FlatTool(2);
    path.DepthPara() = 0.5f;
    path.Depth() = 1;
    path.Speed() = 25;
    path.m_fLineSpace = 2;
}

// Two letters side by side: squares of 10.
void TwoLetters(CRingArray& rings) {
    AddSquare(rings, 0, 0, 10);
    AddSquare(rings, 20, 0, 10);
}

} // namespace

TEST(MachineSweepPath, TwoLettersWrittenOnlyForTheActiveKey) {
    Keyed<CMachineSweepPath> path(1, 0);
    SetUpSweep(path);
    CRingArray rings;
    TwoLetters(rings);
    path.Calc(1, rings);
    ASSERT_EQ(path.GetMaxKeyID(), 2);
    EXPECT_EQ(path.Keys().GetSize(), path.GetCounts().GetSize());
    EXPECT_EQ(path.GetSweptAreas().GetRingNumbers(), 2);
    // Every run point lies in its letter's square shrunk by 1.5, at the total depth.
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < path.GetCounts().GetSize(); first += path.GetCounts()[k], k++) {
        const double x0 = path.GetPoints()[first].x < 15 ? 0 : 20;
        for (INT_PTR i = first; i < first + path.GetCounts()[k]; i++) {
            const C3DDPoint& p = path.GetPoints()[i];
            EXPECT_GE(p.x, x0 + 1.5 - 1e-3);
            EXPECT_LE(p.x, x0 + 8.5 + 1e-3);
            EXPECT_EQ(p.z, 1.0);
        }
        const bool sameLetter = (path.GetPoints()[first].x < 15) == (path.GetPoints()[0].x < 15);
        EXPECT_EQ(path.Keys()[k], sameLetter ? path.Keys()[0] : 3 - path.Keys()[0]);
    }
    // The runs of the first run's key id: that letter's, and nothing of the other one.
    const int key = path.Keys()[0];
    const bool left = path.GetPoints()[0].x < 15;
    const std::string text = TextOutput(path, key, kJob);
    ExpectGolden(text, "sweep_one_letter.nc");
    for (size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at + 1))
        EXPECT_EQ(std::atof(text.c_str() + at + 1) < 15, left);
    EXPECT_TRUE(TextOutput(path, 0, kJob).empty());
}

TEST(MachineSweepPath, NarrowRegionGivesNoRunsAndAnEmptyArea) {
    Keyed<CMachineSweepPath> path(1, 0);
    SetUpSweep(path);
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(2.9, 20), 0); // narrower than twice 1.5
    AddSquare(rings, 20, 0, 10);
    path.Calc(1, rings);
    EXPECT_EQ(path.GetSweptAreas().GetRingNumbers(), 1);
    for (INT_PTR i = 0; i < path.GetPoints().GetSize(); i++)
        EXPECT_GT(path.GetPoints()[i].x, 20);
    EXPECT_GT(path.GetCounts().GetSize(), 0);
    // The band the tool sweeps reaches a tool radius beyond the swept area (the allowance is left).
    CRingArray band;
    path.GetResultRegion(band);
    ASSERT_GT(band.GetRingNumbers(), 0);
    EXPECT_NEAR(band.GetOutRect().left, 20.5, 0.01);
    EXPECT_NEAR(band.GetOutRect().right, 29.5, 0.01);
    // MoveEle moves the runs and leaves the swept areas.
    const C3DDPoint before = path.GetPoints()[0];
    const CDRect areas = path.GetSweptAreas().GetOutRect();
    path.MoveEle(5, -5);
    EXPECT_EQ(path.GetPoints()[0], C3DDPoint(before.x + 5, before.y - 5, before.z));
    EXPECT_EQ(path.GetSweptAreas().GetOutRect().left, areas.left);
    // Drawn in colour entry 6: the runs and their arrows.
    DrawProbe probe(200, 200);
    probe.set.crColor[6] = RGB(0, 255, 255);
    CColorManage colours(probe.set, probe.palette);
    path.Draw(&probe.dc, &probe.out, CDRect(-5, -5, 40, 40), colours, 0, 0);
    EXPECT_GE(probe.StrokesIn(RGB(0, 255, 255)), (int)path.GetCounts().GetSize());
    EXPECT_EQ(probe.Lines(), probe.StrokesIn(RGB(0, 255, 255)));
}

// Round holes on the lines through a round-cornered plate's arc joints are islands: no run comes nearer
// to a hole's centre than its radius and the shrink (less the flattening of the offset).
TEST(MachineSweepPath, RunsKeepOutOfHolesOnTheLinesThroughCornerJoints) {
    const CDPoint holes[] = {{80, 20}, {40, 60}};
    Keyed<CMachineSweepPath> path(1, 0);
    SetUpSweep(path);
    path.GetToolPara() = FlatTool(3); // shrinks by 2
    CRingArray rings;
    rings.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
    for (const CDPoint& c : holes)
        rings.AddEllipse(c, 5, 5, 0);
    path.Calc(1, rings);
    ASSERT_GT(path.GetCounts().GetSize(), 0);
    INT_PTR first = 0;
    for (INT_PTR k = 0; k < path.GetCounts().GetSize(); first += path.GetCounts()[k], k++)
        for (INT_PTR i = first + 1; i < first + path.GetCounts()[k]; i++) {
            const CDPoint a(path.GetPoints()[i - 1].x, path.GetPoints()[i - 1].y);
            const CDPoint b(path.GetPoints()[i].x, path.GetPoints()[i].y);
            for (const CDPoint& c : holes) {
                // The distance from the centre to the run's piece a-b.
                const CDPoint d = b - a;
                const double len2 = d.x * d.x + d.y * d.y;
                double t = len2 > 0 ? ((c.x - a.x) * d.x + (c.y - a.y) * d.y) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double dist = std::hypot(a.x + d.x * t - c.x, a.y + d.y * t - c.y);
                EXPECT_GE(dist, 7 - 0.01) << "run " << k << " near the hole at " << c.x << ", " << c.y;
            }
        }
}

TEST(MachineSweepPath, BlockAndArchiveRoundTrip) {
    Keyed<CMachineSweepPath> path(1, 6);
    SetUpSweep(path);
    path.m_fSweepAngle = 30;
    path.m_nSetting1 = 11;
    path.m_nSetting2 = 22;
    path.SetLayerID(2);
    CRingArray rings;
    TwoLetters(rings);
    path.Calc(1, rings);
    ScratchFile file("sweep.blk");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(path.SaveDesignToFile(f, 100), 1);
    }
    const auto block = file.Bytes();
    ASSERT_EQ(block.size(), 164u);
    float speed = 0;
    std::memcpy(&speed, block.data() + 24, 4);
    EXPECT_EQ(speed, 25.0f);
    CMachineSweepPath read;
    {
        CFile f(file.Path(), CFile::modeRead);
        EXPECT_EQ(read.ReadDesignToFile(f, 100), 1);
    }
    ScratchFile again("sweep2.blk");
    {
        CFile f(again.Path(), CFile::modeCreate | CFile::modeWrite);
        read.SaveDesignToFile(f, 100);
    }
    EXPECT_EQ(again.Bytes(), block);

    const auto stored = Stored([&](CArchive& ar) { path.WriteEle(ar); });
    CMachineSweepPath loaded;
    Loaded(stored, [&](CArchive& ar) { loaded.ReadEle(nullptr, ar, 1, 220); });
    EXPECT_EQ(Stored([&](CArchive& ar) { loaded.WriteEle(ar); }), stored);
    std::unique_ptr<CBasePath> copy(path.CreateNew());
    path.CopyDataToDst(copy.get());
    EXPECT_EQ(TextOutput(*copy, 2, kJob), TextOutput(path, 2, kJob));
    EXPECT_EQ(Stored([&](CArchive& ar) { copy->WriteEle(ar); }).size(), stored.size());
}

TEST(MachinePaths, FactoryCodesAndSpeedUnits) {
    struct Case {
        int kind;
        int unit;
    } cases[] = {{DESIGN_PATH_MACHINE_CUT, 1},        {DESIGN_PATH_MACHINE_25CUT, 1},
                 {DESIGN_PATH_MACHINE_SWEEP, 2},      {DESIGN_PATH_MACHINE_DRILL_POINT, 1},
                 {DESIGN_PATH_MACHINE_DRILL_LINE, 1}, {DESIGN_PATH_MACHINE_DRILL_REGION, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<CBasePath> path(CPathManager::CreateDesignPath(c.kind));
        ASSERT_NE(path, nullptr) << c.kind;
        EXPECT_EQ(path->GetDesignPathType(), c.kind);
        EXPECT_EQ(path->IsMachinePath(), 1);
        int unit = 0;
        path->GetMaxSpeed(unit);
        EXPECT_EQ(unit, c.unit) << c.kind;
    }
}
