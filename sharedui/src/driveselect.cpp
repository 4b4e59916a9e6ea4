// The drive selection dialog. Each line shows a drive's root, the space free to the user and the drive's
// label, which is the text of the hidden file "device.id" in its root (its first 128 bytes, up to a zero).
// The user may write a new label for the chosen drive.
#include "ownstrings.h"
#include "winport/savefile.h"
#include "progressdlg.h"

#include <vector>

namespace {

constexpr const char* kLabelFile = "device.id";
constexpr UINT kLabelBytes = 128;

CString DriveRoot(int drive) {
    CString root;
    root.Format("%c:", 'A' + drive);
    return root;
}

CString LabelPath(int drive) {
    return DriveRoot(drive) + "\\" + kLabelFile;
}

// The drive's label; empty when the label file is missing or cannot be read.
CString ReadLabel(int drive) {
    try {
        CFile f;
        if (!f.Open(LabelPath(drive), CFile::modeRead | CFile::shareDenyNone))
            return CString();
        char text[kLabelBytes] = {};
        const UINT n = f.Read(text, sizeof text);
        return CString(text, (int)strnlen(text, n));
    } catch (CException* e) {
        e->Delete();
        return CString();
    }
}

// Writes the label file anew with text and leaves it hidden. FALSE when it cannot be written.
BOOL WriteLabel(int drive, const CString& text) {
    const CString path = LabelPath(drive);
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    BOOL written = FALSE;
    try {
        CSaveFile f; // the label stays as it was unless the new one is written whole
        if (f.Open(path)) {
            f.Write(text.GetString(), (UINT)text.GetLength());
            f.Close();
            written = TRUE;
        }
    } catch (CException* e) {
        e->Delete();
    }
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributes(path, FILE_ATTRIBUTE_HIDDEN);
    return written;
}

class CDlgDriveSelect : public CDialog {
public:
    CDlgDriveSelect() : CDialog(IDD_DRIVE_SELECT) {}

    CWordArray m_drives;           // 0 = A:, 1 = B:, ...
    std::vector<CString> m_labels; // read at initialisation
    CString m_label;               // the label edit's text
    int m_nChoice = -1;            // the chosen line

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        CString format;
        format.LoadString(IDS_DRIVE_FREE_SPACE);
        CListBox* list = List();
        for (INT_PTR i = 0; i < m_drives.GetSize(); ++i) {
            const int drive = m_drives[i];
            ULARGE_INTEGER freeToUser{};
            if (!GetDiskFreeSpaceEx(DriveRoot(drive) + "\\", &freeToUser, nullptr, nullptr))
                freeToUser.QuadPart = 0;
            CString space;
            space.Format(format, (double)freeToUser.QuadPart / 1000000.0);
            m_labels.push_back(ReadLabel(drive));
            list->AddString(DriveRoot(drive) + "\t" + space + "\t[ " + m_labels.back() + " ]");
        }
        list->SetCurSel(0);
        return TRUE;
    }
    void OnOK() override {
        m_nChoice = List()->GetCurSel();
        CDialog::OnOK();
    }
    afx_msg void OnSelchangeList() {
        const int line = List()->GetCurSel();
        if (line >= 0 && line < (int)m_labels.size())
            SetDlgItemText(IDC_DRIVE_LABEL, m_labels[(size_t)line]);
    }
    afx_msg void OnSetLabel() {
        CListBox* list = List();
        const int line = list->GetCurSel();
        if (line < 0 || line >= (int)m_drives.GetSize())
            return;
        GetDlgItemText(IDC_DRIVE_LABEL, m_label);
        if (!WriteLabel(m_drives[line], m_label))
            return;
        m_labels[(size_t)line] = m_label;
        CString text;
        list->GetText(line, text);
        const int bracket = text.ReverseFind('[');
        text = (bracket < 0 ? text : text.Left(bracket)) + "[" + m_label + "]";
        list->DeleteString(line);
        list->InsertString(line, text);
        list->SetCurSel(line);
    }

private:
    CListBox* List() { return static_cast<CListBox*>(GetDlgItem(IDC_DRIVE_LIST)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDlgDriveSelect, CDialog)
ON_LBN_SELCHANGE(IDC_DRIVE_LIST, &CDlgDriveSelect::OnSelchangeList)
ON_BN_CLICKED(IDC_DRIVE_SET_LABEL, &CDlgDriveSelect::OnSetLabel)
END_MESSAGE_MAP()

} // namespace

int DoSelectDrive(CWordArray& drives) {
    sharedui::RegisterOwnDialogs();
    CDlgDriveSelect dlg;
    dlg.m_drives.Copy(drives);
    return dlg.DoModal() == IDOK ? dlg.m_nChoice : -1;
}
