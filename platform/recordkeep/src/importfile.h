// The text of a drawing file another program wrote, for the element set's readers.
#pragma once

#include "importlimits.h"
#include "winport.h"

#include <string>


enum class ImportFileResult {
    Read,      // out holds every byte of the file
    NotOpened, // the file cannot be opened or read
    NotAFile,  // a folder, a pipe or a device: refused before anything is read
    TooLarge,  // the file has more than the limit's bytes (out is left empty)
};

// The whole file's bytes, when it has no more than limit bytes (the readers pass IMPORT_MAX_FILE_BYTES;
// the tests a smaller limit). Memory that runs out throws std::bad_alloc.
ImportFileResult ReadImportFile(const CString& path, std::string& out, ULONGLONG limit = IMPORT_MAX_FILE_BYTES);

// The reason a refused file gives, after "was not imported: ", for a file beyond IMPORT_MAX_FILE_BYTES.
inline constexpr const char IMPORT_TOO_LARGE_TEXT[] = "it is larger than 256 MiB, the most an import reads";
// The same for a name that is no regular file.
inline constexpr const char IMPORT_NOT_A_FILE_TEXT[] = "it is not a file but a folder, a pipe or a device";

