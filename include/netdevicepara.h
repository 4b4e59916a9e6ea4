// Parameter records of a network controller: the device record, the speed profile (used twice), the
// sweep acceleration table (or, on slotting machines, the slotting settings) and the 272-byte settings
// record that holds the four blocks back to back, as the controller, the .nst files and the station's
// configuration entries keep them.
//
// Little-endian, natural alignment without hidden padding; reserved bytes are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// One axis of the network device record (8 bytes). Pulses per millimetre = pulses x 10000 / lead.
struct tagNETAXISPARA {
    int32_t nLead;    // travel per motor revolution, 0.0001 mm, offset 0
    uint16_t wPulses; // pulses per motor revolution, offset 4
    uint16_t wTravel; // axis length, whole mm, offset 6
};
static_assert(sizeof(tagNETAXISPARA) == 8);
static_assert(offsetof(tagNETAXISPARA, wPulses) == 4 && offsetof(tagNETAXISPARA, wTravel) == 6);

struct tagNETDEVICEPARA {
    char szMachineName[16];  // at most 15 characters and a terminating zero, offset 0
    char szManufacturer[16]; // at most 15 characters and a terminating zero, offset 16
    tagNETAXISPARA axis[3];  // X, Y, Z, offsets 32, 40, 48
    int32_t nRotaryValue;    // rotary axis value in thousandths (lead of the axis it replaces), offset 56
    uint16_t wRotaryPulses;  // rotary axis pulses per revolution, offset 60
    uint16_t wRotaryGear;    // rotary axis gear ratio x 100, offset 62
    uint16_t wSettings[4];   // offset 64
    uint8_t reserved72[24];  // offset 72
    uint32_t nInputLevels;   // bit n set: input n is active low, offset 96
    uint32_t nInputMask;     // bit n set: input n is used, offset 100
    uint16_t wMotorBits;     // pulse edge and direction levels, offset 104
    uint8_t reserved106[6];  // the first 16-bit value belongs to the laser sweep page, offset 106
    int16_t nOriginPos;      // 0 bottom left, 1 bottom right, 2 top left, 3 top right, offset 112
    int16_t nPowerOnHome;    // 0 home at power-on, 1 do not, 2 ask, offset 114
    int16_t nOriginSpeed;    // whole mm/s, offset 116
    uint8_t reserved118[14]; // offset 118
    int16_t nLimitBack[3];   // X, Y, Z limit back-off distances, whole mm, offset 132
    uint8_t reserved138[10]; // offset 138
};
static_assert(sizeof(tagNETDEVICEPARA) == 148);
static_assert(offsetof(tagNETDEVICEPARA, szManufacturer) == 16);
static_assert(offsetof(tagNETDEVICEPARA, axis) == 32);
static_assert(offsetof(tagNETDEVICEPARA, nRotaryValue) == 56);
static_assert(offsetof(tagNETDEVICEPARA, wRotaryPulses) == 60);
static_assert(offsetof(tagNETDEVICEPARA, wRotaryGear) == 62);
static_assert(offsetof(tagNETDEVICEPARA, nInputLevels) == 96);
static_assert(offsetof(tagNETDEVICEPARA, nInputMask) == 100);
static_assert(offsetof(tagNETDEVICEPARA, wMotorBits) == 104);
static_assert(offsetof(tagNETDEVICEPARA, nOriginPos) == 112);
static_assert(offsetof(tagNETDEVICEPARA, nLimitBack) == 132);
static_assert(offsetof(tagNETDEVICEPARA, wSettings) == 64 && offsetof(tagNETDEVICEPARA, reserved72) == 72);
static_assert(offsetof(tagNETDEVICEPARA, reserved106) == 106 &&
              offsetof(tagNETDEVICEPARA, reserved118) == 118);
static_assert(offsetof(tagNETDEVICEPARA, nPowerOnHome) == 114 &&
              offsetof(tagNETDEVICEPARA, nOriginSpeed) == 116);
static_assert(offsetof(tagNETDEVICEPARA, reserved138) == 138);

// Inputs of nInputLevels and nInputMask, by bit number. A used input (mask bit set) is active high with
// its level bit 0 and active low with it 1; an ignored input has both bits 0. Bits from NET_INPUT_COUNT
// up are written as zero.
enum NET_INPUT_BIT : int {
    NET_INPUT_X_MINUS = 0,
    NET_INPUT_X_PLUS = 1,
    NET_INPUT_Y_MINUS = 2,
    NET_INPUT_Y_PLUS = 3,
    NET_INPUT_Z_MINUS = 4,
    NET_INPUT_Z_PLUS = 5,
    NET_INPUT_R = 6,
    NET_INPUT_TO_ORIGIN = 7, // the input that moves the tool to the origin
    NET_INPUT_PROTECTION = 8,
    NET_INPUT_FOOTPLATE = 9,
    NET_INPUT_COUNT = 10
};

// Bits of wMotorBits; bits 5 to 15 are written as zero.
constexpr uint16_t NET_MOTOR_PULSE_HIGH_TO_LOW = 0x0001; // pulse edge; clear: low to high
// The direction level that turns an axis clockwise is low when its bit is set (axis 0 X, 1 Y, 2 Z, 3 R).
constexpr uint16_t NetMotorDirLowBit(int axis) {
    return uint16_t(0x0002u << axis);
}

// nOriginPos: the corner of the origin.
enum NET_ORIGIN_POS : int16_t {
    NET_ORIGIN_BOTTOM_LEFT = 0,
    NET_ORIGIN_BOTTOM_RIGHT = 1,
    NET_ORIGIN_TOP_LEFT = 2,
    NET_ORIGIN_TOP_RIGHT = 3
};
// nPowerOnHome: what the controller does about the origin when it is switched on.
enum NET_POWER_ON_HOME : int16_t { NET_POWER_ON_GO_HOME = 0, NET_POWER_ON_STAY = 1, NET_POWER_ON_ASK = 2 };

// A network speed profile: sixteen signed 16-bit values.
struct tagNETSPEEDPARA {
    int16_t nTopSpeed;     // maximum speed, mm/s, offset 0
    int16_t nStartSpeed;   // minimum (start) speed, mm/s, offset 2
    int16_t nAcc;          // line acceleration, mm/s^2, offset 4
    int16_t nCornerAcc;    // curve acceleration: first step of the last ramp phase, mm/s^2; also the
                           // corner factor in hundredths, offset 6
    int16_t nRampShare;    // load (inertia) factor: ramp share in percent of half the top speed, offset 8
    int16_t nRefRadius;    // reference circle radius, mm, offset 10
    int16_t nRefSpeed;     // speed on the reference circle, mm/s, offset 12
    int16_t nZSpeed;       // highest Z speed, mm/s, offset 14
    int16_t nWorkSpeed;    // cutting speed, mm/s, offset 16
    int16_t nPlungeSpeed;  // mm/s, offset 18
    int16_t nJumpSpeed;    // travel speed, mm/s, offset 20
    int16_t nZAcc;         // Z acceleration; corner factor (hundredths) of turns that change the Z share
                           // in one plane, offset 22
    int16_t nComplexAcc;   // three-axis acceleration; corner factor (hundredths) of other Z turns, offset 24
    int16_t nSweepRampLen; // stable factor: the sweep ramp length of the start writers, offset 26
    int16_t reserved28[2]; // offset 28
};
static_assert(sizeof(tagNETSPEEDPARA) == 32);
static_assert(offsetof(tagNETSPEEDPARA, nCornerAcc) == 6);
static_assert(offsetof(tagNETSPEEDPARA, nRampShare) == 8);
static_assert(offsetof(tagNETSPEEDPARA, nRefRadius) == 10);
static_assert(offsetof(tagNETSPEEDPARA, nZSpeed) == 14);
static_assert(offsetof(tagNETSPEEDPARA, nWorkSpeed) == 16);
static_assert(offsetof(tagNETSPEEDPARA, nPlungeSpeed) == 18);
static_assert(offsetof(tagNETSPEEDPARA, nJumpSpeed) == 20);
static_assert(offsetof(tagNETSPEEDPARA, nZAcc) == 22);
static_assert(offsetof(tagNETSPEEDPARA, nComplexAcc) == 24);
static_assert(offsetof(tagNETSPEEDPARA, nSweepRampLen) == 26);
static_assert(offsetof(tagNETSPEEDPARA, reserved28) == 28);

constexpr int NET_SWEEP_LEVELS = 5;

// The laser sweep acceleration table: six rows of five levels; a level with scan speed 0 is empty.
struct tagNETSWEEPACCPARA {
    int16_t nSpeed[NET_SWEEP_LEVELS];    // scan speed, mm/s, offset 0
    int16_t nDistance[NET_SWEEP_LEVELS]; // acceleration distance, whole mm, offset 10
    int16_t nBacklash[NET_SWEEP_LEVELS]; // reverse gap, 0.01 mm, offset 20
    int16_t nYSpeed[NET_SWEEP_LEVELS];   // Y-axis speed, mm/s, offset 30
    int16_t nLaserOn[NET_SWEEP_LEVELS];  // early laser-on time, 0.01 ms, offset 40
    int16_t nLaserOff[NET_SWEEP_LEVELS]; // delayed laser-off time, 0.01 ms, offset 50
};
static_assert(sizeof(tagNETSWEEPACCPARA) == 60);
static_assert(offsetof(tagNETSWEEPACCPARA, nDistance) == 10);
static_assert(offsetof(tagNETSWEEPACCPARA, nBacklash) == 20 && offsetof(tagNETSWEEPACCPARA, nYSpeed) == 30);
static_assert(offsetof(tagNETSWEEPACCPARA, nLaserOn) == 40);
static_assert(offsetof(tagNETSWEEPACCPARA, nLaserOff) == 50);

// Slotting-machine settings: the first 24 bytes of the 60-byte block.
struct tagNETSLOTPARA {
    uint16_t wMode;   // offset 0
    uint16_t wValue1; // offset 2
    uint16_t wValue2; // offset 4
    uint16_t wValue3; // offset 6
    int32_t nGap;     // hundredths of a millimetre, offset 8
    int32_t nCutOff;  // cut-off offset, hundredths of a millimetre, offset 12
    int32_t nValue4;  // hundredths, offset 16
    uint32_t nCheck;  // 0 or 1, offset 20
};
static_assert(sizeof(tagNETSLOTPARA) == 24);
static_assert(offsetof(tagNETSLOTPARA, nGap) == 8 && offsetof(tagNETSLOTPARA, nCutOff) == 12);

// The controller's settings record: body of .nst files and of the settings command.
struct tagNETDEVICESETTINGS {
    tagNETDEVICEPARA devPara;   // offset 0
    tagNETSPEEDPARA speedPara;  // first (cutting) profile, offset 148
    tagNETSPEEDPARA speedPara2; // second (sweep) profile, offset 180
    union {                     // offset 212
        tagNETSWEEPACCPARA sweepAccPara;
        tagNETSLOTPARA slotPara;
    };
};
static_assert(sizeof(tagNETDEVICESETTINGS) == 272);
static_assert(offsetof(tagNETDEVICESETTINGS, speedPara) == 148);
static_assert(offsetof(tagNETDEVICESETTINGS, speedPara2) == 180);
static_assert(offsetof(tagNETDEVICESETTINGS, sweepAccPara) == 212);

// The station's entry of one controller's settings: a 12-byte head, then the settings record. The list
// link of the head is a 32-bit placeholder; the list itself lives outside the record.
struct CNC_CONFIG_ENTRY {
    uint32_t nNext;                // list link placeholder, offset 0
    uint32_t nXID;                 // controller identifier, offset 4
    uint32_t dwReceived;           // tick count when the entry was last written, offset 8
    tagNETDEVICESETTINGS settings; // offset 12
};
static_assert(sizeof(CNC_CONFIG_ENTRY) == 284);
static_assert(offsetof(CNC_CONFIG_ENTRY, settings) == 12);
static_assert(offsetof(CNC_CONFIG_ENTRY, settings) + offsetof(tagNETDEVICESETTINGS, speedPara) == 160);
static_assert(offsetof(CNC_CONFIG_ENTRY, settings) + offsetof(tagNETDEVICESETTINGS, speedPara2) == 192);
static_assert(offsetof(CNC_CONFIG_ENTRY, settings) + offsetof(tagNETDEVICESETTINGS, sweepAccPara) == 224);
