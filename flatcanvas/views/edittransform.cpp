// The edit view's transforms by typed values: a move by a typed position or displacement, and mirrors in
// the centre lines of the selection's rectangle (a copy left in place while Shift is held). Each is one
// undo group; the view is then invalidated.
#include "dlgeditcmd.h"
#include "edit2dview.h"

void CEdit2DView::OnTrans2DMove() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    CDRect rect = set.GetAllSlctRectOut();
    rect.NormalizeRect();
    CDPoint corner(rect.left, rect.bottom);
    const CDPoint user = PPtoUP(corner);
    CDlgMoveDist dlg(this);
    dlg.m_fX = (float)user.x;
    dlg.m_fY = (float)user.y;
    dlg.m_bRelative = 0;
    if (dlg.DoModal() != IDOK)
        return;
    CDPoint typed(dlg.m_fX, dlg.m_fY), zero(0, 0);
    const CDPoint offset = dlg.m_bRelative == 1 ? UPtoPP(typed) - UPtoPP(zero) : UPtoPP(typed) - corner;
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

void CEdit2DView::MirrorSelection(const CDPoint& a, const CDPoint& b) {
    CEdit2DDoc* doc = GetEditDoc();
    CEleSet& set = doc->m_EleSet;
    const bool keepCopy = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    CMatric m = GetMirrorMatric(a, b);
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

// The axis is given by two points a millimetre apart on the line through the rectangle's centre, so that
// a selection without height or width still has an axis of the asked direction.
void CEdit2DView::OnTrans2DMirrorVert() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    const CDRect r = doc->m_EleSet.GetAllSlctRectOut();
    const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MirrorSelection(mid, CDPoint(mid.x + 1, mid.y));
}

void CEdit2DView::OnTrans2DMirrorHorz() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    const CDRect r = doc->m_EleSet.GetAllSlctRectOut();
    const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MirrorSelection(mid, CDPoint(mid.x, mid.y + 1));
}
