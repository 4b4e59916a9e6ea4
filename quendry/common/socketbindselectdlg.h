// The bind address selection dialog: on a computer with several IPv4 addresses the user picks the one
// the station binds to. The choice goes to g_BindAddress, a station-wide text that is empty at start.
// With one address or none (loopback addresses are not counted) there is nothing to choose: the dialog
// ends at once with 0 and is never shown.
#pragma once

#include "winport.h"

inline constexpr UINT IDD_SOCKET_BIND_SELECT = 138;
inline constexpr UINT IDC_BIND_ADDRESS_LIST = 1034;

// The address chosen for binding (dotted text); empty: none chosen.
extern CString g_BindAddress;

// Registers template 138.
void RegisterSocketBindSelectResources();

class CSocketBindSelectDlg : public CDialog {
public:
    explicit CSocketBindSelectDlg(CWnd* pParent = nullptr);

    CStringArray m_arrAddresses; // the computer's addresses, in the order they were reported
    CString m_strChosen;
    CListBox m_wndList; // 1034, sorted

    // Where the computer's addresses come from.
    using HostAddressesFn = int (*)(CStringArray& addresses, CStringArray& second);
    static HostAddressesFn s_hostAddresses;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()
};
