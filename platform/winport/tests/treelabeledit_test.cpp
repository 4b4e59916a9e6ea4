// In-place editing of tree labels opened by the program (CTreeCtrl::EditLabel): the edit over the label,
// how it ends, and what the parent's answer does to the label.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TreeParent : public CWnd {
public:
    LRESULT take = 1;
    std::vector<std::string> ended;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
        if (info->hdr.code != TVN_ENDLABELEDIT)
            return FALSE;
        ended.push_back(info->item.pszText ? info->item.pszText : "(cancelled)");
        *pResult = take;
        return TRUE;
    }
};

TEST(TreeLabelEdit, TheOpenedEditEndsByEnterEscapeOrAnotherEdit) {
    TreeParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 100, 100), &parent, 7));
    HTREEITEM first = tree.InsertItem("first");
    HTREEITEM second = tree.InsertItem("second");

    CEdit* edit = tree.EditLabel(second);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetEditControl(), edit);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(shown, "second");
    CRect rect;
    edit->GetWindowRect(rect);
    EXPECT_EQ(rect.Height(), 16);

    // The user types in the program's edit: the parent's answer takes the text.
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, second, "two"), 1);
    EXPECT_EQ(tree.GetItemText(second), "two");
    EXPECT_EQ(tree.GetEditControl(), nullptr);

    // A parent answering 0 keeps the label; Escape cancels.
    parent.take = 0;
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, first, "one"), 0);
    EXPECT_EQ(tree.GetItemText(first), "first");
    parent.take = 1;
    winport::user::EditTreeLabel(tree.m_hWnd, first, nullptr);
    EXPECT_EQ(tree.GetItemText(first), "first");

    // Opening another edit ends the open one with its text.
    tree.EditLabel(first)->SetWindowText("uno");
    tree.EditLabel(second);
    EXPECT_EQ(tree.GetItemText(first), "uno");
    EXPECT_EQ(parent.ended, (std::vector<std::string>{"two", "one", "(cancelled)", "uno"}));
    EXPECT_EQ(tree.EditLabel(nullptr), nullptr);
    tree.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
