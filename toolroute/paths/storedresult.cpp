// Stored results against today's calculation: the comparisons and the copies (see storedresult.h).
#include "storedresult.h"

namespace storedresult {

// All four points of a figure count whatever its type, the same four that SameFigure compares. The
// reach only grows, so calls can be chained from 0.
void Widen(double& reach, const CFigureArray& figures) {
    for (int i = 0; i < figures.GetSizes(); i++) {
        const tagFIGURE f = figures.GetAt(i);
        for (int k = 0; k < 4; k++) {
            const CDPoint p = f.pt[k];
            Widen(reach, p);
        }
    }
}

void Widen(double& reach, const CRingArray& rings) {
    for (int r = 0; r < rings.GetRingNumbers(); r++)
        for (int i = 0; i < rings.GetRingFigureNumber(r); i++) {
            const tagFIGURE f = rings.GetFigure(r, i);
            for (int k = 0; k < 4; k++) {
                const CDPoint p = f.pt[k];
                Widen(reach, p);
            }
        }
}

namespace {

// Type and flag must match exactly; slack applies to x and y separately, not to the distance
// between the points.
bool SameFigure(const tagFIGURE& f, const tagFIGURE& g, double slack) {
    if (f.type != g.type || f.flag != g.flag)
        return false;
    for (int k = 0; k < 4; k++) {
        const CDPoint p = f.pt[k], q = g.pt[k];
        if (!Near(p, q, slack))
            return false;
    }
    return true;
}

} // namespace

// Figures are paired by index, so the same figures in another order are a different result.
bool SameFigures(const CFigureArray& a, const CFigureArray& b, double slack) {
    if (a.GetSizes() != b.GetSizes())
        return false;
    for (int i = 0; i < a.GetSizes(); i++) {
        if (!SameFigure(a.GetAt(i), b.GetAt(i), slack))
            return false;
    }
    return true;
}

bool SameRings(const CRingArray& a, const CRingArray& b, double slack) {
    if (a.GetRingNumbers() != b.GetRingNumbers())
        return false;
    for (int r = 0; r < a.GetRingNumbers(); r++) {
        // Equal counts here also keep the index i below valid for both rings.
        if (a.GetRingFigureNumber(r) != b.GetRingFigureNumber(r) || a.GetRingAttr(r) != b.GetRingAttr(r))
            return false;
        for (int i = 0; i < a.GetRingFigureNumber(r); i++)
            if (!SameFigure(a.GetFigure(r, i), b.GetFigure(r, i), slack))
                return false;
    }
    return true;
}

// The target is emptied first, so passing one array as both arguments would leave it empty.
void TakeFigures(CFigureArray& to, const CFigureArray& from) {
    to.RemoveAll();
    for (int i = 0; i < from.GetSizes(); i++)
        to.Add(from.GetAt(i));
}

void TakeRings(CRingArray& to, CRingArray& from) {
    to.RemoveAll();
    to.Add(from);
}

bool TakeNearCut(const CutResult& stored, const CutResult& today, bool offset) {
    double reach = 0;
    // One reach covers both results: at 3000 mm the slack is about 0.000715 mm, plus the grid step
    // for an offset. A non-finite coordinate makes the slack infinite, but Near still refuses that
    // place.
    Widen(reach, stored.rings), Widen(reach, today.rings), Widen(reach, stored.entry);
    Widen(reach, today.entry), Widen(reach, stored.exit), Widen(reach, today.exit);
    const double slack = offset ? OffsetSlack(reach) : Slack(reach);
    if (!SameWords(stored.keys, today.keys) || !SameRings(stored.rings, today.rings, slack) ||
        !SameFigures(stored.entry, today.entry, slack) || !SameFigures(stored.exit, today.exit, slack))
        return false;
    // Copying starts only after every comparison has passed, so a refusal leaves the stored result
    // untouched. The keys are already equal and need no copy.
    TakeRings(stored.rings, today.rings);
    TakeFigures(stored.entry, today.entry);
    TakeFigures(stored.exit, today.exit);
    return true;
}

} // namespace storedresult
