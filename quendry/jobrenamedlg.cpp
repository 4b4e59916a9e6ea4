#include "jobrenamedlg.h"

#include "jobwindowresources.h"

#include <cstring>

namespace {

// Characters a controller file name cannot hold; a '\' or ':' would also make it a path, and a "[" or "]"
// would end the name's field in the transfer's open request.
constexpr char kForbidden[] = "\\/:*?\"<>|[]";

// Index of the last single-byte ch in text, stepping over double-byte characters; -1 when there is none.
int ReverseFindSingle(const CString& text, char ch) {
    int found = -1;
    for (int i = 0; i < text.GetLength(); ++i) {
        const BYTE b = (BYTE)text[i];
        if (IsDBCSLeadByte(b) && i + 1 < text.GetLength())
            ++i;
        else if (b == (BYTE)ch)
            found = i;
    }
    return found;
}

} // namespace

CString DeviceJobNameFromPath(const CString& localPath) {
    CString name = localPath;
    name.Trim();
    name.Replace('/', '\\');
    int cut = ReverseFindSingle(name, '\\');
    if (cut < 0)
        cut = ReverseFindSingle(name, ':');
    return cut >= 0 ? name.Mid(cut + 1) : name;
}

bool IsDeviceJobName(const CString& name) {
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const BYTE b = (BYTE)name[i];
        if (IsDBCSLeadByte(b) && i + 1 < name.GetLength()) {
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7F || std::strchr(kForbidden, b))
            return false;
    }
    const int dot = name.Find('.');
    if (dot > 8)
        return false;
    const int extension = dot >= 0 ? name.GetLength() - dot - 1 : name.GetLength();
    return extension <= 3;
}

CJobRenameDlg::CJobRenameDlg(CWnd* pParent, const CString& localPath)
    : CDialog((EnsureJobWindowResources(), IDD_JOB_RENAME), pParent), m_localPath(localPath) {}

void CJobRenameDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LOCAL_JOB_PATH, m_localPath);
    DDX_Text(pDX, IDC_DEVICE_JOB_NAME, m_deviceName);
}

BOOL CJobRenameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_deviceName = DeviceJobNameFromPath(m_localPath);
    UpdateData(FALSE);
    return TRUE;
}

void CJobRenameDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    m_deviceName.Trim();
    if (!IsDeviceJobName(m_deviceName)) {
        AfxMessageBox(IDS_NAME_NOT_8_3, MB_OK);
        return;
    }
    EndDialog(IDOK);
}
