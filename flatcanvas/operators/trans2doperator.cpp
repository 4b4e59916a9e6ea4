/*
 * Rotates or skews one element about a movable centre, by dragging its handles or by typed values.
 * A press takes up an element, loads its contours into m_eleRings, draws the marks and sets the
 * handle code in m_dragHandle; moves preview the drag on a copy of the contours; the release hands
 * the final matrix to the view's TransEle2D. DragMatrix turns pointer and handle into that matrix
 * for preview and release alike. Marks and preview are drawn by inversion, so drawing the same
 * thing twice removes it. SetParas reaches the same transforms through a dialog.
 */
#include "trans2doperator.h"
#include "decimalword.h"
#include "dlgsplittrans.h"
#include "drawoutput.h"
#include "eleset.h"
#include "previewpen.h"
#include "zoom2dview.h"
#include "wholenumber.h"

#include <cmath>

namespace {

constexpr double kTiny = 0.00001;
// Equals 90 times the degree factor in SetParas, so a typed 90 with kind 2 leaves an angle of
// about 0 and no skew.
constexpr double kHalfPi = 1.570796325;
constexpr UINT kTransMarks = 1009;

bool Differ(CDPoint a, CDPoint b) {
    return std::fabs(a.x - b.x) >= kTiny || std::fabs(a.y - b.y) >= kTiny;
}

// OnLButtonDown counts these codes as a hit, so the element is kept, but no drag starts from them.
bool IsNoHandle(int code) {
    return code == 1 || code == 5 || code == 9 || code == 11 || code == 13;
}

} // namespace

double BoundSkew(double k) {
    // NaN compares false with everything, so min and max are no way to place it; the sign bit
    // picks the end for every non-finite factor. 100 comes back as about 57.29, minus infinity as
    // about -57.29.
    if (!std::isfinite(k))
        return std::signbit(k) ? -TRANS_MAX_SKEW : TRANS_MAX_SKEW;
    return std::max(-TRANS_MAX_SKEW, std::min(TRANS_MAX_SKEW, k));
}

CTrans2DOperator::CTrans2DOperator() : COperator("") {}

CTrans2DOperator::CTrans2DOperator(CZoom2DView* pView, UINT nOperator) : COperator(pView, nOperator, "") {}

CTrans2DOperator::CTrans2DOperator(CZoom2DView* pView, UINT nOperator, int eleId)
    : COperator(pView, nOperator, ""), m_eleId(eleId) {}

void CTrans2DOperator::SetInitIDAndRect(int id, CDRect& rect) {
    m_initialised = 1;
    m_eleId = id;
    m_eleRect = rect;
    m_centre = CDPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

double CTrans2DOperator::HandleSize() {
    return m_pView ? m_pView->GetDrawOutput()->GetHandleSize() : 0.0;
}

// Tests the normalised rectangle grown by one handle size, the same one OnPaint hangs the marks
// on. Change one alone and the handles no longer lie under their marks.
int CTrans2DOperator::HandleAt(CDPoint& point) {
    const double h = HandleSize();
    CDRect r = m_eleRect;
    r.NormalizeRect();
    r.InflateRect(h, h);
    return GetRectStatus(r, point, h);
}

void CTrans2DOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    m_nFlags = nFlags;
    if (!m_pView)
        m_pView = pView;
    if (!m_pView)
        return;
    const double h = HandleSize();
    // The second round serves a press that misses the element held: round one drops it, round two
    // looks for another at the same point. m_justPicked is then 1, so round two ends in one of the
    // returns.
    for (int round = 0; round < 2; ++round, m_firstPress = 0) {
        if (m_eleId < 0) {
            CRingArray near;
            m_eleId = m_pView->GetNearEleGraph(point, near);
            // The rotate request lies off the selection's corner, where no element is near: the tool's
            // first press then takes the first selected element.
            if (m_eleId < 0 && m_firstPress) {
                CDRect active;
                m_eleId = m_pView->GetActiveEleID(active);
            }
        } else {
            m_justPicked = 0;
        }
        if (m_eleId < 0) {
            m_justPicked = 0;
            m_pressHandle = 0;
            m_firstPress = 0;
            return;
        }
        if (!m_initialised) {
            m_eleRings.RemoveAll();
            m_pView->GetNearEleGraph(m_eleId, m_eleRings);
            CDRect rect = m_eleRings.GetExtentRect();
            SetInitIDAndRect(m_eleId, rect);
            CClientDC dc(m_pView);
            OnDraw(&dc);
        }
        if (m_dragHandle != 0) {
            m_firstPress = 0;
            return;
        }
        m_dragHandle = HandleAt(point);
        if (m_dragHandle != 0 || m_justPicked == 1) {
            if (std::fabs(point.x - m_centre.x) <= h && std::fabs(point.y - m_centre.y) <= h)
                m_dragHandle = 14;
            if (IsNoHandle(m_dragHandle))
                m_dragHandle = 0;
            // Snaps the press to the centre, where the mark was drawn, so that the first move
            // erases that mark exactly.
            if (m_dragHandle == 14)
                point = m_centre;
            if (m_dragHandle != 0)
                m_downPt = m_lastPt = point;
            m_previewShown = 0;
            m_pressHandle = m_dragHandle;
            m_firstPress = 0;
            return;
        }
        // The press hit nothing of the element shown: drop it and take up the one near the press.
        {
            // Drawing the same marks again takes them off. This must come before m_eleId is
            // cleared, since OnDraw returns at once without an element.
            CClientDC dc(m_pView);
            OnDraw(&dc);
        }
        m_eleId = -1;
        m_justPicked = 1;
        m_initialised = 0;
    }
}

// The rotation is the difference between the press's and the pointer's angle about the centre, so
// it starts at zero. The skews use the pointer's angle alone: at 45 degrees the tangent is 1, and
// level with the centre a top or bottom handle would give a huge factor, which BoundSkew holds to
// about 57.29. Codes 14 and 0 have no matrix.
bool CTrans2DOperator::DragMatrix(CDPoint p, CMatric& matrix) {
    const CDPoint c = m_centre;
    switch (m_dragHandle) {
    case 2: case 4: case 6: case 8:
        matrix = GetRotateMatric(c, (m_downPt - c).GetAngle() - (p - c).GetAngle());
        return true;
    case 3: case 7:
        matrix = GetKrewmatric(c, 0, BoundSkew(std::tan((p - c).GetAngle())));
        return true;
    case 10: case 12:
        matrix = GetKrewmatric(c, BoundSkew(std::tan(kHalfPi - (p - c).GetAngle())), 0);
        return true;
    default:
        return false;
    }
}

void CTrans2DOperator::OnMouseMove(CZoom2DView*, UINT nFlags, CDPoint point) {
    m_nFlags = nFlags;
    if (m_dragHandle == 0 || m_eleId < 0 || !m_pView || !Differ(point, m_lastPt))
        return;
    CClientDC dc(m_pView);
    CXorPen mode(&dc, PS_DASH, m_clrNeutral);
    const CDRect clip = m_pView->GetClientPageRect();
    CDrawOutput* out = m_pView->GetDrawOutput();
    if (m_dragHandle == 14) {
        DrawBitmap(&dc, 14, m_lastPt);
        m_lastPt = point;
        DrawBitmap(&dc, 14, m_lastPt);
        return;
    }
    CMatric matrix;
    // Runs with the old point to erase and with the new one to draw. Each run transforms a fresh
    // copy of the untouched contours, so the erase repeats the earlier outline and successive
    // moves do not add up.
    const auto preview = [&](CDPoint p) {
        if (!DragMatrix(p, matrix))
            return;
        CRingArray copy;
        copy.Add(m_eleRings);
        copy.Change2Dimision(&matrix);
        out->DrawRing(&dc, clip, copy);
        out->DrawOut(&dc);
    };
    // No outline stands before the first move of a drag; an erase then would draw one that stays.
    if (m_previewShown)
        preview(m_lastPt);
    m_lastPt = point;
    preview(m_lastPt);
    m_previewShown = 1;
}

// The release point is ignored: m_lastPt, the last position previewed, is what gets applied.
// m_pressHandle stays as the press set it, because NeedStopCurrOper reads it.
void CTrans2DOperator::OnLButtonUp(CZoom2DView*, UINT nFlags, CDPoint) {
    m_nFlags = nFlags;
    if (m_eleId < 0 || m_dragHandle == 0)
        return;
    if (!Differ(m_lastPt, m_downPt)) {
        m_dragHandle = 0;
        return;
    }
    if (m_dragHandle == 14) {
        m_centre = m_lastPt;
    } else if (m_pView) {
        CMatric matrix;
        if (DragMatrix(m_lastPt, matrix)) {
            // The same matrix goes to the local contours and to the view's element, so the next
            // preview starts from the transformed shape. m_centre is left alone, and further turns
            // share it.
            m_eleRings.Change2Dimision(&matrix);
            m_pView->TransEle2D(m_eleId, matrix);
            m_eleRect = m_eleRings.GetExtentRect();
            m_pView->Invalidate();
        }
    }
    m_previewShown = 0;
    m_dragHandle = 0;
}

int CTrans2DOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    return 1;
}

// Gives 1 when the last press took hold of no handle and picked up no new element. Before the
// first press m_justPicked is 1, so the answer is 0.
int CTrans2DOperator::NeedStopCurrOper() {
    return m_justPicked != 1 && m_pressHandle == 0 ? 1 : 0;
}

void CTrans2DOperator::DrawMark(CDC* pDC, UINT bitmapId, int xOffset, CDPoint point) {
    if (!m_pView || !pDC)
        return;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    const CPoint at = m_pView->GetDrawOutput()->PPtoCP(point);
    pDC->BitBlt(at.x - 8, at.y - 8, 16, 16, &memory, xOffset, 0, SRCINVERT);
    // GDI cannot delete a bitmap that is still selected into a device context, so the old one goes
    // back before both objects are destroyed.
    memory.SelectObject(old);
}

void CTrans2DOperator::DrawBitmap(CDC* pDC, int code, CDPoint point) {
    int x = -1;
    switch (code) {
    case 2: x = 0; break;
    case 6: x = 16; break;
    case 4: x = 32; break;
    case 8: x = 48; break;
    case 10: case 12: x = 64; break;
    case 3: case 7: x = 80; break;
    case 14: x = 96; break;
    default: return;
    }
    DrawMark(pDC, kTransMarks, x, point);
}

void CTrans2DOperator::OnPaint(CDC* pDC, CDRect) {
    DrawBitmap(pDC, 14, m_centre);
    const double h = HandleSize();
    CDRect r = m_eleRect;
    r.NormalizeRect();
    r.InflateRect(h, h);
    const double mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    DrawBitmap(pDC, 2, CDPoint(r.left, r.top));
    DrawBitmap(pDC, 10, CDPoint(mx, r.top));
    DrawBitmap(pDC, 6, CDPoint(r.right, r.top));
    DrawBitmap(pDC, 3, CDPoint(r.left, my));
    DrawBitmap(pDC, 7, CDPoint(r.right, my));
    DrawBitmap(pDC, 4, CDPoint(r.left, r.bottom));
    DrawBitmap(pDC, 12, CDPoint(mx, r.bottom));
    DrawBitmap(pDC, 8, CDPoint(r.right, r.bottom));
}

void CTrans2DOperator::OnDraw(CDC* pDC) {
    if (m_eleId < 0 || !m_pView || !pDC)
        return;
    const int rop = pDC->SetROP2(R2_XORPEN);
    const int bk = pDC->SetBkMode(TRANSPARENT);
    OnPaint(pDC, m_pView->GetClientPageRect());
    pDC->SetBkMode(bk);
    pDC->SetROP2(rop);
}

void CTrans2DOperator::EndOperator(int) {
    // A call made before the marks were drawn would put them on the screen instead of erasing
    // them.
    if (!m_pView || m_eleId < 0 || !m_initialised)
        return;
    CClientDC dc(m_pView);
    OnDraw(&dc);
}

HCURSOR CTrans2DOperator::GetCursorHandle(CDPoint& point) {
    if (m_eleId < 0)
        return LoadCursor(nullptr, IDC_CROSS);
    const int code = m_dragHandle != 0 ? m_dragHandle : HandleAt(point);
    const char* name = nullptr;
    switch (code) {
    case 2: case 4: case 6: case 8: name = "CURROTATE"; break;
    case 3: case 7: name = "CURVERTKREW"; break;
    case 10: case 12: name = "CURHORZKREW"; break;
    default: return LoadCursor(nullptr, IDC_CROSS);
    }
    return LoadCursor(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

// Needs a view and an element, which TakeActiveElement has checked for its callers. The contours
// are fetched again after TransEle2D, so handles and later previews follow what the view holds.
void CTrans2DOperator::ApplyAndReload(CMatric& matrix) {
    m_eleRings.Change2Dimision(&matrix);
    m_pView->TransEle2D(m_eleId, matrix);
    m_eleRings.RemoveAll();
    m_pView->GetNearEleGraph(m_eleId, m_eleRings);
    m_eleRect = m_eleRings.GetExtentRect();
    m_pView->Invalidate();
}

void CTrans2DOperator::FillTransDialog(CDlgTrans2D& dlg) {
    const CDPoint c = m_centre;
    const bool dragged = m_dragHandle != 0 && Differ(m_lastPt, m_downPt);
    double angle = DecimalValue(dlg.m_fAngle); // the float field as the decimal typed
    switch (m_dragHandle) {
    case 2: case 4: case 6: case 8:
        dlg.m_nKind = 0;
        if (dragged)
            angle = ((m_downPt - c).GetAngle() - (m_lastPt - c).GetAngle()) * 180 / M_PI;
        break;
    case 3: case 7:
        dlg.m_nKind = 1;
        if (dragged)
            angle = (m_lastPt - c).GetAngle() * 180 / M_PI;
        break;
    case 10: case 12:
        dlg.m_nKind = 2;
        if (dragged)
            angle = (m_lastPt - c).GetAngle() * 180 / M_PI;
        break;
    default: break;
    }
    // Hundredths of the angle's decimal, a half away from zero on either side of zero (a remembered -90
    // is -9000 hundredths, not -8999), then into 0 to 360 in whole turns; a value far outside (a stored
    // record) is brought in whole turns too.
    double hundredths = DecimalRatio(angle, 100, 1, DECIMAL_ROUND);
    if (!std::isfinite(hundredths))
        hundredths = 0;
    // 725.5 degrees is 72550 hundredths; taking off two whole turns leaves 550, shown as 5.5.
    hundredths = std::fmod(hundredths, 36000.0) + 0.0; // no -0
    if (hundredths < 0)
        hundredths += 36000;
    if (hundredths >= 36000)
        hundredths -= 36000;
    float shown = (float)(hundredths / 100);
    NearestOfDecimal(WholeWithin<int64_t>(hundredths, WHOLE_TRUNCATE, 0), -2, shown); // 0 to 35999.x
    dlg.m_fAngle = shown;
    CDPoint centre = m_centre;
    const CDPoint user = m_pView->PPtoUP(centre);
    dlg.m_fX = (float)user.x;
    dlg.m_fY = (float)user.y;
}

// An element already held is kept with its centre. One taken up here does not set m_initialised,
// so the next press still loads it and draws its marks.
bool CTrans2DOperator::TakeActiveElement() {
    if (!m_pView)
        return false;
    if (m_eleId < 0) {
        m_eleId = m_pView->GetActiveEleID(m_eleRect);
        m_centre = CDPoint((m_eleRect.left + m_eleRect.right) / 2, (m_eleRect.top + m_eleRect.bottom) / 2);
        if (m_eleId < 0)
            return false;
        m_eleRings.RemoveAll();
        m_pView->GetNearEleGraph(m_eleId, m_eleRings);
    }
    return true;
}

void CTrans2DOperator::SetParas() {
    if (!TakeActiveElement())
        return;
    CDlgTrans2D dlg;
    FillTransDialog(dlg);
    if (dlg.DoModal() != IDOK)
        return;
    CDPoint user(DecimalValue(dlg.m_fX), DecimalValue(dlg.m_fY)); // the decimals typed
    m_centre = m_pView->UPtoPP(user);
    const double a = DecimalValue(dlg.m_fAngle) * 0.0174532925;
    CMatric matrix;
    switch (dlg.m_nKind) {
    case 0: matrix = GetRotateMatric(m_centre, a); break;
    case 1: matrix = GetKrewmatric(m_centre, 0, BoundSkew(std::tan(a))); break;
    case 2: matrix = GetKrewmatric(m_centre, BoundSkew(std::tan(kHalfPi - a)), 0); break;
    default: return;
    }
    ApplyAndReload(matrix);
    m_dragHandle = 0;
}
