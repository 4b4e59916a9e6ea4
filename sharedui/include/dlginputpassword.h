// The settings password dialog and the pop-up choice list.
//
// Writing device parameters into a controller is reserved to users who know the settings password: the
// text of key "PASSWORD" of section "USERPARA" in "baseset.ini" (language folder), or the master
// password. The master password is a setting of the installation, key MASTER_PASSWORD_KEY of section
// MASTER_PASSWORD_SECTION in MASTER_PASSWORD_FILE beside the program, written by the installer (it holds
// 46803); it is read in GetMasterPassword only. Without that setting there is no master password, and
// without a stored password only the master password opens the dialog. Texts compare byte for byte.
//
// The pop-up list is a borderless list under a button: its owner fills the texts, their values and the
// screen position; a release of the left button in the list ends it with IDOK and the chosen value.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

#define IDD_INPUT_PASSWORD 1242
#define IDC_PASSWORD_EDIT 1375
#define IDD_POPUP_LIST 1224
#define IDC_POPUP_LIST 1296

inline constexpr const char* MASTER_PASSWORD_FILE = "install.ini";
inline constexpr const char* MASTER_PASSWORD_SECTION = "USERPARA";
inline constexpr const char* MASTER_PASSWORD_KEY = "MASTERPASSWORD";
// Characters of a stored password that are read.
inline constexpr int PASSWORD_MAX = 255;

// The master password of the installation; FALSE (text empty) when it is not set.
SHAREDUI_API BOOL GetMasterPassword(CString& password);
// Whether the text opens the settings: the master password or the stored one.
SHAREDUI_API BOOL IsSettingsPassword(const CString& text);

class SHAREDUI_API CDlgInputPassword : public CDialog {
    DECLARE_DYNAMIC(CDlgInputPassword)
public:
    explicit CDlgInputPassword(CWnd* pParent = nullptr);
    CString m_strPassword; // edit IDC_PASSWORD_EDIT

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Ends with IDOK only for a valid password; otherwise the dialog stays, without a message.
    void OnOK() override;
};

// The list of the pop-up: keeps the value of the item chosen by the release of the left button (-1 when
// none is selected) and ends its dialog with IDOK.
class SHAREDUI_API CPopupListBox : public CListBox {
    DECLARE_DYNAMIC(CPopupListBox)
public:
    int m_nValue = -1;

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgPopupList : public CDialog {
    DECLARE_DYNAMIC(CDlgPopupList)
public:
    explicit CDlgPopupList(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    CStringArray m_texts; // entries, in order
    CWordArray m_values;  // the item value of each entry
    CPoint m_ptPos;       // screen position of the upper left corner
    CPopupListBox m_list; // IDC_POPUP_LIST

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
