// Laser output dialog and the search for the controller's drive.
#include "laserout.h"

#include "activedevice.h"
#include "dlgpararecord.h"
#include "outdlgids.h"
#include "pagepathbase.h"
#include "progressdlg.h"
#include "tbarusbdevslct.h"
#include "usbdevreport.h"

#include <cstdio>
#include <cstring>

// Finds the removable drive that carries the controller's volume serial, and runs the dialog that
// collects the output settings. The dialog takes its up speed and radio choice from the
// dialog-parameter record when constructed, moves values between members and controls through
// UpdateData, and on OK writes the record back and shortens the typed name. A refused name leaves
// the dialog open. The drive search shares no state with the dialog; it asks the user only when
// several drives match.
int GetCNCLaserDstFile(DWORD, char* drive) {
    CWordArray drives;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const char root[4] = {letter, ':', '\\', 0};
        // Testing the type first keeps the volume query away from fixed and network drives.
        if (GetDriveType(root) != DRIVE_REMOVABLE)
            continue;
        DWORD serial = 0;
        if (GetVolumeInformation(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) &&
            serial == CNC_DRIVE_SERIAL)
            drives.Add((WORD)(letter - 'A'));
    }
    if (drives.GetSize() == 0)
        return 0;
    int chosen = 0;
    if (drives.GetSize() > 1) {
        chosen = DoSelectDrive(drives);
        if (chosen < 0 || chosen >= drives.GetSize())
            return 0;
    }
    drive[0] = (char)('A' + drives[chosen]);
    drive[1] = ':';
    drive[2] = 0;
    return 1;
}

IMPLEMENT_DYNAMIC(CDlgLaserOut, CDialog)

BEGIN_MESSAGE_MAP(CDlgLaserOut, CDialog)
ON_BN_CLICKED(IDC_LASEROUT_CHOICE, &CDlgLaserOut::OnRadioSlctOut)
ON_BN_CLICKED(IDC_LASEROUT_CHOICE2, &CDlgLaserOut::OnRadioSlctOut)
ON_BN_CLICKED(IDC_LASEROUT_CHOICE3, &CDlgLaserOut::OnRadioSlctOut)
ON_NOTIFY(UDN_DELTAPOS, IDC_LASEROUT_UPSPEEDSPIN, &CDlgLaserOut::OnDeltaposSpinupspeed)
END_MESSAGE_MAP()

CDlgLaserOut::CDlgLaserOut(CWnd* pParent) : CDialog(IDD_DLGLASEROUT, pParent) {
    // Read before any window exists, so the first data exchange already shows the stored values;
    // when the read fails, the class's initial 800 and 1 stay.
    LoadDlgPara();
}

BOOL CDlgLaserOut::LoadDlgPara() {
    tagLASEROUTRECORD record{};
    if (!sharedui::ReadDlgParaRecord(IDD_DLGLASEROUT, &record, sizeof record))
        return FALSE;
    // The stored file name is not taken: every output asks for its own.
    m_fUpSpeed = record.fUpSpeed;
    m_nOutRadio2 = record.nOutRadio2;
    return TRUE;
}

void CDlgLaserOut::SaveDlgPara() {
    // Zeroing the record ends the name: strncpy copies at most 127 characters, so the last byte
    // stays 0.
    tagLASEROUTRECORD record{};
    record.fUpSpeed = m_fUpSpeed;
    std::strncpy(record.szFileName, m_strFileName, sizeof record.szFileName - 1);
    record.nFixed = 1;
    record.nOutRadio2 = m_nOutRadio2;
    sharedui::WriteDlgParaRecord(IDD_DLGLASEROUT, &record, sizeof record);
}

BOOL CDlgLaserOut::MakeControllerFileName(CString& name) {
    const int slash = name.ReverseFind('\\');
    if (slash > 0)
        name = name.Mid(slash + 1);
    // Cuts at the first dot, not the last: "C:\jobs\part.v2.plt" becomes "part.v2.plt", then
    // "part", and ends as "part.dat". Passing "part.dat" through again gives the same name.
    const int dot = name.Find('.');
    if (dot > 0)
        name = name.Left(dot);
    // Measured before ".dat" is added, so the limit of eight applies to the bare name.
    BOOL ok = name.GetLength() <= 8;
    for (int i = 0; i < name.GetLength() && ok; ++i) {
        const unsigned char c = (unsigned char)name[i];
        ok = c >= '!' && c < 0x80;
    }
    name += ".dat";
    return ok;
}

void CDlgLaserOut::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LASEROUT_FILENAME, m_strFileName);
    DDX_Text(pDX, IDC_LASEROUT_UPSPEED, m_fUpSpeed);
    // MFC ties a DDV check to the control of the DDX call just before it, so this must stay
    // directly behind the up speed.
    DDV_PathValue(pDX, m_fUpSpeed);
    DDX_Radio(pDX, IDC_LASEROUT_CHOICE, m_nOutChoice);
    DDX_Check(pDX, IDC_LASEROUT_CHECK1, m_nCheck1);
    DDX_Check(pDX, IDC_LASEROUT_CHECK2, m_nCheck2);
    DDX_Radio(pDX, IDC_LASEROUT_RADIO2, m_nOutRadio2);
    DDX_Text(pDX, IDC_LASEROUT_TEXT, m_strOutText);
}

BOOL CDlgLaserOut::OnInitDialog() {
    CDialog::OnInitDialog();
    CEdit* edit = (CEdit*)GetDlgItem(IDC_LASEROUT_FILENAME);
    edit->SetFocus();
    const int dot = m_strFileName.Find('.');
    if (dot > 0)
        edit->SetSel(0, dot); // selects and scrolls the part into view
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_LASEROUT_DEVICE);
    CTBarUSBDevSlct* bar = nullptr;
    // SendMessage returns only after the message is handled, so the address of a local can carry
    // the answer; it stays null when nothing fills it in.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_GET_USB_DEV_CNNT, (WPARAM)&bar, 0);
    if (bar) {
        const CString name = bar->GetActiveDeviceName();
        if (!name.IsEmpty())
            combo->AddString(name);
    }
    m_nDeviceSource = 1;
    GetDlgItem(IDC_LASEROUT_CHECK1)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_LASEROUT_BROWSE)->ShowWindow(SW_HIDE);
    combo->SetCurSel(0);
    GetDlgItem(IDC_LASEROUT_TEXT)->EnableWindow(m_nOutChoice == 2);
    return FALSE; // the focus stays on the file name
}

void CDlgLaserOut::OnRadioSlctOut() {
    if (!UpdateData(TRUE))
        return;
    GetDlgItem(IDC_LASEROUT_TEXT)->EnableWindow(m_nOutChoice == 2);
    UpdateData(FALSE);
}

void CDlgLaserOut::OnDeltaposSpinupspeed(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Reads the typed speed first so that the step starts from it. iDelta is subtracted: -1 turns
    // 800 into 801.
    if (!UpdateData(TRUE))
        return;
    m_fUpSpeed -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (m_fUpSpeed < 0.00001f)
        m_fUpSpeed = 0.0f;
    if (m_fUpSpeed > 1200.0f)
        m_fUpSpeed = 1200.0f;
    UpdateData(FALSE);
}

void CDlgLaserOut::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Saved before the name is checked, so the speed and radio choice are kept even when the name
    // is refused.
    SaveDlgPara();
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_LASEROUT_DEVICE);
    const int sel = combo->GetCurSel();
    m_strDeviceName.Empty();
    if (sel >= 0)
        combo->GetLBText(sel, m_strDeviceName);
    const BOOL ok = MakeControllerFileName(m_strFileName);
    SetDlgItemText(IDC_LASEROUT_FILENAME, m_strFileName);
    if (!ok) {
        AfxMessageBox(IDS_LASEROUT_BADNAME);
        return;
    }
    EndDialog(IDOK);
    // Replaces the typed name in the record with the shortened one.
    SaveDlgPara();
}

IMPLEMENT_DYNAMIC(CDlgLaserPath, CDialog)

CDlgLaserPath::CDlgLaserPath(CWnd* pParent) : CDialog(IDD_DLGLASERPATH, pParent) {}
