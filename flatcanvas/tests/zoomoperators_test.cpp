// The zoom tools on a headless view: the zoom rectangle's click, right click and drag, the pan tool's
// sectors, cursors and anchor picture.
#include "zoomoperators.h"
#include "zoomviewfixture.h"

#include <cmath>

namespace {

constexpr double kTol = 1e-9;

class ZoomToolTest : public ZoomViewTest {
protected:
    TestView& FittedView() {
        TestView& view = MakeView(880, 1228);
        EXPECT_EQ(view.SetSplcScaleTypePara(1), 1);
        return view;
    }
};

TEST_F(ZoomToolTest, ClickDoublesRightClickHalvesAboutThePoint) {
    TestView& view = FittedView();
    CZoomRectOperator zoom;
    m_main.current = &zoom;
    EXPECT_EQ(zoom.GetOperator(), (UINT)ID_VIEW_ZOOMRECT);
    const CDPoint p(60, 80);
    const CPoint pixel = view.Pixel(p);

    zoom.OnLButtonDown(&view, MK_LBUTTON, p);
    zoom.OnLButtonUp(&view, 0, p);
    EXPECT_NEAR(view.GetScale(), 2.0, kTol);
    EXPECT_EQ(view.Pixel(p), pixel);

    // The tool stays current: the next click zooms again.
    zoom.OnLButtonDown(&view, MK_LBUTTON, p);
    zoom.OnLButtonUp(&view, 0, p);
    EXPECT_NEAR(view.GetScale(), 4.0, kTol);

    EXPECT_EQ(zoom.OnRButtonDown(&view, MK_RBUTTON, p), 1);
    EXPECT_EQ(CWnd::GetCapture(), &view);
    EXPECT_EQ(zoom.OnRButtonUp(&view, 0, p), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_NEAR(view.GetScale(), 2.0, kTol);
    EXPECT_EQ(view.Pixel(p), pixel);

    // No context menu over the zoom: it answers -1.
    int second = 5;
    EXPECT_EQ(zoom.GetContextSubMenuIndex(second), -1);
    m_main.current = nullptr;
}

TEST_F(ZoomToolTest, DragZoomsToTheRectangleAndADragPastTheLimitChangesNothing) {
    TestView& view = FittedView();
    const std::vector<COLORREF> blank = view.Pixels();
    CZoomRectOperator zoom;
    zoom.OnLButtonDown(&view, MK_LBUTTON, CDPoint(20, 30));
    zoom.OnMouseMove(&view, MK_LBUTTON, CDPoint(30, 45));
    zoom.OnMouseMove(&view, MK_LBUTTON, CDPoint(42, 60));
    EXPECT_NE(view.Pixels(), blank); // the rubber band
    zoom.OnLButtonUp(&view, 0, CDPoint(42, 60));
    EXPECT_NEAR(view.GetScale(), 10.0, kTol); // 220 / 22 beside 307 / 30
    const CDPoint centre = view.PagePoint(CPoint(440, 614));
    EXPECT_NEAR(centre.x, 31, kTol);
    EXPECT_NEAR(centre.y, 45, kTol);

    // At 100 a rectangle of a tenth of a millimetre would need 22 000: refused, and the band is gone.
    ASSERT_EQ(view.ResetbyPointFix(CDPoint(30, 40), 100), 1);
    view.UpdateWindow();
    const std::vector<COLORREF> before = view.Pixels();
    const CDPoint origin = view.GetClientOrg();
    zoom.OnLButtonDown(&view, MK_LBUTTON, CDPoint(30, 40));
    zoom.OnMouseMove(&view, MK_LBUTTON, CDPoint(30.1, 40.1));
    zoom.OnLButtonUp(&view, 0, CDPoint(30.1, 40.1));
    EXPECT_EQ(view.GetScale(), 100);
    EXPECT_EQ(view.GetClientOrg(), origin);
    EXPECT_EQ(view.Pixels(), before);
}

TEST_F(ZoomToolTest, RepeatedRightClicksStopAboveNothing) {
    TestView& view = FittedView();
    CZoomRectOperator zoom;
    for (int i = 0; i < 40; ++i) {
        zoom.OnRButtonDown(&view, MK_RBUTTON, CDPoint(50, 50));
        zoom.OnRButtonUp(&view, 0, CDPoint(50, 50));
    }
    EXPECT_GT(view.GetScale(), VIEW_MIN_SCALE);
    EXPECT_LE(view.GetScale(), 2 * VIEW_MIN_SCALE);
    EXPECT_TRUE(std::isfinite(view.GetClientOrg().x));
}

// The wheel pans by a tenth of the visible width or height towards the mouse, seen from the anchor.
TEST_F(ZoomToolTest, WheelPansByTheSectorOfTheMouse) {
    const struct {
        int dx, dy; // mouse minus anchor, client pixels (y down)
        short delta;
        int result;
        int fx, fy; // the visible centre moves by fx tenths of the width and fy of the height
    } cases[] = {
        {12, -4, 120, 1, 1, 0}, // 3 mm right, 1 mm up: |dy| = 1 <= 0.4142 x 3, right
        {-12, 4, 120, 1, -1, 0},    {4, -12, 120, 1, 0, -1}, // up
        {4, 12, 120, 1, 0, 1},                               // down
        {12, -12, 120, 1, 1, -1},                            // right and up
        {-12, 12, 120, 1, -1, 1},                            // left and down
        {-12, -12, 240, 1, -2, -2},                          // two notches
        {12, -4, -120, 1, -1, 0},                            // the other way round
        {4, 4, 120, 0, 0, 0},                                // 1.4 mm: within the snap distance of 2 mm
        {0, 0, 120, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TestView& view = FittedView();
        CZoomMoveOperator pan;
        m_main.current = &pan;
        const CPoint anchor(400, 600);
        pan.OnMButtonDown(&view, MK_MBUTTON, view.PagePoint(anchor));
        ASSERT_EQ(pan.GetView(), &view);
        const CDRect visible = view.GetClientPageRect();
        const double scale = view.GetScale();
        const CPoint mouse(anchor.x + c.dx, anchor.y + c.dy);
        EXPECT_EQ(pan.OnMouseWheel(&view, 0, c.delta, view.PagePoint(mouse)), c.result)
            << c.dx << "," << c.dy;
        const CDRect after = view.GetClientPageRect();
        EXPECT_NEAR(after.left - visible.left, c.fx * visible.Width() / 10, 1e-6) << c.dx << "," << c.dy;
        EXPECT_NEAR(after.top - visible.top, c.fy * visible.Height() / 10, 1e-6) << c.dx << "," << c.dy;
        EXPECT_EQ(view.GetScale(), scale);

        // Through the view the wheel goes to the pan tool and never zooms.
        const CDRect through = view.GetClientPageRect();
        EXPECT_EQ(winport::user::WheelAt(view.m_hWnd, mouse, c.delta), 0);
        EXPECT_EQ(view.GetScale(), scale);
        if (c.result == 0) {
            EXPECT_NEAR(view.GetClientPageRect().left, through.left, kTol);
        }
        pan.EndOperator(1);
        m_main.current = nullptr;
    }
}

TEST_F(ZoomToolTest, PanCursorNamesTheDirection) {
    TestView& view = FittedView();
    CZoomMoveOperator pan;
    EXPECT_EQ(pan.GetOperator(), (UINT)ID_VIEW_ZOOMMOVE);
    const CPoint anchor(400, 600);
    pan.OnMButtonDown(&view, MK_MBUTTON, view.PagePoint(anchor));
    const struct {
        int dx, dy;
        const char* cursor;
    } cases[] = {
        {4, 4, "CURZOOMMOVE"},          {12, -4, "CURMOVELEFT"},      {-12, 4, "CURMOVERIGHT"},
        {4, -12, "CURMOVETOP"},         {-4, 12, "CURMOVEBOTTOM"},    {12, -12, "CURMOVERIGHTTOP"},
        {12, 12, "CURMOVERIGHTBOTTOM"}, {-12, -12, "CURMOVELEFTTOP"}, {-12, 12, "CURMOVELEFTBOTTOM"},
    };
    for (const auto& c : cases) {
        CDPoint p = view.PagePoint(CPoint(anchor.x + c.dx, anchor.y + c.dy));
        HCURSOR cursor = pan.GetCursorHandle(p);
        EXPECT_NE(cursor, nullptr) << c.cursor;
        EXPECT_EQ(cursor, winport::FindCursorResource(c.cursor)) << c.cursor;
    }
    pan.EndOperator(1);
}

TEST_F(ZoomToolTest, AnchorPictureComesAndGoesWithoutATrace) {
    TestView& view = FittedView();
    view.UpdateWindow();
    const std::vector<COLORREF> before = view.Pixels();
    CZoomMoveOperator pan;
    pan.OnMButtonDown(&view, MK_MBUTTON, view.PagePoint(CPoint(100, 120)));
    const std::vector<COLORREF> shown = view.Pixels();
    EXPECT_NE(shown, before);
    // Only the 32 x 32 pixels about the anchor changed.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != before[i]) {
            const int x = (int)(i % 880), y = (int)(i / 880);
            EXPECT_TRUE(x >= 84 && x < 116 && y >= 104 && y < 136) << x << "," << y;
        }
    pan.EndOperator(1);
    EXPECT_EQ(view.Pixels(), before);

    // Twice on any device context leaves it as it was.
    CClientDC dc(&view);
    pan.DrawBitmap(&dc, CPoint(3, 5));
    pan.DrawBitmap(&dc, CPoint(3, 5));
    EXPECT_EQ(view.Pixels(), before);
}

TEST_F(ZoomToolTest, CopiesKeepTheStateAndTheirOwnCursor) {
    TestView& view = FittedView();
    CZoomRectOperator zoom;
    zoom.SetView(&view);
    zoom.OnLButtonDown(&view, MK_LBUTTON, CDPoint(10, 10));
    CZoomRectOperator copy(zoom);
    EXPECT_EQ(copy.GetView(), &view);
    EXPECT_EQ(copy.GetOperator(), zoom.GetOperator());
    CDPoint at(0, 0);
    EXPECT_EQ(copy.GetCursorHandle(at), winport::FindCursorResource(ZOOMRECT_OPERATOR_NAME));
    CZoomMoveOperator pan(nullptr, 41008), other;
    other = pan;
    EXPECT_EQ(other.GetOperator(), 41008u);
    zoom.OnLButtonUp(&view, 0, CDPoint(10, 10));
}

} // namespace
