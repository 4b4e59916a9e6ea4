// The panel's commands taken from the command queue, the replies and state words they leave in the reply
// queue, and the job-state texts mirrored into the reply queue.
#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "netcncdriver/netcnconnector.h"
#include "panelmessage.h"
#include "qdtesttmp.h"
#include "traymenudlg.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the panel message builders on their own, without queues or a dialog, together with the
// count of finished items.
TEST(PanelMessage, BuiltMessagesAndWideFigures) {
    PANEL_MSG msg;
    // The head takes 4 bytes, a 16-bit code and a 16-bit length, and the text travels with its
    // closing zero: 9 letters and the zero make the length 10.
    EXPECT_EQ(BuildJobStateMessage(msg, "PCONTINUE"), 4 + 10);
    EXPECT_EQ(msg.code, PANEL_REPLY_JOB_STATE);
    EXPECT_EQ(msg.length, 10);
    EXPECT_STREQ(reinterpret_cast<const char*>(msg.payload), "PCONTINUE");
    const std::string longText(400, 'T');
    // The cut text still ends in a zero byte, so a reader can treat the payload as a C string
    // whatever length was asked for.
    EXPECT_EQ(BuildJobStateMessage(msg, longText.c_str()), int(kQueueMessageMax)) << "cut to one slot";
    EXPECT_EQ(msg.payload[kPanelMsgPayloadMax - 1], 0);
    EXPECT_EQ(msg.length, kPanelMsgPayloadMax);
    const uint8_t byte = 1;
    EXPECT_EQ(BuildPanelMessage(msg, PANEL_REPLY_ATTACH, &byte, 1), 5);

    // The product has to be formed in more than 32 bits: 4000000000 x 99 is 396000000000 before
    // the division by 100 gives 3960000000. A result above the 32-bit range is capped, so 200
    // percent of UINT32_MAX stays UINT32_MAX.
    struct Case {
        uint32_t total, percent, done;
    } cases[] = {{200, 50, 100},
                 {0, 100, 0},
                 {100000000, 100, 100000000},
                 {4000000000u, 99, 3960000000u},
                 {UINT32_MAX, 200, UINT32_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(JobItemsDone(c.total, c.percent), c.done) << c.total << " " << c.percent;
}

// The comparison ignores case and takes either slash. A path with a ".." step is refused even
// where it begins inside Jobs, and so are a file name that is nothing but the extension and a
// further colon after the drive.
TEST(PanelMessage, AttachPathsStayInTheJobsFolder) {
    const CString folder = "C:\\Q\\";
    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {
        {"C:\\Q\\Jobs\\J1\\J1.jobinfo", true},
        {"c:/q/jobs/J1/J1.JOBINFO", true},
        {"C:\\Q\\Jobs\\J1.jobinfo", true},
        {"C:\\Q\\Jobs\\..\\x.jobinfo", false},
        {"C:\\Q\\Jobs\\J1\\..\\..\\x.jobinfo", false},
        {"C:\\Other\\J1\\J1.jobinfo", false},
        {"C:\\Q\\Jobs\\J1\\J1.dat", false},
        {"C:\\Q\\Jobs\\.jobinfo", false},
        {"", false},
        {"C:\\Q\\Jobs\\J1\\a:b.jobinfo", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAttachPathAllowed(c.path, folder), c.allowed) << c.path;
}

// A program folder of its own and a job of this run only (the queues are shared by the user's processes).
class PanelDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X letters in place, so it needs a writable string, and tmpl holds
        // the real folder name only after the call.
        std::string tmpl = qdtest::TempPath("quendry-panel-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        winport::SetProgramFolder((m_folder.string() + "/").c_str());
        // Read only after the program folder is set, because the dialog and the attach paths below
        // build on this copy.
        g_ProgramFolder = GetModuleFolder();
        winport::user::Reset();
        RegisterTrayMenuResources();
        static int serial = 0;
        // The process id keeps parallel runs apart and the serial keeps the tests of one run
        // apart, so no test finds another's messages in a queue.
        m_job = "Panel" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        WriteJob(m_job);
    }
    // The connector is global and outlives the dialog, so it is stopped first, before the windows
    // are reset and the folder it may work with is removed.
    void TearDown() override {
        g_MainConnector.Stop();
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        g_ProgramFolder.Empty();
        fs::remove_all(m_folder);
    }
    fs::path JobFile(const std::string& job) const { return m_folder / "Jobs" / job / (job + ".jobinfo"); }
    void WriteJob(const std::string& job) {
        // The whole record is zeroed, padding included, so the file has the full size of JOB_INFO
        // and the same bytes on each run.
        JOB_INFO info;
        memset(&info, 0, sizeof info);
        fs::create_directories(JobFile(job).parent_path());
        std::ofstream(JobFile(job), std::ios::binary)
            .write(reinterpret_cast<const char*>(&info), sizeof info);
    }
    // The driver has to be registered before DoModal, which hands it the running dialog. DoModal
    // returns only once the dialog ends, so each driver finishes with Exit or Cancel.
    INT_PTR Run(const std::string& cmdLine, std::function<void(CTrayMenuDlg&)> driver) {
        winport::user::OnNextModal<CTrayMenuDlg>(std::move(driver));
        CTrayMenuDlg dlg;
        dlg.m_strCmdLine = cmdLine.c_str();
        return dlg.DoModal();
    }
    // The panel's ends of the two queues.
    void OpenPanelSide() {
        // The queue names carry the job name, so the dialog has to be run with the same m_job to
        // meet these two ends. Tests call this before Run.
        ASSERT_EQ(m_tx.Create(("PanelTx_" + m_job).c_str(), kPanelQueueSlots), 1);
        ASSERT_EQ(m_rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
    }
    // The payload goes out by its size, not as a C string, so zero bytes inside it or at its end
    // reach the station.
    void Send(uint16_t code, const std::string& payload) {
        PANEL_MSG msg;
        ASSERT_GT(m_tx.Push(&msg, BuildPanelMessage(msg, code, payload.data(), int(payload.size()))), 0);
    }
    // Goes round BuildPanelMessage, which is the way to send something that has no complete 4-byte
    // head.
    void SendRaw(const std::string& bytes) { ASSERT_GT(m_tx.Push(bytes.data(), int(bytes.size())), 0); }
    // Every reply message waiting for the panel.
    std::vector<std::string> Replies() {
        // Taking the messages also empties the queue. Drivers therefore call this once at the
        // start and ignore the result, so that later comparisons see only the answers to their own
        // commands.
        std::vector<std::string> out;
        char buf[256];
        for (int n; (n = m_rx.Pop(buf, sizeof buf)) > 0;)
            out.emplace_back(buf, size_t(n));
        return out;
    }
    // Builds the expected bytes by hand, low byte first, so that the comparison does not lean on
    // BuildPanelMessage. Code 20 with 10 payload bytes begins 14 00 0A 00 in hex.
    static std::string Msg(uint16_t code, const std::string& payload) {
        std::string s(4, '\0');
        s[0] = char(code & 0xFF);
        s[1] = char(code >> 8);
        s[2] = char(payload.size() & 0xFF);
        s[3] = char(payload.size() >> 8);
        return s + payload;
    }
    // The text must sit in a block from AllocPostedText, because the receiver takes it over; it is
    // not freed here. SendMessage returns after the handler has run, so callers can read the
    // header and the replies straight away.
    void PostJobState(CTrayMenuDlg& d, const char* text) {
        char* block = AllocPostedText(strlen(text) + 1);
        strcpy(block, text);
        d.SendMessage(UM_CNC_JOB_STATE, 0, reinterpret_cast<LPARAM>(block));
    }

    fs::path m_folder;
    std::string m_job;
    CSharedMemoryQueue m_tx, m_rx;
};

// Runs one command after another on a single dialog, so each step starts from the language,
// visibility and state word the previous one left.
TEST_F(PanelDialog, CommandsThatChangeTheStation) {
    OpenPanelSide();
    const INT_PTR result = Run(m_job, [&](CTrayMenuDlg& d) {
        ASSERT_NE(d.m_pCmdQueue, nullptr);
        Replies();
        EXPECT_EQ(d.PollPanelCommand(), 0) << "nothing waiting";

        Send(PANEL_CMD_TOOL_OK, "");
        EXPECT_EQ(d.PollPanelCommand(), 1);
        EXPECT_EQ(m_rx.GetState(), CString("TRANSMITTING"));

        // The byte FF reads as -1 when taken as signed. That value then serves as a marker: the
        // two refused messages that follow must leave it at -1.
        const std::string oneByte[] = {std::string(1, '\xFF'), std::string(1, '\x01')};
        Send(PANEL_CMD_LANGUAGE, oneByte[0]);
        EXPECT_EQ(d.PollPanelCommand(), 1);
        EXPECT_EQ(g_Language, -1) << "the byte is sign-extended";
        Send(PANEL_CMD_LANGUAGE, "");
        EXPECT_EQ(d.PollPanelCommand(), 1);
        EXPECT_EQ(g_Language, -1) << "a Lang command without its byte is refused";
        // A single byte cannot hold the 4-byte head. It still has to leave the queue, or it would
        // block every command behind it.
        SendRaw("\x0A");
        EXPECT_EQ(d.PollPanelCommand(), 1) << "a message shorter than its head is taken and refused";
        EXPECT_EQ(g_Language, -1);
        Send(PANEL_CMD_LANGUAGE, oneByte[1]);
        d.PollPanelCommand();
        EXPECT_EQ(g_Language, 1);

        EXPECT_FALSE(d.IsWindowVisible());
        Send(PANEL_CMD_SHOW, oneByte[1]);
        d.PollPanelCommand();
        EXPECT_TRUE(d.IsWindowVisible());
        Send(PANEL_CMD_SHOW, std::string(1, '\0'));
        d.PollPanelCommand();
        EXPECT_FALSE(d.IsWindowVisible());

        // Logged only, or unknown: taken, nothing of the station changes, nothing is answered.
        m_rx.SetState("READY");
        // The two payload bytes are there so that a command acting on its payload by mistake would
        // show up in the link state, the state word or the replies.
        for (uint16_t code : {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 99, 0xFFFF}) {
            Send(code, std::string(2, '\x01'));
            EXPECT_EQ(d.PollPanelCommand(), 1) << code;
        }
        EXPECT_EQ(d.m_nLinkState, kLinkIdle) << "Detach while idle only logs";
        EXPECT_EQ(m_rx.GetState(), CString("READY"));
        EXPECT_TRUE(Replies().empty());

        Send(PANEL_CMD_EXIT, "");
        EXPECT_EQ(d.PollPanelCommand(), 1);
        // The dialog's pending messages have to run before the driver returns, so that the quit
        // takes effect and DoModal yields its result.
        winport::PumpUntilIdle();
    });
    EXPECT_EQ(result, IDCANCEL) << "Exit quits as Cancel does";
}

// First the refusals, while the station is idle, then two good requests in a row, of which only
// the first may be answered.
TEST_F(PanelDialog, AttachOpensTheJobAnswersAndConnectsOnce) {
    OpenPanelSide();
    WriteJob("Other");
    Run(m_job, [&](CTrayMenuDlg& d) {
        Replies();
        // Paths as the station names them: the program folder, "Jobs\", the job's folder and file.
        const std::string jobs = std::string(g_ProgramFolder.GetString()) + "Jobs\\";
        // This path carries its closing zero in the payload, while the refused ones above go
        // without, so both forms of payload are sent.
        const std::string good = jobs + "Other\\Other.jobinfo" + std::string(1, '\0');
        struct Case {
            std::string path;
            uint8_t reply;
        } refused[] = {
            {jobs + "Missing\\Missing.jobinfo", kAttachFailed},
            {jobs + "..\\x.jobinfo", kAttachFailed},
            {JobFile("Other").string(), kAttachFailed}, // not the station's form of its own folder
            {"/etc/passwd", kAttachFailed},
        };
        // A refusal is exactly one reply with one payload byte. The pump afterwards would run a
        // Connect that had been posted by mistake, and the link state would then no longer be
        // idle.
        for (const Case& c : refused) {
            SCOPED_TRACE(c.path);
            Send(PANEL_CMD_ATTACH, c.path);
            EXPECT_EQ(d.PollPanelCommand(), 1);
            EXPECT_EQ(Replies(),
                      std::vector<std::string>{Msg(PANEL_REPLY_ATTACH, std::string(1, char(c.reply)))});
            winport::PumpUntilIdle();
            EXPECT_EQ(d.m_nLinkState, kLinkIdle) << "no Connect";
        }
        // Both requests are queued up front, so the second is already waiting while the first is
        // handled.
        Send(PANEL_CMD_ATTACH, good);
        Send(PANEL_CMD_ATTACH, good);
        EXPECT_EQ(d.PollPanelCommand(), 1);
        EXPECT_EQ(Replies(), std::vector<std::string>{Msg(PANEL_REPLY_ATTACH, "\x01")});
        // The posted Connect runs before the next command is taken.
        MSG msg;
        // The filter takes WM_COMMAND alone, so nothing else waiting for the dialog runs between
        // the two polls and the second Attach stays in the queue for the explicit poll below.
        while (::PeekMessage(&msg, d.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            d.SendMessage(msg.message, msg.wParam, msg.lParam);
        EXPECT_EQ(d.m_nLinkState, kLinkConnecting);
        EXPECT_EQ(m_rx.GetState(), CString("ATTACHING"));
        EXPECT_EQ(d.PollPanelCommand(), 1);
        EXPECT_TRUE(Replies().empty()) << "Attach while connecting is dropped without a reply";
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

// The first letter of a text picks its treatment, in either case. With the panel command line
// "TJob one  " loses its trailing blanks and lands in textT, and an S text is cut to 15
// characters. "G42" gives an 8-byte reply whose first byte is 2A, which is 42. Without the panel
// form the T and G fields stay empty, yet a free text is still answered.
TEST_F(PanelDialog, JobStateTextsInTheReplyQueue) {
    OpenPanelSide();
    struct Case {
        const char* text;
        bool panel;
        const char* field; // header field after the text: T, S, G or "" for none
        const char* value;
        std::vector<std::string> replies;
    } cases[] = {
        {"TJob one  ", true, "T", "Job one", {}},
        {"tlower", true, "T", "lower", {}},
        {"Sa status text longer than 15", true, "S", "a status text l", {}},
        {"PCONTINUE", true, "S", "ONLINE", {Msg(20, std::string("PCONTINUE") + '\0')}},
        {"ppause now", true, "S", "PAUSE", {Msg(20, std::string("ppause now") + '\0')}},
        {"PCANCEL", true, "S", "", {Msg(20, std::string("PCANCEL") + '\0')}},
        {"PSOMETHING", true, "S", "", {}},
        {"Zfree text ", true, "", "", {Msg(20, std::string("Zfree text") + '\0')}},
        {"Zfree", false, "", "", {Msg(20, std::string("Zfree") + '\0')}},
        {"TJob one", false, "T", "", {}},
        {"G42", true, "G", "42", {Msg(21, std::string("\x2A\0\0\0\0\0\0\0", 8))}},
        {"G42", false, "G", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case runs a dialog of its own over the same queues. A field expected to be empty
        // therefore also shows that the text of an earlier case is gone.
        Run(c.panel ? "1|" + m_job + "|0" : m_job, [&](CTrayMenuDlg& d) {
            ASSERT_NE(d.m_pReplyQueue, nullptr);
            Replies();
            PostJobState(d, c.text);
            SHM_QUEUE_HEADER h{};
            m_rx.GetHeader(&h);
            // A case without a field falls through to textG here, which does no harm because the
            // comparison below is skipped for it.
            const char* field = *c.field == 'T' ? h.textT : *c.field == 'S' ? h.textS : h.textG;
            if (*c.field) {
                EXPECT_STREQ(field, c.value);
            }
            EXPECT_EQ(Replies(), c.replies);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
}

// W texts fill the work position and O texts the origin, each axis found by its letter and not by
// its place, so "OY7" sets only the second value.
TEST_F(PanelDialog, PositionTextsAndElapsedSeconds) {
    OpenPanelSide();
    Run("1|" + m_job + "|0", [&](CTrayMenuDlg& d) {
        PostJobState(d, "WX1.5 Y-2 Z3.25");
        PostJobState(d, "OY7");
        SHM_QUEUE_HEADER h{};
        m_rx.GetHeader(&h);
        EXPECT_EQ(h.workPosition[0], 1.5);
        EXPECT_EQ(h.workPosition[1], -2.0);
        EXPECT_EQ(h.workPosition[2], 3.25);
        EXPECT_EQ(h.originPosition[0], 0.0) << "a missing axis reads 0";
        EXPECT_EQ(h.originPosition[1], 7.0);
        PostJobState(d, "G1");
        m_rx.GetHeader(&h);
        // The upper bound is what matters: seconds counted from an unset start would be the whole
        // time since 1970.
        EXPECT_GE(h.elapsedSeconds, 0);
        EXPECT_LT(h.elapsedSeconds, 5) << "counted from a start that is set, not from 1970";
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

} // namespace
