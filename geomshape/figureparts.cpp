// Figure parameters, pieces, tangents, chain walks and the flattening of chains.
//
// Arc parameters interpolate the ellipse's parameter angle linearly over the arc's sweep in its own
// direction, so a piece between two parameters is found by turning them into parameter angles and taking
// the ellipse points there. Bezier pieces come from the spline library's subdivision.
//
// The chain walks go figure by figure from the start position, cutting the start and end figures and
// taking every figure between whole; the step count is bounded by one round of the chain, so a walk
// whose end position is never met stops after passing every figure once.
//
// Thinning drops a point when the polyline without it still passes within step of it and of every point
// dropped since the last kept point; it runs in one pass that keeps an anchor (the last kept point), a
// candidate and the dropped points.
#include "figureparts.h"
#include "realequal.h"

#include "bezier.h"
#include "curvepoints.h"
#include "figuregeom.h"
#include "figureinternal.h"
#include "pointdist.h"

#include <algorithm>
#include <cmath>
#include <vector>

using figint::ArcEnds;
using figint::EllipsePoint;
using figint::ReversePoints;
using figint::StartEllipsePointsAt;

namespace {

// An arc piece shorter than this (parameter span times sweep times the larger semi-axis) becomes a segment.
constexpr double SHORT_ARC_PIECE = 0.1;
// Ends of a piece closer than this make it empty.
constexpr double EMPTY_PIECE = 0.00002;

void CopyFour(const tagFIGURE& f, CDPoint* four) {
    for (int k = 0; k < 4; k++)
        four[k] = f.pt[k];
}

double Clamp01(double t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Parameter angles of the arc's own point 0 and point 3 and the angle at parameter t, in its direction.
// An arc whose ends coincide is the whole ellipse.
struct ArcSweep {
    double from, to; // parameter angles at t = 0 and t = 1
    double At(double t) const { return from + (to - from) * t; }
};

ArcSweep SweepOf(const tagFIGURE& f, CDPoint centre, double a, double b, double angle) {
    CDPoint p0 = f.pt[0], p3 = f.pt[3];
    double ts = GetEllipsePointAngle(p0, centre, a, b, angle);
    double te = GetEllipsePointAngle(p3, centre, a, b, angle);
    bool whole = p0 == p3;
    if (f.flag) {
        if (te < ts || whole)
            ts -= GEOM_TWO_PI;
    } else if (ts < te || whole) {
        te -= GEOM_TWO_PI;
    }
    return {ts, te};
}

} // namespace

double GetDistPtToFigure(const CDPoint& p, const tagFIGURE& f, CDPoint& nearest) {
    CDPoint centre, start, end, four[4];
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE:
        return GetDistPtToDefineLine(p, f.pt[0], f.pt[3], nearest);
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        return GetDistPtToEllipse(p, centre, a, b, angle, nearest);
    case FIG_EARC:
        GetEllipseParas(f, centre, a, b, angle);
        ArcEnds(f, start, end);
        return GetDistPtToEllipseArc(p, centre, a, b, angle, start, end, nearest);
    case FIG_BEZIER:
        CopyFour(f, four);
        return GetDistPtToSpline(p, four, nearest);
    case FIG_POINT:
        return (p - f.pt[0]).GetLength();
    default:
        return GEOM_NO_DISTANCE;
    }
}

double GetFigurePara(const tagFIGURE& f, const CDPoint& p) {
    CDPoint centre, four[4];
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        double len = (p3 - p0).GetLength();
        return len > 0 ? Clamp01((p - p0).GetLength() / len) : 0.0;
    }
    case FIG_ELLIPSE: {
        // Measured from the end of the major axis in the ellipse's own direction.
        GetEllipseParas(f, centre, a, b, angle);
        const double v = GetEllipsePointAngle(p, centre, a, b, angle) / GEOM_TWO_PI;
        return Clamp01(f.flag ? v : 1 - v);
    }
    case FIG_EARC: {
        GetEllipseParas(f, centre, a, b, angle);
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        double ts = GetEllipsePointAngle(p0, centre, a, b, angle);
        double te = GetEllipsePointAngle(p3, centre, a, b, angle);
        double tp = GetEllipsePointAngle(p, centre, a, b, angle);
        if (!f.flag)
            std::swap(ts, te);
        const double pi2 = GEOM_TWO_PI, o = ts - GEOM_EPS;
        double v;
        auto ratio = [](double n, double d) { return !IsExactZero(d) ? n / d : 0.0; };
        if (te > o) {
            if (tp <= o)
                v = ratio(tp + pi2 - ts, te - ts);
            else if (tp >= te + GEOM_EPS)
                v = ratio(pi2 - tp + ts, pi2 - te + ts);
            else
                v = ratio(tp - ts, te - ts);
        } else {
            if (tp <= te - GEOM_EPS)
                v = ratio(tp + pi2 - ts, te + pi2 - ts);
            else if (tp >= o)
                v = ratio(tp - ts, te + pi2 - ts);
            else
                v = ratio(ts - tp, ts - te);
        }
        if (!f.flag)
            v = 1 - v;
        return Clamp01(v);
    }
    case FIG_BEZIER:
        CopyFour(f, four);
        return Clamp01(GetSplinePara(four, p));
    default:
        return 0;
    }
}

int GetPartFig(tagFIGURE& f, double t1, double t2) {
    const CDPoint old0 = f.pt[0], old3 = f.pt[3];
    const bool wasEllipse = f.type == FIG_ELLIPSE;
    CDPoint n0, n3;
    switch (f.type) {
    case FIG_LINE:
        n0 = old0 + (old3 - old0) * t1;
        n3 = old0 + (old3 - old0) * t2;
        break;
    case FIG_ELLIPSE: {
        CDPoint centre;
        double a, b, angle;
        // The parameter runs in the ellipse's own direction (see GetFigurePara); the piece keeps that
        // direction when t2 > t1 and turns the other way when t2 < t1.
        GetEllipseParas(f, centre, a, b, angle);
        // A full turn lands on the very point of parameter 0, so pieces on either side of it join.
        const bool ccw = f.flag != 0;
        auto turn = [ccw](double t) {
            const double u = ccw ? t : 1 - t;
            return u >= 1 ? u - 1 : u;
        };
        n0 = EllipsePoint(centre, a, b, angle, GEOM_TWO_PI * turn(t1));
        n3 = EllipsePoint(centre, a, b, angle, GEOM_TWO_PI * turn(t2));
        f.type = FIG_EARC;
        f.flag = (t2 > t1) == ccw ? 1 : 0;
        break;
    }
    case FIG_EARC: {
        CDPoint centre;
        double a, b, angle;
        GetEllipseParas(f, centre, a, b, angle);
        ArcSweep s = SweepOf(f, centre, a, b, angle);
        n0 = EllipsePoint(centre, a, b, angle, s.At(t1));
        n3 = EllipsePoint(centre, a, b, angle, s.At(t2));
        if (!(t2 > t1))
            f.flag = f.flag ? 0 : 1;
        if (std::fabs(t1 - t2) * std::fabs(s.to - s.from) * std::max(a, b) < SHORT_ARC_PIECE)
            f.type = FIG_LINE;
        break;
    }
    case FIG_BEZIER: {
        CDPoint four[4], tail[4], piece[4];
        CopyFour(f, four);
        double lo = std::min(t1, t2), hi = std::max(t1, t2);
        GetSecondPartSpline(four, lo, tail);
        double u = std::fabs(1 - lo) <= GEOM_EPS ? 1.0 : (hi - lo) / (1 - lo);
        GetFirstPartSpline(tail, u, piece);
        for (int k = 0; k < 4; k++)
            f.pt[k] = t1 < t2 ? piece[k] : piece[3 - k];
        n0 = f.pt[0];
        n3 = f.pt[3];
        break;
    }
    default:
        return 0;
    }
    // A whole ellipse's parameter does not start at its point 0, so its ends are not snapped.
    if (!wasEllipse) {
        if (std::fabs(t1) < GEOM_EPS)
            n0 = old0;
        else if (std::fabs(1 - t1) < GEOM_EPS)
            n0 = old3;
        if (std::fabs(t2) < GEOM_EPS)
            n3 = old0;
        else if (std::fabs(1 - t2) < GEOM_EPS)
            n3 = old3;
    }
    f.pt[0] = n0;
    f.pt[3] = n3;
    if (std::fabs(t1 - t2) < GEOM_EPS || (n3 - n0).GetLength() < EMPTY_PIECE)
        return 0;
    return 1;
}

int GetTagentLine(const tagFIGURE& f, const CDPoint& p, CDPoint& q) {
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p3 = f.pt[3];
        q = p == p3 ? CDPoint(f.pt[0]) : p3;
        return 1;
    }
    case FIG_ELLIPSE:
    case FIG_EARC: {
        CDPoint centre;
        double a, b, angle;
        GetEllipseParas(f, centre, a, b, angle);
        q = p + GetEllipseRate(p, centre, a, b, angle);
        return 1;
    }
    case FIG_BEZIER: {
        tagFIGURE cut = f;
        double t = GetFigurePara(f, p);
        if (t > 0.5) {
            GetPartFig(cut, 0, t);
            q = cut.pt[2];
        } else {
            GetPartFig(cut, t, 1);
            q = cut.pt[1];
        }
        return 1;
    }
    default:
        return 0;
    }
}

namespace {

// One walk along the chain. With firstOnly, stops at the first non-empty piece (or the end figure's
// piece) and hands it back instead of appending.
tagFIGURE Walk(CFigureArray& figs, CFigureArray* out, const CDPoint& startPoint, int i, double t,
               const CDPoint& endPoint, int endFigure, double endT, bool forward, bool firstOnly) {
    tagFIGURE result;
    const int n = figs.GetSizes();
    if (n == 0)
        return result;
    if (forward && t >= 1 - GEOM_EPS)
        i = (i + 1) % n, t = 0;
    else if (!forward && t <= GEOM_EPS)
        i = (i + n - 1) % n, t = 1;
    int first = out ? out->GetSizes() : 0, added = 0;
    for (int step = 0; step <= n; step++) {
        tagFIGURE f = figs.GetAt(i);
        bool last = false;
        int ok;
        if (i == endFigure && std::fabs(t - endT) < GEOM_EPS) {
            result = f;
            break;
        }
        if (i == endFigure && (forward ? endT > t : endT < t)) {
            ok = GetPartFig(f, t, endT);
            last = true;
        } else {
            ok = GetPartFig(f, t, forward ? 1.0 : 0.0);
        }
        if (firstOnly && (ok || last)) {
            f.pt[0] = startPoint;
            return f;
        }
        if (ok && out) {
            out->Add(f);
            added++;
        }
        result = f;
        if (last)
            break;
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        t = forward ? 0.0 : 1.0;
    }
    if (added) {
        out->EditAt(first).pt[0] = startPoint;
        out->EditAt(first + added - 1).pt[3] = endPoint;
    }
    return result;
}

tagFIGURE FirstPiece(CFigureArray& figs, const CDPoint& startPoint, int startFigure, double startT,
                     const CDPoint& endPoint, int endFigure, double endT, bool forward) {
    const int n = figs.GetSizes();
    if (n == 0)
        return tagFIGURE();
    if (startFigure == endFigure && std::fabs(startT - endT) < GEOM_EPS) {
        endFigure = forward ? (endFigure + 1) % n : (endFigure + n - 1) % n;
        endT = std::fabs(startT) >= GEOM_EPS ? 1.0 : 0.0;
    }
    tagFIGURE f = Walk(figs, nullptr, startPoint, startFigure, startT, endPoint, endFigure, endT, forward, true);
    f.pt[0] = startPoint;
    return f;
}

} // namespace

void CFigureArray::CopyPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                              const CDPoint& endPoint, int endFigure, double endT, int forward) {
    if (forward == 1)
        CopyPosPartTo(out, startPoint, startFigure, startT, endPoint, endFigure, endT);
    else
        CopyNegPartTo(out, startPoint, startFigure, startT, endPoint, endFigure, endT);
}

void CFigureArray::CopyPosPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                                 const CDPoint& endPoint, int endFigure, double endT) {
    Walk(*this, &out, startPoint, startFigure, startT, endPoint, endFigure, endT, true, false);
}

void CFigureArray::CopyNegPartTo(CFigureArray& out, const CDPoint& startPoint, int startFigure, double startT,
                                 const CDPoint& endPoint, int endFigure, double endT) {
    Walk(*this, &out, startPoint, startFigure, startT, endPoint, endFigure, endT, false, false);
}

tagFIGURE CFigureArray::GetNextFirstFigure(const CDPoint& startPoint, int startFigure, double startT,
                                           const CDPoint& endPoint, int endFigure, double endT) {
    return FirstPiece(*this, startPoint, startFigure, startT, endPoint, endFigure, endT, true);
}

tagFIGURE CFigureArray::GetPrevFirstFigure(const CDPoint& startPoint, int startFigure, double startT,
                                           const CDPoint& endPoint, int endFigure, double endT) {
    return FirstPiece(*this, startPoint, startFigure, startT, endPoint, endFigure, endT, false);
}

namespace {

void AppendFigurePoints(CDPointArray& pts, const tagFIGURE& f, double step) {
    CDPoint centre, start, end, four[4];
    double a, b, angle;
    pts.SetSize(0);
    switch (f.type) {
    case FIG_LINE:
        pts.Add(CDPoint(f.pt[0]));
        pts.Add(CDPoint(f.pt[3]));
        break;
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        GetEllipsePoints(pts, centre, a, b, angle, step);
        StartEllipsePointsAt(pts, f.pt[0], centre, a, b, angle);
        if (!f.flag)
            ReversePoints(pts);
        break;
    case FIG_EARC: {
        GetEllipseParas(f, centre, a, b, angle);
        ArcEnds(f, start, end);
        if (std::fabs(a - b) >= GEOM_EPS)
            GetEllipseArcPoints(pts, centre, a, b, angle, start, end, step);
        else
            GetArcPoints(pts, centre, a, start, end, step);
        if (!f.flag)
            ReversePoints(pts);
        break;
    }
    case FIG_BEZIER:
        CopyFour(f, four);
        GetSplinePoint(four, pts, step);
        break;
    default:
        break;
    }
}

} // namespace

int GetLinePointArray(CDPointArray& out, CFigureArray& figs, double step, int thin) {
    if (!(step > 0) || !std::isfinite(step))
        return 0;
    std::vector<CDPoint> list;
    CDPointArray pts;
    for (int i = 0; i < figs.GetSizes(); i++) {
        AppendFigurePoints(pts, figs.GetAt(i), step);
        for (int k = 0; k < (int)pts.GetSize(); k++) {
            CDPoint p = pts[k];
            if (!list.empty() && std::fabs(p.x - list.back().x) < GEOM_EPS &&
                std::fabs(p.y - list.back().y) < GEOM_EPS)
                continue;
            list.push_back(p);
        }
    }
    if (thin && list.size() >= 3) {
        const bool closed = list.back() == list.front();
        std::vector<CDPoint> kept, dropped;
        kept.push_back(list[0]);
        CDPoint cand = list[1];
        CDPoint foot;
        for (size_t k = 2; k < list.size(); k++) {
            CDPoint anchor = kept.back(), next = list[k];
            bool keep = GetDistPtToDefineLine(cand, anchor, next, foot) >= step;
            for (size_t d = 0; !keep && d < dropped.size(); d++)
                keep = GetDistPtToDefineLine(dropped[d], anchor, next, foot) > step;
            if (keep) {
                kept.push_back(cand);
                dropped.clear();
            } else {
                dropped.push_back(cand);
            }
            cand = next;
        }
        kept.push_back(cand);
        list.swap(kept);
        if (closed && list.size() > 3 &&
            GetDistPtToDefineLine(list.front(), list[list.size() - 2], list[1], foot) < step) {
            list.back() = list[1];
            list.erase(list.begin());
        }
    }
    for (const CDPoint& p : list)
        out.Add(p);
    return 1;
}
