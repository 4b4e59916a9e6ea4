// Window messages that the text tool bars send to the active design view (and, for the font management
// mode, to the main window), and the codes they carry.
#pragma once

#define WM_FONTATTRCHANGE 0x0407    // wParam an attribute code below; lParam the value or a pointer to it
#define WM_FONTNAMECHANGE 0x0410    // wParam 0, lParam a FONTSTRUCT*
#define WM_TEXTARRANGECHANGE 0x0436 // wParam an arrangement kind below, lParam its value
#define WM_CLOSEUSERFONTFILE 0x0450 // 0, 0: close the user font file the view holds open
#define WM_TEXTQUICKINPUT 0x046F    // 0, 0
#define WM_TEXTBLOCKSPLIT 0x0471    // 0, 0
#define WM_TEXTDELINTERSECT 0x04A1  // 0, 0
#define WM_FONTMANAGECHANGE 0x07EC  // wParam the mode 1 to 3, lParam 0; to the main window

// Attribute codes of WM_FONTATTRCHANGE.
enum : int {
    FONTATTR_LINE_ALIGN = 3,    // lParam the alignment code 0, 1, 2 or 4
    FONTATTR_WORD_SPACE = 6,    // lParam a double*, factor
    FONTATTR_LINE_SPACE = 7,    // lParam a double*, factor
    FONTATTR_SLANT = 8,         // lParam a double*, radians
    FONTATTR_WIDTH = 11,        // lParam a double*, mm
    FONTATTR_BORDER = 13,       // lParam a double*, factor
    FONTATTR_BASELINE = 15,     // lParam a double*, factor
    FONTATTR_ABS_SIZE = 19,     // lParam 0 or 1
    FONTATTR_LETTER_CASE = 20,  // lParam 0 to 2
    FONTATTR_HEIGHT_WIDTH = 23, // lParam a double[2]*, height and width, mm
};

// Kinds of WM_TEXTARRANGECHANGE.
enum : int {
    TEXTARRANGE_BITS = 1,        // lParam the arrangement bits (EDITINFO::nArrange)
    TEXTARRANGE_BLOCK_ALIGN = 3, // lParam the block alignment code 0, 1, 2 or 4
    TEXTARRANGE_CURVE = 7,       // lParam a tagCURVELAYOUTPARA*
};
