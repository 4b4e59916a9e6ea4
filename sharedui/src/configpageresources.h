// The strings and the templates of the device configuration pages, registered in code.
#pragma once

#include "winport.h"

namespace sharedui {

// Registers them (again, which is harmless); the pages call it when they are constructed.
void RegisterConfigPageResources();
// The template of a configuration page: a child 320 x 220 dialog units.
winport::DialogTemplate PageTemplate(UINT id, const char* caption);

} // namespace sharedui
