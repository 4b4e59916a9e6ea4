#include "pulseconv.h"
#include "decimalword.h"

#include <climits>
#include <cmath>

namespace motioncore {

namespace {

bool ValidAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

// A x B as the 32-bit product of the original platform (wrapping, never undefined).
int32_t StepProduct(const tagDEVICEAXISPARA& g) {
    return (int32_t)((uint32_t)g.nSteps * (uint32_t)g.nSubdivide);
}

} // namespace

double UsbPulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].dTravel == 0)
        return 0;
    const tagDEVICEAXISPARA& g = dev.axis[axis];
    return (double)g.nSteps * (double)g.nSubdivide / g.dTravel;
}

double MachinePulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].dTravel == 0)
        return 0;
    return StepProduct(dev.axis[axis]) / dev.axis[axis].dTravel;
}

double NetPulsesPerMM(const tagNETDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].nLead == 0)
        return 0;
    return dev.axis[axis].wPulses * 10000.0 / dev.axis[axis].nLead;
}

double UsbDistPerPulse(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis))
        return 0;
    int32_t product = StepProduct(dev.axis[axis]);
    return product == 0 ? 0 : dev.axis[axis].dTravel / product;
}

double NetDistPerPulse(const tagNETDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].wPulses == 0)
        return 0;
    return dev.axis[axis].nLead / (dev.axis[axis].wPulses * 10000.0);
}

int MMToPulses(double mm, double pulsesPerMM) {
    double r = std::fabs(DecimalTimes(mm, pulsesPerMM, DECIMAL_ROUND)); // a half of the decimals rounds up
    if (!std::isfinite(r))
        return 0;
    int n = r >= (double)INT_MAX ? INT_MAX : (int)r;
    return mm < 0 ? -n : n;
}

int TruncToInt(double v) {
    if (!std::isfinite(v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

} // namespace motioncore
