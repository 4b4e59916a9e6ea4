// The design command's sweep dialog shows no power on its face (the power is on More's power page). A
// sweep confirmed without More, whose power is 0, runs at the power the laser path sheet's sweep shows on
// that installation; where that sheet shows none either (a new installation: no mode file, no settings),
// OK and Replace are refused with a message that says where to set the power, and no path is made.
#include "dlglaserpath.h"
#include "lasersweeppath.h"
#include "pagelasermodeset.h" // before the mode test kit, which names the mode file
#include "modetestkit.h"
#include "laserpageids.h"
#include "pathdlgids.h"
#include "pathmanager.h"
#include "pathpageids.h"
#include "pathtestkit.h"
#include "sheetpathset.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using namespace modetest;

constexpr uint16_t kSweepStart = 0x8001;
constexpr int kEle = 7;
constexpr int kDrawingVersion = 219;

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

void CalcOnSquare(CBasePath& path) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    path.ResetEleID(kEle);
    path.Calc(kEle, rings);
}

class SweepDialogPowerTest : public ModeFolderTest {
protected:
    // A new installation: no mode file (the first look makes it, empty), no sweep settings of the path
    // sheet, no record of the dialog.
    void SetUp() override {
        ModeFolderTest::SetUp();
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        std::unique_ptr<CBasePath> kind(CPathManager::CreateDesignPath(DESIGN_PATH_LASER_SWEEP));
        CString defaults = kind->GetInitParaFileName();
        GetINIFileName(defaults);
        std::filesystem::remove(winport::NativePath(defaults));
        LaserModeFileName();
    }

    // The laser path command's sweep confirmed with its laser page driven by drive.
    static void ConfirmSheetSweep(const std::function<void(CSheetPathSet&)>& drive) {
        CPathManager drawing;
        CSheetPathSet sheet("Laser");
        sheet.m_pPathManager = &drawing;
        sheet.SetPathType(DESIGN_PATH_LASER_SWEEP);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            drive(s);
            Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        sheet.SavePathSet();
    }

    // The design command's sweep: the speed typed, then the button; a dialog that stays open is cancelled.
    // The path it makes (as the command makes it), or null when it made none; stayed tells whether the
    // button left the dialog open.
    static std::unique_ptr<CLaserSweepPath> RunDialog(int button, bool& stayed,
                                                      const std::function<void(CDlgLaserSweep&)>& more = {}) {
        CDlgLaserSweep dlg;
        stayed = false;
        OnNextModal<CDlgLaserSweep>([&](CDlgLaserSweep& d) {
            Type(&d, IDC_PATHDLG_SWEEPSPEED, "100");
            if (more)
                more(d);
            Click(&d, button);
            stayed = !d.HasEnded();
            if (stayed)
                Click(&d, IDCANCEL);
        });
        if (dlg.DoModal() != IDOK)
            return nullptr;
        auto path = std::make_unique<CLaserSweepPath>(kEle, dlg.m_nPriority);
        dlg.SetLastPara(path.get());
        CalcOnSquare(*path);
        return path;
    }
};

TEST_F(SweepDialogPowerTest, ANewInstallationsSweepWithoutMoreIsRefusedAndTold) {
    CString expected;
    expected.LoadString(IDS_SWEEP_NO_POWER);
    for (int button : {IDOK, IDC_PATHDLG_REPLACE}) {
        SCOPED_TRACE(button);
        ClearMessageBoxes();
        bool stayed = false;
        EXPECT_EQ(RunDialog(button, stayed), nullptr);
        EXPECT_TRUE(stayed);
        const auto shown = MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::string((LPCTSTR)expected));
        // Nothing was stored as the dialog's defaults: the next dialog starts without a power again.
        CDlgLaserSweep next;
        EXPECT_EQ(next.m_Para.nMaxPower, 0);
    }
}

// Once the path sheet's sweep was confirmed at a power (typed where no mode is listed, or the user's sweep
// mode chosen), the dialog's sweep confirmed without More runs at that power untold: the job's picture
// start record carries it, through the drawing's save and open; Replace keeps it as the dialog's defaults.
// A power confirmed on More stays the user's.
TEST_F(SweepDialogPowerTest, ASweepWithoutMoreRunsAtThePowerTheSweepSheetShows) {
    struct Case {
        const char* what;
        std::function<void(CSheetPathSet&)> sheet;
        int power; // the power the sheet showed and its sweep runs at
    };
    const Case cases[] = {
        {"typed 80, no modes", [](CSheetPathSet& s) { Type(&LaserPage(s), IDC_MODE_POWER, "80"); }, 80},
        {"the user's sweep mode",
         [](CSheetPathSet& s) {
             ASSERT_GT(LaserPage(s).m_comboMode.GetCount(), 0);
             Select(&LaserPage(s), IDC_LASER_MODE, 0);
         },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.power == 40)
            SaveUsers({UserMode("fill", 40, 2)});
        ConfirmSheetSweep(c.sheet);
        for (int button : {IDOK, IDC_PATHDLG_REPLACE}) {
            SCOPED_TRACE(button);
            ClearMessageBoxes();
            bool stayed = true;
            std::unique_ptr<CLaserSweepPath> path = RunDialog(button, stayed);
            ASSERT_TRUE(path);
            EXPECT_TRUE(MessageBoxes().empty());
            EXPECT_EQ(path->GetMaxPower(), c.power);

            CPathManager drawing;
            CLaserSweepPath* kept = path.release();
            drawing.AddNewPath(kept);
            drawing.KeepModeGroups();
            const std::vector<unsigned char> stored = pathtest::Stored([&](CArchive& ar) {
                drawing.WriteEle(ar, kEle);
                drawing.WriteLaserModeInfo(ar);
            });
            CPathManager opened;
            pathtest::Loaded(stored, [&](CArchive& ar) {
                opened.ReadEle(ar, kEle, kDrawingVersion);
                opened.ReadLaserModeInfo(ar, kDrawingVersion);
            });
            const std::vector<uint8_t> job = PathJob().Of(*kept);
            EXPECT_EQ(PowerWord(job, kSweepStart), c.power * 255 / 100);
            ASSERT_EQ(opened.GetAllPathNumber(), 1);
            EXPECT_EQ(PathJob().Of(*opened.GetPath(0)), job);
        }
        // Replace kept the power as the dialog's defaults.
        CDlgLaserSweep next;
        EXPECT_EQ(next.m_Para.nMaxPower, c.power);
        next.m_Para.nMaxPower = 0; // the next case starts from a record without a power
        next.SaveDlgPara(IDD_DLG_LASERSWEEP);
    }
}

TEST_F(SweepDialogPowerTest, APowerConfirmedOnMoreIsTheUsersOwn) {
    ConfirmSheetSweep([](CSheetPathSet& s) { Type(&LaserPage(s), IDC_MODE_POWER, "80"); });
    bool stayed = true;
    std::unique_ptr<CLaserSweepPath> path = RunDialog(IDOK, stayed, [](CDlgLaserSweep& d) {
        OnNextModal<CPropertySheet>([](CPropertySheet& s) {
            SelectTab(s.GetTabControl()->m_hWnd, 2);
            Type(s.GetPage(2), IDC_POWER_MAX, "55");
            Click(&s, IDOK);
        });
        Click(&d, IDC_PATHDLG_MORE);
    });
    ASSERT_TRUE(path);
    EXPECT_EQ(path->GetMaxPower(), 55);
}

// More opened and confirmed without typing: its power page showed the power OK would run the sweep at (the
// path sheet's sweep power where the dialog has none), and the sweep keeps that power; on a new
// installation it showed 0, and OK is still refused and told. A power typed on More is the user's, 0 too.
TEST_F(SweepDialogPowerTest, MoreShowsThePowerOkUsesAndKeepsItWhenConfirmedUntouched) {
    CString refusal;
    refusal.LoadString(IDS_SWEEP_NO_POWER);
    struct Case {
        const char* what;
        const char* sheetPower; // typed on the path sheet's sweep first; null: a new installation
        const char* typed;      // typed on More's power page; null: confirmed untouched
        const char* shown;      // what More's power page showed
        int power;              // the sweep's power; -1: OK refused
    };
    const Case cases[] = {
        {"new installation, untouched", nullptr, nullptr, "0", -1},
        {"new installation, 65 typed", nullptr, "65", "0", 65},
        {"sheet 80, untouched", "80", nullptr, "80", 80},
        {"sheet 80, 0 typed", "80", "0", "80", 0},
        {"sheet 37, 90 typed", "37", "90", "37", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sheetPower)
            ConfirmSheetSweep([&](CSheetPathSet& s) { Type(&LaserPage(s), IDC_MODE_POWER, c.sheetPower); });
        ClearMessageBoxes();
        CString shown;
        bool stayed = false;
        std::unique_ptr<CLaserSweepPath> path = RunDialog(IDOK, stayed, [&](CDlgLaserSweep& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                SelectTab(s.GetTabControl()->m_hWnd, 2);
                s.GetPage(2)->GetDlgItemText(IDC_POWER_MAX, shown);
                if (c.typed)
                    Type(s.GetPage(2), IDC_POWER_MAX, c.typed);
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
        });
        EXPECT_EQ(std::string((LPCTSTR)shown), c.shown);
        if (c.power < 0) {
            EXPECT_EQ(path, nullptr);
            EXPECT_TRUE(stayed);
            const auto boxes = MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, std::string((LPCTSTR)refusal));
            continue;
        }
        ASSERT_TRUE(path);
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(path->GetMaxPower(), c.power);
        EXPECT_EQ(PowerWord(PathJob().Of(*path), kSweepStart), c.power * 255 / 100);
    }
}

} // namespace
