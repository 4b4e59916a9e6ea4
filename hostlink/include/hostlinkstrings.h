// The strings the library registers in code, all at once. Its pages register them when they are first
// made; a host that loads the library's ids ahead of that calls this first.
#pragma once

#include "hostlink_api.h"

namespace hostlink {

HOSTLINK_API void RegisterLibraryStrings();

} // namespace hostlink
