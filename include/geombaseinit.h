// Initialisation export of the geometry library, called by the host program: adds the library to the
// resource and class chain of the calling module.
#pragma once

#include "geombase_api.h"

extern "C" GEOMBASE_API void InitGrphCalcDLL();
