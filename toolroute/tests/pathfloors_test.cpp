// A spacing that would lay no line or hole is laid at its field's least value on every road that sets it:
// the path sheet's pages, the design command's sweep dialog and its further pages, the drills' own dialogs
// (laser and router), and a drawing opened with such a value, which keeps its stored bytes. A value typed
// as 0, -0, 0.00 or below the floor is raised and told naming the field, one below 0 is refused with the
// range, the least value itself is taken untold. Each road runs through OK, the USB and network jobs, and
// the drawing's save and open.
#include "../../beamrate/tests/memfile.h"
#include "../../beamrate/tests/testdevice.h"
#include "dlglaserpath.h"
#include "dlgmachinepath.h"
#include "laserbasepath.h"
#include "laserdrillpath.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagelasermodeset.h" // before the mode test kit, which names the mode file
#include "modetestkit.h"
#include "laserpageids.h"
#include "modepageids.h"
#include "pathdlgids.h"
#include "pathfloors.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "pathpageids.h"
#include "pathtestkit.h"
#include "sheetpathset.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace winport::user;
using namespace modetest;

constexpr int kDrawingVersion = 219;
constexpr uint16_t kSweepStart = 0x8001;
constexpr int kBeam80 = 204; // 80 % of 255
constexpr int kEle = 7;

// The second word of the job's first record of the code; -1 when there is none.
int PowerWord(const std::vector<uint8_t>& job, uint16_t code) {
    for (size_t at = 0; at + 16 <= job.size(); at += 16) {
        uint16_t word[2];
        std::memcpy(word, job.data() + at, sizeof word);
        if (word[0] == code)
            return word[1];
    }
    return -1;
}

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
    EXPECT_GT(NetLaserWriteStartOutFile(file, dev, speed, speed, acc, p1, c1, p2, c2, 0, job, 0, 0, 0,
                                        nullptr, name),
              0u);
    const size_t start = file.data.size();
    SetInitToolDrct();
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 100, 0);
    path.NetOutput(file, pos, dev, speed, p1, c1, check, maxIndex, job);
    return std::vector<uint8_t>(file.data.begin() + (long)start, file.data.end());
}

// The element: a 20 mm square at (10, 10), 80 mm round (a region drill's a 2 mm one, so that its holes at
// 0.1 mm stay few); the path calculated on it.
void CalcOnSquare(CBasePath& path) {
    const bool region =
        dynamic_cast<CLaserDrillRegionPath*>(&path) || dynamic_cast<CMachineDrillRegionPath*>(&path);
    const double side = region ? 2 : 20;
    CDPointArray square;
    for (const CDPoint& p : {CDPoint(10, 10), CDPoint(10 + side, 10), CDPoint(10 + side, 10 + side),
                             CDPoint(10, 10 + side)})
        square.Add(p);
    CRingArray rings;
    rings.AddPolygon(square);
    path.ResetEleID(kEle);
    path.Calc(kEle, rings);
}

// The spacing fields of each kind, as the path stores them.
std::vector<float*> Spacings(CBasePath& path) {
    if (auto* p = dynamic_cast<CLaserSweepPath*>(&path))
        return {&p->m_fLineSpace};
    if (auto* p = dynamic_cast<CLaserDrillLinePath*>(&path))
        return {&p->m_fSpacing};
    if (auto* p = dynamic_cast<CLaserDrillRegionPath*>(&path))
        return {&p->m_fSpacingX, &p->m_fSpacingY};
    if (auto* p = dynamic_cast<CMachineDrillLinePath*>(&path))
        return {&p->m_fSpacing};
    if (auto* p = dynamic_cast<CMachineDrillRegionPath*>(&path))
        return {&p->m_fSpacingX, &p->m_fSpacingY};
    if (auto* p = dynamic_cast<CMachineSweepPath*>(&path))
        return {&p->m_fLineSpace};
    return {};
}

// How much the calculated path lays: holes of a drill, run points of a router sweep, the sweep's scan
// points.
INT_PTR Laid(CBasePath& path) {
    if (auto* p = dynamic_cast<CLaserDrillPointPath*>(&path))
        return p->GetDrillPoints().GetSize();
    if (auto* p = dynamic_cast<CMachineDrillPointPath*>(&path))
        return p->GetDrillPoints().GetSize();
    if (auto* p = dynamic_cast<CMachineSweepPath*>(&path))
        return p->GetPoints().GetSize();
    if (auto* p = dynamic_cast<CLaserSweepPath*>(&path))
        return PowerWord(PathJob().Of(*p), kSweepStart) >= 0 ? 1 : 0;
    return 0;
}

bool IsLaser(CBasePath& path) {
    return dynamic_cast<CLaserBasePath*>(&path) != nullptr;
}

// The drawing of the one path saved and opened again, with the bytes it was saved as.
std::unique_ptr<CPathManager> SavedAndOpened(CPathManager& drawing, std::vector<unsigned char>* bytes = nullptr) {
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

void ClickTab(CPropertySheet& sheet, int page) {
    SelectTab(sheet.GetTabControl()->m_hWnd, page);
    ASSERT_EQ(sheet.GetActiveIndex(), page);
}

// What a typed spacing comes to.
enum Outcome { RAISED, KEPT, REFUSED };

struct TypedValue {
    const char* text;
    Outcome outcome;
};

// On every road: 0, -0, 0.00 and a value below the floor are raised; below 0 refused; the least taken.
const TypedValue kTyped[] = {{"0", RAISED},        {"-0", RAISED}, {"0.00", RAISED},
                             {"0.000009", RAISED}, {"-0.5", REFUSED}, {nullptr, KEPT}};

// One road: its name, the spacing fields it types into (by floor), and how it runs: typed goes into every
// spacing field, 80 into the power where the road has one; it returns the path it made or edited, in the
// drawing and calculated on the square, or null when its sheet was refused and cancelled.
struct Road {
    const char* name;
    std::vector<const tagPATHFLOOR*> fields;
    std::function<CBasePath*(CPathManager& drawing, const char* typed)> run;
};

// Types the value into the ids of the sheet's page, then OK; a sheet that stays open is cancelled.
void TypeAndConfirm(CPropertySheet& s, int page, std::vector<int> ids, const char* typed) {
    if (s.GetActiveIndex() != page)
        ClickTab(s, page);
    for (int id : ids)
        Type(s.GetPage(page), id, typed);
    Click(&s, IDOK);
    if (!s.HasEnded())
        Click(&s, IDCANCEL);
}

// The More sheet of a path dialog: the power typed on its power page first, then the spacings.
template <class Dlg>
bool RunDialogMore(Dlg& dlg, int powerPage, int powerId, int spacingPage, std::vector<int> spacingIds,
                   const char* typed) {
    bool confirmed = false;
    winport::user::OnNextModal<Dlg>([&](Dlg& d) {
        OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            if (powerPage >= 0) {
                ClickTab(s, powerPage);
                Type(s.GetPage(powerPage), powerId, "80");
            }
            TypeAndConfirm(s, spacingPage, spacingIds, typed);
            confirmed = s.m_nModalResult == IDOK;
        });
        Click(&d, IDC_PATHDLG_MORE);
        Click(&d, confirmed ? IDOK : IDCANCEL);
    });
    return dlg.DoModal() == IDOK;
}

// A path of the kind in the drawing, edited in its own dialog (the drills' only edit road).
template <class Path> CBasePath* EditedInDialog(CPathManager& drawing, const std::function<bool(CBasePath&)>& edit) {
    auto* path = new Path(kEle, 1);
    for (float* spacing : Spacings(*path))
        *spacing = 0.5f;
    if constexpr (std::is_same_v<Path, CLaserDrillLinePath> || std::is_same_v<Path, CMachineDrillLinePath>)
        path->m_nMode = 0; // holes laid at the spacing (80 mm at 0.5: 160 holes)
    drawing.AddNewPath(path);
    if (!edit(*path))
        return nullptr;
    CalcOnSquare(*path);
    return path;
}

std::vector<Road> Roads() {
    std::vector<Road> roads;
    // The path design command's sweep: the dialog's More sheet, the power on its power page.
    roads.push_back({"design command sweep dialog", {&SWEEP_LINE_SPACING_FLOOR},
                     [](CPathManager& drawing, const char* typed) -> CBasePath* {
                         CDlgLaserSweep dlg;
                         if (!RunDialogMore(dlg, 2, IDC_POWER_MAX, 0, {IDC_SWEEP_SPACING}, typed))
                             return nullptr;
                         auto* path = new CLaserSweepPath(kEle, dlg.m_nPriority);
                         dlg.SetLastPara(path);
                         CalcOnSquare(*path);
                         drawing.AddNewPath(path);
                         return path;
                     }});
    // The path sheet's sweep (the laser path command), the power on its laser page.
    const auto sheetRoad = [](int type, int spacingPage, std::vector<int> ids) {
        return [=](CPathManager& drawing, const char* typed) -> CBasePath* {
            CSheetPathSet sheet("Laser");
            sheet.m_pPathManager = &drawing;
            sheet.SetPathType(type);
            OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
                Type(s.GetPage(0), IDC_MODE_POWER, "80");
                TypeAndConfirm(s, spacingPage, ids, typed);
            });
            if (sheet.DoModal() != IDOK)
                return nullptr;
            sheet.SavePathSet();
            CBasePath* path = sheet.m_pTmplPath->CreateNew();
            CalcOnSquare(*path);
            drawing.AddNewPath(path);
            return path;
        };
    };
    roads.push_back({"path sheet sweep", {&SWEEP_LINE_SPACING_FLOOR},
                     sheetRoad(DESIGN_PATH_LASER_SWEEP, 1, {IDC_SWEEP_SPACING})});
    roads.push_back({"path sheet line drill", {&LINE_DRILL_SPACING_FLOOR},
                     sheetRoad(DESIGN_PATH_LASER_DRILL_LINE, 1, {IDC_LINEDRILL_SPACING})});
    roads.push_back({"path sheet region drill", {&REGION_COLUMN_SPACING_FLOOR, &REGION_ROW_SPACING_FLOOR},
                     sheetRoad(DESIGN_PATH_LASER_DRILL_REGION, 1, {IDC_REGION_COLSPACING, IDC_REGION_ROWSPACING})});
    // The drills' own dialogs, reached by editing a drawing's drill.
    roads.push_back({"line drill dialog", {&LINE_DRILL_SPACING_FLOOR},
                     [](CPathManager& drawing, const char* typed) {
                         return EditedInDialog<CLaserDrillLinePath>(drawing, [&](CBasePath& path) {
                             CDlgLineDrill dlg;
                             dlg.LoadInitPara(static_cast<CLaserDrillLinePath*>(&path));
                             if (!RunDialogMore(dlg, 1, IDC_POWER_POWER, 0, {IDC_LINEDRILL_SPACING}, typed))
                                 return false;
                             dlg.SetLastPara(static_cast<CLaserDrillLinePath*>(&path));
                             return true;
                         });
                     }});
    roads.push_back({"region drill dialog", {&REGION_COLUMN_SPACING_FLOOR, &REGION_ROW_SPACING_FLOOR},
                     [](CPathManager& drawing, const char* typed) {
                         return EditedInDialog<CLaserDrillRegionPath>(drawing, [&](CBasePath& path) {
                             CDlgRegionDrill dlg;
                             dlg.LoadInitPara(static_cast<CLaserDrillRegionPath*>(&path));
                             if (!RunDialogMore(dlg, 1, IDC_POWER_POWER, 0,
                                                {IDC_REGION_COLSPACING, IDC_REGION_ROWSPACING}, typed))
                                 return false;
                             dlg.SetLastPara(static_cast<CLaserDrillRegionPath*>(&path));
                             return true;
                         });
                     }});
    roads.push_back({"router line drill dialog", {&LINE_DRILL_SPACING_FLOOR},
                     [](CPathManager& drawing, const char* typed) {
                         return EditedInDialog<CMachineDrillLinePath>(drawing, [&](CBasePath& path) {
                             CDlgMachineLineDrill dlg;
                             dlg.LoadInitPara(static_cast<CMachineDrillLinePath*>(&path));
                             if (!RunDialogMore(dlg, -1, 0, 0, {IDC_LINEDRILL_SPACING}, typed))
                                 return false;
                             dlg.SetLastPara(static_cast<CMachineDrillLinePath*>(&path));
                             return true;
                         });
                     }});
    roads.push_back({"router sweep dialog", {&SWEEP_LINE_SPACING_FLOOR},
                     [](CPathManager& drawing, const char* typed) -> CBasePath* {
                         CDlgMachineSweep dlg;
                         if (!RunDialogMore(dlg, -1, 0, 0, {IDC_SWEEP_SPACING}, typed))
                             return nullptr;
                         auto* path = new CMachineSweepPath(kEle, dlg.m_nPriority);
                         dlg.SetLastPara(path);
                         CalcOnSquare(*path);
                         drawing.AddNewPath(path);
                         return path;
                     }});
    return roads;
}

std::vector<float> StoredSpacings(CBasePath& path) {
    std::vector<float> values;
    for (float* s : Spacings(path))
        values.push_back(*s);
    return values;
}

class PathFloorsTest : public ModeFolderTest {
protected:
    void SetUp() override {
        ModeFolderTest::SetUp();
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        LaserModeFileName();
    }
};

// The rule itself: what lays nothing (an infinity too) is laid at the least value, anything else as it is;
// the typed boundary (the float of 0.00001) lays, and a value between the boundary and the least value is
// the user's.
TEST_F(PathFloorsTest, EachSpacingFieldIsLaidAtItsLeastValueWhenItWouldLayNothing) {
    for (const tagPATHFLOOR* floor : {&SWEEP_LINE_SPACING_FLOOR, &LINE_DRILL_SPACING_FLOOR,
                                      &REGION_COLUMN_SPACING_FLOOR, &REGION_ROW_SPACING_FLOOR}) {
        SCOPED_TRACE(floor->name);
        for (float nothing : {0.0f, -0.0f, -0.5f, -1e30f, 0.000009f, std::nanf(""), HUGE_VALF, -HUGE_VALF})
            EXPECT_EQ(LaidSpacing(nothing, *floor), floor->least) << nothing;
        for (float laid : {0.00001f, 0.039f, floor->least, 0.5f, 1e6f})
            EXPECT_EQ(LaidSpacing(laid, *floor), laid);
    }
    EXPECT_EQ(SWEEP_LINE_SPACING_FLOOR.least, 0.04f);
    EXPECT_EQ(LINE_DRILL_SPACING_FLOOR.least, 0.1f);
    EXPECT_EQ(REGION_COLUMN_SPACING_FLOOR.least, 0.1f);
}

// Roads x typed values. Raised: one message per field naming it and its least value, the path at the
// least value, laying what a path stored at the least value lays (a sweep's picture start record at the
// power typed, a drill's holes); the least value typed: taken untold; below 0: the range message, the
// sheet stays open and is cancelled, nothing of it reaches a path. Each path's USB and network jobs
// (laser) or run points (router) are the same after the drawing's save and open.
TEST_F(PathFloorsTest, EveryRoadRaisesAndTellsASpacingThatWouldLayNothing) {
    const std::vector<char> users = FileBytes();
    for (const Road& road : Roads()) {
        for (const TypedValue& value : kTyped) {
            char leastText[16];
            std::snprintf(leastText, sizeof leastText, "%g", (double)road.fields[0]->least);
            const char* typed = value.text ? value.text : leastText;
            SCOPED_TRACE(std::string(road.name) + " typed " + typed);
            CPathManager drawing;
            ClearMessageBoxes();
            CBasePath* path = road.run(drawing, typed);
            const auto shown = MessageBoxes();
            if (value.outcome == REFUSED) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].text.rfind("Please enter a number", 0), 0u) << shown[0].text;
                if (path) {
                    for (float s : StoredSpacings(*path))
                        EXPECT_GT(s, 0.0f);
                }
                continue;
            }
            ASSERT_TRUE(path);
            if (value.outcome == RAISED) {
                ASSERT_EQ(shown.size(), road.fields.size());
                for (size_t f = 0; f < road.fields.size(); ++f) {
                    const std::string name = road.fields[f]->name;
                    EXPECT_NE(shown[f].text.find(name), std::string::npos) << shown[f].text;
                    EXPECT_NE(shown[f].text.find(leastText), std::string::npos) << shown[f].text;
                }
            } else {
                EXPECT_TRUE(shown.empty()) << shown[0].text;
            }
            const std::vector<float> stored = StoredSpacings(*path);
            ASSERT_EQ(stored.size(), road.fields.size());
            for (size_t f = 0; f < stored.size(); ++f)
                EXPECT_EQ(stored[f], road.fields[f]->least);

            // What a path stored at the least value lays.
            const INT_PTR laid = Laid(*path);
            EXPECT_GT(laid, 0);
            if (auto* line = dynamic_cast<CLaserDrillLinePath*>(path)) {
                EXPECT_GE(line->GetDrillPoints().GetSize(), 800); // 80 mm at 0.1
            }
            if (IsLaser(*path)) {
                // The jobs of the drawing as saved (the save keeps a path's mode in the drawing's table).
                std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing);
                const std::vector<uint8_t> usb = PathJob().Of(*path);
                const std::vector<uint8_t> net = NetJob(*path);
                if (dynamic_cast<CLaserSweepPath*>(path)) {
                    EXPECT_EQ(PowerWord(usb, kSweepStart), kBeam80);
                    EXPECT_EQ(PowerWord(net, kSweepStart), kBeam80);
                }
                ASSERT_EQ(opened->GetAllPathNumber(), 1);
                EXPECT_EQ(PathJob().Of(*opened->GetPath(0)), usb);
                EXPECT_EQ(NetJob(*opened->GetPath(0)), net);
            } else {
                std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing);
                ASSERT_EQ(opened->GetAllPathNumber(), 1);
                CBasePath& back = *opened->GetPath(0);
                CalcOnSquare(back);
                EXPECT_EQ(Laid(back), laid);
            }
        }
    }
    EXPECT_EQ(FileBytes(), users); // the powers typed are the paths' own, the user's modes untouched
}

// A drawing an earlier version saved with a spacing that lays nothing (0, -0, below 0, below the floor,
// no number), of every kind with one: it opens and saves back byte for byte, its value kept; calculated
// (as when the drawing's job is written) it lays what the same path stored at the least value lays: the
// sweep's picture start record and USB and network jobs byte for byte, the drills' holes, the router
// sweep's run points.
TEST_F(PathFloorsTest, ADrawingsSpacingOfNothingIsKeptAndLaidAtTheLeastValue) {
    const std::function<CBasePath*()> kinds[] = {
        [] { return new CLaserSweepPath(kEle, 1); },       [] { return new CLaserDrillLinePath(kEle, 1); },
        [] { return new CLaserDrillRegionPath(kEle, 1); }, [] { return new CMachineDrillLinePath(kEle, 1); },
        [] { return new CMachineDrillRegionPath(kEle, 1); }, [] { return new CMachineSweepPath(kEle, 1); }};
    const auto setSpacing = [](CBasePath& path, float value, bool least) {
        const std::vector<float*> fields = Spacings(path);
        const tagPATHFLOOR* floors[2] = {&LINE_DRILL_SPACING_FLOOR, &LINE_DRILL_SPACING_FLOOR};
        if (dynamic_cast<CLaserSweepPath*>(&path) || dynamic_cast<CMachineSweepPath*>(&path))
            floors[0] = &SWEEP_LINE_SPACING_FLOOR;
        if (dynamic_cast<CLaserDrillRegionPath*>(&path) || dynamic_cast<CMachineDrillRegionPath*>(&path))
            floors[0] = &REGION_COLUMN_SPACING_FLOOR, floors[1] = &REGION_ROW_SPACING_FLOOR;
        for (size_t f = 0; f < fields.size(); ++f)
            *fields[f] = least ? floors[f]->least : value;
    };
    for (const auto& make : kinds) {
        for (float value : {0.0f, -0.0f, -0.5f, 0.000009f, std::nanf("")}) {
            CPathManager drawing;
            CBasePath* path = make();
            SCOPED_TRACE(std::string(typeid(*path).name()) + " " + std::to_string(value));
            if (auto* laser = dynamic_cast<CLaserBasePath*>(path))
                laser->SetMaxPower(80);
            if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path))
                sweep->Speed() = 100.0f;
            if (auto* line = dynamic_cast<CLaserDrillLinePath*>(path))
                line->m_nMode = 0; // holes at the spacing
            if (auto* line = dynamic_cast<CMachineDrillLinePath*>(path))
                line->m_nMode = 0;
            setSpacing(*path, value, false);
            drawing.AddNewPath(path);
            const std::vector<float> before = StoredSpacings(*path);

            std::vector<unsigned char> bytes, again;
            std::unique_ptr<CPathManager> opened = SavedAndOpened(drawing, &bytes);
            ASSERT_EQ(opened->GetAllPathNumber(), 1);
            CBasePath& back = *opened->GetPath(0);
            SavedAndOpened(*opened, &again);
            EXPECT_EQ(again, bytes);
            const std::vector<float> after = StoredSpacings(back);
            ASSERT_EQ(after.size(), before.size());
            for (size_t f = 0; f < after.size(); ++f)
                EXPECT_EQ(std::memcmp(&after[f], &before[f], sizeof(float)), 0);

            std::unique_ptr<CBasePath> reference(back.CreateNew());
            setSpacing(*reference, 0, true);
            CalcOnSquare(back);
            CalcOnSquare(*reference);
            EXPECT_GT(Laid(back), 0);
            EXPECT_EQ(Laid(back), Laid(*reference));
            if (IsLaser(back)) {
                const std::vector<uint8_t> usb = PathJob().Of(back);
                EXPECT_EQ(usb, PathJob().Of(*reference));
                EXPECT_EQ(NetJob(back), NetJob(*reference));
                if (dynamic_cast<CLaserSweepPath*>(&back)) {
                    EXPECT_EQ(PowerWord(usb, kSweepStart), kBeam80);
                }
            }
            // Calculated and saved (the drawing keeps what the path lays), it still stores its value.
            std::unique_ptr<CPathManager> again2 = SavedAndOpened(*opened);
            const std::vector<float> kept = StoredSpacings(*again2->GetPath(0));
            for (size_t f = 0; f < kept.size(); ++f)
                EXPECT_EQ(std::memcmp(&kept[f], &before[f], sizeof(float)), 0);
        }
    }
}

// The dialogs' records and a drawing's path with a spacing that lays nothing: the design command's sweep
// dialog and the drills' dialogs show the least value on their further pages and write it into the path
// they make, untold (as the path sheet's pages show such a stored value).
TEST_F(PathFloorsTest, ADialogsStoredSpacingOfNothingReachesThePathAtTheLeastValue) {
    {
        CLaserSweepPath from;
        from.m_fLineSpace = 0.0f;
        CDlgLaserSweep dlg;
        dlg.LoadInitPara(&from);
        CLaserSweepPath made;
        dlg.SetLastPara(&made);
        EXPECT_EQ(made.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR.least);
        dlg.m_Para.fLineSpace = -0.0f; // a record an earlier version kept
        dlg.SetLastPara(&made);
        EXPECT_EQ(made.m_fLineSpace, SWEEP_LINE_SPACING_FLOOR.least);
    }
    {
        CDlgLineDrill dlg;
        dlg.m_Line.fSpacing = 0.0f;
        ClearMessageBoxes();
        winport::user::OnNextModal<CDlgLineDrill>([](CDlgLineDrill& d) {
            OnNextModal<CPropertySheet>([](CPropertySheet& s) {
                auto* page = dynamic_cast<CPageLinrDrillStyle*>(s.GetPage(0));
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(page->m_fSpacing, LINE_DRILL_SPACING_FLOOR.least);
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(MessageBoxes().empty());
        CLaserDrillLinePath made;
        dlg.SetLastPara(&made);
        EXPECT_EQ(made.m_fSpacing, LINE_DRILL_SPACING_FLOOR.least);
    }
    {
        CDlgRegionDrill dlg;
        dlg.m_Region.fColSpacing = 0.0f;
        dlg.m_Region.fRowSpacing = -1.0f;
        CLaserDrillRegionPath made;
        dlg.SetLastPara(&made);
        EXPECT_EQ(made.m_fSpacingX, REGION_COLUMN_SPACING_FLOOR.least);
        EXPECT_EQ(made.m_fSpacingY, REGION_ROW_SPACING_FLOOR.least);
    }
}

} // namespace
