// The device and speed settings that the motion tests and benchmarks start from: 100 pulses per
// millimetre on every axis of both kinds of device. A test changes only the fields it is about.
#pragma once

#include "devicepara.h"
#include "netdevicepara.h"

#include <cstring>

// 0.01 mm per pulse (A x B / T) on every axis.
inline tagDEVICEPARA TestUsbDevice() {
    tagDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    dev.axis[0] = {200, 0, 10.0, 5, {}};
    dev.axis[1] = dev.axis[0];
    dev.axis[2] = dev.axis[0];
    return dev;
}

// Two levels, up to 100 and to 300 mm/s, from a start rate of 1000 pulses per second; jumps at 300 mm/s,
// cuts at 100 mm/s.
inline tagSPEEDPARA TestUsbSpeed() {
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 100, 8000};
    sp.level[1] = {1, 0, 0, 300, 5000};
    sp.nStartRate = 1000;
    sp.dJumpSpeed = 300;
    sp.dWorkSpeed = 100;
    return sp;
}

// The laser planner's settings: the levels above, ending with the final acceleration, corners at 20 mm/s.
inline tagSPEEDPARA TestLaserSpeed() {
    tagSPEEDPARA sp = TestUsbSpeed();
    sp.fFinalAcc = 3000;
    sp.nCornerSpeed = 20;
    return sp;
}

// One level up to 100 mm/s from 1000 pulses per second (entry 0 is 1000 microseconds); jumps and cuts at
// 100 mm/s.
inline tagSPEEDPARA TestSlowUsbSpeed() {
    tagSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.level[0] = {1, 0, 0, 100, 8000};
    sp.nStartRate = 1000, sp.dJumpSpeed = 100, sp.dWorkSpeed = 100;
    return sp;
}

// 10 mm lead, 1000 pulses per revolution: 100 pulses per millimetre on every axis.
inline tagNETDEVICEPARA TestNetDevice() {
    tagNETDEVICEPARA dev;
    std::memset(&dev, 0, sizeof dev);
    for (auto& a : dev.axis)
        a = {100000, 1000, 0};
    return dev;
}

// From 10 mm/s up to 300 mm/s; jumps at 300 mm/s, cuts at 100 mm/s.
inline tagNETSPEEDPARA TestNetSpeed() {
    tagNETSPEEDPARA sp;
    std::memset(&sp, 0, sizeof sp);
    sp.nTopSpeed = 300, sp.nStartSpeed = 10, sp.nAcc = 2000, sp.nCornerAcc = 2000, sp.nRampShare = 30;
    sp.nJumpSpeed = 300, sp.nWorkSpeed = 100;
    return sp;
}
