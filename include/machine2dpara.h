// The two data blocks of a two-dimensional machine (kind 1) in the device list: the 224-byte machine
// record of the machine pages and the 16-byte serial line record. Both are file formats, stored byte for
// byte as data blocks 1 and 2 of the machine's entry; bytes not named here are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int MACHINE2D_MANUFACTURER_LEN = 32;
inline constexpr int MACHINE2D_DEVICENAME_LEN = 48;

struct tagMACHINE2DPARA {
    uint8_t reserved0[4];                           // offset 0
    char szManufacturer[MACHINE2D_MANUFACTURER_LEN]; // zero-terminated when shorter, offset 4
    char szDeviceName[MACHINE2D_DEVICENAME_LEN];     // zero-terminated when shorter, offset 36
    uint8_t settings84[140];                        // the machine pages' settings, offset 84
};
static_assert(sizeof(tagMACHINE2DPARA) == 224);
static_assert(offsetof(tagMACHINE2DPARA, szManufacturer) == 4);
static_assert(offsetof(tagMACHINE2DPARA, szDeviceName) == 36);
static_assert(offsetof(tagMACHINE2DPARA, settings84) == 84);

struct tagCOMMPARA {
    uint8_t bytes[16]; // serial line settings, offset 0
};
static_assert(sizeof(tagCOMMPARA) == 16);
