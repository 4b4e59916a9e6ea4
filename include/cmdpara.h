// The 16-byte device command record: what the device panel sends to a controller, and the shape of the
// status reports a controller sends back. Little-endian, passed by reference; bytes a command does not
// name carry nothing. It has the bytes of the station's command record (the connection library checks
// the two against each other), so a record goes to a network controller unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagCMDPARA {
    uint8_t bCmd;    // command (report: kind), offset 0
    uint8_t bSubCmd; // sub-command or parameter id, offset 1
    uint8_t bAxis;   // axis (0 X, 1 Y, 2 Z), list index or parameter byte; may be written back, offset 2
    uint8_t nStyle;  // direction (0 or 1), on/off or choice, offset 3
    int32_t lX;      // first value: pulses, speed x 100, parameter value, offset 4
    int32_t lY;      // second value, offset 8
    int32_t lZ;      // third value, offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagCMDPARA) == 16);
static_assert(offsetof(tagCMDPARA, bSubCmd) == 1 && offsetof(tagCMDPARA, bAxis) == 2);
static_assert(offsetof(tagCMDPARA, nStyle) == 3 && offsetof(tagCMDPARA, lX) == 4);
static_assert(offsetof(tagCMDPARA, lY) == 8 && offsetof(tagCMDPARA, lZ) == 12);
