// The path list page (see pagelaserpathlist.h).
#include "pagelaserpathlist.h"

#include "pathmanager.h"
#include "pathtreepage.h"

// Shows paths in a tree of three levels: the root, an item for each element, and that element's
// paths. Incoming messages add and remove the items, while the menu commands leave the tree alone
// and only send requests to the active view. The map of element items has to match the tree, so
// the handlers change both together. An element item keeps its number as item data and a path item
// keeps its path pointer; the commands tell the two apart by whether the item has children.
IMPLEMENT_DYNCREATE(CPageLaserPathList, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLaserPathList, CPropertyPage)
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(WM_PATHADDNEW, &CPageLaserPathList::OnWMPathAddNew)
ON_MESSAGE(WM_PATHDELETE, &CPageLaserPathList::OnWMPathDelete)
ON_MESSAGE(WM_ALLPATHDELETE, &CPageLaserPathList::OnWMAllPathDelete)
ON_COMMAND(ID_PATHLIST_DELETE, &CPageLaserPathList::OnPathListDelete)
ON_COMMAND(ID_PATHLIST_CHANGE, &CPageLaserPathList::OnPathListChange)
END_MESSAGE_MAP()

CPageLaserPathList::CPageLaserPathList() : CPropertyPage(IDD_PAGE_LASERPATHLIST) {
    m_menu.LoadMenu(IDR_PATHSET_MENU);
}

CPageLaserPathList::~CPageLaserPathList() = default;

void CPageLaserPathList::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHLIST_TREE, m_treeList);
}

void CPageLaserPathList::InsertRoot() {
    m_hRoot =
        m_treeList.InsertItem(pathtree::ResString(IDS_PATHLIST_ROOT), PATHSET_IMAGE_ROOT, PATHSET_IMAGE_ROOT);
}

BOOL CPageLaserPathList::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_treeList to its control; the tree can't
    // be filled before that.
    CPropertyPage::OnInitDialog();
    pathtree::SetTreeImages(m_treeList, m_imageList);
    InsertRoot();
    return TRUE;
}

void CPageLaserPathList::OnSize(UINT nType, int cx, int cy) {
    CPropertyPage::OnSize(nType, cx, cy);
    pathtree::FillPage(m_treeList, cx, cy);
}

void CPageLaserPathList::OnContextMenu(CWnd*, CPoint pos) {
    pathtree::TrackSubMenu(m_menu, 1, pos, this);
}

void CPageLaserPathList::OnDestroy() {
    // The map and the root handle go together: with m_hRoot null, OnWMPathAddNew ignores a path
    // announced after this.
    m_elementItems.clear();
    m_hRoot = nullptr;
    m_menu.DestroyMenu();
    CPropertyPage::OnDestroy();
}

// wParam is the element number and lParam the path. The result is 1 even when nothing is added.
// Two paths of element 7 share one item: the first call creates it, the second finds it in the
// map.
LRESULT CPageLaserPathList::OnWMPathAddNew(WPARAM wParam, LPARAM lParam) {
    auto* path = reinterpret_cast<CBasePath*>(lParam);
    if (!m_hRoot || !path)
        return 1;
    const int element = (int)wParam;
    HTREEITEM elementItem = nullptr;
    auto found = m_elementItems.find(element);
    if (found != m_elementItems.end()) {
        elementItem = found->second;
    } else {
        CString text;
        text.Format(pathtree::ResString(IDS_PATHLIST_ELEMENT), element);
        elementItem = m_treeList.InsertItem(text, PATHSET_IMAGE_GROUP, PATHSET_IMAGE_GROUPSEL, m_hRoot);
        m_treeList.SetItemData(elementItem, (DWORD_PTR)(INT_PTR)element);
        m_elementItems.emplace(element, elementItem);
    }
    const CString name = path->GetPathName();
    const int image =
        path->GetDesignPathType() == DESIGN_PATH_LASER_SWEEP ? PATHSET_IMAGE_SWEEP : PATHSET_IMAGE_CUT;
    HTREEITEM item = m_treeList.InsertItem(name, image, image, elementItem);
    m_treeList.SetItemData(item, (DWORD_PTR)path);
    return 1;
}

LRESULT CPageLaserPathList::OnWMPathDelete(WPARAM wParam, LPARAM lParam) {
    auto found = m_elementItems.find((int)wParam);
    if (found == m_elementItems.end())
        return 1;
    HTREEITEM elementItem = found->second;
    for (HTREEITEM item = m_treeList.GetChildItem(elementItem); item;
         item = m_treeList.GetNextSiblingItem(item))
        if (m_treeList.GetItemData(item) == (DWORD_PTR)lParam) {
            m_treeList.DeleteItem(item);
            break;
        }
    // An element item left without children must go as well, or OnPathListDelete would take it for
    // a path and send its number as a pointer.
    if (!m_treeList.ItemHasChildren(elementItem)) {
        m_elementItems.erase(found);
        m_treeList.DeleteItem(elementItem);
    }
    return 1;
}

LRESULT CPageLaserPathList::OnWMAllPathDelete(WPARAM, LPARAM) {
    if (!::IsWindow(m_treeList.GetSafeHwnd()))
        return 1;
    m_elementItems.clear();
    // This removes the root too, so m_hRoot is stale until InsertRoot sets it again.
    m_treeList.DeleteAllItems();
    InsertRoot();
    return 1;
}

void CPageLaserPathList::OnPathListDelete() {
    HTREEITEM item = m_treeList.GetSelectedItem();
    // The root stands for no element: deleting through it would name element 0.
    if (!item || item == m_hRoot)
        return;
    // An element is sent as its number in wParam with lParam 0, a path as its pointer in lParam
    // with wParam 0.
    if (m_treeList.ItemHasChildren(item))
        pathtree::SendToActiveView(WM_PATHLISTDELETE, (WPARAM)m_treeList.GetItemData(item), 0);
    else
        pathtree::SendToActiveView(WM_PATHLISTDELETE, 0, (LPARAM)m_treeList.GetItemData(item));
}

void CPageLaserPathList::OnPathListChange() {
    HTREEITEM item = m_treeList.GetSelectedItem();
    if (!item || item == m_hRoot || m_treeList.ItemHasChildren(item))
        return;
    if (DWORD_PTR path = m_treeList.GetItemData(item))
        pathtree::SendToActiveView(WM_PATHLISTCHANGE, 0, (LPARAM)path);
}
