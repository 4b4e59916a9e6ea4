// The table's lines and cells, and the table tool's events: moving a row or column line, selecting
// cells, and the keys.
#include "eleset.h"
#include "tableset.h"
#include "undoredo.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Works out where a table's lines stand, finds the cell under a point, mirrors a table, and turns
// mouse and key events into a moved line or a cell selection. Line positions are kept as fractions
// of the table's extent and read through LineAt. A button press chooses between holding a line and
// starting a selection. Mouse moves act on a selection alone, while a held line is written back on
// release, together with its undo step. The selection is stored as it was dragged, and GetSelCells
// puts it in order before it is used.
constexpr int kPickPixels = 3;
// Both are nonzero because m_dragLine uses 0 for no line held.
constexpr int kRowLine = 20, kColLine = 21;

// Line k of n evenly spaced or at its fraction.
double LineAt(const std::vector<double>& at, int k, int n) {
    if (k <= 0)
        return 0;
    if (k >= n)
        return 1;
    return at.size() == (size_t)(n - 1) ? at[(size_t)k - 1] : (double)k / n;
}

// The fractions of every inner line, evenly spaced ones written out.
std::vector<double> AllLines(const std::vector<double>& at, int n) {
    std::vector<double> v;
    for (int k = 1; k < n; ++k)
        v.push_back(LineAt(at, k, n));
    return v;
}

void Redraw(CWnd* view) {
    if (view && view->GetSafeHwnd())
        view->Invalidate();
}

// Reversing and then taking 1 - f keeps the fractions ascending: {0.2, 0.5} becomes {0.5, 0.8}. An
// empty list stays empty, so even spacing stays even.
void MirrorLines(std::vector<double>& at) {
    std::reverse(at.begin(), at.end());
    for (double& f : at)
        f = 1 - f;
}

} // namespace

// ---- Lines and cells ----

double CTableItem::RowY(int i) const { return origin.y + size.cy * LineAt(rowAt, i, rows); }
double CTableItem::ColX(int j) const { return origin.x + size.cx * LineAt(colAt, j, cols); }

// A point on a line belongs to the cell after it. Points outside the table land in the nearest
// edge row or column, so a drag past the border still gives a valid cell. Merges are not looked at
// here.
void CTableItem::CellAt(CDPoint p, int& row, int& col) const {
    row = 0;
    while (row + 1 < rows && p.y >= RowY(row + 1))
        ++row;
    col = 0;
    while (col + 1 < cols && p.x >= ColX(col + 1))
        ++col;
}

bool CTableItem::AreLinesSound(const std::vector<double>& at, int count) {
    if (at.empty())
        return true;
    if (at.size() != (size_t)(count - 1))
        return false;
    // Starting from 0 makes the first fraction greater than 0, and the strict comparison refuses
    // two lines at the same place.
    double before = 0;
    for (double f : at) {
        if (!std::isfinite(f) || !(f > before) || !(f < 1))
            return false;
        before = f;
    }
    return true;
}

namespace {

// The pieces of width table w (lines of `pieces` pieces each) turned end for end: the lines (lines) or
// the pieces along each line.
void MirrorWidths(std::vector<double>& w, int pieces, bool lines) {
    if (w.empty())
        return;
    // The table is flat, line after line, so pieces must not be 0 here. With 2 pieces, {1, 2, 3,
    // 4} becomes {3, 4, 1, 2} when lines are turned and {2, 1, 4, 3} when pieces are.
    const size_t n = (size_t)pieces, count = w.size() / n;
    std::vector<double> out(w.size());
    for (size_t line = 0; line < count; ++line)
        for (size_t k = 0; k < n; ++k)
            out[(lines ? count - 1 - line : line) * n + (lines ? k : n - 1 - k)] = w[line * n + k];
    w = std::move(out);
}

} // namespace

void CTableItem::Mirror(bool acrossX, bool acrossY) {
    if (acrossX) {
        MirrorLines(colAt);
        MirrorWidths(colLineWidth, rows, true);
        MirrorWidths(rowLineWidth, cols, false);
        // make_pair works out both new ends from the old ones before tie assigns them. Swapping
        // the ends keeps c0 <= c1: with 5 columns, a merge over 1..2 becomes 2..3.
        for (CTableMerge& m : merged)
            std::tie(m.c0, m.c1) = std::make_pair(cols - 1 - m.c1, cols - 1 - m.c0);
    }
    if (acrossY) {
        MirrorLines(rowAt);
        MirrorWidths(rowLineWidth, cols, true);
        MirrorWidths(colLineWidth, rows, false);
        for (CTableMerge& m : merged)
            std::tie(m.r0, m.r1) = std::make_pair(rows - 1 - m.r1, rows - 1 - m.r0);
    }
}

// ---- The table under edit ----

void CTableSet::RemoveAll() {
    CSubSetStore::RemoveAll();
    m_active = -1;
    m_isActive = 0;
    m_dragLine = 0;
    m_selecting = false;
    SelectCells(-1, -1, -1, -1);
}

// Changing to another table drops the selection and any held line, since their indexes belong to
// the table left behind. An index without an item leaves no table active and returns 0.
int CTableSet::SetActiveTypeID(int index) {
    if (index != m_active) {
        SelectCells(-1, -1, -1, -1);
        m_dragLine = 0;
        m_selecting = false;
    }
    m_active = GetItem(index) ? index : -1;
    if (m_active < 0)
        m_isActive = 0;
    return m_active >= 0 ? 1 : 0;
}

// The first pair is the cell where the selection began, the second the end that moves. They are
// stored unordered, and a negative first row means no selection.
void CTableSet::SelectCells(int r0, int c0, int r1, int c1) {
    m_sel[0] = r0, m_sel[1] = c0, m_sel[2] = r1, m_sel[3] = c1;
}

// The results may be used only when this returns 1, because the range check comes after they have
// been written.
int CTableSet::GetSelCells(int& r0, int& c0, int& r1, int& c1) const {
    const CTableItem* t = GetItem(m_active);
    if (!t || m_sel[0] < 0)
        return 0;
    r0 = std::min(m_sel[0], m_sel[2]), r1 = std::max(m_sel[0], m_sel[2]);
    c0 = std::min(m_sel[1], m_sel[3]), c1 = std::max(m_sel[1], m_sel[3]);
    // An undo may have given the table back with fewer rows or columns than the selection names.
    if (r1 >= t->rows || c1 >= t->cols)
        return 0;
    t->ExpandToMerges(r0, c0, r1, c1);
    return 1;
}

double CTableSet::HeldLinePlace(const CTableItem& t, double at) const {
    const bool row = m_dragLine == kRowLine;
    const double before = row ? t.RowY(m_line - 1) : t.ColX(m_line - 1);
    const double after = row ? t.RowY(m_line + 1) : t.ColX(m_line + 1);
    // A line keeps a little room from its neighbours so that no cell shrinks to nothing.
    const double room = std::min((after - before) / 2, std::max((after - before) * 0.01, 1e-3));
    // Capping the room at half the gap keeps the lower bound from passing the upper one, which
    // std::clamp requires. A gap of 100 leaves a room of 1; a gap of 0.001 leaves 0.0005, so both
    // bounds meet in the middle.
    return std::clamp(at, before + room, after - room);
}

int CTableSet::OnLButtonDown(CWnd* view, CDrawOutput* output, UINT, CDPoint* point, int page) {
    CTableItem* t = GetItem(m_active);
    m_dragLine = 0;
    m_selecting = false;
    if (!point || !t || t->page != page)
        return 0;
    // The pick distance is given in pixels and converted to page units, so it feels the same at
    // any zoom. Without a converter it is 0.5 page units.
    const double tolerance = output ? output->CPtoPP(kPickPixels) : 0.5;
    CDRect r = t->GetRect();
    r.InflateRect(tolerance, tolerance);
    if (!r.PtInRect(*point))
        return 0;
    // Inner lines alone are tried, so the outer border cannot be dragged. Row lines come first and
    // the first hit ends the search, so a row line wins where two lines cross.
    for (int i = 1; i < t->rows && !m_dragLine; ++i)
        if (std::fabs(point->y - t->RowY(i)) < tolerance)
            m_dragLine = kRowLine, m_line = i;
    for (int j = 1; j < t->cols && !m_dragLine; ++j)
        if (std::fabs(point->x - t->ColX(j)) < tolerance)
            m_dragLine = kColLine, m_line = j;
    // Taking hold of a line leaves the present cell selection as it was.
    if (m_dragLine)
        return 1;
    int row, col;
    t->CellAt(*point, row, col);
    SelectCells(row, col, row, col);
    m_selecting = true;
    Redraw(view);
    return 1;
}

int CTableSet::OnMouseMove(CWnd* view, CDrawOutput*, UINT flags, CDPoint* point, int) {
    CTableItem* t = GetItem(m_active);
    if (!point || !t || !m_selecting || !(flags & MK_LBUTTON))
        return 0;
    int row, col;
    t->CellAt(*point, row, col);
    // Moves inside the same cell cause no redraw.
    if (row == m_sel[2] && col == m_sel[3])
        return 0;
    SelectCells(m_sel[0], m_sel[1], row, col);
    Redraw(view);
    return 1;
}

int CTableSet::OnLButtonUp(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page) {
    CTableItem* t = GetItem(m_active);
    if (m_selecting) {
        // The flags of a button release no longer include the left button, so it is added to let
        // OnMouseMove take the last point.
        OnMouseMove(view, output, flags | MK_LBUTTON, point, page);
        m_selecting = false;
        return 1;
    }
    if (!m_dragLine)
        return 0;
    const int kind = m_dragLine;
    m_dragLine = 0;
    if (!point || !t)
        return 1;
    const bool row = kind == kRowLine;
    const double place = HeldLinePlace(*t, row ? point->y : point->x);
    const double extent = row ? t->size.cy : t->size.cx;
    if (!(extent > 0))
        return 1;
    // Evenly spaced lines have no stored fractions, so all are written out before one can change:
    // 3 rows give {1/3, 2/3}.
    std::vector<double> lines = AllLines(row ? t->rowAt : t->colAt, row ? t->rows : t->cols);
    const double fraction = (place - (row ? t->origin.y : t->origin.x)) / extent;
    // The shift is compared in page units, so a press and release without a real move leaves no
    // undo step.
    if (std::fabs(fraction - lines[(size_t)m_line - 1]) * extent < 1e-9)
        return 1;
    // The old contents kept for undo, then the line moved.
    const int id = m_pEleSet ? m_pEleSet->GetEleIDbyTypeID(ELESET_TABLE, m_active) : -1;
    CUndoRedo* undo = m_pEleSet && id >= 0 ? m_pEleSet->GetUndoRedo() : nullptr;
    // The copy must be taken before the new fractions are written, or undo would bring back the
    // moved line.
    const int backup = undo ? Duplicate(m_active) : -1;
    // Duplicate adds to the store, so the pointer is fetched again before it is written through.
    t = GetItem(m_active);
    lines[(size_t)m_line - 1] = fraction;
    (row ? t->rowAt : t->colAt) = lines;
    if (undo && backup >= 0) {
        CDPoint origin = output ? output->GetClientOrg() : CDPoint(0, 0);
        undo->StartANewUndo(origin, output ? output->GetShowScale() : 1.0);
        undo->AddExchangeUndo(id, backup);
        undo->EndANewUndo();
    }
    if (id >= 0)
        m_pEleSet->RecalcElePaths(id); // the moved line's paths follow it
    if (view && view->GetSafeHwnd())
        view->Invalidate();
    return 1;
}

int CTableSet::OnKeyDown(CWnd* view, CDrawOutput*, UINT key, UINT, UINT, int page) {
    CTableItem* t = GetItem(m_active);
    int r0, c0, r1, c1;
    if (!t || t->page != page || !GetSelCells(r0, c0, r1, c1))
        return 0;
    if (key == VK_ESCAPE) {
        SelectCells(-1, -1, -1, -1);
        Redraw(view);
        return 1;
    }
    int dr = 0, dc = 0;
    switch (key) {
    case VK_LEFT: dc = -1; break;
    case VK_RIGHT: dc = 1; break;
    case VK_UP: dr = -1; break;
    case VK_DOWN: dr = 1; break;
    default: return 0;
    }
    // The step starts from the moving end of the selection, not from the ordered range, and is
    // held inside the table. From a drag (1,1) to (3,2), Right gives the single cell (3,3) if that
    // column exists.
    const int row = std::clamp(m_sel[2] + dr, 0, t->rows - 1), col = std::clamp(m_sel[3] + dc, 0, t->cols - 1);
    // A single cell at the table's edge has nowhere to go, so the key is reported as unused. A
    // wider selection there still shrinks to one cell.
    if (r0 == r1 && c0 == c1 && row == m_sel[2] && col == m_sel[3])
        return 0;
    SelectCells(row, col, row, col);
    Redraw(view);
    return 1;
}

int CTableSet::DrawSelCells(CDC* dc, CDrawOutput* output, int page) {
    const CTableItem* t = GetItem(m_active);
    int r0, c0, r1, c1;
    if (!dc || !output || !t || t->page != page || !GetSelCells(r0, c0, r1, c1))
        return 0;
    const CPoint a = output->PPtoCP(CDPoint(t->ColX(c0), t->RowY(r0)));
    // The far edge is the line after the last cell, hence the + 1. For the last row or column
    // LineAt returns 1 there, which is the table's border.
    const CPoint b = output->PPtoCP(CDPoint(t->ColX(c1 + 1), t->RowY(r1 + 1)));
    CRect r(a, b);
    r.NormalizeRect();
    // Inverting the same rectangle a second time restores the picture.
    dc->InvertRect(&r);
    return 1;
}
