// Slots of the dialog-parameter file: every dialog keeps its settings as one fixed-size record under its
// 16-bit record id, and this directory says where each id's record lies.
//
// The file is born as 8192 zero bytes, which is an empty directory. Its layout (README.md) is a chain of
// 1024-byte directory blocks, the first at offset 0, and the slots behind them. A slot is never moved
// under a record that fits it, slots never overlap each other or a directory block, and the file grows
// when its room is used up.
#pragma once

#include "ingestor_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// One directory entry, 8 bytes. An entry with size 0 is free.
struct tagDLGPARAENTRY {
    uint16_t wId;     // record id, offset 0
    uint16_t wSize;   // slot length in bytes, offset 2
    uint32_t dwOffset; // slot position in the file, offset 4
};
static_assert(sizeof(tagDLGPARAENTRY) == 8);
static_assert(offsetof(tagDLGPARAENTRY, wSize) == 2);
static_assert(offsetof(tagDLGPARAENTRY, dwOffset) == 4);

// Head of a directory block, 8 bytes, followed by DLGPARA_BLOCK_ENTRIES entries.
struct tagDLGPARABLOCKHEAD {
    uint32_t dwNext;     // offset of the next directory block, 0 for none, offset 0
    uint32_t dwReserved; // 0, offset 4
};
static_assert(sizeof(tagDLGPARABLOCKHEAD) == 8);

inline constexpr uint32_t DLGPARA_BLOCK_SIZE = 1024;
inline constexpr int DLGPARA_BLOCK_ENTRIES =
    (int)((DLGPARA_BLOCK_SIZE - sizeof(tagDLGPARABLOCKHEAD)) / sizeof(tagDLGPARAENTRY)); // 127
// A slot that still holds only this byte has never been written.
inline constexpr BYTE DLGPARA_UNSTORED_BYTE = 0xFF;

// The slot of record id in the dialog-parameter file, which the caller has opened for reading and writing.
// offset receives the slot's position; the slot holds at least size bytes. Nonzero only when the record
// was written before: readers seek and read only then, writers seek and write without testing.
//   - A new id gets a new slot of the given size, filled with DLGPARA_UNSTORED_BYTE.
//   - An id asked for with a larger size moves to a new slot of that size, keeping its bytes.
//   - A directory entry that points past the end of the file or over another slot or block is not
//     trusted: it is cleared and its id gets a new slot.
// When the directory cannot be written (a file opened for reading only), a new id still gets the offset
// its slot would have and the result is 0. Size 0 asks only where the id lies; it creates nothing.
INGESTOR_API int GetDlgParaOffsetAndSize(CFile& file, WORD id, DWORD& offset, WORD size);
