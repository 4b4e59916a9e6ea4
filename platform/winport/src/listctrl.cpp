// List view, header, image lists and the feature pack's list (see listctrl.h for what each sends).
#include "winport/listctrl.h"
#include "winport/dc.h"
#include "winport/gdiobj.h"
#include "winport/scripted_user.h"
#include "labeledit.h"
#include "window_internal.h"

#include <algorithm>
#include <strings.h>

using namespace winport::detail;

// ---- image lists

namespace {

// An image here is just a handle: no pixels are copied, and dropping an entry does not delete the
// bitmap or icon behind it.
struct ImageListData {
    int cx = 16, cy = 16;
    UINT flags = 0;
    COLORREF bk = CLR_NONE_VALUE;
    std::vector<HANDLE> images;
    static constexpr COLORREF CLR_NONE_VALUE = 0xFFFFFFFF;
};

// Guards both maps below, the lists in them and the handle counter. It is not recursive, so code
// that holds it must use FindList and not the ImageList_ functions, which lock it themselves.
std::mutex& ImageListLock() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<HIMAGELIST, std::unique_ptr<ImageListData>>& ImageLists() {
    static auto* m = new std::map<HIMAGELIST, std::unique_ptr<ImageListData>>;
    return *m;
}

// Finds the CImageList attached to a handle, for FromHandle. The pointers are not owned; Attach
// enters them and Detach takes them out.
std::map<HIMAGELIST, CImageList*>& ImageListObjects() {
    static auto* m = new std::map<HIMAGELIST, CImageList*>;
    return *m;
}

// Call with ImageListLock held, and drop the pointer before releasing it: ImageList_Destroy frees
// the data under the same lock.
ImageListData* FindList(HIMAGELIST h) {
    auto it = ImageLists().find(h);
    return it == ImageLists().end() ? nullptr : it->second.get();
}

uintptr_t g_nextImageList = 0x6100000;

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    // A size of zero or less is refused with a null handle, which Attach in turn reports as FALSE.
    // The initial count and growth arguments have no effect, since the vector grows by itself.
    if (cx <= 0 || cy <= 0)
        return nullptr;
    std::lock_guard<std::mutex> g(ImageListLock());
    HIMAGELIST h = reinterpret_cast<HIMAGELIST>(g_nextImageList += 0x10);
    auto d = std::make_unique<ImageListData>();
    d->cx = cx, d->cy = cy, d->flags = flags;
    ImageLists()[h] = std::move(d);
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    std::lock_guard<std::mutex> g(ImageListLock());
    // Handles are not reused, so a second destroy finds nothing and returns FALSE.
    return ImageLists().erase(himl) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(himl);
    return d ? (int)d->images.size() : 0;
}

int ImageList_AddHandle(HIMAGELIST himl, HANDLE image) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(himl);
    if (!d)
        return -1;
    d->images.push_back(image);
    return (int)d->images.size() - 1;
}

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    CBitmap bmp;
    if (!bmp.LoadBitmap(nBitmapID))
        return FALSE;
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    // The image height comes from the bitmap; the caller gives the width alone.
    if (!Create(cx, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 0, nGrow))
        return FALSE;
    return Add(&bmp, crMask) >= 0;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member before the list is destroyed, so a repeated call, such as the one
    // from the destructor, returns FALSE and does nothing. Each step takes ImageListLock for
    // itself.
    HIMAGELIST h = Detach();
    return ImageList_Destroy(h);
}

// A strip bitmap adds one image per image width; each image keeps the strip's handle.
int CImageList::Add(CBitmap* pbmImage, CBitmap*) {
    if (!pbmImage || !m_hImageList)
        return -1;
    BITMAP bm{};
    pbmImage->GetBitmap(&bm);
    int cx = 0, cy = 0;
    GetIconSize(&cx, &cy);
    // A strip 70 pixels wide with cx 16 gives 70 / 16 = 4 images, and the 6 pixels left over are
    // ignored. A bitmap narrower than one image still adds one.
    int n = cx > 0 ? std::max(1, (int)bm.bmWidth / cx) : 1;
    int first = -1;
    for (int i = 0; i < n; ++i) {
        int at = ImageList_AddHandle(m_hImageList, (HANDLE)pbmImage->m_hObject);
        if (first < 0)
            first = at;
    }
    // Index of the first image added, as the others follow it directly; -1 when the list handle is
    // unknown.
    return first;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF) { return Add(pbmImage, (CBitmap*)nullptr); }
int CImageList::Add(HICON hIcon) { return hIcon ? ImageList_AddHandle(m_hImageList, hIcon) : -1; }

BOOL CImageList::Remove(int nImage) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(m_hImageList);
    if (!d)
        return FALSE;
    // An index of -1 empties the list but keeps the list itself usable.
    if (nImage == -1) {
        d->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= (int)d->images.size())
        return FALSE;
    // Later images move down by one, so indexes that callers stored beyond nImage now name the
    // next image.
    d->images.erase(d->images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::Replace(int nImage, HICON hIcon) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(m_hImageList);
    if (!d || nImage < 0 || nImage >= (int)d->images.size())
        return FALSE;
    d->images[nImage] = hIcon;
    return TRUE;
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(m_hImageList);
    if (!d)
        return FALSE;
    *cx = d->cx;
    *cy = d->cy;
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF cr) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(m_hImageList);
    if (!d)
        return ImageListData::CLR_NONE_VALUE;
    COLORREF old = d->bk;
    d->bk = cr;
    return old;
}

HICON CImageList::ExtractIcon(int nImage) {
    std::lock_guard<std::mutex> g(ImageListLock());
    ImageListData* d = FindList(m_hImageList);
    return d && nImage >= 0 && nImage < (int)d->images.size() ? (HICON)d->images[nImage] : nullptr;
}

// Nothing is painted; the answer tells whether the image exists.
BOOL CImageList::Draw(CDC*, int nImage, POINT, UINT) { return nImage >= 0 && nImage < GetImageCount(); }

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    if (!hImageList)
        return FALSE;
    m_hImageList = hImageList;
    std::lock_guard<std::mutex> g(ImageListLock());
    // The object attached last is the one FromHandle finds for this handle.
    ImageListObjects()[hImageList] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    std::lock_guard<std::mutex> g(ImageListLock());
    // Another CImageList may have attached to the same handle since; its entry must stay.
    if (ImageListObjects()[h] == this)
        ImageListObjects().erase(h);
    return h;
}

CImageList* CImageList::FromHandle(HIMAGELIST h) {
    std::lock_guard<std::mutex> g(ImageListLock());
    auto it = ImageListObjects().find(h);
    return it == ImageListObjects().end() ? nullptr : it->second;
}

// ---- list view

namespace {

struct LvColumn {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 60;
    // Names the text of a row that this column shows. It is separate from the column's position,
    // so inserting or deleting other columns does not change what is shown.
    int subItem = 0;
};

struct LvItem {
    // May hold fewer texts than there are columns. SetItem lengthens it when needed, and Text
    // answers an empty string for the rest.
    std::vector<std::string> texts; // [0] the item, [n] sub-item n
    int image = 0;
    UINT state = 0;
    LPARAM data = 0;
    int indent = 0;
    const std::string& Text(int sub) const {
        // Static, because Text returns a reference that must outlive the call.
        static const std::string empty;
        return sub >= 0 && sub < (int)texts.size() ? texts[sub] : empty;
    }
};

// Rows and header have fixed heights, and all positions follow from them. With top = 0, row 3
// starts at y = 20 + 3 * 17 = 71.
constexpr int kRowHeight = 17;  // pixels per report row
constexpr int kHeaderHeight = 20;

// State of one list view window. Handlers of the notifications sent to the parent may change it in
// the middle of an operation, so methods look it up and check their index again after sending one.
class ListViewImpl : public ControlImpl {
public:
    std::vector<LvColumn> columns;
    std::vector<LvItem> items;
    DWORD exStyle = 0;
    // Borrowed from the caller, one per list type 0 to 2; this control does not delete them.
    CImageList* imageLists[3] = {nullptr, nullptr, nullptr};
    COLORREF bk = 0xFFFFFF, text = 0, textBk = 0xFFFFFF;
    // Index of the selection mark, -1 for none. Inserting, deleting and sorting adjust it so that
    // it stays with its item.
    int selMark = -1;
    // Index of the first row below the header. Vertical scrolling moves by whole rows.
    int top = 0;
    int scrollX = 0;            // pixels scrolled across
    HWND labelEdit = nullptr;   // the edit of a label being edited
    // Row whose label is open, -1 for none. Inserts and deletes above it shift it, so the typed
    // text reaches the right row.
    int labelItem = -1;

    bool Valid(int i) const { return i >= 0 && i < (int)items.size(); }
    bool WndProc(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
        if (msg == WM_GETDLGCODE) {
            // Keeps arrow keys and characters for the list when it sits in a dialog, which would
            // otherwise use them to move between controls.
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        }
        return false;
    }
};

// Sends an NMLISTVIEW to the parent and returns its answer. What that answer means depends on the
// code: for LVN_ITEMCHANGING, non-zero refuses the change.
LRESULT NotifyList(HWND h, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   LPARAM lp = 0) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = lp;
    return NotifyParent(h, nm.hdr, code);
}

// Callers use the result without a null test, so h has to be a live list view. Code that may meet
// a closed window or another class uses ImplOf and tests what it gets.
ListViewImpl* LV(HWND h) { return ControlState<ListViewImpl>(h, "SysListView32"); }

// Changes one item's state with LVN_ITEMCHANGING / LVN_ITEMCHANGED; false when refused or unchanged.
bool ChangeState(HWND h, int i, UINT state, UINT mask) {
    ListViewImpl* lv = LV(h);
    if (!lv->Valid(i))
        return false;
    UINT old = lv->items[i].state;
    // Bits outside the mask keep their value. An item both focused and selected is 0x3; with state
    // 0 and mask LVIS_SELECTED (0x2) it becomes 0x1.
    UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return false;
    // Copied now, because the item may be gone when the second notification needs it.
    LPARAM data = lv->items[i].data;
    if (NotifyList(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, data))
        return false;
    // The handler may have deleted items, which would leave the old index pointing past the end.
    lv = LV(h);
    if (!lv->Valid(i))
        return false;
    lv->items[i].state = now;
    ::InvalidateRect(h, nullptr, FALSE);
    NotifyList(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, data);
    return true;
}

// Stable merge sort that stays in bounds whatever the comparison answers.
template <class Less> void MergeSort(std::vector<int>& v, Less less) {
    // Merges runs of 1, 2, 4 and so on. The comparison comes from the caller and may contradict
    // itself, which the standard sorts do not allow; here it merely picks a side, while the loop
    // bounds decide where reading stops.
    std::vector<int> tmp(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            // The ends are cut to the size of the vector. With 5 entries and width 2, the run at
            // lo = 4 gets mid = hi = 5: its right half is empty and the entry is copied as it is.
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                tmp[k++] = less(v[b], v[a]) ? v[b++] : v[a++];
            while (a < mid)
                tmp[k++] = v[a++];
            while (b < hi)
                tmp[k++] = v[b++];
        }
        // The pass has written every entry of tmp, so swapping is enough and the old contents
        // serve as the next scratch space.
        v.swap(tmp);
    }
}

// The item of a label being edited is gone: the edit ends as cancelled (LVN_ENDLABELEDIT with no text),
// so that its text never lands on the row that took the item's place.
void CancelLabelEdit(HWND list) {
    ListViewImpl* lv = LV(list);
    HWND edit = lv->labelEdit;
    // Cleared before End, whose handler reads it: the parent is then told of item -1, not of a row
    // that has since moved into this place.
    lv->labelItem = -1;
    if (edit && ::IsWindow(edit))
        if (auto* open = dynamic_cast<winport::detail::LabelEdit*>(CWnd::FromHandlePermanent(edit)))
            open->End(false);
}

// Its constructor runs during static initialization, so both window classes are known before main
// starts. The header gets no state object, since its columns belong to the parent list.
struct Registrar {
    Registrar() {
        RegisterControlClass("SysListView32", [] { return std::make_unique<ListViewImpl>(); },
                             [] { return (CWnd*)new CListCtrl; });
        RegisterControlClass("SysHeader32", [] { return std::unique_ptr<ControlImpl>(); },
                             [] { return (CWnd*)new CHeaderCtrl; });
    }
} g_registrar;

} // namespace

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMFCHeaderCtrl, CHeaderCtrl)
IMPLEMENT_DYNAMIC(CMFCListCtrl, CListCtrl)

int CHeaderCtrl::GetItemCount() const {
    // The parent need not be a list view; a header elsewhere reports no items.
    ListViewImpl* lv = ImplOf<ListViewImpl>(::GetParent(m_hWnd));
    return lv ? (int)lv->columns.size() : 0;
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    SetExtendedStyle(dwExStyle);
    return TRUE;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* c) {
    ListViewImpl* lv = LV(m_hWnd);
    LvColumn col;
    if (c->mask & LVCF_TEXT)
        col.text = c->pszText ? c->pszText : "";
    if (c->mask & LVCF_FMT)
        col.fmt = c->fmt;
    if (c->mask & LVCF_WIDTH)
        col.cx = c->cx;
    col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : nCol;
    // A position beyond the end appends: 9 in a list of 2 columns becomes 2. The returned index is
    // where the column really went.
    nCol = std::clamp(nCol, 0, (int)lv->columns.size());
    lv->columns.insert(lv->columns.begin() + nCol, col);
    return nCol;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR heading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN c{LVCF_TEXT | LVCF_FMT, nFormat, nWidth, const_cast<LPTSTR>(heading), 0, nSubItem, 0, 0};
    // -1 means "not given": the width then stays at the default of 60, and the sub-item becomes
    // the requested position.
    if (nWidth != -1)
        c.mask |= LVCF_WIDTH;
    if (nSubItem != -1)
        c.mask |= LVCF_SUBITEM;
    return InsertColumn(nCol, &c);
}

BOOL CListCtrl::DeleteColumn(int nCol) {
    ListViewImpl* lv = LV(m_hWnd);
    if (nCol < 0 || nCol >= (int)lv->columns.size())
        return FALSE;
    // The rows keep their texts. The remaining columns still show the same ones, because each
    // holds its own sub-item number.
    lv->columns.erase(lv->columns.begin() + nCol);
    return TRUE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* c) const {
    ListViewImpl* lv = LV(m_hWnd);
    if (nCol < 0 || nCol >= (int)lv->columns.size())
        return FALSE;
    const LvColumn& col = lv->columns[nCol];
    if (c->mask & LVCF_FMT)
        c->fmt = col.fmt;
    if (c->mask & LVCF_WIDTH)
        c->cx = col.cx;
    if (c->mask & LVCF_SUBITEM)
        c->iSubItem = col.subItem;
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
        // One byte is kept for the terminator: a buffer of 10 receives at most 9 characters, and a
        // longer heading is cut.
        size_t n = std::min(col.text.size(), (size_t)c->cchTextMax - 1);
        memcpy(c->pszText, col.text.data(), n);
        c->pszText[n] = 0;
    }
    return TRUE;
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* c) {
    ListViewImpl* lv = LV(m_hWnd);
    if (nCol < 0 || nCol >= (int)lv->columns.size())
        return FALSE;
    LvColumn& col = lv->columns[nCol];
    if (c->mask & LVCF_FMT)
        col.fmt = c->fmt;
    if (c->mask & LVCF_WIDTH)
        col.cx = c->cx;
    if (c->mask & LVCF_TEXT)
        col.text = c->pszText ? c->pszText : "";
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    ListViewImpl* lv = LV(m_hWnd);
    return nCol >= 0 && nCol < (int)lv->columns.size() ? lv->columns[nCol].cx : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    ListViewImpl* lv = LV(m_hWnd);
    if (nCol < 0 || nCol >= (int)lv->columns.size())
        return FALSE;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // Headless: the widest text of the column at 7 pixels a character, plus a margin.
        size_t widest = cx == LVSCW_AUTOSIZE_USEHEADER ? lv->columns[nCol].text.size() : 0;
        for (auto& it : lv->items)
            widest = std::max(widest, it.Text(lv->columns[nCol].subItem).size());
        cx = (int)widest * 7 + 12;
    }
    lv->columns[nCol].cx = cx;
    return TRUE;
}

// Finds the header among the child windows and creates it on first use, so this const method can
// add a window. Later calls find that same child.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // Room for "SysHeader32" and its terminator. A longer class name is cut to 15 characters
        // and so cannot match by accident.
        char cls[16];
        ::GetClassName(h, cls, sizeof cls);
        if (strcasecmp(cls, "SysHeader32") == 0)
            return static_cast<CHeaderCtrl*>(CWnd::FromHandle(h));
    }
    CRect rc;
    GetClientRect(rc);
    HWND h = ::CreateWindowEx(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE, 0, 0, rc.Width(), kHeaderHeight, m_hWnd,
                              nullptr, nullptr, nullptr);
    return static_cast<CHeaderCtrl*>(CWnd::FromHandle(h));
}

int CListCtrl::GetItemCount() const { return (int)LV(m_hWnd)->items.size(); }

// Builds the row, finds its place, moves the stored indexes and then tells the parent. The state
// goes in last, through SetItemState, so that it sends the usual notifications and obeys the
// selection rules.
int CListCtrl::InsertItem(const LVITEM* p) {
    ListViewImpl* lv = LV(m_hWnd);
    // Rows are inserted whole; texts of further sub-items are set afterwards with SetItem.
    if (p->iSubItem != 0)
        return -1;
    LvItem it;
    // LPSTR_TEXTCALLBACK is a marker value and not a string, so it must be ruled out before the
    // pointer is read. Such a text is stored empty.
    it.texts.push_back((p->mask & LVIF_TEXT) && p->pszText && p->pszText != LPSTR_TEXTCALLBACK ? p->pszText : "");
    if (p->mask & LVIF_IMAGE)
        it.image = p->iImage;
    if (p->mask & LVIF_PARAM)
        it.data = p->lParam;
    if (p->mask & LVIF_INDENT)
        it.indent = p->iIndent;
    UINT state = (p->mask & LVIF_STATE) ? (p->state & p->stateMask) : 0;
    int at = std::clamp(p->iItem, 0, (int)lv->items.size());
    DWORD style = GetStyle();
    // A sorted list ignores the requested position. Inserting "b" into "a", "c" in ascending order
    // stops at "c" and gives 1. An item equal to existing ones goes after them, as only a strict
    // difference ends the search.
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool asc = style & LVS_SORTASCENDING;
        at = 0;
        while (at < (int)lv->items.size()) {
            int c = strcasecmp(lv->items[at].Text(0).c_str(), it.texts[0].c_str());
            if (asc ? c > 0 : c < 0)
                break;
            ++at;
        }
    }
    lv->items.insert(lv->items.begin() + at, it);
    // An index at or after the new row now names the next one. The value -1 is left alone, since
    // at is not negative.
    if (lv->selMark >= at)
        ++lv->selMark;
    if (lv->labelItem >= at)
        ++lv->labelItem;
    NotifyList(m_hWnd, LVN_INSERTITEM, at, 0, 0, 0, 0, it.data);
    if (state)
        SetItemState(at, state, p->stateMask);
    Invalidate(FALSE);
    return at;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(nItem, lpszItem, 0); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    LVITEM it{LVIF_TEXT | LVIF_IMAGE, nItem, 0, 0, 0, const_cast<LPTSTR>(lpszItem), 0, nImage, 0, 0};
    return InsertItem(&it);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    LVITEM it{nMask, nItem, 0, nState, nStateMask, const_cast<LPTSTR>(lpszItem), 0, nImage, lParam, 0};
    return InsertItem(&it);
}

BOOL CListCtrl::DeleteItem(int nItem) {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(nItem))
        return FALSE;
    // Sent while the item still exists, so the parent can read it and free what its data points
    // to.
    NotifyList(m_hWnd, LVN_DELETEITEM, nItem, 0, 0, 0, 0, lv->items[nItem].data);
    // The parent may have deleted rows while handling the notification, so the state and the index
    // are checked afresh.
    lv = LV(m_hWnd);
    if (!lv->Valid(nItem))
        return FALSE;
    lv->items.erase(lv->items.begin() + nItem);
    if (lv->selMark == nItem)
        lv->selMark = -1;
    else if (lv->selMark > nItem)
        --lv->selMark;
    // Follows the erase, so a parent told that the edit ended already sees the list without this
    // row.
    if (lv->labelItem == nItem)
        CancelLabelEdit(m_hWnd);
    else if (lv->labelItem > nItem)
        --lv->labelItem;
    Invalidate(FALSE);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ListViewImpl* lv = LV(m_hWnd);
    if (lv->items.empty())
        return TRUE;
    // A zero answer to LVN_DELETEALLITEMS asks for LVN_DELETEITEM per item, as on Windows.
    if (!NotifyList(m_hWnd, LVN_DELETEALLITEMS, -1)) {
        // The rows stay in place during these notifications and are cleared together afterwards,
        // so the indexes sent are still valid for reading.
        for (int i = (int)LV(m_hWnd)->items.size() - 1; i >= 0; --i)
            NotifyList(m_hWnd, LVN_DELETEITEM, i, 0, 0, 0, 0, LV(m_hWnd)->items[i].data);
    }
    lv = LV(m_hWnd);
    lv->items.clear();
    lv->selMark = -1;
    // Comes after the clear: the edit ends as cancelled, and its text has no row left to land on.
    if (lv->labelItem >= 0)
        CancelLabelEdit(m_hWnd);
    lv->top = 0;
    Invalidate(FALSE);
    return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* p) const {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(p->iItem))
        return FALSE;
    // The sub-item matters for the text alone; image, data, state and indent belong to the whole
    // row.
    const LvItem& it = lv->items[p->iItem];
    if ((p->mask & LVIF_TEXT) && p->pszText && p->cchTextMax > 0) {
        const std::string& t = it.Text(p->iSubItem);
        size_t n = std::min(t.size(), (size_t)p->cchTextMax - 1);
        memcpy(p->pszText, t.data(), n);
        p->pszText[n] = 0;
    }
    if (p->mask & LVIF_IMAGE)
        p->iImage = it.image;
    if (p->mask & LVIF_PARAM)
        p->lParam = it.data;
    if (p->mask & LVIF_STATE)
        p->state = it.state & p->stateMask;
    if (p->mask & LVIF_INDENT)
        p->iIndent = it.indent;
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* p) {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(p->iItem) || p->iSubItem < 0)
        return FALSE;
    if (p->mask & LVIF_TEXT) {
        LvItem& it = lv->items[p->iItem];
        std::string t = p->pszText && p->pszText != LPSTR_TEXTCALLBACK ? p->pszText : "";
        // Grows on demand: setting sub-item 3 on a row with one text makes four, with the ones
        // between left empty.
        if ((int)it.texts.size() <= p->iSubItem)
            it.texts.resize(p->iSubItem + 1);
        // Writing the same text again causes neither a repaint nor a notification.
        if (it.texts[p->iSubItem] != t) {
            LPARAM data = it.data;
            it.texts[p->iSubItem] = t;
            Invalidate(FALSE);
            NotifyList(m_hWnd, LVN_ITEMCHANGED, p->iItem, p->iSubItem, 0, 0, LVIF_TEXT, data);
            // The notification may have led the parent to delete rows, and the lines below index
            // the list again.
            lv = LV(m_hWnd);
            if (!lv->Valid(p->iItem))
                return FALSE;
        }
    }
    // These fields exist once per row, so they are ignored when p names a further sub-item. State
    // goes through SetItemState, which notifies the parent and keeps selection and focus
    // exclusive.
    if (p->iSubItem == 0) {
        LvItem& it = lv->items[p->iItem];
        if (p->mask & LVIF_IMAGE)
            it.image = p->iImage;
        if (p->mask & LVIF_PARAM)
            it.data = p->lParam;
        if (p->mask & LVIF_INDENT)
            it.indent = p->iIndent;
        if (p->mask & LVIF_STATE)
            SetItemState(p->iItem, p->state, p->stateMask);
    }
    return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
    LVITEM it{nMask, nItem, nSubItem, nState, nStateMask, const_cast<LPTSTR>(lpszItem), 0, nImage, lParam, 0};
    return SetItem(&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    ListViewImpl* lv = LV(m_hWnd);
    return lv->Valid(nItem) ? CString(lv->items[nItem].Text(nSubItem).c_str()) : CString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEM it{LVIF_TEXT, nItem, nSubItem, 0, 0, lpszText, nLen, 0, 0, 0};
    // Leaves the caller an empty string when the item does not exist.
    if (nLen > 0)
        lpszText[0] = 0;
    return GetItem(&it) ? (int)strlen(lpszText) : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM it{LVIF_TEXT, nItem, nSubItem, 0, 0, const_cast<LPTSTR>(lpszText), 0, 0, 0, 0};
    return SetItem(&it);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    ListViewImpl* lv = LV(m_hWnd);
    // Zero is also what an item without data answers, so it does not prove that the index was bad.
    return lv->Valid(nItem) ? (DWORD_PTR)lv->items[nItem].data : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(nItem))
        return FALSE;
    lv->items[nItem].data = (LPARAM)dwData;
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    ListViewImpl* lv = LV(m_hWnd);
    return lv->Valid(nItem) ? lv->items[nItem].state & nMask : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    ListViewImpl* lv = LV(m_hWnd);
    // -1 addresses all items. The count is read again at each step, because a notification handler
    // may add or remove rows.
    if (nItem == -1) {
        for (int i = 0; i < (int)LV(m_hWnd)->items.size(); ++i)
            ChangeState(m_hWnd, i, nState, nMask);
        return TRUE;
    }
    if (!lv->Valid(nItem))
        return FALSE;
    bool single = GetStyle() & LVS_SINGLESEL;
    // One selected item in a single-selection list, one focused item in every list.
    UINT exclusive = ((nMask & nState & LVIS_SELECTED) && single ? LVIS_SELECTED : 0) |
                     (nMask & nState & LVIS_FOCUSED);
    // The others lose the state first, so a parent hearing of the newly selected item finds the
    // old one already cleared, unless it refused that change. Without LVS_SINGLESEL the selection
    // of the others stays and focus alone moves.
    if (exclusive)
        for (int i = 0; i < (int)LV(m_hWnd)->items.size(); ++i)
            if (i != nItem)
                ChangeState(m_hWnd, i, 0, exclusive);
    ChangeState(m_hWnd, nItem, nState, nMask);
    if (nMask & nState & LVIS_SELECTED)
        LV(m_hWnd)->selMark = nItem;
    return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) { return SetItemState(nItem, pItem->state, pItem->stateMask); }

BOOL CListCtrl::GetCheck(int nItem) const { return (GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1 > 0; }

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
    // The check box is kept in the state bits as an image index: 2 is checked and 1 unchecked, so
    // a checked item holds 2 << 12 = 0x2000.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

UINT CListCtrl::GetSelectedCount() const {
    ListViewImpl* lv = LV(m_hWnd);
    return (UINT)std::count_if(lv->items.begin(), lv->items.end(), [](auto& it) { return it.state & LVIS_SELECTED; });
}

int CListCtrl::GetSelectionMark() const { return LV(m_hWnd)->selMark; }

int CListCtrl::SetSelectionMark(int iIndex) {
    ListViewImpl* lv = LV(m_hWnd);
    int old = lv->selMark;
    lv->selMark = iIndex;
    return old;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int i = GetNextItem(-1, LVNI_SELECTED);
    // Null marks the end of the walk, so a position is the index plus one: item 0 becomes 1.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>((uintptr_t)i + 1);
}

// Returns the item pos names and moves pos on to the next selected one. With items 0 and 4
// selected, pos runs 1, 5, null while the calls return 0 and then 4. A null pos must not be passed
// in.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    int i = (int)(reinterpret_cast<uintptr_t>(pos) - 1);
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>((uintptr_t)next + 1);
    return i;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    ListViewImpl* lv = LV(m_hWnd);
    // An item must have all the requested bits. With neither flag given, want is 0 and the search
    // simply returns the next item.
    UINT want = (nFlags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (nFlags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
    // Starts after nItem, so -1 begins at the first row.
    for (int i = std::max(nItem + 1, 0); i < (int)lv->items.size(); ++i)
        if ((lv->items[i].state & want) == want)
            return i;
    return -1;
}

int CListCtrl::FindItem(LVFINDINFO* f, int nStart) const {
    ListViewImpl* lv = LV(m_hWnd);
    int n = (int)lv->items.size();
    // The search begins after nStart. With LVFI_WRAP, 5 items and nStart = 3 it visits 4, 0, 1, 2
    // and at last 3 itself; without it the search ends at the last row.
    for (int k = 1; k <= n; ++k) {
        int i = nStart + k;
        if (i >= n) {
            if (!(f->flags & LVFI_WRAP))
                break;
            i -= n;
        }
        const LvItem& it = lv->items[i];
        // A search by data takes precedence, and the text is then not looked at. Text comparison
        // ignores case and covers the item's own text, not its sub-items.
        if (f->flags & LVFI_PARAM) {
            if (it.data == f->lParam)
                return i;
        } else if (f->psz) {
            const std::string& t = it.Text(0);
            bool partial = f->flags & LVFI_PARTIAL;
            if (partial ? strncasecmp(t.c_str(), f->psz, strlen(f->psz)) == 0 : strcasecmp(t.c_str(), f->psz) == 0)
                return i;
        }
    }
    return -1;
}

int CListCtrl::GetCountPerPage() const {
    CRect rc;
    GetClientRect(rc);
    // Counts full rows below the header: a client height of 190 gives (190 - 20) / 17 = 10. A
    // window lower than its header gives 0.
    return std::max((rc.Height() - kHeaderHeight) / kRowHeight, 0);
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL) {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(nItem))
        return FALSE;
    // At least one row, so that a tiny window still brings nItem to the top. Otherwise the list
    // moves as little as it can: with 10 rows from top 0, item 12 sets top to 3 and becomes the
    // last full row.
    int page = std::max(GetCountPerPage(), 1);
    if (nItem < lv->top)
        lv->top = nItem;
    else if (nItem >= lv->top + page)
        lv->top = nItem - page + 1;
    return TRUE;
}

int CListCtrl::GetTopIndex() const { return LV(m_hWnd)->top; }

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    ListViewImpl* lv = LV(m_hWnd);
    if (!lv->Valid(nItem))
        return FALSE;
    int width = 0;
    for (auto& c : lv->columns)
        width += c.cx;
    const int x = -lv->scrollX;
    // Rows scrolled out of view get positions too: with top = 5, item 2 lies at 20 - 3 * 17 = -31.
    // Callers that need a visible row use EnsureVisible first.
    const int y = kHeaderHeight + (nItem - lv->top) * kRowHeight;
    CRect rect(x, y, x + width, y + kRowHeight);
    // The label is the first column's width, and the icon area is empty at the left edge. Other
    // codes get the full width of all columns.
    if (nCode == LVIR_LABEL && !lv->columns.empty())
        rect.right = x + lv->columns[0].cx;
    else if (nCode == LVIR_ICON)
        rect.right = x;
    *lpRect = rect;
    return TRUE;
}

BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const {
    CRect rect;
    if (!GetItemRect(nItem, rect, LVIR_BOUNDS))
        return FALSE;
    *lpPoint = rect.TopLeft();
    return TRUE;
}

int CListCtrl::GetStringWidth(LPCTSTR lpsz) const {
    if (!lpsz)
        return 0;
    // Text is measured on a memory context with the list's own font, or the default GUI font if
    // none was set. The old font is selected back before the context is deleted, so the list's
    // font is not in use by it then.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    ::GetTextExtentPoint32(dc, lpsz, (int)strlen(lpsz), &size);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return size.cx;
}

BOOL CListCtrl::Scroll(CSize size) {
    ListViewImpl* lv = LV(m_hWnd);
    CRect client;
    GetClientRect(client);
    int width = 0;
    for (auto& c : lv->columns)
        width += c.cx;
    // Scrolling stops when the last column reaches the right edge: columns of 300 pixels in a
    // client width of 200 allow 0 to 100. If they all fit, the offset is 0.
    lv->scrollX = std::clamp(lv->scrollX + (int)size.cx, 0, std::max(0, width - client.Width()));
    // Pixels become rows, rounded to the nearest: 20 gives (20 + 8) / 17 = 1 and 8 gives 0. The
    // half row takes the sign of the distance, because integer division cuts towards zero.
    const int rows = (int)(size.cy + (size.cy < 0 ? -kRowHeight / 2 : kRowHeight / 2)) / kRowHeight;
    const int page = std::max(GetCountPerPage(), 1);
    // Keeps the last page full: 30 items with 10 to a page allow a top of at most 20.
    lv->top = std::clamp(lv->top + rows, 0, std::max(0, (int)lv->items.size() - page));
    Invalidate(FALSE);
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int, CRect& ref) const {
    ListViewImpl* lv = LV(m_hWnd);
    // A list without columns counts as having one, so sub-item 0 still gets an answer there.
    if (!GetItemRect(iItem, ref, LVIR_BOUNDS) || iSubItem < 0 || iSubItem >= (int)std::max<size_t>(lv->columns.size(), 1))
        return FALSE;
    int x = -lv->scrollX;
    // iSubItem is taken as a column position here: the widths of the columns before it give the
    // left edge.
    for (int c = 0; c < iSubItem; ++c)
        x += lv->columns[c].cx;
    ref.left = x;
    ref.right = x + (lv->columns.empty() ? ref.Width() : lv->columns[iSubItem].cx);
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info{pt, 0, -1, 0, 0};
    int i = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return i;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
    ListViewImpl* lv = LV(m_hWnd);
    info->iItem = -1;
    info->flags = LVHT_NOWHERE;
    // Needed before the division below, which cuts towards zero: y = 10 would give (10 - 20) / 17
    // = 0 and report the top row for a point on the header.
    if (info->pt.y < kHeaderHeight)
        return -1;
    // At y = 54 this gives (54 - 20) / 17 = 2, the third visible row. The horizontal position
    // plays no part, so a point right of the last column still hits its row.
    int i = lv->top + (info->pt.y - kHeaderHeight) / kRowHeight;
    if (!lv->Valid(i))
        return -1;
    info->iItem = i;
    info->flags = LVHT_ONITEM;
    return i;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
    int i = HitTest(info);
    ListViewImpl* lv = LV(m_hWnd);
    info->iSubItem = 0;
    int x = -lv->scrollX;
    for (int c = 0; c < (int)lv->columns.size(); ++c) {
        // The right edge is excluded, so a point on a border belongs to the column that starts
        // there. A point outside all columns leaves sub-item 0.
        if (info->pt.x >= x && info->pt.x < x + lv->columns[c].cx)
            info->iSubItem = c;
        x += lv->columns[c].cx;
    }
    return i;
}

DWORD CListCtrl::GetExtendedStyle() const { return LV(m_hWnd)->exStyle; }
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    ListViewImpl* lv = LV(m_hWnd);
    DWORD old = lv->exStyle;
    lv->exStyle = dwNewStyle;
    return old;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int type) {
    ListViewImpl* lv = LV(m_hWnd);
    if (type < 0 || type > 2)
        return nullptr;
    CImageList* old = lv->imageLists[type];
    // Hands back the previous list, which stays the caller's to keep or delete. Null takes the
    // image list away.
    lv->imageLists[type] = pImageList;
    return old;
}

CImageList* CListCtrl::GetImageList(int type) const {
    return type >= 0 && type <= 2 ? LV(m_hWnd)->imageLists[type] : nullptr;
}

BOOL CListCtrl::SetBkColor(COLORREF cr) { LV(m_hWnd)->bk = cr; return TRUE; }
COLORREF CListCtrl::GetBkColor() const { return LV(m_hWnd)->bk; }
BOOL CListCtrl::SetTextColor(COLORREF cr) { LV(m_hWnd)->text = cr; return TRUE; }
COLORREF CListCtrl::GetTextColor() const { return LV(m_hWnd)->text; }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { LV(m_hWnd)->textBk = cr; return TRUE; }
COLORREF CListCtrl::GetTextBkColor() const { return LV(m_hWnd)->textBk; }

namespace {
BOOL SortList(HWND h, PFNLVCOMPARE cmp, DWORD_PTR data, bool byIndex) {
    if (!cmp)
        return FALSE;
    std::vector<LvItem> items = LV(h)->items; // the comparison may read the list while it runs
    // Positions are sorted instead of rows, so the live list stays as it is while the caller's
    // comparison runs.
    std::vector<int> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int)i;
    MergeSort(order, [&](int a, int b) {
        // SortItemsEx compares by row index, SortItems by item data. The indexes are those from
        // before the sort, so the comparison can use them to read texts from the list.
        LPARAM la = byIndex ? (LPARAM)a : items[a].data;
        LPARAM lb = byIndex ? (LPARAM)b : items[b].data;
        return cmp(la, lb, (LPARAM)data) < 0;
    });
    ListViewImpl* lv = LV(h);
    if (lv->items.size() != items.size())
        return FALSE; // the comparison changed the list; leave it as it is now
    std::vector<LvItem> sorted;
    sorted.reserve(items.size());
    int mark = -1;
    // Rows are taken from the live list and not from the copy, so changes the comparison made to
    // an item survive. The mark follows its row: for the order 2, 0, 1 a mark on 0 becomes 1.
    for (int i : order) {
        if (i == lv->selMark)
            mark = (int)sorted.size();
        sorted.push_back(std::move(lv->items[i]));
    }
    lv->items = std::move(sorted);
    lv->selMark = mark;
    ::InvalidateRect(h, nullptr, FALSE);
    return TRUE;
}
} // namespace

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) { return SortList(m_hWnd, pfnCompare, dwData, false); }
BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) { return SortList(m_hWnd, pfnCompare, dwData, true); }

// ---- feature pack list

void CMFCHeaderCtrl::SetSortColumn(int nColumn, BOOL bAscending, BOOL) {
    m_nSortColumn = nColumn;
    m_bAscending = bAscending;
    if (m_hWnd)
        Invalidate();
}

void CMFCHeaderCtrl::RemoveSortColumn(int nColumn) {
    // Forgets the marking alone; the rows stay in their present order.
    if (m_nSortColumn == nColumn)
        m_nSortColumn = -1;
}

BEGIN_MESSAGE_MAP(CMFCListCtrl, CListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, &CMFCListCtrl::OnColumnClickEx)
END_MESSAGE_MAP()

void CMFCListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    // GetHeaderCtrl creates the header if there is none yet, and subclassing then ties that window
    // to m_wndHeader. The test prevents a second subclassing.
    if (!m_wndHeader.m_hWnd)
        m_wndHeader.SubclassWindow(CListCtrl::GetHeaderCtrl()->m_hWnd);
}

COLORREF CMFCListCtrl::OnGetCellTextColor(int, int) { return GetTextColor(); }
COLORREF CMFCListCtrl::OnGetCellBkColor(int, int nColumn) {
    return m_bMarkSortedColumn && nColumn == m_wndHeader.GetSortColumn() ? m_clrSortedColumn : GetBkColor();
}
HFONT CMFCListCtrl::OnGetCellFont(int, int, DWORD) { return nullptr; }
// Calls everything equal, and as the sort is stable the rows then keep their order. A derived
// class overrides this to make Sort do something.
int CMFCListCtrl::OnCompareItems(LPARAM, LPARAM, int) { return 0; }

namespace {
// Carries the sort request through the one LPARAM that a comparison function receives. It lives on
// the stack of Sort, which is enough because SortItems finishes before it returns.
struct SortContext {
    CMFCListCtrl* list;
    int column;
    bool ascending;
};
int CALLBACK CompareThroughList(LPARAM a, LPARAM b, LPARAM ctx) {
    auto* c = reinterpret_cast<SortContext*>(ctx);
    int r = c->list->OnCompareItems(a, b, c->column);
    // Descending order turns the sign around instead of reversing the result, so equal rows keep
    // their order in both directions.
    return c->ascending ? r : -r;
}
} // namespace

void CMFCListCtrl::Sort(int iColumn, BOOL bAscending, BOOL bAdd) {
    // The header is updated first, so code called during the sort already sees the new column and
    // direction.
    m_wndHeader.SetSortColumn(iColumn, bAscending, bAdd);
    SortContext ctx{this, iColumn, bAscending != FALSE};
    SortItems(CompareThroughList, reinterpret_cast<DWORD_PTR>(&ctx));
}

void CMFCListCtrl::SetSortColumn(int iColumn, BOOL bAscending, BOOL bAdd) { Sort(iColumn, bAscending, bAdd); }
void CMFCListCtrl::RemoveSortColumn(int iColumn) { m_wndHeader.RemoveSortColumn(iColumn); }

void CMFCListCtrl::EnableMarkSortedColumn(BOOL bMark, BOOL bRedraw) {
    m_bMarkSortedColumn = bMark;
    if (bRedraw && m_hWnd)
        Invalidate();
}

BOOL CMFCListCtrl::OnColumnClickEx(NMHDR* pNMHDR, LRESULT*) {
    int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    // A click on the current sort column flips its direction; another column starts ascending.
    BOOL ascending = column == m_wndHeader.GetSortColumn() ? !m_wndHeader.IsAscending() : TRUE;
    Sort(column, ascending);
    return FALSE; // the parent sees the click too
}

// ---- label editing

CEdit* CListCtrl::EditLabel(int nItem) {
    if (!LV(m_hWnd)->Valid(nItem))
        return nullptr;
    // One label is edited at a time. An open edit ends first and keeps its text, as if the focus
    // had left it.
    if (CEdit* open = GetEditControl())
        static_cast<winport::detail::LabelEdit*>(open)->End(true);
    CString current = GetItemText(nItem, 0);
    NMLVDISPINFO begin{};
    begin.item.iItem = nItem;
    begin.item.mask = LVIF_TEXT;
    begin.item.pszText = current.GetBuffer();
    const LRESULT refused = NotifyParent(m_hWnd, begin.hdr, LVN_BEGINLABELEDIT);
    current.ReleaseBuffer();
    CRect label;
    // The parent may have refused, destroyed the list or removed the row while it handled
    // LVN_BEGINLABELEDIT. The window is tested before GetItemRect, which needs it alive.
    if (refused || !::IsWindow(m_hWnd) || !GetItemRect(nItem, label, LVIR_LABEL))
        return nullptr;
    // The end handler keeps the window handle and not this object, and looks the list up again
    // when it runs, since the edit may end while the list is going away.
    HWND list = m_hWnd;
    auto* edit = winport::detail::OpenLabelEdit(this, label, current, [list](LPCTSTR text) {
        int item = -1;
        if (ListViewImpl* lv = ImplOf<ListViewImpl>(list)) {
            // Read when the edit ends, not when it opened, because rows may have been inserted or
            // deleted meanwhile. Both fields are reset before the parent is told, so
            // GetEditControl answers null in its handler.
            item = lv->labelItem;
            lv->labelEdit = nullptr;
            lv->labelItem = -1;
        }
        CString typed = text ? text : "";
        NMLVDISPINFO end{};
        end.item.iItem = item;
        end.item.mask = LVIF_TEXT;
        // A null text tells the parent that the edit was cancelled; an empty string means the user
        // cleared the label.
        end.item.pszText = text ? typed.GetBuffer() : nullptr;
        const LRESULT take = NotifyParent(list, end.hdr, LVN_ENDLABELEDIT);
        if (text)
            typed.ReleaseBuffer();
        // The new label is stored only if the parent answers non-zero. The window is tested
        // because that same handler may have destroyed the list.
        if (take && text && ::IsWindow(list))
            static_cast<CListCtrl*>(CWnd::FromHandle(list))->SetItemText(item, 0, typed);
    });
    if (!edit)
        return nullptr;
    ListViewImpl* lv = LV(m_hWnd);
    lv->labelEdit = edit->m_hWnd;
    lv->labelItem = nItem;
    return edit;
}

CEdit* CListCtrl::GetEditControl() const {
    HWND h = LV(m_hWnd)->labelEdit;
    // The stored handle may outlast its window, so it is tested before use.
    return h && ::IsWindow(h) ? static_cast<CEdit*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// ---- the user's clicks

namespace {
// Selects the item alone, as a click on it does.
void SelectClicked(CListCtrl* lc, int item) {
    // A click beside the rows arrives as -1 and leaves the selection as it was.
    if (item < 0 || item >= lc->GetItemCount())
        return;
    // SetItemState clears the other items itself in a single-selection list; in the others that
    // has to happen here.
    if (!(lc->GetStyle() & LVS_SINGLESEL))
        for (int i = 0; i < lc->GetItemCount(); ++i)
            if (i != item)
                lc->SetItemState(i, 0, LVIS_SELECTED);
    lc->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
} // namespace

void winport::user::ClickListItem(HWND list, int item, int subItem, bool doubleClick) {
    CListCtrl* lc = static_cast<CListCtrl*>(CWnd::FromHandle(list));
    if (!lc || !::IsWindowEnabled(list))
        return;
    ::SetFocus(list);
    SelectClicked(lc, item);
    // A double click sends NM_CLICK first and NM_DBLCLK second, so a parent that handles single
    // clicks sees one in both cases.
    for (int n = 0; n < (doubleClick ? 2 : 1); ++n) {
        NMITEMACTIVATE nm{};
        nm.iItem = item;
        nm.iSubItem = subItem;
        NotifyParent(list, nm.hdr, n == 0 ? NM_CLICK : NM_DBLCLK);
    }
}

void winport::user::ClickListAt(HWND list, POINT pt) {
    CListCtrl* lc = static_cast<CListCtrl*>(CWnd::FromHandle(list));
    if (!lc || !::IsWindowEnabled(list))
        return;
    // Moves the cursor to the clicked point before any notification, so a handler that asks for
    // the cursor position finds it there.
    POINT screen = pt;
    ::ClientToScreen(list, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SetFocus(list);
    LVHITTESTINFO info{pt, 0, -1, 0, 0};
    const int item = lc->SubItemHitTest(&info);
    SelectClicked(lc, item);
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = info.iSubItem;
    nm.ptAction = pt;
    NotifyParent(list, nm.hdr, NM_CLICK);
}

void winport::user::ClickListColumn(HWND list, int column) {
    if (!::IsWindowEnabled(list))
        return;
    // A column click concerns no row, hence item -1; the column travels in iSubItem, where
    // OnColumnClickEx reads it.
    NotifyList(list, LVN_COLUMNCLICK, -1, column);
}

// Plays a whole label edit: opens it, replaces the text and presses Enter, or presses Escape when
// text is null. If the parent refuses the edit, nothing more happens.
void winport::user::EditListLabel(HWND list, int item, LPCTSTR text) {
    CListCtrl* lc = static_cast<CListCtrl*>(CWnd::FromHandle(list));
    if (!lc || !::IsWindowEnabled(list))
        return;
    CEdit* edit = lc->EditLabel(item);
    if (!edit)
        return;
    // The edit object deletes itself when the key ends it, so the steps below work with the window
    // handle.
    HWND h = edit->m_hWnd;
    if (text != nullptr)
        ::SendMessage(h, WM_SETTEXT, 0, (LPARAM)text);
    PressKey(h, text != nullptr ? VK_RETURN : VK_ESCAPE);
}
