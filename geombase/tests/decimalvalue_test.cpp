// The double nearest the decimal a held number stands for.
#include "decimalword.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DecimalValue, ReadsTheDecimalAHeldNumberStandsFor) {
    const struct {
        tagHELD held;
        double want;
    } cases[] = {
        {2.413f, 2.413},                // a float: its shortest decimal
        {0.55f, 0.55},                  // the print scale of 55 %
        {(float)(0.095 * 25.4), 2.413}, // a spacing typed in inches, stored as a float in mm
        {12.57 * 25.4, 319.278},        // a double off its decimal in the last bits
        {0.1 + 0.2, 0.3},               // to 15 significant digits
        {4000, 4000},                   // whole numbers are themselves
        {-1240.45, -1240.45},
        {0, 0},
        {1e300, 1e300},
        {(double)2.413f, 2.41300010681152}, // a float widened into a double: a double's 15 digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalValue(c.held), c.want) << c.held.dValue;
    EXPECT_TRUE(std::isinf(DecimalValue(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(DecimalValue(std::numeric_limits<double>::quiet_NaN())));
}
