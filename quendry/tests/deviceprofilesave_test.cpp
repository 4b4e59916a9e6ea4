// A device profile that cannot be saved (read-only, a full disk) is told to the user, naming the file and
// the cause in the language of the station, and the profile stays as it was; one that can is saved
// without a word.
#include "config/device.h"
#include "filesizelimit.h"
#include "qdtesttmp.h"
#include "traymenustate.h"
#include "winport/codepage.h"
#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Read in binary, so that the CR LF line ends can be compared exactly with the text written.
std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the test on a temporary Devices folder with an empty device table, and restores the
// language afterwards because the cases switch it.
class ProfileSaveReport : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-pamsave-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl + "/";
        winport::SetProgramFolder(m_folder.c_str());
        std::filesystem::create_directories(m_folder + "Devices");
        // The table is global. The count of 2 expected at the end holds only if no devices of
        // another test remain in it.
        g_nDevices = 0;
        m_language = g_Language;
        winport::user::ClearMessageBoxes();
    }
    void TearDown() override {
        g_Language = m_language;
        g_nDevices = 0;
        winport::user::ClearMessageBoxes();
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string PamPath(const std::string& name) const { return m_folder + "Devices/" + name + ".pam"; }

    std::string m_folder;
    int16_t m_language = 1;
};

} // namespace

TEST_F(ProfileSaveReport, AProfileThatCannotBeSavedIsToldWithItsCause) {
    // The lines up to the name alone take 67 bytes, so a limit of 64 cannot hold this profile, let
    // alone one with a longer description.
    const std::string old = "[File]\r\nID=Parameters for Corvanel Tolvane\r\n"
                            "[Device]\r\nName=Router\r\nDescription=the user's own\r\n";
    struct Case {
        const char* what;
        int16_t language;
        bool readOnly;
        rlim_t disk; // 0: no limit
        const char* cause;
    };
    // Each cause is tried in both languages, 1 for English and 0 for Chinese. The case without a
    // cause expects success and no message.
    const Case cases[] = {
        {"read-only", 1, true, 0, "it is read-only or may not be written"},
        {"a full disk", 1, false, 64, "the disk is full"},
        {"read-only, in Chinese", 0, true, 0, "文件只读或不允许写入"},
        {"a full disk, in Chinese", 0, false, 64, "磁盘已满"},
        {"saved", 1, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        std::ofstream(PamPath("Router"), std::ios::binary | std::ios::trunc) << old;
        // The mode is set in every round because the file keeps the one from the round before.
        ASSERT_EQ(::chmod(PamPath("Router").c_str(), c.readOnly ? 0444 : 0644), 0);
        g_Language = c.language;
        CDevice device;
        ASSERT_EQ(device.LoadProfile("Router"), 1) << c.what;
        // Changed after loading, so that memory and file differ; a failed save that had touched
        // the file would be visible.
        std::strcpy(device.m_szDescription, "a new description, longer than the disk takes");
        winport::user::ClearMessageBoxes();
        BOOL saved;
        if (c.disk) {
            // The limit lives in this block alone. It must be gone before the next round writes
            // the profile, which is longer than 64 bytes.
            FileSizeLimit disk(c.disk);
            saved = device.SaveProfile();
        } else {
            saved = device.SaveProfile();
        }
        const auto boxes = winport::user::MessageBoxes();
        if (!c.cause) {
            EXPECT_TRUE(saved) << c.what;
            EXPECT_TRUE(boxes.empty()) << c.what;
            EXPECT_NE(ReadNative(PamPath("Router")).find("Description=a new description"), std::string::npos);
            continue;
        }
        EXPECT_FALSE(saved) << c.what;
        // The old text must be there in full: neither emptied nor cut off where the writing
        // stopped.
        EXPECT_EQ(ReadNative(PamPath("Router")), old) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        // The expected cause is UTF-8 here and the message is in the ANSI code page, so it is
        // converted before the search.
        EXPECT_NE(boxes[0].text.find(winport::Utf8ToAcpString(c.cause)), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Router.pam"), std::string::npos) << boxes[0].text;
    }
    // Every profile of the table saved: FALSE when one was not, each told.
    std::ofstream(PamPath("Laser"), std::ios::binary)
        << "[File]\r\nID=Parameters for Corvanel Tolvane\r\n[Device]\r\nName=Laser\r\n";
    ASSERT_EQ(::chmod(PamPath("Router").c_str(), 0444), 0);
    LoadDeviceProfiles();
    // Both profiles must be loaded, or the result below would say nothing about a mixture of saved
    // and unsaved ones.
    ASSERT_EQ(g_nDevices, 2);
    winport::user::ClearMessageBoxes();
    EXPECT_FALSE(SaveDeviceProfiles());
    // One message for two profiles: the read-only Router is told, while Laser saves silently.
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
}
