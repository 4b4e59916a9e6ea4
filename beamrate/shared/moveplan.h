// Speed planning of USB laser move lines: a polyline in millimetres with one flag per segment becomes
// 16-byte move records whose speeds are indexes into the 16 MHz pulse-period table.
//
// The plan, in passes over the polyline:
//  1. Axis equalisation: X and Y are scaled so that one pulse is the same length on both (the coarsest
//     axis); the device copy gets that axis' group on the other axes.
//  2. Merging: a point between two segments of the same direction (unit vectors within kCollinearTol) and
//     the same flag is dropped, unless the caller keeps points.
//  3. Arc attributes: the path calculation service marks corners and points on arcs (when arcs are
//     supported and the output is a job).
//  4. Cleaning and splitting: a segment without pulses is dropped, one longer than kMaxSegmentPulses on its
//     major axis is cut into equal pieces, so every count fits the record.
//  5. Junction speeds: 0 at both ends; a corner gets the corner speed / sine of its turn (0 beyond 60
//     degrees), a point on an arc the arc speed, a straight point the table's top speed; both ends of every
//     segment are held to its cruise speed (work speed with the laser on, jump speed off).
//  6. Reachability: a segment whose higher junction speed cannot be reached from its lower one within its
//     pulses (stepping through the table's repeat counts) gets that speed lowered; its neighbours are
//     tested again. Speeds only go down, so the passes end, and every segment can change between its
//     junction speeds.
//  7. Snapping: the points move onto the pulse grid.
//  8. Encoding: pulse counts come from running pulse positions (each point in pulses, the difference to
//     where the machine is), so rounding never drifts; the speed profile is the start index, the highest
//     index the move reaches (limited by its length and cruise speed) and the pulses at both. On
//     third-axis devices a move in z alone is recorded on axis 2 at its path speed along z.
//
// Merging and cleaning compact the arrays in one pass each, so the plan is linear in the points apart from
// the reachability passes, which revisit only segments next to a change.
#pragma once

#include "3ddpoint.h"
#include "devicepara.h"
#include "movestruct.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace motioncore {

constexpr double kCollinearTol = 0.001; // distance of two unit directions taken as one direction
constexpr int kMaxSegmentPulses = 30000;
constexpr int kPlanClock = 16000000;

// The arc attributes of one point, as the path calculation service gives them.
constexpr uint8_t kAttrCorner = 0x01; // a corner to evaluate
constexpr uint8_t kAttrOnArc = 0x02;  // the point lies on an arc
struct PointAttr {
    uint8_t bits = 0;
    double radius = 0; // mm, for points on an arc
};

// The path calculation service, as the planner uses it. Arc handling is on only when `supported` gives
// true and `attributes` returns one record per point.
struct ArcService {
    std::function<bool()> supported;
    // Fills one attribute per point of the unscaled polyline.
    std::function<void(std::vector<C3DDPoint>& points, std::vector<uint16_t>& flags,
                       std::vector<PointAttr>& attrs)>
        attributes;
    // The junction speed (mm/s) of a point on an arc of the radius, at most `limit`.
    std::function<double(double radius, double limit)> maxSpeed;
};

// A pulse-period table as the planner reads it (16 MHz periods, slowest first).
struct PlanTable {
    const uint32_t* periods = nullptr;
    const uint16_t* counts = nullptr;
    int size = 0;
    int Index(uint32_t period) const;
};

struct LaserPlanInput {
    PlanTable table;
    tagDEVICEPARA device{};
    tagSPEEDPARA speed{};
    bool direct = false;     // direct output of single paths: stop at every corner that is not straight
    bool keepPoints = false; // keep collinear points
    int rampPulseLimit = 0;  // from the start writer of the file
};

// Byte 7 of a record from the segment flag: bit 7 and the kind bits for laser-on flags 1 to 3 (and 4 when
// `kindFour`), the major axis alone otherwise.
uint8_t MoveAxisByte(int major, int flag, bool kindFour);
// Length of a vector, and the vector scaled to length 1 (a vector shorter than kEps is kept as it is).
double VectorLength(const C3DDPoint& v);
C3DDPoint Unit(C3DDPoint v);

// True when the table has entries and every period and repeat count is positive.
bool CheckPlanTable(const PlanTable& t);
// True when every coordinate is finite and converts (pulses per mm of each axis) within the 32-bit range.
bool PointWithinPulseRange(const C3DDPoint& p, const double ppm[3]);
bool PointsWithinPulseRange(const std::vector<C3DDPoint>& points, const double ppm[3]);

// True when the input can be planned: a table of positive periods, axes with pulses, finite points and
// speeds, at least one flag per segment.
bool CheckLaserPlanInput(const LaserPlanInput& in, const std::vector<C3DDPoint>& points,
                         const std::vector<uint16_t>& flags);

// Plans the polyline (at least two points, checked input) into `out` (emptied first). Points and flags are
// changed in place as the passes above leave them (scaled, merged, split, snapped; one flag per point).
// `arcs` may be null. Returns the number of records.
size_t PlanUsbLaserMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                         std::vector<uint16_t>& flags, const LaserPlanInput& in, const ArcService* arcs);

// The target period of a move: the fastest it can reach from its slower end (period p) towards its faster
// end (q) within `count` major pulses, at most its cruise period c.
uint32_t ReachableTop(const PlanTable& t, int count, uint32_t p, uint32_t q, uint32_t c, int flag,
                      int rampPulseLimit);

// The speed fields of a record with target index `target` and `count` major pulses between a slower end
// (period p) and a faster end (q); the move starts at the slower end when startIsSlower.
struct SpeedFields {
    int startIndex, startPulses, targetIndex, targetPulses;
};
SpeedFields PlanSpeedFields(const PlanTable& t, int target, int count, uint32_t p, uint32_t q,
                            bool startIsSlower);
// True when both pulse counts fit the 16-bit count fields of a record.
bool SpeedFieldsFit(const SpeedFields& sf);
// Writes the fields into the record (counts cast to its 16-bit fields).
void PutSpeedFields(tagNEWMOVELINE& rec, const SpeedFields& sf);

// The corner speed of a turn between two directions (pulse units): 0 beyond 60 degrees, else
// min(limit, cornerSpeed / sine of the turn), the limit for a straight turn.
double CornerSpeed(C3DDPoint u1, C3DDPoint u2, double cornerSpeed, double limit);

// The passes that the USB and the network planners share; each planner gives its own measure of a
// segment.

// Merging: drops a point between two segments that `collinear` (first, middle, last point) takes as one
// direction and whose flags are equal; compacts in one pass.
void MergeCollinearPoints(
    std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
    const std::function<bool(const C3DDPoint&, const C3DDPoint&, const C3DDPoint&)>& collinear);

// Cleaning and splitting: `majorPulses` of a segment vector gives its largest axis count; a segment without
// pulses whose end lies on its start's pulse position (`samePosition`, the positions the encoding runs
// through) is dropped (the kept point takes the flag of the segment that left the dropped one); one without
// pulses that crosses to the next pulse position is kept, so the last pulse of a list is never lost. A
// longer one than kMaxSegmentPulses is cut into equal pieces that copy its flag and its end point's
// attribute. `attrs` (may be null) stays index-aligned with the points.
void CleanAndSplitPoints(std::vector<C3DDPoint>& pts, std::vector<uint16_t>& flags,
                         std::vector<PointAttr>* attrs,
                         const std::function<int(const C3DDPoint&)>& majorPulses,
                         const std::function<bool(const C3DDPoint&, const C3DDPoint&)>& samePosition);

// How a segment is driven: `count` pulses on its major axis, whose pulses per second are
// pulses(factor x path speed); `dpp` is that axis' millimetres per pulse. `factor` 0 leaves the segment
// out of the reachability test.
struct SegmentDrive {
    int count = 0;
    double factor = 0;
    double dpp = 0;
    std::function<int(double)> pulses;
};

// Reachability: lowers the higher junction speed of every segment that cannot climb to it from the lower
// one within its pulses through the table at `clock`, and tests its neighbours again, until nothing changes.
void MakeSegmentsReachable(const PlanTable& t, int clock, const std::vector<C3DDPoint>& pts,
                           std::vector<double>& v,
                           const std::function<SegmentDrive(const C3DDPoint&)>& drive);

// Holds both ends of every segment to its cruise speed: the work speed with the laser on, the jump speed
// off; in direct mode only laser-on kind 1 segments, at the work speed.
void HoldToCruise(std::vector<double>& v, const std::vector<uint16_t>& flags, bool direct, double work,
                  double jump);

// The period of a pulse rate at `clock`, rounded; the table's first (slowest) period for a rate of about 0.
uint32_t PlanPeriodOfRate(const PlanTable& t, int clock, double rate);

// One move between two points in pulses: the signed differences and the absolute counts.
struct PulseMove {
    int64_t dx = 0, dy = 0, dz = 0;
    int64_t X = 0, Y = 0, Z = 0;
    // The counts and direction bits of a record.
    void PutCounts(tagNEWMOVELINE& rec) const;
};

// Encoding walk over snapped points with running pulse positions (`pulses(axis, mm)`): each move goes
// from where the machine is to the next point, so what a record leaves out goes into the next one. A jump
// whose plane counts differ by one runs at 45 degrees (the last move keeps its exact counts); a z run is
// cut to 65535. A move without plane pulses is skipped (its z carried) unless `zAlone`, and a move without
// any pulses always is. `emit` receives the segment index r (point r - 1 to r) and the move.
void ForEachPulseMove(const std::vector<C3DDPoint>& pts, const std::vector<uint16_t>& flags,
                      const std::function<int(int, double)>& pulses, bool zAlone,
                      const std::function<void(size_t, const PulseMove&)>& emit);

// The speed fields of a record whose move starts at period m, ends at period e and cruises at period o
// (both ends held to the cruise); `top(slower, faster, cruise)` gives its target period unless
// `arcShortcut` holds it to its faster end.
void SetRecordSpeeds(tagNEWMOVELINE& rec, const PlanTable& t, int count, uint32_t m, uint32_t e, uint32_t o,
                     bool arcShortcut, const std::function<uint32_t(uint32_t, uint32_t, uint32_t)>& top);

} // namespace motioncore
