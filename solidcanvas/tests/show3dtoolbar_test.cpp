// The 3D tool bar in a frame, its commands reaching the active 3D view, and the library's start.
#include "glviewfixture.h"

#include <algorithm>
#include <cstring>

namespace {

TEST_F(GLViewTest, ToolBarCarriesTheViewCommandsToTheActiveView) {
    winport::RegisterStringTable(nullptr, {{IDS_SHOW3DTOOLBAR, "3D view"}});
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main"));
    auto* v = static_cast<CTestGLView*>(RUNTIME_CLASS(CTestGLView)->CreateObject());
    m_views.push_back(v);
    ASSERT_TRUE(v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40), &frame, AFX_IDW_PANE_FIRST));
    frame.SetActiveView(v);

    CShow3DToolBar bar;
    ASSERT_EQ(bar.CreateOwn(&frame), 1);
    EXPECT_EQ(bar.GetDlgCtrlID(), (int)ID_SHOW3DTOOLBAR);
    EXPECT_EQ(bar.GetParent(), &frame);
    const DWORD style = bar.GetStyle();
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_VISIBLE);
    EXPECT_TRUE(style & TBSTYLE_FLAT);
    EXPECT_FALSE(bar.GetBarStyle() & CBRS_GRIPPER);
    CString title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, "3D view");
    for (UINT id = ID_3DVIEW_ROTATE_AUTO; id <= ID_3DVIEW_SHOW_XYGRID; ++id)
        EXPECT_GE(bar.CommandToIndex(id), 0) << id;

    winport::user::ClickToolBarButton(bar.m_hWnd, ID_3DVIEW_SHOW_COORDINATE);
    EXPECT_FALSE(v->Flag(0));
    winport::user::ClickToolBarButton(bar.m_hWnd, ID_3DVIEW_STYLE_XZ);
    EXPECT_EQ(v->Rotation()[0], -90);
    winport::user::ClickToolBarButton(bar.m_hWnd, ID_3DVIEW_ROTATE_AUTO);
    EXPECT_TRUE(v->AutoRotate());
    bar.OnUpdateCmdUI(&frame, FALSE); // the view's update handlers check the switches that are on
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_3DVIEW_ROTATE_AUTO));
    EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonChecked(ID_3DVIEW_SHOW_COORDINATE));
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_3DVIEW_SHOW_LIGHT));

    frame.SetActiveView(nullptr, FALSE);
    bar.DestroyWindow();
    v->DestroyWindow();
    frame.DestroyWindow();
    winport::UnregisterStringTable(nullptr);
}

TEST(Show3DToolBar, CreatingWithoutAFrameFails) {
    CShow3DToolBar bar;
    EXPECT_EQ(bar.CreateOwn(nullptr), 0);
}

// The library registered itself at load, and InitSolidcanvasDLL adds one more chain entry for its module.
TEST(SolidcanvasModule, InitAddsTheLibraryToTheChain) {
    void (*const init)(void) = &InitSolidcanvasDLL;
    const void* code = nullptr;
    std::memcpy(&code, &init, sizeof code);
    const HMODULE module = winport::ModuleOfAddress(code);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(winport::ModuleAttachFailed(module));
    const auto entries = [&] {
        const std::vector<HMODULE> chain = winport::GetLibraryChain();
        return std::count(chain.begin(), chain.end(), module);
    };
    const auto before = entries();
    EXPECT_GE(before, 1); // no resource library ships: the library's own module holds its resources
    InitSolidcanvasDLL();
    EXPECT_EQ(entries(), before + 1);
    // The classes the host makes by name are known.
    CRuntimeClass* cls = CRuntimeClass::FromName("COpenGL3DView");
    ASSERT_NE(cls, nullptr);
    CObject* view = cls->CreateObject();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CView)));
    delete view;
}

} // namespace
