// The banded travel order of closed rings and of rectangles, shared by the ring ordering and the region
// ordering of this library.
#pragma once

#include "drect.h"

#include <vector>

namespace ringnest {

// What the ordering knows of one item: its bounding rectangle (top the smaller y), where its contour
// starts and where it ends.
struct PlaceItem {
    CDRect rect;
    CDPoint start;
    CDPoint end;
};

// Reorders list (indexes into items) into travel order.
void PlaceClosedRings(std::vector<int>& list, const std::vector<PlaceItem>& items);

} // namespace ringnest
