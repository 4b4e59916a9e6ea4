// The picture set: device-independent bitmaps placed in a rectangle of the page. The set owns its
// pictures: AddAnImage takes a copy of the caller's block, so the caller keeps and frees its own.
#pragma once

#include "drect.h"
#include "rasterdib.h"
#include "recordkeep_api.h"
#include "subsetstore.h"

#include <memory>
#include <vector>

struct CImageItem {
    int page = 0;
    HDIB dib = nullptr; // owned
    CDRect rect;        // where the picture is shown, mm
    CImageItem() = default;
    CImageItem(const CImageItem&) = delete;
    CImageItem& operator=(const CImageItem&) = delete;
    ~CImageItem();
};

class RECORDKEEP_API CImageSet : public CSubSetStore<CImageItem> {
public:
    // A copy of the picture shown in rect on page; returns the new index, -1 for a null or empty block.
    int AddAnImage(HDIB dib, CDRect rect, int page);
    // Takes the block itself (no copy); returns the new index.
    int AdoptImage(HDIB dib, const CDRect& rect, int page);
    int Duplicate(int index);
};

// A copy of a global memory block; null for a null or empty block.
RECORDKEEP_API HDIB CopyDIBBlock(HDIB dib);
