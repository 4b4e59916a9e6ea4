// The three sub-sets whose entries this library holds itself.
#include "graphset.h"
#include "imageset.h"
#include "tableset.h"

#include <cstring>

// ---- Graph set ----

int CGraphSet::AddRingArray(int page, CRingArray& rings, CDRect& rect, tagELEATTRIBUTE* attr, int flag, int kind) {
    auto item = std::make_unique<CGraphItem>();
    item->page = page;
    item->rings.Add(rings);
    item->rect = rect;
    // Without attr the item keeps its default attributes.
    if (attr)
        item->attr = *attr;
    item->flag = flag;
    item->kind = kind;
    return Append(std::move(item));
}

int CGraphSet::Duplicate(int index) {
    CGraphItem* src = GetItem(index);
    if (!src)
        return -1;
    return AddRingArray(src->page, src->rings, src->rect, &src->attr, src->flag, src->kind);
}

tagELEATTRIBUTE CGraphSet::GetEleAttr(int index) {
    const CGraphItem* item = GetItem(index);
    // A missing item gives default attributes, so the caller cannot tell the two apart.
    return item ? item->attr : tagELEATTRIBUTE{};
}

// ---- Picture set ----

HDIB CopyDIBBlock(HDIB dib) {
    if (!dib)
        return nullptr;
    // The whole global block is copied, whatever its header says. The caller owns the copy; null
    // comes back for a null or empty block or when memory runs out.
    const SIZE_T bytes = GlobalSize(dib);
    if (bytes == 0)
        return nullptr;
    HDIB copy = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(dib);
    void* to = GlobalLock(copy);
    std::memcpy(to, from, bytes);
    GlobalUnlock(copy);
    GlobalUnlock(dib);
    return copy;
}

// The item owns its handle, so no two items may share one.
CImageItem::~CImageItem() {
    if (dib)
        GlobalFree(dib);
}

// Stores a copy and leaves the caller its dib, whereas AdoptImage takes over the handle it is
// given.
int CImageSet::AddAnImage(HDIB dib, CDRect rect, int page) {
    HDIB copy = CopyDIBBlock(dib);
    if (!copy)
        return -1;
    return AdoptImage(copy, rect, page);
}

int CImageSet::AdoptImage(HDIB dib, const CDRect& rect, int page) {
    auto item = std::make_unique<CImageItem>();
    item->dib = dib;
    item->rect = rect;
    item->rect.NormalizeRect();
    item->page = page;
    return Append(std::move(item));
}

int CImageSet::Duplicate(int index) {
    CImageItem* src = GetItem(index);
    // Going through AddAnImage gives the duplicate its own block; a shared handle would be freed
    // twice.
    return src ? AddAnImage(src->dib, src->rect, src->page) : -1;
}

// ---- Table set ----

int CTableSet::AddAnTable(CDPoint origin, CDSize size, int rows, int cols, double lineWidth, int page) {
    auto item = std::make_unique<CTableItem>();
    // A size dragged backwards is turned round: origin.x 50 with cx -20 becomes 30 with 20.
    if (size.cx < 0)
        origin.x += size.cx, size.cx = -size.cx;
    if (size.cy < 0)
        origin.y += size.cy, size.cy = -size.cy;
    item->origin = origin;
    item->size = size;
    item->rows = rows < 1 ? 1 : rows;
    item->cols = cols < 1 ? 1 : cols;
    item->lineWidth = lineWidth;
    item->page = page;
    return Append(std::move(item));
}

int CTableSet::Duplicate(int index) {
    CTableItem* src = GetItem(index);
    if (!src)
        return -1;
    // The copy constructor also brings merged cells, line places and piece widths, which
    // AddAnTable does not take.
    auto item = std::make_unique<CTableItem>(*src);
    return Append(std::move(item));
}
