// Node editor commands that convert segments, reduce and refine knots, extend and cut figures, align
// knots and round corners, and the common rebuild pattern they share with the other commands.
//
// Every command that changes the rings takes the editor's picture off the screen first, records one undo
// step, changes the rings and draws the picture again, so that one undo takes back exactly one command
// and the exclusive-or picture always matches the rings.
#include "knoteditoperator.h"
#include "knotchain.h"

#include "cornerround.h"
#include "curvefit.h"
#include "dlgeditcmd.h"
#include "dlgsplittrans.h"
#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "pathposition.h"
#include "pointdist.h"
#include "ringintersect.h"
#include "shapemerge.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using knotchain::AddChain;
using knotchain::AppendFigs;

// A common point counts as lying on a figure this close to it.
constexpr double ON_FIGURE = 0.0001;
// The point spacing of the section that DoMinusPt refits, and the fit's tolerance, mm.
constexpr double SECTION_STEP = 0.5;
constexpr double SECTION_TOLERANCE = 1.0;
// The smoothing of AutoSmooth: thinning tolerance (mm) and handle tension.
constexpr double SMOOTH_TOLERANCE = 1.0;
constexpr double SMOOTH_TENSION = 1.0;

bool IsLine(const tagFIGURE& f) {
    return f.type == FIG_LINE;
}

bool OnFigure(const CDPoint& p, const tagFIGURE& f) {
    CDPoint nearest;
    return GetDistPtToFigure(p, f, nearest) < ON_FIGURE;
}

// has is a result of Piece, which leaves its output unwritten when it returns 0; such a figure
// must not reach the chain.
void AddIf(CFigureArray& chain, const tagFIGURE& figure, int has) {
    if (has)
        chain.Add(figure);
}

// The figure cut to the parameters t1 .. t2 with its ends set exactly; 0 when the piece has no length.
int Piece(tagFIGURE f, double t1, double t2, const CDPoint* start, const CDPoint* end, tagFIGURE& out) {
    // f is a copy, so the caller's figure stays whole. The ends are overwritten with the given
    // points because computed ends could differ slightly, and neighbouring pieces must meet in
    // exactly the same point. A cut at the very start of a figure gives a head whose ends
    // coincide, and that counts as no piece.
    if (!GetPartFig(f, t1, t2))
        return 0;
    if (start)
        f.pt[0] = *start;
    if (end)
        f.pt[3] = *end;
    if (CDPoint(f.pt[0]) == CDPoint(f.pt[3]))
        return 0;
    out = f;
    return 1;
}

// Works on a copy and stores it back. Just the end point moves, the inner points stay; index must
// name an existing figure, so callers check for an empty chain where one can occur.
void SetChainEnd(CFigureArray& chain, int index, const CDPoint& p) {
    tagFIGURE f = chain.GetAt(index);
    f.pt[3] = p;
    chain.SetAt(f, index);
}
void SetChainStart(CFigureArray& chain, int index, const CDPoint& p) {
    tagFIGURE f = chain.GetAt(index);
    f.pt[0] = p;
    chain.SetAt(f, index);
}

} // namespace

// ---- the common rebuild pattern

void CKnotEditOperator::BuildRings(const std::function<int(int, CFigureArray&, CRingArray&)>& rebuild) {
    // rebuild gets the ring number, a copy of its figures and the output. Returning 0 keeps the
    // figures as passed; any other value means that rebuild has added the replacement itself, and
    // if it added nothing the ring disappears. The result is collected apart because rebuild still
    // looks up rings and selection records by their old numbers.
    CRingArray out;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        CFigureArray figures;
        m_currRingArray.GetRing(figures, r);
        // Marks where this ring's output begins, since one ring may become several or none.
        const int first = out.GetRingNumbers();
        const int attr = m_currRingArray.GetRingAttr(r);
        if (!rebuild(r, figures, out)) {
            if (figures.GetSizes() > 0)
                out.AddNewRing(figures);
            for (int i = first; i < out.GetRingNumbers(); ++i)
                out.SetRingAttr(i, attr);
            continue;
        }
        // New rings inherit the attribute of their source unless rebuild has already given them
        // one other than 0.
        for (int i = first; i < out.GetRingNumbers(); ++i)
            if (out.GetRingAttr(i) == 0)
                out.SetRingAttr(i, attr);
    }
    m_currRingArray.RemoveAll();
    m_currRingArray.Add(out);
}

void CKnotEditOperator::CommitRings(CRingArray& rings, int endSelection) {
    // rings replaces the whole contents, so it must also hold the rings that did not change.
    // InitialStatus runs inside the change, before the picture is drawn again.
    ChangeInPlace([&] {
        m_currRingArray.RemoveAll();
        m_currRingArray.Add(rings);
        if (endSelection)
            InitialStatus();
    });
}

void CKnotEditOperator::ChangeInPlace(const std::function<void()>& change) {
    // Without a window nothing is drawn, but the undo step and the change still take place.
    std::unique_ptr<CClientDC> dc;
    if (m_pView && m_pView->m_hWnd)
        dc = std::make_unique<CClientDC>(m_pView);
    if (dc)
        OnDraw(dc.get());
    // Has to stand before the change, so that the step holds the rings as they were. Calls must
    // not be nested: an inner one would record a second step and draw the picture in between.
    AddUndo();
    change();
    if (dc)
        OnDraw(dc.get());
}

// Returns copies, so callers can change figures while they walk the list. Records that no longer
// name an existing figure of the ring are left out.
std::vector<tagKNOTPOINT> CKnotEditOperator::RingSelection(int ring) {
    std::vector<tagKNOTPOINT> out;
    CDWordArray records;
    m_slctKnotIndex.GetRelativeKeys(ring, records);
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const tagKNOTPOINT k = m_slctKnots.GetAt((int)records[i]);
        if (k.ring == ring && HasFigure(ring, k.figure))
            out.push_back(k);
    }
    return out;
}

// AutoSmooth, MinusPt and RefinePt ask this before they change anything, so that a command without
// a selection leaves no undo step.
int CKnotEditOperator::AnyRingSelected() {
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r)
        if (RingHasSelRecord(r))
            return 1;
    return 0;
}

// ---- converting segments

// Only the knot inside a ring has a corner: the start knot and the end knot of an open ring have none.
void CKnotEditOperator::ChangeToHVLine() {
    ChangeInPlace([this] {
        for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
            const int n = m_currRingArray.GetRingFigureNumber(r);
            for (const tagKNOTPOINT& k : RingSelection(r)) {
                // With fewer than two figures the one before the knot would be the same as the one
                // after it.
                if (n < 2 || k.kind == KNOT_END || (k.figure == 0 && !IsRingClosed(r)))
                    continue;
                // Wraps round in a closed ring: for figure 0 of 5 the one before it is 4.
                const int prevIndex = (k.figure + n - 1) % n;
                // Read afresh for each knot, so a corner builds on the lines that an earlier
                // selected knot has already moved.
                tagFIGURE prev = m_currRingArray.GetFigure(r, prevIndex),
                          cur = m_currRingArray.GetFigure(r, k.figure);
                if (!IsLine(prev) || !IsLine(cur))
                    continue;
                const CDPoint P = prev.pt[0], Q = prev.pt[3], D = cur.pt[3];
                // Moves the shared knot so that the steeper line becomes upright and the other
                // level, or the reverse. With P = (0, 0), Q = (1, 5) and D = (6, 4) the first line
                // is steep, so the corner is (0, 4): up from (0, 0), then across to (6, 4). P and
                // D stay where they are. Equal differences count as steep.
                const CDPoint corner =
                    std::fabs(P.y - Q.y) >= std::fabs(P.x - Q.x) ? CDPoint(P.x, D.y) : CDPoint(D.x, P.y);
                // Both lines get the same corner point; setting one alone would break the ring at
                // this knot.
                prev.pt[3] = corner;
                m_currRingArray.SetFigure(r, prevIndex, prev);
                cur.pt[0] = corner;
                m_currRingArray.SetFigure(r, k.figure, cur);
            }
        }
    });
}

// change works on a copy, which is stored when it returns non-zero. A figure selected by two knots
// comes up twice; the type tests in ChangeToLine and ChangeToCurve make the second visit do
// nothing.
void CKnotEditOperator::ChangeSelectedFigures(const std::function<int(tagFIGURE&)>& change) {
    ChangeInPlace([&] {
        for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r)
            for (const tagKNOTPOINT& k : RingSelection(r)) {
                tagFIGURE f = m_currRingArray.GetFigure(r, k.figure);
                if (change(f))
                    m_currRingArray.SetFigure(r, k.figure, f);
            }
    });
}

void CKnotEditOperator::ChangeToLine() {
    ChangeSelectedFigures([](tagFIGURE& f) {
        if (f.type != FIG_BEZIER)
            return 0;
        f.type = FIG_LINE;
        return 1;
    });
}

void CKnotEditOperator::ChangeToCurve() {
    ChangeSelectedFigures([](tagFIGURE& f) {
        if (!IsLine(f))
            return 0;
        const CDPoint a = f.pt[0], b = f.pt[3];
        f.type = FIG_BEZIER;
        // Handles at the thirds of the line keep its course unchanged: from (0, 0) to (9, 0) they
        // lie at (3, 0) and (6, 0).
        f.pt[1] = (a * 2 + b) * (1.0 / 3);
        f.pt[2] = (a + b * 2) * (1.0 / 3);
        return 1;
    });
}

void CKnotEditOperator::AcuteAngle() {
    RebuildRings(
        [this](int r, CFigureArray& figures, CRingArray& out) {
            // A figure may be listed twice when two of its knots are selected; the search below
            // asks just whether it is there.
            std::vector<int> beziers;
            for (const tagKNOTPOINT& k : RingSelection(r))
                if (figures.GetAt(k.figure).type == FIG_BEZIER)
                    beziers.push_back(k.figure);
            // Returning 0 leaves a ring without selected curves as it is.
            if (beziers.empty())
                return 0;
            CFigureArray chain;
            for (int i = 0; i < figures.GetSizes(); ++i) {
                const tagFIGURE f = figures.GetAt(i);
                if (std::find(beziers.begin(), beziers.end(), i) == beziers.end()) {
                    chain.Add(f);
                    continue;
                }
                const CDPoint p[4] = {f.pt[0], f.pt[1], f.pt[2], f.pt[3]};
                CIntersectPointArray cross;
                std::vector<CDPoint> corners;
                // The curve gives way to the lines of its handles. For points (0, 0), (4, 4), (0,
                // 4) and (4, 0) the two handle lines cross at (2, 2), and two lines through that
                // point replace the curve. Without a single crossing, three lines follow the four
                // points.
                if (GetPointsofLineLineIntersect(cross, p[0], p[1], p[2], p[3]) == 1)
                    corners = {p[0], cross[0].point, p[3]};
                else
                    corners = {p[0], p[1], p[2], p[3]};
                for (size_t c = 0; c + 1 < corners.size(); ++c)
                    chain.Add(LineFigure(corners[c], corners[c + 1]));
            }
            out.AddNewRing(chain);
            return 1;
        },
        0);
}

void CKnotEditOperator::AutoSmooth() {
    if (!AnyRingSelected())
        return;
    RebuildRings(
        [this](int r, CFigureArray& figures, CRingArray& out) {
            if (!RingHasSelRecord(r))
                return 0;
            CFigureArray chain;
            // One selected knot is enough to have the whole ring smoothed, not just the figures
            // next to it.
            AutoSmoothFigArray(chain, figures, SMOOTH_TOLERANCE, SMOOTH_TENSION);
            AddChain(out, chain);
            return 1;
        },
        1);
}

// ---- reducing and refining

void CKnotEditOperator::MinusPt() {
    CDlgPrecision dlg(m_pView);
    // Cancelling, or having nothing selected, ends the command before an undo step is recorded.
    if (dlg.DoModal() != IDOK || !AnyRingSelected())
        return;
    const double tolerance = DecimalValue(dlg.m_fPrecision); // the tolerance typed
    ChangeInPlace([this, tolerance] {
        DoAllMinus(tolerance);
        // The rebuilt rings have other figure numbers than those the selection records were made
        // for, so the status is reset before the picture is drawn again.
        InitialStatus();
    });
}

void CKnotEditOperator::RefinePt() {
    if (!AnyRingSelected())
        return;
    ChangeInPlace([this] {
        DoAllRefine();
        InitialStatus();
    });
}

void CKnotEditOperator::DoAllMinus(double tolerance) {
    if (!AnyRingSelected())
        return;
    // Neither records an undo step nor draws; the caller wraps it in ChangeInPlace, as MinusPt
    // does. The same holds for DoAllRefine.
    BuildRings([this, tolerance](int r, CFigureArray& figures, CRingArray& rings) {
        if (!RingHasSelRecord(r))
            return 0;
        CFigureArray chain;
        Get3DCurveFromLine(m_pView, chain, figures, IsRingClosed(r), tolerance);
        AddChain(rings, chain);
        return 1;
    });
}

void CKnotEditOperator::DoAllRefine() {
    if (!AnyRingSelected())
        return;
    BuildRings([this](int r, CFigureArray& figures, CRingArray& rings) {
        if (!RingHasSelRecord(r))
            return 0;
        CFigureArray chain;
        for (int i = 0; i < figures.GetSizes(); ++i) {
            const tagFIGURE f = figures.GetAt(i);
            CDPoint middle, direction;
            // The middle is found by length and then turned into a parameter, because on a curve
            // half the length need not be at parameter 0.5.
            GetFigurePoint(f, middle, direction, GetLineLength(f) * 0.5);
            const double t = GetFigurePara(f, middle);
            tagFIGURE head, tail;
            const int hasHead = Piece(f, 0, t, nullptr, &middle, head);
            const int hasTail = Piece(f, t, 1, &middle, nullptr, tail);
            if (hasHead)
                chain.Add(head);
            if (hasTail)
                chain.Add(tail);
            // A figure too short to give either piece is kept whole, so the ring does not lose it.
            if (!hasHead && !hasTail)
                chain.Add(f);
        }
        AddChain(rings, chain);
        return 1;
    });
}

// The two records that bound the section must both lie in the knot's ring: a record of another ring
// names a figure of that ring, not of this one.
void CKnotEditOperator::DoMinusPt(tagKNOTPOINT& knot) {
    if (m_slctKnots.GetSizes() < 2 || !HasFigure(knot.ring, knot.figure))
        return;
    const tagKNOTPOINT s1 = m_slctKnots.GetAt(0), s2 = m_slctKnots.GetAt(1);
    const int r = knot.ring;
    if (s1.ring != r || s2.ring != r || !HasFigure(r, s1.figure) || !HasFigure(r, s2.figure))
        return;
    // The order in which the two records were selected does not matter: j is the lower figure
    // number, i the higher.
    const int j = std::min(s1.figure, s2.figure), i = std::max(s1.figure, s2.figure);
    const int n = m_currRingArray.GetRingFigureNumber(r);
    const bool closed = IsRingClosed(r) != 0;
    // Two knots divide a closed ring into two runs, and the given knot chooses which one is
    // refitted. With 8 figures and records at 2 and 5, knot 3 picks figures 2 to 4, while knot 6
    // picks 5 to 7 followed by 0 and 1. An open ring has just the run between the records.
    const bool inner = !closed || (knot.figure >= j && knot.figure <= i);
    CFigureArray figures, section;
    m_currRingArray.GetRing(figures, r);
    if (inner) {
        AppendFigs(section, figures, j, i);
    } else {
        AppendFigs(section, figures, i, n);
        AppendFigs(section, figures, 0, j);
    }
    // Both records on the same figure leave nothing between them, and the ring stays unchanged.
    if (section.GetSizes() == 0)
        return;
    CDPointArray points;
    GetLinePointArray(points, section, SECTION_STEP, 0);
    CFigureArray lines, fitted;
    // The fit takes lines, so the sampled points are joined up first. It is run as an open curve
    // even in a closed ring, since the section has two ends.
    for (INT_PTR p = 0; p + 1 < points.GetSize(); ++p)
        lines.Add(LineFigure(points[p], points[p + 1]));
    Get3DCurveFromLine(m_pView, fitted, lines, 0, SECTION_TOLERANCE);
    const int m = fitted.GetSizes();
    if (m == 0)
        return;
    // The fitted curve need not begin and end exactly on the old knots, so the kept neighbours are
    // pulled to its ends below.
    const CDPoint fitStart = fitted.GetAt(0).pt[0], fitEnd = fitted.GetAt(m - 1).pt[3];
    CFigureArray chain;
    if (inner) {
        AppendFigs(chain, figures, 0, j);
        if (chain.GetSizes() > 0)
            SetChainEnd(chain, chain.GetSizes() - 1, fitStart);
        AppendFigs(chain, fitted, 0, m);
        // Remembers where the figures after the section begin, so that the first of them can be
        // joined to the end of the fit.
        const int rest = chain.GetSizes();
        AppendFigs(chain, figures, i, n);
        if (chain.GetSizes() > rest)
            SetChainStart(chain, rest, fitEnd);
        // Closes the ring again, since the fit may have moved the point where it starts and ends.
        if (closed)
            SetChainStart(chain, 0, chain.GetAt(chain.GetSizes() - 1).pt[3]);
    } else {
        // The kept run comes first here, so the ring now starts at the knot of figure j and its
        // figures are renumbered.
        AppendFigs(chain, figures, j, i);
        if (chain.GetSizes() > 0)
            SetChainEnd(chain, chain.GetSizes() - 1, fitStart);
        AppendFigs(chain, fitted, 0, m);
        SetChainStart(chain, 0, chain.GetAt(chain.GetSizes() - 1).pt[3]);
    }
    RebuildRings(
        [r, &chain](int ring, CFigureArray&, CRingArray& out) {
            if (ring != r)
                return 0;
            out.AddNewRing(chain);
            return 1;
        },
        0);
}

// ---- extending and cutting

int CKnotEditOperator::OneCrossing(const tagKNOTPOINT& target, tagKNOTPOINT& selected, CDPoint& crossing) {
    if (!HasFigure(target.ring, target.figure))
        return 0;
    // Reads the first selection record without a check of its own; DoExtendPt and DoCutPt test
    // CanbeExtend or CanbeCut before they call this.
    selected = m_slctKnots.GetAt(0);
    if (target.ring == selected.ring && target.figure == selected.figure)
        return 0;
    CIntersectPointArray cross;
    // Two or more crossings would leave open which one is meant, so exactly one is required.
    if (GetFigureInsectPoints(m_currRingArray.GetFigure(selected.ring, selected.figure),
                              m_currRingArray.GetFigure(target.ring, target.figure), cross) != 1 ||
        cross.GetSize() != 1)
        return 0;
    crossing = cross[0].point;
    return 1;
}

void CKnotEditOperator::DoExtendPt(tagKNOTPOINT& knot) {
    tagKNOTPOINT s;
    CDPoint x;
    if (!CanbeExtend() || !OneCrossing(knot, s, x))
        return;
    tagFIGURE a = m_currRingArray.GetFigure(s.ring, s.figure);
    // To extend, the crossing must lie on the target but off the selected figure; if the selected
    // figure already reaches it there is nothing to lengthen.
    if (OnFigure(x, a) || !OnFigure(x, m_currRingArray.GetFigure(knot.ring, knot.figure)))
        return;
    const int n = m_currRingArray.GetRingFigureNumber(s.ring);
    // The end nearer to the crossing moves, and the figure's end wins a tie. It must also be a
    // free end of the run: the end of the last figure or the start of the first. Moving an inner
    // end would tear the figure from its neighbour.
    if (GetDistPtToPt(x, a.pt[3]) <= GetDistPtToPt(x, a.pt[0])) {
        if (s.figure != n - 1)
            return;
        a.pt[3] = x;
    } else {
        if (s.figure != 0)
            return;
        a.pt[0] = x;
    }
    ChangeInPlace([&] { m_currRingArray.SetFigure(s.ring, s.figure, a); });
}

void CKnotEditOperator::DoCutPt(tagKNOTPOINT& knot) {
    tagKNOTPOINT s;
    CDPoint x;
    if (!CanbeCut() || !OneCrossing(knot, s, x))
        return;
    const int rt = knot.ring, kt = knot.figure, rs = s.ring, ks = s.figure;
    const tagFIGURE ft = m_currRingArray.GetFigure(rt, kt), fs = m_currRingArray.GetFigure(rs, ks);
    if (!OnFigure(x, ft) || !OnFigure(x, fs))
        return;
    // The head (0) and tail (1) of each figure at the crossing, when they have length.
    tagFIGURE tp[2], sp[2];
    const double tt = GetFigurePara(ft, x), ts = GetFigurePara(fs, x);
    // The head of each figure ends, and the tail begins, at the same point x, so all the pieces
    // meet exactly there.
    const int hasT[2] = {Piece(ft, 0, tt, nullptr, &x, tp[0]), Piece(ft, tt, 1, &x, nullptr, tp[1])};
    const int hasS[2] = {Piece(fs, 0, ts, nullptr, &x, sp[0]), Piece(fs, ts, 1, &x, nullptr, sp[1])};
    CRingArray out;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        // Rings not involved are copied first, each with its attribute, and empty ones are
        // dropped. The cut rings follow them, so ring numbers can change.
        if (r == rt || r == rs || m_currRingArray.GetRingFigureNumber(r) == 0)
            continue;
        CFigureArray figures;
        m_currRingArray.GetRing(figures, r);
        out.AddNewRing(figures);
        out.SetRingAttr(out.GetRingNumbers() - 1, m_currRingArray.GetRingAttr(r));
    }
    // Figures before the cut figure with its head, then its tail with the figures after it.
    const int untouched = out.GetRingNumbers();
    // With five figures and k = 2 this gives one ring of figures 0, 1 and the head, and another of
    // the tail, 3 and 4. A side without any figures adds no ring.
    auto cutRing = [&](int ring, int k, const tagFIGURE* piece, const int* has) {
        const int first = out.GetRingNumbers();
        CFigureArray figures, chain;
        m_currRingArray.GetRing(figures, ring);
        AppendFigs(chain, figures, 0, k);
        AddIf(chain, piece[0], has[0]);
        AddChain(out, chain);
        chain.RemoveAll();
        AddIf(chain, piece[1], has[1]);
        AppendFigs(chain, figures, k + 1, figures.GetSizes());
        AddChain(out, chain);
        for (int i = first; i < out.GetRingNumbers(); ++i)
            out.SetRingAttr(i, m_currRingArray.GetRingAttr(ring));
    };
    // Two cuts in one ring have to be made together: cutting it twice in turn would copy its
    // figures twice.
    if (rt != rs) {
        cutRing(rt, kt, tp, hasT);
        cutRing(rs, ks, sp, hasS);
    } else {
        // The figure met first along the ring is lo, the other hi.
        const bool tFirst = kt < ks;
        const int lo = tFirst ? kt : ks, hi = tFirst ? ks : kt;
        const tagFIGURE* loP = tFirst ? tp : sp;
        const tagFIGURE* hiP = tFirst ? sp : tp;
        const int* loHas = tFirst ? hasT : hasS;
        const int* hiHas = tFirst ? hasS : hasT;
        CFigureArray figures, chain;
        m_currRingArray.GetRing(figures, rt);
        const int n = figures.GetSizes();
        // The part after the later cut runs on into the part before the earlier one when the ring
        // is closed. With six figures, lo = 1 and hi = 4, the first ring is the tail of 4, then 5,
        // 0 and the head of 1. In an open ring these are two separate rings.
        AddIf(chain, hiP[1], hiHas[1]);
        AppendFigs(chain, figures, hi + 1, n);
        if (!IsRingClosed(rt)) {
            AddChain(out, chain);
            chain.RemoveAll();
        }
        AppendFigs(chain, figures, 0, lo);
        AddIf(chain, loP[0], loHas[0]);
        AddChain(out, chain);
        chain.RemoveAll();
        // The loop between the two cuts: in the same example the tail of 1, then 2, 3 and the head
        // of 4. It begins and ends at the crossing.
        AddIf(chain, loP[1], loHas[1]);
        AppendFigs(chain, figures, lo + 1, hi);
        AddIf(chain, hiP[0], hiHas[0]);
        AddChain(out, chain);
    }
    if (rt == rs) // the pieces of a ring crossing itself keep its attribute
        for (int i = untouched; i < out.GetRingNumbers(); ++i)
            out.SetRingAttr(i, m_currRingArray.GetRingAttr(rt));
    CommitRings(out, 0);
}

// ---- aligning and rounding

// In an open ring the start knot has no figure before it and the end knot none after it.
void CKnotEditOperator::Align(int mode) {
    ChangeInPlace([this, mode] {
        // The first selected knot met in ring order sets the reference and stays where it is;
        // later ones take over its x in mode 0 and its y otherwise. With a reference of 10 in mode
        // 0, a knot at (12, 7) moves to (10, 7).
        bool haveReference = false;
        double reference = 0;
        auto coordinate = [mode](CDPoint p) -> double { return mode == 0 ? p.x : p.y; };
        auto setCoordinate = [mode, &reference](tagFIGURE& f, int index) {
            CDPoint p = f.pt[index];
            (mode == 0 ? p.x : p.y) = reference;
            f.pt[index] = p;
        };
        for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
            const int n = m_currRingArray.GetRingFigureNumber(r);
            const bool closed = IsRingClosed(r) != 0;
            for (const tagKNOTPOINT& k : RingSelection(r)) {
                if (k.kind != KNOT_START && k.kind != KNOT_END)
                    continue;
                // Index 0 is a figure's start point and 3 its end point, so 3 - own below is the
                // opposite end.
                const int own = k.kind == KNOT_START ? 0 : 3;
                tagFIGURE f = m_currRingArray.GetFigure(r, k.figure);
                if (!haveReference) {
                    reference = coordinate(f.pt[own]);
                    haveReference = true;
                    continue;
                }
                setCoordinate(f, own);
                m_currRingArray.SetFigure(r, k.figure, f);
                // A knot is stored in two figures: a start knot is also the end of the figure
                // before, an end knot the start of the figure after. Both copies must move or the
                // ring comes apart.
                const int neighbour = k.kind == KNOT_START ? k.figure - 1 : k.figure + 1;
                if (!closed && (neighbour < 0 || neighbour >= n))
                    continue;
                const int index = (neighbour + n) % n;
                // Read after the first figure is stored. In a closed ring of one figure the
                // neighbour is that same figure, and an earlier copy would undo the first move.
                tagFIGURE g = m_currRingArray.GetFigure(r, index);
                setCoordinate(g, 3 - own);
                m_currRingArray.SetFigure(r, index, g);
            }
        }
    });
}

void CKnotEditOperator::RoundAngle() {
    CDlgRoundAngle dlg(m_pView);
    if (dlg.DoModal() != IDOK)
        return;
    const int mode = dlg.m_nMethod;
    const double values[3] = {DecimalValue(dlg.m_fRadius), DecimalValue(dlg.m_fDistance),
                              DecimalValue(dlg.m_fPercent)};
    // The method number picks which typed value counts; a number outside 0 to 2 falls back to 1.0.
    const double value = mode >= 0 && mode < 3 ? values[mode] : 1.0;
    RebuildRings(
        [this, mode, value](int r, CFigureArray& figures, CRingArray& out) {
            // The knots come in ascending order, so a single forward pass with next finds each one
            // as its figure is reached.
            const std::vector<int> knots = SortedSelKnots(r);
            if (knots.empty())
                return 0;
            const int n = figures.GetSizes();
            CFigureArray chain;
            size_t next = 0;
            for (int j = 0; j < n; ++j) {
                tagFIGURE cur = figures.GetAt(j);
                if (next < knots.size() && knots[next] == j) {
                    ++next;
                    // prev comes from the original figures, not from the chain, where the same
                    // line may already have a shorter start from the corner before. That is why
                    // just its new end is carried over to the chain.
                    tagFIGURE prev = figures.GetAt((j + n - 1) % n), arc;
                    // Rounding needs two lines that really meet. The test on the shared point also
                    // turns down the first knot of an open ring, whose figure before it is the
                    // last one and ends elsewhere.
                    if (IsLine(prev) && IsLine(cur) && CDPoint(prev.pt[3]) == CDPoint(cur.pt[0]) &&
                        GetRoundAngle(prev, cur, arc, mode, value)) {
                        if (chain.GetSizes() > 0)
                            SetChainEnd(chain, chain.GetSizes() - 1, prev.pt[3]);
                        chain.Add(arc);
                    }
                }
                chain.Add(cur);
            }
            // A corner rounded at knot 0 puts its arc first, before the last line is in the chain.
            // That line is therefore shortened here, by moving its end to the start of the chain.
            if (IsRingClosed(r) && chain.GetSizes() > 0)
                SetChainEnd(chain, chain.GetSizes() - 1, chain.GetAt(0).pt[0]);
            out.AddNewPureRing(chain);
            return 1;
        },
        0);
}
