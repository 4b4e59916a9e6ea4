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
//     index the move reaches (limited by its length and cruise speed) and the pulses at both.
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

// The corner speed of a turn between two directions (pulse units): 0 beyond 60 degrees, else
// min(limit, cornerSpeed / sine of the turn), the limit for a straight turn.
double CornerSpeed(C3DDPoint u1, C3DDPoint u2, double cornerSpeed, double limit);

} // namespace motioncore
