// The zoom view with its own rulers and scroll bars (see zoomviewwithruler.h).
#include "zoomviewwithruler.h"
#include "drawoutput.h"

#include <algorithm>
#include <cmath>

// Lays the corner, rulers and scroll bars out around the view and keeps them in step with it; they
// are its siblings in the parent window. A new size arrives in OnSize or OnWMMainResetSize and
// goes through FitToParent to ResetSize, which places the children and returns the view's share.
// m_bLayoutGuard starts set, so size messages do nothing until OnInitialUpdate or CalcWindowRect
// clears it. A scroll code runs from the bar's OnChildNotify to OnHScroll or OnVScroll, which send
// the view a position once StepScrollBar reports one.
IMPLEMENT_DYNCREATE(CZoomViewWithRuler, CZoom2DView)

BEGIN_MESSAGE_MAP(CZoomViewWithRuler, CZoom2DView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_MESSAGE(WM_SETSCROLLSIZEPOS, &CZoomViewWithRuler::OnWMSetScrollSizePos)
ON_MESSAGE(WM_SETRULERPARA, &CZoomViewWithRuler::OnWMSetRulerPara)
ON_MESSAGE(WM_SETCOORDINATE, &CZoomViewWithRuler::OnWMSetCoordinate)
ON_MESSAGE(WM_MAINRESETSIZE, &CZoomViewWithRuler::OnWMMainResetSize)
ON_COMMAND(ID_VIEW_ZOOMPREV, &CZoomViewWithRuler::OnViewZoomPrev)
END_MESSAGE_MAP()

namespace {

int Thickness() {
    return LPtoDP(RULER_THICKNESS_MM);
}

// Reads the window's own style bit, so a hidden parent does not make a child count as hidden, as
// IsWindowVisible would.
bool Visible(const CWnd& wnd) {
    return wnd.m_hWnd && (wnd.GetStyle() & WS_VISIBLE);
}

// A rectangle smaller than the bars gives negative extents, which become 0; a window not created
// yet is skipped.
void Place(CWnd& wnd, int x, int y, int cx, int cy) {
    if (wnd.m_hWnd)
        wnd.MoveWindow(x, y, std::max(cx, 0), std::max(cy, 0));
}

} // namespace

// SendMessage returns only after the view has handled the code, so m_bPassing covers just that
// time. If the view reflects the message to the bar meanwhile, the nested call goes to the base
// class instead of round again without end. TRUE tells the class library that the notification is
// dealt with.
BOOL CRulerViewScrollBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if ((message != WM_HSCROLL && message != WM_VSCROLL) || m_bPassing || !m_pView || !m_pView->m_hWnd)
        return CScrollBar::OnChildNotify(message, wParam, lParam, pResult);
    m_bPassing = true;
    m_pView->SendMessage(message, wParam, lParam);
    m_bPassing = false;
    if (pResult)
        *pResult = 0;
    return TRUE;
}

CZoomViewWithRuler::CZoomViewWithRuler() {
    m_wndHRuler.SetStyle(RULER_HORZ);
    m_wndVRuler.SetStyle(RULER_VERT);
}

CZoomViewWithRuler::~CZoomViewWithRuler() = default;

// The children get the parent as their owner window, so without a parent creation fails with -1.
// With a client area of 400 x 300 and r = 17, the horizontal bar covers (17, 283, 400, 300) and
// the vertical one (383, 17, 400, 283).
int CZoomViewWithRuler::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CZoom2DView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CWnd* parent = GetParent();
    if (!parent)
        return -1;
    CRect client;
    parent->GetClientRect(&client);
    const int w = client.Width(), h = client.Height(), r = Thickness();
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_wndCornor.Create(nullptr, nullptr, child, CRect(0, 0, r, r), parent, RULERVIEW_CORNER_ID);
    m_wndHRuler.Create(nullptr, nullptr, child, CRect(r, 0, w, r), parent, RULERVIEW_RULER_ID);
    m_wndVRuler.Create(nullptr, nullptr, child, CRect(0, r, r, h), parent, RULERVIEW_RULER_ID);
    m_wndHScroll.Create(child | SBS_HORZ, CRect(r, h - r, w, h), parent, AFX_IDW_HSCROLL_FIRST);
    m_wndVScroll.Create(child | SBS_VERT, CRect(w - r, r, w, h - r), parent, AFX_IDW_VSCROLL_FIRST);
    return 0;
}

void CZoomViewWithRuler::OnInitialUpdate() {
    CZoom2DView::OnInitialUpdate();
    m_bLayoutGuard = 0;
}

// ResetSize gets a copy and its result is dropped, so the caller's rectangle stays as it was and
// only the children move.
void CZoomViewWithRuler::CalcWindowRect(LPRECT lpClientRect, UINT) {
    if (lpClientRect)
        ResetSize(CRect(*lpClientRect));
    m_bLayoutGuard = 0;
}

// With rect (0, 0, 400, 300), R = 17 and everything visible, the vertical bar goes to (383, 17)
// with 17 x 266, the horizontal one to (17, 283) with 383 x 17, and the view is left (17, 17, 383,
// 283).
CRect CZoomViewWithRuler::ResetSize(CRect rect) {
    if (!m_wndHRuler.m_hWnd || !GetParent())
        return rect;
    const int R = Thickness();
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The horizontal ruler decides for both rulers and the corner, and the horizontal bar decides
    // for the room kept at the right and at the bottom.
    const bool rulers = Visible(m_wndHRuler);
    const bool hscroll = Visible(m_wndHScroll);
    if (rulers) {
        Place(m_wndHRuler, l + R, t, r - l - R, R);
        Place(m_wndVRuler, l, t + R, R, b - t - R);
        Place(m_wndCornor, l, t, R, R);
    } else {
        for (CWnd* wnd : {(CWnd*)&m_wndHRuler, (CWnd*)&m_wndVRuler, (CWnd*)&m_wndCornor})
            if (wnd->m_hWnd)
                wnd->ShowWindow(SW_HIDE);
    }
    const int k = rulers ? R : 0;
    const int s = hscroll ? R : 0;
    Place(m_wndVScroll, r - R, t + k, R, b - R - t - k);
    Place(m_wndHScroll, l + k, b - R, r - l - k, R);
    // A rectangle narrower than the bars leaves the view no room rather than a turned-over rectangle.
    return CRect(l + k, t + k, std::max(r - s, l + k), std::max(b - s, t + k));
}

// MoveWindow sends WM_SIZE before it returns. Without the guard OnSize would come back here with
// the reduced rectangle and take the rulers and bars off it again.
void CZoomViewWithRuler::FitToParent(CRect rectInParent) {
    m_bLayoutGuard = 1;
    MoveWindow(ResetSize(rectInParent), TRUE);
    m_bLayoutGuard = 0;
    CRect client;
    GetClientRect(&client);
    // The height is read after the move, so it is the one the view really got; scale types 1 to 3
    // are then applied again for the new size.
    m_DrawOutput.SetWndHeight(client.Height());
    if (m_nScaleType >= 1 && m_nScaleType <= 3)
        SetSplcScaleTypePara(m_nScaleType);
}

// A size set from outside counts as the whole area to be shared with the children. An empty one
// leaves the layout alone.
void CZoomViewWithRuler::OnSize(UINT nType, int cx, int cy) {
    if (m_bLayoutGuard)
        return;
    CView::OnSize(nType, cx, cy);
    if (cx == 0 || cy == 0)
        return;
    CRect rect(0, 0, cx, cy);
    if (CWnd* parent = GetParent())
        MapWindowPoints(parent, &rect);
    FitToParent(rect);
}

// Starts from the parent's whole client area, not from the view's present rectangle as OnSize
// does.
LRESULT CZoomViewWithRuler::OnWMMainResetSize(WPARAM, LPARAM) {
    CWnd* parent = GetParent();
    if (!parent || !m_wndHRuler.m_hWnd)
        return 1;
    CRect client;
    parent->GetClientRect(&client);
    FitToParent(client);
    return 1;
}

void CZoomViewWithRuler::SetScrollSizesAndPos(CDSize total, CDRect visible, int yDirection) {
    SetRulerScrollBars(m_wndHScroll, m_wndVScroll, total, visible, yDirection);
}

void CZoomViewWithRuler::ResetRulerBar(double scale, CDPoint userOrigin, int userCorType) {
    SetRulerOrigins(m_wndHRuler, m_wndVRuler, scale, userOrigin, userCorType);
}

// Enters the current scale and origin in m_UndoViewSize before the bars are set; the overload with
// three arguments sets the bars without an entry.
void CZoomViewWithRuler::SetScrollSizesAndPos() {
    m_UndoViewSize.AddANewViewSize(GetScale(), GetClientOrg());
    const tagSCROLLSIZEPOS info = GetScrollSizePos();
    SetScrollSizesAndPos(info.totalSize, info.visibleRect, info.nYAxisDrct);
    ResetRulerBar();
}

void CZoomViewWithRuler::ResetRulerBar() {
    const tagRULERPARA para = GetRulerPara();
    ResetRulerBar(para.dScale, para.userOrg, para.nUserCorType);
}

void CZoomViewWithRuler::SetCurrCoordinate(double x, double y) {
    SetRulerCurPos(m_wndHRuler, m_wndVRuler, x, y);
}

void CZoomViewWithRuler::SetCurrCoordinate(CDPoint point) {
    SetCurrCoordinate(point.x, point.y);
}

// The history step tells the parent its scroll state; this view's bars are its own, so they follow here.
void CZoomViewWithRuler::OnViewZoomPrev() {
    OnViewZoom(ID_VIEW_ZOOMPREV);
    const tagSCROLLSIZEPOS info = GetScrollSizePos();
    SetScrollSizesAndPos(info.totalSize, info.visibleRect, info.nYAxisDrct);
}

void CZoomViewWithRuler::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    int pos = 0, high = 0;
    if (StepScrollBar(m_wndHScroll, nSBCode, nPos, pos, high))
        SendMessage(WM_VIEWHSCROLL, (WPARAM)pos, (LPARAM)high);
}

void CZoomViewWithRuler::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    int pos = 0, high = 0;
    if (StepScrollBar(m_wndVScroll, nSBCode, nPos, pos, high))
        SendMessage(WM_VIEWVSCROLL, (WPARAM)pos, (LPARAM)high);
}

// The structure comes in lParam here but in wParam in the next two handlers. It is read only
// during the call, and a null pointer changes nothing.
LRESULT CZoomViewWithRuler::OnWMSetScrollSizePos(WPARAM, LPARAM lParam) {
    if (const auto* para = reinterpret_cast<const tagSCROLLSIZEPOS*>(lParam))
        SetScrollSizesAndPos(para->totalSize, para->visibleRect, para->nYAxisDrct);
    return 1;
}

LRESULT CZoomViewWithRuler::OnWMSetRulerPara(WPARAM wParam, LPARAM) {
    if (const auto* para = reinterpret_cast<const tagRULERPARA*>(wParam))
        ResetRulerBar(para->dScale, para->userOrg, para->nUserCorType);
    return 1;
}

LRESULT CZoomViewWithRuler::OnWMSetCoordinate(WPARAM wParam, LPARAM) {
    if (const auto* point = reinterpret_cast<const CDPoint*>(wParam))
        SetCurrCoordinate(*point);
    return 1;
}
