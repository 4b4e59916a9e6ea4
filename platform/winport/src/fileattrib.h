// The hidden and system attributes of files, which Linux file systems do not know by themselves.
#pragma once

#include "winport/wintypes.h"

#include <string>

namespace winport::detail {

// The FILE_ATTRIBUTE_HIDDEN and FILE_ATTRIBUTE_SYSTEM bits of a file (native path); 0 when it has none.
DWORD ReadDosAttributes(const std::string& native);
// Sets those two bits as given in attributes (the others are ignored).
void WriteDosAttributes(const std::string& native, DWORD attributes);

} // namespace winport::detail
