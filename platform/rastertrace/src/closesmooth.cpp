// Closing and smoothing of traced chains.
//
// Joining. Every pair of ends of open rings (the two ends of one ring too) that lie within the distance is
// a candidate; the candidates are taken nearest first, and a pair is joined when neither end is joined
// yet. Joining two ends of different groups links the groups into one; joining the two free ends of one
// group closes it, unless the group is shorter than the shortest open ring kept (a stub stays open). Each group is then walked from a free end (or anywhere, for a closed one), its rings
// turned round where they are entered from their last point, with a line across each gap.
#include "bmptrace.h"
#include "curvefit.h"
#include "figuregeom.h"
#include "realequal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

struct Candidate {
    double distance;
    int a, b; // ends: 2 ring + 0 for its first point, + 1 for its last
};

double Distance(const CDPoint& p, const CDPoint& q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

CDPoint FirstPoint(const CFigureArray& chain) {
    return chain.GetAt(0).pt[0];
}
CDPoint LastPoint(const CFigureArray& chain) {
    return chain.GetAt(chain.GetSizes() - 1).pt[3];
}

int Find(std::vector<int>& parent, int k) {
    while (parent[k] != k)
        k = parent[k] = parent[parent[k]];
    return k;
}

// Appends the chain to out, from its first point (forward) or its last; a gap to out's last point is
// bridged by a line.
void Append(CFigureArray& out, const CFigureArray& chain, bool forward) {
    CFigureArray part;
    for (int k = 0; k < chain.GetSizes(); ++k)
        part.Add(chain.GetAt(k));
    if (!forward)
        ReverseFigureArray(part);
    if (out.GetSizes() > 0) {
        const CDPoint from = LastPoint(out), to = FirstPoint(part);
        if (Distance(from, to) > 0)
            out.Add(LineFigure(from, to));
    }
    for (int k = 0; k < part.GetSizes(); ++k)
        out.Add(part.GetAt(k));
}

} // namespace

int CloseAndSmoothRingArray(CRingArray& rings, double first, double second) {
    std::vector<std::unique_ptr<CFigureArray>> chains;
    std::vector<bool> closed;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        if (rings.GetRingFigureNumber(r) == 0)
            continue;
        chains.push_back(std::make_unique<CFigureArray>());
        rings.GetRing(*chains.back(), r);
        closed.push_back(IsExactZero(Distance(FirstPoint(*chains.back()), LastPoint(*chains.back()))));
    }
    const int n = (int)chains.size();
    auto endPoint = [&](int end) {
        const CFigureArray& c = *chains[(size_t)(end / 2)];
        return end % 2 ? LastPoint(c) : FirstPoint(c);
    };

    // The candidates, by a sweep along x over the ends of the open rings.
    std::vector<int> ends;
    for (int r = 0; r < n; ++r)
        if (!closed[(size_t)r])
            ends.insert(ends.end(), {2 * r, 2 * r + 1});
    std::sort(ends.begin(), ends.end(), [&](int a, int b) { return endPoint(a).x < endPoint(b).x; });
    std::vector<Candidate> candidates;
    if (first > 0)
        for (size_t i = 0; i < ends.size(); ++i)
            for (size_t j = i + 1; j < ends.size(); ++j) {
                const CDPoint p = endPoint(ends[i]), q = endPoint(ends[j]);
                if (q.x - p.x > first)
                    break;
                const double d = Distance(p, q);
                if (d <= first)
                    candidates.push_back({d, std::min(ends[i], ends[j]), std::max(ends[i], ends[j])});
            }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return !ExactlyEqual(x.distance, y.distance) ? x.distance < y.distance
                                                     : (x.a != y.a ? x.a < y.a : x.b < y.b);
    });

    std::vector<int> link((size_t)(2 * n), -1), parent((size_t)n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> groupClosed((size_t)n, false);
    std::vector<double> groupLength((size_t)n, 0);
    for (int r = 0; r < n; ++r)
        groupLength[(size_t)r] = GetLineLength(*chains[(size_t)r]);
    for (const Candidate& c : candidates) {
        if (link[(size_t)c.a] >= 0 || link[(size_t)c.b] >= 0)
            continue;
        const int ga = Find(parent, c.a / 2), gb = Find(parent, c.b / 2);
        if (groupClosed[(size_t)ga] || groupClosed[(size_t)gb])
            continue;
        // A piece shorter than the shortest kept one is a stub, not a loop.
        if (ga == gb && groupLength[(size_t)ga] < second)
            continue;
        link[(size_t)c.a] = c.b;
        link[(size_t)c.b] = c.a;
        if (ga == gb) {
            groupClosed[(size_t)ga] = true;
        } else {
            parent[(size_t)ga] = gb;
            groupLength[(size_t)gb] += groupLength[(size_t)ga] + c.distance;
        }
    }

    // The walks: open groups from a free end first, then what is left (closed groups).
    std::vector<bool> used((size_t)n, false);
    std::vector<std::pair<std::unique_ptr<CFigureArray>, bool>> joined; // chain, closed
    auto walk = [&](int ring, int entry) {
        auto chain = std::make_unique<CFigureArray>();
        CFigureArray& out = *chain;
        bool loop = closed[(size_t)ring];
        for (int r = ring, e = entry; r >= 0 && !used[(size_t)r];) {
            used[(size_t)r] = true;
            Append(out, *chains[(size_t)r], e % 2 == 0);
            if (closed[(size_t)r])
                break;
            const int exit = e ^ 1, next = link[(size_t)exit];
            if (next < 0)
                break;
            if (next / 2 == ring && next == entry) {
                loop = true;
                break;
            }
            r = next / 2;
            e = next;
        }
        if (loop && out.GetSizes() > 0) {
            const CDPoint from = LastPoint(out), to = FirstPoint(out);
            if (Distance(from, to) > 0)
                out.Add(LineFigure(from, to));
        }
        joined.emplace_back(std::move(chain), loop);
    };
    for (int r = 0; r < n; ++r)
        for (int e : {2 * r, 2 * r + 1})
            if (!used[(size_t)r] && !closed[(size_t)r] && link[(size_t)e] < 0)
                walk(r, e);
    for (int r = 0; r < n; ++r)
        if (!used[(size_t)r])
            walk(r, 2 * r);

    rings.RemoveAll();
    const double tolerance = first / 4;
    for (auto& [chain, loop] : joined) {
        if (chain->GetSizes() == 0 || (!loop && GetLineLength(*chain) < second))
            continue;
        if (tolerance > 0) {
            CFigureArray smooth;
            Get3DCurveFromLine(nullptr, smooth, *chain, loop ? 1 : 0, tolerance);
            rings.AddNewRing(smooth);
        } else {
            rings.AddNewRing(*chain);
        }
    }
    return rings.GetRingNumbers();
}
