// Frame windows and views, headless.
//
// A frame (CFrameWnd) owns a client area in which its docked control bars sit along the edges and its
// first pane (id AFX_IDW_PANE_FIRST) fills the rest; RecalcLayout places them and runs on every WM_SIZE.
// The frame remembers its active view; a view that is destroyed stops being it. Status-bar messages go to
// the first pane of the status bar (id AFX_IDW_STATUS_BAR).
//
// A multiple-document frame (CMDIFrameWnd) creates its MDI client window as its first pane when it is
// created. Its children (CMDIChildWnd) are windows of that client; the frame keeps which one is active:
// a new child becomes active, and when the active child goes the next remaining child takes its place, as
// the MDI client does on Windows. A child's own first pane is its view.
//
// Docking is kept as state: the dock sides a frame or bar allows, and whether a bar is docked or floats.
#pragma once

#include "winport/commctrls.h"
#include "winport/document.h"
#include "winport/wnd.h"

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

#define CBRS_ALIGN_LEFT 0x2000L
#define CBRS_ALIGN_RIGHT 0x8000L
#define CBRS_ALIGN_ANY 0xF000L

#define FWS_ADDTOTITLE 0x00008000L
#define WM_SETMESSAGESTRING 0x0362

class CView;

class WINPORT_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // Asks the layer for its default place and size.
    static const CRect rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                        LPCTSTR lpszMenuName = nullptr, DWORD dwExStyle = 0, void* pContext = nullptr);

    // ---- views
    virtual CView* GetActiveView() const;
    // Makes pViewNew the active view (null: none); with bNotify the old and new views are told.
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // This frame; a multiple-document frame answers its active child, or itself when it has none.
    virtual CFrameWnd* GetActiveFrame();

    // ---- layout and status bar
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    // The status bar child (id AFX_IDW_STATUS_BAR), or null.
    virtual CWnd* GetMessageBar();

    // ---- docking
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    // Docks the bar on the side that nDockBarID names (0: the first side the bar allows, top first).
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // The bar floats at point (screen coordinates) and takes no part in the layout.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
    // The rectangle the first pane gets: the client area less the docked bars.
    CRect LayoutBars();

    CView* m_pViewActive = nullptr;
    DWORD m_dwDockStyle = 0;
};

class CMDIChildWnd;

class WINPORT_API CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    ~CMDIFrameWnd() override;
    // The active child; *pbMaximized tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    // Activates the child after the active one in the client's order.
    void MDINext();
    CFrameWnd* GetActiveFrame() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    HWND m_hWndMDIClient = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend class CMDIChildWnd;
    void ChildGoing(CMDIChildWnd* pChild);
    HWND m_hWndActiveChild = nullptr;
};

class WINPORT_API CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    ~CMDIChildWnd() override;
    // Made inside the MDI client of pParentWnd (null: the main window, which must be a multiple-document
    // frame) and activated there.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                        void* pContext = nullptr);
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();

    afx_msg void OnDestroy();

protected:
    DECLARE_MESSAGE_MAP()

private:
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};

class WINPORT_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    virtual void OnDraw(CDC* pDC) = 0;
    // The frame that holds this view (its nearest frame ancestor), or null.
    CFrameWnd* GetParentFrame() const;
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // The document the view shows (CDocument::AddView), or null.
    CDocument* GetDocument() const { return m_pDocument; }
    // Called once after the view is made and added to its document: OnUpdate with no sender.
    virtual void OnInitialUpdate();
    // The document changed: the base invalidates the whole client area.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);

    afx_msg void OnPaint();
    afx_msg void OnDestroy();

protected:
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument = nullptr;

private:
    friend class CDocument;
    void LeaveFrame();
};
