// The remote-jobs page against the simulated controller on loopback, with the fake clock: the list of the
// controller's files, sending (with the failures a send can meet and a converted job that comes during a
// send), deleting, starting and stopping. The test plays the tray dialog: it forwards the connector's
// file-list notification as update code 207 and sets the station's state words.
#include "remotejobdlg.h"

#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "netcnconnector_sink.h"
#include "simlink.h"
#include "traymenudlg.h"
#include "traymenupages.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using netcncsim::SimFile;
using simlink::WaitFor;

// The station log: the lines posted to the window at index 0.
class LogSink : public CWnd {
public:
    LogSink() { CreateEx(0, nullptr, "log", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0); }
    ~LogSink() override {
        winport::PumpUntilIdle();
        if (m_hWnd)
            DestroyWindow();
    }
    int Count(const std::string& text) {
        winport::PumpUntilIdle();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= text.size() &&
                   line.compare(line.size() - text.size(), text.size(), text) == 0;
        }));
    }
    // The texts the page posted to the tray dialog with code.
    std::vector<std::string> Updates(UINT code) {
        winport::PumpUntilIdle();
        std::vector<std::string> texts;
        for (const auto& [c, text] : updates)
            if (c == code)
                texts.push_back(text);
        return texts;
    }
    std::vector<std::string> lines;
    std::vector<std::pair<UINT, std::string>> updates;

protected:
    LRESULT OnLogText(WPARAM, LPARAM lParam) {
        lines.emplace_back(static_cast<const char*>(TakePostedText(lParam)));
        return 0;
    }
    LRESULT OnUpdateParam(WPARAM code, LPARAM lParam) {
        updates.emplace_back(UINT(code), static_cast<const char*>(TakePostedText(lParam)));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LogSink, CWnd)
ON_MESSAGE(UM_CNC_LOG_TEXT, &LogSink::OnLogText)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &LogSink::OnUpdateParam)
END_MESSAGE_MAP()

// The page, counting the cell texts its list reports written.
class CountingRemoteJobDlg : public CRemoteJobDlg {
public:
    using CRemoteJobDlg::CRemoteJobDlg;
    int cellWrites = 0;

protected:
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
        if ((reinterpret_cast<NMLISTVIEW*>(pNMHDR)->uChanged & LVIF_TEXT) != 0)
            ++cellWrites;
        CRemoteJobDlg::OnListItemChanged(pNMHDR, pResult);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingRemoteJobDlg, CRemoteJobDlg)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_REMOTE_JOB_LIST, &CountingRemoteJobDlg::OnItemChanged)
END_MESSAGE_MAP()

constexpr DWORD kJob1Time = 0x42B47064; // 2013-05-20 14:03:08

class RemoteJobs : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        g_Language = 1;
        ClearLinkStateWords();
        InterlockedExchange(&g_MachineOnline, 1);
        g_ConvertedJobReady = 0;
        g_ConvertedJobPath.Empty();
        ClearStationWindows();
        PageWindowCount = 1;
        RegisterStationWindow(0, &log);
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
        page = new CountingRemoteJobDlg(&connector);
        ASSERT_TRUE(page->Create(IDD_REMOTE_JOB, &host));
        RegisterStationWindow(1, page);
    }
    void TearDown() override {
        sink.fileListPage = nullptr;
        if (page)
            page->DestroyWindow(); // deletes itself
        host.DestroyWindow();
        ClearStationWindows();
        PageWindowCount = 0;
        ClearLinkStateWords();
        g_ConvertedJobReady = 0;
        g_ConvertedJobPath.Empty();
        winport::user::Reset();
    }

    // One tick of the page's timer. Datagrams travel in real time: while a request or a transfer is under
    // way, ticks come at most kPace times as fast as real time, so that an answer a busy machine delivers
    // late is late by its real delay and not by a time-out the test ran through in a moment.
    void Tick() {
        if (connector.IsBulkActive() != 0 || connector.GetFileState() > 0)
            std::this_thread::sleep_until(lastTick + std::chrono::milliseconds(kRemoteJobTimerMs / kPace));
        clock.Advance(kRemoteJobTimerMs);
        lastTick = std::chrono::steady_clock::now();
        winport::PumpUntilIdle();
    }
    static constexpr UINT kPace = 10;
    std::chrono::steady_clock::time_point lastTick = std::chrono::steady_clock::now();
    // Ticks until the page's send is over.
    bool TickUntilSent() {
        return WaitFor([&] {
            Tick();
            return page->transferRunning == 0;
        });
    }
    // Hands the end of every request of the page to it as the tray dialog does, until none is left.
    void SettlePage() {
        ASSERT_TRUE(WaitFor([&] {
            if (connector.IsBulkActive() == 0)
                page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
            return page->requestId == 0 && page->queued.empty();
        }));
    }
    // Asks for the list as the buttons do and hands it to the page as the tray dialog does.
    void RetrieveList() {
        winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
        SettlePage();
    }
    // Presses Send Job. Before a send the page asks for the drive's list; the test hands it over as the
    // tray dialog does, after beforeTheList (which may hold the controller for the transfer to come).
    void PressSend(const std::function<void()>& beforeTheList = {}) {
        winport::user::Click(page, IDC_REMOTE_SEND_JOB);
        HandOverList(beforeTheList);
    }
    // Hands the lists that ended to the page until the send waiting for the drive's list has it;
    // beforeTheList runs just before the list the send waits for is handed over.
    void HandOverList(std::function<void()> beforeTheList = {}) {
        ASSERT_TRUE(WaitFor([&] {
            if (page->waitingPath.IsEmpty())
                return true;
            if (page->requestId != 0 && connector.IsBulkActive() == 0) {
                if (beforeTheList && page->running.serial >= page->waitingSerial) {
                    beforeTheList();
                    beforeTheList = nullptr;
                }
                page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
            }
            return page->waitingPath.IsEmpty() != FALSE;
        }));
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < 3; ++c)
            cells.emplace_back(static_cast<LPCTSTR>(page->list.GetItemText(row, c)));
        return cells;
    }
    void Select(int row) { page->list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    std::string Text(int id) {
        CString text;
        page->GetDlgItemText(id, text);
        return static_cast<LPCTSTR>(text);
    }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    void ChooseFile(const std::string& path) {
        winport::user::FileDialogAnswer answer;
        answer.paths = {path};
        winport::user::AnswerNextFileDialog(answer);
    }
    // The tray dialog's command after a finished conversion; the list the page asks for is handed over.
    void PostConvertedJob(const std::string& path) {
        g_ConvertedJobPath = path.c_str();
        g_ConvertedJobReady = 1;
        page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_SEND_JOB, BN_CLICKED), 0);
        winport::PumpUntilIdle();
        HandOverList();
    }
    size_t OpenDialogs() {
        const auto dialogs = winport::user::CommonDialogs();
        return static_cast<size_t>(
            std::count_if(dialogs.begin(), dialogs.end(), [](const auto& d) { return d.kind == "open"; }));
    }

    winport::FakeClock clock{100000};
    LogSink log;
    NotifySink sink;
    CNetCNConnector connector;
    simlink::Link link{connector};
    CWnd host;
    CountingRemoteJobDlg* page = nullptr;
};

TEST(RemoteJobText, ShortNamesLinesAndStartTexts) {
    struct NameCase {
        const char* path;
        const char* name;
    } names[] = {
        {"C:\\jobs\\VeryLongName.dat", "VeryLong"},
        {"D:\\jobs\\abc", "abc"},
        {"C:\\jobs\\part.dat", "part"},
        {"/tmp/x.y/job.v2.dat", "job.v2"},
        {"C:name", "name"},
        {"C:\\a\\1234567\xB0\xA1.dat", "1234567~"}, // byte 8 opens a double-byte character
        {"C:\\a\\123456\xB0\xA1x.dat", "123456\xB0\xA1"},
        {"", ""},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(ControllerShortName(c.path), CString(c.name)) << c.path;
    EXPECT_EQ(ControllerStoredName("C:\\jobs\\job[1].dat"), CString("job(1).dat"));
    EXPECT_EQ(ControllerStoredName("C:\\jobs\\a]b[c.txt"), CString("a)b(c.dat"));
    // Numbered names for a converted job whose stored name is taken: within the drive's eight bytes, never
    // half a double-byte character.
    struct NumberCase {
        const char* stored;
        int n;
        const char* name;
    } numbers[] = {
        {"front pa.dat", 1, "front ~1.dat"},
        {"front pa.dat", 12, "front~12.dat"},
        {"R1.dat", 3, "R1~3.dat"},
        {"12345\xB0\xA1~.dat", 1, "12345~1.dat"}, // byte 6 would open a double-byte character
        {"1234\xB0\xA1xy.dat", 1, "1234\xB0\xA1~1.dat"},
    };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(NumberedStoredName(c.stored, c.n), CString(c.name)) << c.stored << " " << c.n;

    EXPECT_EQ(FileListLine("JOB1.DAT", 20480, kJob1Time), CString("JOB1.DAT,20480,2013-05-20  14:03:08"));
    struct SplitCase {
        const char* line;
        bool ok;
        const char *name, *size, *date;
    } splits[] = {
        {"JOB1.DAT,20480,2013-05-20  14:03:08", true, "JOB1.DAT", "20480", "2013-05-20  14:03:08"},
        {"a,b.dat,7,2013-05-20  14:03:08", true, "a,b.dat", "7", "2013-05-20  14:03:08"},
        {"JOB1.DAT,20480", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const SplitCase& c : splits) {
        CString name, size, date;
        ASSERT_EQ(SplitFileListLine(c.line, name, size, date), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(name, CString(c.name));
            EXPECT_EQ(size, CString(c.size));
            EXPECT_EQ(date, CString(c.date));
        }
    }

    char text[kStartCommandBufferBytes];
    ASSERT_TRUE(BuildStartCommand(3, 'S', "JOB1.DAT", text));
    EXPECT_STREQ(text, "3 S:/JOB1.DAT");
    const std::string fits(kStartCommandBufferBytes - 1 - 5, 'n'); // "0 S:/" and the name: 127 characters
    ASSERT_TRUE(BuildStartCommand(0, 'U', fits.c_str(), text));
    EXPECT_EQ(std::string(text), "0 U:/" + fits);
    EXPECT_FALSE(BuildStartCommand(0, 'U', (fits + "n").c_str(), text));
    EXPECT_STREQ(text, "");
}

TEST_F(RemoteJobs, ListsTheChosenDrive) {
    link.sim.SetFiles({{"JOB1.DAT", 20480, kJob1Time}, {"B,2.DAT", 7, 0}});
    ASSERT_TRUE(link.Connect(&sink));
    EXPECT_EQ(page->caption, CString("Job Manager"));
    EXPECT_EQ(page->list.GetItemCount(), 0);
    EXPECT_EQ(page->drive, 'S');
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_REMOTE_DRIVE_SD), BST_CHECKED);

    winport::user::Click(page, IDC_REMOTE_DRIVE_UFLASH);
    EXPECT_EQ(page->drive, 'U');
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_REMOTE_DRIVE_UFLASH), BST_CHECKED);
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_REMOTE_DRIVE_SD), BST_UNCHECKED);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) == 1; }));
    EXPECT_EQ(link.sim.LastBulkText(), "U,*.*");
    page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
    ASSERT_EQ(page->list.GetItemCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"JOB1.DAT", "20480", "2013-05-20  14:03:08"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"B,2.DAT", "7", "1980-00-00  00:00:00"}));
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: 2");

    // The same list again writes no cell and leaves the widths alone.
    page->list.SetColumnWidth(0, 7);
    page->cellWrites = 0;
    page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
    EXPECT_EQ(page->cellWrites, 0);
    EXPECT_EQ(page->list.GetColumnWidth(0), 7);

    // The link closing empties the list; Retrieve List without a link only empties it.
    page->SendMessage(UM_CNC_UPDATE_PARAM, 202, 0);
    EXPECT_EQ(page->list.GetItemCount(), 0);
    EXPECT_EQ(page->fileLines.GetSize(), 0);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
    connector.Stop();
    const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    EXPECT_EQ(page->list.GetItemCount(), 0);
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);
}

TEST_F(RemoteJobs, RefreshFollowsTheLinesAndWarnsFromFiftyRows) {
    struct Case {
        int lines;
        bool warned;
    } cases[] = {{49, false}, {50, true}, {51, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        winport::user::ClearMessageBoxes();
        page->fileLines.RemoveAll();
        page->fileLines.Add("no second comma,1");
        for (int i = 0; i < c.lines; ++i) {
            CString line;
            line.Format("F%02d.DAT,%d,2013-05-20  14:03:08", i, i);
            page->fileLines.Add(line);
        }
        page->RefreshList();
        EXPECT_EQ(page->list.GetItemCount(), c.lines);
        EXPECT_EQ(Row(0)[0], "F00.DAT") << "the line without two commas uses no row";
        EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: " + std::to_string(c.lines));
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(boxes[0].text.substr(0, 29), "More than 50 files in device ");
        }
    }
}

TEST_F(RemoteJobs, SendsAFileAndAsksForTheListAgain) {
    const std::string local = link.folder.Write("jobs/VeryLongName.dat", 1000000);
    ASSERT_TRUE(link.Connect(&sink));
    ChooseFile(local);
    PressSend();
    EXPECT_EQ(OpenDialogs(), 1u) << "no conversion finished: the file dialog";
    ASSERT_EQ(page->transferRunning, 1);
    int low = -1, high = -1;
    page->progress.GetRange(low, high);
    EXPECT_EQ(high, 1000000);
    const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    ASSERT_TRUE(TickUntilSent());
    EXPECT_EQ(log.Count("Job was sent successfully"), 1);
    EXPECT_EQ(log.Count("Failed to send job"), 0);
    EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', "VeryLong.dat")), simlink::ReadAll(local));
    ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_BLOCK_GET) > requests; }))
        << "the list is asked for again";
    EXPECT_NE(Text(IDC_REMOTE_SEND_RATE).find("B/s"), std::string::npos);

    // A cancelled file dialog sends nothing.
    winport::user::Click(page, IDC_REMOTE_SEND_JOB);
    EXPECT_EQ(page->transferRunning, 0);
    EXPECT_EQ(log.Count("Failed to sending"), 1);
}

// A chosen file whose name holds "," is the file the controller gets, also with a file of its first part
// beside it and also without one; a path holding "|" (the transfer text's separator) is refused with a
// message and nothing is sent.
TEST_F(RemoteJobs, TheChosenFileIsTheFileSentWhateverItsNameHolds) {
    ASSERT_TRUE(link.Connect(&sink));
    link.folder.Write("jobs/part", 300);
    struct Case {
        const char* name;
        size_t size;
        const char* stored; // the controller's name
    } const cases[] = {
        {"part,2.dat", 5000, "part,2.dat"},
        {"solo,3.dat", 4000, "solo,3.dat"},
        {"a,b,c", 3000, "a,b,c.dat"},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = link.folder.Write(std::string("jobs/") + c.name, c.size);
        ChooseFile(local);
        PressSend();
        ASSERT_EQ(page->transferRunning, 1);
        ASSERT_TRUE(TickUntilSent());
        EXPECT_EQ(log.Count("Job was sent successfully"), ++sent);
        EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', c.stored)), simlink::ReadAll(local));
    }
    EXPECT_EQ(log.Count("Failed to send job"), 0);

    for (const char* name : {"jobs/a|b.dat", "jo|bs/job.dat"}) {
        SCOPED_TRACE(name);
        const std::string local = link.folder.Write(name, 2000);
        winport::user::ClearMessageBoxes();
        ChooseFile(local);
        winport::user::Click(page, IDC_REMOTE_SEND_JOB);
        EXPECT_EQ(page->transferRunning, 0);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("cannot hold \"|\""), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(local), std::string::npos) << boxes[0].text;
        EXPECT_EQ(log.Count("Failed to sending"), 0);
    }
    EXPECT_EQ(log.Count("Job was sent successfully"), sent);
    EXPECT_FALSE(std::filesystem::exists(link.store.PathOf('S', "a|b.dat")));
}

// A file whose stored name holds "*" or "?" would be a job neither Start nor Delete can name: the send is
// refused and told before a byte goes (no list asked for, no open request at the controller).
TEST_F(RemoteJobs, ASendOfANameNoStartOrDeleteCanNameIsRefusedBeforeAByteGoes) {
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    for (const char* name : {"A?.DAT", "*.DAT", "?.dat", "jo*b"}) {
        SCOPED_TRACE(name);
        const std::string local = link.folder.Write(std::string("jobs/") + name, 500);
        link.sim.ClearCounts();
        winport::user::ClearMessageBoxes();
        ChooseFile(local);
        winport::user::Click(page, IDC_REMOTE_SEND_JOB);
        EXPECT_EQ(page->transferRunning, 0);
        EXPECT_TRUE(page->waitingPath.IsEmpty());
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("was not sent"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("neither start nor delete"), std::string::npos) << boxes[0].text;
        for (int i = 0; i < 20; ++i)
            Tick();
        EXPECT_EQ(link.sim.Received(FC_PACKET_FILE_OPEN), 0);
        EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), 0);
    }
    EXPECT_EQ(log.Count("Job was sent successfully"), 0);
}

TEST_F(RemoteJobs, AFailedUploadIsReportedAsAFailure) {
    ASSERT_TRUE(link.Connect(&sink));
    const std::string local = link.folder.Write("job.dat", 200000);
    enum Trouble { kRefusedOpen, kControllerError, kTimeOut };
    struct Case {
        const char* name;
        Trouble trouble;
    } cases[] = {
        {"the controller cannot open the file", kRefusedOpen},
        {"an error text of the controller", kControllerError},
        {"the controller goes silent (last: the link may end with it)", kTimeOut},
    };
    int failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trouble == kRefusedOpen)
            std::filesystem::remove_all(link.store.Root() + "S");
        ChooseFile(local);
        PressSend([&] {
            if (c.trouble != kRefusedOpen)
                link.sim.HoldSession(true);
        });
        const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
        ASSERT_EQ(page->transferRunning, 1);
        if (c.trouble == kControllerError) {
            link.sim.SendText(FC_PACKET_TYPE_ERR, "-7, FAILED: test");
            ASSERT_TRUE(WaitFor([&] { return connector.GetFileResult() < 0; }));
            link.sim.HoldSession(false);
            ASSERT_TRUE(link.ResendUntil(clock, [&] {
                winport::PumpUntilIdle();
                return page->transferRunning == 0;
            }));
        } else if (c.trouble == kTimeOut) {
            ASSERT_TRUE(WaitFor([&] {
                clock.Advance(FC_FILE_TIMEOUT_MS / 4);
                winport::PumpUntilIdle();
                return page->transferRunning == 0;
            }));
        } else {
            ASSERT_TRUE(TickUntilSent());
        }
        EXPECT_EQ(log.Count("Failed to send job"), ++failures);
        EXPECT_EQ(log.Count("Job was sent successfully"), 0);
        EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests) << "no list after a failure";
        link.sim.HoldSession(false);
        std::filesystem::create_directories(link.store.Root() + "S");
    }
}

TEST_F(RemoteJobs, AConvertedJobArrivingDuringASendWaitsForIt) {
    const std::string first = link.folder.Write("first.dat", 50000);
    const std::string converted = link.folder.Write("Jobs/conv/conv.dat", 60000);
    ASSERT_TRUE(link.Connect(&sink));
    ChooseFile(first);
    PressSend([&] { link.sim.HoldSession(true); });
    ASSERT_EQ(page->transferRunning, 1);

    PostConvertedJob(converted);
    EXPECT_EQ(page->transferRunning, 1) << "the running send goes on";
    EXPECT_EQ(g_ConvertedJobReady, 1) << "the converted job is not taken yet";
    EXPECT_TRUE(page->convertedJobWaiting);
    EXPECT_EQ(OpenDialogs(), 1u);

    link.sim.HoldSession(false);
    sink.fileListPage = page; // the converted job's list, asked for when the first send is done
    ASSERT_TRUE(link.ResendUntil(clock, [&] {
        winport::PumpUntilIdle();
        return log.Count("Job was sent successfully") == 2;
    }));
    EXPECT_EQ(g_ConvertedJobReady, 0);
    EXPECT_FALSE(page->convertedJobWaiting);
    EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', "first.dat")), simlink::ReadAll(first));
    EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', "conv.dat")), simlink::ReadAll(converted));
    EXPECT_EQ(log.Count("Failed to send job"), 0);
}

TEST_F(RemoteJobs, SendJobDuringASendCancelsItAndKeepsAWaitingConvertedJob) {
    const std::string first = link.folder.Write("first.dat", 50000);
    const std::string converted = link.folder.Write("conv.dat", 60000);
    ASSERT_TRUE(link.Connect(&sink));
    struct Case {
        const char* name;
        bool convertedWaits;
    } cases[] = {{"nothing waits: the file dialog comes and is not used", false},
                 {"a converted job waits: it stays and goes next", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(link.store.PathOf('S', "first.dat"));
        sink.fileListPage = nullptr;
        ChooseFile(first);
        PressSend([&] { link.sim.HoldSession(true); });
        ASSERT_EQ(page->transferRunning, 1);
        if (c.convertedWaits)
            PostConvertedJob(converted);
        const size_t dialogs = OpenDialogs();
        ChooseFile(converted); // offered to the file dialog, never sent from it
        winport::user::Click(page, IDC_REMOTE_SEND_JOB);
        EXPECT_EQ(page->transferRunning, 0) << "cancelled";
        EXPECT_EQ(OpenDialogs(), dialogs + (c.convertedWaits ? 0u : 1u));
        EXPECT_EQ(g_ConvertedJobReady, c.convertedWaits ? 1 : 0);
        link.sim.HoldSession(false);
        sink.fileListPage = page; // a waiting converted job asks for the list when it goes
        ASSERT_TRUE(link.ResendUntil(clock, [&] {
            winport::PumpUntilIdle();
            return connector.GetFileState() <= 0 && page->transferRunning == 0 &&
                   page->waitingPath.IsEmpty() && !page->convertedJobWaiting;
        }));
        EXPECT_FALSE(std::filesystem::exists(link.store.PathOf('S', "first.dat")));
        EXPECT_EQ(log.Count("Failed to send job"), 0) << "a cancel is not a failure";
        EXPECT_EQ(log.Count("Job was sent successfully"), c.convertedWaits ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(link.store.PathOf('S', "conv.dat")), c.convertedWaits);
        EXPECT_EQ(g_ConvertedJobReady, 0);
    }
}

TEST_F(RemoteJobs, DeletesOnlyTheSelectedJobAfterYes) {
    link.sim.SetFiles({{"JOB1.DAT", 20480, kJob1Time}, {"JOB2.DAT", 100, kJob1Time}});
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    ASSERT_EQ(page->list.GetItemCount(), 2);
    const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);

    // Nothing selected: no question, no request (the controller's default pattern names every file).
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);

    const int row = Row(0)[0] == "JOB2.DAT" ? 0 : 1;
    Select(row);
    EXPECT_EQ(page->selectedJob, CString("JOB2.DAT"));
    EXPECT_EQ(Text(IDC_REMOTE_JOB_NAME), "JOB2.DAT");
    // A refresh that rewrites another row's cells leaves the selected job as it is.
    page->fileLines.SetAt(1 - row, "OTHER.DAT,1,2013-05-20  14:03:08");
    page->RefreshList();
    EXPECT_EQ(page->selectedJob, CString("JOB2.DAT"));
    // Deselecting the row clears the choice.
    page->list.SetItemState(row, 0, LVIS_SELECTED);
    EXPECT_EQ(page->selectedJob, CString(""));
    EXPECT_EQ(Text(IDC_REMOTE_JOB_NAME), "");
    Select(row);

    winport::user::AnswerNextMessageBox(IDNO);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "Job S:JOB2.DAT will be deleted\r\n\r\nContinue?");
    EXPECT_EQ(winport::user::MessageBoxes()[0].type & (MB_YESNO | MB_ICONQUESTION),
              UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);

    sink.fileListPage = page; // the delete's end reaches the page as it does through the tray dialog
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    ASSERT_TRUE(WaitFor([&] { return link.sim.Files().size() == 1; }));
    EXPECT_EQ(link.sim.Files()[0].name, "JOB1.DAT");
    ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_BLOCK_GET) == requests + 2; }))
        << "the delete, then the list again";
    EXPECT_EQ(link.sim.LastBulkText(), "S,*.*");
}

// Delete and the list filter ask the controller with a text of at most 64 characters: "S," and 62 of
// the name or filter. A job at the limit is deleted from the controller's drive and nothing else; one past
// it or far past it (which the cut request once named as its 62-character neighbour, deleting that) is
// refused with a message giving the limit before the question, and no request goes out.
TEST_F(RemoteJobs, ADeleteNamesTheChosenJobWholeOrIsRefused) {
    link.sim.UseStore(&link.store);
    const std::string a62 = std::string(58, 'a') + ".dat", b69 = a62 + "n_2.dat";
    const std::string c63 = std::string(59, 'c') + ".dat", far = std::string(200, 'f') + ".dat";
    for (const std::string& name : {a62, b69, c63, far})
        std::ofstream(link.store.PathOf('S', name), std::ios::binary) << name;
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    ASSERT_EQ(page->list.GetItemCount(), 4);
    const auto rowOf = [&](const std::string& name) {
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            if (Row(r)[0] == name)
                return r;
        return -1;
    };
    for (const std::string& bad : {b69, c63, far}) {
        SCOPED_TRACE(bad.size());
        winport::user::ClearMessageBoxes();
        const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
        Select(rowOf(bad));
        winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "no question after the refusal";
        EXPECT_NE(boxes[0].text.find("S:" + bad + " is longer than 62 characters"), std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);
        page->list.SetItemState(rowOf(bad), 0, LVIS_SELECTED);
    }
    Select(rowOf(a62));
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "Job S:" + a62 + " will be deleted\r\n\r\nContinue?");
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(link.store.PathOf('S', a62)); }));
    for (const std::string& kept : {b69, c63, far})
        EXPECT_TRUE(std::filesystem::exists(link.store.PathOf('S', kept))) << kept.size();

    // The filter: at the limit it goes whole; one past is refused with its message.
    const std::string filter62(62, '*'), filter63(63, '*');
    // The filter's edit is not offered to the user; a filter it holds goes into the request.
    page->SetDlgItemText(IDC_REMOTE_FILTER, filter62.c_str());
    RetrieveList();
    // The list the delete asked for may be the one that came back first; the filter's request follows.
    EXPECT_TRUE(WaitFor([&] { return link.sim.LastBulkText() == "S," + filter62; }));
    winport::user::ClearMessageBoxes();
    page->SetDlgItemText(IDC_REMOTE_FILTER, filter63.c_str());
    const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("longer than 62 characters"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a request sent would have arrived
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);
}

// The station stores a chosen file under its eight-character short name, which every later step (list,
// start, delete) names whole: a file of 62, 63 or 124 characters, or with blanks, dots and double-byte
// characters, is sent, listed and deleted again (no job is left that no road can delete); the open
// request itself refuses a name longer than the delete carries.
TEST_F(RemoteJobs, EveryJobTheStationSendsIsOneItsDeleteCanName) {
    link.sim.UseStore(&link.store);
    ASSERT_TRUE(link.Connect(&sink));
    sink.fileListPage = page;
    const struct {
        std::string local; // UTF-8, as the folder keeps it
        std::string stored;
    } cases[] = {
        {std::string(58, 'a') + ".dat", "aaaaaaaa.dat"},
        {std::string(59, 'b') + ".dat", "bbbbbbbb.dat"},
        {std::string(120, 'c') + ".dat", "cccccccc.dat"},
        {"d e.f.g.dat", "d e.f.g.dat"},
        {"作业 一.dat", winport::Utf8ToAcpString("作业 一.dat")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string local = link.folder.Write("jobs/" + c.local, 700);
        ChooseFile(winport::Utf8ToAcpString(local)); // the station's paths are in its code page
        PressSend();
        ASSERT_EQ(page->transferRunning, 1);
        ASSERT_TRUE(TickUntilSent());
        ASSERT_EQ(simlink::ReadAll(link.store.PathOf('S', c.stored)), simlink::ReadAll(local));
        RetrieveList();
        int row = -1;
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            if (Row(r)[0] == c.stored)
                row = r;
        ASSERT_GE(row, 0) << "listed";
        Select(row);
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
        EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(link.store.PathOf('S', c.stored)); }));
        SettlePage();
        page->list.SetItemState(-1, 0, LVIS_SELECTED);
    }
    EXPECT_EQ(log.Count("Failed to send job"), 0);
}

// The drive keeps eight-character names, and brackets become parentheses: two chosen files can share a
// stored name, and a file can carry the name another file was stored under. Before every send the page
// reads the drive's list again. A job is replaced only after Yes to a question naming the file sent and
// the job replaced (its size and date); No sends nothing. Where the whole list shows the stored name free
// the send goes without a question, and a stored name other than the file's own goes to the log. A list
// of 50 jobs or more may leave jobs out, and one that never came says nothing: both ask "if there is one".
TEST_F(RemoteJobs, ASendReplacesAJobOnlyAfterYesToAQuestionNamingBoth) {
    link.sim.UseStore(&link.store);
    ASSERT_TRUE(link.Connect(&sink));
    const std::string panel1 = link.folder.Write("jobs/front panel 1.dat", 3000);
    const std::string panel2 = link.folder.Write("jobs/front panel 2.dat", 4000);
    const std::string bracket = link.folder.Write("jobs/job[1].dat", 5000);
    const std::string paren = link.folder.Write("jobs/job(1).dat", 6000);
    int sent = 0;
    // Sends a file; answer is the reply to a question (0: none may come). Returns the boxes shown.
    const auto send = [&](const std::string& path, int answer) {
        winport::user::ClearMessageBoxes();
        if (answer != 0)
            winport::user::AnswerNextMessageBox(answer);
        ChooseFile(path);
        PressSend();
        if (page->transferRunning) {
            EXPECT_TRUE(TickUntilSent());
            EXPECT_EQ(log.Count("Job was sent successfully"), ++sent);
        }
        return winport::user::MessageBoxes();
    };
    const auto stored = [&](const std::string& name) {
        return simlink::ReadAll(link.store.PathOf('S', name));
    };

    // Its own name but for the case of its letters (the drive ignores case), free: no question, no line.
    EXPECT_TRUE(send(link.folder.Write("jobs/UPPER.DAT", 2000), 0).empty());
    EXPECT_TRUE(std::filesystem::exists(link.store.PathOf('S', "UPPER.dat")));
    EXPECT_EQ(log.Count("is stored on the controller as S:UPPER.dat"), 0);

    // "job[1].dat" goes as "job(1).dat", free: no question, and the log shows the name it took.
    EXPECT_TRUE(send(bracket, 0).empty());
    EXPECT_EQ(stored("job(1).dat"), simlink::ReadAll(bracket));
    EXPECT_EQ(log.Count("Job job[1].dat is stored on the controller as S:job(1).dat"), 1);
    // "job(1).dat" is its own stored name, but that job is job[1]'s: the question names both.
    auto boxes = send(paren, IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("The controller stores the job job(1).dat as S:job(1).dat.\r\n\r\nThe job "
                                 "S:job(1).dat now on the controller (5000 bytes, "),
              0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(") will be replaced.\r\n\r\nSend it?"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(page->transferRunning, 0);
    EXPECT_EQ(stored("job(1).dat"), simlink::ReadAll(bracket)) << "No keeps job[1]";
    EXPECT_EQ(send(paren, IDYES).size(), 1u);
    EXPECT_EQ(stored("job(1).dat"), simlink::ReadAll(paren)) << "Yes replaces it, as asked";

    // Two files sharing a short name: the first goes (its name logged), the second asks, No keeps the first.
    EXPECT_TRUE(send(panel1, 0).empty());
    EXPECT_EQ(log.Count("Job front panel 1.dat is stored on the controller as S:front pa.dat"), 1);
    boxes = send(panel2, IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("The controller stores the job front panel 2.dat as S:front pa.dat.\r\n\r\n"
                                 "The job S:front pa.dat now on the controller (3000 bytes, "),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(stored("front pa.dat"), simlink::ReadAll(panel1));
    EXPECT_EQ(send(panel2, IDYES).size(), 1u);
    EXPECT_EQ(stored("front pa.dat"), simlink::ReadAll(panel2));

    // 50 jobs on the drive: the list may leave jobs out, so even a name it does not show asks, after the
    // page's warning; No sends nothing.
    for (int i = 0; i < 47; ++i)
        std::ofstream(link.store.PathOf('S', "fill" + std::to_string(i) + ".dat")) << i;
    // Lists asked for before (the one after each send) have all come.
    ASSERT_TRUE(WaitFor([&] {
        RetrieveList();
        return page->list.GetItemCount() == 50;
    }));
    const std::string fresh = link.folder.Write("jobs/fresh.dat", 700);
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDOK); // the warning
    winport::user::AnswerNextMessageBox(IDNO); // the question
    ChooseFile(fresh);
    PressSend();
    boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("More than 50 files"), std::string::npos);
    EXPECT_NE(
        boxes[1].text.find("The controller stores the job fresh.dat as S:fresh.dat.\r\n\r\nA job of that "
                           "name on the controller, if there is one, will be replaced. The drive holds "
                           "too many jobs to list them all."),
        std::string::npos)
        << boxes[1].text;
    EXPECT_FALSE(std::filesystem::exists(link.store.PathOf('S', "fresh.dat")));
    for (int i = 0; i < 47; ++i)
        std::filesystem::remove(link.store.PathOf('S', "fill" + std::to_string(i) + ".dat"));

    // A list that never comes (the controller leaves the request unanswered): after the wait, the same
    // question "if there is one".
    link.sim.Mute(FC_PACKET_TYPE_BLOCK_GET);
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDNO);
    ChooseFile(fresh);
    winport::user::Click(page, IDC_REMOTE_SEND_JOB);
    EXPECT_FALSE(page->waitingPath.IsEmpty());
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    clock.Advance(kSendListWaitMs);
    Tick();
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(
        winport::user::MessageBoxes()[0].text.find("if there is one, will be replaced. The drive's list "
                                                   "could not be read."),
        std::string::npos);
    EXPECT_EQ(page->transferRunning, 0);
    link.sim.Mute(FC_PACKET_TYPE_BLOCK_GET, false);
    // The list request the send gave up on still runs, resent while the controller stayed silent; it
    // ends at its next resend, answered now, or after its last, as the clock moves on.
    for (int step = 0; step < 2 * kCncBulkRetries && connector.IsBulkActive() != 0; ++step) {
        clock.Advance(kCncBulkTimeoutMs + 1);
        WaitFor([&] { return connector.IsBulkActive() == 0; }, std::chrono::seconds(5));
    }
    ASSERT_EQ(connector.IsBulkActive(), 0);

    // The drive holds exactly the jobs sent, each with the bytes the user chose last for its name.
    const auto drive = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(link.store.Root() + "S"))
            names.insert(entry.path().filename().string());
        return names;
    };
    EXPECT_EQ(drive(), (std::set<std::string>{"UPPER.dat", "job(1).dat", "front pa.dat"}));
    EXPECT_EQ(log.Count("Failed to send job"), 0);
    // Listed and deleted: only the chosen job goes.
    ASSERT_TRUE(WaitFor([&] {
        RetrieveList();
        return page->list.GetItemCount() == 3;
    }));
    for (int r = 0; r < page->list.GetItemCount(); ++r)
        if (Row(r)[0] == "UPPER.dat")
            Select(r);
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    ASSERT_TRUE(WaitFor([&] { return drive().size() == 2; }));
    EXPECT_EQ(drive(), (std::set<std::string>{"job(1).dat", "front pa.dat"}));
    EXPECT_EQ(stored("job(1).dat"), simlink::ReadAll(paren));
    EXPECT_EQ(stored("front pa.dat"), simlink::ReadAll(panel2));
}

// The converted job, which nobody is there to answer for: never sent over another job. A free stored name
// is used (said in the log when it is not the file's own, and given to the panel through the tray dialog);
// a taken one makes it take the first free "~N" name; a list that may leave jobs out, or none at all,
// refuses it with the reason in the log and for the panel. No question is ever shown.
TEST_F(RemoteJobs, TheConvertedJobNeverReplacesAnotherJob) {
    link.sim.UseStore(&link.store);
    ASSERT_TRUE(link.Connect(&sink));
    const std::string job1 = link.folder.Write("Jobs/front panel 1/front panel 1.dat", 3000);
    const std::string job2 = link.folder.Write("Jobs/front panel 2/front panel 2.dat", 4000);
    const std::string job3 = link.folder.Write("Jobs/front panel 3/front panel 3.dat", 5000);
    int sent = 0;
    const auto convert = [&](const std::string& path) {
        winport::user::ClearMessageBoxes();
        PostConvertedJob(path);
        if (page->transferRunning) {
            EXPECT_TRUE(TickUntilSent());
            EXPECT_EQ(log.Count("Job was sent successfully"), ++sent);
        }
        EXPECT_EQ(g_ConvertedJobReady, 0);
    };
    const auto stored = [&](const std::string& name) {
        return simlink::ReadAll(link.store.PathOf('S', name));
    };

    convert(job1);
    EXPECT_EQ(stored("front pa.dat"), simlink::ReadAll(job1));
    EXPECT_EQ(log.Count("Job front panel 1.dat is stored on the controller as S:front pa.dat"), 1);
    EXPECT_EQ(log.Updates(kParamConvertedJobStored), (std::vector<std::string>{"S:front pa.dat"}));
    convert(job2);
    EXPECT_EQ(stored("front pa.dat"), simlink::ReadAll(job1)) << "job 1 stays";
    EXPECT_EQ(stored("front ~1.dat"), simlink::ReadAll(job2));
    EXPECT_EQ(
        log.Count("Job front panel 2.dat is stored on the controller as S:front ~1.dat: the drive holds a "
                  "job S:front pa.dat already"),
        1);
    convert(job3);
    EXPECT_EQ(stored("front ~2.dat"), simlink::ReadAll(job3));
    EXPECT_EQ(log.Updates(kParamConvertedJobStored),
              (std::vector<std::string>{"S:front pa.dat", "S:front ~1.dat", "S:front ~2.dat"}));
    EXPECT_TRUE(winport::user::MessageBoxes().empty()) << "nobody is asked";

    // A list that may leave jobs out: refused, nothing sent.
    for (int i = 0; i < 47; ++i)
        std::ofstream(link.store.PathOf('S', "fill" + std::to_string(i) + ".dat")) << i;
    // Lists asked for before (the one after each send) have all come.
    ASSERT_TRUE(WaitFor([&] {
        RetrieveList();
        return page->list.GetItemCount() == 50;
    }));
    const std::string job4 = link.folder.Write("Jobs/front panel 4/front panel 4.dat", 6000);
    convert(job4);
    EXPECT_EQ(page->transferRunning, 0);
    const std::string refused =
        "Job front panel 4.dat was not sent: drive S holds 50 jobs or more, so its list "
        "may leave out a job named front pa.dat";
    EXPECT_EQ(log.Count(refused), 1);
    EXPECT_EQ(log.Updates(kParamConvertedJobRefused), (std::vector<std::string>{refused}));
    for (int i = 0; i < 47; ++i)
        std::filesystem::remove(link.store.PathOf('S', "fill" + std::to_string(i) + ".dat"));

    // No list at all: refused after the wait.
    link.sim.Mute(FC_PACKET_TYPE_BLOCK_GET);
    g_ConvertedJobPath = job4.c_str();
    g_ConvertedJobReady = 1;
    page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_SEND_JOB, BN_CLICKED), 0);
    winport::PumpUntilIdle();
    clock.Advance(kSendListWaitMs);
    Tick();
    EXPECT_EQ(log.Count("Job front panel 4.dat was not sent: the list of drive S could not be read, so a job "
                        "named front pa.dat may be there"),
              1);
    EXPECT_EQ(log.Updates(kParamConvertedJobRefused).size(), 2u);
    link.sim.Mute(FC_PACKET_TYPE_BLOCK_GET, false);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(link.store.Root() + "S"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"front pa.dat", "front ~1.dat", "front ~2.dat"}));
    EXPECT_TRUE(winport::user::MessageBoxes().size() <= 1u) << "at most the page's own 50-row warning";
}

// The listed name is the job: " lead.dat" (a leading blank, as the device panel stores it) beside
// "lead.dat" and "lead.dat " is deleted and started whole; a name the delete request would read as a
// pattern of other jobs, or as none, is refused with a message. The drive ends with exactly the jobs the
// user kept.
TEST_F(RemoteJobs, DeleteAndStartActOnTheListedNameWhole) {
    link.sim.UseStore(&link.store);
    const std::string dbcs = winport::Utf8ToAcpString("作业一.dat");
    for (const std::string& name : {std::string(" lead.dat"), std::string("lead.dat"),
                                    std::string("lead.dat "), std::string("   "), dbcs})
        std::ofstream(link.store.PathOf('S', name)) << name;
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    ASSERT_EQ(page->list.GetItemCount(), 5);
    // A name with a pattern character (the drive itself takes none; another controller's list may).
    page->fileLines.Add("a?.dat,1,2013-05-20  14:03:08");
    page->RefreshList();
    const auto rowOf = [&](const std::string& name) {
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            if (Row(r)[0] == name)
                return r;
        return -1;
    };
    const auto drive = [&] { // in the station's code page
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(link.store.Root() + "S"))
            names.insert(winport::Utf8ToAcpString(entry.path().filename().string()));
        return names;
    };

    Select(rowOf(" lead.dat"));
    EXPECT_EQ(page->selectedJob, CString(" lead.dat"));
    EXPECT_EQ(Text(IDC_REMOTE_JOB_NAME), " lead.dat");
    winport::user::OnNextModal<CJobStartOptionDlg>([](CJobStartOptionDlg& d) { d.EndDialog(IDOK); });
    winport::user::Click(page, IDC_REMOTE_START_JOB);
    ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_START) == 1; }));
    EXPECT_EQ(link.sim.LastCommandString(), "0 S:/ lead.dat");

    for (const std::string& name : {std::string("a?.dat"), std::string("   ")}) {
        SCOPED_TRACE(name);
        winport::user::ClearMessageBoxes();
        const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
        Select(rowOf(name));
        winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u) << "refused before the question";
        EXPECT_NE(
            winport::user::MessageBoxes()[0].text.find("S:" + name + " holds \"*\" or \"?\" or only blanks"),
            std::string::npos);
        EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);
        page->list.SetItemState(rowOf(name), 0, LVIS_SELECTED);
    }

    for (const std::string& name : {std::string(" lead.dat"), std::string("lead.dat "), dbcs}) {
        SCOPED_TRACE(name);
        auto expected = drive();
        expected.erase(name);
        // The list as the drive holds it now (the page asks for it after each delete too).
        ASSERT_TRUE(WaitFor([&] {
            RetrieveList();
            return page->list.GetItemCount() == static_cast<int>(expected.size()) + 1;
        }));
        Select(rowOf(name));
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        EXPECT_EQ(winport::user::MessageBoxes()[0].text,
                  "Job S:" + name + " will be deleted\r\n\r\nContinue?");
        ASSERT_TRUE(WaitFor([&] { return drive() == expected; }));
    }
    EXPECT_EQ(drive(), (std::set<std::string>{"lead.dat", "   "}));
}

TEST_F(RemoteJobs, StartsWithTheChosenOptionAndStopsARunningJob) {
    link.sim.SetFiles({{"JOB1.DAT", 20480, kJob1Time}});
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    Select(0);

    InterlockedExchange(&g_MachineOnline, 0);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 210, 0);
    EXPECT_FALSE(Enabled(IDC_REMOTE_START_JOB)) << "offline";
    InterlockedExchange(&g_MachineOnline, 1);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 210, 0);
    ASSERT_TRUE(Enabled(IDC_REMOTE_START_JOB));
    EXPECT_EQ(Text(IDC_REMOTE_START_JOB), "Start Job");

    struct Case {
        int click; // radio of the option, 0 for none
        bool ok;
        const char* sent;
    } cases[] = {
        {IDC_START_OPTION_NEAREST, false, nullptr},
        {0, true, "0 S:/JOB1.DAT"},
        {IDC_START_OPTION_NEAREST, true, "3 S:/JOB1.DAT"},
        {IDC_START_OPTION_CONTINUE, true, "2 S:/JOB1.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent ? c.sent : "cancelled");
        InterlockedExchange(&g_JobRunning, 0);
        const int starts = link.sim.Received(FC_PACKET_TYPE_START);
        int preset = -1;
        winport::user::OnNextModal<CJobStartOptionDlg>([&](CJobStartOptionDlg& d) {
            preset = d.option;
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_START_OPTION_NEW_ORIGIN), BST_CHECKED);
            if (c.click)
                winport::user::Click(&d, c.click);
            EXPECT_EQ(d.IsDlgButtonChecked(c.click ? c.click : IDC_START_OPTION_NEW_ORIGIN), BST_CHECKED);
            d.EndDialog(c.ok ? IDOK : IDCANCEL);
        });
        winport::user::Click(page, IDC_REMOTE_START_JOB);
        EXPECT_EQ(preset, 0) << "every start begins with a new origin";
        if (!c.ok) {
            EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_START), starts);
            EXPECT_EQ(g_JobRunning, 0);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_START) > starts; }));
        EXPECT_EQ(link.sim.LastCommandString(), c.sent);
        EXPECT_EQ(log.Count(c.sent), 1);
        EXPECT_EQ(g_JobRunning, 1);
        // The next start goes out once the controller has answered this one.
        ASSERT_TRUE(WaitFor([&] {
            CNC_BULK_OUTCOME outcome{};
            return connector.GetCommandOutcome(FC_PACKET_TYPE_START, &outcome) &&
                   outcome.requestId == connector.GetCommandId(FC_PACKET_TYPE_START);
        }));
    }

    // While the axes move the button stops the job; delete, list and send are off.
    InterlockedExchange(&g_AxesMoving, 1);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 210, 0);
    EXPECT_EQ(Text(IDC_REMOTE_START_JOB), "Stop Job");
    for (int id : {IDC_REMOTE_DELETE_JOB, IDC_REMOTE_RETRIEVE_LIST, IDC_REMOTE_SEND_JOB})
        EXPECT_FALSE(Enabled(id)) << id;
    const int starts = link.sim.Received(FC_PACKET_TYPE_START);
    winport::user::Click(page, IDC_REMOTE_START_JOB);
    const std::vector<BYTE> stop = simlink::ReceivedBlock(link.sim);
    EXPECT_EQ(stop, (std::vector<BYTE>{5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_START), starts);
}

// The controller never answers a start: while it waits a second start is refused and told, nothing more
// goes out; after its resends the start is told once as not confirmed and the job is not taken as
// running. A start the controller answers is told nothing.
TEST_F(RemoteJobs, AStartTheControllerDoesNotConfirmIsToldOnceAndASecondWaitsForIt) {
    link.sim.SetFiles({{"JOB1.DAT", 20480, kJob1Time}});
    ASSERT_TRUE(link.Connect(&sink));
    sink.fileListPage = page;
    RetrieveList();
    Select(0);
    const auto pressStart = [&] {
        InterlockedExchange(&g_JobRunning, 0);
        winport::user::ClearMessageBoxes();
        winport::user::OnNextModal<CJobStartOptionDlg>([](CJobStartOptionDlg& d) { d.EndDialog(IDOK); });
        winport::user::Click(page, IDC_REMOTE_START_JOB);
    };
    const std::string notConfirmed = "The start of job S:JOB1.DAT was not confirmed by the controller.";
    link.sim.Mute(FC_PACKET_TYPE_START);
    pressStart();
    ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_START) == 1; }));
    EXPECT_EQ(g_JobRunning, 1);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    pressStart();
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(
        winport::user::MessageBoxes()[0].text,
        "Job S:JOB1.DAT was not started: the controller has not yet answered the start sent before. Try "
        "again in a moment.");
    EXPECT_EQ(g_JobRunning, 0);
    InterlockedExchange(&g_JobRunning, 1); // the first start still counts as running
    winport::user::ClearMessageBoxes();

    ASSERT_TRUE(WaitFor([&] {
        Tick();
        clock.Advance(kCncCommandRetryMs);
        return log.Count(notConfirmed) > 0;
    }));
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, notConfirmed);
    EXPECT_EQ(g_JobRunning, 0);
    // The last resend went before the start ended; it may still be on its way to the controller.
    EXPECT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_START) >= 1 + kCncCommandRetries; }));
    for (int i = 0; i < 20; ++i)
        Tick();
    page->SendMessage(UM_CNC_UPDATE_PARAM, 215, 0);
    EXPECT_EQ(log.Count(notConfirmed), 1) << "told once";
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_START), 1 + kCncCommandRetries)
        << "the refused one never left";

    // Answered: nothing told, the job runs.
    link.sim.Mute(FC_PACKET_TYPE_START, false);
    pressStart();
    ASSERT_TRUE(WaitFor([&] {
        Tick();
        CNC_BULK_OUTCOME outcome{};
        return connector.GetCommandOutcome(FC_PACKET_TYPE_START, &outcome) &&
               outcome.requestId == connector.GetCommandId(FC_PACKET_TYPE_START) && page->startId == 0;
    }));
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(log.Count(notConfirmed), 1);
    EXPECT_EQ(g_JobRunning, 1);
}

TEST_F(RemoteJobs, StartDoesNothingWithoutItsRowOrWithANameTooLongForTheText) {
    ASSERT_TRUE(link.Connect(&sink));
    const std::string longName(130, 'L');
    page->fileLines.Add((longName + ",1,2013-05-20  14:03:08").c_str());
    page->fileLines.Add("JOB1.DAT,1,2013-05-20  14:03:08");
    page->RefreshList();
    Select(0);
    winport::user::OnNextModal<CJobStartOptionDlg>([](CJobStartOptionDlg& d) { d.EndDialog(IDOK); });
    winport::user::Click(page, IDC_REMOTE_START_JOB);
    EXPECT_EQ(log.Count("Job name too long to start: S:/" + longName), 1);
    EXPECT_EQ(g_JobRunning, 0);

    // The selected name is no longer listed: no dialog, nothing sent.
    Select(1);
    page->fileLines.SetAt(1, "JOB9.DAT,1,2013-05-20  14:03:08");
    page->RefreshList();
    bool asked = false;
    winport::user::OnNextModal<CJobStartOptionDlg>([&](CJobStartOptionDlg& d) {
        asked = true;
        d.EndDialog(IDCANCEL);
    });
    winport::user::Click(page, IDC_REMOTE_START_JOB);
    EXPECT_FALSE(asked);
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_START), 0);
}

// The controller runs a job: every list and delete the page asks for is refused by the link. Each is told
// with its reason (a box where the user pressed for it, the station log always), the rows shown stay (the
// job not deleted is still listed), a drive change empties the rows of the other drive and the job count
// says the list was not read. Once the job has ended the same buttons work.
TEST_F(RemoteJobs, AListOrADeleteAskedWhileAJobRunsIsToldAndTheJobStaysListed) {
    std::vector<SimFile> files;
    for (int i = 0; i < 5; ++i)
        files.push_back({"JOB" + std::to_string(i) + ".DAT", 100, kJob1Time});
    link.sim.SetFiles(files);
    ASSERT_TRUE(link.Connect(&sink));
    RetrieveList();
    ASSERT_EQ(page->list.GetItemCount(), 5);
    const auto setWorking = [&](bool working) {
        netcncsim::ControllerIdentity identity = link.sim.Identity();
        identity.status =
            working ? identity.status | CNC_STATUS_WORKING : identity.status & ~CNC_STATUS_WORKING;
        link.sim.SetIdentity(0, identity);
        const std::string text = netcncsim::BuildIdentityText(identity);
        connector.UpdateDeviceFromText(text.c_str(), static_cast<int>(text.size() + 1), FALSE);
    };
    setWorking(true);
    const int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    const std::string busy = "the controller is running a job. Try again when the job has ended.";

    winport::user::ClearMessageBoxes();
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "The list of drive S was not read: " + busy);
    EXPECT_EQ(log.Count("The list of drive S was not read: " + busy), 1);
    EXPECT_EQ(page->list.GetItemCount(), 5) << "the rows shown stay";
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: 5");

    Select(2);
    ASSERT_EQ(page->selectedJob, CString("JOB2.DAT"));
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "the question, then the refusal";
    EXPECT_EQ(boxes[1].text, "Job S:JOB2.DAT was not deleted: " + busy);
    EXPECT_EQ(log.Count("Job S:JOB2.DAT was not deleted: " + busy), 1);
    EXPECT_EQ(link.sim.Files().size(), 5u);
    ASSERT_EQ(page->list.GetItemCount(), 5);
    EXPECT_EQ(Row(2)[0], "JOB2.DAT");

    // The tray dialog's list request (the controller said its files changed): the log only.
    winport::user::ClearMessageBoxes();
    page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_RETRIEVE_LIST, BN_CLICKED), 0);
    winport::PumpUntilIdle();
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(log.Count("The list of drive S was not read: " + busy), 2);

    // Another drive: its rows are not the other drive's, and the count says the list was not read.
    winport::user::Click(page, IDC_REMOTE_DRIVE_UFLASH);
    EXPECT_EQ(page->list.GetItemCount(), 0);
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "List not read");
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "The list of drive U was not read: " + busy);
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests) << "nothing went to the controller";

    setWorking(false);
    winport::user::Click(page, IDC_REMOTE_DRIVE_SD);
    SettlePage();
    EXPECT_EQ(page->list.GetItemCount(), 5);
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: 5");
    Select(2);
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
    SettlePage();
    EXPECT_EQ(link.sim.Files().size(), 4u);
    EXPECT_EQ(page->list.GetItemCount(), 4);
}

// A delete followed at once by the list asked again (Retrieve List, and the tray dialog's request when
// the controller says its files changed): the list that follows is the controller's whole list every time,
// for a drive of 5 jobs and one of 50. The delete once gave way to the list, and its own short answer ended
// the list empty.
TEST_F(RemoteJobs, AListRightAfterADeleteIsAlwaysTheWholeList) {
    constexpr int kRounds = 200;
    ASSERT_TRUE(link.Connect(&sink));
    sink.fileListPage = page;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        const int jobs = round % 2 == 0 ? 5 : 50;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(jobs) + " jobs");
        std::vector<SimFile> files;
        for (int i = 0; i < jobs; ++i)
            files.push_back({"J" + std::to_string(i) + ".DAT", static_cast<DWORD>(i), kJob1Time});
        link.sim.SetFiles(files);
        RetrieveList();
        ASSERT_EQ(page->list.GetItemCount(), jobs);
        const int row = round % jobs;
        const std::string gone = Row(row)[0];
        Select(row);
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
        page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_RETRIEVE_LIST, BN_CLICKED), 0);
        winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
        SettlePage();
        ASSERT_EQ(link.sim.Files().size(), static_cast<size_t>(jobs - 1));
        ASSERT_EQ(page->list.GetItemCount(), jobs - 1);
        EXPECT_TRUE(page->listKnown);
        EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: " + std::to_string(jobs - 1));
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            ASSERT_NE(Row(r)[0], gone);
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u) << "the question alone";
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
    EXPECT_EQ(log.Count("incomplete"), 0);
}

// A list answer that does not come whole is asked for once more; when that one comes whole it is shown
// as the list. When it fails too, the rows it brought are shown, the count says the list is incomplete,
// and the user is told where the answer stopped: a lost block, or a last block so late that the answer
// stopped. A late block that arrives afterwards changes nothing.
TEST_F(RemoteJobs, AListThatDoesNotComeWholeIsAskedAgainOrShownIncompleteAndTold) {
    std::vector<SimFile> files;
    for (int i = 0; i < 120; ++i) // about thirty to a block
        files.push_back({"FILE_NUMBER_" + std::to_string(1000 + i) + ".DAT", 1, static_cast<DWORD>(i)});
    link.sim.SetFiles(files);
    ASSERT_TRUE(link.Connect(&sink));

    // Lost once: the second asking brings the whole list.
    link.sim.SkipBlocks({1});
    int requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_BULK_FAILED) == 1; }));
    link.sim.SkipBlocks({});
    SettlePage();
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests + 2);
    EXPECT_EQ(page->list.GetItemCount(), 120);
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT), "Total Jobs: 120");
    EXPECT_EQ(log.Count("incomplete"), 0);

    // Lost every time: the rows of the first block, marked, and told.
    link.sim.SkipBlocks({1});
    winport::user::ClearMessageBoxes();
    requests = link.sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    SettlePage();
    EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests + 2);
    CNC_BULK_OUTCOME outcome{};
    ASSERT_EQ(connector.GetBulkOutcome(&outcome), 1);
    ASSERT_GT(outcome.entries, 0);
    ASSERT_LT(outcome.entries, 120);
    EXPECT_EQ(page->list.GetItemCount(), outcome.entries);
    EXPECT_FALSE(page->listKnown);
    EXPECT_EQ(Text(IDC_REMOTE_JOB_COUNT),
              "Total Jobs: " + std::to_string(outcome.entries) + " (incomplete list)");
    const auto boxed = [](const std::string& text) {
        const auto boxes = winport::user::MessageBoxes();
        return std::count_if(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text == text; });
    };
    const std::string lost =
        "The list of drive S is incomplete: a block of the controller's answer was lost or came "
        "out of order after 1 blocks; " +
        std::to_string(outcome.entries) + " jobs are shown.";
    EXPECT_EQ(boxed(lost), 1);
    EXPECT_EQ(log.Count(lost), 1);
    link.sim.SkipBlocks({});

    // The last block late, both times: the answer stopped after the blocks before it.
    const int last = static_cast<int>(link.sim.LastBulkAnswer().size()) - 1;
    link.sim.HoldBlocks({last});
    winport::user::ClearMessageBoxes();
    // The count starts once the last answer's last block is acknowledged (its acknowledgement may still be
    // on its way when the list has been shown).
    const WORD lastSeq = link.sim.LastBulkAnswer().back().seq;
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<WORD> acks = link.sim.BlockAcks();
        return std::find(acks.begin(), acks.end(), lastSeq) != acks.end();
    }));
    const size_t acksBefore = link.sim.BlockAcks().size();
    winport::user::Click(page, IDC_REMOTE_RETRIEVE_LIST);
    DWORD previous = 0;
    for (int attempt = 0; attempt < kListTries; ++attempt) {
        // The page's timer may hand the end over before the test does: it follows whichever comes first.
        DWORD id = 0;
        ASSERT_TRUE(WaitFor([&] {
            id = connector.GetBulkRequestId();
            return id != previous && link.sim.LastBulkRequestId() == id &&
                   link.sim.HeldBlocks() == static_cast<size_t>(attempt + 1);
        })) << attempt;
        previous = id;
        ASSERT_TRUE(WaitFor([&] {
            return link.sim.BlockAcks().size() == acksBefore + static_cast<size_t>(last * (attempt + 1));
        }));
        clock.Advance(kCncBulkTimeoutMs + 1);
        ASSERT_TRUE(WaitFor([&] {
            return connector.GetBulkOutcome(&outcome) == 1 && outcome.requestId == id;
        })) << attempt;
        EXPECT_EQ(outcome.result, CNC_BULK_ANSWER_STOPPED);
        page->SendMessage(UM_CNC_UPDATE_PARAM, 214, 0); // as the tray dialog hands over the end
    }
    link.sim.HoldBlocks({});
    SettlePage();
    // The late blocks end nothing.
    const size_t acks = link.sim.BlockAcks().size();
    link.sim.ReleaseHeldBlocks();
    ASSERT_TRUE(WaitFor([&] { return link.sim.BlockAcks().size() == acks + kListTries; }));
    page->SendMessage(UM_CNC_UPDATE_PARAM, 207, 0);
    EXPECT_EQ(page->requestId, 0u);
    EXPECT_EQ(page->list.GetItemCount(), outcome.entries);
    const std::string stopped = "The list of drive S is incomplete: the controller's answer stopped after " +
                                std::to_string(last) + " blocks; " + std::to_string(outcome.entries) +
                                " jobs are shown.";
    EXPECT_EQ(boxed(stopped), 1);
    EXPECT_EQ(log.Count(stopped), 1);
    EXPECT_NE(Text(IDC_REMOTE_JOB_COUNT).find("(incomplete list)"), std::string::npos);
}

// The chosen job against its list filled again: rows come before its row, the job leaves the list, the
// rows go while a list is read, the other drive is chosen (its job of the same name is another job). Start
// acts on the chosen job wherever its row now stands; otherwise the choice is visibly gone (no row
// highlighted, the name box empty) and nothing starts, or, with the rows away, Start is refused naming
// the job. No other job is ever started.
TEST_F(RemoteJobs, TheChosenJobStaysWithItsRowOrIsVisiblyGone) {
    enum class Refill { JobGone, OtherDrive, RowsAway, RowsBefore };
    const struct {
        const char* name;
        Refill refill;
        std::vector<std::string> lines; // the list filled again (for the other drive: that drive's)
        int highlighted;                // the row shown chosen afterwards, -1 none
        std::string nameBox;
        std::string told;               // a box that tells why nothing started
        std::string started;            // the start text sent
    } cases[] = {
        {"the chosen job leaves the list", Refill::JobGone, {"A.DAT", "C.DAT"}, -1, "", "", ""},
        {"the other drive, a job of the same name", Refill::OtherDrive, {"A.DAT", "B.DAT"}, -1, "", "", ""},
        {"the rows go while a list is read", Refill::RowsAway, {}, -1, "B.DAT",
         "Job S:B.DAT was not started: it is not in the list shown. Read the list and choose the job again.", ""},
        {"rows come before it", Refill::RowsBefore, {"N1.DAT", "N2.DAT", "A.DAT", "B.DAT"}, 3, "B.DAT", "",
         "0 S:/B.DAT"},
    };
    ASSERT_TRUE(link.Connect(&sink));
    const auto fill = [&](const std::vector<std::string>& names) {
        page->fileLines.RemoveAll();
        for (const std::string& name : names)
            page->fileLines.Add((name + ",1,2013-05-20  14:03:08").c_str());
        page->RefreshList();
    };
    const auto highlighted = [&] {
        std::vector<int> rows;
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            if (page->list.GetItemState(r, LVIS_SELECTED) != 0)
                rows.push_back(r);
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"A.DAT", "B.DAT"});
        winport::user::ClickListItem(page->list.GetSafeHwnd(), 1);
        ASSERT_EQ(Text(IDC_REMOTE_JOB_NAME), "B.DAT");
        winport::user::ClearMessageBoxes();
        const int starts = link.sim.Received(FC_PACKET_TYPE_START);

        switch (c.refill) {
        case Refill::OtherDrive:
            winport::user::Click(page, IDC_REMOTE_DRIVE_UFLASH);
            SettlePage();
            fill(c.lines);
            break;
        case Refill::RowsAway:
            page->list.DeleteAllItems();
            break;
        default:
            fill(c.lines);
            break;
        }
        EXPECT_EQ(highlighted(), c.highlighted < 0 ? std::vector<int>{} : std::vector<int>{c.highlighted});
        EXPECT_EQ(Text(IDC_REMOTE_JOB_NAME), c.nameBox);
        EXPECT_EQ(std::string(page->selectedJob), c.nameBox);

        bool asked = false;
        winport::user::OnNextModal<CJobStartOptionDlg>([&](CJobStartOptionDlg& d) {
            asked = true;
            d.EndDialog(IDOK);
        });
        winport::user::Click(page, IDC_REMOTE_START_JOB);
        const auto boxes = winport::user::MessageBoxes();
        if (c.told.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.told);
        }
        if (c.started.empty()) {
            EXPECT_FALSE(asked);
            EXPECT_EQ(link.sim.Received(FC_PACKET_TYPE_START), starts);
            EXPECT_EQ(g_JobRunning, 0);
        } else {
            ASSERT_TRUE(WaitFor([&] { return link.sim.Received(FC_PACKET_TYPE_START) == starts + 1; }));
            EXPECT_EQ(link.sim.LastCommandString(), c.started);
        }
        if (c.refill == Refill::OtherDrive) {
            winport::user::Click(page, IDC_REMOTE_DRIVE_SD);
            SettlePage();
        }
        winport::PumpUntilIdle();
        winport::user::Reset(); // a driver the case did not use goes
    }
}

// Delete and Start fix their job when pressed. While the question or the start option dialog is open the
// page's messages come in, as the box's or dialog's own loop lets them: the list comes again with the
// chosen job moved up or down, deleted by another panel, incomplete with or without it, still coming at
// the answer, or the drive is switched. After Yes or OK the controller receives the delete or the start
// of that job, or nothing at all and the user is told which job and why. No delete ever reaches the
// controller with another name than the job's (none empty, none a pattern), no start without it.
TEST_F(RemoteJobs, ACommandActsOnTheJobChosenWhenItWasGiven) {
    enum class During { Nothing, Relist, RelistIncomplete, SwitchDrive, ListComing };
    const auto filler = [](int i) {
        return "FILLER_" + std::to_string(10 + i) + std::string(46, '_') + ".DAT";
    };
    const auto names = [&](std::initializer_list<const char*> first, int fillers,
                           std::vector<std::string> tail) {
        std::vector<std::string> all(first.begin(), first.end());
        for (int i = 0; i < fillers; ++i)
            all.push_back(filler(i));
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const std::string gone = "it is not in the list shown. Read the list and choose the job again.";
    const std::string otherDrive = "drive U is shown now. Choose drive S and the job again.";
    const struct {
        const char* what;
        std::vector<std::string> before; // the controller's jobs when B.DAT is chosen
        During during;
        std::vector<std::string> after; // its jobs once the page's messages came in during the question
        std::string why;                // why nothing was sent ("" when B.DAT is acted on)
    } rounds[] = {
        {"nothing changes", {"A.DAT", "B.DAT", "C.DAT"}, During::Nothing, {"A.DAT", "B.DAT", "C.DAT"}, ""},
        {"B.DAT moves up: another panel deleted A.DAT",
         {"A.DAT", "B.DAT", "C.DAT"},
         During::Relist,
         {"B.DAT", "C.DAT"},
         ""},
        {"B.DAT moves down: jobs stored before it",
         {"A.DAT", "B.DAT", "C.DAT"},
         During::Relist,
         {"N1.DAT", "N2.DAT", "A.DAT", "B.DAT", "C.DAT"},
         ""},
        {"another panel deleted B.DAT",
         {"A.DAT", "B.DAT", "C.DAT"},
         During::Relist,
         {"A.DAT", "C.DAT"},
         gone},
        {"the list comes incomplete, B.DAT in what came", names({"B.DAT", "A.DAT"}, 30, {}),
         During::RelistIncomplete, names({"B.DAT", "A.DAT"}, 30, {}), ""},
        {"the list comes incomplete without B.DAT", names({"A.DAT"}, 20, {"B.DAT"}), During::RelistIncomplete,
         names({"A.DAT"}, 20, {"B.DAT"}), gone},
        {"the drive is switched",
         {"A.DAT", "B.DAT", "C.DAT"},
         During::SwitchDrive,
         {"A.DAT", "B.DAT", "C.DAT"},
         otherDrive},
        {"the list is still coming at the answer",
         {"A.DAT", "B.DAT", "C.DAT"},
         During::ListComing,
         {"A.DAT", "B.DAT", "C.DAT"},
         gone},
    };
    ASSERT_TRUE(link.Connect(&sink));
    sink.fileListPage = page; // the ends of requests reach the page as they do through the tray dialog
    const auto setFiles = [&](const std::vector<std::string>& jobs) {
        std::vector<SimFile> files;
        for (const std::string& name : jobs)
            files.push_back({name, 1, kJob1Time});
        link.sim.SetFiles(files);
    };
    const auto onController = [&] {
        std::vector<std::string> jobs;
        for (const SimFile& file : link.sim.Files())
            jobs.push_back(file.name);
        return jobs;
    };
    const auto rowOf = [&](const std::string& name) {
        for (int r = 0; r < page->list.GetItemCount(); ++r)
            if (Row(r)[0] == name)
                return r;
        return -1;
    };
    // Every request of the page ended (the fake clock moved on for a list the controller holds back).
    const auto settle = [&] {
        return WaitFor([&] {
            Tick();
            return page->requestId == 0 && page->queued.empty() && connector.IsBulkActive() == 0;
        });
    };
    // What happens while the question or the dialog is open.
    const auto happen = [&](During during, const std::vector<std::string>& after) {
        switch (during) {
        case During::Nothing:
            break;
        case During::Relist:
        case During::RelistIncomplete:
            setFiles(after);
            if (during == During::RelistIncomplete)
                link.sim.SkipListBlocks({1}, kListTries);
            // The tray dialog asks the page for the list when the controller says its list changed.
            page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_RETRIEVE_LIST, BN_CLICKED), 0);
            ASSERT_TRUE(settle());
            EXPECT_EQ(page->listIncomplete, during == During::RelistIncomplete);
            if (during == During::Relist) {
                EXPECT_EQ(page->list.GetItemCount(), static_cast<int>(after.size()));
            } else {
                EXPECT_LT(page->list.GetItemCount(), static_cast<int>(after.size()));
            }
            break;
        case During::SwitchDrive:
            page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_DRIVE_UFLASH, BN_CLICKED),
                              reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_REMOTE_DRIVE_UFLASH)->m_hWnd));
            ASSERT_TRUE(settle());
            break;
        case During::ListComing:
            link.sim.MuteBulk(BLOCK_TYPE_FILE_LIST);
            page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_RETRIEVE_LIST, BN_CLICKED), 0);
            ASSERT_TRUE(WaitFor(
                [&] { return page->requestId != 0 && link.sim.ReceivedBulk(BLOCK_TYPE_FILE_LIST) > 0; }));
            break;
        }
    };
    for (const bool start : {false, true}) {
        for (const auto& round : rounds) {
            SCOPED_TRACE(std::string(start ? "Start, " : "Delete, ") + round.what);
            setFiles(round.before);
            RetrieveList();
            ASSERT_EQ(page->list.GetItemCount(), static_cast<int>(round.before.size()));
            winport::user::ClickListItem(page->list.GetSafeHwnd(), rowOf("B.DAT"));
            ASSERT_EQ(page->selectedJob, CString("B.DAT"));
            winport::user::ClearMessageBoxes();
            winport::PumpUntilIdle();
            log.lines.clear();
            link.sim.ClearCounts();
            const size_t startsBefore = link.sim.CommandStrings().size();
            InterlockedExchange(&g_JobRunning, 0);

            if (start) {
                winport::user::OnNextModal<CJobStartOptionDlg>([&](CJobStartOptionDlg& d) {
                    happen(round.during, round.after);
                    d.EndDialog(IDOK);
                });
                winport::user::Click(page, IDC_REMOTE_START_JOB);
            } else {
                winport::user::AnswerNextMessageBox(IDYES);
                winport::user::WhileNextMessageBox(
                    [&](const std::string&) { happen(round.during, round.after); });
                winport::user::Click(page, IDC_REMOTE_DELETE_JOB);
            }
            const std::string verb = start ? "started" : "deleted";
            const auto boxes = winport::user::MessageBoxes();
            const auto told = std::count_if(boxes.begin(), boxes.end(), [&](const auto& box) {
                return box.text == "Job S:B.DAT was not " + verb + ": " + round.why;
            });
            if (!start) {
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(boxes[0].text, "Job S:B.DAT will be deleted\r\n\r\nContinue?");
            }
            link.sim.MuteBulk(BLOCK_TYPE_FILE_LIST, false);
            ASSERT_TRUE(settle());
            std::vector<std::string> left = round.after;
            if (round.why.empty()) {
                EXPECT_EQ(told, 0);
                if (start) {
                    ASSERT_TRUE(WaitFor([&] { return link.sim.CommandStrings().size() > startsBefore; }));
                    EXPECT_EQ(link.sim.LastCommandString(), "0 S:/B.DAT");
                    EXPECT_EQ(g_JobRunning, 1);
                    ASSERT_TRUE(WaitFor([&] {
                        CNC_BULK_OUTCOME outcome{};
                        return connector.GetCommandOutcome(FC_PACKET_TYPE_START, &outcome) &&
                               outcome.requestId == connector.GetCommandId(FC_PACKET_TYPE_START);
                    }));
                } else {
                    left.erase(std::find(left.begin(), left.end(), "B.DAT"));
                }
            } else {
                EXPECT_EQ(told, 1) << (boxes.empty() ? std::string() : boxes.back().text);
                EXPECT_EQ(log.Count("Job S:B.DAT was not " + verb + ": " + round.why), 1);
                EXPECT_EQ(g_JobRunning, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a request sent would have arrived
            winport::PumpUntilIdle();
            EXPECT_EQ(onController(), left);
            if (!start || !round.why.empty()) {
                EXPECT_EQ(link.sim.CommandStrings().size(), startsBefore);
            }
            // On the wire: a delete only ever of S:B.DAT, and only when it was acted on.
            int deletes = 0;
            for (const auto& [kind, text] : link.sim.BulkRequests())
                if (kind == BLOCK_TYPE_FILE_DELETE) {
                    ++deletes;
                    EXPECT_EQ(text, "S,B.DAT");
                }
            EXPECT_EQ(deletes > 0, !start && round.why.empty());

            link.sim.SkipListBlocks({}, 0);
            if (page->drive != 'S') {
                winport::user::Click(page, IDC_REMOTE_DRIVE_SD);
                ASSERT_TRUE(settle());
            }
            winport::user::Reset(); // a driver the round did not use goes
        }
    }
}

TEST(RemoteJobPageSlot, TheSheetsFirstPageIsTheRemoteJobsPage) {
    g_Language = 1;
    CXPropertyPage* page = CreateStationPage(1);
    ASSERT_NE(dynamic_cast<CRemoteJobDlg*>(page), nullptr);
    EXPECT_EQ(page->caption, CString("Job Manager"));
    delete page;
    g_Language = 0;
    page = CreateStationPage(1);
    EXPECT_EQ(page->caption, CString(winport::Utf8ToAcp(" 作业管理 ")));
    delete page;
    g_Language = 1;
}

// The page in the tray dialog's sheet: the tray dialog's command after a finished conversion sends the
// converted job to the connected controller; the result reaches the tray dialog's log list and the list
// comes back through the tray dialog's code 207.
TEST(RemoteJobsInTheTray, TheConvertedJobGoesToTheConnectedController) {
    winport::FakeClock clock{100000};
    simlink::Link link{g_MainConnector};
    link.sim.SetFiles({{"CONV.DAT", 60000, kJob1Time}});
    const std::string program = link.folder.path + "program/";
    std::filesystem::create_directories(program);
    winport::SetProgramFolder(program.c_str());
    g_ProgramFolder = GetModuleFolder();
    winport::user::Reset();
    RegisterTrayMenuResources();
    g_Language = 1;
    g_JobStartState = -1;
    g_ConvertedJobReady = 0;
    const std::string job = "Send" + std::to_string(getpid());
    JOB_INFO info;
    memset(&info, 0, sizeof info);
    const std::filesystem::path jobInfo = std::filesystem::path(program) / "Jobs" / job / (job + ".jobinfo");
    std::filesystem::create_directories(jobInfo.parent_path());
    std::ofstream(jobInfo, std::ios::binary).write(reinterpret_cast<const char*>(&info), sizeof info);
    std::ofstream(program + "quendry_tests.ini")
        << "[Machine]\r\nLastUsed=SIM@127.0.0.1:" << link.sim.Port() << "\r\n";
    const std::string converted = link.folder.Write("program/Jobs/" + job + "/" + job + ".dat", 60000);

    bool sent = false;
    winport::user::OnNextModal<CTrayMenuDlg>([&](CTrayMenuDlg& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        ASSERT_TRUE(WaitFor([&] { return d.m_nLinkState == kLinkConnected && d.m_nProbeState == 0; }));
        auto* page = dynamic_cast<CRemoteJobDlg*>(d.m_sheet.GetPage(0));
        ASSERT_NE(page, nullptr);
        g_ConvertedJobPath = converted.c_str();
        g_ConvertedJobReady = 1;
        page->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_REMOTE_SEND_JOB, BN_CLICKED), 0);
        const auto logged = [&] {
            for (int i = 0; i < d.m_cbLog.GetCount(); ++i) {
                CString line;
                d.m_cbLog.GetLBText(i, line);
                if (line.Find("Job was sent successfully") >= 0)
                    return true;
            }
            return false;
        };
        // The drive's list first (the stored name is free), the send, then the list again, shown.
        ASSERT_TRUE(WaitFor([&] {
            clock.Advance(10);
            return logged() && page->transferRunning == 0 &&
                   link.sim.Received(FC_PACKET_TYPE_BLOCK_GET) >= 2 && page->listKnown &&
                   page->list.GetItemCount() == 1;
        })) << "sent, then the list asked for again and shown";
        EXPECT_EQ(page->list.GetItemText(0, 0), CString("CONV.DAT"));
        EXPECT_EQ(simlink::ReadAll(link.store.PathOf('S', job.substr(0, 8) + ".dat")),
                  simlink::ReadAll(converted));
        sent = true;
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    CTrayMenuDlg dlg;
    dlg.m_strCmdLine = job.c_str();
    dlg.DoModal();
    EXPECT_TRUE(sent);
    g_ConvertedJobReady = 0;
    g_ConvertedJobPath.Empty();
    winport::user::Reset();
    winport::SetProgramFolder(nullptr);
    g_ProgramFolder.Empty();
}

} // namespace
