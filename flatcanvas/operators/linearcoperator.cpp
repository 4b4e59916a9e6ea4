// The line and arc tool.
//
// Each release appends one figure from the last point: a line, an arc through the last point, the
// gesture's press point and the release point, or an arc tangent to the previous figure. The tangent
// arc's centre lies on the normal of the previous figure at its end and on the perpendicular bisector
// of the new chord; when the two do not meet (the end lies on the previous tangent) the chord's midpoint
// serves. The arc then turns towards the side of the previous tangent on which its centre lies.
//
// The band finishes (arrow styles 2 and 3) take the outline of a band of the line width around the open
// path and unite it with the closed head.
#include "linearcoperator.h"
#include "decimalword.h"
#include "dlgarcpara.h"
#include "dlgpointpos.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "keyentry.h"
#include "polyrelation.h"
#include "previewpen.h"
#include "shapemerge.h"
#include "zoom2dview.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kTiny = 0.00001; // mm
constexpr UINT kArcCaption = 49003;

using toolentry::SamePoint;

// The vector turned by +90 degrees.
CDPoint Rot(CDPoint v) {
    return CDPoint(-v.y, v.x);
}

// The vector divided by its length when that is measurable.
CDPoint Unit(CDPoint v) {
    const double l = v.GetLength();
    return l > kTiny ? CDPoint(v.x / l, v.y / l) : v;
}

tagFIGURE Arc(CDPoint start, CDPoint centre, CDPoint end, int direction) {
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[0] = start;
    f.pt[1] = f.pt[2] = centre;
    f.pt[3] = end;
    f.flag = direction;
    return f;
}

// The direction in which the figure leaves its end point.
CDPoint EndDirection(const tagFIGURE& f) {
    if (f.type != FIG_EARC)
        return f.pt[3] - f.pt[0];
    const CDPoint v = f.pt[3] - f.pt[1];
    return f.flag ? Rot(v) : CDPoint(v.y, -v.x);
}

// The circle through the three points and whether the middle one lies on the counter-clockwise arc
// from the first to the last; FALSE for points on one line.
BOOL ThreePointArc(CDPoint first, CDPoint middle, CDPoint last, CDPoint& centre, double& radius, int& direction) {
    const CDPoint pass[3] = {first, middle, last};
    if (!GetCircleCenterbyPassPoints(pass, centre, radius))
        return FALSE;
    direction = IsRealInterPointOfCircleLine(middle, centre, radius, first, last, 1) ? 1 : 0;
    return TRUE;
}

void AddPolygonRing(CRingArray& rings, std::initializer_list<CDPoint> corners) {
    CDPointArray points;
    for (const CDPoint& p : corners)
        points.Add(p);
    rings.AddPolygon(points);
}

} // namespace

CLineArcOperator::CLineArcOperator() : COperator(CString(LINEARC_OPERATOR_NAME)) {}
CLineArcOperator::CLineArcOperator(CZoom2DView* pView, UINT nOperator)
    : COperator(pView, nOperator, CString(LINEARC_OPERATOR_NAME)) {}
CLineArcOperator::~CLineArcOperator() = default;

void CLineArcOperator::StartOperator() {
    COperator::StartOperator();
    m_Figures.RemoveAll();
    m_bFirstPoint = 1;
    m_nStep = 0;
}

int CLineArcOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    return 0;
}

int CLineArcOperator::GetContextSubMenuIndex(int& menuChoice) {
    menuChoice = 0;
    return 0;
}

int CLineArcOperator::SetDrawStyle(int code) {
    switch (code) {
    case -1:
    case 0:
    case 1:
    case 2:
        m_nDrawStyle = code;
        return 0;
    case 3:
        if (m_bFirstPoint) {
            m_nDrawStyle = 2;
        } else {
            m_nDrawStyle = 3;
            m_bMidPending = 1;
        }
        return 0;
    case 4:
        m_nDrawStyle = m_bFirstPoint ? 2 : 4;
        return 0;
    case LINEARC_CLOSE:
        if (m_Figures.GetSizes() == 0) {
            m_bClose = 0;
            return 0;
        }
        m_bClose = 1;
        {
            const CDPoint first = m_Figures.GetAt(0).pt[0];
            m_Figures.Add(LineFigure(m_EndPt, first));
            m_nDrawStyle = 2;
            m_LastPt = m_EndPt;
            m_CurrPt = first;
        }
        return 1;
    case LINEARC_OPEN:
        m_bClose = 0;
        return 0;
    case LINEARC_ARROW: {
        CDlgLineArcStyle dlg(m_pView);
        if (dlg.DoModal() != IDOK)
            return 0;
        m_nArrowStyle = dlg.m_nStyle;
        m_fArrowLength = dlg.m_fHeadLength;
        m_fArrowWidth = dlg.m_fHeadWidth;
        m_fBarbSetBack = dlg.m_fBarbDepth;
        m_fLineWidth = dlg.m_fShaftWidth;
        return 1;
    }
    default:
        return code >= LINEARC_FINISH ? 1 : 0;
    }
}

void CLineArcOperator::Constrain(CDPoint& p) const {
    if (m_nDrawStyle == 0)
        p.y = m_LastPt.y;
    else if (m_nDrawStyle == 1)
        p.x = m_LastPt.x;
}

void CLineArcOperator::SaveDownData(CDPoint point) {
    ++m_nStep;
    if (m_bFirstPoint) {
        m_CurrPt = m_EndPt = m_LastPt = point;
        if (m_nDrawStyle == 4)
            m_nDrawStyle = 3;
        if (m_nDrawStyle == 3)
            m_bMidPending = 1;
        return;
    }
    // The press may change the arc in hand (its middle point): the preview is redrawn around it.
    CClientDC dc(m_pView);
    OnDraw(&dc);
    m_EndPt = point;
    Constrain(m_EndPt);
    m_MidPt = point;
    m_bMidPending = 0;
    OnDraw(&dc);
}

void CLineArcOperator::SaveMoveData(CDPoint point) {
    m_CurrPt = point;
    if (m_bFirstPoint && m_nDrawStyle == -1) {
        if (std::fabs(point.x - m_LastPt.x) > std::fabs(point.y - m_LastPt.y))
            m_CurrPt.y = m_LastPt.y;
        else
            m_CurrPt.x = m_LastPt.x;
    } else {
        Constrain(m_CurrPt);
    }
}

tagFIGURE CLineArcOperator::GetTangentArc(const tagFIGURE& previous, CDPoint e) {
    const CDPoint s = previous.pt[3];
    const CDPoint n = previous.type == FIG_EARC ? previous.pt[1] : s + Rot(previous.pt[3] - previous.pt[0]);
    const CDPoint m = (s + e) * 0.5;
    const CDPoint b = m + Rot(s - e);
    CIntersectPointArray meet;
    const CDPoint c = GetPointsofLineLineIntersect(meet, s, n, m, b) > 0 ? meet[0].point : m;
    const CDPoint t = Unit(EndDirection(previous));
    const CDPoint u = Unit(Rot(s - c));
    int direction = std::fabs(t.x * u.y - t.y * u.x) < kTiny ? 1 : 0;
    double la, lb, lc;
    GetLineEquation(s, s + t, la, lb, lc);
    const CDPoint left = s + Rot(t);
    if ((la * c.x + lb * c.y - lc) * (la * left.x + lb * left.y - lc) < 0)
        direction = !direction;
    return Arc(s, c, e, direction);
}

tagFIGURE CLineArcOperator::GetSegment(CDPoint e) const {
    if (m_nDrawStyle == 3) {
        CDPoint centre;
        double radius = 0;
        int direction = 1;
        if (ThreePointArc(m_LastPt, m_MidPt, e, centre, radius, direction))
            return Arc(m_LastPt, centre, e, direction);
    } else if (m_nDrawStyle == 4 && m_Figures.GetSizes() > 0) {
        return GetTangentArc(m_Figures.GetAt(m_Figures.GetSizes() - 1), e);
    }
    return LineFigure(m_LastPt, e);
}

void CLineArcOperator::SaveUpData(CDPoint point) {
    m_EndPt = point;
    if (m_bFirstPoint) {
        if (m_nDrawStyle == -1)
            m_nDrawStyle = std::fabs(m_EndPt.x - m_LastPt.x) > std::fabs(m_EndPt.y - m_LastPt.y) ? 0 : 1;
        m_bFirstPoint = 0;
    }
    Constrain(m_EndPt);
    // Without a previous figure the tangent style has nothing to be tangent to: it draws a free line.
    if (m_nDrawStyle < 3 || (m_nDrawStyle == 4 && m_Figures.GetSizes() == 0)) {
        if (!SamePoint(m_EndPt, m_LastPt))
            m_Figures.Add(LineFigure(m_LastPt, m_EndPt));
        m_CurrPt = m_LastPt = m_EndPt;
    } else if (m_nDrawStyle == 4 || !m_bMidPending) {
        m_Figures.Add(GetSegment(m_EndPt));
        m_CurrPt = m_LastPt = m_EndPt;
    }
    if (m_bMidPending) {
        m_MidPt = m_EndPt;
        m_bMidPending = 0;
        return;
    }
    if (m_nDrawStyle < 2)
        m_nDrawStyle = m_nDrawStyle == -1 ? 2 : 1 - m_nDrawStyle;
}

void CLineArcOperator::OnDraw(CDC* pDC) {
    if (!m_pView || (m_nStep == 0 && !m_bButtonDown))
        return;
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = toolentry::PreviewClip(m_pView, pDC);
    CPreviewPen pen(pDC, m_clrNeutral);
    for (int i = 0; i < m_Figures.GetSizes(); ++i) {
        const tagFIGURE f = m_Figures.GetAt(i);
        if (f.type == FIG_LINE) {
            out->DrawLine(pDC, clip, f.pt[0], f.pt[3]);
        } else {
            out->DrawFigure(pDC, clip, f);
            out->DrawOut(pDC);
        }
    }
    if (m_nDrawStyle < 3) {
        out->DrawLine(pDC, clip, m_LastPt, m_CurrPt);
    } else if (m_nDrawStyle == 3) {
        CDPoint centre;
        double radius = 0;
        int direction = 1;
        if (!m_bMidPending && !SamePoint(m_CurrPt, m_LastPt)) {
            out->DrawPoint(pDC, clip, m_MidPt);
            if (!ThreePointArc(m_LastPt, m_MidPt, m_CurrPt, centre, radius, direction))
                out->DrawLine(pDC, clip, m_LastPt, m_CurrPt); // points on one line give a line
            else if (direction)
                out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, m_LastPt, m_CurrPt);
            else
                out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, m_CurrPt, m_LastPt);
        } else {
            centre = (m_LastPt + m_CurrPt) * 0.5;
            radius = (centre - m_LastPt).GetLength();
            out->DrawEllipseArc(pDC, clip, centre, radius, radius, 0, m_LastPt, m_CurrPt);
        }
    } else {
        const tagFIGURE f = GetSegment(m_CurrPt);
        out->DrawFigure(pDC, clip, f);
        out->DrawOut(pDC);
    }
}

void CLineArcOperator::AddArrowRings(CRingArray& rings) {
    const tagFIGURE last = m_Figures.GetAt(m_Figures.GetSizes() - 1);
    const CDPoint p = last.pt[3];
    const CDPoint d = EndDirection(last);
    const CDPoint u = Unit(d), n = Unit(Rot(d));
    // The head's sizes and the line width as the decimals typed.
    const double length = DecimalValue(m_fArrowLength), width = DecimalValue(m_fArrowWidth);
    const double lineWidth = DecimalValue(m_fLineWidth), setBack = DecimalValue(m_fBarbSetBack);
    const CDPoint a = u * length;
    const CDPoint h = n * (width / 2.0);
    if (m_nArrowStyle != 2 && m_nArrowStyle != 3) {
        // The plain path; an open head follows it for style 1.
        rings.AddNewRing(m_Figures);
        if (m_nArrowStyle == 1) {
            CDPointArray head;
            head.Add(p - a + h);
            head.Add(p);
            head.Add(p - a - h);
            rings.AddPolyline(head);
        }
        return;
    }
    CRingArray path, band, head;
    path.AddNewPureRing(m_Figures);
    GetBorderData(nullptr, band, path, lineWidth, 0, 1);
    if (m_nArrowStyle == 2) {
        AddPolygonRing(head, {p + h, p + a, p - h});
    } else {
        const CDPoint k = p - u * setBack;
        const CDPoint w = n * (lineWidth / 2.0);
        AddPolygonRing(head, {k + h, p + u * length, k - h, p - w, p + w});
    }
    rings.RemoveAll();
    CCalcPolyRelation relation;
    relation.SetInitPolygon(band, head);
    relation.PrepareData();
    relation.GetCombineRing(rings);
}

void CLineArcOperator::GetLastResult(CRingArray& rings, int& kind) {
    kind = GRAPH_LINEARC;
    if (m_Figures.GetSizes() > 0)
        AddArrowRings(rings);
    m_nStep = 0;
    m_Figures.RemoveAll();
    m_bClose = 0;
    m_nDrawStyle = 2;
    m_bFirstPoint = 1;
    m_nArrowStyle = -1;
}

void CLineArcOperator::SetParas() {
    if (!m_pView)
        return;
    CDPoint released;
    if (m_nDrawStyle == 3 || m_bFirstPoint) {
        CDlgThreePointArc dlg(m_pView);
        const bool arc = m_nDrawStyle == 3;
        if (arc)
            dlg.LoadText(kArcCaption);
        else
            dlg.SetLineArcMode();
        if (!m_bFirstPoint) {
            const CDPoint a = toolentry::ToUser(m_pView, m_LastPt), b = toolentry::ToUser(m_pView, m_MidPt),
                          c = toolentry::ToUser(m_pView, m_CurrPt);
            dlg.m_fX1 = (float)a.x, dlg.m_fY1 = (float)a.y;
            dlg.m_fX2 = (float)b.x, dlg.m_fY2 = (float)b.y;
            dlg.m_fX3 = (float)c.x, dlg.m_fY3 = (float)c.y;
        }
        if (dlg.DoModal() != IDOK)
            return;
        if (!m_bFirstPoint) {
            toolentry::Erase(*this, m_pView);
        } else {
            m_CurrPt = m_LastPt = toolentry::ToPage(m_pView, dlg.m_fX1, dlg.m_fY1);
            if (arc)
                m_bFirstPoint = 0;
        }
        if (arc) {
            m_MidPt = toolentry::ToPage(m_pView, dlg.m_fX2, dlg.m_fY2);
            m_bMidPending = 0;
            released = toolentry::ToPage(m_pView, dlg.m_fX3, dlg.m_fY3);
        } else {
            released = toolentry::ToPage(m_pView, dlg.m_fX2, dlg.m_fY2);
        }
    } else {
        CDlgPointPos dlg(m_pView);
        const CDPoint c = toolentry::ToUser(m_pView, m_CurrPt);
        dlg.m_fX = (float)c.x;
        dlg.m_fY = (float)c.y;
        if (dlg.DoModal() != IDOK)
            return;
        toolentry::Erase(*this, m_pView);
        released = toolentry::ToPage(m_pView, dlg.m_fX, dlg.m_fY);
    }
    SaveUpData(released);
    ++m_nStep;
    CClientDC dc(m_pView);
    OnDraw(&dc);
    EndTrack();
}
