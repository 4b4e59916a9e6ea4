// File calls that report failure by their result instead of an exception, for code that must go on (or
// answer "not stored") when a file is missing, read-only or damaged.
#pragma once

#include "winport.h"

#include <cstdint>
#include <vector>

namespace ingestor_detail {

// The file's length; false when it cannot be had (a closed file).
bool FileLength(CFile& file, ULONGLONG& length);
// Reads up to count bytes at offset; the number read, or -1 on an error.
long ReadAt(CFile& file, ULONGLONG offset, void* buffer, UINT count);
// Reads exactly count bytes at offset.
bool ReadExactAt(CFile& file, ULONGLONG offset, void* buffer, UINT count);
bool WriteAt(CFile& file, ULONGLONG offset, const void* buffer, UINT count);
bool SetFileLength(CFile& file, ULONGLONG length);
bool SeekTo(CFile& file, ULONGLONG offset);
// Opens file, closing what it held first; false (file closed) on failure.
bool OpenFile(CFile& file, LPCSTR path, UINT flags);
void CloseQuietly(CFile& file);
// The whole file; false when it cannot be opened or read, or is longer than maxBytes.
bool ReadWholeFile(LPCSTR path, std::vector<BYTE>& out, ULONGLONG maxBytes);

// The language folder name that block 10 of the system parameter file chooses ("\chs", "\cht",
// "\English"); empty for any other value or when the block cannot be read.
CString LanguageFolder();

} // namespace ingestor_detail
