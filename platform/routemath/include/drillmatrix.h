// The hole grid of the drill paths: hole centres on a grid of two spacings inside an area.
#pragma once

#include "routemath_api.h"

#include "decimalword.h"
#include "ringarray.h"
#include "winport.h"

// Grid modes of GetDrillMatrix.
inline constexpr int DRILL_GRID_SQUARE = 0;    // rows of equal columns
inline constexpr int DRILL_GRID_STAGGERED = 1; // every second row shifted by half the x spacing
// Grid positions examined at most; a larger grid gives no holes. The limit is a real one: every position
// costs a test against all the area's figures, and every hole 16 bytes in the path and in the drawing and
// a circle of move records (some hundreds of bytes) in a job; 4 000 000 holes make a job of the order of a
// gigabyte. A laser job states where each layer ends as a block of 1024 (USB) or 512 (network) records in
// a 16-bit word, so a layer reaches at most 67 108 864 or 33 554 432 records (about two million and one
// million holes of a small circle): the job writer refuses a job whose layer passes that, whatever the
// count of holes, since the records a hole takes depend on its size. Callers that lay a grid tell the user
// when it is past the limit (GetDrillMatrixSize) rather than lay nothing untold.
inline constexpr double DRILL_GRID_MAX_POSITIONS = 4.0e6;

// The columns and rows of the grid GetDrillMatrix lays in the area (each at least 1), as whole numbers held
// in doubles, which hold any count the spacings give; both 0 when it lays none (a spacing that is not a
// positive finite number, an empty area). Their product past DRILL_GRID_MAX_POSITIONS: no holes.
struct tagDRILLGRIDSIZE {
    double cols = 0;
    double rows = 0;
    double Positions() const { return cols * rows; }
    bool PastLimit() const { return Positions() > DRILL_GRID_MAX_POSITIONS; }
};
ROUTEMATH_API tagDRILLGRIDSIZE GetDrillMatrixSize(CRingArray& area, tagHELD xSpacing, tagHELD ySpacing);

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
