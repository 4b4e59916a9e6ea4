// USB laser move planning: records of simple polylines followed pulse by pulse through the table as the
// controller runs them, running positions that never drift, corners, arcs, merging, cleaning, splitting.
#include "moveplan.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "recordwalk.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace motioncore;

namespace {

constexpr double kPulsesPerMM = 100; // every axis of the test device
constexpr PulseRatio kPerMM{kPulsesPerMM, 1};

struct Planner {
    PulseTable table;
    LaserPlanInput in;
    std::vector<tagNEWMOVELINE> out;
    Planner() {
        in.device = TestUsbDevice();
        in.speed = TestLaserSpeed();
        EXPECT_TRUE(BuildRampTable(table, in.speed, RampKind::Laser, kPlanClock, 1 / kPulsesPerMM));
        in.table = {table.periods.data(), table.counts.data(), table.Size()};
        in.rampPulseLimit = 77;
    }
    size_t Plan(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags, const ArcService* arcs = nullptr) {
        EXPECT_TRUE(CheckLaserPlanInput(in, pts, flags));
        return PlanUsbLaserMoves(out, pts, flags, in, arcs);
    }
    // Major pulses per path length of a record: its plane length, or for a move in z alone its z count.
    static double MajorShare(const tagNEWMOVELINE& r) {
        const double plane = std::hypot((double)r.nX, (double)r.nY);
        return plane > 0 ? Major(r) / plane : 1;
    }
    // The path speed (mm/s) of a table index along a record's major axis.
    double SpeedOfIndex(const tagNEWMOVELINE& r, int index) const {
        return (double)kPlanClock / table.periods[index] / kPulsesPerMM / MajorShare(r);
    }
    // The index of the table entry nearest to a path speed along a record's major axis.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double mmPerSecond) const {
        const double rate = mmPerSecond * kPulsesPerMM * MajorShare(r);
        return NearestEntry(table.periods.data(), table.Size(), (uint32_t)(kPlanClock / rate + 0.5));
    }
};

std::vector<C3DDPoint> Circle(double cx, double cy, double radius, int n) {
    std::vector<C3DDPoint> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        pts.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a), 0);
    }
    return pts;
}

} // namespace

// Pulses of a stored length round on its decimal: every length of 0.0000 to 10.0000 mm (and its
// negative) at whole pulses per millimetre, against integer arithmetic (0.5005 mm at 1000 gave 500).
TEST(PulseConvert, PulsesOfEveryStoredLengthRoundOnItsDecimal) {
    for (const int ppm : {1000, 800, 640, 3}) {
        for (long long n = 0; n <= 100000; ++n) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld.%04lld", n / 10000, n % 10000);
            const double mm = std::strtod(text, nullptr);
            const long long pulses = (n * ppm * 2 + 10000) / 20000; // n x ppm / 10^4, a half up
            ASSERT_EQ(MMToPulses(mm, PulseRatio(ppm)), pulses) << text << " at " << ppm;
            ASSERT_EQ(MMToPulses(-mm, PulseRatio(ppm)), -pulses) << text << " at " << ppm;
        }
    }
}

TEST(MovePlan, ClosedAndOpenShapesReturnExactlyToTheirPulsePositions) {
    struct Case {
        const char* name;
        std::vector<C3DDPoint> pts;
        std::vector<uint16_t> flags;
        bool third = false; // a device whose third axis takes part
    } cases[] = {
        {"line", {{0, 0, 0}, {50, 0, 0}}, {1, 0}},
        {"square",
         {{1.004, 2.006, 0}, {21.004, 2.006, 0}, {21.004, 22.006, 0}, {1.004, 22.006, 0}, {1.004, 2.006, 0}},
         {1, 1, 1, 1, 0}},
        {"circle", Circle(30.0031, 40.0047, 10.0013, 72), std::vector<uint16_t>(73, 2)},
        // A zigzag of jumps at 45 degrees whose counts differ by one, and cuts between them.
        {"zigzag",
         {{0, 0, 0}, {1.01, 1.00, 0}, {2.02, 0, 0}, {3.03, 1.01, 0}, {4.04, 0, 0}, {4.04, 3, 0}, {0, 0, 0}},
         {0, 0, 0, 1, 0, 3, 0}},
        // Lift, cut, descend: the moves in z alone are records of their own on axis 2.
        {"lift and descent", {{0, 0, 0}, {0, 0, 4}, {20, 0, 4}, {20, 0, 0}}, {0, 1, 0, 0}, true},
        {"descent at the end", {{0, 0, 4}, {20, 0, 4}, {20, 0, 3.005}}, {1, 0, 0}, true},
    };
    for (auto& c : cases) {
        Planner p;
        if (c.third)
            p.in.device.nOption = DEVICE_THIRD_AXIS_MARKER;
        const C3DDPoint first = c.pts.front(), last = c.pts.back();
        ASSERT_GT(p.Plan(c.pts, c.flags), 0u) << c.name;
        int64_t x, y, z;
        SumPulses(p.out, x, y, z);
        EXPECT_EQ(x, MMToPulses(last.x, kPerMM) - MMToPulses(first.x, kPerMM)) << c.name;
        EXPECT_EQ(y, MMToPulses(last.y, kPerMM) - MMToPulses(first.y, kPerMM)) << c.name;
        EXPECT_EQ(z, MMToPulses(last.z, kPerMM) - MMToPulses(first.z, kPerMM)) << c.name;
        for (const auto& r : p.out)
            if (r.nX == 0 && r.nY == 0) {
                EXPECT_EQ(r.byAxis & 0x0F, 2) << c.name;
            }
        EXPECT_EQ(p.out.front().nStartIndex, 0) << c.name << ": the job starts at rest";
        EXPECT_EQ(Walk(p.table, p.out.back()), 0) << c.name << ": the job ends at rest";
        for (const auto& r : p.out) {
            SCOPED_TRACE(c.name);
            Walk(p.table, r);
            EXPECT_LE(std::max(r.nX, r.nY), kMaxSegmentPulses);
        }
        // Where a move ends and the next begins, the path speed does not jump up by more than one entry.
        for (size_t i = 0; i + 1 < p.out.size(); ++i) {
            const tagNEWMOVELINE &a = p.out[i], &b = p.out[i + 1];
            const double endSpeed = p.SpeedOfIndex(a, Walk(p.table, a));
            EXPECT_LE(b.nStartIndex, p.IndexOfSpeed(b, endSpeed) + 1) << c.name << " record " << i + 1;
        }
    }
}

TEST(MovePlan, StraightLineAcceleratesCruisesAndDecelerates) {
    Planner p;
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {0, 80, 0}};
    std::vector<uint16_t> flags = {1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 1u);
    const tagNEWMOVELINE& r = p.out[0];
    EXPECT_EQ(r.nX, 0);
    EXPECT_EQ(r.nY, 8000);
    EXPECT_EQ(r.byAxis, 0x81); // laser on, kind 1, Y major
    EXPECT_EQ(r.byDir, MOVE_DIR_X | MOVE_DIR_Y | MOVE_DIR_Z);
    EXPECT_EQ(r.nStartIndex, 0);
    EXPECT_EQ(r.nStartPulses, p.table.counts[0]);
    // 80 mm are plenty to reach the work speed of 100 mm/s: the target is its entry and the cruise is the
    // rest of the pulses.
    EXPECT_EQ(r.nSpeedIndex, p.IndexOfSpeed(r, 100));
    EXPECT_GT(r.nTargetPulses, 4000);
    EXPECT_EQ(Walk(p.table, r), 0);

    // A jump of the same length runs at the jump speed; a short one does not get there.
    flags = {0, 0};
    pts = {{0, 0, 0}, {0, 80, 0}};
    ASSERT_EQ(p.Plan(pts, flags), 1u);
    EXPECT_EQ(p.out[0].byAxis, 0x01);
    EXPECT_EQ(p.out[0].nSpeedIndex, p.IndexOfSpeed(p.out[0], 300));
    pts = {{0, 0, 0}, {0.5, 0, 0}};
    ASSERT_EQ(p.Plan(pts, flags), 1u);
    EXPECT_LT(p.out[0].nSpeedIndex, p.IndexOfSpeed(p.out[0], 300));
    EXPECT_EQ(Walk(p.table, p.out[0]), 0);
}

TEST(MovePlan, SquareCornersStopAndWideCornersKeepTheCornerSpeed) {
    Planner p;
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    std::vector<uint16_t> flags = {1, 1, 1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 4u);
    for (const auto& r : p.out) {
        EXPECT_EQ(r.nStartIndex, 0);
        EXPECT_EQ(Walk(p.table, r), 0);
        EXPECT_EQ(r.nSpeedIndex, p.IndexOfSpeed(r, 100));
    }

    // A turn of 30 degrees with a corner speed of 20 mm/s: 20 / sin 30 = 40 mm/s at the corner.
    pts = {{0, 0, 0}, {40, 0, 0}, {40 + 40 * std::cos(M_PI / 6), 40 * std::sin(M_PI / 6), 0}};
    flags = {1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 2u);
    const int corner = Walk(p.table, p.out[0]);
    EXPECT_EQ(corner, p.IndexOfSpeed(p.out[0], 40));
    EXPECT_EQ(p.out[1].nStartIndex, p.IndexOfSpeed(p.out[1], 40));
}

TEST(MovePlan, CornerRule) {
    struct Case {
        double turnDegrees, cornerSpeed, limit, expected;
    } cases[] = {
        {0, 20, 500, 500},     {30, 20, 500, 40}, {30, 20, 30, 30},
        {60, 20, 500, 23.094}, // just within the rule: 20 / sin 60
        {61, 20, 500, 0},      {90, 20, 500, 0},  {180, 20, 500, 0},
    };
    for (const auto& c : cases) {
        const double a = c.turnDegrees * M_PI / 180;
        EXPECT_NEAR(CornerSpeed({1, 0, 0}, {std::cos(a), std::sin(a), 0}, c.cornerSpeed, c.limit), c.expected,
                    0.001)
            << c.turnDegrees;
    }
}

TEST(MovePlan, PointsOnAnArcRunAtTheArcSpeed) {
    // The service marks every inner point of the circle as lying on an arc of its radius, and limits it
    // to 50 mm/s.
    ArcService arcs;
    arcs.supported = [] { return true; };
    arcs.attributes = [](std::vector<C3DDPoint>& pts, std::vector<uint16_t>&, std::vector<PointAttr>& attrs) {
        attrs.assign(pts.size(), PointAttr{kAttrOnArc, 10});
        attrs.front().bits = attrs.back().bits = kAttrCorner;
    };
    double seenRadius = 0;
    arcs.maxSpeed = [&](double radius, double limit) {
        seenRadius = radius;
        return std::min(limit, 50.0);
    };
    Planner p;
    std::vector<C3DDPoint> pts = Circle(0, 0, 10, 90);
    std::vector<uint16_t> flags(pts.size(), 1);
    ASSERT_EQ(p.Plan(pts, flags, &arcs), 90u);
    EXPECT_EQ(seenRadius, 10);
    for (size_t i = 1; i + 1 < p.out.size(); ++i) {
        const tagNEWMOVELINE& r = p.out[i];
        // Both ends on the arc: the move holds the arc speed, and starts there once the ramp is behind.
        EXPECT_LE(r.nSpeedIndex, p.IndexOfSpeed(r, 50) + 1) << i;
        Walk(p.table, r);
    }
    EXPECT_EQ(p.out[45].nStartIndex, p.out[45].nSpeedIndex);
    EXPECT_GE(p.out[45].nSpeedIndex, p.IndexOfSpeed(p.out[45], 50) - 1);

    // Without arc support the same circle is a chain of 4-degree corners: 20 / sin 4 > 100, so the work
    // speed holds.
    arcs.supported = [] { return false; };
    pts = Circle(0, 0, 10, 90);
    flags.assign(pts.size(), 1);
    ASSERT_EQ(p.Plan(pts, flags, &arcs), 90u);
    EXPECT_EQ(p.out[45].nSpeedIndex, p.IndexOfSpeed(p.out[45], 100));
}

TEST(MovePlan, DirectModeStopsAtEveryCorner) {
    Planner p;
    p.in.direct = true;
    std::vector<C3DDPoint> pts = {
        {0, 0, 0}, {40, 0, 0}, {40 + 40 * std::cos(M_PI / 6), 40 * std::sin(M_PI / 6), 0}};
    std::vector<uint16_t> flags = {1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 2u);
    EXPECT_EQ(Walk(p.table, p.out[0]), 0);
    EXPECT_EQ(p.out[1].nStartIndex, 0);
}

TEST(MovePlan, MergingCleaningAndSplitting) {
    struct Case {
        const char* name;
        bool keep;
        std::vector<C3DDPoint> pts;
        std::vector<uint16_t> flags;
        std::vector<uint16_t> majors; // major counts of the records
        std::vector<uint8_t> laserOn; // byte 7 bit 7 of the records
    } cases[] = {
        {"collinear, same flag", false, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {1, 1, 0}, {2000}, {1}},
        {"collinear, kept", true, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {1, 1, 0}, {1000, 1000}, {1, 1}},
        {"collinear, other flag",
         false,
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
         {0, 1, 0},
         {1000, 1000},
         {0, 1}},
        // 700 mm: 70000 pulses in three pieces.
        {"long", false, {{0, 0, 0}, {700, 0, 0}}, {1, 0}, {23333, 23334, 23333}, {1, 1, 1}},
        // A cut that starts where the jump before it ended stays a cut.
        {"empty jump", false, {{0, 0, 0}, {0.001, 0, 0}, {0, 10, 0}}, {0, 1, 0}, {1000}, {1}},
        // A tiny cut before a jump does not turn the jump into a cut.
        {"empty cut", false, {{0, 0, 0}, {0.001, 0, 0}, {0, 10, 0}}, {1, 0, 0}, {1000}, {0}},
        {"one place", false, {{5, 5, 0}, {5.002, 5, 0}}, {1, 0}, {}, {}},
    };
    for (auto& c : cases) {
        Planner p;
        p.in.keepPoints = c.keep;
        EXPECT_EQ(p.Plan(c.pts, c.flags), c.majors.size()) << c.name;
        std::vector<uint16_t> majors;
        std::vector<uint8_t> on;
        for (const auto& r : p.out) {
            majors.push_back((uint16_t)Major(r));
            on.push_back(r.byAxis >> 7);
            Walk(p.table, r);
        }
        EXPECT_EQ(majors, c.majors) << c.name;
        EXPECT_EQ(on, c.laserOn) << c.name;
        EXPECT_EQ(c.flags.size(), c.pts.size()) << c.name;
    }
}

TEST(MovePlan, ManyMovesNeverDrift) {
    // A random walk of jumps and cuts on fractional positions, many of them 45-degree jumps whose counts
    // differ by one, with Z steps on a device whose third axis takes part.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(-3, 3);
    std::uniform_int_distribution<int> kind(0, 3);
    for (bool third : {false, true}) {
        Planner p;
        if (third)
            p.in.device.nOption = DEVICE_THIRD_AXIS_MARKER;
        std::vector<C3DDPoint> pts = {{0.0037, 0.0041, 0}};
        std::vector<uint16_t> flags;
        for (int i = 0; i < 5000; ++i) {
            const C3DDPoint& q = pts.back();
            const int k = kind(rng);
            const double d = step(rng);
            const double z = third && k == 3 ? q.z + step(rng) / 10 : q.z;
            if (k == 0)
                pts.emplace_back(q.x + d, q.y + d + (d > 0 ? 0.0101 : -0.0101), z);
            else
                pts.emplace_back(q.x + d, q.y + step(rng), z);
            flags.push_back((uint16_t)(k == 0 ? 0 : k));
        }
        flags.push_back(0);
        const C3DDPoint first = pts.front(), last = pts.back();
        ASSERT_GT(p.Plan(pts, flags), 4000u);
        int64_t x, y, z;
        SumPulses(p.out, x, y, z);
        EXPECT_EQ(x, MMToPulses(last.x, kPerMM) - MMToPulses(first.x, kPerMM));
        EXPECT_EQ(y, MMToPulses(last.y, kPerMM) - MMToPulses(first.y, kPerMM));
        if (third) { // the Z count is in pulses
            EXPECT_EQ(z, MMToPulses(last.z, kPerMM) - MMToPulses(first.z, kPerMM));
        }
        int diagonal = 0;
        for (const auto& r : p.out) {
            Walk(p.table, r);
            diagonal += !(r.byAxis & 0x80) && r.nX == r.nY;
        }
        EXPECT_GT(diagonal, 800);
    }
}

TEST(MovePlan, InputsThatCannotBePlanned) {
    Planner p;
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {1, 0, 0}};
    std::vector<uint16_t> flags = {1, 0};
    EXPECT_TRUE(CheckLaserPlanInput(p.in, pts, flags));
    struct Case {
        const char* name;
        std::function<void(LaserPlanInput&, std::vector<C3DDPoint>&, std::vector<uint16_t>&)> spoil;
    } cases[] = {
        {"one point", [](auto&, auto& pts, auto&) { pts.pop_back(); }},
        {"no flags", [](auto&, auto&, auto& flags) { flags.clear(); }},
        {"not a number", [](auto&, auto& pts, auto&) { pts[1].x = NAN; }},
        {"beyond the pulse range", [](auto&, auto& pts, auto&) { pts[1].y = 3e7; }},
        {"empty table", [](auto& in, auto&, auto&) { in.table.size = 0; }},
        {"axis without pulses", [](auto& in, auto&, auto&) { in.device.axis[1].nSteps = 0; }},
        {"third axis without pulses",
         [](auto& in, auto&, auto&) {
             in.device.nOption = DEVICE_THIRD_AXIS_MARKER, in.device.axis[2].dTravel = 0;
         }},
        {"speed not a number", [](auto& in, auto&, auto&) { in.speed.dWorkSpeed = INFINITY; }},
    };
    for (const auto& c : cases) {
        LaserPlanInput in = p.in;
        auto q = pts;
        auto f = flags;
        c.spoil(in, q, f);
        EXPECT_FALSE(CheckLaserPlanInput(in, q, f)) << c.name;
    }
}

TEST(MovePlan, SpeedFieldsAndReachableTopOnASmallTable) {
    const uint32_t periods[] = {1000, 500, 250, 125};
    const uint16_t counts[] = {1, 2, 4, 8};
    const PlanTable t{periods, counts, 4};
    struct Fields {
        const char* name;
        int target, count;
        uint32_t slower, faster;
        bool startIsSlower;
        SpeedFields expected;
    } fields[] = {
        // From rest to rest: up through every entry, 86 pulses at the top, down again.
        {"rest to rest", 3, 100, 1000, 1000, true, {0, 1, 3, 86}},
        // Start and target at one entry: both fields hold the count left at the peak, no upward phase.
        {"flat", 0, 10, 1000, 1000, true, {0, 10, 0, 10}},
        // Starting at the faster end (entry 2): its own count, the top, then down to rest.
        {"from the faster end", 3, 100, 1000, 250, false, {2, 4, 3, 89}},
        // Too short to reach the faster end: the move accelerates all along.
        {"accelerating only", 3, 2, 1000, 125, true, {0, 1, 1, 1}},
    };
    for (const auto& c : fields) {
        const SpeedFields f = PlanSpeedFields(t, c.target, c.count, c.slower, c.faster, c.startIsSlower);
        EXPECT_EQ(f.startIndex, c.expected.startIndex) << c.name;
        EXPECT_EQ(f.startPulses, c.expected.startPulses) << c.name;
        EXPECT_EQ(f.targetIndex, c.expected.targetIndex) << c.name;
        EXPECT_EQ(f.targetPulses, c.expected.targetPulses) << c.name;
    }
    struct Top {
        const char* name;
        int count;
        uint32_t slower, faster, cruise;
        int flag, rampLimit;
        uint32_t expected;
    } tops[] = {
        {"cruise no faster than the faster end", 100, 1000, 250, 250, 0, 0, 250},
        {"long enough for the cruise", 1000, 1000, 1000, 125, 0, 0, 125},
        {"short: stops climbing at a quarter of the count", 10, 1000, 1000, 125, 0, 0, 250},
        {"laser on within the ramp limit holds the faster end", 20, 1000, 250, 125, 1, 20, 250},
        {"laser on beyond the ramp limit", 20, 1000, 250, 125, 1, 5, 250},
        {"laser on beyond the ramp limit, long", 200, 1000, 250, 125, 1, 5, 125},
    };
    for (const auto& c : tops)
        EXPECT_EQ(ReachableTop(t, c.count, c.slower, c.faster, c.cruise, c.flag, c.rampLimit), c.expected)
            << c.name;
}
