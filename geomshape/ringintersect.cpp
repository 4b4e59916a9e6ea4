// Intersections of figures, rings and ring sets, and the distance queries of a ring set.
//
// Two figures are intersected by the curve pair that fits their types: segments, ellipses and elliptic
// arcs by the geometry library, every pair with a Bezier and arc with arc by the spline library. An arc
// is handed over counter-clockwise, so a clockwise arc (flag 0) goes with its ends exchanged. Where the
// second figure's kind comes first in the pair's name the figures are handed over in that order, and bit
// INTERSECT_ON_FIRST of the results then speaks of the second figure; ring intersections keep only the
// points that lie on both figures, for which the order does not matter.
//
// Rings and sets are intersected pairwise with a bounding-rectangle test in front of every pair, so that
// the curve work runs only where two figures (or two rings) can meet.
#include "ringarray.h"
#include "ringinsectcollect.h"
#include "ringintersect.h"

#include "bezier.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "pointdist.h"
#include "splineintersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Block size of working figure arrays (bytes): a ring rarely needs more than one block.
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

// A figure in the terms the curve intersections take.
struct Curve {
    int type = 0;
    CDPoint p0, p3; // segment ends
    CDPoint centre; // ellipse and arc
    double a = 0, b = 0, angle = 0;
    CDPoint start, end;  // arc, counter-clockwise
    CDPoint controls[4]; // Bezier
};

Curve Describe(const tagFIGURE& f) {
    Curve c;
    c.type = f.type;
    c.p0 = f.pt[0];
    c.p3 = f.pt[3];
    switch (f.type) {
    case FIG_ELLIPSE:
    case FIG_EARC:
        GetEllipseParas(f, c.centre, c.a, c.b, c.angle);
        c.start = f.flag || f.type == FIG_ELLIPSE ? c.p0 : c.p3;
        c.end = f.flag || f.type == FIG_ELLIPSE ? c.p3 : c.p0;
        break;
    case FIG_BEZIER:
        for (int k = 0; k < 4; k++)
            c.controls[k] = f.pt[k];
        break;
    default:
        break;
    }
    return c;
}

bool Intersectable(int type) {
    return type == FIG_LINE || type == FIG_ELLIPSE || type == FIG_EARC || type == FIG_BEZIER;
}

// Line with any kind.
int WithLine(CIntersectPointArray& out, const Curve& l, const Curve& o) {
    switch (o.type) {
    case FIG_LINE:
        return GetPointsofLineLineIntersect(out, l.p0, l.p3, o.p0, o.p3);
    case FIG_ELLIPSE:
        return GetPointsofLineEllipseIntersect(out, l.p0, l.p3, o.centre, o.a, o.b, o.angle);
    case FIG_EARC:
        return GetPointsofLineEArcIntersect(out, l.p0, l.p3, o.centre, o.a, o.b, o.angle, o.start, o.end);
    default:
        return GetPointsofLineSplineIntersect(out, l.p0, l.p3, o.controls);
    }
}

// Ellipse with an ellipse, an arc or a Bezier.
int WithEllipse(CIntersectPointArray& out, const Curve& e, const Curve& o) {
    switch (o.type) {
    case FIG_ELLIPSE:
        // Coinciding circles report 4 without a point: the count is what was found.
        GetPointsofEllipseEllipseIntersect(out, e.centre, e.a, e.b, e.angle, o.centre, o.a, o.b, o.angle);
        return (int)out.GetSize();
    case FIG_EARC:
        return GetPointsofEllipseEArcIntersect(out, e.centre, e.a, e.b, e.angle, o.centre, o.a, o.b, o.angle,
                                               o.start, o.end);
    default:
        return GetPointsofEllipseSplineIntersect(out, e.centre, e.a, e.b, e.angle, o.controls);
    }
}

// Arc with an arc or a Bezier.
int WithArc(CIntersectPointArray& out, const Curve& e, const Curve& o) {
    if (o.type == FIG_EARC)
        return GetPointsofEArcEArcIntersect(out, e.centre, e.a, e.b, e.angle, e.start, e.end, o.centre, o.a,
                                            o.b, o.angle, o.start, o.end);
    return GetPointsofEArcSplineIntersect(out, e.centre, e.a, e.b, e.angle, e.start, e.end, o.controls);
}

// The kinds in the order the pair functions name them.
int Rank(int type) {
    switch (type) {
    case FIG_LINE:
        return 0;
    case FIG_ELLIPSE:
        return 1;
    case FIG_EARC:
        return 2;
    default:
        return 3;
    }
}

} // namespace

int GetFigureInsectPoints(const tagFIGURE& f1, const tagFIGURE& f2, CIntersectPointArray& points) {
    if (!Intersectable(f1.type) || !Intersectable(f2.type))
        return 0;
    const Curve c1 = Describe(f1), c2 = Describe(f2);
    const bool swap = Rank(c2.type) < Rank(c1.type);
    const Curve& x = swap ? c2 : c1;
    const Curve& y = swap ? c1 : c2;
    CIntersectPointArray found;
    int n;
    switch (x.type) {
    case FIG_LINE:
        n = WithLine(found, x, y);
        break;
    case FIG_ELLIPSE:
        n = WithEllipse(found, x, y);
        break;
    case FIG_EARC:
        n = WithArc(found, x, y);
        break;
    default:
        n = GetPointsofSplineSplineIntersect(found, x.controls, y.controls);
        break;
    }
    points.Append(found);
    return n;
}

int GetRingIntersect(CFigureArray& ring1, CFigureArray& ring2, CDPointArray& points) {
    const int n1 = ring1.GetSizes(), n2 = ring2.GetSizes();
    std::vector<CDRect> rects1(n1), rects2(n2);
    for (int i = 0; i < n1; i++) {
        rects1[i] = GetOutRect(ring1.GetAt(i));
        rects1[i].NormalizeRect();
    }
    for (int j = 0; j < n2; j++) {
        rects2[j] = GetOutRect(ring2.GetAt(j));
        rects2[j].NormalizeRect();
    }
    // The pairs whose rectangles meet: both rings' rectangles are swept from left to right, each met
    // with the other ring's rectangles still open at its left edge; the pairs are then taken in the order
    // of the figures, as a test of every pair would meet them.
    struct Open {
        double right;
        int index;
    };
    std::vector<std::pair<double, int>> starts; // left edge, figure (ring 2 as -1 - index)
    starts.reserve((size_t)(n1 + n2));
    for (int i = 0; i < n1; i++)
        starts.emplace_back(rects1[i].left, i);
    for (int j = 0; j < n2; j++)
        starts.emplace_back(rects2[j].left, -1 - j);
    std::sort(starts.begin(), starts.end());
    std::vector<Open> open1, open2;
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [left, code] : starts) {
        const bool first = code >= 0;
        const int index = first ? code : -1 - code;
        std::vector<Open>& other = first ? open2 : open1;
        other.erase(std::remove_if(other.begin(), other.end(),
                                   [left = left](const Open& o) { return o.right < left - GEOM_EPS; }),
                    other.end());
        const CDRect& mine = first ? rects1[index] : rects2[index];
        for (const Open& o : other) {
            CDRect common;
            if (common.IntersectRect(mine, first ? rects2[o.index] : rects1[o.index]))
                pairs.emplace_back(first ? index : o.index, first ? o.index : index);
        }
        (first ? open1 : open2).push_back(Open{mine.right, index});
    }
    std::sort(pairs.begin(), pairs.end());
    CIntersectPointArray found;
    int loaded = -1;
    tagFIGURE f1;
    for (const auto& [i, j] : pairs) {
        if (i != loaded) {
            f1 = ring1.GetAt(i);
            loaded = i;
        }
        found.SetSize(0, 4);
        GetFigureInsectPoints(f1, ring2.GetAt(j), found);
        for (INT_PTR k = 0; k < found.GetSize(); k++)
            if ((found[k].flag & (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND)) ==
                (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND))
                points.Add(found[k].point);
    }
    return 0;
}

int CalcRingArrayMutualIntersect(CRingArray& set, CDPointArray& points) {
    const int n = set.GetRingNumbers();
    if (n == 0)
        return 0;
    points.SetSize(0, 128);
    std::vector<CDRect> rects(n);
    CFigureArray first(WORK_FIGURE_BLOCK), second(WORK_FIGURE_BLOCK);
    for (int i = 0; i < n; i++) {
        set.GetRing(first, i);
        rects[i] = first.GetOutRect();
    }
    for (int i = 0; i < n; i++) {
        bool loaded = false;
        for (int j = i + 1; j < n; j++) {
            CDRect common;
            if (!common.IntersectRect(rects[i], rects[j]))
                continue;
            if (!loaded) {
                set.GetRing(first, i);
                loaded = true;
            }
            set.GetRing(second, j);
            GetRingIntersect(first, second, points);
        }
    }
    return 0;
}

double CRingArray::GetDistToStart(const CArray<double, double>& lengths, int ring, int index,
                                  const CDPoint& point) const {
    const double base = index == 0 ? 0.0 : lengths[(INT_PTR)m_RingStart[ring] + index - 1];
    tagFIGURE f = GetFigure(ring, index);
    if (GetDistPtToPt(point, f.pt[0]) <= GEOM_EPS)
        return base;
    const double t = GetFigurePara(f, point);
    if (!GetPartFig(f, 0, t))
        return base;
    return base + GetLineLength(f);
}

double CRingArray::GetMinGraphPtDist(CDPoint& point, int& ring, int& index) const {
    // The figures are read where they lie, a run of a block at a time, and a figure is measured exactly
    // only when the squared distance of its box (lines and Beziers; 0 for the others) is not beyond the
    // best squared distance so far: the exact measure decides, the box test only skips work.
    double best = GEOM_NO_DISTANCE, bestSq = GEOM_NO_DISTANCE * GEOM_NO_DISTANCE;
    CDPoint bestFoot = point;
    ring = index = -1;
    const double px = point.x, py = point.y;
    for (int i = 0; i < GetRingNumbers(); i++) {
        const int n = GetRingFigureNumber(i);
        const int first = (int)m_RingStart[i];
        for (int k = 0; k < n;) {
            int run = 0;
            const BYTE* at = static_cast<const BYTE*>(m_FigureArray.GetRunAt(first + k, run));
            for (const int end = std::min(n, k + run); k < end; ++k, at += sizeof(tagFIGURE)) {
                const auto* f = reinterpret_cast<const tagFIGURE*>(at);
                const INT16 type = f->type;
                if (type == FIG_LINE || type == FIG_BEZIER) {
                    double box[4]; // left, right, top, bottom
                    CDPoint q = f->pt[3];
                    box[0] = box[1] = q.x, box[2] = box[3] = q.y;
                    for (int c = 0; c <= (type == FIG_LINE ? 0 : 2); ++c) {
                        q = f->pt[c];
                        box[0] = std::min(box[0], q.x), box[1] = std::max(box[1], q.x);
                        box[2] = std::min(box[2], q.y), box[3] = std::max(box[3], q.y);
                    }
                    const double dx = std::max({box[0] - px, px - box[1], 0.0});
                    const double dy = std::max({box[2] - py, py - box[3], 0.0});
                    if (dx * dx + dy * dy > bestSq)
                        continue;
                }
                const tagFIGURE copy = *f;
                // A mark point is its own nearest point.
                CDPoint foot = copy.pt[0];
                const double d = GetDistPtToFigure(point, copy, foot);
                if (d < best) {
                    best = d;
                    bestSq = d * d;
                    bestFoot = foot;
                    ring = i;
                    index = k;
                }
            }
        }
    }
    point = bestFoot;
    return best;
}

double CRingArray::GetMinGraphPtDist(CDPoint& point, int& ring) const {
    int index;
    return GetMinGraphPtDist(point, ring, index);
}

int CRingArray::IsPtOnIt(const CDPoint& point, double tolerance) const {
    for (int i = 0; i < GetRingNumbers(); i++) {
        const int n = GetRingFigureNumber(i);
        for (int k = 0; k < n; k++) {
            const tagFIGURE f = GetFigure(i, k);
            if (!Intersectable(f.type))
                continue;
            const Curve c = Describe(f);
            CDPoint foot;
            double d;
            switch (c.type) {
            case FIG_LINE:
                d = GetDistPtToDefineLine(point, c.p0, c.p3, foot);
                break;
            case FIG_ELLIPSE:
                d = GetDistPtToEllipse(point, c.centre, c.a, c.b, c.angle, foot);
                break;
            case FIG_EARC:
                d = GetDistPtToEllipseArc(point, c.centre, c.a, c.b, c.angle, c.start, c.end, foot);
                break;
            default:
                d = GetDistPtToSpline(point, c.controls, foot);
                break;
            }
            if (d < tolerance)
                return 1;
        }
    }
    return 0;
}

CRingInsectCollect::~CRingInsectCollect() = default;
