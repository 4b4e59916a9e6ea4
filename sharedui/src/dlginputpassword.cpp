// The settings password dialog and the pop-up choice list (dlginputpassword.h).
#include "dlginputpassword.h"

#include "folders.h"
#include "shareduibase.h"
#include "smalldialogtemplates.h"

#include <algorithm>

namespace {

// Stands for a key that is missing: no INI text can hold it.
constexpr const char* kMissing = "\x01";

// The text of a key, or FALSE when the key is missing.
BOOL ReadIniKey(const CString& file, const char* section, const char* key, CString& text) {
    // GetPrivateProfileString cuts a text that does not fit and still ends it with a zero, so at
    // most PASSWORD_MAX characters are read.
    char buffer[PASSWORD_MAX + 1] = {};
    GetPrivateProfileString(section, key, kMissing, buffer, sizeof buffer, file);
    text = buffer;
    // The marker comes back only as the default, so a key that is present but empty still returns
    // TRUE, with an empty text.
    if (text == kMissing) {
        text.Empty();
        return FALSE;
    }
    return TRUE;
}

} // namespace

// A master password that is present but empty counts as none, so FALSE covers both a missing key
// and a blank one.
BOOL GetMasterPassword(CString& password) {
    return ReadIniKey(sharedui::ProgramFile(MASTER_PASSWORD_FILE), MASTER_PASSWORD_SECTION,
                      MASTER_PASSWORD_KEY, password) &&
           !password.IsEmpty();
}

// Either password is enough: the master is tried first, and the stored one is read only when the
// master is absent or differs. Both comparisons are case-sensitive.
BOOL IsSettingsPassword(const CString& text) {
    CString master, stored;
    if (GetMasterPassword(master) && text == master)
        return TRUE;
    CString ini = "baseset.ini";
    GetINIFileName(ini);
    return ReadIniKey(ini, "USERPARA", "PASSWORD", stored) && text == stored;
}

// ---- password dialog

IMPLEMENT_DYNAMIC(CDlgInputPassword, CDialog)

CDlgInputPassword::CDlgInputPassword(CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), IDD_INPUT_PASSWORD), pParent) {}

void CDlgInputPassword::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
}

// CDialog::OnOK is not called, because it would close the dialog whatever was typed. A wrong text
// simply leaves the dialog open for another try.
void CDlgInputPassword::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (IsSettingsPassword(m_strPassword))
        EndDialog(IDOK);
}

// ---- pop-up list

IMPLEMENT_DYNAMIC(CPopupListBox, CListBox)

BEGIN_MESSAGE_MAP(CPopupListBox, CListBox)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CPopupListBox::OnLButtonUp(UINT nFlags, CPoint point) {
    // The base class handles the release first, so that GetCurSel below sees the line the click
    // settled on.
    CListBox::OnLButtonUp(nFlags, point);
    const int selected = GetCurSel();
    m_nValue = selected >= 0 ? (int)GetItemData(selected) : -1;
    // SendMessage runs the dialog's OK handling before it returns, so m_nValue has to be set by
    // now.
    if (CWnd* dialog = GetParent())
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

IMPLEMENT_DYNAMIC(CDlgPopupList, CDialog)

CDlgPopupList::CDlgPopupList(CWnd* pParent)
    : CDialog((sharedui::RegisterSmallDialogTemplates(), IDD_POPUP_LIST), pParent) {}

void CDlgPopupList::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POPUP_LIST, m_list);
}

BOOL CDlgPopupList::OnInitDialog() {
    CDialog::OnInitDialog();
    // A text the owner gave no value for can be chosen but reads as nothing chosen.
    for (int i = 0; i < (int)m_texts.GetSize(); ++i) {
        // AddString returns the line where the text landed, which differs from i if the list
        // sorts, so the value is attached to that line.
        const int item = m_list.AddString(m_texts[i]);
        m_list.SetItemData(item, i < (int)m_values.GetSize() ? (DWORD_PTR)m_values[i] : (DWORD_PTR)-1);
    }
    int width = 0;
    {
        // A fresh DC holds the system font, so the dialog's own font is selected to get the widths
        // really drawn. The old font must be put back before the DC is released at the end of the
        // block.
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetFont());
        for (int i = 0; i < (int)m_texts.GetSize(); ++i)
            width = std::max(width, (int)dc.GetTextExtent(m_texts[i]).cx);
        dc.SelectObject(old);
    }
    CRect items(0, 0, 0, 0);
    for (int i = 0; i < m_list.GetCount(); ++i) {
        CRect item;
        m_list.GetItemRect(i, item);
        items.UnionRect(items, item);
    }
    // With a widest text of 60 and three lines of 13 pixels, the list becomes 68 by 47 and the
    // dialog 76 by 55.
    m_list.MoveWindow(0, 0, width + 8, items.Height() + 8);
    MoveWindow(m_ptPos.x, m_ptPos.y, width + 16, items.Height() + 16);
    return TRUE;
}
