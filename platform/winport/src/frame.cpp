// Frames, multiple-document frames and their children, and views (see frame.h).
#include "winport/frame.h"
#include "winport/winapp.h"
#include "winport/windc.h"

#include <algorithm>

namespace {

// A frame or child that goes before its window ends its window itself, while its own handlers (which
// keep the frame's active child and view up to date) can still run.
void DestroyOwnWindow(CWnd* wnd) {
    if (wnd->m_hWnd && ::IsWindow(wnd->m_hWnd) && CWnd::FromHandlePermanent(wnd->m_hWnd) == wnd)
        ::DestroyWindow(wnd->m_hWnd);
}

bool HasStyle(HWND hwnd, DWORD bits) {
    return (::GetWindowLong(hwnd, GWL_STYLE) & bits) != 0;
}

// The frame's default class, as the class library names it.
const char kFrameClass[] = "AfxFrameOrView";

BOOL CreateFrameWindow(CWnd* frame, LPCTSTR className, LPCTSTR title, DWORD style, DWORD exStyle,
                       const RECT& rect, HWND parent, void* context) {
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    if (rect.left == CW_USEDEFAULT)
        x = y = cx = cy = CW_USEDEFAULT;
    return frame->CreateEx(exStyle, className ? className : kFrameClass, title, style, x, y, cx, cy, parent,
                           nullptr, context);
}

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// ---- CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    DestroyOwnWindow(this);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, void* pContext) {
    return CreateFrameWindow(this, lpszClassName, lpszWindowName, dwStyle, dwExStyle, rect,
                             pParentWnd ? pParentWnd->m_hWnd : nullptr, pContext);
}

CView* CFrameWnd::GetActiveView() const {
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    m_pViewActive = pViewNew;
    if (!bNotify)
        return;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CFrameWnd* CFrameWnd::GetActiveFrame() {
    return this;
}

// Commands from menus and tool bars reach the view the user works in first, as the class library routes them.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CFrameWnd* active = GetActiveFrame();
    if (active && active != this && active->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CRect CFrameWnd::LayoutBars() {
    CRect client;
    GetClientRect(&client);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
        if (!bar || bar->m_bFloating || !HasStyle(h, WS_VISIBLE))
            continue;
        CRect r;
        ::GetWindowRect(h, &r);
        const int height = std::min(r.Height(), std::max(client.Height(), 0));
        const int width = std::min(r.Width(), std::max(client.Width(), 0));
        const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        if (align & CBRS_ALIGN_TOP) {
            ::MoveWindow(h, client.left, client.top, client.Width(), height, TRUE);
            client.top += height;
        } else if (align & CBRS_ALIGN_BOTTOM) {
            ::MoveWindow(h, client.left, client.bottom - height, client.Width(), height, TRUE);
            client.bottom -= height;
        } else if (align & CBRS_ALIGN_LEFT) {
            ::MoveWindow(h, client.left, client.top, width, client.Height(), TRUE);
            client.left += width;
        } else if (align & CBRS_ALIGN_RIGHT) {
            ::MoveWindow(h, client.right - width, client.top, width, client.Height(), TRUE);
            client.right -= width;
        }
    }
    return client;
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    const CRect pane = LayoutBars();
    if (HWND h = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(h, pane.left, pane.top, pane.Width(), pane.Height(), TRUE);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar() {
    CWnd* top = GetTopLevelParent();
    HWND bar = ::GetDlgItem(top ? top->m_hWnd : m_hWnd, AFX_IDW_STATUS_BAR);
    return bar ? CWnd::FromHandle(bar) : nullptr;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    CWnd* bar = GetMessageBar();
    if (!bar)
        return;
    auto* status = DYNAMIC_DOWNCAST(CStatusBar, bar);
    if (status && status->GetCount() > 0)
        status->SetPaneText(0, lpszText ? lpszText : "");
    else
        bar->SetWindowText(lpszText ? lpszText : "");
}

void CFrameWnd::SetMessageText(UINT nID) {
    CString text;
    text.LoadString(nID);
    SetMessageText(text);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    if (lParam)
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    else
        SetMessageText((UINT)wParam);
    return 0;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
    if (!pBar)
        return;
    DWORD side = 0;
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        side = CBRS_ALIGN_TOP;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        side = CBRS_ALIGN_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        side = CBRS_ALIGN_LEFT;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        side = CBRS_ALIGN_RIGHT;
        break;
    default: {
        const DWORD allowed = pBar->m_dwDockStyle & m_dwDockStyle;
        for (DWORD s : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if (allowed & s) {
                side = s;
                break;
            }
        if (!side)
            side = pBar->m_dwStyle & CBRS_ALIGN_ANY;
    }
    }
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side;
    pBar->m_bFloating = FALSE;
    pBar->m_pDockSite = this;
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    if (!pBar)
        return;
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY);
    pBar->m_bFloating = TRUE;
    pBar->m_pDockSite = this;
    if (pBar->m_hWnd) {
        CRect r;
        pBar->GetWindowRect(&r);
        ScreenToClient(&point);
        pBar->MoveWindow(point.x, point.y, r.Width(), r.Height());
    }
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar || !pBar->m_hWnd)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (!bDelay)
        RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    HWND h = ::GetDlgItem(m_hWnd, (int)nID);
    return h ? DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h)) : nullptr;
}

// ---- CMDIFrameWnd

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CMDIFrameWnd::~CMDIFrameWnd() {
    DestroyOwnWindow(this);
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The client is the frame's first pane, so the frame's layout sizes it.
    m_hWndMDIClient =
        ::CreateWindowEx(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, m_hWnd,
                         reinterpret_cast<HMENU>((UINT_PTR)AFX_IDW_PANE_FIRST), nullptr, nullptr);
    return m_hWndMDIClient ? 0 : -1;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    CMDIChildWnd* active = nullptr;
    if (m_hWndActiveChild && ::IsWindow(m_hWndActiveChild) &&
        ::GetParent(m_hWndActiveChild) == m_hWndMDIClient)
        active = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(m_hWndActiveChild));
    if (pbMaximized)
        *pbMaximized = active && active->IsZoomed();
    return active;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    if (!pWndActivate || !m_hWndMDIClient || ::GetParent(pWndActivate->m_hWnd) != m_hWndMDIClient)
        return;
    m_hWndActiveChild = pWndActivate->m_hWnd;
    ::BringWindowToTop(m_hWndActiveChild);
}

void CMDIFrameWnd::MDINext() {
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(h)))
            children.push_back(h);
    if (children.empty())
        return;
    auto at = std::find(children.begin(), children.end(), m_hWndActiveChild);
    HWND next = at == children.end() || at + 1 == children.end() ? children.front() : *(at + 1);
    MDIActivate(CWnd::FromHandlePermanent(next));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

void CMDIFrameWnd::ChildGoing(CMDIChildWnd* pChild) {
    if (pChild->m_hWnd != m_hWndActiveChild)
        return;
    m_hWndActiveChild = nullptr;
    if (!m_hWndMDIClient || !::IsWindow(m_hWndMDIClient))
        return;
    // The remaining child highest in the z-order (activation brings a child to the top) takes the place.
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h != pChild->m_hWnd && DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(h))) {
            m_hWndActiveChild = h;
            break;
        }
}

// ---- CMDIChildWnd

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::~CMDIChildWnd() {
    DestroyOwnWindow(this);
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, void* pContext) {
    CMDIFrameWnd* frame = pParentWnd ? pParentWnd : DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    if (!frame || !frame->m_hWndMDIClient)
        return FALSE;
    m_pMDIFrame = frame;
    if (!CreateFrameWindow(this, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, 0, rect,
                           frame->m_hWndMDIClient, pContext))
        return FALSE;
    frame->MDIActivate(this);
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    return m_pMDIFrame;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}

void CMDIChildWnd::OnDestroy() {
    if (m_pMDIFrame)
        m_pMDIFrame->ChildGoing(this);
    CFrameWnd::OnDestroy();
}

// ---- CView

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    LeaveFrame();
    DestroyOwnWindow(this);
}

CFrameWnd* CView::GetParentFrame() const {
    if (!m_hWnd)
        return nullptr;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h)))
            return frame;
    return nullptr;
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    if (m_hWnd)
        Invalidate(TRUE);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnDestroy() {
    LeaveFrame();
    CWnd::OnDestroy();
}

// No frame keeps a view that is going as its active view.
void CView::LeaveFrame() {
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h));
            frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
}
