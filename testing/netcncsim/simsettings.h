// A settings record of a working machine for the simulated controller: a 1300 x 900 x 200 mm table with
// 200 pulses per millimetre on every axis and speed profiles a cutting job can be planned with.
#pragma once

#include "netdevicepara.h"

namespace netcncsim {

tagNETDEVICESETTINGS WorkingMachineSettings();

} // namespace netcncsim
