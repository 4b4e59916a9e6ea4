// The edit view's contour rewrites, outline check and error list, measure box and sending to a symbol
// library, with a real design document in the design host and the dialogs driven by the scripted user.
#include "cornerround.h"
#include "designhost.h"
#include "dlgeditcmd.h"
#include "dlgmeasurebox.h"
#include "dlgsendtosymbol.h"
#include "figureparts.h"
#include "hostfixture.h"
#include "shapelibrary.h"
#include "shapemerge.h"
#include "shareduibase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using winport::user::Check;
using winport::user::Click;
using winport::user::OnNextModal;
using winport::user::Type;

// The main window: keeps what the outline check sends to its error list.
class ErrorListFrame : public CDesignHostFrame {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        tagERRORSTATUS error;
    };
    std::vector<Received> received;
    afx_msg LRESULT OnOpenList(WPARAM w, LPARAM) {
        received.push_back({WM_OPENERRORLIST, w, {}});
        return 0;
    }
    afx_msg LRESULT OnAddList(WPARAM w, LPARAM l) {
        received.push_back({WM_ADDERRORLIST, w, *reinterpret_cast<const tagERRORSTATUS*>(l)});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ErrorListFrame, CDesignHostFrame)
ON_MESSAGE(WM_OPENERRORLIST, &ErrorListFrame::OnOpenList)
ON_MESSAGE(WM_ADDERRORLIST, &ErrorListFrame::OnAddList)
END_MESSAGE_MAP()

class ErrorListApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new ErrorListFrame; }
};

struct ContourView : CEdit2DView {
    using CEdit2DView::m_nCursorEleID;
};

class EditContourTest : public DesignHostFixture<ErrorListApp, ErrorListFrame, ContourView> {
protected:
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        out = view->GetDrawOutput();
        out->SetDeviceRes(100, 400);
        out->SetYAxisDrct(1);
        out->SetShowScale(1);
        CDPoint origin(-5, -5);
        out->SetClientOrg(origin);
        doc->m_UserOrigin.fSize[0] = 5;
        doc->m_UserOrigin.fSize[1] = 7;
    }
    void TearDown() override {
        winport::user::Reset();
        DesignHostFixture::TearDown();
    }

    CEleSet& Set() { return doc->m_EleSet; }
    static void Polygon(CRingArray& rings, std::vector<CDPoint> points, int attr) {
        CDPointArray pts;
        for (CDPoint p : points)
            pts.Add(p);
        rings.AddPolygon(pts);
        rings.SetRingAttr(rings.GetRingNumbers() - 1, attr);
    }
    // An outline of three rings with the attribute words 11, 12 and 13: a square, a triangle, an ellipse.
    int AddThreeRings(CDPoint at) {
        CRingArray rings;
        Polygon(rings, {at, at + CDPoint(10, 0), at + CDPoint(10, 10), at + CDPoint(0, 10)}, 11);
        Polygon(rings, {at + CDPoint(20, 0), at + CDPoint(30, 0), at + CDPoint(25, 8)}, 12);
        rings.AddEllipse(at + CDPoint(45, 5), 5, 3, 0);
        rings.SetRingAttr(2, 13);
        return AddElement(rings, 4);
    }
    int AddTable() {
        const int index = Set().GetTableSet()->AddAnTable(CDPoint(0, 60), CDSize(20, 10), 2, 2, 0.2, 0);
        return Set().AddAnEle(MorGetTableSetIndex(&Set()), index, 0, 0);
    }
    void Select(std::vector<int> ids) {
        Set().ClearSelElements();
        for (int id : ids)
            Set().AppendNewSelEleID(id);
    }
    // The page's live elements, bottom first.
    std::vector<int> Ids() {
        CDWordArray ids;
        Set().GetAllEleID(ids, 0);
        return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    std::vector<COLORREF> Screen() {
        CClientDC dc(view);
        CRect client;
        view->GetClientRect(&client);
        std::vector<COLORREF> px;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                px.push_back(dc.GetPixel(x, y));
        return px;
    }
    // The rings of element id as stored.
    void Rings(int id, CRingArray& rings) { Set().GetRealGraphRing(rings, id); }

    CDrawOutput* out = nullptr;
};

std::vector<int> Types(CFigureArray& figs) {
    std::vector<int> types;
    for (int i = 0; i < figs.GetSizes(); ++i)
        types.push_back(figs.GetAt(i).type);
    return types;
}

// Each rewrite replaces the outline by one new element whose rings keep the attribute words, keeps the
// selected table and its colour, and is one undo step.
TEST_F(EditContourTest, RewritesKeepRingWordsOtherElementsAndAreOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(CEdit2DView&)> run;
        // What ring r of the source becomes (its figures), or nothing to check.
        std::function<void(CFigureArray& source, CFigureArray& result)> ring;
    };
    const Case cases[] = {
        {"reverse", [](CEdit2DView& v) { v.OnCombineReverse(); },
         [](CFigureArray& source, CFigureArray& result) {
             ASSERT_EQ(result.GetSizes(), source.GetSizes());
             EXPECT_EQ(result.GetAt(0).pt[0], source.GetAt(source.GetSizes() - 1).pt[3]);
             EXPECT_EQ(result.GetAt(result.GetSizes() - 1).pt[3], source.GetAt(0).pt[0]);
         }},
        {"segment, large precision",
         [](CEdit2DView& v) {
             OnNextModal(IDD_DLGPRECISION, [](CDialog& d) { Type(&d, IDC_PRECISION, "500"); });
             v.OnCombineSegment();
         },
         [](CFigureArray&, CFigureArray& result) {
             EXPECT_GE(result.GetSizes(), 1);
             for (int i = 0; i < result.GetSizes(); ++i)
                 EXPECT_EQ(result.GetAt(i).type, FIG_LINE);
         }},
        {"segment to arcs",
         [](CEdit2DView& v) {
             OnNextModal(IDD_DLGPRECISION, [](CDialog& d) { Type(&d, IDC_PRECISION, "0.01"); });
             v.OnCombineSegmentArc();
         },
         [](CFigureArray&, CFigureArray& result) {
             for (int i = 0; i < result.GetSizes(); ++i)
                 EXPECT_NE(result.GetAt(i).type, FIG_BEZIER);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set().RemoveAll();
        const int outline = AddThreeRings(CDPoint(0, 0));
        const int table = AddTable();
        Select({outline, table});
        CRingArray source, result;
        Set().GetRealPureGraphRing(source, outline);
        c.run(*view);
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], table);
        const int made = ids[1];
        EXPECT_EQ(Set().IsEleValid(outline), 0);
        EXPECT_EQ(Set().GetEleColorIndex(made), 4);
        EXPECT_EQ(Set().GetSelEleNumbers(), 1);
        EXPECT_EQ(Set().GetSelEleID(0), table);
        EXPECT_TRUE(doc->IsModified());
        CFigureArray a, b;
        Set().GetRealGraphRing(result, made);
        ASSERT_EQ(result.GetRingNumbers(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(result.GetRingAttr(r), 11 + r);
            result.GetRing(b, r);
            source.GetRing(a, r);
            c.ring(a, b);
        }
        doc->m_UndoRedo.DoUndo();
        EXPECT_EQ(Ids(), std::vector<int>({outline, table}));
        EXPECT_FALSE(doc->m_UndoRedo.CanBeUndo());
    }
}

// The smoothing dialog's checks 1573, 1574 and 1575 are corner classes 1, 2 and 4 (none ticked: 0), with
// the dialog's radius; Cancel changes nothing.
TEST_F(EditContourTest, SmoothingPassesTheTickedCornerClasses) {
    struct Case {
        std::vector<int> checks;
        int mask;
    };
    const Case cases[] = {{{}, 0}, {{IDC_SMOOTH_FLAG1}, 1}, {{1574}, 2}, {{1575}, 4}, {{1573, 1574, 1575}, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Set().RemoveAll();
        CRingArray rings;
        Polygon(rings, {{0, 0}, {10, 0}, {12, 10}, {0, 4}}, 0);
        Polygon(rings, {{0, 20}, {0, 30}, {10, 30}, {10, 20}}, 0);
        const int id = AddElement(rings);
        Select({id});
        OnNextModal(IDD_DLGANGLESMOOTH, [&](CDialog& d) {
            for (int box : {1573, 1574, 1575})
                Check(&d, box, BST_UNCHECKED);
            for (int box : c.checks)
                Check(&d, box);
            Type(&d, IDC_SMOOTH_VALUE, "0.5");
            Click(&d, IDOK);
        });
        view->OnCombineAngleSmooth();
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), 1u);
        CRingArray result;
        Set().GetRealGraphRing(result, ids[0]);
        ASSERT_EQ(result.GetRingNumbers(), 2);
        for (int r = 0; r < 2; ++r) {
            CFigureArray in, want, got;
            rings.GetRing(in, r);
            RoundAngle(want, in, c.mask, 0.5, 1);
            result.GetRing(got, r);
            EXPECT_EQ(Types(got), Types(want)) << r;
        }
    }
    Select({Ids()[0]});
    OnNextModal(IDD_DLGANGLESMOOTH, [](CDialog& d) { Click(&d, IDCANCEL); });
    const std::vector<int> before = Ids();
    view->OnCombineAngleSmooth();
    EXPECT_EQ(Ids(), before);
}

// Outlines without crossings are replaced quietly: the screen stays as it was and the main window hears
// nothing. A figure-eight is split into two loops and its crossing goes to the main window's list in user
// coordinates, after the list is opened.
TEST_F(EditContourTest, CheckReplacesOutlinesAndSendsTheErrorList) {
    CRingArray three;
    Polygon(three, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
    Polygon(three, {{20, 0}, {30, 0}, {25, 8}}, 2);
    Polygon(three, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 3);
    const int plain = AddElement(three);
    Select({plain});
    {
        CClientDC dc(view);
        view->OnDraw(&dc);
    }
    const std::vector<COLORREF> before = Screen();
    view->OnCombineCheckInterSection();
    EXPECT_EQ(Set().IsEleValid(plain), 0);
    ASSERT_EQ(Ids().size(), 1u);
    CRingArray kept;
    Set().GetRealGraphRing(kept, Ids()[0]);
    EXPECT_EQ(kept.GetRingNumbers(), 3);
    EXPECT_EQ(doc->m_ErrorArray.GetSize(), 0);
    EXPECT_TRUE(frame->received.empty());
    const std::vector<COLORREF> after = Screen();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    // Only the selection marks went (the element is no longer selected).
    Set().ClearSelElements();
    Set().AppendNewSelEleID(Ids()[0]);
    {
        CClientDC dc(view);
        CDRect visible = view->GetClientPageRect();
        Set().DrawSlctFlag(&dc, out, visible, 0);
        Set().DrawSlctRect(&dc, out, visible, 0);
    }
    EXPECT_EQ(Screen(), before) << changed << " pixels changed";

    Set().RemoveAll();
    CRingArray eight;
    Polygon(eight, {{10, 10}, {20, 20}, {20, 10}, {10, 20}}, 3);
    const int id = AddElement(eight);
    Select({id});
    view->OnCombineCheckInterSection();
    ASSERT_EQ(doc->m_ErrorArray.GetSize(), 1);
    EXPECT_NEAR(doc->m_ErrorArray[0].ptError.x, 15, 1e-6); // the list keeps page coordinates
    ASSERT_EQ(frame->received.size(), 2u);
    EXPECT_EQ(frame->received[0].message, (UINT)WM_OPENERRORLIST);
    EXPECT_EQ(frame->received[0].wParam, 1u);
    EXPECT_EQ(frame->received[1].message, (UINT)WM_ADDERRORLIST);
    EXPECT_EQ(frame->received[1].wParam, 0u);
    EXPECT_EQ(frame->received[1].error.nKind, RINGERROR_SELF_CROSS);
    CDPoint page(15, 15);
    const CDPoint user = view->PPtoUP(page);
    EXPECT_NEAR(frame->received[1].error.ptError.x, user.x, 1e-6);
    EXPECT_NEAR(frame->received[1].error.ptError.y, user.y, 1e-6);
    EXPECT_NE(user.x, 15);
    CRingArray split;
    Set().GetRealGraphRing(split, Ids()[0]);
    ASSERT_EQ(split.GetRingNumbers(), 2);
    EXPECT_EQ(split.GetRingAttr(0), 3);
    EXPECT_EQ(split.GetRingAttr(1), 3);
}

// Showing error i centres the view on it and puts the mouse cursor there; an index at or beyond the
// list's end (or a negative one) leaves view and cursor alone. The message comes from the error list.
TEST_F(EditContourTest, ShowErrorCentresTheViewAndMovesTheCursor) {
    CRingArray eight;
    Polygon(eight, {{100, 80}, {120, 100}, {120, 80}, {100, 100}}, 0);
    Select({AddElement(eight)});
    view->OnCombineCheckInterSection();
    ASSERT_EQ(doc->m_ErrorArray.GetSize(), 1);
    const CDPoint at(110, 90);
    for (WPARAM bad : {(WPARAM)1, (WPARAM)-1}) {
        SetCursorPos(3, 4);
        const CDPoint origin = out->GetClientOrg();
        EXPECT_EQ(view->SendMessage(WM_SHOWERROR, bad, 0), 1);
        EXPECT_EQ(out->GetClientOrg(), origin);
        POINT cursor;
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, 3);
        EXPECT_EQ(cursor.y, 4);
    }
    doc->m_nShowErrorIndex = 5;
    EXPECT_EQ(view->SendMessage(WM_SHOWERROR, 0, 0), 1);
    EXPECT_EQ(doc->m_nShowErrorIndex, 0);
    CRect client;
    view->GetClientRect(&client);
    const CPoint shown = out->PPtoCP(at);
    EXPECT_NEAR(shown.x, client.Width() / 2, 1);
    EXPECT_NEAR(shown.y, client.Height() / 2, 1);
    CPoint screen = shown;
    view->ClientToScreen(&screen);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, screen.x);
    EXPECT_EQ(cursor.y, screen.y);
}

// The measure box: the dialog starts from the element's border; "all round" stores the top distance (the
// one edit the dialog leaves open) four times, "bottom as top" and "right as left" together copy both; the frame is drawn on and taken
// off the screen, and the document is marked modified without an undo step.
TEST_F(EditContourTest, MeasureBoxSetsTheBorderAndDrawsIt) {
    const int id = AddThreeRings(CDPoint(20, 20));
    Select({id});
    auto type = [](CDialog& d, double left, double right, double top, double bottom) {
        CString text;
        const std::pair<int, double> edits[] = {
            {IDC_MEASURE_LEFT, left}, {IDC_MEASURE_RIGHT, right}, {IDC_MEASURE_TOP, top}, {IDC_MEASURE_BOTTOM, bottom}};
        for (const auto& [edit, value] : edits) {
            text.Format("%g", value);
            Type(&d, edit, text);
        }
    };
    struct Case {
        int allRound, bottomAsTop, rightAsLeft;
        double want[4];
    };
    const Case cases[] = {
        {1, 0, 0, {4, 4, 4, 4}},
        {0, 1, 1, {2, 2, 4, 4}},
        {0, 1, 0, {2, 3, 4, 4}},
        {0, 0, 0, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allRound << c.bottomAsTop << c.rightAsLeft);
        OnNextModal(IDD_DLGMEASUREBOX, [&](CDialog& d) {
            Check(&d, IDC_MEASURE_ALLROUND, BST_UNCHECKED);
            Check(&d, IDC_MEASURE_BOTTOMASTOP, c.bottomAsTop ? BST_CHECKED : BST_UNCHECKED);
            Check(&d, IDC_MEASURE_RIGHTASLEFT, c.rightAsLeft ? BST_CHECKED : BST_UNCHECKED);
            Check(&d, IDC_MEASURE_ALLROUND, c.allRound ? BST_CHECKED : BST_UNCHECKED);
            type(d, 2, 3, 4, 5);
            Check(&d, IDC_MEASURE_MODE);
            auto* colours = static_cast<CListBox*>(d.GetDlgItem(IDC_MEASURE_COLORS));
            colours->ResetContent();
            colours->AddString("A");
            colours->AddString("B");
            winport::user::Select(&d, IDC_MEASURE_COLORS, 1);
            Click(&d, IDOK);
        });
        view->OnMeasureAddBox();
        tagELEBORDERPARA border{};
        ASSERT_EQ(Set().GetEleBorderPara(id, border), 1);
        EXPECT_EQ(border.bOn, 1);
        EXPECT_EQ(border.nColor, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(border.fDist[k], c.want[k]) << k;
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->m_UndoRedo.CanBeUndo());

    // The dialog opens on the present border; taking the box away restores the screen.
    const std::vector<COLORREF> boxed = Screen();
    OnNextModal(IDD_DLGMEASUREBOX, [](CDialog& d) {
        auto& dlg = static_cast<CDlgMeasureBox&>(d);
        EXPECT_EQ(dlg.m_fLeft, 2);
        EXPECT_EQ(dlg.m_fBottom, 5);
        EXPECT_EQ(dlg.m_nColor, 1);
        Check(&d, IDC_MEASURE_MODE_REMOVE);
        Click(&d, IDOK);
    });
    view->OnMeasureAddBox();
    tagELEBORDERPARA border{};
    Set().GetEleBorderPara(id, border);
    EXPECT_EQ(border.bOn, 0);
    const std::vector<COLORREF> plain = Screen();
    EXPECT_NE(plain, boxed);
    OnNextModal(IDD_DLGMEASUREBOX, [](CDialog& d) {
        Check(&d, IDC_MEASURE_MODE);
        auto* colours = static_cast<CListBox*>(d.GetDlgItem(IDC_MEASURE_COLORS));
        colours->AddString("A");
        colours->AddString("B");
        winport::user::Select(&d, IDC_MEASURE_COLORS, 1);
        Click(&d, IDOK);
    });
    view->OnMeasureAddBox();
    EXPECT_EQ(Screen(), boxed);

    // Nothing selected: no dialog, nothing changes.
    Set().ClearSelElements();
    view->OnMeasureAddBox();
}

// Sending to a symbol library inserts the outline under the cursor at the chosen position or replaces
// the symbol there, after showing the library's path; nothing happens once that element is gone.
TEST_F(EditContourTest, SendToSymbolInsertsAndReplacesInTheLibrary) {
    const std::string folder = m_native + "/symbols";
    std::filesystem::create_directories(folder);
    CString lib = "mine.smb";
    ASSERT_TRUE(CreateNewSymbolmanage(folder.c_str(), lib, "mine"));
    // The dialog sends only into a library its list shows chosen: the folder is listed and is the
    // default one, so it opens on this library.
    CString listing = "baseset.ini", program;
    GetINIFileName(listing);
    GetINIFileName(program);
    WritePrivateProfileString("SYMBOL PATH", "Mine", folder.c_str(), listing);
    WritePrivateProfileString("DEF SYMBOL", "PATH", folder.c_str(), program);
    for (int i = 0; i < 2; ++i) {
        CRingArray one;
        one.AddLine(CDPoint(0, 0), CDPoint(10 + i, 5));
        ASSERT_TRUE(AddNewSymbolManage(lib, one));
    }
    auto count = [&] {
        tagSymbolManageHead head{};
        GetSymbolManageHead(lib, head);
        return head.nCount;
    };
    auto ringsOf = [&](int index) {
        CRingArray rings;
        GetSymbol(lib, index, rings);
        return rings.GetRingNumbers();
    };
    const int id = AddThreeRings(CDPoint(20, 20));
    CPoint over = out->PPtoCP(CDPoint(20, 25));
    EXPECT_EQ(view->GetObjTypeCurrCursor(over), 1);
    ASSERT_EQ(view->GetCursorEleID(), id);

    auto send = [&](const char* position, bool replace) {
        OnNextModal(IDD_DLGSENDTOSYMBOL, [&, position, replace](CDialog& d) {
            static_cast<CDlgSendToSymbol&>(d).m_strPath = lib;
            Type(&d, IDC_SYMBOL_POSITION, position);
            Check(&d, replace ? IDC_SYMBOL_MODE_REPLACE : IDC_SYMBOL_MODE);
            Click(&d, IDOK);
        });
        view->OnEditSendtoSymbol();
    };
    send("2", false);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(ringsOf(1), 3);
    EXPECT_EQ(ringsOf(0), 1);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    // The library's path first, then what is done.
    EXPECT_EQ(winport::user::MessageBoxes()[0].text,
              std::string((const char*)lib) + "\nThe shape is inserted as symbol 2.");

    send("0", true); // below 1: the first
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(ringsOf(0), 3);
    EXPECT_EQ(ringsOf(1), 3);

    Set().RemoveEle(id);
    send("1", false);
    EXPECT_EQ(count(), 3);
    view->m_nCursorEleID = -1;
    view->OnEditSendtoSymbol(); // no dialog
    EXPECT_EQ(count(), 3);
}

} // namespace
