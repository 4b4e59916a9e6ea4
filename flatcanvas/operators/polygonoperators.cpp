// Regular polygon, star and circular duplication.
//
// Polygon vertices are made by turning the vector from the centre to the first vertex with
// CDPoint::GetRotate, step by step, so that quarter turns (a square's corners) come out exact. A star
// turns by half the polygon's step and alternates an inner vertex (the vector scaled to the inner radius)
// with an outer one. The duplication tool previews the selection's rectangles where the view's circular
// duplication will put the copies: moved to the origin, turned with their position when the copies
// turn, then moved onto their place on the circle.
#include "polygonoperators.h"
#include "decimalword.h"
#include "dlgregpolygon.h"
#include "dlgsimpletool.h"
#include "keyentry.h"
#include "previewpen.h"
#include "zoom2dview.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullTurn = 6.2831853;
constexpr double kHalfTurn = 3.14159265;
constexpr double kDegree = 0.0174532925;       // radians
constexpr double kRadian = 57.29577957855229;  // degrees
constexpr double kTiny = 0.00001;              // mm

// AddVertexRing applies this again at use, because m_nEdgeNumber is open to derived classes and
// not only written by the setter.
int AtLeastThree(int n) {
    return n < EDGE_NUMBER_MIN ? EDGE_NUMBER_MIN : n;
}

} // namespace

// ---- CRegPolygonOperator

CRegPolygonOperator::CRegPolygonOperator() : CLineOperator(CString("DrawRegPolygonCursor")) {}
CRegPolygonOperator::CRegPolygonOperator(CZoom2DView* pView, UINT nOperator)
    : CLineOperator(pView, nOperator, CString("DrawRegPolygonCursor")) {}
CRegPolygonOperator::CRegPolygonOperator(const CString& name) : CLineOperator(name) {}
CRegPolygonOperator::CRegPolygonOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : CLineOperator(pView, nOperator, name) {}
CRegPolygonOperator::~CRegPolygonOperator() = default;

void CRegPolygonOperator::SetEdgeNumber(int n) {
    m_nEdgeNumber = AtLeastThree(n);
}

void CRegPolygonOperator::SetRadius(double r) {
    m_bRadiusFixed = 1;
    m_dRadius = r > 0 ? r : 1.0;
}

void CRegPolygonOperator::SetStartAngle(double degrees) {
    m_bAngleFixed = 1;
    m_dStartAngle = degrees * kDegree;
}

int CRegPolygonOperator::SetInitParas() {
    CDlgEdgeNumber dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    SetEdgeNumber(dlg.m_nEdgeNumber);
    return 1;
}

double CRegPolygonOperator::OuterRadius() const {
    return (m_EndPt - m_StartPt).GetLength();
}

// The centre stays put unless radius and angle are both fixed: then only the place is left for the
// mouse to choose. With the centre at (0,0) and p at (3,4), h is 5; a fixed radius of 10 scales by
// 10 / 5 to the vertex (6,8), while a fixed angle of 0 alone keeps the distance and gives (5,0).
void CRegPolygonOperator::ApplyVertexRule(CDPoint p) {
    const CDPoint d = p - m_StartPt;
    const double h = d.GetLength();
    const CDPoint direction(std::cos(m_dStartAngle), std::sin(m_dStartAngle));
    if (m_bRadiusFixed && m_bAngleFixed) {
        m_StartPt = p;
        m_EndPt = m_StartPt + direction * m_dRadius;
    } else if (m_bRadiusFixed) {
        // A mouse on the centre gives no direction and would divide by almost zero, so the vertex
        // goes straight along +x.
        m_EndPt = h < kTiny ? CDPoint(m_StartPt.x + m_dRadius, m_StartPt.y) : m_StartPt + d * (m_dRadius / h);
    } else if (m_bAngleFixed) {
        m_EndPt = m_StartPt + direction * h;
    } else {
        m_EndPt = p;
    }
}

void CRegPolygonOperator::SaveDownData(CDPoint point) {
    m_StartPt = m_EndPt = point;
}

void CRegPolygonOperator::SaveMoveData(CDPoint point) {
    ApplyVertexRule(point);
}

// An idle tool draws nothing. The pen is exclusive-or, so a second pass with the same points wipes
// the outline; points changed between the two passes would leave the old one on screen.
void CRegPolygonOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    m_pView->GetDrawOutput()->DrawRegPolygon(pDC, m_pView->GetClientPageRect(), m_StartPt, m_EndPt,
                                             m_nEdgeNumber);
}

// A negative inner radius asks for a plain polygon; 0 is still a star, with its inner vertices on
// the centre. With n = 4, centre (0,0) and first vertex (10,0) the polygon runs (10,0), (0,10),
// (-10,0), (0,-10) and back.
void CRegPolygonOperator::AddVertexRing(CRingArray& rings, double inner) const {
    const double outer = OuterRadius();
    if (outer < kTiny)
        return; // every vertex on the centre: a ring without a line is no shape
    const int n = AtLeastThree(m_nEdgeNumber);
    CDPointArray points;
    points.SetSize(0, inner < 0 ? 16 : 256);
    points.Add(m_EndPt);
    // w keeps the outer length throughout; only the copy for the inner vertex is scaled. For a
    // star with n = 5, inner 5 and outer 10, each pass turns 36 degrees, adds w * 0.5, turns 36
    // more and adds w itself.
    CDPoint w = m_EndPt - m_StartPt;
    for (int i = 0; i < n; ++i) {
        if (inner >= 0) {
            w = w.GetRotate(kHalfTurn / n);
            points.Add(m_StartPt + w * (inner / outer));
            w = w.GetRotate(kHalfTurn / n);
        } else {
            w = w.GetRotate(kFullTurn / n);
        }
        points.Add(m_StartPt + w);
    }
    // The n turns come back to the first vertex only within rounding, so the exact first vertex
    // closes the ring.
    points.Add(m_EndPt);
    rings.AddNewRing(points);
}

void CRegPolygonOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_REGPOLYGON;
    AddVertexRing(rings, -1);
}

template <class Dlg> void CRegPolygonOperator::FillDialog(Dlg& dlg) {
    const CDPoint c = toolentry::ToUser(m_pView, m_StartPt);
    dlg.m_fCenterX = (float)c.x;
    dlg.m_fCenterY = (float)c.y;
    dlg.m_fRadius = (float)OuterRadius();
}

// The typed shape bypasses ApplyVertexRule, so a radius or angle fixed earlier does not alter it.
// The centre is set before the vertex, which is measured from it.
template <class Dlg> void CRegPolygonOperator::TakeDialog(Dlg& dlg, double t) {
    m_StartPt = toolentry::ToPage(m_pView, dlg.m_fCenterX, dlg.m_fCenterY);
    SetEdgeNumber(dlg.m_nEdgeNumber);
    m_EndPt = m_StartPt + CDPoint(std::cos(t), std::sin(t)) * DecimalValue(dlg.m_fRadius);
}

// Flags and step are cleared after the hand-over; left set, they would make OnDraw draw and the
// next SetParas count the tool as busy.
void CRegPolygonOperator::HandOverTyped() {
    toolentry::HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

// The dialog's angle runs opposite to the page's: a vertex at page angle 90 degrees shows as -90,
// and typing -90 brings back +90 for TakeDialog.
void CRegPolygonOperator::SetParas() {
    if (!m_pView)
        return;
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgRegpolygon dlg(m_pView);
    dlg.m_nEdgeNumber = m_nEdgeNumber;
    if (busy) {
        FillDialog(dlg);
        dlg.m_fStartAngle = (float)-((m_EndPt - m_StartPt).GetAngle() * kRadian);
    }
    if (dlg.DoModal() != IDOK)
        return;
    // The old preview has to go while its points are still stored, because TakeDialog overwrites
    // them.
    if (busy)
        toolentry::Erase(*this, m_pView);
    TakeDialog(dlg, -DecimalValue(dlg.m_fStartAngle) * kDegree);
    HandOverTyped();
}

// ---- CStarOperator

CStarOperator::CStarOperator() : CRegPolygonOperator(CString("DrawStarCursor")) {}
CStarOperator::CStarOperator(CZoom2DView* pView, UINT nOperator)
    : CRegPolygonOperator(pView, nOperator, CString("DrawStarCursor")) {}
CStarOperator::~CStarOperator() = default;

void CStarOperator::SetInnerRadius(double r) {
    m_dInnerRadius = r;
    m_bInnerFixed = 1;
}

void CStarOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_StartPt = m_EndPt = point;
}

// The first drag sets the outer vertex and previews an inner radius of half, such as 5 for an
// outer 10; the second takes the mouse's distance from the centre. A fixed inner radius is left
// alone in both.
void CStarOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        ApplyVertexRule(point);
        if (!m_bInnerFixed)
            m_dInnerRadius = OuterRadius() * 0.5;
    } else if (!m_bInnerFixed) {
        m_dInnerRadius = (point - m_StartPt).GetLength();
    }
}

// The first release leads to the inner radius stage, or ends the star if that radius is fixed;
// otherwise the second release ends it.
void CStarOperator::EndTrack() {
    COperator::EndTrack();
    ++m_nStep;
    if ((m_bInnerFixed && m_nStep > 0) || m_nStep > 1)
        EndOperator(1);
}

// Skipping the inner radius stage drops what the mouse chose there and goes back to half the outer
// radius. Before the first release there is no shape to finish, so the call is ignored.
void CStarOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    if (m_nStep == 1) {
        m_bStepChanged = 1;
        m_dInnerRadius = OuterRadius() * 0.5;
    }
    if (++m_nStep >= 2)
        EndOperator(1);
}

void CStarOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    m_pView->GetDrawOutput()->DrawStar(pDC, m_pView->GetClientPageRect(), m_StartPt, m_EndPt, m_nEdgeNumber,
                                       m_dInnerRadius);
}

void CStarOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_STAR;
    AddVertexRing(rings, m_dInnerRadius);
}

// Unlike the polygon dialog, this one shows and takes the start angle with the page's own sign.
void CStarOperator::SetParas() {
    if (!m_pView)
        return;
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgStar dlg(m_pView);
    dlg.m_nEdgeNumber = m_nEdgeNumber;
    if (busy) {
        FillDialog(dlg);
        dlg.m_fStartAngle =
            (float)WholeWithin<int>((m_EndPt - m_StartPt).GetAngle() * kRadian + 0.5, WHOLE_TRUNCATE, 0);
        dlg.m_fInnerRadius = (float)m_dInnerRadius;
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (busy)
        toolentry::Erase(*this, m_pView);
    TakeDialog(dlg, DecimalValue(dlg.m_fStartAngle) * kDegree);
    m_dInnerRadius = DecimalValue(dlg.m_fInnerRadius);
    HandOverTyped();
}

// ---- CDupliCircleOperator

CDupliCircleOperator::CDupliCircleOperator() : CLineOperator(CString("DRAWELLIP3PTCURSOR")) {
    m_SlctRects.SetSize(0, 8);
}
CDupliCircleOperator::CDupliCircleOperator(CZoom2DView* pView, UINT nOperator)
    : CLineOperator(pView, nOperator, CString("DRAWELLIP3PTCURSOR")) {
    m_SlctRects.SetSize(0, 8);
}
CDupliCircleOperator::~CDupliCircleOperator() = default;

int CDupliCircleOperator::SetInitParas() {
    CDlgDupliCircle dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_bRotate = dlg.m_bRotate;
    m_nCopies = dlg.m_nCopies;
    return 1;
}

// The press only places the centre of the turn, m_EndPt; m_StartPt is overwritten below by the
// middle of the box around the selection. Rectangles spanning x 0 to 10 and 20 to 40 give x = 20.
void CDupliCircleOperator::SaveDownData(CDPoint point) {
    m_StartPt = m_EndPt = point;
    m_SlctRects.RemoveAll();
    if (m_pView)
        m_pView->GetDocSlctRect(m_SlctRects);
    CDRect all;
    for (INT_PTR i = 0; i < m_SlctRects.GetSize(); ++i) {
        CDRect r = m_SlctRects[i];
        // The min and max below need left <= right and top <= bottom.
        r.NormalizeRect();
        if (i == 0)
            all = r;
        else
            all = CDRect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                         std::max(all.bottom, r.bottom));
    }
    m_StartPt = m_SlctRects.GetSize() > 0 ? CDPoint((all.left + all.right) / 2, (all.top + all.bottom) / 2)
                                          : CDPoint(0, 0);
}

void CDupliCircleOperator::SaveMoveData(CDPoint point) {
    m_EndPt = point;
}

// The position turns by i steps whether or not the copy itself does. With 4 copies, centre (0,0)
// and reference point (10,0), copy 1 has q = (0,10). A count of 0 or less leaves the result empty
// and avoids the division.
void CDupliCircleOperator::GetCopyOutline(int i, CRingArray& out) const {
    out.RemoveAll();
    if (m_nCopies <= 0)
        return;
    const double a = i * kFullTurn / m_nCopies;
    const CDPoint q = m_EndPt + (m_StartPt - m_EndPt).GetRotate(a);
    for (INT_PTR k = 0; k < m_SlctRects.GetSize(); ++k) {
        CRingArray ring;
        ring.Add(m_SlctRects[k], nullptr);
        ring.MoveGraph(-m_StartPt.x, -m_StartPt.y, 0);
        if (m_bRotate)
            ring.Rotate(a);
        ring.MoveGraph(q.x, q.y, 0);
        out.Add(ring);
    }
}

void CDupliCircleOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    CRingArray outline;
    for (int i = 0; i < m_nCopies; ++i) {
        GetCopyOutline(i, outline);
        out->DrawRing(pDC, clip, outline);
    }
    out->DrawOut(pDC);
}

// The argument plays no part. The step is reset last, since OnDraw shows nothing at step 0 once
// tracking is off.
void CDupliCircleOperator::EndOperator(int) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    toolentry::Erase(*this, m_pView);
    if (!m_bButtonDown)
        m_pView->DupliEleByCircle(m_StartPt, m_EndPt, m_nCopies, m_bRotate);
    m_nStep = 0;
}
