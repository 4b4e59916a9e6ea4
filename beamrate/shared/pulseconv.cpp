#include "pulseconv.h"
#include "decimalword.h"

#include <cfloat>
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

PulseRatio UsbPulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].dTravel == 0)
        return PulseRatio();
    const tagDEVICEAXISPARA& g = dev.axis[axis];
    return PulseRatio((double)g.nSteps * (double)g.nSubdivide, g.dTravel);
}

PulseRatio MachinePulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].dTravel == 0)
        return PulseRatio();
    return PulseRatio(StepProduct(dev.axis[axis]), dev.axis[axis].dTravel);
}

PulseRatio NetPulsesPerMM(const tagNETDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis))
        return PulseRatio();
    return NetAxisPulsesPerMM(dev.axis[axis]);
}

PulseRatio NetAxisPulsesPerMM(const tagNETAXISPARA& axis) {
    if (axis.nLead == 0)
        return PulseRatio();
    return PulseRatio(axis.wPulses * 10000.0, axis.nLead);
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

int MMToPulses(double mm, const PulseRatio& ratio) {
    if (ratio.per == 0)
        return 0;
    // A half of the decimals rounds up.
    const double r = std::fabs(DecimalRatio(mm, ratio.pulses, ratio.per, DECIMAL_ROUND));
    if (!std::isfinite(r))
        return 0;
    int n = r >= (double)INT_MAX ? INT_MAX : (int)r;
    return mm < 0 ? -n : n;
}

int SpanToWholePulses(double from, double to, const PulseRatio& ratio) {
    if (ratio.per == 0)
        return 0;
    const double whole = DecimalSumTimes({to, -from}, ratio.pulses, ratio.per, DECIMAL_TRUNCATE);
    if (!std::isfinite(whole))
        return 0;
    // An edge that was worked out (a right edge at left + width) carries its sum's last-place error, which
    // no reading of it as a decimal takes back once the two edges cancel (-12.37 + 12.29 holds
    // -0.0800000000000000711): a span a few units in the edges' last place short of a whole pulse is that
    // pulse. A span typed in decimals lies a whole digit's share of a pulse from the next one, far beyond.
    const double nearest = DecimalSumTimes({to, -from}, ratio.pulses, ratio.per, DECIMAL_ROUND);
    if (nearest != whole && std::isfinite(nearest)) {
        const double scale = std::fabs(ratio.pulses / ratio.per);
        const double slack = 8 * DBL_EPSILON * (std::fabs(from) + std::fabs(to)) * scale;
        if (std::fabs((to - from) * scale - nearest) <= slack)
            return TruncToInt(nearest);
    }
    return TruncToInt(whole);
}

int MMToWholePulses(double mm, const PulseRatio& ratio) {
    if (ratio.per == 0)
        return 0;
    return TruncToInt(DecimalRatio(mm, ratio.pulses, ratio.per, DECIMAL_TRUNCATE));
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

bool MMToPulsesFit(double mm, const PulseRatio& ratio, int& pulses) {
    pulses = 0;
    if (ratio.per == 0 || !std::isfinite(mm))
        return false;
    // The same rounded quotient as MMToPulses (a half away from zero), before any saturation.
    const double r = DecimalRatio(mm, ratio.pulses, ratio.per, DECIMAL_ROUND);
    if (!std::isfinite(r) || r < (double)INT_MIN || r > (double)INT_MAX)
        return false;
    pulses = (int)r;
    return true;
}

} // namespace motioncore
