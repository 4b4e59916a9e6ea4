// One controller found by the device search: what the selection dialog learnt of it and what the device
// tool bar turns into a button. The caller allocates the array; the search fills one entry per row.
//
// CNC_DRIVE_SERIAL is the volume serial number that marks a controller's memory card: the job output
// writes to a drive carrying it, and the device search never looks for device files on it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t CNC_DRIVE_SERIAL = 0x4E43D5A1u;

#pragma pack(push, 1)
struct tagUSBDEVREPORTPARA {
    char szDevPath[256];   // USB interface path, device file path or network controller name, offset 0
    char szName[12];       // display name (not terminated when 12 long), offset 256
    char cReserved0;       // not written, offset 268
    char szDevID[12];      // identity text, offset 269
    char cReserved1[3];    // not written, offset 281
    int32_t nMachineType;  // 0 engraver .. 5 power laser, offset 284
    int32_t nSizeX;        // working area, offset 288
    int32_t nSizeY;        // offset 292
    int32_t nSizeZ;        // offset 296
    int32_t nPort;         // 1 USB, 2 drive device, 3 network, 4 drive device of a network controller, offset 300
    uint32_t dwXID;        // network controller id, offset 304
};
#pragma pack(pop)
static_assert(sizeof(tagUSBDEVREPORTPARA) == 308);
static_assert(offsetof(tagUSBDEVREPORTPARA, szName) == 256 && offsetof(tagUSBDEVREPORTPARA, szDevID) == 269);
static_assert(offsetof(tagUSBDEVREPORTPARA, nMachineType) == 284 && offsetof(tagUSBDEVREPORTPARA, nPort) == 300);
static_assert(offsetof(tagUSBDEVREPORTPARA, dwXID) == 304);
