// The colour-to-path sheets with real paths: the colour order, the template file (all four kinds, both
// versions, an unknown kind, colours the drawing lacks, long texts), the list lines, Up and Down, Add,
// Change and Delete, the kind switch, the mode table handed to the path manager, the ticked colours of
// the new-part sheet and the widened layouts; and the all-in-one sweep page's power and length words.
#include "filesizelimit.h"
#include "colorlistbox.h"
#include "dlgpathtmpllist.h"
#include "laserdrillpath.h"
#include "lasermodefile.h"
#include "pagelasermodeset.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pagetestkit.h"
#include "pathmanager.h"
#include "routerdlgids.h"
#include "sheetpartcolorfill.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace winport::user;
using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

COLORREF Swatch(int index) { return RGB(index, 100, 200); }

// Block 17 with 16 distinct colours.
void WriteTestPalette() {
    tagDesignPalette palette{};
    palette.nColorNum = 16;
    for (int i = 0; i < 16; ++i)
        palette.crColor[i] = Swatch(i);
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &palette));
}

// The sheets with their inner steps reachable.
template <class Sheet> struct Exposed : Sheet {
    using Sheet::Sheet;
    using Sheet::LoadTmplFromFile;
    using Sheet::m_arKeptPaths;
};
using PartSheet = Exposed<CSheetPartColorFill>;
using NewSheet = Exposed<CSheetNewPartColorFill>;

CBasePath* MakePath(int type, int color, int layer, float speed) {
    CBasePath* path = CPathManager::CreateDesignPath(type);
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    laser->SetLayerID(layer);
    laser->SetLaserSpeed(speed);
    path->SetCalcTypeSlctColor(color);
    return path;
}

void AddAssignment(CSheetColorFillBase& sheet, int type, int color, int layer, float speed, const char* text) {
    sheet.m_arPaths.Add(MakePath(type, color, layer, speed));
    sheet.m_arItemText.Add(text);
}

struct Assign {
    int type;
    int color;
    int layer;
    float speed;
    const char* text;
};

// A template holding the assignments, written as the sheets write it.
void WriteTemplate(std::initializer_list<Assign> items, std::initializer_list<int> ticked = {}) {
    CSheetPartColorFill writer("Colours");
    for (const Assign& a : items)
        AddAssignment(writer, a.type, a.color, a.layer, a.speed, a.text);
    for (int color : ticked)
        writer.m_arSlctColors.Add((WORD)color);
    EXPECT_TRUE(writer.SaveTmplToFile());
}

CWordArray Words(std::initializer_list<int> values) {
    CWordArray words;
    for (int v : values)
        words.Add((WORD)v);
    return words;
}

std::vector<int> Ints(const CWordArray& words) {
    std::vector<int> out;
    for (INT_PTR i = 0; i < words.GetSize(); ++i)
        out.push_back(words[i]);
    return out;
}

// The colours of the drawing and, for the four-kind sheet, the cut pages, as the design view gives them.
template <class Sheet> void Prepare(Sheet& sheet, std::initializer_list<int> colors) {
    CWordArray words = Words(colors);
    sheet.SetInitColorList(words);
    if constexpr (std::is_base_of_v<CSheetPartColorFill, Sheet>)
        sheet.AddcutPages();
}

std::vector<std::string> Lines(CListBox& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        lines.push_back((LPCTSTR)text);
    }
    return lines;
}

CRect ItemRect(CWnd& sheet, int id) {
    CRect r;
    sheet.GetDlgItem(id)->GetWindowRect(r);
    sheet.ScreenToClient(r);
    return r;
}

CRect ChildRect(CWnd& sheet, CWnd& child) {
    CRect r;
    child.GetWindowRect(r);
    sheet.ScreenToClient(r);
    return r;
}

class ColorFillTest : public PageFolderTest {
protected:
    void SetUp() override {
        PageFolderTest::SetUp();
        WriteTestPalette();
    }
    static std::string TmplPath() { return winport::NativePath(CSheetColorFillBase::TmplFileName()); }
};

TEST_F(ColorFillTest, ColoursAreSortedInTheCallersArrayToo) {
    CWordArray colors = Words({7, 2, 5});
    PartSheet sheet("Colours");
    sheet.SetInitColorList(colors);
    EXPECT_EQ(Ints(colors), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(Ints(sheet.m_arDocColors), (std::vector<int>{2, 5, 7}));
}

// All four kinds through both sheets' versions; the texts, kinds, colours, layers, speeds and ticked
// colours come back, a text too long for its field is cut to 127 bytes, and an unknown kind ends the
// reading there (no further assignments, no ticked colours).
TEST_F(ColorFillTest, TemplateKeepsAllFourKindsAndStopsAtAnUnknownKind) {
    const std::string longText(200, 'x');
    struct Item {
        int type;
        int color;
        int layer;
        float speed;
        std::string text;
    };
    const std::vector<Item> items = {{1, 2, 1, 30.5f, "Cut L=1 V=30.50"},
                                     {2, 3, 2, 120.0f, "Sweep L=2 V=120.00"},
                                     {6, 4, 3, 8.0f, longText},
                                     {7, 5, 4, 9.0f, "Region L=4 V=9.00"}};
    auto fill = [&](CSheetColorFillBase& sheet) {
        for (const Item& it : items)
            AddAssignment(sheet, it.type, it.color, it.layer, it.speed, it.text.c_str());
        sheet.m_arSlctColors.Copy(Words({2, 5}));
        static_cast<CLaserBasePath*>(sheet.m_arPaths[0])->SetPriority(7);
    };
    for (bool newPart : {false, true}) {
        SCOPED_TRACE(newPart);
        {
            PartSheet part("Colours");
            NewSheet fresh("Colours");
            CSheetColorFillBase& writer = newPart ? (CSheetColorFillBase&)fresh : part;
            fill(writer);
            EXPECT_TRUE(writer.SaveTmplToFile());
        }
        PartSheet reader("Colours");
        reader.LoadTmplFromFile();
        ASSERT_EQ(reader.m_arPaths.GetSize(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            CBasePath* p = reader.m_arPaths[i];
            EXPECT_EQ(p->GetDesignPathType(), items[i].type);
            EXPECT_EQ(p->GetCalcTypeSlctColor(), items[i].color);
            EXPECT_EQ(p->GetLayerID(), items[i].layer);
            EXPECT_FLOAT_EQ(static_cast<CLaserBasePath*>(p)->GetLaserSpeed(), items[i].speed);
            EXPECT_EQ(std::string((LPCTSTR)reader.m_arItemText[i]), items[i].text.substr(0, 127));
        }
        EXPECT_EQ(static_cast<CLaserBasePath*>(reader.m_arPaths[0])->GetPriority(), 7);
        EXPECT_EQ(Ints(reader.m_arSlctColors), (std::vector<int>{2, 5}));
    }

    // The second assignment's kind becomes unknown: only the first is read, and no ticked colour.
    std::vector<char> bytes;
    {
        PartSheet one("Colours");
        AddAssignment(one, 1, 2, 1, 30.5f, "Cut");
        EXPECT_TRUE(one.SaveTmplToFile());
        const size_t oneItem = std::filesystem::file_size(TmplPath()) - 8;
        PartSheet two("Colours");
        AddAssignment(two, 1, 2, 1, 30.5f, "Cut");
        AddAssignment(two, 2, 3, 2, 10.0f, "Sweep");
        two.m_arSlctColors.Copy(Words({2}));
        EXPECT_TRUE(two.SaveTmplToFile());
        CFile file;
        ASSERT_TRUE(file.Open(CSheetColorFillBase::TmplFileName(), CFile::modeReadWrite));
        file.Seek((LONGLONG)(4 + oneItem + offsetof(tagCOLORTMPLITEM, nDesignType)), CFile::begin);
        const int32_t unknown = 99;
        file.Write(&unknown, 4);
    }
    PartSheet reader("Colours");
    reader.LoadTmplFromFile();
    ASSERT_EQ(reader.m_arPaths.GetSize(), 1);
    EXPECT_EQ(reader.m_arPaths[0]->GetDesignPathType(), 1);
    EXPECT_EQ(reader.m_arSlctColors.GetSize(), 0);

    // A missing file gives an empty list.
    std::filesystem::remove(TmplPath());
    PartSheet empty("Colours");
    empty.LoadTmplFromFile();
    EXPECT_EQ(empty.m_arPaths.GetSize(), 0);
}

// Two assignments of colour 2 on layers 3 and 1 are listed by layer and numbered 1 and 2, the line shows
// the text before its first blank with the current layer and the rounded speed; Up exchanges the layers
// and keeps the moved line selected, Down moves it back.
TEST_F(ColorFillTest, LinesFollowTheLayersAndUpAndDownExchangeThem) {
    WriteTemplate({{1, 2, 3, 30.6f, "Cut Path L=3 V=30.60"}, {2, 2, 1, 10.0f, "Mark L=1 V=10.00"}});
    PartSheet sheet("Colours");
    Prepare(sheet, {5, 2});
    std::vector<std::vector<std::string>> seen;
    std::vector<int> selected;
    OnNextModal<PartSheet>([&](PartSheet& s) {
        seen.push_back(Lines(s.m_listColor));
        Select(&s, IDC_CLRFILL_COLORLIST, 1);
        Click(&s, IDC_CLRFILL_UP);
        seen.push_back(Lines(s.m_listColor));
        selected.push_back(s.m_listColor.GetCurSel());
        Click(&s, IDC_CLRFILL_DOWN);
        seen.push_back(Lines(s.m_listColor));
        selected.push_back(s.m_listColor.GetCurSel());
        // Neither moves past the assignments: Down on the last one, Up on the first.
        Click(&s, IDC_CLRFILL_DOWN);
        s.m_listColor.SetCurSel(0);
        Click(&s, IDC_CLRFILL_UP);
        seen.push_back(Lines(s.m_listColor));
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    const std::vector<std::string> start = {"Mark L=1 V=10", "Cut L=2 V=31", "(no path)"};
    const std::vector<std::string> swapped = {"Cut L=1 V=31", "Mark L=2 V=10", "(no path)"};
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], start);
    EXPECT_EQ(seen[1], swapped);
    EXPECT_EQ(seen[2], start);
    EXPECT_EQ(seen[3], start);
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
}

// A colour the drawing lacks is not listed nor handed over, and its assignment survives the next save.
TEST_F(ColorFillTest, AssignmentsOfColoursTheDrawingLacksAreKeptInTheTemplate) {
    WriteTemplate({{1, 2, 1, 20.0f, "Two"}, {2, 9, 2, 40.0f, "Nine"}});
    {
        PartSheet sheet("Colours");
        Prepare(sheet, {2});
        std::vector<std::string> lines;
        OnNextModal<PartSheet>([&](PartSheet& s) {
            lines = Lines(s.m_listColor);
            Click(&s, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(lines, (std::vector<std::string>{"Two L=1 V=20"}));
        ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
        EXPECT_EQ(sheet.m_arPaths[0]->GetCalcTypeSlctColor(), 2);
        EXPECT_TRUE(sheet.SaveTmplToFile());
    }
    PartSheet next("Colours");
    next.LoadTmplFromFile();
    ASSERT_EQ(next.m_arPaths.GetSize(), 2);
    EXPECT_EQ(next.m_arPaths[1]->GetCalcTypeSlctColor(), 9);
    EXPECT_EQ(next.m_arPaths[1]->GetDesignPathType(), 2);
    EXPECT_EQ(next.m_arItemText[1], CString("Nine"));
}

// A full disk while the template is written: the old template, ticked colours included, stays whole.
TEST_F(ColorFillTest, FailedSaveKeepsTheOldTemplate) {
    WriteTemplate({{1, 2, 1, 20.0f, "Two"}}, {2});
    std::ifstream in(TmplPath(), std::ios::binary);
    const std::vector<char> before((std::istreambuf_iterator<char>(in)), {});
    PartSheet sheet("Colours");
    for (int i = 0; i < 12; ++i)
        AddAssignment(sheet, 1, i + 3, 1, 20.0f, "More");
    sheet.m_arSlctColors.Copy(Words({3, 4}));
    {
        FileSizeLimit full(before.size());
        EXPECT_FALSE(sheet.SaveTmplToFile());
    }
    std::ifstream again(TmplPath(), std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), {}), before);
    PartSheet reader("Colours");
    reader.LoadTmplFromFile();
    ASSERT_EQ(reader.m_arPaths.GetSize(), 1);
    EXPECT_EQ(Ints(reader.m_arSlctColors), (std::vector<int>{2}));
}

// Without a selected line Add, Change and Delete do nothing; on a colour line Add makes an assignment of
// the chosen kind from the pages; Change replaces it (here by a sweep); Delete removes it.
TEST_F(ColorFillTest, AddChangeAndDeleteWorkOnTheSelectedLine) {
    CPathManager manager;
    PartSheet sheet("Colours");
    sheet.m_pPathManager = &manager;
    Prepare(sheet, {3});
    std::vector<std::vector<std::string>> seen;
    std::vector<int> types;
    OnNextModal<PartSheet>([&](PartSheet& s) {
        for (int id : {IDC_CLRFILL_ADD, IDC_CLRFILL_CHANGE, IDC_CLRFILL_DELETE})
            Click(&s, id);
        seen.push_back(Lines(s.m_listColor));
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        Type(s.GetPage(0), IDC_LASER_NAME, "Outline cut");
        Type(s.GetPage(0), IDC_LASER_SPEED, "12.5");
        Click(&s, IDC_CLRFILL_ADD);
        seen.push_back(Lines(s.m_listColor));
        EXPECT_EQ(s.m_listColor.GetCurSel(), 0);
        types.push_back(s.m_arPaths[0]->GetDesignPathType());
        Select(&s, IDC_CLRFILL_PATHTYPE, 1);
        Type(s.GetPage(0), IDC_LASER_SPEED, "200");
        s.m_listColor.SetCurSel(0);
        Click(&s, IDC_CLRFILL_CHANGE);
        seen.push_back(Lines(s.m_listColor));
        types.push_back(s.m_arPaths[0]->GetDesignPathType());
        s.m_listColor.SetCurSel(0);
        Click(&s, IDC_CLRFILL_DELETE);
        seen.push_back(Lines(s.m_listColor));
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"(no path)"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"Outline L=1 V=12"}));
    EXPECT_EQ(types, (std::vector<int>{1, 2}));
    ASSERT_EQ(seen[2].size(), 1u);
    EXPECT_EQ(seen[2][0].substr(seen[2][0].size() - 5), "V=200");
    EXPECT_EQ(seen[3], (std::vector<std::string>{"(no path)"}));
    EXPECT_EQ(sheet.m_arPaths.GetSize(), 0);
}

// A colour with several assignments: the one just added is chosen wherever its layer puts it, not the
// first line of its colour, so that Delete then takes it and no other.
TEST_F(ColorFillTest, TheAssignmentAddedIsChosenNotTheFirstOfItsColour) {
    WriteTemplate({{1, 2, 1, 20.0f, "Low L=1 V=20.00"}, {1, 2, 2, 20.0f, "High L=2 V=20.00"}});
    CPathManager manager;
    PartSheet sheet("Colours");
    sheet.m_pPathManager = &manager;
    Prepare(sheet, {2});
    std::vector<std::vector<std::string>> seen;
    OnNextModal<PartSheet>([&](PartSheet& s) {
        Select(&s, IDC_CLRFILL_COLORLIST, 1);
        Type(s.GetPage(0), IDC_LASER_NAME, "Middle");
        Type(s.GetPage(0), IDC_LASER_LAYER, "1"); // sorted after the first line of its colour
        Click(&s, IDC_CLRFILL_ADD);
        seen.push_back(Lines(s.m_listColor));
        EXPECT_EQ(s.m_listColor.GetCurSel(), 1);
        Click(&s, IDC_CLRFILL_DELETE);
        seen.push_back(Lines(s.m_listColor));
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"Low L=1 V=20", "Middle L=2 V=20", "High L=3 V=20"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"Low L=1 V=20", "High L=2 V=20"}));
}

// The kind switch keeps a base page that fits the new kind and replaces the others; selecting an
// assignment line switches to its kind.
TEST_F(ColorFillTest, KindSwitchKeepsAFittingBasePage) {
    PartSheet sheet("Colours");
    sheet.AddcutPages();
    auto classes = [](CPropertySheet& s) {
        std::vector<CRuntimeClass*> out;
        for (int i = 0; i < s.GetPageCount(); ++i)
            out.push_back(s.GetPage(i)->GetRuntimeClass());
        return out;
    };
    EXPECT_EQ(classes(sheet), (std::vector<CRuntimeClass*>{RUNTIME_CLASS(CPageLaserBase), RUNTIME_CLASS(CPageCutPos),
                                                           RUNTIME_CLASS(CPageCutInsertDist),
                                                           RUNTIME_CLASS(CPageEntryStyle),
                                                           RUNTIME_CLASS(CPageExitStyle)}));
    OnNextModal<PartSheet>([&](PartSheet& s) {
        Select(&s, IDC_CLRFILL_PATHTYPE, 2);
        EXPECT_EQ(classes(s), (std::vector<CRuntimeClass*>{RUNTIME_CLASS(CPageLaserDrillBase),
                                                           RUNTIME_CLASS(CPageLinrDrillStyle)}));
        CPropertyPage* drillBase = s.GetPage(0);
        EXPECT_NE(drillBase->GetSafeHwnd(), nullptr);
        Select(&s, IDC_CLRFILL_PATHTYPE, 3);
        EXPECT_EQ(classes(s), (std::vector<CRuntimeClass*>{RUNTIME_CLASS(CPageLaserDrillBase),
                                                           RUNTIME_CLASS(CPageRegionDrillStyle)}));
        EXPECT_EQ(s.GetPage(0), drillBase);
        EXPECT_NE(drillBase->GetSafeHwnd(), nullptr); // kept, not made again
        Select(&s, IDC_CLRFILL_PATHTYPE, 1);
        EXPECT_EQ(classes(s), (std::vector<CRuntimeClass*>{RUNTIME_CLASS(CPageLaserSweepBase),
                                                           RUNTIME_CLASS(CPageSweepSet)}));
        EXPECT_EQ(s.m_pageLineDrill.GetSafeHwnd(), nullptr);
        Select(&s, IDC_CLRFILL_PATHTYPE, 0);
        EXPECT_EQ(s.GetPageCount(), 5);
        EXPECT_EQ(s.GetPage(0), &s.m_pageLaserBase);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();

    // A region drill assignment selected in the list brings its pages, kind and values.
    WriteTemplate({{7, 4, 1, 7.5f, "Holes L=1 V=7.50"}});
    PartSheet shown("Colours");
    Prepare(shown, {4});
    OnNextModal<PartSheet>([&](PartSheet& s) {
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        EXPECT_EQ(s.m_comboPathType.GetCurSel(), 3);
        EXPECT_EQ(s.GetPage(1), &s.m_pageRegionDrill);
        EXPECT_FLOAT_EQ(s.m_pageDrillBase.m_fSpeed, 7.5f);
        EXPECT_EQ(s.m_pageDrillBase.m_strPathName, CString("Holes L=1 V=8"));
        Click(&s, IDCANCEL);
    });
    shown.DoModal();
}

// The base page lists the user's mode file (not the document's table); Add hands its list to the path
// manager as the document's table.
TEST_F(ColorFillTest, AddingGivesTheBasePagesModesToThePathManager) {
    CPathManager manager;
    ModeList modes;
    for (const char* name : {"m1", "m2"}) {
        tagLASERMODEINFO m{};
        memcpy(m.szName, name, 2);
        modes.Add(m);
    }
    SaveModeInfoToFile(LaserModeFileName(), modes);
    ModeList drawing;
    tagLASERMODEINFO other{};
    memcpy(other.szName, "d1", 2);
    drawing.Add(other);
    manager.SetLaserModeInfo(drawing);
    PartSheet sheet("Colours");
    sheet.m_pPathManager = &manager;
    Prepare(sheet, {1});
    int listed = 0;
    OnNextModal<PartSheet>([&](PartSheet& s) {
        listed = (int)s.m_pageLaserBase.m_arModes.GetSize();
        tagLASERMODEINFO extra{};
        memcpy(extra.szName, "m3", 2);
        s.m_pageLaserBase.m_arModes.Add(extra);
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        Click(&s, IDC_CLRFILL_ADD);
        Click(&s, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(listed, 2);
    ModeList after;
    manager.GetLaserModeInfo(after);
    ASSERT_EQ(after.GetSize(), 3);
    EXPECT_EQ(std::string(after[2].szName, 2), "m3");
    ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
    EXPECT_EQ(sheet.m_arPaths[0]->GetCalcTypeSlctColor(), 1);
}

// The new-part sheet collects the ticked colours when its close box is used, and on OK; each colour once.
TEST_F(ColorFillTest, NewPartSheetCollectsTickedColoursOnCloseAndOk) {
    WriteTemplate({{1, 2, 1, 20.0f, "A"}, {2, 2, 2, 20.0f, "B"}}, {2, 6});
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox);
        CPageLaserNewCutAll cut;
        CPageLaserNewSweepAll sweep;
        NewSheet sheet("Colours");
        sheet.AddPage(&cut);
        sheet.AddPage(&sweep);
        Prepare(sheet, {6, 2});
        OnNextModal<NewSheet>([&](NewSheet& s) {
            ASSERT_EQ(s.m_listColor.GetCount(), 3);
            // The template's ticked colour 2 ticks its assignment lines; a colour line is never ticked.
            EXPECT_EQ(s.m_listColor.GetCheck(0), 1);
            EXPECT_EQ(s.m_listColor.GetCheck(1), 1);
            EXPECT_EQ(s.m_listColor.GetCheck(2), 0);
            s.m_listColor.SetCheck(0, 1);
            s.m_listColor.SetCheck(1, 1);
            s.m_listColor.SetCheck(2, 1);
            if (closeBox)
                s.SendMessage(WM_CLOSE);
            else
                Click(&s, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), closeBox ? IDCANCEL : IDOK);
        EXPECT_EQ(Ints(sheet.m_arSlctColors), (std::vector<int>{2, 6}));
    }
}

// The new-part sheet makes the kind of the active page, named by the path, and shows an assignment on
// its page.
TEST_F(ColorFillTest, NewPartSheetAddsTheActivePagesKind) {
    CPageLaserNewCutAll cut;
    CPageLaserNewSweepAll sweep;
    NewSheet sheet("Colours");
    sheet.AddPage(&cut);
    sheet.AddPage(&sweep);
    Prepare(sheet, {3});
    OnNextModal<NewSheet>([&](NewSheet& s) {
        s.SetActivePage(1);
        Type(&sweep, IDC_NEW_SPEED, "150");
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        Click(&s, IDC_CLRFILL_ADD);
        ASSERT_EQ(s.m_arPaths.GetSize(), 1);
        EXPECT_EQ(s.m_arPaths[0]->GetDesignPathType(), 2);
        EXPECT_EQ(s.m_arItemText[0].Left(s.m_arPaths[0]->GetPathName().GetLength()), s.m_arPaths[0]->GetPathName());
        EXPECT_FLOAT_EQ(static_cast<CLaserBasePath*>(s.m_arPaths[0])->GetLaserSpeed(), 150.0f);
        s.SetActivePage(0);
        Type(&sweep, IDC_NEW_SPEED, "1");
        Select(&s, IDC_CLRFILL_COLORLIST, 0);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_NEAR(Number(sweep, IDC_NEW_SPEED), 150.0, 1e-6);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
}

// On the new-part sheet, an assignment carrying a drawing's "steel" that differs from the user's: shown,
// changed with the page untouched and the sheet closed with OK, the user's mode file stays byte for byte and
// the assignment (what the paths are made from) keeps the drawing's mode; a cut assignment and a sweep one.
TEST_F(ColorFillTest, NewPartSheetChangeWithTheModeUntouchedLeavesTheUsersModeFile) {
    auto named = [](const char* name, int kind, int power) {
        tagLASERMODEINFO m{};
        strcpy(m.szName, name);
        m.byKind = (uint8_t)kind;
        m.byPower = (uint8_t)power;
        m.nSpeed = 200;
        return m;
    };
    ModeList users;
    for (tagLASERMODEINFO m : {named("wood", 0, 30), named("steel", 0, 80), named("fill", 2, 40)})
        users.Add(m);
    ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), users));
    const std::string file = winport::NativePath(LaserModeFileName());
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> before = bytes();
    const tagLASERMODEINFO steel = named("steel", 0, 95), fill = named("fill", 2, 70);
    for (const int type : {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP}) {
        SCOPED_TRACE(type);
        tagLASERMODEINFO drawings = type == DESIGN_PATH_LASER_CUT ? steel : fill;
        {
            CSheetPartColorFill writer("Colours");
            CBasePath* path = MakePath(type, 3, 1, 20.0f);
            auto* laser = static_cast<CLaserBasePath*>(path);
            laser->SetModeGroupIndex(1);
            laser->SetModeInfoDetail(drawings);
            writer.m_arPaths.Add(path);
            writer.m_arItemText.Add("Drawn");
            ASSERT_TRUE(writer.SaveTmplToFile());
        }
        CPageLaserNewCutAll cut;
        CPageLaserNewSweepAll sweep;
        NewSheet sheet("Colours");
        sheet.AddPage(&cut);
        sheet.AddPage(&sweep);
        Prepare(sheet, {3});
        OnNextModal<NewSheet>([&](NewSheet& s) {
            Select(&s, IDC_CLRFILL_COLORLIST, 0);
            Click(&s, IDC_CLRFILL_CHANGE);
            Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(bytes(), before);
        ASSERT_EQ(sheet.m_arPaths.GetSize(), 1);
        ASSERT_EQ(sheet.m_arPaths[0]->GetDesignPathType(), type);
        const tagLASERMODEINFO& kept = static_cast<CLaserBasePath*>(sheet.m_arPaths[0])->GetModeInfoDetail();
        EXPECT_EQ(memcmp(&kept, &drawings, sizeof kept), 0);
    }
}

// The template button stores the pages' values under the name before its first blank and loads a
// chosen template back into the pages of its kind.
TEST_F(ColorFillTest, TemplateButtonStoresAndLoadsThePagesValues) {
    PartSheet sheet("Colours");
    Prepare(sheet, {1});
    OnNextModal<PartSheet>([&](PartSheet& s) {
        Type(s.GetPage(0), IDC_LASER_NAME, "fast cut");
        Type(s.GetPage(0), IDC_LASER_SPEED, "33");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            EXPECT_EQ(d.m_strTmplName, CString("fast"));
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
        Click(&s, IDC_CLRFILL_TMPL);
        Type(s.GetPage(0), IDC_LASER_SPEED, "10");
        OnNextModal<CDlgPathTmplList>([&](CDlgPathTmplList& d) {
            Select(&d, IDC_TMPL_LIST, 0);
            Click(&d, IDOK);
        });
        Click(&s, IDC_CLRFILL_TMPL);
        EXPECT_NEAR(Number(*s.GetPage(0), IDC_LASER_SPEED), 33.0, 1e-6);
        EXPECT_EQ(Text(*s.GetPage(0), IDC_LASER_NAME), CString("fast"));
        EXPECT_EQ(s.m_comboPathType.GetCurSel(), 0);
        Click(&s, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(sheet.m_arPaths.GetSize(), 0);
}

// The widened layouts against a plain sheet of the same page.
TEST_F(ColorFillTest, WidenedLayouts) {
    CRect plainSheet, plainTab, plainOk, plainApply;
    {
        CPageLaserBase base;
        CPageCutPos pos;
        CPageCutInsertDist dist;
        CPageEntryStyle entry;
        CPageExitStyle exit;
        RunSheet({&base, &pos, &dist, &entry, &exit}, [&](CPropertySheet& s) {
            s.GetWindowRect(plainSheet);
            plainTab = ChildRect(s, *s.GetTabControl());
            plainOk = ItemRect(s, IDOK);
            plainApply = ItemRect(s, ID_APPLY_NOW);
            Click(&s, IDCANCEL);
        });
    }
    PartSheet part("Colours");
    part.AddcutPages();
    OnNextModal<PartSheet>([&](PartSheet& s) {
        CRect sheetRect;
        s.GetWindowRect(sheetRect);
        EXPECT_EQ(sheetRect.Width(), plainSheet.Width() + 240);
        const CRect tab = ChildRect(s, *s.GetTabControl());
        EXPECT_EQ(tab.left, plainTab.left + 240);
        EXPECT_EQ(tab.Width(), plainTab.Width() + 120);
        const CRect ok = ItemRect(s, IDOK), cancel = ItemRect(s, IDCANCEL);
        const int step = cancel.left - ok.left;
        EXPECT_EQ(ok.left, plainOk.left + 2 * (120 - step));
        const CRect add = ItemRect(s, IDC_CLRFILL_ADD), change = ItemRect(s, IDC_CLRFILL_CHANGE);
        const CRect del = ItemRect(s, IDC_CLRFILL_DELETE);
        EXPECT_EQ(add.left, plainApply.left + 2 * (120 - step));
        EXPECT_EQ(change.left, plainApply.left - step + 240);
        EXPECT_EQ(del.left, plainApply.left + 240);
        EXPECT_EQ(ItemRect(s, IDC_CLRFILL_UP), CRect(CPoint(12, add.top), add.Size()));
        EXPECT_EQ(ItemRect(s, IDC_CLRFILL_DOWN), CRect(CPoint(12 + step, add.top), add.Size()));
        EXPECT_EQ(ItemRect(s, IDC_CLRFILL_TMPL).TopLeft(), CPoint(240 - step, tab.top));
        const CRect kind = ItemRect(s, IDC_CLRFILL_PATHTYPE);
        EXPECT_EQ(kind.left, 4);
        EXPECT_EQ(kind.right, 240 - step);
        EXPECT_EQ(kind.top, tab.top);
        const CRect page = ChildRect(s, *s.GetActivePage());
        const CRect list = ItemRect(s, IDC_CLRFILL_COLORLIST);
        EXPECT_EQ(list, CRect(4, page.top, 240, page.bottom - add.Height()));
        EXPECT_EQ(ItemRect(s, IDC_CLRFILL_COMBINE), CRect(4, list.bottom, 240, page.bottom));
        EXPECT_EQ(s.IsDlgButtonChecked(IDC_CLRFILL_COMBINE), BST_CHECKED);
        Click(&s, IDC_CLRFILL_COMBINE);
        EXPECT_EQ(s.IsDlgButtonChecked(IDC_CLRFILL_COMBINE), BST_UNCHECKED);
        EXPECT_EQ(s.m_bAutoCombine, 0);
        Click(&s, IDCANCEL);
    });
    part.DoModal();

    CPageLaserNewCutAll cut;
    CPageLaserNewSweepAll sweep;
    NewSheet fresh("Colours");
    fresh.AddPage(&cut);
    fresh.AddPage(&sweep);
    OnNextModal<NewSheet>([&](NewSheet& s) {
        const CRect ok = ItemRect(s, IDOK), cancel = ItemRect(s, IDCANCEL);
        const int step = cancel.left - ok.left;
        EXPECT_FALSE(s.GetDlgItem(ID_APPLY_NOW)->IsWindowVisible());
        const int ids[] = {IDC_CLRFILL_UP, IDC_CLRFILL_DOWN, IDC_CLRFILL_ADD, IDC_CLRFILL_CHANGE, IDC_CLRFILL_DELETE};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ItemRect(s, ids[i]).TopLeft(), CPoint(12 + i * step, ok.top)) << i;
        const CRect page = ChildRect(s, *s.GetActivePage());
        const CRect list = ItemRect(s, IDC_CLRFILL_COLORLIST);
        EXPECT_EQ(list, CRect(4, 4, 240, page.bottom - ok.Height()));
        Click(&s, IDCANCEL);
    });
    fresh.DoModal();
}

// The all-in-one sweep page writes its minimum power and extra length into their own words and leaves
// the first power alone.
TEST_F(ColorFillTest, SweepPageWritesMinimumPowerAndExtraLengthIntoTheirWords) {
    CPageLaserNewSweepAll page;
    RunSheet({&page}, [&](CPropertySheet& s) {
        CLaserSweepPath in;
        in.SetMinPower(15.0f);
        in.SetLaserExtraLength(2.5f);
        in.m_bSlope = 1; // a depth sweep: its mode keeps the minimum power
        page.SetLaserSweepData(&in);
        page.UpdateData(FALSE);
        EXPECT_EQ(Text(page, IDC_NEW_MINPOWER), CString("15"));
        EXPECT_NEAR(Number(page, IDC_NEW_EXTRALENGTH), 2.5, 1e-6);
        Click(&page, IDC_NEWSWEEP_KIND2); // enables the minimum power
        Type(&page, IDC_NEW_MINPOWER, "22");
        Type(&page, IDC_NEW_EXTRALENGTH, "3.5");
        CLaserSweepPath out;
        out.SetFirstPower(55.0f);
        page.GetLaserSweepData(&out);
        EXPECT_FLOAT_EQ(out.GetMinPower(), 22.0f);
        EXPECT_FLOAT_EQ(out.GetLaserExtraLength(), 3.5f);
        EXPECT_FLOAT_EQ(out.GetFirstPower(), 55.0f);
        Click(&s, IDCANCEL);
    });
}

} // namespace
