// The exported builders and conversions of the laser library, through their array interfaces.
#include "beamrate.h"
#include "pulseconv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace {

// The text of n hundredths of a millimetre, as typed ("-0.21").
double Hundredths(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", n < 0 ? "-" : "", std::llabs(n) / 100,
                  std::llabs(n) % 100);
    return std::strtod(text, nullptr);
}

// The text of n millionths of a millimetre, as typed ("12.369999").
double Millionths(long long n) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%06lld", n < 0 ? "-" : "", std::llabs(n) / 1000000,
                  std::llabs(n) % 1000000);
    return std::strtod(text, nullptr);
}

// The places a picture's left edge is typed at before the move dialog moves it in (hundredths).
constexpr long long kFarLefts[] = {12590, 35012, 94045, 124045};

// num / den (den > 0) with the sign of num: rounded half away from zero, or truncated.
long long RoundedOf(long long num, long long den) {
    const long long q = (2 * std::llabs(num) / den + 1) / 2;
    return num < 0 ? -q : q;
}
long long TruncatedOf(long long num, long long den) {
    const long long q = std::llabs(num) / den;
    return num < 0 ? -q : q;
}

} // namespace

// Every length of -30.00 to 30.00 mm in hundredths, on devices whose pulses per millimetre end as no
// decimal (1000 pulses on a 12 mm lead: 83.333..., 200 x 2 steps on 48 mm: 8.333...) and on decimal ones,
// against exact fractions: the pulses round half away from zero, and the truncated count the station's
// header words take (slow-down, surface offset) is the same quotient without its fraction, so the two
// differ only by the half that rounds. 0.21 mm on the 12 mm lead (17.5) gave 17, 0.30 mm on 48 mm (2.5) 2.
TEST(LaserExports, PulsesOfEveryLengthAreTheExactFractionRounded) {
    const struct {
        int32_t lead; // 0.0001 mm a revolution
        uint16_t pulses;
    } nets[] = {{120000, 1000}, {1200000, 1000}, {50000, 1000}, {25400, 4000}, {70000, 3}};
    for (const auto& n : nets) {
        tagNETDEVICEPARA dev;
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {n.lead, n.pulses, 0};
        const motioncore::PulseRatio perMM = motioncore::NetAxisPulsesPerMM(dev.axis[0]);
        if (n.lead == 120000) {
            EXPECT_EQ(NetLaserMM2PulseNumber(0, 0.21, dev), 18);
        }
        for (long long h = -3000; h <= 3000; ++h) {
            const double mm = Hundredths(h);
            const long long num = h * n.pulses * 10000, den = 100LL * n.lead; // h/100 x pulses x 10^4 / lead
            ASSERT_EQ(NetLaserMM2PulseNumber(0, mm, dev), RoundedOf(num, den))
                << mm << " mm, lead " << n.lead;
            ASSERT_EQ(motioncore::MMToWholePulses(mm, perMM), TruncatedOf(num, den))
                << mm << " mm, lead " << n.lead;
        }
    }
    const struct {
        int32_t steps, subdivide;
        int travelTenths; // mm x 10 a revolution
    } usbs[] = {{1000, 1, 120}, {200, 2, 480}, {200, 8, 25}, {400, 16, 50}, {3, 1, 7}};
    for (const auto& u : usbs) {
        tagDEVICEPARA dev;
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {u.steps, 0, u.travelTenths / 10.0, u.subdivide, {}}; // the nearest double, as typed
        if (u.steps == 200 && u.subdivide == 2) {
            EXPECT_EQ(LaserMM2PulseNumber(0, 0.30, dev), 3);
        }
        for (long long h = -3000; h <= 3000; ++h) {
            const double mm = Hundredths(h);
            const long long num = h * u.steps * u.subdivide * 10, den = 100LL * u.travelTenths;
            ASSERT_EQ(LaserMM2PulseNumber(0, mm, dev), RoundedOf(num, den))
                << mm << " mm, travel " << u.travelTenths;
        }
    }
}

// A span between two coordinates: every width of 0.00 to 30.00 mm typed in hundredths, from left edges
// away from the origin, its right edge as the rectangle holds it (left + width in binary) and as typed,
// on the two axis kinds whose pulses per millimetre end as no decimal (1000 pulses on a 12 mm lead; 200 x 2
// steps on 48 mm, 8.333...) and on decimal and odd ones, against exact fractions truncated (the whole
// pulses a picture's line takes); the job's moves round the same typed width's exact fraction. The edges'
// binary difference gave 499 for the 500 pulses of 12.37 to 18.37 mm at 1000 on 12 mm. A picture typed
// far from the origin (125.9 to 1240.45 mm) and moved to the left edge by the move dialog's float keeps
// the rounding of where it was: 0.42 mm moved to 2.11 gave 34 pulses where 35. A width one or five units
// of the sixth decimal either side of the typed one takes the pulses of its own digits.
TEST(LaserExports, PulsesOfASpanAreTheExactFractionOfItsTypedEdgesTruncated) {
    const long long lefts[] = {0, 1237, 94045, -1237}; // hundredths
    const struct {
        int32_t lead;
        uint16_t pulses;
    } nets[] = {{120000, 1000}, {50000, 1000}, {70000, 3}};
    for (const auto& n : nets) {
        tagNETDEVICEPARA dev;
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {n.lead, n.pulses, 0};
        if (n.lead == 120000) {
            EXPECT_EQ(NetLaserSpan2WholePulses(0, 12.37, 12.37 + 6.0, dev), 500);
            EXPECT_EQ(NetLaserSpan2WholePulses(0, 940.45, 940.45 + 6.0, dev), 500);
            EXPECT_EQ(NetLaserSpan2WholePulses(0, 0, 4.02, dev), 335);
            EXPECT_EQ(NetLaserSpan2WholePulses(0, 18.37, 12.37, dev), -500);
        }
        for (const long long l : lefts)
            for (long long h = 0; h <= 3000; ++h) {
                const double left = Hundredths(l), width = Hundredths(h);
                const long long want = TruncatedOf(h * n.pulses * 10000, 100LL * n.lead);
                ASSERT_EQ(NetLaserSpan2WholePulses(0, left, left + width, dev), want)
                    << left << " + " << width << " mm, lead " << n.lead;
                ASSERT_EQ(NetLaserSpan2WholePulses(0, left, Hundredths(l + h), dev), want)
                    << left << " to " << Hundredths(l + h) << " mm, lead " << n.lead;
                ASSERT_EQ(NetLaserMM2PulseNumber(0, width, dev), RoundedOf(h * n.pulses * 10000, 100LL * n.lead))
                    << width << " mm, lead " << n.lead;
                for (const long long far : kFarLefts) {
                    const double offset = (double)(float)left - Hundredths(far);
                    ASSERT_EQ(NetLaserSpan2WholePulses(0, Hundredths(far) + offset,
                                                       Hundredths(far + h) + offset, dev),
                              want)
                        << width << " mm from " << Hundredths(far) << " to " << left << ", lead " << n.lead;
                }
                for (const long long k : {-5LL, -1LL, 1LL, 5LL}) {
                    const long long w = h * 10000 + k; // millionths
                    if (w < 0)
                        continue;
                    ASSERT_EQ(NetLaserSpan2WholePulses(0, left, Millionths(l * 10000 + w), dev),
                              TruncatedOf(w * n.pulses, 100LL * n.lead))
                        << left << " to " << Millionths(l * 10000 + w) << " mm, lead " << n.lead;
                }
            }
    }
    const struct {
        int32_t steps, subdivide;
        int travelTenths;
    } usbs[] = {{200, 2, 480}, {1000, 1, 120}, {3, 1, 7}};
    for (const auto& u : usbs) {
        tagDEVICEPARA dev;
        std::memset(&dev, 0, sizeof dev);
        dev.axis[0] = {u.steps, 0, u.travelTenths / 10.0, u.subdivide, {}};
        if (u.steps == 200) {
            EXPECT_EQ(LaserSpan2WholePulses(0, 12.37, 12.37 + 6.0, dev), 50);
            EXPECT_EQ(LaserSpan2WholePulses(0, 0, 4.02, dev), 33); // 33.5
        }
        for (const long long l : lefts)
            for (long long h = 0; h <= 3000; ++h) {
                const double left = Hundredths(l), width = Hundredths(h);
                const long long num = h * u.steps * u.subdivide * 10, den = 100LL * u.travelTenths;
                const long long want = TruncatedOf(num, den);
                ASSERT_EQ(LaserSpan2WholePulses(0, left, left + width, dev), want)
                    << left << " + " << width << " mm, travel " << u.travelTenths;
                ASSERT_EQ(LaserSpan2WholePulses(0, left, Hundredths(l + h), dev), want)
                    << left << " to " << Hundredths(l + h) << " mm, travel " << u.travelTenths;
                ASSERT_EQ(LaserMM2PulseNumber(0, width, dev), RoundedOf(num, den))
                    << width << " mm, travel " << u.travelTenths;
                for (const long long far : kFarLefts) {
                    const double offset = (double)(float)left - Hundredths(far);
                    ASSERT_EQ(
                        LaserSpan2WholePulses(0, Hundredths(far) + offset, Hundredths(far + h) + offset, dev),
                        want)
                        << width << " mm from " << Hundredths(far) << " to " << left << ", travel "
                        << u.travelTenths;
                }
                for (const long long k : {-5LL, -1LL, 1LL, 5LL}) {
                    const long long w = h * 10000 + k; // millionths
                    if (w < 0)
                        continue;
                    ASSERT_EQ(LaserSpan2WholePulses(0, left, Millionths(l * 10000 + w), dev),
                              TruncatedOf(w * u.steps * u.subdivide * 10, 1000000LL * u.travelTenths))
                        << left << " to " << Millionths(l * 10000 + w) << " mm, travel " << u.travelTenths;
                }
            }
    }
    // Float edges (a rectangle kept in single precision) are read as the decimals they hold.
    tagNETDEVICEPARA net;
    std::memset(&net, 0, sizeof net);
    net.axis[0] = {120000, 1000, 0};
    EXPECT_EQ(NetLaserSpan2WholePulses(0, (double)940.45f, (double)946.45f, net), 500);
    // An axis without a lead or travel gives 0; a span past the 32-bit range saturates.
    net.axis[0].nLead = 0;
    EXPECT_EQ(NetLaserSpan2WholePulses(0, 0, 6, net), 0);
    tagDEVICEPARA usb;
    std::memset(&usb, 0, sizeof usb);
    EXPECT_EQ(LaserSpan2WholePulses(0, 0, 6, usb), 0);
    usb.axis[0] = {1000, 0, 0.001, 1000, {}};
    EXPECT_EQ(LaserSpan2WholePulses(0, -1e9, 1e9, usb), INT32_MAX);
    EXPECT_EQ(LaserSpan2WholePulses(0, 1e9, -1e9, usb), INT32_MIN);
}

// A coordinate on a half pulse rounds up (away from zero) as typed wherever it has been: drawn at the
// place, moved out 125.9 to 1240.45 mm and back, it keeps the rounding of the far place (0.21 mm came back
// as 0.20999999999992 and gave 17 pulses of 12 / 1000 mm where 18). A picture's line y on a half pulse
// stays down, also where the picture's bottom edge came back from far a hair low. Every half pulse of
// 1000 pulses on 12 mm to 300 mm (0.03 mm, then every 0.06 mm), and one and five units of the sixth
// decimal below it, which round down, and a unit of the ninth.
TEST(LaserExports, CoordinatesOnAHalfPulseRoundAsTypedWhereverTheyHaveBeen) {
    tagNETDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {120000, 1000, 0};
    dev.axis[1] = {120000, 1000, 0};
    tagDEVICEPARA usb;
    std::memset(&usb, 0, sizeof usb);
    usb.axis[0] = {200, 0, 48.0, 2, {}}; // 0.12 mm a pulse: 0.06 mm is half of one
    int tried = 0;
    for (long long h = 3; h <= 30000; h += 6) {
        const double typed = Hundredths(h);
        const long long half = (h * 10 - 6) / 12; // the pulses below the half
        ASSERT_EQ(NetLaserMM2PulseNumber(0, typed, dev), half + 1) << typed;
        ASSERT_EQ(NetLaserMM2PulseNumber(0, -typed, dev), -half - 1) << -typed;
        for (const long long far : kFarLefts) {
            const double back = (typed + Hundredths(far)) - Hundredths(far);
            ASSERT_EQ(NetLaserMM2PulseNumber(0, back, dev), half + 1)
                << typed << " out to " << Hundredths(far);
            ASSERT_EQ(NetLaserMM2PulseNumber(0, -back, dev), -half - 1)
                << -typed << " out to " << Hundredths(far);
            int fit = 0;
            ASSERT_TRUE(motioncore::MMToPulsesFit(back, motioncore::NetPulsesPerMM(dev, 0), fit));
            ASSERT_EQ(fit, half + 1);
            // The line's y on the half: the job's height less the picture's bottom edge.
            const double bottom = Hundredths(30100 - h),
                         bottomBack = (bottom + Hundredths(far)) - Hundredths(far);
            ASSERT_EQ(NetLaserSum2PulsesOverHalf(1, {301.0, -bottomBack}, dev), half)
                << "bottom " << bottom << " out to " << Hundredths(far);
            ++tried;
        }
        for (const long long k : {1LL, 5LL}) {
            ASSERT_EQ(NetLaserMM2PulseNumber(0, Millionths(h * 10000 - k), dev), half)
                << Millionths(h * 10000 - k);
            ASSERT_EQ(NetLaserSum2PulsesOverHalf(1, {Millionths(h * 10000 + k)}, dev), half + 1)
                << Millionths(h * 10000 + k);
        }
        ASSERT_EQ(NetLaserMM2PulseNumber(0, typed - 1e-9, dev), half) << typed << " - 1e-9";
    }
    EXPECT_EQ(tried, 4 * 5000);
    // The USB axis' half pulse, out and back.
    for (const long long far : kFarLefts)
        EXPECT_EQ(LaserMM2PulseNumber(0, (0.06 + Hundredths(far)) - Hundredths(far), usb), 1)
            << Hundredths(far);
}
