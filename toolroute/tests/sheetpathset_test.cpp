// The path set sheet and the path kinds' parameter editing, with real paths and a real path manager: the
// pages of each design type, editing a laser cut path (name, speed, the manager's mode table on OK and on
// Cancel), Replace and OK, the defaults file, the rotary sheet's own defaults, the image page's spacing,
// the templates button, the lead values of a laser mode and the dialog kinds.
#include "dlgpathtmpllist.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "lasermodefile.h"
#include "machinecutpath.h"
#include "machinedrillpath.h"
#include "machinesweeppath.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pagetestkit.h"
#include "pathdlgids.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "routerdlgids.h"
#include "shareduibase.h"
#include "sheetpathset.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

tagLASERMODEINFO Mode(const char* name) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, strlen(name));
    m.byPower = 40;
    return m;
}

ModeList Modes(std::initializer_list<const char*> names) {
    ModeList list;
    for (const char* n : names) {
        tagLASERMODEINFO m = Mode(n);
        list.Add(m);
    }
    return list;
}

std::vector<std::string> Names(ModeList& modes) {
    std::vector<std::string> names;
    for (int i = 0; i < modes.GetSize(); ++i)
        names.push_back((LPCTSTR)LaserModeName(modes[i]));
    return names;
}

std::vector<std::string> ManagerNames(CPathManager& manager) {
    ModeList modes;
    manager.GetLaserModeInfo(modes);
    return Names(modes);
}

std::string DefaultsFile(const char* bare) {
    CString name = bare;
    GetINIFileName(name);
    return winport::NativePath(name);
}

CRect ItemRect(CWnd& sheet, int id) {
    CRect r;
    sheet.GetDlgItem(id)->GetWindowRect(r);
    sheet.ScreenToClient(r);
    return r;
}

class SheetPathSetTest : public PageFolderTest {
protected:
    static CPageLaserBase& LaserPage(CPropertySheet& s) { return *static_cast<CPageLaserBase*>(s.GetPage(0)); }
};

TEST_F(SheetPathSetTest, EachDesignTypeHasItsPagesAndTemplate) {
    struct Case {
        int type;
        std::vector<CRuntimeClass*> pages;
        int templateType; // 0: no template
    };
    const std::vector<Case> cases = {
        {1,
         {RUNTIME_CLASS(CPageLaserBase), RUNTIME_CLASS(CPageCutPos), RUNTIME_CLASS(CPageCutInsertDist),
          RUNTIME_CLASS(CPageEntryStyle), RUNTIME_CLASS(CPageExitStyle)},
         1},
        {2, {RUNTIME_CLASS(CPageLaserSweepBase), RUNTIME_CLASS(CPageSweepSet)}, 2},
        {3, {RUNTIME_CLASS(CPageLaserImageBase), RUNTIME_CLASS(CPageLaserIamge2BW)}, 3},
        {5, {RUNTIME_CLASS(CPageLaserDrillBase)}, 5},
        {6, {RUNTIME_CLASS(CPageLaserDrillBase), RUNTIME_CLASS(CPageLinrDrillStyle)}, 6},
        {7, {RUNTIME_CLASS(CPageLaserDrillBase), RUNTIME_CLASS(CPageRegionDrillStyle)}, 7},
        {8, {RUNTIME_CLASS(CPageRoateCut)}, 1}, // the rotary cut sheet works on a laser cut path
        {9, {}, 9},
        {31, {}, 31},
        {36, {}, 36},
        {4, {}, 0},
    };
    CPathManager manager;
    ModeList modes = Modes({"doc1", "doc2"});
    manager.SetLaserModeInfo(modes);
    ModeList users = Modes({"user1", "user2"});
    SaveModeInfoToFile(LaserModeFileName(), users);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CSheetPathSet sheet("Paths");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(c.type);
        ASSERT_EQ(sheet.GetPageCount(), (int)c.pages.size());
        ASSERT_EQ(sheet.m_arPages.GetSize(), (INT_PTR)c.pages.size());
        for (int i = 0; i < (int)c.pages.size(); ++i) {
            EXPECT_EQ(sheet.GetPage(i)->GetRuntimeClass(), c.pages[i]) << i;
            EXPECT_EQ(sheet.GetPage(i), sheet.m_arPages[i]);
        }
        if (!c.pages.empty() && sheet.GetPage(0)->IsKindOf(RUNTIME_CLASS(CPageLaserBase))) {
            EXPECT_EQ(LaserPage(sheet).m_pPathManager, &manager);
            // The user's modes, which the page's OK may write: never the document's table.
            EXPECT_EQ(Names(LaserPage(sheet).m_arModes), (std::vector<std::string>{"user1", "user2"}));
        }
        if (c.templateType == 0)
            EXPECT_EQ(sheet.m_pTmplPath, nullptr);
        else
            EXPECT_EQ(sheet.m_pTmplPath->GetDesignPathType(), c.templateType);
    }
}

// OK takes the name (or the kind's name and speed when it was cleared) and the speed, and the manager's
// table is read again from the mode file; Cancel changes neither the path, nor the name, nor the table.
TEST_F(SheetPathSetTest, EditingALaserCutPathTakesNameAndSpeedOnlyOnOk) {
    ModeList fileModes = Modes({"m0", "m1"});
    SaveModeInfoToFile(LaserModeFileName(), fileModes);
    struct Case {
        const char* typed;
        int button;
        int result;
        const char* name;
        float speed;
    };
    const Case cases[] = {
        {"", IDOK, 1, "Laser cut25.00", 25.0f},
        {"edited", IDOK, 1, "edited", 25.0f},
        {"edited", IDCANCEL, 0, "old", 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPathManager manager; // an empty table: the laser page lists the mode file
        CLaserCutPath path(3, 0);
        path.SetLaserSpeed(12.5f);
        CString name = "old";
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            EXPECT_EQ(Text(LaserPage(s), IDC_LASER_NAME), CString("old"));
            Type(&LaserPage(s), IDC_LASER_NAME, c.typed);
            Type(&LaserPage(s), IDC_LASER_SPEED, "25");
            Click(&s, c.button);
        });
        EXPECT_EQ(path.EditPara(name, &manager), c.result);
        EXPECT_EQ(std::string((LPCTSTR)name), c.name);
        EXPECT_FLOAT_EQ(path.GetLaserSpeed(), c.speed);
        EXPECT_EQ(ManagerNames(manager), c.result ? (std::vector<std::string>{"m0", "m1"}) : std::vector<std::string>{});
    }
}

// Speed and layer typed on the laser page, then a mode picked in its combo, then OK: the typed values stay
// on the page and reach the path, on the cut, drill and image pages alike, and so does the picked mode.
TEST_F(SheetPathSetTest, APickedModeKeepsWhatWasTypedOnTheLaserPage) {
    const struct Case {
        const char* kind;
        int modeKind; // the kind of mode the page lists
        std::function<std::unique_ptr<CLaserBasePath>()> make;
    } cases[] = {
        {"cut", 0, [] { return std::make_unique<CLaserCutPath>(3, 0); }},
        {"drill", 0, [] { return std::make_unique<CLaserDrillPointPath>(1, 0); }},
        {"image", 2, [] { return std::make_unique<CLaserImagePath>(1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CPathManager manager;
        ModeList modes = Modes({"first", "second"});
        for (int i = 0; i < modes.GetSize(); ++i)
            modes[i].byKind = (uint8_t)c.modeKind;
        SaveModeInfoToFile(LaserModeFileName(), modes);
        std::unique_ptr<CLaserBasePath> path = c.make();
        path->SetLaserSpeed(40);
        path->SetLayerID(0);
        path->SetModeGroupIndex(1);
        CString name = "typed";
        CString shownSpeed, shownLayer;
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            CPageLaserBase& page = LaserPage(s);
            Type(&page, IDC_LASER_SPEED, "25");
            Type(&page, IDC_LASER_LAYER, "3");
            Select(&page, IDC_LASER_MODE, 0);
            shownSpeed = Text(page, IDC_LASER_SPEED);
            shownLayer = Text(page, IDC_LASER_LAYER);
            Click(&s, IDOK);
        });
        ASSERT_EQ(path->EditPara(name, &manager), 1);
        EXPECT_FLOAT_EQ((float)atof(shownSpeed), 25.0f);
        EXPECT_EQ(shownLayer, CString("3"));
        EXPECT_FLOAT_EQ(path->GetLaserSpeed(), 25.0f);
        EXPECT_EQ(path->GetLayerID(), 3);
        EXPECT_EQ(path->GetModeGroup(), 0);
    }
}

// A speed, spacing or depth typed below 0 or as no number on a page of the sheet: OK and Replace give the
// message and leave the sheet open, and the path keeps its values. New paths (speed 0: not set) still
// confirm with OK untouched.
TEST_F(SheetPathSetTest, TypedValuesOutOfRangeAreRefusedOnEveryPage) {
    const auto sweep = [] {
        auto p = std::make_unique<CLaserSweepPath>();
        p->m_bSlope = 1;
        p->m_fSlopeWidth = 2;
        return std::unique_ptr<CLaserBasePath>(std::move(p));
    };
    const struct Case {
        const char* kind;
        std::function<std::unique_ptr<CLaserBasePath>()> make;
        int page, edit;
        const char* typed;
    } cases[] = {
        {"cut", [] { return std::make_unique<CLaserCutPath>(3, 0); }, 0, IDC_LASER_SPEED, "-20"},
        {"cut", [] { return std::make_unique<CLaserCutPath>(3, 0); }, 0, IDC_LASER_SPEED, "fast"},
        {"sweep", sweep, 0, IDC_LASER_SPEED, "-20"},
        {"sweep", sweep, 0, IDC_LASER_DEPTH, "-1"},
        {"sweep", sweep, 1, IDC_SWEEP_SPACING, "-0.1"},
        {"image", [] { return std::make_unique<CLaserImagePath>(1, 0); }, 0, IDC_LASER_LINESPACE, "-0.04"},
        {"image", [] { return std::make_unique<CLaserImagePath>(1, 0); }, 0, IDC_LASER_SPEED, "nan"},
        {"point drill", [] { return std::make_unique<CLaserDrillPointPath>(1, 0); }, 0, IDC_LASER_SPEED, "-1"},
        {"line drill", [] { return std::make_unique<CLaserDrillLinePath>(1, 0); }, 1, IDC_LINEDRILL_SPACING, "-2"},
        {"region drill", [] { return std::make_unique<CLaserDrillRegionPath>(1, 0); }, 1, IDC_REGION_COLSPACING,
         "-2"},
        {"region drill", [] { return std::make_unique<CLaserDrillRegionPath>(1, 0); }, 1, IDC_REGION_ROWSPACING,
         "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
        CPathManager manager;
        std::unique_ptr<CLaserBasePath> path = c.make();
        path->SetLaserSpeed(40);
        CSheetPathSet sheet("Paths");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(path->GetDesignPathType());
        sheet.LoadPathSet(path.get());
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.SetActivePage(c.page);
            Type(s.GetPage(c.page), c.edit, c.typed);
            for (int button : {IDOK, (int)IDC_SHEETPATHSET_REPLACE}) {
                ClearMessageBoxes();
                Click(&s, button);
                const auto shown = MessageBoxes();
                ASSERT_EQ(shown.size(), 1u) << button;
                EXPECT_EQ(shown[0].text.rfind("Please enter a number", 0), 0u) << shown[0].text;
                EXPECT_FALSE(s.HasEnded()) << button;
            }
            Click(&s, IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        EXPECT_EQ(sheet.m_nReplace, 0);
        EXPECT_FLOAT_EQ(path->GetLaserSpeed(), 40.0f);
    }

    const std::function<std::unique_ptr<CLaserBasePath>()> fresh[] = {
        [] { return std::make_unique<CLaserCutPath>(3, 0); }, [] { return std::make_unique<CLaserSweepPath>(); }};
    for (const auto& make : fresh) {
        CPathManager manager;
        std::unique_ptr<CLaserBasePath> path = make();
        SCOPED_TRACE(path->GetDesignPathType());
        ASSERT_FLOAT_EQ(path->GetLaserSpeed(), 0.0f);
        CString name = "new";
        ClearMessageBoxes();
        OnNextModal<CSheetPathSet>([](CSheetPathSet& s) { Click(&s, IDOK); });
        EXPECT_EQ(path->EditPara(name, &manager), 1);
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_FLOAT_EQ(path->GetLaserSpeed(), 0.0f);
    }
}

// The point drill sheet lists the user's modes of the file, not the document's table (a drawing's modes),
// and Cancel keeps the table byte for byte.
TEST_F(SheetPathSetTest, PointDrillSheetListsTheUsersModesAndCancelKeepsTheTable) {
    ModeList fileModes = Modes({"f0"});
    SaveModeInfoToFile(LaserModeFileName(), fileModes);
    CPathManager manager;
    ModeList docModes = Modes({"doc1", "doc2"});
    manager.SetLaserModeInfo(docModes);
    CLaserDrillPointPath path(1, 0);
    CString name = "holes";
    std::vector<std::string> listed;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        CComboBox& combo = LaserPage(s).m_comboMode;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            listed.push_back((LPCTSTR)text);
        }
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(path.EditPara(name, &manager), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"f0"}));
    ModeList after;
    manager.GetLaserModeInfo(after);
    ASSERT_EQ(after.GetSize(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(memcmp(&after[i], &docModes[i], sizeof(tagLASERMODEINFO)), 0);
    EXPECT_EQ(name, CString("holes"));
}

std::vector<char> ModeFileBytes() {
    std::ifstream in(winport::NativePath(LaserModeFileName()), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

tagLASERMODEINFO Powered(const char* name, uint8_t power) {
    tagLASERMODEINFO m = Mode(name);
    m.byPower = power;
    m.nStartPower = 20;
    m.nPulseFreq = 1000;
    m.nPowerPoints = 2; // a table of its own, not the page's ramp
    m.nPowerX[1] = 100, m.nPowerY[1] = 100;
    return m;
}

// After a drawing saved while the user's list was [steel, thin] was opened (the document's table holds
// it) and the user's list is [wood, steel, thin]: OK on a laser sheet with the mode untouched leaves the
// user's file byte for byte, for a new path and for a path edited on its sheet; the edited path keeps its
// own mode (the user's equal entry, or its own offered beside the list), never the user's mode at its
// group's place; an offered mode edited changes the path alone. A mode of the user's edited on the laser
// page is saved as edited, the others unchanged.
TEST_F(SheetPathSetTest, TheUsersModeFileChangesOnlyByTheUsersChangesAndPathsKeepTheirOwnModes) {
    ModeList users;
    for (tagLASERMODEINFO m : {Powered("wood", 30), Powered("steel", 80), Powered("thin", 60)})
        users.Add(m);
    SaveModeInfoToFile(LaserModeFileName(), users);
    const std::vector<char> before = ModeFileBytes();
    CPathManager manager;
    ModeList drawing;
    for (tagLASERMODEINFO m : {Powered("steel", 80), Powered("thin", 60)})
        drawing.Add(m);
    manager.SetLaserModeInfo(drawing);

    // A new path through the sheet.
    {
        CSheetPathSet sheet("Laser cut");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        OnNextModal<CSheetPathSet>([](CSheetPathSet& s) { Click(&s, IDOK); });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(ModeFileBytes(), before);
    }
    // Paths of the drawing edited on their sheets, the mode untouched.
    const struct Case {
        const char* what;
        tagLASERMODEINFO own;
        int listed; // entries in the mode combo
        int chosen; // the list entry shown
    } cases[] = {
        {"a mode the user has at another place", Powered("steel", 80), 3, 1},
        {"a mode the user no longer has", Powered("steel", 90), 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLaserCutPath path(3, 0);
        tagLASERMODEINFO own = c.own;
        path.SetModeInfoDetail(own);
        path.SetModeGroupIndex(0); // "steel" in the drawing's table, "wood" in the user's list
        CString name = "square";
        int listed = 0, chosen = -1;
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            listed = LaserPage(s).m_comboMode.GetCount();
            chosen = LaserPage(s).m_nCurMode;
            Click(&s, IDOK);
        });
        ASSERT_EQ(path.EditPara(name, &manager), 1);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(memcmp(&path.GetModeInfoDetail(), &c.own, sizeof c.own), 0);
        EXPECT_EQ(ModeFileBytes(), before);
    }
    // The offered mode edited on the page: the path takes the edit, the user's file stays as it was.
    {
        CLaserCutPath path(3, 0);
        tagLASERMODEINFO own = Powered("steel", 90);
        path.SetModeInfoDetail(own);
        path.SetModeGroupIndex(0);
        CString name = "square";
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            Type(&LaserPage(s), IDC_MODE_POWER, "85");
            Click(&s, IDOK);
        });
        ASSERT_EQ(path.EditPara(name, &manager), 1);
        EXPECT_EQ(path.GetModeInfoDetail().byPower, 85);
        EXPECT_EQ(ModeFileBytes(), before);
    }
    // The power of "thin" changed on the laser page: saved, and the path takes it.
    CLaserCutPath path(3, 0);
    CString name = "square";
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Select(&LaserPage(s), IDC_LASER_MODE, 2);
        Type(&LaserPage(s), IDC_MODE_POWER, "65");
        Click(&s, IDOK);
    });
    ASSERT_EQ(path.EditPara(name, &manager), 1);
    ModeList after;
    LoadModeInfoFromFile(LaserModeFileName(), after);
    ASSERT_EQ(after.GetSize(), 3);
    EXPECT_EQ(memcmp(&after[0], &users[0], sizeof(tagLASERMODEINFO)), 0);
    EXPECT_EQ(memcmp(&after[1], &users[1], sizeof(tagLASERMODEINFO)), 0);
    EXPECT_EQ(LaserModeName(after[2]), CString("thin"));
    EXPECT_EQ(after[2].byPower, 65);
    EXPECT_EQ(path.GetModeInfoDetail().byPower, 65);
}

TEST_F(SheetPathSetTest, ReplaceEndsLikeOkWithTheFlagAndTheButtonsTakeTheirPlaces) {
    struct Case {
        int button;
        INT_PTR result;
        int replace;
    };
    for (const Case& c : {Case{IDOK, IDOK, 0}, Case{IDC_SHEETPATHSET_REPLACE, IDOK, 1},
                          Case{IDCANCEL, IDCANCEL, 0}}) {
        SCOPED_TRACE(c.button);
        CPathManager manager;
        CSheetPathSet sheet("Laser cut");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            CString ok, replace, templates;
            ok.LoadString(IDS_SHEETPATHSET_OK);
            replace.LoadString(IDS_SHEETPATHSET_REPLACE);
            templates.LoadString(IDS_SHEETPATHSET_TEMPLATES);
            EXPECT_EQ(Text(s, IDOK), ok);
            EXPECT_EQ(Text(s, IDC_SHEETPATHSET_REPLACE), replace);
            EXPECT_EQ(Text(s, IDC_SHEETPATHSET_TEMPLATES), templates);
            EXPECT_TRUE(Enabled(s, IDC_SHEETPATHSET_REPLACE));
            // Moved left by one step; the templates button stands where Apply stood.
            const CRect okR = ItemRect(s, IDOK), cancelR = ItemRect(s, IDCANCEL);
            const CRect replaceR = ItemRect(s, IDC_SHEETPATHSET_REPLACE);
            const CRect tmplR = ItemRect(s, IDC_SHEETPATHSET_TEMPLATES);
            const int step = cancelR.left - okR.left;
            EXPECT_GT(step, 0);
            EXPECT_EQ(replaceR.left - cancelR.left, step);
            EXPECT_EQ(tmplR.left - replaceR.left, step);
            EXPECT_EQ(tmplR.top, replaceR.top);
            EXPECT_EQ(tmplR.Size(), replaceR.Size());
            Click(&s, c.button);
        });
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ(sheet.m_nReplace, c.replace);
    }
}

TEST_F(SheetPathSetTest, DefaultsThatCannotBeSavedKeepTheFileAndTheTemplateAndSaySo) {
    const std::string file = DefaultsFile("lasercutinitpath.cfg");
    CPathManager manager;
    CSheetPathSet sheet("Laser cut");
    sheet.m_pPathManager = &manager;
    sheet.SetPathType(DESIGN_PATH_LASER_CUT);
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_LASER_SPEED, "44");
        Click(&s, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    const std::string named = ExpectSaveFails([&] { sheet.SavePathSet(); });
    EXPECT_EQ(winport::NativePath(named.c_str()), file);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FLOAT_EQ(static_cast<CLaserCutPath*>(sheet.m_pTmplPath)->GetLaserSpeed(), 44.0f);
}

// A kind without saved defaults keeps its constructed ones (no file is made); after SavePathSet the next
// sheet of the kind starts from the saved values, except the rotary sheet, whose page keeps its own.
TEST_F(SheetPathSetTest, DefaultsComeFromTheSavedFileAndTheRotarySheetKeepsItsOwn) {
    const std::string file = DefaultsFile("lasercutinitpath.cfg");
    CPathManager manager;
    {
        CSheetPathSet sheet("Laser cut");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        EXPECT_FALSE(std::filesystem::exists(file));
        // A block of zeros read as defaults would clear the first power that a new cut path starts with.
        auto* made = static_cast<CLaserCutPath*>(sheet.m_pTmplPath);
        ASSERT_NE(CLaserCutPath().GetFirstPower(), 0.0f);
        EXPECT_FLOAT_EQ(made->GetFirstPower(), CLaserCutPath().GetFirstPower());
        EXPECT_FLOAT_EQ(made->GetLaserSpeed(), CLaserCutPath().GetLaserSpeed());
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            Type(&LaserPage(s), IDC_LASER_SPEED, "44");
            Click(&s, IDC_SHEETPATHSET_REPLACE);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        sheet.SavePathSet();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    CSheetPathSet cut("Laser cut");
    cut.m_pPathManager = &manager;
    cut.SetPathType(DESIGN_PATH_LASER_CUT);
    EXPECT_FLOAT_EQ(LaserPage(cut).m_fSpeed, 44.0f);

    CSheetPathSet rotary("Rotary cut");
    rotary.m_pPathManager = &manager;
    rotary.SetPathType(DESIGN_PATH_EDGE_EXTEND);
    EXPECT_FLOAT_EQ(static_cast<CLaserCutPath*>(rotary.m_pTmplPath)->GetLaserSpeed(), 44.0f);
    ASSERT_EQ(rotary.GetPageCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<CPageRoateCut*>(rotary.GetPage(0))->m_fSpeed, CPageRoateCut().m_fSpeed);
}

// The image page shows the path's own spacing unless the sheet was given one.
TEST_F(SheetPathSetTest, ImagePageKeepsThePathsSpacingUnlessOneIsGiven) {
    for (double given : {0.0, 0.5}) {
        SCOPED_TRACE(given);
        CPathManager manager;
        CLaserImagePath image;
        image.m_fLineSpace = 0.3f;
        CSheetPathSet sheet("Laser image");
        sheet.m_pPathManager = &manager;
        sheet.SetPathType(DESIGN_PATH_LASER_IMAGE);
        sheet.SetImageSweepDist(given);
        sheet.LoadPathSet(&image);
        EXPECT_FLOAT_EQ(static_cast<CPageLaserImageBase*>(sheet.GetPage(0))->m_fLineSpace,
                        given > 0 ? 0.5f : 0.3f);
    }
    // Through the path's own editing no spacing is given (nor, here, a manager: the page lists the file).
    CLaserImagePath image;
    image.m_fLineSpace = 0.3f;
    CString name = "img";
    double shown = 0;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        shown = Number(LaserPage(s), IDC_LASER_LINESPACE);
        Click(&s, IDOK);
    });
    EXPECT_EQ(image.EditPara(name, nullptr), 1);
    EXPECT_NEAR(shown, 0.3, 1e-6);
    EXPECT_FLOAT_EQ(image.m_fLineSpace, 0.3f);
}

// Stores the values on screen as a template under the name on screen, then picks it back over other values.
TEST_F(SheetPathSetTest, TemplatesButtonStoresAndLoadsTheChosenTemplate) {
    CPathManager manager;
    CSheetPathSet sheet("Laser cut");
    sheet.m_pPathManager = &manager;
    sheet.SetPathType(DESIGN_PATH_LASER_CUT);
    CString nameInList;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_LASER_NAME, "fast");
        Type(&LaserPage(s), IDC_LASER_SPEED, "33");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            EXPECT_EQ(d.m_strTmplName, CString("fast"));
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        Type(&LaserPage(s), IDC_LASER_NAME, "slow");
        Type(&LaserPage(s), IDC_LASER_SPEED, "10");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            ASSERT_EQ(d.m_listTmpl.GetCount(), 1);
            d.m_listTmpl.GetText(0, nameInList);
            Select(&d, IDC_TMPL_LIST, 0);
            Click(&d, IDOK);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        EXPECT_EQ(Text(LaserPage(s), IDC_LASER_NAME), CString("fast"));
        EXPECT_NEAR(Number(LaserPage(s), IDC_LASER_SPEED), 33.0, 1e-6);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(nameInList, CString("fast"));
    EXPECT_EQ(sheet.m_strPathName, CString("fast"));
    EXPECT_FLOAT_EQ(static_cast<CLaserCutPath*>(sheet.m_pTmplPath)->GetLaserSpeed(), 33.0f);
}

TEST_F(SheetPathSetTest, TemplatesButtonWithoutTemplatePathDoesNothing) {
    CSheetPathSet sheet("None");
    sheet.SetPathType(4);
    bool opened = false;
    OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
        opened = true;
        Click(&d, IDCANCEL);
    });
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(opened);
}

// The laser page shows a mode's lead values on the lead pages and collects them into a mode it builds,
// through the sheet.
TEST_F(SheetPathSetTest, LeadValuesOfAModeGoBetweenTheLaserPageAndTheLeadPages) {
    tagLASERMODEINFO mode = Mode("lead");
    mode.nLeadInStyle = 1;
    mode.dLeadInLength = 3.5;
    mode.nLeadOutStyle = 2;
    mode.dLeadOutLength = 1.25;
    mode.dLeadOutAngle = 30;
    ModeList modes;
    modes.Add(mode);
    SaveModeInfoToFile(LaserModeFileName(), modes);
    CPathManager manager;
    CSheetPathSet sheet("Laser cut");
    sheet.m_pPathManager = &manager;
    sheet.SetPathType(DESIGN_PATH_LASER_CUT);
    tagLASERMODEINFO built{};
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        // The lead pages answer with their windows: open them once.
        s.SetActivePage(3);
        s.SetActivePage(4);
        s.SetActivePage(0);
        LaserPage(s).ShowMode(0);
        LaserPage(s).BuildMode(built);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    auto* entry = static_cast<CPageEntryStyle*>(sheet.GetPage(3));
    auto* exit = static_cast<CPageExitStyle*>(sheet.GetPage(4));
    EXPECT_EQ(entry->m_nStyle, 1);
    EXPECT_FLOAT_EQ(entry->m_fLength, 3.5f);
    EXPECT_EQ(exit->m_nStyle, 2);
    EXPECT_FLOAT_EQ(exit->m_fAngle, 30.0f);
    EXPECT_EQ(built.nLeadInStyle, 1);
    EXPECT_DOUBLE_EQ(built.dLeadInLength, 3.5);
    EXPECT_EQ(built.nLeadOutStyle, 2);
    EXPECT_DOUBLE_EQ(built.dLeadOutLength, 1.25);
}

// A laser cut edited on its sheet keeps its stored curve tolerance, one the precision slider cannot show
// included, when the sheet is confirmed with the slider untouched; a slider moved sets the tolerance it
// shows. A new path's template takes the slider's tolerance, as before.
TEST_F(SheetPathSetTest, AnEditedCutKeepsItsStoredCurveToleranceUnlessTheSliderMoved) {
    for (const float tol : {0.03f, 0.0047f, 0.01f, 0.0f, 1e-7f, 0.5f}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::to_string(tol) + (move ? ", slider moved" : ", unchanged"));
            CLaserCutPath path(3, 0);
            tagLASERCUTPARA b{};
            path.GetParaBlock(b);
            b.fCurveTol = tol;
            path.SetParaBlock(b);
            const int start = PrecisionToSlider(DecimalValue(tol));
            const int to = !move ? start : start < PRECISION_SLIDER_MAX ? start + 1 : start - 1;
            int shown = -1;
            OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
                s.SetActivePage(2);
                auto* slider = static_cast<CSliderCtrl*>(s.GetPage(2)->GetDlgItem(IDC_PRECISION_SLIDER));
                shown = slider->GetPos();
                slider->SetPos(to);
                Click(&s, IDOK);
            });
            CString name = "square";
            ASSERT_EQ(path.EditPara(name, nullptr), 1);
            EXPECT_EQ(shown, start);
            tagLASERCUTPARA after{};
            path.GetParaBlock(after);
            const float want = move ? SliderToPrecision(to) : tol;
            EXPECT_EQ(std::memcmp(&after.fCurveTol, &want, sizeof want), 0) << after.fCurveTol;
        }
    }
    // A stored closing overlap the page shows unchecked comes back as stored; one shown checked as typed.
    for (const float overlap : {0.000005f, -0.0f, -0.000005f, 0.0f, 0.3f, -0.3f}) {
        SCOPED_TRACE(overlap);
        CLaserCutPath path(3, 0);
        tagLASERCUTPARA b{};
        path.GetParaBlock(b);
        b.fCloseComp = overlap;
        path.SetParaBlock(b);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.SetActivePage(2);
            Click(&s, IDOK);
        });
        CString name = "square";
        ASSERT_EQ(path.EditPara(name, nullptr), 1);
        tagLASERCUTPARA after{};
        path.GetParaBlock(after);
        EXPECT_EQ(std::memcmp(&after.fCloseComp, &overlap, sizeof overlap), 0) << after.fCloseComp;
    }
    for (const int to : {1, 3}) {
        CSheetPathSet sheet("Laser cut");
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.SetActivePage(2);
            static_cast<CSliderCtrl*>(s.GetPage(2)->GetDlgItem(IDC_PRECISION_SLIDER))->SetPos(to);
            Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        sheet.SavePathSet();
        ASSERT_NE(sheet.m_pTmplPath, nullptr);
        tagLASERCUTPARA t{};
        static_cast<CLaserCutPath*>(sheet.m_pTmplPath)->GetParaBlock(t);
        EXPECT_FLOAT_EQ(t.fCurveTol, SliderToPrecision(to));
    }
}

// The kinds with their own dialog: OK takes the dialog's name and values, Cancel nothing; a router path
// asked through the path interface's form answers 0 without opening anything.
TEST_F(SheetPathSetTest, DialogKindsEditInTheirOwnDialog) {
    using Edit = std::function<int(CBasePath&, CString&)>;
    struct Case {
        int type;
        UINT dialog;
        Edit edit;
    };
    auto laser = [](CBasePath& p, CString& n) { return p.EditPara(n, nullptr); };
    const std::vector<Case> cases = {
        {DESIGN_PATH_LASER_DRILL_LINE, IDD_DLG_LINEDRILL, laser},
        {DESIGN_PATH_LASER_DRILL_REGION, IDD_DLG_REGIONDRILL, laser},
        {DESIGN_PATH_MACHINE_25CUT, IDD_DLG_MACHINE25CUT,
         [](CBasePath& p, CString& n) { return static_cast<CMachine25CutPath&>(p).EditPara(n); }},
        {DESIGN_PATH_MACHINE_CUT, IDD_DLG_MACHINECUT,
         [](CBasePath& p, CString& n) { return static_cast<CMachineCutPath&>(p).EditPara(n); }},
        {DESIGN_PATH_MACHINE_SWEEP, IDD_DLG_MACHINESWEEP,
         [](CBasePath& p, CString& n) { return static_cast<CMachineSweepPath&>(p).EditPara(n); }},
        {DESIGN_PATH_MACHINE_DRILL_POINT, IDD_DLG_MACHINEPOINTDRILL,
         [](CBasePath& p, CString& n) { return static_cast<CMachineDrillPointPath&>(p).EditPara(n); }},
        {DESIGN_PATH_MACHINE_DRILL_LINE, IDD_DLG_MACHINELINEDRILL,
         [](CBasePath& p, CString& n) { return static_cast<CMachineDrillLinePath&>(p).EditPara(n); }},
        {DESIGN_PATH_MACHINE_DRILL_REGION, IDD_DLG_MACHINEREGIONDRILL,
         [](CBasePath& p, CString& n) { return static_cast<CMachineDrillRegionPath&>(p).EditPara(n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<CBasePath> path(CPathManager::CreateDesignPath(c.type));
        ASSERT_TRUE(path);
        path->SetLayerID(2);
        for (int button : {IDCANCEL, IDOK}) {
            CString name = "old";
            OnNextModal(c.dialog, [&](CDialog& d) {
                EXPECT_EQ(Text(d, IDC_PATHDLG_CONFIG), CString("old"));
                Type(&d, IDC_PATHDLG_CONFIG, "edited");
                Type(&d, IDC_PATHDLG_LAYER, "9");
                Click(&d, button);
            });
            const bool ok = button == IDOK;
            EXPECT_EQ(c.edit(*path, name), ok ? 1 : 0);
            EXPECT_EQ(name, CString(ok ? "edited" : "old"));
            EXPECT_EQ(path->GetLayerID(), ok ? 9 : 2);
        }
        if (c.type >= DESIGN_PATH_MACHINE_FIRST) {
            bool opened = false;
            OnNextModal(c.dialog, [&](CDialog& d) {
                opened = true;
                Click(&d, IDOK);
            });
            CString name = "kept";
            EXPECT_EQ(path->EditPara(name, nullptr), 0);
            EXPECT_FALSE(opened);
            EXPECT_EQ(name, CString("kept"));
            Reset();
        }
    }
}

} // namespace
