// Fold compensation and strip records of folding machines.
//
// A folding machine bends the strip further or less than its bend axis turns (the strip springs back).
// The fold parameter file gives two tables of equal size: machine angles M and wanted angles W in degrees,
// W strictly ascending, entry i of one belonging to entry i of the other. A wanted angle maps to the
// machine angle by linear interpolation between its two neighbours in W; when it lies between a negative
// and a positive entry, (0, 0) takes the place of the neighbour on the other side of zero, so a bend of 0
// stays 0 and each direction uses its own entries. Outside W the first or last machine angle holds.
#pragma once

#include "slotfoldline.h"

#include <cstdint>

namespace motioncore {

constexpr double kFoldPi = 3.14159265;

// True when the tables can map angles: the same size, finite values, W strictly ascending.
bool CheckFoldTables(const double* machine, int machineSize, const double* wanted, int wantedSize);

// The machine angle (radians) of a wanted angle (radians) through checked tables of `size` entries;
// 0 for empty tables.
double FoldMachineAngle(double wantedRad, const double* machine, const double* wanted, int size);

// Axis-2 pulses of a machine angle: trunc(pulses per revolution x |angle| x 2 / pi), one revolution a
// quarter turn; saturates at the 32-bit range.
int FoldBendPulses(double machineRad, int pulsesPerRevolution);

// The feed-and-bend record; `positive` gives the bend direction word.
tagSLOTFOLDLINE FoldRecord(int feedPulses, int bendPulses, bool positive);
// A slotting record with the action of word 7 and the mark of word 6.
tagSLOTFOLDLINE SlotRecord(int feedPulses, uint16_t mark, uint16_t action);

// Pieces of an arc of `length` mm turning `arcRad` radians in steps of at most `stepRad`, each piece at
// least `smallest` mm when the arc is long enough; at least 1. -1 when the count does not fit an int.
int64_t FoldArcPieces(double length, double arcRad, double stepRad, double smallest);

} // namespace motioncore
