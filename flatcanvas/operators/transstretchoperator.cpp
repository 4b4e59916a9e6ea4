/*
 * Stretches one element about a centre, by handle or by dialog. Press, preview and release run in
 * CTrans2DOperator, which calls back into the DragMatrix and DrawBitmap overrides here.
 * AxisFactors measures the pointer's distance from the centre against that of the press;
 * DragMatrix makes the matrix from it, and FillStretchDialog the percentages and sizes that
 * SetParas offers for editing.
 */
#include "transstretchoperator.h"
#include "decimalword.h"
#include "dlgsplittrans.h"
#include "zoom2dview.h"

#include <cmath>

namespace {

constexpr double kTiny = 0.00001;
constexpr UINT kStretchMarks = 1441;

} // namespace

CTransStretchOperator::CTransStretchOperator(CZoom2DView* pView, UINT nOperator) : CTrans2DOperator(pView, nOperator) {
    m_dragHandle = 0;
    m_initialised = 0;
    m_eleId = -1;
    m_justPicked = 1;
}

// The press, move and release are the rotate tool's; only the matrix of the drag differs.
void CTransStretchOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    CTrans2DOperator::OnLButtonDown(pView, nFlags, point);
}
void CTransStretchOperator::OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    CTrans2DOperator::OnMouseMove(pView, nFlags, point);
}
void CTransStretchOperator::OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    CTrans2DOperator::OnLButtonUp(pView, nFlags, point);
}

// With the centre at x 10 and the press at 20, a pointer at 25 gives 1.5, and one at 5 gives -0.5,
// which mirrors the element. A press within kTiny of the centre's line would divide by almost
// nothing, so the flags tell the caller that the 1 is no measured ratio.
void CTransStretchOperator::AxisFactors(CDPoint p, double& rx, double& ry, bool& hasX, bool& hasY) {
    const CDPoint k = p - m_centre, l = m_downPt - m_centre;
    hasX = std::fabs(l.x) > kTiny;
    hasY = std::fabs(l.y) > kTiny;
    rx = hasX ? k.x / l.x : 1.0;
    ry = hasY ? (double)(float)(k.y / l.y) : 1.0;
}

bool CTransStretchOperator::DragMatrix(CDPoint p, CMatric& matrix) {
    double rx = 1, ry = 1;
    bool hasX = false, hasY = false;
    AxisFactors(p, rx, ry, hasX, hasY);
    switch (m_dragHandle) {
    case 2: case 4: case 6: case 8: {
        // Uniform by the ratio of smaller magnitude; an axis without a ratio takes the other's.
        double s = 1;
        // Ratios of 2 and 1.5 scale both axes by 1.5; -0.5 in x and 1.2 in y scale both by -0.5.
        // On a tie ry is taken.
        if (hasX && hasY)
            s = std::fabs(ry) <= std::fabs(rx) ? ry : rx;
        else if (hasX)
            s = rx;
        else if (hasY)
            s = ry;
        matrix = GetStretchMatric(m_centre, s, s);
        return true;
    }
    case 3: case 7: matrix = GetStretchMatric(m_centre, rx, 1); return true;
    case 10: case 12: matrix = GetStretchMatric(m_centre, 1, ry); return true;
    default: return false;
    }
}

void CTransStretchOperator::DrawBitmap(CDC* pDC, int code, CDPoint point) {
    int x = -1;
    switch (code) {
    case 2: x = 0; break;
    case 6: x = 16; break;
    case 4: x = 32; break;
    case 8: x = 48; break;
    // The edge marks lie the other way round than in the rotate tool's strip: 64 serves the left
    // and right edges, 80 the top and bottom.
    case 3: case 7: x = 64; break;
    case 10: case 12: x = 80; break;
    case 14: x = 96; break;
    default: return;
    }
    DrawMark(pDC, kStretchMarks, x, point);
}

HCURSOR CTransStretchOperator::GetCursorHandle(CDPoint& point) {
    LPCTSTR cursor = IDC_CROSS;
    if (m_eleId >= 0 && m_initialised) {
        switch (m_dragHandle != 0 ? m_dragHandle : HandleAt(point)) {
        case 2: case 8: cursor = IDC_SIZENWSE; break;
        case 4: case 6: cursor = IDC_SIZENESW; break;
        case 3: case 7: cursor = IDC_SIZEWE; break;
        case 10: case 12: cursor = IDC_SIZENS; break;
        default: break;
        }
    }
    return LoadCursor(nullptr, cursor);
}

// A corner drag shows each axis with its own ratio, whereas DragMatrix takes the smaller one for
// both. An element 40 wide with an x factor of 1.5 appears as 150 % and 60 wide.
void CTransStretchOperator::FillStretchDialog(CDlgStretchPara& dlg) {
    double sx = 1, sy = 1;
    if (m_dragHandle != 0 && (std::fabs(m_lastPt.x - m_downPt.x) >= kTiny || std::fabs(m_lastPt.y - m_downPt.y) >= kTiny)) {
        double rx = 1, ry = 1;
        bool hasX = false, hasY = false;
        AxisFactors(m_lastPt, rx, ry, hasX, hasY);
        if (m_dragHandle == 2 || m_dragHandle == 4 || m_dragHandle == 6 || m_dragHandle == 8)
            sx = rx, sy = ry;
        else if (m_dragHandle == 3 || m_dragHandle == 7)
            sx = rx;
        else if (m_dragHandle == 10 || m_dragHandle == 12)
            sy = ry;
    }
    dlg.m_fXPercent = (float)(sx * 100);
    dlg.m_fYPercent = (float)(sy * 100);
    dlg.m_fWidth = dlg.m_fInitWidth = (float)(m_eleRect.Width() * sx);
    dlg.m_fHeight = dlg.m_fInitHeight = (float)(m_eleRect.Height() * sy);
    CDPoint centre = m_centre;
    const CDPoint user = m_pView->PPtoUP(centre);
    dlg.m_fX = (float)user.x;
    dlg.m_fY = (float)user.y;
}

void CTransStretchOperator::SetParas() {
    if (!TakeActiveElement())
        return;
    CDlgStretchPara dlg;
    FillStretchDialog(dlg);
    if (dlg.DoModal() != IDOK)
        return;
    CDPoint user(DecimalValue(dlg.m_fX), DecimalValue(dlg.m_fY)); // the decimals typed
    m_centre = m_pView->UPtoPP(user);
    // An axis of no extent keeps factor 1.
    const double w = m_eleRect.Width(), h = m_eleRect.Height();
    double sx = 1, sy = 1;
    // Sizes are divided by the element's present extent, not the previewed one: 60 typed for a
    // width of 40 gives 1.5, the same factor as 150 %.
    if (dlg.m_bBySize) {
        if (dlg.m_bXOn && w > kTiny)
            sx = DecimalValue(dlg.m_fWidth) / w;
        if (dlg.m_bYOn && h > kTiny)
            sy = DecimalValue(dlg.m_fHeight) / h;
    } else {
        if (dlg.m_bXOn)
            sx = DecimalValue(dlg.m_fXPercent) / 100;
        if (dlg.m_bYOn)
            sy = DecimalValue(dlg.m_fYPercent) / 100;
    }
    // The x factor rules: 150 % in x and 80 % in y become 1.5 for both, and with x switched off
    // both stay 1.
    if (dlg.m_bProp)
        sy = sx;
    CMatric matrix = GetStretchMatric(m_centre, sx, sy);
    ApplyAndReload(matrix);
    m_dragHandle = 0;
}
