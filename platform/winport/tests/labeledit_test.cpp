// In-place label edits of a list view as a user ends them (typed text, Escape, a parent that refuses the
// text), and the small floating frame.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers the two label notifications itself and returns TRUE, so the base class is asked only
// about other codes. A test changes keep or refuseBegin between edits to steer the next one, then
// compares ends and endItems, which grow by one entry for each finished edit.
class ListParent : public CWnd {
public:
    ListParent() { CreateEx(0, nullptr, "parent", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0); }
    ~ListParent() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // Nonzero lets the list store the typed text, 0 makes it keep the old one. The sense is
    // opposite to refuseBegin, where nonzero is the refusal.
    LRESULT keep = 1;
    LRESULT refuseBegin = 0;
    std::vector<std::string> ends; // typed text, "<null>" for Escape
    std::vector<int> endItems;     // the item each end names

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        // Notification structures begin with an NMHDR, so hdr.code can be read through this cast
        // whatever was sent; item is touched only once the code shows a label edit.
        auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
        if (info->hdr.code == LVN_BEGINLABELEDIT) {
            *pResult = refuseBegin;
            return TRUE;
        }
        if (info->hdr.code == LVN_ENDLABELEDIT) {
            ends.push_back(info->item.pszText ? info->item.pszText : "<null>");
            endItems.push_back(info->item.iItem);
            *pResult = keep;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

TEST(LabelEdit, EndsWithTheTypedTextOrNull) {
    ListParent parent;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 100, 100), &parent, 7));
    list.InsertColumn(0, "Name");
    list.InsertItem(0, "old");
    winport::user::EditListLabel(list.GetSafeHwnd(), 0, "new");
    EXPECT_STREQ(list.GetItemText(0, 0), "new");
    winport::user::EditListLabel(list.GetSafeHwnd(), 0, nullptr);
    EXPECT_STREQ(list.GetItemText(0, 0), "new");
    parent.keep = 0;
    winport::user::EditListLabel(list.GetSafeHwnd(), 0, "refused");
    EXPECT_STREQ(list.GetItemText(0, 0), "new");
    // Row 5 does not exist, so no edit begins and the parent hears nothing: ends stays at three
    // entries.
    winport::user::EditListLabel(list.GetSafeHwnd(), 5, "no such row");
    EXPECT_EQ(parent.ends, (std::vector<std::string>{"new", "<null>", "refused"}));
}

TEST(LabelEdit, ARefusedBeginOpensNothingAndLosingTheFocusKeepsTheText) {
    ListParent parent;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 100, 100), &parent, 7));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    list.InsertItem(0, "old");
    CEdit* edit = list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list.GetEditControl(), edit);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "old");
    CRect rect, label;
    edit->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates and GetItemRect in client ones, so the first is
    // converted before the two are compared.
    list.ScreenToClient(&rect);
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_EQ(rect, label);
    edit->SetWindowText("typed");
    // Taking the focus away ends the edit within this call and commits its text, so the edit
    // pointer must not be used from here on.
    list.SetFocus();
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_STREQ(list.GetItemText(0, 0), "typed");
    EXPECT_EQ(parent.ends, std::vector<std::string>{"typed"});
    // Tried while refuseBegin is still 0, so the null result comes from the missing row and not
    // from the parent.
    EXPECT_EQ(list.EditLabel(3), nullptr);
    parent.refuseBegin = 1;
    EXPECT_EQ(list.EditLabel(0), nullptr);
    EXPECT_EQ(list.GetEditControl(), nullptr);
}

// Rows inserted or deleted while a label is edited: the edit stays with its item, and ends cancelled when
// its item goes, so the typed text never renames the row that took the item's place.
TEST(LabelEdit, TheEditFollowsItsItemAndEndsWhenTheItemGoes) {
    ListParent parent;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 100, 100), &parent, 7));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    for (const char* name : {"alpha", "beta", "gamma"})
        list.InsertItem(list.GetItemCount(), name);

    CEdit* edit = list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("BETA-2");
    list.InsertItem(0, "first");  // beta is row 2 now
    list.DeleteItem(3);           // gamma, after it
    list.DeleteItem(1);           // alpha, before it: beta is row 1 again
    list.InsertItem(0, "zero");   // and row 2
    // The rows are now zero, first, beta. The edit began on row 1, yet its text must land in row
    // 2, and the parent must be told 2 as well.
    winport::user::PressKey(edit->GetSafeHwnd(), VK_RETURN);
    EXPECT_STREQ(list.GetItemText(2, 0), "BETA-2");
    EXPECT_STREQ(list.GetItemText(0, 0), "zero");
    EXPECT_STREQ(list.GetItemText(1, 0), "first");

    // The first pass deletes just the edited row and puts "other" in its place, which gives the
    // second pass a row 2 to edit. The second pass empties the list, hence the final count of 0.
    for (const bool all : {false, true}) {
        edit = list.EditLabel(2);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText("lost");
        if (all)
            list.DeleteAllItems();
        else
            list.DeleteItem(2);
        EXPECT_EQ(list.GetEditControl(), nullptr);
        if (!all)
            list.InsertItem(2, "other");
    }
    EXPECT_EQ(parent.ends, (std::vector<std::string>{"BETA-2", "<null>", "<null>"}));
    // An edit cancelled because its item went names item -1, since no row is left for it to point
    // at.
    EXPECT_EQ(parent.endItems, (std::vector<int>{2, -1, -1}));
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(MiniFrame, WindowRectangleIsTheClientAreaAndMaximisedAreaIsBelowTheScreen) {
    CMiniFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "tool", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(10, 20, 110, 70)));
    CRect r(10, 20, 110, 70);
    // The rectangle comes back unchanged in spite of WS_CAPTION: no room is added for a caption or
    // border.
    frame.CalcWindowRect(r);
    EXPECT_EQ(r, CRect(10, 20, 110, 70));
    CRect w;
    frame.GetWindowRect(w);
    EXPECT_EQ(w, CRect(10, 20, 110, 70));
    EXPECT_EQ(GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LT(GetSystemMetrics(SM_CYMAXIMIZED), GetSystemMetrics(SM_CYSCREEN));
    frame.DestroyWindow();
}

} // namespace
