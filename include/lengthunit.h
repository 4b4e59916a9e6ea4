// The user's display units: lengths are kept in millimetres and speeds in millimetres per second
// everywhere, and shown in the unit the user chose in the options. The system parameter file holds one
// record for lengths (block 8) and one of the same layout for speeds (block 33); the options page writes
// them, the unit edits, frames, rulers, dialogs and measuring tools read them.
//
// The rule every reader applies (MendLengthUnit): a record that cannot be read, or whose factor is 0,
// negative or not finite, stands for the millimetre unit (factor 1, two decimals, label "mm", or "mm/s"
// for speeds), so that a file without unit blocks never divides a shown value by 0; decimals are held
// within 0 to LENGTHUNIT_MAX_DECIMALS.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr int SYSPARA_LENGTH_UNIT_BLOCK = 8;
inline constexpr int SYSPARA_SPEED_UNIT_BLOCK = 33;
inline constexpr int LENGTHUNIT_MAX_DECIMALS = 9;

struct tagLENGTHUNIT {
    int32_t nUnit;         // 1-based position in the options page's unit list, offset 0
    uint8_t reserved4[4];  // offset 4
    double dFactor;        // mm (or mm/s) per shown unit, offset 8
    int32_t nDecimals;     // decimals shown, offset 16
    uint8_t reserved20[4]; // padding, offset 20
    double dSpinStep;      // one spin step, in shown units, offset 24
    char szLabel[16];      // unit label, zero-terminated unless it fills all 16 bytes, offset 32
};
static_assert(sizeof(tagLENGTHUNIT) == 48);
static_assert(offsetof(tagLENGTHUNIT, dFactor) == 8);
static_assert(offsetof(tagLENGTHUNIT, nDecimals) == 16);
static_assert(offsetof(tagLENGTHUNIT, dSpinStep) == 24);
static_assert(offsetof(tagLENGTHUNIT, szLabel) == 32);

// The millimetre unit of that block: factor 1, two decimals, a step of 1, label "mm" (lengths) or
// "mm/s" (speeds).
inline tagLENGTHUNIT MillimetreUnit(int block) {
    tagLENGTHUNIT unit{};
    unit.nUnit = 1;
    unit.dFactor = 1.0;
    unit.nDecimals = 2;
    unit.dSpinStep = 1.0;
    std::strcpy(unit.szLabel, block == SYSPARA_SPEED_UNIT_BLOCK ? "mm/s" : "mm");
    return unit;
}

// Applies the rule above to a record read from block 8 or 33 (read is false when it could not be read).
inline void MendLengthUnit(tagLENGTHUNIT& unit, bool read, int block) {
    if (!read || !std::isfinite(unit.dFactor) || unit.dFactor <= 0.0) {
        unit = MillimetreUnit(block);
        return;
    }
    if (unit.nDecimals < 0)
        unit.nDecimals = 0;
    else if (unit.nDecimals > LENGTHUNIT_MAX_DECIMALS)
        unit.nDecimals = LENGTHUNIT_MAX_DECIMALS;
}
