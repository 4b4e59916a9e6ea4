/*
 * Checks the packet layer from the bottom up: the CRC, the building and sealing of packets, the
 * whitening of their bytes, the checks on received datagrams, and the parsers for text fields and
 * numbers. Expected values come from fixed vectors or from slow, simple models written here, so
 * that the optimised code isn't compared with itself. A packet is a 10-byte header followed by its
 * payload, and its CRC covers the bytes after the crc field. Many inputs sit in buffers of exactly
 * their own length, which lets a sanitizer catch reads past the end.
 */
#include "netcncdriver/fcframe.h"
#include "netcncdriver/fcwhitentable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Bit-at-a-time CRC-16/ARC, independent of the table form under test.
WORD ReferenceCrc(const BYTE* data, size_t count) {
    // Starts from zero and shifts right, low bit first. The single byte 0x01 passes through A001,
    // F001, D801, CC01, C601, C301 and C181 to end at C0C1, the value the vectors below expect.
    WORD crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

// Builds a packet in a buffer of exactly header plus payload, so a builder that needs any spare
// room fails here. The check is an EXPECT because a gtest ASSERT can't be used in a function that
// returns a value.
std::vector<BYTE> Packet(WORD seq, WORD type, const std::string& payload) {
    std::vector<BYTE> packet(FC_HEADER_SIZE + payload.size());
    const size_t n = FCQ_BuildPacket(packet.data(), packet.size(), seq, type, payload.data(),
                                     static_cast<WORD>(payload.size()));
    EXPECT_EQ(n, packet.size());
    return packet;
}

TEST(FcFrame, CrcVectors) {
    const struct {
        std::string data;
        WORD crc;
    } cases[] = {
        {"123456789", 0xBB3D},
        {"", 0x0000},
        {std::string(1, '\x01'), 0xC0C1},
        {"A", 0x30C0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FCQ_BF_CRC16(c.data.data(), static_cast<WORD>(c.data.size())), c.crc) << c.data;

    std::mt19937 random(42);
    // The three extra bytes let the 1500-byte run from start 3 end exactly at the end of the
    // buffer.
    std::vector<BYTE> bytes(FC_CRC_MAX_COUNT + 3);
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random());
    // Short runs, and runs around the steps of 16 and 64 bytes in which long ones are folded, from
    // starts of any alignment.
    for (size_t start : {0u, 1u, 3u})
        for (size_t count : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 255u,
                             1024u, 1030u, 1499u, 1500u})
            EXPECT_EQ(FCQ_BF_CRC16(bytes.data() + start, static_cast<WORD>(count)),
                      ReferenceCrc(bytes.data() + start, count))
                << count << " from " << start;
}

TEST(FcFrame, CrcAboveLimitReadsNothing) {
    const BYTE one = 0x55; // the sanitizer catches any read past this byte
    // 1501 is one more than the longest run accepted above, and 65535 is the largest count a WORD
    // can carry.
    EXPECT_EQ(FCQ_BF_CRC16(&one, 1501), FC_CRC_OVERLONG);
    EXPECT_EQ(FCQ_BF_CRC16(&one, 65535), FC_CRC_OVERLONG);
}

TEST(FcFrame, EmptyPayloadCrcCoversSixBytes) {
    std::vector<BYTE> buffer(32, 0xCC);
    // A null payload is accepted when its length is zero. The CRC then covers only seq, type and
    // len, bytes 4 to 9, and the 0xCC fill makes a CRC that ran on into the rest of the buffer
    // come out different.
    ASSERT_EQ(FCQ_BuildPacket(buffer.data(), buffer.size(), 0x1234, 13, nullptr, 0), 10u);
    FC_PACKET_HEADER header;
    std::memcpy(&header, buffer.data(), sizeof header);
    EXPECT_EQ(header.magic, FC_PACKET_MAGIC);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], 0xA5);
    EXPECT_EQ(header.crc, FCQ_BF_CRC16(buffer.data() + 4, 6));
    buffer[10] ^= 0xFF; // bytes after the header are not covered
    EXPECT_TRUE(FCQ_BF_CheckCRC(buffer.data(), 10));
}

TEST(FcFrame, PacketBytesAtTheirOffsets) {
    // The two bytes of seq and of type differ, so a swapped byte order would show: 0xBEEF must be
    // stored as EF BE.
    const std::vector<BYTE> packet = Packet(0xBEEF, 0x030C, "ab");
    const std::vector<BYTE> expected = {0x5A, 0xA5, 0, 0, 0xEF, 0xBE, 0x0C, 0x03, 0x02, 0x00, 'a', 'b'};
    std::vector<BYTE> withoutCrc = packet;
    // The crc field is blanked for the layout comparison and checked on its own below, over 8
    // bytes: 6 of header and 2 of payload.
    withoutCrc[2] = withoutCrc[3] = 0;
    EXPECT_EQ(withoutCrc, expected);
    const WORD crc = ReferenceCrc(packet.data() + 4, 8);
    EXPECT_EQ(packet[2], LOBYTE(crc));
    EXPECT_EQ(packet[3], HIBYTE(crc));
}

TEST(FcFrame, SealRefusesWhatDoesNotFit) {
    // The buffer has one byte more than the largest packet needs, so the refusal of FC_MAX_PAYLOAD
    // + 1 must come from the payload limit and not from the buffer size.
    std::vector<BYTE> buffer(FC_HEADER_SIZE + FC_MAX_PAYLOAD + 1);
    EXPECT_EQ(FCQ_SealPacket(buffer.data(), buffer.size(), 0, 12, FC_MAX_PAYLOAD),
              FC_HEADER_SIZE + FC_MAX_PAYLOAD);
    EXPECT_EQ(FCQ_SealPacket(buffer.data(), buffer.size(), 0, 12, FC_MAX_PAYLOAD + 1), 0u);
    // Three payload bytes need 13 with the header, one more than the 12 offered. The next call is
    // refused because a null payload can't supply 4 bytes.
    EXPECT_EQ(FCQ_SealPacket(buffer.data(), 12, 0, 12, 3), 0u);
    EXPECT_EQ(FCQ_BuildPacket(buffer.data(), buffer.size(), 0, 12, nullptr, 4), 0u);
}

TEST(FcFrame, WhitenTwiceRestoresOddAndEvenLengths) {
    std::mt19937 random(7);
    for (WORD key : {WORD{0}, WORD{7878}, WORD{50123}, WORD{65535}}) {
        for (size_t count : {0u, 1u, 2u, 3u, 8u, 9u, 1023u, 1458u}) {
            // The spare last byte shows a write past the run, and also gives back() an element
            // when count is 0.
            std::vector<BYTE> clear(count + 1);
            for (BYTE& b : clear)
                b = static_cast<BYTE>(random());
            std::vector<BYTE> bytes = clear;
            FCQ_BF_Whiten(key, bytes.data(), count);
            EXPECT_EQ(bytes.back(), clear.back()) << "byte after the run altered, count " << count;
            // An empty run has nothing to change, and a single byte would stay the same under a
            // mask byte of zero, so a visible change is required only from two bytes up.
            if (count >= 2) {
                EXPECT_NE(bytes, clear) << count;
            }
            // Whitening is an XOR whose mask depends on key and count alone, so a second pass must
            // use the same count as the first to restore the bytes.
            FCQ_BF_Whiten(key, bytes.data(), count);
            EXPECT_EQ(bytes, clear) << "key " << key << " count " << count;
        }
    }
}

// Word k of the run is XORed with entry (key + count + k) & 0xFF, low byte first, whatever the run's
// length (the long runs are whitened several words at a step, and their index wraps past 255).
TEST(FcFrame, WhitenMatchesTheWordByWordRule) {
    std::mt19937 random(11);
    for (WORD key : {WORD{0}, WORD{7878}, WORD{65535}}) {
        for (size_t count : {6u, 7u, 8u, 9u, 10u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 511u, 1024u, 1458u}) {
            std::vector<BYTE> bytes(count);
            for (BYTE& b : bytes)
                b = static_cast<BYTE>(random());
            std::vector<BYTE> expected = bytes;
            for (size_t k = 0; 2 * k < count; ++k) {
                // With key 7878 and count 6 the first word uses entry 7884 & 0xFF = 204, and the
                // next two use 205 and 206.
                const WORD mask = FCQ_WhitenTable[(key + count + k) & 0xFF];
                expected[2 * k] ^= LOBYTE(mask);
                // In an odd run the last word has only its low byte: for count 7, k = 3 touches
                // byte 6, and byte 7 would lie outside the buffer.
                if (2 * k + 1 < count)
                    expected[2 * k + 1] ^= HIBYTE(mask);
            }
            FCQ_BF_Whiten(key, bytes.data(), count);
            EXPECT_EQ(bytes, expected) << "key " << key << " count " << count;
        }
    }
}

TEST(FcFrame, WhitenStartsAtKeyPlusCountAndMasksAnOddByteWithTheLowByte) {
    for (size_t count : {4u, 5u}) {
        // XOR with zero leaves the mask itself in the buffer, so the table entries can be read
        // back directly. For key 7878 the first entry is 202 with count 4 and 203 with count 5.
        std::vector<BYTE> zeros(count, 0);
        const WORD key = 7878;
        FCQ_BF_Whiten(key, zeros.data(), count);
        const unsigned first = (key + count) & 0xFF;
        EXPECT_EQ(zeros[0] | zeros[1] << 8, FCQ_WhitenTable[first]);
        EXPECT_EQ(zeros[2] | zeros[3] << 8, FCQ_WhitenTable[(first + 1) & 0xFF]);
        if (count == 5) {
            EXPECT_EQ(zeros[4], LOBYTE(FCQ_WhitenTable[(first + 2) & 0xFF]));
        }
    }
    // The table both ends must share; a change breaks every controller built with it.
    EXPECT_EQ(FCQ_BF_CRC16(FCQ_WhitenTable, sizeof FCQ_WhitenTable), 0x1E13);
}

TEST(FcFrame, DatagramSpareTheMagic) {
    std::vector<BYTE> packet = Packet(1, 7, "");
    // The magic stays readable in a whitened datagram. The second pass has to undo the first
    // exactly, or the CRC check at the end would fail.
    FCQ_WhitenDatagram(7878, packet.data(), packet.size());
    EXPECT_EQ(packet[0], 0x5A);
    EXPECT_EQ(packet[1], 0xA5);
    FCQ_WhitenDatagram(7878, packet.data(), packet.size());
    EXPECT_EQ(FCQ_CheckDatagram(packet.data(), packet.size()), FCQ_DATAGRAM_OK);
}

TEST(FcFrame, DatagramChecks) {
    // This packet is 16 bytes long: 10 of header and 6 of payload. The cases below cut it or
    // change it.
    const std::vector<BYTE> good = Packet(9, 4, "XID[1]");
    struct Case {
        const char* name;
        std::vector<BYTE> datagram;
        size_t length;
        FCQ_DATAGRAM_CHECK expected;
    };
    // Fewer than 10 bytes is a bad size, because the header itself is incomplete. From 10 bytes
    // on, the len field can be read, and a payload shorter than it claims is a bad length.
    std::vector<Case> cases = {
        {"whole", good, good.size(), FCQ_DATAGRAM_OK},
        {"empty", good, 0, FCQ_DATAGRAM_BAD_SIZE},
        {"header cut", good, 9, FCQ_DATAGRAM_BAD_SIZE},
        {"payload cut", good, good.size() - 1, FCQ_DATAGRAM_BAD_LENGTH},
        {"header only", good, 10, FCQ_DATAGRAM_BAD_LENGTH},
    };
    std::vector<BYTE> trailing = good;
    // Extra bytes after the payload are accepted, since len still says 6 and the CRC stops there.
    trailing.insert(trailing.end(), {1, 2, 3});
    cases.push_back({"trailing bytes", trailing, trailing.size(), FCQ_DATAGRAM_OK});
    std::vector<BYTE> flipped = good;
    flipped[12] ^= 0x01;
    cases.push_back({"payload changed", flipped, flipped.size(), FCQ_DATAGRAM_BAD_CRC});
    std::vector<BYTE> seqChanged = good;
    seqChanged[4] ^= 0x80;
    cases.push_back({"seq changed", seqChanged, seqChanged.size(), FCQ_DATAGRAM_BAD_CRC});
    std::vector<BYTE> longest = Packet(1, 12, std::string(FC_MAX_PAYLOAD, 'x'));
    cases.push_back({"longest", longest, longest.size(), FCQ_DATAGRAM_OK});
    std::vector<BYTE> oversized = longest;
    // One byte beyond the largest packet is refused by size, although the same kind of trailing
    // byte is accepted on a shorter datagram.
    oversized.push_back(0);
    cases.push_back({"oversized", oversized, oversized.size(), FCQ_DATAGRAM_BAD_SIZE});
    std::vector<BYTE> claims = good;
    claims[8] = 0xFF; // len 0x00FF with a datagram of 16 bytes
    // The changed len would also break the CRC, so this result shows that the length is tested
    // first.
    cases.push_back({"len claims more", claims, claims.size(), FCQ_DATAGRAM_BAD_LENGTH});

    for (const Case& c : cases) {
        // Copy the checked bytes alone so that the sanitizer sees any read beyond them.
        std::vector<BYTE> exact(c.datagram.begin(), c.datagram.begin() + c.length);
        EXPECT_EQ(FCQ_CheckDatagram(exact.data(), exact.size()), c.expected) << c.name;
    }
}

TEST(FcFrame, CheckCrcRefusesALengthBeyondTheDatagramOrTheLargestPayload) {
    // A len above the CRC span used to pass with a crc field of 0xFFFF.
    std::vector<BYTE> overlong(FC_HEADER_SIZE + 1495, 0);
    // A len of 1495 plus the 6 header bytes gives a span of 1501, for which the CRC function
    // returns FC_CRC_OVERLONG. The crc field holds that same value, so comparing the two would
    // match, and the refusal has to come from the length.
    FC_PACKET_HEADER header{FC_PACKET_MAGIC, FC_CRC_OVERLONG, 0, 12, 1495};
    std::memcpy(overlong.data(), &header, sizeof header);
    EXPECT_FALSE(FCQ_BF_CheckCRC(overlong.data(), overlong.size()));

    std::vector<BYTE> shortDatagram = Packet(1, 2, "abcdef");
    // The packet is cut from 16 bytes to 12 while its len still says 6. The call after it offers 3
    // bytes, too few even to hold the header.
    shortDatagram.resize(12);
    EXPECT_FALSE(FCQ_BF_CheckCRC(shortDatagram.data(), shortDatagram.size()));
    EXPECT_FALSE(FCQ_BF_CheckCRC(shortDatagram.data(), 3));
    EXPECT_FALSE(FCQ_BF_CheckCRC(nullptr, 100));
}

TEST(FcFrame, GetParam) {
    constexpr int kStrlenPlusNul = -1;
    // The result is the length of the value as copied, and 0 stands for both a missing and an
    // empty field. The first match decides, even when empty or at the end of a longer key, and
    // case is ignored. A buffer of 4 keeps three characters and the terminator, and the number is
    // then parsed from the cut text. Numbers wrap at 32 bits, so 4294967297 gives 1.
    const struct {
        const char* text;
        int textLength;
        const char* key;
        int bufferSize;
        int result;
        const char* value;
        DWORD number;
    } cases[] = {
        {"OWNERIP[5]IP[7]", kStrlenPlusNul, "IP", 64, 1, "5", 5},
        {"IP[]", kStrlenPlusNul, "IP", 64, 0, "", 0},
        {"ip[12]", kStrlenPlusNul, "IP", 64, 2, "12", 12},
        {"NAME[]NAME[x]", kStrlenPlusNul, "NAME", 64, 0, "", 0},
        {"FILE[a.dat]SIZE[1024]", kStrlenPlusNul, "size", 64, 4, "1024", 1024},
        {"FILE[a.dat", kStrlenPlusNul, "FILE", 64, 5, "a.dat", 0},
        {"NAME[abcdef]", kStrlenPlusNul, "NAME", 4, 3, "abc", 0},
        {"NUM[123456]", kStrlenPlusNul, "NUM", 4, 3, "123", 123},
        {"N[4294967297]", kStrlenPlusNul, "N", 64, 10, "4294967297", 1},
        {"N[ 42x]", kStrlenPlusNul, "N", 64, 4, " 42x", 42},
        {"IP[5]", 4, "IP", 64, 0, "", 0},      // text not longer than key + 2
        {"IP[123]", 5, "IP", 64, 2, "12", 12}, // nothing read past the given length
        {"SIZE[1]", kStrlenPlusNul, "SIZE", 0, 0, "", 0},
        {"SIZE[1]", kStrlenPlusNul, "", 64, 0, "", 0},
        {"A[1]B[2]", kStrlenPlusNul, "C", 64, 0, "", 0},
        {"AB[1]", kStrlenPlusNul, "B", 64, 1, "1", 1}, // a key may end a longer one
    };
    for (const auto& c : cases) {
        const int length =
            c.textLength == kStrlenPlusNul ? static_cast<int>(std::strlen(c.text)) + 1 : c.textLength;
        // The text sits in a buffer of exactly its length so that over-reads show.
        std::vector<char> text(c.text, c.text + length);
        char value[64];
        // The '#' fill and 0xDEAD are marks that a failed lookup must leave in place.
        std::memset(value, '#', sizeof value);
        DWORD number = 0xDEAD;
        const int size = c.bufferSize;
        EXPECT_EQ(FCQ_GetParam(text.data(), length, c.key, value, size, &number), c.result) << c.text;
        if (c.result == 0) { // a missing field leaves the caller's defaults
            EXPECT_EQ(value[0], '#') << c.text;
            EXPECT_EQ(number, 0xDEADu) << c.text;
            continue;
        }
        EXPECT_STREQ(value, c.value) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

TEST(FcFrame, GetParamOutputs) {
    const char text[] = "XID[77]";
    DWORD number = 0;
    // Either output may be null as long as the other is given. With both null the result is 0,
    // even though the field is there.
    EXPECT_EQ(FCQ_GetParam(text, sizeof text, "XID", nullptr, 16, &number), 2);
    EXPECT_EQ(number, 77u);
    char value[16];
    EXPECT_EQ(FCQ_GetParam(text, sizeof text, "XID", value, sizeof value, nullptr), 2);
    EXPECT_STREQ(value, "77");
    EXPECT_EQ(FCQ_GetParam(text, sizeof text, "XID", nullptr, 16, nullptr), 0);
    EXPECT_EQ(FCQ_GetParam(nullptr, 10, "XID", value, sizeof value, &number), 0);
}

TEST(FcFrame, ParseDecimalAndHex) {
    // Decimal parsing skips leading spaces but not a tab, stops at the first other character and
    // wraps at 32 bits, so 4294967296 gives 0. Hex parsing skips no spaces, starts again after an
    // x, so abx10 gives 0x10, and takes at most eight digits, so 123456789 gives 0x12345678.
    const struct {
        const char* text;
        DWORD decimal;
        DWORD hex;
    } cases[] = {
        {"  42abc", 42, 0},
        {"-5", 0, 0},
        {"", 0, 0},
        {"\t7", 0, 0},
        {"4294967296", 0, 0x42949672},
        {"0x400", 0, 0x400},
        {"400", 400, 0x400},
        {"X1f", 0, 0x1F},
        {"123456789", 123456789, 0x12345678},
        {"abx10", 0, 0x10},
        {"00000102", 102, 0x102},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FCQ_ParseDecimal(c.text), c.decimal) << c.text;
        EXPECT_EQ(FCQ_ParseHex(c.text), c.hex) << c.text;
    }
    EXPECT_EQ(FCQ_ParseDecimal(nullptr), 0u);
    EXPECT_EQ(FCQ_ParseHex(nullptr), 0u);
}

TEST(FcFrame, MemMoveOverlapsBothWays) {
    char forward[] = "abcdefgh";
    // The target overlaps the source from above, so a plain copy from the low end would reread
    // bytes it had already written and give abababah.
    FCQ_MemMove(forward + 2, forward, 5);
    EXPECT_STREQ(forward, "ababcdeh");
    char backward[] = "abcdefgh";
    // Here the target lies below the source, and it is a copy from the high end that would spoil
    // the bytes still to be read.
    FCQ_MemMove(backward, backward + 2, 5);
    EXPECT_STREQ(backward, "cdefgfgh");
}

} // namespace

namespace {

TEST(FcFrame, LogLinesGoToTheTraceWithWindowsFormatRules) {
    winport::TraceCapture capture;
    // Under Windows rules the l in %08lX means a 32-bit value, so the DWORD must print as exactly
    // eight digits, also where the platform's own long is wider.
    const DWORD address = 0xFE00A8C0;
    FCQ_Log("Sent FC_PACKET_TYPE_INIT: seq = %u, %08lX:%04X\r\n", 5u, address, 0xC61Eu);
    FCQ_Log("%s", CString("named\r\n"));
    FCQ_Log("%s", std::string(3000, 'x').c_str());
    const std::string text = capture.Text();
    const std::string expected = "Sent FC_PACKET_TYPE_INIT: seq = 5, FE00A8C0:C61E\r\nnamed\r\n";
    // The two short lines are compared exactly. What remains is the long line, of which 2047 of
    // its 3000 characters are kept.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.size() - expected.size(), 2047u) << "a line is cut to its buffer";
}

} // namespace
