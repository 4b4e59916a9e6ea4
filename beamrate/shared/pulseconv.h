// Conversions between millimetres and motor pulses for the three controller families.
//
// USB devices: pulses per millimetre = A x B / T from the axis group (steps, subdivision, travel per
// revolution). The machine-tool library takes A x B as a 32-bit integer product, the laser library as a
// product of doubles. Network devices: pulses per revolution x 10000 / lead (lead in 0.0001 mm).
// A distance becomes pulses by rounding half away from zero with the sign kept. Lengths are taken with the
// kind they are held in (tagHELD, decimalword.h): a float member of a record passed as itself is its
// float's decimal, a double its own digits.
#pragma once

#include "decimalword.h"

#include "devicepara.h"
#include "netdevicepara.h"

#include <initializer_list>

namespace motioncore {

// The one tolerance of speed and period comparisons.
constexpr double kEps = 0.00001;

// Pulses per millimetre as the device gives them: pulses per revolution over the travel of a revolution.
// Lengths become pulses on the two (MMToPulses): 1000 pulses on a 12 mm lead are 83.333... a millimetre,
// which no decimal of the quotient holds, so a length at an exact half pulse (0.21 mm) would round down.
// As a number it is the quotient, pulses / per, as the planners' rate arithmetic takes it.
struct PulseRatio {
    double pulses = 0; // pulses of `per` millimetres (a whole number or a device's product of them)
    double per = 1;    // millimetres
    constexpr PulseRatio() = default;
    constexpr PulseRatio(double p, double mm) : pulses(p), per(mm) {}
    // Whole pulses per millimetre.
    explicit constexpr PulseRatio(double perMM) : pulses(perMM), per(1) {}
    operator double() const { return pulses / per; }
};

// Pulses per millimetre of axis 0, 1 or 2; 0 for another axis or an axis without travel.
PulseRatio UsbPulsesPerMM(const tagDEVICEPARA& dev, int axis);
PulseRatio MachinePulsesPerMM(const tagDEVICEPARA& dev, int axis);
PulseRatio NetPulsesPerMM(const tagNETDEVICEPARA& dev, int axis);
// Of one network axis group: pulses per revolution x 10000 over its lead (0.0001 mm); 0 without a lead.
PulseRatio NetAxisPulsesPerMM(const tagNETAXISPARA& axis);

// The travel of a revolution of a USB axis as the controller counts it: dTravel, with the remainder that
// a record decoded from the controller's parameter block keeps apart (fTravelRest, in hundredths) where
// the block written from the record carries it, i.e. where dTravel is in whole hundredths (2.50 mm and a
// remainder of 0.4 hundredths are 2.504 mm). The USB ratios below count on it: as integers, pulses x
// 100000 over the travel in 0.00001 mm, where a remainder is part of it, and on dTravel otherwise.
double UsbAxisTravel(const tagDEVICEAXISPARA& axis);

// Millimetres per pulse of axis 0, 1 or 2 (USB and machine tool: travel / integer product A x B);
// 0 when the axis has no pulses per revolution.
double UsbDistPerPulse(const tagDEVICEPARA& dev, int axis);
double NetDistPerPulse(const tagNETDEVICEPARA& dev, int axis);

// round(|mm x pulses / per|) with the sign of mm, on the decimals of the length and of the ratio's two
// numbers (decimalword.h: a stored 0.005 mm at 100 pulses is 1 pulse; 0.21 mm at 1000 pulses on 12 mm is
// 17.5, so 18), a length within PULSES_REACH below a half counted as the half (wholesteps.h: 0.21 mm
// moved out and back is 0.20999999999992), the reach never more than REACH_SHARE of a pulse: 0 and -0 are
// 0 pulses, and a length and its negation differ only in sign, at every ratio. A result that is not finite
// (an axis without travel) gives 0; one beyond the 32-bit range saturates.
int MMToPulses(tagHELD mm, const PulseRatio& ratio);

// The pulses of a position in a planner's plane. The planners make one pulse one length on every axis by
// scaling each axis' coordinates by `scale` (the coarsest axis' distance per pulse over the axis' own) and
// count the plane on the coarsest axis' ratio (`coarse`). A coordinate of an axis so scaled is counted on
// its own axis' ratio (`own`) from its value before the scaling, read back as a double's decimal:
// 0.03 mm on 1000 pulses over 12 mm is 2.5 pulses and rounds to 3, wherever the scaled binary value lies
// against the coarsest axis' pulses. An axis of scale 1 is counted on `coarse` as it stands.
int ScaledMMToPulses(double scaled, double scale, const PulseRatio& own, const PulseRatio& coarse);

// The whole pulses of the span from one coordinate to another, as MMToWholePulses counts a length (the
// fraction dropped toward zero, the sign of to - from), with the two coordinates read as their own
// decimals: the width of a picture between its edges at 940.45 and 946.45 mm is 6 mm, 500 pulses at 1000
// pulses on 12 mm, where the edges' binary difference is a hair less and would be 499. The pair is read and
// the next pulse reached as WholeStepsTimes (wholesteps.h) reads and reaches a span, so a picture moved in
// from far keeps the pulses of its typed width. Not finite gives 0; beyond the 32-bit range saturates.
int SpanToWholePulses(tagHELD from, tagHELD to, const PulseRatio& ratio);

// The pulses of a coordinate given as the sum of its terms, each read as its own decimal (a picture's
// bottom edge below the top of its job, and its lines' spacings), under the rule of the line records: the
// whole pulses toward zero, one more when the rest exceeds half a pulse (an exact half stays; a negative
// sum, whose rest is never above half, keeps its whole pulses); a sum within PULSES_REACH above a half
// is the half, the reach at most REACH_SHARE of a pulse (wholesteps.h). Not finite gives 0; beyond the 32-bit range saturates.
int SumToPulsesOverHalf(std::initializer_list<tagHELD> terms, const PulseRatio& ratio);

// trunc(mm x pulses / per) on the same decimals, as the header words that count a length in whole pulses
// take it (a station job's slow-down and surface offset): where MMToPulses rounds, this drops the
// fraction, both of the same exact quotient. Not finite gives 0; beyond the 32-bit range saturates.
int MMToWholePulses(tagHELD mm, const PulseRatio& ratio);

// Saturating conversion of a finite double to int32 by truncation toward zero; 0 when not finite.
int TruncToInt(double v);

// MMToPulses for a count that a 32-bit signed word carries whole (a move command to a controller): false,
// with pulses 0, for a length that is not a number, an axis without travel, or a count beyond the word's
// range, where MMToPulses would saturate.
bool MMToPulsesFit(tagHELD mm, const PulseRatio& ratio, int& pulses);

} // namespace motioncore
