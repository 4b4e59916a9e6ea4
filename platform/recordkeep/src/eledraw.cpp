// Drawing of elements and of their marks. Elements are drawn through the drawing context in their palette
// colours; the marks (selection handles, lock crosses, measure boxes) are drawn in XOR, so drawing them a
// second time removes them. Every drawing restores the DC's pen and raster operation.
#include "eleset.h"
#include "textset.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// Half the size of a lock cross, in device units.
constexpr int kLockCrossUnits = 4;

class PenScope {
public:
    PenScope(CDC* dc, int style, COLORREF colour, int rop = -1) : m_dc(dc), m_pen(style, 1, colour) {
        m_old = dc->SelectObject(&m_pen);
        if (rop >= 0)
            m_oldRop = dc->SetROP2(rop);
    }
    ~PenScope() {
        if (m_oldRop >= 0)
            m_dc->SetROP2(m_oldRop);
        m_dc->SelectObject(m_old);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
    int m_oldRop = -1;
};

} // namespace

// The solid pens of one drawing pass, made once per colour: a page of many elements in a few colours
// makes a few pens instead of one per element. The DC's own pen comes back when the pass ends.
class ElePens {
public:
    explicit ElePens(CDC* dc) : m_dc(dc) {}
    ~ElePens() {
        if (m_selected)
            m_dc->SelectObject(m_old);
    }
    ElePens(const ElePens&) = delete;
    ElePens& operator=(const ElePens&) = delete;
    void Use(COLORREF colour) {
        if (m_selected && colour == m_colour)
            return; // the pen of the element before
        m_colour = colour;
        std::unique_ptr<CPen>& pen = m_pens[colour];
        if (!pen)
            pen = std::make_unique<CPen>(PS_SOLID, 1, colour);
        CPen* old = m_dc->SelectObject(pen.get());
        if (!m_selected)
            m_old = old, m_selected = true;
    }

private:
    CDC* m_dc;
    std::unordered_map<COLORREF, std::unique_ptr<CPen>> m_pens;
    CPen* m_old = nullptr;
    bool m_selected = false;
    COLORREF m_colour = 0; // the colour of the pen selected last
};

namespace {

// A pass over a page of many elements waits mostly on memory: each element's graph entry, its ring
// tables and its figures lie apart from those of the next element. The pass asks for them a few elements
// ahead, one step of the chain at a time: the entry first, then the tables it points to and, for an
// element in view, its first figures.
constexpr size_t kAheadEntry = 12, kAheadTables = 8, kAheadFigures = 4;

void FetchEntry(const CGraphItem* g) {
    const char* bytes = reinterpret_cast<const char*>(g);
    for (size_t at = 0; at < sizeof(CGraphItem); at += 64)
        __builtin_prefetch(bytes + at);
}

void FetchTables(const CGraphItem* g) {
    __builtin_prefetch(g->rings.m_RingStart.GetData());
    __builtin_prefetch(g->rings.m_FigureNum.GetData());
}

void FetchFigures(const CGraphItem* g) {
    const CFigureArray& figures = g->rings.m_FigureArray;
    const int n = std::min(figures.GetSizes(), 4);
    if (n <= 0)
        return;
    const char* first = static_cast<const char*>(figures.CStructCollect::GetAt(0));
    for (size_t at = 0; at < n * sizeof(tagFIGURE); at += 64)
        __builtin_prefetch(first + at);
}

// Calls draw(id) for the ids in order; entry(id) is the id's graph entry, or null when it has none or is
// not drawn in this pass.
template <class Entry, class Draw>
void FetchingPass(const std::vector<int>& ids, const CDRect& visible, Entry entry, Draw draw) {
    const size_t n = ids.size();
    auto inView = [&](size_t i, const CGraphItem*& g) {
        g = i < n ? entry(ids[i]) : nullptr;
        return g && g->rect.IsIntersect(visible);
    };
    const CGraphItem* g = nullptr;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAheadEntry < n && (g = entry(ids[i + kAheadEntry])) != nullptr)
            FetchEntry(g);
        if (inView(i + kAheadTables, g))
            FetchTables(g);
        if (inView(i + kAheadFigures, g))
            FetchFigures(g);
        draw(ids[i]);
    }
}

void Corners(const CDRect& r, CDPoint out[4]) {
    out[0] = CDPoint(r.left, r.top);
    out[1] = CDPoint(r.right, r.top);
    out[2] = CDPoint(r.right, r.bottom);
    out[3] = CDPoint(r.left, r.bottom);
}

} // namespace

void CEleSet::DrawOne(CDC* dc, CDrawOutput* output, const CDRect& visible, int id, const COLORREF* colour,
                      ElePens* pens) {
    const Element* e = Find(id);
    if (!e || !dc || !output)
        return;
    CDRect rect = GetEleRect(id);
    if (!rect.IsIntersect(visible))
        return;
    if (e->set == ELESET_IMAGE) {
        output->DrawImage(dc, rect, m_imageSet.GetItem(e->index)->dib);
        return;
    }
    const COLORREF c = colour ? *colour : m_palette.GetRGBColor(dc, GetEleColorIndex(id));
    std::optional<PenScope> own;
    if (pens)
        pens->Use(c);
    else
        own.emplace(dc, PS_SOLID, c);
    if (e->set == ELESET_GRAPH) {
        CRingArray& rings = m_graphSet.GetItem(e->index)->rings;
        // An element wholly in view needs no clipping (its rectangle bounds its outline).
        CDRect common;
        if (common.IntersectRect(rect, visible) && common == rect && !rings.IsMarkPoint())
            output->DrawQuickRing(dc, rings);
        else
            output->DrawRing(dc, visible, rings);
    } else if (e->set == ELESET_TEXT) {
        // The block's kept outlines, drawn without a copy when the block is wholly in view; else the
        // letters that reach into the view.
        CRingArray inView;
        if (CRingArray* rings = m_textSet->GetKeptTextRingsIn(e->index, visible, inView))
            output->DrawRing(dc, visible, *rings);
    } else {
        CRingArray rings;
        m_tableSet.GetItem(e->index)->GetRings(rings);
        output->DrawRing(dc, visible, rings);
    }
    output->DrawOut(dc);
}

void CEleSet::DrawAllEle(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int screen) {
    if (!dc)
        return;
    // On the screen the view's drawing mode holds (exclusive-or display); a print always copies.
    const int rop = screen ? dc->GetROP2() : dc->SetROP2(R2_COPYPEN);
    {
        ElePens pens(dc);
        const auto entry = [this, page](int id) -> const CGraphItem* {
            const Element* e = Find(id);
            return e && e->page == page && e->set == ELESET_GRAPH ? m_graphSet.GetItem(e->index) : nullptr;
        };
        FetchingPass(m_order, visible, entry, [&](int id) {
            if (GetElePage(id) == page)
                DrawOne(dc, output, visible, id, nullptr, &pens);
        });
    }
    dc->SetROP2(rop);
    if (screen)
        for (const auto& [id, border] : m_borders)
            if (border.bOn && Find(id) && GetElePage(id) == page)
                DrawMeasureBox(dc, output, visible, id);
}

void CEleSet::DrawAllEleOneColor(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int screen,
                                 COLORREF colour) {
    if (!dc)
        return;
    const int rop = screen ? dc->GetROP2() : dc->SetROP2(R2_COPYPEN);
    {
        ElePens pens(dc);
        const auto entry = [this, page](int id) -> const CGraphItem* {
            const Element* e = Find(id);
            return e && e->page == page && e->set == ELESET_GRAPH ? m_graphSet.GetItem(e->index) : nullptr;
        };
        FetchingPass(m_order, visible, entry, [&](int id) {
            if (GetElePage(id) == page)
                DrawOne(dc, output, visible, id, &colour, &pens);
        });
    }
    dc->SetROP2(rop);
}

void CEleSet::DrawColorEle(CDC* dc, CDrawOutput* output, CDRect& visible, int page, int colourIndex,
                           int selectedOnly) {
    ElePens pens(dc);
    for (int id : m_order) {
        if (GetElePage(id) != page || (selectedOnly && !IsEleSelected(id)))
            continue;
        if (colourIndex >= 0 && GetEleColorIndex(id) != colourIndex)
            continue;
        DrawOne(dc, output, visible, id, nullptr, &pens);
    }
}

void CEleSet::DrawEle(CDC* dc, CDrawOutput* output, CDRect& visible, int id) {
    DrawOne(dc, output, visible, id, nullptr);
}

void CEleSet::DrawMeasureBox(CDC* dc, CDrawOutput* output, CDRect& visible, int id) {
    if (!dc || !output || !Find(id))
        return;
    const CDRect r = GetEleRect(id);
    if (auto b = m_borders.find(id); b != m_borders.end() && b->second.bOn) {
        const tagELEBORDERPARA& border = b->second;
        CDRect frame(std::min(r.left, r.right) - border.fDist[0], std::min(r.top, r.bottom) - border.fDist[2],
                     std::max(r.left, r.right) + border.fDist[1], std::max(r.top, r.bottom) + border.fDist[3]);
        PenScope pen(dc, PS_SOLID, m_palette.GetRGBColor(dc, border.nColor), R2_XORPEN);
        output->DrawRectangle(dc, visible, frame);
        return;
    }
    PenScope pen(dc, PS_DOT, RGB(255, 255, 255), R2_XORPEN);
    output->DrawRectangle(dc, visible, r);
    const double tick = output->CPtoPP(kLockCrossUnits);
    const CDPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    output->DrawLine(dc, visible, CDPoint(mid.x, r.top - tick), CDPoint(mid.x, r.top));
    output->DrawLine(dc, visible, CDPoint(mid.x, r.bottom), CDPoint(mid.x, r.bottom + tick));
    output->DrawLine(dc, visible, CDPoint(r.left - tick, mid.y), CDPoint(r.left, mid.y));
    output->DrawLine(dc, visible, CDPoint(r.right, mid.y), CDPoint(r.right + tick, mid.y));
}

void CEleSet::DrawSlctFlag(CDC* dc, CDrawOutput* output, CDRect& visible, int page) {
    if (!dc || !output)
        return;
    for (int id : m_sel) {
        if (GetElePage(id) != page)
            continue;
        CDPoint c[4];
        Corners(GetEleRect(id), c);
        for (const CDPoint& p : c)
            output->DrawHandle(dc, visible, p, HANDLE_CELL_NORMAL);
    }
}

void CEleSet::DrawSlctRect(CDC* dc, CDrawOutput* output, CDRect& visible, int page) {
    if (!dc || !output)
        return;
    std::vector<int> onPage;
    for (int id : m_sel)
        if (GetElePage(id) == page)
            onPage.push_back(id);
    if (!onPage.empty())
        output->DrawSlctRect(dc, visible, UnionOfRects(onPage), m_palette.GetSlctColor(), 0, 1);
}

void CEleSet::DrawLockFlag(CDC* dc, CDrawOutput* output, CDRect& visible, int page) {
    if (!dc || !output || m_locks.empty())
        return;
    PenScope pen(dc, PS_SOLID, RGB(255, 255, 255), R2_XORPEN);
    const double h = output->CPtoPP(kLockCrossUnits);
    for (int id : m_locks) {
        if (GetElePage(id) != page)
            continue;
        CDPoint c[4];
        Corners(GetEleRect(id), c);
        for (const CDPoint& p : c)
            output->DrawCrossLine(dc, visible, p, h);
    }
}
