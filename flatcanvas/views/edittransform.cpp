// The edit view's transforms by typed values: a move by a typed position or displacement, and mirrors in
// the centre lines of the selection's extent (a copy left in place while Shift is held). Each is one
// undo group; the view is then invalidated.
#include "dlgeditcmd.h"
#include "decimalword.h"
#include "edit2dview.h"

BOOL CEdit2DView::AskMoveOffset(CDRect rect, bool clearRelative, CDPoint& offset) {
    rect.NormalizeRect();
    CDPoint corner(rect.left, rect.bottom);
    const CDPoint user = PPtoUP(corner);
    CDlgMoveDist dlg(this);
    dlg.m_fX = (float)user.x;
    dlg.m_fY = (float)user.y;
    if (clearRelative)
        dlg.m_bRelative = 0;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The typed pair enters the drawing as the decimals typed, not as the floats the dialog keeps.
    CDPoint typed(DecimalValue(dlg.m_fX), DecimalValue(dlg.m_fY)), zero(0, 0);
    // Relative: the typed pair is a displacement along the user axes; else the corner's new place.
    offset = dlg.m_bRelative == 1 ? UPtoPP(typed) - UPtoPP(zero) : UPtoPP(typed) - corner;
    return TRUE;
}

void CEdit2DView::OnTrans2DMove() {
    CEdit2DDoc* doc = GetEditDoc();
    CDPoint offset;
    if (!doc || !AskMoveOffset(doc->m_EleSet.GetAllSlctExtent(), true, offset))
        return;
    CEleSet& set = doc->m_EleSet;
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int id = set.GetSelEleID(i);
        doc->m_UndoRedo.AddMoveUndo(id, offset.x, offset.y);
        set.MoveEle(id, offset);
    }
    EndUndo();
    if (m_hWnd)
        Invalidate(TRUE);
}

// The axis is given by two points a millimetre apart on the line through the rectangle's centre, so that
// a selection without height or width still has an axis of the asked direction.
void CEdit2DView::MirrorSelection(bool topToBottom) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    const bool keepCopy = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const CDRect r = set.GetAllSlctExtent();
    const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    CMatric m = GetMirrorMatric(mid, topToBottom ? CDPoint(mid.x + 1, mid.y) : CDPoint(mid.x, mid.y + 1));
    const int page = GetCurrPage();
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    for (int i = 0; i < set.GetSelEleNumbers(); ++i) {
        const int id = set.GetSelEleID(i);
        if (keepCopy) {
            const int copy = set.CopyEleToDest(&set, id, page, 1);
            if (copy >= 0)
                doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, copy, page);
        }
        set.Trans2DimEle(&m, id);
    }
    EndUndo();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CEdit2DView::OnTrans2DMirrorVert() {
    MirrorSelection(true);
}

void CEdit2DView::OnTrans2DMirrorHorz() {
    MirrorSelection(false);
}
