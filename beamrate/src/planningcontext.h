// The planning context that the laser start writers leave for the move planners of the same file.
#pragma once

namespace beamrate_detail {

extern int g_nRampPulseLimit;     // pulses
extern double g_dRampLengthLimit; // the limit / 100 (network start writer)

} // namespace beamrate_detail
