// Attributes of one layer as the user gave them: a 32-byte record of the document's layer table,
// little-endian, stored as it is.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int LAYER_NAME_BYTES = 8;

struct tagLAYERINFO {
    int16_t nLayer;   // layer number, offset 0
    uint8_t byBase1;  // first base attribute, 0 or 1, offset 2
    uint8_t byBase2;  // second base attribute, 0 or 1, offset 3
    int16_t nValue;   // layer value of the layer base page, offset 4
    uint16_t wIOBits; // bit 0 I/O control on, bits 1-8 output lines 1-8, bits 9-15 input lines 1-7, offset 6
    int16_t nTime1;   // first timing value, offset 8
    int16_t nTime2;   // second timing value, offset 10
    int16_t nPercent; // 1 to 100, offset 12
    int16_t nTime3;   // third timing value, offset 14
    int16_t nStored;  // 100 once the layer time page stored the record, offset 16
    uint8_t reserved18[6];         // zero, offset 18
    char szName[LAYER_NAME_BYTES]; // zero-padded, not necessarily terminated, offset 24
};
static_assert(sizeof(tagLAYERINFO) == 32);
static_assert(offsetof(tagLAYERINFO, wIOBits) == 6 && offsetof(tagLAYERINFO, nPercent) == 12);
static_assert(offsetof(tagLAYERINFO, nStored) == 16 && offsetof(tagLAYERINFO, szName) == 24);
