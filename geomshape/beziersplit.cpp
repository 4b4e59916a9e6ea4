// Splitting Beziers and converting figures to segments and Beziers.
//
// A Bezier is cut at its extreme points first, so every piece is monotone in x and y. For offsetting,
// the pieces are further halved while the estimate of their radius of curvature (the distance from the
// crossing of the normals at both ends to the nearer end) is not above the offset distance: such a piece
// would fold over when offset. Ellipses and arcs go through the spline library's Bezier approximation,
// a quarter turn or less per curve; with a tolerance, in parts short enough to keep within it.
#include "beziersplit.h"

#include "bezier.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "figureinternal.h"
#include "intersect.h"
#include "ringarray.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Room for the extreme-point parameters and the two ends.
constexpr int SPECIAL_POINTS = 12;
// A piece narrower than this in the curve parameter is accepted without further halving, so the
// halving always ends.
constexpr double MIN_PIECE_SPAN = GEOM_EPS;
// Added to 2 |d| for a straight curve, so that it always passes the offset test.
constexpr double STRAIGHT_MARGIN = 0.0001;
// A Bezier over a span h of an ellipse's parameter keeps within ELLIPSE_BEZIER_ERROR a h^6 of the ellipse
// (a the major semi-axis; 2.7e-4 a for a quarter turn), and the spline library gives spans of at most
// ELLIPSE_LIBRARY_SPAN.
constexpr double ELLIPSE_BEZIER_ERROR = 2e-5;
constexpr double ELLIPSE_LIBRARY_SPAN = GEOM_PI / 4;

tagFIGURE BezierFigure(const CDPoint* four, int type) {
    tagFIGURE f;
    f.type = (INT16)type;
    for (int k = 0; k < 4; k++)
        f.pt[k] = four[k];
    f.flag = 0;
    return f;
}

// Appends the groups of four control points in order, or from the last group to the first with each
// group's points reversed.
void AppendGroups(CFigureArray& out, const CDPointArray& ctrl, bool reversed) {
    int groups = (int)ctrl.GetSize() / 4;
    for (int g = 0; g < groups; g++) {
        CDPoint four[4];
        int src = reversed ? groups - 1 - g : g;
        for (int k = 0; k < 4; k++)
            four[k] = ctrl[src * 4 + (reversed ? 3 - k : k)];
        out.Add(BezierFigure(four, FIG_BEZIER));
    }
}

} // namespace

double GetOffsetSize(const CDPoint* c, double d) {
    if (SplineIsLine(c))
        return 2 * std::fabs(d) + STRAIGHT_MARGIN;
    CDPoint p0 = c[0], p3 = c[3];
    // Parallel normals, or normals on one line (which the line intersection reports by their shared
    // ends), do not cross in one point.
    CDPoint u = c[1] - p0, v = c[2] - p3;
    double lu = u.GetLength(), lv = v.GetLength();
    if (lu < GEOM_EPS || lv < GEOM_EPS || std::fabs(u.x * v.y - u.y * v.x) / (lu * lv) < GEOM_EPS)
        return 2 * std::fabs(d);
    CIntersectPointArray hits;
    int n = GetPointsofLineLineIntersect(hits, p0, p0 + (c[1] - p0).GetRotate(GEOM_HALF_PI), p3,
                                         p3 + (c[2] - p3).GetRotate(GEOM_HALF_PI));
    if (n != 1)
        return 2 * std::fabs(d);
    CDPoint centre = hits[0].point;
    return std::min((centre - p0).GetLength(), (centre - p3).GetLength());
}

void AddSingleBezier(CFigureArray& out, const CDPoint* controls, double tolerance) {
    double values[SPECIAL_POINTS];
    int n = GetSplineSpecPoint(values, controls);
    n = SortAndAddEnds(values, n);
    if (n < 2)
        return;
    // The parameters still to reach are values[next..n), in order; the accepted ones are few as a rule (the
    // ends and the extreme points), held here without a heap block, the rest of a long halving after them.
    int next = 0;
    constexpr size_t kAcceptedHere = 32;
    double acceptedHere[kAcceptedHere];
    std::vector<double> acceptedMore;
    size_t accepted = 0;
    const auto accept = [&](double t) {
        if (accepted < kAcceptedHere)
            acceptedHere[accepted] = t;
        else
            acceptedMore.push_back(t);
        ++accepted;
    };
    const auto acceptedAt = [&](size_t i) {
        return i < kAcceptedHere ? acceptedHere[i] : acceptedMore[i - kAcceptedHere];
    };
    double t0 = values[next++];
    double t1 = values[next];
    accept(t0);
    CDPoint piece[4];
    for (;;) {
        if (tolerance >= 0 && t1 - t0 >= MIN_PIECE_SPAN) {
            double h = tolerance / 2;
            GetSplitSpline(piece, controls, t0, t1);
            if (GetOffsetSize(piece, h) <= h + GEOM_EPS) {
                t1 = (t0 + t1) / 2;
                continue;
            }
        }
        accept(t1);
        if (std::fabs(t1 - values[next]) < GEOM_EPS)
            ++next;
        if (next == n)
            break;
        t0 = t1;
        t1 = values[next];
    }
    for (size_t i = 0; i + 1 < accepted; i++) {
        GetSplitSpline(piece, controls, acceptedAt(i), acceptedAt(i + 1));
        if (piece[0] == piece[3])
            continue;
        bool straight = SplineIsLine(piece) || piece[0] == piece[1] || piece[2] == piece[3];
        out.Add(BezierFigure(piece, straight ? FIG_LINE : FIG_BEZIER));
    }
}

void ChangeFigToOnlyBezier(CFigureArray& out, const tagFIGURE& f) {
    CDPoint centre, start, end;
    double a, b, angle;
    CDPointArray ctrl;
    ctrl.SetSize(0, 256);
    switch (f.type) {
    case FIG_LINE:
    case FIG_BEZIER:
        out.Add(f);
        break;
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        GetEllipseCtrl(ctrl, centre, a, b, angle);
        if (ctrl.GetSize() > 0 && !(ctrl[0] == CDPoint(f.pt[0]))) {
            // A start away from the end of the major axis (a stretched, sheared or turned ellipse): the
            // curves run the whole way round from the figure's own start.
            start = f.pt[0];
            GetEArcCtrl(ctrl, centre, a, b, angle, start, start);
        }
        AppendGroups(out, ctrl, f.flag == 0);
        break;
    case FIG_EARC:
        GetEllipseParas(f, centre, a, b, angle);
        figint::ArcEnds(f, start, end);
        GetEArcCtrl(ctrl, centre, a, b, angle, start, end);
        AppendGroups(out, ctrl, f.flag == 0);
        break;
    default:
        break;
    }
}

bool ChangeFigToOnlyBezier(CFigureArray& out, const tagFIGURE& f, double tolerance) {
    if ((f.type != FIG_ELLIPSE && f.type != FIG_EARC) || !(tolerance > 0)) {
        ChangeFigToOnlyBezier(out, f);
        return true;
    }
    CDPoint centre, start, end;
    double a, b, angle;
    GetEllipseParas(f, centre, a, b, angle);
    if (f.type == FIG_ELLIPSE) {
        start = end = f.pt[0];
    } else {
        figint::ArcEnds(f, start, end);
    }
    const double span = std::pow(tolerance / (ELLIPSE_BEZIER_ERROR * std::max(a, b)), 1.0 / 6.0);
    if (!(span < ELLIPSE_LIBRARY_SPAN)) {
        // The library's curves are close enough.
        tagFIGURE arc = f;
        if (f.type == FIG_ELLIPSE) {
            arc.type = FIG_EARC;
            arc.pt[3] = arc.pt[0];
        }
        ChangeFigToOnlyBezier(out, arc);
        return true;
    }
    // Counter-clockwise from start to end in parts of at most `span`, each one curve of the library.
    const double ts = GetEllipsePointAngle(start, centre, a, b, angle);
    double sweep = start == end ? GEOM_TWO_PI : GetEllipsePointAngle(end, centre, a, b, angle) - ts;
    if (sweep <= 0)
        sweep += GEOM_TWO_PI;
    // The parts go into one ring, which holds RING_MAX_FIGURES figures: a tolerance that asks for more (a
    // semi-axis past about 6e23 mm at the engraving's tolerance, or a span of 0) is refused before anything
    // is made, as the ring would refuse them after. A sweep not a number gives one part.
    const double want = std::ceil(sweep / span);
    if (want > RING_MAX_FIGURES)
        return false;
    const int parts = WholeWithin<int>(want, WHOLE_CEIL, 1, RING_MAX_FIGURES, 1);
    CDPointArray all, ctrl;
    all.SetSize(0, 4 * parts);
    CDPoint from = start;
    for (int i = 1; i <= parts; i++) {
        const CDPoint to = i == parts ? end : figint::EllipsePoint(centre, a, b, angle, ts + sweep * i / parts);
        // A part shorter than GEOM_EPS (a flat ellipse's tip) would read as a whole ellipse: it joins the
        // next one, and the last curve ends on the arc's end.
        if (from == to) {
            if (i == parts && all.GetSize() > 0)
                all[all.GetSize() - 1] = end;
            continue;
        }
        GetEArcCtrl(ctrl, centre, a, b, angle, from, to);
        all.Append(ctrl);
        from = to;
    }
    const bool reversed = f.flag == 0;
    const int groups = (int)all.GetSize() / 4;
    for (int g = 0; g < groups; g++) {
        CDPoint four[4];
        const int src = reversed ? groups - 1 - g : g;
        for (int k = 0; k < 4; k++)
            four[k] = all[src * 4 + (reversed ? 3 - k : k)];
        out.Add(BezierFigure(four, FIG_BEZIER));
    }
    return true;
}
