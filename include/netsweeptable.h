// Rules of the laser sweep acceleration table of a network controller (tagNETSWEEPACCPARA): an entry with
// a scan speed of 0 is empty, used entries stand first in ascending scan speed. Also the offsets of the
// device record that the configuration pages edit or carry, beyond those netdevicepara.h checks.
#pragma once

#include "netdevicepara.h"

#include <cstring>

static_assert(offsetof(tagNETDEVICEPARA, axis) + sizeof(tagNETAXISPARA) == 40);         // Y lead
static_assert(offsetof(tagNETDEVICEPARA, axis) + 2 * sizeof(tagNETAXISPARA) == 48);     // Z lead
static_assert(offsetof(tagNETDEVICEPARA, axis) + 2 * sizeof(tagNETAXISPARA) + 6 == 54); // Z travel
static_assert(offsetof(tagNETDEVICEPARA, wSettings) + 6 == 70);
static_assert(offsetof(tagNETDEVICEPARA, nLimitBack) + 4 == 136);
static_assert(offsetof(tagNETSPEEDPARA, nTopSpeed) == 0 && offsetof(tagNETSPEEDPARA, nStartSpeed) == 2);
static_assert(offsetof(tagNETSPEEDPARA, nAcc) == 4 && offsetof(tagNETSPEEDPARA, nRefSpeed) == 12);
static_assert(offsetof(tagNETSLOTPARA, wValue1) == 2 && offsetof(tagNETSLOTPARA, wValue2) == 4);
static_assert(offsetof(tagNETSLOTPARA, wValue3) == 6 && offsetof(tagNETSLOTPARA, nValue4) == 16);
static_assert(offsetof(tagNETSLOTPARA, nCheck) == 20);

// A scan speed at or below this is an empty entry.
inline constexpr double NET_SWEEP_EMPTY_SPEED = 0.00001;

inline bool NetSweepEntryUsed(const tagNETSWEEPACCPARA& table, int i) {
    return table.nSpeed[i] > NET_SWEEP_EMPTY_SPEED;
}

// Sets all six values of every empty entry to 0.
inline void ClearNetSweepEmpty(tagNETSWEEPACCPARA& table) {
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i)
        if (!NetSweepEntryUsed(table, i)) {
            table.nSpeed[i] = table.nDistance[i] = table.nBacklash[i] = 0;
            table.nYSpeed[i] = table.nLaserOn[i] = table.nLaserOff[i] = 0;
        }
}

// The six values of one entry, in the units of the record.
struct NetSweepEntry {
    int16_t speed, distance, backlash, ySpeed, laserOn, laserOff;
};

inline NetSweepEntry GetNetSweepEntry(const tagNETSWEEPACCPARA& t, int i) {
    return {t.nSpeed[i], t.nDistance[i], t.nBacklash[i], t.nYSpeed[i], t.nLaserOn[i], t.nLaserOff[i]};
}

inline void SetNetSweepEntry(tagNETSWEEPACCPARA& t, int i, const NetSweepEntry& e) {
    t.nSpeed[i] = e.speed;
    t.nDistance[i] = e.distance;
    t.nBacklash[i] = e.backlash;
    t.nYSpeed[i] = e.ySpeed;
    t.nLaserOn[i] = e.laserOn;
    t.nLaserOff[i] = e.laserOff;
}

// Removes entry r: the entries after it move up and the last one becomes empty.
inline void RemoveNetSweepEntry(tagNETSWEEPACCPARA& t, int r) {
    if (r < 0 || r >= NET_SWEEP_LEVELS)
        return;
    for (int i = r; i + 1 < NET_SWEEP_LEVELS; ++i)
        SetNetSweepEntry(t, i, GetNetSweepEntry(t, i + 1));
    t.nSpeed[NET_SWEEP_LEVELS - 1] = 0;
}

// Stores an entry in its sorted place: over an entry of the same scan speed, else before the first
// entry of a larger speed (the last entry falls off) or in the first empty entry. Returns the index, or
// -1 when all five entries are used with smaller speeds and the entry is dropped.
// An entry without a scan speed is never stored: it would stand as an empty entry among used ones.
inline int StoreNetSweepEntry(tagNETSWEEPACCPARA& t, const NetSweepEntry& e) {
    if (e.speed <= NET_SWEEP_EMPTY_SPEED)
        return -1;
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i)
        if (NetSweepEntryUsed(t, i) && t.nSpeed[i] == e.speed) {
            SetNetSweepEntry(t, i, e);
            return i;
        }
    for (int i = 0; i < NET_SWEEP_LEVELS; ++i) {
        if (!NetSweepEntryUsed(t, i)) {
            SetNetSweepEntry(t, i, e);
            return i;
        }
        if (t.nSpeed[i] > e.speed) {
            for (int k = NET_SWEEP_LEVELS - 1; k > i; --k)
                SetNetSweepEntry(t, k, GetNetSweepEntry(t, k - 1));
            SetNetSweepEntry(t, i, e);
            return i;
        }
    }
    return -1;
}
