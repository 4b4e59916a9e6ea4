/*
 * Converts millimetres to pulses for callers that hold a USB or network device record. Each
 * conversion picks the axis' pulses-per-millimetre ratio from the record and leaves the arithmetic
 * to the motion core, so both device kinds follow the same rounding rules.
 */
#include "beamrate.h"

#include "pulseconv.h"

int LaserMM2PulseNumber(int axis, tagHELD mm, tagDEVICEPARA& dev) {
    return motioncore::MMToPulses(mm, motioncore::UsbPulsesPerMM(dev, axis));
}

int NetLaserMM2PulseNumber(int axis, tagHELD mm, tagNETDEVICEPARA& dev) {
    return motioncore::MMToPulses(mm, motioncore::NetPulsesPerMM(dev, axis));
}

int LaserSpan2WholePulses(int axis, tagHELD from, tagHELD to, tagDEVICEPARA& dev) {
    return motioncore::SpanToWholePulses(from, to, motioncore::UsbPulsesPerMM(dev, axis));
}

int NetLaserSpan2WholePulses(int axis, tagHELD from, tagHELD to, tagNETDEVICEPARA& dev) {
    return motioncore::SpanToWholePulses(from, to, motioncore::NetPulsesPerMM(dev, axis));
}

int LaserSum2PulsesOverHalf(int axis, std::initializer_list<tagHELD> terms, tagDEVICEPARA& dev) {
    return motioncore::SumToPulsesOverHalf(terms, motioncore::UsbPulsesPerMM(dev, axis));
}

int NetLaserSum2PulsesOverHalf(int axis, std::initializer_list<tagHELD> terms, tagNETDEVICEPARA& dev) {
    return motioncore::SumToPulsesOverHalf(terms, motioncore::NetPulsesPerMM(dev, axis));
}

// The axis indexes the record's array directly, hence the range test: an axis outside 0 to 2 gives
// a travel of 0.
double LaserAxisTravel(int axis, tagDEVICEPARA& dev) {
    return axis >= 0 && axis <= 2 ? motioncore::UsbAxisTravel(dev.axis[axis]) : 0;
}

// The coarser step of axes 0 and 1: 0.01 and 0.0125 give 0.0125.
double GetLaserAdvDist(tagDEVICEPARA& dev) {
    double d0 = motioncore::UsbDistPerPulse(dev, 0);
    double d1 = motioncore::UsbDistPerPulse(dev, 1);
    return d1 > d0 ? d1 : d0;
}
