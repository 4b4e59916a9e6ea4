// The system parameter file: numbered fixed-size blocks of the design half's settings (units, language,
// page, grid, display, colours, fonts, output parameters), in one file of ours with a fixed name in the
// program folder. Layout in README.md.
//
// The table below is the one place that says which blocks exist and how long each is. A block is read
// only whole and only when the file holds it with exactly its table size (a damaged file header hides
// none, and a damaged record head hides only its own block); every write goes to a temporary file that is
// renamed into place, so a failed write leaves the old file as it was. Blocks that the file holds and the
// table does not know, and bytes that cannot be read as a record, are kept by every write.
#pragma once

#include "ingestor_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* SYSPARA_FILE_NAME = "syspara.dat";

struct tagSYSPARABLOCKSIZE {
    int nBlock; // block number
    int nSize;  // bytes
};

// Every block, with its size. Contents are given by the records of their owners.
inline constexpr tagSYSPARABLOCKSIZE SYSPARA_BLOCKS[] = {
    {3, 104},   // 3D view material
    {4, 32},    // 3D view lights 1 to 4
    {5, 32},
    {6, 32},
    {7, 32},
    {8, 48},    // length unit
    {10, 16},   // undo depth, auto-save, language (0 "\chs", 1 "\cht", 2 "\English"), a switch
    {11, 28},   // default page sizes, seven floats, mm
    {12, 12},   // user origin, two floats (mm) and a kept value
    {13, 32},   // grid
    {14, 28},   // display switches and snap distance
    {15, 56},   // element colour set, tagCOLORSET
    {16, 64},   // colour palette of the colour page, 16 COLORREF
    {17, 1032}, // design palette, tagDesignPalette
    {18, 52},   // last text font choice
    {19, 1792}, // material sizes, 64 entries of 28 bytes
    {20, 240},  // cutter and platform output parameters, tagNEW2DCUTOUTPARA
    {22, 280},  // last import: path, filter index, extension (the edit view's tagIMPORTFILEPARA)
    {33, 48},   // speed unit
};

// Bytes of a block, 0 for a block number that is not in the table.
constexpr int GetSystemParaSize(int block) {
    for (const tagSYSPARABLOCKSIZE& b : SYSPARA_BLOCKS)
        if (b.nBlock == block)
            return b.nSize;
    return 0;
}

// The third 32-bit value of block 10 chooses the language folder.
inline constexpr int SYSPARA_LANGUAGE_BLOCK = 10;
inline constexpr int SYSPARA_LANGUAGE_OFFSET = 8;

// Block number of the records that keep bytes of a damaged file that could not be read as a block (a
// record with a damaged head, with everything up to the next sound head, or a second record of a block):
// kept by every write, read by nothing, for whoever mends the file by hand.
inline constexpr int32_t SYSPARA_KEPT_BLOCK = -1;
static_assert(GetSystemParaSize(SYSPARA_KEPT_BLOCK) == 0);

// File header, 16 bytes; block records follow, each a head and the block's bytes.
struct tagSYSPARAFILEHEAD {
    char szMagic[8];      // "SYSPARA1", offset 0
    uint32_t dwVersion;   // 1, offset 8
    uint32_t dwReserved;  // 0, offset 12
};
static_assert(sizeof(tagSYSPARAFILEHEAD) == 16);

struct tagSYSPARARECHEAD {
    int32_t nBlock;   // block number, offset 0
    uint32_t dwSize;  // bytes that follow, offset 4
};
static_assert(sizeof(tagSYSPARARECHEAD) == 8);
static_assert(offsetof(tagSYSPARARECHEAD, dwSize) == 4);

// Full path of the system parameter file (program folder + SYSPARA_FILE_NAME). Always TRUE.
INGESTOR_API BOOL GetSystemParaFileName(CString& path);
// Copies block into buffer (GetSystemParaSize(block) bytes). FALSE, buffer untouched, when the file is
// missing or unreadable, the block is not in the table, or the file does not hold it whole.
INGESTOR_API BOOL ReadSystemPara(const CString& path, int block, void* buffer);
// Stores block from buffer; the next read gives the same bytes. FALSE, the file unchanged, when the
// block is not in the table, the file exists but cannot be read, or it cannot be written. The file is read
// and replaced under its folder's lock (winport::FolderLock), so a block another program stores meanwhile
// stays; a folder that cannot be locked (held past its time, or one that may not be read) fails the write.
[[nodiscard]] INGESTOR_API BOOL WriteSystemPara(const CString& path, int block, const void* buffer);
