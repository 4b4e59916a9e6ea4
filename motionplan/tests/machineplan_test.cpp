// Machine-tool move planning through the exported planner: records followed through the table as the
// controller runs them, running positions that never drift, corner limits per axis, the corner ceiling,
// lift and Z speed limits, splitting, and input that cannot be planned.
#include "motionplan.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr double kClock = 16000000;

tagDEVICEPARA Device(int cornerLimit = 5) {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    // 100 pulses per millimetre (A x B / T); B is also the axis' corner limit.
    dev.axis[0] = {1000 / cornerLimit, 0, 10.0, cornerLimit, {}};
    dev.axis[1] = dev.axis[0];
    dev.axis[2] = dev.axis[0];
    dev.nZSpeedLimit = 1000;
    return dev;
}

tagSPEEDPARA Speed() {
    tagSPEEDPARA sp = TestUsbSpeed();
    sp.dLiftSpeed = 20;
    return sp;
}

using Points = CArray<C3DDPoint, C3DDPoint&>;
using Records = CArray<tagNEWMOVELINE, tagNEWMOVELINE&>;

struct Planner {
    tagDEVICEPARA dev = Device();
    tagSPEEDPARA sp = Speed();
    CDWordArray periods;
    CWordArray counts;
    Records out;
    Planner() { EXPECT_GT(CreatePulseSepTable(periods, counts, sp, (int)kClock, 0.01), 10); }
    int Plan(std::vector<C3DDPoint> pts, int feed) {
        Points p;
        for (auto& q : pts)
            p.Add(q);
        return MachineGetRealNewMoveLineArray(out, p, periods, counts, dev, sp, feed);
    }
    int IndexOfPeriod(double period) const {
        int best = 0;
        for (int i = 1; i < periods.GetSize(); ++i)
            if (std::fabs(periods[i] - period) < std::fabs(periods[best] - period))
                best = i;
        return best;
    }
    // The index of a speed (mm/s) along the major axis of a record.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double mmPerSecond) const {
        const double major = std::max({r.nX, r.nY, r.nZ});
        const double rate = mmPerSecond * 100 * major /
                            std::sqrt((double)r.nX * r.nX + (double)r.nY * r.nY + (double)r.nZ * r.nZ);
        return IndexOfPeriod(std::trunc(kClock / rate + 0.5));
    }
};

int Major(const tagNEWMOVELINE& r) {
    const int axis = r.byAxis & MOVE_AXIS_MASK;
    return axis == 0 ? r.nX : axis == 1 ? r.nY : r.nZ;
}

// Follows a record as the controller runs it; the climb must fit and the pulses end at an entry's end.
// Returns the index at which the move ends.
int Walk(const Planner& p, const tagNEWMOVELINE& r) {
    const int64_t count = Major(r);
    int64_t used = r.nStartPulses;
    int k = r.nStartIndex;
    EXPECT_GE(k, 0);
    EXPECT_LE(r.nStartIndex, r.nSpeedIndex);
    EXPECT_LT(r.nSpeedIndex, p.periods.GetSize());
    if (k < r.nSpeedIndex) {
        for (++k; k < r.nSpeedIndex; ++k)
            used += p.counts[k];
        used += r.nTargetPulses;
    }
    EXPECT_LE(used, count) << "the move cannot reach its target index within its pulses";
    while (used < count && k > 0)
        used += p.counts[--k];
    EXPECT_EQ(used, count) << "the pulses do not end at an entry";
    return k;
}

struct Sum {
    int64_t x = 0, y = 0, z = 0;
};
Sum SumPulses(const Records& recs) {
    Sum s;
    for (INT_PTR i = 0; i < recs.GetSize(); ++i) {
        const tagNEWMOVELINE& r = recs[i];
        s.x += (r.byDir & MOVE_DIR_X) ? r.nX : -r.nX;
        s.y += (r.byDir & MOVE_DIR_Y) ? r.nY : -r.nY;
        s.z += (r.byDir & MOVE_DIR_Z) ? r.nZ : -r.nZ;
    }
    return s;
}

int64_t PulsesOf(double mm, double perMM) {
    return (int64_t)std::llround(mm * perMM);
}

} // namespace

TEST(MachinePlan, ShapesReturnExactlyToTheirPulsePositions) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-40, 40);
    std::vector<C3DDPoint> walk;
    for (int i = 0; i < 400; ++i)
        walk.emplace_back(coord(rng), coord(rng), coord(rng) / 4);
    std::vector<C3DDPoint> diag; // rapids at 45 degrees whose counts differ by one pulse
    for (int i = 0; i < 50; ++i)
        diag.emplace_back(i * 0.51, i * 0.5, 0);
    struct Case {
        const char* name;
        std::vector<C3DDPoint> pts;
        int feed;
        double zPerMM; // pulses per millimetre of axis 2 (a coarser axis is the scaled one)
    } cases[] = {
        {"line feed", {{0, 0, 0}, {50.004, 20.006, 0}}, 1, 100},
        {"square feed", {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}, {0, 0, 0}}, 1, 100},
        {"square rapid", {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}, {0, 0, 0}}, 0, 100},
        {"random walk rapid", walk, 0, 100},
        {"random walk feed, coarse Z", walk, 1, 50},
        {"diagonal rapids", diag, 0, 100},
        {"long move", {{0, 0, 0}, {700.003, 0.5, -1}}, 2, 100},
    };
    for (const auto& c : cases) {
        Planner p;
        p.dev.axis[2].dTravel = 1000.0 / c.zPerMM;
        const int n = p.Plan(c.pts, c.feed);
        ASSERT_GT(n, 0) << c.name;
        const Sum s = SumPulses(p.out);
        EXPECT_EQ(s.x, PulsesOf(c.pts.back().x, 100) - PulsesOf(c.pts.front().x, 100)) << c.name;
        EXPECT_EQ(s.y, PulsesOf(c.pts.back().y, 100) - PulsesOf(c.pts.front().y, 100)) << c.name;
        EXPECT_EQ(s.z, PulsesOf(c.pts.back().z, c.zPerMM) - PulsesOf(c.pts.front().z, c.zPerMM)) << c.name;
        for (INT_PTR i = 0; i < p.out.GetSize(); ++i) {
            const tagNEWMOVELINE& r = p.out[i];
            SCOPED_TRACE(std::string(c.name) + " record " + std::to_string(i));
            EXPECT_LE(std::max({r.nX, r.nY, r.nZ}), 30001);
            EXPECT_EQ(Major(r), std::max({r.nX, r.nY, r.nZ}));
            EXPECT_EQ((r.byAxis & MOVE_LASER_ON) != 0, c.feed == 1);
            Walk(p, r);
        }
        // Every polyline starts and ends at rest.
        EXPECT_EQ(p.out[0].nStartIndex, 0) << c.name;
        EXPECT_EQ(Walk(p, p.out[p.out.GetSize() - 1]), 0) << c.name;
    }
}

TEST(MachinePlan, RapidsRunAt45DegreesAndCarryTheLeftPulse) {
    Planner p;
    // Counts 51 and 50: the rapid runs 50/50 and the next record takes the left pulse; a feed keeps them.
    const std::vector<C3DDPoint> pts = {{0, 0, 0}, {0.51, 0.5, 0}, {0.51, 5, 0}};
    ASSERT_EQ(p.Plan(pts, 0), 2);
    EXPECT_EQ(p.out[0].nX, 50);
    EXPECT_EQ(p.out[0].nY, 50);
    EXPECT_EQ(p.out[1].nX, 1);
    EXPECT_EQ(p.out[1].nY, 450);
    ASSERT_EQ(p.Plan(pts, 1), 2);
    EXPECT_EQ(p.out[0].nX, 51);
    EXPECT_EQ(p.out[1].nX, 0);
    // The last move keeps its exact counts.
    ASSERT_EQ(p.Plan({{0, 0, 0}, {0.51, 0.5, 0}}, 0), 1);
    EXPECT_EQ(p.out[0].nX, 51);
}

TEST(MachinePlan, LineAcceleratesToItsCruiseAndCollinearPointsMerge) {
    struct Case {
        int feed;
        double speed;
        bool onBit;
    } cases[] = {{1, 100, true}, {0, 300, false}, {2, 100, false}};
    for (const auto& c : cases) {
        Planner p;
        // Collinear points are merged: one record.
        ASSERT_EQ(p.Plan({{0, 0, 0}, {20, 10, 0}, {40, 20, 0}, {100, 50, 0}}, c.feed), 1) << c.feed;
        const tagNEWMOVELINE& r = p.out[0];
        EXPECT_EQ(r.nX, 10000);
        EXPECT_EQ(r.nY, 5000);
        EXPECT_EQ(r.byAxis & MOVE_AXIS_MASK, 0);
        EXPECT_EQ((r.byAxis & MOVE_LASER_ON) != 0, c.onBit);
        EXPECT_EQ(r.nStartIndex, 0);
        EXPECT_EQ(r.nSpeedIndex, p.IndexOfSpeed(r, c.speed)) << c.feed;
    }
}

TEST(MachinePlan, CornersKeepEveryAxisWithinItsLimit) {
    // A square corner with corner limit 5: the X speed falls to rest and the Y speed rises from it, so
    // the junction's index stays below 5 on both records. A reversal goes from +i to -i: at most 2.
    struct Case {
        const char* name;
        std::vector<C3DDPoint> pts;
        int maxIndex;
    } cases[] = {
        {"square corner", {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}}, 4},
        {"reversal", {{0, 0, 0}, {30, 0, 0}, {0, 0, 0}}, 3},
        {"corner in XZ", {{0, 0, 0}, {30, 0, 0}, {30, 0, -30}}, 4},
    };
    for (const auto& c : cases) {
        Planner p;
        p.sp.dWorkSpeed = 300;
        ASSERT_EQ(p.Plan(c.pts, 1), 2) << c.name;
        EXPECT_LE(Walk(p, p.out[0]), c.maxIndex) << c.name;
        EXPECT_LE(p.out[1].nStartIndex, c.maxIndex) << c.name;
    }
}

TEST(MachinePlan, CornerCeilingComesFromWhereThePeriodsCloseUp) {
    // With a corner limit no axis can exceed, a 30-degree corner gets the ceiling W = S + (V - S) / 4.
    // Periods 1600 .. 100 ticks: V = 1600 mm/s. A table whose first two periods differ by less than 2
    // has S = 100 mm/s, W = 475 mm/s (X rate 41136 pulses/s, nearest period 400); without such a step
    // W = V and the corner runs at the top entry.
    struct Case {
        std::vector<uint32_t> periods;
        int startIndex;
    } cases[] = {{{1600, 800, 400, 200, 100}, 4}, {{1600, 1599, 800, 400, 200, 100}, 3}};
    for (const auto& c : cases) {
        Planner p;
        p.dev = Device(1000);
        p.sp.dJumpSpeed = 5000;
        p.periods.RemoveAll();
        p.counts.RemoveAll();
        for (uint32_t period : c.periods) {
            p.periods.Add(period);
            p.counts.Add(10);
        }
        const double a = 30 * M_PI / 180;
        ASSERT_EQ(p.Plan({{0, 0, 0}, {100, 0, 0}, {100 + 100 * std::cos(a), 100 * std::sin(a), 0}}, 0), 2);
        EXPECT_EQ(p.out[1].nStartIndex, c.startIndex) << c.periods.size();
        EXPECT_EQ(Walk(p, p.out[0]), c.startIndex) << c.periods.size();
    }
}

TEST(MachinePlan, LiftAndZSpeedLimits) {
    // Target speeds along each move: a rise alone runs at the lift speed; the Z share of any move is
    // held to the Z speed limit. A move accelerates beyond its end speeds only when holding them would take
    // three times as long: a lift speed under twice the start rate (10 mm/s) is never worth it.
    struct Case {
        const char* name;
        C3DDPoint to;
        int feed;
        double lift, zLimit, expected;
    } cases[] = {
        {"rise at the lift speed", {0, 0, 10}, 0, 40, 1000, 40},
        {"slow rise stays at the start rate", {0, 0, 10}, 0, 15, 1000, 10},
        {"rise held to the Z limit", {0, 0, 10}, 0, 80, 50, 50},
        {"plunge at the work speed", {0, 0, -10}, 1, 20, 1000, 100},
        {"plunge held to the Z limit", {0, 0, -10}, 1, 20, 50, 50},
        {"45-degree climb", {10, 0, 10}, 1, 20, 50, 50 * std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        Planner p;
        p.sp.dLiftSpeed = c.lift;
        p.dev.nZSpeedLimit = (int32_t)c.zLimit;
        ASSERT_EQ(p.Plan({{0, 0, 0}, c.to}, c.feed), 1) << c.name;
        const tagNEWMOVELINE& r = p.out[0];
        EXPECT_EQ(r.nSpeedIndex, p.IndexOfSpeed(r, c.expected)) << c.name;
        EXPECT_EQ(r.byDir & MOVE_DIR_Z, c.to.z > 0 ? MOVE_DIR_Z : 0) << c.name;
        Walk(p, r);
    }
}

TEST(MachinePlan, LongMovesAreSplitSoEveryCountFitsItsField) {
    Planner p;
    // 70000 pulses on X: three records of about 23333.
    ASSERT_EQ(p.Plan({{0, 0, 0}, {700, 0, 0}}, 1), 3);
    for (INT_PTR i = 0; i < 3; ++i)
        EXPECT_NEAR(p.out[i].nX, 23333, 1);
    EXPECT_EQ(SumPulses(p.out).x, 70000);
}

TEST(MachinePlan, InputThatCannotBePlannedGivesNoRecords) {
    struct Case {
        const char* name;
        void (*spoil)(Planner&, std::vector<C3DDPoint>&);
    } cases[] = {
        {"one point", [](Planner&, std::vector<C3DDPoint>& pts) { pts.resize(1); }},
        {"axis without pulses", [](Planner& p, std::vector<C3DDPoint>&) { p.dev.axis[2].nSteps = 0; }},
        {"axis without travel", [](Planner& p, std::vector<C3DDPoint>&) { p.dev.axis[1].dTravel = 0; }},
        {"coordinate not a number", [](Planner&, std::vector<C3DDPoint>& pts) { pts[1].z = NAN; }},
        {"beyond the pulse range", [](Planner&, std::vector<C3DDPoint>& pts) { pts[1].x = 3e7; }},
        {"speed not finite", [](Planner& p, std::vector<C3DDPoint>&) { p.sp.dLiftSpeed = INFINITY; }},
        {"empty table", [](Planner& p, std::vector<C3DDPoint>&) { p.periods.RemoveAll(); }},
        {"zero period", [](Planner& p, std::vector<C3DDPoint>&) { p.periods[0] = 0; }},
        // A record's index fields are 16-bit: a table with more entries than they can name is refused.
        {"table beyond the index field",
         [](Planner& p, std::vector<C3DDPoint>&) {
             p.periods.SetSize(40000);
             p.counts.SetSize(40000);
             for (int i = 0; i < 40000; ++i) {
                 p.periods[i] = 80000 - i;
                 p.counts[i] = 1;
             }
         }},
    };
    for (const auto& c : cases) {
        Planner p;
        std::vector<C3DDPoint> pts = {{0, 0, 0}, {10, 10, 1}};
        c.spoil(p, pts);
        tagNEWMOVELINE stale{};
        p.out.Add(stale);
        EXPECT_EQ(p.Plan(pts, 1), 0) << c.name;
        EXPECT_EQ(p.out.GetSize(), 0) << c.name;
    }
}

// The USB ratios of machine tools whose pulse is about as long as the smallest moves (A x B over T: 1000
// pulses on 7 to 9 mm, 5000 on 40 mm) and finer and coarser ones: a square, a circle, the ring of a
// letter, a rise of one pulse and back, and a move shorter than a pulse that crosses to the next pulse,
// each planned; the records pass every point within one pulse of its exact fraction and end on the last
// point's pulse.
TEST(MachinePlan, EveryShapeIsPlannedOnEveryUsbRatio) {
    const struct {
        int steps, subdivide;
        double travel;
    } ratios[] = {{200, 5, 7},  {200, 5, 7.5}, {200, 5, 8},  {200, 5, 9},   {200, 25, 40},
                  {200, 5, 5},  {200, 5, 6},   {200, 5, 12}, {200, 16, 5},  {400, 1, 3},
                  {200, 2, 10}, {200, 1, 20},  {200, 5, 20}, {200, 10, 100}};
    for (const auto& r : ratios) {
        const double perMM = r.steps * r.subdivide / r.travel, dpp = 1 / perMM;
        SCOPED_TRACE(std::to_string(r.steps) + " x " + std::to_string(r.subdivide) + " over " +
                     std::to_string(r.travel) + " mm");
        std::vector<std::vector<C3DDPoint>> shapes = {
            {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
            {},
            {},
            {{1, 1, 0}, {1, 1, -dpp}, {1, 1, 0}},
            {{0.45 * dpp, 0, 0}, {0.9 * dpp, 0, 0}},
        };
        for (int i = 0; i <= 72; ++i)
            shapes[1].emplace_back(20 + 5 * std::cos(i * M_PI / 36), 5 + 5 * std::sin(i * M_PI / 36), 0);
        for (int i = 0; i <= 126; ++i)
            shapes[2].emplace_back(5 + 2 * std::cos(i * M_PI / 63), 3 + 2 * std::sin(i * M_PI / 63), 0);
        for (size_t k = 0; k < shapes.size(); ++k) {
            SCOPED_TRACE("shape " + std::to_string(k));
            Planner p;
            for (auto& a : p.dev.axis)
                a = {r.steps, 0, r.travel, r.subdivide, {}};
            p.periods.RemoveAll();
            p.counts.RemoveAll();
            ASSERT_GT(CreatePulseSepTable(p.periods, p.counts, p.sp, (int)kClock, dpp), 10);
            const std::vector<C3DDPoint>& pts = shapes[k];
            ASSERT_GT(p.Plan(pts, 1), 0);
            auto exact = [&](const C3DDPoint& q) {
                return C3DDPoint((q.x - pts[0].x) * perMM, (q.y - pts[0].y) * perMM, (q.z - pts[0].z) * perMM);
            };
            std::vector<C3DDPoint> at = {C3DDPoint(0, 0, 0)};
            for (INT_PTR i = 0; i < p.out.GetSize(); ++i) {
                const tagNEWMOVELINE& rec = p.out[i];
                at.push_back(at.back() + C3DDPoint((rec.byDir & MOVE_DIR_X) ? rec.nX : -rec.nX,
                                                   (rec.byDir & MOVE_DIR_Y) ? rec.nY : -rec.nY,
                                                   (rec.byDir & MOVE_DIR_Z) ? rec.nZ : -rec.nZ));
            }
            auto within = [](const C3DDPoint& a, const C3DDPoint& b) {
                return std::fabs(a.x - b.x) <= 1 + 1e-9 && std::fabs(a.y - b.y) <= 1 + 1e-9 &&
                       std::fabs(a.z - b.z) <= 1 + 1e-9;
            };
            size_t from = 0;
            for (const C3DDPoint& q : pts) {
                const C3DDPoint want = exact(q);
                while (from < at.size() && !within(at[from], want))
                    ++from;
                ASSERT_LT(from, at.size()) << "point " << q.x << " " << q.y << " " << q.z;
            }
            const Sum s = SumPulses(p.out);
            const C3DDPoint &a = pts.front(), &b = pts.back();
            EXPECT_EQ(s.x, std::llround(b.x * perMM) - std::llround(a.x * perMM));
            EXPECT_EQ(s.y, std::llround(b.y * perMM) - std::llround(a.y * perMM));
            EXPECT_EQ(s.z, std::llround(b.z * perMM) - std::llround(a.z * perMM));
        }
    }
}
