// The option blocks of the system parameter file: what the host's options sheet edits and what the
// document, views and tools of the design half read. Little-endian, 32-bit fields. The unit records of
// blocks 8 and 33 are in lengthunit.h, the element colours of block 15 are tagCOLORSET.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int SYSPARA_BASE_BLOCK = 10;
inline constexpr int SYSPARA_DEFSIZE_BLOCK = 11;
inline constexpr int SYSPARA_DEFSIZE2_BLOCK = 12;
inline constexpr int SYSPARA_GRID_BLOCK = 13;
inline constexpr int SYSPARA_DISPLAY_BLOCK = 14;
inline constexpr int SYSPARA_COLORSET_BLOCK = 15;
inline constexpr int SYSPARA_PALETTE_BLOCK = 16;
inline constexpr int SYSPARA_MATERIAL_SIZE_BLOCK = 19;
inline constexpr int SYSPARA_CUTOUT_BLOCK = 20;

// Block 10, 16 bytes.
struct tagBASESET {
    int32_t nUndoDepth; // offset 0: 1 to 128
    int32_t nAutoSave;  // offset 4: 0 or more
    int32_t nLanguage;  // offset 8: 0, 1 or 2, the language folder
    int32_t bCheck1204; // offset 12
};
static_assert(sizeof(tagBASESET) == 16 && offsetof(tagBASESET, nLanguage) == 8 &&
              offsetof(tagBASESET, bCheck1204) == 12);
inline constexpr int UNDO_DEPTH_MIN = 1;
inline constexpr int UNDO_DEPTH_MAX = 128;

// Block 11, seven default sizes in mm (value i at offset 4 x i).
struct tagDEFSIZE {
    float fSize[7];
};
static_assert(sizeof(tagDEFSIZE) == 28);

// Block 12, three values in mm.
struct tagDEFSIZE2 {
    float fSize[3];
};
static_assert(sizeof(tagDEFSIZE2) == 12);

// Block 13, 32 bytes.
struct tagGRIDSET {
    float fValue[6];    // offset 0: mm, value i at offset 4 x i
    int32_t bCheck1022; // offset 24
    int32_t bCheck1021; // offset 28
};
static_assert(sizeof(tagGRIDSET) == 32 && offsetof(tagGRIDSET, bCheck1022) == 24 &&
              offsetof(tagGRIDSET, bCheck1021) == 28);

// Block 14, 28 bytes.
struct tagDISPLAYSET {
    int32_t bSwitch[4];    // offset 0: checks 1205 to 1208
    float fLength;         // offset 16: mm
    int32_t nSnapDistance; // offset 20: pixels, 1 or more
    int32_t nRadio;        // offset 24: radio group 1334
};
static_assert(sizeof(tagDISPLAYSET) == 28 && offsetof(tagDISPLAYSET, fLength) == 16 &&
              offsetof(tagDISPLAYSET, nSnapDistance) == 20 && offsetof(tagDISPLAYSET, nRadio) == 24);
// What the views and the display page hold while block 14 cannot be read.
inline constexpr float DISPLAY_DEFAULT_KEY_MOVE = 0.2f; // mm
inline constexpr int DISPLAY_DEFAULT_SNAP_DISTANCE = 8; // pixels

// Block 16, the palette of the colour page: 16 COLORREF values.
inline constexpr int OPTION_PALETTE_SIZE = 16;
struct tagOPTIONPALETTE {
    uint32_t crColor[OPTION_PALETTE_SIZE]; // colour i at offset 4 x i
};
static_assert(sizeof(tagOPTIONPALETTE) == 64);

// Block 19: 64 material sizes.
inline constexpr int MATERIAL_SIZE_COUNT = 64;
struct tagMATERIALSIZE {
    char szName[16]; // offset 0: zero-terminated
    int32_t nWidth;  // offset 16: mm
    int32_t nHeight; // offset 20: mm
    int32_t bUsed;   // offset 24: non-zero = listed
};
static_assert(sizeof(tagMATERIALSIZE) == 28 && offsetof(tagMATERIALSIZE, nWidth) == 16 &&
              offsetof(tagMATERIALSIZE, bUsed) == 24);
struct tagMATERIALSIZELIST {
    tagMATERIALSIZE entry[MATERIAL_SIZE_COUNT];
};
static_assert(sizeof(tagMATERIALSIZELIST) == 1792);
