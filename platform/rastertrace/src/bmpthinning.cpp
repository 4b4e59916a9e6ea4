// Centre lines of marked cells.
//
// Thinning (Zhang and Suen's parallel method). A marked cell p with the neighbours P2 (north), P3, P4
// (east), P5, P6 (south), P7, P8 (west), P9 round it is removed in a pass when it has between 2 and 6
// marked neighbours, exactly one change from unmarked to marked going round P2 .. P9 .. P2, and, in the
// first of each pair of passes, P2 P4 P6 = 0 and P4 P6 P8 = 0 (it lies on a south-east edge or a
// north-west corner), in the second P2 P4 P8 = 0 and P2 P6 P8 = 0. All removals of a pass are decided
// on the cells as they stood at its start. The passes repeat until a pair removes nothing; what is left
// is a skeleton about one cell wide, connected as the marked area was. The decision for each of the 256
// neighbourhoods is a table made once, and each pass looks only at cells that can change: those on the
// area's edge at the start and the neighbours of removed cells, so a pass costs the edge, not the area.
//
// Staircases. The skeleton may still hold cells that two of its 4-neighbours at a right angle already
// join (the inner corner of a step). Such a cell is taken out, in one pass in row order, when its marked
// neighbours stay connected (8-connected among themselves) without it; the skeleton then has two
// neighbours along a line and three or more only at a branch.
//
// Following. Ends (one neighbour), branch points (three or more) and lone cells are the nodes. From every
// node each unvisited neighbour starts an open chain that runs from cell to cell until the next node;
// cells left unvisited afterwards lie on loops without a node and become closed chains. A branch with
// a free end shorter than the asked count is dropped. The chains pass through the cell centres.
#include "bmptrace.h"
#include "curvefit.h"
#include "traceprogress.h"

#include "decimalword.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Neighbour bits in the order P2 (north) .. P9 (north-west), clockwise.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

struct Tables {
    std::array<uint8_t, 256> pass1{}, pass2{}, staircase{};
    Tables() {
        for (int code = 0; code < 256; ++code) {
            auto p = [code](int k) { return (code >> k) & 1; }; // k = 0 is P2
            int marked = 0, changes = 0;
            for (int k = 0; k < 8; ++k) {
                marked += p(k);
                changes += !p(k) && p((k + 1) % 8);
            }
            const bool base = marked >= 2 && marked <= 6 && changes == 1;
            const int n = p(0), e = p(2), s = p(4), w = p(6);
            pass1[code] = base && !(n && e && s) && !(e && s && w);
            pass2[code] = base && !(n && e && w) && !(n && s && w);
            // 8-connected parts among the marked neighbours: neighbours next to each other round the
            // ring touch, and so do two 4-neighbours a right angle apart (across the corner cell).
            int parent[8];
            for (int k = 0; k < 8; ++k)
                parent[k] = k;
            auto find = [&parent](int k) {
                while (parent[k] != k)
                    k = parent[k];
                return k;
            };
            auto join = [&](int a, int b) {
                if (p(a) && p(b))
                    parent[find(a)] = find(b);
            };
            for (int k = 0; k < 8; ++k)
                join(k, (k + 1) % 8);
            for (int k = 0; k < 8; k += 2)
                join(k, (k + 2) % 8);
            int parts = 0;
            for (int k = 0; k < 8; ++k)
                parts += p(k) && find(k) == k;
            const bool corner = (n && e) || (e && s) || (s && w) || (w && n);
            staircase[code] = corner && parts == 1 && marked >= 2;
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

class Skeleton {
public:
    Skeleton(const BYTE* cells, int width, int height) : m_w(width) {
        m_cell.assign((size_t)width * height, 0);
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x)
                m_cell[Index(x, y)] = cells[Index(x, y)] ? 1 : 0;
        for (int k = 0; k < 8; ++k)
            m_offset[k] = (ptrdiff_t)kDy[k] * width + kDx[k];
    }

    void Thin() {
        const Tables& t = GetTables();
        std::vector<size_t> active;
        std::vector<uint8_t> listed(m_cell.size(), 0);
        for (size_t i = 0; i < m_cell.size(); ++i)
            if (m_cell[i] && Code(i) != 0xFF) {
                active.push_back(i);
                listed[i] = 1;
            }
        std::vector<size_t> removed, next;
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                const auto& table = pass == 0 ? t.pass1 : t.pass2;
                removed.clear();
                for (size_t i : active)
                    if (m_cell[i] && table[Code(i)])
                        removed.push_back(i);
                if (removed.empty())
                    continue;
                changed = true;
                for (size_t i : removed)
                    m_cell[i] = 0;
                next.clear();
                for (size_t i : active) {
                    if (m_cell[i])
                        next.push_back(i);
                    else
                        listed[i] = 0;
                }
                for (size_t i : removed)
                    for (ptrdiff_t o : m_offset) {
                        const size_t q = (size_t)((ptrdiff_t)i + o);
                        if (m_cell[q] && !listed[q]) {
                            listed[q] = 1;
                            next.push_back(q);
                        }
                    }
                active.swap(next);
            }
        }
        // The staircase pass goes in row order over the whole area, and collects the skeleton's cells.
        const auto& staircase = t.staircase;
        m_cells.clear();
        for (size_t i = 0; i < m_cell.size(); ++i) {
            if (!m_cell[i])
                continue;
            if (staircase[Code(i)])
                m_cell[i] = 0;
            else
                m_cells.push_back(i);
        }
    }

    // The chains through the cell indexes; closed ones repeat their first cell at the end.
    void Follow(int spur, std::vector<std::vector<size_t>>& chains) {
        std::vector<uint8_t> visited(m_cell.size(), 0);
        auto degree = [this](size_t i) { return Count(Code(i)); };
        const std::vector<size_t>& sorted = m_cells;
        for (size_t node : sorted) {
            if (degree(node) == 2)
                continue;
            for (ptrdiff_t o : m_offset) {
                const size_t q = (size_t)((ptrdiff_t)node + o);
                if (!m_cell[q])
                    continue;
                if (degree(q) != 2) {
                    if (node < q) // each link between two nodes once
                        chains.push_back({node, q});
                    continue;
                }
                if (visited[q])
                    continue;
                std::vector<size_t> chain{node, q};
                visited[q] = 1;
                size_t prev = node, cur = q;
                for (;;) {
                    const size_t step = Next(cur, prev, [&](size_t r) { return !visited[r] || degree(r) != 2; });
                    if (step == cur)
                        break;
                    chain.push_back(step);
                    if (degree(step) != 2)
                        break;
                    visited[step] = 1;
                    prev = cur;
                    cur = step;
                }
                const bool freeEnd = degree(node) == 1 || degree(chain.back()) == 1;
                const bool bothFree = degree(node) == 1 && degree(chain.back()) == 1;
                if (spur > 0 && freeEnd && !bothFree && (int)chain.size() - 1 < spur)
                    continue;
                chains.push_back(std::move(chain));
            }
        }
        for (size_t start : sorted) {
            if (visited[start] || degree(start) != 2)
                continue;
            std::vector<size_t> chain{start};
            visited[start] = 1;
            size_t prev = start, cur = start;
            for (;;) {
                const size_t step = Next(cur, prev, [&](size_t r) { return !visited[r]; });
                if (step == cur)
                    break;
                chain.push_back(step);
                visited[step] = 1;
                prev = cur;
                cur = step;
            }
            chain.push_back(start);
            chains.push_back(std::move(chain));
        }
    }

    CDPoint Centre(size_t i) const {
        const int x = (int)(i % (size_t)m_w), y = (int)(i / (size_t)m_w);
        return CDPoint(x - 1 + 0.5, y - 1 + 0.5);
    }

private:
    size_t Index(int x, int y) const { return (size_t)y * (size_t)m_w + (size_t)x; }
    int Code(size_t i) const {
        int code = 0;
        for (int k = 0; k < 8; ++k)
            code |= m_cell[(size_t)((ptrdiff_t)i + m_offset[k])] << k;
        return code;
    }
    static int Count(int code) { return __builtin_popcount((unsigned)code); }
    // The first marked neighbour of cur other than prev that accept takes; cur when there is none.
    template <typename Accept> size_t Next(size_t cur, size_t prev, Accept accept) const {
        for (ptrdiff_t o : m_offset) {
            const size_t r = (size_t)((ptrdiff_t)cur + o);
            if (m_cell[r] && r != prev && accept(r))
                return r;
        }
        return cur;
    }

    int m_w;
    std::vector<uint8_t> m_cell; // the border stays unmarked, so inner cells need no bounds checks
    ptrdiff_t m_offset[8];
    std::vector<size_t> m_cells; // the skeleton's cells
};

// Douglas-Peucker: keeps the points that hold the chain within tolerance of its lines.
void Reduce(const std::vector<CDPoint>& in, double tolerance, std::vector<CDPoint>& out) {
    out.clear();
    if (in.size() < 3 || tolerance <= 0) {
        out = in;
        return;
    }
    std::vector<uint8_t> keep(in.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, in.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1)
            continue;
        const CDPoint p = in[a], q = in[b];
        const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        double worst = -1;
        size_t at = a;
        for (size_t k = a + 1; k < b; ++k) {
            const double d = len > 0 ? std::fabs(dx * (in[k].y - p.y) - dy * (in[k].x - p.x)) / len
                                     : std::hypot(in[k].x - p.x, in[k].y - p.y);
            if (d > worst)
                worst = d, at = k;
        }
        if (worst > tolerance) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    for (size_t k = 0; k < in.size(); ++k)
        if (keep[k])
            out.push_back(in[k]);
}

double Length(const std::vector<CDPoint>& points) {
    double sum = 0;
    for (size_t k = 1; k < points.size(); ++k)
        sum += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
    return sum;
}

} // namespace

int BmpThinning(CWnd* progress, CRingArray& rings, HGLOBAL cells, int width, int height, float second,
                float first, int flag, int count, int unit) {
    rastertrace::LockedCells locked(cells, width, height, 1);
    if (unit != TRACE_UNIT_PIXEL || !locked.bytes)
        return -1;
    rastertrace::ProgressReporter reporter(progress);
    reporter.Report(0);
    Skeleton skeleton(locked.bytes, width, height);
    locked.Unlock();
    skeleton.Thin();
    reporter.Report(50);

    std::vector<std::vector<size_t>> chains;
    skeleton.Follow(count, chains);
    const int before = rings.GetRingNumbers();
    // The shortest chain kept and the tolerance of the reduction and the fit are typed: each enters as the
    // decimal it holds.
    const double shortest = DecimalValue(second), tolerance = DecimalValue(first);
    std::vector<CDPoint> points, reduced;
    for (size_t c = 0; c < chains.size(); ++c) {
        points.clear();
        for (size_t i : chains[c])
            points.push_back(skeleton.Centre(i));
        const bool closed = chains[c].size() > 2 && chains[c].front() == chains[c].back();
        if (Length(points) <= 0 || Length(points) < shortest)
            continue;
        Reduce(points, tolerance, reduced);
        CFigureArray lines;
        for (size_t k = 1; k < reduced.size(); ++k)
            lines.Add(LineFigure(reduced[k - 1], reduced[k]));
        if (flag && first > 0) {
            CFigureArray fitted;
            Get3DCurveFromLine(nullptr, fitted, lines, closed ? 1 : 0, tolerance);
            rings.AddNewRing(fitted);
        } else {
            rings.AddNewRing(lines);
        }
        reporter.Report(50 + (int)((c + 1) * 50 / chains.size()));
    }
    reporter.Report(100);
    return rings.GetRingNumbers() - before;
}
