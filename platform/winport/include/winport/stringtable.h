// String tables: each module registers its strings by id at start, and LoadString finds them as Windows
// finds string resources: first in the resource module (AfxGetResourceHandle), then in the libraries of the
// extension chain, newest first, then among the strings registered for no module in particular.
// Texts are written in UTF-8 in the sources and kept in the system code page.
#pragma once

#include "winport/cstring.h"

#include <initializer_list>

namespace winport {

struct StringTableEntry {
    UINT id;
    const char* utf8;
};

// Adds (or replaces) strings of a module; module nullptr: strings of no module in particular.
WINPORT_API void RegisterStringTable(HMODULE module, const StringTableEntry* entries, size_t count);
WINPORT_API void RegisterStringTable(HMODULE module, std::initializer_list<StringTableEntry> entries);
WINPORT_API void UnregisterStringTable(HMODULE module);
// The string of that id in that module's table (or among the strings of no module); FALSE when none.
WINPORT_API BOOL FindModuleString(HMODULE module, UINT id, CString& text);
// The string as CString::LoadString finds it (see above).
WINPORT_API BOOL FindString(UINT id, CString& text);

} // namespace winport

// At most maxChars - 1 characters with a terminator; the count copied, 0 when the string is missing.
WINPORT_API int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxChars);
