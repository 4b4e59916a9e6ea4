/*
 * Checks the tray dialog in three layers: the text parsers, the dialog itself, and the application
 * object that starts it. The parser tests are plain tables and need no window. The dialog tests
 * work in a temporary program folder and register a driver that runs inside DoModal, so the dialog
 * is inspected while it lives; what it leaves behind, such as the tray icon and the daily log, is
 * checked after the call returns. The application tests build on the same fixture and put counting
 * fakes in place of the socket start and cleanup. Language, program folder, main connector and
 * converter are process-wide, so what a test changes there has to be put back for the next one.
 */
#include "common/pagewindowregistry.h"
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "netcncdriver/netcnconnector.h"
#include "config/device.h"
#include "qdtesttmp.h"
#include "qndataif.h"
#include "traymenuapp.h"
#include "traymenudlg.h"
#include "traymenupages.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// readlink writes no terminator, so the path is built from the returned length. The result keeps
// its trailing slash; if the link cannot be read, rfind finds nothing, npos + 1 is 0 and the
// result is empty.
std::string BinFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

// Creates the parent folders first and writes in binary mode, so CR LF and record bytes reach the
// file unchanged. An existing file is replaced.
void WriteBytes(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteBytes(path, text.data(), text.size());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Today() {
    return CTime::GetCurrentTime().Format("%Y%m%d").GetString();
}

// ---- pure parts

TEST(TrayCommandLine, FormsAndFields) {
    // A text without a separator is the stand-alone form: the whole of it, trimmed, is the job
    // name. Otherwise the fields are language, name, number and the rest, where the rest may hold
    // further separators. A name counts when a separator follows it, so "0|JOB1" leaves it empty.
    // Numbers are read up to the first other character: "2x" gives 2, "x" gives 0, and 65537 as a
    // language wraps to 65537 - 65536 = 1.
    struct Case {
        const char* text;
        bool standAlone;
        int language;
        const char* name;
        // Stays -1 when no number field is reached; an empty number field, as in "|J|", gives 0
        // instead.
        int number;
        const char* last;
        // Set by a "*" at the start of the last field. The star is then removed together with
        // square brackets, so "*A[B]C" gives "ABC", while "[A]" without a star keeps its brackets.
        bool keep;
    } cases[] = {
        {"JOB1", true, 1, "JOB1", -1, "", false},
        {"  JOB1 \t", true, 1, "JOB1", -1, "", false},
        {"", true, 1, "", -1, "", false},
        {"1|JOB1|0|*[PART]", false, 1, "JOB1", 0, "PART", true},
        {"0|JOB1|3|D:\\OUT\\A.DAT", false, 0, "JOB1", 3, "D:\\OUT\\A.DAT", false},
        {"0|JOB1", false, 0, "", -1, "", false},
        {"0|JOB1|-1|x", false, 0, "JOB1", -1, "x", false},
        {"x| JOB2 |7", false, 0, "JOB2", 7, "", false},
        {"1|JOB|5|*", false, 1, "JOB", 5, "", true},
        {"1|JOB|2x|a|b", false, 1, "JOB", 2, "a|b", false},
        {"1|JOB|4| [A] ", false, 1, "JOB", 4, "[A]", false},
        {"1|JOB|4|*A[B]C", false, 1, "JOB", 4, "ABC", true},
        {"65537|J|1", false, 1, "J", 1, "", false},
        {"255|J|1", false, 255, "J", 1, "", false},
        {"|J|", false, 0, "J", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StationCommandLine cmd = ParseStationCommandLine(c.text);
        EXPECT_EQ(cmd.standAlone, c.standAlone);
        EXPECT_EQ(cmd.language, c.language);
        EXPECT_STREQ(cmd.jobName, c.name);
        EXPECT_EQ(cmd.jobNumber, c.number);
        EXPECT_STREQ(cmd.lastField, c.last);
        EXPECT_EQ(cmd.keepJobCommString, c.keep);
    }
}

TEST(TrayLastUsed, AddressAndPortUpToTheFirstMissingSeparator) {
    struct Case {
        const char* text;
        DWORD ip;
        DWORD port;
    } cases[] = {
        {"M1@10.1.2.3:7878", 0x0A010203, 7878},
        {"M1@10.1", 0x0A01, 99},         // stops after the second number
        {"M1@10.1.2.3", 0x0A010203, 99}, // no port
        {"no address", 77, 99},          // nothing changes without "@"
        {"M1 @ 192.168.0.200 : 1234", 0xC0A800C8, 1234},
        {"A.B@1.2.3.4:5", 0x01020304, 5},  // the name's dots do not count
        {"M@300.0.0.1:0", 0x2C000001u, 0}, // wraps like 32-bit arithmetic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNC_PROFILE profile{};
        // The values 77 and 99 occur in no row's text, so finding them afterwards proves that the
        // parser left the field alone.
        profile.ip = 77;
        profile.port = 99;
        ParseLastUsed(c.text, profile);
        EXPECT_EQ(profile.ip, DWORD(c.ip));
        EXPECT_EQ(profile.port, c.port);
    }
}

TEST(TrayLastUsed, FromTheJobsConnectText) {
    struct Case {
        const char* text;
        // The target known before the call. It is returned unchanged when the text names a
        // controller but no address; a text that is not of the NET form gives an empty result
        // instead.
        const char* current;
        const char* result;
    } cases[] = {
        {"NET:%NAME:10.0.0.2:7878", "OLD@1.1.1.1:1", "NAME@10.0.0.2:7878"},
        {"net:%name:1.2.3.4:5", "", "NAME@1.2.3.4:5"},
        {"NET:%NAME", "OLD@1.1.1.1:1", "OLD@1.1.1.1:1"},
        {"FILE:D:\\OUT\\A.DAT", "OLD@1.1.1.1:1", ""},
        {"", "OLD@1.1.1.1:1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char field[260] = {};
        strcpy(field, c.text);
        EXPECT_STREQ(LastUsedFromConnectText(field, sizeof field, c.current), c.result);
    }
    // A field without a terminator is read up to its end.
    char full[260];
    memset(full, 'A', sizeof full);
    // Copies seven characters and no terminator, so the buffer holds no zero byte at all.
    memcpy(full, "NET:%X:", 7);
    const CString r = LastUsedFromConnectText(full, sizeof full, "");
    // 260 - 7 = 253 letters are left after the prefix, and "X@" in front of them makes 255.
    EXPECT_EQ(r.GetLength(), 255);
    EXPECT_EQ(r.Left(2), CString("X@"));
}

// ---- the dialog

JOB_INFO JobRecord(const char* connect, const char* firstText = "") {
    JOB_INFO info;
    // The record is later written to the job file byte for byte, so clearing it first gives the
    // padding and the unused fields a fixed content too.
    memset(&info, 0, sizeof info);
    strcpy(info.szConnect, connect);
    strcpy(info.szText[0], firstText);
    info.nFlip[0] = 1;
    info.nFlip[2] = 3;
    info.byJobType = 7;
    info.nPathCount = 2;
    return info;
}

// A program folder of its own, the tray dialog's resources, and job names of this run only (the queues
// are named after them and shared by every process of this user).
class TrayDialog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-tray-XXXXXX");
        // mkdtemp replaces the X's inside tmpl, so tmpl holds the real folder name from here on.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        winport::SetProgramFolder((m_folder.string() + "/").c_str());
        // Has to follow SetProgramFolder, so that the global names the temporary folder.
        g_ProgramFolder = GetModuleFolder();
        winport::user::Reset();
        RegisterTrayMenuResources();
        static int serial = 0;
        // The process id keeps parallel test processes apart and the serial keeps the tests of one
        // process apart, for example Tray4711_1 and Tray4711_2.
        m_job = "Tray" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    }
    void TearDown() override {
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        g_ProgramFolder.Empty();
        fs::remove_all(m_folder);
    }

    // A job's files lie in a folder of the job's name and carry that name again:
    // Jobs/JOB1/JOB1.jobinfo.
    fs::path JobFile(const std::string& job, const char* extension) const {
        return m_folder / "Jobs" / job / (job + extension);
    }
    // A smaller size writes a record that is cut short. It must not exceed sizeof(JOB_INFO),
    // because the bytes are read straight from info.
    void WriteJob(const JOB_INFO& info, size_t size = sizeof(JOB_INFO)) {
        WriteBytes(JobFile(m_job, ".jobinfo"), &info, size);
    }
    // Runs the dialog with a command line; the driver acts while it runs. DoModal's result.
    INT_PTR Run(const std::string& cmdLine, std::function<void(CTrayMenuDlg&)> driver) {
        // Registered before DoModal, which runs the driver before it returns; the driver may
        // therefore refer to the test's local variables.
        winport::user::OnNextModal<CTrayMenuDlg>(std::move(driver));
        CTrayMenuDlg dlg;
        // Must be set before DoModal, since start-up parses the command line before the driver
        // sees the dialog.
        dlg.m_strCmdLine = cmdLine.c_str();
        return dlg.DoModal();
    }
    // The reply queue's header as the panel sees it (opened from this side).
    SHM_QUEUE_HEADER ReplyHeader() {
        CSharedMemoryQueue rx;
        SHM_QUEUE_HEADER h{};
        // Opens the queue by the name the station uses and with the same slot count. The local
        // object goes away on return, so the header is handed back as a copy.
        EXPECT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
        EXPECT_EQ(rx.GetHeader(&h), 1);
        return h;
    }
    // Splits at CR LF, so "a\r\n\r\n" gives "a" and an empty line. Text after the last CR LF would
    // leave start short of the size and fail the check below. A missing log gives no lines.
    std::vector<std::string> DailyLogLines() {
        std::string text = ReadBytes(m_folder / (Today() + ".log"));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
        return lines;
    }

    fs::path m_folder;
    std::string m_job;
};

TEST_F(TrayDialog, StandAloneStartOpensTheQueuesHidesAndShowsTheTrayIcon) {
    WriteJob(JobRecord("NET:%M1:127.0.0.1:7878"));
    WriteText(m_folder / "Parameters.ini", "[Language]\r\nlang= chinese \r\n");
    // This address differs from the one in the job record, so the checks below can tell which of
    // the two the dialog took.
    WriteText(m_folder / "quendry_tests.ini", "[Machine]\r\nLastUsed=M9@10.0.0.9:7878\r\n");
    bool ran = false;
    const INT_PTR result = Run(m_job, [&](CTrayMenuDlg& d) {
        ran = true;
        EXPECT_EQ(g_StandAlone, 1);
        EXPECT_EQ(g_Language, 1) << "the stand-alone form is English whatever the settings say";
        EXPECT_FALSE(d.IsWindowVisible());
        ASSERT_NE(d.m_pCmdQueue, nullptr);
        ASSERT_NE(d.m_pReplyQueue, nullptr);
        // The header is read through a second handle while the dialog still holds its own.
        const SHM_QUEUE_HEADER h = ReplyHeader();
        EXPECT_STREQ(h.state, "ATTACHING");
        EXPECT_STREQ(h.errorText, "");
        EXPECT_EQ(h.slotCount, kPanelQueueSlots);
        // The stand-alone form keeps the last used controller of the settings (opening the queues used to
        // take the still empty edit box back into it).
        EXPECT_STREQ(d.m_strLastUsed, "M9@10.0.0.9:7878");
        CNC_PROFILE current{};
        GetCurrentDeviceInfo(current);
        EXPECT_EQ(current.ip, 0x0A000009u);
        EXPECT_EQ(current.port, 7878u);
        EXPECT_STREQ(CString(d.m_jobInfo.szConnect), "NET:%M1:127.0.0.1:7878");

        const auto icons = winport::user::TrayIcons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].hwnd, d.m_hWnd);
        EXPECT_EQ(icons[0].callbackMessage, 0x401u);
        EXPECT_EQ(icons[0].tip, "Quendry by Corvanel");

        // Five pages at registry indexes 1 to 5, the dialog at 0, the first tab selected, all disabled.
        EXPECT_EQ(PageWindowCount.load(), kStationPageCount);
        ASSERT_EQ(d.m_sheet.GetItemCount(), kStationPageCount);
        // The pages are built in the language of Parameters.ini (Chinese here), before the command line.
        EXPECT_STREQ(CString(*d.m_sheet.GetItem(3)), winport::Utf8ToAcp(" 参数设置 "));
        EXPECT_TRUE(d.m_sheet.GetPage(0)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(d.m_sheet.IsWindowEnabled());
        CString title;
        d.GetWindowText(title);
        EXPECT_EQ(title, CString("Quendry-") + m_job.c_str());
        // Idle link controls: Connect (enabled, a target is known), the address controls usable.
        CString caption;
        d.GetDlgItem(IDC_CONNECT)->GetWindowText(caption);
        EXPECT_STREQ(caption, "Connect");
        EXPECT_TRUE(d.GetDlgItem(IDC_CONNECT)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDC_DISCOVERY)->IsWindowEnabled());
        // The images are chosen before the command line makes the stand-alone form English.
        EXPECT_EQ(static_cast<CMFCButton*>(d.GetDlgItem(IDC_MOVING))->GetImageResourceId(), IDB_STOPPED_CN);
        EXPECT_EQ(static_cast<CMFCButton*>(d.GetDlgItem(IDC_ONLINE))->GetImageResourceId(), IDB_OFFLINE_CN);
        // Pages reach the dialog's log list through the registry.
        PostLogTextTo(0, "hello");
        // The log text travels as a posted message, so it is in the list after the queue has been
        // pumped and not before.
        winport::PumpUntilIdle();
        EXPECT_EQ(d.m_cbLog.GetCount(), 1);
        // SendMessage returns after the handler has run, so the queues can be checked right here,
        // inside the driver.
        d.SendMessage(WM_COMMAND, IDCANCEL);
        EXPECT_EQ(d.m_pCmdQueue, nullptr);
        EXPECT_EQ(d.m_pReplyQueue, nullptr);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDCANCEL);
    // The dialog object is local to Run and is already destroyed at this point.
    EXPECT_TRUE(winport::user::TrayIcons().empty()) << "the icon goes with the dialog object";
    EXPECT_EQ(PageWindowCount.load(), 0);
    // The output log has the job's flip line only when logging is on; the daily log has the line posted.
    ASSERT_EQ(DailyLogLines().size(), 1u);
    EXPECT_NE(DailyLogLines()[0].find(" hello"), std::string::npos);
}

TEST_F(TrayDialog, PanelFormTakesTheTargetFromTheJobAndTheLastField) {
    struct Case {
        // A file name as last field replaces the job's connect text with a FILE one and leaves no
        // target. A field starting with "*" and a missing field both keep the job's text, from
        // which the target is taken with its name in capitals.
        const char* args;     // after the language and the job name
        const char* connect;  // the job's connect text
        const char* lastUsed; // the dialog's target afterwards
        const char* connectAfter;
    } cases[] = {
        {"0|*[PART]", "NET:%m1:127.0.0.1:7878", "M1@127.0.0.1:7878", "NET:%m1:127.0.0.1:7878"},
        {"3|D:\\OUT\\A.DAT", "NET:%M1:127.0.0.1:7878", "", "FILE:D:\\OUT\\A.DAT"},
        {"3", "NET:%M2:10.0.0.2:1", "M2@10.0.0.2:1", "NET:%M2:10.0.0.2:1"},
    };
    WriteText(m_folder / "Parameters.ini", "[Language]\r\nlang=CHINESE\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        WriteJob(JobRecord(c.connect));
        Run("0|" + m_job + "|" + c.args, [&](CTrayMenuDlg& d) {
            EXPECT_EQ(g_StandAlone, 0);
            EXPECT_EQ(g_Language, 0);
            EXPECT_EQ(static_cast<CMFCButton*>(d.GetDlgItem(IDC_MOVING))->GetImageResourceId(),
                      IDB_STOPPED_CN);
            EXPECT_NE(d.m_pReplyQueue, nullptr);
            EXPECT_STREQ(ReplyHeader().state, "ATTACHING");
            EXPECT_STREQ(d.m_strLastUsed, c.lastUsed);
            EXPECT_STREQ(CString(d.m_jobInfo.szConnect), c.connectAfter);
            // The address controls belong to the stand-alone form.
            EXPECT_FALSE(d.GetDlgItem(IDC_DISCOVERY)->IsWindowEnabled());
            // The first character of lastUsed tells whether a target is expected: with an empty
            // string the Connect button has to stay disabled.
            EXPECT_EQ(d.GetDlgItem(IDC_CONNECT)->IsWindowEnabled() != FALSE, *c.lastUsed != 0);
        });
    }
}

TEST_F(TrayDialog, QueuesAreOpenedOnlyWithANameAndANumber) {
    // A readable job file exists for every row that names the job, so missing queues there can
    // come from the command line alone.
    WriteJob(JobRecord(""));
    struct Case {
        // The first row ends after the name, which leaves the name empty; the second has a name
        // but a negative number. The last row has both and is the one that opens the queues.
        std::string cmdLine;
        bool queues;
    } cases[] = {
        {"0|" + m_job, false},
        {"0|" + m_job + "|-1|x", false},
        {"", false},
        {"1|" + m_job + "|7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        const INT_PTR result = Run(c.cmdLine, [&](CTrayMenuDlg& d) {
            EXPECT_EQ(d.m_pCmdQueue != nullptr, c.queues);
            EXPECT_EQ(d.m_pReplyQueue != nullptr, c.queues);
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL) << "start-up went on";
    }
}

TEST_F(TrayDialog, AJobFileThatCannotBeReadIsReportedAndTheQueuesClosed) {
    // The panel holds the queues open, so it can read what the station wrote before closing its side.
    CSharedMemoryQueue tx, rx;
    ASSERT_EQ(tx.Create(("PanelTx_" + m_job).c_str(), kPanelQueueSlots), 1);
    ASSERT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
    // The order matters: the first pass writes nothing, so the file does not exist yet; the second
    // leaves a record that is one byte too short.
    for (size_t size : {size_t(0), sizeof(JOB_INFO) - 1}) {
        SCOPED_TRACE(size);
        if (size)
            WriteJob(JobRecord("NET:%M1:1.2.3.4:5"), size);
        // Both values are set afresh before each run, so an error text found in the driver comes
        // from this run and a state still reading READY was not touched by it.
        rx.SetErrorText("");
        rx.SetState("READY");
        const INT_PTR result = Run("1|" + m_job + "|0", [&](CTrayMenuDlg& d) {
            EXPECT_EQ(d.m_pCmdQueue, nullptr);
            EXPECT_EQ(d.m_pReplyQueue, nullptr);
            EXPECT_EQ(rx.GetErrorText(), CString("Failed to open job file"));
            EXPECT_EQ(rx.GetState(), CString("READY")) << "no header reset without queues";
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(TrayDialog, AJobNameThatLeavesTheJobsFolderEndsTheStart) {
    for (const char* name : {"..\\x", "a/../b", "C:x", "\\abs", "a\\\\b"}) {
        SCOPED_TRACE(name);
        bool ran = false;
        const INT_PTR result = Run(std::string("1|") + name + "|0", [&](CTrayMenuDlg&) { ran = true; });
        // The registered driver must not be called: start-up ends before the dialog is ready, and
        // DoModal returns 0 instead of a button.
        EXPECT_FALSE(ran);
        EXPECT_EQ(result, 0);
        // No mapping under the queue's name shows that the name was refused before a queue was
        // created from it.
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, (std::string("PanelTx_") + name).c_str()), nullptr);
    }
    const auto lines = DailyLogLines();
    // One line for each of the five names.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("Invalid job name: ..\\x"), std::string::npos);
    EXPECT_TRUE(winport::user::TrayIcons().empty());
}

TEST_F(TrayDialog, LogListKeepsTheNewest200AndTheDailyFileEveryLine) {
    Run("", [&](CTrayMenuDlg& d) {
        for (int i = 1; i <= 201; ++i)
            PostLogTextTo(0, CString("line ") + std::to_string(i).c_str());
        d.PostMessage(UM_CNC_LOG_TEXT, 0, 0); // a null text is an empty line
        winport::PumpUntilIdle();
        ASSERT_EQ(d.m_cbLog.GetCount(), kLogListMax);
        CString top, bottom;
        d.m_cbLog.GetLBText(0, top);
        d.m_cbLog.GetLBText(1, bottom);
        EXPECT_STREQ(top, "");
        EXPECT_EQ(bottom.Right(9), CString(" line 201"));
        EXPECT_EQ(d.m_cbLog.GetCurSel(), 0);
        d.m_cbLog.GetLBText(kLogListMax - 1, bottom);
        EXPECT_EQ(bottom.Right(7), CString(" line 3"));
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    const auto lines = DailyLogLines();
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), " line 1");
    // Characters 6 and 7 of YYYYMMDD are the day.
    EXPECT_EQ(lines[0].substr(0, 2), Today().substr(6, 2)) << "lines begin with the day of the month";
    EXPECT_EQ(lines[201], "");
}

TEST_F(TrayDialog, LogLinesStillQueuedWhenTheDialogEndsReachTheDailyFile) {
    Run("", [&](CTrayMenuDlg& d) {
        // The dialog is ended first, so the texts posted after this are still waiting in its queue
        // when the modal loop stops.
        d.SendMessage(WM_COMMAND, IDCANCEL);
        PostLogTextTo(0, "late");
        ::PostMessage(d.m_hWnd, UM_CNC_LOG_TEXT, 0, LPARAM(strcpy(AllocPostedText(8), "queued")));
        // A job-state text still queued is freed with the window (the leak check sees it otherwise).
        ::PostMessage(d.m_hWnd, UM_CNC_JOB_STATE, 0, LPARAM(strcpy(AllocPostedText(8), "Tstate")));
    });
    const auto lines = DailyLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 5), " late");
    // The whole line is compared: a text posted directly gets no date in front, so the prefix of
    // the other lines is added by PostLogTextTo and not by the dialog that receives them.
    EXPECT_EQ(lines[1], "queued");
    // Once the dialog is gone, nothing reaches it through the registry.
    PostLogTextTo(0, "after");
    winport::PumpUntilIdle();
    EXPECT_EQ(DailyLogLines().size(), 2u);
}

TEST_F(TrayDialog, TrayIconAndCloseBox) {
    // The empty command line is the stand-alone form, which the close box ends. The other is the
    // panel form, which stays alive after WM_CLOSE and has to be ended with Cancel.
    struct Case {
        std::string cmdLine;
        bool closeEnds;
    } cases[] = {{"", true}, {"0|" + m_job, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        const INT_PTR result = Run(c.cmdLine, [&](CTrayMenuDlg& d) {
            EXPECT_FALSE(d.IsWindowVisible());
            // A right click is ignored and returns 0; the left click below shows the dialog and
            // returns 1.
            EXPECT_EQ(winport::user::ClickTrayIcon(d.m_hWnd, IDR_MAINFRAME, WM_RBUTTONDOWN), 0);
            EXPECT_FALSE(d.IsWindowVisible());
            EXPECT_EQ(winport::user::ClickTrayIcon(d.m_hWnd, IDR_MAINFRAME, WM_LBUTTONDOWN), 1);
            EXPECT_TRUE(d.IsWindowVisible());
            d.SendMessage(WM_CLOSE);
            EXPECT_EQ(d.HasEnded() != FALSE, c.closeEnds);
            if (!c.closeEnds)
                d.SendMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(TrayDialog, TheSheetFillsTheFreeAreaAndFollowsResizes) {
    Run("", [&](CTrayMenuDlg& d) {
        // Turns a window's screen rectangle into the dialog's client coordinates, so the edges
        // below can be compared with each other and with the client area.
        auto rectOf = [&](CWnd* w) {
            CRect r;
            w->GetWindowRect(&r);
            d.ScreenToClient(&r);
            return r;
        };
        // The first pass checks the layout as it was created, the second after the dialog has
        // grown by 120 in both directions.
        for (int grow : {0, 120}) {
            SCOPED_TRACE(grow);
            if (grow) {
                CRect w;
                d.GetWindowRect(&w);
                d.MoveWindow(w.left, w.top, w.Width() + grow, w.Height() + grow);
            }
            CRect client;
            d.GetClientRect(&client);
            const CRect sheet = rectOf(&d.m_sheet);
            const CRect group = rectOf(d.GetDlgItem(IDC_STATUS_GROUP));
            const CRect log = rectOf(d.GetDlgItem(IDC_LOG_LIST));
            EXPECT_EQ(sheet.left, group.right + 1);
            EXPECT_EQ(sheet.top, rectOf(d.GetDlgItem(IDC_DISCOVERY)).bottom);
            EXPECT_EQ(sheet.right, client.right - 1);
            EXPECT_EQ(sheet.bottom, log.top - 8);
            EXPECT_EQ(log.right, rectOf(d.GetDlgItem(IDC_CONNECT)).right) << "both keep their right margin";
        }
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

// Cancel, the panel's Exit (which arrives as Cancel) and Enter all stop a running conversion, the main
// connector's network thread and the queues before the dialog ends.
TEST_F(TrayDialog, QuittingStopsTheConversionTheLinkAndTheQueuesFirst) {
    // A target on loopback that takes the connector's datagrams and never answers.
    const SOCKET peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still 0, so the system picks a free one; getsockname then reads which
    // it was.
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    ASSERT_EQ(getsockname(peer, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CNC_PROFILE target{};
    // The profile holds address and port in host byte order, unlike the socket address, so the
    // port is converted back and the loopback constant is used as it is.
    target.ip = INADDR_LOOPBACK;
    target.port = ntohs(address.sin_port);
    target.xid = 0x1234;

    fs::copy_file(BinFolder() + "libmotionplan_stub.so", m_folder / "libmotionplan_stub.so");
    g_QNDataIF.SetLibraryName("motionplan_stub");
    WriteJob(JobRecord("", "hold 1"));
    std::vector<char> moves(3 * kMoveRecordSize, 0x11);
    WriteBytes(JobFile(m_job, ".structs"), moves.data(), moves.size());
    const fs::path go = JobFile(m_job, ".structs").string() + ".go";

    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        // Files of the previous pass would spoil this one: an old .go file would release the
        // conversion at once, and an old .dat file would pass for its result.
        fs::remove(go);
        fs::remove(JobFile(m_job, ".dat"));
        std::thread releaser;
        const INT_PTR result = Run(m_job, [&](CTrayMenuDlg& d) {
            CNC_CONFIG_ENTRY entry{};
            ASSERT_EQ(g_QNDataIF.StartConvert(g_ProgramFolder + "Jobs\\", m_job.c_str(), &entry), 1);
            EXPECT_FALSE(g_QNDataIF.IsFinished());
            g_MainConnector.SetNotifyWindow(&d, UM_CNC_NOTIFY);
            ASSERT_EQ(g_MainConnector.Connect(&target), 1);
            EXPECT_TRUE(g_MainConnector.IsRunning());
            // The conversion holds until the file appears; quitting has to wait for it.
            releaser = std::thread([go] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                WriteText(go, "");
            });
            d.SendMessage(WM_COMMAND, button);
            EXPECT_TRUE(g_QNDataIF.IsFinished());
            EXPECT_TRUE(fs::exists(JobFile(m_job, ".dat")));
            EXPECT_FALSE(g_MainConnector.IsRunning());
            EXPECT_EQ(d.m_pCmdQueue, nullptr);
            EXPECT_EQ(d.m_pReplyQueue, nullptr);
            EXPECT_TRUE(d.HasEnded());
        });
        releaser.join();
        EXPECT_EQ(result, button);
        // Here no panel holds the queues open, so the mapping disappears as soon as the station
        // closes its side.
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, ("PanelTx_" + m_job).c_str()), nullptr)
            << "the queues are gone with the station's side";
    }
    // The converter object outlives the test, so its usual library name is put back.
    g_QNDataIF.SetLibraryName("motionplan");
    closesocket(peer);
}

// ---- the application object

int g_startupResult = 0;
int g_startups = 0;
int g_cleanups = 0;
// Takes the place of WSAStartup: counts the call, checks the requested version and returns the
// result the test has chosen, where 0 means success.
int FakeStartup(WORD version, LPWSADATA) {
    ++g_startups;
    EXPECT_EQ(version, 0x0202);
    return g_startupResult;
}
int FakeCleanup() {
    ++g_cleanups;
    return 0;
}

// Uses the dialog fixture's folder and job name but lets the application do the start-up itself,
// with the socket calls replaced by the fakes above.
class TrayApp : public TrayDialog {
protected:
    void SetUp() override {
        TrayDialog::SetUp();
        CTrayMenuApp::s_socketStartup = &FakeStartup;
        CTrayMenuApp::s_socketCleanup = &FakeCleanup;
        g_startups = g_cleanups = 0;
        // The base SetUp has filled the program folder and registered the dialog's resources. Both
        // are cleared again after it, so the dialog can work only if the application sets them up.
        g_ProgramFolder.Empty();
        winport::ClearResources();
    }
    void TearDown() override {
        // The two pointers are static and outlast the application object, so the real functions
        // must be put back for whatever runs next in this process.
        CTrayMenuApp::s_socketStartup = &WSAStartup;
        CTrayMenuApp::s_socketCleanup = &WSACleanup;
        g_startupResult = 0;
        TrayDialog::TearDown();
    }
    BOOL RunApp(std::string cmdLine) {
        CTrayMenuApp app;
        m_cmdLine = std::move(cmdLine);
        // The application gets a pointer into m_cmdLine, a member of the fixture, so the text
        // stays valid and writable while InitInstance runs.
        app.m_lpCmdLine = m_cmdLine.data();
        // InitInstance runs the dialog to its end and returns FALSE, which in MFC means that no
        // message loop follows.
        return app.InitInstance();
    }
    std::string m_cmdLine;
};

TEST_F(TrayApp, SocketsFailing) {
    g_startupResult = WSASYSNOTREADY;
    for (const char* cmdLine : {"JOB", "1|JOB|0"}) {
        SCOPED_TRACE(cmdLine);
        bool ran = false;
        winport::user::OnNextModal<CTrayMenuDlg>([&](CTrayMenuDlg&) { ran = true; });
        EXPECT_FALSE(RunApp(cmdLine));
        EXPECT_FALSE(ran);
    }
    // A start that failed must not be paired with a cleanup.
    EXPECT_EQ(g_cleanups, 0);
    const auto boxes = winport::user::MessageBoxes();
    // Both forms show the message box, one for each pass of the loop.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Failed to WSAStartup\r\n");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_TRUE(winport::user::TrayIcons().empty());
    EXPECT_FALSE(fs::exists(m_folder / "Devices")) << "nothing else was done";
    // Only the panel form, which may have nobody at its screen, logs the reason.
    const auto lines = DailyLogLines();
    // Two runs but one line: the stand-alone run, "JOB", adds nothing to the log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Failed to WSAStartup"), std::string::npos);
}

TEST_F(TrayApp, RunsTheDialogWithTheProgramFolderAndProfilesAndCleansUpOnce) {
    WriteText(m_folder / "Devices" / "Laser1.pam", "[File]\r\n");
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        // Counted anew for each button, so that 1 below means once per run.
        g_startups = g_cleanups = 0;
        bool ran = false;
        winport::user::OnNextModal<CTrayMenuDlg>([&](CTrayMenuDlg& d) {
            ran = true;
            EXPECT_EQ(AfxGetApp()->m_pMainWnd, &d);
            EXPECT_EQ(g_ProgramFolder, GetModuleFolder());
            EXPECT_STREQ(d.m_strCmdLine, "JOB");
            // The sockets have to stay usable as long as the dialog runs; the cleanup is due after
            // DoModal has returned.
            EXPECT_EQ(g_cleanups, 0);
            d.SendMessage(WM_COMMAND, button);
        });
        EXPECT_FALSE(RunApp("JOB"));
        EXPECT_TRUE(ran);
        EXPECT_EQ(g_startups, 1);
        EXPECT_EQ(g_cleanups, 1);
        EXPECT_TRUE(winport::user::TrayIcons().empty());
    }
    EXPECT_TRUE(fs::exists(m_folder / "Devices"));
}

} // namespace
