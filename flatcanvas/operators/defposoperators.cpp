/*
 * Carries an outline rectangle, a kind and a data address from arming to placement, and lets the
 * pointer or the position dialog choose the corner. While the tool is armed, press and move update
 * m_EndPt and OnDraw shows the outline there; both EndOperator and SetParas finish through Place,
 * which disarms the tool and calls the view. The data travels as a bare address, so the table and
 * symbol tools point it at records they hold themselves.
 */
#include "defposoperators.h"
#include "decimalword.h"
#include "dlgpointpos.h"
#include "dlgsimpletool.h"
#include "drawoutput.h"
#include "edit2dview.h"
#include "previewpen.h"

#include <cstring>

namespace {

// Half the side of the outline used until SetInitData or SetTable supplies one; it is converted to
// page units, so the square starts 40 pixels wide.
constexpr int kOutlinePixels = 20;
constexpr double kDefaultHalfSize = 3.0; // mm, without a view
constexpr double kTinyWidth = 0.00001;

CDRect SquareAroundOrigin(double x) {
    return CDRect(-x, -x, x, x);
}

} // namespace

// Ties the header's byte count to the real record, so the copy in SetInitData stops compiling if
// the structure changes size.
static_assert(sizeof(tagNEWSYMBOLPARA) == DEFPOS_SYMBOL_RECORD_SIZE);

// ---- CDefPosOperator

CDefPosOperator::CDefPosOperator() : CDefPosOperator(CString("DEFPOSCURSOR")) {}
CDefPosOperator::CDefPosOperator(const CString& name)
    : CLineOperator(name), m_eleRect(SquareAroundOrigin(kDefaultHalfSize)) {}
CDefPosOperator::CDefPosOperator(CZoom2DView* pView, UINT nOperator)
    : CDefPosOperator(pView, nOperator, CString("DEFPOSCURSOR")) {}
CDefPosOperator::CDefPosOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : CLineOperator(pView, nOperator, name),
      m_eleRect(
          SquareAroundOrigin(pView ? pView->GetDrawOutput()->CPtoPP(kOutlinePixels) : kDefaultHalfSize)) {}

int CDefPosOperator::SetInitParas() {
    return 0;
}

void CDefPosOperator::SetInitData(CDRect rect, int kind, LONG_PTR data) {
    m_eleRect = rect;
    m_eleKind = kind;
    m_eleData = data;
    m_armed = 1;
}

void CDefPosOperator::SaveDownData(CDPoint point) {
    if (!m_armed)
        return;
    m_EndPt = point;
    m_StartPt = m_EndPt;
}

void CDefPosOperator::SaveMoveData(CDPoint point) {
    if (!m_armed)
        return;
    m_StartPt = m_EndPt;
    m_EndPt = point;
}

void CDefPosOperator::SaveUpData(CDPoint) {
    // The element goes where the outline was last shown, not to the release point.
    m_nStep = 0;
    m_bTracking = 0;
}

void CDefPosOperator::Place() {
    CDRect r = m_eleRect;
    // The far edges are worked out first because they need the old left and top. With left 2,
    // right 5 and m_EndPt.x = 10, right becomes 13 and then left becomes 10, so the width stays 3.
    r.right = r.right - r.left + m_EndPt.x;
    r.left = m_EndPt.x;
    r.bottom = r.bottom - r.top + m_EndPt.y;
    r.top = m_EndPt.y;
    // Disarmed before the view is called, so a call back into the tool during SetNewElePos finds
    // nothing left to place.
    m_armed = 0;
    if (m_pView)
        m_pView->SetNewElePos(r, m_eleKind, m_eleData);
}

// Placement needs both a finished drag and an armed tool; m_nStep is cleared in either case.
void CDefPosOperator::EndOperator(int) {
    if (m_bTrackDone && m_armed) {
        Place();
        m_bTrackDone = 0;
        m_StartPt = m_EndPt;
    }
    m_nStep = 0;
}

void CDefPosOperator::OnDraw(CDC* pDC) {
    if (!m_pView || !m_armed || (m_nStep == 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDRect r = m_eleRect;
    // The same shift as in Place, so the outline shows exactly the rectangle that will be handed
    // over.
    const double dx = m_EndPt.x - m_eleRect.left, dy = m_EndPt.y - m_eleRect.top;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    m_pView->GetDrawOutput()->DrawRectangle(pDC, m_pView->GetClientPageRect(), r);
}

void CDefPosOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgPointPos dlg(m_pView);
    if (m_bButtonDown) {
        const CDPoint u = m_pView->PPtoUP(m_EndPt);
        dlg.m_fX = (float)u.x;
        dlg.m_fY = (float)u.y;
    }
    if (dlg.DoModal() != IDOK)
        return;
    // Draws the outline over itself at the old m_EndPt, which must happen before the typed point
    // replaces it.
    if (m_bButtonDown) {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    CDPoint typed(DecimalValue(dlg.m_fX), DecimalValue(dlg.m_fY)); // the decimals typed
    m_EndPt = m_pView->UPtoPP(typed);
    m_StartPt = m_EndPt;
    // An unarmed tool just takes over the typed point; the drag state is cleared either way.
    if (m_armed)
        Place();
    m_bTracking = m_bButtonDown = 0;
    m_bTrackDone = 0;
    m_nStep = 0;
}

// ---- CDefPosTableOperator

CDefPosTableOperator::CDefPosTableOperator() : CDefPosOperator(CString("DEFTABLEPOSCURSOR")) {}
CDefPosTableOperator::CDefPosTableOperator(CZoom2DView* pView, UINT nOperator)
    : CDefPosOperator(pView, nOperator, CString("DEFTABLEPOSCURSOR")) {}

void CDefPosTableOperator::SetTable(int rows, int cols, float rowHeight, float colWidth, float lineWidth) {
    const bool lines = !(DecimalValue(lineWidth) < kTinyWidth);
    m_tablePara = {rows, cols, rowHeight, colWidth, lines ? lineWidth : 0.0f};
    // The table's outline: a line, then a cell and a line per column and per row, on the decimals typed.
    const float w = lines ? lineWidth : 0.0f;
    // Three columns of 10 with a line of 0.5 are 0.5 + 3 * 10.5 = 32 wide, and two rows of 5 are
    // 0.5 + 2 * 5.5 = 11.5 high.
    m_eleRect = CDRect(0, 0, DecimalSum({w, DecimalMultiple(DecimalSum({colWidth, w}), cols)}),
                       DecimalSum({w, DecimalMultiple(DecimalSum({rowHeight, w}), rows)}));
    m_eleKind = NEWELE_TABLE;
    // Points into this object, so the address holds for as long as the tool itself exists, and a
    // later SetTable changes the record behind it.
    m_eleData = (LONG_PTR)&m_tablePara;
    m_armed = 1;
}

int CDefPosTableOperator::SetInitParas() {
    CDlgTableDef dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    SetTable(dlg.m_nRows, dlg.m_nColumns, dlg.m_fCellHeight, dlg.m_fCellWidth, dlg.m_fSpacing);
    return 1;
}

// ---- CDefPosNewSymbolOperator

CDefPosNewSymbolOperator::CDefPosNewSymbolOperator() : CDefPosOperator(CString("DEFNEWSYMPOSCURSOR")) {}
CDefPosNewSymbolOperator::CDefPosNewSymbolOperator(CZoom2DView* pView, UINT nOperator)
    : CDefPosOperator(pView, nOperator, CString("DEFNEWSYMPOSCURSOR")) {}

void CDefPosNewSymbolOperator::SetInitData(CDRect rect, int kind, LONG_PTR data) {
    if (!data)
        return;
    // The base call stores the host's address in m_eleData, so the switch to the tool's own copy
    // has to come after it.
    CDefPosOperator::SetInitData(rect, kind, data);
    // Reads the full record size from data whatever kind says, so the host's block must be at
    // least that long.
    std::memcpy(m_symbolRecord, reinterpret_cast<const void*>(data), sizeof m_symbolRecord);
    m_eleData = (LONG_PTR)m_symbolRecord;
}
