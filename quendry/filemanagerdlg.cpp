/*
 * Joins a folder tree, a folder list and a folder text box on one page. Selecting a tree item
 * fills the list through the link made in OnInitDialog, while the folder button changes only
 * m_strFolder and its text box. Parameter messages arrive separately and set the state fields.
 */
#include "filemanagerdlg.h"

#include "common/pagewindowregistry.h"
#include "jobwindowresources.h"

BEGIN_MESSAGE_MAP(CFileManagerDlg, CXPropertyPage)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_SELECT_FOLDER, &CFileManagerDlg::OnSelectFolder)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &CFileManagerDlg::OnUpdateParam)
END_MESSAGE_MAP()

CFileManagerDlg::CFileManagerDlg()
    : CXPropertyPage((EnsureJobWindowResources(), IDD_FILE_MANAGER)), m_strFolder("c:\\") {
    caption.LoadString(IDS_JOB_MANAGER);
}

void CFileManagerDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHELL_TREE, m_wndShellTree);
    DDX_Control(pDX, IDC_SHELL_LIST, m_wndShellList);
    DDX_Text(pDX, IDC_FOLDER_TEXT, m_strFolder);
}

BOOL CFileManagerDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    AnchorItem(IDC_SHELL_TREE, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_FOLDER_TEXT, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_SELECT_FOLDER, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    AnchorItem(IDC_SHELL_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    // Populate returns at once if the root item already exists, so this call is harmless after the
    // tree filled itself on being attached.
    m_wndShellTree.Populate();
    m_wndShellTree.Expand(m_wndShellTree.GetRootItem(), TVE_EXPAND);
    // Until this link is set, the tree ignores selection changes.
    m_wndShellTree.SetRelatedList(&m_wndShellList);
    m_wndShellList.EnableShellContextMenu();
    return TRUE;
}

void CFileManagerDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) {
        LayoutControls();
        Invalidate();
    }
}

void CFileManagerDlg::OnSelectFolder() {
    // The folder browser here starts at its own root: the platform's browser takes no start folder.
    BROWSEINFO info{};
    info.hwndOwner = m_hWnd;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (!chosen)
        return;
    char path[MAX_PATH];
    // Fails for a chosen item without a file system path; the text box then keeps its old folder.
    if (SHGetPathFromIDList(chosen, path)) {
        m_strFolder = path;
        UpdateData(FALSE);
    }
    // The shell allocated the item list, and the caller must free it on both outcomes above.
    CoTaskMemFree(chosen);
}

LRESULT CFileManagerDlg::OnUpdateParam(WPARAM wParam, LPARAM lParam) {
    // Stored for unknown codes too; code 200 then resets it to 0.
    m_lastParam = (LONG)lParam;
    switch (wParam) {
    case 200:
        m_lastParam = 0;
        UpdateData(FALSE);
        break;
    case 201:
        m_bConnected = TRUE;
        break;
    case 202:
        m_bConnected = FALSE;
        break;
    case 205:
        m_bBusy = TRUE;
        break;
    case 206:
        m_bBusy = FALSE;
        break;
    default:
        break;
    }
    return 0;
}
