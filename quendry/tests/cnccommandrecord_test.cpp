/*
 * Checks the 16-byte records exchanged with a CNC controller, in both directions. Records to send
 * are built by small functions and compared as hex text, so a changed offset, byte order or stray
 * value shows up in the failing case. Speeds and lifts pass through a conversion to whole
 * hundredths, which is tested for its limits and against decimal digits. Received bytes go the
 * other way: one record is decoded into a report, and a block is cut into records whose readable
 * ones come back in order.
 */
#include "netcncdriver/cnccommandrecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Dumps the whole record, unused bytes included, so a builder has to leave those at zero to match.
// The four-character buffer holds exactly a space, two digits and the terminating zero; the first
// byte gets no space, which keeps the text equal to the literals in the table.
std::string Hex(const CNC_COMMAND_RECORD& record) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    std::string text;
    char digits[4];
    for (size_t i = 0; i < sizeof record; ++i) {
        snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

TEST(CncCommandRecord, SentRecordsByteForByte) {
    // The number in bytes 4 to 7 is little-endian: step count 0x12345 appears as 45 23 01 00.
    // Speeds and lifts are first turned into hundredths, so 25.5 mm/s is 2550 or 0x09F6, sent as
    // F6 09, and a 5 mm lift is 500 or 0x01F4, sent as F4 01.
    const struct {
        const char* name;
        CNC_COMMAND_RECORD record;
        const char* bytes;
    } cases[] = {
        {"spindle on (state word 1)", CncSpindleRecord(1), "01 15 00 00 01 00 00 00 00 00 00 00 00 00 00 00"},
        {"spindle off (state word 0)", CncSpindleRecord(0),
         "01 15 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"spindle, state word -1", CncSpindleRecord(-1), "01 15 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"go online (online word 0)", CncOnlineRecord(0), "01 27 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"go offline (online word 1)", CncOnlineRecord(1), "01 27 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"step Z down", CncStepRecord(CNC_AXIS_Z, CNC_DIR_DOWN, 0x12345),
         "03 01 02 01 45 23 01 00 FF 00 00 00 00 00 00 00"},
        {"step X plus", CncStepRecord(CNC_AXIS_X, CNC_DIR_PLUS, 200),
         "03 01 00 01 C8 00 00 00 FF 00 00 00 00 00 00 00"},
        {"move Y minus at 25.5 mm/s", CncMoveRecord(CNC_AXIS_Y, CNC_DIR_MINUS, 25.5),
         "03 02 01 00 F6 09 00 00 00 00 00 00 00 00 00 00"},
        {"move Z up at 1.15 mm/s: 115 hundredths, not the 114 of 1.15 x 100 in binary",
         CncMoveRecord(CNC_AXIS_Z, CNC_DIR_UP, 1.15), "03 02 02 00 73 00 00 00 00 00 00 00 00 00 00 00"},
        {"move Z up at 1.159 mm/s, truncated", CncMoveRecord(CNC_AXIS_Z, CNC_DIR_UP, 1.159),
         "03 02 02 00 73 00 00 00 00 00 00 00 00 00 00 00"},
        {"move at a negative speed sends 0", CncMoveRecord(CNC_AXIS_X, CNC_DIR_PLUS, -5),
         "03 02 00 01 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"move to the origin", CncMoveToOriginRecord(), "03 03 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"stop the job", CncStopJobRecord(), "05 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"stop motion", CncStopMotionRecord(), "06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"home X and Y", CncHomeXYRecord(), "07 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"home Z, lift 5 mm", CncHomeZRecord(5), "07 02 00 00 F4 01 00 00 00 00 00 00 00 00 00 00"},
        {"report the origins", CncReportOriginsRecord(), "07 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(c.record), c.bytes) << c.name;
}

TEST(CncCommandRecord, Hundredths) {
    // Fractions of a hundredth are dropped, not rounded: 12.345 gives 1234. Negative values and
    // NaN give 0. 42949672.95 is exactly the largest DWORD in hundredths, and anything above it,
    // such as 1e12, stays at that limit instead of wrapping round.
    const struct {
        double value;
        DWORD hundredths;
    } cases[] = {
        {0, 0},
        {0.004, 0},
        {12.345, 1234},
        {-0.5, 0},
        {std::nan(""), 0},
        {42949672.95, 0xFFFFFFFF},
        {1e12, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CncHundredths(c.value), c.hundredths) << c.value;
}

// The hundredths of the stored decimal, not of its binary float: every lift of 0.00 to 200.00 mm as the
// work parameters hold it (a float) and as a double, against the typed digits (0.29 mm went out as 28).
TEST(CncCommandRecord, HundredthsOfEveryStoredValue) {
    for (long long n = 0; n <= 20000; ++n) {
        char text[32];
        // The text is built from integers so that n is the exact expected answer: 29 becomes
        // "0.29", and the two-digit padding turns 5 into "0.05" rather than "0.5".
        std::snprintf(text, sizeof text, "%lld.%02lld", n / 100, n % 100);
        // The float nearest to 0.29 lies slightly below it, so a plain multiplication by 100 and a
        // cut would lose a hundredth. An assertion that ends the test is used here because one
        // wrong rule would otherwise fail thousands of times.
        ASSERT_EQ(CncHundredths(std::strtof(text, nullptr)), (DWORD)n) << text;
        ASSERT_EQ(CncHundredths(std::strtod(text, nullptr)), (DWORD)n) << text;
        // three decimals: the third is dropped
        std::snprintf(text, sizeof text, "%lld.%02lld9", n / 100, n % 100);
        // For n = 29 the text is "0.299", which must still give 29; a conversion that rounds to
        // the nearest hundredth to repair binary error would return 30.
        ASSERT_EQ(CncHundredths(std::strtod(text, nullptr)), (DWORD)n) << text;
    }
    // Takes the float case through a record builder, so the correction is also proved where the
    // value enters the record.
    const CNC_COMMAND_RECORD lift = CncHomeZRecord(0.29f);
    EXPECT_EQ(DWORD(lift.value), 29u);
}

// Builds a received record from its 16 bytes.
CNC_COMMAND_RECORD FromBytes(std::vector<BYTE> bytes) {
    // Short lists are filled with zero bytes and longer ones cut, so the copy below reads 16 valid
    // bytes whatever the test passes.
    bytes.resize(16);
    CNC_COMMAND_RECORD record;
    std::memcpy(&record, bytes.data(), 16);
    return record;
}

TEST(CncCommandRecord, ReadReports) {
    // Positions: X 0x00000100 = 256, Y 0xFFFFFF00 = -256, Z 0x80000000 = the lowest value.
    const std::vector<BYTE> positions = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF,
                                         0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    // Puts a head in front of the positions. With four head bytes, X, Y and Z land at offsets 4, 8
    // and 12.
    auto with = [&](std::vector<BYTE> head) {
        head.insert(head.end(), positions.begin(), positions.end());
        return FromBytes(head);
    };

    CNC_REPORT r{};
    // Bytes 2 and 3 have more bits set than the fields report: 0x13 and 0xF2 must come out as
    // motion 3, online 1 and spindle 2, with nothing left over from the other bits.
    ASSERT_TRUE(DecodeCncReport(with({2, 3, 0x13, 0xF2}), r));
    EXPECT_EQ(r.type, CNC_REPORT_STATUS);
    EXPECT_EQ(r.positionKind, 3);
    EXPECT_EQ(r.motionBits, 3);
    EXPECT_EQ(r.online, 1);
    EXPECT_EQ(r.spindleBits, 2);
    EXPECT_EQ(r.x, 256);
    EXPECT_EQ(r.y, -256);
    EXPECT_EQ(r.z, LONG(0x80000000u));

    ASSERT_TRUE(DecodeCncReport(with({2, 1, 0x00, 0x00}), r));
    EXPECT_EQ(r.motionBits, 0);
    EXPECT_EQ(r.online, 0);

    // Index 11 is the highest accepted; 12 is among the ignored records below. The origin counts
    // as valid for the marker 0xAA, and 0x55 in the next byte makes no difference.
    ASSERT_TRUE(DecodeCncReport(with({4, 11, 0xAA, 0x55}), r));
    EXPECT_EQ(r.type, CNC_REPORT_ORIGIN);
    EXPECT_EQ(r.originIndex, 11);
    EXPECT_TRUE(r.originValid);
    EXPECT_EQ(r.y, -256);
    // The marker must match exactly, so 0xAB makes the origin invalid while the record is still
    // read. This head has three bytes, which shifts the positions by one, so they are not checked
    // here.
    ASSERT_TRUE(DecodeCncReport(with({4, 0, 0xAB}), r));
    EXPECT_FALSE(r.originValid);

    ASSERT_TRUE(DecodeCncReport(FromBytes({6, 4}), r));
    EXPECT_EQ(r.type, CNC_REPORT_JOB_LIST_CHANGED);

    for (BYTE limit = 1; limit <= 6; ++limit) {
        ASSERT_TRUE(DecodeCncReport(FromBytes({7, 7, limit}), r));
        EXPECT_EQ(r.type, CNC_REPORT_LIMIT);
        EXPECT_EQ(r.limit, limit);
    }

    ASSERT_TRUE(DecodeCncReport(FromBytes({7, 128, 0, 0, 100, 0, 0, 0}), r));
    EXPECT_EQ(r.type, CNC_REPORT_PROGRESS);
    EXPECT_EQ(r.percent, 100);
    // The percentage is a signed 32-bit number in bytes 4 to 7: four bytes of 0xFF mean -1, not a
    // huge value.
    ASSERT_TRUE(DecodeCncReport(FromBytes({7, 128, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), r));
    EXPECT_EQ(r.percent, -1);

    // Records the station does not read leave the output as it was.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
    } ignored[] = {
        {"origin index 12", {4, 12, 0xAA}},
        {"origin index 255", {4, 255, 0xAA}},
        {"limit 0", {7, 7, 0}},
        {"limit 7", {7, 7, 7}},
        {"kind 6 other than the job list", {6, 0}},
        {"kind 7 homing echo", {7, 1}},
        {"kind 0", {0, 0}},
        {"kind 1", {1, 21, 1}},
        {"kind 9", {9, 1}},
    };
    for (const auto& c : ignored) {
        CNC_REPORT untouched{};
        // 77 stands in the output beforehand, so a decoder that clears or partly fills the report
        // before refusing the record is caught.
        untouched.percent = 77;
        EXPECT_FALSE(DecodeCncReport(FromBytes(c.bytes), untouched)) << c.name;
        EXPECT_EQ(untouched.percent, 77) << c.name;
    }
}

TEST(CncCommandRecord, ReadBlocks) {
    // Forty bytes make two whole records at offsets 0 and 16 and an incomplete one at 32.
    std::vector<BYTE> block(40, 0);
    block[0] = 7, block[1] = 128, block[4] = 42;   // progress 42
    block[16] = 6, block[17] = 4;                  // job list changed
    block[32] = 7, block[33] = 128, block[36] = 9; // a rest of 8 bytes: not read
    const auto reports = ReadCncReports(block.data(), int(block.size()));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].type, CNC_REPORT_PROGRESS);
    EXPECT_EQ(reports[0].percent, 42);
    EXPECT_EQ(reports[1].type, CNC_REPORT_JOB_LIST_CHANGED);

    // Unknown records in between are skipped; short, empty and missing blocks give nothing.
    std::vector<BYTE> mixed(48, 0);
    // Two different reasons to skip: kind 9 is unknown, and the origin record at 16 has an index
    // out of range. Neither may stop the reader from reaching the good record at 32.
    mixed[0] = 9;
    mixed[16] = 4, mixed[17] = 12;
    mixed[32] = 4, mixed[33] = 5, mixed[34] = 0xAA;
    const auto one = ReadCncReports(mixed.data(), int(mixed.size()));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].originIndex, 5);
    // The block does start with a progress record, but 15 bytes are one too few for it. The length
    // -16 is a multiple of the record size, so a test of the remainder alone would let it through.
    EXPECT_TRUE(ReadCncReports(block.data(), 15).empty());
    EXPECT_TRUE(ReadCncReports(block.data(), 0).empty());
    EXPECT_TRUE(ReadCncReports(block.data(), -16).empty());
    EXPECT_TRUE(ReadCncReports(nullptr, 16).empty());
}

} // namespace
