/*
 * Checks the bracketed text, such as XID[4]NAME[x], in which a device describes itself and
 * receives its settings. Parsing fills a profile from such a text; the builders write
 * configuration, network settings and a beep request into a buffer supplied by the caller. The
 * tests fix which fields are sent or left out, their order and number format, and how text is cut
 * to its space. Builders return the length without the terminating zero, or -1 when the buffer is
 * too small.
 */
#include "netcncdriver/cncprofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Fills the profile with 0xAB first, so a field the parser forgets to set shows up as garbage
// instead of passing as zero. The length handed over counts the terminating zero.
CNC_PROFILE Parse(const std::string& text) {
    CNC_PROFILE profile;
    std::memset(static_cast<void*>(&profile), 0xAB, sizeof profile);
    ParseDeviceText(text.c_str(), static_cast<int>(text.size()) + 1, &profile);
    return profile;
}

TEST(CncProfile, IdentityTextEdges) {
    const struct {
        const char* name;
        std::string text;
        std::function<void(const CNC_PROFILE&)> check;
    } cases[] = {
        {"owner address first wins for IP", "OWNERIP[3232235620]IP[3232235521]",
         [](const CNC_PROFILE& p) {
             // OWNERIP ends in IP, so the first "IP[" in this text lies inside it. The plain
             // address therefore takes the owner's value, ending in 620, and the later IP field is
             // not used.
             EXPECT_EQ(p.ip, 3232235620u);
             EXPECT_EQ(p.ownerIP, 3232235620u);
         }},
        {"IP before OWNERIP", "IP[3232235521]OWNERIP[3232235620]PORT[7878]OWNERPORT[50000]",
         [](const CNC_PROFILE& p) {
             // With the plain fields in front, both addresses keep their own values. PORT and
             // OWNERPORT overlap in the same way and depend on the same order.
             EXPECT_EQ(p.ip, 3232235521u);
             EXPECT_EQ(p.ownerIP, 3232235620u);
             EXPECT_EQ(p.port, 7878u);
             EXPECT_EQ(p.ownerPort, 50000u);
         }},
        {"empty first NAME", "NAME[]XID[4]NAME[later]",
         [](const CNC_PROFILE& p) {
             // The first NAME decides even though it is empty; the parser does not go on to a
             // later one.
             EXPECT_STREQ(p.name, "");
             EXPECT_EQ(p.xid, 4u);
         }},
        {"value runs to the end", "XID[9]MODEL[open",
         [](const CNC_PROFILE& p) { EXPECT_STREQ(p.model, "open"); }},
        {"DID words", "DID[0000000100000002000000030000000A]",
         [](const CNC_PROFILE& p) {
             // The 32 hexadecimal digits are read as four words of eight, so the last group
             // 0000000A gives 10.
             EXPECT_EQ(p.did[0], 1u);
             EXPECT_EQ(p.did[1], 2u);
             EXPECT_EQ(p.did[2], 3u);
             EXPECT_EQ(p.did[3], 10u);
         }},
        {"short DID", "DID[0000000100000002F]",
         [](const CNC_PROFILE& p) {
             // Seventeen digits fill two words and leave a single F, which becomes the third word
             // as 0xF, not moved up to the high digits. The missing fourth word is 0.
             EXPECT_EQ(p.did[0], 1u);
             EXPECT_EQ(p.did[1], 2u);
             EXPECT_EQ(p.did[2], 0xFu);
             EXPECT_EQ(p.did[3], 0u);
         }},
        {"VER halves", "VER[0000010220120530]",
         [](const CNC_PROFILE& p) {
             // The first eight digits are the version and the last eight the date. Both are read
             // as hexadecimal, so 20120530 keeps its decimal look as 0x20120530.
             EXPECT_EQ(p.version, 0x102u);
             EXPECT_EQ(p.buildDate, 0x20120530u);
         }},
        {"CHKBIT with 0x", "CHKBIT[0x400]", [](const CNC_PROFILE& p) { EXPECT_EQ(p.status, 0x400u); }},
        {"CHKBIT without 0x", "CHKBIT[400]", [](const CNC_PROFILE& p) { EXPECT_EQ(p.status, 0x400u); }},
        {"no XID", "NAME[lonely]IP[1]",
         [](const CNC_PROFILE& p) {
             EXPECT_EQ(p.xid, 0u);
             EXPECT_STREQ(p.name, "lonely");
         }},
        {"texts cut to their fields",
         "MAC[" + std::string(40, 'm') + "]NAME[" + std::string(40, 'n') + "]DRIVE[SUFKPBXYZ]",
         [](const CNC_PROFILE& p) {
             // Forty characters are cut to 31 plus a terminating zero, and the nine drive letters
             // to seven.
             EXPECT_EQ(std::string(p.mac), std::string(31, 'm'));
             EXPECT_EQ(std::string(p.name), std::string(31, 'n'));
             EXPECT_STREQ(p.drive, "SUFKPBX");
         }},
        {"hexadecimal codes", "TYPE[1A]FAC[0x2b]LANG[1]FUNC[FFFFFFFF]HEADS[2]",
         [](const CNC_PROFILE& p) {
             // These codes are hexadecimal with or without 0x: 1A is 26 and 0x2b is 43. XID,
             // addresses and ports in the other cases are decimal.
             EXPECT_EQ(p.type, 0x1Au);
             EXPECT_EQ(p.factory, 0x2Bu);
             EXPECT_EQ(p.language, 1u);
             EXPECT_EQ(p.functions, 0xFFFFFFFFu);
             EXPECT_EQ(p.heads, 2u);
         }},
        {"TON is not TONGAP", "TONGAP[7]TON[3]",
         [](const CNC_PROFILE& p) {
             // The opening bracket belongs to the key: "TON[" does not match the start of
             // "TONGAP[", although that comes first.
             EXPECT_EQ(p.tOn, 3u);
             EXPECT_EQ(p.tOnGap, 7u);
         }},
        {"nothing else is kept", "XID[1]",
         [](const CNC_PROFILE& p) {
             // Relies on the 0xAB fill in Parse: these values can be zero here just because the
             // parser cleared them.
             EXPECT_EQ(p.next, nullptr);
             EXPECT_EQ(p.lastSeen, 0u);
             EXPECT_EQ(p.sendRate, 0.0);
             EXPECT_EQ(p.xMax, 0u);
             EXPECT_STREQ(p.mac, "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Parse(c.text));
    }
}

TEST(CncProfile, ParseReturnsTheXid) {
    CNC_PROFILE profile;
    const char text[] = "STATE[3]XID[305419896]";
    // The XID is returned as well as stored, and a null text gives 0, the same value as a text
    // without an XID.
    EXPECT_EQ(ParseDeviceText(text, sizeof text, &profile), 305419896u);
    EXPECT_EQ(profile.state, 3u);
    EXPECT_EQ(ParseDeviceText(nullptr, 0, &profile), 0u);
    EXPECT_EQ(ParseHexValue("0x1234"), 0x1234u);
}

// Mixes the two ways of leaving a value out. DNS, TON and HEATMODE are omitted when 0, whereas the
// force, protection and size fields are omitted when they hold CNC_SIZE_NOT_GIVEN, since 0 is a
// value to send there. DHCP goes out even as 0.
CNC_NET_CONFIG Config() {
    CNC_NET_CONFIG config{};
    std::strcpy(config.name, "Laser 3");
    config.xid = 4711;
    config.dhcp = 0;
    config.ip = 0xC0A80064;
    config.subnet = 0xFFFFFF00;
    config.gateway = 0xC0A80001;
    config.dns = 0;
    config.tProtect = CNC_SIZE_NOT_GIVEN;
    config.noForce = 10;
    config.loForce = CNC_SIZE_NOT_GIVEN;
    config.hiForce = 90;
    config.tOn = 0;
    config.tOnGap = 4;
    config.heatMode = 0;
    config.xMax = 1300;
    config.zMax = CNC_SIZE_NOT_GIVEN;
    return config;
}

std::string NetConfigText(const CNC_NET_CONFIG& config) {
    char buffer[1024];
    const int length = BuildNetConfigText(config, buffer, sizeof buffer);
    // The returned length must equal the text without its terminating zero. An ASSERT macro would
    // not compile here, because the function returns a value.
    EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST(CncProfile, NetConfigTexts) {
    EXPECT_EQ(NetConfigText(Config()), "XID[4711]DHCP[0]NAME[Laser 3]IP[3232235620]SUBNET[4294967040]"
                                       "GATEWAY[3232235521]NOFORCE[10]HIFORCE[90]XMAX[1300]TONGAP[4]");

    // A record zeroed and filled by the address dialog: the -1 markers are 0, so those values go out.
    CNC_NET_CONFIG zeroed{};
    zeroed.xid = 5;
    zeroed.dhcp = 1;
    EXPECT_EQ(NetConfigText(zeroed), "XID[5]DHCP[1]TPROTECT[0]NOFORCE[0]LOFORCE[0]HIFORCE[0]XMAX[0]ZMAX[0]");

    // With everything given, this fixes the full field order. Addresses set in hexadecimal go out
    // as decimal numbers: 0x08080808 becomes 134744072.
    CNC_NET_CONFIG all = Config();
    all.dns = 0x08080808;
    all.tProtect = 1;
    all.loForce = 2;
    all.tOn = 3;
    all.heatMode = 6;
    all.zMax = 100;
    EXPECT_EQ(NetConfigText(all),
              "XID[4711]DHCP[0]NAME[Laser 3]IP[3232235620]SUBNET[4294967040]"
              "GATEWAY[3232235521]DNS[134744072]TPROTECT[1]NOFORCE[10]LOFORCE[2]HIFORCE[90]"
              "XMAX[1300]ZMAX[100]TON[3]TONGAP[4]HEATMODE[6]");
}

TEST(CncProfile, ValuesCannotOpenFields) {
    CNC_NET_CONFIG config{};
    config.xid = 1;
    // A value ends at its first closing bracket. Sent whole, this name would read as NAME[a]
    // followed by an IP field of its own.
    std::strcpy(config.name, "a]IP[1");
    config.tProtect = config.noForce = config.loForce = config.hiForce = config.xMax = config.zMax =
        CNC_SIZE_NOT_GIVEN;
    EXPECT_EQ(NetConfigText(config), "XID[1]DHCP[0]NAME[a]");
    // The builder has to stop at the field's 64 bytes by itself, without running on into the next
    // member.
    std::memset(config.name, 'z', sizeof config.name); // no NUL inside the field
    EXPECT_EQ(NetConfigText(config), "XID[1]DHCP[0]NAME[" + std::string(64, 'z') + "]");
}

CNC_PROFILE Profile() {
    CNC_PROFILE profile{};
    profile.xid = 99;
    profile.dhcp = 1;
    profile.log = 2;
    profile.ip = 0x7F000001;
    profile.subnet = 0xFF000000;
    profile.gateway = 3;
    profile.dns = 4;
    profile.port = 7878;
    std::strcpy(profile.mac, "00:01:24:38:0A:0B");
    profile.xMax = 1300;
    // Covers both sides of the size rule: YMAX is left out because it is not given, while ZMAX
    // goes out as 0.
    profile.yMax = CNC_SIZE_NOT_GIVEN;
    profile.zMax = 0;
    return profile;
}

TEST(CncProfile, NetSettingsTexts) {
    std::tm clock{};
    // A tm counts years from 1900 and months from 0, so this is 7 March 2024, 9:05:01. The text
    // shows it as CLOCK[240307,90501], the hour without a leading zero.
    clock.tm_year = 2024 - 1900;
    clock.tm_mon = 2;
    clock.tm_mday = 7;
    clock.tm_hour = 9;
    clock.tm_min = 5;
    clock.tm_sec = 1;
    char buffer[1024];
    CNC_PROFILE profile = Profile();
    ASSERT_GT(BuildNetSettingsText(profile, 1, true, &clock, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "XID[99]DHCP[1]LOG[2]IP[2130706433]SUBNET[4278190080]GATEWAY[3]DNS[4]PORT[7878]"
                         "CLOCK[240307,90501]MAC[00:01:24:38:0A:0B]RESET[1]XMAX[1300]ZMAX[0]");

    std::strcpy(profile.model, "M2");
    std::strcpy(profile.name, "Bench");
    // Without the clock flag the CLOCK field is absent. MODEL and NAME now appear between RESET
    // and the sizes; they were left out above while empty.
    ASSERT_GT(BuildNetSettingsText(profile, 0, false, nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "XID[99]DHCP[1]LOG[2]IP[2130706433]SUBNET[4278190080]GATEWAY[3]DNS[4]PORT[7878]"
                         "MAC[00:01:24:38:0A:0B]RESET[0]MODEL[M2]NAME[Bench]XMAX[1300]ZMAX[0]");

    // The flag is set but no time is passed, so the value cannot be compared with a fixed text and
    // the presence of the field is checked instead.
    ASSERT_GT(BuildNetSettingsText(profile, 0, true, nullptr, buffer, sizeof buffer), 0);
    EXPECT_NE(std::string(buffer).find("]CLOCK["), std::string::npos);
}

TEST(CncProfile, ClockValues) {
    const struct {
        int year, month, day, hour, minute, second;
        DWORD date, time;
    } cases[] = {
        {2024, 3, 7, 9, 5, 1, 240307, 90501},
        {2000, 1, 1, 0, 0, 0, 20000101, 0}, // the year 2000 itself is not shortened
        {2099, 12, 31, 23, 59, 59, 991231, 235959},
    };
    // Decimal digits are packed by position: 24 * 10000 + 3 * 100 + 7 is 240307, and 9 * 10000 + 5
    // * 100 + 1 is 90501. Midnight is therefore plain 0.
    for (const auto& c : cases) {
        std::tm clock{};
        clock.tm_year = c.year - 1900;
        clock.tm_mon = c.month - 1;
        clock.tm_mday = c.day;
        clock.tm_hour = c.hour;
        clock.tm_min = c.minute;
        clock.tm_sec = c.second;
        EXPECT_EQ(ClockDateValue(clock), c.date);
        EXPECT_EQ(ClockTimeValue(clock), c.time);
    }
}

TEST(CncProfile, BeepAndShortBuffers) {
    char buffer[32];
    EXPECT_EQ(BuildBeepText(7, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "XID[7]BEEP[3]");
    // The text has 13 characters and needs a 14th byte for its terminating zero. On failure the
    // buffer is emptied, so a caller who ignores the -1 does not send half a text.
    EXPECT_EQ(BuildBeepText(7, buffer, 13), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(BuildNetConfigText(Config(), buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(BuildBeepText(7, nullptr, 0), -1);
}

} // namespace
