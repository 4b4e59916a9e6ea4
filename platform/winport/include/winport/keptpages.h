// The bound on the written pages that released VirtualAlloc regions keep for the next regions of their size
// (see globalmem.h): 256 MB, at most a 32nd of the machine's memory.
#pragma once

#include "winport/wintypes.h"

#include <cstddef>

namespace winport {
// Sets the bound in bytes and returns the one before (tests of the bound). Regions already kept stay kept.
WINPORT_API size_t SetKeptPageLimit(size_t bytes);
} // namespace winport
