// The discovery dialog against simulated controllers on loopback UDP: rows appear and follow the
// connector's list every 250 ms, a silent controller's row goes after its expiry, a selection is taken by
// XID, and every ending stops the connector's thread. The tick clock is fake; datagrams travel in real
// time, so each step waits (briefly) for the connector to have heard the answers.
#include "common/searchingdlg.h"
#include "simcontroller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using netcncsim::ControllerIdentity;
using netcncsim::SimController;

namespace {

// Polls in real time, because the fake clock stands still while datagrams travel. The condition is
// tested at least once, and false comes back after about ten seconds, so a lost answer fails the
// test instead of hanging it.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ControllerIdentity Controller(DWORD xid, const char* name, DWORD state = 0) {
    ControllerIdentity identity;
    identity.xid = xid;
    identity.name = name;
    identity.state = state;
    return identity;
}

// Used in place of CNetCNConnector::GetHostAddresses. It hands back two empty lists, so the
// outcome does not depend on the network adapters of the machine running the test.
int LoopbackOnly(CStringArray& addresses, CStringArray& second) {
    addresses.RemoveAll();
    second.RemoveAll();
    return 0;
}

TEST(SearchingCells, EveryColumnFormatsItsField) {
    CNC_PROFILE p{};
    std::strcpy(p.name, "Cutter");
    // The highest byte is printed first: C0.A8.01.64 is 192.168.1.100.
    p.ip = 0xC0A80164;
    p.port = 7878;
    // Above 2147483647, so the cell is right only if the number is formatted as unsigned.
    p.xid = 4000000000u;
    p.ownerIP = 0x7F000001;
    p.ownerPort = 50123;
    // High byte, then the low byte in two digits: 0x0102 is V1.02.
    p.version = 0x0102;
    // The hex digits are read as the date itself: 2012, 05, 30.
    p.buildDate = 0x20120530;
    p.status = CNC_STATUS_UPGRADE_MODE | CNC_STATUS_SD_CARD | CNC_STATUS_WORKING | CNC_STATUS_USB_DRIVE;
    // Type, factory and functions are shown as eight hex digits with leading zeros, so 0x11
    // becomes 00000011.
    p.type = 0x11;
    p.factory = 0x2A;
    p.language = 1;
    p.functions = 0xBEEF;
    std::strcpy(p.model, "LX-900");
    p.xMax = 1300;
    // A size not given is shown as a dash, while the zero in zMax is shown as 0. The three sizes
    // share a cell with the model: LX-900(1300,-,0).
    p.yMax = CNC_SIZE_NOT_GIVEN;
    p.zMax = 0;
    p.heads = 2;
    std::strcpy(p.drive, "SU");
    std::memset(p.mac, 'A', sizeof p.mac); // no terminator: read within the field
    p.state = 3;
    // The expected text calls FormatByteRate too, so these two cells check the column and the B/s
    // suffix, not the formatting of the rate.
    p.sendRate = 0;
    p.receiveRate = 0;
    p.dhcp = 1;
    p.log = 2;
    // Subnet, gateway and DNS appear as plain hex, unlike the two IP columns, which are dotted.
    p.subnet = 0xFFFFFF00;
    p.gateway = 0xC0A80101;
    p.dns = 0x08080808;
    // The last value is 10 to show that the parts are printed in decimal, separated by spaces.
    p.did[0] = 1, p.did[1] = 2, p.did[2] = 3, p.did[3] = 10;

    const std::vector<std::string> expected = {"Cutter",
                                               "192.168.1.100",
                                               "7878",
                                               "4000000000",
                                               "127.0.0.1",
                                               "50123",
                                               "V1.02",
                                               "2012-05-30",
                                               "1",
                                               "0",
                                               "0",
                                               "0",
                                               "0/1",
                                               "1",
                                               "0",
                                               "00000011",
                                               "0000002A",
                                               "1",
                                               "0000BEEF",
                                               "LX-900(1300,-,0)",
                                               "2",
                                               "SU",
                                               "1",
                                               std::string(32, 'A'),
                                               "3",
                                               std::string(FormatByteRate(0)) + "B/s",
                                               std::string(FormatByteRate(0)) + "B/s",
                                               "1",
                                               "2",
                                               "FFFFFF00",
                                               "C0A80101",
                                               "08080808",
                                               "1 2 3 10"};
    // Must stop the test on a mismatch, because the loop indexes expected by column number.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kSearchingColumnCount));
    for (int c = 0; c < kSearchingColumnCount; ++c)
        EXPECT_EQ(std::string(SearchingCellText(p, c)), expected[c]) << SearchingColumnTitle(c);
    // RowOf searches this column, so the dialog tests depend on its index being right.
    EXPECT_STREQ(SearchingColumnTitle(kSearchingXidColumn), "XID");
}

// Supplies a fake clock, a simulator with one controller and a connector aimed at it. The dialog
// under test starts the connector; the fixture only configures it beforehand.
class SearchingDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        // The port and the broadcast address are set before any dialog opens, so that the first
        // probe already goes to the simulator on loopback.
        connector.SetControllerPort(sim.Port());
        connector.SetBroadcastAddress(netcncsim::kLoopback);
        CSearchingDlg::s_hostAddresses = &LoopbackOnly;
    }
    void TearDown() override {
        // s_hostAddresses is static and would otherwise stay replaced for tests that run later in
        // the same process.
        CSearchingDlg::s_hostAddresses = &CNetCNConnector::GetHostAddresses;
        winport::user::Reset();
        // Covers a test that failed before its dialog had ended and stopped the thread.
        connector.Stop();
    }

    // One discovery cycle, then waits until the connector lists `count` controllers and lets one
    // refresh period pass.
    void Cycle(int count) {
        // A nonzero local port shows that the connector's socket is ready. A failed ASSERT in this
        // helper leaves only the helper, so the calling test goes on.
        ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));
        // Read before the clock moves; otherwise the probe could arrive first and the wait below
        // would look for one more.
        const int probes = sim.Received(FC_PACKET_TYPE_PROBE);
        clock.Advance(kCncProbePeriodMs + 1);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PROBE) > probes; }));
        // A negative count skips this wait, for callers that cannot know in which cycle a
        // controller expires.
        if (count >= 0) {
            ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceCount() == count; }));
        }
        // The list on screen is refreshed by a timer, so it can lag behind the connector until
        // this period has passed.
        winport::PumpFor(CSearchingDlg::kRefreshPeriodMs);
    }
    // Finds a row by XID because names may repeat and positions change. The column holds decimal
    // text, so 0xB2 is looked up as "178". Returns -1 when no row matches.
    static int RowOf(CSearchingDlg& d, DWORD xid) {
        CString text;
        text.Format("%lu", xid);
        for (int r = 0; r < d.m_wndList.GetItemCount(); ++r)
            if (d.m_wndList.GetItemText(r, kSearchingXidColumn) == text)
                return r;
        return -1;
    }
    static bool SelectEnabled(CSearchingDlg& d) { return d.GetDlgItem(IDOK)->IsWindowEnabled(); }

    winport::FakeClock clock{100000};
    // This controller has index 0 in the simulator and those added later follow it, so
    // SetSilent(1, ...) means the first one a test adds. Its nonzero state marks it as engaged.
    SimController sim{Controller(0xA1, "Twin", 3)};
    CNetCNConnector connector;
};

TEST_F(SearchingDialog, RowsFollowTheControllersAndASilentOneGoes) {
    sim.AddController(Controller(0xB2, "Twin"));
    sim.AddController(Controller(0xC3, "Third"));
    bool driven = false;
    // The lambda runs inside DoModal, while the dialog is open, so it has to be registered before
    // the dialog is shown.
    winport::user::OnNextModal<CSearchingDlg>([&](CSearchingDlg& d) {
        driven = true;
        EXPECT_TRUE(connector.IsRunning());
        EXPECT_EQ(d.m_wndList.GetItemCount(), 0);
        EXPECT_FALSE(SelectEnabled(d));
        LVCOLUMN column{};
        // The last column exists and the next does not, which fixes the number of columns.
        EXPECT_TRUE(d.m_wndList.GetColumn(kSearchingColumnCount - 1, &column));
        EXPECT_FALSE(d.m_wndList.GetColumn(kSearchingColumnCount, &column));

        Cycle(3);
        ASSERT_EQ(d.m_wndList.GetItemCount(), 3);
        const int twinA = RowOf(d, 0xA1), twinB = RowOf(d, 0xB2);
        ASSERT_GE(twinA, 0);
        ASSERT_GE(twinB, 0);
        // Rows are told apart by XID, so the shared name must not merge them.
        EXPECT_EQ(d.m_wndList.GetItemText(twinA, 0), "Twin") << "two controllers of one name are two rows";
        EXPECT_EQ(d.m_wndList.GetItemText(twinB, 0), "Twin");
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = twinA;
        d.m_wndList.GetItem(&item);
        EXPECT_EQ(item.iImage, 0) << "a controller engaged with a station";

        winport::user::ClickListItem(d.m_wndList.GetSafeHwnd(), twinB);
        EXPECT_TRUE(SelectEnabled(d));
        EXPECT_EQ(d.m_dwSelectedXID, 0xB2u);

        // The selected controller falls silent: its row goes at the first refresh after its expiry, and
        // the row that takes its place is not chosen in its stead.
        sim.SetSilent(1, true);
        // Time is measured on the fake clock, which moves only when the test advances it.
        const DWORD silentSince = GetTickCount();
        // Each pass moves the clock by more than a probe period, so the loop ends once the silence
        // is longer than the expiry age. The other controllers go on answering and stay listed.
        while (GetTickCount() - silentSince <= kCncExpiryAgeMs) {
            Cycle(-1); // expiry runs before the probe leaves
            // The cycle may itself have crossed the expiry age, so three rows are demanded only
            // while the age is still within it.
            if (GetTickCount() - silentSince <= kCncExpiryAgeMs) {
                EXPECT_EQ(d.m_wndList.GetItemCount(), 3);
            }
        }
        // First the connector has to drop the controller, then a refresh has to bring that to the
        // list.
        ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceCount() == 2; }));
        winport::PumpFor(CSearchingDlg::kRefreshPeriodMs);
        EXPECT_EQ(d.m_wndList.GetItemCount(), 2);
        EXPECT_EQ(RowOf(d, 0xB2), -1);
        EXPECT_FALSE(SelectEnabled(d));
        // Losing the selected controller clears the choice completely: the XID is zero, no row is
        // highlighted and the button is disabled.
        EXPECT_EQ(d.m_dwSelectedXID, 0u);
        EXPECT_EQ(d.m_wndList.GetSelectedCount(), 0u);

        // Choosing another controller afterwards must work as usual, and its profile is the one
        // returned.
        winport::user::ClickListItem(d.m_wndList.GetSafeHwnd(), RowOf(d, 0xC3));
        winport::user::Click(&d, IDOK);
    });
    CSearchingDlg dlg(nullptr, &connector);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Without this, a modal hook that was not called would leave its checks unrun.
    EXPECT_TRUE(driven);
    EXPECT_EQ(dlg.m_dwSelectedXID, 0xC3u);
    EXPECT_EQ(dlg.m_selectedProfile.xid, 0xC3u);
    EXPECT_STREQ(dlg.m_selectedProfile.name, "Third");
    // Controller sets no port, so this value comes from the simulated controller's own answer.
    EXPECT_EQ(dlg.m_selectedProfile.port, 7878u);
    EXPECT_FALSE(connector.IsRunning()) << "the thread never outlives the dialog";
}

// The controller chosen stays chosen when its row moves: a controller listed before it goes silent and
// leaves, the rows are written again by position, and the highlight follows the chosen controller to its
// new row; OK returns that controller, not the one that took its old row.
TEST_F(SearchingDialog, TheChoiceFollowsItsControllerWhenItsRowMoves) {
    sim.AddController(Controller(0xB2, "Twin"));
    sim.AddController(Controller(0xC3, "Third"));
    sim.AddController(Controller(0xD4, "Fourth"));
    winport::user::OnNextModal<CSearchingDlg>([&](CSearchingDlg& d) {
        Cycle(4);
        // The rows are A1, B2, C3, D4, so the chosen controller is in row 2 with one row after it
        // that could wrongly inherit the highlight.
        ASSERT_EQ(RowOf(d, 0xC3), 2);
        winport::user::ClickListItem(d.m_wndList.GetSafeHwnd(), 2);
        ASSERT_EQ(d.m_dwSelectedXID, 0xC3u);

        sim.SetSilent(1, true);
        const DWORD silentSince = GetTickCount();
        while (GetTickCount() - silentSince <= kCncExpiryAgeMs) {
            Cycle(-1);
            // Looked up anew in each pass, because the row changes from 2 to 1 when B2 leaves. The
            // highlight has to match it before, during and after that change.
            const int third = RowOf(d, 0xC3);
            ASSERT_GE(third, 0);
            EXPECT_EQ(d.m_wndList.GetNextItem(-1, LVNI_SELECTED), third);
            EXPECT_EQ(d.m_wndList.GetSelectedCount(), 1u);
        }
        ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceCount() == 3; }));
        winport::PumpFor(CSearchingDlg::kRefreshPeriodMs);
        ASSERT_EQ(RowOf(d, 0xC3), 1);
        // D4 now occupies row 2, where the chosen controller stood. A selection kept by position
        // would return D4 here.
        EXPECT_EQ(RowOf(d, 0xD4), 2);
        EXPECT_EQ(d.m_wndList.GetNextItem(-1, LVNI_SELECTED), 1);
        EXPECT_EQ(d.m_wndList.GetSelectedCount(), 1u);
        EXPECT_TRUE(SelectEnabled(d));
        EXPECT_EQ(d.m_dwSelectedXID, 0xC3u);
        winport::user::Click(&d, IDOK);
    });
    CSearchingDlg dlg(nullptr, &connector);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_dwSelectedXID, 0xC3u);
    EXPECT_STREQ(dlg.m_selectedProfile.name, "Third");
}

TEST_F(SearchingDialog, EveryEndingStopsTheConnectorAndOnlyAChoiceIsReturned) {
    enum class End { Select, DoubleClick, Cancel, EnterWithoutChoice, NothingAnswers };
    const struct {
        const char* name;
        End end;
        INT_PTR result;
        // Zero where the dialog is cancelled: no choice may be left behind.
        DWORD xid;
    } cases[] = {
        {"Select", End::Select, IDOK, 0xA1},
        {"double click", End::DoubleClick, IDOK, 0xA1},
        {"Cancel after choosing", End::Cancel, IDCANCEL, 0},
        {"Enter without a choice", End::EnterWithoutChoice, IDCANCEL, 0},
        {"nothing answers", End::NothingAnswers, IDCANCEL, 0},
    };
    // The connector and the simulator are shared by all cases, so each pass also shows that
    // discovery can be started again after the previous dialog stopped it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every pass, so that silence does not carry over from one case to another.
        sim.SetSilent(0, c.end == End::NothingAnswers);
        winport::user::OnNextModal<CSearchingDlg>([&](CSearchingDlg& d) {
            if (c.end == End::NothingAnswers) {
                ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));
                clock.Advance(kCncProbePeriodMs + 1);
                // Comparing with zero is enough because the counts are cleared after each case. A
                // silent controller still counts the probes it receives, which proves that one was
                // sent.
                ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PROBE) > 0; }));
                winport::PumpFor(CSearchingDlg::kRefreshPeriodMs);
                EXPECT_EQ(d.m_wndList.GetItemCount(), 0);
                EXPECT_FALSE(SelectEnabled(d));
                return; // the dialog ends by its default button, which is disabled
            }
            Cycle(1);
            ASSERT_EQ(d.m_wndList.GetItemCount(), 1);
            const HWND list = d.m_wndList.GetSafeHwnd();
            switch (c.end) {
            case End::Select:
                winport::user::ClickListItem(list, 0);
                winport::user::Click(&d, IDOK);
                break;
            case End::DoubleClick:
                // The last argument asks for a double click. No click on IDOK follows, so the
                // double click alone has to choose the row and close the dialog.
                winport::user::ClickListItem(list, 0, 0, true);
                break;
            case End::Cancel:
                // A row is chosen first, so the zero XID expected afterwards shows that cancelling
                // discards a choice already made.
                winport::user::ClickListItem(list, 0);
                winport::user::Click(&d, IDCANCEL);
                break;
            // Enter without a choice does nothing here. The dialog then ends by its disabled
            // default button, which gives IDCANCEL although a controller is listed.
            default:
                break;
            }
        });
        CSearchingDlg dlg(nullptr, &connector);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_dwSelectedXID, c.xid);
        // The profile has to agree with the XID, including being zero after a cancel.
        EXPECT_EQ(dlg.m_selectedProfile.xid, c.xid);
        EXPECT_FALSE(connector.IsRunning());
        // Needed by the case in which nothing answers, whose wait would otherwise be satisfied by
        // probes from earlier passes.
        sim.ClearCounts();
    }
}

} // namespace
