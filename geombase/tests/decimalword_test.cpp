// The decimal-to-word helper (decimalword.h), checked against integer arithmetic on the typed digits.
#include "decimalword.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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
    EXPECT_EQ(DecimalWord((double)38.1f, 1, DECIMAL_TRUNCATE), 381); // a float field widened on its way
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
