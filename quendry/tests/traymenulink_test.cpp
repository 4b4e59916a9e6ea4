// The tray dialog's controller link against the simulated controller on loopback, with the fake clock:
// connect, the identity probe and the settings taken, the connect time-out in both forms, the reports of
// the controller as timer 1 reads them.
#include "clockpace.h"
#include "common/pageipsetdlg.h"
#include "common/pagewindowregistry.h"
#include "common/searchingdlg.h"
#include "common/stationhelpers.h"
#include "config/workparameters.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/fcresponder.h"
#include "netcncdriver/netcnconnector.h"
#include "qdtesttmp.h"
#include "simcontroller.h"
#include "traymenudlg.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using netcncsim::SimController;

// This limit is real time for each wait, not fake-clock time, so a test whose fake clock stands
// still still ends with a failure instead of hanging.
constexpr auto kPatience = std::chrono::seconds(10);

// Every axis gets the same scale: 5 mm per 1000 pulses is 0.005 mm per pulse, so a report of 2000
// pulses has to show as 10.00. The position strings expected further down depend on these two
// numbers.
tagNETDEVICESETTINGS AxisSettings() {
    tagNETDEVICESETTINGS settings{};
    for (auto& axis : settings.devPara.axis) {
        axis.nLead = 50000; // 5 mm per revolution
        axis.wPulses = 1000;
    }
    return settings;
}

// Stands in for CNetCNConnector::GetHostAddresses while a test runs. Both lists come back empty
// with a count of 0, so the search dialog gets no addresses of the machine the test happens to run
// on.
int NoHostAddresses(CStringArray& addresses, CStringArray& second) {
    addresses.RemoveAll();
    second.RemoveAll();
    return 0;
}

// Gives each test a simulator on a port of its own, a temporary program folder with an empty job,
// and both global connectors pointed at loopback. The globals outlive the fixture, so whatever
// SetUp redirects, TearDown has to put back.
class TrayLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        sim.SetSettings(0, AxisSettings());
        // mkdtemp replaces the X characters inside this buffer, so the folder name may be copied
        // from it only after the call.
        std::string tmpl = qdtest::TempPath("quendry-link-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = tmpl;
        // The program folder has to be in place before g_ProgramFolder is read from
        // GetModuleFolder on the next line. The path is passed with a trailing slash.
        winport::SetProgramFolder((m_folder.string() + "/").c_str());
        g_ProgramFolder = GetModuleFolder();
        winport::user::Reset();
        RegisterTrayMenuResources();
        // The job name also names the shared-memory queues. The process id keeps test processes
        // running side by side apart, and the serial does the same for tests within one process.
        static int serial = 0;
        m_job = "Link" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        JOB_INFO info;
        memset(&info, 0, sizeof info);
        const fs::path job = m_folder / "Jobs" / m_job / (m_job + ".jobinfo");
        fs::create_directories(job.parent_path());
        // The job file is the raw image of a zeroed JOB_INFO, so its connect text is empty. The
        // temporary stream closes at the end of the statement, and the file is complete before a
        // dialog opens.
        std::ofstream(job, std::ios::binary).write(reinterpret_cast<const char*>(&info), sizeof info);
        for (CNetCNConnector* c : {&g_MainConnector, &g_DiscoveryConnector}) {
            c->SetControllerPort(sim.Port());
            c->SetBroadcastAddress(netcncsim::kLoopback);
        }
        CSearchingDlg::s_hostAddresses = &NoHostAddresses;
        // The start state is a global that an earlier test may have moved. The tests see -1 before
        // settings are taken, 1 once they are, and 2 after a status report has been weighed.
        g_JobStartState = -1;
    }
    void TearDown() override {
        for (CNetCNConnector* c : {&g_MainConnector, &g_DiscoveryConnector}) {
            // Each connector is stopped before its port and broadcast address are put back, and
            // before the simulator, a fixture member, is destroyed after TearDown.
            c->Stop();
            c->SetControllerPort(7878);
            c->SetBroadcastAddress(0xFFFFFFFF);
        }
        CSearchingDlg::s_hostAddresses = &CNetCNConnector::GetHostAddresses;
        winport::user::Reset();
        winport::SetProgramFolder(nullptr);
        g_ProgramFolder.Empty();
        fs::remove_all(m_folder);
    }
    // Opening the stream truncates the ini file, so LastUsed becomes its only entry. Call it
    // before Run when the dialog is meant to find a target.
    void StoreLastUsed(const std::string& text) {
        std::ofstream(m_folder / "quendry_tests.ini") << "[Machine]\r\nLastUsed=" << text << "\r\n";
    }
    // Builds the stored form of a target, name@address:port. The port is the one this simulator
    // was given, so the text differs from run to run.
    std::string SimTarget() const { return "SIM@127.0.0.1:" + std::to_string(sim.Port()); }
    // Opens the dialog modally with the driver registered to run inside it, and returns the modal
    // result. A bare job name selects the stand-alone form, and "1|job|0" the panel form. The
    // stand-alone form stays open until its driver sends IDCANCEL. An ASSERT in a driver leaves
    // only the lambda, not the test, which is why some tests set a flag at the end of the driver
    // and check it after Run.
    INT_PTR Run(const std::string& cmdLine, std::function<void(CTrayMenuDlg&)> driver) {
        winport::user::OnNextModal<CTrayMenuDlg>(std::move(driver));
        CTrayMenuDlg dlg;
        dlg.m_strCmdLine = cmdLine.c_str();
        return dlg.DoModal();
    }
    // Pumps the dialog's messages and moves the fake clock one tick of timer 1 at a time until done.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        // Messages are pumped before every check, so the condition sees their effects, and it is
        // tested at least once. The loop does not touch the fake clock: a condition that depends
        // on timer 1 or on a time-out has to advance it itself.
        while (winport::PumpUntilIdle(), !done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Gives the loopback traffic real time to arrive; advancing the fake clock could not
            // do that.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Attaches to the dialog's reply queue by name, as the panel would, and reads its state word.
    // The name and slot count have to match those of the dialog, so it is meant for use while the
    // dialog is open.
    CString ReplyState() {
        CSharedMemoryQueue rx;
        EXPECT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
        return rx.GetState();
    }

    // Members are built in this order and destroyed in reverse, so the fake clock is there before
    // the simulator starts and remains until it has gone.
    winport::FakeClock clock{100000};
    SimController sim;
    fs::path m_folder;
    std::string m_job;
};

// Follows one whole session in the stand-alone form: idle, connecting, connected, settings taken,
// and back to idle through the same button. The target must still be stored as last used after the
// dialog has closed.
TEST_F(TrayLink, ConnectsProbesAndTakesTheSettings) {
    StoreLastUsed(SimTarget());
    Run(m_job, [&](CTrayMenuDlg& d) {
        ASSERT_EQ(d.m_nLinkState, kLinkIdle) << "the stand-alone form waits for the user";
        // SendMessage returns only after the handler has run, so the state can be checked on the
        // next line without pumping.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        EXPECT_EQ(d.m_nLinkState, kLinkConnecting);
        EXPECT_EQ(ReplyState(), CString("ATTACHING"));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        EXPECT_EQ(d.m_nLinkState, kLinkConnecting) << "Connect while connecting does nothing";

        ASSERT_TRUE(Until([&] { return d.m_nLinkState == kLinkConnected; }));
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; })) << "probe, identity, settings";
        EXPECT_EQ(ReplyState(), CString("ATTACHED"));
        // The connector asks for the settings on its own when the session opens, so they may be taken
        // before the probe of the connected event has reached the controller.
        EXPECT_TRUE(Until([&] { return sim.Received(FC_PACKET_TYPE_PROBE) >= 1; }));
        EXPECT_EQ(g_JobStartState, 1) << "the next status report decides the start";
        EXPECT_EQ(d.m_config.settings.devPara.axis[0].nLead, 50000);
        CNC_CONFIG_ENTRY stored;
        // The settings are held twice, in the dialog and in the store behind
        // GetCurrentDeviceConfig. Both are checked, on different axes, so a copy that took only
        // the first axis would show.
        ASSERT_EQ(GetCurrentDeviceConfig(stored), 1);
        EXPECT_EQ(stored.settings.devPara.axis[2].wPulses, 1000);
        EXPECT_EQ(g_ConnectedXID, LONG(sim.Identity().xid));
        CString caption;
        d.GetDlgItem(IDC_CONNECT)->GetWindowText(caption);
        EXPECT_STREQ(caption, "Disconnect");

        // Connect while connected disconnects; timer 1 then sees the link gone.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        ASSERT_TRUE(Until([&] {
            // The link's end is noticed by polling, so each pass moves the clock a full poll
            // period to make timer 1 due again.
            clock.Advance(kPollPeriod);
            return d.m_nLinkState == kLinkIdle;
        }));
        EXPECT_EQ(g_ConnectedXID, 0);
        EXPECT_EQ(ReplyState(), CString("READY"));
        EXPECT_FALSE(g_MainConnector.IsRunning());
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(GetIniString("Machine", "LastUsed", ""), CString(SimTarget().c_str()));
}

// Settings count only if they carry the XID of the controller that was connected to. The address
// and port cannot tell the two controllers apart here, so a check on those alone would accept the
// wrong lead of 12345.
TEST_F(TrayLink, AnotherControllersSettingsDoNotEndTheWait) {
    // A second controller answers from the same address and port; its reply comes first.
    netcncsim::ControllerIdentity other = sim.Identity();
    other.xid = sim.Identity().xid + 1;
    other.name = "Other";
    sim.AddController(other);
    tagNETDEVICESETTINGS otherSettings = AxisSettings();
    otherSettings.devPara.axis[0].nLead = 12345;
    sim.SetSettings(1, otherSettings);
    sim.Mute(FC_PACKET_TYPE_SETTINGS_GET); // the test answers, in its own order
    StoreLastUsed(SimTarget());
    Run(m_job, [&](CTrayMenuDlg& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 2; })) << "the settings were asked for";
        // The baseline is taken while the request is outstanding, so a later count above it means
        // a resend and not the first request.
        const int asked = sim.Received(FC_PACKET_TYPE_SETTINGS_GET);
        sim.Send({0, FC_PACKET_TYPE_SETTINGS_DATA, sim.SettingsReply(1), false});
        CNC_CONFIG_ENTRY entry;
        // Waits until the connector has stored the foreign settings. Only then, with the messages
        // pumped, does an unchanged probe state show that the dialog ignored them; checked
        // earlier, it could merely mean that the packet had not arrived.
        ASSERT_TRUE(Until([&] { return g_MainConnector.GetDeviceConfig(other.xid, &entry) == 1; }));
        winport::PumpUntilIdle();
        EXPECT_EQ(d.m_nProbeState, 2) << "still waiting for the controller's own settings";
        EXPECT_EQ(g_JobStartState, -1);
        // One millisecond past the retry interval makes the resend due.
        clock.Advance(kCncCommandRetryMs + 1);
        EXPECT_TRUE(Until([&] { return sim.Received(FC_PACKET_TYPE_SETTINGS_GET) > asked; }))
            << "the request stands and is resent";

        sim.Send({0, FC_PACKET_TYPE_SETTINGS_DATA, sim.SettingsReply(0), false});
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; }));
        EXPECT_EQ(d.m_config.nXID, sim.Identity().xid);
        EXPECT_EQ(d.m_config.settings.devPara.axis[0].nLead, 50000);
        EXPECT_EQ(g_JobStartState, 1);
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

TEST_F(TrayLink, AnUnansweredConnectTimesOut) {
    // The controller answers nothing: no command, and no session (a silent controller's session would
    // still take the connect).
    sim.SetSilent(0, true);
    sim.HoldSession(true);
    StoreLastUsed(SimTarget());
    // The stand-alone form survives the time-out and returns the driver's IDCANCEL. The panel form
    // closes by itself with 0.
    struct Case {
        bool panel;
        INT_PTR result;
    } cases[] = {{false, IDCANCEL}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // The recorded boxes carry over from one pass to the next, and each pass expects exactly
        // one.
        winport::user::ClearMessageBoxes();
        bool timedOut = false;
        const INT_PTR result = Run(c.panel ? "1|" + m_job + "|0" : m_job, [&](CTrayMenuDlg& d) {
            if (!c.panel)
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
            ASSERT_TRUE(Until([&] { return d.m_nLinkState == kLinkConnecting; }));
            // The two steps bracket the time-out: at 2900 ms the dialog must still be connecting,
            // and at 3100 ms the attempt must be given up.
            clock.Advance(2900);
            winport::PumpUntilIdle();
            EXPECT_EQ(d.m_nLinkState, kLinkConnecting);
            clock.Advance(200);
            // The panel form destroys its window on the time-out, so a missing window counts as
            // finished too. The checks that need an open dialog are then made for the stand-alone
            // form only.
            ASSERT_TRUE(Until([&] { return !d.m_hWnd || d.m_nLinkState == kLinkIdle; }));
            timedOut = true;
            if (!c.panel) {
                EXPECT_EQ(ReplyState(), CString("ERROR"));
                EXPECT_FALSE(g_MainConnector.IsRunning());
                d.SendMessage(WM_COMMAND, IDCANCEL);
            }
        });
        EXPECT_TRUE(timedOut);
        EXPECT_EQ(result, c.result) << "the panel form ends the program";
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Failed to connect, or Maybe occupied");
    }
}

// Runs the search twice against the same stored target. The cancelled pass has to come first,
// because it expects the old entry to be intact and the second pass overwrites it.
TEST_F(TrayLink, DiscoveryChoosesTheControllerToConnectTo) {
    netcncsim::ControllerIdentity identity = sim.Identity();
    identity.name = "Picked";
    identity.port = sim.Port(); // the identity's port is where the station connects
    sim.SetIdentity(0, identity);
    StoreLastUsed("OLD@127.0.0.1:1");
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose);
        Run(m_job, [&](CTrayMenuDlg& d) {
            bool listed = false;
            // The inner driver has to be registered before the Discovery click: the search dialog
            // is modal and runs to its end inside that SendMessage. By the next line the choice
            // has been made and the edit can be read.
            winport::user::OnNextModal<CSearchingDlg>([&](CSearchingDlg& s) {
                if (!choose) {
                    winport::user::Click(&s, IDCANCEL);
                    return;
                }
                ASSERT_TRUE(Until([&] {
                    // Each pass makes another discovery probe due and then pumps for one refresh
                    // period, so an answer has the chance to appear in the list.
                    clock.Advance(kCncProbePeriodMs + 1);
                    winport::PumpFor(CSearchingDlg::kRefreshPeriodMs);
                    return s.m_wndList.GetItemCount() == 1;
                }));
                listed = true;
                winport::user::ClickListItem(s.m_wndList.GetSafeHwnd(), 0);
                winport::user::Click(&s, IDOK);
            });
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISCOVERY, BN_CLICKED));
            CString lastUsed;
            d.GetDlgItem(IDC_LAST_USED)->GetWindowText(lastUsed);
            if (!choose) {
                EXPECT_EQ(lastUsed, CString("")) << "a cancelled discovery leaves the edit empty";
                // Recomputes the buttons from the emptied edit. Connect must be disabled although
                // the ini file still holds the old target.
                d.UpdateLinkControls();
                EXPECT_FALSE(d.GetDlgItem(IDC_CONNECT)->IsWindowEnabled());
                winport::PumpUntilIdle();
                EXPECT_EQ(d.m_nLinkState, kLinkIdle) << "nothing to connect to";
                EXPECT_EQ(GetIniString("Machine", "LastUsed", ""), CString("OLD@127.0.0.1:1"));
            } else {
                EXPECT_TRUE(listed);
                EXPECT_EQ(lastUsed, CString(("Picked@127.0.0.1:" + std::to_string(sim.Port())).c_str()));
                EXPECT_EQ(GetIniString("Machine", "LastUsed", ""), lastUsed);
                EXPECT_FALSE(g_DiscoveryConnector.IsRunning());
                ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; })) << "the posted Connect reaches it";
                EXPECT_EQ(g_ConnectedXID, LONG(identity.xid));
            }
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
}

// Checks the path from the settings page through the confirming question to the packet. The
// simulator's count of configuration packets runs through both dialogs, so the final 1 covers the
// whole test.
TEST_F(TrayLink, NetworkSettingsGoOutOnlyThroughARunningLink) {
    using winport::user::Click;
    const char* const question = "Machine SimController:127.0.0.1 will be changed as Renamed:10.0.0.5,Continue?";
    // Fills in the network page, answers the question that follows and returns the boxes shown.
    // The list is cleared first, so its size belongs to this call: 1 means only the question, 2
    // means that a notice came after it.
    auto change = [&](CTrayMenuDlg& d, int answer) {
        winport::user::OnNextModal<CPageIPSetDlg>([&](CPageIPSetDlg& p) {
            CString shown;
            p.GetDlgItemText(IDC_IPSET_NAME, shown);
            EXPECT_EQ(shown, CString("SimController")) << "the current controller is shown";
            Click(&p, IDC_IPSET_FIXED);
            winport::user::Type(&p, IDC_IPSET_NAME, "Renamed");
            winport::user::TypeAddress(p.GetDlgItem(IDC_IPSET_ADDRESS)->GetSafeHwnd(), 10, 0, 0, 5);
            winport::user::TypeAddress(p.GetDlgItem(IDC_IPSET_MASK)->GetSafeHwnd(), 255, 255, 255, 0);
            winport::user::TypeAddress(p.GetDlgItem(IDC_IPSET_GATEWAY)->GetSafeHwnd(), 10, 0, 0, 1);
            Click(&p, IDOK);
        });
        winport::user::ClearMessageBoxes();
        // Page driver and answer are both queued before the button is pressed, because page and
        // question are handled within that one SendMessage.
        winport::user::AnswerNextMessageBox(answer);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IP_SETTINGS, BN_CLICKED));
        const auto boxes = winport::user::MessageBoxes();
        EXPECT_FALSE(boxes.empty());
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, question);
            EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        }
        return boxes;
    };

    // No link open: the user is told that nothing went out.
    Run(m_job, [&](CTrayMenuDlg& d) {
        CNC_PROFILE known = sim.Target();
        // The question quotes this name, so it is fixed here to match the expected text.
        strcpy(known.name, "SimController");
        // Without a connect nothing fills in the current controller, so the test sets both the
        // shared record and the dialog's own copy.
        SetCurrentDeviceInfo(known);
        d.m_profile = known;
        const auto boxes = change(d, IDYES);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, "The network settings were not sent: no link to a controller is open");
        EXPECT_EQ(sim.Received(FC_PACKET_TYPE_CONFIG), 0);
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });

    // Over the open link: No sends nothing, Yes renames the controller.
    StoreLastUsed(SimTarget());
    Run(m_job, [&](CTrayMenuDlg& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; }));
        EXPECT_EQ(change(d, IDNO).size(), 1u);
        EXPECT_EQ(sim.Received(FC_PACKET_TYPE_CONFIG), 0);
        EXPECT_EQ(change(d, IDYES).size(), 1u);
        EXPECT_TRUE(Until([&] { return sim.Identity().name == "Renamed"; }));
        EXPECT_EQ(sim.Received(FC_PACKET_TYPE_CONFIG), 1) << "one first send, no retry yet";
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

// A record of the controller as it travels in a data block.
CNC_COMMAND_RECORD Record(BYTE kind, BYTE sub, BYTE arg1, BYTE arg2, DWORD value, DWORD y = 0, DWORD z = 0) {
    CNC_COMMAND_RECORD r{};
    r.kind = kind;
    r.sub = sub;
    r.arg1 = arg1;
    r.arg2 = arg2;
    r.value = value;
    memcpy(r.more, &y, 4);
    memcpy(r.more + 4, &z, 4);
    return r;
}

// Sends raw records over the simulated session, so the way from the data block through timer 1 to
// the display, the origin table and the conversion is covered in one go.
TEST_F(TrayLink, ABlockOfReportsStartsTheConversionWhichFailsWithoutItsFiles) {
    StoreLastUsed(SimTarget());
    Run(m_job, [&](CTrayMenuDlg& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONNECT, BN_CLICKED));
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; }));
        ASSERT_EQ(g_JobStartState, 1);
        g_ConvertedJobReady = 0;
        // Status at rest and origin 3, then 8 bytes that make no record.
        BYTE block[40] = {};
        const CNC_COMMAND_RECORD status = Record(CNC_KIND_STATUS, 1, CNC_STATUS_ONLINE_BIT, 0, 2000, 400, 1000);
        const CNC_COMMAND_RECORD origin = Record(CNC_KIND_ORIGIN, 3, CNC_ORIGIN_VALID, 0, 1000, 0, 200);
        memcpy(block, &status, 16);
        memcpy(block + 16, &origin, 16);
        // The block is 2 * 16 + 8 bytes. The tail is filled with the status kind, so a reader that
        // did not check the remaining length would take it for another status and spoil the
        // position expected below.
        memset(block + 32, CNC_KIND_STATUS, 8);
        ASSERT_EQ(FCQ_SendBlocks(sim.Session(), 1, 1, block, sizeof block), int(sizeof block));
        // Timer 1 reads the reports; the clock keeps to real time, so the connected session's time-outs do
        // not run out while the block is on its way.
        qdtest::ClockPace pace(clock);
        ASSERT_TRUE(Until([&] {
            pace.Step(kPollPeriod);
            return g_JobStartState == 2;
        }));
        CString text;
        d.GetDlgItem(IDC_POS_X)->GetWindowText(text);
        // At 0.005 mm per pulse, x 2000 gives 10.00, y 400 gives 2.00 and z 1000 gives 5.00, shown
        // with the opposite sign. The origin's 1000 and 200 become 5.0 and 1.0 with no change of
        // sign.
        EXPECT_STREQ(text, "10.00");
        d.GetDlgItem(IDC_POS_Y)->GetWindowText(text);
        EXPECT_STREQ(text, "2.00");
        d.GetDlgItem(IDC_POS_Z)->GetWindowText(text);
        EXPECT_STREQ(text, "-5.00");
        double x = 0, y = 0, z = 0, r = 0;
        EXPECT_EQ(GetOriginPoint(3, x, y, z, r), 1);
        EXPECT_DOUBLE_EQ(x, 5.0);
        EXPECT_DOUBLE_EQ(z, 1.0) << "origins keep the controller's sign";
        EXPECT_EQ(g_MachineOnline, 1);

        // At rest, so the conversion was asked for; the job has no move file, so it fails openly.
        winport::PumpUntilIdle();
        CSharedMemoryQueue rx;
        ASSERT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
        EXPECT_EQ(rx.GetState(), CString("ERROR"));
        EXPECT_EQ(rx.GetErrorText(), CString("Failed to convert job"));
        EXPECT_EQ(d.m_bConverting, 0);
        EXPECT_EQ(g_ConvertedJobReady, 0) << "nothing is offered for sending";
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

// The panel form has no user to inform, so a dropped session must end it with result 0 and no
// message box, the connector stopped and the queues released.
TEST_F(TrayLink, ALostLinkEndsThePanelFormWithoutABox) {
    JOB_INFO info;
    memset(&info, 0, sizeof info);
    snprintf(info.szConnect, sizeof info.szConnect, "NET:%%SIM:127.0.0.1:%u", unsigned(sim.Port()));
    std::ofstream(m_folder / "Jobs" / m_job / (m_job + ".jobinfo"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&info), sizeof info);
    winport::user::ClearMessageBoxes();
    bool lost = false;
    const INT_PTR result = Run("1|" + m_job + "|0", [&](CTrayMenuDlg& d) {
        ASSERT_TRUE(Until([&] { return d.m_nProbeState == 0; })) << "the panel form connects by itself";
        EXPECT_EQ(ReplyState(), CString("ATTACHED"));
        FCQ_Close(sim.Session(), 0); // the controller drops the session
        ASSERT_TRUE(Until([&] {
            clock.Advance(kPollPeriod);
            return d.m_nLinkState == kLinkIdle;
        })) << g_MainConnector.GetDeviceState();
        lost = true;
    });
    EXPECT_TRUE(lost);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
    EXPECT_FALSE(g_MainConnector.IsRunning());
    EXPECT_EQ(g_ConnectedXID, 0);
    // OpenFileMapping opens only a mapping that exists, so null shows that nobody holds the queue
    // any more. Going through Create, as ReplyState does, would not test that.
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, ("PanelRx_" + m_job).c_str());
    EXPECT_EQ(mapping, nullptr) << "the queues were closed";
    if (mapping)
        CloseHandle(mapping);
}

// Builds a status report in its decoded form, for tests that hand it straight to the dialog.
// Positions are in pulses.
CNC_REPORT Status(int motion, int online, int spindle, LONG x, LONG y, LONG z) {
    CNC_REPORT r{};
    r.type = CNC_REPORT_STATUS;
    r.motionBits = motion;
    r.online = online;
    r.spindleBits = spindle;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// Needs no link: settings are put into the dialog by hand and reports go directly to
// HandleControllerReport. The start state is still -1 during the table, so those reports must not
// ask for a conversion.
TEST_F(TrayLink, StatusReportsDecideTheStartAndShowThePosition) {
    Run(m_job, [&](CTrayMenuDlg& d) {
        d.m_config.settings = AxisSettings();
        // The state words are globals, so values left by an earlier test could hide a change in
        // the first report.
        ClearLinkStateWords();
        int updates = 0;
        // The state words change one, three or no times; the position shows in mm, Z upwards.
        struct Case {
            CNC_REPORT report;
            const char *x, *y, *z;
            bool moving;
        } cases[] = {
            {Status(0, 1, 3, 2000, 0, 1000), "10.00", "0.00", "-5.00", false},
            {Status(0, 1, 3, 2000, 0, 1000), "10.00", "0.00", "-5.00", false},
            {Status(5, 1, 3, -200, 2, 0), "-1.00", "0.01", "0.00", true},
        };
        for (const Case& c : cases) {
            d.HandleControllerReport(c.report);
            CString text;
            d.GetDlgItem(IDC_POS_X)->GetWindowText(text);
            EXPECT_STREQ(text, c.x);
            d.GetDlgItem(IDC_POS_Y)->GetWindowText(text);
            EXPECT_STREQ(text, c.y);
            d.GetDlgItem(IDC_POS_Z)->GetWindowText(text);
            EXPECT_STREQ(text, c.z);
            // Any motion bit counts as moving: the bits of the third report are 5, yet the word
            // becomes 1. The spindle bits are kept as they came, 3.
            EXPECT_EQ(g_AxesMoving, c.moving ? 1 : 0);
            EXPECT_EQ(static_cast<CMFCButton*>(d.GetDlgItem(IDC_MOVING))->GetImageResourceId(),
                      c.moving ? IDB_MOVING_EN : IDB_STOPPED_EN);
        }
        EXPECT_EQ(g_MachineOnline, 1);
        EXPECT_EQ(g_SpindleState, 3);
        (void)updates;

        // Settings taken, then a report at rest starts the conversion; one while moving does not.
        g_JobStartState = 1;
        d.HandleControllerReport(Status(1, 1, 0, 0, 0, 0));
        EXPECT_EQ(g_JobStartState, 2);
        MSG msg;
        // The request would be a posted WM_COMMAND, so an empty queue shows that a moving machine
        // is not given one. The start state goes to 2 all the same, so the decision is made once.
        EXPECT_FALSE(::PeekMessage(&msg, d.m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
        g_JobStartState = 1;
        d.HandleControllerReport(Status(0, 1, 0, 0, 0, 0));
        // PM_REMOVE takes the request out of the queue, so the conversion itself does not run in
        // this test.
        ASSERT_TRUE(::PeekMessage(&msg, d.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
        EXPECT_EQ(LOWORD(msg.wParam), IDC_START_CONVERT);

        // Without settings a position shows 0.00 rather than an infinity.
        memset(&d.m_config, 0, sizeof d.m_config);
        d.HandleControllerReport(Status(0, 1, 0, 1234, 0, 0));
        CString text;
        d.GetDlgItem(IDC_POS_X)->GetWindowText(text);
        EXPECT_STREQ(text, "0.00");
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

TEST_F(TrayLink, JobProgressGoesToThePanel) {
    Run(m_job, [&](CTrayMenuDlg& d) {
        CSharedMemoryQueue rx;
        ASSERT_EQ(rx.Create(("PanelRx_" + m_job).c_str(), kPanelQueueSlots), 1);
        char buf[256];
        // Empties the queue of what the dialog wrote while opening, so that the next Pop returns
        // the progress message.
        while (rx.Pop(buf, sizeof buf) > 0) {
        }
        InterlockedExchange(&g_JobRunning, 1);
        CNC_REPORT r{};
        r.type = CNC_REPORT_PROGRESS;
        // At 100 percent the job is over, so besides sending the message the handler has to clear
        // the running flag set above.
        r.percent = 100;
        d.HandleControllerReport(r);
        EXPECT_EQ(g_JobRunning, 0);
        const int n = rx.Pop(buf, sizeof buf);
        ASSERT_EQ(n, 28);
        EXPECT_EQ(buf[0], 25);
        EXPECT_EQ(buf[2], 24);
        EXPECT_EQ(rx.GetState(), CString("ATTACHING")) << "progress leaves the state word alone";
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

} // namespace
