// Enumeration of the installed font families (EnumFontFamiliesEx), over fontconfig. Each family is
// reported once for every Windows character set its coverage gives: a set counts as covered when the
// font holds the characters that set is made for (probe characters per set, in fontenum.cpp). The face
// name is the family's Chinese name where fontconfig knows one (the names a code page 936 system shows),
// else its first name, in code page 936 and cut to LF_FACESIZE - 1 bytes.
#pragma once

#include "winport/font.h"

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define HANGUL_CHARSET 129
#define SHIFTJIS_CHARSET 128
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238

struct ENUMLOGFONTEX {
    LOGFONT elfLogFont;   // offset 0
    BYTE elfFullName[64]; // offset 60
    BYTE elfStyle[32];    // offset 124
    BYTE elfScript[32];   // offset 156
};
static_assert(sizeof(ENUMLOGFONTEX) == 188);

struct NEWTEXTMETRIC : TEXTMETRIC {
    DWORD ntmFlags;     // offset 56
    UINT ntmSizeEM;     // design units per em, offset 60
    UINT ntmCellHeight; // offset 64
    UINT ntmAvgWidth;   // offset 68
};
struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};
struct NEWTEXTMETRICEX {
    NEWTEXTMETRIC ntmTm;
    FONTSIGNATURE ntmFontSig;
};

// Called once per family and character set; a return of 0 ends the enumeration.
typedef int(CALLBACK* FONTENUMPROC)(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD FontType,
                                    LPARAM lParam);

// lf->lfCharSet DEFAULT_CHARSET: every character set, else only that one; lf->lfFaceName empty: every
// family, else that family alone (matched against all its names, case-insensitively). The LOGFONT is
// the elfLogFont of an ENUMLOGFONTEX and the TEXTMETRIC the ntmTm of a NEWTEXTMETRICEX, metrics of a
// 16-pixel em. Returns the last callback's result (1 when nothing was reported).
WINPORT_API int EnumFontFamiliesEx(HDC hdc, LPLOGFONT lf, FONTENUMPROC proc, LPARAM lParam, DWORD flags);
