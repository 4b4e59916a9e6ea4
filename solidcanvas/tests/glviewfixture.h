// A 3D view test view that reaches the base's state, a cube to light, and a fresh program folder so the
// system parameter file is the test's own.
#pragma once

#include "qdtesttmp.h"
#include "solidcanvas.h"
#include "syspara.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The off-screen renderer draws in the calling thread in these cases (a value set from outside is kept);
// solidcanvas/CMakeLists.txt says why. Set before main, so before the renderer's first context reads it.
inline const bool kRendererDrawsInTheCallingThread = setenv("LP_NUM_THREADS", "0", 0) == 0;

class CTestGLView : public COpenGL3DView {
    DECLARE_DYNCREATE(CTestGLView)
public:
    CTestGLView() = default;

    // Orthographic bounds of the current projection: left, right, bottom, top, near, far.
    void ProjectionBounds(double out[6]) {
        MakeCurrent();
        double m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        out[0] = (-1 - m[12]) / m[0];
        out[1] = (1 - m[12]) / m[0];
        out[2] = (-1 - m[13]) / m[5];
        out[3] = (1 - m[13]) / m[5];
        out[4] = (1 + m[14]) / m[10];  // near: z = -near maps to -1
        out[5] = -(1 - m[14]) / m[10]; // far
    }
    const float* Rotation() const { return m_fRotate; }
    const double* ViewPara() const { return m_dViewPara; }
    const tagLIGHTSET* Lights() const { return m_light; }
    const tagMATERIALPARA& Material() const { return m_material; }
    HGLRC Context() const { return m_hRC; }
    BOOL AutoRotate() const { return m_bAutoRotate; }
    BOOL Dragging() const { return m_bDragging; }
    BOOL Flag(int which) const {
        const BOOL flags[] = {m_bShowCoordinate, m_bShowLight, m_bShowZeroPlane, m_bShowXYGrid};
        return flags[which];
    }
    static void ResetRotateCounters() { s_nRotateCount[0] = s_nRotateCount[1] = s_nRotateCount[2] = 0; }
    static const int* RotateCounters() { return s_nRotateCount; }
    void Redraw() { DrawScene(); }
    void RedrawFrame() { DrawFrame(); }

    int m_nScenes = 0;
    int m_nFrames = 0;
    bool m_bCube = false;
    CTestGLView* m_pNested = nullptr; // drawn from within this view's scene, both ways

protected:
    // A cube of half side 0.4 centred on (-1, 1, 0), its faces with their normals, in one grey.
    void DrawRealScene() override {
        ++m_nScenes;
        if (m_pNested) {
            m_pNested->Redraw();
            m_pNested->RedrawFrame();
            MakeCurrent();
        }
        if (!m_bCube)
            return;
        constexpr float h = 0.4f;
        static const float faces[6][5][3] = {
            {{0, 0, 1}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
            {{0, 0, -1}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}},
            {{1, 0, 0}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},
            {{-1, 0, 0}, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
            {{0, 1, 0}, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},
            {{0, -1, 0}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
        };
        glColor3f(0.7f, 0.7f, 0.7f);
        glPushMatrix();
        glTranslatef(-1, 1, 0);
        glBegin(GL_QUADS);
        for (const auto& f : faces) {
            glNormal3fv(f[0]);
            for (int k = 1; k < 5; ++k)
                glVertex3fv(f[k]);
        }
        glEnd();
        glPopMatrix();
    }
    void DrawRealFrame() override { ++m_nFrames; }
};

class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("solidcanvas-glview-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        winport::SetProgramFolder(m_native.c_str());
        CTestGLView::ResetRotateCounters();
        winport::user::ClearMessageBoxes();
    }
    void TearDown() override {
        for (CTestGLView* v : m_views) {
            if (v->GetSafeHwnd())
                v->DestroyWindow();
            delete v;
        }
        GlFailCall("ChoosePixelFormat", 0);
        GlFailCall("SetPixelFormat", 0);
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }
    // A view made by name, as the host makes it, in a window of this client size.
    CTestGLView* MakeView(int w, int h) {
        auto* v = static_cast<CTestGLView*>(RUNTIME_CLASS(CTestGLView)->CreateObject());
        m_views.push_back(v);
        EXPECT_TRUE(v->CreateEx(0, nullptr, "3D", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0));
        return v;
    }
    static void WriteBlock(int block, const void* data) {
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, block, data));
    }

    std::string m_native;
    std::vector<CTestGLView*> m_views;
};
