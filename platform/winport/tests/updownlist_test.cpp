// Spins as a user works them (the capture while an arrow is pressed, the arrow keys on the buddy, the
// alignment beside the buddy), list box items under the mouse, and a dialog bar that keeps the
// notifications its own map handles.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parent window that writes each notification and command it gets into one log, in order of
// arrival, and answers every one as handled. A spin's step reads like "notify 71 delta -1
// captured".
class Owner : public CWnd {
public:
    std::vector<std::string> log;
    // Searching backwards from position 0 can match only at the start of an entry, so the prefix
    // is not found further inside the text.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        NMHDR* h = reinterpret_cast<NMHDR*>(lParam);
        std::string e = "notify " + std::to_string(h->idFrom);
        // Only for this code does lParam point to an NMUPDOWN, so the delta must not be read for
        // others. The capture is looked up while the notification is being handled, which is the
        // one moment that shows whether the spin holds it during the press.
        if (h->code == UDN_DELTAPOS)
            e += " delta " + std::to_string(reinterpret_cast<NMUPDOWN*>(lParam)->iDelta) +
                 (::GetCapture() == h->hwndFrom ? " captured" : "");
        log.push_back(e);
        *pResult = 0;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // The low word is the control's id and the high word its notification code.
        log.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        return TRUE;
    }
};

TEST(UpDown, HoldsTheCaptureWhileClickedAndStepsOnTheBuddysArrowKeys) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    CEdit buddy, other;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &owner, 70));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), &owner, 72));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(
        spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_ALIGNRIGHT, CRect(0, 0, 12, 0), &owner, 71));
    // The spin was created without a height and takes its place from the buddy: the edit spans 10
    // to 110, gives up 12 pixels on its right and ends at 98, and the spin fills 98 to 110 at the
    // edit's full height.
    spin.SetBuddy(&buddy);
    CRect b, s;
    buddy.GetWindowRect(b);
    spin.GetWindowRect(s);
    // Window rectangles come in screen coordinates, while the expected ones are in the owner's
    // client area.
    owner.ScreenToClient(b);
    owner.ScreenToClient(s);
    EXPECT_EQ(b, CRect(10, 10, 98, 30));
    EXPECT_EQ(s, CRect(98, 10, 110, 30));

    winport::user::SpinClick(spin.m_hWnd, +1);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The arrow keys step the spin without a press of the mouse, so their two log entries lack
    // "captured".
    buddy.SetFocus();
    winport::user::PressKey(buddy.m_hWnd, VK_UP);
    winport::user::PressKey(buddy.m_hWnd, VK_DOWN);
    other.SetFocus();
    winport::user::PressKey(other.m_hWnd, VK_UP); // no spin has this edit as its buddy
    // The default range runs from 100 down to 0, so the upper arrow moves by -1.
    EXPECT_EQ(owner.Only("notify"), (std::vector<std::string>{"notify 71 delta -1 captured",
                                                              "notify 71 delta -1", "notify 71 delta 1"}));
    owner.DestroyWindow();
}

TEST(ListBoxMouse, ItemsLieUnderEachOtherAndAPressSelects) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 100, 100), &owner, 80));
    for (const char* t : {"a", "b", "c"})
        list.AddString(t);
    CRect item;
    ASSERT_NE(list.GetItemRect(1, item), LB_ERR);
    EXPECT_EQ(item, CRect(0, LIST_ITEM_HEIGHT, 100, 2 * LIST_ITEM_HEIGHT));
    // Indexes start at 0, so with three items index 3 is the first one refused.
    EXPECT_EQ(list.GetItemRect(3, item), LB_ERR);
    // Starts as TRUE so that the check below fails unless the call itself writes FALSE.
    BOOL outside = TRUE;
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, 2 * LIST_ITEM_HEIGHT + 1), outside), 2u);
    EXPECT_FALSE(outside);
    list.ItemFromPoint(CPoint(5, 3 * LIST_ITEM_HEIGHT + 1), outside);
    EXPECT_TRUE(outside);

    winport::user::ClickAt(list.m_hWnd, CPoint(5, LIST_ITEM_HEIGHT + 2));
    EXPECT_EQ(list.GetCurSel(), 1);
    winport::user::ClickAt(list.m_hWnd, CPoint(5, 90)); // below the items: the selection stays
    EXPECT_EQ(list.GetCurSel(), 1);
    // The comparison with a single entry also shows that the click below the items sent no second
    // selection change.
    const std::string selChange = "command 80 " + std::to_string(LBN_SELCHANGE);
    EXPECT_EQ(owner.Only(selChange), (std::vector<std::string>{selChange}));
    owner.DestroyWindow();
}

// Bar whose message map handles the spin with id 90 alone; the count shows how often that entry
// was reached.
class OwnSpinBar : public CDialogBar {
public:
    int handled = 0;
    afx_msg void OnSpin(NMHDR*, LRESULT* pResult) {
        ++handled;
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OwnSpinBar, CDialogBar)
ON_NOTIFY(UDN_DELTAPOS, 90, &OwnSpinBar::OnSpin)
END_MESSAGE_MAP()

TEST(DialogBarNotify, TheBarKeepsWhatItsMapHandlesAndPassesTheRestOn) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    OwnSpinBar bar;
    ASSERT_TRUE(bar.Create(&owner, 0, WS_CHILD | WS_VISIBLE, 0xE901));
    CSpinButtonCtrl own, passed;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 12, 20), &bar, 90));
    ASSERT_TRUE(passed.Create(WS_CHILD | WS_VISIBLE, CRect(20, 0, 32, 20), &bar, 91));
    winport::user::SpinClick(own.m_hWnd, +1);
    winport::user::SpinClick(passed.m_hWnd, +1);
    EXPECT_EQ(bar.handled, 1);
    // The whole log is compared: spin 90 left no trace at the owner, and spin 91 reached it
    // through the bar while the capture was still held.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"notify 91 delta -1 captured"}));
    owner.DestroyWindow();
}

} // namespace
