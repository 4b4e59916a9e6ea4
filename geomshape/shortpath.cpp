// Short and narrow laser paths: two more orders of the hatch segments, one segment per polyline.
//
// Short path. The segments are divided into blocks (stacked segments, one per scan line, see
// hatchlink.cpp). The first block is swept from its first segment up, every segment left to right; then
// the unvisited block with the corner nearest to where the beam stopped is entered at that corner and
// swept from there, every segment in the direction that starts at that corner, and so on. Blocks are
// ordered by the height of their first segment and every corner of a block lies at least that high, so
// the search for the nearest corner stops at the first block whose lowest corner lies above the last
// point by more than the best distance found.
//
// Narrow parts. From every segment not yet used, a chain climbs to the segment of the next line that
// shares more than minWidth of its x range with the current one (the one sharing least, where several
// do). Segments narrower than minWidth are narrow and come out; a run of wider segments comes out only
// when it spans less than minWidth in height (a part that is narrow across the scan lines) and is next
// to a narrow segment or ends the chain. Heights of a run are measured from a reference height that a
// chain hands on to every segment it passes, so that a wide part reached by several chains counts from
// where the first of them began. Every segment comes out at most once.
#include "graveringarray.h"
#include "hatchinternal.h"
#include "pointdist.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool StepUsable(double step) {
    return std::isfinite(step) && step > 0;
}

// Crossing index of a block's corner (0 left / 1 right end of its first segment, 2 / 3 of its last).
int CornerCross(const tagCONTHATCHLINE& b, int corner) {
    const int seg = corner < 2 ? b.firstSeg : b.lastSeg;
    return 2 * seg + (corner & 1);
}

// Appends segment s from its left end to its right end as one polyline.
void AppendSegment(CDPointArray& out, CWordArray& counts, const CDPointArray& c, int s) {
    out.Add(c[2 * s]);
    out.Add(c[2 * s + 1]);
    counts.Add(2);
}

// The segments of a block from its entry end to its far end, two points each in the order the beam runs
// them: every segment from the side of the entry corner, or, with alternate, turning on every line (a
// zigzag). nextLine(seg, line) is the segment of line that follows seg, or -1 where the block ends early.
template <class NextLine>
std::vector<CDPoint> BlockSweep(const tagCONTHATCHLINE& block, const CDPointArray& c, bool alternate,
                                NextLine nextLine) {
    const bool up = block.enterStart != 0;
    bool leftFirst = block.enterLeft != 0;
    int seg = up ? block.firstSeg : block.lastSeg;
    int line = up ? block.firstLine : block.lastLine;
    const int farLine = up ? block.lastLine : block.firstLine;
    std::vector<CDPoint> sweep;
    for (;;) {
        const CDPoint L = c[2 * seg], R = c[2 * seg + 1];
        sweep.push_back(leftFirst ? L : R);
        sweep.push_back(leftFirst ? R : L);
        if (line == farLine)
            break;
        line += up ? 1 : -1;
        seg = nextLine(seg, line);
        if (seg < 0)
            break;
        if (alternate)
            leftFirst = !leftFirst;
    }
    return sweep;
}

} // namespace

int CGraveRingArray::GetShortPathDrawLines(CWnd* progress, CDPointArray& out, CWordArray& counts,
                                           double minWidth, double step, int, int type) {
    if (!StepUsable(step))
        return 0;
    CDPointArray crossings;
    CDWordArray lineStarts;
    int result;
    if (!ScanFromLowest(progress, crossings, lineStarts, step, result))
        return result;
    const INT_PTR first = out.GetSize();
    if (type == 2) {
        BlockArray blocks;
        GetContinueBlock(progress, blocks, crossings, lineStarts, step);
        const int nb = (int)blocks.GetSize();
        if (nb > 0) {
            out.SetSize(first, crossings.GetSize() + 4);
            counts.SetSize(counts.GetSize(), lineStarts.GetSize() + 4);
            blocks[0].enterStart = blocks[0].enterLeft = 1;
            hatch::Progress bar(progress, 1);
            int done = 0;
            for (int cur = 0; cur >= 0;) {
                const CDPoint last = GetShortLaserPath(out, counts, crossings, lineStarts, blocks[cur]);
                blocks[cur].visited = 1;
                cur = GetNearBlock(last, blocks, crossings, lineStarts);
                bar.Report(++done, nb);
            }
        }
    } else if (type == 3) {
        GetNarrowSwapLaserPath(progress, out, counts, crossings, lineStarts, minWidth, step);
    }
    RotateBack(out, first);
    return 1;
}

CDPoint CGraveRingArray::GetShortLaserPath(CDPointArray& out, CWordArray& counts, const CDPointArray& c,
                                           const CDWordArray& ls, const tagCONTHATCHLINE& block) {
    const std::vector<CDPoint> sweep = BlockSweep(block, c, false, [&](int seg, int line) {
        CDPoint l, r;
        return GetNextLine(seg, line, l, r, c, ls);
    });
    for (size_t i = 0; i < sweep.size(); i += 2) {
        out.Add(sweep[i]);
        out.Add(sweep[i + 1]);
        counts.Add(2);
    }
    return sweep.back();
}

int CGraveRingArray::GetNearBlock(const CDPoint& from, BlockArray& blocks, const CDPointArray& c,
                                  const CDWordArray&) const {
    const int nb = (int)blocks.GetSize();
    int best = -1;
    double bestDist = 0;
    for (int j = 0; j < nb; j++) {
        tagCONTHATCHLINE& b = blocks[j];
        if (b.visited)
            continue;
        if (best >= 0 && c[CornerCross(b, 0)].y - from.y > bestDist)
            break;
        for (int k = 0; k < 4; k++) {
            const double d = GetDistPtToPt(from, c[CornerCross(b, k)]);
            if (best >= 0 && !(d < bestDist))
                continue;
            best = j;
            bestDist = d;
            b.enterStart = k < 2 ? 1 : 0;
            b.enterLeft = k == 0 || k == 2 ? 1 : 0;
        }
    }
    return best;
}

double CGraveRingArray::GetHorzLineComm(const CDPoint& a1, const CDPoint& a2, const CDPoint& b1,
                                        const CDPoint& b2) {
    const double amin = std::min(a1.x, a2.x), amax = std::max(a1.x, a2.x);
    const double bmin = std::min(b1.x, b2.x), bmax = std::max(b1.x, b2.x);
    if (amax < bmin - GEOM_EPS || amin > bmax + GEOM_EPS)
        return 0;
    return std::max(0.0, std::min(amax, bmax) - std::max(amin, bmin));
}

void CGraveRingArray::GetNarrowSwapLaserPath(CWnd* progress, CDPointArray& out, CWordArray& counts,
                                             const CDPointArray& c, const CDWordArray& ls, double minWidth,
                                             double step) {
    const int segs = hatch::SegmentCount(c);
    if (segs < 1 || hatch::LineCount(ls) < 1)
        return;
    std::vector<int> used(segs, 0);
    std::vector<double> reference(segs);
    for (int s = 0; s < segs; s++)
        reference[s] = c[2 * s].y;
    hatch::Progress bar(progress, 1);
    for (int s = 0; s < segs; s++) {
        if (used[s])
            continue;
        bar.Report(s, segs);
        GetNarrowPath(out, counts, s, GetCurrHeightIndex(s, ls), c, ls, used.data(), reference.data(),
                      minWidth, step);
        used[s] = 1;
    }
}

void CGraveRingArray::GetNarrowPath(CDPointArray& out, CWordArray& counts, int segment, int line,
                                    const CDPointArray& c, const CDWordArray& ls, int* used,
                                    double* referenceHeight, double minWidth, double step) {
    // The chain upwards from segment.
    std::vector<int> chain{segment};
    const double chainRef = referenceHeight[segment];
    const int lines = hatch::LineCount(ls);
    int S = segment;
    for (int k = line + 1; k < lines; k++) {
        const int end = hatch::LineEnd(ls, k);
        if (hatch::LineFirst(ls, k) >= end || c[(INT_PTR)ls[k]].y - c[2 * S].y > step + GEOM_EPS)
            break;
        const CDPoint L = c[2 * S], R = c[2 * S + 1];
        int next = -1;
        double nextCommon = 0;
        for (int t = hatch::FirstReaching(c, ls, k, L.x); t < end && c[2 * t].x <= R.x + GEOM_EPS; t++) {
            const double common = GetHorzLineComm(L, R, c[2 * t], c[2 * t + 1]);
            if (!(common > minWidth))
                continue;
            referenceHeight[t] = chainRef;
            if (next < 0 || common < nextCommon)
                next = t, nextCommon = common;
        }
        if (next < 0)
            break;
        chain.push_back(next);
        S = next;
    }

    // Output: narrow segments, and runs of wide ones that span less than minWidth in height.
    std::vector<int> run;
    double runRef = 0, span = 0;
    auto endRun = [&]() {
        if (!run.empty() && span < minWidth)
            for (int r : run)
                if (!used[r])
                    AppendSegment(out, counts, c, r);
        for (int r : run)
            used[r] = 1;
        run.clear();
    };
    for (int s : chain) {
        const double width = c[2 * s + 1].x - c[2 * s].x;
        if (width >= minWidth) {
            if (run.empty())
                runRef = referenceHeight[s], span = 0;
            else
                span = std::fabs(c[2 * s].y - runRef);
            run.push_back(s);
            continue;
        }
        endRun();
        if (!used[s])
            AppendSegment(out, counts, c, s);
        used[s] = 1;
    }
    endRun();
}

CDPoint CGraveRingArray::GetNarrowLaserPath(CDPointArray& out, CWordArray& counts, const CDPointArray& c,
                                            const CDWordArray& ls, const tagCONTHATCHLINE& block,
                                            double minWidth) {
    // The block's zigzag, one pair of points per segment in the order the beam would run them.
    const std::vector<CDPoint> zig = BlockSweep(block, c, true, [&](int seg, int line) {
        CDPoint l, r;
        return GetNextLine(seg, line, l, r, c, ls);
    });

    const int n = (int)zig.size() / 2;
    auto width = [&](int i) { return std::fabs(zig[2 * i + 1].x - zig[2 * i].x); };
    auto emit = [&](int from, int to) {
        for (int i = from; i < to; i++) {
            out.Add(zig[2 * i]);
            out.Add(zig[2 * i + 1]);
            counts.Add(2);
        }
    };
    int runStart = -1;
    double runY = 0;
    for (int i = 0; i < n; i++) {
        if (width(i) >= minWidth) {
            if (runStart < 0)
                runStart = i, runY = zig[2 * i].y;
            continue;
        }
        if (runStart >= 0 && std::fabs(zig[2 * i].y - runY) < minWidth)
            emit(runStart, i);
        emit(i, i + 1);
        runStart = -1;
    }
    if (runStart >= 0 && std::fabs(zig[2 * (n - 1)].y - runY) < minWidth)
        emit(runStart, n);
    return zig.back();
}
