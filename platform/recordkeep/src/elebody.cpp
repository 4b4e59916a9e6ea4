// The body of the element set (format with offsets in the library's README).
//
// Storing writes the live elements in drawing order, each as a head with its payload size and its
// payload, and (from version 2) the path manager's paths of the element in their own archive, led by their
// length. Loading reads into this set after emptying it; every count and size is checked against what
// the archive still holds before anything is made for it, and any damage empties the set again before the
// archive exception goes on to the caller, so nothing half-read stays.
#include "eleset.h"

#include "membuffer.h"
#include "textset.h"
#include "pathmanager.h"
#include "undoredo.h"
#include "winport/keptpages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kHeadBytes = 20;       // id, set, page, attributes, payload size
constexpr UINT kGraphFixedBytes = 60; // kind, flag, attribute record, rectangle, ring count
constexpr UINT kTableBytes = 48;
constexpr UINT kImageFixedBytes = 36;
constexpr UINT kTextFixedBytes = 388;
// Buffer of the archives over one element's path record (most records are a few bytes; longer writes and
// reads go past the buffer).
constexpr int kPathBufferBytes = 256;
// How many elements ahead storing asks for an element's graph entry, and for the ring tables it points to.
constexpr size_t kPrefetchEntry = 8;
constexpr size_t kPrefetchTables = 4;

void WriteText(CArchive& ar, const CTextBlock& b, int relatedId) {
    ar << (unsigned)(kTextFixedBytes + b.text.size());
    ar << b.colour << b.origin.x << b.origin.y;
    ar.Write(&b.font, sizeof b.font);
    ar.Write(&b.info, sizeof b.info);
    ar.Write(&b.arc, sizeof b.arc);
    ar << relatedId << (unsigned)b.text.size();
    ar.Write(b.text.data(), (UINT)b.text.size());
}

void Fail(int cause) { AfxThrowArchiveException(cause); }

void WriteRect(CArchive& ar, const CDRect& r) { ar << r.left << r.right << r.top << r.bottom; }

CDRect ReadRect(CArchive& ar) {
    CDRect r;
    ar >> r.left >> r.right >> r.top >> r.bottom;
    return r;
}

// A table's cells after its line fractions: uint32 merged block count m, m blocks, uint32 1 when the
// line widths follow (else 0), then every piece of the row lines and of the column lines.
UINT TableCellBytes(const CTableItem& t) {
    const UINT widths = t.rowLineWidth.empty() ? 0 : (UINT)(8 * (t.rowLineWidth.size() + t.colLineWidth.size()));
    return 8 + (UINT)(sizeof(CTableMerge) * t.merged.size()) + widths;
}

void WriteTableCells(CArchive& ar, const CTableItem& t) {
    ar << (unsigned)t.merged.size();
    ar.Write(t.merged.data(), (UINT)(sizeof(CTableMerge) * t.merged.size()));
    ar << (unsigned)(t.rowLineWidth.empty() ? 0 : 1);
    for (double w : t.rowLineWidth)
        ar << w;
    for (double w : t.colLineWidth)
        ar << w;
}

// Reads exactly bytes of cells into t (rows, columns and line width already set); refuses what does not
// fill them exactly or what the table cannot take.
void ReadTableCells(CArchive& ar, CTableItem& t, UINT bytes) {
    unsigned count = 0, widths = 0;
    if (bytes < 8)
        Fail(CArchiveException::badIndex);
    ar >> count;
    if ((uint64_t)count * sizeof(CTableMerge) > bytes - 8)
        Fail(CArchiveException::badIndex);
    t.merged.resize(count);
    if (ar.Read(t.merged.data(), (UINT)(count * sizeof(CTableMerge))) != count * sizeof(CTableMerge))
        Fail(CArchiveException::endOfFile);
    ar >> widths;
    const uint64_t pieces = ((uint64_t)t.rows + 1) * (uint64_t)t.cols + ((uint64_t)t.cols + 1) * (uint64_t)t.rows;
    const uint64_t rest = bytes - 8 - (uint64_t)count * sizeof(CTableMerge);
    if (widths > 1 || rest != (widths ? 8 * pieces : 0))
        Fail(CArchiveException::badIndex);
    if (widths) {
        t.rowLineWidth.resize((size_t)(t.rows + 1) * t.cols);
        t.colLineWidth.resize((size_t)(t.cols + 1) * t.rows);
        for (double& w : t.rowLineWidth)
            ar >> w;
        for (double& w : t.colLineWidth)
            ar >> w;
    }
    if (!t.AreCellsSound())
        Fail(CArchiveException::badIndex);
}

UINT RingBytes(const CRingArray& rings) {
    UINT bytes = 4;
    for (int r = 0; r < rings.GetRingNumbers(); ++r)
        bytes += 8 + 70u * rings.GetRingFigureNumber(r);
    return bytes;
}

} // namespace

void CEleSet::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        std::vector<int> live;
        for (int id : m_order)
            if (Find(id))
                live.push_back(id);
        bool borders = false;
        for (int id : live)
            borders = borders || m_borders.count(id) > 0;
        const DWORD version = borders ? ELESET_BODY_VERSION_BORDERS : ELESET_BODY_VERSION;
        ar << (unsigned)version << std::max((int)m_elements.size(), m_nextIdFloor);
        CBodyBuffer paths;
        // Each element's paths, found in one pass over the path list: the places of element id's paths, in
        // the list's order, are placeAt[pathStart[id]] up to placeAt[pathStart[id + 1]] (most elements have
        // none: their record is the count 0 alone).
        std::vector<int> pathStart(m_elements.size() + 1, 0), placeAt;
        {
            const int pathCount = m_pathManager->GetAllPathNumber();
            std::vector<int> owners((size_t)std::max(pathCount, 0), -1);
            for (int i = 0; i < pathCount; ++i) {
                const CBasePath* path = m_pathManager->GetPath(i);
                const int owner = path ? path->GetSrcEleID() : -1;
                if (owner >= 0 && (size_t)owner < m_elements.size()) {
                    owners[(size_t)i] = owner;
                    pathStart[(size_t)owner + 1]++;
                }
            }
            for (size_t k = 1; k < pathStart.size(); ++k)
                pathStart[k] += pathStart[k - 1];
            placeAt.resize((size_t)pathStart.back());
            std::vector<int> next(pathStart.begin(), pathStart.end() - 1);
            for (int i = 0; i < pathCount; ++i)
                if (owners[(size_t)i] >= 0)
                    placeAt[(size_t)next[(size_t)owners[(size_t)i]]++] = i;
        }
        ar.Write(m_palette.GetDesignPalette(), sizeof(tagDesignPalette));
        ar << (int)live.size();
        // The graph entry of the element k places on in the order, if there is one.
        const auto graphAt = [&](size_t k) -> const CGraphItem* {
            if (k >= live.size())
                return nullptr;
            const Element& e = m_elements[(size_t)live[k]];
            return e.set == ELESET_GRAPH ? m_graphSet.GetItem(e.index) : nullptr;
        };
        try {
            for (size_t k = 0; k < live.size(); ++k) {
                // Each element's entry and ring tables lie apart in memory: they are asked into the cache a few
                // elements ahead (the entry first, then the tables it points to), so that writing an element
                // seldom waits for them. This changes nothing that is written.
                if (const CGraphItem* ahead = graphAt(k + kPrefetchEntry)) {
                    for (size_t line = 0; line < sizeof(CGraphItem); line += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + line);
                }
                if (const CGraphItem* ahead = graphAt(k + kPrefetchTables)) {
                    __builtin_prefetch(ahead->rings.m_RingStart.GetData());
                    __builtin_prefetch(ahead->rings.m_FigureNum.GetData());
                    __builtin_prefetch(ahead->rings.m_RingAttr.GetData());
                }
                const int id = live[k];
                const Element& e = m_elements[id];
                ar << id << e.set << e.page << (unsigned)e.attr;
                switch (e.set) {
                case ELESET_GRAPH: {
                    CGraphItem* g = m_graphSet.GetItem(e.index);
                    ar << (unsigned)(kGraphFixedBytes + RingBytes(g->rings) - 4);
                    ar << g->kind << g->flag;
                    ar.Write(&g->attr, sizeof(tagELEATTRIBUTE));
                    WriteRect(ar, g->rect);
                    ar << g->rings.GetRingNumbers();
                    for (int r = 0; r < g->rings.GetRingNumbers(); ++r) {
                        const int n = g->rings.GetRingFigureNumber(r);
                        ar << n << g->rings.GetRingAttr(r);
                        // The figures lie one after the other within a block: written a run at a time, from
                        // where they lie (the set does not change while it is stored).
                        const int first = (int)g->rings.m_RingStart[r];
                        for (int i = 0; i < n;) {
                            int run = 0;
                            const void* at = g->rings.m_FigureArray.GetRunAt(first + i, run);
                            run = std::min(run, n - i);
                            ar.WriteHeld(at, (UINT)(run * sizeof(tagFIGURE)));
                            i += run;
                        }
                    }
                    break;
                }
                case ELESET_TABLE: {
                    const CTableItem* t = m_tableSet.GetItem(e.index);
                    // Lines that are not evenly spaced follow as fractions: every row line, then every column line.
                    // Merged cells or line widths follow the fractions (then always written).
                    const bool cells = !t->merged.empty() || !t->rowLineWidth.empty();
                    const bool placed = cells || !t->rowAt.empty() || !t->colAt.empty();
                    const UINT lineBytes = placed ? (UINT)(8 * (t->rows - 1 + t->cols - 1)) : 0;
                    ar << kTableBytes + lineBytes + (cells ? TableCellBytes(*t) : 0) << t->origin.x << t->origin.y
                       << t->size.cx << t->size.cy << t->rows << t->cols << t->lineWidth;
                    if (placed) {
                        for (int i = 1; i < t->rows; ++i)
                            ar << (t->rowAt.empty() ? (double)i / t->rows : t->rowAt[(size_t)i - 1]);
                        for (int j = 1; j < t->cols; ++j)
                            ar << (t->colAt.empty() ? (double)j / t->cols : t->colAt[(size_t)j - 1]);
                    }
                    if (cells)
                        WriteTableCells(ar, *t);
                    break;
                }
                case ELESET_IMAGE: {
                    const CImageItem* im = m_imageSet.GetItem(e.index);
                    const UINT bytes = (UINT)GlobalSize(im->dib);
                    ar << (unsigned)(kImageFixedBytes + bytes);
                    WriteRect(ar, im->rect);
                    ar << bytes;
                    ar.Write(GlobalLock(im->dib), bytes);
                    GlobalUnlock(im->dib);
                    break;
                }
                case ELESET_TEXT: {
                    const CTextBlock* b = m_textSet->GetBlock(e.index);
                    WriteText(ar, *b, b->info.nAdvDrct == TEXT_ADV_GRAPH ? GetEleIDbyTypeID(ELESET_GRAPH, b->relGraph) : -1);
                    break;
                }
                }
                const int pathsOwned = pathStart[(size_t)id + 1] - pathStart[(size_t)id];
                if (pathsOwned == 0) {
                    ar << (unsigned)sizeof(int) << 0;
                    if (borders)
                        WriteBorder(ar, id);
                    continue;
                }
                paths.SetLength(0);
                paths.SeekToBegin();
                {
                    CArchive pathAr(&paths, CArchive::store, kPathBufferBytes);
                    m_pathManager->WritePaths(pathAr, placeAt.data() + pathStart[(size_t)id], pathsOwned);
                    WriteRingCovers(pathAr, placeAt.data() + pathStart[(size_t)id], pathsOwned);
                    pathAr.Close();
                }
                ar << (unsigned)paths.Bytes().size();
                ar.Write(paths.Bytes().data(), (UINT)paths.Bytes().size());
                if (borders)
                    WriteBorder(ar, id);
            }
        } catch (...) {
            // Figures written from where they lie must not wait in the archive for a set that may be gone
            // by the time the caller's archive is closed: they go out now, or not at all.
            try {
                ar.Flush();
            } catch (CException* e) {
                e->Delete();
            } catch (...) {
            }
            throw;
        }
        // The figures written from where they lie go out now, before the caller may change the set.
        ar.Flush();
        m_bodyVersion = version;
        return;
    }

    RemoveAll();
    try {
        unsigned version = 0;
        ar >> version;
        if (version != ELESET_BODY_VERSION && version != ELESET_BODY_VERSION_NO_PATHS &&
            version != ELESET_BODY_VERSION_BORDERS)
            Fail(CArchiveException::badSchema);
        LoadElements(ar, version != ELESET_BODY_VERSION_NO_PATHS, version == ELESET_BODY_VERSION_BORDERS);
        m_bodyVersion = version;
    } catch (...) {
        RemoveAll();
        throw;
    }
    Touch();
}

void CEleSet::SerializeOld(CArchive& ar) {
    if (ar.IsStoring())
        return;
    RemoveAll();
    try {
        unsigned version = 0;
        ar >> version;
        if (version < ELESET_OLD_BODY_FIRST || version > ELESET_OLD_BODY_HINT_LINES)
            Fail(CArchiveException::badSchema);
        LoadElements(ar, false);
        m_bodyVersion = version;
    } catch (...) {
        RemoveAll();
        throw;
    }
    Touch();
}

// One element's paths: their length, then the path manager's archive of them, then their ring covers when
// any path has one, then their area clips when any has one; nothing else may follow.
int CEleSet::LoadPaths(CArchive& ar, int id) {
    unsigned bytes = 0;
    ar >> bytes;
    ar.CheckBytesLeft(bytes);
    int none = -1;
    if (bytes == sizeof none) {
        // Most elements have no paths: their record is the count 0 alone.
        ar >> none;
        if (none == 0)
            return -1;
    }
    std::vector<BYTE> record(bytes);
    if (bytes == sizeof none)
        std::memcpy(record.data(), &none, sizeof none);
    else if (ar.Read(record.data(), bytes) != bytes)
        Fail(CArchiveException::endOfFile);
    CBodyBuffer file(std::move(record));
    CArchive pathAr(&file, CArchive::load, kPathBufferBytes);
    const int first = m_pathManager->GetAllPathNumber();
    m_pathManager->ReadEle(pathAr, id, ELESET_PATH_RECORD_VERSION);
    DWORD mark = 0;
    UINT got = pathAr.Read(&mark, sizeof mark);
    int highest = -1;
    if (got == sizeof mark && mark == ELESET_RING_COVER_MARK) {
        highest = ReadRingCovers(pathAr, first, bytes);
        got = pathAr.Read(&mark, sizeof mark);
    }
    if (got == sizeof mark && mark == ELESET_AREA_CLIP_MARK) {
        ReadAreaClips(pathAr, first);
        got = pathAr.Read(&mark, 1);
    }
    if (got != 0)
        Fail(CArchiveException::badIndex);
    return highest;
}

void CEleSet::WriteBorder(CArchive& ar, int id) {
    const auto b = m_borders.find(id);
    if (b == m_borders.end()) {
        ar << 0u;
        return;
    }
    ar << (unsigned)sizeof(tagELEBORDERPARA);
    ar.Write(&b->second, sizeof(tagELEBORDERPARA));
}

// One element's border: its length, 0 or a whole record.
void CEleSet::LoadBorder(CArchive& ar, int id) {
    unsigned bytes = 0;
    ar >> bytes;
    if (bytes == 0)
        return;
    if (bytes != sizeof(tagELEBORDERPARA))
        Fail(CArchiveException::badIndex);
    tagELEBORDERPARA border;
    if (ar.Read(&border, sizeof border) != sizeof border)
        Fail(CArchiveException::endOfFile);
    m_borders[id] = border;
}

void CEleSet::LoadElements(CArchive& ar, bool withPaths, bool withBorders) {
    int nextId = 0, count = 0;
    ar >> nextId;
    tagDesignPalette palette;
    if (ar.Read(&palette, sizeof palette) != sizeof palette)
        Fail(CArchiveException::endOfFile);
    if (palette.nColorNum < 0 || palette.nColorNum > DESIGN_PALETTE_MAX)
        Fail(CArchiveException::badIndex);
    ar >> count;
    if (nextId < 0 || nextId > ELESET_ID_LIMIT || count < 0 || count > nextId)
        Fail(CArchiveException::badIndex);
    ar.CheckBytesLeft((ULONGLONG)count * kHeadBytes);
    // Room follows the ids the body really holds; the next id is only remembered. The count was checked
    // against the bytes the file still holds, so room for it can be taken at once.
    m_elements.clear();
    m_elements.reserve((size_t)count);
    m_order.reserve(m_order.size() + (size_t)count);
    std::vector<std::pair<int, int>> covered; // per element with ring covers, the highest ring they name
    for (int k = 0; k < count; ++k) {
        int id = 0, set = 0, page = 0;
        unsigned attr = 0, bytes = 0;
        ar >> id >> set >> page >> attr >> bytes;
        if (id < 0 || id >= nextId || ((size_t)id < m_elements.size() && m_elements[id].live))
            Fail(CArchiveException::badIndex);
        ar.CheckBytesLeft(bytes);
        int index = -1;
        switch (set) {
        case ELESET_GRAPH: {
            if (bytes < kGraphFixedBytes)
                Fail(CArchiveException::badIndex);
            int kind = 0, flag = 0, rings = 0;
            tagELEATTRIBUTE at;
            ar >> kind >> flag;
            if (ar.Read(&at, sizeof at) != sizeof at)
                Fail(CArchiveException::endOfFile);
            CDRect rect = ReadRect(ar);
            ar >> rings;
            UINT used = kGraphFixedBytes;
            if (rings < 0 || (ULONGLONG)rings * 8 > bytes - used)
                Fail(CArchiveException::badIndex);
            std::unique_ptr<CGraphItem> item;
            {
                // The figure blocks are taken without clearing what a closed set left in them: the figures are
                // read over them, and what they do not cover is cleared when the element is complete.
                // The figures' bytes: the element's bytes after its fixed part, less each ring's count and attribute
                // (checked above to fit), so that the kept block taken was written as far as they reach.
                winport::PageOverwrite blocks(bytes - used - 8u * (UINT)rings);
                item = std::make_unique<CGraphItem>();
                item->page = page;
                item->rect = rect;
                item->attr = at;
                item->flag = flag;
                item->kind = kind;
                CRingArray& ra = item->rings;
                // The ring count was checked against the element's bytes: the three ring tables get their
                // room once, exactly, instead of growing ring by ring.
                ra.m_RingStart.SetSize(rings);
                ra.m_FigureNum.SetSize(rings);
                ra.m_RingAttr.SetSize(rings);
                for (int r = 0; r < rings; ++r) {
                    int n = 0, ringAttr = 0;
                    ar >> n >> ringAttr;
                    used += 8;
                    if (n < 1 || n > RING_MAX_FIGURES || (ULONGLONG)n * 70 > bytes - used)
                        Fail(CArchiveException::badIndex);
                    used += 70u * n;
                    // The ring's figures are read into the element's array as one run, as AddNewRing would add
                    // them, through the archive's buffer: a read call for each element costs more than copying
                    // the figures out of large reads.
                    bool shortRead = false;
                    const int first = ra.m_FigureArray.AddRunFilled(n, [&](void* to, int run) {
                        blocks.Prepare(to, 70u * run);
                        shortRead = ar.ReadUncached(to, 70u * run) != 70u * run;
                        if (!shortRead)
                            blocks.Written(to, 70u * run);
                        return !shortRead;
                    });
                    if (shortRead)
                        Fail(CArchiveException::endOfFile);
                    if (first == STRUCT_COLLECT_FAILED)
                        AfxThrowMemoryException();
                    ra.m_RingStart[r] = (DWORD)first;
                    ra.m_FigureNum[r] = (WORD)n;
                    ra.m_RingAttr[r] = (WORD)ringAttr;
                }
            }
            if (used != bytes)
                Fail(CArchiveException::badIndex);
            index = m_graphSet.Adopt(std::move(item));
            break;
        }
        case ELESET_TABLE: {
            if (bytes < kTableBytes)
                Fail(CArchiveException::badIndex);
            CDPoint origin;
            CDSize size;
            int rows = 0, cols = 0;
            double width = 0;
            ar >> origin.x >> origin.y >> size.cx >> size.cy >> rows >> cols >> width;
            if (rows < 1 || cols < 1)
                Fail(CArchiveException::badIndex);
            std::vector<double> rowAt, colAt;
            const uint64_t lineBytes = 8 * ((uint64_t)(rows - 1) + (uint64_t)(cols - 1));
            if (bytes != kTableBytes) {
                // The placed lines: exactly one fraction per inner line, each inside and after the one before.
                if (bytes - kTableBytes < lineBytes)
                    Fail(CArchiveException::badIndex);
                rowAt.resize((size_t)rows - 1);
                colAt.resize((size_t)cols - 1);
                for (double& f : rowAt)
                    ar >> f;
                for (double& f : colAt)
                    ar >> f;
                if (!CTableItem::AreLinesSound(rowAt, rows) || !CTableItem::AreLinesSound(colAt, cols))
                    Fail(CArchiveException::badIndex);
            }
            CTableItem cells;
            cells.rows = rows, cells.cols = cols, cells.lineWidth = width;
            if (bytes > kTableBytes + lineBytes)
                ReadTableCells(ar, cells, bytes - kTableBytes - (UINT)lineBytes);
            index = m_tableSet.AddAnTable(origin, size, rows, cols, width, page);
            CTableItem* t = m_tableSet.GetItem(index);
            t->rowAt = std::move(rowAt);
            t->colAt = std::move(colAt);
            t->merged = std::move(cells.merged);
            t->rowLineWidth = std::move(cells.rowLineWidth);
            t->colLineWidth = std::move(cells.colLineWidth);
            break;
        }
        case ELESET_IMAGE: {
            if (bytes < kImageFixedBytes)
                Fail(CArchiveException::badIndex);
            CDRect rect = ReadRect(ar);
            unsigned dibBytes = 0;
            ar >> dibBytes;
            if (dibBytes == 0 || dibBytes != bytes - kImageFixedBytes)
                Fail(CArchiveException::badIndex);
            HDIB dib = GlobalAlloc(GMEM_MOVEABLE, dibBytes);
            if (!dib)
                AfxThrowMemoryException();
            const UINT got = ar.Read(GlobalLock(dib), dibBytes);
            GlobalUnlock(dib);
            index = m_imageSet.AdoptImage(dib, rect, page);
            if (got != dibBytes)
                Fail(CArchiveException::endOfFile);
            break;
        }
        case ELESET_TEXT: {
            if (!withPaths) // older bodies hold no texts
                Fail(CArchiveException::badSchema);
            if (bytes < kTextFixedBytes)
                Fail(CArchiveException::badIndex);
            CTextBlock b;
            unsigned textBytes = 0;
            ar >> b.colour >> b.origin.x >> b.origin.y;
            if (ar.Read(&b.font, sizeof b.font) != sizeof b.font || ar.Read(&b.info, sizeof b.info) != sizeof b.info ||
                ar.Read(&b.arc, sizeof b.arc) != sizeof b.arc)
                Fail(CArchiveException::endOfFile);
            ar >> b.relGraph >> textBytes;
            const bool knownDrct = (b.info.nAdvDrct >= TEXT_ADV_RIGHT && b.info.nAdvDrct <= TEXT_ADV_UP) ||
                                   b.info.nAdvDrct == TEXT_ADV_ARC || b.info.nAdvDrct == TEXT_ADV_GRAPH;
            if (textBytes != bytes - kTextFixedBytes || !(b.info.dCharWidth > 0) || !(b.info.dCharHeight > 0) ||
                !std::isfinite(b.info.dCharWidth) || !std::isfinite(b.info.dCharHeight) || !knownDrct ||
                !CTextSet::IsFrameSound(b.info))
                Fail(CArchiveException::badIndex);
            b.text.resize(textBytes);
            if (ar.Read(b.text.data(), textBytes) != textBytes)
                Fail(CArchiveException::endOfFile);
            b.page = page;
            b.caret = (int)b.text.size();
            index = m_textSet->AdoptBlock(b);
            break;
        }
        default: Fail(CArchiveException::badSchema);
        }
        if ((size_t)id >= m_elements.size())
            m_elements.resize((size_t)id + 1);
        Element& e = m_elements[id];
        e.set = set;
        e.index = index;
        e.page = page;
        e.attr = attr;
        e.live = true;
        m_order.push_back(id);
        if (attr & ELE_ATTR_LOCKED)
            m_locks.push_back(id);
        if (withPaths)
            if (const int ring = LoadPaths(ar, id); ring >= 0)
                covered.emplace_back(id, ring);
        if (withBorders)
            LoadBorder(ar, id);
    }
    // Texts along a graphic name their graph by element id in the body; in the set by its entry.
    for (int i = 0; i < m_textSet->GetSize(); ++i) {
        CTextBlock* b = m_textSet->GetBlock(i);
        if (b->info.nAdvDrct != TEXT_ADV_GRAPH)
            continue;
        const Element* g = b->relGraph >= 0 && b->relGraph < nextId ? Find(b->relGraph) : nullptr;
        if (!g || g->set != ELESET_GRAPH)
            Fail(CArchiveException::badIndex);
        b->relGraph = g->index;
    }
    CheckRingCovers(covered);
    *m_palette.GetDesignPalette() = palette;
    m_nextIdFloor = nextId;
}
