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
// After the fourth pass the closed rings are the result.
#include "ringarray.h"

#include "figuregeom.h"
#include "geomconst.h"
#include "rectclip.h"
#include "splineintersect.h"

#include <algorithm>
#include <cmath>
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

void CutFigure(const tagFIGURE& f, CDRect& rect, PieceChain& chain, CDPointArray& pairs, CWordArray& ids) {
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

// Closes the pieces of one half-plane pass into rings of dest. The cut edge is the line y = edge
// (horizontal) or x = edge.
void StitchPieces(const CRingArray& pieces, CRingArray& dest, bool horizontal, double edge) {
    const int n = pieces.GetRingNumbers();
    std::vector<EndRecord> recs;
    recs.reserve(END_RECORD_GROW);
    std::vector<int> startRec(n, -1);
    CFigureArray chain(WORK_FIGURE_BLOCK), next(WORK_FIGURE_BLOCK);
    auto onEdge = [&](CDPoint p) { return std::fabs((horizontal ? p.y : p.x) - edge) < GEOM_EPS ? 1 : 0; };
    for (int i = 0; i < n; i++) {
        const int count = pieces.GetRingFigureNumber(i);
        if (count == 0)
            continue;
        CDPoint first = pieces.GetFigure(i, 0).pt[0], last = pieces.GetFigure(i, count - 1).pt[3];
        if (first == last) {
            pieces.GetRing(chain, i);
            dest.AddNewRing(chain);
            continue;
        }
        startRec[i] = (int)recs.size();
        recs.push_back({first, i, 1, -1, onEdge(first), 0});
        recs.push_back({last, i, 0, -1, onEdge(last), 0});
    }
    const int m = (int)recs.size();
    for (int a = 0; a < m; a++) {
        if (recs[a].onEdge || recs[a].partner >= 0)
            continue;
        for (int b = a + 1; b < m; b++) {
            if (!recs[b].onEdge && recs[b].partner < 0 && recs[b].point == recs[a].point) {
                recs[a].partner = b;
                recs[b].partner = a;
                break;
            }
        }
    }
    std::vector<int> along;
    for (int a = 0; a < m; a++)
        if (recs[a].onEdge)
            along.push_back(a);
    std::stable_sort(along.begin(), along.end(), [&](int a, int b) {
        return horizontal ? recs[a].point.x < recs[b].point.x : recs[a].point.y < recs[b].point.y;
    });
    for (size_t k = 0; k + 1 < along.size(); k += 2) {
        recs[along[k]].partner = along[k + 1];
        recs[along[k + 1]].partner = along[k];
    }
    // The edge segment from the chain's end to p; none where they meet already.
    auto bridge = [&](CDPoint p) {
        CDPoint end = chain.GetAt(chain.GetSizes() - 1).pt[3];
        if (end != p)
            chain.Add(Segment(end, p));
    };
    for (int i = 0; i < n; i++) {
        const int s = startRec[i];
        if (s < 0 || recs[s].visited)
            continue;
        pieces.GetRing(chain, i);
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
            pieces.GetRing(next, j);
            if (!recs[cur].start)
                ReverseFigureArray(next);
            if (recs[cur].onEdge)
                bridge(next.GetAt(0).pt[0]);
            for (int k = 0; k < next.GetSizes(); k++)
                chain.Add(next.GetAt(k));
            const int js = startRec[j];
            recs[js].visited = recs[js + 1].visited = 1;
            cur = recs[recs[cur].start ? js + 1 : js].partner;
        }
        dest.AddNewRing(chain);
    }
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
    CDRect bounds = GetOutRect();
    bounds.InflateRect(CUT_MARGIN, CUT_MARGIN);
    const int before = out.GetRingNumbers();
    CRingArray work, pieces;
    work.Add(*this);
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
        pieces.RemoveAll();
        // A side beyond the opposite side of the set leaves nothing of it.
        if (cut.left <= cut.right && cut.top <= cut.bottom)
            work.CutUnCloseRing(pieces, cut);
        work.RemoveAll();
        StitchPieces(pieces, pass == RIGHT ? out : work, pass == TOP || pass == BOTTOM, edge);
    }
    return out.GetRingNumbers() > before ? 1 : 0;
}
