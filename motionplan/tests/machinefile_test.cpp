// Machine-tool controller data files, and the laser writers next to them in one process.
#include "beamrate.h"
#include "memfile.h"
#include "tableblock.h"
#include "motionplan.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The shared levels, slowing down to 50 mm/s.
tagSPEEDPARA Speed() {
    tagSPEEDPARA sp = TestUsbSpeed();
    sp.fSlowDownSpeed = 50;
    return sp;
}

} // namespace

TEST(MachineFile, HeaderWordsTableAndEndPatch) {
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = Speed();
    CDWordArray periods;
    CWordArray counts;
    periods.Add(3); // the writer clears the arrays itself
    counts.Add(3);
    CString name = "part";
    MemFile f;
    ASSERT_EQ(MachineWriteStartOutFile(f, dev, sp, periods, counts, CDRect(-2.5, 4, 7.49, -1), 2.0, 0.994,
                                       3.0, nullptr, name),
              8704);
    ASSERT_EQ(f.data.size(), 8704u);
    ASSERT_GT(periods.GetSize(), 1);
    EXPECT_EQ(periods[0], 16000u); // start rate 1000 pulses/s
    EXPECT_EQ(periods[periods.GetSize() - 1], 533u);
    struct Word {
        int word;
        uint16_t value;
    } words[] = {
        {0, 101},     {1, 'Q'},  {8, '5'},
        {73, 0xFFFD},                                                     // -2.5: -3, a half away from zero
        {74, 7},                                                          // 7.49
        {75, 0xFFFF},                                                     // -1
        {76, 4},      {77, 250}, {78, 149},                               // 0.994 x 100 + 50 = 149.4
        {88, 300},    {89, 0},   {80, (uint16_t)(periods.GetSize() - 1)}, // 300 mm/s: the top-speed entry
    };
    for (const auto& w : words)
        EXPECT_EQ(f.HeaderWord(w.word), w.value) << "word " << w.word;
    EXPECT_EQ(f.HeaderWord(79), periods.GetSize());
    EXPECT_EQ(f.Text(180), "part");
    EXPECT_EQ(f.Word(512), 1000);
    EXPECT_EQ(f.Word(512 + 4096), counts[0]);
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 50);

    char check[16];
    for (int i = 0; i < 16; ++i)
        check[i] = (char)i;
    CDRect end(1, 2, 3, 4);
    MachineWriteEndOutFile(f, check, 42, end, 5);
    ASSERT_EQ(f.data.size(), 8704u + 16);
    EXPECT_EQ(f.Word(8704), 0xFFFF);
    EXPECT_EQ(f.pos, 512u);
    struct Word patched[] = {
        {81, 42}, {158, 6}, {171, 0}, {172, 42}, {173, 42}, {179, 1}, {180, 3}, {181, 2}, {182, 4}, {194, 5},
    };
    for (const auto& w : patched)
        EXPECT_EQ(f.HeaderWord(w.word), w.value) << "word " << w.word;
    EXPECT_EQ(std::memcmp(f.data.data() + 318, check, 16), 0);
}

// A ramp with more distinct periods than the block holds is cut to the block, keeping its slow end, in
// the file and in the arrays that the planner then uses: the header words and every planned index name
// entries that the file holds.
TEST(MachineFile, TableLongerThanItsBlockIsCutInTheFileAndTheArrays) {
    struct Case {
        const char* name;
        tagDEVICEPARA dev;
        tagSPEEDPARA sp;
        int built; // entries of the whole ramp
        C3DDPoint from, to;
    };
    Case cases[2] = {};
    {
        Case& c = cases[0];
        c.name = "fine X axis";
        c.dev = TestUsbDevice();
        c.dev.axis[0] = {200, 0, 1.0, 5, {}}; // 0.001 mm per pulse
        c.sp = Speed();
        c.sp.level[1] = {};
        c.sp.level[0] = {1, 0, 0, 1000, 50};
        c.sp.nStartRate = 100;
        c.sp.fSlowDownSpeed = 0;
        c.built = 2692;
        c.from = C3DDPoint(0, 0, 0);
        c.to = C3DDPoint(40, 10, 0);
    }
    {
        // A heavy gantry: slow levels from a slow start rate.
        Case& c = cases[1];
        c.name = "heavy gantry";
        c.dev = TestUsbDevice();
        c.sp = Speed();
        c.sp.level[0] = {1, 0, 0, 60, 300};
        c.sp.level[1] = {1, 0, 0, 300, 300};
        c.sp.nStartRate = 100;
        c.sp.fSlowDownSpeed = 0;
        c.sp.dJumpSpeed = c.sp.dWorkSpeed = 300;
        c.built = 2535;
        c.from = C3DDPoint(10, 10, 5);
        c.to = C3DDPoint(100, 30, 5);
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDWordArray whole;
        CWordArray wholeCounts;
        tagSPEEDPARA sp = c.sp;
        const tagDEVICEAXISPARA& x = c.dev.axis[0];
        const int built =
            CreatePulseSepTable(whole, wholeCounts, sp, 16000000, x.dTravel / (x.nSteps * x.nSubdivide));
        EXPECT_EQ(built, c.built);

        CDWordArray periods;
        CWordArray counts;
        CString name;
        MemFile f;
        ASSERT_EQ(MachineWriteStartOutFile(f, c.dev, c.sp, periods, counts, CDRect(), 0, 0, 0, nullptr, name),
                  8704);
        EXPECT_EQ(f.data.size(), 8704u);
        ExpectCutToBlock(f, periods, counts, whole, 2048, 512, (uint16_t)((periods[2047] + 8) >> 4));
        // A rapid.
        ExpectPlannedWithinBlock(
            periods, counts, whole, wholeCounts, 2048, [&](MoveLines& recs, CDWordArray& p, CWordArray& n) {
                CArray<C3DDPoint, C3DDPoint&> pts;
                pts.Add(c.from);
                pts.Add(c.to);
                return (INT_PTR)MachineGetRealNewMoveLineArray(recs, pts, p, n, c.dev, c.sp, 0);
            });
    }
}

TEST(MachineFile, RecordsThatCannotBuildATableWriteNothing) {
    tagDEVICEPARA dev = TestUsbDevice();
    tagSPEEDPARA sp = Speed();
    sp.level[0].dAcc = 0;
    CDWordArray periods;
    CWordArray counts;
    CString name;
    MemFile f;
    EXPECT_EQ(MachineWriteStartOutFile(f, dev, sp, periods, counts, CDRect(), 0, 0, 0, nullptr, name), 0);
    EXPECT_TRUE(f.data.empty());
}

// The rectangle's words hold signed whole millimetres: a rectangle reaching past them writes nothing (an
// edge would wrap); one at their ends is written with them.
TEST(MachineFile, AWorkRectanglePastItsWordsWritesNothing) {
    const struct Case {
        CDRect rect;
        int written;
    } cases[] = {{CDRect(-32768, -32768.4, 32767.4, 32767), 8704},
                 {CDRect(0, 0, 32767.5, 10), 0},
                 {CDRect(-32768.5, 0, 10, 10), 0},
                 {CDRect(0, 0, 10, 40000), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        tagDEVICEPARA dev = TestUsbDevice();
        tagSPEEDPARA sp = Speed();
        CDWordArray periods;
        CWordArray counts;
        CString name;
        MemFile f;
        EXPECT_EQ(MachineWriteStartOutFile(f, dev, sp, periods, counts, c.rect, 0, 0, 0, nullptr, name),
                  c.written);
        EXPECT_EQ(f.data.size(), (size_t)c.written);
        if (c.written == 0)
            continue;
        EXPECT_EQ((int16_t)(f.data[146] | f.data[147] << 8), -32768); // word 73, left
        EXPECT_EQ((int16_t)(f.data[148] | f.data[149] << 8), 32767);  // word 74, right
        EXPECT_EQ((int16_t)(f.data[150] | f.data[151] << 8), -32768); // word 75, top
        EXPECT_EQ((int16_t)(f.data[152] | f.data[153] << 8), 32767);  // word 76, bottom
    }
}

// With the machine-tool library bound first, the laser start writer must still build with the laser
// builder: the same ramp ends early with the laser's final acceleration (slow-down speed defaulted), and
// decelerates to the start rate (16000000 ticks at 1 pulse/s) in the machine-tool file.
TEST(TwoLibraries, EachStartWriterUsesItsOwnBuilder) {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {1, 0, 1.0, 1, {}}; // 1 mm per pulse
    dev.axis[2] = dev.axis[0];
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 20, 40};
    sp.nStartRate = 1;
    sp.fFinalAcc = 40;
    tagSPEEDPARA sweep = sp;
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name;
    MemFile laser, machine;
    tagSPEEDPARA mSp = sp;
    ASSERT_EQ(
        LaserWriteStartOutFile(laser, dev, sp, sweep, p1, c1, p2, c2, 0, CDRect(), 0, 0, 0, nullptr, name),
        16896u);
    ASSERT_EQ(MachineWriteStartOutFile(machine, dev, mSp, p2, c2, CDRect(), 0, 0, 0, nullptr, name), 8704);
    EXPECT_NE(p1[0], 16000000u);
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 10);
    EXPECT_EQ(p2[0], 16000000u);
    EXPECT_EQ(machine.Word(512), (uint16_t)(16000000 >> 4));
    EXPECT_FLOAT_EQ(mSp.fSlowDownSpeed, 0);
}
