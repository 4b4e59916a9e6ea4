// The ring array: construction, ring bookkeeping, the builders of standard shapes, rings of lines and
// Beziers only, the cleaning of degenerate figures, and the ring attributes.
//
// Every builder makes its figures in a small local figure array and hands it to the virtual
// AddNewRing (CFigureArray&), which copies the figures to the end of the set's figure array and appends
// one entry to each of the three ring tables. A ring that would need more figures than its 16-bit count
// holds is refused whole, so a count never wraps and the tables never disagree with the figures.
#include "ringarray.h"

#include "beziersplit.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "rectclip.h"
#include "shapeoutline.h"

#include <cmath>
#include <vector>

namespace {

// Block size of the local figure arrays of the builders: a few records, not the collection's 64 KB.
constexpr int LOCAL_FIGURE_BLOCK = 16 * (int)sizeof(tagFIGURE);
// Grow size of the attribute table when SetInitRingAttr rebuilds it, and of attribute lists handed out.
constexpr int ATTR_LIST_GROW = 8;
// Tolerance of the Bezier splitting of pure rings: negative, so curves are cut at their extreme points
// only and never halved further.
constexpr double PURE_BEZIER_TOLERANCE = -10;

tagFIGURE MakeFigure(int type, const CDPoint& p0, const CDPoint& p1, const CDPoint& p2, const CDPoint& p3,
                     int flag = 0) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = p0;
    f.pt[1] = p1;
    f.pt[2] = p2;
    f.pt[3] = p3;
    f.flag = flag;
    return f;
}

tagFIGURE MakeLine(const CDPoint& a, const CDPoint& b) {
    return MakeFigure(FIG_LINE, a, CDPoint(), CDPoint(), b);
}

// A circular arc about centre (which is also the stored focus of a circle).
tagFIGURE MakeCircleArc(const CDPoint& start, const CDPoint& centre, const CDPoint& end, int flag) {
    return MakeFigure(FIG_EARC, start, centre, centre, end, flag);
}

} // namespace

CRingArray::CRingArray() : m_pRingNest(nullptr) {
    m_RingStart.SetSize(0, RING_TABLE_GROW);
    m_FigureNum.SetSize(0, RING_TABLE_GROW);
    m_RingAttr.SetSize(0, RING_TABLE_GROW);
}

CRingArray::~CRingArray() {
    FreeNestBuffer();
    DropContainIndex();
}

void CRingArray::FreeNestBuffer() {
    delete[] m_pRingNest;
    m_pRingNest = nullptr;
}

void CRingArray::RemoveAll() {
    SetSizes(0, RING_TABLE_GROW);
}

void CRingArray::SetSizes(int, int grow) {
    DropContainIndex();
    m_FigureArray.RemoveAll();
    m_RingStart.SetSize(0, grow);
    m_FigureNum.SetSize(0, grow);
    m_RingAttr.SetSize(0, grow);
}

void CRingArray::GrowRingTables() {
    const INT_PTR n = m_RingStart.GetSize();
    if (n < RING_TABLE_GROW || (n & (n - 1)) != 0)
        return;
    // A new step alone: no table is reallocated or resized here.
    m_RingStart.SetSize(n, n);
    m_FigureNum.SetSize(m_FigureNum.GetSize(), n);
    m_RingAttr.SetSize(m_RingAttr.GetSize(), n);
}

void CRingArray::AppendRingEntry(int first, int count) {
    GrowRingTables();
    m_RingStart.Add((DWORD)first);
    m_FigureNum.Add((WORD)count);
    m_RingAttr.Add(0);
}

// ---- Whole rings and sets ----

void CRingArray::AddNewRing(const CDPointArray& points) {
    const int n = (int)points.GetSize();
    if (n < 2)
        return;
    std::vector<tagFIGURE> lines;
    lines.reserve(n - 1);
    for (int i = 1; i < n; i++) {
        CDPoint a = points[i - 1], b = points[i];
        if ((b - a).GetLength() >= GEOM_EPS)
            lines.push_back(MakeLine(a, b));
    }
    if ((int)lines.size() > RING_MAX_FIGURES)
        return;
    const int first = m_FigureArray.GetSizes();
    int stored = 0;
    for (const tagFIGURE& f : lines) {
        if (m_FigureArray.Add(f) < 0)
            break;
        stored++;
    }
    AppendRingEntry(first, stored);
}

int CRingArray::AddNewRing(CFigureArray& figures) {
    const int n = figures.GetSizes();
    if (n == 0 || n > RING_MAX_FIGURES)
        return 0;
    const int first = m_FigureArray.GetSizes();
    int stored = 0;
    for (int i = 0; i < n; i++) {
        if (m_FigureArray.Add(figures.GetAt(i)) < 0)
            break;
        stored++;
    }
    AppendRingEntry(first, stored);
    return m_FigureArray.GetSizes() - 1;
}

int CRingArray::AddNewPureRing(CFigureArray& figures) {
    // The ring's new figures gather here first; one array per thread, kept from ring to ring (a text's
    // outline converts ten thousand rings in a call).
    static thread_local CFigureArray pure(LOCAL_FIGURE_BLOCK);
    pure.RemoveAll();
    for (int i = 0; i < figures.GetSizes(); i++) {
        tagFIGURE f = figures.GetAt(i);
        switch (f.type) {
        case FIG_LINE:
            pure.Add(f);
            break;
        case FIG_ELLIPSE:
            // The whole ellipse from its own start point: an arc that ends where it starts.
            f.type = FIG_EARC;
            f.pt[3] = f.pt[0];
            f.flag = 1;
            ChangeFigToOnlyBezier(pure, f);
            break;
        case FIG_EARC:
            ChangeFigToOnlyBezier(pure, f);
            break;
        case FIG_BEZIER: {
            CDPoint controls[4];
            for (int k = 0; k < 4; k++)
                controls[k] = f.pt[k];
            AddSingleBezier(pure, controls, PURE_BEZIER_TOLERANCE);
            break;
        }
        default:
            break;
        }
    }
    const int n = pure.GetSizes();
    if (n > RING_MAX_FIGURES)
        return m_FigureArray.GetSizes() - 1;
    const int first = m_FigureArray.GetSizes();
    int stored = 0;
    for (int i = 0; i < n; i++) {
        if (m_FigureArray.Add(pure.GetAt(i)) < 0)
            break;
        stored++;
    }
    AppendRingEntry(first, stored);
    return m_FigureArray.GetSizes() - 1;
}

int CRingArray::Add(CRingArray& other) {
    CFigureArray figures(LOCAL_FIGURE_BLOCK);
    const int rings = other.GetRingNumbers(); // fixed first, so a set added to itself doubles once
    for (int r = 0; r < rings; r++) {
        other.GetRing(figures, r);
        const int before = GetRingNumbers();
        AddNewRing(figures);
        // Only a ring that was really added takes the attribute, so a source ring without figures
        // cannot relabel the ring added before it.
        if (GetRingNumbers() > before)
            SetRingAttr(GetRingNumbers() - 1, other.GetRingAttr(r));
    }
    return GetRingNumbers();
}

int CRingArray::AddPure(CRingArray& other) {
    CFigureArray figures(LOCAL_FIGURE_BLOCK);
    const int rings = other.GetRingNumbers();
    for (int r = 0; r < rings; r++) {
        other.GetRing(figures, r);
        const int before = GetRingNumbers();
        AddNewPureRing(figures);
        if (GetRingNumbers() > before)
            SetRingAttr(GetRingNumbers() - 1, other.GetRingAttr(r));
    }
    return GetRingNumbers();
}

// ---- Accessors ----

void CRingArray::GetRing(CFigureArray& out, int ring) const {
    out.RemoveAll();
    const int first = (int)m_RingStart[ring], n = m_FigureNum[ring];
    for (int i = 0; i < n; i++)
        out.Add(m_FigureArray.GetAt(first + i));
}

int CRingArray::GetNoPointRing(CFigureArray& out, int ring) const {
    out.RemoveAll();
    const int first = (int)m_RingStart[ring], n = m_FigureNum[ring];
    bool keep = true;
    int added = 0;
    tagFIGURE judged;
    for (int i = 0; i < n; i++) {
        judged = m_FigureArray.GetAt(first + i);
        CDPoint p0 = judged.pt[0], p1 = judged.pt[1], p2 = judged.pt[2], p3 = judged.pt[3];
        switch (judged.type) {
        case FIG_LINE:
        case FIG_EARC:
            keep = p0 != p3;
            break;
        case FIG_ELLIPSE:
            keep = true;
            break;
        case FIG_BEZIER: {
            keep = !(p0 == p3 && p1 == p2 && p0 == p1);
            // The curve's box holds its ends, so ends at least GEOM_EPS apart both ways make it wide and
            // high enough without finding its extremes.
            if (!(std::fabs(p3.x - p0.x) >= GEOM_EPS && std::fabs(p3.y - p0.y) >= GEOM_EPS)) {
                CDRect r = ::GetOutRect(judged);
                if (r.Width() < GEOM_EPS || r.Height() < GEOM_EPS)
                    judged.type = FIG_LINE;
            }
            break;
        }
        default:
            // A mark point shares the fate of the figure before it.
            break;
        }
        if (keep) {
            out.Add(judged);
            added++;
        }
    }
    if (added == 0 && n == 1) {
        out.Add(judged);
        added = 1;
    }
    return added;
}

int CRingArray::NoPointAdd(CRingArray& other) {
    CFigureArray clean(LOCAL_FIGURE_BLOCK);
    const int rings = other.GetRingNumbers();
    for (int r = 0; r < rings; r++) {
        if (other.GetNoPointRing(clean, r) <= 1)
            continue;
        tagFIGURE& head = clean.EditAt(0);
        head.pt[0] = clean.GetAt(clean.GetSizes() - 1).pt[3];
        AddNewRing(clean);
    }
    return GetRingNumbers();
}

int CRingArray::IsMarkPoint() const {
    return GetRingNumbers() == 1 && m_FigureNum[0] == 1 && GetFigure(0, 0).type == FIG_POINT ? 1 : 0;
}

// ---- Builders ----

void CRingArray::AddPoint(const CDPoint& p) {
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    figs.Add(MakeFigure(FIG_POINT, p, CDPoint(), CDPoint(), p));
    AddNewRing(figs);
}

void CRingArray::AddLine(const CDPoint& a, const CDPoint& b) {
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    figs.Add(MakeLine(a, b));
    AddNewRing(figs);
}

void CRingArray::AddRectangle(const CDPoint& p1, const CDPoint& p2, double angle) {
    CDPoint v[4];
    GetSlantRectVertex(v, p1, p2, angle);
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    for (int k = 0; k < 4; k++)
        figs.Add(MakeLine(v[k], v[(k + 1) % 4]));
    AddNewRing(figs);
}

void CRingArray::AddEllipse(const CDPoint& centre, double a, double b, double angle) {
    const CDPoint start = centre + CDPoint(a, 0).GetRotate(angle);
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    figs.Add(MakeFigure(FIG_ELLIPSE, start, centre, GetFocusPoint(centre, a, b, angle), start, 1));
    AddNewRing(figs);
}

void CRingArray::AddRdRect(const CDPoint& p1, const CDPoint& p2, double radius, double angle, int corner) {
    CDPoint q[8], c[4];
    GetRdRect(q, c, p1, p2, radius, angle, corner);
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    for (int j = 0; j < 4; j++) {
        const CDPoint& from = q[2 * j + 1];
        const CDPoint& to = q[(2 * j + 2) % 8];
        figs.Add(MakeLine(q[2 * j], from));
        if (corner >= RDRECT_CHAMFER)
            figs.Add(MakeLine(from, to));
        else
            figs.Add(MakeCircleArc(from, c[j], to, corner == RDRECT_INVERSE ? 0 : 1));
    }
    AddNewRing(figs);
}

void CRingArray::AddPolyline(const CDPointArray& points) {
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    for (int i = 0; i + 1 < (int)points.GetSize(); i++)
        figs.Add(MakeLine(points[i], points[i + 1]));
    AddNewRing(figs);
}

void CRingArray::AddPolygon(const CDPointArray& points) {
    const int n = (int)points.GetSize();
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    for (int i = 0; i + 1 < n; i++)
        figs.Add(MakeLine(points[i], points[i + 1]));
    if (n >= 2 && points[n - 1] != points[0])
        figs.Add(MakeLine(points[n - 1], points[0]));
    AddNewRing(figs);
}

void CRingArray::AddArc(int kind, CDPoint centre, double a, double b, double angle, const CDPoint& start,
                        const CDPoint& end, int dir) {
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    figs.Add(MakeFigure(FIG_EARC, start, centre, GetFocusPoint(centre, a, b, angle), end, dir));
    if (kind == 8) {
        figs.Add(MakeLine(end, centre));
        figs.Add(MakeLine(centre, start));
    } else if (kind == 9) {
        figs.Add(MakeLine(end, start));
    }
    AddNewRing(figs);
}

void CRingArray::AddFan(int, CDPoint centre, double, double r, double, const CDPoint& start,
                        const CDPoint& end, int dir) {
    CDPoint i1, i2;
    GetEArcRealPoint(i1, centre, r, r, 0, start);
    GetEArcRealPoint(i2, centre, r, r, 0, end);
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    figs.Add(MakeCircleArc(start, centre, end, dir));
    figs.Add(MakeLine(end, i2));
    figs.Add(MakeCircleArc(i2, centre, i1, dir == 0 ? 1 : 0));
    figs.Add(MakeLine(i1, start));
    AddNewRing(figs);
}

void CRingArray::AddBezier(const CDPointArray& points) {
    const int n = (int)points.GetSize();
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    // A list that is not 3m + 1 points long leaves its incomplete last curve out.
    for (int k = 0; k + 3 < n; k += 3)
        figs.Add(MakeFigure(FIG_BEZIER, points[k], points[k + 1], points[k + 2], points[k + 3]));
    AddNewRing(figs);
}

void CRingArray::Add(const CDRect& rect, const CMatric* matrix) {
    CDPoint v[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    if (matrix)
        for (CDPoint& p : v)
            p *= *matrix;
    CFigureArray figs(LOCAL_FIGURE_BLOCK);
    for (int k = 0; k < 4; k++)
        figs.Add(MakeLine(v[k], v[(k + 1) % 4]));
    AddNewRing(figs);
}

// ---- Ring attributes ----

int CRingArray::GetRingAttr(int ring) const {
    return ring >= 0 && ring < (int)m_RingAttr.GetSize() ? (int)m_RingAttr[ring] : 0;
}

void CRingArray::SetRingAttr(int ring, int attr) {
    if (ring >= 0 && ring < (int)m_RingAttr.GetSize())
        m_RingAttr[ring] = (WORD)attr;
}

void CRingArray::SetInitRingAttr(int attr) {
    const int n = (int)m_FigureNum.GetSize();
    m_RingAttr.RemoveAll();
    m_RingAttr.SetSize(n, ATTR_LIST_GROW);
    for (int i = 0; i < n; i++)
        m_RingAttr[i] = (WORD)attr;
}

void CRingArray::ChangeBaseAttrType(int attr) {
    for (INT_PTR i = 0; i < m_RingAttr.GetSize(); i++)
        if (m_RingAttr[i] == 0)
            m_RingAttr[i] = (WORD)attr;
}

void CRingArray::ChangeAttrType(const CWordArray& to, const CWordArray& from) {
    const INT_PTR pairs = from.GetSize() < to.GetSize() ? from.GetSize() : to.GetSize();
    for (INT_PTR i = 0; i < m_RingAttr.GetSize(); i++) {
        for (INT_PTR j = 0; j < pairs; j++) {
            if (m_RingAttr[i] == from[j]) {
                m_RingAttr[i] = to[j];
                break;
            }
        }
    }
}

int CRingArray::GetAttrTypeArray(CWordArray& out) const {
    if (m_RingAttr.GetSize() == 0)
        return 0;
    out.RemoveAll();
    out.SetSize(0, ATTR_LIST_GROW);
    for (INT_PTR i = 0; i < m_RingAttr.GetSize(); i++) {
        bool seen = false;
        for (INT_PTR j = 0; j < out.GetSize() && !seen; j++)
            seen = out[j] == m_RingAttr[i];
        if (!seen)
            out.Add(m_RingAttr[i]);
    }
    if (out.GetSize() == 1 && out[0] != 0) {
        out.Add(0);
        return 1;
    }
    return (int)out.GetSize();
}

void CRingArray::GetAttrSmplRing(CRingArray& out, int attr) const {
    CFigureArray figures(LOCAL_FIGURE_BLOCK);
    for (int r = 0; r < GetRingNumbers(); r++) {
        if (GetRingAttr(r) != attr)
            continue;
        GetRing(figures, r);
        const int before = out.GetRingNumbers();
        out.AddNewRing(figures);
        if (out.GetRingNumbers() > before)
            out.SetRingAttr(out.GetRingNumbers() - 1, attr);
    }
}
