// The index record of one machine in the device list file "devall.cfg". The record names the machine's
// kind and ports and points at its two data blocks, whose form depends on the kind (devicelistfile.h).
// The record is a file format: little-endian, 64 bytes, no padding.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t NEWDEVICE_IN_USE = 64; // the in-use mark of a used slot; 0 marks a free slot

struct tagNEWDEVICEPARA {
    int32_t nInUse;        // NEWDEVICE_IN_USE when the slot is in use, 0 when free, offset 0
    int32_t nKind;         // machine kind, a single bit, offset 4
    int32_t nId;           // the slot number; -1 after removal, offset 8
    int32_t nReserved12;   // offset 12
    int32_t nPorts;        // ports offered: bit 0 first family (items 0-3), bit 1 second (4, 5), bit 3 fourth
                           // (6), bit 2 third (7), offset 16
    int32_t nData1Offset;  // file offset of data block 1, offset 20
    int32_t nData1Length;  // bytes, offset 24
    int32_t nData2Offset;  // file offset of data block 2, offset 28
    int32_t nData2Length;  // bytes; 0 or less: no block 2, offset 32
    int32_t nUserList;     // 1 when the machine is in the user's own list, offset 36
    int32_t nPortItem;     // the chosen port's item number, 0 to 7, offset 40
    uint8_t reserved44[20];
};
static_assert(sizeof(tagNEWDEVICEPARA) == 64);
static_assert(offsetof(tagNEWDEVICEPARA, nKind) == 4);
static_assert(offsetof(tagNEWDEVICEPARA, nId) == 8);
static_assert(offsetof(tagNEWDEVICEPARA, nPorts) == 16);
static_assert(offsetof(tagNEWDEVICEPARA, nData1Offset) == 20);
static_assert(offsetof(tagNEWDEVICEPARA, nData1Length) == 24);
static_assert(offsetof(tagNEWDEVICEPARA, nData2Offset) == 28);
static_assert(offsetof(tagNEWDEVICEPARA, nData2Length) == 32);
static_assert(offsetof(tagNEWDEVICEPARA, nUserList) == 36);
static_assert(offsetof(tagNEWDEVICEPARA, nPortItem) == 40);
