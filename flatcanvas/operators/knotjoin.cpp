// Node editor commands that change the knot structure of the edited rings: adding, deleting and
// splitting knots, joining, closing and linking contour ends, and the commands on whole rings.
#include "knoteditoperator.h"
#include "knotchain.h"

#include "dlgeditcmd.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "pointdist.h"
#include "zoom2dview.h"

#include <algorithm>
#include <vector>

namespace {

using knotchain::AddChain;
using knotchain::AppendFigs;

// A figure parameter this close to 0 or 1 is taken as the figure's end.
constexpr double PARA_EDGE = 0.00001;

int ChainClosed(const CFigureArray& figs) {
    const int n = figs.GetSizes();
    return n > 0 && figs.GetAt(0).pt[0] == figs.GetAt(n - 1).pt[3] ? 1 : 0;
}

// The figure's piece from t1 to t2 appended to out; an empty piece adds nothing. 1 when added.
int AppendPiece(CFigureArray& out, tagFIGURE fig, double t1, double t2) {
    if (!GetPartFig(fig, t1, t2))
        return 0;
    out.Add(fig);
    return 1;
}

// The chain as a ring of out with the attribute word attr; an empty chain adds nothing.
void CopyRing(CRingArray& out, CFigureArray& chain, int attr) {
    if (chain.GetSizes() <= 0)
        return;
    out.AddNewRing(chain);
    out.SetRingAttr(out.GetRingNumbers() - 1, attr);
}

CDPoint Midpoint(CDPoint a, CDPoint b) {
    return CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Moves the chain's first start point and last end point to their midpoint: the chain is closed.
void CloseAtMidpoint(CFigureArray& chain) {
    const int n = chain.GetSizes();
    if (n <= 0)
        return;
    const CDPoint mid = Midpoint(chain.GetAt(0).pt[0], chain.GetAt(n - 1).pt[3]);
    tagFIGURE last = chain.GetAt(n - 1);
    last.pt[3] = mid;
    chain.SetAt(last, n - 1);
    tagFIGURE first = chain.GetAt(0);
    first.pt[0] = mid;
    chain.SetAt(first, 0);
}

// Figures m .. o - 1 as one Bezier from knot m to knot o (the figures' common ends stay where they are):
// its first handle is figure m's, its second the one of the figure that ends at knot o; a figure
// without handles gives its end knot (first) or its start knot (second).
tagFIGURE MergedFigure(const CFigureArray& figs, int m, int o) {
    const int n = figs.GetSizes();
    tagFIGURE f = figs.GetAt(m);
    if (f.type != FIG_BEZIER) {
        f.type = FIG_BEZIER;
        f.pt[1] = CDPoint(f.pt[3]);
    }
    const tagFIGURE last = figs.GetAt((o + n - 1) % n);
    f.pt[3] = o < n ? CDPoint(figs.GetAt(o).pt[0]) : CDPoint(last.pt[3]);
    f.pt[2] = last.type == FIG_BEZIER ? CDPoint(last.pt[2]) : CDPoint(last.pt[0]);
    return f;
}

// A closed ring cut at parameter t of figure k and at its start knot: first gets the tail of figure k
// (unless t is at its end) and the figures after it, second the figures before it and the head of
// figure k (unless t is at its start). first and second may be the same chain.
void CutClosedAt(const CFigureArray& figs, int k, double t, CFigureArray& first, CFigureArray& second) {
    const tagFIGURE fig = figs.GetAt(k);
    if (t < 1 - PARA_EDGE)
        AppendPiece(first, fig, t, 1);
    AppendFigs(first, figs, k + 1, figs.GetSizes());
    AppendFigs(second, figs, 0, k);
    if (t > PARA_EDGE)
        AppendPiece(second, fig, 0, t);
}

// The figures of one ring from last to first, each reversed.
void AppendReversed(CFigureArray& out, const CFigureArray& figs) {
    for (int i = figs.GetSizes() - 1; i >= 0; --i) {
        tagFIGURE f = figs.GetAt(i);
        ReverseFig(f);
        out.Add(f);
    }
}

} // namespace

// ---- helpers

std::vector<int> CKnotEditOperator::SortedSelKnots(int ring) {
    const int n = m_currRingArray.GetRingFigureNumber(ring);
    const int last = IsRingClosed(ring) ? n - 1 : n;
    CWordArray listed;
    GetSelEndIndex(ring, listed);
    std::vector<int> knots;
    for (INT_PTR i = 0; i < listed.GetSize(); ++i)
        if ((int)listed[i] <= last)
            knots.push_back(listed[i]);
    std::sort(knots.begin(), knots.end());
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    return knots;
}

int CKnotEditOperator::RingHasSelRecord(int ring) {
    CDWordArray records;
    m_slctKnotIndex.GetRelativeKeys(ring, records);
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const tagKNOTPOINT k = m_slctKnots.GetAt((int)records[i]);
        if (k.ring == ring && HasFigure(k.ring, k.figure))
            return 1;
    }
    return 0;
}

void CKnotEditOperator::ReplaceEditRings(CRingArray& rings, int endSelection) {
    RebuildRings(
        [&rings](int ring, CFigureArray&, CRingArray& out) {
            if (ring == 0)
                out.Add(rings);
            return 1;
        },
        endSelection);
    for (int r = 0; r < m_currRingArray.GetRingNumbers() && r < rings.GetRingNumbers(); ++r)
        m_currRingArray.SetRingAttr(r, rings.GetRingAttr(r));
}

void CKnotEditOperator::CompactSelection() {
    std::vector<int> linked;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        CDWordArray records;
        m_slctKnotIndex.GetRelativeKeys(r, records);
        for (INT_PTR i = 0; i < records.GetSize(); ++i)
            linked.push_back((int)records[i]);
    }
    std::sort(linked.begin(), linked.end());
    std::vector<tagKNOTPOINT> kept;
    for (int index : linked)
        kept.push_back(m_slctKnots.GetAt(index));
    EmptySelection();
    for (const tagKNOTPOINT& k : kept)
        AddSlct(k);
}

// ---- adding, deleting and splitting knots

// Halves the figures at the ring's selected knots (or cuts the figure at its selected body point); the
// new knots become the ring's selection.
void CKnotEditOperator::AddKnot() {
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            const int n = figs.GetSizes();
            const std::vector<int> knots = SortedSelKnots(ring);
            CFigureArray chain;
            std::vector<int> noted; // knot numbers of the new chain
            tagKNOTPOINT body{};
            int index = -1;
            // Figure i in two pieces at t: 1, or 0 with the figure kept whole when a piece would be empty.
            auto halve = [&](int i, double t) {
                tagFIGURE head = figs.GetAt(i), tail = head;
                if (GetPartFig(head, 0, t) && GetPartFig(tail, t, 1)) {
                    chain.Add(head);
                    chain.Add(tail);
                    return 1;
                }
                chain.Add(figs.GetAt(i));
                return 0;
            };
            if (!knots.empty()) {
                size_t next = 0;
                for (int i = 0; i < n; ++i) {
                    if (next < knots.size() && knots[next] == i) {
                        const int at = chain.GetSizes();
                        noted.push_back(at);
                        if (halve(i, 0.5))
                            noted.push_back(at + 1);
                        ++next;
                    } else {
                        chain.Add(figs.GetAt(i));
                    }
                }
            } else if (GetSelPartKnot(ring, body, index) && body.figure >= 0 && body.figure < n) {
                const int k = body.figure;
                AppendFigs(chain, figs, 0, k);
                // The body point becomes the knot where the pieces meet, or the nearer end of a figure
                // that could not be cut there.
                const double t = GetFigurePara(figs.GetAt(k), body.pt);
                noted.push_back(halve(k, t) || t >= 0.5 ? k + 1 : k);
                AppendFigs(chain, figs, k + 1, n);
            } else {
                return 0;
            }
            AddChain(out, chain);
            m_slctKnotIndex.RemoveAnKey(ring);
            const int size = chain.GetSizes();
            for (int m : noted) {
                if (m < size)
                    AddSlct(tagKNOTPOINT{chain.GetAt(m).pt[0], ring, m, KNOT_START});
                else if (ChainClosed(chain))
                    AddSlct(tagKNOTPOINT{chain.GetAt(0).pt[0], ring, 0, KNOT_START});
                else
                    AddSlct(tagKNOTPOINT{chain.GetAt(size - 1).pt[3], ring, size - 1, KNOT_END});
            }
            return 1;
        },
        0);
    CompactSelection();
}

void CKnotEditOperator::DeleteKnot() {
    if (m_downKnot.kind != KNOT_NONE) {
        if (!HasFigure(m_downKnot.ring, m_downKnot.figure)) {
            InitialStatus();
            return;
        }
        if (GetKeyState(VK_SHIFT) < 0)
            DeleteCurrRing();
        else
            DeleteCurrFig();
        return;
    }
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            const std::vector<int> knots = SortedSelKnots(ring);
            if (knots.empty())
                return 0;
            const int n = figs.GetSizes();
            const int closed = ChainClosed(figs);
            std::vector<int> kept;
            for (int k = 0; k < (closed ? n : n + 1); ++k)
                if (!std::binary_search(knots.begin(), knots.end(), k))
                    kept.push_back(k);
            if (kept.size() < 2)
                return 1;
            CFigureArray chain;
            for (size_t i = 0; i + 1 < kept.size(); ++i) {
                const int m = kept[i], o = kept[i + 1];
                if (o == m + 1)
                    chain.Add(figs.GetAt(m));
                else
                    chain.Add(MergedFigure(figs, m, o));
            }
            if (closed)
                chain.Add(MergedFigure(figs, kept.back(), kept.front()));
            AddChain(out, chain);
            return 1;
        },
        1);
}

void CKnotEditOperator::DeleteCurrRing() {
    const int gone = m_downKnot.ring;
    RebuildRings([gone](int ring, CFigureArray&, CRingArray&) { return ring == gone ? 1 : 0; }, 1);
}

void CKnotEditOperator::DeleteCurrFig() {
    const int gone = m_downKnot.ring, k = m_downKnot.figure;
    RebuildRings(
        [gone, k](int ring, CFigureArray& figs, CRingArray& out) {
            if (ring != gone)
                return 0;
            const int n = figs.GetSizes();
            CFigureArray after, before;
            AppendFigs(after, figs, k + 1, n);
            AppendFigs(before, figs, 0, k);
            if (ChainClosed(figs)) {
                AppendFigs(after, figs, 0, k);
                AddChain(out, after);
            } else {
                AddChain(out, after);
                AddChain(out, before);
            }
            return 1;
        },
        1);
}

// Opens the rings at their selected knots, or at their selected body point; a closed ring is also cut
// at its start knot.
void CKnotEditOperator::Split() {
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            const int n = figs.GetSizes();
            const int closed = ChainClosed(figs);
            std::vector<int> knots = SortedSelKnots(ring);
            tagKNOTPOINT body{};
            int index = -1;
            auto piece = [&](int from, int to) {
                CFigureArray chain;
                AppendFigs(chain, figs, from, to);
                AddChain(out, chain);
            };
            if (!knots.empty()) {
                if (!closed) {
                    if (knots.front() != 0)
                        knots.insert(knots.begin(), 0);
                    if (knots.back() != n)
                        knots.push_back(n);
                }
                for (size_t i = 0; i + 1 < knots.size(); ++i)
                    piece(knots[i], knots[i + 1]);
                if (closed) {
                    if (knots.size() == 1) {
                        piece(knots.front(), n);
                        piece(0, knots.front());
                    } else {
                        CFigureArray chain;
                        AppendFigs(chain, figs, knots.back(), n);
                        AppendFigs(chain, figs, 0, knots.front());
                        AddChain(out, chain);
                    }
                }
                return 1;
            }
            if (!GetSelPartKnot(ring, body, index) || body.figure < 0 || body.figure >= n)
                return 0;
            const int k = body.figure;
            const tagFIGURE fig = figs.GetAt(k);
            const double t = GetFigurePara(fig, body.pt);
            CFigureArray first, second;
            if (closed) {
                CutClosedAt(figs, k, t, first, second);
            } else {
                AppendFigs(first, figs, 0, k);
                AppendPiece(first, fig, 0, t);
                AppendPiece(second, fig, t, 1);
                AppendFigs(second, figs, k + 1, n);
            }
            AddChain(out, first);
            AddChain(out, second);
            return 1;
        },
        1);
}

// ---- joining, closing and linking

int CKnotEditOperator::GetJoinEnds(int& ringA, int& endA, int& ringB, int& endB) {
    int count = 0;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        const int n = m_currRingArray.GetRingFigureNumber(r);
        if (n <= 0 || IsRingClosed(r))
            continue;
        CWordArray knots;
        GetSelEndIndex(r, knots);
        for (INT_PTR i = 0; i < knots.GetSize(); ++i) {
            if (knots[i] != 0 && knots[i] != n)
                continue;
            if (count == 0) {
                ringA = r;
                endA = knots[i] == n;
            } else if (count == 1) {
                ringB = r;
                endB = knots[i] == n;
            }
            ++count;
        }
    }
    return count == 2 ? 1 : 0;
}

namespace {

// The joined ring: ring A oriented so that its joined end comes last, then (withLine) a line to B's
// joined end, then ring B from its joined end on. Without the line both joined ends move to their
// midpoint. The same ring with both its ends is closed.
void BuildJoin(CRingArray& rings, int ringA, int endA, int ringB, int endB, int withLine,
               CFigureArray& chain) {
    rings.GetRing(chain, ringA);
    const int n = chain.GetSizes();
    if (ringA == ringB) {
        if (withLine)
            chain.Add(LineFigure(chain.GetAt(n - 1).pt[3], chain.GetAt(0).pt[0]));
        else
            CloseAtMidpoint(chain);
        return;
    }
    if (!endA)
        ReverseFigureArray(chain);
    CFigureArray b;
    rings.GetRing(b, ringB);
    CFigureArray oriented;
    if (endB)
        AppendReversed(oriented, b);
    else
        AppendFigs(oriented, b, 0, b.GetSizes());
    tagFIGURE lastA = chain.GetAt(n - 1), firstB = oriented.GetAt(0);
    if (withLine) {
        chain.Add(LineFigure(lastA.pt[3], firstB.pt[0]));
    } else {
        const CDPoint joint = Midpoint(lastA.pt[3], firstB.pt[0]);
        lastA.pt[3] = joint;
        chain.SetAt(lastA, n - 1);
        firstB.pt[0] = joint;
        oriented.SetAt(firstB, 0);
    }
    AppendFigs(chain, oriented, 0, oriented.GetSizes());
}

} // namespace

void CKnotEditOperator::JoinSelectedEnds(int withLine) {
    int ringA = -1, endA = 0, ringB = -1, endB = 0;
    if (!GetJoinEnds(ringA, endA, ringB, endB))
        return;
    CRingArray rings;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        if (r == ringA || r == ringB)
            continue;
        CFigureArray figs;
        m_currRingArray.GetRing(figs, r);
        CopyRing(rings, figs, m_currRingArray.GetRingAttr(r));
    }
    CFigureArray joined;
    BuildJoin(m_currRingArray, ringA, endA, ringB, endB, withLine, joined);
    CopyRing(rings, joined, m_currRingArray.GetRingAttr(ringA));
    ReplaceEditRings(rings, 1);
}

void CKnotEditOperator::Join() {
    JoinSelectedEnds(0);
}

void CKnotEditOperator::JoinByAddLine() {
    JoinSelectedEnds(1);
}

// Pulls the two ends of every open ring with a selected record together at their midpoint; the
// selection stays.
void CKnotEditOperator::AutoClose() {
    if (!CanbeAutoClose())
        return;
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            if (!RingHasSelRecord(ring) || ChainClosed(figs))
                return 0;
            CloseAtMidpoint(figs);
            out.AddNewRing(figs);
            return 1;
        },
        0);
}

void CKnotEditOperator::AutoLink() {
    CDlgPrecision dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return;
    AutoLinkRings(DecimalValue(dlg.m_fPrecision)); // the distance typed
}

void CKnotEditOperator::AutoLinkRings(double d) {
    const int count = m_currRingArray.GetRingNumbers();
    LinkPool pool;
    for (int r = 0; r < count; ++r) {
        const int n = m_currRingArray.GetRingFigureNumber(r);
        if (n <= 0)
            continue;
        pool.rings.push_back(r);
        pool.starts.push_back(m_currRingArray.GetFigure(r, 0).pt[0]);
        pool.ends.push_back(m_currRingArray.GetFigure(r, n - 1).pt[3]);
    }
    CRingArray rings;
    while (!pool.rings.empty()) {
        // The first ring still in the pool starts the next chain.
        const int r = pool.rings.front();
        pool.rings.erase(pool.rings.begin());
        pool.starts.erase(pool.starts.begin());
        pool.ends.erase(pool.ends.begin());
        CFigureArray chain;
        m_currRingArray.GetRing(chain, r);
        while (LinkNearestRing(chain, m_currRingArray, pool, d)) {
        }
        ReverseFigureArray(chain);
        while (LinkNearestRing(chain, m_currRingArray, pool, d)) {
        }
        if (GetDistPtToPt(chain.GetAt(0).pt[0], chain.GetAt(chain.GetSizes() - 1).pt[3]) < d)
            CloseAtMidpoint(chain);
        CopyRing(rings, chain, m_currRingArray.GetRingAttr(r));
    }
    ReplaceEditRings(rings, 1);
}

int CKnotEditOperator::LinkNearestRing(CFigureArray& chain, CRingArray& rings, LinkPool& pool, double d) {
    const int n = chain.GetSizes();
    if (n <= 0 || pool.rings.empty() || !(d >= 0))
        return 0;
    const CDPoint e = chain.GetAt(n - 1).pt[3];
    double best = -1;
    size_t at = 0;
    int atEnd = 0;
    for (size_t i = 0; i < pool.rings.size(); ++i) {
        const CDPoint s = pool.starts[i], t = pool.ends[i];
        const double ds = (s.x - e.x) * (s.x - e.x) + (s.y - e.y) * (s.y - e.y);
        const double dt = (t.x - e.x) * (t.x - e.x) + (t.y - e.y) * (t.y - e.y);
        if (best < 0 || ds < best) {
            best = ds;
            at = i;
            atEnd = 0;
        }
        if (dt < best) {
            best = dt;
            at = i;
            atEnd = 1;
        }
    }
    if (best > d * d)
        return 0;
    CFigureArray figs;
    rings.GetRing(figs, pool.rings[at]);
    const int first = chain.GetSizes();
    if (atEnd)
        AppendReversed(chain, figs);
    else
        AppendFigs(chain, figs, 0, figs.GetSizes());
    tagFIGURE f = chain.GetAt(first);
    f.pt[0] = e;
    chain.SetAt(f, first);
    pool.rings.erase(pool.rings.begin() + (std::ptrdiff_t)at);
    pool.starts.erase(pool.starts.begin() + (std::ptrdiff_t)at);
    pool.ends.erase(pool.ends.begin() + (std::ptrdiff_t)at);
    return 1;
}

// ---- whole rings

void CKnotEditOperator::Exploder() {
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            if (!RingHasSelRecord(ring))
                return 0;
            for (int i = 0; i < figs.GetSizes(); ++i) {
                CFigureArray one;
                one.Add(figs.GetAt(i));
                out.AddNewRing(one);
            }
            return 1;
        },
        1);
}

void CKnotEditOperator::DeleteRing() {
    RebuildRings([this](int ring, CFigureArray&, CRingArray&) { return RingHasSelRecord(ring); }, 1);
}

void CKnotEditOperator::ReverseRing() {
    RebuildRings(
        [this](int ring, CFigureArray& figs, CRingArray& out) {
            if (!RingHasSelRecord(ring))
                return 0;
            ReverseFigureArray(figs);
            AddChain(out, figs);
            return 1;
        },
        1);
}

// Makes the pressed point the start of its closed ring; a point on a figure's body cuts the figure.
void CKnotEditOperator::SetStart() {
    if (!CanbeSetStart())
        return;
    const tagKNOTPOINT down = m_downKnot;
    RebuildRings(
        [down](int ring, CFigureArray& figs, CRingArray& out) {
            if (ring != down.ring)
                return 0;
            const double t = GetFigurePara(figs.GetAt(down.figure), down.pt);
            CFigureArray chain;
            CutClosedAt(figs, down.figure, t, chain, chain);
            AddChain(out, chain);
            return 1;
        },
        1);
}
