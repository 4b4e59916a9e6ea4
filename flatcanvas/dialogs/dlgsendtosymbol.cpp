// The send-to-symbol-library dialog (dlgsendtosymbol.h).
#include "dlgsendtosymbol.h"

#include "shapelibrary.h"
#include "shareduibase.h"

#include <algorithm>
#include <cstring>

using namespace flatcanvas;

namespace {

// FillFolders builds each entry from these two marks and FillFiles cuts the folder out again by
// the length of the opening one, so a change here must be matched there.
constexpr const char* kFolderOpen = " [";
constexpr const char* kFolderClose = "] ";

// The default symbol folder of the program's INI file; FALSE when the key is missing.
BOOL DefaultSymbolFolder(CString& folder) {
    CString ini;
    GetINIFileName(ini);
    // This text serves as the default value, so a missing key can be told from a key that is
    // present with no value: the second returns TRUE with an empty folder.
    constexpr const char* missing = "\x01";
    char text[MAX_PATH] = {};
    GetPrivateProfileString("DEF SYMBOL", "PATH", missing, text, sizeof text, ini);
    if (strcmp(text, missing) == 0)
        return FALSE;
    folder = text;
    return TRUE;
}

} // namespace

IMPLEMENT_DYNAMIC(CDlgSendToSymbol, CDialog)

BEGIN_MESSAGE_MAP(CDlgSendToSymbol, CDialog)
ON_CBN_SELCHANGE(IDC_SYMBOL_FOLDERS, &CDlgSendToSymbol::OnFolderChanged)
ON_CBN_SELCHANGE(IDC_SYMBOL_FILES, &CDlgSendToSymbol::OnFileChanged)
ON_BN_CLICKED(IDC_SYMBOL_REFRESH, &CDlgSendToSymbol::OnRefresh)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINSYMBOLPOSITION, &CDlgSendToSymbol::OnDeltaposSpinposition)
END_MESSAGE_MAP()

CDlgSendToSymbol::CDlgSendToSymbol(CWnd* pParent) : CDialog(IDD_DLGSENDTOSYMBOL, pParent) {
    LoadDlgPara();
}

BOOL CDlgSendToSymbol::LoadDlgPara() {
    tagDLGSENDTOSYMBOLPARA para;
    // The members are set only after a successful read, so without a record the dialog opens with
    // the defaults of its class.
    if (!ReadDlgParaRecord(IDD_DLGSENDTOSYMBOL, &para, GetDlgParaSize()))
        return FALSE;
    m_strPath = FieldToText(para.szPath);
    m_nPosition = para.nPosition;
    m_nMode = para.nMode;
    return TRUE;
}

void CDlgSendToSymbol::SaveDlgPara() {
    tagDLGSENDTOSYMBOLPARA para;
    TextToField(para.szPath, m_strPath);
    para.nPosition = m_nPosition;
    para.nMode = m_nMode;
    WriteDlgParaRecord(IDD_DLGSENDTOSYMBOL, &para, GetDlgParaSize());
}

void CDlgSendToSymbol::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYMBOL_FOLDERS, m_cmbFolders);
    DDX_Control(pDX, IDC_SYMBOL_FILES, m_cmbFiles);
    DDX_Text(pDX, IDC_SYMBOL_POSITION, m_nPosition);
    // The mode is the index of the radio button in its group, from 0, and must match
    // SYMBOL_MODE_INSERT and SYMBOL_MODE_REPLACE.
    DDX_Radio(pDX, IDC_SYMBOL_MODE, m_nMode);
}

BOOL CDlgSendToSymbol::OnInitDialog() {
    CDialog::OnInitDialog();
    // The folder list comes first because FillFiles works from the folder chosen in it.
    FillFolders();
    FillFiles();
    return TRUE;
}

void CDlgSendToSymbol::FillFolders(const CString& keep) {
    CString ini = "baseset.ini";
    GetINIFileName(ini);
    CStringArray folders, names;
    GetININameString(ini, "SYMBOL PATH", folders, names);
    m_cmbFolders.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        m_cmbFolders.AddString(names[i] + kFolderOpen + folders[i] + kFolderClose);
    CString folder = keep;
    // The default folder is looked up only when the caller names none; without either, the box is
    // left with no choice.
    if (folder.IsEmpty() && !DefaultSymbolFolder(folder))
        return;
    // Both marks are part of the search text, so "C:\Sym" does not match the entry of "C:\Sym2" or
    // "C:\Sym\Old".
    const CString wanted = kFolderOpen + folder + kFolderClose;
    // The search goes over the box's own entries rather than the arrays, so the index fits
    // SetCurSel even if the box orders them differently.
    for (int i = 0; i < m_cmbFolders.GetCount(); ++i) {
        CString entry;
        m_cmbFolders.GetLBText(i, entry);
        if (entry.Find(wanted) >= 0) {
            m_cmbFolders.SetCurSel(i);
            break;
        }
    }
}

// Fills the file box and m_arrFiles in one pass, as entry i of the box is taken to be
// m_arrFiles[i] everywhere else. That holds only while the box keeps the order of insertion.
void CDlgSendToSymbol::FillFiles() {
    m_cmbFiles.ResetContent();
    m_arrFiles.RemoveAll();
    m_strFolder.Empty();
    const int chosen = m_cmbFolders.GetCurSel();
    if (chosen < 0)
        return;
    CString entry;
    m_cmbFolders.GetLBText(chosen, entry);
    // For "Logos [C:\Sym] " the opening mark is at 5 and the last bracket at 13, so Mid(7, 6)
    // gives "C:\Sym". Searching backwards for the bracket allows one inside the folder name.
    const int open = entry.Find(kFolderOpen);
    const int close = entry.ReverseFind(']');
    if (open < 0 || close < open)
        return;
    m_strFolder = entry.Mid(open + 2, close - open - 2);

    CString pattern = m_strFolder;
    if (!pattern.IsEmpty() && pattern.Right(1) != "\\")
        pattern += "\\";
    CFileFind find;
    BOOL more = find.FindFile(pattern + "*.smb");
    while (more) {
        // CFileFind gives a file's details only after FindNextFile, whose result tells whether
        // another file follows; the last file is therefore still handled in this pass.
        more = find.FindNextFile();
        if (find.IsDots() || find.IsDirectory())
            continue;
        const CString path = find.GetFilePath();
        tagSymbolManageHead head{};
        CString title;
        // The title may fill its field without a closing zero, so its length is bounded by the
        // field. A library whose head cannot be read is still listed, with its number alone.
        if (GetSymbolManageHead(path, head))
            title = CString(head.szTitle, (int)strnlen(head.szTitle, sizeof head.szTitle));
        CString text;
        text.Format("%d.%s", (int)m_arrFiles.GetSize() + 1, (const char*)title);
        m_cmbFiles.AddString(text);
        m_arrFiles.Add(path);
    }
    if (m_arrFiles.IsEmpty())
        return;
    // The remembered library is found whatever the case of its path; if it is not in this folder,
    // the first library takes its place in m_strPath.
    int selected = 0;
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i)
        if (m_arrFiles[i].CompareNoCase(m_strPath) == 0) {
            selected = (int)i;
            break;
        }
    m_cmbFiles.SetCurSel(selected);
    m_strPath = m_arrFiles[selected];
}

void CDlgSendToSymbol::OnFolderChanged() {
    FillFiles();
}

void CDlgSendToSymbol::OnFileChanged() {
    const int chosen = m_cmbFiles.GetCurSel();
    if (chosen >= 0 && chosen < m_arrFiles.GetSize())
        m_strPath = m_arrFiles[chosen];
}

// The folder chosen stays chosen by its path, wherever the list now puts it; a folder no longer listed
// leaves none chosen, never the default one in its place.
void CDlgSendToSymbol::OnRefresh() {
    FillFolders(m_strFolder);
    FillFiles();
}

void CDlgSendToSymbol::OnDeltaposSpinposition(NMHDR* pNMHDR, LRESULT* pResult) {
    StepIntSpin(*this, pNMHDR, pResult, m_nPosition, &SYMBOL_POSITION_MIN);
}

void CDlgSendToSymbol::OnOK() {
    // The shape goes only into a library the list shows chosen, never into the one remembered from
    // before while the list shows none.
    const int chosen = m_cmbFiles.GetCurSel();
    if (chosen < 0 || chosen >= m_arrFiles.GetSize()) {
        AfxMessageBox("No symbol library is chosen. Choose a folder that holds libraries and the library "
                      "to send the shape to.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // The data exchange attaches the file box but does not read a path from it, so the chosen path
    // is fetched here, before the library is read.
    OnFileChanged();
    // Positions count from 1 and ReadSymbolOnList is given an index from 0: position 1 asks for
    // index 0, and an entry of 0 is treated as 1.
    const int position = std::max(m_nPosition, SYMBOL_POSITION_MIN);
    // The symbol to replace is the one at the position now, when the user gives the command; a position
    // that lists none is refused here, never turned into an insert at the end.
    m_chosen = SymbolOnList{};
    if (m_nMode == SYMBOL_MODE_REPLACE && !ReadSymbolOnList(m_strPath, position - 1, m_chosen)) {
        tagSymbolManageHead head{};
        CString text;
        if (GetSymbolManageHead(m_strPath, head))
            text.Format("The library holds no symbol %d to replace: it holds %d. Choose a position that "
                        "holds a symbol, or Insert.",
                        position, (int)head.nCount);
        else
            text.Format("The library %s cannot be read, so no symbol in it can be replaced.",
                        (LPCTSTR)m_strPath);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!EndOkExchange(*this))
        return;
    OnFileChanged();
    // The same lower bound as in the check above, so the position stored and handed on is the one
    // that was checked.
    if (m_nPosition < SYMBOL_POSITION_MIN)
        m_nPosition = SYMBOL_POSITION_MIN;
    SaveDlgPara();
}
