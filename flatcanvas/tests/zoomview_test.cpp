// The zoom view's scale, origin, margins, history, scrolling, wheel, commands and reports, on a screen of
// 4 pixels per millimetre (one pixel is 0.25 mm at scale 1).
#include "zoomviewfixture.h"
#include "zoomoperators.h"

#include <cmath>

namespace {

constexpr double kTol = 1e-9;

void ExpectPoint(CDPoint actual, CDPoint expected, double tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST_F(ZoomViewTest, FitsThePageByItsTypeAndRefusesWhatHasNoScale) {
    const struct {
        int type, w, h; // client pixels
        double page;    // page width (height 297) or 0 for a page of no extent
        int result;
        double scale;
    } cases[] = {
        // 220 x 307 mm of client area hold the A4 page with 5 mm on each side, whatever the type.
        {1, 880, 1228, 210, 1, 1.0},
        {2, 880, 1228, 210, 1, 1.0},
        {3, 880, 1228, 210, 1, 1.0},
        // 220 x 275 mm: the width fits at 1 and the page overflows below; whole page and height fit less.
        {2, 880, 1100, 210, 1, 1.0},
        {1, 880, 1100, 210, 1, 265.0 / 297},
        {3, 880, 1100, 210, 1, 265.0 / 297},
        {7, 880, 1100, 210, 1, 1.0},
        // Nothing to fit into, a window as small as the border, a page of no width.
        {1, 0, 0, 210, 0, 0.2},
        {1, 40, 40, 210, 0, 0.2},
        {1, 880, 1228, 0, 0, 0.2},
    };
    for (const auto& c : cases) {
        TestView& view = MakeView(c.w, c.h);
        view.page = CDRect(0, 0, c.page, 297);
        const size_t reports = m_main.scrolls.size();
        EXPECT_EQ(view.SetSplcScaleTypePara(c.type), c.result) << c.type << " " << c.w << "x" << c.h;
        EXPECT_NEAR(view.GetScale(), c.scale, kTol) << c.type << " " << c.w << "x" << c.h;
        if (!c.result) {
            EXPECT_EQ(m_main.scrolls.size(), reports);
            EXPECT_EQ(view.GetNewScaleType(), 0);
            continue;
        }
        EXPECT_EQ(view.GetNewScaleType(), c.type);
        // The page centre lies at the client centre.
        ExpectPoint(view.GetClientOrg(), CDPoint(105 - c.w / 8.0 / c.scale, 148.5 - c.h / 8.0 / c.scale));
    }
}

TEST_F(ZoomViewTest, ResizingRefitsOnlyWhileAFitTypeHolds) {
    TestView& view = MakeView(880, 1228);
    ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
    view.MoveWindow(0, 0, 880, 1100);
    EXPECT_NEAR(view.GetScale(), 265.0 / 297, kTol);
    EXPECT_EQ(view.GetNewScaleType(), 1);

    // A wheel zoom makes the scale free: the next resize keeps it.
    winport::user::WheelAt(view.m_hWnd, {100, 100}, 120);
    EXPECT_EQ(view.GetNewScaleType(), 0);
    const double zoomed = view.GetScale();
    view.MoveWindow(0, 0, 880, 1228);
    EXPECT_DOUBLE_EQ(view.GetScale(), zoomed);
}

TEST_F(ZoomViewTest, InitialUpdateFitsNowOrAtTheFirstRealSize) {
    TestView& view = MakeView(880, 1228);
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetScale(), 1.0);
    EXPECT_EQ(view.updates, 1);

    // Made from its class record, as the framework makes views.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CZoom2DView)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CView)));

    TestView& empty = MakeView(0, 0);
    empty.OnInitialUpdate();
    EXPECT_EQ(empty.updates, 0);
    EXPECT_EQ(empty.GetScale(), 0.2);
    empty.MoveWindow(0, 0, 880, 1228);
    EXPECT_EQ(empty.GetScale(), 1.0);
    ExpectPoint(empty.GetClientOrg(), CDPoint(-5, -5));

    // The page centre to the client centre: 1 when that moved the view, 0 when it was there already.
    ASSERT_EQ(view.ResetbyPointFix(CDPoint(10, 10), 3.0), 1);
    EXPECT_EQ(view.ResetbyPageCenterToClientCenter(), 1);
    EXPECT_EQ(view.GetScale(), 3.0);
    ExpectPoint(view.PagePoint(CPoint(440, 614)), CDPoint(105, 148.5));
    EXPECT_EQ(view.ResetbyPageCenterToClientCenter(), 0);
}

TEST_F(ZoomViewTest, WheelZoomsAboutTheMouseWithinTheLimits) {
    for (int yDirection : {1, 0}) {
        TestView& view = MakeView(880, 1228);
        view.GetDrawOutput()->SetYAxisDrct(yDirection);
        ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
        const CPoint mouse(200, 300);
        const CDPoint under = view.PagePoint(mouse);
        winport::user::WheelAt(view.m_hWnd, mouse, 120);
        EXPECT_NEAR(view.GetScale(), 1.1, kTol) << yDirection;
        EXPECT_EQ(view.Pixel(under), mouse) << yDirection;
        winport::user::WheelAt(view.m_hWnd, mouse, -120);
        EXPECT_NEAR(view.GetScale(), 1.0, kTol) << yDirection;
        EXPECT_EQ(view.Pixel(under), mouse) << yDirection;
    }

    // From 500 one notch would reach 550: refused, nothing recorded.
    TestView& view = MakeView(880, 1228);
    ASSERT_EQ(view.ResetbyPointFix(CDPoint(100, 100), 500), 1);
    const CDPoint origin = view.GetClientOrg();
    const size_t reports = m_main.scrolls.size();
    winport::user::WheelAt(view.m_hWnd, {300, 300}, 120);
    EXPECT_EQ(view.GetScale(), 500);
    ExpectPoint(view.GetClientOrg(), origin);
    EXPECT_EQ(m_main.scrolls.size(), reports);
    EXPECT_EQ(view.ResetbyPointFix(CDPoint(100, 100), 512), 1); // the limit itself is allowed
}

TEST_F(ZoomViewTest, ZoomsToAScaleOfNothingAreRefused) {
    TestView& view = MakeView(880, 1228);
    ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
    for (double scale : {0.0, 0.00001, -2.0, std::nan("")})
        EXPECT_EQ(view.ResetbyPointFix(CDPoint(10, 10), scale), 0) << scale;
    EXPECT_EQ(view.SendMessage(WM_VIEWZOOMRATIO, 0), 1);
    EXPECT_EQ(view.SendMessage(WM_VIEWZOOMRATIO, (WPARAM)60000), 1);
    EXPECT_EQ(view.GetScale(), 1.0);

    // 200 per cent about the client centre.
    const CDPoint centre = view.PagePoint(CPoint(440, 614));
    view.SendMessage(WM_VIEWZOOMRATIO, 200);
    EXPECT_NEAR(view.GetScale(), 2.0, kTol);
    EXPECT_EQ(view.Pixel(centre), CPoint(440, 614));

    // A rectangle without width or height.
    CDRect line(10, 10, 50, 10);
    EXPECT_EQ(view.ResetbyMaxRect(line), 0);
}

TEST_F(ZoomViewTest, HistoryKeepsSixtyFourStatesAndSteps63BackFromAFullRing) {
    TestView& view = MakeView(880, 1228);
    std::vector<double> scales;
    for (int i = 0; i < 70; ++i) {
        scales.push_back(1.0 + i * 0.01);
        ASSERT_EQ(view.ResetbyPointFix(CDPoint(100, 100), scales.back()), 1);
    }
    for (int step = 1; step <= 63; ++step) {
        ASSERT_TRUE(view.m_UndoViewSize.CanUndo()) << step;
        view.OnViewPrevStatus();
        EXPECT_DOUBLE_EQ(view.GetScale(), scales[69 - step]) << step;
    }
    EXPECT_FALSE(view.m_UndoViewSize.CanUndo());
    view.OnViewPrevStatus();
    EXPECT_DOUBLE_EQ(view.GetScale(), scales[6]);

    // Forward again to the newest; a new zoom drops what lay ahead.
    view.OnViewNextStatus();
    view.OnViewNextStatus();
    EXPECT_DOUBLE_EQ(view.GetScale(), scales[8]);
    view.ResetbyPointFix(CDPoint(100, 100), 3.0);
    EXPECT_FALSE(view.m_UndoViewSize.CanRedo());
    view.OnViewPrevStatus();
    EXPECT_DOUBLE_EQ(view.GetScale(), scales[8]);
}

TEST_F(ZoomViewTest, TheFirstFitHasNoPredecessorAndALaterZoomStartsAfresh) {
    TestView& view = MakeView(880, 1228);
    ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
    const CDPoint fitted = view.GetClientOrg();
    EXPECT_TRUE(view.m_UndoViewSize.CanUndo());
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMPREV);
    EXPECT_EQ(view.GetScale(), 1.0);
    ExpectPoint(view.GetClientOrg(), fitted);
    EXPECT_FALSE(view.m_UndoViewSize.CanUndo());
    ASSERT_TRUE(view.m_UndoViewSize.CanRedo());
    view.OnViewNextStatus();
    EXPECT_EQ(view.GetScale(), 1.0);
    ExpectPoint(view.GetClientOrg(), fitted);

    // Back before the fit, then a zoom: it is the first state now.
    view.OnViewPrevStatus();
    view.ResetbyPointFix(CDPoint(105, 148.5), 2.0);
    view.OnViewPrevStatus();
    EXPECT_EQ(view.GetScale(), 2.0);
    EXPECT_FALSE(view.m_UndoViewSize.CanUndo());
}

TEST_F(ZoomViewTest, ScrollingMovesTheOriginByPositionAndRange) {
    TestView& view = MakeView(880, 1228);
    ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
    // Scale 4 with the page's right part in view: the origin lies more than a visible width (55 mm)
    // from where position 0 leads, and the margins are the smallest.
    ASSERT_EQ(view.ResetbyPointFix(CDPoint(200, 280), 4.0), 1);
    ASSERT_EQ(view.m_nHMargin, VIEW_MIN_MARGIN);
    ASSERT_EQ(view.m_nVMargin, VIEW_MIN_MARGIN);
    const size_t history = m_main.scrolls.size();
    EXPECT_EQ(view.SendMessage(WM_VIEWHSCROLL, 0, 1000), 1);
    EXPECT_DOUBLE_EQ(view.GetClientOrg().x, -1.25);
    EXPECT_EQ(view.Pixel(CDPoint(0, 0)).x, 5 * 4); // 5 pixels at scale 4
    EXPECT_EQ(view.SendMessage(WM_VIEWVSCROLL, 0, 1000), 1);
    EXPECT_DOUBLE_EQ(view.GetClientOrg().y, -1.25);

    // A short way is gone in whole pixels: the origin ends within a pixel of the target (the converter
    // rounds half up and then toward zero).
    const double pixel = view.GetDrawOutput()->CPtoPP(1);
    const double before = view.GetClientOrg().x;
    view.SendMessage(WM_VIEWHSCROLL, 100, 1000); // target (210 + 2.5) / 10 - 1.25 = 20
    const double moved = before - view.GetClientOrg().x;
    EXPECT_NEAR(moved / pixel, std::round(moved / pixel), 1e-6);
    EXPECT_LE(std::fabs(view.GetClientOrg().x - 20.0), pixel + kTol);

    // With the Y direction up, position 0 is the bottom of the extent: position = range shows its top.
    view.GetDrawOutput()->SetYAxisDrct(0);
    view.SendMessage(WM_VIEWVSCROLL, 0, 1000);
    EXPECT_DOUBLE_EQ(view.GetClientOrg().y, 297 + 2.5 - 1.25);
    view.SendMessage(WM_VIEWVSCROLL, 1000, 1000);
    EXPECT_DOUBLE_EQ(view.GetClientOrg().y, -1.25);

    // No range: nothing to divide by, nothing happens.
    const CDPoint origin = view.GetClientOrg();
    EXPECT_EQ(view.SendMessage(WM_VIEWHSCROLL, 5, 0), 0);
    EXPECT_EQ(view.SendMessage(WM_VIEWVSCROLL, 5, (LPARAM)-3), 0);
    ExpectPoint(view.GetClientOrg(), origin);
    // Scrolling records no history and keeps the margins.
    EXPECT_EQ(view.m_nHMargin, VIEW_MIN_MARGIN);
    EXPECT_EQ(m_main.scrolls.size(), history);
}

TEST_F(ZoomViewTest, ReportsExtentVisiblePartAndRulerToTheParent) {
    TestView& view = MakeView(880, 1228);
    view.system = {{10, 20}, {11, 20}, {10, 21}};
    ASSERT_EQ(view.SetSplcScaleTypePara(1), 1);
    ASSERT_FALSE(m_main.scrolls.empty());
    const tagSCROLLSIZEPOS& scroll = m_main.scrolls.back();
    // Origin (-5, -5): margins of |LPtoDP(-5)| pixels on each side (the converter makes -20 of it -19).
    const double margin = view.GetDrawOutput()->DPtoLP(std::abs(view.GetDrawOutput()->LPtoDP(-5)));
    EXPECT_EQ(view.m_nHMargin, 19);
    EXPECT_NEAR(scroll.totalSize.cx, 210 + 2 * margin, kTol);
    EXPECT_NEAR(scroll.totalSize.cy, 297 + 2 * margin, kTol);
    EXPECT_NEAR(scroll.visibleRect.left, -5, kTol);
    EXPECT_NEAR(scroll.visibleRect.top, -5, kTol);
    EXPECT_NEAR(scroll.visibleRect.right, 215, kTol);
    EXPECT_NEAR(scroll.visibleRect.bottom, 302, kTol);
    EXPECT_EQ(scroll.nYAxisDrct, 1);
    ASSERT_FALSE(m_main.rulers.empty());
    const tagRULERPARA& ruler = m_main.rulers.back();
    EXPECT_EQ(ruler.dScale, 1.0);
    ExpectPoint(ruler.userOrg, CDPoint(-15, -25)); // the window's corner in user coordinates
    EXPECT_EQ(ruler.nUserCorType, 0);
    ASSERT_FALSE(m_main.ratios.empty());
    EXPECT_EQ(m_main.ratios.back(), 100);

    view.ResetbyPointFix(CDPoint(50, 50), 1.234);
    EXPECT_EQ(m_main.ratios.back(), 123);
}

TEST_F(ZoomViewTest, UserPointsRoundTripInShiftedAndTurnedSystems) {
    TestView& view = MakeView(400, 400);
    const double c = std::cos(0.5235987755982988), s = std::sin(0.5235987755982988);
    const CDPoint o(10, 20);
    const tagUSER2DCORSYSTEM systems[] = {
        {o, o + CDPoint(1, 0), o + CDPoint(0, 1)},
        {o, o + CDPoint(c, s), o + CDPoint(-s, c)},
        {o, o + CDPoint(5 * c, 5 * s), o + CDPoint(-3 * s, 3 * c)}, // axes not of unit length
    };
    for (const tagUSER2DCORSYSTEM& system : systems) {
        view.system = system;
        const CDPoint ex = (system.xAxis - o) * (1 / std::hypot(system.xAxis.x - o.x, system.xAxis.y - o.y));
        const CDPoint ey = (system.yAxis - o) * (1 / std::hypot(system.yAxis.x - o.x, system.yAxis.y - o.y));
        for (CDPoint p : {CDPoint(15, 25), CDPoint(0, 0), CDPoint(-40, 70), CDPoint(10, 20)}) {
            const CDPoint d = p - o;
            const CDPoint u = view.PPtoUP(p);
            ExpectPoint(u, CDPoint(d.x * ex.x + d.y * ex.y, d.x * ey.x + d.y * ey.y), 1e-9);
            CDPoint back = u;
            ExpectPoint(view.UPtoPP(back), p, 1e-9);
        }
    }
}

// Answers the view's context-menu question with a fixed sub-menu and menu choice.
class MenuTool : public COperator {
public:
    MenuTool(int index, int second) : COperator(""), m_index(index), m_second(second) {}
    int GetContextSubMenuIndex(int& useSecond) override {
        useSecond = m_second;
        return m_index;
    }

private:
    int m_index, m_second;
};

TEST_F(ZoomViewTest, ContextMenuIsTheOneTheOperatorChooses) {
    TestView& view = MakeView(400, 400);
    winport::RegisterMenu(
        9413, {{0, "a", {{7001, "one", {}}}}, {0, "b", {{7002, "two", {}}, {7003, "three", {}}}}});
    const struct {
        COperator* op;
        bool fillSecond;
        std::vector<UINT> shown; // the items of the menu shown; empty: none shown
    } cases[] = {
        {new MenuTool(0, 0), false, {41001, 41002, 41003, 41006, 0, 41004, 41000, 41008}},
        {new MenuTool(1, 0), false, {41010, 41011, 41012, 41013, 41014, 41015, 41016, 41017, 41018}},
        {new MenuTool(0, 1), false, {}}, // the second menu is empty
        {new MenuTool(0, 1), true, {7001}},
        {new MenuTool(-1, 0), false, {}}, // no menu wanted
        {new CZoomRectOperator(), false, {}},
        {nullptr, false, {}},
        {nullptr, true, {7002, 7003}}, // no operator: the second menu's second sub-menu
    };
    for (const auto& c : cases) {
        std::unique_ptr<COperator> owned(c.op);
        m_main.current = c.op;
        view.m_ContextMenu2.DestroyMenu();
        if (c.fillSecond)
            view.m_ContextMenu2.LoadMenu(9413);
        winport::user::ClearPopupMenus();
        m_main.commands.clear();
        if (!c.shown.empty())
            winport::user::AnswerNextPopupMenu(c.shown[0]);
        winport::user::DragAt(view.m_hWnd, {30, 40}, {30, 40}, MK_RBUTTON);
        const auto menus = winport::user::PopupMenus();
        if (c.shown.empty()) {
            EXPECT_TRUE(menus.empty());
            continue;
        }
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].commands, c.shown);
        EXPECT_EQ(menus[0].owner, m_main.m_hWnd);
        EXPECT_EQ(menus[0].flags, (UINT)TPM_RIGHTBUTTON);
        POINT screen{30, 40};
        view.ClientToScreen(&screen);
        EXPECT_EQ(menus[0].pt.x, screen.x);
        EXPECT_EQ(m_main.commands, std::vector<UINT>{c.shown[0]});
    }
    m_main.current = nullptr;
    winport::UnregisterMenu(9413);
}

TEST_F(ZoomViewTest, ZoomCommandsFitShowTheSelectionAndStepBack) {
    TestView& view = MakeView(880, 1228);
    TestView& other = MakeView(100, 100);
    CDocument doc;
    doc.AddView(&view);
    doc.AddView(&other);

    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMPAGE);
    EXPECT_EQ(view.GetScale(), 1.0);
    EXPECT_EQ(other.updates, 1);
    EXPECT_EQ(view.updates, 0);

    // Without a selection nothing; with one it fills the client area.
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMSELECT);
    EXPECT_EQ(view.GetScale(), 1.0);
    view.hasSelection = 1;
    view.selection = CDRect(20, 30, 42, 60);
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMSELECT);
    EXPECT_NEAR(view.GetScale(), 10.0, kTol); // 220 / 22 beside 307 / 30
    ExpectPoint(view.PagePoint(CPoint(440, 614)), CDPoint(31, 45));
    EXPECT_EQ(view.GetNewScaleType(), 0);

    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMACTIVE); // the zoom view has no active element
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMALL);
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMRATIO);
    EXPECT_NEAR(view.GetScale(), 10.0, kTol);
    view.SendMessage(WM_COMMAND, ID_VIEW_ZOOMPREV);
    EXPECT_EQ(view.GetScale(), 1.0);
    doc.RemoveView(&view);
    doc.RemoveView(&other);
}

// The line-arc styles are handled only while the line-arc tool is current; otherwise they route on.
TEST_F(ZoomViewTest, LineArcStylesRouteOnWithoutTheLineArcTool) {
    TestView& view = MakeView(100, 100);
    COperator lineArc(LINEARC_OPERATOR_NAME), other("PATHEDIT");
    for (UINT id : {41010u, 41014u, 41018u}) {
        m_main.current = nullptr;
        EXPECT_FALSE(view.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
        m_main.current = &other;
        EXPECT_FALSE(view.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
        m_main.current = &lineArc;
        EXPECT_TRUE(view.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    }
    m_main.current = nullptr;
}

TEST_F(ZoomViewTest, ShowStatusCursorMarkAndCursor) {
    TestView& view = MakeView(400, 400);
    EXPECT_EQ(view.SendMessage(WM_CHANGESHOWSTATUS, 3), 1);
    EXPECT_EQ(view.SendMessage(WM_CHANGESHOWSTATUS, 1), 1);
    int status = -1;
    EXPECT_EQ(view.SendMessage(WM_GETSHOWSTATUS, (WPARAM)&status), 1);
    EXPECT_EQ(status, 2);

    // The mouse leaving the client area takes the cursor mark away, once.
    view.m_bCursorMark = 1;
    CRect window;
    view.GetWindowRect(&window);
    EXPECT_EQ(view.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 5, window.top + 5)), HTCLIENT);
    EXPECT_EQ(view.cursorMarkDraws, 0);
    EXPECT_NE(view.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.right + 5, window.top + 5)), HTCLIENT);
    EXPECT_EQ(view.cursorMarkDraws, 1);
    EXPECT_EQ(view.m_bCursorMark, 0);
    view.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.right + 5, window.top + 5));
    EXPECT_EQ(view.cursorMarkDraws, 1);

    // The cursor: the current tool's over the client area, else the cross.
    CZoomRectOperator zoom;
    m_main.current = &zoom;
    EXPECT_TRUE(view.SendMessage(WM_SETCURSOR, (WPARAM)view.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), winport::FindCursorResource("ZoomRect"));
    EXPECT_EQ(zoom.GetView(), &view);
    m_main.current = nullptr;
    view.SendMessage(WM_SETCURSOR, (WPARAM)view.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
}

TEST_F(ZoomViewTest, ConstructionTakesTheHandleCellsAndTheDisplayBlockOrItsDefaults) {
    TestView& plain = MakeView(400, 400);
    BITMAP cells{};
    ASSERT_TRUE(plain.GetDrawOutput()->GetFlagBmp()->GetBitmap(&cells)); // the handle cells
    EXPECT_EQ(cells.bmWidth, 24);
    EXPECT_EQ(cells.bmHeight, 8);
    plain.ResetbyPointFix(CDPoint(0, 0), 2.0);
    EXPECT_FLOAT_EQ((float)plain.GetKeyMoveDist(), DISPLAY_DEFAULT_KEY_MOVE);
    EXPECT_DOUBLE_EQ(plain.GetSnapDist(), DISPLAY_DEFAULT_SNAP_DISTANCE / 4.0 / 2.0);

    CString file;
    GetSystemParaFileName(file);
    const tagDISPLAYSET set{{1, 0, 1, 0}, 1.5f, 12, 1};
    ASSERT_TRUE(WriteSystemPara(file, SYSPARA_DISPLAY_BLOCK, &set));
    TestView& view = MakeView(400, 400);
    view.ResetbyPointFix(CDPoint(0, 0), 0.5);
    EXPECT_FLOAT_EQ((float)view.GetKeyMoveDist(), 1.5f);
    EXPECT_DOUBLE_EQ(view.GetSnapDist(), 12 / 4.0 / 0.5); // pixels in page millimetres at scale 0.5
}

} // namespace
