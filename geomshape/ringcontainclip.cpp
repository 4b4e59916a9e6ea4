// Cutting ring sets to a rectangle.
//
// Open contours (CutUnCloseRing) are cut figure by figure: segments by the segment clip, ellipses and
// elliptic arcs into the arcs inside the rectangle, Beziers into the parts inside it. The kept pieces are
// chained as long as each one starts where the one before it ended; a gap, or the start of the next ring,
// ends the chain, which becomes one open ring of the result.
//
// Closed contours (CutCloseRing) are cut by one edge of the rectangle at a time, top, left, bottom, right,
// each pass a half-plane: the cut rectangle is the set's bounds grown by CUT_MARGIN with only that one
// side replaced by the rectangle's. A pass cuts the working set as open contours and closes the pieces
// again:
//   1. A piece that ends where it starts never reached the edge and is kept whole.
//   2. Every other piece gives two end records, start and end, each flagged when it lies on the edge.
//   3. Records off the edge meet their partner at the same point: these are the places where a ring's
//      own start split it into two pieces. Records on the edge are sorted along it and paired first with
//      second, third with fourth: by the even-odd rule the stretches between them lie inside the
//      contours.
//   4. Stitching walks from each unvisited piece through the partners, appending the next piece (turned
//      round when it is entered at its end) and a segment along the edge wherever the walk crosses from
//      one edge record to its partner, until it comes back to its own start.
// After the fourth pass the closed rings are the result. The passes keep their pieces and rings in plain
// vectors, a ring that a pass leaves closed is handed on where it lies, and the rings reach the result's
// AddNewRing only at the end.
#include "ringarray.h"

#include "figuregeom.h"
#include "geomconst.h"
#include "realequal.h"
#include "rectclip.h"
#include "splineintersect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The bounds of the set are grown by this much (mm) before one side is replaced, so that no piece ends on
// the other three sides.
constexpr double CUT_MARGIN = 2;
// Grow size of the end-point list of one pass.
constexpr int END_RECORD_GROW = 128;
// Block size of working figure arrays (bytes): a ring rarely needs more than one block.
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

tagFIGURE Segment(CDPoint a, CDPoint b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[3] = b;
    return f;
}

tagFIGURE ArcPiece(const tagFIGURE& f, CDPoint start, CDPoint end, int flag) {
    tagFIGURE arc = f;
    arc.type = FIG_EARC;
    arc.pt[0] = start;
    arc.pt[3] = end;
    arc.flag = flag;
    return arc;
}

// Collects the kept pieces of one ring into chains of touching pieces.
class PieceChain {
public:
    explicit PieceChain(CRingArray& out) : m_out(out), m_chain(WORK_FIGURE_BLOCK) {}

    void Keep(const tagFIGURE& f) {
        CDPoint start = f.pt[0];
        if (m_chain.GetSizes() > 0 && start != m_end)
            Flush();
        m_chain.Add(f);
        m_end = f.pt[3];
        m_kept = true;
    }
    void Flush() {
        if (m_chain.GetSizes() > 0) {
            m_out.AddNewRing(m_chain);
            m_chain.RemoveAll();
        }
    }
    bool Kept() const { return m_kept; }

private:
    CRingArray& m_out;
    CFigureArray m_chain;
    CDPoint m_end;
    bool m_kept = false;
};

// Rings of figures in one vector, ring after ring, and rings held where they lie elsewhere: the working
// sets of a closed cut, which copies figures several times over and so keeps them in plain memory.
struct FlatRings {
    struct Entry {
        const tagFIGURE* held; // the ring's figures when they lie elsewhere, else null
        size_t start;          // else the index of its first figure in figs
        int count;
    };
    std::vector<tagFIGURE> figs;
    std::vector<Entry> rings;

    void Clear() {
        figs.clear();
        rings.clear();
    }
    int Rings() const { return (int)rings.size(); }
    int Count(int i) const { return rings[i].count; }
    const tagFIGURE* Ring(int i) const { return rings[i].held ? rings[i].held : figs.data() + rings[i].start; }
    // Makes the figures appended from first on one ring; as AddNewRing does, an empty ring or one longer
    // than RING_MAX_FIGURES is not kept.
    void EndRing(size_t first) {
        const size_t n = figs.size() - first;
        if (n == 0)
            return;
        if (n > (size_t)RING_MAX_FIGURES) {
            figs.resize(first);
            return;
        }
        rings.push_back({nullptr, first, (int)n});
    }
    // A ring of count (1 .. RING_MAX_FIGURES) figures that stay where they are.
    void Hold(const tagFIGURE* f, int count) { rings.push_back({f, 0, count}); }
};

// A ring of a working set: count figures one after the other.
struct RingView {
    const tagFIGURE* figs;
    int count;
};

// PieceChain writing into a FlatRings.
class FlatChain {
public:
    explicit FlatChain(FlatRings& out) : m_out(out), m_first(out.figs.size()) {}

    void Keep(const tagFIGURE& f) {
        CDPoint start = f.pt[0];
        if (m_out.figs.size() > m_first && start != m_end)
            Flush();
        m_out.figs.push_back(f);
        m_end = f.pt[3];
    }
    void Flush() {
        m_out.EndRing(m_first);
        m_first = m_out.figs.size();
    }

private:
    FlatRings& m_out;
    size_t m_first;
    CDPoint m_end;
};

template <class Chain>
void CutFigure(const tagFIGURE& f, CDRect& rect, Chain& chain, CDPointArray& pairs, CWordArray& ids) {
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        if (GetLineClip(rect, p0, p3))
            chain.Keep(Segment(p0, p3));
        break;
    }
    case FIG_ELLIPSE: {
        CDPoint c;
        double a, b, angle;
        GetEllipseParas(f, c, a, b, angle);
        int n = GetClipEllipse(pairs, rect, c, a, b, angle);
        if (n == 0)
            chain.Keep(f);
        for (int k = 0; 2 * k + 1 < n; k++)
            chain.Keep(ArcPiece(f, pairs[2 * k], pairs[2 * k + 1], 1));
        break;
    }
    case FIG_EARC: {
        CDPoint c;
        double a, b, angle;
        GetEllipseParas(f, c, a, b, angle);
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        CDPoint start = f.flag ? p0 : p3, end = f.flag ? p3 : p0;
        int n = GetClipEllipseArc(pairs, rect, c, a, b, angle, start, end);
        if (n == 0)
            chain.Keep(f);
        if (n <= 0)
            break;
        const int count = n / 2;
        for (int i = 0; i < count; i++) {
            // A clockwise arc runs the counter-clockwise pairs backwards.
            int k = f.flag ? i : count - 1 - i;
            CDPoint s = pairs[2 * k], e = pairs[2 * k + 1];
            chain.Keep(f.flag ? ArcPiece(f, s, e, f.flag) : ArcPiece(f, e, s, f.flag));
        }
        break;
    }
    case FIG_BEZIER: {
        CDPoint four[4] = {f.pt[0], f.pt[1], f.pt[2], f.pt[3]};
        int n = GetClipSplineCut(rect, four, pairs, ids);
        if (n == 0) {
            chain.Keep(f);
            break;
        }
        // Runs of equal part number, 3m + 1 points each, give m Beziers.
        const int total = (int)pairs.GetSize();
        for (int run = 0; run < total;) {
            int next = run + 1;
            while (next < total && ids[next] == ids[run])
                next++;
            for (int k = run; k + 3 < next; k += 3) {
                tagFIGURE piece = f;
                for (int j = 0; j < 4; j++)
                    piece.pt[j] = pairs[k + j];
                chain.Keep(piece);
            }
            run = next;
        }
        break;
    }
    default:
        break;
    }
}

// One end of an open piece of a cutting pass.
struct EndRecord {
    CDPoint point;
    int piece;   // index of the piece in the piece set
    int start;   // 1 for the piece's start, 0 for its end
    int partner; // index of the partner record, -1 for none
    int onEdge;  // 1 when the point lies within GEOM_EPS of the cut edge
    int visited; // the piece has been stitched
};

// Cuts the rings of in as CutUnCloseRing cuts a set (each ring a chain of pieces that touch) into pieces.
// With hold, a ring of segments that the rectangle leaves as it is (each segment within it, already in the
// form Segment gives, and each starting where the one before ends) becomes one piece held where it lies.
void CutRings(const std::vector<RingView>& in, FlatRings& pieces, CDRect& rect, bool hold, CDPointArray& pairs,
              CWordArray& ids) {
    FlatChain chain(pieces);
    // A point beyond no side of the rectangle: a segment between two such points is kept as it is (the
    // tests are those of GetLineClip, which then moves neither end).
    const double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    auto within = [&](const CDPoint& p) {
        return !(p.x - left < -GEOM_EPS) && !(p.y - top < -GEOM_EPS) && !(p.x - right > GEOM_EPS) &&
               !(p.y - bottom > GEOM_EPS);
    };
    auto unchanged = [&](const tagFIGURE* f, int n) {
        for (int k = 0; k < n; k++) {
            if (f[k].type != FIG_LINE)
                return false;
            const CDPoint p0 = f[k].pt[0], p3 = f[k].pt[3];
            if (!within(p0) || !within(p3) || (k > 0 && p0 != CDPoint(f[k - 1].pt[3])))
                return false;
            // The form Segment gives: points 1 and 2 all zero bits, flag 0.
            std::uint64_t middle[4];
            std::memcpy(middle, &f[k].pt[1], sizeof middle);
            if ((middle[0] | middle[1] | middle[2] | middle[3]) != 0 || f[k].flag != 0)
                return false;
        }
        return true;
    };
    for (const RingView& ring : in) {
        chain.Flush();
        const tagFIGURE* f = ring.figs;
        const int n = ring.count;
        if (hold && unchanged(f, n)) {
            pieces.Hold(f, n);
            continue;
        }
        for (int k = 0; k < n; k++) {
            if (f[k].type == FIG_LINE) {
                CDPoint p0 = f[k].pt[0], p3 = f[k].pt[3];
                if ((within(p0) && within(p3)) || GetLineClip(rect, p0, p3))
                    chain.Keep(Segment(p0, p3));
            } else {
                CutFigure(f[k], rect, chain, pairs, ids);
            }
        }
    }
    chain.Flush();
}

// Pairs the end records off the edge (off lists them in record order): each takes the first later record
// at the same point that is still free. Sorted by x, the records at the same point as one lie next to it
// (records whose x is not a number, which meet no point, go last).
void PairOffEdge(std::vector<EndRecord>& recs, std::vector<int>& off) {
    std::vector<int> byX(off);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) {
        const double xa = recs[a].point.x, xb = recs[b].point.x;
        const bool na = std::isnan(xa), nb = std::isnan(xb);
        if (na || nb)
            return na != nb ? nb : a < b;
        return xa < xb || (ExactlyEqual(xa, xb) && a < b);
    });
    std::vector<int> where(recs.size());
    for (size_t k = 0; k < byX.size(); k++)
        where[byX[k]] = (int)k;
    const int count = (int)byX.size();
    for (int a : off) {
        if (recs[a].partner >= 0)
            continue;
        const CDPoint p = recs[a].point;
        int best = -1;
        auto look = [&](int k) {
            const int b = byX[k];
            if (b > a && (best < 0 || b < best) && recs[b].partner < 0 && recs[b].point == p)
                best = b;
        };
        for (int k = where[a] + 1; k < count && recs[byX[k]].point.x - p.x < GEOM_EPS; k++)
            look(k);
        for (int k = where[a] - 1; k >= 0 && p.x - recs[byX[k]].point.x < GEOM_EPS; k--)
            look(k);
        if (best >= 0) {
            recs[a].partner = best;
            recs[best].partner = a;
        }
    }
}

// Closes the pieces of one half-plane pass into the rings of dest: first the pieces that are closed
// already (where they lie in pieces), then the chains stitched from the others (kept in chains). The cut
// edge is the line y = edge (horizontal) or x = edge.
void StitchPieces(const FlatRings& pieces, std::vector<RingView>& dest, FlatRings& chains, bool horizontal,
                  double edge) {
    const int n = pieces.Rings();
    std::vector<EndRecord> recs;
    recs.reserve(END_RECORD_GROW);
    std::vector<int> startRec(n, -1);
    std::vector<tagFIGURE> next;
    auto onEdge = [&](CDPoint p) { return std::fabs((horizontal ? p.y : p.x) - edge) < GEOM_EPS ? 1 : 0; };
    auto append = [&](const tagFIGURE* f, int count) { chains.figs.insert(chains.figs.end(), f, f + count); };
    for (int i = 0; i < n; i++) {
        const int count = pieces.Count(i);
        const tagFIGURE* f = pieces.Ring(i);
        CDPoint first = f[0].pt[0], last = f[count - 1].pt[3];
        if (first == last) {
            dest.push_back({f, count});
            continue;
        }
        startRec[i] = (int)recs.size();
        recs.push_back({first, i, 1, -1, onEdge(first), 0});
        recs.push_back({last, i, 0, -1, onEdge(last), 0});
    }
    const int m = (int)recs.size();
    std::vector<int> off, along;
    for (int a = 0; a < m; a++)
        (recs[a].onEdge ? along : off).push_back(a);
    PairOffEdge(recs, off);
    std::stable_sort(along.begin(), along.end(), [&](int a, int b) {
        return horizontal ? recs[a].point.x < recs[b].point.x : recs[a].point.y < recs[b].point.y;
    });
    for (size_t k = 0; k + 1 < along.size(); k += 2) {
        recs[along[k]].partner = along[k + 1];
        recs[along[k + 1]].partner = along[k];
    }
    // The edge segment from the chain's end to p; none where they meet already.
    auto bridge = [&](CDPoint p) {
        CDPoint end = chains.figs.back().pt[3];
        if (end != p)
            chains.figs.push_back(Segment(end, p));
    };
    for (int i = 0; i < n; i++) {
        const int s = startRec[i];
        if (s < 0 || recs[s].visited)
            continue;
        const size_t at = chains.figs.size();
        append(pieces.Ring(i), pieces.Count(i));
        recs[s].visited = recs[s + 1].visited = 1;
        int cur = recs[s + 1].partner;
        while (cur >= 0) {
            if (cur == s) {
                if (recs[s].onEdge)
                    bridge(recs[s].point);
                break;
            }
            if (recs[cur].visited)
                break;
            const int j = recs[cur].piece;
            const tagFIGURE* f = pieces.Ring(j);
            const int count = pieces.Count(j);
            if (recs[cur].start) {
                if (recs[cur].onEdge)
                    bridge(f[0].pt[0]);
                append(f, count);
            } else {
                next.assign(f, f + count);
                std::reverse(next.begin(), next.end());
                for (tagFIGURE& g : next)
                    ReverseFig(g);
                if (recs[cur].onEdge)
                    bridge(next[0].pt[0]);
                append(next.data(), count);
            }
            const int js = startRec[j];
            recs[js].visited = recs[js + 1].visited = 1;
            cur = recs[recs[cur].start ? js + 1 : js].partner;
        }
        chains.EndRing(at);
    }
    for (int r = 0; r < chains.Rings(); r++)
        dest.push_back({chains.Ring(r), chains.Count(r)});
}

} // namespace

int CRingArray::CutUnCloseRing(CRingArray& out, CDRect& rect) const {
    PieceChain chain(out);
    CDPointArray pairs;
    CWordArray ids;
    for (int ring = 0; ring < GetRingNumbers(); ring++) {
        chain.Flush();
        const int n = GetRingFigureNumber(ring);
        for (int k = 0; k < n; k++)
            CutFigure(GetFigure(ring, k), rect, chain, pairs, ids);
    }
    chain.Flush();
    return chain.Kept() ? 1 : 0;
}

int CRingArray::CutCloseRing(CRingArray& out, CDRect& rect) {
    rect.NormalizeRect();
    if (GetRingNumbers() == 0)
        return 0;
    // The rings as views of the figure array where a ring lies in one block of it, else of a copy; the
    // bounds of the figures as GetOutRect gives them, found on the way.
    size_t spilled = 0;
    for (int ring = 0; ring < GetRingNumbers(); ring++) {
        const int n = m_FigureNum[ring];
        int run;
        if (n > 0 && (m_FigureArray.GetRunAt((int)m_RingStart[ring], run), run < n))
            spilled += n;
    }
    std::vector<tagFIGURE> spill;
    spill.reserve(spilled);
    std::vector<RingView> work;
    work.reserve(GetRingNumbers());
    CDRect bounds;
    bool any = false;
    for (int ring = 0; ring < GetRingNumbers(); ring++) {
        const int n = m_FigureNum[ring];
        if (n == 0)
            continue;
        int run;
        const tagFIGURE* f = static_cast<const tagFIGURE*>(m_FigureArray.GetRunAt((int)m_RingStart[ring], run));
        if (run < n) {
            const size_t at = spill.size();
            for (int i = (int)m_RingStart[ring], left = n; left > 0;) {
                const tagFIGURE* part = static_cast<const tagFIGURE*>(m_FigureArray.GetRunAt(i, run));
                run = std::min(run, left);
                spill.insert(spill.end(), part, part + run);
                i += run, left -= run;
            }
            f = spill.data() + at;
        }
        work.push_back({f, n});
        for (int i = 0; i < n; i++) {
            CDRect r;
            const CDPoint p0 = f[i].pt[0], p3 = f[i].pt[3];
            if (f[i].type == FIG_LINE && std::fabs(p0.x - p3.x) >= GEOM_EPS && std::fabs(p0.y - p3.y) >= GEOM_EPS)
                r.SetRect(std::min(p0.x, p3.x), std::min(p0.y, p3.y), std::max(p0.x, p3.x), std::max(p0.y, p3.y));
            else
                r = ::GetOutRect(f[i]);
            if (any)
                bounds.SetRect(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                               std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom));
            else
                bounds = r;
            any = true;
        }
    }
    bounds.InflateRect(CUT_MARGIN, CUT_MARGIN);
    const int before = out.GetRingNumbers();
    // Pass p cuts the rings of work into pieces[p] and stitches them into work again, the rings it makes
    // lying in chains[p]. After the first pass, which puts every segment into the form Segment gives, a
    // ring that a pass leaves as it is stays where it lies; so all buffers are kept to the end.
    FlatRings pieces[4], chains[4];
    const size_t figures = (size_t)m_FigureArray.GetSizes();
    pieces[0].figs.reserve(figures + figures / 4);
    std::vector<RingView> next;
    CDPointArray pairs;
    CWordArray ids;
    enum { TOP, LEFT, BOTTOM, RIGHT };
    for (int pass = TOP; pass <= RIGHT; pass++) {
        CDRect cut = bounds;
        double edge = 0;
        switch (pass) {
        case TOP:
            cut.top = edge = rect.top;
            break;
        case LEFT:
            cut.left = edge = rect.left;
            break;
        case BOTTOM:
            cut.bottom = edge = rect.bottom;
            break;
        default:
            cut.right = edge = rect.right;
            break;
        }
        // A side beyond the opposite side of the set leaves nothing of it.
        if (cut.left <= cut.right && cut.top <= cut.bottom)
            CutRings(work, pieces[pass], cut, pass != TOP, pairs, ids);
        next.clear();
        StitchPieces(pieces[pass], next, chains[pass], pass == TOP || pass == BOTTOM, edge);
        work.swap(next);
    }
    CFigureArray ring(WORK_FIGURE_BLOCK);
    for (const RingView& r : work) {
        ring.RemoveAll();
        ring.AddRun(r.figs, r.count);
        out.AddNewRing(ring);
    }
    return out.GetRingNumbers() > before ? 1 : 0;
}
