// The geometry library in one include.
#pragma once

#include "geomconst.h"
#include "geombaseinit.h"
#include "dpoint.h"
#include "drect.h"
#include "dvector.h"
#include "3ddpoint.h"
#include "matric.h"
#include "curvemeasure.h"
#include "pointdist.h"
#include "eqsolve.h"
#include "intersect.h"
#include "rectclip.h"
#include "curvepoints.h"
