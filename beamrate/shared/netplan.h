// Speed planning of network laser move lines, and of rotary jobs engraved on a turning cylinder.
//
// The plan is the one of the USB planner (moveplan.h) at 1 MHz over all three axes, with these
// differences:
//  - Corners follow the network rule: no z in the directions (rotary jobs measure the turn with z, the
//    way round the cylinder), 0 beyond 60 degrees, else the corner factor divided by the chord of the
//    turn (a cubic blend towards the straight-through speed below 5 degrees), limited by the speed that a
//    circle through the corner allows when a reference radius is set.
//  - Short peaks: inside every run of moving points, a junction that is faster than both neighbours and
//    lies between two segments shorter than the ramp length limit is lowered to the straight
//    interpolation of its neighbours (at most four sweeps a run).
//  - A move in z alone is recorded on axis 2 and runs at its path speed along z.
//  - Reachable top: the repeat counts of the table plus ramp shares, the cumulative counts scaled so
//    that they never exceed the ramp pulse limit of the file.
//  - Rotary jobs: z is a length on the cylinder's surface and repeats after the circumference C. Before
//    planning, every z difference is brought into [-C/2, C/2] (any number of turns) and z is made
//    continuous, so every later pass (merging, splitting, encoding) sees the short way round and a merged
//    segment keeps the direction of its parts. A move whose z count exceeds both plane counts is
//    recorded on axis 2 and its rates come from its direction in all three axes, so a move that only
//    turns the cylinder runs at its path speed like any other.
#pragma once

#include "moveplan.h"
#include "netdevicepara.h"
#include "pulseconv.h"

#include <cstdint>
#include <vector>

namespace motioncore {

constexpr int kNetPlanClock = 1000000;

struct NetPlanInput {
    PlanTable table; // microsecond periods
    tagNETDEVICEPARA device{};
    tagNETSPEEDPARA speed{};
    bool direct = false;
    bool keepPoints = false;
    bool rotary = false;
    double circumference = 0; // mm along z, rotary jobs
    int rampPulseLimit = 0;   // from the start writer of the file
    double rampLengthLimit = 0;
};

// True when the input can be planned: a table of positive periods, three axes with pulses, finite points
// within the 32-bit pulse range, a flag per segment, and for rotary jobs a positive circumference.
bool CheckNetPlanInput(const NetPlanInput& in, const std::vector<C3DDPoint>& points,
                       const std::vector<uint16_t>& flags);

// Plans the polyline (checked input) into `out` (emptied first); points and flags are changed in place.
// `arcs` (its attributes only) may be null; rotary jobs use none. Returns the number of records; 0 when a
// rotary job winds beyond the pulse range.
size_t PlanNetLaserMoves(std::vector<tagNEWMOVELINE>& out, std::vector<C3DDPoint>& points,
                         std::vector<uint16_t>& flags, const NetPlanInput& in, const ArcService* arcs);

// A z difference brought into [-C/2, C/2] by whole turns; unchanged for a circumference that is not
// positive.
double WrapRotary(double dz, double circumference);

// How a segment vector d (mm) drives its major axis for reachability: y leads over x only on a larger
// count, z over both; count, distance per pulse and pulse conversion are that axis' own (pulses per mm
// ppm, mm per pulse dpp). `rateFactor(d, major)` gives the planner's rate factor of that axis.
SegmentDrive MajorAxisDrive(const C3DDPoint& d, const PulseRatio ppm[3], const double dpp[3],
                            const std::function<double(const C3DDPoint&, int)>& rateFactor);

// Cumulative repeat counts of entries 1..i, scaled down so that the last is at most the ramp pulse limit.
std::vector<uint32_t> RampShares(const PlanTable& t, int rampPulseLimit);

// The target period of a network move (count major pulses from the slower end p towards the faster end
// q, at most the cruise period c).
uint32_t NetReachableTop(const PlanTable& t, const std::vector<uint32_t>& shares, int count, uint32_t p,
                         uint32_t q, uint32_t c);

// Chords of a turn between two unit directions: beyond kCornerChordMax (60 degrees) a corner stops;
// below kCornerChordBlend (about 5 degrees) its speed blends towards the straight-through one.
extern const double kCornerChordMax;
extern const double kCornerChordBlend;

// The corner speed of a turn of chord e (above 0) for corner factor k: k / e, or below kCornerChordBlend
// the cubic blend from k / kCornerChordBlend towards `limit`. Not capped at the limit.
double CornerChordSpeed(double e, double k, double limit);

// The speed that a circle through a corner allows (incoming vector a, outgoing b, sine of the turn), at
// least the start speed; HUGE_VAL when the record sets no reference radius or the points are collinear.
double NetRadiusSpeed(const C3DDPoint& a, const C3DDPoint& b, double sine, const tagNETSPEEDPARA& sp);

// Smoothing of short peaks over the junction speeds v: inside every run of moving points, a junction
// faster than both neighbours whose two segments (lengths[s] is segment s, point s to s + 1) are both
// shorter than `limit` is lowered to the straight interpolation of its neighbours; at most four sweeps
// a run.
void SmoothShortPeaks(std::vector<double>& v, const std::vector<double>& lengths, double limit);

// The junction speed of the network corner rule for incoming vector a and outgoing vector b (mm), at
// most `limit`. The turn is measured in the plane, or with `withZ` in all three axes (rotary jobs, where
// z is a length on the cylinder's surface).
double NetCornerSpeed(const C3DDPoint& a, const C3DDPoint& b, double limit, const tagNETSPEEDPARA& sp,
                      bool withZ = false);

} // namespace motioncore
