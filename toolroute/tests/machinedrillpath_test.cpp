// The router drill paths: the hole pattern (circles out to the hole's edge, the plunge of a wide or
// widthless tool) against golden G-code, the holes of each kind, drawing, parameter blocks and archives.
#include "drawprobe.h"
#include "machinedrillpath.h"
#include "routertestkit.h"

#include "winport/globalmem.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>

using namespace pathtest;

namespace {

const CDRect kJob(0, 0, 100, 50);

template <class Path> void SetUpDrill(Keyed<Path>& path, double toolWidth, float hole, float para) {
    path.GetToolPara() = FlatTool(toolWidth);
    path.m_fHoleDiameter = hole;
    path.Depth() = 2;
    path.DepthPara() = para;
    path.Speed() = 10;
    path.Direction() = 1;
}

// The radius of every circle of the pattern: each circle starts at (h, 0) after the centre.
std::vector<double> CircleStarts(C3DPointArray& pattern) {
    std::vector<double> radii;
    for (INT_PTR i = 1; i < pattern.GetSize(); i++)
        if (pattern[i].y == 0 && pattern[i].x > 0 && (i == 1 || pattern[i - 1] != pattern[i]) &&
            (radii.empty() || std::fabs(pattern[i].x - radii.back()) > 1e-9))
            radii.push_back(pattern[i].x);
    return radii;
}

void MarkPoint(CRingArray& rings, double x, double y) {
    rings.AddPoint(CDPoint(x, y));
}

} // namespace

TEST(MachineDrillPath, HolePatternGolden) {
    // Hole 10, tool half width 1.5, depth parameter 0.5: the centre, then circles of 0.5, 1.5, 2.5 and
    // 3.5; the last reaches the edge (3.5 + 1.5 = 5).
    Keyed<CMachineDrillPointPath> path(1, 0);
    SetUpDrill(path, 3, 10, 0.5f);
    CRingArray rings;
    MarkPoint(rings, 20, 10);
    path.Calc(1, rings);
    C3DPointArray& pattern = path.GetPattern();
    ASSERT_GT(pattern.GetSize(), 1);
    EXPECT_EQ(pattern[0], C3DDPoint(0, 0, 2));
    const std::vector<double> radii = CircleStarts(pattern);
    ASSERT_EQ(radii.size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(radii[i], 0.5 + i, 1e-6);
    for (INT_PTR i = 1; i < pattern.GetSize(); i++) {
        EXPECT_EQ(pattern[i].z, 2.0);
        EXPECT_LE(std::hypot(pattern[i].x, pattern[i].y), 3.5 + 1e-9);
    }
    ExpectGolden(TextOutput(path, 1, kJob), "drill_hole10.nc");

    // A tool as wide as the hole, and a tool without width: the plunge alone.
    struct Case {
        const char* what;
        double toolWidth;
    } plunges[] = {{"wide tool", 9.99999}, {"no width", 0}};
    for (const Case& c : plunges) {
        Keyed<CMachineDrillPointPath> plunge(1, 0);
        SetUpDrill(plunge, c.toolWidth, 10, 0.5f);
        plunge.Calc(1, rings);
        ASSERT_EQ(plunge.GetPattern().GetSize(), 1) << c.what;
        ExpectGolden(TextOutput(plunge, 1, kJob), "drill_plunge.nc");
    }
    // Direction choice 0 runs every circle the other way round.
    Keyed<CMachineDrillPointPath> reverse(1, 0);
    SetUpDrill(reverse, 3, 10, 0.5f);
    reverse.Direction() = 0;
    reverse.Calc(1, rings);
    ASSERT_EQ(reverse.GetPattern().GetSize(), pattern.GetSize());
    EXPECT_NEAR(reverse.GetPattern()[3].y, -pattern[3].y, 1e-6);
}

TEST(MachineDrillPath, HolesOfEachKind) {
    struct Case {
        const char* what;
        int mode;
        float spacing;
        bool open;
        int holes;
    } cases[] = {
        {"spacing 1 on a line of 10", 0, 1, true, 11},
        {"nodes of a square", 1, 1, false, 4},
        {"nodes of an open polyline of three segments", 1, 1, true, 4},
        // Laid at the least drill spacing, 0.1 mm.
        {"spacing 0", 0, 0, true, 101},
        {"negative spacing", 0, -1, true, 101},
    };
    for (const Case& c : cases) {
        Keyed<CMachineDrillLinePath> path(1, 0);
        SetUpDrill(path, 1, 2, 0.2f);
        path.m_nMode = c.mode;
        path.m_fSpacing = c.spacing;
        CRingArray rings;
        CDPointArray pts;
        if (c.mode == 0) {
            pts.Add(CDPoint(0, 0));
            pts.Add(CDPoint(10, 0));
            rings.AddPolyline(pts);
        } else if (c.open) {
            for (CDPoint p : {CDPoint(0, 0), CDPoint(5, 0), CDPoint(5, 5), CDPoint(10, 5)})
                pts.Add(p);
            rings.AddPolyline(pts);
        } else {
            AddSquare(rings, 0, 0, 10);
        }
        path.Calc(1, rings);
        EXPECT_EQ(path.GetDrillPoints().GetSize(), c.holes) << c.what;
        EXPECT_EQ(path.Keys().GetSize(), c.holes) << c.what;
        EXPECT_EQ(path.GetMaxKeyID(), c.holes ? MACHINE_DRILL_KEY : 0) << c.what;
    }
    // The region kind lays its grid inside the area; the point kind keeps its holes for other rings.
    Keyed<CMachineDrillRegionPath> region(1, 0);
    SetUpDrill(region, 1, 2, 0.2f);
    region.m_fSpacingX = region.m_fSpacingY = 5;
    CRingArray square;
    AddSquare(square, 0, 0, 20);
    region.Calc(1, square);
    EXPECT_EQ(region.GetDrillPoints().GetSize(), 16);
    Keyed<CMachineDrillPointPath> point(1, 0);
    SetUpDrill(point, 1, 2, 0.2f);
    CRingArray mark;
    MarkPoint(mark, 3, 4);
    point.Calc(1, mark);
    point.Calc(1, square);
    ASSERT_EQ(point.GetDrillPoints().GetSize(), 1);
    EXPECT_EQ(point.GetDrillPoints()[0], CDPoint(3, 4));
    double zMin = 7, zMax = 7;
    const CDRect range = point.GetOutRange(zMin, zMax);
    EXPECT_EQ(range.left, 2);
    EXPECT_EQ(range.bottom, 5);
    EXPECT_EQ(zMin, 7); // left as it was
    // Every hole is written with key id 1 only; nothing with key id 0.
    EXPECT_EQ(CountLines(TextOutput(region, 1, kJob), "G00"), 16 * 2);
    EXPECT_TRUE(TextOutput(region, 0, kJob).empty());
}

// At a fixed spacing a closed ring is drilled once at its start, also when its length is a multiple of the
// spacing; an open polyline keeps a hole at each end.
TEST(MachineDrillPath, ClosedRingsDrilledOnceAtTheirStart) {
    struct Case {
        const char* what;
        bool closed;
        float spacing;
        int holes;
    } cases[] = {
        {"40 x 20 rectangle at 2.5 (a multiple)", true, 2.5f, 48},
        {"40 x 20 rectangle at 7", true, 7, 18},
        {"three sides of it, open, at 2.5", false, 2.5f, 33},
    };
    for (const Case& c : cases) {
        Keyed<CMachineDrillLinePath> path(1, 0);
        SetUpDrill(path, 1, 2, 0.2f);
        path.m_nMode = 0;
        path.m_fSpacing = c.spacing;
        CRingArray rings;
        if (c.closed) {
            rings.AddRectangle(CDPoint(0, 0), CDPoint(40, 20), 0);
        } else {
            CDPointArray pts;
            for (CDPoint p : {CDPoint(0, 20), CDPoint(0, 0), CDPoint(40, 0), CDPoint(40, 20)})
                pts.Add(p);
            rings.AddPolyline(pts);
        }
        path.Calc(1, rings);
        const CArray<CDPoint, CDPoint>& holes = path.GetDrillPoints();
        ASSERT_EQ(holes.GetSize(), c.holes) << c.what;
        for (INT_PTR i = 0; i < holes.GetSize(); i++)
            for (INT_PTR j = i + 1; j < holes.GetSize(); j++)
                EXPECT_GT(std::hypot(holes[i].x - holes[j].x, holes[i].y - holes[j].y), 1) << c.what;
        if (!c.closed) {
            EXPECT_EQ(holes[0], CDPoint(0, 20)) << c.what;
            EXPECT_EQ(holes[holes.GetSize() - 1], CDPoint(40, 20)) << c.what;
        }
    }
}

TEST(MachineDrillPath, DrawingNeedsAPattern) {
    Keyed<CMachineDrillPointPath> path(1, 0);
    SetUpDrill(path, 1, 4, 0.5f);
    DrawProbe probe(200, 200);
    path.Draw(&probe.dc, &probe.out, CDRect(-5, -5, 40, 40), *probe.colours, 0, 1);
    EXPECT_EQ(probe.Lines(), 0);
    EXPECT_TRUE(probe.Texts().empty()); // not even the order number
    CRingArray mark;
    MarkPoint(mark, 10, 10);
    path.Calc(1, mark);
    path.Draw(&probe.dc, &probe.out, CDRect(-5, -5, 40, 40), *probe.colours, 0, 0);
    EXPECT_GE(probe.StrokesIn(RGB(255, 255, 0)), 3); // pattern, cross lines, circle in colour entry 5
}

TEST(MachineDrillPath, BlocksAndArchivesRoundTrip) {
    struct Case {
        const char* what;
        CBasePath* path;
        size_t block;
    };
    auto* point = new Keyed<CMachineDrillPointPath>(1, 3);
    auto* line = new Keyed<CMachineDrillLinePath>(1, 3);
    auto* region = new Keyed<CMachineDrillRegionPath>(1, 3);
    SetUpDrill(*point, 1, 4, 0.5f);
    SetUpDrill(*line, 1, 4, 0.5f);
    SetUpDrill(*region, 1, 4, 0.5f);
    line->m_nMode = 0;
    line->m_fSpacing = 2.5f;
    region->m_fSpacingX = 3;
    region->m_fSpacingY = 4;
    region->m_bInset = 1;
    region->m_nGridMode = 1;
    CRingArray square;
    AddSquare(square, 0, 0, 20);
    line->Calc(1, square);
    region->Calc(1, square);
    CRingArray mark;
    MarkPoint(mark, 3, 4);
    point->Calc(1, mark);
    std::unique_ptr<CBasePath> owned[] = {std::unique_ptr<CBasePath>(point), std::unique_ptr<CBasePath>(line),
                                          std::unique_ptr<CBasePath>(region)};
    Case cases[] = {{"point", point, 152}, {"line", line, 160}, {"region", region, 168}};
    for (Case& c : cases) {
        ScratchFile file("drill.blk");
        {
            CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
            EXPECT_EQ(c.path->SaveDesignToFile(f, 100), 1);
        }
        const auto block = file.Bytes();
        ASSERT_EQ(block.size(), c.block) << c.what;
        std::unique_ptr<CBasePath> read(CPathManager::CreateDesignPath(c.path->GetDesignPathType()));
        {
            CFile f(file.Path(), CFile::modeRead);
            EXPECT_EQ(read->ReadDesignToFile(f, 100), 1);
        }
        ScratchFile again("drill2.blk");
        {
            CFile f(again.Path(), CFile::modeCreate | CFile::modeWrite);
            read->SaveDesignToFile(f, 100);
        }
        EXPECT_EQ(again.Bytes(), block) << c.what;

        const auto stored = Stored([&](CArchive& ar) { c.path->WriteEle(ar); });
        std::unique_ptr<CBasePath> loaded(CPathManager::CreateDesignPath(c.path->GetDesignPathType()));
        Loaded(stored, [&](CArchive& ar) { loaded->ReadEle(nullptr, ar, 1, 220); });
        EXPECT_EQ(Stored([&](CArchive& ar) { loaded->WriteEle(ar); }), stored) << c.what;
        // The archive keeps the pattern's x and y; every point reads back at the total depth.
        EXPECT_EQ(TextOutput(*loaded, 1, kJob), TextOutput(*c.path, 1, kJob)) << c.what;
        // A copy through CreateNew and CopyDataToDst writes the same job.
        std::unique_ptr<CBasePath> copy(c.path->CreateNew());
        c.path->CopyDataToDst(copy.get());
        EXPECT_EQ(TextOutput(*copy, 1, kJob), TextOutput(*c.path, 1, kJob)) << c.what;
    }
    // A negative hole count is a damaged archive.
    auto stored = Stored([&](CArchive& ar) { point->WriteEle(ar); });
    const size_t countAt = stored.size() - 4 - 16 * (size_t)point->GetPattern().GetSize() - 4 - 16;
    const int32_t negative = -1;
    std::memcpy(stored.data() + countAt, &negative, 4);
    Keyed<CMachineDrillPointPath> broken;
    bool thrown = false;
    try {
        Loaded(stored, [&](CArchive& ar) { broken.ReadEle(nullptr, ar, 1, 220); });
    } catch (CArchiveException* e) {
        thrown = e->m_cause == CArchiveException::badIndex;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

// A drawing stored by an earlier version holds a hole pattern worked out on the binary values of its float
// fields (a 1.1 mm tool's first circle at 0.550000011920929): a point of it on a half of a plotter unit
// was written a unit off. Read, the pattern the fields give today is cut; the drawing is saved with the
// points it was read with until the path is worked out again. A pattern the fields do not give is cut as
// it was stored.
TEST(MachineDrillPath, StoredPatternOfBinaryFieldsCutsAsToday) {
    Keyed<CMachineDrillPointPath> made(1, 3);
    SetUpDrill(made, 1.1, 2.3f, 0.3f);
    CRingArray mark;
    MarkPoint(mark, 7.7, 3.3);
    made.Calc(1, mark);
    const auto today = Stored([&](CArchive& ar) { made.WriteEle(ar); });
    // The same record with the pattern moved as the binary fields moved it: every coordinate of every
    // point a float's rounding error out (x and y at 16 bytes each, the pattern last but its own fields).
    const size_t points = (size_t)made.GetPattern().GetSize(), first = today.size() - 16 * points;
    auto shifted = [&](double by) {
        std::vector<unsigned char> bytes = today;
        for (size_t k = 0; k < 2 * points; ++k) {
            double v;
            std::memcpy(&v, bytes.data() + first + 8 * k, 8);
            v += v > 0 ? by : v < 0 ? -by : 0;
            std::memcpy(bytes.data() + first + 8 * k, &v, 8);
        }
        return bytes;
    };
    for (double by : {1.2e-8, 1e-3}) {
        SCOPED_TRACE(by);
        const auto stored = shifted(by);
        ASSERT_NE(stored, today);
        Keyed<CMachineDrillPointPath> read;
        Loaded(stored, [&](CArchive& ar) { read.ReadEle(nullptr, ar, 1, 220); });
        EXPECT_EQ(Stored([&](CArchive& ar) { read.WriteEle(ar); }), stored);
        if (by < MACHINE_DRILL_PATTERN_SLACK) {
            EXPECT_EQ(TextOutput(read, 1, kJob, TextSettings(TEXTFILE_GCODE, 12)),
                      TextOutput(made, 1, kJob, TextSettings(TEXTFILE_GCODE, 12)));
            for (int units : {254, 1000, 1016}) {
                tagTEXTFILECFGTYPE hpgl = TextSettings(TEXTFILE_HPGL_3D);
                hpgl.nHPGLUnits = units;
                EXPECT_EQ(TextOutput(read, 1, kJob, hpgl), TextOutput(made, 1, kJob, hpgl)) << units;
            }
        } else {
            EXPECT_NE(TextOutput(read, 1, kJob, TextSettings(TEXTFILE_GCODE, 12)),
                      TextOutput(made, 1, kJob, TextSettings(TEXTFILE_GCODE, 12)));
            EXPECT_DOUBLE_EQ(read.GetPattern()[1].x, made.GetPattern()[1].x + by);
        }
        // Worked out again, the path stores today's pattern (both paths were written as jobs, which set the
        // depth per pass of a path cut in one pass).
        read.Calc(1, mark);
        EXPECT_EQ(Stored([&](CArchive& ar) { read.WriteEle(ar); }),
                  Stored([&](CArchive& ar) { made.WriteEle(ar); }));
    }
}

// One hole's pattern is bounded by what holds it, counted before it is worked out: its points in the
// machine's memory (at the bytes a point takes while the job is written) and its count in the signed 32-bit
// word a drawing keeps it in. A 2000 mm hole with a 1 mm tool (some 1.5 million points) is worked out on a
// machine of 4 GB and refused on one of 100 MB; a 1234 mm hole with a 0.01 mm tool (tens of millions) is
// refused on 4 GB; a 10000 mm hole with a 0.01 mm tool, its circles 0.001 mm apart (billions), is refused
// by the word on any machine. Each refusal names the hole diameter, the tool and the count, and leaves the plunge.
TEST(MachineDrillPath, AHolesPatternIsBoundedByTheMemoryAndTheWordItIsHeldIn) {
    struct Case {
        float hole;
        double tool;
        float para;
        unsigned long long memory;
        const char* why; // null: worked out
    } const cases[] = {
        {2000, 1, 0.5f, 4ull << 30, nullptr},
        {2000, 1, 0.5f, 100ull << 20, "of memory of this machine"},
        {1234, 0.01, 0, 4ull << 30, "of memory of this machine"},
        {10000, 0.01, 0.004f, 1ull << 40, "more than the 2147483647 a drawing counts a hole's points in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hole) + " mm hole, " + std::to_string(c.tool) + " mm tool, " +
                     std::to_string(c.memory) + " bytes");
        winport::SetFakePhysicalMemory(c.memory);
        Keyed<CMachineDrillPointPath> path(1, 0);
        SetUpDrill(path, c.tool, c.hole, c.para);
        CRingArray rings;
        rings.AddPoint(CDPoint(0, 0));
        const CString why = path.HolePatternMissing();
        path.Calc(1, rings);
        if (!c.why) {
            EXPECT_TRUE(why.IsEmpty()) << (const char*)why;
            EXPECT_GT(path.GetPattern().GetSize(), 1000000); // past the million a hole was once held to
            continue;
        }
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << (const char*)why;
        char named[96];
        std::snprintf(named, sizeof named, "its hole diameter of %g mm with a tool %g mm wide takes ", c.hole,
                      c.tool);
        EXPECT_EQ(std::string(why).rfind(named, 0), 0u) << (const char*)why;
        EXPECT_NE(std::string(why).find(" points a hole"), std::string::npos) << (const char*)why;
        EXPECT_EQ(path.GetPattern().GetSize(), 1); // the plunge alone: nothing more was worked out
        EXPECT_EQ(path.StoredRangesMissing(), why);
    }
    winport::SetFakePhysicalMemory(0);
}

// The memory a pattern is held against, as the layer reports it: the machine's physical memory, what can be
// had now within it, the swap beside it; a record of the wrong length is refused; a fake machine's is its.
TEST(GlobalMemoryStatus, ReportsTheMachinesMemory) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status - 1;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys,
              (DWORDLONG)sysconf(_SC_PHYS_PAGES) * (DWORDLONG)sysconf(_SC_PAGESIZE));
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GT(status.ullTotalVirtual, 0u);
    winport::SetFakePhysicalMemory(100ull << 20);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys, 100ull << 20);
    winport::SetFakePhysicalMemory(0);
}
