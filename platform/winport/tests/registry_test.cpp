// The registry in its INI file, the silent sound device and pop-up menus answered by the scripted user.
#include "wintestdir.h"

#include <fstream>

namespace {

// Attaches the registry to a file on the test drive only while the base fixture is up: set after
// its SetUp, reset before its TearDown.
class RegistryTest : public WinTestDir {
protected:
    void SetUp() override {
        WinTestDir::SetUp();
        winport::SetRegistryFile("T:\\registry.ini");
    }
    void TearDown() override {
        winport::SetRegistryFile(nullptr);
        WinTestDir::TearDown();
    }
};

TEST_F(RegistryTest, ValuesOfEveryKindComeBackAsStored) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             &disposition),
              (LSTATUS)ERROR_SUCCESS);
    // Holds only while the registry file starts without this key.
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // The zeros at the start and inside catch a store that treats binary data as text and stops at
    // the first one.
    const BYTE bytes[5] = {0, 0xFF, 0x10, 0, 7};
    const DWORD number = 0xCAFE0001;
    EXPECT_EQ(RegSetValueEx(key, "bin", 0, REG_BINARY, bytes, sizeof bytes), (LSTATUS)ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "num", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              (LSTATUS)ERROR_SUCCESS);
    // Six bytes: the five letters and the terminating zero, which REG_SZ data counts.
    EXPECT_EQ(RegSetValueEx(key, "txt", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6),
              (LSTATUS)ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), (LSTATUS)ERROR_SUCCESS);

    // Reopened, so that the values are read through a new handle, not the one that wrote them.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, KEY_READ, &key), (LSTATUS)ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A null buffer asks for the type and size alone and still succeeds.
    EXPECT_EQ(RegQueryValueEx(key, "bin", nullptr, &type, nullptr, &size), (LSTATUS)ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(size, 5u);
    // Two bytes cannot hold the five stored, which must be reported as an error, not cut short
    // silently.
    BYTE small[2];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "bin", nullptr, &type, small, &size), (LSTATUS)ERROR_MORE_DATA);
    BYTE back[5] = {};
    // The size is read as the buffer's capacity and overwritten with the data's length, so it is
    // set again before each read into a buffer.
    size = sizeof back;
    EXPECT_EQ(RegQueryValueEx(key, "bin", nullptr, &type, back, &size), (LSTATUS)ERROR_SUCCESS);
    EXPECT_EQ(memcmp(back, bytes, 5), 0);
    DWORD n = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "num", nullptr, &type, reinterpret_cast<BYTE*>(&n), &size),
              (LSTATUS)ERROR_SUCCESS);
    EXPECT_EQ(n, number);
    char text[16] = {};
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, "txt", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              (LSTATUS)ERROR_SUCCESS);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(RegQueryValueEx(key, "none", nullptr, &type, nullptr, &size), (LSTATUS)ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &key), (LSTATUS)ERROR_FILE_NOT_FOUND);
    // No call returned this handle value, so it must be refused before anything is read through
    // it.
    EXPECT_EQ(RegSetValueEx(reinterpret_cast<HKEY>(0x1234), "x", 0, REG_SZ, nullptr, 0),
              (LSTATUS)ERROR_INVALID_HANDLE);
    EXPECT_TRUE(std::filesystem::exists(Native("registry.ini")));
}

TEST_F(RegistryTest, TheSoundDeviceOpensOnlyWaveFiles) {
    // The explicit length keeps the four zero bytes; without it the string would end after "RIFF".
    std::ofstream(Native("a.wav"), std::ios::binary) << std::string("RIFF\0\0\0\0WAVE", 12);
    std::ofstream(Native("b.wav"), std::ios::binary) << "RIFF\0\0\0\0AVI ";
    winport::ClearMciCalls();
    struct Case {
        const char* file;
        MCIERROR result;
    } cases[] = {{"T:\\a.wav", 0}, {"T:\\b.wav", MCIERR_INVALID_FILE}, {"T:\\c.wav", MCIERR_FILE_NOT_FOUND}};
    for (const Case& c : cases) {
        MCI_OPEN_PARMS open{};
        // With MCI_OPEN_TYPE_ID the pointer field carries a numeric device type, not the address
        // of a name.
        open.lpstrDeviceType = reinterpret_cast<LPCSTR>((DWORD_PTR)MCI_DEVTYPE_WAVEFORM_AUDIO);
        open.lpstrElementName = c.file;
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT,
                                 reinterpret_cast<DWORD_PTR>(&open)),
                  c.result)
            << c.file;
        if (c.result == 0) {
            MCI_PLAY_PARMS play{0, 0, 0};
            EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)), 0u);
            EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
            // The close ended this device id, so a later command on it must fail.
            EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_STOP, MCI_WAIT, 0), (MCIERROR)MCIERR_INVALID_DEVICE_ID);
        }
    }
    // Three opens plus the play, close and stop of the one file that opened: failed commands are
    // logged too.
    EXPECT_EQ(winport::MciCalls().size(), 6u);
    winport::ClearMciCalls();
}

// The scripted answers and the list of shown menus outlive a single call, so the test clears the
// list before and after its own menus.
TEST(PopupMenu, TheUsersPickGoesToTheOwner) {
    struct Owner : CWnd {
        std::vector<UINT> got;
        BOOL OnCommand(WPARAM wParam, LPARAM) override {
            got.push_back(LOWORD(wParam));
            return TRUE;
        }
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    // One top-level entry with three items below it; the middle one has id 0 and still takes a
    // position, so 11 is found at position 2.
    winport::RegisterMenu(77, {{0, "file", {{10, "open", {}}, {0, "", {}}, {11, "close", {}}}}});
    winport::user::ClearPopupMenus();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(77));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    EXPECT_EQ(popup->GetMenuItemID(2), 11u);
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    // The answer serves one menu only: the first call sends 11 to the owner, the second finds no
    // answer and sends nothing, yet returns TRUE.
    winport::user::AnswerNextPopupMenu(11);
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 3, 4, &owner));
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 3, 4, &owner)); // dismissed
    EXPECT_EQ(owner.got, (std::vector<UINT>{11}));
    winport::user::AnswerNextPopupMenu(10);
    // TPM_RETURNCMD makes the pick itself the return value, hence 10 and not TRUE.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 10);
    // The dismissed menu counts as shown, as do the two that were answered.
    EXPECT_EQ(winport::user::PopupMenus().size(), 3u);
    EXPECT_EQ(winport::user::PopupMenus()[0].commands, (std::vector<UINT>{10, 0, 11}));
    // Copied before DestroyMenu, which detaches the handle from the object.
    const HMENU handle = menu.m_hMenu;
    menu.DestroyMenu();
    EXPECT_FALSE(IsMenu(handle));
    // This test registers 77 alone, so loading 78 must give null.
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(78)), nullptr);
    winport::UnregisterMenu(77);
    winport::user::ClearPopupMenus();
    owner.DestroyWindow();
}

} // namespace
