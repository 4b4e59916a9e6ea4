// What the two pages of the path tree sheet share: their tree fills the page, shows the pictures of
// bitmap 20010 and opens its own sub-menu of menu 20009; requests go to the active design view.
#pragma once

#include "pathsetids.h"
#include "shareduibase.h"
#include "winport.h"

namespace pathtree {

inline CString ResString(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// Sent only when the active view has a window.
inline void SendToActiveView(UINT message, WPARAM wParam, LPARAM lParam) {
    CView* view = MorGetActiveView();
    if (view && ::IsWindow(view->GetSafeHwnd()))
        view->SendMessage(message, wParam, lParam);
}

inline void SetTreeImages(CTreeCtrl& tree, CImageList& images) {
    images.Create(IDB_PATHSET_IMAGES, 16, 1, RGB(255, 255, 255));
    tree.SetImageList(&images, TVSIL_NORMAL);
}

inline void FillPage(CWnd& tree, int cx, int cy) {
    if (cx > 0 && cy > 0 && ::IsWindow(tree.GetSafeHwnd()))
        tree.MoveWindow(0, 0, cx, cy);
}

inline void TrackSubMenu(CMenu& menu, int sub, CPoint pos, CWnd* owner) {
    if (CMenu* popup = menu.GetSubMenu(sub))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, owner);
}

} // namespace pathtree
