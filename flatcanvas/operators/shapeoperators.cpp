#include "shapeoperators.h"
#include "figuregeom.h"
#include "zoom2dview.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.570796325;
constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr double kTinyRadius = 0.00001;

// The preview's drawing state: exclusive-or, transparent, a dashed pen in the neutral colour; restored
// when it goes out of scope.
class PreviewPen {
public:
    PreviewPen(CDC* dc, COLORREF colour, int style = PS_DASH)
        : m_dc(dc), m_pen(style, 1, colour), m_oldRop(dc->SetROP2(R2_XORPEN)),
          m_oldBk(dc->SetBkMode(TRANSPARENT)), m_oldPen(dc->SelectObject(&m_pen)) {}
    ~PreviewPen() {
        m_dc->SelectObject(m_oldPen);
        m_dc->SetBkMode(m_oldBk);
        m_dc->SetROP2(m_oldRop);
    }
    PreviewPen(const PreviewPen&) = delete;
    PreviewPen& operator=(const PreviewPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    int m_oldRop;
    int m_oldBk;
    CPen* m_oldPen;
};

// Counter-clockwise turn from angle a to angle b, in [0, 2 pi).
double CcwSweep(double a, double b) {
    double d = std::fmod(b - a, kTwoPi);
    if (d < 0)
        d += kTwoPi;
    return d;
}

// 1 when mid lies on the counter-clockwise arc about centre from start to end.
int OnCcwArc(const CDPoint& mid, const CDPoint& centre, const CDPoint& start, const CDPoint& end) {
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double a1 = std::atan2(mid.y - centre.y, mid.x - centre.x);
    const double a2 = std::atan2(end.y - centre.y, end.x - centre.x);
    return CcwSweep(a0, a1) <= CcwSweep(a0, a2) ? 1 : 0;
}

} // namespace

// ---- CLineOperator

CLineOperator::CLineOperator() : COperator(CString("DrawLineCursor")) {}
CLineOperator::CLineOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DrawLineCursor")) {}
CLineOperator::CLineOperator(const CString& name) : COperator(name) {}
CLineOperator::CLineOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : COperator(pView, nOperator, name) {}
CLineOperator::~CLineOperator() = default;

void CLineOperator::StartOperator() {
    COperator::StartOperator();
    m_nStep = 0;
}

void CLineOperator::SaveDownData(CDPoint point) {
    m_StartPt = m_EndPt = point;
}

void CLineOperator::SaveMoveData(CDPoint point) {
    m_EndPt = point;
    if (m_nFlags & MK_SHIFT)
        m_EndPt.y = m_StartPt.y;
    if (m_nFlags & MK_CONTROL)
        m_EndPt.x = m_StartPt.x;
}

void CLineOperator::SaveUpData(CDPoint point) {
    SaveMoveData(point);
}

void CLineOperator::EndTrack() {
    COperator::EndTrack();
    if (++m_nStep >= 1)
        EndOperator(1);
}

void CLineOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    PreviewPen pen(pDC, m_clrNeutral);
    m_pView->GetDrawOutput()->DrawLine(pDC, m_pView->GetClientPageRect(), m_StartPt, m_EndPt);
}

void CLineOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_LINE;
    rings.AddLine(m_StartPt, m_EndPt);
}

// ---- CRectOperator

CRectOperator::CRectOperator() : COperator(CString("DrawRectCursor")) {}
CRectOperator::CRectOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DrawRectCursor")) {}
CRectOperator::CRectOperator(const CString& name) : COperator(name) {}
CRectOperator::CRectOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : COperator(pView, nOperator, name) {}
CRectOperator::~CRectOperator() = default;

CDPoint CRectOperator::Centre() const {
    return CDPoint((m_FirstPt.x + m_SecondPt.x) / 2, (m_FirstPt.y + m_SecondPt.y) / 2);
}
double CRectOperator::Width() const {
    return std::fabs(m_SecondPt.x - m_FirstPt.x);
}
double CRectOperator::Height() const {
    return std::fabs(m_SecondPt.y - m_FirstPt.y);
}

void CRectOperator::StartOperator() {
    COperator::StartOperator();
    m_dAngle = 0;
}

void CRectOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_FirstPt = m_SecondPt = point;
}

void CRectOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        m_SecondPt = point;
        if (m_nFlags & MK_SHIFT) {
            const double side = std::fabs(m_SecondPt.x - m_FirstPt.x);
            m_SecondPt.y = m_SecondPt.y > m_FirstPt.y ? m_FirstPt.y + side : m_FirstPt.y - side;
        }
    } else if (m_nStep == 1) {
        const CDPoint c = Centre();
        m_dAngle = std::atan2(point.y - c.y, point.x - c.x);
    }
}

void CRectOperator::SaveUpData(CDPoint point) {
    SaveMoveData(point);
}

void CRectOperator::EndTrack() {
    COperator::EndTrack();
    ++m_nStep;
    if ((m_nStep >= 1 && m_nRotateStyle) || m_nStep >= 2)
        EndOperator(1);
}

void CRectOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    if (m_nStep == 1) {
        m_dAngle = 0;
        m_bStepChanged = 1;
    }
    if (++m_nStep > 1)
        EndOperator(1);
}

void CRectOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    PreviewPen pen(pDC, m_clrNeutral);
    m_pView->GetDrawOutput()->DrawSlantRectangle(pDC, m_pView->GetClientPageRect(),
                                                 CDRect(m_FirstPt.x, m_FirstPt.y, m_SecondPt.x, m_SecondPt.y),
                                                 m_dAngle);
}

void CRectOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_RECT;
    rings.RemoveAll();
    rings.AddRectangle(m_FirstPt, m_SecondPt, m_dAngle);
}

// ---- CRoundRectOperator

CRoundRectOperator::CRoundRectOperator() : CRectOperator(CString("DrawRdRectCursor")) {}
CRoundRectOperator::CRoundRectOperator(CZoom2DView* pView, UINT nOperator)
    : CRectOperator(pView, nOperator, CString("DrawRdRectCursor")) {}
CRoundRectOperator::~CRoundRectOperator() = default;

void CRoundRectOperator::SetCornerParas(int style, int fixed, double radius) {
    m_bRadiusFixed = 0;
    m_dRadius = 0;
    if (fixed) {
        m_dRadius = radius;
        m_bRadiusFixed = radius > 0 ? 1 : 0;
    }
    m_nCornerStyle = style;
}

void CRoundRectOperator::StartOperator() {
    CRectOperator::StartOperator();
    if (!m_bRadiusFixed)
        m_dRadius = 0;
}

void CRoundRectOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        CRectOperator::SaveMoveData(point);
    } else if (m_nStep == 1) {
        const double dx = std::min(std::fabs(point.x - m_FirstPt.x), std::fabs(point.x - m_SecondPt.x));
        const double dy = std::min(std::fabs(point.y - m_FirstPt.y), std::fabs(point.y - m_SecondPt.y));
        m_dRadius = std::min(dx, dy);
        if (2 * m_dRadius > Width())
            m_dRadius = Width() / 2;
        if (2 * m_dRadius > Height())
            m_dRadius = Height() / 2;
    } else if (m_nStep == 2) {
        const CDPoint c = Centre();
        m_dAngle = std::atan2(point.y - c.y, point.x - c.x);
    }
}

void CRoundRectOperator::EndTrack() {
    COperator::EndTrack();
    const int old = m_nStep++;
    if (m_nRotateStyle) {
        if (old != 0 || m_dRadius > kTinyRadius) {
            EndOperator(1);
            return;
        }
    }
    if (old == 0 && m_dRadius > kTinyRadius)
        m_nStep = 2;
    if (m_nStep > 2)
        EndOperator(1);
}

void CRoundRectOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    if (m_nStep == 1) {
        m_dRadius = 0;
        m_bStepChanged = 0;
    } else if (m_nStep == 2) {
        m_dAngle = 0;
        m_bStepChanged = 1;
    }
    if (++m_nStep > 2)
        EndOperator(1);
}

double CRoundRectOperator::LimitedRadius() const {
    double r = std::fabs(m_dRadius);
    if (Height() < 2 * r)
        r = Height() / 2;
    if (Width() < 2 * r)
        r = Width() / 2;
    return r;
}

void CRoundRectOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    PreviewPen pen(pDC, m_clrNeutral);
    const CDRect rect(m_FirstPt.x, m_FirstPt.y, m_SecondPt.x, m_SecondPt.y);
    if (std::fabs(m_dRadius) >= kTinyRadius)
        m_pView->GetDrawOutput()->DrawRoundRectangle(pDC, m_pView->GetClientPageRect(), rect, m_dAngle,
                                                     LimitedRadius(), m_nCornerStyle);
    else
        m_pView->GetDrawOutput()->DrawSlantRectangle(pDC, m_pView->GetClientPageRect(), rect, m_dAngle);
}

void CRoundRectOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = m_nCornerStyle == 0 ? GRAPH_RDRECT0 : m_nCornerStyle == 1 ? GRAPH_RDRECT1 : GRAPH_RDRECT2;
    rings.RemoveAll();
    // The result keeps the radius the preview showed: limited by the exact extents.
    const double r = LimitedRadius();
    if (r >= kTinyRadius)
        rings.AddRdRect(m_FirstPt, m_SecondPt, r, m_dAngle, m_nCornerStyle);
    else
        rings.AddRectangle(m_FirstPt, m_SecondPt, m_dAngle);
}

// ---- CEllipseRectOperator

CEllipseRectOperator::CEllipseRectOperator() : CRectOperator(CString("DrawEllipseRectCursor")) {}
CEllipseRectOperator::CEllipseRectOperator(CZoom2DView* pView, UINT nOperator)
    : CRectOperator(pView, nOperator, CString("DrawEllipseRectCursor")) {}
CEllipseRectOperator::~CEllipseRectOperator() = default;

void CEllipseRectOperator::Axes(double& a, double& b, double& angle) const {
    const double hx = Width() / 2;
    const double hy = Height() / 2;
    if (hx > hy) {
        a = hx;
        b = hy;
        angle = m_dAngle;
    } else {
        a = hy;
        b = hx;
        angle = m_dAngle + kHalfPi;
    }
}

void CEllipseRectOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    PreviewPen pen(pDC, m_clrNeutral);
    double a, b, angle;
    Axes(a, b, angle);
    m_pView->GetDrawOutput()->DrawEllipse(pDC, m_pView->GetClientPageRect(), Centre(), a, b, angle);
}

void CEllipseRectOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_ELLIPSE;
    double a, b, angle;
    Axes(a, b, angle);
    rings.AddEllipse(Centre(), a, b, angle);
}

// ---- CArcRectOperator

CArcRectOperator::CArcRectOperator() : CRectOperator(CString("DrawArcRectCursor")) {}
CArcRectOperator::CArcRectOperator(CZoom2DView* pView, UINT nOperator)
    : CRectOperator(pView, nOperator, CString("DrawArcRectCursor")) {}
CArcRectOperator::~CArcRectOperator() = default;

int CArcRectOperator::GetArcParas(CDPoint& centre, double& radius) {
    const CDPoint pass[3] = {m_FirstPt, CDPoint((m_FirstPt.x + m_SecondPt.x) / 2, m_SecondPt.y),
                             CDPoint(m_SecondPt.x, m_FirstPt.y)};
    if (!GetCircleCenterbyPassPoints(pass, centre, radius))
        return -1;
    return OnCcwArc(pass[1], centre, pass[0], pass[2]);
}

void CArcRectOperator::GetRealStartEndPoint(CDPoint& start, CDPoint& end, int direction) {
    start = m_FirstPt;
    end = CDPoint(m_SecondPt.x, m_FirstPt.y);
    if (direction == 0)
        std::swap(start, end);
}

void CArcRectOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CDPoint centre, start, end;
    double radius = 0;
    const int direction = GetArcParas(centre, radius);
    if (direction < 0)
        return; // no arc through collinear points: nothing to show
    GetRealStartEndPoint(start, end, direction);
    PreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, start, end);
    if (m_nArcKind == 1) {
        out->DrawLine(pDC, clip, centre, start);
        out->DrawLine(pDC, clip, centre, end);
    } else if (m_nArcKind == 2) {
        out->DrawLine(pDC, clip, start, end);
    }
}

void CArcRectOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = m_nArcKind == 0 ? GRAPH_ARC : m_nArcKind == 1 ? GRAPH_ARC_SECTOR : GRAPH_ARC_CHORD;
    CDPoint centre, start, end;
    double radius = 0;
    const int direction = GetArcParas(centre, radius);
    if (direction < 0)
        return; // a drag without height: three collinear points have no arc
    GetRealStartEndPoint(start, end, direction);
    if (start.x < end.x)
        rings.AddArc(kind, centre, radius, radius, 0, start, end, 1);
    else
        rings.AddArc(kind, centre, radius, radius, 0, end, start, 0);
}
