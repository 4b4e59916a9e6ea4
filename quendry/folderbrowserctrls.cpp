/*
 * Fills a tree and a list from the same directory reader, ReadFolder. The tree keeps each folder's
 * path in m_paths and finds it again through the item data, both when an item expands and when the
 * selection moves. A selection change passes that path to the related list, which remembers it as
 * the base for going to the parent. The path handling relies on the trailing backslash that
 * WithSlash and FillSubfolders supply.
 */
#include "folderbrowserctrls.h"

#include <algorithm>
#include <strings.h>

namespace {

struct Entry {
    CString name;
    bool folder;
    ULONGLONG size;
    __time64_t time;
};

// An empty path stays empty, so DisplayFolder can still recognise that no folder was given.
CString WithSlash(CString path) {
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    return path;
}

// The folders (and with files set, the files) of folder, folders first, each sorted by name; FALSE when
// the folder cannot be read.
BOOL ReadFolder(const CString& folder, bool files, std::vector<Entry>& out) {
    out.clear();
    // A missing path or a plain file stops here; a folder without matching entries returns TRUE
    // with out empty.
    if (GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES ||
        !(GetFileAttributes(folder) & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    CFileFind find;
    BOOL more = find.FindFile(folder + "*.*");
    while (more) {
        // CFileFind needs this call before the first entry can be read. It returns zero on the
        // last entry, which is still valid, so the body handles it before the loop ends.
        more = find.FindNextFile();
        if (find.IsDots() || (!files && !find.IsDirectory()))
            continue;
        Entry e{find.GetFileName(), find.IsDirectory() != FALSE, find.GetLength(), 0};
        find.GetLastWriteTime(e.time);
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return strcasecmp(a.name, b.name) < 0;
    });
    return TRUE;
}

} // namespace

// ---- list

BOOL CFolderListCtrl::DisplayFolder(LPCTSTR folder) {
    const CString path = WithSlash(folder ? folder : "");
    std::vector<Entry> entries;
    // Reading comes before any change to the list, so a failure keeps the old rows and m_folder.
    if (path.IsEmpty() || !ReadFolder(path, true, entries))
        return FALSE;
    if (GetHeaderCtrl()->GetItemCount() == 0) {
        InsertColumn(0, "Name", LVCFMT_LEFT, 200);
        InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
        InsertColumn(2, "Type", LVCFMT_LEFT, 100);
        InsertColumn(3, "Modified", LVCFMT_LEFT, 120);
    }
    DeleteAllItems();
    for (const Entry& e : entries) {
        const int row = InsertItem(GetItemCount(), e.name);
        if (!e.folder) {
            SetItemText(row, 1, AfxFormat("%I64u", e.size));
            // "part.nc" gives "nc file"; ".setup" has its dot at 0 and "README" has none, so both
            // show "File".
            const int dot = e.name.ReverseFind('.');
            SetItemText(row, 2, dot > 0 ? e.name.Mid(dot + 1) + " file" : CString("File"));
        } else {
            SetItemText(row, 2, "Folder");
        }
        if (e.time)
            SetItemText(row, 3, CTime(e.time).Format("%Y-%m-%d %H:%M"));
    }
    m_folder = path;
    return TRUE;
}

BOOL CFolderListCtrl::DisplayParentFolder() {
    if (m_folder.IsEmpty())
        return FALSE;
    // "C:\Jobs\Old\" becomes "C:\Jobs\Old", whose last backslash is at 7, so Left(8) gives
    // "C:\Jobs\". "C:\" becomes "C:", which has no backslash left.
    const CString inner = m_folder.Left(m_folder.GetLength() - 1);
    const int slash = inner.ReverseFind('\\');
    if (slash < 0)
        return FALSE; // a drive's root
    return DisplayFolder(inner.Left(slash + 1));
}

BOOL CFolderListCtrl::GetCurrentFolder(CString& folder) const {
    folder = m_folder;
    return !m_folder.IsEmpty();
}

BOOL CFolderListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The header control notifies its parent, this list, so the double click arrives here. Other
    // columns' double clicks are consumed without action.
    if (hdr && hdr->code == HDN_ITEMDBLCLICK) {
        if (reinterpret_cast<const NMHEADER*>(lParam)->iItem == 0)
            DisplayParentFolder();
        *pResult = 0;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

// ---- tree

BEGIN_MESSAGE_MAP(CFolderTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CFolderTreeCtrl::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CFolderTreeCtrl::OnSelChanged)
END_MESSAGE_MAP()

void CFolderTreeCtrl::PreSubclassWindow() {
    CTreeCtrl::PreSubclassWindow();
    Populate();
}

HTREEITEM CFolderTreeCtrl::AddFolderItem(LPCTSTR text, const CString& path, HTREEITEM parent) {
    HTREEITEM item = InsertItem(text, parent);
    if (item) {
        m_paths.push_back(path);
        // Taken after the push, so the first path gets 1 and 0 stays free for the computer item.
        SetItemData(item, m_paths.size());
    }
    return item;
}

void CFolderTreeCtrl::Populate() {
    if (!m_hWnd || GetRootItem())
        return;
    HTREEITEM root = InsertItem("Computer");
    SetItemData(root, 0);
    char drives[26 * 4 + 1];
    // The buffer holds 26 strings like "C:\" with their terminators, plus the final one. A result
    // not below the buffer size means it was too small, and the loop then adds nothing.
    const DWORD n = GetLogicalDriveStrings(sizeof drives, drives);
    for (const char* d = drives; n < sizeof drives && *d; d += strlen(d) + 1) {
        CString path(d);
        AddFolderItem(path.Left(2), WithSlash(path), root);
    }
    m_filled.insert(root);
}

BOOL CFolderTreeCtrl::GetItemPath(HTREEITEM item, CString& path) const {
    const DWORD_PTR data = item ? GetItemData(item) : 0;
    if (data == 0 || data > m_paths.size())
        return FALSE;
    path = m_paths[data - 1];
    return TRUE;
}

void CFolderTreeCtrl::FillSubfolders(HTREEITEM item) {
    CString path;
    if (m_filled.count(item) || !GetItemPath(item, path))
        return;
    // Marked before reading, so each folder is read at most once, even if the read fails; later
    // changes on disk do not appear in the tree.
    m_filled.insert(item);
    std::vector<Entry> folders;
    if (!ReadFolder(path, false, folders))
        return;
    for (const Entry& e : folders)
        AddFolderItem(e.name, path + e.name + "\\", item);
}

void CFolderTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMTREEVIEW* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (nm->action == TVE_EXPAND)
        FillSubfolders(nm->itemNew.hItem);
    *pResult = 0;
}

void CFolderTreeCtrl::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const NMTREEVIEW* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    CString path;
    // The computer item has no path, so selecting it leaves the list as it was.
    if (m_list && GetItemPath(nm->itemNew.hItem, path))
        m_list->DisplayFolder(path);
    *pResult = 0;
}
