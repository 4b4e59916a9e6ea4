// The element set: elements, attributes, locks, drawing order, selection, picking and queries.
//
// Picking runs on a grid per page: the page's live elements are bucketed by their rectangles into
// about one cell per element (elements spanning many cells are kept aside and tested always); a query
// visits the cells its area meets, rejects by rectangle and measures the outline only of the rest. The
// grid is rebuilt on the first query after any change. The first pick that reaches an element measures
// its figures one after the other; from the second on, an outline is measured through its element's pick
// summary (the boxes of runs of a few figures, made by the second pick): only the runs whose boxes lie
// within reach are read. The last candidate of a pick stops measuring once it is known to beat the best so
// far, since its distance is then not needed.
#include "eleset.h"
#include "membuffer.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "pointdist.h"

#include "basepath.h"
#include "laserimagepath.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "realequal.h"
#include "shapemerge.h"
#include "textset.h"
#include "undoredo.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr int kWideCells = 64; // an element meeting more cells than this is kept aside
// The cell of a place `at` cells from the grid's edge, among `cells`: clamped before it is made whole, so a
// place far outside (or of no number) is the first or last cell.
int GridCell(double at, int cells) {
    return at >= cells - 1 ? cells - 1 : at > 0 ? WholeWithin<int>(at, WHOLE_TRUNCATE, 0) : 0;
}
constexpr int kPickRun = 8;    // figures per run of a pick summary
// A run is skipped only when its box lies farther than the nearest so far by more than this (mm), so that
// the rounding of a measured distance can never bring a skipped figure within reach.
constexpr double kRunSlack = GEOM_EPS;
// How far ahead of the measuring a pick that reads every figure of an element asks for the figure memory.
constexpr size_t kFigureAhead = 2048;
// The figure bytes of each candidate of a pick asked for before the first is measured.
constexpr size_t kCandidatePrefetchBytes = 1024;
// The bytes of a candidate's graph entry asked for ahead (its ring tables lie at its start).
constexpr size_t kItemAheadBytes = 256;

// The nearest distance found so far while one outline is measured, and when the measuring may stop before
// every figure was read. The nearest so far never grows, so once it is below stopBelow and at most
// stopAtMost the outline's distance is too: a pick that only asks whether the outline passes those bounds
// (its last candidate) has its answer then.
struct Nearest {
    double best, bestSq;
    bool found = false;
    double stopBelow = -std::numeric_limits<double>::infinity();
    double stopAtMost = std::numeric_limits<double>::infinity();

    Nearest(double bound, double below, double atMost)
        : best(bound), bestSq(bound * bound), stopBelow(below), stopAtMost(atMost) {}
    bool Enough() const { return found && best < stopBelow && best <= stopAtMost; }
    double Distance() const { return found ? best : GEOM_NO_DISTANCE; }
};

// Takes figure f into the nearest distance so far when it lies within it of p. A line or Bezier whose box
// lies beyond the nearest so far is not measured, and a line is measured by its squared distance.
inline void MeasureFigure(const tagFIGURE* f, const CDPoint& p, Nearest& n) {
    const INT16 type = f->type;
    if (type == FIG_LINE) {
        const CDPoint a = f->pt[0], b = f->pt[3];
        const double bx = std::max({std::min(a.x, b.x) - p.x, p.x - std::max(a.x, b.x), 0.0});
        const double by = std::max({std::min(a.y, b.y) - p.y, p.y - std::max(a.y, b.y), 0.0});
        if (bx * bx + by * by > n.bestSq)
            return;
        const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
        const double len2 = vx * vx + vy * vy;
        const double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
        const double dx = wx - t * vx, dy = wy - t * vy, d2 = dx * dx + dy * dy;
        if (d2 <= n.bestSq) {
            n.best = std::sqrt(d2), n.bestSq = d2;
            n.found = true;
        }
        return;
    }
    if (type == FIG_BEZIER) {
        CDPoint q = f->pt[3];
        double left = q.x, right = q.x, top = q.y, bottom = q.y;
        for (int c = 0; c <= 2; ++c) {
            q = f->pt[c];
            left = std::min(left, q.x), right = std::max(right, q.x);
            top = std::min(top, q.y), bottom = std::max(bottom, q.y);
        }
        const double dx = std::max({left - p.x, p.x - right, 0.0});
        const double dy = std::max({top - p.y, p.y - bottom, 0.0});
        if (dx * dx + dy * dy > n.bestSq)
            return;
    }
    const tagFIGURE copy = *f;
    CDPoint foot = copy.pt[0];
    const double d = GetDistPtToFigure(p, copy, foot);
    if (d <= n.best) {
        n.best = d, n.bestSq = d * d;
        n.found = true;
    }
}

// Measures figures first .. first + count - 1 of the array, read where they lie.
inline void MeasureFigures(const CFigureArray& figures, int first, int count, const CDPoint& p, Nearest& n) {
    for (int k = 0; k < count;) {
        int run = 0;
        const BYTE* at = static_cast<const BYTE*>(figures.GetRunAt(first + k, run));
        for (const int end = std::min(count, k + run); k < end; ++k, at += sizeof(tagFIGURE))
            MeasureFigure(reinterpret_cast<const tagFIGURE*>(at), p, n);
    }
}

// Figures first .. first + count - 1 of the array, one after the other (Next), their memory asked for
// kFigureAhead bytes ahead of the reader, not a line at a time as the reader reaches it, nor all at once
// (which would fetch what an early stop leaves unread).
class FigureWalk {
public:
    FigureWalk(const CFigureArray& figures, int first, int count)
        : m_figures(figures), m_next(first), m_left(count) {}
    // The next figure; not called more than count times.
    const tagFIGURE* Next() {
        if (m_at == m_end) {
            int run = 0;
            m_at = static_cast<const BYTE*>(m_figures.GetRunAt(m_next, run));
            const int m = std::min(run, m_left);
            m_end = m_at + (size_t)m * sizeof(tagFIGURE);
            m_asked = m_at;
            m_next += m, m_left -= m;
        }
        for (const BYTE* ahead = m_end - m_at > (ptrdiff_t)kFigureAhead ? m_at + kFigureAhead : m_end;
             m_asked < ahead; m_asked += 64)
            __builtin_prefetch(m_asked);
        const auto* f = reinterpret_cast<const tagFIGURE*>(m_at);
        m_at += sizeof(tagFIGURE);
        return f;
    }

private:
    const CFigureArray& m_figures;
    int m_next, m_left;               // the first figure after the current block run, and how many follow
    const BYTE* m_at = nullptr;       // the next figure of the current block run
    const BYTE* m_end = nullptr;      // the end of the current block run
    const BYTE* m_asked = nullptr;    // every line of the run below this was asked for
};

// Distance from p to the nearest figure of the rings when some figure lies within the bound of n, else
// GEOM_NO_DISTANCE, measuring figure after figure (for rings whose pick summary cannot be trusted) until
// every figure was read or n has enough.
double OutlineDistanceWithin(const CRingArray& rings, const CDPoint& p, Nearest& n) {
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        const int count = rings.GetRingFigureNumber(r);
        FigureWalk walk(rings.m_FigureArray, (int)rings.m_RingStart[r], count);
        for (int k = 0; k < count; ++k) {
            MeasureFigure(walk.Next(), p, n);
            if (n.Enough())
                return n.best;
        }
    }
    return n.Distance();
}

// Grows the box to hold every point a figure's distance can be measured to: a line's ends, a Bezier's
// control points, the circle about an ellipse's centre through its far vertices with the arc's ends, a mark
// point. For a figure of another type, or whose points are not numbers, always is set instead: its run is
// then measured at every pick, as without a summary.
inline void TakeFigureBox(const tagFIGURE& f, double& left, double& top, double& right, double& bottom,
                          bool& always) {
    if (f.type == FIG_LINE) {
        const CDPoint a = f.pt[0], b = f.pt[3];
        always |= (int)std::isnan(a.x) | (int)std::isnan(a.y) | (int)std::isnan(b.x) | (int)std::isnan(b.y);
        left = std::min(left, std::min(a.x, b.x)), right = std::max(right, std::max(a.x, b.x));
        top = std::min(top, std::min(a.y, b.y)), bottom = std::max(bottom, std::max(a.y, b.y));
        return;
    }
    auto take = [&](const CDPoint q) {
        if (std::isnan(q.x) || std::isnan(q.y))
            always = true;
        left = std::min(left, q.x), right = std::max(right, q.x);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    };
    switch (f.type) {
    case FIG_LINE: take(f.pt[0]), take(f.pt[3]); break;
    case FIG_BEZIER:
        for (int c = 0; c < 4; ++c)
            take(f.pt[c]);
        break;
    case FIG_POINT: take(f.pt[0]); break;
    case FIG_ELLIPSE:
    case FIG_EARC: {
        CDPoint centre;
        double a = 0, b = 0, angle = 0;
        GetEllipseParas(f, centre, a, b, angle);
        // The measured feet are worked out numerically: a margin keeps them inside.
        const double r = std::max(a, b) * (1 + 1e-9) + GEOM_EPS;
        if (std::isnan(r))
            always = true;
        take(CDPoint(centre.x - r, centre.y - r)), take(CDPoint(centre.x + r, centre.y + r));
        take(f.pt[0]), take(f.pt[3]);
        break;
    }
    default: always = true; break;
    }
}

inline float RoundDown(double v) {
    if (!(v < (double)std::numeric_limits<float>::max()))
        return v != v ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    if (v <= -(double)std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    float f = (float)v;
    if (!((double)f > v))
        return f;
    // The float next below f (f is finite here): one step of its bits away from zero when negative,
    // towards it when positive.
    if (IsExactZero(f))
        return -std::numeric_limits<float>::denorm_min();
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = f < 0 ? bits + 1 : bits - 1;
    std::memcpy(&f, &bits, sizeof bits);
    return f;
}

inline float RoundUp(double v) { return -RoundDown(-v); }

} // namespace

CEleSet::CEleSet()
    : m_textSet(std::make_unique<CTextSet>(this)), m_pathManager(std::make_unique<CPathManager>()),
      m_parkedPaths(std::make_unique<CPathManager>()) {}

CEleSet::CEleSet(const CColorManage& palette)
    : m_palette(palette), m_textSet(std::make_unique<CTextSet>(this)),
      m_pathManager(std::make_unique<CPathManager>()), m_parkedPaths(std::make_unique<CPathManager>()) {}

CEleSet::~CEleSet() {
    if (m_pUndo && m_pUndo->m_pEleSet == this)
        m_pUndo->m_pEleSet = nullptr;
}

void CEleSet::SetUndoRedo(CUndoRedo* undo) {
    if (m_pUndo == undo)
        return;
    CUndoRedo* old = m_pUndo;
    m_pUndo = undo;
    if (old && old->m_pEleSet == this)
        old->SetEleSet(nullptr);
    if (undo && undo->m_pEleSet != this)
        undo->SetEleSet(this);
}

const CEleSet::Element* CEleSet::Find(int id) const {
    if (id < 0 || id >= (int)m_elements.size() || !m_elements[id].live)
        return nullptr;
    return &m_elements[id];
}

CEleSet::Element* CEleSet::Find(int id) {
    return const_cast<Element*>(static_cast<const CEleSet*>(this)->Find(id));
}

// ---- Sub-sets ----

CGraphSet* MorGetGraphSet(CEleSet* set) { return set ? set->GetGraphSet() : nullptr; }
CTextSet* MorGetTextSet(CEleSet* set) { return set ? set->GetTextSet() : nullptr; }
CTableSet* MorGetTableSet(CEleSet* set) { return set ? set->GetTableSet() : nullptr; }
CImageSet* MorGetImageSet(CEleSet* set) { return set ? set->GetImageSet() : nullptr; }
int MorGetGraphSetIndex(CEleSet* set) { return set ? ELESET_GRAPH : -1; }
int MorGetTextSetIndex(CEleSet* set) { return set ? ELESET_TEXT : -1; }
int MorGetTableSetIndex(CEleSet* set) { return set ? ELESET_TABLE : -1; }
int MorGetImageSetIndex(CEleSet* set) { return set ? ELESET_IMAGE : -1; }

int MorGetSetIndex(CEleSet* set, int kind) {
    if (!set)
        return -1;
    switch (kind) {
    case ELEKIND_GRAPH: return ELESET_GRAPH;
    case ELEKIND_TEXT: return ELESET_TEXT;
    case ELEKIND_TABLE: return ELESET_TABLE;
    case ELEKIND_IMAGE: return ELESET_IMAGE;
    default: return -1;
    }
}

// ---- Elements ----

int CEleSet::AddAnEle(int setIndex, int index, int page, int) {
    bool held = false;
    switch (setIndex) {
    case ELESET_GRAPH: held = m_graphSet.GetItem(index) != nullptr; break;
    case ELESET_TABLE: held = m_tableSet.GetItem(index) != nullptr; break;
    case ELESET_IMAGE: held = m_imageSet.GetItem(index) != nullptr; break;
    case ELESET_TEXT: held = m_textSet->GetItem(index) != nullptr; break;
    default: break;
    }
    if (!held || m_elements.size() >= (size_t)ELESET_ID_LIMIT)
        return -1;
    Element e;
    e.set = setIndex;
    e.index = index;
    e.page = page;
    e.live = true;
    m_elements.push_back(e);
    const int id = (int)m_elements.size() - 1;
    m_order.push_back(id);
    Touch();
    return id;
}

int CEleSet::HideEle(int id) {
    Element* e = Find(id);
    if (!e)
        return 0;
    e->live = false;
    ParkPaths(id);
    m_sel.erase(std::remove(m_sel.begin(), m_sel.end(), id), m_sel.end());
    m_locks.erase(std::remove(m_locks.begin(), m_locks.end(), id), m_locks.end());
    Touch();
    return 1;
}

int CEleSet::ShowEle(int id) {
    if (id < 0 || id >= (int)m_elements.size() || m_elements[id].live || m_elements[id].set < 0)
        return 0;
    m_elements[id].live = true;
    UnparkPaths(id);
    if (m_elements[id].attr & ELE_ATTR_LOCKED)
        m_locks.push_back(id);
    Touch();
    return 1;
}

int CEleSet::RemoveEle(int id) { return HideEle(id); }

// ---- Paths that follow their elements ----

void CEleSet::ParkPaths(int id) {
    m_pathManager->HandPathsTo(m_parkedPaths.get(), id);
}

void CEleSet::UnparkPaths(int id) {
    m_parkedPaths->HandPathsTo(m_pathManager.get(), id);
}

// Works the element's paths out again from the element as it now is: an image path from the picture and
// its rectangle, every other kind from the rings it covers of the outline.
int CEleSet::RecalcElePaths(int id) {
    CWordArray own;
    m_pathManager->GetPathIDArray(own, id);
    if (own.GetSize() == 0 || !Find(id))
        return 0;
    int unworked = 0;
    m_pathManager->SetEleDirty(id);
    CRingArray scratch;
    CRingArray& rings = *ReadPureGraphRing(id, scratch); // read only, as every path's calculation reads it
    CImageItem* image = GetEleSetIndex(id) == ELESET_IMAGE ? m_imageSet.GetItem(GetEleTypeID(id)) : nullptr;
    for (INT_PTR i = 0; i < own.GetSize(); ++i) {
        CBasePath* path = m_pathManager->GetPath(own[i]);
        if (!path)
            continue;
        // An engraving keeps the picture it holds: worked out again from the picture it belongs to, as it
        // now lies; one carried onto another element (a picture combined with shapes) is placed by the edit
        // that moves it (StretchEle, Trans2DimEle, ExchangeEle) and otherwise stays as it is.
        if (path->GetDesignPathType() != DESIGN_PATH_LASER_IMAGE)
            unworked += path->CalcOnCover(id, rings) ? 0 : 1;
        else if (image && image->dib)
            path->Calc(id, image->dib, image->rect);
    }
    return unworked;
}

int CEleSet::OutlineOf(CRingArray& out, int id) {
    if (Find(id))
        return GetRealPureGraphRing(out, id);
    // A hidden element still holds its entry: it is read as if shown.
    if (id < 0 || id >= (int)m_elements.size() || m_elements[id].set < 0)
        return 0;
    m_elements[id].live = true;
    const int got = GetRealPureGraphRing(out, id);
    m_elements[id].live = false;
    return got;
}

namespace {

// The box of each ring of the set, from its figures' quick boxes.
std::vector<CDRect> RingBoxes(CRingArray& rings) {
    const int count = rings.GetRingNumbers();
    std::vector<CDRect> boxes((size_t)std::max(count, 0));
    for (int s = 0; s < count; ++s) {
        CDRect box(1e300, 1e300, -1e300, -1e300);
        for (int g = 0; g < rings.GetRingFigureNumber(s); ++g) {
            CDRect r = GetQuickOutRect(rings.GetFigure(s, g));
            r.NormalizeRect();
            box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
        }
        boxes[(size_t)s] = box;
    }
    return boxes;
}

// The ring of the set (boxes from RingBoxes) nearest to the point within reach, the first of equals; -1 for
// none.
int NearestRing(CRingArray& rings, const std::vector<CDRect>& boxes, const CDPoint& middle, double reach) {
    int best = -1;
    double nearest = reach;
    for (int s = 0; s < rings.GetRingNumbers(); ++s) {
        const CDRect& b = boxes[(size_t)s];
        const double dx = std::max({b.left - middle.x, 0.0, middle.x - b.right});
        const double dy = std::max({b.top - middle.y, 0.0, middle.y - b.bottom});
        if (std::sqrt(dx * dx + dy * dy) > nearest)
            continue;
        for (int g = 0; g < rings.GetRingFigureNumber(s); ++g) {
            const tagFIGURE other = rings.GetFigure(s, g);
            if (GetDistPtToFigureBox(middle, other) > nearest)
                continue;
            const double d = GetDistToFigure(middle, other);
            if (d <= nearest && (d < nearest || best < 0)) {
                nearest = d;
                best = s;
            }
        }
    }
    return best;
}

} // namespace

// Where each new ring comes from. Each figure of the ring votes with its length for one source ring, and the
// ring goes to the source ring with the most votes. A figure votes
//   1. for the source ring its middle point lies on (within kRingOnOutline), the nearest of those: a cut or
//      a join keeps most of a ring where it lay;
//   2. else (ByShape) for the innermost closed source ring whose region holds its middle point (of those
//      holding it, the one of least area): what a cut draws anew across a frame's material belongs to the
//      frame's outer ring, across an island in its hole to the island, whatever ring lies nearer;
//   3. else for the source ring nearest to its middle point: an outline drawn anew outside every region (an
//      offset grown outwards). Nearest goes from rule 1 straight to this one, as an offset of a hole belongs
//      to the hole though it lies in the frame's material.
std::vector<int> CEleSet::RingOrigins(CRingArray& made, CRingArray& from, RingMatch match) {
    const int count = from.GetRingNumbers();
    std::vector<int> origins((size_t)made.GetRingNumbers(), -1);
    if (count == 0)
        return origins;
    const std::vector<CDRect> boxes = RingBoxes(from);
    // The closed source rings alone, each with its area, made once the region rule is first needed.
    std::vector<std::unique_ptr<CRingArray>> regions;
    std::vector<double> areas;
    const auto makeRegions = [&] {
        if (!regions.empty())
            return;
        for (int s = 0; s < count; ++s) {
            CFigureArray figures;
            from.GetRing(figures, s);
            auto ring = std::make_unique<CRingArray>();
            ring->AddNewRing(figures);
            const bool closed = ring->GetRingNumbers() == 1 && ring->IsClose();
            areas.push_back(closed ? std::fabs(ring->CalcArea()) : 0.0);
            regions.push_back(closed && areas.back() > 0 ? std::move(ring) : nullptr);
        }
    };
    const auto innermostRegion = [&](const CDPoint& middle) {
        makeRegions();
        int best = -1;
        for (int s = 0; s < count; ++s) {
            const CDRect& b = boxes[(size_t)s];
            if (!regions[(size_t)s] || middle.x < b.left || middle.x > b.right || middle.y < b.top ||
                middle.y > b.bottom)
                continue;
            int unsure = 0;
            if (regions[(size_t)s]->IsPointInIt(middle, unsure) > 0 && !unsure &&
                (best < 0 || areas[(size_t)s] < areas[(size_t)best]))
                best = s;
        }
        return best;
    };
    std::vector<double> weight((size_t)count);
    for (int t = 0; t < made.GetRingNumbers(); ++t) {
        std::fill(weight.begin(), weight.end(), 0.0);
        bool any = false;
        for (int f = 0; f < made.GetRingFigureNumber(t); ++f) {
            const tagFIGURE figure = made.GetFigure(t, f);
            if (figure.type == FIG_POINT)
                continue;
            const CDPoint middle = GetMiddlePoint(figure);
            int best = NearestRing(from, boxes, middle, kRingOnOutline);
            if (best < 0 && match == RingMatch::ByShape)
                best = innermostRegion(middle);
            if (best < 0)
                best = NearestRing(from, boxes, middle, std::numeric_limits<double>::infinity());
            if (best >= 0) {
                weight[(size_t)best] += std::max(GetLineLength(figure), GEOM_EPS);
                any = true;
            }
        }
        if (any)
            origins[(size_t)t] = (int)(std::max_element(weight.begin(), weight.end()) - weight.begin());
    }
    return origins;
}

int CEleSet::GivePaths(const std::vector<int>& sources, const std::vector<int>& targets, RingMatch match,
                       const std::vector<std::vector<int>>* fromRings, bool keepPlace, bool reshaped) {
    std::vector<GivenPath> given;
    if (!MakeGivenPaths(sources, targets, match, fromRings, keepPlace, given, reshaped))
        return -1;
    return AddGivenPaths(given);
}

namespace {

// The region of the rings (their closed ones, even-odd), as the region work gives it back.
void RegionOf(CRingArray& out, CRingArray& rings) {
    CRingArray none;
    CombineRegions(out, rings, none, SM_UNION);
}

// a becomes the region of a combined with b by operation (SM_...).
void CombineInto(CRingArray& a, CRingArray& b, int operation) {
    CRingArray result;
    CombineRegions(result, a, b, operation);
    a.RemoveAll();
    a.Add(result);
}

// Areas below this are no area (mm^2): what the region work leaves of a border two regions share.
constexpr double kNoArea = 1e-3;

// The offset by which every knot of the rings moved from before to after, where all moved alike: the same
// rings in the same order, each figure moved by one offset, a ring perhaps turned round or started at
// another of its knots. Nothing where they did not.
std::optional<CDPoint> MovedAlike(CRingArray& before, CRingArray& after) {
    const int count = before.GetRingNumbers();
    if (count == 0 || after.GetRingNumbers() != count)
        return std::nullopt;
    const CDRect from = RingBoxes(before)[0], to = RingBoxes(after)[0];
    const CDPoint d(to.left - from.left, to.top - from.top);
    // Far below any move a user makes, far above what adding the offset leaves in the last bits.
    constexpr double kSame = 1e-7;
    const auto same = [&](CDPoint p, CDPoint q) {
        return std::fabs(p.x + d.x - q.x) <= kSame && std::fabs(p.y + d.y - q.y) <= kSame;
    };
    // Figure f moved by d is figure g, run the same way or turned round.
    const auto moved = [&](const tagFIGURE& f, const tagFIGURE& g, bool turned) {
        if (f.type != g.type)
            return false;
        const bool inner = f.type != FIG_LINE && f.type != FIG_POINT;
        if (!turned)
            return same(f.pt[0], g.pt[0]) && same(f.pt[3], g.pt[3]) &&
                   (!inner || (same(f.pt[1], g.pt[1]) && same(f.pt[2], g.pt[2])));
        // A turned Bezier runs its control points backwards; an ellipse or arc keeps its centre and focus.
        const bool bezier = f.type == FIG_BEZIER;
        return same(f.pt[0], g.pt[3]) && same(f.pt[3], g.pt[0]) &&
               (!inner || (same(f.pt[1], g.pt[bezier ? 2 : 1]) && same(f.pt[2], g.pt[bezier ? 1 : 2])));
    };
    for (int r = 0; r < count; ++r) {
        const int n = before.GetRingFigureNumber(r);
        if (after.GetRingFigureNumber(r) != n)
            return std::nullopt;
        bool found = n == 0;
        for (int j = 0; j < n && !found; ++j)
            for (const bool turned : {false, true}) {
                bool all = true;
                for (int k = 0; k < n && all; ++k)
                    all = moved(before.GetFigure(r, k), after.GetFigure(r, turned ? (j - k + n) % n : (j + k) % n),
                                turned);
                if (all) {
                    found = true;
                    break;
                }
            }
        if (!found)
            return std::nullopt;
    }
    return d;
}

} // namespace

// For each ring of made, the length of its figures lying on each ring of from (a figure's middle point
// within kRingOnOutline of the ring, the nearest of those).
std::vector<std::vector<double>> CEleSet::RingShares(CRingArray& made, CRingArray& from) {
    const int count = from.GetRingNumbers();
    std::vector<std::vector<double>> shares((size_t)made.GetRingNumbers(),
                                            std::vector<double>((size_t)count));
    const std::vector<CDRect> boxes = RingBoxes(from);
    for (int t = 0; t < made.GetRingNumbers(); ++t) {
        for (int f = 0; f < made.GetRingFigureNumber(t); ++f) {
            const tagFIGURE figure = made.GetFigure(t, f);
            if (figure.type == FIG_POINT)
                continue;
            const CDPoint middle = GetMiddlePoint(figure);
            const int best = NearestRing(from, boxes, middle, kRingOnOutline);
            if (best >= 0)
                shares[(size_t)t][(size_t)best] += std::max(GetLineLength(figure), GEOM_EPS);
        }
    }
    return shares;
}

bool CEleSet::MakeGivenPaths(const std::vector<int>& sources, const std::vector<int>& targets, RingMatch match,
                             const std::vector<std::vector<int>>* fromRings, bool keepPlace,
                             std::vector<GivenPath>& given, bool reshaped) {
    // What a path writes of its settings tells paths of the same settings apart from others.
    const auto settingsOf = [](CBasePath* path) {
        CBodyBuffer file;
        path->SaveDesignToFile(file, 0);
        return file.Bytes();
    };
    struct Copy {
        CBasePath* path = nullptr;
        int kind = 0;
        std::vector<BYTE> settings;
        int nth = 0;
        std::vector<int> cuts; // the sources' rings it works on, by place in all the sources' rings
        bool joined = false;
        bool area = false;     // it works an area (a sweep)
        std::vector<int> from; // the sources it comes from, by place among those read
        CRingArray swept;      // an area's region worked before, all its sources together
    };
    const auto isSource = [&](int id) { return std::find(sources.begin(), sources.end(), id) != sources.end(); };
    // Most elements have no paths: their outlines are not read.
    bool any = false;
    for (int source : sources) {
        if (std::find(targets.begin(), targets.end(), source) != targets.end())
            continue;
        CPathManager* from = Find(source) ? m_pathManager.get() : m_parkedPaths.get();
        for (int k = 0; k < from->GetAllPathNumber() && !any; ++k)
            any = from->GetPath(k) && from->GetPath(k)->GetSrcEleID() == source;
    }
    if (!any)
        return true;
    std::vector<std::unique_ptr<Copy>> copies;
    CRingArray all; // every source's outline, one after the other
    int read = 0;   // sources read
    for (int source : sources) {
        if (std::find(targets.begin(), targets.end(), source) != targets.end())
            continue;
        CPathManager* from = Find(source) ? m_pathManager.get() : m_parkedPaths.get();
        const int first = all.GetRingNumbers();
        OutlineOf(all, source);
        const int rings = all.GetRingNumbers() - first;
        std::vector<std::pair<int, std::vector<BYTE>>> seen; // this source's paths so far
        for (int k = 0; k < from->GetAllPathNumber(); ++k) {
            CBasePath* path = from->GetPath(k);
            if (!path || path->GetSrcEleID() != source)
                continue;
            const int kind = path->GetDesignPathType();
            std::vector<BYTE> settings = settingsOf(path);
            const auto key = std::make_pair(kind, settings);
            const int nth = (int)std::count(seen.begin(), seen.end(), key);
            seen.push_back(key);
            Copy* join = nullptr;
            if (kind != DESIGN_PATH_LASER_IMAGE)
                for (auto& c : copies)
                    if (c->kind == kind && c->nth == nth && c->settings == settings) {
                        join = c.get();
                        break;
                    }
            if (!join) {
                copies.push_back(std::make_unique<Copy>());
                join = copies.back().get();
                join->path = path;
                join->kind = kind;
                join->settings = std::move(settings);
                join->nth = nth;
                join->area = CBasePath::IsAreaKind(kind);
            } else {
                join->joined = true;
            }
            join->from.push_back(read);
            // A cover names rings within the outline (the body reader and every edit see to it).
            std::vector<int> own;
            for (int r = 0; r < rings; ++r)
                if (path->GetRingCover().empty() ||
                    std::binary_search(path->GetRingCover().begin(), path->GetRingCover().end(), r))
                    own.push_back(first + r);
            join->cuts.insert(join->cuts.end(), own.begin(), own.end());
            if (join->area) {
                // The region it worked: that of its rings (even-odd), within its clip.
                CRingArray covered, region;
                CFigureArray figures;
                for (int r : own) {
                    all.GetRing(figures, r);
                    covered.AddNewRing(figures);
                }
                if (CRingArray* clip = path->AreaClip())
                    CombineRegions(region, covered, *clip, SM_INTERSECT);
                else
                    RegionOf(region, covered);
                CombineInto(join->swept, region, SM_UNION);
            }
        }
        ++read;
    }
    for (auto& c : copies)
        std::sort(c->cuts.begin(), c->cuts.end());
    // The new elements, each with its rings and where each of them comes from.
    struct Target {
        int id = -1;
        std::shared_ptr<CRingArray> rings;
        std::vector<int> origins;
        bool inPlace = false;
        bool traced = false;                 // origins worked out from the shapes (RingOrigins)
        std::vector<std::vector<double>> on; // traced: per ring, its length on each source ring
        std::shared_ptr<CRingArray> region;  // its region (even-odd), for the area paths
        double area = 0;
    };
    std::vector<Target> made;
    for (size_t t = 0; t < targets.size(); ++t) {
        const int id = targets[t];
        if (isSource(id) || !Find(id))
            continue;
        Target target;
        target.id = id;
        target.rings = std::make_shared<CRingArray>();
        CRingArray& rings = *target.rings;
        GetRealPureGraphRing(rings, id);
        const int count = rings.GetRingNumbers();
        if (fromRings && t < fromRings->size()) {
            target.origins = (*fromRings)[t];
            target.origins.resize((size_t)count, -1);
        } else if (match == RingMatch::InPlace && count == all.GetRingNumbers()) {
            for (int r = 0; r < count; ++r)
                target.origins.push_back(r);
            target.inPlace = true;
        } else {
            target.origins =
                RingOrigins(rings, all, match == RingMatch::Nearest ? RingMatch::Nearest : RingMatch::ByShape);
            target.traced = true;
        }
        made.push_back(std::move(target));
    }
    // The rings of a new element that come from the rings a path works on.
    const auto coverOf = [](const Target& target, const std::vector<int>& cuts) {
        std::vector<int> cover;
        for (size_t r = 0; r < target.origins.size(); ++r)
            if (std::binary_search(cuts.begin(), cuts.end(), target.origins[r]))
                cover.push_back((int)r);
        return cover;
    };
    // The even-odd region of the given rings of a new element.
    const auto regionOfRings = [](const Target& target, const std::vector<int>& rings, CRingArray& region) {
        CRingArray covered;
        CFigureArray figures;
        for (int r : rings) {
            target.rings->GetRing(figures, r);
            covered.AddNewRing(figures);
        }
        RegionOf(region, covered);
    };
    // A path along outlines (a cut) goes to every ring of a new element that carries part of the outline
    // it works on. A ring goes by the source ring it comes from (RingOrigins: the one it mostly follows,
    // what is drawn anew across a shape's material counting for that shape) where paths of the kind work
    // on that one, so that no ring is worked twice with two shapes' settings; else by the worked outline it
    // carries most of: a united outline made partly of a cut shape's edge is cut.
    std::vector<std::pair<int, std::vector<int>>> kindCuts; // per outline kind, the rings its paths work on
    for (auto& c : copies) {
        if (c->area || c->kind == DESIGN_PATH_LASER_IMAGE)
            continue;
        auto at =
            std::find_if(kindCuts.begin(), kindCuts.end(), [&](const auto& k) { return k.first == c->kind; });
        if (at == kindCuts.end()) {
            kindCuts.emplace_back(c->kind, std::vector<int>());
            at = kindCuts.end() - 1;
        }
        at->second.insert(at->second.end(), c->cuts.begin(), c->cuts.end());
    }
    for (auto& [kind, cuts] : kindCuts)
        std::sort(cuts.begin(), cuts.end());
    if (!kindCuts.empty())
        for (Target& target : made)
            if (target.traced)
                target.on = RingShares(*target.rings, all);
    const auto workedOf = [&](int kind) -> const std::vector<int>& {
        return std::find_if(kindCuts.begin(), kindCuts.end(), [&](const auto& k) { return k.first == kind; })
            ->second;
    };
    // The source ring whose paths of the kind a traced ring takes.
    const auto ownerOf = [&](const Target& target, size_t r, const std::vector<int>& worked) {
        int owner = target.origins[r];
        if (!std::binary_search(worked.begin(), worked.end(), owner)) {
            // The ring comes mostly from an outline no path of the kind works on: the worked outline it
            // carries most of, if any, decides.
            double most = 0;
            const std::vector<double>& on = target.on[r];
            for (size_t s = 0; s < on.size(); ++s)
                if (on[s] > most && std::binary_search(worked.begin(), worked.end(), (int)s))
                    owner = (int)s, most = on[s];
        }
        return owner;
    };
    const auto outlineCoverOf = [&](const Target& target, const Copy& c) {
        if (!target.traced)
            return coverOf(target, c.cuts);
        const std::vector<int>& worked = workedOf(c.kind);
        std::vector<int> cover;
        for (size_t r = 0; r < target.origins.size(); ++r)
            if (std::binary_search(c.cuts.begin(), c.cuts.end(), ownerOf(target, r, worked)))
                cover.push_back((int)r);
        return cover;
    };
    // A path along outlines that went to no ring: the paths of the kind that took the rings carrying part
    // of its outline, and how many rings those are (none: its outline is all gone).
    const auto outlineTakersOf = [&](const Copy& c, int& rings) {
        std::vector<CBasePath*> takers;
        rings = 0;
        const std::vector<int>& worked = workedOf(c.kind);
        for (const Target& target : made) {
            if (!target.traced)
                continue;
            for (size_t r = 0; r < target.origins.size(); ++r) {
                bool carries = false;
                for (int s : c.cuts)
                    carries = carries || target.on[r][(size_t)s] > 0;
                if (!carries)
                    continue;
                ++rings;
                const int owner = ownerOf(target, r, worked);
                for (const auto& other : copies)
                    if (other.get() != &c && other->kind == c.kind &&
                        std::binary_search(other->cuts.begin(), other->cuts.end(), owner) &&
                        std::find(takers.begin(), takers.end(), other->path) == takers.end())
                        takers.push_back(other->path);
            }
        }
        return takers;
    };
    // An area path (a sweep) covers the region of the new elements that its region still holds: the
    // new element's own region (even-odd: its holes and what the edit took away stay unworked) within
    // what was worked before. Of pieces lying inside one another each works its own region without the
    // smaller pieces' (an island in a hole, an inner offset): no area is worked twice. Paths of
    // different shapes with different settings over one area: the first shape's works it.
    bool anyArea = false;
    for (auto& c : copies)
        anyArea = anyArea || c->area;
    std::vector<size_t> bySize;
    if (anyArea) {
        for (Target& target : made) {
            target.region = std::make_shared<CRingArray>();
            RegionOf(*target.region, *target.rings);
            target.area = GetRegionArea(*target.region);
        }
        for (size_t t = 0; t < made.size(); ++t)
            bySize.push_back(t);
        std::stable_sort(bySize.begin(), bySize.end(),
                         [&](size_t a, size_t b) { return made[a].area < made[b].area; });
    }
    struct Share {
        size_t target;
        std::vector<int> cover;
        std::shared_ptr<CRingArray> clip;
    };
    std::vector<const Copy*> areasDone;
    const auto areaSharesOf = [&](const Copy& c) {
        std::vector<Share> to;
        CRingArray swept;
        swept.Add(const_cast<CRingArray&>(c.swept));
        for (const Copy* done : areasDone) {
            bool shared = false;
            for (int s : done->from)
                shared = shared || std::find(c.from.begin(), c.from.end(), s) != c.from.end();
            if (!shared)
                CombineInto(swept, const_cast<CRingArray&>(done->swept), SM_DIFFERENCE);
        }
        // The smaller pieces' regions, with their boxes: only those meeting a piece's box are taken from it.
        std::vector<std::pair<CDRect, const CRingArray*>> claimed;
        const auto meet = [](const CDRect& a, const CDRect& b) {
            return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
        };
        CDRect sweptBox = swept.GetOutRect();
        sweptBox.NormalizeRect();
        for (size_t t : bySize) {
            Target& target = made[t];
            CDRect box = target.region->GetOutRect();
            box.NormalizeRect();
            auto part = std::make_shared<CRingArray>();
            if (swept.GetRingNumbers() > 0 && meet(box, sweptBox))
                CombineRegions(*part, *target.region, swept, SM_INTERSECT);
            if (part->GetRingNumbers() > 0) {
                CRingArray smaller;
                for (const auto& [at, region] : claimed)
                    if (meet(at, box))
                        CombineInto(smaller, const_cast<CRingArray&>(*region), SM_UNION);
                if (smaller.GetRingNumbers() > 0)
                    CombineInto(*part, smaller, SM_DIFFERENCE);
            }
            claimed.emplace_back(box, target.region.get());
            const double area = part->GetRingNumbers() > 0 ? GetRegionArea(*part) : 0.0;
            if (area <= kNoArea)
                continue;
            Share share{t, {}, nullptr};
            if (target.area - area > kNoArea) {
                // Where the rings the path worked on before still enclose just that part, they are its
                // cover, as before; else the part is its clip.
                std::vector<int> cover = coverOf(target, c.cuts);
                CRingArray region;
                regionOfRings(target, cover, region);
                const double coveredArea = GetRegionArea(region);
                CombineInto(region, *part, SM_INTERSECT);
                if (!cover.empty() && std::fabs(coveredArea - area) <= kNoArea &&
                    std::fabs(GetRegionArea(region) - area) <= kNoArea)
                    share.cover = std::move(cover);
                else
                    share.clip = std::move(part);
            }
            to.push_back(std::move(share));
        }
        return to;
    };
    // A shape reshaped by itself keeps its sweep: over the whole region of the rings its swept rings became
    // (even-odd: its holes unswept), or, kept to part of the shape (an area clip), that part moved with the
    // shape where every knot moved alike, else cut to the new region; a part that is the whole region of
    // the rings is held by their cover alone, as the area rule holds it.
    std::optional<CDPoint> movedBy;
    bool movedKnown = false;
    const auto reshapedShareOf = [&](const Copy& c) {
        std::vector<Share> to;
        Target& target = made[0];
        std::vector<int> cover = coverOf(target, c.cuts);
        CRingArray region;
        regionOfRings(target, cover, region);
        const double whole = region.GetRingNumbers() > 0 ? GetRegionArea(region) : 0.0;
        if (cover.empty() || whole <= kNoArea)
            return to;
        Share share{0, std::move(cover), nullptr};
        if (CRingArray* clip = c.path->AreaClip()) {
            if (!movedKnown) {
                movedBy = MovedAlike(all, *target.rings);
                movedKnown = true;
            }
            CRingArray kept;
            kept.Add(*clip);
            if (movedBy)
                kept.MoveGraph(movedBy->x, movedBy->y, 0);
            auto part = std::make_shared<CRingArray>();
            CombineRegions(*part, kept, region, SM_INTERSECT);
            const double area = part->GetRingNumbers() > 0 ? GetRegionArea(*part) : 0.0;
            if (area <= kNoArea)
                return to;
            if (whole - area > kNoArea)
                share.clip = std::move(part);
        }
        to.push_back(std::move(share));
        return to;
    };
    // A sweep that went to no new element though part of its area lies in what the edit made: the sweeps of
    // other shapes, before it in the selection, that took that part (none: its area is all gone).
    const auto areaTakersOf = [&](const Copy& c) {
        std::vector<CBasePath*> takers;
        bool inResult = false;
        for (const Target& target : made) {
            CRingArray part;
            CombineRegions(part, *target.region, const_cast<CRingArray&>(c.swept), SM_INTERSECT);
            inResult = inResult || (part.GetRingNumbers() > 0 && GetRegionArea(part) > kNoArea);
        }
        if (!inResult)
            return takers;
        for (const Copy* done : areasDone) {
            bool shared = done == &c;
            for (int s : done->from)
                shared = shared || std::find(c.from.begin(), c.from.end(), s) != c.from.end();
            if (shared)
                continue;
            CRingArray both;
            CombineRegions(both, const_cast<CRingArray&>(c.swept), const_cast<CRingArray&>(done->swept),
                           SM_INTERSECT);
            if (both.GetRingNumbers() > 0 && GetRegionArea(both) > kNoArea)
                takers.push_back(done->path);
        }
        return takers;
    };
    // The length of a new element's figures, on rings traced to the cut rings, that lies on those rings;
    // -1 when none of its rings is traced to them.
    const auto heldOf = [&](const Target& target, const std::vector<int>& cuts) {
        double held = 0;
        bool traced = false;
        CRingArray& rings = *target.rings;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            const int s = target.origins[(size_t)r];
            if (!std::binary_search(cuts.begin(), cuts.end(), s))
                continue;
            traced = true;
            for (int f = 0; f < rings.GetRingFigureNumber(r); ++f) {
                const tagFIGURE figure = rings.GetFigure(r, f);
                const CDPoint middle = GetMiddlePoint(figure);
                for (int g = 0; g < all.GetRingFigureNumber(s); ++g)
                    if (GetDistToFigure(middle, all.GetFigure(s, g)) <= kRingOnOutline) {
                        held += std::max(GetLineLength(figure), GEOM_EPS);
                        break;
                    }
            }
        }
        return traced ? held : -1.0;
    };
    // How much of a rectangle a new element's closed rings hold: the share of a grid of points in it.
    const auto areaHeldOf = [](const Target& target, CDRect area) {
        area.NormalizeRect();
        CRingArray closed;
        CRingArray& rings = *target.rings;
        for (int r = 0; r < rings.GetRingNumbers(); ++r) {
            CFigureArray figures;
            rings.GetRing(figures, r);
            CRingArray one;
            one.AddNewRing(figures);
            if (one.GetRingNumbers() == 1 && one.IsClose())
                closed.AddNewRing(figures);
        }
        if (closed.GetRingNumbers() == 0 || area.Width() <= 0 || area.Height() <= 0)
            return 0;
        constexpr int kGrid = 24;
        int inside = 0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const CDPoint p(area.left + area.Width() * (i + 0.5) / kGrid,
                                area.top + area.Height() * (j + 0.5) / kGrid);
                int unsure = 0;
                inside += closed.IsPointInIt(p, unsure) > 0 ? 1 : 0;
            }
        return inside;
    };
    // A picture's engraving runs along no ring that a cut or a join can share out: it goes whole to one new
    // element. Of several, the one holding most of the outline of the rings it came with (the first of
    // equals, the first traced to them where none holds any); where none is traced to them (the rings
    // it came with are gone from every new element), the one whose region covers most of the picture,
    // else the first.
    const auto engravingGoesTo = [&](const Copy& c) -> int {
        if (made.size() == 1)
            return 0;
        int best = -1;
        double most = -1;
        for (size_t t = 0; t < made.size(); ++t) {
            const double held = heldOf(made[t], c.cuts);
            if (held >= 0 && held > most)
                best = (int)t, most = held;
        }
        if (best >= 0)
            return best;
        const auto* image = dynamic_cast<const CLaserImagePath*>(c.path);
        best = 0;
        int covered = 0;
        for (size_t t = 0; image && t < made.size(); ++t) {
            const int held = areaHeldOf(made[t], image->GetImageRect());
            if (held > covered)
                best = (int)t, covered = held;
        }
        return best;
    };
    std::vector<CString> leftOut;
    for (auto& c : copies) {
        std::vector<Share> to;
        if (c->kind == DESIGN_PATH_LASER_IMAGE) {
            if (made.empty()) {
                RefuseNowhere(*c->path);
                return false;
            }
            const size_t t = (size_t)engravingGoesTo(*c);
            to.push_back({t, coverOf(made[t], c->cuts), nullptr});
        } else if (c->area) {
            const bool alone = reshaped && made.size() == 1 && read == 1;
            to = alone ? reshapedShareOf(*c) : areaSharesOf(*c);
            areasDone.push_back(c.get());
            if (to.empty() && GetRegionArea(c->swept) > kNoArea)
                leftOut.push_back(LeftOutLine(*c->path, true, alone ? std::vector<CBasePath*>() : areaTakersOf(*c)));
        } else {
            for (size_t t = 0; t < made.size(); ++t) {
                std::vector<int> cover = outlineCoverOf(made[t], *c);
                // A path that cuts none of the new element's rings is not its path.
                if (!cover.empty())
                    to.push_back({t, std::move(cover), nullptr});
            }
            if (to.empty()) {
                int rings = 0;
                const std::vector<CBasePath*> takers = outlineTakersOf(*c, rings);
                leftOut.push_back(LeftOutLine(*c->path, false, takers, rings));
            }
        }
        for (Share& share : to) {
            const Target& target = made[share.target];
            std::vector<int>& cover = share.cover;
            // On the rings its source's rings became, as they were: it may keep its place.
            const bool asBefore = !share.clip && cover == coverOf(target, c->cuts);
            if ((int)cover.size() == target.rings->GetRingNumbers())
                cover.clear();
            std::unique_ptr<CBasePath> copy(c->path->CreateNew());
            if (!copy)
                continue;
            if (!c->path->CopyDataToDst(copy.get())) {
                RefuseCarry(*copy, c->path->GetSrcEleID());
                return false;
            }
            copy->ResetEleID(target.id);
            copy->SetRingCover(std::move(cover));
            copy->SetAreaClip(share.clip.get());
            GivenPath g;
            g.path = std::move(copy);
            g.toId = target.id;
            g.rings = target.rings;
            // A copy of one source's path on that source's rings, in their order, keeps its place as it lies;
            // an engraving keeps the picture it holds (RecalcElePaths).
            g.calc = c->kind != DESIGN_PATH_LASER_IMAGE &&
                     !(keepPlace && target.inPlace && !c->joined && asBefore);
            given.push_back(std::move(g));
        }
    }
    // What the edit left of no path's outline or area is told, one line a path; undo gives it back.
    for (const CString& line : leftOut)
        TellLeftOut(line);
    return true;
}

CString CEleSet::LeftOutLine(CBasePath& path, bool area, const std::vector<CBasePath*>& takers, int rings) {
    const auto nameOf = [](CBasePath& p) {
        CString name = p.GetPathName();
        if (name.IsEmpty())
            name = CBasePath::IsAreaKind(p.GetDesignPathType())     ? "sweep"
                   : p.GetDesignPathType() == DESIGN_PATH_LASER_CUT ? "cut"
                                                                    : "path";
        return name;
    };
    CString line;
    line.Format("The %s of element %d was left out: ", (LPCTSTR)nameOf(path), path.GetSrcEleID());
    if (takers.empty()) {
        line += area ? "none of the area it worked lies in what the edit made"
                     : "none of the outline it worked runs along what the edit made";
        return line;
    }
    // "the cut of element 2", "another cut of element 1", "... and the cut of element 3".
    CString whose;
    for (size_t k = 0; k < takers.size(); ++k) {
        CString one;
        one.Format("%s %s of element %d", takers[k]->GetSrcEleID() == path.GetSrcEleID() ? "another" : "the",
                   (LPCTSTR)nameOf(*takers[k]), takers[k]->GetSrcEleID());
        if (k > 0)
            whose += k + 1 == takers.size() ? " and " : ", ";
        whose += one;
    }
    const bool several = takers.size() > 1;
    CString why;
    if (area)
        why.Format("the area it worked in what the edit made is swept with the settings of %s, whose shape%s "
                   "before it in the selection",
                   (LPCTSTR)whose, several ? "s come" : " comes");
    else if (rings > 1)
        why.Format("the rings its outline runs along are cut with the settings of %s, whose outline%s they "
                   "mostly follow",
                   (LPCTSTR)whose, several ? "s" : "");
    else
        why.Format("the ring its outline runs along is cut with the settings of %s, whose outline%s it mostly "
                   "follows",
                   (LPCTSTR)whose, several ? "s" : "");
    line += why;
    return line;
}

void CEleSet::TellLeftOut(const CString& line) {
    if (m_pUndo && m_pUndo->IsGroupOpen())
        m_pUndo->TellGroup(line);
    else
        AfxMessageBox(line, MB_OK | MB_ICONINFORMATION);
}

int CEleSet::AddGivenPaths(std::vector<GivenPath>& given) {
    for (GivenPath& g : given) {
        CBasePath* copy = g.path.release();
        m_pathManager->AddNewPath(copy);
        if (!g.calc)
            continue;
        copy->SetEleDirty(1);
        (void)copy->CalcOnCover(g.toId, *g.rings);
    }
    const int count = (int)given.size();
    given.clear();
    return count;
}

void CEleSet::RefuseCarry(CBasePath& copy, int fromId) {
    auto* image = dynamic_cast<CLaserImagePath*>(&copy);
    CString why = image ? image->NoPictureReason() : CString();
    if (why.IsEmpty())
        why = "its data could not be copied";
    CString text;
    text.Format("%s of element %d could not be carried onto the element that replaces it: %s",
                copy.GetDesignPathType() == DESIGN_PATH_LASER_IMAGE ? "the engraving" : "a path", fromId,
                (LPCTSTR)why);
    if (m_pUndo)
        m_pUndo->RefuseGroup(text);
}

void CEleSet::RefuseNowhere(CBasePath& path) {
    CString text;
    text.Format("the engraving of element %d has no element to go to: none of the elements that were to "
                "replace it could be made",
                path.GetSrcEleID());
    if (m_pUndo)
        m_pUndo->RefuseGroup(text);
}

void CEleSet::DropEntry(int set, int index) {
    switch (set) {
    case ELESET_GRAPH: m_graphSet.DropItem(index); break;
    case ELESET_TABLE: m_tableSet.DropItem(index); break;
    case ELESET_IMAGE: m_imageSet.DropItem(index); break;
    case ELESET_TEXT: m_textSet->DropItem(index); break;
    default: return;
    }
    m_carriedPlaces.erase({set, index});
}

void CEleSet::ForgetBackup(int id, int other) {
    if (id >= 0 && id < (int)m_elements.size())
        DropEntry(m_elements[(size_t)id].set, other);
}

void CEleSet::ForgetEle(int id) {
    if (id < 0 || id >= (int)m_elements.size() || Find(id))
        return;
    m_parkedPaths->DeletePath(id);
    // Its entry (the copy of a picture, of rings, of a text or table the refused edit made) goes with it.
    DropEntry(m_elements[(size_t)id].set, m_elements[(size_t)id].index);
    // The last id given goes back, so that the set (and the body it stores) is as before the edit: nothing
    // names it any more (its entries left with the refused step, its paths just now).
    if (id != (int)m_elements.size() - 1)
        return;
    m_elements.pop_back();
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    m_borders.erase(id);
    if (id < (int)m_pickSummaries.size())
        m_pickSummaries[(size_t)id] = PickSummary();
    Touch();
}

int CEleSet::CarryPaths(int fromId, int toId, RingMatch match) {
    if (fromId == toId)
        return 0;
    return GivePaths({fromId}, {toId}, match, nullptr, false);
}

int CEleSet::CarryPaths(int fromId, int toId, const std::vector<int>& fromRings) {
    if (fromId == toId)
        return 0;
    const std::vector<std::vector<int>> origins{fromRings};
    return GivePaths({fromId}, {toId}, RingMatch::InPlace, &origins, false);
}

int CEleSet::ReshapePaths(int fromId, int toId) {
    if (fromId == toId)
        return 0;
    return GivePaths({fromId}, {toId}, RingMatch::InPlace, nullptr, false, true);
}

int CEleSet::CarryPaths(int fromId, const std::vector<int>& pieces, RingMatch match) {
    return GivePaths({fromId}, pieces, match, nullptr, false);
}

int CEleSet::CarryPaths(int fromId, const std::vector<int>& pieces, const std::vector<std::vector<int>>& fromRings) {
    return GivePaths({fromId}, pieces, RingMatch::InPlace, &fromRings, false);
}

int CEleSet::JoinPaths(const std::vector<int>& sources, int toId, bool rework) {
    return GivePaths(sources, {toId}, rework ? RingMatch::ByShape : RingMatch::InPlace, nullptr, !rework);
}

void CEleSet::WriteRingCovers(CArchive& ar, const int* places, int count) {
    // The places are those the reader gives the paths: it makes nothing of an edge-extend entry.
    std::vector<std::pair<int, std::vector<int>>> covered;
    std::vector<std::pair<int, CRingArray*>> clipped;
    int place = 0, element = -1;
    for (int k = 0; k < count; ++k) {
        CBasePath* path = m_pathManager->GetPath(places[k]);
        if (!path || path->GetDesignPathType() == DESIGN_PATH_EDGE_EXTEND)
            continue;
        if (!path->GetRingCover().empty()) {
            covered.emplace_back(place, path->GetRingCover());
            element = path->GetSrcEleID();
        }
        if (path->GetAreaClip())
            clipped.emplace_back(place, path->AreaClip());
        ++place;
    }
    WriteCovers(ar, covered, element);
    if (clipped.empty())
        return;
    ar << (DWORD)ELESET_AREA_CLIP_MARK << (int)clipped.size();
    for (const auto& [at, clip] : clipped) {
        ar << at;
        clip->WriteToFile(ar);
    }
}

void CEleSet::WriteCovers(CArchive& ar, std::vector<std::pair<int, std::vector<int>>>& covered, int element) {
    if (covered.empty())
        return;
    // The reader refuses a ring place beyond the element's outline, so none is written: every edit keeps its
    // covers within the outline, and a place beyond it would name no ring anyway.
    CRingArray scratch;
    const int rings = ReadOutlineOf(element, scratch)->GetRingNumbers();
    for (auto& [at, cover] : covered)
        cover.erase(std::lower_bound(cover.begin(), cover.end(), rings), cover.end());
    covered.erase(
        std::remove_if(covered.begin(), covered.end(), [](const auto& c) { return c.second.empty(); }),
        covered.end());
    if (covered.empty())
        return;
    ar << (DWORD)ELESET_RING_COVER_MARK << (int)covered.size();
    for (const auto& [at, cover] : covered) {
        ar << at << (int)cover.size();
        for (int r : cover)
            ar << r;
    }
}

int CEleSet::ReadRingCovers(CArchive& ar, int first, unsigned bytes) {
    const int read = m_pathManager->GetAllPathNumber() - first;
    int entries = 0;
    ar >> entries;
    if (entries <= 0 || entries > read)
        AfxThrowArchiveException(CArchiveException::badIndex);
    int last = -1, highest = -1;
    for (int k = 0; k < entries; ++k) {
        int place = 0, count = 0;
        ar >> place >> count;
        if (place <= last || place >= read || count <= 0 || (unsigned)count > bytes / sizeof(int))
            AfxThrowArchiveException(CArchiveException::badIndex);
        last = place;
        std::vector<int> rings((size_t)count);
        for (size_t i = 0; i < rings.size(); ++i) {
            ar >> rings[i];
            if (rings[i] < 0 || (i > 0 && rings[i] <= rings[i - 1]))
                AfxThrowArchiveException(CArchiveException::badIndex);
        }
        highest = std::max(highest, rings.back());
        m_pathManager->GetPath(first + place)->SetRingCover(std::move(rings));
    }
    return highest;
}

void CEleSet::ReadAreaClips(CArchive& ar, int first) {
    const int read = m_pathManager->GetAllPathNumber() - first;
    int entries = 0;
    ar >> entries;
    if (entries <= 0 || entries > read)
        AfxThrowArchiveException(CArchiveException::badIndex);
    int last = -1;
    for (int k = 0; k < entries; ++k) {
        int place = 0;
        ar >> place;
        if (place <= last || place >= read)
            AfxThrowArchiveException(CArchiveException::badIndex);
        last = place;
        CBasePath* path = m_pathManager->GetPath(first + place);
        CRingArray clip;
        clip.ReadFromFile(ar);
        // A clip is a region: closed rings enclosing some area, on a path that works an area.
        if (!path->WorksArea() || clip.GetRingNumbers() == 0 || !clip.IsClose() || !(clip.CalcArea() > 0))
            AfxThrowArchiveException(CArchiveException::badIndex);
        path->SetAreaClip(&clip);
    }
}

void CEleSet::CheckRingCovers(const std::vector<std::pair<int, int>>& highest) {
    for (const auto& [id, ring] : highest) {
        CRingArray scratch;
        if (!Find(id) || ring >= ReadPureGraphRing(id, scratch)->GetRingNumbers())
            AfxThrowArchiveException(CArchiveException::badIndex);
    }
}

int CEleSet::IsEleValid(int id) const { return Find(id) ? 1 : 0; }

int CEleSet::GetEleSetIndex(int id) const {
    const Element* e = Find(id);
    return e ? e->set : -1;
}

int CEleSet::GetEleTypeID(int id) const {
    const Element* e = Find(id);
    return e ? e->index : -1;
}

int CEleSet::GetElePage(int id) const {
    const Element* e = Find(id);
    return e ? e->page : -1;
}

int CEleSet::GetAllEleID(CDWordArray& ids, int page) {
    ids.RemoveAll();
    for (int id : m_order) {
        const Element* e = Find(id);
        if (e && e->page == page)
            ids.Add((DWORD)id);
    }
    return (int)ids.GetSize();
}

int CEleSet::GetAllEleID(CWordArray& ids, int page) {
    ids.RemoveAll();
    for (int id : m_order) {
        const Element* e = Find(id);
        if (e && e->page == page && id <= 0xFFFF)
            ids.Add((WORD)id);
    }
    return (int)ids.GetSize();
}

int CEleSet::GetEleNumber() const {
    int n = 0;
    for (const Element& e : m_elements)
        n += e.live ? 1 : 0;
    return n;
}

DWORD CEleSet::GetEleAttr(int id) const {
    const Element* e = Find(id);
    return e ? e->attr : 0;
}

int CEleSet::SetEleAttr(int id, int attr) {
    Element* e = Find(id);
    if (!e)
        return 0;
    e->attr |= (DWORD)attr;
    return 1;
}

int CEleSet::ClearEleAttr(int id, int attr) {
    Element* e = Find(id);
    if (!e)
        return 0;
    e->attr &= ~(DWORD)attr;
    return 1;
}

int CEleSet::GetEleColorIndex(int id) {
    const Element* e = Find(id);
    if (e && e->set == ELESET_TEXT)
        return m_textSet->GetBlock(e->index)->colour;
    if (!e || e->set != ELESET_GRAPH)
        return 0;
    return m_graphSet.GetItem(e->index)->attr.color;
}

void CEleSet::RemoveAll() {
    m_carriedPlaces.clear();
    m_graphSet.RemoveAll();
    m_tableSet.RemoveAll();
    m_imageSet.RemoveAll();
    m_textSet->RemoveAll();
    m_textSet->EndEdit();
    m_elements.clear();
    m_nextIdFloor = 0;
    m_order.clear();
    m_sel.clear();
    m_locks.clear();
    m_borders.clear();
    m_seen.clear();
    m_grids.clear();
    m_pickSummaries.clear();
    if (m_pathManager->GetAllPathNumber())
        m_pathManager->DeleteAllPath();
    if (m_parkedPaths->GetAllPathNumber())
        m_parkedPaths->DeleteAllPath();
    Touch();
    if (m_pUndo)
        m_pUndo->RemoveAll();
}

// ---- Locks ----

int CEleSet::AddNewSelLockObj() {
    for (int id : m_sel)
        if (std::find(m_locks.begin(), m_locks.end(), id) == m_locks.end())
            m_locks.push_back(id);
    return (int)m_locks.size();
}

void CEleSet::UnselLockObj() { m_locks.clear(); }

int CEleSet::GetLockObjID(int i) const { return i >= 0 && i < (int)m_locks.size() ? m_locks[i] : -1; }

// ---- Drawing order ----

int CEleSet::GetEleLayer(int id) const {
    if (!Find(id))
        return -1;
    int layer = 0;
    for (int other : m_order) {
        if (other == id)
            return layer;
        layer += Find(other) ? 1 : 0;
    }
    return -1;
}

int CEleSet::MoveEleToEnd(int id, bool top) {
    auto it = std::find(m_order.begin(), m_order.end(), id);
    if (!Find(id) || it == m_order.end())
        return 0;
    m_order.erase(it);
    m_order.insert(top ? m_order.end() : m_order.begin(), id);
    Touch();
    return 1;
}

int CEleSet::MoveEleTopLayer(int id) { return MoveEleToEnd(id, true); }

int CEleSet::MoveEleBottomLayer(int id) { return MoveEleToEnd(id, false); }

// Swaps with the next live element above (up) or below, so hidden elements do not absorb the step.
int CEleSet::MoveEleNextLayer(int id) {
    auto it = std::find(m_order.begin(), m_order.end(), id);
    if (!Find(id) || it == m_order.end())
        return 0;
    auto next = it + 1;
    while (next != m_order.end() && !Find(*next))
        ++next;
    if (next == m_order.end())
        return 0;
    std::rotate(it, it + 1, next + 1);
    Touch();
    return 1;
}

int CEleSet::MoveElePrevLayer(int id) {
    auto it = std::find(m_order.begin(), m_order.end(), id);
    if (!Find(id) || it == m_order.end() || it == m_order.begin())
        return 0;
    auto prev = it - 1;
    while (prev != m_order.begin() && !Find(*prev))
        --prev;
    if (!Find(*prev))
        return 0;
    std::rotate(prev, it, it + 1);
    Touch();
    return 1;
}

// ---- Selection ----

int CEleSet::GetSelEleID(int i) const { return i >= 0 && i < (int)m_sel.size() ? m_sel[i] : -1; }

int CEleSet::GetRealSelEleArray(CDWordArray& ids) {
    ids.RemoveAll();
    for (int id : m_sel)
        ids.Add((DWORD)id);
    return (int)ids.GetSize();
}

int CEleSet::GetRealSelEleArray(CWordArray& ids) {
    ids.RemoveAll();
    for (int id : m_sel)
        if (id <= 0xFFFF)
            ids.Add((WORD)id);
    return (int)ids.GetSize();
}

int CEleSet::AppendNewSelEleID(int id) {
    if (!Find(id) || IsEleSelected(id))
        return 0;
    m_sel.push_back(id);
    return 1;
}

int CEleSet::IsEleSelected(int id) const { return std::find(m_sel.begin(), m_sel.end(), id) != m_sel.end() ? 1 : 0; }

int CEleSet::RemoveAllSlct() {
    const std::vector<int> ids = m_sel;
    CDPoint origin;
    if (m_pUndo)
        m_pUndo->StartANewUndo(origin, 1.0);
    for (int id : ids) {
        RecordRemoved(id);
        HideEle(id);
    }
    if (m_pUndo)
        m_pUndo->EndANewUndo();
    return (int)ids.size();
}

void CEleSet::RecordAdded(int id) {
    if (m_pUndo)
        m_pUndo->AddUndo(UNDO_ADDED, 0, id, GetElePage(id));
}

void CEleSet::RecordRemoved(int id) {
    if (m_pUndo)
        m_pUndo->AddUndo(UNDO_REMOVED, 0, id, GetElePage(id));
}

int CEleSet::ChangeSlctStatus(CDPoint point, int page, double tolerance, int shift) {
    const int id = PickAt(point, page, tolerance, false);
    if (!shift) {
        m_sel.clear();
        if (id >= 0)
            m_sel.push_back(id);
    } else if (id >= 0) {
        auto it = std::find(m_sel.begin(), m_sel.end(), id);
        if (it != m_sel.end())
            m_sel.erase(it);
        else
            m_sel.push_back(id);
    }
    return (int)m_sel.size();
}

int CEleSet::ChangeSlctStatus(CDRect rect, int page, int shift, int ctrl) {
    rect.NormalizeRect();
    std::vector<int> inside;
    for (int id : m_order) {
        const Element* e = Find(id);
        if (!e || e->page != page || (e->attr & ELE_ATTR_LOCKED))
            continue;
        const CDRect r = GetEleRect(id);
        if (r.IsInside(&rect))
            inside.push_back(id);
    }
    if (!shift && !ctrl) {
        m_sel = inside;
    } else {
        for (int id : inside) {
            auto it = std::find(m_sel.begin(), m_sel.end(), id);
            const bool selected = it != m_sel.end();
            if (shift && ctrl) {
                if (selected)
                    m_sel.erase(it);
                else
                    m_sel.push_back(id);
            } else if (shift && !selected) {
                m_sel.push_back(id);
            } else if (ctrl && selected) {
                m_sel.erase(it);
            }
        }
    }
    return (int)m_sel.size();
}

// ---- Picking ----

void CEleSet::Candidates(int page, const CDRect& area, std::vector<GridEntry>& found) {
    found.clear();
    if (m_indexDirty) {
        m_grids.clear();
        // Each live element's entry, with its rectangle as it stands, by page.
        std::map<int, std::vector<std::pair<GridEntry, CDRect>>> byPage;
        for (int id : m_order) {
            const Element* e = Find(id);
            if (!e)
                continue;
            const CDRect r = GetEleRect(id);
            CDRect normal = r;
            normal.NormalizeRect();
            GridEntry entry{id, !(normal == r), normal};
            if (const CGraphItem* item = e->set == ELESET_GRAPH ? m_graphSet.GetItem(e->index) : nullptr) {
                entry.itemAhead = item;
                const CRingArray& rings = item->rings;
                if (rings.GetRingNumbers() > 0 && rings.GetRingFigureNumber(0) > 0) {
                    int run = 0;
                    entry.figuresAhead = rings.m_FigureArray.GetRunAt((int)rings.m_RingStart[0], run);
                }
            }
            byPage[e->page].push_back({entry, r});
        }
        for (auto& [p, list] : byPage) {
            PageGrid& g = m_grids[p];
            g.bounds = list.front().second;
            for (const auto& item : list)
                g.bounds |= item.second;
            const double n = std::sqrt((double)list.size());
            g.nx = g.ny = WholeWithin<int>(n, WHOLE_TRUNCATE, 1, 2048, 1);
            g.cw = std::max(g.bounds.Width() / g.nx, GEOM_EPS);
            g.ch = std::max(g.bounds.Height() / g.ny, GEOM_EPS);
            // The cells' entries lie one cell after the other in one array: first the count of each cell,
            // then each element into its cells, in the set's order (bottom first) within every cell.
            const size_t cellCount = (size_t)g.nx * g.ny;
            g.first.assign(cellCount + 1, 0);
            auto span = [&](const CDRect& r, int& x0, int& x1, int& y0, int& y1) {
                x0 = GridCell((r.left - g.bounds.left) / g.cw, g.nx);
                x1 = GridCell((r.right - g.bounds.left) / g.cw, g.nx);
                y0 = GridCell((r.top - g.bounds.top) / g.ch, g.ny);
                y1 = GridCell((r.bottom - g.bounds.top) / g.ch, g.ny);
                return (x1 - x0 + 1) * (y1 - y0 + 1) <= kWideCells;
            };
            int x0, x1, y0, y1;
            for (const auto& [entry, r] : list)
                if (span(r, x0, x1, y0, y1))
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x)
                            ++g.first[(size_t)y * g.nx + x + 1];
            for (size_t k = 0; k < cellCount; ++k)
                g.first[k + 1] += g.first[k];
            std::vector<size_t> next(g.first.begin(), g.first.end() - 1);
            g.entries.resize(g.first[cellCount]);
            for (const auto& [entry, r] : list) {
                if (!span(r, x0, x1, y0, y1)) {
                    g.wide.push_back(entry);
                    continue;
                }
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        g.entries[next[(size_t)y * g.nx + x]++] = entry;
            }
        }
        m_seen.assign(m_elements.size(), 0);
        m_layerPos.assign(m_elements.size(), -1);
        for (size_t i = 0; i < m_order.size(); ++i)
            m_layerPos[m_order[i]] = (int)i;
        m_stamp = 0;
        // Every change of the set passes here before the next pick: no pick summary made before it is
        // trusted again.
        if (++m_pickGeneration == 0) {
            m_pickSummaries.clear();
            m_pickGeneration = 1;
        }
        if (m_pickSummaries.size() < m_elements.size())
            m_pickSummaries.resize(m_elements.size());
        m_indexDirty = false;
    }
    auto it = m_grids.find(page);
    if (it == m_grids.end())
        return;
    const PageGrid& g = it->second;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    for (const GridEntry& e : g.wide)
        found.push_back(e);
    if (area.right < g.bounds.left || area.left > g.bounds.right || area.bottom < g.bounds.top ||
        area.top > g.bounds.bottom)
        return;
    const int x0 = GridCell((area.left - g.bounds.left) / g.cw, g.nx);
    const int x1 = GridCell((area.right - g.bounds.left) / g.cw, g.nx);
    const int y0 = GridCell((area.top - g.bounds.top) / g.ch, g.ny);
    const int y1 = GridCell((area.bottom - g.bounds.top) / g.ch, g.ny);
    // An element lies once in each cell it meets: within one cell no element comes twice.
    const bool oneCell = x0 == x1 && y0 == y1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (size_t k = g.first[(size_t)y * g.nx + x], end = g.first[(size_t)y * g.nx + x + 1]; k < end; ++k) {
                const GridEntry& e = g.entries[k];
                if (e.rect.right < area.left || e.rect.left > area.right || e.rect.bottom < area.top ||
                    e.rect.top > area.bottom)
                    continue;
                if (oneCell) {
                    found.push_back(e);
                } else if (m_seen[e.id] != m_stamp) {
                    m_seen[e.id] = m_stamp;
                    found.push_back(e);
                }
            }
}

double CEleSet::OutlineDistance(int id, int index, const CDPoint& point, double bound, double stopBelow,
                                double stopAtMost) {
    const CRingArray& rings = m_graphSet.GetItem(index)->rings;
    const CFigureArray& figures = rings.m_FigureArray;
    Nearest n(bound, stopBelow, stopAtMost);
    if (figures.HasRefsOut() || id >= (int)m_pickSummaries.size())
        return OutlineDistanceWithin(rings, point, n);
    PickSummary& s = m_pickSummaries[id];
    const bool current =
        s.rings == &rings && s.generation == m_pickGeneration && s.modCount == figures.GetModCount();
    if (!current) {
        // The first pick that reaches these figures since they last changed measures them, as a summary
        // would cost as much to make; the next one makes the summary (ring count -1: visited, none made).
        s.rings = &rings;
        s.generation = m_pickGeneration;
        s.modCount = figures.GetModCount();
        s.ringCount = -1;
        s.runs.clear();
        return OutlineDistanceWithin(rings, point, n);
    }
    if (s.ringCount != rings.GetRingNumbers()) {
        // The figures are read once for the summary; the measuring through it finds them in the cache.
        s.rings = &rings;
        s.generation = m_pickGeneration;
        s.modCount = figures.GetModCount();
        s.ringCount = rings.GetRingNumbers();
        size_t runCount = 0;
        for (int r = 0; r < s.ringCount; ++r)
            runCount += (size_t)(rings.GetRingFigureNumber(r) + kPickRun - 1) / kPickRun;
        if (s.runs.capacity() != runCount)
            std::vector<PickRun>().swap(s.runs);
        s.runs.clear();
        s.runs.reserve(runCount);
        constexpr double inf = std::numeric_limits<double>::infinity();
        for (int r = 0; r < s.ringCount; ++r) {
            const int count = rings.GetRingFigureNumber(r), start = (int)rings.m_RingStart[r];
            FigureWalk walk(figures, start, count);
            for (int k = 0; k < count; k += kPickRun) {
                const int m = std::min(kPickRun, count - k);
                double left = inf, top = inf, right = -inf, bottom = -inf;
                bool always = false;
                for (int i = 0; i < m; ++i) {
                    const tagFIGURE* f = walk.Next();
                    TakeFigureBox(*f, left, top, right, bottom, always);
                }
                if (always)
                    left = top = -inf, right = bottom = inf;
                s.runs.push_back(
                    {RoundDown(left), RoundDown(top), RoundUp(right), RoundUp(bottom), start + k, m});
            }
        }
    }
    for (const PickRun& run : s.runs) {
        const double dx = std::max({(double)run.left - point.x, point.x - (double)run.right, 0.0});
        const double dy = std::max({(double)run.top - point.y, point.y - (double)run.bottom, 0.0});
        const double reach = n.best + kRunSlack;
        if (dx * dx + dy * dy > reach * reach)
            continue;
        MeasureFigures(figures, run.first, run.count, point, n);
        if (n.Enough())
            break;
    }
    return n.Distance();
}

int CEleSet::PickAt(CDPoint point, int page, double tolerance, bool lockedToo) {
    CDRect area(point.x - tolerance, point.y - tolerance, point.x + tolerance, point.y + tolerance);
    std::vector<GridEntry>& found = m_pickCands;
    Candidates(page, area, found);
    // Each candidate's way to its figures (its element record, graph entry, ring tables, first figure lines)
    // is followed one step at a time for all of them together, so that their memory is fetched side by
    // side, not one candidate after the other.
    constexpr int kChained = 16;
    const CRingArray* chain[kChained];
    const int chained = std::min((int)found.size(), kChained);
    for (const GridEntry& c : found) {
        if (c.itemAhead) {
            for (size_t k = 0; k < kItemAheadBytes; k += 64)
                __builtin_prefetch(static_cast<const BYTE*>(c.itemAhead) + k);
        }
        if (c.figuresAhead) {
            for (size_t k = 0; k < kCandidatePrefetchBytes; k += 64)
                __builtin_prefetch(static_cast<const BYTE*>(c.figuresAhead) + k);
        }
        __builtin_prefetch(&m_elements[c.id]);
        __builtin_prefetch(&m_layerPos[c.id]);
        if (c.id < (int)m_pickSummaries.size())
            __builtin_prefetch(&m_pickSummaries[c.id]);
    }
    for (int i = 0; i < chained; ++i) {
        const Element* e = Find(found[i].id);
        const CGraphItem* g = e && e->set == ELESET_GRAPH ? m_graphSet.GetItem(e->index) : nullptr;
        chain[i] = g ? &g->rings : nullptr;
        if (g)
            for (size_t k = 0; k < sizeof(CGraphItem); k += 64)
                __builtin_prefetch(reinterpret_cast<const BYTE*>(g) + k);
    }
    for (int i = 0; i < chained; ++i)
        if (chain[i]) {
            __builtin_prefetch(chain[i]->m_RingStart.GetData());
            __builtin_prefetch(chain[i]->m_FigureNum.GetData());
        }
    for (int i = 0; i < chained; ++i) {
        const CRingArray* rings = chain[i];
        if (!rings || rings->GetRingNumbers() <= 0 || rings->GetRingFigureNumber(0) <= 0)
            continue;
        int run = 0;
        const void* at = rings->m_FigureArray.GetRunAt((int)rings->m_RingStart[0], run);
        const size_t bytes = (size_t)std::min(run, rings->GetRingFigureNumber(0)) * sizeof(tagFIGURE);
        for (size_t k = 0; k < std::min(bytes, kCandidatePrefetchBytes); k += 64)
            __builtin_prefetch(static_cast<const BYTE*>(at) + k);
    }
    // The rectangle of a candidate, and whether it may be taken at all: live, not locked (unless locked ones
    // count too), and within the tolerance of the point (a graph by the Euclidean distance of its rectangle,
    // plus GEOM_EPS, since its outline lies in its rectangle).
    auto takeable = [&](const GridEntry& c, const Element*& e, CDRect& rect) {
        e = Find(c.id);
        if (!e || (!lockedToo && (e->attr & ELE_ATTR_LOCKED)))
            return false;
        rect = c.flipped ? GetEleRect(c.id) : c.rect;
        CDRect r = rect;
        r.InflateRect(tolerance, tolerance);
        if (!r.PtInRect(point))
            return false;
        if (e->set != ELESET_GRAPH)
            return true;
        const double dx = std::max({std::min(rect.left, rect.right) - point.x,
                                    point.x - std::max(rect.left, rect.right), 0.0});
        const double dy = std::max({std::min(rect.top, rect.bottom) - point.y,
                                    point.y - std::max(rect.top, rect.bottom), 0.0});
        const double reach = tolerance + GEOM_EPS;
        return dx * dx + dy * dy <= reach * reach;
    };
    // The last candidate that may be taken: when it is measured, only whether it beats the best so far
    // matters, not its distance, and its measuring stops as soon as that is known.
    int last = -1;
    for (int i = (int)found.size() - 1; i >= 0 && last < 0; --i) {
        const Element* e = nullptr;
        CDRect rect;
        if (takeable(found[i], e, rect))
            last = i;
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    int best = -1;
    double bestDist = tolerance;
    int bestLayer = -1;
    for (int i = 0; i <= last; ++i) {
        const GridEntry& c = found[i];
        const int id = c.id;
        const Element* e = nullptr;
        CDRect rect;
        if (!takeable(c, e, rect))
            continue;
        const int layer = m_layerPos[id];
        double dist = 0;
        if (e->set == ELESET_GRAPH) {
            // The outline lies in the rectangle: one whose rectangle is farther than the best so far can
            // neither beat it nor tie with it, and is not measured.
            const double dx = std::max({std::min(rect.left, rect.right) - point.x,
                                        point.x - std::max(rect.left, rect.right), 0.0});
            const double dy = std::max({std::min(rect.top, rect.bottom) - point.y,
                                        point.y - std::max(rect.top, rect.bottom), 0.0});
            const double reach = (best >= 0 ? bestDist : tolerance) + GEOM_EPS;
            if (dx * dx + dy * dy > reach * reach)
                continue;
            // Only an outline within the tolerance, and within reach of the best so far, can be picked. The
            // last one is taken when its distance is below the tolerance and beats the best so far as the
            // test below asks: below bestDist - GEOM_EPS, or at most bestDist + GEOM_EPS when it lies above.
            double stopBelow = -inf, stopAtMost = inf;
            if (i == last) {
                stopBelow = tolerance;
                if (best >= 0 && layer > bestLayer)
                    stopAtMost = bestDist + GEOM_EPS;
                else if (best >= 0)
                    stopBelow = std::min(tolerance, bestDist - GEOM_EPS);
            }
            dist = OutlineDistance(id, e->index, point,
                                   best >= 0 ? std::min(tolerance, bestDist + GEOM_EPS) : tolerance, stopBelow,
                                   stopAtMost);
            if (!(dist < tolerance))
                continue;
        }
        // Of equally near ones the upper wins.
        if (best < 0 || dist < bestDist - GEOM_EPS || (dist <= bestDist + GEOM_EPS && layer > bestLayer))
            best = id, bestDist = dist, bestLayer = layer;
    }
    return best;
}

int CEleSet::GetNearEleGraph(CDPoint point, int page, double tolerance) {
    return PickAt(point, page, tolerance, false);
}

int CEleSet::GetCursorStatus(CDPoint point, double tolerance, int page, int& id) {
    id = -1;
    const double t = tolerance;
    // The selected elements on the page: how many, the first, and the union of their rectangles (the frame).
    int onPage = 0, first = -1;
    CDRect f;
    for (int s : m_sel)
        if (GetElePage(s) == page) {
            const CDRect r = GetEleRect(s);
            if (onPage++ == 0)
                f = r, first = s;
            else
                f |= r;
        }
    if (onPage > 0) {
        const double xs[3] = {f.left, (f.left + f.right) / 2, f.right};
        const double ys[3] = {f.top, (f.top + f.bottom) / 2, f.bottom};
        // Corner and edge-middle handles first, the move grips and the inside after the rotate request.
        const int part = GetRectStatus(f, point, t);
        const bool grip = part == 5 || part == 9 || part == 11 || part == 13;
        if (part > 1 && !grip)
            return part;
        if (onPage == 1 && GetEleSetIndex(first) == ELESET_TABLE) {
            const CTableItem* tb = m_tableSet.GetItem(GetEleTypeID(first));
            const CDRect r = tb->GetRect();
            if (r.PtInRect(point) && point.x > r.left + t && point.x < r.right - t && point.y > r.top + t &&
                point.y < r.bottom - t) {
                id = first;
                for (int i = 1; i < tb->rows; ++i)
                    if (std::fabs(point.y - tb->RowY(i)) < t)
                        return 20;
                for (int j = 1; j < tb->cols; ++j)
                    if (std::fabs(point.x - tb->ColX(j)) < t)
                        return 21;
                return 22;
            }
        }
        for (int c = 0; c < 3; c += 2)
            for (int r = 0; r < 3; r += 2) {
                const double u = (point.x - xs[c]) * (c == 0 ? -1 : 1);
                const double v = (point.y - ys[r]) * (r == 0 ? -1 : 1);
                if (u >= t && u <= 3 * t && v >= t && v <= 3 * t)
                    return 14;
            }
        if (grip || part == 1)
            return part;
    }
    const int pick = PickAt(point, page, t, false);
    if (pick >= 0) {
        id = pick;
        return 1;
    }
    return 0;
}

// ---- Queries ----

CDRect CEleSet::GetEleRect(int id) {
    const Element* e = Find(id);
    if (!e)
        return CDRect();
    switch (e->set) {
    case ELESET_GRAPH: return m_graphSet.GetItem(e->index)->rect;
    case ELESET_TABLE: return m_tableSet.GetItem(e->index)->GetRect();
    case ELESET_IMAGE: return m_imageSet.GetItem(e->index)->rect;
    case ELESET_TEXT: return m_textSet->GetTextRect(e->index);
    default: return CDRect();
    }
}

CDRect CEleSet::GetEleExtent(int id) {
    const Element* e = Find(id);
    if (!e)
        return CDRect();
    if (e->set == ELESET_GRAPH) {
        const CGraphItem* item = m_graphSet.GetItem(e->index);
        bool figures = false;
        for (int r = 0; item && !figures && r < item->rings.GetRingNumbers(); ++r)
            figures = item->rings.GetRingFigureNumber(r) > 0;
        if (figures)
            return item->rings.GetExtentRect();
    }
    CDRect r = GetEleRect(id);
    r.NormalizeRect();
    return r;
}

CDRect CEleSet::UnionOfRects(const std::vector<int>& ids, bool extents) {
    CDRect out;
    for (size_t i = 0; i < ids.size(); ++i) {
        const CDRect r = extents ? GetEleExtent(ids[i]) : GetEleRect(ids[i]);
        if (i == 0)
            out = r;
        else
            out |= r;
    }
    return out;
}

CDRect CEleSet::GetAllSlctRectOut() { return UnionOfRects(m_sel); }

CDRect CEleSet::GetAllSlctExtent() { return UnionOfRects(m_sel, true); }

std::vector<int> CEleSet::OutputIds(int page, int selectedOnly, int colourIndex) {
    std::vector<int> ids;
    for (int id : m_order) {
        const Element* e = Find(id);
        if (!e || e->page != page || (selectedOnly && !IsEleSelected(id)))
            continue;
        if (colourIndex < 0 || GetEleColorIndex(id) == colourIndex)
            ids.push_back(id);
    }
    return ids;
}

CDRect CEleSet::GetOutputEleRectOut(int page, int selectedOnly, int colourIndex) {
    return UnionOfRects(OutputIds(page, selectedOnly, colourIndex));
}

CDRect CEleSet::GetOutputEleExtent(int page, int selectedOnly, int colourIndex) {
    return UnionOfRects(OutputIds(page, selectedOnly, colourIndex), true);
}

CDRect CEleSet::GetAllOutRect(int page) { return GetOutputEleRectOut(page, 0, -1); }

int CEleSet::GetRealGraphRing(CRingArray& out, int id) {
    const Element* e = Find(id);
    if (!e)
        return 0;
    switch (e->set) {
    case ELESET_GRAPH: out.Add(m_graphSet.GetItem(e->index)->rings); break;
    case ELESET_TABLE: m_tableSet.GetItem(e->index)->GetRings(out); break;
    case ELESET_IMAGE: {
        const CDRect r = m_imageSet.GetItem(e->index)->rect;
        out.AddRectangle(r.TopLeft(), r.BottomRight(), 0);
        break;
    }
    case ELESET_TEXT: m_textSet->GetTextRings(e->index, out); break;
    default: return 0;
    }
    return 1;
}

int CEleSet::GetRealPureGraphRing(CRingArray& out, int id) {
    const Element* e = Find(id);
    if (e && e->set == ELESET_TEXT) {
        // A text keeps this outline with its layout: one copy of it, ring by ring (an empty ring too).
        if (CRingArray* pure = m_textSet->GetKeptPureTextRings(e->index)) {
            CFigureArray figures;
            for (int r = 0; r < pure->GetRingNumbers(); ++r) {
                pure->GetRing(figures, r);
                const int before = out.GetRingNumbers();
                if (figures.GetSizes() > 0)
                    out.AddNewRing(figures);
                else
                    out.AddNewPureRing(figures);
                if (out.GetRingNumbers() > before)
                    out.SetRingAttr(before, pure->GetRingAttr(r));
            }
        }
        return 1;
    }
    CRingArray rings;
    if (!GetRealGraphRing(rings, id))
        return 0;
    const int first = out.GetRingNumbers();
    out.AddPure(rings);
    const int colour = GetEleColorIndex(id);
    for (int r = first; r < out.GetRingNumbers(); ++r)
        out.SetRingAttr(r, colour);
    return 1;
}

CRingArray* CEleSet::ReadPureGraphRing(int id, CRingArray& scratch) {
    const Element* e = Find(id);
    if (e && e->set == ELESET_TEXT)
        if (CRingArray* pure = m_textSet->GetKeptPureTextRings(e->index))
            return pure;
    scratch.RemoveAll();
    GetRealPureGraphRing(scratch, id);
    return &scratch;
}

CRingArray* CEleSet::ReadOutlineOf(int id, CRingArray& scratch) {
    if (Find(id) || id < 0 || id >= (int)m_elements.size() || m_elements[id].set < 0)
        return ReadPureGraphRing(id, scratch);
    // A hidden element is read as if shown (its kept outline stays valid while it is hidden).
    m_elements[id].live = true;
    CRingArray* got = ReadPureGraphRing(id, scratch);
    m_elements[id].live = false;
    return got;
}

int CEleSet::GetRadiusCenter(int id, CDPoint& centre) {
    const Element* e = Find(id);
    if (!e || e->set != ELESET_GRAPH)
        return 0;
    CGraphItem* g = m_graphSet.GetItem(e->index);
    if (g->kind < 6 || g->kind > 9)
        return 0;
    for (int r = 0; r < g->rings.GetRingNumbers(); ++r)
        for (int i = 0; i < g->rings.GetRingFigureNumber(r); ++i) {
            const tagFIGURE f = g->rings.GetFigure(r, i);
            if (f.type == FIG_ELLIPSE || f.type == FIG_EARC) {
                centre = f.pt[1];
                return 1;
            }
        }
    return 0;
}

int GetRectStatus(CDRect& rect, CDPoint& point, double tolerance) {
    CDRect f = rect;
    f.NormalizeRect();
    const double t = tolerance;
    const double xs[3] = {f.left, (f.left + f.right) / 2, f.right};
    const double ys[3] = {f.top, (f.top + f.bottom) / 2, f.bottom};
    static const int codes[3][3] = {{2, 3, 4}, {10, 0, 12}, {6, 7, 8}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (codes[c][r] && std::fabs(point.x - xs[c]) < t && std::fabs(point.y - ys[r]) < t)
                return codes[c][r];
    const bool inY = point.y > f.top - t && point.y < f.bottom + t;
    const bool inX = point.x > f.left - t && point.x < f.right + t;
    if (inY && std::fabs(point.x - f.left) < t)
        return 5;
    if (inY && std::fabs(point.x - f.right) < t)
        return 9;
    if (inX && std::fabs(point.y - f.top) < t)
        return 11;
    if (inX && std::fabs(point.y - f.bottom) < t)
        return 13;
    return f.PtInRect(point) ? 1 : 0;
}
