// The OpenGL 3D view base.
//
// Drawing: DrawScene clears, turns the model-view matrix by the x, then y, then z angle, sets the material,
// draws the axes unlit, sets and switches the four lights, lets the derived view draw, draws a line towards
// each light that is on, and swaps the buffers. DrawFrame, used while the mouse drags, does the same
// without lights, axes and light lines. Each returns at once while a drawing of its kind runs anywhere in
// the process.
//
// Automatic rotation: three counters shared by all views step through 24 x 24 x 24 positions of 15
// degrees, z fastest; each timer tick shows the current position and then counts on, so 13 824 ticks
// bring every view back to where it started.
#include "opengl3dview.h"

#include "syspara.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The share of the largest object extent that half the shorter view side shows: 3/4 of the side.
constexpr double kFitFactor = 0.6666666666666666;

// A COLORREF as an OpenGL colour: each byte over 256, alpha 1.
void ColorToGl(uint32_t c, float out[4]) {
    // Red is the lowest byte of a COLORREF. 0x00005F5F gives 95 / 256 = 0.371 for red and green
    // and 0 for blue; a byte of 255 gives 0.996, just short of 1.
    out[0] = (float)(c & 0xFF) / 256.0f;
    out[1] = (float)((c >> 8) & 0xFF) / 256.0f;
    out[2] = (float)((c >> 16) & 0xFF) / 256.0f;
    out[3] = 1.0f;
}

// The records hold doubles, while the glMaterialfv calls take floats.
void ToFloats(const double in[4], float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = (float)in[i];
}

// An angle brought into 0 to 360 by one turn at most, as the mouse rotation needs.
double Wrap360(double a) {
    // -90 becomes 270, and exactly 360 stays 360.
    if (a < 0)
        a += 360;
    else if (a > 360)
        a -= 360;
    return a;
}

} // namespace

// These belong to the class and not to a view, so a drawing started by one view from within
// another's is turned away as well.
BOOL COpenGL3DView::s_bDrawingScene = FALSE;
BOOL COpenGL3DView::s_bDrawingFrame = FALSE;
// Shared too: each tick of any rotating view moves all rotating views on to the next position.
int COpenGL3DView::s_nRotateCount[3] = {0, 0, 0};

IMPLEMENT_DYNCREATE(COpenGL3DView, CView)

BEGIN_MESSAGE_MAP(COpenGL3DView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_SET3DVIEWPARA, &COpenGL3DView::OnWMSet3DViewPara)
ON_MESSAGE(WM_SYSPARACHANGE, &COpenGL3DView::OnWMSysParaChange)
ON_COMMAND(ID_3DVIEW_ROTATE_AUTO, &COpenGL3DView::OnRotateAuto)
ON_UPDATE_COMMAND_UI(ID_3DVIEW_ROTATE_AUTO, &COpenGL3DView::OnUpdateRotateAuto)
ON_COMMAND_RANGE(ID_3DVIEW_STYLE_XYZ, ID_3DVIEW_STYLE_XY, &COpenGL3DView::OnShowXYZStyle)
ON_COMMAND(ID_3DVIEW_SHOW_COORDINATE, &COpenGL3DView::OnShowCoordinate)
ON_UPDATE_COMMAND_UI(ID_3DVIEW_SHOW_COORDINATE, &COpenGL3DView::OnUpdateShowCoordinate)
ON_COMMAND(ID_3DVIEW_SHOW_LIGHT, &COpenGL3DView::OnShowLight)
ON_UPDATE_COMMAND_UI(ID_3DVIEW_SHOW_LIGHT, &COpenGL3DView::OnUpdateShowLight)
ON_COMMAND(ID_3DVIEW_SHOW_ZEROPLANE, &COpenGL3DView::OnShowZeroPlane)
ON_UPDATE_COMMAND_UI(ID_3DVIEW_SHOW_ZEROPLANE, &COpenGL3DView::OnUpdateShowZeroPlane)
ON_COMMAND(ID_3DVIEW_SHOW_XYGRID, &COpenGL3DView::OnShowXYGrid)
ON_UPDATE_COMMAND_UI(ID_3DVIEW_SHOW_XYGRID, &COpenGL3DView::OnUpdateShowXYGrid)
END_MESSAGE_MAP()

COpenGL3DView::COpenGL3DView() {
    // Only data is set up here; the OpenGL context needs a window and waits for OnCreate.
    InitPara();
}

COpenGL3DView::~COpenGL3DView() {
    // Covers a view whose OnDestroy did not run. OnDestroy clears both pointers, so nothing is
    // released twice.
    if (m_hRC) {
        if (wglGetCurrentContext() == m_hRC)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_hRC);
    }
    delete m_pDC;
}

// Sets complete defaults first and reads the parameter file over them, so blocks missing from the
// file still leave usable lights and material.
void COpenGL3DView::InitPara() {
    for (tagLIGHTSET& l : m_light) {
        // The flag is inverted: 1 means off. All lights start off, and light 0 is switched on
        // after the loop.
        l.nOff = 1;
        l.crAmbient = 0x00005F5F;
        l.crDiffuse = 0x00003F3F;
        l.crSpecular = 0x00001F1F;
        l.nPosX = -20;
        l.nPosY = -20;
        l.nPosZ = 40;
        l.nInfinite = 0;
    }
    m_light[0].nOff = 0;
    // Clears the whole record, including fields not set below.
    m_material = tagMATERIALPARA{};
    for (int i = 0; i < 3; ++i) {
        m_material.dAmbient[i] = 0.2;
        m_material.dDiffuse[i] = 0.8;
        m_material.dSpecular[i] = 0;
    }
    m_material.dAmbient[3] = m_material.dDiffuse[3] = m_material.dSpecular[3] = 1;
    m_material.fShininess = 0;
    ReadLightAndMaterial();
}

// A block the file does not hold leaves its record as it was.
void COpenGL3DView::ReadLightAndMaterial() {
    CString file;
    GetSystemParaFileName(file);
    // The lights occupy consecutive blocks, so the block number follows the light's index.
    for (int i = 0; i < GL_VIEW_LIGHT_COUNT; ++i)
        ReadSystemPara(file, SYSPARA_FIRST_LIGHT_BLOCK + i, &m_light[i]);
    ReadSystemPara(file, SYSPARA_GL_MATERIAL_BLOCK, &m_material);
}

BOOL COpenGL3DView::PreCreateWindow(CREATESTRUCT& cs) {
    // OpenGL windows need both styles so that drawing stays out of child and sibling windows; they
    // have to be set before the window is created.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

int COpenGL3DView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A failure in Init does not stop the window from being created: the view exists but draws
    // nothing, because MakeCurrent then returns FALSE.
    Init();
    // The timer runs for the whole life of the window, whether or not rotation is on; OnTimer
    // checks the switch.
    SetTimer(GL_VIEW_ROTATE_TIMER, GL_VIEW_ROTATE_PERIOD, nullptr);
    return 0;
}

// Must succeed before a context can be created on this device context. Windows lets a window's
// pixel format be set only once, so this is not something to repeat later.
BOOL COpenGL3DView::bSetupPixelFormat(CDC* pDC) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    // Returns the closest format available, which may have fewer depth bits than asked for.
    const int format = ChoosePixelFormat(pDC->GetSafeHdc(), &pfd);
    if (format == 0) {
        MessageBox("ChoosePixelFormat failed");
        return FALSE;
    }
    if (!SetPixelFormat(pDC->GetSafeHdc(), format, &pfd)) {
        MessageBox("SetPixelFormat failed");
        return FALSE;
    }
    return TRUE;
}

void COpenGL3DView::Init() {
    // Kept until OnDestroy, since the context is made current on this same device context each
    // time.
    m_pDC = new CClientDC(this);
    if (!bSetupPixelFormat(m_pDC))
        return;
    m_hRC = wglCreateContext(m_pDC->GetSafeHdc());
    if (!m_hRC || !wglMakeCurrent(m_pDC->GetSafeHdc(), m_hRC)) {
        if (m_hRC)
            wglDeleteContext(m_hRC);
        // A null context is what tells MakeCurrent, and through it every drawing, that there is
        // nothing to draw with.
        m_hRC = nullptr;
        return;
    }
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    // With colour tracking enabled, glColor sets the ambient material colour of both faces;
    // diffuse and specular still come from glMaterialfv.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    // These values are exchanged with the main window by message; SetInitProjection works from the
    // object's size and does not read them.
    m_dViewPara[1] = ClientAspect();
    m_dViewPara[2] = 25;
    m_dViewPara[3] = 50;
    SetInitProjection();
}

// Width over height, 800 x 600 giving 1.333; a view without height counts as square, which avoids
// dividing by zero.
double COpenGL3DView::ClientAspect() const {
    CRect rc;
    GetClientRect(&rc);
    return rc.Height() > 0 ? (double)rc.Width() / rc.Height() : 1.0;
}

// A thread has one current context and may hold several views, so each OpenGL method asks for its
// own first. Returns FALSE before Init has succeeded and after OnDestroy.
BOOL COpenGL3DView::MakeCurrent() {
    if (!m_hRC || !m_pDC)
        return FALSE;
    return wglGetCurrentContext() == m_hRC || wglMakeCurrent(m_pDC->GetSafeHdc(), m_hRC);
}

// Lays a box around the origin, taking right, bottom and depth as half sizes: right 100, bottom 50
// and depth 20 show x from -100 to 100, y from -50 to 50 and z from -20 to 20. Model-view mode is
// left selected, as it is in SetObjSize.
void COpenGL3DView::SetInitProjection() {
    if (!MakeCurrent())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-m_rectObj.right, m_rectObj.right, -m_rectObj.bottom, m_rectObj.bottom, -m_dDepth, m_dDepth);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Stores the size even without a context, so a later SetInitProjection can use it. The projection
// is then fitted around the origin with equal scale in x and y.
void COpenGL3DView::SetObjSize(CDRect& rect, double value, double depth) {
    m_rectObj = rect;
    m_dObjValue = value;
    m_dDepth = depth;
    if (!MakeCurrent())
        return;
    CRect rc;
    GetClientRect(&rc);
    // Height over width, the inverse of ClientAspect.
    const double a = rc.Width() > 0 ? (double)rc.Height() / rc.Width() : 1.0;
    // Half the range shown along the shorter side. An object of 300 x 200 with depth 30 gives 300
    // x 2/3 = 200, so that side spans 400 and the object fills 3/4 of it.
    const double s = std::max({std::fabs(rect.right - rect.left), std::fabs(rect.bottom - rect.top),
                               std::fabs(depth)}) *
                     kFitFactor;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The longer side gets the extra room. With s = 200, a view of 800 x 400 has a = 0.5 and shows
    // x from -400 to 400 and y from -200 to 200.
    if (a >= 1)
        glOrtho(-s, s, -s * a, s * a, -s, s);
    else
        glOrtho(-s / a, s / a, -s, s, -s, s);
    glMatrixMode(GL_MODELVIEW);
}

void COpenGL3DView::OnSize(UINT nType, int cx, int cy) {
    // Made current again so the frame buffer takes the window's new size.
    if (cy > 0 && m_hRC && m_pDC && wglMakeCurrent(m_pDC->GetSafeHdc(), m_hRC)) {
        glViewport(0, 0, cx, cy);
        m_dViewPara[1] = (double)cx / cy;
        SetInitProjection();
    } else if (cy > 0)
        m_dViewPara[1] = (double)cx / cy;
    CView::OnSize(nType, cx, cy);
}

// The context is released and deleted before the device context it was made on, while the window
// still exists. Clearing the pointers makes late drawing calls return and leaves the destructor
// nothing to do.
void COpenGL3DView::OnDestroy() {
    KillTimer(GL_VIEW_ROTATE_TIMER);
    CView::OnDestroy();
    if (m_hRC) {
        if (wglGetCurrentContext() == m_hRC)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    delete m_pDC;
    m_pDC = nullptr;
}

void COpenGL3DView::OnDraw(CDC*) {
    // The device context passed in is not used; OpenGL draws through the view's own one, m_pDC.
    DrawScene();
}

// What both drawings start with: clear, the turned model-view matrix pushed, and the material.
void COpenGL3DView::BeginDrawing(GLenum frontFace) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glFrontFace(frontFace);
    glEnable(GL_LIGHTING);
    // Each call multiplies from the right, so a vertex is turned about z first, then y, then x.
    // Swapping these lines would change every view angle.
    glRotatef(m_fRotate[0], 1, 0, 0);
    glRotatef(m_fRotate[1], 0, 1, 0);
    glRotatef(m_fRotate[2], 0, 0, 1);
    float v[4];
    ToFloats(m_material.dAmbient, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
    ToFloats(m_material.dDiffuse, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, v);
    ToFloats(m_material.dSpecular, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m_material.fShininess);
}

// Pops the matrix and shows the finished frame.
void COpenGL3DView::EndDrawing() {
    glPopMatrix();
    glFinish();
    // Uses whichever device context is current, so the context that MakeCurrent chose must still
    // be current here.
    SwapBuffers(wglGetCurrentDC());
}

void COpenGL3DView::DrawScene() {
    // MakeCurrent is tested before the flag is set, so a failed start cannot leave the flag on.
    // Any return added further down would have to clear it, or no view would draw its scene again.
    if (s_bDrawingScene || !MakeCurrent())
        return;
    s_bDrawingScene = TRUE;
    BeginDrawing(GL_CCW);

    // Without lighting the axes show their plain colours: x red, y green, z blue, each one unit
    // long.
    glDisable(GL_LIGHTING);
    if (m_bShowCoordinate) {
        glBegin(GL_LINES);
        glColor3f(1, 0, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glColor3f(0, 1, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 1, 0);
        glColor3f(0, 0, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 0, 1);
        glEnd();
    }

    glEnable(GL_LIGHTING);
    float v[4];
    for (int i = 0; i < GL_VIEW_LIGHT_COUNT; ++i) {
        const tagLIGHTSET& l = m_light[i];
        const GLenum light = GL_LIGHT0 + i;
        // The last component 0 makes this a direction, so the distance has no effect: (-20, -20,
        // 40) lights like (-1, -1, 2). It is set after the rotation, which therefore turns the
        // lights together with the object.
        const float position[4] = {(float)l.nPosX, (float)l.nPosY, (float)l.nPosZ, 0.0f};
        glLightfv(light, GL_POSITION, position);
        ColorToGl(l.crAmbient, v);
        glLightfv(light, GL_AMBIENT, v);
        ColorToGl(l.crDiffuse, v);
        glLightfv(light, GL_DIFFUSE, v);
        ColorToGl(l.crSpecular, v);
        glLightfv(light, GL_SPECULAR, v);
        if (l.nOff == 1)
            glDisable(light);
        else
            glEnable(light);
    }

    // Comes after the lights because OpenGL lights each vertex with the state in force when it is
    // sent.
    DrawRealScene();

    if (m_bShowLight) {
        // The line runs from the origin to the stored position, so here the distance does show, as
        // the line's length.
        for (const tagLIGHTSET& l : m_light) {
            if (l.nOff != 0)
                continue;
            glBegin(GL_LINES);
            glColor3f(1, 1, 1);
            glVertex3f(0, 0, 0);
            glVertex3f((float)l.nPosX, (float)l.nPosY, (float)l.nPosZ);
            glEnd();
        }
    }

    // Restores lighting whatever the derived view's drawing left it at.
    glEnable(GL_LIGHTING);
    EndDrawing();
    s_bDrawingScene = FALSE;
}

// Has a flag of its own, separate from DrawScene's. It sets no lights itself, so those the last
// DrawScene left in the context still apply.
void COpenGL3DView::DrawFrame() {
    if (s_bDrawingFrame || !MakeCurrent())
        return;
    s_bDrawingFrame = TRUE;
    BeginDrawing(GL_CW);
    DrawRealFrame();
    EndDrawing();
    s_bDrawingFrame = FALSE;
}

void COpenGL3DView::RotateFromPoint(CPoint point) {
    CRect rc;
    GetClientRect(&rc);
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return; // a collapsed view has no angle to give
    // The full width covers one turn about z, with 0 in the middle. In a view 800 wide, x = 200
    // gives 90 - 180 = -90, stored as 270.
    m_fRotate[2] = (float)Wrap360(point.x * 360.0 / rc.Width() - 180);
    // The full height covers half a turn about x: in a view 600 high, y = 450 gives 135 - 90 = 45.
    // The y angle is left as it was.
    m_fRotate[0] = (float)Wrap360(point.y * 180.0 / rc.Height() - 90);
}

void COpenGL3DView::OnLButtonDown(UINT nFlags, CPoint point) {
    m_ptDown = CDPoint(point);
    m_ptMouse = CDPoint(point);
    // Keeps move and release messages coming when the mouse leaves the view, so a drag ends
    // properly even outside it.
    SetCapture();
    CView::OnLButtonDown(nFlags, point);
    m_bDragging = TRUE;
}

void COpenGL3DView::OnMouseMove(UINT, CPoint point) {
    m_ptMouse = CDPoint(point);
    if (m_bDragging) {
        // The angles depend only on where the mouse is now, not on where the drag began.
        RotateFromPoint(point);
        DrawFrame();
    }
}

void COpenGL3DView::OnLButtonUp(UINT, CPoint point) {
    m_bDragging = FALSE;
    ReleaseCapture();
    m_ptMouse = CDPoint(point);
    RotateFromPoint(point);
    // Replaces the reduced picture of the drag with the full scene, including axes and lights.
    DrawScene();
}

void COpenGL3DView::OnTimer(UINT_PTR) {
    if (m_bAutoRotate) {
        // Overwrites angles set by mouse or command, so those last only until the next tick while
        // rotation is on.
        for (int i = 0; i < 3; ++i)
            m_fRotate[i] = 15.0f * (float)s_nRotateCount[i];
        DrawScene();
        // Counts like an odometer: (0, 0, 23) becomes (0, 1, 0). The break stops at the first
        // counter that does not wrap, and after the last position all three return to 0.
        for (int i = 2; i >= 0; --i) {
            if (++s_nRotateCount[i] < GL_VIEW_ROTATE_STEPS)
                break;
            s_nRotateCount[i] = 0;
        }
    }
    // Ticks that piled up while drawing are dropped, not drawn one after another.
    MSG msg;
    while (::PeekMessage(&msg, m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

// The parameter is a pointer: for wParam 1 to three float angles, for 2 to four doubles. The
// values are copied, so the sender's array need only last for the call. New angles wait for the
// next drawing, while view parameters redraw at once.
LRESULT COpenGL3DView::OnWMSet3DViewPara(WPARAM wParam, LPARAM lParam) {
    if (!lParam)
        return 0;
    if (wParam == 1) {
        const auto* angles = reinterpret_cast<const float*>(lParam);
        std::copy(angles, angles + 3, m_fRotate);
    } else if (wParam == 2) {
        const auto* para = reinterpret_cast<const double*>(lParam);
        std::copy(para, para + 4, m_dViewPara);
        // The aspect in the message belongs to its sender, so this view's own replaces it.
        m_dViewPara[1] = ClientAspect();
        SetInitProjection();
        DrawScene();
    }
    return 1;
}

LRESULT COpenGL3DView::OnWMSysParaChange(WPARAM, LPARAM) {
    // Only blocks the file holds replace the current settings, and the redraw then shows the
    // result.
    ReadLightAndMaterial();
    DrawScene();
    return 1;
}

void COpenGL3DView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    if (bActivate) {
        if (CWnd* main = AfxGetMainWnd()) {
            // Passes pointers to the view's own arrays, not copies, so the receiver may use them
            // only while the view exists. The codes 1 and 2 mean the same as in OnWMSet3DViewPara.
            main->SendMessage(WM_3DVIEWACTIVATED, 1, (LPARAM)m_fRotate);
            main->SendMessage(WM_3DVIEWACTIVATED, 2, (LPARAM)m_dViewPara);
        }
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void COpenGL3DView::OnRotateAuto() {
    // No redraw here: the running timer picks up the switch at its next tick, and switching off
    // keeps the angles reached.
    m_bAutoRotate = !m_bAutoRotate;
}

void COpenGL3DView::OnUpdateRotateAuto(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bAutoRotate ? 1 : 0);
}

void COpenGL3DView::OnShowXYZStyle(UINT nID) {
    static constexpr float kStyles[4][3] = {{30, 0, 30}, {-90, 0, 0}, {0, 90, 0}, {0, 0, 0}};
    // The command id serves directly as the index, so the four ids must be consecutive and in the
    // order of the table; the range in the message map keeps the index within 0 to 3.
    const float* r = kStyles[nID - ID_3DVIEW_STYLE_XYZ];
    std::copy(r, r + 3, m_fRotate);
    DrawScene();
}

void COpenGL3DView::OnShowCoordinate() {
    m_bShowCoordinate = !m_bShowCoordinate;
    DrawScene();
}

void COpenGL3DView::OnUpdateShowCoordinate(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bShowCoordinate ? 1 : 0);
}

void COpenGL3DView::OnShowLight() {
    // Switches only the lines towards the lights; the lighting itself does not change.
    m_bShowLight = !m_bShowLight;
    DrawScene();
}

void COpenGL3DView::OnUpdateShowLight(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bShowLight ? 1 : 0);
}

void COpenGL3DView::OnShowZeroPlane() {
    // DrawScene does not read this flag itself; it takes effect only where the derived view's
    // drawing looks at it.
    m_bShowZeroPlane = !m_bShowZeroPlane;
    DrawScene();
}

void COpenGL3DView::OnUpdateShowZeroPlane(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bShowZeroPlane ? 1 : 0);
}

void COpenGL3DView::OnShowXYGrid() {
    // Like the zero plane, this flag is not read by DrawScene itself.
    m_bShowXYGrid = !m_bShowXYGrid;
    DrawScene();
}

void COpenGL3DView::OnUpdateShowXYGrid(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bShowXYGrid ? 1 : 0);
}
