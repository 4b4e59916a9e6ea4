/*
 * Cuts a set of 3D segments with evenly spaced horizontal scan lines and returns each cut as a run
 * of points carrying depth. Segments lying at z 0 form the outline, which decides where a scan
 * line is inside; the others supply the depths between those edges. Segments and a positive
 * spacing must be set before the path is requested, and a request leaves them in place.
 */
#include "laserscopearray.h"
#include "realequal.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kSameX = 1e-9;

// The x and z where the line crosses height y, counting the lower end only (half-open in y), so a
// polyline's vertex on the scan is met once.
bool Cross(const C3DDPoint& a, const C3DDPoint& b, double y, double& x, double& z) {
    // A level segment fails both halves, so the division below never meets a zero height.
    if (!((a.y <= y && y < b.y) || (b.y <= y && y < a.y)))
        return false;
    const double t = (y - a.y) / (b.y - a.y);
    x = a.x + (b.x - a.x) * t;
    z = a.z + (b.z - a.z) * t;
    return true;
}

} // namespace

CLaserScopeArray::CLaserScopeArray() = default;
CLaserScopeArray::~CLaserScopeArray() = default;

void CLaserScopeArray::Add3DLine(const C3DDPoint& a, const C3DDPoint& b) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(b.x) ||
        !std::isfinite(b.y) || !std::isfinite(b.z))
        return;
    m_Lines.push_back({a, b, IsExactZero(a.z) && IsExactZero(b.z)});
}

void CLaserScopeArray::SetFillStyle(int style, double factor) {
    m_nStyle = style;
    m_dFactor = factor;
}

void CLaserScopeArray::SetMinKnifeWidth(double width) {
    m_dSpacing = width;
}

int CLaserScopeArray::GetLaserFillPath(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& counts,
                                       int lineMode) {
    points.RemoveAll();
    counts.RemoveAll();
    if (!(m_dSpacing > 0) || !std::isfinite(m_dSpacing) || m_Lines.empty())
        return 0;
    double yMin = HUGE_VAL, yMax = -HUGE_VAL;
    for (const Line& l : m_Lines)
        if (l.outline) {
            yMin = std::min({yMin, l.a.y, l.b.y});
            yMax = std::max({yMax, l.a.y, l.b.y});
        }
    // Without any outline segment yMin stays above yMax, so this also returns 0 for relief alone.
    if (!(yMax > yMin) || (yMax - yMin) / m_dSpacing > SCOPE_MAX_LINES)
        return 0;

    std::vector<double> edges;
    std::vector<std::pair<double, double>> relief, line;
    int groups = 0;
    for (long k = 0;; ++k) {
        // Lines sit half a spacing in: a height of 1 at spacing 0.3 gives 0.15, 0.45 and 0.75.
        const double y = yMin + (k + 0.5) * m_dSpacing;
        if (y >= yMax)
            break;
        edges.clear();
        relief.clear();
        for (const Line& l : m_Lines) {
            double x, z;
            if (!Cross(l.a, l.b, y, x, z))
                continue;
            if (l.outline)
                edges.push_back(x);
            else
                relief.emplace_back(x, z);
        }
        if (edges.size() < 2)
            continue;
        std::sort(edges.begin(), edges.end());
        std::sort(relief.begin(), relief.end());
        line.clear();
        // Sorted crossings pair up even-odd: 0, 10, 20, 30 fill 0 to 10 and 20 to 30, joined in
        // one run at z 0 across the gap.
        for (size_t e = 0; e + 1 < edges.size(); e += 2) {
            const double xl = edges[e], xr = edges[e + 1];
            if (xr - xl <= kSameX)
                continue;
            line.emplace_back(xl, 0.0);
            // Of relief crossings at the same x the lowest z is kept, since the pairs sort by x
            // and then z.
            for (const auto& p : relief)
                if (p.first > xl + kSameX && p.first < xr - kSameX &&
                    (line.empty() || p.first - line.back().first > kSameX))
                    line.push_back(p);
            line.emplace_back(xr, 0.0);
        }
        if (line.empty())
            continue;
        // Counts emitted scan lines, not entries of counts, so skipped or split lines do not upset
        // the alternation.
        if (lineMode != 0 && groups % 2 == 1)
            std::reverse(line.begin(), line.end());
        // A group counts at most 65535 points; a longer scan line goes on in the next group.
        for (size_t at = 0; at < line.size(); at += 0xFFFF) {
            const size_t n = std::min<size_t>(0xFFFF, line.size() - at);
            for (size_t i = 0; i < n; ++i) {
                C3DDPoint p(line[at + i].first, y, line[at + i].second);
                points.Add(p);
            }
            counts.Add((WORD)n);
        }
        ++groups;
    }
    return (int)counts.GetSize();
}
