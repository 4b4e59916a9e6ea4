// The ruler frame: scroll sizes and codes, the rulers' ticks, step and arrow, guide lines dragged out of
// a ruler into a view, views moved between two children, and pictures of the rulers for a person to read.
#include "drawoutput.h"
#include "mainframetestkit.h"
#include "rulerscrllframe.h"

#include <filesystem>
#include <memory>

namespace {

class SpecialView : public CZoom2DView {
    DECLARE_DYNCREATE(SpecialView)
};
IMPLEMENT_DYNCREATE(SpecialView, CZoom2DView)

class RulerFrameTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        MakeFrame();
    }
    void TearDown() override {
        m_children.clear();
        MainFrameTest::TearDown();
    }
    // A ruler child of the main frame with a recording view, sized to 600 x 400.
    CRulerScrllFrame& AddChild(CDocument* doc = nullptr) {
        auto child = std::make_unique<CRulerScrllFrame>();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(RecordingView);
        context.m_pCurrentDoc = doc;
        EXPECT_TRUE(child->LoadFrame(0, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, m_frame, &context));
        child->InitialUpdateFrame(doc, TRUE);
        child->MoveWindow(0, 0, 600, 400);
        m_children.push_back(std::move(child));
        return *m_children.back();
    }
    static RecordingView* Pane(CFrameWnd& frame) {
        return DYNAMIC_DOWNCAST(RecordingView, frame.GetDlgItem(AFX_IDW_PANE_FIRST));
    }
    std::vector<std::unique_ptr<CRulerScrllFrame>> m_children;
};

TEST_F(RulerFrameTest, ChildWindowsAndTheirLayout) {
    CRulerScrllFrame& child = AddChild();
    EXPECT_EQ(child.GetStyle(), RULERFRAME_STYLE);
    const int t = LPtoDP(RULER_THICKNESS_MM);
    CRect client, r;
    child.GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, 600, 400));
    EXPECT_EQ(child.GetCornor().GetDlgCtrlID(), 100);
    EXPECT_EQ(child.GetHorzRuler().GetDlgCtrlID(), 200);
    EXPECT_EQ(child.GetVertRuler().GetDlgCtrlID(), 200);
    EXPECT_EQ(child.GetHorzScroll().GetDlgCtrlID(), 500);
    EXPECT_EQ(child.GetVertScroll().GetDlgCtrlID(), 400);
    const struct {
        CWnd* wnd;
        CRect rect;
    } places[] = {
        {&child.GetCornor(), CRect(0, 0, t, t)},
        {&child.GetHorzRuler(), CRect(t, 0, 600, t)},
        {&child.GetVertRuler(), CRect(0, t, t, 400)},
        {&child.GetVertScroll(), CRect(600 - t, t, 600, 400 - t)},
        {&child.GetHorzScroll(), CRect(t, 400 - t, 600, 400)},
        {Pane(child), CRect(t, t, 600 - t, 400 - t)},
    };
    for (const auto& p : places) {
        p.wnd->GetWindowRect(&r);
        child.ScreenToClient(&r);
        EXPECT_EQ(r, p.rect) << p.wnd->GetDlgCtrlID();
    }

    // Preview hides the five windows; leaving it shows them and lays the pane out again.
    CPrintPreviewState state;
    child.OnSetPreviewMode(TRUE, &state);
    EXPECT_FALSE(child.GetHorzRuler().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(child.GetCornor().GetStyle() & WS_VISIBLE);
    child.OnSetPreviewMode(FALSE, &state);
    EXPECT_TRUE(child.GetVertScroll().GetStyle() & WS_VISIBLE);
    Pane(child)->GetWindowRect(&r);
    child.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(t, t, 600 - t, 400 - t));
}

TEST_F(RulerFrameTest, ScrollSizesAndPositions) {
    CRulerScrllFrame& child = AddChild();
    const struct {
        CDSize total;
        CDRect visible;
        int flag;
        int hmax, hpos, vmax, vpos;
    } cases[] = {
        // 30 visible widths give 900, 20 visible heights give 400.
        {CDSize(3000, 1000), CDRect(1500, 250, 1600, 300), 1, 900, 450, 400, 100},
        {CDSize(3000, 1000), CDRect(1500, 250, 1600, 300), 0, 900, 450, 400, 300},
        {CDSize(1e7, 1e7), CDRect(0, 0, 100, 100), 1, 20000, 0, 20000, 0},
        {CDSize(0, 0), CDRect(0, 0, 100, 100), 0, 0, 0, 0, 0},
        {CDSize(3000, 1000), CDRect(10, 10, 10, 10), 1, 0, 0, 0, 0},
        {CDSize(3000, 1000), CDRect(0, 0, 1e-320, 1e-320), 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tagSCROLLSIZEPOS para{c.total, c.visible, c.flag};
        EXPECT_EQ(child.SendMessage(WM_SETSCROLLSIZEPOS, 0, reinterpret_cast<LPARAM>(&para)), 1);
        int low, high;
        child.GetHorzScroll().GetScrollRange(&low, &high);
        EXPECT_EQ(high, c.hmax) << c.total.cx;
        EXPECT_EQ(child.GetHorzScroll().GetScrollPos(), c.hpos) << c.total.cx;
        child.GetVertScroll().GetScrollRange(&low, &high);
        EXPECT_EQ(high, c.vmax) << c.total.cy;
        EXPECT_EQ(child.GetVertScroll().GetScrollPos(), c.vpos) << c.total.cy << " flag " << c.flag;
    }
}

TEST_F(RulerFrameTest, ScrollCodesMoveTheBarAndEndScrollTellsTheView) {
    CRulerScrllFrame& child = AddChild();
    RecordingView* view = Pane(child);
    ASSERT_NE(view, nullptr);
    CScrollBar& bar = child.GetHorzScroll();
    const struct {
        UINT code;
        UINT thumb;
        int pos;
        bool told;
    } cases[] = {
        {SB_LINEUP, 0, 49, false},   {SB_LINEDOWN, 0, 51, false},       {SB_PAGEUP, 0, 40, false},
        {SB_PAGEDOWN, 0, 60, false}, {SB_THUMBPOSITION, 70, 70, false}, {SB_THUMBTRACK, 500, 100, false},
        {SB_TOP, 0, 0, false},       {SB_BOTTOM, 0, 100, false},        {SB_ENDSCROLL, 0, 50, true},
        {99, 0, 50, false},
    };
    for (const auto& c : cases) {
        bar.SetScrollRange(0, 100);
        bar.SetScrollPos(50);
        view->received.clear();
        child.SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), reinterpret_cast<LPARAM>(bar.m_hWnd));
        EXPECT_EQ(bar.GetScrollPos(), c.pos) << c.code;
        const auto told = view->Take(WM_VIEWHSCROLL);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.code;
        if (c.told) {
            EXPECT_EQ(told[0].wParam, 50u);
            EXPECT_EQ(told[0].lParam, 100);
        }
    }
    // The vertical bar tells the view with its own message.
    child.GetVertScroll().SetScrollRange(0, 40);
    child.GetVertScroll().SetScrollPos(5);
    view->received.clear();
    child.SendMessage(WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(child.GetVertScroll().m_hWnd));
    ASSERT_EQ(view->Take(WM_VIEWVSCROLL).size(), 1u);
    EXPECT_EQ(view->Take(WM_VIEWVSCROLL)[0].lParam, 40);
}

TEST(Ruler, FirstTickIndexAndStep) {
    const struct {
        double origin, step;
        long first;
    } ticks[] = {{0, 1, 1}, {-2.5, 1, -2}, {2.5, 1, 3}, {-0.5, 1, 0}, {-25, 10, -2}, {1e300, 1, 0}};
    for (const auto& c : ticks)
        EXPECT_EQ(CRulerWnd::FirstTickIndex(c.origin, c.step), c.first) << c.origin;

    // One unit over 35 pixels: a tenth of a unit, 3.5 pixels a tick.
    const double unit = 1.0;
    double step = CRulerWnd::AdaptStep(unit, DPtoLP(35) / unit);
    EXPECT_NEAR(step, 0.1, 1e-12);
    // Over 40 pixels: divided until a tick is at most 4 pixels wide.
    step = CRulerWnd::AdaptStep(unit, DPtoLP(40) / unit);
    EXPECT_LE(step * DPtoLP(40), DPtoLP(4) * (1 + 1e-9));
    EXPECT_GE(step * DPtoLP(40), DPtoLP(2) * (1 - 1e-9));
    // Half a pixel a unit: ten units a tick.
    EXPECT_NEAR(CRulerWnd::AdaptStep(unit, DPtoLP(1) / 2), 10.0, 1e-9);
    // Scales that cannot adapt leave the step as it is, and the loops end.
    for (double scale : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_EQ(CRulerWnd::AdaptStep(unit, scale), unit) << scale;
    // A scale so small that no step reaches two pixels stops at the largest finite step.
    const double huge = CRulerWnd::AdaptStep(unit, 1e-320);
    EXPECT_TRUE(std::isfinite(huge) && huge > 1e300);
}

TEST_F(RulerFrameTest, RulerStepFollowsTheUnitAndTheArrowIsDrawnOnce) {
    WriteUnit(10.0, 1, "cm");
    CRulerScrllFrame& child = AddChild();
    tagRULERPARA para{1.0, CDPoint(-12.5, -3), 1};
    child.SendMessage(WM_SETRULERPARA, reinterpret_cast<WPARAM>(&para), 0);
    CRulerWnd& ruler = child.GetHorzRuler();
    EXPECT_EQ(ruler.GetOrigin(), -12.5);
    EXPECT_EQ(child.GetVertRuler().GetOrigin(), -3);
    // One centimetre is about 38 pixels on the layer's screen: the step adapts to a millimetre.
    EXPECT_NEAR(ruler.GetStep(), 1.0, 1e-9);

    para.dScale = 0; // taken as 1
    child.SendMessage(WM_SETRULERPARA, reinterpret_cast<WPARAM>(&para), 0);
    EXPECT_EQ(ruler.GetScale(), 1.0);

    CRect client;
    ruler.GetClientRect(&client);
    auto snapshot = [&] {
        CClientDC dc(&ruler);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                pixels.push_back(dc.GetPixel(x, y));
        return pixels;
    };
    const auto bare = snapshot();
    CDPoint cursor(10, 5);
    child.SendMessage(WM_SETCOORDINATE, reinterpret_cast<WPARAM>(&cursor), 0);
    const auto once = snapshot();
    EXPECT_NE(once, bare);
    child.SetCurrCoordinate(10, 5);
    EXPECT_EQ(snapshot(), once);
    child.SetCurrCoordinate(30, 5);
    EXPECT_NE(snapshot(), once);
    child.SetCurrCoordinate(10, 5);
    EXPECT_EQ(snapshot(), once);
    EXPECT_TRUE(ruler.IsArrowShown());
    EXPECT_EQ(ruler.GetCurPos(), 10);
}

TEST_F(RulerFrameTest, GuideLineDraggedFromTheVerticalRulerIntoTheView) {
    CRulerScrllFrame& child = AddChild();
    RecordingView* view = Pane(child);
    ASSERT_NE(view, nullptr);
    const int t = LPtoDP(RULER_THICKNESS_MM);
    CRulerWnd& ruler = child.GetVertRuler();
    auto at = [](int x, int y) { return (LPARAM)MAKELPARAM(x, y); };

    ruler.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2, 50));
    EXPECT_EQ(CWnd::GetCapture(), &ruler);
    ruler.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(2, 60)); // over the ruler itself: nothing
    EXPECT_TRUE(view->Take(WM_HINTLINEDRAW).empty());
    ruler.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(t + 40, 50));
    ruler.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(t + 60, 50));
    ruler.SendMessage(WM_LBUTTONUP, 0, at(t + 80, 50));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_HINTLINEDRAW, at(40, 50)}, // shown
        {WM_HINTLINEDRAW, at(40, 50)}, // removed
        {WM_HINTLINEDRAW, at(60, 50)}, // shown at the new place
        {WM_HINTLINEDOWN, at(80, 50)},
    };
    std::vector<std::pair<UINT, LPARAM>> got;
    for (const ViewMessage& m : view->received)
        if (m.message == WM_HINTLINEDRAW || m.message == WM_HINTLINEDOWN) {
            got.push_back({m.message, m.lParam});
            EXPECT_EQ(m.wParam, (WPARAM)RULER_VERT);
        }
    EXPECT_EQ(got, expected);

    // The right button asks the active view to edit the guide lines.
    view->received.clear();
    child.GetHorzRuler().SendMessage(WM_RBUTTONDOWN, 0, at(5, 5));
    ASSERT_EQ(view->Take(WM_HINTLINEPOSEDIT).size(), 1u);
    EXPECT_EQ(view->Take(WM_HINTLINEPOSEDIT)[0].wParam, (WPARAM)RULER_HORZ);
}

TEST_F(RulerFrameTest, SpecialViewMovesBetweenTwoChildrenAndBack) {
    CDocument docA, docB;
    CRulerScrllFrame& a = AddChild(&docA);
    RecordingView* baseA = Pane(a);
    CRulerScrllFrame& b = AddChild(&docB);
    RecordingView* baseB = Pane(b);

    m_frame->MDIActivate(&a);
    CView* special =
        a.SetExtendViewActive(RUNTIME_CLASS(SpecialView), RUNTIME_CLASS(RecordingView), FALSE, FALSE);
    ASSERT_NE(DYNAMIC_DOWNCAST(SpecialView, special), nullptr);
    EXPECT_EQ(special->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(a.GetActiveView(), special);
    EXPECT_EQ(a.GetBaseView(), baseA);
    EXPECT_EQ(baseA->GetDlgCtrlID(), (int)RULERFRAME_SWAPPED_VIEW_ID);
    EXPECT_FALSE(baseA->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(docA.GetViews(), std::vector<CView*>{special});
    EXPECT_FALSE(a.GetHorzRuler().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(a.GetHorzScroll().GetStyle() & WS_VISIBLE);
    // Asked again for the class it shows, the child gives the same view.
    EXPECT_EQ(a.SetExtendViewActive(RUNTIME_CLASS(SpecialView), RUNTIME_CLASS(RecordingView), FALSE, FALSE),
              special);

    // B takes it from A through the main frame; A gets its own view back.
    m_frame->MDIActivate(&b);
    EXPECT_EQ(b.SetExtendViewActive(RUNTIME_CLASS(SpecialView), RUNTIME_CLASS(RecordingView), TRUE, FALSE),
              special);
    EXPECT_EQ(m_frame->MDIGetActive(), &b);
    EXPECT_EQ(special->GetParent(), &b);
    EXPECT_EQ(b.GetActiveView(), special);
    EXPECT_EQ(docB.GetViews(), std::vector<CView*>{special});
    EXPECT_EQ(a.GetActiveView(), baseA);
    EXPECT_EQ(baseA->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(baseA->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(docA.GetViews(), std::vector<CView*>{baseA});
    EXPECT_TRUE(a.GetHorzRuler().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(b.GetHorzRuler().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(b.GetHorzScroll().GetStyle() & WS_VISIBLE);

    // And back to A.
    m_frame->MDIActivate(&a);
    EXPECT_EQ(a.SetExtendViewActive(RUNTIME_CLASS(SpecialView), RUNTIME_CLASS(RecordingView), FALSE, FALSE),
              special);
    EXPECT_EQ(special->GetParent(), &a);
    EXPECT_EQ(b.GetActiveView(), baseB);
    EXPECT_EQ(docB.GetViews(), std::vector<CView*>{baseB});

    // Back to the base class: the special view is not of it and its window goes.
    EXPECT_EQ(a.SetExtendViewActive(RUNTIME_CLASS(RecordingView), RUNTIME_CLASS(RecordingView), TRUE, TRUE),
              baseA);
    EXPECT_FALSE(::IsWindow(special->m_hWnd));
    EXPECT_EQ(a.GetActiveView(), baseA);
    // Nothing of that class is shown any more: no child gives one.
    EXPECT_EQ(m_frame->ChangeSpecWndBase(RUNTIME_CLASS(SpecialView)), nullptr);
}

// Pictures of the rulers and the corner box at three scales, written to "ruler_pictures" in the build's
// program folder for a person to check that the labels read right (origin -12.5 mm, user unit mm).
TEST_F(RulerFrameTest, PicturesAtThreeScales) {
    CRulerScrllFrame& child = AddChild();
    const std::filesystem::path folder = std::filesystem::path(m_built) / "ruler_pictures";
    std::filesystem::create_directories(folder);
    for (double scale : {0.25, 1.0, 4.0}) {
        tagRULERPARA para{scale, CDPoint(-12.5, -12.5), 1};
        child.SendMessage(WM_SETRULERPARA, reinterpret_cast<WPARAM>(&para), 0);
        child.SetCurrCoordinate(20, 10);
        const std::string suffix = std::to_string((int)(scale * 100)) + ".png";
        for (auto [wnd, name] : {std::pair<CWnd*, const char*>{&child.GetHorzRuler(), "horizontal_"},
                                 {&child.GetVertRuler(), "vertical_"}}) {
            CClientDC dc(wnd);
            const std::string path = (folder / (name + suffix)).string();
            EXPECT_TRUE(::SaveDCPng(dc.m_hDC, path.c_str())) << path;
        }
        // Labels sit every ten ticks; some tick must be darker than the background.
        CClientDC dc(&child.GetHorzRuler());
        CRect client;
        child.GetHorzRuler().GetClientRect(&client);
        int dark = 0;
        for (int x = 0; x < client.Width(); ++x)
            dark += dc.GetPixel(x, client.Height() - 3) == RGB(0, 0, 0);
        EXPECT_GT(dark, 10) << scale;
    }
    child.GetCornor().Invalidate();
    child.GetCornor().UpdateWindow();
    CClientDC corner(&child.GetCornor());
    EXPECT_TRUE(::SaveDCPng(corner.m_hDC, (folder / "corner.png").string().c_str()));
}

} // namespace
