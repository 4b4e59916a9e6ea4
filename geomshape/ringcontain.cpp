// Containment of points and figures in ring sets, and the outermost rings of a set.
//
// The point test is the even-odd rule over every ring of the set: the horizontal line through the point
// is crossed with every figure, and the parity of the crossings to the right of the point decides (a hole
// inside a ring therefore counts as outside). Each figure kind counts its crossings so that a contour that
// passes through the line counts once and one that only touches it counts twice or not at all:
//   - a segment counts in the band from its lower end (closed) to its upper end (open); a level segment
//     counts nothing, and a vertex shared by two segments counts once;
//   - an ellipse, circle or arc of either is cut at its highest and lowest points into pieces that run
//     monotonically in y, and each piece counts its crossing in the same half-open band as a segment, with
//     the figure's own stored ends as the band ends at its ends; so the joint of an arc with the next
//     figure counts once where the contour passes the line and twice or not at all where it turns back,
//     and a line that only touches a whole ellipse at its top counts nothing, at its bottom twice;
//   - a Bezier is cut at its extreme points into pieces that run monotonically in y, and each piece counts
//     its crossing in the same half-open band as a segment.
// A crossing within the boundary tolerance of the point ends the test at once: the point lies on the set.
//
// The test of a figure takes a middle point of it. When that point's answer is unsure (the parities left
// and right of it differ, as when the set is not closed on that line), the figure is halved towards its
// start and the test repeats, until the answer is sure or the piece has shrunk to a point. A figure that
// runs nearly level is tested in the frame turned a quarter turn, so that the scan line does not run along
// it; its figures are turned one at a time as the scan reaches them, which counts the same crossings as a
// turned copy of the set would.
//
// Figures are read where they lie in the set's figure blocks, rings that follow one another in the figure
// array as one span, and a segment that cannot reach the scan line costs a few operations. The point and
// figure tests of a whole set keep the reach of every piece of its rings between calls (ContainIndex
// below) and walk only the pieces that the scan line can meet. The outermost-ring extraction takes every
// ring's rectangle once and finds a rectangle's possible holders in a grid by its top left corner; the later tests against the growing output
// walk only the output rings whose crossings can matter to the point (ringcontainindex.h). Crossings are
// counted, not ordered, so every form gives the answers of the plain walk over the whole set.
#include "ringarray.h"
#include "realequal.h"
#include "ringcontain.h"
#include "ringcontainindex.h"

#include "bezier.h"
#include "eqsolve.h"
#include "figuregeom.h"
#include "figureoverwrite.h"
#include "figureparts.h"
#include "geomconst.h"

#include "winport.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <typeinfo>
#include <vector>

namespace {

using ringcontain::RectWithin;
using ringcontain::Searchable;
using ringcontain::Widen;

// Boundary tolerance of the two-argument point test (mm in x).
constexpr double UNSURE_BOUNDARY = 0.0001;
// A figure whose ends differ by less than this in y, and more in x, is tested in the turned frame (mm).
constexpr double LEVEL_CHORD = 0.00004;
// Half the width given to a segment's rectangle on each side where it spans less than GEOM_EPS (as
// GetOutRect gives it).
constexpr double SEGMENT_RECT_GROW = 0.00002;
// A segment of a clean ring whose run along the scan axis exceeds this many times its rise on the line's
// axis is stretched on its own; the others stretch less than SHALLOW_STRETCH (mm).
constexpr double SHALLOW_SHARE = 64;
constexpr double SHALLOW_STRETCH = 2 * GEOM_EPS * SHALLOW_SHARE * (1 + 1e-9);
// Width of the bands of level segments in a growing set (mm).
constexpr double LEVEL_BAND = 4 * GEOM_EPS;
// Bound on the halvings of a figure whose middle point stays unsure; a piece of a figure of any drawing
// size has shrunk far below GEOM_EPS long before.
constexpr int MAX_HALVINGS = 80;
// How far ahead of the scan figure records are fetched (bytes).
constexpr uintptr_t PREFETCH_BYTES = 1024;
// How far ahead of the rectangle fold of a ring's segments its records are fetched (bytes): the fold reads
// whole sets, mostly from memory, and a few pages ahead keep more reads under way.
constexpr uintptr_t FOLD_PREFETCH_BYTES = 4096;
// Most crossings one figure gives.
constexpr int MAX_FIGURE_CROSSINGS = SPLINE_MAX_LINE_CROSSINGS;
// Block size of working figure arrays (bytes): a ring rarely needs more than one block.
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);
// Bands and cells of the ring indexes: at most this many per ring, plus a few.
constexpr int BANDS_PER_RING = 4;
constexpr int BANDS_EXTRA = 16;
// Slots of the bit table of named lines per named line (a growing set's ExpectLines), for the scan along x
// and for the turned scan.
constexpr size_t LINE_SLOTS_PER_HEIGHT = 256;
constexpr size_t LINE_SLOTS_PER_HEIGHT_TURNED = 64;
// A box that touches more grid cells than this is kept in a list of its own.
constexpr int LARGE_BOX_CELLS = 64;
// How far beyond the span of its crossings a clean ring's box reaches along the scan line (mm): more than
// the boundary tolerance of both point tests.
constexpr double CLEAN_BOX_MARGIN = 0.0003;
// Figures per piece of the containment index, and the fewest figures a set needs for an index: smaller sets
// are walked whole.
constexpr int INDEX_PIECE_FIGURES = 32;
constexpr int INDEX_MIN_FIGURES = 64;
// A piece whose reach touches more bands than this is kept in the list of large pieces.
constexpr int LARGE_PIECE_BANDS = 64;
// Most bands of one axis of the containment index.
constexpr size_t INDEX_MAX_BANDS = 1 << 24;

// The x value where the segment p-q crosses the horizontal line at height y, in the band closed at the
// lower end and open at the upper end; returns 0 or 1.
inline int LineCrossing(CDPoint p, CDPoint q, double y, double* xs) {
    if (p.y > q.y)
        std::swap(p, q);
    if (std::fabs(p.y - q.y) < GEOM_EPS || y < p.y - GEOM_EPS || y > q.y - GEOM_EPS)
        return 0;
    xs[0] = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
    return 1;
}

// The x values where the horizontal line at height y crosses a curved figure; returns their number.
int CurveCrossings(const tagFIGURE& f, double y, double* xs) {
    switch (f.type) {
    case FIG_ELLIPSE:
    case FIG_EARC:
        return GetIntPointofLineEllipseFig(xs, y, f);
    case FIG_BEZIER: {
        CDPoint four[4] = {f.pt[0], f.pt[1], f.pt[2], f.pt[3]};
        double lo = four[0].y, hi = four[0].y;
        for (const CDPoint& p : four)
            lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        // The curve lies within the hull of its control points.
        if (y < lo - GEOM_EPS || y > hi + GEOM_EPS)
            return 0;
        return GetIntPointofLineSpline(xs, y, four);
    }
    default:
        return 0;
    }
}

inline CDPoint Turn(CDPoint p) {
    return CDPoint(-p.y, p.x);
}

// Adds the crossings of one figure (turned a quarter turn first when Turned) with the line through the
// point; false as soon as one lies within tol of the point.
template <bool Turned>
[[gnu::noinline]] bool AddFigureCrossings(const tagFIGURE& f, CDPoint point, double tol, int& right, int& left) {
    double xs[MAX_FIGURE_CROSSINGS];
    int m;
    const int type = f.type;
    if (type == FIG_LINE) {
        CDPoint p = f.pt[0], q = f.pt[3];
        if (Turned)
            p = Turn(p), q = Turn(q);
        m = LineCrossing(p, q, point.y, xs);
    } else if (type == FIG_ELLIPSE || type == FIG_EARC || type == FIG_BEZIER) {
        m = Turned ? CurveCrossings(ringcontain::QuarterTurned(f), point.y, xs) : CurveCrossings(f, point.y, xs);
    } else {
        return true;
    }
    for (int i = 0; i < m; i++) {
        if (std::fabs(xs[i] - point.x) < tol)
            return false;
        if (xs[i] > point.x)
            right++;
        else
            left++;
    }
    return true;
}

// Adds the crossings of the k figures from f on, as AddFigureCrossings does one by one. Most segments lie
// wholly above or below the line and are passed by with LineCrossing's band test, read straight from the
// record (the turned frame's y is x): the differences from both band ends have one sign exactly when the
// line misses the band, and a product that underflows or is not a number leaves the segment to
// LineCrossing. The records are fetched a little ahead of the scan, across the pages of a block.
// True where the segment g lies wholly above or below the line at height y (in the frame Turned names), so
// it cannot cross it.
template <bool Turned>
inline bool SegmentApart(const tagFIGURE& g, double y) {
    const double a = (Turned ? g.pt[0].x : g.pt[0].y) - GEOM_EPS;
    const double b = (Turned ? g.pt[3].x : g.pt[3].y) - GEOM_EPS;
    return (y - a) * (y - b) > 0;
}

// Counts the segment g's crossing with the line through the point, as AddFigureCrossings counts it; false
// when the crossing lies within tol of the point.
template <bool Turned>
inline bool AddSegmentCrossing(const tagFIGURE& g, CDPoint point, double tol, int& right, int& left) {
    CDPoint p = g.pt[0], q = g.pt[3];
    if (Turned)
        p = Turn(p), q = Turn(q);
    double x;
    if (LineCrossing(p, q, point.y, &x)) {
        if (std::fabs(x - point.x) < tol)
            return false;
        if (x > point.x)
            right++;
        else
            left++;
    }
    return true;
}

template <bool Turned>
inline bool AddRunCrossings(const tagFIGURE* f, int k, CDPoint point, double tol, int& right, int& left) {
    for (int j = 0; j < k; j++) {
        __builtin_prefetch((const void*)((uintptr_t)(f + j) + PREFETCH_BYTES));
        const tagFIGURE& g = f[j];
        if (g.type == FIG_LINE) {
            if (!SegmentApart<Turned>(g, point.y) && !AddSegmentCrossing<Turned>(g, point, tol, right, left))
                return false;
            continue;
        }
        if (!AddFigureCrossings<Turned>(g, point, tol, right, left))
            return false;
    }
    return true;
}

// The same for figures first .. first + count - 1 of the set, one block run at a time.
template <bool Turned>
bool AddSpanCrossings(const CRingArray& set, int first, int count, CDPoint point, double tol, int& right,
                      int& left) {
    while (count > 0) {
        int run;
        const tagFIGURE* f = static_cast<const tagFIGURE*>(set.m_FigureArray.GetRunAt(first, run));
        const int k = run < count ? run : count;
        if (!AddRunCrossings<Turned>(f, k, point, tol, right, left))
            return false;
        first += k, count -= k;
    }
    return true;
}

bool AddRingCrossings(const CRingArray& set, int ring, CDPoint point, double tol, bool turned, int& right,
                      int& left) {
    const int first = (int)set.m_RingStart[ring], count = set.m_FigureNum[ring];
    return turned ? AddSpanCrossings<true>(set, first, count, point, tol, right, left)
                  : AddSpanCrossings<false>(set, first, count, point, tol, right, left);
}

} // namespace

namespace ringcontain {

// Where the figures of a whole set can meet a scan line, kept between the point and figure tests.
//
// The rings, as the ring tables list them, are cut into pieces of at most INDEX_PIECE_FIGURES figures.
// Each piece keeps its reach on both axes (SpanReachOf: widened beyond every tolerance of the crossing
// tests, so that a figure outside it gives no crossing at all) and lies in every band of an axis that its
// reach touches, or, when it touches more than LARGE_PIECE_BANDS of them, in the axis's list of large
// pieces. A scan line walks only the pieces of its band and the large pieces whose reach holds it; as
// every other figure adds nothing, the counts are those of the walk over every figure. A piece with a
// coordinate that is not a finite number has an endless reach and is walked for every line; a piece that
// cannot cross any line is left out. A line whose height is not a finite number walks every figure.
//
// The index holds what it was built from: a copy of the ring tables and the change count of the figure
// array. A call compares both with the set and rebuilds on any difference; a figure array with references
// out is never trusted (see CRingArray). It is built on the second call that finds the set as the first
// one left it, so that a set that changes between every two calls costs only the comparison beside the
// plain walk. Calls share the lock for the comparison and the scan and take it alone to rebuild.
class ContainIndex {
public:
    // Counts the crossings as the plain walk does, through the set's index, into right and left; the
    // walk's result goes to sure. False when the index cannot answer, and the caller walks every figure.
    static bool TryCount(const CRingArray& set, CDPoint point, double tol, bool turned, int& right, int& left,
                         bool& sure);

private:
    struct Piece {
        double lo, hi;   // reach on the line's axis
        int first, count; // figures of the set's figure array
    };
    // The pieces by bands of one axis: y for the scan along x, x for the turned scan.
    struct Axis {
        SlotAxis slots;
        std::vector<int> bandStart; // band k holds banded[bandStart[k]] .. banded[bandStart[k + 1] - 1]
        std::vector<Piece> banded;
        std::vector<Piece> large;
    };

    bool Describes(const CRingArray& set) const;
    void Take(const CRingArray& set);
    void Build(const CRingArray& set);
    template <bool Turned> bool Scan(const CRingArray& set, CDPoint point, double tol, int& right, int& left) const;
    bool ScanAny(const CRingArray& set, CDPoint point, double tol, bool turned, int& right, int& left) const {
        return turned ? Scan<true>(set, point, tol, right, left) : Scan<false>(set, point, tol, right, left);
    }

    mutable std::shared_mutex m_lock;
    bool m_taken = false, m_built = false;
    unsigned long long m_modCount = 0;
    std::vector<DWORD> m_start;
    std::vector<WORD> m_count;
    Axis m_axes[2];
};

bool ContainIndex::Describes(const CRingArray& set) const {
    const size_t rings = (size_t)set.GetRingNumbers();
    if (!m_taken || m_modCount != set.m_FigureArray.GetModCount() || rings != m_start.size())
        return false;
    return rings == 0 || (std::memcmp(m_start.data(), set.m_RingStart.GetData(), rings * sizeof(DWORD)) == 0 &&
                          std::memcmp(m_count.data(), set.m_FigureNum.GetData(), rings * sizeof(WORD)) == 0);
}

void ContainIndex::Take(const CRingArray& set) {
    const int rings = set.GetRingNumbers();
    m_taken = m_built = false;
    for (Axis& ax : m_axes)
        ax = Axis();
    m_modCount = set.m_FigureArray.GetModCount();
    // The count table may be longer than the start table; only its first entries are used.
    m_start.assign(set.m_RingStart.GetData(), set.m_RingStart.GetData() + rings);
    m_count.assign(set.m_FigureNum.GetData(), set.m_FigureNum.GetData() + rings);
    m_taken = true;
}

void ContainIndex::Build(const CRingArray& set) {
    struct Item {
        RingReach reach;
        int first, count;
    };
    std::vector<Item> items;
    std::vector<Piece> endless;
    for (size_t i = 0; i < m_start.size(); i++) {
        const int first = (int)m_start[i], n = m_count[i];
        for (int k = 0; k < n; k += INDEX_PIECE_FIGURES) {
            const int c = std::min(INDEX_PIECE_FIGURES, n - k);
            const RingReach r = SpanReachOf(set, first + k, c);
            if (r.none)
                continue;
            if (r.finite)
                items.push_back({r, first + k, c});
            else
                endless.push_back({-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                   first + k, c});
        }
    }
    const int maxBands = (int)std::min<size_t>(BANDS_PER_RING * items.size() + BANDS_EXTRA, INDEX_MAX_BANDS);
    std::vector<double> extents(items.size());
    for (int a = 0; a < 2; a++) {
        Axis& ax = m_axes[a];
        auto lo = [a](const Item& it) { return a ? it.reach.xLo : it.reach.yLo; };
        auto hi = [a](const Item& it) { return a ? it.reach.xHi : it.reach.yHi; };
        double spanLo = 0, spanHi = 0;
        for (size_t i = 0; i < items.size(); i++) {
            extents[i] = hi(items[i]) - lo(items[i]);
            spanLo = i ? std::min(spanLo, lo(items[i])) : lo(items[i]);
            spanHi = i ? std::max(spanHi, hi(items[i])) : hi(items[i]);
        }
        double band = 0;
        if (!extents.empty()) {
            std::nth_element(extents.begin(), extents.begin() + (std::ptrdiff_t)extents.size() / 2, extents.end());
            band = extents[extents.size() / 2];
        }
        ax.slots.Init(spanLo, spanHi, band, maxBands);
        const int bands = ax.slots.Count();
        ax.bandStart.assign((size_t)bands + 1, 0);
        ax.large = endless;
        for (const Item& it : items) {
            const int s0 = ax.slots.Slot(lo(it)), s1 = ax.slots.Slot(hi(it));
            if (s1 - s0 >= LARGE_PIECE_BANDS)
                ax.large.push_back({lo(it), hi(it), it.first, it.count});
            else
                for (int k = s0; k <= s1; k++)
                    ax.bandStart[(size_t)k + 1]++;
        }
        for (int k = 0; k < bands; k++)
            ax.bandStart[(size_t)k + 1] += ax.bandStart[k];
        ax.banded.resize((size_t)ax.bandStart[bands]);
        std::vector<int> at(ax.bandStart.begin(), ax.bandStart.end() - 1);
        for (const Item& it : items) {
            const int s0 = ax.slots.Slot(lo(it)), s1 = ax.slots.Slot(hi(it));
            if (s1 - s0 < LARGE_PIECE_BANDS)
                for (int k = s0; k <= s1; k++)
                    ax.banded[(size_t)at[k]++] = {lo(it), hi(it), it.first, it.count};
        }
    }
    m_built = true;
}

template <bool Turned>
bool ContainIndex::Scan(const CRingArray& set, CDPoint point, double tol, int& right, int& left) const {
    right = left = 0;
    const double v = point.y;
    const Axis& ax = m_axes[Turned ? 1 : 0];
    // Pieces that follow one another in the figure array are walked as one span.
    int first = 0, count = 0;
    auto take = [&](const Piece& p) {
        if (!(v >= p.lo && v <= p.hi))
            return true;
        if (count > 0 && p.first == first + count) {
            count += p.count;
            return true;
        }
        if (count > 0 && !AddSpanCrossings<Turned>(set, first, count, point, tol, right, left))
            return false;
        first = p.first, count = p.count;
        return true;
    };
    const int k = ax.slots.Slot(v);
    for (int i = ax.bandStart[k]; i < ax.bandStart[(size_t)k + 1]; i++)
        if (!take(ax.banded[(size_t)i]))
            return false;
    for (const Piece& p : ax.large)
        if (!take(p))
            return false;
    return count == 0 || AddSpanCrossings<Turned>(set, first, count, point, tol, right, left);
}

bool ContainIndex::TryCount(const CRingArray& set, CDPoint point, double tol, bool turned, int& right, int& left,
                            bool& sure) {
    if (set.m_FigureArray.HasRefsOut() || set.m_FigureArray.GetSizes() < INDEX_MIN_FIGURES ||
        set.m_FigureNum.GetSize() < set.m_RingStart.GetSize() || !std::isfinite(point.y))
        return false;
    ContainIndex* ix = set.m_pContainIndex.load(std::memory_order_acquire);
    if (ix == nullptr) {
        ContainIndex* made = new (std::nothrow) ContainIndex;
        if (made == nullptr)
            return false;
        if (set.m_pContainIndex.compare_exchange_strong(ix, made, std::memory_order_acq_rel))
            ix = made;
        else
            delete made;
    }
    {
        std::shared_lock<std::shared_mutex> shared(ix->m_lock);
        if (ix->m_built && ix->Describes(set)) {
            sure = ix->ScanAny(set, point, tol, turned, right, left);
            return true;
        }
    }
    std::unique_lock<std::shared_mutex> alone(ix->m_lock);
    try {
        if (!ix->Describes(set)) {
            ix->Take(set);
            return false;
        }
        if (!ix->m_built)
            ix->Build(set);
    } catch (const std::bad_alloc&) {
        // Without room for the index the tests walk every figure, as they did before it existed.
        ix->m_taken = ix->m_built = false;
        return false;
    }
    sure = ix->ScanAny(set, point, tol, turned, right, left);
    return true;
}

} // namespace ringcontain

void CRingArray::DropContainIndex() {
    delete m_pContainIndex.exchange(nullptr, std::memory_order_acq_rel);
}

namespace {

// Counts the crossings of the set's figures with the line through the point. Returns false as soon as a
// crossing lies within tol of the point; otherwise right and left hold the crossings on either side. Rings
// that follow one another in the figure array are walked as one span: crossings are only counted.
template <bool Turned>
bool CountCrossings(const CRingArray& set, CDPoint point, double tol, int& right, int& left) {
    right = left = 0;
    const int rings = set.GetRingNumbers();
    const DWORD* start = set.m_RingStart.GetData();
    const WORD* count = set.m_FigureNum.GetData();
    for (int ring = 0; ring < rings;) {
        const int first = (int)start[ring];
        int end = first + count[ring];
        for (ring++; ring < rings && (int)start[ring] == end; ring++)
            end += count[ring];
        if (!AddSpanCrossings<Turned>(set, first, end - first, point, tol, right, left))
            return false;
    }
    return true;
}

bool CountCrossings(const CRingArray& set, CDPoint point, double tol, bool turned, int& right, int& left) {
    bool sure;
    if (ringcontain::ContainIndex::TryCount(set, point, tol, turned, right, left, sure))
        return sure;
    return turned ? CountCrossings<true>(set, point, tol, right, left)
                  : CountCrossings<false>(set, point, tol, right, left);
}

// The whole set, every figure walked for every line.
class WholeSet : public ringcontain::ContainSet {
public:
    explicit WholeSet(const CRingArray& set) : m_set(set) {}
    CDRect Bounds(bool turned) override {
        if (!turned)
            return m_set.GetOutRect();
        ringcontain::RectFold fold;
        for (int ring = 0; ring < m_set.GetRingNumbers(); ring++)
            fold.AddRing(m_set, ring, true);
        return fold.Get();
    }
    bool Count(CDPoint point, double tol, bool turned, int& right, int& left) override {
        return CountCrossings(m_set, point, tol, turned, right, left);
    }

private:
    const CRingArray& m_set;
};

} // namespace

int GetIntPointofRealLineSpline(double* xs, double y, CDPoint* p) {
    if (std::fabs(p[3].y - p[0].y) < GEOM_EPS)
        return 0;
    if (p[0].y > p[3].y) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
    if (std::fabs(p[0].y - y) < GEOM_EPS) {
        xs[0] = p[0].x;
        return 1;
    }
    if (y < p[0].y - GEOM_EPS || y > p[3].y - GEOM_EPS)
        return 0;
    // y(t) = A t^3 + B t^2 + C t + D in power form.
    const double A = -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y;
    const double B = 3 * p[0].y - 6 * p[1].y + 3 * p[2].y;
    const double C = -3 * p[0].y + 3 * p[1].y;
    const double Ax = -p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x;
    const double Bx = 3 * p[0].x - 6 * p[1].x + 3 * p[2].x;
    const double Cx = -3 * p[0].x + 3 * p[1].x;
    double roots[3];
    int m = GetRealAnswerOfThreeTimeEquation(A, B, C, p[0].y - y, roots);
    int n = 0;
    for (int i = 0; i < m; i++) {
        double t = roots[i];
        if (t < -GEOM_EPS || t > 1 + GEOM_EPS)
            continue;
        double slope = (3 * A * t + 2 * B) * t + C;
        bool atEnd = std::fabs(t) < GEOM_EPS || std::fabs(t - 1) < GEOM_EPS;
        if (!atEnd && std::fabs(slope) < GEOM_EPS)
            continue;
        xs[n++] = ((Ax * t + Bx) * t + Cx) * t + p[0].x;
    }
    return n;
}

int GetIntPointofLineSpline(double* xs, double y, const CDPoint* controls) {
    double ts[6];
    int m = SortAndAddEnds(ts, GetSplineSpecPoint(ts, controls));
    int n = 0;
    for (int i = 0; i + 1 < m; i++) {
        CDPoint piece[4];
        GetSplitSpline(piece, controls, ts[i], ts[i + 1]);
        n += GetIntPointofRealLineSpline(xs + n, y, piece);
    }
    return n;
}

namespace {

// The turn of an ellipse as GetRotate applies it: the images of the two unit directions.
void TurnColumns(double angle, CDPoint& ex, CDPoint& ey) {
    ex = CDPoint(1, 0).GetRotate(angle);
    ey = CDPoint(0, 1).GetRotate(angle);
}

// The parameter angle of a point of the ellipse c + ex a cos t + ey b sin t.
double EllipseParameter(CDPoint p, CDPoint c, double a, double b, CDPoint ex, CDPoint ey) {
    const CDPoint d = p - c;
    const double u = d.x * ex.x + d.y * ex.y, v = d.x * ey.x + d.y * ey.y;
    return std::atan2(v * a, u * b);
}

// Half and whole turns for the parameter arithmetic below, exact to the double.
constexpr double HALF_TURN = 3.14159265358979323846;
constexpr double WHOLE_TURN = 2 * HALF_TURN;

// The angle t reduced into [from, from + 2 pi).
double After(double from, double t) {
    double d = std::fmod(t - from, WHOLE_TURN);
    if (d < 0)
        d += WHOLE_TURN;
    return from + d;
}

} // namespace

int GetIntPointofLineEllipseFig(double* xs, double y, const tagFIGURE& f) {
    CDPoint c;
    double a, b, angle;
    GetEllipseParas(f, c, a, b, angle);
    CDPoint ex, ey;
    TurnColumns(angle, ex, ey);
    // y(t) = c.y + amp cos(t - top): the highest point at t = top, the lowest half a turn on.
    const double ay = a * ex.y, by = b * ey.y;
    const double amp = std::hypot(ay, by);
    if (!(amp >= GEOM_EPS / 2) || !std::isfinite(amp))
        return 0;
    const double top = std::atan2(by, ay);
    auto pointAt = [&](double t) { return c + ex * (a * std::cos(t)) + ey * (b * std::sin(t)); };

    // The pieces between the arc's ends and the extreme points within it, each with its end points.
    struct End {
        double t;
        CDPoint p;
    } ends[4];
    int m = 0;
    CDPoint start, end;
    if (f.type == FIG_EARC) {
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        start = f.flag ? p0 : p3;
        end = f.flag ? p3 : p0;
    }
    if (f.type != FIG_EARC || start == end) {
        // A whole ellipse: its two halves between the extreme points.
        ends[m++] = {top, pointAt(top)};
        ends[m++] = {top + HALF_TURN, pointAt(top + HALF_TURN)};
        ends[m++] = {top + WHOLE_TURN, ends[0].p};
    } else {
        const double ts = EllipseParameter(start, c, a, b, ex, ey);
        double te = After(ts, EllipseParameter(end, c, a, b, ex, ey));
        if (ExactlyEqual(te, ts))
            te = ts + WHOLE_TURN;
        ends[m++] = {ts, start};
        // Extreme points closer than this (in parameter) to an end are taken as that end.
        constexpr double NEAR_END = 1e-9;
        const double first = After(ts, top), second = After(ts, top + HALF_TURN);
        const double lo = std::min(first, second), hi = std::max(first, second);
        for (double t : {lo, hi})
            if (t > ts + NEAR_END && t < te - NEAR_END)
                ends[m++] = {t, pointAt(t)};
        ends[m++] = {te, end};
    }

    int n = 0;
    for (int k = 0; k + 1 < m; k++) {
        CDPoint p = ends[k].p, q = ends[k + 1].p;
        // The piece runs down from its first end when it lies in the half turn after the highest point.
        const bool down = std::sin((ends[k].t + ends[k + 1].t) / 2 - top) > 0;
        if (p.y > q.y)
            std::swap(p, q);
        if (std::fabs(p.y - q.y) < GEOM_EPS || y < p.y - GEOM_EPS || y > q.y - GEOM_EPS)
            continue;
        if (y <= p.y) {
            xs[n++] = p.x;
            continue;
        }
        const double v = std::clamp((y - c.y) / amp, -1.0, 1.0);
        const double t = down ? top + std::acos(v) : top - std::acos(v);
        xs[n++] = pointAt(t).x;
    }
    return n;
}

namespace ringcontain {

tagFIGURE QuarterTurned(const tagFIGURE& f) {
    tagFIGURE t = f;
    for (int k = 0; k < 4; k++)
        t.pt[k] = Turn(f.pt[k]);
    return t;
}

void RectFold::AddRect(const CDRect& r) {
    if (m_any)
        m_rect.SetRect(std::min(m_rect.left, r.left), std::min(m_rect.top, r.top), std::max(m_rect.right, r.right),
                       std::max(m_rect.bottom, r.bottom));
    else
        m_rect = r;
    m_any = true;
}

void RectFold::Add(const tagFIGURE& f, bool turned) {
    CDRect r;
    if (f.type == FIG_LINE) {
        // GetOutRect of a segment, worked out here: the rectangle of its ends, a side shorter than
        // GEOM_EPS grown to either side.
        CDPoint p = f.pt[0], q = f.pt[3];
        if (turned)
            p = Turn(p), q = Turn(q);
        r.left = std::min(p.x, q.x), r.right = std::max(p.x, q.x);
        r.top = std::min(p.y, q.y), r.bottom = std::max(p.y, q.y);
        if (r.right - r.left < GEOM_EPS)
            r.left -= SEGMENT_RECT_GROW, r.right += SEGMENT_RECT_GROW;
        if (r.bottom - r.top < GEOM_EPS)
            r.top -= SEGMENT_RECT_GROW, r.bottom += SEGMENT_RECT_GROW;
    } else {
        r = turned ? ::GetOutRect(QuarterTurned(f)) : ::GetOutRect(f);
    }
    if (m_any)
        m_rect.SetRect(std::min(m_rect.left, r.left), std::min(m_rect.top, r.top), std::max(m_rect.right, r.right),
                       std::max(m_rect.bottom, r.bottom));
    else
        m_rect = r;
    m_any = true;
}

void RectFold::AddRing(const CRingArray& set, int ring, bool turned) {
    int i = (int)set.m_RingStart[ring], left = set.m_FigureNum[ring];
    while (left > 0) {
        int run;
        const tagFIGURE* f = static_cast<const tagFIGURE*>(set.m_FigureArray.GetRunAt(i, run));
        const int k = run < left ? run : left;
        for (int j = 0; j < k; j++) {
            // Runs of segments are folded in a loop of their own once the fold has a rectangle.
            if (!turned && m_any && (j = FoldSegmentRects<FOLD_PREFETCH_BYTES>(f, j, k, SEGMENT_RECT_GROW, m_rect)) == k)
                break;
            // The records are fetched a little ahead of the fold (the next ring usually follows).
            __builtin_prefetch((const void*)((uintptr_t)(f + j) + PREFETCH_BYTES));
            Add(f[j], turned);
        }
        i += k, left -= k;
    }
}

// Whether FigureTest tests the figure in the turned frame.
static bool TestsTurned(const tagFIGURE& figure) {
    CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    double dx = std::fabs(p3.x - p0.x), dy = std::fabs(p3.y - p0.y);
    // A nearly level figure is tested in the turned frame, where it runs nearly upright.
    return dy < LEVEL_CHORD && dx > dy;
}

// The middle point of the figure (turned a quarter turn first when turned), as GetMiddlePoint gives it;
// a segment's is worked out here, without a turned copy: the mean of its ends.
static inline CDPoint FirstMiddle(const tagFIGURE& figure, bool turned) {
    if (figure.type == FIG_LINE) {
        CDPoint p = figure.pt[0], q = figure.pt[3];
        if (turned)
            p = Turn(p), q = Turn(q);
        return CDPoint((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
    }
    return GetMiddlePoint(turned ? QuarterTurned(figure) : figure);
}

double FirstTestLine(const tagFIGURE& figure, bool& turned) {
    turned = TestsTurned(figure);
    return FirstMiddle(figure, turned).y;
}

int FigureTest(ContainSet& set, const tagFIGURE& figure) {
    const bool turned = TestsTurned(figure);
    const CDRect bounds = set.Bounds(turned);
    // The figure is copied (and turned) only when the first middle point leaves the answer unsure.
    CDPoint m = FirstMiddle(figure, turned);
    tagFIGURE piece;
    int r = 0;
    for (int step = 0; step < MAX_HALVINGS; step++) {
        if (step > 0)
            m = GetMiddlePoint(piece);
        if (!bounds.PtInRect(m))
            return -1;
        int right, left;
        if (!set.Count(m, UNSURE_BOUNDARY, turned, right, left))
            return 0;
        r = (right & 1) ? 1 : -1;
        if ((right & 1) == (left & 1))
            return r;
        if (step == 0)
            piece = turned ? QuarterTurned(figure) : figure;
        // A piece that has shrunk onto its middle point cannot give another point to try.
        CDPoint s = piece.pt[0], e = piece.pt[3];
        if (m == s || m == e || !GetPartFig(piece, 0, 0.5))
            return r;
    }
    return r;
}

// Adds the crossings of the k segments from f on (segments only) with the line through the point, as
// AddRunCrossings counts them, four segments at a time where all lie wholly above or below the line (the
// same band test, lane by lane); false as soon as one lies within tol of the point.
template <bool Turned>
static bool AddSegmentRunCrossings(const tagFIGURE* f, int k, CDPoint point, double tol, int& right, int& left) {
    const double y = point.y;
    auto count = [&](const tagFIGURE& g) { return AddSegmentCrossing<Turned>(g, point, tol, right, left); };
    int j = 0;
#if defined(__SSE2__)
    // The line's axis: y in the set's own frame, x in the turned one (whose y is the set's x).
    constexpr int AXIS = Turned ? 0 : 1;
    const __m128d line = _mm_set1_pd(y), eps = _mm_set1_pd(GEOM_EPS), zero = _mm_setzero_pd();
    // Bit m of the result is set where segment j + m lies wholly above or below the line.
    auto apart = [&](const tagFIGURE& g, const tagFIGURE& h) {
        const __m128d a = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(&g.pt[0].x + AXIS), &h.pt[0].x + AXIS), eps);
        const __m128d b = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(&g.pt[3].x + AXIS), &h.pt[3].x + AXIS), eps);
        return _mm_movemask_pd(_mm_cmpgt_pd(_mm_mul_pd(_mm_sub_pd(line, a), _mm_sub_pd(line, b)), zero));
    };
    for (; j + 3 < k; j += 4) {
        const int miss = apart(f[j], f[j + 1]) | apart(f[j + 2], f[j + 3]) << 2;
        if (miss == 15)
            continue;
        for (int m = 0; m < 4; m++)
            if (!(miss >> m & 1) && !count(f[j + m]))
                return false;
    }
#endif
    for (; j < k; j++) {
        if (!SegmentApart<Turned>(f[j], y) && !count(f[j]))
            return false;
    }
    return true;
}

int FirstStepTest(const tagFIGURE* run, int count, const CDRect& rect, const tagFIGURE& figure) {
    const bool turned = TestsTurned(figure);
    const CDRect bounds = turned ? TurnedSegmentBounds(rect) : rect;
    const CDPoint m = FirstMiddle(figure, turned);
    if (!bounds.PtInRect(m))
        return -1;
    int right = 0, left = 0;
    const bool clear = turned ? AddSegmentRunCrossings<true>(run, count, m, UNSURE_BOUNDARY, right, left)
                              : AddSegmentRunCrossings<false>(run, count, m, UNSURE_BOUNDARY, right, left);
    if (!clear || (right & 1) != (left & 1))
        return 0;
    return (right & 1) ? 1 : -1;
}

int RingFiguresTest(ContainSet& set, const CRingArray& owner, int ring) {
    int r = 0;
    WalkRing(owner, ring, [&](const tagFIGURE& f) { return (r = FigureTest(set, f)) == 0; });
    return r;
}

CDRect RingView::Bounds(bool turned) {
    if (!turned)
        return m_rect;
    if (!m_haveTurned) {
        RectFold fold;
        fold.AddRing(m_set, m_ring, true);
        m_turned = fold.Get();
        m_haveTurned = true;
    }
    return m_turned;
}

bool RingView::Count(CDPoint point, double tol, bool turned, int& right, int& left) {
    right = left = 0;
    return AddRingCrossings(m_set, m_ring, point, tol, turned, right, left);
}

void SlotAxis::Init(double lo, double hi, double size, int maxSlots) {
    m_lo = lo;
    m_count = 1;
    m_scale = 0;
    const double span = hi - lo;
    if (std::isfinite(lo) && std::isfinite(span) && span > 0 && std::isfinite(size) && size > 0 && maxSlots > 1) {
        const double want = std::ceil(span / size);
        m_count = WholeWithin<int>(want, WHOLE_TRUNCATE, 1, maxSlots, 1);
        m_scale = m_count / span;
    }
    m_last = m_count - 1;
}

void BandIndex::Init(double lo, double hi, double band, int maxBands) {
    m_axis.Init(lo, hi, band, maxBands);
    // The bands are laid out at the first id.
    m_head.assign(1, -1);
    m_link.clear();
}

void BandIndex::Insert(int id, double lo, double hi) {
    if (m_head.size() != (size_t)m_axis.Count())
        m_head.assign((size_t)m_axis.Count(), -1);
    const int a = m_axis.Slot(lo), b = m_axis.Slot(hi);
    for (int k = a; k <= b; k++) {
        m_link.push_back({id, m_head[(size_t)k]});
        m_head[(size_t)k] = (int)m_link.size() - 1;
    }
}

size_t ValueSet::Hash(double v, size_t mask) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return (size_t)bits & mask;
}

void ValueSet::Insert(double v) {
    v += 0.0;
    if (2 * (m_count + 1) > m_slots.size()) {
        ScratchVector<double> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, std::numeric_limits<double>::quiet_NaN());
        m_count = 0;
        for (double o : old)
            if (!std::isnan(o))
                Insert(o);
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t k = Hash(v, mask);; k = (k + 1) & mask) {
        if (ExactlyEqual(m_slots[k], v))
            return;
        if (std::isnan(m_slots[k])) {
            m_slots[k] = v;
            m_count++;
            return;
        }
    }
}

bool ValueSet::Holds(double v) const {
    if (m_slots.empty())
        return false;
    v += 0.0;
    const size_t mask = m_slots.size() - 1;
    for (size_t k = Hash(v, mask);; k = (k + 1) & mask) {
        if (ExactlyEqual(m_slots[k], v))
            return true;
        if (std::isnan(m_slots[k]))
            return false;
    }
}

namespace {

// Blocks of scratch memory: kept from this size on, up to this many bytes per thread.
constexpr size_t SCRATCH_MIN_BYTES = 64 * 1024;
constexpr size_t SCRATCH_KEPT_BYTES = 64 * 1024 * 1024;

struct ScratchBlocks {
    struct Block {
        void* at;
        size_t bytes;
    };
    std::vector<Block> kept; // oldest first
    size_t bytes = 0;
    ~ScratchBlocks();
};
thread_local ScratchBlocks t_scratch;
// Set when the thread's blocks are gone (the thread is ending): blocks given back then are freed at once.
thread_local bool t_scratchGone = false;

ScratchBlocks::~ScratchBlocks() {
    for (const Block& b : kept)
        ::operator delete(b.at);
    kept.clear();
    t_scratchGone = true;
}

} // namespace

void* TakeScratch(size_t bytes) {
    if (bytes >= SCRATCH_MIN_BYTES && !t_scratchGone) {
        ScratchBlocks& s = t_scratch;
        for (size_t i = s.kept.size(); i-- > 0;)
            if (s.kept[i].bytes == bytes) {
                void* at = s.kept[i].at;
                s.kept.erase(s.kept.begin() + (std::ptrdiff_t)i);
                s.bytes -= bytes;
                return at;
            }
    }
    return ::operator new(bytes);
}

void GiveScratch(void* block, size_t bytes) {
    if (bytes < SCRATCH_MIN_BYTES || bytes > SCRATCH_KEPT_BYTES || t_scratchGone) {
        ::operator delete(block);
        return;
    }
    ScratchBlocks& s = t_scratch;
    size_t drop = 0;
    for (; drop < s.kept.size() && s.bytes + bytes > SCRATCH_KEPT_BYTES; drop++) {
        ::operator delete(s.kept[drop].at);
        s.bytes -= s.kept[drop].bytes;
    }
    s.kept.erase(s.kept.begin(), s.kept.begin() + (std::ptrdiff_t)drop);
    s.kept.push_back({block, bytes});
    s.bytes += bytes;
}

void ListCellIndex::Init(const CDRect& span, double cell, int maxCells) {
    LayCells(m_x, m_y, span, cell, maxCells);
    m_head.assign((size_t)m_x.Count() * m_y.Count(), -1);
    m_link.clear();
    m_large.clear();
}

void ListCellIndex::Insert(int id, double xlo, double xhi, double ylo, double yhi) {
    const int x0 = m_x.Slot(xlo), x1 = m_x.Slot(xhi), y0 = m_y.Slot(ylo), y1 = m_y.Slot(yhi);
    if ((long long)(x1 - x0 + 1) * (y1 - y0 + 1) > LARGE_BOX_CELLS) {
        m_large.push_back(id);
        return;
    }
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const size_t c = (size_t)y * m_x.Count() + x;
            m_link.push_back({id, m_head[c]});
            m_head[c] = (int)m_link.size() - 1;
        }
}

// Widens a reach by the rounding of its sides; one that is then not finite is marked so.
static void WidenReach(RingReach& r) {
    r.yLo -= Widen(r.yLo), r.yHi += Widen(r.yHi), r.xLo -= Widen(r.xLo), r.xHi += Widen(r.xHi);
    if (!(std::isfinite(r.yLo) && std::isfinite(r.yHi) && std::isfinite(r.xLo) && std::isfinite(r.xHi)))
        r.finite = false;
}

RingReach ReachOf(const CRingArray& set, int ring) {
    return SpanReachOf(set, (int)set.m_RingStart[ring], set.m_FigureNum[ring]);
}

RingReach SpanReachOf(const CRingArray& set, int first, int count) {
    RingReach r{0, 0, 0, 0, true, true};
    auto take = [&](double xlo, double xhi, double ylo, double yhi) {
        if (r.none) {
            r = {ylo, yhi, xlo, xhi, true, false};
        } else {
            r.yLo = std::min(r.yLo, ylo), r.yHi = std::max(r.yHi, yhi);
            r.xLo = std::min(r.xLo, xlo), r.xHi = std::max(r.xHi, xhi);
        }
        if (!(std::isfinite(xlo) && std::isfinite(xhi) && std::isfinite(ylo) && std::isfinite(yhi)))
            r.finite = false;
    };
    WalkSpan(set, first, count, [&](const tagFIGURE& f) {
        switch (f.type) {
        case FIG_LINE: {
            CDPoint p = f.pt[0], q = f.pt[3];
            take(std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y));
            break;
        }
        case FIG_BEZIER: {
            CDPoint p = f.pt[0];
            double xlo = p.x, xhi = p.x, ylo = p.y, yhi = p.y;
            for (int i = 1; i < 4; i++) {
                p = f.pt[i];
                xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
                ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
            }
            take(xlo, xhi, ylo, yhi);
            break;
        }
        case FIG_ELLIPSE:
        case FIG_EARC: {
            CDPoint c;
            double a, b, angle;
            GetEllipseParas(f, c, a, b, angle);
            take(c.x - a, c.x + a, c.y - a, c.y + a);
            break;
        }
        default:
            break;
        }
        return true;
    });
    if (!r.none)
        WidenReach(r);
    return r;
}

GrowingSet::GrowingSet(const CRingArray& set, const CDRect& span, double cell, int maxCells)
    : m_set(set), m_span(span), m_frames(2) {
    m_yBands.Init(span.top, span.bottom, cell, maxCells);
    m_xBands.Init(span.left, span.right, cell, maxCells);
    m_boxes.Init(span, cell, maxCells);
    for (int f = 0; f < 2; f++) {
        Frame& fr = m_frames[f];
        // Bands of the line's axis: y for the scan along x, x for the turned scan.
        const double lo = f ? span.left : span.top, hi = f ? span.right : span.bottom;
        // Level segments span less than GEOM_EPS on the line's axis: narrow bands keep apart the ones of
        // neighbouring lines.
        fr.levelBands.Init(lo, hi, LEVEL_BAND, maxCells);
        fr.cleanBands.Init(lo, hi, cell, maxCells);
    }
}

[[gnu::always_inline]] inline void GrowingSet::FileLevel(Frame& fr, int ring, double pl, double ql) {
    const double a = pl - GEOM_EPS, b = ql - GEOM_EPS, lo = std::min(a, b), hi = std::max(a, b);
    if (fr.MayNameWithin(lo, hi)) {
        fr.levels.push_back({ring, lo, hi});
        fr.levelBands.Insert((int)fr.levels.size() - 1, lo, hi);
    }
}

[[gnu::always_inline]] inline void GrowingSet::FileSegment(int f, int ring, RingSurvey& sv, bool level, bool shallow,
                                                          double lineP, double lineQ, double scanP, double scanQ) {
    if (level) {
        FileLevel(m_frames[f], ring, lineP, lineQ);
        return;
    }
    sv.any[f] = true;
    if (shallow)
        sv.Shallow(f, std::min(scanP, scanQ), std::max(scanP, scanQ),
                   std::fabs(scanP - scanQ) * (2 * GEOM_EPS / std::fabs(lineP - lineQ)));
}

void GrowingSet::SetReach(const CDRect* rect, RingReach r, RingSurvey& sv, RingReach& reach) {
    if (rect)
        r = {rect->top, rect->bottom, rect->left, rect->right, true, false};
    sv.xLo = r.xLo, sv.xHi = r.xHi, sv.yLo = r.yLo, sv.yHi = r.yHi;
    WidenReach(r);
    reach = r;
}

bool GrowingSet::Survey(int ring, const CDRect* rect, RingReach& reach, RingSurvey& sv) {
    const int n = m_set.m_FigureNum[ring];
    if (n == 0)
        return false;
    // Segments only, every coordinate finite, each segment starting exactly where the one before it ends
    // and the last ending exactly where the first starts. The band ends and level segments of both frames
    // on named lines are filed as the walk goes; those of a ring that proves not to be clean only cost a
    // walk of it. With the ring's rectangle at hand, its sides stand for the span of the vertices (they
    // hold it).
    const bool spanned = rect != nullptr;
    double prevX = 0, prevY = 0, startX = 0, startY = 0;
    bool first = true, clean = true;
    RingReach r{0, 0, 0, 0, true, true};
    sv = RingSurvey();
    Frame& along = m_frames[0];
    Frame& across = m_frames[1];
#if defined(__SSE2__)
    if (along.named && across.named)
        return rect ? SurveyNamed<true>(ring, rect, reach, sv) : SurveyNamed<false>(ring, rect, reach, sv);
#endif
    WalkRing(m_set, ring, [&](const tagFIGURE& fig) {
        const double px = fig.pt[0].x, py = fig.pt[0].y, qx = fig.pt[3].x, qy = fig.pt[3].y;
        // x - x is +0 exactly for every finite x and not a number otherwise.
        if (fig.type != FIG_LINE || !(IsExactZero((px - px) + (py - py) + (qx - qx) + (qy - qy))))
            return clean = false;
        if (first) {
            startX = px, startY = py, first = false;
            if (!spanned)
                r = {std::min(py, qy), std::max(py, qy), std::min(px, qx), std::max(px, qx), true, false};
        } else {
            if (!(ExactlyEqual(px, prevX) && ExactlyEqual(py, prevY)))
                return clean = false;
            // The reach as SpanReachOf folds it.
            if (!spanned) {
                r.yLo = std::min(r.yLo, std::min(py, qy)), r.yHi = std::max(r.yHi, std::max(py, qy));
                r.xLo = std::min(r.xLo, std::min(px, qx)), r.xHi = std::max(r.xHi, std::max(px, qx));
            }
        }
        prevX = qx, prevY = qy;
        const double dx = std::fabs(px - qx), dy = std::fabs(py - qy);
        // Frame 0 (the scan along x): the line's axis is y. The band end as the crossing test computes it.
        const double endY = py - GEOM_EPS;
        if (along.MayBeNamed(endY))
            along.ends.Insert(endY);
        FileSegment(0, ring, sv, dy < GEOM_EPS, dx > SHALLOW_SHARE * dy, py, qy, px, qx);
        // Frame 1 (the turned scan): the line's axis is x (exactly, in the turned frame's y).
        const double endX = px - GEOM_EPS;
        if (across.MayBeNamed(endX))
            across.ends.Insert(endX);
        FileSegment(1, ring, sv, dx < GEOM_EPS, dy > SHALLOW_SHARE * dx, px, qx, py, qy);
        return true;
    });
    if (!clean || !(ExactlyEqual(prevX, startX) && ExactlyEqual(prevY, startY)))
        return false;
    SetReach(rect, r, sv, reach);
    return true;
}

#if defined(__SSE2__)
template <bool spanned>
bool GrowingSet::SurveyNamed(int ring, const CDRect* rect, RingReach& reach, RingSurvey& sv) {
    // Survey with named lines in both frames, both axes at once: lane 0 holds x (the line's axis of the
    // turned frame), lane 1 y (that of the frame along x). Each step is the scalar one's, lane by lane;
    // the slot of a band end is SlotAxis::Slot's (the clamps written as max and min).
    Frame& along = m_frames[0];
    Frame& across = m_frames[1];
    const __m128d zero = _mm_setzero_pd(), eps = _mm_set1_pd(GEOM_EPS), share = _mm_set1_pd(SHALLOW_SHARE);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d slotLo = _mm_set_pd(along.lineSlots.Lo(), across.lineSlots.Lo());
    const __m128d slotScale = _mm_set_pd(along.lineSlots.Scale(), across.lineSlots.Scale());
    const __m128d slotLast = _mm_set_pd(along.lineSlots.Last(), across.lineSlots.Last());
    const uint64_t* bitsAlong = along.lineBits.data();
    const uint64_t* bitsAcross = across.lineBits.data();
    int at = (int)m_set.m_RingStart[ring], left = m_set.m_FigureNum[ring];
    int run;
    const tagFIGURE* f = static_cast<const tagFIGURE*>(m_set.m_FigureArray.GetRunAt(at, run));
    const __m128d start = _mm_loadu_pd(&f[0].pt[0].x);
    __m128d prev = start, lo = zero, hi = zero;
    bool first = true;
    // Two lines of what the caller reads next at each segment, spread over the walk so that the fetches
    // overlap its work.
    const char* ahead = m_ahead;
    const char* const aheadEnd = m_aheadEnd;
    char* toWrite = m_toWrite;
    char* const toWriteEnd = m_toWriteEnd;
    m_ahead = m_aheadEnd = nullptr;
    m_toWrite = m_toWriteEnd = nullptr;
    while (left > 0) {
        f = static_cast<const tagFIGURE*>(m_set.m_FigureArray.GetRunAt(at, run));
        const int k = run < left ? run : left;
        for (int j = 0; j < k; j++) {
            const tagFIGURE& g = f[j];
            if (ahead < aheadEnd) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                ahead += 128;
            }
            if (toWrite < toWriteEnd) {
                __builtin_prefetch(toWrite, 1);
                __builtin_prefetch(toWrite + 64, 1);
                toWrite += 128;
            }
            const __m128d p = _mm_loadu_pd(&g.pt[0].x), q = _mm_loadu_pd(&g.pt[3].x);
            // The start must equal the end before it exactly; x - x is +0 exactly for every finite x and not
            // a number otherwise. With a finite rectangle no coordinate is infinite (the fold keeps an infinite
            // side), and a coordinate that is not a number fails the first test at one of its two joints.
            __m128d bad = _mm_cmpneq_pd(p, prev);
            if (!spanned)
                bad = _mm_or_pd(bad, _mm_cmpneq_pd(_mm_add_pd(_mm_sub_pd(p, p), _mm_sub_pd(q, q)), zero));
            if (g.type != FIG_LINE || _mm_movemask_pd(bad) != 0)
                return false;
            prev = q;
            if (!spanned) {
                // The reach as SpanReachOf folds it (std::min and std::max, lane by lane).
                const __m128d a = _mm_min_pd(q, p), b = _mm_max_pd(q, p);
                if (first)
                    lo = a, hi = b;
                else
                    lo = _mm_min_pd(a, lo), hi = _mm_max_pd(b, hi);
            }
            first = false;
            // Band ends on named lines.
            const __m128d end = _mm_sub_pd(p, eps);
            __m128d t = _mm_mul_pd(_mm_sub_pd(end, slotLo), slotScale);
            t = _mm_min_pd(_mm_max_pd(t, zero), slotLast);
            const __m128i slots = _mm_cvttpd_epi32(t);
            const int kx = _mm_cvtsi128_si32(slots), ky = _mm_cvtsi128_si32(_mm_shuffle_epi32(slots, 1));
            if (bitsAlong[(size_t)ky >> 6] >> (ky & 63) & 1) {
                const double e = _mm_cvtsd_f64(_mm_unpackhi_pd(end, end));
                if (along.lines.Holds(e))
                    along.ends.Insert(e);
            }
            if (bitsAcross[(size_t)kx >> 6] >> (kx & 63) & 1) {
                const double e = _mm_cvtsd_f64(end);
                if (across.lines.Holds(e))
                    across.ends.Insert(e);
            }
            // |p - q| per axis: lane 0 dx, lane 1 dy.
            const __m128d d = _mm_andnot_pd(sign, _mm_sub_pd(p, q));
            const __m128d ds = _mm_shuffle_pd(d, d, 1);
            const int level = _mm_movemask_pd(_mm_cmplt_pd(d, eps));
            // Shallow: lane 0 dx > share dy with dy not level (frame 0), lane 1 dy > share dx (frame 1).
            const int shallow =
                _mm_movemask_pd(_mm_andnot_pd(_mm_cmplt_pd(ds, eps), _mm_cmpgt_pd(d, _mm_mul_pd(share, ds))));
            if ((level | shallow) == 0) {
                sv.any[0] = sv.any[1] = true;
                continue;
            }
            const double px = g.pt[0].x, py = g.pt[0].y, qx = g.pt[3].x, qy = g.pt[3].y;
            FileSegment(0, ring, sv, level & 2, shallow & 1, py, qy, px, qx);
            FileSegment(1, ring, sv, level & 1, shallow & 2, px, qx, py, qy);
        }
        at += k, left -= k;
    }
    if (_mm_movemask_pd(_mm_cmpneq_pd(prev, start)) != 0)
        return false;
    RingReach r{0, 0, 0, 0, true, false};
    if (!spanned) {
        double l[2], h[2];
        _mm_storeu_pd(l, lo), _mm_storeu_pd(h, hi);
        r = {l[1], h[1], l[0], h[0], true, false};
    }
    SetReach(rect, r, sv, reach);
    return true;
}
#endif

bool GrowingSet::FileClean(int ring, const RingSurvey& sv) {
    CDRect boxes[2];
    Frame::Span spans[2];
    bool any = false;
    CDRect all;
    for (int f = 0; f < 2; f++) {
        const double lineMin = f ? sv.xLo : sv.yLo, lineMax = f ? sv.xHi : sv.yHi;
        const double scanMin = f ? sv.yLo : sv.xLo, scanMax = f ? sv.yHi : sv.xHi;
        // Every band end and level segment's band lies in lineMin - GEOM_EPS .. lineMax.
        double lineLo = lineMin - GEOM_EPS, lineHi = lineMax;
        lineLo -= Widen(lineLo), lineHi += Widen(lineHi);
        spans[f] = {lineLo, lineHi};
        if (!sv.any[f]) {
            boxes[f] = CDRect(1, 1, -1, -1); // holds no point
            continue;
        }
        // A crossing lies within the band GEOM_EPS below a segment's span on the line's axis, and along the
        // scan axis within the segment's span stretched by its run times 2 GEOM_EPS / its rise: at most
        // SHALLOW_STRETCH beyond the vertices for a segment that runs at most SHALLOW_SHARE times its rise
        // (a little more, for the rounding of the share), and as the survey found it for the others.
        double scanLo = scanMin - SHALLOW_STRETCH, scanHi = scanMax + SHALLOW_STRETCH;
        if (sv.shallow[f])
            scanLo = std::min(scanLo, sv.scanLo[f]), scanHi = std::max(scanHi, sv.scanHi[f]);
        // Beyond the boundary tolerances of the point tests, and the rounding of the crossings.
        scanLo -= CLEAN_BOX_MARGIN + Widen(scanLo), scanHi += CLEAN_BOX_MARGIN + Widen(scanHi);
        CDRect& b = boxes[f];
        b = f ? CDRect(lineLo, scanLo, lineHi, scanHi) : CDRect(scanLo, lineLo, scanHi, lineHi);
        if (!(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom)))
            return false;
        if (any)
            all.SetRect(std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                        std::max(all.bottom, b.bottom));
        else
            all = b, any = true;
    }
    for (int f = 0; f < 2; f++) {
        Frame& fr = m_frames[f];
        fr.box[ring] = boxes[f];
        fr.lineSpan[ring] = spans[f];
        // A line that was not named walks the ring wherever it may meet a band end or a level segment.
        if (fr.cleanBandsLaid)
            fr.cleanBands.Insert(ring, spans[f].lo, spans[f].hi);
    }
    if (any)
        m_boxes.Insert(ring, all.left, all.right, all.top, all.bottom);
    return true;
}

void GrowingSet::LayCleanBands(Frame& fr) {
    if (fr.cleanBandsLaid)
        return;
    fr.cleanBandsLaid = true;
    for (int ring = 0; ring < m_rings; ring++)
        if (m_clean[(size_t)ring])
            fr.cleanBands.Insert(ring, fr.lineSpan[(size_t)ring].lo, fr.lineSpan[(size_t)ring].hi);
}

void GrowingSet::ExpectLines(const ScratchVector<double>& along, const ScratchVector<double>& turned) {
    for (int f = 0; f < 2; f++) {
        Frame& fr = m_frames[f];
        const ScratchVector<double>& heights = f ? turned : along;
        // Slots over the span of the rings, so that few band ends fall into a slot that holds one and need
        // the table: for the scan along x more of them, since rows of letters put many vertices at about the
        // heights of the lines through their neighbours.
        const size_t perHeight = f ? LINE_SLOTS_PER_HEIGHT_TURNED : LINE_SLOTS_PER_HEIGHT;
        const int slots =
            (int)std::min<size_t>(std::max<size_t>(4096, perHeight * heights.size()), (size_t)1 << 24);
        const double lo = f ? m_span.left : m_span.top, hi = f ? m_span.right : m_span.bottom;
        fr.lineSlots.Init(lo, hi, (hi - lo) / slots, slots);
        fr.lineBits.assign(((size_t)fr.lineSlots.Count() + 63) / 64, 0);
        fr.lines = ValueSet();
        for (double v : heights) {
            fr.lines.Insert(v);
            const int k = fr.lineSlots.Slot(v);
            fr.lineBits[(size_t)k >> 6] |= (uint64_t)1 << (k & 63);
        }
        // Only finite heights can equal a band end of a clean ring.
        fr.sortedLines.clear();
        for (double v : heights)
            if (std::isfinite(v))
                fr.sortedLines.push_back(v);
        std::sort(fr.sortedLines.begin(), fr.sortedLines.end());
        // Per word of slots, the first sorted height in it or after it.
        const size_t words = fr.lineBits.size();
        fr.lineFrom.assign(words + 1, (uint32_t)fr.sortedLines.size());
        size_t i = 0;
        for (size_t w = 0; w < words; w++) {
            while (i < fr.sortedLines.size() && (size_t)fr.lineSlots.Slot(fr.sortedLines[i]) < 64 * w)
                i++;
            fr.lineFrom[w] = (uint32_t)i;
        }
        fr.named = true;
    }
}

bool GrowingSet::Frame::NamedWithin(int k0, int k1, double lo, double hi) const {
    // A line at or above lo lies in slot k0 or after it, one at or below hi in slot k1 or before it.
    const auto from = sortedLines.begin() + lineFrom[(size_t)k0 >> 6];
    const auto to = sortedLines.begin() + lineFrom[((size_t)k1 >> 6) + 1];
    const auto it = std::lower_bound(from, to, lo);
    return it != to && *it <= hi;
}

void GrowingSet::Reserve(int rings) {
    if (rings > 0)
        Grow(rings - 1);
    // A ring of about a cell's size lies in a few cells.
    m_boxes.Reserve((size_t)rings * 4);
}

void GrowingSet::Grow(int ring) {
    if ((size_t)ring < m_reach.size())
        return;
    const size_t size = std::max((size_t)ring + 1, 2 * m_reach.size());
    m_reach.resize(size, RingReach{0, 0, 0, 0, true, true});
    m_clean.resize(size, 0);
    m_seen.resize(size, 0);
    for (Frame& fr : m_frames) {
        fr.box.resize(size);
        fr.lineSpan.resize(size);
    }
}

void GrowingSet::AddRing(int ring) {
    AddRing(ring, nullptr);
}

void GrowingSet::AddRing(int ring, const CDRect* rect) {
    Grow(ring);
    m_rings = std::max(m_rings, ring + 1);
    RingReach r;
    RingSurvey sv;
    const bool clean = Survey(ring, rect, r, sv);
    if (!clean)
        r = ReachOf(m_set, ring);
    m_reach[ring] = r;
    if (rect)
        m_bounds.AddRect(*rect);
    else
        m_bounds.AddRing(m_set, ring, false);
    // The rectangle of a quarter-turned segment is the segment's rectangle turned, exactly (the degenerate
    // side grows alike); so is the fold of them. Taken in ring order, while no ring before waits to be folded.
    if (rect && clean && m_turnedUpTo == ring) {
        m_turnedBounds.AddRect(CDRect(-rect->bottom, rect->left, -rect->top, rect->right));
        m_turnedUpTo = ring + 1;
    }
    if (r.none)
        return;
    if (!r.finite) {
        m_always.push_back(ring);
        return;
    }
    if (clean && FileClean(ring, sv)) {
        m_clean[ring] = 1;
        return;
    }
    m_yBands.Insert(ring, r.yLo, r.yHi);
    m_xBands.Insert(ring, r.xLo, r.xHi);
}

CDRect GrowingSet::Bounds(bool turned) {
    if (!turned)
        return m_bounds.Get();
    for (; m_turnedUpTo < m_rings; m_turnedUpTo++)
        m_turnedBounds.AddRing(m_set, m_turnedUpTo, true);
    return m_turnedBounds.Get();
}

bool GrowingSet::Count(CDPoint point, double tol, bool turned, int& right, int& left) {
    right = left = 0;
    if (++m_pass == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_pass = 1;
    }
    bool sure = true;
    auto walk = [&](int ring) {
        if (!sure || m_seen[ring] == m_pass)
            return;
        m_seen[ring] = m_pass;
        sure = AddRingCrossings(m_set, ring, point, tol, turned, right, left);
    };
    // The point in the set's own frame; in the turned frame the scan line at height point.y runs along
    // x = point.y of the set's own frame.
    const CDPoint own = turned ? CDPoint(point.y, -point.x) : point;
    const double v = point.y;
    Frame& fr = m_frames[turned ? 1 : 0];
    m_boxes.ForEachAt(own.x, own.y, [&](int ring) {
        if (fr.box[ring].PtInRect(own))
            walk(ring);
    });
    // A line not named may pass through a band end that was not kept.
    if ((fr.named && !fr.lines.Holds(v)) || fr.ends.Holds(v)) {
        LayCleanBands(fr);
        fr.cleanBands.ForEachAt(v, walk);
    }
    fr.levelBands.ForEachAt(v, [&](int k) {
        const Frame::Level& l = fr.levels[k];
        if (v >= l.lo && v <= l.hi)
            walk(l.ring);
    });
    (turned ? m_xBands : m_yBands).ForEachAt(v, [&](int ring) {
        const RingReach& r = m_reach[ring];
        if (turned ? (v < r.xLo || v > r.xHi) : (v < r.yLo || v > r.yHi))
            return;
        walk(ring);
    });
    for (int ring : m_always)
        walk(ring);
    return sure;
}

} // namespace ringcontain

int CRingArray::IsPointInIt(CDPoint point) const {
    int right, left;
    if (!CountCrossings(*this, point, GEOM_EPS, false, right, left))
        return 1;
    return right & 1;
}

int CRingArray::IsPointInIt(CDPoint point, int& unsure) const {
    int right, left;
    if (!CountCrossings(*this, point, UNSURE_BOUNDARY, false, right, left)) {
        unsure = 0;
        return 0;
    }
    unsure = (right & 1) != (left & 1) ? 1 : 0;
    return (right & 1) ? 1 : -1;
}

int CRingArray::IsfigInIt(const tagFIGURE& figure) {
    WholeSet set(*this);
    return ringcontain::FigureTest(set, figure);
}

int CRingArray::IsfigArrayInIt(CFigureArray& figures) {
    WholeSet set(*this);
    for (int i = 0; i < figures.GetSizes(); i++) {
        int r = ringcontain::FigureTest(set, figures.GetAt(i));
        if (r != 0)
            return r;
    }
    return 0;
}

using geomshape_detail::FigureBlocksOverwritten;

void CRingArray::GetOutRing(CRingArray& out) {
    const int n = GetRingNumbers();
    if (n == 0)
        return;
    ringcontain::ScratchVector<CDRect> rects(n);
    // Per ring with figures: the height of the first line its test would ask about, and its frame (read
    // while the ring's first figure is at hand).
    ringcontain::ScratchVector<double> firstLine(n, 0);
    ringcontain::ScratchVector<char> firstTurned(n, 0);
    ringcontain::ScratchVector<double> heights;
    CDRect span;
    bool anySpan = false;
    for (int i = 0; i < n; i++) {
        ringcontain::RectFold fold;
        fold.AddRing(*this, i, false);
        rects[i] = fold.Get();
        if (GetRingFigureNumber(i) == 0)
            continue;
        bool turned;
        firstLine[i] = ringcontain::FirstTestLine(ringcontain::FigureAt(*this, (int)m_RingStart[i]), turned);
        firstTurned[i] = turned ? 1 : 0;
        if (!Searchable(rects[i]))
            continue;
        heights.push_back(rects[i].Height());
        if (anySpan)
            span.UnionRect(span, rects[i]);
        else
            span = rects[i], anySpan = true;
    }
    double band = 0;
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + (std::ptrdiff_t)heights.size() / 2, heights.end());
        band = heights[heights.size() / 2];
    }
    const int maxBands = BANDS_PER_RING * n + BANDS_EXTRA;

    // A ring whose rectangle holds another's holds its top left corner.
    ringcontain::ListCellIndex holders;
    ringcontain::ScratchVector<int> anywhere;
    holders.Init(span, band, maxBands);
    for (int j = 0; j < n; j++) {
        if (GetRingFigureNumber(j) == 0)
            continue;
        const CDRect& r = rects[j];
        if (Searchable(r))
            holders.Insert(j, r.left - Widen(r.left), r.right + Widen(r.right), r.top - Widen(r.top),
                           r.bottom + Widen(r.bottom));
        else
            anywhere.push_back(j);
    }
    auto heldBy = [&](int i, int j) { return j != i && GetRingFigureNumber(j) != 0 && RectWithin(rects[i], rects[j]); };

    CFigureArray ring(WORK_FIGURE_BLOCK);
    ringcontain::ScratchVector<char> marked(n, 0);
    ringcontain::ScratchVector<int> outers;
    for (int i = 0; i < n; i++) {
        if (GetRingFigureNumber(i) == 0)
            continue;
        bool inside = false;
        if (Searchable(rects[i])) {
            // Both rectangles are finite and ordered here: a side of the holder more than GEOM_EPS inside the
            // ring's cannot give an intersection equal to the ring's rectangle.
            const CDRect& a = rects[i];
            holders.ForEachAt(a.left, a.top, [&](int j) {
                const CDRect& b = rects[j];
                inside = inside || (b.left - a.left < GEOM_EPS && b.top - a.top < GEOM_EPS &&
                                    a.right - b.right < GEOM_EPS && a.bottom - b.bottom < GEOM_EPS && heldBy(i, j));
            });
            for (size_t k = 0; k < anywhere.size() && !inside; k++)
                inside = heldBy(i, anywhere[k]);
        } else {
            for (int j = 0; j < n && !inside; j++)
                inside = heldBy(i, j);
        }
        if (!inside)
            outers.push_back(i);
    }

    // The output as it grows: its own rings first, then every ring copied to it. The tests ask first about
    // the line through the middle of each remaining ring's first figure.
    ringcontain::GrowingSet grown(out, span, band, maxBands);
    {
        ringcontain::ScratchVector<double> lines[2];
        ringcontain::ScratchVector<char> outer(n, 0);
        for (int i : outers)
            outer[i] = 1;
        for (int i = 0; i < n; i++) {
            if (outer[i] || GetRingFigureNumber(i) == 0)
                continue;
            lines[firstTurned[i] ? 1 : 0].push_back(firstLine[i]);
        }
        grown.ExpectLines(lines[0], lines[1]);
        grown.Reserve(out.GetRingNumbers() + n - (int)lines[0].size() - (int)lines[1].size());
    }
    int known = 0;
    // Into a plain set whose figure array has no freed slots, a copy appends the ring's figure records run
    // by run, as AddNewRing would one by one (a run that does not fit is added one by one, as far as it
    // goes).
    const bool direct =
        typeid(out) == typeid(CRingArray) && out.m_FigureArray.GetNewPos() == out.m_FigureArray.GetSizes();
    // next: the ring copied after this one (-1 not known).
    auto copy = [&](int i, int next) {
        if (direct) {
            const int count = GetRingFigureNumber(i), first = out.m_FigureArray.GetSizes();
            int stored = 0;
            for (int from = (int)m_RingStart[i]; stored < count;) {
                int run;
                const tagFIGURE* records = static_cast<const tagFIGURE*>(m_FigureArray.GetRunAt(from, run));
                const int k = std::min(run, count - stored);
                if (out.m_FigureArray.AddRun(records, k) == STRUCT_COLLECT_FAILED) {
                    int j = 0;
                    while (j < k && out.m_FigureArray.Add(records[j]) >= 0)
                        j++;
                    stored += j;
                    break;
                }
                from += k, stored += k;
            }
            out.AppendRingEntry(first, stored);
            // Where the next copy goes, as far as the block in hand reaches.
            if (next >= 0 && out.m_FigureArray.GetSizes() > 0) {
                int room;
                const char* last = static_cast<const char*>(
                    out.m_FigureArray.GetRunAt(out.m_FigureArray.GetSizes() - 1, room));
                const int records = std::min(room - 1, (int)GetRingFigureNumber(next));
                if (records > 0)
                    grown.FetchToWrite(const_cast<char*>(last) + sizeof(tagFIGURE), (size_t)records * sizeof(tagFIGURE));
            }
            // The whole copy has the rectangle of its ring.
            const CDRect* rect = stored == count && Searchable(rects[i]) ? &rects[i] : nullptr;
            marked[i] = 1;
            for (; known < out.GetRingNumbers(); known++)
                grown.AddRing(known, known == out.GetRingNumbers() - 1 ? rect : nullptr);
            return;
        }
        GetRing(ring, i);
        out.AddNewRing(ring);
        marked[i] = 1;
        for (; known < out.GetRingNumbers(); known++)
            grown.AddRing(known);
    };
    for (; known < out.GetRingNumbers(); known++)
        grown.AddRing(known);
    // Only the copies write the output's figures while the scope lasts, and the tests read only records
    // written before them.
    std::optional<FigureBlocksOverwritten> blocks;
    if (direct)
        blocks.emplace(out.m_FigureArray);
    for (size_t k = 0; k < outers.size(); k++) {
        // The next ring's first records are fetched while this one is copied, and the ring after it while
        // this one is surveyed.
        if (k + 1 < outers.size()) {
            int run;
            const char* next = static_cast<const char*>(m_FigureArray.GetRunAt((int)m_RingStart[outers[k + 1]], run));
            const int bytes = std::min(run, (int)GetRingFigureNumber(outers[k + 1])) * (int)sizeof(tagFIGURE);
            for (int b = 0; b < bytes && b < (int)PREFETCH_BYTES; b += 64)
                __builtin_prefetch(next + b);
        }
        if (k + 2 < outers.size()) {
            int run;
            const char* next = static_cast<const char*>(m_FigureArray.GetRunAt((int)m_RingStart[outers[k + 2]], run));
            const int count = std::min(run, (int)GetRingFigureNumber(outers[k + 2]));
            grown.FetchAhead(next, (size_t)count * sizeof(tagFIGURE));
        }
        copy(outers[k], k + 1 < outers.size() ? outers[k + 1] : -1);
    }
    // The rings left, in order; the first figure of a ring a few ahead is fetched while one is tested.
    ringcontain::ScratchVector<int> rest;
    for (int i = 0; i < n; i++)
        if (!marked[i] && GetRingFigureNumber(i) != 0)
            rest.push_back(i);
    constexpr size_t TEST_AHEAD = 4;
    for (size_t k = 0; k < rest.size(); k++) {
        if (k + TEST_AHEAD < rest.size()) {
            const char* next = reinterpret_cast<const char*>(
                &ringcontain::FigureAt(*this, (int)m_RingStart[rest[k + TEST_AHEAD]]));
            __builtin_prefetch(next);
            __builtin_prefetch(next + sizeof(tagFIGURE) - 1);
        }
        const int i = rest[k];
        if (ringcontain::FigureTest(grown, ringcontain::FigureAt(*this, (int)m_RingStart[i])) != 1)
            copy(i, -1);
    }
}
