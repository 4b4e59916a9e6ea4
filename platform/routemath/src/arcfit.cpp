// Arc recognition on a polyline.
//
// What it computes: maximal runs of consecutive points that lie on one circle, each run at least four
// points (three chords: any three points lie on some circle, so three prove nothing).
//
// Passes:
// 1. Vertices. Vertex j (between segment j - 1 and segment j) may lie inside an arc when both segments are
//    longer than GEOM_EPS, the two segments are joinable, and the polyline turns there by more than
//    GEOM_EPS and at most ARC_MAX_TURN radians. Its turn normal is the unit cross product of the two
//    segment directions. This keeps straight runs (no turn) and polygon corners (large turns) out.
// 2. Runs, greedily from the first point. A run starts at point s when vertices s + 1 and s + 2 qualify
//    and turn the same way; its circle passes through points s, s + 2 (the middle) and s + 3,
//    and all four points must lie within the tolerance of it. The run grows one point at a time while the
//    vertex before the new point qualifies and turns the same way, and the new point lies within the
//    tolerance of the circle (and, when asked, its whole chord does, the sagitta included, and the sweep
//    stays within the limit). A point that misses the circle triggers a refit through the first, middle
//    and last point, re-checking every point of the run; a refit is allowed only once the run has grown
//    by a quarter since the last fit, so a run costs time linear in its length. When the run stops, a
//    last fit through its first, middle and last point is kept if it still holds, so that the circle
//    passes exactly through both ends; when it does not and exact ends are asked for, the run goes back
//    to the end of its last fit. The next run may start at the end point of this one.
//
// Invariants: every point of a run lies within the tolerance of its circle (distance to the circle in
// space: out of plane and radially); all turns of a run have the same sense, so the points go round the
// circle one way and every chord spans less than a half turn.
#include "arcfit.h"

#include "routemath.h"

#include <algorithm>
#include <cmath>

namespace routemath {

double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}

namespace {

// Rounding allowance of the sweep limit, so that an exact half circle counts as a half turn (radians).
constexpr double SWEEP_SLACK = 1e-9;

struct Circle {
    Vec3 centre;
    Vec3 normal;
    double radius = 0;
};

// The circle through three points; false when they are (nearly) collinear.
bool CircleThrough(Vec3 a, Vec3 b, Vec3 c, Circle& out) {
    const Vec3 u = b - a;
    const Vec3 v = c - a;
    const Vec3 w = Cross(u, v);
    const double ww = Dot(w, w);
    const double scale = Dot(u, u) * Dot(v, v);
    if (ww <= 1e-24 * scale || ww <= 0)
        return false;
    const Vec3 offset = Cross(v * Dot(u, u) - u * Dot(v, v), w) * (1.0 / (2.0 * ww));
    out.centre = a + offset;
    out.radius = Length(offset);
    out.normal = w * (1.0 / std::sqrt(ww));
    return std::isfinite(out.radius);
}

// Distance from p to the circle (in space).
double DistanceToCircle(const Circle& c, Vec3 p) {
    const Vec3 d = p - c.centre;
    const double h = Dot(d, c.normal);
    const Vec3 inPlane = d - c.normal * h;
    const double radial = Length(inPlane) - c.radius;
    return std::sqrt(h * h + radial * radial);
}

// Central angle of a chord of the given length.
double ChordAngle(const Circle& c, double chord) {
    return 2.0 * std::asin(std::min(1.0, chord / (2.0 * c.radius)));
}

// The largest distance of the chord from a to b from the circle: at its ends, or where the chord comes
// closest to the centre (the chord bows inwards by the sagitta there).
double ChordDeviation(const Circle& c, Vec3 a, Vec3 b) {
    const Vec3 d = b - a;
    const double dd = Dot(d, d);
    double t = dd > 0 ? Dot(c.centre - a, d) / dd : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::max({DistanceToCircle(c, a), DistanceToCircle(c, b), DistanceToCircle(c, a + d * t)});
}

class RunFinder {
public:
    RunFinder(const std::vector<Vec3>& points, const std::vector<uint8_t>& joinable,
              const ArcFitOptions& options)
        : m_p(points), m_opt(options), m_n(static_cast<int>(points.size())) {
        const int segments = std::max(0, m_n - 1);
        m_len.resize(segments);
        m_dir.resize(segments);
        for (int i = 0; i < segments; ++i) {
            const Vec3 d = m_p[i + 1] - m_p[i];
            m_len[i] = Length(d);
            m_dir[i] = m_len[i] > GEOM_EPS ? d * (1.0 / m_len[i]) : Vec3{};
        }
        m_ok.assign(m_n, 0);
        m_normal.resize(m_n);
        for (int j = 1; j + 1 < m_n; ++j) {
            if (m_len[j - 1] <= GEOM_EPS || m_len[j] <= GEOM_EPS)
                continue;
            if (!joinable.empty() && !joinable[j])
                continue;
            const Vec3 w = Cross(m_dir[j - 1], m_dir[j]);
            const double turn = std::atan2(Length(w), Dot(m_dir[j - 1], m_dir[j]));
            if (turn <= GEOM_EPS || turn > ARC_MAX_TURN)
                continue;
            m_ok[j] = 1;
            m_normal[j] = w * (1.0 / Length(w));
        }
    }

    std::vector<ArcRun> Find() {
        std::vector<ArcRun> runs;
        int s = 0;
        while (s + 3 < m_n) {
            Circle c;
            if (!m_ok[s + 1] || !m_ok[s + 2] || Dot(m_normal[s + 1], m_normal[s + 2]) <= 0 ||
                !Fit(s, s + 3, c)) {
                ++s;
                continue;
            }
            int e = s + 3;
            int fitted = 4;
            Circle lastFit = c; // passes exactly through s and lastFitEnd
            int lastFitEnd = e;
            double sweep = Sweep(c, s, e);
            while (e + 1 < m_n && m_ok[e] && Dot(m_normal[e], m_normal[s + 1]) > 0) {
                if (Accepts(c, e, sweep)) {
                    sweep += ChordAngle(c, m_len[e]);
                    ++e;
                    continue;
                }
                const int count = e + 2 - s;
                Circle refit;
                if (count * 4 >= fitted * 5 && Fit(s, e + 1, refit)) {
                    c = refit;
                    lastFit = refit;
                    lastFitEnd = e + 1;
                    fitted = count;
                    sweep = Sweep(c, s, e + 1);
                    ++e;
                    continue;
                }
                break;
            }
            Circle exact;
            if (Fit(s, e, exact)) {
                c = exact;
            } else if (m_opt.exactEnds) {
                c = lastFit;
                e = lastFitEnd;
            }
            runs.push_back(ArcRun{s, e, c.centre, c.radius, c.normal});
            s = e;
        }
        return runs;
    }

private:
    // The circle through the first, middle and last point of first .. last, checked on every point.
    bool Fit(int first, int last, Circle& c) const {
        if (!CircleThrough(m_p[first], m_p[(first + last + 1) / 2], m_p[last], c))
            return false;
        if (Dot(c.normal, m_normal[first + 1]) <= 0)
            return false;
        for (int k = first; k <= last; ++k)
            if (DistanceToCircle(c, m_p[k]) > m_opt.tolerance)
                return false;
        for (int k = first; k < last; ++k)
            if (m_opt.chordsWithin && ChordDeviation(c, m_p[k], m_p[k + 1]) > m_opt.tolerance)
                return false;
        return m_opt.maxSweep <= 0 || Sweep(c, first, last) <= m_opt.maxSweep + SWEEP_SLACK;
    }

    // Whether segment e (from the run's last point e to point e + 1) continues the run on circle c.
    bool Accepts(const Circle& c, int e, double sweep) const {
        if (DistanceToCircle(c, m_p[e + 1]) > m_opt.tolerance)
            return false;
        if (m_opt.chordsWithin && ChordDeviation(c, m_p[e], m_p[e + 1]) > m_opt.tolerance)
            return false;
        return m_opt.maxSweep <= 0 || sweep + ChordAngle(c, m_len[e]) <= m_opt.maxSweep + SWEEP_SLACK;
    }

    double Sweep(const Circle& c, int first, int last) const {
        double sweep = 0;
        for (int k = first; k < last; ++k)
            sweep += ChordAngle(c, m_len[k]);
        return sweep;
    }

    const std::vector<Vec3>& m_p;
    const ArcFitOptions& m_opt;
    const int m_n;
    std::vector<double> m_len;  // segment lengths
    std::vector<Vec3> m_dir;    // unit segment directions (zero for segments of no length)
    std::vector<uint8_t> m_ok;  // vertex may lie inside an arc
    std::vector<Vec3> m_normal; // unit turn normal of a qualifying vertex
};

} // namespace

std::vector<ArcRun> FindArcRuns(const std::vector<Vec3>& points, const std::vector<uint8_t>& joinable,
                                const ArcFitOptions& options) {
    return RunFinder(points, joinable, options).Find();
}

} // namespace routemath
