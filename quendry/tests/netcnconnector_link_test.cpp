// The connector against simulated controllers on loopback UDP: connecting, settings, status records,
// texts, bulk transfers, command resends counted on the controller's side, discovery and expiry, and the
// hostile answers a controller (or a stranger) may send. The tick clock is fake, so resend intervals and
// expiry are stepped exactly; datagrams travel in real time, so each step waits (briefly) for them.
#include "netcnconnector_sink.h"
#include "netcncdriver/fcresponder.h"
#include "qdtesttmp.h"
#include "simcontroller.h"
#include "simfilestore.h"
#include "stationtest.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using netcncsim::ControllerIdentity;
using netcncsim::SimController;
using netcncsim::SimDatagram;
using netcncsim::SimFile;

namespace {

constexpr auto kSettle = std::chrono::milliseconds(60); // time for a datagram that should not come

using stationtest::WaitFor;

void Settle() {
    std::this_thread::sleep_for(kSettle);
}

tagNETDEVICESETTINGS PatternSettings(BYTE seed) {
    tagNETDEVICESETTINGS settings;
    BYTE* bytes = reinterpret_cast<BYTE*>(&settings);
    for (size_t i = 0; i < sizeof settings; ++i)
        bytes[i] = static_cast<BYTE>(seed + i * 7);
    return settings;
}

ControllerIdentity NamedController(DWORD xid, const char* name) {
    ControllerIdentity identity;
    identity.xid = xid;
    identity.name = name;
    return identity;
}

class ConnectorLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        sim.SetSettings(0, PatternSettings(3));
        connector.SetControllerPort(sim.Port());
        connector.SetBroadcastAddress(netcncsim::kLoopback);
        connector.SetNotifyWindow(&sink, UM_CNC_NOTIFY);
    }
    void TearDown() override { connector.Stop(); }

    void ConnectToSim() {
        const CNC_PROFILE target = sim.Target();
        ASSERT_EQ(connector.Connect(&target), 1);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_CONNECTED) > 0; }));
        ASSERT_EQ(connector.GetDeviceState(), FC_STATE_CONNECTED);
    }
    // Moves the clock one interval at a time until the simulator has received count packets of type. The
    // caller first waits until every packet already sent has arrived: from there each step makes exactly
    // one resend due, and the next step waits for it, however slowly a busy machine delivers it. (A step
    // taken before the last resend arrived would make one more due, and the count would run ahead of the
    // connector's resends.)
    bool StepUntil(WORD type, int count, DWORD interval) {
        for (int steps = 0; sim.Received(type) < count; ++steps) {
            if (steps > 4 * count)
                return false;
            const int before = sim.Received(type);
            clock.Advance(interval);
            WaitFor([&] { return sim.Received(type) > before; }, std::chrono::seconds(30));
        }
        return true;
    }

    winport::FakeClock clock{100000};
    SimController sim{NamedController(0xA1, "main")};
    NotifySink sink;
    CNetCNConnector connector;
};

TEST_F(ConnectorLink, ConnectsAndTakesTheControllersSettingsOnce) {
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    Settle();
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 1) << "a settings reply in connect mode takes effect once";
    EXPECT_EQ(connector.GetCurrentXID(), 0xA1u);
    CNC_CONFIG_ENTRY entry;
    ASSERT_EQ(connector.GetDeviceConfig(0xA1, &entry), 1);
    const tagNETDEVICESETTINGS expected = PatternSettings(3);
    EXPECT_EQ(std::memcmp(&entry.settings, &expected, sizeof expected), 0);
    CNC_PROFILE profile;
    ASSERT_EQ(connector.GetDeviceInfo(0xA1, &profile), 1) << "the session answer lists the controller";
    EXPECT_STREQ(profile.name, "main");

    // The settings request was answered: no resend follows.
    clock.Advance(kCncCommandRetryMs + 1);
    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_SETTINGS_GET), 1);

    EXPECT_EQ(connector.Disconnect(), 2);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_CLOSED) > 0; }));
    EXPECT_NE(connector.GetDeviceState(), FC_STATE_CONNECTED);
    EXPECT_TRUE(connector.IsRunning()) << "the thread keeps running until Stop";
}

TEST_F(ConnectorLink, StatusRecordsAndTextsReachTheWindow) {
    ConnectToSim();
    sim.SendStatus(0xB2, 1); // another controller's record
    sim.SendStatus(0xA1, 0x1234);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_STATUS) > 0; }));
    Settle();
    EXPECT_EQ(sink.Count(CNC_NOTIFY_STATUS), 1);
    EXPECT_EQ(connector.GetStatusValue(), 0x1234u);
    BYTE record[kCncStatusRecordBytes];
    ASSERT_EQ(connector.GetStatusRecord(record), 1);
    DWORD xid;
    std::memcpy(&xid, record, sizeof xid);
    EXPECT_EQ(xid, 0xA1u);
    EXPECT_EQ(connector.GetStatusRecord(record), 0) << "a record is taken once";

    sim.SendText(FC_PACKET_TYPE_TEXT, "Job done");
    const std::string longText(700, 'L');
    sim.SendText(FC_PACKET_TYPE_TEXT, longText);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_TEXT) == 2; }));
    EXPECT_EQ(sink.texts[0], "Job done");
    EXPECT_EQ(sink.texts[1], longText.substr(0, kCncPostedTextBytes - 1)) << "cut to the posted buffer";
}

TEST_F(ConnectorLink, FileListsOfAnySizeArePublishedNewestFirst) {
    ConnectToSim();
    for (int files : {0, 1, 500}) {
        std::vector<SimFile> drive;
        for (int i = 0; i < files; ++i)
            drive.push_back({"job" + std::to_string(i) + ".dat", static_cast<DWORD>(1000 + i),
                             static_cast<DWORD>((i * 7919) % 1000)});
        sim.SetFiles(drive);
        const int before = sink.Count(CNC_NOTIFY_FILE_LIST);
        connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 's', nullptr, FALSE);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) > before; })) << files;
        EXPECT_EQ(sim.LastBulkText(), "S,*.*");
        EXPECT_EQ(connector.IsBulkActive(), 0);

        int count = -1;
        DWORD total = 0, free = 0;
        CNC_FILE_ENTRY* list = connector.GetFileList(&count, &total, &free);
        EXPECT_EQ(count, files);
        DWORD expectedTotal = 0;
        for (const SimFile& file : drive)
            expectedTotal += file.size;
        EXPECT_EQ(total, expectedTotal);
        EXPECT_EQ(free, 123456u);
        std::set<std::string> names;
        int entries = 0;
        for (CNC_FILE_ENTRY* entry = list; entry != nullptr; entry = entry->next, ++entries) {
            names.insert(entry->name);
            if (entry->next != nullptr) {
                EXPECT_GE(entry->dateTime, entry->next->dateTime);
                EXPECT_EQ(entry->next->prev, entry);
            }
        }
        EXPECT_EQ(entries, files);
        EXPECT_EQ(names.size(), static_cast<size_t>(files));
        if (list != nullptr) {
            EXPECT_EQ(list->prev, nullptr);
        }
        CNetCNConnector::FreeFileList(list);
    }
}

TEST_F(ConnectorLink, DeleteRemovesTheFileAndReportsIt) {
    sim.SetFiles({{"keep.dat", 10, 1}, {"job.dat", 20, 2}});
    ConnectToSim();
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', "job.dat", FALSE), 1);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_DELETED) > 0; }));
    EXPECT_EQ(sim.LastBulkText(), "S,job.dat");
    ASSERT_EQ(sim.Files().size(), 1u);
    EXPECT_EQ(sim.Files()[0].name, "keep.dat");

    // The request carries 62 characters of name: at the limit it goes whole; one past or far past is
    // refused, not cut to its first 62 characters (another job's name).
    const std::string at(62, 'k'), past(63, 'k'), far(500, 'k');
    sim.SetFiles({{at, 1, 1}, {at + "n_2.dat", 2, 2}});
    for (const std::string& name : {at + "n_2.dat", past, far}) {
        const int requests = sim.Received(FC_PACKET_TYPE_BLOCK_GET);
        EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', name.c_str(), FALSE), 0)
            << name.size();
        EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', name.c_str(), FALSE), 0)
            << name.size();
        Settle();
        EXPECT_EQ(sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests) << name.size();
    }
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', at.c_str(), FALSE), 1);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_DELETED) > 1; }));
    EXPECT_EQ(sim.LastBulkText(), "S," + at);
    ASSERT_EQ(sim.Files().size(), 1u);
    EXPECT_EQ(sim.Files()[0].name, at + "n_2.dat");

    // A drive that is no letter, and a busy controller, which gets no request at all.
    connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, '9', "x.dat", FALSE);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_DELETED) > 2; }));
    EXPECT_EQ(sim.LastBulkText(), "0,x.dat");
    ControllerIdentity busy = sim.Identity();
    busy.status |= CNC_STATUS_WORKING;
    const std::string text = netcncsim::BuildIdentityText(busy);
    connector.UpdateDeviceFromText(text.c_str(), static_cast<int>(text.size() + 1), FALSE);
    const int requests = sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE);
    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_BLOCK_GET), requests);
}

TEST_F(ConnectorLink, StartStopAndSettingsCommandsAreAnsweredAndNotResent) {
    ConnectToSim();
    ASSERT_EQ(connector.SendCommandString("1 job.dat", 9, FALSE), 1);
    connector.SendCancel(FALSE);
    connector.SendPause(FALSE);
    connector.SendResume(FALSE);
    ASSERT_EQ(connector.SendCommandText("hello", FALSE), 1);
    connector.QueueKey(17);
    connector.QueueKey(18); // waits for the first key's answer
    CNC_CONFIG_ENTRY entry{};
    entry.settings = PatternSettings(9);
    connector.SendDeviceConfig(&entry);
    ASSERT_TRUE(WaitFor([&] {
        return sim.Received(FC_PACKET_TYPE_START) == 1 && sim.Received(FC_PACKET_TYPE_CANCEL) == 1 &&
               sim.Received(FC_PACKET_TYPE_PAUSE) == 1 && sim.Received(FC_PACKET_TYPE_RESUME) == 1 &&
               sim.Received(FC_PACKET_TYPE_NOTICE) == 1 && sim.Received(FC_PACKET_TYPE_SETTINGS) == 1 &&
               sim.Received(FC_PACKET_TYPE_VKEY) == 2;
    }));
    EXPECT_EQ(sim.LastCommandString(), "1 job.dat");
    EXPECT_EQ(sim.LastNotice(), "hello");
    const std::vector<BYTE> record = sim.LastSettingsRecord();
    ASSERT_EQ(record.size(), sizeof(CNC_SETTINGS_PAYLOAD));
    CNC_SETTINGS_PAYLOAD payload;
    std::memcpy(&payload, record.data(), sizeof payload);
    EXPECT_EQ(payload.count, 4);
    EXPECT_EQ(payload.sizes[0], 148);
    EXPECT_EQ(payload.sizes[3], 60);
    EXPECT_EQ(std::memcmp(&payload.settings, &entry.settings, sizeof entry.settings), 0);
    const std::vector<WORD> keys = sim.KeySequences();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(static_cast<WORD>(keys[0] + 1), keys[1]);

    Settle(); // the answers arrive
    for (int i = 0; i < 4; ++i) {
        clock.Advance(kCncCommandRetryMs + 1);
        Settle();
    }
    for (WORD type : std::vector<WORD>{FC_PACKET_TYPE_START, FC_PACKET_TYPE_CANCEL, FC_PACKET_TYPE_PAUSE,
                                       FC_PACKET_TYPE_RESUME, FC_PACKET_TYPE_NOTICE, FC_PACKET_TYPE_SETTINGS})
        EXPECT_EQ(sim.Received(type), 1) << type;
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_VKEY), 2);
}

TEST_F(ConnectorLink, UnansweredCommandsAreResentAsOftenAsAllowed) {
    struct Case {
        WORD type;
        std::function<void(CNetCNConnector&)> send;
        int sends; // first send and resends
        DWORD interval;
    };
    const std::vector<Case> cases = {
        {FC_PACKET_TYPE_PAUSE, [](CNetCNConnector& c) { c.SendPause(FALSE); }, 4, kCncCommandRetryMs},
        {FC_PACKET_TYPE_RESUME, [](CNetCNConnector& c) { c.SendResume(FALSE); }, 4, kCncCommandRetryMs},
        {FC_PACKET_TYPE_CANCEL, [](CNetCNConnector& c) { c.SendCancel(FALSE); }, 4, kCncCommandRetryMs},
        {FC_PACKET_TYPE_START, [](CNetCNConnector& c) { c.SendCommandString("0 a.dat", 7, FALSE); }, 4,
         kCncCommandRetryMs},
        {FC_PACKET_TYPE_NOTICE, [](CNetCNConnector& c) { c.SendCommandText("note", FALSE); }, 4,
         kCncCommandRetryMs},
        {FC_PACKET_TYPE_SETTINGS,
         [](CNetCNConnector& c) {
             CNC_CONFIG_ENTRY entry{};
             c.SendDeviceConfig(&entry);
         },
         4, kCncCommandRetryMs},
        {FC_PACKET_TYPE_SETTINGS_GET, [](CNetCNConnector& c) { c.RequestDeviceConfig(FALSE); }, 4,
         kCncCommandRetryMs},
        {FC_PACKET_TYPE_VKEY, [](CNetCNConnector& c) { c.SendKey(5, FALSE); }, 6, kCncCommandRetryMs},
        {FC_PACKET_TYPE_BLOCK_GET,
         [](CNetCNConnector& c) { c.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE); }, 6,
         kCncBulkTimeoutMs},
    };
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    for (const Case& c : cases) {
        sim.Mute(c.type);
        sim.ClearCounts();
        c.send(connector);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(c.type) == 1; })) << c.type;
        // Just inside the interval nothing is resent.
        clock.Advance(c.interval);
        Settle();
        EXPECT_EQ(sim.Received(c.type), 1) << c.type;
        clock.Advance(1);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(c.type) == 2; })) << c.type;
        ASSERT_TRUE(StepUntil(c.type, c.sends, c.interval + 1)) << c.type;
        clock.Advance(c.interval + 1);
        Settle();
        EXPECT_EQ(sim.Received(c.type), c.sends) << c.type << ": no resend after the last";
        sim.Mute(c.type, false);
        if (c.type == FC_PACKET_TYPE_VKEY) {
            const std::vector<WORD> sequences = sim.KeySequences();
            EXPECT_EQ(std::set<WORD>(sequences.begin(), sequences.end()).size(), 1u)
                << "resends keep the key's number";
        }
    }
    // The network thread ends the request on its next turn after the last interval.
    EXPECT_TRUE(WaitFor([&] { return connector.IsBulkActive() == 0; })) << "the bulk request ended after its last resend";
}

TEST_F(ConnectorLink, DiscoveryListsEveryControllerAndDropsTheSilentOnes) {
    sim.AddController(NamedController(0xB2, "second"));
    sim.AddController(NamedController(0xC3, "third"));
    sim.SetSettings(2, PatternSettings(5));
    ASSERT_EQ(connector.StartThread(1), 1);
    EXPECT_EQ(connector.StartThread(1), 0) << "no second thread";
    CNC_PROFILE target = sim.Target();
    EXPECT_EQ(connector.Connect(&target), 0) << "no second thread";
    ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));

    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_PROBE), 0)
        << "the first cycle comes one probe period after the start";
    clock.Advance(kCncProbePeriodMs + 1);
    ASSERT_TRUE(
        WaitFor([&] { return connector.GetDeviceCount() == 3 && connector.GetSettingsCount() == 3; }));
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_SETTINGS_GET), 1);
    CNC_CONFIG_ENTRY entry;
    ASSERT_EQ(connector.GetDeviceConfig(0xC3, &entry), 1);
    const tagNETDEVICESETTINGS expected = PatternSettings(5);
    EXPECT_EQ(std::memcmp(&entry.settings, &expected, sizeof expected), 0);
    EXPECT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) == 3; }));

    sim.SetSilent(1, true);
    sink.Clear();
    const DWORD silentSince = GetTickCount();
    int cycles = 1;
    while (GetTickCount() - silentSince <= kCncExpiryAgeMs) {
        clock.Advance(kCncProbePeriodMs + 1);
        ++cycles;
        ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PROBE) == cycles; }));
        if (GetTickCount() - silentSince <= kCncExpiryAgeMs) {
            EXPECT_EQ(connector.GetDeviceCount(), 3);
        }
    }
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceCount() == 2; }));
    CNC_PROFILE profile;
    EXPECT_EQ(connector.GetDeviceInfo(0xB2, &profile), 0);
    EXPECT_EQ(connector.GetDeviceConfig(0xB2, &entry), 0);
    EXPECT_EQ(connector.GetDeviceInfo(0xC3, &profile), 1);
    EXPECT_GE(sink.Count(CNC_NOTIFY_DEVICE_LIST), 1);
    EXPECT_EQ(connector.IsIdentityOverdue(), 0) << "probe answers keep coming";

    connector.Stop();
    EXPECT_FALSE(connector.IsRunning());
    EXPECT_EQ(connector.GetDeviceCount(), 0) << "Stop empties the lists";
}

TEST_F(ConnectorLink, DamagedOrStrangeAnswersChangeNothing) {
    // Discovery mode: settings replies and profile changes with a wrong checksum are dropped.
    ASSERT_EQ(connector.StartThread(0), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));
    const WORD station = connector.GetLocalPort();
    SimDatagram settings{0, FC_PACKET_TYPE_SETTINGS_DATA, sim.SettingsReply(0), true};
    sim.Send(settings, station);
    const std::string identity = netcncsim::BuildIdentityText(sim.Identity());
    SimDatagram profile{0, FC_PACKET_TYPE_PROFILE, std::vector<BYTE>(identity.begin(), identity.end()), true};
    profile.payload.push_back(0);
    sim.Send(profile, station);
    settings.badCrc = false;
    sim.Send(settings, station); // the intact reply is taken
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) == 1; }));
    Settle();
    EXPECT_EQ(connector.GetDeviceCount(), 0);
    EXPECT_EQ(connector.GetSettingsCount(), 1);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 1);
    connector.Stop();
    sink.Clear();
    connector.SetNotifyWindow(&sink, UM_CNC_NOTIFY); // Stop forgets the window

    // Connect mode: a stranger's settings reply, and a probe answer that names the target from elsewhere.
    SimController stranger{NamedController(0xA1, "impostor")};
    stranger.SetSettings(0, PatternSettings(77));
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) == 1; }));
    stranger.Send({0, FC_PACKET_TYPE_SETTINGS_DATA, stranger.SettingsReply(0), false},
                  connector.GetLocalPort());
    stranger.SendText(FC_PACKET_TYPE_PROBE_ACK, netcncsim::BuildIdentityText(stranger.Identity()),
                      connector.GetLocalPort());
    ASSERT_TRUE(WaitFor([&] {
        CNC_PROFILE p;
        return connector.GetDeviceInfo(0xA1, &p) && std::string(p.name) == "impostor";
    }));
    Settle();
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 1) << "settings only from the target";
    CNC_CONFIG_ENTRY entry;
    ASSERT_EQ(connector.GetDeviceConfig(0xA1, &entry), 1);
    const tagNETDEVICESETTINGS expected = PatternSettings(3);
    EXPECT_EQ(std::memcmp(&entry.settings, &expected, sizeof expected), 0);
    connector.SendPause(FALSE);
    ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PAUSE) == 1; }))
        << "commands still go to the target";
    EXPECT_EQ(stranger.Received(FC_PACKET_TYPE_PAUSE), 0);

    // An error text reaches the window once although both paths see it.
    sim.SendText(FC_PACKET_TYPE_ERR, "-7, FAILED: test");
    sim.SendText(FC_PACKET_TYPE_ERR, "3, only a note");
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_ERROR) > 0; }));
    Settle();
    EXPECT_EQ(sink.Count(CNC_NOTIFY_ERROR), 1);
}

TEST_F(ConnectorLink, AListWithAMissingBlockIsNotPublished) {
    std::vector<SimFile> drive;
    for (int i = 0; i < 200; ++i)
        drive.push_back({"f" + std::to_string(i) + ".dat", 1, static_cast<DWORD>(i)});
    sim.SetFiles(drive);
    ConnectToSim();
    sim.SkipBlocks({1});
    connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_BULK_FAILED) > 0; }));
    EXPECT_EQ(sink.Count(CNC_NOTIFY_FILE_LIST), 0);
    int count = -1;
    EXPECT_EQ(connector.GetFileList(&count, nullptr, nullptr), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(connector.IsBulkActive(), 0);

    sim.SkipBlocks({});
    connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) > 0; }));
    CNC_FILE_ENTRY* list = connector.GetFileList(&count, nullptr, nullptr);
    EXPECT_EQ(count, 200);
    CNetCNConnector::FreeFileList(list);
}

// A list answer that is not whole in every way it can fail: its first block lost (the rest alone once
// made a short list that was published as whole), a block in the middle lost, a block overtaken by the
// ones after it, and the last block late, after the receive time-out. None is published; each ends with
// one failure notice and an outcome that says where it stopped, and the entries it brought before that.
TEST_F(ConnectorLink, AListAnswerThatIsNotWholeIsNeverPublished) {
    std::vector<SimFile> drive;
    for (int i = 0; i < 200; ++i)
        drive.push_back({"f" + std::to_string(i) + ".dat", 1, static_cast<DWORD>(i)});
    sim.SetFiles(drive);
    ConnectToSim();
    // A whole list first: the failures below must leave it published as it is.
    connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) == 1; }));
    const size_t blocks = sim.LastBulkAnswer().size();
    ASSERT_GE(blocks, 3u);
    const int last = static_cast<int>(blocks) - 1;
    struct Case {
        const char* name;
        std::set<int> skip, hold;
        bool releaseAfterTimeout;
        int result, blocksTaken;
    } cases[] = {
        {"first block lost", {0}, {}, false, CNC_BULK_BLOCK_LOST, 0},
        {"middle block lost", {1}, {}, false, CNC_BULK_BLOCK_LOST, 1},
        {"block overtaken", {}, {1}, false, CNC_BULK_BLOCK_LOST, 1},
        {"last block late", {}, {last}, true, CNC_BULK_ANSWER_STOPPED, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SkipBlocks(c.skip);
        sim.HoldBlocks(c.hold);
        const int failures = sink.Count(CNC_NOTIFY_BULK_FAILED);
        const size_t acksBefore = sim.BlockAcks().size();
        ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_SENT);
        const DWORD id = connector.GetBulkRequestId();
        ASSERT_TRUE(WaitFor([&] { return sim.LastBulkRequestId() == id; }));
        if (!c.hold.empty()) {
            ASSERT_TRUE(WaitFor([&] { return sim.HeldBlocks() == c.hold.size(); }));
            if (c.releaseAfterTimeout) {
                // The blocks before it arrive, then nothing for longer than the receive time-out.
                ASSERT_TRUE(WaitFor([&] { return sim.BlockAcks().size() == acksBefore + last; }));
                clock.Advance(kCncBulkTimeoutMs + 1);
                ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_BULK_FAILED) > failures; }));
            } else {
                Settle();
            }
            sim.ReleaseHeldBlocks();
        }
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_BULK_FAILED) > failures; }));
        Settle();
        EXPECT_EQ(sink.Count(CNC_NOTIFY_BULK_FAILED), failures + 1)
            << "one notice, the late block ends nothing";
        EXPECT_EQ(sink.Count(CNC_NOTIFY_FILE_LIST), 1);
        EXPECT_EQ(connector.IsBulkActive(), 0);
        CNC_BULK_OUTCOME outcome{};
        ASSERT_EQ(connector.GetBulkOutcome(&outcome), 1);
        EXPECT_EQ(outcome.requestId, id);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.blocks, c.blocksTaken);
        int partial = -1;
        CNetCNConnector::FreeFileList(connector.GetPartialFileList(&partial));
        EXPECT_EQ(partial, outcome.entries);
        EXPECT_EQ(partial > 0, c.blocksTaken > 0);
        int count = -1;
        CNetCNConnector::FreeFileList(connector.GetFileList(&count, nullptr, nullptr));
        EXPECT_EQ(count, 200) << "the whole list published before stays";
    }
}

// One bulk request at a time: a second one is refused while the first runs (a delete asked during a list
// once replaced it, and the delete's one short block ended the list empty). A block that carries another
// request's identifier neither ends nor feeds the running request; requests within one tick get identifiers
// of their own; a busy controller and a stopped link refuse with their reasons; an unanswered request ends
// with a notice.
TEST_F(ConnectorLink, ABlockEndsOnlyTheRequestItAnswers) {
    sim.SetFiles({{"keep.dat", 10, 1}, {"job.dat", 20, 2}});
    EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_REFUSED_NO_LINK);
    ConnectToSim();
    sim.Mute(FC_PACKET_TYPE_BLOCK_GET);
    sim.ClearCounts();
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_SENT);
    const DWORD id = connector.GetBulkRequestId();
    EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', "job.dat", FALSE),
              CNC_BULK_REFUSED_PENDING);
    EXPECT_EQ(connector.GetBulkRequestId(), id);
    ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_BLOCK_GET) == 1; }));
    EXPECT_EQ(sim.LastBulkText(), "S,*.*");

    // A delete's answer of another request, and a list block of another request, both flagged last.
    const size_t acks = sim.BlockAcks().size();
    for (DWORD other : {id + 1, id - 1}) {
        SimDatagram block;
        block.type = FC_PACKET_TYPE_BLOCK_DATA;
        block.seq = static_cast<WORD>(700 + other - id);
        const CNC_BLOCK_DATA_HEAD head{CNC_BLOCK_FLAG_FIRST | CNC_BLOCK_FLAG_LAST, other};
        block.payload.resize(sizeof head);
        std::memcpy(block.payload.data(), &head, sizeof head);
        const std::string text = "|[F]1:1:stranger.dat|[L]1:1:1";
        block.payload.insert(block.payload.end(), text.begin(), text.end() + 1);
        sim.Send(block);
    }
    ASSERT_TRUE(WaitFor([&] { return sim.BlockAcks().size() == acks + 2; })) << "acknowledged all the same";
    Settle();
    EXPECT_EQ(connector.IsBulkActive(), 1);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_FILE_LIST) + sink.Count(CNC_NOTIFY_FILE_DELETED), 0);

    // The resend is answered: the list is the controller's, whole.
    sim.Mute(FC_PACKET_TYPE_BLOCK_GET, false);
    ASSERT_TRUE(StepUntil(FC_PACKET_TYPE_BLOCK_GET, 2, kCncBulkTimeoutMs + 1));
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) == 1; }));
    CNC_BULK_OUTCOME outcome{};
    ASSERT_EQ(connector.GetBulkOutcome(&outcome), 1);
    EXPECT_EQ(outcome.requestId, id);
    EXPECT_EQ(outcome.result, CNC_BULK_WHOLE);
    int count = -1;
    CNC_FILE_ENTRY* list = connector.GetFileList(&count, nullptr, nullptr);
    EXPECT_EQ(count, 2);
    for (CNC_FILE_ENTRY* entry = list; entry != nullptr; entry = entry->next)
        EXPECT_NE(std::string(entry->name), "stranger.dat");
    CNetCNConnector::FreeFileList(list);

    // Within one tick: a delete, then a list as soon as it ended; each has its own identifier.
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', "job.dat", FALSE), CNC_BULK_SENT);
    const DWORD deleteId = connector.GetBulkRequestId();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_DELETED) == 1; }));
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_SENT);
    const DWORD listId = connector.GetBulkRequestId();
    EXPECT_NE(listId, deleteId);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) == 2; }));
    list = connector.GetFileList(&count, nullptr, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(list->name), "keep.dat");
    CNetCNConnector::FreeFileList(list);
    // A third within the same tick takes neither of theirs (a late block of the delete would end it).
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_SENT);
    EXPECT_NE(connector.GetBulkRequestId(), deleteId);
    EXPECT_NE(connector.GetBulkRequestId(), listId);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_FILE_LIST) == 3; }));

    // A controller running a job: refused with that reason, nothing sent.
    ControllerIdentity busy = sim.Identity();
    busy.status |= CNC_STATUS_WORKING;
    sim.SetIdentity(0, busy);
    const std::string text = netcncsim::BuildIdentityText(busy);
    connector.UpdateDeviceFromText(text.c_str(), static_cast<int>(text.size() + 1), FALSE);
    const int requests = sim.Received(FC_PACKET_TYPE_BLOCK_GET);
    EXPECT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_REFUSED_BUSY);
    busy.status &= ~CNC_STATUS_WORKING;
    sim.SetIdentity(0, busy);
    const std::string idle = netcncsim::BuildIdentityText(busy);
    connector.UpdateDeviceFromText(idle.c_str(), static_cast<int>(idle.size() + 1), FALSE);

    // Unanswered through all its resends: ended, and told.
    sim.Mute(FC_PACKET_TYPE_BLOCK_GET);
    const int failures = sink.Count(CNC_NOTIFY_BULK_FAILED);
    ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_DELETE, 'S', "keep.dat", FALSE), CNC_BULK_SENT);
    ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_BLOCK_GET) == requests + 1; }));
    ASSERT_TRUE(StepUntil(FC_PACKET_TYPE_BLOCK_GET, requests + 1 + kCncBulkRetries, kCncBulkTimeoutMs + 1));
    clock.Advance(kCncBulkTimeoutMs + 1);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_BULK_FAILED) > failures; }));
    ASSERT_EQ(connector.GetBulkOutcome(&outcome), 1);
    EXPECT_EQ(outcome.kind, BLOCK_TYPE_FILE_DELETE);
    EXPECT_EQ(outcome.result, CNC_BULK_NO_ANSWER);
    EXPECT_EQ(connector.IsBulkActive(), 0);
    ASSERT_EQ(sim.Files().size(), 1u) << "nothing deleted";
}

// A pause, a resume and a cancel each end once with an outcome that names them: refused with nothing sent
// while no link runs, after their last resend unanswered, answered, or with the link. The same command
// again while one waits goes as that one.
TEST_F(ConnectorLink, APauseResumeOrCancelEndsOnceAnsweredOrNot) {
    struct Case {
        WORD type;
        std::function<int(CNetCNConnector&)> send;
    };
    const std::vector<Case> cases = {
        {FC_PACKET_TYPE_PAUSE, [](CNetCNConnector& c) { return c.SendPause(FALSE); }},
        {FC_PACKET_TYPE_RESUME, [](CNetCNConnector& c) { return c.SendResume(FALSE); }},
        {FC_PACKET_TYPE_CANCEL, [](CNetCNConnector& c) { return c.SendCancel(FALSE); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.send(connector), CNC_COMMAND_REFUSED_NO_LINK) << c.type << ": nothing would end it";
        EXPECT_EQ(connector.GetCommandId(c.type), 0u);
    }
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_PAUSE) + sim.Received(FC_PACKET_TYPE_CANCEL), 0) << "none went";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sink.Clear();
        sim.ClearCounts();
        sim.Mute(c.type);
        ASSERT_EQ(c.send(connector), CNC_COMMAND_SENT);
        const DWORD id = connector.GetCommandId(c.type);
        EXPECT_NE(id, 0u);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(c.type) == 1; }));
        ASSERT_TRUE(StepUntil(c.type, 2, kCncCommandRetryMs + 1));
        EXPECT_EQ(c.send(connector), CNC_COMMAND_SENT) << "joins the one waiting";
        EXPECT_EQ(connector.GetCommandId(c.type), id);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(c.type) == 3; }));
        ASSERT_TRUE(StepUntil(c.type, 3 + kCncCommandRetries, kCncCommandRetryMs + 1));
        Settle();
        EXPECT_EQ(sink.Count(CNC_NOTIFY_COMMAND_ENDED), 0) << "its last resend has its interval too";
        clock.Advance(kCncCommandRetryMs + 1);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_COMMAND_ENDED) == 1; }));
        CNC_BULK_OUTCOME outcome{};
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, id);
        EXPECT_EQ(outcome.kind, c.type);
        EXPECT_EQ(outcome.result, CNC_COMMAND_NO_ANSWER);
        for (int i = 0; i < 3; ++i) {
            clock.Advance(kCncCommandRetryMs + 1);
            Settle();
        }
        EXPECT_EQ(sink.Count(CNC_NOTIFY_COMMAND_ENDED), 1) << "told once";
        EXPECT_EQ(sim.Received(c.type), 3 + kCncCommandRetries);

        sim.Mute(c.type, false);
        ASSERT_EQ(c.send(connector), CNC_COMMAND_SENT);
        EXPECT_NE(connector.GetCommandId(c.type), id);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_COMMAND_ENDED) == 2; }));
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, connector.GetCommandId(c.type));
        EXPECT_EQ(outcome.result, CNC_COMMAND_ANSWERED);
    }

    for (const Case& c : cases) {
        sim.Mute(c.type);
        ASSERT_EQ(c.send(connector), CNC_COMMAND_SENT);
    }
    connector.Stop();
    for (const Case& c : cases) {
        CNC_BULK_OUTCOME outcome{};
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, connector.GetCommandId(c.type));
        EXPECT_EQ(outcome.result, CNC_COMMAND_LINK_ENDED) << c.type;
    }
}

// A start text and a settings record each wait for their answer, one at a time: a second one while the
// first waits is refused and the first is the one resent; each ends once, answered or after its last
// resend went unanswered, with a notice and an outcome that names it.
TEST_F(ConnectorLink, AStartOrASettingsRecordEndsOnceAnsweredOrNotAndASecondWaitsForIt) {
    CNC_CONFIG_ENTRY first{}, second{};
    first.settings = PatternSettings(21);
    second.settings = PatternSettings(42);
    struct Case {
        WORD type;
        std::function<int(CNetCNConnector&, bool)> send; // the first or the second command
        std::function<bool()> carriesFirst;              // what the controller got last is the first
    };
    const std::vector<Case> cases = {
        {FC_PACKET_TYPE_START,
         [](CNetCNConnector& c, bool one) {
             return one ? c.SendCommandString("1 first.dat", 11, FALSE)
                        : c.SendCommandString("2 b.dat", 7, FALSE);
         },
         [&] { return sim.LastCommandString() == "1 first.dat"; }},
        {FC_PACKET_TYPE_SETTINGS,
         [&](CNetCNConnector& c, bool one) { return c.SendDeviceConfig(one ? &first : &second); },
         [&] {
             const std::vector<BYTE> record = sim.LastSettingsRecord();
             return record.size() == sizeof(CNC_SETTINGS_PAYLOAD) &&
                    std::memcmp(record.data() + 10, &first.settings, sizeof first.settings) == 0;
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.send(connector, true), CNC_COMMAND_REFUSED_NO_LINK) << c.type << ": nothing would end it";
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sink.Clear();
        sim.ClearCounts();
        sim.Mute(c.type);
        ASSERT_EQ(c.send(connector, true), CNC_COMMAND_SENT);
        const DWORD id = connector.GetCommandId(c.type);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(c.send(connector, false), CNC_COMMAND_REFUSED_PENDING);
        EXPECT_EQ(connector.GetCommandId(c.type), id);
        ASSERT_TRUE(WaitFor([&] { return sim.Received(c.type) == 1; }));
        ASSERT_TRUE(StepUntil(c.type, 1 + kCncCommandRetries, kCncCommandRetryMs + 1));
        EXPECT_TRUE(c.carriesFirst()) << "the resends carry the first, not the refused second";
        Settle();
        EXPECT_EQ(sink.Count(CNC_NOTIFY_COMMAND_ENDED), 0) << "its last resend has its interval too";

        clock.Advance(kCncCommandRetryMs + 1);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_COMMAND_ENDED) == 1; }));
        CNC_BULK_OUTCOME outcome{};
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, id);
        EXPECT_EQ(outcome.kind, c.type);
        EXPECT_EQ(outcome.result, CNC_COMMAND_NO_ANSWER);
        for (int i = 0; i < 3; ++i) {
            clock.Advance(kCncCommandRetryMs + 1);
            Settle();
        }
        EXPECT_EQ(sink.Count(CNC_NOTIFY_COMMAND_ENDED), 1) << "told once";
        EXPECT_EQ(sim.Received(c.type), 1 + kCncCommandRetries);

        // The next one goes out and is answered.
        sim.Mute(c.type, false);
        ASSERT_EQ(c.send(connector, false), CNC_COMMAND_SENT);
        EXPECT_NE(connector.GetCommandId(c.type), id);
        ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_COMMAND_ENDED) == 2; }));
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, connector.GetCommandId(c.type));
        EXPECT_EQ(outcome.result, CNC_COMMAND_ANSWERED);
        EXPECT_FALSE(c.carriesFirst());
    }

    // Commands still waiting when the link ends end with it.
    for (const Case& c : cases) {
        sim.Mute(c.type);
        ASSERT_EQ(c.send(connector, true), CNC_COMMAND_SENT);
    }
    connector.Stop();
    for (const Case& c : cases) {
        CNC_BULK_OUTCOME outcome{};
        ASSERT_EQ(connector.GetCommandOutcome(c.type, &outcome), 1);
        EXPECT_EQ(outcome.requestId, connector.GetCommandId(c.type));
        EXPECT_EQ(outcome.result, CNC_COMMAND_LINK_ENDED) << c.type;
    }
}

TEST_F(ConnectorLink, ATargetWithoutAddressGetsNoBroadcastCommands) {
    CNC_PROFILE target = sim.Target();
    target.ip = 0;
    ASSERT_EQ(connector.Connect(&target), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));
    Settle();
    connector.SendPause(FALSE);
    ASSERT_EQ(connector.SendCommandString("1 a.dat", 7, FALSE), 1);
    connector.SendKey(3, FALSE);
    CNC_CONFIG_ENTRY entry{};
    connector.SendDeviceConfig(&entry);
    clock.Advance(kCncProbePeriodMs + 1);
    ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PROBE) > 0; }))
        << "a probe may be broadcast";
    Settle();
    for (WORD type : std::vector<WORD>{FC_PACKET_TYPE_PAUSE, FC_PACKET_TYPE_START, FC_PACKET_TYPE_VKEY,
                                       FC_PACKET_TYPE_SETTINGS, FC_PACKET_TYPE_INIT})
        EXPECT_EQ(sim.Received(type), 0) << type;
    EXPECT_EQ(connector.GetDeviceState(), -1);
}

TEST_F(ConnectorLink, DataBlocksTravelBothWays) {
    ConnectToSim();
    const BYTE record[16] = {2, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(connector.SendData(1, 1, record, sizeof record), 32);
    BYTE received[64] = {};
    DWORD type = 0, parameter = 0, address = 0;
    WORD port = 0;
    int n = 0;
    ASSERT_TRUE(WaitFor([&] {
        n = FCQ_UL_Receive(sim.Session(), received, sizeof received, &type, &parameter, &address, &port);
        return n > 0;
    }));
    EXPECT_EQ(n, 16);
    EXPECT_EQ(std::memcmp(received, record, sizeof record), 0);
    EXPECT_EQ(connector.SendData(1, 1, record, kCncSendDataMax + 1), 0) << "one data packet at most";

    const BYTE reply[32] = {4, 1};
    ASSERT_EQ(FCQ_SendBlocks(sim.Session(), 1, 1, reply, sizeof reply), 32);
    ASSERT_TRUE(WaitFor([&] { return connector.HasReceivedData() > 0; }));
    EXPECT_EQ(connector.ReceiveData(&type, &parameter, received, sizeof received), 32);
    EXPECT_EQ(std::memcmp(received, reply, sizeof reply), 0);
}

// A folder of its own below the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = qdtest::TempPath("netcnconnector-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder below " + qdtest::TempPath(""));
        path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

std::vector<BYTE> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A local job file of `size` bytes of a pattern, and the controller's file store attached to its session.
struct Upload {
    Upload(SimController& controller, size_t size) : store(folder.path + "/store/"), sim(controller) {
        store.Attach(sim.Session());
        content.resize(size);
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<BYTE>(i % 251);
        std::ofstream(local, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    ~Upload() { store.Detach(sim.Session()); }
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;

    TempFolder folder;
    netcncsim::FileStore store;
    const std::string local = folder.path + "/job.dat";
    std::vector<BYTE> content;
    SimController& sim;
};

TEST_F(ConnectorLink, FirmwareIsReadBackIntoItsFile) {
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path); // the read-back file lands in the current folder
    std::vector<BYTE> image(2500);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<BYTE>(i * 13);
    sim.SetFirmware(image);
    ConnectToSim();
    connector.SendBulkRequest(BLOCK_TYPE_FILE_FW, 0, nullptr, FALSE);
    const bool done = WaitFor([&] { return sink.Count(CNC_NOTIFY_FIRMWARE_DONE) > 0; });
    std::filesystem::current_path(before);
    ASSERT_TRUE(done);
    EXPECT_EQ(ReadAll(folder.path + "/test_fw.fw"), image);
    // The last acknowledgement may still be on its way to the controller when the notice comes.
    EXPECT_TRUE(WaitFor([&] { return sim.BlockAcks().size() == 3u; })) << "each block is acknowledged";
}

TEST_F(ConnectorLink, AFileIsSentToTheControllersDrive) {
    Upload upload(sim, 5000);
    ConnectToSim();
    EXPECT_EQ(connector.SendFile((upload.folder.path + "/missing.dat|S:job.dat").c_str(), FC_FILE_OP_PUT), 0);
    ASSERT_EQ(connector.SendFile((upload.local + "|S:job.dat").c_str(), FC_FILE_OP_PUT), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetFileState() == -1; }));
    EXPECT_EQ(connector.GetFileResult(), 0);
    EXPECT_EQ(ReadAll(upload.store.PathOf('S', "job.dat")), upload.content);
    EXPECT_GE(sink.Count(CNC_NOTIFY_FILE_CLOSED), 1);
}

// The network thread waits for the controller's answer in its receive. A packet the controller never
// got is not sent again while the clock stands; once the packet time-out has passed it is, and the
// upload goes on to the end: at its open and in the middle of its blocks.
TEST_F(ConnectorLink, APacketLostInAnUploadIsSentAgainAfterThePacketTimeOut) {
    Upload upload(sim, 2u << 20);
    ConnectToSim();
    sim.HoldData(true);
    ASSERT_EQ(connector.SendFile((upload.local + "|S:job.dat").c_str(), FC_FILE_OP_PUT), 1);
    ASSERT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_FILE_OPEN) == 1; }));
    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_FILE_OPEN), 1) << "nothing is resent before the time-out";
    sim.HoldData(false);
    ASSERT_TRUE(StepUntil(FC_PACKET_FILE_OPEN, 2, FC_PACKET_TIMEOUT_START_MS + 1));

    ASSERT_TRUE(WaitFor([&] { return connector.GetFileBytesDone() > 8192; }));
    sim.HoldData(true); // from here the block in flight is dropped, and the upload stalls
    Settle();
    const int sent = sim.Received(FC_PACKET_FILE_DATA);
    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_FILE_DATA), sent) << "nothing is resent before the time-out";
    EXPECT_NE(connector.GetFileState(), -1) << "the upload waits for the dropped block";
    sim.HoldData(false);
    // Small steps: the packet time-out follows the round trips measured so far.
    ASSERT_TRUE(WaitFor(
        [&] {
            clock.Advance(10);
            return connector.GetFileState() == -1;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(connector.GetFileResult(), 0);
    EXPECT_GT(sim.Received(FC_PACKET_FILE_DATA), 2048) << "2048 blocks, the dropped one twice";
    EXPECT_EQ(ReadAll(upload.store.PathOf('S', "job.dat")), upload.content);
}

TEST_F(ConnectorLink, SettingsTextsAndProfileChangesInDiscoveryMode) {
    ASSERT_EQ(connector.StartThread(0), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetLocalPort() != 0; }));
    Settle();
    CNC_NET_CONFIG config{};
    std::snprintf(config.name, sizeof config.name, "%s", "renamed");
    config.xid = sim.Identity().xid;
    config.dhcp = 0;
    config.ip = netcncsim::kLoopback;
    config.tProtect = config.noForce = config.loForce = config.hiForce = CNC_SIZE_NOT_GIVEN;
    config.xMax = config.zMax = CNC_SIZE_NOT_GIVEN;
    ASSERT_EQ(connector.SendNetConfig(&config, FALSE), 1);
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_CONFIG_ACK) == 1; }));
    EXPECT_EQ(sim.Identity().name, "renamed");
    CNC_PROFILE profile;
    ASSERT_EQ(connector.GetDeviceInfo(config.xid, &profile), 1);
    EXPECT_STREQ(profile.name, "renamed");
    config.xid = 0;
    EXPECT_EQ(connector.SendNetConfig(&config, FALSE), 0) << "no controller named";

    // A profile change lists the controller and puts the next cycle off by a whole period.
    ControllerIdentity other = NamedController(0xD4, "changed");
    sim.SendText(FC_PACKET_TYPE_PROFILE, netcncsim::BuildIdentityText(other), connector.GetLocalPort());
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceInfo(0xD4, &profile) == 1; }));
    clock.Advance(kCncProbePeriodMs);
    Settle();
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_PROBE), 0);
    clock.Advance(1);
    EXPECT_TRUE(WaitFor([&] { return sim.Received(FC_PACKET_TYPE_PROBE) == 1; }));
}

// A stranger on another port forges the packets that belong to the session while an upload runs (the
// controller holds the upload where it is meanwhile). None of them may end the upload, re-describe the
// target, reach the window or make the station answer its controller; the file then arrives whole.
TEST_F(ConnectorLink, SessionPacketsFromAStrangerLeaveTheUploadRunning) {
    Upload upload(sim, 60000);
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    sim.HoldSession(true);
    ASSERT_EQ(connector.SendFile((upload.local + "|S:job.dat").c_str(), FC_FILE_OP_PUT), 1);
    ASSERT_GT(connector.GetFileState(), 0);

    SimController stranger{NamedController(0xE5, "stranger")};
    ASSERT_TRUE(stranger.Ok());
    const auto bytes = [](const std::string& text) {
        std::vector<BYTE> payload(text.begin(), text.end());
        payload.push_back(0);
        return payload;
    };
    const std::vector<BYTE> identity = bytes(netcncsim::BuildIdentityText(stranger.Identity()));
    const struct {
        const char* what;
        WORD type;
        std::vector<BYTE> payload;
        WORD answer; // what the station would send its controller, 0 for none
    } cases[] = {
        {"ERR that cancels the file", FC_PACKET_TYPE_ERR, bytes("-22, forged"), 0},
        {"ERR with a negative code", FC_PACKET_TYPE_ERR, bytes("-7, FAILED: forged"), 0},
        {"empty BYE_ACK", FC_PACKET_TYPE_BYE_ACK, {}, 0},
        {"BYE_ACK with an identity", FC_PACKET_TYPE_BYE_ACK, identity, 0},
        {"INIT_ACK with an identity", FC_PACKET_TYPE_INIT_ACK, identity, FC_PACKET_TYPE_SETTINGS_GET},
        {"BYE", FC_PACKET_TYPE_BYE, {}, FC_PACKET_TYPE_BYE_ACK},
        {"BYE_ACK2", FC_PACKET_TYPE_BYE_ACK2, {}, 0},
        {"controller text", FC_PACKET_TYPE_TEXT, bytes("forged text"), 0},
        {"START", FC_PACKET_TYPE_START, bytes("1 forged.dat"), FC_PACKET_TYPE_START_ACK},
        {"PAUSE", FC_PACKET_TYPE_PAUSE, {}, FC_PACKET_TYPE_PAUSE_ACK},
        {"RESUME", FC_PACKET_TYPE_RESUME, {}, FC_PACKET_TYPE_RESUME_ACK},
        {"CANCEL", FC_PACKET_TYPE_CANCEL, {}, FC_PACKET_TYPE_CANCEL_ACK},
        {"BLOCK_GET", FC_PACKET_TYPE_BLOCK_GET, {1, 0, 1, 0, 0, 0, 0}, FC_PACKET_TYPE_BLOCK_GET_ACK},
    };
    const int settingsAsked = sim.Received(FC_PACKET_TYPE_SETTINGS_GET);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stranger.Send({0, c.type, c.payload, false}, connector.GetLocalPort());
        Settle();
        EXPECT_GT(connector.GetFileState(), 0) << "the upload still runs";
        EXPECT_EQ(connector.GetDeviceState(), FC_STATE_CONNECTED);
        EXPECT_EQ(connector.GetCurrentXID(), 0xA1u);
        EXPECT_EQ(sink.Count(CNC_NOTIFY_ERROR), 0);
        EXPECT_EQ(sink.Count(CNC_NOTIFY_TEXT), 0);
        EXPECT_EQ(sink.Count(CNC_NOTIFY_CLOSED), 0);
        if (c.answer != 0) {
            EXPECT_EQ(sim.Received(c.answer), c.answer == FC_PACKET_TYPE_SETTINGS_GET ? settingsAsked : 0);
        }
    }

    // The controller takes the upload up again; the stalled packet is resent and the rest follows.
    sim.HoldSession(false);
    for (int step = 0; step < 100 && connector.GetFileState() > 0; ++step) {
        clock.Advance(300);
        WaitFor([&] { return connector.GetFileState() <= 0; }, std::chrono::seconds(1));
    }
    ASSERT_EQ(connector.GetFileState(), -1);
    EXPECT_EQ(connector.GetFileResult(), 0);
    EXPECT_EQ(ReadAll(upload.store.PathOf('S', "job.dat")), upload.content) << "byte for byte";

    // The controller's own text still reaches the window.
    sim.SendText(FC_PACKET_TYPE_TEXT, "from the controller");
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_TEXT) == 1; }));
    EXPECT_EQ(sink.texts[0], "from the controller");
}

// A list block that answers no running request (a late block of an ended list, a block of another
// request while a list runs) is acknowledged and dropped: no cancel goes out and the upload under way
// runs to its end, byte for byte.
TEST_F(ConnectorLink, AStrayListBlockLeavesTheUploadRunning) {
    Upload upload(sim, 60000);
    ConnectToSim();
    ASSERT_TRUE(WaitFor([&] { return sink.Count(CNC_NOTIFY_SETTINGS) > 0; }));
    sim.HoldSession(true);
    ASSERT_EQ(connector.SendFile((upload.local + "|S:job.dat").c_str(), FC_FILE_OP_PUT), 1);
    ASSERT_GT(connector.GetFileState(), 0);
    sim.ClearCounts();

    const auto strayBlock = [&](DWORD id, WORD seq) {
        SimDatagram block;
        block.type = FC_PACKET_TYPE_BLOCK_DATA;
        block.seq = seq;
        const CNC_BLOCK_DATA_HEAD head{CNC_BLOCK_FLAG_FIRST | CNC_BLOCK_FLAG_LAST, id};
        block.payload.resize(sizeof head);
        std::memcpy(block.payload.data(), &head, sizeof head);
        const std::string text = "|[F]1:1:stale.dat|[L]1:1:1";
        block.payload.insert(block.payload.end(), text.begin(), text.end() + 1);
        return block;
    };
    struct Case {
        const char* what;
        bool listRunning;
    } cases[] = {{"no request runs", false}, {"a list of another identifier runs", true}};
    WORD seq = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD id = 0x1234;
        if (c.listRunning) {
            sim.Mute(FC_PACKET_TYPE_BLOCK_GET);
            ASSERT_EQ(connector.SendBulkRequest(BLOCK_TYPE_FILE_LIST, 'S', nullptr, FALSE), CNC_BULK_SENT);
            id = connector.GetBulkRequestId() + 7;
        }
        const size_t acks = sim.BlockAcks().size();
        sim.Send(strayBlock(id, seq++));
        ASSERT_TRUE(WaitFor([&] { return sim.BlockAcks().size() == acks + 1; })) << "acknowledged";
        Settle();
        EXPECT_EQ(sim.Received(FC_PACKET_TYPE_CANCEL), 0);
        EXPECT_GT(connector.GetFileState(), 0) << "the upload still runs";
        EXPECT_EQ(connector.IsBulkActive(), c.listRunning ? 1 : 0);
        EXPECT_EQ(sink.Count(CNC_NOTIFY_FILE_LIST), 0);
    }

    sim.HoldSession(false);
    for (int step = 0; step < 100 && connector.GetFileState() > 0; ++step) {
        clock.Advance(300);
        WaitFor([&] { return connector.GetFileState() <= 0; }, std::chrono::seconds(1));
    }
    ASSERT_EQ(connector.GetFileState(), -1);
    EXPECT_EQ(connector.GetFileResult(), 0);
    EXPECT_EQ(ReadAll(upload.store.PathOf('S', "job.dat")), upload.content) << "byte for byte";
    EXPECT_EQ(sim.Received(FC_PACKET_TYPE_CANCEL), 0);
}

TEST_F(ConnectorLink, AStrangersErrorWhileConnectingIsDropped) {
    sim.HoldSession(true); // the controller has not answered INIT yet
    const CNC_PROFILE target = sim.Target();
    ASSERT_EQ(connector.Connect(&target), 1);
    ASSERT_TRUE(WaitFor([&] { return connector.GetDeviceState() == FC_STATE_CONNECTING; }));
    SimController stranger{NamedController(0xE5, "stranger")};
    stranger.SendText(FC_PACKET_TYPE_ERR, "-22, forged", connector.GetLocalPort());
    Settle();
    EXPECT_EQ(sink.Count(CNC_NOTIFY_ERROR), 0);
    EXPECT_EQ(connector.GetDeviceState(), FC_STATE_CONNECTING);
    sim.HoldSession(false);
    for (int step = 0; step < 20 && connector.GetDeviceState() != FC_STATE_CONNECTED; ++step) {
        clock.Advance(300); // INIT is sent again
        WaitFor([&] { return connector.GetDeviceState() == FC_STATE_CONNECTED; }, std::chrono::seconds(1));
    }
    EXPECT_EQ(connector.GetDeviceState(), FC_STATE_CONNECTED);
}

TEST(ConnectorFailure, ASocketThatCannotBeOpenedIsReportedAsClosed) {
    NotifySink sink;
    CNetCNConnector connector;
    connector.SetNotifyWindow(&sink, UM_CNC_NOTIFY);
    // No descriptor left for the process: the lowest free one becomes the limit.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    ASSERT_EQ(connector.StartThread(0), 1);
    const bool ended = WaitFor([&] { return !connector.IsRunning(); });
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(ended);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_CLOSED), 1);
    connector.Stop();
}

// Processor time of the whole process over one second of real time, in ms.
double ProcessorMsOverASecond() {
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    getrusage(RUSAGE_SELF, &after);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
}

TEST(ConnectorIdle, TheNetworkThreadWaitsInsteadOfSpinning) {
    constexpr double kIdleLimitMs = 50; // of 1000: a thread that spun would use nearly all of it
    // Nobody answers: a bound socket that never reads.
    const SOCKET silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&local), &length), 0);

    CNetCNConnector connector;
    connector.SetControllerPort(ntohs(local.sin_port));
    connector.SetBroadcastAddress(netcncsim::kLoopback);
    ASSERT_EQ(connector.StartThread(0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double discovery = ProcessorMsOverASecond();
    EXPECT_LT(discovery, kIdleLimitMs) << "discovery mode";
    const auto stopStart = std::chrono::steady_clock::now();
    connector.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::milliseconds(500))
        << "Stop wakes the thread";

    CNC_PROFILE target{};
    target.ip = netcncsim::kLoopback;
    target.port = ntohs(local.sin_port);
    ASSERT_EQ(connector.Connect(&target), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double connecting = ProcessorMsOverASecond();
    EXPECT_LT(connecting, kIdleLimitMs) << "connect mode, session waiting for an answer";
    connector.Stop();
    closesocket(silent);
}

} // namespace
