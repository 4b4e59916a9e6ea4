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

} // namespace sharedui
