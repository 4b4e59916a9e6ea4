// One reading of a held number for every value, whatever its sign and place: a double that is a short
// decimal is that decimal (300059.625 is not the float's 300059.62), a float widened on its way is its
// float's decimal (0.1f is 0.1), a computed double its first 15 digits; halves round away from zero on
// those digits; counts reach the next one only within a small share of the unit they count.
#include "decimalword.h"
#include "wholesteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The text of n x 10^-decimals, as a DXF file or a user gives it.
std::string Typed(long long n, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const long long a = std::llabs(n);
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", n < 0 ? "-" : "", a / scale, decimals, a % scale);
    return text;
}

double Read(long long n, int decimals) {
    return std::strtod(Typed(n, decimals).c_str(), nullptr);
}

} // namespace

TEST(DecimalReading, AFloatIsItsFloatsDecimalADoubleItsOwnDigits) {
    const struct {
        tagHELD held;
        long long digits;
        int exponent;
    } cases[] = {
        // Doubles a float could hold too, as DXF coordinates, points and move records hold them.
        {300059.625, 300059625, -3},
        {7.20703125, 720703125, -8},
        {12.001953125, 12001953125, -9},
        {70000.0625, 700000625, -4},
        {446772.75, 44677275, -2},
        {999999.625, 999999625, -3},
        {0.125, 125, -3},
        // Floats passed as floats: their shortest decimals, whatever their digits.
        {0.1f, 1, -1},
        {2.413f, 2413, -3},
        {38.1f, 381, -1},
        {(float)(0.095 * 25.4), 2413, -3},
        {300.1f, 3001, -1},
        {0.55f, 55, -2},
        {32.099f, 32099, -3},
        {5000.3f, 50003, -1},
        {256.333f, 256333, -3},
        {70000.06f, 7000006, -2},
        {32.651f, 32651, -3},
        {-1199.81f, -119981, -2},
        {1234567.0f, 1234567, 0},
        {9999999.0f, 9999999, 0},
        {0.1234567f, 1234567, -7},
        // A float widened into a double is a double: its own digits, to 15.
        {(double)0.1f, 100000001490116, -15},
        {(double)38.1f, 380999984741211, -13},
        // Computed doubles: to 15 significant digits.
        {0.1 + 0.2, 3, -1},
        {12.57 * 25.4, 319278, -3},
        {1.0 / 3.0, 333333333333333, -15},
        // Whole numbers are themselves.
        {4000, 4000, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        for (const bool negated : {false, true}) {
            const tagHELD held = negated ? -c.held : c.held;
            SCOPED_TRACE(std::to_string(held.dValue) + (held.bFloat ? "f" : ""));
            tagDECIMAL d{-1, -1};
            ASSERT_TRUE(DecimalOf(held, d));
            EXPECT_EQ(d.nDigits, (negated ? -1 : 1) * c.digits);
            EXPECT_EQ(d.nExponent, c.exponent);
        }
    tagDECIMAL d{};
    EXPECT_FALSE(DecimalOf(std::nan(""), d));
    EXPECT_FALSE(DecimalOf(std::numeric_limits<float>::infinity(), d));

    // Words of true float fields keep their float's digits.
    EXPECT_EQ(DecimalWord(0.1f, 1, DECIMAL_TRUNCATE), 1);
    EXPECT_EQ(DecimalWord(38.1f, 1, DECIMAL_TRUNCATE), 381);
    EXPECT_EQ(DecimalWord(-38.1f, 1, DECIMAL_TRUNCATE), -381);
    EXPECT_EQ(DecimalWord(0.29f, 2, DECIMAL_FLOOR), 29);
    EXPECT_EQ(DecimalWord(32.099f, 3, DECIMAL_TRUNCATE), 32099);
    EXPECT_EQ(DecimalWord(5000.3f, 1, DECIMAL_TRUNCATE), 50003);
    EXPECT_EQ(DecimalWord(256.333f, 3, DECIMAL_TRUNCATE), 256333);
    EXPECT_EQ(DecimalWord(0.55f, 2, DECIMAL_TRUNCATE), 55);
    // The station's point at 12.001953125 mm: 3072.5 pulses on 3200 pulses a 12.5 mm turn and on 1280 on a
    // 5 mm lead, a half away from zero.
    EXPECT_EQ(DecimalRatio(12.001953125, 3200, 12.5, DECIMAL_ROUND), 3073);
    EXPECT_EQ(DecimalRatio(12.001953125, 12800000, 50000, DECIMAL_ROUND), 3073);
    EXPECT_EQ(DecimalRatio(-12.001953125, 12800000, 50000, DECIMAL_ROUND), -3073);
    EXPECT_EQ(DecimalRatio(12.001953125, 12800000, 50000, DECIMAL_TRUNCATE), 3072);
}

// Every half pulse of a turn of 512 to 8192 pulses, as an angle in degrees (a short decimal that a float
// holds as well): the pulses of its digits, a half away from zero, the negated angle the negated count.
TEST(DecimalReading, HalvesOfATurnRoundAwayFromZero) {
    EXPECT_EQ(DecimalRatio(7.20703125, 1024, 360, DECIMAL_ROUND), 21);
    EXPECT_EQ(DecimalRatio(-8.61328125, 1024, 360, DECIMAL_ROUND), -25);
    int halves = 0;
    for (const long long turn : {512LL, 1024LL, 1536LL, 2048LL, 3072LL, 4096LL, 8192LL})
        for (long long k = 0; k < turn; ++k) {
            const double angle = (double)(2 * k + 1) * 180 / (double)turn; // exact in binary
            ASSERT_EQ(DecimalRatio(angle, (double)turn, 360, DECIMAL_ROUND), (double)(k + 1))
                << angle << " degrees of " << turn;
            ASSERT_EQ(DecimalRatio(-angle, (double)turn, 360, DECIMAL_ROUND), (double)-(k + 1))
                << -angle << " degrees of " << turn;
            ASSERT_EQ(DecimalRatio(angle, (double)turn, 360, DECIMAL_TRUNCATE), (double)k);
            ++halves;
        }
    EXPECT_EQ(halves, 512 + 1024 + 1536 + 2048 + 3072 + 4096 + 8192);
}

// Parts whose edges lie at far short decimals (a DXF drawing kept at its plan's coordinates): each width
// in thousandths to 1 mm at 300000.5, 446772.75, 131072.125, 70000.0625 and 999999.5 mm holds the whole
// spacings of its digits; a width one to five units of the sixth decimal short of a whole count holds one
// fewer.
TEST(DecimalReading, SpansBetweenFarShortDecimalsCountTheirDigits) {
    EXPECT_EQ(WholeSteps({{999999.5, 999999.625}}, {{0, 0.01}}), 12);
    EXPECT_EQ(WholeSteps({{446772.75, 446773.375}}, {{0, 0.01f}}), 62);
    EXPECT_EQ(WholeSteps({{446772.75, 446773.375}}, {{0, 0.03f}}), 20);
    // Fill X: a label of 59.125 mm at 300000.5 with gaps of 1.1 on a 300 mm page holds 4 (300.025 mm).
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 1.1f}}, {{300000.5, 300059.625}, {0, 1.1f}}), 4);
    EXPECT_EQ(WholeSteps({{0, 300.025}, {0, 1.1f}}, {{300000.5, 300059.625}, {0, 1.1f}}), 5);
    // A picture's line of 0.125 mm at 999999.5 mm on 8 pulses a millimetre: 1 pulse.
    EXPECT_EQ(WholeStepsTimes({999999.5, 999999.625}, 8, 1), 1);
    EXPECT_EQ(WholeStepsTimes({999999.5, 999999.625}, 1000, 125), 1);

    const long long places[] = {3000005000, 4467727500, 1310721250, 700000625, 9999995000, 15000}; // 0.0001 mm
    const struct {
        double spacing;
        long long tenThousandths;
    } spacings[] = {{0.01, 100}, {0.01f, 100}, {0.03, 300}, {0.03f, 300}, {0.125, 1250}};
    int counted = 0, guarded = 0;
    for (const long long at : places)
        for (const auto& s : spacings)
            for (long long w = 1; w <= 1000; ++w) { // thousandths of a mm
                const double left = Read(at, 4), right = Read(at + 10 * w, 4);
                const long long want = 10 * w / s.tenThousandths;
                ASSERT_EQ(WholeSteps({{left, right}}, {{0, s.spacing}}), (double)want)
                    << Typed(w, 3) << " at " << Typed(at, 4) << " by " << s.spacing;
                ASSERT_EQ(WholeSteps({{-right, -left}}, {{0, s.spacing}}), (double)want)
                    << Typed(w, 3) << " at -" << Typed(at, 4) << " by " << s.spacing;
                ++counted;
                if (10 * w % s.tenThousandths != 0)
                    continue;
                for (long long k = 1; k <= 5; ++k) {
                    const double shorter = Read(at * 100 + 1000 * w - k, 6);
                    ASSERT_EQ(WholeSteps({{left, shorter}}, {{0, s.spacing}}), (double)(want - 1))
                        << Typed(1000 * w - k, 6) << " at " << Typed(at, 4) << " by " << s.spacing;
                    ++guarded;
                }
            }
    EXPECT_EQ(counted, 6 * 5 * 1000);
    EXPECT_GT(guarded, 1000);
}

// A reach lets a span through to the next count only within a hundredth of the unit it counts: at units
// as fine as the reaches (steps and pulses of a few nanometres), 0 and -0 count 0 and a span counts its
// digits; at the usual units the reaches hold as they were.
TEST(DecimalReading, AReachIsASmallShareOfItsUnit) {
    for (const double zero : {0.0, -0.0}) {
        EXPECT_EQ(WholeSteps({{0, zero}}, {{0, 1e-9}}), 0);
        EXPECT_EQ(WholeSteps({{zero, 0}}, {{0, 1e-12}}), 0);
        EXPECT_EQ(WholeStepsTimes({0, zero}, 1e9, 1), 0);
        EXPECT_EQ(WholeStepsTimes({0, zero}, 2e9, 1), 0);
        EXPECT_EQ(WholeStepsTimes({0, zero}, 1e12, 1), 0);
        EXPECT_EQ(RoundedSpacings(zero, 1e-9), 0);
    }
    const struct {
        double span, step, steps, pulses; // WholeSteps by the step; WholeStepsTimes at a pulse a step
    } steps[] = {{1.3e-9, 1e-9, 1, 1},     {1.99e-9, 1e-9, 1, 1},    {2e-9, 1e-9, 2, 2},
                 {5.5e-12, 1e-12, 5, 5},   {0.6e-9, 1e-9, 0, 0},     {-1.3e-9, 1e-9, -2, -2},
                 {3 - 1e-9, 0.1, 30, 29},  {3 - 1e-10, 0.1, 30, 30}, {3 - 1e-7, 0.1, 29, 29},
                 {3, 0.1, 30, 30}};
    for (const auto& s : steps) {
        EXPECT_EQ(WholeSteps({{0, s.span}}, {{0, s.step}}), s.steps) << s.span << " by " << s.step;
        EXPECT_EQ(WholeStepsTimes({0, s.span}, 1, s.step), s.pulses) << s.span << " at 1 pulse a " << s.step;
    }
    const struct {
        double extent, spacing, want;
    } spacings[] = {{1.2e-9, 1e-9, 1}, {1.45e-9, 1e-9, 1}, {1.5e-9, 1e-9, 2}, {0.375, 0.25, 2},
                    {0.375 - 1e-13, 0.25, 2}, {0.375 - 1e-6, 0.25, 1}};
    for (const auto& s : spacings)
        EXPECT_EQ(RoundedSpacings(s.extent, s.spacing), s.want) << s.extent << " by " << s.spacing;
}
