#include "checkbinding.h"

#include <bit>

namespace motionplan_detail {

namespace {

constexpr int kCheckBytes = 16;
constexpr int kFirstHalfOffset = 3; // tag character used by check byte i: (i + offset) mod 8
constexpr int kSecondHalfOffset = 5;
constexpr int kFirstHalfTurn = 3; // bits the character is turned left for the first half

uint8_t ReverseBits(uint8_t v) {
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        if (v & (1u << b))
            r = (uint8_t)(r | (0x80u >> b));
    return r;
}

} // namespace

uint8_t CheckBindingByte(int index, const uint8_t* tag) {
    if (index < CTRL_FILE_TAG_LEN)
        return std::rotl(tag[(index + kFirstHalfOffset) % CTRL_FILE_TAG_LEN], kFirstHalfTurn);
    return ReverseBits(tag[(index + kSecondHalfOffset) % CTRL_FILE_TAG_LEN]);
}

void BindCheckToTag(motioncore::CtrlHeader& h) {
    uint8_t tag[CTRL_FILE_TAG_LEN];
    for (int i = 0; i < CTRL_FILE_TAG_LEN; ++i)
        tag[i] = (uint8_t)h.Word(CTRL_W_TAG + i);
    uint8_t* check = h.bytes + 2 * CTRL_W_CHECK;
    for (int i = 0; i < kCheckBytes; ++i)
        check[i] ^= CheckBindingByte(i, tag);
}

} // namespace motionplan_detail
