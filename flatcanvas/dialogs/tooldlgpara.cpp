// The record mechanism of the tool dialogs (tooldlgpara.h).
#include "tooldlgpara.h"

#include "dlgpararecord.h"
#include "stepword.h"

#include <cstring>

namespace flatcanvas {

// The tool dialogs keep their records through the shared UI's one record reader and writer.
BOOL ReadDlgParaRecord(WORD id, void* record, WORD size) {
    return sharedui::ReadDlgParaRecord(id, record, size);
}

BOOL WriteDlgParaRecord(WORD id, const void* record, WORD size) {
    return sharedui::WriteDlgParaRecord(id, record, size);
}

void TextToField(char (&field)[DLGPARA_TEXT_SIZE], const CString& text) {
    winport::AcpCopyToField(field, sizeof field, text);
}

CString FieldToText(const char (&field)[DLGPARA_TEXT_SIZE]) {
    const void* end = memchr(field, 0, sizeof field);
    // A text that fills the field to its last byte leaves no zero to find, so the length then
    // stops at the field size and never runs into the bytes behind it.
    const int length = end ? (int)((const char*)end - field) : DLGPARA_TEXT_SIZE;
    return CString(field, length);
}

BOOL EndedWithOk(const CDialog& dlg) {
    return dlg.HasEnded() && dlg.m_nModalResult == IDOK;
}

BOOL EndOkExchange(CDialog& dlg) {
    // The qualified name calls the base class's OnOK directly, so a tool dialog can call this from
    // its own OnOK override without recursing.
    dlg.CDialog::OnOK();
    return EndedWithOk(dlg);
}

BOOL StepIntSpin(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, int& value, const int* lowerBound) {
    *pResult = 0;
    // The exchange comes first so that the step starts from what the user has typed, which
    // requires value to be a member that the dialog's DoDataExchange fills.
    if (!dlg.UpdateData(TRUE))
        return FALSE;
    value = SpinWithin(value, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    if (lowerBound && value < *lowerBound)
        value = *lowerBound;
    dlg.UpdateData(FALSE);
    return TRUE;
}

CRect ControlRect(const CWnd& dlg, int id) {
    CRect rect(0, 0, 0, 0);
    // A control that is missing leaves the rectangle empty at the origin, and LabelPoint then
    // yields (0, 0).
    if (CWnd* item = dlg.GetDlgItem(id)) {
        item->GetWindowRect(&rect);
        dlg.ScreenToClient(&rect);
    }
    return rect;
}

CPoint LabelPoint(const CWnd& dlg, int id) {
    const CRect rect = ControlRect(dlg, id);
    return CPoint(rect.left, (rect.top + rect.bottom) / 2);
}

void DrawPictureFrame(CDC* pDC, const CRect& item, BOOL current) {
    constexpr COLORREF dark = RGB(64, 64, 64);
    constexpr COLORREF light = RGB(192, 192, 192);
    // Draw3dRect takes the top left colour first, so swapping the two greys turns a raised frame
    // into a sunken one.
    pDC->Draw3dRect(&item, current ? dark : light, current ? light : dark);
}

void DrawPictureFocus(CDC* pDC, const CRect& item, UINT itemState) {
    if (!(itemState & ODS_FOCUS))
        return;
    CRect inner = item;
    inner.DeflateRect(2, 2);
    // The pen object also selects the null brush, so Rectangle leaves the picture inside visible;
    // its destructor restores the DC when the function returns.
    SketchPen pen(pDC, PS_DOT, RGB(0, 0, 0));
    pDC->Rectangle(&inner);
}

} // namespace flatcanvas
