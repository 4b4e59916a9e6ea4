/*
 * Converts wanted fold angles to bend pulses by way of the fold tables, packs feeds, bends and
 * slot actions into strip records, and counts the pieces of an arc. CheckFoldTables must have
 * accepted the tables before FoldMachineAngle uses them, because the interpolation divides by the
 * distance between neighbouring wanted angles. A 32-bit pulse count is split over two 16-bit words
 * of a record.
 */
#include "foldcomp.h"

#include "decimalword.h"
#include "pulseconv.h"
#include "wholenumber.h"

#include <climits>
#include <cmath>

namespace motioncore {

bool CheckFoldTables(const double* machine, int machineSize, const double* wanted, int wantedSize) {
    if (machineSize != wantedSize || machineSize < 0)
        return false;
    for (int i = 0; i < machineSize; ++i) {
        if (!std::isfinite(machine[i]) || !std::isfinite(wanted[i]))
            return false;
        if (i > 0 && !(wanted[i] > wanted[i - 1]))
            return false;
    }
    return true;
}

double FoldMachineAngle(double wantedRad, const double* m, const double* w, int size) {
    if (size <= 0)
        return 0;
    const double c = wantedRad * 180 / kFoldPi;
    int i = 0;
    while (i < size && !(w[i] > c))
        ++i;
    double deg;
    if (i == size) {
        deg = c >= 0 ? m[size - 1] : m[0];
    } else if (i == 0) {
        deg = m[0];
    } else {
        double x0 = w[i - 1], y0 = m[i - 1], x1 = w[i], y1 = m[i];
        // With W = {-45, 90} and M = {-50, 100}, a wanted 45 degrees starts from (0, 0) instead of
        // (-45, -50) and gives 100 x 45 / 90 = 50.
        if (c >= 0 && x0 < 0)
            x0 = 0, y0 = 0;
        if (c < 0 && x1 > 0)
            x1 = 0, y1 = 0;
        // x0 <= c < x1 with strictly ascending W, so x1 > x0.
        deg = y0 + (y1 - y0) * (c - x0) / (x1 - x0);
    }
    return deg * kFoldPi / 180;
}

int FoldBendPulses(double machineRad, int pulsesPerRevolution) {
    return TruncToInt(pulsesPerRevolution * std::fabs(machineRad) * 2 / kFoldPi);
}

tagSLOTFOLDLINE FoldRecord(int feedPulses, int bendPulses, bool positive) {
    tagSLOTFOLDLINE r{};
    r.wKind = STRIP_FOLD;
    r.wFeedLow = (uint16_t)((uint32_t)feedPulses & 0xFFFF);
    r.wFeedHigh = (uint16_t)((uint32_t)feedPulses >> 16);
    r.wBendHigh = (uint16_t)((uint32_t)bendPulses >> 16);
    r.wMark = positive ? 1 : 0;
    r.wAction = (uint16_t)((uint32_t)bendPulses & 0xFFFF);
    return r;
}

tagSLOTFOLDLINE SlotRecord(int feedPulses, uint16_t mark, uint16_t action) {
    tagSLOTFOLDLINE r{};
    r.wKind = STRIP_SLOT;
    r.wFeedLow = (uint16_t)((uint32_t)feedPulses & 0xFFFF);
    r.wFeedHigh = (uint16_t)((uint32_t)feedPulses >> 16);
    r.wMark = mark;
    r.wAction = action;
    return r;
}

int64_t FoldArcPieces(double length, double arcRad, double stepRad, double smallest) {
    double n = std::trunc((std::fabs(arcRad) + stepRad / 2) / stepRad);
    // When that many pieces would be shorter than the smallest one, the length sets the count: 10
    // mm with a smallest piece of 4 mm gives 2.5, so 3.
    if (n * smallest > length)
        n = DecimalRatio(length, 1.0, smallest, DECIMAL_ROUND_UP); // pieces of the typed length, a half up
    if (!(n >= 1))
        n = 1; // also a count that is not a number
    int64_t pieces = -1;
    if (!WholeFits<int64_t>(n, WHOLE_TRUNCATE, 1, INT_MAX, pieces))
        return -1; // more pieces than a count holds
    return pieces;
}

} // namespace motioncore
