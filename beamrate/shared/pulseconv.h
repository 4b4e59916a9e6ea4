// Conversions between millimetres and motor pulses for the three controller families.
//
// USB devices: pulses per millimetre = A x B / T from the axis group (steps, subdivision, travel per
// revolution). The machine-tool library takes A x B as a 32-bit integer product, the laser library as a
// product of doubles. Network devices: pulses per revolution x 10000 / lead (lead in 0.0001 mm).
// A distance becomes pulses by rounding half away from zero with the sign kept.
#pragma once

#include "devicepara.h"
#include "netdevicepara.h"

namespace motioncore {

// The one tolerance of speed and period comparisons.
constexpr double kEps = 0.00001;

// Pulses per millimetre of axis 0, 1 or 2; 0 for another axis or an axis without travel.
double UsbPulsesPerMM(const tagDEVICEPARA& dev, int axis);
double MachinePulsesPerMM(const tagDEVICEPARA& dev, int axis);
double NetPulsesPerMM(const tagNETDEVICEPARA& dev, int axis);

// Millimetres per pulse of axis 0, 1 or 2 (USB and machine tool: travel / integer product A x B);
// 0 when the axis has no pulses per revolution.
double UsbDistPerPulse(const tagDEVICEPARA& dev, int axis);
double NetDistPerPulse(const tagNETDEVICEPARA& dev, int axis);

// round(|mm x pulsesPerMM|) with the sign of mm, on the decimals the two stand for (decimalword.h: a
// stored 0.005 mm at 100 pulses is 1 pulse). A result that is not finite (an axis without travel)
// gives 0; one beyond the 32-bit range saturates.
int MMToPulses(double mm, double pulsesPerMM);

// Saturating conversion of a finite double to int32 by truncation toward zero; 0 when not finite.
int TruncToInt(double v);

} // namespace motioncore
