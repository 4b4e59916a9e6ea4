// The speed allowed on an arc.
//
// Moving on a circle of radius r at speed v takes the centripetal acceleration v^2 / r, so the machine
// keeps within an acceleration a when v <= sqrt(a r). The acceleration is the smallest one the speed
// record allows at any speed (its levels in use, else its work acceleration). The user's arc table then
// limits small arcs further: limit i (radius R_i, speed S_i) applies to arcs of radius up to R_i; the
// first limit that covers the radius is the one used. Finally the caller's upper speed caps the result,
// so the speed never exceeds the fastest entry of the pulse table.
#include "routemath.h"
#include "realequal.h"

#include "decimalword.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The smallest acceleration of the record (mm/s^2), or 0 when it sets none.
double SmallestAcceleration(const tagSPEEDPARA& speed) {
    double smallest = 0;
    for (const tagSPEEDACCLEVEL& level : speed.level) {
        if (level.nUsed == 0 || !(level.dAcc >= GEOM_EPS))
            continue;
        if (IsExactZero(smallest) || level.dAcc < smallest)
            smallest = level.dAcc;
    }
    // The final acceleration is a typed value: it enters as the decimal it holds.
    const double finalAcc = DecimalValue(speed.fFinalAcc);
    if (IsExactZero(smallest) && finalAcc >= GEOM_EPS)
        smallest = finalAcc;
    return smallest;
}

// The arc table's speed for the radius, or infinity when no limit of the table covers it.
double TableSpeed(const tagSPEEDPARA& speed, double radius) {
    for (int i = 0; i < SPEED_ACC_LEVELS; ++i) {
        if (speed.nArcRadius[i] <= 0)
            break;
        if (radius <= speed.nArcRadius[i])
            return std::max(0, speed.nArcSpeedTable[i]);
    }
    return std::numeric_limits<double>::infinity();
}

} // namespace

int IsSupportArc(const tagSPEEDPARA& speed) {
    return speed.nArcRadius[0] > 0 ? 1 : 0;
}

double GetArcMaxSpeed(const tagSPEEDPARA& speed, double radius, double upper) {
    if (!(radius > GEOM_EPS) || !(upper > 0))
        return 0;
    double v = upper;
    const double acc = SmallestAcceleration(speed);
    if (acc > 0)
        v = std::min(v, std::sqrt(acc * radius));
    return std::min(v, TableSpeed(speed, radius));
}
