// Discretisation of circles, ellipses and arcs.
//
// A curve is cut at the octant boundaries (circles and arcs, every 45 degrees) or at the ends of the axes
// (ellipses), so that each piece has one sign per coordinate. A piece is refined by bisection of its
// parameter: the middle of the sub-arc between neighbouring points Q and P comes from the half-angle
// formulas (cos of the sum of their angles k; middle = (sx r sqrt(|1 + k| / 2), sy r sqrt(|1 - k| / 2)),
// the ellipse likewise in its own frame), and is kept when it lies the step or more from the chord QP.
// The first half is refined before the second, so points come out in order along the curve; the
// refinement ends on every sub-arc whose middle lies closer to its chord than the step, or whose chord is
// no longer than the tolerance, and where the coordinates' own rounding can no longer tell (Refine): a
// curve lying far out is held as closely as its coordinates allow.
//
// The arrays grow with their size once they are large (a fine step on a large curve makes hundreds of
// thousands of points), and a step so fine for the radius that a full turn would need more than
// kMaxTurnPoints points is refused like an unusable one: nothing is added.
#include "curvepoints.h"
#include "realequal.h"
#include "rectclip.h"

#include <cmath>
#include <limits>

namespace {

// The bisection stops on a sub-arc whose middle lies within the step of its chord: a circle of radius r
// (or an ellipse of major semi-axis r, refined in its parameter) takes about 2 pi sqrt(r / (8 step))
// sub-arcs a turn, up to twice that where the halving overshoots.
constexpr double kMaxTurnPoints = 1 << 21;

bool UsableStep(double step, double radius) {
    return std::isfinite(step) && step > 0 && GEOM_TWO_PI * std::sqrt(std::fabs(radius) / (8 * step)) <= kMaxTurnPoints;
}

// From 1024 points on, the growth step follows the array's size, so that reallocations stay few however
// many points a fine step makes.
void Append(CDPointArray& out, const CDPoint& p) {
    const INT_PTR n = out.GetSize();
    if (n >= 1024 && (n & (n - 1)) == 0)
        out.SetSize(n, n);
    out.Add(p);
}

// Turned by an angle with plain cos and sin.
CDPoint Turn(const CDPoint& p, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return CDPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Angles of ellipses beyond a full turn either way are taken modulo the turn.
double ReduceAngle(double angle) {
    return (angle < -GEOM_TWO_PI || angle > GEOM_TWO_PI) ? std::fmod(angle, GEOM_TWO_PI) : angle;
}

double ChordDeviation(const CDPoint& q, const CDPoint& p, const CDPoint& m, double step) {
    double len = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    if (len <= GEOM_EPS)
        return step / 2;
    return std::fabs((p.y - q.y) * m.x + (q.x - p.x) * m.y + (p.x * q.y - p.y * q.x)) / len;
}

// The chord test as it is worked out above carries the rounding of products as large as the coordinates'
// squares, divided by the chord; far from the origin that outgrows any step. There the middle's distance
// is taken from q instead, whose rounding is that of the places themselves; where even that reaches half
// the step, the coordinates cannot tell a sub-arc to refine from one to leave, and it is left: the curve is
// held as closely as its coordinates can be, and no closer. The answer is 1 (refine), 0 (leave), or -1 (the
// coordinates cannot tell).
int ChordTestFarOut(const CDPoint& q, const CDPoint& p, const CDPoint& m, double len, double step) {
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    const double dx = p.x - q.x, dy = p.y - q.y;
    const double products =
        std::fabs(dy * m.x) + std::fabs(dx * m.y) + std::fabs(p.x * q.y) + std::fabs(p.y * q.x);
    const double place = std::fmax(
        std::fmax(std::fmax(std::fabs(m.x), std::fabs(m.y)), std::fmax(std::fabs(q.x), std::fabs(q.y))),
        std::fmax(std::fabs(p.x), std::fabs(p.y)));
    if (2 * kEps * products / len + 4 * kEps * place < step / 2)
        return ChordDeviation(q, p, m, step) >= step ? 1 : 0;
    if (8 * kEps * place >= step / 2)
        return -1;
    const double mx = m.x - q.x, my = m.y - q.y;
    return std::fabs(dx * my - dy * mx) / len >= step ? 1 : 0;
}

// Halving the sub-arc halves the chord: in exact numbers the depth stays below about 60 levels. The
// coordinates' rounding ends it sooner where they lie far out (ChordTestFarOut); this bound holds whatever
// the numbers do.
constexpr int kMaxRefineDepth = 64;

// Appends the refined points strictly after q up to and including p; middle(q, p) gives the sub-arc's
// middle. A sub-arc is refined while its middle lies the step or more from its chord, as far as the
// coordinates can tell that, while the middle is a place of its own (not one of the ends, as it becomes
// where the coordinates have no room between them), and to kMaxRefineDepth levels at most.
template <typename Middle>
void Refine(CDPointArray& out, const CDPoint& q, const CDPoint& p, double step, const Middle& middle,
            int depth = 0) {
    CDPoint m = middle(q, p);
    bool refine = ChordDeviation(q, p, m, step) >= step;
    if (refine) {
        const double len = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
        const bool between = !(ExactlyEqual(m.x, q.x) && ExactlyEqual(m.y, q.y)) &&
                             !(ExactlyEqual(m.x, p.x) && ExactlyEqual(m.y, p.y));
        refine = depth < kMaxRefineDepth && between && ChordTestFarOut(q, p, m, len, step) == 1;
    }
    if (refine) {
        Refine(out, q, m, step, middle, depth + 1);
        Refine(out, m, p, step, middle, depth + 1);
    } else {
        Append(out, p);
    }
}

CDPoint OctantPoint(const CDPoint& centre, double r, int j) {
    double t = j * GEOM_PI / 4;
    return CDPoint(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
}

CDPoint AxisPoint(const CDPoint& centre, double a, double b, double angle, int j) {
    double t = j * GEOM_PI / 2;
    return Turn(CDPoint(a * std::cos(t), b * std::sin(t)), angle) + centre;
}

} // namespace

void GetArcofLessThanOneEighth(CDPointArray& out, CDPoint centre, double r, double step, CDPoint start,
                               CDPoint end) {
    if (!UsableStep(step, r))
        return;
    double sx = (start.x + end.x) / 2 - centre.x > 0 ? 1 : -1;
    double sy = (start.y + end.y) / 2 - centre.y > 0 ? 1 : -1;
    double r2 = r * r;
    auto middle = [&](const CDPoint& q, const CDPoint& p) {
        double k = ((p.x - centre.x) * (q.x - centre.x) - (p.y - centre.y) * (q.y - centre.y)) / r2;
        return CDPoint(centre.x + sx * r * std::sqrt(std::fabs(1 + k) / 2),
                       centre.y + sy * r * std::sqrt(std::fabs(1 - k) / 2));
    };
    Append(out, start);
    Refine(out, start, end, step, middle);
}

void GetEArcofLessThanOneFourth(CDPointArray& out, CDPoint centre, double a, double b, double angle, double step,
                                CDPoint start, CDPoint end) {
    if (!UsableStep(step, a))
        return;
    auto frame = [&](const CDPoint& p) { return Turn(p - centre, -angle); };
    CDPoint fs = frame(start), fe = frame(end);
    double sx = (fs.x + fe.x) / 2 > 0 ? 1 : -1, sy = (fs.y + fe.y) / 2 > 0 ? 1 : -1;
    double a2 = a * a, b2 = b * b;
    auto middle = [&](const CDPoint& q, const CDPoint& p) {
        CDPoint fq = frame(q), fp = frame(p);
        double k = fq.x * fp.x / a2 - fq.y * fp.y / b2;
        CDPoint m(sx * a * std::sqrt(std::fabs(1 + k) / 2), sy * b * std::sqrt(std::fabs(1 - k) / 2));
        return Turn(m, angle) + centre;
    };
    Append(out, start);
    Refine(out, start, end, step, middle);
}

void GetCirclePoints(CDPointArray& out, CDPoint centre, double r, double step) {
    if (r < GEOM_EPS || !UsableStep(step, r))
        return;
    out.SetSize(0, 15);
    CDPoint prev(centre.x + r, centre.y);
    for (int i = 1; i <= 8; i++) {
        CDPoint next = OctantPoint(centre, r, i);
        GetArcofLessThanOneEighth(out, centre, r, step, prev, next);
        prev = next;
    }
}

void GetEllipsePoints(CDPointArray& out, CDPoint centre, double a, double b, double angle, double step) {
    if (a < GEOM_EPS || b < GEOM_EPS || a < b || !UsableStep(step, a))
        return;
    angle = ReduceAngle(angle);
    out.SetSize(0, 15);
    CDPoint prev(centre.x + a * std::cos(angle), centre.y + a * std::sin(angle));
    for (int i = 1; i <= 4; i++) {
        CDPoint next = AxisPoint(centre, a, b, angle, i);
        GetEArcofLessThanOneFourth(out, centre, a, b, angle, step, prev, next);
        prev = next;
    }
}

void GetArcPoints(CDPointArray& out, CDPoint centre, double r, CDPoint start, CDPoint end, double step) {
    if (r < GEOM_EPS || std::fabs(start.x - end.x) + std::fabs(start.y - end.y) < GEOM_EPS || !UsableStep(step, r))
        return;
    CDPoint vs = start - centre, ve = end - centre, cs = vs, ce = ve;
    int s = GetArcOrgStartPoint(vs, GetArcOrgPoint(cs));
    int e = GetArcOrgEndPoint(ve, GetArcOrgPoint(ce));
    out.SetSize(0, 1024);
    if (s == e && IsOnlyOneRegion(ce.x, cs.x, s)) {
        // In an even octant the canonical first coordinate falls along the arc, in an odd one it rises.
        GetArcofLessThanOneEighth(out, centre, r, step, start, end);
        return;
    }
    int j = s + 1;
    GetArcofLessThanOneEighth(out, centre, r, step, start, OctantPoint(centre, r, j));
    while (j % 8 != e) {
        GetArcofLessThanOneEighth(out, centre, r, step, OctantPoint(centre, r, j % 8), OctantPoint(centre, r, j % 8 + 1));
        j++;
    }
    GetArcofLessThanOneEighth(out, centre, r, step, OctantPoint(centre, r, e), end);
}

void GetEllipseArcPoints(CDPointArray& out, CDPoint centre, double a, double b, double angle, CDPoint start,
                         CDPoint end, double step) {
    if (a < GEOM_EPS || b < GEOM_EPS || a < b || !UsableStep(step, a))
        return;
    angle = ReduceAngle(angle);
    CDPoint rs, re;
    GetEArcRealPoint(rs, centre, a, b, angle, start);
    GetEArcRealPoint(re, centre, a, b, angle, end);
    CDPoint fs = (rs - centre).GetRotate(-angle), fe = (re - centre).GetRotate(-angle), cs = fs, ce = fe;
    int s = GetEArcOrgStartPoint(fs, GetEArcOrgPoint(cs));
    int e = GetEArcOrgEndPoint(fe, GetEArcOrgPoint(ce));
    CDPoint from = Turn(fs, angle) + centre, to = Turn(fe, angle) + centre;
    out.SetSize(0, 32);
    // Equal ends make the whole ellipse, whatever quadrant they lie in.
    if (s == e && !(fs == fe)) {
        bool stays = (s % 2 == 0) ? std::fabs(fe.x) < std::fabs(fs.x) : std::fabs(fe.x) >= std::fabs(fs.x);
        if (stays) {
            GetEArcofLessThanOneFourth(out, centre, a, b, angle, step, from, to);
            return;
        }
    }
    int j = s + 1;
    GetEArcofLessThanOneFourth(out, centre, a, b, angle, step, from, AxisPoint(centre, a, b, angle, j));
    while (j % 4 != e) {
        GetEArcofLessThanOneFourth(out, centre, a, b, angle, step, AxisPoint(centre, a, b, angle, j % 4),
                                   AxisPoint(centre, a, b, angle, j % 4 + 1));
        j++;
    }
    GetEArcofLessThanOneFourth(out, centre, a, b, angle, step, AxisPoint(centre, a, b, angle, e), to);
}

int GetArcOrgPoint(CDPoint& p) {
    double ax = std::fabs(p.x), ay = std::fabs(p.y);
    bool wide = ax > ay;
    int octant;
    if (p.x >= 0 && p.y >= 0)
        octant = wide ? 0 : 1;
    else if (p.y >= 0)
        octant = wide ? 3 : 2;
    else if (p.x < 0)
        octant = wide ? 4 : 5;
    else
        octant = wide ? 7 : 6;
    p = CDPoint(std::fmax(ax, ay), std::fmin(ax, ay));
    return octant;
}

int GetEArcOrgPoint(CDPoint& p) {
    int quadrant = p.y >= 0 ? (p.x >= 0 ? 0 : 1) : (p.x < 0 ? 2 : 3);
    p = CDPoint(std::fabs(p.x), std::fabs(p.y));
    return quadrant;
}

int GetArcOrgStartPoint(CDPoint p, int octant) {
    if (std::fabs(p.x) < GEOM_EPS)
        return p.y > 0 ? 2 : 6;
    if (std::fabs(p.y) < GEOM_EPS)
        return p.x > 0 ? 0 : 4;
    if (std::fabs(std::fabs(p.x) - std::fabs(p.y)) < GEOM_EPS)
        return p.x > 0 ? (p.y > 0 ? 1 : 7) : (p.y > 0 ? 3 : 5);
    return octant;
}

int GetArcOrgEndPoint(CDPoint p, int octant) {
    if (std::fabs(p.x) < GEOM_EPS)
        return p.y > 0 ? 1 : 5;
    if (std::fabs(p.y) < GEOM_EPS)
        return p.x > 0 ? 7 : 3;
    if (std::fabs(std::fabs(p.x) - std::fabs(p.y)) < GEOM_EPS)
        return p.x > 0 ? (p.y > 0 ? 0 : 6) : (p.y > 0 ? 2 : 4);
    return octant;
}

int GetEArcOrgStartPoint(CDPoint p, int quadrant) {
    if (std::fabs(p.x) < GEOM_EPS)
        return p.y > 0 ? 1 : 3;
    if (std::fabs(p.y) < GEOM_EPS)
        return p.x > 0 ? 0 : 2;
    return quadrant;
}

int GetEArcOrgEndPoint(CDPoint p, int quadrant) {
    if (std::fabs(p.x) < GEOM_EPS)
        return p.y > 0 ? 0 : 2;
    if (std::fabs(p.y) < GEOM_EPS)
        return p.x > 0 ? 3 : 1;
    return quadrant;
}

int IsOnlyOneRegion(double first, double second, int region) {
    return (region % 2 == 0) ? (second > first ? 1 : 0) : (second <= first ? 1 : 0);
}
