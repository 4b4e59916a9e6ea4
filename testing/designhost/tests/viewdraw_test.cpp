// The edit view's painting into a real window bitmap (axes symbol, page frame, grid, XOR layers, one-colour
// print) and its undo, lock and layer commands, with a real design document in the design host.
#include "designhost.h"
#include "hostfixture.h"
#include "flatcanvasmodule.h"
#include "operator.h"
#include "png.h"
#include "viewcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives a test a direct way to choose the current operator. SetNormal stops the running one before
// it overwrites m_pCurrOperator, because afterwards the frame no longer holds the old pointer;
// nullptr leaves the frame without a tool.
class ToolFrame : public CDesignHostFrame {
public:
    void SetNormal(COperator* oper) {
        StopCurrNormalOperator();
        m_pCurrOperator = oper;
    }
};

class ToolApp : public CDesignHostApp {
protected:
    // The fixture is instantiated with ToolFrame as its frame type, so the app has to create that
    // class for frame->SetNormal to be usable.
    CDesignHostFrame* NewHostFrame() override { return new ToolFrame; }
};

// The view's settings the tests change.
struct ViewAccess : CEdit2DView {
    using CEdit2DView::m_bPrintFill;
    using CEdit2DView::m_bPrintOneColor;
    using CEdit2DView::m_fPrintScale;
    using CEdit2DView::m_GridSet;
    using CEdit2DView::m_nPrintColor;
    using CEdit2DView::m_nShowStatus;
    using CEdit2DView::m_PrintRect;
};

// An operator whose own history answers as the test sets it; what it was asked to do goes to the log.
class ScriptedTool : public COperator {
public:
    // The log is kept by reference, so calls that arrive through the view's commands show up in
    // the test's own vector, in the order they were made.
    ScriptedTool(int undo, int redo, std::vector<std::string>& log)
        : COperator(nullptr, 41210, "Script"), m_undo(undo), m_redo(redo), m_log(log) {}
    int CanBeUndo() override { return m_undo; }
    int CanBeRedo() override { return m_redo; }
    void DoUndo() override { m_log.push_back("undo"); }
    void DoRedo() override { m_log.push_back("redo"); }

private:
    int m_undo, m_redo;
    std::vector<std::string>& m_log;
};

class EnableProbe : public CCmdUI {
public:
    // Starts at -1, neither enabled nor disabled, so an update handler that does not call Enable
    // fails a comparison with 0 as well as with 1. A probe used a second time still holds its
    // earlier answer.
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

class ViewDrawTest : public DesignHostFixture<ToolApp, ToolFrame, ViewAccess> {
protected:
    // The base class goes first because it provides the view. If that left no view, out stays null
    // instead of the set-up reading through a null pointer.
    void SetUp() override {
        DesignHostFixture::SetUp();
        if (view)
            out = view->GetDrawOutput();
    }
    // Centre of the visible area in page coordinates. Elements placed from here land inside the
    // client area, where a canvas of that size can show them.
    CDPoint Middle() {
        const CDRect r = view->GetClientPageRect();
        return CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CDrawOutput* out = nullptr;
};

// The axes are drawn in XOR, and XOR over black gives the pen's own colour. This value is
// therefore what the axes test can read back directly from its black canvas.
constexpr COLORREF kGreen = RGB(0, 255, 0);

TEST_F(ViewDrawTest, AxesSymbolSitsInTheBottomLeftCornerAndASecondDrawingRemovesIt) {
    out->SetYAxisDrct(1); // document y grows downwards
    Canvas c(view, RGB(0, 0, 0));
    const std::vector<COLORREF> before = c.Pixels();
    view->DrawCoordinate(&c.dc);
    const int bottom = c.client.bottom;
    // The Y arrow runs down from 50 to 10 pixels above the bottom edge, 10 pixels from the left; the X
    // arrow starts at its top (the shared corner pixel is drawn twice and so cancels out).
    EXPECT_EQ(c.dc.GetPixel(10, bottom - 49), kGreen);
    // First pixel of the X arrow next to the shared corner; the corner itself at (10, bottom - 50)
    // is left out of the checks because it cancels.
    EXPECT_EQ(c.dc.GetPixel(11, bottom - 50), kGreen);
    EXPECT_EQ(c.dc.GetPixel(10, bottom - 30), kGreen);
    // Last pixel of the Y arrow: its end point, 10 pixels above the edge, is not painted, as a GDI
    // line leaves out its end.
    EXPECT_EQ(c.dc.GetPixel(10, bottom - 11), kGreen);
    EXPECT_EQ(c.dc.GetPixel(10, bottom - 5), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(30, bottom - 50), kGreen);
    EXPECT_EQ(c.dc.GetPixel(49, bottom - 50), kGreen);
    EXPECT_EQ(c.dc.GetPixel(30, bottom - 49), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(9, bottom - 30), RGB(0, 0, 0));
    view->DrawCoordinate(&c.dc);
    EXPECT_EQ(c.Pixels(), before);
}

TEST_F(ViewDrawTest, GridIsDoubledUntilVisibleAndNoGridForStepsThatAreNotPositive) {
    // At this resolution a 0.1 mm step is 0.4 pixels. Five doublings (0.2, 0.4, 0.8, 1.6, 3.2 mm)
    // bring it to 12.8 pixels, the spacing expected below.
    out->SetDeviceRes(100, 400); // 4 pixels per millimetre
    out->SetShowScale(1);
    doc->GetColorSet()->crColor[12] = RGB(1, 2, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The far origin rules out walking to the view one step at a time, which would take about
    // 10^12 steps. Floats near 3.2e12 lie 262144 apart, which is 81920 times 3.2, so the rounded
    // origin still falls on a multiple of the drawn step and the remainder check below holds.
    struct Case {
        const char* name;
        float step, origin;
        bool drawn;
    } cases[] = {
        {"0.1 mm drawn every 3.2 mm", 0.1f, 0, true},
        {"far grid origin", 0.1f, 3.2e12f, true},
        {"step 0", 0, 0, false},
        {"negative step", -1, 0, false},
        {"not a number", nan, 0, false},
        {"infinite", inf, 0, false},
    };
    for (const Case& k : cases) {
        view->m_GridSet.fValue[0] = view->m_GridSet.fValue[1] = k.step;
        view->m_GridSet.fValue[3] = view->m_GridSet.fValue[4] = k.origin;
        view->m_GridSet.bCheck1021 = 1;
        Canvas c(view, RGB(255, 255, 255));
        c.dc.StartRecording(TRUE);
        view->DrawGrid(&c.dc);
        // Dots of one column share their x, so the set reduces them to one sorted entry per
        // column, and neighbouring entries give the column spacing.
        std::set<long> xs;
        for (const DcCall& call : c.dc.GetRecordedCalls())
            if (call.name == "SetPixel") {
                xs.insert(call.args[0]);
                EXPECT_EQ((COLORREF)call.args[2], RGB(1, 2, 3)) << k.name;
            }
        c.dc.StopRecording();
        if (!k.drawn) {
            EXPECT_TRUE(xs.empty()) << k.name;
            continue;
        }
        // Has to stop the test when it fails: the loop below takes the element after xs.begin(),
        // which an empty set does not have.
        ASSERT_GT(xs.size(), 3u) << k.name;
        const CDRect v = view->GetClientPageRect();
        // Columns 3.2 mm = 12.8 pixels apart, the first at or left of the visible area's left edge and
        // the last beyond its right edge.
        for (auto it = std::next(xs.begin()); it != xs.end(); ++it) {
            const long step = *it - *std::prev(it);
            // Columns sit on whole pixels, so a spacing of 12.8 shows up as 12 or 13.
            EXPECT_TRUE(step == 12 || step == 13) << k.name << " " << step;
        }
        EXPECT_LE(*xs.begin(), out->PPtoCP(CDPoint(v.left, 0)).x) << k.name;
        EXPECT_GT(*xs.rbegin(), out->PPtoCP(CDPoint(v.right, 0)).x) << k.name;
        const double first = out->CPtoPP(CPoint(*xs.begin(), 0)).x;
        // One pixel is 0.25 mm, so a column's rounded position can be off the exact grid by nearly
        // that much; 0.3 leaves room for it.
        EXPECT_NEAR(std::remainder(first - k.origin, 3.2), 0, 0.3) << k.name;
    }
    view->m_GridSet.bCheck1021 = 0;
    Canvas off(view, RGB(255, 255, 255));
    off.dc.StartRecording(TRUE);
    view->DrawGrid(&off.dc);
    EXPECT_TRUE(off.dc.GetRecordedCalls().empty());
    off.dc.StopRecording();
}

TEST_F(ViewDrawTest, PageShadowIsGreyForWhiteAndBlackPagesAndMarginsShowOnlyWhenSet) {
    const CDPoint m = Middle();
    doc->m_PageSet.fSize[0] = (float)(m.x + 20); // the page ends inside the view
    doc->m_PageSet.fSize[1] = (float)(m.y + 20);
    doc->GetColorSet()->crColor[11] = RGB(0, 0, 255);
    struct Case {
        COLORREF page;
        float margin;
    } cases[] = {{RGB(255, 255, 255), 0}, {RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 5}};
    for (const Case& k : cases) {
        doc->GetColorSet()->crColor[10] = k.page;
        for (int i = 3; i < 7; ++i)
            doc->m_PageSet.fSize[i] = k.margin;
        // The green background differs from the page colours, the shadow and the margin colour, so
        // an unpainted spot cannot pass for one of them.
        Canvas c(view, RGB(0, 128, 0));
        view->DrawFramePage(&c.dc);
        const CRect page = out->PPtoCP(view->GetPageOutRect());
        // The page may begin above the client area, where GetPixel has nothing to read, so the
        // middle is taken from the visible part only.
        const int midY = (std::max(page.top, 0) + page.bottom) / 2;
        EXPECT_EQ(c.dc.GetPixel(page.right + 3, midY), RGB(127, 127, 127));
        EXPECT_EQ(c.dc.GetPixel(page.right - 10, page.bottom + 3), RGB(127, 127, 127));
        EXPECT_EQ(c.dc.GetPixel(page.left, midY), k.page);
        // The right margin line, 5 mm inside the page's right edge: dotted in colour 11.
        const int marginX = out->PPtoCP(CDPoint(view->GetPageOutRect().right - 5, 0)).x;
        // The line is dotted, so a single pixel could fall into a gap; the whole visible column is
        // counted instead.
        int dots = 0;
        for (int y = std::max(page.top, 0); y < page.bottom; ++y)
            dots += c.dc.GetPixel(marginX, y) == RGB(0, 0, 255);
        if (k.margin > 0)
            EXPECT_GT(dots, 0);
        else
            EXPECT_EQ(dots, 0);
    }
}

TEST_F(ViewDrawTest, PaintedViewXorLayersUndoThemselvesAndThePictureIsSaved) {
    const CDPoint m = Middle();
    doc->GetDesignPalette()->crColor[1] = RGB(255, 0, 0);
    AddLine(m, m + CDPoint(30, 0), 1);
    AddLine(m + CDPoint(0, 10), m + CDPoint(30, 20), 1);
    view->m_GridSet.fValue[0] = view->m_GridSet.fValue[1] = 5;
    view->m_GridSet.bCheck1021 = 1;
    {
        Canvas c(view, view->GetBkGroundColor());
        view->OnDraw(&c.dc);
        const CPoint p = out->PPtoCP(m + CDPoint(15, 0));
        EXPECT_EQ(c.dc.GetPixel(p), RGB(255, 0, 0));
        ASSERT_TRUE(SaveDCPng(c.dc.m_hDC, (m_native + "/editview.png").c_str()));
        EXPECT_GT(std::filesystem::file_size(m_native + "/editview.png"), 100u);
        // When the variable is set, the picture is also copied to the path it names, replacing a
        // file already there.
        if (const char* keep = std::getenv("VIEWDRAW_PNG"))
            std::filesystem::copy_file(m_native + "/editview.png", keep,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Elements in XOR (show bit 1) and the axes symbol: drawn twice, nothing is left.
    view->m_nShowStatus = 2;
    Canvas c(view, RGB(20, 40, 60));
    const std::vector<COLORREF> before = c.Pixels();
    view->DrawAll(&c.dc);
    // Without this check a DrawAll that painted nothing would also pass the comparison with the
    // untouched canvas at the end.
    EXPECT_NE(c.Pixels(), before);
    view->DrawAll(&c.dc);
    view->DrawCoordinate(&c.dc);
    view->DrawCoordinate(&c.dc);
    EXPECT_EQ(c.Pixels(), before);
}

TEST_F(ViewDrawTest, OneColourPrintDrawsEveryElementInThePrintColour) {
    tagDesignPalette* palette = doc->GetDesignPalette();
    // Raises the colour count so that index 3 is in range, and leaves a larger palette as it is.
    palette->nColorNum = std::max(palette->nColorNum, 4);
    palette->crColor[1] = RGB(255, 0, 0);
    palette->crColor[2] = RGB(0, 255, 0);
    palette->crColor[3] = RGB(0, 0, 255);
    AddLine(CDPoint(10, 10), CDPoint(60, 10), 1);
    AddLine(CDPoint(10, 30), CDPoint(60, 50), 2);
    view->m_PrintRect = CDRect(0, 0, 100, 100);
    view->m_fPrintScale = 1;
    view->m_bPrintFill = 0;
    for (int oneColour : {0, 1}) {
        view->m_bPrintOneColor = oneColour;
        // An index into the palette, here blue. Neither line uses colour 3, so blue ink can only
        // come from the print setting.
        view->m_nPrintColor = 3;
        Canvas c(view, RGB(255, 255, 255));
        // Makes IsPrinting() true for this memory DC, so OnDraw treats it as a printer without a
        // print job being started.
        c.dc.m_bPrinting = TRUE;
        view->OnDraw(&c.dc);
        std::set<COLORREF> inked;
        for (COLORREF p : c.Pixels())
            if (p != RGB(255, 255, 255))
                inked.insert(p);
        // The sets must be equal, so a further colour, such as one from a grid or page frame,
        // fails the test just as a missing one does.
        const std::set<COLORREF> expected =
            oneColour ? std::set<COLORREF>{RGB(0, 0, 255)} : std::set<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0)};
        EXPECT_EQ(inked, expected) << "one colour " << oneColour;
    }
}

TEST_F(ViewDrawTest, UndoAndRedoAskTheNormalToolFirst) {
    // One step in the document's store.
    CRingArray rings;
    rings.AddLine(Middle(), Middle() + CDPoint(10, 0));
    view->AppendNewGraphEle(rings, 14, 0);
    ASSERT_TRUE(doc->m_UndoRedo.CanBeUndo());
    ASSERT_FALSE(doc->m_UndoRedo.CanBeRedo());

    // A tool with a step in either direction takes over both commands. In "tool redo only" undo is
    // disabled and OnEditUndo leaves the document alone, although the document has a step to take
    // back. With 0 and 0 the document answers.
    struct Case {
        const char* name;
        bool tool;
        int canUndo, canRedo;
        int undoEnabled, redoEnabled;
        std::vector<std::string> toolCalls; // after OnEditUndo then OnEditRedo
        bool docUndone;                     // the document's step was taken back by OnEditUndo
    } cases[] = {
        {"no tool", false, 0, 0, 1, 0, {}, true},
        {"tool without history", true, 0, 0, 1, 0, {}, true},
        {"tool can undo", true, 1, 0, 1, 0, {"undo"}, false},
        {"tool redo only", true, 0, 1, 0, 1, {"redo"}, false},
        {"tool both ways", true, 1, 1, 1, 1, {"undo", "redo"}, false},
    };
    for (const Case& k : cases) {
        std::vector<std::string> log;
        frame->SetNormal(k.tool ? new ScriptedTool(k.canUndo, k.canRedo, log) : nullptr);
        EnableProbe undo, redo;
        view->OnUpdateEditUndo(&undo);
        view->OnUpdateEditRedo(&redo);
        EXPECT_EQ(undo.enabled, k.undoEnabled) << k.name;
        EXPECT_EQ(redo.enabled, k.redoEnabled) << k.name;
        view->OnEditUndo();
        // The store holds exactly one step, so having nothing left to undo means that OnEditUndo
        // took it back.
        EXPECT_EQ(doc->m_UndoRedo.CanBeUndo() == 0, k.docUndone) << k.name;
        if (k.docUndone) {
            // With the step undone the redo command takes it forward again from the document.
            EnableProbe again;
            view->OnUpdateEditRedo(&again);
            EXPECT_EQ(again.enabled, 1) << k.name;
        }
        view->OnEditRedo();
        EXPECT_EQ(log, k.toolCalls) << k.name;
        // Each case relies on the document's step being there again: OnEditRedo restores it where
        // it was undone, and the other cases must not have touched it.
        EXPECT_TRUE(doc->m_UndoRedo.CanBeUndo()) << k.name;
    }
    frame->SetNormal(nullptr);
}

TEST_F(ViewDrawTest, LockUnlockAndLayerMoves) {
    const CDPoint m = Middle();
    const int a = AddLine(m, m + CDPoint(10, 0), 1);
    const int b = AddLine(m + CDPoint(0, 5), m + CDPoint(10, 5), 1);
    CEleSet& set = doc->m_EleSet;
    EnableProbe probe;
    view->OnUpdateEditUnlockObj(&probe);
    EXPECT_EQ(probe.enabled, 0);

    set.AppendNewSelEleID(a);
    set.AppendNewSelEleID(b);
    // Cleared so that the IsModified check below reports what the lock command did, not the adding
    // of the lines.
    doc->SetModifiedFlag(FALSE);
    view->OnEditLockObj();
    // Locking also empties the selection; bit value 2 in the element's attribute marks it as
    // locked.
    EXPECT_EQ(set.GetSelEleNumbers(), 0);
    EXPECT_EQ(set.GetLockObjNumber(), 2);
    EXPECT_TRUE(set.GetEleAttr(a) & 2);
    EXPECT_TRUE(set.GetEleAttr(b) & 2);
    EXPECT_TRUE(doc->IsModified());
    view->OnUpdateEditUnlockObj(&probe);
    EXPECT_EQ(probe.enabled, 1);

    view->OnEditUnlockObj();
    EXPECT_EQ(set.GetLockObjNumber(), 0);
    // Unlocking selects the freed elements again. The count must be right before the entries 0 and
    // 1 are read.
    ASSERT_EQ(set.GetSelEleNumbers(), 2);
    EXPECT_EQ(set.GetSelEleID(0), a);
    EXPECT_EQ(set.GetSelEleID(1), b);
    EXPECT_FALSE(set.GetEleAttr(a) & 2);
    view->OnUpdateEditUnlockObj(&probe);
    EXPECT_EQ(probe.enabled, 0);

    // Nothing selected: nothing changes.
    set.ClearSelElements();
    doc->SetModifiedFlag(FALSE);
    const int layerA = set.GetEleLayer(a), layerB = set.GetEleLayer(b);
    // The result is 1 for all four directions even with an empty selection, so it does not tell
    // whether something moved; the layers and the modified flag do.
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(view->OnLayerMove(type), 1);
    EXPECT_EQ(set.GetEleLayer(a), layerA);
    EXPECT_EQ(set.GetEleLayer(b), layerB);
    EXPECT_FALSE(doc->IsModified());

    // The bottom element to the top: repainted only in filled display.
    for (int fill : {0, 1}) {
        set.ClearSelElements();
        // Chosen anew in each pass, because the first move changes the order. If a starts below b,
        // the first pass raises a and the second raises b, so both passes make a real move.
        set.AppendNewSelEleID(set.GetEleLayer(a) < set.GetEleLayer(b) ? a : b);
        out->SetFillOut(fill);
        // Empties the pending update region after the selection and fill changes, so an update
        // rectangle found below comes from OnLayerMove.
        view->ValidateRect(nullptr);
        EXPECT_EQ(view->OnLayerMove(0), 1);
        CRect update;
        EXPECT_EQ(view->GetUpdateRect(&update) != FALSE, fill == 1) << "fill " << fill;
    }
    EXPECT_TRUE(doc->IsModified());
}

} // namespace
