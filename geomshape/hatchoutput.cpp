// Hatch line output: the crossings of the scan become hatch segments for laser sweeps and grid fills.
//
// The scan runs twice, first counting so that the crossing list, the line starts and the crossing words
// are sized once, then collecting. Crossings are paired per scan line, left to right: when a line has an
// odd number of crossings (an open ring), its last crossing is dropped, so segment i of the whole list is
// always crossings 2i and 2i + 1 and no line shifts the pairing of another. Lines with no segment are not
// recorded. The line-start list holds the first crossing of every recorded line and ends with the count.
//
// Output modes: 0 one segment per polyline, left to right; 1 the same with the direction alternating
// from line to line; any other value the zigzag of SortOutputLines. SortOutputLines joins a segment to the
// unused segment of the neighbouring line whose end on the pen's side is nearest to the last one (within
// two spacings), goes up while it can, then turns down once, and starts a new polyline from the lowest,
// leftmost unused segment. Each of its polylines opens and closes by running its end segments twice.
// Polylines longer than GRAVE_MAX_POLYLINE points are cut, each part starting where the last one ended.
//
// The hatch output scans bucketed (piece by piece, each line's crossings sorted); without a progress
// window, output mode 0 takes its segments straight from that scan rather than from a crossing list.
#include "graveringarray.h"
#include "beziercrossing.h"
#include "hatchinternal.h"
#include "hatchpieces.h"
#include "pointdist.h"
#include "realequal.h"
#include "ringcontainindex.h"
#include "wholenumber.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <cmath>
#include <emmintrin.h>
#include <vector>

// The height pass is inlined into the scan by GCC; clang takes the attribute as one on the lambda's type
// and ignores it, so it is given to GCC alone.
#if defined(__clang__)
#define HATCH_LAMBDA_INLINE
#else
#define HATCH_LAMBDA_INLINE [[gnu::always_inline]]
#endif

namespace {

bool StepUsable(double step) { return std::isfinite(step) && step > 0; }

} // namespace

void CGraveRingArray::RotateBack(CDPointArray& out, INT_PTR first) const {
    if (std::fabs(m_dGraveAngle) <= GEOM_EPS)
        return;
    for (INT_PTR i = first; i < out.GetSize(); i++)
        out[i] = out[i].GetRotate(-m_dGraveAngle);
}

int CGraveRingArray::ScanCrossings(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double y0,
                                   double step) {
    const double highest = m_pHeightIndex[m_nHeightNum - 1].height;
    if (!StepUsable(step) || !std::isfinite(y0) || (highest - y0) / step >= GRAVE_MAX_SCAN_LINES)
        return 0;
    CArray<tagFIGUREINDEX, tagFIGUREINDEX> active;
    active.SetSize(0, 8);

    // Counting pass.
    long long crossCount = 0, lineCount = 0;
    {
        hatch::Progress bar(progress, 2);
        int h = 0;
        for (long long k = 0;; k++) {
            const double y = y0 + (double)k * step;
            h = InsertNewFig(active, h, y);
            if (active.GetSize()) {
                int n = 0;
                GetGraveLineNumbers(active, n, y);
                if (n >= 2)
                    crossCount += n & ~1, lineCount++;
            } else if (h >= m_nHeightNum) {
                break;
            }
            bar.Report(std::min(h, m_nHeightNum), m_nHeightNum);
        }
    }
    crossings.SetSize(0, (INT_PTR)crossCount + 2);
    lineStarts.SetSize(0, (INT_PTR)lineCount + 2);
    m_CrossRing.SetSize(0, (INT_PTR)crossCount + 2);
    m_CrossFigure.SetSize(0, (INT_PTR)crossCount + 2);

    // Collecting pass.
    hatch::Progress bar(progress, 2);
    active.SetSize(0, 8);
    int h = 0;
    for (long long k = 0;; k++) {
        const double y = y0 + (double)k * step;
        h = InsertNewFig(active, h, y);
        if (active.GetSize()) {
            const INT_PTR first = crossings.GetSize();
            GetGraveLines(active, crossings, y);
            INT_PTR n = crossings.GetSize() - first;
            if (n & 1)
                n--;
            if (n < 2)
                n = 0;
            crossings.SetSize(first + n);
            m_CrossRing.SetSize(first + n);
            m_CrossFigure.SetSize(first + n);
            if (n)
                lineStarts.Add((DWORD)first);
        } else if (h >= m_nHeightNum) {
            break;
        }
        bar.Report(std::min(h, m_nHeightNum), m_nHeightNum);
    }
    lineStarts.Add((DWORD)crossings.GetSize());
    return 1;
}

namespace {

// One crossing of the bucketed scan: its scan line (counted from the first) and where it lies.
struct LineCross {
    long long line;
    double x;
};

} // namespace

int CGraveRingArray::BucketCrossings(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts, double y0,
                                     double step, Segments* segments) {
    LinkPending();
    const double highest = m_pHeightIndex[m_nHeightNum - 1].height;
    if (!StepUsable(step) || !std::isfinite(y0) || (highest - y0) / step >= GRAVE_MAX_SCAN_LINES)
        return 0;
    m_CrossRing.SetSize(0);
    m_CrossFigure.SetSize(0);

    // The pieces of height h enter the sweep on the first line whose top (the line + GEOM_EPS) passes h,
    // when they reach above that top; from then on they cross every line whose top lies within their
    // heights, until their high end falls below a top. First the line each piece enters on (-1: never).
    std::vector<long long> enters((size_t)m_nIndexNum, -1);
    {
        auto lineY = [&](long long k) { return y0 + (double)k * step; };
        long long k = 0;
        for (int h = 0; h < m_nHeightNum; h++) {
            const double height = m_pHeightIndex[h].height;
            if (!(height < lineY(k) + GEOM_EPS)) {
                // Jump close below the first line that passes the height, then step onto it.
                const long long near =
                    WholeWithin<long long>((height - y0) / step, WHOLE_FLOOR, LLONG_MIN / 2, LLONG_MAX, 0) -
                    2;
                if (near > k && !(height < lineY(near) + GEOM_EPS))
                    k = near;
                while (!(height < lineY(k) + GEOM_EPS))
                    k++;
            }
            for (int p = m_pHeightIndex[h].head; p >= 0; p = m_pFigureIndex[p].next)
                if (m_pFigureIndex[p].high.y > lineY(k) + GEOM_EPS)
                    enters[(size_t)p] = k;
        }
    }
    return BucketFromEnters(progress, crossings, lineStarts, y0, step, highest, enters, segments);
}

namespace {

// Room in an array of plain records that the scan writes itself: CArray::SetSize clears every new element,
// and the scan overwrites each of them at once, so the output arrays are grown here without clearing (the
// array's own block management, reached through its protected members) and their size is set once the
// records are written.
template <class T, class A> struct PlainArrayRoom : CArray<T, A> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "only plain records may be left unwritten");
    // Makes room for `size` elements (the block grows to exactly that when it must grow) and returns the
    // first; the elements past the array's size are left as they are.
    static T* Reserve(CArray<T, A>& a, INT_PTR size) {
        constexpr INT_PTR CArray<T, A>::*max = &PlainArrayRoom::m_nMaxSize;
        constexpr void (CArray<T, A>::*reallocate)(INT_PTR) = &PlainArrayRoom::Reallocate;
        if (size > a.*max)
            (a.*reallocate)(size);
        return a.GetData();
    }
    // Sets the size to `size` elements, all of them written (at most the room made by Reserve).
    static void SetWritten(CArray<T, A>& a, INT_PTR size) {
        constexpr INT_PTR CArray<T, A>::*count = &PlainArrayRoom::m_nSize;
        if (size <= 0)
            a.RemoveAll();
        else
            a.*count = size;
    }
};

// The scan lines y0 + k step and their tops (the line + GEOM_EPS), with the first line whose top lies
// above a height found from a guess by multiplication (the guess only shortens the search).
struct ScanLines {
    double y0, step, inverse;
    ScanLines(double from, double spacing) : y0(from), step(spacing), inverse(1 / spacing) {}
    double Line(long long k) const { return y0 + (double)k * step; }
    double Top(long long k) const { return Line(k) + GEOM_EPS; }
    // The first line from `from` on whose top lies above v.
    long long FirstAbove(double v, long long from = 0) const {
        const double guess = (v - y0 - GEOM_EPS) * inverse;
        long long k = guess > (double)from && guess < 1e15
                          ? WholeWithin<long long>(guess, WHOLE_TRUNCATE, from) + 1
                          : from;
        while (k > from && v < Top(k - 1))
            k--;
        while (!(v < Top(k)))
            k++;
        return k;
    }
    // Whether linking may hang a piece whose low end is v at a height that enters on another line than v
    // itself (a line top lies within two GEOM_EPS of v); k is FirstAbove(v).
    bool Unsure(double v, long long k) const {
        const double margin = 2 * GEOM_EPS;
        return Top(k) - v <= margin || (k > 0 && v - Top(k - 1) <= margin);
    }
};

// The heights that linking would hang the pieces with the unsure low ends at (in their order), worked out
// from the heights near the scan lines, which forEachHeight passes to its argument (every pending height,
// in any order, repeats allowed). False where heights crowd a line so that the answer is not sure.
template <class ForEachHeight>
bool UnsureHeights(const ScanLines& scan, long long lines, long long linesBound, const std::vector<double>& ends,
                   ForEachHeight&& forEachHeight, std::vector<double>& heights) {
    const double y0 = scan.y0, step = scan.step;
    // All heights within `reach` of a line, sorted. A run of kept heights starts after a gap of GEOM_EPS
    // or more, so the heights kept near an end follow from the last such gap below it.
    const double window = 64 * GEOM_EPS, reach = window + 8 * GEOM_EPS;
    std::vector<double> near;
    // Only the heights from window + 3 GEOM_EPS below an unsure end to 4 GEOM_EPS above it are read
    // below, so where the lines lie far apart the others are passed over by the line they lie at: such a
    // height lies on a line next to the unsure end's (marked), a guess off by one included.
    std::vector<char> marked;
    if (step > 4 * reach && lines <= linesBound) {
        marked.assign((size_t)lines + 2, 0);
        for (const double v : ends) {
            const long long k = scan.FirstAbove(v);
            for (long long j = std::max(0LL, k - 2); j <= std::min(lines + 1, k + 1); j++)
                marked[(size_t)j] = 1;
        }
    }
    // A height whose distance to the nearest line, found by multiplication, is more than twice `reach`
    // lies farther than `reach` from every line (the product is off by far less than reach where the
    // step is below 1e4 mm); only the others are tested as linking would.
    const bool roughly = step < 1e4;
    forEachHeight([&](double h) HATCH_LAMBDA_INLINE {
        if (!near.empty() && ExactlyEqual(near.back(), h))
            return;
        if (!marked.empty()) {
            // h - y0 is not negative, so the cast rounds down.
            const double guess = (h - y0) * scan.inverse;
            if (!(guess >= 0 && guess <= (double)lines) ||
                !marked[WholeWithin<size_t>(guess, WHOLE_TRUNCATE, 0)])
                return;
            const double part = guess - std::trunc(guess);
            if (roughly && std::min(part, 1 - part) * step > 2 * reach)
                return;
        }
        const long long at =
            WholeWithin<long long>((h - y0) / step, WHOLE_FLOOR, LLONG_MIN / 2, LLONG_MAX / 2, 0);
        bool close = false;
        for (long long j = at - 1; j <= at + 2 && !close; j++)
            close = std::fabs(h - (y0 + (double)j * step)) <= reach;
        if (close)
            near.push_back(h);
    });
    // An exact repeat of a height changes nothing that linking keeps: repeats are dropped (by their bits,
    // through a small open table) before the rest is sorted.
    if (near.size() > 64) {
        size_t size = 64;
        int shift = 58;
        while (size < 2 * near.size())
            size *= 2, shift--;
        std::vector<uint64_t> table(size, 0);
        std::vector<char> used(size, 0);
        size_t w = 0;
        for (const double h : near) {
            uint64_t bits;
            std::memcpy(&bits, &h, sizeof bits);
            size_t at = (size_t)((bits * 0x9E3779B97F4A7C15ull) >> shift);
            bool seen = false;
            while (used[at]) {
                if (table[at] == bits) {
                    seen = true;
                    break;
                }
                at = (at + 1) & (size - 1);
            }
            if (seen)
                continue;
            used[at] = 1;
            table[at] = bits;
            near[w++] = h;
        }
        near.resize(w);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    heights.clear();
    double lastEnd = 0, lastHeight = 0;
    bool haveLast = false;
    for (const double v : ends) {
        if (haveLast && ExactlyEqual(v, lastEnd)) {
            heights.push_back(lastHeight);
            continue;
        }
        // The last height not above v, then down to the start of its run.
        long long i = (long long)(std::upper_bound(near.begin(), near.end(), v) - near.begin()) - 1;
        if (i < 0)
            return false;
        for (;;) {
            if (near[(size_t)i] < v - window)
                return false; // crowded: no gap within the window
            if (i == 0 || near[(size_t)i - 1] < v - window - 3 * GEOM_EPS ||
                near[(size_t)i] - near[(size_t)i - 1] >= GEOM_EPS)
                break;
            i--;
        }
        // The kept heights from there on: the last below v and the first at or above it.
        double kept = near[(size_t)i], below = 0, above = 0;
        bool hasBelow = false, hasAbove = false;
        for (size_t j = (size_t)i;; j++) {
            if (j > (size_t)i) {
                if (j >= near.size() || near[j] > v + 4 * GEOM_EPS)
                    break;
                if (near[j] - kept < GEOM_EPS)
                    continue;
                kept = near[j];
            }
            if (kept < v) {
                below = kept, hasBelow = true;
            } else {
                above = kept, hasAbove = true;
                break;
            }
        }
        double height;
        if (hasAbove)
            height = hasBelow && v - below < above - v ? below : above;
        else if (hasBelow)
            height = below;
        else
            return false;
        lastEnd = v, lastHeight = height, haveLast = true;
        heights.push_back(height);
    }
    return true;
}

// Sorts v[0 .. n) into the order std::sort gives. The crossings of a line mostly arrive nearly in order
// (piece after piece in the order of the rings), so an insertion sort is tried first; two doubles that
// compare equal have the same bits unless they are +0 and -0, so without a zero or a NaN every sort gives
// the same sequence. With one, std::sort sorts them; where the insertion would move too much, a merge sort
// whose steps do not branch on the values (the order of crossings of rings lying side by side is as good
// as random, and std::sort's branches then guess wrong half of the time); after the insertion gave up on
// a line, the next lines of the scan go to the merge sort straight away.
struct LineSorter {
    // Whether v[0 .. n) holds a zero (of either sign) or a NaN: four crossings a step, without a branch
    // on their values.
    static bool ZeroOrNaN(const double* v, size_t n) {
        const __m128d zero = _mm_setzero_pd();
        __m128d a = zero, b = zero;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128d x = _mm_loadu_pd(v + i), y = _mm_loadu_pd(v + i + 2);
            a = _mm_or_pd(a, _mm_or_pd(_mm_cmpeq_pd(x, zero), _mm_cmpunord_pd(x, x)));
            b = _mm_or_pd(b, _mm_or_pd(_mm_cmpeq_pd(y, zero), _mm_cmpunord_pd(y, y)));
        }
        for (; i < n; i++) {
            const __m128d x = _mm_load_sd(v + i);
            a = _mm_or_pd(a, _mm_or_pd(_mm_cmpeq_sd(x, zero), _mm_cmpunord_sd(x, x)));
        }
        return _mm_movemask_pd(_mm_or_pd(a, b)) != 0;
    }
    int skip = 0;
    std::vector<double> spare;
    void operator()(double* v, size_t n) {
        if (ZeroOrNaN(v, n)) {
            std::sort(v, v + n);
            return;
        }
        if (skip > 0) {
            skip--;
            Merge(v, n);
            return;
        }
        const size_t budget = n + 16;
        size_t moved = 0;
        for (size_t i = 1; i < n; i++) {
            const double x = v[i];
            size_t j = i;
            while (j > 0 && x < v[j - 1]) {
                v[j] = v[j - 1];
                j--;
                if (++moved > budget) {
                    v[j] = x;
                    Merge(v, n);
                    skip = 16;
                    return;
                }
            }
            v[j] = x;
        }
    }
    // Sorts runs of eight by comparing and exchanging (the last, shorter run by insertion), then merges runs
    // of eight, sixteen, ... through spare, each pair of runs from both ends at once: the front takes the
    // smaller of the two first crossings, the back the larger of the two last ones, until a run is used up
    // (with both runs sorted, the two ends never take the same crossing).
    void Merge(double* v, size_t n) {
        if (n < 8) {
            for (size_t i = 1; i < n; i++) {
                const double x = v[i];
                size_t j = i;
                for (; j > 0 && x < v[j - 1]; j--)
                    v[j] = v[j - 1];
                v[j] = x;
            }
            return;
        }
        if (spare.size() < n)
            spare.resize(std::max(n, 2 * spare.size()));
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            double* r = v + i;
            auto order = [r](int a, int b) {
                const double x = r[a], y = r[b];
                r[a] = std::min(x, y);
                r[b] = std::max(x, y);
            };
            order(0, 1), order(2, 3), order(4, 5), order(6, 7);
            order(0, 2), order(1, 3), order(4, 6), order(5, 7);
            order(1, 2), order(5, 6), order(0, 4), order(3, 7);
            order(1, 5), order(2, 6);
            order(1, 4), order(3, 6);
            order(2, 4), order(3, 5);
            order(3, 4);
        }
        for (size_t k = i + 1; k < n; k++) {
            const double x = v[k];
            size_t j = k;
            for (; j > i && x < v[j - 1]; j--)
                v[j] = v[j - 1];
            v[j] = x;
        }
        double* from = v;
        double* to = spare.data();
        for (size_t width = 8; width < n; width *= 2) {
            for (size_t start = 0; start < n; start += 2 * width) {
                const size_t middle = std::min(n, start + width), end = std::min(n, start + 2 * width);
                const double* a = from + start;
                const double* aLast = from + middle - 1;
                const double* b = from + middle;
                const double* bLast = from + end - 1;
                double* front = to + start;
                double* back = to + end - 1;
                while (a <= aLast && b <= bLast) {
                    const double x = *a, y = *b;
                    const bool second = y < x;
                    *front++ = std::min(x, y);
                    b += second;
                    a += !second;
                    const double xLast = *aLast, yLast = *bLast;
                    const bool first = yLast < xLast;
                    *back-- = std::max(xLast, yLast);
                    aLast -= first;
                    bLast -= !first;
                }
                front = std::copy(a, aLast + 1, front);
                std::copy(b, bLast + 1, front);
            }
            std::swap(from, to);
        }
        if (from != v)
            std::copy(from, from + n, v);
    }
};

// The segments of one scan line at height y from its sorted crossings b[0 .. n) (n even), as output modes 0
// and 1 make them: mode 0 keeps each pair at least GEOM_EPS wide from left to right; mode 1 (alternate)
// measures a pair by the distance of its two points (GetDistPtToPt), takes every other line (counted by
// lineNo over the lines with pairs) from the right end, and writes each pair from its end that comes first
// in the line's direction. Each segment's two points go to o and its count 2 to w; finite gains x - x for
// each x written and y - y for a line with a segment, so that it stays 0 while every point written is finite.
void WriteLinePairs(const double* b, size_t n, double y, bool alternate, size_t& lineNo, CDPoint*& o, WORD*& w,
                    double& finite) {
    const CDPoint* const from = o;
    if (!alternate) {
        double sum = 0;
        for (size_t i = 0; i < n; i += 2)
            if (std::fabs(b[i + 1] - b[i]) >= GEOM_EPS) {
                *o++ = CDPoint(b[i], y);
                *o++ = CDPoint(b[i + 1], y);
                *w++ = 2;
                sum += (b[i] - b[i]) + (b[i + 1] - b[i + 1]);
            }
        if (o != from)
            finite += sum + (y - y);
        return;
    }
    const double dy = y - y;
    const bool ltr = (lineNo++ & 1) == 0;
    for (size_t j = 0; j + 1 < n; j += 2) {
        const double xa = ltr ? b[j] : b[n - 1 - j], xb = ltr ? b[j + 1] : b[n - 2 - j];
        const double dx = xa - xb;
        if (std::sqrt(dx * dx + dy * dy) < GEOM_EPS)
            continue;
        const bool aFirst = ltr ? xa < xb : xa > xb;
        *o++ = CDPoint(aFirst ? xa : xb, y);
        *o++ = CDPoint(aFirst ? xb : xa, y);
        *w++ = 2;
        finite += (xa - xa) + (xb - xb);
    }
    if (o != from)
        finite += y - y;
}

// The crossings gathered line by line (line lineOf[l] holds xs[bounds[l]] .. xs[bounds[l + 1]] - 1), each
// line sorted, the last crossing of an odd count dropped, lines with no pair left out: appended to the
// crossing list and the line starts, or with segments as the segments of output mode 0 (a pair closer
// than GEOM_EPS gives none) or mode 1 (the same pairs, every other line from the right end, each pair
// from its end that comes first in the line's direction), as GetDrawLines makes them from the list.
void EmitLines(const ScanLines& scan, double* xs, const std::vector<long long>& lineOf,
               const std::vector<size_t>& bounds, CDPointArray& crossings, CDWordArray& lineStarts,
               CDPointArray* segmentsOut, CWordArray* segmentCounts, int segmentMode) {
    LineSorter sortLine;
    // Sorts each line's crossings and calls put(l, crossings, n) for a line with n >= 2 in pairs.
    const auto eachLine = [&](auto put) {
        for (size_t l = 0; l + 1 < bounds.size(); l++) {
            double* b = xs + bounds[l];
            const size_t count = bounds[l + 1] - bounds[l];
            sortLine(b, count);
            const size_t n = count & ~size_t(1);
            if (n >= 2)
                put(l, b, n);
        }
    };
    size_t total = 0, recorded = 0;
    for (size_t l = 0; l + 1 < bounds.size(); l++) {
        const size_t n = (bounds[l + 1] - bounds[l]) & ~size_t(1);
        if (n >= 2)
            total += n, recorded++;
    }
    if (segmentsOut) {
        CDPointArray& out = *segmentsOut;
        CWordArray& counts = *segmentCounts;
        const INT_PTR first = out.GetSize(), firstCount = counts.GetSize();
        // Room made uncleared: every element up to the size set below is written first.
        CDPoint* const points = PlainArrayRoom<CDPoint, CDPoint>::Reserve(out, first + (INT_PTR)total);
        WORD* const segs = PlainArrayRoom<WORD, WORD>::Reserve(counts, firstCount + (INT_PTR)(total / 2));
        CDPoint* o = points + first;
        WORD* w = segs + firstCount;
        const bool alternate = segmentMode == 1;
        size_t line = 0;
        double finite = 0;
        eachLine([&](size_t l, const double* b, size_t n) {
            WriteLinePairs(b, n, scan.Line(lineOf[l]), alternate, line, o, w, finite);
        });
        PlainArrayRoom<CDPoint, CDPoint>::SetWritten(out, o - points);
        PlainArrayRoom<WORD, WORD>::SetWritten(counts, w - segs);
        return;
    }
    const INT_PTR base = crossings.GetSize();
    crossings.SetSize(base, (INT_PTR)total + 2);
    // Every crossing up to the new size is written below, so the room is not cleared.
    PlainArrayRoom<CDPoint, CDPoint>::Reserve(crossings, base + (INT_PTR)total);
    PlainArrayRoom<CDPoint, CDPoint>::SetWritten(crossings, base + (INT_PTR)total);
    lineStarts.SetSize(lineStarts.GetSize(), (INT_PTR)recorded + 2);
    CDPoint* out = crossings.GetData() + base;
    eachLine([&](size_t l, const double* b, size_t n) {
        lineStarts.Add((DWORD)(out - crossings.GetData()));
        const double y = scan.Line(lineOf[l]);
        for (size_t i = 0; i < n; i++)
            *out++ = CDPoint(b[i], y);
    });
    lineStarts.Add((DWORD)crossings.GetSize());
}

// EmitLines for the crossings xs (line l: xs[bounds[l]] ..). Where `own` is false they lie in the second half
// of the points dest[base] .. dest[base + bounds.back()) (sized so), where dest is the crossing list, or
// with segmentCounts the segments' points: each line's crossings are taken out and sorted as EmitLines
// sorts them, and what EmitLines appends is written from dest[base] on. Point k written covers at most
// the crossings before 2 k + 2 - bounds.back() of the second half, which lie before the end of the line
// being written (its crossings were taken out before), so no crossing is overwritten before it is read.
// Where `own` is true, xs is a buffer of its own, sorted where it lies, and dest holds base points: room
// for all that may be written is made first, uncleared, and the points are written straight into it. With segmentCounts, finite is set when every point
// written is a finite number (else it may or may not be).
void EmitPlaced(const ScanLines& scan, CDPointArray& dest, INT_PTR base, double* xs, bool own,
                const std::vector<long long>& lineOf, const std::vector<size_t>& bounds, CDWordArray& lineStarts,
                CWordArray* segmentCounts, int segmentMode, bool& finite) {
    LineSorter sortLine;
    finite = false;
    size_t total = 0, recorded = 0, widest = 0;
    for (size_t l = 0; l + 1 < bounds.size(); l++) {
        const size_t n = (bounds[l + 1] - bounds[l]) & ~size_t(1);
        widest = std::max(widest, bounds[l + 1] - bounds[l]);
        if (n >= 2)
            total += n, recorded++;
    }
    std::vector<double> line(own ? 0 : widest);
    // The crossings of line l, sorted (the last of an odd count left out of n).
    auto take = [&](size_t l, size_t& n) -> const double* {
        const size_t from = bounds[l], count = bounds[l + 1] - from;
        double* at = xs + from;
        if (!own)
            at = std::copy(xs + from, xs + from + count, line.data()) - count;
        sortLine(at, count);
        n = count & ~size_t(1);
        return at;
    };
    if (segmentCounts) {
        CWordArray& counts = *segmentCounts;
        const INT_PTR firstCount = counts.GetSize();
        const bool alternate = segmentMode == 1;
        size_t recordedLine = 0;
        double sum = 0;
        if (!own) {
            counts.SetSize(firstCount + (INT_PTR)(total / 2));
            CDPoint* o = dest.GetData() + base;
            WORD* w = counts.GetData() + firstCount;
            for (size_t l = 0; l + 1 < bounds.size(); l++) {
                size_t n;
                const double* b = take(l, n);
                if (n < 2)
                    continue;
                WriteLinePairs(b, n, scan.Line(lineOf[l]), alternate, recordedLine, o, w, sum);
            }
            dest.SetSize(o - dest.GetData());
            counts.SetSize(w - counts.GetData());
        } else {
            // Room for all is made at once (the step the arrays grow by later is set as before); the lines
            // are written straight into it.
            using PointRoom = PlainArrayRoom<CDPoint, CDPoint>;
            using CountRoom = PlainArrayRoom<WORD, WORD>;
            if (total) {
                dest.SetSize(base, (INT_PTR)total + 2);
                counts.SetSize(firstCount, (INT_PTR)(total / 2) + 2);
            }
            CDPoint* const points = PointRoom::Reserve(dest, base + (INT_PTR)total);
            WORD* const segs = CountRoom::Reserve(counts, firstCount + (INT_PTR)(total / 2));
            CDPoint* o = points + base;
            WORD* w = segs + firstCount;
            for (size_t l = 0; l + 1 < bounds.size(); l++) {
                size_t n;
                const double* b = take(l, n);
                if (n < 2)
                    continue;
                WriteLinePairs(b, n, scan.Line(lineOf[l]), alternate, recordedLine, o, w, sum);
            }
            PointRoom::SetWritten(dest, o - points);
            CountRoom::SetWritten(counts, w - segs);
        }
        finite = IsExactZero(sum);
        return;
    }
    if (own)
        PlainArrayRoom<CDPoint, CDPoint>::Reserve(dest, base + (INT_PTR)total);
    CDPoint* o = dest.GetData() + base;
    lineStarts.SetSize(lineStarts.GetSize(), (INT_PTR)recorded + 2);
    for (size_t l = 0; l + 1 < bounds.size(); l++) {
        size_t n;
        const double* b = take(l, n);
        if (n < 2)
            continue;
        lineStarts.Add((DWORD)(o - dest.GetData()));
        const double y = scan.Line(lineOf[l]);
        for (size_t i = 0; i < n; i++)
            *o++ = CDPoint(b[i], y);
    }
    if (own)
        PlainArrayRoom<CDPoint, CDPoint>::SetWritten(dest, o - dest.GetData());
    dest.SetSize(o - dest.GetData(), (INT_PTR)total + 2);
    lineStarts.Add((DWORD)dest.GetSize());
}

} // namespace

int CGraveRingArray::BucketCrossingsUnlinked(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts,
                                             double step, double& y0, Segments* segments) {
    if (m_bRefusedRing || !StepUsable(step))
        return -1;
    if (m_nLazyEnd > m_nLazyFirst) {
        // Rings whose lines are not indexed yet are scanned from their figures when they are all the set
        // has; otherwise they are indexed first.
        if (!progress && m_nHeightNum == 0 && m_nLinkedNum == 0 && m_nIndexNum == 0 && m_PendingHeights.empty()) {
            const int done = ScanLazyRings(crossings, lineStarts, step, y0, segments);
            if (done >= 0)
                return done;
        }
        IndexLazyRings();
    }
    if (m_nHeightNum != 0 || m_nLinkedNum != 0 || m_PendingHeights.empty())
        return -1;
    // Linking would sort the pending heights and keep the first of each run closer than GEOM_EPS to the
    // one kept before it; the lowest kept is the lowest height, the highest kept lies within GEOM_EPS below
    // the highest.
    const auto [lowIt, highIt] = std::minmax_element(m_PendingHeights.begin(), m_PendingHeights.end());
    const double lowest = *lowIt, highest = *highIt;
    if (!std::isfinite(lowest) || !std::isfinite(highest) || std::fabs(lowest) / step >= 1e15)
        return -1;
    y0 = ScanStartOf(lowest, step);
    if (!std::isfinite(y0) || (highest - y0) / step >= 0.999 * GRAVE_MAX_SCAN_LINES)
        return -1;
    const ScanLines scan(y0, step);
    // A piece hangs at the kept height nearest to its low end, which lies within GEOM_EPS of it: where no
    // line top lies within two GEOM_EPS of the low end, that height enters on the same line as the end.
    std::vector<long long> enters((size_t)m_nIndexNum, -1);
    std::vector<int> unsure;
    for (int p = 0; p < m_nIndexNum; p++) {
        const tagFIGUREINDEX& piece = m_pFigureIndex[p];
        const double v = piece.low.y;
        const long long k = scan.FirstAbove(v);
        if (scan.Unsure(v, k)) {
            unsure.push_back(p);
            continue;
        }
        if (piece.high.y > scan.Top(k))
            enters[(size_t)p] = k;
    }
    if (!unsure.empty()) {
        // The others' heights are found as linking would find them.
        std::vector<double> ends, heights;
        for (const int p : unsure)
            ends.push_back(m_pFigureIndex[p].low.y);
        const long long lines =
            WholeWithin<long long>((highest - y0) / step, WHOLE_TRUNCATE, 0) + 4; // bounded above
        auto forEach = [&](auto&& take) {
            for (const double h : m_PendingHeights)
                take(h);
        };
        if (!UnsureHeights(scan, lines, 4 * (long long)m_nIndexNum + 1024, ends, forEach, heights))
            return -1;
        for (size_t u = 0; u < unsure.size(); u++) {
            const long long k = scan.FirstAbove(heights[u]);
            if (m_pFigureIndex[unsure[u]].high.y > scan.Top(k))
                enters[(size_t)unsure[u]] = k;
        }
    }
    m_CrossRing.SetSize(0);
    m_CrossFigure.SetSize(0);
    return BucketFromEnters(progress, crossings, lineStarts, y0, step, highest, enters, segments);
}

template <class Put>
void CGraveRingArray::CrossPiece(const CDPoint& low, const CDPoint& high, const tagFIGUREINDEX* curve, double y0,
                                 double step, long long first, long long end, Put&& put) const {
    if (!curve) {
        const double lx = low.x, ly = low.y, dx = high.x - lx, dy = high.y - ly;
        long long j = first;
        // Two lines at a time, each lane as the line alone below (the same operations in the same order).
        const __m128d lowX = _mm_set1_pd(lx), lowY = _mm_set1_pd(ly), wide = _mm_set1_pd(dx),
                      tall = _mm_set1_pd(dy), eps = _mm_set1_pd(GEOM_EPS), sign = _mm_set1_pd(-0.0);
        for (; j + 1 < end; j += 2) {
            const __m128d y = _mm_set_pd(y0 + (double)(j + 1) * step, y0 + (double)j * step);
            const __m128d x = _mm_add_pd(lowX, _mm_div_pd(_mm_mul_pd(wide, _mm_sub_pd(y, lowY)), tall));
            const __m128d atLow = _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(lowY, y)), eps);
            const __m128d both = _mm_or_pd(_mm_and_pd(atLow, lowX), _mm_andnot_pd(atLow, x));
            put(j, _mm_cvtsd_f64(both));
            put(j + 1, _mm_cvtsd_f64(_mm_unpackhi_pd(both, both)));
        }
        for (; j < end; j++) {
            const double y = y0 + (double)j * step;
            put(j, std::fabs(ly - y) < GEOM_EPS ? lx : lx + dx * (y - ly) / dy);
        }
        return;
    }
    BezierLineCrossing part;
    bool cut = false;
    for (long long j = first; j < end; j++) {
        const double y = y0 + (double)j * step;
        double x;
        if (std::fabs(low.y - y) < GEOM_EPS) {
            x = low.x;
        } else {
            if (!cut)
                PieceCurve(*curve, part), cut = true;
            // Two lines at once where both go the common way (the same crossings).
            if (j + 1 < end) {
                const double next = y0 + (double)(j + 1) * step;
                double x2;
                if (!(std::fabs(low.y - next) < GEOM_EPS) && part.CrossTwo(y, next, x, x2)) {
                    put(j, x);
                    put(++j, x2);
                    continue;
                }
            }
            x = PieceCurveCrossing(*curve, part, y);
        }
        put(j, x);
    }
}

namespace {

// An array of n plain values from the thread's kept scratch memory (ringcontain::TakeScratch), not
// cleared: a hatch repeated on sets of about the same size writes into the pages of the one before
// instead of having the system clear new ones each time.
template <class T> class ScratchArray {
public:
    explicit ScratchArray(size_t n)
        : m_at(static_cast<T*>(ringcontain::TakeScratch(n * sizeof(T)))), m_n(n) {}
    ~ScratchArray() { Release(); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T* get() const { return m_at; }
    T& operator[](size_t i) const { return m_at[i]; }
    void Release() {
        if (m_at)
            ringcontain::GiveScratch(m_at, m_n * sizeof(T));
        m_at = nullptr;
    }

private:
    T* m_at;
    size_t m_n;
};

// A growing array of plain records in the thread's kept scratch memory that is appended to without a branch
// on what is appended: room for a number of records is made first (Room), then each record is written past
// the end and counted or not (Put).
template <class T> class PlainBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PlainBuffer() = default;
    ~PlainBuffer() {
        if (m_at)
            ringcontain::GiveScratch(m_at, m_room * sizeof(T));
    }
    PlainBuffer(const PlainBuffer&) = delete;
    PlainBuffer& operator=(const PlainBuffer&) = delete;
    void Room(size_t more) {
        if (m_size + more <= m_room)
            return;
        const size_t room = std::max(m_size + more, 2 * m_room);
        T* at = static_cast<T*>(ringcontain::TakeScratch(room * sizeof(T)));
        if (m_size)
            std::memcpy(static_cast<void*>(at), m_at, m_size * sizeof(T));
        if (m_at)
            ringcontain::GiveScratch(m_at, m_room * sizeof(T));
        m_at = at, m_room = room;
    }
    void Put(const T& v, bool keep) {
        m_at[m_size] = v;
        m_size += keep;
    }
    const T* Last() const { return m_size ? m_at + m_size - 1 : nullptr; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_at[i]; }
    const T* begin() const { return m_at; }
    const T* end() const { return m_at + m_size; }
    // Keeps the first n records (n at most the size).
    void resize(size_t n) { m_size = n; }

private:
    T* m_at = nullptr;
    size_t m_size = 0, m_room = 0;
};

} // namespace

void CGraveRingArray::LazyPieces::Restart(int ring) {
    pieces.clear();
    curves.clear();
    flats.clear();
    lowest = highest = 0;
    any = false;
    first = end = ring;
    rings.clear();
    modCount = 0;
}

void CGraveRingArray::LazyPieces::AddCurve(const BYTE* at, int ring, int figure, Band& band) {
    CDPoint points[4];
    std::memcpy(points, at + offsetof(tagFIGURE, pt), sizeof points);
    CurvePart parts[4];
    const int made = CutBezier(points, parts);
    for (int c = 0; c < made; c++) {
        const CurvePart& part = parts[c];
        if (!band.any)
            band.lowest = part.low.y, band.highest = part.high.y, band.any = true;
        band.lowest = std::min(band.lowest, part.low.y);
        band.highest = std::max(band.highest, part.high.y);
        if (curves.empty())
            curves.reserve(pieces.capacity() / 2 + 16);
        curves.push_back(Curve{part.lowPara, part.highPara, ring, figure, pieces.size()});
        pieces.push_back(Line{part.low, part.high});
    }
}

bool CGraveRingArray::LazyPieces::AddRing(const CGraveRingArray& set, int r) {
    const int from = (int)set.m_RingStart[r], n = set.m_FigureNum[r];
    if (n > set.m_FigureArray.GetSizes() - from)
        return false;
    NoteRing(r, from, n);
    Band band = GetBand();
    for (int i = 0; i < n;) {
        int run = 0;
        const BYTE* at = static_cast<const BYTE*>(set.m_FigureArray.GetRunAt(from + i, run));
        run = std::min(run, n - i);
        for (int k = 0; k < run; k++, at += sizeof(tagFIGURE)) {
            // Records a few ahead are asked for (past the run's end the request only goes unused).
            __builtin_prefetch(at + 12 * sizeof(tagFIGURE));
            AddFigure(at, r, i + k, band);
        }
        i += run;
    }
    SetBand(band);
    return true;
}

bool CGraveRingArray::LazyPieces::Matches(const CGraveRingArray& set) const {
    if (first != set.m_nLazyFirst || end != set.m_nLazyEnd || end > set.GetRingNumbers() ||
        modCount != set.m_FigureArray.GetModCount() || rings.size() != (size_t)(end - first))
        return false;
    const DWORD* start = set.m_RingStart.GetData() + first;
    const WORD* count = set.m_FigureNum.GetData() + first;
    bool same = true;
    for (size_t r = 0; r < rings.size(); r++)
        same &= rings[r].start == start[r] && rings[r].count == count[r];
    return same;
}

void CGraveRingArray::DropLazyPieces() {
    delete m_pLazyPieces;
    m_pLazyPieces = nullptr;
}

int CGraveRingArray::ScanLazyRings(CDPointArray& crossings, CDWordArray& lineStarts, double step, double& y0,
                                   Segments* segments) {
    if (m_nLazyEnd > GetRingNumbers())
        return -1;
    // The pieces kept since the rings were added, or else read from the figures now (the tables of this call
    // are laid out anew in the thread's kept scratch memory).
    using Line = LazyPieces::Line;
    using Curve = LazyPieces::Curve;
    std::optional<LazyPieces> readNow;
    LazyPieces* made = m_pLazyPieces;
    if (!made || !made->Matches(*this)) {
        DropLazyPieces();
        made = &readNow.emplace();
        size_t figures = 0;
        for (int r = m_nLazyFirst; r < m_nLazyEnd; r++)
            figures += m_FigureNum[r];
        // Room for a piece per figure (horizontal lines and mark points give none, a Bezier mostly one or two):
        // the scratch stays small beside the output.
        made->Restart(m_nLazyFirst);
        made->pieces.reserve(figures);
        for (int r = m_nLazyFirst; r < m_nLazyEnd; r++)
            if (!made->AddRing(*this, r))
                return -1;
    }
    ringcontain::ScratchVector<Line>& pieces = made->pieces;
    ringcontain::ScratchVector<Curve>& curves = made->curves;
    const ringcontain::ScratchVector<double>& flats = made->flats;
    const double lowest = made->lowest, highest = made->highest;
    const bool any = made->any;
    if (!any || !std::isfinite(lowest) || !std::isfinite(highest) || std::fabs(lowest) / step >= 1e15)
        return -1;
    y0 = ScanStartOf(lowest, step);
    if (!std::isfinite(y0) || (highest - y0) / step >= 0.999 * GRAVE_MAX_SCAN_LINES)
        return -1;
    const ScanLines scan(y0, step);
    const long long count = (long long)pieces.size();
    const long long tableLines =
        WholeWithin<long long>((highest - y0) / step, WHOLE_TRUNCATE, 0) + 4; // bounded above
    if (tableLines > 4 * count + 1024)
        return -1;
    // The lines each piece crosses (as BucketFromEnters finds them from the line it enters on), counted per
    // line as differences. Line numbers lie below tableLines, fewer than GRAVE_MAX_SCAN_LINES: 32 bits hold
    // them, and the table, written and read once per piece, is half as large.
    struct Span {
        int32_t first, end;
    };
    static_assert(GRAVE_MAX_SCAN_LINES + 8 < (double)std::numeric_limits<int32_t>::max());
    // Every piece's span is set in the pass below, so the array is not cleared first.
    ScratchArray<Span> spans((size_t)count);
    ringcontain::ScratchVector<size_t> at((size_t)tableLines + 1, 0);
    // The span of a piece that enters on line k and crosses lines up to end - 1 (the first line whose top
    // lies above its high end).
    auto setSpanTo = [&](size_t p, const Line& piece, long long k, long long end) {
        if (end + 1 > tableLines)
            return false;
        long long first = k;
        while (first < end && piece.low.y > scan.Top(first))
            first++;
        spans[p] = {(int32_t)first, (int32_t)end};
        if (end > first) {
            at[(size_t)first + 1]++;
            at[(size_t)end + 1]--;
        }
        return true;
    };
    auto setSpan = [&](size_t p, const Line& piece, long long k) {
        return setSpanTo(p, piece, k, scan.FirstAbove(piece.high.y, k));
    };
    // The pieces with unsure ends, with their ends (read again in their order, not from the pieces).
    struct Unsure {
        Line piece;
        size_t p;
    };
    PlainBuffer<Unsure> unsure;
    bool inTable = true;
    // The heights that may lie near a line (their distance to the nearest line, found by multiplication,
    // is at most 2 * 72 GEOM_EPS; it is off by far less than that where the step is below 1e4 mm), the
    // only ones that can decide the height of a piece with an unsure end (see UnsureHeights).
    const bool roughly = step < 1e4;
    const double nearLine = 2 * 72 * GEOM_EPS;
    PlainBuffer<double> candidates;
    // (0.5 - |part - 0.5| is the smaller of part and 1 - part, found without a branch.)
    auto nearALine = [&](double h) {
        const double guess = (h - y0) * scan.inverse;
        const double part = guess - std::trunc(guess);
        return !((0.5 - std::fabs(part - 0.5)) * step > nearLine);
    };
    // Where a piece goes and which of its ends are noted is not branched on (which it is follows the
    // drawing, not a pattern): every piece writes its span and its entries, counted where they hold.
    // (Room at once for what text and drawings mostly give: a fifth of the low ends lie within two GEOM_EPS
    // of a line top, a third of the ends near a line.)
    constexpr size_t block = 1024;
    unsure.Room((size_t)count / 4 + block);
    if (roughly)
        candidates.Room((size_t)count / 2 + 2 * block);
    for (size_t from = 0; from < (size_t)count; from += block) {
        const size_t to = std::min((size_t)count, from + block);
        unsure.Room(to - from);
        if (roughly)
            candidates.Room(2 * (to - from));
        for (size_t p = from; p < to; p++) {
            const Line& piece = pieces[p];
            const double v = piece.low.y, h = piece.high.y;
            const long long k = scan.FirstAbove(v);
            // The spans' room about 4 KB ahead is asked for, for writing.
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(spans.get() + p) + 4096),
                               1);
            const bool unsureLow = scan.Unsure(v, k);
            unsure.Put(Unsure{piece, p}, unsureLow);
            // A piece whose low end lies below the top of line k (its first line above) and whose high end
            // lies above it crosses the lines from k up to the first whose top lies above the high end.
            const bool crosses = !unsureLow && h > scan.Top(k);
            const long long end = scan.FirstAbove(h, k);
            const bool fits = end + 1 <= tableLines;
            const bool counted = crosses & fits;
            inTable &= fits | !crosses;
            spans[p] = {(int32_t)(counted ? k : 0), (int32_t)(counted ? end : 0)};
            at[(size_t)(counted ? k : 0) + 1] += counted;
            at[(size_t)(counted ? end : 0) + 1] -= counted;
            if (roughly) {
                const double* last = candidates.Last();
                candidates.Put(v, nearALine(v) && (!last || !ExactlyEqual(*last, v)));
                candidates.Put(h, nearALine(h));
            }
        }
    }
    if (!unsure.empty() && roughly && step > 1024 * GEOM_EPS) {
        // Where no height lies a little below an unsure end, linking keeps the end itself as a height (the
        // last one kept below lies GEOM_EPS or more lower) and hangs the piece there: such ends, mostly
        // points that lie on a scan line, need no more. A height within 2 GEOM_EPS below an end lies,
        // with the end, within 4 GEOM_EPS of the same scan line (the end's distance to a line top is
        // at most 2 GEOM_EPS), so the lowest height near each line (within 16 GEOM_EPS, the product
        // off by far less) tells: it is the end itself exactly when nothing near lies below it.
        const double tight = 16 * GEOM_EPS;
        std::vector<double> lowNear((size_t)tableLines + 1, std::numeric_limits<double>::infinity());
        auto lineNear = [&](double h) -> long long {
            const double guess = (h - y0) * scan.inverse;
            if (!(guess >= 0 && guess < (double)tableLines))
                return -1;
            const long long below = WholeWithin<long long>(guess, WHOLE_TRUNCATE, 0);
            const double part = guess - (double)below;
            if ((0.5 - std::fabs(part - 0.5)) * step > tight)
                return -1;
            return below + (long long)(part >= 0.5);
        };
        auto note = [&](double h) {
            const long long k = lineNear(h);
            if (k >= 0) {
                double& low = lowNear[(size_t)k];
                low = h < low ? h : low;
            }
        };
        for (const double h : candidates)
            note(h);
        for (const double h : flats)
            note(h);
        size_t hard = 0;
        for (const Unsure& u : unsure) {
            const double v = u.piece.low.y;
            const long long k = lineNear(v);
            if (k < 0 || lowNear[(size_t)k] < v) {
                unsure[hard++] = u;
                continue;
            }
            const long long enter = scan.FirstAbove(v);
            if (u.piece.high.y > scan.Top(enter))
                inTable = setSpan(u.p, u.piece, enter) && inTable;
        }
        unsure.resize(hard);
    }
    if (!unsure.empty()) {
        std::vector<double> ends, heights;
        for (const Unsure& u : unsure)
            ends.push_back(u.piece.low.y);
        auto forEach = [&](auto&& take) {
            if (roughly) {
                for (const double h : candidates)
                    take(h);
            } else {
                for (const Line& piece : pieces)
                    take(piece.low.y), take(piece.high.y);
            }
            for (const double h : flats)
                take(h);
        };
        if (!UnsureHeights(scan, tableLines, 4 * count + 1024, ends, forEach, heights))
            return -1;
        for (size_t u = 0; u < unsure.size(); u++) {
            const long long k = scan.FirstAbove(heights[u]);
            if (unsure[u].piece.high.y > scan.Top(k))
                inTable = setSpan(unsure[u].p, unsure[u].piece, k) && inTable;
        }
    }
    if (!inTable)
        return -1;
    for (size_t i = 0; i + 1 < at.size(); i++)
        at[i + 1] += at[i];
    for (size_t i = 0; i + 1 < at.size(); i++)
        at[i + 1] += at[i];
    // The crossings are placed in a buffer of their own, which EmitPlaced sorts and writes line by line
    // into the points they end up in (the segments' or the crossing list's) once the pieces are freed.
    // Where the points take more room than the pieces, the crossings are placed in the second half of
    // the points instead, which then are allocated first: either way the memory in use at once stays
    // at the pieces and the larger of the two.
    CDPointArray& dest = segments ? *segments->out : crossings;
    const INT_PTR base = dest.GetSize();
    const size_t scratch =
        pieces.capacity() * sizeof(Line) + (size_t)count * sizeof(Span) + curves.capacity() * sizeof(Curve);
    const bool packed = sizeof(CDPoint) * at.back() > scratch;
    std::optional<ScratchArray<double>> own;
    double* xs = nullptr;
    if (packed) {
        // Every point up to the new size is written before it is read (EmitPlaced), so it is not cleared.
        PlainArrayRoom<CDPoint, CDPoint>::Reserve(dest, base + (INT_PTR)at.back());
        PlainArrayRoom<CDPoint, CDPoint>::SetWritten(dest, base + (INT_PTR)at.back());
        xs = at.back() ? &dest.GetData()[base].x + at.back() : nullptr;
    } else {
        // Every crossing is written below, so the buffer is not cleared first.
        own.emplace(at.back());
        xs = own->get();
    }
    std::vector<long long> lineOf;
    std::vector<size_t> bounds;
    for (size_t i = 0; i + 1 < at.size(); i++)
        if (at[i + 1] > at[i]) {
            lineOf.push_back((long long)i);
            bounds.push_back(at[i]);
        }
    bounds.push_back(at.back());
    double* place = xs;
    size_t nextCurve = 0;
    for (size_t p = 0; p < (size_t)count; p++) {
        const bool isCurve = nextCurve < curves.size() && curves[nextCurve].piece == p;
        if (isCurve)
            nextCurve++;
        const Span span = spans[p];
        if (span.end <= span.first)
            continue;
        const Line& piece = pieces[p];
        const auto put = [&](long long j, double x) { place[at[(size_t)j]++] = x; };
        if (isCurve) {
            // As BucketFromEnters crosses a Bezier piece.
            const Curve& from = curves[nextCurve - 1];
            tagFIGUREINDEX curve{};
            curve.ring = from.ring;
            curve.figure = from.figure;
            curve.low = piece.low;
            curve.high = piece.high;
            curve.lowPara = from.lowPara;
            curve.highPara = from.highPara;
            curve.word1 = FIG_BEZIER;
            CrossPiece(piece.low, piece.high, &curve, y0, step, span.first, span.end, put);
        } else {
            CrossPiece(piece.low, piece.high, nullptr, y0, step, span.first, span.end, put);
        }
    }
    spans.Release();
    // The pieces are read: their memory goes back before the points are written (the kept ones are made
    // again from the figures should the set be scanned once more).
    if (made == m_pLazyPieces)
        DropLazyPieces();
    else
        readNow.reset();
    m_CrossRing.SetSize(0);
    m_CrossFigure.SetSize(0);
    bool finite = false;
    EmitPlaced(scan, dest, base, xs, !packed, lineOf, bounds, lineStarts, segments ? segments->counts : nullptr,
               segments ? segments->mode : 0, finite);
    if (segments)
        segments->finite = finite;
    return 1;
}

int CGraveRingArray::BucketFromEnters(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts,
                                      double y0, double step, double highest, std::vector<long long>& enters,
                                      Segments* segments) {
    // A piece that enters on line k crosses every line from k on whose top lies within its heights: the
    // lines up to the first whose top passes its high end, less those whose top lies below its low end
    // (only a piece that hangs at a height a little below its low end has any). All tops lie below
    // highest + a step, so the search from a guess stays short.
    const ScanLines scan(y0, step);
    // Then the crossings, piece after piece in the order of the rings, so that each line receives its
    // crossings nearly in order along it: the lines each piece crosses, counted per line, then the
    // crossings placed line by line (all lines lie below highest, so a table of them is bounded; where
    // the lines are far more than the pieces, the crossings are sorted by line instead).
    struct Span {
        long long first, end;
    };
    std::vector<Span> spans((size_t)m_nIndexNum);
    for (int p = 0; p < m_nIndexNum; p++) {
        const long long k = enters[(size_t)p];
        if (k < 0) {
            spans[(size_t)p] = {0, 0};
            continue;
        }
        const tagFIGUREINDEX& piece = m_pFigureIndex[p];
        const long long end = scan.FirstAbove(piece.high.y, k);
        long long first = k;
        while (first < end && piece.low.y > scan.Top(first))
            first++;
        spans[(size_t)p] = {first, end};
    }
    std::vector<long long>().swap(enters);
    // The crossings of one piece in turn.
    auto piecesCrossings = [&](const tagFIGUREINDEX& piece, const Span& span, auto&& put) {
        CrossPiece(piece.low, piece.high, piece.word1 == FIG_BEZIER ? &piece : nullptr, y0, step, span.first,
                   span.end, put);
    };
    const long long tableLines =
        WholeWithin<long long>((highest - y0) / step, WHOLE_TRUNCATE, 0) + 4; // bounded above
    std::vector<double> xs;
    std::vector<long long> lineOf;
    std::vector<size_t> bounds;
    hatch::Progress bar(progress, 2);
    if (tableLines <= 4 * (long long)m_nIndexNum + 1024) {
        std::vector<size_t> at((size_t)tableLines + 1, 0);
        bool inTable = true;
        for (int p = 0; p < m_nIndexNum && inTable; p++) {
            const Span& span = spans[(size_t)p];
            if (span.end <= span.first)
                continue;
            if (span.end + 1 > tableLines) {
                inTable = false;
                break;
            }
            // Counted as differences, summed below.
            at[(size_t)span.first + 1]++;
            at[(size_t)span.end + 1]--;
        }
        if (inTable) {
            for (size_t i = 0; i + 1 < at.size(); i++)
                at[i + 1] += at[i];
            for (size_t i = 0; i + 1 < at.size(); i++)
                at[i + 1] += at[i];
            xs.resize(at.back());
            for (size_t i = 0; i + 1 < at.size(); i++)
                if (at[i + 1] > at[i]) {
                    lineOf.push_back((long long)i);
                    bounds.push_back(at[i]);
                }
            bounds.push_back(xs.size());
            double* place = xs.data();
            for (int p = 0; p < m_nIndexNum; p++) {
                const Span& span = spans[(size_t)p];
                if (span.end <= span.first)
                    continue;
                piecesCrossings(m_pFigureIndex[p], span, [&](long long j, double x) { place[at[(size_t)j]++] = x; });
                bar.Report(p + 1, m_nIndexNum);
            }
        }
    }
    if (bounds.empty()) {
        std::vector<LineCross> found;
        for (int p = 0; p < m_nIndexNum; p++) {
            const Span& span = spans[(size_t)p];
            if (span.end <= span.first)
                continue;
            piecesCrossings(m_pFigureIndex[p], span, [&](long long j, double x) { found.push_back({j, x}); });
            bar.Report(p + 1, m_nIndexNum);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const LineCross& a, const LineCross& b) { return a.line < b.line; });
        xs.resize(found.size());
        for (size_t i = 0; i < found.size(); i++) {
            if (i == 0 || found[i].line != found[i - 1].line) {
                lineOf.push_back(found[i].line);
                bounds.push_back(i);
            }
            xs[i] = found[i].x;
        }
        bounds.push_back(found.size());
    }
    std::vector<Span>().swap(spans);

    EmitLines(ScanLines(y0, step), xs.data(), lineOf, bounds, crossings, lineStarts, segments ? segments->out : nullptr,
              segments ? segments->counts : nullptr, segments ? segments->mode : 0);
    return 1;
}

bool CGraveRingArray::KeepFiniteOutput(CDPointArray& out, INT_PTR first, CWordArray& counts, INT_PTR firstCount) {
    // x - x is 0 for a finite x and NaN otherwise, so the sum is 0 only when every point is finite.
    // Four sums that do not wait on each other; each stays 0 unless a NaN joins it.
    const CDPoint* p = out.GetData();
    double sums[4] = {0, 0, 0, 0};
    INT_PTR i = first;
    for (; i + 1 < out.GetSize(); i += 2) {
        sums[0] += p[i].x - p[i].x, sums[1] += p[i].y - p[i].y;
        sums[2] += p[i + 1].x - p[i + 1].x, sums[3] += p[i + 1].y - p[i + 1].y;
    }
    for (; i < out.GetSize(); i++)
        sums[0] += p[i].x - p[i].x, sums[1] += p[i].y - p[i].y;
    if (IsExactZero((sums[0] + sums[1]) + (sums[2] + sums[3])))
        return true;
    out.SetSize(first);
    counts.SetSize(firstCount);
    return false;
}

bool CGraveRingArray::ScanFromLowest(CWnd* progress, CDPointArray& crossings, CDWordArray& lineStarts,
                                     double step, int& result) {
    LinkPending();
    m_CrossRing.SetSize(0, 1024);
    m_CrossFigure.SetSize(0, 1024);
    if (m_bRefusedRing) {
        result = 0;
        return false;
    }
    if (m_nHeightNum == 0) {
        result = 1;
        return false;
    }
    if (!ScanCrossings(progress, crossings, lineStarts, m_pHeightIndex[0].height, step)) {
        result = 0;
        return false;
    }
    return true;
}

int CGraveRingArray::GetDrawLines(CWnd* progress, CDPointArray& out, CWordArray& counts, double sortSpacing,
                                  double step, int, int mode) {
    if (!StepUsable(step) || m_bRefusedRing)
        return 0;
    CDPointArray crossings;
    CDWordArray lineStarts;
    const INT_PTR first = out.GetSize(), firstCount = counts.GetSize();
    // Without a progress window, the scan writes the segments of mode 0 itself.
    Segments direct{&out, &counts, mode};
    Segments* segments = (mode == 0 || mode == 1) && !progress ? &direct : nullptr;
    // A set filled and hatched once needs no height index.
    double y0 = 0;
    const int unlinked = BucketCrossingsUnlinked(progress, crossings, lineStarts, step, y0, segments);
    if (unlinked == 0)
        return 0;
    if (unlinked < 0) {
        LinkPending();
        if (m_nHeightNum == 0)
            return 1;
        if (std::fabs(m_pHeightIndex[0].height) / step >= 1e15)
            return 0;
        y0 = GetScanStart(step);
        if (!BucketCrossings(progress, crossings, lineStarts, y0, step, segments))
            return 0;
    }
    if (segments) {
        // Unturned points that the scan saw to be finite need no second look.
        if (segments->finite && std::fabs(m_dGraveAngle) <= GEOM_EPS)
            return 1;
        RotateBack(out, first);
        return KeepFiniteOutput(out, first, counts, firstCount) ? 1 : 0;
    }
    const int n = (int)crossings.GetSize();
    out.SetSize(first, n > 0 ? n : 1);
    counts.SetSize(counts.GetSize(), n / 2 + 2);

    if (mode == 0) {
        hatch::Progress bar(progress, 2);
        // The two ends of a segment lie on one scan line, so their distance is the difference of their x
        // (the square root of a square gives back the number).
        const CDPoint* c = crossings.GetData();
        auto wide = [&](int i) { return std::fabs(c[i + 1].x - c[i].x) >= GEOM_EPS; };
        int kept = 0;
        for (int i = 0; i + 1 < n; i += 2)
            if (wide(i))
                kept++;
        out.SetSize(first + 2 * (INT_PTR)kept);
        counts.SetSize(firstCount + kept);
        CDPoint* o = out.GetData() + first;
        WORD* w = counts.GetData() + firstCount;
        for (int i = 0; i + 1 < n; i += 2) {
            if (wide(i)) {
                *o++ = c[i];
                *o++ = c[i + 1];
                *w++ = 2;
            }
            bar.Report(i, n);
        }
    } else if (mode == 1) {
        const int lines = hatch::LineCount(lineStarts);
        for (int k = 0; k < lines; k++) {
            const int s = (int)lineStarts[k], e = (int)lineStarts[k + 1];
            const bool ltr = (k & 1) == 0;
            for (int j = 0; j + 1 < e - s; j += 2) {
                // Left to right: (s, s+1), (s+2, s+3) ...; right to left: (e-1, e-2), (e-3, e-4) ...
                const int a = ltr ? s + j : e - 1 - j, b = ltr ? s + j + 1 : e - 2 - j;
                const CDPoint pa = crossings[a], pb = crossings[b];
                if (GetDistPtToPt(pa, pb) < GEOM_EPS)
                    continue;
                const bool aFirst = ltr ? pa.x < pb.x : pa.x > pb.x;
                out.Add(aFirst ? pa : pb);
                out.Add(aFirst ? pb : pa);
                counts.Add(2);
            }
        }
    } else {
        SortOutputLines(out, counts, crossings, lineStarts, sortSpacing);
    }
    RotateBack(out, first);
    return KeepFiniteOutput(out, first, counts, firstCount) ? 1 : 0;
}

void CGraveRingArray::SortOutputLines(CDPointArray& out, CWordArray& counts, const CDPointArray& c,
                                      const CDWordArray& lineStarts, double spacing, int) {
    const int segs = hatch::SegmentCount(c), lines = hatch::LineCount(lineStarts);
    if (segs < 1 || lines < 1)
        return;
    auto left = [&](int s) { return c[2 * s]; };
    auto right = [&](int s) { return c[2 * s + 1]; };
    auto degenerate = [&](int s) { return !(left(s).x + GEOM_EPS < right(s).x); };
    CArray<BYTE, BYTE> used;
    used.SetSize(segs);

    INT_PTR start = out.GetSize();
    int last = 0, h = 1, cursor = 0, lastLine = 0;
    bool penRight = true, up = true;
    CDPoint ret = right(0);
    used[0] = 1;
    if (!degenerate(0)) {
        out.Add(right(0));
        out.Add(left(0));
        out.Add(right(0));
    }
    for (;;) {
        bool ends = false;
        if (h >= lines) {
            // No line above: turn down once, or end going down.
            if (up)
                up = false, h -= 2;
            else
                ends = true;
        }
        if (!ends && h < 0)
            ends = true;
        if (!ends) {
            int best = -1;
            double bestDist = 0;
            const CDPoint L = left(last), R = right(last);
            const int lineFirst = hatch::LineFirst(lineStarts, h), lineEnd = hatch::LineEnd(lineStarts, h);
            if (lineFirst < lineEnd && std::fabs(c[2 * lineFirst].y - L.y) <= spacing + GEOM_EPS) {
                for (int s = hatch::FirstReaching(c, lineStarts, h, L.x);
                     s < lineEnd && left(s).x <= R.x + GEOM_EPS; s++) {
                    if (used[s])
                        continue;
                    const double d = penRight ? std::fabs(right(s).x - R.x) : std::fabs(left(s).x - L.x);
                    if (best < 0 || d < bestDist)
                        best = s, bestDist = d;
                }
            }
            if (best >= 0 && bestDist <= 2 * spacing) {
                used[best] = 1;
                const CDPoint a = penRight ? right(best) : left(best), b = penRight ? left(best) : right(best);
                out.Add(a);
                out.Add(b);
                ret = a;
                penRight = !penRight;
                last = best;
                lastLine = h;
                h = up ? h + 1 : h - 1;
                continue;
            }
            if (up) {
                up = false;
                h = lastLine - 1;
                continue;
            }
            ends = true;
        }
        // The polyline ends: run back over its last segment, then start the next one.
        if (out.GetSize() > start) {
            if (GetDistPtToPt(out[out.GetSize() - 1], ret) >= GEOM_EPS)
                out.Add(ret);
            hatch::ClosePolyline(out, counts, start);
        }
        start = out.GetSize();
        while (cursor < segs && (used[cursor] || degenerate(cursor)))
            used[cursor++] = 1;
        if (cursor >= segs)
            break;
        last = cursor;
        used[last] = 1;
        out.Add(left(last));
        out.Add(right(last));
        ret = left(last);
        penRight = true;
        up = true;
        lastLine = GetCurrHeightIndex(last, lineStarts);
        h = lastLine + 1;
    }
}
