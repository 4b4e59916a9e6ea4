#include "zoomoperators.h"
#include "zoom2dview.h"

#include <cmath>

namespace {

bool HasWindow(CZoom2DView* view) {
    return view && view->m_hWnd && ::IsWindow(view->m_hWnd);
}

} // namespace

// ---- CZoomRectOperator

CZoomRectOperator::CZoomRectOperator() : COperator(nullptr, ID_VIEW_ZOOMRECT, ZOOMRECT_OPERATOR_NAME) {}

CZoomRectOperator::CZoomRectOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, ZOOMRECT_OPERATOR_NAME) {}

int CZoomRectOperator::OnRButtonDown(CZoom2DView* pView, UINT, CDPoint point) {
    SetView(pView);
    m_StartPt = m_EndPt = point;
    if (HasWindow(pView))
        pView->SetCapture();
    return 1;
}

int CZoomRectOperator::OnRButtonUp(CZoom2DView* pView, UINT, CDPoint point) {
    if (!m_pView)
        SetView(pView);
    m_StartPt = point;
    ::ReleaseCapture();
    m_bTrackDone = 0;
    if (m_pView)
        m_pView->ResetbyPointFix(point, m_pView->GetScale() * 0.5);
    return 1;
}

int CZoomRectOperator::GetContextSubMenuIndex(int&) {
    return -1;
}

void CZoomRectOperator::SaveDownData(CDPoint point) {
    m_StartPt = m_EndPt = point;
}

void CZoomRectOperator::SaveUpData(CDPoint point) {
    m_EndPt = point;
}

void CZoomRectOperator::SaveMoveData(CDPoint point) {
    m_EndPt = point;
}

void CZoomRectOperator::OnDraw(CDC* pDC) {
    if (!m_bTracking || !m_pView)
        return;
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    const int oldBk = pDC->SetBkMode(TRANSPARENT);
    CPen pen(PS_DASH, 1, m_clrNeutral);
    CPen* oldPen = pDC->SelectObject(&pen);
    m_pView->GetDrawOutput()->DrawRectangle(pDC, m_pView->GetClientPageRect(), CDRect(m_StartPt, m_EndPt));
    pDC->SelectObject(oldPen);
    pDC->SetBkMode(oldBk);
    pDC->SetROP2(oldRop);
}

void CZoomRectOperator::EndOperator(int) {
    if (!HasWindow(m_pView) || !m_bTrackDone)
        return;
    m_bTrackDone = 0;
    {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    if (m_StartPt != m_EndPt) {
        CDRect rect(m_StartPt, m_EndPt);
        m_pView->ResetbyMaxRect(rect);
    } else {
        m_pView->ResetbyPointFix(m_StartPt, m_pView->GetScale() * 2);
    }
}

void CZoomRectOperator::StartOperator() {
    COperator::StartOperator();
    m_bTracking = 1;
}

void CZoomRectOperator::EndTrack() {
    if (m_bTrackDone)
        EndOperator(1);
    COperator::EndTrack();
}

// ---- CZoomMoveOperator

// Both zoom tools carry the name "ZoomRect".
CZoomMoveOperator::CZoomMoveOperator() : COperator(nullptr, ID_VIEW_ZOOMMOVE, ZOOMRECT_OPERATOR_NAME) {}

CZoomMoveOperator::CZoomMoveOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, ZOOMRECT_OPERATOR_NAME) {}

void CZoomMoveOperator::OnMButtonDown(CZoom2DView* pView, UINT, CDPoint point) {
    if (!m_pView)
        SetView(pView);
    if (!HasWindow(m_pView))
        return;
    m_Anchor = m_pView->GetDrawOutput()->PPtoCP(point);
    CClientDC dc(m_pView);
    OnDraw(&dc);
}

void CZoomMoveOperator::GetPanDirection(CDPoint point, int& sx, int& sy, double& dx, double& dy) {
    const CDPoint v = point - m_pView->GetDrawOutput()->CPtoPP(m_Anchor);
    dx = v.x;
    dy = -v.y;
    sx = sy = 0;
    if (std::sqrt(v.x * v.x + v.y * v.y) < m_pView->GetSnapDist())
        return;
    const auto sign = [](double d) { return d > 0 ? 1 : -1; };
    if (std::fabs(dy) <= ZOOMMOVE_SECTOR_TAN * std::fabs(dx)) {
        sx = sign(dx);
    } else if (std::fabs(dx) <= ZOOMMOVE_SECTOR_TAN * std::fabs(dy)) {
        sy = sign(dy);
    } else {
        sx = sign(dx);
        sy = sign(dy);
    }
}

int CZoomMoveOperator::OnMouseWheel(CZoom2DView* pView, UINT, short zDelta, CDPoint point) {
    if (!m_pView)
        SetView(pView);
    if (!HasWindow(m_pView))
        return 0;
    int sx = 0, sy = 0;
    double dx = 0, dy = 0;
    GetPanDirection(point, sx, sy, dx, dy);
    if (sx == 0 && sy == 0)
        return 0;
    const CDRect visible = m_pView->GetClientPageRect();
    CDPoint centre((visible.left + visible.right) * 0.5, (visible.top + visible.bottom) * 0.5);
    centre.x += sx * visible.Width() * zDelta / 1200.0;
    centre.y -= sy * visible.Height() * zDelta / 1200.0;
    m_pView->ResetbyPointToCenter(centre);
    return 1;
}

void CZoomMoveOperator::OnDraw(CDC* pDC) {
    DrawBitmap(pDC, m_Anchor);
}

void CZoomMoveOperator::EndOperator(int) {
    m_bTrackDone = 0;
    if (!HasWindow(m_pView))
        return;
    CClientDC dc(m_pView);
    OnDraw(&dc);
}

void CZoomMoveOperator::EndTrack() {
    COperator::EndTrack();
    EndOperator(1);
}

HCURSOR CZoomMoveOperator::GetCursorHandle(CDPoint& point) {
    const char* name = "CURZOOMMOVE";
    if (m_pView) {
        int sx = 0, sy = 0;
        double dx = 0, dy = 0;
        GetPanDirection(point, sx, sy, dx, dy);
        if (sy == 0 && sx != 0)
            name = sx > 0 ? "CURMOVELEFT" : "CURMOVERIGHT";
        else if (sx == 0 && sy != 0)
            name = sy > 0 ? "CURMOVETOP" : "CURMOVEBOTTOM";
        else if (sx != 0)
            name = sx > 0 ? (sy > 0 ? "CURMOVERIGHTTOP" : "CURMOVERIGHTBOTTOM")
                          : (sy > 0 ? "CURMOVELEFTTOP" : "CURMOVELEFTBOTTOM");
    }
    return LoadCursor(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

void CZoomMoveOperator::DrawBitmap(CDC* pDC, CPoint centre) {
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(ZOOMMOVE_BITMAP_NAME))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    const int half = ZOOMMOVE_BITMAP_SIZE / 2;
    pDC->BitBlt(centre.x - half, centre.y - half, ZOOMMOVE_BITMAP_SIZE, ZOOMMOVE_BITMAP_SIZE, &memory, 0, 0,
                SRCINVERT);
    memory.SelectObject(old);
}
