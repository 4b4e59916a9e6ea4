// The text of a drawing file another program wrote, for the element set's readers.
#pragma once

#include "winport.h"

#include <string>

// The most bytes a drawing file may have; a larger file is refused whole, never read in part.
inline constexpr ULONGLONG IMPORT_MAX_FILE_BYTES = 256ull << 20;

enum class ImportFileResult {
    Read,      // out holds every byte of the file
    NotOpened, // the file cannot be opened or read
    TooLarge,  // the file has more than the limit's bytes (out is left empty)
};

// The whole file's bytes, when it has no more than limit bytes (the readers pass IMPORT_MAX_FILE_BYTES;
// the tests a smaller limit). Memory that runs out throws std::bad_alloc.
ImportFileResult ReadImportFile(const CString& path, std::string& out, ULONGLONG limit = IMPORT_MAX_FILE_BYTES);

// The reason a refused file gives, after "was not imported: ", for a file beyond IMPORT_MAX_FILE_BYTES.
inline constexpr const char IMPORT_TOO_LARGE_TEXT[] = "it is larger than 256 MiB, the most an import reads";

