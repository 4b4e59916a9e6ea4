// Tree, tab, spin, slider, progress, IP address, tool bar, status bar, dialog bar and the feature pack's
// button (see commctrls.h).
#include "winport/commctrls.h"
#include "winport/registry.h"
#include "winport/gdiobj.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"
#include "winport/sysparams.h"
#include "labeledit.h"
#include "window_internal.h"

#include <algorithm>
#include <functional>
#include <strings.h>
#include <unordered_map>

using namespace winport::detail;

namespace {

// Copies at most cap - 1 bytes and then terminates: "Hello" into a buffer of 4 gives "Hel". A null
// buffer or a capacity of 0 or less leaves everything untouched.
void CopyOut(const std::string& s, LPTSTR dst, int cap) {
    if (!dst || cap <= 0)
        return;
    size_t n = std::min(s.size(), (size_t)cap - 1);
    memcpy(dst, s.data(), n);
    dst[n] = 0;
}

// ---- tree

struct TreeNode {
    // Top-level items store TVI_ROOT here, not null. GetNextItem turns it into null for callers.
    HTREEITEM parent = TVI_ROOT;
    std::vector<HTREEITEM> kids;
    std::string text;
    int image = 0, selImage = 0;
    UINT state = 0;
    LPARAM data = 0;
};

// State of one tree. A handle is a number looked up in nodes, not a pointer. Each item's handle
// also stands in its parent's kids, or in roots for a top-level item, so inserting and deleting
// must change both places.
class TreeImpl : public ControlImpl {
public:
    std::unordered_map<HTREEITEM, TreeNode> nodes; // by handle; a page may hold many thousands
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    // InsertItem adds 0x10 before use, so the first item gets handle 0x20. The counter only grows,
    // so the handle of a deleted item is not given out again.
    uintptr_t next = 0x10;
    // Indexed by the type passed to SetImageList, 0 to 2. Only the pointers are held, so the lists
    // must outlive their use here.
    CImageList* images[3] = {nullptr, nullptr, nullptr};
    HWND labelEdit = nullptr;      // the edit of a label being edited
    HTREEITEM labelItem = nullptr; // and its item
    LRESULT labelAnswer = 0;       // the parent's answer to the last TVN_ENDLABELEDIT
    bool WndProc(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
        if (msg == WM_GETDLGCODE) {
            // Tells the dialog's keyboard handling to leave arrow keys and typed characters to the
            // tree.
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        }
        return false;
    }
    // Null and TVI_ROOT both name the top level. An unknown handle gives null, which callers must
    // check. The pointer survives the adding of other items but not the erasing of this one.
    std::vector<HTREEITEM>* Kids(HTREEITEM parent) {
        if (parent == TVI_ROOT || parent == nullptr)
            return &roots;
        auto it = nodes.find(parent);
        return it == nodes.end() ? nullptr : &it->second.kids;
    }
    TreeNode* Node(HTREEITEM h) {
        auto it = nodes.find(h);
        return it == nodes.end() ? nullptr : &it->second;
    }
};

TreeImpl* TV(HWND h) { return ControlState<TreeImpl>(h, "SysTreeView32"); }

// Sends one tree notification to the parent and returns its answer. For the "changing" and
// "expanding" codes callers take a nonzero answer as a refusal.
LRESULT NotifyTree(HWND h, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem) {
    NMTREEVIEW nm{};
    nm.action = action;
    TreeImpl* tv = TV(h);
    auto fill = [&](TVITEM& it, HTREEITEM item) {
        it.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        it.hItem = item;
        // A null or unknown item leaves lParam and state at 0, so a change from or to no selection
        // can be reported through the same path.
        if (TreeNode* n = tv->Node(item)) {
            it.lParam = n->data;
            it.state = n->state;
        }
    };
    fill(nm.itemOld, oldItem);
    fill(nm.itemNew, newItem);
    return NotifyParent(h, nm.hdr, code);
}

// Moves the selection for both the program and the user; action says which. TVN_SELCHANGING goes
// out first and may refuse, then the state changes, then TVN_SELCHANGED reports it. A null item
// clears the selection, and choosing the current item again succeeds without notifying.
bool SelectTreeItem(HWND h, HTREEITEM item, UINT action) {
    TreeImpl* tv = TV(h);
    if (item && !tv->Node(item))
        return false;
    HTREEITEM old = tv->selected;
    if (old == item)
        return true;
    if (NotifyTree(h, TVN_SELCHANGING, action, old, item))
        return false;
    // The parent's handler has just run and may have changed the tree, so the state and both nodes
    // are looked up again instead of being kept across the call.
    tv = TV(h);
    if (TreeNode* n = tv->Node(old))
        n->state &= ~TVIS_SELECTED;
    if (TreeNode* n = tv->Node(item))
        n->state |= TVIS_SELECTED;
    tv->selected = item;
    ::InvalidateRect(h, nullptr, FALSE);
    NotifyTree(h, TVN_SELCHANGED, action, old, item);
    return true;
}

// ---- tab

struct TabItem {
    std::string text;
    int image = -1;
    LPARAM data = 0;
};

class TabImpl : public ControlImpl {
public:
    std::vector<TabItem> items;
    // -1 means that no tab is current, as in an empty control or after the current tab was
    // deleted.
    int cur = -1;
    CImageList* images = nullptr;
    bool WndProc(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
        if (msg == WM_GETDLGCODE) {
            result = DLGC_WANTARROWS;
            return true;
        }
        return false;
    }
};

TabImpl* TC(HWND h) { return ControlState<TabImpl>(h, "SysTabControl32"); }
// Tabs have one fixed size whatever their text. GetItemRect and AdjustRect both depend on it and
// must agree.
constexpr int kTabHeight = 22;
constexpr int kTabWidth = 80;

// ---- spin, slider, progress, IP address

class SpinImpl : public ControlImpl {
public:
    int lower = 100, upper = 0; // the default range of an up-down control runs backwards
    int pos = 0;
    int base = 10;
    // With the UDS_SETBUDDYINT style this window's text and pos follow each other: SetPos writes
    // the text and GetPos32 reads it back.
    HWND buddy = nullptr;
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};
SpinImpl* UD(HWND h) { return ControlState<SpinImpl>(h, "msctls_updown32"); }

class SliderImpl : public ControlImpl {
public:
    int lo = 0, hi = 100, pos = 0, page = 20, line = 1, freq = 1;
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};
SliderImpl* TB(HWND h) { return ControlState<SliderImpl>(h, "msctls_trackbar32"); }

class ProgressImpl : public ControlImpl {
public:
    int lo = 0, hi = 100, pos = 0, step = 10, state = PBST_NORMAL;
    // -1 lies outside the 24-bit colours, so it marks a colour that has not been set. The first
    // SetBarColor or SetBkColor returns it as the old value.
    COLORREF bar = (COLORREF)-1, bk = (COLORREF)-1;
    bool marquee = false;
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};
ProgressImpl* PB(HWND h) { return ControlState<ProgressImpl>(h, "msctls_progress32"); }

class IpImpl : public ControlImpl {
public:
    int fields[4] = {-1, -1, -1, -1}; // -1: blank
    // TypeAddress holds typed values to these limits. SetAddress, the program's way in, does not
    // look at them.
    BYTE lo[4] = {0, 0, 0, 0}, hi[4] = {255, 255, 255, 255};
    bool WndProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) override {
        if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH) {
            // The text a user sees: the four fields with dots, blank fields empty.
            std::string t;
            // Fields 10, blank, 0 and 1 read as "10..0.1", and a wholly blank address reads as
            // "...".
            for (int i = 0; i < 4; ++i)
                t += (i ? "." : "") + (fields[i] < 0 ? std::string() : std::to_string(fields[i]));
            if (msg == WM_GETTEXTLENGTH) {
                result = (LRESULT)t.size();
            } else {
                (void)hwnd;
                CopyOut(t, reinterpret_cast<LPTSTR>(lParam), (int)0x7fffffff);
                result = (LRESULT)t.size();
            }
            return true;
        }
        return false;
    }
};
IpImpl* IP(HWND h) { return ControlState<IpImpl>(h, "SysIPAddress32"); }

// ---- bars

struct BarItem {
    // One record serves tool bar buttons and status bar panes. Width belongs to panes and
    // separators; plain buttons have a fixed size, and a separator with width 0 gets the default.
    UINT id = 0;
    UINT style = 0;
    int image = 0;
    int width = 0;
    std::string text;
    bool enabled = true, checked = false, pressed = false, hidden = false;
    DWORD data = 0; // a control button's owner value
};

class BarImpl : public ControlImpl {
public:
    std::vector<BarItem> items;
    // Only the running number of images is kept, to give each AddBitmap call its first index.
    int imageCount = 0; // images added with AddBitmap
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    // Finds the first item with this ID. Where several items share one, as separators do, the
    // later ones can be reached only by index.
    int Index(UINT id) const {
        for (int i = 0; i < (int)items.size(); ++i)
            if (items[i].id == id)
                return i;
        return -1;
    }
    bool Valid(int i) const { return i >= 0 && i < (int)items.size(); }
};
// Tool bars and status bars share the same state type, so each accessor names the window class it
// is for.
BarImpl* TBAR(HWND h) { return ControlState<BarImpl>(h, "ToolbarWindow32"); }
BarImpl* SBAR(HWND h) { return ControlState<BarImpl>(h, "msctls_statusbar32"); }

class StaticBehaviourless : public ControlImpl {
public:
    bool WndProc(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

// The static object below registers the eight control classes during static initialization. Each
// gets a factory for its state and one for the wrapper object; the second returns a plain new
// object, so whoever calls it takes ownership.
struct Registrar {
    Registrar() {
        RegisterControlClass("SysTreeView32", [] { return std::make_unique<TreeImpl>(); },
                             [] { return (CWnd*)new CTreeCtrl; });
        RegisterControlClass("SysTabControl32", [] { return std::make_unique<TabImpl>(); },
                             [] { return (CWnd*)new CTabCtrl; });
        RegisterControlClass("msctls_updown32", [] { return std::make_unique<SpinImpl>(); },
                             [] { return (CWnd*)new CSpinButtonCtrl; });
        RegisterControlClass("msctls_trackbar32", [] { return std::make_unique<SliderImpl>(); },
                             [] { return (CWnd*)new CSliderCtrl; });
        RegisterControlClass("msctls_progress32", [] { return std::make_unique<ProgressImpl>(); },
                             [] { return (CWnd*)new CProgressCtrl; });
        RegisterControlClass("SysIPAddress32", [] { return std::make_unique<IpImpl>(); },
                             [] { return (CWnd*)new CIPAddressCtrl; });
        RegisterControlClass("ToolbarWindow32", [] { return std::make_unique<BarImpl>(); },
                             [] { return (CWnd*)new CToolBar; });
        RegisterControlClass("msctls_statusbar32", [] { return std::make_unique<BarImpl>(); },
                             [] { return (CWnd*)new CStatusBar; });
    }
} g_registrar;

} // namespace

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)
IMPLEMENT_DYNAMIC(CMFCButton, CButton)
IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)

// ---- tree

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Adds one item and returns its handle, or null when the parent is unknown. Fields that the mask
// does not name keep the defaults of TreeNode. The other overloads build a TVINSERTSTRUCT and end
// up here.
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* s) {
    TreeImpl* tv = TV(m_hWnd);
    HTREEITEM parent = s->hParent ? s->hParent : TVI_ROOT;
    std::vector<HTREEITEM>* kids = tv->Kids(parent);
    if (!kids)
        return nullptr;
    TreeNode n;
    n.parent = parent;
    const TVITEM& it = s->item;
    if (it.mask & TVIF_TEXT)
        n.text = it.pszText ? it.pszText : "";
    if (it.mask & TVIF_IMAGE)
        n.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE)
        n.selImage = it.iSelectedImage;
    if (it.mask & TVIF_PARAM)
        n.data = it.lParam;
    // Only bits named in stateMask count. TVIS_SELECTED is dropped because the selection must go
    // through SelectTreeItem, which keeps tv->selected in step with the bit.
    if (it.mask & TVIF_STATE)
        n.state = it.state & it.stateMask & ~TVIS_SELECTED;
    HTREEITEM h = reinterpret_cast<HTREEITEM>(tv->next += 0x10);
    size_t at = kids->size();
    if (s->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (s->hInsertAfter == TVI_SORT) {
        at = 0;
        // Passes over equal texts too, ignoring case, so a new item lands after its equals: "b"
        // added to "A", "B", "c" goes to index 2. The walk stops at the first larger text, so it
        // relies on siblings that are already sorted.
        while (at < kids->size() && strcasecmp(tv->nodes[(*kids)[at]].text.c_str(), n.text.c_str()) <= 0)
            ++at;
    } else if (s->hInsertAfter != TVI_LAST) {
        // Goes right behind the named sibling, so after index 0 means index 1. A handle that is
        // not among the siblings puts the item at the end.
        auto pos = std::find(kids->begin(), kids->end(), s->hInsertAfter);
        at = pos == kids->end() ? kids->size() : (size_t)(pos - kids->begin()) + 1;
    }
    // The two records belong together: the sibling list gives the order and nodes gives the
    // content. Adding to nodes does not move the parent's node, so kids would stay valid in either
    // order.
    kids->insert(kids->begin() + at, h);
    tv->nodes[h] = n;
    Invalidate(FALSE);
    return h;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT s{hParent, hInsertAfter, {TVIF_TEXT, nullptr, 0, 0, const_cast<LPTSTR>(lpszItem), 0, 0, 0, 0, 0}};
    return InsertItem(&s);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT s{hParent, hInsertAfter,
                     {TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, 0, 0, const_cast<LPTSTR>(lpszItem), 0,
                      nImage, nSelectedImage, 0, 0}};
    return InsertItem(&s);
}

// Deletes an item with everything below it, children before parents. TVI_ROOT or null empties the
// whole tree. The parent window gets TVN_DELETEITEM for each item while it is still stored, so the
// notification can carry the item's data.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    if (hItem == TVI_ROOT || hItem == nullptr)
        return DeleteAllItems();
    TreeImpl* tv = TV(m_hWnd);
    if (!tv->Node(hItem))
        return FALSE;
    // A copy, because each nested DeleteItem takes its handle out of the original list while this
    // loop runs.
    std::vector<HTREEITEM> kids = tv->nodes[hItem].kids;
    for (HTREEITEM k : kids)
        DeleteItem(k);
    // The selection is cleared while the node still exists, so the selection notifications can
    // carry its data as the old item.
    if (TV(m_hWnd)->selected == hItem)
        SelectTreeItem(m_hWnd, nullptr, TVC_UNKNOWN);
    NotifyTree(m_hWnd, TVN_DELETEITEM, 0, hItem, nullptr);
    // Looked up again after the notification. The handle leaves the sibling list before the node
    // is erased, because the node is what tells which list that is.
    tv = TV(m_hWnd);
    if (std::vector<HTREEITEM>* siblings = tv->Kids(tv->nodes[hItem].parent))
        siblings->erase(std::remove(siblings->begin(), siblings->end(), hItem), siblings->end());
    tv->nodes.erase(hItem);
    Invalidate(FALSE);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    // A copy for the same reason as in DeleteItem: roots shrinks with each deletion.
    std::vector<HTREEITEM> roots = TV(m_hWnd)->roots;
    for (HTREEITEM r : roots)
        DeleteItem(r);
    return TRUE;
}

UINT CTreeCtrl::GetCount() const { return (UINT)TV(m_hWnd)->nodes.size(); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

// The one navigation routine behind the small getters above. Null means that there is no such
// item, which is also what ends the loops built on it.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    TreeImpl* tv = TV(m_hWnd);
    switch (nCode) {
    case TVGN_ROOT:
    // No scroll position is kept, so the first visible item is the first root.
    case TVGN_FIRSTVISIBLE:
        return tv->roots.empty() ? nullptr : tv->roots.front();
    case TVGN_CARET:
        return tv->selected;
    case TVGN_CHILD: {
        // A null item means the top level, so its first child is the first root.
        std::vector<HTREEITEM>* k = tv->Kids(hItem ? hItem : TVI_ROOT);
        return k && !k->empty() ? k->front() : nullptr;
    }
    case TVGN_PARENT: {
        TreeNode* n = tv->Node(hItem);
        // Turning TVI_ROOT into null lets loops that climb through the parents stop at the top
        // level.
        return n && n->parent != TVI_ROOT ? n->parent : nullptr;
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        TreeNode* n = tv->Node(hItem);
        if (!n)
            return nullptr;
        // Relies on a parent staying stored as long as its children do, which DeleteItem provides
        // for by removing children first.
        std::vector<HTREEITEM>* s = tv->Kids(n->parent);
        auto it = std::find(s->begin(), s->end(), hItem);
        if (nCode == TVGN_NEXT)
            return it + 1 < s->end() ? *(it + 1) : nullptr;
        return it > s->begin() ? *(it - 1) : nullptr;
    }
    case TVGN_NEXTVISIBLE: {
        TreeNode* n = tv->Node(hItem);
        if (!n)
            return nullptr;
        // Steps to the next row in display order: into an open item's first child, otherwise to
        // the next sibling of the item or of its nearest ancestor that has one. With A open over
        // A1 and then B, the order is A, A1, B, null.
        if ((n->state & TVIS_EXPANDED) && !n->kids.empty())
            return n->kids.front();
        for (HTREEITEM h = hItem; h; h = GetNextItem(h, TVGN_PARENT))
            if (HTREEITEM s = GetNextItem(h, TVGN_NEXT))
                return s;
        return nullptr;
    }
    }
    return nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return SelectTreeItem(m_hWnd, hItem, TVC_UNKNOWN); }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    return n && !n->kids.empty();
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    return n ? CString(n->text.c_str()) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    n->text = lpszItem ? lpszItem : "";
    Invalidate(FALSE);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    // An unknown item gives 0, the same as an item whose data was never set.
    return n ? (DWORD_PTR)n->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    n->data = (LPARAM)dwData;
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    nImage = n->image;
    nSelectedImage = n->selImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    n->image = nImage;
    n->selImage = nSelectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    return n ? n->state & nStateMask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    // Bits outside the mask keep their value: state 0x22 with new state 0 and mask 0x20 becomes
    // 0x02. No notification is sent, so selecting and expanding belong to SelectItem and Expand.
    n->state = (n->state & ~nStateMask) | (nState & nStateMask);
    return TRUE;
}

// The check mark is the state image index in bits 12 to 15: 0x2000 is index 2, checked, and 0x1000
// is index 1, unchecked. Index 0, an item with no state image, also reads as unchecked.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const { return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2; }
BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// Opens or closes an item. An item that is already in the wanted state returns TRUE without
// notifying, and a parent that refuses TVN_ITEMEXPANDING leaves it as it was. Having children is
// not required.
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    TreeNode* n = TV(m_hWnd)->Node(hItem);
    if (!n)
        return FALSE;
    bool expanded = n->state & TVIS_EXPANDED;
    // Codes other than TVE_EXPAND and TVE_COLLAPSE turn the present state round.
    bool want = nCode == TVE_EXPAND ? true : nCode == TVE_COLLAPSE ? false : !expanded;
    if (want == expanded)
        return TRUE;
    UINT action = want ? TVE_EXPAND : TVE_COLLAPSE;
    if (NotifyTree(m_hWnd, TVN_ITEMEXPANDING, action, nullptr, hItem))
        return FALSE;
    // The handler of TVN_ITEMEXPANDING often fills or changes the branch and may have deleted this
    // very item, so the old node pointer must not be used.
    if ((n = TV(m_hWnd)->Node(hItem)) == nullptr)
        return FALSE;
    n->state = want ? (n->state | TVIS_EXPANDED) : (n->state & ~TVIS_EXPANDED);
    NotifyTree(m_hWnd, TVN_ITEMEXPANDED, action, nullptr, hItem);
    Invalidate(FALSE);
    return TRUE;
}

// Opens the ancestors from the nearest upwards. The parent may refuse any of these steps; the
// result says only whether the item exists.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    for (HTREEITEM p = GetParentItem(hItem); p; p = GetParentItem(p))
        Expand(p, TVE_EXPAND);
    return TV(m_hWnd)->Node(hItem) != nullptr;
}

// Sorts one level by text, ignoring case, and leaves the levels below alone. Items with equal text
// keep their order, and a null item sorts the top level.
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
    TreeImpl* tv = TV(m_hWnd);
    std::vector<HTREEITEM>* k = tv->Kids(hItem ? hItem : TVI_ROOT);
    if (!k)
        return FALSE;
    std::stable_sort(k->begin(), k->end(), [&](HTREEITEM a, HTREEITEM b) {
        return strcasecmp(tv->nodes[a].text.c_str(), tv->nodes[b].text.c_str()) < 0;
    });
    return TRUE;
}

// The compare function receives the data values of two items and the caller's lParam, not handles
// or texts. A negative result puts the first before the second, so data 3, 1, 2 under a plain
// subtraction becomes 1, 2, 3.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) {
    TreeImpl* tv = TV(m_hWnd);
    std::vector<HTREEITEM>* k = tv->Kids(pSort->hParent ? pSort->hParent : TVI_ROOT);
    if (!k || !pSort->lpfnCompare)
        return FALSE;
    // Sorting works on a copy, so the tree's own list keeps its old order while the program's
    // compare function runs, and changes in one step at the end.
    std::vector<HTREEITEM> v = *k;
    // Insertion sort: stable and safe with any comparison.
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && pSort->lpfnCompare(tv->nodes[v[j]].data, tv->nodes[v[j - 1]].data, pSort->lParam) < 0; --j)
            std::swap(v[j], v[j - 1]);
    *TV(m_hWnd)->Kids(pSort->hParent ? pSort->hParent : TVI_ROOT) = v;
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int type) {
    TreeImpl* tv = TV(m_hWnd);
    if (type < 0 || type > 2)
        return nullptr;
    // The former list is handed back and not deleted, since the tree never owned it.
    CImageList* old = tv->images[type];
    tv->images[type] = pImageList;
    return old;
}

CImageList* CTreeCtrl::GetImageList(int type) const { return type >= 0 && type <= 2 ? TV(m_hWnd)->images[type] : nullptr; }

namespace {
// Reports the start and the end of a label edit. Callers read the answer in opposite ways: nonzero
// refuses TVN_BEGINLABELEDIT but accepts the text of TVN_ENDLABELEDIT.
LRESULT NotifyLabel(HWND tree, HTREEITEM item, LPTSTR text, int textMax, UINT code) {
    NMTVDISPINFO info{};
    info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    info.item.hItem = item;
    info.item.pszText = text;
    info.item.cchTextMax = textMax;
    if (TreeNode* n = TV(tree)->Node(item))
        info.item.lParam = n->data;
    return NotifyParent(tree, info.hdr, code);
}
} // namespace

// Asks the parent, then opens an edit over the item's label. It returns while the edit is still
// open; the callback given to OpenLabelEdit finishes the work later. Null means an unknown item, a
// refusal or an edit that could not be opened.
CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
    if (!TV(m_hWnd)->Node(hItem))
        return nullptr;
    // labelEdit and labelItem hold just one edit, so one that is still open is ended first.
    if (CEdit* open = GetEditControl())
        static_cast<winport::detail::LabelEdit*>(open)->End(true);
    CString current = GetItemText(hItem);
    const LRESULT refused =
        NotifyLabel(m_hWnd, hItem, current.GetBuffer(), current.GetLength() + 1, TVN_BEGINLABELEDIT);
    current.ReleaseBuffer();
    // The handler of TVN_BEGINLABELEDIT may have destroyed the tree or deleted the item, so both
    // are checked again before either is used.
    if (refused || !::IsWindow(m_hWnd) || !TV(m_hWnd)->Node(hItem))
        return nullptr;
    // The label's row: one row of 16 pixels per visible item above it.
    int row = 0;
    for (HTREEITEM h = GetNextItem(nullptr, TVGN_FIRSTVISIBLE); h && h != hItem;
         h = GetNextItem(h, TVGN_NEXTVISIBLE))
        ++row;
    CRect client;
    GetClientRect(client);
    // The edit spans the client area's width, with at least 16 pixels so that an empty client area
    // still gives it some room. Row 2, the third visible item, lies from 32 to 48.
    const CRect label(0, row * 16, std::max<int>(client.right, 16), row * 16 + 16);
    // The callback keeps the window handle and not this, because the tree may be gone by the time
    // the edit ends.
    HWND tree = m_hWnd;
    auto* edit = winport::detail::OpenLabelEdit(this, label, current, [tree](LPCTSTR text) {
        TreeImpl* tv = ImplOf<TreeImpl>(tree);
        if (!tv)
            return;
        // The item is saved and the fields are cleared before the parent is told. During
        // TVN_ENDLABELEDIT GetEditControl therefore returns null, and the handler may open an edit
        // on another label.
        HTREEITEM item = tv->labelItem;
        tv->labelEdit = nullptr;
        tv->labelItem = nullptr;
        CString typed = text ? text : "";
        // Null text tells the parent that the edit was cancelled. Otherwise the handler gets the
        // buffer itself, and ReleaseBuffer afterwards makes the string's length match what it left
        // there.
        const LRESULT take = NotifyLabel(tree, item, text ? typed.GetBuffer() : nullptr,
                                         typed.GetLength() + 1, TVN_ENDLABELEDIT);
        if (text)
            typed.ReleaseBuffer();
        // The handler may have destroyed the tree, so its state is fetched again before the answer
        // is stored.
        if ((tv = ImplOf<TreeImpl>(tree)) == nullptr)
            return;
        tv->labelAnswer = take;
        // The new label is kept only when the parent accepted it and the edit was not cancelled.
        if (take && text)
            static_cast<CTreeCtrl*>(CWnd::FromHandle(tree))->SetItemText(item, typed);
    });
    if (!edit)
        return nullptr;
    TreeImpl* tv = TV(m_hWnd);
    tv->labelEdit = edit->m_hWnd;
    tv->labelItem = hItem;
    // Cleared so that EditTreeLabel cannot take the answer to an earlier edit for the answer to
    // this one.
    tv->labelAnswer = 0;
    return edit;
}

CEdit* CTreeCtrl::GetEditControl() const {
    HWND h = TV(m_hWnd)->labelEdit;
    // The stored handle may outlive its window, so it counts only while the window exists.
    return h && ::IsWindow(h) ? static_cast<CEdit*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// Plays a user editing a label: sets the text and presses Enter, or presses Escape when text is
// null. Returns the parent's answer to TVN_ENDLABELEDIT, or 0 when the tree is disabled, no edit
// could be opened or the tree has gone afterwards.
LRESULT winport::user::EditTreeLabel(HWND tree, HTREEITEM item, LPCTSTR text) {
    if (!::IsWindowEnabled(tree))
        return 0;
    CTreeCtrl* ctrl = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
    // The edit the program opened on the item, else one the user opens.
    CEdit* edit = ctrl->GetEditControl();
    if (!edit || TV(tree)->labelItem != item)
        edit = ctrl->EditLabel(item);
    if (!edit)
        return 0;
    HWND h = edit->m_hWnd;
    if (text != nullptr)
        ::SendMessage(h, WM_SETTEXT, 0, (LPARAM)text);
    PressKey(h, text != nullptr ? VK_RETURN : VK_ESCAPE);
    // Ending the edit lets the parent's code run, which may destroy the tree, so the state is
    // looked up anew and may be missing.
    TreeImpl* tv = ImplOf<TreeImpl>(tree);
    return tv ? tv->labelAnswer : 0;
}

// ---- tab

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

namespace {

// Takes the fields of p that its mask names.
void ApplyTabItem(TabItem& it, const TCITEM* p) {
    if (p->mask & TCIF_TEXT)
        it.text = p->pszText ? p->pszText : "";
    if (p->mask & TCIF_IMAGE)
        it.image = p->iImage;
    if (p->mask & TCIF_PARAM)
        it.data = p->lParam;
}

} // namespace

LONG CTabCtrl::InsertItem(int nItem, TCITEM* p) {
    TabImpl* tc = TC(m_hWnd);
    TabItem it;
    ApplyTabItem(it, p);
    // An index out of range moves to the nearest end: 9 with two tabs present becomes 2, and -1
    // becomes 0.
    nItem = std::clamp(nItem, 0, (int)tc->items.size());
    tc->items.insert(tc->items.begin() + nItem, it);
    // The first tab becomes current by itself, without a notification. Later insertions at or
    // before the current tab move cur along so that it still names the same tab: cur 1 with an
    // insertion at 0 becomes 2.
    if (tc->cur < 0)
        tc->cur = 0;
    else if (tc->cur >= nItem && tc->items.size() > 1)
        ++tc->cur;
    Invalidate(FALSE);
    return nItem;
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(nItem, lpszItem, -1); }

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    TCITEM it{TCIF_TEXT | TCIF_IMAGE, 0, 0, const_cast<LPTSTR>(lpszItem), 0, nImage, 0};
    return InsertItem(nItem, &it);
}

BOOL CTabCtrl::DeleteItem(int nItem) {
    TabImpl* tc = TC(m_hWnd);
    if (nItem < 0 || nItem >= (int)tc->items.size())
        return FALSE;
    tc->items.erase(tc->items.begin() + nItem);
    // Deleting the current tab leaves none current, and the program must choose one. Deleting an
    // earlier tab moves cur down, so cur 2 with tab 0 deleted becomes 1.
    if (tc->cur == nItem)
        tc->cur = -1;
    else if (tc->cur > nItem)
        --tc->cur;
    Invalidate(FALSE);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
    TabImpl* tc = TC(m_hWnd);
    tc->items.clear();
    tc->cur = -1;
    return TRUE;
}

int CTabCtrl::GetItemCount() const { return (int)TC(m_hWnd)->items.size(); }

// Fills only the fields named in the mask. The text goes into the caller's own buffer, cut to
// cchTextMax, so pszText and cchTextMax must be set before the call.
BOOL CTabCtrl::GetItem(int nItem, TCITEM* p) const {
    TabImpl* tc = TC(m_hWnd);
    if (nItem < 0 || nItem >= (int)tc->items.size())
        return FALSE;
    const TabItem& it = tc->items[nItem];
    if (p->mask & TCIF_TEXT)
        CopyOut(it.text, p->pszText, p->cchTextMax);
    if (p->mask & TCIF_IMAGE)
        p->iImage = it.image;
    if (p->mask & TCIF_PARAM)
        p->lParam = it.data;
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* p) {
    TabImpl* tc = TC(m_hWnd);
    if (nItem < 0 || nItem >= (int)tc->items.size())
        return FALSE;
    ApplyTabItem(tc->items[nItem], p);
    Invalidate(FALSE);
    return TRUE;
}

int CTabCtrl::GetCurSel() const { return TC(m_hWnd)->cur; }

// The program's way to change the tab: the parent is not notified, unlike
// winport::user::SelectTab. Returns the former index; -1 can mean a bad index or that no tab was
// current.
int CTabCtrl::SetCurSel(int nItem) {
    TabImpl* tc = TC(m_hWnd);
    if (nItem < 0 || nItem >= (int)tc->items.size())
        return -1;
    int old = tc->cur;
    tc->cur = nItem;
    Invalidate(FALSE);
    return old;
}

// The tabs stand in one row, 2 pixels in from the corner: tab 1 covers x 82 to 162 and y 2 to 24.
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const {
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    *lpRect = CRect(2 + nItem * kTabWidth, 2, 2 + (nItem + 1) * kTabWidth, 2 + kTabHeight);
    return TRUE;
}

// Converts between the whole control and the page area below the tabs; the two directions undo
// each other. The whole area 0,0,200,100 gives the page 4,26,196,96. The comma joins both changes
// into one statement, so each branch does its pair together.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) {
    CRect r(lpRect);
    if (bLarger)
        r.InflateRect(4, 4), r.top -= kTabHeight;
    else
        r.DeflateRect(4, 4), r.top += kTabHeight;
    *lpRect = r;
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
    TabImpl* tc = TC(m_hWnd);
    CImageList* old = tc->images;
    tc->images = pImageList;
    return old;
}

CImageList* CTabCtrl::GetImageList() const { return TC(m_hWnd)->images; }

// ---- spin

namespace {
// Writes the position into the buddy, but only with the UDS_SETBUDDYINT style. Position 255
// appears as "255" in base 10 and as "0x00FF" in base 16.
void SetBuddyText(HWND spin, SpinImpl* ud) {
    if (!ud->buddy || !(::GetWindowLong(spin, GWL_STYLE) & UDS_SETBUDDYINT))
        return;
    char buf[32];
    if (ud->base == 16)
        snprintf(buf, sizeof buf, "0x%04X", ud->pos);
    else
        snprintf(buf, sizeof buf, "%d", ud->pos);
    ::SetWindowText(ud->buddy, buf);
}
} // namespace

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The automatic buddy is the sibling just before the spin, so that window must already exist
    // when the spin is created.
    if (dwStyle & UDS_AUTOBUDDY)
        SetBuddy(GetWindow(GW_HWNDPREV));
    return TRUE;
}

// The limits are stored in the order given, because their order decides which way the arrows
// count. Only the clamping of pos needs them sorted.
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    SpinImpl* ud = UD(m_hWnd);
    ud->lower = nLower;
    ud->upper = nUpper;
    int lo = std::min(nLower, nUpper), hi = std::max(nLower, nUpper);
    ud->pos = std::clamp(ud->pos, lo, hi);
}

DWORD CSpinButtonCtrl::GetRange() const {
    SpinImpl* ud = UD(m_hWnd);
    // The upper limit goes into the low word and the lower limit into the high word, each cut to
    // 16 bits. GetRange32 gives the full values.
    return MAKELONG(ud->upper, ud->lower);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    SpinImpl* ud = UD(m_hWnd);
    lower = ud->lower;
    upper = ud->upper;
}

int CSpinButtonCtrl::SetPos(int nPos) {
    SpinImpl* ud = UD(m_hWnd);
    int old = ud->pos;
    // The range may run backwards, and std::clamp needs its bounds in order. With the default 100
    // to 0, SetPos(150) gives 100.
    int lo = std::min(ud->lower, ud->upper), hi = std::max(ud->lower, ud->upper);
    ud->pos = std::clamp(nPos, lo, hi);
    SetBuddyText(m_hWnd, ud);
    return old;
}

int CSpinButtonCtrl::GetPos() const { return GetPos32(); }

int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const {
    SpinImpl* ud = UD(m_hWnd);
    // With a buddy whose text is a number, that number is the position, as on Windows.
    if (ud->buddy && (GetStyle() & UDS_SETBUDDYINT)) {
        char buf[32] = "";
        ::GetWindowText(ud->buddy, buf, sizeof buf);
        char* end = nullptr;
        // Base 16 lets strtol accept the 0x prefix that SetBuddyText writes. When the text does
        // not start with a number, end stays at buf and the stored position is kept.
        long v = strtol(buf, &end, ud->base == 16 ? 16 : 10);
        if (end != buf)
            ud->pos = (int)v;
    }
    if (lpbError)
        *lpbError = FALSE;
    return ud->pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    SpinImpl* ud = UD(m_hWnd);
    HWND old = ud->buddy;
    ud->buddy = pWndBuddy ? pWndBuddy->m_hWnd : nullptr;
    // An aligned spin takes its width from the buddy's side and sits there at the buddy's height.
    if (pWndBuddy && (GetStyle() & UDS_ALIGNRIGHT)) {
        CRect own, buddy;
        GetWindowRect(own);
        pWndBuddy->GetWindowRect(buddy);
        // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of its
        // parent.
        if (CWnd* parent = GetParent()) {
            parent->ScreenToClient(buddy);
        }
        // A spin created without a width gets that of a vertical scroll bar.
        const int width = own.Width() > 0 ? own.Width() : ::GetSystemMetrics(SM_CXVSCROLL);
        // The buddy gives up a strip on its right and the spin takes it: a buddy from 10 to 110
        // with a width of 17 ends at 93, where the spin begins. The maximum keeps a buddy narrower
        // than the spin from getting a negative width.
        buddy.right = std::max(buddy.left, buddy.right - width);
        pWndBuddy->MoveWindow(buddy);
        MoveWindow(buddy.right, buddy.top, width, buddy.Height());
    }
    return CWnd::FromHandle(old);
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(UD(m_hWnd)->buddy); }

int CSpinButtonCtrl::SetBase(int nBase) {
    SpinImpl* ud = UD(m_hWnd);
    // Other bases are refused with 0 and change nothing. A new base shows in the buddy the next
    // time the position is written.
    if (nBase != 10 && nBase != 16)
        return 0;
    int old = ud->base;
    ud->base = nBase;
    return old;
}

UINT CSpinButtonCtrl::GetBase() const { return (UINT)UD(m_hWnd)->base; }

// ---- slider

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL) {
    SliderImpl* s = TB(m_hWnd);
    s->lo = nMin, s->hi = nMax;
    // std::clamp needs a low bound that is not above the high one. For a reversed range such as 10
    // to 5 both bounds become 10, and so does pos.
    s->pos = std::clamp(s->pos, nMin, std::max(nMin, nMax));
}
// Changing one end goes through SetRange, so the position is brought back into the range here too.
void CSliderCtrl::SetRangeMin(int nMin, BOOL r) { SetRange(nMin, TB(m_hWnd)->hi, r); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL r) { SetRange(TB(m_hWnd)->lo, nMax, r); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const { nMin = TB(m_hWnd)->lo, nMax = TB(m_hWnd)->hi; }
int CSliderCtrl::GetRangeMin() const { return TB(m_hWnd)->lo; }
int CSliderCtrl::GetRangeMax() const { return TB(m_hWnd)->hi; }
// Only moves the thumb. The scroll messages that a user's move brings come from
// winport::user::MoveSlider.
void CSliderCtrl::SetPos(int nPos) {
    SliderImpl* s = TB(m_hWnd);
    s->pos = std::clamp(nPos, s->lo, std::max(s->lo, s->hi));
    Invalidate(FALSE);
}
int CSliderCtrl::GetPos() const { return TB(m_hWnd)->pos; }
void CSliderCtrl::SetTicFreq(int nFreq) { TB(m_hWnd)->freq = nFreq; }
int CSliderCtrl::SetPageSize(int n) { return std::exchange(TB(m_hWnd)->page, n); }
int CSliderCtrl::GetPageSize() const { return TB(m_hWnd)->page; }
int CSliderCtrl::SetLineSize(int n) { return std::exchange(TB(m_hWnd)->line, n); }
int CSliderCtrl::GetLineSize() const { return TB(m_hWnd)->line; }

// ---- progress

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    ProgressImpl* p = PB(m_hWnd);
    p->lo = nLower, p->hi = nUpper;
    // Unlike the slider, the bar takes its limits in either order, so they are sorted for the
    // clamp.
    p->pos = std::clamp(p->pos, std::min(nLower, nUpper), std::max(nLower, nUpper));
}
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const { nLower = PB(m_hWnd)->lo, nUpper = PB(m_hWnd)->hi; }
int CProgressCtrl::GetPos() const { return PB(m_hWnd)->pos; }
int CProgressCtrl::SetPos(int nPos) {
    ProgressImpl* p = PB(m_hWnd);
    int old = p->pos;
    p->pos = std::clamp(nPos, std::min(p->lo, p->hi), std::max(p->lo, p->hi));
    // Setting the same position again causes no repaint, so frequent progress calls stay cheap.
    if (old != p->pos)
        Invalidate(FALSE);
    return old;
}
// Goes through SetPos and so stops at the ends of the range, where StepIt starts over.
int CProgressCtrl::OffsetPos(int nPos) { return SetPos(PB(m_hWnd)->pos + nPos); }
int CProgressCtrl::SetStep(int nStep) { return std::exchange(PB(m_hWnd)->step, nStep); }
int CProgressCtrl::StepIt() {
    // Stepping past the end starts again at the beginning, as Windows does.
    ProgressImpl* p = PB(m_hWnd);
    int old = p->pos;
    int next = p->pos + p->step;
    // What goes past the end is carried over from the start: in a range of 0 to 100, position 95
    // with a step of 10 reaches 105 and becomes 5.
    if (next > std::max(p->lo, p->hi))
        next = std::min(p->lo, p->hi) + (next - std::max(p->lo, p->hi));
    p->pos = next;
    Invalidate(FALSE);
    return old;
}
COLORREF CProgressCtrl::SetBarColor(COLORREF c) { return std::exchange(PB(m_hWnd)->bar, c); }
COLORREF CProgressCtrl::SetBkColor(COLORREF c) { return std::exchange(PB(m_hWnd)->bk, c); }
BOOL CProgressCtrl::SetMarquee(BOOL f, int) { PB(m_hWnd)->marquee = f; return TRUE; }
int CProgressCtrl::SetState(int s) { return std::exchange(PB(m_hWnd)->state, s); }
int CProgressCtrl::GetState() const { return PB(m_hWnd)->state; }

// ---- IP address

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysIPAddress32", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CIPAddressCtrl::IsBlank() const {
    IpImpl* ip = IP(m_hWnd);
    return std::all_of(ip->fields, ip->fields + 4, [](int f) { return f < 0; });
}
void CIPAddressCtrl::ClearAddress() {
    IpImpl* ip = IP(m_hWnd);
    std::fill(ip->fields, ip->fields + 4, -1);
    Invalidate(FALSE);
}
int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
    DWORD a;
    // The packed form does the work, so a blank field comes out as 0 here too and only the
    // returned count shows it.
    int n = GetAddress(a);
    f0 = (BYTE)FIRST_IPADDRESS(a), f1 = (BYTE)SECOND_IPADDRESS(a), f2 = (BYTE)THIRD_IPADDRESS(a),
    f3 = (BYTE)FOURTH_IPADDRESS(a);
    return n;
}
int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const {
    IpImpl* ip = IP(m_hWnd);
    dwAddress = 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        // The first field ends up in the top byte. A blank field counts as 0 in the address but
        // not in the returned number: 10, 0, blank, 1 gives 0x0A000001 and 3.
        dwAddress = (dwAddress << 8) | (DWORD)std::max(ip->fields[i], 0);
        n += ip->fields[i] >= 0;
    }
    return n;
}
void CIPAddressCtrl::SetAddress(DWORD a) {
    SetAddress((BYTE)FIRST_IPADDRESS(a), (BYTE)SECOND_IPADDRESS(a), (BYTE)THIRD_IPADDRESS(a), (BYTE)FOURTH_IPADDRESS(a));
}
// Stores all four fields as given, with no range check and no notification. TypeAddress does both.
void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
    IpImpl* ip = IP(m_hWnd);
    ip->fields[0] = f0, ip->fields[1] = f1, ip->fields[2] = f2, ip->fields[3] = f3;
    Invalidate(FALSE);
}
void CIPAddressCtrl::SetFieldFocus(WORD) { SetFocus(); }
void CIPAddressCtrl::SetFieldRange(int nField, BYTE nLower, BYTE nUpper) {
    if (nField < 0 || nField > 3)
        return;
    // Fields already filled are not checked again. The new limits apply from the next TypeAddress.
    IpImpl* ip = IP(m_hWnd);
    ip->lo[nField] = nLower;
    ip->hi[nField] = nUpper;
}

// ---- bars

void CControlBar::OnUpdateCmdUI(CCmdTarget*, BOOL) {}

namespace {
// The command-UI object of a bar item: enabling and checking go to the item.
class BarCmdUI : public CCmdUI {
public:
    // Items are found anew through this handle and m_nIndex at each call, with no pointer kept,
    // because update handlers may change or destroy the bar in between.
    HWND bar = nullptr;
    void Enable(BOOL bOn) override {
        if (BarImpl* b = ImplOf<BarImpl>(bar); b && b->Valid((int)m_nIndex))
            b->items[m_nIndex].enabled = bOn;
        // Set even when the item has gone, since DoUpdate reads it to learn whether a handler has
        // decided the state.
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override {
        if (BarImpl* b = ImplOf<BarImpl>(bar); b && b->Valid((int)m_nIndex))
            b->items[m_nIndex].checked = nCheck != 0;
    }
    void SetText(LPCTSTR lpszText) override {
        if (BarImpl* b = ImplOf<BarImpl>(bar); b && b->Valid((int)m_nIndex))
            b->items[m_nIndex].text = lpszText ? lpszText : "";
    }
};
} // namespace

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle;
    // Only the high half of dwStyle holds window styles. The low half holds the bar's own styles,
    // which are kept in m_dwStyle and must not reach the window.
    return CWnd::Create("ToolbarWindow32", nullptr, (dwStyle & 0xFFFF0000u) | WS_CHILD, CRect(0, 0, 100, 26),
                        pParentWnd, nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    if (!Create(pParentWnd, dwStyle, nID))
        return FALSE;
    // Create strips the low half, so the control's own style bits are added once the window
    // exists.
    ModifyStyle(0, dwCtrlStyle & 0xFFFF);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const std::vector<UINT>* ids = winport::FindToolBar(nIDResource);
    // An unknown resource leaves the present buttons in place, as SetButtons is not reached.
    if (!ids)
        return FALSE;
    return SetButtons(ids->data(), (int)ids->size());
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    BarImpl* b = TBAR(m_hWnd);
    b->items.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        BarItem it;
        // Without an array the bar gets nIDCount items with ID 0, places that SetButtonInfo can
        // fill in later.
        it.id = lpIDArray ? lpIDArray[i] : 0;
        it.style = it.id == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
        // Separators take no image, so the numbers count buttons only: 101, separator, 102 get
        // images 0, 0 and 1.
        it.image = it.id == ID_SEPARATOR ? 0 : image++;
        b->items.push_back(it);
    }
    return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return TBAR(m_hWnd)->Index(nIDFind); }
UINT CToolBar::GetItemID(int nIndex) const {
    BarImpl* b = TBAR(m_hWnd);
    return b->Valid(nIndex) ? b->items[nIndex].id : 0;
}
int CToolBar::GetCount() const { return (int)TBAR(m_hWnd)->items.size(); }
void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    BarImpl* b = TBAR(m_hWnd);
    // A bad index leaves the three outputs untouched, so callers should set them beforehand.
    if (!b->Valid(nIndex))
        return;
    nID = b->items[nIndex].id;
    nStyle = GetButtonStyle(nIndex);
    iImage = b->items[nIndex].image;
}
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    BarImpl* b = TBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return;
    b->items[nIndex].id = nID;
    b->items[nIndex].image = iImage;
    // For a separator the image number is its width, the way bars make room for controls placed on them.
    b->items[nIndex].width = (nStyle & TBBS_SEPARATOR) ? std::max(iImage, 0) : 0;
    // This also sets the checked and enabled flags from nStyle, so a style without TBBS_DISABLED
    // enables the button again.
    SetButtonStyle(nIndex, nStyle);
}

namespace {
// Layout of a bar's items, left to right: buttons of the standard size, separators of their own width
// (kDefaultSeparatorWidth unless given), hidden items taking no room.
constexpr int kToolBarButtonWidth = 23, kToolBarButtonHeight = 22, kToolBarTop = 2;
constexpr int kDefaultSeparatorWidth = 8;
} // namespace

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    BarImpl* b = TBAR(m_hWnd);
    if (!lpRect || !b->Valid(nIndex))
        return;
    int x = 0;
    // The loop needs no end test because Valid has shown that nIndex will be met. For button,
    // separator, button the third item starts at 23 + 8 = 31 and ends at 54.
    for (int i = 0;; ++i) {
        const BarItem& it = b->items[i];
        int cx = it.hidden ? 0 : (it.style & TBBS_SEPARATOR) ? (it.width > 0 ? it.width : kDefaultSeparatorWidth)
                                                            : kToolBarButtonWidth;
        if (i == nIndex) {
            *lpRect = {x, kToolBarTop, x + cx, kToolBarTop + kToolBarButtonHeight};
            return;
        }
        x += cx;
    }
}
// Checked and disabled are kept as separate flags. They are merged into the style here and split
// off again by SetButtonStyle, so a value read here can be passed back there.
UINT CToolBar::GetButtonStyle(int nIndex) const {
    BarImpl* b = TBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return 0;
    const BarItem& it = b->items[nIndex];
    return it.style | (it.checked ? TBBS_CHECKED : 0) | (it.enabled ? 0 : TBBS_DISABLED);
}
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    BarImpl* b = TBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return;
    // Only the low byte and the wrap flag are stored as style. The checked and disabled bits would
    // otherwise stay in it and contradict the flags set below.
    b->items[nIndex].style = nStyle & (0xFF | TBBS_WRAPPED);
    b->items[nIndex].checked = nStyle & TBBS_CHECKED;
    b->items[nIndex].enabled = !(nStyle & TBBS_DISABLED);
}
BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
    BarImpl* b = TBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return FALSE;
    b->items[nIndex].text = lpszText ? lpszText : "";
    return TRUE;
}
CString CToolBar::GetButtonText(int nIndex) const {
    BarImpl* b = TBAR(m_hWnd);
    return b->Valid(nIndex) ? CString(b->items[nIndex].text.c_str()) : CString();
}

// Sends one update per button to pTarget, whose handlers enable, check or rename the button
// through BarCmdUI. With bDisableIfNoHndler a button that nothing handles is disabled by DoUpdate.
void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    BarCmdUI ui;
    ui.bar = m_hWnd;
    BarImpl* b = TBAR(m_hWnd);
    ui.m_nIndexMax = (UINT)b->items.size();
    for (UINT i = 0; i < ui.m_nIndexMax; ++i) {
        // Separators stand for no command, so there is nothing to ask for them.
        if (TBAR(m_hWnd)->items[i].id == ID_SEPARATOR)
            continue;
        ui.m_nIndex = i;
        ui.m_nID = TBAR(m_hWnd)->items[i].id;
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Finds the button by command ID and runs body with b and i in scope. An unknown ID returns FALSE
// from the method itself, so for the queries FALSE means either "off" or "no such button". The
// body has to return, and a comma outside brackets would split it into two macro arguments.
#define TOOLBAR_CTRL_ITEM(id, body)                                                                          \
    BarImpl* b = TBAR(m_hWnd);                                                                               \
    int i = b->Index((UINT)(id));                                                                            \
    if (i < 0)                                                                                               \
        return FALSE;                                                                                        \
    body

// These methods take a command ID, whereas those of CToolBar take an index. With a shared ID only
// the first button is affected.
BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable) { TOOLBAR_CTRL_ITEM(nID, b->items[i].enabled = bEnable; return TRUE;) }
BOOL CToolBarCtrl::CheckButton(int nID, BOOL bCheck) { TOOLBAR_CTRL_ITEM(nID, b->items[i].checked = bCheck; return TRUE;) }
BOOL CToolBarCtrl::PressButton(int nID, BOOL bPress) { TOOLBAR_CTRL_ITEM(nID, b->items[i].pressed = bPress; return TRUE;) }
BOOL CToolBarCtrl::HideButton(int nID, BOOL bHide) { TOOLBAR_CTRL_ITEM(nID, b->items[i].hidden = bHide; return TRUE;) }
BOOL CToolBarCtrl::IsButtonEnabled(int nID) const { TOOLBAR_CTRL_ITEM(nID, return b->items[i].enabled;) }
BOOL CToolBarCtrl::IsButtonChecked(int nID) const { TOOLBAR_CTRL_ITEM(nID, return b->items[i].checked;) }
BOOL CToolBarCtrl::IsButtonHidden(int nID) const { TOOLBAR_CTRL_ITEM(nID, return b->items[i].hidden;) }
int CToolBarCtrl::GetButtonCount() const { return (int)TBAR(m_hWnd)->items.size(); }

namespace {

BarItem ItemOf(const TBBUTTON& button) {
    BarItem it;
    it.id = (UINT)button.idCommand;
    it.image = button.iBitmap;
    // Windows keeps the wrap flag in the button's state, while a BarItem keeps it in the style.
    // ButtonOf moves it back.
    it.style = button.fsStyle | ((button.fsState & TBSTATE_WRAP) ? TBBS_WRAPPED : 0);
    it.enabled = button.fsState & TBSTATE_ENABLED;
    it.checked = button.fsState & TBSTATE_CHECKED;
    it.pressed = button.fsState & TBSTATE_PRESSED;
    it.hidden = button.fsState & TBSTATE_HIDDEN;
    it.data = button.dwData;
    return it;
}

// The reverse of ItemOf, used by GetButton and SaveState. Width and text are not carried over, and
// iString is -1 since no string index is kept.
TBBUTTON ButtonOf(const BarItem& it) {
    TBBUTTON button{};
    button.iBitmap = it.image;
    button.idCommand = (int)it.id;
    button.fsStyle = (BYTE)(it.style & 0xFF);
    button.fsState = (BYTE)((it.enabled ? TBSTATE_ENABLED : 0) | (it.checked ? TBSTATE_CHECKED : 0) |
                            (it.pressed ? TBSTATE_PRESSED : 0) | (it.hidden ? TBSTATE_HIDDEN : 0) |
                            ((it.style & TBBS_WRAPPED) ? TBSTATE_WRAP : 0));
    button.dwData = it.data;
    button.iString = -1;
    return button;
}

} // namespace

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ToolbarWindow32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
    // A count of 0 with a null array is accepted and adds nothing.
    if (nNumButtons < 0 || (nNumButtons && !lpButtons))
        return FALSE;
    BarImpl* b = TBAR(m_hWnd);
    for (int i = 0; i < nNumButtons; ++i)
        b->items.push_back(ItemOf(lpButtons[i]));
    return TRUE;
}
BOOL CToolBarCtrl::InsertButton(int nIndex, LPTBBUTTON lpButton) {
    BarImpl* b = TBAR(m_hWnd);
    // An index equal to the number of buttons is allowed and appends.
    if (!lpButton || nIndex < 0 || nIndex > (int)b->items.size())
        return FALSE;
    b->items.insert(b->items.begin() + nIndex, ItemOf(*lpButton));
    return TRUE;
}
BOOL CToolBarCtrl::DeleteButton(int nIndex) {
    BarImpl* b = TBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return FALSE;
    b->items.erase(b->items.begin() + nIndex);
    return TRUE;
}
int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
    if (nNumButtons <= 0)
        return -1;
    // The bitmap is loaded only to find out whether the resource exists, and is deleted at once.
    HBITMAP bitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID));
    if (!bitmap)
        return -1;
    ::DeleteObject(bitmap);
    BarImpl* b = TBAR(m_hWnd);
    // Returns the index of the first new image: a first call with 5 images gives 0, and a second
    // with 3 gives 5.
    const int first = b->imageCount;
    b->imageCount += nNumButtons;
    return first;
}
BOOL CToolBarCtrl::GetButton(int nIndex, LPTBBUTTON lpButton) const {
    BarImpl* b = TBAR(m_hWnd);
    if (!lpButton || !b->Valid(nIndex))
        return FALSE;
    *lpButton = ButtonOf(b->items[nIndex]);
    return TRUE;
}
// Stores the buttons as one binary value of raw TBBUTTON records, so reading them back needs the
// same structure layout. When the key cannot be created nothing is written, and the caller is not
// told.
void CToolBarCtrl::SaveState(HKEY hKeyRoot, LPCTSTR lpszSubKey, LPCTSTR lpszValueName) {
    std::vector<TBBUTTON> buttons;
    for (const BarItem& it : TBAR(m_hWnd)->items)
        buttons.push_back(ButtonOf(it));
    HKEY key = nullptr;
    if (RegCreateKeyEx(hKeyRoot, lpszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, lpszValueName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(buttons.data()),
                  (DWORD)(buttons.size() * sizeof(TBBUTTON)));
    RegCloseKey(key);
}
void CToolBarCtrl::RestoreState(HKEY hKeyRoot, LPCTSTR lpszSubKey, LPCTSTR lpszValueName) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hKeyRoot, lpszSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    std::vector<TBBUTTON> buttons;
    // The first query asks only for type and size. The value must be binary and hold a whole
    // number of records before memory is set aside for it.
    if (RegQueryValueEx(key, lpszValueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size % sizeof(TBBUTTON) == 0) {
        buttons.resize(size / sizeof(TBBUTTON));
        if (RegQueryValueEx(key, lpszValueName, nullptr, &type, reinterpret_cast<BYTE*>(buttons.data()), &size) !=
            ERROR_SUCCESS)
            buttons.clear(), size = 1;
    } else {
        size = 1; // no usable value
    }
    RegCloseKey(key);
    // A size of 1 was set above to mark a failed read, as it is no multiple of a record's size.
    // The present buttons are cleared only past this test, so a failed read leaves the bar as it
    // was.
    if (size % sizeof(TBBUTTON) != 0)
        return;
    BarImpl* b = TBAR(m_hWnd);
    b->items.clear();
    for (const TBBUTTON& button : buttons)
        b->items.push_back(ItemOf(button));
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle;
    return CWnd::Create("msctls_statusbar32", nullptr, (dwStyle & 0xFFFF0000u) | WS_CHILD, CRect(0, 0, 100, 20),
                        pParentWnd, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
    if (!Create(pParentWnd, dwStyle, nID))
        return FALSE;
    // As with the tool bar, Create strips the low half, so the control's own styles are added
    // afterwards.
    ModifyStyle(0, dwCtrlStyle & 0xFFFF);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    BarImpl* b = SBAR(m_hWnd);
    b->items.clear();
    for (int i = 0; i < nIDCount; ++i) {
        BarItem it;
        it.id = lpIDArray ? lpIDArray[i] : 0;
        // The first pane takes the free room and the others are normal panes. Each starts with a
        // width of 100 until SetPaneInfo changes it.
        it.style = i == 0 ? SBPS_STRETCH : SBPS_NORMAL;
        it.width = 100;
        b->items.push_back(it);
    }
    return TRUE;
}
int CStatusBar::CommandToIndex(UINT nIDFind) const { return SBAR(m_hWnd)->Index(nIDFind); }
UINT CStatusBar::GetItemID(int nIndex) const {
    BarImpl* b = SBAR(m_hWnd);
    return b->Valid(nIndex) ? b->items[nIndex].id : 0;
}
int CStatusBar::GetCount() const { return (int)SBAR(m_hWnd)->items.size(); }
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL) {
    BarImpl* b = SBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return FALSE;
    b->items[nIndex].text = lpszNewText ? lpszNewText : "";
    Invalidate(FALSE);
    return TRUE;
}
CString CStatusBar::GetPaneText(int nIndex) const {
    BarImpl* b = SBAR(m_hWnd);
    return b->Valid(nIndex) ? CString(b->items[nIndex].text.c_str()) : CString();
}
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    BarImpl* b = SBAR(m_hWnd);
    // A bad index leaves the outputs untouched.
    if (!b->Valid(nIndex))
        return;
    nID = b->items[nIndex].id, nStyle = b->items[nIndex].style, cxWidth = b->items[nIndex].width;
}
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    BarImpl* b = SBAR(m_hWnd);
    if (!b->Valid(nIndex))
        return;
    b->items[nIndex].id = nID, b->items[nIndex].style = nStyle, b->items[nIndex].width = cxWidth;
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    const winport::DialogTemplate* t = winport::FindDialogTemplate(nIDTemplate);
    // Template sizes are in dialog units, a quarter of the base width and an eighth of the base
    // height. Without a template the bar is still created, empty and 200 by 30 pixels.
    CRect rc = t ? CRect(0, 0, t->cx * kDialogBaseUnitX / 4, t->cy * kDialogBaseUnitY / 8) : CRect(0, 0, 200, 30);
    m_dwStyle = nStyle;
    // A CREATESTRUCT lists height before width and y before x. The ID of a child window travels in
    // the menu field.
    CREATESTRUCT cs{nullptr, nullptr, reinterpret_cast<HMENU>((UINT_PTR)nID), pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    rc.Height(), rc.Width(), 0, 0, (LONG)(WS_CHILD | (nStyle & WS_VISIBLE)), "", "#32770", 0};
    if (!CreateWindowCore(this, cs, true))
        return FALSE;
    if (t)
        for (const auto& item : t->items) {
            // The right and bottom edges are converted from the sum, not from the size alone.
            // Controls that touch in the template then share an edge in pixels too, whatever the
            // rounding.
            CRect ir(item.x * kDialogBaseUnitX / 4, item.y * kDialogBaseUnitY / 8,
                     (item.x + item.cx) * kDialogBaseUnitX / 4, (item.y + item.cy) * kDialogBaseUnitY / 8);
            ::CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(),
                             item.style | WS_CHILD | (item.visible ? WS_VISIBLE : 0), ir.left, ir.top, ir.Width(),
                             ir.Height(), m_hWnd, reinterpret_cast<HMENU>((UINT_PTR)(UINT)item.id), nullptr, nullptr);
        }
    return TRUE;
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A command the bar's own map handles stays with the bar; the others go to the bar's owner (the frame
    // or dialog holding it).
    if (CControlBar::OnCommand(wParam, lParam))
        return TRUE;
    if (CWnd* owner = GetParent())
        return (BOOL)owner->SendMessage(WM_COMMAND, wParam, lParam);
    return CControlBar::OnCommand(wParam, lParam);
}

BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // A notification the bar's own map handles stays with the bar.
    if (CControlBar::OnNotify(wParam, lParam, pResult))
        return TRUE;
    if (CWnd* owner = GetParent()) {
        *pResult = owner->SendMessage(WM_NOTIFY, wParam, lParam);
        // The notification counts as handled whatever the owner answered; the answer itself is in
        // the result.
        return TRUE;
    }
    return CControlBar::OnNotify(wParam, lParam, pResult);
}

// ---- feature pack button and managers

BOOL CMFCButton::m_bWindowsTheming = FALSE;

void CMFCButton::SetImage(HBITMAP hBitmapHot, BOOL, HBITMAP, BOOL, HBITMAP) {
    // A bitmap handle and a resource ID exclude each other, so setting one clears the other. The
    // icon is kept apart and is not touched.
    m_hImage = hBitmapHot;
    m_nImageId = 0;
    // Images and colours may be set before the window exists. There is nothing to repaint then.
    if (m_hWnd)
        Invalidate();
}

void CMFCButton::SetImage(UINT uiBmpResId, UINT, UINT) {
    m_nImageId = uiBmpResId;
    m_hImage = nullptr;
    if (m_hWnd)
        Invalidate();
}

void CMFCButton::SetImage(HICON hIcon, BOOL, HICON, HICON, BOOL) {
    m_hIconImage = hIcon;
    if (m_hWnd)
        Invalidate();
}

void CMFCButton::SetFaceColor(COLORREF crFace, BOOL bRedraw) {
    m_clrFace = crFace;
    if (bRedraw && m_hWnd)
        Invalidate();
}

namespace {
CRuntimeClass* g_visualManager = nullptr;
int g_sharedImages = 0;
} // namespace

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* pRTI) { g_visualManager = pRTI; }
CRuntimeClass* CMFCVisualManager::GetDefaultManager() { return g_visualManager; }

BOOL CMFCToolBar::AddToolBarForImageCollection(UINT uiResID, UINT, UINT, UINT, UINT, UINT) {
    const std::vector<UINT>* ids = winport::FindToolBar(uiResID);
    if (!ids)
        return FALSE;
    // Counts the buttons and not the separators, so 101, separator, 102 adds 2. The total covers
    // the whole process, and adding the same resource again counts it again.
    g_sharedImages += (int)std::count_if(ids->begin(), ids->end(), [](UINT id) { return id != ID_SEPARATOR; });
    return TRUE;
}

int CMFCToolBar::GetImageCount() { return g_sharedImages; }

// ---- the user's actions on these controls

void winport::user::SelectTab(HWND tab, int index) {
    TabImpl* tc = TC(tab);
    if (!::IsWindowEnabled(tab) || index < 0 || index >= (int)tc->items.size())
        return;
    ::SetFocus(tab);
    // A click on the current tab changes nothing, so the parent gets NM_CLICK and no selection
    // messages.
    if (index == tc->cur) {
        NMHDR click{};
        NotifyParent(tab, click, NM_CLICK);
        return;
    }
    NMHDR h1{};
    // A nonzero answer keeps the user on the present tab, for instance because its page holds
    // invalid input.
    if (NotifyParent(tab, h1, TCN_SELCHANGING))
        return;
    // Set before TCN_SELCHANGE goes out, so a handler that calls GetCurSel gets the new tab. The
    // state is fetched again because the parent's code has run since.
    TC(tab)->cur = index;
    ::InvalidateRect(tab, nullptr, FALSE);
    NMHDR h2{};
    NotifyParent(tab, h2, TCN_SELCHANGE);
}

namespace {
// One step of the spin towards its upper end (delta +1) or lower end (-1). A press of the mouse holds the
// capture while the spin notifies, as the arrows of an up-down control do on Windows.
void SpinStep(HWND spin, int delta, bool mouse) {
    if (!::IsWindowEnabled(spin))
        return;
    // Releases the capture on every way out of the step, including the early return when the
    // parent refuses. Keyboard steps pass false and leave the capture alone.
    struct CaptureHeld {
        bool held;
        explicit CaptureHeld(HWND w, bool take) : held(take) {
            if (held)
                ::SetCapture(w);
        }
        ~CaptureHeld() {
            if (held)
                ::ReleaseCapture();
        }
    } capture(spin, mouse);
    CSpinButtonCtrl* w = static_cast<CSpinButtonCtrl*>(CWnd::FromHandle(spin));
    // Read through GetPos32, so a number the user has typed into the buddy is the starting point.
    int pos = w->GetPos32();
    // The direction matters for a range that runs backwards: with lower 100 and upper 0, a delta
    // of +1 becomes a step of -1 and moves towards 0.
    SpinImpl* ud = UD(spin);
    // The arrow towards the upper end moves by +1 in the range's own direction.
    int step = ud->upper >= ud->lower ? delta : -delta;
    NMUPDOWN nm{};
    nm.iPos = pos;
    nm.iDelta = step;
    // A nonzero answer cancels the step. The handler may also change iDelta, which is read again
    // below, to make the spin move by 10 for instance.
    if (NotifyParent(spin, nm.hdr, UDN_DELTAPOS))
        return;
    // The handler may have set a new range, so the limits are read only now.
    ud = UD(spin);
    int lo = std::min(ud->lower, ud->upper), hi = std::max(ud->lower, ud->upper);
    // Taken in 64 bits: a position at the int's end and a step past it stay at the range's end (or wrap
    // to its other end where the style asks for that), never overflow.
    long long next = static_cast<long long>(pos) + nm.iDelta;
    // In a range of 0 to 10, one step up from 10 gives 11, which wraps to 0. Without the style the
    // clamp below keeps it at 10.
    if (::GetWindowLong(spin, GWL_STYLE) & UDS_WRAP)
        next = next > hi ? lo : next < lo ? hi : next;
    // SetPos also writes the buddy's text, so the parent finds the new number there when the
    // scroll messages arrive.
    w->SetPos(static_cast<int>(std::clamp<long long>(next, lo, hi)));
    HWND parent = ::GetParent(spin);
    // The messages carry only the low 16 bits of the position, so a handler with a wider range
    // should ask GetPos32.
    UINT msg = (::GetWindowLong(spin, GWL_STYLE) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, (WORD)w->GetPos32()), (LPARAM)spin);
    ::SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, (WORD)w->GetPos32()), (LPARAM)spin);
}
} // namespace

void winport::user::SpinClick(HWND spin, int delta) { SpinStep(spin, delta, true); }

// Lets a buddy window hand Up and Down to its spin. Returns true when such a spin was found, even
// if the step itself was refused, so the caller can treat the key as used.
bool winport::detail::SpinBuddyKey(HWND buddy, UINT vk) {
    if (vk != VK_UP && vk != VK_DOWN)
        return false;
    HWND parent = ::GetParent(buddy);
    for (HWND h = parent ? ::GetWindow(parent, GW_CHILD) : nullptr; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // Siblings of other kinds give null here and are passed over. The spin must name this very
        // window as its buddy and have the UDS_ARROWKEYS style.
        SpinImpl* ud = ImplOf<SpinImpl>(h);
        if (ud && ud->buddy == buddy && (::GetWindowLong(h, GWL_STYLE) & UDS_ARROWKEYS)) {
            SpinStep(h, vk == VK_UP ? +1 : -1, false);
            return true;
        }
    }
    return false;
}

void winport::user::MoveSlider(HWND slider, int pos) {
    if (!::IsWindowEnabled(slider))
        return;
    CSliderCtrl* s = static_cast<CSliderCtrl*>(CWnd::FromHandle(slider));
    // SetPos holds the value to the range, so the message below reports where the thumb really
    // stands and not what was asked for.
    s->SetPos(pos);
    UINT msg = (::GetWindowLong(slider, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = ::GetParent(slider);
    ::SendMessage(parent, msg, MAKEWPARAM(TB_THUMBPOSITION, (WORD)s->GetPos()), (LPARAM)slider);
    ::SendMessage(parent, msg, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
}

void winport::user::ClickTreeItem(HWND tree, HTREEITEM item) {
    if (!::IsWindowEnabled(tree))
        return;
    ::SetFocus(tree);
    // NM_CLICK follows whether or not the selection changed, so a refused change or a click on the
    // selected item still reaches the parent as a click.
    SelectTreeItem(tree, item, TVC_BYMOUSE);
    NMHDR click{};
    NotifyParent(tree, click, NM_CLICK);
}

void winport::user::TypeAddress(HWND ip, BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
    if (!::IsWindowEnabled(ip))
        return;
    BYTE v[4] = {f0, f1, f2, f3};
    for (int i = 0; i < 4; ++i) {
        // Fetched again for each field, since the parent's handlers run between them.
        IpImpl* p = IP(ip);
        // A value outside the field's limits becomes the nearest one: 250 with limits 1 to 223
        // gives 223.
        p->fields[i] = std::clamp(v[i], p->lo[i], p->hi[i]);
        NMIPADDRESS nm{};
        nm.iField = i;
        nm.iValue = p->fields[i];
        // The parent hears of each field as it is filled, so it sees three partly entered
        // addresses before the whole one.
        NotifyParent(ip, nm.hdr, IPN_FIELDCHANGED);
        NotifyParentCommand(ip, EN_CHANGE);
    }
}

void winport::user::ClickToolBarButton(HWND toolbar, UINT id) {
    BarImpl* b = TBAR(toolbar);
    int i = b->Index(id);
    // A click on an unknown, disabled or hidden button, or on a disabled bar, does nothing, as it
    // would for a user.
    if (i < 0 || !b->items[i].enabled || b->items[i].hidden || !::IsWindowEnabled(toolbar))
        return;
    // A check button changes over before the command is sent, so the handler already sees the new
    // state.
    if (b->items[i].style & TBBS_CHECKBOX)
        b->items[i].checked = !b->items[i].checked;
    HWND owner = ::GetParent(toolbar);
    ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)toolbar);
}
