// A small floating frame (a tool window with a short caption). The layer draws no non-client area, so a
// frame's window rectangle for a client area is that client area itself.
#pragma once

#include "winport/frame.h"

#define MFS_SYNCACTIVE 0x0100L
#define MFS_4THICKFRAME 0x0200L
#define MFS_THICKFRAME 0x0400L
#define MFS_MOVEFRAME 0x0800L
#define MFS_BLOCKSYSMENU 0x1000L

#define CWP_ADJUST_BORDER 0
#define CWP_ADJUST_NONE 1

class WINPORT_API CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    ~CMiniFrameWnd() override;
    virtual BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd = nullptr, UINT nID = 0);
    // Turns a client rectangle (window coordinates) into the window rectangle that holds it.
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = CWP_ADJUST_BORDER);
};
