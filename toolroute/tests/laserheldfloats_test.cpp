// Numbers typed into laser paths reach the job as the decimals they were typed as: the drill's start on
// the rim of its first hole, the lines of an engraving a whole number of spacings apart and the job's
// highest sweep speed, each against exact arithmetic on the typed digits, through the written job.
#include "devicetestkit.h"
#include "laserdrillpath.h"
#include "laserimagepath.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "pathmanager.h"
#include "pathtestkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

using namespace devicetest;

namespace {

// A length typed with up to four decimals, from its count of 0.0001 mm.
std::string Typed(long long tenThousandths) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%04lld", tenThousandths / 10000, tenThousandths % 10000);
    return text;
}

// A half of a pulse or more rounds away from zero: the pulses of num / den (both above 0).
long long HalfUp(long long num, long long den) {
    return (2 * num + den) / (2 * den);
}

// A point drill of element 1 on layer 1 at 30 mm/s.
class HeldDrill : public CLaserDrillPointPath {
public:
    HeldDrill() : CLaserDrillPointPath(1, 0) {
        SetLayerID(1);
        m_fSpeed = 30;
        m_nMaxPower = 50;
        m_ModeInfo.byPower = 50;
    }
};

class HeldJob : public DeviceHostTest {
protected:
    // Writes the paths of elements 1 and 2 of the manager as one job on the open controller; the file.
    std::vector<BYTE> Write(CPathManager& manager, bool network, int* maxSweep = nullptr) {
        const std::string path = m_folder + "/held.dat";
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
        CWordArray eleIds, colours;
        eleIds.Add(1), eleIds.Add(2);
        CString layers("1"), header("job"), spare;
        C3DDPoint start;
        CDRect job(0, 0, 200, 100), used;
        int maxPower = 0, maxCut = 0, sweep = 0;
        const long result =
            network ? manager.NetOutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start,
                                                job, used, 1, 0, 0.0f, maxPower, maxCut, sweep, 0)
                    : manager.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start,
                                             job, used, 1, 0, 0.0f, maxPower, maxCut, sweep, 0);
        EXPECT_GT(result, 0);
        file.Close();
        if (maxSweep)
            *maxSweep = sweep;
        return FileBytes(path);
    }
};

// The job starts on the rim of the first hole, its centre plus half the typed diameter: a rim on a half
// pulse (0.01 mm on both controllers) is written a pulse up, as the centre and the radius typed give it.
// Half the single-precision diameter in binary put 1.5 + 7.91 / 2 = 5.455 mm at 545 pulses where 546.
TEST_F(HeldJob, TheDrillStartsOnTheRimOfItsFirstHoleOnAHalfPulse) {
    // Diameters of 1 to 4 decimals (0.0001 mm), each with an even count so that a rim can lie on a half.
    const long long diameters[] = {24300, 3000, 17000, 500, 79100, 1220, 24680, 102, 55554, 127000, 8100};
    const long long bases[] = {15000, 100000, 1234000, 0}; // where the centres lie, near these
    for (const bool network : {false, true}) {
        if (network)
            OpenNetFile(NetSettings());
        else
            OpenUsb();
        for (const long long d : diameters)
            for (const long long base : bases) {
                // 2 x + d on an odd multiple of a half pulse (100 units of 0.0001 mm on 200).
                long long x = base + (((100 - d - 2 * base) % 200 + 200) % 200) / 2;
                if ((2 * x + d) % 200 != 100)
                    x += 50; // d / 2 lies on a half of a unit of 0.0001 mm: no such centre on the grid
                ASSERT_EQ((2 * x + d) % 200, 100);
                const std::string dText = Typed(d), xText = Typed(x);
                SCOPED_TRACE((network ? "network: diameter " : "USB: diameter ") + dText + " at " + xText);
                CPathManager manager;
                auto* drill = new HeldDrill;
                drill->HoleDiameter() = std::strtof(dText.c_str(), nullptr);
                CRingArray mark;
                mark.AddPoint(CDPoint(std::strtod(xText.c_str(), nullptr), 4.3));
                drill->Calc(1, mark);
                manager.AddNewPath(drill);
                const std::vector<BYTE> bytes = Write(manager, network);
                ASSERT_GT(bytes.size(), (size_t)LASER_HDR_START_Y + 4);
                // (2 x + d) / 2 in 0.0001 mm, 100 of them a pulse.
                EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_X), HalfUp(2 * x + d, 200));
                EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_Y), 9570); // 100 - 4.3 mm
            }
    }
}

// On the fly the drill moves at 100 mm over the typed burst time, and the network controller's speed word
// drops the fraction of that decimal: a burst of 0.8 ms is 125 mm/s, the word of a burst of 0.7999 ms
// (125.0156), so the two jobs are the same, byte for byte. 100 over the single-precision 0.8 gave 124.
TEST_F(HeldJob, AnOnTheFlyDrillRunsAtTheSpeedOfItsTypedBurstTime) {
    OpenNetFile(NetSettings());
    const struct {
        const char *burst, *same;
    } cases[] = {{"0.8", "0.7999"}, {"0.4", "0.3999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.burst) + " ms");
        std::vector<BYTE> jobs[2];
        for (int k = 0; k < 2; ++k) {
            CPathManager manager;
            auto* drill = new HeldDrill;
            drill->OnTheFly() = 1;
            drill->BurstTime() = std::strtof(k == 0 ? c.burst : c.same, nullptr);
            for (const CDPoint& p : {CDPoint(20, 20), CDPoint(35.5, 20), CDPoint(51, 27.25)})
                drill->GetDrillPoints().Add(p);
            manager.AddNewPath(drill);
            jobs[k] = Write(manager, true);
        }
        ASSERT_GT(jobs[0].size(), (size_t)CTRL_NET_LASER_START);
        EXPECT_TRUE(jobs[0] == jobs[1]);
    }
}

// The highest sweep speed of the job is the typed speed in tenths, the fraction dropped: a sweep at 2.1
// mm/s is 21, where its single-precision value (2.0999999) gave 20.
TEST_F(HeldJob, TheJobsHighestSweepSpeedIsTheTypedOneInTenths) {
    OpenUsb();
    const struct {
        const char* typed;
        int tenths;
    } cases[] = {{"2.1", 21}, {"12.7", 127}, {"0.7", 7}, {"99.9", 999}, {"4.35", 43}, {"1000.1", 10001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CPathManager manager;
        auto* sweep = new CLaserSweepPath(1, 0);
        sweep->SetLayerID(1);
        sweep->Speed() = std::strtof(c.typed, nullptr);
        sweep->m_fLineSpace = 0.5f;
        CRingArray rings;
        CDPointArray a;
        for (const CDPoint& q :
             {CDPoint(10, 10), CDPoint(30, 10), CDPoint(30, 20), CDPoint(10, 20), CDPoint(10, 10)})
            a.Add(q);
        rings.AddNewRing(a);
        sweep->Calc(1, rings);
        manager.AddNewPath(sweep);
        int maxSweep = 0;
        Write(manager, false, &maxSweep);
        EXPECT_EQ(maxSweep, c.tenths);
    }
}

// ---- The lines of an engraving ----

struct Block {
    int kind;
    std::vector<CDPoint> points;
};
std::vector<Block> g_blocks;
void Probe(int kind, int, const CSweepPointArray& points, const CWordArray&, const tagSWEEPPARARECORD*, int) {
    if (kind == SWEEP_PROBE_RECORDS)
        return;
    Block b{kind, {}};
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        b.points.emplace_back(points[i].x, points[i].y);
    g_blocks.push_back(b);
}

// Engraves the picture on the device; the y of each engraved line, in Y pulses as the job's moves count
// them.
template <typename Dev, typename Speed>
std::vector<int> LinePulses(CLaserImagePath& p, Dev dev, Speed speed) {
    pathtest::ScratchFile scratch("heldlines.bin");
    CFile file(scratch.Path(), CFile::modeCreate | CFile::modeReadWrite);
    CDWordArray periods, sweepPeriods;
    CWordArray counts, sweepCounts;
    sweepPeriods.Add(4000);
    sweepCounts.Add(200);
    p.SetSweepAcctable(sweepPeriods, sweepCounts);
    p.Speed() = 100;
    CDRect job(0, 0, 200, 100);
    char check[16] = {};
    int maxIndex = 0;
    C3DDPoint pos(0, 0, 0);
    g_blocks.clear();
    SetSweepOutputProbe(&Probe);
    int result = 0;
    if constexpr (std::is_same_v<Dev, tagDEVICEPARA>)
        result = p.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    else
        result = p.NetOutput(file, pos, dev, speed, periods, counts, check, maxIndex, job);
    SetSweepOutputProbe(nullptr);
    EXPECT_EQ(result, 1);
    std::vector<int> lines;
    for (const Block& b : g_blocks)
        if (b.points.size() == 3) { // a line: run-in, its left edge, run-out
            if constexpr (std::is_same_v<Dev, tagDEVICEPARA>)
                lines.push_back(LaserMM2PulseNumber(1, b.points[1].y, dev));
            else
                lines.push_back(NetLaserMM2PulseNumber(1, b.points[1].y, dev));
        }
    return lines;
}

// Line n of a picture lies n typed spacings above its bottom line, on the decimals: with spacings of 1 to
// 5 decimals, lines on a half pulse (0.01 mm) are written a pulse up on both controllers. The spacing's
// single-precision value gave 39.7 + 0.105 mm at 3980 pulses where 3981.
TEST(HeldLines, AnEngravingsLinesLieWholeTypedSpacingsApart) {
    const struct {
        long long spacing; // 0.00001 mm
        int rows;
    } cases[] = {{50000, 4}, {15000, 7}, {10500, 9}, {1250, 12}, {625, 16}, {3500, 9}, {24500, 5}, {8750, 8}};
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld.%05lld", c.spacing / 100000, c.spacing % 100000);
        const float spacing = std::strtof(text, nullptr);
        const long long height = c.spacing * c.rows; // 0.00001 mm
        char heightText[32];
        std::snprintf(heightText, sizeof heightText, "%lld.%05lld", height / 100000, height % 100000);
        HDIB pic = pathtest::Picture(4, c.rows, 1, [](int, int) { return 0; }); // every pixel marked
        for (const bool network : {false, true}) {
            SCOPED_TRACE(std::string(network ? "network, spacing " : "USB, spacing ") + text);
            CLaserImagePath p;
            p.m_fLineSpace = spacing;
            p.m_nImageMode = 2;
            // The bottom line at 100 - 60.3 = 39.7 mm, on a whole pulse.
            const double bottom = 60.3;
            CDRect rect(10, bottom - std::strtod(heightText, nullptr), 12, bottom);
            p.CopyDataFromSrc(pic, rect);
            const std::vector<int> lines = network ? LinePulses(p, NetSettings().devPara, tagNETSPEEDPARA{})
                                                   : LinePulses(p, LaserDevice(), tagSPEEDPARA{});
            ASSERT_EQ(lines.size(), (size_t)c.rows);
            for (int n = 0; n < c.rows; ++n)
                EXPECT_EQ(lines[(size_t)n], 3970 + HalfUp(n * c.spacing, 1000)) << "line " << n;
        }
        GlobalFree(pic);
    }
}

} // namespace
