/*
 * Ends a cut gesture by erasing the preview and asking the view to cut the selection by the shape
 * in hand, and turns a split gesture into a set of closed rings for the view to split by. The
 * split tools share one path: the press stores the selection rectangle, moves shift the reference
 * point m_EndPt, and GetSuitableRing builds the pattern from these and the dialog's values. OnDraw
 * and EndOperator both call GetSuitableRing, so the preview and the final split come from the same
 * calculation. Angles are held in radians, and the dialogs' degrees are converted on entry.
 */
#include "cutoperators.h"
#include "decimalword.h"
#include "dlgellipsepara.h"
#include "dlgrectpara.h"
#include "dlgsplittrans.h"
#include "previewpen.h"
#include "quarterturn.h"
#include "drawoutput.h"
#include "ringarray.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.570796325;
constexpr double kDegree = 0.017453292500000002;
// Falls short of two pi by less than 0.00000001, far inside the kTiny margin used when sectors are
// compared with the end of the turn.
constexpr double kFullTurn = 6.2831853;
// Serves as an angle in radians for the sectors and as a length for the circles.
constexpr double kTiny = 0.00001;

// Erases the preview of the shape in hand.
void Erase(COperator& tool, CZoom2DView* view) {
    // The second drawing of the same picture takes it off the screen, so this has to run while the
    // tool still holds the points and step of the last drawing.
    CClientDC dc(view);
    tool.OnDraw(&dc);
}

tagFIGURE Line(CDPoint a, CDPoint b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[3] = b;
    return f;
}

// A circular arc from a to b about centre (centre and focus the same point).
tagFIGURE Arc(CDPoint a, CDPoint centre, CDPoint b, int dir) {
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[0] = a;
    f.pt[1] = centre;
    f.pt[2] = centre;
    f.pt[3] = b;
    f.flag = dir;
    return f;
}

// Counter-clockwise by the angle; the strips of an upright split (a quarter turn) stay exactly upright.
CDPoint Turn(CDPoint p, double angle) {
    // The point (1, 0) turned by a quarter gives c = 0 and s = 1, hence (0, 1).
    double c, s;
    GetTurnCosSin(angle, c, s);
    return CDPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

} // namespace

// ---- cut tools

CLineCutOperator::CLineCutOperator() = default;
CLineCutOperator::CLineCutOperator(CZoom2DView* pView, UINT nOperator) : CLineOperator(pView, nOperator) {}
CLineCutOperator::~CLineCutOperator() = default;

void CLineCutOperator::EndOperator(int) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    // The erase comes before m_nStep is cleared, while the shape is still as it was drawn. With
    // the button still down the shape is dropped: it is erased and no cut follows.
    Erase(*this, m_pView);
    if (!m_bButtonDown)
        m_pView->CutSelByLine(m_StartPt, m_EndPt);
    m_nStep = 0;
}

CRectCutOperator::CRectCutOperator() {
    SetRotateStyle(0);
}
CRectCutOperator::CRectCutOperator(CZoom2DView* pView, UINT nOperator) : CRectOperator(pView, nOperator) {
    SetRotateStyle(0);
}
CRectCutOperator::~CRectCutOperator() = default;

void CRectCutOperator::EndOperator(int) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    Erase(*this, m_pView);
    if (!m_bButtonDown)
        m_pView->CutSelByRect(m_FirstPt, m_SecondPt, m_dAngle);
    m_nStep = 0;
}

void CRectCutOperator::SetParas() {
    if (!m_pView)
        return;
    CDlgRectPara dlg(m_pView);
    if (!RunRectDialog(dlg))
        return;
    // The typed rectangle is cut at once, with no drag to finish, so the gesture state is cleared
    // before the view is called. A dialog that is not confirmed returns above and leaves a drag in
    // hand as it was.
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
    m_pView->CutSelByRect(m_FirstPt, m_SecondPt, m_dAngle);
}

CEllipseCutOperator::CEllipseCutOperator() {
    SetRotateStyle(0);
}
CEllipseCutOperator::CEllipseCutOperator(CZoom2DView* pView, UINT nOperator)
    : CEllipseRectOperator(pView, nOperator) {
    SetRotateStyle(0);
}
CEllipseCutOperator::~CEllipseCutOperator() = default;

void CEllipseCutOperator::CutByEllipse() {
    // The view takes the larger half axis first, so a tall ellipse is passed with its axes swapped
    // and a quarter turn added. Corners (0, 0) and (4, 10) give a = 2 and b = 5, passed as 5, 2
    // and m_dAngle + kHalfPi. A circle takes the second branch too, where the extra turn does not
    // alter its outline.
    const CDPoint centre = Centre();
    const double a = std::fabs(m_FirstPt.x - m_SecondPt.x) / 2;
    const double b = std::fabs(m_FirstPt.y - m_SecondPt.y) / 2;
    if (a > b)
        m_pView->CutSelByEllipse(centre, a, b, m_dAngle);
    else
        m_pView->CutSelByEllipse(centre, b, a, m_dAngle + kHalfPi);
}

void CEllipseCutOperator::EndOperator(int) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    Erase(*this, m_pView);
    if (!m_bButtonDown)
        CutByEllipse();
    m_nStep = 0;
}

void CEllipseCutOperator::SetParas() {
    if (!m_pView)
        return;
    // A shape in hand fills the dialog, its centre in user coordinates; otherwise the dialog keeps
    // its own starting values. The half sizes are plain lengths and are not converted either way.
    const bool busy = m_nStep > 0 || m_bButtonDown;
    CDlgEllipsePara dlg(m_pView);
    if (busy) {
        CDPoint centre = Centre();
        const CDPoint c = m_pView->PPtoUP(centre);
        dlg.m_fCenterX = (float)c.x;
        dlg.m_fCenterY = (float)c.y;
        dlg.m_fHalfX = (float)(Width() / 2);
        dlg.m_fHalfY = (float)(Height() / 2);
    }
    if (dlg.DoModal() != IDOK)
        return;
    // The old preview has to go before the corners below are overwritten, or it could no longer be
    // drawn over itself.
    if (busy)
        Erase(*this, m_pView);
    CDPoint user(DecimalValue(dlg.m_fCenterX), DecimalValue(dlg.m_fCenterY)); // the decimals typed
    const CDPoint c = m_pView->UPtoPP(user);
    const CDPoint half(DecimalValue(dlg.m_fHalfX), DecimalValue(dlg.m_fHalfY));
    // The corners are rebuilt round the centre so that CutByEllipse finds the typed half sizes
    // again: centre (10, 10) with halves 3 and 5 gives (7, 5) and (13, 15). The angle is zeroed
    // because the typed halves lie along the page axes.
    m_FirstPt = c - half;
    m_SecondPt = c + half;
    m_dAngle = 0;
    m_bTracking = m_bButtonDown = 0;
    m_nStep = 0;
    CutByEllipse();
}

// ---- split tools

CSplitOperator::CSplitOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : CLineOperator(pView, nOperator, name) {}
CSplitOperator::~CSplitOperator() = default;

void CSplitOperator::StartOperator() {
    COperator::StartOperator();
    m_nStep = 0;
}

// The selection rectangle is read once, at the press, and sizes the pattern for the whole drag.
// Equal start and end points keep OnDraw from drawing until the pointer moves.
void CSplitOperator::SaveDownData(CDPoint point) {
    m_EndPt = point;
    m_StartPt = m_EndPt;
    if (m_pView)
        m_pView->GetSlctRect(m_SlctRect);
}

void CSplitOperator::SaveMoveData(CDPoint point) {
    if (point == m_EndPt) {
        m_StartPt = m_EndPt = point;
    } else {
        m_StartPt = m_EndPt;
        m_EndPt = point;
    }
}

void CSplitOperator::SaveUpData(CDPoint point) {
    SaveMoveData(point);
}

// A circle of this radius about the reference point encloses the whole selection. For a selection
// from (0, 0) to (4, 3) and a reference point at (0, 0) it is 5.
double CSplitOperator::FarthestCorner() const {
    const CDPoint corners[4] = {
        CDPoint(m_SlctRect.left, m_SlctRect.top), CDPoint(m_SlctRect.right, m_SlctRect.top),
        CDPoint(m_SlctRect.right, m_SlctRect.bottom), CDPoint(m_SlctRect.left, m_SlctRect.bottom)};
    double r = 0;
    for (const CDPoint& c : corners)
        r = std::max(r, std::hypot(c.x - m_EndPt.x, c.y - m_EndPt.y));
    return r;
}

void CSplitOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown) || m_StartPt == m_EndPt)
        return;
    CRingArray rings;
    GetSuitableRing(rings);
    CXorPen pen(pDC, PS_DASH, m_clrNeutral);
    m_pView->GetDrawOutput()->DrawRing(pDC, m_pView->GetClientPageRect(), rings);
}

// m_bTrackDone marks a finished drag. Clearing it after the split keeps a second call from
// splitting by the same pattern again.
void CSplitOperator::EndOperator(int) {
    if (!m_pView || !m_bTrackDone)
        return;
    CRingArray rings;
    GetSuitableRing(rings);
    m_pView->SplitSlctEle(rings);
    m_bTrackDone = 0;
    m_nStep = 0;
}

// Parallel strips.
CPalSplitOperator::CPalSplitOperator() : CPalSplitOperator(nullptr, 0) {}
CPalSplitOperator::CPalSplitOperator(CZoom2DView* pView, UINT nOperator)
    : CSplitOperator(pView, nOperator, CString("SPLITPALLINE")) {}
CPalSplitOperator::~CPalSplitOperator() = default;

int CPalSplitOperator::SetInitParas() {
    CDlgPalSplit dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    // Direction 0 runs the strips along x, 1 stands them upright, and other values use the typed
    // degrees.
    m_dAngle = dlg.m_nDirection == 0   ? 0
               : dlg.m_nDirection == 1 ? 90 * kDegree
                                       : DecimalValue(dlg.m_fAngle) * kDegree;
    m_dWidth = DecimalValue(dlg.m_fWidth);
    m_dGap = DecimalValue(dlg.m_fGap);
    return 1;
}

void CPalSplitOperator::GetRealFigArray(CFigureArray& figures, CDRect rect, CDPoint origin, double angle) {
    const CDPoint c[4] = {CDPoint(rect.left, rect.top), CDPoint(rect.right, rect.top),
                          CDPoint(rect.right, rect.bottom), CDPoint(rect.left, rect.bottom)};
    CDPoint p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = Turn(c[k], angle) + origin;
    figures.RemoveAll();
    for (int k = 0; k < 4; ++k)
        figures.Add(Line(p[k], p[(k + 1) % 4]));
}

// Appends to rings without clearing it, so the caller passes an empty array. The selection's
// corners are turned back by the strip angle about the reference point, which makes the strips
// level there; their extent then gives the strip length and how many strips are needed. The
// negated tests below also reject values that are not numbers.
void CPalSplitOperator::GetSuitableRing(CRingArray& rings) {
    // A strip width or gap that is not positive would never move the strips on.
    if (!(m_dWidth > 0) || !(m_dGap > 0))
        return;
    const CDPoint corners[4] = {
        CDPoint(m_SlctRect.left, m_SlctRect.top), CDPoint(m_SlctRect.right, m_SlctRect.top),
        CDPoint(m_SlctRect.right, m_SlctRect.bottom), CDPoint(m_SlctRect.left, m_SlctRect.bottom)};
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const CDPoint& c : corners) {
        const CDPoint t = Turn(c - m_EndPt, -m_dAngle);
        minX = std::min(minX, t.x);
        maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y);
        maxY = std::max(maxY, t.y);
    }
    // Width 12 and gap 6 give a step of 18. With the selection reaching from -30 to 20 the lower
    // edges are -6, then 12 upwards, then -24 and -42 downwards; the last strip just touches -30.
    const double step = m_dWidth + m_dGap;
    CFigureArray figs;
    auto add = [&](double low) {
        CDRect strip(minX, low, maxX, low + m_dWidth);
        GetRealFigArray(figs, strip, m_EndPt, m_dAngle);
        rings.AddNewRing(figs);
    };
    // The middle strip is centred on the reference point and is added even when that point lies
    // away from the selection.
    add(-m_dWidth / 2);
    for (double low = -m_dWidth / 2 + step; low <= maxY; low += step)
        add(low);
    for (double low = -m_dWidth / 2 - step; low + m_dWidth >= minY; low -= step)
        add(low);
}

// Sectors round a centre.
CRaySplitOperator::CRaySplitOperator() : CRaySplitOperator(nullptr, 0) {}
CRaySplitOperator::CRaySplitOperator(CZoom2DView* pView, UINT nOperator)
    : CSplitOperator(pView, nOperator, CString("SPLITRAYS")) {}
CRaySplitOperator::~CRaySplitOperator() = default;

int CRaySplitOperator::SetInitParas() {
    CDlgRaySplit dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_dStart = DecimalValue(dlg.m_fStart) * kDegree;
    m_dSector = DecimalValue(dlg.m_fSector) * kDegree;
    m_dGap = DecimalValue(dlg.m_fGap) * kDegree;
    return 1;
}

void CRaySplitOperator::GetSuitableRing(CRingArray& rings) {
    rings.RemoveAll();
    const double s = m_dSector, d = m_dGap;
    // No pattern for a sector of about 0 or a gap that turns the sectors back.
    if (std::fabs(s) < kTiny || (s > 0 ? s + d <= 0 : s + d >= 0))
        return;
    // With this radius the arcs pass through or beyond the farthest corner of the selection.
    const double R = FarthestCorner();
    const int dir = s > 0 ? 1 : 0;
    const double end = s > 0 ? m_dStart + kFullTurn : m_dStart - kFullTurn;
    const CDPoint P = m_EndPt;
    CFigureArray figs;
    // A sector that would reach or pass the full turn ends the loop before it is added, so the
    // first sector is never overlapped from behind by a last one. Sectors of 10 degrees with gaps
    // of 5 end at 10, 25 and so on to 355, which makes 24. A single sector of a full turn or more
    // gives no rings.
    for (double t = m_dStart;;) {
        const CDPoint a = P + CDPoint(R * std::cos(t), R * std::sin(t));
        const CDPoint b = P + CDPoint(R * std::cos(t + s), R * std::sin(t + s));
        t += s;
        if (s > 0 ? t >= end - kTiny : t <= end + kTiny)
            break;
        figs.RemoveAll();
        figs.Add(Line(P, a));
        figs.Add(Arc(a, P, b, dir));
        figs.Add(Line(b, P));
        rings.AddNewRing(figs);
        t += d;
    }
}

// Concentric circles.
CRingSplitOperator::CRingSplitOperator() : CRingSplitOperator(nullptr, 0) {}
CRingSplitOperator::CRingSplitOperator(CZoom2DView* pView, UINT nOperator)
    : CSplitOperator(pView, nOperator, CString("SPLITMULTICIRCLE")) {}
CRingSplitOperator::~CRingSplitOperator() = default;

int CRingSplitOperator::SetInitParas() {
    CDlgRingSplit dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_dStartRadius = DecimalValue(dlg.m_fFirst);
    m_dDistance = DecimalValue(dlg.m_fGap);
    m_dWidth = DecimalValue(dlg.m_fWidth);
    m_bEven = dlg.m_bFlag;
    return 1;
}

void CRingSplitOperator::GetSuitableRing(CRingArray& rings) {
    const double Rmax = FarthestCorner();
    if (Rmax < m_dStartRadius)
        return;
    rings.RemoveAll();
    // The raised values are stored in the members and stay for later calls. Without a positive
    // width and distance the radius might stop growing and the loop below would not end.
    if (m_dDistance < kTiny)
        m_dDistance = 0.01;
    if (m_dWidth < kTiny)
        m_dWidth = 0.01;
    // A start radius of about 0 would give a circle without size, so the first circle takes the
    // distance instead.
    double r = m_dStartRadius < kTiny ? m_dDistance : m_dStartRadius;
    const CDPoint P = m_EndPt;
    CFigureArray figs;
    for (int n = 1;; ++n) {
        const CDPoint east = P + CDPoint(r, 0), west = P - CDPoint(r, 0);
        figs.RemoveAll();
        figs.Add(Arc(east, P, west, 1));
        figs.Add(Arc(west, P, east, 1));
        rings.AddNewRing(figs);
        // Radii grow by width and distance in turn: 0.8, 1.0, 1.4, 1.6, 2.0 with the default
        // values. The loop stops at the first circle beyond Rmax whose number has the parity
        // m_bEven asks for. With Rmax = 1.5 that is the fourth circle (1.6) when m_bEven is set
        // and the fifth (2.0) when it is 0.
        if (r > Rmax && (n % 2 == 0) == (m_bEven != 0))
            break;
        r += (n % 2 == 1) ? m_dWidth : m_dDistance;
    }
}
