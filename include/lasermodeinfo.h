// One laser mode: a named set of laser settings (kind, powers, start power and time, pulse frequency,
// speed, power curve, lead-in and lead-out) that the laser paths of a document refer to.
//
// The record is stored byte for byte in the laser mode file, in design documents and in the trailer of
// laser controller data files: little-endian, natural alignment, the reserved fields filling every gap.
// The older form of the record is its first LASERMODEINFO_OLD_SIZE bytes (no lead-in and lead-out part).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int LASERMODE_NAME_LEN = 10;
inline constexpr int LASERMODE_POWER_POINTS = 16; // power curve points a record holds
inline constexpr int LASERMODEINFO_SIZE = 144;
inline constexpr int LASERMODEINFO_OLD_SIZE = 96;

struct tagLASERMODEINFO {
    char szName[LASERMODE_NAME_LEN]; // at most 10 bytes, zero-terminated when shorter, offset 0
    int16_t nSelector;    // 0 first choice, -1 third choice, any other value the second choice with this
                          // number, offset 10
    uint8_t byKind;       // 0 and 1 cut kinds (kind 1 stores a start power of 100), 2 and more sweep kinds,
                          // offset 12
    uint8_t byOnOff;      // on/off option of the cut page; 0 for sweep kinds, offset 13
    uint8_t byPower;      // percent, 0 to 100, offset 14
    uint8_t byMinPower;   // percent, offset 15
    int16_t nStartPower;  // percent, 0 to 100, offset 16
    int16_t nStartTime;   // 0 or more, offset 18
    int16_t nPulseFreq;   // 0 or more, offset 20
    int16_t nScale;       // 100 as the mode pages write it, offset 22
    int16_t nSpeed;       // tenths of a mm/s, offset 24 (output only reads it)
    int16_t nPowerPoints; // points of the power curve; readers take at most LASERMODE_POWER_POINTS, offset 26
    uint8_t reserved28[2]; // offset 28
    int16_t nSweepLength;  // sweep kinds: hundredths of a mm, offset 30
    int16_t
        nPowerX[LASERMODE_POWER_POINTS]; // power curve, first coordinate of each point, ascending, offset 32
    int16_t nPowerY[LASERMODE_POWER_POINTS]; // power curve, power of each point, percent 0 to 100, offset 64
    int16_t nLeadInStyle;                    // index into the lead-in style list, offset 96
    uint8_t reserved98[6];                   // offset 98
    double dLeadInLength;                    // mm, offset 104
    double dLeadInAngle;                     // degrees, a whole number, offset 112
    int16_t nLeadOutStyle;                   // offset 120
    uint8_t reserved122[6];                  // offset 122
    double dLeadOutLength;                   // mm, offset 128
    double dLeadOutAngle;                    // degrees, a whole number, offset 136
};
static_assert(sizeof(tagLASERMODEINFO) == LASERMODEINFO_SIZE);
static_assert(offsetof(tagLASERMODEINFO, nSelector) == 10);
static_assert(offsetof(tagLASERMODEINFO, byKind) == 12);
static_assert(offsetof(tagLASERMODEINFO, byOnOff) == 13);
static_assert(offsetof(tagLASERMODEINFO, byPower) == 14);
static_assert(offsetof(tagLASERMODEINFO, byMinPower) == 15);
static_assert(offsetof(tagLASERMODEINFO, nStartPower) == 16);
static_assert(offsetof(tagLASERMODEINFO, nStartTime) == 18);
static_assert(offsetof(tagLASERMODEINFO, nPulseFreq) == 20);
static_assert(offsetof(tagLASERMODEINFO, nScale) == 22);
static_assert(offsetof(tagLASERMODEINFO, nSpeed) == 24);
static_assert(offsetof(tagLASERMODEINFO, nPowerPoints) == 26);
static_assert(offsetof(tagLASERMODEINFO, nSweepLength) == 30);
static_assert(offsetof(tagLASERMODEINFO, nPowerX) == 32);
static_assert(offsetof(tagLASERMODEINFO, nPowerY) == 64);
static_assert(offsetof(tagLASERMODEINFO, nLeadInStyle) == LASERMODEINFO_OLD_SIZE);
static_assert(offsetof(tagLASERMODEINFO, dLeadInLength) == 104);
static_assert(offsetof(tagLASERMODEINFO, dLeadInAngle) == 112);
static_assert(offsetof(tagLASERMODEINFO, nLeadOutStyle) == 120);
static_assert(offsetof(tagLASERMODEINFO, dLeadOutLength) == 128);
static_assert(offsetof(tagLASERMODEINFO, dLeadOutAngle) == 136);
