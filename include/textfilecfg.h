// Settings of machine-tool text output: one 552-byte record of the output type file "outfiletype.cfg",
// kept by the path manager and copied into every router path before a text job. Little-endian; the bytes
// not named here belong to the output settings page (record name and further settings) and are carried
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// Dialects (tagTEXTFILECFGTYPE::nType); any other value writes nothing.
inline constexpr int32_t TEXTFILE_GCODE = 0;
inline constexpr int32_t TEXTFILE_HPGL_3D = 1; // PU/PD with three coordinates
inline constexpr int32_t TEXTFILE_HPGL_2D = 2; // PU/PD with two coordinates

inline constexpr int TEXTFILE_START_BYTES = 128;
inline constexpr int TEXTFILE_END_BYTES = 396;
inline constexpr double MM_PER_INCH = 25.4;

struct tagTEXTFILECFGTYPE {
    int32_t nType;                      // dialect, offset 0
    uint8_t reserved4[8];               // offset 4
    int32_t nZReverse;                  // 1 = z written with the opposite sign, offset 12
    int32_t nInch;                      // 1 = G-code coordinates in inches, offset 16
    int32_t nHPGLUnits;                 // HPGL plotter units per inch, offset 20
    char szStart[TEXTFILE_START_BYTES]; // zero-terminated start text, with escapes, offset 24
    char szEnd[TEXTFILE_END_BYTES];     // zero-terminated end text, with escapes, offset 152
    int32_t nDecimals;                  // decimal places of G-code coordinates, offset 548
};
static_assert(sizeof(tagTEXTFILECFGTYPE) == 552);
static_assert(offsetof(tagTEXTFILECFGTYPE, nZReverse) == 12 && offsetof(tagTEXTFILECFGTYPE, nInch) == 16);
static_assert(offsetof(tagTEXTFILECFGTYPE, nHPGLUnits) == 20 && offsetof(tagTEXTFILECFGTYPE, szStart) == 24);
static_assert(offsetof(tagTEXTFILECFGTYPE, szEnd) == 152 && offsetof(tagTEXTFILECFGTYPE, nDecimals) == 548);
