#include "chunkplan.h"

namespace motionplan_detail {

// Placeholder until the chunk planner lands: plans nothing.
size_t PlanChunkMoves(std::vector<tagNEWMOVELINE>& out, std::vector<CV3DDPoint>& points,
                      const ChunkPlanInput& in) {
    (void)points;
    (void)in;
    out.clear();
    return 0;
}

} // namespace motionplan_detail
