// Sweep paths in whole laser jobs on a simulated USB controller and a network controller: every job is
// replayed by the simulation, walked record by record with the check recomputed, and its header's
// speed-index maximum stays within the speed table although the sweep records carry large words.
#include "devicetestkit.h"
#include "laserjobfile.h"
#include "lasersweeppath.h"
#include "pathtestkit.h"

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
    EXPECT_EQ(slope->MaxPower(), 100);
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

} // namespace
