// The tool-path library's start: its module entry loads its resource library and joins the class
// library's chain by itself.
#pragma once

#include "toolroute_api.h"

// Adds this library once more to the resource and class chain, for the module that calls it (the host).
extern "C" TOOLROUTE_API void InitToolrouteDLL(void);
