// Turns by an angle, exact at quarter turns.
//
// The rotation rule: a turn within GEOM_EPS of a whole number of quarter turns (90, 180 and 270 degrees,
// their negatives and the same a whole turn or more on, in the rounded circle constants or the exact ones)
// is that quarter turn exactly: its cosine and sine are 0 and +-1, so a turned shape keeps its width and
// height to the last bit (a 20 x 59.92 label turned a quarter is 59.92 wide, where cos (1.570796325)
// would leave it 59.9200000359). Any other angle takes plain cos and sin. CDPoint::GetRotate's snapped
// turns are among these and give the same points; every other turn of a drawing (the matrix builders,
// the tools and dialogs that turn, imports) takes its cosine and sine here.
#pragma once

#include "geomconst.h"
#include "wholenumber.h"

#include <cmath>

// The quarter turn (0 to 3, counter-clockwise) that the angle t (radians) lies within GEOM_EPS of, counted
// either on the rounded quarter GEOM_HALF_PI or on the exact one; -1 for an angle that is none (or not
// finite).
inline int QuarterTurnOf(double t) {
    if (!std::isfinite(t))
        return -1;
    constexpr double kExactQuarter = 1.5707963267948966;
    const double k = std::nearbyint(t / kExactQuarter);
    // Far out the two quarters part by more than the tolerance and neither stands for a typed angle.
    if (std::fabs(k) > 1e6)
        return -1;
    if (std::fabs(t - k * GEOM_HALF_PI) >= GEOM_EPS && std::fabs(t - k * kExactQuarter) >= GEOM_EPS)
        return -1;
    const long long q = WholeWithin<long long>(k, WHOLE_TRUNCATE, 0) % 4; // within 1e6
    return (int)(q < 0 ? q + 4 : q);
}

// Cosine and sine of a turn by t radians under the rotation rule.
inline void GetTurnCosSin(double t, double& c, double& s) {
    static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    const int q = QuarterTurnOf(t);
    if (q >= 0) {
        c = kCos[q];
        s = kSin[q];
        return;
    }
    c = std::cos(t);
    s = std::sin(t);
}
