// System parameters (SystemParametersInfo) and in-place editing of tree item labels.
#pragma once

#include "winport/commctrls.h"
#include "winport/font.h"

#define SPI_GETICONTITLELOGFONT 0x001F

#define TVN_BEGINLABELEDIT (TVN_FIRST - 10)
#define TVN_ENDLABELEDIT (TVN_FIRST - 11)

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};
typedef NMTVDISPINFO* LPNMTVDISPINFO;
typedef NMTVDISPINFO TV_DISPINFO;

// SPI_GETICONTITLELOGFONT fills the LOGFONT at pvParam (uiParam its size, or 0) with the interface font:
// the family fontconfig chooses for "sans-serif", 9 points at 96 dots per inch, normal weight, the
// default character set. FALSE for other actions, a null or short buffer, or when fontconfig names no
// family.
WINPORT_API BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

namespace winport {
// The installed family that fontconfig chooses for a face name, also one this machine lacks (a Windows
// face such as "MS Sans Serif" maps to a face of the same kind); empty for an empty name or when
// fontconfig names none.
WINPORT_API CString InstalledFaceFor(LPCTSTR face);
} // namespace winport

namespace winport::user {
// Edits a tree item's label in place: in the edit the program opened on the item (CTreeCtrl::EditLabel),
// else in one the user opens (TVN_BEGINLABELEDIT, a non-zero answer refuses), the text typed and Enter (a
// null text: Escape, the edit is cancelled). Returns the answer to TVN_ENDLABELEDIT, 0 when refused.
WINPORT_API LRESULT EditTreeLabel(HWND tree, HTREEITEM item, LPCTSTR text);
} // namespace winport::user

// The system's version: major version in the low byte, minor in the next, build number in the high word.
// The layer reports 6.1, build 7601.
WINPORT_API DWORD GetVersion();
