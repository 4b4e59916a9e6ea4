// The swapped-in zoom view of the single-document frame (see sdizoomview.h).
#include "sdizoomview.h"

// Adds opener tracking, owned tool windows and a close sequence to the ruler zoom view. Creation
// records the opener; later the frame's close procedure finds this view in the first pane and
// starts the closing.
IMPLEMENT_DYNCREATE(CSDIZoomView, CZoomViewWithRuler)

BEGIN_MESSAGE_MAP(CSDIZoomView, CZoomViewWithRuler)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSDIZoomView::CSDIZoomView() = default;

void CSDIZoomView::DestroyToolWnds() {
    for (INT_PTR i = 0; i < m_ToolWnds.GetSize(); ++i) {
        CWnd* wnd = m_ToolWnds[i];
        // The object is deleted here, so a listed window must not delete itself when its window is
        // destroyed.
        if (wnd->m_hWnd)
            wnd->DestroyWindow();
        delete wnd;
    }
    m_ToolWnds.RemoveAll();
}

CSDIZoomView::~CSDIZoomView() {
    // After a regular close the list is already empty and this does nothing.
    DestroyToolWnds();
    delete m_pPreviewState;
}

int CSDIZoomView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CZoomViewWithRuler::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (context)
        m_pOpenerView = context->m_pLastView;
    return 0;
}

void CSDIZoomView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CZoomViewWithRuler::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CSDIZoomView::OnEraseBkgnd(CDC* pDC) {
    CRect box;
    pDC->GetClipBox(&box);
    pDC->FillSolidRect(&box, GetSysColor(COLOR_APPWORKSPACE));
    return TRUE;
}

void CSDIZoomView::CreateAndShowToolBar() {}

void CSDIZoomView::OnSDIZoomViewClose() {
    DestroyToolWnds();
    // Sent last, because the opener restores itself during the call and this view may not outlive
    // it.
    if (m_pOpenerView && m_pOpenerView->m_hWnd)
        m_pOpenerView->SendMessage(WM_SDIZOOMVIEWCLOSE, (WPARAM)this, 0);
}

BOOL CALLBACK SDIZoomViewCloseProc(CFrameWnd* pFrameWnd) {
    if (!pFrameWnd)
        return 0;
    auto* view = dynamic_cast<CSDIZoomView*>(pFrameWnd->GetDlgItem(AFX_IDW_PANE_FIRST));
    if (view)
        view->OnSDIZoomViewClose();
    return 0;
}
