// The list view control (report view), its header and image lists, and the feature pack's list.
//
// The control keeps columns, items with their sub-item texts, image, state and item data, and sends its
// parent what Windows sends: LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_ITEMCHANGING (a
// non-zero answer refuses the change) and LVN_ITEMCHANGED for state and text changes, and for a user's
// clicks NM_CLICK / NM_DBLCLK / NM_RCLICK and LVN_COLUMNCLICK. Sorting calls the caller's comparison with the
// item data (SortItems) or the item indexes (SortItemsEx) and keeps equal items in their order.
#pragma once

#include "winport/collections.h"
#include "winport/controls.h"

#include <vector>

// ---- records

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEM* LPLVITEM;
typedef LVITEM LVITEMA;
typedef LVITEM LV_ITEM;

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPTSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
typedef LVCOLUMN* LPLVCOLUMN;
typedef LVCOLUMN LV_COLUMN;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

// LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT: item.pszText is the edited text, null when the edit was cancelled.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
typedef NMLVDISPINFO LV_DISPINFO;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct LVFINDINFO {
    UINT flags;
    LPCTSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
#define LVS_OWNERDRAWFIXED 0x0400

#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020

#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVHT_ONITEM 0x000E
#define LVHT_NOWHERE 0x0001
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LPSTR_TEXTCALLBACK ((LPTSTR)-1L)
#define I_IMAGECALLBACK (-1)

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFO (LVN_FIRST - 50)

// ---- image lists

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001

class CDC;
class CBitmap;

// An image list keeps its image size and, per image, the bitmap or icon it came from (handles only).
class WINPORT_API CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;
    HIMAGELIST m_hImageList = nullptr;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);
    BOOL Remove(int nImage);
    BOOL Replace(int nImage, HICON hIcon);
    int GetImageCount() const;
    BOOL GetIconSize(int* cx, int* cy) const;
    COLORREF SetBkColor(COLORREF cr);
    HICON ExtractIcon(int nImage);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    static CImageList* PASCAL FromHandle(HIMAGELIST h);
};

WINPORT_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
WINPORT_API BOOL ImageList_Destroy(HIMAGELIST himl);
WINPORT_API int ImageList_GetImageCount(HIMAGELIST himl);
WINPORT_API int ImageList_AddHandle(HIMAGELIST himl, HANDLE image); // a bitmap or icon handle

// ---- header and list

#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCLICK (HDN_FIRST - 2)

class WINPORT_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    int GetItemCount() const;
    LPCTSTR GetDefaultControlClass() const override { return "SysHeader32"; }
};

class WINPORT_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // columns
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    CHeaderCtrl* GetHeaderCtrl() const;

    // items
    int GetItemCount() const;
    int InsertItem(const LVITEM* pItem);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, LVITEM* pItem);
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
    int SetItemCount(int nItems) { return nItems; }
    void SetItemCountEx(int, DWORD = 0) {}

    // selection and search
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetNextItem(int nItem, int nFlags) const;
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // LVIR_BOUNDS the whole row, LVIR_LABEL its first column, LVIR_ICON an empty strip at its left; all
    // moved left by the horizontal scroll.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    // The top left of the item's row (LVM_GETITEMPOSITION).
    BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const;
    // The width of a text in the list's font (LVM_GETSTRINGWIDTH).
    int GetStringWidth(LPCTSTR lpsz) const;
    // Scrolls by size.cx pixels across and size.cy pixels down (LVM_SCROLL): rows move by the nearest
    // whole number of rows, and neither direction goes past the list's contents.
    BOOL Scroll(CSize size);
    // Label editing: LVN_BEGINLABELEDIT (a nonzero answer refuses), then an edit over the item's label
    // holding its text, with the focus. Enter or the focus leaving ends it with the text, Escape without;
    // LVN_ENDLABELEDIT says which, and the item takes the text when the parent answers nonzero.
    CEdit* EditLabel(int nItem);
    // The edit of the label being edited, null when none is.
    CEdit* GetEditControl() const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int SubItemHitTest(LVHITTESTINFO* pInfo);
    BOOL RedrawItems(int, int) { Invalidate(); return TRUE; }
    BOOL Update(int) { Invalidate(); return TRUE; }

    // looks
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextBkColor(COLORREF cr);
    COLORREF GetTextBkColor() const;

    // sorting: the comparison gets the two items' data (SortItems) or indexes (SortItemsEx)
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

    LPCTSTR GetDefaultControlClass() const override { return "SysListView32"; }
};

// The feature pack's header: it remembers the sorted column and its direction.
class WINPORT_API CMFCHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CMFCHeaderCtrl)
public:
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }
    void SetSortColumn(int nColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void RemoveSortColumn(int nColumn);
    void RemoveAllSortColumns() { m_nSortColumn = -1; }
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
};

// The feature pack's list: per-cell colour and font hooks, and sorting by column through OnCompareItems
// (called with the two items' data; the result is reversed for a descending sort). A click on a column
// header sorts by that column, the second click on the same column reverses the direction.
class WINPORT_API CMFCListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CMFCListCtrl)
public:
    CMFCListCtrl() = default;
    virtual COLORREF OnGetCellTextColor(int nRow, int nColumn);
    virtual COLORREF OnGetCellBkColor(int nRow, int nColumn);
    virtual HFONT OnGetCellFont(int nRow, int nColumn, DWORD dwData = 0);
    virtual int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn);
    virtual void Sort(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void SetSortColumn(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void RemoveSortColumn(int iColumn);
    void EnableMarkSortedColumn(BOOL bMark = TRUE, BOOL bRedraw = TRUE);
    BOOL IsMarkSortedColumn() const { return m_bMarkSortedColumn; }
    void EnableMultipleSort(BOOL bEnable = TRUE) { m_bMultipleSort = bEnable; }
    CMFCHeaderCtrl& GetHeaderCtrl() { return m_wndHeader; }
    int GetSortColumn() const { return m_wndHeader.GetSortColumn(); }

protected:
    afx_msg BOOL OnColumnClickEx(NMHDR* pNMHDR, LRESULT* pResult);
    void PreSubclassWindow() override;
    CMFCHeaderCtrl m_wndHeader;
    BOOL m_bMarkSortedColumn = FALSE;
    BOOL m_bMultipleSort = FALSE;
    COLORREF m_clrSortedColumn = RGB(241, 241, 241);
    DECLARE_MESSAGE_MAP()
};

namespace winport::user {
// A user's click on a list row (selects it alone, NM_CLICK), double click (NM_DBLCLK after the click),
// or click on a column header (LVN_COLUMNCLICK).
WINPORT_API void ClickListItem(HWND list, int item, int subItem = 0, bool doubleClick = false);
WINPORT_API void ClickListColumn(HWND list, int column);
// A user's click at a client point of a list: the cursor stands there, the row under it is selected alone
// (if any) and NM_CLICK names the row and column hit (-1 for no row).
WINPORT_API void ClickListAt(HWND list, POINT pt);
// A label edited in place (CListCtrl::EditLabel): the text typed into the edit and Enter, or Escape for a
// null text.
WINPORT_API void EditListLabel(HWND list, int item, LPCTSTR text);
} // namespace winport::user
