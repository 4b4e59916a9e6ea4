// The decimal-to-word helper (decimalword.h), checked against integer arithmetic on the typed digits.
#include "decimalword.h"
#include "wholesteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// The text of n x 10^-decimals, as a user types it ("38.1", "0.29").
const char* Typed(long long n, int decimals) {
    static char text[64];
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%lld", n);
    else
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", n < 0 ? "-" : "", std::llabs(n) / scale, decimals,
                      std::llabs(n) % scale);
    return text;
}

long long Pow10(int n) {
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

// Every value of one and two decimals from 0 to 1200 (three decimals to 120), typed into a float field and
// into a double field, gives its own digits at its own decimals, truncated or rounded one decimal coarser.
TEST(DecimalWord, EveryTypedValueKeepsItsDigits) {
    for (int decimals = 1; decimals <= 3; ++decimals) {
        const long long last = (decimals == 3 ? 120 : 1200) * Pow10(decimals);
        for (long long n = 0; n <= last; ++n) {
            const char* text = Typed(n, decimals);
            const float f = std::strtof(text, nullptr);
            const double d = std::strtod(text, nullptr);
            ASSERT_EQ(DecimalWord(f, decimals, DECIMAL_TRUNCATE), (double)n) << text << " float";
            ASSERT_EQ(DecimalWord(d, decimals, DECIMAL_TRUNCATE), (double)n) << text << " double";
            ASSERT_EQ(DecimalWord(f, decimals - 1, DECIMAL_TRUNCATE), (double)(n / 10)) << text;
            ASSERT_EQ(DecimalWord(d, decimals - 1, DECIMAL_ROUND), (double)((n + 5) / 10)) << text;
            ASSERT_EQ(DecimalWord(f, decimals - 1, DECIMAL_ROUND), (double)((n + 5) / 10)) << text;
        }
    }
}

// The cases of the report: binary arithmetic gives the left column.
TEST(DecimalWord, TheReportedValues) {
    EXPECT_EQ((int)(38.1f * 10.0), 380);
    EXPECT_EQ(DecimalWord(38.1f, 1, DECIMAL_TRUNCATE), 381);
    // A float field widened into a double on its way is a double, read on its own digits: the float is
    // handed on as itself (above).
    EXPECT_EQ(DecimalWord((double)38.1f, 1, DECIMAL_TRUNCATE), 380);
    EXPECT_EQ((int)(0.29 * 100.0), 28);
    EXPECT_EQ(DecimalWord(0.29, 2, DECIMAL_TRUNCATE), 29);
    EXPECT_EQ(DecimalWord(4.1f, 1, DECIMAL_TRUNCATE), 41);
    EXPECT_EQ(DecimalWord((float)(41 / 10.0), 1, DECIMAL_TRUNCATE), 41);
}

// A word shown as word / 10 (or / 100) in a float and stored again is the same word, every time.
TEST(DecimalWord, AStoredWordShownAndStoredAgainStaysPut) {
    for (int decimals = 1; decimals <= 3; ++decimals)
        for (long long w = 0; w <= 65535; ++w) {
            double word = (double)w;
            for (int round = 0; round < 10; ++round) {
                const float shown = (float)(word / (double)Pow10(decimals));
                word = DecimalWord(shown, decimals, DECIMAL_TRUNCATE);
            }
            ASSERT_EQ(word, (double)w) << w << " at " << decimals;
        }
}

// Unit conversions as exact ratios: inches per second (25.4 mm each) and metres per minute (50 / 3 mm/s
// each) to tenths of a mm/s, against integer arithmetic on the typed digits.
TEST(DecimalWord, RatiosOfTypedValues) {
    for (long long n = 0; n <= 4724; ++n) { // 0.00 to 47.24 in/s
        const double typed = std::strtod(Typed(n, 2), nullptr);
        ASSERT_EQ(DecimalScaled(typed, 254, 1, DECIMAL_TRUNCATE), (double)(n * 254 / 100)) << Typed(n, 2);
        ASSERT_EQ(DecimalScaled(typed, 254, 1, DECIMAL_ROUND), (double)((n * 254 + 50) / 100)) << Typed(n, 2);
    }
    for (long long n = 0; n <= 720; ++n) { // 0.0 to 72.0 m/min
        const double typed = std::strtod(Typed(n, 1), nullptr);
        ASSERT_EQ(DecimalScaled(typed, 10000, 60, DECIMAL_TRUNCATE), (double)(n * 10000 / 600))
            << Typed(n, 1);
    }
}

// Lengths by pulses per millimetre: every hundredth up to 100 mm by a handful of factors.
TEST(DecimalWord, ProductsOfTwoDecimals) {
    EXPECT_EQ((int)(0.29 * 100.0), 28);
    EXPECT_EQ(DecimalTimes(0.29, 100.0, DECIMAL_TRUNCATE), 29);
    EXPECT_EQ(DecimalTimes(0.005, 100.0, DECIMAL_ROUND), 1); // half away from zero
    EXPECT_EQ(DecimalTimes(-0.005, 100.0, DECIMAL_ROUND), -1);
    const struct {
        const char* factor;
        long long digits; // the factor x 1000
    } factors[] = {{"100", 100000}, {"200.5", 200500}, {"157.48", 157480}, {"0.001", 1}, {"3200", 3200000}};
    for (const auto& f : factors) {
        const double factor = std::strtod(f.factor, nullptr);
        for (long long n = 0; n <= 10000; ++n) {
            const double mm = std::strtod(Typed(n, 2), nullptr);
            const long long exact = n * f.digits; // in 10^-5
            ASSERT_EQ(DecimalTimes(mm, factor, DECIMAL_TRUNCATE), (double)(exact / 100000))
                << mm << " " << f.factor;
            ASSERT_EQ(DecimalTimes(mm, factor, DECIMAL_ROUND), (double)((exact + 50000) / 100000))
                << mm << " " << f.factor;
        }
    }
}

TEST(DecimalWord, SignsEdgesAndValuesBeyondTheDecimals) {
    EXPECT_EQ(DecimalWord(-38.1f, 1, DECIMAL_TRUNCATE), -381);
    EXPECT_EQ(DecimalWord(-0.35, 1, DECIMAL_ROUND), -4);
    EXPECT_EQ(DecimalWord(0.35f, 1, DECIMAL_ROUND), 4); // 0.349999994 in a float
    EXPECT_EQ(DecimalWord(0.04, 1, DECIMAL_ROUND), 0);
    EXPECT_EQ(DecimalWord(0.135, 2, DECIMAL_ROUND_UP), 14);   // 13.4999... in binary
    EXPECT_EQ(DecimalWord(-0.135, 2, DECIMAL_ROUND_UP), -13); // a half goes up
    EXPECT_EQ(DecimalWord(-0.136, 2, DECIMAL_ROUND_UP), -14);
    EXPECT_EQ(DecimalWord(-0.125, 2, DECIMAL_ROUND_UP), -12);
    EXPECT_EQ(DecimalWord(-0.29, 2, DECIMAL_FLOOR), -29);
    EXPECT_EQ(DecimalWord(-0.291, 2, DECIMAL_FLOOR), -30);
    EXPECT_EQ(DecimalWord(0.29f, 2, DECIMAL_FLOOR), 29);
    EXPECT_EQ(DecimalWord(-0.001, 2, DECIMAL_FLOOR), -1);
    EXPECT_EQ(DecimalWord(-1e-300, 2, DECIMAL_FLOOR), -1);
    EXPECT_EQ(DecimalWord(0.05, 1, DECIMAL_ROUND), 1);
    EXPECT_EQ(DecimalWord(1e-300, 2, DECIMAL_ROUND), 0);
    EXPECT_EQ(DecimalWord(0.0, 2, DECIMAL_TRUNCATE), 0);
    EXPECT_EQ(DecimalWord(123456789.0, 3, DECIMAL_TRUNCATE), 123456789000.0);
    EXPECT_EQ(DecimalWord(1e20, 1, DECIMAL_TRUNCATE), 1e21);
    EXPECT_EQ(DecimalWord(16777216.5, 1, DECIMAL_TRUNCATE), 167772165);
    // A computed double keeps its first 15 digits: the error of 0.1 + 0.2 falls away.
    EXPECT_EQ(DecimalWord(0.1 + 0.2, 1, DECIMAL_TRUNCATE), 3);
    EXPECT_EQ(DecimalWord(1.0 / 3.0, 6, DECIMAL_ROUND), 333333);
    EXPECT_TRUE(std::isnan(DecimalWord(std::numeric_limits<double>::quiet_NaN(), 1, DECIMAL_TRUNCATE)));
    EXPECT_EQ(DecimalWord(std::numeric_limits<double>::infinity(), 1, DECIMAL_ROUND),
              std::numeric_limits<double>::infinity());
}

// A ratio handed over as its numerator and denominator: lengths of -30.00 to 30.00 mm at 1000 pulses on a
// 12 mm lead (83.333... a mm), where the quotient's 15 digits put an exact half a hair below itself.
TEST(DecimalWord, ARatioOfTwoNumbersIsExactAtItsHalves) {
    EXPECT_EQ(DecimalTimes(0.21, 1000.0 / 12, DECIMAL_ROUND), 17); // the quotient read as 83.3333333333333
    EXPECT_EQ(DecimalRatio(0.21, 1000, 12, DECIMAL_ROUND), 18);
    for (const long long lead : {12LL, 120LL, 7LL, 3LL})
        for (long long n = -3000; n <= 3000; ++n) {
            const double mm = std::strtod(Typed(n, 2), nullptr);
            const long long twice = 2 * std::llabs(n) * 1000, whole = 100 * lead; // |n| x 1000 / lead / 100
            const long long rounded = (twice / whole + 1) / 2 * (n < 0 ? -1 : 1);
            ASSERT_EQ(DecimalRatio(mm, 1000, (double)lead, DECIMAL_ROUND), (double)rounded)
                << mm << " " << lead;
            ASSERT_EQ(DecimalRatio(mm, 1000, (double)lead, DECIMAL_TRUNCATE),
                      (double)(std::llabs(n) * 1000 / (100 * lead) * (n < 0 ? -1 : 1)))
                << mm << " " << lead;
        }
}

// Sums as their terms: what fits a space, (space + gap) / (size + gap), with the gap a float as a dialog
// holds it, against integer arithmetic on hundredths; a difference of two coordinates as its two ends.
TEST(DecimalWord, SumsAreTakenTermByTerm) {
    EXPECT_EQ(std::floor((300.0 + 0.1f) / (59.92 + 0.1f)), 4); // the float's error read as digits
    EXPECT_EQ(DecimalSumRatio({300.0, 0.1f}, {59.92, 0.1f}, DECIMAL_FLOOR), 5);
    for (long long gap = 0; gap <= 100; gap += 5) // 0.00 to 1.00 mm
        for (long long size = 1; size <= 3000; size += 7) {
            const long long space = 30000; // 300.00 mm
            const float g = std::strtof(Typed(gap, 2), nullptr);
            const double s = std::strtod(Typed(size, 2), nullptr);
            ASSERT_EQ(DecimalSumRatio({300.0, g}, {s, g}, DECIMAL_FLOOR),
                      (double)((space + gap) / (size + gap)))
                << Typed(size, 2) << " " << Typed(gap, 2);
        }
    // Exact fills: n copies and n - 1 gaps make the space to the hundredth.
    for (long long gap = 1; gap <= 50; ++gap)
        for (long long n = 1; n <= 40; ++n) {
            const long long rest = 30000 - (n - 1) * gap;
            if (rest <= 0 || rest % n != 0)
                continue;
            const float g = std::strtof(Typed(gap, 2), nullptr);
            const double s = std::strtod(Typed(rest / n, 2), nullptr);
            ASSERT_EQ(DecimalSumRatio({300.0, g}, {s, g}, DECIMAL_FLOOR), (double)n) << s << " " << g;
        }
    // 5970.36 - 5940.45 is 29.909999999999854 in binary, whose 15 digits are 29.9099999999999: the
    // span between two coordinates goes in as its two ends.
    EXPECT_EQ(DecimalSumRatio({6240.45, -5940.45, 0.1f}, {5970.36, -5940.45, 0.1f}, DECIMAL_FLOOR), 10);
    EXPECT_EQ(DecimalSumRatio({-0.3}, {0.1}, DECIMAL_FLOOR), -3);
    EXPECT_EQ(DecimalSumRatio({-0.31}, {0.1}, DECIMAL_FLOOR), -4);
    EXPECT_EQ(DecimalSumRatio({0.25, 0.05f}, {0.1}, DECIMAL_TRUNCATE), 3);
    EXPECT_EQ(DecimalSumRatio({0.15}, {0.1}, DECIMAL_ROUND), 2);
    EXPECT_EQ(DecimalSumRatio({0.3, -0.3}, {0.1}, DECIMAL_FLOOR), 0);
    EXPECT_EQ(DecimalSumRatio({0.1, 0.2}, {0.3}, DECIMAL_FLOOR), 1); // 0.30000000000000004 / 0.3 alike
    EXPECT_EQ(DecimalSumRatio({1e20, 1e-20}, {1e5}, DECIMAL_TRUNCATE), 1e15); // terms too far apart: binary
    EXPECT_TRUE(std::isnan(DecimalSumRatio({std::numeric_limits<double>::quiet_NaN()}, {1}, DECIMAL_FLOOR)));
    EXPECT_TRUE(std::isinf(DecimalSumRatio({1}, {0.1, -0.1}, DECIMAL_FLOOR)));
}

// A sum of terms scaled by a ratio, each number read as its own decimal: the span between two coordinates
// by a device's pulses over its lead, under every rule, against integer arithmetic on hundredths; the
// integers' limits fall back to the binary quotient.
TEST(DecimalWord, ASumScaledByARatioIsTakenTermByTerm) {
    // 941.65 - 940.45 is 1.1999999999999318 in binary: x 1000 / 12 truncated, 99.
    EXPECT_EQ(std::trunc((941.65 - 940.45) * 1000 / 12), 99);
    EXPECT_EQ(DecimalSumTimes({941.65, -940.45}, 1000, 12, DECIMAL_TRUNCATE), 100);
    for (const long long left : {-94045LL, 0LL, 1237LL, 94045LL})
        for (long long width = -1500; width <= 1500; ++width) {
            const double l = std::strtod(Typed(left, 2), nullptr), r = std::strtod(Typed(left + width, 2), nullptr);
            const long long num = width * 1000, den = 100 * 12; // width / 100 x 1000 / 12
            const long long whole = num / den, rest = num % den;
            ASSERT_EQ(DecimalSumTimes({r, -l}, 1000, 12, DECIMAL_TRUNCATE), (double)whole) << l << " " << r;
            ASSERT_EQ(DecimalSumTimes({r, -l}, 1000, 12, DECIMAL_FLOOR), (double)(whole - (rest < 0)))
                << l << " " << r;
            const long long twice = 2 * std::llabs(rest) >= den ? (num < 0 ? -1 : 1) : 0;
            ASSERT_EQ(DecimalSumTimes({r, -l}, 1000, 12, DECIMAL_ROUND), (double)(whole + twice)) << l << " " << r;
        }
    EXPECT_EQ(DecimalSumTimes({946.45f, -940.45f}, 1e7, 120000, DECIMAL_TRUNCATE), 500); // float edges
    EXPECT_EQ(DecimalSumTimes({0.3, -0.1}, 10, 1, DECIMAL_TRUNCATE), 2);
    EXPECT_EQ(DecimalSumTimes({0.3, -0.3}, 10, 1, DECIMAL_FLOOR), 0);
    EXPECT_EQ(DecimalSumTimes({0.3}, 0, 1, DECIMAL_FLOOR), 0);
    EXPECT_EQ(DecimalSumTimes({1e20, 1e-20}, 1, 1e5, DECIMAL_TRUNCATE), 1e15); // terms too far apart: binary
    EXPECT_TRUE(std::isnan(DecimalSumTimes({std::numeric_limits<double>::quiet_NaN()}, 1, 1, DECIMAL_ROUND)));
    EXPECT_TRUE(std::isinf(DecimalSumTimes({1}, 1, 0, DECIMAL_ROUND)));
}

// Whole steps between edges of every origin (wholesteps.h): a shape drawn at the origin and placed by a
// dialog's float offset, by a drag's offset, stretched to a width typed into a float field or imported from
// a file in inches counts as many steps as the typed numbers give, and a span a typed digit short of a step
// stays short of it; the typed edges count as DecimalSumRatio counts them.
TEST(WholeSteps, EdgesWorkedOutCountAsTheTypedOnes) {
    // The selection of 59.92 mm moved by the float 1.1f: its edges' decimals are 2.4e-8 mm apart.
    const double left = (double)1.1f, right = 59.92 + (double)1.1f;
    EXPECT_EQ(DecimalSumRatio({300.0, 0.1f}, {right, -left, 0.1f}, DECIMAL_FLOOR), 4);
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 0.1f}}, {{left, right}, {0, 0.1f}}), 5);
    // 3 mm moved to 0.01 by a float, at a spacing of 0.1 mm: 30 as at the origin.
    EXPECT_EQ(WholeSteps({{(double)0.01f, 3 + (double)0.01f}}, {{0, 0.1f}}), 30);
    // Typed edges, also held as floats.
    EXPECT_EQ(WholeSteps({{5940.45, 6240.45}, {0, 0.1f}}, {{5940.45, 5970.36}, {0, 0.1f}}), 10);
    EXPECT_EQ(WholeSteps({{940.45, 946.45}}, {{0, 1}}), 6);
    EXPECT_EQ(WholeSteps({{940.45f, 946.45f}}, {{0, 0.5f}}), 12);
    EXPECT_EQ(WholeSteps({{12.37f, 87.145f}, {0, 0.3f}}, {{0, 18.55f}, {0, 0.3f}}), 3);
    EXPECT_EQ(WholeSteps({{0, -0.3}}, {{0, 0.1}}), -3);
    EXPECT_EQ(WholeSteps({{0, -0.31}}, {{0, 0.1}}), -4);
    EXPECT_EQ(WholeSteps({{0, 0.3}}, {{0, -0.1}}), -3);
    EXPECT_EQ(WholeSteps({{0.3, 0.3}}, {{0, 0.1}}), 0);
    // A summed length short by more than the reach, with its rounding; without, it stays short. Within
    // the reach (the rounding a drawing's arithmetic leaves far out) it reaches the count.
    EXPECT_EQ(WholeSteps({{0, 3 - 1e-12}}, {{0, 0.1}}, 1e-11), 30);
    EXPECT_EQ(WholeSteps({{0, 3 - 1e-7}}, {{0, 0.1}}, 2e-7), 30);
    EXPECT_EQ(WholeSteps({{0, 3 - 1e-7}}, {{0, 0.1}}), 29);
    EXPECT_EQ(WholeSteps({{0, 3 - 1e-9}}, {{0, 0.1}}), 30);
    EXPECT_TRUE(std::isnan(WholeSteps({{0, std::numeric_limits<double>::quiet_NaN()}}, {{0, 1}})));
    EXPECT_TRUE(std::isinf(WholeSteps({{0, 1}}, {{0, 0.1}, {0, -0.1}})));

    // Fills of a 300 mm and a 12 in page: n shapes of a size and n - 1 gaps, and the size a hundredth of
    // the unit either side and one and five units of the sixth decimal either side, at every place typed
    // in hundredths of the unit to 1500 (every 31st; every 310th for the sixth decimal) and at places to
    // 1e6 mm, placed seven ways: also drawn at a place up to 20 m out and moved in, and moved out there and
    // back. The gap is a dialog's float of the typed value in mm. A size a digit past the exact fill is one
    // copy fewer; one a digit short is as many.
    const struct {
        bool inches;
        long long size, gap; // thousandths of the unit
    } fills[] = {{false, 59920, 100}, {false, 29910, 100}, {false, 149950, 100}, {false, 74775, 300},
                 {true, 2320, 100},   {true, 5950, 100},   {true, 2925, 100}};
    const double drag = 25.4 / 96; // a pixel of a drag at 96 dpi, in mm
    std::vector<long long> near, far; // hundredths of the unit
    for (long long at = 1; at <= 150000; at += 31)
        near.push_back(at);
    for (long long at = 150001; at <= 100000000; at = at * 3 / 2 + 7)
        far.push_back(at);
    long long counted = 0;
    for (const auto& f : fills)
        for (const long long off : {-10000LL, -5LL, -1LL, 0LL, 1LL, 5LL, 10000LL}) {
            const long long size = f.size * 1000 + off; // millionths of the unit
            const bool sixth = off % 1000 != 0;         // beyond the digits of a float field
            const long long page = f.inches ? 12000000 : 300000000, gap = f.gap * 1000;
            const long long want = (page + gap) / (size + gap);
            const double unit = f.inches ? 25.4 : 1;
            const double typedSize = std::strtod(Typed(size, 6), nullptr);
            const double s = typedSize * unit, width = (double)(page / 1000000) * unit;
            const float g = (float)(std::strtod(Typed(f.gap, 3), nullptr) * unit);
            const auto count = [&](double from, double to) { return WholeSteps({{0, width}, {0, g}}, {{from, to}, {0, g}}); };
            const auto tryAt = [&](long long at) {
                const double typed = std::strtod(Typed(at, 2), nullptr);
                const double moved = (double)(float)(typed * unit), dragged = (double)at * drag;
                // Imported: the file's edges typed in the unit, each converted to mm.
                const double inLeft = typed * unit,
                             inRight = std::strtod(Typed(at * 10000 + size, 6), nullptr) * unit;
                const std::string sizeText = Typed(size, 6);
                SCOPED_TRACE(sizeText + " at " + Typed(at, 2) + (f.inches ? " in" : " mm"));
                ASSERT_EQ(count(moved, s + moved), (double)want);
                ASSERT_EQ(count(dragged, s + dragged), (double)want);
                ASSERT_EQ(count(inLeft, inRight), (double)want);
                // The page moved with it.
                ASSERT_EQ(WholeSteps({{moved, width + moved}, {0, g}}, {{moved, s + moved}, {0, g}}), (double)want);
                // Drawn between corners typed far away and moved to the place by the move dialog (its float
                // less the far corner), and drawn at the place, moved far away and back.
                const long long farAt = 10000 + (at * 7919) % (long long)(2000000 / unit);
                const double farLeft = std::strtod(Typed(farAt, 2), nullptr) * unit,
                             farRight = std::strtod(Typed(farAt * 10000 + size, 6), nullptr) * unit;
                const double in = moved - farLeft;
                ASSERT_EQ(count(farLeft + in, farRight + in), (double)want)
                    << "moved in from " << Typed(farAt, 2);
                const double out = (double)(float)farLeft - inLeft;
                const double back = moved - (inLeft + out);
                ASSERT_EQ(count(inLeft + out + back, inRight + out + back), (double)want)
                    << "out to " << Typed(farAt, 2) << " and back";
                if (!sixth) {
                    // Stretched: drawn 50 mm wide at the place, then to the size typed into a float field
                    // about its left edge and about its middle; the size enters the drawing as its decimal.
                    const double factor = DecimalValue((float)s) / 50, middle = moved + 25;
                    ASSERT_EQ(count(moved, moved + 50 * factor), (double)want);
                    ASSERT_EQ(count(middle - 25 * factor, middle + 25 * factor), (double)want);
                }
                ++counted;
            };
            for (size_t i = 0; i < near.size(); i += sixth ? 10 : 1) {
                tryAt(near[i]);
                if (HasFatalFailure())
                    return;
            }
            for (const long long at : far) {
                tryAt(at);
                if (HasFatalFailure())
                    return;
            }
        }
    EXPECT_GT(counted, 100000);
}

// Edges that carry the rounding of a place they have been: a rectangle drawn between corners typed far
// from the origin and moved in by the move dialog (its float less the far corner), a square read from a
// plot file and laid on the page's edges, a picture's line moved in. They count the steps and pulses the
// typed digits give, where the edges' last places near the origin gave one fewer: 1.2 mm typed at 940.45
// and moved to 0.01 held 11 columns of 0.1 mm, 0.42 mm typed at 125.9 and moved to 2.11 34 pulses of
// 12 / 1000 mm. A span a unit of the ninth decimal short stays short.
TEST(WholeSteps, EdgesMovedInFromFarCountAsTyped) {
    const auto movedIn = [](double left, double right, float to) {
        const double offset = (double)to - left;
        return tagEDGESPAN{left + offset, right + offset};
    };
    const struct {
        double left, right, spacing;
        float to;
        double want;
    } grids[] = {{940.45, 941.65, 0.1, 0.01f, 12},    {940.45, 941.65, 0.2, 0.01f, 6},
                 {940.45, 941.65, 0.3, 0.01f, 4},     {350.12, 351.32, 0.1, 0.01f, 12},
                 {230.61, 231.81, 0.1, 0.01f, 12},    {1000.1, 1001.3, 0.1, 0.01f, 12},
                 {1988.09, 2048.09, 0.1, 4.72f, 600}, {125.9, 126.32, 0.06, 2.11f, 7}};
    for (const auto& g : grids) {
        const tagEDGESPAN e = movedIn(g.left, g.right, g.to);
        EXPECT_EQ(WholeSteps({e}, {{0, g.spacing}}), g.want) << g.left << " at " << g.spacing;
        EXPECT_EQ(WholeSteps({e}, {{0, (float)g.spacing}}), g.want) << g.left << " at " << g.spacing << "f";
    }
    // The plot file's square: 32.2 to 32.8 mm in plot units of 0.025 mm, laid on the page's left edge.
    const double plotLeft = 1288 * 0.025, plotRight = 1312 * 0.025;
    EXPECT_EQ(WholeSteps({{plotLeft - plotLeft, plotRight - plotLeft}}, {{0, 0.1f}}), 6);
    // The label moved in, filling 300 mm with gaps of 0.1.
    const tagEDGESPAN label = movedIn(1988.09, 1988.09 + 59.92, 4.72f),
                      narrow = movedIn(2018.10, 2048.01, 13.91f);
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 0.1f}}, {label, {0, 0.1f}}), 5);
    EXPECT_EQ(WholeSteps({{0, 300}, {0, 0.1f}}, {narrow, {0, 0.1f}}), 10);

    // A picture's line: 1000 pulses on 12 mm and 200 x 2 on 48 mm, typed at 125.9 .. 1240.45 and moved to
    // 2.11, every width in hundredths to 3 mm, against the typed width's pulses.
    int lines = 0;
    for (const double far : {125.9, 350.12, 940.45, 1240.45})
        for (long long h = 1; h <= 300; ++h) {
            const double width = std::strtod(Typed(h, 2), nullptr);
            const tagEDGESPAN e =
                movedIn(far, std::strtod(Typed((long long)std::llround(far * 100) + h, 2), nullptr), 2.11f);
            ASSERT_EQ(WholeStepsTimes(e, 1000, 12), (double)(h * 1000 / 1200)) << width << " from " << far;
            ASSERT_EQ(WholeStepsTimes(e, 400, 48), (double)(h * 400 / 4800)) << width << " from " << far;
            ++lines;
        }
    EXPECT_EQ(lines, 1200);

    // Widths to 3 mm typed to the sixth decimal, a typed digit either side of every whole pulse, at places
    // typed in hundredths to 1e6 mm and placed there by a float: the pulses of their own digits.
    int guarded = 0;
    for (const long long at : {1237LL, 94045LL, 12345678LL, 99999912LL})
        for (long long pulses = 1; pulses <= 250; ++pulses)
            for (const long long k : {-5LL, -1LL, 0LL, 1LL, 5LL}) {
                const long long w = pulses * 12000 + k; // millionths of a mm
                const long long want = w * 1000 / 12000000;
                const double left = std::strtod(Typed(at, 2), nullptr);
                const double right = std::strtod(Typed(at * 10000 + w, 6), nullptr);
                ASSERT_EQ(WholeStepsTimes({left, right}, 1000, 12), (double)want) << Typed(w, 6) << " at " << left;
                const double moved = (double)(float)left;
                ASSERT_EQ(WholeStepsTimes({moved, moved + std::strtod(Typed(w, 6), nullptr)}, 1000, 12), (double)want)
                    << Typed(w, 6) << " moved to " << moved;
                ++guarded;
            }
    EXPECT_EQ(guarded, 4 * 250 * 5);

    // Short by a unit of the seventh decimal (typed), of the sixth at a metre: short; pulses short by a
    // unit of the ninth stay short.
    EXPECT_EQ(WholeSteps({{0, 1.1999999}}, {{0, 0.1}}), 11);
    EXPECT_EQ(WholeSteps({{940.45, 941.649999}}, {{0, 0.1f}}), 11);
    EXPECT_EQ(WholeStepsTimes({0, 0.419999999}, 1000, 12), 34);
    EXPECT_EQ(WholeStepsTimes({940.45, 940.869999}, 1000, 12), 34);
    EXPECT_EQ(WholeStepsTimes({0, 0.42}, 1000, 12), 35);
    EXPECT_EQ(WholeStepsTimes({0, -0.42}, 1000, 12), -35);
    EXPECT_EQ(WholeStepsTimes({0, -0.419999999}, 1000, 12), -35);
    EXPECT_TRUE(std::isinf(WholeStepsTimes({0, 1}, 1000, 0)));
    EXPECT_TRUE(std::isnan(WholeStepsTimes({0, std::numeric_limits<double>::quiet_NaN()}, 1000, 12)));
}

// A Fill's copies of a selection drawn far out (to 1e6 mm) and moved in: the size carries the rounding of
// the far place once for every copy that steps by it. Every size of 0.5 to 60 mm (every 0.07 mm) whose
// copies and 0.1 mm gaps fill a page exactly gives that count, up to 520 copies; a page a unit of the
// sixth decimal short gives one less.
TEST(WholeSteps, CopiesOfASelectionMovedInFromFarFillThePageAsTyped) {
    int tried = 0;
    for (const double far : {1e6, 350000.12, 123456.78, 20000.0, 4000.0})
        for (long long w = 50; w <= 6000; w += 7) {
            const double width = w / 100.0;
            const long long n = (long long)((300 + 0.1) / (width + 0.1));
            const double page = (n * w + (n - 1) * 10) / 100.0;
            const double left = far + 0.37, right = left + width;
            const double movedLeft = (left - far) - 0.37 + 4.72, movedRight = (right - far) - 0.37 + 4.72;
            ASSERT_EQ(WholeSteps({{0, page}, {0, 0.1}}, {{movedLeft, movedRight}, {0, 0.1}}), (double)n)
                << width << " from " << far;
            ASSERT_EQ(WholeSteps({{0, page - 1e-6}, {0, 0.1}}, {{movedLeft, movedRight}, {0, 0.1}}), (double)(n - 1))
                << width << " from " << far << ", the page a unit of the sixth decimal short";
            ++tried;
        }
    EXPECT_EQ(tried, 5 * 851);
}
