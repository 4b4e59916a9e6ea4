// Planning of one piece of a 3D machine-tool job (a travel between two polylines, or a chunk of cut
// points) into network controller move records. Every piece starts and ends at speed 0; cutting a job
// into pieces is the caller's work.
#pragma once

#include "3ddpoint.h"
#include "jobinfo.h"
#include "moveplan.h"
#include "movestruct.h"
#include "netdevicepara.h"
#include "pulseconv.h"

#include <cstddef>
#include <vector>

namespace motionplan_detail {

struct ChunkPlanInput {
    tagNETDEVICEPARA device{};   // unified device: every axis group that of the coarsest axis
    tagNETSPEEDPARA speed{};     // the first speed record
    tagSPEEDRULER job{};         // the job speeds
    double scale[3] = {1, 1, 1}; // the scale factors of X, Y and Z that made one pulse one length
    motioncore::PulseRatio own[3]; // each axis' own ratio before unification: a scaled coordinate's pulse
                                   // position is counted on it (on the unified device where it has none)
    // A rotary run of the 3D engraving, where the X drive turns the rotary axis: X is the angle (degrees)
    // times angleScale, and its pulse positions are counted on the angle at `turn` pulses a turn (pulses
    // per 360 degrees), not on X's length. 0: X is a length like the other axes.
    double angleScale = 0;
    motioncore::PulseRatio turn;
    motioncore::PlanTable table; // the 1 MHz period table and its repeat counts
    bool cutting = true;         // cut chunks, and travel pieces when surface mode is off
};

// Plans `points` (scaled coordinates; w is the point's speed in mm/min; changed in place) into `out`
// (emptied first). Recomputes the library's ramp pulse limit. Returns the number of records; 0 for a
// piece that yields none and for input that cannot be planned (see CheckChunkPlanInput).
size_t PlanChunkMoves(std::vector<tagNEWMOVELINE>& out, std::vector<CV3DDPoint>& points,
                      const ChunkPlanInput& in);

// The pulse position of a scaled coordinate on one axis: on the axis' own ratio where the input gives one,
// else on `coarse`; a rotary run's X on its angle.
int64_t AxisPulsePosition(const ChunkPlanInput& in, int axis, double scaled,
                          const motioncore::PulseRatio& coarse);

// The parts of the plan that can be looked at on their own.

// True when the input can be planned: a table of positive periods whose indexes fit the records, three
// axes with pulses, positive finite scale factors, finite points and speeds within the 32-bit pulse range.
bool CheckChunkPlanInput(const ChunkPlanInput& in, const std::vector<CV3DDPoint>& points);

// The kind of a piece: a contour without one dominant plane direction, a raster line (one direction holds
// more than half of the plane length) with few z changes, or a relief raster line with many.
enum ChunkClass : int { kChunkContour = 0, kChunkRaster = 1, kChunkRelief = 2 };
ChunkClass ClassifyChunk(const std::vector<CV3DDPoint>& points);

// The junction speed of the 3D corner rule for incoming vector a and outgoing vector b (millimetres), at
// most `limit`.
double ChunkCornerSpeed(const C3DDPoint& a, const C3DDPoint& b, double limit, const tagNETSPEEDPARA& sp);

} // namespace motionplan_detail
