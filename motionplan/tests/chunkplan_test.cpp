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
#include <functional>

namespace {

using motionplan_detail::ChunkCornerSpeed;
using motionplan_detail::ChunkPlanInput;
using motionplan_detail::ClassifyChunk;
using motionplan_detail::PlanChunkMoves;

constexpr double kPpm = 100; // pulses per millimetre on every axis
constexpr double kDpp = 1 / kPpm;
constexpr motioncore::PulseRatio kThousand{1000, 1};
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
    double ppm;

    // 1 mm per revolution: the pulses per revolution are the pulses per millimetre.
    explicit Chunk(uint16_t pulsesPerMM = (uint16_t)kPpm) : ppm(pulsesPerMM) {
        std::memset(&in.device, 0, sizeof in.device);
        for (auto& a : in.device.axis)
            a = {10000, pulsesPerMM, 0};
        std::memset(&in.job, 0, sizeof in.job);
        in.speed = Speed();
        EXPECT_TRUE(motioncore::Build3DTable(table, in.speed, 1 / ppm));
        in.table = {table.periods.data(), table.counts.data(), table.Size()};
        motionplan_detail::g_dMachinePeakLength = 0;
    }
    size_t Plan(const std::vector<CV3DDPoint>& points) {
        pts = points;
        return PlanChunkMoves(out, pts, in);
    }
    int Pulses(double mm) const { return motioncore::MMToPulses(mm, motioncore::PulseRatio(ppm)); }
    // Table index of a path speed (mm/s) along a record's direction.
    int IndexOfSpeed(const tagNEWMOVELINE& r, double speed) const {
        const double len = std::sqrt((double)r.nX * r.nX + (double)r.nY * r.nY + (double)r.nZ * r.nZ);
        const double rate = Pulses(speed * Major(r) / len);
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
        EXPECT_EQ(x, Pulses(b.x) - Pulses(a.x));
        EXPECT_EQ(y, Pulses(b.y) - Pulses(a.y));
        EXPECT_EQ(z, Pulses(b.z) - Pulses(a.z));
    }
    // The z speed limit and the corner limits on every record: record r runs from point r to point r + 1
    // of the planned points; no record runs its z axis above the highest z speed, and none leaves or
    // reaches a corner faster than the corner rule allows.
    void CheckLimits() const {
        ASSERT_EQ(out.size() + 1, pts.size());
        const double top = std::min(1000000.0 / table.periods.back() / ppm, (double)in.speed.nJumpSpeed);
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
    return motioncore::MMToPulses(mm, motioncore::PulseRatio{kPpm, 1}) * kDpp;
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

TEST(ChunkPlan, PieceClasses) {
    // Parallel strokes 10 mm long, 0.5 mm apart; every row at its own depth.
    auto strokes = [](int rows, bool alongY) {
        std::vector<CV3DDPoint> p;
        for (int r = 0; r < rows; ++r) {
            const double a = r % 2 ? 10 : 0, b = r % 2 ? 0 : 10, c = r * 0.5, z = r * 0.1;
            p.push_back(alongY ? CV3DDPoint(c, a, z) : CV3DDPoint(a, c, z));
            p.push_back(alongY ? CV3DDPoint(c, b, z) : CV3DDPoint(b, c, z));
        }
        return p;
    };
    const std::vector<CV3DDPoint> square = {CV3DDPoint(0, 0, 0), CV3DDPoint(10, 0, 0), CV3DDPoint(10, 10, 0),
                                            CV3DDPoint(0, 10, 0), CV3DDPoint(0, 0, 0)};
    struct Case {
        const char* name;
        std::vector<CV3DDPoint> points;
        int pieceClass;
        int rampPulses; // without a ramp pulse value
    };
    const Case cases[] = {
        {"square contour", square, motionplan_detail::kChunkContour, 1000},
        {"strokes along x, 3 z changes", strokes(4, false), motionplan_detail::kChunkRaster, 100},
        {"strokes along x, 8 z changes", strokes(9, false), motionplan_detail::kChunkRelief, 100},
        // Strokes running up and down y are one direction, as strokes running left and right along x are.
        {"strokes along y, 3 z changes", strokes(4, true), motionplan_detail::kChunkRaster, 100},
        {"one line", {CV3DDPoint(0, 0, 0), CV3DDPoint(3, 4, 0)}, motionplan_detail::kChunkRaster, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyChunk(c.points), c.pieceClass);
        Chunk k;
        EXPECT_GT(k.Plan(c.points), 0u);
        k.Replay(c.points);
        EXPECT_EQ(motionplan_detail::g_nMachineRampPulseLimit, c.rampPulses);
        // A ramp pulse value in the speed record gives the limit in pulses: 5 x 100 x 100 / 10000.
        k.in.speed.nSweepRampLen = 5;
        k.Plan(c.points);
        EXPECT_EQ(motionplan_detail::g_nMachineRampPulseLimit, 5);
    }
}

TEST(ChunkPlan, CornerRule) {
    const double top = 300;
    const double e5 = std::sqrt(2 - 2 * std::cos(0.0872664625));
    auto turn = [](double deg) { return C3DDPoint(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), 0); };
    auto chord = [](double deg) { return 2 * std::sin(deg * kPi / 360); };
    tagNETSPEEDPARA radius = Speed();
    radius.nRefRadius = 10;
    radius.nRefSpeed = 50;
    struct Case {
        const char* name;
        C3DDPoint a, b;
        tagNETSPEEDPARA sp;
        double speed;
    };
    const Case cases[] = {
        {"straight", C3DDPoint(1, 0, 0), C3DDPoint(5, 0, 0), Speed(), top},
        {"90 degrees in the plane", C3DDPoint(1, 0, 0), C3DDPoint(0, 1, 0), Speed(), 0},
        {"61 degrees", C3DDPoint(1, 0, 0), turn(61), Speed(), 0},
        {"30 degrees, factor 20", C3DDPoint(1, 0, 0), turn(30), Speed(), 20 / chord(30)},
        {"3 degrees: cubic blend", C3DDPoint(1, 0, 0), turn(3), Speed(),
         top + (20 / e5 - top) * std::pow(chord(3) / e5, 3)},
        // Climbing in the x-z plane keeps y: the factor of turns within a vertical axis plane (10).
        {"climb with x and y kept apart", C3DDPoint(1, 0, 0), C3DDPoint(1, 0, 0.5), Speed(),
         10 / motioncore::VectorLength(C3DDPoint(1, 0, 0) - motioncore::Unit(C3DDPoint(1, 0, 0.5)))},
        // A turn that changes x, y and the z share: the factor of other turns (5).
        {"turn in all three axes", C3DDPoint(1, 0, 0), C3DDPoint(1, 0.3, 0.3), Speed(),
         5 / motioncore::VectorLength(C3DDPoint(1, 0, 0) - motioncore::Unit(C3DDPoint(1, 0.3, 0.3)))},
        // Circle through the corner: radius 2 x 1 mm x sin 75 degrees, sqrt(rho / 10) x 50 mm/s.
        {"horizontal corner under the radius limit", C3DDPoint(1, 0, 0), turn(30), radius,
         std::sqrt(2 * std::sin(75 * kPi / 180) / 10) * 50},
        {"radius limit raised to the start speed", C3DDPoint(0.1, 0, 0), turn(30) * 0.1, radius, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ChunkCornerSpeed(c.a, c.b, top, c.sp), c.speed, 1e-6);
    }
    // Corners that climb are not limited by the circle through them.
    const C3DDPoint a(1, 0, 0.2), b(std::cos(0.5), std::sin(0.5), 0.2);
    EXPECT_EQ(ChunkCornerSpeed(a, b, top, radius), ChunkCornerSpeed(a, b, top, Speed()));
}

// Speed indexes of single records and short pieces.
TEST(ChunkPlan, CruiseSpeedsAndTheCuttingBit) {
    Chunk k;
    auto plan = [&](std::vector<CV3DDPoint> p, bool cutting) {
        k.in.cutting = cutting;
        k.Plan(p);
        k.Replay(p);
        return k.out;
    };
    // A plunge of 3 mm runs at the plunge speed (20 mm/s, under the z limit of 30).
    auto r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(0, 0, 3)}, true);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nZ, 300);
    EXPECT_EQ(r[0].byDir & MOVE_DIR_Z, MOVE_DIR_Z);
    EXPECT_EQ(r[0].byAxis, MOVE_LASER_ON | 2);
    EXPECT_EQ(r[0].nSpeedIndex, k.IndexOfSpeed(r[0], 20));
    // Lifting out of the material runs at the cutting speed, held to the highest z speed.
    r = plan({CV3DDPoint(0, 0, 3), CV3DDPoint(0, 0, 0)}, true);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].byDir & MOVE_DIR_Z, 0);
    EXPECT_EQ(r[0].nSpeedIndex, k.IndexOfSpeed(r[0], 30));
    // Travel pieces in surface mode: travel speed, bit 7 clear; cut chunks: cutting speed, bit 7 set.
    r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(50, 0, 0)}, false);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].byAxis, 0);
    EXPECT_EQ(r[0].nSpeedIndex, k.IndexOfSpeed(r[0], 150));
    r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(50, 0, 0)}, true);
    EXPECT_EQ(r[0].byAxis, MOVE_LASER_ON);
    EXPECT_EQ(r[0].nSpeedIndex, k.IndexOfSpeed(r[0], 100));
    // 65000 pulses on the major axis: three records.
    r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(-650, 1, 0)}, true);
    ASSERT_EQ(r.size(), 3u);
    for (const auto& rec : r)
        EXPECT_LE(rec.nX, 30000);
    // A 90-degree corner: the first move stops, the second starts from rest.
    r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(20, 0, 0), CV3DDPoint(20, 20, 0)}, true);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(Walk(k.table, r[0]), 0);
    EXPECT_EQ(r[1].nStartIndex, 0);
    // Slight turns that the corner rule would take at the travel speed stay within the cutting speed.
    r = plan({CV3DDPoint(0, 0, 0), CV3DDPoint(30, 0, 0), CV3DDPoint(60, 0.5, 0), CV3DDPoint(90, 1.5, 0)},
             true);
    ASSERT_EQ(r.size(), 3u);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_LE(r[i].nSpeedIndex, k.IndexOfSpeed(r[i], 100));
        EXPECT_LE(Walk(k.table, r[i]), k.IndexOfSpeed(r[i], 100));
    }
    EXPECT_GT(r[1].nStartIndex, 0);
}

TEST(ChunkPlan, ClimbAtFortyFiveDegreesHoldsBothEnds) {
    Chunk k;
    k.in.speed.nZAcc = 30000; // corners no obstacle
    const std::vector<CV3DDPoint> p = {CV3DDPoint(0, 0, 0), CV3DDPoint(20, 0, 0), CV3DDPoint(30, 0, 10),
                                       CV3DDPoint(50, 0, 10)};
    ASSERT_EQ(k.Plan(p), 3u);
    k.Replay(p);
    k.CheckLimits();
    const double limit = 30 * std::sqrt(2.0);
    EXPECT_EQ(Walk(k.table, k.out[0]), k.IndexOfSpeed(k.out[0], limit));
    EXPECT_EQ(k.out[1].nStartIndex, k.IndexOfSpeed(k.out[1], limit));
    EXPECT_EQ(k.out[1].nSpeedIndex, k.IndexOfSpeed(k.out[1], limit));
    EXPECT_EQ(k.out[2].nStartIndex, k.IndexOfSpeed(k.out[2], limit));
}

TEST(ChunkPlan, ContoursTopOutAtTheFasterEndRasterLinesClimb) {
    // Turns of 20 degrees: corner speed 20 / 0.347 = 57.6 mm/s, above half the cutting speed.
    std::vector<CV3DDPoint> polygon;
    for (int i = 0; i <= 36; ++i)
        polygon.emplace_back(OnGrid(20 * std::cos(i * kPi / 9)), OnGrid(20 * std::sin(i * kPi / 9)), 0);
    const double side = 40 * std::sin(kPi / 18);
    const std::vector<CV3DDPoint> raster = {
        CV3DDPoint(0, 0, 0), CV3DDPoint(100, 0, 0),
        CV3DDPoint(100 + side * std::cos(kPi / 9), side * std::sin(kPi / 9), 0),
        CV3DDPoint(200 + side * std::cos(kPi / 9), side * std::sin(kPi / 9), 0)};
    Chunk k;
    ASSERT_EQ(ClassifyChunk(polygon), motionplan_detail::kChunkContour);
    ASSERT_EQ(ClassifyChunk(raster), motionplan_detail::kChunkRaster);
    ASSERT_EQ(k.Plan(polygon), 36u);
    k.Replay(polygon);
    k.CheckLimits();
    for (size_t i = 1; i + 1 < k.out.size(); ++i) {
        const auto& r = k.out[i];
        EXPECT_GT(r.nStartIndex, k.IndexOfSpeed(r, 50));
        EXPECT_EQ(r.nSpeedIndex, std::max<int>(r.nStartIndex, Walk(k.table, r))) << i;
    }
    ASSERT_EQ(k.Plan(raster), 3u);
    k.Replay(raster);
    const auto& mid = k.out[1];
    EXPECT_GT(mid.nStartIndex, k.IndexOfSpeed(mid, 50));
    EXPECT_GT(mid.nSpeedIndex, std::max<int>(mid.nStartIndex, Walk(k.table, mid)));
}

TEST(ChunkPlan, MergingAndSplitting) {
    Chunk k;
    // Two segments shorter than 0.01 in a row become one.
    std::vector<CV3DDPoint> p = {CV3DDPoint(0, 0, 0), CV3DDPoint(0.006, 0.004, 0), CV3DDPoint(0.012, 0, 0),
                                 CV3DDPoint(5, 3, 0)};
    EXPECT_EQ(k.Plan(p), 2u);
    EXPECT_EQ(k.pts.size(), 3u);
    k.Replay(p);
    // Runs of short segments after a plunge, on 1000 pulses per millimetre: merging may drop points only
    // while the machine's path stays within 0.01 mm of each of them (plus half a pulse of snapping on
    // every axis), so a small circle is cut as a circle and a slow drift keeps its plunge point.
    struct Run {
        const char* name;
        std::vector<CV3DDPoint> pts;
    } runs[] = {{"circle of 5-micrometre chords", {CV3DDPoint(0.5, 0, 0), CV3DDPoint(0.5, 0, 1)}},
                {"drift of 2.2-micrometre steps", {CV3DDPoint(0, 0, 0), CV3DDPoint(0, 0, 1)}}};
    for (int i = 1; i <= 628; ++i)
        runs[0].pts.emplace_back(0.5 * std::cos(i * 2 * kPi / 628), 0.5 * std::sin(i * 2 * kPi / 628), 1);
    for (int i = 1; i <= 199; ++i)
        runs[1].pts.emplace_back(i * 0.0022, 0, 1);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Chunk fine(1000);
        EXPECT_GT(fine.Plan(run.pts), 1u);
        fine.Replay(run.pts);
        // The machine's positions after each record, in millimetres.
        const CV3DDPoint& a = run.pts.front();
        std::vector<C3DDPoint> path = {C3DDPoint(motioncore::MMToPulses(a.x, kThousand) / 1000.0,
                                                 motioncore::MMToPulses(a.y, kThousand) / 1000.0,
                                                 motioncore::MMToPulses(a.z, kThousand) / 1000.0)};
        for (const auto& r : fine.out)
            path.push_back(path.back() + C3DDPoint((r.byDir & MOVE_DIR_X ? 1 : -1) * r.nX / 1000.0,
                                                   (r.byDir & MOVE_DIR_Y ? 1 : -1) * r.nY / 1000.0,
                                                   (r.byDir & MOVE_DIR_Z ? 1 : -1) * r.nZ / 1000.0));
        double farthest = 0; // of the given points from the path
        for (const CV3DDPoint& q : run.pts) {
            double nearest = HUGE_VAL;
            for (size_t j = 0; j + 1 < path.size(); ++j) {
                const C3DDPoint d = path[j + 1] - path[j], w = C3DDPoint(q.x, q.y, q.z) - path[j];
                const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
                const double t = std::clamp((w.x * d.x + w.y * d.y + w.z * d.z) / len2, 0.0, 1.0);
                nearest = std::min(nearest, motioncore::VectorLength(w - d * t));
            }
            farthest = std::max(farthest, nearest);
        }
        EXPECT_LE(farthest, 0.01 + 0.0005 * std::sqrt(3.0));
    }
    // Pulses are counted between pulse positions: on 10 pulses per millimetre, x = 2.04 lies on pulse
    // 20, 2.06 on pulse 21 (a move of one pulse although the 0.02 mm between them round to none) and
    // 2.042 on pulse 20 again (dropped without moving the end).
    Chunk coarse(10);
    for (double last : {2.06, 2.042}) {
        SCOPED_TRACE(last);
        p = {CV3DDPoint(0, 0, 0), CV3DDPoint(2.04, 0, 0.5), CV3DDPoint(last, 0, 0.5)};
        EXPECT_EQ(coarse.Plan(p), last == 2.06 ? 2u : 1u);
        coarse.Replay(p);
    }
    // A piece that never leaves its pulse position yields nothing.
    p = {CV3DDPoint(0, 0, 0), CV3DDPoint(0.002, 0.002, 0.002)};
    EXPECT_EQ(k.Plan(p), 0u);
    EXPECT_TRUE(k.out.empty());
}

// A move of a pulse is never merged away, whatever a pulse's length: a rise of one to three pulses on Z
// (or a step aside on X) and the way back, alone or followed by a long move, on grids from 0.001 to 0.1 mm
// a pulse (0.008 mm: one pulse is shorter than the merging limits of 0.01 mm). The machine goes out as far
// as the piece does and ends where it ends.
TEST(ChunkPlan, AMoveOfAPulseIsNeverMergedAway) {
    for (const uint16_t ppm : {1000, 200, 150, 125, 101, 10}) {
        Chunk k(ppm);
        const double dpp = 1.0 / ppm;
        for (const int axis : {0, 2})
            for (const int pulses : {1, 2, 3})
                for (const bool onwards : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << ppm << " pulses a mm, axis " << axis << ", " << pulses
                                 << " pulses out and back" << (onwards ? ", then on" : ""));
                    const CV3DDPoint start(1, 1, 1);
                    CV3DDPoint out = start;
                    (axis == 0 ? out.x : out.z) -= pulses * dpp;
                    std::vector<CV3DDPoint> p = {start, out, start};
                    if (onwards)
                        p.emplace_back(start.x, start.y + 100 * dpp, start.z);
                    ASSERT_GE(k.Plan(p), 2u);
                    k.Replay(p);
                    int64_t at = 0, farthest = 0;
                    for (const auto& r : k.out) {
                        const int n = axis == 0 ? r.nX : r.nZ;
                        const bool up = r.byDir & (axis == 0 ? MOVE_DIR_X : MOVE_DIR_Z);
                        at += up ? n : -n;
                        farthest = std::min(farthest, at);
                    }
                    EXPECT_EQ(farthest, -pulses);
                }
    }
}

TEST(ChunkPlan, JobFeedsHoldEveryRecord) {
    Chunk k;
    k.in.job.nUseJobSpeeds = 1;
    // A fast cut turning by 20 degrees into a slow one (a raster line: contours run at their top feed):
    // the fast move slows down to the slow feed before the corner, so the slow record starts where the
    // fast one ends.
    const double c = std::cos(kPi / 9), s = std::sin(kPi / 9);
    const std::vector<CV3DDPoint> p = {CV3DDPoint(0, 0, 0, 6000), CV3DDPoint(60, 0, 0, 6000),
                                       CV3DDPoint(60 + 10 * c, 10 * s, 0, 600)};
    ASSERT_EQ(ClassifyChunk(p), motionplan_detail::kChunkRaster);
    ASSERT_EQ(k.Plan(p), 2u);
    k.Replay(p);
    EXPECT_EQ(k.out[0].nSpeedIndex, k.IndexOfSpeed(k.out[0], 100));
    EXPECT_LE(Walk(k.table, k.out[0]), k.IndexOfSpeed(k.out[0], 10));
    EXPECT_LE(k.out[1].nSpeedIndex, k.IndexOfSpeed(k.out[1], 10));
    // Travel pieces without the cutting flag ignore the feeds.
    k.in.cutting = false;
    const std::vector<CV3DDPoint> travel = {CV3DDPoint(0, 0, 0, 600), CV3DDPoint(50, 0, 0, 600)};
    ASSERT_EQ(k.Plan(travel), 1u);
    EXPECT_EQ(k.out[0].nSpeedIndex, k.IndexOfSpeed(k.out[0], 150));
}

TEST(ChunkPlan, ContourRunsAreSmoothedIntoArcs) {
    // A 40-gon of radius 10 at depth 1 with a lead-in from outside; smoothing within 0.05 mm.
    std::vector<CV3DDPoint> p = {CV3DDPoint(15, 0, 0, 1200), CV3DDPoint(15, 0, 1, 1200)};
    for (int i = 0; i <= 40; ++i)
        p.emplace_back(10 + 10 * std::cos(i * kPi / 20 + kPi), 10 * std::sin(i * kPi / 20 + kPi), 1, 600 + i);
    Chunk k;
    k.in.job.nSmooth = 1;
    k.in.job.fSmoothTol = 0.05f;
    ASSERT_EQ(ClassifyChunk(p), motionplan_detail::kChunkContour);
    EXPECT_GT(k.Plan(p), 50u);
    k.Replay(p);
    for (size_t i = 2; i < k.pts.size(); ++i) {
        EXPECT_DOUBLE_EQ(k.pts[i].z, 1);
        EXPECT_NEAR(std::hypot(k.pts[i].x - 10, k.pts[i].y), 10, 0.08);
        EXPECT_EQ(k.pts[i].w, 1200); // every point runs at the piece's top feed
    }
    // Without smoothing the polygon's corners stay.
    k.in.job.nSmooth = 0;
    EXPECT_EQ(k.Plan(p), 42u);
}

TEST(ChunkPlan, ScaledAxesMeetAtTheirJunctionSpeeds) {
    // X has twice the pulses per millimetre of Y and Z: the points come with x doubled (scale 2) on a
    // device of 100 pulses per scaled millimetre. Real geometry: 1 mm along x, then a turn of 20 degrees
    // (57.6 mm/s) that the short move cannot reach; both records must agree on the lowered speed.
    Chunk k;
    k.in.scale[0] = 2;
    const double c = std::cos(kPi / 9), s = std::sin(kPi / 9);
    const std::vector<CV3DDPoint> p = {CV3DDPoint(0, 0, 0), CV3DDPoint(2, 0, 0),
                                       CV3DDPoint(2 + 2 * 40 * c, 40 * s, 0)};
    ASSERT_EQ(k.Plan(p), 2u);
    k.Replay(p);
    // Real path speed at entry i of the table along a record.
    auto real = [&](const tagNEWMOVELINE& r, int i) {
        const C3DDPoint u = motioncore::Unit(C3DDPoint(r.nX, r.nY, r.nZ));
        const double l = 1 / motioncore::VectorLength(C3DDPoint(u.x / 2, u.y, u.z));
        const double um = Major(r) / motioncore::VectorLength(C3DDPoint(r.nX, r.nY, r.nZ));
        return 1e6 / k.table.periods[(size_t)i] / k.ppm / (um * l);
    };
    const double end = real(k.out[0], Walk(k.table, k.out[0]));
    const double start = real(k.out[1], k.out[1].nStartIndex);
    EXPECT_LT(end, 50);
    EXPECT_NEAR(end, start, 0.05 * start);
}

TEST(ChunkPlan, InputThatCannotBePlanned) {
    const std::vector<CV3DDPoint> line = {CV3DDPoint(0, 0, 0), CV3DDPoint(10, 0, 0)};
    std::vector<uint32_t> longPeriods(40000, 100);
    std::vector<uint16_t> longCounts(40000, 1);
    struct Case {
        const char* name;
        std::function<void(Chunk&, std::vector<CV3DDPoint>&)> spoil;
    };
    const Case cases[] = {
        {"one point", [](Chunk&, std::vector<CV3DDPoint>& p) { p.pop_back(); }},
        {"empty table", [](Chunk& k, std::vector<CV3DDPoint>&) { k.in.table.size = 0; }},
        {"zero repeat count", [](Chunk& k, std::vector<CV3DDPoint>&) { k.table.counts[3] = 0; }},
        {"table beyond the index fields",
         [&](Chunk& k, std::vector<CV3DDPoint>&) {
             k.in.table = {longPeriods.data(), longCounts.data(), (int)longPeriods.size()};
         }},
        {"axis without travel", [](Chunk& k, std::vector<CV3DDPoint>&) { k.in.device.axis[2].nLead = 0; }},
        {"axis without pulses", [](Chunk& k, std::vector<CV3DDPoint>&) { k.in.device.axis[1].wPulses = 0; }},
        {"zero scale", [](Chunk& k, std::vector<CV3DDPoint>&) { k.in.scale[1] = 0; }},
        {"coordinate not a number", [](Chunk&, std::vector<CV3DDPoint>& p) { p[1].y = std::nan(""); }},
        {"feed not a number", [](Chunk&, std::vector<CV3DDPoint>& p) { p[0].w = HUGE_VAL; }},
        {"beyond the pulse range", [](Chunk&, std::vector<CV3DDPoint>& p) { p[1].x = 3.0e7; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chunk k;
        std::vector<CV3DDPoint> p = line;
        c.spoil(k, p);
        k.out.assign(3, tagNEWMOVELINE{});
        EXPECT_EQ(k.Plan(p), 0u);
        EXPECT_TRUE(k.out.empty());
    }
}

} // namespace
