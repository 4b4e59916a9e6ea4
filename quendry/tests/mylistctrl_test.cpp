/*
 * Checks a report-style list control for the colours and fonts it gives its cells and for how it
 * compares and sorts rows, plus the parser that turns text into a number. The list tests share a
 * fixture that builds a new host window and three-column list for each test. The sorting test
 * fills the rows, sorts them and reads a column back in its displayed order.
 */
#include "common/mylistctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListHost : public ::testing::Test {
protected:
    // The host comes first because the list is its child. A failed ASSERT here makes gtest skip
    // the test body.
    void SetUp() override {
        host.CreateEx(0, nullptr, "dlg", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 380, 280), &host, 10));
        for (int c = 0; c < 3; ++c)
            list.InsertColumn(c, "col");
    }
    void TearDown() override {
        list.DestroyWindow();
        host.DestroyWindow();
    }
    // The first cell goes in through InsertItem, so each row needs at least one.
    void Fill(const std::vector<std::vector<const char*>>& rows) {
        list.DeleteAllItems();
        for (size_t r = 0; r < rows.size(); ++r) {
            list.InsertItem((int)r, rows[r][0]);
            for (size_t c = 1; c < rows[r].size(); ++c)
                list.SetItemText((int)r, (int)c, rows[r][c]);
        }
    }
    // The lists give each item its row number as item data before sorting.
    void Sort(int column, BOOL ascending) {
        // Numbered again on each call: items carry their data along when a sort moves them, so old
        // numbers no longer match the rows.
        for (int r = 0; r < list.GetItemCount(); ++r)
            list.SetItemData(r, (DWORD_PTR)r);
        list.Sort(column, ascending);
    }
    std::vector<std::string> Column(int c) {
        std::vector<std::string> v;
        for (int r = 0; r < list.GetItemCount(); ++r)
            v.push_back((const char*)list.GetItemText(r, c));
        return v;
    }
    CWnd host;
    CMyListCtrl list;
};

TEST_F(ListHost, RowColours) {
    // Colours alternate with row parity. Marking lowers each background channel of the sorted
    // column by 0x14: row 0, column 1 goes from 0xF9F1FD to 0xE5DDE9, while row 3, column 0 keeps
    // 0xFEEEC4.
    struct Case {
        int row, column;
        BOOL marked;
        COLORREF text, back;
    } const cases[] = {
        {0, 0, FALSE, 0x002580, 0xF9F1FD}, {1, 0, FALSE, 0x000000, 0xFEEEC4},
        {2, 1, FALSE, 0x002580, 0xF9F1FD}, {0, 1, TRUE, 0x002580, 0xE5DDE9},
        {3, 1, TRUE, 0x000000, 0xEADAB0},  {3, 0, TRUE, 0x000000, 0xFEEEC4},
    };
    Fill({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    Sort(1, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " marked " << c.marked);
        list.EnableMarkSortedColumn(c.marked);
        EXPECT_EQ(list.OnGetCellTextColor(c.row, c.column), c.text);
        EXPECT_EQ(list.OnGetCellBkColor(c.row, c.column), c.back);
    }
    list.m_bRowColors = FALSE;
    list.SetTextColor(RGB(1, 2, 3));
    list.SetBkColor(RGB(4, 5, 6));
    // The last case left marking on, and cell (1, 1) lies in the sorted column.
    list.EnableMarkSortedColumn(FALSE);
    EXPECT_EQ(list.OnGetCellTextColor(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(list.OnGetCellBkColor(1, 1), RGB(4, 5, 6));
}

TEST_F(ListHost, BoldCellsInColumnTwoRowsFourToEight) {
    // No rows are filled in: the font follows from the indexes alone.
    for (int row = 0; row < 11; ++row)
        for (int column = 0; column < 4; ++column) {
            const bool bold = column == 2 && row >= 4 && row <= 8;
            EXPECT_EQ(list.OnGetCellFont(row, column) != nullptr, bold) << row << "," << column;
        }
    LOGFONT lf{};
    ::GetObject(list.OnGetCellFont(4, 2), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(list.OnGetCellFont(4, 2), list.OnGetCellFont(8, 2)); // one shared font
    list.m_bBoldCells = FALSE;
    EXPECT_EQ(list.OnGetCellFont(5, 2), nullptr);
}

TEST_F(ListHost, ComparisonIsAConsistentOrdering) {
    Fill({{"10", "abc"}, {"9", "ABC"}, {"10", "abd"}, {"x", "\x81\x41"}, {"-3", "\x81\x61"}});
    struct Case {
        int a, b, column;
        int sign;
    } const cases[] = {
        {0, 1, 0, 1},  // 10 > 9, not as texts
        {1, 0, 0, -1}, // swapped
        {0, 2, 0, 0},  // equal numbers compare equal
        {3, 1, 0, -1}, // no digits: 0
        {4, 3, 0, -1}, // -3 < 0
        {0, 1, 1, 0},  // "abc" equals "ABC"
        {0, 2, 1, -1}, {2, 1, 1, 1},
        {3, 4, 1, -1}, // trail bytes of double-byte characters are not case-folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " in " << c.column);
        const int r = list.OnCompareItems(c.a, c.b, c.column);
        // Reduces the result to -1, 0 or 1, so the test relies on its sign and not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST_F(ListHost, SortOrder) {
    Fill({{"10", "b"}, {"9", "C"}, {"100", "a"}, {"9", "A"}, {"", "c"}});
    Sort(0, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"", "9", "9", "10", "100"}));
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{"c", "C", "A", "b", "a"})); // equal numbers keep their order
    Sort(0, FALSE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "10", "9", "9", ""}));
    // Ties depend on the order the descending sort left, with "a" first and "c" last. Straight
    // after the ascending sort a stable sort would give A, a, b, c, C instead.
    Sort(1, TRUE);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "A", "b", "C", "c"})); // stable: "C" came first
}

// Text without a leading number counts as 0, which is why the empty cell sorts before 9 above.
// Values beyond the int range stop at its ends.
TEST(ListLeadingNumber, Texts) {
    struct Case {
        const char* text;
        int value;
    } const cases[] = {{"42", 42},
                       {"  7abc", 7},
                       {"-12", -12},
                       {"+5", 5},
                       {"abc", 0},
                       {"", 0},
                       {"99999999999", 2147483647},
                       {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ListLeadingNumber(c.text), c.value) << c.text;
}

} // namespace
