// Cut rings with their leads, in the pen of each ring's state.
#include "cutringdraw.h"

namespace {

// Entries of the design colour set the rings are drawn with.
constexpr int COLOR_OPEN_RING = 5;
constexpr int COLOR_FORWARD_RING = 2;
constexpr int COLOR_BACKWARD_RING = 3;

} // namespace

void DrawCutRings(CDC* dc, CDrawOutput* output, const CDRect& view, const tagCOLORSET* set, CRingArray& rings,
                  CFigureArray& entries, CFigureArray& exits,
                  const std::function<void(int, CRingArray&)>& label) {
    CPen open(PS_SOLID, 1, set->crColor[COLOR_OPEN_RING]);
    CPen forward(PS_SOLID, 1, set->crColor[COLOR_FORWARD_RING]);
    CPen backward(PS_SOLID, 1, set->crColor[COLOR_BACKWARD_RING]);
    // Selected first only to obtain the caller's pen for the restore at the end; each ring picks
    // its own pen below.
    CPen* oldPen = dc->SelectObject(&open);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    CRingArray one;
    CFigureArray figs;
    for (int r = 0; r < rings.GetRingNumbers(); r++) {
        const int n = rings.GetRingFigureNumber(r);
        // An empty ring has no first or last figure to compare below, and its leads are skipped
        // with it.
        if (n <= 0)
            continue;
        rings.GetRing(figs, r);
        CPen* pen = &open;
        // Closed means the first figure's start equals the last figure's end, so a lone line from
        // (0,0) to (5,0) stays open and its direction is not asked for.
        if (rings.GetFigure(r, 0).pt[0] == rings.GetFigure(r, n - 1).pt[3])
            pen = figs.GetAdvDirection() ? &forward : &backward;
        dc->SelectObject(pen);
        one.RemoveAll();
        one.AddNewRing(figs);
        output->DrawRing(dc, view, one);
        output->DrawArrowOut(dc);
        // Must come before the leads, which reuse one and overwrite the ring in it.
        label(r, one);
        for (CFigureArray* leads : {&entries, &exits}) {
            // r also counts empty rings, so leads stay matched by index; a shorter array leaves
            // later rings without that lead.
            if (r >= leads->GetSizes())
                continue;
            figs.RemoveAll();
            figs.Add((*leads)[r]);
            one.RemoveAll();
            one.AddNewRing(figs);
            output->DrawRing(dc, view, one);
            output->DrawArrowOut(dc);
        }
    }
    // The local pens are destroyed on return, and GDI must not delete a pen still selected into a
    // DC.
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
    dc->SetBkMode(oldBk);
}
