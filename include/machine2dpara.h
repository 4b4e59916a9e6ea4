// The two data blocks of a two-dimensional machine (kind 1) in the device list: the 224-byte machine
// record of the machine pages and the 16-byte serial line record. Both are file formats, stored byte for
// byte as data blocks 1 and 2 of the machine's entry; bytes not named here are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int MACHINE2D_MANUFACTURER_LEN = 32;
inline constexpr int MACHINE2D_DEVICENAME_LEN = 48;

// Widths of the stored command words (each zero-terminated within its field).
inline constexpr int MACHINE2D_WORD6_LEN = 6;
inline constexpr int MACHINE2D_WORD5_LEN = 5;
inline constexpr int MACHINE2D_TEXT_LEN = 26;
inline constexpr int MACHINE2D_LASTWORD_LEN = 38;

struct tagMACHINE2DPARA {
    uint8_t reserved0[4];                            // offset 0
    char szManufacturer[MACHINE2D_MANUFACTURER_LEN]; // zero-terminated when shorter, offset 4
    char szDeviceName[MACHINE2D_DEVICENAME_LEN];     // zero-terminated when shorter, offset 36
    // settings84 is the whole settings area from offset 84 on, as one byte run.
    union {
        uint8_t settings84[140]; // offset 84
        struct {
            uint32_t nCount2;                     // second count, offset 84
            uint32_t nCount1;                     // first count, offset 88
            int32_t nSize2;                       // second dimension, whole mm, offset 92
            int32_t nSize1;                       // first dimension, whole mm, offset 96
            int32_t nOrientation;                 // coordinate orientation code 1 to 10, offset 100
            uint8_t reserved104[8];               // offset 104
            float fCompensation2;                 // mm, positive when in use, offset 112
            float fCompensation1;                 // mm, positive when in use, offset 116
            char szWord1[MACHINE2D_WORD6_LEN];    // command word (page control 1266), offset 120
            char szWord2[MACHINE2D_WORD6_LEN];    // command word (1267), offset 126
            char szWord3[MACHINE2D_WORD6_LEN];    // command word (1268), offset 132
            char szWord4[MACHINE2D_WORD6_LEN];    // command word (1269), offset 138
            char szText[MACHINE2D_TEXT_LEN];      // command text (1265), offset 144
            char szWord5[MACHINE2D_WORD5_LEN];    // command word (1270), offset 170
            char szWord6[MACHINE2D_WORD5_LEN];    // command word (1271), offset 175
            char szWord7[MACHINE2D_WORD6_LEN];    // command word (1272), offset 180
            char szWord8[MACHINE2D_LASTWORD_LEN]; // command word (1273) to the record's end, offset 186
        };
    };
};
static_assert(sizeof(tagMACHINE2DPARA) == 224);
static_assert(offsetof(tagMACHINE2DPARA, szManufacturer) == 4);
static_assert(offsetof(tagMACHINE2DPARA, szDeviceName) == 36);
static_assert(offsetof(tagMACHINE2DPARA, nCount2) == 84 && offsetof(tagMACHINE2DPARA, nSize1) == 96);
static_assert(offsetof(tagMACHINE2DPARA, nOrientation) == 100);
static_assert(offsetof(tagMACHINE2DPARA, fCompensation2) == 112 &&
              offsetof(tagMACHINE2DPARA, fCompensation1) == 116);
static_assert(offsetof(tagMACHINE2DPARA, szWord1) == 120 && offsetof(tagMACHINE2DPARA, szText) == 144);
static_assert(offsetof(tagMACHINE2DPARA, szWord5) == 170 && offsetof(tagMACHINE2DPARA, szWord7) == 180);
static_assert(offsetof(tagMACHINE2DPARA, szWord8) == 186);

// Option bits of tagCOMMPARA::bOptions.
inline constexpr uint8_t COMM_OPTION_1 = 0x01; // page check 1260
inline constexpr uint8_t COMM_OPTION_2 = 0x02; // page check 1264
inline constexpr uint8_t COMM_OPTION_3 = 0x04; // page check 1263

// The bytes stay reachable as a whole (bytes) beside the named fields.
union tagCOMMPARA {
    uint8_t bytes[16]; // offset 0
    struct {
        uint8_t bPort;        // the chosen port's item number in the device bar, offset 0
        uint8_t bDataBits;    // 5 to 8, offset 1
        uint8_t bOptions;     // COMM_OPTION_* bits, offset 2
        uint8_t bParity;      // 0 none, 1 odd, 2 even, 3 mark, 4 space, offset 3
        uint8_t bStopBits;    // stop-bit code, offset 4
        uint8_t reserved5;    // offset 5
        uint16_t wBaud;       // baud rate, offset 6
        uint8_t reserved8[8]; // offset 8
    };
};
static_assert(sizeof(tagCOMMPARA) == 16);
static_assert(offsetof(tagCOMMPARA, bParity) == 3 && offsetof(tagCOMMPARA, wBaud) == 6);
