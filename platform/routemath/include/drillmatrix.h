// The hole grid of the drill paths: hole centres on a grid of two spacings inside an area.
#pragma once

#include "routemath_api.h"

#include "decimalword.h"
#include "ringarray.h"
#include "winport.h"

// Grid modes of GetDrillMatrix.
inline constexpr int DRILL_GRID_SQUARE = 0;    // rows of equal columns
inline constexpr int DRILL_GRID_STAGGERED = 1; // every second row shifted by half the x spacing
// Grid positions examined at most; a larger grid gives no holes.
inline constexpr double DRILL_GRID_MAX_POSITIONS = 4.0e6;

// Replaces out's contents with the grid positions that lie inside the area (even-odd over its rings,
// positions on a boundary left out). The grid has one position per whole spacing of the area's extent
// (its figures' own, CRingArray::GetExtentRect) in each direction (at least one) and is centred in it;
// rows run from
// the smallest y upwards, alternately left to right and right to left, so that the holes follow one
// another closely. Modes other than the staggered one are the square grid. A spacing that is not a
// positive finite number, an empty area and a grid of more than DRILL_GRID_MAX_POSITIONS positions give
// no holes. The fifth argument is not used. Returns the number of holes. The spacings are taken with the
// kind they are held in (decimalword.h): a path's float spacing passed as the float is its decimal.
ROUTEMATH_API int GetDrillMatrix(CDPointArray& out, CRingArray& area, tagHELD xSpacing, tagHELD ySpacing,
                                 int unused, int mode);
