// Edits of elements: moves, stretches, transforms, copies, and the region work of cuts, splits,
// combining and offsets on the contour library.
//
// Every edit that changes several elements records its own undo entries, inside the caller's open group
// when there is one and in a group of its own otherwise. A replaced element is recorded as removed (kind 2)
// before it is hidden and each new element as added (kind 1), so undo gives the sources back under their
// ids. Transforms and recolouring keep a copy of the element's old contents in its sub-set and record the
// exchange of the two.
#include "eleset.h"
#include "decimalplace.h"
#include "laserimagepath.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "undoscope.h"
#include "textset.h"

#include "shapemerge.h"
#include "undoredo.h"

#include <algorithm>
#include <cmath>

namespace {

CDRect StretchRect(const CDRect& r, const CDPoint& base, double sx, double sy) {
    CDRect out(base.x + (r.left - base.x) * sx, base.y + (r.top - base.y) * sy, base.x + (r.right - base.x) * sx,
               base.y + (r.bottom - base.y) * sy);
    out.NormalizeRect();
    return out;
}

// Rectangles equal within a hair (a stored entry's rectangle against one worked out again).
bool SameRect(const CDRect& a, const CDRect& b) {
    constexpr double kHair = 1e-9;
    return std::fabs(a.left - b.left) < kHair && std::fabs(a.top - b.top) < kHair &&
           std::fabs(a.right - b.right) < kHair && std::fabs(a.bottom - b.bottom) < kHair;
}

bool IsRingClosed(CRingArray& set, int ring) {
    const int n = set.GetRingFigureNumber(ring);
    if (n <= 0)
        return false;
    return CDPoint(set.GetFigure(ring, 0).pt[0]) == CDPoint(set.GetFigure(ring, n - 1).pt[3]);
}

// The closed and the open rings of a set, copied apart.
void SplitClosedOpen(CRingArray& set, CRingArray& closed, CRingArray& open) {
    for (int r = 0; r < set.GetRingNumbers(); ++r) {
        CFigureArray figures;
        set.GetRing(figures, r);
        if (figures.GetSizes() == 0)
            continue;
        (IsRingClosed(set, r) ? closed : open).AddNewRing(figures);
    }
}

} // namespace

int CEleSet::DuplicateEntry(int set, int index) {
    switch (set) {
    case ELESET_GRAPH: return m_graphSet.Duplicate(index);
    case ELESET_TABLE: return m_tableSet.Duplicate(index);
    case ELESET_IMAGE: return m_imageSet.Duplicate(index);
    case ELESET_TEXT: return m_textSet->Duplicate(index);
    default: return -1;
    }
}

int CEleSet::ExchangeEle(int id, int other) {
    Element* e = Find(id);
    if (!e)
        return 0;
    // The carried engravings go back to where they lay with the entry swapped in, and where they lie now
    // is kept with the entry swapped out (for the redo).
    const std::vector<CLaserImagePath*> carried = CarriedEngravings(id);
    const std::vector<CBasePath*> clipped = ClippedPaths(id);
    const std::pair<int, int> key(e->set, other);
    CarriedPlaces now = PlacesOf(id, carried);
    switch (e->set) {
    case ELESET_GRAPH: m_graphSet.SwapItems(e->index, other); break;
    case ELESET_TABLE: m_tableSet.SwapItems(e->index, other); break;
    case ELESET_IMAGE: m_imageSet.SwapItems(e->index, other); break;
    case ELESET_TEXT: m_textSet->SwapItems(e->index, other); break;
    default: return 0;
    }
    const auto kept = carried.empty() && clipped.empty() ? m_carriedPlaces.end() : m_carriedPlaces.find(key);
    if (kept != m_carriedPlaces.end() && SameRect(kept->second.elementRect, GetEleRect(id))) {
        if (kept->second.rects.size() == carried.size())
            for (size_t k = 0; k < carried.size(); ++k)
                carried[k]->SetImageRect(kept->second.rects[k]);
        if (kept->second.clips.size() == clipped.size())
            for (size_t k = 0; k < clipped.size(); ++k)
                clipped[k]->SetAreaClip(kept->second.clips[k].get());
    }
    KeepCarriedPlaces(key, std::move(now));
    Touch();
    RecalcElePaths(id);
    return 1;
}

std::vector<CLaserImagePath*> CEleSet::CarriedEngravings(int id) {
    std::vector<CLaserImagePath*> out;
    if (GetEleSetIndex(id) == ELESET_IMAGE)
        return out;
    CWordArray own;
    m_pathManager->GetPathIDArray(own, id);
    for (INT_PTR i = 0; i < own.GetSize(); ++i) {
        CBasePath* path = m_pathManager->GetPath(own[i]);
        if (path && path->GetDesignPathType() == DESIGN_PATH_LASER_IMAGE)
            if (auto* image = dynamic_cast<CLaserImagePath*>(path))
                out.push_back(image);
    }
    return out;
}

std::vector<CBasePath*> CEleSet::ClippedPaths(int id) {
    std::vector<CBasePath*> out;
    CWordArray own;
    m_pathManager->GetPathIDArray(own, id);
    for (INT_PTR i = 0; i < own.GetSize(); ++i) {
        CBasePath* path = m_pathManager->GetPath(own[i]);
        if (path && path->GetAreaClip())
            out.push_back(path);
    }
    return out;
}

CEleSet::CarriedPlaces CEleSet::PlacesOf(int id, const std::vector<CLaserImagePath*>& carried) {
    CarriedPlaces places;
    const std::vector<CBasePath*> clipped = ClippedPaths(id);
    if (carried.empty() && clipped.empty())
        return places;
    places.elementRect = GetEleRect(id);
    for (CLaserImagePath* path : carried)
        places.rects.push_back(path->GetImageRect());
    for (CBasePath* path : clipped) {
        auto clip = std::make_shared<CRingArray>();
        clip->Add(*path->AreaClip());
        places.clips.push_back(std::move(clip));
    }
    return places;
}

void CEleSet::KeepCarriedPlaces(std::pair<int, int> entry, CarriedPlaces places) {
    if (places.rects.empty() && places.clips.empty())
        m_carriedPlaces.erase(entry);
    else
        m_carriedPlaces[entry] = std::move(places);
}

int CEleSet::MoveEle(int id, CDPoint offset) {
    Element* e = Find(id);
    if (!e)
        return 0;
    switch (e->set) {
    case ELESET_GRAPH: {
        CGraphItem* g = m_graphSet.GetItem(e->index);
        g->rings.MoveGraph(offset.x, offset.y, 0);
        g->rect.OffsetRect(offset.x, offset.y);
        break;
    }
    case ELESET_TABLE: m_tableSet.GetItem(e->index)->origin += offset; break;
    case ELESET_IMAGE: m_imageSet.GetItem(e->index)->rect.OffsetRect(offset.x, offset.y); break;
    case ELESET_TEXT: m_textSet->MoveBlock(e->index, offset); break;
    default: return 0;
    }
    Touch();
    m_pathManager->MoveEle(id, offset.x, offset.y);
    return 1;
}

int CEleSet::MoveEleOnDecimals(int id, CDPoint offset) {
    Element* e = Find(id);
    if (!e || e->set != ELESET_GRAPH)
        return MoveEle(id, offset);
    CGraphItem* g = m_graphSet.GetItem(e->index);
    PlaceOnDecimals(g->rings, offset.x, offset.y, false);
    g->rect.OffsetRect(offset.x, offset.y);
    Touch();
    m_pathManager->MoveEle(id, offset.x, offset.y);
    return 1;
}

int CEleSet::StretchEle(int id, CDPoint& base, double sx, double sy) {
    Element* e = Find(id);
    if (!e)
        return 0;
    switch (e->set) {
    case ELESET_GRAPH: {
        CGraphItem* g = m_graphSet.GetItem(e->index);
        g->rings.Stretch(base, sx, sy);
        g->rect = StretchRect(g->rect, base, sx, sy);
        break;
    }
    case ELESET_TABLE: {
        CTableItem* t = m_tableSet.GetItem(e->index);
        const CDRect r = StretchRect(t->GetRect(), base, sx, sy);
        t->origin = r.TopLeft();
        t->size = CDSize(r.Width(), r.Height());
        t->Mirror(sx < 0, sy < 0);
        break;
    }
    case ELESET_IMAGE: {
        CImageItem* im = m_imageSet.GetItem(e->index);
        im->rect = StretchRect(im->rect, base, sx, sy);
        break;
    }
    case ELESET_TEXT: {
        CTextBlock* t = m_textSet->GetBlock(e->index);
        if (std::fabs(sx) < GEOM_EPS || std::fabs(sy) < GEOM_EPS)
            return 0;
        if (t->info.nAdvDrct == TEXT_ADV_GRAPH) {
            // Along a graphic only the characters grow; the graphic places them.
            t->info.dCharWidth *= std::fabs(sx);
            t->info.dCharHeight *= std::fabs(sy);
            t->origin = CDPoint(base.x + (t->origin.x - base.x) * sx, base.y + (t->origin.y - base.y) * sy);
        } else if (!CTextSet::TransformBlock(*t, GetStretchMatric(base, sx, sy))) {
            return 0;
        }
        break;
    }
    default: return 0;
    }
    // An engraving carried onto the element is stretched as its picture would be.
    for (CLaserImagePath* path : CarriedEngravings(id))
        path->SetImageRect(StretchRect(path->GetImageRect(), base, sx, sy));
    // An area clip is stretched with the element.
    for (CBasePath* path : ClippedPaths(id))
        path->AreaClip()->Stretch(base, sx, sy);
    Touch();
    RecalcElePaths(id);
    return 1;
}

int CEleSet::Trans2DimEle(CMatric* matrix, int id) {
    Element* e = Find(id);
    if (!e || !matrix)
        return 0;
    // A text is transformed on a copy first: a matrix it cannot take leaves no backup behind.
    CTextBlock text;
    if (e->set == ELESET_TEXT && !CTextSet::TransformBlock(text = *m_textSet->GetBlock(e->index), *matrix))
        return 0;
    const int backup = DuplicateEntry(e->set, e->index);
    if (backup < 0) {
        // Without its copy the edit could not be undone: the caller's whole edit is refused, told.
        if (m_pUndo && e->set == ELESET_IMAGE) {
            CString why;
            why.Format("there was not enough memory to keep a copy of the picture of element %d for undo", id);
            m_pUndo->RefuseGroup(why);
        }
        return 0;
    }
    KeepCarriedPlaces({e->set, backup}, PlacesOf(id, CarriedEngravings(id)));
    switch (e->set) {
    case ELESET_TEXT: *m_textSet->GetBlock(e->index) = text; break;
    case ELESET_GRAPH: {
        CGraphItem* g = m_graphSet.GetItem(e->index);
        g->rings.Change2Dimision(matrix);
        g->rect = g->rings.GetOutRect();
        break;
    }
    case ELESET_TABLE: {
        CTableItem* t = m_tableSet.GetItem(e->index);
        CDRect r = t->GetRect();
        r *= *matrix;
        t->origin = r.TopLeft();
        t->size = CDSize(r.Width(), r.Height());
        break;
    }
    case ELESET_IMAGE: m_imageSet.GetItem(e->index)->rect *= *matrix; break;
    default: return 0;
    }
    // An engraving carried onto the element is placed on the bounding rectangle of its turned or mirrored
    // picture, as the picture would be.
    for (CLaserImagePath* path : CarriedEngravings(id)) {
        CDRect rect = path->GetImageRect();
        rect *= *matrix;
        path->SetImageRect(rect);
    }
    // An area clip is turned with the element.
    for (CBasePath* path : ClippedPaths(id))
        path->AreaClip()->Change2Dimision(matrix);
    UndoScope scope(m_pUndo);
    if (m_pUndo)
        m_pUndo->AddExchangeUndo(id, backup);
    Touch();
    RecalcElePaths(id);
    return 1;
}

int CEleSet::CopyEleToDest(CEleSet* dest, int id, int page, int) {
    const Element* e = Find(id);
    if (!e || !dest)
        return -1;
    int index = -1;
    switch (e->set) {
    case ELESET_GRAPH: {
        CGraphItem* g = m_graphSet.GetItem(e->index);
        index = dest->m_graphSet.AddRingArray(page, g->rings, g->rect, &g->attr, g->flag, g->kind);
        break;
    }
    case ELESET_TABLE: {
        const CTableItem* t = m_tableSet.GetItem(e->index);
        index = dest->m_tableSet.AddAnTable(t->origin, t->size, t->rows, t->cols, t->lineWidth, page);
        *dest->m_tableSet.GetItem(index) = *t;
        dest->m_tableSet.GetItem(index)->page = page;
        break;
    }
    case ELESET_IMAGE: {
        const CImageItem* im = m_imageSet.GetItem(e->index);
        index = dest->m_imageSet.AddAnImage(im->dib, im->rect, page);
        break;
    }
    case ELESET_TEXT: {
        CTextBlock copy = *m_textSet->GetBlock(e->index);
        copy.page = page;
        copy.relGraph = dest == this ? copy.relGraph : -1;
        if (copy.info.nAdvDrct == TEXT_ADV_GRAPH && copy.relGraph < 0)
            copy.SetAdvDrct(TEXT_ADV_RIGHT);
        index = dest->m_textSet->AdoptBlock(copy);
        break;
    }
    default: break;
    }
    const int kind = e->set; // e is not read after AddAnEle, which may move the elements
    const int copy = index < 0 ? -1 : dest->AddAnEle(kind, index, page, 0);
    m_copyFailure.Empty();
    if (copy < 0 && index >= 0)
        dest->DropEntry(kind, index); // the copy no element holds goes with its memory
    if (copy < 0) {
        m_copyFailure.Format("element %d could not be copied: %s", id,
                             index < 0 && kind == ELESET_IMAGE
                                 ? "there was not enough memory to copy its picture"
                             : index < 0 ? "its copy could not be made"
                                         : "the drawing holds as many elements as it can");
        if (dest->m_pUndo)
            dest->m_pUndo->RefuseGroup(m_copyFailure);
    }
    return copy;
}

int CEleSet::ReplaceByPieces(int id, CRingArray& pieces, std::vector<int>& made) {
    const Element* e = Find(id);
    if (!e || e->set != ELESET_GRAPH)
        return 0;
    const int page = e->page;
    tagELEATTRIBUTE attr = m_graphSet.GetItem(e->index)->attr;
    RecordRemoved(id);
    HideEle(id);
    std::vector<int> seen;
    for (int r = 0; r < pieces.GetRingNumbers(); ++r) {
        const int n = pieces.GetRingAttr(r);
        if (std::find(seen.begin(), seen.end(), n) == seen.end())
            seen.push_back(n);
    }
    std::vector<int> ours;
    for (int n : seen) {
        CRingArray piece;
        pieces.GetAttrSmplRing(piece, n);
        piece.SetInitRingAttr(0);
        CDRect rect = piece.GetOutRect();
        const int index = m_graphSet.AddRingArray(page, piece, rect, &attr, 1, 14);
        const int newId = AddAnEle(ELESET_GRAPH, index, page, 0);
        if (newId < 0)
            continue;
        RecordAdded(newId);
        ours.push_back(newId);
    }
    // Each piece gets copies of the source's paths (kept with the hidden source for undo) that cut the rings
    // its own come from, worked out again from them; an engraving goes to one piece. Where a copy cannot
    // be made whole the group is refused and the caller stops.
    if (CarryPaths(id, ours, RingMatch::ByShape) < 0)
        return -1;
    made.insert(made.end(), ours.begin(), ours.end());
    return (int)ours.size();
}

int CEleSet::CutSelByRegion(int page, CRingArray& cutter) {
    RefusableScope scope(*this);
    const std::vector<int> ids = m_sel;
    std::vector<int> made;
    int count = 0;
    for (int id : ids) {
        const Element* e = Find(id);
        if (!e || e->page != page || e->set != ELESET_GRAPH || (e->attr & ELE_ATTR_LOCKED))
            continue;
        CRingArray closed, open;
        SplitClosedOpen(m_graphSet.GetItem(e->index)->rings, closed, open);
        CRingArray in, out, openIn, openOut;
        const int nIn = CombineRegions(in, closed, cutter, SM_INTERSECT);
        const int nOut = CombineRegions(out, closed, cutter, SM_DIFFERENCE);
        CutOpenRings(openIn, openOut, open, cutter);
        const bool closedCut = nIn > 0 && nOut > 0;
        const bool openCut = openIn.GetRingNumbers() > 0 && openOut.GetRingNumbers() > 0;
        if (!closedCut && !openCut)
            continue;
        // One numbering across all pieces: closed ones keep theirs, open ones follow, one each.
        CRingArray pieces;
        pieces.Add(in);
        for (int r = 0; r < out.GetRingNumbers(); ++r)
            out.SetRingAttr(r, out.GetRingAttr(r) + nIn);
        pieces.Add(out);
        int next = nIn + nOut;
        for (CRingArray* set : {&openIn, &openOut})
            for (int r = 0; r < set->GetRingNumbers(); ++r)
                set->SetRingAttr(r, next++);
        pieces.Add(openIn);
        pieces.Add(openOut);
        const int pieceCount = ReplaceByPieces(id, pieces, made);
        if (pieceCount < 0)
            return 0; // taken back as the scope closes
        count += pieceCount;
    }
    for (int id : made)
        AppendNewSelEleID(id);
    return count;
}

int CEleSet::CutSelByLine(int page, CDPoint p1, CDPoint p2) {
    CDPoint d = p2 - p1;
    const double len = d.GetLength();
    if (len < GEOM_EPS || m_sel.empty())
        return 0;
    d = d * (1.0 / len);
    const CDPoint n(-d.y, d.x);
    // A half-plane large enough to hold the selection: a rectangle on one side of the line.
    const CDRect all = GetAllSlctRectOut();
    const CDPoint mid((all.left + all.right) / 2, (all.top + all.bottom) / 2);
    const double reach = 2 * (all.Width() + all.Height() + (mid - p1).GetLength()) + 10;
    CDPointArray pts;
    pts.Add(p1 - d * reach);
    pts.Add(p1 + d * reach);
    pts.Add(p1 + d * reach + n * reach);
    pts.Add(p1 - d * reach + n * reach);
    CRingArray cutter;
    cutter.AddPolygon(pts);
    return CutSelByRegion(page, cutter);
}

int CEleSet::CutSelByRect(int page, CDPoint p1, CDPoint p2, double angle) {
    CRingArray cutter;
    cutter.AddRectangle(p1, p2, angle);
    return CutSelByRegion(page, cutter);
}

int CEleSet::CutSelByEllipse(int page, CDPoint centre, double a, double b, double angle) {
    a = std::fabs(a), b = std::fabs(b);
    if (a < GEOM_EPS || b < GEOM_EPS)
        return 0;
    if (a < b)
        std::swap(a, b), angle += GEOM_HALF_PI;
    CRingArray cutter;
    cutter.AddEllipse(centre, a, b, angle);
    return CutSelByRegion(page, cutter);
}

int CEleSet::SplitSlctEle(int page, CRingArray& rings) {
    CRingArray closed, open;
    SplitClosedOpen(rings, closed, open);
    if (closed.GetRingNumbers() == 0)
        return 0;
    return CutSelByRegion(page, closed);
}

int CEleSet::Combine(int page, int operation) {
    std::vector<int> ids;
    for (int id : m_sel) {
        const Element* e = Find(id);
        if (e && e->page == page && e->set == ELESET_GRAPH && !(e->attr & ELE_ATTR_LOCKED))
            ids.push_back(id);
    }
    if (ids.size() < 2)
        return -1;
    CRingArray acc;
    acc.Add(m_graphSet.GetItem(GetEleTypeID(ids[0]))->rings);
    for (size_t i = 1; i < ids.size(); ++i) {
        CRingArray next;
        CombineRegions(next, acc, m_graphSet.GetItem(GetEleTypeID(ids[i]))->rings, operation);
        acc.RemoveAll();
        acc.Add(next);
    }
    if (acc.GetRingNumbers() == 0)
        return -1;
    acc.SetInitRingAttr(0);
    RefusableScope scope(*this);
    tagELEATTRIBUTE attr = m_graphSet.GetItem(GetEleTypeID(ids[0]))->attr;
    CDRect rect = acc.GetOutRect();
    const int index = m_graphSet.AddRingArray(page, acc, rect, &attr, 1, 14);
    const int newId = AddAnEle(ELESET_GRAPH, index, page, 0);
    RecordAdded(newId);
    // The result gets the sources' paths, worked out from its outline; the sources keep theirs for undo.
    if (JoinPaths(ids, newId, true) < 0)
        return -1; // taken back as the scope closes
    for (int id : ids) {
        RecordRemoved(id);
        HideEle(id);
    }
    AppendNewSelEleID(newId);
    return newId;
}

int CEleSet::CombEles(int page, int mode) {
    if (mode < SM_UNION || mode > SM_DIFFERENCE)
        return -1;
    return Combine(page, mode);
}

int CEleSet::CombineSelEles(int page) { return Combine(page, SM_XOR); }

int CEleSet::ChangeGraphBolder(void*, int id, double distance, int colour, int direction, int keepSource, int count,
                               int style) {
    const Element* e = Find(id);
    if (!e || e->set != ELESET_GRAPH || std::fabs(distance) < GEOM_EPS)
        return 0;
    if (count < 1)
        count = 1;
    const int page = e->page;
    CRingArray source;
    source.Add(m_graphSet.GetItem(e->index)->rings);
    RefusableScope scope(*this);
    std::vector<int> made;
    for (int k = 1; k <= count; ++k) {
        CRingArray out;
        const double d = std::fabs(distance) * k;
        GetBorderData(nullptr, out, source, direction == 0 ? -d : d, 0, style);
        if (out.GetRingNumbers() == 0)
            break;
        out.SetInitRingAttr(0);
        tagELEATTRIBUTE attr{};
        attr.color = colour;
        CDRect rect = out.GetOutRect();
        const int newId = AddAnEle(ELESET_GRAPH, m_graphSet.AddRingArray(page, out, rect, &attr, 1, 14), page, 0);
        RecordAdded(newId);
        made.push_back(newId);
    }
    // Offsets that replace their source get its paths, each ring those of the ring it lies nearest to, an
    // engraving the first offset alone.
    if (!keepSource && !made.empty()) {
        if (CarryPaths(id, made, RingMatch::Nearest) < 0)
            return 0; // taken back as the scope closes
        RecordRemoved(id);
        HideEle(id);
    }
    return (int)made.size();
}

int CEleSet::ChangeEleBold(int id, double width, int colour, int, int outerOnly, int style) {
    const Element* e = Find(id);
    width = std::fabs(width);
    if (!e || e->set != ELESET_GRAPH || width < GEOM_EPS)
        return -1;
    const int page = e->page;
    CRingArray closed, open;
    SplitClosedOpen(m_graphSet.GetItem(e->index)->rings, closed, open);
    CRingArray result;
    if (closed.GetRingNumbers() > 0) {
        CRingArray grown;
        GetBorderData(nullptr, grown, closed, -width, 0, style);
        if (outerOnly) {
            result.Add(grown);
        } else {
            CRingArray shrunk;
            GetBorderData(nullptr, shrunk, closed, width, 0, style);
            CombineRegions(result, grown, shrunk, SM_DIFFERENCE);
        }
    }
    if (open.GetRingNumbers() > 0) {
        CRingArray band;
        GetBorderData(nullptr, band, open, width, 0, style);
        result.Add(band);
    }
    if (result.GetRingNumbers() == 0)
        return -1;
    result.SetInitRingAttr(0);
    UndoScope scope(m_pUndo);
    tagELEATTRIBUTE attr{};
    attr.color = colour;
    CDRect rect = result.GetOutRect();
    const int newId = AddAnEle(ELESET_GRAPH, m_graphSet.AddRingArray(page, result, rect, &attr, 1, 14), page, 0);
    RecordAdded(newId);
    return newId;
}

int CEleSet::ChangeSelColorIndex(int index) {
    UndoScope scope(m_pUndo);
    int count = 0;
    for (int id : m_sel) {
        const Element* e = Find(id);
        if (!e || e->set != ELESET_GRAPH)
            continue;
        const int backup = m_graphSet.Duplicate(e->index);
        m_graphSet.GetItem(e->index)->attr.color = index;
        if (m_pUndo)
            m_pUndo->AddExchangeUndo(id, backup);
        ++count;
    }
    return count;
}
