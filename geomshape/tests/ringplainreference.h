// The containment, outermost-ring and nesting answers as the plain walks over every figure and every pair
// of rings give them: the reference that the indexed forms of the library are compared with.
#pragma once

#include "ringarray.h"
#include "ringcontain.h"
#include "ringnest.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plainring {

// Answers inside and outside questions by even-odd counting: a level line through a point is cut
// with the figures, and the parity of the crossings to its right decides. A figure is judged by
// its middle point and is halved while that answer stays unsure. The outermost rings and the
// nesting are built on these answers, after a test of the bounding boxes. Nothing is kept between
// calls. ExpectSameNesting runs this nesting beside the library's and compares parents and levels.
constexpr double UNSURE_BOUNDARY = 0.0001;
constexpr double LEVEL_CHORD = 0.00004;
constexpr int MAX_HALVINGS = 80;
constexpr int MAX_FIGURE_CROSSINGS = SPLINE_MAX_LINE_CROSSINGS;
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

// The x values where the horizontal line at height y crosses the figure; returns their number.
inline int FigureCrossings(const tagFIGURE& f, double y, double* xs) {
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p = f.pt[0], q = f.pt[3];
        if (p.y > q.y)
            std::swap(p, q);
        // An edge counts at its lower end but not at its upper one, so a corner where the outline
        // goes on upwards is counted once. The edge from (0, 0) to (10, 10) gives x = 0 at y = 0
        // and nothing at y = 10. Level edges give nothing, which also keeps the division below
        // away from zero.
        if (std::fabs(p.y - q.y) < GEOM_EPS || y < p.y - GEOM_EPS || y > q.y - GEOM_EPS)
            return 0;
        xs[0] = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
        return 1;
    }
    case FIG_ELLIPSE:
    case FIG_EARC:
        return GetIntPointofLineEllipseFig(xs, y, f);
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
inline bool CountCrossings(const CRingArray& set, CDPoint point, double tol, int& right, int& left) {
    // After a return of false the counts are partial and must not be used.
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

// A point within GEOM_EPS of a crossing counts as inside, unlike in the overload below, which
// tells the outline apart.
inline int IsPointInIt(const CRingArray& set, CDPoint point) {
    int right, left;
    if (!CountCrossings(set, point, GEOM_EPS, right, left))
        return 1;
    return right & 1;
}

// Returns 1 inside, -1 outside and 0 on the outline, which counts as a sure answer. A closed
// outline cuts a line an even number of times, so 3 crossings right and 1 left agree, while 2 and
// 1 set unsure.
inline int IsPointInIt(const CRingArray& set, CDPoint point, int& unsure) {
    int right, left;
    if (!CountCrossings(set, point, UNSURE_BOUNDARY, right, left)) {
        unsure = 0;
        return 0;
    }
    unsure = (right & 1) != (left & 1) ? 1 : 0;
    return (right & 1) ? 1 : -1;
}

inline int IsfigInIt(CRingArray& set, const tagFIGURE& figure) {
    CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    double dx = std::fabs(p3.x - p0.x), dy = std::fabs(p3.y - p0.y);
    // Level edges yield no crossings, so a level figure lying on one would not be seen as on the
    // outline. A copy of the set and the figure are both given a quarter turn, (3, 0) becoming (0,
    // 3). The chord is then steep, so the call recurses only once.
    if (dy < LEVEL_CHORD && dx > dy) {
        CRingArray turned;
        turned.Add(set);
        turned.Rotate(GEOM_HALF_PI);
        tagFIGURE f = figure;
        for (int k = 0; k < 4; k++) {
            CDPoint p = f.pt[k];
            f.pt[k] = CDPoint(-p.y, p.x);
        }
        return IsfigInIt(turned, f);
    }
    const CDRect bounds = set.GetOutRect();
    tagFIGURE piece = figure;
    int r = 0;
    for (int step = 0; step < MAX_HALVINGS; step++) {
        CDPoint m = GetMiddlePoint(piece);
        if (!bounds.PtInRect(m))
            return -1;
        int unsure;
        r = IsPointInIt(set, m, unsure);
        if (!unsure)
            return r;
        // A piece that has shrunk onto its middle point cannot give another point to try.
        CDPoint s = piece.pt[0], e = piece.pt[3];
        // Halving keeps the first half, so the tested point moves from 1/2 to 1/4 to 1/8 of the
        // figure, towards its start. When no further point can be had, the last unsure answer
        // stands.
        if (m == s || m == e || !GetPartFig(piece, 0, 0.5))
            return r;
    }
    return r;
}

// The first figure that is clearly inside or outside decides for all. Zero means that every middle
// point lies on the outline, or that there are no figures.
inline int IsfigArrayInIt(CRingArray& set, CFigureArray& figures) {
    for (int i = 0; i < figures.GetSizes(); i++) {
        int r = IsfigInIt(set, figures.GetAt(i));
        if (r != 0)
            return r;
    }
    return 0;
}

// Appends to out without clearing it, and the second pass tests against everything out holds,
// including rings that were there before the call.
inline void GetOutRing(CRingArray& set, CRingArray& out) {
    const int n = set.GetRingNumbers();
    if (n == 0)
        return;
    std::vector<CDRect> rects(n);
    CFigureArray ring(WORK_FIGURE_BLOCK);
    for (int i = 0; i < n; i++) {
        set.GetRing(ring, i);
        rects[i] = ring.GetOutRect();
    }
    std::vector<char> marked(n, 0);
    for (int i = 0; i < n; i++) {
        if (set.GetRingFigureNumber(i) == 0)
            continue;
        bool inside = false;
        for (int j = 0; j < n && !inside; j++) {
            if (j == i || set.GetRingFigureNumber(j) == 0)
                continue;
            CDRect common;
            // Two rings with equal boxes each lie within the other, so neither is taken here and
            // both are left to the second pass.
            inside = common.IntersectRect(rects[i], rects[j]) && common == rects[i];
        }
        if (!inside) {
            set.GetRing(ring, i);
            out.AddNewRing(ring);
            marked[i] = 1;
        }
    }
    for (int i = 0; i < n; i++) {
        if (marked[i] || set.GetRingFigureNumber(i) == 0)
            continue;
        // Only the first figure is tested, and out grows as the loop runs, so a ring added here
        // counts for the later ones. A result of 0, on the outline, also adds the ring.
        if (IsfigInIt(out, set.GetFigure(i, 0)) != 1) {
            set.GetRing(ring, i);
            out.AddNewRing(ring);
            marked[i] = 1;
        }
    }
}

inline bool RingClosed(const CRingArray& rings, int i) {
    int count = rings.GetRingFigureNumber(i);
    if (count == 0)
        return false;
    CDPoint s = rings.GetFigure(i, 0).pt[0], e = rings.GetFigure(i, count - 1).pt[3];
    return s == e;
}

// The caller provides parents with one entry per ring; for an empty set it is not touched.
inline void GetPropInOut(CRingArray& rings, CWordArray& levels, int* parents) {
    const int n = rings.GetRingNumbers();
    levels.RemoveAll();
    if (n == 0)
        return;
    std::vector<CDRect> items(n);
    {
        CFigureArray figs(WORK_FIGURE_BLOCK);
        for (int i = 0; i < n; i++) {
            if (rings.GetRingFigureNumber(i) == 0)
                continue;
            rings.GetRing(figs, i);
            items[i] = figs.GetOutRect();
        }
    }

    // Largest first: wider, or as wide within GEOM_EPS and higher.
    std::vector<int> order(n);
    for (int i = 0; i < n; i++)
        order[i] = i;
    // A ring can only be given a parent that stands earlier in this order, so containers have to
    // come before what they contain.
    for (int p = 0; p < n; p++) {
        for (int q = p + 1; q < n; q++) {
            const CDRect &ref = items[order[p]], &r = items[order[q]];
            double w = r.Width(), wRef = ref.Width();
            if (w - wRef >= GEOM_EPS || (std::fabs(w - wRef) < GEOM_EPS && r.Height() > ref.Height()))
                std::swap(order[p], order[q]);
        }
    }

    for (int i = 0; i < n; i++)
        parents[i] = -1;
    CRingArray single;
    CFigureArray figs(WORK_FIGURE_BLOCK);
    for (int t = 0; t < n; t++) {
        const int outer = order[t];
        if (!RingClosed(rings, outer))
            continue;
        single.RemoveAll();
        rings.GetRing(figs, outer);
        single.AddNewRing(figs);
        for (int w = t + 1; w < n; w++) {
            const int inner = order[w];
            if (rings.GetRingFigureNumber(inner) == 0)
                continue;
            CDRect common;
            if (!common.IntersectRect(items[inner], items[outer]) || !(common == items[inner]))
                continue;
            rings.GetRing(figs, inner);
            // Later, smaller containers overwrite the parent, so the innermost one remains: with
            // boxes of width 30, 20 and 10 inside each other, the last gets the first as parent
            // and then the second. A ring that coincides with the outer one stays at 0 and gets no
            // parent.
            int r = IsfigArrayInIt(single, figs);
            // Every middle point on the outer ring: the middle points of the figures' halves.
            for (int k = 0; r == 0 && k < figs.GetSizes(); k++)
                for (double from : {0.0, 0.5}) {
                    tagFIGURE half = figs.GetAt(k);
                    if (GetPartFig(half, from, from + 0.5) && (r = IsfigInIt(single, half)) != 0)
                        break;
                }
            if (r == 1)
                parents[inner] = outer;
        }
    }

    // Going through the rings in the same order means that a parent's depth is final before its
    // children read it.
    std::vector<int> depth(n, 0);
    for (int i : order)
        if (parents[i] >= 0)
            depth[i] = depth[parents[i]] + 1;
    levels.SetSize(n);
    for (int i = 0; i < n; i++)
        levels[i] = (WORD)depth[i];
}

// Expects the library's nesting of the set (levels and parents) to be the plain pairwise one.
inline void ExpectSameNesting(CRingArray& set) {
    const int n = set.GetRingNumbers();
    CWordArray levels, plainLevels;
    // The fill value -9 is neither a ring index nor the -1 for no parent, so an entry the library
    // leaves unwritten shows up as a difference.
    std::vector<int> parents((size_t)n, -9), plainParents((size_t)n, -9);
    ::GetPropInOut(set, levels, parents.data());
    plainring::GetPropInOut(set, plainLevels, plainParents.data());
    EXPECT_EQ(parents, plainParents);
    ASSERT_EQ(levels.GetSize(), plainLevels.GetSize());
    for (int i = 0; i < n; i++)
        EXPECT_EQ(levels[i], plainLevels[i]) << "ring " << i;
}

} // namespace plainring
