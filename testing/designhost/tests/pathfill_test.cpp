// The path design view's template paths, colour part fill, part fill, grid fill and laser cut flags,
// with the document's real element set, path manager and laser paths; the template page's answer comes
// from a stand-in window that takes over the path sheet's first page.
#include "colorlistbox.h"
#include "dlgcolorlist.h"
#include "editcmdfixture.h"
#include "graphset.h"
#include "hostfixture.h"
#include "lasercutpath.h"
#include "laserbasepath.h"
#include "pagelasermodeset.h"
#include "modepageids.h"
#include "lasernewpageids.h"
#include "laserpageids.h"
#include "lasersweeppath.h"
#include "measureoperators.h"
#include "pathmanager.h"
#include "pathkinds.h"
#include "shareduibase.h"
#include "pathtemplates.h"
#include "sheetpartcolorfill.h"
#include "sheetroutemath.h"
#include "shapemerge.h"
#include "syspara.h"
#include "viewpathdesign.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <iterator>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class FillHostFrame : public SettableToolFrame {
public:
    std::vector<std::pair<UINT, WPARAM>> seen; // the view's tool requests to the main window
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PARTFILL || message == WM_CHANGELASERCUTFLAG)
            seen.push_back({message, wParam});
        return SettableToolFrame::WindowProc(message, wParam, lParam);
    }
};

class FillHostApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new FillHostFrame; }
    CRuntimeClass* DesignViewClass() override { return RUNTIME_CLASS(CViewPathDesign); }
};

// Answers WM_GETDESIGNTEMPLATES as the template page does, with the count it is told to report.
class TemplateAnswer : public CWnd {
public:
    std::vector<CBasePath*> templates;
    int reported = -1; // < 0: the number of templates
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_GETDESIGNTEMPLATES)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* out = reinterpret_cast<tagDESIGNTEMPLATES*>(lParam);
        out->nCount = reported >= 0 ? reported : (int)templates.size();
        for (size_t i = 0; i < templates.size() && i < DESIGN_TEMPLATES_MAX; ++i)
            out->pPaths[i] = templates[i];
        return out->nCount;
    }
};

class PathFillTest : public DesignHostFixture<FillHostApp, FillHostFrame, CViewPathDesign> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        ASSERT_NE(view->GetPathSheet(), nullptr);
        m_page = view->GetPathSheet()->GetPage(0);
        ASSERT_TRUE(m_page && ::IsWindow(m_page->m_hWnd));
    }
    void TearDown() override {
        if (m_answer.m_hWnd) {
            HWND h = m_answer.UnsubclassWindow();
            m_page->m_hWnd = nullptr;
            m_page->Attach(h);
        }
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    // The template page answers with n laser cut templates (reported: the count it claims).
    void AnswerTemplates(int n, int reported = -1) {
        for (int i = 0; i < n; ++i) {
            m_templates.push_back(std::make_unique<CLaserCutPath>(0, 1));
            m_answer.templates.push_back(m_templates.back().get());
        }
        m_answer.reported = reported;
        if (!m_answer.m_hWnd) {
            // The window's messages go to the stand-in; the page keeps its handle, as the view finds it.
            HWND h = m_page->Detach();
            ASSERT_TRUE(m_answer.SubclassWindow(h));
            m_page->m_hWnd = h;
        }
    }

    CEleSet& Set() { return doc->m_EleSet; }
    CPathManager& Paths() { return *Set().GetPathManager(); }
    void Select(std::vector<int> ids) {
        Set().ClearSelElements();
        for (int id : ids)
            Set().AppendNewSelEleID(id);
    }
    // An element of squares (corner, side), ring r of colour colours[r].
    int AddSquares(std::vector<std::pair<CDPoint, double>> squares, std::vector<int> colours = {}) {
        CRingArray rings;
        for (auto& s : squares)
            rings.AddRectangle(s.first, CDPoint(s.first.x + s.second, s.first.y + s.second), 0);
        rings.SetInitRingAttr(0);
        for (size_t r = 0; r < colours.size(); ++r)
            rings.SetRingAttr((int)r, colours[r]);
        return AddElement(rings);
    }
    std::vector<CBasePath*> AllPaths() {
        std::vector<CBasePath*> out;
        for (int i = 0; i < Paths().GetAllPathNumber(); ++i)
            out.push_back(Paths().GetPath(i));
        return out;
    }
    std::vector<int> ValidIds() {
        CDWordArray ids;
        Set().GetAllEleID(ids, 0);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    LRESULT Send(UINT message, WPARAM wParam, CDPoint* point) {
        return view->SendMessage(message, wParam, (LPARAM)point);
    }
    // The grid element made from the record at the point; -1 when none was added.
    int GridAt(tagGRIDFILLPARA para, CDPoint point) {
        const std::vector<int> before = ValidIds();
        Send(WM_GRIDFILL, (WPARAM)&para, &point);
        const std::vector<int> after = ValidIds();
        return after.size() == before.size() + 1 ? after.back() : -1;
    }
    CRingArray& RingsOf(int id) { return MorGetGraphSet(&Set())->GetItem(Set().GetEleTypeID(id))->rings; }

    CPropertyPage* m_page = nullptr;
    TemplateAnswer m_answer;
    std::vector<std::unique_ptr<CBasePath>> m_templates;
};

tagGRIDFILLPARA Grid(int mode, double angle, double spacing, double width, int regionOnly = 0, int colour = 3) {
    tagGRIDFILLPARA p{};
    p.nMode = mode;
    p.nColor = colour;
    p.dAngle = angle;
    p.dSpacing = spacing;
    p.nRegionOnly = regionOnly;
    p.dLineWidth = width;
    return p;
}

bool IsOpen(CRingArray& rings, int r) {
    const int n = rings.GetRingFigureNumber(r);
    return n > 0 && !(rings.GetFigure(r, 0).pt[0] == rings.GetFigure(r, n - 1).pt[3]);
}

// The direction of an open ring's first line in degrees, 0 to 180.
double Direction(CRingArray& rings, int r) {
    const tagFIGURE f = rings.GetFigure(r, 0);
    double a = std::atan2(f.pt[3].y - f.pt[0].y, f.pt[3].x - f.pt[0].x) * 180.0 / M_PI;
    while (a < 0)
        a += 180.0;
    while (a >= 180.0 - 1e-6)
        a -= 180.0;
    return a;
}

// ---- templates

TEST_F(PathFillTest, TemplatesMakeNewPathsForEverySelectedElement) {
    const int a = AddSquares({{CDPoint(10, 10), 20}});
    const int b = AddSquares({{CDPoint(50, 10), 20}});
    Select({a, b});
    // Without an answer nothing is made.
    EXPECT_EQ(view->SendMessage(WM_APPLYTEMPLATES, 1, 0), 1);
    EXPECT_EQ(Paths().GetAllPathNumber(), 0);

    AnswerTemplates(2);
    view->SendMessage(WM_APPLYTEMPLATES, 1, 0);
    const auto paths = AllPaths();
    ASSERT_EQ(paths.size(), 4u);
    // Template by template, element by element; never the template itself.
    EXPECT_EQ(paths[0]->GetSrcEleID(), a);
    EXPECT_EQ(paths[1]->GetSrcEleID(), b);
    EXPECT_EQ(paths[2]->GetSrcEleID(), a);
    for (CBasePath* p : paths) {
        EXPECT_EQ(p->GetDesignPathType(), m_templates[0]->GetDesignPathType());
        for (auto& t : m_templates)
            EXPECT_NE(p, t.get());
    }
}

TEST_F(PathFillTest, AnAnswerClaimingMoreThanSixteenTemplatesGivesSixteen) {
    Select({AddSquares({{CDPoint(10, 10), 20}})});
    AnswerTemplates(16, 20);
    view->SendMessage(WM_APPLYTEMPLATES, 1, 0);
    EXPECT_EQ(Paths().GetAllPathNumber(), 16);
}

TEST_F(PathFillTest, ColourApplyUsesTheChosenColourAndStopsWithoutOne) {
    const int a = AddSquares({{CDPoint(10, 10), 20}, {CDPoint(40, 10), 20}}, {1, 2});
    Select({a});
    AnswerTemplates(1);
    // The colour choice lists the design palette.
    tagDesignPalette palette{};
    palette.nColorNum = 4;
    for (int i = 0; i < 4; ++i)
        palette.crColor[i] = RGB(i, 100, 200);
    CString file;
    GetSystemParaFileName(file);
    ASSERT_TRUE(WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &palette));
    const struct {
        int pick; // list line, -1 none chosen
        int button;
        int paths;
    } cases[] = {{1, IDCANCEL, 0}, {-1, IDOK, 0}, {1, IDOK, 1}};
    for (const auto& c : cases) {
        winport::user::OnNextModal<CDlgSlctColor>([&](CDlgSlctColor& d) {
            d.m_ColorList.SetCurSel(c.pick);
            winport::user::Click(&d, c.button);
        });
        view->SendMessage(WM_APPLYTEMPLATES, 3, 0);
        EXPECT_EQ(Paths().GetAllPathNumber(), c.paths) << c.pick << " " << c.button;
    }
    CBasePath* path = Paths().GetPath(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetCalcTypeSlctColor(), 1);
    // Only the ring of colour 1 was cut.
    auto* cut = dynamic_cast<CLaserCutPath*>(path);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetCutRings().GetRingNumbers(), 1);
}

TEST_F(PathFillTest, ToolRequestsGoToTheMainWindow) {
    view->SendMessage(WM_APPLYTEMPLATES, 2, 0);
    view->SendMessage(WM_COMMAND, 45067, 0);
    EXPECT_EQ(frame->seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_PARTFILL, 2}, {WM_CHANGELASERCUTFLAG, 0}}));
}

// ---- colour part fill

TEST_F(PathFillTest, ColourListInFirstSeenOrderAndCombinedPaths) {
    const int a = AddSquares({{CDPoint(10, 10), 10}, {CDPoint(30, 10), 10}}, {5, 2});
    const int b = AddSquares({{CDPoint(10, 40), 10}, {CDPoint(30, 40), 10}}, {5, 7});
    Select({a, b});
    CWordArray colours;
    ASSERT_EQ(view->GetSlctColorList(colours), 3);
    EXPECT_EQ((std::vector<int>{colours[0], colours[1], colours[2]}), (std::vector<int>{5, 2, 7}));

    for (int combine : {1, 0}) {
        std::vector<int> shown;
        winport::user::OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) {
            for (INT_PTR i = 0; i < s.m_arDocColors.GetSize(); ++i)
                shown.push_back(s.m_arDocColors[i]);
            // The assignment the last run saved is read back: the test gives its own.
            for (INT_PTR i = 0; i < s.m_arPaths.GetSize(); ++i)
                delete s.m_arPaths[i];
            s.m_arPaths.RemoveAll();
            s.m_arItemText.RemoveAll();
            auto* tmpl = new CLaserCutPath(0, 1);
            tmpl->SetCalcTypeSlctColor(5);
            s.m_arPaths.Add(tmpl);
            s.m_arItemText.Add("Five");
            s.m_bAutoCombine = combine;
            winport::user::Click(&s, IDOK);
        });
        view->SendMessage(WM_COMMAND, 45058, 0);
        EXPECT_EQ(shown, (std::vector<int>{2, 5, 7}));
        const auto paths = AllPaths();
        // The element's earlier paths were deleted first.
        ASSERT_EQ(paths.size(), combine ? 1u : 2u) << combine;
        EXPECT_EQ(paths[0]->GetSrcEleID(), a);
        EXPECT_EQ(paths[0]->GetCalcTypeSlctColor(), 5);
        auto* cut = dynamic_cast<CLaserCutPath*>(paths[0]);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->GetCutRings().GetRingNumbers(), combine ? 2 : 1);
        if (!combine) {
            EXPECT_EQ(paths[1]->GetSrcEleID(), b);
        }
    }
}

TEST_F(PathFillTest, ColourPartFillCancelledOrWithoutColoursMakesNothing) {
    const int a = AddSquares({{CDPoint(10, 10), 10}}, {4});
    Select({a});
    CRingArray rings;
    Set().GetRealPureGraphRing(rings, a);
    auto* kept = new CLaserCutPath(a, 1);
    kept->Calc(a, rings);
    Paths().AddNewPath(kept);
    bool shown = false;
    winport::user::OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) {
        shown = true;
        winport::user::Click(&s, IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 45076, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(AllPaths(), std::vector<CBasePath*>{kept});

    // Nothing selected: no colours, no sheet.
    Select({});
    view->SendMessage(WM_COMMAND, 45058, 0);
    EXPECT_EQ(AllPaths(), std::vector<CBasePath*>{kept});
}

// Both colour part fill commands: a value typed on the sheet's page for a colour, neither added nor
// changed, then OK: refused and told, the sheet stays open; cancelled, the drawing keeps its paths. Typed,
// added and OK: the element's path is made with the value typed.
TEST_F(PathFillTest, AValueTypedOnTheColourSheetIsAddedOrItsOkRefused) {
    const int a = AddSquares({{CDPoint(10, 10), 10}}, {4});
    Select({a});
    CRingArray rings;
    Set().GetRealPureGraphRing(rings, a);
    auto* kept = new CLaserCutPath(a, 1);
    kept->Calc(a, rings);
    Paths().AddNewPath(kept);
    const struct {
        UINT command;
        int field; // the extra length on the sheet's first page
    } commands[] = {{45058, IDC_LASER_EXTRALEN}, {45076, IDC_NEW_EXTRALENGTH}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove(winport::NativePath(CSheetColorFillBase::TmplFileName()));
        for (bool add : {false, true}) {
            const std::vector<CBasePath*> before = AllPaths();
            // A mark the path made anew does not carry (the allocator may give it the old one's address).
            ASSERT_EQ(before.size(), 1u);
            if (auto* old = dynamic_cast<CLaserBasePath*>(before[0]))
                old->SetLaserExtraLength(0.25f);
            bool open = false;
            std::vector<winport::user::MessageBoxRecord> told;
            auto driver = [&](CSheetColorFillBase& s) {
                winport::user::Select(&s, IDC_CLRFILL_COLORLIST, 0); // colour 4, no assignment
                winport::user::Type(s.GetActivePage(), c.field, "3.5");
                winport::user::ClearMessageBoxes();
                if (add)
                    winport::user::Click(&s, IDC_CLRFILL_ADD);
                winport::user::Click(&s, IDOK);
                open = !s.HasEnded();
                told = winport::user::MessageBoxes();
                if (open)
                    winport::user::Click(&s, IDCANCEL);
            };
            if (c.command == 45058)
                winport::user::OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) { driver(s); });
            else
                winport::user::OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) { driver(s); });
            view->SendMessage(WM_COMMAND, c.command, 0);
            if (!add) {
                EXPECT_TRUE(open);
                ASSERT_EQ(told.size(), 1u); // (its text: the tool-path tests)
                EXPECT_EQ(told[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
                EXPECT_EQ(AllPaths(), before);
                continue;
            }
            EXPECT_FALSE(open);
            const std::vector<CBasePath*> made = AllPaths();
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0]->GetSrcEleID(), a);
            EXPECT_EQ(made[0]->GetCalcTypeSlctColor(), 4);
            auto* laser = dynamic_cast<CLaserBasePath*>(made[0]);
            ASSERT_NE(laser, nullptr);
            EXPECT_FLOAT_EQ(laser->GetLaserExtraLength(), 3.5f);
        }
    }
}

// A new installation (no mode file, no saved path defaults): both colour sheets, 80 typed on the first
// page for the square's colour, Add, OK. The path cuts at 80 % (the power of its mode record, kind 0, which
// is its job head's beam), through the drawing's save and open; the user's mode file is as it was.
TEST_F(PathFillTest, TheColourSheetsOfANewInstallationCutAtThePowerTyped) {
    const int a = AddSquares({{CDPoint(10, 10), 10}}, {4});
    const struct {
        UINT command;
        int power; // the power field of the sheet's first page
    } commands[] = {{45058, IDC_MODE_POWER}, {45076, IDC_NEW_POWER}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove(winport::NativePath(LaserModeFileName()));
        std::filesystem::remove(winport::NativePath(CSheetColorFillBase::TmplFileName()));
        for (int type : {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP}) {
            std::unique_ptr<CBasePath> kind(CPathManager::CreateDesignPath(type));
            CString defaults = kind->GetInitParaFileName();
            GetINIFileName(defaults);
            std::filesystem::remove(winport::NativePath(defaults));
        }
        const std::string modeFile = winport::NativePath(LaserModeFileName());
        const auto bytes = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), {});
        };
        const std::vector<char> users = bytes(modeFile);
        Paths().DeletePath(a);
        Select({a});
        bool ended = false;
        auto driver = [&](CSheetColorFillBase& s) {
            winport::user::Select(&s, IDC_CLRFILL_COLORLIST, 0); // colour 4
            winport::user::Type(s.GetActivePage(), c.power, "80");
            winport::user::ClearMessageBoxes();
            winport::user::Click(&s, IDC_CLRFILL_ADD);
            winport::user::Click(&s, IDOK);
            ended = s.HasEnded();
            EXPECT_TRUE(winport::user::MessageBoxes().empty());
        };
        if (c.command == 45058)
            winport::user::OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) { driver(s); });
        else
            winport::user::OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) { driver(s); });
        view->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_TRUE(ended);
        const auto expectAt80 = [&](const char* when) {
            SCOPED_TRACE(when);
            const std::vector<CBasePath*> made = AllPaths();
            ASSERT_EQ(made.size(), 1u);
            auto* laser = dynamic_cast<CLaserBasePath*>(made[0]);
            ASSERT_NE(laser, nullptr);
            EXPECT_EQ(laser->GetMaxPower(), 80);
            EXPECT_FALSE(laser->IsModeLost());
            EXPECT_EQ(laser->GetModeInfoDetail().byKind, 0);
            EXPECT_EQ(laser->GetModeInfoDetail().byPower, 80);
        };
        expectAt80("made");
        const CString drawing = winport::WindowsPath(m_native + "/colours.dsn");
        ASSERT_TRUE(doc->OnSaveDocument(drawing));
        ASSERT_TRUE(doc->OnOpenDocument(drawing));
        expectAt80("saved and opened");
        EXPECT_EQ(bytes(modeFile), users);
    }
}

// ---- templates saved by an earlier version

// A colour template an earlier version saved, its sweep for colour 4 with line spacing 0: both colour
// part fill commands, OK untouched. The sweep path is made with the least spacing the sweep page allows
// (it sweeps), the user is told once which template entry was raised and to what, the template is written
// back byte for byte, and the drawing keeps the path through save and open.
TEST_F(PathFillTest, AnOldColourTemplatesSweepWithoutSpacingSweepsAtTheLeastSpacingAndIsTold) {
    const int a = AddSquares({{CDPoint(10, 10), 10}}, {4});
    const std::string file = winport::NativePath(CSheetColorFillBase::TmplFileName());
    const auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    for (UINT command : {45058u, 45076u}) {
        SCOPED_TRACE(command);
        {
            CSheetPartColorFill writer("Colours");
            auto* sweep = new CLaserSweepPath(0, 1);
            sweep->m_fLineSpace = 0.0f;
            sweep->Speed() = 100.0f;
            sweep->MaxPower() = 80;
            sweep->SetCalcTypeSlctColor(4);
            sweep->SetLayerID(1); // as the sheet numbers it
            writer.m_arPaths.Add(sweep);
            writer.m_arItemText.Add("Old sweep");
            ASSERT_TRUE(writer.SaveTmplToFile());
        }
        const std::vector<char> stored = bytes();
        Select({a});
        std::vector<winport::user::MessageBoxRecord> told;
        auto driver = [&](CSheetColorFillBase& s) {
            winport::user::ClearMessageBoxes();
            winport::user::Click(&s, IDOK);
        };
        if (command == 45058)
            winport::user::OnNextModal<CSheetPartColorFill>([&](CSheetPartColorFill& s) { driver(s); });
        else
            winport::user::OnNextModal<CSheetNewPartColorFill>([&](CSheetNewPartColorFill& s) { driver(s); });
        view->SendMessage(WM_COMMAND, command, 0);
        told = winport::user::MessageBoxes();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].text.find("Old sweep\nline spacing: 0.04 mm"), std::string::npos) << told[0].text;
        EXPECT_EQ(told[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
        EXPECT_EQ(bytes(), stored);
        const auto expectSweeps = [&](const char* when) {
            SCOPED_TRACE(when);
            const std::vector<CBasePath*> made = AllPaths();
            ASSERT_EQ(made.size(), 1u);
            auto* sweep = dynamic_cast<CLaserSweepPath*>(made[0]);
            ASSERT_NE(sweep, nullptr);
            EXPECT_FLOAT_EQ(sweep->m_fLineSpace, 0.04f);
            EXPECT_GT(sweep->GetGroupCounts().GetSize(), 0);
        };
        expectSweeps("made");
        const CString drawing = winport::WindowsPath(m_native + "/old.dsn");
        ASSERT_TRUE(doc->OnSaveDocument(drawing));
        ASSERT_TRUE(doc->OnOpenDocument(drawing));
        expectSweeps("saved and opened");
    }
}

// Path set templates holding a cut side no cut page offers (-1, 7), the offset on at 1 mm, and one
// holding the rotary side: applied to an element, the first two cut on the contour with the offset off and
// the 1 mm kept, the rotary one stays a rotary cut (which works without the offset); nothing is told and
// the templates are as they were. A sweep template with line spacing 0 applied by the group, colour and
// part fill roads sweeps at the least spacing, told once each time.
TEST_F(PathFillTest, PathSetTemplatesAreAppliedOnASideAndSpacingThePagesOffer) {
    const int a = AddSquares({{CDPoint(10, 10), 20}});
    Select({a});
    AnswerTemplates(3);
    const int sides[] = {-1, 7, 3};
    for (int i = 0; i < 3; ++i) {
        auto& cut = static_cast<CLaserCutPath&>(*m_templates[(size_t)i]);
        tagLASERCUTPARA b;
        cut.GetParaBlock(b);
        b.nCutPos = sides[i];
        b.bCompensate = 1;
        b.fCompDist = 1.0f;
        cut.SetParaBlock(b);
    }
    winport::user::ClearMessageBoxes();
    view->SendMessage(WM_APPLYTEMPLATES, 1, 0);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    const auto paths = AllPaths();
    ASSERT_EQ(paths.size(), 3u);
    const int made[] = {2, 2, 3}, offset[] = {0, 0, 0}; // a rotary cut works without an offset
    for (int i = 0; i < 3; ++i) {
        tagLASERCUTPARA b;
        static_cast<CLaserCutPath*>(paths[(size_t)i])->GetParaBlock(b);
        EXPECT_EQ(b.nCutPos, made[i]) << sides[i];
        EXPECT_EQ(b.bCompensate, offset[i]) << sides[i];
        EXPECT_EQ(b.fCompDist, 1.0f);
        static_cast<CLaserCutPath&>(*m_templates[(size_t)i]).GetParaBlock(b);
        EXPECT_EQ(b.nCutPos, sides[i]);
        EXPECT_EQ(b.bCompensate, 1);
    }

    for (auto& p : m_templates)
        p.reset(new CLaserSweepPath(0, 1));
    m_answer.templates.assign(1, m_templates[0].get());
    auto& sweep = static_cast<CLaserSweepPath&>(*m_templates[0]);
    sweep.Speed() = 100.0f;
    sweep.m_fLineSpace = 0.0f;
    tagDesignPalette palette{};
    palette.nColorNum = 2;
    CString paraFile;
    GetSystemParaFileName(paraFile);
    ASSERT_TRUE(WriteSystemPara(paraFile, DESIGN_PALETTE_BLOCK, &palette));
    const struct {
        const char* road;
        std::function<void()> apply;
    } roads[] = {
        {"group", [&] { view->SendMessage(WM_APPLYTEMPLATES, 1, 0); }},
        {"colour",
         [&] {
             winport::user::OnNextModal<CDlgSlctColor>([&](CDlgSlctColor& d) {
                 d.m_ColorList.SetCurSel(0);
                 winport::user::Click(&d, IDOK);
             });
             view->SendMessage(WM_APPLYTEMPLATES, 3, 0);
         }},
        {"part fill",
         [&] {
             CDPoint at(10.05, 20);
             Send(WM_PARTFILL, 2, &at);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        Paths().DeletePath(a);
        Select({a});
        winport::user::ClearMessageBoxes();
        r.apply();
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("(template 1)\nline spacing: 0.04 mm"), std::string::npos)
            << shown[0].text;
        const auto swept = AllPaths();
        ASSERT_EQ(swept.size(), 1u);
        auto* path = dynamic_cast<CLaserSweepPath*>(swept[0]);
        ASSERT_NE(path, nullptr);
        EXPECT_FLOAT_EQ(path->m_fLineSpace, 0.04f);
        EXPECT_GT(path->GetGroupCounts().GetSize(), 0);
        EXPECT_EQ(sweep.m_fLineSpace, 0.0f);
    }
}

// ---- part fill

TEST_F(PathFillTest, PartFillModeZeroOnEmptyPaperOnlyClearsTheSelection) {
    const int a = AddSquares({{CDPoint(10, 10), 20}});
    Select({a});
    AnswerTemplates(1);
    CDPoint away(200, 200);
    EXPECT_EQ(Send(WM_PARTFILL, 0, &away), 1);
    EXPECT_EQ(Set().GetSelEleNumbers(), 0);
    EXPECT_EQ(ValidIds(), std::vector<int>{a});
    EXPECT_EQ(Paths().GetAllPathNumber(), 0);
}

TEST_F(PathFillTest, PartFillRecoloursTheRingUnderThePointAsOneStep) {
    // An outer square with a hole; the point lies in the band between them, by the outer edge.
    CRingArray rings;
    rings.AddRectangle(CDPoint(0, 0), CDPoint(40, 40), 0);
    rings.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    rings.SetInitRingAttr(0);
    rings.SetRingAttr(1, 9);
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 3;
    attr.data[0] = 7;
    attr.data[2] = 8;
    const int index = MorGetGraphSet(&Set())->AddRingArray(0, rings, rect, &attr, 1, 14);
    const int id = Set().AddAnEle(MorGetGraphSetIndex(&Set()), index, 0, 0);
    doc->GetDesignPalette()->nCurrIndex = 6;

    CDPoint at(0.05, 20);
    EXPECT_EQ(Send(WM_PARTFILL, 1, &at), 0);
    const auto ids = ValidIds();
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_NE(ids[0], id);
    CRingArray& made = RingsOf(ids[0]);
    ASSERT_EQ(made.GetRingNumbers(), 2);
    EXPECT_EQ(made.GetRingAttr(0), 6);
    EXPECT_EQ(made.GetRingAttr(1), 9);
    const tagELEATTRIBUTE got = MorGetGraphSet(&Set())->GetEleAttr(Set().GetEleTypeID(ids[0]));
    EXPECT_EQ(got.color, 3);
    EXPECT_EQ(got.data[0], 7);
    EXPECT_EQ(got.data[2], 8);
    EXPECT_TRUE(doc->IsModified());

    // One undo gives the element back as it was.
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(ValidIds(), std::vector<int>{id});
    EXPECT_EQ(RingsOf(id).GetRingAttr(0), 0);
}

TEST_F(PathFillTest, PartFillWithTemplatesMakesOnePathPerTemplateFromTheRegion) {
    // Two squares side by side in one element; the point lies inside the first, by its edge.
    const int id = AddSquares({{CDPoint(10, 10), 20}, {CDPoint(50, 10), 20}});
    AnswerTemplates(2);
    CDPoint at(10.05, 20);
    EXPECT_EQ(Send(WM_PARTFILL, 2, &at), 0);
    const auto paths = AllPaths();
    ASSERT_EQ(paths.size(), 2u);
    for (CBasePath* p : paths) {
        EXPECT_EQ(p->GetSrcEleID(), id);
        auto* cut = dynamic_cast<CLaserCutPath*>(p);
        ASSERT_NE(cut, nullptr);
        ASSERT_EQ(cut->GetCutRings().GetRingNumbers(), 1);
        EXPECT_LT(cut->GetCutRings().GetOutRect().right, 40.0);
    }
    // No element at the point: nothing.
    CDPoint away(200, 200);
    EXPECT_EQ(Send(WM_PARTFILL, 2, &away), 1);
    EXPECT_EQ(Paths().GetAllPathNumber(), 2);
}

// ---- grid fill

TEST_F(PathFillTest, GridOfLinesOrOfTheRegionLessTheBars) {
    AddSquares({{CDPoint(0, 0), 40}});
    CDPoint at(0.05, 20);
    const int lines = GridAt(Grid(0, 0, 4, 0), at);
    ASSERT_GE(lines, 0);
    CRingArray& hatch = RingsOf(lines);
    const int n = hatch.GetRingNumbers();
    ASSERT_GE(n, 9);
    for (int r = 0; r < n; ++r) {
        EXPECT_TRUE(IsOpen(hatch, r)) << r;
        EXPECT_NEAR(Direction(hatch, r), 0.0, 1e-6) << r;
    }
    EXPECT_EQ(MorGetGraphSet(&Set())->GetEleAttr(Set().GetEleTypeID(lines)).color, 3);

    // Each bar crosses the whole square and takes 40 x its height within the square from it.
    double barsArea = 0;
    for (int r = 0; r < n; ++r) {
        const double y = hatch.GetFigure(r, 0).pt[0].y;
        barsArea += 40.0 * (std::min(y + 0.25, 40.0) - std::max(y - 0.25, 0.0));
    }
    Set().RemoveEle(lines);
    const int bars = GridAt(Grid(0, 0, 4, 0.5), at);
    ASSERT_GE(bars, 0);
    EXPECT_NEAR(GetRegionArea(RingsOf(bars)), 40.0 * 40.0 - barsArea, 0.05);
}

TEST_F(PathFillTest, RingWithAHoleIsFilledAroundTheHole) {
    AddSquares({{CDPoint(0, 0), 40}, {CDPoint(10, 10), 20}});
    CDPoint at(0.05, 20);
    const int lines = GridAt(Grid(0, 0, 1, 0), at);
    ASSERT_GE(lines, 0);
    CRingArray& hatch = RingsOf(lines);
    ASSERT_GT(hatch.GetRingNumbers(), 0);
    for (int r = 0; r < hatch.GetRingNumbers(); ++r)
        for (int f = 0; f < hatch.GetRingFigureNumber(r); ++f) {
            const tagFIGURE fig = hatch.GetFigure(r, f);
            const CDPoint mid((fig.pt[0].x + fig.pt[3].x) / 2, (fig.pt[0].y + fig.pt[3].y) / 2);
            EXPECT_FALSE(mid.x > 10.01 && mid.x < 29.99 && mid.y > 10.01 && mid.y < 29.99) << r;
        }
    Set().RemoveEle(lines);
    const int bars = GridAt(Grid(0, 0, 4, 0.5), at);
    ASSERT_GE(bars, 0);
    const double area = GetRegionArea(RingsOf(bars));
    EXPECT_LT(area, 40.0 * 40.0 - 20.0 * 20.0);
    EXPECT_GT(area, 0.8 * (40.0 * 40.0 - 20.0 * 20.0));
}

TEST_F(PathFillTest, CrossedGridHatchesAtTheAngleAndAtRightAnglesToIt) {
    AddSquares({{CDPoint(0, 0), 40}});
    CDPoint at(0.05, 20);
    const int id = GridAt(Grid(1, 30, 4, 0), at);
    ASSERT_GE(id, 0);
    CRingArray& hatch = RingsOf(id);
    int at30 = 0, at120 = 0;
    for (int r = 0; r < hatch.GetRingNumbers(); ++r) {
        const double d = Direction(hatch, r);
        at30 += std::fabs(d - 30.0) < 1e-6;
        at120 += std::fabs(d - 120.0) < 1e-6;
    }
    EXPECT_GT(at30, 0);
    EXPECT_GT(at120, 0);
    EXPECT_EQ(at30 + at120, hatch.GetRingNumbers());
}

TEST_F(PathFillTest, GridElementIsOneUndoStepAndNeedsAnElement) {
    const int square = AddSquares({{CDPoint(0, 0), 40}});
    CDPoint away(200, 200);
    tagGRIDFILLPARA para = Grid(0, 0, 4, 0);
    EXPECT_EQ(Send(WM_GRIDFILL, (WPARAM)&para, &away), 1);
    EXPECT_EQ(ValidIds(), std::vector<int>{square});

    ASSERT_GE(GridAt(para, CDPoint(0.05, 20)), 0);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->m_UndoRedo.DoUndo());
    EXPECT_EQ(ValidIds(), std::vector<int>{square});
}

TEST_F(PathFillTest, GridRecordIsBroughtIntoTheToolsBounds) {
    const struct {
        double angle, spacing, width;
        double wantAngle, wantSpacing, wantWidth;
    } cases[] = {
        {30, 0, 0, 30, 0.001, 0},
        {-30, 4, 0.5, 330, 4, 0.5},
        {720, 3, 2, 0, 3, 1},
        {45, NAN, -1, 45, 0.001, 0},
    };
    for (const auto& c : cases) {
        const tagGRIDFILLPARA p = CViewPathDesign::BoundGridFillPara(Grid(0, c.angle, c.spacing, c.width));
        EXPECT_NEAR(p.dAngle, c.wantAngle, 1e-9) << c.angle;
        EXPECT_NEAR(p.dSpacing, c.wantSpacing, 1e-12) << c.spacing;
        EXPECT_NEAR(p.dLineWidth, c.wantWidth, 1e-12) << c.width;
    }
    // A spacing of 0 sent by hand hatches at 0.001.
    AddSquares({{CDPoint(0, 0), 0.1}});
    const int id = GridAt(Grid(0, 0, 0, 0), CDPoint(0.0005, 0.05));
    ASSERT_GE(id, 0);
    EXPECT_NEAR(RingsOf(id).GetRingNumbers(), 100, 2);
}

// The grid fill subtracts the bars in one pass; the region is the one of its own hatch lines widened into
// joined bars and subtracted, on straight and curved regions, turned, crossed and below the origin.
TEST(GridFillBars, SameRegionAsTheHatchLinesWidenedAndSubtracted) {
    CRingArray holed, triangle, below, round;
    holed.AddRectangle(CDPoint(0, 0), CDPoint(40, 40), 0);
    holed.AddRectangle(CDPoint(10, 10), CDPoint(30, 30), 0);
    CDPointArray corners;
    corners.Add(CDPoint(0, 0));
    corners.Add(CDPoint(40, 0));
    corners.Add(CDPoint(10, 30));
    triangle.AddPolygon(corners);
    below.AddRectangle(CDPoint(-10, -17), CDPoint(10, 3), 0);
    // Drawings reach the fill as lines and Beziers.
    CRingArray circle;
    circle.AddEllipse(CDPoint(20, 20), 15, 15, 0);
    round.AddPure(circle);
    const struct {
        CRingArray* region;
        int mode;
        double angle, spacing, width;
    } cases[] = {
        {&holed, 0, 0, 4, 0.5},     {&holed, 0, 30, 4, 0.5},   {&holed, 1, 15, 3, 0.4},
        {&triangle, 0, 0, 2, 0.3},  {&triangle, 1, 90, 2, 0.3}, {&below, 0, 0, 1.5, 0.2},
        {&below, 1, 315, 1.5, 0.2}, {&round, 0, 0, 1, 0.1},    {&round, 1, 60, 1, 0.1},
    };
    CViewPathDesign view;
    for (const auto& c : cases) {
        CRingArray lines, bars, want, got;
        view.GridFill(lines, *c.region, c.mode, 0, 0, c.angle, c.spacing);
        ASSERT_GT(ChangeGraphSpace(bars, lines, c.width, 0, 0), 0);
        const int wantPieces = CombineRegions(want, *c.region, bars, SM_DIFFERENCE);
        view.GridFill(got, *c.region, c.mode, 0, c.width, c.angle, c.spacing);
        std::vector<int> pieces;
        for (int r = 0; r < got.GetRingNumbers(); ++r)
            pieces.push_back(got.GetRingAttr(r));
        const double wantArea = GetRegionArea(want);
        EXPECT_EQ(std::set<int>(pieces.begin(), pieces.end()).size(), (size_t)wantPieces) << c.angle;
        EXPECT_NEAR(GetRegionArea(got), wantArea, 1e-4 * wantArea) << c.angle << " " << c.spacing;
        EXPECT_LT(wantArea, GetRegionArea(*c.region) - 1.0);
    }
}

// ---- laser cut flags

TEST_F(PathFillTest, CutFlagOfALaserPathSegmentTogglesAndTogglesBack) {
    const int id = AddSquares({{CDPoint(10, 10), 20}});
    CRingArray rings;
    Set().GetRealPureGraphRing(rings, id);
    auto* path = new CLaserCutPath(id, 1);
    path->Calc(id, rings);
    Paths().AddNewPath(path);
    auto flagged = [&] {
        int n = 0;
        CRingArray& cut = path->GetCutRings();
        for (int r = 0; r < cut.GetRingNumbers(); ++r)
            for (int f = 0; f < cut.GetRingFigureNumber(r); ++f)
                n += cut.GetFigure(r, f).flag != 0;
        return n;
    };
    ASSERT_EQ(flagged(), 0);
    CDPoint at(10.05, 20);
    EXPECT_EQ(Send(WM_CHANGELASERCUTFLAG, 0, &at), 1);
    EXPECT_EQ(flagged(), 1);
    EXPECT_EQ(Send(WM_CHANGELASERCUTFLAG, 0, &at), 1);
    EXPECT_EQ(flagged(), 0);
    CDPoint away(200, 200);
    EXPECT_EQ(Send(WM_CHANGELASERCUTFLAG, 0, &away), 1);
}

} // namespace
