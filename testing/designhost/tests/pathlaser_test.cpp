// The path design view's laser path commands, its laser tables and the light-guide-plate pattern, with
// the document's real path manager and paths, the sheets and dialogs driven by the scripted user.
#include "savecopies.h"
#include "dlglaserpath.h"
#include "dlgmodeport.h"
#include "edgeextendpath.h"
#include "editimport.h"
#include "filesizelimit.h"
#include "hostfixture.h"
#include "imageset.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "lasersweeppath.h"
#include "laserpageids.h"
#include "lasermodefile.h"
#include "lgppages.h"
#include "modepageids.h"
#include "outsetids.h"
#include "pagelasermodeset.h"
#include "pathdlgids.h"
#include "pathhostkit.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "pathpageids.h"
#include "pathsetids.h"
#include "rasterdib.h"
#include "recfile.h"
#include "sheetpathset.h"
#include "sheetpathsetids.h"
#include "sheetroutemath.h"
#include "shareduibase.h"
#include "viewpathdesign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

using namespace winport::user;

namespace {

// The sweep dialog's More: its power page (the third) at the power, then OK. The dialog's face shows no
// power, and a sweep without one is refused where no sweep settings hold one (a new installation).
void SetSweepPowerOnMore(CDlgLaserSweep& d, const char* power) {
    OnNextModal<CPropertySheet>([power](CPropertySheet& s) {
        SelectTab(s.GetTabControl()->m_hWnd, 2);
        Type(s.GetPage(2), IDC_POWER_MAX, power);
        Click(&s, IDOK);
    });
    Click(&d, IDC_PATHDLG_MORE);
}

class LaserPathApp : public CDesignHostApp {
protected:
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(CViewPathDesign); }
};

class LaserPathTest : public DesignHostFixture<LaserPathApp, CDesignHostFrame, CViewPathDesign> {
protected:
    // The path library's resource library, with the templates of its sheets and dialogs.
    void SetUp() override {
        DesignHostFixture::SetUp();
        const std::filesystem::path built = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::filesystem::create_directories(m_native + "/chs");
        std::filesystem::copy_file(built / "chs/libtoolrouteres.so", m_native + "/chs/libtoolrouteres.so");
        m_routeRes = LoadLibrary(winport::GetProgramFolder() + "chs\\toolrouteres.dll");
        ASSERT_NE(m_routeRes, nullptr);
    }
    void TearDown() override {
        Reset();
        DesignHostFixture::TearDown();
        if (m_routeRes)
            FreeLibrary(m_routeRes);
    }
    HMODULE m_routeRes = nullptr;

    CPathManager& Paths() { return *doc->m_EleSet.GetPathManager(); }
    CEleSet& Set() { return doc->m_EleSet; }
    void Select(const std::vector<int>& ids) {
        Set().ClearSelElements();
        for (int id : ids)
            Set().AppendNewSelEleID(id);
    }
    int AddSquare(double x) {
        CRingArray rings;
        rings.AddRectangle(CDPoint(x, 10), CDPoint(x + 20, 30), 0);
        return AddElement(rings);
    }
    // A picture of `rows` pixel rows shown 100 mm high.
    int AddPicture(double x, int rows) {
        HDIB dib = CreateNullDIB(10, rows, 2, RGB(0, 0, 0));
        EXPECT_NE(dib, nullptr);
        const int index = Set().GetImageSet()->AddAnImage(dib, CDRect(x, 0, x + 50, 100), 0);
        ::GlobalFree(dib);
        return Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
    }
    void AddCutPath(int id) {
        auto* path = new CLaserCutPath(id, 1);
        CRingArray rings;
        Set().GetRealPureGraphRing(rings, id);
        path->Calc(id, rings);
        Paths().AddNewPath(path);
    }
    std::vector<CBasePath*> PathsOf(int id) { return ElementPaths(Paths(), id); }
    // The priority a path stores first in its archive record.
    int32_t PriorityOf(CBasePath* path) {
        const std::string file = m_native + "/path.bin";
        {
            CFile f(file.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            path->WriteEle(ar);
            ar.Close();
        }
        int32_t priority = -1;
        FILE* f = fopen(file.c_str(), "rb");
        EXPECT_EQ(fread(&priority, sizeof priority, 1, f), 1u);
        fclose(f);
        return priority;
    }
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    bool Repainted() {
        CRect update;
        return view->GetUpdateRect(&update) != FALSE;
    }
    // The path sheet's list tree: one item per path below the items of the elements.
    UINT ListItems() {
        CPropertyPage* list = view->GetPathSheet()->GetPage(1);
        auto* tree = static_cast<CTreeCtrl*>(list->GetDlgItem(IDC_PATHLIST_TREE));
        return tree ? tree->GetCount() : 0;
    }
    // The laser mode file with modes of these names.
    static void WriteModes(const std::vector<const char*>& names) {
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
        for (const char* name : names) {
            tagLASERMODEINFO mode{};
            std::strncpy(mode.szName, name, sizeof mode.szName - 1);
            mode.nPulseFreq = 1000; // as the mode page accepts it
            mode.nScale = 100;
            modes.Add(mode);
        }
        SaveModeInfoToFile(LaserModeFileName(), modes);
    }
    std::vector<CString> ManagerModes() {
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
        Paths().GetLaserModeInfo(modes);
        std::vector<CString> names;
        for (INT_PTR i = 0; i < modes.GetSize(); ++i)
            names.push_back(LaserModeName(modes[i]));
        return names;
    }
    // Installs a driver for the path set sheet that ends it with the button.
    static void AnswerSheet(int button, double* sweepDist = nullptr) {
        OnNextModal<CSheetPathSet>([button, sweepDist](CSheetPathSet& s) {
            if (sweepDist)
                *sweepDist = s.m_dSweepDist;
            if (button == IDC_SHEETPATHSET_REPLACE)
                Click(&s, IDC_SHEETPATHSET_REPLACE);
            else
                s.PressButton(button == IDOK ? PSBTN_OK : PSBTN_CANCEL);
        });
    }
};

// ---- the sheet commands

TEST_F(LaserPathTest, ReplaceDeletesTheElementsPathsAndOkKeepsThem) {
    const std::vector<int> ids = {AddSquare(0), AddSquare(40), AddSquare(80)};
    for (int id : ids) {
        AddCutPath(id);
        AddCutPath(id);
    }
    Select(ids);
    WriteModes({"first", "second"});
    const UINT itemsBefore = ListItems();

    AnswerSheet(IDC_SHEETPATHSET_REPLACE);
    Command(45001);
    EXPECT_EQ(Paths().GetAllPathNumber(), 3);
    for (int id : ids) {
        const auto paths = PathsOf(id);
        ASSERT_EQ(paths.size(), 1u) << id;
        EXPECT_EQ(paths[0]->GetDesignPathType(), DESIGN_PATH_LASER_CUT);
    }
    // The list page was told of the six deletions and the three additions.
    EXPECT_EQ(ListItems(), itemsBefore - 3);
    // The mode table was read from the mode file.
    EXPECT_EQ(ManagerModes(), (std::vector<CString>{"first", "second"}));

    AnswerSheet(IDOK);
    Command(45001);
    EXPECT_EQ(Paths().GetAllPathNumber(), 6);
    for (int id : ids)
        EXPECT_EQ(PathsOf(id).size(), 2u) << id;

    // Cancel makes nothing and leaves the mode table alone.
    WriteModes({"third"});
    AnswerSheet(IDCANCEL);
    Command(45001);
    EXPECT_EQ(Paths().GetAllPathNumber(), 6);
    EXPECT_EQ(ManagerModes(), (std::vector<CString>{"first", "second"}));
}

TEST_F(LaserPathTest, EachSheetCommandMakesItsKindAndRepaintsByItsRule) {
    struct Case {
        UINT command;
        int button;
        bool select;
        int kind;
        bool repainted;
    } cases[] = {
        {45029, IDC_SHEETPATHSET_REPLACE, true, 5, true},
        {45030, IDC_SHEETPATHSET_REPLACE, true, 6, true},
        {45031, IDC_SHEETPATHSET_REPLACE, true, 7, false},
        {45002, IDC_SHEETPATHSET_REPLACE, true, DESIGN_PATH_LASER_SWEEP, false},
        {45029, IDOK, true, 5, false},
        {45001, IDOK, true, DESIGN_PATH_LASER_CUT, true},
        {45095, IDOK, true, DESIGN_PATH_LASER_CUT, true},
        {45095, IDOK, false, 0, false},
    };
    const int id = AddSquare(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.button);
        Select(c.select ? std::vector<int>{id} : std::vector<int>{});
        const int before = Paths().GetAllPathNumber();
        view->UpdateWindow();
        ASSERT_FALSE(Repainted());
        if (c.command == 45001) {
            // The laser cut settings get a power: the rotary cut runs at it.
            OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
                Type(s.GetPage(0), IDC_MODE_POWER, "80");
                s.PressButton(PSBTN_OK);
            });
        } else {
            AnswerSheet(c.button);
        }
        Command(c.command);
        EXPECT_EQ(Repainted(), c.repainted);
        if (!c.select) {
            EXPECT_EQ(Paths().GetAllPathNumber(), before);
            continue;
        }
        const auto paths = PathsOf(id);
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.back()->GetDesignPathType(), c.kind);
        if (c.button == IDC_SHEETPATHSET_REPLACE) {
            EXPECT_EQ(paths.size(), 1u);
        }
    }
}

TEST_F(LaserPathTest, ImageEngravingSweepsOneLinePerPixelRowOfTheSelectedPictures) {
    const int square = AddSquare(0);
    // Without a picture in the selection nothing is shown.
    Select({square});
    bool shown = false;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet&) { shown = true; });
    Command(45020);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Paths().GetAllPathNumber(), 0);
    Reset();

    const int picture = AddPicture(100, 500);
    const int other = AddSquare(200);
    const int second = AddPicture(300, 50);
    Select({square, picture, other, second});
    double dist = 0;
    AnswerSheet(IDOK, &dist);
    Command(45020);
    EXPECT_NEAR(dist, 0.2, 1e-9);
    EXPECT_TRUE(PathsOf(square).empty());
    EXPECT_TRUE(PathsOf(other).empty());
    for (int id : {picture, second}) {
        const auto paths = PathsOf(id);
        ASSERT_EQ(paths.size(), 1u) << id;
        EXPECT_EQ(paths[0]->GetDesignPathType(), DESIGN_PATH_LASER_IMAGE);
    }
    // Replace: the pictures' paths go and come back, left on screen until the next repaint.
    view->UpdateWindow();
    AnswerSheet(IDC_SHEETPATHSET_REPLACE);
    Command(45020);
    EXPECT_EQ(Paths().GetAllPathNumber(), 2);
    EXPECT_FALSE(Repainted());
}

TEST_F(LaserPathTest, PathDesignMakesTheChosenKindWithTheDialogsPriority) {
    const std::vector<int> ids = {AddSquare(0), AddSquare(40)};
    Select(ids);
    struct Case {
        int radio;
        int kind;
    } cases[] = {{0, DESIGN_PATH_LASER_SWEEP}, {1, DESIGN_PATH_LASER_CUT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        OnNextModal<CDlgPathSlct>([&](CDlgPathSlct& d) {
            Click(&d, IDC_PATHSLCT_KIND + c.radio);
            Click(&d, IDOK);
        });
        const auto answer = [](CDlgBaseRoutemath& d) {
            Type(&d, IDC_PATHDLG_PRIORITY, "7");
            Click(&d, IDC_PATHDLG_REPLACE);
        };
        if (c.kind == DESIGN_PATH_LASER_SWEEP)
            OnNextModal<CDlgLaserSweep>([&](CDlgLaserSweep& d) {
                SetSweepPowerOnMore(d, "80");
                answer(d);
            });
        else
            OnNextModal<CDlgLaserCut>([&](CDlgLaserCut& d) { answer(d); });
        view->OnPathDesign();
        for (int id : ids) {
            const auto paths = PathsOf(id);
            ASSERT_EQ(paths.size(), 1u) << id;
            EXPECT_EQ(paths[0]->GetDesignPathType(), c.kind);
            EXPECT_EQ(PriorityOf(paths[0]), 7);
        }
    }
    // Cancel in the choice ends the command.
    OnNextModal<CDlgPathSlct>([](CDlgPathSlct& d) { Click(&d, IDCANCEL); });
    bool shown = false;
    OnNextModal<CDlgLaserCut>([&](CDlgLaserCut&) { shown = true; });
    view->OnPathDesign();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Paths().GetAllPathNumber(), 2);
    Reset();

    // The edge path takes the place of every path of the element.
    view->OnPathEdgeExtend();
    for (int id : ids) {
        const auto paths = PathsOf(id);
        ASSERT_EQ(paths.size(), 1u) << id;
        EXPECT_NE(dynamic_cast<CEdgeExtendPath*>(paths[0]), nullptr);
    }
}

// The design command's sweep dialog and a line drill's own dialog (its edit road), with a spacing of
// nothing typed on their further pages: the spacing is raised to its least value and told, the sweep at the
// power typed there; the drawing saved and opened keeps it.
TEST_F(LaserPathTest, TheDesignCommandsSweepAndADrillsDialogRaiseASpacingOfNothing) {
    const int square = AddSquare(0);
    const auto clickTab = [](CPropertySheet& s, int page) {
        SelectTab(s.GetTabControl()->m_hWnd, page);
        ASSERT_EQ(s.GetActiveIndex(), page);
    };
    const auto toldOnce = [](const char* field) {
        const auto shown = MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(field), std::string::npos) << shown[0].text;
        ClearMessageBoxes();
    };
    const CString drawing = winport::WindowsPath(m_native + "/floors.dsn");
    for (const char* typed : {"0", "-0"}) {
        SCOPED_TRACE(typed);
        Select({square});
        OnNextModal<CDlgPathSlct>([](CDlgPathSlct& d) {
            Click(&d, IDC_PATHSLCT_KIND);
            Click(&d, IDOK);
        });
        OnNextModal<CDlgLaserSweep>([&](CDlgLaserSweep& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                clickTab(s, 2);
                Type(s.GetPage(2), IDC_POWER_MAX, "80");
                clickTab(s, 0);
                Type(s.GetPage(0), IDC_SWEEP_SPACING, typed);
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDC_PATHDLG_REPLACE);
        });
        ClearMessageBoxes();
        view->OnPathDesign();
        toldOnce("line spacing");
        auto paths = PathsOf(square);
        ASSERT_EQ(paths.size(), 1u);
        auto* sweep = dynamic_cast<CLaserSweepPath*>(paths[0]);
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(sweep->m_fLineSpace, 0.04f);
        EXPECT_EQ(sweep->GetMaxPower(), 80);
        ASSERT_TRUE(doc->OnSaveDocument(drawing));
        ASSERT_TRUE(doc->OnOpenDocument(drawing));
        paths = PathsOf(square);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(static_cast<CLaserSweepPath*>(paths[0])->m_fLineSpace, 0.04f);

        // A line drill of the square at 0.5 mm, edited in its own dialog.
        auto* drill = new CLaserDrillLinePath(square, 1);
        drill->m_nMode = 0; // holes at the spacing
        drill->m_fSpacing = 0.5f;
        Paths().AddNewPath(drill);
        OnNextModal<CDlgLineDrill>([&](CDlgLineDrill& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                Type(s.GetPage(0), IDC_LINEDRILL_SPACING, typed);
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDOK);
        });
        CString name = drill->GetPathName();
        ASSERT_EQ(drill->EditPara(name, &Paths()), 1);
        toldOnce("drill spacing");
        EXPECT_EQ(drill->m_fSpacing, 0.1f);
        CRingArray rings;
        Set().GetRealPureGraphRing(rings, square);
        drill->Calc(square, rings);
        EXPECT_GE(drill->GetDrillPoints().GetSize(), 800); // 80 mm at 0.1 mm
        ASSERT_TRUE(doc->OnSaveDocument(drawing));
        ASSERT_TRUE(doc->OnOpenDocument(drawing));
        CLaserDrillLinePath* opened = nullptr;
        for (CBasePath* path : PathsOf(square))
            if (auto* line = dynamic_cast<CLaserDrillLinePath*>(path))
                opened = line;
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->m_fSpacing, 0.1f);
        Paths().DeletePath(opened);
    }
}

// The region drill sheet with both spacings typed 0: they are raised to 0.1 mm (and told); over a 250 x 200
// mm rectangle that grid of 5 000 000 positions is past the limit, and the user is told at OK, naming the
// path, its grid and the limit; a 20 mm square gets its 40 000 holes and no word.
TEST_F(LaserPathTest, ARegionDrillPastItsGridIsToldAtTheSheetsOk) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 40), CDPoint(250, 240), 0);
    const int large = AddElement(rings);
    const int small = AddSquare(300);
    for (const int id : {large, small}) {
        SCOPED_TRACE(id == large ? "250 x 200 mm" : "20 mm square");
        Select({id});
        OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
            Type(s.GetPage(0), IDC_MODE_POWER, "80");
            SelectTab(s.GetTabControl()->m_hWnd, 1);
            Type(s.GetPage(1), IDC_REGION_COLSPACING, "0");
            Type(s.GetPage(1), IDC_REGION_ROWSPACING, "0");
            Click(&s, IDOK);
            if (!s.HasEnded())
                Click(&s, IDCANCEL);
        });
        ClearMessageBoxes();
        Command(45031);
        std::string told;
        for (const auto& box : MessageBoxes())
            told += box.text + "\n";
        EXPECT_NE(told.find("column spacing"), std::string::npos) << told;
        const auto paths = PathsOf(id);
        ASSERT_EQ(paths.size(), 1u);
        auto* region = dynamic_cast<CLaserDrillRegionPath*>(paths[0]);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->m_fSpacingX, 0.1f);
        if (id == large) {
            EXPECT_EQ(region->GetDrillPoints().GetSize(), 0);
            EXPECT_NE(told.find("These paths lay nothing"), std::string::npos) << told;
            EXPECT_NE(told.find("element " + std::to_string(id) +
                                ": its grid of 2500 columns by 2000 rows would lay up to 5000000 holes, past "
                                "the 4000000 a region drill lays"),
                      std::string::npos)
                << told;
        } else {
            EXPECT_EQ(region->GetDrillPoints().GetSize(), 40000);
            EXPECT_EQ(told.find("lay nothing"), std::string::npos) << told;
        }
    }

    // An edit in the drill's own dialog that takes the square's grid past the limit is told at its OK; the
    // same edit again, which leaves the path as it was, tells nothing again.
    auto* region = dynamic_cast<CLaserDrillRegionPath*>(PathsOf(small)[0]);
    for (const bool again : {false, true}) {
        OnNextModal<CDlgRegionDrill>([](CDlgRegionDrill& d) {
            OnNextModal<CPropertySheet>([](CPropertySheet& s) {
                Type(s.GetPage(0), IDC_REGION_COLSPACING, "0.009");
                Type(s.GetPage(0), IDC_REGION_ROWSPACING, "0.009");
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDOK);
        });
        ClearMessageBoxes();
        view->SendMessage(WM_VIEWPATHEDIT, 0, (LPARAM)region);
        EXPECT_EQ(region->m_fSpacingX, 0.009f);
        EXPECT_EQ(region->GetDrillPoints().GetSize(), 0);
        std::string told;
        for (const auto& box : MessageBoxes())
            told += box.text + "\n";
        EXPECT_EQ(told.find("element " + std::to_string(small) + ": its grid of 2222 columns by 2222 rows") !=
                      std::string::npos,
                  !again)
            << told;
    }
}

// The template tree of the path sheet adds its templates through the kind's own path dialog.
TEST_F(LaserPathTest, PathSetTreeAddsTemplatesThroughTheKindsDialog) {
    CPropertyPage* templates = view->GetPathSheet()->GetPage(0);
    ASSERT_NE(templates, nullptr);
    auto* tree = static_cast<CTreeCtrl*>(templates->GetDlgItem(IDC_PATHSET_TREE));
    ASSERT_NE(tree, nullptr);
    const UINT before = tree->GetCount();
    OnNextModal<CDlgLaserSweep>([](CDlgLaserSweep& d) {
        Type(&d, IDC_PATHDLG_CONFIG, "Fast");
        SetSweepPowerOnMore(d, "80");
        Click(&d, IDOK);
    });
    templates->SendMessage(WM_COMMAND, ID_PATHMAN_ADDSWEEP, 0);
    EXPECT_EQ(tree->GetCount(), before + 1);
    OnNextModal<CDlgLaserCut>([](CDlgLaserCut& d) { Click(&d, IDCANCEL); });
    templates->SendMessage(WM_COMMAND, ID_PATHMAN_ADDCUT, 0);
    EXPECT_EQ(tree->GetCount(), before + 1);
}

// ---- the user's modes and the drawing's

std::vector<char> Bytes(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The user's list changes between the steps, as on the mode page (the view reloads it). A path given
// "steel" through the sheet keeps it when the list moves "steel" to another place and when it drops it; an
// older-design import of a file it cannot read (a drawing of this program's own form) keeps every path's
// own mode record and the undo journal; opening a drawing and pressing OK on a path sheet leaves the
// user's mode file byte for byte.
TEST_F(LaserPathTest, TheUsersModesAndEachPathsOwnModeSurviveTheRoad) {
    WriteModes({"steel", "thin"});
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    const int first = AddSquare(0);
    Select({first});
    AnswerSheet(IDOK);
    Command(45001);
    WriteModes({"wood", "steel", "thin"});
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    const int second = AddSquare(40);
    Select({second});
    AnswerSheet(IDOK);
    Command(45001);
    WriteModes({"thin", "wood"});
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    std::vector<tagLASERMODEINFO> modes;
    for (int id : {first, second}) {
        const auto paths = PathsOf(id);
        ASSERT_EQ(paths.size(), 1u);
        modes.push_back(AsLaserPath(paths[0])->GetModeInfoDetail());
        EXPECT_EQ(LaserModeName(modes.back()), CString("steel")) << id;
    }
    // An undone step for the redo.
    CDPoint origin(0, 0);
    doc->m_UndoRedo.StartANewUndo(origin, 1.0);
    const int third = AddSquare(80);
    doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, third, 0);
    doc->m_UndoRedo.EndANewUndo();
    ASSERT_EQ(doc->m_UndoRedo.DoUndo(), 1);

    const CString drawing = winport::WindowsPath(m_native + "/drawing.dsn");
    ASSERT_TRUE(doc->OnSaveDocument(drawing));
    WriteModes({"wood", "thin"});
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    EXPECT_EQ(view->ImportDrawingFile(drawing, IMPORT_TV6), 0);
    EXPECT_EQ(doc->m_UndoRedo.CanBeRedo(), 1);
    for (int k = 0; k < 2; ++k) {
        const auto paths = PathsOf(k == 0 ? first : second);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(memcmp(&AsLaserPath(paths[0])->GetModeInfoDetail(), &modes[(size_t)k], sizeof modes[0]), 0)
            << k;
    }

    // The drawing opened again (its table: the list it was saved with), one new path through the sheet.
    const std::vector<char> users = Bytes(winport::NativePath(LaserModeFileName()));
    ASSERT_TRUE(doc->OnOpenDocument(drawing));
    Select({first});
    AnswerSheet(IDOK);
    Command(45001);
    EXPECT_EQ(Bytes(winport::NativePath(LaserModeFileName())), users);
}

// The new-path defaults remember the user's mode used last. After the user edits that mode on the mode
// page, the next path made by the laser cut command takes it as it stands now (not the defaults' copy),
// the mode file stays as edited, and the drawing saved and opened again keeps the path's mode.
TEST_F(LaserPathTest, ANewPathTakesTheDefaultsModeAsTheUserEditedItSince) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> users;
    for (const auto& [name, power] : {std::pair{"wood", 30}, std::pair{"steel", 80}, std::pair{"thin", 60}}) {
        tagLASERMODEINFO mode{};
        std::strncpy(mode.szName, name, sizeof mode.szName - 1);
        mode.byPower = (uint8_t)power;
        mode.nPulseFreq = 1000;
        mode.nScale = 100;
        mode.nPowerPoints = 3; // a table of its own
        mode.nPowerX[1] = 100, mode.nPowerY[1] = 50;
        users.Add(mode);
    }
    SaveModeInfoToFile(LaserModeFileName(), users);
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    const int first = AddSquare(0);
    Select({first});
    OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
        winport::user::Select(s.GetPage(0), IDC_LASER_MODE, 1);
        s.PressButton(PSBTN_OK);
    });
    Command(45001);
    OnNextModal<CPropertySheet>([](CPropertySheet& s) {
        s.SetActivePage(1);
        CPropertyPage* page = s.GetPage(1);
        winport::user::Select(page, IDC_MODE_NAME, 1);
        Type(page, IDC_MODE_POWER, "70");
        s.PressButton(PSBTN_OK);
    });
    Command(45059);
    const std::string file = winport::NativePath(LaserModeFileName());
    const std::vector<char> edited = Bytes(file);
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> now;
    LoadModeInfoFromFile(LaserModeFileName(), now);
    ASSERT_EQ(now.GetSize(), 3);
    ASSERT_EQ(now[1].byPower, 70);

    const int second = AddSquare(40);
    Select({second});
    AnswerSheet(IDOK);
    Command(45001);
    EXPECT_EQ(Bytes(file), edited);
    auto paths = PathsOf(second);
    ASSERT_EQ(paths.size(), 1u);
    const tagLASERMODEINFO made = AsLaserPath(paths[0])->GetModeInfoDetail();
    EXPECT_EQ(memcmp(&made, &now[1], sizeof made), 0)
        << (LPCTSTR)LaserModeName(made) << " " << (int)made.byPower;

    const CString drawing = winport::WindowsPath(m_native + "/steel.dsn");
    ASSERT_TRUE(doc->OnSaveDocument(drawing));
    ASSERT_TRUE(doc->OnOpenDocument(drawing));
    paths = PathsOf(second);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(memcmp(&AsLaserPath(paths[0])->GetModeInfoDetail(), &made, sizeof made), 0);
    EXPECT_EQ(Bytes(file), edited);
}

// A new installation (no mode file) and one with cutting modes only: the laser cut, image engraving and
// sweep commands show no mode to choose; the power typed there is the path's, kept when the drawing is
// saved and opened, shown again on its sheet and by the next command; the user's mode file stays as it
// was.
TEST_F(LaserPathTest, APowerTypedWhereNoModeIsListedIsThePathsOwn) {
    const int square = AddSquare(0);
    const int picture = AddPicture(100, 50);
    const struct Case {
        UINT command;
        int element;
        bool cutModes; // the user's file holds cutting modes only; else there is none
    } cases[] = {{45001, square, false}, {45020, picture, false}, {45002, square, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.cutModes)
            WriteModes({"wood", "steel"});
        const std::string file = winport::NativePath(LaserModeFileName());
        const std::vector<char> users = Bytes(file);
        Select({c.element});
        OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
            EXPECT_EQ(static_cast<CComboBox*>(s.GetPage(0)->GetDlgItem(IDC_LASER_MODE))->GetCount(), 0);
            Type(s.GetPage(0), IDC_MODE_POWER, "80");
            s.PressButton(PSBTN_OK);
        });
        Command(c.command);
        auto paths = PathsOf(c.element);
        ASSERT_FALSE(paths.empty());
        CLaserBasePath* made = AsLaserPath(paths.back());
        EXPECT_EQ(made->GetMaxPower(), 80);
        const tagLASERMODEINFO own = made->GetModeInfoDetail();
        EXPECT_EQ(c.command == 45001 ? own.byPower : (int)own.nStartPower, 80);

        const CString drawing = winport::WindowsPath(m_native + "/typed.dsn");
        ASSERT_TRUE(doc->OnSaveDocument(drawing));
        ASSERT_TRUE(doc->OnOpenDocument(drawing));
        paths = PathsOf(c.element);
        ASSERT_FALSE(paths.empty());
        made = AsLaserPath(paths.back());
        EXPECT_FALSE(made->IsModeLost());
        EXPECT_EQ(made->GetMaxPower(), 80);
        EXPECT_EQ(memcmp(&made->GetModeInfoDetail(), &own, sizeof own), 0);

        CString shown;
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.GetPage(0)->GetDlgItemText(IDC_MODE_POWER, shown);
            s.PressButton(PSBTN_OK);
        });
        CString name = made->GetPathName();
        ASSERT_EQ(made->EditPara(name, &Paths()), 1);
        EXPECT_EQ(shown, CString("80"));
        EXPECT_EQ(memcmp(&made->GetModeInfoDetail(), &own, sizeof own), 0);

        Select({c.element});
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            s.GetPage(0)->GetDlgItemText(IDC_MODE_POWER, shown);
            s.PressButton(PSBTN_OK);
        });
        Command(c.command);
        EXPECT_EQ(shown, CString("80"));
        EXPECT_EQ(Bytes(file), users);
    }
}

// The rotary cut (its sheet has no power field) on a new installation: refused with what to set while the
// laser cut settings hold no power, no path made; once the laser cut sheet kept 80 (nothing selected), the
// rotary cut names that power and its path runs at it (its mode record, which sets the head's beam),
// through the drawing's save and open and an edit in the laser cut sheet with its cut position page
// looked at. The laser cut settings are as the laser cut sheet left them.
TEST_F(LaserPathTest, TheRotaryCutRunsAtAPowerItNamesOrIsRefused) {
    const int square = AddSquare(0);
    CString defaults = CLaserCutPath().GetInitParaFileName();
    GetINIFileName(defaults);
    const std::string defaultsFile = winport::NativePath(defaults);
    std::filesystem::remove(defaultsFile);

    Select({square});
    std::vector<winport::user::MessageBoxRecord> told;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        winport::user::ClearMessageBoxes();
        s.PressButton(PSBTN_OK);
        told = winport::user::MessageBoxes();
        EXPECT_FALSE(s.HasEnded());
        s.PressButton(PSBTN_CANCEL);
    });
    Command(45095);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION); // (its text: the tool-path tests)
    EXPECT_TRUE(PathsOf(square).empty());

    Select({});
    OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
        Type(s.GetPage(0), IDC_MODE_POWER, "80");
        s.PressButton(PSBTN_OK);
    });
    Command(45001);
    EXPECT_TRUE(PathsOf(square).empty());
    const std::vector<char> cutDefaults = Bytes(defaultsFile);
    ASSERT_FALSE(cutDefaults.empty());

    Select({square});
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        winport::user::ClearMessageBoxes();
        s.PressButton(PSBTN_OK); // the question answered with OK
        told = winport::user::MessageBoxes();
    });
    Command(45095);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].type & MB_TYPEMASK, (UINT)MB_OKCANCEL); // the question naming the power
    const auto expectAt80 = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto paths = PathsOf(square);
        ASSERT_EQ(paths.size(), 1u);
        auto* cut = dynamic_cast<CLaserCutPath*>(paths[0]);
        ASSERT_NE(cut, nullptr);
        tagLASERCUTPARA block;
        cut->GetParaBlock(block);
        EXPECT_EQ(block.nCutPos, 3); // the rotary cut
        EXPECT_FALSE(cut->IsModeLost());
        EXPECT_EQ(cut->GetModeInfoDetail().byPower, 80);
        EXPECT_EQ(cut->GetMaxPower(), 80);
    };
    expectAt80("made");
    const CString drawing = winport::WindowsPath(m_native + "/rotary.dsn");
    ASSERT_TRUE(doc->OnSaveDocument(drawing));
    ASSERT_TRUE(doc->OnOpenDocument(drawing));
    expectAt80("saved and opened");

    // Edited in the laser cut sheet with its cut position page looked at, OK: still the rotary cut.
    {
        const auto paths = PathsOf(square);
        ASSERT_EQ(paths.size(), 1u);
        OnNextModal<CSheetPathSet>([](CSheetPathSet& s) {
            s.SetActivePage(1);
            s.PressButton(PSBTN_OK);
        });
        CString name = paths[0]->GetPathName();
        ASSERT_EQ(paths[0]->EditPara(name, &Paths()), 1);
    }
    expectAt80("looked at in the laser cut sheet");
    ASSERT_TRUE(doc->OnSaveDocument(drawing));
    ASSERT_TRUE(doc->OnOpenDocument(drawing));
    expectAt80("looked at, saved and opened");
    EXPECT_EQ(Bytes(defaultsFile), cutDefaults);
}

// ---- the laser tables

TEST_F(LaserPathTest, EngravingSheetHandsTheModeTableBackOnlyOnOk) {
    WriteModes({"first", "second"});
    view->SendMessage(WM_LASERMODECHANGE, 0, 0);
    const std::vector<CString> both = {"first", "second"};
    ASSERT_EQ(ManagerModes(), both);

    for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
        SCOPED_TRACE(button);
        // The mode page lists the user's file (its Delete is written at once), never the document's table.
        WriteModes({"first", "second"});
        OnNextModal<CPropertySheet>([button](CPropertySheet& s) {
            s.SetActivePage(1);
            CPropertyPage* page = s.GetPage(1);
            static_cast<CComboBox*>(page->GetDlgItem(IDC_MODE_NAME))->SetCurSel(0);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODE_NAME, CBN_SELCHANGE),
                              (LPARAM)page->GetDlgItem(IDC_MODE_NAME)->m_hWnd);
            Click(page, IDC_MODE_DELETE);
            s.PressButton(button);
        });
        Command(45059);
        if (button == PSBTN_CANCEL)
            EXPECT_EQ(ManagerModes(), both);
        else
            EXPECT_EQ(ManagerModes(), (std::vector<CString>{"second"}));
    }
}

TEST_F(LaserPathTest, ModeChangeMessageReloadsTheFileAndImportCancelShowsNoImport) {
    WriteModes({"one", "two", "three"});
    EXPECT_EQ(view->SendMessage(WM_LASERMODECHANGE, 0, 0), 1);
    EXPECT_EQ(ManagerModes().size(), 3u);
    std::filesystem::remove(winport::NativePath(LaserModeFileName()));
    EXPECT_EQ(view->SendMessage(WM_LASERMODECHANGE, 0, 0), 1);
    EXPECT_TRUE(ManagerModes().empty());

    FileDialogAnswer cancel;
    cancel.result = IDCANCEL;
    AnswerNextFileDialog(cancel);
    bool shown = false;
    OnNextModal<CDlgModeImport>([&](CDlgModeImport&) { shown = true; });
    Command(45087);
    EXPECT_FALSE(shown);
    const auto dialogs = CommonDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().kind, "open");
    EXPECT_EQ(dialogs.back().flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY),
              (DWORD)(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
}

// ---- the light-guide-plate pattern

class LgpPatternTest : public LaserPathTest {
protected:
    std::string SettingsFile() {
        CString name = LGPSET_FILE;
        GetUserRecFileName(name);
        return winport::NativePath(name);
    }
    std::vector<int> Ids() {
        CDWordArray ids;
        Set().GetAllEleID(ids, 0);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    // Lit from the left edge with dots and spacings of the given size.
    static void FinishLitFromLeft(CPropertySheet& s, const char* size) {
        Click(s.GetPage(0), IDC_LIGHT_SRCEDGES);
        Click(s.GetPage(0), IDC_LIGHT_EDGE0);
        s.SetActivePage(1);
        for (int id : {IDC_LIGHT_GRAPHLEN1, IDC_LIGHT_GRAPHLEN2, IDC_LIGHT_GRAPHLEN3, IDC_LIGHT_GRAPHLEN4})
            Type(s.GetPage(1), id, "2");
        s.SetActivePage(2);
        for (int id : {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4})
            Type(s.GetPage(2), id, size);
        s.PressButton(PSBTN_FINISH);
    }
};

TEST_F(LgpPatternTest, FinishingTwiceAddsTwoEqualElementsUndoneOneByOne) {
    OnNextModal<CPropertySheet>([](CPropertySheet& s) { FinishLitFromLeft(s, "20"); });
    Command(45068);
    ASSERT_EQ(Ids().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(SettingsFile()), 68u);
    // The second run starts from the stored settings and changes nothing.
    OnNextModal<CPropertySheet>([](CPropertySheet& s) {
        EXPECT_EQ(static_cast<CButton*>(s.GetPage(0)->GetDlgItem(IDC_LIGHT_EDGE0))->GetCheck(), BST_CHECKED);
        s.SetActivePage(2);
        s.PressButton(PSBTN_FINISH);
    });
    Command(45068);
    const auto ids = Ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(doc->IsModified());
    CRingArray first, second;
    Set().GetRealPureGraphRing(first, ids[0]);
    Set().GetRealPureGraphRing(second, ids[1]);
    EXPECT_GT(first.GetRingNumbers(), 0);
    EXPECT_EQ(first.GetRingNumbers(), second.GetRingNumbers());
    const CDRect a = first.GetOutRect(), b = second.GetOutRect();
    EXPECT_EQ(std::vector<double>({a.left, a.top, a.right, a.bottom}),
              std::vector<double>({b.left, b.top, b.right, b.bottom}));

    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 2);
    doc->m_UndoRedo.DoUndo();
    EXPECT_TRUE(Set().IsEleValid(ids[0]));
    EXPECT_FALSE(Set().IsEleValid(ids[1]));
    doc->m_UndoRedo.DoUndo();
    EXPECT_FALSE(Set().IsEleValid(ids[0]));
}

// Settings saved on Finish over the user's on a disk that takes only part of them: the file stays byte for
// byte, the user hears it was not saved, and the dots are made from the settings confirmed.
TEST_F(LgpPatternTest, ASettingsSaveThatFailsPartWayKeepsTheFileAndStillMakesTheDots) {
    OnNextModal<CPropertySheet>([](CPropertySheet& s) { FinishLitFromLeft(s, "20"); });
    Command(45068);
    ASSERT_EQ(std::filesystem::file_size(SettingsFile()), 68u);
    std::ifstream in(SettingsFile(), std::ios::binary);
    const std::string old(std::istreambuf_iterator<char>(in), {});
    for (const rlim_t disk : {rlim_t(0), rlim_t(67)}) {
        winport::user::ClearMessageBoxes();
        const size_t before = Ids().size();
        OnNextModal<CPropertySheet>([](CPropertySheet& s) { // the stored settings, smaller dots
            s.SetActivePage(2);
            for (int id : {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4})
                Type(s.GetPage(2), id, "10");
            s.PressButton(PSBTN_FINISH);
        });
        {
            FileSizeLimit limit(disk);
            Command(45068);
        }
        std::ifstream again(SettingsFile(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), old) << disk;
        EXPECT_EQ(qdtest::SaveCopiesBeside(SettingsFile()), 0) << disk;
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u) << disk;
        EXPECT_EQ(Ids().size(), before + 1) << disk;
    }
}

TEST_F(LgpPatternTest, CancelWritesNothingAndAnEmptyPatternAddsNoElement) {
    // Cancel and Back out of the first page: the file is made but stays empty.
    for (int button : {PSBTN_CANCEL, PSBTN_BACK}) {
        SCOPED_TRACE(button);
        std::filesystem::remove(SettingsFile());
        OnNextModal<CPropertySheet>([button](CPropertySheet& s) {
            Click(s.GetPage(0), IDC_LIGHT_SRCEDGES);
            s.PressButton(button);
            if (button == PSBTN_BACK)
                s.PressButton(PSBTN_CANCEL);
        });
        Command(45068);
        EXPECT_EQ(std::filesystem::file_size(SettingsFile()), 0u);
        EXPECT_TRUE(Ids().empty());
    }
    // No lit edge or point: Finish is refused and told, the settings are kept, no element and no undo step.
    winport::user::ClearMessageBoxes();
    bool stayedOpen = false;
    OnNextModal<CPropertySheet>([&stayedOpen](CPropertySheet& s) {
        s.SetActivePage(2);
        s.PressButton(PSBTN_FINISH);
        stayedOpen = s.m_hWnd != nullptr && ::IsWindowVisible(s.m_hWnd);
        s.PressButton(PSBTN_CANCEL);
    });
    Command(45068);
    EXPECT_TRUE(stayedOpen);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The light-guide-plate pattern over the page places no dot: no light source", 0),
              0u)
        << boxes[0].text;
    EXPECT_EQ(std::filesystem::file_size(SettingsFile()), 68u);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
}

// Settings the pages take that place no dot: Finish says why and keeps the wizard open with them; changed
// there, the next Finish adds the pattern.
TEST_F(LgpPatternTest, SettingsThatPlaceNoDotAreRefusedAtFinishAndKeptForChanging) {
    struct Case {
        int page, id;
        const char* typed;
        const char* why;
    } cases[] = {
        {2, IDC_LIGHT_ARRLEN2, "0", "spacing A and spacing B"},
        {2, IDC_LIGHT_ARRLEN4, "0", "spacing A and spacing B"},
        {1, IDC_LIGHT_GRAPHLEN1, "0", "the dot width and height"},
        {1, IDC_LIGHT_GRAPHLEN2, "0", "the dot width and height"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        winport::user::ClearMessageBoxes();
        int refusedBoxes = -1;
        OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            Click(s.GetPage(0), IDC_LIGHT_SRCEDGES);
            Check(s.GetPage(0), IDC_LIGHT_EDGE0);
            s.SetActivePage(1);
            for (int id : {IDC_LIGHT_GRAPHLEN1, IDC_LIGHT_GRAPHLEN2, IDC_LIGHT_GRAPHLEN3, IDC_LIGHT_GRAPHLEN4})
                Type(s.GetPage(1), id, "2");
            s.SetActivePage(2);
            for (int id : {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4})
                Type(s.GetPage(2), id, "20");
            s.SetActivePage(k.page);
            Type(s.GetPage(k.page), k.id, k.typed);
            s.SetActivePage(2);
            s.PressButton(PSBTN_FINISH);
            refusedBoxes = (int)winport::user::MessageBoxes().size();
            // The typed value is still there to be changed.
            s.SetActivePage(k.page);
            CString shown;
            s.GetPage(k.page)->GetDlgItem(k.id)->GetWindowText(shown);
            EXPECT_EQ(std::stod((LPCTSTR)shown), 0.0);
            Type(s.GetPage(k.page), k.id, "20");
            s.SetActivePage(2);
            s.PressButton(PSBTN_FINISH);
        });
        const size_t before = Ids().size();
        Command(45068);
        EXPECT_EQ(refusedBoxes, 1);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(k.why), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Nothing is added"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(Ids().size(), before + 1);
    }
}

} // namespace
