// The check of a station data file is bound to its file tag: every byte of the 16-byte check (header
// words 159 to 166) is XORed once with a bit permutation of one tag character (the low byte of one of
// words 1 to 8). The first eight check bytes take the character three places on, turned left by three
// bits; the last eight the character five places on, with its bits in reverse order. Binding is its own
// inverse, so a reader that binds a bound check again gets the plain XOR of the records back.
//
// This is the one place that fixes the binding; a controller that checks such files must use the same
// permutations and offsets.
#pragma once

#include "ctrlframe.h"

#include <cstdint>

namespace motionplan_detail {

// The byte that check byte `index` (0 to 15) is XORed with, from the eight tag characters.
uint8_t CheckBindingByte(int index, const uint8_t* tag);

// Binds (or unbinds) the check in the header's words 159 to 166 to the tag in its words 1 to 8.
void BindCheckToTag(motioncore::CtrlHeader& h);

} // namespace motionplan_detail
