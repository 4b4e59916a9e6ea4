// Merged cells and line widths of a table, and the edits of the table under edit: combining and
// splitting cells, adding and taking out rows and columns, and line widths.
//
// Rows and columns are handled alike through an axis: its count, its line places, its merged-block
// bounds and the two width tables (the pieces of its own lines, and the pieces of the crossing lines
// beside each of its rows). Every edit is made on a copy of the table, which replaces it only when
// something changed.
#include "eleset.h"
#include "realequal.h"
#include "tableset.h"
#include "undoredo.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Line places closer than this (mm) are one line.
constexpr double kSameLine = 1e-7;

struct Axis {
    CTableItem& t;
    bool row;
    int& Count() { return row ? t.rows : t.cols; }
    int Other() const { return row ? t.cols : t.rows; }
    std::vector<double>& At() { return row ? t.rowAt : t.colAt; }
    double& Extent() { return row ? t.size.cy : t.size.cx; }
    // The pieces of this axis's lines: (Count() + 1) x Other(), line by line.
    std::vector<double>& Own() { return row ? t.rowLineWidth : t.colLineWidth; }
    // The pieces of the crossing lines: (Other() + 1) x Count(), line by line.
    std::vector<double>& Cross() { return row ? t.colLineWidth : t.rowLineWidth; }
    static int& Lo(CTableMerge& m, bool row) { return row ? m.r0 : m.c0; }
    static int& Hi(CTableMerge& m, bool row) { return row ? m.r1 : m.c1; }

    // Every line's place from the table's origin, mm: Count() + 1 of them.
    std::vector<double> Places() {
        std::vector<double> p;
        for (int k = 0; k <= Count(); ++k)
            p.push_back((row ? t.RowY(k) - t.origin.y : t.ColX(k) - t.origin.x));
        return p;
    }
    void SetPlaces(const std::vector<double>& p) {
        Count() = (int)p.size() - 1;
        Extent() = p.back();
        At().clear();
        for (int k = 1; k < Count(); ++k)
            At().push_back(p[(size_t)k] / p.back());
    }

    // A new line at index line (between the lines line - 1 and line) at place. Splitting a row, the
    // lines after it stay; inserting a row, they move by the new row's height. Merged blocks over the
    // split row, or across the inserted one, grow by it.
    void InsertLine(int line, double place, bool splitting) {
        std::vector<double> p = Places();
        const double shift = splitting ? 0 : place - p[(size_t)line - 1];
        p.insert(p.begin() + line, place);
        for (size_t k = (size_t)line + 1; k < p.size(); ++k)
            p[k] += shift;
        const int n = Count(), other = Other(), newRow = line - 1;
        for (CTableMerge& m : t.merged) {
            int &lo = Lo(m, row), &hi = Hi(m, row);
            if ((lo < newRow && newRow <= hi) || (splitting && lo == newRow))
                ++hi;
            else if (lo >= newRow)
                ++lo, ++hi;
        }
        // The new piece of each crossing line as the row it comes from; the new line as the row's far
        // edge when inserting, as an inner line when splitting.
        const int from = splitting ? line - 1 : std::max(line - 2, 0);
        std::vector<double> cross;
        for (int j = 0; j <= other; ++j)
            for (int i = 0; i <= n; ++i) {
                if (i == newRow)
                    cross.push_back(Cross()[(size_t)j * n + std::min(from, n - 1)]);
                if (i < n)
                    cross.push_back(Cross()[(size_t)j * n + i]);
            }
        Cross() = std::move(cross);
        std::vector<double> added((size_t)other, t.lineWidth);
        if (!splitting)
            added.assign(Own().begin() + (size_t)(line - 1) * other, Own().begin() + (size_t)line * other);
        Own().insert(Own().begin() + (size_t)line * other, added.begin(), added.end());
        SetPlaces(p);
    }

    // Rows k0 to k1 taken out (not every row); the table shrinks by them.
    void EraseRows(int k0, int k1) {
        std::vector<double> p = Places();
        const int cnt = k1 - k0 + 1, n = Count(), other = Other();
        const double h = p[(size_t)k1 + 1] - p[(size_t)k0];
        p.erase(p.begin() + k0 + 1, p.begin() + k1 + 2);
        for (size_t k = (size_t)k0 + 1; k < p.size(); ++k)
            p[k] -= h;
        for (CTableMerge& m : t.merged) {
            int &lo = Lo(m, row), &hi = Hi(m, row);
            if (lo > k1) {
                lo -= cnt, hi -= cnt;
            } else if (hi >= k0) {
                const int newHi = hi > k1 ? hi - cnt : k0 - 1;
                lo = std::min(lo, k0);
                hi = newHi; // below lo when the block lay wholly in the rows taken out
            }
        }
        std::vector<double> cross;
        for (int j = 0; j <= other; ++j)
            for (int i = 0; i < n; ++i)
                if (i < k0 || i > k1)
                    cross.push_back(Cross()[(size_t)j * n + i]);
        Cross() = std::move(cross);
        Own().erase(Own().begin() + (size_t)(k0 + 1) * other, Own().begin() + (size_t)(k1 + 2) * other);
        SetPlaces(p);
    }
};

bool Covers(const CTableMerge& m, int r, int c) { return m.r0 <= r && r <= m.r1 && m.c0 <= c && c <= m.c1; }

bool Overlaps(const CTableMerge& a, const CTableMerge& b) {
    return a.r0 <= b.r1 && b.r0 <= a.r1 && a.c0 <= b.c1 && b.c0 <= a.c1;
}

// The width tables written out (every piece lineWidth) before an edit changes them.
void FillWidths(CTableItem& t) {
    if (t.rowLineWidth.empty() && t.colLineWidth.empty()) {
        t.rowLineWidth.assign((size_t)(t.rows + 1) * t.cols, t.lineWidth);
        t.colLineWidth.assign((size_t)(t.cols + 1) * t.rows, t.lineWidth);
    }
}

// After an edit: empty or single-cell blocks dropped, blocks in order, widths all lineWidth dropped.
void Settle(CTableItem& t) {
    auto& m = t.merged;
    m.erase(std::remove_if(m.begin(), m.end(),
                           [](const CTableMerge& b) { return b.r1 < b.r0 || b.c1 < b.c0 || (b.r0 == b.r1 && b.c0 == b.c1); }),
            m.end());
    std::sort(m.begin(), m.end(), [](const CTableMerge& a, const CTableMerge& b) {
        return std::tie(a.r0, a.c0, a.r1, a.c1) < std::tie(b.r0, b.c0, b.r1, b.c1);
    });
    const auto plain = [&](const std::vector<double>& w) {
        return std::all_of(w.begin(), w.end(), [&](double v) { return ExactlyEqual(v, t.lineWidth); });
    };
    if (plain(t.rowLineWidth) && plain(t.colLineWidth))
        t.rowLineWidth.clear(), t.colLineWidth.clear();
}

bool SameCells(const CTableItem& a, const CTableItem& b) {
    const auto same = [](const CTableMerge& x, const CTableMerge& y) {
        return x.r0 == y.r0 && x.c0 == y.c0 && x.r1 == y.r1 && x.c1 == y.c1;
    };
    return a.rows == b.rows && a.cols == b.cols && a.rowAt == b.rowAt && a.colAt == b.colAt &&
           std::equal(a.merged.begin(), a.merged.end(), b.merged.begin(), b.merged.end(), same) &&
           a.rowLineWidth == b.rowLineWidth && a.colLineWidth == b.colLineWidth;
}

// The block (rows lo..hi of ax) split into count equal parts; the indices of the lines bounding the
// parts (count + 1 of them) come back in bounds. hi follows the lines added.
void SplitAxis(CTableItem& t, bool row, int lo, int& hi, int count, int otherLo, int otherHi, std::vector<int>& bounds) {
    Axis ax{t, row};
    std::vector<double> p = ax.Places();
    const double from = p[(size_t)lo], to = p[(size_t)hi + 1];
    std::vector<double> targets;
    for (int k = 0; k <= count; ++k)
        targets.push_back(k == count ? to : from + (to - from) * k / count);
    for (int k = 1; k < count; ++k) {
        p = ax.Places();
        int g = lo;
        while (g < hi && p[(size_t)g + 1] <= targets[(size_t)k] + kSameLine)
            ++g;
        if (std::fabs(p[(size_t)g] - targets[(size_t)k]) <= kSameLine)
            continue; // a line is already there
        ax.InsertLine(g + 1, targets[(size_t)k], true);
        ++hi;
        // The cells the new line crosses outside the block keep their look: merged with their twin.
        for (int c = 0; c < ax.Other(); ++c) {
            if (c >= otherLo && c <= otherHi)
                continue;
            const int r = g, cc = c;
            const bool merged = std::any_of(t.merged.begin(), t.merged.end(), [&](const CTableMerge& m) {
                return row ? Covers(m, r, cc) : Covers(m, cc, r);
            });
            if (!merged)
                t.merged.push_back(row ? CTableMerge{g, c, g + 1, c} : CTableMerge{c, g, c, g + 1});
        }
    }
    p = ax.Places();
    bounds.clear();
    for (double target : targets) {
        int k = lo;
        while (k < hi + 1 && std::fabs(p[(size_t)k] - target) > kSameLine)
            ++k;
        bounds.push_back(k);
    }
}

} // namespace

// ---- The table's cells ----

double CTableItem::PieceWidth(bool rowLine, int line, int cell) const {
    const std::vector<double>& w = rowLine ? rowLineWidth : colLineWidth;
    const size_t k = (size_t)line * (rowLine ? cols : rows) + cell;
    return k < w.size() ? w[k] : lineWidth;
}

void CTableItem::ExpandToMerges(int& r0, int& c0, int& r1, int& c1) const {
    for (bool grown = true; grown;) {
        grown = false;
        const CTableMerge block{r0, c0, r1, c1};
        for (const CTableMerge& m : merged) {
            if (!Overlaps(block, m) || (m.r0 >= r0 && m.r1 <= r1 && m.c0 >= c0 && m.c1 <= c1))
                continue;
            r0 = std::min(r0, m.r0), c0 = std::min(c0, m.c0), r1 = std::max(r1, m.r1), c1 = std::max(c1, m.c1);
            grown = true;
        }
    }
}

bool CTableItem::AreCellsSound() const {
    std::vector<CTableMerge> byRow = merged;
    std::sort(byRow.begin(), byRow.end(), [](const CTableMerge& a, const CTableMerge& b) { return a.r0 < b.r0; });
    for (size_t i = 0; i < byRow.size(); ++i) {
        const CTableMerge& m = byRow[i];
        if (m.r0 < 0 || m.c0 < 0 || m.r1 >= rows || m.c1 >= cols || m.r1 < m.r0 || m.c1 < m.c0 ||
            (m.r0 == m.r1 && m.c0 == m.c1))
            return false;
        for (size_t j = i + 1; j < byRow.size() && byRow[j].r0 <= m.r1; ++j)
            if (Overlaps(m, byRow[j]))
                return false;
    }
    if (rowLineWidth.empty() != colLineWidth.empty())
        return false;
    if (!rowLineWidth.empty() && (rowLineWidth.size() != (size_t)(rows + 1) * cols ||
                                  colLineWidth.size() != (size_t)(cols + 1) * rows))
        return false;
    const auto sound = [](double w) { return std::isfinite(w) && w >= 0; };
    return std::all_of(rowLineWidth.begin(), rowLineWidth.end(), sound) &&
           std::all_of(colLineWidth.begin(), colLineWidth.end(), sound);
}

void CTableItem::GetRings(CRingArray& out) const {
    const CDRect r = GetRect();
    out.AddRectangle(r.TopLeft(), r.BottomRight(), 0);
    // Each inner line in runs of the pieces that no merged block hides.
    const auto runs = [&](bool rowLine, int line, int pieces) {
        int start = -1;
        for (int k = 0; k <= pieces; ++k) {
            const bool shown = k < pieces && std::none_of(merged.begin(), merged.end(), [&](const CTableMerge& m) {
                return rowLine ? m.r0 < line && line <= m.r1 && m.c0 <= k && k <= m.c1
                               : m.c0 < line && line <= m.c1 && m.r0 <= k && k <= m.r1;
            });
            if (shown && start < 0)
                start = k;
            if (!shown && start >= 0) {
                if (rowLine)
                    out.AddLine(CDPoint(ColX(start), RowY(line)), CDPoint(ColX(k), RowY(line)));
                else
                    out.AddLine(CDPoint(ColX(line), RowY(start)), CDPoint(ColX(line), RowY(k)));
                start = -1;
            }
        }
    };
    for (int i = 1; i < rows; ++i)
        runs(true, i, cols);
    for (int j = 1; j < cols; ++j)
        runs(false, j, rows);
}

// ---- Editing the table under edit ----

template <class Change> int CTableSet::EditActive(Change change) {
    CTableItem* t = GetItem(m_active);
    if (!t || !m_isActive)
        return 0;
    CTableItem edited = *t;
    FillWidths(edited);
    if (!change(edited))
        return 0;
    Settle(edited);
    if (SameCells(edited, *t))
        return 0;
    const int id = m_pEleSet ? m_pEleSet->GetEleIDbyTypeID(ELESET_TABLE, m_active) : -1;
    CUndoRedo* undo = m_pEleSet && id >= 0 ? m_pEleSet->GetUndoRedo() : nullptr;
    const int backup = undo ? Duplicate(m_active) : -1;
    *GetItem(m_active) = std::move(edited);
    if (undo && backup >= 0) {
        CDPoint origin(0, 0);
        undo->StartANewUndo(origin, 1.0);
        undo->AddExchangeUndo(id, backup);
        undo->EndANewUndo();
    }
    // The inner lines moved: the table's paths follow them, as the undo's exchange makes them.
    if (id >= 0)
        m_pEleSet->RecalcElePaths(id);
    return 1;
}

int CTableSet::CombineCells() {
    int r0, c0, r1, c1;
    if (!GetSelCells(r0, c0, r1, c1) || (r0 == r1 && c0 == c1))
        return 0;
    return EditActive([&](CTableItem& t) {
        const CTableMerge block{r0, c0, r1, c1};
        t.merged.erase(std::remove_if(t.merged.begin(), t.merged.end(),
                                      [&](const CTableMerge& m) { return Overlaps(m, block); }),
                       t.merged.end());
        t.merged.push_back(block);
        return true;
    });
}

int CTableSet::SplitCells(int rows, int cols) {
    int r0, c0, r1, c1;
    if (rows < 1 || cols < 1 || rows > TABLE_MAX_SPLIT || cols > TABLE_MAX_SPLIT || !GetSelCells(r0, c0, r1, c1))
        return 0;
    const int changed = EditActive([&](CTableItem& t) {
        std::vector<int> rb, cb;
        SplitAxis(t, true, r0, r1, rows, c0, c1, rb);
        SplitAxis(t, false, c0, c1, cols, r0, r1, cb);
        const CTableMerge block{r0, c0, r1, c1};
        t.merged.erase(std::remove_if(t.merged.begin(), t.merged.end(),
                                      [&](const CTableMerge& m) { return Overlaps(m, block); }),
                       t.merged.end());
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                t.merged.push_back({rb[(size_t)i], cb[(size_t)j], rb[(size_t)i + 1] - 1, cb[(size_t)j + 1] - 1});
        return true;
    });
    if (changed)
        SelectCells(r0, c0, r1, c1);
    return changed;
}

int CTableSet::AddOneRow() { return AddLine(true); }
int CTableSet::AddOneCol() { return AddLine(false); }
int CTableSet::DelSelectRow() { return DelLines(true); }
int CTableSet::DelSelectCol() { return DelLines(false); }

int CTableSet::AddLine(bool row) {
    int r0, c0, r1, c1;
    const CTableItem* t = GetItem(m_active);
    if (!t)
        return 0;
    const int last = GetSelCells(r0, c0, r1, c1) ? (row ? r1 : c1) : (row ? t->rows : t->cols) - 1;
    return EditActive([&](CTableItem& e) {
        Axis ax{e, row};
        const std::vector<double> p = ax.Places();
        const double h = p[(size_t)last + 1] - p[(size_t)last];
        if (!(h > 0))
            return false;
        ax.InsertLine(last + 2, p[(size_t)last + 1] + h, false);
        return true;
    });
}

int CTableSet::DelLines(bool row) {
    int r0, c0, r1, c1;
    const CTableItem* t = GetItem(m_active);
    if (!t || !GetSelCells(r0, c0, r1, c1))
        return 0;
    const int k0 = row ? r0 : c0, k1 = row ? r1 : c1;
    if (k1 - k0 + 1 >= (row ? t->rows : t->cols))
        return 0; // a table keeps one row and one column
    const int changed = EditActive([&](CTableItem& e) {
        Axis{e, row}.EraseRows(k0, k1);
        return true;
    });
    if (changed)
        SelectCells(-1, -1, -1, -1);
    return changed;
}

int CTableSet::ChangeTableLineStyle(int style, double width) {
    int r0, c0, r1, c1;
    if (style < TABLE_LINES_ALL || style > TABLE_LINES_INNER_VERT || !std::isfinite(width) || width < 0 ||
        !GetSelCells(r0, c0, r1, c1))
        return 0;
    return EditActive([&](CTableItem& t) {
        const bool all = style == TABLE_LINES_ALL, outer = all || style == TABLE_LINES_OUTER,
                   inner = all || style == TABLE_LINES_INNER;
        // Row lines r0 .. r1 + 1 beside columns c0 .. c1, column lines c0 .. c1 + 1 beside rows r0 .. r1.
        for (int i = r0; i <= r1 + 1; ++i) {
            const bool edge = i == r0 || i == r1 + 1;
            const bool on = edge ? outer || (i == r0 && style == TABLE_LINES_TOP) ||
                                       (i == r1 + 1 && style == TABLE_LINES_BOTTOM)
                                 : inner || style == TABLE_LINES_INNER_HORZ;
            for (int j = c0; j <= c1 && on; ++j)
                t.rowLineWidth[(size_t)i * t.cols + j] = width;
        }
        for (int j = c0; j <= c1 + 1; ++j) {
            const bool edge = j == c0 || j == c1 + 1;
            const bool on = edge ? outer || (j == c0 && style == TABLE_LINES_LEFT) ||
                                       (j == c1 + 1 && style == TABLE_LINES_RIGHT)
                                 : inner || style == TABLE_LINES_INNER_VERT;
            for (int i = r0; i <= r1 && on; ++i)
                t.colLineWidth[(size_t)j * t.rows + i] = width;
        }
        return true;
    });
}
