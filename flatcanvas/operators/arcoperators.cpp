// Ellipse, elliptic arc and ring sector by centre.
//
// The half axes are kept as the gestures gave them (a first, b second); drawing and results use the
// normalised ellipse, whose major half axis is the larger of the two, turned a quarter further when b is
// the larger. The arc's ends are the points of that ellipse in the directions of the arc gesture's press
// and release points seen from the centre (GetEArcRealPoint); the ring sector takes them on its two
// circles, the outer radius being the larger half axis and the inner one the smaller.
#include "arcoperators.h"
#include "decimalword.h"
#include "dlgarcpara.h"
#include "dlgellipsepara.h"
#include "keyentry.h"
#include "previewpen.h"
#include "rectclip.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>

namespace {

// A quarter turn in radians, added by Normalise when the second half axis is the longer one.
constexpr double kQuarterTurn = 1.570796325;
constexpr double kDegree = 0.0174532925;      // radians
constexpr double kRadian = 57.29577957855229; // degrees
// The previews skip an arc or ring with a half axis shorter than this, and the ring's inner circle
// when the two radii differ by no more.
constexpr double kTiny = 0.00001;             // mm

using toolentry::SamePoint;

} // namespace

// ---- CEllpCenterOperator

CEllpCenterOperator::CEllpCenterOperator() : COperator(CString("DrawEllipCenterCursor")) {}
CEllpCenterOperator::CEllpCenterOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString("DrawEllipCenterCursor")) {}
CEllpCenterOperator::CEllpCenterOperator(const CString& name) : COperator(name) {}
CEllpCenterOperator::CEllpCenterOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : COperator(pView, nOperator, name) {}
CEllpCenterOperator::~CEllpCenterOperator() = default;

// Equal half axes count as a-major, so a circle gets no extra turn. With a = 10, b = 20 and no
// turn, the result is major 20, minor 10, angle 1.5708: b lies a quarter turn from a, so the long
// axis has to point that way. The fields stay as dragged, because the stages and the dialogs work
// on a and b.
void CEllpCenterOperator::Normalise(double& major, double& minor, double& angle) const {
    if (m_dA >= m_dB) {
        major = m_dA;
        minor = m_dB;
        angle = m_dAngle;
    } else {
        major = m_dB;
        minor = m_dA;
        angle = m_dAngle + kQuarterTurn;
    }
}

void CEllpCenterOperator::StartOperator() {
    COperator::StartOperator();
    m_dA = m_dB = m_dAngle = 0;
    m_nStep = 0;
}

// Only the press of stage 0 sets the centre. Later presses must leave it alone, since lengths and
// directions of the later stages are measured from it.
void CEllpCenterOperator::SaveDownData(CDPoint point) {
    if (m_nStep != 0)
        return;
    m_Centre = point;
    m_dA = m_dB = m_dAngle = 0;
}

// A stage changes just its own value, so a later drag cannot disturb an earlier one. Stage 1 uses
// the distance alone: a release at (3, 4) from the centre gives b = 5 whatever the turn. Stage 3
// falls through untouched and is left to the arc classes.
void CEllpCenterOperator::SaveUpData(CDPoint point) {
    const CDPoint d = point - m_Centre;
    if (m_nStep == 0) {
        m_dA = m_dB = d.GetLength();
        m_dAngle = 0;
        m_dReserved = 0;
    } else if (m_nStep == 1) {
        m_dB = d.GetLength();
    } else if (m_nStep == 2) {
        m_dAngle = std::atan2(d.y, d.x);
    }
}

// The call is virtual, so in the arc classes a mouse move also updates the end point and the
// direction, and the preview shows what a release at that point would store.
void CEllpCenterOperator::SaveMoveData(CDPoint point) {
    SaveUpData(point);
}

void CEllpCenterOperator::EndTrack() {
    COperator::EndTrack();
    ++m_nStep;
    // The count is already that of the next stage: with a rotate style the ellipse ends after a
    // and b (2), otherwise after the turn as well (3).
    if ((m_nRotateStyle && m_nStep == 2) || m_nStep >= 3)
        EndOperator(1);
}

// Acts in stages 1 and 2 only; in stage 0 there is no axis to copy yet, and stage 3 needs its own
// gesture.
void CEllpCenterOperator::NextStage(bool unturn) {
    if (m_nStep == 1) {
        m_dB = m_dA;
        m_dAngle = 0;
        m_bStepChanged = 1;
        m_nStep = 2;
    } else if (m_nStep == 2) {
        if (unturn)
            m_dAngle = 0;
        m_bStepChanged = 1;
        m_nStep = 3;
    }
}

// For the ellipse a right click in stage 1 or 2 also finishes the shape. From stage 1 NextStage
// gives 2 and the increment 3, so the result is a circle of radius a without a turn stage.
void CEllpCenterOperator::JumpTrack() {
    if (m_nStep == 0)
        return;
    NextStage(true);
    ++m_nStep;
    EndOperator(1);
}

void CEllpCenterOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep <= 0 && !m_bTracking))
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    double major, minor, angle;
    Normalise(major, minor, angle);
    m_pView->GetDrawOutput()->DrawEllipse(pDC, m_pView->GetClientPageRect(), m_Centre, major, minor, angle);
}

void CEllpCenterOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_ELLIPSE;
    double major, minor, angle;
    Normalise(major, minor, angle);
    rings.AddEllipse(m_Centre, major, minor, angle);
}

void CEllpCenterOperator::SetParas() {
    if (!m_pView)
        return;
    // A press still held in stage 0 counts as busy too, as the centre is known by then; otherwise
    // the dialog keeps its own starting values.
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgEllipsePara dlg(m_pView);
    if (busy) {
        const CDPoint c = toolentry::ToUser(m_pView, m_Centre);
        dlg.m_fCenterX = (float)c.x;
        dlg.m_fCenterY = (float)c.y;
        dlg.m_fHalfX = (float)m_dA;
        dlg.m_fHalfY = (float)m_dB;
    }
    if (dlg.DoModal() != IDOK)
        return;
    // Comes before the fields change, while they still describe the preview on screen.
    if (busy)
        toolentry::Erase(*this, m_pView);
    m_Centre = toolentry::ToPage(m_pView, dlg.m_fCenterX, dlg.m_fCenterY);
    m_dA = DecimalValue(dlg.m_fHalfX);
    m_dB = DecimalValue(dlg.m_fHalfY);
    toolentry::HandOver(*this, m_pView);
    // The typed shape is complete, so the gesture in hand is dropped and the next press starts
    // again at stage 0.
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

// ---- CArcCenterOperator

CArcCenterOperator::CArcCenterOperator() : CEllpCenterOperator(CString("DrawArcCenterCursor")) {}
CArcCenterOperator::CArcCenterOperator(CZoom2DView* pView, UINT nOperator)
    : CEllpCenterOperator(pView, nOperator, CString("DrawArcCenterCursor")) {}
CArcCenterOperator::CArcCenterOperator(const CString& name) : CEllpCenterOperator(name) {}
CArcCenterOperator::CArcCenterOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : CEllpCenterOperator(pView, nOperator, name) {}
CArcCenterOperator::~CArcCenterOperator() = default;

void CArcCenterOperator::DrawLine(CDC*, CDRect) {}

// Half axes and angle are parameters rather than the fields, so that the ring sector can ask for
// the same two directions on each of its circles.
void CArcCenterOperator::GetRealPoints(double a, double b, double angle, CDPoint& start, CDPoint& end) const {
    GetEArcRealPoint(start, m_Centre, a, b, angle, m_StartPt);
    GetEArcRealPoint(end, m_Centre, a, b, angle, m_EndPt);
}

bool CArcCenterOperator::CanPreview() const {
    return m_pView && (m_nStep > 0 || m_bTracking) && std::fabs(m_dA) >= kTiny && std::fabs(m_dB) >= kTiny;
}

void CArcCenterOperator::SaveDownData(CDPoint point) {
    CEllpCenterOperator::SaveDownData(point);
    // Both ends start at the press point, so the preview shows the whole ellipse until the mouse
    // reaches another direction.
    if (m_nStep == 3)
        m_StartPt = m_EndPt = point;
}

void CArcCenterOperator::SaveUpData(CDPoint point) {
    CEllpCenterOperator::SaveUpData(point);
    if (m_nStep == 3) {
        // Shift is read on moves as well as on release, so it can be pressed or let go during the
        // drag; its state at the release decides.
        m_nDirection = (m_nFlags & MK_SHIFT) ? 0 : 1;
        m_EndPt = point;
    }
}

// Calls COperator directly, because the ellipse's EndTrack would end the operator before the arc
// gesture. With a rotate style the end of stage 1 counts to 2 and JumpTrack takes it to 3, passing
// over the turn.
void CArcCenterOperator::EndTrack() {
    COperator::EndTrack();
    const int old = m_nStep++;
    if (m_nRotateStyle && old == 1)
        JumpTrack();
    if (m_nStep > 3)
        EndOperator(1);
}

// Unlike the ellipse, the arc goes on after a right click: stage 1 leads to 2 and stage 2 to 3,
// keeping the turn set so far. In stages 0 and 3 the click changes nothing.
void CArcCenterOperator::JumpTrack() {
    NextStage(false);
}

void CArcCenterOperator::OnDraw(CDC* pDC) {
    if (!CanPreview())
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    double major, minor, angle;
    Normalise(major, minor, angle);
    CDPoint rs, re;
    GetRealPoints(major, minor, angle, rs, re);
    if (m_nStep >= 3 && !SamePoint(rs, re)) {
        // The drawing call takes no direction, so a clockwise arc is drawn with its ends swapped.
        if (m_nDirection == 1)
            out->DrawEllipseArc(pDC, clip, m_Centre, major, minor, angle, rs, re);
        else
            out->DrawEllipseArc(pDC, clip, m_Centre, major, minor, angle, re, rs);
        if (m_nArcKind == 1) {
            out->DrawLine(pDC, clip, m_Centre, rs);
            out->DrawLine(pDC, clip, m_Centre, re);
        } else if (m_nArcKind == 2) {
            out->DrawLine(pDC, clip, rs, re);
        }
    } else {
        out->DrawEllipse(pDC, clip, m_Centre, major, minor, angle);
    }
}

void CArcCenterOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = m_nArcKind == 0 ? GRAPH_ARC : m_nArcKind == 1 ? GRAPH_ARC_SECTOR : GRAPH_ARC_CHORD;
    double major, minor, angle;
    Normalise(major, minor, angle);
    CDPoint rs, re;
    GetRealPoints(major, minor, angle, rs, re);
    // The ends go in as start and end even for a clockwise arc; here the direction is passed along
    // instead of swapping them.
    rings.AddArc(kind, m_Centre, major, minor, angle, rs, re, m_nDirection);
}

int CArcCenterOperator::SetInitParas() {
    CDlgArcInit dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_nArcKind = dlg.m_nArcKind;
    return 1;
}

void CArcCenterOperator::SetParas() {
    if (!m_pView)
        return;
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgArcCenterPara dlg(m_pView);
    dlg.m_nArcKind = m_nArcKind;
    if (busy) {
        const CDPoint c = toolentry::ToUser(m_pView, m_Centre);
        dlg.m_fCenterX = (float)c.x;
        dlg.m_fCenterY = (float)c.y;
        dlg.m_fHalfX = (float)m_dA;
        dlg.m_fHalfY = (float)m_dB;
        // Only during the arc gesture do the two points belong to this shape, so earlier the
        // dialog keeps its own angles. The sign is turned because the dialog counts angles against
        // the page's: a start point straight along +y gives 90 from atan2 and is shown as -90.
        if (m_nStep >= 3 && m_bButtonDown) {
            dlg.m_fStartAngle = (float)-(std::atan2(m_StartPt.y - m_Centre.y, m_StartPt.x - m_Centre.x) * kRadian);
            dlg.m_fEndAngle = (float)-(std::atan2(m_EndPt.y - m_Centre.y, m_EndPt.x - m_Centre.x) * kRadian);
            dlg.m_bDirection = m_nDirection == 0 ? 1 : 0;
        }
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (busy)
        toolentry::Erase(*this, m_pView);
    m_Centre = toolentry::ToPage(m_pView, dlg.m_fCenterX, dlg.m_fCenterY);
    m_nArcKind = dlg.m_nArcKind;
    m_nDirection = dlg.m_bDirection ? 0 : 1;
    m_dA = DecimalValue(dlg.m_fHalfX);
    m_dB = DecimalValue(dlg.m_fHalfY);
    const double ts = -DecimalValue(dlg.m_fStartAngle) * kDegree,
                 te = -DecimalValue(dlg.m_fEndAngle) * kDegree;
    // Only the direction from the centre counts, so distance a will do even where the point lies
    // off the ellipse. It needs the new centre and a, set above. A typed 90 gives the point (0,
    // -a) from the centre.
    m_StartPt = m_Centre + CDPoint(std::cos(ts), std::sin(ts)) * m_dA;
    m_EndPt = m_Centre + CDPoint(std::cos(te), std::sin(te)) * m_dA;
    toolentry::HandOver(*this, m_pView);
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
}

// ---- CFanArcCenterOperator

CFanArcCenterOperator::CFanArcCenterOperator() : CArcCenterOperator(CString("DrawFanArcCenterCursor")) {
    // Not one of the kinds 0 to 2. The ring sector's own drawing and result do not read it, but
    // the inherited SetParas passes it to its dialog.
    m_nArcKind = -1;
}
CFanArcCenterOperator::CFanArcCenterOperator(CZoom2DView* pView, UINT nOperator)
    : CArcCenterOperator(pView, nOperator, CString("DrawFanArcCenterCursor")) {
    m_nArcKind = -1;
}
CFanArcCenterOperator::~CFanArcCenterOperator() = default;

// The radii may be dragged in either order: 10 and then 25 gives outer 25 and inner 10.
double CFanArcCenterOperator::OuterRadius() const {
    return std::max(m_dA, m_dB);
}
double CFanArcCenterOperator::InnerRadius() const {
    return std::min(m_dA, m_dB);
}

void CFanArcCenterOperator::JumpTrack() {
    // Noted before the base call, which moves the stage on to 2 and sets b to a. A first radius of
    // 40 then gives an inner one of 20. When EndTrack skips the turn the stage is already 2, so
    // the dragged inner radius is kept.
    const bool secondRadius = m_nStep == 1;
    CArcCenterOperator::JumpTrack();
    if (secondRadius)
        m_dB = m_dA * 0.5; // the inner radius becomes half the outer
}

void CFanArcCenterOperator::OnDraw(CDC* pDC) {
    if (!CanPreview())
        return;
    CPreviewPen pen(pDC, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    const double R = OuterRadius(), r = InnerRadius();
    CDPoint ors, ore, irs, ire;
    // Circles have no turn, so the angle is 0 here and in the result, whatever stage 2 stored.
    GetRealPoints(R, R, 0, ors, ore);
    GetRealPoints(r, r, 0, irs, ire);
    if (m_nStep <= 2 || SamePoint(ors, ore)) {
        out->DrawEllipse(pDC, clip, m_Centre, R, R, 0);
        if (std::fabs(R - r) > kTiny)
            out->DrawEllipse(pDC, clip, m_Centre, r, r, 0);
        return;
    }
    if (m_nDirection == 1) {
        out->DrawEllipseArc(pDC, clip, m_Centre, R, R, 0, ors, ore);
        out->DrawEllipseArc(pDC, clip, m_Centre, r, r, 0, irs, ire);
    } else {
        out->DrawEllipseArc(pDC, clip, m_Centre, R, R, 0, ore, ors);
        out->DrawEllipseArc(pDC, clip, m_Centre, r, r, 0, ire, irs);
    }
    // Both circles' points lie in the same direction from the centre, so these closing sides run
    // along radii.
    out->DrawLine(pDC, clip, ors, irs);
    out->DrawLine(pDC, clip, ore, ire);
}

void CFanArcCenterOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_ARC;
    const double R = OuterRadius(), r = InnerRadius();
    CDPoint ors, ore;
    GetRealPoints(R, R, 0, ors, ore);
    // Only the outer ends are handed over, together with both radii.
    rings.AddFan(GRAPH_ARC, m_Centre, R, r, 0, ors, ore, m_nDirection);
}
