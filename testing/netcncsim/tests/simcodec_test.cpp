// Both ends of the wire: the station's framing and texts against the simulated controller's codec.
#include "simcodec.h"

#include "netcncdriver/cncprofile.h"
#include "netcncdriver/fcframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kStationPort = 50123;
constexpr WORD kControllerPort = FC_CONTROLLER_PORT;

// What the station sends: sealed in clear, then a whitened copy for the destination port.
std::vector<BYTE> StationDatagram(WORD seq, WORD type, const std::string& text, WORD destinationPort) {
    // The terminating zero travels as part of the payload, so a text of 13 characters gives 14
    // payload bytes.
    std::vector<BYTE> packet(FC_HEADER_SIZE + text.size() + 1);
    std::memcpy(packet.data() + FC_HEADER_SIZE, text.c_str(), text.size() + 1);
    EXPECT_EQ(FCQ_SealPacket(packet.data(), packet.size(), seq, type, static_cast<WORD>(text.size() + 1)),
              packet.size());
    // Whitening comes after sealing because the receiver works in reverse: it unwhitens first and
    // checks the seal on the clear bytes.
    std::vector<BYTE> wire = packet;
    FCQ_WhitenDatagram(destinationPort, wire.data(), wire.size());
    return wire;
}

// What the station does with a datagram it received on its own port; false when it is dropped.
bool StationReceive(std::vector<BYTE> datagram, WORD ownPort, FC_PACKET_HEADER& header, std::string& text) {
    // The same call whitens and unwhitens, in place. The datagram is a by-value copy, so the
    // caller's bytes stay as they were on the wire and can be used again.
    FCQ_WhitenDatagram(ownPort, datagram.data(), datagram.size());
    if (FCQ_CheckDatagram(datagram.data(), datagram.size()) != FCQ_DATAGRAM_OK)
        return false;
    std::memcpy(&header, datagram.data(), sizeof header);
    // The length counts the terminating zero, so the string ends with that zero as its last
    // character.
    text.assign(reinterpret_cast<const char*>(datagram.data()) + FC_HEADER_SIZE, header.len);
    return true;
}

TEST(SimCodec, StationFrameReachesTheController) {
    const std::vector<BYTE> wire = StationDatagram(0, 3, "XID[1]BEEP[3]", kControllerPort);
    netcncsim::Packet packet;
    ASSERT_TRUE(netcncsim::DecodeDatagram(wire.data(), wire.size(), kControllerPort, packet));
    EXPECT_EQ(packet.type, 3);
    // The explicit count of 14 takes in the literal's terminating zero; without it the expected
    // string would stop at 13 characters and not match.
    EXPECT_EQ(std::string(packet.payload.begin(), packet.payload.end()), std::string("XID[1]BEEP[3]", 14));
    // The port takes part in the whitening, so unwhitening for the neighbouring port leaves
    // garbled bytes that the decoder must refuse.
    EXPECT_FALSE(netcncsim::DecodeDatagram(wire.data(), wire.size(), kControllerPort + 1, packet))
        << "unwhitened with the wrong port";
}

TEST(SimCodec, IdentityTextRoundTrip) {
    netcncsim::ControllerIdentity id;
    id.state = 3;
    id.ownerIP = 0xC0A80064;
    id.ownerPort = kStationPort;
    // The top bit is set, so the round trip also covers a value that does not fit a signed 32-bit
    // integer.
    id.did[3] = 0xFEDCBA98;
    const std::vector<BYTE> wire =
        netcncsim::EncodeTextDatagram(0x7777, 8, BuildIdentityText(id), kStationPort);

    FC_PACKET_HEADER header{};
    std::string text;
    ASSERT_TRUE(StationReceive(wire, kStationPort, header, text));
    EXPECT_EQ(header.seq, 0x7777);
    EXPECT_EQ(header.type, 8);
    CNC_PROFILE p;
    // The parser returns the controller's id and fills the profile. The length passed includes the
    // terminating zero.
    EXPECT_EQ(ParseDeviceText(text.data(), header.len, &p), id.xid);

    // Fields left at their defaults are compared too. These checks do not stop the test, so one
    // run shows each field that the builder and the parser disagree on.
    EXPECT_EQ(p.state, id.state);
    EXPECT_EQ(p.dhcp, id.dhcp);
    EXPECT_EQ(p.log, id.log);
    EXPECT_EQ(p.ip, id.ip);
    EXPECT_EQ(p.subnet, id.subnet);
    EXPECT_EQ(p.gateway, id.gateway);
    EXPECT_EQ(p.dns, id.dns);
    EXPECT_EQ(p.port, id.port);
    EXPECT_EQ(p.ownerIP, id.ownerIP);
    EXPECT_EQ(p.ownerPort, id.ownerPort);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.did[i], id.did[i]) << i;
    EXPECT_EQ(p.mac, id.mac);
    EXPECT_EQ(p.name, id.name);
    EXPECT_EQ(p.model, id.model);
    EXPECT_EQ(p.drive, id.drive);
    EXPECT_EQ(p.xMax, id.xMax);
    EXPECT_EQ(p.yMax, id.yMax);
    EXPECT_EQ(p.zMax, id.zMax);
    EXPECT_EQ(p.status, id.status);
    EXPECT_EQ(p.version, id.version);
    EXPECT_EQ(p.buildDate, id.buildDate);
    EXPECT_EQ(p.type, id.type);
    EXPECT_EQ(p.factory, id.factory);
    EXPECT_EQ(p.language, id.language);
    EXPECT_EQ(p.functions, id.functions);
    EXPECT_EQ(p.heads, id.heads);
    EXPECT_EQ(p.tProtect, id.tProtect);
    EXPECT_EQ(p.noForce, id.noForce);
    EXPECT_EQ(p.loForce, id.loForce);
    EXPECT_EQ(p.hiForce, id.hiForce);
    EXPECT_EQ(p.tOn, id.tOn);
    EXPECT_EQ(p.tOnGap, id.tOnGap);
    EXPECT_EQ(p.heatMode, id.heatMode);
}

TEST(SimCodec, SettingsTextsChangeTheController) {
    netcncsim::ControllerIdentity id;
    CNC_NET_CONFIG config{};
    std::strcpy(config.name, "Renamed");
    config.xid = id.xid;
    config.dhcp = 0;
    config.ip = 0x7F000002;
    config.subnet = 0xFFFFFF00;
    config.gateway = 0x7F000001;
    // Marks these sizes as absent from the text. The later check that xMax is still 1300 depends
    // on this marker.
    config.tProtect = config.noForce = config.loForce = config.hiForce = config.xMax = config.zMax =
        CNC_SIZE_NOT_GIVEN;
    char text[1024];
    ASSERT_GT(BuildNetConfigText(config, text, sizeof text), 0);

    netcncsim::Packet packet;
    const std::vector<BYTE> wire = StationDatagram(0, 3, text, kControllerPort);
    // These two steps must stop the test on failure, since what follows reads the decoded packet
    // and the changed identity.
    ASSERT_TRUE(netcncsim::DecodeDatagram(wire.data(), wire.size(), kControllerPort, packet));
    ASSERT_TRUE(netcncsim::ApplySettingsText(id, reinterpret_cast<const char*>(packet.payload.data()),
                                             static_cast<int>(packet.payload.size())));
    EXPECT_EQ(id.name, "Renamed");
    EXPECT_EQ(id.dhcp, 0u);
    EXPECT_EQ(id.ip, 0x7F000002u);
    EXPECT_EQ(id.subnet, 0xFFFFFF00u);
    // Nothing in this test sets xMax, so 1300 is the identity's own default.
    EXPECT_EQ(id.xMax, 1300u) << "a size not sent stays";

    // The controller's answer shows the new settings to the station.
    FC_PACKET_HEADER header{};
    std::string answer;
    ASSERT_TRUE(StationReceive(netcncsim::EncodeTextDatagram(0, 4, BuildIdentityText(id), kStationPort),
                               kStationPort, header, answer));
    CNC_PROFILE profile;
    // This profile is used again below: it carries the controller's id and current settings into
    // the second settings text.
    ParseDeviceText(answer.data(), header.len, &profile);
    EXPECT_STREQ(profile.name, "Renamed");
    EXPECT_EQ(profile.ip, 0x7F000002u);

    // Settings with a clock, a beep, and a text for another controller.
    std::tm clock{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2 November 2025. The controller packs
    // the date as 25 * 10000 + 11 * 100 + 2 = 251102 and the time as 13 * 10000 + 14 * 100 + 15 =
    // 131415.
    clock.tm_year = 2025 - 1900;
    clock.tm_mon = 10;
    clock.tm_mday = 2;
    clock.tm_hour = 13;
    clock.tm_min = 14;
    clock.tm_sec = 15;
    // Written in lower case and expected back in upper case below, so the check covers the change
    // of case as well.
    std::strcpy(profile.mac, "aa:bb:cc:dd:ee:ff");
    const int length = BuildNetSettingsText(profile, 2, true, &clock, text, sizeof text);
    ASSERT_GT(length, 0);
    // One is added so that the terminating zero is passed along, as it is in a packet's payload.
    EXPECT_TRUE(netcncsim::ApplySettingsText(id, text, length + 1));
    EXPECT_EQ(id.clockDate, 251102u);
    EXPECT_EQ(id.clockTime, 131415u);
    EXPECT_EQ(id.mac, "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(id.reset, 2u);
    ASSERT_GT(BuildBeepText(id.xid, text, sizeof text), 0);
    // The whole buffer is passed, not just the text, so the reader has to stop at the first zero
    // and ignore whatever bytes follow it.
    EXPECT_TRUE(netcncsim::ApplySettingsText(id, text, sizeof text));
    EXPECT_EQ(id.beeps, 1u);
    // The next id stands for another controller: the text must be refused and the beep count must
    // stay at 1.
    ASSERT_GT(BuildBeepText(id.xid + 1, text, sizeof text), 0);
    EXPECT_FALSE(netcncsim::ApplySettingsText(id, text, sizeof text));
    EXPECT_EQ(id.beeps, 1u);
}

TEST(SimCodec, TruncatedAndOversizedDatagramsAreDropped) {
    netcncsim::ControllerIdentity id;
    const std::vector<BYTE> wire = netcncsim::EncodeTextDatagram(1, 2, BuildIdentityText(id), kStationPort);
    FC_PACKET_HEADER header{};
    std::string text;
    // Tries each length from 0 to one byte short of the whole, so cuts inside the header and
    // inside the payload are both covered.
    for (size_t n = 0; n < wire.size(); ++n) {
        std::vector<BYTE> cut(wire.begin(), wire.begin() + n);
        EXPECT_FALSE(StationReceive(cut, kStationPort, header, text)) << n;
    }
    // The uncut datagram passes, which shows that the refusals above came from the missing bytes
    // and not from a bad datagram.
    EXPECT_TRUE(StationReceive(wire, kStationPort, header, text));

    // The simulator drops a station datagram cut anywhere, and refuses to build or read oversized ones.
    const std::vector<BYTE> toController = StationDatagram(5, 3, "XID[1]DHCP[1]", kControllerPort);
    netcncsim::Packet packet;
    for (size_t n = 0; n < toController.size(); ++n)
        EXPECT_FALSE(netcncsim::DecodeDatagram(toController.data(), n, kControllerPort, packet)) << n;
    // The encoder reports a refusal by returning an empty vector.
    EXPECT_TRUE(netcncsim::EncodeDatagram(0, 12, std::string(FC_MAX_PAYLOAD + 1, 'x').data(),
                                          FC_MAX_PAYLOAD + 1, kControllerPort)
                    .empty());
    const std::vector<BYTE> longest = netcncsim::EncodeDatagram(
        0, 12, std::string(FC_MAX_PAYLOAD, 'x').data(), FC_MAX_PAYLOAD, kControllerPort);
    // The largest payload plus the header must fill the largest datagram exactly. This is the
    // upper boundary that still has to decode; one byte more must not.
    ASSERT_EQ(longest.size(), FC_MAX_DATAGRAM);
    EXPECT_TRUE(netcncsim::DecodeDatagram(longest.data(), longest.size(), kControllerPort, packet));
    std::vector<BYTE> oversized = longest;
    // The header still states the longest payload, so only the total size tells this datagram from
    // the valid one.
    oversized.push_back(0);
    EXPECT_FALSE(netcncsim::DecodeDatagram(oversized.data(), oversized.size(), kControllerPort, packet));
}

} // namespace
