#include "machinecontext.h"

namespace motionplan_detail {

int g_nMachineRampPulseLimit = 0;
double g_dMachinePeakLength = 0;
int g_nMachineSurfaceMode = 1; // on while the library is loaded

} // namespace motionplan_detail
