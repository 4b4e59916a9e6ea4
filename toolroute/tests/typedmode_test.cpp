// A laser page that lists none of the user's modes (a new installation with no mode file, or a file of the
// other page kind's modes only): what the user types there is what the path and its job carry, through the
// new-path command, the job, the drawing's save and open, and an untouched OK on the opened path. The
// user's mode file is never written by it.
#include "colormanage.h"
#include "dlglaserpath.h"
#include "dlgpathtmpllist.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserdrillpath.h"
#include "laserfilejob.h"
#include "laserimagepath.h"
#include "lasermodefile.h"
#include "lasernewpageids.h"
#include "lasersweeppath.h"
#include "pagelaserbase.h"
#include "pagelasermodeset.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "modetestkit.h"
#include "pagetestkit.h"
#include "pathdlgids.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "pathpageids.h"
#include "pathtestkit.h"
#include "sheetlayerinfoset.h"
#include "sheetpartcolorfill.h"
#include "sheetpathset.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using namespace modetest;

// The second word (the beam level) of the job's first special record of the code; -1 when there is none.
int PowerWord(const std::vector<uint8_t>& job, uint16_t code) {
    for (size_t at = 0; at + 16 <= job.size(); at += 16) {
        uint16_t word[2];
        std::memcpy(word, job.data() + at, sizeof word);
        if (word[0] == code)
            return word[1];
    }
    return -1;
}

// Gives a new path of the drawing something to write: a 20 mm square, a hole, three sweep lines, or a
// grey picture of 8 x 8 pixels on 4 x 4 mm.
void GiveShape(CBasePath& path) {
    if (auto* cut = dynamic_cast<CLaserCutPath*>(&path)) {
        CDPointArray square;
        for (const CDPoint& p : {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 30), CDPoint(10, 30)})
            square.Add(p);
        cut->GetCutRings().AddPolygon(square);
    } else if (auto* drill = dynamic_cast<CLaserDrillPointPath*>(&path)) {
        drill->GetDrillPoints().Add(CDPoint(20, 20));
    } else if (auto* image = dynamic_cast<CLaserImagePath*>(&path)) {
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
    } else if (auto* sweep = dynamic_cast<CLaserSweepPath*>(&path)) {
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
}

class TypedModeTest : public ModeFolderTest {
protected:
    // The one message shown since the last clear is the string's.
    static void ExpectToldOnce(UINT id) {
        CString text;
        ASSERT_TRUE(text.LoadString(id));
        const auto shown = MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::string((LPCTSTR)text));
        ClearMessageBoxes();
    }
    // The laser path command: the path set sheet of the type on the drawing, the driver on it; after OK
    // the defaults are saved, the drawing's table is the user's file again and the path is made from the
    // template for element 7. Null when the sheet was not confirmed.
    static CBasePath* RunCommand(CPathManager& drawing, int type, const std::function<void(CSheetPathSet&)>& driver) {
        CSheetPathSet sheet("Laser");
        sheet.m_pPathManager = &drawing;
        sheet.SetPathType(type);
        OnNextModal<CSheetPathSet>(driver);
        if (sheet.DoModal() != IDOK)
            return nullptr;
        sheet.SavePathSet();
        ModeList modes;
        LoadModeInfoFromFile(LaserModeFileName(), modes);
        drawing.SetLaserModeInfo(modes);
        CBasePath* path = sheet.m_pTmplPath->CreateNew();
        path->ResetEleID(7);
        GiveShape(*path);
        drawing.AddNewPath(path);
        return path;
    }
};

// Each laser page kind, on a new installation (no mode file) and with a file of the other kind's modes
// only: 80 % and 45 mm/s typed, OK. The path runs at 80 % (beam 204 in the cut and drill head, the sweep's
// and engraving's start record), at the typed speed; after the drawing is saved and opened its sheet shows
// 80, an untouched OK keeps the job byte for byte, and the next path made by the command starts at 80.
// The user's mode file is never written.
TEST_F(TypedModeTest, ALaserPageWithoutModesKeepsWhatWasTyped) {
    constexpr int kDrawingVersion = 219;
    const tagLASERMODEINFO cutModes[] = {UserMode("wood", 30, 0), UserMode("steel", 70, 1)};
    const tagLASERMODEINFO sweepModes[] = {UserMode("fill", 40, 2), UserMode("deep", 50, 3)};
    const struct Case {
        const char* what;
        int type;
        uint16_t record; // the special record that carries the beam level
        bool otherKindFile;
    } cases[] = {
        {"cut, no mode file", DESIGN_PATH_LASER_CUT, 0x8007, false},
        {"cut, sweep modes only", DESIGN_PATH_LASER_CUT, 0x8007, true},
        {"drill, no mode file", DESIGN_PATH_LASER_DRILL_POINT, 0x8007, false},
        {"drill, sweep modes only", DESIGN_PATH_LASER_DRILL_POINT, 0x8007, true},
        {"sweep, no mode file", DESIGN_PATH_LASER_SWEEP, 0x8001, false},
        {"sweep, cut modes only", DESIGN_PATH_LASER_SWEEP, 0x8001, true},
        {"engraving, no mode file", DESIGN_PATH_LASER_IMAGE, 0x8001, false},
        {"engraving, cut modes only", DESIGN_PATH_LASER_IMAGE, 0x8001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new installation: no mode file (the first look makes it, empty) and no saved defaults.
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        {
            std::unique_ptr<CBasePath> kind(CPathManager::CreateDesignPath(c.type));
            CString defaults = kind->GetInitParaFileName();
            GetINIFileName(defaults);
            std::filesystem::remove(winport::NativePath(defaults));
        }
        LaserModeFileName();
        if (c.otherKindFile) {
            const bool cutPage = c.type == DESIGN_PATH_LASER_CUT || c.type == DESIGN_PATH_LASER_DRILL_POINT;
            ModeList other;
            for (tagLASERMODEINFO m : cutPage ? sweepModes : cutModes)
                other.Add(m);
            ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), other));
        }
        const std::vector<char> before = FileBytes();

        CPathManager drawing;
        CString shownKind;
        CBasePath* path = RunCommand(drawing, c.type, [&](CSheetPathSet& s) {
            EXPECT_EQ(LaserPage(s).m_comboMode.GetCount(), 0);
            Type(&LaserPage(s), IDC_MODE_POWER, "80");
            Type(&LaserPage(s), IDC_LASER_SPEED, "45");
            Click(&s, IDOK);
        });
        ASSERT_TRUE(path);
        auto* laser = static_cast<CLaserBasePath*>(path);
        EXPECT_EQ(laser->GetMaxPower(), 80);
        EXPECT_FLOAT_EQ(laser->GetLaserSpeed(), 45.0f);
        const std::vector<uint8_t> job = PathJob().Of(*path);
        EXPECT_EQ(PowerWord(job, c.record), 204);
        EXPECT_EQ(FileBytes(), before);

        // Saved and opened.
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
        EXPECT_EQ(PathJob().Of(*back), job);

        // Its sheet shows the job's power; OK with nothing typed keeps the job.
        CString shown;
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            shown = Text(LaserPage(s), IDC_MODE_POWER);
            Click(&s, IDOK);
        });
        CString name = "square";
        ASSERT_EQ(back->EditPara(name, &opened), 1);
        EXPECT_EQ(shown, CString("80"));
        EXPECT_EQ(PathJob().Of(*back), job);

        // The command again: the defaults keep the typed mode.
        CBasePath* next = RunCommand(drawing, c.type, [&](CSheetPathSet& s) {
            shown = Text(LaserPage(s), IDC_MODE_POWER);
            Click(&s, IDOK);
        });
        ASSERT_TRUE(next);
        EXPECT_EQ(shown, CString("80"));
        EXPECT_EQ(PowerWord(PathJob().Of(*next), c.record), 204);
        EXPECT_EQ(FileBytes(), before);
    }
}

// A mode name past its 10 characters refuses the sheet's OK and its Replace with the message: the sheet
// stays open, and after Cancel the path and the user's file are as they were.
TEST_F(TypedModeTest, ANameTooLongRefusesTheSheet) {
    ModeList modes;
    tagLASERMODEINFO wood = UserMode("wood", 30, 0);
    modes.Add(wood);
    ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), modes));
    const std::vector<char> before = FileBytes();
    for (int button : {IDOK, IDC_SHEETPATHSET_REPLACE}) {
        SCOPED_TRACE(button);
        CLaserCutPath path(3, 0);
        path.SetModeInfoDetail(wood);
        path.SetModeGroupIndex(0);
        path.SetMaxPower(30);
        ClearMessageBoxes();
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            LaserPage(s).m_comboMode.SetWindowText("woodwoodwood");
            Type(&LaserPage(s), IDC_MODE_POWER, "80");
            Click(&s, button);
            EXPECT_FALSE(s.HasEnded());
            Click(&s, IDCANCEL);
        });
        CString name = "square";
        EXPECT_EQ(path.EditPara(name, nullptr), 0);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        CString text;
        text.LoadString(IDS_MODE_NAME_LONG);
        EXPECT_EQ(MessageBoxes()[0].text, std::string((LPCTSTR)text));
        EXPECT_EQ(path.GetMaxPower(), 30);
        EXPECT_EQ(memcmp(&path.GetModeInfoDetail(), &modes[0], sizeof modes[0]), 0);
        EXPECT_EQ(FileBytes(), before);
    }
}

// The sheet's template button on a page that lists no mode: the template takes the power typed, and
// loading it shows that power again, which OK gives the path.
TEST_F(TypedModeTest, ATemplateTakesThePowerTypedWhereNoModeIsListed) {
    LaserModeFileName();
    const std::vector<char> before = FileBytes();
    CLaserCutPath path(3, 0);
    CString shown;
    OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_MODE_POWER, "80");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        Type(&LaserPage(s), IDC_MODE_POWER, "50");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            Select(&d, IDC_TMPL_LIST, 0);
            Click(&d, IDOK);
        });
        Click(&s, IDC_SHEETPATHSET_TEMPLATES);
        shown = Text(LaserPage(s), IDC_MODE_POWER);
        Click(&s, IDOK);
    });
    CString name = "square";
    ASSERT_EQ(path.EditPara(name, nullptr), 1);
    EXPECT_EQ(shown, CString("80"));
    EXPECT_EQ(path.GetMaxPower(), 80);
    EXPECT_EQ(path.GetModeInfoDetail().byPower, 80);
    EXPECT_EQ(FileBytes(), before);
}

// The mode list page with an empty list (a new installation): values typed into its fields refuse OK with
// the message that says to add them as a mode, and the file stays as it was; added, OK passes and the file
// holds them.
TEST_F(TypedModeTest, AnEmptyModeListRefusesOkForTypedValuesUntilTheyAreAdded) {
    LaserModeFileName();
    const std::vector<char> before = FileBytes();
    for (bool add : {false, true}) {
        SCOPED_TRACE(add ? "added" : "not added");
        CPageLaserModeSet page;
        ClearMessageBoxes();
        const INT_PTR result = RunSheet({&page}, [&](CPropertySheet& s) {
            Type(&page, IDC_MODE_POWER, "80");
            Type(&page, IDC_MODE_PULSEFREQ, "1000");
            if (add) {
                page.m_comboName.SetWindowText("first");
                Click(&page, IDC_MODE_ADD);
                s.PressButton(PSBTN_OK);
                return;
            }
            s.PressButton(PSBTN_OK);
            EXPECT_FALSE(s.HasEnded());
            ExpectToldOnce(IDS_MODE_NONE_CHOSEN);
            s.PressButton(PSBTN_CANCEL);
        });
        ModeList saved;
        LoadModeInfoFromFile(LaserModeFileName(), saved);
        if (!add) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(FileBytes(), before);
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(MessageBoxes().empty());
        ASSERT_EQ(saved.GetSize(), 1);
        EXPECT_EQ(saved[0].byPower, 80);
    }
}

// The layer sheet: values typed on its pages and not stored with Change refuse OK with the message; stored,
// or shown again from the list, OK passes. A number the table would drop or cut is refused at Change.
TEST_F(TypedModeTest, TheLayerSheetNeverDropsValuesTypedOnItsPages) {
    tagLAYERINFO four{};
    four.nLayer = 4;
    const struct Case {
        const char* what;
        std::function<void(CSheetLayerInfoSet&)> act;
        INT_PTR result;
        UINT told; // 0 nothing, 1 the range message of the exchange, else the message's string
        std::vector<int> layers;
    } cases[] = {
        {"typed, OK",
         [](CSheetLayerInfoSet& s) {
             Type(&s.m_pageBase, IDC_LAYER_NUMBER, "3");
             Type(&s.m_pageBase, IDC_LAYER_NAME, "three");
         },
         IDCANCEL, IDS_LAYER_NOT_STORED, {4}},
        {"typed, Change, OK",
         [](CSheetLayerInfoSet& s) {
             Type(&s.m_pageBase, IDC_LAYER_NUMBER, "3");
             Click(&s, IDC_LAYER_CHANGE);
         },
         IDOK, 0, {3, 4}},
        {"typed, shown again, OK",
         [](CSheetLayerInfoSet& s) {
             Type(&s.m_pageBase, IDC_LAYER_NUMBER, "3");
             Select(&s, IDC_LAYER_LIST, 0);
         },
         IDOK, 0, {4}},
        {"a number past the field at Change",
         [](CSheetLayerInfoSet& s) {
             Type(&s.m_pageBase, IDC_LAYER_NUMBER, "70000");
             Click(&s, IDC_LAYER_CHANGE);
             Select(&s, IDC_LAYER_LIST, 0);
         },
         IDOK, 1, {4}},
        {"a number the table drops at Change",
         [](CSheetLayerInfoSet& s) {
             Type(&s.m_pageBase, IDC_LAYER_NUMBER, "0");
             Click(&s, IDC_LAYER_CHANGE);
             Select(&s, IDC_LAYER_LIST, 0);
         },
         IDOK, 1, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSheetLayerInfoSet sheet(IDS_LAYER_CAPTION);
        sheet.m_arLayerInfo.Add(four);
        sheet.AddPages();
        ClearMessageBoxes();
        size_t shown = 0;
        OnNextModal<CSheetLayerInfoSet>([&](CSheetLayerInfoSet& s) {
            c.act(s);
            Click(&s, IDOK);
            shown = MessageBoxes().size();
            EXPECT_EQ(s.HasEnded() != FALSE, c.result == IDOK);
            if (c.result == IDCANCEL) { // refused: the sheet is still open
                ExpectToldOnce(c.told);
                Click(&s, IDCANCEL);
            }
        });
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ(shown, c.told ? 1u : 0u);
        std::vector<int> layers;
        for (int i = 0; i < sheet.m_arLayerInfo.GetSize(); ++i)
            layers.push_back(sheet.m_arLayerInfo[i].nLayer);
        if (c.result == IDOK) {
            EXPECT_EQ(layers, c.layers);
        }
    }
}

// The colour-to-path sheet with a base page that lists none of the user's modes: the power typed reaches
// the assignment's path; a mode name too long refuses Add and Change, and a refused Change keeps the
// assignment it would have replaced. The user's mode file is never written.
TEST_F(TypedModeTest, TheColourSheetAddsWhatWasTypedOrRefusesAndKeepsTheAssignment) {
    SaveUsers({UserMode("fill", 40, 2)});
    const std::vector<char> before = FileBytes();
    CPathManager manager;
    CSheetPartColorFill sheet("Colours");
    sheet.m_pPathManager = &manager;
    CWordArray colours;
    colours.Add(3);
    sheet.SetInitColorList(colours);
    sheet.AddcutPages();
    OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
        CPageLaserBase& page = *static_cast<CPageLaserBase*>(s.GetPage(0));
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        EXPECT_EQ(page.m_comboMode.GetCount(), 0);
        Type(&page, IDC_MODE_POWER, "80");
        Click(&s, IDC_CLRFILL_ADD);
        ASSERT_EQ(s.m_arPaths.GetSize(), 1);
        auto* added = static_cast<CLaserBasePath*>(s.m_arPaths[0]);
        EXPECT_EQ(added->GetModeInfoDetail().byPower, 80);
        EXPECT_EQ(added->GetMaxPower(), 80);

        ClearMessageBoxes();
        page.m_comboMode.SetWindowText("elevenchars");
        Type(&page, IDC_MODE_POWER, "90");
        Click(&s, IDC_CLRFILL_ADD);
        ExpectToldOnce(IDS_MODE_NAME_LONG);
        s.m_listColor.SetCurSel(0);
        Click(&s, IDC_CLRFILL_CHANGE);
        ExpectToldOnce(IDS_MODE_NAME_LONG);
        ASSERT_EQ(s.m_arPaths.GetSize(), 1);
        EXPECT_EQ(s.m_arPaths[0], added);
        EXPECT_EQ(static_cast<CLaserBasePath*>(s.m_arPaths[0])->GetModeInfoDetail().byPower, 80);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(FileBytes(), before);
}

// The new-part sheet's all-in-one cut page with a list of 16 sweep modes (none listed, none can be added):
// the typed mode cannot be kept, so Add is refused with the full-list message and adds nothing, and a
// refused Change keeps the assignment it would have replaced.
TEST_F(TypedModeTest, TheNewPartSheetRefusesAPathWhoseModeCannotBeKept) {
    ModeList full;
    for (int i = 0; i < LASERMODE_LIST_MAX; ++i) {
        const std::string name = "s" + std::to_string(i);
        tagLASERMODEINFO m = UserMode(name.c_str(), 40, 2);
        m.nSweepLength = 10; // 0.1 mm: a sweep without a line spacing is refused
        full.Add(m);
    }
    ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), full));
    const std::vector<char> before = FileBytes();
    CPageLaserNewCutAll cut;
    CPageLaserNewSweepAll sweep;
    CSheetNewPartColorFill sheet("Colours");
    sheet.AddPage(&cut);
    sheet.AddPage(&sweep);
    CWordArray colours;
    colours.Add(3);
    sheet.SetInitColorList(colours);
    CBasePath* kept = nullptr;
    OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) {
        EXPECT_EQ(cut.m_comboMode.GetCount(), 0);
        cut.m_comboMode.SetWindowText("new");
        Type(&cut, IDC_NEW_POWER, "80");
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        ClearMessageBoxes();
        Click(&s, IDC_CLRFILL_ADD);
        ExpectToldOnce(IDS_MODE_LIST_FULL);
        EXPECT_EQ(s.m_arPaths.GetSize(), 0);

        // An assignment made on the sweep page, then a Change from the cut page.
        s.SetActivePage(1);
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        Click(&s, IDC_CLRFILL_ADD);
        ASSERT_EQ(s.m_arPaths.GetSize(), 1);
        kept = s.m_arPaths[0];
        s.SetActivePage(0);
        cut.m_comboMode.SetWindowText("new");
        Type(&cut, IDC_NEW_POWER, "80");
        s.m_listColor.SetCurSel(0);
        Click(&s, IDC_CLRFILL_CHANGE);
        ExpectToldOnce(IDS_MODE_LIST_FULL);
        ASSERT_EQ(s.m_arPaths.GetSize(), 1);
        EXPECT_EQ(s.m_arPaths[0], kept);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(FileBytes(), before);
}

// A laser path dialog: the power typed on its power page (80 %) is the beam of the new path's head (204);
// a path with a mode whose power the dialog shows unchanged keeps its mode byte for byte.
template <class Dlg, class Path> void ExpectDialogPowerInTheHead(int powerPage) {
    {
        Dlg dlg;
        OnNextModal<Dlg>([&](Dlg& d) {
            OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
                s.SetActivePage(powerPage);
                Type(s.GetPage(powerPage), IDC_POWER_POWER, "80");
                Click(&s, IDOK);
            });
            Click(&d, IDC_PATHDLG_MORE);
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        Path path;
        dlg.SetLastPara(&path);
        GiveShape(path);
        EXPECT_EQ(path.GetMaxPower(), 80);
        EXPECT_EQ(PowerWord(PathJob().Of(path), 0x8007), 204);
    }
    {
        const tagLASERMODEINFO steel = UserMode("steel", 70, 0);
        Path path;
        tagLASERMODEINFO own = steel;
        path.SetModeInfoDetail(own);
        path.SetMaxPower(70);
        Dlg dlg;
        dlg.LoadInitPara(&path);
        OnNextModal<Dlg>([&](Dlg& d) { Click(&d, IDOK); });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        dlg.SetLastPara(&path);
        EXPECT_EQ(memcmp(&path.GetModeInfoDetail(), &steel, sizeof steel), 0);
    }
}

// The laser cut and drill dialogs keep no mode, but the cut and drill heads take their beam level from the
// path's mode record.
TEST_F(TypedModeTest, ALaserPathDialogsPowerIsThePowerItsPathRunsAt) {
    {
        SCOPED_TRACE("cut");
        ExpectDialogPowerInTheHead<CDlgLaserCut, CLaserCutPath>(2);
    }
    {
        SCOPED_TRACE("point drill");
        ExpectDialogPowerInTheHead<CDlgPointDrill, CLaserDrillPointPath>(0);
    }
}

// ---- the colour sheets' OK: the list changes only by Add, Change and Delete

// The sheets as the design view runs them: the four-kind sheet on the cut pages with a path manager, the
// new-part sheet with its caller's two pages; the drawing's colours 3 to 7.
struct ColourSheets {
    CPathManager manager;
    CPageLaserNewCutAll cut;
    CPageLaserNewSweepAll sweep;
    CSheetPartColorFill part{"Colours"};
    CSheetNewPartColorFill fresh{"Colours"};
    CSheetColorFillBase& sheet;
    explicit ColourSheets(bool newPart) : sheet(newPart ? (CSheetColorFillBase&)fresh : part) {
        CWordArray colours;
        for (WORD c : {3, 4, 5, 6, 7})
            colours.Add(c);
        sheet.SetInitColorList(colours);
        if (newPart) {
            fresh.AddPage(&cut);
            fresh.AddPage(&sweep);
        } else {
            part.m_pPathManager = &manager;
            part.AddcutPages();
        }
    }
    INT_PTR Run(const std::function<void(CSheetColorFillBase&)>& driver) {
        if (&sheet == &fresh)
            OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) { driver(s); });
        else
            OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) { driver(s); });
        return sheet.DoModal();
    }
};

std::vector<char> TemplateBytes() {
    std::ifstream in(winport::NativePath(CSheetColorFillBase::TmplFileName()), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A template of one assignment per design type (colours 3, 4, ... in turn), written by the sheet kind
// that reads it; its bytes.
std::vector<char> WriteColourTemplate(bool newPart, std::initializer_list<int> types) {
    ColourSheets writer(newPart);
    int colour = 3;
    for (int type : types) {
        CBasePath* path = CPathManager::CreateDesignPath(type);
        auto* laser = static_cast<CLaserBasePath*>(path);
        laser->SetLaserSpeed(20.0f);
        if (auto* sweep = dynamic_cast<CLaserSweepPath*>(path))
            sweep->m_fLineSpace = 0.1f; // a sweep that sweeps: one without a spacing is refused
        laser->SetLayerID(colour - 2);
        path->SetCalcTypeSlctColor(colour++);
        writer.sheet.m_arPaths.Add(path);
        writer.sheet.m_arItemText.Add("Kept L=1 V=20.00");
    }
    EXPECT_TRUE(writer.sheet.SaveTmplToFile());
    return TemplateBytes();
}

void ClickTab(CPropertySheet& sheet, int page) {
    SelectTab(sheet.GetTabControl()->m_hWnd, page);
    ASSERT_EQ(sheet.GetActiveIndex(), page);
}

// Each sheet and each kind of page, a value typed, ticked or chosen on a page (reached by its tab, and
// left by another tab or a kind chosen and chosen back) over the assignment shown, and neither added
// nor changed: OK is refused and told, the sheet stays open, its list and every file as they were.
// Then: the assignment chosen again drops the value and OK closes with the template byte for byte; or
// Add keeps it in a new assignment (colour 4), and OK closes with both.
TEST_F(TypedModeTest, AColourSheetRefusesOkWhileItsPagesHoldValuesNoAssignmentKeeps) {
    auto speed77 = [](CBasePath& p) { return static_cast<CLaserBasePath&>(p).GetLaserSpeed() == 77.0f; };
    auto extra35 = [](CBasePath& p) { return static_cast<CLaserBasePath&>(p).GetLaserExtraLength() == 3.5f; };
    auto type = [](int id, const char* text) { return [=](CPropertyPage* page) { Type(page, id, text); }; };
    auto click = [](int id) { return [=](CPropertyPage* page) { Click(page, id); }; };
    auto tab = [](int page) { return [=](CSheetColorFillBase& s) { ClickTab(s, page); }; };
    auto kindAwayAndBack = [](CSheetColorFillBase& s) {
        ClickTab(s, 0);
        Select(&s, IDC_CLRFILL_PATHTYPE, 0);
        Select(&s, IDC_CLRFILL_PATHTYPE, 1);
    };
    const struct Case {
        const char* what;
        bool newPart;
        int type; // the assignment's
        int page;
        std::function<void(CPropertyPage*)> act;
        std::function<void(CSheetColorFillBase&)> leave; // after the act; none: the page stays shown
        std::function<bool(CBasePath&)> holds;           // the path made of the pages holds the act
    } cases[] = {
        {"cut, base page", false, DESIGN_PATH_LASER_CUT, 0, type(IDC_LASER_SPEED, "77"), nullptr, speed77},
        {"cut, entry page", false, DESIGN_PATH_LASER_CUT, 3, click(IDC_ENTRY_STYLE + 2), nullptr,
         [](CBasePath& p) {
             tagLASERCUTPARA block;
             static_cast<CLaserCutPath&>(p).GetParaBlock(block);
             return block.nEntryStyle == 2;
         }},
        {"sweep, sweep page, kind chosen away and back", false, DESIGN_PATH_LASER_SWEEP, 1, click(IDC_SWEEP_FLAG),
         kindAwayAndBack, [](CBasePath& p) { return static_cast<CLaserSweepPath&>(p).m_nSweepOption == 1; }},
        {"line drill, line page", false, DESIGN_PATH_LASER_DRILL_LINE, 1, click(IDC_LINEDRILL_FLAG), nullptr,
         [](CBasePath& p) { return static_cast<CLaserDrillLinePath&>(p).m_nMode == 0; }},
        {"region drill, base page, another tab", false, DESIGN_PATH_LASER_DRILL_REGION, 0,
         type(IDC_LASER_SPEED, "77"), tab(1), speed77},
        {"region drill, region page", false, DESIGN_PATH_LASER_DRILL_REGION, 1, click(IDC_REGION_FLAG1), nullptr,
         [](CBasePath& p) { return static_cast<CLaserDrillRegionPath&>(p).m_bInset == 1; }},
        {"new part, cut page", true, DESIGN_PATH_LASER_CUT, 0, type(IDC_NEW_EXTRALENGTH, "3.5"), nullptr, extra35},
        {"new part, sweep page", true, DESIGN_PATH_LASER_SWEEP, 1, type(IDC_NEW_EXTRALENGTH, "3.5"), nullptr,
         extra35},
        {"new part, cut page, sweep tab", true, DESIGN_PATH_LASER_CUT, 0, type(IDC_NEW_EXTRALENGTH, "3.5"), tab(1),
         extra35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<char> written = WriteColourTemplate(c.newPart, {c.type});
        for (const char* ending : {"cancelled", "shown again", "added"}) {
            SCOPED_TRACE(ending);
            const std::vector<char> modes = FileBytes();
            ColourSheets sheets(c.newPart);
            CBasePath* kept = nullptr;
            size_t told = 0;
            const INT_PTR result = sheets.Run([&](CSheetColorFillBase& s) {
                ASSERT_EQ(s.m_arPaths.GetSize(), 1);
                kept = s.m_arPaths[0];
                ASSERT_FALSE(c.holds(*kept)); // the act changes what the assignment holds
                Select(&s, IDC_CLRFILL_COLORLIST, 0); // the assignment shown
                if (c.page > 0)
                    ClickTab(s, c.page);
                c.act(s.GetPage(c.page));
                if (c.leave)
                    c.leave(s);
                ClearMessageBoxes();
                const auto files = FolderFiles();
                Click(&s, IDOK);
                EXPECT_FALSE(s.HasEnded());
                ExpectToldOnce(IDS_CLRFILL_NOT_KEPT);
                ASSERT_EQ(s.m_arPaths.GetSize(), 1);
                EXPECT_EQ(s.m_arPaths[0], kept);
                EXPECT_EQ(FolderFiles(), files);
                if (ending == std::string("cancelled")) {
                    Click(&s, IDCANCEL);
                    return;
                }
                if (ending == std::string("shown again")) {
                    Select(&s, IDC_CLRFILL_COLORLIST, 0);
                } else {
                    if (c.newPart)
                        ClickTab(s, c.page); // the new-part sheet adds from the page shown
                    Select(&s, IDC_CLRFILL_COLORLIST, 1); // colour 4, no assignment yet
                    Click(&s, IDC_CLRFILL_ADD);
                }
                Click(&s, IDOK);
                told = MessageBoxes().size();
                EXPECT_TRUE(s.HasEnded());
            });
            EXPECT_EQ(told, 0u);
            if (ending != std::string("added")) { // (the all-in-one cut page's Add keeps its mode by name)
                EXPECT_EQ(FileBytes(), modes);
            }
            if (ending == std::string("cancelled")) {
                EXPECT_EQ(result, IDCANCEL);
                EXPECT_EQ(TemplateBytes(), written);
                continue;
            }
            ASSERT_EQ(result, IDOK);
            if (ending == std::string("shown again")) {
                ASSERT_TRUE(sheets.sheet.SaveTmplToFile());
                EXPECT_EQ(TemplateBytes(), written);
                continue;
            }
            ASSERT_EQ(sheets.sheet.m_arPaths.GetSize(), 2);
            for (int i = 0; i < 2; ++i) {
                CBasePath* path = sheets.sheet.m_arPaths[i];
                if (path->GetCalcTypeSlctColor() == 3) {
                    EXPECT_EQ(path, kept);
                } else {
                    EXPECT_EQ(path->GetCalcTypeSlctColor(), 4);
                    EXPECT_EQ(path->GetDesignPathType(), c.type);
                    EXPECT_TRUE(c.holds(*path));
                }
            }
        }
    }
}

// Untouched, OK closes as it did: each sheet opened and closed; and with every tab clicked, every
// assignment shown and (the four-kind sheet) every kind chosen, each with every tab: no message, the
// template the caller writes byte for byte the one read, the user's mode file untouched.
TEST_F(TypedModeTest, AnUntouchedColourSheetClosesAsBefore) {
    for (bool newPart : {false, true}) {
        const std::vector<char> written =
            newPart ? WriteColourTemplate(true, {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP})
                    : WriteColourTemplate(false, {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP,
                                                  DESIGN_PATH_LASER_DRILL_LINE, DESIGN_PATH_LASER_DRILL_REGION});
        for (bool walk : {false, true}) {
            SCOPED_TRACE(std::string(newPart ? "new part" : "four kinds") + (walk ? ", walked" : ", opened"));
            const std::vector<char> modes = FileBytes();
            ColourSheets sheets(newPart);
            const INT_PTR result = sheets.Run([&](CSheetColorFillBase& s) {
                auto everyTab = [&] {
                    for (int page = s.GetPageCount() - 1; page >= 0; --page)
                        ClickTab(s, page);
                };
                if (walk) {
                    everyTab();
                    if (!newPart)
                        for (int kind : {1, 2, 3, 0}) {
                            Select(&s, IDC_CLRFILL_PATHTYPE, kind);
                            everyTab();
                        }
                    for (int line = 0; line < s.m_arPaths.GetSize(); ++line) {
                        Select(&s, IDC_CLRFILL_COLORLIST, line);
                        everyTab();
                    }
                    Select(&s, IDC_CLRFILL_COLORLIST, (int)s.m_arPaths.GetSize()); // a colour without one
                }
                ClearMessageBoxes();
                Click(&s, IDOK);
                EXPECT_TRUE(s.HasEnded());
                EXPECT_TRUE(MessageBoxes().empty());
            });
            ASSERT_EQ(result, IDOK);
            EXPECT_EQ(FileBytes(), modes);
            ASSERT_TRUE(sheets.sheet.SaveTmplToFile());
            EXPECT_EQ(TemplateBytes(), written);
        }
    }
}

} // namespace

// The new-part colour sheet on a new installation (no mode file, no saved defaults) and with a file of the
// other page's modes only: 80 typed on the cut or the sweep page, the colour added, OK. The page shows a
// kind it makes with its power field enabled; the assignment's path runs at 80 % (beam 204 in its head)
// with a mode record of that kind, through the drawing's save and open. With no name typed the user's file
// is left as it was; a typed name keeps one valid mode of the page's kind in it.
TEST_F(TypedModeTest, TheAllInOnePagesRunAtThePowerTypedAndKeepOnlyValidModes) {
    constexpr int kDrawingVersion = 219;
    const struct Case {
        const char* what;
        int page;            // 0 cut, 1 sweep
        bool otherKindFile;  // the user's file holds the other page's modes only
        const char* name;    // typed into the mode list
    } cases[] = {
        {"cut, no mode file", 0, false, ""},
        {"cut, sweep modes only", 0, true, ""},
        {"cut, a name typed", 0, false, "wood"},
        {"sweep, no mode file", 1, false, ""},
        {"sweep, cut modes only", 1, true, ""},
        {"sweep, a name typed", 1, false, "fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        for (int type : {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP}) {
            std::unique_ptr<CBasePath> kind(CPathManager::CreateDesignPath(type));
            CString defaults = kind->GetInitParaFileName();
            GetINIFileName(defaults);
            std::filesystem::remove(winport::NativePath(defaults));
        }
        LaserModeFileName();
        if (c.otherKindFile) {
            if (c.page == 0)
                SaveUsers({UserMode("fill", 40, 2), UserMode("deep", 50, 3)});
            else
                SaveUsers({UserMode("wood", 30, 0), UserMode("steel", 70, 1)});
        }
        const std::vector<char> before = FileBytes();
        const int madeKind = c.page == 0 ? 0 : 2;

        CPageLaserNewCutAll cut;
        CPageLaserNewSweepAll sweep;
        CSheetNewPartColorFill sheet("Colours");
        sheet.AddPage(&cut);
        sheet.AddPage(&sweep);
        CWordArray colours;
        colours.Add(3);
        sheet.SetInitColorList(colours);
        OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) {
            s.SetActivePage(c.page);
            CPageLaserNewBase& page = c.page == 0 ? static_cast<CPageLaserNewBase&>(cut) : sweep;
            EXPECT_EQ(page.m_comboMode.GetCount(), 0);
            const int kindButton = c.page == 0 ? IDC_NEWCUT_KIND : IDC_NEWSWEEP_KIND;
            EXPECT_EQ(page.IsDlgButtonChecked(kindButton), BST_CHECKED);
            EXPECT_TRUE(page.GetDlgItem(IDC_NEW_POWER)->IsWindowEnabled());
            page.m_comboMode.SetWindowText(c.name);
            Type(&page, IDC_NEW_POWER, "80");
            Select(&s, IDC_CLRFILL_COLORLIST, 0);
            ClearMessageBoxes();
            Click(&s, IDC_CLRFILL_ADD);
            EXPECT_TRUE(MessageBoxes().empty());
            Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
        auto* assigned = static_cast<CLaserBasePath*>(sheet.m_arPaths[0]);
        EXPECT_EQ(assigned->GetMaxPower(), 80);
        EXPECT_EQ(assigned->GetModeInfoDetail().byKind, madeKind);
        EXPECT_EQ(assigned->GetModeInfoDetail().byPower, 80);

        // The user's file: unchanged without a name, else one more mode, named and of the page's kind.
        ModeList users;
        LoadModeInfoFromFile(LaserModeFileName(), users);
        if (*c.name == 0) {
            EXPECT_EQ(FileBytes(), before);
        } else {
            ASSERT_EQ(users.GetSize(), 1);
            EXPECT_EQ(LaserModeName(users[0]), CString(c.name));
            EXPECT_EQ(users[0].byKind, madeKind);
            EXPECT_EQ(users[0].byPower, 80);
        }

        // The path the drawing makes from the assignment, its job, and the same after save and open.
        CPathManager drawing;
        drawing.SetLaserModeInfo(users);
        CBasePath* path = assigned->CreateNew();
        path->ResetEleID(7);
        GiveShape(*path);
        drawing.AddNewPath(path);
        const uint16_t record = c.page == 0 ? 0x8007 : 0x8001;
        const std::vector<uint8_t> job = PathJob().Of(*path);
        EXPECT_EQ(PowerWord(job, record), 204);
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
        EXPECT_EQ(PathJob().Of(*opened.GetPath(0)), job);
    }
}

// The mode pages never write a mode without a name or of a kind they do not make into the user's file:
// Save on the all-in-one pages, Add on the mode list page and on the laser page refuse (told) and leave
// the file as it was.
TEST_F(TypedModeTest, NoPageWritesAModeWithoutANameIntoTheUsersFile) {
    SaveUsers({UserMode("wood", 30, 0)});
    const std::vector<char> before = FileBytes();
    {
        CPageLaserNewCutAll cut;
        CPageLaserNewSweepAll sweep;
        CPropertySheet sheet("Pages");
        sheet.AddPage(&cut);
        sheet.AddPage(&sweep);
        OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            for (int at : {0, 1}) {
                s.SetActivePage(at);
                auto* page = static_cast<CPageLaserNewBase*>(s.GetPage(at));
                page->m_comboMode.SetCurSel(-1);
                page->m_comboMode.SetWindowText("");
                Type(page, IDC_NEW_POWER, "80");
                ClearMessageBoxes();
                Click(page, IDC_NEW_SAVEMODE);
                ExpectToldOnce(IDS_MODE_NAME_EMPTY);
            }
            Click(&s, IDCANCEL);
        });
        sheet.DoModal();
    }
    EXPECT_EQ(FileBytes(), before);
    {
        CPageLaserModeSet page;
        LoadModeInfoFromFile(LaserModeFileName(), page.m_arModes);
        CPropertySheet sheet("Modes");
        sheet.AddPage(&page);
        OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            page.m_comboName.SetCurSel(-1);
            page.m_comboName.SetWindowText("");
            ClearMessageBoxes();
            Click(&page, IDC_MODE_ADD);
            ExpectToldOnce(IDS_MODE_NAME_EMPTY);
            // The chosen mode's name emptied: Change is refused, and so is OK.
            Select(&page, IDC_MODE_NAME, 0);
            page.m_comboName.SetWindowText("");
            Click(&page, IDC_MODE_CHANGE);
            ExpectToldOnce(IDS_MODE_NAME_EMPTY);
            Click(&s, IDOK);
            ExpectToldOnce(IDS_MODE_NAME_EMPTY);
            EXPECT_FALSE(s.HasEnded());
            Click(&s, IDCANCEL);
        });
        sheet.DoModal();
    }
    EXPECT_EQ(FileBytes(), before);
    {
        CPathManager drawing;
        CSheetPathSet sheet("Laser");
        sheet.m_pPathManager = &drawing;
        sheet.SetPathType(DESIGN_PATH_LASER_CUT);
        OnNextModal<CSheetPathSet>([&](CSheetPathSet& s) {
            LaserPage(s).m_comboMode.SetCurSel(-1);
            LaserPage(s).m_comboMode.SetWindowText("");
            ClearMessageBoxes();
            Click(&LaserPage(s), IDC_MODE_ADD);
            ExpectToldOnce(IDS_MODE_NAME_EMPTY);
            Click(&s, IDCANCEL);
        });
        sheet.DoModal();
    }
    EXPECT_EQ(FileBytes(), before);
}

// The rotary cut sheet has no power field: it runs at the laser cut settings' mode. On a new installation
// (none saved) its OK is refused with what to set; once the laser cut sheet kept 80, the rotary OK names
// that power and the path runs at it (beam 204); Cancel on that question keeps the sheet open. The laser
// cut defaults stay as the laser cut sheet saved them.
TEST_F(TypedModeTest, TheRotaryCutRunsAtAPowerItNamesOrIsRefused) {
    std::filesystem::remove(winport::NativePath(LaserModeFileName()));
    CString defaults = CLaserCutPath().GetInitParaFileName();
    GetINIFileName(defaults);
    const std::string defaultsFile = winport::NativePath(defaults);
    std::filesystem::remove(defaultsFile);
    LaserModeFileName();
    const std::vector<char> users = FileBytes();
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    CPathManager drawing;

    // Nothing saved: refused and told, the sheet open; Cancel makes nothing.
    bool open = false;
    EXPECT_EQ(RunCommand(drawing, DESIGN_PATH_EDGE_EXTEND, [&](CSheetPathSet& s) {
                  ClearMessageBoxes();
                  Click(&s, IDOK);
                  ExpectToldOnce(IDS_ROTATECUT_NO_POWER);
                  Click(&s, IDC_SHEETPATHSET_REPLACE);
                  ExpectToldOnce(IDS_ROTATECUT_NO_POWER);
                  open = !s.HasEnded();
                  Click(&s, IDCANCEL);
              }),
              nullptr);
    EXPECT_TRUE(open);
    EXPECT_FALSE(std::filesystem::exists(defaultsFile));

    // The laser cut sheet keeps 80 (nothing selected: no path needed).
    ASSERT_TRUE(RunCommand(drawing, DESIGN_PATH_LASER_CUT, [&](CSheetPathSet& s) {
        Type(&LaserPage(s), IDC_MODE_POWER, "80");
        Click(&s, IDOK);
    }));
    const std::vector<char> cutDefaults = bytesOf(defaultsFile);
    ASSERT_FALSE(cutDefaults.empty());

    // The rotary OK names 80; Cancel on the question keeps the sheet, OK makes the path at 80.
    std::string told;
    CBasePath* path = RunCommand(drawing, DESIGN_PATH_EDGE_EXTEND, [&](CSheetPathSet& s) {
        ClearMessageBoxes();
        AnswerNextMessageBox(IDCANCEL);
        Click(&s, IDOK);
        EXPECT_FALSE(s.HasEnded());
        ASSERT_EQ(MessageBoxes().size(), 1u);
        told = MessageBoxes()[0].text;
        ClearMessageBoxes();
        Click(&s, IDOK);
        EXPECT_EQ(MessageBoxes().size(), 1u);
    });
    ASSERT_TRUE(path);
    EXPECT_NE(told.find("80 %"), std::string::npos) << told;
    auto* rotary = static_cast<CLaserCutPath*>(path);
    tagLASERCUTPARA block;
    rotary->GetParaBlock(block);
    EXPECT_EQ(block.nCutPos, ROTATE_CUT_SIDE);
    EXPECT_EQ(rotary->GetModeInfoDetail().byPower, 80);
    EXPECT_EQ(PowerWord(PathJob().Of(*path), 0x8007), 204);
    // The laser cut sheet's defaults are its own; the user's mode file was never written.
    EXPECT_EQ(bytesOf(defaultsFile), cutDefaults);
    EXPECT_EQ(FileBytes(), users);
}
