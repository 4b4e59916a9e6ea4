// Speed planning of machine-tool polylines (routers, engravers): three axes always, one feed flag for the
// whole polyline instead of segment flags, a corner rule that bounds the change of every axis' speed in
// table steps, a lift-speed cap for upward moves, a Z speed limit, and a time-based choice of the cruise
// speed.
//
// The plan follows the laser planner's passes over the polyline:
//  1. Axis equalisation over X, Y and Z: the coordinates are scaled so that one pulse is the same length on
//     every axis (the coarsest; ties keep the lower axis) and the device copy takes that axis' group.
//  2. Merging: a point between two segments of the same 3D direction is dropped.
//  3. Cleaning and splitting: a segment without pulses is dropped, one of more than kMaxSegmentPulses on
//     its major axis is cut into equal pieces, so every count fits the record.
//  4. Junction speeds: 0 at both ends, the table's top speed V where the path runs straight, and at a
//     corner the highest speed (found by bisection, to 0.01 mm/s) at which no axis' speed index jumps by its
//     corner limit or more, held to the corner ceiling W = S + (V - S) / 4 (S: the speed where the table's
//     periods come closer than 2 ticks). A rise in Z alone caps both its ends at the lift speed; a feed
//     caps every point at the work speed.
//  5. Reachability: speeds are lowered until every segment can change between its two ends within its
//     pulses; neighbours of a change are tested again.
//  6. Snapping onto the pulse grid.
//  7. Encoding: counts from running pulse positions (each point in pulses, minus where the machine is), so
//     nothing drifts; a rapid whose plane counts differ by one runs at 45 degrees and the pulse it leaves
//     goes into the next record. The target speed accelerates towards the cruise speed only where that
//     saves time: the time at the faster end speed must be at least three times the accelerated time.
#pragma once

#include "3ddpoint.h"
#include "devicepara.h"
#include "moveplan.h"
#include "movestruct.h"

#include <cstdint>
#include <vector>

namespace motionplan_detail {

// The feed flag of a polyline: a rapid runs at the jump speed, a feed at the work speed with bit 7 of
// byte 7 set; any other non-zero value runs at the work speed without it.
constexpr int kMachineRapid = 0;
constexpr int kMachineFeed = 1;

struct MachinePlanInput {
    motioncore::PlanTable table;
    tagDEVICEPARA device{};
    tagSPEEDPARA speed{};
    int feed = kMachineFeed;
    int rampPulseLimit = 0;
};

// True when the input can be planned: a table of positive periods and counts whose every index fits the
// record's 16-bit index fields, three axes with pulses, finite speeds, at least two points, each of which
// converts to pulses within the 32-bit range.
bool CheckMachinePlanInput(const MachinePlanInput& in, const std::vector<C3DDPoint>& points);

// Plans the polyline (checked input) into `out` (emptied first); points are left scaled, merged, split and
// snapped. Returns the number of records.
size_t PlanMachineMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                        const MachinePlanInput& in);

// The corner speed (mm/s, scaled units) between unit directions a and b: the highest speed at most
// `upper` at which every axis' signed table index changes by less than its corner limit.
double MachineCornerSpeed(const motioncore::PlanTable& t, const C3DDPoint& a, const C3DDPoint& b,
                          double upper, double dpp, const int limits[3]);

// The target period of a move of `count` major pulses from its slower end (period p) towards its faster
// end (q), at most its cruise period c: c when accelerating beyond q saves enough time, else q.
uint32_t MachineReachableTop(const motioncore::PlanTable& t, int count, uint32_t p, uint32_t q, uint32_t c,
                             int feed, int rampPulseLimit);

} // namespace motionplan_detail
