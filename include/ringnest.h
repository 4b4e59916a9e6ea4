// Nesting of rings and the order in which rings are cut or swept.
//
// A ring's parent is the smallest closed ring that encloses it (-1 for none) and its depth the number of
// rings around it: 0 outermost, 1 a hole, 2 an island in a hole. A region is a ring of even depth with
// the rings of odd depth directly inside it (its holes).
#pragma once

#include "geomshape_api.h"
#include "ringarray.h"

// Fills parents (one int per ring, allocated by the caller) and levels (emptied first, one depth per ring).
// An open ring is never a parent.
GEOMSHAPE_API void GetPropInOut(CRingArray& rings, CWordArray& levels, int* parents);
// Appends the rings of in to out with every ring after all rings inside it, neighbours one after another;
// levels and parents (as GetPropInOut gave them for in) are rewritten for the new order. attributes
// receives one region number per appended ring: every region carries one number, counted from
// firstAttribute in the new order. Entries of parents outside -1 .. ring count - 1 count as -1.
GEOMSHAPE_API void SortRingIntoOut(CRingArray& out, CRingArray& in, CWordArray& attributes,
                                   int firstAttribute, CWordArray& levels, int* parents);
// Reorders the rings for short travel: a closed set in banded travel order, an open set by nearest
// neighbour from the set's lower left corner, open rings reversed where their end lies nearer. All
// attributes are 0 afterwards; rings without figures are dropped.
GEOMSHAPE_API void SortbyNearDist(CRingArray& rings);
