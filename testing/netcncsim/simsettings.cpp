/*
 * Builds a zeroed settings record and fills in the names, the three axes and two identical speed
 * profiles. Fields not set here stay zero.
 */
#include "simsettings.h"

#include <cstring>

namespace netcncsim {

namespace {

tagNETSPEEDPARA Profile() {
    tagNETSPEEDPARA p{};
    p.nTopSpeed = 300;    // mm/s
    p.nStartSpeed = 10;   // mm/s
    p.nAcc = 1000;        // mm/s^2
    p.nCornerAcc = 500;   // mm/s^2
    p.nRampShare = 50;    // percent
    p.nRefRadius = 10;    // mm
    p.nRefSpeed = 50;     // mm/s
    p.nZSpeed = 50;       // mm/s
    p.nWorkSpeed = 100;   // mm/s
    p.nPlungeSpeed = 20;  // mm/s
    p.nJumpSpeed = 200;   // mm/s
    p.nZAcc = 300;        // mm/s^2
    p.nComplexAcc = 500;  // mm/s^2
    p.nSweepRampLen = 10;
    return p;
}

} // namespace

tagNETDEVICESETTINGS WorkingMachineSettings() {
    tagNETDEVICESETTINGS s{};
    std::strcpy(s.devPara.szMachineName, "SimController");
    std::strcpy(s.devPara.szManufacturer, "Simulator");
    const uint16_t travel[3] = {1300, 900, 200}; // mm
    for (int i = 0; i < 3; ++i) {
        // The lead counts 10000 units to the millimetre, so 50000 is 5 mm. With 1000 pulses per
        // revolution that makes 1000 / 5 = 200 pulses per mm; changing either value changes the
        // scale of the axis.
        s.devPara.axis[i].nLead = 50000; // 5 mm per revolution
        s.devPara.axis[i].wPulses = 1000;
        s.devPara.axis[i].wTravel = travel[i];
    }
    s.devPara.nOriginSpeed = 20;
    s.speedPara = Profile();
    s.speedPara2 = Profile();
    return s;
}

} // namespace netcncsim
