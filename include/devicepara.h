// Parameter records of a USB-connected controller: the device record (machine, axes, ports, limit inputs)
// and the speed record (speeds, five acceleration levels, start rate, arc and sweep tables).
//
// Both are stored byte for byte in the device and speed files, in the device setting sheet files and in
// the controller's parameter block, so the layout below is a file format: little-endian, natural
// alignment without hidden padding (the explicit reserved fields fill every gap). Bytes marked reserved
// are carried unchanged by every writer.
#pragma once

#include <cstddef>
#include <cstdint>

// One axis of the device record (24 bytes). A length of L millimetres is L x A x B / T pulses.
struct tagDEVICEAXISPARA {
    int32_t nSteps;      // A: motor steps per revolution, offset 0
    float fTravelRest;   // sub-hundredth remainder of the travel, set by the word codec, offset 4
    double dTravel;      // T: travel per revolution, mm, offset 8
    int32_t nSubdivide;  // B: subdivision factor; the machine-tool planner's corner limit in table steps,
                         // offset 16
    uint8_t reserved[4]; // padding, offset 20
};
static_assert(sizeof(tagDEVICEAXISPARA) == 24);
static_assert(offsetof(tagDEVICEAXISPARA, nSteps) == 0);
static_assert(offsetof(tagDEVICEAXISPARA, fTravelRest) == 4);
static_assert(offsetof(tagDEVICEAXISPARA, dTravel) == 8);
static_assert(offsetof(tagDEVICEAXISPARA, nSubdivide) == 16);

// The value of the option word that makes the third axis take part in laser move planning.
constexpr uint32_t DEVICE_THIRD_AXIS_MARKER = 21777; // 0x5511

struct tagDEVICEPARA {
    char szManufacturer[64]; // zero-terminated, offset 0
    char szDeviceName[28];   // zero-terminated; its first 12 bytes are words 0-5 of the block, offset 64
    int32_t nMachineDelay;   // offset 92
    uint16_t wInputLevels;   // limit and alarm input levels, one bit per input, offset 96
    uint16_t wInputsInUse;   // limit and alarm inputs in use, one bit per input, offset 98
    uint8_t reserved100[16]; // offset 100
    int32_t nWord6;          // controller value of word 6, carried, offset 116
    int32_t nLimitValue1;    // limit dialog value (default 100), offset 120
    int32_t nZSpeedLimit;    // limit dialog value; the machine-tool planner's Z speed limit, mm/s, offset 124
    int32_t nPulseFreqChoice;  // index i selects 125 / (i + 1) kHz, offset 128
    int32_t nOutputMode;       // radio index; slotting mode, offset 132
    int32_t nPulseWidth;       // percent, 1 to 100, offset 136
    uint16_t wPortLevel2;      // second port level word, offset 140
    uint16_t wPortLevel1;      // first port level word, offset 142
    int16_t nLength1;          // hundredths of a millimetre; slotting cut-off offset, offset 144
    int16_t nLength2;          // hundredths of a millimetre, offset 146
    int16_t nLimitChoice;      // 0 to 3, offset 148
    int16_t nPulseFreqChoice2; // as the choice at 128, offset 150
    int16_t nBaseCount;        // 1 or more, offset 152
    uint8_t reserved154[34];   // offset 154
    uint32_t nOption; // DEVICE_THIRD_AXIS_MARKER: the third axis takes part in laser planning, offset 188
    int32_t nId;      // slot number in its file; negative marks a free slot, offset 192
    int32_t nRangeX;  // X working range, whole mm, offset 196
    int32_t nRangeY;  // Y working range, whole mm, offset 200
    int32_t nRangeZ;  // third-axis working range, whole mm, offset 204
    tagDEVICEAXISPARA axis[4]; // X, Y, Z and the fourth axis, offsets 208, 232, 256, 280
};
static_assert(sizeof(tagDEVICEPARA) == 304);
static_assert(offsetof(tagDEVICEPARA, szDeviceName) == 64);
static_assert(offsetof(tagDEVICEPARA, nMachineDelay) == 92);
static_assert(offsetof(tagDEVICEPARA, wInputLevels) == 96);
static_assert(offsetof(tagDEVICEPARA, wInputsInUse) == 98);
static_assert(offsetof(tagDEVICEPARA, reserved100) == 100);
static_assert(offsetof(tagDEVICEPARA, nWord6) == 116);
static_assert(offsetof(tagDEVICEPARA, nLimitValue1) == 120);
static_assert(offsetof(tagDEVICEPARA, nZSpeedLimit) == 124);
static_assert(offsetof(tagDEVICEPARA, nPulseFreqChoice) == 128);
static_assert(offsetof(tagDEVICEPARA, nOutputMode) == 132);
static_assert(offsetof(tagDEVICEPARA, nPulseWidth) == 136);
static_assert(offsetof(tagDEVICEPARA, wPortLevel2) == 140);
static_assert(offsetof(tagDEVICEPARA, wPortLevel1) == 142);
static_assert(offsetof(tagDEVICEPARA, nLength1) == 144);
static_assert(offsetof(tagDEVICEPARA, nLength2) == 146);
static_assert(offsetof(tagDEVICEPARA, nLimitChoice) == 148);
static_assert(offsetof(tagDEVICEPARA, nPulseFreqChoice2) == 150);
static_assert(offsetof(tagDEVICEPARA, nBaseCount) == 152);
static_assert(offsetof(tagDEVICEPARA, reserved154) == 154);
static_assert(offsetof(tagDEVICEPARA, nOption) == 188);
static_assert(offsetof(tagDEVICEPARA, nId) == 192);
static_assert(offsetof(tagDEVICEPARA, nRangeX) == 196);
static_assert(offsetof(tagDEVICEPARA, nRangeY) == 200);
static_assert(offsetof(tagDEVICEPARA, nRangeZ) == 204);
static_assert(offsetof(tagDEVICEPARA, axis) == 208);
static_assert(offsetof(tagDEVICEPARA, axis) + 24 == 232 && offsetof(tagDEVICEPARA, axis) + 48 == 256);

// One acceleration level of the speed record (24 bytes).
struct tagSPEEDACCLEVEL {
    int32_t nUsed;      // 1 when the level is in use, offset 0
    int16_t nArcRadius; // copy of the arc radius limit of the same number, offset 4
    int16_t nArcSpeed;  // copy of the arc speed of the same number, offset 6
    double dSpeed;      // speed limit (stop speed) of the level, mm/s, offset 8
    double dAcc;        // acceleration, mm/s^2, offset 16
};
static_assert(sizeof(tagSPEEDACCLEVEL) == 24);
static_assert(offsetof(tagSPEEDACCLEVEL, nArcRadius) == 4 && offsetof(tagSPEEDACCLEVEL, nArcSpeed) == 6);
static_assert(offsetof(tagSPEEDACCLEVEL, dSpeed) == 8 && offsetof(tagSPEEDACCLEVEL, dAcc) == 16);

constexpr int SPEED_ACC_LEVELS = 5;

struct tagSPEEDPARA {
    char szName[64];                          // template name, zero-terminated, offset 0
    int32_t nGroup;                           // template group, offset 64
    int32_t nId;                              // slot number; negative marks a free slot, offset 68
    double dSpeed;                            // mm/s, offset 72
    double dJumpSpeed;                        // up (jump, idle) speed, mm/s, offset 80
    double dWorkSpeed;                        // down (work, cutting) speed, mm/s, offset 88
    tagSPEEDACCLEVEL level[SPEED_ACC_LEVELS]; // levels in use have ascending speeds, offset 96
    int16_t nStartRate;                       // start pulse rate, pulses/s, offset 216
    uint16_t nCornerSpeed;                    // corner speed, mm/s, offset 218
    float fSlowDownSpeed;     // mm/s; 0 asks the laser table builder for half the level-0 speed, offset 220
    int16_t nArcSpeed;        // arc speed of the largest arc radius in use, offset 224
    int16_t nSweepRampPulses; // sweep ramp pulse limit, pulses, offset 226
    uint8_t reserved228[4];   // padding, offset 228
    double dLiftSpeed;        // speed of upward machine-tool moves, mm/s, offset 232
    double dSpeedCopy;        // mm/s, offset 240
    float fCompensation1;     // mm, signed, offset 248
    float fCompensation2;     // mm, signed, offset 252
    int32_t nCompensation3;   // offset 256
    float fFinalAcc;          // final (work) acceleration of the laser table, mm/s^2, offset 260
    float fAccLength;         // acceleration length, offset 264
    // Arc radius limits 1 to 5 (mm); the sweep speed record reads them as the sweep level speeds (mm/s).
    int32_t nArcRadius[SPEED_ACC_LEVELS]; // offset 268
    // Arc speeds 1 to 5 (mm/s); the sweep speed record reads them as the sweep level distances (mm).
    int32_t nArcSpeedTable[SPEED_ACC_LEVELS]; // offset 288
    uint8_t reserved308[36];                  // offset 308
};
static_assert(sizeof(tagSPEEDPARA) == 344);
static_assert(offsetof(tagSPEEDPARA, nGroup) == 64);
static_assert(offsetof(tagSPEEDPARA, nId) == 68);
static_assert(offsetof(tagSPEEDPARA, dSpeed) == 72);
static_assert(offsetof(tagSPEEDPARA, dJumpSpeed) == 80);
static_assert(offsetof(tagSPEEDPARA, dWorkSpeed) == 88);
static_assert(offsetof(tagSPEEDPARA, level) == 96);
static_assert(offsetof(tagSPEEDPARA, nStartRate) == 216);
static_assert(offsetof(tagSPEEDPARA, nCornerSpeed) == 218);
static_assert(offsetof(tagSPEEDPARA, fSlowDownSpeed) == 220);
static_assert(offsetof(tagSPEEDPARA, nArcSpeed) == 224);
static_assert(offsetof(tagSPEEDPARA, nSweepRampPulses) == 226);
static_assert(offsetof(tagSPEEDPARA, reserved228) == 228);
static_assert(offsetof(tagSPEEDPARA, dLiftSpeed) == 232);
static_assert(offsetof(tagSPEEDPARA, dSpeedCopy) == 240);
static_assert(offsetof(tagSPEEDPARA, fCompensation1) == 248);
static_assert(offsetof(tagSPEEDPARA, fCompensation2) == 252);
static_assert(offsetof(tagSPEEDPARA, nCompensation3) == 256);
static_assert(offsetof(tagSPEEDPARA, fFinalAcc) == 260);
static_assert(offsetof(tagSPEEDPARA, fAccLength) == 264);
static_assert(offsetof(tagSPEEDPARA, nArcRadius) == 268);
static_assert(offsetof(tagSPEEDPARA, nArcSpeedTable) == 288);
static_assert(offsetof(tagSPEEDPARA, reserved308) == 308);
