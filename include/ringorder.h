// Output order of elements by their bounding rectangles.
#pragma once

#include "drect.h"
#include "geomshape_api.h"

// Both reorder ids in place; rects holds one rectangle per id (rects[i] belongs to the id at position i)
// and is only read.

// Banded travel order: rows upwards, the columns of each row towards the side where the last element ended.
GEOMSHAPE_API void SortRegion(CWordArray& ids, CDRect* rects);
// The earlier serpentine order: rows of equal top, taken left to right and right to left in turn.
GEOMSHAPE_API void OldSortRegion(CWordArray& ids, CDRect* rects);
