// Flattening ring sets into rings of segments, and the rotational sense of a closed figure chain.
//
// GetLineRing walks each ring with a current point: the ring's first figure starts it, a segment figure
// draws to its end, and a curve is discretised and draws to each produced point that moves more than
// GEOM_EPS in x or y. Every segment keeps, in its flag, the index of the figure it comes from.
//
// GetAdvDirection reads the sense of a closed chain from the order in which its flattened copy passes
// its extreme points (smallest x, smallest y, largest x, largest y: counter-clockwise with y upwards):
//   four distinct extremes: the cyclic order of their segment indexes decides;
//   three: the side of the line through the x extremes on which the third extreme lies, compared with
//     the walking order, decides;
//   two (one point holds two extremes): the frame is turned so that the two points lie on the x axis
//     and the extremes are found again, which separates them;
//   one: nothing to tell, the chain counts as counter-clockwise.
#include "ringarray.h"

#include "bezier.h"
#include "curvepoints.h"
#include "figuregeom.h"
#include "figureinternal.h"

#include <cmath>
#include <vector>

namespace {

// Discretisation step of the orientation test (mm).
constexpr double ADV_DIRECTION_STEP = 0.001;
// How far above the line through the x extremes the orientation test puts its reference point (mm).
constexpr double ADV_SIDE_OFFSET = 5.0;
// Grow size of the source list of GetLineRing.
constexpr int SOURCE_LIST_GROW = 8;

// The points of one curve figure in its own direction; nothing for segments, mark points and unknown
// types. An elliptic arc always goes through the elliptic discretisation, circles too. A whole ellipse
// starts at its own start point.
void CurvePoints(CDPointArray& pts, const tagFIGURE& f, double step) {
    CDPoint centre;
    double a, b, angle;
    pts.SetSize(0);
    switch (f.type) {
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        GetEllipsePoints(pts, centre, a, b, angle, step);
        figint::StartEllipsePointsAt(pts, f.pt[0], centre, a, b, angle);
        break;
    case FIG_EARC: {
        GetEllipseParas(f, centre, a, b, angle);
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        GetEllipseArcPoints(pts, centre, a, b, angle, f.flag ? p0 : p3, f.flag ? p3 : p0, step);
        break;
    }
    case FIG_BEZIER: {
        CDPoint four[4];
        for (int k = 0; k < 4; k++)
            four[k] = f.pt[k];
        GetSplinePoint(four, pts, step);
        break;
    }
    default:
        break;
    }
    if ((f.type == FIG_ELLIPSE || f.type == FIG_EARC) && !f.flag)
        figint::ReversePoints(pts);
}

tagFIGURE Segment(const CDPoint& a, const CDPoint& b, int source) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[3] = b;
    f.flag = source;
    return f;
}

// Indexes of the segments holding the four extremes of the given points, in the order smallest x,
// largest x, largest y, smallest y. A later point takes an extreme over only when it passes it by more
// than GEOM_EPS, so ties keep the earlier segment. skip[i] leaves point i out (index 0 never is).
struct Extremes {
    int xmin = 0, xmax = 0, ymax = 0, ymin = 0;
};

Extremes FindExtremes(const std::vector<CDPoint>& pts, const std::vector<bool>* skip) {
    Extremes e;
    CDPoint lo = pts[0], hi = pts[0];
    for (size_t i = 1; i < pts.size(); i++) {
        if (skip && (*skip)[i])
            continue;
        const CDPoint& p = pts[i];
        if (lo.x - GEOM_EPS > p.x)
            lo.x = p.x, e.xmin = (int)i;
        if (hi.x + GEOM_EPS < p.x)
            hi.x = p.x, e.xmax = (int)i;
        if (hi.y + GEOM_EPS < p.y)
            hi.y = p.y, e.ymax = (int)i;
        if (lo.y - GEOM_EPS > p.y)
            lo.y = p.y, e.ymin = (int)i;
    }
    return e;
}

// 1 when the extremes are passed in the cyclic order smallest x, smallest y, largest x, largest y.
int CyclicSense(const Extremes& e) {
    int count = (e.xmin <= e.ymin) + (e.ymin <= e.xmax) + (e.xmax <= e.ymax) + (e.ymax <= e.xmin);
    return count == 3 ? 1 : 0;
}

} // namespace

namespace {

// Walks ring r of in as a chain of segments: a segment figure draws to its end, a curve to each of its
// discretised points that moves more than GEOM_EPS in x or y from the current point. emit (from, to,
// figure index) receives every segment in order.
template <class Emit>
void WalkRingSegments(CRingArray& in, int r, double step, CDPointArray& pts, Emit emit) {
    const int n = in.GetRingFigureNumber(r);
    CDPoint cur;
    for (int i = 0; i < n; i++) {
        tagFIGURE f = in.GetFigure(r, i);
        if (i == 0)
            cur = f.pt[0];
        if (f.type == FIG_LINE) {
            CDPoint end = f.pt[3];
            emit(cur, end, i);
            cur = end;
            continue;
        }
        CurvePoints(pts, f, step);
        for (INT_PTR k = 0; k < pts.GetSize(); k++) {
            CDPoint p = pts[k];
            if (i == 0 && k == 0) {
                cur = p;
                continue;
            }
            if (std::fabs(p.x - cur.x) > GEOM_EPS || std::fabs(p.y - cur.y) > GEOM_EPS) {
                emit(cur, p, i);
                cur = p;
            }
        }
    }
}

} // namespace

void GetLineRing(CRingArray& out, CWordArray& source, CRingArray& in, double step) {
    out.RemoveAll();
    source.RemoveAll();
    source.SetSize(0, SOURCE_LIST_GROW);
    CFigureArray segments(64 * (int)sizeof(tagFIGURE));
    CDPointArray pts;
    for (int r = 0; r < in.GetRingNumbers(); r++) {
        segments.RemoveAll();
        WalkRingSegments(in, r, step, pts,
                         [&](const CDPoint& a, const CDPoint& b, int i) { segments.Add(Segment(a, b, i)); });
        const int count = segments.GetSizes();
        if (count == 0)
            continue;
        if (count == 1) {
            tagFIGURE only = segments.GetAt(0);
            if (CDPoint(only.pt[0]) == CDPoint(only.pt[3]))
                continue;
        }
        // The source entry follows the ring only when the ring was stored (a ring too long for its
        // count is refused).
        const int before = out.GetRingNumbers();
        out.AddNewRing(segments);
        if (out.GetRingNumbers() > before)
            source.Add((WORD)r);
    }
}

int GetLineRingPoints(CDPointArray& out, CRingArray& in, int ring, double step) {
    out.SetSize(0, 256);
    CDPointArray pts;
    WalkRingSegments(in, ring, step, pts, [&](const CDPoint& a, const CDPoint& b, int) {
        if (out.GetSize() == 0)
            out.Add(a);
        out.Add(b);
    });
    const INT_PTR n = out.GetSize();
    if (n == 2 && out[0] == out[1])
        out.SetSize(0);
    return (int)out.GetSize();
}

int CFigureArray::GetAdvDirection() {
    const int n = GetSizes();
    std::vector<tagFIGURE> original;
    original.reserve(n);
    for (int i = 0; i < n; i++)
        original.push_back(GetAt(i));

    std::vector<CDPoint> starts;
    std::vector<bool> degenerate;
    {
        CRingArray chain, flat;
        CWordArray source;
        chain.AddNewRing(*this);
        GetLineRing(flat, source, chain, ADV_DIRECTION_STEP);
        if (flat.GetRingNumbers() > 0) {
            for (int i = 0; i < flat.GetRingFigureNumber(0); i++) {
                tagFIGURE s = flat.GetFigure(0, i);
                CDPoint a = s.pt[0], b = s.pt[3];
                starts.push_back(a);
                degenerate.push_back(a == b);
            }
        }
    }

    int result = 1;
    if (!starts.empty()) {
        const Extremes e = FindExtremes(starts, &degenerate);
        std::vector<int> distinct;
        for (int idx : {e.xmin, e.xmax, e.ymax, e.ymin}) {
            bool seen = false;
            for (int d : distinct)
                seen = seen || d == idx;
            if (!seen)
                distinct.push_back(idx);
        }
        if (distinct.size() == 2) {
            // One point holds two extremes: look again in a frame where the two points lie on the x axis.
            const CDPoint base = starts[distinct[0]];
            const double theta = -(starts[distinct[1]] - base).GetAngle();
            std::vector<CDPoint> turned;
            turned.reserve(starts.size());
            for (const CDPoint& p : starts)
                turned.push_back((p - base).GetRotate(theta));
            result = CyclicSense(FindExtremes(turned, nullptr));
        } else if (distinct.size() == 4) {
            result = CyclicSense(e);
        } else if (distinct.size() == 3) {
            const CDPoint p1 = starts[e.xmin], p2 = starts[e.xmax];
            double A, B, C;
            GetLineEquation(p1, p2, A, B, C);
            const CDPoint m = (p1 + p2) * 0.5 + CDPoint(0, ADV_SIDE_OFFSET);
            const double side = A * m.x + B * m.y - C;
            const int q = (e.ymax != e.xmin && e.ymax != e.xmax) ? e.ymax : e.ymin;
            const double g = A * starts[q].x + B * starts[q].y - C;
            const int k = (e.xmin <= q) + (q <= e.xmax) + (e.xmax <= e.xmin);
            if (g * side > 0)
                result = k == 2 ? 0 : k == 1 ? 1 : 0;
            else
                result = k == 2 ? 1 : 0;
        }
    }

    // The chain comes back as it was, compacted from index 0.
    RemoveAll();
    for (const tagFIGURE& f : original)
        Add(f);
    return result;
}
