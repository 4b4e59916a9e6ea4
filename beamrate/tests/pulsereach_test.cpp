// Lengths to pulses on both sides of zero and at every place: a coordinate a float could hold (a far DXF
// point, a rotary angle on a half pulse) rounds on its own digits, a half away from zero; the reach that
// lets a coordinate a hair below a half round as the half stays a small share of a pulse, so 0 and -0 are
// 0 pulses and a length and its negation differ only in sign at every ratio.
#include "beamrate.h"
#include "pulseconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using motioncore::MMToPulses;
using motioncore::MMToPulsesFit;
using motioncore::PulseRatio;

TEST(PulseReach, ZeroAndLengthsAtRatiosAsFineAsTheReach) {
    const PulseRatio ratios[] = {PulseRatio(1e9, 1), PulseRatio(2e9, 1), PulseRatio(1e12, 1), PulseRatio(1000, 12),
                                 PulseRatio(65535e4, 1)};
    for (const PulseRatio& r : ratios)
        for (const double zero : {0.0, -0.0}) {
            SCOPED_TRACE(std::to_string(r.pulses) + " pulses on " + std::to_string(r.per) + " mm");
            EXPECT_EQ(MMToPulses(zero, r), 0);
            int fit = -1;
            EXPECT_TRUE(MMToPulsesFit(zero, r, fit));
            EXPECT_EQ(fit, 0);
            EXPECT_EQ(motioncore::SpanToWholePulses(zero, 0, r), 0);
            EXPECT_EQ(motioncore::SumToPulsesOverHalf({zero}, r), 0);
            EXPECT_EQ(motioncore::MMToWholePulses(zero, r), 0);
        }
    const struct {
        double mm, perMM;
        int rounded, whole, overHalf; // MMToPulses, SpanToWholePulses from 0, SumToPulsesOverHalf
    } lengths[] = {
        {1e-9, 1e9, 1, 1, 1},          {1.3e-9, 1e9, 1, 1, 1},        {1.45e-9, 1e9, 1, 1, 1},
        {1.5e-9, 1e9, 2, 1, 1},        {1.9e-9, 1e9, 2, 1, 2},        {0.6e-9, 1e9, 1, 0, 1},
        {0.4e-9, 1e9, 0, 0, 0},        {2.5e-9, 1e9, 3, 2, 2},        {1.000001, 1e9, 1000001000, 1000001000, 1000001000},
        {1e-12, 1e12, 1, 1, 1},        {2.5e-12, 1e12, 3, 2, 2},      {2.3e-12, 1e12, 2, 2, 2},
        {4e-13, 1e12, 0, 0, 0},        {1.7e-3, 1e12, 1700000000, 1700000000, 1700000000},
        {0.0005, 2000, 1, 1, 1},       {0.00025, 2000, 1, 0, 0},
    };
    for (const auto& l : lengths) {
        const PulseRatio r(l.perMM, 1);
        SCOPED_TRACE(std::to_string(l.mm * l.perMM) + " pulses at " + std::to_string(l.perMM) + " a mm");
        EXPECT_EQ(MMToPulses(l.mm, r), l.rounded);
        EXPECT_EQ(MMToPulses(-l.mm, r), -l.rounded);
        int fit = 0;
        EXPECT_TRUE(MMToPulsesFit(-l.mm, r, fit));
        EXPECT_EQ(fit, -l.rounded);
        EXPECT_EQ(motioncore::SpanToWholePulses(0, l.mm, r), l.whole);
        EXPECT_EQ(motioncore::SpanToWholePulses(l.mm, 0, r), -l.whole);
        EXPECT_EQ(motioncore::SumToPulsesOverHalf({l.mm}, r), l.overHalf);
    }
}

// Coordinates that are short decimals a float could hold as well: a rotary angle on a half pulse of a
// turn of 512 to 8192 pulses, the station's point at 12.001953125 mm (3072.5 pulses on 3200 pulses a
// 12.5 mm turn and on 1280 on a 5 mm lead), a picture's line of 0.125 mm at 999999.5 mm on 8 pulses a mm.
TEST(PulseReach, ShortDecimalsRoundOnTheirOwnDigits) {
    for (const double turn : {512.0, 1024.0, 1536.0, 2048.0, 3072.0, 4096.0, 8192.0}) {
        const PulseRatio r(turn, 360);
        for (const long long k : {0LL, 1LL, 20LL, 24LL, 255LL, 511LL}) {
            const double angle = (double)(2 * k + 1) * 180 / turn;
            EXPECT_EQ(MMToPulses(angle, r), k + 1) << angle << " of " << turn;
            EXPECT_EQ(MMToPulses(-angle, r), -(k + 1)) << -angle << " of " << turn;
        }
    }
    EXPECT_EQ(MMToPulses(7.20703125, PulseRatio(1024, 360)), 21);
    EXPECT_EQ(MMToPulses(-8.61328125, PulseRatio(1024, 360)), -25);

    tagNETDEVICEPARA net;
    std::memset(&net, 0, sizeof net);
    net.axis[0] = {125000, 3200, 0};
    net.axis[1] = {50000, 1280, 0};
    for (const int axis : {0, 1}) {
        EXPECT_EQ(NetLaserMM2PulseNumber(axis, 12.001953125, net), 3073) << axis;
        EXPECT_EQ(NetLaserMM2PulseNumber(axis, -12.001953125, net), -3073) << axis;
        EXPECT_EQ(motioncore::MMToWholePulses(12.001953125, motioncore::NetPulsesPerMM(net, axis)), 3072);
    }

    tagDEVICEPARA usb;
    std::memset(&usb, 0, sizeof usb);
    usb.axis[0] = {200, 0, 50.0, 2, {}}; // 8 pulses a millimetre
    EXPECT_EQ(motioncore::SpanToWholePulses(999999.5, 999999.625, motioncore::UsbPulsesPerMM(usb, 0)), 1);
    EXPECT_EQ(motioncore::SpanToWholePulses(-999999.625, -999999.5, motioncore::UsbPulsesPerMM(usb, 0)), 1);
    EXPECT_EQ(MMToPulses(300059.625, PulseRatio(1000, 12)), 25004969); // 25004968.75
    EXPECT_EQ(MMToPulses(70000.0625, PulseRatio(8, 1)), 560001);       // 560000.5
    EXPECT_EQ(MMToPulses(-70000.0625, PulseRatio(8, 1)), -560001);
}
