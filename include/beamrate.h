// The laser motion library: pulse-period tables, millimetre-to-pulse conversion and the frame of USB and
// network laser controller data files.
#pragma once

#include "winport.h"

#include "ctrldatafile.h"
#include "devicepara.h"
#include "movestruct.h"
#include "netdevicepara.h"

#define BEAMRATE_API __attribute__((visibility("default")))

// Pulses of a distance on axis 0, 1 or 2: round(|mm x pulses per mm|) with the sign of mm.
BEAMRATE_API int LaserMM2PulseNumber(int axis, double mm, tagDEVICEPARA& dev);
BEAMRATE_API int NetLaserMM2PulseNumber(int axis, double mm, tagNETDEVICEPARA& dev);

// The larger of the axis-0 and axis-1 distances per pulse, millimetres.
BEAMRATE_API double GetLaserAdvDist(tagDEVICEPARA& dev);
