/*
 * A dialog page that lives as a child window inside a tab control. AttachToSheet creates the
 * window, places it under the sheet and sets attached, after which OnSize keeps it on the sheet's
 * display area. The object deletes itself with its window, so it must be allocated with new.
 */
#include "common/xpropertypage.h"

#include "common/xtabctrl.h"

BEGIN_MESSAGE_MAP(CXPropertyPage, CMFCPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CXPropertyPage::CXPropertyPage(UINT nIDTemplate, CWnd*)
    : CMFCPropertyPage(nIDTemplate, 0), templateId(nIDTemplate) {
    caption.LoadString(nIDTemplate);
}

BOOL CXPropertyPage::AttachToSheet(CWnd* pSheet) {
    if (!Create(templateId, nullptr))
        return FALSE;
    ModifyStyle(WS_DLGFRAME | WS_THICKFRAME, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetParent(pSheet);
    if (auto* sheet = dynamic_cast<CXTabCtrl*>(pSheet)) {
        CRect display;
        sheet->GetDisplayRect(&display);
        MoveWindow(&display, TRUE);
    }
    attached = TRUE;
    return TRUE;
}

void CXPropertyPage::OnSize(UINT nType, int cx, int cy) {
    CMFCPropertyPage::OnSize(nType, cx, cy);
    // Size messages that arrive while AttachToSheet is still at work go no further than the base
    // class.
    if (!attached)
        return;
    if (auto* sheet = dynamic_cast<CXTabCtrl*>(GetParent())) {
        CRect display;
        sheet->GetDisplayRect(&display);
        MoveWindow(&display, TRUE);
    }
    if (fitChild) {
        if (CWnd* child = GetWindow(GW_CHILD)) {
            CRect client;
            GetClientRect(&client);
            child->MoveWindow(&client, TRUE);
        }
    }
}

BOOL CXPropertyPage::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape are swallowed here, since dialog handling would turn them into OK or
    // Cancel.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CMFCPropertyPage::PreTranslateMessage(pMsg);
}

void CXPropertyPage::PostNcDestroy() {
    CMFCPropertyPage::PostNcDestroy();
    delete this;
}
