// The planning context of the machine-tool library: what its 3D planning entry points leave for the move
// planners of the same file. A process writes one controller data file through the library at a time.
#pragma once

namespace motionplan_detail {

// Pulses that a feed may spend accelerating to a faster end before its speed is held there; 0 until a 3D
// planning entry point has set it.
extern int g_nMachineRampPulseLimit;

} // namespace motionplan_detail
