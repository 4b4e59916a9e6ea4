#include "pulseconv.h"
#include "decimalword.h"
#include "realequal.h"
#include "wholesteps.h"
#include "wholenumber.h"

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

// The parameter block counts the travel of a revolution in two words: hundredths of a millimetre and the
// remainder in thousandths of a hundredth. A record decoded from a block keeps the first as dTravel and
// the second as fTravelRest (in hundredths), and the block written from a record whose travel is in whole
// hundredths carries that stored remainder back to the controller; a finer travel carries its own.
constexpr double kTravelUnitsPerMM = 100000; // the block's travel units: 0.00001 mm
constexpr double kWholeHundredthEps = 1e-6;  // a travel this close to whole hundredths is whole
constexpr double kMaxTravelWord = 65535;

// The travel the block gives the controller, in its units, where it is not dTravel itself: the record's
// remainder is part of it (a travel in whole hundredths that a 16-bit word holds, and a remainder word that
// is not 0), or the travel is finer than the block's units and reaches the controller rounded to them (a
// typed 2.123456 mm goes as 2.12346). False where the travel is dTravel alone.
bool TravelWithRest(const tagDEVICEAXISPARA& g, double& units) {
    const double t = g.dTravel * 100.0;
    if (!std::isfinite(t))
        return false;
    const double hundredths = std::floor(t + 0.5);
    if (hundredths < 0 || hundredths > kMaxTravelWord)
        return false;
    if (!(std::fabs(t - hundredths) < kWholeHundredthEps)) {
        // The codec's own remainder: thousandths of a hundredth, a half up, one hundredth borrowed when
        // it falls below 0.
        const double thousandths = t * 1000.0;
        if (std::fabs(thousandths - std::floor(thousandths + 0.5)) < kWholeHundredthEps)
            return false; // the block holds this travel as it is
        double rest = DecimalWord(g.dTravel, 5, DECIMAL_ROUND_UP) - hundredths * 1000, travel = hundredths;
        if (rest < 0) {
            travel -= 1;
            rest += 1000;
        }
        units = travel * 1000 + rest;
        return units > 0;
    }
    // The remainder word as the codec writes it: the stored remainder in thousandths, a half up.
    const uint16_t rest = (uint16_t)TruncToInt(DecimalWord(g.fTravelRest, 3, DECIMAL_ROUND_UP));
    if (rest == 0)
        return false;
    units = hundredths * 1000 + rest;
    return true;
}

} // namespace

double UsbAxisTravel(const tagDEVICEAXISPARA& g) {
    double units = 0;
    return TravelWithRest(g, units) ? units / kTravelUnitsPerMM : g.dTravel;
}

PulseRatio UsbPulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis))
        return PulseRatio();
    const tagDEVICEAXISPARA& g = dev.axis[axis];
    double units = 0;
    if (TravelWithRest(g, units))
        return PulseRatio((double)g.nSteps * (double)g.nSubdivide * kTravelUnitsPerMM, units);
    if (IsExactZero(g.dTravel))
        return PulseRatio();
    return PulseRatio((double)g.nSteps * (double)g.nSubdivide, g.dTravel);
}

PulseRatio MachinePulsesPerMM(const tagDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis))
        return PulseRatio();
    const tagDEVICEAXISPARA& g = dev.axis[axis];
    double units = 0;
    if (TravelWithRest(g, units))
        return PulseRatio(StepProduct(g) * kTravelUnitsPerMM, units);
    if (IsExactZero(g.dTravel))
        return PulseRatio();
    return PulseRatio(StepProduct(g), g.dTravel);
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
    return product == 0 ? 0 : UsbAxisTravel(dev.axis[axis]) / product;
}

double NetDistPerPulse(const tagNETDEVICEPARA& dev, int axis) {
    if (!ValidAxis(axis) || dev.axis[axis].wPulses == 0)
        return 0;
    return dev.axis[axis].nLead / (dev.axis[axis].wPulses * 10000.0);
}

namespace {

// |mm x pulses / per| rounded half up on the decimals. A coordinate on a half that carries the rounding of
// places it has been (moved in from far, out and back, turned over the job's height) lies a hair below
// it and rounds as the half, as the typed number does; one typed a digit short stays down (wholesteps.h).
// The reach is at most REACH_SHARE of a pulse: at ratios as fine as the reach itself 0 stays 0 pulses.
double RoundedPulses(tagHELD mm, const PulseRatio& ratio) {
    const double r = std::fabs(DecimalRatio(mm, ratio.pulses, ratio.per, DECIMAL_ROUND));
    const double scale = std::fabs(ratio.pulses / ratio.per), a = std::fabs(mm.dValue);
    if (std::isfinite(r) && r < DECIMAL_PLAIN_FROM && scale > 0) {
        const double half = (r + 0.5) / scale;
        if (half > a && half - a <= ReachOfUnit(PULSES_REACH + 8 * DBL_EPSILON * half, 1 / scale))
            return r + 1;
    }
    return r;
}

} // namespace

int MMToPulses(tagHELD mm, const PulseRatio& ratio) {
    if (IsExactZero(ratio.per))
        return 0;
    // A half of the decimals rounds up.
    const double r = RoundedPulses(mm, ratio);
    if (!std::isfinite(r))
        return 0;
    const int n = WholeWithin<int>(r, WHOLE_TRUNCATE, 0);
    return mm.dValue < 0 ? -n : n;
}

int ScaledMMToPulses(double scaled, double scale, const PulseRatio& own, const PulseRatio& coarse) {
    if (ExactlyEqual(scale, 1))
        return MMToPulses(scaled, coarse);
    // The coordinate before scaling, as near as its scaled value gives it back: a double, read on its own
    // digits to 15, where the scaling's last-place error falls away.
    return MMToPulses(scaled / scale, own);
}

int SpanToWholePulses(tagHELD from, tagHELD to, const PulseRatio& ratio) {
    if (IsExactZero(ratio.per))
        return 0;
    // Whole pulses toward zero: those of the span from the lower edge up, with the sign of to - from.
    const bool down = to.dValue < from.dValue;
    const double whole =
        WholeStepsTimes(down ? tagEDGESPAN{to, from} : tagEDGESPAN{from, to}, ratio.pulses, ratio.per);
    return TruncToInt(down ? -whole : whole);
}

int SumToPulsesOverHalf(std::initializer_list<tagHELD> terms, const PulseRatio& ratio) {
    if (IsExactZero(ratio.per))
        return 0;
    double sum = 0, spread = 0;
    for (const tagHELD& t : terms) {
        sum += t.dValue;
        spread += std::fabs(t.dValue);
    }
    if (!(sum >= 0))
        return TruncToInt(DecimalSumTimes(terms, ratio.pulses, ratio.per, DECIMAL_TRUNCATE));
    // Up only past a half: ceil(x - 1/2) = -floor(-x + 1/2), the negated quotient rounded with a half up.
    const double up = -DecimalSumTimes(terms, -ratio.pulses, ratio.per, DECIMAL_ROUND_UP);
    // A sum on a half whose terms carry the rounding of places they have been (a picture moved in from
    // far) lies a hair past it and stays on the half's side as the typed numbers do (wholesteps.h).
    const double scale = std::fabs(ratio.pulses / ratio.per);
    if (std::isfinite(up) && up >= 1 && scale > 0) {
        const double half = (up - 0.5) / scale;
        if (sum - half <= ReachOfUnit(PULSES_REACH + 8 * DBL_EPSILON * (spread + half), 1 / scale))
            return TruncToInt(up - 1);
    }
    return TruncToInt(up);
}

int MMToWholePulses(tagHELD mm, const PulseRatio& ratio) {
    if (IsExactZero(ratio.per))
        return 0;
    return TruncToInt(DecimalRatio(mm, ratio.pulses, ratio.per, DECIMAL_TRUNCATE));
}

int TruncToInt(double v) {
    return WholeWithin<int>(v, WHOLE_TRUNCATE, 0);
}

bool MMToPulsesFit(tagHELD mm, const PulseRatio& ratio, int& pulses) {
    pulses = 0;
    if (IsExactZero(ratio.per) || !std::isfinite(mm.dValue))
        return false;
    // The same rounded quotient as MMToPulses (a half away from zero), before any saturation.
    const double magnitude = RoundedPulses(mm, ratio), r = mm.dValue < 0 ? -magnitude : magnitude;
    if (!std::isfinite(r) || r < (double)INT_MIN || r > (double)INT_MAX)
        return false;
    return WholeFits<int>(r, WHOLE_TRUNCATE, pulses);
}

} // namespace motioncore
