// The settings password dialog against the stored and the master password, and the pop-up list's size,
// place and chosen value.
#include "dlginputpassword.h"
#include "dialogtestdir.h"

namespace {

// Runs the password dialog for real in a folder that belongs to the test: the settings files are
// written first, then a handler types and clicks inside the modal loop, and the result of DoModal
// is compared. The pop-up list test below uses the same fixture under another name and needs no
// settings file.
class PasswordDialog : public DialogFolderTest {
protected:
    // Whether typing the text and pressing OK closes the dialog with IDOK.
    static bool Opens(const char* typed) {
        bool ended = false;
        // The handler has to be registered before DoModal, which does not return until the dialog
        // ends; its captured references stay valid for that time.
        winport::user::OnNextModal<CDlgInputPassword>([&](CDlgInputPassword& dlg) {
            winport::user::Type(&dlg, IDC_PASSWORD_EDIT, typed);
            winport::user::Click(&dlg, IDOK);
            ended = dlg.HasEnded();
            // A refused password leaves the dialog open, so it is cancelled here; otherwise
            // DoModal would not return.
            if (!ended)
                dlg.EndDialog(IDCANCEL);
        });
        CDlgInputPassword dlg;
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(ended, result == IDOK) << typed;
        return result == IDOK;
    }
};

TEST_F(PasswordDialog, AcceptsTheStoredAndTheMasterPasswordOnly) {
    struct Case {
        const char* master;  // the installation's setting; null: no settings file
        const char* baseset; // "baseset.ini"; null: none
        // Typed texts with whether they open the dialog. The comparison is exact: a leading space
        // or another case is refused. An empty text is accepted where PASSWORD= is present but
        // empty; with the key or the file missing, or with an empty master password, it is
        // refused.
        std::vector<std::pair<const char*, bool>> typed;
    } const cases[] = {
        {"46803",
         "[USERPARA]\r\nDEBUG=0\r\n",
         {{"46803", true}, {"46804", false}, {"", false}, {" 46803", false}}},
        {"46803", nullptr, {{"46803", true}, {"", false}}},
        {"46803",
         "[USERPARA]\r\nPASSWORD=Abc12\r\n",
         {{"Abc12", true}, {"46803", true}, {"abc12", false}, {"ABC12", false}, {"", false}}},
        {"46803", "[USERPARA]\r\nPASSWORD=\r\n", {{"", true}, {"46803", true}, {"x", false}}},
        // Without the setting there is no master password.
        {nullptr, nullptr, {{"46803", false}, {"", false}}},
        {nullptr, "[USERPARA]\r\nPASSWORD=Abc12\r\n", {{"Abc12", true}, {"46803", false}}},
        {"", nullptr, {{"", false}}},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so a file left by the case before would stand in for a null
        // entry. Removing a file that does not exist is no error.
        std::filesystem::remove(Native(MASTER_PASSWORD_FILE));
        std::filesystem::remove(Native("English/baseset.ini"));
        if (c.master)
            WriteText(MASTER_PASSWORD_FILE, std::string("[USERPARA]\r\nMASTERPASSWORD=") + c.master + "\r\n");
        if (c.baseset)
            WriteText("English/baseset.ini", c.baseset);
        for (const auto& [typed, opens] : c.typed)
            EXPECT_EQ(Opens(typed), opens) << (c.master ? c.master : "(none)") << " / "
                                           << (c.baseset ? c.baseset : "(none)") << " / " << typed;
    }
}

TEST_F(PasswordDialog, CancelEndsWithCancel) {
    WriteText(MASTER_PASSWORD_FILE, "[USERPARA]\r\nMASTERPASSWORD=46803\r\n");
    winport::user::OnNextModal<CDlgInputPassword>([](CDlgInputPassword& dlg) {
        // The right password is typed, so the result can come from nothing but the Cancel button.
        winport::user::Type(&dlg, IDC_PASSWORD_EDIT, "46803");
        winport::user::Click(&dlg, IDCANCEL);
    });
    CDlgInputPassword dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

using PopupList = PasswordDialog;

TEST_F(PopupList, SizesItselfToItsTextsAndEndsWithTheReleasedItem) {
    const char* texts[] = {"One", "Three and more", "Two"};
    const WORD values[] = {10, 30, 20};
    struct Case {
        int y;     // client y of the press in the list
        // A press at two rows plus 3 falls on row 2 and gives 20, one at 2 falls on row 0 and
        // gives 10; three rows plus 2 is below the last row and gives -1, though the dialog still
        // ends with IDOK.
        int value; // value chosen
    } const cases[] = {{LIST_ITEM_HEIGHT * 2 + 3, 20}, {2, 10}, {LIST_ITEM_HEIGHT * 3 + 2, -1}};
    for (const Case& c : cases) {
        CDlgPopupList dlg;
        for (int i = 0; i < 3; ++i) {
            dlg.m_texts.Add(texts[i]);
            dlg.m_values.Add(values[i]);
        }
        dlg.m_ptPos = CPoint(100, 200);
        winport::user::OnNextModal<CDlgPopupList>([&](CDlgPopupList& d) {
            int widest = 0;
            {
                CClientDC dc(&d);
                // The texts are measured in the dialog's own font, since the expected width
                // depends on it; the old font goes back before the DC is released.
                CFont* old = dc.SelectObject(d.GetFont());
                for (const char* t : texts)
                    widest = std::max(widest, (int)dc.GetTextExtent(t).cx);
                dc.SelectObject(old);
            }
            EXPECT_GT(widest, 0);
            CRect list, whole;
            d.m_list.GetWindowRect(list);
            d.ScreenToClient(list);
            d.GetWindowRect(whole);
            EXPECT_EQ(list, CRect(0, 0, widest + 8, 3 * LIST_ITEM_HEIGHT + 8));
            // The window is 8 larger than the list both ways: a widest text of 60 gives a list 68
            // wide and a window 76 wide.
            EXPECT_EQ(whole, CRect(100, 200, 100 + widest + 16, 200 + 3 * LIST_ITEM_HEIGHT + 16));
            EXPECT_EQ(d.m_list.GetCount(), 3);
            // Releasing the button ends the dialog; no OK button is involved.
            winport::user::ClickAt(d.m_list.m_hWnd, CPoint(5, c.y));
            EXPECT_TRUE(d.HasEnded());
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.y;
        EXPECT_EQ(dlg.m_list.m_nValue, c.value) << c.y;
    }
}

} // namespace
