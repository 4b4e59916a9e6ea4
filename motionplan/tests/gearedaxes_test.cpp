// Pulse positions of the machine-tool library's planners against exact fractions of the typed coordinates
// and the axis words: station jobs and machine-tool moves on axes geared differently (one counted on a
// ratio whose distance per pulse is no short decimal), and a USB axis decoded from a parameter block whose
// travel has a remainder word.
#include "exactpulses.h"
#include "gridconverter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Position = std::array<int64_t, 3>;

using exactpulses::ExactAxis;
using exactpulses::Typed;

// Coordinates in hundredths from 0.01 to 6 mm on which the axis has an exact half pulse, then some others.
std::vector<int64_t> HalvesFirst(const ExactAxis& a) {
    std::vector<int64_t> v;
    for (int64_t k = 10; k <= 6000; k += 10)
        if (a.AtHalf(k))
            v.push_back(k);
    for (int64_t k = 70; k <= 6000; k += 70)
        if (!a.AtHalf(k))
            v.push_back(k);
    return v;
}

// A staircase of right angles (no point of it is merged away) over the axes' halves, in thousandths.
std::vector<std::array<int64_t, 2>> Stairs(const ExactAxis& x, const ExactAxis& y, size_t steps) {
    const std::vector<int64_t> xs = HalvesFirst(x), ys = HalvesFirst(y);
    std::vector<std::array<int64_t, 2>> pts;
    for (size_t i = 0; i < steps; ++i) {
        // Shifted by whole pulses of every axis here (9 and 12 mm), so that a half stays a half.
        const int64_t px = xs[i % xs.size()] + (i % 2 ? 9000 : 0),
                      py = ys[i % ys.size()] + 12000 * (int64_t)i;
        if (!pts.empty())
            pts.push_back({px, pts.back()[1]});
        pts.push_back({px, py});
    }
    return pts;
}

// The positions the controller reaches record by record from `at` (the first).
std::vector<Position> Walk(const tagNEWMOVELINE* recs, size_t n, Position at) {
    std::vector<Position> out{at};
    for (size_t i = 0; i < n; ++i) {
        const tagNEWMOVELINE& r = recs[i];
        at[0] += (r.byDir & MOVE_DIR_X) ? r.nX : -(int64_t)r.nX;
        at[1] += (r.byDir & MOVE_DIR_Y) ? r.nY : -(int64_t)r.nY;
        at[2] += (r.byDir & MOVE_DIR_Z) ? r.nZ : -(int64_t)r.nZ;
        out.push_back(at);
    }
    return out;
}

// True when the walk passes the positions in order.
::testing::AssertionResult PassesInOrder(const std::vector<Position>& walk,
                                         const std::vector<Position>& want) {
    size_t from = 0;
    for (const Position& p : want) {
        while (from < walk.size() && walk[from] != p)
            ++from;
        if (from == walk.size())
            return ::testing::AssertionFailure()
                   << "no record ends on " << p[0] << ", " << p[1] << ", " << p[2];
    }
    return ::testing::AssertionSuccess();
}

// 3000 pulses on 40 mm (75 a mm, 0.01333... mm a pulse); 1000 on 12 mm (0.012 mm a pulse); 100 a mm.
struct NetGear {
    int64_t lead, pulses;
    ExactAxis Exact() const { return {pulses * 10000, lead}; }
};
constexpr NetGear kNet40{400000, 3000}, kNet12{120000, 1000}, kNet100{100000, 1000};

class GearedAxes : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_station = new GridConverter;
        ASSERT_TRUE(s_station->Open("motionplan-geared-XXXXXX"));
    }
    static void TearDownTestSuite() { delete s_station; }
    // Converts the job on the machine: the data file's bytes, empty when the conversion failed.
    static std::vector<uint8_t> Convert(const GridJob& job, const NetGear (&axes)[3]) {
        s_station->Write(job);
        tagSPEEDRULER rule = StationRule();
        rule.fLiftHeight = 10;
        rule.fSlowDownDist = 2;
        const int64_t lead[3] = {axes[0].lead, axes[1].lead, axes[2].lead};
        const int64_t pulses[3] = {axes[0].pulses, axes[1].pulses, axes[2].pulses};
        return s_station->Convert(job, lead, pulses, rule);
    }

    static GridConverter* s_station;
};

GridConverter* GearedAxes::s_station = nullptr;

constexpr int kStart = 5120; // bytes before the first move record

int32_t Long(const std::vector<uint8_t>& d, size_t w) {
    int32_t v;
    std::memcpy(&v, d.data() + 2 * w, sizeof v);
    return v;
}

} // namespace

// A station job on axes geared differently: the file's start point and every corner of the cut lie on the
// exact pulses of the typed coordinates on their own axis, a corner at an exact half pulse rounded up as
// the job's conversion rounds it. The finer axes are scaled onto the coarsest one's pulse length, where such
// a half rounded the other way when that length is no short decimal (3000 pulses on 40 mm).
TEST_F(GearedAxes, AStationJobsCornersLieOnTheExactPulsesOfTheirOwnAxis) {
    const struct {
        const char* name;
        NetGear axes[3];
    } machines[] = {
        {"X 3000 on 40 mm, Y and Z 1000 on 12 mm", {kNet40, kNet12, kNet12}},
        {"X 1000 on 12 mm, Y 3000 on 40 mm, Z 100 a mm", {kNet12, kNet40, kNet100}},
        {"X and Y 1000 on 12 mm, Z 3000 on 40 mm", {kNet12, kNet12, kNet40}},
        {"X 100 a mm, Y 1000 on 12 mm", {kNet100, kNet12, kNet100}},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.name);
        const ExactAxis x = m.axes[0].Exact(), y = m.axes[1].Exact(), z = m.axes[2].Exact();
        const auto stairs = Stairs(x, y, 40);
        constexpr int64_t kDepth = 500; // thousandths below the surface (37.5 pulses on 75 a mm)
        GridJob job;
        job.name = "stairs";
        std::vector<std::pair<double, double>> typed;
        for (const auto& p : stairs)
            typed.push_back({Typed(p[0]), Typed(p[1])});
        job.Shape(typed, -Typed(kDepth), 3);
        const std::vector<uint8_t> d = Convert(job, m.axes);
        ASSERT_GT(d.size(), (size_t)kStart + 16) << "the job converts";
        EXPECT_EQ(Long(d, 196), x.Pulses(stairs[0][0])) << "start X";
        EXPECT_EQ(Long(d, 198), y.Pulses(stairs[0][1])) << "start Y";
        // Records from the start point (Z positive into the material), the end record left out.
        const size_t n = (d.size() - kStart) / sizeof(tagNEWMOVELINE) - 1;
        const auto walk = Walk(reinterpret_cast<const tagNEWMOVELINE*>(d.data() + kStart), n, {0, 0, 0});
        std::vector<Position> corners;
        for (const auto& p : stairs)
            corners.push_back({x.Pulses(p[0]) - x.Pulses(stairs[0][0]),
                               y.Pulses(p[1]) - y.Pulses(stairs[0][1]), z.Pulses(kDepth)});
        EXPECT_TRUE(PassesInOrder(walk, corners));
        const Position end{corners.back()[0], corners.back()[1], 0};
        EXPECT_EQ(walk.back(), end);
    }
}

namespace {

// A USB axis as the parameter block's codec decodes it: steps, remainder (thousandths of a hundredth),
// travel (hundredths), subdivision.
struct UsbWords {
    int steps, rest, travel, subdivide;
    tagDEVICEAXISPARA Record() const {
        return {steps, (float)(rest / 1000.0), travel / 100.0, subdivide, {}};
    }
    ExactAxis Exact() const { return {(int64_t)steps * subdivide * 100000, (int64_t)travel * 1000 + rest}; }
};

struct Machine {
    tagDEVICEPARA dev{};
    tagSPEEDPARA sp{};
    CDWordArray periods;
    CWordArray counts;
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> out;
    explicit Machine(const UsbWords (&axes)[3]) {
        std::memset(&dev, 0, sizeof dev);
        double dpp = 0;
        for (int a = 0; a < 3; ++a) {
            dev.axis[a] = axes[a].Record();
            dpp = std::max(dpp, (double)axes[a].Exact().den / axes[a].Exact().num);
        }
        dev.nZSpeedLimit = 1000;
        sp.level[0] = {1, 0, 0, 100, 8000};
        sp.level[1] = {1, 0, 0, 300, 5000};
        sp.nStartRate = 1000;
        sp.dJumpSpeed = 300;
        sp.dWorkSpeed = 100;
        sp.dLiftSpeed = 20;
        EXPECT_GT(CreatePulseSepTable(periods, counts, sp, 16000000, dpp), 10);
    }
    std::vector<Position> Plan(const std::vector<std::array<int64_t, 3>>& typed, const ExactAxis (&axes)[3]) {
        CArray<C3DDPoint, C3DDPoint&> pts;
        for (const auto& p : typed) {
            C3DDPoint q(Typed(p[0]), Typed(p[1]), Typed(p[2]));
            pts.Add(q);
        }
        // A list that moves no pulse has no records.
        MachineGetRealNewMoveLineArray(out, pts, periods, counts, dev, sp, 1);
        const Position start{axes[0].Pulses(typed[0][0]), axes[1].Pulses(typed[0][1]),
                             axes[2].Pulses(typed[0][2])};
        return Walk(out.GetData(), (size_t)out.GetSize(), start);
    }
};

} // namespace

// The machine-tool planner on axes geared differently: every corner of a staircase over coordinates at
// exact half pulses lies on the exact pulses of its own axis.
TEST(GearedMachine, CornersLieOnTheExactPulsesOfTheirOwnAxis) {
    const UsbWords k40{3000, 0, 4000, 1}, k12{1000, 0, 1200, 1}, k100{200, 0, 1000, 5};
    const struct {
        const char* name;
        UsbWords axes[3];
    } machines[] = {
        {"X 3000 on 40 mm, Y and Z 1000 on 12 mm", {k40, k12, k12}},
        {"X 1000 on 12 mm, Y 3000 on 40 mm, Z 100 a mm", {k12, k40, k100}},
        {"X and Y 1000 on 12 mm, Z 3000 on 40 mm", {k12, k12, k40}},
        {"alike, 1000 on 12 mm", {k12, k12, k12}},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.name);
        const ExactAxis axes[3] = {m.axes[0].Exact(), m.axes[1].Exact(), m.axes[2].Exact()};
        std::vector<std::array<int64_t, 3>> typed;
        const std::vector<int64_t> zs = HalvesFirst(axes[2]);
        size_t i = 0;
        for (const auto& p : Stairs(axes[0], axes[1], 40))
            typed.push_back({p[0], p[1], -zs[i++ % zs.size()]});
        Machine machine(m.axes);
        const auto walk = machine.Plan(typed, axes);
        std::vector<Position> corners;
        for (const auto& p : typed)
            corners.push_back({axes[0].Pulses(p[0]), axes[1].Pulses(p[1]), axes[2].Pulses(p[2])});
        EXPECT_TRUE(PassesInOrder(walk, corners));
        EXPECT_EQ(walk.back(), corners.back());
    }
}

// A USB axis decoded from a parameter block whose travel has a remainder word counts on the travel the
// block gives the controller, as the control panel does: a move of every length from 0.00 to 30.00 mm on
// each axis is the exact fraction of the words (2.504 mm: travel word 250, remainder 400; 12.005 mm).
TEST(GearedMachine, AnAxisWithATravelRemainderMovesTheExactPulsesOfTheWords) {
    const UsbWords axes[3] = {{1000, 400, 250, 1}, {1000, 500, 1200, 1}, {200, 999, 1199, 2}};
    const ExactAxis exact[3] = {axes[0].Exact(), axes[1].Exact(), axes[2].Exact()};
    Machine machine(axes);
    for (int a = 0; a < 3; ++a)
        for (int64_t h = 1; h <= 3000; ++h) {
            std::vector<std::array<int64_t, 3>> line(2, {0, 0, 0});
            line[1][(size_t)a] = 10 * h;
            const auto walk = machine.Plan(line, exact);
            ASSERT_EQ(walk.back()[a], exact[a].Pulses(10 * h)) << h << " hundredths on axis " << a;
        }
}
