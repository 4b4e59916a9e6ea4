// The selection tool through a real edit view and element set in the design host: gestures by the
// handles the view's hit test reports, the arrow-key loop and the hover highlights.
#include "designhost.h"
#include "drawoutput.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "slctrectoperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives a selection operator by calling its mouse and key handlers directly, against a document
// and view that a hosted application opens afresh for each test. The fixture builds elements
// straight into the document's element set, asks the view's hit test where to press, and replays
// press, move and release. Results are read back from the document as element extents, selection
// and undo step count, so a test checks the effect of a gesture and not the operator's internals.
// The exception is a thin subclass that exposes the operator's hover flags and rectangle list.
// Elements must be added and selected before a gesture, because the hit test answers for the
// current document state.
class OpenSlctRect : public CSlctRectOperator {
public:
    using CSlctRectOperator::CSlctRectOperator;
    // Sums the flags, so the result equals the number of highlighted rectangles as long as each
    // flag is 0 or 1.
    int HoverDrawn() const {
        int n = 0;
        for (int i = 0; i < m_hoverFlags.GetSize(); ++i)
            n += m_hoverFlags[i];
        return n;
    }
    int RectCount() const { return (int)m_slctRects.GetSize(); }
};

class SlctRectTest : public ::testing::Test {
protected:
    // An ASSERT that fails here returns early and the test body is skipped, but gtest still runs
    // TearDown.
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("slctrect-test-XXXXXX");
        // mkdtemp writes the final directory name over the X characters in place, so tmpl may be
        // copied to m_native only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        // Read before the program folder is redirected below; afterwards the call would no longer
        // lead to the built resource library.
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        // Loading comes after the folder switch and the copy, so the library file is already in
        // its place when the loader runs.
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, m_app.GetHostFrame()->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        const CDRect r = view->GetClientPageRect();
        // Tests place everything relative to this page centre, which keeps them independent of
        // page size and origin.
        mid = CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        d = view->GetDrawOutput()->GetHandleSize();
        // Find steps by a quarter of d, so a zero here would make its loops run forever.
        ASSERT_GT(d, 0);
    }
    // Undoes SetUp in reverse: the application closes first, then the resource library and folder
    // override are reset, and the directory is deleted last.
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    // Stores the rings as a graph, then registers that graph as an element. The returned element
    // id, not the graph index, is what selection and extent calls take. No undo step is recorded,
    // so Steps() still reads 0 after the setup.
    int AddRings(CRingArray& rings) {
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        CEleSet& set = doc->m_EleSet;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        return set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
    }
    // Point a is the top left corner, since y grows downwards. It is listed again at the end to
    // close the outline.
    int AddBox(CDPoint a, double w, double h) {
        CRingArray rings;
        CDPointArray pts;
        for (CDPoint p : {a, a + CDPoint(w, 0), a + CDPoint(w, h), a + CDPoint(0, h), a})
            pts.Add(p);
        rings.AddPolyline(pts);
        return AddRings(rings);
    }
    // A point where the view's hit test reports code, searched on a fine grid around the rectangle.
    bool Find(int code, CDRect r, CDPoint& at) {
        r.NormalizeRect();
        // With d = 4 the step is 1 and the margin 8, so a 120 by 60 box is probed at 137 by 77
        // points. The scan goes row by row from the top left and stops at the first match, which
        // therefore lies on the rim of the matching zone and not at its centre. When nothing
        // matches, at keeps its old value.
        const double step = d / 4;
        for (double y = r.top - 2 * d; y <= r.bottom + 2 * d; y += step)
            for (double x = r.left - 2 * d; x <= r.right + 2 * d; x += step) {
                CDRect out;
                int id = -1;
                if (view->GetCursorPosition(CDPoint(x, y), out, id) == code) {
                    at = CDPoint(x, y);
                    return true;
                }
            }
        return false;
    }
    // Equal end points give a plain click without any move. The button flag accompanies the press
    // and the moves but not the release, as in real Windows mouse messages.
    void Drag(COperator& op, CDPoint from, CDPoint to, UINT keys = 0) {
        op.OnLButtonDown(view, MK_LBUTTON | keys, from);
        if (from.x != to.x || from.y != to.y) {
            // The halfway move makes the tool update twice, so offsets added up wrongly between
            // moves would show in the final position.
            op.OnMouseMove(view, MK_LBUTTON | keys, from + (to - from) * 0.5);
            op.OnMouseMove(view, MK_LBUTTON | keys, to);
        }
        op.OnLButtonUp(view, keys, to);
    }
    // The element as drawn: a drag moves or stretches the drawing's own edges to the pointer.
    CDRect Rect(int id) {
        CDRect r = doc->m_EleSet.GetEleExtent(id);
        r.NormalizeRect();
        return r;
    }
    int Steps() { return doc->m_UndoRedo.GetStepNumber(); }

    std::string m_native;
    CDesignHostApp m_app;
    // Both pointers are borrowed from the running application and are never deleted here.
    CEdit2DDoc* doc = nullptr;
    CEdit2DView* view = nullptr;
    CDPoint mid;
    double d = 0;
};

// Takes width and height, not right and bottom. The checks are EXPECTs, so one call reports every
// side that is off, labelled with name.
void ExpectRect(const CDRect& r, double l, double t, double w, double h, const char* name) {
    EXPECT_NEAR(r.left, l, 1e-4) << name;
    EXPECT_NEAR(r.top, t, 1e-4) << name;
    EXPECT_NEAR(r.Width(), w, 1e-4) << name;
    EXPECT_NEAR(r.Height(), h, 1e-4) << name;
}

TEST_F(SlctRectTest, ClicksSelectThroughTheViewWithoutAnUndoStep) {
    const int a = AddBox(mid - CDPoint(90, 30), 80, 60);
    const int b = AddBox(mid + CDPoint(10, -30), 80, 60);
    CRingArray inner;
    // This line lies inside box a, so a click on it falls within a's selection frame and yet hits
    // another element.
    inner.AddLine(mid + CDPoint(-70, -10), mid + CDPoint(-30, -10));
    const int c = AddRings(inner);
    doc->m_EleSet.AppendNewSelEleID(a);
    OpenSlctRect op(view, 0);
    // A click inside the frame re-selects what is under it.
    Drag(op, mid + CDPoint(-50, -10), mid + CDPoint(-50, -10));
    EXPECT_TRUE(doc->m_EleSet.IsEleSelected(c));
    EXPECT_FALSE(doc->m_EleSet.IsEleSelected(a));
    ExpectRect(Rect(a), mid.x - 90, mid.y - 30, 80, 60, "click inside");
    // A click on nothing clears the selection.
    Drag(op, mid + CDPoint(0, 50), mid + CDPoint(0, 50));
    EXPECT_EQ(doc->m_EleSet.GetSelEleNumbers(), 0);
    EXPECT_EQ(Steps(), 0);
    // A rubber band over b alone selects it.
    Drag(op, mid + CDPoint(5, -35), mid + CDPoint(95, 35));
    EXPECT_EQ(doc->m_EleSet.GetSelEleNumbers(), 1);
    EXPECT_TRUE(doc->m_EleSet.IsEleSelected(b));
    EXPECT_EQ(Steps(), 0);
}

// Each row drags a selected 120 by 60 box. For the corner, an offset of (120, 12) means factors of
// 2 in x and 1.2 in y: the proportional case applies 2 to both and gives 240 by 120, while Shift
// keeps them apart and gives 240 by 72. Edge rows include an offset across the edge that must have
// no effect.
TEST_F(SlctRectTest, GesturesAsATable) {
    struct Case {
        const char* name;
        int code;         // hit code where the press goes; 1 inside
        CDPoint offset;   // drag from the press point
        UINT keys;
        double l, t, w, h; // box afterwards relative to its start (l, t offsets)
    } cases[] = {
        {"move inside", 1, {30, 18}, 0, 30, 18, 120, 60},
        {"shift move, more x: horizontal", 1, {36, 12}, MK_SHIFT, 36, 0, 120, 60},
        {"shift move, tie: vertical", 1, {24, 24}, MK_SHIFT, 0, 24, 120, 60},
        {"corner keeps proportions", 8, {120, 12}, 0, 0, 0, 240, 120},
        {"corner with shift stretches freely", 8, {120, 12}, MK_SHIFT, 0, 0, 240, 72},
        {"right edge stretches x", 7, {60, 42}, 0, 0, 0, 180, 60},
        {"bottom edge stretches y", 12, {42, 30}, 0, 0, 0, 120, 90},
    };
    for (const Case& c : cases) {
        // Clearing elements and undo history lets every row expect exactly one step, whatever ran
        // before it.
        doc->m_EleSet.RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        const int id = AddBox(mid - CDPoint(60, 30), 120, 60);
        doc->m_EleSet.AppendNewSelEleID(id);
        const CDRect before = Rect(id);
        CDPoint at = mid + CDPoint(10, 5);
        if (c.code != 1) {
            // Corners and edges by the frame part the view reports at the rectangle's own corner.
            CDRect out;
            int key = -1;
            const CDPoint probe = c.code == 8 ? CDPoint(before.right, before.bottom)
                                  : c.code == 7 ? CDPoint(before.right, (before.top + before.bottom) / 2)
                                                : CDPoint((before.left + before.right) / 2, before.bottom);
            const int code = view->GetCursorPosition(probe, out, key);
            // The grid search runs only if the direct probe reports another code. A row without a
            // usable point is recorded as failed and skipped, so the remaining rows still run.
            if (code != c.code && !Find(c.code, before, at)) {
                ADD_FAILURE() << c.name << ": no point with code " << c.code;
                continue;
            }
            if (code == c.code)
                at = probe;
        }
        OpenSlctRect op(view, 0);
        Drag(op, at, at + c.offset, c.keys);
        ExpectRect(Rect(id), before.left + c.l, before.top + c.t, c.w, c.h, c.name);
        EXPECT_EQ(Steps(), 1) << c.name;
    }
}

TEST_F(SlctRectTest, CtrlOnAGripCopiesAndCtrlInsideMoves) {
    const int id = AddBox(mid - CDPoint(60, 30), 120, 60);
    doc->m_EleSet.AppendNewSelEleID(id);
    CDPoint grip;
    int code = 0;
    // Any one of these codes will do; the first that the view reports around the box is used.
    for (int g : {5, 9, 11, 13})
        if (Find(g, Rect(id), grip)) {
            code = g;
            break;
        }
    ASSERT_NE(code, 0);
    OpenSlctRect op(view, 0);
    const int count = doc->m_EleSet.GetEleNumber();
    Drag(op, grip, grip + CDPoint(30, 0), MK_CONTROL);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), count + 1);
    ExpectRect(Rect(id), mid.x - 60, mid.y - 30, 120, 60, "source stays");
    EXPECT_EQ(Steps(), 1);
    // Ctrl inside moves the selection (the copy is what is selected now).
    const int elements = doc->m_EleSet.GetEleNumber();
    const int copy = doc->m_EleSet.GetSelEleID(0);
    // The copy's position is measured, not assumed, so the second drag starts from its actual
    // centre.
    const CDRect c0 = Rect(copy);
    const CDPoint inside((c0.left + c0.right) / 2, (c0.top + c0.bottom) / 2);
    Drag(op, inside, inside + CDPoint(0, 7), MK_CONTROL);
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), elements);
    EXPECT_NEAR(Rect(copy).top, c0.top + 7, 1e-6);
    EXPECT_EQ(Steps(), 2);
}

// The line has no horizontal span, so a scale factor taken from its width would divide by zero.
// The test demands finite edges, an unchanged width and a height that follows the pointer.
TEST_F(SlctRectTest, VerticalLineStretchedByACornerStaysFinite) {
    CRingArray rings;
    rings.AddLine(mid - CDPoint(0, 30), mid + CDPoint(0, 30));
    const int id = AddRings(rings);
    doc->m_EleSet.AppendNewSelEleID(id);
    const CDRect before = Rect(id);
    CDPoint at;
    int code = 0;
    for (int g : {8, 2, 4, 6})
        if (Find(g, before, at)) {
            code = g;
            break;
        }
    ASSERT_NE(code, 0);
    OpenSlctRect op(view, 0);
    // Codes 8 and 4 are pulled down and the others up, so the line grows either way: 60 plus 30 is
    // about 90, within the bounds of 75 and 100 below.
    Drag(op, at, at + CDPoint(5, code == 8 || code == 4 ? 30 : -30));
    const CDRect r = Rect(id);
    EXPECT_TRUE(std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom));
    EXPECT_NEAR(r.Width(), before.Width(), 1e-4);
    EXPECT_GT(r.Height(), 75);
    EXPECT_LT(r.Height(), 100);
    EXPECT_EQ(Steps(), 1);
}

TEST_F(SlctRectTest, ArrowKeysMoveOncePerGestureAndEndWithoutTheRelease) {
    const int id = AddBox(mid - CDPoint(60, 30), 120, 60);
    doc->m_EleSet.AppendNewSelEleID(id);
    const double step = view->GetKeyMoveDist();
    ASSERT_GT(step, 0);
    OpenSlctRect op(view, 0);
    // Two repeats, then the release: three steps, one move.
    view->SetFocus();
    // The messages are queued first because OnKeyDown runs its own loop and returns only when the
    // gesture ends. The direct call counts as the first press, which gives two steps right and one
    // down.
    view->PostMessage(WM_KEYDOWN, VK_RIGHT, 0);
    view->PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    view->PostMessage(WM_KEYUP, VK_DOWN, 0);
    op.OnKeyDown(view, VK_RIGHT, 0);
    ExpectRect(Rect(id), mid.x - 60 + 2 * step, mid.y - 30 + step, 120, 60, "repeats and release");
    EXPECT_EQ(Steps(), 1);
    // The focus goes elsewhere without a release: the loop ends with what it took.
    m_app.GetHostFrame()->SetFocus();
    view->PostMessage(WM_KEYDOWN, VK_LEFT, 0);
    op.OnKeyDown(view, VK_LEFT, 0);
    // The direct call and the queued repeat each go one step left, cancelling the two steps right
    // from before; the vertical step remains.
    ExpectRect(Rect(id), mid.x - 60, mid.y - 30 + step, 120, 60, "focus lost");
    EXPECT_EQ(Steps(), 2);
    // Other keys do nothing.
    op.OnKeyDown(view, 'A', 0);
    EXPECT_EQ(Steps(), 2);
}

TEST_F(SlctRectTest, EditViewShowsNoHoverHighlight) {
    const int a = AddBox(mid - CDPoint(90, 30), 80, 60);
    const int b = AddBox(mid + CDPoint(10, -30), 80, 60);
    doc->m_EleSet.AppendNewSelEleID(a);
    doc->m_EleSet.AppendNewSelEleID(b);
    OpenSlctRect op(view, 0);
    CDPoint over = mid + CDPoint(-50, 0);
    op.OnMouseMove(view, 0, over);
    // Two elements are selected, yet the hover pass leaves a single rectangle in the list, and
    // none is flagged as drawn.
    EXPECT_EQ(op.RectCount(), 1);
    EXPECT_EQ(op.HoverDrawn(), 0);
    EXPECT_EQ(op.NeedResetCurrOper(), 1);
    EXPECT_EQ(op.ProcessDeleteKey(), 0);
    // The delete key call empties the rectangle list even though it returned 0.
    EXPECT_EQ(op.RectCount(), 0);
}

} // namespace

namespace {

TEST_F(SlctRectTest, KeyElementMovesAloneUnlessCtrlIsHeld) {
    const int a = AddBox(mid - CDPoint(90, 30), 60, 60);
    const int b = AddBox(mid + CDPoint(20, -30), 60, 60);
    doc->m_EleSet.AppendNewSelEleID(a);
    // The press on b's outline, outside the selection frame, reports b as the key element.
    const CDPoint onB = mid + CDPoint(50, -30);
    CDRect out;
    int key = -1;
    // Both asserts are preconditions: the code alone would also fit a press inside the selection,
    // and only the key id shows that b was hit.
    ASSERT_EQ(view->GetCursorPosition(onB, out, key), 1);
    ASSERT_EQ(key, b);
    OpenSlctRect op(view, 0);
    Drag(op, onB, onB + CDPoint(0, 10));
    ExpectRect(Rect(b), mid.x + 20, mid.y - 20, 60, 60, "key alone");
    ExpectRect(Rect(a), mid.x - 90, mid.y - 30, 60, 60, "selection stays");
    // With Ctrl the selection moves and the key element stays.
    const CDPoint onB2 = onB + CDPoint(0, 10);
    // The press point follows b's edge, which the first drag lowered by 10. Now a goes from x -90
    // to -85 and b keeps its place.
    Drag(op, onB2, onB2 + CDPoint(5, 0), MK_CONTROL);
    ExpectRect(Rect(b), mid.x + 20, mid.y - 20, 60, 60, "key stays");
    ExpectRect(Rect(a), mid.x - 85, mid.y - 30, 60, 60, "selection moves");
    EXPECT_EQ(Steps(), 2);
}

} // namespace
