// Move records: the 16-byte planned move of a controller data file's body, and the 118-byte record of a
// station job's .structs file (packed, no header; only the fields named here are interpreted).
#pragma once

#include <cstddef>
#include <cstdint>

// Direction bits of tagNEWMOVELINE::byDir: set when the axis moves in the positive direction or not at all.
constexpr uint8_t MOVE_DIR_X = 0x01;
constexpr uint8_t MOVE_DIR_Y = 0x02;
constexpr uint8_t MOVE_DIR_Z = 0x04;
// Bits of tagNEWMOVELINE::byAxis beside the major axis in bits 0-3.
constexpr uint8_t MOVE_AXIS_MASK = 0x0F;
constexpr uint8_t MOVE_LASER_KIND4 = 0x10; // a fourth laser-on kind (network planners)
constexpr uint8_t MOVE_LASER_KIND = 0x60;  // laser-on kind
constexpr uint8_t MOVE_LASER_ON = 0x80;

struct tagNEWMOVELINE {
    uint16_t nX;            // pulses on axis 0, absolute, offset 0
    uint16_t nY;            // pulses on axis 1, absolute, offset 2
    uint16_t nZ;            // count of axis 2, offset 4
    uint8_t byDir;          // MOVE_DIR_* bits, offset 6
    uint8_t byAxis;         // major axis in bits 0-3, laser bits 4-7, offset 7
    int16_t nStartIndex;    // table entry at which the move starts, offset 8
    uint16_t nStartPulses;  // pulses at the start index, offset 10
    int16_t nSpeedIndex;    // target index: the entry of the move's highest speed, offset 12
    uint16_t nTargetPulses; // pulses at the target index, offset 14
};
static_assert(sizeof(tagNEWMOVELINE) == 16);
static_assert(offsetof(tagNEWMOVELINE, byDir) == 6 && offsetof(tagNEWMOVELINE, byAxis) == 7);
static_assert(offsetof(tagNEWMOVELINE, nStartIndex) == 8 && offsetof(tagNEWMOVELINE, nStartPulses) == 10);
static_assert(offsetof(tagNEWMOVELINE, nSpeedIndex) == 12 && offsetof(tagNEWMOVELINE, nTargetPulses) == 14);

// Kinds of tagMOVESTRUCT::nKind.
constexpr uint16_t MOVESTRUCT_RAPID = 0;
constexpr uint16_t MOVESTRUCT_FEED = 1;
constexpr uint16_t MOVESTRUCT_ARC_CW = 2;
constexpr uint16_t MOVESTRUCT_ARC_CCW = 3;
constexpr uint16_t MOVESTRUCT_PARAM = 0xFFFF;

#pragma pack(push, 1)
struct tagMOVESTRUCT {
    uint16_t nKind;         // MOVESTRUCT_*; other values are skipped, offset 0
    uint8_t reserved2[4];   // offset 2
    uint8_t byFlags;        // bit 0 on an arc record: the record adds no point, offset 6
    uint8_t reserved7[11];  // offset 7
    char cParamLetter;      // "F", "S" or "T" on a parameter record, offset 18
    uint8_t reserved19[2];  // offset 19
    double dParamValue;     // parameter value, offset 21
    uint8_t reserved29[37]; // offset 29
    double dX;              // target X, mm, offset 66
    double dY;              // target Y, mm, offset 74
    double dZ;              // target Z, mm, offset 82
    uint8_t reserved90[28]; // bytes 114-117 hold a value of the writer's own; never interpreted, offset 90
};
#pragma pack(pop)
static_assert(sizeof(tagMOVESTRUCT) == 118);
static_assert(offsetof(tagMOVESTRUCT, byFlags) == 6);
static_assert(offsetof(tagMOVESTRUCT, cParamLetter) == 18);
static_assert(offsetof(tagMOVESTRUCT, dParamValue) == 21);
static_assert(offsetof(tagMOVESTRUCT, dX) == 66);
static_assert(offsetof(tagMOVESTRUCT, dY) == 74);
static_assert(offsetof(tagMOVESTRUCT, dZ) == 82);
