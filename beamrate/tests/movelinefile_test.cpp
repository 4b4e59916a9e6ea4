// Writing planned move records in blocks and folding them into the check.
#include "ctrlfileio.h"
#include "memfile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace motioncore;

TEST(MoveLines, WrittenInBlocksOfTwoThousand) {
    struct Case {
        INT_PTR count;
        std::vector<UINT> writes;
    } cases[] = {
        {4500, {32000, 32000, 8000}},
        {2000, {32000}},
        {1, {16}},
        {0, {}},
    };
    for (const auto& c : cases) {
        std::vector<tagNEWMOVELINE> recs((size_t)c.count);
        for (INT_PTR i = 0; i < c.count; ++i)
            recs[(size_t)i].nX = (uint16_t)i;
        MemFile f;
        EXPECT_EQ(WriteMoveLines(f, recs.data(), c.count), (ULONG)(c.count * 16)) << c.count;
        EXPECT_EQ(f.writes, c.writes) << c.count;
        if (c.count > 2001) {
            EXPECT_EQ(f.Word(16 * 2001), 2001);
        }
    }
}

TEST(MoveLines, CheckIsTheXorOfAllRecordsAndTheHighestIndexIsKept) {
    tagNEWMOVELINE a{}, b{};
    a.nX = 0x1234, a.byAxis = 0x81, a.nSpeedIndex = 300;
    b.nY = 0x00FF, b.nSpeedIndex = -5;
    struct Case {
        std::vector<tagNEWMOVELINE> recs;
        int highestBefore, highestAfter;
        uint8_t byte0, byte2, byte7;
    } cases[] = {
        {{a, a}, 0, 300, 0, 0, 0},                                   // two identical records cancel out
        {{a, b}, 0, 300, 0x34, 0xFF, 0x81}, {{b}, 0, 0, 0, 0xFF, 0}, // a negative index raises nothing
        {{b}, -10, -5, 0, 0xFF, 0},         {{}, 7, 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        char check[16] = {};
        int highest = c.highestBefore;
        FoldMoveLines(check, c.recs.data(), (INT_PTR)c.recs.size(), highest);
        EXPECT_EQ(highest, c.highestAfter);
        EXPECT_EQ((uint8_t)check[0], c.byte0);
        EXPECT_EQ((uint8_t)check[2], c.byte2);
        EXPECT_EQ((uint8_t)check[7], c.byte7);
    }
}

TEST(MoveLines, ArrayForms) {
    CMoveLineArray lines;
    tagNEWMOVELINE rec{};
    rec.nSpeedIndex = 12;
    rec.nX = 0x0102;
    lines.Add(rec);
    rec.nX = 0x0300;
    rec.nSpeedIndex = 40;
    lines.Add(rec);
    MemFile f;
    EXPECT_EQ(WriteRealMoveLine(f, lines), 32u);
    EXPECT_EQ(f.writes, (std::vector<UINT>{32}));
    EXPECT_EQ(f.Word(16), 0x0300);
    char check[16] = {};
    int highest = 0;
    GetVerifyData(check, lines, highest);
    EXPECT_EQ(highest, 40);
    EXPECT_EQ((uint8_t)check[0], 0x02);
    EXPECT_EQ((uint8_t)check[1], 0x02);
    EXPECT_EQ((uint8_t)check[12], 12 ^ 40);
    CMoveLineArray empty;
    MemFile g;
    EXPECT_EQ(WriteRealMoveLine(g, empty), 0u);
    EXPECT_TRUE(g.data.empty());
}

TEST(MoveLines, RampPulseLimitOfTheNetworkStartWriters) {
    tagNETDEVICEPARA dev{};
    dev.axis[0] = {50000, 10000, 0}; // 5 mm lead, 10000 pulses
    tagNETSPEEDPARA sp{};
    struct Case {
        int16_t length;
        int32_t lead;
        int limit;
    } cases[] = {
        {5, 50000, 100},                                             // 5 x 10000 x 100 / 50000
        {0, 50000, 1000},                                            // no length: the default
        {-3, 50000, 1000}, {256, 1, 256000000}, {32767, 1, INT_MAX}, // beyond 32 bits: saturated
        {5, 0, 1000},                                                // no lead
    };
    for (const auto& c : cases) {
        sp.nSweepRampLen = c.length;
        dev.axis[0].nLead = c.lead;
        EXPECT_EQ(NetRampPulseLimit(dev, sp), c.limit) << c.length << " " << c.lead;
    }
}
