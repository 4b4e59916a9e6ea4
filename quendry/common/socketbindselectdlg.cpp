/*
 * Lets the user choose one of the computer's addresses and leaves it in g_BindAddress.
 * OnInitDialog fills the list through s_hostAddresses, or ends the dialog when there is nothing to
 * choose between. The current pick is kept in m_strChosen, and only OnOK copies it to
 * g_BindAddress, so cancelling leaves the earlier address in force.
 */
#include "common/socketbindselectdlg.h"

#include "netcncdriver/netcnconnector.h"

CString g_BindAddress;

void RegisterSocketBindSelectResources() {
    winport::DialogTemplate t;
    t.id = IDD_SOCKET_BIND_SELECT;
    t.caption = "Multihome Selection";
    t.cx = 143;
    t.cy = 140;
    t.items = {
        {-1, "Static", "Select only one IP for binding", 0, 7, 7, 129, 8},
        {(int)IDC_BIND_ADDRESS_LIST, "ListBox", "",
         WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 7, 18, 129, 96},
        {IDOK, "Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 21, 119, 50, 14},
        {IDCANCEL, "Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 79, 119, 50, 14},
    };
    winport::RegisterDialogTemplate(t);
}

CSocketBindSelectDlg::HostAddressesFn CSocketBindSelectDlg::s_hostAddresses =
    &CNetCNConnector::GetHostAddresses;

BEGIN_MESSAGE_MAP(CSocketBindSelectDlg, CDialog)
ON_LBN_SELCHANGE(IDC_BIND_ADDRESS_LIST, &CSocketBindSelectDlg::OnSelChange)
END_MESSAGE_MAP()

CSocketBindSelectDlg::CSocketBindSelectDlg(CWnd* pParent) : CDialog(IDD_SOCKET_BIND_SELECT, pParent) {
    // The base class gets only the template's number, so the template has to be registered before
    // the dialog is created from it.
    RegisterSocketBindSelectResources();
}

void CSocketBindSelectDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BIND_ADDRESS_LIST, m_wndList);
}

BOOL CSocketBindSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CStringArray found, second;
    if (s_hostAddresses)
        s_hostAddresses(found, second);
    m_arrAddresses.Append(found);
    if (m_arrAddresses.GetSize() > 1) {
        m_strChosen = m_arrAddresses[0];
        for (INT_PTR i = 0; i < m_arrAddresses.GetSize(); ++i)
            m_wndList.AddString(m_arrAddresses[i]);
        // OK without a pick takes the first address reported: its line, wherever the sorting put it, is
        // shown chosen from the start.
        m_wndList.SetCurSel(m_wndList.FindStringExact(-1, m_strChosen));
        ShowWindow(SW_SHOW);
    } else {
        // With a single address m_strChosen stays empty and g_BindAddress is not set; the address
        // is found only in m_arrAddresses.
        EndDialog(0);
    }
    return TRUE;
}

void CSocketBindSelectDlg::OnSelChange() {
    const int index = m_wndList.GetCurSel();
    // The list is sorted, so its index need not match m_arrAddresses and the text is read from the
    // list. Without a selection the index is -1 and the earlier choice stays.
    if (index >= 0)
        m_wndList.GetText(index, m_strChosen);
}

void CSocketBindSelectDlg::OnOK() {
    const int index = m_wndList.GetCurSel();
    if (index >= 0)
        m_wndList.GetText(index, m_strChosen);
    g_BindAddress = m_strChosen;
    EndDialog(IDOK);
}

void CSocketBindSelectDlg::OnCancel() {
    m_strChosen.Empty();
    EndDialog(IDCANCEL);
}
