// The planning context of the machine-tool library: what its 3D planning entry points leave for the move
// planners of the same file. A process writes one controller data file through the library at a time.
#pragma once

namespace motionplan_detail {

// Pulses that a feed may spend accelerating to a faster end before its speed is held there; 0 until a 3D
// planning entry point has set it.
extern int g_nMachineRampPulseLimit;
// Length limit of the short-peak smoothing of the 3D chunk planner (scaled units); set by the 3D planning
// entry points for the whole job.
extern double g_dMachinePeakLength;
// Surface mode of the 3D engraving preparation: travel pieces are planned without the cutting flag.
extern int g_nMachineSurfaceMode;

} // namespace motionplan_detail
