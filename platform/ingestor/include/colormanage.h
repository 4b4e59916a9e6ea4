// The design colours: the element colour set (system parameter block 15) and the design palette
// (block 17). These two records are the one definition of both blocks.
#pragma once

#include "ingestor_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Entries of the colour set, counted as 32-bit words from 0.
inline constexpr int COLORSET_ENTRIES = 14;
inline constexpr int COLORSET_FIRST = 0;       // first drawing colour
inline constexpr int COLORSET_BACKGROUND = 7;  // view background
inline constexpr int COLORSET_CURSOR = 9;      // cursor mark
inline constexpr int COLORSET_PAGE = 10;       // page outline
inline constexpr int COLORSET_MARGIN = 11;     // margin outline
inline constexpr int COLORSET_GRID = 12;       // grid dots
inline constexpr int COLORSET_GUIDE = 13;      // guide lines

// Block 15, 56 bytes.
struct tagCOLORSET {
    COLORREF crColor[COLORSET_ENTRIES]; // entry i at offset 4 x i
};
static_assert(sizeof(tagCOLORSET) == 56);

inline constexpr int DESIGN_PALETTE_MAX = 256;

// Block 17, 1032 bytes.
struct tagDesignPalette {
    int32_t nColorNum;                      // colours in use, 0 .. 256, offset 0
    int32_t nCurrIndex;                     // current colour index, offset 4
    COLORREF crColor[DESIGN_PALETTE_MAX];   // colour i at offset 8 + 4 x i
};
static_assert(sizeof(tagDesignPalette) == 1032);
static_assert(offsetof(tagDesignPalette, nCurrIndex) == 4);
static_assert(offsetof(tagDesignPalette, crColor) == 8);

class INGESTOR_API CColorManage {
public:
    // Reads both blocks from the system parameter file (ReadColorPara).
    CColorManage();
    // Takes both records as given (a count outside 0 .. 256 is brought inside).
    CColorManage(const tagCOLORSET& colorSet, const tagDesignPalette& palette);

    // Reads blocks 15 and 17 again; a block that cannot be read gets the defaults. TRUE when both were read.
    BOOL ReadColorPara();

    tagCOLORSET* GetColorSetPtr() { return &m_colorSet; }
    tagDesignPalette* GetDesignPalette() { return &m_palette; }
    // Colours in the palette, 0 .. 256.
    int GetRGBColorNumbers() const;
    // The colour of a palette index, as an RGB value for drawing (the high byte cleared). An index outside
    // the palette gives the first colour, black when the palette is empty. This layer's devices show every
    // RGB value, so the device context (may be null) does not change the result.
    COLORREF GetRGBColor(CDC* dc, int index) const;
    // The colour of a palette index exactly as stored, by the same index rule.
    COLORREF GetSrcRGBColor(CDC* dc, int index) const;
    // The selection colour: the colour of the palette's current index.
    COLORREF GetSlctColor() const;

    static void GetDefaultColorSet(tagCOLORSET& colorSet);
    static void GetDefaultPalette(tagDesignPalette& palette);

private:
    tagCOLORSET m_colorSet;
    tagDesignPalette m_palette;
};
