/*
 * Keeps one page window per tab, with pages and tabs sharing the same index. AddPage and
 * RemovePage change both together and then send WM_SIZE, on which OnSize passes the display area's
 * size to the page windows. OnSwitchTab hides the old page and shows the new one.
 */
#include "common/xpagesheet.h"

BEGIN_MESSAGE_MAP(CXPropertySheet, CXTabCtrl)
ON_WM_SIZE()
END_MESSAGE_MAP()

CXTabCtrl::CTabItem* CXPropertySheet::AddPage(CXPropertyPage* page, HICON icon, DWORD itemData) {
    ASSERT(page && !page->GetSafeHwnd());
    const int index = CXTabCtrl::InsertItem(page->caption, itemData, icon);
    ASSERT(index >= 0);
    if (index < 0)
        return nullptr;
    page->AttachToSheet(this);
    // The page is stored before its tab is selected, because OnSwitchTab looks it up here by
    // index.
    pages.push_back(page);
    SelectTab(index);
    SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    return GetItem(index);
}

BOOL CXPropertySheet::RemovePage(int index) {
    CXPropertyPage* page = GetPage(index);
    if (!page)
        return FALSE;
    DeleteItem(index);
    if (page->GetSafeHwnd())
        page->DestroyWindow(); // the page deletes itself
    // Only the pointer is dropped, as the object may already be gone; later pages move down one
    // index with their tabs.
    pages.erase(pages.begin() + index);
    SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    return TRUE;
}

CXPropertyPage* CXPropertySheet::GetPage(int index) const {
    return index >= 0 && index < (int)pages.size() ? pages[index] : nullptr;
}

int CXPropertySheet::InsertItem(LPCTSTR, DWORD, HICON) {
    ASSERT(!"tabs of a property sheet come from AddPage");
    return -1;
}

void CXPropertySheet::OnSwitchTab(int from, int to) {
    if (CXPropertyPage* old = GetPage(from); old && old->GetSafeHwnd())
        old->ShowWindow(SW_HIDE);
    if (CXPropertyPage* next = GetPage(to); next && next->GetSafeHwnd())
        next->ShowWindow(SW_SHOW);
}

void CXPropertySheet::OnSize(UINT nType, int cx, int cy) {
    CXTabCtrl::OnSize(nType, cx, cy);
    CRect display;
    GetDisplayRect(&display);
    for (CXPropertyPage* page : pages)
        if (page->GetSafeHwnd())
            page->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(display.Width(), display.Height()));
}
