#include "machinecontext.h"

namespace motionplan_detail {

int g_nMachineRampPulseLimit = 0;
double g_dMachinePeakLength = 0;
int g_nMachineSurfaceMode = 0;

} // namespace motionplan_detail
