// The edit that list and tree views open over a label being edited in place (EditLabel). Enter or the
// focus leaving ends the edit with the edit's text, Escape without one; the control's end handler runs
// once, then the edit goes away.
#pragma once

#include "winport/controls.h"

#include <functional>

namespace winport::detail {

class LabelEdit : public CEdit {
public:
    // text: what the edit holds, null when the edit was cancelled.
    using EndHandler = std::function<void(LPCTSTR text)>;
    explicit LabelEdit(EndHandler end) : m_end(std::move(end)) {}

    void End(bool keep);

protected:
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT);
    afx_msg void OnKillFocus(CWnd*);
    afx_msg UINT OnGetDlgCode();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    EndHandler m_end;
    bool m_ending = false;
};

// Opens a label edit over rect of owner, holding text with all of it selected and the focus; null when the
// edit could not be made.
LabelEdit* OpenLabelEdit(CWnd* owner, const CRect& rect, const CString& text, LabelEdit::EndHandler end);

} // namespace winport::detail
