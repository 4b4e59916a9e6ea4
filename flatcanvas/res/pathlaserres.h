// Captions of the laser path sheets and of the laser table sheets of the path design view.
#pragma once

#include "winport.h"

namespace flatcanvasres {
void RegisterPathLaserStrings(HINSTANCE instance);
} // namespace flatcanvasres
