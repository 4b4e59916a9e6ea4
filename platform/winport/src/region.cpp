// Regions as sets of disjoint rectangles, and the polygon scan conversion they share with filling.
//
// Combining two regions works on the grid that the edges of both regions span: within one horizontal
// band between two consecutive edge heights each region is a list of disjoint x intervals, so the
// result of the band is a boolean operation on intervals; equal neighbouring bands are then merged.
//
// Scan conversion samples every pixel row at its centre (y + 0.5), intersects the edges with that line
// and walks the crossings from left to right, counting them (ALTERNATE: odd inside) or summing their
// directions (WINDING: non-zero inside). A pixel belongs to a run when its centre x + 0.5 lies in the
// half-open interval between two crossings, so shared edges of adjacent polygons give every pixel once.
#include "gdi_internal.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

namespace winport_gdi {

namespace {

constexpr double kLimit = 1 << 30;
constexpr int kLimitRow = 1 << 30;

struct Edge {
    double x0, y0, x1, y1;
    int dir;
};

typedef std::vector<std::pair<int, int>> Runs;

// Band-major rows of runs to rectangles, merging vertically identical neighbours.
void EmitBand(std::vector<RECT>& out, std::vector<size_t>& lastBand, int top, int bottom, const Runs& runs) {
    // Extend the previous band's rectangles when they end at top with exactly these runs.
    if (!lastBand.empty() && lastBand.size() == runs.size()) {
        bool same = true;
        for (size_t i = 0; i < runs.size() && same; ++i) {
            const RECT& r = out[lastBand[i]];
            same = r.bottom == top && r.left == runs[i].first && r.right == runs[i].second;
        }
        if (same) {
            for (size_t i : lastBand)
                out[i].bottom = bottom;
            return;
        }
    }
    lastBand.clear();
    for (const auto& run : runs) {
        lastBand.push_back(out.size());
        out.push_back(RECT{run.first, top, run.second, bottom});
    }
}

Runs BandRuns(const std::vector<RECT>& rects, int top, int bottom) {
    Runs runs;
    for (const RECT& r : rects)
        if (r.top <= top && r.bottom >= bottom)
            runs.push_back({r.left, r.right});
    std::sort(runs.begin(), runs.end());
    return runs;
}

bool Inside(const Runs& runs, int x) {
    for (const auto& r : runs)
        if (x >= r.first && x < r.second)
            return true;
    return false;
}

bool Apply(int mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        return a;
    }
}

void SortRects(std::vector<RECT>& v) {
    std::sort(v.begin(), v.end(),
              [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
}

} // namespace

Region Region::FromRect(int l, int t, int r, int b) {
    Region g;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (l < r && t < b)
        g.rects.push_back(RECT{l, t, r, b});
    return g;
}

Region Region::FromPolygons(const std::vector<std::vector<double>>& xy, int fillMode) {
    Region g;
    double top = 1e300, bottom = -1e300;
    for (const auto& p : xy)
        for (size_t i = 1; i < p.size(); i += 2)
            top = std::min(top, p[i]), bottom = std::max(bottom, p[i]);
    if (top > bottom)
        return g;
    std::vector<size_t> lastBand;
    int row = INT32_MIN;
    Runs runs;
    auto flush = [&](int nextRow) {
        if (row != INT32_MIN)
            EmitBand(g.rects, lastBand, row, row + 1, runs);
        runs.clear();
        row = nextRow;
    };
    // Rows held within the limit; a top or bottom not a number leaves no row.
    ScanPolygons(xy, fillMode, WholeWithin<int>(top, WHOLE_FLOOR, -kLimitRow, kLimitRow, kLimitRow),
                 WholeWithin<int>(bottom, WHOLE_CEIL, -kLimitRow, kLimitRow, -kLimitRow),
                 [&](int y, int x0, int x1) {
                     if (y != row) {
                         if (row != INT32_MIN && y != row + 1)
                             lastBand.clear();
                         flush(y);
                     }
                     if (!runs.empty() && runs.back().second >= x0)
                         runs.back().second = std::max(runs.back().second, x1);
                     else
                         runs.push_back({x0, x1});
                 });
    flush(INT32_MIN);
    SortRects(g.rects);
    return g;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY)
        return a;
    std::vector<int> ys, xs;
    for (const auto* g : {&a, &b})
        for (const RECT& r : g->rects) {
            ys.push_back(r.top), ys.push_back(r.bottom);
            xs.push_back(r.left), xs.push_back(r.right);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Region out;
    std::vector<size_t> lastBand;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        const Runs ra = BandRuns(a.rects, ys[j], ys[j + 1]), rb = BandRuns(b.rects, ys[j], ys[j + 1]);
        Runs runs;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (!Apply(mode, Inside(ra, xs[i]), Inside(rb, xs[i])))
                continue;
            if (!runs.empty() && runs.back().second == xs[i])
                runs.back().second = xs[i + 1];
            else
                runs.push_back({xs[i], xs[i + 1]});
        }
        if (runs.empty()) {
            lastBand.clear();
            continue;
        }
        EmitBand(out.rects, lastBand, ys[j], ys[j + 1], runs);
    }
    SortRects(out.rects);
    return out;
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects)
        r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

RECT Region::Box() const {
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = rects[0];
    for (const RECT& r : rects)
        b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom)};
    return b;
}

bool Region::operator==(const Region& o) const {
    return Combine(*this, o, RGN_XOR).Empty();
}

void ScanPolygons(const std::vector<std::vector<double>>& xy, int fillMode, int rowFrom, int rowTo,
                  const std::function<void(int, int, int)>& fn) {
    std::vector<Edge> edges;
    for (const auto& p : xy) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            Edge e{p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], 1};
            if (ExactlyEqual(e.y0, e.y1))
                continue;
            if (e.y0 > e.y1) {
                std::swap(e.x0, e.x1), std::swap(e.y0, e.y1);
                e.dir = -1;
            }
            edges.push_back(e);
        }
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    double lo = edges.front().y0, hi = lo;
    for (const Edge& e : edges)
        hi = std::max(hi, e.y1);
    rowFrom = std::max(
        rowFrom, WholeWithin<int>(std::floor(lo) - 1, WHOLE_TRUNCATE, -kLimitRow, kLimitRow, kLimitRow));
    rowTo = std::min(rowTo,
                     WholeWithin<int>(std::ceil(hi) + 1, WHOLE_TRUNCATE, -kLimitRow, kLimitRow, -kLimitRow));
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> xings;
    size_t next = 0;
    for (int y = rowFrom; y < rowTo; ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                     active.end());
        xings.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc && yc < e->y1)
                xings.push_back({e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
        if (xings.empty())
            continue;
        std::sort(xings.begin(), xings.end());
        int wind = 0;
        for (size_t i = 0; i + 1 < xings.size(); ++i) {
            wind += fillMode == WINDING ? xings[i].second : 1;
            const bool inside = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
            if (!inside)
                continue;
            // Crossings far outside any surface are held to a range that still converts to int.
            const double a = std::clamp(xings[i].first, -kLimit, kLimit),
                         b = std::clamp(xings[i + 1].first, -kLimit, kLimit);
            const int x0 = WholeWithin<int>(a - 0.5, WHOLE_CEIL, 0),
                      x1 = WholeWithin<int>(b - 0.5, WHOLE_CEIL, 0);
            if (x0 < x1)
                fn(y, x0, x1);
        }
    }
}

} // namespace winport_gdi
