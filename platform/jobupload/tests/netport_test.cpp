// Network controllers on loopback: discovery with the server, links opened by the discovered controller
// or by address and port, the settings record both ways, the file list, uploads and starts, pause and
// cancel, status bits and a lost link. The tick clock is fake, so the link's time-outs move only when a
// test says so; datagrams travel in real time, so each wait polls.
#include "jobuploadtest.h"
#include "netsim.h"

#include <filesystem>
#include <fstream>
#include <map>

using jobuploadtest::Folder;
using jobuploadtest::Recorder;
using jobuploadtest::WaitFor;
using netsim::Controllers;
using netsim::Identity;
using netsim::Packet;

namespace {

Identity Named(DWORD xid, const char* name, DWORD ip) {
    return Identity{xid, name, ip};
}

tagNETDEVICESETTINGS Settings(const char* machine, uint16_t x, uint16_t y, uint16_t z) {
    tagNETDEVICESETTINGS settings{};
    std::strncpy(settings.devPara.szMachineName, machine, 15);
    const uint16_t travel[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        settings.devPara.axis[axis].nLead = 50000; // 5 mm a revolution
        settings.devPara.axis[axis].wPulses = 1000;
        settings.devPara.axis[axis].wTravel = travel[axis];
    }
    settings.speedPara.nTopSpeed = 400;
    return settings;
}

// Packed date and time of a day at noon.
DWORD Day(int year, int month, int day) {
    return (DWORD(year - 1980) << 25) | (DWORD(month) << 21) | (DWORD(day) << 16) | (12u << 11);
}

class NetPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        sim.Add(Named(0xB2, "", 0x0A000102));
        sim.SetSettings(0, Settings("MACH-A", 1300, 900, 200));
        sim.SetSettings(1, Settings("MACH-B", 600, 400, 100));
        server.SetControllerPort(sim.Port());
        server.SetBroadcastAddress(netsim::kLoopback);
        server.SetLoaclBindIP("");
        cnnt.SetNetControllerPort(sim.Port());
        cnnt.SetNetBroadcastAddress(netsim::kLoopback);
    }
    void TearDown() override {
        cnnt.CloseUSBDevice();
        server.Stop();
    }
    void Discover() {
        ASSERT_EQ(server.Start(), 1);
        ASSERT_TRUE(WaitFor([&] {
            char id[16] = {};
            return server.GetCNCCount() == 2 && server.GetCNCBaseParasbyXID(id, nullptr, nullptr, nullptr, nullptr, 0xA1) &&
                   id[0] != 0 && server.GetCNCBaseParasbyXID(id, nullptr, nullptr, nullptr, nullptr, 0xB2) && id[0] != 0;
        }));
    }
    void OpenAlpha() {
        Discover();
        cnnt.SetCurrentPortType(DEV_PORT_NET);
        cnnt.SetNewDeviceName("ALPHA", 0xA1);
        ASSERT_EQ(cnnt.OpenUSBDevice(&window, 1), 1);
        ASSERT_TRUE(WaitFor([&] { return cnnt.m_bLinked.load() == 1; }));
        ASSERT_NE(cnnt.m_pNetSession, nullptr);
        cnnt.m_pNetSession->SetNotifyWnd(&window);
    }
    // Polls the transfer until it reports its end (0); false when it fails or does not end. The bytes
    // shown while it runs never go down (they once fell to 1 just before the end). With a clock step,
    // the clock moves that far at each poll, for a transfer that must resend what the controller lost.
    bool TransferEnds(bool& sawBytes, DWORD clockStep = 0) {
        sawBytes = false;
        long shown = 0;
        bool grows = true;
        const bool ended = WaitFor([&] {
            if (clockStep != 0)
                clock.Advance(clockStep);
            const long n = cnnt.GetNetFileTransBytes();
            sawBytes = sawBytes || n > 0;
            if (n > 0) {
                grows = grows && n >= shown;
                shown = n;
            }
            return n == 0 || (n < 0 && cnnt.m_bError.load());
        });
        EXPECT_TRUE(grows) << "the bytes shown went down";
        return ended && cnnt.m_bError.load() == 0;
    }

    winport::FakeClock clock;
    Folder folder;
    Controllers sim{Named(0xA1, "ALPHA", 0x7F000001), folder.path + "store/"};
    CNetServer server;
    Recorder window;
    CUSBDevCnnt cnnt;
};

TEST_F(NetPort, DiscoveryListsNamesAddressesAndBaseParameters) {
    Discover();
    EXPECT_EQ(server.RefreshOnLineCNC(), 1);
    EXPECT_EQ(server.RefreshOnLineCNC(), 0);
    std::map<DWORD, std::string> names;
    for (int i = 0; i < server.GetCNCCount(); ++i) {
        char name[32];
        DWORD xid = 0;
        ASSERT_EQ(server.GetCNCName(i, name, &xid), 1);
        names[xid] = name;
    }
    EXPECT_EQ(names, (std::map<DWORD, std::string>{{0xA1, "ALPHA"}, {0xB2, ""}}));
    char name[32];
    DWORD xid = 0;
    EXPECT_EQ(server.GetCNCName(2, name, &xid), 0);

    DWORD ip = 0;
    ASSERT_EQ(server.GetOnLineCNCIP(0xB2, &ip), 1);
    EXPECT_EQ(ip, 0x0A000102u); // 10.0.1.2, first octet in the top byte
    EXPECT_EQ(server.GetOnLineCNCIP(0xEE, &ip), 0);

    char id[16];
    int type = 0, x = 0, y = 0, z = 0;
    ASSERT_EQ(server.GetCNCBaseParasbyXID(id, &type, &x, &y, &z, 0xA1), 1);
    EXPECT_STREQ(id, "MACH-A");
    EXPECT_EQ(type, 0x11);
    EXPECT_EQ(x, 1300);
    EXPECT_EQ(y, 900);
    EXPECT_EQ(z, 200);
    ASSERT_EQ(server.GetCNCBaseParasbyXID(id, &type, &x, &y, &z, 0xB2), 1);
    EXPECT_STREQ(id, "MACH-B");
    EXPECT_EQ(x, 600);

    // A controller that goes away is dropped from the list once it has been silent long enough.
    sim.SetSilent(1, true);
    EXPECT_TRUE(WaitFor([&] {
        clock.Advance(500);
        return server.GetCNCCount() == 1;
    }));
    EXPECT_EQ(server.RefreshOnLineCNC(), 1);
}

TEST_F(NetPort, AConnectionReadsAndWritesTheSettingsRecord) {
    OpenAlpha();
    EXPECT_EQ(cnnt.IsNetDeviceCnnt(), 1);
    BYTE block[DEV_NET_PARA_BYTES] = {};
    ASSERT_EQ(cnnt.ReportDevParas(block), 1);
    const tagNETDEVICESETTINGS expected = Settings("MACH-A", 1300, 900, 200);
    EXPECT_EQ(0, std::memcmp(block + DEV_NET_PARA_HEAD, &expected, sizeof expected));
    // The device selection reads the identity at 12 and the axis lengths at 50, 58 and 66.
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 12), "MACH-A");
    EXPECT_EQ(block[50] | (block[51] << 8), 1300);
    EXPECT_EQ(block[66] | (block[67] << 8), 200);

    tagNETDEVICESETTINGS changed = expected;
    changed.speedPara.nTopSpeed = 123;
    std::memcpy(block + DEV_NET_PARA_HEAD, &changed, sizeof changed);
    ASSERT_EQ(cnnt.ResetDevParas(block), 1);
    ASSERT_TRUE(WaitFor([&] { return sim.LastSettingsRecord().size() == 282; }));
    EXPECT_EQ(0, std::memcmp(sim.LastSettingsRecord().data() + 10, &changed, sizeof changed));

    int type = 0;
    ASSERT_EQ(cnnt.GetDeviceAuth(&type), 1);
    EXPECT_EQ(type, 0x11);
    char name[13];
    ASSERT_EQ(cnnt.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "ALPHA");
    ASSERT_EQ(cnnt.InitDevPara(), 1);
    EXPECT_EQ(cnnt.MM2Pulse(10.0, 0), 2000); // 1000 pulses per 5 mm
    EXPECT_EQ(cnnt.GetMaxSpeed(), 400.0);    // the first profile's maximum in the controller's record
    EXPECT_EQ(cnnt.GetPulsePerCircle(1), 1000);

    DWORD bits = 0;
    ASSERT_EQ(cnnt.GetNetDeviceStatusBits(&bits), 1);
    EXPECT_EQ(bits, 0xC0u);
    EXPECT_EQ(cnnt.IsNetDeviceBusy(), 0);
    EXPECT_EQ(cnnt.IsPaused(), 0);
    EXPECT_EQ(cnnt.m_nWorkState.load(), DEV_WORK_IDLE);

    // Parameter queries have no answer on the network: they are marked answered at once.
    cnnt.SetParaFlag(0);
    tagCMDPARA query{2, 6, 0, 0, 0, 0, 0};
    ASSERT_EQ(cnnt.SendDeviceCommand(&window, query), 1);
    EXPECT_EQ(cnnt.GetParaFlag(), 1u << 6);
    int value = 0;
    EXPECT_EQ(cnnt.GetPara(6, &value), 0);
}

TEST_F(NetPort, TheFileListUploadsAndStarts) {
    OpenAlpha();
    sim.SetFiles({{"NEW.DAT", 2048, Day(2024, 5, 1)}, {"OLD.DAT", 10, Day(2010, 1, 2)}});
    ASSERT_EQ(cnnt.UpdateCNCList(1), 1);
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& m : window.Of(WM_NET_CNC_FILE_CHANGE))
            if (m.wParam == NET_FILE_LIST_READY)
                return true;
        return false;
    }));
    tagFileInfo* list = cnnt.m_pNetSession->GetFileList();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->szName, "NEW.DAT");
    EXPECT_EQ(list->dwSize, 2048u);
    EXPECT_EQ(list->dwDateTime, Day(2024, 5, 1));
    ASSERT_NE(list->pNext, nullptr);
    EXPECT_STREQ(list->pNext->szName, "OLD.DAT");
    EXPECT_EQ(list->pNext->pNext, nullptr);
    CNetCNConnector::DeleteFileList(list);
    CNetCNConnector::DeleteFileList(nullptr);

    // A job goes up and is stored byte for byte; the bytes count up, then the end is reported once.
    EXPECT_EQ(cnnt.GetNetFileTransBytes(), -1);
    const std::vector<BYTE> job = jobuploadtest::Pattern(60000, 7);
    const std::string path = folder.Write("job.dat", job);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "UP1.DAT", 1, 0, 0, 0), 1);
    EXPECT_EQ(cnnt.IsNetDeviceBusy(), 1);
    bool sawBytes = false;
    ASSERT_TRUE(TransferEnds(sawBytes));
    EXPECT_TRUE(sawBytes);
    EXPECT_EQ(cnnt.GetNetFileTransBytes(), -1);
    EXPECT_EQ(jobuploadtest::ReadAll(sim.Stored("UP1.DAT")), job);
    EXPECT_EQ(cnnt.m_bTransfer.load(), 0);

    // With start, the job is started once it is stored, with the start command of the remote-jobs page.
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "UP2.DAT", 1, 0, 0, 1), 1);
    ASSERT_TRUE(TransferEnds(sawBytes));
    EXPECT_TRUE(WaitFor([&] { return sim.LastCommandString() == "0 S:/UP2.DAT"; }));

    // A stored job is started by the name the caller's row shows, whatever place the caller gives: the
    // place 0 of the list last received is NEW.DAT. A place alone names no job and starts nothing.
    ASSERT_EQ(cnnt.StartWork(window, 0, 2, "OLD.DAT"), 1);
    EXPECT_TRUE(WaitFor([&] { return sim.LastCommandString() == "2 S:/OLD.DAT"; }));
    const int starts = sim.Received(Packet::Start);
    EXPECT_EQ(cnnt.StartWork(window, 1, 0), 0);
    EXPECT_EQ(cnnt.StartWork(window, 1, 0, ""), 0);
    EXPECT_EQ(sim.Received(Packet::Start), starts);

    // Firmware goes to the controller's flash.
    const std::vector<BYTE> firmware = jobuploadtest::Pattern(3000, 9);
    ASSERT_EQ(cnnt.UpdateNetProg(winport::WindowsPath(folder.Write("new.fw", firmware))), 1);
    ASSERT_TRUE(TransferEnds(sawBytes));
    const std::vector<BYTE> flash = jobuploadtest::ReadAll(sim.FlashImage());
    ASSERT_GE(flash.size(), 0x28000u + firmware.size());
    EXPECT_EQ(std::vector<BYTE>(flash.begin() + 0x28000, flash.begin() + 0x28000 + firmware.size()), firmware);

    for (const char* bad : {"..\\UP.DAT", "A/B.DAT", "S:X.DAT"})
        EXPECT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), bad, 1, 0, 0, 0), 0) << bad;
}

// The device panel on a network controller: a job name is carried whole, or refused before anything
// goes out; the controller's drive keeps the chosen job under its own name and no other job is touched.
// The limits: 62 characters for a send as for a delete ("S," and the name fill the delete's 64; the send's
// open request would carry 124, "S:/" and the name filling its 127, and a job sent so could never be
// deleted again), none of "[" "]" (they would end the request's field).
TEST_F(NetPort, ANameTheRequestCannotCarryWholeIsRefusedBeforeAnythingGoesOut) {
    OpenAlpha();
    sim.ListTheStore();
    const auto name = [](size_t length) { return std::string(length - 4, 'n') + ".DAT"; };
    const std::vector<BYTE> first = jobuploadtest::Pattern(3000, 1);
    const std::vector<BYTE> second = jobuploadtest::Pattern(4000, 2);
    const std::string firstPath = winport::WindowsPath(folder.Write("first.dat", first)).GetString();
    const std::string secondPath = winport::WindowsPath(folder.Write("second.dat", second)).GetString();

    // At the limit: stored whole.
    const std::string n62 = name(62);
    ASSERT_EQ(cnnt.TransDataToDisk(window, firstPath.c_str(), n62.c_str(), 1, 0, 0, 0), 1);
    bool sawBytes = false;
    ASSERT_TRUE(TransferEnds(sawBytes));
    EXPECT_EQ(jobuploadtest::ReadAll(sim.Stored(n62)), first);
    EXPECT_EQ(cnnt.FileNameMax(false), 62);
    EXPECT_EQ(cnnt.FileNameMax(true), 62);

    // One past, the open request's 124, far past, the name with more after it (it used to be cut back to
    // the first job's name and replace it), and brackets: refused, nothing sent, the first job as it was.
    size_t reports = window.Of(WM_ERROR_REPORT).size();
    for (const std::string& bad :
         {name(63), name(124), name(125), name(600), n62.substr(0, 58) + "ision_2.dat",
          std::string("JOB[1].DAT"), std::string("JOB]1.DAT")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cnnt.FitsFileName(bad.c_str(), false));
        EXPECT_EQ(cnnt.TransDataToDisk(window, secondPath.c_str(), bad.c_str(), 1, 0, 0, 0), 0);
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT);
        EXPECT_EQ(cnnt.m_bTransfer.load(), 0);
        ASSERT_EQ(window.Of(WM_ERROR_REPORT).size(), ++reports);
        EXPECT_EQ(window.Of(WM_ERROR_REPORT).back().wParam, (WPARAM)DEV_ERROR_NAME_UNFIT);
        std::error_code none;
        EXPECT_FALSE(std::filesystem::exists(sim.Stored(bad), none));
    }
    EXPECT_EQ(jobuploadtest::ReadAll(sim.Stored(n62)), first);
    EXPECT_EQ(sim.Received(Packet::Cancel), 0);
    ASSERT_EQ(cnnt.DelSlctFile(window, 0, 1, n62.c_str()), 1);
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(sim.Stored(n62)); }));
    const DWORD sentDeleteId = cnnt.NetRequestId();
    ASSERT_TRUE(WaitFor([&] { return cnnt.NetRequestOutcome(sentDeleteId) != DEV_NET_WAITING; }));
    const std::string n124 = name(124); // stored by an earlier version, which sent it
    std::ofstream(sim.Stored(n124), std::ios::binary) << n124;

    // Deletes: the 62-character job goes; its 69-character neighbour (which a cut request named as the
    // first), a 63-character one and the 124-character one an earlier version sent are refused and stay.
    const std::string a62 = name(62), b69 = a62 + "n_2.dat", c63 = name(63);
    for (const std::string& stored : {a62, b69, c63})
        std::ofstream(sim.Stored(stored), std::ios::binary) << stored;
    for (const std::string& bad : {b69, c63, n124}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cnnt.DelSlctFile(window, 0, 1, bad.c_str()), 0);
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT);
    }
    ASSERT_EQ(cnnt.DelSlctFile(window, 0, 1, a62.c_str()), 1);
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(sim.Stored(a62)); }));
    // One request runs on the link at a time: the next delete goes once this one's answer is in.
    const DWORD deleteId = cnnt.NetRequestId();
    ASSERT_TRUE(WaitFor([&] { return cnnt.NetRequestOutcome(deleteId) != DEV_NET_WAITING; }));
    EXPECT_EQ(cnnt.NetRequestOutcome(deleteId), DEV_NET_DONE);
    for (const std::string& kept : {b69, c63, n124})
        EXPECT_TRUE(std::filesystem::exists(sim.Stored(kept))) << kept;

    // The delete request names a pattern: a name with "*" or "?" would name other jobs too, blanks alone
    // may name every job. Refused before anything goes out; a name with blanks around it goes whole.
    for (const char* pattern : {"*.dat", "job?.dat", "   ", " "}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(cnnt.FitsFileName(pattern, true));
        EXPECT_EQ(cnnt.DelSlctFile(window, 0, 1, pattern), 0);
        EXPECT_EQ(cnnt.m_nErrorKind.load(), DEV_ERROR_NAME_UNFIT);
    }
    for (const std::string& stored : {std::string(" lead.dat"), std::string("lead.dat")})
        std::ofstream(sim.Stored(stored), std::ios::binary) << stored;
    ASSERT_EQ(cnnt.DelSlctFile(window, 0, 1, " lead.dat"), 1);
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(sim.Stored(" lead.dat")); }));
    EXPECT_TRUE(std::filesystem::exists(sim.Stored("lead.dat")));
}

TEST_F(NetPort, CommandRecordsGoOutWholeAndReportsMoveThePosition) {
    OpenAlpha();
    ASSERT_EQ(cnnt.InitDevPara(), 1);
    const tagCMDPARA record{3, 2, 1, 1, 12345, -2, 0x01020304};
    tagCMDPARA sent = record;
    ASSERT_EQ(cnnt.SendDeviceCommand(&window, sent), 1);
    const std::vector<BYTE> block = sim.ReceivedBlock();
    ASSERT_EQ(block.size(), sizeof record);
    EXPECT_EQ(0, std::memcmp(block.data(), &record, sizeof record));

    // A status report of the controller (kind 2: X, Y, Z in motor steps) is the position; a job-list
    // report tells the window that the list changed.
    std::vector<BYTE> reports(32, 0);
    reports[0] = 2;
    reports[1] = 1;
    const int32_t steps[3] = {2000, 400, -200};
    std::memcpy(reports.data() + 4, steps, sizeof steps);
    reports[16] = 6;
    reports[17] = 4;
    ASSERT_TRUE(sim.SendRecords(reports));
    ASSERT_TRUE(WaitFor([&] { return cnnt.QueryCorPos(3) == 1 && cnnt.IsCorChange() == 1; }));
    double xyz[3] = {};
    ASSERT_EQ(cnnt.GetCurPos(xyz, 3), 1);
    EXPECT_DOUBLE_EQ(xyz[0], 10.0); // 200 pulses per mm
    EXPECT_DOUBLE_EQ(xyz[1], 2.0);
    EXPECT_DOUBLE_EQ(xyz[2], -1.0);
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& m : window.Of(WM_NET_CNC_FILE_CHANGE))
            if (m.wParam == NET_FILE_LIST_CHANGED)
                return true;
        return false;
    }));
    EXPECT_EQ(cnnt.SetSysFileUpdate(0), 1);
}

TEST_F(NetPort, PauseCancelAndALostLink) {
    OpenAlpha();
    cnnt.m_pNetSession->SendPause(0);
    EXPECT_TRUE(WaitFor([&] { return sim.Received(Packet::Pause) == 1; }));
    cnnt.m_pNetSession->SendCancel(0);
    EXPECT_TRUE(WaitFor([&] { return sim.Received(Packet::Cancel) == 1; }));
    ASSERT_EQ(cnnt.PauseCurrJob(window, 0xFFFF), 1);
    EXPECT_TRUE(WaitFor([&] { return sim.Received(Packet::Pause) == 2; }));
    // Paused once the controller confirmed it, and the pause ended carried out.
    EXPECT_TRUE(WaitFor([&] { return cnnt.IsPaused() == 1; }));
    CString job;
    int what = 0, result = 0;
    ASSERT_TRUE(cnnt.TakeNetStopEnd(job, what, result));
    EXPECT_EQ(what, DEV_NET_PAUSE);
    EXPECT_EQ(result, DEV_NET_DONE);

    // Disconnecting and connecting again, as the file page does around a paused transfer.
    ASSERT_EQ(cnnt.DisConnectNetCNC(), 1);
    EXPECT_EQ(cnnt.IsNetDeviceCnnt(), 0);
    EXPECT_TRUE(WaitFor([&] { return cnnt.IsReadyToCnnt() == 1; }));
    ASSERT_EQ(cnnt.ConnectNetCNC(), 1);
    // The controller takes a new session once it has let the old one go.
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(500);
        return cnnt.IsNetDeviceCnnt() == 1 && cnnt.m_bLinked.load() == 1;
    }, std::chrono::seconds(20)));
    EXPECT_EQ(cnnt.IsPaused(), 0);

    // The controller falls silent: once the session gives up, the link flag is cleared.
    sim.SetSilent(0, true);
    sim.HoldSession(true);
    EXPECT_TRUE(WaitFor([&] {
        clock.Advance(1000);
        return cnnt.m_bLinked.load() == 0;
    }, std::chrono::seconds(20)));
    EXPECT_EQ(cnnt.IsNetDeviceCnnt(), 0);
}

TEST_F(NetPort, AFailedDirectTransferIsReportedAndOfferedForOneRetry) {
    OpenAlpha();
    const std::string path = folder.Write("job.dat", jobuploadtest::Pattern(400000, 1));
    sim.HoldSession(true);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB.DAT", 1, 0, 0, 1), 1);
    EXPECT_GT(cnnt.GetNetFileTransBytes(), 0);
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(1000);
        return cnnt.m_bError.load() == 1;
    }, std::chrono::seconds(20)));
    EXPECT_LT(cnnt.m_nErrorKind.load(), 0);
    EXPECT_EQ(cnnt.m_bTransfer.load(), 0);
    EXPECT_LT(cnnt.GetNetFileTransBytes(), 0);
    EXPECT_TRUE(WaitFor([&] { return window.Of(WM_NET_DRCT_RETRY).size() == 1; })) << cnnt.m_nErrorKind.load();
    EXPECT_EQ(window.Of(WM_ERROR_REPORT).size(), 1u);
    EXPECT_TRUE(sim.Stored("JOB.DAT").empty() || jobuploadtest::ReadAll(sim.Stored("JOB.DAT")).empty());
}

TEST_F(NetPort, ACancelledTransferIsNotOfferedForRetry) {
    OpenAlpha();
    const std::string path = folder.Write("job.dat", jobuploadtest::Pattern(400000, 1));
    sim.HoldSession(true);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "JOB.DAT", 1, 0, 0, 1), 1);
    cnnt.m_pNetSession->SendCancel(0);
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(1000);
        return cnnt.m_bTransfer.load() == 0;
    }, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.Of(WM_NET_DRCT_RETRY).empty());
}

// Regression: a cancel ended the transfer on this side only, and the controller answered every later
// job on the link with "file in progress" (-17).
TEST_F(NetPort, ACancelClosesTheTransferOnTheControllerAndTheNextUploadSucceeds) {
    OpenAlpha();
    const std::string big = folder.Write("big.dat", jobuploadtest::Pattern(4u << 20, 2));
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(big), "BIG.DAT", 1, 0, 0, 0), 1);
    // Once the controller has opened the file, its file blocks are held back: the cancel comes while
    // the transfer runs, whatever the machine's speed.
    ASSERT_TRUE(WaitFor([&] { return cnnt.GetNetFileTransBytes() > 8192; }));
    sim.HoldData(true);
    cnnt.m_pNetSession->SendCancel(0);
    sim.HoldData(false);
    // The clock moves in small steps: enough for the block the controller dropped to be sent again,
    // never so far at once that a busy machine's slow answer looks like a dead link.
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(10);
        return cnnt.m_bTransfer.load() == 0;
    }, std::chrono::seconds(20)));
    EXPECT_EQ(cnnt.m_nErrorKind.load(), -22);
    EXPECT_TRUE(sim.Stored("BIG.DAT").empty() || !std::filesystem::exists(sim.Stored("BIG.DAT")));

    const std::vector<BYTE> job = jobuploadtest::Pattern(60000, 8);
    const std::string path = folder.Write("next.dat", job);
    ASSERT_EQ(cnnt.TransDataToDisk(window, winport::WindowsPath(path), "NEXT.DAT", 1, 0, 0, 0), 1);
    bool sawBytes = false;
    // The cancelled transfer's last blocks and its close go out before the new open, and the block
    // that was in flight while the controller held its input is sent again only once the clock moves.
    ASSERT_TRUE(TransferEnds(sawBytes, 10)) << cnnt.m_nErrorKind.load();
    EXPECT_EQ(jobuploadtest::ReadAll(sim.Stored("NEXT.DAT")), job);
    EXPECT_TRUE(window.Of(WM_NET_DRCT_RETRY).empty());
}

TEST_F(NetPort, AControllerNamedByAddressIsReachedWithoutDiscovery) {
    Folder otherFolder;
    Controllers other{Named(0xC3, "GAMMA", 0x7F000001), otherFolder.path + "store/"};
    ASSERT_TRUE(other.Ok());
    other.SetSettings(0, Settings("MACH-C", 700, 500, 50));
    CUSBDevCnnt link;
    link.SetCurrentPortType(DEV_PORT_NET);
    for (const char* bad : {"NET:%X:999.1.1.1:7878", "NET:%X:127.0.0.1:0", "NET:%X:127.0.0.1", "NET:%X:127.0.0.1:78x",
                            "NET:%X:127.0.0.1:70000", "GAMMA"}) {
        link.SetNewDeviceName(bad, 0);
        EXPECT_EQ(link.OpenUSBDevice(&window, 1), 0) << bad;
    }
    CString text;
    text.Format("NET:%%GAMMA:127.0.0.1:%u", static_cast<unsigned>(other.Port()));
    link.SetNewDeviceName(text, 0);
    ASSERT_EQ(link.OpenUSBDevice(&window, 1), 1);
    ASSERT_TRUE(WaitFor([&] { return link.m_bLinked.load() == 1; }));
    BYTE block[DEV_NET_PARA_BYTES] = {};
    ASSERT_EQ(link.ReportDevParas(block), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 12), "MACH-C");
    char name[13];
    ASSERT_EQ(link.GetUserNameA(name), 1);
    EXPECT_STREQ(name, "GAMMA");
    link.CloseUSBDevice();
    EXPECT_EQ(link.m_bLinked.load(), 0);
}

} // namespace
