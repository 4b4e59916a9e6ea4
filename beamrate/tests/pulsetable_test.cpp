// Table builders, conversions and the table search, on small records whose ramps can be followed pulse by
// pulse by hand (clock 1000, one millimetre per pulse) and on realistic machines.
#include "pulseconv.h"
#include "pulsetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace motioncore;

namespace {

tagSPEEDPARA SpeedRecord(std::vector<std::pair<double, double>> levels, int startRate, float finalAcc) {
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    for (size_t i = 0; i < levels.size(); ++i) {
        sp.level[i].nUsed = 1;
        sp.level[i].dSpeed = levels[i].first;
        sp.level[i].dAcc = levels[i].second;
    }
    sp.nStartRate = (int16_t)startRate;
    sp.fFinalAcc = finalAcc;
    return sp;
}

tagNETSPEEDPARA NetSpeed(int top, int start, int acc, int firstAcc, int share) {
    tagNETSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.nTopSpeed = (int16_t)top;
    sp.nStartSpeed = (int16_t)start;
    sp.nAcc = (int16_t)acc;
    sp.nCornerAcc = (int16_t)firstAcc;
    sp.nRampShare = (int16_t)share;
    return sp;
}

bool Descending(const PulseTable& t) {
    for (int i = 1; i < t.Size(); ++i)
        if (t.periods[i] > t.periods[i - 1])
            return false;
    return true;
}

uint64_t Pulses(const PulseTable& t) {
    uint64_t n = 0;
    for (uint16_t c : t.counts)
        n += c;
    return n;
}

} // namespace

TEST(PulseConversion, RoundsHalfAwayFromZeroWithTheSign) {
    struct Case {
        double mm, perMM;
        int pulses;
    } cases[] = {
        {-1.25, 80, -100},  {0.5 / 80, 80, 1},    {-0.5 / 80, 80, -1}, {0, 80, 0},
        {0.49 / 80, 80, 0}, {1e12, 1e3, INT_MAX}, {1, HUGE_VAL, 0},    {1, NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MMToPulses(c.mm, PulseRatio(c.perMM)), c.pulses) << c.mm << " mm at " << c.perMM;
}

TEST(PulseConversion, AxisFactorsOfTheThreeFamilies) {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {200, 0, 5.0, 16, {}};      // 640 pulses/mm
    dev.axis[1] = {400, 0, 2.5, 10, {}};      // 1600 pulses/mm
    dev.axis[2] = {65536, 0, 1.0, 65536, {}}; // 32-bit product wraps to 0
    EXPECT_DOUBLE_EQ(UsbPulsesPerMM(dev, 0), 640);
    EXPECT_DOUBLE_EQ(UsbDistPerPulse(dev, 1), 2.5 / 4000);
    EXPECT_DOUBLE_EQ(UsbPulsesPerMM(dev, 2), 65536.0 * 65536.0);
    EXPECT_DOUBLE_EQ(MachinePulsesPerMM(dev, 2), 0);
    EXPECT_DOUBLE_EQ(UsbDistPerPulse(dev, 2), 0);
    EXPECT_DOUBLE_EQ(UsbPulsesPerMM(dev, 3), 0);

    tagNETDEVICEPARA net;
    std::memset(&net, 0, sizeof net);
    net.axis[0] = {50000, 10000, 0}; // 5 mm lead, 10000 pulses: 2000 pulses/mm
    EXPECT_DOUBLE_EQ(NetPulsesPerMM(net, 0), 2000);
    EXPECT_DOUBLE_EQ(NetDistPerPulse(net, 0), 0.0005);
    EXPECT_DOUBLE_EQ(NetPulsesPerMM(net, 1), 0); // no lead
    EXPECT_DOUBLE_EQ(NetDistPerPulse(net, 1), 0);
}

TEST(NearestEntry, FindsTheClosestPeriod) {
    const uint32_t t[] = {1000, 500, 300, 200, 100};
    struct Case {
        int count;
        uint32_t wanted;
        int index;
    } cases[] = {
        {5, 2000, 0}, {5, 1000, 0}, {5, 500, 1}, {5, 400, 1}, // a tie gives the slower entry
        {5, 401, 1},  {5, 399, 2},  {5, 150, 3}, {5, 149, 4},  {5, 50, 4}, {5, 0, 4},
        {2, 10, 1},   {2, 999, 0},  {1, 10, 0},  {1, 5000, 0}, {0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestEntry(t, c.count, c.wanted), c.index) << c.count << " entries, " << c.wanted;
    EXPECT_EQ(NearestEntry(nullptr, 0, 7), 0);
}

// Ramps small enough to follow by hand: clock 1000 ticks, 1 mm per pulse.
TEST(RampTable, HandComputedRamps) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> levels;
        int startRate;
        float finalAcc;
        RampKind kind;
        std::vector<uint32_t> periods;
        std::vector<uint16_t> counts;
    } cases[] = {
        // X: 10 -> 7 (period 142) -> 2.7, below the start rate 5: the start period 1000 / 5 comes first.
        {"one level to the start rate", {{10, 30}}, 5, 0, RampKind::Laser, {200, 142, 100}, {1, 1, 1}},
        // Below the slow-down speed 10 (half of level 0) the final acceleration 40 shrinks by 80 per second
        // and runs out at the sixth pulse (period 492), before the start rate.
        {"final acceleration runs out",
         {{20, 40}},
         1,
         40,
         RampKind::Laser,
         {492, 158, 97, 75, 63, 55, 50},
         {1, 1, 1, 1, 1, 1, 1}},
        // The machine-tool builder keeps the slow-down speed 0, so it decelerates down to the start rate.
        {"machine tool",
         {{20, 40}},
         1,
         40,
         RampKind::Machine,
         {1000, 158, 97, 75, 63, 55, 50},
         {1, 1, 1, 1, 1, 1, 1}},
        // Level 1 (20 mm/s, 30) blends into level 0 (10 mm/s, 60) on the way down.
        {"two levels",
         {{10, 60}, {20, 30}},
         2,
         30,
         RampKind::Laser,
         {440, 274, 102, 72, 60, 54, 50},
         {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        tagSPEEDPARA sp = SpeedRecord(c.levels, c.startRate, c.finalAcc);
        PulseTable t;
        ASSERT_TRUE(BuildRampTable(t, sp, c.kind, 1000, 1.0)) << c.what;
        EXPECT_EQ(t.periods, c.periods) << c.what;
        EXPECT_EQ(t.counts, c.counts) << c.what;
    }
}

TEST(RampTable, WithoutLevelsTheJumpAndWorkSpeedsServe) {
    tagSPEEDPARA sp = SpeedRecord({}, 5, 0);
    sp.dJumpSpeed = 10; // top speed
    sp.dWorkSpeed = 30; // read as the acceleration
    PulseTable t;
    ASSERT_TRUE(BuildRampTable(t, sp, RampKind::Laser, 1000, 1.0));
    EXPECT_EQ(t.periods, (std::vector<uint32_t>{200, 142, 100}));
}

TEST(RampTable, SlowDownSpeedZeroIsWrittenBackAsHalfTheLevelZeroSpeed) {
    tagSPEEDPARA sp = SpeedRecord({{20, 40}}, 1, 40);
    PulseTable t;
    ASSERT_TRUE(BuildRampTable(t, sp, RampKind::Laser, 1000, 1.0));
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 10);
    sp.fSlowDownSpeed = 0;
    ASSERT_TRUE(BuildRampTable(t, sp, RampKind::Machine, 1000, 1.0));
    EXPECT_FLOAT_EQ(sp.fSlowDownSpeed, 0); // the machine-tool builder changes nothing
}

TEST(RampTable, RealisticLaserRamp) {
    // 300 mm/s at 0.01 mm per pulse, 16 MHz, start rate 1000 pulses/s.
    tagSPEEDPARA sp = SpeedRecord({{100, 8000}, {300, 5000}}, 1000, 3000);
    PulseTable t;
    ASSERT_TRUE(BuildRampTable(t, sp, RampKind::Laser, 16000000, 0.01));
    EXPECT_EQ(t.Size(), 565);
    EXPECT_EQ(t.periods.front(), 16000u); // 16000000 / 1000
    EXPECT_EQ(t.counts.front(), 1);
    EXPECT_EQ(t.periods.back(), 533u); // trunc(16000000 x 0.01 / 300)
    EXPECT_EQ(t.counts.back(), 3);
    EXPECT_EQ(Pulses(t), 740u);
    EXPECT_TRUE(Descending(t));
}

TEST(RampTable, LongRunsAreSplitAtTheLargestRepeatCount) {
    // 1000 mm/s at 0.001 mm: near the top one period lasts far more than 65535 pulses.
    tagSPEEDPARA sp = SpeedRecord({{1000, 400}}, 200, 400);
    PulseTable t;
    ASSERT_TRUE(BuildRampTable(t, sp, RampKind::Machine, 16000000, 0.001));
    ASSERT_GE(t.Size(), 2);
    EXPECT_EQ(t.periods.back(), 16u);
    int full = 0;
    for (int i = 1; i < t.Size(); ++i)
        if (t.periods[i] == t.periods[i - 1] && t.counts[i - 1] == kMaxRepeat)
            ++full;
    EXPECT_GT(full, 0);
    // About v^2 / 2a of ramp: 1250 mm, 1.25 million pulses.
    EXPECT_NEAR((double)Pulses(t), 1.25e6, 0.02e6);
    EXPECT_TRUE(Descending(t));
}

TEST(RampTable, LaserTableOverTheLimitKeepsTheSlowEnd) {
    tagSPEEDPARA sp = SpeedRecord({{1000, 50}}, 100, 50);
    sp.fSlowDownSpeed = 0.05; // below the start rate: both builders end there alike
    PulseTable laser, machine;
    tagSPEEDPARA copy = sp;
    ASSERT_TRUE(BuildRampTable(machine, copy, RampKind::Machine, 16000000, 0.001));
    ASSERT_GT(machine.Size(), kLaserTableLimit);
    ASSERT_TRUE(BuildRampTable(laser, sp, RampKind::Laser, 16000000, 0.001));
    ASSERT_EQ(laser.Size(), kLaserTableCut);
    EXPECT_EQ(laser.periods.front(), 160000u);
    EXPECT_GT(laser.periods.back(), 16u); // the fastest entries are gone
    EXPECT_TRUE(std::equal(laser.periods.begin(), laser.periods.end(), machine.periods.begin()));
}

TEST(RampTable, HostileRecordsFailFast) {
    auto good = [] { return SpeedRecord({{100, 1000}, {300, 800}}, 500, 1000); };
    struct Case {
        const char* what;
        void (*spoil)(tagSPEEDPARA&);
        int clock;
        double dpp;
    } cases[] = {
        {"all zero", [](tagSPEEDPARA& s) { std::memset(&s, 0, sizeof s); }, 16000000, 0.01},
        {"start rate 0", [](tagSPEEDPARA& s) { s.nStartRate = 0; }, 16000000, 0.01},
        {"negative start rate", [](tagSPEEDPARA& s) { s.nStartRate = -5; }, 16000000, 0.01},
        {"distance per pulse 0", [](tagSPEEDPARA&) {}, 16000000, 0},
        {"negative distance per pulse", [](tagSPEEDPARA&) {}, 16000000, -0.01},
        {"clock 0", [](tagSPEEDPARA&) {}, 0, 0.01},
        {"level speed 0", [](tagSPEEDPARA& s) { s.level[0].dSpeed = 0; }, 16000000, 0.01},
        {"negative acceleration", [](tagSPEEDPARA& s) { s.level[1].dAcc = -800; }, 16000000, 0.01},
        {"acceleration under a pulse", [](tagSPEEDPARA& s) { s.level[0].dAcc = 0.001; }, 16000000, 0.01},
        {"equal level speeds", [](tagSPEEDPARA& s) { s.level[1].dSpeed = 100; }, 16000000, 0.01},
        {"gap below the active level", [](tagSPEEDPARA& s) { s.level[3] = s.level[1], s.level[1] = {}; },
         16000000, 0.01},
        {"final acceleration 0", [](tagSPEEDPARA& s) { s.fFinalAcc = 0; }, 16000000, 0.01},
        {"final acceleration negative", [](tagSPEEDPARA& s) { s.fFinalAcc = -1; }, 16000000, 0.01},
        {"top speed under a pulse", [](tagSPEEDPARA& s) { s.level[1].dSpeed = 0.001; }, 16000000, 0.01},
        {"not a number", [](tagSPEEDPARA& s) { s.level[1].dSpeed = NAN; }, 16000000, 0.01},
    };
    for (const auto& c : cases) {
        tagSPEEDPARA sp = good();
        c.spoil(sp);
        tagSPEEDPARA before = sp;
        PulseTable t;
        t.periods = {1, 2};
        t.counts = {1, 2};
        EXPECT_FALSE(BuildRampTable(t, sp, RampKind::Laser, c.clock, c.dpp)) << c.what;
        EXPECT_EQ(t.Size(), 0) << c.what;
        EXPECT_EQ(std::memcmp(&before, &sp, sizeof sp), 0) << c.what;
    }
    tagSPEEDPARA sp = good();
    PulseTable t;
    EXPECT_TRUE(BuildRampTable(t, sp, RampKind::Laser, 16000000, 0.01));
}

// Network ramp, 1 mm per pulse: periods are microseconds of 1 / v seconds.
TEST(NetTable, HandComputedRamp) {
    // Top 100, start 10, acceleration 1000, first step of the last phase 1000, share 50 %: phase 1 ends at
    // 25 mm/s, phase 2 at 75 mm/s; the taper (w = 20000) ends when its acceleration turns negative.
    tagNETSPEEDPARA sp = NetSpeed(100, 10, 1000, 1000, 50);
    PulseTable t;
    ASSERT_TRUE(BuildNetTable(t, sp, 1.0));
    EXPECT_EQ(t.periods, (std::vector<uint32_t>{100000, 40000, 15384, 13333, 11320, 10630, 10287, 10192}));
    EXPECT_EQ(t.counts, (std::vector<uint16_t>(8, 1)));
}

TEST(NetTable, RealisticRampStartsAtTheStartSpeed) {
    tagNETSPEEDPARA sp = NetSpeed(500, 20, 3000, 2000, 30);
    PulseTable t;
    ASSERT_TRUE(BuildNetTable(t, sp, 0.005));
    EXPECT_EQ(t.periods.front(), 250u); // 0.005 mm at 20 mm/s
    EXPECT_GE(t.periods.back(), 10u);   // never faster than 500 mm/s
    EXPECT_TRUE(Descending(t));
}

TEST(NetTable, HostileRecordsFailFast) {
    struct Case {
        const char* what;
        tagNETSPEEDPARA sp;
        double dpp;
    } cases[] = {
        {"all zero", NetSpeed(0, 0, 0, 0, 0), 0.01},
        {"start speed 0", NetSpeed(100, 0, 1000, 1000, 50), 0.01},
        {"negative acceleration", NetSpeed(100, 10, -1000, 1000, 50), 0.01},
        {"first step acceleration 0", NetSpeed(100, 10, 1000, 0, 50), 0.01},
        {"share 0", NetSpeed(100, 10, 1000, 1000, 0), 0.01},
        {"share over 100", NetSpeed(100, 10, 1000, 1000, 101), 0.01},
        {"first phase ends at 0 mm/s", NetSpeed(3, 1, 1000, 1000, 50), 0.01},
        {"distance per pulse 0", NetSpeed(100, 10, 1000, 1000, 50), 0},
        {"periods beyond 32 bits", NetSpeed(100, 1, 1000, 1000, 50), 5000},
    };
    for (const auto& c : cases) {
        PulseTable t;
        EXPECT_FALSE(BuildNetTable(t, c.sp, c.dpp)) << c.what;
        EXPECT_EQ(t.Size(), 0) << c.what;
    }
}

TEST(EngraveTable, HandComputedRamp) {
    // Top 100, start 10, acceleration 1000, first taper step 1000, share 50 %: phase 1 runs below
    // 10 + 90 x 50 / 200 = 32 mm/s, phase 2 up to 100 - 22 = 78 mm/s, the taper stops when its
    // acceleration falls under 1000 / 64.
    tagNETSPEEDPARA sp = NetSpeed(100, 10, 1000, 1000, 50);
    PulseTable t;
    ASSERT_TRUE(Build3DTable(t, sp, 1.0));
    EXPECT_EQ(t.periods,
              (std::vector<uint32_t>{100000, 12820, 11010, 10480, 10245, 10129, 10069, 10037, 10020}));
    EXPECT_EQ(t.counts, (std::vector<uint16_t>(9, 1)));
}

TEST(EngraveTable, ShareIsLimitedAndSlowAccelerationsStillEnd) {
    tagNETSPEEDPARA sp = NetSpeed(200, 10, 30, 30, 0); // share 0 counts as 1; 30 / 64 = 0 never stops it
    PulseTable t;
    ASSERT_TRUE(Build3DTable(t, sp, 0.01));
    EXPECT_EQ(t.periods.front(), 1000u);
    EXPECT_TRUE(Descending(t));
    sp.nAcc = 0;
    EXPECT_FALSE(Build3DTable(t, sp, 0.01));
}

// Sweep limits on a table of four entries (clock 1000000, 1 mm per pulse): a level of speed v covers the
// entries up to the first one faster than 1000000 / v ticks.
TEST(SweepLimit, CountsStayWithinTheLevelDistances) {
    struct Case {
        const char* what;
        bool net;
        int speed[5], dist[5];
        std::vector<uint16_t> before, after;
    } cases[] = {
        // Level 0 (2 mm/s) covers entries 0-2 and may spend 12 pulses; level 1 (5 mm/s) covers entry 3
        // with 20 - 12 pulses.
        {"usb", false, {2, 5, 0, 0, 0}, {12, 20, 0, 0, 0}, {10, 10, 10, 10}, {4, 4, 4, 8}},
        {"net", true, {2, 5, 0, 0, 0}, {12, 20, 0, 0, 0}, {10, 10, 10, 10}, {4, 4, 4, 8}},
        // A distance of 0 sets the level's counts to 1 on USB devices and leaves them on network ones.
        {"usb distance 0", false, {2, 5, 0, 0, 0}, {0, 100, 0, 0, 0}, {10, 10, 10, 10}, {1, 1, 1, 10}},
        {"net distance 0", true, {2, 5, 0, 0, 0}, {0, 100, 0, 0, 0}, {10, 10, 10, 10}, {10, 10, 10, 10}},
        // A level that covers its entries with room to spare changes nothing.
        {"ample distance", false, {1, 0, 0, 0, 0}, {1000, 0, 0, 0, 0}, {10, 10, 10, 10}, {10, 10, 10, 10}},
        // 28 x 4 / 30 and the raised ones leave 5 > 4 pulses: the level is treated again until it fits.
        {"second round", false, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {1, 1, 28, 10}, {1, 1, 2, 10}},
    };
    for (const auto& c : cases) {
        PulseTable t;
        t.periods = {1000000, 500000, 250000, 100000};
        t.counts = c.before;
        if (c.net) {
            tagNETSWEEPACCPARA s;
            std::memset(&s, 0, sizeof s);
            for (int i = 0; i < 5; ++i)
                s.nSpeed[i] = (int16_t)c.speed[i], s.nDistance[i] = (int16_t)c.dist[i];
            LimitNetSweep(t, s, 1.0, PulseRatio(1));
        } else {
            tagSPEEDPARA s;
            std::memset(&s, 0, sizeof s);
            for (int i = 0; i < 5; ++i)
                s.nArcRadius[i] = c.speed[i], s.nArcSpeedTable[i] = c.dist[i];
            LimitUsbSweep(t, s, 1000000, 1.0, PulseRatio(1));
        }
        EXPECT_EQ(t.counts, c.after) << c.what;
    }
}

TEST(SweepLimit, EmptyTableIsLeftAlone) {
    PulseTable t;
    tagSPEEDPARA s;
    std::memset(&s, 0, sizeof s);
    LimitUsbSweep(t, s, 16000000, 0.01, PulseRatio(100));
    EXPECT_EQ(t.Size(), 0);
}

namespace {

// A level's distance is its whole pulses on the axis' own pulses and travel: 7 mm on a 7 mm lead of 200
// pulses (or 200 steps on 7 mm) are 200 pulses, where 7 over the binary distance per pulse is 199.99....
// One entry slower than the level's speed, 500 pulses: they are cut to the level's distance.
TEST(SweepLimit, ALevelsDistanceIsItsExactWholePulses) {
    const struct {
        int dist;
        uint16_t after;
    } cases[] = {{7, 200}, {14, 400}, {3, 85}}; // 3 mm: 85.71... pulses
    for (const auto& c : cases) {
        PulseTable t;
        t.periods = {1000000};
        t.counts = {500};
        tagNETSWEEPACCPARA net;
        std::memset(&net, 0, sizeof net);
        net.nSpeed[0] = 1, net.nDistance[0] = (int16_t)c.dist;
        tagNETAXISPARA axis{70000, 200, 0};
        LimitNetSweep(t, net, NetAxisPulsesPerMM(axis).per / NetAxisPulsesPerMM(axis).pulses,
                      NetAxisPulsesPerMM(axis));
        EXPECT_EQ(t.counts[0], c.after) << "network, " << c.dist << " mm";

        t.counts = {500};
        tagSPEEDPARA usb;
        std::memset(&usb, 0, sizeof usb);
        usb.nArcRadius[0] = 1, usb.nArcSpeedTable[0] = c.dist;
        tagDEVICEPARA dev;
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {200, 0, 7.0, 1, {}};
        LimitUsbSweep(t, usb, 16000000, UsbDistPerPulse(dev, 0), UsbPulsesPerMM(dev, 0));
        EXPECT_EQ(t.counts[0], c.after) << "USB, " << c.dist << " mm";
    }
}

} // namespace
