// The containment test of figures in ring sets, as the outermost-ring extraction and the nesting of rings
// run it many times over one set.
//
// A test needs three things of the set: its bounding rectangle, the same rectangle in the frame turned a
// quarter turn (for figures that run nearly level), and the crossings of a scan line with its figures.
// The whole set answers them by walking every figure, or only the pieces of its rings that its kept index
// says the line can meet (CRingArray::IsfigInIt); one ring of a set answers
// them for that ring alone, read in place; and a growing set keeps its rings in grids and bands, so that a
// scan line walks only the rings whose crossings can change the answer (GrowingSet below). The answers are
// the same in all three forms: crossings are counted, not ordered, a figure that cannot reach the line
// gives none, and a ring left out adds an even number of crossings, all on one side of the point.
#pragma once

#include "ringarray.h"
#include "geomconst.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ringcontain {

// Memory for the large tables that one call lays out and drops (ring tables, grids, bands): a block given
// back is kept on its thread for the next request of the same size, so that a call repeated on sets of
// about the same size reuses its pages instead of having the system clear new ones each time. Only blocks
// of some size are kept, and no more than a bound per thread; what a block holds is never read before it is
// written again (the tables are laid out anew by every call).
void* TakeScratch(size_t bytes);
void GiveScratch(void* block, size_t bytes);

template <class T> struct ScratchAllocator {
    using value_type = T;
    ScratchAllocator() = default;
    template <class U> ScratchAllocator(const ScratchAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(TakeScratch(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { GiveScratch(p, n * sizeof(T)); }
    template <class U> bool operator==(const ScratchAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const ScratchAllocator<U>&) const { return false; }
};
template <class T> using ScratchVector = std::vector<T, ScratchAllocator<T>>;

// How far beyond a figure's reach on the scan axis a line is still walked, and beyond a ring's rectangle
// its possible holdings are looked up (mm, plus a share of the coordinate): more than any tolerance of the
// crossing and rectangle tests, so that nothing is missed.
inline double Widen(double v) {
    return 1e-4 + 1e-9 * (v < 0 ? -v : v);
}

// Whether rectangle inner lies within outer as the outermost-ring extraction and the nesting decide it:
// their intersection equals inner. Worked out here as CDRect::IntersectRect and CDRect::EqualRect do it
// (both rectangles ordered, no intersection where they lie apart, each side then within GEOM_EPS of
// inner's), since the searches ask it for every pair of rectangles they find.
inline bool RectWithin(const CDRect& inner, const CDRect& outer) {
    double al = inner.left, ar = inner.right, at = inner.top, ab = inner.bottom;
    double bl = outer.left, br = outer.right, bt = outer.top, bb = outer.bottom;
    if (al > ar)
        std::swap(al, ar);
    if (at > ab)
        std::swap(at, ab);
    if (bl > br)
        std::swap(bl, br);
    if (bt > bb)
        std::swap(bt, bb);
    if (bl - ar > 0 || al - br > 0 || at - bb > 0 || ab - bt < 0)
        return false;
    const double l = std::max(al, bl), t = std::max(at, bt), r = std::min(ar, br), b = std::min(ab, bb);
    return std::fabs(l - inner.left) < GEOM_EPS && std::fabs(r - inner.right) < GEOM_EPS &&
           std::fabs(t - inner.top) < GEOM_EPS && std::fabs(b - inner.bottom) < GEOM_EPS;
}

// A rectangle of finite, ordered sides, whose holders can be looked up by its top left corner.
inline bool Searchable(const CDRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom) &&
           r.left <= r.right && r.top <= r.bottom;
}

// Reads figure index of the set's figure array where it lies, without copying the record.
inline const tagFIGURE& FigureAt(const CRingArray& set, int index) {
    return *static_cast<const tagFIGURE*>(set.m_FigureArray.CStructCollect::GetAt(index));
}

// Calls fn with figures first .. first + count - 1 of the set in order, read in place block run by block
// run; stops and returns false as soon as fn returns false.
template <class F> inline bool WalkSpan(const CRingArray& set, int first, int count, F fn) {
    int i = first, left = count;
    while (left > 0) {
        int run;
        const tagFIGURE* f = static_cast<const tagFIGURE*>(set.m_FigureArray.GetRunAt(i, run));
        const int k = run < left ? run : left;
        for (int j = 0; j < k; j++)
            if (!fn(f[j]))
                return false;
        i += k, left -= k;
    }
    return true;
}

// The same for every figure of the ring.
template <class F> inline bool WalkRing(const CRingArray& set, int ring, F fn) {
    return WalkSpan(set, (int)set.m_RingStart[ring], set.m_FigureNum[ring], fn);
}

// Folds the rectangles of the segments f[j], f[j + 1] .. before k into acc as GetOutRect measures a segment
// (the rectangle of its ends, a side shorter than GEOM_EPS grown by `grow` to either side) and the fold of
// CFigureArray::GetOutRect takes them (std::min and std::max of the sides, in order), up to the first figure
// of another kind; returns where it stopped. The records are fetched Ahead bytes ahead of the fold.
//
// With SSE2 both axes go at once: a lane's min and max pick their operands exactly as std::min and
// std::max do (equal values and values that are not numbers included), and a side that is not short is
// moved by a zero that leaves every value as it is (x - +0 and x + -0 keep the sign of a zero). No branch
// depends on the data, so sides of segments that run level or upright cost no mispredicted jumps.
template <uintptr_t Ahead> inline int FoldSegmentRects(const tagFIGURE* f, int j, int k, double grow, CDRect& acc) {
#if defined(__SSE2__)
    static_assert(offsetof(tagDPOINT, x) == 0 && offsetof(tagDPOINT, y) == sizeof(double) &&
                  sizeof(CDPoint) == sizeof(tagDPOINT));
    // Lane 0 the x axis, lane 1 the y axis.
    __m128d lo = _mm_set_pd(acc.top, acc.left), hi = _mm_set_pd(acc.bottom, acc.right);
    const __m128d eps = _mm_set1_pd(GEOM_EPS), by = _mm_set1_pd(grow), negZero = _mm_set1_pd(-0.0);
    for (; j < k && f[j].type == FIG_LINE; j++) {
        __builtin_prefetch(reinterpret_cast<const char*>(f + j) + Ahead);
        const __m128d p = _mm_loadu_pd(&f[j].pt[0].x), q = _mm_loadu_pd(&f[j].pt[3].x);
        // std::min(p, q) is q < p ? q : p, std::max(p, q) is p < q ? q : p, per axis.
        __m128d a = _mm_min_pd(q, p), b = _mm_max_pd(q, p);
        const __m128d shortSide = _mm_cmplt_pd(_mm_sub_pd(b, a), eps);
        const __m128d g = _mm_and_pd(shortSide, by);
        a = _mm_sub_pd(a, g);
        b = _mm_add_pd(b, _mm_or_pd(g, _mm_andnot_pd(shortSide, negZero)));
        // std::min(acc, a) is a < acc ? a : acc; std::max(acc, b) is acc < b ? b : acc.
        lo = _mm_min_pd(a, lo), hi = _mm_max_pd(b, hi);
    }
    _mm_storel_pd(&acc.left, lo), _mm_storeh_pd(&acc.top, lo);
    _mm_storel_pd(&acc.right, hi), _mm_storeh_pd(&acc.bottom, hi);
#else
    double l = acc.left, r = acc.right, t = acc.top, b = acc.bottom;
    for (; j < k && f[j].type == FIG_LINE; j++) {
        __builtin_prefetch(reinterpret_cast<const char*>(f + j) + Ahead);
        const double x0 = f[j].pt[0].x, y0 = f[j].pt[0].y, x3 = f[j].pt[3].x, y3 = f[j].pt[3].y;
        double fl = std::min(x0, x3), fr = std::max(x0, x3), ft = std::min(y0, y3), fb = std::max(y0, y3);
        if (fr - fl < GEOM_EPS)
            fl -= grow, fr += grow;
        if (fb - ft < GEOM_EPS)
            ft -= grow, fb += grow;
        l = std::min(l, fl), r = std::max(r, fr), t = std::min(t, ft), b = std::max(b, fb);
    }
    acc.left = l, acc.right = r, acc.top = t, acc.bottom = b;
#endif
    return j;
}

// The figure turned a quarter turn counter-clockwise ((x, y) becomes (-y, x), exactly).
tagFIGURE QuarterTurned(const tagFIGURE& f);

// The union of the exact rectangles of the figures as CRingArray::GetOutRect folds it, one figure at a
// time and in order; turned folds the rectangles of the quarter-turned figures.
class RectFold {
public:
    void Add(const tagFIGURE& f, bool turned);
    void AddRing(const CRingArray& set, int ring, bool turned);
    // Folds in a rectangle folded before (of finite sides: the fold of its figures would give the same
    // sides, up to the sign of a zero).
    void AddRect(const CDRect& r);
    const CDRect& Get() const { return m_rect; }

private:
    CDRect m_rect;
    bool m_any = false;
};

// What the figure test asks of a set.
class ContainSet {
public:
    virtual ~ContainSet() = default;
    // The set's bounding rectangle, in the turned frame when turned.
    virtual CDRect Bounds(bool turned) = 0;
    // Counts the crossings of the horizontal line through point (in the turned frame when turned) with the
    // set's figures into right and left; false as soon as one lies within tol of point.
    virtual bool Count(CDPoint point, double tol, bool turned, int& right, int& left) = 0;
};

// The height of the first line that FigureTest asks the set about for the figure, in the frame it tests in
// (turned: the turned frame).
double FirstTestLine(const tagFIGURE& figure, bool& turned);
// The figure test of CRingArray::IsfigInIt on any form of set.
int FigureTest(ContainSet& set, const tagFIGURE& figure);
// The bounding rectangle, in the frame turned a quarter turn, of segments whose bounding rectangle is r:
// the rectangle of a turned segment is the segment's rectangle turned, exactly.
inline CDRect TurnedSegmentBounds(const CDRect& r) {
    return CDRect(-r.bottom, r.left, -r.top, r.right);
}
// The first step of FigureTest against a set that is one run of count segments read in place (every
// figure of the run a segment), rect their bounding rectangle: 1 or -1 where the first middle point of the
// figure decides, as FigureTest decides it there; 0 where FigureTest would go on (the point lies on the
// run, or its parities differ).
int FirstStepTest(const tagFIGURE* run, int count, const CDRect& rect, const tagFIGURE& figure);
// CRingArray::IsfigArrayInIt for the figures of ring `ring` of `owner`, read in place.
int RingFiguresTest(ContainSet& set, const CRingArray& owner, int ring);

// One ring of a set, taken as a set of its own; rect is its bounding rectangle.
class RingView : public ContainSet {
public:
    RingView(const CRingArray& set, int ring, const CDRect& rect) : m_set(set), m_ring(ring), m_rect(rect) {}
    CDRect Bounds(bool turned) override;
    bool Count(CDPoint point, double tol, bool turned, int& right, int& left) override;

private:
    const CRingArray& m_set;
    int m_ring;
    CDRect m_rect;
    bool m_haveTurned = false;
    CDRect m_turned;
};

// Equal slots of one axis; values beyond the first or last slot fall into it.
class SlotAxis {
public:
    // Slots of about width `size` over lo .. hi, at most maxSlots of them (one when the span or the width is
    // not a positive number).
    void Init(double lo, double hi, double size, int maxSlots);
    int Count() const { return m_count; }
    double Lo() const { return m_lo; }
    double Scale() const { return m_scale; }
    double Last() const { return m_last; }
    int Slot(double v) const {
        // Clamped without jumps: t > 0 fails for a value that is not a number too, giving slot 0.
        double t = (v - m_lo) * m_scale;
        t = t > 0 ? t : 0.0;
        t = t < m_last ? t : m_last;
        return WholeWithin<int>(t, WHOLE_TRUNCATE, 0);
    }

private:
    double m_lo = 0, m_scale = 0;
    double m_last = 0; // m_count - 1
    int m_count = 1;
};

// Lays two axes over span as a grid of at most maxCells cells: cells of about width `cell`, no smaller than
// the share of the span that maxCells of them cover, widened by half until no more than maxCells remain.
inline void LayCells(SlotAxis& x, SlotAxis& y, const CDRect& span, double cell, int maxCells) {
    const double w = span.right - span.left, h = span.bottom - span.top;
    if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && maxCells > 0)
        cell = std::max(cell, std::sqrt(w * h / maxCells));
    x.Init(span.left, span.right, cell, maxCells);
    y.Init(span.top, span.bottom, cell, maxCells);
    while ((long long)x.Count() * y.Count() > maxCells) {
        cell *= 1.5;
        x.Init(span.left, span.right, cell, maxCells);
        y.Init(span.top, span.bottom, cell, maxCells);
    }
}

// Ids kept in equal bands of one axis; an id lies in every band that its interval touches, so an interval
// that holds a value always shares a band with it. Each band is a chain through two flat arrays (newest
// first), so that a band costs one word however many stay empty.
class BandIndex {
public:
    void Init(double lo, double hi, double band, int maxBands);
    // lo <= hi, both finite.
    void Insert(int id, double lo, double hi);
    // Room for this many entries (an id once in each band it lies in), taken at once.
    void Reserve(size_t entries) { m_link.reserve(entries); }
    // Calls fn with every id of the band that holds v.
    template <class F> void ForEachAt(double v, F fn) const {
        if (m_link.empty())
            return;
        for (int k = m_head[(size_t)m_axis.Slot(v)]; k >= 0; k = m_link[(size_t)k].next)
            fn(m_link[(size_t)k].id);
    }

private:
    struct Link {
        int id, next;
    };
    SlotAxis m_axis;
    ScratchVector<int> m_head = ScratchVector<int>(1, -1);
    ScratchVector<Link> m_link;
};

// Ids kept in a grid of equal cells over a rectangle; an id lies in every cell that its box touches, or,
// when the box touches more than a few cells, in a list of large boxes that every look-up returns too. Each
// cell is a chain through two flat arrays (newest first).
class ListCellIndex {
public:
    void Init(const CDRect& span, double cell, int maxCells);
    // A finite box, xlo <= xhi and ylo <= yhi.
    void Insert(int id, double xlo, double xhi, double ylo, double yhi);
    // Room for this many entries (an id once in each cell it lies in), taken at once.
    void Reserve(size_t entries) { m_link.reserve(entries); }
    // Calls fn once with every id whose box may hold (x, y).
    template <class F> void ForEachAt(double x, double y, F fn) const {
        for (int k = m_head[(size_t)m_y.Slot(y) * m_x.Count() + m_x.Slot(x)]; k >= 0; k = m_link[(size_t)k].next)
            fn(m_link[(size_t)k].id);
        for (int id : m_large)
            fn(id);
    }

private:
    struct Link {
        int id, next;
    };
    SlotAxis m_x, m_y;
    ScratchVector<int> m_head = ScratchVector<int>(1, -1);
    ScratchVector<Link> m_link;
    ScratchVector<int> m_large;
};

// A set of finite numbers in one open-addressed table (zeros of either sign are one value).
class ValueSet {
public:
    void Insert(double v);
    bool Holds(double v) const;
    static size_t Hash(double v, size_t mask);

private:
    ScratchVector<double> m_slots; // NaN marks a free slot
    size_t m_count = 0;
};

// Where a ring can cross a scan line: its figures' reach on y (and on x, the scan axis of the turned
// frame), widened beyond the tolerances of the crossing tests. finite is false when a coordinate is not a
// finite number; such a ring is walked for every line. none is true when no figure can cross any line.
struct RingReach {
    double yLo, yHi, xLo, xHi;
    bool finite;
    bool none;
};
RingReach ReachOf(const CRingArray& set, int ring);
// The same for figures first .. first + count - 1 of the set.
RingReach SpanReachOf(const CRingArray& set, int first, int count);

// A set that only grows by whole rings (the output of the outermost-ring extraction). Add each ring after
// the set received it.
//
// A ring of segments joined exactly end to end, closed exactly, crosses a scan line an even number of
// times, except where the line passes exactly through the lower band end of a vertex or within the band
// of a level segment (whose few crossings the count leaves out). Such a ring changes neither parity when
// all its crossings lie on one side of the point, so a line walks it only when the point lies in the box
// where its crossings can fall, or when the line meets one of those exceptions; the boxes lie in a grid,
// the exceptions in a table of band ends (a line through one of them walks every clean ring that reaches
// it) and in bands of the line's axis. Every other ring is walked whenever its reach meets the line.
class GrowingSet : public ContainSet {
public:
    // span: where the rings are expected (others fall into the edge cells); cell: a typical ring height.
    GrowingSet(const CRingArray& set, const CDRect& span, double cell, int maxCells);
    // Room for the entries of rings 0 .. rings - 1, taken at once.
    void Reserve(int rings);
    void AddRing(int ring);
    // The same for a ring whose rectangle, of finite sides, is known (RectFold of its figures).
    void AddRing(int ring, const CDRect* rect);
    // Names the scan lines the tests will mostly ask about, by their height in each frame (along: the scan
    // along x; turned: the turned scan), before the first ring is added. The band ends of clean rings'
    // vertices are then kept only where they equal a named height, and a line that was not named walks
    // every clean ring that reaches it.
    void ExpectLines(const ScratchVector<double>& along, const ScratchVector<double>& turned);
    CDRect Bounds(bool turned) override;
    bool Count(CDPoint point, double tol, bool turned, int& right, int& left) override;
    // Bytes that the caller reads next (the next ring to copy in), and bytes that it writes next (where that
    // copy goes): the next survey of a ring fetches them into the cache a line or two at each segment, while
    // it works on the ring in hand.
    void FetchAhead(const void* at, size_t bytes) {
        m_ahead = static_cast<const char*>(at);
        m_aheadEnd = m_ahead + bytes;
    }
    void FetchToWrite(void* at, size_t bytes) {
        m_toWrite = static_cast<char*>(at);
        m_toWriteEnd = m_toWrite + bytes;
    }

private:
    // The look-ups of one scan direction (0 along x, 1 along y in the set's own frame).
    struct Frame {
        ScratchVector<CDRect> box;            // per ring: where its crossings can fall, in the set's own frame
        struct Span {
            double lo, hi;
        };
        ScratchVector<Span> lineSpan;         // per clean ring: where its band ends and level segments lie
        ValueSet ends;                        // the lower band ends of clean rings' vertices
        // With named lines (ExpectLines): their heights, and a bit per narrow slot of the line's axis that
        // holds one (the band ends of one ring meet few words of it).
        bool named = false;
        ValueSet lines;
        ScratchVector<double> sortedLines;
        SlotAxis lineSlots;
        ScratchVector<uint64_t> lineBits;
        bool SlotNamed(int k) const { return lineBits[(size_t)k >> 6] >> (k & 63) & 1; }
        // Whether v is the height of a named line (always true without named lines).
        bool MayBeNamed(double v) const {
            if (!named)
                return true;
            return SlotNamed(lineSlots.Slot(v)) && lines.Holds(v);
        }
        // Per word of lineBits (and one past the last): the index in sortedLines of the first height whose
        // slot lies in that word or after it.
        ScratchVector<uint32_t> lineFrom;
        // Whether a named line may lie in lo .. hi (always without named lines).
        bool MayNameWithin(double lo, double hi) const {
            if (!named)
                return true;
            const int k0 = lineSlots.Slot(lo), k1 = lineSlots.Slot(hi);
            bool any = false;
            for (int k = k0; k <= k1 && !any; k++)
                any = SlotNamed(k);
            return any && NamedWithin(k0, k1, lo, hi);
        }
        // Whether a named line lies in lo .. hi, whose slots are k0 .. k1.
        bool NamedWithin(int k0, int k1, double lo, double hi) const;
        BandIndex cleanBands;                 // clean rings by lineSpan, laid out when first asked
        bool cleanBandsLaid = false;
        BandIndex levelBands;                 // level segments of clean rings, by index into levels
        struct Level {
            int ring;
            double lo, hi;
        };
        ScratchVector<Level> levels;
    };
    // What filing a clean ring needs: the span of its vertices, and per frame whether a segment rises by
    // GEOM_EPS or more on the line's axis, and the span along the scan axis of the nearly level ones among
    // those, each stretched by its own share.
    struct RingSurvey {
        double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
        bool any[2] = {false, false};
        bool shallow[2] = {false, false};
        double scanLo[2] = {0, 0}, scanHi[2] = {0, 0};
        void Shallow(int f, double lo, double hi, double stretch) {
            lo -= stretch, hi += stretch;
            if (!shallow[f])
                scanLo[f] = lo, scanHi[f] = hi, shallow[f] = true;
            else
                scanLo[f] = std::min(scanLo[f], lo), scanHi[f] = std::max(scanHi[f], hi);
        }
    };
    // Whether the ring is clean, in one walk: then its reach (ReachOf, or from rect, the ring's rectangle,
    // when known) and survey. Files the band ends and level segments of both frames that lie on named lines.
    bool Survey(int ring, const CDRect* rect, RingReach& reach, RingSurvey& sv);
#if defined(__SSE2__)
    // The same, with named lines in both frames; spanned: with the ring's rectangle (finite).
    template <bool spanned> bool SurveyNamed(int ring, const CDRect* rect, RingReach& reach, RingSurvey& sv);
#endif
    // Files a level segment from line height pl to ql when a named line lies in its band.
    static void FileLevel(Frame& fr, int ring, double pl, double ql);
    // Files a clean ring's segment from line height lineP to lineQ and scan place scanP to scanQ in frame f:
    // a level one (level) as FileLevel does; any other marks that the frame's crossings can fall on the ring,
    // and a nearly level one (shallow) stretches the frame's scan span by its own share.
    void FileSegment(int f, int ring, RingSurvey& sv, bool level, bool shallow, double lineP, double lineQ,
                     double scanP, double scanQ);
    // Ends a clean ring's survey: the span of its vertices is r, or rect where the ring's rectangle is known;
    // reach is that span widened by the rounding of its sides.
    static void SetReach(const CDRect* rect, RingReach r, RingSurvey& sv, RingReach& reach);
    // Files a clean ring's boxes in both frames; false when they are not finite.
    bool FileClean(int ring, const RingSurvey& sv);
    // Room in the tables of each ring for ring `ring`.
    void Grow(int ring);
    // Files every clean ring so far in the frame's clean bands, the first time they are asked for; later
    // clean rings are filed as they come.
    void LayCleanBands(Frame& fr);

    const CRingArray& m_set;
    CDRect m_span;
    ScratchVector<RingReach> m_reach;
    ScratchVector<char> m_clean;
    ScratchVector<int> m_always;
    BandIndex m_yBands, m_xBands;
    std::vector<Frame> m_frames;
    // Clean rings by the union of their boxes in both frames (a look-up checks the frame's own box).
    ListCellIndex m_boxes;
    int m_rings = 0; // rings added so far
    ScratchVector<unsigned> m_seen;
    unsigned m_pass = 0;
    RectFold m_bounds, m_turnedBounds;
    // Rings folded into the turned bounds so far; they are folded when first asked for.
    int m_turnedUpTo = 0;
    // What FetchAhead asked for and is not fetched yet.
    const char* m_ahead = nullptr;
    const char* m_aheadEnd = nullptr;
    char* m_toWrite = nullptr;
    char* m_toWriteEnd = nullptr;
};

} // namespace ringcontain
