// The file page with a simulated network controller: the list in the order the controller sent it, the
// retry of a direct transfer (header word 255 set), a retry without its job file, and a running transfer
// cancelled, paused, disconnected, reconnected and resumed. The device bar's part (passing the ready
// list on to the page) is played by a small window. Datagrams travel in real time, so waits poll.
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "netsim.h"
#include "pagefileman.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

DWORD Day(int year, int month, int day) {
    return (DWORD(year - 1980) << 25) | (DWORD(month) << 21) | (DWORD(day) << 16) | (12u << 11);
}

// What the device bar does with the network session's news: a ready list goes to the page.
class BarStandIn : public CWnd {
public:
    explicit BarStandIn(CPageFileman& page) : m_page(page) {
        CreateEx(0, nullptr, "bar", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0);
    }
    ~BarStandIn() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NET_CNC_FILE_CHANGE) {
            if (wParam == NET_FILE_LIST_READY)
                m_page.ShowNetFileList();
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    CPageFileman& m_page;
};

// Every text the page's status line is given, in order: what was told there is read after the timer,
// which shows the device's state again at each tick, has passed.
class StatusLineRecord : public CWnd {
public:
    std::vector<std::string> texts;
    ~StatusLineRecord() override {
        if (m_hWnd)
            UnsubclassWindow(); // the line stays the page's
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTEXT)
            texts.push_back(lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : "");
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NetFilePage : public HostlinkTest {
protected:
    void SetUp() override {
        HostlinkTest::SetUp();
        m_cnnt.CloseUSBDevice();
        std::filesystem::create_directory(m_native + "/store");
        m_net = std::make_unique<netsim::Controllers>(netsim::Identity{0xA1, "ALPHA", netsim::kLoopback},
                                                      m_native + "/store/");
        ASSERT_TRUE(m_net->Ok());
        m_server.SetControllerPort(m_net->Port());
        m_server.SetBroadcastAddress(netsim::kLoopback);
        m_server.SetLoaclBindIP("");
        ASSERT_EQ(m_server.Start(), 1);
        ASSERT_TRUE(Wait([&] { return m_server.GetCNCCount() == 1; }));
        m_cnnt.SetNetControllerPort(m_net->Port());
        m_cnnt.SetNetBroadcastAddress(netsim::kLoopback);
        m_cnnt.SetCurrentPortType(DEV_PORT_NET);
        m_cnnt.SetNewDeviceName("ALPHA", 0xA1);
        m_page.SetActiveUSBCnnt(&m_cnnt);
        Show(m_page);
        ASSERT_EQ(m_cnnt.OpenUSBDevice(&m_page, 1), 1);
        ASSERT_TRUE(Wait([&] { return m_cnnt.m_bLinked.load() == 1; }));
        m_bar = std::make_unique<BarStandIn>(m_page);
        m_cnnt.m_pNetSession->SetNotifyWnd(m_bar.get());
    }
    void TearDown() override {
        if (m_cnnt.m_pNetSession)
            m_cnnt.m_pNetSession->SetNotifyWnd(static_cast<HWND>(nullptr));
        m_cnnt.CloseUSBDevice();
        m_server.Stop();
        m_bar.reset();
        HostlinkTest::TearDown();
        m_net.reset();
    }
    // Pumps (the page's timer on the fake clock included) until done() holds or 20 s of real time pass;
    // with stepMs, the clock moves that far at each turn (see Pass).
    bool Wait(const std::function<bool()>& done, DWORD stepMs = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (winport::PumpUntilIdle(), !done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (stepMs)
                Pass(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Moves the fake clock ms ahead, pumping the page's timers that fall due, in steps of at most 100 ms.
    // Datagrams travel in real time: while the link has a request or a transfer under way, the clock moves
    // at most kPace times as fast as real time, so that an answer a busy machine delivers late is late by
    // its real delay and not by a time-out the test ran through in a moment.
    void Pass(DWORD ms) {
        while (ms > 0) {
            const DWORD step = std::min<DWORD>(ms, 100);
            if (LinkBusy())
                std::this_thread::sleep_until(m_lastStep + std::chrono::milliseconds(step / kPace));
            winport::PumpFor(step);
            m_lastStep = std::chrono::steady_clock::now();
            ms -= step;
        }
    }
    bool LinkBusy() {
        return m_page.NetRequestsRunning() || m_cnnt.m_bBusy.load() != 0 || m_cnnt.m_bTransfer.load() != 0;
    }
    static constexpr DWORD kPace = 10;
    std::chrono::steady_clock::time_point m_lastStep = std::chrono::steady_clock::now();
    std::string WriteJob(const std::string& name, size_t bytes) {
        std::vector<BYTE> data(bytes);
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<BYTE>(i * 7 + 1);
        const std::string native = m_native + "/" + name;
        std::ofstream(native, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), (std::streamsize)bytes);
        return std::string(winport::WindowsPath(native));
    }
    std::vector<BYTE> ReadNative(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    CString Status() {
        CString text;
        m_page.GetDlgItemText(IDC_FILE_STATUS, text);
        return text;
    }

    winport::FakeClock m_clock;
    std::unique_ptr<netsim::Controllers> m_net;
    CNetServer m_server;
    CPageFileman m_page;
    std::unique_ptr<BarStandIn> m_bar;
};

TEST_F(NetFilePage, ListKeepsTheControllersOrder) {
    m_net->SetFiles(
        {{"OLD.DAT", 10, Day(2010, 1, 2)}, {"NEW.DAT", 2048, Day(2024, 5, 1)}, {"MID.DAT", 1500, 0}});
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return m_page.m_listFile.GetItemCount() == 3; }));
    // The rows keep the order of the list the controller sent (its own, newest first), not re-sorted.
    tagFileInfo* sent = m_cnnt.m_pNetSession->GetFileList();
    ASSERT_NE(sent, nullptr);
    std::vector<std::string> order;
    for (tagFileInfo* node = sent; node != nullptr; node = node->pNext)
        order.push_back(node->szName);
    CNetCNConnector::DeleteFileList(sent);
    ASSERT_EQ(order.size(), 3u);
    struct Expect {
        const char* size;
        const char* date;
    };
    const std::map<std::string, Expect> of = {{"OLD.DAT", {"1KB", "2010-01-02 12:00"}},
                                              {"NEW.DAT", {"2KB", "2024-05-01 12:00"}},
                                              {"MID.DAT", {"2KB", "1980-00-00 00:00"}}};
    for (int row = 0; row < 3; ++row) {
        const std::string name = order[static_cast<size_t>(row)];
        EXPECT_EQ(std::string(m_page.m_listFile.GetItemText(row, 0)), std::to_string(row + 1) + ". " + name);
        EXPECT_STREQ(m_page.m_listFile.GetItemText(row, 1), of.at(name).size);
        EXPECT_STREQ(m_page.m_listFile.GetItemText(row, 2), of.at(name).date);
        EXPECT_EQ(m_page.m_listFile.GetItemData(row), static_cast<DWORD_PTR>(row));
    }
}

// Load pressed again while the page's own list is still coming waits for that list: nothing is told as
// refused, the status line says the list is being read, and the rows are refreshed when it comes. Load
// while the controller answers a list that is not the page's (the device bar's) waits for it too and asks
// its own after it. A list the link refuses (here: the link is not open) is told with its reason in a box,
// and the rows shown stay as they were.
TEST_F(NetFilePage, ASecondLoadWaitsForTheListComingAndARefusedOneIsTold) {
    m_net->SetFiles({{"OLD.DAT", 10, Day(2010, 1, 2)}, {"NEW.DAT", 2048, Day(2024, 5, 1)}});
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return m_page.m_listFile.GetItemCount() == 2 && !m_page.NetRequestsRunning(); }));
    const auto rows = [&] {
        std::vector<std::string> texts;
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
            texts.push_back(std::string(m_page.m_listFile.GetItemText(r, 0)));
        return texts;
    };
    const std::string coming =
        "The list is being read from the controller; the rows are refreshed when it has come.";
    const std::vector<std::string> first = rows();

    winport::user::ClearMessageBoxes();
    m_net->AnswerLists(false);
    m_net->SetFiles({{"ONE.DAT", 1, Day(2020, 1, 1)}});
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    Pass(500);
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(std::string(Status()), coming);
    EXPECT_EQ(rows(), first);
    m_net->AnswerLists(true);
    ASSERT_TRUE(Wait([&] { return rows() == std::vector<std::string>{"1. ONE.DAT"}; }, 100));
    ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
    Pass(500);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(std::string(Status()), "Network");

    // The device bar's list (asked on the controller's news) runs unanswered; Load waits behind it.
    m_net->AnswerLists(false);
    ASSERT_EQ(m_cnnt.UpdateCNCList(1), 1);
    m_net->SetFiles({{"TWO.DAT", 2, Day(2021, 1, 1)}, {"ONE.DAT", 1, Day(2020, 1, 1)}});
    const int lists = m_net->Received(netsim::Packet::List);
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(std::string(Status()), coming);
    m_net->AnswerLists(true);
    ASSERT_TRUE(
        Wait([&] { return !m_page.NetRequestsRunning() && m_page.m_listFile.GetItemCount() == 2; }, 100));
    EXPECT_GT(m_net->Received(netsim::Packet::List), lists + 1)
        << "the page's own list asked after the bar's";
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. TWO.DAT", "2. ONE.DAT"}));
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    m_cnnt.DisConnectNetCNC();
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    const std::string refused = "The list was not refreshed: the link to the controller is not open.";
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, refused);
    EXPECT_EQ(std::string(Status()), refused);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. TWO.DAT", "2. ONE.DAT"}));
}

// The file chosen is the file the controller gets: a name with "," goes whole (a file of its first part
// beside it is not sent), a path with "|" (the transfer text's separator) is refused with a message.
TEST_F(NetFilePage, AChosenNameWithACommaIsSentWholeAndOneWithABarIsRefused) {
    WriteJob("part", 300);
    const std::string job = WriteJob("part,2.dat", 3000);
    winport::user::FileDialogAnswer answer;
    answer.paths = {job};
    winport::user::AnswerNextFileDialog(answer);
    winport::user::Click(&m_page, IDC_FILE_TRANSFER);
    ASSERT_TRUE(Wait(
        [&] {
            const std::string stored = m_net->Stored("part,2.dat");
            return m_cnnt.IsJobSendFinish() == 1 && ReadNative(stored).size() == 3000;
        },
        100));
    EXPECT_EQ(ReadNative(m_net->Stored("part,2.dat")), ReadNative(m_native + "/part,2.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_net->Stored("part")));

    winport::user::ClearMessageBoxes();
    const std::string barred = WriteJob("x|y.dat", 100);
    answer.paths = {barred};
    winport::user::AnswerNextFileDialog(answer);
    winport::user::Click(&m_page, IDC_FILE_TRANSFER);
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cannot hold \"|\""), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(barred), std::string::npos) << boxes[0].text;
    // Handed on by the design program, such a path or name is refused with the message and not queued.
    winport::user::ClearMessageBoxes();
    std::string src = barred, dst = "y.dat", goodSrc = job, barredDst = "a|b.dat";
    m_page.TransDataToDst(src.data(), dst.data(), 0, 0, 1, 0, 0);
    m_page.TransDataToDst(goodSrc.data(), barredDst.data(), 0, 0, 1, 0, 0);
    EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 2u);
    // The connection refuses them too.
    EXPECT_EQ(m_cnnt.TransDataToDisk(m_page.GetSafeHwnd(), barred.c_str(), "y.dat", 0, 1, 1, 0), 0);
    EXPECT_EQ(m_cnnt.TransDataToDisk(m_page.GetSafeHwnd(), job.c_str(), "a|b.dat", 0, 1, 1, 0), 0);
}

// A name the controller's requests cannot carry whole is refused with its limit before anything goes
// out: a send's name over 62 characters (the open request would carry 124, but no delete could name the
// job after) or with a bracket, by the file page's send and by the design program's hand-over, and a
// delete's over 62 (a cut request once deleted the 62-character neighbour). At the limit the job is
// stored and deleted as chosen; a job the controller holds under a longer name (sent by an earlier
// version) is listed, and its delete refused with why.
TEST_F(NetFilePage, ANameTheControllerCannotTakeWholeIsRefusedWithItsLimit) {
    m_net->ListTheStore();
    winport::user::FileDialogAnswer answer;
    const auto sized = [](size_t length) { return std::string(length - 4, 'n') + ".dat"; };
    for (const std::string& name : {sized(63), sized(124), sized(125), std::string("job[1].dat")}) {
        SCOPED_TRACE(name);
        for (const bool handed : {false, true}) {
            winport::user::ClearMessageBoxes();
            const std::string path = WriteJob(name, 500);
            if (handed) {
                m_page.TransDataToDst(const_cast<char*>(path.c_str()), const_cast<char*>(name.c_str()), 0, 0,
                                      1, 0, 0);
            } else {
                answer.paths = {path};
                winport::user::AnswerNextFileDialog(answer);
                winport::user::Click(&m_page, IDC_FILE_TRANSFER);
            }
            EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
            const auto boxes = winport::user::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("at most 62 characters, without \"[\" or \"]\""), std::string::npos)
                << boxes[0].text;
            Pass(500);
            EXPECT_FALSE(std::filesystem::exists(m_net->Stored(name)));
        }
    }
    const std::string fits = sized(62);
    answer.paths = {WriteJob(fits, 700)};
    winport::user::AnswerNextFileDialog(answer);
    winport::user::Click(&m_page, IDC_FILE_TRANSFER);
    ASSERT_TRUE(Wait(
        [&] { return m_cnnt.IsJobSendFinish() == 1 && ReadNative(m_net->Stored(fits)).size() == 700; }, 100));

    const std::string a62 = std::string(58, 'a') + ".dat", b69 = a62 + "n_2.dat", c124 = sized(124);
    for (const std::string& name : {a62, b69, c124})
        std::ofstream(m_net->Stored(name), std::ios::binary) << name;
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return m_page.m_listFile.GetItemCount() == 4; }));
    const auto rowOf = [&](const std::string& name) {
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
            if (std::string(m_page.m_listFile.GetItemText(r, 0)) == std::to_string(r + 1) + ". " + name)
                return r;
        return -1;
    };
    for (const std::string& held : {b69, c124}) {
        SCOPED_TRACE(held);
        ASSERT_GE(rowOf(held), 0) << "listed";
        winport::user::ClearMessageBoxes();
        m_page.m_listFile.SetItemState(rowOf(held), LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&m_page, IDC_FILE_DELETE);
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u) << "the refusal, no question";
        EXPECT_NE(
            winport::user::MessageBoxes()[0].text.find("at most 62 characters, without \"*\" or \"?\" and "
                                                       "not blanks alone."),
            std::string::npos);
        m_page.m_listFile.SetItemState(rowOf(held), 0, LVIS_SELECTED);
    }
    for (const std::string& gone : {a62, fits}) {
        m_page.m_listFile.SetItemState(rowOf(gone), LVIS_SELECTED, LVIS_SELECTED);
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(&m_page, IDC_FILE_DELETE);
        EXPECT_TRUE(Wait([&] { return !std::filesystem::exists(m_net->Stored(gone)); }, 100)) << gone;
        m_page.m_listFile.SetItemState(rowOf(gone), 0, LVIS_SELECTED);
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
    }
    EXPECT_TRUE(std::filesystem::exists(m_net->Stored(b69)));
    EXPECT_TRUE(std::filesystem::exists(m_net->Stored(c124)));
}

// A job stored under a name holding "*" or "?", or of blanks alone, could be neither started nor deleted
// from either page: the file page refuses such a name before a byte goes, saying why, and so does the
// connection's send itself (the road the run-at-once sends take too).
TEST_F(NetFilePage, ASendOfANameNoStartOrDeleteCanNameIsRefusedBeforeAByteGoes) {
    m_net->ListTheStore();
    winport::user::FileDialogAnswer answer;
    for (const std::string& name : {std::string("A?.DAT"), std::string("*.DAT"), std::string("   ")}) {
        SCOPED_TRACE("[" + name + "]");
        winport::user::ClearMessageBoxes();
        const std::string path = WriteJob(name, 500);
        answer.paths = {path};
        winport::user::AnswerNextFileDialog(answer);
        winport::user::Click(&m_page, IDC_FILE_TRANSFER);
        EXPECT_EQ(m_page.m_arySrc.GetSize(), 0);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("\"*\" or \"?\", and not blanks alone"), std::string::npos)
            << boxes[0].text;
        m_cnnt.m_nErrorKind = 0;
        EXPECT_EQ(m_cnnt.TransDataToDisk(nullptr, path.c_str(), name.c_str(), 0, 1, 1, 0), 0);
        EXPECT_EQ(m_cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT);
        EXPECT_EQ(m_cnnt.m_bTransfer.load(), 0);
        Pass(1000);
        EXPECT_FALSE(std::filesystem::exists(m_net->Stored(name)));
    }
}

// The row "<n>. <name>" deletes the job of its whole name: " lead.dat" (a leading blank) beside
// "lead.dat" and "lead.dat " each go alone, after the question; a name of blanks alone, which the delete
// request may read as none (every job), is refused with its message before the question. The drive ends
// with exactly the jobs the user kept.
TEST_F(NetFilePage, ADeleteTakesTheListedNameWhole) {
    m_net->ListTheStore();
    for (const std::string& name :
         {std::string(" lead.dat"), std::string("lead.dat"), std::string("lead.dat "), std::string("   ")})
        std::ofstream(m_net->Stored(name), std::ios::binary) << name;
    // Asks for the list until it shows rows rows (a list asked for before a delete may come after it).
    const auto load = [&](int rows) {
        return Wait(
            [&] {
                if (m_page.m_listFile.GetItemCount() == rows)
                    return true;
                winport::user::Click(&m_page, IDC_FILE_LOAD);
                return false;
            },
            100);
    };
    const auto rowOf = [&](const std::string& name) {
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
            if (std::string(m_page.m_listFile.GetItemText(r, 0)) == std::to_string(r + 1) + ". " + name)
                return r;
        return -1;
    };
    const auto choose = [&](int row) {
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
            m_page.m_listFile.SetItemState(r, r == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    };
    ASSERT_TRUE(load(4));

    winport::user::ClearMessageBoxes();
    choose(rowOf("   "));
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u) << "the refusal, no question";
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("without \"*\" or \"?\" and not blanks alone"),
              std::string::npos);

    int rows = 4;
    for (const std::string& name : {std::string(" lead.dat"), std::string("lead.dat ")}) {
        SCOPED_TRACE(name);
        choose(rowOf(name));
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(&m_page, IDC_FILE_DELETE);
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
        ASSERT_TRUE(Wait([&] { return !std::filesystem::exists(m_net->Stored(name)); }));
        ASSERT_TRUE(load(--rows));
    }
    EXPECT_TRUE(std::filesystem::exists(m_net->Stored("lead.dat")));
    EXPECT_TRUE(std::filesystem::exists(m_net->Stored("   ")));
}

// An upload replaces a job of the controller only after Yes to a question naming both: the list is read
// before the job goes; "a.dat" onto a drive holding "a.dat" (or "A.DAT", the drive ignores case) asks, No
// leaves the old job byte for byte, Yes replaces it; a new name goes without a question. A list of 50 jobs
// may leave one out, and a job handed over to run at once before any list was read cannot be checked:
// both ask "if there is one".
TEST_F(NetFilePage, AnUploadReplacesAJobOnlyAfterYesToAQuestionNamingBoth) {
    m_net->ListTheStore();
    const std::string old(5000, 'o');
    std::ofstream(m_net->Stored("a.dat"), std::ios::binary) << old;
    const std::string fresh = WriteJob("a.dat", 3000), upper = WriteJob("A.DAT", 200);
    const auto send = [&](const std::string& path, int answer) {
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(answer);
        winport::user::FileDialogAnswer chosen;
        chosen.paths = {path};
        winport::user::AnswerNextFileDialog(chosen);
        winport::user::Click(&m_page, IDC_FILE_TRANSFER);
        return Wait([&] { return m_page.m_arySrc.GetSize() == 0 && m_cnnt.IsJobSendFinish() == 1; }, 20);
    };
    const auto stored = [&](const std::string& name) {
        const std::vector<BYTE> bytes = ReadNative(m_net->Stored(name));
        return std::string(bytes.begin(), bytes.end());
    };
    const auto question = [&] {
        const auto boxes = winport::user::MessageBoxes();
        return boxes.size() == 1 ? boxes[0].text : "boxes: " + std::to_string(boxes.size());
    };
    for (const std::string& path : {fresh, upper}) {
        const std::string own = path == fresh ? "a.dat" : "A.DAT";
        SCOPED_TRACE(own);
        ASSERT_TRUE(send(path, IDNO));
        EXPECT_NE(question().find("The controller stores the job " + own + " as " + own +
                                  ".\r\n\r\nThe job a.dat now on the controller (5000 bytes, "),
                  std::string::npos)
            << question();
        EXPECT_NE(question().find(") will be replaced.\r\n\r\nSend it?"), std::string::npos) << question();
        EXPECT_EQ(winport::user::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(std::string(Status()), own + " was not sent: the controller keeps its job a.dat");
        Pass(2000);
        EXPECT_EQ(stored("a.dat"), old);
        const auto drive = std::filesystem::path(m_net->Stored("a.dat")).parent_path();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive), {}), 1) << drive;
    }
    ASSERT_TRUE(send(fresh, IDYES));
    EXPECT_NE(question().find("The job a.dat now on the controller (5000 bytes"), std::string::npos);
    ASSERT_TRUE(Wait([&] { return stored("a.dat").size() == 3000; }, 100));
    EXPECT_EQ(ReadNative(m_net->Stored("a.dat")), ReadNative(m_native + "/a.dat"));

    const std::string other = WriteJob("b.dat", 700);
    ASSERT_TRUE(send(other, IDNO));
    ASSERT_TRUE(Wait([&] { return stored("b.dat").size() == 700; }, 100));
    EXPECT_TRUE(winport::user::MessageBoxes().empty()) << question();
    EXPECT_EQ(stored("a.dat").size(), 3000u);

    // 50 jobs: the list may leave out a job named c.dat.
    for (int i = 0; i < 48; ++i)
        std::ofstream(m_net->Stored("j" + std::to_string(i) + ".dat"), std::ios::binary) << i;
    const std::string third = WriteJob("c.dat", 100);
    ASSERT_TRUE(send(third, IDNO));
    EXPECT_NE(
        question().find("The controller stores the job c.dat as c.dat.\r\n\r\nA job of that name on the "
                        "controller, if there is one, will be replaced. The controller holds too many "
                        "jobs to list them all.\r\n\r\nSend it?"),
        std::string::npos)
        << question();
    Pass(2000);
    EXPECT_FALSE(std::filesystem::exists(m_net->Stored("c.dat")));
    EXPECT_EQ(stored("a.dat").size(), 3000u);
}

// A job handed over to run at once is checked against the list the page shows: a listed name asks, and
// No sends and starts nothing; before any list was shown the page cannot tell, and asks "if there is one".
TEST_F(NetFilePage, AJobToRunAtOnceAsksBeforeItReplacesAListedJob) {
    m_net->ListTheStore();
    std::ofstream(m_net->Stored("run.dat"), std::ios::binary) << std::string(900, 'r');
    std::string job = WriteJob("run.dat", 400);
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDNO);
    m_page.TransDataToDst(job.data(), const_cast<char*>("new.dat"), 1, 0, 1, 1, 0);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find(
                  "The controller stores the job " + job +
                  " as new.dat.\r\n\r\nA job of that name on the controller, if there is one, will be "
                  "replaced. The controller's list could not be read.\r\n\r\nSend it?"),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_HANDED);

    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return m_page.m_listFile.GetItemCount() == 1; }, 100));
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDNO);
    m_page.TransDataToDst(job.data(), const_cast<char*>("RUN.DAT"), 1, 0, 1, 1, 0);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find(
                  "The controller stores the job run.dat as RUN.DAT.\r\n\r\nThe job run.dat now on the "
                  "controller (900 bytes, "),
              std::string::npos)
        << winport::user::MessageBoxes()[0].text;
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_HANDED);
    EXPECT_EQ(m_cnnt.IsJobSendFinish(), 1);
    Pass(2000);
    EXPECT_EQ(ReadNative(m_net->Stored("run.dat")).size(), 900u);
    // A name the list does not hold goes and starts without a question.
    winport::user::ClearMessageBoxes();
    m_page.TransDataToDst(job.data(), const_cast<char*>("new.dat"), 1, 0, 1, 1, 0);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_STARTED);
    ASSERT_TRUE(Wait([&] { return ReadNative(m_net->Stored("new.dat")).size() == 400; }, 100));
}

TEST_F(NetFilePage, RetryMarksTheHeaderAndSendsTheJobAgain) {
    const std::string job = WriteJob("direct.dat", 2000);
    m_page.m_strLastNetJob = job.c_str();
    m_page.SendMessage(WM_NET_DRCT_RETRY);
    EXPECT_EQ(m_page.m_bDirectNet, 1);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_STARTED);
    const std::vector<BYTE> marked = ReadNative(m_native + "/direct.dat");
    ASSERT_EQ(marked.size(), 2000u);
    EXPECT_EQ(marked[510], 0xFF);
    EXPECT_EQ(marked[511], 0xFF);
    EXPECT_EQ(marked[509], static_cast<BYTE>(509 * 7 + 1));
    EXPECT_EQ(marked[512], static_cast<BYTE>(512 * 7 + 1));
    ASSERT_TRUE(Wait([&] {
        return m_cnnt.IsJobSendFinish() == 1 && !m_net->Stored("NetDrct.dat").empty() &&
               ReadNative(m_net->Stored("NetDrct.dat")).size() == 2000;
    }));
    EXPECT_EQ(ReadNative(m_net->Stored("NetDrct.dat")), marked);
}

TEST_F(NetFilePage, RetryWithoutItsJobFileEndsTheDirectTransfer) {
    m_page.m_strLastNetJob = "Z:\\no\\such\\job.dat";
    m_page.m_nNetState = NET_STATE_BUSY;
    m_page.SendMessage(WM_NET_DRCT_RETRY);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_HANDED);
    EXPECT_STREQ(Status(), "The network transfer was broken off");
    EXPECT_EQ(m_cnnt.IsJobSendFinish(), 1);
}

TEST_F(NetFilePage, DeleteWithoutSelectionCancelsARunningTransfer) {
    std::string job = WriteJob("big.dat", 400000);
    m_net->HoldSession(true);
    m_page.TransDataToDst(job.data(), const_cast<char*>("BIG.DAT"), 1, 0, 1, 1, 0);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_STARTED);
    ASSERT_TRUE(Wait([&] { return m_page.m_nNetState == NET_STATE_BUSY; }, 500));
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_PAUSED);
    EXPECT_TRUE(Wait([&] { return m_net->Received(netsim::Packet::Cancel) == 1; }));
}

TEST_F(NetFilePage, PauseOfARunningTransferGoesToThePausedState) {
    std::string job = WriteJob("big.dat", 400000);
    m_net->HoldSession(true);
    m_page.TransDataToDst(job.data(), const_cast<char*>("BIG.DAT"), 1, 0, 1, 1, 0);
    ASSERT_TRUE(Wait([&] { return m_page.m_nNetState == NET_STATE_BUSY; }, 500));
    winport::user::Click(&m_page, IDC_FILE_PAUSE);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_PAUSED);
    EXPECT_TRUE(Wait([&] { return m_net->Received(netsim::Packet::Pause) == 1; }));
}

// Once the link is back after a pause, Start without a selection sends the last job again under the
// controller's direct-job name.
TEST_F(NetFilePage, StartWithoutSelectionResumesAsNetDrct) {
    const std::string job = WriteJob("direct.dat", 3000);
    m_page.m_strLastNetJob = job.c_str();
    m_page.m_bDirectNet = 1;
    m_page.m_nNetState = NET_STATE_RESUMABLE;
    winport::user::Click(&m_page, IDC_FILE_START);
    EXPECT_EQ(m_page.m_nNetState, NET_STATE_STARTED);
    ASSERT_TRUE(Wait([&] {
        return !m_net->Stored("NetDrct.dat").empty() &&
               ReadNative(m_net->Stored("NetDrct.dat")).size() == 3000;
    }));
    EXPECT_EQ(ReadNative(m_net->Stored("NetDrct.dat")), ReadNative(m_native + "/direct.dat"));
}

} // namespace

namespace {

// The page's deletes, lists and starts on a network controller, each told when it is not carried out.
class NetRequests : public NetFilePage {
protected:
    void SetUp() override {
        NetFilePage::SetUp();
        if (HasFatalFailure())
            return;
        m_net->ListTheStore();
        std::ofstream(m_net->Stored("keep.dat"), std::ios::binary) << "keep";
        ASSERT_TRUE(Reload());
    }
    std::set<std::string> StoreJobs() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(m_net->Stored("keep.dat")).parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> RowJobs() {
        std::set<std::string> names;
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r) {
            const std::string text(m_page.m_listFile.GetItemText(r, 0));
            names.insert(text.substr(text.find(". ") + 2));
        }
        return names;
    }
    void AddJobs(const std::string& prefix, int count) {
        for (int i = 0; i < count; ++i)
            std::ofstream(m_net->Stored(prefix + std::to_string(i) + ".dat"), std::ios::binary)
                << prefix << i;
    }
    void Choose(const std::set<std::string>& names) {
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r) {
            const std::string text(m_page.m_listFile.GetItemText(r, 0));
            m_page.m_listFile.SetItemState(
                r, names.count(text.substr(text.find(". ") + 2)) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    // No request of the page runs and the rows are the controller's store.
    bool Settled() { return !m_page.NetRequestsRunning() && RowJobs() == StoreJobs(); }
    // Brings the rows to the store as it is now. The controller's answer travels in real time: on a machine
    // starved of time it may stop or not come before the link gives up, and the page then tells so and
    // marks the rows; Load is pressed again then, as a user would. A list shown as whole that is not the
    // store is never taken.
    bool Reload() {
        for (int pressed = 0; pressed < 4; ++pressed) {
            winport::user::Click(&m_page, IDC_FILE_LOAD);
            if (!Wait([&] { return !m_page.NetRequestsRunning(); }, 100))
                return false;
            if (Settled())
                return true;
            if (std::string(Status()) == "Network")
                return false;
            winport::user::ClearMessageBoxes(); // the box telling the list that did not come
        }
        return false;
    }
    // Yes to the question of a delete of the rows chosen.
    // The question names the chosen rows' jobs in row order (asked keeps it).
    void DeleteChosen(const std::set<std::string>& names) {
        Choose(names);
        asked = "Delete the selected files?\r\n";
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r) {
            const std::string text(m_page.m_listFile.GetItemText(r, 0));
            if (names.count(text.substr(text.find(". ") + 2)))
                asked += "\r\n" + text.substr(text.find(". ") + 2);
        }
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(&m_page, IDC_FILE_DELETE);
    }
    std::string asked;
    // The connection's request and receive time-out (real time on this link).
    static constexpr int kLinkTimeoutMs = 2000;
    // Whether the link may have timed out since `since`: it told an answer cut by its time-outs, or as long
    // as a time-out has passed. On a machine starved of time (every core busy) even whole lists can come too
    // late, and the outcome of each row is then not known in advance.
    bool LinkStarved(std::chrono::steady_clock::time_point since) {
        if (std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kLinkTimeoutMs))
            return true;
        for (const std::string& box : Boxes())
            if (box.find("the controller's answer stopped before its end") != std::string::npos ||
                box.find("the controller did not answer") != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : winport::user::MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // Every name of the set but the one given to SetUp, in order.
    static std::set<std::string> FirstOf(const std::set<std::string>& names, size_t count) {
        std::set<std::string> first;
        for (const std::string& name : names)
            if (name != "keep.dat" && first.size() < count)
                first.insert(name);
        return first;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : "\r\n") + line;
        return text;
    }
};

// A delete waits for the request running before it (a list asked by Load still coming 1.4 s or 3.4 s after
// the click, a controller silent for the first 1.5 s of the deletes), one at a time: every chosen job goes,
// no other, nothing is told but the question, and the list after the last delete is the controller's store.
TEST_F(NetRequests, DeletesWaitForTheRequestBeforeThemAndTheListFollowsTheLast) {
    struct Case {
        const char* what;
        size_t chosen;
        DWORD listHeldMs;     // Load's list unanswered this long after the delete
        DWORD deleteSilentMs; // the deletes unanswered this long
    };
    const Case cases[] = {
        {"Load's list 1.4 s late, one row", 1, 1400, 0},  {"Load's list 1.4 s late, three rows", 3, 1400, 0},
        {"Load's list 3.4 s late, one row", 1, 3400, 0},  {"Load's list 3.4 s late, three rows", 3, 3400, 0},
        {"controller silent 1.5 s, one row", 1, 0, 1500}, {"controller silent 1.5 s, three rows", 3, 0, 1500},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddJobs("r" + std::to_string(round++) + "_", 4);
        ASSERT_TRUE(Reload());
        const std::set<std::string> before = StoreJobs(), chosen = FirstOf(before, c.chosen);
        winport::user::ClearMessageBoxes();
        if (c.listHeldMs) {
            m_net->AnswerLists(false);
            winport::user::Click(&m_page, IDC_FILE_LOAD);
        }
        if (c.deleteSilentMs)
            m_net->AnswerLists(false);
        DeleteChosen(chosen);
        for (DWORD ms = 0; ms < c.listHeldMs + c.deleteSilentMs; ms += 100)
            Pass(100);
        m_net->AnswerLists(true);
        ASSERT_TRUE(Wait([&] { return Settled(); }, 10)) << Joined(Boxes());
        EXPECT_EQ(Boxes(), std::vector<std::string>{asked});
        std::set<std::string> kept = before;
        for (const std::string& name : chosen)
            kept.erase(name);
        EXPECT_EQ(StoreJobs(), kept);
        EXPECT_EQ(std::string(Status()), "Network");
    }
}

// A delete the controller never confirms, or the link refuses because the controller has started a job, is
// told with the job's name and the reason in one box for the batch, and its row stays; the list asked after
// it is told and marked when it cannot be read; nothing is deleted. The Delete button is disabled while the
// job runs; once it has ended the list is read again.
TEST_F(NetRequests, ADeleteNotCarriedOutIsToldWithItsNameAndItsRowStays) {
    AddJobs("job", 3);
    ASSERT_TRUE(Reload());
    const std::set<std::string> before = StoreJobs(), chosen = FirstOf(before, 3);
    ASSERT_EQ(chosen, (std::set<std::string>{"job0.dat", "job1.dat", "job2.dat"}));
    // The deletes go in the order of the rows.
    std::vector<std::string> order;
    for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r) {
        const std::string text(m_page.m_listFile.GetItemText(r, 0));
        if (chosen.count(text.substr(text.find(". ") + 2)))
            order.push_back(text.substr(text.find(". ") + 2));
    }
    ASSERT_EQ(order.size(), 3u);
    const std::string unconfirmed = "The controller did not confirm the delete of %: the controller did not "
                                    "answer. The list shows whether the job is still stored.";
    const auto of = [](std::string text, const std::string& name) {
        return text.replace(text.find('%'), 1, name);
    };
    struct Case {
        const char* what;
        bool working;
        std::vector<std::string> told;
        std::string listTold;
    };
    const std::string busy = "the controller is running a job or taking a file";
    const Case cases[] = {
        {"answers lost",
         false,
         {of(unconfirmed, order[0]), of(unconfirmed, order[1]), of(unconfirmed, order[2])},
         "The list was not read again: the controller did not answer. The rows shown may not be the "
         "controller's jobs."},
        {"a job started after the first delete went",
         true,
         {of(unconfirmed, order[0]), order[1] + " was not deleted: " + busy + ".",
          order[2] + " was not deleted: " + busy + "."},
         "The list was not read again: " + busy + ". The rows shown may not be the controller's jobs."},
    };
    StatusLineRecord status;
    ASSERT_TRUE(status.SubclassDlgItem(IDC_FILE_STATUS, &m_page));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winport::user::ClearMessageBoxes();
        // The list that finds the chosen jobs comes; the deletes, and the list after them, go unanswered.
        m_net->AnswerDeletes(false);
        const int requests = m_net->Received(netsim::Packet::Delete);
        DeleteChosen(chosen);
        status.texts.clear();
        ASSERT_TRUE(Wait([&] { return m_net->Received(netsim::Packet::Delete) > requests; }, 10));
        m_net->AnswerLists(false);
        if (c.working) {
            m_net->SetWorking(true);
            ASSERT_TRUE(Wait([&] { return m_cnnt.m_nWorkState.load() == DEV_WORK_RUNNING; }, 100));
        }
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
        EXPECT_EQ(Boxes(), (std::vector<std::string>{asked, Joined(c.told)}));
        // The last thing told in the status line; a tick since may have shown the device's state over it.
        std::string told;
        for (const std::string& text : status.texts)
            if (text.rfind("Network", 0) != 0)
                told = text;
        EXPECT_EQ(told, c.listTold);
        if (c.working)
            EXPECT_EQ(std::string(Status()), c.listTold) << "the device's state is not shown while it works";
        else
            EXPECT_TRUE(std::string(Status()) == c.listTold ||
                        std::string(Status()) == "Network (list not read again)")
                << Status();
        EXPECT_EQ(StoreJobs(), before);
        EXPECT_EQ(RowJobs(), before) << "the rows stay";
        if (c.working) {
            EXPECT_FALSE(m_page.GetDlgItem(IDC_FILE_DELETE)->IsWindowEnabled());
            m_net->SetWorking(false);
            ASSERT_TRUE(Wait([&] { return m_cnnt.m_nWorkState.load() == DEV_WORK_IDLE; }, 100));
        } else {
            Pass(500);
            EXPECT_EQ(std::string(Status()), "Network (list not read again)");
        }
        m_net->AnswerLists(true);
        m_net->AnswerDeletes(true);
        if (!c.working)
            winport::user::Click(&m_page, IDC_FILE_LOAD);
        ASSERT_TRUE(Wait([&] { return Settled() && std::string(Status()) == "Network"; }, 100))
            << "read again (once the job has ended)";
        EXPECT_EQ(Boxes().size(), 2u);
    }
}

// Hundreds of rounds of Load and a delete of 1 to 3 rows at once, the list still coming: every chosen job
// is deleted, no other, and the rows after the last delete are the controller's store.
TEST_F(NetRequests, HundredsOfRoundsOfLoadThenDeleteEndWithTheStoresList) {
    AddJobs("first", 6);
    ASSERT_TRUE(Reload());
    unsigned seed = 217;
    int deleted = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Six jobs beside keep.dat at every round.
        AddJobs("n" + std::to_string(round) + "_", 7 - static_cast<int>(StoreJobs().size()));
        const std::set<std::string> shown = RowJobs(), before = StoreJobs();
        seed = seed * 1103515245u + 12345u;
        std::set<std::string> chosen;
        for (const std::string& name : shown)
            if (name != "keep.dat" && chosen.size() < 1 + (seed >> 16) % 3)
                chosen.insert(name);
        winport::user::ClearMessageBoxes();
        winport::user::Click(&m_page, IDC_FILE_LOAD);
        DeleteChosen(chosen);
        // The clock stands still: every request ends with its answer, none by a time-out.
        ASSERT_TRUE(Wait([&] { return Settled(); }));
        std::set<std::string> kept = before;
        for (const std::string& name : chosen)
            kept.erase(name);
        ASSERT_EQ(StoreJobs(), kept);
        ASSERT_EQ(Boxes(), std::vector<std::string>{asked});
        deleted += static_cast<int>(chosen.size());
    }
    EXPECT_GT(deleted, 200);
}

// While an upload runs a delete of chosen rows is told, with no question, and deletes nothing.
TEST_F(NetRequests, ADeleteWhileAnUploadRunsIsTold) {
    AddJobs("up", 2);
    ASSERT_TRUE(Reload());
    const std::set<std::string> before = StoreJobs();
    std::string job = WriteJob("big.dat", 400000);
    m_net->HoldSession(true);
    m_page.TransDataToDst(job.data(), const_cast<char*>("BIG.DAT"), 1, 0, 1, 1, 0);
    ASSERT_TRUE(Wait([&] { return m_cnnt.IsNetDeviceBusy() == 1; }, 10));
    winport::user::ClearMessageBoxes();
    Choose({"up0.dat"});
    winport::user::Click(&m_page, IDC_FILE_DELETE);
    const std::string told = "Nothing was deleted: a job is being sent to the controller. Delete again when "
                             "the transfer has ended.";
    EXPECT_EQ(Boxes(), std::vector<std::string>{told});
    EXPECT_EQ(std::string(Status()), told);
    EXPECT_FALSE(m_page.NetRequestsRunning());
    m_net->HoldSession(false);
    EXPECT_EQ(StoreJobs().count("up0.dat"), 1u);
}

// "Send and run" and Start: a start the controller never confirms is told ("stored, not started" for a
// job just sent), and a job's start that finds a listed job's start still waiting waits behind it and
// goes once that one has ended; answered, nothing is told.
TEST_F(NetRequests, AStartNotCarriedOutIsTold) {
    struct Case {
        const char* what;
        bool listedFirst;  // Start on a listed job's row before the send and run
        bool answerSecond; // starts answered again once the first has been told
        std::vector<std::string> told;
        int starts; // start texts the controller received (at least, when the second is answered)
    };
    const std::string notConfirmed = "the controller did not confirm the start";
    const Case cases[] = {
        {"send and run, start unanswered",
         false,
         false,
         {"new0.dat was stored, not started: " + notConfirmed + "."},
         4},
        {"behind a listed job's start, both unanswered",
         true,
         false,
         {"keep.dat was not started: " + notConfirmed + ".",
          "new1.dat was stored, not started: " + notConfirmed + "."},
         8},
        {"behind a listed job's start, the second answered",
         true,
         true,
         {"keep.dat was not started: " + notConfirmed + "."},
         5},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "new" + std::to_string(index++) + ".dat";
        std::string job = WriteJob("local_" + name, 700);
        ASSERT_TRUE(Reload());
        winport::user::ClearMessageBoxes();
        m_net->AnswerStarts(false);
        const int startsBefore = m_net->Received(netsim::Packet::Start);
        if (c.listedFirst) {
            Choose({"keep.dat"});
            for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
                if (std::string(m_page.m_listFile.GetItemText(r, 0)).find("keep.dat") != std::string::npos)
                    m_page.m_listFile.SetSelectionMark(r);
            winport::user::Click(&m_page, IDC_FILE_START);
            ASSERT_TRUE(Wait([&] { return m_net->Received(netsim::Packet::Start) > startsBefore; }, 10));
        }
        m_page.TransDataToDst(job.data(), const_cast<char*>(name.c_str()), 1, 0, 1, 1, 0);
        ASSERT_TRUE(Wait([&] { return ReadNative(m_net->Stored(name)).size() == 700; }, 20));
        if (c.answerSecond) {
            ASSERT_TRUE(Wait([&] { return Boxes().size() == 1; }, 100));
            m_net->AnswerStarts(true);
        }
        ASSERT_TRUE(Wait(
            [&] {
                return m_net->Received(netsim::Packet::Start) - startsBefore >= c.starts &&
                       m_net->LastCommandString().find(name) != std::string::npos &&
                       Boxes().size() >= c.told.size();
            },
            100));
        Pass(5000);
        EXPECT_EQ(Boxes(), c.told);
        const int starts = m_net->Received(netsim::Packet::Start) - startsBefore;
        if (c.answerSecond) {
            EXPECT_GE(starts, c.starts);
        } else {
            EXPECT_EQ(starts, c.starts) << "each sent 1 + 3 times";
            EXPECT_NE(m_page.m_nNetState, NET_STATE_STARTED) << "not taken as running";
        }
        EXPECT_EQ(m_net->LastCommandString(), "0 S:/" + name)
            << "the controller was asked to run the new job";
        m_net->AnswerStarts(true);
    }
}

// A list that does not come whole (a block of the answer lost) is asked once more; when that one fails too,
// what it brought is shown, marked incomplete, and told, in a box after Load. The next whole list clears
// the mark.
TEST_F(NetRequests, AListThatDoesNotComeWholeIsAskedAgainThenShownMarked) {
    AddJobs("many", 120);
    m_net->SkipListBlocks({1});
    const int before = m_net->Received(netsim::Packet::Bulk);
    winport::user::ClearMessageBoxes();
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 10));
    EXPECT_EQ(m_net->Received(netsim::Packet::Bulk) - before, 2) << "asked once more";
    const std::set<std::string> shown = RowJobs(), stored = StoreJobs();
    EXPECT_GT(shown.size(), 0u);
    EXPECT_LT(shown.size(), stored.size());
    for (const std::string& name : shown)
        EXPECT_EQ(stored.count(name), 1u) << name;
    const std::string told =
        "The list is incomplete: a block of the controller's answer was lost or came out of "
        "order; " +
        std::to_string(shown.size()) + " jobs are shown.";
    EXPECT_EQ(Boxes(), std::vector<std::string>{told});
    Pass(500);
    EXPECT_EQ(std::string(Status()), "Network (incomplete list)");

    m_net->SkipListBlocks({});
    winport::user::Click(&m_page, IDC_FILE_LOAD);
    ASSERT_TRUE(Wait([&] { return Settled() && std::string(Status()) == "Network"; }, 10));
    EXPECT_EQ(Boxes().size(), 1u) << Joined(Boxes());
}

// Start and Delete taken on the first, middle and last rows act on the job each row shows, or are refused
// and told with its name: never on another job. The rows came from a list that came whole or incomplete (a
// block of the answer lost once, twice or on every answer, at each block), after another panel added a job
// before them; between the list and the command the store changed again (a job added before the rows, or
// the row's job deleted, renamed, or stored over with another size). The three rows' commands are taken
// at once, on the rows as shown.
TEST_F(NetRequests, ACommandOnARowActsOnTheJobItShowsOrIsToldNeverAnother) {
    enum Change { kNone, kAdded, kDeleted, kRenamed, kReplaced };
    struct Case {
        int block;  // the block of the list answers lost (-1: none)
        int losses; // answers that lose it, from Load's on (Load asks twice; 99: every answer)
        Change change;
        int row; // the row (0 first, 1 middle, 2 last) whose job the change touches
    };
    const Case cases[] = {
        {-1, 0, kNone, 0},     {-1, 0, kAdded, 0},   {-1, 0, kDeleted, 1}, {-1, 0, kRenamed, 2},
        {-1, 0, kReplaced, 0}, {0, 1, kDeleted, 0},  {1, 1, kAdded, 0},    {2, 1, kRenamed, 2},
        {0, 2, kAdded, 0},     {0, 2, kDeleted, 1},  {1, 2, kNone, 0},     {1, 2, kAdded, 0},
        {1, 2, kRenamed, 2},   {2, 2, kReplaced, 1}, {2, 2, kDeleted, 2},  {1, 99, kNone, 0},
        {1, 99, kAdded, 0},    {1, 99, kDeleted, 0}, {2, 99, kRenamed, 1},
    };
    const std::filesystem::path drive = std::filesystem::path(m_net->Stored("keep.dat")).parent_path();
    const auto store = [&] {
        std::map<std::string, uintmax_t> sizes;
        for (const auto& entry : std::filesystem::directory_iterator(drive))
            sizes[entry.path().filename().string()] = entry.file_size();
        return sizes;
    };
    const auto rows = [&] {
        std::vector<std::string> names;
        for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r) {
            const std::string text(m_page.m_listFile.GetItemText(r, 0));
            names.push_back(text.substr(text.find(". ") + 2));
        }
        return names;
    };
    struct Pick {
        std::string name;
        uintmax_t size;
    };
    // The case's store, rows and change; the jobs of the first, middle and last rows as shown.
    const auto prepare = [&](const Case& c, std::vector<Pick>& picks) {
        // A list asked before the store is rewritten (one the timer asked after the last command) has
        // ended first: Load would join it and show the store as it was.
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
        m_net->LoseListBlocks({}, 0);
        for (const auto& entry : std::filesystem::directory_iterator(drive))
            std::filesystem::remove(entry.path());
        for (int i = 1; i <= 120; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "J%04d.DAT", i);
            std::ofstream(m_net->Stored(name), std::ios::binary) << std::string(name, 5);
        }
        std::ofstream(m_net->Stored("keep.dat"), std::ios::binary) << "keep";
        ASSERT_TRUE(Reload());
        std::ofstream(m_net->Stored("A0001.DAT"), std::ios::binary) << "A0001";
        if (c.block >= 0)
            m_net->LoseListBlocks({c.block}, c.losses);
        winport::user::Click(&m_page, IDC_FILE_LOAD);
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
        const std::vector<std::string> shown = rows();
        ASSERT_GE(shown.size(), 3u);
        const auto sizes = store();
        picks.clear();
        for (size_t at : {size_t{0}, shown.size() / 2, shown.size() - 1})
            picks.push_back({shown[at], sizes.at(shown[at])});
        const std::string target = m_net->Stored(picks[static_cast<size_t>(c.row)].name);
        switch (c.change) {
        case kAdded:
            std::ofstream(m_net->Stored("A0000.DAT"), std::ios::binary) << "A0000";
            break;
        case kDeleted:
            std::filesystem::remove(target);
            break;
        case kRenamed:
            std::filesystem::rename(target, m_net->Stored("R" + picks[static_cast<size_t>(c.row)].name));
            break;
        case kReplaced:
            std::ofstream(target, std::ios::binary | std::ios::trunc) << "stored over by another panel";
            break;
        case kNone:
            break;
        }
        winport::user::ClearMessageBoxes();
    };
    // Whether a pick's job goes, else the reason told: the list that looks for it shows the names visible.
    const auto outcome = [&](const Pick& pick, const std::map<std::string, uintmax_t>& now,
                             const std::set<std::string>& visible, bool checkWhole, std::string& why) {
        const auto found = now.find(pick.name);
        if (found != now.end() && found->second == pick.size && visible.count(pick.name))
            return true;
        why = found != now.end() && found->second != pick.size
                  ? "the controller's job of that name is no longer the one the row showed: its size or date "
                    "has changed."
              : found == now.end() && checkWhole
                  ? "the controller no longer holds it: it was deleted or renamed since the list was shown."
                  : "the list read just now is incomplete (";
        return false;
    };
    // The box's lines against the expected ones ("(" ends a reason whose cause follows).
    const auto toldAs = [](const std::string& box, const std::vector<std::string>& lines) {
        std::vector<std::string> told;
        for (size_t at = 0; at <= box.size();) {
            const size_t end = std::min(box.find("\r\n", at), box.size());
            told.push_back(box.substr(at, end - at));
            at = end + 2;
        }
        if (told.size() != lines.size())
            return false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].back() == '(' ? told[i].compare(0, lines[i].size(), lines[i]) != 0 ||
                                             told[i].find(") and does not show it.") == std::string::npos
                                       : told[i] != lines[i])
                return false;
        return true;
    };

    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(round++));
        const bool checkWhole = c.block < 0 || c.losses < 99;
        std::vector<Pick> picks;

        // Start on each of the three rows.
        prepare(c, picks);
        if (HasFatalFailure())
            return;
        const auto now = store();
        const size_t sentBefore = m_net->CommandStrings().size();
        // The list the starts wait for is held until all three are taken: the rows stay as shown.
        const auto startsAt = std::chrono::steady_clock::now();
        m_net->AnswerLists(false);
        for (const Pick& pick : picks) {
            const std::vector<std::string> shown = rows();
            const int row =
                static_cast<int>(std::find(shown.begin(), shown.end(), pick.name) - shown.begin());
            Choose({pick.name});
            m_page.m_listFile.SetSelectionMark(row);
            ASSERT_LT(row, static_cast<int>(shown.size()));
            winport::user::Click(&m_page, IDC_FILE_START);
        }
        m_net->AnswerLists(true);
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
        const std::vector<std::string> after = rows();
        const std::set<std::string> visible(after.begin(), after.end());
        std::vector<std::string> started, refused;
        // Each row's job is started or told by name, whatever the lists lost.
        const auto settledStarts = [&] {
            const std::vector<std::string> texts = m_net->CommandStrings();
            const std::string box = Boxes().empty() ? std::string() : Boxes()[0];
            for (const Pick& pick : picks)
                if (std::find(texts.begin() + static_cast<long>(sentBefore), texts.end(),
                              "0 S:/" + pick.name) == texts.end() &&
                    box.find(pick.name + " was not started: ") == std::string::npos)
                    return false;
            return true;
        };
        ASSERT_TRUE(Wait(settledStarts, 100)) << Joined(Boxes());
        if (c.block >= 0 || LinkStarved(startsAt)) {
            // Which of the lossy lists finds each row depends on how many lists a starved link asks (see the
            // deletes below); a machine starved of time loses whole lists' answers to its time-outs as well:
            // each row's job is started only while it is the one shown, or it is told by name; no other job
            // starts.
            Pass(3000);
            const std::vector<std::string> texts = m_net->CommandStrings();
            std::vector<std::string> taken, expected;
            for (auto at = texts.begin() + static_cast<long>(sentBefore); at != texts.end(); ++at)
                if (taken.empty() || taken.back() != *at)
                    taken.push_back(*at);
            bool anyRefused = false;
            for (const Pick& pick : picks) {
                const std::string text = "0 S:/" + pick.name;
                if (std::find(taken.begin(), taken.end(), text) != taken.end()) {
                    expected.push_back(text);
                    const auto was = now.find(pick.name);
                    EXPECT_TRUE(was != now.end() && was->second == pick.size)
                        << pick.name << " started though it was no longer the row's job";
                } else {
                    anyRefused = true;
                }
            }
            EXPECT_EQ(taken, expected) << "only the rows' own jobs start, in the rows' order";
            EXPECT_EQ(Boxes().size(), anyRefused ? 1u : 0u) << Joined(Boxes());
            EXPECT_EQ(store(), now) << "a start deletes nothing";
        } else {
            for (const Pick& pick : picks) {
                std::string why;
                if (outcome(pick, now, visible, checkWhole, why))
                    started.push_back("0 S:/" + pick.name);
                else
                    refused.push_back(pick.name + " was not started: " + why);
            }
            ASSERT_TRUE(Wait(
                [&] {
                    return m_net->CommandStrings().size() >= sentBefore + started.size() &&
                           Boxes().size() == (refused.empty() ? 0u : 1u);
                },
                100))
                << Joined(Boxes());
            Pass(3000);
            // The link sends a start again, the same packet, when its answer is late (a starved machine); the
            // controller takes the commands in order, a repeat right after its own being that resend.
            const std::vector<std::string> texts = m_net->CommandStrings();
            std::vector<std::string> taken;
            for (auto at = texts.begin() + static_cast<long>(sentBefore); at != texts.end(); ++at)
                if (taken.empty() || taken.back() != *at)
                    taken.push_back(*at);
            EXPECT_EQ(taken, started);
            ASSERT_EQ(Boxes().size(), refused.empty() ? 0u : 1u);
            if (!refused.empty()) {
                EXPECT_TRUE(toldAs(Boxes()[0], refused)) << Boxes()[0];
            }
            EXPECT_EQ(store(), now) << "a start deletes nothing";
        }

        // Delete of the three rows at once, on the same store and the same losses.
        prepare(c, picks);
        if (HasFatalFailure())
            return;
        std::set<std::string> chosen;
        for (const Pick& pick : picks)
            chosen.insert(pick.name);
        const auto beforeDelete = store();
        const auto deletesAt = std::chrono::steady_clock::now();
        DeleteChosen(chosen);
        ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
        if (c.block < 0 && !LinkStarved(deletesAt)) {
            // Lists that come whole show the store as it is: the outcome of each row is known. (The rows are
            // this round's: a starved machine's Load may have joined a list asked before the store changed,
            // so they need not be the starts' rows.)
            std::map<std::string, uintmax_t> kept = store();
            std::set<std::string> listed;
            for (const auto& entry : beforeDelete)
                listed.insert(entry.first);
            refused.clear();
            for (const Pick& pick : picks) {
                std::string why;
                if (outcome(pick, beforeDelete, listed, checkWhole, why))
                    kept.erase(pick.name);
                else
                    refused.push_back(pick.name + " was not deleted: " + why);
            }
            EXPECT_EQ(store(), kept) << "the rows' own jobs deleted, no other";
            ASSERT_EQ(Boxes().size(), refused.empty() ? 1u : 2u) << Joined(Boxes());
            if (!refused.empty()) {
                EXPECT_TRUE(toldAs(Boxes()[1], refused)) << Boxes()[1];
            }
            continue;
        }
        // Which answers lose a block depends on how many lists the link asks, and a starved machine asks
        // again after its time-outs: which of the lossy lists finds each row is not known. Each row's own job
        // is deleted only where it was still the one shown, or it is kept and told by name; no other job
        // goes.
        const auto afterDelete = store();
        const std::string box = Boxes().size() > 1 ? Boxes()[1] : std::string();
        bool anyRefused = false;
        for (const Pick& pick : picks) {
            const auto was = beforeDelete.find(pick.name);
            if (was != beforeDelete.end() && afterDelete.count(pick.name) == 0) {
                EXPECT_EQ(was->second, pick.size)
                    << pick.name << " deleted though it was no longer the row's job";
            } else {
                anyRefused = true;
                EXPECT_TRUE(box.find(pick.name + " was not deleted: ") != std::string::npos ||
                            box.find("did not confirm the delete of " + pick.name + ":") != std::string::npos)
                    << pick.name << " kept and not told: " << Joined(Boxes());
            }
        }
        for (const auto& [name, size] : beforeDelete)
            if (chosen.count(name) == 0) {
                EXPECT_EQ(afterDelete.count(name), 1u) << name << " deleted, no row showed it";
            }
        // A delete the controller carried out but whose answer came too late is told as not confirmed.
        const bool unconfirmed = box.find("did not confirm the delete of ") != std::string::npos;
        EXPECT_EQ(Boxes().size(), anyRefused || unconfirmed ? 2u : 1u) << Joined(Boxes());
    }
    m_net->LoseListBlocks({}, 0);
}

// Where no list can be read to find the row's job (the controller answers no list request and its
// resends), Start and Delete do nothing and are told with the job's name; nothing is started or deleted.
TEST_F(NetRequests, ACommandWhoseJobNoListCanShowIsTold) {
    AddJobs("job", 2);
    ASSERT_TRUE(Reload());
    const std::set<std::string> before = StoreJobs();
    const int starts = m_net->Received(netsim::Packet::Start);
    m_net->AnswerLists(false);
    winport::user::ClearMessageBoxes();
    Choose({"job0.dat"});
    for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
        if (std::string(m_page.m_listFile.GetItemText(r, 0)).find("job0.dat") != std::string::npos)
            m_page.m_listFile.SetSelectionMark(r);
    winport::user::Click(&m_page, IDC_FILE_START);
    DeleteChosen({"job1.dat"});
    ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
    Pass(1000);
    const std::string why =
        ": the controller's list could not be read to find it (the controller did not answer).";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{asked, "job1.dat was not deleted" + why,
                                                 "job0.dat was not started" + why}));
    EXPECT_EQ(m_net->Received(netsim::Packet::Start), starts);
    EXPECT_EQ(m_net->Received(netsim::Packet::Delete), 0);
    EXPECT_EQ(StoreJobs(), before);
    m_net->AnswerLists(true);
}

// Stop over the network link ends with its outcome: a pause answered is taken (the page goes on to resume
// it, no box); a pause or a cancel of a direct transfer never answered is told once, after its resends; a
// pause the link refuses is told with nothing sent. A pause not carried out gives back the page's state.
TEST_F(NetRequests, APauseOrCancelNotCarriedOutIsTold) {
    struct Case {
        const char* what;
        bool cancel;   // Delete with no row during a direct transfer, else Stop (pause)
        bool answer;   // the controller answers pauses and cancels
        bool linkDown; // the link is closed before Stop
        std::vector<std::string> told;
        int sends; // pauses or cancels the controller received
        int stateAfter;
    };
    const Case cases[] = {
        {"pause answered", false, true, false, {}, 1, NET_STATE_RESUMABLE},
        {"pause never answered",
         false,
         false,
         false,
         {"The running job was not paused: the controller did not confirm the pause."},
         4,
         NET_STATE_HANDED},
        {"pause the link refuses",
         false,
         true,
         true,
         {"The running job was not paused: the link to the controller is not open."},
         0,
         NET_STATE_HANDED},
        {"cancel of a direct transfer never answered",
         true,
         false,
         false,
         {"NetDrct.dat was not cancelled: the controller did not confirm the cancel."},
         4,
         NET_STATE_PAUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!m_cnnt.IsNetDeviceCnnt()) {
            ASSERT_TRUE(Wait([&] { return m_cnnt.IsReadyToCnnt() == 1; }, 10));
            m_cnnt.ConnectNetCNC();
        }
        ASSERT_TRUE(Wait([&] { return m_cnnt.IsNetDeviceCnnt() == 1 && m_cnnt.m_bLinked.load() == 1; }, 10));
        m_net->AnswerStops(c.answer);
        winport::user::ClearMessageBoxes();
        const netsim::Packet packet = c.cancel ? netsim::Packet::Cancel : netsim::Packet::Pause;
        const int before = m_net->Received(packet);
        if (c.linkDown) {
            m_cnnt.DisConnectNetCNC();
            ASSERT_TRUE(Wait([&] { return m_cnnt.IsNetDeviceCnnt() == 0; }, 10));
        }
        m_page.m_bDirectNet = c.cancel ? 1 : 0;
        m_page.m_nNetState = c.cancel ? NET_STATE_BUSY : NET_STATE_HANDED;
        if (c.cancel) {
            Choose({});
            winport::user::Click(&m_page, IDC_FILE_DELETE);
        } else {
            winport::user::Click(&m_page, IDC_FILE_PAUSE);
        }
        EXPECT_EQ(m_page.m_nNetState, NET_STATE_PAUSED);
        ASSERT_TRUE(Wait(
            [&] {
                return m_net->Received(packet) - before >= c.sends && Boxes().size() >= c.told.size() &&
                       (!c.told.empty() || m_page.m_nNetState == c.stateAfter);
            },
            100));
        Pass(5000);
        EXPECT_EQ(Boxes(), c.told) << "told once";
        EXPECT_EQ(m_net->Received(packet) - before, c.sends) << "each sent 1 + 3 times";
        EXPECT_EQ(m_page.m_nNetState, c.stateAfter);
    }
    m_net->AnswerStops(true);
    m_page.m_bDirectNet = 0;
}

} // namespace

namespace {

// Delete and Start fix the chosen row's job when pressed. While "Delete the selected files?" or the start
// dialog is open the page's messages come in, as the box's or dialog's own loop lets them: Load's list,
// held by a slow controller, arrives with a job stored before the chosen one or deleted by another panel,
// or the chosen job itself deleted; or the list is still coming at the answer. The controller is asked to
// delete or start the chosen job, or nothing is sent and the user is told which job and why; every delete
// on the wire names a job whole.
TEST_F(NetRequests, ACommandActsOnTheJobChosenWhenItWasGiven) {
    enum class Store { Same, FirstGone, AddedBefore, ChosenGone };
    const struct {
        const char* what;
        Store store;     // what another panel did to the controller's jobs meanwhile
        bool arrives;    // the list arrives while the question or dialog is open
        std::string why; // why nothing was sent ("" when jc.dat is acted on)
    } rounds[] = {
        {"rows move up: another panel deleted ja.dat", Store::FirstGone, true, ""},
        {"rows move down: a job stored before", Store::AddedBefore, true, ""},
        {"another panel deleted jc.dat", Store::ChosenGone, true,
         "the controller no longer holds it: it was deleted or renamed since the list was shown."},
        {"the list is still coming at the answer", Store::FirstGone, false, ""},
        {"nothing changes", Store::Same, true, ""},
    };
    for (const bool start : {false, true}) {
        for (const auto& round : rounds) {
            SCOPED_TRACE(std::string(start ? "Start, " : "Delete, ") + round.what);
            ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning(); }, 100));
            for (const std::string& name : StoreJobs())
                if (name != "keep.dat")
                    std::filesystem::remove(m_net->Stored(name));
            for (const char* name : {"ja.dat", "jb.dat", "jc.dat", "jd.dat"})
                std::ofstream(m_net->Stored(name), std::ios::binary) << name;
            ASSERT_TRUE(Reload());
            // Load again, the controller slow to answer; jc.dat chosen meanwhile.
            m_net->AnswerLists(false);
            winport::user::Click(&m_page, IDC_FILE_LOAD);
            Choose({"jc.dat"});
            for (int r = 0; r < m_page.m_listFile.GetItemCount(); ++r)
                if (std::string(m_page.m_listFile.GetItemText(r, 0)) == "3. jc.dat")
                    m_page.m_listFile.SetSelectionMark(r);
            winport::user::ClearMessageBoxes();
            m_net->ClearCounts();
            const size_t startsBefore = m_net->CommandStrings().size();
            std::set<std::string> expected = StoreJobs();
            const auto happen = [&] {
                switch (round.store) {
                case Store::FirstGone:
                    std::filesystem::remove(m_net->Stored("ja.dat"));
                    expected.erase("ja.dat");
                    break;
                case Store::AddedBefore:
                    std::ofstream(m_net->Stored("ia.dat"), std::ios::binary) << "ia";
                    expected.insert("ia.dat");
                    break;
                case Store::ChosenGone:
                    std::filesystem::remove(m_net->Stored("jc.dat"));
                    expected.erase("jc.dat");
                    break;
                case Store::Same:
                    break;
                }
                if (!round.arrives)
                    return;
                m_net->AnswerLists(true);
                ASSERT_TRUE(
                    Wait([&] { return !m_page.NetRequestsRunning() && RowJobs() == StoreJobs(); }, 100));
            };
            StartOrDeleteWhile(m_page, start, happen);
            m_net->AnswerLists(true);
            const bool acted = round.why.empty();
            if (acted && !start)
                expected.erase("jc.dat");
            ASSERT_TRUE(Wait([&] { return !m_page.NetRequestsRunning() && StoreJobs() == expected; }, 100));
            if (acted && start) {
                ASSERT_TRUE(Wait([&] { return m_net->CommandStrings().size() > startsBefore; }, 100));
            }
            Pass(1000);
            EXPECT_EQ(StoreJobs(), expected);
            const std::vector<std::string> boxes = Boxes();
            std::vector<std::string> told;
            if (!start)
                told.push_back("Delete the selected files?\r\n\r\njc.dat");
            if (!acted)
                told.push_back("jc.dat was not " + std::string(start ? "started: " : "deleted: ") +
                               round.why);
            EXPECT_EQ(boxes, told);
            if (start && acted) {
                EXPECT_EQ(m_net->LastCommandString(), "0 S:/jc.dat");
            } else {
                EXPECT_EQ(m_net->CommandStrings().size(), startsBefore);
            }
            const std::vector<std::string> deletes = m_net->DeleteTexts();
            EXPECT_EQ(!deletes.empty(), !start && acted);
            for (const std::string& text : deletes)
                EXPECT_EQ(text, "S,jc.dat");
            winport::user::Reset();
        }
    }
}

} // namespace
