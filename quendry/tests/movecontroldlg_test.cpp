// The move control page against the simulated controller on loopback, with the fake clock: the command
// record of every button, the jog that stops on release and whenever the hold is lost, and the stop that
// waits for room on the session.
#include "movecontroldlg.h"
#include "qdtesttmp.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "netcncdriver/netcnconnector.h"
#include "qndataif.h"
#include "simcontroller.h"
#include "stationtest.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using netcncsim::SimController;
using stationtest::WaitFor;
using Record = std::array<BYTE, 16>;

constexpr BYTE kMarkerKind = 0xEE; // a record no button sends: everything before it has arrived

// Fills the record from byte 0 with head and leaves the rest zero, then writes byte 8 separately.
// Bytes({3, 1, 0, 1, 32}, 0xFF) becomes 03 01 00 01 20 00 00 00 FF and seven more zeros. Since
// byte 8 is written last, it would replace a ninth value in head, and head must not be longer than
// 16.
Record Bytes(std::initializer_list<int> head, int byte8 = 0) {
    Record r{};
    int i = 0;
    for (int b : head)
        r[i++] = static_cast<BYTE>(b);
    r[8] = static_cast<BYTE>(byte8);
    return r;
}
const Record kStop = Bytes({6});

// Records are compared as text so that a failed check prints the bytes of both sides; no records
// give an empty string.
std::string Hex(const std::vector<Record>& records) {
    std::string s;
    for (const Record& r : records) {
        for (BYTE b : r) {
            // Two digits, a blank and the terminating zero fill the four bytes exactly.
            char h[4];
            std::snprintf(h, sizeof h, "%02X ", b);
            s += h;
        }
        s += "| ";
    }
    return s;
}

// The station's main window as far as the page sees it: it keeps the log lines posted to index 0.
class LogWindow : public CWnd {
public:
    std::vector<std::string> lines;
    // The lines arrive as posted messages, so a test has to pump the queue before it looks at
    // them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_CNC_LOG_TEXT) {
            lines.emplace_back((LPCTSTR)TakePostedText(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Only X varies between tests. The lead is in ten-thousandths of a millimetre, so a step of a
// tenth is 1000 units and takes pulses * 1000 / lead pulses: for Y, 1000 * 1000 / 40000 = 25.
tagNETDEVICESETTINGS AxisSettings(int32_t xLead, uint16_t xPulses) {
    tagNETDEVICESETTINGS settings{};
    settings.devPara.axis[0] = {xLead, xPulses, 0};
    settings.devPara.axis[1] = {40000, 1000, 0}; // 25 pulses a step
    settings.devPara.axis[2] = {50000, 1000, 0}; // 20 pulses a step
    return settings;
}

// Joins the page, a real connector and a simulated controller. The axis settings, job speeds and
// link state words are globals that outlive a test, so SetUp sets them and TearDown puts them
// back.
class MovePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        // The helper can fail with a fatal assertion, which by itself would only leave the helper;
        // the macro ends SetUp too.
        ASSERT_NO_FATAL_FAILURE(
            stationtest::EnterProgramFolder(qdtest::TempPath("quendry-move-XXXXXX"), m_folder));
        SetAxes(AxisSettings(50000, 1600)); // X: 5 mm a turn, 1600 pulses: 32 pulses a step
        g_JobTravelSpeed = 100.0;
        g_JobPlungeSpeed = 50.0;
        ClearLinkStateWords();
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
        // The page's log lines go to the station window at index 0, so the host has to be
        // registered before a page can log.
        RegisterStationWindow(0, &host);
        connector.SetControllerPort(sim.Port());
        connector.SetBroadcastAddress(netcncsim::kLoopback);
    }
    // The page is destroyed while the connector it points to still exists. The queue is then
    // emptied, and the host is unregistered before its window goes away.
    void TearDown() override {
        if (page)
            page->DestroyWindow(); // deletes itself
        winport::PumpUntilIdle();
        ClearStationWindows();
        host.DestroyWindow();
        connector.Stop();
        SetAxes(tagNETDEVICESETTINGS{});
        ClearLinkStateWords();
        g_JobTravelSpeed = 100.0;
        g_JobPlungeSpeed = 50.0;
        stationtest::LeaveProgramFolder(m_folder);
    }
    // The page sees the axes through the current device configuration; all other fields of the
    // entry stay zero.
    static void SetAxes(const tagNETDEVICESETTINGS& settings) {
        CNC_CONFIG_ENTRY entry{};
        entry.settings = settings;
        SetCurrentDeviceConfig(entry);
    }
    void Open() {
        page = new CMoveControlDlg(&connector);
        ASSERT_TRUE(page->Create(IDD_MOVE_CONTROL, &host));
        page->ShowWindow(SW_SHOW);
    }
    void Connect() { stationtest::Connect(connector, sim); }
    HWND Button(int id) { return page->GetDlgItem(id)->GetSafeHwnd(); }
    // Press and Release are separate so that a test can change something while the button is held.
    void Press(int id) { winport::user::MouseDown(Button(id), {4, 4}); }
    void Release(int id) { winport::user::MouseUp(Button(id), {4, 4}); }
    // Moves the fake clock by one period of the page's watch and lets the timer message run. A
    // change to a state word shows on the buttons only after this.
    void Tick() {
        winport::AdvanceClock(kMoveStatePeriodMs);
        winport::PumpUntilIdle();
    }
    // Every record the controller received since the last call, in order.
    std::vector<Record> Received() {
        const Record marker = Bytes({kMarkerKind});
        // The marker travels over the same session as the page's records, so this method needs a
        // live connection and cannot be used once a test has disconnected.
        EXPECT_GT(connector.SendData(1, 1, marker.data(), 16), 0);
        std::vector<Record> records;
        // The condition is tried repeatedly: a pass takes what has arrived and returns false until
        // the marker turns up. The records are kept outside it, so they add up over the passes.
        const bool seen = WaitFor([&] {
            BYTE block[64];
            DWORD type = 0, parameter = 0;
            for (int n; (n = FCQ_UL_Receive(sim.Session(), block, sizeof block, &type, &parameter, nullptr,
                                            nullptr)) > 0;) {
                Record r{};
                std::memcpy(r.data(), block, 16);
                if (n == 16 && r == marker)
                    return true;
                EXPECT_EQ(n, 16);
                EXPECT_EQ(type, 1u);
                EXPECT_EQ(parameter, 1u);
                records.push_back(r);
            }
            return false;
        });
        EXPECT_TRUE(seen) << "the marker never arrived";
        return records;
    }

    // Declared first, so the clock exists before the simulator and the connector and is destroyed
    // after them.
    winport::FakeClock clock{100000};
    SimController sim;
    fs::path m_folder;
    LogWindow host;
    CNetCNConnector connector;
    CMoveControlDlg* page = nullptr;
};

// The count is pulses * 1000 / lead, rounded to the nearest whole with halves going up. 1600 *
// 1000 / 50000 gives 32, and 1000 * 1000 / 400000 gives 2.5, hence 3. A lead that is zero or
// negative, or a pulse count of zero, is refused.
TEST(JogStep, PulsesOfATenthOfAMillimetre) {
    struct Case {
        int32_t lead;
        uint16_t pulses;
        bool ok;
        DWORD expected;
    } cases[] = {
        {50000, 1600, true, 32},    {40000, 1000, true, 25},  {30000, 1000, true, 33}, // 33.33 rounds down
        {60000, 1000, true, 17},                                                       // 16.67 rounds up
        {120000, 1000, true, 8},    {1200000, 1000, true, 1}, {40000, 200, true, 5},   // 8.33, 0.833, 5
        {400000, 1000, true, 3},    {2000000, 1000, true, 1}, // exact halves, 2.5 and 0.5, are a pulse
        {1, 65535, true, 65535000}, {0, 1600, false, 0},      {50000, 0, false, 0},
        {-50000, 1600, false, 0},
    };
    for (const Case& c : cases) {
        DWORD pulses = 0;
        EXPECT_EQ(JogStepPulses(tagNETAXISPARA{c.lead, c.pulses, 0}, pulses), c.ok)
            << c.lead << " " << c.pulses;
        // On a refusal only the return value counts; the output is not checked.
        if (c.ok) {
            EXPECT_EQ(pulses, c.expected) << c.lead << " " << c.pulses;
        }
    }
}

TEST_F(MovePage, EachButtonSendsItsRecord) {
    Open();
    Connect();
    ImportParameters parameters{};
    // Mode 1 reads the current parameters and mode 0 writes them back, so only the lift height
    // changes. 5.0 in hundredths is 500 or 0x1F4, which appears as F4 01 in the Z home record.
    ExchangeImportParameters(1, &parameters);
    parameters.fLiftHeight = 5.0f;
    ExchangeImportParameters(0, &parameters);
    // Speeds are sent in hundredths with the low byte first: 80 becomes 8000 or 0x1F40, so 40 1F
    // for X and Y. Z uses the plunge speed of 50, which is 5000 or 0x1388, so 88 13.
    g_JobTravelSpeed = 80.0; // a converted job's speeds

    // In the move records byte 1 is 2 for a continuous run and 1 for a step, byte 2 is the axis
    // and byte 3 the direction, where Z up is 0 and Z down is 1. A step carries its pulse count
    // from byte 4 and 0xFF in byte 8. The Z down row sets step mode to show that this button runs
    // continuously all the same.
    struct Case {
        const char* name;
        int id;
        BOOL step;
        LONG online, spindle, moving;
        Record press;
        bool stopsOnRelease;
    } cases[] = {
        {"X+", IDC_MOVE_X_PLUS, FALSE, 0, 0, 0, Bytes({3, 2, 0, 1, 0x40, 0x1F}), true},
        {"X-", IDC_MOVE_X_MINUS, FALSE, 0, 0, 0, Bytes({3, 2, 0, 0, 0x40, 0x1F}), true},
        {"Y+", IDC_MOVE_Y_PLUS, FALSE, 0, 0, 0, Bytes({3, 2, 1, 1, 0x40, 0x1F}), true},
        {"Y-", IDC_MOVE_Y_MINUS, FALSE, 0, 0, 0, Bytes({3, 2, 1, 0, 0x40, 0x1F}), true},
        {"Z up", IDC_MOVE_Z_UP, FALSE, 0, 0, 0, Bytes({3, 2, 2, 0, 0x88, 0x13}), true},
        {"Z down", IDC_MOVE_Z_DOWN, TRUE, 0, 0, 0, Bytes({3, 2, 2, 1, 0x88, 0x13}), true},
        {"X+ step", IDC_MOVE_X_PLUS, TRUE, 0, 0, 0, Bytes({3, 1, 0, 1, 32}, 0xFF), true},
        {"Y- step", IDC_MOVE_Y_MINUS, TRUE, 0, 0, 0, Bytes({3, 1, 1, 0, 25}, 0xFF), true},
        {"Z step up", IDC_MOVE_Z_STEP_UP, FALSE, 0, 0, 0, Bytes({3, 1, 2, 0, 20}, 0xFF), false},
        {"Z step down", IDC_MOVE_Z_STEP_DOWN, FALSE, 0, 0, 0, Bytes({3, 1, 2, 1, 20}, 0xFF), false},
        {"Z home", IDC_MOVE_HOME_Z, FALSE, 0, 0, 0, Bytes({7, 2, 0, 0, 0xF4, 0x01}), false},
        {"XY home", IDC_MOVE_HOME_XY, FALSE, 0, 0, 0, Bytes({7, 1}), false},
        {"origin", IDC_MOVE_TO_ORIGIN, FALSE, 0, 0, 0, Bytes({3, 3, 1}), false},
        {"spindle on", IDC_MOVE_SPINDLE, FALSE, 0, 1, 0, Bytes({1, 21, 0, 0, 1}), false},
        {"spindle off", IDC_MOVE_SPINDLE, FALSE, 0, 0, 0, Bytes({1, 21}), false},
        {"online", IDC_MOVE_ONLINE, FALSE, 0, 0, 0, Bytes({1, 39, 1}), false},
        {"offline", IDC_MOVE_ONLINE, FALSE, 1, 0, 0, Bytes({1, 39, 0}), false},
        {"ESC", IDC_MOVE_ESC, FALSE, 1, 0, 0, kStop, false},
        {"pause", IDC_MOVE_PAUSE, FALSE, 0, 0, 1, kStop, false},
    };
    for (const Case& c : cases) {
        InterlockedExchange(&g_MachineOnline, c.online);
        InterlockedExchange(&g_SpindleState, c.spindle);
        InterlockedExchange(&g_AxesMoving, c.moving);
        Tick(); // the buttons follow the state words
        // Set anew for each case, because the Z buttons change the mode when pressed.
        page->stepMode = c.step;
        Press(c.id);
        Release(c.id);
        std::vector<Record> expected{c.press};
        // Releasing an X or Y button sends the stop even after a single step; the Z step buttons
        // send none.
        if (c.stopsOnRelease)
            expected.push_back(kStop);
        EXPECT_EQ(Hex(Received()), Hex(expected)) << c.name;
    }
}

TEST_F(MovePage, ButtonStatesFollowTheController) {
    Open();
    // These twelve must be enabled exactly while the online word is 0, whether or not the axes are
    // moving.
    const int offlineOnly[] = {IDC_MOVE_Y_PLUS,  IDC_MOVE_Y_MINUS,   IDC_MOVE_X_PLUS,
                               IDC_MOVE_X_MINUS, IDC_MOVE_Z_UP,      IDC_MOVE_Z_DOWN,
                               IDC_MOVE_HOME_Z,  IDC_MOVE_HOME_XY,   IDC_MOVE_TO_ORIGIN,
                               IDC_MOVE_SPINDLE, IDC_MOVE_Z_STEP_UP, IDC_MOVE_Z_STEP_DOWN};
    auto enabled = [&](int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    auto enabledCount = [&] {
        int n = 0;
        for (const MoveButtonInfo& b : kMoveButtons)
            n += enabled(b.id);
        return n;
    };
    // The twelve move buttons plus the online and ESC buttons; pause stays off until the axes
    // move.
    EXPECT_EQ(enabledCount(), 14) << "at opening";
    EXPECT_FALSE(enabled(IDC_MOVE_PAUSE));
    for (const MoveButtonInfo& b : kMoveButtons)
        EXPECT_EQ(page->Button(b.id)->GetImageResourceId(), b.bitmap);

    struct Case {
        LONG online, moving;
        bool pause, moves;
    } cases[] = {{0, 0, false, true}, {1, 0, false, false}, {1, 1, true, false}, {0, 1, true, true}};
    // The four combinations show that the two words act independently: pause follows the moving
    // word, the move buttons follow the online word.
    for (const Case& c : cases) {
        InterlockedExchange(&g_MachineOnline, c.online);
        InterlockedExchange(&g_AxesMoving, c.moving);
        Tick();
        EXPECT_EQ(enabled(IDC_MOVE_PAUSE), c.pause) << c.online << c.moving;
        for (int id : offlineOnly)
            EXPECT_EQ(enabled(id), c.moves) << id;
        EXPECT_TRUE(enabled(IDC_MOVE_ONLINE));
        EXPECT_TRUE(enabled(IDC_MOVE_ESC));
        // The total catches a button outside the lists above that becomes enabled by mistake.
        EXPECT_EQ(enabledCount(), 2 + (c.pause ? 1 : 0) + (c.moves ? 12 : 0));
    }
    EXPECT_EQ(page->caption, CString("Moving Control"));
    // Enter and Esc reach a dialog as these two commands, whose default handling would end it.
    page->SendMessage(WM_COMMAND, IDOK);
    page->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(::IsWindow(page->m_hWnd)) << "Enter and Esc leave the page open";
}

TEST_F(MovePage, DisabledButtonsSendNothing) {
    Open();
    Connect();
    // Online without motion disables both the move buttons and pause; Fn and Menu must send
    // nothing either.
    InterlockedExchange(&g_MachineOnline, 1);
    Tick();
    for (int id : {IDC_MOVE_X_PLUS, IDC_MOVE_Z_UP, IDC_MOVE_PAUSE, IDC_MOVE_FN, IDC_MOVE_MENU}) {
        Press(id);
        Release(id);
    }
    // An empty result still proves a working link, because Received fails unless its marker comes
    // through.
    EXPECT_EQ(Hex(Received()), "");
}

TEST_F(MovePage, StepModeFollowsTheZButtonsAndTheLink) {
    Open();
    EXPECT_FALSE(page->stepMode);
    // There is no connection in this test, so the mode has to change with the press itself and not
    // with a successful send.
    Press(IDC_MOVE_Z_STEP_DOWN);
    Release(IDC_MOVE_Z_STEP_DOWN);
    EXPECT_TRUE(page->stepMode) << "a Z step press switches X and Y to steps";
    Press(IDC_MOVE_Z_UP);
    Release(IDC_MOVE_Z_UP);
    EXPECT_FALSE(page->stepMode) << "a Z up press switches them back";
    // Codes 201 and 202 drop back to continuous mode, while 204 and 209 leave the mode alone.
    for (WPARAM code : {201, 202, 204, 209}) {
        page->stepMode = TRUE;
        page->SendMessage(UM_CNC_UPDATE_PARAM, code, 0);
        EXPECT_EQ(page->stepMode, code == 209 || code == 204) << code;
    }
}

TEST_F(MovePage, AStepWithoutLeadOrPulsesIsRefused) {
    SetAxes(AxisSettings(0, 1600));
    Open();
    Connect();
    page->stepMode = TRUE;
    Press(IDC_MOVE_X_PLUS);
    Release(IDC_MOVE_X_PLUS);
    Press(IDC_MOVE_Y_PLUS); // Y has its lead and pulses
    Release(IDC_MOVE_Y_PLUS);
    // Changed while the page is open: the next press must use the new values, so the page may not
    // keep a copy from its creation.
    SetAxes(AxisSettings(50000, 0));
    Press(IDC_MOVE_X_MINUS);
    Release(IDC_MOVE_X_MINUS);
    // Only Y moves, by 1000 * 1000 / 40000 = 25 pulses. A refused press starts no jog, so its
    // release has nothing to stop.
    EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 1, 1, 1, 25}, 0xFF), kStop})) << "no move, and no stop, for X";
    winport::PumpUntilIdle();
    // One line for either refused X press and none for Y.
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_NE(host.lines[0].find("axis X no lead or no pulse count"), std::string::npos) << host.lines[0];
}

// Home Z sends the lift in hundredths; a lift or a jog speed its 32-bit word cannot carry (one that did not
// come through the loader's or the dialog's checks) is refused with a log line, never clamped to
// 0xFFFFFFFF or 0.
TEST_F(MovePage, ALiftOrSpeedItsWordCannotCarryIsRefused) {
    Open();
    Connect();
    // The limit is 4294967295 hundredths. 42949672 becomes 4294967200 and still fits, 43000000
    // becomes 4300000000 and does not. Zero is a valid value and is sent. 42949672 is a multiple
    // of 4, so a float holds it exactly.
    const struct {
        float lift;
        double speed;
        bool sent;
    } cases[] = {{12.5f, 80, true},    {0, 0, true},    {42949672.0f, 42949672.0, true},
                 {1e30f, 1e30, false}, {-5, -1, false}, {43000000.0f, 43000000.0, false}};
    // Counts over all lines logged so far, which is why refusals is a running total as well.
    const auto LinesWith = [&](const char* text) {
        return std::count_if(host.lines.begin(), host.lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    long refusals = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lift);
        ImportParameters parameters{};
        ExchangeImportParameters(1, &parameters);
        parameters.fLiftHeight = c.lift;
        ExchangeImportParameters(0, &parameters);
        g_JobTravelSpeed = c.speed;
        Press(IDC_MOVE_HOME_Z);
        Release(IDC_MOVE_HOME_Z);
        Press(IDC_MOVE_X_PLUS);
        Release(IDC_MOVE_X_PLUS);
        const DWORD lift = static_cast<DWORD>(std::lround(double(c.lift) * 100));
        const DWORD speed = static_cast<DWORD>(std::llround(c.speed * 100));
        // The 32-bit value fills bytes 4 to 7, low byte first: a lift of 12.5 is 1250 or 0x4E2, so
        // E2 04 00 00. The single stop belongs to the jog, as Home Z sends none on release.
        const std::vector<Record> expected =
            c.sent ? std::vector<Record>{Bytes({7, 2, 0, 0, BYTE(lift), BYTE(lift >> 8), BYTE(lift >> 16),
                                                BYTE(lift >> 24)}),
                                         Bytes({3, 2, 0, 1, BYTE(speed), BYTE(speed >> 8), BYTE(speed >> 16),
                                                BYTE(speed >> 24)}),
                                         kStop}
                   : std::vector<Record>{};
        EXPECT_EQ(Hex(Received()), Hex(expected));
        winport::PumpUntilIdle();
        // A refused case adds exactly one line of each kind, so both counts end at three.
        refusals += c.sent ? 0 : 1;
        EXPECT_EQ(LinesWith("Home Z lift height refused"), refusals);
        EXPECT_EQ(LinesWith("Jog speed refused"), refusals);
    }
}

TEST_F(MovePage, NoStopWithoutAnActiveJog) {
    Open();
    Connect();
    // A release alone must not send a stop, since one that belongs to no jog could halt a motion
    // started in another way.
    Release(IDC_MOVE_X_PLUS); // pressed elsewhere, released here
    winport::user::MouseDown(host.GetSafeHwnd(), {600, 400});
    winport::user::MouseUp(host.GetSafeHwnd(), {600, 400});
    Press(IDC_MOVE_Z_DOWN);
    Release(IDC_MOVE_Z_DOWN);
    Release(IDC_MOVE_Z_DOWN); // a second release
    EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 2, 2, 1, 0x88, 0x13}), kStop}));

    // A press the connector refused started no jog: the press is told, its release sends nothing and
    // reports nothing.
    connector.Stop();
    // From here on there is no session, so the outcome is read from the page's fields and the log
    // and no longer through Received.
    Press(IDC_MOVE_X_PLUS);
    Release(IDC_MOVE_X_PLUS);
    EXPECT_EQ(page->jogButton, 0);
    EXPECT_FALSE(page->stopPending);
    winport::PumpUntilIdle();
    // The one line comes from the press; neither its release nor the stray releases earlier in the
    // test added any.
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_NE(host.lines[0].find("Command was not sent: the controller is not connected"), std::string::npos);
}

// Every way a hold can end without a release on the button stops the jog at once, and once only.
TEST_F(MovePage, AContinuousJogStopsWhenTheHoldIsLost) {
    Open();
    Connect();
    // A top-level window outside the page, there to take the capture or the focus away from the
    // held button.
    CWnd other;
    other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    struct Case {
        const char* name;
        std::function<void()> loseHold;
    } cases[] = {
        {"released outside the button",
         [&] {
             winport::user::MouseUp(host.GetSafeHwnd(), {650, 450});
         }},
        {"released on another button",
         [&] {
             winport::user::MouseUp(Button(IDC_MOVE_FN), {3, 3});
         }},
        {"capture lost", [&] { ReleaseCapture(); }},
        {"capture taken by another window", [&] { other.SetCapture(); }},
        {"focus moved out of the page", [&] { other.SetFocus(); }},
        {"page hidden", [&] { page->ShowWindow(SW_HIDE); }},
        {"window hidden by the panel", [&] { host.ShowWindow(SW_HIDE); }},
        {"controller went online", [&] { InterlockedExchange(&g_MachineOnline, 1); }},
    };
    for (const Case& c : cases) {
        // Undoes whatever the previous case did: shows both windows, frees the capture and clears
        // the online word. The tick then enables the buttons again, without which the press would
        // do nothing.
        page->ShowWindow(SW_SHOW);
        host.ShowWindow(SW_SHOW);
        ReleaseCapture();
        InterlockedExchange(&g_MachineOnline, 0);
        Tick();
        Press(IDC_MOVE_X_MINUS);
        EXPECT_EQ(page->jogButton, IDC_MOVE_X_MINUS) << c.name;
        c.loseHold();
        Tick(); // the page's watch runs at least once
        // The travel speed is 100 here, so the run carries 10000 or 0x2710 as 10 27. Exactly one
        // stop must follow it, although both the event and the watch could notice the loss.
        EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 2, 0, 0, 0x10, 0x27}), kStop})) << c.name;
        EXPECT_EQ(page->jogButton, 0) << c.name;
        // The late release finds no active jog and must not send a second stop.
        Release(IDC_MOVE_X_MINUS); // the user lets go afterwards
        Tick();
        EXPECT_EQ(Hex(Received()), "") << c.name;
    }
    ReleaseCapture();
    other.DestroyWindow();
    winport::PumpUntilIdle();
    // Losing the hold is a normal way to end a jog, so nothing is logged.
    EXPECT_TRUE(host.lines.empty());
}

// Another window taking the capture tells the held button at once: the stop goes out before any tick of
// the page's watch.
TEST_F(MovePage, AContinuousJogStopsAtOnceWhenAnotherWindowTakesTheCapture) {
    Open();
    Connect();
    CWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    Press(IDC_MOVE_X_MINUS);
    ASSERT_EQ(page->jogButton, IDC_MOVE_X_MINUS);
    // Reads the run record now, so that the next call returns only what the change of capture
    // caused.
    EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 2, 0, 0, 0x10, 0x27})}));
    // The clock is not advanced between this and the checks, so the stop must come from the
    // capture message itself and not from the watch.
    other.SetCapture();
    EXPECT_EQ(page->jogButton, 0);
    EXPECT_EQ(Hex(Received()), Hex({kStop}));
    Release(IDC_MOVE_X_MINUS); // the user lets go afterwards: the release reaches the capture holder
    Tick();
    EXPECT_EQ(Hex(Received()), "");
    ReleaseCapture();
    other.DestroyWindow();
    winport::PumpUntilIdle();
    EXPECT_TRUE(host.lines.empty());
}

// Anything else that arrives while a jog is held ends it with the stop first and does nothing of its own:
// a press of another button (delivered where the pointer is or to the capture holder), or the link
// connecting anew or closing.
TEST_F(MovePage, AnotherPressOrTheLinkDuringAJogEndsItFirst) {
    Open();
    Connect();
    const Record run = Bytes({3, 2, 0, 1, 0x10, 0x27});
    struct Case {
        const char* name;
        std::function<void()> event;
    } const cases[] = {
        {"another move button", [&] { Press(IDC_MOVE_Y_PLUS); }},
        {"the home button, posted to it past the capture",
         [&] {
             // The message is handed to PreTranslateMessage alone and never dispatched, so the jog
             // has to be ended at that stage, before the button would see the press.
             MSG msg{Button(IDC_MOVE_HOME_XY), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), 0, {0, 0}};
             page->PreTranslateMessage(&msg);
         }},
        {"a Z step", [&] {
             MSG msg{Button(IDC_MOVE_Z_STEP_UP), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), 0, {0, 0}};
             page->PreTranslateMessage(&msg);
         }},
        {"the link connected anew", [&] { page->SendMessage(UM_CNC_UPDATE_PARAM, 201, 0); }},
        {"the link closing", [&] { page->SendMessage(UM_CNC_UPDATE_PARAM, 202, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A jog started in step mode would send a step record instead of the run that is expected
        // here.
        page->stepMode = FALSE;
        Press(IDC_MOVE_X_PLUS);
        ASSERT_EQ(page->jogButton, IDC_MOVE_X_PLUS);
        c.event();
        EXPECT_EQ(page->jogButton, 0);
        EXPECT_FALSE(page->stepMode) << "a press during a jog switches no mode";
        // Both buttons are let go, and neither release may add a stop or start anything.
        Release(IDC_MOVE_X_PLUS);
        Release(IDC_MOVE_Y_PLUS);
        Tick();
        // Just the run and one stop: the button pressed in between must not send its own record.
        // The two link cases only notify the page and leave the session up, so the records can
        // still be read.
        EXPECT_EQ(Hex(Received()), Hex({run, kStop}));
        ReleaseCapture();
    }
    winport::PumpUntilIdle();
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(MovePage, AStopWithoutASessionIsReported) {
    Open();
    Connect();
    Press(IDC_MOVE_Y_PLUS);
    // The records must be read before disconnecting, as Received needs the session.
    EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 2, 1, 1, 0x10, 0x27})}));
    ASSERT_EQ(connector.Disconnect(), 2);
    // The state changes some time after the request; a release before that could still get its
    // stop through.
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceState() != FC_STATE_CONNECTED; }));
    Release(IDC_MOVE_Y_PLUS);
    // Without a session the stop is reported and dropped, not kept for a retry as it is when the
    // send ring is full.
    EXPECT_FALSE(page->stopPending);
    winport::PumpUntilIdle();
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_NE(host.lines[0].find("Jog stop was not sent: the controller is not connected"),
              std::string::npos);
}

// The stop button and a move pressed without a session: each is told, nothing is held.
TEST_F(MovePage, AStopOrAMoveTheLinkCannotTakeIsTold) {
    Open();
    Connect();
    ASSERT_EQ(connector.Disconnect(), 2);
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceState() != FC_STATE_CONNECTED; }));
    Press(IDC_MOVE_ESC);
    Release(IDC_MOVE_ESC);
    Press(IDC_MOVE_Y_PLUS);
    // The press could not be sent, so no jog is recorded and the release below has nothing to
    // stop.
    EXPECT_EQ(page->jogButton, 0);
    Release(IDC_MOVE_Y_PLUS);
    EXPECT_FALSE(page->stopPending);
    winport::PumpUntilIdle();
    // One line for the failed stop and one for the failed move, in the order of the presses; the
    // releases add none.
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_NE(host.lines[0].find("Stop was not sent: the controller is not connected"), std::string::npos);
    EXPECT_NE(host.lines[1].find("Command was not sent: the controller is not connected"), std::string::npos);
}

// A stop that finds the session's send ring full waits and leaves as soon as there is room; nothing moves
// before it has left.
TEST_F(MovePage, AStopThatFindsTheSessionFullIsRetried) {
    Open();
    Connect();
    Press(IDC_MOVE_Z_UP);
    EXPECT_EQ(Hex(Received()), Hex({Bytes({3, 2, 2, 0, 0x88, 0x13})}));

    // While the session is held the controller takes nothing, so the records pile up in the
    // connector's send ring.
    sim.HoldSession(true);
    const Record filler = Bytes({0x7F});
    // The acknowledgement of the jog may still be on its way and free a slot after the ring first looks
    // full: fill until it has stayed full for a while.
    int queued = 0;
    // Only refusals in a row are counted: five of them with 20 ms after each mean the ring has
    // stayed full for about 100 ms. A send that succeeds starts the count again.
    for (int quiet = 0; quiet < 5;) {
        if (connector.SendData(1, 1, filler.data(), 16) > 0) {
            ++queued;
            quiet = 0;
            continue;
        }
        ++quiet;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(queued, 0);
    Release(IDC_MOVE_Z_UP);
    // The release could not deliver the stop, so the page has to remember it and try again by
    // timer.
    EXPECT_TRUE(page->stopPending);
    Press(IDC_MOVE_Z_DOWN); // refused while the stop waits
    Release(IDC_MOVE_Z_DOWN);
    EXPECT_EQ(page->jogButton, 0);

    sim.HoldSession(false);
    std::vector<Record> records;
    // Moving the clock and reading have to alternate: reading frees room in the ring, and the
    // retry needs its timer to fire. The wait ends only when the page no longer holds a stop and
    // the stop is the last record received.
    ASSERT_TRUE(WaitFor([&] {
        winport::AdvanceClock(kStopRetryMs * 10); // session resends and the page's retries
        winport::PumpUntilIdle();
        BYTE block[64];
        DWORD type = 0, parameter = 0;
        while (FCQ_UL_Receive(sim.Session(), block, sizeof block, &type, &parameter, nullptr, nullptr) ==
               16) {
            Record r{};
            std::memcpy(r.data(), block, 16);
            records.push_back(r);
        }
        return !page->stopPending && !records.empty() && records.back() == kStop;
    }));
    // With 10 fillers accepted, for example, 11 records must arrive. One more would mean a
    // repeated stop or the refused Z down getting through.
    EXPECT_EQ(records.size(), static_cast<size_t>(queued) + 1) << "every filler, then the stop, once";
    EXPECT_EQ(Hex(Received()), "");
    winport::PumpUntilIdle();
    // The stop got through in the end, so neither the wait nor the press refused meanwhile is
    // logged.
    EXPECT_TRUE(host.lines.empty());
}

} // namespace
