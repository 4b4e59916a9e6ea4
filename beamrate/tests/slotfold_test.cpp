// Slotting and folding machine files: header words and table blocks of the start writers, strip records
// word by word with their check, the fold compensation mapping and its table checks, arcs in pieces, and
// the end patch.
#include "beamrate.h"
#include "ctrlframe.h"
#include "foldcomp.h"
#include "memfile.h"
#include "pulsetable.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace motioncore;

namespace {

// Radians in one degree: multiplying by it gives the radians the fold functions take, and dividing
// a result by it gives degrees back for comparing.
constexpr double kDeg = kFoldPi / 180;

// The USB settings of the slotting tests: the shared levels, ending with the final acceleration.
tagSPEEDPARA UsbSpeed() {
    tagSPEEDPARA sp = TestUsbSpeed();
    sp.fFinalAcc = 3000;
    return sp;
}

// The strip record at body index i of a file whose body starts at `start`.
tagSLOTFOLDLINE Record(const MemFile& f, size_t start, size_t i) {
    // The bytes are copied out rather than read through a cast pointer, so the record's place in
    // the buffer needs no alignment. Nothing checks the range, so a caller must first assert that
    // the file holds record i.
    tagSLOTFOLDLINE r;
    std::memcpy(&r, f.data.data() + start + 16 * i, 16);
    return r;
}

void ExpectCommonHeader(const MemFile& f, uint16_t kind) {
    EXPECT_EQ(f.HeaderWord(0), kind);
    // Each character is widened to a 16-bit word of its own, so the eight characters fill words 1
    // to 8; the string's closing zero is not compared.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.HeaderWord(1 + i), (uint16_t) "QAWN0815"[i]);
    EXPECT_EQ(f.HeaderWord(73), 0);
    EXPECT_EQ(f.HeaderWord(74), 100);
    EXPECT_EQ(f.HeaderWord(75), 0);
    EXPECT_EQ(f.HeaderWord(76), 100);
    EXPECT_EQ(f.HeaderWord(77), 0);
    EXPECT_EQ(f.HeaderWord(78), 0);
    EXPECT_EQ(f.Long(176), 100);
    EXPECT_EQ(f.Text(180), "test.dat");
}

// Word 79 carries the number of entries, words 80 and 81 the index of the last one. The periods
// start at byte 512 and the counts 4096 bytes later, which leaves room for 2048 two-byte entries a
// block. The arrays handed back hold the plain periods, so they go through UsbTableEntry before
// being compared with the file.
TEST(SlotFoldStart, UsbHeaderAnnouncesTheWholeTableAndBlocksHoldIt) {
    MemFile f;
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = UsbSpeed();
    CDWordArray periods;
    CWordArray counts;
    SlotWriteStartOutFile(f, dev, sp, periods, counts);
    ASSERT_EQ(f.data.size(), (size_t)CTRL_USB_SLOT_START);
    const int n = (int)periods.GetSize();
    ASSERT_GT(n, 1);
    ExpectCommonHeader(f, CTRL_FILE_USB);
    EXPECT_EQ(f.HeaderWord(79), n);
    EXPECT_EQ(f.HeaderWord(80), n - 1);
    EXPECT_EQ(f.HeaderWord(81), n - 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(f.Word(512 + 2 * i), UsbTableEntry(periods[i]));
        EXPECT_EQ(f.Word(512 + 4096 + 2 * i), counts[i]);
    }
    // The word after the last period must still be zero, the sign that the rest of the block is
    // filled up. This holds for tables shorter than 2048 entries; with a full block the same
    // address would be the first count.
    EXPECT_EQ(f.Word(512 + 2 * n), 0);
}

// Runs both network start writers on a table that fits its block and on one that is cut. The size
// bounds make sure that each speed record really lands on its side of the limit; without them a
// changed ramp could leave the cut untested.
TEST(SlotFoldStart, NetHeaderWordsAsTheControllersReadThem) {
    // Table sizes against words 79, 80 and 81 and the entries of the period block.
    struct Case {
        int16_t start, acc;
        int minSize, maxSize;
    };
    tagNETDEVICEPARA dev = TestNetDevice();
    for (const Case c : {Case{10, 2000, 2, 1023}, Case{2, 20, 1025, 100000}}) {
        for (auto writer : {NetSlotWriteStartOutFile, NetFoldWriteStartOutFile}) {
            MemFile f;
            tagNETSPEEDPARA sp = TestNetSpeed();
            sp.nStartSpeed = c.start, sp.nAcc = c.acc, sp.nCornerAcc = c.acc;
            CDWordArray periods;
            CWordArray counts;
            periods.Add(7); // stale entries are replaced
            writer(f, dev, sp, periods, counts);
            ASSERT_EQ(f.data.size(), (size_t)CTRL_NET_SLOT_START);
            const int n = (int)periods.GetSize();
            ASSERT_GE(n, c.minSize);
            ASSERT_LE(n, c.maxSize);
            ExpectCommonHeader(f, CTRL_FILE_NET);
            // At most 1023 entries are announced although the block stores up to 1024. A table of
            // 1500 gives 1023 in word 79 and 1022 in words 80 and 81, while entry 1023 is still
            // written to the block.
            const int m = std::min(n, 1023);
            EXPECT_EQ(f.HeaderWord(79), m);
            EXPECT_EQ(f.HeaderWord(80), m - 1);
            EXPECT_EQ(f.HeaderWord(81), m - 1);
            // Network files have a second block of 512 bytes after the header. It stays zero, and
            // the tables start behind it at byte 1024.
            for (int i = 512; i < 1024; ++i)
                ASSERT_EQ(f.data[i], 0);
            const int stored = std::min(n, 1024);
            for (int i = 0; i < stored; ++i) {
                // Network periods are stored halved, in 16 bits: a period of 250 is written as
                // 125. The counts follow 2048 bytes later, after 1024 period entries.
                ASSERT_EQ(f.Word(1024 + 2 * i), (uint16_t)(periods[i] >> 1));
                ASSERT_EQ(f.Word(1024 + 2048 + 2 * i), counts[i]);
            }
        }
    }
}

// A start rate or top speed of 0 yields no table, yet the start block is still written. The last
// index is then -1: word 81 shows it as 0xFFFF, while word 80 shows 2047 or 1023, which is -1 cut
// to 11 or 10 bits and also the last index of a full block.
TEST(SlotFoldStart, ARecordWithoutTableGivesTheWordsOfAnEmptyTable) {
    MemFile usb, net;
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = UsbSpeed();
    sp.nStartRate = 0;
    CDWordArray periods;
    CWordArray counts;
    SlotWriteStartOutFile(usb, dev, sp, periods, counts);
    EXPECT_EQ(periods.GetSize(), 0);
    EXPECT_EQ(usb.HeaderWord(79), 0);
    EXPECT_EQ(usb.HeaderWord(80), 2047);
    EXPECT_EQ(usb.HeaderWord(81), 0xFFFF);
    tagNETDEVICEPARA ndev = TestNetDevice();
    tagNETSPEEDPARA nsp = TestNetSpeed();
    nsp.nTopSpeed = 0;
    NetSlotWriteStartOutFile(net, ndev, nsp, periods, counts);
    EXPECT_EQ(net.data.size(), (size_t)CTRL_NET_SLOT_START);
    EXPECT_EQ(net.HeaderWord(79), 0);
    EXPECT_EQ(net.HeaderWord(80), 1023);
    EXPECT_EQ(net.HeaderWord(81), 0xFFFF);
}

// USB and network writers share one layout: words 1 and 2 are the low and high half of a signed
// 32-bit pulse count, word 6 the number passed in, and word 7 tells the three kinds apart. At 100
// pulses a mm, 100000 is 1 x 65536 + 34464, and -50 is 0xFFFFFFCE, split into 0xFFCE and 0xFFFF.
TEST(SlotFoldRecords, SlottingRecordsWordByWordWithTheCheck) {
    MemFile f;
    char check[16] = {};
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = UsbSpeed();
    tagNETDEVICEPARA ndev = TestNetDevice();
    tagNETSPEEDPARA nsp = TestNetSpeed();
    SlotWriteNormalNewLine(f, check, 12.345, 7, dev, sp);    // 1235 pulses
    SlotWriteCutInfo(f, check, 1000.0, dev, sp);             // 100000 pulses: high half 1
    SlotWriteAdvCutInfo(f, check, -0.5, dev, sp);            // -50 pulses
    NetSlotWriteNormalNewLine(f, check, 2.0, -2, ndev, nsp); // 200
    NetSlotWriteCutInfo(f, check, 3.0, ndev, nsp);
    NetSlotWriteAdvCutInfo(f, check, 4.0, ndev, nsp);
    struct Want {
        uint16_t w[8];
    };
    const Want want[] = {
        {{0x8100, 1235, 0, 0, 0, 0, 7, 1}},        {{0x8100, 34464, 1, 0, 0, 0, 0, 2}},
        {{0x8100, 0xFFCE, 0xFFFF, 0, 0, 0, 0, 3}}, {{0x8100, 200, 0, 0, 0, 0, 0xFFFE, 1}},
        {{0x8100, 300, 0, 0, 0, 0, 0, 2}},         {{0x8100, 400, 0, 0, 0, 0, 0, 3}},
    };
    ASSERT_EQ(f.data.size(), sizeof want);
    // Byte b of the check is the XOR of byte b of all records so far. One check array therefore
    // has to start at zero and be passed through the six calls.
    uint8_t xorBytes[16] = {};
    for (size_t i = 0; i < 6; ++i) {
        for (int w = 0; w < 8; ++w)
            EXPECT_EQ(f.Word(16 * i + 2 * w), want[i].w[w]) << "record " << i << " word " << w;
        for (int b = 0; b < 16; ++b)
            xorBytes[b] ^= f.data[16 * i + b];
    }
    EXPECT_EQ(std::memcmp(check, xorBytes, 16), 0);
}

// Tables are in degrees, the angle and the result in radians. Between two entries the mapping is
// linear: 45 lies halfway from 0 to 90 and gives 97 / 2 = 48.5. Beyond the ends it holds the end
// value, so 120 gives 97.
TEST(FoldCompensation, MapsThroughTheTables) {
    const double w[] = {-90, 0, 90}, m[] = {-95, 0, 97};
    struct Case {
        double wantedDeg, machineDeg;
    };
    const Case cases[] = {
        {45, 48.5}, {90, 97}, {120, 97}, {-45, -47.5}, {-120, -95}, {0, 0}, {-90, -95},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FoldMachineAngle(c.wantedDeg * kDeg, m, w, 3) / kDeg, c.machineDeg, 1e-9) << c.wantedDeg;
    // Only positive entries: (0, 0) replaces nothing below them, a wanted angle under the first maps to
    // the first machine angle.
    const double wp[] = {10, 90}, mp[] = {12, 100};
    EXPECT_NEAR(FoldMachineAngle(5 * kDeg, mp, wp, 2) / kDeg, 12, 1e-9);
    // 50 is halfway from 10 to 90, so the result is halfway from 12 to 100.
    EXPECT_NEAR(FoldMachineAngle(50 * kDeg, mp, wp, 2) / kDeg, 56, 1e-9);
    EXPECT_EQ(FoldMachineAngle(1.0, mp, wp, 0), 0);
}

// Both tables need the same number of entries and strictly rising values, since two equal
// neighbours would leave no width to interpolate over. Two empty tables pass. NaN needs care
// because ordered comparisons with it are false, so a check for falling values alone would miss
// it.
TEST(FoldCompensation, TablesAreChecked) {
    const double a[] = {-90, 0, 90}, flat[] = {0, 0, 90}, down[] = {90, 0, -90};
    const double nan[] = {0, std::nan(""), 90};
    EXPECT_TRUE(CheckFoldTables(a, 3, a, 3));
    EXPECT_TRUE(CheckFoldTables(a, 0, a, 0));
    EXPECT_FALSE(CheckFoldTables(a, 3, a, 2));
    EXPECT_FALSE(CheckFoldTables(a, 3, flat, 3));
    EXPECT_FALSE(CheckFoldTables(a, 3, down, 3));
    EXPECT_FALSE(CheckFoldTables(nan, 3, a, 3));
}

// The two sides of the machine table differ (-95 and 97), so a mapping that lost the sign would
// give other pulses.
struct FoldFixture {
    MemFile f;
    char check[16] = {};
    tagNETDEVICEPARA dev = TestNetDevice();
    CArray<double, double> machine, wanted;
    FoldFixture() {
        for (double v : {-95.0, 0.0, 97.0})
            machine.Add(v);
        for (double v : {-90.0, 0.0, 90.0})
            wanted.Add(v);
    }
    // Bend pulses of a wanted angle: 1000 pulses per quarter turn of the machine angle.
    int Bend(double wantedRad) const {
        // The sign is dropped here and travels in word 6 of the record. The fraction is cut, not
        // rounded: a wanted 90 degrees becomes 97, which is 1077.7 and so 1077 pulses.
        return (int)std::trunc(
            1000 * std::fabs(FoldMachineAngle(wantedRad, machine.GetData(), wanted.GetData(), 3)) * 2 /
            kFoldPi);
    }
    size_t Records() const { return f.data.size() / 16; }
};

// Word 6 is 1 for a positive bend and 0 for a negative one; the bend pulses have their low half in
// word 7 and their high half in word 5. Wanted -30 maps to -31.67 degrees, 351 pulses. The cut is
// a record of its own kind with the other words zero, and it enters the check too.
TEST(FoldRecords, StraightSegmentsAndCut) {
    FoldFixture x;
    ASSERT_TRUE(NetFoldWriteLineInfo(x.f, x.check, 10.0, -30 * kDeg, x.dev, nullptr, x.machine, x.wanted));
    ASSERT_TRUE(NetFoldWriteLineInfo(x.f, x.check, 5.0, 45 * kDeg, x.dev, nullptr, x.machine, x.wanted));
    NetFoldWriteCutInfo(x.f, x.check);
    ASSERT_EQ(x.Records(), 3u);
    const int b30 = x.Bend(-30 * kDeg), b45 = x.Bend(45 * kDeg);
    EXPECT_EQ(b45, 538); // 48.5 degrees: trunc(1000 x 0.8465 x 2 / pi)
    const uint16_t want[3][8] = {
        {0x8200, 1000, 0, 0, 0, (uint16_t)(b30 >> 16), 0, (uint16_t)b30},
        {0x8200, 500, 0, 0, 0, 0, 1, (uint16_t)b45},
        {0x8201, 0, 0, 0, 0, 0, 0, 0},
    };
    uint8_t xorBytes[16] = {};
    for (size_t i = 0; i < 3; ++i) {
        for (int w = 0; w < 8; ++w)
            EXPECT_EQ(x.f.Word(16 * i + 2 * w), want[i][w]) << "record " << i << " word " << w;
        for (int b = 0; b < 16; ++b)
            xorBytes[b] ^= x.f.data[16 * i + b];
    }
    EXPECT_EQ(std::memcmp(x.check, xorBytes, 16), 0);
}

// An arc becomes equal feeds, each followed by a small bend, except that the last record carries
// the bend at the arc's end. In the second case ten-degree pieces would be 3.49 mm, under the
// smallest 5, so six pieces of 5.236 mm (524 pulses) remain, each turning 15 degrees.
TEST(FoldRecords, ArcsInPieces) {
    struct Case {
        double length, radius;
        int direction;
        double largestDeg, smallest;
        size_t pieces;
    };
    // A quarter circle of radius 20 (31.4159 mm): 10-degree pieces give 9; 5-mm pieces at least give 6;
    // an arc shorter than one smallest piece is one record.
    const Case cases[] = {
        {31.4159265, 20, 0, 10, 1, 9},
        {31.4159265, 20, 1, 10, 5, 6},
        {3.0, 20, 0, 10, 5, 1},
    };
    for (const Case& c : cases) {
        FoldFixture x;
        const double end = 20 * kDeg;
        ASSERT_TRUE(NetFoldWriteClockArcInfo(x.f, x.check, c.length, end, c.radius, c.direction, c.largestDeg,
                                             c.smallest, x.dev, nullptr, x.machine, x.wanted));
        ASSERT_EQ(x.Records(), c.pieces);
        const int feed = (int)std::lround(c.length / c.pieces * 100);
        const double piece = (c.direction ? -1 : 1) * c.length / c.radius / c.pieces;
        uint8_t xorBytes[16] = {};
        for (size_t i = 0; i < c.pieces; ++i) {
            const tagSLOTFOLDLINE r = Record(x.f, 0, i);
            const bool last = i + 1 == c.pieces;
            EXPECT_EQ(r.wKind, STRIP_FOLD);
            EXPECT_EQ(r.wFeedLow, feed);
            EXPECT_EQ(r.wAction, (uint16_t)x.Bend(last ? end : piece));
            // The last mark follows the sign of the end angle, here +20 degrees, and not the arc's
            // direction; the others follow the direction.
            EXPECT_EQ(r.wMark, last ? 1 : (c.direction ? 0 : 1));
            for (int b = 0; b < 16; ++b)
                xorBytes[b] ^= x.f.data[16 * i + b];
        }
        EXPECT_EQ(std::memcmp(x.check, xorBytes, 16), 0);
    }
}

// Refusal has to come before anything is written: both the file and the check must be untouched,
// or the check would no longer match the records. Apart from the value under test the arguments
// are acceptable, so each call fails for one reason.
TEST(FoldRecords, RefusedInputWritesNothing) {
    FoldFixture x;
    CArray<double, double> shortTable, unordered;
    shortTable.Add(0.0);
    for (double v : {0.0, 90.0, 45.0})
        unordered.Add(v);
    EXPECT_FALSE(NetFoldWriteLineInfo(x.f, x.check, 10, 0.5, x.dev, nullptr, x.machine, shortTable));
    EXPECT_FALSE(NetFoldWriteLineInfo(x.f, x.check, 10, 0.5, x.dev, nullptr, x.machine, unordered));
    EXPECT_FALSE(NetFoldWriteLineInfo(x.f, x.check, 10, std::nan(""), x.dev, nullptr, x.machine, x.wanted));
    EXPECT_FALSE(NetFoldWriteLineInfo(x.f, x.check, std::nan(""), 0.5, x.dev, nullptr, x.machine, x.wanted));
    EXPECT_FALSE(NetFoldWriteLineInfo(x.f, x.check, -INFINITY, 0.5, x.dev, nullptr, x.machine, x.wanted));
    struct Case {
        double radius, largestDeg, smallest = 1;
    };
    for (const Case c : {Case{0, 10}, Case{20, 0}, Case{std::nan(""), 10}, Case{20, INFINITY},
                         Case{20, 10, std::nan("")}, Case{20, 10, INFINITY}})
        EXPECT_FALSE(NetFoldWriteClockArcInfo(x.f, x.check, 10, 0.5, c.radius, 0, c.largestDeg, c.smallest,
                                              x.dev, nullptr, x.machine, x.wanted));
    EXPECT_FALSE(
        NetFoldWriteClockArcInfo(x.f, x.check, 10, 0.5, 20, 0, 10, 1, x.dev, nullptr, x.machine, unordered));
    EXPECT_TRUE(x.f.data.empty());
    const char zero[16] = {};
    EXPECT_EQ(std::memcmp(x.check, zero, 16), 0);
}

// The end writers append a 16-byte end record and then go back to patch the header, so a start
// writer must have run before. The slotting values 11, 22 and 33 land in words 172, 173 and 171;
// folding puts its one value in 172 and zero in the other two.
TEST(SlotFoldEnd, EndWritersPatchTheirWords) {
    for (int kind = 0; kind < 2; ++kind) {
        MemFile f;
        tagNETDEVICEPARA dev = TestNetDevice();
        tagNETSPEEDPARA sp = TestNetSpeed();
        CDWordArray periods;
        CWordArray counts;
        char check[16];
        // Sixteen different bytes, so a check stored one byte off or in another order would be
        // noticed. It belongs at byte 318, which is word 159.
        for (int i = 0; i < 16; ++i)
            check[i] = (char)(0x30 + i);
        NetSlotWriteStartOutFile(f, dev, sp, periods, counts);
        // Kept from before the patch, to show that the end writer leaves the table index of the
        // start writer as it was.
        const uint16_t w81 = f.HeaderWord(81);
        if (kind == 0)
            SlotWriteEndOutFile(f, check, 11, 22, 33);
        else
            NetFoldWriteEndOutFile(f, check, 44);
        ASSERT_EQ(f.data.size(), (size_t)CTRL_NET_SLOT_START + 16);
        EXPECT_EQ(f.Word(CTRL_NET_SLOT_START), 0xFFFF);
        EXPECT_EQ(f.pos, 512u);
        EXPECT_EQ(f.HeaderWord(158), 0);
        EXPECT_EQ(std::memcmp(f.data.data() + 318, check, 16), 0);
        EXPECT_EQ(f.HeaderWord(171), kind == 0 ? 33 : 0);
        EXPECT_EQ(f.HeaderWord(172), kind == 0 ? 11 : 44);
        EXPECT_EQ(f.HeaderWord(173), kind == 0 ? 22 : 0);
        EXPECT_EQ(f.HeaderWord(179), 0);
        EXPECT_EQ(f.HeaderWord(180), 100);
        EXPECT_EQ(f.HeaderWord(181), 0);
        EXPECT_EQ(f.HeaderWord(182), 100);
        EXPECT_EQ(f.HeaderWord(194), 0);
        EXPECT_EQ(f.HeaderWord(81), w81);
    }
}

} // namespace
