// In-place label edits of a list view as a user ends them (typed text, Escape, a parent that refuses the
// text), and the small floating frame.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListParent : public CWnd {
public:
    ListParent() { CreateEx(0, nullptr, "parent", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0); }
    ~ListParent() override {
        if (m_hWnd)
            DestroyWindow();
    }
    LRESULT keep = 1;
    LRESULT refuseBegin = 0;
    std::vector<std::string> ends; // typed text, "<null>" for Escape

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
        if (info->hdr.code == LVN_BEGINLABELEDIT) {
            *pResult = refuseBegin;
            return TRUE;
        }
        if (info->hdr.code == LVN_ENDLABELEDIT) {
            ends.push_back(info->item.pszText ? info->item.pszText : "<null>");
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
    list.ScreenToClient(&rect);
    list.GetItemRect(0, label, LVIR_LABEL);
    EXPECT_EQ(rect, label);
    edit->SetWindowText("typed");
    list.SetFocus();
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_STREQ(list.GetItemText(0, 0), "typed");
    EXPECT_EQ(parent.ends, std::vector<std::string>{"typed"});
    EXPECT_EQ(list.EditLabel(3), nullptr);
    parent.refuseBegin = 1;
    EXPECT_EQ(list.EditLabel(0), nullptr);
    EXPECT_EQ(list.GetEditControl(), nullptr);
}

TEST(MiniFrame, WindowRectangleIsTheClientAreaAndMaximisedAreaIsBelowTheScreen) {
    CMiniFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "tool", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(10, 20, 110, 70)));
    CRect r(10, 20, 110, 70);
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
