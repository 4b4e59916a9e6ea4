// COperSDIFrame: the single-document twin of the operation main frame. It shares the main frame's
// implementation (members, status bar, operators, messages and operations) with these differences: its
// base is the single-document frame; the start and end of a long pass go to one handler, which shows the
// text at wParam (an empty text for 0) in pane 0; a character code shows every byte below 32 or from 128
// on (without the double-byte flag) as "(%02x)", and the size pane always uses the character form; its
// palettes load tool bars IDR_FC_SDI_SNAPBAR and IDR_FC_SDI_TABLEEDITBAR; it has no view exchange between
// MDI children.
#pragma once

#include "opermainframe.h"

class FLATCANVAS_API COperSDIFrame : public COperFrameT<CFrameWnd> {
    DECLARE_DYNCREATE(COperSDIFrame)
public:
    void SetCurrWordSize(double width, double height, const char* text);
    BOOL CreateSnapBar(CPaletteBar* pBar, UINT nColumns);
    BOOL CreateTableEditBar(CPaletteBar* pBar, UINT nColumns);
    // The character text of a WM_SETNEWWORDSIZE code, by this frame's rules.
    static CString SDIWordText(WPARAM code);

    afx_msg LRESULT OnWMSetProcessStartEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSDISetNewWordSize(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()
};
