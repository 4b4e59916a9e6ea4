/*
 * Drives the CDeviceConfigDlg page through clicks, list selections and window messages, and reads
 * back its message boxes, its grids and the settings record in g_ConfigDeviceSet. Settings files
 * under EDevices fill the page's list, and a chosen one travels through CNetCNConnector as a type
 * 52 datagram to a controller simulated on a loopback socket. Before a send can work the files
 * must be written, the page opened, the connector connected with a local port, and the selection
 * box checked. The program folder, the language, the window state and the settings record are
 * global, so the fixture puts them into a known state for each test.
 */
#include "config/deviceconfigdlg.h"
#include "qdtesttmp.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "gridpaths.h"
#include "netcncdriver/fcframe.h"
#include "netcncdriver/netcnconnector.h"
#include "simcodec.h"
#include "traymenustate.h"
#include "winport/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The grid test's identity text carries the same number, which ties the current controller to the
// one listed in the connector.
constexpr DWORD kXid = 4242;

// Byte i is seed * 31 + i * 7 cut to eight bits, so seed 1 starts 31, 38, 45 and seed 2 starts 62,
// 69, 76. The small seeds used here differ at every position, so a mixed-up or shifted record
// cannot pass for another. A smaller size makes an incomplete file.
Bytes Record(unsigned seed, size_t size = sizeof(tagNETDEVICESETTINGS)) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    return bytes;
}

// Copies the raw bytes of the global record, both to compare it with a file and to put it back in
// TearDown.
Bytes StoreRecord() {
    const auto* p = reinterpret_cast<const unsigned char*>(&g_ConfigDeviceSet.GetConfigEntry()->settings);
    return Bytes(p, p + sizeof(tagNETDEVICESETTINGS));
}

// A controller on the loopback address that listens and, while answering is set, acknowledges each
// settings record (53): the datagrams the connector sends to it.
class ListeningController {
public:
    // The port stays 0 for bind, so the system picks a free one and getsockname reports it. If any
    // step fails, Port() stays 0, which the tests check before they go on.
    ListeningController() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof local;
        if (m_socket == INVALID_SOCKET ||
            bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return;
        m_port = ntohs(local.sin_port);
    }
    ~ListeningController() {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    WORD Port() const { return m_port; }
    // There is no thread behind this: acknowledgements go out only while TakeSettingsPayloads
    // runs. A test that waits for an answer has to call that first.
    bool answering = true;

    // The payloads of the settings records (type 52) waiting in the socket; other packets are dropped.
    std::vector<Bytes> TakeSettingsPayloads() {
        std::vector<Bytes> found;
        for (;;) {
            // The spare 64 bytes let a slightly oversized datagram arrive with its real length
            // instead of being cut to the permitted maximum.
            BYTE datagram[FC_MAX_DATAGRAM + 64];
            sockaddr_in from = {};
            int fromLength = sizeof from;
            const ssize_t n = recvfrom(m_socket, datagram, sizeof datagram, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            // With MSG_DONTWAIT an empty socket gives a negative result at once, which ends the
            // loop; the method never waits for a record to arrive.
            if (n < 0)
                break;
            // Anything shorter than a header would leave part of head filled from bytes that were
            // never received.
            if ((size_t)n < FC_HEADER_SIZE)
                continue;
            // The whitening depends on the receiver's port and is undone in place, so it has to
            // come before the header and the CRC are read. For the same reason the acknowledgement
            // below is encoded with the sender's port.
            FCQ_WhitenDatagram(m_port, datagram, (size_t)n);
            FC_PACKET_HEADER head;
            memcpy(&head, datagram, sizeof head);
            if (head.type == FC_PACKET_TYPE_SETTINGS && FCQ_BF_CheckCRC(datagram, (size_t)n)) {
                found.emplace_back(datagram + FC_HEADER_SIZE, datagram + FC_HEADER_SIZE + head.len);
                if (answering) {
                    // Each copy that is read gets its own acknowledgement, resends included.
                    const std::vector<BYTE> ack = netcncsim::EncodeDatagram(0, FC_PACKET_TYPE_SETTINGS_ACK,
                                                                            nullptr, 0, ntohs(from.sin_port));
                    sendto(m_socket, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                           sizeof from);
                }
            }
        }
        return found;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
    WORD m_port = 0;
};

// A program folder with its EDevices folder; the page is made on a host window and destroyed with it.
class DeviceConfigPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-devcfg-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        fs::create_directory(m_folder + "EDevices");
        winport::SetProgramFolder(m_folder.c_str());
        winport::user::Reset();
        g_Language = 1;
        // Taken before any page exists, because opening a page already loads the first settings
        // file into the global record.
        m_saved = StoreRecord();
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
    }
    void TearDown() override {
        // The page goes before its host, which as parent would destroy it and leave this pointer
        // dangling. The connector stops only after that, since the page was given a pointer to it.
        if (page)
            page->DestroyWindow(); // deletes itself
        host.DestroyWindow();
        connector.Stop();
        memcpy(&g_ConfigDeviceSet.GetConfigEntry()->settings, m_saved.data(), m_saved.size());
        winport::SetProgramFolder(nullptr);
        winport::user::Reset();
        fs::remove_all(m_folder);
    }

    // The relative name may include subfolders, which are created on the way. An empty byte list
    // still creates the file, with length zero.
    void Write(const std::string& relative, const Bytes& bytes) {
        const fs::path path = m_folder + "EDevices/" + relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void SetAge(const std::string& relative, int secondsAgo) {
        fs::last_write_time(m_folder + "EDevices/" + relative,
                            fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    // Files have to be written before this call: the list is filled and its first entry loaded by
    // the time Create returns.
    void Open() {
        page = new CDeviceConfigDlg(&connector);
        ASSERT_TRUE(page->Create(IDD_DEVICE_CONFIG, &host));
    }
    std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < page->m_cbModel.GetCount(); ++i) {
            CString s;
            page->m_cbModel.GetLBText(i, s);
            names.emplace_back((LPCTSTR)s);
        }
        return names;
    }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Waits (at most patience ms) until the last settings record the connector sent has ended.
    bool SettingsEnded(int patience = 5000) {
        // The state is checked at least once, even with a patience of 0. The waits are real
        // one-millisecond sleeps, so a faked clock does not shorten them.
        for (int waited = 0;; ++waited) {
            CNC_BULK_OUTCOME outcome{};
            // An id of 0 means no settings record was sent, which counts as ended. Otherwise the
            // outcome must carry this id, because the connector may still hold the outcome of an
            // earlier record.
            const DWORD id = connector.GetCommandId(FC_PACKET_TYPE_SETTINGS);
            if (id == 0 ||
                (connector.GetCommandOutcome(FC_PACKET_TYPE_SETTINGS, &outcome) && outcome.requestId == id))
                return true;
            if (waited >= patience)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string m_folder;
    Bytes m_saved;
    CWnd host;
    CNetCNConnector connector;
    CDeviceConfigDlg* page = nullptr;
};

TEST_F(DeviceConfigPage, ListsSettingsFilesByNameAndLoadsTheFirst) {
    // The mixed case shows that sorting ignores it: by byte value C would come before b. The empty
    // file is not listed, and sub.nst is entered because the folder's own name matches.
    Write("b.nst", Record(2));
    Write("A.nst", Record(1));
    Write("empty.nst", {});
    Write("sub.nst/C.nst", Record(3));
    Write("other/D.nst", Record(4)); // a folder whose name does not match is not entered
    Write("notes.txt", Record(5));
    SetAge("A.nst", 100); // the oldest, yet the first by name
    Open();

    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "b", "C"}));
    EXPECT_EQ(page->m_cbModel.GetCurSel(), 0);
    EXPECT_EQ(StoreRecord(), Record(1));
    // The list shows the bare name, while SettingsNameOf keeps the path under EDevices without the
    // extension, which is what tells files with equal names apart.
    EXPECT_EQ(std::string(page->SettingsNameOf(2)), "sub.nst\\C");

    EXPECT_EQ(page->caption, CString("Settings"));
    EXPECT_FALSE(Enabled(IDC_MODEL_LIST));
    EXPECT_FALSE(Enabled(IDC_SEND_CONFIGURATION));
    winport::user::Click(page, IDC_SELECT_MODEL);
    EXPECT_TRUE(Enabled(IDC_MODEL_LIST));
    EXPECT_TRUE(Enabled(IDC_SEND_CONFIGURATION));
    winport::user::Click(page, IDC_SELECT_MODEL);
    EXPECT_FALSE(Enabled(IDC_MODEL_LIST));
    EXPECT_FALSE(Enabled(IDC_SEND_CONFIGURATION));

    // Enter and Esc leave the page as it is.
    page->SendMessage(WM_COMMAND, IDOK);
    page->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(::IsWindow(page->m_hWnd));
}

TEST_F(DeviceConfigPage, QuickSortOrdersNewestFirst) {
    // The two 9s check equal keys, and 0xFFFFFFF0 checks that times are compared unsigned; as a
    // signed number it would be -16 and sort as the oldest.
    const DWORD times[] = {5, 9, 1, 9, 0xFFFFFFF0u, 3, 7};
    CQArray<FILE_SORT, FILE_SORT&> files;
    for (int i = 0; i < (int)std::size(times); ++i) {
        FILE_SORT f{i, times[i]};
        files.Add(f);
    }
    // FALSE sorts from the largest time down, TRUE from the smallest up.
    ASSERT_TRUE(files.QuickSort(FALSE));
    for (INT_PTR i = 1; i < files.GetSize(); ++i)
        EXPECT_GE(files[i - 1].dwTime, files[i].dwTime); // unsigned: 0xFFFFFFF0 is the newest
    // nIndex still holds the position before sorting, and 0xFFFFFFF0 was entry 4 of times.
    EXPECT_EQ(files[0].nIndex, 4);
    ASSERT_TRUE(files.QuickSort(TRUE));
    EXPECT_EQ(files[0].dwTime, 1u);
}

TEST_F(DeviceConfigPage, SendsOnlyACompleteRecordAfterYes) {
    ListeningController controller;
    ASSERT_NE(controller.Port(), 0);
    Write("A.nst", Record(1));
    Write("B.nst", Record(2, 100)); // short
    Write("C.nst", Record(3));
    Write("sub.nst/C.nst", Record(4)); // same bare name, loaded from where it was found
    Open();
    const std::vector<std::string> listed = ListedNames();
    ASSERT_EQ(listed, (std::vector<std::string>{"A", "B", "C", "C"}));

    // CNC_PROFILE takes address and port in host byte order, so there is no htonl here as there is
    // for the socket address above.
    CNC_PROFILE target = {};
    target.ip = INADDR_LOOPBACK;
    target.port = controller.Port();
    target.xid = kXid;
    ASSERT_EQ(connector.Connect(&target), 1);
    // Commands go out once the network thread has its socket.
    for (int waited = 0; connector.GetLocalPort() == 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(connector.GetLocalPort(), 0);
    // Checking the box enables the list and the send button, which start out disabled.
    winport::user::Check(page, IDC_SELECT_MODEL);

    struct Case {
        int entry;         // index in the list
        int answer;        // answer to the confirmation
        bool asked;        // the confirmation was shown
        const char* error; // beginning of the error shown, or null
        Bytes sent;        // record that reached the controller, empty for none
    };
    // Two entries read "C" and the test does not rely on which comes first, so it finds the one in
    // sub.nst by its path. Sending it must deliver record 4; record 3 would mean the bare name had
    // been used to find the file.
    const int subC = page->SettingsNameOf(2) == "sub.nst\\C" ? 2 : 3;
    const Case cases[] = {
        {1, IDYES, false, "The settings file B could not be read completely", {}},
        {0, IDNO, true, nullptr, {}},
        {0, IDYES, true, nullptr, Record(1)},
        {subC, IDYES, true, nullptr, Record(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        winport::user::ClearMessageBoxes();
        // Draining the socket also acknowledges what is in it, so this has to come before the wait
        // below. Without it the earlier record would stay unanswered and the page would refuse the
        // next send.
        controller.TakeSettingsPayloads(); // resends of an earlier record
        ASSERT_TRUE(SettingsEnded()) << "the earlier record was answered";
        winport::user::Select(page, IDC_MODEL_LIST, c.entry);
        // The answer must be queued before the click, because the click returns only after the
        // page has shown its boxes and acted on them.
        winport::user::AnswerNextMessageBox(c.answer);
        winport::user::Click(page, IDC_SEND_CONFIGURATION);

        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].text,
                      "The current machine will be configured as model " + listed[c.entry] + ", Continue ?");
            // The low byte of the type holds the buttons and the icon: MB_YESNO 0x04 plus
            // MB_ICONQUESTION 0x20 gives 0x24. Flags in higher bits are not compared.
            EXPECT_EQ(boxes[0].type & 0xFF, (UINT)(MB_YESNO | MB_ICONQUESTION));
        } else {
            EXPECT_EQ(boxes[0].text.rfind(c.error, 0), 0u) << boxes[0].text;
            EXPECT_EQ(boxes[0].type & MB_ICONERROR, (UINT)MB_ICONERROR);
        }
        // The record goes out on the caller's thread, so it is waiting in the socket once the click returns;
        // a resend that follows carries the same record.
        const std::vector<Bytes> payloads = controller.TakeSettingsPayloads();
        if (c.sent.empty()) {
            EXPECT_TRUE(payloads.empty());
            continue;
        }
        ASSERT_FALSE(payloads.empty());
        const Bytes& p = payloads.back();
        // Five 16-bit words come first, the section count 4 and the four section sizes, 10 bytes
        // in all. The sections add 148 + 32 + 32 + 60 = 272 bytes, which makes 282, and the record
        // itself starts at offset 10.
        ASSERT_EQ(p.size(), 282u);
        const WORD head[5] = {4, 148, 32, 32, 60};
        EXPECT_EQ(memcmp(p.data(), head, sizeof head), 0);
        EXPECT_EQ(Bytes(p.begin() + 10, p.end()), c.sent);
    }
}

// The controller never answers a configuration: a second one while it waits is refused and told and never
// leaves; after the resends the first is told once as not confirmed. One the controller answers is told
// nothing.
TEST_F(DeviceConfigPage, AConfigurationTheControllerDoesNotConfirmIsToldOnce) {
    // Resends are timed by this clock, which moves only through Advance, so the number of
    // datagrams sent does not depend on how fast the test runs.
    winport::FakeClock clock{100000};
    ListeningController controller;
    ASSERT_NE(controller.Port(), 0);
    controller.answering = false;
    Write("A.nst", Record(1));
    Write("C.nst", Record(3));
    Open();
    CNC_PROFILE target = {};
    target.ip = INADDR_LOOPBACK;
    target.port = controller.Port();
    target.xid = kXid;
    ASSERT_EQ(connector.Connect(&target), 1);
    for (int waited = 0; connector.GetLocalPort() == 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(connector.GetLocalPort(), 0);
    winport::user::Check(page, IDC_SELECT_MODEL);
    // Returns the texts of all boxes one click produced, in order. Only the first is answered with
    // Yes, so a refusal shows up as a second text after the question.
    const auto send = [&](int entry) {
        winport::user::ClearMessageBoxes();
        winport::user::Select(page, IDC_MODEL_LIST, entry);
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(page, IDC_SEND_CONFIGURATION);
        std::vector<std::string> texts;
        for (const auto& box : winport::user::MessageBoxes())
            texts.push_back(box.text);
        return texts;
    };
    const std::string question = "The current machine will be configured as model ";
    // Delivers the notice that a command has ended and returns what the page tells the user. The
    // page must look up the outcome itself, as the message does not say which command ended or
    // how.
    const auto told = [&] {
        winport::user::ClearMessageBoxes();
        page->SendMessage(UM_CNC_UPDATE_PARAM, kParamCommandEnded, 0);
        std::vector<std::string> texts;
        for (const auto& box : winport::user::MessageBoxes())
            texts.push_back(box.text);
        return texts;
    };

    ASSERT_EQ(send(0), std::vector<std::string>{question + "A, Continue ?"});
    const std::vector<std::string> second = send(1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1],
              "The configuration C was not sent: the controller has not yet answered the configuration "
              "sent before. Try again in a moment.");
    EXPECT_TRUE(told().empty()) << "still waiting";

    CNC_BULK_OUTCOME outcome{};
    // Each round gives the network thread about 20 ms of real time and then moves the clock one
    // millisecond past the retry interval, enough for one more resend. The limit of 40 rounds
    // keeps a record that never ends from hanging the test.
    for (int step = 0; step < 40 && !SettingsEnded(20); ++step)
        clock.Advance(kCncCommandRetryMs + 1);
    ASSERT_EQ(connector.GetCommandOutcome(FC_PACKET_TYPE_SETTINGS, &outcome), 1);
    EXPECT_EQ(outcome.result, CNC_COMMAND_NO_ANSWER);
    const std::vector<Bytes> payloads = controller.TakeSettingsPayloads();
    // The socket has been collecting datagrams since the first click: the original plus one for
    // each retry. A record C that had slipped out would change the count or the contents.
    ASSERT_EQ(payloads.size(), static_cast<size_t>(1 + kCncCommandRetries));
    for (const Bytes& p : payloads)
        EXPECT_EQ(Bytes(p.begin() + 10, p.end()), Record(1)) << "only the first record left";
    // The list now stands on C, so the page must remember the name of the configuration it really
    // sent.
    EXPECT_EQ(told(), std::vector<std::string>{"The configuration A was not confirmed by the controller."});
    EXPECT_TRUE(told().empty()) << "told once";

    controller.answering = true;
    ASSERT_EQ(send(1), std::vector<std::string>{question + "C, Continue ?"});
    // Reading the record is what acknowledges it, so this comes before the wait. Exactly one copy
    // is there because the clock stands still and no resend falls due.
    ASSERT_EQ(controller.TakeSettingsPayloads().size(), 1u);
    ASSERT_TRUE(SettingsEnded());
    ASSERT_EQ(connector.GetCommandOutcome(FC_PACKET_TYPE_SETTINGS, &outcome), 1);
    EXPECT_EQ(outcome.result, CNC_COMMAND_ANSWERED);
    EXPECT_TRUE(told().empty());
}

TEST_F(DeviceConfigPage, GridsChangeOnlyWithCode209AndAListedController) {
    Open();
    std::map<std::string, std::string> info = GridValues(page->m_wndDeviceInfo);
    EXPECT_EQ(info["Overview/(Name)"], "");
    EXPECT_EQ(GridValues(page->m_wndJobParams)["Basic Info./Model"], "Vendor");

    CNC_PROFILE current = {};
    current.xid = kXid;
    SetCurrentDeviceInfo(current);
    // Read, change and write back, so that the other import parameters keep their values.
    // RotateAxis in the job grid comes from here and not from the controller's record: 2 is shown
    // as Z.
    ImportParameters params;
    ExchangeImportParameters(1, &params);
    params.nRotateAxis = 2;
    ExchangeImportParameters(0, &params);

    // Nothing listed yet: the grids keep what they show.
    page->SendMessage(UM_CNC_UPDATE_PARAM, 209, 0);
    EXPECT_EQ(GridValues(page->m_wndDeviceInfo)["Overview/(Name)"], "");
    EXPECT_EQ(GridValues(page->m_wndJobParams)["Moving Options/RotateAxis"], "RotateAxis");

    // The grid shows the decimal IP number in hexadecimal, and the first half of VER, 00000105, as
    // V1.05. The length passed below counts the terminating zero.
    const std::string identity = "STATE[3]XID[4242]IP[3232235521]PORT[7878]NAME[Lathe]VER[0000010520120315]";
    ASSERT_EQ(connector.UpdateDeviceFromText(identity.c_str(), (int)identity.size() + 1, FALSE), kXid);
    // The reply is built in the order the connector reads it: the head with the controller's id
    // and the section count 4, four 16-bit section sizes (8 bytes), then the record, whose parts
    // follow in the order of those sizes.
    Bytes reply(sizeof(CNC_SETTINGS_REPLY_HEAD));
    const CNC_SETTINGS_REPLY_HEAD head{kXid, 4};
    memcpy(reply.data(), &head, sizeof head);
    const WORD sizes[4] = {148, 32, 32, 60};
    reply.insert(reply.end(), reinterpret_cast<const BYTE*>(sizes), reinterpret_cast<const BYTE*>(sizes) + 8);
    tagNETDEVICESETTINGS record = {};
    strcpy(record.devPara.szMachineName, "Lathe 2");
    // The grid shows leads divided by 10000, so 50000 becomes 5.000. The start speed of -1 on the
    // next line is shown as the unsigned number 4294967295.
    record.devPara.axis[0].nLead = 50000;
    record.speedPara.nStartSpeed = -1;
    reply.insert(reply.end(), reinterpret_cast<const BYTE*>(&record),
                 reinterpret_cast<const BYTE*>(&record + 1));
    ASSERT_EQ(connector.StoreDeviceConfig(reply.data(), (int)reply.size(), FALSE), kXid);

    // By now the connector holds data for the current controller, so unchanged grids show that
    // these codes are ignored, not that there was nothing to show.
    for (WPARAM code : {201, 202, 204, 210, 211})
        page->SendMessage(UM_CNC_UPDATE_PARAM, code, 0);
    EXPECT_EQ(GridValues(page->m_wndDeviceInfo)["Overview/(Name)"], "");
    EXPECT_EQ(GridValues(page->m_wndJobParams)["Basic Info./MachineName"], "DeviceName");

    page->SendMessage(UM_CNC_UPDATE_PARAM, 209, 0);
    info = GridValues(page->m_wndDeviceInfo);
    EXPECT_EQ(info["Overview/(Name)"], "Lathe");
    EXPECT_EQ(info["Overview/(F/W)"], "V1.05");
    EXPECT_EQ(info["Network/(IP)"], "C0A80001");
    const std::map<std::string, std::string> job = GridValues(page->m_wndJobParams);
    EXPECT_EQ(job.at("Basic Info./MachineName"), "Lathe 2");
    EXPECT_EQ(job.at("Basic Info./X/Lead   X"), "5.000");
    EXPECT_EQ(job.at("Speed/Min(mm/s)"), "4294967295");
    EXPECT_EQ(job.at("Moving Options/RotateAxis"), "Z");
    EXPECT_TRUE(AllReadOnly(page->m_wndJobParams));

    // The controller drops off the list: the next 209 leaves both grids as they were.
    connector.RemoveDevices(-1);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 209, 0);
    EXPECT_EQ(GridValues(page->m_wndDeviceInfo)["Overview/(Name)"], "Lathe");
    EXPECT_EQ(GridValues(page->m_wndJobParams)["Basic Info./MachineName"], "Lathe 2");

    // The current controller is global and the fixture does not reset it, so the test clears it
    // for those that follow.
    SetCurrentDeviceInfo(CNC_PROFILE{});
}

TEST_F(DeviceConfigPage, ChineseLabelsAndCaption) {
    // Has to be set after SetUp, which selects 1, and before Open, because the page takes its
    // labels when it is created.
    g_Language = 0;
    Open();
    // The expected texts are UTF-8 in the source, while the page holds them in the ANSI code page,
    // so each one is converted before it is compared.
    EXPECT_EQ(page->caption, CString(winport::Utf8ToAcp(" 参数设置 ")));
    EXPECT_EQ(GridItems(page->m_wndDeviceInfo).front().path, winport::Utf8ToAcpString("设备概况/(设备名称)"));
    // The option order matters as well as the wording: index 0 is "no" and index 1 is "yes".
    CMFCPropertyGridProperty* useF = page->m_wndJobParams.GetProperty(2)->GetSubItem(0);
    EXPECT_STREQ(useF->GetOption(0), winport::Utf8ToAcp("否"));
    EXPECT_STREQ(useF->GetOption(1), winport::Utf8ToAcp("是"));
    CString label;
    page->GetDlgItem(IDC_SEND_CONFIGURATION)->GetWindowText(label);
    EXPECT_EQ(label, CString(winport::Utf8ToAcp("重置设备参数")));
    g_Language = 1;
}

TEST_F(DeviceConfigPage, PostedLogLinesAreAppendedToTheDailyFile) {
    Open();
    for (const char* line : {"first line", "second"}) {
        // The buffer is handed to the page with the message, so the test neither frees it nor uses
        // it again. The extra byte is for the terminating zero.
        char* text = AllocPostedText(strlen(line) + 1);
        strcpy(text, line);
        EXPECT_EQ(page->SendMessage(UM_CNC_LOG_TEXT, 0, (LPARAM)text), 0);
    }
    // The log lies in the program folder itself, not in EDevices, and is named after the current
    // day. Each message adds its text and a \r\n at the end of the file, so the second must not
    // replace the first.
    const std::string path = m_folder + std::string(CTime::GetCurrentTime().Format("%Y%m%d.log"));
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "first line\r\nsecond\r\n");
}

} // namespace
