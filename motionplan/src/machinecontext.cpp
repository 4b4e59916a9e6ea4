#include "machinecontext.h"

namespace motionplan_detail {

int g_nMachineRampPulseLimit = 0;

} // namespace motionplan_detail
