// Replacing a part of a ring: the part between two picked points on the side of a third point gives way
// to a line, two lines, a circular arc or a curve, and the live preview of that replacement.
//
// Which part goes: the ring's figure nearest to the third point (and the point on it) tells on which side
// of the two points the third one lies. The ring is rebuilt so that the kept part runs from one point to
// the other and the new figures close the gap; with the points in ascending figure order the kept part is
// the one between them, otherwise the ring keeps its start and end.
#include "knoteditoperator.h"
#include "knotchain.h"

#include "drawoutput.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "previewpen.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using knotchain::AppendFigs;

// Replacement kinds (SetCurrReplaceStatus).
constexpr int REPLACE_LINE = 0;
constexpr int REPLACE_TWO_LINES = 1;
constexpr int REPLACE_ARC = 2;
constexpr int REPLACE_CURVE = 3;
// Radius of the preview's point circles, pixels.
constexpr int PREVIEW_MARK = 5;

// The figure's part from t1 to t2 with its ends set exactly; 0 when it has no length.
int Part(tagFIGURE f, double t1, double t2, const CDPoint& start, const CDPoint& end, tagFIGURE& out) {
    if (start == end || !GetPartFig(f, t1, t2))
        return 0;
    f.pt[0] = start;
    f.pt[3] = end;
    out = f;
    return 1;
}

} // namespace

void CKnotEditOperator::MakeReplaceFigs(CDPoint from, CDPoint third, CDPoint to, CFigureArray& out) {
    switch (m_currReplaceStatus) {
    case REPLACE_LINE:
        out.Add(LineFigure(from, to));
        break;
    case REPLACE_TWO_LINES:
        out.Add(LineFigure(from, third));
        out.Add(LineFigure(third, to));
        break;
    case REPLACE_ARC: {
        const CDPoint three[3] = {from, third, to};
        CDPoint centre;
        double radius = 0;
        // Three points on one line make no circle: the straight line is what passes through them.
        if (!GetCircleCenterbyPassPoints(three, centre, radius)) {
            out.Add(LineFigure(from, to));
            break;
        }
        tagFIGURE arc;
        arc.type = FIG_EARC;
        arc.pt[0] = from;
        arc.pt[1] = arc.pt[2] = centre;
        arc.pt[3] = to;
        arc.flag = IsRealInterPointOfCircleLine(third, centre, radius, from, to, 1) ? 1 : 0;
        out.Add(arc);
        break;
    }
    case REPLACE_CURVE: {
        tagFIGURE curve = LineFigure(from, to);
        curve.type = FIG_BEZIER;
        curve.pt[1] = (from * 2 + to) * (1.0 / 3);
        curve.pt[2] = (from + to * 2) * (1.0 / 3);
        MoveFigToPassPoint(curve, third, 0.5);
        out.Add(curve);
        break;
    }
    default:
        break;
    }
}

// Both points on one figure: the third point keeps the piece between them when the ring's nearest point
// to it lies off that piece, and replaces the piece otherwise.
int CKnotEditOperator::BuildReplaceRing(CFigureArray& figures, CFigureArray& chain) {
    const int n = figures.GetSizes();
    if (!HasFigure(m_replaceRing, m_replaceFirstFig) || !HasFigure(m_replaceRing, m_replaceSecondFig))
        return 0;
    int e = 0;
    double best = 0;
    CDPoint nearest = m_replaceThirdPt;
    for (int i = 0; i < n; ++i) {
        CDPoint p = m_replaceThirdPt;
        const double d = GetDistPtToFigure(m_replaceThirdPt, figures.GetAt(i), p);
        if (i == 0 || d < best)
            best = d, e = i, nearest = p;
    }
    constexpr double EDGE = GEOM_EPS;
    if (m_replaceFirstFig == m_replaceSecondFig) {
        const int f = m_replaceFirstFig;
        const tagFIGURE fig = figures.GetAt(f);
        double t1 = GetFigurePara(fig, m_replaceFirstPt), t2 = GetFigurePara(fig, m_replaceSecondPt);
        if (t2 < t1) {
            std::swap(t1, t2);
            std::swap(m_replaceFirstPt, m_replaceSecondPt);
        }
        if (m_replaceFirstPt == m_replaceSecondPt)
            return 0;
        const double tn = GetFigurePara(fig, nearest);
        const CDPoint lo = m_replaceFirstPt, hi = m_replaceSecondPt;
        tagFIGURE piece;
        if (e == f && tn >= t1 - EDGE && tn <= t2 + EDGE) {
            AppendFigs(chain, figures, 0, f);
            if (Part(fig, 0, t1, fig.pt[0], lo, piece))
                chain.Add(piece);
            MakeReplaceFigs(lo, m_replaceThirdPt, hi, chain);
            if (Part(fig, t2, 1, hi, fig.pt[3], piece))
                chain.Add(piece);
            AppendFigs(chain, figures, f + 1, n);
        } else {
            if (Part(fig, t1, t2, lo, hi, piece))
                chain.Add(piece);
            MakeReplaceFigs(hi, m_replaceThirdPt, lo, chain);
        }
        return 1;
    }
    if (m_replaceSecondFig < m_replaceFirstFig) {
        std::swap(m_replaceFirstFig, m_replaceSecondFig);
        std::swap(m_replaceFirstPt, m_replaceSecondPt);
    }
    const int a0 = m_replaceFirstFig, b0 = m_replaceSecondFig;
    const double tn = GetFigurePara(figures.GetAt(e), nearest);
    const bool thirdBetween = (e > a0 && e < b0) ||
                              (e == a0 && tn >= GetFigurePara(figures.GetAt(a0), m_replaceFirstPt) - EDGE) ||
                              (e == b0 && tn <= GetFigurePara(figures.GetAt(b0), m_replaceSecondPt) + EDGE);
    if (thirdBetween) {
        std::swap(m_replaceFirstFig, m_replaceSecondFig);
        std::swap(m_replaceFirstPt, m_replaceSecondPt);
    }
    const int a = m_replaceFirstFig, b = m_replaceSecondFig;
    const CDPoint A = m_replaceFirstPt, B = m_replaceSecondPt;
    const tagFIGURE fa = figures.GetAt(a), fb = figures.GetAt(b);
    if (a < b)
        AppendFigs(chain, figures, a + 1, b);
    else
        AppendFigs(chain, figures, 0, b);
    tagFIGURE piece;
    if (Part(fb, 0, GetFigurePara(fb, B), fb.pt[0], B, piece))
        chain.Add(piece);
    MakeReplaceFigs(B, m_replaceThirdPt, A, chain);
    if (Part(fa, GetFigurePara(fa, A), 1, A, fa.pt[3], piece))
        chain.Add(piece);
    if (a >= b)
        AppendFigs(chain, figures, a + 1, n);
    return 1;
}

// The picture comes off before the picks change (the ordering may exchange the two points), and the
// picks are forgotten before it is drawn again, so that no preview comes back with it.
void CKnotEditOperator::ReplaceCurrFig() {
    ChangeInPlace([this] {
        if (m_currReplaceStatus == REPLACE_LINE)
            m_replaceThirdPt = (m_replaceFirstPt + m_replaceSecondPt) * 0.5;
        CRingArray out;
        for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
            CFigureArray figures, chain;
            m_currRingArray.GetRing(figures, r);
            if (figures.GetSizes() == 0)
                continue;
            const int before = out.GetRingNumbers();
            if (r != m_replaceRing || !BuildReplaceRing(figures, chain))
                out.AddNewRing(figures);
            else if (chain.GetSizes() > 0)
                out.AddNewRing(chain);
            if (out.GetRingNumbers() > before)
                out.SetRingAttr(before, m_currRingArray.GetRingAttr(r));
        }
        m_currRingArray.RemoveAll();
        m_currRingArray.AddPure(out);
        InitialStatus();
        ResetReplace();
    });
}

int CKnotEditOperator::DrawReplaceFig(CDC* pDC, CDRect rect) {
    if ((m_replacePickCount == 0 && !m_replaceFirstShown) || !pDC || !m_pView)
        return 0;
    CPreviewPen pen(pDC, MarkColor(RGB(255, 0, 0)), PS_SOLID);
    const HGDIOBJ brush = ::GetCurrentObject(pDC->m_hDC, OBJ_BRUSH);
    pDC->SelectStockObject(NULL_BRUSH);
    CDrawOutput* out = m_pView->GetDrawOutput();
    auto mark = [&](const CDPoint& p) {
        const CPoint c = out->PPtoCP(p);
        pDC->Ellipse(c.x - PREVIEW_MARK, c.y - PREVIEW_MARK, c.x + PREVIEW_MARK, c.y + PREVIEW_MARK);
    };
    mark(m_replaceFirstPt);
    if (m_replacePickCount > 1 || m_replaceSecondShown)
        mark(m_replaceSecondPt);
    if (m_replacePickCount == 1) {
        out->DrawLine(pDC, rect, m_replaceFirstPt, m_replaceSecondPt);
    } else if (m_replacePickCount == 2) {
        if (!m_replaceThirdShown) {
            out->DrawLine(pDC, rect, m_replaceFirstPt, m_replaceSecondPt);
        } else {
            mark(m_replaceThirdPt);
            CFigureArray figs;
            if (m_currReplaceStatus != REPLACE_LINE)
                MakeReplaceFigs(m_replaceFirstPt, m_replaceThirdPt, m_replaceSecondPt, figs);
            for (int i = 0; i < figs.GetSizes(); ++i) {
                const tagFIGURE f = figs.GetAt(i);
                if (f.type == FIG_LINE)
                    out->DrawLine(pDC, rect, f.pt[0], f.pt[3]);
                else
                    out->DrawFigure(pDC, rect, f);
            }
        }
    }
    pDC->SelectObject(brush);
    return 1;
}
