// The 3D view and tool library in one include.
#pragma once

#include "toolparafile.h"
