// The edit operator base's undo ring and the node editor, through a real edit view and element set in
// the design host: hit test, knot selection, taking up an element and writing it back.
#include "bezier.h"
#include "designhost.h"
#include "drawoutput.h"
#include "flatcanvasmodule.h"
#include "knoteditoperator.h"
#include "optionblocks.h"
#include "syspara.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The node editor with its state open to the tests.
class OpenKnotEdit : public CKnotEditOperator {
public:
    using CKnotEditOperator::CKnotEditOperator;
    int initialCalls = 0;
    void InitialStatus() override {
        ++initialCalls;
        CKnotEditOperator::InitialStatus();
    }
    CRingArray& Rings() { return m_currRingArray; }
    int Pressed() const { return m_pressed; }
    int PickCount() const { return m_replacePickCount; }
    int MovingRing() const { return m_movingRing; }
    void TakeUpRings(CRingArray& rings) {
        m_currEleId = 0; // as if an element were taken up
        SetInitRingArray(rings);
    }
    void DropElement() { m_currEleId = -1; }
};

class KnotEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/knotedit-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, m_app.GetHostFrame()->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        const CDRect r = view->GetClientPageRect();
        mid = CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        d = view->GetDrawOutput()->GetHandleSize();
        ASSERT_GT(d, 0);
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    void WriteUndoDepth(int n) {
        CString path;
        GetSystemParaFileName(path);
        tagBASESET base{n, 0, 0, 0};
        ASSERT_TRUE(WriteSystemPara(path, SYSPARA_BASE_BLOCK, &base));
    }
    int AddElement(CRingArray& rings) {
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        CEleSet& set = doc->m_EleSet;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    }
    int AddLine(CDPoint a, CDPoint b) {
        CRingArray rings;
        rings.AddLine(a, b);
        return AddElement(rings);
    }
    static void AddPolyline(CRingArray& rings, std::vector<CDPoint> pts) {
        CDPointArray a;
        for (const CDPoint& p : pts)
            a.Add(p);
        rings.AddPolyline(a);
    }
    // First x of each ring's first figure: enough to tell the states of the undo tests apart.
    static std::vector<double> Shape(CRingArray& rings) {
        std::vector<double> out;
        for (int r = 0; r < rings.GetRingNumbers(); ++r)
            out.push_back(rings.GetFigure(r, 0).pt[0].x);
        return out;
    }
    std::vector<tagKNOTPOINT> Selected(OpenKnotEdit& op) {
        std::vector<tagKNOTPOINT> out;
        for (int i = 0; i < op.GetSlctKnotCount(); ++i)
            out.push_back(op.GetSlctKnot(i));
        return out;
    }

    std::string m_native;
    CDesignHostApp m_app;
    CEdit2DDoc* doc = nullptr;
    CEdit2DView* view = nullptr;
    CDPoint mid;
    double d = 0;
};

// ---- undo ring

TEST_F(KnotEditTest, UndoRingStepsAsATable) {
    // A step: 'a' AddUndo and then a change (a new ring at x = value), 'u' undo, 'r' redo.
    struct Step {
        char what;
        double x;
    };
    struct Case {
        const char* name;
        int depth; // block 10; 0 leaves the file without it
        std::vector<Step> steps;
        std::vector<double> rings; // state at the end
        int canUndo, canRedo;
        int initialCalls; // InitialStatus calls made by the steps
    } cases[] = {
        {"new operator", 0, {}, {}, 0, 0, 0},
        {"change then undo", 0, {{'a', 1}, {'u', 0}}, {}, 0, 1, 1},
        {"undo then redo", 0, {{'a', 1}, {'u', 0}, {'r', 0}}, {1}, 1, 0, 2},
        {"branch cuts off redo", 0, {{'a', 1}, {'a', 2}, {'u', 0}, {'a', 3}}, {1, 3}, 1, 0, 1},
        {"branch then two undos",
         0,
         {{'a', 1}, {'a', 2}, {'u', 0}, {'a', 3}, {'u', 0}, {'u', 0}},
         {},
         0,
         1,
         3},
        {"depth 3, four changes, two undos",
         3,
         {{'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'u', 0}, {'u', 0}},
         {1, 2},
         0,
         1,
         2},
        {"depth 3, third undo does nothing",
         3,
         {{'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'u', 0}, {'u', 0}, {'u', 0}},
         {1, 2},
         0,
         1,
         2},
        {"depth 1 behaves as 2", 1, {{'a', 1}, {'a', 2}, {'a', 3}, {'u', 0}, {'u', 0}}, {1, 2}, 0, 1, 1},
        {"depth 0 behaves as 2", 0 - 1, {{'a', 1}, {'a', 2}, {'a', 3}, {'u', 0}}, {1, 2}, 0, 1, 1},
        {"undo and redo with nothing", 0, {{'u', 0}, {'r', 0}}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.depth > 0)
            WriteUndoDepth(c.depth);
        else if (c.depth < 0)
            WriteUndoDepth(0);
        else
            std::filesystem::remove(m_native + "/" + SYSPARA_FILE_NAME);
        OpenKnotEdit op(view, 41300);
        if (c.depth != 0)
            EXPECT_EQ(op.GetUndoSize(), std::max(c.depth, EDIT_UNDO_MIN)) << c.name;
        else
            EXPECT_EQ(op.GetUndoSize(), EDIT_UNDO_DEFAULT) << c.name;
        op.initialCalls = 0;
        for (const Step& s : c.steps) {
            if (s.what == 'a') {
                op.AddUndo();
                op.Rings().AddLine(CDPoint(s.x, 0), CDPoint(s.x, 5));
            } else if (s.what == 'u') {
                op.DoUndo();
            } else {
                op.DoRedo();
            }
        }
        EXPECT_EQ(Shape(op.Rings()), c.rings) << c.name;
        EXPECT_EQ(op.CanBeUndo(), c.canUndo) << c.name;
        EXPECT_EQ(op.CanBeRedo(), c.canRedo) << c.name;
        EXPECT_EQ(op.initialCalls, c.initialCalls) << c.name;
    }
}

TEST_F(KnotEditTest, UndoDepthAboveTheMaximumIsLowered) {
    WriteUndoDepth(2000000000);
    OpenKnotEdit op(view, 41300);
    EXPECT_EQ(op.GetUndoSize(), EDIT_UNDO_MAX);
}

TEST_F(KnotEditTest, RingArrayInAndOutKeepsAttributesAndEmptiesTheTarget) {
    OpenKnotEdit op(view, 41300);
    CRingArray in;
    in.AddLine(CDPoint(1, 1), CDPoint(2, 2));
    in.AddLine(CDPoint(3, 1), CDPoint(4, 2));
    in.SetRingAttr(1, 7);
    op.SetInitRingArray(in);
    CRingArray out;
    out.AddLine(CDPoint(9, 9), CDPoint(10, 10));
    op.GetCurrRingArray(out);
    EXPECT_EQ(Shape(out), (std::vector<double>{1, 3}));
    EXPECT_EQ(out.GetRingAttr(1), 7);
}

// ---- hit test and neighbours

TEST_F(KnotEditTest, HitTestOrderAndNeighbours) {
    OpenKnotEdit op(view, 41300);
    const CDPoint m = mid;
    const double u = d; // geometry in handle sizes, whatever the zoom
    CRingArray rings;
    // Ring 0: open polyline of four figures; ring 1 touches its start.
    AddPolyline(rings, {m, m + CDPoint(10 * u, 0), m + CDPoint(20 * u, 0), m + CDPoint(30 * u, 0),
                        m + CDPoint(40 * u, 0)});
    AddPolyline(rings, {m, m + CDPoint(0, 10 * u), m + CDPoint(-10 * u, 10 * u)});
    // Ring 2: a Bezier whose first handle runs beside its body.
    CDPointArray bz;
    const CDPoint b0 = m + CDPoint(0, 40 * u);
    for (CDPoint p :
         {b0, b0 + CDPoint(20 * u, d * 0.5), b0 + CDPoint(40 * u, d * 0.5), b0 + CDPoint(60 * u, 0)})
        bz.Add(p);
    rings.AddBezier(bz);
    // Ring 3: closed square of four lines.
    const CDPoint s = m + CDPoint(0, -40 * u);
    AddPolyline(rings, {s, s + CDPoint(10 * u, 0), s + CDPoint(10 * u, 10 * u), s + CDPoint(0, 10 * u), s});
    op.SetInitRingArray(rings);
    ASSERT_EQ(op.Rings().GetRingFigureNumber(2), 1);
    ASSERT_EQ(op.Rings().GetFigure(2, 0).type, FIG_BEZIER);

    int ring = -1, figure = -1;
    CDPoint hit;
    // Touching rings: the lower ring wins.
    EXPECT_EQ(op.GetPointRealPos(m, ring, figure, hit), KNOT_START);
    EXPECT_EQ(ring, 0);
    EXPECT_EQ(figure, 0);
    // The knot between figures 2 and 3 is found by the end test of figure 2.
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(30 * u, d * 0.5), ring, figure, hit), KNOT_START);
    EXPECT_EQ(figure, 3);
    EXPECT_EQ(hit, m + CDPoint(30 * u, 0));
    // The open end.
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(40 * u, 0), ring, figure, hit), KNOT_END);
    EXPECT_EQ(figure, 3);
    // A body point of a line.
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(15 * u, d * 0.5), ring, figure, hit), KNOT_BODY);
    EXPECT_EQ(figure, 1);
    EXPECT_NEAR(hit.y, m.y, 1e-9);
    // On the Bezier near its own handle: the body.
    CDPoint onCurve;
    const tagFIGURE f = op.Rings().GetFigure(2, 0);
    GetDistPtToSpline(b0 + CDPoint(10 * u, 0), f.pt, onCurve);
    EXPECT_EQ(op.GetPointRealPos(onCurve, ring, figure, hit), KNOT_BODY);
    EXPECT_EQ(ring, 2);
    // Exactly the handle size away is a miss.
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(25 * u, d), ring, figure, hit), KNOT_NONE);
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(200 * u, 200 * u), ring, figure, hit), KNOT_NONE);
    EXPECT_EQ(ring, 3);

    struct Neighbours {
        tagKNOTPOINT knot;
        int prev, next;
    } table[] = {
        {{s, 3, 0, KNOT_START}, 3, 1}, {{s, 3, 3, KNOT_BODY}, 2, 0},   {{m, 0, 0, KNOT_START}, -1, 1},
        {{m, 0, 3, KNOT_END}, 2, -1},  {{m, 0, 2, KNOT_NONE}, -1, -1},
    };
    for (const Neighbours& n : table) {
        EXPECT_EQ(op.GetPrevFig(n.knot), n.prev) << n.knot.ring << "/" << n.knot.figure;
        EXPECT_EQ(op.GetNextFig(n.knot), n.next) << n.knot.ring << "/" << n.knot.figure;
    }
}

// ---- selection

TEST_F(KnotEditTest, SelectionByRectangleAndByKnot) {
    OpenKnotEdit op(view, 41300);
    const CDPoint m = mid;
    CRingArray rings;
    AddPolyline(rings, {m, m + CDPoint(10, 0), m + CDPoint(20, 0)}); // open: knots 0, 1, 2
    op.SetInitRingArray(rings);
    CDRect all(m + CDPoint(-1, -1), m + CDPoint(21, 1));
    op.ResetSlctKnots(all, 0);
    ASSERT_EQ(op.GetSlctKnotCount(), 3);
    EXPECT_EQ(op.GetSlctKnot(2).kind, KNOT_END);
    CWordArray knots;
    op.GetSelEndIndex(0, knots);
    ASSERT_EQ(knots.GetSize(), 3);
    EXPECT_EQ(knots[2], 2);
    EXPECT_EQ(op.IsSelEnd(2, knots), 1);
    EXPECT_EQ(op.IsSelEnd(3, knots), 0);

    // Shift and a rectangle over selected knots adds no duplicates.
    op.ResetSlctKnots(all, MK_SHIFT);
    EXPECT_EQ(op.GetSlctKnotCount(), 3);
    // Shift-click on a selected knot keeps one record of it; a new knot is added.
    op.ResetSlctKnots(tagKNOTPOINT{m + CDPoint(10, 0), 0, 1, KNOT_START}, MK_SHIFT);
    EXPECT_EQ(op.GetSlctKnotCount(), 3);
    // Control points and misses leave the selection alone.
    op.ResetSlctKnots(tagKNOTPOINT{m, 0, 0, KNOT_CTRL1}, 0);
    op.ResetSlctKnots(tagKNOTPOINT{m, 0, 0, KNOT_NONE}, 0);
    EXPECT_EQ(op.GetSlctKnotCount(), 3);
    // A Shift-click on a body leaves exactly the body point.
    op.ResetSlctKnots(tagKNOTPOINT{m + CDPoint(5, 0), 0, 0, KNOT_BODY}, MK_SHIFT);
    ASSERT_EQ(Selected(op).size(), 1u);
    EXPECT_EQ(Selected(op)[0].kind, KNOT_BODY);
    // A click on a knot without Shift replaces the selection.
    op.ResetSlctKnots(tagKNOTPOINT{m, 0, 0, KNOT_START}, 0);
    ASSERT_EQ(op.GetSlctKnotCount(), 1);
    EXPECT_EQ(op.GetSlctKnot(0).kind, KNOT_START);
    // A rectangle around nothing without Shift empties it; with Shift it keeps it.
    CDRect nothing(m + CDPoint(50, 50), m + CDPoint(60, 60));
    op.ResetSlctKnots(nothing, MK_SHIFT);
    EXPECT_EQ(op.GetSlctKnotCount(), 1);
    op.ResetSlctKnots(nothing, 0);
    EXPECT_EQ(op.GetSlctKnotCount(), 0);
}

TEST_F(KnotEditTest, ClosedRingHasNoEndKnot) {
    OpenKnotEdit op(view, 41300);
    const CDPoint m = mid;
    CRingArray rings;
    AddPolyline(rings, {m, m + CDPoint(10, 0), m + CDPoint(10, 10), m});
    op.SetInitRingArray(rings);
    CDRect all(m + CDPoint(-1, -1), m + CDPoint(11, 11));
    op.ResetSlctKnots(all, 0);
    EXPECT_EQ(op.GetSlctKnotCount(), 3);
    for (const tagKNOTPOINT& k : Selected(op))
        EXPECT_EQ(k.kind, KNOT_START);
}

// ---- take-up and write-back

TEST_F(KnotEditTest, TakeUpWriteBackSaveAndEnd) {
    const CDPoint m = mid;
    const int a = AddLine(m, m + CDPoint(20, 0));
    const int b = AddLine(m + CDPoint(0, 30), m + CDPoint(20, 30));
    CEleSet& set = doc->m_EleSet;
    auto op = std::make_unique<OpenKnotEdit>(view, 41300);

    // Keys and Delete with nothing taken up change nothing.
    for (UINT key : {37u, 38u, 39u, 40u, 46u})
        op->OnKeyDown(view, key, 0);
    EXPECT_EQ(op->GetCurrEleId(), -1);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);

    // The first press takes up the element and already picks its end knot.
    op->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(20, 0));
    EXPECT_EQ(op->GetCurrEleId(), a);
    EXPECT_TRUE(set.GetEleAttr(a) & ELE_ATTR_EDITING);
    EXPECT_EQ(op->Pressed(), 1);
    EXPECT_EQ(op->CanBeUndo(), 1);
    op->OnLButtonUp(view, 0, m + CDPoint(20, 0));
    ASSERT_EQ(op->GetSlctKnotCount(), 1);
    EXPECT_EQ(op->GetSlctKnot(0).kind, KNOT_END);
    EXPECT_EQ(op->Pressed(), 0);

    // A click on the other element writes the first back as one undo step and takes up the other.
    op->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(10, 30));
    op->OnLButtonUp(view, 0, m + CDPoint(10, 30));
    EXPECT_EQ(op->GetCurrEleId(), b);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    EXPECT_FALSE(set.IsEleValid(a));
    int written = -1;
    {
        CWordArray all;
        set.GetAllEleID(all, 0);
        for (INT_PTR i = 0; i < all.GetSize(); ++i)
            if (all[i] != b)
                written = all[i];
    }
    ASSERT_GE(written, 0);
    EXPECT_FALSE(set.GetEleAttr(written) & ELE_ATTR_EDITING);
    EXPECT_TRUE(set.GetEleAttr(b) & ELE_ATTR_EDITING);
    EXPECT_EQ(op->CanBeUndo(), 0); // the history does not span two elements
    EXPECT_EQ(op->GetSlctKnotCount(), 0);

    // Saving goes on with the same rings under the new id.
    const int saved = op->SaveTempFile();
    ASSERT_GE(saved, 0);
    EXPECT_EQ(op->GetCurrEleId(), saved);
    EXPECT_NEAR(op->Rings().GetFigure(0, 0).pt[0].y, m.y + 30, 1e-9);

    // After the end nothing is taken up and a repaint draws nothing of the editor.
    op->EndOperator(0);
    EXPECT_EQ(op->GetCurrEleId(), -1);
    EXPECT_EQ(op->Rings().GetRingNumbers(), 0);
    EXPECT_EQ(op->CanBeUndo(), 0);
    for (int id : {written, saved}) {
        if (set.IsEleValid(id)) {
            EXPECT_FALSE(set.GetEleAttr(id) & ELE_ATTR_EDITING);
        }
    }
    CClientDC dc(view);
    op->OnDraw(&dc);
    EXPECT_EQ(op->GetCurrEleId(), -1);
    EXPECT_EQ(op->SaveTempFile(), -1);
}

TEST_F(KnotEditTest, ClickOnNothingOrTheSameElementChangesNothing) {
    const CDPoint m = mid;
    const int a = AddLine(m, m + CDPoint(20, 0));
    OpenKnotEdit op(view, 41300);
    op.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(50, 50)); // nothing there: nothing taken up
    op.OnLButtonUp(view, 0, m + CDPoint(50, 50));
    EXPECT_EQ(op.GetCurrEleId(), -1);
    op.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(10, 0));
    op.OnLButtonUp(view, 0, m + CDPoint(10, 0));
    ASSERT_EQ(op.GetCurrEleId(), a);
    for (CDPoint p : {m + CDPoint(50, 50), m + CDPoint(10, d * 0.25)}) {
        op.OnLButtonDown(view, MK_LBUTTON, p);
        op.OnLButtonUp(view, 0, p);
        EXPECT_EQ(op.GetCurrEleId(), a);
    }
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
    op.EndOperator(0);
}

TEST_F(KnotEditTest, RubberBandSelectionAndUndoThroughTheEvents) {
    const CDPoint m = mid;
    const double u = d;
    AddLine(m, m + CDPoint(20 * u, 0));
    OpenKnotEdit op(view, 41300);
    // The first press on the body takes the element up; its release selects the body point.
    op.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(10 * u, 0));
    op.OnLButtonUp(view, 0, m + CDPoint(10 * u, 0));
    ASSERT_GE(op.GetCurrEleId(), 0);
    ASSERT_EQ(op.GetSlctKnotCount(), 1);
    EXPECT_EQ(op.GetSlctKnot(0).kind, KNOT_BODY);

    // A drag from nothing selects by the rubber band: both knots of the open line.
    const CDPoint from = m + CDPoint(-5 * u, -5 * u), to = m + CDPoint(25 * u, 5 * u);
    for (UINT shift : {0u, (UINT)MK_SHIFT}) {
        op.OnLButtonDown(view, MK_LBUTTON | shift, from);
        op.OnMouseMove(view, MK_LBUTTON | shift, to);
        op.OnLButtonUp(view, shift, to);
        const std::vector<tagKNOTPOINT> sel = Selected(op);
        ASSERT_EQ(sel.size(), 2u) << shift; // Shift adds no duplicates
        EXPECT_EQ(sel[0].kind, KNOT_START);
        EXPECT_EQ(sel[1].kind, KNOT_END);
    }

    // Every press recorded a snapshot; an undo ends with an empty selection.
    EXPECT_EQ(op.CanBeUndo(), 1);
    op.DoUndo();
    EXPECT_EQ(op.GetSlctKnotCount(), 0);
    EXPECT_EQ(op.CanBeRedo(), 1);
    op.EndOperator(0);
}

TEST_F(KnotEditTest, RingGrabAndReplacePicking) {
    const CDPoint m = mid;
    const double u = d;
    CRingArray rings;
    rings.AddLine(m, m + CDPoint(20 * u, 0));
    rings.AddLine(m + CDPoint(0, 10 * u), m + CDPoint(20 * u, 10 * u));
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    const CDPoint onRing0 = m + CDPoint(10 * u, 0), onRing1 = m + CDPoint(10 * u, 10 * u);
    const CDPoint nothing = m + CDPoint(10 * u, 5 * u);

    // Ring moving: a press on nothing grabs nothing and records no step; a press on a ring does.
    op.SetCurrMoveStatus(KNOTEDIT_MODE_RING);
    op.OnLButtonDown(view, MK_LBUTTON, nothing);
    EXPECT_EQ(op.MovingRing(), -1);
    EXPECT_EQ(op.CanBeUndo(), 0);
    op.OnLButtonUp(view, 0, nothing);
    op.OnLButtonDown(view, MK_LBUTTON, onRing1);
    EXPECT_EQ(op.MovingRing(), 1);
    EXPECT_EQ(op.Pressed(), 1);
    EXPECT_EQ(op.CanBeUndo(), 1);
    op.OnLButtonUp(view, 0, onRing1);

    // Replace picking: (press, replace status, count after).
    struct Press {
        CDPoint at;
        int count;
    };
    struct Case {
        const char* name;
        int status;
        std::vector<Press> presses;
    } cases[] = {
        {"two points", 0, {{nothing, 0}, {onRing0, 1}, {onRing1, 1}, {nothing, 1}, {onRing0, 0}}},
        {"three points", 1, {{onRing1, 1}, {onRing1, 2}, {nothing, 0}}},
    };
    for (const Case& c : cases) {
        op.SetCurrMoveStatus(KNOTEDIT_MODE_REPLACE);
        op.SetCurrReplaceStatus(c.status);
        for (const Press& p : c.presses) {
            op.OnLButtonDown(view, MK_LBUTTON, p.at);
            op.OnLButtonUp(view, 0, p.at);
            EXPECT_EQ(op.PickCount(), p.count) << c.name;
        }
    }
    // Changing the mode forgets fixed points.
    op.OnLButtonDown(view, MK_LBUTTON, onRing0);
    ASSERT_EQ(op.PickCount(), 1);
    op.SetCurrMoveStatus(KNOTEDIT_MODE_REPLACE);
    EXPECT_EQ(op.PickCount(), 0);
    op.DropElement();
}

TEST_F(KnotEditTest, ModeSettersResetTheReplacePicksAndClampSmooth) {
    OpenKnotEdit op(view, 41300);
    EXPECT_EQ(op.GetCurrProjectStatus(), 2);
    EXPECT_EQ(op.GetCurrReplaceStatus(), 0);
    EXPECT_EQ(op.GetCurrMoveStatus(), KNOTEDIT_MODE_KNOT);
    op.SetSmoothStatus(7);
    EXPECT_EQ(op.GetSmoothStatus(), 2);
    op.SetSmoothStatus(-1);
    EXPECT_EQ(op.GetSmoothStatus(), 0);
    EXPECT_EQ(op.CanbeChangeView(), 0);
    EXPECT_EQ(op.ProcessDeleteKey(), 1);
}

} // namespace
