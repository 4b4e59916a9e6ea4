/*
 * Checks the property sheet, which shows a set of pages behind a strip of tabs. A page added to
 * the sheet becomes its child window, gets a tab with the page's caption and takes the place of
 * the page shown before. From then on the sheet sizes the page to its display area, and destroying
 * the sheet or removing the page also ends the page object. For this reason the tests create pages
 * with new and do not delete them.
 */
#include "common/xpagesheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The number of the first page's caption in the string table; the next pages take the numbers that
// follow it.
constexpr UINT kFirstPage = 9100;

class Sheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The captions are registered before any page is made, because a page is given just the
        // number and finds its title through it.
        winport::RegisterStringTable(nullptr, {{kFirstPage, "Remote jobs"},
                                               {kFirstPage + 1, "Move control"},
                                               {kFirstPage + 2, "Origin check"}});
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0);
        ASSERT_TRUE(sheet.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 50));
    }
    void TearDown() override {
        sheet.DestroyWindow(); // the pages go with it and delete themselves
        host.DestroyWindow();
    }
    // Relies on GetPage returning null past the last page, so no separate count is needed. The
    // result has one entry for a page, in tab order.
    std::vector<bool> Visible() {
        std::vector<bool> v;
        for (int i = 0; sheet.GetPage(i); ++i)
            v.push_back(sheet.GetPage(i)->IsWindowVisible() != FALSE);
        return v;
    }
    CWnd host;
    CXPropertySheet sheet;
};

TEST_F(Sheet, EachNewPageIsShownAndTheOneBeforeHidden) {
    using V = std::vector<bool>;
    // Row i is the state after i + 1 pages: the newest is visible and those before it are hidden.
    const V after[] = {{true}, {false, true}, {false, false, true}};
    for (int i = 0; i < 3; ++i) {
        auto* page = new CXPropertyPage(kFirstPage + i);
        CTabItem* item = sheet.AddPage(page, nullptr, 7 + i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(CString(*item), page->caption);
        EXPECT_EQ(item->GetItemData(), (DWORD)(7 + i));
        EXPECT_TRUE(page->attached);
        EXPECT_EQ(page->GetParent(), &sheet);
        EXPECT_EQ(Visible(), after[i]);
    }
    EXPECT_EQ(CString(*sheet.GetItem(1)), CString("Move control"));
    sheet.SelectTab(0);
    EXPECT_EQ(Visible(), (V{true, false, false}));
    EXPECT_EQ(sheet.GetPage(3), nullptr);
    EXPECT_EQ(sheet.GetPage(-1), nullptr);
}

TEST_F(Sheet, PagesCoverTheDisplayAreaAndFollowResizes) {
    auto* page = new CXPropertyPage(kFirstPage);
    sheet.AddPage(page);
    const DWORD style = page->GetStyle();
    EXPECT_EQ(style & (WS_DLGFRAME | WS_THICKFRAME), 0u);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), (DWORD)(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    CRect display, r;
    sheet.GetDisplayRect(&display);
    page->GetWindowRect(&r);
    sheet.ScreenToClient(&r);
    EXPECT_EQ(r, display);

    // A plain child, placed well away from the page's edges so that the later stretch to the full
    // page cannot be mistaken for its starting size.
    HWND child = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, page->m_hWnd, nullptr,
                                  nullptr, nullptr);
    page->SetFitChild(TRUE);
    sheet.MoveWindow(0, 0, 300, 200);
    sheet.GetDisplayRect(&display);
    // For a sheet of 300 x 200 the edges stay 2 in from the sides and the bottom, and the top lies
    // below the strip of 22 plus 2: 24, 298 and 198.
    EXPECT_EQ(display, CRect(2, 24, 298, 198));
    page->GetWindowRect(&r);
    // Window rectangles are in screen coordinates, while the display area is in the sheet's own,
    // so they are converted before the comparison.
    sheet.ScreenToClient(&r);
    EXPECT_EQ(r, display);
    ::GetWindowRect(child, &r);
    page->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(0, 0, display.Width(), display.Height()));
}

TEST_F(Sheet, ReturnAndEscapeDoNothingInAPage) {
    auto* page = new CXPropertyPage(kFirstPage);
    sheet.AddPage(page);
    // In a dialog, Return and Escape would normally press OK or Cancel and could close the page.
    // The key is tried directly on PreTranslateMessage, which must report it as handled, and then
    // as a real key press.
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
        MSG msg{page->m_hWnd, WM_KEYDOWN, vk, 1, 0, {0, 0}};
        EXPECT_TRUE(page->PreTranslateMessage(&msg));
        winport::user::PressKey(page->m_hWnd, vk);
        ASSERT_TRUE(::IsWindow(sheet.GetPage(0)->m_hWnd));
        EXPECT_TRUE(page->IsWindowVisible());
    }
    MSG other{page->m_hWnd, WM_KEYUP, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_FALSE(page->PreTranslateMessage(&other));
}

TEST_F(Sheet, RemovePageDestroysIt) {
    sheet.AddPage(new CXPropertyPage(kFirstPage));
    sheet.AddPage(new CXPropertyPage(kFirstPage + 1));
    // The handle is kept beforehand, since the page object can no longer be asked for it once it
    // has been removed.
    HWND second = sheet.GetPage(1)->m_hWnd;
    EXPECT_FALSE(sheet.RemovePage(2));
    EXPECT_TRUE(sheet.RemovePage(1)); // the page object deletes itself; LeakSanitizer checks
    EXPECT_FALSE(::IsWindow(second));
    EXPECT_EQ(sheet.GetItemCount(), 1);
    EXPECT_EQ(sheet.GetPage(1), nullptr);
}

TEST_F(Sheet, TabsComeOnlyWithPages) {
    winport::TraceCapture trace; // the report of the assertion provoked here
    int asserts = 0;
    // The hook counts the assertion. It refers to a local variable, so the old hook is put back
    // before the test ends.
    auto old = winport::SetAssertHook([&](const char*, int) { ++asserts; });
    // The sheet refuses a tab that has no page behind it, which would break the match between tab
    // numbers and page numbers. The refusal holds in builds without assertions too.
    EXPECT_EQ(sheet.InsertItem("loose"), -1);
    winport::SetAssertHook(old);
#ifndef NDEBUG // where assertions are compiled in
    EXPECT_EQ(asserts, 1);
#endif
    EXPECT_EQ(sheet.GetItemCount(), 0);
}

} // namespace
