// The ruler frame (see rulerscrllframe.h).
#include "rulerscrllframe.h"
#include "drawoutput.h"
#include "opermainframe.h"
#include "rulerbars.h"

#include <algorithm>
#include <cmath>

// Frames one view pane with two rulers, a corner window and two scroll bars, and can swap another
// view into that pane. Messages from the view set the ruler and bar values, while a finished
// scroll is sent back to the pane. ResetSize reads the windows' visibility to decide how much room
// they take, so a change through ShowBars needs RelayoutAll afterwards. A replaced base view is
// kept hidden for its return.
IMPLEMENT_DYNCREATE(CRulerScrllFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CRulerScrllFrame, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_SETSCROLLSIZEPOS, &CRulerScrllFrame::OnWMSetScrollSizePos)
ON_MESSAGE(WM_SETRULERPARA, &CRulerScrllFrame::OnWMSetRulerPara)
ON_MESSAGE(WM_SETCOORDINATE, &CRulerScrllFrame::OnWMSetCoordinate)
END_MESSAGE_MAP()

namespace {

int Thickness() {
    return LPtoDP(RULER_THICKNESS_MM);
}

bool Shown(const CWnd& wnd) {
    // Tests the window's own style bit, not IsWindowVisible, so the layout comes out right even
    // while the frame itself is still hidden.
    return wnd.m_hWnd && (wnd.GetStyle() & WS_VISIBLE);
}

} // namespace

CRulerScrllFrame::CRulerScrllFrame() = default;
CRulerScrllFrame::~CRulerScrllFrame() = default;

BOOL CRulerScrllFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = RULERFRAME_STYLE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

int CRulerScrllFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CMDIChildWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    const int cx = client.Width(), cy = client.Height(), t = Thickness();
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_wndCornor.Create(nullptr, nullptr, child, CRect(0, 0, t, t), this, RULERFRAME_CORNER_ID);
    m_wndHRuler.Create(nullptr, nullptr, child, CRect(t, 0, cx, t), this, RULERFRAME_RULER_ID);
    m_wndVRuler.Create(nullptr, nullptr, child, CRect(0, t, t, cy), this, RULERFRAME_RULER_ID);
    m_wndVScroll.Create(child | SBS_VERT, CRect(cx - t, t, cx, cy - t), this, RULERFRAME_VSCROLL_ID);
    m_wndHScroll.Create(child | SBS_HORZ, CRect(t, cy - t, cx, cy), this, RULERFRAME_HSCROLL_ID);
    return 0;
}

void CRulerScrllFrame::OnSize(UINT nType, int cx, int cy) {
    // The base class lays the pane out over the client area first; ResetSize then shrinks it to
    // leave room for the rulers and bars.
    CMDIChildWnd::OnSize(nType, cx, cy);
    ResetSize(cx, cy);
}

void CRulerScrllFrame::ResetSize(int cx, int cy) {
    // Size messages can arrive before OnCreate has made the child windows.
    if (!m_wndHRuler.m_hWnd)
        return;
    const int t = Thickness();
    // The horizontal ruler and bar each speak for their pair, so the two of a pair must be shown
    // and hidden together, as ShowBars does.
    const bool rulers = Shown(m_wndHRuler), scrolls = Shown(m_wndHScroll);
    if (rulers) {
        m_wndHRuler.MoveWindow(t, 0, cx - t, t);
        m_wndVRuler.MoveWindow(0, t, t, cy - t);
        m_wndCornor.ShowWindow(SW_SHOW);
    } else {
        m_wndHRuler.ShowWindow(SW_HIDE);
        m_wndVRuler.ShowWindow(SW_HIDE);
        m_wndCornor.ShowWindow(SW_HIDE);
    }
    const int top = rulers ? t : 0, left = rulers ? t : 0;
    if (m_wndVScroll.m_hWnd) {
        // With t = 20, a 400 by 300 client and rulers shown, this bar starts at (380, 20) and is
        // 20 by 260, leaving the bottom right corner to the horizontal bar.
        m_wndVScroll.MoveWindow(cx - t, top, t, cy - t - top);
        m_wndVScroll.ShowWindow(scrolls ? SW_SHOW : SW_HIDE);
    }
    if (m_wndHScroll.m_hWnd)
        m_wndHScroll.MoveWindow(left, cy - t, cx - left, t);
    // These are widths to take off each side, not coordinates: in the same example the pane gets
    // (20, 20) to (380, 280), if no control bars are docked.
    CRect extra(rulers ? t : 0, rulers ? t : 0, scrolls ? t : 0, scrolls ? t : 0);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &extra);
}

void CRulerScrllFrame::ResetRulerBar(double scale, CDPoint origin, int corType) {
    SetRulerOrigins(m_wndHRuler, m_wndVRuler, scale, origin, corType);
}

int CRulerScrllFrame::ScrollMax(double total, double visiblePart) {
    return RulerScrollMax(total, visiblePart);
}

void CRulerScrllFrame::SetScrollSizesAndPos(CDSize sizeTotal, CDRect rectVisible, int bFlag) {
    SetRulerScrollBars(m_wndHScroll, m_wndVScroll, sizeTotal, rectVisible, bFlag);
}

void CRulerScrllFrame::Scroll(CScrollBar& bar, UINT code, UINT thumb, UINT paneMessage) {
    int pos = 0, high = 0;
    // The bar follows every step, but the pane is told only when the scroll ends, receiving the
    // position together with the range's top it belongs to.
    if (!StepScrollBar(bar, code, thumb, pos, high))
        return;
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->SendMessage(paneMessage, (WPARAM)pos, (LPARAM)high);
}

void CRulerScrllFrame::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // The frame's own bar is used, not pScrollBar, which is null when the message comes from a
    // window's standard scroll bar.
    Scroll(m_wndHScroll, nSBCode, nPos, WM_VIEWHSCROLL);
    CMDIChildWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CRulerScrllFrame::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    Scroll(m_wndVScroll, nSBCode, nPos, WM_VIEWVSCROLL);
    CMDIChildWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CRulerScrllFrame::SetCurrCoordinate(double x, double y) {
    SetRulerCurPos(m_wndHRuler, m_wndVRuler, x, y);
}

void CRulerScrllFrame::SetCurrCoordinate(CDPoint point) {
    SetCurrCoordinate(point.x, point.y);
}

LRESULT CRulerScrllFrame::OnWMSetScrollSizePos(WPARAM, LPARAM lParam) {
    // The structure arrives in lParam here, but in wParam for the ruler and coordinate messages.
    // It is read during the call, and a null pointer changes nothing although 1 is still returned.
    if (const auto* para = reinterpret_cast<const tagSCROLLSIZEPOS*>(lParam))
        SetScrollSizesAndPos(para->totalSize, para->visibleRect, para->nYAxisDrct);
    return 1;
}

LRESULT CRulerScrllFrame::OnWMSetRulerPara(WPARAM wParam, LPARAM) {
    if (const auto* para = reinterpret_cast<const tagRULERPARA*>(wParam))
        ResetRulerBar(para->dScale, para->userOrg, para->nUserCorType);
    return 1;
}

LRESULT CRulerScrllFrame::OnWMSetCoordinate(WPARAM wParam, LPARAM) {
    if (const auto* point = reinterpret_cast<const CDPoint*>(wParam))
        SetCurrCoordinate(*point);
    return 1;
}

void CRulerScrllFrame::ShowBars(BOOL bRulers, BOOL bScrolls) {
    for (CWnd* wnd : {(CWnd*)&m_wndHRuler, (CWnd*)&m_wndVRuler})
        if (wnd->m_hWnd)
            wnd->ShowWindow(bRulers ? SW_SHOW : SW_HIDE);
    for (CWnd* wnd : {(CWnd*)&m_wndHScroll, (CWnd*)&m_wndVScroll})
        if (wnd->m_hWnd)
            wnd->ShowWindow(bScrolls ? SW_SHOW : SW_HIDE);
}

void CRulerScrllFrame::RelayoutAll() {
    // Must come before ResetSize, since RecalcLayout places the pane without allowing for the
    // rulers and bars.
    RecalcLayout();
    CRect client;
    GetClientRect(&client);
    ResetSize(client.Width(), client.Height());
}

void CRulerScrllFrame::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState*) {
    // The frame's own bars stand in for the class library's preview handling, which is not run.
    if (bPreview) {
        for (CWnd* wnd : {(CWnd*)&m_wndCornor, (CWnd*)&m_wndHRuler, (CWnd*)&m_wndVRuler, (CWnd*)&m_wndHScroll,
                          (CWnd*)&m_wndVScroll})
            if (wnd->m_hWnd)
                wnd->ShowWindow(SW_HIDE);
        return;
    }
    if (m_wndCornor.m_hWnd)
        m_wndCornor.ShowWindow(SW_SHOW);
    // Leaving preview shows all rulers and bars, whatever was hidden before it began.
    ShowBars(TRUE, TRUE);
    RelayoutAll();
}

// Puts pNew in the pane and makes it the active view, leaving pOld hidden but alive and without
// the document. pNew must already have a window; pOld may be null or the same view.
void CRulerScrllFrame::SwapIntoPane(CView* pNew, CView* pOld) {
    CDocument* doc = pOld ? pOld->GetDocument() : GetActiveDocument();
    const int newId = pNew->GetDlgCtrlID();
    // The old view gives up the pane ID before the new one takes it, so lookups by
    // AFX_IDW_PANE_FIRST don't find two children. It takes the new view's ID, or the swapped-view
    // ID if the new view already had the pane's.
    if (pOld && pOld != pNew)
        pOld->SetDlgCtrlID(newId == AFX_IDW_PANE_FIRST ? (int)RULERFRAME_SWAPPED_VIEW_ID : newId);
    if (pNew->GetParent() != this)
        pNew->SetParent(this);
    pNew->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    pNew->ShowWindow(SW_SHOW);
    if (pOld && pOld != pNew)
        pOld->ShowWindow(SW_HIDE);
    // The new view is added before the old one is removed: a document that loses its last view may
    // close and delete itself.
    if (doc)
        doc->AddView(pNew);
    SetActiveView(pNew);
    if (pOld && pOld != pNew && doc)
        doc->RemoveView(pOld);
}

// Shows a view of pNewClass and returns it, or null if none can be had. An active view that
// already fits is returned at once, without applying the ruler and scroll switches.
CView* CRulerScrllFrame::SetExtendViewActive(CRuntimeClass* pNewClass, CRuntimeClass* pBaseClass,
                                             BOOL bShowRuler, BOOL bShowScroll) {
    if (!pNewClass)
        return nullptr;
    CView* active = GetActiveView();
    if (active && active->IsKindOf(pNewClass))
        return active;
    // Remembered so that a later call with pNewClass equal to pBaseClass can bring back this same
    // view instead of creating another.
    if (active && pBaseClass && active->IsKindOf(pBaseClass))
        m_pBaseView = active;
    CView* replacement = nullptr;
    if (pNewClass == pBaseClass) {
        replacement = m_pBaseView;
    } else {
        // The main frame is asked first for an existing view; a new one is created only if it has
        // none to give.
        if (auto* main = DYNAMIC_DOWNCAST(COperMainFrame, AfxGetMainWnd()))
            replacement = main->ChangeSpecWndBase(pNewClass);
        if (!replacement) {
            // The context names no document, so the new view starts without one and is attached in
            // SwapIntoPane.
            CCreateContext context;
            context.m_pNewViewClass = pNewClass;
            context.m_pCurrentFrame = this;
            replacement = CreateView(&context, RULERFRAME_SWAPPED_VIEW_ID);
        }
    }
    if (!replacement)
        return nullptr;
    SwapIntoPane(replacement, active);
    // Destroyed only after the swap, when it is neither active nor in the document's list. A view
    // of the base class is spared, as m_pBaseView still points to it.
    if (active && active != replacement && !(pBaseClass && active->IsKindOf(pBaseClass)))
        active->DestroyWindow();
    ShowBars(bShowRuler, bShowScroll);
    RelayoutAll();
    return replacement;
}

// Releases the active view for use elsewhere and puts the base view back in the pane. The returned
// view is hidden, detached from its document and still a child of this frame until SwapIntoPane
// gives it a new parent. Null means nothing was changed, as when the active view is of another
// class or is the base view itself.
CView* CRulerScrllFrame::ChangeSpecWndBase(CRuntimeClass* pViewClass) {
    CView* active = GetActiveView();
    if (!active || !pViewClass || !active->IsKindOf(pViewClass) || active == m_pBaseView || !m_pBaseView ||
        !m_pBaseView->m_hWnd || !::IsWindow(m_pBaseView->m_hWnd))
        return nullptr;
    SwapIntoPane(m_pBaseView, active);
    ShowBars(TRUE, TRUE);
    RelayoutAll();
    return active;
}
