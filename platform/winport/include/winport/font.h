// Fonts: the logical font record, text metrics and CFont. A logical font is matched to an installed
// font by fontconfig when it is first used; glyphs, advances and metrics then come from FreeType.
// Face names and text are code page 936 bytes.
#pragma once

#include "winport/gdiobj.h"

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

struct LOGFONT {
    LONG lfHeight;                // logical units: < 0 character height, > 0 cell height, 0 default, offset 0
    LONG lfWidth;                 // average width, 0 = matching the height, offset 4
    LONG lfEscapement;            // tenths of a degree, offset 8
    LONG lfOrientation;           // offset 12
    LONG lfWeight;                // FW_*, offset 16
    BYTE lfItalic;                // offset 20
    BYTE lfUnderline;             // offset 21
    BYTE lfStrikeOut;             // offset 22
    BYTE lfCharSet;               // offset 23
    BYTE lfOutPrecision;          // offset 24
    BYTE lfClipPrecision;         // offset 25
    BYTE lfQuality;               // offset 26
    BYTE lfPitchAndFamily;        // offset 27
    CHAR lfFaceName[LF_FACESIZE]; // code page 936, zero-terminated, offset 28
};
static_assert(sizeof(LOGFONT) == 60 && offsetof(LOGFONT, lfCharSet) == 23 &&
              offsetof(LOGFONT, lfFaceName) == 28);
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;
typedef const LOGFONT* LPCLOGFONT;

struct TEXTMETRIC {
    LONG tmHeight;           // ascent + descent, logical units, offset 0
    LONG tmAscent;           // offset 4
    LONG tmDescent;          // offset 8
    LONG tmInternalLeading;  // offset 12
    LONG tmExternalLeading;  // offset 16
    LONG tmAveCharWidth;     // offset 20
    LONG tmMaxCharWidth;     // offset 24
    LONG tmWeight;           // offset 28
    LONG tmOverhang;         // offset 32
    LONG tmDigitizedAspectX; // offset 36
    LONG tmDigitizedAspectY; // offset 40
    BYTE tmFirstChar;        // offset 44
    BYTE tmLastChar;         // offset 45
    BYTE tmDefaultChar;      // offset 46
    BYTE tmBreakChar;        // offset 47
    BYTE tmItalic;           // offset 48
    BYTE tmUnderlined;       // offset 49
    BYTE tmStruckOut;        // offset 50
    BYTE tmPitchAndFamily;   // TMPF_* flags with the family, offset 51
    BYTE tmCharSet;          // offset 52
};
static_assert(sizeof(TEXTMETRIC) == 56 && offsetof(TEXTMETRIC, tmFirstChar) == 44);
typedef TEXTMETRIC TEXTMETRICA;
typedef TEXTMETRIC* LPTEXTMETRIC;

WINPORT_API HFONT CreateFontIndirect(const LOGFONT* lf);
WINPORT_API HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCTSTR face);

// The installed font file that a face name resolves to (for diagnostics and tests).
WINPORT_API BOOL GetFontFileForFace(LPCTSTR face, BOOL bold, BOOL italic, char* path, int pathSize);

class WINPORT_API CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCTSTR face) {
        return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                                   strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily,
                                   face));
    }
    // Height in tenths of a point, converted with the device's LOGPIXELSY (the screen's without a DC).
    BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const { return ::GetObject(m_hObject, sizeof(LOGFONT), lf); }
    operator HFONT() const { return (HFONT)m_hObject; }
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};
