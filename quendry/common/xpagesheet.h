// The station's property sheet: a tab strip whose every tab owns one page window, of which only the
// current tab's is shown, sized to the display area beside the strip. Tabs come only from AddPage. The
// sheet does not own the page objects: each page deletes itself when its window is destroyed, which
// happens with the sheet's window or at RemovePage.
#pragma once

#include "common/xpropertypage.h"
#include "common/xtabctrl.h"

#include <vector>

class CXPropertySheet : public CXTabCtrl {
public:
    // Adds a tab with the page's caption, makes the page window, shows it and hides the one before.
    CTabItem* AddPage(CXPropertyPage* page, HICON icon = nullptr, DWORD itemData = 0);
    BOOL RemovePage(int index);
    virtual CXPropertyPage* GetPage(int index) const;

    // Refused: tabs come with their pages.
    int InsertItem(LPCTSTR text, DWORD itemData = 0, HICON icon = nullptr) override;
    void OnSwitchTab(int from, int to) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    std::vector<CXPropertyPage*> pages; // index matches the tab index
};
