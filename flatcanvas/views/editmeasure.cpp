// The edit view's measure box and sending an outline to a symbol library.
//
// Measure box: the border record of the first selected element (the element set keeps it and draws it).
// The dialog's edits give the distances left (1561), right (1563), top (1560) and bottom (1562); "all
// round" gives every side the top one (the only edit the dialog then leaves open), "bottom as top" and
// "right as left" each copy one side, both when both are ticked. The box is
// part of the drawing, so the command marks the document modified; it is not an undo step.
//
// Symbol library: the outline of the element last found under the cursor goes into the chosen library at
// the chosen position (from 1), replacing the symbol there when asked.
#include "dlgmeasurebox.h"
#include "decimalword.h"
#include "dlgsendtosymbol.h"
#include "edit2dview.h"
#include "shapelibrary.h"
#include "xorclientdc.h"

#include <algorithm>

void CEdit2DView::OnMeasureAddBox() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || doc->m_EleSet.GetSelEleNumbers() == 0)
        return;
    CEleSet& set = doc->m_EleSet;
    const int id = set.GetSelEleID(0);
    tagELEBORDERPARA border{};
    set.GetEleBorderPara(id, border);

    CDlgMeasureBox dlg(this);
    if (border.bOn) {
        dlg.m_fLeft = (float)border.fDist[0];
        dlg.m_fRight = (float)border.fDist[1];
        dlg.m_fTop = (float)border.fDist[2];
        dlg.m_fBottom = (float)border.fDist[3];
        dlg.m_nColor = border.nColor;
    }
    if (dlg.DoModal() != IDOK)
        return;

    XorClientDC dc(this);
    CDRect visible = GetClientPageRect();
    const int page = GetCurrPage();
    if (dc.get() && border.bOn)
        set.DrawMeasureBox(dc.get(), &m_DrawOutput, visible, id);
    if (dc.get())
        set.DrawSlctFlag(dc.get(), &m_DrawOutput, visible, page);

    double left = DecimalValue(dlg.m_fLeft), right = DecimalValue(dlg.m_fRight),
           top = DecimalValue(dlg.m_fTop),
           bottom = DecimalValue(dlg.m_fBottom); // the decimals typed
    if (dlg.m_bAllRound) {
        // With "all round" the top edit is the only one the dialog leaves open.
        left = right = bottom = top;
    } else {
        // The two copies are independent choices of the dialog: both may be ticked at once.
        if (dlg.m_bBottomAsTop)
            bottom = top;
        if (dlg.m_bRightAsLeft)
            right = left;
    }
    border.bOn = dlg.m_nMode == 0 ? 1 : 0;
    border.nColor = dlg.m_nColor;
    border.fDist[0] = left;
    border.fDist[1] = right;
    border.fDist[2] = top;
    border.fDist[3] = bottom;
    set.SetEleBorderPara(id, border);
    doc->SetModifiedFlag(TRUE);

    if (dc.get() && border.bOn)
        set.DrawMeasureBox(dc.get(), &m_DrawOutput, visible, id);
    if (dc.get())
        set.DrawSlctFlag(dc.get(), &m_DrawOutput, visible, page);
}

void CEdit2DView::OnEditSendtoSymbol() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc || m_nCursorEleID < 0)
        return;
    CDlgSendToSymbol dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The element may have gone (undo, deletion) since the cursor was over it.
    CEleSet& set = doc->m_EleSet;
    CRingArray rings;
    if (!set.IsEleValid(m_nCursorEleID) || !set.GetRealPureGraphRing(rings, m_nCursorEleID) ||
        rings.GetRingNumbers() == 0) {
        AfxMessageBox(
            "Nothing was sent to the symbol library: the element chosen is no longer in the drawing, "
            "or has no outline.",
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The box names the library and what is done to it; the symbol to replace was fixed when OK was
    // pressed, and is replaced only while the library still lists it there.
    const bool replace = dlg.m_nMode == SYMBOL_MODE_REPLACE;
    const int position = std::max(dlg.m_nPosition, SYMBOL_POSITION_MIN) - 1;
    CString what;
    if (replace)
        what.Format("The shape replaces symbol %d.", dlg.m_chosen.position + 1);
    else
        what.Format("The shape is inserted as symbol %d.", position + 1);
    AfxMessageBox(dlg.m_strPath + "\n" + what, MB_OK);
    const int done = replace ? ReplaceSymbolManage(dlg.m_strPath, dlg.m_chosen, rings)
                             : InsertNewSymbolManage(dlg.m_strPath, position, rings);
    if (done == 1)
        return;
    CString told;
    tagSymbolManageHead head{};
    if (!replace && GetSymbolManageHead(dlg.m_strPath, head) && head.nCount >= SYMBOLLIB_MAX_SYMBOLS)
        told.Format("The shape was not sent to %s: the library holds %d symbols, as many as a library can.",
                    (LPCTSTR)dlg.m_strPath, SYMBOLLIB_MAX_SYMBOLS);
    else if (done == SYMBOL_NOT_LISTED)
        told.Format("Symbol %d of %s was not replaced: another program changed the library since it was "
                    "chosen, and that place now holds another symbol or none. The library is as the other "
                    "program left it; choose the symbol again.",
                    dlg.m_chosen.position + 1, (LPCTSTR)dlg.m_strPath);
    else
        told.Format(
            "The shape was not sent to %s: the library could not be read or written. It is as it was.",
            (LPCTSTR)dlg.m_strPath);
    AfxMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
}
