// The text records that the design view, its text set and the text tool bars hand to one another: the
// font of a text (FONTSTRUCT) and the layout and attributes of a text block (EDITINFO).
//
// Both are plain records of fixed size. The fields below are the ones the tool bars fill and read; the
// reserved bytes belong to the text set, which names them without moving any field that is named here.
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdint>

// Group word of a font taken from the system's installed fonts.
inline constexpr int32_t FONT_GROUP_SYSTEM = 0;
// Group word of a font of the program's own outline font files.
inline constexpr int32_t FONT_GROUP_USER = 4;
inline constexpr int FONT_NAME_SIZE = 32;

struct FONTSTRUCT {
    char szFontName[FONT_NAME_SIZE]; // face name or display name, code page 936, zero-terminated, offset 0
    int32_t nGroup;                  // FONT_GROUP_SYSTEM, a system group index, or FONT_GROUP_USER, offset 32
    uint8_t reserved36[4];           // offset 36
    int32_t nCharSet;                // Windows character set number, offset 40
    uint8_t reserved44[20];          // offset 44
};
static_assert(sizeof(FONTSTRUCT) == 64);
static_assert(offsetof(FONTSTRUCT, nGroup) == 32);
static_assert(offsetof(FONTSTRUCT, nCharSet) == 40);

// Arrangement bits of EDITINFO::nArrange.
inline constexpr int32_t TEXT_ARRANGE_VERTICAL = 1;
inline constexpr int32_t TEXT_ARRANGE_REVERSED = 2; // the writing direction flag is cleared
inline constexpr int32_t TEXT_ARRANGE_CURVE = 16;

struct EDITINFO {
    double dCharWidth;       // character width, mm, offset 0
    double dCharHeight;      // character height (the font's em), mm, offset 8
    int32_t nLineAlign;      // line alignment code 0, 1, 2 or 4, offset 16
    int32_t nArrange;        // TEXT_ARRANGE_* bits, offset 20
    int32_t nBlockAlign;     // block alignment code 0, 1, 2 or 4, offset 24
    int32_t nAdvDrct;        // the text set's advance direction (0 to 3 as the arrangement bits, 8 arc, 16
                             // along a graphic), offset 28
    double dSlant;           // radians, 0 for none, offset 32
    int32_t nAbsSize;        // 1 when the size is absolute, offset 40
    uint8_t reserved44[12];  // offset 44
    double dLineSpace;       // factor of the character height, offset 56
    double dWordSpace;       // factor of the character width, offset 64
    double dFrame[4];        // the block's own turn, skew and mirror: the matrix's linear part (m00, m01,
                             // m10, m11 of CMatric) applied about the block's anchor after layout; all four
                             // 0 for none, offset 72
    uint8_t reserved104[44]; // offset 104
    int32_t nLetterCase;     // 0 as typed, 1 and 2 the two case conversions, offset 148
    double dBaseLine;        // baseline shift, factor of the character height, offset 152
    uint8_t reserved160[8];  // offset 160
    double dBorder;          // border width factor, 0 for none, offset 168
    int32_t nCurveReversed;  // along a curve: 1 when written against the curve, offset 176
    int32_t nCurvePlace;     // along a curve: placement 0 to 2, offset 180
    int32_t nCurveSide;      // along a curve: side 0 or 1, offset 184
    uint8_t reserved188[68]; // offset 188
};
static_assert(sizeof(EDITINFO) == 256);
static_assert(offsetof(EDITINFO, dCharWidth) == 0 && offsetof(EDITINFO, dCharHeight) == 8 &&
              offsetof(EDITINFO, nAdvDrct) == 28 && offsetof(EDITINFO, nAbsSize) == 40);
static_assert(offsetof(EDITINFO, nLineAlign) == 16 && offsetof(EDITINFO, nArrange) == 20 &&
              offsetof(EDITINFO, nBlockAlign) == 24 && offsetof(EDITINFO, dSlant) == 32 &&
              offsetof(EDITINFO, dLineSpace) == 56 && offsetof(EDITINFO, dWordSpace) == 64 &&
              offsetof(EDITINFO, dFrame) == 72 &&
              offsetof(EDITINFO, nLetterCase) == 148 && offsetof(EDITINFO, dBaseLine) == 152 &&
              offsetof(EDITINFO, dBorder) == 168 && offsetof(EDITINFO, nCurveReversed) == 176 &&
              offsetof(EDITINFO, nCurvePlace) == 180 && offsetof(EDITINFO, nCurveSide) == 184);
