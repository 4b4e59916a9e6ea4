// The tool-path design view's context menu (one sub-menu per device kind), its sheet caption and the
// cursor of the path edit tools.
#pragma once

#include "winport.h"

namespace flatcanvasres {
void RegisterPathDesignResources(HINSTANCE instance);
void UnregisterPathDesignResources();
} // namespace flatcanvasres
