// A zoom view without a display: a screen of exactly 4 pixels per millimetre, the resource library
// loaded, and one window that stands for both the view's parent (it records what the view reports) and
// the application's main window (it answers which operator is current and receives menu commands).
#pragma once

#include "flatcanvastestdir.h"
#include "operator.h"
#include "zoom2dview.h"

#include <memory>
#include <vector>

inline constexpr int kPixelsPerMm = 4;

class MainStandIn : public CWnd {
public:
    COperator* current = nullptr;
    COperator* normal = nullptr;
    std::vector<tagSCROLLSIZEPOS> scrolls;
    std::vector<tagRULERPARA> rulers;
    std::vector<int> ratios;
    std::vector<UINT> commands;

protected:
    LRESULT OnGetOperator(WPARAM, LPARAM lParam) {
        *reinterpret_cast<COperator**>(lParam) = current;
        return 1;
    }
    LRESULT OnGetNormalOperator(WPARAM, LPARAM lParam) {
        *reinterpret_cast<COperator**>(lParam) = normal;
        return 1;
    }
    LRESULT OnScrollSizePos(WPARAM, LPARAM lParam) {
        scrolls.push_back(*reinterpret_cast<tagSCROLLSIZEPOS*>(lParam));
        return 1;
    }
    LRESULT OnRulerPara(WPARAM wParam, LPARAM) {
        rulers.push_back(*reinterpret_cast<tagRULERPARA*>(wParam));
        return 1;
    }
    LRESULT OnZoomRatio(WPARAM wParam, LPARAM) {
        ratios.push_back((int)wParam);
        return 1;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// A zoom view whose page and user system a test sets, and which opens what the tests look at.
class TestView : public CZoom2DView {
public:
    CDRect page{0, 0, 210, 297};
    tagUSER2DCORSYSTEM system{{0, 0}, {1, 0}, {0, 1}};
    int hasSelection = 0;
    CDRect selection;
    int cursorMarkDraws = 0;
    int updates = 0;

    CDRect GetPageOutRect() override { return page; }
    void GetCurrCoordinate(tagUSER2DCORSYSTEM& s) override { s = system; }
    int GetSlctRect(CDRect& r) override {
        if (hasSelection)
            r = selection;
        return hasSelection;
    }
    void DrawCursorPoint(CDC*) override { ++cursorMarkDraws; }
    void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }

    using CZoom2DView::m_bCursorMark;
    using CZoom2DView::m_ContextMenu2;
    using CZoom2DView::m_nHMargin;
    using CZoom2DView::m_nVMargin;
    using CZoom2DView::m_UndoViewSize;
    using CZoom2DView::OnViewNextStatus;
    using CZoom2DView::OnViewPrevStatus;

    // The client pixel of a page point.
    CPoint Pixel(CDPoint p) { return GetDrawOutput()->PPtoCP(p); }
    CDPoint PagePoint(CPoint c) { return GetDrawOutput()->CPtoPP(c); }
    // Every pixel of the client area.
    std::vector<COLORREF> Pixels() {
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); y += 1)
            for (int x = 0; x < client.Width(); x += 1)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
};

class ZoomViewTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_screen = GetDeviceProfile(DeviceKind::Screen);
        DeviceProfile profile = m_screen;
        profile.horzSizeMm = 320;
        profile.horzRes = 320 * kPixelsPerMm;
        profile.vertSizeMm = 240;
        profile.vertRes = 240 * kPixelsPerMm;
        SetDeviceProfile(DeviceKind::Screen, profile);
        SetLanguage(0);
        CopyBuilt("chs/libflatcanvasres.so", "chs/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPED | WS_VISIBLE,
                                    CRect(100, 50, 2100, 2050), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override {
        m_app.m_pMainWnd = nullptr;
        m_views.clear();
        m_main.DestroyWindow();
        SetDeviceProfile(DeviceKind::Screen, m_screen);
        ProgramFolderTest::TearDown();
    }

    // A view filling a client area of w x h pixels of the main window.
    TestView& MakeView(int w, int h) {
        m_views.push_back(std::make_unique<TestView>());
        TestView& view = *m_views.back();
        EXPECT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &m_main,
                                AFX_IDW_PANE_FIRST));
        return view;
    }

    CWinApp m_app;
    MainStandIn m_main;
    std::vector<std::unique_ptr<TestView>> m_views;
    DeviceProfile m_screen{};
};
