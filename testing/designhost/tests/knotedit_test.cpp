// The edit operator base's undo ring and the node editor, through a real edit view and element set in
// the design host: hit test, knot selection, taking up an element and writing it back.
#include "bezier.h"
#include "designhost.h"
#include "drawoutput.h"
#include "flatcanvasmodule.h"
#include "knoteditoperator.h"
#include "optionblocks.h"
#include "qdtesttmp.h"
#include "syspara.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <cmath>

namespace {

// The node editor with its state open to the tests.
class OpenKnotEdit : public CKnotEditOperator {
public:
    using CKnotEditOperator::CKnotEditOperator;
    // Counts the resets and passes each one on, so the editor behaves as before. The undo table
    // uses the number to tell a step that was carried out from one that did nothing.
    int initialCalls = 0;
    void InitialStatus() override {
        ++initialCalls;
        CKnotEditOperator::InitialStatus();
    }
    CRingArray& Rings() { return m_currRingArray; }
    int Pressed() const { return m_pressed; }
    int PickCount() const { return m_replacePickCount; }
    int MovingRing() const { return m_movingRing; }
    // Gives the editor rings without an element in the document. Tests that use it finish with
    // DropElement, because id 0 was not handed out by the element set for these rings.
    void TakeUpRings(CRingArray& rings) {
        m_currEleId = 0; // as if an element were taken up
        SetInitRingArray(rings);
    }
    void DropElement() { m_currEleId = -1; }
    // Sets the knot of the last press without a mouse event, for the availability checks that also
    // look at it.
    void SetDownKnot(tagKNOTPOINT k) { m_downKnot = k; }
    using CKnotEditOperator::RebuildRings;
};

// Every test gets its own host, document and view and a temporary program folder. Settings written
// by one test, such as the undo depth, therefore cannot reach another one.
class KnotEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("knotedit-test-XXXXXX");
        // mkdtemp writes the final name into the buffer it is given, so m_native may only be set
        // from tmpl after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        // Asked for before SetProgramFolder redirects the program folder. The resource library is
        // copied from the built folder to the new one, from which it is loaded next.
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        // Loading comes after the redirection and the copy.
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, m_app.GetHostFrame()->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        // The middle of the visible page is the origin for the geometry, so what a test draws and
        // presses lies inside the view.
        const CDRect r = view->GetClientPageRect();
        mid = CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The handle size in page units. Many tests multiply their coordinates by it, and a zero
        // would put all their points on one spot, hence the check.
        d = view->GetDrawOutput()->GetHandleSize();
        ASSERT_GT(d, 0);
    }
    // Goes back in the opposite order of SetUp: the host ends first, then the library and the
    // folder setting are reset, and the files are deleted last, when nothing should need them.
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    // Writes the depth into the settings file of the temporary program folder. Call it before
    // constructing the editor whose depth is to be checked.
    void WriteUndoDepth(int n) {
        CString path;
        GetSystemParaFileName(path);
        tagBASESET base{n, 0, 0, 0};
        ASSERT_TRUE(WriteSystemPara(path, SYSPARA_BASE_BLOCK, &base));
    }
    // An element needs two entries: the rings go into the graph set with their bounding rectangle,
    // and the element then refers to them by set index and graph index. The returned id is the one
    // that GetCurrEleId reports after a press.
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
    // A list of n points gives n - 1 lines. Repeating the first point at the end makes the ring
    // closed, which is how the tests build their squares and triangles.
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
    // Returns copies, so the records can still be examined after the next click has changed the
    // selection.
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
    // The branch row step by step: two changes give {1, 2}, the undo goes back to {1}, and the
    // next change makes {1, 3}. The undone state {1, 2} is cut off by that, so redo is no longer
    // possible.
    struct Case {
        const char* name;
        int depth; // block 10; 0 leaves the file without it
        std::vector<Step> steps;
        std::vector<double> rings; // state at the end
        // A depth of n allows n - 1 undos, because the current state takes a place as well. With
        // depth 3, four changes reach {1, 2, 3, 4}, two undos lead to {1, 2}, and a third finds
        // nothing older.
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
    // The depth column has three meanings: a positive value is written as it is, a negative one
    // writes the value 0, and 0 removes the file so that the default applies.
    for (const Case& c : cases) {
        if (c.depth > 0)
            WriteUndoDepth(c.depth);
        else if (c.depth < 0)
            WriteUndoDepth(0);
        else
            std::filesystem::remove(m_native + "/" + SYSPARA_FILE_NAME);
        OpenKnotEdit op(view, 41300);
        // Values below the minimum are raised to it. The row with -1 comes here too, and for it
        // max also gives the minimum, the same as for the written 0.
        if (c.depth != 0)
            EXPECT_EQ(op.GetUndoSize(), std::max(c.depth, EDIT_UNDO_MIN)) << c.name;
        else
            EXPECT_EQ(op.GetUndoSize(), EDIT_UNDO_DEFAULT) << c.name;
        // Set back after construction, so that the number covers the steps of the row and nothing
        // before them. The expected values count one reset for each undo or redo that was carried
        // out.
        op.initialCalls = 0;
        for (const Step& s : c.steps) {
            if (s.what == 'a') {
                // AddUndo comes before the change, as it records the state to go back to. Called
                // afterwards, it would save the changed rings and the undo would appear to do
                // nothing.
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
    // The number still fits into a 32-bit int, so what is tested is the upper limit and not an
    // overflow.
    WriteUndoDepth(2000000000);
    OpenKnotEdit op(view, 41300);
    EXPECT_EQ(op.GetUndoSize(), EDIT_UNDO_MAX);
}

TEST_F(KnotEditTest, RingArrayInAndOutKeepsAttributesAndEmptiesTheTarget) {
    OpenKnotEdit op(view, 41300);
    CRingArray in;
    in.AddLine(CDPoint(1, 1), CDPoint(2, 2));
    in.AddLine(CDPoint(3, 1), CDPoint(4, 2));
    // Ring 1 gets a value of its own, to show that attributes travel in and out with their ring.
    in.SetRingAttr(1, 7);
    op.SetInitRingArray(in);
    CRingArray out;
    // The target starts with a ring at x = 9. The result {1, 3} shows that the old content is
    // replaced and not added to.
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
    // Starts at the same point m as ring 0. A press there matches both rings, and the order of the
    // search decides.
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
    // Four points have to give a single Bezier figure; the hit tests further down address it as
    // ring 2, figure 0.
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
    // The shared knot is reported as the start of figure 3 and not as the end of figure 2. Callers
    // thus get one name for an inner knot, and KNOT_END is left for the end of an open ring.
    EXPECT_EQ(figure, 3);
    // The press was half a handle size off, but the returned point is the knot itself.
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
    // The press point is computed as the foot on the curve, since a Bezier is hard to hit with a
    // point written by hand. Here the handle runs close by as well, and the body has to win.
    const tagFIGURE f = op.Rings().GetFigure(2, 0);
    GetDistPtToSpline(b0 + CDPoint(10 * u, 0), f.pt, onCurve);
    EXPECT_EQ(op.GetPointRealPos(onCurve, ring, figure, hit), KNOT_BODY);
    EXPECT_EQ(ring, 2);
    // Exactly the handle size away is a miss.
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(25 * u, d), ring, figure, hit), KNOT_NONE);
    EXPECT_EQ(op.GetPointRealPos(m + CDPoint(200 * u, 200 * u), ring, figure, hit), KNOT_NONE);
    // After a miss ring still holds a valid index, the last one searched. Go by the returned kind
    // and not by ring to find out whether something was hit.
    EXPECT_EQ(ring, 3);

    // In the closed square the neighbours wrap around: figure 0 has 3 before it, figure 3 has 0
    // after it. At the ends of an open ring the missing neighbour is -1, and a record of kind
    // KNOT_NONE has none on either side.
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
    // One unit larger than the polyline on each side, so that no knot lies on the border of the
    // rectangle.
    CDRect all(m + CDPoint(-1, -1), m + CDPoint(21, 1));
    op.ResetSlctKnots(all, 0);
    // An open ring of two figures has three knots: two starts and the end of the last figure.
    ASSERT_EQ(op.GetSlctKnotCount(), 3);
    EXPECT_EQ(op.GetSlctKnot(2).kind, KNOT_END);
    CWordArray knots;
    // Gives the numbers of the selected knots in ring 0, where the open end counts as knot 2, one
    // more than the last figure index. IsSelEnd then looks a number up in that list.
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
    // Three lines and three knots: the closing end lies on the first start and is not selected a
    // second time. A record for both would move the same point twice in one nudge.
    EXPECT_EQ(op.GetSlctKnotCount(), 3);
    for (const tagKNOTPOINT& k : Selected(op))
        EXPECT_EQ(k.kind, KNOT_START);
}

// ---- take-up and write-back

TEST_F(KnotEditTest, TakeUpWriteBackSaveAndEnd) {
    const CDPoint m = mid;
    // The two lines are 30 apart, so a press on one of them cannot be taken for the other.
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
    // The press that takes up the element already counts as the start of an edit, so a snapshot
    // exists before anything is moved.
    EXPECT_EQ(op->CanBeUndo(), 1);
    op->OnLButtonUp(view, 0, m + CDPoint(20, 0));
    ASSERT_EQ(op->GetSlctKnotCount(), 1);
    EXPECT_EQ(op->GetSlctKnot(0).kind, KNOT_END);
    EXPECT_EQ(op->Pressed(), 0);
    op->OnKeyDown(view, 39, 0); // the picked knot nudged: the element has changed

    // A click on the other element writes the first back as one undo step and takes up the other.
    op->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(10, 30));
    op->OnLButtonUp(view, 0, m + CDPoint(10, 30));
    EXPECT_EQ(op->GetCurrEleId(), b);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    // Writing back does not change the element in place. The old id becomes invalid and a new
    // element takes over, so its id has to be looked for below as the one that is not b.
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
    // The editing mark moves with the editor: it is off on the element written back and on for the
    // one taken up. An element that kept it would go on counting as being edited.
    EXPECT_FALSE(set.GetEleAttr(written) & ELE_ATTR_EDITING);
    EXPECT_TRUE(set.GetEleAttr(b) & ELE_ATTR_EDITING);
    EXPECT_EQ(op->CanBeUndo(), 0); // the history does not span two elements
    EXPECT_EQ(op->GetSlctKnotCount(), 0);

    // Saving goes on with the same rings under the new id.
    const int saved = op->SaveTempFile();
    ASSERT_GE(saved, 0);
    // The save may have replaced the element, so the editor has to continue with the returned id.
    // Holding on to the old one would make the next write-back refer to an element that is gone.
    EXPECT_EQ(op->GetCurrEleId(), saved);
    EXPECT_NEAR(op->Rings().GetFigure(0, 0).pt[0].y, m.y + 30, 1e-9);

    // After the end nothing is taken up and a repaint draws nothing of the editor.
    op->EndOperator(0);
    EXPECT_EQ(op->GetCurrEleId(), -1);
    EXPECT_EQ(op->Rings().GetRingNumbers(), 0);
    EXPECT_EQ(op->CanBeUndo(), 0);
    for (int id : {written, saved}) {
        // An id may have become invalid in a write-back, so the attribute is read only while the
        // element exists.
        if (set.IsEleValid(id)) {
            EXPECT_FALSE(set.GetEleAttr(id) & ELE_ATTR_EDITING);
        }
    }
    CClientDC dc(view);
    op->OnDraw(&dc);
    EXPECT_EQ(op->GetCurrEleId(), -1);
    EXPECT_EQ(op->SaveTempFile(), -1);
}

// A knot drag writes the element back in its own colour, whatever colour the palette holds; a curve taken
// up and let go (or saved) without a change stays the element it was, and no undo step is recorded.
TEST_F(KnotEditTest, WriteBackKeepsTheColourAndAnUnchangedElementStays) {
    const CDPoint m = mid;
    CEleSet& set = doc->m_EleSet;
    CRingArray poly;
    AddPolyline(poly, {m, m + CDPoint(20, 0), m + CDPoint(20, 10)});
    const int line = AddElement(poly); // colour 0
    // The palette points at colour 3 while the element has colour 0. A write-back that took the
    // current palette colour would be noticed by the colour check below.
    doc->GetDesignPalette()->nCurrIndex = 3;
    {
        OpenKnotEdit op(view, 41300);
        op.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(20, 0));
        // The press hits the middle knot at (20,0), and the move shifts it by (2,3). That real
        // change is what makes EndOperator write the element back.
        op.OnMouseMove(view, MK_LBUTTON, m + CDPoint(22, 3));
        op.OnLButtonUp(view, 0, m + CDPoint(22, 3));
        op.EndOperator(0);
    }
    EXPECT_FALSE(set.IsEleValid(line));
    CWordArray all;
    set.GetAllEleID(all, 0);
    // One element left means that the new one took the place of the old one and was not added
    // beside it.
    ASSERT_EQ(all.GetSize(), 1);
    const int written = all[0];
    EXPECT_EQ(set.GetEleColorIndex(written), 0);
    CRingArray now;
    view->GetNearEleGraph(written, now);
    ASSERT_EQ(now.GetRingFigureNumber(0), 2);
    // The dragged knot is the end of figure 0, so the stored graph has to show (22,3) there,
    // measured from the middle.
    EXPECT_NEAR(now.GetFigure(0, 0).pt[3].x, m.x + 22, 1e-9);
    EXPECT_NEAR(now.GetFigure(0, 0).pt[3].y, m.y + 3, 1e-9);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);

    CRingArray circle;
    circle.AddEllipse(m + CDPoint(0, 40), 10, 10, 0);
    const int round = AddElement(circle);
    CRingArray before;
    view->GetNearEleGraph(round, before);
    {
        OpenKnotEdit op(view, 41300);
        // The circle has its centre at (0,40) and radius 10, so (10,40) lies on its outline.
        op.OnLButtonDown(view, MK_LBUTTON, m + CDPoint(10, 40));
        op.OnLButtonUp(view, 0, m + CDPoint(10, 40));
        ASSERT_EQ(op.GetCurrEleId(), round);
        // Without a change the save returns the same id. The figure count before and after is
        // compared as well, because merely taking up a circle must not change the stored element.
        EXPECT_EQ(op.SaveTempFile(), round);
        op.EndOperator(0);
    }
    EXPECT_TRUE(set.IsEleValid(round));
    EXPECT_FALSE(set.GetEleAttr(round) & ELE_ATTR_EDITING);
    CRingArray after;
    view->GetNearEleGraph(round, after);
    ASSERT_EQ(after.GetRingNumbers(), before.GetRingNumbers());
    EXPECT_EQ(after.GetRingFigureNumber(0), before.GetRingFigureNumber(0));
    // Still the one step from the polyline above, so taking up and letting go of the circle has
    // added none.
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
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
    // Two presses that must not let go of the element: one far from everything and one a quarter
    // of a handle size beside the line, which still counts as on it.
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
    // One line from 0 to 20 handle sizes. The rubber band further down goes from -5 to 25 and from
    // -5 to 5, so both knots lie well inside it.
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
    // The second round adds the same two knots with Shift held. The count has to stay at 2, so
    // knots that are already selected are recognised.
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
    // The restored rings may have other figures than the ones the selection referred to, so the
    // undo empties the selection.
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
    // Halfway between the two rings, five handle sizes from each, which is far beyond the reach of
    // the hit test.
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
    // The snapshot is recorded at the press, before the ring moves. The press on nothing further
    // up had to leave no step, or undo would have an empty step in it.
    EXPECT_EQ(op.CanBeUndo(), 1);
    op.OnLButtonUp(view, 0, onRing1);

    // Replace picking: (press, replace status, count after).
    struct Press {
        CDPoint at;
        int count;
    };
    // The first row by its counts: the first hit fixes the ring, a press on the other ring or on
    // nothing is ignored, and the second hit on the same ring completes the replacement and sets
    // the count back to 0. In the second row the third point may lie anywhere, so the press on
    // nothing completes it.
    struct Case {
        const char* name;
        int status;
        std::vector<Press> presses;
    } cases[] = {
        {"two points", 0, {{nothing, 0}, {onRing0, 1}, {onRing1, 1}, {nothing, 1}, {onRing0, 0}}},
        {"three points", 1, {{onRing1, 1}, {onRing1, 2}, {nothing, 0}}},
    };
    for (const Case& c : cases) {
        // Setting the mode at the start of each row also clears the picks, so the rows do not
        // depend on each other.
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
    // The mode is the same as before, and the pick is forgotten all the same.
    op.SetCurrMoveStatus(KNOTEDIT_MODE_REPLACE);
    EXPECT_EQ(op.PickCount(), 0);
    op.DropElement();
}

TEST_F(KnotEditTest, ModeSettersResetTheReplacePicksAndClampSmooth) {
    OpenKnotEdit op(view, 41300);
    EXPECT_EQ(op.GetCurrProjectStatus(), 2);
    EXPECT_EQ(op.GetCurrReplaceStatus(), 0);
    EXPECT_EQ(op.GetCurrMoveStatus(), KNOTEDIT_MODE_KNOT);
    // Values outside 0 to 2 are brought to the nearer limit: 7 becomes 2 and -1 becomes 0.
    op.SetSmoothStatus(7);
    EXPECT_EQ(op.GetSmoothStatus(), 2);
    op.SetSmoothStatus(-1);
    EXPECT_EQ(op.GetSmoothStatus(), 0);
    EXPECT_EQ(op.CanbeChangeView(), 0);
    EXPECT_EQ(op.ProcessDeleteKey(), 1);
}


// ---- dragging, nudging, ring moves and projection

// Two Beziers of an open ring, in handle sizes from the view's middle: A (0,0) .. B (20,0) above the
// axis, B .. C (40,0) below it.
struct BezierPair {
    CDPoint o;
    double u;
    // Turns handle sizes into page coordinates, so the tables can use small numbers at any zoom.
    CDPoint P(double x, double y) const { return o + CDPoint(x * u, y * u); }
    void Add(CRingArray& rings) const {
        // Seven points make two Beziers that share the fourth, (20,0). The handles beside it,
        // (10,10) and (30,-10), lie on one line through that knot at equal distance, so the pair
        // starts out smooth and symmetrical.
        CDPointArray pts;
        for (CDPoint p : {P(0, 0), P(0, 10), P(10, 10), P(20, 0), P(30, -10), P(40, -10), P(40, 0)})
            pts.Add(p);
        rings.AddBezier(pts);
    }
};

// Ring 0: the Bezier pair; ring 1: a closed square of lines (0,30) .. (10,40); ring 2: an open polyline
// of two lines (0,60) .. (20,60).
void ThreeRings(const BezierPair& bp, CRingArray& rings) {
    auto P = [&](double x, double y) { return bp.P(x, y); };
    bp.Add(rings);
    CDPointArray square, open;
    for (CDPoint p : {P(0, 30), P(10, 30), P(10, 40), P(0, 40), P(0, 30)})
        square.Add(p);
    for (CDPoint p : {P(0, 60), P(10, 60), P(20, 60)})
        open.Add(p);
    rings.AddPolyline(square);
    rings.AddPolyline(open);
}

// Tight enough to find a wrong point and loose enough for the rounding of coordinates built from
// the middle and the handle size.
void ExpectNear(CDPoint a, CDPoint b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

TEST_F(KnotEditTest, DragStepsAsATable) {
    const double u = d;
    const BezierPair bp{mid, u};
    auto P = [&](double x, double y) { return bp.P(x, y); };
    // Ring 0: the Bezier pair (lines in place of the Beziers where a case asks); ring 1: a closed square
    // of lines at (0,30) .. (10,40); ring 2: an open polyline of lines (0,60) .. (10,60) .. (20,60).
    struct Case {
        const char* name;
        // Just the type is changed and the points stay, so the figure keeps (10,10) as its third
        // point. The rows with a line neighbour check whether a drag leaves or sets that value.
        int lineFirst; // figure 0 of ring 0 is a line
        // The numbers are those of SetSmoothStatus: with 0 the other handle stays, with 1 it turns
        // and keeps its length, with 2 it becomes the mirror image. For 2, the handle at (30,-20)
        // mirrored at the knot (20,0) gives (10,20).
        int smooth;
        // The smooth row by numbers: the dragged handle ends at (10,-20) from its knot, so the
        // other one points along (-10,20), which has length sqrt(500). Scaled to its old length
        // sqrt(200) that is about (-6.32,12.65), so the handle comes to lie at (13.68,12.65).
        CDPoint from, to;
        // The keys lock one axis to the press point. A drag from (0,60) to (-3,58) gives (-3,60)
        // with Shift and (0,58) with Control. With both keys Shift decides.
        UINT flags;
        // (ring, figure, point index, expected)
        std::vector<std::tuple<int, int, int, CDPoint>> expect;
        int untouchedRing; // a ring that must stay as it was, -1 for none
    } cases[] = {
        {"closed first knot moves the last end", 0, 0, P(0, 30), P(-3, 28), 0,
         {{1, 0, 0, P(-3, 28)}, {1, 3, 3, P(-3, 28)}, {1, 0, 3, P(10, 30)}}, 0},
        {"open first knot moves figure 0 only", 0, 0, P(0, 60), P(-3, 58), 0,
         {{2, 0, 0, P(-3, 58)}, {2, 1, 3, P(20, 60)}}, 1},
        {"dragged knot leaves the handles", 0, 0, P(20, 0), P(22, 3), 0,
         {{0, 0, 3, P(22, 3)}, {0, 1, 0, P(22, 3)}, {0, 0, 2, P(10, 10)}, {0, 1, 1, P(30, -10)}}, -1},
        {"line body moves parallel with its neighbours", 0, 0, P(15, 60), P(15, 63), 0,
         {{2, 1, 0, P(10, 63)}, {2, 1, 3, P(20, 63)}, {2, 0, 3, P(10, 63)}, {2, 0, 0, P(0, 60)}}, 1},
        {"Shift keeps the press y", 0, 0, P(0, 60), P(-3, 58), MK_SHIFT, {{2, 0, 0, P(-3, 60)}}, -1},
        {"Control keeps the press x", 0, 0, P(0, 60), P(-3, 58), MK_CONTROL, {{2, 0, 0, P(0, 58)}}, -1},
        {"Shift wins over Control", 0, 0, P(0, 60), P(-3, 58), MK_SHIFT | MK_CONTROL, {{2, 0, 0, P(-3, 60)}}, -1},
        {"smooth turns the other handle, keeping its length", 0, 1, P(30, -10), P(30, -20), 0,
         {{0, 1, 1, P(30, -20)},
          {0, 0, 2, P(20, 0) + CDPoint(-10 * u, 20 * u) * (std::sqrt(200.0) / std::sqrt(500.0))}}, -1},
        {"smooth with the handle on its knot leaves the other", 0, 1, P(30, -10), P(20, 0), 0,
         {{0, 1, 1, P(20, 0)}, {0, 0, 2, P(10, 10)}}, -1},
        {"smooth next to a line leaves the line", 1, 1, P(30, -10), P(30, -20), 0, {{0, 0, 2, P(10, 10)}}, -1},
        {"symmetry next to a line sets its point", 1, 2, P(30, -10), P(30, -20), 0,
         {{0, 0, 2, P(10, 20)}}, -1},
        {"symmetry at the last Bezier of an open ring", 0, 2, P(40, -10), P(45, -20), 0,
         {{0, 1, 2, P(45, -20)}, {0, 1, 1, P(30, -10)}, {0, 0, 2, P(10, 10)}}, -1},
    };
    for (const Case& c : cases) {
        CRingArray rings;
        ThreeRings(bp, rings);
        OpenKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        if (c.lineFirst) {
            // GetFigure is used here as a copy, so the changed type has to be written back with
            // SetFigure.
            tagFIGURE f = op.Rings().GetFigure(0, 0);
            f.type = FIG_LINE;
            op.Rings().SetFigure(0, 0, f);
        }
        // Taken after the type change, so that the comparison of untouched rings sees just what
        // the drag does.
        CRingArray before;
        op.GetCurrRingArray(before);
        op.SetSmoothStatus(c.smooth);
        op.OnLButtonDown(view, MK_LBUTTON | c.flags, c.from);
        op.OnMouseMove(view, MK_LBUTTON | c.flags, c.to);
        // Checked while the button is still down: the mouse move itself changes the rings, and the
        // release does not have to complete the result.
        for (const auto& [r, f, i, want] : c.expect)
            ExpectNear(op.Rings().GetFigure(r, f).pt[i], want, c.name);
        if (c.untouchedRing >= 0)
            for (int f = 0; f < before.GetRingFigureNumber(c.untouchedRing); ++f)
                for (int i = 0; i < 4; ++i)
                    ExpectNear(op.Rings().GetFigure(c.untouchedRing, f).pt[i],
                               before.GetFigure(c.untouchedRing, f).pt[i], c.name);
        op.OnLButtonUp(view, c.flags, c.to);
        op.DropElement();
    }
}

TEST_F(KnotEditTest, BezierBodyBendsThroughTheCursorOrMovesWithShift) {
    const double u = d;
    const BezierPair bp{mid, u};
    CRingArray rings;
    bp.Add(rings);
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    CDPoint onCurve;
    const tagFIGURE f0 = op.Rings().GetFigure(0, 0);
    // Finds a point exactly on the curve near (8,8). The press then hits the body and not a knot
    // or a handle.
    GetDistPtToSpline(bp.P(8, 8), f0.pt, onCurve);
    const CDPoint to = onCurve + CDPoint(2 * u, 3 * u);
    op.OnLButtonDown(view, MK_LBUTTON, onCurve);
    op.OnMouseMove(view, MK_LBUTTON, to);
    const tagFIGURE bent = op.Rings().GetFigure(0, 0);
    CDPoint foot;
    // The bent curve is judged by its distance to the cursor and not by fixed handle positions,
    // since more than one pair of handles passes through a given point.
    EXPECT_LT(GetDistPtToSpline(to, bent.pt, foot), u * 0.01);
    ExpectNear(bent.pt[0], f0.pt[0], "start stays");
    ExpectNear(bent.pt[3], f0.pt[3], "end stays");
    op.OnLButtonUp(view, 0, to);

    // With Shift the figure and its neighbour's adjacent points move by the offset.
    const tagFIGURE f1 = op.Rings().GetFigure(0, 1);
    // The last cursor position lies on the bent curve, as checked above, so the same point serves
    // as the next press on the body.
    op.OnLButtonDown(view, MK_LBUTTON | MK_SHIFT, to);
    op.OnMouseMove(view, MK_LBUTTON | MK_SHIFT, to + CDPoint(u, u));
    for (int i = 0; i < 4; ++i)
        ExpectNear(op.Rings().GetFigure(0, 0).pt[i], bent.pt[i] + CDPoint(u, u), "parallel");
    ExpectNear(op.Rings().GetFigure(0, 1).pt[0], f1.pt[0] + CDPoint(u, u), "next start");
    ExpectNear(op.Rings().GetFigure(0, 1).pt[1], f1.pt[1] + CDPoint(u, u), "next handle");
    // The far handle belongs to the other end of the neighbour and stays. The shared knot and the
    // handle next to it move together, so the direction at the joint is kept.
    ExpectNear(op.Rings().GetFigure(0, 1).pt[2], f1.pt[2], "next far handle");
    op.DropElement();
}

TEST_F(KnotEditTest, NudgingKnotsAndBodyPoints) {
    const double u = d;
    const BezierPair bp{mid, u};
    auto P = [&](double x, double y) { return bp.P(x, y); };
    CRingArray rings;
    ThreeRings(bp, rings);
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    const double k = op.GetKeyMoveDist();
    ASSERT_GT(k, 0);

    // An arrow key with nothing selected records a step and changes nothing.
    CRingArray before;
    op.GetCurrRingArray(before);
    // The step is recorded before it is known whether anything moves, so CanBeUndo becomes 1 even
    // with an empty selection.
    op.OnKeyDown(view, VK_RIGHT, 0);
    EXPECT_EQ(op.CanBeUndo(), 1);
    ExpectNear(op.Rings().GetFigure(0, 1).pt[0], before.GetFigure(0, 1).pt[0], "nothing selected");

    // The middle knot of the Bezier pair and the first knot of the closed square: handles move along.
    op.ResetSlctKnots(tagKNOTPOINT{P(20, 0), 0, 1, KNOT_START}, 0);
    op.ResetSlctKnots(tagKNOTPOINT{P(0, 30), 1, 0, KNOT_START}, MK_SHIFT);
    // A nudge takes the handles along with the knot, unlike a knot drag with the mouse, which
    // leaves them where they are. The checks for pt[2] of figure 0 and pt[1] of figure 1 hold this
    // difference.
    op.OnKeyDown(view, VK_RIGHT, 0);
    const CDPoint dx(k, 0);
    ExpectNear(op.Rings().GetFigure(0, 0).pt[3], P(20, 0) + dx, "end before the knot");
    ExpectNear(op.Rings().GetFigure(0, 0).pt[2], P(10, 10) + dx, "handle before the knot");
    ExpectNear(op.Rings().GetFigure(0, 1).pt[0], P(20, 0) + dx, "start after the knot");
    ExpectNear(op.Rings().GetFigure(0, 1).pt[1], P(30, -10) + dx, "handle after the knot");
    ExpectNear(op.Rings().GetFigure(1, 0).pt[0], P(0, 30) + dx, "closed start");
    // In the closed square the first start and the last end are one knot. If just the start moved,
    // the ring would open at this place.
    ExpectNear(op.Rings().GetFigure(1, 3).pt[3], P(0, 30) + dx, "closed last end");
    ExpectNear(op.Rings().GetFigure(1, 0).pt[3], P(10, 30), "closed far end");

    // A body point of a line without Shift: the line becomes a Bezier through the moved point.
    op.ResetSlctKnots(tagKNOTPOINT{P(5, 60), 2, 0, KNOT_BODY}, 0);
    op.OnKeyDown(view, VK_DOWN, 0);
    tagFIGURE bent = op.Rings().GetFigure(2, 0);
    EXPECT_EQ(bent.type, FIG_BEZIER);
    CDPoint foot;
    EXPECT_LT(GetDistPtToSpline(P(5, 60) + CDPoint(0, k), bent.pt, foot), k * 0.01);
    // The selection stores the position of the point. It has to move along, or a second nudge
    // would start again from the old place.
    ExpectNear(op.GetSlctKnot(0).pt, P(5, 60) + CDPoint(0, k), "record follows");
    ExpectNear(bent.pt[0], P(0, 60), "ends stay");

    // With Shift, a body point of the last figure of an open ring moves it with the figure before it and
    // no figure of another ring.
    op.GetCurrRingArray(before);
    op.ResetSlctKnots(tagKNOTPOINT{P(15, 60), 2, 1, KNOT_BODY}, 0);
    // A key event carries no Shift flag of its own, so the state of the key is set through the
    // scripted user. It is released right after the nudge, so that later key presses in this test
    // are not affected.
    winport::user::SetKeyState(VK_SHIFT, true);
    op.OnKeyDown(view, VK_UP, 0);
    winport::user::SetKeyState(VK_SHIFT, false);
    // Page y grows downwards: VK_UP gives minus k, and VK_DOWN above gave plus k.
    const CDPoint dy(0, -k);
    ExpectNear(op.Rings().GetFigure(2, 1).pt[0], P(10, 60) + dy, "figure start");
    ExpectNear(op.Rings().GetFigure(2, 1).pt[3], P(20, 60) + dy, "figure end");
    ExpectNear(op.Rings().GetFigure(2, 0).pt[3], P(10, 60) + dy, "previous end");
    // Figure 0 was turned into a Bezier by the nudge above, so it now has a real handle before the
    // shared knot, and that handle moves along with the end.
    ExpectNear(op.Rings().GetFigure(2, 0).pt[2], before.GetFigure(2, 0).pt[2] + dy, "previous handle");
    ExpectNear(op.Rings().GetFigure(1, 0).pt[0], before.GetFigure(1, 0).pt[0], "other ring");
    ExpectNear(op.GetSlctKnot(0).pt, P(15, 60) + dy, "record follows");

    // Each nudge is its own undo step.
    op.DoUndo();
    // One undo takes back the last nudge and not the earlier ones, so the knot returns to (10,60).
    ExpectNear(op.Rings().GetFigure(2, 1).pt[0], P(10, 60), "undone");
    op.DropElement();
}

TEST_F(KnotEditTest, RingMoveMovesOnlyTheGrabbedRing) {
    const double u = d;
    CRingArray rings;
    rings.AddLine(mid, mid + CDPoint(20 * u, 0));
    AddPolyline(rings, {mid + CDPoint(0, 10 * u), mid + CDPoint(20 * u, 10 * u), mid + CDPoint(20 * u, 20 * u)});
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    op.SetCurrMoveStatus(KNOTEDIT_MODE_RING);
    const CDPoint at = mid + CDPoint(10 * u, 10 * u);
    op.OnLButtonDown(view, MK_LBUTTON, at);
    // Two moves show how the offset is counted. After (2,0) and then (2,3) from the press the ring
    // must be off by (2,3). Adding the full offset at every move would give (4,3).
    op.OnMouseMove(view, MK_LBUTTON, at + CDPoint(2 * u, 0));
    op.OnMouseMove(view, MK_LBUTTON, at + CDPoint(2 * u, 3 * u));
    op.OnLButtonUp(view, 0, at + CDPoint(2 * u, 3 * u));
    const CDPoint o(2 * u, 3 * u);
    ExpectNear(op.Rings().GetFigure(1, 0).pt[0], mid + CDPoint(0, 10 * u) + o, "ring 1 start");
    ExpectNear(op.Rings().GetFigure(1, 1).pt[3], mid + CDPoint(20 * u, 20 * u) + o, "ring 1 end");
    ExpectNear(op.Rings().GetFigure(0, 0).pt[0], mid, "ring 0");
    // The whole drag is one undo step, although it consisted of two mouse moves.
    op.DoUndo();
    ExpectNear(op.Rings().GetFigure(1, 0).pt[0], mid + CDPoint(0, 10 * u), "undone");
    op.DropElement();
}

TEST_F(KnotEditTest, ReshapingThroughAPoint) {
    tagFIGURE line{};
    line.type = FIG_LINE;
    line.pt[0] = CDPoint(0, 0);
    line.pt[1] = CDPoint(0, 0);
    line.pt[2] = CDPoint(10, 0);
    line.pt[3] = CDPoint(10, 0);
    // At the ends the curve always passes through its end points, and the weights of the two
    // handles go to zero, so no handle position could reach p. Values this close to an end or
    // outside 0 to 1 are therefore expected to leave the line as it is.
    for (double t : {0.0, 1.0, 0.000005, 0.999995, -0.5, 1.5}) {
        tagFIGURE f = line;
        CDPoint p(5, 5);
        CKnotEditOperator::MoveFigToPassPoint(f, p, t);
        EXPECT_EQ(f.type, FIG_LINE) << t;
        ExpectNear(f.pt[1], line.pt[1], "left as it was");
    }
    for (double t : {0.25, 0.5, 0.8}) {
        tagFIGURE f = line;
        CDPoint p(4, 3);
        CKnotEditOperator::MoveFigToPassPoint(f, p, t);
        ASSERT_EQ(f.type, FIG_BEZIER);
        // The cubic passes through p at t.
        const double s = 1 - t;
        // Evaluates the cubic from its four points with the Bernstein weights. For t = 0.25 these
        // are 27/64, 27/64, 9/64 and 1/64, which add up to 1. Checking the point this way leaves
        // the choice of the two handles open.
        const CDPoint at = f.pt[0] * (s * s * s) + f.pt[1] * (3 * s * s * t) + f.pt[2] * (3 * s * t * t) +
                           f.pt[3] * (t * t * t);
        ExpectNear(at, p, "through p");
    }
}

TEST_F(KnotEditTest, ProjectionOntoGuideLines) {
    const double u = d;
    const double snap = view->GetSnapDist();
    ASSERT_GT(snap, 0);
    // A horizontal guide a little above the press point, and a closed square whose first knot is picked.
    const CDPoint s = mid + CDPoint(0, 40 * u);
    // Half the snap distance away from the press point, so the guide line is within reach.
    const double guideY = mid.y + snap / 2;
    doc->m_HintLineSet.AddNewHintLine(guideY, 1, 0);
    // The one guide is horizontal and offers a y value. Status 0 uses just x and finds nothing to
    // project onto, status 1 uses y, and status 2 uses both, so the last two move the knot.
    struct Case {
        int status;
        int moved;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const Case& c : cases) {
        CRingArray rings;
        AddPolyline(rings, {s, s + CDPoint(10 * u, 0), s + CDPoint(10 * u, 10 * u), s + CDPoint(0, 10 * u), s});
        OpenKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        op.ResetSlctKnots(tagKNOTPOINT{s, 0, 0, KNOT_START}, 0);
        op.SetCurrMoveStatus(KNOTEDIT_MODE_PROJECT);
        op.SetCurrProjectStatus(c.status);
        // The press chooses the guide line and not the knot. The picked knot lies 40 handle sizes
        // away and is moved by its selection record.
        op.OnLButtonDown(view, MK_LBUTTON, mid);
        op.OnLButtonUp(view, 0, mid);
        const CDPoint want = c.moved ? CDPoint(s.x, guideY) : s;
        ExpectNear(op.Rings().GetFigure(0, 0).pt[0], want, "projected start");
        // The ring stays closed and the projection is one undo step.
        ExpectNear(op.Rings().GetFigure(0, 3).pt[3], want, "closing end follows");
        // Status 0 moves nothing and must not record a step either, so the expected count equals
        // the moved column.
        EXPECT_EQ(op.CanBeUndo(), c.moved) << c.status;
        if (c.moved) {
            op.DoUndo();
            ExpectNear(op.Rings().GetFigure(0, 0).pt[0], s, "undone");
        }
        op.DropElement();
    }
    // GetProjectPt takes from the second point the x in mode 0, the y in mode 1 and both in mode
    // 2. For another mode such as 5 the first point comes back unchanged.
    struct Mode {
        int mode;
        CDPoint want;
    } modes[] = {{0, CDPoint(7, 2)}, {1, CDPoint(1, 9)}, {2, CDPoint(7, 9)}, {5, CDPoint(1, 2)}};
    for (const Mode& m : modes)
        ExpectNear(CKnotEditOperator::GetProjectPt(CDPoint(1, 2), m.mode, CDPoint(7, 9)), m.want, "mode");
}

TEST_F(KnotEditTest, SelectionRecordsOfVanishedFiguresAreSkipped) {
    const double u = d;
    CRingArray rings;
    AddPolyline(rings, {mid, mid + CDPoint(10 * u, 0), mid + CDPoint(20 * u, 0)});
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    // The ring has the figures 0 and 1, so a record with figure 7 names nothing. Such a record can
    // be left over when figures disappear, and the key handler has to skip it before it uses the
    // index.
    op.ResetSlctKnots(tagKNOTPOINT{mid + CDPoint(5 * u, 0), 0, 7, KNOT_BODY}, 0);
    op.OnKeyDown(view, VK_RIGHT, 0); // a record naming no figure: nothing happens, no crash
    ExpectNear(op.Rings().GetFigure(0, 0).pt[3], mid + CDPoint(10 * u, 0), "untouched");
    op.DropElement();
}


// ---- command availability and the rebuild pattern

TEST_F(KnotEditTest, CommandAvailabilityAsATable) {
    const double u = d;
    auto P = [&](double x, double y) { return mid + CDPoint(x * u, y * u); };
    // Rings 0..2: open polylines of two lines; ring 3: a closed triangle.
    CRingArray rings;
    for (int r = 0; r < 3; ++r)
        AddPolyline(rings, {P(0, 10 * r), P(10, 10 * r), P(20, 10 * r)});
    AddPolyline(rings, {P(0, 40), P(10, 40), P(0, 50), P(0, 40)});
    const tagKNOTPOINT none{CDPoint(), -1, -1, KNOT_NONE};
    // All records share one position, because the availability of a command is expected to follow
    // from ring, figure and kind.
    auto K = [&](int r, int f, int kind) { return tagKNOTPOINT{P(0, 0), r, f, kind}; };
    struct Case {
        const char* name;
        std::vector<tagKNOTPOINT> picks; // added with Shift after the first
        tagKNOTPOINT down;
        // How the columns follow from the picks: zoom needs more than one knot, join wants exactly
        // two open ends and refuses three, extend wants a single pick on an open ring, and setting
        // the start wants a knot of a closed ring.
        int split, zoom, del, join, extend, cut, autoClose, setStart;
    } cases[] = {
        {"one knot on the last figure", {K(0, 1, KNOT_START)}, none, 1, 0, 1, 0, 1, 1, 1, 0},
        {"knots in two rings", {K(0, 1, KNOT_START), K(1, 1, KNOT_START)}, none, 1, 1, 1, 0, 0, 0, 1, 0},
        {"body point only", {K(0, 0, KNOT_BODY)}, none, 1, 0, 0, 0, 1, 1, 1, 0},
        {"body point with a press", {K(0, 1, KNOT_BODY)}, K(0, 1, KNOT_BODY), 1, 0, 1, 0, 1, 1, 1, 0},
        {"both ends of one open ring", {K(0, 0, KNOT_START), K(0, 1, KNOT_END)}, none, 1, 1, 1, 1, 0, 0, 1, 0},
        {"ends of three open rings",
         {K(0, 0, KNOT_START), K(1, 1, KNOT_END), K(2, 0, KNOT_START)},
         none, 1, 1, 1, 0, 0, 0, 1, 0},
        {"closed ring knot", {K(3, 1, KNOT_START)}, K(3, 1, KNOT_START), 1, 0, 1, 0, 0, 1, 0, 1},
        {"record of a vanished figure", {K(0, 9, KNOT_BODY)}, none, 0, 0, 0, 0, 0, 0, 0, 0},
        {"nothing", {}, none, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OpenKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        for (size_t i = 0; i < c.picks.size(); ++i)
            op.ResetSlctKnots(c.picks[i], i ? MK_SHIFT : 0);
        // Some answers depend on the pressed knot as well: the body point can be deleted in the
        // row with a press and not in the row without one.
        op.SetDownKnot(c.down);
        EXPECT_EQ(op.CanbeSplit() != 0, c.split != 0) << c.name;
        // Adding a knot and splitting share one rule, as do aligning and zooming below, so the
        // table carries one column for each pair.
        EXPECT_EQ(op.CanbeAddKnot(), op.CanbeSplit()) << c.name;
        EXPECT_EQ(op.CanbeZoom() != 0, c.zoom != 0) << c.name;
        EXPECT_EQ(op.CanbeAlign(), op.CanbeZoom()) << c.name;
        EXPECT_EQ(op.CanbeDeleteKnot() != 0, c.del != 0) << c.name;
        EXPECT_EQ(op.CanbeJoin() != 0, c.join != 0) << c.name;
        EXPECT_EQ(op.CanbeExtend() != 0, c.extend != 0) << c.name;
        EXPECT_EQ(op.CanbeCut() != 0, c.cut != 0) << c.name;
        EXPECT_EQ(op.CanbeAutoClose() != 0, c.autoClose != 0) << c.name;
        EXPECT_EQ(op.CanbeSetStart() != 0, c.setStart != 0) << c.name;
        EXPECT_EQ(op.CanbeCurve() != 0, c.split != 0) << c.name; // all figures are lines
        EXPECT_EQ(op.CanbeLine(), 0) << c.name;
        EXPECT_EQ(op.CanbeAutoDelete() + op.CanbeGetSubPath(), 0) << c.name;
        op.DropElement();
    }
    OpenKnotEdit op(view, 41300);
    for (int status : {-3, 0, 1, 2, 7}) {
        op.SetSmoothStatus(status);
        EXPECT_EQ(op.GetSmoothStatus(), std::clamp(status, 0, 2));
        // The three answers add up to 2 for each status, which means that one of the three
        // commands is off, and the values outside the range behave like the limits they are
        // brought to.
        EXPECT_EQ(op.CanbeSharp() + op.CanbeSmooth() + op.CanbeSymmetry(), 2) << status;
    }
}

TEST_F(KnotEditTest, RebuildKeepsRingAttributesAndIsOneUndoStep) {
    const double u = d;
    CRingArray rings;
    AddPolyline(rings, {mid, mid + CDPoint(10 * u, 0), mid + CDPoint(20 * u, 0)});
    rings.AddLine(mid + CDPoint(0, 10 * u), mid + CDPoint(20 * u, 10 * u));
    rings.AddLine(mid + CDPoint(0, 20 * u), mid + CDPoint(20 * u, 20 * u));
    // Three different attributes make it possible to tell afterwards which old ring each new ring
    // came from.
    rings.SetRingAttr(0, 3);
    rings.SetRingAttr(1, 5);
    rings.SetRingAttr(2, 7);
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    op.ResetSlctKnots(tagKNOTPOINT{mid, 0, 0, KNOT_START}, 0);
    // Ring 0 splits into its two figures, ring 1 disappears, ring 2 is kept.
    op.RebuildRings(
        [](int ring, CFigureArray& figures, CRingArray& out) {
            // A callback that returns 1 has dealt with the ring: what it added to out takes its
            // place, and if it added nothing the ring disappears. A return of 0 keeps the ring as
            // it is.
            if (ring == 0) {
                for (INT_PTR i = 0; i < figures.GetSizes(); ++i) {
                    CFigureArray one;
                    one.Add(figures.GetAt((int)i));
                    out.AddNewRing(one);
                }
                return 1;
            }
            return ring == 1 ? 1 : 0;
        },
        1);
    // Ring 0 gives two rings, ring 1 none and ring 2 itself, so there are three again. The count
    // alone would not show the change; the attributes 3, 3, 7 do, and both parts of ring 0 inherit
    // its 3.
    ASSERT_EQ(op.Rings().GetRingNumbers(), 3);
    EXPECT_EQ(op.Rings().GetRingAttr(0), 3);
    EXPECT_EQ(op.Rings().GetRingAttr(1), 3);
    EXPECT_EQ(op.Rings().GetRingAttr(2), 7);
    // The ring and figure indices in the old records no longer fit the rebuilt rings, so the
    // selection has to go.
    EXPECT_EQ(op.GetSlctKnotCount(), 0);
    op.DoUndo();
    ASSERT_EQ(op.Rings().GetRingNumbers(), 3);
    EXPECT_EQ(op.Rings().GetRingAttr(1), 5);
    EXPECT_EQ(op.Rings().GetRingFigureNumber(0), 2);
    op.DropElement();
}


// ---- drawing

// The view's pixels around a point, read through its client DC.
struct PixelWindow {
    CPoint c;
    int half;
    std::vector<COLORREF> px;
    // Clears the old pixels first, so one window can be read again and again. The pixels are
    // stored row by row from the upper left, the order in which MarkShape turns an index back into
    // an offset.
    void Read(CZoom2DView* view) {
        CClientDC dc(view);
        px.clear();
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x)
                px.push_back(dc.GetPixel(c.x + x, c.y + y));
    }
};

// How the mark at a knot looks: 'O' large circle, 'o' small circle, '#' square, '.' nothing; and
// whether it shows the pure colour over what was there.
char MarkShape(const PixelWindow& before, const PixelWindow& after, COLORREF* colour) {
    int extent = 0, corners = 0, changed = 0;
    const int w = 2 * before.half + 1;
    for (int i = 0; i < (int)before.px.size(); ++i) {
        if (before.px[i] == after.px[i])
            continue;
        // The index gives the offset from the middle of the window. With half = 12 and w = 25,
        // index 312 is column 12 and row 12, which is the offset (0,0).
        const int dx = i % w - before.half, dy = i / w - before.half;
        ++changed;
        extent = std::max({extent, std::abs(dx), std::abs(dy)});
        // Counts changed pixels that are at least 3 away from the middle in both directions. A
        // small square has its corners there, while a circle of the same size cuts them off and
        // leaves few.
        corners += std::abs(dx) >= 3 && std::abs(dy) >= 3;
        // The marks are drawn by XOR, so before XOR after gives the value that was drawn. The mask
        // drops the byte above the three colour components. If several pixels differ, the last one
        // stays in colour.
        if (colour)
            *colour = (before.px[i] ^ after.px[i]) & 0xFFFFFF;
    }
    if (!changed)
        return '.';
    // The size is tested before the corners, because a large circle also has many pixels that
    // count as corners.
    if (extent >= 7)
        return 'O';
    return corners >= 8 ? '#' : 'o';
}

TEST_F(KnotEditTest, KnotMarksShapesAndColours) {
    const double u = d;
    CDrawOutput* out = view->GetDrawOutput();
    // The thresholds in MarkShape are pixel numbers and fit a handle of 8 pixels. At another size
    // the shapes would be misread, so the test stops here.
    ASSERT_EQ(out->PPtoCP(u), 8);
    auto P = [&](double x, double y) { return mid + CDPoint(x * u, y * u); };
    const COLORREF bg = view->GetBkGroundColor();
    struct Case {
        const char* name;
        std::vector<CDPoint> pts;
        std::string shapes; // one per knot in order
    } cases[] = {
        {"open ring of three lines", {P(0, 0), P(5, 0), P(10, 0), P(15, 0)}, "O##o"},
        {"closed ring", {P(0, 0), P(5, 0), P(5, 5), P(0, 0)}, "O##"},
    };
    for (const Case& c : cases) {
        CRingArray rings;
        AddPolyline(rings, c.pts);
        OpenKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        std::vector<PixelWindow> before;
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            // The windows reach 12 pixels to each side. Knots are at least 5 * 8 = 40 pixels
            // apart, so no window catches the mark of a neighbour.
            before.push_back(PixelWindow{out->PPtoCP(c.pts[i]), 12, {}});
            before.back().Read(view);
        }
        CClientDC dc(view);
        op.DrawKnotPoint(&dc);
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            PixelWindow after = before[i];
            after.Read(view);
            COLORREF shown = 0;
            EXPECT_EQ(MarkShape(before[i], after, &shown), c.shapes[i]) << c.name << " knot " << i;
            // On a background pixel this value gives pure blue, since bg XOR (bg XOR blue) = blue.
            // The mark therefore shows its colour whatever the background is.
            EXPECT_EQ(shown, (bg ^ RGB(0, 0, 255)) & 0xFFFFFF) << c.name << " knot " << i;
        }
        // Drawn again the marks are gone.
        op.DrawKnotPoint(&dc);
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            PixelWindow after = before[i];
            after.Read(view);
            EXPECT_EQ(after.px, before[i].px) << c.name << " knot " << i;
        }
        // A selected knot keeps its shape and turns red.
        op.ResetSlctKnots(tagKNOTPOINT{c.pts[1], 0, 1, KNOT_START}, 0);
        op.DrawKnotPoint(&dc);
        PixelWindow after = before[1];
        after.Read(view);
        COLORREF shown = 0;
        EXPECT_EQ(MarkShape(before[1], after, &shown), '#') << c.name;
        EXPECT_EQ(shown, (bg ^ RGB(255, 0, 0)) & 0xFFFFFF) << c.name;
        // The red mark is drawn a second time to remove it, so the next row starts its windows on
        // a clean view.
        op.DrawKnotPoint(&dc);
        op.DropElement();
    }
}

TEST_F(KnotEditTest, EveryPictureDrawnTwiceLeavesTheViewAsItWas) {
    const double u = d;
    CDPointArray bz;
    for (CDPoint p : {mid, mid + CDPoint(5 * u, 10 * u), mid + CDPoint(15 * u, 10 * u), mid + CDPoint(20 * u, 0)})
        bz.Add(p);
    CRingArray rings;
    rings.AddBezier(bz);
    AddPolyline(rings, {mid + CDPoint(0, 20 * u), mid + CDPoint(10 * u, 20 * u), mid + CDPoint(20 * u, 20 * u)});
    OpenKnotEdit op(view, 41300);
    op.TakeUpRings(rings);
    op.ResetSlctKnots(tagKNOTPOINT{mid, 0, 0, KNOT_START}, 0);
    CDrawOutput* out = view->GetDrawOutput();
    PixelWindow win{out->PPtoCP(mid + CDPoint(10 * u, 10 * u)), 120, {}};
    win.Read(view);
    const std::vector<COLORREF> clean = win.px;
    CClientDC dc(view);
    // Each entry is called twice in the same way. The second call has to remove exactly what the
    // first one drew, which is the rule that all the drawing of the editor rests on.
    const std::vector<std::pair<const char*, std::function<void()>>> pictures = {
        {"OnDraw", [&] { op.OnDraw(&dc); }},
        {"hover highlight", [&] { op.DrawRelativeFigs(&dc, 0, -1, 0, -1, 0); }},
        {"drag preview", [&] { op.DrawRelativeFigs(&dc, 1, 0, 1, -1, 1); }},
        {"ring marks", [&] { op.DrawRingKnotPoint(&dc, 1); }},
    };
    for (const auto& [name, draw] : pictures) {
        draw();
        win.Read(view);
        // Shows that something was drawn at all; otherwise the comparison after the second call
        // would hold for an empty picture too.
        EXPECT_NE(win.px, clean) << name;
        draw();
        win.Read(view);
        EXPECT_EQ(win.px, clean) << name;
    }
    // The hover highlight of a Bezier: half-size squares at both control points.
    PixelWindow ctrl{out->PPtoCP(mid + CDPoint(5 * u, 10 * u)), 8, {}};
    ctrl.Read(view);
    op.DrawRelativeFigs(&dc, 0, -1, 0, -1, 0);
    PixelWindow shown = ctrl;
    shown.Read(view);
    auto changed = [&](int dx, int dy) {
        // The window has 2 * 8 + 1 = 17 columns, so the offset (2,2) is index 10 * 17 + 10 = 180.
        const int i = (dy + 8) * 17 + dx + 8;
        return ctrl.px[i] != shown.px[i];
    };
    // The four corners of a square of side 4 are drawn; the sides of a full-size mark (8) are not.
    for (auto [dx, dy] : {std::pair{2, 2}, {2, -2}, {-2, 2}, {-2, -2}})
        EXPECT_TRUE(changed(dx, dy)) << dx << "," << dy;
    EXPECT_FALSE(changed(4, 0));
    EXPECT_FALSE(changed(-4, 0));
    op.DrawRelativeFigs(&dc, 0, -1, 0, -1, 0);
    // After the end a repaint draws nothing of the editor.
    op.EndOperator(0);
    // The end of the edit may itself have changed the view, so the comparison needs a fresh
    // reading and cannot use clean.
    win.Read(view);
    const std::vector<COLORREF> ended = win.px;
    op.OnDraw(&dc);
    win.Read(view);
    EXPECT_EQ(win.px, ended);
}


// Counts the mark and handle drawing calls.
class CountingKnotEdit : public OpenKnotEdit {
public:
    using OpenKnotEdit::OpenKnotEdit;
    // The overrides count and then draw as usual. The test sets the counter back to zero when the
    // part it wants to measure begins.
    int calls = 0;
    void DrawUnSelEnd(CDC* dc, CDRect clip, CDPoint p, int shape) override {
        ++calls;
        OpenKnotEdit::DrawUnSelEnd(dc, clip, p, shape);
    }
    void DrawSelPoint(CDC* dc, CDRect clip, CDPoint p, double size, int shape) override {
        ++calls;
        OpenKnotEdit::DrawSelPoint(dc, clip, p, size, shape);
    }
    void DrawKnotPoint(CDC* dc) override {
        ++calls;
        OpenKnotEdit::DrawKnotPoint(dc);
    }
};

TEST_F(KnotEditTest, DragStepDrawsTheSameWhateverTheElementSize) {
    const double u = d;
    std::vector<int> counts;
    // A very small and a very large element go through the same drag. Counting calls instead of
    // measuring time gives the same answer on any machine.
    for (int figures : {3, 50000}) {
        std::vector<CDPoint> pts;
        // The points alternate between two columns and go down five handle sizes after each pair:
        // (0,0), (5,0), (0,5), (5,5). The surroundings of the dragged knot pts[1] are the same for
        // both sizes.
        for (int i = 0; i <= figures; ++i)
            pts.push_back(mid + CDPoint(5 * u * (i % 2), 5 * u * (i / 2)));
        CRingArray rings;
        AddPolyline(rings, pts);
        CountingKnotEdit op(view, 41300);
        op.TakeUpRings(rings);
        const CDPoint knot = pts[1];
        op.OnMouseMove(view, 0, knot); // hover over the knot
        op.OnLButtonDown(view, MK_LBUTTON, knot);
        // Set back after the press, because taking hold of the knot may draw more than a single
        // drag step does.
        op.calls = 0;
        op.OnMouseMove(view, MK_LBUTTON, knot + CDPoint(u, u));
        counts.push_back(op.calls);
        ExpectNear(op.Rings().GetFigure(0, 1).pt[0], knot + CDPoint(u, u), "dragged");
        op.OnLButtonUp(view, 0, knot + CDPoint(u, u));
        op.DropElement();
    }
    // Equal counts of zero would say nothing, so the first count has to be positive. The second
    // check then shows that the work per mouse move does not grow from 3 to 50000 figures.
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[0], counts[1]);
}

} // namespace
