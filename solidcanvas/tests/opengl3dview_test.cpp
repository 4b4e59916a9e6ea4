// The 3D view base: projection, mouse and automatic rotation, the host's messages, the pixel-format
// failures, and a lit cube drawn by a derived view.
#include "glviewfixture.h"

#include <cstdio>
#include <vector>

IMPLEMENT_DYNCREATE(CTestGLView, COpenGL3DView)

// Mesa's off-screen renderer keeps the framebuffers it makes for each buffer size until the process ends.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}

namespace {

LPARAM Pt(int x, int y) {
    return MAKELPARAM(x, y);
}

// The object of 100 x 60 with depth extent 30 fills three quarters of the shorter side.
TEST_F(GLViewTest, ProjectionFitsTheObjectToTheShorterSide) {
    struct Case {
        int w, h;
        double x, y, z;
    };
    const Case cases[] = {
        {400, 200, 133.3333333, 66.6666667, 66.6666667}, // wide: x widened by 1 / a
        {200, 400, 66.6666667, 133.3333333, 66.6666667}, // tall: y widened by a
        {300, 300, 66.6666667, 66.6666667, 66.6666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        CTestGLView* v = MakeView(c.w, c.h);
        ASSERT_NE(v->Context(), nullptr);
        EXPECT_DOUBLE_EQ(v->ViewPara()[1], (double)c.w / c.h);
        EXPECT_EQ(v->ViewPara()[2], 25);
        EXPECT_EQ(v->ViewPara()[3], 50);
        CDRect obj(-50, -30, 50, 30);
        v->SetObjSize(obj, 7, 30);
        double b[6];
        v->ProjectionBounds(b);
        EXPECT_NEAR(b[0], -c.x, 1e-4);
        EXPECT_NEAR(b[1], c.x, 1e-4);
        EXPECT_NEAR(b[2], -c.y, 1e-4);
        EXPECT_NEAR(b[3], c.y, 1e-4);
        EXPECT_NEAR(b[4], -c.z, 1e-4);
        EXPECT_NEAR(b[5], c.z, 1e-4);
    }
    // A resize goes back to the plain projection of the object's right, bottom and depth.
    CTestGLView* v = m_views[0];
    v->MoveWindow(0, 0, 300, 100);
    double b[6];
    v->ProjectionBounds(b);
    EXPECT_NEAR(b[1], 50, 1e-4);
    EXPECT_NEAR(b[3], 30, 1e-4);
    EXPECT_NEAR(b[5], 30, 1e-4);
    EXPECT_DOUBLE_EQ(v->ViewPara()[1], 3.0);
}

TEST_F(GLViewTest, RotationFollowsTheAbsoluteMousePosition) {
    CTestGLView* v = MakeView(400, 200);
    v->SendMessage(WM_MOUSEMOVE, 0, Pt(0, 0)); // not dragging: nothing turns
    EXPECT_EQ(v->Rotation()[2], 0);
    EXPECT_EQ(v->m_nFrames, 0);

    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(300, 150));
    EXPECT_TRUE(v->Dragging());
    EXPECT_EQ(CWnd::GetCapture(), v);
    struct Case {
        int x, y;
        float ax, az;
    };
    const Case moves[] = {
        {200, 100, 0, 0},   // the centre
        {0, 100, 0, 180},   // left edge: -180 wraps to 180
        {100, 50, 315, 270}, // both negative, wrapped
        {400, 200, 90, 180},
    };
    int frames = 0;
    for (const Case& m : moves) {
        v->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(m.x, m.y));
        EXPECT_FLOAT_EQ(v->Rotation()[0], m.ax) << m.x << ", " << m.y;
        EXPECT_FLOAT_EQ(v->Rotation()[2], m.az) << m.x << ", " << m.y;
        EXPECT_EQ(v->Rotation()[1], 0);
        EXPECT_EQ(v->m_nFrames, ++frames); // the quick drawing while dragging
    }
    const int scenes = v->m_nScenes;
    v->SendMessage(WM_LBUTTONUP, 0, Pt(200, 0));
    EXPECT_FALSE(v->Dragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FLOAT_EQ(v->Rotation()[0], 270);
    EXPECT_FLOAT_EQ(v->Rotation()[2], 0);
    EXPECT_EQ(v->m_nScenes, scenes + 1);
    EXPECT_EQ(v->m_nFrames, frames);
}

TEST_F(GLViewTest, AutomaticRotationStepsOnTheTimer) {
    winport::FakeClock clock;
    CTestGLView* v = MakeView(8, 8);
    winport::PumpFor(2000);
    EXPECT_EQ(v->Rotation()[0] + v->Rotation()[1] + v->Rotation()[2], 0); // off: ticks change nothing

    v->SendMessage(WM_COMMAND, ID_3DVIEW_ROTATE_AUTO, 0);
    EXPECT_TRUE(v->AutoRotate());
    auto at = [&](int tick, float x, float y, float z) {
        SCOPED_TRACE(tick);
        EXPECT_FLOAT_EQ(v->Rotation()[0], x);
        EXPECT_FLOAT_EQ(v->Rotation()[1], y);
        EXPECT_FLOAT_EQ(v->Rotation()[2], z);
    };
    winport::PumpFor(GL_VIEW_ROTATE_PERIOD);
    at(1, 0, 0, 0);
    winport::PumpFor(23 * GL_VIEW_ROTATE_PERIOD);
    at(24, 0, 0, 345);
    winport::PumpFor(GL_VIEW_ROTATE_PERIOD);
    at(25, 0, 15, 0);
    winport::PumpFor(552 * GL_VIEW_ROTATE_PERIOD);
    at(577, 15, 0, 0);

    // Ticks that queued up while drawing are dropped: three waiting ones make one step.
    const int before = v->m_nScenes;
    for (int i = 0; i < 3; ++i)
        v->PostMessage(WM_TIMER, GL_VIEW_ROTATE_TIMER, 0);
    winport::PumpUntilIdle();
    EXPECT_EQ(v->m_nScenes, before + 1);
    at(578, 15, 0, 15);

    for (int tick = 579; tick <= 13824; ++tick)
        v->SendMessage(WM_TIMER, GL_VIEW_ROTATE_TIMER, 0);
    const int* c = CTestGLView::RotateCounters();
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
    at(13824, 345, 345, 345);

    v->SendMessage(WM_COMMAND, ID_3DVIEW_ROTATE_AUTO, 0);
    EXPECT_FALSE(v->AutoRotate());
}

TEST_F(GLViewTest, HostSetsRotationAndViewParameters) {
    CTestGLView* v = MakeView(400, 200);
    const int scenes = v->m_nScenes;
    float angles[3] = {10, 20, 30};
    EXPECT_EQ(v->SendMessage(WM_SET3DVIEWPARA, 1, (LPARAM)angles), 1);
    EXPECT_EQ(v->Rotation()[0], 10);
    EXPECT_EQ(v->Rotation()[1], 20);
    EXPECT_EQ(v->Rotation()[2], 30);
    EXPECT_EQ(v->m_nScenes, scenes); // angles alone are not drawn

    double para[4] = {1, 9, 3, 4};
    EXPECT_EQ(v->SendMessage(WM_SET3DVIEWPARA, 2, (LPARAM)para), 1);
    EXPECT_EQ(v->ViewPara()[0], 1);
    EXPECT_EQ(v->ViewPara()[1], 2); // the aspect ratio comes from the client area
    EXPECT_EQ(v->ViewPara()[2], 3);
    EXPECT_EQ(v->ViewPara()[3], 4);
    EXPECT_EQ(v->m_nScenes, scenes + 1);
    EXPECT_EQ(v->SendMessage(WM_SET3DVIEWPARA, 2, 0), 0); // no values: refused, nothing read
}

// A main window that keeps what the 3D views tell it.
class ActivationListener : public CWnd {
public:
    struct Heard {
        WPARAM kind;
        std::vector<double> values;
    };
    std::vector<Heard> heard;
    afx_msg LRESULT OnActivated(WPARAM wParam, LPARAM lParam) {
        Heard h{wParam, {}};
        if (wParam == 1)
            h.values.assign((const float*)lParam, (const float*)lParam + 3);
        else
            h.values.assign((const double*)lParam, (const double*)lParam + 4);
        heard.push_back(h);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ActivationListener, CWnd)
ON_MESSAGE(WM_3DVIEWACTIVATED, &ActivationListener::OnActivated)
END_MESSAGE_MAP()

TEST_F(GLViewTest, ActivationTellsTheMainWindowRotationThenViewParameters) {
    CWinApp app;
    ActivationListener main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    app.m_pMainWnd = &main;
    CTestGLView* v = MakeView(400, 200);
    float angles[3] = {30, 0, 45};
    v->SendMessage(WM_SET3DVIEWPARA, 1, (LPARAM)angles);
    v->OnActivateView(FALSE, nullptr, v);
    EXPECT_TRUE(main.heard.empty());
    v->OnActivateView(TRUE, v, nullptr);
    ASSERT_EQ(main.heard.size(), 2u);
    EXPECT_EQ(main.heard[0].kind, 1u);
    EXPECT_EQ(main.heard[0].values, (std::vector<double>{30, 0, 45}));
    EXPECT_EQ(main.heard[1].kind, 2u);
    EXPECT_EQ(main.heard[1].values, (std::vector<double>{150, 2, 25, 50}));
    app.m_pMainWnd = nullptr;
    v->OnActivateView(TRUE, v, nullptr); // no main window: nothing to tell, no fault
    main.DestroyWindow();
}

TEST_F(GLViewTest, PixelFormatFailuresLeaveTheViewWithoutAContext) {
    for (const char* call : {"ChoosePixelFormat", "SetPixelFormat"}) {
        SCOPED_TRACE(call);
        winport::user::ClearMessageBoxes();
        GlFailCall(call, 1);
        CTestGLView* v = MakeView(100, 100);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string(call) + " failed");
        EXPECT_EQ(v->Context(), nullptr);
        const int scenes = v->m_nScenes;
        v->Redraw(); // no context: nothing is drawn, nothing fails
        v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 10));
        v->SendMessage(WM_LBUTTONUP, 0, Pt(50, 50));
        EXPECT_EQ(v->m_nScenes, scenes);
        EXPECT_FLOAT_EQ(v->Rotation()[2], 0);
        CDRect obj(-1, -1, 1, 1);
        v->SetObjSize(obj, 0, 1);
    }
}

TEST_F(GLViewTest, LightsAndMaterialComeFromTheSystemParameterFile) {
    tagLIGHTSET light{};
    light.nOff = 0;
    light.crAmbient = 0x00FF0000;
    light.crDiffuse = 0x00FFFFFF;
    light.crSpecular = 0;
    light.nPosX = 1;
    light.nPosY = 2;
    light.nPosZ = 3;
    WriteBlock(SYSPARA_FIRST_LIGHT_BLOCK + 1, &light);
    tagMATERIALPARA material{};
    material.dAmbient[0] = 0.5;
    material.fShininess = 12;
    WriteBlock(SYSPARA_GL_MATERIAL_BLOCK, &material);

    CTestGLView* v = MakeView(50, 50);
    EXPECT_EQ(v->Lights()[0].nOff, 0); // not in the file: the defaults
    EXPECT_EQ(v->Lights()[0].crAmbient, 0x00005F5Fu);
    EXPECT_EQ(v->Lights()[0].nPosZ, 40);
    EXPECT_EQ(v->Lights()[2].nOff, 1);
    EXPECT_EQ(v->Lights()[1].crAmbient, 0x00FF0000u);
    EXPECT_EQ(v->Material().fShininess, 12);

    v->Redraw();
    float c[4];
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, c);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.99609375f); // 255 / 256
    EXPECT_EQ(c[3], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, c);
    EXPECT_EQ(c[0], 0.99609375f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    float position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[3], 0.0f); // a direction

    light.nOff = 1;
    WriteBlock(SYSPARA_FIRST_LIGHT_BLOCK + 1, &light);
    EXPECT_EQ(v->SendMessage(WM_SYSPARACHANGE, 0, 0), 1);
    EXPECT_EQ(v->Lights()[1].nOff, 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

// While one view draws its scene no other scene is drawn, but the quick drawing has a flag of its own.
TEST_F(GLViewTest, ScenesDoNotNestAcrossViews) {
    CTestGLView* outer = MakeView(20, 20);
    CTestGLView* inner = MakeView(20, 20);
    outer->m_pNested = inner;
    const int scenes = inner->m_nScenes, frames = inner->m_nFrames;
    outer->Redraw();
    EXPECT_EQ(inner->m_nScenes, scenes);
    EXPECT_EQ(inner->m_nFrames, frames + 1);
    inner->Redraw(); // the flag is down again
    EXPECT_EQ(inner->m_nScenes, scenes + 1);
}

// The view's switches toggle and redraw; the fixed rotations set their angles.
TEST_F(GLViewTest, ToggleCommandsAndTheirChecks) {
    CTestGLView* v = MakeView(50, 50);
    const UINT ids[] = {ID_3DVIEW_SHOW_COORDINATE, ID_3DVIEW_SHOW_LIGHT, ID_3DVIEW_SHOW_ZEROPLANE,
                        ID_3DVIEW_SHOW_XYGRID};
    const BOOL initial[] = {TRUE, TRUE, TRUE, FALSE};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(v->Flag(i), initial[i]);
        const int scenes = v->m_nScenes;
        v->SendMessage(WM_COMMAND, ids[i], 0);
        EXPECT_EQ(v->Flag(i), !initial[i]);
        EXPECT_EQ(v->m_nScenes, scenes + 1);
        v->SendMessage(WM_COMMAND, ids[i], 0);
    }
    const float styles[4][3] = {{30, 0, 30}, {-90, 0, 0}, {0, 90, 0}, {0, 0, 0}};
    for (UINT id = ID_3DVIEW_STYLE_XYZ; id <= ID_3DVIEW_STYLE_XY; ++id) {
        v->SendMessage(WM_COMMAND, id, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v->Rotation()[k], styles[id - ID_3DVIEW_STYLE_XYZ][k]) << id;
    }
}

// The drawing itself: axes where the projection puts them, and a cube whose shade follows the lights.
TEST_F(GLViewTest, CubeSceneShowsAxesAndLighting) {
    CTestGLView* v = MakeView(200, 200);
    ASSERT_NE(v->Context(), nullptr);
    v->m_bCube = true;
    CDRect obj(-1.5, -1.5, 1.5, 1.5); // s = 2: one unit is 50 pixels, the origin at (100, 100)
    v->SetObjSize(obj, 0, 3);
    v->SendMessage(WM_COMMAND, ID_3DVIEW_SHOW_LIGHT, 0); // no light lines across the axes
    v->Redraw();

    CClientDC dc(v);
    // A line on a pixel border falls into one of the two rows (or columns) beside it.
    auto across = [&](int x, int y, bool vertical, COLORREF want) {
        return dc.GetPixel(x, y) == want || dc.GetPixel(vertical ? x - 1 : x, vertical ? y : y - 1) == want;
    };
    EXPECT_TRUE(across(125, 100, false, RGB(255, 0, 0)));   // x axis to the right
    EXPECT_TRUE(across(100, 75, true, RGB(0, 255, 0)));     // y axis upwards
    EXPECT_FALSE(across(125, 100, false, RGB(0, 0, 255)));  // z axis points at the viewer
    EXPECT_EQ(dc.GetPixel(170, 170), RGB(0, 0, 0));         // background
    const COLORREF lit = dc.GetPixel(50, 50);               // the cube's front face, light 0 on
    EXPECT_GT(GetRValue(lit), GetBValue(lit));              // the default light is yellow
    const std::string path = ::testing::TempDir() + "solidcanvas_gl_cube.png";
    EXPECT_TRUE(SaveDCPng(dc, path.c_str()));
    std::printf("3D view cube: %s\n", path.c_str());

    v->SendMessage(WM_COMMAND, ID_3DVIEW_STYLE_YZ, 0); // y 90: the z axis turns to the right
    EXPECT_TRUE(across(125, 100, false, RGB(0, 0, 255)));
    v->SendMessage(WM_COMMAND, ID_3DVIEW_STYLE_XY, 0);

    v->SendMessage(WM_COMMAND, ID_3DVIEW_SHOW_COORDINATE, 0); // axes off
    EXPECT_FALSE(across(125, 100, false, RGB(255, 0, 0)));

    tagLIGHTSET off{};
    off.nOff = 1;
    for (int i = 0; i < GL_VIEW_LIGHT_COUNT; ++i)
        WriteBlock(SYSPARA_FIRST_LIGHT_BLOCK + i, &off);
    v->SendMessage(WM_SYSPARACHANGE, 0, 0);
    const COLORREF dark = dc.GetPixel(50, 50); // only the scene's ambient light is left: grey
    EXPECT_EQ(GetRValue(dark), GetGValue(dark));
    EXPECT_EQ(GetGValue(dark), GetBValue(dark));
    EXPECT_LT(GetRValue(dark), GetRValue(lit));
    EXPECT_GT(GetRValue(dark), 0);

    // A smaller window draws the whole frame at its new size: the plain projection of x -1.5 to 1.5 puts
    // one unit at 33 pixels from the new centre.
    v->SendMessage(WM_COMMAND, ID_3DVIEW_SHOW_COORDINATE, 0);
    v->MoveWindow(0, 0, 100, 100);
    v->Redraw();
    CClientDC small(v);
    EXPECT_TRUE(small.GetPixel(70, 50) == RGB(255, 0, 0) || small.GetPixel(70, 49) == RGB(255, 0, 0));
    EXPECT_TRUE(small.GetPixel(50, 30) == RGB(0, 255, 0) || small.GetPixel(49, 30) == RGB(0, 255, 0));
}

} // namespace
