// A whole multiple of a number on the decimal it stands for: the n-th line at a typed spacing.
#include "decimalword.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// n x digits x 10^exponent as the program reads the text.
double Text(long long n, long long digits, int exponent) {
    char text[64];
    std::snprintf(text, sizeof text, "%llde%d", n * digits, exponent);
    return std::strtod(text, nullptr);
}

} // namespace

// Every multiple up to 100000 of spacings held in floats (as a path stores them) and in doubles is the
// double nearest to the exact product of the decimals, which reads back as that decimal; the binary
// product of the float is not (3 x 0.1f is 0.300000004470348).
TEST(DecimalMultiple, AMultipleOfATypedSpacingIsTheDecimalProduct) {
    const struct {
        tagHELD value;
        long long digits;
        int exponent;
    } spacings[] = {{0.1f, 1, -1}, {0.12f, 12, -2},   {0.05f, 5, -2}, {0.254f, 254, -3}, {0.0635f, 635, -4},
                    {0.1, 1, -1},  {12.37, 1237, -2}, {-0.3, -3, -1}, {7.0, 7, 0},       {0.000001, 1, -6}};
    for (const auto& s : spacings)
        for (long long n = -100; n <= 100000; ++n)
            ASSERT_EQ(DecimalMultiple(s.value, n), Text(n, s.digits, s.exponent))
                << s.value.dValue << " x " << n;
    EXPECT_NE(3 * (double)0.1f, 0.3);
    EXPECT_EQ(DecimalMultiple(0.1f, 3), 0.3);
    // Beyond the digits a double reads back, and a value that is not a number: the binary product.
    EXPECT_EQ(DecimalMultiple(0.123456789012345, 1000), 0.123456789012345 * 1000);
    EXPECT_TRUE(std::isnan(DecimalMultiple(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(DecimalMultiple(std::numeric_limits<double>::infinity(), 2),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(DecimalMultiple(0.1f, 0), 0.0);
}
