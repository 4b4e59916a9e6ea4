// The caret: one for the program, hidden when made, shown and hidden by count, owned by its window.
#include "winport.h"

#include <gtest/gtest.h>

TEST(Caret, ShowsByCountAndAnswersOnlyItsOwner) {
    CWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    POINT p{};
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(ShowCaret(a.GetSafeHwnd()));
    EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 12));

    ASSERT_TRUE(CreateCaret(a.GetSafeHwnd(), nullptr, 1, 12));
    EXPECT_FALSE(winport::GetCaretState().Visible()); // hidden when made
    EXPECT_TRUE(ShowCaret(a.GetSafeHwnd()));
    EXPECT_TRUE(winport::GetCaretState().Visible());
    EXPECT_FALSE(HideCaret(b.GetSafeHwnd())); // not its caret
    EXPECT_TRUE(winport::GetCaretState().Visible());
    EXPECT_TRUE(HideCaret(nullptr)); // the owner's
    EXPECT_TRUE(HideCaret(a.GetSafeHwnd()));
    EXPECT_TRUE(ShowCaret(a.GetSafeHwnd()));
    EXPECT_FALSE(winport::GetCaretState().Visible()); // hidden twice, shown once
    EXPECT_TRUE(ShowCaret(a.GetSafeHwnd()));
    EXPECT_TRUE(ShowCaret(a.GetSafeHwnd())); // a show too many keeps it shown
    EXPECT_TRUE(winport::GetCaretState().Visible());
    EXPECT_TRUE(SetCaretPos(4, 7));
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 7);

    // A new caret replaces the old one, hidden again.
    ASSERT_TRUE(CreateCaret(b.GetSafeHwnd(), nullptr, 8, 2));
    EXPECT_EQ(winport::GetCaretState().owner, b.GetSafeHwnd());
    EXPECT_FALSE(winport::GetCaretState().Visible());
    EXPECT_FALSE(ShowCaret(a.GetSafeHwnd()));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    a.DestroyWindow();
    b.DestroyWindow();
}
