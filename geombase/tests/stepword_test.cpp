// Steps of a control within the value's word (stepword.h): at either end of int, unsigned and short words,
// with the largest deltas a spin can send, the value stays at the end or inside the field's own bounds and
// never wraps; StepFits says where a step would leave the word and leaves the value as it was.
#include "stepword.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(StepWord, AStepPastEitherEndStaysThereAndNeverWraps) {
    const struct {
        int value;
        int delta; // a spin's: the value steps by -delta
        int low, high;
        int stepped;
    } spins[] = {
        {INT_MAX, -1, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX - 1, -1, INT_MIN, INT_MAX, INT_MAX},
        {INT_MIN, 1, INT_MIN, INT_MAX, INT_MIN},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
        {0, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {-1, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MIN, INT_MAX, 0},
        {1, 5, 1, INT_MAX, 1},           // a count stepped below its least
        {100, -7, 0, 100, 100},          // a percentage at its top
        {42, 2, 0, 100, 40},
    };
    for (const auto& c : spins)
        EXPECT_EQ(SpinWithin(c.value, c.delta, c.low, c.high), c.stepped) << c.value << " " << c.delta;

    EXPECT_EQ(SpinWithin<unsigned>(0u, 1), 0u); // a count of 0 stepped down is not 4294967295
    EXPECT_EQ(SpinWithin<unsigned>(UINT_MAX, -1), UINT_MAX);
    EXPECT_EQ(SpinWithin<unsigned>(UINT_MAX, INT_MIN), UINT_MAX);
    EXPECT_EQ(SpinWithin<unsigned>(5u, INT_MAX), 0u);
    EXPECT_EQ(StepWithin<int16_t>(INT16_MAX, 1), INT16_MAX);
    EXPECT_EQ(StepWithin<int16_t>(INT16_MIN, -1), INT16_MIN);
    EXPECT_EQ(StepWithin<uint8_t>(255, 10), 255);
    EXPECT_EQ(StepWithin(INT_MAX / 10, 1, 0, INT_MAX / 10), INT_MAX / 10);
}

TEST(StepWord, StepFitsRefusesAStepPastTheWordAndKeepsTheValue) {
    int out = 7;
    EXPECT_FALSE(StepFits(INT_MAX, 1, out));
    EXPECT_EQ(out, 7);
    EXPECT_FALSE(StepFits(INT_MIN, -1, out));
    EXPECT_FALSE(StepFits(0, -static_cast<int64_t>(INT_MIN), out));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(StepFits(INT_MAX - 1, 1, out));
    EXPECT_EQ(out, INT_MAX);
    EXPECT_TRUE(StepFits(-1, -static_cast<int64_t>(INT_MIN), out));
    EXPECT_EQ(out, INT_MAX);
    EXPECT_TRUE(StepFits(INT_MIN + 1, -1, out));
    EXPECT_EQ(out, INT_MIN);
    EXPECT_FALSE(StepFits(100, 1, out, 0, 100));
    EXPECT_EQ(out, INT_MIN);
}

} // namespace
