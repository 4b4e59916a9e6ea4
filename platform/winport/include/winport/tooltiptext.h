// The tool-tip text request (TTN_NEEDTEXTA and TTN_NEEDTEXTW) and its records, for windows that answer
// it. The tool-tip control's header holds them where it is present.
#pragma once

#include "winport/wnd.h"

#if __has_include("winport/tooltip.h")
#include "winport/tooltip.h"
#else
#define TTF_IDISHWND 0x0001
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTA

struct TOOLTIPTEXTA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
struct TOOLTIPTEXTW {
    NMHDR hdr;
    wchar_t* lpszText;
    wchar_t szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef TOOLTIPTEXTA TOOLTIPTEXT;
typedef TOOLTIPTEXTA NMTTDISPINFOA;
typedef TOOLTIPTEXTW NMTTDISPINFOW;
#endif
