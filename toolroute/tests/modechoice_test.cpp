// The roads that choose a laser page's mode: the mode table, a path, an assignment or a template given to
// an open page, the new-path defaults, and the picks and buttons of the laser, power and all-in-one pages.
// Each shows the chosen mode's values at once, so that a sheet closed with nothing typed writes no mode
// file and the path takes the chosen mode, and its job cuts at that mode's beam level.
#include "colormanage.h"
#include "dlgpathtmpllist.h"
#include "lasercutpath.h"
#include "laserfilejob.h"
#include "laserimagepath.h"
#include "lasermodefile.h"
#include "lasernewpageids.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pagelaserpower.h"
#include "modetestkit.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "pathtestkit.h"
#include "sheetpartcolorfill.h"
#include "sheetpathset.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using namespace modetest;

// A user's mode with a power table and leads of its own (none of them what the pages build) and pulse
// frequency 1000.
tagLASERMODEINFO LeadMode(const char* name, uint8_t power, uint8_t kind = 0) {
    tagLASERMODEINFO m = modetest::UserMode(name, power, kind);
    m.nLeadInStyle = 1, m.dLeadInLength = 2.0, m.dLeadInAngle = 45;
    m.nLeadOutStyle = 2, m.dLeadOutLength = 1.5, m.dLeadOutAngle = 30;
    return m;
}
const tagLASERMODEINFO kWood = LeadMode("wood", 30), kSteel = LeadMode("steel", 70),
                       kThin = LeadMode("thin", 60);
const tagLASERMODEINFO kFill = LeadMode("fill", 40, 2), kDeep = LeadMode("deep", 50, 3);

bool Same(const tagLASERMODEINFO& a, const tagLASERMODEINFO& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// The job a cut path writes: the beam level of its head.
struct CutPathJob : LaserFileJob {
    void TestBody() override {}
    int Beam(CLaserCutPath& path) {
        SetUp();
        CDPointArray square;
        for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
            square.Add(p);
        path.GetCutRings().AddPolygon(square);
        Run(path);
        return written.size() >= 16 ? HeaderWord(1) : -1;
    }
};

class ModeChoiceTest : public ModeFolderTest {
protected:
    void SetUp() override {
        ModeFolderTest::SetUp();
        SaveUsers({kWood, kSteel, kThin});
        before = FileBytes();
    }
    // The user's mode of the name as the file holds it now.
    static tagLASERMODEINFO FileMode(const char* name) {
        ModeList list;
        LoadModeInfoFromFile(LaserModeFileName(), list);
        for (int i = 0; i < list.GetSize(); ++i)
            if (LaserModeName(list[i]) == name)
                return list[i];
        ADD_FAILURE() << "no mode " << name;
        return {};
    }
    static int Beam(CLaserCutPath& path) { return CutPathJob().Beam(path); }

    std::vector<char> before;
};

// The mode table button: OK chooses the entry picked in the table, or keeps the path's own mode when
// nothing was picked; Cancel keeps it. The sheet's OK with nothing typed then writes no file and the path
// cuts with the chosen mode.
TEST_F(ModeChoiceTest, TheModeTableChoosesThePickedModeOrKeepsThePathsOwn) {
    const tagLASERMODEINFO offered = LeadMode("steel", 80);
    const struct Case {
        const char* what;
        tagLASERMODEINFO own; // the path's mode
        int pick;             // the entry picked in the table, -1 none
        int button;
        tagLASERMODEINFO chosen;
        int beam;
    } cases[] = {
        {"an offered mode, OK, nothing picked", offered, -1, PSBTN_OK, offered, 204},
        {"an offered mode, wood picked, OK", offered, 0, PSBTN_OK, kWood, 76},
        {"the user's steel, thin picked, OK", kSteel, 2, PSBTN_OK, kThin, 153},
        {"the user's steel, OK, nothing picked", kSteel, -1, PSBTN_OK, kSteel, 178},
        {"the user's steel, thin picked, Cancel", kSteel, 2, PSBTN_CANCEL, kSteel, 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserCutPath path(3, 0);
        tagLASERMODEINFO own = c.own;
        path.SetModeInfoDetail(own);
        path.SetModeGroupIndex(1);
        path.SetMaxPower(own.byPower);
        CString name = "square", shown;
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& table) {
                if (c.pick >= 0)
                    Select(table.GetPage(0), IDC_MODE_NAME, c.pick);
                table.PressButton(c.button);
            });
            Click(&LaserPage(s), IDC_LASER_MODETABLE);
            shown = Text(LaserPage(s), IDC_MODE_POWER);
            Click(&s, IDOK);
        });
        ASSERT_EQ(path.EditPara(name, nullptr), 1);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(atoi(shown), c.chosen.byPower);
        EXPECT_TRUE(Same(path.GetModeInfoDetail(), c.chosen))
            << (LPCTSTR)LaserModeName(path.GetModeInfoDetail());
        EXPECT_EQ(Beam(path), c.beam);
    }
}

// A saved template loaded on the open sheet after another mode was picked: the page shows the template's
// mode, OK writes nothing and the new paths cut with it.
TEST_F(ModeChoiceTest, ATemplateLoadedOnTheOpenSheetShowsItsMode) {
    CSheetPathSet sheet("Laser cut");
    sheet.SetPathType(DESIGN_PATH_LASER_CUT);
    CString shown;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Select(&LaserPage(s), IDC_LASER_MODE, 2);
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        Select(&LaserPage(s), IDC_LASER_MODE, 0);
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            Select(&d, IDC_TMPL_LIST, 0);
            Click(&d, IDOK);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        shown = Text(LaserPage(s), IDC_MODE_POWER);
        Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    sheet.SavePathSet(); // as the design view does before it makes the paths
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(shown, CString("60"));
    std::unique_ptr<CBasePath> made(sheet.m_pTmplPath->CreateNew());
    auto& cut = static_cast<CLaserCutPath&>(*made);
    EXPECT_TRUE(Same(cut.GetModeInfoDetail(), kThin));
    EXPECT_EQ(Beam(cut), 153);
}

// A colour assignment shown on the open four-kind sheet: its page shows the assignment's mode, and Add with
// nothing typed writes no file; the new assignment cuts with the user's steel.
TEST_F(ModeChoiceTest, AnAssignmentShownOnTheOpenColourSheetShowsItsMode) {
    {
        CSheetPartColorFill writer("Colours");
        auto* path = new CLaserCutPath(1, 0);
        tagLASERMODEINFO steel = kSteel;
        path->SetModeInfoDetail(steel);
        path->SetModeGroupIndex(1);
        path->SetCalcTypeSlctColor(3);
        writer.m_arPaths.Add(path);
        writer.m_arItemText.Add("Steel L=1 V=20");
        ASSERT_TRUE(writer.SaveTmplToFile());
    }
    CSheetPartColorFill sheet("Colours");
    CWordArray colours;
    colours.Add(3);
    sheet.SetInitColorList(colours);
    sheet.AddcutPages();
    CString opened, shown;
    OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
        opened = Text(s.m_pageLaserBase, IDC_MODE_POWER);
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        shown = Text(s.m_pageLaserBase, IDC_MODE_POWER);
        Click(&s, IDC_CLRFILL_ADD);
        Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(opened, CString("30")); // the first mode, before the assignment
    EXPECT_EQ(shown, CString("70"));
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(sheet.m_arPaths.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        auto& cut = static_cast<CLaserCutPath&>(*sheet.m_arPaths[i]);
        EXPECT_TRUE(Same(cut.GetModeInfoDetail(), kSteel)) << i;
        EXPECT_EQ(Beam(cut), 178) << i;
    }
}

// The new-path defaults remember which of the user's modes was used last. After the user edits that mode
// on the mode page, the next new path's sheet chooses and shows it as it stands now (not the defaults'
// copy offered under its name), OK writes nothing and the path cuts with it; the colour sheets' pages,
// which open with the same defaults, do the same.
TEST_F(ModeChoiceTest, NewPathsTakeTheUsersModeOfTheDefaultsNameAsItStandsNow) {
    SaveUsers({kWood, LeadMode("steel", 80), kThin});
    {
        CSheetPathSet sheet("Laser cut");
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            Select(&LaserPage(s), IDC_LASER_MODE, 1);
            Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        sheet.SavePathSet();
    }
    CPageLaserModeSet modePage;
    RunSheet({&modePage}, [&](CPropertySheet& s) {
        Select(&modePage, IDC_MODE_NAME, 1);
        Type(&modePage, IDC_MODE_POWER, "70");
        s.PressButton(PSBTN_OK);
    });
    const tagLASERMODEINFO steel = FileMode("steel"); // saved as edited, the others as they were
    EXPECT_EQ(steel.byPower, 70);
    EXPECT_TRUE(Same(FileMode("wood"), kWood));
    EXPECT_TRUE(Same(FileMode("thin"), kThin));
    const std::vector<char> edited = FileBytes();

    CSheetPathSet sheet("Laser cut");
    sheet.SetPathType(DESIGN_PATH_LASER_CUT);
    int listed = 0, chosen = -1;
    CString shown;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        listed = LaserPage(s).m_comboMode.GetCount();
        chosen = LaserPage(s).m_nCurMode;
        shown = Text(LaserPage(s), IDC_MODE_POWER);
        Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    sheet.SavePathSet();
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(shown, CString("70"));
    EXPECT_EQ(FileBytes(), edited);
    std::unique_ptr<CBasePath> made(sheet.m_pTmplPath->CreateNew());
    auto& cut = static_cast<CLaserCutPath&>(*made);
    EXPECT_TRUE(Same(cut.GetModeInfoDetail(), steel));
    EXPECT_EQ(Beam(cut), 178);

    // The colour sheets open with the kind's defaults too.
    CSheetPartColorFill colours("Colours");
    colours.AddcutPages();
    OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
        EXPECT_EQ(s.m_pageLaserBase.m_comboMode.GetCount(), 3);
        EXPECT_EQ(Text(s.m_pageLaserBase, IDC_MODE_POWER), CString("70"));
        Click(&s, IDCANCEL);
    });
    colours.DoModal();
    CPageLaserNewCutAll all;
    CLaserCutPath fromAll(1, 0);
    RunSheet({&all}, [&](CPropertySheet& s) {
        EXPECT_EQ(all.m_comboMode.GetCount(), 3);
        EXPECT_EQ(Text(all, IDC_NEW_POWER), CString("70"));
        all.GetLaserPathData(&fromAll);
        Click(&s, IDCANCEL);
    });
    EXPECT_TRUE(Same(fromAll.GetModeInfoDetail(), steel));
    EXPECT_EQ(FileBytes(), edited);
}

// Every call that chooses a laser page's mode on an open page, with nothing typed after it: the page shows
// the chosen mode's power, the path written from the page (sheet OK, colour Add, the all-in-one pages'
// path write) writes no more than the road itself wrote (Add, Change, Delete) and takes the chosen mode,
// the user's as the file holds it.
TEST_F(ModeChoiceTest, EveryRoadThatChoosesAModeShowsIt) {
    SaveUsers({kWood, kSteel, kThin, kFill, kDeep});
    struct Seen {
        CString shown;
        std::vector<tagLASERMODEINFO> paths; // what the page wrote into its path or paths
        std::vector<char> afterRoad;
    };
    const auto laserSheet = [](int type, std::function<void(CSheetPathSet&)> road) {
        Seen seen;
        CSheetPathSet sheet("Laser");
        sheet.SetPathType(type);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            road(s);
            seen.shown = Text(LaserPage(s), IDC_MODE_POWER);
            seen.afterRoad = FileBytes();
            Click(&s, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        std::unique_ptr<CBasePath> path(CPathManager::CreateDesignPath(type));
        sheet.GetPathData(path.get());
        seen.paths.push_back(static_cast<CLaserBasePath&>(*path).GetModeInfoDetail());
        return seen;
    };
    const auto cutPath = [](const tagLASERMODEINFO& mode, int group) {
        auto path = std::make_unique<CLaserCutPath>(3, 0);
        tagLASERMODEINFO own = mode;
        path->SetModeInfoDetail(own);
        path->SetModeGroupIndex(group);
        return path;
    };
    const auto colourSheet = [](std::function<void(CSheetPartColorFill&)> road) {
        Seen seen;
        CSheetPartColorFill sheet("Colours");
        CWordArray colours;
        colours.Add(3);
        sheet.SetInitColorList(colours);
        sheet.AddcutPages();
        OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
            road(s);
            seen.shown = Text(*s.GetPage(0), IDC_MODE_POWER);
            seen.afterRoad = FileBytes();
            Select(&s, IDC_CLRFILL_COLORLIST, 0);
            Click(&s, IDC_CLRFILL_ADD);
            Click(&s, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        for (INT_PTR i = 0; i < sheet.m_arPaths.GetSize(); ++i)
            seen.paths.push_back(static_cast<CLaserBasePath*>(sheet.m_arPaths[i])->GetModeInfoDetail());
        return seen;
    };
    const auto newCutPage = [](std::function<void(CPageLaserNewCutAll&)> road) {
        Seen seen;
        CPageLaserNewCutAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            road(page);
            seen.shown = Text(page, IDC_NEW_POWER);
            seen.afterRoad = FileBytes();
            CLaserCutPath out(1, 0);
            page.GetLaserPathData(&out);
            seen.paths.push_back(out.GetModeInfoDetail());
            Click(&s, IDCANCEL);
        });
        return seen;
    };
    const auto newSweepPage = [](std::function<void(CPageLaserNewSweepAll&)> road) {
        Seen seen;
        CPageLaserNewSweepAll page;
        RunSheet({&page}, [&](CPropertySheet& s) {
            road(page);
            seen.shown = Text(page, IDC_NEW_POWER);
            seen.afterRoad = FileBytes();
            CLaserSweepPath out;
            page.GetLaserSweepData(&out);
            seen.paths.push_back(out.GetModeInfoDetail());
            Click(&s, IDCANCEL);
        });
        return seen;
    };
    const struct Row {
        const char* road;
        std::function<Seen()> run;
        const char* mode; // the chosen mode, the user's as the file holds it after the road
        int power;
    } rows[] = {
        {"laser page: a pick in the list",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT,
                               [](CSheetPathSet& s) { Select(&LaserPage(s), IDC_LASER_MODE, 2); });
         },
         "thin", 60},
        {"laser page: a path given to the open page",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [&](CSheetPathSet& s) {
                 Select(&LaserPage(s), IDC_LASER_MODE, 2);
                 s.LoadPathSet(cutPath(kSteel, 0).get());
             });
         },
         "steel", 70},
        {"laser page: the defaults given to the open page",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [&](CSheetPathSet& s) {
                 Select(&LaserPage(s), IDC_LASER_MODE, 2);
                 s.LoadPathSet(cutPath(LeadMode("steel", 80), 1).get(), true);
             });
         },
         "steel", 70},
        {"laser page: the mode table",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [](CSheetPathSet& s) {
                 OnNextModal<CPropertySheet>([](CPropertySheet& table) {
                     Select(table.GetPage(0), IDC_MODE_NAME, 2);
                     table.PressButton(PSBTN_OK);
                 });
                 Click(&LaserPage(s), IDC_LASER_MODETABLE);
             });
         },
         "thin", 60},
        {"laser page: Add",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [](CSheetPathSet& s) {
                 Type(&LaserPage(s), IDC_LASER_MODE, "new");
                 Click(&LaserPage(s), IDC_MODE_ADD);
             });
         },
         "new", 30},
        {"laser page: Change",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [](CSheetPathSet& s) {
                 Select(&LaserPage(s), IDC_LASER_MODE, 2);
                 Type(&LaserPage(s), IDC_MODE_POWER, "65");
                 Click(&LaserPage(s), IDC_MODE_CHANGE);
             });
         },
         "thin", 65},
        {"laser page: Delete",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_CUT, [](CSheetPathSet& s) {
                 Select(&LaserPage(s), IDC_LASER_MODE, 0);
                 Click(&LaserPage(s), IDC_MODE_DELETE);
             });
         },
         "steel", 70},
        {"sweep laser page: a pick in the list",
         [&] {
             return laserSheet(DESIGN_PATH_LASER_SWEEP,
                               [](CSheetPathSet& s) { Select(&LaserPage(s), IDC_LASER_MODE, 1); });
         },
         "deep", 50},
        {"colour sheet: an assignment shown",
         [&] {
             {
                 CSheetPartColorFill writer("Colours");
                 std::unique_ptr<CLaserCutPath> path = cutPath(kSteel, 1);
                 path->SetCalcTypeSlctColor(3);
                 writer.m_arPaths.Add(path.release());
                 writer.m_arItemText.Add("Steel");
                 EXPECT_TRUE(writer.SaveTmplToFile());
             }
             return colourSheet([](CSheetPartColorFill& s) {
                 Select(s.GetPage(0), IDC_LASER_MODE, 2);
                 Select(&s, IDC_CLRFILL_COLORLIST, 0);
             });
         },
         "steel", 70},
        {"colour sheet: a kind switch and back",
         [&] {
             return colourSheet([](CSheetPartColorFill& s) {
                 Select(s.GetPage(0), IDC_LASER_MODE, 2);
                 Select(&s, IDC_CLRFILL_PATHTYPE, 1);
                 Select(&s, IDC_CLRFILL_PATHTYPE, 0);
             });
         },
         "thin", 60},
        {"all-in-one cut page: a pick in the list",
         [&] { return newCutPage([](CPageLaserNewCutAll& p) { Select(&p, IDC_NEW_MODELIST, 2); }); }, "thin",
         60},
        {"all-in-one cut page: a path shown",
         [&] {
             return newCutPage([&](CPageLaserNewCutAll& p) {
                 Select(&p, IDC_NEW_MODELIST, 2);
                 p.SetLaserPathData(cutPath(kSteel, 0).get());
             });
         },
         "steel", 70},
        {"all-in-one cut page: Delete",
         [&] {
             return newCutPage([](CPageLaserNewCutAll& p) {
                 Select(&p, IDC_NEW_MODELIST, 0);
                 Click(&p, IDC_NEWCUT_DELMODE);
             });
         },
         "steel", 70},
        {"all-in-one sweep page: a pick in the list",
         [&] { return newSweepPage([](CPageLaserNewSweepAll& p) { Select(&p, IDC_NEW_MODELIST, 1); }); },
         "deep", 50},
        {"all-in-one sweep page: a new path's group",
         [&] {
             return newSweepPage([](CPageLaserNewSweepAll& p) {
                 Select(&p, IDC_NEW_MODELIST, 1);
                 CLaserSweepPath blank; // no mode of its own: its group's
                 blank.SetModeGroup(3);
                 p.SetLaserSweepData(&blank);
             });
         },
         "fill", 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.road);
        SaveUsers({kWood, kSteel, kThin, kFill, kDeep});
        std::filesystem::remove(winport::NativePath(CSheetColorFillBase::TmplFileName()));
        const Seen seen = row.run();
        EXPECT_EQ(atoi(seen.shown), row.power);
        EXPECT_EQ(FileBytes(), seen.afterRoad);
        const tagLASERMODEINFO user = FileMode(row.mode);
        EXPECT_EQ(user.byPower, row.power);
        ASSERT_FALSE(seen.paths.empty());
        for (const tagLASERMODEINFO& mode : seen.paths)
            EXPECT_TRUE(Same(mode, user)) << (LPCTSTR)LaserModeName(mode);
    }
}

// The power pages take a mode's values only when a mode is chosen for them: a path's own values (its mode
// selected where the list holds it) and a dialog's values stay until the user picks a mode in the list or
// in the mode table.
TEST_F(ModeChoiceTest, ThePowerPagesKeepTheirValuesUntilAModeIsPicked) {
    const struct Case {
        const char* what;
        tagLASERMODEINFO own; // the path's mode; blank: the dialog's values, no path
        std::function<void(CPageLaserPower&)> act;
        int selected;     // the list entry selected, -1 none
        int power;        // shown and written
        const char* mode; // the path's mode after the page, nullptr: as it was
    } cases[] = {
        {"a dialog's values", {}, nullptr, -1, 85, nullptr},
        {"a path with the user's steel", kSteel, nullptr, 1, 85, nullptr},
        {"a path with a mode the user lacks", LeadMode("steel", 80), nullptr, -1, 85, nullptr},
        {"thin picked in the list", kSteel, [](CPageLaserPower& p) { Select(&p, IDC_LASER_MODE, 2); }, 2, 60,
         "thin"},
        {"thin picked in the mode table", kSteel,
         [](CPageLaserPower& p) {
             OnNextModal<CPropertySheet>([](CPropertySheet& table) {
                 Select(table.GetPage(0), IDC_MODE_NAME, 2);
                 table.PressButton(PSBTN_OK);
             });
             Click(&p, IDC_LASER_MODETABLE);
         },
         2, 60, "thin"},
        {"the mode table cancelled", kSteel,
         [](CPageLaserPower& p) {
             OnNextModal<CPropertySheet>([](CPropertySheet& table) {
                 Select(table.GetPage(0), IDC_MODE_NAME, 2);
                 table.PressButton(PSBTN_CANCEL);
             });
             Click(&p, IDC_LASER_MODETABLE);
         },
         1, 85, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserCutPath path(3, 0);
        tagLASERMODEINFO own = c.own;
        path.SetModeInfoDetail(own);
        path.SetModeGroupIndex(0);
        path.SetMaxPower(85);
        CPageLaserPower page;
        if (own.szName[0])
            page.SetPathPara(&path);
        else
            page.m_nPower = 85; // as the path dialogs give it
        int selected = -2;
        CString shown;
        RunSheet({&page}, [&](CPropertySheet& s) {
            if (c.act)
                c.act(page);
            selected = page.m_comboMode.GetCurSel();
            shown = Text(page, IDC_POWER_POWER);
            s.PressButton(PSBTN_OK);
        });
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(atoi(shown), c.power);
        EXPECT_EQ(page.m_nPower, c.power);
        page.GetPathPara(&path);
        EXPECT_EQ(path.GetMaxPower(), c.power);
        EXPECT_TRUE(Same(path.GetModeInfoDetail(), c.mode ? FileMode(c.mode) : own));
        EXPECT_EQ(FileBytes(), before);
    }
}

// A mode picked on the cut, sweep or engraving page, the sheet closed with OK or with its Replace (which
// applies the pages): the path's job is the same byte for byte after the drawing's paths and mode table
// are stored and read back (as a drawing's save and open do), and the user's mode file is untouched
// (nothing was typed).
TEST_F(ModeChoiceTest, APickedModesJobIsTheSameAfterSaveAndOpen) {
    constexpr int kDrawingVersion = 219; // the path records and tables a drawing is saved with now
    SaveUsers({kWood, kSteel, kThin, kFill, kDeep});
    before = FileBytes();
    const struct Case {
        const char* what;
        int type, pick, button;
        const char* mode;
    } cases[] = {
        {"cut page, thin, OK", DESIGN_PATH_LASER_CUT, 2, IDOK, "thin"},
        {"cut page, steel, Replace", DESIGN_PATH_LASER_CUT, 1, IDC_SHEETPATHSET_REPLACE, "steel"},
        {"sweep page, deep, OK", DESIGN_PATH_LASER_SWEEP, 1, IDOK, "deep"},
        {"sweep page, fill, Replace", DESIGN_PATH_LASER_SWEEP, 0, IDC_SHEETPATHSET_REPLACE, "fill"},
        {"engraving page, deep, OK", DESIGN_PATH_LASER_IMAGE, 1, IDOK, "deep"},
        {"engraving page, fill, Replace", DESIGN_PATH_LASER_IMAGE, 0, IDC_SHEETPATHSET_REPLACE, "fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPathManager drawing;
        CBasePath* path = CPathManager::CreateDesignPath(c.type);
        ASSERT_TRUE(path);
        path->ResetEleID(7);
        drawing.AddNewPath(path);
        CString name = "square";
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            Select(&LaserPage(s), IDC_LASER_MODE, c.pick);
            Click(&s, c.button);
        });
        ASSERT_EQ(path->EditPara(name, &drawing), 1);
        EXPECT_EQ(FileBytes(), before);
        const auto* laser = static_cast<CLaserBasePath*>(path);
        EXPECT_TRUE(Same(laser->GetModeInfoDetail(), FileMode(c.mode)))
            << (LPCTSTR)LaserModeName(laser->GetModeInfoDetail());

        if (auto* cut = dynamic_cast<CLaserCutPath*>(path)) {
            CDPointArray square;
            for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
                square.Add(p);
            cut->GetCutRings().AddPolygon(square);
        } else if (auto* image = dynamic_cast<CLaserImagePath*>(path)) {
            // A grey picture of 8 x 8 pixels, darker to the right, engraved on 4 x 4 mm.
            const DWORD row = DibRowBytes(8, 24);
            HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (size_t)row * 8);
            BYTE* bits = static_cast<BYTE*>(GlobalLock(dib));
            const BITMAPINFOHEADER head{sizeof head, 8, 8, 1, 24, BI_RGB, row * 8, 0, 0, 0, 0};
            std::memcpy(bits, &head, sizeof head);
            for (int r = 0; r < 8; ++r)
                for (int x = 0; x < 24; ++x)
                    bits[sizeof head + (size_t)r * row + x] = (BYTE)(255 - x * 10);
            GlobalUnlock(dib);
            image->m_fLineSpace = 0.5f;
            image->Calc(7, dib, CDRect(10, 10, 14, 14));
            GlobalFree(dib);
        } else if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path)) {
            CSweepPointArray pts;
            CWordArray counts;
            for (double y : {10.0, 10.2, 10.4}) {
                C3DDPoint a(10, y, 0), b(30, y, 0);
                pts.Add(a);
                pts.Add(b);
                counts.Add(2);
            }
            sweep->CopyDataFromSrc(pts, counts);
        }
        const std::vector<uint8_t> job = PathJob().Of(*path);
        ASSERT_FALSE(job.empty());
        drawing.KeepModeGroups();
        const std::vector<unsigned char> stored = pathtest::Stored([&](CArchive& ar) {
            drawing.WriteEle(ar, 7);
            drawing.WriteLaserModeInfo(ar);
        });

        CPathManager opened;
        pathtest::Loaded(stored, [&](CArchive& ar) {
            opened.ReadEle(ar, 7, kDrawingVersion);
            opened.ReadLaserModeInfo(ar, kDrawingVersion);
        });
        EXPECT_EQ(opened.RestoreLaserModes(), 0);
        ASSERT_EQ(opened.GetAllPathNumber(), 1);
        CBasePath* back = opened.GetPath(0);
        EXPECT_TRUE(
            Same(static_cast<CLaserBasePath*>(back)->GetModeInfoDetail(), laser->GetModeInfoDetail()));
        EXPECT_EQ(PathJob().Of(*back), job);
        EXPECT_EQ(FileBytes(), before);
    }
}

} // namespace
