// Controls: list view sorting and notifications, the feature pack's column sort, spin, tab and tree
// notifications as a user's actions send them.
#include "winport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <strings.h>

namespace {

// A parent window that writes down each notification reaching it, in order, as text such as
// "code:item:state". The tests clear log before an action and compare it afterwards.
class Host : public CWnd {
public:
    std::vector<std::string> log;
    // Non-zero vetoes a change of list item, spin position or tab. It stays in force until it is
    // reset, so a later step in the same test would be refused too.
    LRESULT refuse = 0; // answer to the refusable notifications
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        // What the base class or the reflected control handles fully ends here and is not logged.
        if (CWnd::OnNotify(wParam, lParam, pResult)) // reflection to the control first
            return TRUE;
        NMHDR* h = reinterpret_cast<NMHDR*>(lParam);
        std::string e = std::to_string((int)h->code);
        if (h->code == LVN_ITEMCHANGED || h->code == LVN_ITEMCHANGING) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            // The row and its new state, so a test can tell which item changed and how.
            e += ":" + std::to_string(nm->iItem) + ":" + std::to_string(nm->uNewState);
        }
        if (h->code == UDN_DELTAPOS)
            e += ":" + std::to_string(reinterpret_cast<NMUPDOWN*>(lParam)->iDelta);
        log.push_back(e);
        *pResult = (h->code == LVN_ITEMCHANGING || h->code == UDN_DELTAPOS || h->code == TCN_SELCHANGING) ? refuse : 0;
        return TRUE;
    }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar*) {
        log.push_back("vscroll:" + std::to_string(code) + ":" + std::to_string(pos));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

std::vector<std::string> Column(CListCtrl& list, int col) {
    std::vector<std::string> v;
    for (int i = 0; i < list.GetItemCount(); ++i)
        v.push_back((const char*)list.GetItemText(i, col));
    return v;
}

// The cast to int keeps the right sign only while the difference fits an int, as it does for the
// small item data here.
int CALLBACK ByDataAscending(LPARAM a, LPARAM b, LPARAM) { return (int)(a - b); }
int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return (int)(b - a); }
// Makes ties on purpose: 12 and 17 both give 1, 31 and 35 both give 3. The sort must leave b
// before d and a before c.
int CALLBACK ByTensOnly(LPARAM a, LPARAM b, LPARAM) { return (int)(a / 10 - b / 10); }
// For SortItemsEx, which passes row indices, not item data. The third argument brings the list
// itself, so the texts can be read during the sort.
int CALLBACK TextOfSecondColumn(LPARAM a, LPARAM b, LPARAM list) {
    auto* l = reinterpret_cast<CListCtrl*>(list);
    return strcasecmp(l->GetItemText((int)a, 1), l->GetItemText((int)b, 1));
}

// Gives each test a report list with four rows in a host window. The item data 31, 12, 35, 17 is
// out of order, so a sort in either direction moves rows.
class ListTest : public ::testing::Test {
protected:
    Host host;
    CListCtrl list;
    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 50));
        list.InsertColumn(0, "No.", LVCFMT_LEFT, 40);
        list.InsertColumn(1, "Name", LVCFMT_LEFT, 100);
        const struct {
            const char* no;
            const char* name;
            LPARAM data;
        } rows[] = {{"a", "x", 31}, {"b", "y", 12}, {"c", "z", 35}, {"d", "w", 17}};
        for (int i = 0; i < 4; ++i) {
            list.InsertItem(i, rows[i].no);
            list.SetItemText(i, 1, rows[i].name);
            list.SetItemData(i, rows[i].data);
        }
    }
};

TEST_F(ListTest, SortItemsOrdersByTheCallbackAndKeepsEqualItemsInPlace) {
    struct Case {
        const char* name;
        PFNLVCOMPARE cmp;
        // Chooses SortItemsEx, whose callback gets row indices, over SortItems, whose callback
        // gets the item data.
        bool byIndex;
        std::vector<std::string> order;
    } cases[] = {
        {"data ascending", ByDataAscending, false, {"b", "d", "a", "c"}},
        {"data descending", ByDataDescending, false, {"c", "a", "d", "b"}},
        {"equal keys keep their order", ByTensOnly, false, {"b", "d", "a", "c"}},
        {"by index, reading the list", TextOfSecondColumn, true, {"d", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SetUp(); // fresh rows in the original order
        if (c.byIndex)
            EXPECT_TRUE(list.SortItemsEx(c.cmp, reinterpret_cast<DWORD_PTR>(&list))) << c.name;
        else
            EXPECT_TRUE(list.SortItems(c.cmp, 0)) << c.name;
        EXPECT_EQ(Column(list, 0), c.order) << c.name;
        // The list is a child and goes with its host, so the next pass can create both again.
        host.DestroyWindow();
    }
}

TEST_F(ListTest, SelectionSendsItemChangedAndARefusalKeepsTheState) {
    host.log.clear();
    winport::user::ClickListItem(list.m_hWnd, 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // GetNextSelectedItem returns the row and moves pos on; a null pos afterwards proves that row
    // 2 is the only one selected.
    POSITION pos = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);
    // Selection and focus arrive together in one message, so both bits are in the expected state.
    std::string changed = std::to_string((int)LVN_ITEMCHANGED) + ":2:" + std::to_string(LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), changed), host.log.end());
    EXPECT_EQ(host.log.back(), std::to_string((int)NM_CLICK));

    // The host now answers LVN_ITEMCHANGING with non-zero, which must stop the change before row 0
    // is selected.
    host.refuse = TRUE;
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
}

// The station's comparison: column 0 as numbers (never equal), other columns as text without case.
class NumberedList : public CMFCListCtrl {
public:
    int OnCompareItems(LPARAM a, LPARAM b, int column) override {
        // The arguments are item data, and sorting moves the rows, so the current row is looked up
        // afresh for each comparison.
        CString s1 = GetItemText(RowOf(a), column), s2 = GetItemText(RowOf(b), column);
        if (column == 0)
            return atoi(s1) >= atoi(s2) ? 1 : -1;
        return strcasecmp(s1, s2);
    }
    // Finds the row that holds this item data, or -1 if none does. The data must be unique in the
    // list, or the first match would stand for the others.
    int RowOf(LPARAM data) {
        LVFINDINFO f{LVFI_PARAM, nullptr, data, {0, 0}, 0};
        return FindItem(&f);
    }
};

TEST_F(ListTest, ScrollingMovesWholeRowsWithinTheContents) {
    // 300 x 200: (200 - 20) / 17 = 10 rows in view, 140 pixels of columns.
    for (int i = 4; i < 14; ++i)
        list.InsertItem(i, "r");
    CRect label, bounds;
    ASSERT_TRUE(list.GetItemRect(1, label, LVIR_LABEL));
    ASSERT_TRUE(list.GetItemRect(1, bounds, LVIR_BOUNDS));
    // The label covers just the first column, 40 wide, while the bounds span both columns: 40 +
    // 100 = 140.
    EXPECT_EQ(label, CRect(0, bounds.top, 40, bounds.bottom));
    EXPECT_EQ(bounds.Width(), 140);
    CPoint at;
    ASSERT_TRUE(list.GetItemPosition(1, &at));
    EXPECT_EQ(at, bounds.TopLeft());
    // A distance is rounded to the nearest whole row of 17 pixels: 8 moves nothing, 9 and 19 move
    // one row. With 14 rows and 10 in view the top stops at 4, so 170 pixels (ten rows) from row 1
    // also end there, and -1000 stops at 0.
    const struct {
        int dy;
        int top; // the top row after the scroll
    } steps[] = {{19, 1}, {8, 1}, {9, 2}, {-19, 1}, {170, 4}, {-1000, 0}};
    for (const auto& s : steps) {
        list.Scroll(CSize(0, s.dy));
        EXPECT_EQ(list.GetTopIndex(), s.top) << s.dy;
    }
    // Across: the columns fit, nothing to scroll; wider columns scroll up to their end.
    list.Scroll(CSize(50, 0));
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_EQ(label.left, 0);
    // The columns are now 40 + 360 = 400 wide in a view of 300, so scrolling by 500 stops at 100
    // and the first label starts at -100.
    list.SetColumnWidth(1, 360);
    list.Scroll(CSize(500, 0));
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_EQ(label.left, -100);
    // The point is in client coordinates: x = 10 is 110 in the scrolled contents, past the 40 of
    // column 0. y = 25 is below the 20-pixel header, in the first row.
    LVHITTESTINFO info{{10, 25}, 0, -1, 0, 0};
    list.SubItemHitTest(&info);
    EXPECT_EQ(info.iSubItem, 1);
}

TEST(EditControl, ArrowsMoveTheCaretByCharacters) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &host, 3));
    // The literal is split because 'b' is also a hex digit and would be read as part of the \xA1
    // escape.
    edit.SetWindowText("a\xB0\xA1" "b"); // a, one double-byte character, b
    // Positions are bytes: a is at 0, the double-byte character at 1 and 2, b at 3. An arrow must
    // go from 1 to 3 and back, never to 2. With 1 to 3 selected, an arrow only drops the
    // selection, at its left or right end, and at the ends of the text the caret stays.
    const struct {
        int start, end;
        UINT key;
        int caret;
    } cases[] = {{0, 0, VK_RIGHT, 1}, {1, 1, VK_RIGHT, 3}, {3, 3, VK_LEFT, 1}, {4, 4, VK_RIGHT, 4},
                 {0, 0, VK_LEFT, 0},  {1, 3, VK_LEFT, 1},  {1, 3, VK_RIGHT, 3}};
    for (const auto& c : cases) {
        edit.SetSel(c.start, c.end);
        winport::user::PressKey(edit.m_hWnd, c.key);
        int start = -1, end = -1;
        edit.GetSel(start, end);
        EXPECT_EQ(start, c.caret) << c.start << " " << c.end << " " << c.key;
        EXPECT_EQ(end, c.caret);
    }
    host.DestroyWindow();
}

TEST(FeaturePackList, ColumnClicksSortAndTheSecondClickReverses) {
    Host host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    NumberedList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 51));
    list.InsertColumn(0, "No.");
    list.InsertColumn(1, "Name");
    const char* rows[][2] = {{"9", "beta"}, {"10", "Alpha"}, {"2", "ALPHA"}, {"x", "gamma"}};
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, rows[i][0]);
        list.SetItemText(i, 1, rows[i][1]);
        // The original row number serves as unique item data, which RowOf needs to find a row
        // again after a sort.
        list.SetItemData(i, (DWORD_PTR)i);
    }
    struct Step {
        int column;
        std::vector<std::string> col0;
    } steps[] = {
        {0, {"x", "2", "9", "10"}},  // "10" above "9" as numbers; "x" reads as 0
        {0, {"10", "9", "2", "x"}},  // the same column again: descending
        {1, {"10", "2", "9", "x"}},  // "Alpha" (10) and "ALPHA" (2) equal without case: they keep their order
    };
    // The steps share one list. The tie in the last step keeps "10" before "2" because the
    // descending sort left them so, and a newly clicked column starts ascending again.
    for (const Step& s : steps) {
        host.log.clear();
        winport::user::ClickListColumn(list.m_hWnd, s.column);
        EXPECT_EQ(Column(list, 0), s.col0) << "column " << s.column;
        EXPECT_EQ(list.GetSortColumn(), s.column);
        EXPECT_EQ(host.log, std::vector<std::string>{std::to_string((int)LVN_COLUMNCLICK)}); // the parent sees it too
    }
}

TEST(CommonControls, SpinTabAndTreeNotifications) {
    Host host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &host, 60));
    CSpinButtonCtrl spin;
    // UDS_AUTOBUDDY takes the window created just before as the buddy, so the edit must exist
    // first. UDS_SETBUDDYINT then writes each new position into it.
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY, CRect(50, 0, 66, 20), &host, 61));
    spin.SetRange32(0, 10);
    spin.SetPos32(5);
    CString text;
    buddy.GetWindowText(text);
    EXPECT_STREQ(text, "5");

    host.log.clear();
    winport::user::SpinClick(spin.m_hWnd, +1);
    EXPECT_EQ(spin.GetPos32(), 6);
    buddy.GetWindowText(text);
    EXPECT_STREQ(text, "6");
    // The parent is asked first, with the step of 1, and hears the scroll message with the new
    // position 6 only after the change.
    EXPECT_EQ(host.log.front(), std::to_string((int)UDN_DELTAPOS) + ":1");
    EXPECT_EQ(host.log[1], "vscroll:4:6");
    host.refuse = TRUE; // UDN_DELTAPOS answered non-zero: the position stays
    winport::user::SpinClick(spin.m_hWnd, -1);
    EXPECT_EQ(spin.GetPos32(), 6);
    host.refuse = FALSE;
    // Four clicks go from 6 to 10; the other four must leave it there.
    for (int i = 0; i < 8; ++i)
        winport::user::SpinClick(spin.m_hWnd, +1);
    EXPECT_EQ(spin.GetPos32(), 10); // stops at the end of the range
    // A range to the int's ends: a step past either end stays there, it does not overflow to the other.
    spin.SetRange32(INT_MIN, INT_MAX);
    // INT_MAX + 1 does not fit an int, so the limit has to be applied without letting the sum wrap
    // round to the other end.
    for (const int end : {INT_MAX, INT_MIN}) {
        spin.SetPos32(end);
        winport::user::SpinClick(spin.m_hWnd, end == INT_MAX ? +1 : -1);
        EXPECT_EQ(spin.GetPos32(), end);
    }

    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 300, 200), &host, 62));
    tab.InsertItem(0, "One");
    tab.InsertItem(1, "Two");
    // The first tab inserted becomes the current one without being selected.
    EXPECT_EQ(tab.GetCurSel(), 0);
    host.log.clear();
    // This needs refuse to be zero again, because the host answers TCN_SELCHANGING with it too.
    winport::user::SelectTab(tab.m_hWnd, 1);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(host.log, (std::vector<std::string>{std::to_string((int)TCN_SELCHANGING), std::to_string((int)TCN_SELCHANGE)}));
    host.log.clear();
    tab.SetCurSel(0); // by program: no notification
    EXPECT_TRUE(host.log.empty());

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 63));
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM b = tree.InsertItem("b", root);
    // TVI_SORT places the item by its text among its siblings, so a lands before b although it was
    // added later.
    HTREEITEM a = tree.InsertItem("a", root, TVI_SORT);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    host.log.clear();
    winport::user::ClickTreeItem(tree.m_hWnd, b);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(host.log, (std::vector<std::string>{std::to_string((int)TVN_SELCHANGING), std::to_string((int)TVN_SELCHANGED),
                                                  std::to_string((int)NM_CLICK)}));
    // Deleting the root takes its children along, and with them the selected item b, so no
    // selection may remain.
    tree.DeleteItem(root);
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

} // namespace
