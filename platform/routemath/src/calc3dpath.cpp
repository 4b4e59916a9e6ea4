// The bevel inside closed polylines, per edge.
//
// For an edge from a to b with unit direction d and inner normal n (d turned a quarter turn to the
// left), the bevel of the edge covers the points a + s d + t n, 0 <= t <= w, that are no nearer to any
// other edge than to this one. Along each inner normal the depth t*(s) is therefore the largest t <= w
// with dist(a + s d + t n, outline without this edge) >= t; that distance minus t never grows with t,
// so t* is found by bisection. At a convex corner of turn angle theta the bevel of the edge begins at
// s = w tan(theta / 2), where the corner's bisector reaches the depth w; when the two bisectors of an
// edge cross before that (a short edge), the edge's bevel is the single apex where they meet. Between
// those parameters the edge is sampled at steps of w / 4 (at most SURFACE_MAX_SAMPLES), the depths taken
// with the distance to the outline, and points in line with their neighbours dropped.
//
// The inner line of the break lines is the outline offset inwards by w with mitred corners, by the
// region offset of the contour merging library.
#include "calc3dpath.h"

#include "shapemerge.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double BEVEL_POINT_EPS = 1e-9;   // points nearer than this are one point, mm
constexpr double BEVEL_DEPTH_EPS = 1e-9;   // slack of the equal-distance test, mm
constexpr double BEVEL_LINE_EPS = 1e-7;    // a point this near to the line of its neighbours is dropped
constexpr double BEVEL_RIDGE_EPS = 1e-6;   // a point this much shallower than w is on a ridge
constexpr int SURFACE_MAX_SAMPLES = 256;
constexpr int BEVEL_BISECTIONS = 48;

struct Vec {
    double x, y;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Len(Vec a) { return std::hypot(a.x, a.y); }

double DistToSegment(Vec p, Vec a, Vec b) {
    Vec ab = Sub(b, a), ap = Sub(p, a);
    double l2 = Dot(ab, ab);
    double t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    return Len(Sub(ap, {ab.x * t, ab.y * t}));
}

struct Edge {
    Vec a, b;
    int ring;
};

} // namespace

struct CCalc3DPath::Impl {
    double slope = 1.0;
    double width = 0;
    std::vector<std::vector<Vec>> rings;
    CRingArray source; // the rings as added, for the offset of the inner line
    bool prepared = false;
    CSurfaceParaArray surfaces;
    C3DDPointArray points;
    std::vector<int> convexStart; // per surface: 1 when the corner at p1 is convex

    void Prepare();
};

CCalc3DPath::CCalc3DPath() : m_pImpl(new Impl) {}
CCalc3DPath::~CCalc3DPath() { delete m_pImpl; }

void CCalc3DPath::SetGraveParas(CWnd*, double angle, double width, double, double) {
    m_pImpl->width = std::fabs(width);
    m_pImpl->slope = angle == 45.0 || !std::isfinite(angle) ? 1.0 : std::tan(angle * GEOM_PI / 180);
    m_pImpl->prepared = false;
}

void CCalc3DPath::AddNewRing(CRingArray& rings) {
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        std::vector<Vec> pts;
        for (int f = 0; f < rings.GetRingFigureNumber(r); f++) {
            tagFIGURE fig = rings.GetFigure(r, f);
            CDPoint p = fig.pt[0];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                pts.clear();
                break;
            }
            if (pts.empty() || Len(Sub({p.x, p.y}, pts.back())) > BEVEL_POINT_EPS)
                pts.push_back({p.x, p.y});
        }
        while (pts.size() > 1 && Len(Sub(pts.front(), pts.back())) <= BEVEL_POINT_EPS)
            pts.pop_back();
        if (pts.size() >= 3) {
            m_pImpl->rings.push_back(std::move(pts));
            CFigureArray figs;
            rings.GetRing(figs, r);
            m_pImpl->source.AddNewRing(figs);
        }
    }
    m_pImpl->prepared = false;
}

void CCalc3DPath::Impl::Prepare() {
    surfaces.RemoveAll();
    points.RemoveAll();
    convexStart.clear();
    prepared = true;
    const double w = width;
    if (!(w > 0) || !std::isfinite(w))
        return;
    std::vector<Edge> edges;
    for (int r = 0; r < (int)rings.size(); r++)
        for (size_t i = 0; i < rings[r].size(); i++)
            edges.push_back({rings[r][i], rings[r][(i + 1) % rings[r].size()], r});

    size_t edgeIndex = 0;
    for (int r = 0; r < (int)rings.size(); r++) {
        const std::vector<Vec>& v = rings[r];
        const size_t n = v.size();
        for (size_t i = 0; i < n; i++, edgeIndex++) {
            Vec a = v[i], b = v[(i + 1) % n];
            Vec prev = Sub(a, v[(i + n - 1) % n]), next = Sub(v[(i + 2) % n], b);
            Vec ab = Sub(b, a);
            double L = Len(ab);
            Vec d{ab.x / L, ab.y / L}, nrm{-d.y, d.x};
            // Convex corners (left turns) shorten the bevel by w tan(theta / 2) at that end.
            auto halfTan = [&](Vec in, Vec out) {
                double c = Cross(in, out);
                if (c <= 0)
                    return 0.0;
                double theta = std::atan2(c, Dot(in, out));
                return std::tan(theta / 2);
            };
            double t1 = halfTan(prev, ab), t2 = halfTan(ab, next);
            double s0 = w * t1, s1 = L - w * t2;
            std::vector<double> params;
            if (s0 < s1) {
                // Clamped before it is made whole: a width far below the span asks more samples than an
                // int holds (a span of no number asks one).
                const double asked = std::ceil((s1 - s0) / (w / 4));
                const int steps = WholeWithin<int>(asked, WHOLE_TRUNCATE, 1, SURFACE_MAX_SAMPLES, 1);
                for (int k = 0; k <= steps; k++)
                    params.push_back(s0 + (s1 - s0) * k / steps);
            } else {
                params.push_back(L * t1 / (t1 + t2));
            }
            // Edges near enough to matter: a point within w of the edge is nearer than 2w to them.
            std::vector<const Edge*> near;
            for (size_t e = 0; e < edges.size(); e++) {
                if (e == edgeIndex)
                    continue;
                const Edge& o = edges[e];
                double gap = std::min({DistToSegment(o.a, a, b), DistToSegment(o.b, a, b), DistToSegment(a, o.a, o.b),
                                       DistToSegment(b, o.a, o.b)});
                bool crosses = Cross(Sub(o.a, a), ab) * Cross(Sub(o.b, a), ab) < 0;
                if (gap <= 2 * w + BEVEL_DEPTH_EPS || crosses)
                    near.push_back(&o);
            }
            auto clearance = [&](Vec p) {
                double m = HUGE_VAL;
                for (const Edge* o : near)
                    m = std::min(m, DistToSegment(p, o->a, o->b));
                return m;
            };
            std::vector<C3DDPoint> run;
            for (double s : params) {
                Vec base{a.x + d.x * s, a.y + d.y * s};
                auto at = [&](double t) { return Vec{base.x + nrm.x * t, base.y + nrm.y * t}; };
                double depth = w;
                if (clearance(at(w)) < w - BEVEL_DEPTH_EPS) {
                    double lo = 0, hi = w;
                    for (int it = 0; it < BEVEL_BISECTIONS; it++) {
                        double mid = (lo + hi) / 2;
                        (clearance(at(mid)) >= mid - BEVEL_DEPTH_EPS ? lo : hi) = mid;
                    }
                    depth = lo;
                }
                Vec q = at(depth);
                C3DDPoint p(q.x, q.y, depth * slope);
                // Drop the previous point when it lies on the line from its predecessor to this one.
                if (run.size() >= 2) {
                    C3DDPoint u = run[run.size() - 1] - run[run.size() - 2], t = p - run[run.size() - 2];
                    C3DDPoint c(u.y * t.z - u.z * t.y, u.z * t.x - u.x * t.z, u.x * t.y - u.y * t.x);
                    double tl = t.GetLength();
                    if (tl > 0 && c.GetLength() / tl < BEVEL_LINE_EPS && (u.x * t.x + u.y * t.y + u.z * t.z) > 0)
                        run.pop_back();
                }
                run.push_back(p);
            }
            tagSURFACEPARA sf;
            sf.nRing = r;
            sf.pt[0] = C3DDPoint(a.x, a.y, 0);
            sf.pt[1] = C3DDPoint(b.x, b.y, 0);
            sf.pt[2] = run.back();
            sf.pt[3] = run.front();
            sf.nPointNum = (INT32)run.size();
            surfaces.Add(sf);
            for (C3DDPoint& p : run)
                points.Add(p);
            convexStart.push_back(t1 > 0);
        }
    }
}

int CCalc3DPath::PrepareData(CSurfaceParaArray& surfaces, C3DDPointArray& points) {
    m_pImpl->Prepare();
    surfaces.RemoveAll();
    points.RemoveAll();
    surfaces.Append(m_pImpl->surfaces);
    points.Append(m_pImpl->points);
    return (int)surfaces.GetSize();
}

int CCalc3DPath::GetLastKeyGravePt(C3DDPointArray& points, CDWordArray& counts) {
    points.RemoveAll();
    counts.RemoveAll();
    Impl& m = *m_pImpl;
    if (!m.prepared)
        m.Prepare();
    if (m.surfaces.GetSize() == 0)
        return 0;
    const double zw = m.width * m.slope;
    // The inner line: the outline offset inwards by w.
    CRingArray inner;
    GetBorderData(nullptr, inner, m.source, 2 * m.width, 0, 0);
    for (int r = 0; r < inner.GetRingNumbers(); r++) {
        int nf = inner.GetRingFigureNumber(r);
        if (nf == 0)
            continue;
        for (int f = 0; f < nf; f++) {
            CDPoint p = inner.GetFigure(r, f).pt[0];
            C3DDPoint q(p.x, p.y, zw);
            points.Add(q);
        }
        CDPoint e = inner.GetFigure(r, nf - 1).pt[3];
        C3DDPoint q(e.x, e.y, zw);
        points.Add(q);
        counts.Add((DWORD)(nf + 1));
    }
    // Ridges and hips.
    INT_PTR c = 0;
    for (INT_PTR s = 0; s < m.surfaces.GetSize(); s++) {
        const tagSURFACEPARA& sf = m.surfaces[s];
        INT_PTR first = c, end = c + sf.nPointNum;
        if (m.convexStart[s] && sf.nPointNum > 0) {
            C3DDPoint p1 = sf.pt[0];
            points.Add(p1);
            points.Add(m.points[first]);
            counts.Add(2);
        }
        for (INT_PTR k = first; k < end;) {
            if (m.points[k].z >= zw - BEVEL_RIDGE_EPS) {
                k++;
                continue;
            }
            INT_PTR j = k;
            while (j < end && m.points[j].z < zw - BEVEL_RIDGE_EPS)
                j++;
            if (j - k >= 2) {
                for (INT_PTR q = k; q < j; q++)
                    points.Add(m.points[q]);
                counts.Add((DWORD)(j - k));
            }
            k = j;
        }
        c = end;
    }
    return (int)counts.GetSize();
}
