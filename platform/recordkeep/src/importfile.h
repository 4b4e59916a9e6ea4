// The text of a drawing file another program wrote, for the element set's readers.
#pragma once

#include "winport.h"

#include <string>

// The most bytes a drawing file gives the readers; a larger file is read up to here.
inline constexpr ULONGLONG IMPORT_MAX_FILE_BYTES = 256ull << 20;

// The file's bytes (at most IMPORT_MAX_FILE_BYTES); false when it cannot be opened or read.
bool ReadImportFile(const CString& path, std::string& out);
