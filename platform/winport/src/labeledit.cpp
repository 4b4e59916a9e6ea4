// The in-place label edit of list and tree views (see labeledit.h).
#include "labeledit.h"

#include "winport.h"

namespace winport::detail {

BEGIN_MESSAGE_MAP(LabelEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

void LabelEdit::End(bool keep) {
    // Destroying the window, or the end handler itself, can take the focus away and lead back here
    // through OnKillFocus; the flag keeps the handler to one call.
    if (m_ending)
        return;
    m_ending = true;
    CString text;
    GetWindowText(text);
    m_end(keep ? (LPCTSTR)text : nullptr);
    DestroyWindow(); // deletes this
}

void LabelEdit::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_RETURN || nChar == VK_ESCAPE)
        End(nChar == VK_RETURN);
    else
        Default();
}

void LabelEdit::OnKillFocus(CWnd*) {
    // The default handling needs the live window, so it goes before End, which deletes this
    // object.
    Default();
    End(true);
}

UINT LabelEdit::OnGetDlgCode() {
    // Claims Enter and Escape, which a dialog would otherwise use for its default and cancel
    // buttons.
    return (UINT)Default() | DLGC_WANTALLKEYS;
}

LabelEdit* OpenLabelEdit(CWnd* owner, const CRect& rect, const CString& text, LabelEdit::EndHandler end) {
    auto* edit = new LabelEdit(std::move(end));
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, owner, 0)) {
        delete edit;
        return nullptr;
    }
    edit->SetFont(owner->GetFont(), FALSE);
    edit->SetWindowText(text);
    edit->SetSel(0, -1);
    edit->SetFocus();
    return edit;
}

} // namespace winport::detail
