// What several benchmarks build their inputs and plain peers from.
//
// benchfill::TextWriter / Letters: rows of DejaVu Sans letters 5 mm high, rows 7 mm apart, up to 47 letters
// to a row, from one pangram line shifted by the row, as outlines of lines and Beziers.
//
// benchfill::AddLoop / LoopLetters: letter-like loops of Beziers and segments, with holes, in lines.
//
// benchfill::ScanLineFill: the plain scan-line fill a skilled user writes for rings of segments: every
// edge's crossings with the scan lines it spans (half-open in y: lines with low <= y < high) bucketed per
// line in one counted array, each line's crossings sorted and paired even-odd; a pair shorter than
// GEOM_EPS (a line touching a vertex) gives no segment. ScanStart gives the first scan line the way the
// hatch finds it: a multiple of the spacing below the lowest point.
#pragma once

#include "ringarray.h"
#include "truetypering.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace benchfill {

// Rings as points, one vector per ring, closed: the last point repeats the first.
using Rings = std::vector<std::vector<CDPoint>>;

constexpr int kLettersPerRow = 47;

class TextWriter {
public:
    TextWriter() {
        dc_.CreateCompatibleDC(nullptr);
        font_.CreateFont(-5, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        old_ = dc_.SelectObject(&font_);
    }
    ~TextWriter() { dc_.SelectObject(old_); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Appends row `row` (at y = 7 row mm) of `count` letters (at most kLettersPerRow) to set.
    void Row(CRingArray& set, int row, int count) {
        static const std::string line = "Sphinx of black quartz, judge my vow! 0123456789 Quiz";
        std::string text = line.substr((size_t)(row % 7), (size_t)std::min(kLettersPerRow, count));
        GetTTFTextBorder(set, &dc_, POINT{0, row * 7}, (unsigned char*)text.data(), (int)text.size());
    }

private:
    CDC dc_;
    CFont font_;
    CFont* old_ = nullptr;
};

// `letters` letters in full rows, the last row as long as what is left.
inline void Letters(CRingArray& set, int letters) {
    TextWriter writer;
    for (int row = 0; letters > 0; row++) {
        const int count = std::min(kLettersPerRow, letters);
        writer.Row(set, row, count);
        letters -= count;
    }
}

// Appends one closed loop of four Beziers round the box, from its left middle, with a flat bottom for the
// outline (two segments) so that the loop mixes kinds as glyph outlines do.
inline void AddLoop(CRingArray& set, double l, double t, double w, double h, bool flatBottom) {
    const double k = 0.5523; // Bezier handle length of a quarter ellipse, as a share of the semi-axis
    const double cx = l + w / 2, cy = t + h / 2, rx = w / 2, ry = h / 2;
    CFigureArray figs(16 * (int)sizeof(tagFIGURE));
    auto bez = [&](CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
        tagFIGURE f{};
        f.type = FIG_BEZIER;
        f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
        figs.Add(f);
    };
    auto line = [&](CDPoint a, CDPoint d) {
        tagFIGURE f{};
        f.type = FIG_LINE;
        f.pt[0] = a, f.pt[3] = d;
        figs.Add(f);
    };
    const CDPoint left(cx - rx, cy), top(cx, cy - ry), right(cx + rx, cy), bottom(cx, cy + ry);
    bez(left, CDPoint(cx - rx, cy - k * ry), CDPoint(cx - k * rx, cy - ry), top);
    bez(top, CDPoint(cx + k * rx, cy - ry), CDPoint(cx + rx, cy - k * ry), right);
    if (flatBottom) {
        line(right, CDPoint(cx + rx, cy + ry));
        line(CDPoint(cx + rx, cy + ry), bottom);
    } else {
        bez(right, CDPoint(cx + rx, cy + k * ry), CDPoint(cx + k * rx, cy + ry), bottom);
    }
    bez(bottom, CDPoint(cx - k * rx, cy + ry), CDPoint(cx - rx, cy + k * ry), left);
    set.AddNewRing(figs);
}

// Letter-like shapes in lines: each an outline of four Beziers and two segments, 10 x 14 mm, with a hole of
// four Beziers, `perLine` to a line `advance` apart (less than 10 mm makes neighbours overlap), lines
// `leading` apart.
inline void LoopLetters(CRingArray& set, int letters, int perLine, double advance, double leading) {
    for (int i = 0; i < letters; i++) {
        const double l = (i % perLine) * advance, t = (i / perLine) * leading;
        AddLoop(set, l, t, 10, 14, true);
        AddLoop(set, l + 3, t + 4, 4, 6, false);
    }
}

inline double ScanStart(double lowest, double step) {
    if (lowest > GEOM_EPS)
        return (double)(long long)(lowest / step - 1) * step;
    if (lowest < -GEOM_EPS)
        return -((double)(long long)(std::fabs(lowest) / step + 1) * step);
    return lowest;
}

struct ScanLineFill {
    std::vector<int> first; // per line: index of its first crossing in xs; one more entry for the end
    std::vector<double> xs;
    struct Edge {
        double x, y, slope; // a point and dx/dy
        int k0, k1;         // scan lines k0 .. k1 - 1 cross it
    };
    std::vector<Edge> edges;

    // Fills the rings with lines from the hatch's first line up past the highest point; the segment ends go
    // to out, two points per segment, line after line, each at the height yOut(y) (a mirror may map it).
    template <class YOut>
    void Fill(const Rings& rings, double step, std::vector<CDPoint>& out, YOut yOut) {
        double lo = 1e300, hi = -1e300;
        for (const auto& r : rings)
            for (const CDPoint& p : r)
                lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        out.clear();
        if (lo > hi)
            return;
        const double y0 = ScanStart(lo, step);
        const int lines = (int)((hi - y0) / step) + 2;
        first.assign((size_t)lines + 1, 0);
        edges.clear();
        for (const auto& r : rings)
            for (size_t i = 0; i + 1 < r.size(); i++) {
                const CDPoint a = r[i], b = r[i + 1];
                if (a.y == b.y)
                    continue;
                const CDPoint& l = a.y < b.y ? a : b;
                const CDPoint& h = a.y < b.y ? b : a;
                // Lines y0 + k step with l.y <= y < h.y.
                int k0 = (int)std::ceil((l.y - y0) / step), k1 = (int)std::ceil((h.y - y0) / step);
                while (k0 > 0 && y0 + (k0 - 1) * step >= l.y)
                    k0--;
                while (y0 + k0 * step < l.y)
                    k0++;
                while (k1 > k0 && y0 + (k1 - 1) * step >= h.y)
                    k1--;
                while (k1 < lines && y0 + k1 * step < h.y)
                    k1++;
                if (k1 <= k0)
                    continue;
                edges.push_back({l.x, l.y, (h.x - l.x) / (h.y - l.y), k0, k1});
                for (int k = k0; k < k1; k++)
                    first[(size_t)k + 1]++;
            }
        for (int k = 0; k < lines; k++)
            first[(size_t)k + 1] += first[(size_t)k];
        xs.resize((size_t)first[(size_t)lines]);
        std::vector<int> at(first.begin(), first.end() - 1);
        for (const Edge& e : edges)
            for (int k = e.k0; k < e.k1; k++)
                xs[(size_t)at[(size_t)k]++] = e.x + (y0 + k * step - e.y) * e.slope;
        out.reserve(xs.size());
        for (int k = 0; k < lines; k++) {
            double* b = xs.data() + first[(size_t)k];
            double* e = xs.data() + first[(size_t)k + 1];
            std::sort(b, e);
            const double y = yOut(y0 + k * step);
            for (; e - b >= 2; b += 2)
                if (b[1] - b[0] >= GEOM_EPS) {
                    out.emplace_back(b[0], y);
                    out.emplace_back(b[1], y);
                }
        }
    }
    void Fill(const Rings& rings, double step, std::vector<CDPoint>& out) {
        Fill(rings, step, out, [](double y) { return y; });
    }
};

} // namespace benchfill
