/*
 * Four modal-style dialog classes whose exchanges carry values between member fields and controls.
 * The caller sets the fields first; the opening exchange shows them, and a saving exchange, as on
 * OK, writes the user's input back.
 */
#include "hostdialogs.h"

#include "hostlinkres.h"

IMPLEMENT_DYNAMIC(CDlgCoordinate, CDlgUnit)
IMPLEMENT_DYNAMIC(CDlgZAxisFlag, CDialog)
IMPLEMENT_DYNAMIC(CDlgOrgList, CDialog)
IMPLEMENT_DYNAMIC(CDlgStartWork, CDialog)

CDlgCoordinate::CDlgCoordinate(CWnd* pParent) : CDlgUnit(IDD_COORDINATE, pParent) {}

void CDlgCoordinate::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COR_THIRD, m_editThird);
    DDX_Control(pDX, IDC_COR_SECOND, m_editSecond);
    DDX_Control(pDX, IDC_COR_FIRST, m_editFirst);
    DDX_TextMetric(pDX, IDC_COR_FIRST, m_fFirst);
    DDX_TextMetric(pDX, IDC_COR_SECOND, m_fSecond);
    DDX_TextMetric(pDX, IDC_COR_THIRD, m_fThird);
}

BOOL CDlgCoordinate::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    // Spins come after the base call, whose opening exchange attaches the edits to their windows.
    m_editFirst.CreateSpin();
    m_editSecond.CreateSpin();
    m_editThird.CreateSpin();
    return TRUE;
}

CDlgZAxisFlag::CDlgZAxisFlag(CWnd* pParent) : CDialog(IDD_ZAXIS_FLAG, pParent) {}

void CDlgZAxisFlag::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ZFLAG_0, m_bFlag[0]);
    DDX_Check(pDX, IDC_ZFLAG_1, m_bFlag[1]);
    DDX_Check(pDX, IDC_ZFLAG_2, m_bFlag[2]);
    DDX_Check(pDX, IDC_ZFLAG_3, m_bFlag[3]);
}

CDlgOrgList::CDlgOrgList(CWnd* pParent) : CDialog(IDD_ORG_LIST, pParent) {}

void CDlgOrgList::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORG_LISTBOX, m_listOrg);
    // Zero-based row, or LB_ERR (-1) when none is selected. The list window is already attached by
    // OnInitDialog, so DDX_Control leaves it alone here.
    DDX_LBIndex(pDX, IDC_ORG_LISTBOX, m_nSelIndex);
    DDX_Radio(pDX, IDC_ORG_CHOICE, m_nChoice);
}

BOOL CDlgOrgList::OnInitDialog() {
    // The list is filled before the base exchange shows the selected index.
    m_listOrg.SubclassDlgItem(IDC_ORG_LISTBOX, this);
    m_listOrg.ResetContent();
    // Rows follow the array, so m_nSelIndex indexes m_strItems too; an LBS_SORT style on the list
    // box would break that match.
    for (INT_PTR i = 0; i < m_strItems.GetSize(); ++i)
        m_listOrg.AddString(m_strItems[i]);
    SetWindowText(m_strTitle);
    return CDialog::OnInitDialog();
}

CDlgStartWork::CDlgStartWork(CWnd* pParent) : CDialog(IDD_START_WORK, pParent) {}

void CDlgStartWork::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The ID names the group's first radio button: choosing the second stores 1, and -1 means
    // none.
    DDX_Radio(pDX, IDC_START_MODE, m_nStartMode);
    DDX_Text(pDX, IDC_START_FILE, m_strFile);
}
