// Sweep paths in whole laser jobs on a simulated USB controller and a network controller: every job is
// replayed by the simulation, walked record by record with the check recomputed, and its header's
// speed-index maximum stays within the speed table although the sweep records carry large words.
#include "devicetestkit.h"
#include "entryexit.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "pathtestkit.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace devicetest;

namespace {

class SweepJob : public DeviceHostTest {
protected:
    void SetUp() override {
        DeviceHostTest::SetUp();
        m_path = m_folder + "/sweep.dat";
    }
    CLaserSweepPath* AddSweep(int ele, int slope, std::vector<CDPoint> ring) {
        auto* p = new CLaserSweepPath(ele, 0);
        p->SetLayerID(1);
        p->Speed() = 200;
        p->MaxPower() = 120;
        p->m_fLineSpace = 0.5f;
        p->m_nLineMode = 1;
        p->m_bSlope = slope;
        p->m_fSlopeWidth = 1.5f;
        p->SlopePower1() = 80;
        p->m_fYSpeed = 5; // 500 pulses: word 6 of the records is 2000
        CRingArray rings;
        CDPointArray a;
        for (const CDPoint& q : ring)
            a.Add(q);
        a.Add(ring[0]);
        rings.AddNewRing(a);
        p->Calc(ele, rings);
        manager.AddNewPath(p);
        return p;
    }
    long Run(bool network) {
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(m_path), CFile::modeCreate | CFile::modeReadWrite));
        CWordArray eleIds;
        eleIds.Add(1);
        eleIds.Add(2);
        CString layers("1"), header("job"), spare;
        CWordArray colours;
        C3DDPoint start;
        CDRect job(0, 0, 200, 100), used;
        int maxPower = 0, maxCut = 0;
        const long result =
            network ? manager.NetOutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start, job,
                                                used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0)
                    : manager.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start, job,
                                             used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
        if (file.GetLength() > 0) {
            EXPECT_EQ(LaserStimulateOut(file), (ULONG)result);
        }
        file.Close();
        bytes = FileBytes(m_path);
        return result;
    }
    void ExpectSoundFile(size_t headSize) {
        const JobWalk walk = WalkJob(bytes, headSize);
        ASSERT_NE(walk.endAt, 0u);
        EXPECT_TRUE(walk.checkMatches);
        int codes[8] = {};
        for (const tagNEWMOVELINE& r : walk.records)
            if (r.nX >= 0x8001 && r.nX <= 0x8006)
                ++codes[r.nX - 0x8000];
        EXPECT_GE(codes[1], 1);
        EXPECT_EQ(codes[1], codes[2]);
        EXPECT_GE(codes[5], 1);
        EXPECT_EQ(codes[5], codes[6]);
        const uint16_t maxIndex = At<uint16_t>(bytes, 2 * CTRL_W_WORK_INDEX);
        const uint16_t tableCount = At<uint16_t>(bytes, 2 * CTRL_W_TABLE_COUNT);
        EXPECT_LT(maxIndex, tableCount);
        EXPECT_EQ(maxSweep, 2000);
    }

    std::string m_path;
    CPathManager manager;
    std::vector<BYTE> bytes;
    int maxSweep = 0;
};

TEST_F(SweepJob, PlainAndSlopeSweepsOnAUsbController) {
    OpenUsb();
    AddSweep(1, 0, {{10, 10}, {60, 10}, {60, 30}, {10, 30}});
    CLaserSweepPath* slope = AddSweep(2, 1, {{80, 10}, {90, 10}, {90, 40}, {80, 40}});
    const long result = Run(false);
    ASSERT_GT(result, 0);
    ExpectSoundFile(CTRL_USB_LASER_START);
    EXPECT_EQ(slope->MaxPower(), 120); // written at 100 %, the stored power kept
    EXPECT_GT(At<int32_t>(bytes, LASER_HDR_SWEEP_DIST), 0);
}

TEST_F(SweepJob, PlainAndSlopeSweepsOnANetworkController) {
    OpenNetFile(NetSettings());
    AddSweep(1, 0, {{10, 10}, {60, 10}, {60, 30}, {10, 30}});
    AddSweep(2, 1, {{80, 10}, {90, 10}, {90, 40}, {80, 40}});
    const long result = Run(true);
    ASSERT_GT(result, 0);
    ExpectSoundFile(CTRL_NET_LASER_START);
    EXPECT_GT(At<int32_t>(bytes, LASER_HDR_SWEEP_DIST), 0);
}

// Outputs of an unchanged document: the job does not change the paths' modes, so the mode table keeps
// one entry and every output is the same file, byte for byte (the host resets the tool direction before
// each job, as the design view does).
TEST_F(SweepJob, RepeatedOutputsOfAnUnchangedDocumentAreIdentical) {
    OpenNetFile(NetSettings());
    tagLASERMODEINFO mode{};
    std::strcpy(mode.szName, "ACC");
    mode.byKind = 2;
    mode.nSpeed = 2000; // 200 mm/s; the curve ends at another value
    mode.nPowerPoints = 2;
    mode.nPowerX[0] = 40, mode.nPowerX[1] = 90;
    mode.nPowerY[0] = 30, mode.nPowerY[1] = 100;
    CLaserSweepPath* plain = AddSweep(1, 0, {{10, 10}, {60, 10}, {60, 30}, {10, 30}});
    CLaserSweepPath* slope = AddSweep(2, 1, {{80, 10}, {90, 10}, {90, 40}, {80, 40}});
    for (CLaserSweepPath* p : {plain, slope})
        p->SetModeInfoDetail(mode);
    std::vector<std::vector<BYTE>> outputs;
    for (int run = 0; run < 3; ++run) {
        SetInitToolDrct();
        ASSERT_GT(Run(true), 0) << run;
        outputs.push_back(bytes);
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
        EXPECT_EQ(manager.GetLaserModeInfo(modes), 1) << run;
        for (CLaserSweepPath* p : {plain, slope})
            EXPECT_EQ(0, std::memcmp(&p->GetModeInfoDetail(), &mode, sizeof mode)) << run;
    }
    for (int run = 1; run < 3; ++run) {
        ASSERT_EQ(outputs[run].size(), outputs[0].size()) << run;
        const auto diff = std::mismatch(outputs[0].begin(), outputs[0].end(), outputs[run].begin());
        EXPECT_TRUE(diff.first == outputs[0].end())
            << "output " << run << " differs from byte " << (diff.first - outputs[0].begin());
    }
}

} // namespace
