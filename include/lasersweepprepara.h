// The sweep preparation table of USB laser controllers: per scan speed, the Y-axis speed, the backlash of
// the scan axis and the laser lead and lag times around each engraved segment.
//
// File "lasersweepprepara.cfg" in the language folder: int32 entry count n at offset 0, then n records of
// 20 bytes from offset 4, ascending by laser speed. A new file is 8192 zero bytes, an empty table.
#pragma once

#include <cstddef>

#define LASER_SWEEP_PREPARA_FILE "lasersweepprepara.cfg"

struct tagLASERSWEEPPARASET {
    float fLaserSpeed; // scan speed, mm/s; the sort field, offset 0
    float fYSpeed;     // Y-axis speed, mm/s, offset 4
    float fBacklash;   // reverse gap of the scan axis, mm, offset 8
    float fLeadTime;   // early laser-on before each engraved segment, ms, offset 12
    float fLagTime;    // delayed laser-off after each engraved segment, ms, offset 16
};
static_assert(sizeof(tagLASERSWEEPPARASET) == 20);
static_assert(offsetof(tagLASERSWEEPPARASET, fYSpeed) == 4);
static_assert(offsetof(tagLASERSWEEPPARASET, fBacklash) == 8);
static_assert(offsetof(tagLASERSWEEPPARASET, fLeadTime) == 12);
static_assert(offsetof(tagLASERSWEEPPARASET, fLagTime) == 16);
