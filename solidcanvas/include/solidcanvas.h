// The 3D view and tool library in one include.
#pragma once

#include "toolparafile.h"
#include "stimulate3d.h"
#include "dlgtooledit.h"
