// The contour library in one include.
#pragma once

#include "geomshape_api.h"
#include "structcollect.h"
#include "recordcollects.h"
#include "figure.h"
#include "figurearray.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "beziersplit.h"
#include "ringarray.h"
#include "ringcontain.h"
#include "ringintersect.h"
#include "ringinsectcollect.h"
#include "ringnest.h"
#include "ringorder.h"
#include "pathposition.h"
#include "cornerround.h"
#include "graveringarray.h"
#include "hatchresult.h"
#include "truetypering.h"
#include "drawoutput.h"
#include "drawprim.h"
#include "correspondingcollect.h"

// Adds this library's resources and classes to the resource and class chain of the calling module.
// The host program calls it once; the chain owns the link object it makes.
GEOMSHAPE_API void InitDataClltDLL();
