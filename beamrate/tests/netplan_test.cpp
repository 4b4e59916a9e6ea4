// Network and rotary move planning: the network corner rule, ramp shares and the reachable top, records of
// a line and a square followed through the 1 MHz table, short peaks, and rotary jobs that cross the seam,
// turn several times or only turn the cylinder.
#include "beamrate.h"
#include "memfile.h"
#include "netplan.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "recordwalk.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace motioncore;

namespace {

constexpr double kPulsesPerMM = 100; // every axis of the test device

struct NetPlanner {
    PulseTable table;
    NetPlanInput in;
    std::vector<tagNEWMOVELINE> out;
    explicit NetPlanner(double circumference = 0) {
        in.device = TestNetDevice();
        in.speed = TestNetSpeed();
        EXPECT_TRUE(BuildNetTable(table, in.speed, 1 / kPulsesPerMM));
        in.table = {table.periods.data(), table.counts.data(), table.Size()};
        in.rampPulseLimit = 500;
        in.rampLengthLimit = 5;
        in.rotary = circumference > 0;
        in.circumference = circumference;
    }
    size_t Plan(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags, const ArcService* arcs = nullptr) {
        EXPECT_TRUE(CheckNetPlanInput(in, pts, flags));
        return PlanNetLaserMoves(out, pts, flags, in, arcs);
    }
    // The table index nearest to a path speed along a plane record's major axis.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double mmPerSecond) const {
        const double major = Major(r), len = std::hypot((double)r.nX, (double)r.nY);
        const double rate = mmPerSecond * kPulsesPerMM * major / len;
        return NearestEntry(table.periods.data(), table.Size(), (uint32_t)(kNetPlanClock / rate + 0.5));
    }
};

void ExpectRunnable(const NetPlanner& p, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(p.out.empty());
    EXPECT_EQ(p.out.front().nStartIndex, 0);
    EXPECT_EQ(Walk(p.table, p.out.back()), 0);
    for (const auto& r : p.out) {
        Walk(p.table, r);
        EXPECT_LE(std::max({r.nX, r.nY, r.nZ}), kMaxSegmentPulses);
    }
}

} // namespace

TEST(NetCorner, TurnsAgainstTheCornerFactorAndTheReferenceRadius) {
    tagNETSPEEDPARA sp = TestNetSpeed(); // K = 20
    const double v = 150;
    auto turn = [](double deg, double len = 10) {
        const double a = deg * M_PI / 180;
        return C3DDPoint(len * std::cos(a), len * std::sin(a), 0);
    };
    const C3DDPoint in(10, 0, 0);
    const double chord5 = std::sqrt(2 - 2 * std::cos(0.0872664625));
    EXPECT_EQ(NetCornerSpeed(in, in, v, sp), v);
    EXPECT_NEAR(NetCornerSpeed(in, turn(30), v, sp), 20 / 0.517638, 0.01); // the chord, not the sine
    EXPECT_EQ(NetCornerSpeed(in, turn(61), v, sp), 0);
    EXPECT_NEAR(NetCornerSpeed(in, turn(59), v, sp), 20 / (2 * std::sin(59 * M_PI / 360)), 1e-6);
    const double small = NetCornerSpeed(in, turn(3), 300, sp); // on the cubic blend
    EXPECT_GT(small, 20 / chord5);
    EXPECT_LT(small, 300);
    sp.nCornerAcc = 10000; // K / e5 above V: the blend never passes V
    EXPECT_EQ(NetCornerSpeed(in, turn(3), v, sp), v);
    EXPECT_EQ(NetCornerSpeed(in, turn(30), 30, TestNetSpeed()), 30);
    // z takes no part in the direction.
    EXPECT_NEAR(NetCornerSpeed(C3DDPoint(10, 0, 5), turn(30), v, TestNetSpeed()), 20 / 0.517638, 0.01);

    // The radius limit: a circle through the corner of two 10-mm legs turning 30 degrees.
    sp = TestNetSpeed();
    sp.nCornerAcc = 10000;
    sp.nRefRadius = 10, sp.nRefSpeed = 50;
    // The circle through (10, 0), (0, 0) and 10 (cos 150, sin 150): radius 19.32 mm, so
    // sqrt(19.32 / 10) x 50 = 69.5 mm/s.
    const double limited = NetCornerSpeed(in, turn(30), v, sp);
    EXPECT_NEAR(limited, std::sqrt(10 / std::sin(M_PI / 12) / 2 / 10) * 50, 0.01);
    sp.nStartSpeed = 140; // the radius speed is raised to at least the start speed
    EXPECT_NEAR(NetCornerSpeed(in, turn(30), v, sp), std::max(limited, 140.0), 1e-9);
    sp.nRefRadius = 0; // switched off
    EXPECT_EQ(NetCornerSpeed(in, turn(30), v, sp), std::min(v, 100 / 0.517638));
}

TEST(NetRamp, SharesAndReachableTop) {
    const uint32_t periods[] = {1000, 800, 600, 400, 300};
    const uint16_t counts[] = {10, 20, 30, 40, 50};
    const PlanTable t{periods, counts, 5};
    EXPECT_EQ(RampShares(t, 1000), (std::vector<uint32_t>{0, 20, 50, 90, 140}));
    EXPECT_EQ(RampShares(t, 70), (std::vector<uint32_t>{0, 10, 25, 45, 70})); // x 70 / 140
    EXPECT_EQ(RampShares(t, 0), (std::vector<uint32_t>(5, 0)));
    const std::vector<uint32_t> none(5, 0), k = RampShares(t, 70);
    struct Case {
        int count;
        uint32_t p, q, c;
        const std::vector<uint32_t>& shares;
        uint32_t want;
    };
    const Case cases[] = {
        {500, 1000, 1000, 300, none, 300}, // plenty: 490 / 2 left, never within an entry
        {25, 1000, 800, 300, none, 800},   // the climb from 1000 to 800 uses it all
        {80, 1000, 1000, 300, none, 600},  // 35 of 70 left: 25 beside entry 1 (20), then 5 <= 30 at entry 2
        {80, 1000, 1000, 300, k, 800},     // entry 1 plus its share 10 reaches the 25 left: stays at 800
        {100, 300, 300, 600, none, 600},   // faster end beyond the cruise: the cruise
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetReachableTop(t, c.shares, c.count, c.p, c.q, c.c), c.want) << c.count << " " << c.p;
}

TEST(NetPlan, LineAndSquareRunThroughTheTable) {
    NetPlanner p;
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {0, 80, 0}};
    std::vector<uint16_t> flags = {4, 0};
    ASSERT_EQ(p.Plan(pts, flags), 1u);
    const tagNEWMOVELINE& r = p.out[0];
    EXPECT_EQ(r.nY, 8000);
    EXPECT_EQ(r.byAxis, 0x91); // flag 4: bits 7 and 4, Y major
    EXPECT_EQ(r.nStartIndex, 0);
    EXPECT_EQ(r.nSpeedIndex, p.IndexOfSpeed(r, 100));
    ExpectRunnable(p, "line");

    // The square stops at its corners (90 degrees is beyond the network corner limit).
    pts = {{1.004, 2.006, 0}, {21.004, 2.006, 0}, {21.004, 22.006, 0}, {1.004, 22.006, 0}, {1.004, 2.006, 0}};
    flags = {1, 1, 1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 4u);
    for (const auto& rec : p.out) {
        EXPECT_EQ(rec.nStartIndex, 0);
        EXPECT_EQ(Walk(p.table, rec), 0);
        EXPECT_EQ(rec.nSpeedIndex, p.IndexOfSpeed(rec, 100));
        EXPECT_EQ(rec.byAxis & 0xF0, 0x80);
    }
    int64_t x, y, z;
    SumPulses(p.out, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ExpectRunnable(p, "square");

    // A 30-degree bend keeps 20 / chord = 38.6 mm/s at the corner: the second move starts above rest.
    pts = {{0, 0, 0}, {40, 0, 0}, {40 + 40 * std::cos(M_PI / 6), 40 * std::sin(M_PI / 6), 0}};
    flags = {1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 2u);
    EXPECT_EQ(p.out[1].nStartIndex, p.IndexOfSpeed(p.out[1], 20 / 0.517638));
    ExpectRunnable(p, "bend");

    // Direct output stops at the same bend; a z move is a record of its own.
    p.in.direct = true;
    pts = {{0, 0, 0}, {40, 0, 0}, {40 + 40 * std::cos(M_PI / 6), 40 * std::sin(M_PI / 6), 0}, {40, 20, 3}};
    flags = {1, 1, 0, 0};
    ASSERT_EQ(p.Plan(pts, flags), 3u);
    EXPECT_EQ(p.out[1].nStartIndex, 0);
    EXPECT_EQ(p.out[2].nZ, 300);

    // Moves in z alone drive axis 2, so the lift and the descent are made and the path ends on its last
    // point.
    p.in.direct = false;
    pts = {{0, 0, 0}, {0, 0, 4}, {20, 0, 4}, {20, 0, 0}};
    flags = {0, 1, 0, 0};
    ASSERT_EQ(p.Plan(pts, flags), 3u);
    EXPECT_EQ(p.out[0].byAxis, 0x02);
    EXPECT_EQ(p.out[1].byAxis, 0x80);
    EXPECT_EQ(p.out[2].byAxis, 0x02);
    SumPulses(p.out, x, y, z);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(p.out[0].nZ, 400);
    ExpectRunnable(p, "lift");
}

TEST(NetPlan, ShortPeaksAreLowered) {
    // Two 30-degree bends with a straight point between them, 1 mm apart: the straight point is a peak
    // above both corners. Between segments shorter than the length limit it is lowered to their
    // interpolation; when they are longer than the limit it stays (only reachability lowers it).
    auto plan = [](double limit) {
        NetPlanner p;
        p.in.rampLengthLimit = limit;
        p.in.keepPoints = true;
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        std::vector<C3DDPoint> pts = {
            {0, 0, 0}, {1, 0, 0}, {1 + c, s, 0}, {1 + 2 * c, 2 * s, 0}, {2 + 2 * c, 2 * s, 0}};
        std::vector<uint16_t> flags = {1, 1, 1, 1, 0};
        EXPECT_EQ(p.Plan(pts, flags), 4u);
        ExpectRunnable(p, "peak");
        return p.out;
    };
    const auto kept = plan(0.5), lowered = plan(5);
    EXPECT_LT(lowered[2].nStartIndex, kept[2].nStartIndex);
}

TEST(NetRotary, WrapOfSeveralTurnsBothWays) {
    const double c = 40;
    struct Case {
        double dz, want;
    };
    const Case cases[] = {{30, -10}, {-30, 10},  {150, -10}, {-150, 10}, {10, 10},
                          {20, 20},  {-20, -20}, {410, 10},  {-1234, 6}, {0, 0}};
    for (const Case& k : cases) {
        const double w = WrapRotary(k.dz, c);
        EXPECT_NEAR(std::fabs(w), std::fabs(k.want), 1e-9) << k.dz;
        if (std::fabs(k.want) < c / 2) {
            EXPECT_NEAR(w, k.want, 1e-9) << k.dz;
        }
        EXPECT_LE(std::fabs(w), c / 2) << k.dz;
    }
    EXPECT_EQ(WrapRotary(30, 0), 30);
}

TEST(NetRotary, JobsTurnTheShortWayAcrossTheSeam) {
    const double c = 100; // mm of surface per turn
    struct Case {
        const char* name;
        std::vector<C3DDPoint> pts;
        int64_t wantZ; // pulses the cylinder turns in all
    } cases[] = {
        {"three quarters forward is a quarter back", {{0, 0, 0}, {10, 0, 75}}, -2500},
        {"across the seam", {{0, 0, 90}, {10, 0, 10}, {20, 0, 95}}, 2000 - 1500},
        {"several turns", {{0, 0, 5}, {10, 0, 5 + 3 * c + 20}, {20, 0, 5 - 2 * c}}, 2000 - 2000},
        // Each step is a third of a turn forward: merged into one line, it still turns forward.
        {"merged steps", {{0, 0, 0}, {10, 0, 30}, {20, 0, 60}, {30, 0, 90}}, 9000},
        // An 85-degree turn from X onto the cylinder: it advances X too, but is no straight line.
        {"turn from X onto the cylinder", {{0, 0, 0}, {10, 0, 0}, {12, 0, 25}}, 2500},
    };
    for (auto& k : cases) {
        NetPlanner p(c);
        std::vector<uint16_t> flags(k.pts.size(), 1);
        ASSERT_GT(p.Plan(k.pts, flags), 0u) << k.name;
        int64_t x, y, z;
        SumPulses(p.out, x, y, z);
        EXPECT_EQ(z, k.wantZ) << k.name;
        ExpectRunnable(p, k.name);
        // Every corner of these jobs turns by more than 60 degrees on the cylinder's surface: it is taken
        // at the table's start speed.
        for (size_t i = 1; i < p.out.size(); ++i) {
            EXPECT_EQ(Walk(p.table, p.out[i - 1]), 0) << k.name << " record " << i - 1;
            EXPECT_EQ(p.out[i].nStartIndex, 0) << k.name << " record " << i;
        }
    }
}

TEST(NetRotary, MovesThatOnlyTurnTheCylinder) {
    NetPlanner p(200);
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {0, 0, 90}, {5, 0, 90}, {5, 0, 110}};
    std::vector<uint16_t> flags = {0, 1, 1, 0};
    ASSERT_EQ(p.Plan(pts, flags), 3u);
    const tagNEWMOVELINE turn = p.out[0];
    EXPECT_EQ(turn.nX, 0);
    EXPECT_EQ(turn.nZ, 9000);
    EXPECT_EQ(turn.byAxis, 0x02); // a jump on axis 2
    EXPECT_EQ(p.out[1].byAxis, 0x80);
    EXPECT_EQ(p.out[2].byAxis, 0x82);
    ExpectRunnable(p, "turns");
    // It runs at its path speed: the same speed fields as a plane jump of the same length.
    pts = {{0, 0, 0}, {90, 0, 0}};
    flags = {0, 0};
    ASSERT_EQ(p.Plan(pts, flags), 1u);
    const tagNEWMOVELINE& plane = p.out[0];
    EXPECT_GT(turn.nSpeedIndex, 0);
    EXPECT_EQ(turn.nStartIndex, plane.nStartIndex);
    EXPECT_EQ(turn.nStartPulses, plane.nStartPulses);
    EXPECT_EQ(turn.nSpeedIndex, plane.nSpeedIndex);
    EXPECT_EQ(turn.nTargetPulses, plane.nTargetPulses);
}

TEST(NetPlan, InputThatCannotBePlanned) {
    NetPlanner p(100);
    std::vector<C3DDPoint> pts = {{0, 0, 0}, {1, 0, 0}};
    std::vector<uint16_t> flags = {1, 0};
    p.in.circumference = 0;
    EXPECT_FALSE(CheckNetPlanInput(p.in, pts, flags));
    p.in.circumference = NAN;
    EXPECT_FALSE(CheckNetPlanInput(p.in, pts, flags));
    p.in.circumference = 100;
    p.in.device.axis[2].wPulses = 0;
    EXPECT_FALSE(CheckNetPlanInput(p.in, pts, flags));
    p.in.device = TestNetDevice();
    pts[1].z = NAN;
    EXPECT_FALSE(CheckNetPlanInput(p.in, pts, flags));
}

TEST(NetPlanExports, PlannersThroughTheCallersArrays) {
    // The start writer leaves the ramp limits; a circle is planned with the arcs of the path calculation
    // library: its points on arcs run through without stopping.
    MemFile f;
    tagNETDEVICEPARA dev = TestNetDevice();
    tagNETSPEEDPARA cut = TestNetSpeed(), sweep = TestNetSpeed();
    cut.nSweepRampLen = 5;
    tagNETSWEEPACCPARA acc;
    std::memset(&acc, 0, sizeof acc);
    CDWordArray p1, p2;
    CWordArray c1, c2;
    CString name("job");
    ASSERT_EQ(NetLaserWriteStartOutFile(f, dev, cut, sweep, acc, p1, c1, p2, c2, 0, CDRect(0, 0, 10, 10), 0,
                                        0, 0, nullptr, name),
              (ULONG)CTRL_NET_LASER_START);
    CArray<C3DDPoint, C3DDPoint&> points;
    CWordArray flags;
    for (int i = 0; i <= 72; ++i) {
        const double a = 2 * M_PI * i / 72;
        C3DDPoint pt(30 + 20 * std::cos(a), 30 + 20 * std::sin(a), 0);
        points.Add(pt);
        flags.Add(1);
    }
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> out;
    const ULONG n = GetNetLaserRealNewMoveLineArray(out, points, flags, p1, c1, 0, dev, cut, 0, 0, 0);
    ASSERT_GT(n, 10u);
    ASSERT_EQ((ULONG)out.GetSize(), n);
    EXPECT_EQ(points.GetSize(), flags.GetSize());
    int stops = 0;
    for (INT_PTR i = 1; i < out.GetSize(); ++i)
        stops += out[i].nStartIndex == 0;
    EXPECT_EQ(stops, 0);

    // The rotary planner refuses a circumference of 0 and empties the output.
    CArray<C3DDPoint, C3DDPoint&> line;
    C3DDPoint ends[2] = {{0, 0, 0}, {10, 0, 5}};
    line.Add(ends[0]);
    line.Add(ends[1]);
    CWordArray lineFlags;
    lineFlags.Add(1);
    lineFlags.Add(0);
    EXPECT_EQ(GetNetRotateLaserRealNewMoveLineArray(out, line, lineFlags, p1, c1, dev, cut, 0), 0u);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(GetNetRotateLaserRealNewMoveLineArray(out, line, lineFlags, p1, c1, dev, cut, 8), 1u);
    EXPECT_EQ(out[0].nZ, 300); // 5 mm on a cylinder of 8 mm is 3 mm back
    EXPECT_EQ(out[0].byDir & MOVE_DIR_Z, 0);
}
