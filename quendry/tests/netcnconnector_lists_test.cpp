// The connector's device and settings lists and the operations that work without a network thread.
#include "netcnconnector_sink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The status goes into CHKBIT as hexadecimal without a prefix, so 0x400 is written as CHKBIT[400],
// while the XID and the IP are decimal; 2130706433 is 127.0.0.1. STATE[3] is fixed here and is the
// value GetDeviceState is expected to return later.
std::string Identity(DWORD xid, const char* name, DWORD status = 0xC0) {
    char text[256];
    std::snprintf(text, sizeof text, "STATE[3]XID[%u]IP[2130706433]PORT[7878]NAME[%s]CHKBIT[%X]DRIVE[S]", xid,
                  name, status);
    return text;
}

// The length passed is size() + 1, so the terminating zero counts as part of the packet. The
// result is the connector's own: the XID it read from the text.
DWORD Update(CNetCNConnector& connector, const std::string& text, BOOL notify = TRUE) {
    return connector.UpdateDeviceFromText(text.c_str(), static_cast<int>(text.size() + 1), notify);
}

// A settings reply: XID, the size table, then blocks of the announced sizes filled with their index + 1.
std::vector<BYTE> SettingsReply(DWORD xid, std::vector<SHORT> sizes, int extra = 0) {
    // The head takes 6 bytes, the XID and a 16-bit block count, and the size table follows it
    // directly, two bytes for each block with the low byte first. A size of 148 is written as
    // 0x94, 0x00.
    std::vector<BYTE> payload(sizeof(CNC_SETTINGS_REPLY_HEAD));
    const CNC_SETTINGS_REPLY_HEAD head{xid, static_cast<SHORT>(sizes.size())};
    std::memcpy(payload.data(), &head, sizeof head);
    for (SHORT size : sizes) {
        payload.push_back(static_cast<BYTE>(size & 0xFF));
        payload.push_back(static_cast<BYTE>((size >> 8) & 0xFF));
    }
    // A negative size adds its table entry but no block bytes, because the inner loop does not run
    // for it.
    for (size_t i = 0; i < sizes.size(); ++i)
        for (SHORT n = 0; n < sizes[i]; ++n)
            payload.push_back(static_cast<BYTE>(i + 1));
    // A positive extra pads the end with 0xEE, a value no block index used here produces. A
    // negative extra cuts bytes off the end while the size table still announces them.
    for (int n = 0; n < extra; ++n)
        payload.push_back(0xEE);
    for (int n = 0; n < -extra && !payload.empty(); ++n)
        payload.pop_back();
    return payload;
}

// Members are destroyed in reverse order, so the connector goes first, while the window it posts
// to and the clock it reads still exist. Keep it declared last.
class ConnectorLists : public ::testing::Test {
protected:
    void SetUp() override { connector.SetNotifyWindow(&sink, UM_CNC_NOTIFY); }
    winport::FakeClock clock{5000};
    NotifySink sink;
    CNetCNConnector connector;
};

TEST_F(ConnectorLists, NewControllerIsListedOnceAndRefreshedInPlace) {
    EXPECT_EQ(Update(connector, Identity(11, "first")), 11u);
    EXPECT_EQ(Update(connector, Identity(22, "second")), 22u);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 2);
    // The rates are not part of the identity text. They are stored between the two updates so that
    // the checks below can tell a refresh in place from a replaced entry, which would lose them.
    connector.StoreDeviceRates(11, 100.0, 200.0);

    EXPECT_EQ(Update(connector, Identity(11, "renamed", 0x400)), 11u);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 2) << "a refresh posts nothing";
    ASSERT_EQ(connector.GetDeviceCount(), 2);
    CNC_PROFILE profile;
    // Index 0 still holds XID 11 under its new name, so the refresh moved nothing in the list.
    ASSERT_EQ(connector.GetDeviceAt(0, &profile), 1);
    EXPECT_STREQ(profile.name, "renamed");
    EXPECT_EQ(profile.sendRate, 100.0);
    EXPECT_EQ(profile.receiveRate, 200.0);
    // The caller gets a copy whose link is cleared, so it cannot be used to walk on into the
    // connector's list.
    EXPECT_EQ(profile.next, nullptr);
    // The refresh gave XID 11 the status 0x400, which reads as busy; XID 22 still has the default
    // 0xC0, which does not.
    EXPECT_EQ(connector.IsDeviceBusy(11), 1);
    EXPECT_EQ(connector.IsDeviceBusy(22), 0);
    EXPECT_EQ(connector.GetDeviceDrive(22), "S");
    EXPECT_EQ(connector.GetDeviceState(&profile), 3);
    // The stored name is "second", so this look-up succeeds only if the difference in case is
    // ignored.
    EXPECT_EQ(connector.FindDeviceByName("SECOND", &profile, TRUE), 1);
    EXPECT_EQ(profile.xid, 22u);

    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(connector.GetDeviceAt(2, &profile), 0);
    EXPECT_EQ(connector.GetDeviceInfo(33, &profile), 0);
    EXPECT_EQ(profile.xid, 0u) << "a failed look-up zeroes the output";
    EXPECT_EQ(Update(connector, Identity(33, "quiet"), FALSE), 33u);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 2);
}

TEST_F(ConnectorLists, SettingsRepliesAreStoredFromTheAnnouncedPlaces) {
    // The length is 6 for the head, 4 * 2 for the size table and 148 + 32 + 32 + 60 = 272 for the
    // blocks, 286 in all. The temporary vector lives until the end of the full expression, so its
    // data stays valid during the call.
    EXPECT_EQ(connector.StoreDeviceConfig(SettingsReply(7, {148, 32, 32, 60}).data(), 286, TRUE), 7u);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 1);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 1);
    CNC_CONFIG_ENTRY entry;
    ASSERT_EQ(connector.GetDeviceConfig(7, &entry), 1);
    // This points into entry itself, so after the second GetDeviceConfig below the same pointer
    // shows the new contents.
    const BYTE* record = reinterpret_cast<const BYTE*>(&entry.settings);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[147], 1);
    // The blocks lie end to end in the record: 0 to 147, 148 to 179, 180 to 211 and 212 to 271.
    // The checks look at the edges of these ranges.
    EXPECT_EQ(record[148], 2);
    EXPECT_EQ(record[212], 4);
    EXPECT_EQ(record[271], 4);

    // Other announced sizes: blocks are taken where the sizes place them, 148/32/32/60 bytes each.
    const std::vector<BYTE> other = SettingsReply(7, {150, 30, 32, 60});
    EXPECT_EQ(connector.StoreDeviceConfig(other.data(), static_cast<int>(other.size()), TRUE), 7u);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 1) << "a refresh is not a new entry";
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 2) << "every stored reply posts 19";
    ASSERT_EQ(connector.GetDeviceConfig(7, &entry), 1);
    // Only the first 148 bytes of the 150-byte block are kept; its last two do not spill into the
    // next range.
    EXPECT_EQ(record[147], 1);
    EXPECT_EQ(record[148], 2); // block 2 starts at 150 in the reply
    EXPECT_EQ(record[177], 2);
    EXPECT_EQ(record[178], 3); // the 30-byte block ends early: the 32-byte read runs into the next
    EXPECT_EQ(connector.GetSettingsCount(), 1);
}

TEST_F(ConnectorLists, SettingsRepliesWithBlocksOutsideThePacketAreRefused) {
    struct Case {
        const char* what;
        std::vector<BYTE> payload;
    };
    // Each payload breaks one rule. Cutting 540 bytes from a 600-byte block leaves the 60 that are
    // read, yet the announced size still counts. The negative size gets 64 spare bytes, so the
    // packet is long enough and the sign has to be what refuses it. Four sizes of 10 give 40 block
    // bytes, too few for the fixed read of 148.
    std::vector<Case> cases = {
        {"three blocks", SettingsReply(9, {148, 32, 32})},
        {"last block cut short", SettingsReply(9, {148, 32, 32, 60}, -1)},
        {"announced size beyond the end", SettingsReply(9, {148, 32, 32, 600}, -540)},
        {"negative size", SettingsReply(9, {148, -32, 32, 60}, 64)},
        {"small announced sizes, fixed read beyond the end", SettingsReply(9, {10, 10, 10, 10})},
        {"a seventh block beyond the end", SettingsReply(9, {148, 32, 32, 60, 1, 1, 1}, -1)},
        {"head only", std::vector<BYTE>(6, 0)},
    };
    // This packet has 26 bytes, but 32767 blocks would need a size table of 65534 bytes, so the
    // count has to be checked before the table is read.
    std::vector<BYTE> huge(sizeof(CNC_SETTINGS_REPLY_HEAD) + 20, 0);
    const CNC_SETTINGS_REPLY_HEAD head{9, 32767};
    std::memcpy(huge.data(), &head, sizeof head);
    cases.push_back({"huge block count", huge});
    for (const Case& c : cases) {
        EXPECT_EQ(connector.StoreDeviceConfig(c.payload.data(), static_cast<int>(c.payload.size()), TRUE),
                  0xFFFFFFFFu)
            << c.what;
    }
    // A refused reply must leave no trace: neither a partly filled entry nor a notice.
    EXPECT_EQ(connector.GetSettingsCount(), 0);
    EXPECT_EQ(sink.Count(CNC_NOTIFY_SETTINGS), 0);
}

TEST_F(ConnectorLists, SilentEntriesExpireAfterTheExpiryAge) {
    Update(connector, Identity(1, "old"));
    const std::vector<BYTE> reply = SettingsReply(1, {148, 32, 32, 60});
    connector.StoreDeviceConfig(reply.data(), static_cast<int>(reply.size()), FALSE);
    // The second controller is heard 6000 ms after the first, so at the moment the first one
    // expires the second is still 6000 ms short of it.
    clock.Advance(6000);
    Update(connector, Identity(2, "young"));
    sink.Clear();

    clock.Advance(kCncExpiryAgeMs - 6000);
    connector.ExpireDevices();
    EXPECT_EQ(connector.GetDeviceCount(), 2) << "exactly the expiry age is not yet too old";
    clock.Advance(1);
    connector.ExpireDevices();
    EXPECT_EQ(connector.GetDeviceCount(), 1);
    // The settings entry of XID 1 was stored at the same time as its profile and goes in the same
    // pass.
    EXPECT_EQ(connector.GetSettingsCount(), 0);
    // One notice covers both passes: the first removed nothing and posted nothing, and the second
    // posted once.
    EXPECT_EQ(sink.Count(CNC_NOTIFY_DEVICE_LIST), 1);
    CNC_PROFILE profile;
    EXPECT_EQ(connector.GetDeviceInfo(2, &profile), 1);
}

TEST_F(ConnectorLists, OperationsWithoutALinkReportIt) {
    EXPECT_EQ(connector.Connect(nullptr), -1);
    EXPECT_FALSE(connector.IsRunning());
    connector.Stop(); // never started: returns at once
    Update(connector, Identity(5, "kept"));
    connector.Stop();
    EXPECT_EQ(connector.GetDeviceCount(), 1) << "Stop on an idle connector leaves the lists";

    EXPECT_EQ(connector.Disconnect(), -1);
    EXPECT_EQ(connector.GetDeviceCount(), 0) << "Disconnect clears the lists first";
    const BYTE data[16] = {};
    EXPECT_EQ(connector.SendData(1, 1, data, sizeof data), -1);
    EXPECT_EQ(connector.HasReceivedData(), -1);
    EXPECT_EQ(connector.CanSendData(), -1);
    DWORD type, parameter;
    BYTE buffer[64];
    EXPECT_EQ(connector.ReceiveData(&type, &parameter, buffer, sizeof buffer), -1);
    EXPECT_EQ(connector.GetDeviceState(), -1);
    EXPECT_EQ(connector.GetFileState(), -1);
    // A file that cannot be sent gives 0 here, not the -1 that the calls around it return without
    // a link.
    EXPECT_EQ(connector.SendFile("/no/such/file.dat|S:x.dat", 2), 0);
    EXPECT_EQ(connector.GetFileList(nullptr, nullptr, nullptr), nullptr);
    // Starting from -1 shows that the call itself sets the count to 0, even though it returns no
    // list. The call above shows that a null count pointer is accepted too.
    int count = -1;
    EXPECT_EQ(connector.GetFileList(&count, nullptr, nullptr), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(connector.GetStatusRecord(buffer), 0);
}

TEST_F(ConnectorLists, OverlongCommandTextsAreRefused) {
    const std::string start(kCncCommandStringMax + 1, 'x');
    EXPECT_EQ(connector.SendCommandString(start.c_str(), static_cast<int>(start.size()), FALSE), 0);
    // A length of -1 makes the connector measure the text itself, and the limit holds for the
    // measured length as well.
    EXPECT_EQ(connector.SendCommandString(start.c_str(), -1, FALSE), 0);
    // The longest text is not refused for its length; without a link nothing could end it.
    EXPECT_EQ(connector.SendCommandString(start.c_str(), kCncCommandStringMax, FALSE),
              CNC_COMMAND_REFUSED_NO_LINK);
    const std::string notice(kCncTextPacketBytes, 'n');
    EXPECT_EQ(connector.SendCommandText(notice.c_str(), FALSE), 0);
    // Dropping one character gives kCncTextPacketBytes - 1, the longest notice accepted. Unlike
    // the command string above, it is reported as taken even without a link.
    EXPECT_EQ(connector.SendCommandText(notice.substr(1).c_str(), FALSE), 1);
}

TEST(ConnectorAddresses, DottedTextsAndAdapterBroadcasts) {
    EXPECT_EQ(ParseDottedAddress("192.168.1.20"), 0xC0A80114u);
    // A text without four parts yields 0, so 0 serves as the failure value and cannot be told from
    // 0.0.0.0.
    EXPECT_EQ(ParseDottedAddress("10.0.0"), 0u);
    EXPECT_EQ(ParseDottedAddress(""), 0u);

    const std::vector<winport::LocalAdapter> adapters = {
        {"eth0", {1, 2, 3, 4, 5, 6}, "192.168.1.20", "255.255.255.0"},
        {"lo", {}, "127.0.0.1", "255.0.0.0"},
        {"ppp0", {}, "10.1.2.3", "255.255.255.255"},
        {"none", {}, "0.0.0.0", "0.0.0.0"},
        {"wlan0", {}, "10.20.30.40", "255.255.0.0"},
    };
    winport::SetFakeAdapters(&adapters);
    CNetCNConnector connector;
    CStringArray addresses, broadcasts;
    EXPECT_EQ(connector.GetLocalAddresses(addresses, broadcasts), 2);
    // The real adapters are restored before the ASSERT below, which leaves the test on failure and
    // would otherwise carry the fake list into later tests.
    winport::SetFakeAdapters(nullptr);
    ASSERT_EQ(addresses.GetSize(), 2);
    EXPECT_EQ(addresses[0], "192.168.1.20");
    EXPECT_EQ(broadcasts[0], "192.168.1.255");
    EXPECT_EQ(addresses[1], "10.20.30.40");
    EXPECT_EQ(broadcasts[1], "10.20.255.255");
}

TEST(ConnectorAddresses, HostAddressesLeaveOutLoopback) {
    CStringArray addresses, second;
    // This reads the addresses of the machine running the test, so only relations that hold on any
    // host are checked, and the loop may run zero times.
    const int n = CNetCNConnector::GetHostAddresses(addresses, second);
    EXPECT_EQ(n, addresses.GetSize());
    EXPECT_EQ(second.GetSize(), 0);
    for (int i = 0; i < addresses.GetSize(); ++i)
        EXPECT_NE(addresses[i].Left(6), "127.0.");
}

} // namespace
