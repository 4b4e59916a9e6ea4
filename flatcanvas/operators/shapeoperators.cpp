/*
 * Turns mouse drags or typed values into lines, rectangles, ellipses, arcs, circles, points and
 * polylines. Press, move and release store page points, and m_nStep decides what the same events
 * mean at each stage. Outside the polyline tool, which gathers points release by release, EndTrack
 * advances the step and calls EndOperator(1) after the last stage. OnDraw and GetLastResult work
 * from the same stored points. The preview pen is exclusive-or, so those points must not change
 * between drawing and erasing; keyboard entry therefore removes the old preview before it stores
 * new values.
 */
#include "shapeoperators.h"
#include "decimalword.h"
#include "bezier.h"
#include "dlgarcpara.h"
#include "dlgellipsepara.h"
#include "dlgpointpos.h"
#include "dlgrectpara.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "keyentry.h"
#include "previewpen.h"
#include "zoom2dview.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.570796325;
constexpr double kTinyRadius = 0.00001;

using PreviewPen = CPreviewPen;
using toolentry::Erase;
using toolentry::HandOver;
using toolentry::SamePoint;
using toolentry::ToPage;
using toolentry::ToUser;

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

// Shift keeps the line horizontal and Control vertical: from (10,10) the mouse at (50,30) gives
// (50,10) or (10,30). With both held the end falls back onto the start.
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

// One drag makes a line. The step is raised before EndOperator because tools that inherit this
// method, such as the circular duplication, test it there.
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

// The first drag does not write m_dAngle, so an angle left from the last rectangle would tilt the
// next one.
void CRectOperator::StartOperator() {
    COperator::StartOperator();
    m_dAngle = 0;
}

void CRectOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_FirstPt = m_SecondPt = point;
}

// The first stage drags the opposite corner, the second turns: the angle is the direction from the
// centre to the mouse, so a mouse straight along +y gives a quarter turn.
void CRectOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        m_SecondPt = point;
        if (m_nFlags & MK_SHIFT) {
            // Shift makes a square from the width alone, with y going to the mouse's side: from
            // (0,0) a mouse at (30,-12) gives (30,-30). An equal y takes the minus side.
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

// A nonzero m_nRotateStyle leaves out the rotation stage, so the first release ends the tool;
// otherwise the second does.
void CRectOperator::EndTrack() {
    COperator::EndTrack();
    ++m_nStep;
    if ((m_nStep >= 1 && m_nRotateStyle) || m_nStep >= 2)
        EndOperator(1);
}

// Skipping the rotation undoes what the mouse turned and ends the tool at angle 0. At step 0 the
// corners are not finished yet, so the call is ignored.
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

// A radius counts as fixed only when that is asked for and it is above 0; fixed with a radius of 0
// keeps the radius stage.
void CRoundRectOperator::SetCornerParas(int style, int fixed, double radius) {
    m_bRadiusFixed = 0;
    m_dRadius = 0;
    if (fixed) {
        m_dRadius = radius;
        m_bRadiusFixed = radius > 0 ? 1 : 0;
    }
    m_nCornerStyle = style;
}

// EndTrack takes a radius above kTinyRadius after the first drag as given beforehand. A radius
// left from the last shape would skip the radius stage, so it is cleared unless fixed.
void CRoundRectOperator::StartOperator() {
    CRectOperator::StartOperator();
    if (!m_bRadiusFixed)
        m_dRadius = 0;
}

void CRoundRectOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0) {
        CRectOperator::SaveMoveData(point);
    } else if (m_nStep == 1) {
        // The radius is the mouse's distance to the nearest side line, limited to half the shorter
        // side. In a rectangle from (0,0) to (100,40) the mouse at (90,30) gives 10; at (300,200)
        // dx is 200 and dy 160, and 160 is cut to 50 by the width and then to 20 by the height.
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

// The stages are size, radius and rotation. With no radius set, the releases take the step from 0
// through 1 and 2 to 3, where the tool ends; a radius known in advance jumps from 0 to 2.
// m_nRotateStyle drops the rotation: the tool then ends after one drag if the radius was fixed and
// after two if not.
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

// Skipping the radius stage gives square corners and goes on to the rotation; skipping the
// rotation sets the angle to 0 and ends the tool.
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

// Fixed and typed radii are stored unlimited and cut here when the shape is drawn or built: 30 in
// a 100 by 40 rectangle becomes 20. The sign is dropped.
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

// a is the longer half axis and angle its direction. A box 20 wide and 60 high at angle 0 gives a
// = 30, b = 10 and a quarter turn; without that turn the ellipse would lie on its side. Equal
// halves take the second branch, where the turn makes no visible difference.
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

// The drag gives the two ends at the first corner's y and the middle of the arc, halfway between
// them, at the second corner's y. From (0,0) to (10,5) the points are (0,0), (5,5) and (10,0), so
// the centre is (5,0) and the radius 5. Returns -1 when no circle is found, otherwise 1 or 0 for
// whether the middle point lies between the ends in the sense tested.
int CArcRectOperator::GetArcParas(CDPoint& centre, double& radius) {
    const CDPoint pass[3] = {m_FirstPt, CDPoint((m_FirstPt.x + m_SecondPt.x) / 2, m_SecondPt.y),
                             CDPoint(m_SecondPt.x, m_FirstPt.y)};
    if (!GetCircleCenterbyPassPoints(pass, centre, radius))
        return -1;
    return IsRealInterPointOfCircleLine(pass[1], centre, radius, pass[0], pass[2], 1) ? 1 : 0;
}

// DrawEllipseArc takes no direction, so the order of the ends carries it: they are swapped for
// direction 0, which makes the arc run through the middle point.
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
    // In both calls the end with the smaller x goes first; the last argument tells whether that is
    // the start (1) or the end (0) of the arc.
    if (start.x < end.x)
        rings.AddArc(kind, centre, radius, radius, 0, start, end, 1);
    else
        rings.AddArc(kind, centre, radius, radius, 0, end, start, 0);
}

// ---- CEllp3PtOperator

CEllp3PtOperator::CEllp3PtOperator() : COperator(CString("DrawEllip3PtCursor")) {}
CEllp3PtOperator::CEllp3PtOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DrawEllip3PtCursor")) {}
CEllp3PtOperator::CEllp3PtOperator(const CString& name) : COperator(name) {}
CEllp3PtOperator::CEllp3PtOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : COperator(pView, nOperator, name) {}
CEllp3PtOperator::~CEllp3PtOperator() = default;

void CEllp3PtOperator::GetEllipseParas(CDPoint* points, CDPoint& centre, double& radius) {
    radius = 0;
    GetCircleCenterbyPassPoints(points, centre, radius);
}

// During the first drag the two points are a diameter: (0,0) and (10,0) give centre (5,0) and
// radius 5. From step 1 on the circle runs through all three points.
void CEllp3PtOperator::GetCircle(CDPoint& centre, double& radius) {
    if (m_nStep == 0) {
        centre = CDPoint((m_Pt[0].x + m_Pt[1].x) / 2, (m_Pt[0].y + m_Pt[1].y) / 2);
        radius = std::hypot(m_Pt[0].x - centre.x, m_Pt[0].y - centre.y);
    } else {
        GetEllipseParas(m_Pt, centre, radius);
    }
}

// Tells whether the second point lies between the first and the third in the sense tested. With no
// separate third point there is nothing to test and 1 is used.
int CEllp3PtOperator::GetDirection(CDPoint centre, double radius) {
    if (m_nStep < 1 || SamePoint(m_Pt[2], m_Pt[1]))
        return 1;
    return IsRealInterPointOfCircleLine(m_Pt[1], centre, radius, m_Pt[0], m_Pt[2], 1) ? 1 : 0;
}

void CEllp3PtOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_Pt[0] = m_Pt[1] = m_Pt[2] = point;
}

// The third point travels with the second in the first drag; SamePoint on the two then tells the
// other methods that no third one has been given.
void CEllp3PtOperator::SaveMoveData(CDPoint point) {
    if (m_nStep == 0)
        m_Pt[1] = m_Pt[2] = point;
    else
        m_Pt[2] = point;
}

void CEllp3PtOperator::SaveUpData(CDPoint point) {
    SaveMoveData(point);
}

void CEllp3PtOperator::EndTrack() {
    COperator::EndTrack();
    if (++m_nStep > 1)
        EndOperator(1);
}

void CEllp3PtOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    if (m_nStep == 1) {
        m_bStepChanged = 1;
        m_Pt[2] = CDPoint((m_Pt[0].x + m_Pt[1].x) / 2, (m_Pt[0].y + m_Pt[1].y) / 2);
    }
    if (++m_nStep >= 2)
        EndOperator(1);
}

void CEllp3PtOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CDPoint centre;
    double radius = 0;
    GetCircle(centre, radius);
    if (radius < kTinyRadius)
        return;
    PreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    out->DrawEllipse(pDC, clip, centre, radius, radius, 0);
    out->DrawPoint(pDC, clip, m_Pt[0]);
    out->DrawPoint(pDC, clip, m_Pt[1]);
    // Under the exclusive-or pen a mark drawn twice on one spot wipes itself out, so a third point
    // lying on the second is not drawn.
    if (m_nStep > 0 && !SamePoint(m_Pt[2], m_Pt[1]))
        out->DrawPoint(pDC, clip, m_Pt[2]);
}

void CEllp3PtOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_ELLIPSE;
    CDPoint centre;
    double radius = 0;
    // At the first stage only the first two points are given: they are a diameter.
    const int step = m_nStep;
    // GetCircle chooses by m_nStep, so the step is lowered for the call and put back straight
    // after; the caller sees no change.
    m_nStep = step <= 1 ? 0 : step;
    GetCircle(centre, radius);
    m_nStep = step;
    rings.AddEllipse(centre, radius, radius, 0);
}

// ---- CArc3PtOperator

CArc3PtOperator::CArc3PtOperator() : CEllp3PtOperator(CString("DrawArc3PtCursor")) {
    m_nTextID = 49003;
    m_nArcKind = 0;
}
CArc3PtOperator::CArc3PtOperator(CZoom2DView* pView, UINT nOperator)
    : CEllp3PtOperator(pView, nOperator, CString("DrawArc3PtCursor")) {
    m_nTextID = 49003;
    m_nArcKind = 0;
}
CArc3PtOperator::~CArc3PtOperator() = default;

void CArc3PtOperator::DrawLine(CDC*, CDRect) {}

void CArc3PtOperator::GetStartEndPoint(CDPoint& start, CDPoint& end, int) {
    start = m_Pt[0];
    end = m_nStep > 0 ? m_Pt[2] : m_Pt[1];
}

void CArc3PtOperator::JumpTrack() {
    // Ending after the first drag gives the half circle on the first two points: the third point is
    // taken at the second, where ending the tool leaves it, not at their midpoint (the circle's centre,
    // which no arc of that circle can end at).
    if (m_nStep == 1) {
        m_bStepChanged = 1;
        m_Pt[2] = m_Pt[1];
    }
    if (m_nStep == 0)
        return;
    if (++m_nStep >= 2)
        EndOperator(1);
}

void CArc3PtOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CDPoint centre;
    double radius = 0;
    GetCircle(centre, radius);
    if (radius < kTinyRadius)
        return;
    const int direction = GetDirection(centre, radius);
    CDPoint start, end;
    GetStartEndPoint(start, end, direction);
    PreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    // DrawEllipseArc has no direction argument: for direction 0 the ends change places so that the
    // arc still passes through the second point.
    if (direction || m_nStep == 0)
        out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, start, end);
    else
        out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, end, start);
    if (!SamePoint(start, end)) {
        if (m_nArcKind == 1) {
            out->DrawLine(pDC, clip, centre, start);
            out->DrawLine(pDC, clip, centre, end);
        } else if (m_nArcKind == 2) {
            out->DrawLine(pDC, clip, start, end);
        }
    }
    if (!SamePoint(m_Pt[0], m_Pt[1])) {
        out->DrawPoint(pDC, clip, m_Pt[0]);
        out->DrawPoint(pDC, clip, m_Pt[1]);
    }
    if (m_nStep > 0 && !SamePoint(m_Pt[2], m_Pt[1]))
        out->DrawPoint(pDC, clip, m_Pt[2]);
}

void CArc3PtOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = m_nArcKind == 0 ? GRAPH_ARC : m_nArcKind == 1 ? GRAPH_ARC_SECTOR : GRAPH_ARC_CHORD;
    CDPoint centre;
    double radius = 0;
    const int step = m_nStep;
    m_nStep = step <= 1 ? 0 : step;
    GetCircle(centre, radius);
    m_nStep = step;
    const int direction = GetDirection(centre, radius);
    CDPoint start, end;
    GetStartEndPoint(start, end, direction);
    // Unlike in the preview, the ends keep the order of the clicks here and the direction is
    // passed beside them.
    rings.AddArc(kind, centre, radius, radius, 0, start, end, direction);
}

// ---- CPointOperator

CPointOperator::CPointOperator() : COperator(CString("DrawPointCursor")) {}
CPointOperator::CPointOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DrawPointCursor")) {}
CPointOperator::~CPointOperator() = default;

void CPointOperator::StartOperator() {
    COperator::StartOperator();
    m_nStep = 0;
}

void CPointOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_Point = point;
}
void CPointOperator::SaveMoveData(CDPoint point) {
    SaveDownData(point);
}
void CPointOperator::SaveUpData(CDPoint point) {
    SaveDownData(point);
}

void CPointOperator::EndTrack() {
    COperator::EndTrack();
    if (++m_nStep >= 1)
        EndOperator(1);
}

void CPointOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    if (m_nStep == 1)
        m_bStepChanged = 1;
    if (++m_nStep >= 2)
        EndOperator(1);
}

void CPointOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    PreviewPen pen(pDC, m_clrNeutral, PS_SOLID);
    // A cross of 11 pixels, the same on screen at every zoom.
    const CPoint c = m_pView->GetDrawOutput()->PPtoCP(m_Point);
    // LineTo leaves out its end pixel, so going to +6 draws the offsets -5 to +5, which are the 11
    // pixels.
    pDC->MoveTo(c.x - 5, c.y - 5);
    pDC->LineTo(c.x + 6, c.y + 6);
    pDC->MoveTo(c.x - 5, c.y + 5);
    pDC->LineTo(c.x + 6, c.y - 6);
}

void CPointOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_POINT;
    rings.RemoveAll();
    rings.AddPoint(m_Point);
}

// ---- CPolylineOperator

CPolylineOperator::CPolylineOperator() : COperator(CString("DRAWBEZIERCURSOR")) {}
CPolylineOperator::CPolylineOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DRAWBEZIERCURSOR")) {}
CPolylineOperator::~CPolylineOperator() = default;

void CPolylineOperator::SaveDownData(CDPoint point) {
    if (m_nStep == 0)
        m_CurrPt = point;
}

void CPolylineOperator::SaveMoveData(CDPoint point) {
    if (m_Points.GetSize() < 1)
        return;
    m_CurrPt = point;
    m_nCurrKind = (m_nFlags & MK_SHIFT) ? 0 : 1;
}

void CPolylineOperator::SaveUpData(CDPoint point) {
    m_CurrPt = point;
    ++m_nStep;
    // m_Kinds stays one shorter than m_Points: m_Kinds[i] belongs to the segment from point i to i
    // + 1, and the first point adds no kind. A release on the last point is dropped, which avoids
    // a segment without length; the step still counts it.
    if (m_Points.GetSize() == 0) {
        m_Points.Add(point);
    } else if (!SamePoint(point, m_Points[m_Points.GetSize() - 1])) {
        m_Points.Add(point);
        m_Kinds.Add((WORD)m_nCurrKind);
    }
}

void CPolylineOperator::EndOperator(int how) {
    // The base call comes first because GetLastResult reads the arrays emptied below.
    COperator::EndOperator(how);
    m_Points.RemoveAll();
    m_Kinds.RemoveAll();
    m_nStep = 0;
}

void CPolylineOperator::JumpTrack() {
    EndOperator(1);
}

// Neighbouring curved segments are gathered into one run and converted together; a straight
// segment cuts the run. With kinds 1, 1, 0, 1 the figures come from the curve through points 0, 1
// and 2, the line from 2 to 3, and a last run of points 3 and 4.
void CPolylineOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_BEZIER;
    CFigureArray figures;
    CDPointArray pass, controls;
    pass.SetSize(0, 16);
    controls.SetSize(0, 16);
    auto convert = [&]() {
        GetBezierCtrlPoints(controls, pass);
        const int n = (int)controls.GetSize();
        // Two control points are just a straight segment. A line uses slots 0 and 3, the same
        // slots that hold the ends of a Bezier.
        if (n == 2) {
            tagFIGURE f;
            f.type = FIG_LINE;
            f.pt[0] = controls[0];
            f.pt[3] = controls[1];
            figures.Add(f);
        } else {
            // Neighbouring Beziers share an end point, so the index advances by 3: seven control
            // points give 0 to 3 and 3 to 6. A remainder of fewer than four is left out.
            for (int k = 0; k < n - 1; k += 3) {
                if (k + 3 >= n)
                    break;
                tagFIGURE f;
                f.type = FIG_BEZIER;
                for (int j = 0; j < 4; ++j)
                    f.pt[j] = controls[k + j];
                figures.Add(f);
            }
        }
        pass.RemoveAll();
        controls.RemoveAll();
    };
    const int segments = (int)m_Kinds.GetSize();
    for (int i = 0; i < segments; ++i) {
        if (m_Kinds[i] == 1) {
            pass.Add(m_Points[i]);
        } else {
            if (pass.GetSize() > 0) {
                pass.Add(m_Points[i]);
                convert();
            }
            tagFIGURE f;
            f.type = FIG_LINE;
            f.pt[0] = m_Points[i];
            f.pt[3] = m_Points[i + 1];
            figures.Add(f);
        }
    }
    // A run that reaches the last segment is still open here. m_Points[segments] exists because
    // there is one more point than there are kinds.
    if (pass.GetSize() > 0) {
        pass.Add(m_Points[segments]);
        convert();
    }
    if (figures.GetSizes() > 0)
        rings.AddNewRing(figures);
}

void CPolylineOperator::OnDraw(CDC* pDC) {
    if (!m_pView || m_Points.GetSize() < 1)
        return;
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = toolentry::PreviewClip(m_pView, pDC);
    PreviewPen pen(pDC, m_clrNeutral);
    const bool temporary = !SamePoint(m_CurrPt, m_Points[m_Points.GetSize() - 1]);
    // The mouse position is lent to the arrays as one more point so that GetLastResult also builds
    // the segment being dragged. It is taken off again at the end; left in, it would become a
    // point of the polyline.
    if (temporary) {
        m_Points.Add(m_CurrPt);
        m_Kinds.Add((WORD)m_nCurrKind);
    }
    CRingArray rings;
    int kind = 0;
    GetLastResult(rings, kind);
    out->DrawRing(pDC, clip, rings);
    out->DrawOut(pDC);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        out->DrawPoint(pDC, clip, m_Points[i]);
    if (temporary) {
        m_Points.RemoveAt(m_Points.GetSize() - 1);
        m_Kinds.RemoveAt(m_Kinds.GetSize() - 1);
    }
}

// ---- keyboard entry and start dialogs

namespace {

// The rectangle of two page corners, in user points and normalised, into the rectangle dialog.
void FillRectDialog(CDlgRectPara& dlg, CZoom2DView* view, CDPoint first, CDPoint second) {
    // Minimum and maximum are taken after the conversion, so the direction of the drag does not
    // matter: user corners (30,10) and (5,40) fill in X 5, Y 40, width 25 and height 30.
    const CDPoint a = ToUser(view, first), b = ToUser(view, second);
    dlg.m_nAnchor = 0;
    dlg.m_fX = (float)std::min(a.x, b.x);
    dlg.m_fY = (float)std::max(a.y, b.y);
    dlg.m_fWidth = (float)std::fabs(b.x - a.x);
    dlg.m_fHeight = (float)std::fabs(b.y - a.y);
}

// The arc start dialog: on OK the arc kind is taken and 1 returned; Cancel returns 0.
int RunArcInit(CWnd* parent, int32_t& kind) {
    CDlgArcInit dlg(parent);
    if (dlg.DoModal() != IDOK)
        return 0;
    kind = dlg.m_nArcKind;
    return 1;
}

} // namespace

// Shared by the plain and the rounded rectangle, whose dialog passes as a CDlgRectPara. The caller
// must have a view and does its own hand-over. The old preview is erased before the corners
// change, and Cancel leaves the stored shape as it was.
int CRectOperator::RunRectDialog(CDlgRectPara& dlg) {
    const bool busy = m_nStep > 0 || m_bButtonDown;
    if (busy)
        FillRectDialog(dlg, m_pView, m_FirstPt, m_SecondPt);
    if (dlg.DoModal() != IDOK)
        return 0;
    if (busy)
        Erase(*this, m_pView);
    CDPoint p1, p2;
    dlg.GetRect(p1, p2);
    m_FirstPt = m_pView->UPtoPP(p1);
    m_SecondPt = m_pView->UPtoPP(p2);
    return 1;
}

void CRectOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgRectPara dlg(m_pView);
    if (!RunRectDialog(dlg))
        return;
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

int CRoundRectOperator::SetInitParas() {
    m_bRadiusFixed = 0;
    CDlgRoundRectInit dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    SetCornerParas(dlg.m_nStyle, dlg.m_bFixed, DecimalValue(dlg.m_fRadius)); // the radius typed
    return 1;
}

void CRoundRectOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgRoundRectPara dlg(m_pView);
    dlg.m_fRadius = (float)m_dRadius;
    dlg.m_nStyle = m_nCornerStyle;
    if (!RunRectDialog(dlg))
        return;
    // Style and radius are taken after RunRectDialog has erased the preview, which was drawn with
    // the old ones.
    m_nCornerStyle = dlg.m_nStyle;
    m_dRadius = DecimalValue(dlg.m_fRadius);
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

void CEllipseRectOperator::SetParas() {
    if (!m_pView)
        return;
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgEllipsePara dlg(m_pView);
    if (busy) {
        const CDPoint c = ToUser(m_pView, Centre());
        dlg.m_fCenterX = (float)c.x;
        dlg.m_fCenterY = (float)c.y;
        dlg.m_fHalfX = (float)(Width() / 2);
        dlg.m_fHalfY = (float)(Height() / 2);
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (busy)
        Erase(*this, m_pView);
    const CDPoint c = ToPage(m_pView, dlg.m_fCenterX, dlg.m_fCenterY);
    // The dialog gives half axes, so the box corners lie at the centre minus and plus half: page
    // centre (50,50) with 20 and 10 gives (30,40) and (70,60).
    const CDPoint half(DecimalValue(dlg.m_fHalfX), DecimalValue(dlg.m_fHalfY)); // the decimals typed
    m_FirstPt = c - half;
    m_SecondPt = c + half;
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

int CArcRectOperator::SetInitParas() {
    return RunArcInit(m_pView, m_nArcKind);
}

void CArcRectOperator::SetParas() {
    if (!m_pView)
        return;
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgArcRectPara dlg(m_pView);
    dlg.m_nArcKind = m_nArcKind;
    if (busy) {
        CDPoint centre, start, end;
        double radius = 0;
        const int direction = GetArcParas(centre, radius);
        // A flat drag has no arc (-1); 1 is used instead so that the ends are still ordered and
        // the dialog can be filled in.
        GetRealStartEndPoint(start, end, direction < 0 ? 1 : direction);
        const CDPoint mid = ToUser(m_pView, CDPoint((start.x + end.x) / 2, start.y));
        dlg.m_fX = (float)mid.x;
        dlg.m_fY = (float)mid.y;
        dlg.m_fLength = (float)Width();
        dlg.m_fHeight = (float)Height();
        dlg.m_bSide = start.x >= end.x ? 0 : 1;
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (busy)
        Erase(*this, m_pView);
    const CDPoint mid = ToPage(m_pView, dlg.m_fX, dlg.m_fY);
    const double length = DecimalValue(dlg.m_fLength), rise = DecimalValue(dlg.m_fHeight);
    m_FirstPt = CDPoint(mid.x - length / 2, mid.y);
    // m_bSide chooses on which side of the base the middle of the arc lies. With the base's middle
    // at (50,20), length 40 and height 10, the corners are (30,20) and (70,10) when it is set, or
    // (30,20) and (70,30) when it is 0.
    m_SecondPt = CDPoint(mid.x + length / 2, dlg.m_bSide ? mid.y - rise : mid.y + rise);
    m_nArcKind = dlg.m_nArcKind;
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

void CEllp3PtOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgThreePointArc dlg(m_pView);
    dlg.LoadText((UINT)m_nTextID);
    dlg.m_nArcKind = m_nArcKind;
    if (m_nStep != 0 || m_bTracking) {
        const CDPoint a = ToUser(m_pView, m_Pt[0]), b = ToUser(m_pView, m_Pt[1]),
                      c = ToUser(m_pView, m_Pt[2]);
        dlg.m_fX1 = (float)a.x, dlg.m_fY1 = (float)a.y;
        dlg.m_fX2 = (float)b.x, dlg.m_fY2 = (float)b.y;
        dlg.m_fX3 = (float)c.x, dlg.m_fY3 = (float)c.y;
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (m_nStep > 0 || m_bButtonDown)
        Erase(*this, m_pView);
    m_Pt[0] = ToPage(m_pView, dlg.m_fX1, dlg.m_fY1);
    m_Pt[1] = ToPage(m_pView, dlg.m_fX2, dlg.m_fY2);
    m_Pt[2] = ToPage(m_pView, dlg.m_fX3, dlg.m_fY3);
    m_nArcKind = dlg.m_nArcKind;
    // All three typed points must count. GetLastResult treats step 1 like step 0, where GetCircle
    // takes the first two points as a diameter, so the step has to be 2 before the hand-over.
    m_nStep = 2;
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

int CArc3PtOperator::SetInitParas() {
    return RunArcInit(m_pView, m_nArcKind);
}

void CPointOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgPointPos dlg(m_pView);
    // The tool has a single stage, so only a held button means that there is a point to prefill
    // and a preview to erase.
    if (m_bButtonDown) {
        const CDPoint u = ToUser(m_pView, m_Point);
        dlg.m_fX = (float)u.x;
        dlg.m_fY = (float)u.y;
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (m_bButtonDown)
        Erase(*this, m_pView);
    m_Point = ToPage(m_pView, dlg.m_fX, dlg.m_fY);
    HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

void CPolylineOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgPolylinePara dlg(m_pView);
    if (m_nStep > 0 || m_bButtonDown) {
        const CDPoint u = ToUser(m_pView, m_CurrPt);
        dlg.m_fX = (float)u.x;
        dlg.m_fY = (float)u.y;
    }
    if (dlg.DoModal() != IDOK)
        return;
    // The typed point is added the way a release adds one, with the segment kind that m_nCurrKind
    // holds. The first OnDraw takes the old preview off the screen by drawing it again, the second
    // shows the polyline with the new point.
    CClientDC dc(m_pView);
    if (m_nStep > 0)
        OnDraw(&dc);
    SaveUpData(ToPage(m_pView, dlg.m_fX, dlg.m_fY));
    OnDraw(&dc);
    ++m_nStep;
    EndTrack();
}
