/*
 * Checks a byte-rate meter and the text form of a rate without real waiting, by moving a fake
 * clock between additions. A window opens with the first addition and is closed by an addition at
 * least 1000 ms later, whose bytes still count in it; its rate then goes to the end of a
 * fixed-length history. Time passing alone therefore closes nothing, which is why many steps add 0
 * bytes. The tests read the meter's fields directly as well as through its functions.
 */
#include "netcncdriver/ratemeter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One addition: wait `after` ms on the fake clock, then add `bytes`.
struct Step {
    ULONGLONG after;
    DWORD bytes;
};

struct MeterOnFakeClock {
    explicit MeterOnFakeClock(ULONGLONG startTick) : clock(startTick) { RateMeterInit(&meter); }
    ~MeterOnFakeClock() { RateMeterFree(&meter); }
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            clock.Advance(s.after);
            RateMeterAdd(&meter, s.bytes);
        }
    }
    // Declared before the meter so that the fake time is already in place when the constructor
    // body initialises the meter.
    winport::FakeClock clock;
    RATE_METER meter;
};

// A rate is bytes times 1000 over the window's real length: 3000 bytes in 1500 ms give 2000.
TEST(RateMeter, WindowsAndAverage) {
    const struct {
        const char* name;
        ULONGLONG startTick;
        std::vector<Step> steps;
        std::vector<double> newestRates; // newest last
        double average;
    } cases[] = {
        {"3000 bytes over exactly 1500 ms", 5000, {{0, 1000}, {700, 1000}, {800, 1000}}, {2000}, 2000},
        {"a window below 1000 ms stays open", 5000, {{0, 1000}, {999, 1000}}, {0}, 0},
        {"an idle window after a busy one counts", 5000, {{0, 2000}, {1000, 0}, {1000, 0}}, {2000, 0}, 1000},
        {"idle windows before the first busy one do not count",
         5000,
         {{0, 0}, {1000, 0}, {1000, 0}, {500, 3000}, {500, 0}},
         {0, 0, 3000},
         3000},
        {"the first addition after a pause closes one long window",
         5000,
         {{0, 1000}, {9000, 1000}},
         {222.22222222222223},
         222.22222222222223},
        {"a window across the 32-bit wrap of the tick counter",
         0xFFFFFE00ull,
         {{0, 500}, {1000, 500}},
         {1000},
         1000},
        // At tick 0 the window start is stored as 1, so the window is one ms shorter than it looks.
        {"a window opened at tick 0", 0x100000000ull, {{0, 1000}, {1000, 0}, {1, 0}}, {1000}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeterOnFakeClock m(c.startTick);
        m.Run(c.steps);
        const size_t n = c.newestRates.size();
        // The newest rate sits in the last slot, so three expected rates are compared with slots
        // 12, 13 and 14 of 15.
        for (size_t i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(m.meter.rateHistory[kRateHistory - n + i], c.newestRates[i]) << i;
        EXPECT_DOUBLE_EQ(RateMeterGetAverage(&m.meter), c.average);
    }
}

TEST(RateMeter, HistoryKeepsTheLastFifteenWindows) {
    MeterOnFakeClock m(5000);
    // Opens the first window; without it the addition for w = 1 would only open one and close
    // nothing.
    RateMeterAdd(&m.meter, 0);
    for (DWORD w = 1; w <= 17; ++w) { // window w holds w x 100 bytes
        m.clock.Advance(1000);
        RateMeterAdd(&m.meter, w * 100);
    }
    // Windows 1 and 2 have been dropped. The bytes of the addition that closes a window belong to it.
    for (int i = 0; i < kRateHistory; ++i) {
        // Slot 0 is the oldest window kept, number 3 with 300 bytes; slot 14 is number 17 with
        // 1700.
        EXPECT_EQ(m.meter.byteHistory[i], DWORD(i + 3) * 100) << i;
        EXPECT_DOUBLE_EQ(m.meter.rateHistory[i], (i + 3) * 100.0) << i;
    }
    EXPECT_DOUBLE_EQ(RateMeterGetAverage(&m.meter), 1000.0); // mean of 300 to 1700
}

TEST(RateMeter, TotalsCountsAndDeltas) {
    MeterOnFakeClock m(5000);
    for (DWORD bytes : {10u, 20u, 30u})
        RateMeterAdd(&m.meter, bytes);
    EXPECT_EQ(RateMeterGetTotal(&m.meter), 60u);
    EXPECT_EQ(RateMeterGetCount(&m.meter), 3u);
    EXPECT_EQ(RateMeterTakeTotalDelta(&m.meter), 60u);
    EXPECT_EQ(RateMeterTakeCountDelta(&m.meter), 3u);
    RateMeterAdd(&m.meter, 5);
    EXPECT_EQ(RateMeterTakeTotalDelta(&m.meter), 5u);
    // Taking a delta moves its own mark only: the total is used up here, while the count still has
    // one addition to report.
    EXPECT_EQ(RateMeterTakeTotalDelta(&m.meter), 0u);
    EXPECT_EQ(RateMeterTakeCountDelta(&m.meter), 1u);

    // Closes a window of 65 bytes, so the reset has a non-zero rate to clear.
    m.clock.Advance(1000);
    RateMeterAdd(&m.meter, 0);
    RateMeterReset(&m.meter);
    EXPECT_EQ(RateMeterGetTotal(&m.meter), 0u);
    EXPECT_EQ(RateMeterGetAverage(&m.meter), 0.0);
    // A start of 0 means that no window is open.
    EXPECT_EQ(m.meter.windowStart, 0u);
    EXPECT_EQ(m.meter.rateHistory[kRateHistory - 1], 0.0);
}

// The unit is chosen before rounding, so 999999 stays in K and prints as 1000.00K.
TEST(FormatByteRate, UnitSteps) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},    {999, "999.00"},     {1000, "1.00K"},      {2500000, "2.50M"},
        {1e9, "1.00G"}, {1234.567, "1.23K"}, {999999, "1000.00K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteRate(c.value), c.text) << c.value;
}

} // namespace
