// The containment test of figures in ring sets, as the outermost-ring extraction and the nesting of rings
// run it many times over one set.
//
// A test needs three things of the set: its bounding rectangle, the same rectangle in the frame turned a
// quarter turn (for figures that run nearly level), and the crossings of a scan line with its figures.
// The whole set answers them by walking every figure (CRingArray::IsfigInIt); one ring of a set answers
// them for that ring alone, read in place; and a growing set keeps every ring's reach on the scan axis in
// bands, so that a scan line walks only the rings that can reach it. The answers are the same in all
// three forms: crossings are counted, not ordered, and a figure that cannot reach the line gives none.
#pragma once

#include "ringarray.h"

#include <vector>

namespace ringcontain {

// Reads figure index of the set's figure array where it lies, without copying the record.
inline const tagFIGURE& FigureAt(const CRingArray& set, int index) {
    return *static_cast<const tagFIGURE*>(set.m_FigureArray.CStructCollect::GetAt(index));
}

// Calls fn with every figure of the ring in order, read in place block run by block run; stops and returns
// false as soon as fn returns false.
template <class F> inline bool WalkRing(const CRingArray& set, int ring, F fn) {
    int i = (int)set.m_RingStart[ring], left = set.m_FigureNum[ring];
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

// The figure turned a quarter turn counter-clockwise ((x, y) becomes (-y, x), exactly).
tagFIGURE QuarterTurned(const tagFIGURE& f);

// The union of the exact rectangles of the figures as CRingArray::GetOutRect folds it, one figure at a
// time and in order; turned folds the rectangles of the quarter-turned figures.
class RectFold {
public:
    void Add(const tagFIGURE& f, bool turned);
    void AddRing(const CRingArray& set, int ring, bool turned);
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

// The figure test of CRingArray::IsfigInIt on any form of set.
int FigureTest(ContainSet& set, const tagFIGURE& figure);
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

// Ids kept in equal bands of one axis; an id lies in every band that its interval touches. Values beyond
// the first or last band fall into it, so an interval that holds a value always shares a band with it.
class BandIndex {
public:
    // Bands of about width `band` over lo .. hi, at most maxBands of them (one when the span or the width
    // is not a positive number).
    void Init(double lo, double hi, double band, int maxBands);
    // lo <= hi, both finite.
    void Insert(int id, double lo, double hi);
    const std::vector<int>& At(double v) const { return m_bands[Slot(v)]; }

private:
    int Slot(double v) const;
    double m_lo = 0, m_scale = 0;
    int m_count = 1;
    std::vector<std::vector<int>> m_bands = std::vector<std::vector<int>>(1);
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

// A set that only grows by whole rings (the output of the outermost-ring extraction), with its rings'
// reach kept in bands of both axes. Add each ring after the set received it.
class GrowingSet : public ContainSet {
public:
    // lo, hi: the span the rings are expected in on each axis; band: a typical ring height; maxBands.
    GrowingSet(const CRingArray& set, const CDRect& span, double band, int maxBands);
    void AddRing(int ring);
    CDRect Bounds(bool turned) override;
    bool Count(CDPoint point, double tol, bool turned, int& right, int& left) override;

private:
    const CRingArray& m_set;
    std::vector<RingReach> m_reach;
    std::vector<int> m_always;
    BandIndex m_yBands, m_xBands;
    RectFold m_bounds, m_turnedBounds;
    // Rings folded into the turned bounds so far; they are folded when first asked for.
    int m_turnedUpTo = 0;
};

} // namespace ringcontain
