// The passes a layered router depth is cut in, counted on the typed decimals of its two float fields: the
// depth and the depth per pass. 169 mm at 0.0169 mm a pass is 10 000 passes, as the digits say; the
// binary quotient of the two (10000.000000000002) would round it up to 10 001, past the passes a depth is
// cut in (ROUTER_PASSES_MOST), and refuse a depth the user typed exactly. The job writer, the check of a
// path's stored fields and the tool page count alike.
#pragma once

#include "decimalword.h"
#include "pathfloors.h"

#include <cmath>

// The passes (a whole number, 1 or more) of a depth cut in layers of pass: the least whole number of passes
// that reaches the depth, on the fields' decimals (a ceiling, the negated floor of the negated quotient). A
// depth per pass that lays nothing (pathfloors.h), a depth of no finite number, or a depth per pass at or
// past the depth cut in one pass. The floats compare as their decimals do (a float's shortest decimal is
// ordered as the floats are), so no decimal is read unless a quotient is taken.
inline double LayeredPassCount(float depth, float pass) {
    if (LaysNothing(pass) || !std::isfinite(depth) || pass >= depth)
        return 1;
    return -DecimalRatio(-tagHELD(depth), tagHELD(1), tagHELD(pass), DECIMAL_FLOOR);
}
