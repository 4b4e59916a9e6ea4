// The file page with the simulated USB controller: the listing (order, sizes, dates, a stalled listing),
// the transfer queue (order, a refused transfer, no link), delete of several rows, the job a pause names,
// and the helpers.
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "pagefileman.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

DWORD Packed(int year, int month, int day, int hour, int minute) {
    return (DWORD(year - 1980) << 25) | (DWORD(month) << 21) | (DWORD(day) << 16) | (DWORD(hour) << 11) |
           (DWORD(minute) << 5);
}

class FilePage : public HostlinkTest {
protected:
    void Open() {
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
    }
    CListCtrl& List() { return m_page.m_listFile; }
    CString Status() {
        CString text;
        m_page.GetDlgItemText(IDC_FILE_STATUS, text);
        return text;
    }
    std::string Job(const std::string& name, size_t bytes) {
        const std::string native = m_native + "/" + name;
        std::ofstream(native, std::ios::binary) << std::string(bytes, 'J');
        return WinPath(name);
    }
    // The Windows form of a file in the test folder (drive Z: is the root folder).
    std::string WinPath(const std::string& name) {
        std::string path = "Z:" + m_native + "/" + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    // Ticks of the page's timer until done() holds; transfers run on the connection's own thread.
    bool TickUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            winport::PumpFor(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::vector<std::string> SimNames() {
        std::vector<std::string> names;
        for (const usbdevsim::SimUsbFile& f : m_sim->Files())
            names.push_back(f.name);
        return names;
    }

    winport::FakeClock m_clock;
    CPageFileman m_page;
};

TEST_F(FilePage, HelpersDatesSizesAndOrder) {
    EXPECT_STREQ(CPageFileman::ChangeToDate(0), "1980-00-00 00:00");
    EXPECT_STREQ(CPageFileman::ChangeToDate(Packed(2005, 10, 12, 23, 59) | 29), "2005-10-12 23:59");
    tagUSBFILEINDEXDATA r[4] = {};
    const DWORD times[4] = {Packed(2020, 1, 1, 0, 0), Packed(2021, 1, 1, 0, 0), Packed(2020, 1, 1, 0, 0) | 1, 0};
    for (int i = 0; i < 4; ++i) {
        r[i].dwDateTime = times[i];
        r[i].dwIndex = static_cast<uint32_t>(i);
    }
    CPageFileman::SortFileListByTime(r, 4);
    EXPECT_EQ((std::vector<uint32_t>{r[0].dwIndex, r[1].dwIndex, r[2].dwIndex, r[3].dwIndex}),
              (std::vector<uint32_t>{1, 2, 0, 3}));
}

TEST_F(FilePage, UsbListingIsShownNewestFirst) {
    m_sim->AddFile("OLD.DAT", std::vector<BYTE>(1, 0), Packed(2019, 5, 6, 7, 8));
    m_sim->AddFile("NEW.DAT", std::vector<BYTE>(1500, 0), Packed(2024, 2, 3, 4, 5));
    m_sim->AddFile("ZERO.DAT", std::vector<BYTE>(499, 0), 0);
    Open();
    m_page.SetMachineType(1); // asks for a reload
    winport::PumpFor(1000);   // one tick reads the list, the next shows it
    ASSERT_EQ(List().GetItemCount(), 3);
    const char* expected[3][3] = {{"1. NEW.DAT", "2KB", "2024-02-03 04:05"},
                                  {"2. OLD.DAT", "1KB", "2019-05-06 07:08"},
                                  {"3. ZERO.DAT", "1KB", "1980-00-00 00:00"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_STREQ(List().GetItemText(row, col), expected[row][col]) << row << "," << col;
    EXPECT_EQ(List().GetItemData(0), m_sim->Files()[1].index);
    EXPECT_STREQ(Status(), "3 files, 2 KB");
}

TEST_F(FilePage, StalledListingShowsNoRows) {
    m_sim->AddFile("A.DAT", std::vector<BYTE>(2048, 0), Packed(2020, 1, 1, 0, 0));
    m_sim->AddFile("B.DAT", std::vector<BYTE>(1024, 0), Packed(2020, 1, 2, 0, 0));
    Open();
    ASSERT_EQ(m_page.LoadFileList(), 1);
    m_page.m_nFileNum = 3; // the controller announced a file it never delivers
    const DWORD before = GetTickCount();
    m_page.ReshowFileList();
    EXPECT_GT(GetTickCount() - before, 20000u);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_STREQ(Status(), "2 files, 3 KB");
    EXPECT_EQ(m_page.m_bReload, 0);
}

TEST_F(FilePage, QueuedJobsAreSentInOrderOnceTheDeviceIsFree) {
    Open();
    std::string first = Job("first.dat", 3000), second = Job("second.dat", 100);
    m_cnnt.m_bBusy = 1;
    m_page.TransDataToDst(first.data(), const_cast<char*>("FIRST.DAT"), 0, 0, 1, 0, 0);
    m_page.TransDataToDst(second.data(), const_cast<char*>("SECOND.DAT"), 0, 0, 1, 0, 0);
    winport::PumpFor(1500);
    EXPECT_TRUE(m_sim->Files().empty());
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 2);
    m_cnnt.m_bBusy = 0;
    ASSERT_TRUE(TickUntil([&] { return m_sim->Files().size() == 2; }));
    EXPECT_EQ(SimNames(), (std::vector<std::string>{"FIRST.DAT", "SECOND.DAT"}));
    EXPECT_LT(m_sim->Files()[0].index, m_sim->Files()[1].index);
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
}

TEST_F(FilePage, RefusedTransferStaysQueued) {
    Open();
    const std::string later = WinPath("later.dat"); // not written yet: the connection refuses it
    m_page.TransDataToDst(const_cast<char*>(later.c_str()), const_cast<char*>("LATER.DAT"), 0, 0, 1, 0, 0);
    winport::PumpFor(1000);
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 1);
    EXPECT_EQ(m_page.m_bPending, 1);
    Job("later.dat", 10);
    ASSERT_TRUE(TickUntil([&] { return m_sim->Files().size() == 1; }));
    EXPECT_EQ(SimNames(), (std::vector<std::string>{"LATER.DAT"}));
}

// A drive refuses a job under its device file's name for good: the page drops that job (its file
// stays), shows the failure, and the job behind it goes.
TEST_F(FilePage, ADriveJobNamedLikeTheDeviceFileLeavesTheQueue) {
    std::filesystem::create_directory(m_native + "/card");
    const std::string device = std::string("\x0A\x1B\x2C\x3D", 4) + std::string(60, '\0');
    std::ofstream(m_native + "/card/0A1B2C3D.vrg", std::ios::binary) << device;
    m_cnnt.CloseUSBDevice();
    m_cnnt.SetCurrentPortType(DEV_PORT_DRIVE);
    m_cnnt.SetNewDeviceName(WinPath("card/0A1B2C3D.vrg").c_str(), 0);
    ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
    Open();
    std::string bad = Job("bad.dat", 50), good = Job("good.dat", 60);
    m_page.TransDataToDst(bad.data(), const_cast<char*>("0A1B2C3D.VRG"), 0, 0, 1, 0, 0);
    m_page.TransDataToDst(good.data(), const_cast<char*>("GOOD.DAT"), 0, 0, 1, 0, 0);
    ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(m_native + "/card/GOOD.DAT"); }));
    ASSERT_TRUE(TickUntil([&] { return m_page.m_arySrc.GetSize() == 0 && m_cnnt.IsJobSendFinish(); }));
    std::ifstream in(m_native + "/card/0A1B2C3D.vrg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), device);
    EXPECT_TRUE(std::filesystem::exists(m_native + "/bad.dat"));
}

// On a USB controller and on a drive an upload replaces a job of the same name (in any case) only after
// Yes to a question naming both, asked on the disk's list read just then: No leaves the old job byte for
// byte (and drops the job from the queue, its file kept), Yes replaces it, a new name goes without a
// question. A job to run at once asks the same before anything is sent or started.
TEST_F(FilePage, AnUploadReplacesAJobOnlyAfterYesToAQuestionNamingBoth) {
    const std::vector<BYTE> old(5000, 'o');
    for (const int port : {DEV_PORT_USB, DEV_PORT_DRIVE}) {
        SCOPED_TRACE(port);
        winport::user::Reset();
        std::filesystem::create_directory(m_native + "/card");
        const auto oldJob = [&] {
            if (port == DEV_PORT_USB)
                return m_sim->Files().at(0).data;
            std::ifstream in(m_native + "/card/A.DAT", std::ios::binary);
            return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
        };
        if (port == DEV_PORT_USB) {
            m_sim->AddFile("A.DAT", old, Packed(2020, 1, 2, 3, 4));
            Open();
        } else {
            std::ofstream(m_native + "/card/0A1B2C3D.vrg", std::ios::binary)
                << std::string("\x0A\x1B\x2C\x3D", 4) + std::string(60, '\0');
            std::ofstream(m_native + "/card/A.DAT", std::ios::binary) << std::string(old.begin(), old.end());
            m_cnnt.CloseUSBDevice();
            m_cnnt.SetCurrentPortType(DEV_PORT_DRIVE);
            m_cnnt.SetNewDeviceName(WinPath("card/0A1B2C3D.vrg").c_str(), 0);
            ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        }
        std::string job = Job("a.dat", 300);
        for (const char* name : {"A.DAT", "a.dat"}) {
            winport::user::ClearMessageBoxes();
            winport::user::AnswerNextMessageBox(IDNO);
            m_page.TransDataToDst(job.data(), const_cast<char*>(name), 0, 0, 1, 0, 0);
            ASSERT_TRUE(TickUntil([&] { return m_page.m_arySrc.GetSize() == 0; }));
            const auto boxes = winport::user::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(std::string("The controller stores the job a.dat as ") + name +
                                         ".\r\n\r\nThe job A.DAT now on the controller (5000 bytes, "),
                      std::string::npos)
                << boxes[0].text;
            if (port == DEV_PORT_USB) {
                EXPECT_NE(boxes[0].text.find("(5000 bytes, 2020-01-02 03:04) will be replaced."),
                          std::string::npos);
            }
            EXPECT_EQ(std::string(Status()), "a.dat was not sent: the controller keeps its job A.DAT");
            winport::PumpFor(1000);
            EXPECT_EQ(oldJob(), old);
            EXPECT_TRUE(std::filesystem::exists(m_native + "/a.dat"));
        }
        // To run at once: asked before anything is sent or started.
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDNO);
        m_page.TransDataToDst(job.data(), const_cast<char*>("A.DAT"), 1, 0, 1, 1, 0);
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_EQ(m_cnnt.IsJobSendFinish(), 1);
        EXPECT_EQ(m_sim->WorkState(), 0);
        EXPECT_EQ(oldJob(), old);

        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        m_page.TransDataToDst(job.data(), const_cast<char*>("A.DAT"), 0, 0, 1, 0, 0);
        ASSERT_TRUE(TickUntil([&] { return oldJob().size() == 300; }));
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_EQ(oldJob(), std::vector<BYTE>(300, 'J'));

        winport::user::ClearMessageBoxes();
        m_page.TransDataToDst(job.data(), const_cast<char*>("B.DAT"), 0, 0, 1, 0, 0);
        ASSERT_TRUE(TickUntil([&] {
            return port == DEV_PORT_USB ? m_sim->Files().size() == 2
                                        : std::filesystem::exists(m_native + "/card/B.DAT");
        }));
        ASSERT_TRUE(TickUntil([&] { return m_cnnt.IsJobSendFinish() == 1; }));
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
    }
}

// A page that was never shown cannot ask: a job to run at once that would replace one is not sent.
TEST_F(FilePage, WithoutThePageNobodyIsAskedAndNothingIsReplaced) {
    m_sim->AddFile("A.DAT", std::vector<BYTE>(50, 'o'), 0);
    CPageFileman hidden;
    hidden.SetActiveUSBCnnt(&m_cnnt);
    std::string job = Job("a.dat", 300);
    hidden.TransDataToDst(job.data(), const_cast<char*>("a.dat"), 1, 0, 1, 1, 0);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(m_cnnt.IsJobSendFinish(), 1);
    winport::PumpFor(1000);
    ASSERT_EQ(m_sim->Files().size(), 1u);
    EXPECT_EQ(m_sim->Files()[0].data, std::vector<BYTE>(50, 'o'));
    EXPECT_EQ(m_sim->WorkState(), 0);
}

TEST_F(FilePage, JobWithoutLinkIsReportedAndDeleted) {
    Open();
    std::string job = Job("orphan.dat", 10);
    m_cnnt.m_bLinked = 0;
    m_page.TransDataToDst(job.data(), const_cast<char*>("ORPHAN.DAT"), 0, 0, 1, 0, 0);
    m_cnnt.m_bLinked = 1;
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "No controller is connected");
    EXPECT_FALSE(std::filesystem::exists(m_native + "/orphan.dat"));
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
}

// On a USB controller and on a drive a name goes whole only up to what the file entry holds (15 bytes),
// which the listing and the delete carry too: longer ones (16, 62, 63, 124) are refused with the limit
// before a byte goes, on the file page's send and on the design program's hand-over; names of blanks,
// dots and double-byte characters within it are sent, listed and deleted, and every job sent is
// deleted again.
class FilePageNames : public FilePage {
protected:
    void SendsAndDeletes(bool drive) {
        const auto sized = [](size_t length) { return std::string(length - 4, 'n') + ".DAT"; };
        const std::string wide = winport::Utf8ToAcpString("作业 1.v2.dat"); // 13 bytes
        const std::vector<std::string> fitting = {sized(15), "A B.C.DAT", wide};
        if (drive) {
            std::filesystem::create_directory(m_native + "/card");
            const std::string device = std::string("\x0A\x1B\x2C\x3D", 4) + std::string(60, '\0');
            std::ofstream(m_native + "/card/0A1B2C3D.vrg", std::ios::binary) << device;
            m_cnnt.CloseUSBDevice();
            m_cnnt.SetCurrentPortType(DEV_PORT_DRIVE);
            m_cnnt.SetNewDeviceName(WinPath("card/0A1B2C3D.vrg").c_str(), 0);
            ASSERT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
        }
        Open();
        const auto stored = [&](const std::string& name) {
            if (drive) // the drive's folder holds its names in UTF-8
                return std::filesystem::exists(m_native + "/card/" + winport::AcpToUtf8(name));
            const std::vector<std::string> names = SimNames();
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        winport::user::FileDialogAnswer answer;
        for (const std::string& name : {sized(16), sized(62), sized(63), sized(124)}) {
            SCOPED_TRACE(name.size());
            for (const bool handed : {false, true}) {
                winport::user::ClearMessageBoxes();
                std::string path = Job(name, 40);
                if (handed) {
                    m_page.TransDataToDst(path.data(), const_cast<char*>(name.c_str()), 0, 0, 1, 0, 0);
                } else {
                    answer.paths = {path};
                    winport::user::AnswerNextFileDialog(answer);
                    winport::user::Click(&m_page, IDC_FILE_TRANSFER);
                }
                EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
                ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
                EXPECT_NE(winport::user::MessageBoxes()[0].text.find("at most 15 characters."), std::string::npos)
                    << winport::user::MessageBoxes()[0].text;
                winport::PumpFor(1000);
                EXPECT_FALSE(stored(name));
            }
        }
        for (const std::string& name : fitting) {
            std::string path = Job("job" + std::to_string(name.size()), 40);
            m_page.TransDataToDst(path.data(), const_cast<char*>(name.c_str()), 0, 0, 1, 0, 0);
            ASSERT_TRUE(TickUntil([&] { return stored(name) && m_page.m_arySrc.GetSize() == 0; })) << name;
            ASSERT_TRUE(TickUntil([&] { return m_cnnt.IsJobSendFinish() == 1; }));
        }
        ASSERT_EQ(m_page.LoadFileList(), 1);
        m_page.ReshowFileList();
        ASSERT_EQ(List().GetItemCount(), (int)fitting.size());
        for (int row = 0; row < List().GetItemCount(); ++row)
            List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(&m_page, IDC_FILE_DELETE);
        for (const std::string& name : fitting)
            EXPECT_TRUE(TickUntil([&] { return !stored(name); })) << name;
    }
};

TEST_F(FilePageNames, OnAUsbControllerANameLongerThanTheFileEntryIsRefusedAndEveryJobSentIsDeleted) {
    SendsAndDeletes(false);
}

TEST_F(FilePageNames, OnADriveANameLongerThanTheFileEntryIsRefusedAndEveryJobSentIsDeleted) {
    SendsAndDeletes(true);
}

TEST_F(FilePage, DeleteRemovesEverySelectedFile) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
        m_sim->AddFile(name, std::vector<BYTE>(10, 0), Packed(2020, 1, 1, 0, 0));
    Open();
    ASSERT_EQ(m_page.LoadFileList(), 1);
    m_page.ReshowFileList();
    ASSERT_EQ(List().GetItemCount(), 3);
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    winport::user::AnswerNextMessageBox(IDNO);
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    EXPECT_EQ(m_sim->Files().size(), 3u);
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    EXPECT_EQ(SimNames(), (std::vector<std::string>{"B.DAT"}));
    EXPECT_EQ(m_page.m_bReload, 1);
}

} // namespace

namespace {

// A file the device does not delete is told with its name, its row stays, and the others go.
TEST_F(FilePage, AFileTheDeviceDoesNotDeleteIsTold) {
    for (const char* name : {"A.DAT", "B.DAT"})
        m_sim->AddFile(name, std::vector<BYTE>(10, 0), Packed(2020, 1, 1, 0, 0));
    Open();
    ASSERT_EQ(m_page.LoadFileList(), 1);
    m_page.ReshowFileList();
    ASSERT_EQ(List().GetItemCount(), 2);
    const std::string gone = std::string(List().GetItemText(0, 0)).substr(3);
    const std::string kept = std::string(List().GetItemText(1, 0)).substr(3);
    List().SetItemData(1, 999); // no file of the device has this index
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    EXPECT_EQ(SimNames(), std::vector<std::string>{kept});
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kept + " was not deleted: the controller did not take the request.");
    EXPECT_NE(gone, kept);
}

// A pause the device takes is not told; one it refuses (no job runs) is told with the reason.
TEST_F(FilePage, APauseTheDeviceRefusesIsTold) {
    Open();
    winport::user::ClearMessageBoxes();
    m_sim->SetWorkState(1);
    winport::user::Click(&m_page, IDC_FILE_PAUSE);
    EXPECT_EQ(m_sim->WorkState(), 2);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    m_sim->SetWorkState(0);
    winport::user::Click(&m_page, IDC_FILE_PAUSE);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The running job was not paused: the controller did not take the request.");
}

} // namespace

namespace {

// Pause names the job of the row the user sees chosen: a mark left on a row no longer selected, or a list
// read again (a newer job now listed before the chosen one, the rows all new), names none (0xFFFF) rather
// than the job that happens to stand at the mark's place.
TEST_F(FilePage, PauseNamesTheJobOfTheRowShownChosenOrNone) {
    m_sim->AddFile("OLD.DAT", std::vector<BYTE>(1, 0), Packed(2019, 5, 6, 7, 8));
    m_sim->AddFile("MID.DAT", std::vector<BYTE>(1, 0), Packed(2021, 5, 6, 7, 8));
    Open();
    m_page.SetMachineType(1);
    winport::PumpFor(1000);
    ASSERT_EQ(List().GetItemCount(), 2);
    const auto pause = [&] {
        m_sim->SetWorkState(1);
        winport::user::Click(&m_page, IDC_FILE_PAUSE);
        return m_sim->PausedIndex();
    };

    // MID chosen; a newer job comes before it and the list is read again.
    winport::user::ClickListItem(List().GetSafeHwnd(), 0);
    m_sim->AddFile("NEW.DAT", std::vector<BYTE>(1, 0), Packed(2024, 5, 6, 7, 8));
    m_page.SetMachineType(1);
    winport::PumpFor(1000);
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(List().GetSelectedCount(), 0u) << "the rows read again: the choice is visibly gone";
    bool asked = false;
    winport::user::OnNextModal<CDlgStartWork>([&](CDlgStartWork& d) {
        asked = true;
        d.EndDialog(IDOK);
    });
    winport::user::Click(&m_page, IDC_FILE_START);
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_sim->StartedIndex(), -1);
    EXPECT_EQ(pause(), 0xFFFF);

    const DWORD oldIndex = static_cast<DWORD>(List().GetItemData(2));
    winport::user::ClickListItem(List().GetSafeHwnd(), 2);
    EXPECT_EQ(pause(), oldIndex) << "the chosen row's job";
    List().SetItemState(2, 0, LVIS_SELECTED);
    ASSERT_EQ(List().GetSelectionMark(), 2);
    EXPECT_EQ(pause(), 0xFFFF) << "the mark stays on a row the user no longer sees chosen";
    winport::user::Reset();
}

} // namespace

namespace {

// Start and Delete fix the chosen row's file by the number the controller's own listing gave it, when
// pressed. While the start dialog or "Delete the selected files?" is open the timer reads the list again
// (the page's messages come in as the dialog's or box's loop lets them): another panel deleted the newest
// file (the rows move up), a newer file came (they move down), or the chosen file itself went. The
// controller is asked to start or delete the chosen file, or, where it is gone, refuses and the user is
// told which file; no other file is ever started or deleted.
TEST_F(FilePage, ACommandActsOnTheFileChosenWhenItWasGiven) {
    enum class During { Nothing, NewestGone, NewerCame, ChosenGone };
    const struct {
        const char* what;
        During during;
        bool acted;
    } rounds[] = {
        {"nothing changes", During::Nothing, true},
        {"rows move up: another panel deleted NEW.DAT", During::NewestGone, true},
        {"rows move down: a newer file came", During::NewerCame, true},
        {"another panel deleted MID.DAT", During::ChosenGone, false},
    };
    Open();
    const auto remove = [&](const std::string& name) {
        for (const usbdevsim::SimUsbFile& file : m_sim->Files())
            if (file.name == name) {
                USB_FILE_RECORD record{};
                record.index = file.index;
                m_sim->Control(USB_REQ_FILE_DELETE, &record, sizeof record, nullptr, 0);
            }
    };
    const auto indexOf = [&](const std::string& name) {
        for (const usbdevsim::SimUsbFile& file : m_sim->Files())
            if (file.name == name)
                return static_cast<long long>(file.index);
        return -1LL;
    };
    const auto reread = [&] {
        m_page.SetMachineType(1); // asks for a reload: one tick reads the list, the next shows it
        winport::PumpFor(1000);
    };
    for (const bool start : {false, true}) {
        for (const auto& round : rounds) {
            SCOPED_TRACE(std::string(start ? "Start, " : "Delete, ") + round.what);
            for (const std::string& name : SimNames())
                remove(name);
            m_sim->AddFile("OLD.DAT", std::vector<BYTE>(1, 0), Packed(2019, 5, 6, 7, 8));
            m_sim->AddFile("MID.DAT", std::vector<BYTE>(1, 0), Packed(2021, 5, 6, 7, 8));
            m_sim->AddFile("NEW.DAT", std::vector<BYTE>(1, 0), Packed(2024, 5, 6, 7, 8));
            m_sim->SetWorkState(0);
            reread();
            ASSERT_EQ(List().GetItemCount(), 3);
            ASSERT_STREQ(List().GetItemText(1, 0), "2. MID.DAT");
            winport::user::ClickListItem(List().GetSafeHwnd(), 1);
            const long long chosen = indexOf("MID.DAT");
            const int startedBefore = m_sim->StartedIndex();
            std::vector<std::string> expected = SimNames();
            winport::user::ClearMessageBoxes();
            const auto happen = [&] {
                switch (round.during) {
                case During::NewestGone:
                    remove("NEW.DAT");
                    break;
                case During::NewerCame:
                    m_sim->AddFile("NEWER.DAT", std::vector<BYTE>(1, 0), Packed(2025, 5, 6, 7, 8));
                    break;
                case During::ChosenGone:
                    remove("MID.DAT");
                    break;
                case During::Nothing:
                    break;
                }
                expected = SimNames();
                reread();
                ASSERT_EQ(List().GetItemCount(), static_cast<int>(expected.size()));
            };
            StartOrDeleteWhile(m_page, start, happen);
            if (round.acted && !start)
                expected.erase(std::find(expected.begin(), expected.end(), "MID.DAT"));
            EXPECT_EQ(SimNames(), expected);
            EXPECT_EQ(m_sim->StartedIndex(), round.acted && start ? chosen : startedBefore);
            std::vector<std::string> told;
            if (!start)
                told.push_back("Delete the selected files?\r\n\r\nMID.DAT");
            if (!round.acted)
                told.push_back(std::string("MID.DAT was not ") + (start ? "started" : "deleted") +
                               ": the controller did not take the request.");
            std::vector<std::string> boxes;
            for (const auto& box : winport::user::MessageBoxes())
                boxes.push_back(box.text);
            EXPECT_EQ(boxes, told);
            m_sim->SetWorkState(0);
            m_cnnt.m_nWorkState = DEV_WORK_IDLE;
            winport::PumpFor(1000);
            winport::user::Reset();
        }
    }
}

} // namespace
