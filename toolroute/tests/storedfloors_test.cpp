// A drawing (or a template, or a path copied) that stores, in a field a path's calculation flattens, steps or
// lays with, a value no calculation can use: each such field of every path kind is laid at its least value
// on every road that reads it (calculation, preview, USB and network output), while the drawing keeps the
// value it stores byte for byte. A length or angle that is no finite number is laid as none.
#include "../../beamrate/tests/memfile.h"
#include "../../beamrate/tests/testdevice.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagelasermodeset.h" // before the mode test kit, which names the mode file
#include "modetestkit.h"
#include "pathfloors.h"
#include "pathmanager.h"
#include "pathtestkit.h"
#include "routertestkit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace modetest;
constexpr int kEle = 7;

// The path's network job after the job head.
std::vector<uint8_t> NetJob(CBasePath& path) {
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA speed = TestNetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    VectorFile file;
    CString name("net");
    CDRect job(0, 0, 100, 100);
    NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0, nullptr, name);
    const size_t start = file.data.size();
    SetInitToolDrct();
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 100, 0);
    path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job);
    return std::vector<uint8_t>(file.data.begin() + (long)start, file.data.end());
}

// The element: a 20 mm square and a 10 mm round circle.
void Shape(CRingArray& rings) {
    CDPointArray square;
    for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
        square.Add(p);
    rings.AddPolygon(square);
    rings.AddEllipse(CDPoint(60, 60), 10, 10, 0);
}

// A field of a path kind, set as a drawing would store it.
struct Field {
    std::string name;
    std::function<void(CBasePath&, float)> set;
    std::function<float(CBasePath&)> get;
};

template <class Base, class Owner, class T> Field MakeField(const char* name, T Owner::*m) {
    return {name, [m](CBasePath& p, float v) { dynamic_cast<Base&>(p).*m = (T)v; },
            [m](CBasePath& p) { return (float)(dynamic_cast<Base&>(p).*m); }};
}
// The field member of kind Base (declared there or in a base of it), reached as a kind's own code reaches it.
#define FIELD(Base, member)                                                                                  \
    MakeField<Base>(#member, [] {                                                                            \
        struct R : Base {                                                                                    \
            static auto P() { return &R::member; }                                                           \
        };                                                                                                   \
        return R::P();                                                                                       \
    }())

void CalcOnShape(CBasePath& path) {
    CRingArray rings;
    // A drill's holes at 0.1 mm stay few on a 2 mm square.
    if (dynamic_cast<CLaserDrillPointPath*>(&path) || dynamic_cast<CMachineDrillPointPath*>(&path))
        rings.AddRectangle(CDPoint(10, 10), CDPoint(12, 12), 0);
    else
        Shape(rings);
    path.ResetEleID(kEle);
    path.Calc(kEle, rings);
}

// The calculated path's jobs: laser, its USB and network jobs; router, its text job for each region.
std::string Jobs(CBasePath& path) {
    std::string s;
    if (path.IsLaserPath()) {
        auto u = PathJob().Of(path);
        auto n = NetJob(path);
        s.assign(u.begin(), u.end());
        s += "|";
        s.append(n.begin(), n.end());
    } else {
        for (int key = 0; key < 4; ++key)
            s += pathtest::TextOutput(path, key, CDRect(0, 0, 100, 100));
    }
    return s;
}

class StoredFloorsTest : public ModeFolderTest {
protected:
    // A drawing of the one path with the field stored at value.
    static std::unique_ptr<CPathManager> Drawing(CBasePath* path, const Field& field, float value) {
        field.set(*path, value);
        auto drawing = std::make_unique<CPathManager>();
        drawing->AddNewPath(path);
        return drawing;
    }
};

// The drawing of the one path saved and opened again, with the bytes it was saved as.
std::unique_ptr<CPathManager> SavedAndOpened(CPathManager& drawing,
                                             std::vector<unsigned char>* bytes = nullptr) {
    constexpr int kDrawingVersion = 219;
    drawing.KeepModeGroups();
    const std::vector<unsigned char> stored = pathtest::Stored([&](CArchive& ar) {
        drawing.WriteEle(ar, kEle);
        drawing.WriteLaserModeInfo(ar);
    });
    if (bytes)
        *bytes = stored;
    auto opened = std::make_unique<CPathManager>();
    pathtest::Loaded(stored, [&](CArchive& ar) {
        opened->ReadEle(ar, kEle, kDrawingVersion);
        opened->ReadLaserModeInfo(ar, kDrawingVersion);
    });
    EXPECT_EQ(opened->RestoreLaserModes(), 0);
    return opened;
}

// A path kind with one field some calculation flattens, steps or lays with, and the least value it is laid
// at; make gives the path with its other parameters set.
struct FloorCase {
    const char* kind;
    std::function<CBasePath*()> make;
    Field field;
    float least;
    bool below = false; // every value below the least is laid at it (a tolerance or a step), not only nothing
    bool none = false;  // a length or angle: only no finite number is laid as none (least 0)
    float negative = -1.0f; // a value below 0 that lays nothing (a hole's diameter is either sign)
};

// A laser cut at 80 % and 100 mm/s, curves flattened to 0.01 mm, with the case's own settings.
std::function<CBasePath*()> LaserCut(std::function<void(tagLASERCUTPARA&)> own) {
    return [own] {
        auto* p = new CLaserCutPath(kEle, 1);
        tagLASERCUTPARA b{};
        p->GetParaBlock(b);
        b.nMaxPower = 80;
        b.fSpeed = 100;
        b.fCurveTol = 0.01f;
        own(b);
        p->SetParaBlock(b);
        return p;
    };
}

std::vector<FloorCase> FloorCases() {
    const auto cut = [](int side) {
        return LaserCut([side](tagLASERCUTPARA& b) {
            b.nCutPos = side;
            b.fTrailLength = side == 3 ? 1.0f : 0.0f;
        });
    };
    // A cut outside the contours, compensated, with straight leads at an angle.
    const auto leads = LaserCut([](tagLASERCUTPARA& b) {
        b.nCutPos = 0;
        b.bCompensate = 1;
        b.fCompDist = 0.1f;
        b.nEntryStyle = b.nExitStyle = LEAD_LINE;
        b.fEntryLength = b.fExitLength = 2;
        b.fEntryAngle = b.fExitAngle = 45;
    });
    // A cut on the contours with an overcut and a trailing-tool offset; and one cut in dashes.
    const auto overcut = LaserCut([](tagLASERCUTPARA& b) {
        b.nCutPos = 2;
        b.fCloseComp = 1;
        b.bTrailOffset = 1;
        b.fTrailLength = 1;
        b.fSwivelAngle = 30;
    });
    // A cut on the contours with its corners rounded at 1 mm.
    const auto rounded = LaserCut([](tagLASERCUTPARA& b) {
        b.nCutPos = 2;
        b.bCornerRound = 1;
        b.fCornerRadius = 1;
    });
    const auto dashed = LaserCut([](tagLASERCUTPARA& b) {
        b.nCutPos = 2;
        b.bDashCut = 1;
        b.fDashLength = 2;
        b.fGapLength = 1;
    });
    const auto routerCut = [] {
        auto* p = new pathtest::Keyed<CMachineCutPath>(kEle, 1);
        p->Depth() = 2;
        p->Speed() = 30;
        p->GetToolPara() = pathtest::FlatTool(1);
        FIELD(CMachineCutPath, m_fOverlap).set(*p, 1);
        return p;
    };
    const auto routerCut25 = [] {
        auto* p = new pathtest::Keyed<CMachine25CutPath>(kEle, 1);
        p->Depth() = 2;
        p->Speed() = 30;
        p->GetToolPara() = pathtest::ConeTool(60, 0.2, 6);
        return p;
    };
    const auto laserSweep = [] {
        auto* p = new CLaserSweepPath(kEle, 1);
        p->MaxPower() = 80;
        p->Speed() = 100;
        p->m_fSweepAngle = 30;
        return p;
    };
    const auto laserLine = [] {
        auto* p = new CLaserDrillLinePath(kEle, 1);
        p->SetMaxPower(80);
        p->SetLaserSpeed(100);
        p->HoleDiameter() = 0.5f;
        p->m_nMode = 0;
        return p;
    };
    const auto laserRegion = [] {
        auto* p = new CLaserDrillRegionPath(kEle, 1);
        p->SetMaxPower(80);
        p->SetLaserSpeed(100);
        p->HoleDiameter() = 0.5f;
        p->m_fSpacingX = p->m_fSpacingY = 2;
        return p;
    };
    const auto routerSweep = [] {
        auto* p = new pathtest::Keyed<CMachineSweepPath>(kEle, 1);
        p->Depth() = 1;
        p->Speed() = 30;
        p->GetToolPara() = pathtest::FlatTool(1);
        p->m_fSweepAngle = 30;
        return p;
    };
    const auto routerLine = [] {
        auto* p = new pathtest::Keyed<CMachineDrillLinePath>(kEle, 1);
        p->Depth() = 1;
        p->Speed() = 30;
        p->GetToolPara() = pathtest::FlatTool(1);
        p->m_nMode = 0;
        return p;
    };
    const auto routerRegion = [] {
        auto* p = new pathtest::Keyed<CMachineDrillRegionPath>(kEle, 1);
        p->Depth() = 1;
        p->Speed() = 30;
        p->GetToolPara() = pathtest::FlatTool(1);
        p->m_fSpacingX = p->m_fSpacingY = 5;
        return p;
    };
    // A router cut in passes of 0.5 mm to its 2 mm.
    const auto routerPasses = [routerCut] {
        CBasePath* p = routerCut();
        FIELD(CMachineCutPath, m_bLayered).set(*p, 1);
        FIELD(CMachineCutPath, m_fLayerDepth).set(*p, 0.5f);
        return p;
    };
    // A laser region drill whose grid lies in the area shrunk by the hole size; a router one of 3 mm holes.
    const auto laserInset = [laserRegion] {
        CLaserDrillRegionPath* p = laserRegion();
        p->m_bInset = 1;
        return p;
    };
    const auto routerHoles = [routerRegion] {
        auto* p = routerRegion();
        p->m_fSpacingX = p->m_fSpacingY = 1; // holes on the drills' 2 mm square
        FIELD(CMachineDrillRegionPath, m_fHoleDiameter).set(*p, 3);
        return p;
    };
    return {
        {"laser cut", cut(0), FIELD(CLaserCutPath, m_fCurveTol), CURVE_TOLERANCE_FLOOR.least, true},
        {"laser cut on the contour", cut(2), FIELD(CLaserCutPath, m_fCurveTol), CURVE_TOLERANCE_FLOOR.least,
         true},
        {"laser rotary cut", cut(3), FIELD(CLaserCutPath, m_fCurveTol), CURVE_TOLERANCE_FLOOR.least, true},
        {"laser sweep", laserSweep, FIELD(CLaserSweepPath, m_fLineSpace), SWEEP_LINE_SPACING_FLOOR.least},
        {"laser line drill", laserLine, FIELD(CLaserDrillLinePath, m_fSpacing),
         LINE_DRILL_SPACING_FLOOR.least},
        {"laser region drill columns", laserRegion, FIELD(CLaserDrillRegionPath, m_fSpacingX),
         REGION_COLUMN_SPACING_FLOOR.least},
        {"laser region drill rows", laserRegion, FIELD(CLaserDrillRegionPath, m_fSpacingY),
         REGION_ROW_SPACING_FLOOR.least},
        {"router cut", routerCut, FIELD(CMachineCutPath, m_fStep), ROUTER_STEP_FLOOR.least, true},
        {"router 2.5D cut", routerCut25, FIELD(CMachine25CutPath, m_fStep), ROUTER_STEP_FLOOR.least, true},
        {"router sweep", routerSweep, FIELD(CMachineSweepPath, m_fLineSpace), SWEEP_LINE_SPACING_FLOOR.least},
        {"router line drill", routerLine, FIELD(CMachineDrillLinePath, m_fSpacing),
         LINE_DRILL_SPACING_FLOOR.least},
        {"router region drill columns", routerRegion, FIELD(CMachineDrillRegionPath, m_fSpacingX),
         REGION_COLUMN_SPACING_FLOOR.least},
        {"router region drill rows", routerRegion, FIELD(CMachineDrillRegionPath, m_fSpacingY),
         REGION_ROW_SPACING_FLOOR.least},
        {"laser line drill holes", laserLine, FIELD(CLaserDrillPointPath, m_fHoleDiameter),
         HOLE_DIAMETER_FLOOR.least, false, false, -0.000009f},
        // Lengths and angles: no finite number is laid as none.
        {"laser cut lead-in", leads, FIELD(CLaserCutPath, m_fEntryLength), 0, false, true},
        {"laser cut lead-in angle", leads, FIELD(CLaserCutPath, m_fEntryAngle), 0, false, true},
        {"laser cut lead-out", leads, FIELD(CLaserCutPath, m_fExitLength), 0, false, true},
        {"laser cut lead-out angle", leads, FIELD(CLaserCutPath, m_fExitAngle), 0, false, true},
        {"laser cut compensation", leads, FIELD(CLaserCutPath, m_fCompDist), 0, false, true},
        {"laser cut overcut", overcut, FIELD(CLaserCutPath, m_fCloseComp), 0, false, true},
        {"laser cut trailing offset", overcut, FIELD(CLaserCutPath, m_fTrailLength), 0, false, true},
        {"laser cut dash", dashed, FIELD(CLaserCutPath, m_fDashLength), 0, false, true},
        {"laser cut gap", dashed, FIELD(CLaserCutPath, m_fGapLength), 0, false, true},
        {"laser cut corner radius", rounded, FIELD(CLaserCutPath, m_fCornerRadius), 0, false, true},
        {"laser rotary cut tool offset", cut(3), FIELD(CLaserCutPath, m_fTrailLength), 0, false, true},
        {"laser sweep angle", laserSweep, FIELD(CLaserSweepPath, m_fSweepAngle), 0, false, true},
        {"router sweep angle", routerSweep, FIELD(CMachineSweepPath, m_fSweepAngle), 0, false, true},
        {"router cut overlap", routerCut, FIELD(CMachineCutPath, m_fOverlap), 0, false, true},
        // A depth per pass that would not reach the depth in any time is cut in one pass, as 0 is.
        {"router cut depth per pass", routerPasses, FIELD(CMachineCutPath, m_fLayerDepth), 0},
        {"laser region drill inset holes", laserInset, FIELD(CLaserDrillPointPath, m_fHoleDiameter),
         HOLE_DIAMETER_FLOOR.least, false, false, -0.000009f},
        // A router hole's diameter of no finite number is none: the plunge at its centre.
        {"router region drill holes", routerHoles, FIELD(CMachineDrillRegionPath, m_fHoleDiameter), 0,
         false, true},
    };
}

// Every path kind with a field that a stored value can empty, each such field stored as no number, either
// infinity, 0, -0, below 0, a hair above 0 or just below the least value: the drawing opens and saves back
// byte for byte, and the path's jobs (laser: USB and network; router: the text job of each of its regions)
// equal, byte for byte, those of the same path stored at the field's least value; calculated and written,
// the path still holds the value stored, bit for bit. Lengths and angles: no number and
// either infinity give the jobs of the path without them (0).
TEST_F(StoredFloorsTest, AStoredValueNoCalculationCanUseIsLaidAtTheFieldsLeastValue) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const FloorCase& c : FloorCases()) {
        std::unique_ptr<CPathManager> leastDrawing = Drawing(c.make(), c.field, c.least);
        std::unique_ptr<CPathManager> leastOpened = SavedAndOpened(*leastDrawing);
        CalcOnShape(*leastOpened->GetPath(0));
        const std::string least = Jobs(*leastOpened->GetPath(0));
        ASSERT_GT(least.size(), 200u) << c.kind; // the least value lays the path
        std::vector<float> values = {std::nanf(""), inf, -inf};
        if (!c.none)
            values.insert(values.end(), {0.0f, -0.0f, c.negative, 1e-30f, c.below ? c.least / 2 : 0.000009f});
        for (float value : values) {
            SCOPED_TRACE(std::string(c.kind) + " " + c.field.name + " " + std::to_string(value));
            std::unique_ptr<CPathManager> drawing = Drawing(c.make(), c.field, value);
            std::vector<unsigned char> bytes, again;
            std::unique_ptr<CPathManager> opened = SavedAndOpened(*drawing, &bytes);
            ASSERT_EQ(opened->GetAllPathNumber(), 1);
            SavedAndOpened(*opened, &again);
            EXPECT_EQ(again, bytes);
            CBasePath& path = *opened->GetPath(0);
            CalcOnShape(path);
            const std::string jobs = Jobs(path);
            EXPECT_TRUE(jobs == least) << jobs.size() << " bytes where " << least.size();
            const float kept = c.field.get(path);
            EXPECT_EQ(std::memcmp(&kept, &value, sizeof value), 0) << kept;
        }
    }
}

// A path whose stored depth (router) or speed (router feed, laser speed) is no finite number has no value a
// machine can cut or move at: it is named as lacking it, so that no job is written with it, and the drawing
// keeps its bytes.
TEST_F(StoredFloorsTest, AStoredDepthOrSpeedOfNoFiniteNumberIsNamedAndNoJobCutsIt) {
    const auto router = [] {
        auto* path = new pathtest::Keyed<CMachineCutPath>(kEle, 1);
        path->Depth() = 2;
        path->Speed() = 30;
        path->GetToolPara() = pathtest::FlatTool(1);
        FIELD(CMachineCutPath, m_bLayered).set(*path, 1);
        FIELD(CMachineCutPath, m_fLayerDepth).set(*path, 0.5f);
        return static_cast<CBasePath*>(path);
    };
    const auto laser = LaserCut([](tagLASERCUTPARA&) {});
    const struct {
        std::function<CBasePath*()> make;
        Field field;
        const char* why;
    } cases[] = {
        {router, FIELD(CMachineCutPath, m_fTotalDepth), "its depth is no number a tool can cut at"},
        {router, FIELD(CMachineCutPath, m_fFeedSpeed), "its speed is no number a tool can move at"},
        {laser, FIELD(CLaserCutPath, m_fSpeed), "its speed is no number the head can move at"},
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& c : cases) {
        for (float value : {std::nanf(""), inf, -inf}) {
            SCOPED_TRACE(c.field.name + " " + std::to_string(value));
            std::unique_ptr<CPathManager> drawing = Drawing(c.make(), c.field, value);
            std::vector<unsigned char> bytes, again;
            std::unique_ptr<CPathManager> opened = SavedAndOpened(*drawing, &bytes);
            SavedAndOpened(*opened, &again);
            EXPECT_EQ(again, bytes);
            CalcOnShape(*opened->GetPath(0));
            EXPECT_EQ(std::string(PathMissingOutput(opened->GetPath(0))), c.why);
        }
        // A finite value is no reason.
        std::unique_ptr<CPathManager> drawing = Drawing(c.make(), c.field, 1);
        CalcOnShape(*drawing->GetPath(0));
        EXPECT_EQ(std::string(PathMissingOutput(drawing->GetPath(0))), "") << c.field.name;
    }
}

} // namespace
