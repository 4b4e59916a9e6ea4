// The router path dialogs: their records as golden bytes, the drills' defaults under their own ids, a
// derived drill starting from the point drill's stored record, More taking the library's active tool,
// the speed spins, and the paths copied into the dialogs and back.
#include "dlglaserpath.h"
#include "dlgmachinepath.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagelaserpower.h"
#include "pagetoolslct.h"
#include "pathdlgtestkit.h"
#include "pathoptionpages.h"
#include "toolparafile.h"

#include <cstring>
#include <functional>
#include <typeinfo>
#include <memory>
#include <vector>

namespace {

using namespace winport::user;
using RouterDialogTest = PathDialogTest;

// Returns a factory rather than a dialog, so each use gets a freshly constructed one with the
// defaults or stored record of that moment, and tables can hold different dialog classes under one
// type.
template <class Dlg> std::function<std::unique_ptr<CDlgBaseRoutemath>()> Make() {
    return [] { return std::make_unique<Dlg>(); };
}

TEST_F(RouterDialogTest, RecordsHaveTheirGoldenBytesAndReadBackWhole) {
    // A field is its byte offset, its value and whether it is a float (true) or an integer
    // (false). The point drill's list is the base for the two derived drills.
    const std::vector<Field> drill = {
        {0, 30, true}, {4, 0.5, true}, {124, 3, true}, {128, 0.3, true}, {136, 0.5, true}};
    // The derived drills' speed is 100 and their own fields follow the point drill's part.
    std::vector<Field> line = drill, region = drill;
    // The speed stands first in the record, at offset 0.
    line[0].value = region[0].value = 100;
    // The derived part begins at 144, where the point drill's ends. The line drill has its integer
    // flag there, so its spacing is at 148; the region drill has its two spacings at 144 and 148.
    line.push_back({148, 0.5, true});
    region.push_back({144, 0.5, true});
    region.push_back({148, 0.5, true});
    // The number before each field list is the offset of the priority in the record. Inserting a
    // member ahead of it, or ahead of the tool block, shifts the offsets after it and breaks
    // records already stored, which is what these numbers guard.
    ExpectGoldenRecords({
        {"2.5D cut",
         Make<CDlgMachine25CutPath>(),
         152,
         156,
         16,
         {{0, 0.01, true}, {4, 30, true}, {12, 3, false}, {144, 0.1, true}}},
        {"cut",
         Make<CDlgMachineCut>(),
         196,
         196,
         48,
         {{16, 0.1, true}, {20, 30, true}, {44, 3, false}, {172, 0.2, true}, {188, 0.1, true}}},
        {"sweep",
         Make<CDlgMachineSweep>(),
         156,
         156,
         20,
         {{0, 1, false}, {8, 0.1, true}, {136, 5, true}, {140, 0.01, true}, {148, 1, true}}},
        {"point drill", Make<CDlgMachinePointDrill>(), 144, 144, 8, drill},
        {"line drill", Make<CDlgMachineLineDrill>(), 152, 152, 8, line},
        {"region drill", Make<CDlgMachineRegionDrill>(), 160, 160, 8, region},
    });
    struct Layer {
        std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
        int layer, priority;
    };
    // Layer and priority are dialog members outside the parameter struct, so they are checked on
    // their own: cuts go to layer 1, the sweep to 2 and drills to 3. Only the sweep has priority
    // 0.
    for (const Layer& c :
         {Layer{Make<CDlgMachine25CutPath>(), 1, 10}, Layer{Make<CDlgMachineCut>(), 1, 10},
          Layer{Make<CDlgMachineSweep>(), 2, 0}, Layer{Make<CDlgMachinePointDrill>(), 3, 10},
          Layer{Make<CDlgMachineLineDrill>(), 3, 10}, Layer{Make<CDlgMachineRegionDrill>(), 3, 10}}) {
        auto dlg = c.make();
        EXPECT_EQ(dlg->m_nLayer, c.layer);
        EXPECT_EQ(dlg->m_nPriority, c.priority);
    }
}

// The options change the user's units while a path dialog is open: OK with nothing touched keeps every
// value as shown, bit for bit; values typed while millimetres showed are taken in millimetres.
TEST_F(RouterDialogTest, AChangeOfUnitsWhileAPathDialogIsOpenKeepsWhatItShowed) {
    CString sysFile;
    GetSystemParaFileName(sysFile);
    // Writes the factor and decimals into both the length and the speed unit, as a path dialog
    // shows values in both. The rest of each block stays as for millimetres.
    auto store = [&](double factor, int decimals) {
        for (int block : {SYSPARA_LENGTH_UNIT_BLOCK, SYSPARA_SPEED_UNIT_BLOCK}) {
            tagLENGTHUNIT u = MillimetreUnit(block);
            u.dFactor = factor;
            u.nDecimals = decimals;
            ASSERT_TRUE(WriteSystemPara(sysFile, block, &u));
        }
    };
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<CDlgBaseRoutemath>()>>> kinds = {
        {"laser cut", Make<CDlgLaserCut>()},           {"laser image", Make<CDlgLaserImageSweep>()},
        {"laser sweep", Make<CDlgLaserSweep>()},       {"laser point", Make<CDlgPointDrill>()},
        {"laser line", Make<CDlgLineDrill>()},         {"laser region", Make<CDlgRegionDrill>()},
        {"2.5D cut", Make<CDlgMachine25CutPath>()},    {"router cut", Make<CDlgMachineCut>()},
        {"router sweep", Make<CDlgMachineSweep>()},    {"router point", Make<CDlgMachinePointDrill>()},
        {"router line", Make<CDlgMachineLineDrill>()}, {"router region", Make<CDlgMachineRegionDrill>()},
    };
    for (const auto& [name, make] : kinds) {
        // One change of units, two in a row, and one that comes back to millimetres before OK,
        // where comparing only the first and last unit would see no change.
        for (const std::vector<double>& later : {std::vector<double>{25.4}, {25.4, 10}, {10, 1}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(later.size()));
            // The previous round left other units in the file, so millimetres are restored before
            // the dialog is constructed.
            store(1, 2);
            auto dlg = make();
            // A sweep record that holds a power, as one Replace stored (without one OK is refused).
            if (auto* sweep = dynamic_cast<CDlgLaserSweep*>(dlg.get()))
                sweep->m_Para.nMaxPower = 50;
            // Taken after the power is set, so the comparison below covers only what opening the
            // dialog, the unit changes and OK do.
            const Bytes before = Written(*dlg);
            // typeid on a reference to a polymorphic object gives its real class, which the driver
            // is registered for; the pointer's static type would give only the base.
            const auto& made = *dlg;
            OnNextModalOfClass(typeid(made), [&](CDialog& d) {
                for (double factor : later)
                    store(factor, 3);
                Click(&d, IDOK);
            });
            EXPECT_EQ(dlg->DoModal(), IDOK);
            // A byte comparison also catches a value that went through text and back and lost its
            // last digits, which a tolerant float check would pass.
            EXPECT_EQ(Written(*dlg), before);
        }
    }
    for (bool router : {true, false}) {
        SCOPED_TRACE(router ? "router point" : "laser point");
        store(1, 2);
        std::unique_ptr<CDlgBaseRoutemath> dlg = router ? Make<CDlgMachinePointDrill>()() : Make<CDlgPointDrill>()();
        const auto& made = *dlg;
        OnNextModalOfClass(typeid(made), [&](CDialog& d) {
            Type(&d, IDC_PATHDLG_SPEED, "12");
            Type(&d, IDC_PATHDLG_HOLEDIA, "2");
            // The units change after typing. If the new factor were applied to the typed 12, the
            // record would hold 12 * 25.4 = 304.8 instead.
            store(25.4, 3);
            Click(&d, IDOK);
        });
        EXPECT_EQ(dlg->DoModal(), IDOK);
        if (router) {
            // The factory chosen above fixes the class, so the static cast is valid in each
            // branch. 12 and 2 are exact as floats, hence the strict comparison.
            EXPECT_EQ(static_cast<CDlgMachinePointDrill&>(*dlg).m_Para.fSpeed, 12.0f);
            EXPECT_EQ(static_cast<CDlgMachinePointDrill&>(*dlg).m_Para.fHoleDiameter, 2.0f);
        } else {
            EXPECT_EQ(static_cast<CDlgPointDrill&>(*dlg).m_Para.fSpeed, 12.0f);
            EXPECT_EQ(static_cast<CDlgPointDrill&>(*dlg).m_Para.fHoleDiameter, 2.0f);
        }
    }
}

TEST_F(RouterDialogTest, RouterAndLaserDrillsKeepTheirDefaultsApart) {
    CDlgMachinePointDrill router;
    Run<CDlgMachinePointDrill>(router, [](CDlgMachinePointDrill& d) {
        Type(&d, IDC_PATHDLG_SPEED, "12");
        Type(&d, IDC_PATHDLG_HOLEDIA, "2");
        Click(&d, IDC_PATHDLG_REPLACE);
    });
    CDlgPointDrill laser;
    Run<CDlgPointDrill>(laser, [](CDlgPointDrill& d) {
        Type(&d, IDC_PATHDLG_SPEED, "77");
        Click(&d, IDC_PATHDLG_REPLACE);
    });
    // Fresh dialogs show what each class reads back from storage.
    EXPECT_FLOAT_EQ(CDlgMachinePointDrill().m_Para.fSpeed, 12.0f);
    EXPECT_FLOAT_EQ(CDlgMachinePointDrill().m_Para.fHoleDiameter, 2.0f);
    EXPECT_FLOAT_EQ(CDlgPointDrill().m_Para.fSpeed, 77.0f);
    // The laser drill's diameter is still its default 0.5 although the router drill stored 2: one
    // shared record would show 2 here.
    EXPECT_FLOAT_EQ(CDlgPointDrill().m_Para.fHoleDiameter, 0.5f);
}

TEST_F(RouterDialogTest, DerivedDrillsStartFromTheStoredPointDrillUntilTheirOwnIsStored) {
    {
        CDlgMachinePointDrill point;
        point.m_Para.fSpeed = 44;
        point.m_Para.depth.fCutDepth = 7;
        point.m_nPriority = 6;
        // Stores the record directly under the point drill's id, without opening the dialog. The
        // object then goes out of scope, so the drills below can get these values only from
        // storage.
        point.SaveDlgPara(ID_REC_MACHINEPOINTDRILL);
    }
    CDlgMachineLineDrill line;
    EXPECT_FLOAT_EQ(line.m_Para.fSpeed, 44.0f);
    EXPECT_FLOAT_EQ(line.m_Para.depth.fCutDepth, 7.0f);
    EXPECT_EQ(line.m_nPriority, 6);
    // The point drill's record has no line part, so the flag and spacing come from the line
    // drill's own defaults while speed, depth and priority are inherited.
    EXPECT_EQ(line.m_Line.bLineFlag, 0);
    EXPECT_FLOAT_EQ(line.m_Line.fSpacing, 0.5f);
    CDlgMachineRegionDrill region;
    EXPECT_FLOAT_EQ(region.m_Para.fSpeed, 44.0f);
    EXPECT_FLOAT_EQ(region.m_Region.fRowSpacing, 0.5f);

    // Once the line drill stores its own record, that one holds.
    line.m_Para.fSpeed = 55;
    line.m_Line.fSpacing = 2;
    // From here on a record exists under the line drill's id, and the constructor takes it instead
    // of the point drill's.
    line.SaveDlgPara(ID_REC_MACHINELINEDRILL);
    CDlgMachineLineDrill again;
    EXPECT_FLOAT_EQ(again.m_Para.fSpeed, 55.0f);
    EXPECT_FLOAT_EQ(again.m_Line.fSpacing, 2.0f);
    // Storing the derived record leaves the point drill's alone, so the region drill would still
    // start from 44.
    EXPECT_FLOAT_EQ(CDlgMachinePointDrill().m_Para.fSpeed, 44.0f);
    EXPECT_EQ(again.GetCfgFileName(), CString("machinelinedrill.cfg"));
}

class RouterMoreTest : public RouterDialogTest {
protected:
    // Puts one tool into the library and makes it the active one, which is what the tool page
    // hands to a path dialog. The base SetUp runs first because the tool file goes into the folder
    // it prepares.
    void SetUp() override {
        RouterDialogTest::SetUp();
        // Zeroed as a whole because HasActiveTool compares the struct byte for byte, including
        // what lies behind the name's terminator.
        tagTOOLPARA tool{};
        tool.nID = -1;
        strcpy(tool.szName, "Flat 6");
        tool.nToolType = TOOL_SHAPE_FLAT;
        tool.dTopWidth = 6;
        ASSERT_EQ(AddToolPara(tool), 0);
        SetActiveToolPara(tool);
        // Copied last, so that it matches the tool as it stands after both library calls.
        m_active = tool;
    }
    // Runs More on the dialog (of whichever kind it is); the sheet's driver checks the pages and ends it.
    static void More(CDialog& dlg, std::function<void(CPropertySheet&)> sheet) {
        // The two drivers are nested because the dialogs are: clicking More opens the sheet
        // modally and returns only once the sheet has ended, so the sheet's driver is registered
        // just before the click.
        OnNextModalOfClass(typeid(dlg), [&](CDialog& d) {
            OnNextModal<CPropertySheet>(sheet);
            Click(&d, IDC_PATHDLG_MORE);
            // The path dialog itself is cancelled, so changes the callers find in m_Para were put
            // there by the sheet's OK alone.
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
    }
    bool HasActiveTool(const tagTOOLPARA& tool) const { return memcmp(&tool, &m_active, sizeof tool) == 0; }
    tagTOOLPARA m_active{};
};

TEST_F(RouterMoreTest, OkTakesTheActiveToolAndThePagesWhileCancelChangesNothing) {
    // Each kind's sheet: its page count and where the tool page stands; OK without touching a page.
    CDlgMachine25CutPath cut25;
    // The sheet's OK derives the precision from the digits as ten to the power of -(digits + 1): 5
    // digits give 0.000001, and 0 digits in the cut below give 0.1.
    cut25.m_Para.nDigits = 5;
    More(cut25, [](CPropertySheet& s) {
        ASSERT_EQ(s.GetPageCount(), 2);
        EXPECT_NE(dynamic_cast<CPage25CutPos*>(s.GetPage(0)), nullptr);
        EXPECT_NE(dynamic_cast<CPageToolSlct*>(s.GetPage(1)), nullptr);
        Click(&s, IDOK);
    });
    EXPECT_TRUE(HasActiveTool(cut25.m_Para.tool));
    EXPECT_FLOAT_EQ(cut25.m_Para.fPrecision, 0.000001f);

    CDlgMachineCut cut;
    cut.m_Para.nDigits = 0;
    // The overlap may be negative, unlike the depths and spacings, and has to survive OK.
    cut.m_Para.fCloseOverlap = -2;
    More(cut, [](CPropertySheet& s) {
        ASSERT_EQ(s.GetPageCount(), 5);
        EXPECT_NE(dynamic_cast<CPageToolSlct*>(s.GetPage(1)), nullptr);
        // A property page gets its window when it is first activated, so the page is brought up
        // before its edit is typed into.
        s.SetActivePage(1);
        Type(s.GetPage(1), IDC_TOOL_CUTDEPTH, "2.5");
        Click(&s, IDOK);
    });
    EXPECT_TRUE(HasActiveTool(cut.m_Para.tool));
    EXPECT_FLOAT_EQ(cut.m_Para.fPrecision, 0.1f);
    EXPECT_FLOAT_EQ(cut.m_Para.fCloseOverlap, -2.0f);
    EXPECT_FLOAT_EQ(cut.m_Para.depth.fCutDepth, 2.5f);

    CDlgMachineSweep sweep;
    More(sweep, [](CPropertySheet& s) {
        ASSERT_EQ(s.GetPageCount(), 2);
        EXPECT_NE(dynamic_cast<CPageMachineSweepSet*>(s.GetPage(0)), nullptr);
        Click(&s, IDOK);
    });
    EXPECT_TRUE(HasActiveTool(sweep.m_Para.tool));

    // Holds the drill class rather than the common base, because the check after the sheet reads
    // the drill's m_Para.
    struct DrillCase {
        const char* name;
        std::function<std::unique_ptr<CDlgMachinePointDrill>()> make;
        int pages;
    };
    const DrillCase drills[] = {{"point", [] { return std::make_unique<CDlgMachinePointDrill>(); }, 1},
                                {"line", [] { return std::make_unique<CDlgMachineLineDrill>(); }, 2},
                                {"region", [] { return std::make_unique<CDlgMachineRegionDrill>(); }, 2}};
    for (const DrillCase& c : drills) {
        SCOPED_TRACE(c.name);
        auto dlg = c.make();
        More(*dlg, [&](CPropertySheet& s) {
            ASSERT_EQ(s.GetPageCount(), c.pages);
            // The tool page comes last in each drill's sheet: index 0 for the point drill, which
            // has no other page, and 1 for the two with a page of their own.
            EXPECT_NE(dynamic_cast<CPageToolSlct*>(s.GetPage(c.pages - 1)), nullptr);
            Click(&s, IDOK);
        });
        EXPECT_TRUE(HasActiveTool(dlg->m_Para.tool));
    }

    // Cancel keeps the record's tool and values.
    CDlgMachineCut cancelled;
    // A copy of the whole struct, so a change to any member by the cancelled sheet would show.
    const tagDLGMACHINECUTPARA before = cancelled.m_Para;
    More(cancelled, [](CPropertySheet& s) { Click(&s, IDCANCEL); });
    EXPECT_EQ(memcmp(&cancelled.m_Para, &before, sizeof before), 0);
}

// A depth or spacing typed below 0 on a page of More: OK gives the message and leaves the sheet open, and
// the dialog's record is as it was after Cancel. A pass depth or a sweep depth that is switched off is not
// looked at.
TEST_F(RouterMoreTest, TypedDepthsAndSpacingsBelowZeroAreRefused) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
        int page, edit;
        const char* typed;
        bool refused;
    };
    const auto cut = [] { return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachineCut>()); };
    // Switches layering on before the dialog opens; the same pass depth is refused with it and
    // ignored without it.
    const auto layered = [] {
        auto d = std::make_unique<CDlgMachineCut>();
        d->m_Para.depth.bLayered = 1;
        return std::unique_ptr<CDlgBaseRoutemath>(std::move(d));
    };
    const auto sweep = [] { return std::unique_ptr<CDlgBaseRoutemath>(std::make_unique<CDlgMachineSweep>()); };
    // Gives a factory for a laser sweep with its depth on or off. The inner lambda captures the
    // flag by value because it outlives this call.
    const auto laserSweep = [](int depthOn) {
        return [depthOn] {
            auto d = std::make_unique<CDlgLaserSweep>();
            d->m_Para.bDepthOn = depthOn;
            return std::unique_ptr<CDlgBaseRoutemath>(std::move(d));
        };
    };
    // Each switchable depth appears twice, on and off, with the same typed value, so only the
    // switch can explain the different outcome.
    const Case cases[] = {
        {"cut depth", cut, 1, IDC_TOOL_CUTDEPTH, "-2.5", true},
        {"pass depth", layered, 1, IDC_TOOL_PASSDEPTH, "-0.5", true},
        {"pass depth, not layered", cut, 1, IDC_TOOL_PASSDEPTH, "-0.5", false},
        {"router sweep spacing", sweep, 0, IDC_SWEEP_SPACING, "-1", true},
        {"laser sweep spacing", laserSweep(0), 0, IDC_SWEEP_SPACING, "-0.04", true},
        {"laser sweep depth", laserSweep(1), 2, IDC_LASER_DEPTH, "-1", true},
        {"laser sweep depth, off", laserSweep(0), 2, IDC_LASER_DEPTH, "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = c.make();
        // Taken after the factory set its switches, so these do not count as a change.
        const Bytes before = Written(*dlg);
        More(*dlg, [&](CPropertySheet& s) {
            s.SetActivePage(c.page);
            Type(s.GetPage(c.page), c.edit, c.typed);
            // Dropping earlier messages makes the count below that of this one OK.
            ClearMessageBoxes();
            Click(&s, IDOK);
            const auto shown = MessageBoxes();
            EXPECT_EQ(shown.size(), c.refused ? 1u : 0u);
            EXPECT_EQ(s.HasEnded(), !c.refused);
            if (c.refused) {
                // The empty test comes first so that a missing message fails the check instead of
                // indexing an empty list.
                EXPECT_TRUE(!shown.empty() && IsNumberMessage(shown[0].text));
                // A refused OK leaves the sheet running, and it still has to be ended.
                Click(&s, IDCANCEL);
            }
        });
        // Only refusals are compared: an accepted OK may rewrite the record, as it takes the
        // active tool.
        if (c.refused) {
            EXPECT_EQ(Written(*dlg), before);
        }
    }
}

TEST_F(RouterDialogTest, SpeedSpinsHoldTheirLeastValuesAndHaveNoUpperBound) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDlgBaseRoutemath>()> make;
        int edit, spin;
        const char* typed;
        int delta; // a click that lowers the value is -1 (its notification's delta is 1)
        float expected;
    };
    const auto cut = Make<CDlgMachineCut>(), cut25 = Make<CDlgMachine25CutPath>();
    const auto sweep = Make<CDlgMachineSweep>(), drill = Make<CDlgMachineRegionDrill>();
    // A step that would land below the least value gives a fixed floor: 0.5 - 1 becomes 1 for the
    // advance and sweep speeds, and 0.005 - 1 becomes 0.01 for the drill. The advance speed may
    // still reach exactly 0 from 1. Upwards nothing stops it, so 5000 goes to 5001.
    const Case cases[] = {
        {"advance below 0", cut, IDC_PATHDLG_ADVSPEED, IDC_PATHDLG_ADVSPEEDSPIN, "0.5", -1, 1},
        {"advance at 0", cut25, IDC_PATHDLG_ADVSPEED, IDC_PATHDLG_ADVSPEEDSPIN, "1", -1, 0},
        {"advance up", cut, IDC_PATHDLG_ADVSPEED, IDC_PATHDLG_ADVSPEEDSPIN, "5000", 1, 5001},
        {"sweep below 1", sweep, IDC_PATHDLG_SWEEPSPEED, IDC_PATHDLG_SWEEPSPEEDSPIN, "0.5", -1, 1},
        {"sweep up", sweep, IDC_PATHDLG_SWEEPSPEED, IDC_PATHDLG_SWEEPSPEEDSPIN, "3000", 1, 3001},
        {"drill low", drill, IDC_PATHDLG_SPEED, IDC_PATHDLG_SPEEDSPIN, "0.005", -1, 0.01f},
        {"drill up", drill, IDC_PATHDLG_SPEED, IDC_PATHDLG_SPEEDSPIN, "1500", 1, 1501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = c.make();
        const auto& made = *dlg;
        OnNextModalOfClass(typeid(made), [&](CDialog& d) {
            Type(&d, c.edit, c.typed);
            Spin(d, c.spin, c.delta);
            EXPECT_FLOAT_EQ((float)Number(d, c.edit), c.expected);
            Click(&d, IDCANCEL);
        });
        dlg->DoModal();
    }
}

// A speed typed below 0 or as no number: OK and Replace give the message and change nothing; the spins
// keep no upper bound, so a large speed is no fault. A new path (speed 0: not set) still confirms with OK.
TEST_F(RouterDialogTest, TypedSpeedsOutOfRangeAreRefused) {
    const auto cut = Make<CDlgMachineCut>(), cut25 = Make<CDlgMachine25CutPath>();
    const auto sweep = Make<CDlgMachineSweep>(), drill = Make<CDlgMachinePointDrill>();
    // "slow" and "nan" guard against plain parsing: atof turns the first into 0, which is a
    // permitted speed, and the second into a value for which a test for less than 0 is false.
    ExpectTypedValuesRefused({
        {"cut", cut, IDC_PATHDLG_ADVSPEED, "-20"},
        {"cut", cut, IDC_PATHDLG_ADVSPEED, "slow"},
        {"2.5D cut", cut25, IDC_PATHDLG_ADVSPEED, "-0.5"},
        {"sweep", sweep, IDC_PATHDLG_SWEEPSPEED, "-20"},
        {"sweep", sweep, IDC_PATHDLG_SWEEPSPEED, "nan"},
        {"drill", drill, IDC_PATHDLG_SPEED, "-0.01"},
        {"region drill", Make<CDlgMachineRegionDrill>(), IDC_PATHDLG_SPEED, "-3"},
    });

    // The path keeps its record when the dialog is left after the refusal; a new path, untouched, confirms.
    CMachineSweepPath path;
    // Both blocks are zeroed so that memcmp compares defined bytes throughout.
    tagMACHINESWEEPPARA before{}, after{};
    path.GetParaBlock(before);
    CString name = "old";
    OnNextModal<CDlgMachineSweep>([](CDlgMachineSweep& d) {
        Type(&d, IDC_PATHDLG_SWEEPSPEED, "-20");
        Click(&d, IDOK);
        EXPECT_FALSE(d.HasEnded());
        Click(&d, IDCANCEL);
    });
    // EditPara returns 0 when the dialog is cancelled and 1 after OK.
    EXPECT_EQ(path.EditPara(name), 0);
    path.GetParaBlock(after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    // The refusal above left its message in the list, which would spoil the check that the second
    // round shows none.
    ClearMessageBoxes();
    OnNextModal<CDlgMachineSweep>([](CDlgMachineSweep& d) { Click(&d, IDOK); });
    EXPECT_EQ(path.EditPara(name), 1);
    EXPECT_TRUE(MessageBoxes().empty());
    path.GetParaBlock(after);
    EXPECT_FLOAT_EQ(after.fSpeed, before.fSpeed);
}

TEST_F(RouterDialogTest, PathsGoIntoTheDialogAndBackWithEveryValue) {
    tagTOOLPARA tool{};
    tool.nID = 4;
    strcpy(tool.szName, "V 30");
    tool.dAngle = 30;
    const tagDLGTOOLDEPTH depth{2.5f, 0.25f, 1, 0.5f, 1};

    CDlgMachineCut cut;
    // The values go in by member order, so reordering the struct silently moves them. The priority
    // is left 0 on purpose: the path takes it from m_nPriority.
    cut.m_Para = {1, 30, 2, 3, 0.001f, 25, 45, 1.5f, 2, 1, 3, 0, 0, tool, -1.5f, 1, 0.4f, depth};
    cut.m_nPriority = 8;
    cut.m_nLayer = 5;
    CMachineCutPath cutPath;
    cut.SetLastPara(&cutPath);
    EXPECT_EQ(cutPath.GetLayerID(), 5);
    EXPECT_EQ(cutPath.m_nSide, 1);
    EXPECT_EQ(cutPath.m_bRoundCorner, 1);
    EXPECT_FLOAT_EQ(cutPath.m_fOverlap, -1.5f);
    CDlgMachineCut cutBack;
    cutBack.LoadInitPara(&cutPath);
    // Without this the dialog's default of 3 digits would be compared with the 0 set above.
    cutBack.m_Para.nDigits = cut.m_Para.nDigits; // the digits stay with the dialog
    // Loading puts the path's priority into the record as well, so the expected record gets the 8
    // that was 0 in it.
    cut.m_Para.nPriority = 8;
    EXPECT_EQ(memcmp(&cutBack.m_Para, &cut.m_Para, sizeof cut.m_Para), 0);
    EXPECT_EQ(cutBack.m_nLayer, 5);

    CDlgMachine25CutPath cut25;
    // The digits are set to 3, the dialog's default, so the comparison needs no adjustment for
    // them here.
    cut25.m_Para = {0.001f, 12, 2, 3, 0, tool, depth};
    cut25.m_nPriority = 4;
    CMachine25CutPath path25;
    cut25.SetLastPara(&path25);
    EXPECT_EQ(path25.m_nFrame, 2);
    EXPECT_EQ(memcmp(&path25.GetToolPara(), &tool, sizeof tool), 0);
    CDlgMachine25CutPath back25;
    back25.LoadInitPara(&path25);
    cut25.m_Para.nPriority = 4;
    EXPECT_EQ(memcmp(&back25.m_Para, &cut25.m_Para, sizeof cut25.m_Para), 0);

    // The sweep: loading clears the angle in the dialog and in the path.
    CDlgMachineSweep sweep;
    sweep.m_Para = {0, 30, 0.2f, 40, 1, 0, tool, depth};
    CMachineSweepPath sweepPath;
    sweep.SetLastPara(&sweepPath);
    EXPECT_FLOAT_EQ(sweepPath.m_fSweepAngle, 30.0f);
    EXPECT_EQ(sweepPath.m_nSetting2, 1);
    CDlgMachineSweep sweepBack;
    // Loading changes its source too: the path's 30 degrees become 0, so a second load could not
    // recover them.
    sweepBack.LoadInitPara(&sweepPath);
    EXPECT_FLOAT_EQ(sweepPath.m_fSweepAngle, 0.0f);
    EXPECT_FLOAT_EQ(sweepBack.m_Para.fAngle, 0.0f);
    // Brings the expected record into line with the cleared angle. The priority needs no such
    // step, as a sweep's default is the 0 already there.
    sweep.m_Para.fAngle = 0;
    EXPECT_EQ(memcmp(&sweepBack.m_Para, &sweep.m_Para, sizeof sweep.m_Para), 0);

    CDlgMachineRegionDrill region;
    region.m_Para = {20, 1.5f, 0, tool, depth};
    // Different row and column spacings, 2 and 3, show a swap of the two on the way through the
    // path.
    region.m_Region = {2, 3, 1, 1};
    region.m_nLayer = 7;
    CMachineDrillRegionPath regionPath;
    region.SetLastPara(&regionPath);
    EXPECT_FLOAT_EQ(regionPath.m_fHoleDiameter, 1.5f);
    EXPECT_FLOAT_EQ(regionPath.m_fSpacingY, 3.0f);
    EXPECT_EQ(regionPath.m_nGridMode, 1);
    CDlgMachineRegionDrill regionBack;
    regionBack.LoadInitPara(&regionPath);
    // The priority was not set here, so the region drill's default travels through the path and is
    // expected in the record in place of 0.
    region.m_Para.nPriority = region.m_nPriority;
    EXPECT_EQ(memcmp(&regionBack.m_Para, &region.m_Para, sizeof region.m_Para), 0);
    EXPECT_EQ(memcmp(&regionBack.m_Region, &region.m_Region, sizeof region.m_Region), 0);
    EXPECT_EQ(regionBack.m_nLayer, 7);

    CDlgMachineLineDrill line;
    // The flag and spacing differ from the defaults 0 and 0.5, so a part that was not copied would
    // show. The point drill's part is already covered by the region drill.
    line.m_Line = {1, 4};
    CMachineDrillLinePath linePath;
    line.SetLastPara(&linePath);
    CDlgMachineLineDrill lineBack;
    lineBack.LoadInitPara(&linePath);
    EXPECT_EQ(lineBack.m_Line.bLineFlag, 1);
    EXPECT_FLOAT_EQ(lineBack.m_Line.fSpacing, 4.0f);
}

} // namespace
