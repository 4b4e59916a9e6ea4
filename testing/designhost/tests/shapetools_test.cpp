// The shape drawing tools in the design host: each driven by the base's mouse sequence on a real edit
// view and design document, checked by the element it added (rings and graph kind) and by what its
// exclusive-or preview left on the screen.
#include "designhost.h"
#include "flatcanvasmodule.h"
#include "qdtesttmp.h"
#include "shapeoperators.h"
#include "dlgarcpara.h"
#include "dlgpointpos.h"
#include "dlgrectpara.h"
#include "tooldlgids.h"
#include "shapeoutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ToolFrame : public CDesignHostFrame {
public:
    // Makes the tool current; the frame owns it from here on.
    template <class Tool> Tool* Use(Tool* tool) {
        StopCurrNormalOperator();
        m_pCurrOperator = tool;
        return tool;
    }
};

class ToolApp : public CDesignHostApp {
protected:
    CDesignHostFrame* NewHostFrame() override { return new ToolFrame; }
};

// What one added element holds.
struct Added {
    int kind = -1;
    std::vector<tagFIGURE> figures; // of the first ring
    int rings = 0;
};

class ShapeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("shapetools-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        const std::string built = winport::GetNativeProgramFolder();
        winport::SetProgramFolder(m_native.c_str());
        std::filesystem::copy_file(built + "chs/libflatcanvasres.so", m_native + "/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(nullptr);
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        ASSERT_TRUE(m_app.CreateHost());
        frame = static_cast<ToolFrame*>(m_app.GetHostFrame());
        doc = DYNAMIC_DOWNCAST(CEdit2DDoc, m_app.GetDesignTemplate()->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        auto* child = DYNAMIC_DOWNCAST(CRulerScrllFrame, frame->MDIGetActive());
        ASSERT_NE(child, nullptr);
        view = DYNAMIC_DOWNCAST(CEdit2DView, child->GetActiveView());
        ASSERT_NE(view, nullptr);
        const CDRect r = view->GetClientPageRect();
        m = CDPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
        // The view as painted (page, grid, axes symbol) is the screen the tools draw over.
        view->Invalidate();
        view->UpdateWindow();
    }
    void TearDown() override {
        m_app.ExitInstance();
        flatcanvas::SetResourceLibrary(nullptr);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    // One gesture in the view: press at a, moves to b, release at b, all with the key flags.
    void Drag(COperator* tool, CDPoint a, CDPoint b, UINT flags = 0, CZoom2DView* in = nullptr) {
        CZoom2DView* v = in ? in : view;
        tool->OnLButtonDown(v, MK_LBUTTON | flags, a);
        tool->OnMouseMove(v, MK_LBUTTON | flags, (a + b) * 0.5);
        tool->OnMouseMove(v, MK_LBUTTON | flags, b);
        tool->OnLButtonUp(v, flags, b);
    }
    int Count() { return doc->m_EleSet.GetEleNumber(); }
    Added Last() {
        Added out;
        CWordArray all;
        doc->m_EleSet.GetAllEleID(all, 0);
        if (all.GetSize() == 0)
            return out;
        const int id = all[all.GetSize() - 1];
        CGraphItem* item = doc->m_EleSet.GetGraphSet()->GetItem(doc->m_EleSet.GetEleTypeID(id));
        if (!item)
            return out;
        out.kind = item->kind;
        out.rings = item->rings.GetRingNumbers();
        if (out.rings > 0)
            for (int i = 0; i < item->rings.GetRingFigureNumber(0); ++i)
                out.figures.push_back(item->rings.GetFigure(0, i));
        return out;
    }
    std::vector<COLORREF> Pixels(CWnd* w = nullptr) {
        CWnd* target = w ? w : view;
        CRect client;
        target->GetClientRect(&client);
        CClientDC dc(target);
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }

    std::string m_native;
    ToolApp m_app;
    ToolFrame* frame = nullptr;
    CEdit2DDoc* doc = nullptr;
    CEdit2DView* view = nullptr;
    CDPoint m; // a whole-millimetre point in the middle of the view
};

void ExpectPoint(const CDPoint& got, const CDPoint& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
}

TEST_F(ShapeToolTest, LineConstraintsAndClickThroughTheViewDispatch) {
    auto* line = frame->Use(new CLineOperator(view, 41100));
    CString name;
    line->GetOperName(name);
    EXPECT_EQ(name, CString("DrawLineCursor"));
    CDPoint at;
    EXPECT_NE(line->GetCursorHandle(at), nullptr);
    EXPECT_EQ(line->SetInitParas(), 1);

    struct Case {
        const char* name;
        UINT flags;
        CDPoint to; // from m
        CDPoint end;
    } cases[] = {
        {"free", 0, {12, 7}, {12, 7}},
        {"shift: horizontal", MK_SHIFT, {12, 7}, {12, 0}},
        {"ctrl: vertical", MK_CONTROL, {12, 7}, {0, 7}},
        {"both: zero length", MK_SHIFT | MK_CONTROL, {12, 7}, {0, 0}},
        {"click: coinciding points", 0, {0, 0}, {0, 0}},
    };
    int count = 0;
    for (const Case& c : cases) {
        if (c.to == CDPoint(0, 0)) {
            line->OnLButtonDown(view, MK_LBUTTON, m);
            line->OnLButtonUp(view, 0, m);
        } else {
            Drag(line, m, m + c.to, c.flags);
        }
        ASSERT_EQ(Count(), ++count) << c.name;
        const Added a = Last();
        EXPECT_EQ(a.kind, 1) << c.name;
        ASSERT_EQ(a.figures.size(), 1u) << c.name;
        EXPECT_EQ(a.figures[0].type, FIG_LINE);
        ExpectPoint(a.figures[0].pt[0], m, c.name);
        ExpectPoint(a.figures[0].pt[3], m + c.end, c.name);
    }

    // Through the view's own mouse messages: one element, one undo step.
    const int steps = doc->m_UndoRedo.GetStepNumber();
    const CPoint p1 = view->GetDrawOutput()->PPtoCP(m),
                 p2 = view->GetDrawOutput()->PPtoCP(m + CDPoint(20, 3));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p1.x, p1.y));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p2.x, p2.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p2.x, p2.y));
    EXPECT_EQ(Count(), count + 1);
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), steps + 1);
    EXPECT_EQ(Last().kind, 1);
}

TEST_F(ShapeToolTest, RectangleFamilyTable) {
    const double halfPi = 1.570796325;
    struct Case {
        const char* name;
        int tool; // 0 rectangle, 1 rounded, 2 ellipse, 3 arc
        int rotateStyle;
        double fixedRadius; // rounded: the start dialog's fixed radius, 0 none
        UINT flags;
        CDPoint to;     // first drag from m
        CDPoint second; // the second drag's end (from m), when the shape has a second stage
        bool secondDrag;
        int kind;
    };
    const Case cases[] = {
        {"square, drag down", 0, 1, 0, MK_SHIFT, {10, 4}, {}, false, 3},
        {"square, drag up", 0, 1, 0, MK_SHIFT, {10, -4}, {}, false, 3},
        {"rotate style 0 turns", 0, 0, 0, 0, {10, 4}, {5, 12}, true, 3},
        {"fixed radius 3, style 1", 1, 1, 3, 0, {10, 8}, {}, false, 4},
        {"fixed radius 3, style 0", 1, 0, 3, 0, {10, 8}, {15, 4}, true, 4},
        {"radius drag gives 2", 1, 1, 0, 0, {10, 8}, {2, 3}, true, 4},
        {"radius limited by the height", 1, 1, 0, 0, {10, 4}, {5, 20}, true, 4},
        {"ellipse wider than tall", 2, 1, 0, 0, {10, 4}, {}, false, 6},
        {"ellipse taller than wide", 2, 1, 0, 0, {4, 10}, {}, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRectOperator* tool = nullptr;
        if (c.tool == 0)
            tool = frame->Use(new CRectOperator(view, 41101));
        else if (c.tool == 1) {
            auto* rd = frame->Use(new CRoundRectOperator(view, 41102));
            rd->SetCornerParas(0, c.fixedRadius > 0, c.fixedRadius);
            tool = rd;
        } else if (c.tool == 2)
            tool = frame->Use(new CEllipseRectOperator(view, 41103));
        tool->SetRotateStyle(c.rotateStyle);
        const int before = Count();
        Drag(tool, m, m + c.to, c.flags);
        if (c.secondDrag) {
            EXPECT_EQ(Count(), before); // the second stage is pending
            Drag(tool, m + c.second, m + c.second);
        }
        ASSERT_EQ(Count(), before + 1);
        const Added a = Last();
        EXPECT_EQ(a.kind, c.kind);
        const CDPoint second =
            c.flags & MK_SHIFT ? CDPoint(c.to.x, c.to.y > 0 ? std::fabs(c.to.x) : -std::fabs(c.to.x)) : c.to;
        const CDPoint centre = m + second * 0.5;
        if (c.tool == 0) {
            ASSERT_EQ(a.figures.size(), 4u);
            double angle = 0;
            if (c.secondDrag)
                angle = std::atan2(m.y + c.second.y - centre.y, m.x + c.second.x - centre.x);
            CDPoint v[4];
            GetSlantRectVertex(v, m, m + second, angle);
            for (int k = 0; k < 4; ++k)
                ExpectPoint(a.figures[k].pt[0], v[k], "vertex");
        } else if (c.tool == 1) {
            // Corners are arcs of the radius: the first figure is a side, the second its corner arc.
            ASSERT_EQ(a.figures.size(), 8u);
            const tagFIGURE& arc = a.figures[1];
            EXPECT_EQ(arc.type, FIG_EARC);
            double want = c.fixedRadius;
            if (c.fixedRadius == 0)
                want = std::min(std::min(std::fabs(c.second.x), std::fabs(c.second.x - c.to.x)),
                                std::min(std::fabs(c.second.y), std::fabs(c.second.y - c.to.y)));
            want = std::min({want, std::fabs(c.to.x) / 2, std::fabs(c.to.y) / 2});
            EXPECT_NEAR(std::hypot(arc.pt[0].x - arc.pt[1].x, arc.pt[0].y - arc.pt[1].y), want, 1e-6);
        } else if (c.tool == 2) {
            ASSERT_EQ(a.figures.size(), 1u);
            const tagFIGURE& e = a.figures[0];
            EXPECT_EQ(e.type, FIG_ELLIPSE);
            ExpectPoint(e.pt[1], centre, "centre");
            // The figure starts at the end of the larger half axis.
            const double big = std::max(std::fabs(c.to.x), std::fabs(c.to.y)) / 2;
            const double angle = std::fabs(c.to.x) > std::fabs(c.to.y) ? 0 : halfPi;
            ExpectPoint(e.pt[0], centre + CDPoint(big * std::cos(angle), big * std::sin(angle)), "start");
        }
    }
}

TEST_F(ShapeToolTest, ArcInARectangleIsTheSameWhicheverWayItIsDragged) {
    for (int arcKind : {0, 1, 2}) {
        SCOPED_TRACE(arcKind);
        auto* arc = frame->Use(new CArcRectOperator(view, 41104));
        EXPECT_EQ(arc->GetArcKind(), 0);
        arc->SetArcKind(arcKind);
        Drag(arc, m, m + CDPoint(10, 4));
        const Added right = Last();
        Drag(arc, m + CDPoint(10, 0), m + CDPoint(0, 4));
        const Added left = Last();
        EXPECT_EQ(right.kind, 7 + arcKind);
        EXPECT_EQ(left.kind, right.kind);
        ASSERT_EQ(left.figures.size(), right.figures.size());
        ASSERT_EQ(right.figures.size(), arcKind == 0 ? 1u : arcKind == 1 ? 3u : 2u);
        for (size_t i = 0; i < left.figures.size(); ++i) {
            EXPECT_EQ(left.figures[i].type, right.figures[i].type);
            EXPECT_EQ(left.figures[i].flag, right.figures[i].flag);
            for (int k = 0; k < 4; ++k)
                ExpectPoint(left.figures[i].pt[k], right.figures[i].pt[k], "figure point");
        }
        // The arc starts at the chord's left end, and its circle passes through the top middle point.
        const tagFIGURE& f = right.figures[0];
        ExpectPoint(f.pt[0], m, "start");
        ExpectPoint(f.pt[3], m + CDPoint(10, 0), "end");
        const double r = std::hypot(f.pt[0].x - f.pt[1].x, f.pt[0].y - f.pt[1].y);
        EXPECT_NEAR(std::hypot(m.x + 5 - f.pt[1].x, m.y + 4 - f.pt[1].y), r, 1e-6);
    }

    // A drag without height: no arc through three points on a line, nothing is added.
    auto* arc = frame->Use(new CArcRectOperator(view, 41104));
    const int before = Count();
    Drag(arc, m, m + CDPoint(10, 0));
    EXPECT_EQ(Count(), before);
}

TEST_F(ShapeToolTest, RoundedRectangleKeepsTheRadiusThePreviewShowed) {
    // A 0.8 mm square with a 0.3 mm radius: the result has the corners the preview drew.
    auto* rd = frame->Use(new CRoundRectOperator(view, 41102));
    rd->SetCornerParas(0, 1, 0.3);
    Drag(rd, m, m + CDPoint(0.8, 0.8));
    const Added a = Last();
    ASSERT_EQ(a.figures.size(), 8u);
    const tagFIGURE& arc = a.figures[1];
    EXPECT_NEAR(std::hypot(arc.pt[0].x - arc.pt[1].x, arc.pt[0].y - arc.pt[1].y), 0.3, 1e-6);
}

TEST_F(ShapeToolTest, PressInASecondViewEndsThePendingShapeInTheFirst) {
    auto* rd = frame->Use(new CRoundRectOperator(view, 41102));
    const std::vector<COLORREF> blank = Pixels();
    // Rotate style 1 without a fixed radius: the rectangle, then the radius.
    Drag(rd, m, m + CDPoint(10, 8));
    EXPECT_EQ(Count(), 0);
    Drag(rd, m + CDPoint(2, 3), m + CDPoint(2, 3));
    ASSERT_EQ(Count(), 1);

    // Radius stage pending, then a press in a second view of the document.
    const CDPoint far = m + CDPoint(40, 0);
    rd->OnLButtonDown(view, MK_LBUTTON, m);
    rd->OnMouseMove(view, MK_LBUTTON, m + CDPoint(10, 8));
    rd->OnLButtonUp(view, 0, m + CDPoint(10, 8));
    rd->OnMouseMove(view, 0, m + CDPoint(2, 3));
    EXPECT_EQ(Count(), 1);
    // A repaint while the radius stage is pending keeps exactly one preview on screen.
    const std::vector<COLORREF> shown = Pixels();
    EXPECT_NE(shown, blank);
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(Pixels(), shown);

    CDocTemplate* tmpl = m_app.GetDesignTemplate();
    CFrameWnd* second = tmpl->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    second->InitialUpdateFrame(doc, TRUE);
    auto* view2 = DYNAMIC_DOWNCAST(CEdit2DView, second->GetActiveView());
    ASSERT_NE(view2, nullptr);
    rd->OnLButtonDown(view2, MK_LBUTTON, far);
    // The first shape is handed over with the radius it had (none: a plain rectangle), and its
    // preview is gone from the first view.
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Last().figures.size(), 4u);
    EXPECT_EQ(rd->GetView(), view2);
    rd->OnMouseMove(view2, MK_LBUTTON, far + CDPoint(5, 5));
    rd->OnLButtonUp(view2, 0, far + CDPoint(5, 5));
    rd->EndOperator(1);
    EXPECT_EQ(Count(), 3);
    second->DestroyWindow();
}

// The bounding box of the pixels that differ between two screens of the view.
CRect Changed(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int width) {
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            const int x = (int)(i % width), y = (int)(i / width);
            box.left = std::min<int>(box.left, x);
            box.top = std::min<int>(box.top, y);
            box.right = std::max<int>(box.right, x + 1);
            box.bottom = std::max<int>(box.bottom, y + 1);
        }
    return box;
}

TEST_F(ShapeToolTest, CircleThroughThreePoints) {
    auto* circle = frame->Use(new CEllp3PtOperator(view, 41105));
    // The first drag is a diameter; a second drag ending on that circle keeps it.
    Drag(circle, m, m + CDPoint(10, 0));
    EXPECT_EQ(Count(), 0);
    Drag(circle, m + CDPoint(5, 5), m + CDPoint(5, 5));
    ASSERT_EQ(Count(), 1);
    Added a = Last();
    EXPECT_EQ(a.kind, 6);
    ASSERT_EQ(a.figures.size(), 1u);
    ExpectPoint(a.figures[0].pt[1], m + CDPoint(5, 0), "centre");
    ExpectPoint(a.figures[0].pt[0], m + CDPoint(10, 0), "start at radius 5");

    // A right click after the first drag hands over the circle on it as diameter.
    Drag(circle, m, m + CDPoint(0, 8));
    EXPECT_EQ(circle->OnRButtonDown(view, MK_RBUTTON, m), 1);
    ASSERT_EQ(Count(), 2);
    a = Last();
    ExpectPoint(a.figures[0].pt[1], m + CDPoint(0, 4), "diameter centre");
    EXPECT_NEAR(
        std::hypot(a.figures[0].pt[0].x - a.figures[0].pt[1].x, a.figures[0].pt[0].y - a.figures[0].pt[1].y),
        4, 1e-6);
}

TEST_F(ShapeToolTest, ArcThroughThreePointsDirectionAndEnds) {
    struct Case {
        const char* name;
        CDPoint second;
        int direction;
    } cases[] = {{"above: counter-clockwise", {0, 10}, 1}, {"below: clockwise", {0, -10}, 0}};
    auto* arc = frame->Use(new CArc3PtOperator(view, 41106));
    EXPECT_EQ(arc->GetArcKind(), 0);
    for (const Case& c : cases) {
        Drag(arc, m + CDPoint(10, 0), m + c.second);
        Drag(arc, m + CDPoint(-10, 0), m + CDPoint(-10, 0));
        const Added a = Last();
        EXPECT_EQ(a.kind, 7) << c.name;
        ASSERT_EQ(a.figures.size(), 1u) << c.name;
        EXPECT_EQ(a.figures[0].type, FIG_EARC);
        ExpectPoint(a.figures[0].pt[0], m + CDPoint(10, 0), c.name);
        ExpectPoint(a.figures[0].pt[1], m, c.name);
        ExpectPoint(a.figures[0].pt[3], m + CDPoint(-10, 0), c.name);
        EXPECT_EQ(a.figures[0].flag, c.direction) << c.name;
    }

    // A right click after the first drag: the half circle on the first two points, ending on it.
    Drag(arc, m, m + CDPoint(10, 0));
    arc->OnRButtonDown(view, MK_RBUTTON, m);
    const Added half = Last();
    ASSERT_EQ(half.figures.size(), 1u);
    ExpectPoint(half.figures[0].pt[1], m + CDPoint(5, 0), "centre");
    ExpectPoint(half.figures[0].pt[3], m + CDPoint(10, 0), "end on the circle");
    EXPECT_EQ(half.figures[0].flag, 1);
}

TEST_F(ShapeToolTest, ArcPreviewShowsRadiiOrChordByKind) {
    CRect client;
    view->GetClientRect(&client);
    const std::vector<COLORREF> blank = Pixels();
    const CDPoint start = m + CDPoint(20, 0), end = m + CDPoint(-20, 0);
    // Changed pixels on the horizontal segment between x0 and x1 (page), away from the points' marks.
    auto onSegment = [&](const std::vector<COLORREF>& shown, CDPoint from, CDPoint to) {
        const CPoint a = view->GetDrawOutput()->PPtoCP(from), b = view->GetDrawOutput()->PPtoCP(to);
        int n = 0;
        for (int x = std::min(a.x, b.x) + 8; x < std::max(a.x, b.x) - 8; ++x)
            for (int y = a.y - 1; y <= a.y + 1; ++y)
                n += shown[(size_t)y * client.Width() + x] != blank[(size_t)y * client.Width() + x];
        return n;
    };
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        auto* arc = frame->Use(new CArc3PtOperator(view, 41106));
        arc->SetArcKind(kind);
        Drag(arc, start, m + CDPoint(0, 20));
        arc->OnLButtonDown(view, MK_LBUTTON, end);
        arc->OnMouseMove(view, MK_LBUTTON, end + CDPoint(0, 0.5));
        arc->OnMouseMove(view, MK_LBUTTON, end);
        const std::vector<COLORREF> shown = Pixels();
        // The radii run from the centre m to each end; the chord joins the ends through m.
        const int left = onSegment(shown, end, m), right = onSegment(shown, m, start);
        if (kind == 0) {
            EXPECT_EQ(left + right, 0);
        } else {
            EXPECT_GT(left, 3); // a dashed line
            EXPECT_GT(right, 3);
        }
        arc->OnLButtonUp(view, 0, end);
        EXPECT_EQ(Last().kind, 7 + kind);
        EXPECT_EQ(Last().figures.size(), kind == 0 ? 1u : kind == 1 ? 3u : 2u);
        // The preview is gone with the shape; only the view's own drawing of the element remains.
        view->Invalidate();
        view->UpdateWindow();
        doc->m_UndoRedo.DoUndo();
        view->Invalidate();
        view->UpdateWindow();
        EXPECT_EQ(Pixels(), blank);
    }
}

TEST_F(ShapeToolTest, PolylineRunsAndLines) {
    const CDPoint p0 = m, p1 = m + CDPoint(10, 0), p2 = m + CDPoint(10, 10);
    struct Case {
        const char* name;
        UINT shift1, shift2;
        std::vector<int> types;
    } cases[] = {
        {"one curve run", 0, 0, {FIG_BEZIER, FIG_BEZIER}},
        {"shift on the last drag: a two-point run becomes a line, then a line",
         0,
         MK_SHIFT,
         {FIG_LINE, FIG_LINE}},
        {"all shift: a plain polyline", MK_SHIFT, MK_SHIFT, {FIG_LINE, FIG_LINE}},
    };
    auto* poly = frame->Use(new CPolylineOperator(view, 41107));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Count();
        poly->OnLButtonDown(view, MK_LBUTTON, p0);
        poly->OnLButtonUp(view, 0, p0);
        Drag(poly, p0, p1, c.shift1);
        Drag(poly, p1, p2, c.shift2);
        EXPECT_EQ(Count(), before); // a release never ends the contour
        EXPECT_EQ(poly->OnRButtonDown(view, MK_RBUTTON, p2), 1);
        ASSERT_EQ(Count(), before + 1);
        const Added a = Last();
        EXPECT_EQ(a.kind, 14);
        ASSERT_EQ(a.figures.size(), c.types.size());
        for (size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(a.figures[i].type, c.types[i]);
        ExpectPoint(a.figures.front().pt[0], p0, "start");
        ExpectPoint(a.figures.back().pt[3], p2, "end");
        if (c.types[0] == FIG_LINE)
            ExpectPoint(a.figures[0].pt[3], p1, "corner");
        else
            ExpectPoint(a.figures[0].pt[3], p1, "pass point");
    }

    // One point and a right click: nothing is handed over and the next contour starts afresh.
    const int before = Count();
    poly->OnLButtonDown(view, MK_LBUTTON, p2);
    poly->OnLButtonUp(view, 0, p2);
    poly->OnRButtonDown(view, MK_RBUTTON, p2);
    EXPECT_EQ(Count(), before);
    // A contour ended from outside is emptied as well: the next one does not continue from it.
    poly->OnLButtonDown(view, MK_LBUTTON, p0);
    poly->OnLButtonUp(view, 0, p0);
    Drag(poly, p0, p1, MK_SHIFT);
    poly->EndOperator(1);
    ASSERT_EQ(Count(), before + 1);
    poly->OnLButtonDown(view, MK_LBUTTON, p2);
    poly->OnLButtonUp(view, 0, p2);
    Drag(poly, p2, p2 + CDPoint(5, 0), MK_SHIFT);
    poly->OnRButtonDown(view, MK_RBUTTON, p2);
    ASSERT_EQ(Count(), before + 2);
    const Added a = Last();
    ASSERT_EQ(a.figures.size(), 1u);
    ExpectPoint(a.figures[0].pt[0], p2, "fresh start");
}

TEST_F(ShapeToolTest, PointCrossIsElevenPixelsAtEveryZoom) {
    CRect client;
    view->GetClientRect(&client);
    for (double scale : {1.0, 4.0}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(view->ResetbyPointFix(m, scale), 1);
        view->Invalidate();
        view->UpdateWindow();
        const std::vector<COLORREF> blank = Pixels();
        auto* point = frame->Use(new CPointOperator(view, 41108));
        point->OnLButtonDown(view, MK_LBUTTON, m);
        const CRect box = Changed(blank, Pixels(), client.Width());
        EXPECT_EQ(box.Width(), 11);
        EXPECT_EQ(box.Height(), 11);
        point->OnLButtonUp(view, 0, m);
        const Added a = Last();
        EXPECT_EQ(a.kind, 16);
        ASSERT_EQ(a.figures.size(), 1u);
        EXPECT_EQ(a.figures[0].type, FIG_POINT);
        ExpectPoint(a.figures[0].pt[0], m, "point");
    }
}

TEST_F(ShapeToolTest, KeyboardEntryKeepsTheRotationAndHandsTheShapeOver) {
    using namespace winport::user;
    auto* rect = frame->Use(new CRectOperator(view, 41101));
    rect->SetRotateStyle(0);
    Drag(rect, m, m + CDPoint(10, 4));
    // The rotation drag is under way when the keyboard entry opens: the dialog shows the rectangle.
    rect->OnLButtonDown(view, MK_LBUTTON, m + CDPoint(5, 12));
    rect->OnMouseMove(view, MK_LBUTTON, m + CDPoint(5, 12));
    CDPoint corner = m + CDPoint(0, 4);
    const CDPoint user = view->PPtoUP(corner);
    OnNextModal<CDlgRectPara>([&](CDlgRectPara& d) {
        EXPECT_EQ(d.m_nAnchor, 0);
        EXPECT_NEAR(d.m_fWidth, 10, 1e-4);
        EXPECT_NEAR(d.m_fHeight, 4, 1e-4);
        EXPECT_NEAR(d.m_fX, (float)std::min(user.x, view->PPtoUP(m).x), 1e-3);
        Click(&d, IDOK);
    });
    rect->SetParas();
    ASSERT_EQ(Count(), 1);
    rect->OnLButtonUp(view, 0, m + CDPoint(5, 12)); // the entry ended the shape: nothing more
    ASSERT_EQ(Count(), 1);
    const Added a = Last();
    EXPECT_EQ(a.kind, 3);
    // The rotation points from the centre (5, 2) to (5, 12): a quarter turn.
    CDPoint v[4];
    GetSlantRectVertex(v, m, m + CDPoint(10, 4), std::atan2(12 - 2, 0));
    // The dialog's corners may come back in another order; the outline is the same turned rectangle.
    for (int k = 0; k < 4; ++k) {
        double best = 1e9;
        for (int j = 0; j < 4; ++j)
            best = std::min(best, std::hypot(a.figures[j].pt[0].x - v[k].x, a.figures[j].pt[0].y - v[k].y));
        EXPECT_LT(best, 1e-3) << k;
    }

    // Cancel changes nothing; the tool stays current for the next shape.
    OnNextModal<CDlgRectPara>([&](CDlgRectPara& d) { Click(&d, IDCANCEL); });
    rect->SetParas();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ShapeToolTest, StartDialogAndTypedPointsOfTheArcTool) {
    using namespace winport::user;
    auto* arc = frame->Use(new CArc3PtOperator(view, 41106));
    OnNextModal<CDlgArcInit>([&](CDlgArcInit& d) {
        Click(&d, IDC_ARC_KIND0 + 1);
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(arc->SetInitParas(), 0);
    EXPECT_EQ(arc->GetArcKind(), 0);
    OnNextModal<CDlgArcInit>([&](CDlgArcInit& d) {
        Click(&d, IDC_ARC_KIND0 + 1);
        Click(&d, IDOK);
    });
    EXPECT_EQ(arc->SetInitParas(), 1);
    EXPECT_EQ(arc->GetArcKind(), 1);

    // Three typed points in user coordinates make the arc at once.
    CDPoint p[3] = {m + CDPoint(10, 0), m + CDPoint(0, 10), m + CDPoint(-10, 0)};
    OnNextModal<CDlgThreePointArc>([&](CDlgThreePointArc& d) {
        EXPECT_EQ(d.m_nArcKind, 1);
        const CDPoint u0 = view->PPtoUP(p[0]), u1 = view->PPtoUP(p[1]), u2 = view->PPtoUP(p[2]);
        d.m_fX1 = (float)u0.x, d.m_fY1 = (float)u0.y;
        d.m_fX2 = (float)u1.x, d.m_fY2 = (float)u1.y;
        d.m_fX3 = (float)u2.x, d.m_fY3 = (float)u2.y;
        d.UpdateData(FALSE);
        Click(&d, IDOK);
    });
    arc->SetParas();
    ASSERT_EQ(Count(), 1);
    const Added a = Last();
    EXPECT_EQ(a.kind, 8);
    ASSERT_EQ(a.figures.size(), 3u);
    EXPECT_NEAR(a.figures[0].pt[1].x, m.x, 1e-3);
    EXPECT_NEAR(a.figures[0].pt[1].y, m.y, 1e-3);
    EXPECT_EQ(a.figures[0].flag, 1);

    // The point tool without a shape in hand takes the dialog's point.
    auto* point = frame->Use(new CPointOperator(view, 41108));
    CDPoint target = m + CDPoint(3, 4);
    const CDPoint u = view->PPtoUP(target);
    OnNextModal<CDlgPointPos>([&](CDlgPointPos& d) {
        d.m_fX = (float)u.x;
        d.m_fY = (float)u.y;
        d.UpdateData(FALSE);
        Click(&d, IDOK);
    });
    point->SetParas();
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Last().kind, 16);
    EXPECT_NEAR(Last().figures[0].pt[0].x, target.x, 1e-3);
    EXPECT_NEAR(Last().figures[0].pt[0].y, target.y, 1e-3);
}

TEST_F(ShapeToolTest, EveryToolHasItsNamedCursor) {
    std::unique_ptr<COperator> tools[] = {
        std::make_unique<CLineOperator>(),      std::make_unique<CRectOperator>(),
        std::make_unique<CRoundRectOperator>(), std::make_unique<CEllipseRectOperator>(),
        std::make_unique<CArcRectOperator>(),   std::make_unique<CEllp3PtOperator>(),
        std::make_unique<CArc3PtOperator>(),    std::make_unique<CPointOperator>(),
        std::make_unique<CPolylineOperator>()};
    const char* names[] = {"DrawLineCursor",        "DrawRectCursor",    "DrawRdRectCursor",
                           "DrawEllipseRectCursor", "DrawArcRectCursor", "DrawEllip3PtCursor",
                           "DrawArc3PtCursor",      "DrawPointCursor",   "DRAWBEZIERCURSOR"};
    for (size_t i = 0; i < std::size(tools); ++i) {
        CString name;
        tools[i]->GetOperName(name);
        EXPECT_EQ(name, CString(names[i]));
        CDPoint at;
        EXPECT_NE(tools[i]->GetCursorHandle(at), nullptr) << names[i];
    }
    // Tools without a start dialog go on at once.
    EXPECT_EQ(tools[0]->SetInitParas(), 1);
    EXPECT_EQ(tools[8]->SetInitParas(), 1);
}

} // namespace
