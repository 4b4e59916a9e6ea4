// Device search and selection: device files on presented drives, the probe of USB devices through the
// dialog's 10 ms timer on the fake clock, network controllers from the simulator, renaming by label edit.
#include "devselect.h"
#include "hostlinktest.h"
#include "netsim.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

std::vector<BYTE> NetDeviceFile(const char* magic, uint32_t identity) {
    std::vector<BYTE> bytes(64, 0);
    std::strncpy(reinterpret_cast<char*>(bytes.data()), magic, 16);
    std::memcpy(bytes.data() + 36, &identity, 4);
    return bytes;
}

class DevSelect : public HostlinkTest {
protected:
    void SetUp() override {
        HostlinkTest::SetUp();
        m_drive = m_native + "/drive";
        m_card = m_native + "/card";
        std::filesystem::create_directory(m_drive);
        std::filesystem::create_directory(m_card);
        winport::SetFakeDrive('P', m_drive.c_str(), DRIVE_REMOVABLE, 0x12345678);
        winport::SetFakeDrive('Q', m_card.c_str(), DRIVE_REMOVABLE, CNC_DRIVE_SERIAL);
        USB_IDENTITY_RECORD identity{};
        identity.machineType = 1;
        identity.authorised = 1;
        std::memcpy(identity.userName, "ALPHA", 5);
        std::memcpy(identity.deviceId, "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        m_sim->SetIdentity(identity);
        std::vector<BYTE> para = m_sim->ParaBlock();
        std::memcpy(para.data(), "ID-ALPHA-001", 12);
        PutWord(para, 7, 1300); // working area X, Y, Z at bytes 14, 16, 18
        PutWord(para, 8, 900);
        PutWord(para, 9, 120);
        m_sim->SetParaBlock(para);
    }
    void TearDown() override {
        winport::RemoveFakeDrive('P');
        winport::RemoveFakeDrive('Q');
        HostlinkTest::TearDown();
    }
    std::vector<std::string> FoundOnTestDrives() {
        std::vector<std::string> mine;
        for (const std::string& path : hostlink::FindDeviceFiles())
            if (path[0] == 'P' || path[0] == 'Q')
                mine.push_back(path);
        return mine;
    }
    CListCtrl& List(CDialog& dlg) { return *static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_DEV_LIST)); }
    CString Status(CDialog& dlg) {
        CString text;
        dlg.GetDlgItemText(IDC_DEV_STATUS, text);
        return text;
    }

    std::string m_drive, m_card;
    tagUSBDEVREPORTPARA m_entries[8] = {};
};

TEST_F(DevSelect, DeviceFilesAreNamedAfterTheirIdentityAndCardDrivesAreSkipped) {
    const std::vector<BYTE> vrg = {0x0A, 0x1B, 0x2C, 0x3D, 0, 0, 0, 0};
    WriteBytes(m_drive + "/0a1B2c3D.vrg", vrg);         // its name in any case: offered
    WriteBytes(m_drive + "/0A1B2C3E.vrg", vrg);         // the same bytes under another name: not
    WriteBytes(m_drive + "/1234ABCD.nrg", NetDeviceFile("MORLAXNETCNC", 0x1234ABCD));
    WriteBytes(m_drive + "/00000001.nrg", NetDeviceFile("OTHERMAGIC", 1));
    WriteBytes(m_drive + "/00000002.nrg", NetDeviceFile("MORLAXNETCNC", 3));
    WriteBytes(m_card + "/0A1B2C3D.vrg", vrg);          // on the memory card: never searched
    WriteBytes(m_card + "/1234ABCD.nrg", NetDeviceFile("MORLAXNETCNC", 0x1234ABCD));

    EXPECT_EQ(FoundOnTestDrives(), (std::vector<std::string>{"P:\\0a1B2c3D.vrg", "P:\\1234ABCD.nrg"}));
    EXPECT_EQ(EnumUSBDevNumbers(), 1 + static_cast<int>(hostlink::FindDeviceFiles().size()));
    EXPECT_EQ(hostlink::PortOfDevicePath("P:\\0a1B2c3D.VRG"), DEV_PORT_DRIVE);
    EXPECT_EQ(hostlink::PortOfDevicePath("P:\\1234ABCD.nrg"), DEV_PORT_NET_DRIVE);
    EXPECT_EQ(hostlink::PortOfDevicePath(kSimPath), DEV_PORT_USB);
}

TEST_F(DevSelect, TypeNamesJoinTheMachineAndThePort) {
    EXPECT_STREQ(GetUSBDeviceTypeName(1, 1), "Laser(USB)");
    EXPECT_STREQ(GetUSBDeviceTypeName(0, 2), "Engraver(Drive)");
    EXPECT_STREQ(GetUSBDeviceTypeName(4, 4), "Slot(Network drive)");
    EXPECT_STREQ(GetUSBDeviceTypeName(2, 3), "Cutter(Network)");
    EXPECT_STREQ(GetUSBDeviceTypeName(2, 9), "Cutter(Network)");
}

TEST_F(DevSelect, ProbedUsbDeviceIsListedAndChosen) {
    winport::FakeClock clock;
    CString rows[5];
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        winport::PumpFor(50);
        ASSERT_EQ(List(dlg).GetItemCount(), 1);
        for (int c = 0; c < 5; ++c)
            rows[c] = List(dlg).GetItemText(0, c);
        EXPECT_STREQ(Status(dlg), "All devices have answered");
        winport::user::Click(&dlg, IDOK);
    });
    EXPECT_EQ(EnumSlctUSBDevice(nullptr, &m_cnnt, nullptr, m_entries, 8), 0);
    EXPECT_STREQ(rows[0], "ALPHA");
    EXPECT_STREQ(rows[1], "ID-ALPHA-001");
    EXPECT_STREQ(rows[2], "USB");
    EXPECT_STREQ(rows[3], "Laser");
    EXPECT_STREQ(rows[4], "1300X900"); // type 1: X and Y only
    const tagUSBDEVREPORTPARA& e = m_entries[0];
    EXPECT_STREQ(e.szDevPath, kSimPath);
    EXPECT_EQ(std::string(e.szName, 5), "ALPHA");
    EXPECT_EQ(std::string(e.szDevID, 12), "ID-ALPHA-001");
    EXPECT_EQ(e.nMachineType, 1);
    EXPECT_EQ(e.nSizeX, 1300);
    EXPECT_EQ(e.nSizeY, 900);
    EXPECT_EQ(e.nSizeZ, 120);
    EXPECT_EQ(e.nPort, DEV_PORT_USB);
    EXPECT_EQ(m_cnnt.m_nMachineType, 1);
    EXPECT_EQ(m_cnnt.m_nPort, DEV_PORT_USB);
    EXPECT_FALSE(m_cnnt.IsDeviceOpen());
    // The tool bar opens the chosen device on the connection as it stands.
    EXPECT_EQ(m_cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);
}

TEST_F(DevSelect, SilentDeviceHoldsTheProbeAndShowsWhatFailed) {
    winport::FakeClock clock;
    const char deadPath[] = "\\\\?\\usb#sim#aaa-dead"; // sorts first: probed first
    auto dead = std::make_shared<usbdevsim::SimUsbController>();
    dead->Unplug();
    RegisterUsbDevice(deadPath, dead);
    CString status;
    int rows = -1;
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        winport::PumpFor(200);
        rows = List(dlg).GetItemCount();
        status = Status(dlg);
        winport::user::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(EnumSlctUSBDevice(nullptr, &m_cnnt, nullptr, m_entries, 8), -1);
    RegisterUsbDevice(deadPath, nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(status.Find("Device 1 waits") == 0) << status;
    EXPECT_EQ(status.Right(2), "0f");
}

TEST_F(DevSelect, OkWithoutAnyDeviceGivesMinusOne) {
    winport::FakeClock clock;
    m_cnnt.CloseUSBDevice();
    RegisterUsbDevice(kSimPath, nullptr);
    if (hostlink::FindDeviceFiles().size() != 0)
        GTEST_SKIP() << "this machine carries device files of its own";
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        winport::PumpFor(30);
        winport::user::Click(&dlg, IDOK);
    });
    EXPECT_EQ(EnumSlctUSBDevice(nullptr, &m_cnnt, nullptr, m_entries, 8), -1);
}

TEST_F(DevSelect, LabelEditRenamesTheDevice) {
    winport::FakeClock clock;
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        winport::PumpFor(50);
        winport::user::EditListLabel(List(dlg).GetSafeHwnd(), 0, "NEWNAME-LONGER-THAN-12");
        EXPECT_STREQ(List(dlg).GetItemText(0, 0), "NEWNAME-LONG");
        winport::user::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(EnumSlctUSBDevice(nullptr, &m_cnnt, nullptr, m_entries, 8), -1);
    EXPECT_EQ(std::string(m_sim->Identity().userName, 12), "NEWNAME-LONG");
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(winport::user::MessageBoxes()[0].text, "NEWNAME-LONG");
}

// Network controllers: a named one and an unnamed one shown by its address; an entry array with room
// for fewer rows than there are controllers is never overrun.
TEST_F(DevSelect, NetworkControllersAreListedWithinTheEntriesRoom) {
    winport::FakeClock clock;
    m_cnnt.CloseUSBDevice();
    RegisterUsbDevice(kSimPath, nullptr);
    const std::string store = m_native + "/store/";
    std::filesystem::create_directory(store);
    netsim::Controllers net{netsim::Identity{0xA1, "ALPHA   ", 0x7F000001}, store};
    ASSERT_TRUE(net.Ok());
    net.Add(netsim::Identity{0xB2, "", 0x0A000102});
    tagNETDEVICESETTINGS settings{};
    std::strncpy(settings.devPara.szMachineName, "MACH-A", 15);
    settings.devPara.axis[0].wTravel = 1300;
    settings.devPara.axis[1].wTravel = 900;
    settings.devPara.axis[2].wTravel = 200;
    net.SetSettings(0, settings);
    CNetServer server;
    server.SetControllerPort(net.Port());
    server.SetBroadcastAddress(netsim::kLoopback);
    if (hostlink::FindDeviceFiles().size() != 0)
        GTEST_SKIP() << "this machine carries device files of its own";

    // The controllers answer in real time, each with its identity first and its settings record after it,
    // so the rows appear before the named controller's settings fill in its identity column; the dialog
    // shows each as it comes, and the wait is for the state the checks read.
    const auto waitUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            winport::PumpFor(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    const auto settingsShown = [&](CDialog& dlg) {
        for (int row = 0; row < List(dlg).GetItemCount(); ++row)
            if (std::string(List(dlg).GetItemText(row, 0)) == "ALPHA")
                return !std::string(List(dlg).GetItemText(row, 1)).empty();
        return false;
    };
    std::map<std::string, std::string> shown;
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        ASSERT_TRUE(waitUntil([&] { return List(dlg).GetItemCount() >= 2 && settingsShown(dlg); }));
        ASSERT_EQ(List(dlg).GetItemCount(), 2);
        for (int row = 0; row < 2; ++row)
            shown[std::string(List(dlg).GetItemText(row, 0))] =
                std::string(List(dlg).GetItemText(row, 2)) + "|" + std::string(List(dlg).GetItemText(row, 1));
        const int alpha = std::string(List(dlg).GetItemText(0, 0)) == "ALPHA" ? 0 : 1;
        List(dlg).SetItemState(alpha, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&dlg, IDOK);
    });
    const int row = EnumSlctUSBDevice(nullptr, &m_cnnt, &server, m_entries, 8);
    ASSERT_GE(row, 0);
    EXPECT_EQ(shown.count("ALPHA"), 1u);
    EXPECT_EQ(shown.count("10.0.1.2"), 1u);
    EXPECT_EQ(shown["ALPHA"], "Network|MACH-A");
    EXPECT_STREQ(m_entries[row].szDevPath, "ALPHA");
    EXPECT_EQ(m_entries[row].dwXID, 0xA1u);
    EXPECT_EQ(m_entries[row].nPort, DEV_PORT_NET);
    EXPECT_EQ(m_entries[row].nSizeX, 1300);
    EXPECT_EQ(m_cnnt.m_nPort, DEV_PORT_NET);

    // Room for one row: the second controller is not written.
    tagUSBDEVREPORTPARA one[2] = {};
    std::memset(&one[1], 0x5A, sizeof one[1]);
    int rowsShown = -1;
    winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
        waitUntil([&] { return List(dlg).GetItemCount() >= 1; });
        winport::PumpFor(100);
        rowsShown = List(dlg).GetItemCount();
        winport::user::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(EnumSlctUSBDevice(nullptr, &m_cnnt, &server, one, 1), -1);
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(one[1].szDevPath[0], 0x5A);
    server.Stop();
}

} // namespace

namespace {

// The choice against a changing network: ALPHA, DELTA (silent until it joins), BETA and GAMMA on one
// simulator, the server searching before the dialog opens. The user chooses BETA; then the network
// changes as the case says, the dialog's timer rebuilding the rows at every change, and the user presses
// OK. After every tick of the timer BETA's row, while listed, is the row shown chosen.
class DevSelectChoice : public DevSelect {
protected:
    enum class Change { None, AddedAfter, AddedBefore, SettingsArrive, OneBeforeLeaves, ChosenLeaves, AddedWhileEditing };

    void SetUp() override {
        DevSelect::SetUp();
        m_cnnt.CloseUSBDevice();
        RegisterUsbDevice(kSimPath, nullptr);
        if (!hostlink::FindDeviceFiles().empty())
            GTEST_SKIP() << "this machine carries device files of its own";
    }

    static tagNETDEVICESETTINGS Settings(const char* machine, int x) {
        tagNETDEVICESETTINGS settings{};
        std::strncpy(settings.devPara.szMachineName, machine, 15);
        settings.devPara.axis[0].wTravel = static_cast<WORD>(x);
        settings.devPara.axis[1].wTravel = 900;
        settings.devPara.axis[2].wTravel = 200;
        return settings;
    }
    std::vector<std::string> Names(CDialog& dlg) {
        std::vector<std::string> names;
        for (int row = 0; row < List(dlg).GetItemCount(); ++row)
            names.emplace_back(List(dlg).GetItemText(row, 0));
        return names;
    }
    int RowOf(CDialog& dlg, const char* name) {
        const std::vector<std::string> names = Names(dlg);
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    std::vector<int> Selected(CDialog& dlg) {
        std::vector<int> rows;
        for (int row = List(dlg).GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = List(dlg).GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
        return rows;
    }
    // Pumps the dialog's timer tick by tick (the server's probes follow the fake clock) until done()
    // holds; once the user has chosen BETA, after every tick BETA, while listed, is the one row chosen.
    // The controllers answer in real time: the clock moves at most ten times as fast as real time, so that
    // an answer a busy machine delivers late does not make the server forget a controller.
    bool Run(CDialog& dlg, const std::function<bool()>& done, DWORD stepMs = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_until(m_lastStep + std::chrono::milliseconds(stepMs / 10));
            winport::PumpFor(stepMs);
            m_lastStep = std::chrono::steady_clock::now();
            const int beta = RowOf(dlg, "BETA");
            if (m_watchBeta && beta >= 0 && Selected(dlg) != std::vector<int>{beta}) {
                ADD_FAILURE() << "BETA at row " << beta << " is not the row chosen";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits in real time, without pumping the dialog, until done() holds; a search round that went
    // unanswered is followed by the next one after a while (the server probes every 2 s of the clock).
    bool Await(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int n = 1; !done() && std::chrono::steady_clock::now() < end; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (n % 250 == 0)
                m_clock.Advance(2100);
        }
        return done();
    }
    bool ServerLists(const std::vector<std::string>& names) {
        if (m_server->GetCNCCount() != static_cast<int>(names.size()))
            return false;
        for (size_t i = 0; i < names.size(); ++i) {
            char name[33] = {};
            DWORD xid = 0;
            char identity[16] = {};
            int type = 0, x = 0, y = 0, z = 0;
            if (!m_server->GetCNCName(static_cast<int>(i), name, &xid) || names[i] != name ||
                !m_server->GetCNCBaseParasbyXID(identity, &type, &x, &y, &z, xid) || identity[0] == 0)
                return false;
        }
        return true;
    }

    struct Outcome {
        int row = -2;
        std::vector<std::string> rowsAtOk;
        CString status;
        std::vector<winport::user::MessageBoxRecord> boxes;
    };

    Outcome ChooseBetaThen(Change change) {
        Outcome out;
        const std::string store = m_native + "/store/";
        std::filesystem::create_directories(store);
        m_net = std::make_unique<netsim::Controllers>(netsim::Identity{0xA1, "ALPHA", netsim::kLoopback}, store);
        if (!m_net->Ok()) {
            ADD_FAILURE() << "no simulator";
            return out;
        }
        m_net->Add(netsim::Identity{0xD4, "DELTA", netsim::kLoopback});
        m_net->SetSilent(1, true);
        m_net->Add(netsim::Identity{0xB2, "BETA", netsim::kLoopback});
        m_net->Add(netsim::Identity{0xC3, "GAMMA", netsim::kLoopback});
        const char* machines[] = {"MACH-A", "MACH-D", "MACH-B", "MACH-C"};
        for (size_t i = 0; i < 4; ++i)
            m_net->SetSettings(i, Settings(machines[i], 1000 + 100 * static_cast<int>(i)));
        m_server = std::make_unique<CNetServer>();
        m_server->SetControllerPort(m_net->Port());
        m_server->SetBroadcastAddress(netsim::kLoopback);
        StartEnumNetCNC(m_server.get());
        if (!Await([&] { return ServerLists({"ALPHA", "BETA", "GAMMA"}); })) {
            ADD_FAILURE() << "the server did not list the three controllers";
            return out;
        }

        winport::user::ClearMessageBoxes();
        m_watchBeta = false;
        winport::user::OnNextModal<CDlgUSBDevSlct>([&](CDlgUSBDevSlct& dlg) {
            ASSERT_TRUE(Run(dlg, [&] { return Names(dlg) == std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}; }));
            EXPECT_EQ(Selected(dlg), std::vector<int>{0}) << "the first row is shown chosen from the start";
            winport::user::ClickListItem(List(dlg).GetSafeHwnd(), RowOf(dlg, "BETA"));
            m_watchBeta = true;
            ASSERT_TRUE(Run(dlg, [] { return true; }));
            // A search round passes, then the change: the server probes every 2 s of the fake clock and
            // forgets a controller silent for 10 s.
            const auto probeRound = [&](const std::function<bool()>& done) { return Run(dlg, done, 500); };
            switch (change) {
            case Change::None:
                ASSERT_TRUE(Run(dlg, [&, n = 0]() mutable { return ++n > 300; }));
                break;
            case Change::AddedAfter:
                m_net->Add(netsim::Identity{0xE5, "EPSILON", netsim::kLoopback});
                ASSERT_TRUE(probeRound([&] { return Names(dlg).size() == 4; }));
                EXPECT_EQ(Names(dlg), (std::vector<std::string>{"ALPHA", "BETA", "GAMMA", "EPSILON"}));
                break;
            case Change::AddedBefore:
                // The search starts over and lists the controllers in the order they answer: DELTA,
                // joining now, answers before BETA. The dialog sees the new list whole.
                m_net->SetSilent(1, false);
                m_server->Stop();
                m_server->Start();
                ASSERT_TRUE(Await([&] { return ServerLists({"ALPHA", "DELTA", "BETA", "GAMMA"}); }));
                ASSERT_TRUE(Run(dlg, [&] { return Names(dlg).size() == 4; }));
                EXPECT_EQ(RowOf(dlg, "BETA"), 2);
                break;
            case Change::SettingsArrive:
                m_net->SetSettings(2, Settings("MACH-B2", 1700));
                ASSERT_TRUE(probeRound([&] {
                    const int beta = RowOf(dlg, "BETA");
                    return beta >= 0 && List(dlg).GetItemText(beta, 1) == "MACH-B2";
                }));
                break;
            case Change::OneBeforeLeaves:
                m_net->SetSilent(0, true);
                ASSERT_TRUE(probeRound([&] { return Names(dlg) == std::vector<std::string>{"BETA", "GAMMA"}; }));
                break;
            case Change::AddedWhileEditing: {
                // The rows wait while a name is typed over BETA's row, and follow the list once the edit
                // ends (here without a new name).
                CEdit* edit = List(dlg).EditLabel(RowOf(dlg, "BETA"));
                ASSERT_NE(edit, nullptr);
                m_net->Add(netsim::Identity{0xE5, "EPSILON", netsim::kLoopback});
                ASSERT_TRUE(probeRound([&] { return m_server->GetCNCCount() == 4; }));
                EXPECT_EQ(Names(dlg).size(), 3u);
                EXPECT_EQ(List(dlg).GetEditControl(), edit);
                winport::user::PressKey(edit->GetSafeHwnd(), VK_ESCAPE);
                ASSERT_TRUE(Run(dlg, [&] { return Names(dlg).size() == 4; }));
                break;
            }
            case Change::ChosenLeaves:
                m_net->SetSilent(2, true);
                ASSERT_TRUE(probeRound([&] { return Names(dlg) == std::vector<std::string>{"ALPHA", "GAMMA"}; }));
                EXPECT_TRUE(Selected(dlg).empty());
                break;
            }
            out.rowsAtOk = Names(dlg);
            out.status = Status(dlg);
            winport::user::Click(&dlg, IDOK);
            if (dlg.GetSafeHwnd() != nullptr && !dlg.HasEnded()) {
                // OK was refused: the dialog stays for another choice, and the user cancels.
                out.boxes = winport::user::MessageBoxes();
                winport::user::Click(&dlg, IDCANCEL);
            }
        });
        out.row = EnumSlctUSBDevice(nullptr, &m_cnnt, m_server.get(), m_entries, 8);
        m_server->Stop();
        return out;
    }
    void TearDown() override {
        if (m_server)
            m_server->Stop();
        m_server.reset();
        m_net.reset();
        DevSelect::TearDown();
    }

    winport::FakeClock m_clock;
    std::chrono::steady_clock::time_point m_lastStep = std::chrono::steady_clock::now();
    bool m_watchBeta = false;
    std::unique_ptr<netsim::Controllers> m_net;
    std::unique_ptr<CNetServer> m_server;
};

TEST_F(DevSelectChoice, OkOpensTheControllerChosenWhereverItsRowMoves) {
    const struct {
        const char* name;
        Change change;
        const char* machine; // BETA's identity column when OK is pressed
    } cases[] = {
        {"no change, many ticks", Change::None, "MACH-B"},
        {"a controller added after it", Change::AddedAfter, "MACH-B"},
        {"a controller added before it", Change::AddedBefore, "MACH-B"},
        {"its settings record arriving", Change::SettingsArrive, "MACH-B2"},
        {"the controller before it leaving", Change::OneBeforeLeaves, "MACH-B"},
        {"a controller coming while a name is typed over its row", Change::AddedWhileEditing, "MACH-B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(m_entries, 0, sizeof m_entries);
        const Outcome out = ChooseBetaThen(c.change);
        ASSERT_GE(out.row, 0);
        EXPECT_EQ(out.rowsAtOk.at(static_cast<size_t>(out.row)), "BETA");
        const tagUSBDEVREPORTPARA& e = m_entries[out.row];
        EXPECT_STREQ(e.szDevPath, "BETA");
        EXPECT_EQ(e.dwXID, 0xB2u);
        EXPECT_EQ(e.nPort, DEV_PORT_NET);
        EXPECT_EQ(std::string(e.szDevID, strnlen(e.szDevID, sizeof e.szDevID)), c.machine);
        EXPECT_EQ(m_cnnt.m_nPort, DEV_PORT_NET);
        EXPECT_TRUE(out.boxes.empty());
    }
}

TEST_F(DevSelectChoice, OkOpensNothingAndSaysSoWhenTheChosenControllerLeft) {
    m_cnnt.SetCurrentPortType(DEV_PORT_USB);
    const Outcome out = ChooseBetaThen(Change::ChosenLeaves);
    EXPECT_EQ(out.row, -1);
    EXPECT_EQ(out.rowsAtOk, (std::vector<std::string>{"ALPHA", "GAMMA"}));
    EXPECT_STREQ(out.status, "BETA has left the network and is no longer chosen.");
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].text, "No device is chosen: choose one in the list, or Cancel.");
    EXPECT_EQ(m_cnnt.m_nPort, DEV_PORT_USB) << "the connection names no other device";
}

} // namespace
