// Owner-drawn buttons: drawn by their parent on WM_DRAWITEM when painted, or into a DC a test gives.
#include "winport.h"

#include <gtest/gtest.h>

namespace {

// Fills the whole item red, or blue while it is pushed, and keeps what it was asked.
class OwnerParent : public CWnd {
public:
    int draws = 0;
    DRAWITEMSTRUCT last{};
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
        ++draws;
        last = *item;
        EXPECT_EQ((UINT)id, item->CtlID);
        CDC* dc = CDC::FromHandle(item->hDC);
        dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerParent, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(OwnerDraw, ButtonIsDrawnByItsParentWhenPaintedAndOnRequest) {
    OwnerParent parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    CButton owner, plain;
    ASSERT_TRUE(owner.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 40, 30), &parent, 2016));
    ASSERT_TRUE(
        plain.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(50, 10, 80, 30), &parent, 2017));

    owner.Invalidate();
    owner.UpdateWindow();
    ASSERT_EQ(parent.draws, 1);
    EXPECT_EQ(parent.last.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(parent.last.CtlID, 2016u);
    EXPECT_EQ(parent.last.itemAction, (UINT)ODA_DRAWENTIRE);
    EXPECT_EQ(parent.last.hwndItem, owner.m_hWnd);
    EXPECT_EQ(parent.last.rcItem.right, 30);
    EXPECT_EQ(parent.last.rcItem.bottom, 20);
    {
        CClientDC dc(&owner);
        EXPECT_EQ(dc.GetPixel(29, 19), RGB(255, 0, 0));
    }
    plain.Invalidate();
    plain.UpdateWindow();
    EXPECT_EQ(parent.draws, 1); // an ordinary button draws itself

    // On request, into a DC of the test's own, with the button's state.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(30, 20, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    owner.SetState(TRUE);
    owner.EnableWindow(FALSE);
    winport::SendDrawItem(owner.m_hWnd, dc.m_hDC);
    EXPECT_EQ(parent.draws, 2);
    EXPECT_EQ(parent.last.hDC, dc.m_hDC);
    EXPECT_EQ(parent.last.itemState, (UINT)(ODS_SELECTED | ODS_DISABLED));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
    dc.SelectObject(old);
    EXPECT_EQ(winport::SendDrawItem(nullptr, dc.m_hDC), 0);
}

} // namespace
