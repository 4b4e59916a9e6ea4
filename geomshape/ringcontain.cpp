// Containment of points and figures in ring sets, and the outermost rings of a set.
//
// The point test is the even-odd rule over every ring of the set: the horizontal line through the point
// is crossed with every figure, and the parity of the crossings to the right of the point decides (a hole
// inside a ring therefore counts as outside). Each figure kind counts its crossings so that a contour that
// passes through the line counts once and one that only touches it counts twice or not at all:
//   - a segment counts in the band from its lower end (closed) to its upper end (open); a level segment
//     counts nothing, and a vertex shared by two segments counts once;
//   - a circle or circular arc counts the two points at height y that lie on it; where the line touches
//     it, the single touching point counts only close to an end of an arc (the contour runs on from there
//     into the next figure), never on a whole circle;
//   - other ellipses and elliptic arcs count the points of the line-ellipse intersection that lie on the
//     figure, two points closer than GEOM_EPS being one; a touching point follows the circle's rule;
//   - a Bezier is cut at its extreme points into pieces that run monotonically in y, and each piece counts
//     its crossing in the same half-open band as a segment.
// A crossing within the boundary tolerance of the point ends the test at once: the point lies on the set.
//
// The test of a figure takes a middle point of it. When that point's answer is unsure (the parities left
// and right of it differ, as when the set is not closed on that line), the figure is halved towards its
// start and the test repeats, until the answer is sure or the piece has shrunk to a point. A figure that
// runs nearly level is tested on copies turned a quarter turn, so that the scan line does not run along it.
#include "ringarray.h"
#include "ringcontain.h"

#include "bezier.h"
#include "ellipsectrl.h"
#include "eqsolve.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Boundary tolerance of the two-argument point test (mm in x).
constexpr double UNSURE_BOUNDARY = 0.0001;
// A figure whose ends differ by less than this in y, and more in x, is tested on turned copies (mm).
constexpr double LEVEL_CHORD = 0.00004;
// Bound on the halvings of a figure whose middle point stays unsure; a piece of a figure of any drawing
// size has shrunk far below GEOM_EPS long before.
constexpr int MAX_HALVINGS = 80;
// Most crossings one figure gives.
constexpr int MAX_FIGURE_CROSSINGS = SPLINE_MAX_LINE_CROSSINGS;
// Block size of working figure arrays (bytes): a ring rarely needs more than one block.
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

// Whether a touching point of a circle or ellipse at (x, y) counts: only near an end of an arc, within
// half the given radius along the line or across it.
bool TouchCounts(const tagFIGURE& f, double x, double y, double halfRadius) {
    if (f.type != FIG_EARC)
        return false;
    CDPoint s = f.pt[0], e = f.pt[3];
    if (s == e)
        return false;
    if (std::fabs(y - s.y) < GEOM_EPS)
        return std::fabs(x - s.x) < halfRadius;
    if (std::fabs(y - e.y) < GEOM_EPS)
        return std::fabs(x - e.x) < halfRadius;
    if (std::fabs(x - s.x) < GEOM_EPS)
        return std::fabs(y - s.y) < halfRadius;
    if (std::fabs(x - e.x) < GEOM_EPS)
        return std::fabs(y - e.y) < halfRadius;
    return false;
}

int CircleCrossings(const tagFIGURE& f, double y, CDPoint c, double r, double* xs) {
    double d = std::fabs(c.y - y);
    if (d > r + GEOM_EPS)
        return 0;
    double h = std::sqrt(std::fabs(r * r - d * d));
    bool touch = std::fabs(d - r) < GEOM_EPS;
    double candidates[2] = {c.x - h, c.x + h};
    CDPoint p0 = f.pt[0], p3 = f.pt[3];
    int n = 0;
    for (int k = 0; k < (touch ? 1 : 2); k++) {
        CDPoint p(candidates[k], y);
        if (!IsRealInterPointOfEllipseLine(p, c, r, r, 0, p0, p3, f.flag))
            continue;
        if (touch && !TouchCounts(f, p.x, y, r / 2))
            continue;
        xs[n++] = p.x;
    }
    return n;
}

int EllipseCrossings(const tagFIGURE& f, double y, CDPoint c, double a, double b, double angle, double* xs) {
    CIntersectPointArray found;
    GetPointsofLineEllipseIntersect(found, CDPoint(c.x, y), CDPoint(c.x + a, y), c, a, b, angle);
    // Two results that fall together are one touching point.
    struct Hit {
        double x;
        bool touch;
    } hits[4];
    int m = 0;
    for (INT_PTR i = 0; i < found.GetSize() && m < 4; i++) {
        double x = found[i].point.x;
        bool merged = false;
        for (int k = 0; k < m; k++)
            if (std::fabs(hits[k].x - x) < GEOM_EPS)
                hits[k].touch = merged = true;
        if (!merged)
            hits[m++] = {x, (found[i].flag & INTERSECT_TOUCH) != 0};
    }
    CDPoint p0 = f.pt[0], p3 = f.pt[3];
    int n = 0;
    for (int k = 0; k < m; k++) {
        CDPoint p(hits[k].x, y);
        if (!IsRealInterPointOfEllipseLine(p, c, a, b, angle, p0, p3, f.flag))
            continue;
        if (hits[k].touch && !TouchCounts(f, p.x, y, b / 2))
            continue;
        xs[n++] = p.x;
    }
    return n;
}

// The x values where the horizontal line at height y crosses the figure; returns their number.
int FigureCrossings(const tagFIGURE& f, double y, double* xs) {
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p = f.pt[0], q = f.pt[3];
        if (p.y > q.y)
            std::swap(p, q);
        if (std::fabs(p.y - q.y) < GEOM_EPS || y < p.y - GEOM_EPS || y > q.y - GEOM_EPS)
            return 0;
        xs[0] = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
        return 1;
    }
    case FIG_ELLIPSE:
    case FIG_EARC: {
        CDPoint c;
        double a, b, angle;
        GetEllipseParas(f, c, a, b, angle);
        // No point of the ellipse lies farther than a from its centre.
        if (std::fabs(c.y - y) > a + GEOM_EPS)
            return 0;
        if (std::fabs(a - b) < GEOM_EPS)
            return CircleCrossings(f, y, c, a, xs);
        return EllipseCrossings(f, y, c, a, b, angle, xs);
    }
    case FIG_BEZIER: {
        CDPoint four[4] = {f.pt[0], f.pt[1], f.pt[2], f.pt[3]};
        double lo = four[0].y, hi = four[0].y;
        for (const CDPoint& p : four)
            lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        // The curve lies within the hull of its control points.
        if (y < lo - GEOM_EPS || y > hi + GEOM_EPS)
            return 0;
        return GetIntPointofLineSpline(xs, y, four);
    }
    default:
        return 0;
    }
}

// Counts the crossings of the set's figures with the line through the point. Returns false as soon as a
// crossing lies within tol of the point; otherwise right and left hold the crossings on either side.
bool CountCrossings(const CRingArray& set, CDPoint point, double tol, int& right, int& left) {
    right = left = 0;
    double xs[MAX_FIGURE_CROSSINGS];
    for (int ring = 0; ring < set.GetRingNumbers(); ring++) {
        const int n = set.GetRingFigureNumber(ring);
        for (int k = 0; k < n; k++) {
            int m = FigureCrossings(set.GetFigure(ring, k), point.y, xs);
            for (int i = 0; i < m; i++) {
                if (std::fabs(xs[i] - point.x) < tol)
                    return false;
                if (xs[i] > point.x)
                    right++;
                else
                    left++;
            }
        }
    }
    return true;
}

} // namespace

int GetIntPointofRealLineSpline(double* xs, double y, CDPoint* p) {
    if (std::fabs(p[3].y - p[0].y) < GEOM_EPS)
        return 0;
    if (p[0].y > p[3].y) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
    if (std::fabs(p[0].y - y) < GEOM_EPS) {
        xs[0] = p[0].x;
        return 1;
    }
    if (y < p[0].y - GEOM_EPS || y > p[3].y - GEOM_EPS)
        return 0;
    // y(t) = A t^3 + B t^2 + C t + D in power form.
    const double A = -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y;
    const double B = 3 * p[0].y - 6 * p[1].y + 3 * p[2].y;
    const double C = -3 * p[0].y + 3 * p[1].y;
    const double Ax = -p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x;
    const double Bx = 3 * p[0].x - 6 * p[1].x + 3 * p[2].x;
    const double Cx = -3 * p[0].x + 3 * p[1].x;
    double roots[3];
    int m = GetRealAnswerOfThreeTimeEquation(A, B, C, p[0].y - y, roots);
    int n = 0;
    for (int i = 0; i < m; i++) {
        double t = roots[i];
        if (t < -GEOM_EPS || t > 1 + GEOM_EPS)
            continue;
        double slope = (3 * A * t + 2 * B) * t + C;
        bool atEnd = std::fabs(t) < GEOM_EPS || std::fabs(t - 1) < GEOM_EPS;
        if (!atEnd && std::fabs(slope) < GEOM_EPS)
            continue;
        xs[n++] = ((Ax * t + Bx) * t + Cx) * t + p[0].x;
    }
    return n;
}

int GetIntPointofLineSpline(double* xs, double y, const CDPoint* controls) {
    double ts[6];
    int m = SortAndAddEnds(ts, GetSplineSpecPoint(ts, controls));
    int n = 0;
    for (int i = 0; i + 1 < m; i++) {
        CDPoint piece[4];
        GetSplitSpline(piece, controls, ts[i], ts[i + 1]);
        n += GetIntPointofRealLineSpline(xs + n, y, piece);
    }
    return n;
}

int CRingArray::IsPointInIt(CDPoint point) const {
    int right, left;
    if (!CountCrossings(*this, point, GEOM_EPS, right, left))
        return 1;
    return right & 1;
}

int CRingArray::IsPointInIt(CDPoint point, int& unsure) const {
    int right, left;
    if (!CountCrossings(*this, point, UNSURE_BOUNDARY, right, left)) {
        unsure = 0;
        return 0;
    }
    unsure = (right & 1) != (left & 1) ? 1 : 0;
    return (right & 1) ? 1 : -1;
}

int CRingArray::IsfigInIt(const tagFIGURE& figure) {
    CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    double dx = std::fabs(p3.x - p0.x), dy = std::fabs(p3.y - p0.y);
    if (dy < LEVEL_CHORD && dx > dy) {
        CRingArray turned;
        turned.Add(*this);
        turned.Rotate(GEOM_HALF_PI);
        tagFIGURE f = figure;
        for (int k = 0; k < 4; k++) {
            CDPoint p = f.pt[k];
            f.pt[k] = CDPoint(-p.y, p.x);
        }
        return turned.IsfigInIt(f);
    }
    const CDRect bounds = GetOutRect();
    tagFIGURE piece = figure;
    int r = 0;
    for (int step = 0; step < MAX_HALVINGS; step++) {
        CDPoint m = GetMiddlePoint(piece);
        if (!bounds.PtInRect(m))
            return -1;
        int unsure;
        r = IsPointInIt(m, unsure);
        if (!unsure)
            return r;
        // A piece that has shrunk onto its middle point cannot give another point to try.
        CDPoint s = piece.pt[0], e = piece.pt[3];
        if (m == s || m == e || !GetPartFig(piece, 0, 0.5))
            return r;
    }
    return r;
}

int CRingArray::IsfigArrayInIt(CFigureArray& figures) {
    for (int i = 0; i < figures.GetSizes(); i++) {
        int r = IsfigInIt(figures.GetAt(i));
        if (r != 0)
            return r;
    }
    return 0;
}

void CRingArray::GetOutRing(CRingArray& out) {
    const int n = GetRingNumbers();
    if (n == 0)
        return;
    std::vector<CDRect> rects(n);
    CFigureArray ring(WORK_FIGURE_BLOCK);
    for (int i = 0; i < n; i++) {
        GetRing(ring, i);
        rects[i] = ring.GetOutRect();
    }
    std::vector<char> marked(n, 0);
    for (int i = 0; i < n; i++) {
        if (GetRingFigureNumber(i) == 0)
            continue;
        bool inside = false;
        for (int j = 0; j < n && !inside; j++) {
            if (j == i || GetRingFigureNumber(j) == 0)
                continue;
            CDRect common;
            inside = common.IntersectRect(rects[i], rects[j]) && common == rects[i];
        }
        if (!inside) {
            GetRing(ring, i);
            out.AddNewRing(ring);
            marked[i] = 1;
        }
    }
    for (int i = 0; i < n; i++) {
        if (marked[i] || GetRingFigureNumber(i) == 0)
            continue;
        if (out.IsfigInIt(GetFigure(i, 0)) != 1) {
            GetRing(ring, i);
            out.AddNewRing(ring);
            marked[i] = 1;
        }
    }
}
