// Records of the two shape library files: the symbol library (a head and a fixed index of symbol
// records) and the graphic library (a file head, the place of its management list, and one management
// record per graphic or group). All are file formats: little-endian, without padding.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t SYMBOLLIB_VERSION = 100;
inline constexpr int SYMBOLLIB_TITLE_SIZE = 32;
inline constexpr int SYMBOLLIB_MAX_SYMBOLS = 1024;

// The first 72 bytes of a symbol library.
struct tagSymbolManageHead {
    int32_t nVersion;                   // SYMBOLLIB_VERSION, offset 0
    int32_t nHeadValue;                 // 32, offset 4
    int32_t nZero;                      // 0, offset 8
    uint8_t reserved12[24];             // zero, offset 12
    int32_t nCount;                     // number of symbols, offset 36
    char szTitle[SYMBOLLIB_TITLE_SIZE]; // zero-terminated, at most 31 bytes, offset 40
};
static_assert(sizeof(tagSymbolManageHead) == 72);
static_assert(offsetof(tagSymbolManageHead, nCount) == 36);
static_assert(offsetof(tagSymbolManageHead, szTitle) == 40);

// One entry of the symbol index (1024 of them from offset 72).
struct tagSYMBOLINDEX {
    int32_t nOffset;     // file offset of the symbol's record, offset 0
    int32_t nLength;     // bytes, offset 4
    int32_t reserved[2]; // move with the entry, offset 8
};
static_assert(sizeof(tagSYMBOLINDEX) == 16);

inline constexpr int SYMBOLLIB_INDEX_OFFSET = sizeof(tagSymbolManageHead);
// The first byte behind the index, where the first symbol record goes.
inline constexpr int SYMBOLLIB_DATA_OFFSET = SYMBOLLIB_INDEX_OFFSET + SYMBOLLIB_MAX_SYMBOLS * (int)sizeof(tagSYMBOLINDEX);

inline constexpr int32_t TUKULIB_VERSION = 101;
inline constexpr const char* TUKULIB_MAGIC = "KVD";

// The first 36 bytes of a graphic library.
struct tagTUKUFILEHEAD {
    int32_t nVersion;       // TUKULIB_VERSION, offset 0
    char szMagic[4];        // "KVD" and its zero, offset 4
    uint8_t reserved8[28];  // zero, offset 8
};
static_assert(sizeof(tagTUKUFILEHEAD) == 36);
static_assert(offsetof(tagTUKUFILEHEAD, szMagic) == 4);

// The 8 bytes at offset 36: where the management list lies and how long it is.
struct tagTUKUHEAD {
    int32_t nCount;  // management records, offset 0 (36 in the file)
    int32_t nOffset; // file offset of the first management record, offset 4 (40 in the file)
};
static_assert(sizeof(tagTUKUHEAD) == 8);

inline constexpr int TUKULIB_HEAD_OFFSET = sizeof(tagTUKUFILEHEAD);
// Where the first graphic record of a new library goes.
inline constexpr int TUKULIB_DATA_OFFSET = TUKULIB_HEAD_OFFSET + (int)sizeof(tagTUKUHEAD);
inline constexpr int32_t TUKU_GROUP = 1;

#pragma pack(push, 1)
// One graphic or group of a graphic library (58 bytes, packed).
struct tagTUKUMANAGE {
    uint8_t user0[18];       // the library's users' (name and settings), offset 0
    double dWidth;           // width of the box the graphic is fitted into when read, offset 18
    double dHeight;          // height of that box, offset 26
    int32_t nGroup;          // TUKU_GROUP for a group, which has no graphic record, offset 34
    int32_t nDataOffset;     // file offset of the graphic record, offset 38
    int32_t nDataLength;     // bytes, offset 42
    int32_t nPosition;       // the record's own position in the list, offset 46
    int32_t nGroupPosition;  // the position of the group it belongs to, offset 50
    uint8_t user54[4];       // the library's users', offset 54
};
#pragma pack(pop)
static_assert(sizeof(tagTUKUMANAGE) == 58);
static_assert(offsetof(tagTUKUMANAGE, dWidth) == 18);
static_assert(offsetof(tagTUKUMANAGE, dHeight) == 26);
static_assert(offsetof(tagTUKUMANAGE, nGroup) == 34);
static_assert(offsetof(tagTUKUMANAGE, nDataOffset) == 38);
static_assert(offsetof(tagTUKUMANAGE, nDataLength) == 42);
static_assert(offsetof(tagTUKUMANAGE, nPosition) == 46);
static_assert(offsetof(tagTUKUMANAGE, nGroupPosition) == 50);
