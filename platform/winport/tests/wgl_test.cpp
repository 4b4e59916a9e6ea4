#include "winport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

PIXELFORMATDESCRIPTOR WindowFormatRequest() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

struct GlWindow : ::testing::Test {
    CWnd w;
    void SetUp() override {
        ASSERT_TRUE(w.CreateEx(0, nullptr, "gl", WS_OVERLAPPED, CRect(0, 0, 64, 32), nullptr, 0));
    }
    void TearDown() override {
        GlFailCall("ChoosePixelFormat", 0);
        GlFailCall("SetPixelFormat", 0);
        w.DestroyWindow();
    }
};

// Drawing goes to the back buffer only; SwapBuffers shows it in the client bitmap, top row first.
TEST_F(GlWindow, FrameReachesTheClientBitmapOnlyAtSwap) {
    CClientDC dc(&w);
    const PIXELFORMATDESCRIPTOR req = WindowFormatRequest();
    const int format = ChoosePixelFormat(dc.m_hDC, &req);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR got{};
    ASSERT_GT(DescribePixelFormat(dc.m_hDC, format, sizeof got, &got), 0);
    EXPECT_EQ(got.cDepthBits, 32);
    EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
    ASSERT_TRUE(SetPixelFormat(dc.m_hDC, format, &req));
    EXPECT_EQ(GetPixelFormat(dc.m_hDC), format);
    EXPECT_FALSE(SetPixelFormat(dc.m_hDC, format == 1 ? 2 : 1, &req)); // a window keeps its format

    HGLRC rc = wglCreateContext(dc.m_hDC);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc.m_hDC, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc.m_hDC);

    glViewport(0, 0, 64, 32);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The lower half red: OpenGL's y runs upwards, so it shows in the lower rows of the bitmap.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 32, -1, 1);
    glColor3f(1, 0, 0);
    glRectf(0, 0, 64, 16);
    EXPECT_NE(dc.GetPixel(5, 5), RGB(0, 0, 255));
    ASSERT_TRUE(SwapBuffers(dc.m_hDC));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(5, 28), RGB(255, 0, 0));

    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(SwapBuffers(dc.m_hDC)); // nothing current
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(rc));
}

TEST_F(GlWindow, RefusedFormatsAndContextsWithoutAFormat) {
    CClientDC dc(&w);
    const PIXELFORMATDESCRIPTOR req = WindowFormatRequest();
    EXPECT_EQ(wglCreateContext(dc.m_hDC), nullptr); // no pixel format yet
    PIXELFORMATDESCRIPTOR indexed = req;
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(dc.m_hDC, &indexed), 0);
    EXPECT_FALSE(SetPixelFormat(dc.m_hDC, 3, &req));

    GlFailCall("ChoosePixelFormat", 1);
    EXPECT_EQ(ChoosePixelFormat(dc.m_hDC, &req), 0);
    EXPECT_GT(ChoosePixelFormat(dc.m_hDC, &req), 0); // only once
    GlFailCall("SetPixelFormat", 1);
    EXPECT_FALSE(SetPixelFormat(dc.m_hDC, 1, &req));
    EXPECT_EQ(GetPixelFormat(dc.m_hDC), 0);
}

// Without the renderer no context is made, the caller learns why, and OpenGL calls do nothing.
TEST_F(GlWindow, WithoutTheRendererContextsFailAndSaySo) {
    CClientDC dc(&w);
    const PIXELFORMATDESCRIPTOR req = WindowFormatRequest();
    ASSERT_TRUE(SetPixelFormat(dc.m_hDC, ChoosePixelFormat(dc.m_hDC, &req), &req));
    winport::TraceCapture trace;
    GlFailCall("OSMesa", 1);
    SetLastError(0);
    EXPECT_EQ(wglCreateContext(dc.m_hDC), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(trace.Text().find("OpenGL is not available: cannot load Mesa's off-screen renderer"),
              std::string::npos)
        << trace.Text();

    HGLRC rc = wglCreateContext(dc.m_hDC); // the refusal was for one call
    ASSERT_NE(rc, nullptr);
    wglDeleteContext(rc);
}

// A context made current keeps drawing when its window is resized: the frame after the swap has the new size.
TEST_F(GlWindow, BackBufferFollowsTheWindowSize) {
    CClientDC dc(&w);
    const PIXELFORMATDESCRIPTOR req = WindowFormatRequest();
    ASSERT_TRUE(SetPixelFormat(dc.m_hDC, ChoosePixelFormat(dc.m_hDC, &req), &req));
    HGLRC rc = wglCreateContext(dc.m_hDC);
    ASSERT_TRUE(wglMakeCurrent(dc.m_hDC, rc));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc.m_hDC));
    w.MoveWindow(0, 0, 100, 50);
    CRect client;
    w.GetClientRect(&client);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc.m_hDC)); // rebinds at the new size
    glViewport(0, 0, client.Width(), client.Height());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc.m_hDC));
    CClientDC now(&w);
    EXPECT_EQ(now.GetPixel(client.Width() - 1, client.Height() - 1), RGB(255, 0, 0));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
}

} // namespace

// Mesa's off-screen renderer keeps the framebuffers it makes for each buffer size until the process ends;
// those are its own and not a fault of the layer.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}
