// The rotate and skew tool and the stretch tool through a real edit view and element set in the design
// host: handle drags, the centre handle, the dialogs' starting values and the temporary-tool hand-over.
#include "designhost.h"
#include "dlgsplittrans.h"
#include "editcmdfixture.h"
#include "drawoutput.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "slctrectoperator.h"
#include "trans2doperator.h"
#include "transstretchoperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using HostFrame = SettableToolFrame;
using HostApp = SettableToolApp;

// Republishes FillTransDialog through a using declaration and exposes m_dragHandle, so a test can
// read the dialog's starting values without showing it and can tell which handle a press caught.
class OpenTrans : public CTrans2DOperator {
public:
    using CTrans2DOperator::CTrans2DOperator;
    using CTrans2DOperator::FillTransDialog;
    int DragHandle() const { return m_dragHandle; }
};
class OpenStretch : public CTransStretchOperator {
public:
    using CTransStretchOperator::CTransStretchOperator;
    using CTransStretchOperator::FillStretchDialog;
};

// Every test runs its own host with a new document holding a single box. A fatal failure in SetUp
// skips the test body, but TearDown still runs.
class Trans2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("trans2d-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        // The order matters: the program folder must point at the temporary folder, and the
        // library must have been copied there, before LoadResourceLibrary looks for it. The path
        // of the built folder is taken beforehand, as the source of the copy.
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_TRUE(m_app.CreateHost());
        frame = static_cast<HostFrame*>(m_app.GetHostFrame());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        const CDRect r = view->GetClientPageRect();
        mid = CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        h = view->GetDrawOutput()->GetHandleSize();
        // Besides placing the handles, h sets the step of the grid search for the rotate request
        // (h / 8); with a zero size that loop would never end.
        ASSERT_GT(h, 0);
        // A 60 x 40 box centred in the view.
        CRingArray rings;
        CDPointArray pts;
        const CDPoint a = mid - CDPoint(30, 20);
        // The fifth point repeats the first, which closes the ring.
        for (CDPoint p : {a, a + CDPoint(60, 0), a + CDPoint(60, 40), a + CDPoint(0, 40), a})
            pts.Add(p);
        rings.AddPolyline(pts);
        CDRect rect = rings.GetOutRect();
        tagELEATTRIBUTE attr;
        CEleSet& set = doc->m_EleSet;
        // The graph set returns its own index for the shape; AddAnEle turns that into the element
        // id the tests use. No undo step is opened here, so a test starts with a step count of 0.
        const int index = MorGetGraphSet(&set)->AddRingArray(0, rings, rect, &attr, 1, 14);
        id = set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
        box = Rect();
    }
    void TearDown() override {
        // The application goes first, while the resource library and the program folder it was
        // started with are still set; the folder is deleted last.
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    std::vector<CDPoint> Points() {
        CRingArray rings;
        view->GetNearEleGraph(id, rings);
        std::vector<CDPoint> out;
        // Takes the first point of each figure of ring 0. The ring count is tested first, so an
        // element without rings gives an empty list and ring 0 is not asked for.
        for (int f = 0; rings.GetRingNumbers() > 0 && f < rings.GetRingFigureNumber(0); ++f)
            out.push_back(rings.GetFigure(0, f).pt[0]);
        return out;
    }
    CDRect Rect() {
        CRingArray rings;
        view->GetNearEleGraph(id, rings);
        CDRect r = rings.GetOutRect();
        r.NormalizeRect();
        return r;
    }
    // Takes the element up with a click on its top edge (no handle there).
    void TakeUp(COperator& op) {
        // Ten units right of the middle keeps the click off the top middle handle, which is
        // centred on mid.x.
        const CDPoint edge(mid.x + 10, box.top);
        op.OnLButtonDown(view, MK_LBUTTON, edge);
        op.OnLButtonUp(view, 0, edge);
    }
    // A drag through the given points (the first is the press).
    void Drag(COperator& op, std::vector<CDPoint> path) {
        // The path needs at least one point, since both its first and its last element are read.
        // The tool's result is expected to follow the last move, so the last path point decides
        // it.
        op.OnLButtonDown(view, MK_LBUTTON, path[0]);
        for (size_t i = 1; i < path.size(); ++i)
            op.OnMouseMove(view, MK_LBUTTON, path[i]);
        op.OnLButtonUp(view, 0, path.back() + CDPoint(3, 3)); // the release point is not used
    }
    // A handle of the frame the tool shows (the box grown by the handle size).
    CDPoint Handle(int code) {
        // The frame lies h outside the box on each side, so code 8, for example, is at mid + (30 +
        // h, 20 + h). Codes 2, 4, 6 and 8 are corners, 3 and 7 the side middles, 10 the top
        // middle; any other code, 12 in the tests, gives the bottom middle.
        const double l = box.left - h, r = box.right + h, t = box.top - h, b = box.bottom + h;
        const double mx = (l + r) / 2, my = (t + b) / 2;
        switch (code) {
        case 2: return {l, t};
        case 4: return {l, b};
        case 6: return {r, t};
        case 8: return {r, b};
        case 3: return {l, my};
        case 7: return {r, my};
        case 10: return {mx, t};
        default: return {mx, b};
        }
    }
    int Steps() { return doc->m_UndoRedo.GetStepNumber(); }

    std::string m_native;
    HostApp m_app;
    HostFrame* frame = nullptr;
    CEdit2DDoc* doc = nullptr;
    CEdit2DView* view = nullptr;
    CDPoint mid;
    double h = 0;
    int id = -1;
    // Read once in SetUp and not refreshed by a drag, so Handle and TakeUp aim at the element only
    // while it fills its starting bounds.
    CDRect box;
};

TEST_F(Trans2DTest, CentreHandleSnapsAndMovesToTheLastPointerPoint) {
    OpenTrans op(view, 0, -1);
    TakeUp(op);
    ASSERT_EQ(op.GetEleID(), id);
    EXPECT_NEAR(op.GetCentre().x, mid.x, 1e-4);
    // The press is off the centre by less than a handle size and must still catch the centre
    // handle, code 14. The centre then goes to the pointer itself, so the press offset does not
    // remain in the result: 12 and 7, not 12 - h / 2 and 7 + h / 3. Moving it leaves the element
    // alone, hence no undo step.
    op.OnLButtonDown(view, MK_LBUTTON, mid + CDPoint(h / 2, -h / 3));
    EXPECT_EQ(op.DragHandle(), 14);
    op.OnMouseMove(view, MK_LBUTTON, mid + CDPoint(12, 7));
    op.OnLButtonUp(view, 0, mid + CDPoint(40, 40));
    EXPECT_NEAR(op.GetCentre().x, mid.x + 12, 1e-9);
    EXPECT_NEAR(op.GetCentre().y, mid.y + 7, 1e-9);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(op.NeedStopCurrOper(), 0);
}

TEST_F(Trans2DTest, TwoHalfTurnsGiveTheElementBack) {
    const std::vector<CDPoint> start = Points();
    OpenTrans op(view, 0, -1);
    TakeUp(op);
    for (int half = 0; half < 2; ++half) {
        // A half turn maps the box onto itself, so Handle(2) is also right for the second round,
        // although box is not read again.
        const CDPoint a = Handle(2), c = mid;
        // Round the centre to the opposite corner through a quarter turn.
        Drag(op, {a, c + CDPoint(a.y - c.y, c.x - a.x), c * 2 - a});
    }
    const std::vector<CDPoint> end = Points();
    ASSERT_EQ(end.size(), start.size());
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(end[i].x, start[i].x, 1e-6);
        EXPECT_NEAR(end[i].y, start[i].y, 1e-6);
    }
    EXPECT_EQ(Steps(), 2);
}

TEST_F(Trans2DTest, SkewsChangeOneAxisAndStayBoundedAboveTheCentre) {
    // In the last case the pointer has no x offset from the centre, at the halfway point too, so
    // an unbounded skew would be the tangent of 90 degrees. The finite check and the height limit
    // below are there for it; tan(89) is about 57.29, which puts the limit near 3477.
    struct Case {
        const char* name;
        int handle;
        CDPoint to; // relative to the centre
        bool xChanges, yChanges;
    } cases[] = {
        {"right middle skews y", 7, {50, 15}, false, true},
        {"left middle skews y", 3, {-50, 10}, false, true},
        {"top middle skews x", 10, {15, -40}, true, false},
        {"bottom middle skews x", 12, {-10, 40}, true, false},
        {"right middle straight above the centre", 7, {0, -40}, false, true},
    };
    for (const Case& c : cases) {
        // Takes back the previous case's skew, so each case starts from the plain box and ends
        // with one step. In the first round there is nothing to undo.
        doc->m_UndoRedo.DoUndo();
        const std::vector<CDPoint> before = Points();
        OpenTrans op(view, 0, -1);
        TakeUp(op);
        Drag(op, {Handle(c.handle), mid + c.to * 0.5, mid + c.to});
        const std::vector<CDPoint> after = Points();
        ASSERT_EQ(after.size(), before.size()) << c.name;
        bool xMoved = false, yMoved = false;
        // One moved point is enough to set a flag, while a flag stays false only if every point
        // kept that coordinate to within 1e-6.
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_TRUE(std::isfinite(after[i].x) && std::isfinite(after[i].y)) << c.name;
            xMoved = xMoved || std::fabs(after[i].x - before[i].x) > 1e-6;
            yMoved = yMoved || std::fabs(after[i].y - before[i].y) > 1e-6;
        }
        EXPECT_EQ(xMoved, c.xChanges) << c.name;
        EXPECT_EQ(yMoved, c.yChanges) << c.name;
        // Held to 89 degrees: a 60 wide box grows at most 60 * tan(89) in y.
        EXPECT_LE(Rect().Height(), 40 + 60 * TRANS_MAX_SKEW + 1e-6) << c.name;
        EXPECT_EQ(Steps(), 1) << c.name;
    }
}

TEST_F(Trans2DTest, DialogAngleAfterADragIsInRangeWithTwoDecimals) {
    // The turns are in radians and of both signs, because a negative angle has to be shown as its
    // positive equal: -17.19 degrees is 342.81. The tiny turn of 1e-7 covers the wrap, where a
    // value just below 360 would round to 360.00 and break the upper limit.
    for (double turn : {0.3, -0.3, 2.0, -2.9, 1e-7}) {
        OpenTrans op(view, 0, -1);
        TakeUp(op);
        const CDPoint a = Handle(8);
        op.OnLButtonDown(view, MK_LBUTTON, a);
        op.OnMouseMove(view, MK_LBUTTON, mid + (a - mid) * CDPoint(std::cos(turn), std::sin(turn)));
        CDlgTrans2D dlg;
        // Called with the button still down, so the dialog is filled from the drag in progress.
        op.FillTransDialog(dlg);
        EXPECT_EQ(dlg.m_nKind, 0) << turn;
        EXPECT_GE(dlg.m_fAngle, 0.0f) << turn;
        EXPECT_LT(dlg.m_fAngle, 360.0f) << turn;
        // A value such as 17.19 has no exact binary form, so the product with 100 is only close to
        // a whole number.
        EXPECT_NEAR(dlg.m_fAngle * 100, std::round(dlg.m_fAngle * 100), 0.01) << turn;
        op.OnLButtonUp(view, 0, a);
    }
}

TEST_F(Trans2DTest, PressOnTheRotateRequestMakesThisToolAndANoHitPressEndsIt) {
    frame->SetNormal(new CSlctRectOperator(nullptr, 0));
    // The element must be selected before the search, as the view is asked for the handle areas of
    // the selection.
    doc->m_EleSet.AppendNewSelEleID(id);
    // The point nearest the left-top corner where the view reports the rotate request; the tool's own
    // corner handle lies there too.
    CDPoint at;
    bool found = false;
    double best = 1e300;
    for (double y = box.top - 4 * h; y <= box.top; y += h / 8)
        for (double x = box.left - 4 * h; x <= box.left; x += h / 8) {
            CDRect out;
            int key = -1;
            // The press is sent in whole pixels, so each grid point is first rounded to a pixel
            // and converted back. The point tested is then the one the view will work out from the
            // message.
            const CDPoint p = view->GetDrawOutput()->CPtoPP(view->GetDrawOutput()->PPtoCP(CDPoint(x, y)));
            const double dist = std::hypot(p.x - box.left, p.y - box.top);
            if (view->GetCursorPosition(p, out, key) == 14 && dist < best)
                at = p, found = true, best = dist;
        }
    ASSERT_TRUE(found);
    const CPoint pixel = view->GetDrawOutput()->PPtoCP(at);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pixel.x, pixel.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pixel.x, pixel.y));
    // The cast gives null both when there is no normal tool and when the selection tool is still
    // in place, so the assertion covers either.
    auto* trans = dynamic_cast<CTrans2DOperator*>(frame->GetNormalOperator());
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->GetEleID(), id);
    // A press on nothing: the tool drops the element, finds none and the frame ends it.
    const CPoint far = view->GetDrawOutput()->PPtoCP(CDPoint(box.left - 30, box.top - 30));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(far.x, far.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(far.x, far.y));
    EXPECT_EQ(frame->GetNormalOperator(), nullptr);
}

// ---- stretch tool

TEST_F(Trans2DTest, StretchDragsScaleAboutTheCentre) {
    // The factor is the pointer's offset from the centre over that of the press, so the handle
    // size h cancels out. The corner gives 2 and 3, and the smaller is used for both sides: 60 * 2
    // = 120 and 40 * 2 = 80. A side middle has a zero offset on its other axis, so the 9 and the 4
    // have no effect.
    struct Case {
        const char* name;
        int handle;
        CDPoint k; // factors of the press offset from the centre
        double w, hgt;
    } cases[] = {
        {"corner 2x by 3y takes the smaller", 8, {2, 3}, 120, 80},
        {"right middle leaves y", 7, {1.5, 9}, 90, 40},
        {"bottom middle leaves x", 12, {4, 0.5}, 60, 20},
    };
    for (const Case& c : cases) {
        doc->m_UndoRedo.DoUndo();
        OpenStretch op(view, 0);
        TakeUp(op);
        const CDPoint a = Handle(c.handle), l = a - mid;
        const CDPoint p = mid + CDPoint(l.x * c.k.x, l.y * c.k.y);
        // The halfway point of the corner case stands for factors 1.5 and 2; the size must follow
        // from the last point alone and not add up over the moves.
        Drag(op, {a, (a + p) * 0.5, p});
        const CDRect r = Rect();
        EXPECT_NEAR(r.Width(), c.w, 1e-4) << c.name;
        EXPECT_NEAR(r.Height(), c.hgt, 1e-4) << c.name;
        EXPECT_NEAR((r.left + r.right) / 2, mid.x, 1e-4) << c.name;
        EXPECT_NEAR((r.top + r.bottom) / 2, mid.y, 1e-4) << c.name;
        EXPECT_EQ(Steps(), 1) << c.name;
    }
}

TEST_F(Trans2DTest, StretchPressOnTheCentreLineKeepsFactorOneInX) {
    OpenStretch op(view, 0);
    TakeUp(op);
    // The top middle handle lies on the centre's vertical line; drag it as a corner would not.
    const CDPoint a = Handle(12);
    Drag(op, {a, a + CDPoint(20, 10)});
    const CDRect r = Rect();
    EXPECT_TRUE(std::isfinite(r.left) && std::isfinite(r.right));
    EXPECT_NEAR(r.Width(), 60, 1e-4);
}

TEST_F(Trans2DTest, StretchDialogWithoutADragStartsAtTheElement) {
    OpenStretch op(view, 0);
    TakeUp(op);
    CDlgStretchPara dlg;
    op.FillStretchDialog(dlg);
    EXPECT_FLOAT_EQ(dlg.m_fXPercent, 100);
    EXPECT_FLOAT_EQ(dlg.m_fYPercent, 100);
    EXPECT_NEAR(dlg.m_fWidth, 60, 1e-3);
    EXPECT_NEAR(dlg.m_fHeight, 40, 1e-3);
    CDPoint c = mid;
    // The dialog shows the centre in user coordinates, so the page point is converted before it is
    // compared.
    const CDPoint user = view->PPtoUP(c);
    EXPECT_NEAR(dlg.m_fX, user.x, 1e-3);
    EXPECT_NEAR(dlg.m_fY, user.y, 1e-3);
}

} // namespace
