// The base of the 3D previews: a view that owns an OpenGL rendering context, shows its object in an
// orthographic projection fitted to it, turns it by three angles that follow the mouse or step on a timer,
// and lights it with four lights and one material from the system parameter file. A derived view draws
// its object in DrawRealScene (full drawing) and DrawRealFrame (quick drawing while the mouse drags).
#pragma once

#include "dpoint.h"
#include "drect.h"
#include "glviewpara.h"
#include "solidcanvas_api.h"
#include "winport.h"

// Sent by the host to a 3D view: wParam 1, lParam -> float[3] rotation angles (degrees, about x, y, z);
// wParam 2, lParam -> double[4] view parameters. Returns 1.
#define WM_SET3DVIEWPARA 0x468
// Sent by a 3D view to the main window when it becomes active, with the same wParam and lParam forms.
#define WM_3DVIEWACTIVATED 0x469
// The system parameter file changed: views read their blocks again.
#ifndef WM_SYSPARACHANGE
#define WM_SYSPARACHANGE 0x46A
#endif

// Commands of the 3D view (its tool bar carries them).
constexpr UINT ID_3DVIEW_ROTATE_AUTO = 42001;
constexpr UINT ID_3DVIEW_STYLE_XYZ = 42002; // x 30, z 30
constexpr UINT ID_3DVIEW_STYLE_XZ = 42003;  // x -90
constexpr UINT ID_3DVIEW_STYLE_YZ = 42004;  // y 90
constexpr UINT ID_3DVIEW_STYLE_XY = 42005;  // no rotation
constexpr UINT ID_3DVIEW_SHOW_COORDINATE = 42006;
constexpr UINT ID_3DVIEW_SHOW_LIGHT = 42007;
constexpr UINT ID_3DVIEW_SHOW_ZEROPLANE = 42008;
constexpr UINT ID_3DVIEW_SHOW_XYGRID = 42009;

// Timer of the automatic rotation.
constexpr UINT_PTR GL_VIEW_ROTATE_TIMER = 1;
constexpr UINT GL_VIEW_ROTATE_PERIOD = 500; // ms
constexpr int GL_VIEW_ROTATE_STEPS = 24;    // 15 degree steps per turn

class SOLIDCANVAS_API COpenGL3DView : public CView {
    DECLARE_DYNCREATE(COpenGL3DView)
protected:
    COpenGL3DView();

public:
    ~COpenGL3DView() override;

    // Stores the object's extent, its value and depth extent and fits the projection to them: an object
    // centred on the origin spans three quarters of the shorter side of the view.
    void SetObjSize(CDRect& rect, double value, double depth);

    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

protected:
    // Lights and material: the defaults, then blocks 3 to 7 of the system parameter file.
    void InitPara();
    void ReadLightAndMaterial();
    // The rendering context of the client DC, made when the window is created.
    void Init();
    BOOL bSetupPixelFormat(CDC* pDC);
    void DrawScene();
    void DrawFrame();
    // What a derived view draws; the base draws nothing.
    virtual void DrawRealScene() {}
    virtual void DrawRealFrame() {}

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnWMSet3DViewPara(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMSysParaChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRotateAuto();
    afx_msg void OnUpdateRotateAuto(CCmdUI* pCmdUI);
    afx_msg void OnShowXYZStyle(UINT nID);
    afx_msg void OnShowCoordinate();
    afx_msg void OnUpdateShowCoordinate(CCmdUI* pCmdUI);
    afx_msg void OnShowLight();
    afx_msg void OnUpdateShowLight(CCmdUI* pCmdUI);
    afx_msg void OnShowZeroPlane();
    afx_msg void OnUpdateShowZeroPlane(CCmdUI* pCmdUI);
    afx_msg void OnShowXYGrid();
    afx_msg void OnUpdateShowXYGrid(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // The orthographic projection of Init and WM_SIZE: the object rectangle's right and bottom and the
    // depth extent, each mirrored about 0.
    void SetInitProjection();
    // The rotation for a mouse point: z follows x over a full turn, x follows y over half a turn.
    void RotateFromPoint(CPoint point);
    // The client aspect ratio width / height, 1 when the height is 0 or less.
    double ClientAspect() const;
    // Makes this view's context current when another view's is.
    BOOL MakeCurrent();
    void BeginDrawing(unsigned int frontFace);
    void EndDrawing();

    CDRect m_rectObj;              // extent of the shown object in x and y
    double m_dObjValue = 0;        // kept for derived views
    double m_dDepth = 0;           // z extent of the projection
    CClientDC* m_pDC = nullptr;    // made at WM_CREATE, deleted at WM_DESTROY
    BOOL m_bAutoRotate = FALSE;
    BOOL m_bShowCoordinate = TRUE;
    BOOL m_bShowLight = TRUE;
    BOOL m_bShowZeroPlane = TRUE;  // kept for derived views
    BOOL m_bShowXYGrid = FALSE;    // kept for derived views
    CDPoint m_ptDown;              // where the left button went down
    CDPoint m_ptMouse;             // the last mouse position
    BOOL m_bDragging = FALSE;
    double m_dViewPara[4] = {150, 1, 0.5, 200}; // [1] is the client aspect ratio width / height
    float m_fRotate[3] = {0, 0, 0};             // degrees about x, y, z
    tagLIGHTSET m_light[GL_VIEW_LIGHT_COUNT];
    tagMATERIALPARA m_material;
    HGLRC m_hRC = nullptr;

    // Shared by every 3D view of the process: the reentrancy flags of the two drawings and the counters
    // of the automatic rotation (x, y, z steps of 15 degrees).
    static BOOL s_bDrawingScene;
    static BOOL s_bDrawingFrame;
    static int s_nRotateCount[3];
};
