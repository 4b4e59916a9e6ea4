// Tool-tip controls: a popup window that keeps a list of tools (a window or a rectangle of it, with a
// text) and shows the text of the tool under the mouse. Headless, it keeps the tools, its active state
// and the tool the relayed mouse messages last pointed at, which is what a test reads.
//
// TTN_NEEDTEXT: the notification a window receives when a tool's text is asked of it (the ANSI and wide
// forms), with the TOOLTIPTEXT record whose 80-character buffer the handler fills.
#pragma once

#include "winport/wnd.h"

#include <vector>

#define TOOLTIPS_CLASS "tooltips_class32"
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#ifndef LPSTR_TEXTCALLBACK
#define LPSTR_TEXTCALLBACK ((LPSTR)-1)
#endif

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

class WINPORT_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    struct Tool {
        HWND window;  // the window the tool belongs to
        UINT_PTR id;  // its id (with TTF_IDISHWND the handle of a child window)
        CRect rect;   // in the window's client coordinates; empty: the whole window
        CString text; // LPSTR_TEXTCALLBACK is kept as an empty text with callback set
        bool callback;
    };

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool for pWnd: its text (or a string id), the rectangle in pWnd's client coordinates (null: the
    // whole window) and an id. A second tool of the same window and id replaces the first.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Activate(BOOL bActivate);
    // Mouse messages of the tools' windows pass through here; the tool under the pointer becomes the
    // shown one while the control is active.
    void RelayEvent(LPMSG lpMsg);
    int GetToolCount() const { return (int)m_tools.size(); }

    // ---- what a test reads
    const std::vector<Tool>& Tools() const { return m_tools; }
    BOOL IsActive() const { return m_bActive; }
    // The tool the last relayed mouse message pointed at, or null.
    const Tool* ShownTool() const { return m_shown >= 0 ? &m_tools[(size_t)m_shown] : nullptr; }
    int RelayedCount() const { return m_nRelayed; }

    LPCTSTR GetDefaultControlClass() const override { return TOOLTIPS_CLASS; }

private:
    std::vector<Tool> m_tools;
    BOOL m_bActive = TRUE;
    int m_shown = -1;
    int m_nRelayed = 0;
};
