// The floating tool palette whose buttons wrap into columns, and the status bar without a frame.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

class SHAREDUI_API CPaletteBar : public CToolBar {
    DECLARE_DYNAMIC(CPaletteBar)
public:
    // Two columns, borders of 1 pixel on every side.
    CPaletteBar();
    // Marks every n-th button (1-based index a multiple of n) as the end of a row and clears the mark on
    // the others; repaints the bar and has its frame lay itself out again. Columns of 0 leave one row.
    void SetColumns(UINT nColumns);
    UINT GetColumns() const { return m_nColumns; }

protected:
    UINT m_nColumns = 2;
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CProcStatusBar : public CStatusBar {
    DECLARE_DYNAMIC(CProcStatusBar)
protected:
    afx_msg LRESULT OnNcPaint(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
