// Pulse positions of planned point lists on both laser planners, against exact fractions of the typed
// coordinates and the axis words: a list that ends in a move shorter than half a pulse that crosses to the
// next pulse, axes geared differently (one counted on a ratio whose distance per pulse is no short
// decimal), and USB axes decoded from a parameter block whose travel has a remainder word.
#include "beamrate.h"
#include "exactpulses.h"
#include "moveplan.h"
#include "netplan.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "recordwalk.h"
#include "testdevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace motioncore;

namespace {

using Position = std::array<int64_t, 3>;

using exactpulses::ExactAxis;
using exactpulses::Typed;

// A USB axis as the codec decodes it from the block's words: steps, remainder (thousandths of a
// hundredth), travel (hundredths), subdivision.
struct UsbWords {
    int steps, rest, travel, subdivide;
    tagDEVICEAXISPARA Record() const {
        return {steps, (float)(rest / 1000.0), travel / 100.0, subdivide, {}};
    }
    ExactAxis Exact() const { return {(int64_t)steps * subdivide * 100000, (int64_t)travel * 1000 + rest}; }
};

// A network axis: lead in 0.0001 mm, pulses of a revolution.
struct NetWords {
    int32_t lead;
    int pulses;
    tagNETAXISPARA Record() const { return {lead, (uint16_t)pulses, 0}; }
    ExactAxis Exact() const { return {(int64_t)pulses * 10000, lead}; }
};

// Where the machine is after each record, starting at `at`; records that move nothing leave no entry.
std::vector<Position> RecordPositions(const std::vector<tagNEWMOVELINE>& recs, Position at) {
    std::vector<Position> out;
    for (const auto& r : recs) {
        at[0] += (r.byDir & MOVE_DIR_X) ? r.nX : -r.nX;
        at[1] += (r.byDir & MOVE_DIR_Y) ? r.nY : -r.nY;
        at[2] += (r.byDir & MOVE_DIR_Z) ? r.nZ : -r.nZ;
        if (r.nX || r.nY || r.nZ)
            out.push_back(at);
    }
    return out;
}

// A list typed in thousandths; its points and the exact positions they stand for on the axes.
struct TypedList {
    std::vector<std::array<int64_t, 3>> pts;
    std::vector<C3DDPoint> Points() const {
        std::vector<C3DDPoint> p;
        for (const auto& q : pts)
            p.emplace_back(Typed(q[0]), Typed(q[1]), Typed(q[2]));
        return p;
    }
    Position Exact(size_t i, const ExactAxis axes[3], bool withZ) const {
        return {axes[0].Pulses(pts[i][0]), axes[1].Pulses(pts[i][1]), withZ ? axes[2].Pulses(pts[i][2]) : 0};
    }
    // The positions of the points after the first one, a point on the position before it left out.
    std::vector<Position> ExactPath(const ExactAxis axes[3], bool withZ) const {
        std::vector<Position> out;
        Position last = Exact(0, axes, withZ);
        for (size_t i = 1; i < pts.size(); ++i) {
            const Position p = Exact(i, axes, withZ);
            if (p != last)
                out.push_back(p);
            last = p;
        }
        return out;
    }
};

// Plans a list on a USB laser device: the records.
std::vector<tagNEWMOVELINE> PlanUsb(const tagDEVICEPARA& dev, const TypedList& list, bool keepPoints) {
    PulseTable table;
    LaserPlanInput in;
    in.device = dev;
    in.speed = TestLaserSpeed();
    const double dpp = std::max({UsbDistPerPulse(dev, 0), UsbDistPerPulse(dev, 1),
                                 dev.nOption == DEVICE_THIRD_AXIS_MARKER ? UsbDistPerPulse(dev, 2) : 0.0});
    EXPECT_TRUE(BuildRampTable(table, in.speed, RampKind::Laser, kPlanClock, dpp));
    in.table = {table.periods.data(), table.counts.data(), table.Size()};
    in.rampPulseLimit = 77;
    in.keepPoints = keepPoints;
    std::vector<C3DDPoint> pts = list.Points();
    std::vector<uint16_t> flags(pts.size(), 1);
    EXPECT_TRUE(CheckLaserPlanInput(in, pts, flags));
    std::vector<tagNEWMOVELINE> out;
    PlanUsbLaserMoves(out, pts, flags, in, nullptr);
    for (const auto& r : out)
        Walk(table, r);
    return out;
}

std::vector<tagNEWMOVELINE> PlanNet(const tagNETDEVICEPARA& dev, const TypedList& list, bool keepPoints) {
    PulseTable table;
    NetPlanInput in;
    in.device = dev;
    in.speed = TestNetSpeed();
    const double dpp = std::max({NetDistPerPulse(dev, 0), NetDistPerPulse(dev, 1), NetDistPerPulse(dev, 2)});
    EXPECT_TRUE(BuildNetTable(table, in.speed, dpp));
    in.table = {table.periods.data(), table.counts.data(), table.Size()};
    in.rampPulseLimit = 500;
    in.rampLengthLimit = 5;
    in.keepPoints = keepPoints;
    std::vector<C3DDPoint> pts = list.Points();
    std::vector<uint16_t> flags(pts.size(), 1);
    EXPECT_TRUE(CheckNetPlanInput(in, pts, flags));
    std::vector<tagNEWMOVELINE> out;
    PlanNetLaserMoves(out, pts, flags, in, nullptr);
    for (const auto& r : out)
        Walk(table, r);
    return out;
}

// A device of both kinds with the axes' words.
struct Gearing {
    const char* name;
    UsbWords usb[3];
    NetWords net[3];
    tagDEVICEPARA Usb(bool third) const {
        tagDEVICEPARA dev = TestUsbDevice();
        for (int a = 0; a < 3; ++a)
            dev.axis[a] = usb[a].Record();
        if (third)
            dev.nOption = DEVICE_THIRD_AXIS_MARKER;
        return dev;
    }
    tagNETDEVICEPARA Net() const {
        tagNETDEVICEPARA dev = TestNetDevice();
        for (int a = 0; a < 3; ++a)
            dev.axis[a] = net[a].Record();
        return dev;
    }
};

// 100 a mm; 1000 pulses on 12 mm (83.333... a mm, 0.012 mm a pulse); 8.333... a mm (0.12 mm a pulse);
// 3000 pulses on 40 mm (75 a mm, 0.01333... mm a pulse, no short decimal).
constexpr UsbWords kUsb100{200, 0, 1000, 5}, kUsb12{1000, 0, 1200, 1}, kUsb120{250, 0, 12000, 4},
    kUsb40{3000, 0, 4000, 1};
constexpr NetWords kNet100{100000, 1000}, kNet12{120000, 1000}, kNet120{1200000, 1000}, kNet40{400000, 3000};

} // namespace

// A list whose last move is shorter than half a pulse but crosses to the next pulse position ends on that
// position: the move is kept (its pulse was lost, the end one pulse short). A move that stays on its
// position is still dropped. Both kinds of controller, along X, along Y and both, on three ratios.
TEST(PlanPositions, AListEndingInAMoveShorterThanHalfAPulseThatCrossesKeepsItsPulse) {
    const Gearing gearings[] = {
        {"100 a mm", {kUsb100, kUsb100, kUsb100}, {kNet100, kNet100, kNet100}},
        {"1000 on 12 mm", {kUsb12, kUsb12, kUsb12}, {kNet12, kNet12, kNet12}},
        {"8.333 a mm", {kUsb120, kUsb120, kUsb120}, {kNet120, kNet120, kNet120}},
    };
    for (const Gearing& g : gearings)
        for (const bool net : {false, true}) {
            const ExactAxis axes[3] = {net ? g.net[0].Exact() : g.usb[0].Exact(),
                                       net ? g.net[1].Exact() : g.usb[1].Exact(),
                                       net ? g.net[2].Exact() : g.usb[2].Exact()};
            // The first thousandth from 5 mm at which X (Y) moves to the next pulse: a move of 0.001 mm
            // (less than half a pulse on every ratio here) from it crosses.
            int64_t kx = 5000, ky = 3000;
            while (axes[0].Pulses(kx) == axes[0].Pulses(kx + 1))
                ++kx;
            while (axes[1].Pulses(ky) == axes[1].Pulses(ky + 1))
                ++ky;
            const struct {
                const char* name;
                TypedList list;
            } cases[] = {
                {"along X", {{{0, 0, 0}, {kx, 0, 0}, {kx, 2000, 0}, {kx + 1, 2000, 0}}}},
                {"along Y", {{{0, 0, 0}, {0, ky, 0}, {2000, ky, 0}, {2000, ky + 1, 0}}}},
                {"both", {{{0, 0, 0}, {kx, ky, 0}, {kx + 1, ky + 1, 0}}}},
                {"from 1 mm, 1 mm, along X",
                 {{{1000, 1000, 0}, {kx, 0, 0}, {kx, 2000, 0}, {kx + 1, 2000, 0}}}},
                // Within one pulse position: dropped, the list ends where it stood.
                {"staying", {{{0, 0, 0}, {kx, 0, 0}, {kx, 2000, 0}, {kx - 1, 2000, 0}}}},
            };
            for (const auto& c : cases)
                for (const bool keep : {false, true}) {
                    SCOPED_TRACE(std::string(g.name) + (net ? ", network, " : ", USB, ") + c.name +
                                 (keep ? ", points kept" : ""));
                    const auto recs =
                        net ? PlanNet(g.Net(), c.list, keep) : PlanUsb(g.Usb(false), c.list, keep);
                    ASSERT_FALSE(recs.empty());
                    const Position start = c.list.Exact(0, axes, net);
                    const auto path = RecordPositions(recs, start);
                    EXPECT_EQ(path, c.list.ExactPath(axes, net));
                    int64_t x = 0, y = 0, z = 0;
                    SumPulses(recs, x, y, z);
                    EXPECT_EQ((Position{start[0] + x, start[1] + y, start[2] + z}),
                              c.list.Exact(c.list.pts.size() - 1, axes, net));
                }
        }
}

// On axes geared differently, every point lies on the exact pulses of its typed coordinates on its own
// axis: the planners scale the finer axis onto the coarsest one's pulse length, where a coordinate at an
// exact half pulse of its own axis rounded the other way when the coarsest axis' pulse length is no short
// decimal (3000 pulses on 40 mm beside 1000 on 12 mm). A staircase over coordinates at exact halves and
// whole pulses of both axes, points kept and merged, both controller kinds, USB with and without Z.
TEST(PlanPositions, PointsOnDifferentlyGearedAxesLieOnTheExactPulsesOfTheirOwnAxis) {
    const Gearing gearings[] = {
        {"X 3000 on 40 mm, Y 1000 on 12 mm", {kUsb40, kUsb12, kUsb100}, {kNet40, kNet12, kNet100}},
        {"X 1000 on 12 mm, Y 3000 on 40 mm", {kUsb12, kUsb40, kUsb12}, {kNet12, kNet40, kNet12}},
        {"X 8.333 a mm, Y 1000 on 12 mm, Z 3000 on 40 mm",
         {kUsb120, kUsb12, kUsb40},
         {kNet120, kNet12, kNet40}},
        {"X 100 a mm, Y 1000 on 12 mm", {kUsb100, kUsb12, kUsb100}, {kNet100, kNet12, kNet100}},
        {"alike, 1000 on 12 mm", {kUsb12, kUsb12, kUsb12}, {kNet12, kNet12, kNet12}},
    };
    for (const Gearing& g : gearings)
        for (const int kind : {0, 1, 2}) { // USB, USB with Z, network
            const bool net = kind == 2, withZ = kind != 0;
            const ExactAxis axes[3] = {net ? g.net[0].Exact() : g.usb[0].Exact(),
                                       net ? g.net[1].Exact() : g.usb[1].Exact(),
                                       net ? g.net[2].Exact() : g.usb[2].Exact()};
            // Coordinates of each axis in hundredths from 0 to 6 mm, at halves first, then whole pulses.
            std::vector<int64_t> values[3];
            int halves = 0;
            for (int a = 0; a < 3; ++a) {
                for (int64_t k = 10; k <= 6000; k += 10)
                    if (axes[a].AtHalf(k))
                        values[a].push_back(k), ++halves;
                for (int64_t k = 10; k <= 6000; k += 10)
                    if (!axes[a].AtHalf(k) && k % 70 == 0)
                        values[a].push_back(k);
            }
            TypedList stairs;
            for (size_t i = 0; i < 60; ++i) {
                const int64_t x = values[0][i % values[0].size()], y = values[1][i % values[1].size()],
                              y2 = values[1][(i + 7) % values[1].size()], z = values[2][i % values[2].size()];
                stairs.pts.push_back({x, y, withZ ? z : 0});
                stairs.pts.push_back({x + 1000 * (int64_t)(i % 2 ? 1 : -1) + 8000, y, withZ ? z : 0});
                stairs.pts.push_back({x + 1000 * (int64_t)(i % 2 ? 1 : -1) + 8000, y2, withZ ? z : 0});
            }
            ASSERT_GT(halves, 20);
            for (const bool keep : {true, false}) {
                SCOPED_TRACE(std::string(g.name) +
                             (kind == 0   ? ", USB"
                              : kind == 1 ? ", USB with Z"
                                          : ", network") +
                             (keep ? ", points kept" : ""));
                tagDEVICEPARA usb = g.Usb(withZ);
                const auto recs = net ? PlanNet(g.Net(), stairs, keep) : PlanUsb(usb, stairs, keep);
                ASSERT_FALSE(recs.empty());
                const auto path = RecordPositions(recs, stairs.Exact(0, axes, withZ));
                // Merging drops only points on the way of the move that replaces them: every record ends on
                // a point's exact position, in order, and the last on the last point's.
                const auto exact = stairs.ExactPath(axes, withZ);
                size_t at = 0;
                for (const Position& p : path) {
                    while (at < exact.size() && exact[at] != p)
                        ++at;
                    ASSERT_LT(at, exact.size())
                        << "a record ends off the points' pulses: " << p[0] << ", " << p[1] << ", " << p[2];
                }
                EXPECT_EQ(path.back(), stairs.Exact(stairs.pts.size() - 1, axes, withZ));
                if (keep) {
                    EXPECT_EQ(path, exact);
                }
                // The job's conversion of each typed coordinate agrees.
                for (const auto& q : stairs.pts)
                    for (int a = 0; a < (net ? 3 : 2); ++a) {
                        tagNETDEVICEPARA n = g.Net();
                        const int job = net ? NetLaserMM2PulseNumber(a, Typed(q[a]), n)
                                            : LaserMM2PulseNumber(a, Typed(q[a]), usb);
                        ASSERT_EQ(job, axes[a].Pulses(q[a]));
                    }
            }
        }
}

// A USB axis decoded from a parameter block whose travel has a remainder word (2.504 mm: travel word 250,
// remainder 400) counts on the travel the block gives the controller, as the control panel does (travel
// word x 1000 + remainder, in 0.00001 mm): the job's pulses of every length from 0.00 to 30.00 mm, and a
// planned list, are the exact fraction of the words. A record whose travel is finer than hundredths counts
// its own travel (the block carries its own remainder); a remainder of 0 leaves the ratio as it was.
TEST(PlanPositions, AUsbAxisWithATravelRemainderCountsTheTravelTheControllerHas) {
    const UsbWords axes[] = {
        {1000, 400, 250, 1},  // 2.504 mm
        {1000, 500, 1200, 1}, // 12.005 mm
        {200, 999, 1199, 2},  // 11.99999 mm
        {3000, 1, 4000, 1},   // 40.00001 mm
        {250, 300, 12000, 4}, // 120.003 mm
    };
    for (const UsbWords& w : axes) {
        SCOPED_TRACE(std::to_string(w.travel) + " hundredths + " + std::to_string(w.rest));
        tagDEVICEPARA dev = TestUsbDevice();
        for (int a = 0; a < 3; ++a)
            dev.axis[a] = w.Record();
        const ExactAxis exact = w.Exact();
        EXPECT_DOUBLE_EQ(LaserAxisTravel(0, dev), (w.travel * 1000 + w.rest) / 100000.0);
        for (int64_t h = 0; h <= 3000; ++h)
            for (int a = 0; a < 3; ++a) {
                ASSERT_EQ(LaserMM2PulseNumber(a, Typed(10 * h), dev), exact.Pulses(10 * h))
                    << h << " axis " << a;
                ASSERT_EQ(LaserMM2PulseNumber(a, -Typed(10 * h), dev), -exact.Pulses(10 * h)) << h;
            }
        // A planned staircase over hundredths.
        TypedList stairs;
        for (int64_t i = 0; i < 40; ++i) {
            stairs.pts.push_back({10 * (37 * i % 300), 10 * (53 * i % 300), 0});
            stairs.pts.push_back({10 * (37 * i % 300) + 5000, 10 * (53 * i % 300), 0});
        }
        const ExactAxis both[3] = {exact, exact, exact};
        const auto recs = PlanUsb(dev, stairs, true);
        EXPECT_EQ(RecordPositions(recs, stairs.Exact(0, both, false)), stairs.ExactPath(both, false));
    }
    // A travel finer than hundredths carries its own remainder in the block: the stored one plays no part.
    tagDEVICEPARA fine = TestUsbDevice();
    fine.axis[0] = {1000, 0.4f, 2.5041, 1, {}};
    EXPECT_EQ(LaserAxisTravel(0, fine), 2.5041);
    EXPECT_EQ(LaserMM2PulseNumber(0, 2.5041, fine), 1000);
    // Without a remainder the ratio is the record's own, as it always was.
    tagDEVICEPARA plain = TestUsbDevice();
    plain.axis[0] = {1000, 0, 12.0, 1, {}};
    EXPECT_EQ(LaserAxisTravel(0, plain), 12.0);
    EXPECT_EQ(UsbPulsesPerMM(plain, 0).pulses, 1000);
    EXPECT_EQ(UsbPulsesPerMM(plain, 0).per, 12.0);
    EXPECT_EQ(UsbDistPerPulse(plain, 0), 12.0 / 1000);
}

// A coordinate given as its terms goes to whole pulses, one more only past a half, on the exact sum of
// the terms' decimals: at 1000 pulses on 12 mm, 87.63 mm (100 - 12.37) is 7302.5 pulses and stays 7302,
// 87.631 is 7302.58 and goes up, 87.624 (on a pulse) is 7302. A negative sum keeps its whole pulses (its
// rest is never above half); a sum that is not a number and an axis without travel give 0.
TEST(PlanPositions, ASumOfTermsGoesUpOnlyPastAHalfPulse) {
    const PulseRatio lead(1000, 12);
    const struct {
        std::vector<double> terms;
        int pulses;
    } cases[] = {
        {{100, -12.37}, 7302},
        {{100, -12.369}, 7303},
        {{100, -12.376}, 7302},
        {{100, -12.37, 0.3}, 7327},   // 7327.5
        {{100, -12.37, 0.306}, 7328}, // 7328
        {{0.006}, 0},                 // 0.5
        {{0.0061}, 1},
        {{-0.006}, 0},
        {{-0.018}, -1},  // -1.5
        {{-0.0234}, -1}, // -1.95
        {{12.37, -12.37}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<double>& t = c.terms;
        const int pulses = t.size() == 1   ? SumToPulsesOverHalf({t[0]}, lead)
                           : t.size() == 2 ? SumToPulsesOverHalf({t[0], t[1]}, lead)
                                           : SumToPulsesOverHalf({t[0], t[1], t[2]}, lead);
        EXPECT_EQ(pulses, c.pulses) << t[0] << " " << t.back();
    }
    EXPECT_EQ(SumToPulsesOverHalf({std::nan("")}, lead), 0);
    EXPECT_EQ(SumToPulsesOverHalf({1.0}, PulseRatio()), 0);
    // Three thousand steps on 40 mm: 0.02 mm is 1.5 pulses.
    EXPECT_EQ(SumToPulsesOverHalf({10, -9.98}, PulseRatio(3000, 40)), 1);
    EXPECT_EQ(SumToPulsesOverHalf({10, -9.9799}, PulseRatio(3000, 40)), 2);
}

// A coordinate typed into a float field and handed to the plane as its decimal (DecimalValue: the holder
// says its kind), scaled onto a differently geared plane and counted back on its own axis: the pulses of
// its typed digits, exact halves rounded up, whatever last-place unit the scaling and its undoing leave. A
// coordinate held as a double is read as its own decimal as before; no float is guessed from the bits.
TEST(PlanPositions, AScaledFloatCoordinateCountsTheDigitsItWasTyped) {
    const ExactAxis own{1000 * 10000, 120000}; // 1000 pulses on 12 mm
    const PulseRatio ownRatio(1000 * 10000.0, 120000), coarse(1000 * 10000.0, 130000);
    for (const double scale : {12.0 / 13.0, 13.0 / 12.0, 3000.0 / 4000.0 * 12.0 / 13.0}) {
        for (int64_t k = -10000; k <= 10000; ++k) {
            const double asFloat = DecimalValue((float)Typed(k)), asDouble = Typed(k);
            ASSERT_EQ(ScaledMMToPulses(asFloat * scale, scale, ownRatio, coarse), own.Pulses(k))
                << k << " thousandths at scale " << scale;
            ASSERT_EQ(ScaledMMToPulses(asDouble * scale, scale, ownRatio, coarse), own.Pulses(k))
                << k << " thousandths at scale " << scale;
        }
    }
}
