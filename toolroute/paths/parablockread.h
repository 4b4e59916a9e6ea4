// Reading the parameter block of a sweeping laser kind from path-set and template files: the block's own
// version says which of its later fields it holds. Up to 100 it ends before the mode group index; below
// 102 it has no mode record (102 to 104 hold the record's first 96 bytes); below 103 no output factor.
// Fields a block lacks stay zero. A block cut short throws the file's end-of-file exception. Internal to
// the library.
#pragma once

#include "lasermodeinfo.h"
#include "winport.h"

#include <cstddef>
#include <cstring>

template <typename Block> void ReadLaserParaBlock(CFile& file, Block& block) {
    std::memset(&block, 0, sizeof block);
    BYTE* base = reinterpret_cast<BYTE*>(&block);
    auto read = [&](size_t offset, size_t bytes) {
        if (file.Read(base + offset, (UINT)bytes) != bytes)
            AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
    };
    read(0, offsetof(Block, nModeGroup));
    const int version = block.nVersion;
    if (version > 100)
        read(offsetof(Block, nModeGroup), 4);
    if (version >= 105)
        read(offsetof(Block, mode), sizeof(tagLASERMODEINFO));
    else if (version >= 102)
        read(offsetof(Block, mode), LASERMODEINFO_OLD_SIZE);
    if (version >= 103)
        read(offsetof(Block, fOutFactor), 4);
}
