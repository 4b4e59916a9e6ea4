// The picture library in one include.
#pragma once

#include "imagefile.h"
#include "rasterdib.h"
#include "rasterconvert.h"
