// The path dialog base with its named parameter sets (dlgbaseroutemath.h).
#include "dlgbaseroutemath.h"

#include "dlgpara.h"
#include "pathdlgkit.h"
#include "recfile.h"
#include "savereport.h"
#include "shareduibase.h"
#include "winport/savefile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Opens the dialog-parameter file for reading and writing, without creating it.
BOOL OpenDlgParaFile(CFile& file) {
    CString path;
    GetDlgParaFileName(path);
    return file.Open(path, CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone);
}

template <typename Control> void FillNames(Control& control, CFileRecPara& rec) {
    CFile file;
    if (!rec.OpenRecParaFile(file))
        return;
    CStringArray names;
    CWordArray indices;
    rec.GetRecNameIndexArray(file, names, indices);
    for (int i = 0; i < names.GetSize(); ++i) {
        const int at = control.AddString(names[i]);
        control.SetItemData(at, indices[i]);
    }
}

} // namespace

void FillRecordNames(CComboBox& combo, CFileRecPara& rec) {
    FillNames(combo, rec);
}

void FillRecordNames(CListBox& list, CFileRecPara& rec) {
    FillNames(list, rec);
}

void MakeRecordName(const CString& text, char (&name)[64]) {
    memset(name, 0, sizeof name);
    const int length = text.GetLength();
    int n = 0;
    while (n < length) {
        const int step = IsDBCSLeadByte((BYTE)text[n]) && n + 1 < length ? 2 : 1;
        if (n + step > (int)sizeof name - 1)
            break;
        n += step;
    }
    memcpy(name, (LPCSTR)text, n);
}

BOOL IsRecordListed(CFileRecPara& rec, CFile& file, int index, const CString& name) {
    tagRECPARAHEAD head{};
    BOOL same = FALSE;
    Guarded([&] {
        same = rec.MoveToCurrRec(file, index) && file.Read(&head, sizeof head) == sizeof head &&
               head.nIndex == index &&
               CString(head.szName, (int)strnlen(head.szName, sizeof head.szName)) == name;
    });
    return same;
}

IMPLEMENT_DYNAMIC(CDlgBaseRoutemath, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgBaseRoutemath, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_PRIORITYSPIN, &CDlgBaseRoutemath::OnDeltaposPriority)
ON_NOTIFY(UDN_DELTAPOS, IDC_PATHDLG_LAYERSPIN, &CDlgBaseRoutemath::OnDeltaposLayer)
ON_BN_CLICKED(IDC_PATHDLG_REPLACE, &CDlgBaseRoutemath::OnBttnReplace)
ON_BN_CLICKED(IDC_PATHDLG_TEMPLATE, &CDlgBaseRoutemath::OnBttnTemplate)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_PATHCONFIG_SAVENEW, &CDlgBaseRoutemath::OnSaveNewConfig)
ON_COMMAND(ID_PATHCONFIG_CHANGE, &CDlgBaseRoutemath::OnChangeConfig)
ON_CBN_SELCHANGE(IDC_PATHDLG_CONFIG, &CDlgBaseRoutemath::OnSelchangeConfig)
END_MESSAGE_MAP()

CDlgBaseRoutemath::CDlgBaseRoutemath(CWnd* pParent) : CDlgUnit(IDD_DLG_PATHBASE, pParent) {}

CDlgBaseRoutemath::CDlgBaseRoutemath(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

WORD CDlgBaseRoutemath::GetDlgParaSize() {
    return 0;
}

void CDlgBaseRoutemath::WritePara(CFile&) {}

int CDlgBaseRoutemath::ReadPara(CFile&) {
    return 1;
}

int CDlgBaseRoutemath::LoadDlgPara(unsigned id) {
    m_nRecordId = id;
    CFile file;
    if (!OpenDlgParaFile(file))
        return 0;
    DWORD offset = 0;
    if (!GetDlgParaOffsetAndSize(file, (WORD)id, offset, GetDlgParaSize()))
        return 0;
    int done = 0;
    Guarded([&] {
        file.Seek(offset, CFile::begin);
        ReadPara(file);
        done = 1;
    });
    return done;
}

// The record goes into a copy of the file that takes its place only when all of it was written, so a save
// that fails leaves every record as it was.
void CDlgBaseRoutemath::SaveDlgPara(unsigned id) {
    CString path;
    GetDlgParaFileName(path);
    // As every dialog record: no file to keep it in (none, a folder, not one of ours) saves nothing without
    // a word; a file that refuses the save is told, the values being used now but not kept.
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    CSaveFile file;
    if (!file.OpenCopy(path)) {
        ReportSaveFailed(path);
        return;
    }
    bool ours = true;
    if (!Guarded([&] {
            DWORD offset = 0;
            GetDlgParaOffsetAndSize(file, (WORD)id, offset, GetDlgParaSize());
            if (offset == 0) {
                ours = false; // no room: the file is not one of ours
                return;
            }
            file.Seek(offset, CFile::begin);
            WritePara(file);
            file.Close();
        }) ||
        !ours) {
        file.Abort();
        if (ours)
            ReportSaveFailed(path);
    }
}

void CDlgBaseRoutemath::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHDLG_CONFIG, m_comboConfig);
    DDX_Text(pDX, IDC_PATHDLG_PRIORITY, m_nPriority);
    DDX_Text(pDX, IDC_PATHDLG_LAYER, m_nLayer);
}

void CDlgBaseRoutemath::SetupConfig(CFileRecPara& rec) {
    CString path = m_strCfgFile;
    GetUserRecFileName(path);
    rec.SetRecParaFileName(path);
    rec.SetRecParaLength(GetDlgParaSize());
}

BOOL CDlgBaseRoutemath::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_comboConfig.ResetContent();
    CFileRecPara rec;
    SetupConfig(rec);
    FillRecordNames(m_comboConfig, rec);
    m_comboConfig.SetWindowText(m_strPathName);
    // The edit shows the path's name, no configuration of the list: none is chosen until the user picks
    // one, so that Change never overwrites the first configuration in its place.
    m_nCurConfig = -1;
    UpdateData(FALSE);
    return FALSE;
}

void CDlgBaseRoutemath::OnOK() {
    m_comboConfig.GetWindowText(m_strPathName);
    CDlgUnit::OnOK();
    m_nReplace = 0;
}

void CDlgBaseRoutemath::OnBttnReplace() {
    // A refused value keeps the dialog open and is not stored as the kind's defaults.
    if (!UpdateData(TRUE))
        return;
    m_comboConfig.GetWindowText(m_strPathName);
    CDlgUnit::OnOK();
    m_nReplace = 1;
    SaveDlgPara(m_nRecordId);
}

void CDlgBaseRoutemath::OnDeltaposPriority(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    const long long value = (long long)m_nPriority - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    m_nPriority = value <= 0 ? 0 : (int)std::min<long long>(value, INT_MAX);
    UpdateData(FALSE);
}

void CDlgBaseRoutemath::OnDeltaposLayer(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    const long long value = (long long)m_nLayer - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    m_nLayer = value < 0 ? 0 : (int)std::min<long long>(value, INT_MAX);
    UpdateData(FALSE);
}

void CDlgBaseRoutemath::OnBttnTemplate() {
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_PATHCONFIG))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CPoint pt;
    GetCursorPos(&pt);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

void CDlgBaseRoutemath::OnContextMenu(CWnd*, CPoint pos) {
    CWnd* button = GetDlgItem(IDC_PATHDLG_TEMPLATE);
    if (!button)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    if (rect.PtInRect(pos))
        OnBttnTemplate();
}

void CDlgBaseRoutemath::ConfigName(char (&name)[64]) {
    CString text;
    m_comboConfig.GetWindowText(text);
    MakeRecordName(text, name);
}

BOOL CDlgBaseRoutemath::WriteConfig(CFile& file, int index) {
    tagRECPARAHEAD head{};
    head.nIndex = index;
    ConfigName(head.szName);
    return Guarded([&] {
        file.Write(&head, sizeof head);
        WritePara(file);
        file.Close();
    });
}

void CDlgBaseRoutemath::OnSaveNewConfig() {
    if (!UpdateData(TRUE))
        return;
    CFileRecPara rec;
    SetupConfig(rec);
    CSaveFile file;
    rec.OpenRecParaFile(file);
    const int index = rec.AddNewRec(file);
    if (index < 0 || !WriteConfig(file, index)) {
        file.Abort(); // the copy goes, and the folder is let go before the message is read
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    char name[64];
    ConfigName(name);
    const int at = m_comboConfig.AddString(name);
    m_comboConfig.SetItemData(at, index);
}

void CDlgBaseRoutemath::OnChangeConfig() {
    if (!UpdateData(TRUE))
        return;
    if (m_nCurConfig < 0 || m_nCurConfig >= m_comboConfig.GetCount()) {
        AfxMessageBox(IDS_PATHCONFIG_NONE_CHOSEN, MB_ICONEXCLAMATION);
        return;
    }
    const int index = (int)m_comboConfig.GetItemData(m_nCurConfig);
    CString listed;
    m_comboConfig.GetLBText(m_nCurConfig, listed);
    CFileRecPara rec;
    SetupConfig(rec);
    CSaveFile file;
    // The configuration changed is the one listed: a record another program deleted, renamed or gave to a
    // new configuration since the list was read is not written over.
    if (rec.OpenRecParaFile(file) && !IsRecordListed(rec, file, index, listed)) {
        file.Abort(); // the folder is let go before the message is read
        CString told;
        told.Format(IDS_PATHCONFIG_GONE, (LPCTSTR)listed);
        AfxMessageBox(told, MB_ICONEXCLAMATION);
        return;
    }
    if (!file.IsOpen() || !rec.MoveToCurrRec(file, index) || !WriteConfig(file, index)) {
        file.Abort(); // the copy goes, and the folder is let go before the message is read
        ReportSaveFailed(rec.GetRecParaFileName());
        return;
    }
    char name[64];
    ConfigName(name);
    CString text;
    m_comboConfig.GetWindowText(text);
    m_comboConfig.DeleteString(m_nCurConfig);
    m_comboConfig.InsertString(m_nCurConfig, name);
    m_comboConfig.SetItemData(m_nCurConfig, index);
    m_comboConfig.SetWindowText(text);
}

void CDlgBaseRoutemath::OnSelchangeConfig() {
    const int at = m_comboConfig.GetCurSel();
    if (at < 0)
        return;
    m_nCurConfig = at;
    UpdateData(TRUE); // what was typed (the layer) stays when the record is shown
    CFileRecPara rec;
    SetupConfig(rec);
    CFile file;
    if (!rec.OpenRecParaFile(file) || !rec.MoveToCurrRec(file, (int)m_comboConfig.GetItemData(at)))
        return;
    Guarded([&] {
        tagRECPARAHEAD head{};
        if (file.Read(&head, sizeof head) == sizeof head)
            ReadPara(file);
    });
    UpdateData(FALSE);
}
