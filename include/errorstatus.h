// One outline error of the document's error list, as the outline check finds it and the error hint bar
// and the views show it.
#pragma once

#include "dpoint.h"

#include <cstddef>
#include <cstdint>

// Kinds of outline error; a record of another kind is shown as an empty hint line.
inline constexpr int ERROR_KIND_FIRST = 1;
inline constexpr int ERROR_KIND_LAST = 4;

struct tagERRORSTATUS {
    int32_t nKind;     // offset 0: 1 to 4
    int32_t reserved4; // offset 4
    tagDPOINT ptError; // offset 8: where the error is, mm
    tagDRECT rcArea;   // offset 24: the area involved, mm (left, right, top, bottom)
};
static_assert(sizeof(tagERRORSTATUS) == 56);
static_assert(offsetof(tagERRORSTATUS, ptError) == 8 && offsetof(tagERRORSTATUS, rcArea) == 24);
