// The scripted user's driver for dialogs nobody scripted: it takes every DoModal without a driver of its
// own, leaves the scripted ones to theirs, and goes with Reset.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum { IDD_ASKED = 310, IDD_UNASKED = 311 };

class PlainDlg : public CDialog {
public:
    explicit PlainDlg(UINT id) : CDialog(id) {}
};

class UnexpectedModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        // Both dialogs get the same two buttons with OK as the default, so a result of IDCANCEL
        // can only come from a driver and never from the default button.
        for (UINT id : {IDD_ASKED, IDD_UNASKED}) {
            winport::DialogTemplate t;
            t.id = id;
            t.caption = id == IDD_ASKED ? "Asked" : "Unasked";
            t.items = {{IDOK, "Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14},
                       {IDCANCEL, "Button", "Cancel", WS_TABSTOP, 60, 10, 40, 14}};
            winport::RegisterDialogTemplate(t);
        }
    }
    // A driver left behind would outlive the test body, and the one below holds a reference to
    // that body's local vector.
    void TearDown() override { winport::user::Reset(); }
};

TEST_F(UnexpectedModalTest, TakesOnlyTheUnscriptedDialogsUntilReset) {
    std::vector<std::string> seen;
    winport::user::OnUnexpectedModal([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        seen.push_back((LPCTSTR)caption);
        d.EndDialog(IDCANCEL);
    });
    // A driver scripted for an id serves one DoModal. The first dialog uses it up, so the third,
    // with the same id, falls to the general driver and adds "Asked" after "Unasked".
    winport::user::OnNextModal(IDD_ASKED, [](CDialog& d) { winport::user::Click(&d, IDOK); });
    PlainDlg asked(IDD_ASKED), unasked(IDD_UNASKED);
    EXPECT_EQ(asked.DoModal(), IDOK);
    EXPECT_EQ(unasked.DoModal(), IDCANCEL) << "the default button would have given IDOK";
    PlainDlg again(IDD_ASKED);
    EXPECT_EQ(again.DoModal(), IDCANCEL) << "its driver was used up";
    EXPECT_EQ(seen, (std::vector<std::string>{"Unasked", "Asked"}));

    winport::user::Reset();
    PlainDlg after(IDD_UNASKED);
    EXPECT_EQ(after.DoModal(), IDOK) << "after Reset the default button ends it";
    // Still two entries: the general driver was not called after Reset.
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
