// A tool bar control whose buttons the user can rearrange. A derived bar offers its buttons through the
// two hooks; the bar answers the control's customisation requests, keeps its layout in the registry, and
// answers tool-tip text requests with the string of the tool's command id.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

// Where the layout is kept: under the current user's key.
inline constexpr const char* PALETTE_STATE_KEY = "Software\\Microsoft\\VC40\\Samples\\CtrlDemo";
inline constexpr const char* PALETTE_STATE_VALUE = "Palette Tool Bar";
// The longest tool-tip text, in characters (the request's buffer holds one more).
inline constexpr int TOOLTIP_TEXT_MAX = 79;

class SHAREDUI_API CNewPaletteBar : public CToolBarCtrl {
    DECLARE_DYNAMIC(CNewPaletteBar)
public:
    CNewPaletteBar() = default;
    ~CNewPaletteBar() override;

    // Called at the end of Create; a derived bar fills m_pButtons and m_nButtons here.
    virtual void InitPaletteBar() {}
    // The text of the offered button nIndex; empty here.
    virtual CString GetButtonTextInfo(int nIndex);
    // Makes the control, then calls the initialisation hook; returns what the base call returned.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Tool-tip text handlers for any window's message map (ON_NOTIFY_EX_RANGE with TTN_NEEDTEXTA/W): the
    // string whose id is the tool's control id, cut to TOOLTIP_TEXT_MAX characters, copied into the
    // request (as wide characters for the wide one). Return TRUE: the request was answered.
    static BOOL OnNeedTextA(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    static BOOL OnNeedTextW(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    static BOOL NeedText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

    int m_nButtons = 0;             // buttons offered for customisation
    TBBUTTON* m_pButtons = nullptr; // m_nButtons of them, owned (new[])

protected:
    BOOL GetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL BeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL EndDrag(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL BeginAdjust(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL EndAdjust(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL ToolBarChange(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL QueryInsert(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL QueryDelete(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL Reset(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL CustomizeHelp(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
