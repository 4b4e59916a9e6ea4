// The station job, settings and move records that the conversion tests and benchmark start from: 1000
// pulses per millimetre on every axis, one speed set for cutting and sweeping. A caller changes only the
// fields it is about.
#pragma once

#include "jobinfo.h"
#include "movestruct.h"
#include "netdevicepara.h"

#include <cstdint>
#include <cstring>

// One move record of the given kind to the given point, every other field zero.
inline tagMOVESTRUCT StationMove(uint16_t kind, double x = 0, double y = 0, double z = 0) {
    tagMOVESTRUCT r;
    std::memset(&r, 0, sizeof r);
    r.nKind = kind;
    r.dX = x;
    r.dY = y;
    r.dZ = z;
    return r;
}

// From 10 mm/s up to 200 mm/s; Z up to 50 mm/s.
inline tagNETSPEEDPARA StationSpeed() {
    tagNETSPEEDPARA s;
    std::memset(&s, 0, sizeof s);
    s.nTopSpeed = 200;
    s.nStartSpeed = 10;
    s.nAcc = 1000;
    s.nCornerAcc = 500;
    s.nRampShare = 50;
    s.nZSpeed = 50;
    s.nZAcc = 100;
    s.nComplexAcc = 100;
    s.nSweepRampLen = 10;
    return s;
}

// 1000 pulses per millimetre on every axis; the speeds above for cutting and sweeping.
inline CNC_CONFIG_ENTRY StationConfig() {
    CNC_CONFIG_ENTRY e;
    std::memset(&e, 0, sizeof e);
    for (tagNETAXISPARA& a : e.settings.devPara.axis)
        a = {50000, 5000, 1000};
    e.settings.speedPara = StationSpeed();
    e.settings.speedPara2 = e.settings.speedPara;
    return e;
}

// Cuts at 20 mm/s, travels at 100, plunges at 5, lifts 10 mm.
inline tagSPEEDRULER StationRule() {
    tagSPEEDRULER r;
    std::memset(&r, 0, sizeof r);
    r.fCutSpeed = 20;
    r.fTravelSpeed = 100;
    r.fPlungeSpeed = 5;
    r.fLiftHeight = 10;
    return r;
}

// A job cutting at 20 mm/s.
inline JOB_INFO StationJob(int32_t pathCount) {
    JOB_INFO j;
    std::memset(&j, 0, sizeof j);
    j.dCutSpeed = 20;
    j.nPathCount = pathCount;
    return j;
}
