/*
 * Edits device settings around one shared record, g_ConfigDeviceSet. OnInitDialog scans the
 * folder, adds the files to the combo box, loads the entry at the top and builds the pages. Each
 * entry leads to its file through its item data, an index into m_arrFiles, so that array must stay
 * unchanged while the list is in use. m_nLoaded tells which entry's record the store holds;
 * choosing a model and saving both depend on it. Pages learn of a new record through a posted
 * command, so the load has to come first.
 */
#include "config/deviceconfigmanagerdlg.h"

#include "common/stationhelpers.h"
#include "config/deviceconfigdlg.h"
#include "traymenustate.h"

namespace {

// The sheet's place: the client area less this much at the top and at the other sides.
constexpr int kSheetTop = 35;
constexpr int kSheetMargin = 5;

constexpr UINT kMainIcon = 128;

BOOL IsEnglish() {
    return g_Language == 1;
}

} // namespace

BEGIN_MESSAGE_MAP(CDeviceConfigManagerDlg, CDialog)
ON_WM_TIMER()
ON_WM_SIZE()
ON_CBN_SELCHANGE(IDC_MANAGER_MODELS, &CDeviceConfigManagerDlg::OnSelChangeModel)
ON_BN_CLICKED(IDC_MANAGER_SAVE, &CDeviceConfigManagerDlg::OnSave)
ON_BN_CLICKED(IDC_MANAGER_CANCEL, &CDeviceConfigManagerDlg::OnCancelButton)
END_MESSAGE_MAP()

CDeviceConfigManagerDlg::CDeviceConfigManagerDlg(CWnd* pParent)
    : CDialog(IDD_DEVICE_CONFIG_MANAGER, pParent) {
    // The base constructor merely notes the template id; the template is looked up when the dialog
    // is created, so registering here still comes before that.
    RegisterSettingsEditorResources(IsEnglish());
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kMainIcon));
}

void CDeviceConfigManagerDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MANAGER_MODELS, m_cbModels);
}

BOOL CDeviceConfigManagerDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_cbModels to its control; the list cannot
    // be filled before it.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_strFolder = GetModuleFolder() + "EDevices\\";
    // Settings names are cut from file paths relative to this folder, so it is brought to one kind
    // of separator before the scan starts from it.
    m_strFolder.Replace('/', '\\');
    MakeDirectoryPath(m_strFolder);
    ListFiles(m_strFolder, "*.nst", TRUE);
    CDWordArray order;
    SortFilesByTime(order);
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        const DWORD index = order[i];
        CString path = m_arrFiles[index];
        path.Replace('/', '\\');
        path.Replace(':', '\\');
        // Without a separator ReverseFind gives -1 and Mid(0) keeps the whole text. Only the last
        // extension goes: "C:\EDevices\A.b.nst" is listed as "A.b".
        CString name = path.Mid(path.ReverseFind('\\') + 1);
        const int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
        const int at = m_cbModels.AddString(name);
        // The position returned by AddString need not equal i, and two folders may hold the same
        // bare name, so the entry carries its file index instead of relying on position or text.
        if (at >= 0)
            m_cbModels.SetItemData(at, index);
    }
    m_cbModels.SetCurSel(0);
    if (m_cbModels.GetCount() > 0) {
        const CString name = SettingsNameOf(0);
        if (g_ConfigDeviceSet.Load(name)) {
            m_nLoaded = 0;
        } else {
            // The store keeps its record; with no model chosen, Save cannot put it into this file.
            m_cbModels.SetCurSel(-1);
            ReportUnreadable(0);
        }
    }

    CRect client;
    GetClientRect(&client);
    // A client area of 800 by 600 gives the sheet the rectangle from (5, 35) to (795, 595); the
    // strip above it is left for the model list and the buttons.
    CRect place(client.left + kSheetMargin, client.top + kSheetTop, client.right - kSheetMargin,
                client.bottom - kSheetMargin);
    m_sheet.Create(WS_CHILD | WS_VISIBLE, place, this, (UINT)-1);
    m_pages[0] = new CConfigMotionPage;
    m_pages[1] = new CConfigLimitPage;
    m_pages[2] = new CConfigMotorPage;
    m_pages[3] = new CConfigHomePage;
    m_pages[4] = new CConfigSpeedPage;
    for (CDeviceSettingPage*& page : m_pages) {
        if (!m_sheet.AddPage(page)) {
            // The null left behind is why the loops over m_pages test each pointer before using
            // it.
            delete page; // never attached, so it has no window to delete it
            page = nullptr;
        }
    }
    m_sheet.SelectTab(0);

    AnchorItem(IDC_MODEL_LABEL, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_MANAGER_MODELS, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_MANAGER_SAVE, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT);
    AnchorItem(IDC_MANAGER_CANCEL, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT);
    // The sheet does not come from the dialog template, so it is anchored by its window handle and
    // must have been created by now. It grows with the dialog, while the buttons keep to the right
    // edge.
    AnchorWindow(m_sheet.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);

    // The first reload is posted from OnTimer, once, about 100 ms after this point rather than
    // from here.
    SetTimer(kReloadTimer, kReloadDelayMs);
    return TRUE;
}

// Null means either an index outside 0 to 4 or a page the sheet did not take, so callers have to
// test the result.
CDeviceSettingPage* CDeviceConfigManagerDlg::GetSettingPage(int index) const {
    return index >= 0 && index < kPages ? m_pages[index] : nullptr;
}

// Posting returns at once and each page handles the command later from the message loop. The store
// must therefore hold the new record before this is called. Pages without a window are passed
// over.
void CDeviceConfigManagerDlg::PostReload() {
    for (CDeviceSettingPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_RELOAD, BN_CLICKED), 0);
}

void CDeviceConfigManagerDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kReloadTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed; without this the pages would be told to reload
    // every 100 ms.
    KillTimer(kReloadTimer);
    PostReload();
}

void CDeviceConfigManagerDlg::OnSelChangeModel() {
    const int selected = m_cbModels.GetCurSel();
    // Choosing the loaded entry again does nothing, so edits on the pages survive it.
    if (selected < 0 || selected == m_nLoaded)
        return;
    bool edited = false;
    for (CDeviceSettingPage* page : m_pages)
        edited = edited || (page && page->HasEdits());
    if (edited) {
        const char* question =
            IsEnglish() ? "The settings shown have changes that are not saved. Discard them and open the other model?"
                        : "当前参数有未保存的修改。放弃修改并打开另一个型号吗？";
        if (AfxMessageBox(winport::Utf8ToAcp(question), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // The list has already moved to the new entry; this puts it back so that it agrees
            // with the store. With nothing loaded, -1 clears the selection.
            m_cbModels.SetCurSel(m_nLoaded);
            return;
        }
    }
    if (!g_ConfigDeviceSet.Load(SettingsNameOf(selected))) {
        // Load has taken the new name: the previous model's name comes back with the record it holds,
        // so that Save never writes that record into the damaged file.
        if (m_nLoaded >= 0)
            g_ConfigDeviceSet.Load(SettingsNameOf(m_nLoaded));
        m_cbModels.SetCurSel(m_nLoaded);
        ReportUnreadable(selected);
        return;
    }
    // Set only after a successful load, since OnSave takes a value of 0 or more as proof that the
    // store's record belongs to a listed file.
    m_nLoaded = selected;
    PostReload();
    UpdateData(FALSE);
}

// The entry is passed in because both callers have already moved the selection away from the file
// that failed.
void CDeviceConfigManagerDlg::ReportUnreadable(int listIndex) {
    CString shown, message;
    m_cbModels.GetLBText(listIndex, shown);
    if (IsEnglish())
        message.Format("The settings file %s.nst could not be read completely. It was not opened.",
                       (LPCTSTR)shown);
    else
        message.Format(winport::Utf8ToAcp("设备参数文件【%s.nst】无法完整读取，未打开。"), (LPCTSTR)shown);
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
}

void CDeviceConfigManagerDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

// CDialog::OnOK is deliberately not called, as it would end the dialog without CheckPage or
// StorePage having run.
void CDeviceConfigManagerDlg::OnOK() {
    // Enter only takes the chosen name; the dialog stays open.
    CString name;
    const int selected = m_cbModels.GetCurSel();
    if (selected >= 0)
        m_cbModels.GetLBText(selected, name);
}

void CDeviceConfigManagerDlg::OnSave() {
    // Without a model read whole there is no file the pages' record belongs to.
    if (m_nLoaded < 0 && m_cbModels.GetCount() > 0) {
        AfxMessageBox(winport::Utf8ToAcp(IsEnglish() ? "Choose a model whose settings file can be read first."
                                                     : "请先选择一个可以读取的设备型号。"),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    // Every page is checked before any stores, so a refused value leaves the file as it was.
    for (int i = 0; i < kPages; ++i) {
        // The first page that refuses is brought to the front and the later ones are not asked.
        // Pages without a window are skipped here and in the storing loop alike.
        if (m_pages[i] && m_pages[i]->GetSafeHwnd() && !m_pages[i]->CheckPage()) {
            m_sheet.SelectTab(i);
            return;
        }
    }
    for (CDeviceSettingPage* page : m_pages)
        if (page && page->GetSafeHwnd())
            page->StorePage();
    // The setters report nothing; one more save tells whether the file could be written.
    if (!g_ConfigDeviceSet.Save(CString())) {
        CString message;
        const CString name = g_ConfigDeviceSet.GetName();
        if (IsEnglish())
            message.Format("The settings could not be saved to the file %s.nst.", (LPCTSTR)name);
        else
            message.Format(winport::Utf8ToAcp("设备参数无法保存到文件【%s.nst】。"), (LPCTSTR)name);
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}

// Nothing is rolled back: the store goes on holding the model loaded last, even if another was
// loaded when the dialog opened. Escape reaches CDialog::OnCancel, which ends the dialog with the
// same result.
void CDeviceConfigManagerDlg::OnCancelButton() {
    EndDialog(IDCANCEL);
}

// ---- the settings files

int CDeviceConfigManagerDlg::ListFiles(CString folder, CString filter, BOOL recursive) {
    // Both arrays start empty, so a second call replaces the earlier result and makes the indices
    // held by existing list entries stale.
    m_arrFolders.RemoveAll();
    m_arrFiles.RemoveAll();
    filter.Trim();
    filter.MakeLower();
    ScanFolder(folder, filter);
    // m_arrFolders serves as a queue: the front folder is taken out before its scan, which may
    // append sub-folders at the end. The loop ends when no folder is left. Without recursive, only
    // the starting folder is scanned.
    while (recursive && m_arrFolders.GetSize() > 0) {
        const CString next = m_arrFolders[0];
        m_arrFolders.RemoveAt(0);
        ScanFolder(next, filter);
    }
    return 1;
}

int CDeviceConfigManagerDlg::ScanFolder(CString path, CString filter) {
    // FALSE asks for a lower-case comparison of extensions and belongs together with the MakeLower
    // in ListFiles; the two have to change together.
    return ScanSettingsFolder(path, filter, FALSE, m_arrFolders, m_arrFiles);
}

void CDeviceConfigManagerDlg::SortFilesByTime(CDWordArray& order) {
    SortSettingsFilesByTime(m_arrFiles, order);
}

CString CDeviceConfigManagerDlg::SettingsNameOf(int listIndex) {
    return SettingsNameOfListEntry(m_cbModels, m_arrFiles, m_strFolder, listIndex);
}
