// The list of the discovery dialog and the origin-check page: rows in two alternating colours, the sorted
// column shaded apart, a bold block of cells, and a sort that reads column 0 as numbers and the other
// columns as texts without regard to case.
//
// The sort comparison receives two row numbers (the lists give each item its row as item data) and
// compares the texts of those rows: the first argument's row against the second's, so that the result is
// a consistent ordering (equal values compare equal, swapping the arguments reverses the sign).
#pragma once

#include "winport.h"

// Row colours (0x00BBGGRR).
inline constexpr COLORREF kListTextEven = 0x002580;
inline constexpr COLORREF kListTextOdd = 0x000000;
inline constexpr COLORREF kListBackEven = 0xF9F1FD;
inline constexpr COLORREF kListBackOdd = 0xFEEEC4;
inline constexpr COLORREF kListSortedBackEven = 0xE5DDE9;
inline constexpr COLORREF kListSortedBackOdd = 0xEADAB0;

// The block of bold cells: column 2, rows 4 to 8.
inline constexpr int kListBoldColumn = 2;
inline constexpr int kListBoldFirstRow = 4;
inline constexpr int kListBoldLastRow = 8;

class CMyListCtrl : public CMFCListCtrl {
public:
    COLORREF OnGetCellTextColor(int nRow, int nColumn) override;
    COLORREF OnGetCellBkColor(int nRow, int nColumn) override;
    HFONT OnGetCellFont(int nRow, int nColumn, DWORD dwData = 0) override;
    int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn) override;

    BOOL m_bRowColors = TRUE;
    BOOL m_bBoldCells = TRUE;
};

// Leading decimal digits of a text (after blanks and a sign), 0 when there are none; saturates at the
// 32-bit limits.
int ListLeadingNumber(const char* text);
// Compares two texts of the system code page, ignoring the case of single-byte letters; a double-byte
// character is compared as it stands.
int ListCompareNoCase(const char* a, const char* b);
