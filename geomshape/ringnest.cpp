// Nesting of rings and their output order.
//
// Nesting: the rings are ordered by size, largest first, and a ring's parent is the last closed ring before
// it in that order whose bounding rectangle holds its own and whose figure test finds it inside; as smaller
// rings come later, that is the smallest enclosure. The holders of a rectangle are looked up in a grid by
// its top left corner and tried from the last one back, so each ring costs the few rings around it. The
// order is the one a selection sort by width (within GEOM_EPS, then by height) gives. It is an order that
// ranks whole classes as the selection sort does (width groups, and heights within a narrow group), in
// which two rings are compared by their group, height and index; only the order within a class can differ
// from the selection sort's. A parent that such a difference could change (a ring held by a ring of its
// own class, or by two rings of its parent's class) sends the whole nesting back to the selection sort's
// own order. A ring's depth is the length of its chain of parents.
//
// Every call works from the set as it is: one pass reads each ring's figures where they lie for its
// rectangle, ends and kind, and while a ring's figures are still at hand it is tested against the rings
// a few places before and after it whose rectangles hold its own (a letter and its counters, a part and
// its holes usually lie together); the parent search reads figures again only for holders further away.
// The width groups come from the widths sorted by a coarse key, a few bits at a time. A holder of segments
// is crossed where it lies, four segments at a time, for the inner ring's first test point.
//
// Inside-before-outside order: the outermost rings are put into travel order; then each ring of the list
// is replaced by its children in travel order followed by itself, until every ring stands after all rings
// inside it. Region numbers go to the even-depth rings and their direct children in that order.
//
// Travel order of closed rings (also used for rectangles by the region ordering): the rings are divided
// into horizontal bands, each band into vertical bands, and the bands are visited upwards, the columns of
// each row alternately left to right and right to left towards the side where the last ring ended. A band
// division collects the rectangles' sides on the axis and cuts where at most one rectangle spans the gap
// between two neighbouring sides; a ring belongs to the band its start point falls in. Within a column the
// rings are chained by the nearest top left corner seen from the previous ring's end at the height of the
// band's top.
#include "ringnest.h"
#include "realequal.h"
#include "ringnestplace.h"
#include "ringcontainindex.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

using ringcontain::RectWithin;
using ringcontain::Searchable;
using ringcontain::Widen;

// The large working arrays of the nesting keep their memory per thread when they are freed, for the next
// call to reuse (memory only: every call fills what it reads). A call on a large set otherwise spends a
// good part of its time having fresh memory mapped for it. Blocks under MIN_BYTES come and go as usual,
// and at most MAX_KEPT_BYTES are kept.
class BlockCache {
public:
    static constexpr size_t MIN_BYTES = 1 << 16;
    static constexpr size_t MAX_KEPT_BYTES = size_t(64) << 20;

    ~BlockCache() {
        for (const Block& b : m_kept)
            ::operator delete(b.p);
    }
    void* Get(size_t bytes) {
        size_t best = m_kept.size();
        for (size_t k = 0; k < m_kept.size(); k++)
            if (m_kept[k].bytes >= bytes && (best == m_kept.size() || m_kept[k].bytes < m_kept[best].bytes))
                best = k;
        Block b;
        if (best < m_kept.size()) {
            b = m_kept[best];
            m_kept.erase(m_kept.begin() + (std::ptrdiff_t)best);
            m_keptBytes -= b.bytes;
        } else {
            b = {::operator new(bytes), bytes};
        }
        m_out.push_back(b);
        return b.p;
    }
    void Put(void* p) {
        size_t k = 0;
        while (m_out[k].p != p)
            k++;
        const Block b = m_out[k];
        m_out.erase(m_out.begin() + (std::ptrdiff_t)k);
        // The largest blocks are the ones worth keeping.
        while (m_keptBytes + b.bytes > MAX_KEPT_BYTES && !m_kept.empty()) {
            size_t small = 0;
            for (size_t j = 1; j < m_kept.size(); j++)
                if (m_kept[j].bytes < m_kept[small].bytes)
                    small = j;
            if (m_kept[small].bytes > b.bytes)
                break;
            ::operator delete(m_kept[small].p);
            m_keptBytes -= m_kept[small].bytes;
            m_kept.erase(m_kept.begin() + (std::ptrdiff_t)small);
        }
        if (m_keptBytes + b.bytes > MAX_KEPT_BYTES) {
            ::operator delete(b.p);
            return;
        }
        m_kept.push_back(b);
        m_keptBytes += b.bytes;
    }

private:
    struct Block {
        void* p;
        size_t bytes;
    };
    std::vector<Block> m_kept, m_out;
    size_t m_keptBytes = 0;
};

BlockCache& ThreadBlocks() {
    thread_local BlockCache cache;
    return cache;
}

template <class T> struct CachedAllocator {
    using value_type = T;
    CachedAllocator() = default;
    template <class U> CachedAllocator(const CachedAllocator<U>&) {}
    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes < BlockCache::MIN_BYTES ? ::operator new(bytes) : ThreadBlocks().Get(bytes));
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < BlockCache::MIN_BYTES)
            ::operator delete(p);
        else
            ThreadBlocks().Put(p);
    }
    template <class U> bool operator==(const CachedAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const CachedAllocator<U>&) const { return false; }
};

// A working array of the nesting.
template <class T> using Work = std::vector<T, CachedAllocator<T>>;

// Block size of working figure arrays (bytes).
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

double Dist(const CDPoint& a, const CDPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double Low(const CDRect& r, bool onX) {
    return onX ? std::min(r.left, r.right) : std::min(r.top, r.bottom);
}
double High(const CDRect& r, bool onX) {
    return onX ? std::max(r.left, r.right) : std::max(r.top, r.bottom);
}

// Band number (1 up, 0 for none) of each member, in the members' order; count receives the highest number.
std::vector<int> DivideBands(const std::vector<int>& members, const std::vector<ringnest::PlaceItem>& items,
                             bool onX, int& count) {
    std::vector<int> band(members.size(), 0);
    count = 0;
    std::vector<double> raw;
    raw.reserve(members.size() * 2);
    for (int m : members) {
        raw.push_back(Low(items[m].rect, onX));
        raw.push_back(High(items[m].rect, onX));
    }
    std::sort(raw.begin(), raw.end());
    std::vector<double> c;
    for (double v : raw)
        if (c.empty() || v - c.back() >= GEOM_EPS)
            c.push_back(v);
    const int m = (int)c.size();
    if (m == 0)
        return band;
    // Rectangles spanning each gap, by a difference array over the side indexes.
    auto index = [&](double v) {
        int k = (int)(std::lower_bound(c.begin(), c.end(), v - GEOM_EPS) - c.begin());
        return std::min(k, m - 1);
    };
    std::vector<int> diff(m + 1, 0);
    for (int mem : members) {
        int lo = index(Low(items[mem].rect, onX)), hi = index(High(items[mem].rect, onX));
        if (hi > lo)
            diff[lo]++, diff[hi]--;
    }
    std::vector<char> cut(m > 1 ? m - 1 : 0);
    for (int k = 0, run = 0; k + 1 < m; k++) {
        run += diff[k];
        cut[k] = run <= 1;
    }
    // Bands as ranges of side indexes; consecutive bands share their end side.
    std::vector<std::pair<int, int>> bands;
    for (int i = 0;;) {
        int e = m - 1;
        for (int j = i + 1; j + 1 < m; j++)
            if (cut[j]) {
                e = j;
                break;
            }
        bands.push_back({i, e});
        if (e >= m - 1)
            break;
        i = e;
    }
    count = (int)bands.size();
    for (size_t k = 0; k < members.size(); k++) {
        const CDPoint& s = items[members[k]].start;
        double v = onX ? s.x : s.y;
        // The first band whose upper end lies above v is the only one that can hold it.
        auto it = std::partition_point(bands.begin(), bands.end(), [&](const std::pair<int, int>& b) {
            return !(v < c[b.second] + GEOM_EPS);
        });
        if (it != bands.end() && c[it->first] - GEOM_EPS < v)
            band[k] = (int)(it - bands.begin()) + 1;
    }
    return band;
}

// Chains the rings of one column onto the order placed so far.
void ChainColumn(std::vector<int> rest, bool leftToRight, const std::vector<ringnest::PlaceItem>& items,
                 std::vector<int>& placed) {
    if (rest.empty())
        return;
    CDPoint ref;
    double refHeight;
    if (placed.empty()) {
        double minX = items[rest[0]].start.x, maxX = minX, minY = items[rest[0]].start.y;
        for (int r : rest) {
            const CDPoint& s = items[r].start;
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y);
        }
        CDPoint corner(leftToRight ? minX : maxX, minY);
        size_t best = 0;
        for (size_t k = 1; k < rest.size(); k++)
            if (Dist(items[rest[k]].start, corner) < Dist(items[rest[best]].start, corner))
                best = k;
        int first = rest[best];
        rest.erase(rest.begin() + (std::ptrdiff_t)best);
        placed.push_back(first);
        ref = items[first].start;
        refHeight = items[first].rect.top;
    } else {
        ref = items[placed.back()].end;
        refHeight = items[placed.back()].rect.top;
    }
    while (!rest.empty()) {
        size_t best = 0;
        double bestDist = 0, lowestTop = 0;
        for (size_t k = 0; k < rest.size(); k++) {
            const CDRect& r = items[rest[k]].rect;
            double d = Dist(CDPoint(ref.x, refHeight), CDPoint(r.left, r.top));
            if (k == 0 || d < bestDist)
                best = k, bestDist = d;
            lowestTop = k == 0 ? r.top : std::min(lowestTop, r.top);
        }
        int next = rest[best];
        rest.erase(rest.begin() + (std::ptrdiff_t)best);
        placed.push_back(next);
        ref = items[next].end;
        refHeight = lowestTop;
    }
}

// How far ahead of the scan figure records are fetched (bytes).
constexpr size_t PREFETCH_BYTES = 4096;

// How much GetOutRect grows each side of a segment's rectangle that is shorter than GEOM_EPS, as it does
// it: learned from it once, and confirmed at a second place far from the first; 0 when it grows them
// otherwise (every short segment is then measured by GetOutRect itself).
double ShortSideGrow() {
    static const double grow = [] {
        const double g = GetOutRect(LineFigure(CDPoint(0, 0), CDPoint(1, 0))).bottom;
        const CDPoint a(-4321.123, 98765.4321), b(-4321.123, 98766.5);
        const CDRect r = GetOutRect(LineFigure(a, b));
        const bool same = g > 0 && ExactlyEqual(r.left, a.x - g) && ExactlyEqual(r.right, a.x + g) &&
                          ExactlyEqual(r.top, a.y) && ExactlyEqual(r.bottom, b.y);
        return same ? g : 0.0;
    }();
    return grow;
}

// The sides of a segment's rectangle as GetOutRect gives them (grow: from ShortSideGrow, not 0).
inline void SegmentSides(const tagFIGURE& f, double grow, double& l, double& r, double& t, double& b) {
    const double x0 = f.pt[0].x, y0 = f.pt[0].y, x3 = f.pt[3].x, y3 = f.pt[3].y;
    l = std::min(x0, x3), r = std::max(x0, x3), t = std::min(y0, y3), b = std::max(y0, y3);
    if (r - l < GEOM_EPS)
        l -= grow, r += grow;
    if (b - t < GEOM_EPS)
        t -= grow, b += grow;
}

// Folds the rectangles of the segments f[j], f[j + 1] .. before k into acc, up to the first figure of
// another kind; returns where it stopped.
inline int FoldSegments(const tagFIGURE* f, int j, int k, double grow, CDRect& acc) {
    return ringcontain::FoldSegmentRects<PREFETCH_BYTES>(f, j, k, grow, acc);
}

// The rectangle of any figure as GetOutRect gives it.
[[gnu::noinline]] CDRect FigureSides(const tagFIGURE& f, double grow) {
    if (f.type == FIG_LINE && grow > 0) {
        CDRect q;
        SegmentSides(f, grow, q.left, q.right, q.top, q.bottom);
        return q;
    }
    return GetOutRect(f);
}

// What the scan finds of a ring with figures: it ends where it starts; all its figures are segments; its
// rectangle is Searchable.
enum RingFlag : char { RING_CLOSED = 1, RING_SEGMENTS = 2, RING_SEARCHABLE = 4 };

// Bounding rectangle, start and end point of every ring (a ring without figures gets zeros), with its
// figures read where they lie; items holds PlaceItem entries, or CDRect entries for the rectangles
// alone. The rectangle is folded as CFigureArray::GetOutRect folds a copy of the ring. flags, when given,
// receives what else the scan finds of each ring (RingFlag). after is called with each ring's index once
// its entries are made.
template <class Items, class Flags, class After>
void ScanRings(const CRingArray& rings, int n, Items& items, Flags* flags, After after) {
    using Item = typename Items::value_type;
    items.assign((size_t)n, Item());
    const double grow = ShortSideGrow();
    if (flags)
        flags->assign((size_t)n, 0);
    // Where the last ring's figures ended: rings that follow one another in the figure array are read
    // on from there, without finding their block again.
    int next = -1, left = 0;
    const tagFIGURE* at = nullptr;
    for (int i = 0; i < n; i++) {
        const int count = rings.m_FigureNum[i];
        if (count == 0) {
            after(i);
            continue;
        }
        const int first = (int)rings.m_RingStart[i];
        if (first != next || left == 0)
            at = static_cast<const tagFIGURE*>(rings.m_FigureArray.GetRunAt(first, left));
        next = first + count;
        // Folded as CFigureArray::GetOutRect folds: the first figure's sides, then the least and greatest.
        // Segments are measured in a loop of their own, the other figures (and all of them where the grow
        // is not known) by FigureSides.
        const bool fast = grow > 0;
        const tagFIGURE* f = at;
        const CDPoint start = f->pt[0];
        CDRect all;
        bool lines = f->type == FIG_LINE;
        if (lines && fast)
            SegmentSides(*f, grow, all.left, all.right, all.top, all.bottom);
        else
            all = FigureSides(*f, grow);
        const tagFIGURE* last = f;
        for (int j = 1, remain = count;;) {
            const int k = left < remain ? left : remain;
            for (; j < k; j++) {
                if (fast && (j = FoldSegments(f, j, k, grow, all)) == k)
                    break;
                const CDRect q = FigureSides(f[j], grow);
                lines &= f[j].type == FIG_LINE;
                all.left = std::min(all.left, q.left), all.right = std::max(all.right, q.right);
                all.top = std::min(all.top, q.top), all.bottom = std::max(all.bottom, q.bottom);
            }
            last = f + (k - 1);
            remain -= k, left -= k;
            if (remain == 0) {
                at = f + k;
                break;
            }
            // The ring goes on in the next block.
            f = static_cast<const tagFIGURE*>(rings.m_FigureArray.GetRunAt(first + count - remain, left));
            j = 0;
        }
        const CDPoint end = last->pt[3];
        if constexpr (std::is_same_v<Item, CDRect>) {
            items[i] = all;
        } else {
            items[i].rect = all;
            items[i].start = start;
            items[i].end = end;
        }
        if (flags)
            (*flags)[(size_t)i] = (char)((lines ? RING_SEGMENTS : 0) | (start == end ? RING_CLOSED : 0) |
                                         (Searchable(all) ? RING_SEARCHABLE : 0));
        after(i);
    }
}

std::vector<ringnest::PlaceItem> RingItems(const CRingArray& rings, int n) {
    std::vector<ringnest::PlaceItem> items;
    ScanRings(rings, n, items, (std::vector<char>*)nullptr, [](int) {});
    return items;
}

// Largest first, as a selection sort orders the rings: for each position, any later ring that is wider
// by GEOM_EPS or more, or as wide within GEOM_EPS and higher, is swapped in and becomes the reference.
Work<int> SelectionOrder(const Work<CDRect>& rects) {
    const int n = (int)rects.size();
    Work<double> w(n), h(n);
    for (int i = 0; i < n; i++)
        w[i] = rects[i].Width(), h[i] = rects[i].Height();
    Work<int> order(n);
    for (int i = 0; i < n; i++)
        order[i] = i;
    for (int p = 0; p < n; p++) {
        for (int q = p + 1; q < n; q++) {
            const int ref = order[p], r = order[q];
            if (w[r] - w[ref] >= GEOM_EPS || (std::fabs(w[r] - w[ref]) < GEOM_EPS && h[r] > h[ref]))
                std::swap(order[p], order[q]);
        }
    }
    return order;
}

// Sorts ids stably by their keys, ascending, Bits bits at a time from the lowest; passes on bits that
// every key shares are left out.
template <int Bits> void RadixByKey(Work<uint64_t>& keys, Work<int>& ids) {
    constexpr int DIGITS = 1 << Bits, PASSES = (64 + Bits - 1) / Bits;
    const size_t n = ids.size();
    // Digits above the highest bit any key sets are zero in every key: they are not counted.
    uint64_t any = 0;
    for (size_t k = 0; k < n; k++)
        any |= keys[k];
    int passes = 1;
    while (passes < PASSES && (any >> (passes * Bits)) != 0)
        passes++;
    Work<uint32_t> count((size_t)passes * DIGITS, 0);
    for (size_t k = 0; k < n; k++)
        for (int p = 0; p < passes; p++)
            count[(size_t)p * DIGITS + ((keys[k] >> (p * Bits)) & (DIGITS - 1))]++;
    Work<uint64_t> keys2(n);
    Work<int> ids2(n);
    for (int p = 0; p < passes; p++) {
        uint32_t* c = count.data() + (size_t)p * DIGITS;
        if (c[(keys[0] >> (p * Bits)) & (DIGITS - 1)] == n)
            continue;
        uint32_t sum = 0;
        for (int d = 0; d < DIGITS; d++) {
            const uint32_t here = c[d];
            c[d] = sum, sum += here;
        }
        for (size_t k = 0; k < n; k++) {
            const uint32_t to = c[(keys[k] >> (p * Bits)) & (DIGITS - 1)]++;
            keys2[to] = keys[k], ids2[to] = ids[k];
        }
        keys.swap(keys2), ids.swap(ids2);
    }
}

// Sorts ids (given in some order) stably by their keys, ascending. A stable sort by the whole key has one
// result, whichever way it is made: few ids are compared, more go by digits, wider ones for many ids
// (where the passes over the ids outweigh the digits' tables).
void SortByKey(Work<uint64_t>& keys, Work<int>& ids) {
    const size_t n = ids.size();
    if (n < 256) {
        // Few ids: compared as (key, position) pairs, which orders as the stable sort does.
        Work<std::pair<uint64_t, int>> pairs(n);
        for (size_t k = 0; k < n; k++)
            pairs[k] = {keys[k], (int)k};
        std::sort(pairs.begin(), pairs.end());
        Work<int> sorted(n);
        for (size_t k = 0; k < n; k++)
            sorted[k] = ids[(size_t)pairs[k].second], keys[k] = pairs[k].first;
        ids.swap(sorted);
        return;
    }
    if (n < 4096)
        RadixByKey<8>(keys, ids);
    else
        RadixByKey<11>(keys, ids);
}

// The bits of a number that is not negative, which order as the numbers do.
inline uint64_t OrderBits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The same order by classes, compared pair by pair instead of laid out. The widths fall into groups, each
// a run of widths (in ascending order) less than GEOM_EPS apart, and the runs GEOM_EPS or more apart:
// "larger" ranks the groups by width, so the selection sort puts the groups in that order, each as one
// block. Within a group narrower than GEOM_EPS "larger" ranks the rings by height, so its classes are its
// heights; a wider group, where "larger" is not an order, is one class. Within a class the order can
// differ from the selection sort's. The order is larger group first, within a narrow group higher first,
// and else lower index first.
class SizeClasses {
public:
    // False when a measure is not a number.
    bool Make(const Work<CDRect>& rects);
    // Whether ring a comes before ring b in the order.
    bool Before(int a, int b) const {
        const int ga = m_group[(size_t)a], gb = m_group[(size_t)b];
        if (ga != gb)
            return ga > gb;
        if (!m_loose[(size_t)ga] && !ExactlyEqual(m_h[(size_t)a], m_h[(size_t)b]))
            return m_h[(size_t)a] > m_h[(size_t)b];
        return a < b;
    }
    // Whether rings a and b are of one class.
    bool Same(int a, int b) const {
        const int ga = m_group[(size_t)a];
        return ga == m_group[(size_t)b] &&
               (m_loose[(size_t)ga] || ExactlyEqual(m_h[(size_t)a], m_h[(size_t)b]));
    }

private:
    // Groups from the widths sorted by a coarse key, a bucket of GEOM_EPS / 2 each; false when a bucket
    // turns out too wide to chain its widths (then the exact widths are sorted).
    bool GroupByBuckets(const Work<double>& w);
    // Groups from the exact widths sorted.
    void GroupByWidths(const Work<double>& w);

    Work<int> m_group;  // per ring: its group, ascending with the widths
    Work<char> m_loose; // per group: as wide as GEOM_EPS or more
    Work<double> m_h;   // per ring: its height
};

// Widths below this are sorted by their coarse bucket (a key of few bits, exact in a double).
constexpr double BUCKETED_WIDTH = 1e9;

bool SizeClasses::Make(const Work<CDRect>& rects) {
    const int n = (int)rects.size();
    Work<double> w(n);
    m_h.resize((size_t)n);
    bool small = true;
    for (int i = 0; i < n; i++) {
        // Width and Height are never negative; a negative zero (0 less 0 with signs) is made a plain zero,
        // which equals it.
        w[i] = rects[i].Width() + 0.0;
        m_h[i] = rects[i].Height() + 0.0;
        if (std::isnan(w[i]) || std::isnan(m_h[i]))
            return false;
        small &= w[i] < BUCKETED_WIDTH;
    }
    m_group.resize((size_t)n);
    m_loose.clear();
    if (!small || !GroupByBuckets(w))
        GroupByWidths(w);
    return true;
}

bool SizeClasses::GroupByBuckets(const Work<double>& w) {
    const size_t n = w.size();
    // A bucket's widths differ by less than GEOM_EPS / 2 and a rounding (checked below); widths in a lower
    // bucket are smaller than every width in a higher one, as the key never falls where the width grows.
    const double scale = 2 / GEOM_EPS;
    Work<uint64_t> keys(n);
    Work<int> ids(n);
    for (size_t i = 0; i < n; i++)
        // Laid at the ends the keys keep their order; a width not a number sorts last.
        keys[i] = WholeWithin<uint64_t>(w[i] * scale, WHOLE_TRUNCATE, UINT64_MAX), ids[i] = (int)i;
    SortByKey(keys, ids);
    // In ascending order, two neighbours within a bucket lie less than its span apart, and the neighbours
    // across a bucket boundary are the lower bucket's greatest width and the higher one's least.
    double groupLeast = 0, lastGreatest = 0;
    for (size_t k = 0; k < n;) {
        size_t e = k + 1;
        double least = w[(size_t)ids[k]], greatest = least;
        for (; e < n && keys[e] == keys[k]; e++) {
            const double v = w[(size_t)ids[e]];
            least = std::min(least, v), greatest = std::max(greatest, v);
        }
        if (!(greatest - least < GEOM_EPS))
            return false;
        if (k == 0 || !(least - lastGreatest < GEOM_EPS)) {
            m_loose.push_back(0);
            groupLeast = least;
        }
        if (!(greatest - groupLeast < GEOM_EPS))
            m_loose.back() = 1;
        for (size_t j = k; j < e; j++)
            m_group[(size_t)ids[j]] = (int)m_loose.size() - 1;
        lastGreatest = greatest;
        k = e;
    }
    return true;
}

void SizeClasses::GroupByWidths(const Work<double>& w) {
    const int n = (int)w.size();
    Work<uint64_t> keys(n);
    Work<int> byWidth(n);
    for (int i = 0; i < n; i++)
        keys[i] = OrderBits(w[i]), byWidth[i] = i;
    SortByKey(keys, byWidth);
    m_loose.clear();
    for (int k = 0, first = 0; k < n; k++) {
        const double wk = w[(size_t)byWidth[k]];
        if (k == 0 || !(wk - w[(size_t)byWidth[k - 1]] < GEOM_EPS)) {
            m_loose.push_back(0);
            first = k;
        }
        if (!(wk - w[(size_t)byWidth[first]] < GEOM_EPS))
            m_loose.back() = 1;
        m_group[(size_t)byWidth[k]] = (int)m_loose.size() - 1;
    }
}

// Whether the set holds ring `ring` of `rings` (1), leaves it outside (-1) or cannot tell (0). The middle
// points of the ring's figures decide; where every one of them lies on the set's boundary (a ring that
// touches its holder there), the middle points of the figures' halves, farther along the ring, are tried.
// Rings that run together all round stay undecided.
int HoldTest(ringcontain::ContainSet& set, const CRingArray& rings, int ring) {
    int r = ringcontain::RingFiguresTest(set, rings, ring);
    if (r != 0)
        return r;
    ringcontain::WalkRing(rings, ring, [&](const tagFIGURE& f) {
        for (double from : {0.0, 0.5}) {
            tagFIGURE half = f;
            if (GetPartFig(half, from, from + 0.5) && (r = ringcontain::FigureTest(set, half)) != 0)
                return false;
        }
        return true;
    });
    return r;
}

// What a ring needs to be in the holders' grid.
constexpr char GRID_HOLDER = RING_CLOSED | RING_SEARCHABLE;

// The closed rings by their rectangles, widened, in a grid of equal cells over the span of the rectangles:
// a ring lies in every cell its rectangle touches, or, when that is more than a few cells, in a list that
// every look-up returns too. All rectangles are known before the first look-up, so the ids of all cells
// lie in one array.
class HolderGrid {
public:
    // flags: the rings' RingFlag entries; the closed rings with searchable rectangles go in.
    HolderGrid(const Work<CDRect>& rects, const Work<char>& flags);
    // Calls fn once with every ring whose rectangle may hold the point (x, y) (a finite point).
    template <class F> void ForEachAt(double x, double y, F fn) const {
        const size_t c = (size_t)m_y.Slot(y) * (size_t)m_x.Count() + (size_t)m_x.Slot(x);
        for (int k = m_start[c], e = m_start[c + 1]; k < e; k++)
            fn(m_ids[(size_t)k]);
        for (int id : m_large)
            fn(id);
    }

private:
    ringcontain::SlotAxis m_x, m_y;
    Work<int> m_start, m_ids, m_large;
};

// A box that touches more grid cells than this is kept in the list of large ones.
constexpr int LARGE_BOX_CELLS = 64;

HolderGrid::HolderGrid(const Work<CDRect>& rects, const Work<char>& flags) {
    const int n = (int)rects.size();
    // Heights of about a thousand rings spread over the set, for a typical ring height.
    const int step = std::max(1, n / 1024);
    std::vector<double> heights;
    heights.reserve((size_t)(n / step + 1));
    CDRect span;
    int held = 0;
    for (int i = 0, sample = 0; i < n; i++, sample = sample + 1 == step ? 0 : sample + 1) {
        const CDRect& r = rects[i];
        if ((flags[(size_t)i] & GRID_HOLDER) != GRID_HOLDER)
            continue;
        if (sample == 0)
            heights.push_back(r.Height());
        if (held++ == 0) {
            span = r;
        } else {
            span.left = std::min(span.left, r.left), span.top = std::min(span.top, r.top);
            span.right = std::max(span.right, r.right), span.bottom = std::max(span.bottom, r.bottom);
        }
    }
    // Cells about as high as the median of those rings, and no smaller than the share of the span that
    // 2n + 16 of them cover.
    double cell = 0;
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + (std::ptrdiff_t)heights.size() / 2, heights.end());
        cell = heights[heights.size() / 2];
    }
    const int maxCells = (int)std::min<long long>(2LL * n + 16, std::numeric_limits<int>::max());
    ringcontain::LayCells(m_x, m_y, span, cell, maxCells);
    const int across = m_x.Count();
    const size_t cells = (size_t)across * (size_t)m_y.Count();
    struct Box {
        int id, x0, x1, y0, y1;
    };
    Work<Box> boxes;
    boxes.reserve((size_t)held);
    // Each cell's count, then the end of its ids, then (filled from the back) their start.
    m_start.assign(cells + 1, 0);
    int* start = m_start.data();
    for (int i = 0; i < n; i++) {
        const CDRect& r = rects[i];
        if ((flags[(size_t)i] & GRID_HOLDER) != GRID_HOLDER)
            continue;
        const Box b{i, m_x.Slot(r.left - Widen(r.left)), m_x.Slot(r.right + Widen(r.right)),
                    m_y.Slot(r.top - Widen(r.top)), m_y.Slot(r.bottom + Widen(r.bottom))};
        if ((long long)(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1) > LARGE_BOX_CELLS) {
            m_large.push_back(i);
            continue;
        }
        boxes.push_back(b);
        for (int y = b.y0; y <= b.y1; y++)
            for (int x = b.x0, *c = start + (size_t)y * across; x <= b.x1; x++)
                c[x]++;
    }
    for (size_t c = 0; c < cells; c++)
        start[c + 1] += start[c];
    m_ids.resize((size_t)start[cells]);
    int* ids = m_ids.data();
    for (size_t k = boxes.size(); k-- > 0;) {
        const Box& b = boxes[k];
        for (int y = b.y0; y <= b.y1; y++)
            for (int x = b.x0, *c = start + (size_t)y * across; x <= b.x1; x++)
                ids[--c[x]] = b.id;
    }
}

// One ring of the set as a holder. A ring of segments only turns its rectangle for the turned frame.
class HolderView : public ringcontain::ContainSet {
public:
    HolderView(const CRingArray& rings, int ring, const CDRect& rect, bool lines)
        : m_view(rings, ring, rect), m_rect(rect), m_lines(lines) {}
    CDRect Bounds(bool turned) override {
        if (!turned || !m_lines)
            return m_view.Bounds(turned);
        return ringcontain::TurnedSegmentBounds(m_rect);
    }
    bool Count(CDPoint point, double tol, bool turned, int& right, int& left) override {
        return m_view.Count(point, tol, turned, right, left);
    }

private:
    ringcontain::RingView m_view;
    const CDRect& m_rect;
    bool m_lines;
};

// Whether searchable rectangle outer can hold searchable rectangle inner by RectWithin: where a side of
// outer lies GEOM_EPS or more inside the same side of inner, their intersection differs from inner by
// that much.
inline bool MayHold(const CDRect& inner, const CDRect& outer) {
    // All four compared at once: which way each goes is hard to foretell.
    return (outer.left - inner.left < GEOM_EPS) & (inner.right - outer.right < GEOM_EPS) &
           (outer.top - inner.top < GEOM_EPS) & (inner.bottom - outer.bottom < GEOM_EPS);
}

// Whether ring outer holds ring inner by the figure test (their rectangles already checked).
bool RingHolds(const CRingArray& rings, const Work<CDRect>& rects,
               const Work<char>& flags, int outer, int inner) {
    // A holder of segments that lies in one block run is crossed where it lies; the inner ring's first
    // figure mostly decides.
    if ((flags[(size_t)outer] & RING_SEGMENTS) && rings.m_FigureNum[inner] > 0) {
        int run;
        const int count = rings.m_FigureNum[outer];
        const tagFIGURE* f = static_cast<const tagFIGURE*>(rings.m_FigureArray.GetRunAt((int)rings.m_RingStart[outer], run));
        if (run >= count) {
            const int r = ringcontain::FirstStepTest(f, count, rects[(size_t)outer],
                                                     ringcontain::FigureAt(rings, (int)rings.m_RingStart[inner]));
            if (r != 0)
                return r == 1;
        }
    }
    HolderView view(rings, outer, rects[(size_t)outer], (flags[(size_t)outer] & RING_SEGMENTS) != 0);
    return HoldTest(view, rings, inner) == 1;
}

// The figure tests of each ring against the rings a few places before and after it in the set whose
// rectangles hold its own, made during the scan of the rectangles while the figures of both are still at
// hand (rings drawn together usually lie together: a letter and its counters, a part and its holes). The
// parent search takes their results instead of reading the figures again.
class NearTests {
public:
    static constexpr int REACH = 3;

    // Room for the tests of n rings, taken at once: about one test a ring is usual.
    explicit NearTests(int n) {
        m_start.reserve((size_t)n + 1);
        m_outer.reserve((size_t)n);
        m_held.reserve((size_t)n);
    }

    // Tests ring w against its neighbours; called for every ring in turn, once every ring within REACH
    // of it has its entries made.
    void Make(const CRingArray& rings, const Work<CDRect>& rects,
              const Work<char>& flags, int w) {
        const CDRect& own = rects[(size_t)w];
        const int n = (int)rects.size();
        if (flags[(size_t)w] & RING_SEARCHABLE) {
            for (int t = std::max(0, w - REACH), last = std::min(n - 1, w + REACH); t <= last; t++) {
                const CDRect& r = rects[(size_t)t];
                constexpr char HOLDER = RING_CLOSED | RING_SEARCHABLE;
                if (t == w || (flags[(size_t)t] & HOLDER) != HOLDER || !MayHold(own, r) || !RectWithin(own, r))
                    continue;
                m_outer.push_back(t);
                m_held.push_back(RingHolds(rings, rects, flags, t, w) ? 1 : 0);
            }
        }
        m_start.push_back((int)m_outer.size());
    }
    // The result for the pair, or -1 when it was not tested.
    int Find(int outer, int inner) const {
        for (int k = m_start[(size_t)inner]; k < m_start[(size_t)inner + 1]; k++)
            if (m_outer[(size_t)k] == outer)
                return m_held[(size_t)k];
        return -1;
    }

private:
    // Ring w's tests are entries m_start[w] .. m_start[w + 1] - 1.
    Work<int> m_start = Work<int>(1, 0), m_outer;
    Work<char> m_held;
};

// What the parent search needs of the rings, the same for every order: which are closed and each ring's
// possible holders by rectangle.
struct NestRings {
    NestRings(CRingArray& set, const Work<CDRect>& it, const Work<char>& kinds,
              const NearTests& tested)
        : rings(set), rects(it), flags(kinds), near(tested), closed(it.size()) {
        for (size_t i = 0; i < it.size(); i++)
            closed[i] = (kinds[i] & RING_CLOSED) != 0;
        const int n = (int)it.size();
        HolderGrid grid(it, kinds);
        Work<int> anywhere;
        for (int i = 0; i < n; i++)
            if ((kinds[(size_t)i] & GRID_HOLDER) == RING_CLOSED)
                anywhere.push_back(i);
        start.assign((size_t)n + 1, 0);
        holders.reserve((size_t)n);
        for (int w = 0; w < n; w++) {
            start[(size_t)w] = (int)holders.size();
            if (rings.GetRingFigureNumber(w) == 0)
                continue;
            const CDRect& own = rects[w];
            auto consider = [&](int t) {
                if (t != w && closed[t] && RectWithin(own, rects[t]))
                    holders.push_back(t);
            };
            if (flags[(size_t)w] & RING_SEARCHABLE) {
                // Rings in the grid are closed, with searchable rectangles.
                grid.ForEachAt(own.left, own.top, [&](int t) {
                    if (t != w && MayHold(own, rects[t]) && RectWithin(own, rects[t]))
                        holders.push_back(t);
                });
                for (int t : anywhere)
                    consider(t);
            } else {
                for (int t = 0; t < n; t++)
                    consider(t);
            }
        }
        start[(size_t)n] = (int)holders.size();
    }
    // Whether ring outer holds ring inner by the figure test (their rectangles already checked).
    bool Holds(int outer, int inner) const {
        const int known = near.Find(outer, inner);
        if (known >= 0)
            return known != 0;
        return RingHolds(rings, rects, flags, outer, inner);
    }

    CRingArray& rings;
    const Work<CDRect>& rects;
    const Work<char>& flags;
    const NearTests& near;
    Work<char> closed;
    // The closed rings whose rectangles hold ring w's: holders[start[w]] .. holders[start[w + 1] - 1].
    Work<int> start, holders;
};

// Each ring's parent: the last closed ring before it in the order (before(a, b): ring a comes before ring
// b) whose rectangle holds its rectangle and whose figure test finds it inside. With classes given, the
// order within a class is not the selection sort's; false when that order could change a parent (a ring
// and its parent in one class, or another ring of the parent's or of the ring's own class that holds the
// ring too). The figure tests made during the scan are taken from there.
template <class Before>
bool FindParents(NestRings& nest, Before before, const SizeClasses* cls, int* parents) {
    const int n = (int)nest.rects.size();
    for (int w = 0; w < n; w++) {
        parents[w] = -1;
        int* first = nest.holders.data() + nest.start[(size_t)w];
        int* last = nest.holders.data() + nest.start[(size_t)w + 1];
        // The holders, the last in the order first.
        std::sort(first, last, [&](int a, int b) { return before(b, a); });
        int found = -1;
        for (const int* t = first; t != last; t++)
            if (before(*t, w) && nest.Holds(*t, w)) {
                found = *t;
                break;
            }
        parents[w] = found;
        if (!cls)
            continue;
        if (found >= 0 && cls->Same(found, w))
            return false;
        for (const int* t = first; t != last; t++) {
            const bool sameAsRing = cls->Same(*t, w) && before(w, *t);
            const bool sameAsParent = found >= 0 && *t != found && cls->Same(*t, found) && before(*t, found);
            if ((sameAsRing || sameAsParent) && nest.Holds(*t, w))
                return false;
        }
    }
    return true;
}
} // namespace

namespace ringnest {

void PlaceClosedRings(std::vector<int>& list, const std::vector<PlaceItem>& items) {
    if (list.size() < 2)
        return;
    double left = items[list[0]].rect.left, right = left;
    for (int i : list) {
        left = std::min(left, Low(items[i].rect, true));
        right = std::max(right, High(items[i].rect, true));
    }
    int rowCount = 0;
    std::vector<int> rowOf = DivideBands(list, items, false, rowCount);
    std::vector<std::vector<int>> rows(rowCount + 1);
    for (size_t k = 0; k < list.size(); k++)
        rows[rowOf[k]].push_back(list[k]);

    std::vector<int> placed;
    placed.reserve(list.size());
    bool leftToRight = true;
    for (const std::vector<int>& row : rows) {
        if (!row.empty()) {
            int colCount = 0;
            std::vector<int> colOf = DivideBands(row, items, true, colCount);
            std::vector<std::vector<int>> cols(colCount + 1);
            for (size_t k = 0; k < row.size(); k++)
                cols[colOf[k]].push_back(row[k]);
            if (leftToRight)
                for (const std::vector<int>& col : cols)
                    ChainColumn(col, leftToRight, items, placed);
            else
                for (auto it = cols.rbegin(); it != cols.rend(); ++it)
                    ChainColumn(*it, leftToRight, items, placed);
        }
        if (placed.empty()) {
            leftToRight = !leftToRight;
        } else {
            double x = items[placed.back()].end.x;
            leftToRight = !(std::fabs(x - right) <= std::fabs(x - left));
        }
    }
    list = placed;
}

} // namespace ringnest

void GetPropInOut(CRingArray& rings, CWordArray& levels, int* parents) {
    const int n = rings.GetRingNumbers();
    levels.RemoveAll();
    if (n == 0)
        return;
    Work<char> flags;
    NearTests near(n);
    Work<CDRect> rects;
    ScanRings(rings, n, rects, &flags, [&](int i) {
        if (i >= NearTests::REACH)
            near.Make(rings, rects, flags, i - NearTests::REACH);
    });
    for (int w = std::max(0, n - NearTests::REACH); w < n; w++)
        near.Make(rings, rects, flags, w);
    NestRings nest(rings, rects, flags, near);

    SizeClasses classes;
    bool ok = classes.Make(rects) &&
              FindParents(nest, [&](int a, int b) { return classes.Before(a, b); }, &classes, parents);
    if (!ok) {
        const Work<int> order = SelectionOrder(rects);
        Work<int> pos(n);
        for (int k = 0; k < n; k++)
            pos[order[k]] = k;
        FindParents(nest, [&](int a, int b) { return pos[a] < pos[b]; }, (const SizeClasses*)nullptr, parents);
    }

    // A parent comes before its child in the order, so the chains of parents end; each ring's depth is
    // found by following its chain up to a ring whose depth is known.
    Work<int> depth(n, -1);
    Work<int> chain;
    for (int i = 0; i < n; i++) {
        int c = i;
        while (depth[c] < 0 && parents[c] >= 0)
            chain.push_back(c), c = parents[c];
        int d = depth[c] < 0 ? (depth[c] = 0) : depth[c];
        for (size_t k = chain.size(); k-- > 0;)
            depth[chain[k]] = ++d;
        chain.clear();
    }
    levels.SetSize(n);
    for (int i = 0; i < n; i++)
        levels[i] = (WORD)depth[i];
}

void SortRingIntoOut(CRingArray& out, CRingArray& in, CWordArray& attributes, int firstAttribute,
                     CWordArray& levels, int* parents) {
    const int n = std::min((int)levels.GetSize(), in.GetRingNumbers());
    if (n <= 0)
        return;
    std::vector<ringnest::PlaceItem> items = RingItems(in, n);

    // Parents as given, with out-of-range entries and cycles taken as no parent.
    std::vector<int> par(n);
    for (int i = 0; i < n; i++)
        par[i] = (parents[i] >= 0 && parents[i] < n && parents[i] != i) ? parents[i] : -1;
    std::vector<char> rooted(n, 0);
    std::vector<int> path;
    for (int i = 0; i < n; i++) {
        path.clear();
        int c = i;
        while (c >= 0 && !rooted[c] && (int)path.size() <= n)
            path.push_back(c), c = par[c];
        if (c >= 0 && !rooted[c])
            par[i] = -1, rooted[i] = 1;
        else
            for (int p : path)
                rooted[p] = 1;
    }
    std::vector<std::vector<int>> kids(n);
    std::vector<int> list;
    for (int i = 0; i < n; i++) {
        if (par[i] < 0)
            list.push_back(i);
        else
            kids[par[i]].push_back(i);
    }
    ringnest::PlaceClosedRings(list, items);

    std::vector<char> placed(n, 0);
    for (size_t i = 0; i < list.size();) {
        const int r = list[i];
        if (!placed[r]) {
            placed[r] = 1;
            if (!kids[r].empty()) {
                std::vector<int> inner = kids[r];
                ringnest::PlaceClosedRings(inner, items);
                list.insert(list.begin() + (std::ptrdiff_t)i, inner.begin(), inner.end());
                continue;
            }
        }
        i++;
    }

    CFigureArray figs(WORK_FIGURE_BLOCK);
    std::vector<int> pos(n), oldLevels(n);
    for (int k = 0; k < n; k++) {
        pos[list[k]] = k;
        oldLevels[k] = levels[k];
        in.GetRing(figs, list[k]);
        out.AddNewRing(figs);
    }
    std::vector<int> newPar(n);
    for (int k = 0; k < n; k++) {
        levels[k] = (WORD)oldLevels[list[k]];
        newPar[k] = par[list[k]] >= 0 ? pos[par[list[k]]] : -1;
        parents[k] = newPar[k];
    }

    // Region numbers go into the entries this call appends.
    const INT_PTR base = attributes.GetSize();
    for (int k = 0; k < n; k++)
        attributes.Add((WORD)firstAttribute);
    std::vector<std::vector<int>> newKids(n);
    for (int k = 0; k < n; k++)
        if (newPar[k] >= 0)
            newKids[newPar[k]].push_back(k);
    int number = firstAttribute;
    for (int k = 0; k < n; k++) {
        if (levels[k] % 2 != 0)
            continue;
        attributes[base + k] = (WORD)number;
        for (int j : newKids[k])
            attributes[base + j] = (WORD)number;
        number++;
    }
}

void SortbyNearDist(CRingArray& rings) {
    const int n = rings.GetRingNumbers();
    if (n == 0)
        return;
    std::vector<ringnest::PlaceItem> items = RingItems(rings, n);
    std::vector<int> list;
    for (int i = 0; i < n; i++)
        if (rings.GetRingFigureNumber(i) > 0)
            list.push_back(i);

    CRingArray sorted;
    CFigureArray figs(WORK_FIGURE_BLOCK);
    if (rings.IsClose()) {
        ringnest::PlaceClosedRings(list, items);
        for (int i : list) {
            rings.GetRing(figs, i);
            sorted.AddNewRing(figs);
        }
    } else {
        CDRect bounds = rings.GetOutRect();
        CDPoint current(bounds.left, bounds.bottom);
        std::vector<char> taken(n, 0);
        for (size_t round = 0; round < list.size(); round++) {
            int best = -1;
            bool reverse = false;
            double bestDist = 0;
            for (int i : list) {
                if (taken[i])
                    continue;
                double ds = Dist(current, items[i].start);
                if (best < 0 || ds < bestDist)
                    best = i, bestDist = ds, reverse = false;
                double de = Dist(current, items[i].end);
                if (de < bestDist)
                    best = i, bestDist = de, reverse = true;
            }
            taken[best] = 1;
            rings.GetRing(figs, best);
            if (reverse)
                ReverseFigureArray(figs);
            sorted.AddNewRing(figs);
            current = figs.GetAt(figs.GetSizes() - 1).pt[3];
        }
    }
    rings.RemoveAll();
    rings.Add(sorted);
}
