/*
 * Holds a colour set and a pen palette and answers colour queries by index. The default
 * constructor loads both from the system parameter file, while the other takes them from the
 * caller. Either way the palette count is clamped before any query, and the queries rely on that
 * count to choose a valid entry.
 */
#include "colormanage.h"

#include "syspara.h"

#include <algorithm>
#include <cstring>

namespace {

void ClampCount(tagDesignPalette& palette) {
    palette.nColorNum = std::clamp(palette.nColorNum, 0, DESIGN_PALETTE_MAX);
}

} // namespace

CColorManage::CColorManage() { ReadColorPara(); }

CColorManage::CColorManage(const tagCOLORSET& colorSet, const tagDesignPalette& palette)
    : m_colorSet(colorSet), m_palette(palette) {
    ClampCount(m_palette);
}

// Each block falls back to its defaults separately, so one unreadable block does not discard the
// other. The result is true only when both were read, but both members are filled either way.
BOOL CColorManage::ReadColorPara() {
    CString path;
    GetSystemParaFileName(path);
    const BOOL setRead = ReadSystemPara(path, 15, &m_colorSet);
    if (!setRead)
        GetDefaultColorSet(m_colorSet);
    const BOOL paletteRead = ReadSystemPara(path, 17, &m_palette);
    if (!paletteRead)
        GetDefaultPalette(m_palette);
    // Must follow the read, since a count from the file can be negative or too large.
    ClampCount(m_palette);
    return setRead && paletteRead;
}

int CColorManage::GetRGBColorNumbers() const { return std::clamp(m_palette.nColorNum, 0, DESIGN_PALETTE_MAX); }

COLORREF CColorManage::GetSrcRGBColor(CDC*, int index) const {
    const int count = GetRGBColorNumbers();
    if (count == 0)
        return RGB(0, 0, 0);
    // An index outside the count falls back to entry 0: with 8 colours, both -1 and 8 give entry
    // 0.
    return m_palette.crColor[index >= 0 && index < count ? index : 0];
}

// Clears the top byte and keeps the three colour bytes, so 0x010000FF becomes 0x000000FF.
COLORREF CColorManage::GetRGBColor(CDC* dc, int index) const { return GetSrcRGBColor(dc, index) & 0x00FFFFFFu; }

// nCurrIndex is not clamped on loading; the fallback to entry 0 covers a bad one.
COLORREF CColorManage::GetSlctColor() const { return GetRGBColor(nullptr, m_palette.nCurrIndex); }

void CColorManage::GetDefaultColorSet(tagCOLORSET& colorSet) {
    static constexpr COLORREF DEFAULTS[COLORSET_ENTRIES] = {
        RGB(0, 0, 0),       // 0 first drawing colour
        RGB(0, 0, 255),     // 1
        RGB(255, 0, 0),     // 2 closed contours, one direction
        RGB(0, 160, 0),     // 3 closed contours, the other direction
        RGB(255, 0, 255),   // 4
        RGB(0, 0, 255),     // 5 open contours and marks
        RGB(255, 255, 255), // 6 background of sweep pictures
        RGB(255, 255, 255), // 7 view background
        RGB(128, 128, 128), // 8
        RGB(255, 0, 0),     // 9 cursor mark
        RGB(0, 0, 0),       // 10 page outline
        RGB(128, 128, 128), // 11 margin outline
        RGB(192, 192, 192), // 12 grid
        RGB(0, 128, 255),   // 13 guide lines
    };
    memcpy(colorSet.crColor, DEFAULTS, sizeof DEFAULTS);
}

void CColorManage::GetDefaultPalette(tagDesignPalette& palette) {
    static constexpr COLORREF DEFAULTS[] = {
        RGB(0, 0, 0),   RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),
        RGB(255, 160, 0), RGB(255, 0, 255), RGB(0, 160, 160), RGB(128, 128, 128),
    };
    // Zeroes the entries past the defaults, which the copy below does not reach.
    memset(&palette, 0, sizeof palette);
    palette.nColorNum = (int32_t)(sizeof DEFAULTS / sizeof DEFAULTS[0]);
    palette.nCurrIndex = 0;
    memcpy(palette.crColor, DEFAULTS, sizeof DEFAULTS);
}
