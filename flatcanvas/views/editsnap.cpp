// The edit view's snapping, key lines, cursor mark, guide lines dragged out of the rulers and the kind of
// the object under the cursor.
//
// Every snap works within the snap distance e (the display settings' pixels at the current scale) and
// leaves the point as it is when it finds nothing. The snaps on an element take the element nearest the
// point within e; among several candidates on it the nearest to the point wins, the first on ties.
#include "decimalword.h"
#include "edit2dview.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "hintlineset.h"
#include "opermainframe.h"
#include "pointdist.h"
#include "realequal.h"
#include "ringintersect.h"
#include "rulerscrllframe.h"
#include "shapemerge.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Colour set entries: cursor mark, view background, guide and key lines.
constexpr int kColorCursorMark = 9;
constexpr int kColorBackground = 7;
constexpr int kColorGuide = 13;
// Radius of the cursor mark, pixels.
constexpr int kCursorMarkRadius = 5;
// Below this the key line counts as vertical or horizontal.
constexpr double kKeyLineFlat = 0.00001;
// Chord step of the flattening for the centroid, mm.
constexpr double kCentroidStep = 0.001;
// A guide line dragged from the vertical ruler.
constexpr WPARAM kRulerVertical = 2;

COLORREF XorColor(CEdit2DDoc* doc, int entry, int other) {
    const tagCOLORSET* set = doc ? doc->GetColorSet() : nullptr;
    return set ? set->crColor[entry] ^ set->crColor[other] : RGB(255, 255, 255);
}

// The nearest of the candidates to p, the first on ties.
struct Nearest {
    explicit Nearest(CDPoint p) : from(p) {}
    void Offer(CDPoint c) {
        const double d = GetDistPtToPt(from, c);
        if (d < best) {
            best = d;
            at = c;
        }
    }
    CDPoint Result() const { return found() ? at : from; }
    bool found() const { return best < std::numeric_limits<double>::infinity(); }
    CDPoint from, at;
    double best = std::numeric_limits<double>::infinity();
};

CDPoint NearestOf(CDPoint p, const std::vector<CDPoint>& candidates) {
    Nearest best(p);
    for (const CDPoint& q : candidates)
        best.Offer(q);
    return best.Result();
}

// The client point of a ruler message: signed 16-bit x and y, so that a point left of or above the view
// (the pointer still over the ruler) stays negative.
CPoint RulerClientPoint(LPARAM lParam) {
    return CPoint((short)LOWORD(lParam), (short)HIWORD(lParam));
}

} // namespace

// ---- dispatch and commands

CDPoint CEdit2DView::GetSnapPoint(CDPoint point) {
    switch (m_nSnapCmd) {
    case ID_SNAP_GRID: return GetSnapGridPt(point);
    case ID_SNAP_MARK: return GetSnapMarkPt(point);
    case ID_SNAP_NODE: return GetSnapCtrlPt(point);
    case ID_SNAP_ALONG: return GetSnapAlongPt(point);
    case ID_SNAP_TANGENT:
    case ID_SNAP_NORMAL: return GetSnapKeyLinePt(point);
    case ID_SNAP_CENTROID: return GetSnapGravityPt(point);
    case ID_SNAP_MIDPOINT: return GetSnapCenterPt(point);
    case ID_SNAP_INTERSECT: return GetSnapIntersectionPt(point);
    case ID_SNAP_LASTPOINT: return GetSnapLastPt(point);
    case ID_SNAP_GUIDE: return GetSnapGuideLinePt(point);
    default: return point;
    }
}

BOOL CEdit2DView::OnSnapStyleChange(UINT id) {
    if (m_bKeyLineFound) {
        DrawKeyLineOnClient();
        m_bKeyLineFound = 0;
    }
    m_nSnapCmd = (int32_t)id;
    return 1;
}

void CEdit2DView::OnUpdateSnapStyleChange(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(pCmdUI->m_nID == (UINT)m_nSnapCmd ? 1 : 0);
}

int CEdit2DView::SaveCurrDownPt(CDPoint& point) {
    m_DownPt = point;
    m_bDownPtSaved = 1;
    if (m_bKeyLineFound)
        return 0;
    if (m_nSnapCmd == ID_SNAP_TANGENT)
        m_bKeyLineFound = SearchKeyLine(point, 1);
    else if (m_nSnapCmd == ID_SNAP_NORMAL)
        m_bKeyLineFound = SearchKeyLine(point, 0);
    if (m_bKeyLineFound)
        DrawKeyLineOnClient();
    return m_bKeyLineFound;
}

// ---- the snaps

namespace {

// The node index steps from the grid's origin on the page, on the decimals the typed floats stand for:
// origin - user origin + index x step (10 steps of 2.54 from 0 are 25.4, where the widened float's
// 2.5399999 gives 25.399999), as the double nearest it.
double GridNode(float origin, float userOrigin, float step, double index) {
    if (!(std::fabs(index) < 1e9))
        return DecimalSum({origin, -userOrigin}) + index * DecimalValue(step);
    return DecimalSum(
        {origin, -userOrigin, DecimalMultiple(step, WholeWithin<int64_t>(index, WHOLE_TRUNCATE, 0))});
}

} // namespace

CDPoint CEdit2DView::GetGridPageOrigin() {
    CEdit2DDoc* doc = GetEditDoc();
    const float ux = doc ? doc->m_UserOrigin.fSize[0] : 0.0f, uy = doc ? doc->m_UserOrigin.fSize[1] : 0.0f;
    // The grid's origin typed in user coordinates, on the page: the decimals of the typed floats.
    return CDPoint(DecimalSum({m_GridSet.fValue[3], -ux}), DecimalSum({m_GridSet.fValue[4], -uy}));
}

CDPoint CEdit2DView::GetSnapGridPt(CDPoint p) {
    const CDPoint g = GetGridPageOrigin();
    const double gx = g.x, gy = g.y;
    const double dx = DecimalValue(m_GridSet.fValue[0]), dy = DecimalValue(m_GridSet.fValue[1]);
    const double e = GetSnapDist();
    // A step that is not a positive number has no nodes to snap to.
    if (!(std::isfinite(dx) && dx > 0 && std::isfinite(dy) && dy > 0) || !(std::isfinite(e) && e > 0))
        return p;
    CDRect v = GetClientPageRect();
    v.NormalizeRect();
    // The nodes are visited column by column from the first column at or left of the visible area and
    // the first row at or above it; columns up to the first one beyond the right edge, rows down to the
    // bottom edge. Every column has the same rows, so the first node within e lies on the first column
    // within e and the first row within e: both are found directly, with the scan's own arithmetic.
    const double i0 = std::floor((v.left - gx) / dx), j0 = std::floor((v.top - gy) / dy);
    auto first = [](double origin, double step, double start, double at, double e, double& index) {
        index = std::max(start, std::ceil((at - e - origin) / step));
        if (!std::isfinite(index))
            return false;
        while (index > start && origin + (index - 1) * step > at - e)
            index -= 1;
        while (origin + index * step <= at - e)
            index += 1;
        return std::fabs(origin + index * step - at) < e;
    };
    double i = 0, j = 0;
    if (!first(gx, dx, i0, p.x, e, i) || !first(gy, dy, j0, p.y, e, j))
        return p;
    // The scan stops after the first column beyond the right edge and at the last row on the bottom one.
    if (i > i0 && gx + (i - 1) * dx > v.right)
        return p;
    if (gy + j * dy > v.bottom)
        return p;
    // The node found, as the decimal origin + index x step.
    CEdit2DDoc* doc = GetEditDoc();
    const float ux = doc ? doc->m_UserOrigin.fSize[0] : 0.0f, uy = doc ? doc->m_UserOrigin.fSize[1] : 0.0f;
    return CDPoint(GridNode(m_GridSet.fValue[3], ux, m_GridSet.fValue[0], i),
                   GridNode(m_GridSet.fValue[4], uy, m_GridSet.fValue[1], j));
}

CDPoint CEdit2DView::GetSnapMarkPt(CDPoint p) {
    CRingArray rings;
    if (GetNearEleGraph(p, rings) < 0 || !rings.IsMarkPoint())
        return p;
    return rings.GetFigure(0, 0).pt[0];
}

CDPoint CEdit2DView::GetSnapCtrlPt(CDPoint p) {
    CRingArray rings;
    if (GetNearEleGraph(p, rings) < 0)
        return p;
    Nearest best(p);
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        const int n = rings.GetRingFigureNumber(r);
        for (int f = 0; f < n; ++f)
            best.Offer(rings.GetFigure(r, f).pt[0]);
        if (n > 0)
            best.Offer(rings.GetFigure(r, n - 1).pt[3]);
    }
    return best.Result();
}

int CEdit2DView::NearestOutlinePoint(CRingArray& rings, CDPoint p, CDPoint& foot, tagFIGURE& figure) {
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
            const tagFIGURE fig = rings.GetFigure(r, f);
            if (GetDistPtToFigureBox(p, fig) >= best)
                continue;
            CDPoint near = fig.pt[0];
            const double d = GetDistPtToFigure(p, fig, near);
            if (ExactlyEqual(d, GEOM_NO_DISTANCE) || !(d < best))
                continue;
            best = d;
            foot = near;
            figure = fig;
        }
    return best < std::numeric_limits<double>::infinity() ? 1 : 0;
}

CDPoint CEdit2DView::GetSnapAlongPt(CDPoint p) {
    CRingArray rings;
    if (GetNearEleGraph(p, rings) < 0)
        return p;
    CDPoint foot;
    tagFIGURE figure;
    return NearestOutlinePoint(rings, p, foot, figure) ? foot : p;
}

CDPoint CEdit2DView::GetSnapKeyLinePt(CDPoint p) {
    if (!m_bKeyLineFound)
        return p;
    CDPoint foot;
    const double d = GetDistPtToInfineLine(p, m_KeyPt1, m_KeyPt2, foot);
    return d < GetSnapDist() ? foot : p;
}

CEdit2DView::SnapCandidates& CEdit2DView::CandidatesFor(int id, CRingArray& rings) {
    SnapCandidates& c = m_SnapCache;
    bool same = c.id == id && (int)c.ringSizes.size() == rings.GetRingNumbers() &&
                (INT_PTR)c.figures.size() == rings.m_FigureArray.GetSizes();
    for (int r = 0; same && r < rings.GetRingNumbers(); ++r)
        same = c.ringSizes[(size_t)r] == rings.GetRingFigureNumber(r);
    for (size_t k = 0, r = 0, f = 0; same && k < c.figures.size(); ++k) {
        while (f >= (size_t)c.ringSizes[r])
            ++r, f = 0;
        const tagFIGURE fig = rings.GetFigure((int)r, (int)f++);
        same = std::memcmp(&fig, &c.figures[k], sizeof fig) == 0;
    }
    if (same)
        return c;
    c = SnapCandidates{};
    c.id = id;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        c.ringSizes.push_back(rings.GetRingFigureNumber(r));
        for (int f = 0; f < rings.GetRingFigureNumber(r); ++f)
            c.figures.push_back(rings.GetFigure(r, f));
    }
    return c;
}

CEdit2DView::SnapCandidates* CEdit2DView::KeptFor(CDPoint p, CRingArray& rings, int& id, int bit,
                                                  const std::function<void(CRingArray&, SnapCandidates&)>& make) {
    id = GetNearEleGraph(p, rings);
    if (id < 0)
        return nullptr;
    SnapCandidates& kept = CandidatesFor(id, rings);
    if (!(kept.made & bit)) {
        make(rings, kept);
        kept.made |= bit;
    }
    return &kept;
}

CDPoint CEdit2DView::GetSnapGravityPt(CDPoint p) {
    CRingArray rings;
    int id = -1;
    const SnapCandidates* kept = KeptFor(p, rings, id, 1, [](CRingArray& rings, SnapCandidates& c) {
        CFigureArray figures;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            rings.GetRing(figures, r);
            CDPointArray points;
            GetLinePointArray(points, figures, kCentroidStep, 0);
            // A closed ring ends on its first point: counted twice it would pull the mean towards it.
            if (points.GetSize() > 1 && points[0] == points[points.GetSize() - 1])
                points.RemoveAt(points.GetSize() - 1);
            if (points.GetSize() == 0)
                continue;
            CDPoint sum(0, 0);
            for (INT_PTR k = 0; k < points.GetSize(); ++k)
                sum = sum + points[k];
            c.centroids.emplace_back(sum.x / (double)points.GetSize(), sum.y / (double)points.GetSize());
        }
    });
    return kept ? NearestOf(p, kept->centroids) : p;
}

CDPoint CEdit2DView::GetSnapCenterPt(CDPoint p) {
    CRingArray rings;
    int id = -1;
    const SnapCandidates* kept = KeptFor(p, rings, id, 2, [](CRingArray& rings, SnapCandidates& c) {
        for (int r = 0; r < rings.GetRingNumbers(); ++r)
            for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
                tagFIGURE half = rings.GetFigure(r, f);
                if (GetPartFig(half, 0, 0.5))
                    c.midpoints.push_back(half.pt[3]);
            }
    });
    return kept ? NearestOf(p, kept->midpoints) : p;
}

// The candidates are the crossings of each ring with itself and the common points of every two rings of
// the element together with the neighbours whose outline box meets the element's box. What the element
// gives alone is kept; its crossings with the neighbours and theirs among themselves are found anew.
CDPoint CEdit2DView::GetSnapIntersectionPt(CDPoint p) {
    CRingArray rings;
    int near = -1;
    const SnapCandidates* kept = KeptFor(p, rings, near, 4, [](CRingArray& rings, SnapCandidates& c) {
        CFigureArray figures;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            rings.GetNoPointRing(figures, r);
            CIntersectPointArray records;
            GetFigIntersectRingArray(records, figures);
            for (INT_PTR k = 0; k < records.GetSize(); ++k)
                c.crossings.push_back(records[k].point);
        }
        CDPointArray points;
        CalcRingArrayMutualIntersect(rings, points);
        for (INT_PTR k = 0; k < points.GetSize(); ++k)
            c.crossings.push_back(points[k]);
        c.box = rings.GetOutRect();
    });
    if (!kept)
        return p;
    Nearest best(p);
    for (const CDPoint& q : kept->crossings)
        best.Offer(q);

    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return best.Result();
    CEleSet& set = doc->m_EleSet;
    const CDRect around = kept->box;
    CDWordArray ids;
    set.GetAllEleID(ids, GetCurrPage());
    CRingArray others;
    CDRect common;
    for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
        const int id = (int)ids[k];
        // The element's rectangle holds its outline: only elements whose rectangle meets are read.
        if (id == near || !common.IntersectRect(set.GetEleRect(id), around))
            continue;
        CRingArray scratch;
        CRingArray& other = *set.ReadPureGraphRing(id, scratch);
        if (other.GetRingNumbers() > 0 && common.IntersectRect(other.GetOutRect(), around))
            others.Add(other);
    }
    if (others.GetRingNumbers() == 0)
        return best.Result();
    CDPointArray points;
    CFigureArray own, theirs;
    for (int i = 0; i < rings.GetRingNumbers(); ++i) {
        rings.GetRing(own, i);
        const CDRect ownRect = own.GetOutRect();
        for (int j = 0; j < others.GetRingNumbers(); ++j) {
            others.GetRing(theirs, j);
            if (common.IntersectRect(ownRect, theirs.GetOutRect()))
                GetRingIntersect(own, theirs, points);
        }
    }
    for (INT_PTR k = 0; k < points.GetSize(); ++k)
        best.Offer(points[k]);
    CDPointArray among;
    CalcRingArrayMutualIntersect(others, among);
    for (INT_PTR k = 0; k < among.GetSize(); ++k)
        best.Offer(among[k]);
    return best.Result();
}

CDPoint CEdit2DView::GetSnapLastPt(CDPoint p) {
    if (!m_bDownPtSaved)
        return p;
    const double e = GetSnapDist();
    if (std::fabs(p.x - m_DownPt.x) < e)
        p.x = m_DownPt.x;
    if (std::fabs(p.y - m_DownPt.y) < e)
        p.y = m_DownPt.y;
    return p;
}

CDPoint CEdit2DView::GetSnapGuideLinePt(CDPoint p) {
    const double e = GetSnapDist();
    CEdit2DDoc* doc = GetEditDoc();
    if (doc && doc->m_HintLineSet.GetNearHintPoint(p, e))
        return p;
    CDPoint zero(0, 0);
    const CDPoint origin = UPtoPP(zero);
    if (std::fabs(origin.x - p.x) < e)
        p.x = origin.x;
    if (std::fabs(origin.y - p.y) < e)
        p.y = origin.y;
    return p;
}

// ---- key lines

int CEdit2DView::SearchKeyLine(CDPoint p, int mode) {
    CRingArray rings;
    if (GetNearEleGraph(p, rings) < 0)
        return 0;
    CDPoint foot;
    tagFIGURE figure;
    if (!NearestOutlinePoint(rings, p, foot, figure))
        return 0;
    CDPoint along = foot;
    if (!GetTagentLine(figure, foot, along))
        return 0;
    const CDPoint d = along - foot;
    if (std::hypot(d.x, d.y) < kKeyLineFlat)
        return 0;
    m_KeyPt1 = foot;
    m_KeyPt2 = mode == 1 ? along : CDPoint(foot.x - d.y, foot.y + d.x);
    return 1;
}

void CEdit2DView::DrawKeyTagentLine(CDC* pDC) {
    if (pDC->IsPrinting() || !m_bKeyLineFound)
        return;
    CDRect v = GetClientPageRect();
    v.NormalizeRect();
    const CDPoint a = m_KeyPt1, b = m_KeyPt2;
    const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    CDPoint from, to;
    if (dx < kKeyLineFlat) {
        from = CDPoint(a.x, v.top), to = CDPoint(a.x, v.bottom);
    } else if (dy < kKeyLineFlat) {
        from = CDPoint(v.left, a.y), to = CDPoint(v.right, a.y);
    } else if (dx > dy) {
        const double slope = (b.y - a.y) / (b.x - a.x);
        from = CDPoint(v.left, a.y + (v.left - a.x) * slope);
        to = CDPoint(v.right, a.y + (v.right - a.x) * slope);
    } else {
        const double slope = (b.x - a.x) / (b.y - a.y);
        from = CDPoint(a.x + (v.top - a.y) * slope, v.top);
        to = CDPoint(a.x + (v.bottom - a.y) * slope, v.bottom);
    }
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    const int oldBk = pDC->SetBkMode(TRANSPARENT);
    CPen pen(PS_DOT, 0, XorColor(GetEditDoc(), kColorGuide, kColorBackground));
    CPen* oldPen = pDC->SelectObject(&pen);
    m_DrawOutput.DrawLine(pDC, v, from, to);
    pDC->SelectObject(oldPen);
    pDC->SetBkMode(oldBk);
    pDC->SetROP2(oldRop);
}

void CEdit2DView::DrawKeyLineOnClient() {
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawKeyTagentLine(&dc);
}

// ---- the cursor mark

void CEdit2DView::DrawCursorPoint(CDC* pDC) {
    const CPoint c = m_DrawOutput.PPtoCP(m_CursorPt);
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, XorColor(GetEditDoc(), kColorCursorMark, kColorBackground));
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Ellipse(c.x - kCursorMarkRadius, c.y - kCursorMarkRadius, c.x + kCursorMarkRadius, c.y + kCursorMarkRadius);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}

// ---- guide lines dragged out of the rulers

LRESULT CEdit2DView::OnHintLineDraw(WPARAM kind, LPARAM point) {
    const CDPoint q = m_DrawOutput.CPtoPP(RulerClientPoint(point));
    if (m_hWnd) {
        CDRect v = GetClientPageRect();
        v.NormalizeRect();
        CClientDC dc(this);
        const int oldRop = dc.SetROP2(R2_XORPEN);
        const int oldBk = dc.SetBkMode(TRANSPARENT);
        CPen pen(PS_DOT, 1, XorColor(GetEditDoc(), kColorBackground, kColorGuide));
        CPen* oldPen = dc.SelectObject(&pen);
        if (kind == kRulerVertical)
            m_DrawOutput.DrawLine(&dc, v, CDPoint(q.x, v.top), CDPoint(q.x, v.bottom));
        else
            m_DrawOutput.DrawLine(&dc, v, CDPoint(v.left, q.y), CDPoint(v.right, q.y));
        dc.SelectObject(oldPen);
        dc.SetBkMode(oldBk);
        dc.SetROP2(oldRop);
    }
    CDPoint page = q;
    const CDPoint user = PPtoUP(page);
    if (auto* main = DYNAMIC_DOWNCAST(COperMainFrame, AfxGetMainWnd()))
        main->ShowCurrCoordinate(user.x, user.y);
    if (auto* frame = DYNAMIC_DOWNCAST(CRulerScrllFrame, GetParent()))
        frame->SetCurrCoordinate(user.x, user.y);
    return 1;
}

// Guide lines are stored with the document: a new one marks it modified.
LRESULT CEdit2DView::OnHintLineDown(WPARAM kind, LPARAM point) {
    const CDPoint q = m_DrawOutput.CPtoPP(RulerClientPoint(point));
    if (CEdit2DDoc* doc = GetEditDoc()) {
        if (kind == kRulerVertical)
            doc->m_HintLineSet.AddNewHintLine(q.x, 0, 0);
        else
            doc->m_HintLineSet.AddNewHintLine(q.y, 1, 0);
        doc->SetModifiedFlag(TRUE);
    }
    return 1;
}

// ---- the object under the cursor

int CEdit2DView::GetObjTypeCurrCursor(CPoint& point) {
    const CDPoint q = m_DrawOutput.CPtoPP(point);
    CDRect rect;
    int id = -1;
    const int code = GetCursorPosition(q, rect, id);
    // A guide line's hit carries the line's index, not an element.
    if (code == 80 || code == 81)
        id = -1;
    m_nCursorEleID = id;
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    CEleSet& set = doc->m_EleSet;
    if (id >= 0) {
        const int setIndex = set.GetEleSetIndex(id);
        static constexpr int kinds[][2] = {
            {ELEKIND_GRAPH, 1}, {ELEKIND_TEXT, 6}, {ELEKIND_IMAGE, 4}, {ELEKIND_TABLE, 2}};
        for (const auto& [kind, result] : kinds)
            if (MorGetSetIndex(&set, kind) == setIndex)
                return result;
        return 0;
    }
    for (int i = 0; i < set.GetLockObjNumber(); ++i) {
        CDRect r = set.GetEleRect(set.GetLockObjID(i));
        r.NormalizeRect();
        if (r.PtInRect(q))
            return 5;
    }
    return 0;
}
