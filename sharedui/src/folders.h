// The two folders of the library (shareduibase.h), for its own sources.
#pragma once

#include "winport.h"

namespace sharedui {

// The folder of the running program's executable, up to (not including) its last backslash; empty when
// the path holds none. The path is taken whole, whatever its length.
CString ProgramFolder();
// ProgramFolder() + "\" + name.
CString ProgramFile(const char* name);
// ProgramFolder() + the language folder name of GetResPath + "\" + name.
CString LanguageFile(const char* name);

// Creates the file with these bytes when no file of that name exists; an existing file is left alone.
// A file that cannot be written whole is removed again, so that it never passes for a good one.
void CreateMissingFile(const CString& path, const void* bytes, UINT size);

} // namespace sharedui
