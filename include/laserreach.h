// The reach of a laser path's lengths: no laser bed is 10 m long, and a length past that (a lead, an overcut,
// a compensation, a radius, a dash, a spacing, a hole) would lay points no controller word holds, or throw in
// the offset. A path that stores a finite length past the reach is named, with the field, as lacking output,
// so every job writer refuses it before anything is written; the drawing keeps the value. A length that is no
// finite number is laid by its own rule (pathfloors.h: least value, or none).
#pragma once

#include "decimalword.h"
#include "winport.h"

#include <cfloat>
#include <cmath>

// The longest length a laser path lays, either sign (mm).
inline constexpr float LASER_LENGTH_REACH = 10000.0f;

// True for a finite length past the reach.
inline bool PastLaserReach(float mm) {
    return std::fabs(mm) > LASER_LENGTH_REACH && std::fabs(mm) <= FLT_MAX;
}

// "its <field> of <mm> mm is past the 10000 mm a laser path lays" when the length is past the reach; else
// empty.
inline CString LengthPastReach(const char* field, float mm) {
    CString text;
    if (PastLaserReach(mm))
        text.Format("its %s of %g mm is past the %g mm a laser path lays", field, DecimalValue(mm),
                    DecimalValue(LASER_LENGTH_REACH));
    return text;
}
