// Frames, multiple-document frames and their children, and views (see frame.h).
#include "winport/frame.h"
#include "winport/winapp.h"
#include "winport/windc.h"

#include <algorithm>

namespace {

// A frame or child that goes before its window ends its window itself, while its own handlers (which
// keep the frame's active child and view up to date) can still run.
void DestroyOwnWindow(CWnd* wnd) {
    // The handle must still map to this object: the window may be gone already, or its number may
    // belong to another. This also lets each destructor of a class chain call the function, as the
    // later calls find nothing left to do.
    if (wnd->m_hWnd && ::IsWindow(wnd->m_hWnd) && CWnd::FromHandlePermanent(wnd->m_hWnd) == wnd)
        ::DestroyWindow(wnd->m_hWnd);
}

// Reads the window's own style bits. WS_VISIBLE is therefore set on a bar whose frame is still
// hidden, so bars can be laid out before the frame is shown.
bool HasStyle(HWND hwnd, DWORD bits) {
    return (::GetWindowLong(hwnd, GWL_STYLE) & bits) != 0;
}

// The frame's default class, as the class library names it.
const char kFrameClass[] = "AfxFrameOrView";

// Shared by frames and MDI children. The context travels as the creation parameter and comes back
// in CFrameWnd::OnCreate. A rectangle of (10, 20, 110, 70) becomes position 10, 20 and size 100 by
// 50.
BOOL CreateFrameWindow(CWnd* frame, LPCTSTR className, LPCTSTR title, DWORD style, DWORD exStyle,
                       const RECT& rect, HWND parent, void* context) {
    // The default rectangle (CW_USEDEFAULT, ...) has no size to compute: it would overflow.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (rect.left != CW_USEDEFAULT)
        x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    return frame->CreateEx(exStyle, className ? className : kFrameClass, title, style, x, y, cx, cy, parent,
                           nullptr, context);
}

// An object of the run-time class, when the class can be made and is a T; null otherwise.
template <class T> T* MakeObjectOf(CRuntimeClass* cls, const CRuntimeClass* kind) {
    // The cast relies on kind being the run-time class of T, so callers must pass the two as a
    // pair. An object of another class is deleted again.
    CObject* object = cls ? cls->CreateObject() : nullptr;
    if (object && object->IsKindOf(kind))
        return static_cast<T*>(object);
    delete object;
    return nullptr;
}

} // namespace

// Classes declared DYNCREATE can be made from their run-time class, as MakeObjectOf does; those
// declared DYNAMIC serve for type tests and downcasts.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// ---- CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// The window goes first, while the views and dock bars that its destruction may call still exist;
// their objects are deleted after it.
CFrameWnd::~CFrameWnd() {
    DestroyOwnWindow(this);
    for (CView* view : m_ownedViews)
        delete view;
    for (CControlBar* bar : m_dockBars)
        delete bar;
}

// Returning -1 makes the window creation fail, so a frame whose view cannot be made does not come
// into being.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The cast is unchecked: whoever creates a frame window must pass a CCreateContext or null as
    // its creation parameter.
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    return OnCreateClient(lpCreateStruct, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // No view class is not an error; the frame then simply starts without a view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// Makes the view object, then its window, then ties it to the document. The order matters: a view
// whose window fails is deleted before the document or the frame has recorded it.
CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    auto* view = MakeObjectOf<CView>(pContext->m_pNewViewClass, RUNTIME_CLASS(CView));
    if (!view)
        return nullptr;
    // The empty rectangle is enough, because the frame's layout sizes the window that has the pane
    // id.
    if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID,
                        pContext)) {
        delete view;
        return nullptr;
    }
    if (pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(view);
    // From here on the frame owns the view and deletes it in its destructor; nothing else may
    // delete it.
    m_ownedViews.push_back(view);
    return view;
}

BOOL CFrameWnd::LoadFrame(UINT, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    LPCTSTR title = pContext && pContext->m_pCurrentDoc ? (LPCTSTR)pContext->m_pCurrentDoc->GetTitle() : nullptr;
    return Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

// Called once the document is loaded: picks the first pane as active view if there is none, then
// gives each view that is a direct child its first update. The active view is set first, so that
// OnInitialUpdate can already rely on it.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    if (!GetActiveView())
        if (auto* pane = DYNAMIC_DOWNCAST(CView, GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(pane);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (auto* view = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(h)))
            view->OnInitialUpdate();
    if (pDoc && (GetStyle() & FWS_ADDTOTITLE))
        SetWindowText(pDoc->GetTitle());
    if (bMakeVisible)
        ShowWindow(SW_SHOW);
}

// Entering preview hides the visible bars and the main pane and notes which bars were shown;
// leaving undoes this. A second entry, or leaving without having entered, just lays the frame out
// again.
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
    if (bPreview && !m_pPreviewState && pState) {
        pState->dwStates = 0;
        int index = 0;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
            if (!bar || DYNAMIC_DOWNCAST(CDockBar, bar))
                continue;
            // Each bar has the bit of its place among the frame's bars: with the first and third
            // of three visible, dwStates is 1 + 4 = 5. Bars past the 32nd have no bit and are left
            // as they are.
            if (index < 32 && HasStyle(h, WS_VISIBLE)) {
                pState->dwStates |= 1u << index;
                bar->ShowWindow(SW_HIDE);
            }
            // Hidden bars are counted too. Both loops must number the bars alike, so bars must not
            // be added, removed or reordered during a preview.
            ++index;
        }
        // The main pane steps aside (hidden, under another id) so that the preview view can take its id.
        if (CWnd* pane = GetDlgItem(pState->nIDMainPane)) {
            pane->ShowWindow(SW_HIDE);
            pane->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
        }
        // Only the pointer is kept: the caller's state must live until preview mode is left.
        m_pPreviewState = pState;
    } else if (!bPreview && m_pPreviewState) {
        // The pane gets its id back before the closing RecalcLayout, which finds the window to
        // size by its id.
        if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_SAVE)) {
            pane->SetDlgCtrlID(m_pPreviewState->nIDMainPane);
            pane->ShowWindow(SW_SHOW);
        }
        int index = 0;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
            if (!bar || DYNAMIC_DOWNCAST(CDockBar, bar))
                continue;
            if (index < 32 && (m_pPreviewState->dwStates & (1u << index)))
                bar->ShowWindow(SW_SHOWNOACTIVATE);
            ++index;
        }
        m_pPreviewState = nullptr;
    }
    RecalcLayout();
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, void* pContext) {
    return CreateFrameWindow(this, lpszClassName, lpszWindowName, dwStyle, dwExStyle, rect,
                             pParentWnd ? pParentWnd->m_hWnd : nullptr, pContext);
}

CView* CFrameWnd::GetActiveView() const {
    return m_pViewActive;
}

// Makes pViewNew, which may be null, the active view. The member changes before the calls, so that
// a handler asking GetActiveView gets the new view; the old view hears of it first, then the new
// one.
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
    // GetActiveFrame is virtual: in an MDI frame it gives the active child, whose own OnCmdMsg
    // asks its view and then itself. A plain frame gets itself back, and the test against this
    // keeps it from calling itself without end.
    CFrameWnd* active = GetActiveFrame();
    if (active && active != this && active->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Lets each docked bar take a strip off its side of the client area, in z-order, and returns what
// is left. In an 800 by 600 area a top bar 30 high takes the full width; a left bar 100 wide after
// it gets the height from 30 to 600, leaving (100, 30, 800, 600). With bQuery set the rectangle is
// worked out without moving a window.
CRect CFrameWnd::LayoutBars(bool bQuery, LPCRECT clientRect) {
    CRect client;
    if (clientRect)
        client = *clientRect;
    else
        GetClientRect(&client);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
        // Floating and hidden bars take no room, and neither do the dock bars, which just mark the
        // sides that allow docking.
        if (!bar || bar->m_bFloating || !HasStyle(h, WS_VISIBLE) || DYNAMIC_DOWNCAST(CDockBar, bar))
            continue;
        if (bQuery) {
            CRect r;
            ::GetWindowRect(h, &r);
            const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
            // A bar takes no more than is left, so the rectangle cannot turn inside out: a bar 40
            // high with 25 left counts as 25.
            const int height = std::min(r.Height(), std::max(client.Height(), 0));
            const int width = std::min(r.Width(), std::max(client.Width(), 0));
            if (align & CBRS_ALIGN_TOP)
                client.top += height;
            else if (align & CBRS_ALIGN_BOTTOM)
                client.bottom -= height;
            else if (align & CBRS_ALIGN_LEFT)
                client.left += width;
            else if (align & CBRS_ALIGN_RIGHT)
                client.right -= width;
            continue;
        }
        CRect r;
        ::GetWindowRect(h, &r);
        const int height = std::min(r.Height(), std::max(client.Height(), 0));
        const int width = std::min(r.Width(), std::max(client.Width(), 0));
        // A bar without an alignment bit passes all four tests: it stays where it is and takes no
        // room.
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

// The first pane, a view or the MDI client, gets what the bars leave over.
void CFrameWnd::RecalcLayout(BOOL) {
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

// Lays out the bars, then gives the remaining rectangle to the child with the id nIDLeftOver. The
// id range is ignored: the bars are found by their class, not their id.
void CFrameWnd::RepositionBars(UINT, UINT, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                               LPCRECT lpRectClient, BOOL) {
    if (!m_hWnd)
        return;
    CRect pane = LayoutBars(nFlag == reposQuery, lpRectClient);
    // A query moves nothing; it just hands back the rectangle the pane would get.
    if (nFlag == reposQuery) {
        if (lpRectParam)
            *lpRectParam = pane;
        return;
    }
    // Here lpRectParam holds margins, not a position: margins of 2 on each side turn (0, 30, 800,
    // 600) into (2, 32, 798, 598). Margins larger than the pane leave it empty rather than
    // inverted.
    if (nFlag == reposExtra && lpRectParam) {
        pane.left += lpRectParam->left;
        pane.top += lpRectParam->top;
        pane.right -= lpRectParam->right;
        pane.bottom -= lpRectParam->bottom;
        pane.right = std::max(pane.right, pane.left);
        pane.bottom = std::max(pane.bottom, pane.top);
    }
    if (HWND h = ::GetDlgItem(m_hWnd, (int)nIDLeftOver))
        ::MoveWindow(h, pane.left, pane.top, pane.Width(), pane.Height(), TRUE);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has next to no client area, and the layout would squeeze the bars into it.
    // LayoutBars takes a bar's thickness from its present window, so the bars would not grow back
    // on restoring.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// The status bar is looked for in the top-level window, so an MDI child's messages appear in the
// main frame. Null when there is none.
CWnd* CFrameWnd::GetMessageBar() {
    CWnd* top = GetTopLevelParent();
    HWND bar = ::GetDlgItem(top ? top->m_hWnd : m_hWnd, AFX_IDW_STATUS_BAR);
    return bar ? CWnd::FromHandle(bar) : nullptr;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    CWnd* bar = GetMessageBar();
    if (!bar)
        return;
    // A status bar with panes shows the text in its first pane; any other window with that id
    // shows it as its window text.
    auto* status = DYNAMIC_DOWNCAST(CStatusBar, bar);
    if (status && status->GetCount() > 0)
        status->SetPaneText(0, lpszText ? lpszText : "");
    else
        bar->SetWindowText(lpszText ? lpszText : "");
}

void CFrameWnd::SetMessageText(UINT nID) {
    CString text;
    // The idle message has a built-in text for programs whose resources lack it; other ids have
    // none.
    if (!text.LoadString(nID) && nID == AFX_IDS_IDLEMESSAGE)
        text = "Ready";
    SetMessageText(text);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    // A text in lParam goes before the string id in wParam. The pointer is used during the call
    // and not kept.
    if (lParam)
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    else
        SetMessageText((UINT)wParam);
    return 0;
}

// Adds to the sides allowed so far; earlier ones are not withdrawn. The dock bars need the frame's
// window as parent, so before it exists just the style is noted.
void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
    if (!m_hWnd)
        return;
    const std::pair<DWORD, UINT> sides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                            {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                            {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                            {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
    for (auto [side, id] : sides) {
        // A side that already has its dock bar is passed over, so repeated calls make no second
        // one.
        if (!(m_dwDockStyle & side) || ::GetDlgItem(m_hWnd, (int)id))
            continue;
        auto* dock = new CDockBar;
        dock->m_dwStyle = side;
        // Made without WS_VISIBLE and with no size. Docked bars are not moved into it: they stay
        // where they are in the window tree, and LayoutBars places them by their alignment bits.
        if (!dock->CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, id)) {
            delete dock;
            continue;
        }
        m_dockBars.push_back(dock);
    }
}

// Docks a bar on the side its dock bar id names, or on one that bar and frame both allow. Docking
// means setting the alignment bits and clearing the floating mark; RecalcLayout then does the
// placing.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    if (!pBar)
        return;
    // A rectangle (screen coordinates) places the bar there before the layout stacks it on its side.
    if (lpRect && pBar->m_hWnd) {
        CRect r(*lpRect);
        ScreenToClient(&r);
        pBar->MoveWindow(&r);
    }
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
        // Without a known id the first common side in the order top, bottom, left, right wins: a
        // bar allowing left and right in a frame allowing all four goes left. With no common side
        // the bar keeps its present alignment.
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

// Takes the bar out of the layout and puts it at point, given in screen coordinates. It keeps its
// size, and the closing layout gives its former strip to the others.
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

// With bDelay set the layout is left to a later RecalcLayout, so several bars can be changed with
// a single pass.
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
ON_MESSAGE(WM_MDINEXT, &CMDIFrameWnd::OnMDINext)
ON_MESSAGE(WM_MDIACTIVATE, &CMDIFrameWnd::OnMDIActivateMsg)
ON_MESSAGE(WM_MDIGETACTIVE, &CMDIFrameWnd::OnMDIGetActive)
END_MESSAGE_MAP()

LRESULT CMDIFrameWnd::OnMDINext(WPARAM, LPARAM) {
    MDINext();
    return 0;
}

LRESULT CMDIFrameWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM) {
    // A handle without a lasting object gives null here, which MDIActivate ignores.
    MDIActivate(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
    return 0;
}

LRESULT CMDIFrameWnd::OnMDIGetActive(WPARAM, LPARAM lParam) {
    BOOL maximized = FALSE;
    CMDIChildWnd* active = MDIGetActive(&maximized);
    // The caller may pass the address of a BOOL that receives the maximized state, or 0 when it
    // does not want it.
    if (lParam)
        *reinterpret_cast<BOOL*>(lParam) = maximized;
    return reinterpret_cast<LRESULT>(active ? active->m_hWnd : nullptr);
}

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

// The stored handle is checked at each call: it must still be a window, a child of the client and
// an MDI child object. Otherwise the answer is null and the maximized state FALSE.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    CMDIChildWnd* active = nullptr;
    if (m_hWndActiveChild && ::IsWindow(m_hWndActiveChild) &&
        ::GetParent(m_hWndActiveChild) == m_hWndMDIClient)
        active = DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(m_hWndActiveChild));
    if (pbMaximized)
        *pbMaximized = active && active->IsZoomed();
    return active;
}

// Ignores null and windows that are not direct children of the client. Raising the child matters
// beyond its looks: ChildGoing picks a successor by z-order.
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
    // Takes the child after the active one in z-order; when the active one is last, or there is
    // none, it wraps to the first.
    HWND next = at == children.end() || at + 1 == children.end() ? children.front() : *(at + 1);
    MDIActivate(CWnd::FromHandlePermanent(next));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    // With no active child the frame stands for itself, so callers need no null test.
    return child ? static_cast<CFrameWnd*>(child) : this;
}

// Called from the child's OnDestroy, while its window is still in the client's list; the search
// therefore has to skip it. When no other child is left, the active handle stays null.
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
    // Without a parent the program's main window is used, provided that it is an MDI frame.
    CMDIFrameWnd* frame = pParentWnd ? pParentWnd : DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    if (!frame || !frame->m_hWndMDIClient)
        return FALSE;
    // Set before the window is made, because creation already runs the child's handlers, and
    // OnDestroy needs the frame if creation is given up halfway.
    m_pMDIFrame = frame;
    if (!CreateFrameWindow(this, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, 0, rect,
                           frame->m_hWndMDIClient, pContext))
        return FALSE;
    frame->MDIActivate(this);
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    // Document templates pass no parent, so their children land in the main window. If that is not
    // an MDI frame, loading fails.
    auto* frame = DYNAMIC_DOWNCAST(CMDIFrameWnd, pParentWnd ? pParentWnd : AfxGetMainWnd());
    LPCTSTR title =
        pContext && pContext->m_pCurrentDoc ? (LPCTSTR)pContext->m_pCurrentDoc->GetTitle() : nullptr;
    return frame && Create(nullptr, title, dwDefaultStyle, rectDefault, frame, pContext);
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
    // Done before the base class handles the message, while the handle that ChildGoing compares is
    // still the child's.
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

// The document drops the view first, so it cannot update one that is half gone. LeaveFrame must
// come before the window is destroyed, because it finds the frames through the window's parents.
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    LeaveFrame();
    DestroyOwnWindow(this);
}

CFrameWnd* CView::GetParentFrame() const {
    if (!m_hWnd)
        return nullptr;
    // Walks up through the windows between view and frame and returns the nearest frame.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h)))
            return frame;
    return nullptr;
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

// By default the first update is an ordinary one with no sender and no hint, which repaints the
// whole view.
void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    if (m_hWnd)
        Invalidate(TRUE);
}

void CView::OnPaint() {
    // The paint DC must exist even if OnDraw draws nothing: it marks the area as painted, without
    // which the paint message would keep coming.
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnDestroy() {
    // Comes before the base class for the same reason as in the destructor: the parent chain is
    // still there.
    LeaveFrame();
    CWnd::OnDestroy();
}

// No frame keeps a view that is going as its active view.
void CView::LeaveFrame() {
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // Goes on past the first frame, as an outer one may hold the view too. No notification is
    // sent, since OnActivateView should not be called on a view that is being destroyed.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h));
            frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
}

// ---- document templates

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

// Frames go before documents, because deleting a frame deletes its views, and each view still
// calls its document's RemoveView. The application's main window pointer is cleared so that it
// does not outlive the frame.
CDocTemplate::~CDocTemplate() {
    CWinApp* app = AfxGetApp();
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if (app && app->m_pMainWnd == *it)
            app->m_pMainWnd = nullptr;
        delete *it;
    }
    for (CDocument* doc : m_docs)
        delete doc;
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = MakeObjectOf<CDocument>(m_pDocClass, RUNTIME_CLASS(CDocument));
    if (!doc)
        return nullptr;
    doc->m_pDocTemplate = this;
    // The template owns the document until DiscardDocument or its own destructor deletes it.
    m_docs.push_back(doc);
    return doc;
}

// Makes a frame with its view already inside. The context goes through LoadFrame and the window
// creation to OnCreate, OnCreateClient and CreateView, which makes the view and adds it to pDoc.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    auto* frame = MakeObjectOf<CFrameWnd>(m_pFrameClass, RUNTIME_CLASS(CFrameWnd));
    if (!frame)
        return nullptr;
    // Lives on the stack: handlers may read the context during creation but must not keep its
    // address.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = pOther;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        delete frame;
        return nullptr;
    }
    m_frames.push_back(frame);
    return frame;
}

// Deletes a document and its frame after a failed open; either may be null. The frame goes first
// for the same reason as in the destructor.
void CDocTemplate::DiscardDocument(CDocument* pDoc, CFrameWnd* pFrame) {
    if (pFrame) {
        m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), pFrame), m_frames.end());
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == pFrame)
            app->m_pMainWnd = nullptr;
        delete pFrame;
    }
    if (pDoc) {
        m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), pDoc), m_docs.end());
        delete pDoc;
    }
}

namespace {

// Reads the file into the document (null path: a new document); FALSE when it cannot.
BOOL LoadDocument(CDocument* doc, LPCTSTR path) {
    if (!path)
        return doc->OnNewDocument();
    // The path is set after a successful read, so an existing document that fails to load does not
    // get the new name here.
    if (!doc->OnOpenDocument(path))
        return FALSE;
    doc->SetPathName(path);
    return TRUE;
}

} // namespace

// Each call makes a new document with a frame of its own, and a failure at any step removes both
// again.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document has its path before the frame is made, since LoadFrame takes the window title
    // from the document.
    if (lpszPathName)
        doc->SetPathName(lpszPathName);
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame || !LoadDocument(doc, lpszPathName)) {
        DiscardDocument(doc, frame);
        return nullptr;
    }
    frame->InitialUpdateFrame(doc, bMakeVisible);
    return doc;
}

// Keeps to one document and one frame: the first call makes them, later calls load into the same
// pair. On failure, fresh decides whether the document was made by this call and may be deleted.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    const bool fresh = m_docs.empty();
    CDocument* doc = fresh ? CreateNewDocument() : m_docs.front();
    if (!doc)
        return nullptr;
    CFrameWnd* frame = m_frames.empty() ? nullptr : m_frames.front();
    if (!frame) {
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            if (fresh)
                DiscardDocument(doc, nullptr);
            return nullptr;
        }
        // The first frame becomes the main window if the application has none yet; DiscardDocument
        // clears that pointer again if the load fails.
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
            app->m_pMainWnd = frame;
    }
    if (!LoadDocument(doc, lpszPathName)) {
        // The document that was shown stays shown, emptied as the reading left it; a fresh one goes.
        if (fresh)
            DiscardDocument(doc, frame);
        return nullptr;
    }
    frame->InitialUpdateFrame(doc, bMakeVisible);
    return doc;
}
