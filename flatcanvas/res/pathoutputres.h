// The strings of the path design view's job output and device sheets.
#pragma once

#include "winport.h"

namespace flatcanvasres {
void RegisterPathOutputResources(HINSTANCE instance);
} // namespace flatcanvasres
