// The exported builders and conversions of the laser library, through their array interfaces.
#include "beamrate.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LaserExports, CreatePulseSepTableReplacesTheArrays) {
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 10, 30};
    sp.nStartRate = 5;
    CDWordArray periods;
    CWordArray counts;
    periods.Add(1);
    counts.Add(1);
    ASSERT_EQ(CreatePulseSepTable(periods, counts, sp, 1000, 1.0), 3);
    ASSERT_EQ(periods.GetSize(), 3);
    EXPECT_EQ(periods[0], 200u);
    EXPECT_EQ(periods[2], 100u);
    EXPECT_EQ(counts.GetSize(), 3);
    sp.nStartRate = 0;
    EXPECT_EQ(CreatePulseSepTable(periods, counts, sp, 1000, 1.0), 0);
    EXPECT_EQ(periods.GetSize(), 0);
    EXPECT_EQ(counts.GetSize(), 0);
}

TEST(LaserExports, CreateNetPulseSepTableAppends) {
    tagNETSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.nTopSpeed = 100, sp.nStartSpeed = 10, sp.nAcc = 1000, sp.nCornerAcc = 1000, sp.nRampShare = 50;
    CDWordArray periods;
    CWordArray counts;
    periods.Add(5);
    counts.Add(6);
    ASSERT_EQ(CreateNetPulseSepTable(periods, counts, sp, 16000000, 1.0), 1);
    ASSERT_EQ(periods.GetSize(), 9);
    EXPECT_EQ(periods[0], 5u);
    EXPECT_EQ(periods[1], 100000u);
    sp.nRampShare = 0;
    EXPECT_EQ(CreateNetPulseSepTable(periods, counts, sp, 1000000, 1.0), 0);
    EXPECT_EQ(periods.GetSize(), 9);
}

TEST(LaserExports, MillimetresToPulsesAndStepLength) {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {200, 0, 5.0, 2, {}}; // 80 pulses/mm, 0.0125 mm per pulse
    dev.axis[1] = {200, 0, 5.0, 4, {}}; // 160 pulses/mm
    EXPECT_EQ(LaserMM2PulseNumber(0, -1.25, dev), -100);
    EXPECT_EQ(LaserMM2PulseNumber(1, 1.25, dev), 200);
    EXPECT_EQ(LaserMM2PulseNumber(2, 1.25, dev), 0); // no third axis
    EXPECT_DOUBLE_EQ(GetLaserAdvDist(dev), 0.0125);
    dev.axis[1].nSubdivide = 1; // now Y is coarser
    EXPECT_DOUBLE_EQ(GetLaserAdvDist(dev), 0.025);

    tagNETDEVICEPARA net;
    std::memset(&net, 0, sizeof net);
    net.axis[2] = {40000, 8000, 0}; // 2000 pulses/mm
    EXPECT_EQ(NetLaserMM2PulseNumber(2, 0.00025, net), 1);
    EXPECT_EQ(NetLaserMM2PulseNumber(2, -0.00025, net), -1);
    EXPECT_EQ(NetLaserMM2PulseNumber(0, 3, net), 0);
}
