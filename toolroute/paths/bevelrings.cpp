#include "bevelrings.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

void GetBevelWorkRings(CRingArray& out, CRingArray& in) {
    for (int i = 0; i < in.GetRingNumbers(); i++) {
        CFigureArray figs;
        in.GetRing(figs, i);
        if (figs.GetSizes() == 0)
            continue;
        const int dir = figs.GetAdvDirection();
        if ((i == 0 && dir == 0) || (i > 0 && dir == 1))
            ReverseFigureArray(figs);
        CDPointArray pts;
        GetLinePointArray(pts, figs, BEVEL_RING_STEP, 1);
        out.AddNewRing(pts);
    }
}

// ---- The relief along the scan lines ----

namespace {

constexpr double kSameX = 1e-9;
constexpr double kFullDepth = 1e-7;
constexpr int kMaxGroup = 0xFFFF;

struct Segment {
    CDPoint a, b;
};

// Where the relief can be below the width: the stretch of a scan line within width of one segment.
struct Reach {
    double from, to;
    int segment;
};

double DistToSegment(const CDPoint& p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// The x range of the line at height y that lies closer than w to the segment (the segment's capsule is
// convex, so the parts near its ends and along its side make one range); false when there is none.
bool ReachOnLine(const Segment& s, double y, double w, double& from, double& to) {
    from = HUGE_VAL, to = -HUGE_VAL;
    auto add = [&](double lo, double hi) {
        if (lo <= hi)
            from = std::min(from, lo), to = std::max(to, hi);
    };
    for (const CDPoint& e : {s.a, s.b}) {
        const double dy = y - e.y;
        if (std::fabs(dy) < w) {
            const double half = std::sqrt(w * w - dy * dy);
            add(e.x - half, e.x + half);
        }
    }
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
        const double ux = dx / len, uy = dy / len;
        // Along the side: 0 <= (p - a).u <= len and |(p - a) x u| < w, both linear in x.
        double lo = -HUGE_VAL, hi = HUGE_VAL;
        auto within = [&](double c0, double c1, double low, double high) {
            // c0 + c1 x within [low, high]
            if (std::fabs(c1) < 1e-15) {
                if (c0 < low || c0 > high)
                    lo = HUGE_VAL, hi = -HUGE_VAL;
                return;
            }
            double x1 = (low - c0) / c1, x2 = (high - c0) / c1;
            if (x1 > x2)
                std::swap(x1, x2);
            lo = std::max(lo, x1), hi = std::min(hi, x2);
        };
        const double ry = y - s.a.y;
        within(-s.a.x * ux + ry * uy, ux, 0, len);
        within(-s.a.x * uy - ry * ux, uy, -w, w);
        add(lo, hi);
    }
    return from <= to;
}

// The outline's segments, found by the heights they reach within w.
class Outline {
public:
    Outline(CRingArray& rings, double w) : m_w(w) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int r = 0; r < rings.GetRingNumbers(); r++)
            for (int k = 0; k < rings.GetRingFigureNumber(r); k++) {
                const tagFIGURE f = rings.GetFigure(r, k);
                Segment s{f.pt[0], f.pt[3]};
                if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) ||
                    !std::isfinite(s.b.y))
                    continue;
                m_segments.push_back(s);
                lo = std::min({lo, s.a.y, s.b.y});
                hi = std::max({hi, s.a.y, s.b.y});
            }
        if (m_segments.empty())
            return;
        m_y0 = lo - w;
        m_band = std::max(w, (hi - lo + 2 * w) / 4096);
        // At most 4096 bands (the band is at least a 4096th of the extent); no number gives one.
        m_buckets.resize(WholeWithin<size_t>((hi - lo + 2 * w) / m_band, WHOLE_TRUNCATE, 0, 4096, 0) + 1);
        for (int i = 0; i < (int)m_segments.size(); i++) {
            const Segment& s = m_segments[i];
            const size_t b0 = Bucket(std::min(s.a.y, s.b.y) - w), b1 = Bucket(std::max(s.a.y, s.b.y) + w);
            for (size_t b = b0; b <= b1; b++)
                m_buckets[b].push_back(i);
        }
    }

    const std::vector<Segment>& Segments() const { return m_segments; }

    // The outline crossings of the line at height y, ascending, counted as the slope fill counts them
    // (a segment meets the line when y lies from its lower end up to, not including, its upper end).
    void Crossings(double y, std::vector<double>& xs) const {
        xs.clear();
        for (const Segment& s : m_segments) {
            const CDPoint& a = s.a;
            const CDPoint& b = s.b;
            if (!((a.y <= y && y < b.y) || (b.y <= y && y < a.y)))
                continue;
            xs.push_back(a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)));
        }
        std::sort(xs.begin(), xs.end());
    }

    // The reaches of the segments near the line at height y, by their start.
    void Reaches(double y, std::vector<Reach>& out) const {
        out.clear();
        if (m_buckets.empty() || y < m_y0)
            return;
        const size_t b = Bucket(y);
        if (b >= m_buckets.size())
            return;
        for (int i : m_buckets[b]) {
            double from, to;
            if (ReachOnLine(m_segments[i], y, m_w, from, to))
                out.push_back({from, to, i});
        }
        std::sort(out.begin(), out.end(), [](const Reach& p, const Reach& q) { return p.from < q.from; });
    }

private:
    size_t Bucket(double y) const {
        // Held within the buckets; a place of no number in the first.
        return WholeWithin<size_t>((y - m_y0) / m_band, WHOLE_FLOOR, 0,
                                   m_buckets.empty() ? 0 : m_buckets.size() - 1, 0);
    }
    double m_w;
    double m_y0 = 0, m_band = 1;
    std::vector<Segment> m_segments;
    std::vector<std::vector<int>> m_buckets;
};

// The relief at x on the line at height y: min(distance to the outline, w).
double ReliefAt(const Outline& outline, const std::vector<Reach>& reaches, double x, double y, double w) {
    double d = w;
    const CDPoint p(x, y);
    for (const Reach& r : reaches) {
        if (r.from > x)
            break;
        if (r.to >= x)
            d = std::min(d, DistToSegment(p, outline.Segments()[r.segment]));
    }
    // The full depth is the width itself, not a rounding below it.
    return d > w - kFullDepth ? w : d;
}

// Keeps the points of run (x, z) that the straight line between the kept ones needs to stay within tol.
void Simplify(const std::vector<CDPoint>& run, size_t first, size_t last, double tol, std::vector<char>& keep) {
    if (last <= first + 1)
        return;
    const CDPoint a = run[first], b = run[last];
    double worst = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; i++) {
        const double t = (run[i].x - a.x) / (b.x - a.x);
        const double off = std::fabs(run[i].y - (a.y + t * (b.y - a.y)));
        if (off > worst)
            worst = off, at = i;
    }
    if (worst <= tol)
        return;
    keep[at] = 1;
    Simplify(run, first, at, tol, keep);
    Simplify(run, at, last, tol, keep);
}

} // namespace

void RefineSlopeRelief(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& counts, CRingArray& outline,
                       double width, double spacing) {
    if (!(width > 0) || !(spacing > 0) || !std::isfinite(width) || !std::isfinite(spacing))
        return;
    const Outline lines(outline, width);
    if (lines.Segments().empty())
        return;
    const double step = std::max(std::min(spacing, width) / 4, SLOPE_RELIEF_LEAST_STEP);

    CArray<C3DDPoint, C3DDPoint&> outPoints;
    CWordArray outCounts;
    outPoints.SetSize(0, std::max<INT_PTR>(1024, points.GetSize()));
    outCounts.SetSize(0, std::max<INT_PTR>(1024, counts.GetSize()));
    std::vector<C3DDPoint> group;
    std::vector<double> edges;
    std::vector<Reach> reaches;
    std::vector<double> xs;
    std::vector<CDPoint> run;
    std::vector<char> keep;
    auto flush = [&]() {
        for (size_t at = 0; at < group.size(); at += kMaxGroup) {
            const size_t n = std::min<size_t>(kMaxGroup, group.size() - at);
            for (size_t i = 0; i < n; i++)
                outPoints.Add(group[at + i]);
            outCounts.Add((WORD)n);
        }
        group.clear();
    };

    INT_PTR first = 0;
    for (INT_PTR g = 0; g < counts.GetSize(); first += counts[g], g++) {
        const INT_PTR end = std::min<INT_PTR>(first + counts[g], points.GetSize());
        if (end <= first) {
            outCounts.Add(0);
            continue;
        }
        const double y = points[first].y;
        lines.Crossings(y, edges);
        lines.Reaches(y, reaches);
        // Whether x lies in the stretch of the line inside the outline that starts at edges[e].
        auto inStretch = [&](size_t e, double x) {
            return x >= edges[e] - kSameX && x <= edges[e + 1] + kSameX;
        };
        // The stretch that holds x, as its index (-1 for none). Where the line runs through a vertex of
        // the outline that points into the shape, two stretches meet there, and a point at the vertex
        // lies in both: a move is placed by its middle, not by its ends.
        auto stretchOf = [&](double x) {
            for (size_t e = 0; e + 1 < edges.size(); e += 2)
                if (inStretch(e, x))
                    return (int)e;
            return -1;
        };
        auto onEdge = [&](double x) {
            for (double e : edges)
                if (std::fabs(x - e) <= kSameX)
                    return true;
            return false;
        };
        for (INT_PTR i = first; i < end; i++) {
            C3DDPoint p = points[i];
            if (stretchOf(p.x) >= 0 && !onEdge(p.x))
                p.z = ReliefAt(lines, reaches, p.x, y, width);
            group.push_back(p);
            if (i + 1 >= end)
                continue;
            const C3DDPoint& q = points[i + 1];
            if (std::fabs(q.x - p.x) <= kSameX)
                continue;
            const int here = stretchOf((p.x + q.x) / 2);
            if (here < 0 || !inStretch((size_t)here, p.x) || !inStretch((size_t)here, q.x))
                continue;
            // The relief between p and q: where the line comes within the width of the outline (the
            // ends of those ranges included), sampled at step.
            const double lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
            xs.clear();
            for (const Reach& r : reaches) {
                const double a = std::max(r.from, lo), b = std::min(r.to, hi);
                if (a > b)
                    continue;
                // Samples of a line within the sweep's reach (its lengths are refused past it) at a step of
                // 0.005 mm at least: a count within the int; no number gives none.
                const int parts = WholeWithin<int>((b - a) / step, WHOLE_CEIL, 0);
                for (int k = 0; k <= parts; k++) {
                    const double x = parts > 0 ? a + (b - a) * k / parts : a;
                    if (x > lo + kSameX && x < hi - kSameX)
                        xs.push_back(x);
                }
            }
            if (xs.empty())
                continue;
            std::sort(xs.begin(), xs.end());
            xs.erase(std::unique(xs.begin(), xs.end(), [](double u, double v) { return v - u <= kSameX; }),
                     xs.end());
            if (q.x < p.x)
                std::reverse(xs.begin(), xs.end());
            const double qz = onEdge(q.x) ? q.z : ReliefAt(lines, reaches, q.x, y, width);
            run.clear();
            run.emplace_back(p.x, p.z);
            for (double x : xs)
                run.emplace_back(x, ReliefAt(lines, reaches, x, y, width));
            run.emplace_back(q.x, qz);
            keep.assign(run.size(), 0);
            Simplify(run, 0, run.size() - 1, SLOPE_RELIEF_TOLERANCE, keep);
            for (size_t k = 1; k + 1 < run.size(); k++)
                if (keep[k])
                    group.push_back(C3DDPoint(run[k].x, y, run[k].y));
        }
        flush();
    }
    points.RemoveAll();
    points.Copy(outPoints);
    counts.RemoveAll();
    counts.Copy(outCounts);
}
