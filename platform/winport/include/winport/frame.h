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
// Where the main pane waits while a print preview holds the first pane's id.
#define AFX_IDW_PANE_SAVE 0xEA21
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_ANY 0xF000L

#define FWS_ADDTOTITLE 0x00008000L
#define WM_SETMESSAGESTRING 0x0362
// The status bar's idle text ("Ready" unless the string table has its own).
#define AFX_IDS_IDLEMESSAGE 0xE001

// MDI messages. The layer has no MDI client procedure: the multiple-document frame answers them itself.
#define WM_MDIACTIVATE 0x0222
#define WM_MDINEXT 0x0224
#define WM_MDIGETACTIVE 0x0229

// RepositionBars modes: lay the bars out; only compute the rectangle left for the pane (into lpRectParam);
// lay out with lpRectParam holding extra borders (left, top, right, bottom) kept free around the pane.
#define reposDefault 0
#define reposQuery 1
#define reposExtra 2

class CView;
class CDocTemplate;
class CPrintInfo;
class CFrameWnd;

// What a frame needs to make its view: the view's class, the document it shows, the template that made
// them, and the view the new one is made from (a preview or swapped-in view). Handed to the frame's
// creation as lpCreateParams.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The frame's side of a print preview: what it hides while a preview view takes its place, and the
// procedure that closes the preview.
struct CPrintPreviewState {
    UINT nIDMainPane = AFX_IDW_PANE_FIRST;
    DWORD dwStates = 0; // bit n: control bar n (in child order) was visible when the preview started
    HWND hWndFocus = nullptr;
    BOOL(CALLBACK* lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
    CView* pViewActiveOld = nullptr; // the frame's active view before the preview
};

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

    // ---- command routing: the active child frame, then the active view, then the frame itself
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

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

    // ---- layout of the bars and the pane nIDLeftOver (the bars are the docked control bars; the id
    // range is kept for the callers' sake). reposQuery puts the pane's rectangle into lpRectParam and moves
    // nothing; reposExtra keeps lpRectParam's four values as free borders around the pane.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

    // ---- documents and views
    // Creates the frame from a template's resource id (the title is the document's) with a context.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // Makes a view of the context's class as a child with id nID, adds it to the context's document; the
    // frame owns the object from then on (it deletes it when it goes).
    CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument();
    // After a document is loaded: the first pane becomes the active view and every view of the frame gets
    // its initial update.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    // ---- print preview: entering hides the control bars (keeping which were visible in the state) and the
    // main pane (set aside under AFX_IDW_PANE_SAVE) and keeps the state; leaving shows them again.
    virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
    BOOL IsInPreviewMode() const { return m_pPreviewState != nullptr; }

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
    // The rectangle the first pane gets: the client area (or *client) less the docked bars, which are
    // moved unless bQuery.
    CRect LayoutBars(bool bQuery = false, LPCRECT client = nullptr);
    // With a context: the context's view as the first pane. FALSE stops the creation.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    CView* m_pViewActive = nullptr;
    DWORD m_dwDockStyle = 0;
    CPrintPreviewState* m_pPreviewState = nullptr;
    std::vector<CView*> m_ownedViews;     // made by CreateView
    std::vector<CControlBar*> m_dockBars; // made by EnableDocking
};

// The bar along one side of a frame on which control bars dock (ids AFX_IDW_DOCKBAR_TOP to _FLOAT);
// EnableDocking makes one, hidden and without size, for each side it allows.
class WINPORT_API CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE) : m_bFloatingDock(bFloating) {}
    BOOL m_bFloatingDock;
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
    afx_msg LRESULT OnMDINext(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMDIGetActive(WPARAM wParam, LPARAM lParam);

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
    BOOL LoadFrame(UINT nIDResource,
                   DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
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

    // ---- printing (print.h): the base prepares nothing, prints by OnDraw and, without a last page,
    // stops after the first page
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The print dialog (a preview takes the default printer without it); FALSE when cancelled or when
    // there is no printer.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

    afx_msg void OnPaint();
    afx_msg void OnDestroy();

protected:
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument = nullptr;

private:
    friend class CDocument;
    void LeaveFrame();
};

// ---- document templates: a template makes a document, its frame and its view from their runtime classes.
// It owns what it made: the frames (with their views) and the documents go with the template.
class WINPORT_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    ~CDocTemplate() override;
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    // Opens the file (null: a new document) in a document and frame of this template; null when the
    // document cannot be made or read (nothing of it is kept then).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    UINT GetResourceId() const { return m_nIDResource; }

protected:
    // The document's failure path: its frame and the document go.
    void DiscardDocument(CDocument* pDoc, CFrameWnd* pFrame);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    std::vector<CDocument*> m_docs;
    std::vector<CFrameWnd*> m_frames;
};

// Every document in a frame of its own (a child of the multiple-document main window).
class WINPORT_API CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
};

// One document at a time in the main frame: opening another replaces the document's contents.
class WINPORT_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
};
