// The spline library: cubic Bezier curves, ellipses as Beziers, shape outlines, and the intersections and
// clipping that involve splines.
#pragma once

#include "bezier.h"
#include "ellipsectrl.h"
#include "shapeoutline.h"
#include "splineintersect.h"
