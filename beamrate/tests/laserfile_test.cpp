// USB and network laser controller data files: header words at their offsets, table blocks, the end
// record with the header patch, and records that cannot build a table.
#include "beamrate.h"
#include "ctrlframe.h"
#include "memfile.h"
#include "qdtesttmp.h"
#include "tableblock.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

// 100 pulses per millimetre on axis 0 (0.01 mm per pulse), 250 on axis 2.
tagDEVICEPARA UsbDevice() {
    tagDEVICEPARA dev = TestUsbDevice();
    dev.axis[2] = {200, 0, 4.0, 5, {}};
    return dev;
}

tagSPEEDPARA CutSpeed() {
    tagSPEEDPARA sp = TestUsbSpeed();
    sp.fFinalAcc = 3000;
    sp.nSweepRampPulses = 77;
    return sp;
}

tagSPEEDPARA SweepSpeed() {
    tagSPEEDPARA sp = CutSpeed();
    sp.nArcRadius[0] = 300; // sweep level: the whole ramp to 300 mm/s within 6 mm (600 pulses)
    sp.nArcSpeedTable[0] = 6;
    return sp;
}

tagNETSPEEDPARA NetSpeed() {
    tagNETSPEEDPARA sp = TestNetSpeed();
    sp.nSweepRampLen = 5;
    return sp;
}

bool IsNearest(const CDWordArray& periods, int index, uint32_t wanted) {
    auto d = [&](int i) { return periods[i] > wanted ? periods[i] - wanted : wanted - periods[i]; };
    return (index == 0 || d(index) <= d(index - 1)) &&
           (index + 1 >= periods.GetSize() || d(index) <= d(index + 1));
}

struct UsbJob {
    tagDEVICEPARA dev = UsbDevice();
    tagSPEEDPARA cut = CutSpeed(), sweep = SweepSpeed();
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name = "Job1";
    MemFile file;
    ULONG Start(CDRect rect = CDRect(10.4, 2.6, -0.7, 20.5)) {
        return LaserWriteStartOutFile(file, dev, cut, sweep, p1, c1, p2, c2, 0, rect, 1.0, 0, 2.0f, nullptr,
                                      name);
    }
};

struct NetJob {
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA cut = NetSpeed(), sweep = NetSpeed();
    tagNETSWEEPACCPARA acc{};
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name;
    MemFile file;
    ULONG Start(CDRect rect = CDRect()) {
        return NetLaserWriteStartOutFile(file, dev, cut, sweep, acc, p1, c1, p2, c2, 0, rect, 0, 0, 0, nullptr,
                                         name);
    }
};

} // namespace

TEST(UsbLaserFile, HeaderWordsAndTables) {
    UsbJob job;
    ASSERT_EQ(job.Start(), 16896u);
    const MemFile& f = job.file;
    ASSERT_EQ(f.data.size(), 16896u);
    ASSERT_EQ(job.p1.GetSize(), 565); // the ramp of 300 mm/s at 0.01 mm per pulse
    ASSERT_EQ(job.c1.GetSize(), 565);

    struct Word {
        int word;
        uint16_t value;
    } words[] = {
        {0, 357},  {1, 'Q'},  {2, 'A'}, {3, 'W'}, {4, 'N'}, {5, '0'}, {6, '8'},  {7, '1'},
        {8, '5'},  {73, 0xFFFF}, // left -0.7 after normalising: -1, a half away from zero
        {74, 10},             // right 10.4
        {75, 3},              // top 2.6
        {76, 21},             // bottom 20.5
        {77, 150},            // 1.0 x 100 + 50
        {78, 50},             // 0 x 100 + 50
        {79, 565}, {80, 564}, // 300 mm/s on axis 0: 30000 pulses/s, 533 ticks, the last entry
        {82, 0},   {83, 0},   {84, 0},  {85, 0},  {86, 0},  {87, 0},  {88, 500}, {89, 0}, // 2 mm on axis 2
        {158, 0},
    };
    for (const auto& w : words)
        EXPECT_EQ(f.HeaderWord(w.word), w.value) << "word " << w.word;
    // 100 mm/s on axis 2: 25000 pulses/s, 640 ticks.
    EXPECT_TRUE(IsNearest(job.p1, f.HeaderWord(81), 640));
    EXPECT_EQ(f.Text(180), "Job1");

    // Table blocks: periods in whole microseconds (16000 ticks -> 1000; 533 -> 33, its low bits 5 round
    // down), counts behind, zeros after the table's count.
    EXPECT_EQ(f.Word(512), 1000);
    EXPECT_EQ(f.Word(512 + 2 * 564), 33);
    EXPECT_EQ(f.Word(512 + 2 * 565), 0);
    EXPECT_EQ(f.Word(512 + 4096), 1);
    EXPECT_EQ(f.Word(512 + 4096 + 2 * 564), job.c1[564]);
    EXPECT_EQ(f.Word(512 + 4096 + 2 * 565), 0);
    // Table 2: the same ramp (740 pulses) limited to 600 pulses, every count kept at 1 or more.
    ASSERT_EQ(job.p2.GetSize(), 565);
    EXPECT_EQ(f.Word(512 + 8192), 1000);
    uint32_t spent = 0;
    for (INT_PTR i = 0; i < job.c2.GetSize(); ++i) {
        spent += job.c2[i];
        EXPECT_GE(job.c2[i], 1);
    }
    EXPECT_GT(spent, 565u);
    EXPECT_LE(spent, 600u);
    EXPECT_EQ(f.Word(512 + 8192 + 4096), job.c2[0]);
    // The slow-down speed of the cutting record was 0: the table builder set it.
    EXPECT_FLOAT_EQ(job.cut.fSlowDownSpeed, 50);
}

TEST(UsbLaserFile, PeriodEntriesRoundToWholeMicroseconds) {
    struct Case {
        uint32_t period;
        uint16_t entry;
    } cases[] = {
        {16000, 1000}, {533, 33}, {536, 34}, {535, 33}, {15, 1}, {7, 0}, {16 * 70000, 70000 - 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(motioncore::UsbTableEntry(c.period), c.entry) << c.period;
}

TEST(UsbLaserFile, EndWriterPatchesTheHeader) {
    UsbJob job;
    ASSERT_EQ(job.Start(), 16896u);
    const uint8_t records[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 15, 14};
    job.file.Write(records, sizeof records);
    char check[16];
    for (int i = 0; i < 16; ++i)
        check[i] = (char)(0xA0 + i);
    CDRect end(5.5, 1.2, -0.7, 2.5);
    LaserWriteEndOutFile(job.file, check, 12, -2, 70000, 4, end, 9);

    const MemFile& f = job.file;
    ASSERT_EQ(f.data.size(), 16896u + 32 + 16);
    EXPECT_EQ(f.pos, 512u);
    EXPECT_EQ(f.Word(16896 + 32), 0xFFFF);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(f.data[16896 + 32 + i], 0) << i;
    struct Word {
        int word;
        uint16_t value;
    } words[] = {
        {81, 12}, {158, 6}, {171, 0xFFFE}, {172, 70000 - 65536}, {173, 4}, {179, 6},
        {180, 0xFFFF}, {181, 1}, {182, 3}, // not normalised: left 5.5, right -0.7
        {194, 9}, {0, 357}, {79, 565},
    };
    for (const auto& w : words)
        EXPECT_EQ(f.HeaderWord(w.word), w.value) << "word " << w.word;
    EXPECT_EQ(std::memcmp(f.data.data() + 318, check, 16), 0);
    EXPECT_EQ(f.Text(180), "Job1");
}

// The work rectangle's words, of the start writer (73 to 76) and of the end writer (179 to 182), are each
// edge rounded to whole millimetres a half away from zero on its decimal, alike on both sides of zero: an
// edge at -1 mm is -1 (it was 0, a frame a millimetre short of the work), -0.7 is -1, -2.5 is -3, as
// 0.7 is 1 and 2.5 is 3. Positive edges are written as before.
TEST(UsbLaserFile, WorkRectangleWordsRoundAHalfAwayFromZeroOnBothSides) {
    const struct Case {
        double edge;
        int16_t word;
    } cases[] = {
        {-1, -1},       {1, 1},         {-0.7, -1},    {0.7, 1},     {-2.5, -3},       {2.5, 3},
        {-0.5, -1},     {0.5, 1},       {-0.49, 0},    {0.49, 0},    {-12.7, -13},     {12.7, 13},
        {-20.45, -20},  {20.45, 20},    {-0.0, 0},     {-940.45, -940}, {-1234.5, -1235}, {1234.5, 1235},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        UsbJob job;
        ASSERT_EQ(job.Start(CDRect(c.edge, c.edge, c.edge, c.edge)), 16896u);
        char check[16] = {};
        CDRect end(c.edge, c.edge, c.edge, c.edge);
        LaserWriteEndOutFile(job.file, check, 0, 0, 0, 0, end, 0);
        for (int w : {73, 74, 75, 76, 179, 180, 181, 182})
            EXPECT_EQ((int16_t)job.file.HeaderWord(w), c.word) << "word " << w;
    }
}

// The rectangle's words hold signed whole millimetres: a rectangle with an edge that rounds past -32768 or
// 32767 mm, or that is no number, would wrap (33 000 mm read as -32 536) and makes the start writers write
// nothing; the edges at the words' ends are written as they are.
TEST(UsbLaserFile, AWorkRectanglePastItsWordsWritesNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        double edge;
        bool fits;
    } cases[] = {
        {32767, true},       {32767.49, true},  {32767.5, false}, {33000, false}, {-32768, true},
        {-32768.49, true},   {-32768.5, false}, {-1e9, false},    {1e300, false}, {std::nan(""), false},
        {inf, false},        {-inf, false},     {0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        for (int side = 0; side < 4; ++side) {
            CDRect rect(-10, -10, 10, 10);
            (side == 0 ? rect.left : side == 1 ? rect.right : side == 2 ? rect.top : rect.bottom) = c.edge;
            EXPECT_EQ(LaserRectFitsHeader(rect), c.fits) << side;
            UsbJob usb;
            EXPECT_EQ(usb.Start(rect), c.fits ? 16896u : 0u) << side;
            EXPECT_EQ(usb.file.data.empty(), !c.fits) << side;
            NetJob net;
            EXPECT_EQ(net.Start(rect), c.fits ? 9216u : 0u) << side;
            EXPECT_EQ(net.file.data.empty(), !c.fits) << side;
        }
    }
    UsbJob edge;
    ASSERT_EQ(edge.Start(CDRect(-32768, -32768, 32767, 32767)), 16896u);
    for (int w : {73, 75})
        EXPECT_EQ((int16_t)edge.file.HeaderWord(w), -32768);
    for (int w : {74, 76})
        EXPECT_EQ((int16_t)edge.file.HeaderWord(w), 32767);
}

TEST(UsbLaserFile, LongNamesAreCutToTheirField) {
    struct Case {
        std::string name;
        size_t kept;
    } cases[] = {
        {std::string(135, 'n'), 135},
        {std::string(200, 'n'), 135},
        // A double-byte character whose second byte would fall past the field is left out whole.
        {std::string(134, 'n') + "\xD6\xD0" + "xyz", 134},
        {std::string(133, 'n') + "\xD6\xD0" + "xyz", 135},
    };
    for (const auto& c : cases) {
        UsbJob job;
        job.name = c.name.c_str();
        ASSERT_EQ(job.Start(), 16896u);
        EXPECT_EQ(job.file.Text(180), c.name.substr(0, c.kept));
        EXPECT_EQ(job.file.HeaderWord(158), 0);
        char check[16] = {};
        CDRect r;
        LaserWriteEndOutFile(job.file, check, 0, 0, 0, 0, r, 0);
        EXPECT_EQ(job.file.Text(180), c.name.substr(0, c.kept)) << "after the end patch";
    }
}

TEST(UsbLaserFile, SpeedsBeyondTheTableGiveItsEnds) {
    UsbJob job;
    job.cut.dJumpSpeed = 0; // no pulses per second: slower than every entry
    ASSERT_EQ(job.Start(), 16896u);
    EXPECT_EQ(job.file.HeaderWord(80), 0);
    UsbJob fast;
    fast.cut.dJumpSpeed = 5000;
    ASSERT_EQ(fast.Start(), 16896u);
    EXPECT_EQ(fast.file.HeaderWord(80), 564);
}

TEST(UsbLaserFile, RecordsThatCannotBuildATableWriteNothing) {
    struct Case {
        const char* what;
        void (*spoil)(UsbJob&);
    } cases[] = {
        {"zero device", [](UsbJob& j) { std::memset(&j.dev, 0, sizeof j.dev); }},
        {"zero cutting record", [](UsbJob& j) { std::memset(&j.cut, 0, sizeof j.cut); }},
        {"negative sweep start rate", [](UsbJob& j) { j.sweep.nStartRate = -1; }},
        {"negative travel", [](UsbJob& j) { j.dev.axis[0].dTravel = -10; }},
    };
    for (const auto& c : cases) {
        UsbJob job;
        c.spoil(job);
        job.p1.Add(1);
        EXPECT_EQ(job.Start(), 0u) << c.what;
        EXPECT_TRUE(job.file.data.empty()) << c.what;
        EXPECT_EQ(job.p1.GetSize(), 0) << c.what;
    }
}

TEST(NetLaserFile, HeaderWordsAndTables) {
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA cut = NetSpeed(), sweep = NetSpeed();
    tagNETSWEEPACCPARA acc;
    std::memset(&acc, 0, sizeof acc);
    CDWordArray p1, p2;
    CWordArray c1, c2;
    p2.Add(99); // stale contents are replaced
    c2.Add(99);
    CString name = "net job";
    MemFile f;
    ASSERT_EQ(NetLaserWriteStartOutFile(f, dev, cut, sweep, acc, p1, c1, p2, c2, 0, CDRect(0, 0, 100.2, 50),
                                        0.5, -1.0, 1.5f, nullptr, name),
              9216u);
    ASSERT_EQ(f.data.size(), 9216u);
    ASSERT_GT(p1.GetSize(), 1);
    ASSERT_LE(p1.GetSize(), 1024);
    EXPECT_EQ(p1[0], 1000u); // 0.01 mm at the start speed 10 mm/s: 1000 microseconds
    EXPECT_EQ(p2.GetSize(), p1.GetSize());
    EXPECT_EQ(p2[0], 1000u);
    struct Word {
        int word;
        uint16_t value;
    } words[] = {
        {0, 768},     {1, 'Q'}, {8, '5'}, {73, 0}, {74, 100}, {75, 0}, {76, 50}, {77, 100}, // 0.5 x 100 + 50
        {78, 0xFFCE}, // -1.0 x 100 + 50 = -50
        {88, 150},    {89, 0},
    };
    for (const auto& w : words)
        EXPECT_EQ(f.HeaderWord(w.word), w.value) << "word " << w.word;
    EXPECT_EQ(f.HeaderWord(79), p1.GetSize());
    EXPECT_TRUE(IsNearest(p1, f.HeaderWord(80), 33));  // 300 mm/s: 30000 pulses/s
    EXPECT_TRUE(IsNearest(p1, f.HeaderWord(81), 100)); // 100 mm/s on axis 2
    EXPECT_EQ(f.Text(180), "net job");
    for (int i = 512; i < 1024; ++i)
        ASSERT_EQ(f.data[i], 0) << i;
    EXPECT_EQ(f.Word(1024), 1000);
    EXPECT_EQ(f.Word(1024 + 2048), c1[0]);
    EXPECT_EQ(f.Word(1024 + 4096), 1000);
    EXPECT_EQ(f.Word(1024 + 2 * (size_t)p1.GetSize()), 0);
}

// A ramp with more distinct periods than the block holds is cut to the block, keeping its slow end, in
// the file and in the arrays that the planners then use: the header words and every planned index name
// entries that the file holds.
TEST(NetLaserFile, TableLongerThanItsBlockIsCutInTheFileAndTheArrays) {
    struct Case {
        const char* name;
        tagNETAXISPARA axis;
        int16_t top, start, acc, share;
        int built; // entries of the whole ramp
    } cases[] = {
        {"0.1 mm per pulse, up to 2000 mm/s", {100000, 100, 0}, 2000, 1, 100, 100, 1445},
        {"50 pulses per mm, from 1 mm/s", {200000, 1000, 0}, 300, 1, 30, 30, 1242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagNETDEVICEPARA dev = TestNetDevice();
        for (auto& a : dev.axis)
            a = c.axis;
        tagNETSPEEDPARA cut = NetSpeed();
        cut.nTopSpeed = c.top, cut.nStartSpeed = c.start, cut.nAcc = c.acc, cut.nCornerAcc = c.acc;
        cut.nRampShare = c.share;
        cut.nJumpSpeed = c.top;
        tagNETSPEEDPARA sweep = cut;
        tagNETSWEEPACCPARA acc;
        std::memset(&acc, 0, sizeof acc);
        CDWordArray whole, p1, p2;
        CWordArray wholeCounts, c1, c2;
        const double dpp = c.axis.nLead / (c.axis.wPulses * 10000.0);
        ASSERT_EQ(CreateNetPulseSepTable(whole, wholeCounts, cut, 1000000, dpp), 1);
        EXPECT_EQ(whole.GetSize(), c.built);
        CString name;
        MemFile f;
        ASSERT_EQ(NetLaserWriteStartOutFile(f, dev, cut, sweep, acc, p1, c1, p2, c2, 0, CDRect(), 0, 0, 0,
                                            nullptr, name),
                  9216u);
        EXPECT_EQ(f.data.size(), 9216u);
        EXPECT_EQ(p2.GetSize(), 1024);
        ExpectCutToBlock(f, p1, c1, whole, 1024, 1024, (uint16_t)p1[1023]);
        // Two long jumps.
        ExpectPlannedWithinBlock(
            p1, c1, whole, wholeCounts, 1024, [&](MoveLines& recs, CDWordArray& p, CWordArray& n) {
                CArray<C3DDPoint, C3DDPoint&> pts;
                CWordArray flags;
                for (const C3DDPoint& q :
                     {C3DDPoint(0, 0, 0), C3DDPoint(400, 0, 0), C3DDPoint(400, 300, 0)}) {
                    C3DDPoint pt = q;
                    pts.Add(pt);
                    flags.Add(0);
                }
                return (INT_PTR)GetNetLaserRealNewMoveLineArray(recs, pts, flags, p, n, 0, dev, cut, 0, 0, 0);
            });
    }
}

TEST(NetLaserFile, RecordsThatCannotBuildATableWriteNothing) {
    NetJob job;
    job.sweep.nStartSpeed = -3;
    EXPECT_EQ(job.Start(), 0u);
    std::memset(&job.dev, 0, sizeof job.dev);
    job.sweep = NetSpeed();
    EXPECT_EQ(job.Start(), 0u);
    EXPECT_TRUE(job.file.data.empty());
}

// The same frame through the layer's file class on disk: start, records, end patch, read back.
TEST(UsbLaserFile, RoundTripThroughAFileOnDisk) {
    std::string dir = qdtest::TempPath("laserfile_testXXXXXX");
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = std::string(dir) + "/job.dat";
    UsbJob job;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_EQ(LaserWriteStartOutFile(file, job.dev, job.cut, job.sweep, job.p1, job.c1, job.p2, job.c2, 0,
                                         CDRect(0, 0, 10, 10), 0, 0, 0, nullptr, job.name),
                  16896u);
        const uint8_t record[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
        file.Write(record, sizeof record);
        char check[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
        CDRect r(0, 0, 10, 10);
        LaserWriteEndOutFile(file, check, 3, 0, 0, 0, r, 1);
        EXPECT_EQ(file.GetPosition(), 512u);
        EXPECT_EQ(file.GetLength(), 16896u + 32);
        file.Close();
    }
    CFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
    uint8_t header[512];
    ASSERT_EQ(in.Read(header, sizeof header), 512u);
    EXPECT_EQ(header[0] | header[1] << 8, 357);
    EXPECT_EQ(header[162] | header[163] << 8, 3); // word 81
    EXPECT_EQ(header[316] | header[317] << 8, 6); // word 158
    EXPECT_EQ(header[318], 9);                    // check byte 0
    in.Seek(16896 + 16, CFile::begin);
    uint8_t end[16];
    ASSERT_EQ(in.Read(end, sizeof end), 16u);
    EXPECT_EQ(end[0] | end[1] << 8, 0xFFFF);
    in.Close();
    std::remove(path.c_str());
    rmdir(dir.c_str());
}
