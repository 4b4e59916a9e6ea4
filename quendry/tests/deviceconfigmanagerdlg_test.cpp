/*
 * Drives the settings manager dialog with a scripted user and checks the model list, the global
 * settings store and the files of a temporary EDevices folder. A test writes files of chosen ages,
 * registers a script for the next modal dialog and then calls DoModal, which runs the script while
 * the dialog is open. The script must be registered first and must end the dialog, or DoModal
 * would not return. The store outlives a test, so the fixture saves its settings beforehand and
 * puts them back afterwards.
 */
#include "config/deviceconfigmanagerdlg.h"
#include "qdtesttmp.h"

#include "traymenustate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A settings record whose speed profile starts with the given maximum speed; other bytes follow a seed.
Bytes Record(unsigned seed, int16_t topSpeed = 100) {
    tagNETDEVICESETTINGS s;
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    // Byte i becomes seed * 31 + i * 7 cut to 8 bits, so seed 1 starts 31, 38, 45. Records of
    // different seeds differ, and a field lost or shifted on its way through the dialog shows up
    // in a byte comparison.
    for (size_t i = 0; i < sizeof s; ++i)
        bytes[i] = (unsigned char)(seed * 31 + i * 7);
    // strcpy stops at the terminator, so "Model" fills 6 of these 16 bytes. Without the clearing,
    // pattern bytes would stay behind the name, and a page that rewrites the name could change
    // them.
    memset(s.devPara.szMachineName, 0, 16);
    memset(s.devPara.szManufacturer, 0, 16);
    strcpy(s.devPara.szMachineName, "Model");
    strcpy(s.devPara.szManufacturer, "Maker");
    s.speedPara.nTopSpeed = topSpeed;
    s.speedPara.nStartSpeed = 10; // a profile starts below its maximum
    // The speed page holds this value to 0 to 100. A number taken from the pattern could lie
    // outside that and come back changed from a save that never touched it.
    s.speedPara.nRampShare = 30;
    return Bytes(bytes, bytes + sizeof s);
}

// Gives each test its own program folder with an empty EDevices, plus helpers to fill it, read it
// back and look into the open dialog.
class ManagerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the name has to lie in a writable buffer.
        std::string tmpl = qdtest::TempPath("quendry-setmgr-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The slash belongs to m_folder because the helpers append "EDevices/" and the file name
        // directly.
        m_folder = std::string(tmpl) + "/";
        fs::create_directory(m_folder + "EDevices");
        winport::SetProgramFolder(m_folder.c_str());
        winport::user::Reset();
        // The messages compared in these tests are the English ones.
        g_Language = 1;
        // Copied before a dialog can load a model over it; TearDown copies the same bytes back.
        memcpy(&m_saved, &g_ConfigDeviceSet.GetConfigEntry()->settings, sizeof m_saved);
    }
    void TearDown() override {
        memcpy(&g_ConfigDeviceSet.GetConfigEntry()->settings, &m_saved, sizeof m_saved);
        winport::SetProgramFolder(nullptr);
        winport::user::Reset();
        fs::remove_all(m_folder);
    }
    // The age matters because the dialog opens the newest model first. The relative name may
    // contain a sub-folder, which is created on the way.
    void Write(const std::string& relative, const Bytes& bytes, int secondsAgo = 0) {
        const fs::path path = m_folder + "EDevices/" + relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of this statement. The file time has to
        // be set after that, since a late flush would set it to the present again.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    // A missing file reads as an empty vector, so comparing it with a record fails as an ordinary
    // expectation.
    Bytes Read(const std::string& relative) {
        std::ifstream in(m_folder + "EDevices/" + relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Collects the names as the user sees them, in list order, so that one comparison covers both
    // content and order.
    static std::vector<std::string> Listed(CDeviceConfigManagerDlg& dlg) {
        std::vector<std::string> names;
        for (int i = 0; i < dlg.m_cbModels.GetCount(); ++i) {
            CString s;
            dlg.m_cbModels.GetLBText(i, s);
            names.emplace_back((LPCTSTR)s);
        }
        return names;
    }
    // The reload timer fires and the pages take the store's record.
    static void FireReload(CDeviceConfigManagerDlg& dlg) {
        // Sending WM_TIMER directly spares the test a real wait. The pumping afterwards handles
        // what is still queued before a field is read.
        dlg.SendMessage(WM_TIMER, CDeviceConfigManagerDlg::kReloadTimer, 0);
        winport::PumpUntilIdle();
    }
    static std::string Text(CWnd* page, int id) {
        CString s;
        page->GetDlgItemText(id, s);
        return std::string(s);
    }
    // Index from 0, so this is the last of the five pages whose captions are checked below.
    static constexpr int kSpeedPage = 4;

    std::string m_folder;
    tagNETDEVICESETTINGS m_saved;
};

TEST_F(ManagerDialog, ListsModelsAndLoadsTheNewest) {
    Write("b.nst", Record(2, 200), 100); // older
    Write("a.nst", Record(1, 150), 10);
    Write("c.nst", {});           // empty: not listed
    Write("x.nstbak", Record(3)); // other extension
    // A folder whose name ends like a settings file: it has to be searched, not offered as a model
    // itself.
    Write("sub.nst/d.nst", Record(4, 120));
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
        // c and x have age 0 and would stand before a if they were listed. d has age 0 too but
        // comes last, so the files of the sub-folder follow those of the main folder, and within
        // the main folder a (10 seconds) precedes b (100 seconds).
        EXPECT_EQ(Listed(dlg), (std::vector<std::string>{"a", "b", "d"}));
        EXPECT_EQ(dlg.m_cbModels.GetCurSel(), 0);
        EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "a");
        EXPECT_EQ(dlg.m_sheet.GetItemCount(), CDeviceConfigManagerDlg::kPages);
        // The literals are UTF-8 while the captions are in the ANSI code page, so each is
        // converted before it is compared.
        const char* captions[] = {"基本参数", "限位设定", "电机编码", "回零设置", "速度设置"};
        for (int i = 0; i < CDeviceConfigManagerDlg::kPages; ++i)
            EXPECT_EQ(dlg.GetSettingPage(i)->caption, CString(winport::Utf8ToAcp(captions[i])));
        FireReload(dlg);
        CDeviceSettingPage* speed = dlg.GetSettingPage(kSpeedPage);
        EXPECT_EQ(Text(speed, IDC_SPEED_MAXIMUM), "150");

        // Picking another model loads it and reloads the pages; a model of a sub-folder loads from there.
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 2);
        winport::PumpUntilIdle();
        // The store's name is the path below EDevices, with a backslash and without the extension,
        // although the list shows plain d.
        EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "sub.nst\\d");
        EXPECT_EQ(Text(speed, IDC_SPEED_MAXIMUM), "120");

        // Enter keeps the dialog open.
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Nothing was written by looking.
    EXPECT_EQ(Read("a.nst"), Record(1, 150));
    EXPECT_EQ(Read("sub.nst/d.nst"), Record(4, 120));
}

TEST_F(ManagerDialog, EmptyFolderLeavesTheStoreAsItWas) {
    fs::remove_all(m_folder + "EDevices"); // made again by the dialog
    // A copy is needed because the store's entry is changed in place; a pointer to it would
    // compare equal to itself.
    const Bytes before(reinterpret_cast<const unsigned char*>(&g_ConfigDeviceSet.GetConfigEntry()->settings),
                       reinterpret_cast<const unsigned char*>(&g_ConfigDeviceSet.GetConfigEntry()->settings) +
                           272);
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([](CDeviceConfigManagerDlg& dlg) {
        EXPECT_EQ(dlg.m_cbModels.GetCount(), 0);
        // With no model to load, the reload must not let the pages put their own contents into the
        // store. The comparison of all 272 bytes after DoModal would show it.
        FireReload(dlg);
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(fs::is_directory(m_folder + "EDevices"));
    EXPECT_EQ(memcmp(before.data(), &g_ConfigDeviceSet.GetConfigEntry()->settings, 272), 0);
}

TEST_F(ManagerDialog, SaveStoresEveryPageAndCancelStoresNothing) {
    // The same edit, 150 to 180, is ended in three ways. Saving returns IDOK and leaves 180 in the
    // file; the cancel button and Escape both return IDCANCEL and leave 150.
    const struct {
        const char* name;
        int button;
        int result;
        int16_t topSpeed;
    } cases[] = {
        {"save", IDC_MANAGER_SAVE, IDOK, 180},
        {"cancel button", IDC_MANAGER_CANCEL, IDCANCEL, 150},
        {"escape", IDCANCEL, IDCANCEL, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, since the save round leaves 180 in the file and the cancel
        // rounds expect to find 150.
        Write("a.nst", Record(1, 150));
        winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
            FireReload(dlg);
            winport::user::Type(dlg.GetSettingPage(kSpeedPage), IDC_SPEED_MAXIMUM, "180");
            winport::user::Click(&dlg, c.button);
        });
        CDeviceConfigManagerDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.result);
        tagNETDEVICESETTINGS r;
        const Bytes file = Read("a.nst");
        ASSERT_EQ(file.size(), sizeof r);
        memcpy(&r, file.data(), sizeof r);
        EXPECT_EQ(r.speedPara.nTopSpeed, c.topSpeed);
        // Fields of the other pages are written back as they were loaded.
        Bytes expected = Record(1, 150);
        // The speed profile begins at offset 148 with its 16-bit maximum speed, so these two bytes
        // are the difference the edit makes.
        memcpy(expected.data() + 148, &c.topSpeed, 2);
        // The limit and motor pages write the station's unused bits as zero.
        tagNETDEVICESETTINGS e;
        memcpy(&e, expected.data(), sizeof e);
        if (c.result == IDOK) {
            // A row whose mask bit is clear is ignored, so its level bit is written as zero too.
            // Of the motor bits the lowest five remain: with seed 1 the byte at offset 104 is 247,
            // or 0xF7, and 0xF7 & 0x1F gives 0x17. After a cancel none of this applies, because
            // the file was not written.
            e.devPara.nInputLevels &= e.devPara.nInputMask & 0x3FF;
            e.devPara.nInputMask &= 0x3FF;
            e.devPara.wMotorBits &= 0x1F;
        }
        EXPECT_EQ(memcmp(&e, &r, sizeof r), 0);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
    }
}

TEST_F(ManagerDialog, ARefusedValueKeepsTheDialogOpenAndTheFileUnchanged) {
    Write("a.nst", Record(1, 150));
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([](CDeviceConfigManagerDlg& dlg) {
        FireReload(dlg);
        // A valid edit on the first page, ahead of the refused one on the last. If each page went
        // to the file as soon as it was accepted, this name would be found there afterwards.
        winport::user::Type(dlg.GetSettingPage(0), IDC_MACHINE_NAME, "New name");
        winport::user::Type(dlg.GetSettingPage(kSpeedPage), IDC_Z_ACC, "99999");
        winport::user::Click(&dlg, IDC_MANAGER_SAVE);
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find("Z Acc."), std::string::npos);
        EXPECT_EQ(dlg.m_sheet.GetCurSel(), kSpeedPage); // the page with the refused value is shown
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Read("a.nst"), Record(1, 150)); // not even the valid machine name was stored
}

TEST_F(ManagerDialog, AFileThatCannotBeWrittenIsReported) {
    Write("a.nst", Record(1, 150));
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
        FireReload(dlg);
        // The file's place is taken by a folder: nothing can be written there.
        fs::remove(m_folder + "EDevices/a.nst");
        // Opening a folder for writing fails for any user, whereas a read-only file could still be
        // written by a privileged one. The model was loaded before the swap, so it is the saving
        // that fails and not the loading.
        fs::create_directory(m_folder + "EDevices/a.nst");
        winport::user::Click(&dlg, IDC_MANAGER_SAVE);
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find("could not be saved"), std::string::npos);
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    dlg.DoModal();
}

TEST_F(ManagerDialog, ADamagedFileIsRefusedAndThePreviousModelKept) {
    // 0 is an empty file, 100 ends inside the record and 271 is one byte short of the full 272.
    for (int size : {0, 100, 271}) {
        SCOPED_TRACE(size);
        Write("a.nst", Record(1, 150), 10);
        const Bytes whole = Record(2, 180);
        Write("b.nst", Bytes(whole.begin(), whole.begin() + size), 100);
        // Each round expects exactly one message, so those of the round before have to go.
        winport::user::ClearMessageBoxes();
        winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
            FireReload(dlg);
            // a.nst is newer (10 seconds against 100), so it is opened first at index 0 and the
            // damaged b.nst stands at index 1.
            const int damaged = size == 0 ? -1 : 1; // an empty file is not listed at all
            if (damaged < 0) {
                EXPECT_EQ(dlg.m_cbModels.GetCount(), 1);
                dlg.EndDialog(IDCANCEL);
                return;
            }
            winport::user::Select(&dlg, IDC_MANAGER_MODELS, damaged);
            winport::PumpUntilIdle();
            ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
            EXPECT_EQ(winport::user::MessageBoxes()[0].text,
                      "The settings file b.nst could not be read completely. It was not opened.");
            EXPECT_EQ(dlg.m_cbModels.GetCurSel(), 0);
            EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "a");
            EXPECT_EQ(Text(dlg.GetSettingPage(kSpeedPage), IDC_SPEED_MAXIMUM), "150");
            // This save shows which file the dialog still points to. Had the failed choice moved
            // the store's name to b, the record of a would now be written over b.nst.
            winport::user::Click(&dlg, IDC_MANAGER_SAVE);
        });
        CDeviceConfigManagerDlg dlg;
        dlg.DoModal();
        // The damaged file is as it was; the previous model's file holds its own record.
        EXPECT_EQ(Read("b.nst").size(), (size_t)size);
        tagNETDEVICESETTINGS r;
        const Bytes a = Read("a.nst");
        ASSERT_EQ(a.size(), sizeof r);
        memcpy(&r, a.data(), sizeof r);
        EXPECT_EQ(r.speedPara.nTopSpeed, 150);
        // The bytes before offset 148 are left out because saving clears unused limit and motor
        // bits there. The 124 bytes from 148 on must be the same.
        EXPECT_EQ(memcmp(a.data() + 148, Record(1, 150).data() + 148, 272 - 148), 0); // profiles, scan table
    }
}

TEST_F(ManagerDialog, ADamagedNewestFileLeavesNoModelToSaveInto) {
    Write("b.nst", Record(1, 150), 100);
    Write("a.nst", Bytes(120, 7), 10); // the newest, listed first
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
        // The script starts after the dialog has tried the newest model, so the message about
        // a.nst is already there.
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find("a.nst could not be read"), std::string::npos);
        EXPECT_EQ(dlg.m_cbModels.GetCurSel(), -1);
        FireReload(dlg);
        // With nothing selected there is no file to save into: the click adds a second message and
        // the dialog stays open.
        winport::user::Click(&dlg, IDC_MANAGER_SAVE);
        EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
        EXPECT_EQ(winport::user::MessageBoxes().size(), 2u);
        // Choosing the sound model opens it.
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 1);
        winport::PumpUntilIdle();
        EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "b");
        EXPECT_EQ(Text(dlg.GetSettingPage(kSpeedPage), IDC_SPEED_MAXIMUM), "150");
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(Read("a.nst"), Bytes(120, 7));
    EXPECT_EQ(Read("b.nst"), Record(1, 150));
}

TEST_F(ManagerDialog, SwitchingModelWithUnsavedEditsAsksFirst) {
    Write("a.nst", Record(1, 150), 10);
    Write("b.nst", Record(2, 180), 100);
    winport::user::OnNextModal<CDeviceConfigManagerDlg>([&](CDeviceConfigManagerDlg& dlg) {
        FireReload(dlg);
        CDeviceSettingPage* speed = dlg.GetSettingPage(kSpeedPage);
        // Without edits no question.
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 1);
        winport::PumpUntilIdle();
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        EXPECT_EQ(Text(speed, IDC_SPEED_MAXIMUM), "180");
        // Back to a.nst, so that the edit below is made on the first model.
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 0);
        winport::PumpUntilIdle();

        // No keeps the model and the edit; Yes discards the edit and opens the other model.
        winport::user::Type(speed, IDC_SPEED_MAXIMUM, "175");
        // The answer has to be laid ready before the selection, because the question is asked and
        // answered while the selection is being handled.
        winport::user::AnswerNextMessageBox(IDNO);
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 1);
        winport::PumpUntilIdle();
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        // Masked, so that an icon or default button in the type does not matter.
        EXPECT_EQ(winport::user::MessageBoxes()[0].type & MB_YESNO, UINT(MB_YESNO));
        // Picking b had already moved the list to index 1, so a refusal has to move it back to 0
        // to agree with the store.
        EXPECT_EQ(dlg.m_cbModels.GetCurSel(), 0);
        EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "a");
        EXPECT_EQ(Text(speed, IDC_SPEED_MAXIMUM), "175");
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Select(&dlg, IDC_MANAGER_MODELS, 1);
        winport::PumpUntilIdle();
        EXPECT_EQ(winport::user::MessageBoxes().size(), 2u);
        EXPECT_EQ(std::string(g_ConfigDeviceSet.GetName()), "b");
        EXPECT_EQ(Text(speed, IDC_SPEED_MAXIMUM), "180");
        dlg.EndDialog(IDCANCEL);
    });
    CDeviceConfigManagerDlg dlg;
    dlg.DoModal();
    // The typed 175 reached neither file: Yes drops the edit and does not save it first.
    EXPECT_EQ(Read("a.nst"), Record(1, 150));
    EXPECT_EQ(Read("b.nst"), Record(2, 180));
}

} // namespace
