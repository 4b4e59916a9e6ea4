// Arc handling switch and the speed allowed on an arc.
#include "routemath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A speed record with levels (speed, acceleration) in use and an optional arc table.
tagSPEEDPARA Record(std::initializer_list<std::pair<double, double>> levels,
                    std::initializer_list<std::pair<int, int>> arcTable = {}) {
    // The entries not listed must read as zero: a level counts as in use through nUsed, and a
    // first arc radius of 0 means there is no arc table, so leftover stack values would change the
    // result.
    tagSPEEDPARA s;
    std::memset(&s, 0, sizeof s);
    int i = 0;
    for (auto [speed, acc] : levels) {
        s.level[i].nUsed = 1;
        s.level[i].dSpeed = speed;
        s.level[i].dAcc = acc;
        ++i;
    }
    i = 0;
    for (auto [radius, speed] : arcTable) {
        s.nArcRadius[i] = radius;
        s.nArcSpeedTable[i] = speed;
        ++i;
    }
    return s;
}

// An empty table switches arc handling off and one filled entry switches it on. The third record
// has a usable second entry, but its first radius is 0, so the table counts as absent.
TEST(ArcSpeed, ArcHandlingFollowsTheArcTable) {
    EXPECT_EQ(IsSupportArc(Record({{100, 1000}})), 0);
    EXPECT_NE(IsSupportArc(Record({{100, 1000}}, {{5, 20}})), 0);
    EXPECT_EQ(IsSupportArc(Record({{100, 1000}}, {{0, 20}, {5, 30}})), 0); // limit 2 needs limit 1
}

TEST(ArcSpeed, GrowsWithTheRadiusAndNeverExceedsTheCap) {
    const tagSPEEDPARA records[] = {
        Record({{50, 2000}, {200, 500}}), // smallest acceleration 500
        Record({{300, 3000}}, {{2, 10}, {10, 40}, {50, 90}}),
        Record({}, {}), // no level: work acceleration below
    };
    const double caps[] = {30, 150, 1e9};
    for (const tagSPEEDPARA& base : records) {
        tagSPEEDPARA s = base;
        // Gives the record without levels something to work with. With 0 here its result would be
        // the cap at any radius, and the growth check would prove nothing for it.
        s.fFinalAcc = 800;
        for (double cap : caps) {
            double before = 0;
            // Geometric steps take 42 radii from 0.01 to just under 5000, so small radii are
            // covered as densely as large ones and the table limits 2, 10 and 50 are crossed on
            // the way.
            for (double r = 0.01; r < 5000; r *= 1.37) {
                const double v = GetArcMaxSpeed(s, r, cap);
                // The slack absorbs rounding where the speed stays level. The cap below has none,
                // because a capped result has to be the cap itself or less.
                EXPECT_GE(v, before - 1e-12) << "radius " << r;
                EXPECT_LE(v, cap) << "radius " << r;
                EXPECT_GE(v, 0);
                before = v;
            }
        }
    }
}

// Without a table hit the expected speed is sqrt(acceleration * radius), cut at the upper speed:
// 500 * 200 gives 316, so 150 wins. A table entry holds up to its radius: 1.5 falls under limit 2
// and gives 10, 8 falls under limit 10 and gives 40, and 12 is past both, so sqrt(3000 * 12)
// applies.
TEST(ArcSpeed, Values) {
    struct Case {
        const char* name;
        tagSPEEDPARA speed;
        double radius, upper, expected;
    } cases[] = {
        {"sqrt(a r) with the smallest acceleration", Record({{50, 2000}, {200, 500}}), 2, 1000,
         std::sqrt(1000.0)},
        {"capped by the upper speed", Record({{50, 2000}, {200, 500}}), 200, 150, 150},
        {"levels out of use do not count",
         [] {
             tagSPEEDPARA s = Record({{50, 2000}, {200, 10}});
             // If this level still counted, its acceleration 10 would be the smallest and the
             // result would be sqrt(20), about 4.5, not sqrt(4000), about 63.
             s.level[1].nUsed = 0;
             return s;
         }(),
         2, 1000, std::sqrt(4000.0)},
        {"work acceleration without levels",
         [] {
             tagSPEEDPARA s = Record({});
             s.fFinalAcc = 450;
             return s;
         }(),
         2, 1000, 30},
        {"no acceleration at all: the cap", Record({}), 2, 77, 77},
        {"arc table below sqrt(a r)", Record({{300, 3000}}, {{2, 10}, {10, 40}}), 1.5, 1000, 10},
        {"second table limit", Record({{300, 3000}}, {{2, 10}, {10, 40}}), 8, 1000, 40},
        {"radius beyond the table", Record({{300, 3000}}, {{2, 10}, {10, 40}}), 12, 1000, std::sqrt(36000.0)},
        {"zero radius", Record({{300, 3000}}), 0, 1000, 0},
        {"negative radius", Record({{300, 3000}}), -3, 1000, 0},
        {"zero upper speed", Record({{300, 3000}}), 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GetArcMaxSpeed(c.speed, c.radius, c.upper), c.expected, 1e-9);
    }
}

} // namespace
