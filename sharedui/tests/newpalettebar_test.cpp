// The customisable palette: its answers to the customisation requests, its layout in the registry, and
// the tool-tip texts.
#include "dialogtestdir.h"
#include "newpalettebar.h"

namespace {

// The id the bar is created with. Notify puts it in both wParam and the header's idFrom, so the
// request names the bar as a real control would.
constexpr UINT kBar = 0x5100;

// A bar of three buttons with the commands 3001 to 3003. m_nButtons must match the length of
// m_pButtons, since the customisation answers are expected to stop at index 3.
class ThreeTools : public CNewPaletteBar {
public:
    void InitPaletteBar() override {
        m_nButtons = 3;
        m_pButtons = new TBBUTTON[3];
        for (int i = 0; i < 3; ++i)
            m_pButtons[i] = TBBUTTON{i, 3001 + i, TBSTATE_ENABLED, 0, {0, 0}, 0, -1};
        AddButtons(3, m_pButtons);
    }
    CString GetButtonTextInfo(int nIndex) override {
        // There is no range check, so nIndex must be 0, 1 or 2.
        static const char* names[] = {"Pen", "Brush", "Eraser"};
        return names[nIndex];
    }
};

class PaletteCustomiseTest : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "frame", WS_OVERLAPPED, CRect(0, 0, 300, 100), nullptr, 0));
        ASSERT_TRUE(m_bar.Create(WS_VISIBLE, CRect(0, 0, 200, 30), &m_parent, kBar));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        DialogFolderTest::TearDown();
    }
    // The control's notification, as it reaches the parent and comes back to the bar.
    LRESULT Notify(UINT code, NMTOOLBAR& nm) {
        // The whole header is replaced on each call, so a caller fills only the other fields. nm
        // is passed by reference, which lets the test read what the bar wrote into it.
        nm.hdr = NMHDR{m_bar.m_hWnd, kBar, code};
        return m_parent.SendMessage(WM_NOTIFY, kBar, reinterpret_cast<LPARAM>(&nm));
    }
    LRESULT Notify(UINT code) {
        NMTOOLBAR nm{};
        return Notify(code, nm);
    }
    std::vector<int> Commands() {
        std::vector<int> out;
        TBBUTTON b{};
        // The walk stops at the first index for which GetButton fails, so the result is the
        // commands in their order on the bar.
        for (int i = 0; m_bar.GetButton(i, &b); ++i)
            out.push_back(b.idCommand);
        return out;
    }
    CWnd m_parent;
    ThreeTools m_bar;
};

TEST_F(PaletteCustomiseTest, OffersItsButtonsAndEndsTheListAtTheButtonCount) {
    char text[4] = "xxx";
    NMTOOLBAR nm{};
    nm.iItem = 1;
    // The size counts the terminator: 4 bytes leave room for three characters of "Brush".
    nm.cchText = sizeof text;
    nm.pszText = text;
    EXPECT_EQ(Notify(TBN_GETBUTTONINFO, nm), 1);
    EXPECT_STREQ(text, "Bru"); // cut to the buffer
    EXPECT_EQ(nm.tbButton.idCommand, 3002);
    // 3 is the first index past the buttons, 4 lies beyond it and -1 before the first one. A
    // result of 0 ends the list.
    for (int past : {3, 4, -1}) {
        NMTOOLBAR end{};
        end.iItem = past;
        EXPECT_EQ(Notify(TBN_GETBUTTONINFO, end), 0) << past;
    }
    EXPECT_EQ(Notify(TBN_QUERYINSERT), 1);
    EXPECT_EQ(Notify(TBN_QUERYDELETE), 1);
    EXPECT_EQ(Notify(TBN_ENDDRAG), 0);
    Notify(TBN_CUSTHELP);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "Help not implemented!");
}

TEST_F(PaletteCustomiseTest, BeginAdjustSavesTheLayoutAndResetRestoresIt) {
    Notify(TBN_BEGINADJUST);
    // The layout lies under the named key and value of this program's own registry file.
    const CString file = winport::GetRegistryFile();
    char line[512] = {};
    // The key path is the section and the value name is the entry. With an empty default, a
    // missing entry would give a length of 0.
    EXPECT_GT(GetPrivateProfileString("HKEY_CURRENT_USER\\Software\\Microsoft\\VC40\\Samples\\CtrlDemo",
                                      "Palette Tool Bar", "", line, sizeof line, file),
              0u);

    // Deleting index 0 leaves 3002 and 3003, and inserting at 1 puts 3099 between them. The reset
    // must both bring back 3001 and drop 3099.
    m_bar.DeleteButton(0);
    TBBUTTON extra{9, 3099, TBSTATE_ENABLED, 0, {0, 0}, 0, -1};
    m_bar.InsertButton(1, &extra);
    EXPECT_EQ(Commands(), (std::vector<int>{3002, 3099, 3003}));
    EXPECT_EQ(Notify(TBN_RESET), 1);
    EXPECT_EQ(Commands(), (std::vector<int>{3001, 3002, 3003}));

    // A damaged value is not taken.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, PALETTE_STATE_KEY, 0, KEY_ALL_ACCESS, &key),
              (LSTATUS)ERROR_SUCCESS);
    const BYTE junk[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(RegSetValueEx(key, PALETTE_STATE_VALUE, 0, REG_BINARY, junk, sizeof junk),
              (LSTATUS)ERROR_SUCCESS);
    RegCloseKey(key);
    // Two buttons are left. The reset now finds the seven junk bytes and must leave the bar as it
    // is, not bring back 3003.
    m_bar.DeleteButton(2);
    Notify(TBN_RESET);
    EXPECT_EQ(Commands(), (std::vector<int>{3001, 3002}));
}

TEST_F(PaletteCustomiseTest, ToolTipTextsAreCutTo79CharactersInBothForms) {
    const std::string longText(100, 'q');
    winport::RegisterStringTable(nullptr, {{3001, longText.c_str()}, {3002, "Brush"}});
    TOOLTIPTEXTA a{};
    a.hdr = NMHDR{nullptr, 3001, TTN_NEEDTEXTA};
    LRESULT result = 7;
    EXPECT_TRUE(CNewPaletteBar::OnNeedTextA(3001, &a.hdr, &result));
    EXPECT_EQ(std::string(a.szText), longText.substr(0, 79));

    // A double-byte character across the 79th byte is left out whole.
    const std::string mixed = std::string(78, 'q') + "\u4E2D" + "tail";
    // This has to add to the strings registered above, because 3001 and 3002 are still looked up
    // further down.
    winport::RegisterStringTable(nullptr, {{3003, mixed.c_str()}});
    TOOLTIPTEXTA cut{};
    cut.hdr = NMHDR{nullptr, 3003, TTN_NEEDTEXTA};
    EXPECT_TRUE(CNewPaletteBar::OnNeedTextA(3003, &cut.hdr, &result));
    EXPECT_EQ(std::string(cut.szText), std::string(78, 'q'));

    TOOLTIPTEXTW w{};
    w.hdr = NMHDR{nullptr, 3001, TTN_NEEDTEXTW};
    EXPECT_TRUE(CNewPaletteBar::OnNeedTextW(3001, &w.hdr, &result));
    int length = 0;
    while (w.szText[length])
        ++length;
    EXPECT_EQ(length, 79);
    EXPECT_EQ((int)w.szText[0], (int)'q');

    // A tool named by its window: the window's control id names the string. The bar's own requests go
    // through its routing.
    CButton tool;
    ASSERT_TRUE(tool.Create("", WS_CHILD, CRect(0, 0, 10, 10), &m_parent, 3002));
    TOOLTIPTEXTA byWindow{};
    // With TTF_IDISHWND set, idFrom holds a window handle and not a command id; the string id 3002
    // is then found through the button's window.
    byWindow.hdr = NMHDR{m_bar.m_hWnd, reinterpret_cast<UINT_PTR>(tool.m_hWnd), TTN_NEEDTEXTA};
    byWindow.uFlags = TTF_IDISHWND;
    m_bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byWindow));
    EXPECT_STREQ(byWindow.szText, "Brush");
}

} // namespace
