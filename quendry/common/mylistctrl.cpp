/*
 * Chooses the colours and font of a cell from its row and column, and orders two rows for sorting.
 * With row colours switched off, the colour overrides hand over to CMFCListCtrl; the bold block
 * has its own switch. The comparison reads both cell texts back from the list and passes them to
 * one of two free functions, which need no list and take a null text as empty.
 */
#include "common/mylistctrl.h"

#include <climits>

namespace {

// The list's shared bold font: the default GUI font made bold, created on first use.
HFONT BoldGuiFont() {
    // Static, so the handle given to the list stays valid after the return.
    static CFont bold;
    if (!bold.GetSafeHandle()) {
        LOGFONT lf{};
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        bold.CreateFontIndirect(&lf);
    }
    return (HFONT)bold.GetSafeHandle();
}

} // namespace

int ListLeadingNumber(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping after every digit keeps a long run of digits from overflowing. The cap is
        // 2147483648, one above INT_MAX, so that "-2147483648" still comes out exactly; a positive
        // value is cut to INT_MAX below.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return (int)value;
}

int ListCompareNoCase(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    // Runs until both texts end, so a shorter text meets the other's next byte with its
    // terminator: "ab" against "abc" gives 0 - 99 and sorts first.
    while (*p || *q) {
        // A lead byte directly before the terminator is treated as a single byte; stepping by two
        // there would run past the end.
        if (::IsDBCSLeadByte(*p) && p[1] && ::IsDBCSLeadByte(*q) && q[1]) {
            const int d = ((p[0] << 8) | p[1]) - ((q[0] << 8) | q[1]);
            if (d)
                return d;
            p += 2;
            q += 2;
            continue;
        }
        auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        const int d = fold(*p) - fold(*q);
        if (d)
            return d;
        ++p;
        ++q;
    }
    return 0;
}

COLORREF CMyListCtrl::OnGetCellTextColor(int nRow, int nColumn) {
    if (!m_bRowColors)
        return CMFCListCtrl::OnGetCellTextColor(nRow, nColumn);
    return nRow % 2 ? kListTextOdd : kListTextEven;
}

COLORREF CMyListCtrl::OnGetCellBkColor(int nRow, int nColumn) {
    if (!m_bRowColors)
        return CMFCListCtrl::OnGetCellBkColor(nRow, nColumn);
    // Tested before the plain row colours, which would otherwise hide the shading of the sorted
    // column.
    if (IsMarkSortedColumn() && nColumn == GetSortColumn())
        return nRow % 2 ? kListSortedBackOdd : kListSortedBackEven;
    return nRow % 2 ? kListBackOdd : kListBackEven;
}

HFONT CMyListCtrl::OnGetCellFont(int nRow, int nColumn, DWORD) {
    if (m_bBoldCells && nColumn == kListBoldColumn && nRow >= kListBoldFirstRow && nRow <= kListBoldLastRow)
        return BoldGuiFont();
    return nullptr;
}

int CMyListCtrl::OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn) {
    const CString first = GetItemText((int)lParam1, iColumn);
    const CString second = GetItemText((int)lParam2, iColumn);
    if (iColumn == 0) {
        const int a = ListLeadingNumber(first);
        const int b = ListLeadingNumber(second);
        // Compared rather than subtracted, because the difference of two saturated values can
        // overflow an int.
        return a > b ? 1 : a < b ? -1 : 0;
    }
    return ListCompareNoCase(first, second);
}
