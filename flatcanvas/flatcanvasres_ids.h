// The resource ids that the 2D design library asks its resource library for. The resource library
// registers a resource under each; its texts and pictures are its own.
#pragma once

// Cursors of the selection handles, hint lines and table-editing kinds (GetCurrCursor).
#define IDC_FC_HANDLE_MOVE 30988 // handle codes 1, 5, 9, 11, 13, 14
#define IDC_FC_HANDLE_NS 30983   // 2, 8
#define IDC_FC_HANDLE_NESW 30986 // 3, 7
#define IDC_FC_HANDLE_WE 30984   // 4, 6
#define IDC_FC_HANDLE_NWSE 30985 // 10, 12
#define IDC_FC_HINT_HORZ 106     // 20, 80
#define IDC_FC_HINT_VERT 105     // 21, 81
#define IDC_FC_TABLE_CELL 114    // 22

// String 24: the file name of the scanner source manager library.
#define IDS_FC_TWAIN_DSM_NAME 24

// Strings 49028 and 49029: the Load and Save buttons of the device setting sheets.
#define IDS_FC_SHEET_LOAD_CFG 49028
#define IDS_FC_SHEET_SAVE_CFG 49029
// Status-bar texts of the operation main frame: the character size (character text, width, height, unit
// label), the size of a selection (width, height, unit label), the page number and a long pass.
#define IDS_FC_WORDSIZE 49009
#define IDS_FC_CURRPAGE 49011
#define IDS_FC_ELESIZE 49021
#define IDS_FC_PROCESSING 49031

// Tool bars of the main frame's palettes.
#define IDR_FC_SNAPBAR 1427
#define IDR_FC_TABLEEDITBAR 1425
// The same palettes of the single-document frame.
#define IDR_FC_SDI_SNAPBAR 1424
#define IDR_FC_SDI_TABLEEDITBAR 1434

// The zoom tool bar: its buttons and its title. Its seventh button is the place of the ratio box.
#define IDR_FC_ZOOMBAR 1400
#define IDS_FC_ZOOMBAR_TITLE 49001

// The output views.
#ifndef IDS_FC_PAGE_TOO_LARGE
#define IDS_FC_PAGE_TOO_LARGE 49012
#endif
#ifndef IDS_FC_OUTVIEW_FAILED
#define IDS_FC_OUTVIEW_FAILED 61705
#endif
