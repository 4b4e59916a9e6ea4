// Which points of a figure its writers read, by type (figure.h gives how the four points are used): a
// writer that checks the places it writes reads these alone, since what the others hold is never written.
#pragma once

#include "figure.h"

// Whether a figure of the type is drawn from its point k; a code no writer draws uses none.
inline bool FigureUsesPoint(int type, int k) {
    switch (type) {
    case FIG_LINE:
        return k == 0 || k == 3;
    case FIG_ELLIPSE:
        return k <= 2;
    case FIG_EARC:
    case FIG_BEZIER:
        return true;
    case FIG_POINT:
        return k == 0;
    default:
        return false;
    }
}
