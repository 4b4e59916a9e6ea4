// The program's own outline fonts: files "*.vfn" that the user keeps in the folders the font bar lists.
// A font file holds the font's text metrics, its group and display name, the character sets it covers
// and one outline per character code, as rings. Layout in README.md.
//
// Character codes are the code page 936 bytes of a character read as a little-endian 16-bit number: a
// single byte b gives b, a double-byte character lead, trail gives lead + 256 x trail. Outlines are in
// font units with y growing downwards, the origin at the top left of the character cell (the baseline at
// tmAscent), as the TrueType text outlines are placed.
//
// Every call opens and closes the file; nothing is kept between calls. A file is trusted only as far as
// it checks: a wrong magic or version, metrics without height, a character table or an outline that
// does not lie wholly in the file make the call fail, never read past what the file holds.
#pragma once

#include "ingestor_api.h"
#include "ringarray.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr char USERFONT_MAGIC[8] = {'V', 'F', 'N', 'F', 'O', 'N', 'T', '1'};
inline constexpr uint32_t USERFONT_VERSION = 1;
inline constexpr int USERFONT_TEXT_SIZE = 32;
inline constexpr int USERFONT_MAX_CHARSETS = 16;
inline constexpr uint32_t USERFONT_MAX_CHARS = 65536;

#pragma pack(push, 1)
struct tagUSERFONTHEAD {
    char szMagic[8];                           // USERFONT_MAGIC, offset 0
    uint32_t dwVersion;                        // USERFONT_VERSION, offset 8
    uint32_t dwCharCount;                      // entries of the character table, offset 12
    TEXTMETRIC tm;                             // font units; tmHeight > 0, offset 16
    char szGroup[USERFONT_TEXT_SIZE];          // group name, code page 936, zero-terminated, offset 72
    char szName[USERFONT_TEXT_SIZE];           // display name, code page 936, zero-terminated, offset 104
    uint16_t wCharSetCount;                    // 0 .. USERFONT_MAX_CHARSETS, offset 136
    uint16_t wCharSets[USERFONT_MAX_CHARSETS]; // Windows character set numbers, offset 138
    uint8_t reserved[6];                       // offset 170
};
// One entry of the character table, which follows the head, sorted by code.
struct tagUSERFONTCHAR {
    uint16_t wCode;    // character code, offset 0
    uint16_t reserved; // offset 2
    int32_t nAdvance;  // advance width, font units, offset 4
    uint32_t dwOffset; // of the outline record in the file, offset 8
    uint32_t dwSize;   // bytes of the outline record, offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagUSERFONTHEAD) == 176);
static_assert(offsetof(tagUSERFONTHEAD, tm) == 16 && offsetof(tagUSERFONTHEAD, szGroup) == 72 &&
              offsetof(tagUSERFONTHEAD, szName) == 104 && offsetof(tagUSERFONTHEAD, wCharSetCount) == 136 &&
              offsetof(tagUSERFONTHEAD, wCharSets) == 138);
static_assert(sizeof(tagUSERFONTCHAR) == 16 && offsetof(tagUSERFONTCHAR, nAdvance) == 4 &&
              offsetof(tagUSERFONTCHAR, dwOffset) == 8 && offsetof(tagUSERFONTCHAR, dwSize) == 12);

// The font's metrics into tm. Returns the font's character count (the value ReadNewFontWord takes as
// head), 0 when the file cannot be read as a font (tm then untouched). The last argument is not used.
INGESTOR_API int ReadFontHead(const CString& file, TEXTMETRIC& tm, int reserved);
// Appends the outline of one character to out. head is ReadFontHead's result: only that many table
// entries are searched. Returns the character's advance width (font units, 0 or more); -1, out
// untouched, when the font lacks the character or the file cannot be read.
INGESTOR_API int ReadNewFontWord(CRingArray& out, const CString& file, int code, int head);
// Appends the character sets of the font file to sets; the number appended, 0 for an unreadable file.
INGESTOR_API int GetFontCharSetArray(CWordArray& sets, const CString& file);
// The group and display name of a font file entry (its full path). When the file cannot be read the
// display name is the file's name without its extension and the group the name of its folder; FALSE.
INGESTOR_API BOOL GetFontGroupAndGroup(const CString& entry, CString& group, CString& name);
