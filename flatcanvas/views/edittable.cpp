// The edit view's table commands: they act on the table under edit (the one the table tool chose) through
// the document's table set, which knows the selected cells. Each change is one undo group opened with the
// view's origin and scale, marks the document modified and redraws the whole view; a command that changes
// nothing leaves the document and the screen alone.
#include "dlgeditcmd.h"
#include "edit2dview.h"
#include "decimalword.h"

// The line style dialog's choices are the table set's line kinds.
namespace {

constexpr bool SameLines(int choice, int lines) { return choice == lines; }
static_assert(SameLines(TABLELINE_ALL, TABLE_LINES_ALL) && SameLines(TABLELINE_OUTER, TABLE_LINES_OUTER) &&
              SameLines(TABLELINE_INNER, TABLE_LINES_INNER) && SameLines(TABLELINE_LEFT, TABLE_LINES_LEFT) &&
              SameLines(TABLELINE_RIGHT, TABLE_LINES_RIGHT) && SameLines(TABLELINE_TOP, TABLE_LINES_TOP) &&
              SameLines(TABLELINE_BOTTOM, TABLE_LINES_BOTTOM) &&
              SameLines(TABLELINE_INNER_HORZ, TABLE_LINES_INNER_HORZ) &&
              SameLines(TABLELINE_INNER_VERT, TABLE_LINES_INNER_VERT));

} // namespace

CTableSet* CEdit2DView::ActiveTableSet() {
    CEdit2DDoc* doc = GetEditDoc();
    CTableSet* tables = doc ? MorGetTableSet(&doc->m_EleSet) : nullptr;
    return tables && tables->IsActive() ? tables : nullptr;
}

void CEdit2DView::RunTableEdit(const std::function<int(CTableSet&)>& edit) {
    CEdit2DDoc* doc = GetEditDoc();
    CTableSet* tables = doc ? MorGetTableSet(&doc->m_EleSet) : nullptr;
    if (!tables)
        return;
    StartUndo();
    const int changed = edit(*tables);
    EndUndo();
    if (!changed)
        return;
    doc->SetModifiedFlag(TRUE);
    Invalidate(TRUE);
}

void CEdit2DView::OnTableCombine() {
    RunTableEdit([](CTableSet& t) { return t.CombineCells(); });
}

void CEdit2DView::OnTableAddHorz() {
    RunTableEdit([](CTableSet& t) { return t.AddOneRow(); });
}

void CEdit2DView::OnTableAddVert() {
    RunTableEdit([](CTableSet& t) { return t.AddOneCol(); });
}

void CEdit2DView::OnTableDelHorz() {
    RunTableEdit([](CTableSet& t) { return t.DelSelectRow(); });
}

void CEdit2DView::OnTableDelVert() {
    RunTableEdit([](CTableSet& t) { return t.DelSelectCol(); });
}

void CEdit2DView::OnTableSplit() {
    if (!ActiveTableSet())
        return;
    CDlgTableSplit dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The rows come from the rows edit (1007), the columns from the columns edit (1009).
    RunTableEdit([&](CTableSet& t) { return t.SplitCells(dlg.m_nRows, dlg.m_nColumns); });
}

void CEdit2DView::OnTableChangeLineStyle() {
    if (!ActiveTableSet())
        return;
    CDlgTableLineStyle dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    RunTableEdit(
        [&](CTableSet& t) { return t.ChangeTableLineStyle(dlg.m_nChoice, DecimalValue(dlg.m_fWidth)); });
}

void CEdit2DView::OnUpdateTableOperator(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ActiveTableSet() != nullptr);
}
