#include "bevelrings.h"

#include "figuregeom.h"
#include "figureparts.h"

void GetBevelWorkRings(CRingArray& out, CRingArray& in) {
    for (int i = 0; i < in.GetRingNumbers(); i++) {
        CFigureArray figs;
        in.GetRing(figs, i);
        if (figs.GetSizes() == 0)
            continue;
        const int dir = figs.GetAdvDirection();
        if ((i == 0 && dir == 0) || (i > 0 && dir == 1))
            ReverseFigureArray(figs);
        CDPointArray pts;
        GetLinePointArray(pts, figs, BEVEL_RING_STEP, 1);
        out.AddNewRing(pts);
    }
}
