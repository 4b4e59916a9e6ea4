// The 16-byte strip record of slotting and folding machine files: feed the strip, notch or cut it, bend
// it. Eight 16-bit little-endian words; the file's 16-byte check is the XOR of every strip record.
#pragma once

#include <cstddef>
#include <cstdint>

// Word 0 of the record kinds.
constexpr uint16_t STRIP_SLOT = 0x8100;     // slotting: feed, then the action of word 7
constexpr uint16_t STRIP_FOLD = 0x8200;     // folding: feed, then bend
constexpr uint16_t STRIP_FOLD_CUT = 0x8201; // folding: cut the strip at the end of an outline

// Word 7 of a slotting record.
constexpr uint16_t STRIP_SLOT_FEED = 1;
constexpr uint16_t STRIP_SLOT_CUT = 2;
constexpr uint16_t STRIP_SLOT_ADV_CUT = 3;

struct tagSLOTFOLDLINE {
    uint16_t wKind;      // STRIP_*, offset 0
    uint16_t wFeedLow;   // feed length in axis-0 pulses (int32), low half, offset 2
    uint16_t wFeedHigh;  // the same, high half, offset 4
    uint16_t wReserved3; // 0, offset 6
    uint16_t wReserved4; // 0, offset 8
    uint16_t wBendHigh;  // folding: high 16 bits of the bend in axis-2 pulses, offset 10
    uint16_t wMark;      // slotting: the caller's mark; folding: bend direction (1 positive), offset 12
    uint16_t wAction;    // slotting: STRIP_SLOT_*; folding: low 16 bits of the bend, offset 14
};
static_assert(sizeof(tagSLOTFOLDLINE) == 16);
static_assert(offsetof(tagSLOTFOLDLINE, wFeedLow) == 2);
static_assert(offsetof(tagSLOTFOLDLINE, wBendHigh) == 10);
static_assert(offsetof(tagSLOTFOLDLINE, wMark) == 12);
static_assert(offsetof(tagSLOTFOLDLINE, wAction) == 14);
