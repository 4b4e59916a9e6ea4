// The table set: ruled tables of equal rows and columns.
#pragma once

#include "drect.h"
#include "recordkeep_api.h"
#include "subsetstore.h"
#include "ringarray.h"

#include <memory>
#include <vector>

struct CTableItem {
    int page = 0;
    CDPoint origin;          // the corner of smaller x and y, mm
    CDSize size;             // width and height of the whole table, mm
    int rows = 1, cols = 1;  // at least 1 each
    double lineWidth = 0;    // mm
    CDRect GetRect() const { return CDRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy); }
    // The outer frame as one closed ring, then every inner row line and column line as an open ring.
    void GetRings(CRingArray& out) const;
};

class RECORDKEEP_API CTableSet : public CSubSetStore<CTableItem> {
public:
    // A table at origin of the given size; rows and columns below 1 become 1, a negative extent is
    // turned so that origin stays the corner of smaller x and y. Returns the new index.
    int AddAnTable(CDPoint origin, CDSize size, int rows, int cols, double lineWidth, int page);
    int Duplicate(int index);
};
