// The border record of an element: a frame at given distances round the element's rectangle, drawn by
// the element set's measure box drawing.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagELEBORDERPARA {
    int32_t bOn;       // non-zero: the frame is shown, offset 0
    int32_t nColor;    // design palette index of the frame, offset 4
    int32_t nReserved; // kept as it is, offset 8
    int32_t nPad;      // offset 12
    double fDist[4];   // mm outside the rectangle: left, right, top (smaller y), bottom, offset 16
};
static_assert(sizeof(tagELEBORDERPARA) == 48 && offsetof(tagELEBORDERPARA, nColor) == 4 &&
              offsetof(tagELEBORDERPARA, nReserved) == 8 && offsetof(tagELEBORDERPARA, fDist) == 16);
