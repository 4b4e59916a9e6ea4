// Linking hatch segments into continuous tool paths (machine-tool sweeps).
//
// Blocks. Segments are taken in index order (lowest line, then left to right); each unused one starts a
// block that grows upwards while the next line holds exactly one segment overlapping the current one,
// that segment overlaps exactly one segment of the current line, its two ends lie on the same two rings
// as the block's first segment, and it is not used. Every segment belongs to exactly one block.
//
// Chains. The first unvisited block starts a chain, entered at its first segment from the left. From the
// current block, the next one is the unvisited block with a corner on the chain's ring nearest (along the
// contour, the shorter way round) to an exit of the current block's far segment. When none is left on
// that ring, a detour is sought: the unvisited block with the shortest contour distance from one of its
// corners to a corner of a block of the chain since the last detour; the path leaves that block there,
// runs the detour chain and comes back. Contour positions are measured once per block corner on this set,
// which holds the rings in the hatch frame under the ring and figure numbers of the crossings.
//
// Paths. Within a block the path zigzags from line to line; each line change follows the contour between
// the two crossings on the pen's side, or takes the corner move when the contour way is not shorter.
// When the entry and exit sides need it, the narrowest segment is run once more. Between blocks the path
// follows the common ring when that way is not longer than linkLength; otherwise, or between different
// rings, the polyline ends and the tool lifts. Polylines longer than GRAVE_MAX_POLYLINE points are cut.
#include "graveringarray.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "hatchinternal.h"
#include "pointdist.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Crossing index of a block's corner.
int CornerCross(const tagCONTHATCHLINE& b, int corner) {
    // Corners 0 and 1 are the left and right ends of the first segment, 2 and 3 those of the last,
    // so bit 0 gives the side and corner < 2 the segment. Corner 3 of a block with lastSeg 7 gives
    // crossing 15. Other methods test corners with these two rules directly.
    const int seg = corner < 2 ? b.firstSeg : b.lastSeg;
    return 2 * seg + (corner & 1);
}

// Distance on a closed ring, the shorter way round. Both positions must be measured on the same
// ring and lie within its length: 10 and 90 on a ring of 100 are 20 apart, not 80.
double ContourDist(double p, double q, double length) {
    const double d = std::fabs(p - q);
    return length - d < d ? length - d : d;
}

// Mode of a connection along the contour between blocks: no corner move, limited by linkLength.
constexpr int LINK_MODE_CONTOUR = 2;
// Flattening tolerance of contour connections (mm).
constexpr double LINK_FLATTEN_STEP = 0.005;

} // namespace

// Drops a point that coincides with the one before it in the same polyline. The test against
// m_nPathStart keeps the first point of a new polyline even when it equals the last point of the
// previous one, so whoever starts a polyline must set that mark first.
void CGraveRingArray::AppendNew(CDPointArray& out, const CDPoint& p) const {
    const INT_PTR n = out.GetSize();
    if (n > m_nPathStart && GetDistPtToPt(out[n - 1], p) < GEOM_EPS)
        return;
    out.Add(p);
}

int CGraveRingArray::GetContinueDrawLines(CDPointArray& out, CWordArray& counts, double, double step, int, int,
                                          double linkLength) {
    // A NaN, infinite, zero or negative step gives no scan lines to work with, so nothing is
    // appended.
    if (!std::isfinite(step) || step <= 0)
        return 0;
    CDPointArray crossings;
    CDWordArray lineStarts;
    int result;
    if (!ScanFromLowest(nullptr, crossings, lineStarts, step, result))
        return result;
    // The caller's arrays may already hold earlier output. These two marks tell the steps below
    // where the part of this call begins.
    const INT_PTR first = out.GetSize(), firstCount = counts.GetSize();
    GetContinueOutputLines(out, counts, crossings, lineStarts, step, linkLength);
    RotateBack(out, first);
    return KeepFiniteOutput(out, first, counts, firstCount) ? 1 : 0;
}

void CGraveRingArray::GetContinueOutputLines(CDPointArray& out, CWordArray& counts, const CDPointArray& crossings,
                                             const CDWordArray& lineStarts, double step, double linkLength) {
    BlockArray blocks;
    // The blocks come without links; the chaining below fills in next, inserted and the entry
    // sides, and GetLastPath reads them.
    GetContinueBlock(nullptr, blocks, crossings, lineStarts, step);
    const int nb = (int)blocks.GetSize();
    if (nb == 0)
        return;
    CArray<double, double> lengths;
    SetInitLength(lengths);
    const int rings = GetRingNumbers();
    // Sized at least 1 so that data() points to storage even without rings.
    std::vector<double> ringLength(rings > 0 ? rings : 1, 0.0);
    for (int r = 0; r < rings; r++) {
        const int n = GetRingFigureNumber(r);
        // The lengths run up along each ring, so the entry of a ring's last figure is the length
        // of the whole ring.
        if (n > 0)
            ringLength[r] = lengths[(INT_PTR)m_RingStart[r] + n - 1];
    }
    std::vector<tagBLOCKDIST> dist(nb);
    for (int b = 0; b < nb; b++)
        for (int k = 0; k < 4; k++) {
            const int x = CornerCross(blocks[b], k);
            dist[b].pos[k] = GetDistToStart(lengths, m_CrossRing[x], m_CrossFigure[x], crossings[x]);
        }
    // Each pass marks at least its first block as visited, so the loop ends. The chain has to be
    // linked completely before it is output, because a block's path depends on where the next
    // block or a detour leaves it.
    for (;;) {
        const int first = SetContinueBlockStatus(blocks, dist.data(), ringLength.data());
        if (first < 0)
            break;
        GetLastPath(first, out, counts, blocks, crossings, lineStarts, lengths, ringLength.data(), linkLength);
    }
}

// ---- Blocks ----

int CGraveRingArray::GetCurrHeightIndex(int segment, const CDWordArray& lineStarts) {
    const int n = (int)lineStarts.GetSize();
    if (n < 2)
        return 0;
    const DWORD* s = lineStarts.GetData();
    const DWORD key = (DWORD)(2 * segment + 1);
    const int k = (int)(std::upper_bound(s, s + n - 1, key) - s) - 1;
    return k < 0 ? 0 : k;
}

// Compares the x ranges only, with the ends of each in either order; y is ignored. Ranges that
// merely touch, or miss each other by up to GEOM_EPS, count as overlapping.
int CGraveRingArray::IsHorzLineComm(const CDPoint& a1, const CDPoint& a2, const CDPoint& b1, const CDPoint& b2) {
    const double amin = std::min(a1.x, a2.x), amax = std::max(a1.x, a2.x);
    const double bmin = std::min(b1.x, b2.x), bmax = std::max(b1.x, b2.x);
    return amax >= bmin - GEOM_EPS && amin <= bmax + GEOM_EPS ? 1 : 0;
}

namespace {

// Number of segments of line k overlapping segment s (counted up to 2); the first one in first.
int CountOverlaps(const CDPointArray& c, const CDWordArray& ls, int k, int s, int& first) {
    const CDPoint L = c[2 * s], R = c[2 * s + 1];
    const int end = hatch::LineEnd(ls, k);
    int count = 0;
    first = -1;
    // Counting stops at 2 because the callers only need to know whether there is exactly one. The
    // segments are ordered, so the first one starting right of R ends the search.
    for (int t = hatch::FirstReaching(c, ls, k, L.x); t < end && count < 2; t++) {
        if (c[2 * t].x > R.x + GEOM_EPS)
            break;
        if (count++ == 0)
            first = t;
    }
    return count;
}

} // namespace

void CGraveRingArray::GetContinueBlock(CWnd* progress, BlockArray& blocks, const CDPointArray& crossings,
                                       const CDWordArray& lineStarts, double step) {
    blocks.SetSize(0, 10240);
    const int segs = hatch::SegmentCount(crossings);
    std::vector<int> used(segs > 0 ? segs : 1, 0);
    hatch::Progress bar(progress, 1);
    for (int s = 0; s < segs; s++) {
        if (used[s])
            continue;
        // The index is reported before the segment is handled, so the percent stays below 100
        // here: segment 199 of 200 gives 99.
        bar.Report(s, segs);
        // Set before the block grows; the inner overload flags the further segments it takes, and
        // this loop then skips them.
        used[s] = 1;
        tagCONTHATCHLINE b{};
        b.firstSeg = s;
        b.firstLine = GetCurrHeightIndex(s, lineStarts);
        b.lastSeg = GetContinueBlock(b.narrowSeg, s, b.firstLine, used.data(), crossings, lineStarts, step);
        b.lastLine = GetCurrHeightIndex(b.lastSeg, lineStarts);
        // The value -1 means no link. Index 0 is a valid block, so the zeroes from the
        // initialisation would not do for these fields.
        b.next = b.inserted = -1;
        b.nearChain = -1;
        blocks.Add(b);
    }
}

int CGraveRingArray::GetContinueBlock(int& narrowest, int segment, int line, int* used, const CDPointArray& c,
                                      const CDWordArray& ls, double step) {
    int S = segment;
    narrowest = segment;
    double narrow = std::fabs(c[2 * S + 1].x - c[2 * S].x);
    const WORD ringL = m_CrossRing[2 * S], ringR = m_CrossRing[2 * S + 1];
    const int lines = hatch::LineCount(ls);
    for (int k = line + 1; k < lines; k++) {
        // Growth only spans neighbouring scan lines: a gap in y larger than one step ends the
        // block, since a line change across it would leave out a line.
        if (c[(INT_PTR)ls[k]].y - c[2 * S].y > step + GEOM_EPS)
            break;
        int T, back;
        // More than one overlap means the area splits above S, none means it ends there. Either
        // way the block stops at S.
        if (CountOverlaps(c, ls, k, S, T) != 1)
            break;
        // The same test seen from T catches two branches that merge: T may be the only one above S
        // and still lie above a second segment. Only the count matters; back is not used further.
        if (CountOverlaps(c, ls, k - 1, T, back) != 1)
            break;
        // Equal rings on both sides are what lets WalkBlock pass a single ring number for a line
        // change, and lets any segment of the block stand for the rings of all.
        if (m_CrossRing[2 * T] != ringL || m_CrossRing[2 * T + 1] != ringR || used[T])
            break;
        used[T] = 1;
        S = T;
        const double w = std::fabs(c[2 * S + 1].x - c[2 * S].x);
        // The strict comparison keeps the lowest of equally narrow segments. WalkBlock repeats
        // this one when it must change sides, which costs the least extra travel.
        if (w < narrow)
            narrow = w, narrowest = S;
    }
    return S;
}

int CGraveRingArray::GetNextLine(int segment, int line, CDPoint& left, CDPoint& right, const CDPointArray& c,
                                 const CDWordArray& ls) const {
    // Finds the first segment of the given line that overlaps the current one, or returns -1.
    // Inside a block the overlap is unique in both directions, so this finds the block's own
    // segment going up as well as down. The index decides: left and right may have been written
    // even when -1 is returned.
    if (line < 0 || line >= hatch::LineCount(ls))
        return -1;
    const CDPoint L = c[2 * segment], R = c[2 * segment + 1];
    const int end = hatch::LineEnd(ls, line);
    for (int t = hatch::FirstReaching(c, ls, line, L.x); t < end; t++) {
        left = c[2 * t];
        right = c[2 * t + 1];
        if (left.x > R.x + GEOM_EPS)
            break;
        return t;
    }
    return -1;
}

// ---- Chains ----

int CGraveRingArray::SetContinueBlockStatus(BlockArray& blocks, const tagBLOCKDIST* dist, const double* ringLength) {
    const int nb = (int)blocks.GetSize();
    int first = 0;
    while (first < nb && blocks[first].visited)
        first++;
    if (first >= nb)
        return -1;
    tagCONTHATCHLINE& f = blocks[first];
    // A chain starts at the lower left crossing, so the ring searched first is the one at the left
    // end of the first segment.
    f.enterStart = f.enterLeft = f.visited = 1;
    int ring = m_CrossRing[CornerCross(f, 0)];
    CWordArray chain;
    chain.SetSize(0, 64);
    chain.Add((WORD)first);
    int cur = first;
    for (;;) {
        // Besides returning the successor, this call stores the link and exit side in cur and the
        // entry corner in the successor, and marks that one visited.
        const int next = GetNextNearBlock(ring, cur, blocks, dist, ringLength);
        if (next >= 0) {
            chain.Add((WORD)next);
            cur = next;
            continue;
        }
        // Only when the current ring has no unvisited corner within reach of cur is a detour
        // sought, which also switches ring to the one the detour chain follows.
        const int detour = GetNeedInsertBlock(chain, ring, blocks, dist, ringLength);
        // A block can hold one detour only. Emptying the list keeps the block just chosen as the
        // host from being chosen again, which would overwrite its inserted link and lose the first
        // detour.
        chain.RemoveAll();
        if (detour < 0)
            break;
        cur = detour;
    }
    return first;
}

int CGraveRingArray::GetNextNearBlock(int ring, int block, BlockArray& blocks, const tagBLOCKDIST* dist,
                                      const double* ringLength) {
    tagCONTHATCHLINE& B = blocks[block];
    // The path leaves a block at the segment opposite its entry: corners 2 and 3 when entered at
    // the first segment, otherwise 0 and 1. An exit counts only if it lies on the chain's ring,
    // because positions on different rings cannot be compared.
    const int farLeft = B.enterStart ? 2 : 0;
    const bool exitOk[2] = {m_CrossRing[CornerCross(B, farLeft)] == ring,
                            m_CrossRing[CornerCross(B, farLeft + 1)] == ring};
    int best = -1, bestCorner = 0, bestExit = 0;
    double bestD = 0;
    if (exitOk[0] || exitOk[1]) {
        const int nb = (int)blocks.GetSize();
        for (int j = 0; j < nb; j++) {
            const tagCONTHATCHLINE& o = blocks[j];
            if (o.visited)
                continue;
            for (int k = 0; k < 4; k++) {
                if (m_CrossRing[CornerCross(o, k)] != ring)
                    continue;
                for (int e = 0; e < 2; e++) {
                    if (!exitOk[e])
                        continue;
                    const double d = ContourDist(dist[j].pos[k], dist[block].pos[farLeft + e], ringLength[ring]);
                    // On equal distances the earlier candidate stays, so the result depends on
                    // block order, then corner order, then left exit before right.
                    if (best < 0 || d < bestD)
                        best = j, bestD = d, bestCorner = k, bestExit = e;
                }
            }
        }
    }
    if (best >= 0) {
        const bool exitLeft = bestExit == 0;
        // The exit is stored relative to the entry: 1 means the same side. Entered from the left
        // and left at the right end gives 0. ConnectBlock turns it back into a crossing with
        // enterLeft != endEntrySide.
        B.endEntrySide = exitLeft == (B.enterLeft != 0) ? 1 : 0;
        B.next = best;
        B.inserted = -1;
        tagCONTHATCHLINE& n = blocks[best];
        n.visited = 1;
        // Decodes the corner reached: corner 3, for example, means entering at the last segment
        // from the right, so the block is walked downwards.
        n.enterStart = bestCorner < 2 ? 1 : 0;
        n.enterLeft = (bestCorner & 1) == 0 ? 1 : 0;
        return best;
    }
    B.endEntrySide = (B.lastLine - B.firstLine) % 2 == 0 ? 1 : 0;
    if (ring != m_CrossRing[CornerCross(B, 1)])
        B.endEntrySide = 1;
    B.next = B.inserted = B.chainEnd = -1;
    return -1;
}

double CGraveRingArray::GetNearBlockDist(int ring, int& corner, double position, const tagCONTHATCHLINE& block,
                                         const tagBLOCKDIST& dist, double ringLength) const {
    // A negative result tells the caller that no corner of the block lies on this ring; corner is
    // then left unchanged. Real distances are never negative.
    double best = -10;
    bool found = false;
    for (int k = 0; k < 4; k++) {
        if (m_CrossRing[CornerCross(block, k)] != ring)
            continue;
        const double d = ContourDist(position, dist.pos[k], ringLength);
        if (!found || d < best)
            best = d, corner = k, found = true;
    }
    return best;
}

double CGraveRingArray::GetNearBlockDist(int& corner, int& otherCorner, int block, int other,
                                         const BlockArray& blocks, const tagBLOCKDIST* dist,
                                         const double* ringLength) const {
    double kept = -10;
    bool have = false;
    for (int k = 0; k < 4; k++) {
        // Each corner is compared on the ring it lies on itself, as the left and right ends of a
        // block can be on different rings. Blocks without a common ring give -10, which
        // GetNeedInsertBlock filters out with d >= 0.
        const int ring = m_CrossRing[CornerCross(blocks[block], k)];
        int oc = 0;
        const double v =
            GetNearBlockDist(ring, oc, dist[block].pos[k], blocks[other], dist[other], ringLength[ring]);
        const bool take = k == 0 ? v >= 0 : v > 0 && (!have || v < kept);
        if (take) {
            kept = v, have = true;
            corner = k, otherCorner = oc;
        }
    }
    return have ? kept : -10;
}

int CGraveRingArray::GetNeedInsertBlock(CWordArray& chain, int& ring, BlockArray& blocks, const tagBLOCKDIST* dist,
                                        const double* ringLength) {
    const int nb = (int)blocks.GetSize();
    int best = -1, via = -1, bc = 0, cc = 0;
    double bestD = 0;
    for (int b = 0; b < nb; b++) {
        if (blocks[b].visited)
            continue;
        for (INT_PTR i = 0; i < chain.GetSize(); i++) {
            int k = 0, o = 0;
            // The order of the arguments matters: k receives the corner of the unvisited block b,
            // o that of the chain block. They become the detour's entry and the host's
            // insertCorner.
            const double d = GetNearBlockDist(k, o, b, chain[i], blocks, dist, ringLength);
            if (d >= 0 && (best < 0 || d < bestD))
                best = b, via = chain[i], bestD = d, bc = k, cc = o;
        }
    }
    if (best < 0)
        return -1;
    tagCONTHATCHLINE& C = blocks[via];
    // The host keeps its next link beside inserted. The detour chain is run first, and next is
    // followed after the return.
    C.inserted = best;
    C.insertCorner = cc;
    const bool cLeft = (cc & 1) == 0;
    C.endEntrySide = cLeft != (C.enterLeft != 0) ? 1 : 0;
    tagCONTHATCHLINE& B = blocks[best];
    B.enterStart = bc < 2 ? 1 : 0;
    B.enterLeft = (bc & 1) == 0 ? 1 : 0;
    B.endEntrySide = 1;
    B.visited = 1;
    // The first segment serves even when the block is entered at its last one, because all
    // segments of a block share the same left ring and the same right ring.
    ring = m_CrossRing[2 * B.firstSeg + (B.enterLeft ? 0 : 1)];
    return best;
}

// ---- Paths ----

void CGraveRingArray::WalkBlock(CDPointArray& out, const tagCONTHATCHLINE& b, int extraMode, bool appendEntry,
                                const CDPointArray& c, const CDWordArray& ls, const CArray<double, double>& lengths,
                                const double* ringLength) {
    const int dir = b.enterStart ? 1 : -1;
    int cur = b.enterStart ? b.firstSeg : b.lastSeg;
    int line = b.enterStart ? b.firstLine : b.lastLine;
    const int endLine = b.enterStart ? b.lastLine : b.firstLine;
    // Each segment run moves the pen to the other side, so an even number of lines ends on the
    // entry side. Two lines entered from the left end on the left again, three on the right.
    const int parity = (b.lastLine - b.firstLine + 1) % 2 == 0 ? 1 : 0;
    // Mode 0 adds a run if the natural end differs from the side endEntrySide asks for. Mode 1,
    // used around a detour, ends opposite the entry side whatever that field says, so it adds one
    // for every even line count.
    const bool extra = extraMode == 0 ? b.endEntrySide != parity : parity == 1;
    // The entry segment counts as already run, so the pen stands at its far end. With appendEntry
    // false the caller must have output that segment before.
    bool penLeft = !b.enterLeft;
    if (appendEntry) {
        AppendNew(out, c[2 * cur + (b.enterLeft ? 0 : 1)]);
        AppendNew(out, c[2 * cur + (b.enterLeft ? 1 : 0)]);
    }
    for (;;) {
        // The walk meets the narrowest segment exactly once, so the side is flipped once. The end
        // test comes after this, so that the extra run also happens when the narrowest segment is
        // the last.
        if (extra && cur == b.narrowSeg) {
            AppendNew(out, c[2 * cur + (penLeft ? 0 : 1)]);
            AppendNew(out, c[2 * cur + (penLeft ? 1 : 0)]);
            penLeft = !penLeft;
        }
        if (line == endLine)
            break;
        CDPoint l, r;
        const int next = GetNextLine(cur, line + dir, l, r, c, ls);
        if (next < 0)
            break;
        // Both crossings are taken on the pen's side and hence lie on one ring, which the
        // connection relies on.
        const int a = 2 * cur + (penLeft ? 0 : 1), z = 2 * next + (penLeft ? 0 : 1);
        GetPathCnntLine(out, m_CrossRing[a], m_CrossFigure[a], m_CrossFigure[z], c[a], c[z], lengths, ringLength,
                        penLeft ? 0 : 1, 0);
        AppendNew(out, c[z]);
        // The lowest bit selects the end of a segment, so z ^ 1 is its other end: 14 gives 15 and
        // 15 gives 14.
        AppendNew(out, c[z ^ 1]);
        penLeft = !penLeft;
        cur = next;
        line += dir;
    }
}

void CGraveRingArray::GetBlockPath(CDPointArray& out, const tagCONTHATCHLINE& b, const CDPointArray& c,
                                   const CDWordArray& ls, const CArray<double, double>& lengths,
                                   const double* ringLength) {
    WalkBlock(out, b, 0, true, c, ls, lengths, ringLength);
}

namespace {

// Corner numbers are tied to the first and last segment, not to the walking direction, so a block
// entered at its last segment has its far end at corners 0 and 1.
bool DetourAtFarEnd(const tagCONTHATCHLINE& b) { return b.enterStart ? b.insertCorner >= 2 : b.insertCorner <= 1; }

} // namespace

void CGraveRingArray::GetBlockStartPath(CDPointArray& out, const tagCONTHATCHLINE& b, const CDPointArray& c,
                                        const CDWordArray& ls, const CArray<double, double>& lengths,
                                        const double* ringLength) {
    const int entry = b.enterStart ? b.firstSeg : b.lastSeg;
    AppendNew(out, c[2 * entry + (b.enterLeft ? 0 : 1)]);
    AppendNew(out, c[2 * entry + (b.enterLeft ? 1 : 0)]);
    // For a detour at the far end the whole block is walked before leaving. Otherwise only the
    // entry segment is run now, and GetBlockEndPath covers the remaining lines after the return;
    // both methods must use the same test.
    if (DetourAtFarEnd(b))
        WalkBlock(out, b, 1, false, c, ls, lengths, ringLength);
}

void CGraveRingArray::GetBlockEndPath(CDPointArray& out, const tagCONTHATCHLINE& b, const CDPointArray& c,
                                      const CDWordArray& ls, const CArray<double, double>& lengths,
                                      const double* ringLength) {
    if (DetourAtFarEnd(b)) {
        // All lines were run before the detour, so only the far segment is repeated, towards the
        // entry side.
        const int far = b.enterStart ? b.lastSeg : b.firstSeg;
        AppendNew(out, c[2 * far + (b.enterLeft ? 1 : 0)]);
        AppendNew(out, c[2 * far + (b.enterLeft ? 0 : 1)]);
        return;
    }
    // The entry segment was output by GetBlockStartPath, therefore it is not appended again.
    WalkBlock(out, b, 1, false, c, ls, lengths, ringLength);
}

int CGraveRingArray::ConnectBlock(CDPointArray& out, const tagCONTHATCHLINE from, const tagCONTHATCHLINE& to,
                                  const CDPointArray& c, const CArray<double, double>& lengths,
                                  const double* ringLength, int mode, double linkLength) {
    int exit, entry;
    // Mode 0 leads from a block to its next, mode 1 from a host to its detour and mode 2 from the
    // end of a detour chain back to the host. On 0 the caller ends the polyline.
    if (mode == 1) {
        exit = CornerCross(from, from.insertCorner);
    } else {
        const int far = from.enterStart ? from.lastSeg : from.firstSeg;
        exit = 2 * far + (from.enterLeft != from.endEntrySide ? 1 : 0);
    }
    if (mode == 2) {
        // The way back aims at the corner where the detour left, since the host's enterStart and
        // enterLeft still describe its own first entry.
        entry = CornerCross(to, to.insertCorner);
        AppendNew(out, c[exit]);
        // If the exit is not on the host's ring, the other end of the same segment is tried,
        // reached by running the segment once more. If that fails too, there is no common contour.
        if (m_CrossRing[exit] != m_CrossRing[entry])
            exit ^= 1;
    } else {
        const int seg = to.enterStart ? to.firstSeg : to.lastSeg;
        entry = 2 * seg + (to.enterLeft ? 0 : 1);
    }
    if (m_CrossRing[exit] != m_CrossRing[entry])
        return 0;
    // The mode passed on here belongs to another numbering than this method's own: it rules out
    // the corner move and applies linkLength.
    return GetPathCnntLine(out, m_CrossRing[exit], m_CrossFigure[exit], m_CrossFigure[entry], c[exit], c[entry],
                           lengths, ringLength, LINK_MODE_CONTOUR, linkLength);
}

int CGraveRingArray::GetPathCnntLine(CDPointArray& out, int ring, int figureA, int figureB, const CDPoint& from,
                                     const CDPoint& to, const CArray<double, double>& lengths,
                                     const double* ringLength, int mode, double linkLength) {
    const CRingArray& rr = *this;
    const double pA = rr.GetDistToStart(lengths, ring, figureA, from);
    const double pB = rr.GetDistToStart(lengths, ring, figureB, to);
    const double L = ringLength[ring];
    // Going forward means increasing position. On a ring of 100 from 10 to 90, the direct way is
    // 80 forward, so the 20 backward across the start point is taken.
    bool forward = pA < pB;
    double d = std::fabs(pA - pB);
    if (L - d < d)
        d = L - d, forward = !forward;
    // The corner move costs |dx| + |dy|. For dx 0.3 and dy 0.1 a contour way of 0.5 is replaced by
    // it, one of 0.35 is kept.
    if (mode != LINK_MODE_CONTOUR && d >= std::fabs(from.x - to.x) + std::fabs(from.y - to.y)) {
        // The corner gets the larger x on the left side (mode 0) and the smaller x on the right,
        // so the horizontal part runs along one of the two segments instead of outside them. On
        // the left from (2, 0) to (3, 1) it is (3, 0).
        const bool firstX = mode == 0 ? from.x >= to.x : !(from.x > to.x);
        AppendNew(out, from);
        AppendNew(out, firstX ? CDPoint(from.x, to.y) : CDPoint(to.x, from.y));
        AppendNew(out, to);
        return 1;
    }
    if (d < GEOM_EPS) {
        AppendNew(out, from);
        AppendNew(out, to);
        return 1;
    }
    // Only the figures between the two positions are copied, in ring order, so that a connection costs
    // what it runs along and not the whole ring.
    const int n = rr.GetRingFigureNumber(ring), base = (int)rr.m_RingStart[ring];
    const tagFIGURE fa = rr.m_FigureArray.GetAt(base + figureA), fb = rr.m_FigureArray.GetAt(base + figureB);
    const double tA = GetFigurePara(fa, from), tB = GetFigurePara(fb, to);
    CFigureArray sub(64 * (int)sizeof(tagFIGURE)), part(64 * (int)sizeof(tagFIGURE));
    auto copyRange = [&](int lo, int hi) {
        for (int i = lo; i <= hi; i++)
            sub.Add(rr.m_FigureArray.GetAt(base + i));
    };
    if (forward) {
        int endIndex;
        // Within one figure the parameters decide whether the way is direct. Otherwise the range
        // wraps past the ring's end: with 10 figures, from 8 to 1 copies 8, 9, 0, 1 and endIndex
        // is 10 - 8 + 1 = 3.
        if (figureA < figureB || (figureA == figureB && tA <= tB)) {
            copyRange(figureA, figureB);
            endIndex = figureB - figureA;
        } else {
            copyRange(figureA, n - 1);
            copyRange(0, figureB);
            endIndex = n - figureA + figureB;
        }
        sub.CopyPosPartTo(part, from, 0, tA, to, endIndex, tB);
    } else {
        int startIndex;
        // Going backward the copy still stands in ring order, now starting with figureB, so the
        // path begins at startIndex and runs down to index 0.
        if (figureB < figureA || (figureA == figureB && tB <= tA)) {
            copyRange(figureB, figureA);
            startIndex = figureA - figureB;
        } else {
            copyRange(figureB, n - 1);
            copyRange(0, figureA);
            startIndex = n - figureB + figureA;
        }
        sub.CopyNegPartTo(part, from, startIndex, tA, to, 0, tB);
    }
    // Tested before anything is appended, so a refused connection leaves out as it was on entry to
    // this method. Line changes within a block have no such limit.
    if (mode == LINK_MODE_CONTOUR && GetLineLength(part) > linkLength)
        return 0;
    CDPointArray pts;
    GetLinePointArray(pts, part, LINK_FLATTEN_STEP, 0);
    // The crossings themselves are added around the flattened points, so the connection meets the
    // segments; AppendNew removes the repeated ends.
    AppendNew(out, from);
    for (INT_PTR i = 0; i < pts.GetSize(); i++)
        AppendNew(out, pts[i]);
    AppendNew(out, to);
    return 1;
}

void CGraveRingArray::GetLastPath(int block, CDPointArray& out, CWordArray& counts, BlockArray& blocks,
                                  const CDPointArray& c, const CDWordArray& ls, const CArray<double, double>& lengths,
                                  const double* ringLength, double linkLength) {
    m_nPathStart = out.GetSize();
    auto close = [&] {
        hatch::ClosePolyline(out, counts, m_nPathStart);
        // Moving the mark starts the next polyline empty and stops AppendNew from comparing its
        // first point with the one just closed.
        m_nPathStart = out.GetSize();
    };
    // Hosts whose detour is still being run, the innermost last, as a detour chain can contain
    // hosts of its own.
    std::vector<int> stack;
    int cur = block;
    for (;;) {
        const tagCONTHATCHLINE& A = blocks[cur];
        if (A.inserted < 0) {
            GetBlockPath(out, A, c, ls, lengths, ringLength);
            if (A.next >= 0 && !ConnectBlock(out, A, blocks[A.next], c, lengths, ringLength, 0, linkLength))
                close();
        } else {
            GetBlockStartPath(out, A, c, ls, lengths, ringLength);
            if (!ConnectBlock(out, A, blocks[A.inserted], c, lengths, ringLength, 1, linkLength))
                close();
            stack.push_back(cur);
        }
        // A detour goes before the regular successor. If block 0 has next 1 and inserted 2, the
        // output is the start of 0, then 2, the end of 0, then 1.
        int next = A.inserted >= 0 ? A.inserted : A.next;
        while (next < 0) {
            if (stack.empty()) {
                close();
                return;
            }
            const int M = stack.back();
            stack.pop_back();
            if (!ConnectBlock(out, blocks[cur], blocks[M], c, lengths, ringLength, 2, linkLength))
                close();
            GetBlockEndPath(out, blocks[M], c, ls, lengths, ringLength);
            // The host becomes the current block, so if it has no successor either, the connection
            // to the next host on the stack starts from it.
            cur = M;
            if (blocks[M].next >= 0) {
                if (!ConnectBlock(out, blocks[M], blocks[blocks[M].next], c, lengths, ringLength, 0, linkLength))
                    close();
                next = blocks[M].next;
            }
        }
        cur = next;
    }
}
