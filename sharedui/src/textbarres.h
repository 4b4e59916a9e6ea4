// Resource ids of the text tool bars, and the registration of their tool bars, bitmap and strings
// (the library's resource library may be missing; these stand in for it).
#pragma once

#include "winport.h"

// Font choice bar.
#define IDR_FONT_TOOLBAR 1201
#define IDC_CMB_CHARSET 40035
#define IDC_CMB_FONTGROUP 40027
#define IDC_CMB_FONTNAME 40032
#define IDC_CMB_FONTHEIGHT 40028
#define IDC_CMB_FONTWIDTH 40029
#define ID_BTTN_ABSSIZE 40021
#define ID_BTTN_SPLITTEXT 40054
#define ID_BTTN_DELTEXTINTERSECT 40070
#define ID_BTTN_HEIGHT_MARK 40033
#define ID_BTTN_WIDTH_MARK 40034
#define IDS_FONTGROUP_CHINESE 40071
#define IDS_FONTGROUP_WESTERN 40072
#define IDS_FONTSAMPLE_WESTERN 40074
#define IDS_FONTSAMPLE_CHINESE 40075
#define IDS_USERFONT_UNREADABLE 40100

// Text arrangement bar.
#define IDB_FONT_ALIGN 1206
// Text attribute bar.
#define IDR_FONT_ATTR 1202
#define IDS_FONT_ATTR_TITLE 40077
// Font management bar.
#define IDR_FONT_MANAGE 1204

namespace sharedui {

// Registers the tool bars, the bitmap and the strings above once.
void RegisterTextBarResources();
// The font of the bars' lists and edits: the system's icon title font, which this layer does not
// report, so the fallback "MS Sans Serif" of height 8.
void CreateBarControlFont(CFont& font);
// Sends the message to the active view (nothing without one), then gives it the focus when asked.
void SendToActiveView(UINT message, WPARAM wParam, LPARAM lParam, bool focus);

} // namespace sharedui
