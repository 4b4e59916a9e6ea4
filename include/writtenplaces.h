// The places of a path that its job writes, each read before a byte of the job goes (writtenplaces.cpp).
#pragma once

#include "basepath.h"

// Why the path's job cannot be written: a place of its stored result that the job writes is no number or
// infinite, naming the part of the result, the axis ("x", "y", "z") and where it lies ("its result's x is
// no number (point 4)"); empty when every written place is finite. Asked by PathMissingOutput before the
// reach (PathPlacesPastReach), so that every job writer refuses such a path before a byte goes.
TOOLROUTE_API CString PathPlacesNoNumber(CBasePath& path);
