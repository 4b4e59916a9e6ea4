// The strings the library registers in code, all at once. Its parts register theirs when they are first
// used; a host that loads the library's ids ahead of those uses calls this first.
#pragma once

#include "sharedui_api.h"

namespace sharedui {

SHAREDUI_API void RegisterLibraryStrings();

} // namespace sharedui
