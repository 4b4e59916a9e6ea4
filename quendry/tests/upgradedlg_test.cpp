// The firmware upgrade page against the simulated controller on loopback, with the fake clock: what the
// page shows of the controller, an upgrade into the flash image, one that the controller fails half-way,
// an empty file, and the count-down dialog.
#include "qdtesttmp.h"
#include "upgradedlg.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "netcncdriver/fcfilexfer.h"
#include "netcncdriver/netcnconnector.h"
#include "simcontroller.h"
#include "simfilestore.h"
#include "stationtest.h"
#include "traymenustate.h"
#include "transferwatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using netcncsim::SimController;
using Bytes = std::vector<char>;

// Bounds the waits for the connection and for the end of a transfer. The page's own timer runs on
// the fake clock and does not draw on this limit.
constexpr auto kPatience = std::chrono::seconds(20);

bool WaitFor(const std::function<bool()>& done) {
    return stationtest::WaitFor(done, kPatience);
}

// The product with 13 repeats after 256 bytes, so the slow term i / 251 is added to make one
// 256-byte stretch differ from the next: byte 0 is 0, while byte 256 is (3328 + 1) & 0xFF = 1.
// Firmware stored with blocks lost, repeated or shifted by 256 bytes therefore does not compare
// equal to the source.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 251) & 0xFF);
    return bytes;
}

// The dialogs hold their texts in the ANSI code page while the literals here are UTF-8, so an
// expected Chinese caption has to be converted before the two can be compared byte for byte.
std::string Acp(const char* utf8) {
    return winport::Utf8ToAcp(utf8);
}

// A controller whose flash takes only the first half of the firmware: writes fail from there on.
struct HalfFlash {
    // Bytes the flash accepts after being opened. The test sets it before the transfer starts.
    size_t limit = 0;
    // Bytes accepted since the last open. It stays readable after the stream is closed, so the
    // test can tell a failure in the middle from one at the start.
    size_t written = 0;
};
// Global because the open step is registered with a null context, and because the stream's cookie
// has to outlive the function that opens it.
HalfFlash g_halfFlash;

// A block that would cross the limit is refused whole, without counting a part of it, so written
// stays at or below limit. With a limit of 150000 and 149000 bytes written, a block of 1400 is
// refused and the count remains 149000.
ssize_t HalfFlashWrite(void* cookie, const char*, size_t size) {
    auto* flash = static_cast<HalfFlash*>(cookie);
    if (flash->written + size > flash->limit)
        return -1;
    flash->written += size;
    return static_cast<ssize_t>(size);
}

// Stands in for the controller's own way of opening a file. The count is cleared here, so a file
// opened again has the full limit before it.
FILE* OpenHalfFlash(void*, const FC_FILE_REQUEST&) {
    g_halfFlash.written = 0;
    // The members are read, write, seek and close in that order. Only writing is provided; no
    // close function is needed because the cookie is a global with nothing to free.
    cookie_io_functions_t io{nullptr, &HalfFlashWrite, nullptr, nullptr};
    FILE* file = fopencookie(&g_halfFlash, "wb", io);
    // Without buffering, the writes reach HalfFlashWrite as they are made. With stdio's buffer in
    // between, a refused block could go unnoticed until a later flush or the close.
    if (file != nullptr)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

// Joins the page to two separate sources. Connect makes a real connection to the simulated
// controller, which transfers need, while Connected only stores a made-up controller record and
// tells the page to read it. A test of the display can do without the first; the upgrade tests use
// both, after Open, because Connected sends its message to the page.
class UpgradePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        // The folder is entered before any window exists, and the wrapper stops the set-up if the
        // helper fails. Without it a fatal failure inside the helper would end only the helper.
        ASSERT_NO_FATAL_FAILURE(
            stationtest::EnterProgramFolder(qdtest::TempPath("quendry-upgrade-XXXXXX"), m_folder));
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
        // The port and the loopback address have to be known to the connector before a test calls
        // Connect.
        connector.SetControllerPort(sim.Port());
        connector.SetBroadcastAddress(netcncsim::kLoopback);
    }
    // Runs even when the set-up stopped early, so page may still be null. The page goes first
    // because it holds a pointer to the connector, then its parent window, and only then is the
    // connector stopped. The controller record is global and is emptied so that the next test does
    // not start with this one's mode and version.
    void TearDown() override {
        if (page)
            page->DestroyWindow(); // deletes itself
        host.DestroyWindow();
        connector.Stop();
        SetCurrentDeviceInfo(CNC_PROFILE{});
        stationtest::LeaveProgramFolder(m_folder);
    }
    // The page is allocated with new because it deletes itself with its window; a member object
    // would be freed twice. An assertion that fails here leaves Open, not the test that called it.
    void Open() {
        page = new CUpgradeDlg(&connector);
        ASSERT_TRUE(page->Create(IDD_FIRMWARE_UPGRADE, &host));
    }
    void Connect() { stationtest::Connect(connector, sim, kPatience); }
    // The controller connected, in the mode given.
    void Connected(bool upgradeMode, DWORD version = 0x0105, DWORD built = 0x20130520) {
        CNC_PROFILE profile{};
        // The high byte is the major version and the low byte the minor one, each shown in
        // decimal: 0x0105 appears as V1.05 and 0x0A09 as V10.09.
        profile.version = version;
        // The date is carried in its hexadecimal digits, so 0x20130520 appears as 2013-05-20
        // without any calendar arithmetic.
        profile.buildDate = built;
        profile.status = upgradeMode ? CNC_STATUS_UPGRADE_MODE : 0;
        SetCurrentDeviceInfo(profile);
        // Storing the record does not change the page by itself; this message with code 201 makes
        // it read the record again.
        page->SendMessage(UM_CNC_UPDATE_PARAM, 201, 0);
    }
    // The stream is a temporary and closes at the end of its statement, so the file is complete on
    // disk when the path is returned. An empty vector gives an existing file of 0 bytes.
    std::string Firmware(const char* name, const Bytes& bytes) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // The answer is queued before the click because the file dialog opens and returns inside the
    // click. A click without a queued answer counts as cancelled.
    void Choose(const std::string& path) {
        winport::user::FileDialogAnswer answer;
        answer.paths = {path};
        winport::user::AnswerNextFileDialog(answer);
        winport::user::Click(page, IDC_SELECT_FIRMWARE);
    }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    CString Shown(int id) {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // Waits for the end of the transfer, then runs the page's timer once: the result dialog comes; returns
    // what it said.
    std::string UpgradeResult() {
        std::string message, button;
        // Starts at a value no count-down shows, so the comparison with kResultSeconds fails if
        // the dialog did not come.
        int seconds = -1;
        // Registered before the clock moves, since the dialog opens while the messages are pumped
        // below. The handler writes to locals of this function, which is sound because it runs
        // before the function returns.
        winport::user::OnNextModal<CWaitTimerDlg>([&](CWaitTimerDlg& d) {
            message = (LPCTSTR)d.message;
            seconds = d.seconds;
            CString caption;
            d.GetDlgItemText(IDOK, caption);
            button = (LPCTSTR)caption;
        });
        // The transfer proceeds in real time while the fake clock stands still. The page's timer
        // cannot fire during this wait, so the page still believes the transfer is running when it
        // ends.
        EXPECT_TRUE(WaitFor([&] { return connector.GetFileState() <= 0; }));
        EXPECT_TRUE(page->transferRunning) << "the page has not looked yet";
        // One period is enough for a single look by the page. That look finds the transfer ended,
        // clears transferRunning and opens the result dialog.
        winport::AdvanceClock(kUpgradePeriodMs);
        winport::PumpUntilIdle();
        EXPECT_FALSE(page->transferRunning);
        EXPECT_EQ(seconds, kResultSeconds);
        EXPECT_EQ(button, Acp("继续等待(2)"));
        return message;
    }

    // Declared first, so it is in place before the other members are built and is removed after
    // they are gone.
    winport::FakeClock clock{100000};
    SimController sim;
    fs::path m_folder;
    CWnd host;
    CNetCNConnector connector;
    // Not owned here: destroying the window deletes the object. Null until Open has run.
    CUpgradeDlg* page = nullptr;
};

TEST_F(UpgradePage, ShowsTheControllersFirmwareAndMode) {
    Open();
    EXPECT_EQ(page->caption, CString("Firmware Upgrade"));
    EXPECT_TRUE(page->opened);
    Connected(false);
    EXPECT_EQ(Shown(IDC_FIRMWARE_VERSION), CString("Firmware Version: V1.05, Last Build: 2013-05-20"));
    EXPECT_EQ(Shown(IDC_CONTROLLER_MODE), CString("Controller is running in [Work Mode]"));
    // In work mode the file button, the path and the upgrade button are all locked, so an upgrade
    // cannot be started from the page.
    for (int id : {IDC_SELECT_FIRMWARE, IDC_FIRMWARE_PATH, IDC_UPGRADE})
        EXPECT_FALSE(Enabled(id)) << id;

    Connected(true, 0x0A09, 0x20241231);
    EXPECT_EQ(Shown(IDC_FIRMWARE_VERSION), CString("Firmware Version: V10.09, Last Build: 2024-12-31"));
    EXPECT_EQ(Shown(IDC_CONTROLLER_MODE), CString("Controller is running in [Upgrade Mode]"));
    for (int id : {IDC_SELECT_FIRMWARE, IDC_FIRMWARE_PATH, IDC_UPGRADE})
        EXPECT_TRUE(Enabled(id)) << id;

    // Other codes change nothing; 209 reads the controller again.
    SetCurrentDeviceInfo(CNC_PROFILE{});
    // The record now says work mode, yet the page keeps showing upgrade mode, because code 202
    // does not make it read the record.
    page->SendMessage(UM_CNC_UPDATE_PARAM, 202, 0);
    EXPECT_EQ(Shown(IDC_CONTROLLER_MODE), CString("Controller is running in [Upgrade Mode]"));
    page->SendMessage(UM_CNC_UPDATE_PARAM, 209, 0);
    EXPECT_EQ(Shown(IDC_CONTROLLER_MODE), CString("Controller is running in [Work Mode]"));
}

TEST_F(UpgradePage, ChoosingAFileFillsThePathAndCancellingEmptiesIt) {
    Open();
    const std::string path = Firmware("a.fw", Pattern(10));
    Choose(path);
    EXPECT_EQ(page->firmwarePath, CString(path.c_str()));
    EXPECT_EQ(Shown(IDC_FIRMWARE_PATH), CString(path.c_str()));
    const auto dialogs = winport::user::CommonDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().kind, "open");
    winport::user::Click(page, IDC_SELECT_FIRMWARE); // cancelled
    EXPECT_EQ(Shown(IDC_FIRMWARE_PATH), CString(""));
}

TEST_F(UpgradePage, AnUpgradeFillsTheFlashAndSucceeds) {
    // The store receives what the simulated controller writes, so it is attached before the
    // transfer. It is a local and is detached at the end of the test, before it goes out of scope
    // while the controller still exists.
    netcncsim::FileStore store((m_folder / "store/").string());
    store.Attach(sim.Session());
    Open();
    Connect();
    Connected(true);
    const Bytes firmware = Pattern(409600);
    const std::string path = Firmware("new.fw", firmware);
    Choose(path);

    // The question is asked inside the click, so its answer has to be waiting beforehand.
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_UPGRADE);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Firmware is " + path + "?\r\n\r\nContinue?");
    // The mask compares the bits of the buttons and the icon and leaves other flags, such as the
    // default button, out of the check.
    EXPECT_EQ(boxes[0].type & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(page->transferRunning);
    // The divisor is a whole number of bytes for one step of the bar. 409600 / 1000 is 409.6, and
    // the fraction is dropped to give 409.
    EXPECT_EQ(page->progressDivisor, 409u);
    EXPECT_FALSE(Enabled(IDC_UPGRADE));
    int low = -1, high = -1;
    page->progress.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, kUpgradeProgressSteps);

    EXPECT_EQ(UpgradeResult(), "Upgrade Success");
    EXPECT_EQ(connector.GetFileResult(), FC_FILE_OK);
    EXPECT_FALSE(Enabled(IDC_UPGRADE)) << "until the controller is seen in upgrade mode again";

    std::ifstream flash(store.FlashImagePath(), std::ios::binary);
    // The image begins at address 0 of the flash while the firmware lies higher up, so reading
    // starts at the base. The buffer starts out as zeros; if the image ended early, the rest would
    // stay zero and differ from the pattern.
    flash.seekg(kFirmwareFlashBase);
    Bytes stored(firmware.size());
    flash.read(stored.data(), static_cast<std::streamsize>(stored.size()));
    EXPECT_TRUE(stored == firmware) << "the firmware lies at the flash base";
    store.Detach(sim.Session());
}

TEST_F(UpgradePage, AnUpgradeTheControllerFailsHalfWayIsReportedAsFailed) {
    const Bytes firmware = Pattern(300000);
    // Half of 300000 bytes, so 150000 can be accepted before the writes begin to fail.
    g_halfFlash.limit = firmware.size() / 2;
    // Replaces the controller's open step and leaves the other two arguments null. It is set
    // before the click, and set back to null at the end so that the session does not keep a
    // pointer to this test's function.
    FCQ_SetFileSteps(sim.Session(), &OpenHalfFlash, nullptr, nullptr);
    Open();
    Connect();
    Connected(true);
    Choose(Firmware("broken.fw", firmware));
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_UPGRADE);
    ASSERT_TRUE(page->transferRunning);

    EXPECT_EQ(UpgradeResult(), "Failed to Upgrade");
    EXPECT_LT(connector.GetFileResult(), 0);
    EXPECT_GT(g_halfFlash.written, 0u) << "the transfer had begun";
    FCQ_SetFileSteps(sim.Session(), nullptr, nullptr, nullptr);
}

TEST_F(UpgradePage, RefusedUpgradesShowWhy) {
    Open();
    Connect();
    Connected(true);

    // An empty file: the page says so and sends nothing.
    const std::string empty = Firmware("empty.fw", {});
    Choose(empty);
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_UPGRADE);
    auto boxes = winport::user::MessageBoxes();
    // The first box is the question and the second is the refusal, which shows that the size is
    // examined after the user has agreed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The firmware file is empty: " + empty);
    EXPECT_FALSE(page->transferRunning);
    EXPECT_TRUE(Enabled(IDC_UPGRADE));

    // No to the question: nothing happens.
    Choose(Firmware("small.fw", Pattern(999)));
    // The boxes gather over the whole test, so the record is emptied to let the count below
    // concern this click alone.
    winport::user::ClearMessageBoxes();
    winport::user::AnswerNextMessageBox(IDNO);
    winport::user::Click(page, IDC_UPGRADE);
    EXPECT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_FALSE(page->transferRunning);

    // A file that is not there: asked, then refused with a message, divisor kept.
    page->progressDivisor = 77;
    const std::string missing = (m_folder / "missing.fw").string();
    // Set directly because no dialog is needed to name a file that is absent.
    page->firmwarePath = missing.c_str();
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_UPGRADE);
    EXPECT_FALSE(page->transferRunning);
    // 77 is a marker no real file here would give. Finding it unchanged shows that the refusal
    // came before the divisor was calculated.
    EXPECT_EQ(page->progressDivisor, 77u);
    EXPECT_TRUE(Enabled(IDC_UPGRADE));
    // Counted since the last clearing: the question answered with No, the second question, and the
    // refusal, which is therefore at index 2.
    ASSERT_EQ(winport::user::MessageBoxes().size(), 3u);
    EXPECT_EQ(winport::user::MessageBoxes()[2].text, "The firmware file cannot be read: " + missing);

    // Another page's transfer still runs: the upgrade is not started and never takes that one's result.
    sim.HoldSession(true);
    CTransferWatch other(&connector);
    // The transfer text joins the local path and the target with a bar. This is why a path that
    // itself contains a bar or a comma is refused by the page.
    ASSERT_TRUE(other.Start((Firmware("job.dat", Pattern(200000)) + "|S:job.dat").c_str()));
    Choose(Firmware("next.fw", Pattern(5000)));
    winport::user::AnswerNextMessageBox(IDYES);
    // Empties the record of boxes shown; the answer queued just above stays and is used for the
    // question.
    winport::user::ClearMessageBoxes();
    winport::user::Click(page, IDC_UPGRADE);
    EXPECT_FALSE(page->transferRunning);
    EXPECT_TRUE(Enabled(IDC_UPGRADE));
    ASSERT_EQ(winport::user::MessageBoxes().size(), 2u) << "the question, then why nothing was sent";
    EXPECT_EQ(winport::user::MessageBoxes()[1].text, "The firmware was not sent: another transfer to the "
                                                     "controller is running. Try again when it has ended.");
    other.Cancel();
    sim.HoldSession(false);
}

TEST_F(UpgradePage, FilesTheTransferCannotCarryAreRefusedBeforeAnythingIsSent) {
    netcncsim::FileStore store((m_folder / "store/").string());
    // Attached although no upload is expected: if a refused file were sent after all, the flash
    // image would appear in this store and the last check would find it.
    store.Attach(sim.Session());
    Open();
    Connect();
    Connected(true);
    // "fw,v2.fw" beside "fw": the transfer text would cut the path at the comma and flash "fw".
    Firmware("fw", Pattern(4000));
    const std::string comma = Firmware("fw,v2.fw", Pattern(5000));
    const std::string bar = Firmware("fw|2.fw", Pattern(5000));
    const std::string folder = (m_folder / "folder.fw").string();
    fs::create_directory(folder);
    // Larger than the flash above the base can hold (a sparse file: no space is taken).
    const std::string huge = Firmware("huge.fw", {});
    // 0x100000000 is 4 GiB, whose low 32 bits are all zero. A size cut down to 32 bits would look
    // like an empty file, so the expected message also shows that the full size is compared.
    fs::resize_file(huge, 0x100000000ull);
    const struct {
        std::string path;
        bool asked; // the question comes before the refusal
        std::string message;
    } cases[] = {
        {comma, false, "The firmware path cannot hold \",\" or \"|\": " + comma},
        {bar, false, "The firmware path cannot hold \",\" or \"|\": " + bar},
        {"", false, "Choose a firmware file first."},
        {folder, true, "The firmware file cannot be read: " + folder},
        {huge, true, "The firmware file is larger than the controller's flash can hold: " + huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is set directly, which lets the table include an empty path and a folder as
        // well as real files.
        page->firmwarePath = c.path.c_str();
        winport::user::ClearMessageBoxes();
        winport::user::AnswerNextMessageBox(IDYES);
        winport::user::Click(page, IDC_UPGRADE);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.asked ? 2u : 1u);
        // Only the beginning is compared, so the page may add further explanation after the
        // expected message.
        EXPECT_EQ(boxes.back().text.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(page->transferRunning);
        EXPECT_TRUE(Enabled(IDC_UPGRADE));
    }
    // Messages still waiting are handled first, so that work a click might have left behind is
    // done before the flash image is looked for.
    winport::PumpUntilIdle();
    EXPECT_FALSE(fs::exists(store.FlashImagePath())) << "nothing was flashed";
    store.Detach(sim.Session());
}

TEST_F(UpgradePage, ASmallFileRunsTheBarToItsSize) {
    netcncsim::FileStore store((m_folder / "store/").string());
    store.Attach(sim.Session());
    Open();
    Connect();
    Connected(true);
    Choose(Firmware("small.fw", Pattern(999)));
    winport::user::AnswerNextMessageBox(IDYES);
    winport::user::Click(page, IDC_UPGRADE);
    // 999 / 1000 would be 0 in whole numbers, and a divisor must not be zero, so a small file gets
    // 1 and the bar moves one step for a byte.
    EXPECT_EQ(page->progressDivisor, 1u);
    EXPECT_EQ(UpgradeResult(), "Upgrade Success");
    store.Detach(sim.Session());
}

TEST(WaitTimerDialog, CountsDownAndClosesItself) {
    winport::FakeClock clock{5000};
    winport::user::Reset();
    // This test does not use the UpgradePage fixture and opens no page, so it registers the
    // dialog's resources itself.
    RegisterUpgradeResources(TRUE);
    std::vector<std::string> captions;
    bool closeBoxIgnored = false;
    winport::user::OnNextModal<CWaitTimerDlg>([&](CWaitTimerDlg& d) {
        // The close message must leave the window in place; the dialog ends through its buttons or
        // when the count runs out.
        d.SendMessage(WM_CLOSE);
        closeBoxIgnored = ::IsWindow(d.m_hWnd) != FALSE;
        CString caption;
        d.GetDlgItemText(IDOK, caption);
        captions.emplace_back((LPCTSTR)caption);
        // The caption is taken once before the loop and once after each of the ten seconds, which
        // makes eleven. Entry 9 follows the ninth tick, so it shows 10 - 9 = 1, and the tenth tick
        // brings the count to 0.
        for (int tick = 0; tick < 10; ++tick) {
            winport::AdvanceClock(1000);
            winport::PumpUntilIdle();
            d.GetDlgItemText(IDOK, caption);
            captions.emplace_back((LPCTSTR)caption);
        }
    });
    CWaitTimerDlg counting;
    counting.message = "done";
    // Running out of time gives the same result as pressing the OK button.
    EXPECT_EQ(counting.DoModal(), IDOK);
    EXPECT_TRUE(closeBoxIgnored);
    ASSERT_EQ(captions.size(), 11u) << "a count-down of 0 starts at 10";
    EXPECT_EQ(captions.front(), Acp("继续等待(10)"));
    EXPECT_EQ(captions[9], Acp("继续等待(1)"));
    EXPECT_EQ(counting.seconds, 0);

    // The exit button ends it at once.
    winport::user::OnNextModal<CWaitTimerDlg>([](CWaitTimerDlg& d) { winport::user::Click(&d, IDCANCEL); });
    CWaitTimerDlg leaving;
    leaving.seconds = 2;
    EXPECT_EQ(leaving.DoModal(), IDCANCEL);
    // The clock does not move in this part, so the count keeps its starting value.
    EXPECT_EQ(leaving.seconds, 2);
    winport::user::Reset();
}

} // namespace
