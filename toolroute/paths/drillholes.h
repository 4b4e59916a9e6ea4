// Hole centres shared by the laser and the router drill kinds: along contours, and on a grid in an area.
#pragma once

#include "decimalword.h"
#include "drillmatrix.h"
#include "ringarray.h"

#include <cstdint>

// The most holes a drill path lays (the region drill's grid limit, for the same reasons: drillmatrix.h).
inline constexpr double DRILL_MAX_HOLES = DRILL_GRID_MAX_POSITIONS;

// Appends, for every ring, a hole at the start of each figure and at the end of an open ring (mode
// nonzero), or holes at the spacing along the ring from its start, both ends included when the length is
// a multiple of the spacing (mode 0; a spacing of 0 or less gives no holes). Returns the holes laid, or,
// when the spacing would lay more than DRILL_MAX_HOLES along all the rings, that count, with none laid.
double AppendLineDrillPoints(CArray<CDPoint, CDPoint>& out, CRingArray& rings, int mode, tagHELD spacing);
// Appends the grid of the two spacings inside the rings' area, or, with inset, inside the area shrunk by
// the hole diameter. Returns the grid's size; a grid past DRILL_GRID_MAX_POSITIONS appends nothing.
tagDRILLGRIDSIZE AppendRegionDrillPoints(CArray<CDPoint, CDPoint>& out, CRingArray& rings, int inset,
                                         double holeDiameter, tagHELD xSpacing, tagHELD ySpacing,
                                         int gridMode);

// Why a drill path has nothing to send, for the job's refusal and for the user at OK; empty when it has
// holes. A region drill names its grid when the grid was past the limit.
CString DrillHolesMissing(INT_PTR holes);
CString LineDrillMissing(INT_PTR holes, double wanted);
CString RegionDrillMissing(INT_PTR holes, const tagDRILLGRIDSIZE& grid);

// The kinds' own fields in the drill parameter blocks: the line kind's int32 mode and float32 spacing
// (8 bytes), the region kind's float32 x and y spacing, int32 inset and int32 grid mode (16 bytes).
void PutLineDrillOwn(uint8_t* own, int mode, float spacing);
void GetLineDrillOwn(const uint8_t* own, int& mode, float& spacing);
void PutRegionDrillOwn(uint8_t* own, float xSpacing, float ySpacing, int inset, int gridMode);
void GetRegionDrillOwn(const uint8_t* own, float& xSpacing, float& ySpacing, int& inset, int& gridMode);
