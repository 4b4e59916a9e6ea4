// Shape-library records of a ring array (CRingArray::SaveTuKu / LoadTuKu / SaveProfTuKu / LoadProfTuKu).
//
// A record is a sequence of 16-bit little-endian words: the ring count (not used by readers); per ring,
// per figure the type word XOR the key and its coordinate words (line: pt0, pt3; ellipse and elliptic
// arc: pt0 .. pt3 and the low 16 bits of the flag; other types: pt0 .. pt3), then 0 after each ring and
// one more 0 after the last. Coordinates are unsigned units of a square of SHAPELIB_UNITS, the shape's
// bounding box inflated by SHAPELIB_MARGIN mm on every side and scaled so its larger side fills it.
#pragma once

#include "dpoint.h"

// The fixed key of the type word. Records from other systems may use another key.
inline constexpr WORD SHAPELIB_TYPE_KEY = 0x5A3C;
inline constexpr double SHAPELIB_UNITS = 60000.0;
inline constexpr double SHAPELIB_MARGIN = 1.0;

// The key of a tagged record: the tag's first character is the high byte, its second the low byte (a
// missing character counts 0).
inline WORD ShapeLibTagKey(const char* tag) {
    if (!tag || !tag[0])
        return 0;
    return (WORD)(((BYTE)tag[0] << 8) | (BYTE)tag[1]);
}
