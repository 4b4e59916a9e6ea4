// The table set: ruled tables of equal rows and columns.
#pragma once

#include "drect.h"
#include "recordkeep_api.h"
#include "subsetstore.h"
#include "ringarray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class CDrawOutput;
class CEleSet;
class CWnd;

#pragma pack(push, 1)
// A block of merged cells, rows r0 to r1 and columns c0 to c1 (as the body stores it).
struct CTableMerge {
    int32_t r0, c0, r1, c1;
};
#pragma pack(pop)
static_assert(sizeof(CTableMerge) == 16 && offsetof(CTableMerge, r1) == 8);

// The lines of the chosen cells that ChangeTableLineStyle gives its width ("top" the side of smaller y).
enum TableLines {
    TABLE_LINES_ALL = 0,
    TABLE_LINES_OUTER = 1,
    TABLE_LINES_INNER = 2,
    TABLE_LINES_LEFT = 3,
    TABLE_LINES_RIGHT = 4,
    TABLE_LINES_TOP = 5,
    TABLE_LINES_BOTTOM = 6,
    TABLE_LINES_INNER_HORZ = 7,
    TABLE_LINES_INNER_VERT = 8,
};

struct RECORDKEEP_API CTableItem {
    int page = 0;
    CDPoint origin;          // the corner of smaller x and y, mm
    CDSize size;             // width and height of the whole table, mm
    int rows = 1, cols = 1;  // at least 1 each
    double lineWidth = 0;    // mm
    // The inner row lines and column lines as fractions of the height and width (each above the one
    // before, inside 0 to 1; rows - 1 and cols - 1 of them); both empty for evenly spaced lines.
    std::vector<double> rowAt, colAt;
    // Merged blocks of more than one cell, inside the table and not overlapping.
    std::vector<CTableMerge> merged;
    // The width (mm) of each piece of line between two crossings; both empty when every piece has
    // lineWidth. Row line i (0 .. rows) beside column j at [i * cols + j]; column line j (0 .. cols)
    // beside row i at [j * rows + i].
    std::vector<double> rowLineWidth, colLineWidth;
    CDRect GetRect() const { return CDRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy); }
    // Row line i (0 the edge of smaller y, rows the other edge) and column line j, in page mm.
    double RowY(int i) const;
    double ColX(int j) const;
    // The cell under the point, each index held to the table.
    void CellAt(CDPoint point, int& row, int& col) const;
    // Whether the fractions are a set of lines a table can take (what a body may hold).
    static bool AreLinesSound(const std::vector<double>& at, int count);
    // The lines turned end for end (the table mirrored across its middle).
    void Mirror(bool acrossX, bool acrossY);
    // The outer frame as one closed ring, then the inner row lines and column lines as open rings, each
    // broken where it runs inside a merged block.
    void GetRings(CRingArray& out) const;
    // The block grown until every merged block it touches lies wholly inside it.
    void ExpandToMerges(int& r0, int& c0, int& r1, int& c1) const;
    // Whether the merged blocks and line widths are ones a table can take (what a body may hold).
    bool AreCellsSound() const;
    // Width of the piece of row line (rowLine) or column line number line beside cell row or column cell.
    double PieceWidth(bool rowLine, int line, int cell) const;
};

class RECORDKEEP_API CTableSet : public CSubSetStore<CTableItem> {
public:
    // A table at origin of the given size; rows and columns below 1 become 1, a negative extent is
    // turned so that origin stays the corner of smaller x and y. Returns the new index.
    int AddAnTable(CDPoint origin, CDSize size, int rows, int cols, double lineWidth, int page);
    int Duplicate(int index);
    explicit CTableSet(CEleSet* owner = nullptr) : m_pEleSet(owner) {}
    // Empties the set and forgets the table under edit.
    void RemoveAll();

    // ---- The table under edit and the table tool's events ----
    //
    // The events go to the table chosen by SetActiveTypeID, on its page; point is in page mm. A press
    // within 3 pixels of an inner row line or column line takes that line; dragging moves it, held
    // between its neighbours (a line never passes another), and the release puts it there: recorded as
    // an exchange of the element's contents in the owner's undo journal (in the caller's group, or in
    // one of its own), and the view is redrawn. A press elsewhere in the table selects the cell under
    // it; dragging selects the block of cells from it to the pointer. Keys: the arrows move a one-cell
    // selection by a cell, Escape drops it. A changed selection redraws the view (its paint shows the
    // selected cells, DrawSelCells). 1 when the event was used.
    int OnLButtonDown(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    int OnLButtonUp(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    int OnMouseMove(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    int OnKeyDown(CWnd* view, CDrawOutput* output, UINT key, UINT repeat, UINT flags, int page);
    // The table the events go to; 0 (and none) for an index the set does not hold.
    int SetActiveTypeID(int index);
    int GetActiveTypeID() const { return m_active; }
    // The active flag: set while a table is being edited (only with a table chosen).
    void SetActive(int on) { m_isActive = on && m_active >= 0 ? 1 : 0; }
    int IsActive() const { return m_isActive; }
    // The selected block of cells, rows r0 to r1 and columns c0 to c1, grown over the merged blocks it
    // touches; 0 without a selection.
    int GetSelCells(int& r0, int& c0, int& r1, int& c1) const;

    // The selected cells of the table under edit inverted on dc (client pixels of output), when that table
    // is on page; drawing it twice takes it away. 1 when something was drawn.
    int DrawSelCells(CDC* dc, CDrawOutput* output, int page);

    // ---- Editing the table under edit (while it is active) ----
    //
    // Each answers 1 when the table changed, recorded as an exchange of the element's contents in the
    // owner's undo journal (in the caller's group, or in one of its own); 0 when nothing changed.
    // The selected block becomes one merged cell (a block of more than one cell).
    int CombineCells();
    // The selected block (one cell or merged block) split into rows x cols equal cells: lines that are
    // missing are added across the whole table, and the cells they cross outside the block are merged
    // so that they look as before. Counts from 1 to TABLE_MAX_SPLIT; the selection stays on the block.
    int SplitCells(int rows, int cols);
    static constexpr int TABLE_MAX_SPLIT = 100;
    // A row (column) as high (wide) as the last selected one added after it, or after the last row
    // (column) without a selection; the table grows by it.
    int AddOneRow();
    int AddOneCol();
    // The selected rows (columns) taken out and the table shrunk by them; never the last one.
    int DelSelectRow();
    int DelSelectCol();
    // The lines of the selected block that style (TableLines) names get width (mm, not negative).
    int ChangeTableLineStyle(int style, double width);

private:
    // The place of a dragged line, held between its neighbours.
    double HeldLinePlace(const CTableItem& t, double at) const;
    void SelectCells(int r0, int c0, int r1, int c1);
    // Runs change on a copy of the active table; when it answers true the copy replaces the table and
    // the change is recorded for undo. 1 when changed.
    template <class Change> int EditActive(Change change);
    int AddLine(bool row);
    int DelLines(bool row);
    CEleSet* m_pEleSet;
    int m_active = -1;
    int m_isActive = 0;
    int m_sel[4] = {-1, -1, -1, -1}; // anchor row, column, then the other corner
    int m_dragLine = 0;              // 0 none, 20 a row line, 21 a column line (the hit codes)
    int m_line = 0;                  // its number, 1 .. rows - 1 or cols - 1
    bool m_selecting = false;
};
