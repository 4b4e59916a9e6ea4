// The path set tree page and its path set files (see pagelaserpathset.h).
#include "pagelaserpathset.h"
#include "winport/savefile.h"

#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "pathmanager.h"
#include "sheetlayerinfoset.h"
#include "pathtreepage.h"
#include "savereport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keeps a tree of groups and path templates that the user edits, and saves it to and loads it from
// a path set file. The tree is the only store: a template item's data is a path object the page
// owns, and the root and groups have zero data, which is how TemplateOf tells them apart. Removing
// items doesn't free their paths, so each removal runs DeletePathsBelow first. New templates come
// from the dialog function held here, which SetPathTemplateDialog can replace. Other windows get
// the selected templates by message, as borrowed pointers.
PathTemplateDialog g_templateDialog = &RunPathTemplateDialog;

// The items of the tree that hold a template keep its path as their data.
CBasePath* TemplateOf(const CTreeCtrl& tree, HTREEITEM item) {
    return item ? reinterpret_cast<CBasePath*>(tree.GetItemData(item)) : nullptr;
}

CString IniFileName() {
    CString file = PATHSET_INI_FILE;
    GetINIFileName(file);
    return file;
}

// Builds a record that can be written to a file as raw bytes. Zeroing it first gives the unused
// name bytes a fixed value, and cutting the name to PATHSET_NAME_BYTES - 1 leaves at least one
// zero at its end. The cut falls on a character boundary, so no character is split.
tagPATHSETITEM MakeRecord(int32_t kind, int32_t level, const CString& name, int32_t designType) {
    tagPATHSETITEM record;
    std::memset(&record, 0, sizeof record);
    record.nKind = kind;
    record.nLevel = level;
    const CString cut = CutAtCharBoundary(name, PATHSET_NAME_BYTES - 1);
    std::memcpy(record.szName, (LPCTSTR)cut, cut.GetLength());
    record.nDesignType = designType;
    return record;
}

// The extra byte ends the string even when a record read from a file fills its whole name field
// without a zero.
CString NameOf(const tagPATHSETITEM& record) {
    char name[PATHSET_NAME_BYTES + 1] = {};
    std::memcpy(name, record.szName, PATHSET_NAME_BYTES);
    return CString(name);
}

int ImageOfType(int designType) {
    return designType == DESIGN_PATH_LASER_SWEEP ? PATHSET_IMAGE_SWEEP : PATHSET_IMAGE_CUT;
}

} // namespace

// Null brings back the built-in dialog, so AddTemplate has a function to call.
void SetPathTemplateDialog(PathTemplateDialog dialog) {
    g_templateDialog = dialog ? dialog : &RunPathTemplateDialog;
}

IMPLEMENT_DYNCREATE(CPageLaserPathSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLaserPathSet, CPropertyPage)
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_COMMAND(ID_PATHMAN_ADDNEWGROUP, &CPageLaserPathSet::OnPathManAddNewGroup)
ON_COMMAND(ID_PATHMAN_DELETE, &CPageLaserPathSet::OnPathManDelete)
ON_COMMAND(ID_PATHMAN_CHANGENAME, &CPageLaserPathSet::OnPathManChangeName)
ON_COMMAND(ID_PATHMAN_APPLY, &CPageLaserPathSet::OnPathManApply)
ON_COMMAND(ID_PATH_PARTFILL, &CPageLaserPathSet::OnPathPartFill)
ON_COMMAND(ID_PATH_COLORAPPLY, &CPageLaserPathSet::OnPathColorApply)
ON_COMMAND(ID_PATHMAN_CREATENEW, &CPageLaserPathSet::OnPathManCreateNew)
ON_COMMAND(ID_PATH_LOADOLD, &CPageLaserPathSet::OnPathLoadOld)
ON_COMMAND(ID_PATH_SAVECURR, &CPageLaserPathSet::OnPathSaveCurr)
ON_COMMAND(ID_PATHMAN_ADDCUT, &CPageLaserPathSet::OnPathManAddCut)
ON_COMMAND(ID_PATHMAN_ADDSWEEP, &CPageLaserPathSet::OnPathManAddSweep)
ON_COMMAND(ID_PATH_CHANGEATTR, &CPageLaserPathSet::OnPathChangeAttr)
ON_MESSAGE(WM_GETDESIGNTEMPLATES, &CPageLaserPathSet::OnGetRoutemathDesign)
END_MESSAGE_MAP()

CPageLaserPathSet::CPageLaserPathSet() : CPropertyPage(IDD_PAGE_LASERPATHSET) {
    m_menu.LoadMenu(IDR_PATHSET_MENU);
}

CPageLaserPathSet::~CPageLaserPathSet() {
    // The window takes the templates along; it goes while this object is whole.
    if (::IsWindow(m_hWnd))
        DestroyWindow();
}

void CPageLaserPathSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHSET_TREE, m_treePath);
}

BOOL CPageLaserPathSet::OnInitDialog() {
    // The base call attaches m_treePath through DoDataExchange, so the tree can be used only after
    // it.
    CPropertyPage::OnInitDialog();
    pathtree::SetTreeImages(m_treePath, m_imageList);
    m_hRoot =
        m_treePath.InsertItem(pathtree::ResString(IDS_PATHSET_ROOT), PATHSET_IMAGE_ROOT, PATHSET_IMAGE_ROOT);
    char last[256] = {};
    GetPrivateProfileString(PATHSET_INI_SECTION, PATHSET_INI_KEY, "", last, sizeof last, IniFileName());
    // An empty entry means no set was remembered. If the remembered file can't be loaded, the page
    // simply keeps the bare root inserted above.
    if (last[0]) {
        CString file = last;
        LoadPathSetFromFile(file);
    }
    return TRUE;
}

void CPageLaserPathSet::OnSize(UINT nType, int cx, int cy) {
    CPropertyPage::OnSize(nType, cx, cy);
    pathtree::FillPage(m_treePath, cx, cy);
}

void CPageLaserPathSet::OnContextMenu(CWnd*, CPoint pos) {
    pathtree::TrackSubMenu(m_menu, 0, pos, this);
}

void CPageLaserPathSet::OnDestroy() {
    // The paths are reached only through the tree items, so they are freed here while the tree
    // window still exists. A null m_hRoot then makes later calls that need the root do nothing.
    RemoveAllPathSet();
    m_hRoot = nullptr;
    m_menu.DestroyMenu();
    CPropertyPage::OnDestroy();
}

void CPageLaserPathSet::OnPathManAddNewGroup() {
    if (!m_hRoot)
        return;
    HTREEITEM group = m_treePath.InsertItem(pathtree::ResString(IDS_PATHSET_NEWGROUP), PATHSET_IMAGE_GROUP,
                                            PATHSET_IMAGE_GROUPSEL, m_hRoot);
    m_treePath.Expand(m_hRoot, TVE_EXPAND);
    m_treePath.EditLabel(group);
}

void CPageLaserPathSet::OnPathManChangeName() {
    if (HTREEITEM item = m_treePath.GetSelectedItem())
        m_treePath.EditLabel(item);
}

// Asks the dialog for a path and hands its ownership to a new tree item; a null path means nothing
// is added. The item goes into the selected group. With a template selected it goes beside that
// template, and with no selection under the root.
void CPageLaserPathSet::AddTemplate(int designType) {
    if (!g_templateDialog || !m_hRoot)
        return;
    CString name;
    CBasePath* path = g_templateDialog(designType, name);
    if (!path)
        return;
    HTREEITEM parent = m_treePath.GetSelectedItem();
    if (!parent)
        parent = m_hRoot;
    else if (TemplateOf(m_treePath, parent))
        parent = m_treePath.GetParentItem(parent);
    if (!parent)
        parent = m_hRoot;
    const int image = ImageOfType(designType);
    HTREEITEM item = m_treePath.InsertItem(name, image, image, parent);
    m_treePath.SetItemData(item, (DWORD_PTR)path);
    m_treePath.Expand(parent, TVE_EXPAND);
}

void CPageLaserPathSet::OnPathManAddCut() {
    AddTemplate(DESIGN_PATH_LASER_CUT);
}
void CPageLaserPathSet::OnPathManAddSweep() {
    AddTemplate(DESIGN_PATH_LASER_SWEEP);
}

// Frees the path of this item and those of the whole branch below it, but leaves the items
// standing. Setting the data to zero keeps a later walk over the same items from deleting a path
// twice.
void CPageLaserPathSet::DeletePathsBelow(HTREEITEM item) {
    delete TemplateOf(m_treePath, item);
    m_treePath.SetItemData(item, 0);
    for (HTREEITEM child = m_treePath.GetChildItem(item); child; child = m_treePath.GetNextSiblingItem(child))
        DeletePathsBelow(child);
}

void CPageLaserPathSet::OnPathManDelete() {
    HTREEITEM item = m_treePath.GetSelectedItem();
    if (!item || item == m_hRoot)
        return;
    DeletePathsBelow(item);
    m_treePath.DeleteItem(item);
}

void CPageLaserPathSet::RemoveAllPathSet() {
    if (m_hRoot)
        DeletePathsBelow(m_hRoot);
}

void CPageLaserPathSet::ResetTree(LPCTSTR rootText) {
    // The paths must go before the items, since DeleteAllItems would drop the last pointers to
    // them. The old root handle is invalid after that, so m_hRoot is set anew.
    RemoveAllPathSet();
    m_treePath.DeleteAllItems();
    m_hRoot = m_treePath.InsertItem(rootText, PATHSET_IMAGE_ROOT, PATHSET_IMAGE_ROOT);
}

void CPageLaserPathSet::OnPathManCreateNew() {
    ResetTree(pathtree::ResString(IDS_PATHSET_ROOT));
    m_treePath.EditLabel(m_hRoot);
}

void CPageLaserPathSet::OnPathManApply() {
    // This command and the two below send the same message and differ only in wParam: 1, 2 or 3.
    pathtree::SendToActiveView(WM_PATHAPPLY, 1, 0);
}
void CPageLaserPathSet::OnPathPartFill() {
    pathtree::SendToActiveView(WM_PATHAPPLY, 2, 0);
}
void CPageLaserPathSet::OnPathColorApply() {
    pathtree::SendToActiveView(WM_PATHAPPLY, 3, 0);
}

void CPageLaserPathSet::OnPathChangeAttr() {
    HTREEITEM item = m_treePath.GetSelectedItem();
    CBasePath* path = TemplateOf(m_treePath, item);
    if (!path)
        return;
    CString name = m_treePath.GetItemText(item);
    // The path is edited in place, so the item's data stays as it is; only a result of 1 carries
    // the new name into the tree.
    if (path->EditPara(name, m_pPathManager) == 1)
        m_treePath.SetItemText(item, name);
}

// Fills the caller's block with the selected template, or with the templates directly inside the
// selected group, and returns their number. Groups inside that group are passed over, and the
// count stops at DESIGN_TEMPLATES_MAX. The tree still owns the paths, so the pointers hold only
// until an item is deleted or the set replaced.
LRESULT CPageLaserPathSet::OnGetRoutemathDesign(WPARAM, LPARAM lParam) {
    auto* out = reinterpret_cast<tagDESIGNTEMPLATES*>(lParam);
    if (!out)
        return 0;
    out->nCount = 0;
    HTREEITEM item = m_treePath.GetSelectedItem();
    if (!item || item == m_hRoot)
        return 0;
    if (CBasePath* path = TemplateOf(m_treePath, item)) {
        out->pPaths[0] = path;
        return out->nCount = 1;
    }
    for (HTREEITEM child = m_treePath.GetChildItem(item); child && out->nCount < DESIGN_TEMPLATES_MAX;
         child = m_treePath.GetNextSiblingItem(child))
        if (CBasePath* path = TemplateOf(m_treePath, child))
            out->pPaths[out->nCount++] = path;
    return out->nCount;
}

// ---- path set files

void CPageLaserPathSet::SaveSonItem(HTREEITEM parent, CFile& file, int level, int version) {
    // Writes depth first: a group's record comes before those of its children, which carry a level
    // one higher. A template's own data follows its record with no length in between, so a reader
    // has to read the path to find the next record.
    for (HTREEITEM item = m_treePath.GetChildItem(parent); item; item = m_treePath.GetNextSiblingItem(item)) {
        const CString text = m_treePath.GetItemText(item);
        if (CBasePath* path = TemplateOf(m_treePath, item)) {
            const tagPATHSETITEM record =
                MakeRecord(PATHSET_ITEM_TEMPLATE, level, text, path->GetDesignPathType());
            file.Write(&record, sizeof record);
            path->SaveDesignToFile(file, version);
        } else {
            const tagPATHSETITEM record = MakeRecord(PATHSET_ITEM_GROUP, level, text, 0);
            file.Write(&record, sizeof record);
            SaveSonItem(item, file, level + 1, version);
        }
    }
}

BOOL CPageLaserPathSet::SavePathSetToFile(CString& fileName) {
    if (!m_hRoot)
        return FALSE;
    CSaveFile file;
    if (!file.Open(fileName))
        return FALSE;
    try {
        // The magic is padded with zeros to its full field, so the version always starts at the
        // same offset.
        char magic[PATHSET_MAGIC_BYTES] = {};
        std::memcpy(magic, PATHSET_MAGIC, std::strlen(PATHSET_MAGIC));
        file.Write(magic, sizeof magic);
        const int32_t version = PATHSET_VERSION;
        file.Write(&version, sizeof version);
        const tagPATHSETITEM root = MakeRecord(PATHSET_ITEM_ROOT, 0, m_treePath.GetItemText(m_hRoot), 0);
        file.Write(&root, sizeof root);
        SaveSonItem(m_hRoot, file, 1, PATHSET_VERSION);
        // Closing inside the try block means that an exception from this last step also counts as
        // a failed save.
        file.Close();
    } catch (CException* e) {
        // A disk that filled up: the old file stays as it was.
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

BOOL CPageLaserPathSet::LoadPathSetFromFile(CString& fileName) {
    if (!::IsWindow(m_treePath.GetSafeHwnd()))
        return FALSE;
    CFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // The extra zero byte ends the string for strcmp whatever the file holds.
    char magic[PATHSET_MAGIC_BYTES + 1] = {};
    int32_t version = 0;
    if (file.Read(magic, PATHSET_MAGIC_BYTES) != (UINT)PATHSET_MAGIC_BYTES ||
        std::strcmp(magic, PATHSET_MAGIC) != 0 || file.Read(&version, sizeof version) != sizeof version ||
        version != PATHSET_VERSION)
        return FALSE;

    // The whole file is read before the tree changes: a record of a kind or design type this version does
    // not know ends the load with the tree as it was. A file that ends inside a template keeps what came
    // before it.
    struct Entry {
        tagPATHSETITEM record;
        std::unique_ptr<CBasePath> path;
    };
    // The entries own their paths until the tree takes them, so a return before that frees every
    // path read so far.
    std::vector<Entry> entries;
    tagPATHSETITEM root;
    std::memset(&root, 0, sizeof root);
    // A file that ends right after the version is accepted as an empty set, and its root gets the
    // default text.
    const bool hasRoot = file.Read(&root, sizeof root) == sizeof root;
    if (hasRoot && root.nKind != PATHSET_ITEM_ROOT)
        return FALSE;
    tagPATHSETITEM record;
    while (file.Read(&record, sizeof record) == sizeof record) {
        std::unique_ptr<CBasePath> path;
        if (record.nKind == PATHSET_ITEM_TEMPLATE && record.nDesignType == DESIGN_PATH_LASER_CUT)
            path = std::make_unique<CLaserCutPath>(0, 0);
        else if (record.nKind == PATHSET_ITEM_TEMPLATE && record.nDesignType == DESIGN_PATH_LASER_SWEEP)
            path = std::make_unique<CLaserSweepPath>(0, 0);
        else if (record.nKind != PATHSET_ITEM_GROUP)
            return FALSE;
        if (path) {
            try {
                // This must consume exactly what SaveDesignToFile wrote, because the next record
                // starts right behind it. On an exception the unfinished path is freed and its
                // record isn't kept.
                path->ReadDesignToFile(file, version);
            } catch (CException* e) {
                e->Delete();
                break;
            }
        }
        entries.push_back({record, std::move(path)});
    }

    // From here on nothing is refused: the old set is freed and the entries read take its place.
    ResetTree(hasRoot ? NameOf(root) : pathtree::ResString(IDS_PATHSET_ROOT));
    HTREEITEM group = nullptr;
    for (Entry& entry : entries) {
        if (entry.record.nKind == PATHSET_ITEM_GROUP) {
            group = m_treePath.InsertItem(NameOf(entry.record), PATHSET_IMAGE_GROUP, PATHSET_IMAGE_GROUPSEL,
                                          m_hRoot);
            continue;
        }
        // A template of a group that never began goes under the root.
        HTREEITEM parent = entry.record.nLevel == 1 || !group ? m_hRoot : group;
        const int image = ImageOfType(entry.record.nDesignType);
        HTREEITEM item = m_treePath.InsertItem(NameOf(entry.record), image, image, parent);
        // The release hands the path to the tree; from now on DeletePathsBelow frees it.
        m_treePath.SetItemData(item, (DWORD_PTR)entry.path.release());
    }
    m_treePath.Expand(m_hRoot, TVE_EXPAND);
    return TRUE;
}

void CPageLaserPathSet::RememberFile(const CString& fileName) {
    // The page opens this file next time; a settings file that cannot be written is told, the set itself
    // stays where it was saved or loaded from.
    if (!WritePrivateProfileString(PATHSET_INI_SECTION, PATHSET_INI_KEY, fileName, IniFileName()))
        ReportSaveFailed(IniFileName());
}

namespace {
constexpr const char* kPathSetFilter = "path design set Files(*.pds) | *.pds |All Files(*.*)|*.*||";
}

void CPageLaserPathSet::OnPathLoadOld() {
    CFileDialog dlg(TRUE, "pds", nullptr, OFN_HIDEREADONLY, kPathSetFilter);
    if (dlg.DoModal() != IDOK)
        return;
    CString file = dlg.GetPathName();
    LoadPathSetFromFile(file);
    RememberFile(file);
}

void CPageLaserPathSet::OnPathSaveCurr() {
    CFileDialog dlg(FALSE, "pds", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPathSetFilter);
    if (dlg.DoModal() != IDOK)
        return;
    CString file = dlg.GetPathName();
    // The file is remembered only after a successful save, so a failed one leaves the earlier
    // entry for the next start.
    if (SavePathSetToFile(file))
        RememberFile(file);
    else
        ReportSaveFailed(file);
}
