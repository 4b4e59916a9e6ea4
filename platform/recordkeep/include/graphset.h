// The graph set: the contour elements of an element set. Each entry holds its rings, its rectangle, its
// attribute record (the first word the colour index) and its graph kind (the drawing tool's kind; 14 for
// the views' own commands).
//
// Entries keep their index for the life of the set: removing an element hides it in the element set and
// leaves its entry here, so that undo can give it back whole. Entries that the element set copied for its
// undo journal are never bound to an element id of their own.
#pragma once

#include "recordcollects.h"
#include "recordkeep_api.h"
#include "subsetstore.h"
#include "ringarray.h"

#include <memory>
#include <vector>

class CEleSet;

struct CGraphItem {
    int page = 0;
    CRingArray rings;
    CDRect rect;
    tagELEATTRIBUTE attr;
    int flag = 1;  // the caller's fifth argument of AddRingArray, stored as given
    int kind = 14; // graph kind
};

class RECORDKEEP_API CGraphSet : public CSubSetStore<CGraphItem> {
public:
    // Copies the rings into a new entry and returns its index. A null attribute gives {0, 0, 0, 0}.
    int AddRingArray(int page, CRingArray& rings, CDRect& rect, tagELEATTRIBUTE* attr, int flag, int kind);
    // Takes a new entry as it stands and returns its index.
    int Adopt(std::unique_ptr<CGraphItem> item) { return Append(std::move(item)); }
    // A new entry holding a copy of entry index (its rings, rectangle, attribute and kind); -1 for an index
    // outside the set.
    int Duplicate(int index);
    // The attribute record of entry index; {0, 0, 0, 0} for an index outside the set.
    tagELEATTRIBUTE GetEleAttr(int index);
};
