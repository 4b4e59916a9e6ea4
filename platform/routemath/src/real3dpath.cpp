// The 2.5D carve of a cone tool inside closed polylines.
//
// Each contour is taken with the region (even-odd over all contours) on its left: a contour whose left
// side is outside the region is walked backwards and its path turned back afterwards. Its path is built
// from the points where the tool would run at the full offset w = b + allowance + D tan(A):
//   - at a convex corner the mitre point, at offset t from both edges;
//   - at a concave corner an arc of radius t about the corner, so that the tool keeps its distance from it;
//   - along an edge, samples at most w / 4 apart on the edge's inner normal.
// Each such point moves from its foot on the outline along its direction (the bisector, the arc's radius
// or the normal) as far as the outline lets it: t is w when the point at w is no nearer than w to any
// edge, otherwise the largest t with a clearance of t, found by bisection (the clearance minus t does not
// grow along the direction). The depth is then the cone's at the point's clearance c (t, or more beside a
// short edge): (c - b - allowance) / tan(A), within 0 .. D.
// Distances are measured with a grid of edges with cells at least w wide, so a query looks at the nine
// cells around the point.
#include "real3dpath.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr double CARVE_POINT_EPS = 1e-9;        // points nearer than this are one point, mm
constexpr double CARVE_DEPTH_EPS = 1e-9;        // slack of the clearance test, mm
constexpr double CARVE_TURN_EPS = 1e-9;         // a corner turning less than this (sine) is straight
constexpr double CARVE_ARC_STEP = GEOM_PI / 18; // largest angle between two points of a corner arc
constexpr int CARVE_MAX_SAMPLES = 256;          // samples of one edge at most
constexpr int CARVE_BISECTIONS = 40;
constexpr int CARVE_GRID_MAX_CELLS = 1 << 20;

struct Vec {
    double x, y;
};
Vec Sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec Add(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec Mul(Vec a, double s) {
    return {a.x * s, a.y * s};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double Len(Vec a) {
    return std::hypot(a.x, a.y);
}
Vec Unit(Vec a) {
    const double l = Len(a);
    return l > 0 ? Vec{a.x / l, a.y / l} : Vec{0, 0};
}
Vec LeftNormal(Vec d) {
    return {-d.y, d.x};
}

double DistToSegment(Vec p, Vec a, Vec b) {
    const Vec ab = Sub(b, a), ap = Sub(p, a);
    const double l2 = Dot(ab, ab);
    const double t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    return Len(Sub(ap, Mul(ab, t)));
}

struct Segment {
    Vec a, b;
};

// The outline's edges bucketed in square cells.
class EdgeGrid {
public:
    EdgeGrid(const std::vector<Segment>& edges, double reach) : m_edges(edges) {
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const Segment& s : edges) {
            x0 = std::min({x0, s.a.x, s.b.x}), x1 = std::max({x1, s.a.x, s.b.x});
            y0 = std::min({y0, s.a.y, s.b.y}), y1 = std::max({y1, s.a.y, s.b.y});
        }
        m_x0 = x0, m_y0 = y0;
        const double extent = std::max({x1 - x0, y1 - y0, CARVE_POINT_EPS});
        m_cell = std::max(reach, extent / 1024);
        while ((extent / m_cell + 1) * (extent / m_cell + 1) > CARVE_GRID_MAX_CELLS)
            m_cell *= 2;
        // Long edges go in as pieces no longer than a cell, so a diagonal fills no more cells than it
        // crosses.
        for (int i = 0; i < (int)edges.size(); i++) {
            const Segment& s = edges[i];
            const int pieces = WholeWithin<int>(Len(Sub(s.b, s.a)) / m_cell, WHOLE_CEIL, 1, INT_MAX, 1);
            for (int k = 0; k < pieces; k++) {
                const Vec a = Add(s.a, Mul(Sub(s.b, s.a), (double)k / pieces));
                const Vec b = Add(s.a, Mul(Sub(s.b, s.a), (double)(k + 1) / pieces));
                const long long cx0 = Cell(std::min(a.x, b.x) - m_x0), cx1 = Cell(std::max(a.x, b.x) - m_x0);
                const long long cy0 = Cell(std::min(a.y, b.y) - m_y0), cy1 = Cell(std::max(a.y, b.y) - m_y0);
                for (long long cx = cx0; cx <= cx1; cx++)
                    for (long long cy = cy0; cy <= cy1; cy++) {
                        std::vector<int>& cell = m_cells[Key(cx, cy)];
                        if (cell.empty() || cell.back() != i)
                            cell.push_back(i);
                    }
            }
        }
        m_stamp.assign(edges.size(), 0);
    }

    // true when no edge lies nearer to p than limit (limit not above the grid's reach).
    bool Clear(Vec p, double limit) {
        ++m_round;
        const long long cx0 = Cell(p.x - limit - m_x0), cx1 = Cell(p.x + limit - m_x0);
        const long long cy0 = Cell(p.y - limit - m_y0), cy1 = Cell(p.y + limit - m_y0);
        for (long long cx = cx0; cx <= cx1; cx++) {
            for (long long cy = cy0; cy <= cy1; cy++) {
                auto it = m_cells.find(Key(cx, cy));
                if (it == m_cells.end())
                    continue;
                for (int i : it->second) {
                    if (m_stamp[i] == m_round)
                        continue;
                    m_stamp[i] = m_round;
                    if (DistToSegment(p, m_edges[i].a, m_edges[i].b) < limit)
                        return false;
                }
            }
        }
        return true;
    }

    // The distance from p to the nearest edge, or reach when none is nearer.
    double Nearest(Vec p, double reach) {
        const long long cx0 = Cell(p.x - reach - m_x0), cx1 = Cell(p.x + reach - m_x0);
        const long long cy0 = Cell(p.y - reach - m_y0), cy1 = Cell(p.y + reach - m_y0);
        double best = reach;
        for (long long cx = cx0; cx <= cx1; cx++) {
            for (long long cy = cy0; cy <= cy1; cy++) {
                auto it = m_cells.find(Key(cx, cy));
                if (it == m_cells.end())
                    continue;
                for (int i : it->second)
                    best = std::min(best, DistToSegment(p, m_edges[i].a, m_edges[i].b));
            }
        }
        return best;
    }

private:
    // Laid within +-2^40 cells (a place far out, or not a number, at cell 0), so that Key cannot overflow.
    long long Cell(double v) const {
        return WholeWithin<long long>(v / m_cell, WHOLE_FLOOR, -(1LL << 40), 1LL << 40, 0);
    }
    static long long Key(long long cx, long long cy) { return cx * 0x100000LL + cy; }

    const std::vector<Segment>& m_edges;
    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    std::unordered_map<long long, std::vector<int>> m_cells;
    std::vector<unsigned> m_stamp;
    unsigned m_round = 0;
};

// A point of the tool's path at full offset: foot + dir * (t * scale) for t up to w.
struct Probe {
    Vec foot, dir;
    double scale; // distance travelled per unit of clearance (1 / sin of the half corner for a mitre)
};

struct Carve {
    double w = 0;     // full offset
    double inner = 0; // b + allowance: offset at which the depth is 0
    double depth = 0; // D
    double slope = 0; // tan(A); 0 for vertical flanks
    EdgeGrid* grid = nullptr;

    C3DDPoint Place(const Probe& pr) const {
        auto at = [&](double t) { return Add(pr.foot, Mul(pr.dir, t * pr.scale)); };
        double t = w;
        if (!grid->Clear(at(w), w - CARVE_DEPTH_EPS)) {
            double lo = 0, hi = w;
            for (int i = 0; i < CARVE_BISECTIONS; i++) {
                const double mid = (lo + hi) / 2;
                (grid->Clear(at(mid), mid - CARVE_DEPTH_EPS) ? lo : hi) = mid;
            }
            t = lo;
        }
        // The depth follows the point's real clearance, which a short edge beside it may leave above t.
        const Vec p = at(t);
        const double clearance = grid->Nearest(p, w);
        double z;
        if (slope > 0)
            // A point clear of every edge by the full offset, within the slack its placement allows, lies at
            // the full depth itself, not a rounding error above it.
            z = clearance >= w - CARVE_DEPTH_EPS ? depth : std::clamp((clearance - inner) / slope, 0.0, depth);
        else
            z = clearance >= inner - CARVE_DEPTH_EPS ? depth : 0.0;
        return C3DDPoint(p.x, p.y, z);
    }
};

// The contour's vertices: finite, repeated points dropped, the closing point left out. Empty when fewer
// than three remain.
std::vector<Vec> ContourPoints(CRingArray& rings, int r) {
    std::vector<Vec> pts;
    const int n = rings.GetRingFigureNumber(r);
    for (int f = 0; f <= n; f++) {
        const tagFIGURE fig = rings.GetFigure(r, f < n ? f : n - 1);
        const CDPoint p = f < n ? fig.pt[0] : fig.pt[3];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return {};
        if (pts.empty() || Len(Sub({p.x, p.y}, pts.back())) > CARVE_POINT_EPS)
            pts.push_back({p.x, p.y});
    }
    while (pts.size() > 1 && Len(Sub(pts.front(), pts.back())) <= CARVE_POINT_EPS)
        pts.pop_back();
    if (pts.size() < 3)
        return {};
    return pts;
}

// Even-odd test over the contours.
bool InRegion(const std::vector<std::vector<Vec>>& contours, Vec p) {
    bool inside = false;
    for (const auto& c : contours) {
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            if ((c[i].y > p.y) != (c[j].y > p.y) &&
                p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
                inside = !inside;
        }
    }
    return inside;
}

// true when the region lies on the left of the contour as walked: the point a little to the left of the
// middle of its longest edge is inside.
bool RegionOnLeft(const std::vector<std::vector<Vec>>& contours, const std::vector<Vec>& c) {
    size_t best = 0;
    double longest = -1;
    for (size_t i = 0; i < c.size(); i++) {
        const double l = Len(Sub(c[(i + 1) % c.size()], c[i]));
        if (l > longest)
            longest = l, best = i;
    }
    const Vec a = c[best], b = c[(best + 1) % c.size()];
    const Vec mid = Mul(Add(a, b), 0.5);
    const double nudge = std::max(longest * 1e-6, 1e-7);
    return InRegion(contours, Add(mid, Mul(LeftNormal(Unit(Sub(b, a))), nudge)));
}

// The probes of one contour walked with the region on its left.
std::vector<Probe> ContourProbes(const std::vector<Vec>& c, double w) {
    std::vector<Probe> probes;
    const size_t n = c.size();
    const double spacing = w / 4;
    // Along an edge the full offset begins w tan(theta / 2) after a convex corner of turn theta (where the
    // mitre point lies) and ends as far before the next one.
    std::vector<double> skip(n, 0.0);
    for (size_t i = 0; i < n; i++) {
        const Vec d1 = Unit(Sub(c[i], c[(i + n - 1) % n])), d2 = Unit(Sub(c[(i + 1) % n], c[i]));
        const double turn = Cross(d1, d2);
        if (turn > CARVE_TURN_EPS)
            skip[i] = w * std::tan(std::atan2(turn, Dot(d1, d2)) / 2);
    }
    for (size_t i = 0; i < n; i++) {
        const Vec prev = c[(i + n - 1) % n], v = c[i], next = c[(i + 1) % n];
        const Vec d1 = Unit(Sub(v, prev)), d2 = Unit(Sub(next, v));
        const Vec n1 = LeftNormal(d1), n2 = LeftNormal(d2);
        const double turn = Cross(d1, d2);
        if (turn >= -CARVE_TURN_EPS) {
            // Convex or straight: the mitre point, at offset t from both edges' lines.
            const Vec sum = Add(n1, n2);
            const double len = Len(sum);
            if (len > CARVE_TURN_EPS) {
                const Vec dir = Mul(sum, 1 / len);
                probes.push_back({v, dir, 1 / std::max(Dot(dir, n1), CARVE_TURN_EPS)});
            } else {
                probes.push_back({v, n2, 1});
            }
        } else {
            // Concave: an arc about the corner from the incoming edge's normal to the outgoing one's.
            const double sweep = std::atan2(-turn, Dot(d1, d2)); // clockwise angle from n1 to n2
            const int steps = WholeWithin<int>(sweep / CARVE_ARC_STEP, WHOLE_CEIL, 1, INT_MAX, 1);
            for (int k = 0; k <= steps; k++) {
                const double a = -sweep * k / steps;
                const Vec dir{n1.x * std::cos(a) - n1.y * std::sin(a), n1.x * std::sin(a) + n1.y * std::cos(a)};
                probes.push_back({v, dir, 1});
            }
        }
        // Samples along the edge to the next vertex, between the two convex corners' reaches.
        const double length = Len(Sub(next, v));
        const double from = skip[i], to = length - skip[(i + 1) % n];
        if (to <= from)
            continue;
        // Clamped before it is made whole: a spacing far below the edge asks more samples than an int holds.
        const double asked = std::ceil((to - from) / spacing);
        const int steps = WholeWithin<int>(asked, WHOLE_TRUNCATE, 1, CARVE_MAX_SAMPLES, 1);
        for (int k = 0; k <= steps; k++)
            probes.push_back({Add(v, Mul(d2, from + (to - from) * k / steps)), n2, 1});
    }
    return probes;
}

} // namespace

double GetReal3DPath(CWnd*, C3DDPointArray& points, CDWordArray& counts, CRingArray& contours,
                     CRingArray& contoursOut, CSurfaceParaArray& surfaces, C3DDPointArray& surfacePoints,
                     double angle, double depth, double halfBottom, double allowance) {
    points.RemoveAll();
    counts.RemoveAll();
    contoursOut.RemoveAll();
    surfaces.RemoveAll();
    surfacePoints.RemoveAll();

    Carve carve;
    carve.depth = std::isfinite(depth) ? std::max(depth, 0.0) : 0.0;
    carve.inner = std::max(std::isfinite(halfBottom) ? halfBottom : 0.0, 0.0) +
                  std::max(std::isfinite(allowance) ? allowance : 0.0, 0.0);
    carve.slope = std::isfinite(angle) && angle > 0 && angle < 90 ? std::tan(angle * GEOM_PI / 180) : 0.0;
    carve.w = carve.inner + carve.depth * carve.slope;

    const int n = contours.GetRingNumbers();
    std::vector<std::vector<Vec>> rings(n);
    std::vector<std::vector<Vec>> usable;
    std::vector<Segment> edges;
    for (int r = 0; r < n; r++) {
        rings[r] = ContourPoints(contours, r);
        if (rings[r].empty())
            continue;
        usable.push_back(rings[r]);
        for (size_t i = 0; i < rings[r].size(); i++)
            edges.push_back({rings[r][i], rings[r][(i + 1) % rings[r].size()]});
    }
    if (edges.empty() || !(carve.w > 0)) {
        for (int r = 0; r < n; r++)
            counts.Add(0);
        return 0;
    }
    EdgeGrid grid(edges, carve.w);
    carve.grid = &grid;

    double length = 0;
    for (int r = 0; r < n; r++) {
        std::vector<Vec>& c = rings[r];
        if (c.empty()) {
            counts.Add(0);
            continue;
        }
        // Walked backwards from the same first vertex when the region lies on the contour's right.
        const bool backwards = !RegionOnLeft(usable, c);
        if (backwards)
            std::reverse(c.begin() + 1, c.end());
        std::vector<C3DDPoint> path;
        for (const Probe& pr : ContourProbes(c, carve.w)) {
            const C3DDPoint p = carve.Place(pr);
            if (path.empty() || (p - path.back()).GetLength() > CARVE_POINT_EPS)
                path.push_back(p);
        }
        if (backwards)
            std::reverse(path.begin(), path.end());
        // Start at the first vertex's first point whichever way the contour was walked, and close the path.
        if (backwards && path.size() > 1)
            std::rotate(path.begin(), path.end() - 1, path.end());
        if (!path.empty() && (path.back() - path.front()).GetLength() > CARVE_POINT_EPS)
            path.push_back(path.front());
        CDPointArray flat;
        for (size_t i = 0; i < path.size(); i++) {
            if (i > 0)
                length += (path[i] - path[i - 1]).GetLength();
            points.Add(path[i]);
            flat.Add(CDPoint(path[i].x, path[i].y));
        }
        counts.Add((DWORD)path.size());
        contoursOut.AddNewRing(flat);
    }
    return length;
}
