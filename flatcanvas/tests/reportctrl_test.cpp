// The in-place editing report list (clicks, arrow keys, appended rows, keeping the editor in view, the
// loss of the focus) and the guide-line list's number rule for labels.
#include "reportctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace winport::user;

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0); }
    ~Host() override {
        if (m_hWnd)
            DestroyWindow();
    }
};

// A report list 300 x 100 pixels (four rows in view) with three columns and the given rows.
class ReportTest : public ::testing::Test {
protected:
    void Make(const std::vector<std::vector<std::string>>& rows, std::vector<WORD> readOnly = {}) {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 100), &host, 5));
        for (const char* caption : {"Name", "Number", "Code"})
            list.m_arrCaption.Add(caption);
        for (WORD flag : readOnly)
            list.m_arrReadOnly.Add(flag);
        list.SetExtStyle();
        list.SetColumns();
        for (const auto& row : rows) {
            CStringArray texts;
            for (const std::string& t : row)
                texts.Add(t.c_str());
            list.FormatInsert(list.GetItemCount(), texts);
        }
    }
    CPoint Cell(int row, int column) {
        CRect rect;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, rect);
        return rect.CenterPoint();
    }
    void ClickCell(int row, int column) { ClickListAt(list.m_hWnd, Cell(row, column)); }
    bool EditorShown() { return (list.m_editGrid.GetStyle() & WS_VISIBLE) != 0; }
    CRect EditorRect() {
        CRect rect;
        list.m_editGrid.GetWindowRect(&rect);
        list.ScreenToClient(&rect);
        return rect;
    }
    // The editor is shown exactly over the cell and is current there.
    void ExpectEditorOn(int row, int column) {
        ASSERT_TRUE(EditorShown());
        CRect cell;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        EXPECT_EQ(EditorRect(), cell) << row << " " << column;
        EXPECT_EQ(list.m_nCurRow, row);
        EXPECT_EQ(list.m_nCurCol, column);
        EXPECT_EQ(std::string(list.GetItemText(row, column)), WindowText());
    }
    std::string WindowText() {
        CString text;
        list.m_editGrid.GetWindowText(text);
        return std::string(text);
    }
    void Key(UINT vk) { PressKey(list.m_editGrid.m_hWnd, vk); }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 3; ++c)
            texts.push_back(std::string(list.GetItemText(row, c)));
        return texts;
    }

    Host host;
    CReportCtrl list;
};

TEST_F(ReportTest, ColumnsFitTheirCaptionsAndRowsCarryStateImageOne) {
    Make({{"a", "1", "x"}});
    EXPECT_EQ(list.GetExtendedStyle() & 0x21u, 0x21u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(list.GetColumnWidth(c), list.GetStringWidth(list.m_arrCaption[c]) + 12);
    EXPECT_GT(list.GetStringWidth("Number"), list.GetStringWidth("Name"));
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(Row(0), (std::vector<std::string>{"a", "1", "x"}));
    EXPECT_EQ(list.m_editGrid.GetDlgCtrlID(), 1);
    EXPECT_FALSE(EditorShown());
}

TEST_F(ReportTest, ClicksSelectFirstAndEditSecond) {
    const struct {
        const char* name;
        std::vector<WORD> readOnly;
        int column;   // clicked
        int expected; // the column the editor opens on, -1 none
    } cases[] = {
        {"editable cell", {}, 1, 1},
        {"read-only cell hands on to the right", {0, 1, 0}, 1, 2},
        {"read-only to the end", {0, 1, 1}, 1, -1},
        {"last column", {}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.DestroyWindow();
        list.m_arrCaption.RemoveAll();
        list.m_arrReadOnly.RemoveAll();
        list.m_nCurRow = list.m_nCurCol = 0;
        Make({{"a", "1", "x"}, {"b", "2", "y"}}, c.readOnly);
        ClickCell(1, c.column);
        EXPECT_EQ(list.m_nCurRow, 1);
        EXPECT_FALSE(EditorShown());
        ClickCell(1, c.column);
        if (c.expected < 0)
            EXPECT_FALSE(EditorShown());
        else
            ExpectEditorOn(1, c.expected);
    }
    // A click below the rows does nothing.
    ClickListAt(list.m_hWnd, CPoint(10, 95));
    EXPECT_EQ(list.m_nCurRow, 1);
}

TEST_F(ReportTest, ArrowKeysMoveTheEditorAndWriteTheCell) {
    Make({{"a", "1", "x"}, {"b", "2", "y"}});
    ClickCell(0, 0);
    ClickCell(0, 0);
    ExpectEditorOn(0, 0);
    list.m_editGrid.SetWindowText("abc");
    // The caret at the text's start: right moves the caret, not the editor.
    Key(VK_RIGHT);
    EXPECT_EQ(list.m_nCurCol, 0);
    EXPECT_EQ(LOWORD(list.m_editGrid.GetSel()), 1);
    // At the text's end the editor moves on, and the text went into the cell it left.
    list.m_editGrid.SetSel(3, 3);
    Key(VK_RIGHT);
    EXPECT_EQ(std::string(list.GetItemText(0, 0)), "abc");
    ExpectEditorOn(0, 1);
    // Left with the caret at the start moves back; up on the first row stays and only writes.
    Key(VK_LEFT);
    ExpectEditorOn(0, 0);
    list.m_editGrid.SetWindowText("top");
    Key(VK_UP);
    ExpectEditorOn(0, 0);
    EXPECT_EQ(std::string(list.GetItemText(0, 0)), "top");
    // On the last column right stays.
    Key(VK_DOWN);
    ExpectEditorOn(1, 0);
    for (int i = 0; i < 3; ++i) {
        list.m_editGrid.SetSel(-1, -1); // the caret at the text's end
        Key(VK_RIGHT);
    }
    ExpectEditorOn(1, 2);
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(ReportTest, DownOnTheLastRowAppendsACopyUnlessRowsAreFixed) {
    for (int fixed : {0, 1}) {
        SCOPED_TRACE(fixed);
        list.DestroyWindow();
        list.m_arrCaption.RemoveAll();
        list.m_nCurRow = list.m_nCurCol = 0;
        Make({{"a", "1", "x"}, {"b", "2", "y"}});
        list.m_nFixedRows = fixed;
        ClickCell(1, 1);
        ClickCell(1, 1);
        list.m_editGrid.SetWindowText("7");
        Key(VK_DOWN);
        EXPECT_EQ(Row(1), (std::vector<std::string>{"b", "7", "y"}));
        if (fixed) {
            EXPECT_EQ(list.GetItemCount(), 2);
            EXPECT_FALSE(EditorShown());
        } else {
            ASSERT_EQ(list.GetItemCount(), 3);
            EXPECT_EQ(Row(2), Row(1));
            EXPECT_EQ(list.GetItemState(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
            ExpectEditorOn(2, 1);
        }
    }
}

TEST_F(ReportTest, AnEmptyListGetsARowOfCaptions) {
    Make({});
    list.SendMessage(WM_GRIDMOVE, VK_DOWN, 0);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"Name", "Number", "Code"}));
    ExpectEditorOn(0, 0);
}

TEST_F(ReportTest, TheEditorIsKeptInView) {
    Make({{"0", "", ""}, {"1", "", ""}, {"2", "", ""}, {"3", "", ""}});
    ClickCell(3, 0);
    ClickCell(3, 0);
    ExpectEditorOn(3, 0);
    // Row 4 would end 5 pixels below the list: one row down.
    Key(VK_DOWN);
    EXPECT_EQ(list.GetTopIndex(), 1);
    ExpectEditorOn(4, 0);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(EditorRect().bottom, client.bottom);
    // Up to the row above the top one: back up.
    for (int i = 0; i < 3; ++i)
        Key(VK_UP);
    EXPECT_EQ(list.GetTopIndex(), 1);
    Key(VK_UP);
    EXPECT_EQ(list.GetTopIndex(), 0);
    ExpectEditorOn(0, 0);
    // A column reaching past the right edge scrolls the list across.
    list.SetColumnWidth(2, 250);
    for (int i = 0; i < 2; ++i) {
        list.m_editGrid.SetSel(-1, -1); // the caret at the text's end
        Key(VK_RIGHT);
    }
    CRect label;
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_LT(label.left, 0);
    EXPECT_EQ(label.Width(), list.GetColumnWidth(0));
    ExpectEditorOn(0, 2);
    Key(VK_LEFT);
    Key(VK_LEFT);
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_EQ(label.left, 0);
    ExpectEditorOn(0, 0);
}

TEST_F(ReportTest, LosingTheFocusWritesTheCellAndHidesTheEditor) {
    Make({{"a", "1", "x"}, {"b", "2", "y"}});
    ClickCell(0, 2);
    ClickCell(0, 2);
    list.m_editGrid.SetWindowText("z");
    // The first click on another row: the edit ends in the cell it was on.
    ClickCell(1, 0);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(std::string(list.GetItemText(0, 2)), "z");
    EXPECT_EQ(list.m_nCurRow, 1);
}

// ---- guide-line labels

TEST(HintList, LabelsAreKeptOnlyWhenTheyReadAsOneNumber) {
    Host host;
    CListCtrlHint list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 100, 100), &host, 3));
    list.InsertColumn(0, "Position");
    list.InsertItem(0, "10");
    const struct {
        const char* typed; // null: the edit was cancelled
        const char* kept;
    } cases[] = {
        {"12.5", "12.5"}, {"-3", "-3"},   {"+4.", "+4."}, {"1,5", "+4."}, {"1.2.3", "+4."},
        {"+-", "+4."},    {".", "+4."},   {"7a", "+4."},  {"", "+4."},    {nullptr, "+4."},
    };
    for (const auto& c : cases) {
        EditListLabel(list.m_hWnd, 0, c.typed);
        EXPECT_EQ(std::string(list.GetItemText(0, 0)), c.kept) << (c.typed ? c.typed : "<cancel>");
        EXPECT_EQ(list.GetEditControl(), nullptr);
    }
}

} // namespace
