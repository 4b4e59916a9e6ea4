// The laser drill paths: holes from a marked point, along contours and on a grid; the parameter block
// and archive record by version; normal and on-the-fly output checked against the planner and replayed.
#include "laserdrillpath.h"
#include "lasercutpath.h"

#include "figureparts.h"
#include "laserfilejob.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "drawprobe.h"
#include "pathtestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

template <typename Base> class Drill : public Base {
public:
    Drill() {
        this->m_fSpeed = 30;
        this->m_nMaxPower = 120;
        this->m_ModeInfo.byPower = 100;
        this->m_ModeInfo.byKind = 1;
        this->m_fHoleDiameter = 2;
    }
    using Base::m_fBurstTime;
    using Base::m_fHoleDiameter;
    using Base::m_fSpeed;
    using Base::m_ModeInfo;
    using Base::m_nMaxPower;
    using Base::m_nOnTheFly;
    void SetBand(CDRect r) { this->SetSegmentRegion(r); }
};
typedef Drill<CLaserDrillPointPath> PointDrill;

void SetPoints(CLaserDrillPointPath& path, std::vector<CDPoint> pts) {
    path.GetDrillPoints().RemoveAll();
    for (const CDPoint& p : pts)
        path.GetDrillPoints().Add(p);
}

class DrillJob : public LaserFileJob {};

TEST_F(DrillJob, OnTheFlyStrokesAcrossEveryHole) {
    PointDrill path;
    path.m_nOnTheFly = 1;
    path.m_fBurstTime = 0; // taken as the default 0.2 ms
    SetPoints(path, {{0, 0}, {10, 0}, {20, 0}});
    Run(path);
    ExpectStream(path.m_ModeInfo, 500, // 100 / 0.2 ms
                 {{{P(0, 0), P(-0.05, 0)}, {0, 0}, false},
                  {{P(-0.05, 0), P(0.05, 0), P(9.95, 0), P(10.05, 0), P(19.95, 0), P(20.05, 0)},
                   {1, 2, 1, 2, 1, 2},
                   true}},
                 true);
    EXPECT_NEAR(path.GetWorkDist(), 0.3, 1e-12);
    EXPECT_NEAR(pos.x, 20.05, 1e-9);
    EXPECT_NEAR(pos.y, 100, 1e-9);
    EXPECT_EQ(path.GetMaxPowerOut(), 255);
    EXPECT_EQ(HeaderWord(1), 255);
    EXPECT_EQ(HeaderWord(3), LASER_DRILL_HEADER_BYTE7 << 8);
    EXPECT_EQ(HeaderWord(7), 1);
}

TEST_F(DrillJob, OnTheFlySinglePointStrokesAlongX) {
    PointDrill path;
    path.m_nOnTheFly = 1;
    SetPoints(path, {{5, 5}});
    Run(path);
    ExpectStream(path.m_ModeInfo, 500,
                 {{{P(0, 0), P(4.95, 5)}, {0, 0}, false}, {{P(4.95, 5), P(5.05, 5)}, {1, 2}, true}}, true);
}

TEST_F(DrillJob, NormalModeCutsTheHoleOutlineAndSkipsHolesOutsideTheBand) {
    PointDrill path;
    SetPoints(path, {{10, 10}, {30, 10}});
    Run(path);
    // The hole outline as the path flattens it.
    CFigureArray chain;
    tagFIGURE circle;
    circle.type = FIG_ELLIPSE;
    circle.pt[0] = CDPoint(1, 0), circle.pt[1] = circle.pt[2] = CDPoint(0, 0), circle.pt[3] = CDPoint(1, 0);
    circle.flag = 1;
    chain.Add(circle);
    CDPointArray outline;
    GetLinePointArray(outline, chain, 0.01, 0);
    ASSERT_GT(outline.GetSize(), 10);
    std::vector<Block> blocks;
    C3DDPoint from = P(0, 0);
    for (CDPoint c : {CDPoint(10, 10), CDPoint(30, 10)}) {
        Block hole{{}, {}, true};
        for (INT_PTR j = 0; j < outline.GetSize(); ++j)
            hole.pts.push_back(P(c.x + outline[j].x, c.y + outline[j].y)), hole.codes.push_back(1);
        blocks.push_back({{from, hole.pts[0]}, {0, 0}, false});
        blocks.push_back(hole);
        from = hole.pts.back();
    }
    ExpectStream(path.m_ModeInfo, 30, blocks, true);
    EXPECT_NEAR(path.GetWorkDist(), 2 * 2 * M_PI, 0.05); // two flattened circles

    SetUp();
    PointDrill outside;
    SetPoints(outside, {{10, 10}});
    outside.SetBand(CDRect(0, 50, 100, 60));
    Run(outside, false);                            // no move to time
    ExpectStream(outside.m_ModeInfo, 30, {}, true); // header, table and end record only

    SetUp();
    PointDrill none;
    Run(none);
    EXPECT_TRUE(written.empty());
}

TEST(DrillCalc, PointLineAndRegionHoles) {
    PointDrill point;
    CRingArray mark;
    mark.AddPoint(CDPoint(3, 4));
    point.Calc(1, mark);
    ASSERT_EQ(point.GetDrillPoints().GetSize(), 1);
    EXPECT_EQ(point.GetDrillPoints()[0], CDPoint(3, 4));
    CRingArray line;
    line.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    point.Calc(1, line); // not a marked point: the holes stay
    EXPECT_EQ(point.GetDrillPoints().GetSize(), 1);
    CDRect job(0, 0, 100, 100);
    tagDEVICEPARA dev{};
    const C3DDPoint start = point.GetStartPoint(job, dev);
    EXPECT_NEAR(start.x, 4, 1e-12); // (3 + d / 2, H - 4)
    EXPECT_NEAR(start.y, 96, 1e-12);

    Drill<CLaserDrillLinePath> spaced;
    spaced.m_nMode = 0, spaced.m_fSpacing = 1;
    spaced.Calc(1, line);
    ASSERT_EQ(spaced.GetDrillPoints().GetSize(), 11); // both ends of 10 mm
    EXPECT_NEAR(spaced.GetDrillPoints()[10].x, 10, 1e-9);
    // Round a closed ring both ends are one place, drilled once: 120 mm at 2.5 gives 48 holes.
    CRingArray rectangle;
    rectangle.AddRectangle(CDPoint(0, 0), CDPoint(40, 20), 0);
    spaced.m_fSpacing = 2.5f;
    spaced.Calc(1, rectangle);
    ASSERT_EQ(spaced.GetDrillPoints().GetSize(), 48);
    EXPECT_GT(std::hypot(spaced.GetDrillPoints()[47].x - spaced.GetDrillPoints()[0].x,
                         spaced.GetDrillPoints()[47].y - spaced.GetDrillPoints()[0].y),
              2.4);
    spaced.m_fSpacing = 0; // laid at the least drill spacing, 0.1 mm, never an endless walk
    spaced.Calc(1, line);
    EXPECT_EQ(spaced.GetDrillPoints().GetSize(), 101);

    Drill<CLaserDrillLinePath> nodes;
    CRingArray shapes;
    CDPointArray sq, open;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10)})
        sq.Add(p);
    shapes.AddPolygon(sq);
    for (CDPoint p : {CDPoint(20, 0), CDPoint(30, 0), CDPoint(30, 5)})
        open.Add(p);
    shapes.AddPolyline(open);
    nodes.Calc(1, shapes);
    EXPECT_EQ(nodes.GetDrillPoints().GetSize(), 4 + 3); // the square's corners; the open line's ends too

    Drill<CLaserDrillRegionPath> grid;
    grid.m_fSpacingX = grid.m_fSpacingY = 2;
    CRingArray area;
    area.AddPolygon(sq);
    grid.Calc(1, area);
    EXPECT_EQ(grid.GetDrillPoints().GetSize(), 5 * 5); // 1, 3, .. 9 both ways
    grid.m_bInset = 1;                                 // shrunk by the hole: 1 mm from each side, 2, 4, 6, 8
    grid.Calc(1, area);
    EXPECT_EQ(grid.GetDrillPoints().GetSize(), 4 * 4);
    grid.m_fHoleDiameter = 6; // 3 mm in from each side: only the middle 2 x 2 remain
    grid.Calc(1, area);
    EXPECT_EQ(grid.GetDrillPoints().GetSize(), 2 * 2);
    const CDRect range = [&] {
        double a, b;
        return grid.GetOutRange(a, b);
    }();
    EXPECT_NEAR(range.left, 4 - 3, 1e-9);
    EXPECT_NEAR(range.right, 6 + 3, 1e-9);
}

// Region and line drills of shapes the move dialog placed (by its float offsets) make the holes the same
// shapes make at the origin: the region's grid one hole per whole spacing of its extent (3 x 1 mm at
// (0.01, 20) at 0.1 mm gave 290 holes, not 300; 6 x 1.2 at (12.37, 33.3) 708, not 720), the line a hole
// at each end and one per whole spacing between, also where a float spacing's error added up over a
// long line lost the last hole (1000 mm at 0.1 mm gave 10000, not 10001). A rectangle drawn between
// corners typed far from the origin and moved in by the move dialog (its float less the far corner) keeps
// the rounding of where it was: 1.2 x 0.6 mm typed at x = 940.45 and moved to 0.01 gave 66 holes, not 72.
TEST(DrillCalc, MovedShapesAndLongLinesKeepTheirHoles) {
    const struct {
        double left, right, h, x, y; // typed corners (left, 0) and (right, h), moved to (x, y)
        float spacing;
        int holes;
    } regions[] = {{0, 3, 1, 0.01, 20, 0.1f, 300},
                   {0, 6, 1.2, 12.37, 33.3, 0.1f, 720},
                   {0, 6, 1.2, 0, 0, 0.1f, 720},
                   {0, 3, 1, 0, 0, 0.1f, 300},
                   {940.45, 941.65, 0.6, 0.01, 0, 0.1f, 72},
                   {940.45, 941.65, 0.6, 0.01, 0, 0.2f, 18},
                   {940.45, 941.65, 0.6, 0.01, 0, 0.3f, 8},
                   {350.12, 351.32, 0.6, 0.01, 0, 0.1f, 72},
                   {230.61, 231.81, 0.6, 0.01, 0, 0.1f, 72},
                   {1000.1, 1001.3, 0.6, 0.01, 0, 0.1f, 72}};
    for (const auto& c : regions) {
        Drill<CLaserDrillRegionPath> grid;
        grid.m_fSpacingX = grid.m_fSpacingY = c.spacing;
        grid.m_bInset = 0;
        CRingArray area;
        area.AddRectangle(CDPoint(c.left, 0), CDPoint(c.right, c.h), 0);
        area.MoveGraph((double)(float)c.x - c.left, (double)(float)c.y, 0);
        grid.Calc(1, area);
        EXPECT_EQ(grid.GetDrillPoints().GetSize(), c.holes)
            << c.right - c.left << " x " << c.h << " typed at " << c.left << ", at " << c.x << ", " << c.y;
    }
    // Drawn at the origin, moved far away and back.
    for (const double far : {350.12, 940.45, 1988.09}) {
        Drill<CLaserDrillRegionPath> grid;
        grid.m_fSpacingX = grid.m_fSpacingY = 0.1f;
        grid.m_bInset = 0;
        CRingArray area;
        area.AddRectangle(CDPoint(0, 0), CDPoint(1.2, 0.6), 0);
        area.MoveGraph((double)(float)far, 0, 0);
        area.MoveGraph(0 - (double)(float)far, 0, 0);
        area.MoveGraph((double)(float)0.01 - 0, 0, 0);
        grid.Calc(1, area);
        EXPECT_EQ(grid.GetDrillPoints().GetSize(), 72) << "out to " << far << " and back";
    }
    const struct {
        double length, x;
        float spacing;
        int holes;
    } lines[] = {{1000, 0, 0.1f, 10001}, {1000, 12.37, 0.1f, 10001}, {299.7, 940.45, 0.3f, 1000},
                 {299.69, 940.45, 0.3f, 999}, {10, 0, 1, 11}};
    for (const auto& c : lines) {
        Drill<CLaserDrillLinePath> spaced;
        spaced.m_nMode = 0, spaced.m_fSpacing = c.spacing;
        CRingArray line;
        line.AddLine(CDPoint(0, 0), CDPoint(c.length, 0));
        line.MoveGraph((double)(float)c.x, 0, 0);
        spaced.Calc(1, line);
        ASSERT_EQ(spaced.GetDrillPoints().GetSize(), c.holes) << c.length << " at " << c.x;
        EXPECT_NEAR(spaced.GetDrillPoints()[c.holes - 1].x - spaced.GetDrillPoints()[0].x,
                    (c.holes - 1) * std::strtod(std::to_string(c.spacing).c_str(), nullptr), 1e-6);
    }
}

// A part read from a drawing kept at its plan's coordinates: a 0.625 mm square whose corners lie at short
// decimals far out (446772.75, 131072.125, 70000.0625 mm), which a float could hold too. Its region drill
// holds the columns and rows of its digits: 62 a side at 0.01 mm and 20 at 0.03, where the float's shorter
// digits (446773.38 for 446773.375) gave 63 and 21, the extra column past the part's edge.
TEST(DrillCalc, APartAtFarShortDecimalsHoldsTheHolesOfItsDigits) {
    const struct {
        double x, y;
    } places[] = {{446772.75, 131072.125}, {131072.125, 70000.0625}, {70000.0625, 446772.75}, {0.75, 0.125}};
    const struct {
        float spacing;
        int side;
    } grids[] = {{0.01f, 62}, {0.03f, 20}};
    for (const auto& p : places)
        for (const auto& g : grids) {
            Drill<CLaserDrillRegionPath> grid;
            grid.m_fSpacingX = grid.m_fSpacingY = g.spacing;
            grid.m_bInset = 0;
            CRingArray area;
            area.AddRectangle(CDPoint(p.x, p.y), CDPoint(p.x + 0.625, p.y + 0.625), 0);
            grid.Calc(1, area);
            EXPECT_EQ(grid.GetDrillPoints().GetSize(), g.side * g.side) << p.x << ", " << p.y << " at " << g.spacing;
            for (INT_PTR i = 0; i < grid.GetDrillPoints().GetSize(); ++i) {
                const CDPoint h = grid.GetDrillPoints()[i];
                ASSERT_TRUE(h.x > p.x && h.x < p.x + 0.625 && h.y > p.y && h.y < p.y + 0.625) << h.x << ", " << h.y;
            }
        }
}

TEST(DrillStore, ParameterBlocksAndArchivesByVersion) {
    Drill<CLaserDrillRegionPath> src;
    src.m_fSpacingX = 2.5f, src.m_fSpacingY = 3.5f, src.m_bInset = 1, src.m_nGridMode = 1;
    src.m_nOnTheFly = 1, src.m_fBurstTime = 0.4f;
    pathtest::ScratchFile file("drill.para");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        src.SaveDesignToFile(f, 0);
    }
    std::vector<unsigned char> bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), (size_t)LASER_DRILL_REGION_BLOCK);
    Drill<CLaserDrillRegionPath> back;
    {
        CFile f(file.Path(), CFile::modeRead);
        EXPECT_EQ(back.ReadDesignToFile(f, 0), 1);
    }
    EXPECT_EQ(back.m_fSpacingY, 3.5f);
    EXPECT_EQ(back.m_nGridMode, 1);
    EXPECT_EQ(back.m_fBurstTime, 0.4f);

    // Older blocks: the fields of later versions are missing and the kind's own fields move up.
    struct Case {
        int version;
        size_t drop; // bytes the older block lacks
        float burst;
    } cases[] = {{100, 4 + 144 + 4 + 8, 0.2f}, {103, 48 + 8, 0.2f}, {105, 0, 0.4f}};
    for (const Case& c : cases) {
        std::vector<unsigned char> old(bytes.begin(), bytes.begin() + 164);
        std::memcpy(old.data(), &c.version, 4);
        if (c.version >= 101)
            old.insert(old.end(), bytes.begin() + 164, bytes.begin() + 168);
        if (c.version >= 105)
            old.insert(old.end(), bytes.begin() + 168, bytes.begin() + 312);
        else if (c.version >= 102)
            old.insert(old.end(), bytes.begin() + 168, bytes.begin() + 264);
        if (c.version >= 103)
            old.insert(old.end(), bytes.begin() + 312, bytes.begin() + 316);
        if (c.version >= 104)
            old.insert(old.end(), bytes.begin() + 316, bytes.begin() + 324);
        old.insert(old.end(), bytes.begin() + 324, bytes.end());
        EXPECT_EQ(old.size(), bytes.size() - c.drop) << c.version;
        file.SetBytes(old);
        Drill<CLaserDrillRegionPath> path;
        CFile f(file.Path(), CFile::modeRead);
        path.ReadDesignToFile(f, 0);
        EXPECT_EQ(path.m_fSpacingX, 2.5f) << c.version;
        EXPECT_EQ(path.m_bInset, 1) << c.version;
        EXPECT_EQ(path.m_fBurstTime, c.burst) << c.version;
    }

    // Archives: a version 217 record has no on-the-fly fields, a version 213 record no mode group index
    // and no length word either; the kind's fields follow in both.
    for (int docVersion : {217, 213}) {
        Drill<CLaserDrillLinePath> line;
        line.m_nMode = 0, line.m_fSpacing = 4;
        SetPoints(line, {{1, 2}, {3, 4}});
        pathtest::ScratchFile ar("drill.ar");
        {
            CFile f(ar.Path(), CFile::modeCreate | CFile::modeWrite);
            CArchive out(&f, CArchive::store);
            // The base record as a document of that version holds it.
            out << (int)0 << (int)1 << (int)-1 << 0.0 << 0.0 << (int)2 << (int)0;
            if (docVersion >= 215)
                out << (int)0;
            CWordArray keys;
            keys.Serialize(out);
            out << (int32_t)0 << (int32_t)80 << 30.0f;
            tagLASERPOWERCURVE curve{};
            out.Write(&curve, sizeof(curve));
            out << (int32_t)1 << 0.0f << 100.0f << 1.5f << (int32_t)2 << 1.0 << 2.0 << 3.0 << 4.0;
            if (docVersion >= 214)
                out << (int32_t)0;
            if (docVersion >= 216)
                out << 0.5f;
            out << (int32_t)0 << 4.0f;
            out.Close();
        }
        Drill<CLaserDrillLinePath> read;
        read.m_nOnTheFly = 7;
        CFile f(ar.Path(), CFile::modeRead);
        CArchive in(&f, CArchive::load);
        read.ReadEle(nullptr, in, 1, docVersion);
        EXPECT_EQ(read.GetDrillPoints().GetSize(), 2);
        EXPECT_EQ(read.m_fHoleDiameter, 1.5f);
        EXPECT_EQ(read.m_nMode, 0);
        EXPECT_EQ(read.m_fSpacing, 4.0f);
        EXPECT_EQ(read.m_nOnTheFly, 7); // kept from before
    }
}

TEST(DrillStore, NegativeHoleCountIsABadArchive) {
    pathtest::ScratchFile ar("drill.bad");
    {
        CFile f(ar.Path(), CFile::modeCreate | CFile::modeWrite);
        CArchive out(&f, CArchive::store);
        out << (int)0 << (int)1 << (int)-1 << 0.0 << 0.0 << (int)2 << (int)0 << (int)0;
        CWordArray keys;
        keys.Serialize(out);
        out << (int32_t)0 << (int32_t)80 << 30.0f;
        tagLASERPOWERCURVE curve{};
        out.Write(&curve, sizeof(curve));
        out << (int32_t)1 << 0.0f << 100.0f << 1.5f << (int32_t)-1 << 1.0 << 2.0;
        out.Close();
    }
    Drill<CLaserDrillPointPath> path;
    CFile f(ar.Path(), CFile::modeRead);
    CArchive in(&f, CArchive::load);
    int cause = -1;
    try {
        path.ReadEle(nullptr, in, 1, 218);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::badIndex);
}

TEST(DrillFactory, KindCodesFiveToSeven) {
    for (int kind :
         {DESIGN_PATH_LASER_DRILL_POINT, DESIGN_PATH_LASER_DRILL_LINE, DESIGN_PATH_LASER_DRILL_REGION}) {
        CBasePath* path = CPathManager::CreateDesignPath(kind);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetDesignPathType(), kind);
        CBasePath* copy = path->CreateNew();
        EXPECT_EQ(copy->GetDesignPathType(), kind);
        delete copy;
        delete path;
    }
}

} // namespace

namespace {

// A whole job of a cut path and a drill path through the path manager, walked record by record and
// replayed by the simulation.
class KindJob : public devicetest::DeviceHostTest {};

class JobCut : public CLaserCutPath {
public:
    JobCut() : CLaserCutPath(1, 0) {
        SetLayerID(1);
        m_fSpeed = 40;
        m_nMaxPower = 60;
        m_fCurveTol = 0.01f;
    }
};

TEST_F(KindJob, CutAndDrillPathsMakeACompleteJob) {
    OpenUsb();
    CPathManager manager;
    auto* cut = new JobCut;
    CDPointArray sq;
    for (CDPoint p : {CDPoint(10, 10), CDPoint(40, 10), CDPoint(40, 40), CDPoint(10, 40)})
        sq.Add(p);
    cut->GetCutRings().AddPolygon(sq);
    cut->GetCutRings().AddEllipse(CDPoint(25, 25), 5, 3, 0);
    manager.AddNewPath(cut);
    auto* drill = new Drill<CLaserDrillPointPath>;
    drill->ResetEleID(2);
    drill->SetLayerID(1);
    drill->m_nMaxPower = 50;
    SetPoints(*drill, {{60, 20}, {70, 20}});
    manager.AddNewPath(drill);

    const std::string path = m_folder + "/kinds.dat";
    CFile file;
    ASSERT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
    CWordArray eleIds, colours;
    eleIds.Add(1), eleIds.Add(2);
    CString layers("1"), header("job"), spare;
    C3DDPoint start;
    CDRect job(0, 0, 200, 100), used;
    int maxPower = 0, maxCut = 0, maxSweep = 0;
    const long result = manager.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start,
                                               job, used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
    ASSERT_GT(result, 0);
    EXPECT_EQ(LaserStimulateOut(file), (ULONG)result);
    file.Close();
    const std::vector<BYTE> bytes = devicetest::FileBytes(path);
    const devicetest::JobWalk walk = devicetest::WalkJob(bytes, CTRL_USB_LASER_START);
    ASSERT_NE(walk.endAt, 0u);
    EXPECT_TRUE(walk.checkMatches);
    int headers = 0, ends = 0;
    for (const auto& rec : walk.records) {
        uint16_t w0;
        std::memcpy(&w0, &rec, 2);
        headers += w0 == 0x8007, ends += w0 == 0x8008;
    }
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(maxPower, 153); // 60 % of the cut path
}

} // namespace

namespace {

TEST(DrillDraw, HoleCirclesInEntryFive) {
    pathtest::DrawProbe probe(80, 80);
    Drill<CLaserDrillPointPath> path;
    SetPoints(path, {{2, 2}, {6, 2}, {10, 2}});
    path.Draw(&probe.dc, &probe.out, CDRect(-5, -5, 15, 15), *probe.colours, 0, 0);
    EXPECT_GE(probe.StrokesIn(RGB(255, 255, 0)), 3);
    EXPECT_EQ(probe.Lines(), probe.StrokesIn(RGB(255, 255, 0)));
}

} // namespace
