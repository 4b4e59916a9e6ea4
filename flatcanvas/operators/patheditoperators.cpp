/*
 * Lets the user pick a path and, in the derived tool, box-select cut positions on it, keeping both
 * as state that other code can query. PickPath is the shared entry: it erases the old marks,
 * stores the new pick and leaves the marks off, so its caller must call ToggleStatus once
 * afterwards. Drawing runs from ToggleStatus through OnDraw to the virtual DrawCurrStatus, so the
 * derived tool's extra squares appear and vanish together with the pick's square. The drag cycle
 * of COperator is not used.
 */
#include "patheditoperators.h"
#include "drawoutput.h"
#include "previewpen.h"
#include "zoom2dview.h"

namespace {

// Half side of the pick squares, pixels.
constexpr int kMarkHalfSide = 5;
// The status colour is the background with these bits inverted.
constexpr COLORREF kStatusXor = 0xFF0000;
// Sub-menus of the zoom view's own context menu.
constexpr int kPathEditSubMenu = 1;
constexpr int kCutWordSubMenu = 2;

} // namespace

// ---- the path edit tool

CToolPathEditOperator::CToolPathEditOperator() : CBaseEditOperator(PATHEDIT_NAME) {}
CToolPathEditOperator::CToolPathEditOperator(CZoom2DView* pView, UINT nOperator)
    : CBaseEditOperator(pView, nOperator, PATHEDIT_NAME) {}
CToolPathEditOperator::~CToolPathEditOperator() = default;

// Only the index changes; the picked point, the stored rings and the mark on screen stay as they
// were.
int CToolPathEditOperator::SetNewRing(int ring) {
    m_nRing = ring;
    return ring;
}

int CToolPathEditOperator::PickPath(CZoom2DView* pView, CDPoint point) {
    if (!pView)
        return 0;
    if (pView != m_pView)
        SetView(pView);
    CRingArray rings;
    int ring = 0;
    CDPoint nearPt;
    const int path = pView->GetNearPathID(point, rings, ring, nearPt);
    if (path < 0)
        return 0;
    // Erases the old marks while m_PickPt still holds their position. On the first pick
    // m_nCurrPath is -1, so OnDraw returns and nothing is drawn.
    ToggleStatus(pView);
    m_nRing = ring;
    m_nCurrPath = path;
    m_PickPt = nearPt;
    m_currRingArray.RemoveAll();
    m_currRingArray.AddPure(rings);
    return 1;
}

// A press that finds no path leaves the previous pick and its mark in place.
void CToolPathEditOperator::OnLButtonDown(CZoom2DView* pView, UINT, CDPoint point) {
    if (PickPath(pView, point))
        ToggleStatus(pView);
}

void CToolPathEditOperator::OnMouseMove(CZoom2DView*, UINT, CDPoint) {}
void CToolPathEditOperator::OnLButtonUp(CZoom2DView*, UINT, CDPoint) {}

int CToolPathEditOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    return 1;
}

int CToolPathEditOperator::GetContextSubMenuIndex(int& menuChoice) {
    menuChoice = 0;
    return kPathEditSubMenu;
}

void CToolPathEditOperator::SaveDownData(CDPoint) {}
void CToolPathEditOperator::SaveUpData(CDPoint) {}
void CToolPathEditOperator::SaveMoveData(CDPoint) {}

int CToolPathEditOperator::CanbeChangeView() {
    return 0;
}

// Deliberately empty: the pick survives when SetView ends the tool, and no rings are appended to
// the view.
void CToolPathEditOperator::EndOperator(int) {}
void CToolPathEditOperator::GetLastResult(CRingArray&, int&) {}
void CToolPathEditOperator::ClearAll() {}
void CToolPathEditOperator::InitialStatus() {}

// On 0 the three arguments are left untouched, so a caller must test the result before using them.
int CToolPathEditOperator::GetPathEditInfo(int& path, int& ring, CDPoint& point) {
    if (m_nCurrPath < 0)
        return 0;
    path = m_nCurrPath;
    ring = m_nRing;
    point = m_PickPt;
    return 1;
}

int CToolPathEditOperator::GetPathSlctPoints(int&, CArray<CDPoint, CDPoint>&) {
    return 0;
}

void CToolPathEditOperator::OnDraw(CDC* pDC) {
    if (m_nCurrPath < 0 || !m_pView)
        return;
    // The previous raster mode is put back because the device context may belong to a caller that
    // goes on drawing with it.
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    DrawCurrStatus(pDC, m_pView->GetClientPageRect());
    pDC->SetROP2(oldRop);
}

// COLORREF keeps red in the low byte and blue in the third. A white background 0xFFFFFF gives
// 0x00FFFF; a black one gives 0xFF0000, the same value as without a view.
COLORREF CToolPathEditOperator::StatusColor() const {
    return m_pView ? m_pView->GetBkGroundColor() ^ kStatusXor : kStatusXor;
}

// The half side is converted from pixels to page units, so the square keeps its screen size at any
// zoom. If one pixel covers 0.1 units, h is 0.5 and the side is 1 unit. Needs m_pView set; the
// callers check it.
void CToolPathEditOperator::DrawMark(CDC* pDC, CDRect clip, CDPoint point) {
    CDrawOutput* output = m_pView->GetDrawOutput();
    const double h = output->CPtoPP(kMarkHalfSide);
    output->DrawRectangle(pDC, clip, CDRect(point.x - h, point.y - h, point.x + h, point.y + h));
}

void CToolPathEditOperator::DrawCurrStatus(CDC* pDC, CDRect clip) {
    if (!m_pView)
        return;
    CPreviewPen pen(pDC, StatusColor());
    DrawMark(pDC, clip, m_PickPt);
}

// The window test comes first because constructing a CClientDC fails on a window that does not
// exist. The device context is pView's but OnDraw takes its clip from m_pView, so the two should
// be the same view.
void CToolPathEditOperator::ToggleStatus(CZoom2DView* pView) {
    if (!pView || !::IsWindow(pView->GetSafeHwnd()))
        return;
    CClientDC dc(pView);
    OnDraw(&dc);
}

// ---- the cut-position tool

CCutWordPathEditOperator::CCutWordPathEditOperator() = default;
CCutWordPathEditOperator::CCutWordPathEditOperator(CZoom2DView* pView, UINT nOperator)
    : CToolPathEditOperator(pView, nOperator) {}
CCutWordPathEditOperator::~CCutWordPathEditOperator() = default;

void CCutWordPathEditOperator::OnLButtonDown(CZoom2DView* pView, UINT, CDPoint point) {
    if (!pView)
        return;
    // PickPath erases the old squares, including those of the selected positions, so m_SlctPoints
    // may be emptied only after it returns. The positions belonged to the former path.
    if (PickPath(pView, point)) {
        m_SlctPoints.RemoveAll();
        ToggleStatus(pView);
        return;
    }
    // Equal corners mean that no frame is on screen yet. The earlier pick stays, since the box
    // selects on that path.
    m_BoxStart = point;
    m_BoxEnd = point;
    m_bBoxDrag = 1;
    // With the capture, the release reaches this view even outside its window, so the drag cannot
    // be left open that way.
    pView->SetCapture();
}

void CCutWordPathEditOperator::OnMouseMove(CZoom2DView* pView, UINT, CDPoint point) {
    if (!m_bBoxDrag || !pView || point == m_BoxEnd)
        return;
    ToggleFrame(pView);
    m_BoxEnd = point;
    ToggleFrame(pView);
}

// The release point is not used; the box ends at the corner stored by the last move. Without a
// picked path the box just disappears.
void CCutWordPathEditOperator::OnLButtonUp(CZoom2DView* pView, UINT, CDPoint) {
    if (!m_bBoxDrag || !pView)
        return;
    ToggleFrame(pView);
    m_bBoxDrag = 0;
    ::ReleaseCapture();
    if (m_nCurrPath < 0)
        return;
    // The marks are erased with the old selection before the view's answer changes the list, then
    // drawn with the new one. A click without movement also gets here, with a box of no extent.
    ToggleStatus(pView);
    // The corners in order, so that a box dragged toward smaller x or y selects as well.
    CDRect box(m_BoxStart, m_BoxEnd);
    pView->GetRectSlctPoints(m_nCurrPath, box, m_SlctPoints);
    ToggleStatus(pView);
}

int CCutWordPathEditOperator::GetContextSubMenuIndex(int& menuChoice) {
    menuChoice = 0;
    return kCutWordSubMenu;
}

// With GetPathSlctPoints this makes the two queries exclusive: a picked path answers here while no
// positions are selected, and there once some are.
int CCutWordPathEditOperator::GetPathEditInfo(int& path, int& ring, CDPoint& point) {
    if (m_SlctPoints.GetSize() > 0)
        return 0;
    return CToolPathEditOperator::GetPathEditInfo(path, ring, point);
}

int CCutWordPathEditOperator::GetPathSlctPoints(int& path, CArray<CDPoint, CDPoint>& points) {
    if (m_nCurrPath < 0 || m_SlctPoints.GetSize() == 0)
        return 0;
    points.Append(m_SlctPoints);
    path = m_nCurrPath;
    return 1;
}

void CCutWordPathEditOperator::DrawCurrStatus(CDC* pDC, CDRect clip) {
    if (!m_pView)
        return;
    CToolPathEditOperator::DrawCurrStatus(pDC, clip);
    // The base call's pen is local to it, so the squares of the positions need one of their own.
    CPreviewPen pen(pDC, StatusColor());
    for (INT_PTR i = 0; i < m_SlctPoints.GetSize(); ++i)
        DrawMark(pDC, clip, m_SlctPoints[i]);
}

void CCutWordPathEditOperator::DrawFrameSlctRect(CDC* pDC, CDPoint a, CDPoint b, CDRect clip) {
    if (!m_pView)
        return;
    CPreviewPen pen(pDC, StatusColor());
    m_pView->GetDrawOutput()->DrawRectangle(pDC, clip, CDRect(a, b));
}

// The frame is drawn only while it has an extent, so that every erase meets its drawing.
void CCutWordPathEditOperator::ToggleFrame(CZoom2DView* pView) {
    // Dragging back to the start point shows why this works: the first toggle erases the old
    // frame, the second draws nothing, and the next move's erase is skipped as well.
    if (m_BoxEnd == m_BoxStart || !::IsWindow(pView->GetSafeHwnd()))
        return;
    CClientDC dc(pView);
    DrawFrameSlctRect(&dc, m_BoxStart, m_BoxEnd, pView->GetClientPageRect());
}
