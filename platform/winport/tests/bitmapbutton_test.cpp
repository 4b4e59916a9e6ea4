// Bitmap buttons (images named by the caption, the push button's mouse) and tool-tip controls (tools,
// the tool under a relayed mouse message).
#include "winport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Creates real windows, drives the two controls through them and reads the resulting state back.
// ClickCounter is the button's parent and counts the BN_CLICKED notifications that reach it as
// commands, so a click is proved by what the parent receives. In the button test the order
// matters: the load that must fail runs before the image is registered.
class ClickCounter : public CWnd {
public:
    int clicks = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The high word carries the notification code and the low word the control's id, 7 as
        // given to CreateWindowEx below.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 7)
            ++clicks;
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST(BitmapButton, AutoLoadTakesTheImagesTheCaptionNames) {
    ClickCounter parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    HWND item =
        ::CreateWindowEx(0, "Button", "KNOB", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 40, 30,
                         parent.GetSafeHwnd(), reinterpret_cast<HMENU>((UINT_PTR)7), nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    CBitmapButton missing;
    EXPECT_FALSE(missing.AutoLoad(7, &parent)); // no "KNOBU" yet: bound, but a plain button
    EXPECT_EQ(missing.GetSafeHwnd(), item);
    EXPECT_STREQ(missing.m_strLoadedNames[0], "KNOBU");
    EXPECT_STREQ(missing.m_strLoadedNames[3], "KNOBX");
    // Lets go of the item so that `button` can bind to the same window further down.
    missing.UnsubclassWindow();

    HDC screen = CreateCompatibleDC(nullptr);
    CBitmap picture;
    // 24 by 20 differs from the item's 40 by 30, so the size check below shows that AutoLoad
    // fitted the window to the image.
    ASSERT_TRUE(picture.Attach(CreateCompatibleBitmap(screen, 24, 20)));
    DeleteDC(screen);
    std::vector<BYTE> dib;
    ASSERT_TRUE(PackedDIBFromBitmap(picture, 24, dib));
    ASSERT_TRUE(RegisterBitmapResource("KNOBU", dib.data(), dib.size()));
    CBitmapButton button;
    ASSERT_TRUE(button.AutoLoad(7, &parent));
    EXPECT_NE(button.m_bitmap.GetSafeHandle(), nullptr);
    // Only "KNOBU" is registered: the load succeeds without the other images and leaves their
    // bitmaps empty.
    EXPECT_EQ(button.m_bitmapSel.GetSafeHandle(), nullptr);
    CRect rect;
    button.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 24);
    EXPECT_EQ(rect.Height(), 20);

    // A press holds the mouse; the release clicks only on the button.
    winport::user::MouseDown(item, {3, 3});
    EXPECT_EQ(::GetCapture(), item);
    EXPECT_TRUE(button.GetState() & BST_PUSHED);
    winport::user::MouseUp(parent.GetSafeHwnd(), {150, 80});
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(parent.clicks, 0);
    winport::user::MouseDown(item, {3, 3});
    winport::user::MouseUp(item, {3, 3});
    EXPECT_EQ(parent.clicks, 1);
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
    parent.DestroyWindow();
}

TEST(ToolTipCtrl, KeepsToolsAndFindsTheOneUnderTheMouse) {
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "o", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    CRect left(0, 0, 50, 50), right(60, 0, 110, 50);
    ASSERT_TRUE(tip.AddTool(&owner, "left", &left, 1));
    ASSERT_TRUE(tip.AddTool(&owner, "right", &right, 2));
    // Same window and id 2 as the line before: the entry is replaced, so three calls leave two
    // tools.
    ASSERT_TRUE(tip.AddTool(&owner, "right again", &right, 2));
    ASSERT_EQ(tip.GetToolCount(), 2);
    EXPECT_STREQ(tip.Tools()[1].text, "right again");
    // x = 70 falls in `right` (60 to 110), hence tool 2.
    MSG move{owner.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 10), 0, {0, 0}};
    tip.RelayEvent(&move);
    ASSERT_NE(tip.ShownTool(), nullptr);
    EXPECT_EQ(tip.ShownTool()->id, 2u);
    tip.Activate(FALSE);
    // This point lies in `left`, yet an inactive control shows no tool, though it still counts the
    // message.
    move.lParam = MAKELPARAM(10, 10);
    tip.RelayEvent(&move);
    EXPECT_EQ(tip.ShownTool(), nullptr);
    EXPECT_EQ(tip.RelayedCount(), 2);
    // A key message is not counted, so the total stays 2.
    MSG key{owner.GetSafeHwnd(), WM_KEYDOWN, VK_LEFT, 0, 0, {0, 0}};
    tip.RelayEvent(&key);
    EXPECT_EQ(tip.RelayedCount(), 2);
    tip.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace
