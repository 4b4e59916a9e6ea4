// The path tree sheet (see sheetroutemath.h).
#include "sheetroutemath.h"

// Hides on the close command instead of closing, so the window and its pages survive until the
// window is really destroyed. That destruction deletes the pages, then the sheet itself, which
// must therefore come from new.
IMPLEMENT_DYNAMIC(CSheetRoutemath, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetRoutemath, CPropertySheet)
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSheetRoutemath::CSheetRoutemath(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CSheetRoutemath::CSheetRoutemath(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CSheetRoutemath::~CSheetRoutemath() {
    // Set before DestroyWindow, whose PostNcDestroy would otherwise delete this object a second
    // time.
    m_bDeleting = true;
    if (::IsWindow(m_hWnd))
        DestroyWindow();
    DeletePages();
}

void CSheetRoutemath::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return;
    }
    CPropertySheet::OnSysCommand(nID, lParam);
}

void CSheetRoutemath::DeletePages() {
    std::vector<CPropertyPage*> pages;
    // Emptied first, so the destructor's call after OnDestroy finds no page to delete twice.
    pages.swap(m_pages);
    m_nActive = -1;
    for (CPropertyPage* page : pages) {
        // WM_DESTROY reaches the sheet before its children, so a page's window may still exist
        // here.
        if (::IsWindow(page->GetSafeHwnd()))
            page->DestroyWindow();
        delete page;
    }
}

void CSheetRoutemath::OnDestroy() {
    CPropertySheet::OnDestroy();
    DeletePages();
}

void CSheetRoutemath::PostNcDestroy() {
    CPropertySheet::PostNcDestroy();
    // The object outlives its window only when it is being deleted already.
    if (!m_bDeleting)
        delete this;
}
