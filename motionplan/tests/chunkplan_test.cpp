// The 3D chunk planner: helix and relief raster pieces replayed record by record (pulse sums, speed 0 at
// both ends, every climb within its pulses, the z speed and corner limits on every record), piece
// classes, the 3D corner rule, cruise speeds and the cutting bit, splitting and merging, smoothing of
// contour runs, job feeds, and input that cannot be planned.
#include "chunkplan.h"

#include "machinecontext.h"
#include "netplan.h"
#include "pulseconv.h"
#include "pulsetable.h"
#include "recordwalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using motionplan_detail::ChunkCornerSpeed;
using motionplan_detail::ChunkPlanInput;
using motionplan_detail::ClassifyChunk;
using motionplan_detail::PlanChunkMoves;

constexpr double kPpm = 100; // pulses per millimetre on every axis
constexpr double kDpp = 1 / kPpm;
constexpr double kPi = 3.14159265358979;

tagNETSPEEDPARA Speed() {
    tagNETSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.nTopSpeed = 200;
    sp.nStartSpeed = 10;
    sp.nAcc = 1000;
    sp.nCornerAcc = 2000; // corner factor 20
    sp.nRampShare = 50;
    sp.nZSpeed = 30;
    sp.nWorkSpeed = 100;
    sp.nPlungeSpeed = 20;
    sp.nJumpSpeed = 150;
    sp.nZAcc = 1000;      // corner factor 10
    sp.nComplexAcc = 500; // corner factor 5
    return sp;
}

struct Chunk {
    motioncore::PulseTable table;
    ChunkPlanInput in;
    std::vector<tagNEWMOVELINE> out;
    std::vector<CV3DDPoint> pts;

    Chunk() {
        std::memset(&in.device, 0, sizeof in.device);
        for (auto& a : in.device.axis)
            a = {10000, 100, 0}; // 1 mm and 100 pulses per revolution
        std::memset(&in.job, 0, sizeof in.job);
        in.speed = Speed();
        EXPECT_TRUE(motioncore::Build3DTable(table, in.speed, kDpp));
        in.table = {table.periods.data(), table.counts.data(), table.Size()};
        motionplan_detail::g_dMachinePeakLength = 0;
    }
    size_t Plan(const std::vector<CV3DDPoint>& points) {
        pts = points;
        return PlanChunkMoves(out, pts, in);
    }
    // Table index of a path speed (mm/s) along a record's direction.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double speed) const {
        const double len = std::sqrt((double)r.nX * r.nX + (double)r.nY * r.nY + (double)r.nZ * r.nZ);
        const double rate = motioncore::MMToPulses(speed * Major(r) / len, kPpm);
        return in.table.Index(motioncore::PlanPeriodOfRate(in.table, 1000000, rate));
    }
    // Replays the records: every record runs through the table, the piece starts and ends at rest, and
    // the pulses add up to the move from the first to the last point given.
    void Replay(const std::vector<CV3DDPoint>& given) const {
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front().nStartIndex, 0);
        int end = 0;
        for (const auto& r : out)
            end = Walk(table, r);
        EXPECT_EQ(end, 0);
        int64_t x, y, z;
        SumPulses(out, x, y, z);
        const CV3DDPoint &a = given.front(), &b = given.back();
        EXPECT_EQ(x, motioncore::MMToPulses(b.x, kPpm) - motioncore::MMToPulses(a.x, kPpm));
        EXPECT_EQ(y, motioncore::MMToPulses(b.y, kPpm) - motioncore::MMToPulses(a.y, kPpm));
        EXPECT_EQ(z, motioncore::MMToPulses(b.z, kPpm) - motioncore::MMToPulses(a.z, kPpm));
    }
    // The z speed limit and the corner limits on every record: record r runs from point r to point r + 1
    // of the planned points; no record runs its z axis above the highest z speed, and none leaves or
    // reaches a corner faster than the corner rule allows.
    void CheckLimits() const {
        ASSERT_EQ(out.size() + 1, pts.size());
        const double top = std::min(1000000.0 / table.periods.back() * kDpp, (double)in.speed.nJumpSpeed);
        std::vector<double> corner(pts.size(), 0.0);
        for (size_t j = 1; j + 1 < pts.size(); ++j) {
            const C3DDPoint a(pts[j].x - pts[j - 1].x, pts[j].y - pts[j - 1].y, pts[j].z - pts[j - 1].z);
            const C3DDPoint b(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y, pts[j + 1].z - pts[j].z);
            corner[j] = motioncore::VectorLength(motioncore::Unit(a) - motioncore::Unit(b)) < 0.001
                            ? top
                            : ChunkCornerSpeed(a, b, top, in.speed);
        }
        for (size_t r = 0; r < out.size(); ++r) {
            const auto& rec = out[r];
            if (rec.nZ > 0) {
                const double len =
                    std::sqrt((double)rec.nX * rec.nX + (double)rec.nY * rec.nY + (double)rec.nZ * rec.nZ);
                const int zLimit = IndexOfSpeed(rec, in.speed.nZSpeed * len / rec.nZ);
                EXPECT_LE(rec.nSpeedIndex, zLimit) << "record " << r;
            }
            EXPECT_LE(rec.nStartIndex, IndexOfSpeed(rec, corner[r])) << "record " << r;
            EXPECT_LE(Walk(table, rec), IndexOfSpeed(rec, corner[r + 1])) << "record " << r;
        }
    }
};

double OnGrid(double mm) {
    return motioncore::MMToPulses(mm, kPpm) * kDpp;
}

// A helix on the pulse grid: a contour's corners are judged before its points are snapped, so points
// already on the grid let the test judge the same corners.
std::vector<CV3DDPoint> Helix(double radius, double pitch, double turns, double stepDeg, double feed) {
    std::vector<CV3DDPoint> p;
    const int n = (int)(turns * 360 / stepDeg);
    for (int i = 0; i <= n; ++i) {
        const double a = i * stepDeg * kPi / 180;
        p.emplace_back(OnGrid(radius * std::cos(a)), OnGrid(radius * std::sin(a)),
                       OnGrid(pitch * a / (2 * kPi)), feed);
    }
    return p;
}

// Rows along x (alternating direction), 0.5 mm apart in y, z following a relief.
std::vector<CV3DDPoint> Relief(int rows, double length, double step, double feed) {
    std::vector<CV3DDPoint> p;
    const int n = (int)(length / step);
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i <= n; ++i) {
            const double x = (row % 2 ? n - i : i) * step, y = row * 0.5;
            p.emplace_back(x, y, 1 + 0.5 * std::sin(x / 3) * std::cos(y / 4), feed);
        }
    return p;
}

TEST(ChunkPlan, HelixAndReliefReplayToTheirEnds) {
    struct Case {
        const char* name;
        std::vector<CV3DDPoint> points;
        int pieceClass;
        bool cutting;
    };
    const Case cases[] = {
        {"helix", Helix(10, 1, 3, 2, 3000), motionplan_detail::kChunkContour, true},
        {"steep helix", Helix(2, 4, 2, 5, 3000), motionplan_detail::kChunkContour, true},
        {"relief", Relief(6, 40, 0.1, 3000), motionplan_detail::kChunkRelief, true},
        {"relief travel", Relief(2, 40, 0.1, 3000), motionplan_detail::kChunkRelief, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chunk k;
        k.in.cutting = c.cutting;
        EXPECT_EQ(ClassifyChunk(c.points), c.pieceClass);
        EXPECT_GT(k.Plan(c.points), 10u);
        EXPECT_EQ(k.out.size(), k.pts.size() - 1);
        k.Replay(c.points);
        k.CheckLimits();
        for (const auto& r : k.out)
            EXPECT_EQ(r.byAxis & 0xF0, c.cutting ? 0x80 : 0);
    }
}

} // namespace
