// The 3D view and tool library in one include.
#pragma once

#include "toolparafile.h"
#include "stimulate3d.h"
#include "dlgtooledit.h"
#include "opengl3dview.h"
#include "pagelightset.h"
#include "pagematerial.h"
#include "show3dtoolbar.h"

// Adds this library once more to the resource and class chain, for the module that calls it (the host).
extern "C" SOLIDCANVAS_API void InitSolidcanvasDLL(void);
