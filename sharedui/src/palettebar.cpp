/*
 * Two MFC bars: a toolbar that breaks its buttons into rows of a given length, and a status bar
 * that paints no frame.
 */
#include "palettebar.h"

IMPLEMENT_DYNAMIC(CPaletteBar, CToolBar)
BEGIN_MESSAGE_MAP(CPaletteBar, CToolBar)
END_MESSAGE_MAP()

CPaletteBar::CPaletteBar() {
    SetBorders(1, 1, 1, 1);
}

void CPaletteBar::SetColumns(UINT nColumns) {
    m_nColumns = nColumns;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        UINT style = GetButtonStyle(i);
        // With 3 columns, buttons 2, 5 and 8 end a row; 0 columns removes the breaks.
        if (nColumns != 0 && (UINT)(i + 1) % nColumns == 0)
            style |= TBBS_WRAPPED;
        else
            style &= ~(UINT)TBBS_WRAPPED;
        SetButtonStyle(i, style);
    }
    Invalidate();
    // New rows change the bar's size, so the nearest frame above must lay out again.
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
        if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
            static_cast<CFrameWnd*>(parent)->RecalcLayout();
            break;
        }
}

IMPLEMENT_DYNAMIC(CProcStatusBar, CStatusBar)
BEGIN_MESSAGE_MAP(CProcStatusBar, CStatusBar)
ON_MESSAGE(WM_NCPAINT, &CProcStatusBar::OnNcPaint)
END_MESSAGE_MAP()

// The bar paints no frame around itself.
LRESULT CProcStatusBar::OnNcPaint(WPARAM, LPARAM) {
    return 0;
}
