// One entry of a platform design table: the settings of one drawing colour. The record is stored byte for
// byte in "platpara.dat": little-endian, fourteen 32-bit values, 56 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagPlatPara {
    int32_t nKind;          // mode, 0 to 2; 0 is the empty kind, offset 0
    int32_t nHalving;       // yes/no halving switch, offset 4
    uint32_t nCount;        // count, 1 to 250, offset 8
    float fLength1;         // mm, offset 12
    float fLength2;         // mm, offset 16
    uint8_t reserved20[4];  // offset 20
    float fValue24;         // offset 24
    int32_t nChoice;        // radio index 0 to 2, offset 28
    int32_t nEntryStyle;    // offset 32
    float fEntryLength;     // mm, offset 36
    int32_t nEntryAngle;    // degrees, offset 40
    int32_t nExitStyle;     // offset 44
    float fExitLength;      // mm, offset 48
    int32_t nExitAngle;     // degrees, offset 52
};
static_assert(sizeof(tagPlatPara) == 56);
static_assert(offsetof(tagPlatPara, nHalving) == 4);
static_assert(offsetof(tagPlatPara, nCount) == 8);
static_assert(offsetof(tagPlatPara, fLength1) == 12);
static_assert(offsetof(tagPlatPara, fValue24) == 24);
static_assert(offsetof(tagPlatPara, nChoice) == 28);
static_assert(offsetof(tagPlatPara, nEntryStyle) == 32);
static_assert(offsetof(tagPlatPara, nExitAngle) == 52);
