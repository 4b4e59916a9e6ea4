// A folder tree and a folder list over the file system, standing in for the shell's tree and list
// controls on a page that browses the computer's folders.
//
// The tree's root item stands for the computer; its children are the drives, and each folder item gets its
// subfolders when it is first expanded. Selecting a folder item shows that folder in the related list. The
// list shows the folders and then the files of one folder (name, size, type, modification time), each group
// sorted by name without regard to ASCII case; a double click on the first column's header shows the
// parent folder. Paths are Windows paths with a trailing '\'.
#pragma once

#include "winport.h"

#include <set>
#include <vector>

#ifndef HDN_ITEMDBLCLICK
#define HDN_ITEMDBLCLICK (HDN_FIRST - 3)
struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;
    void* pitem;
};
typedef NMHEADER* LPNMHEADER;
#endif

class CFolderListCtrl : public CListCtrl {
public:
    // Shows the folders and files of folder; FALSE (the list unchanged) when it cannot be read.
    BOOL DisplayFolder(LPCTSTR folder);
    // Shows the parent of the current folder; FALSE at a drive's root or with no folder shown.
    BOOL DisplayParentFolder();
    BOOL GetCurrentFolder(CString& folder) const;
    // The shell's context menu has no counterpart here; the switch is kept for the page that sets it.
    void EnableShellContextMenu(BOOL enable = TRUE) { m_contextMenu = enable; }
    BOOL IsShellContextMenuEnabled() const { return m_contextMenu; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    CString m_folder;
    BOOL m_contextMenu = FALSE;
};

class CFolderTreeCtrl : public CTreeCtrl {
public:
    // Puts the computer item and its drives into the tree (once).
    void Populate();
    void SetRelatedList(CFolderListCtrl* list) { m_list = list; }
    // The folder of an item; FALSE for the computer item.
    BOOL GetItemPath(HTREEITEM item, CString& path) const;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM AddFolderItem(LPCTSTR text, const CString& path, HTREEITEM parent);
    void FillSubfolders(HTREEITEM item);

    CFolderListCtrl* m_list = nullptr;
    std::vector<CString> m_paths; // item data - 1 indexes this; data 0 is the computer item
    std::set<HTREEITEM> m_filled; // items whose subfolders are in the tree
};
