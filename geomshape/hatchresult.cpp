// Hole points and 2D hatch results of listed rings of a plain ring array.
//
// Each call fills a fill object of its own with the listed rings as they are (no band, no cleaning, so
// ring and figure numbers of the crossings match the rings added) and asks it for the hatch. For hole
// points the rings are turned into the hatch frame here and the holes turned back; for hatch lines the
// fill object turns them itself.
#include "hatchresult.h"
#include "graveringarray.h"

#include <cmath>

namespace {

// Copies the listed rings (indexes past the last ring are passed over) into the fill, turning every
// figure by angle first when turn is set: points 0 and 3, and the inner points of every figure that is
// not a line.
void AddListed(CGraveRingArray& fill, const CRingArray& rings, const CWordArray& ringList, bool turn,
               double angle) {
    const int n = rings.GetRingNumbers();
    CFigureArray ring(16 * (int)sizeof(tagFIGURE));
    for (INT_PTR i = 0; i < ringList.GetSize(); i++) {
        const int r = ringList[i];
        if (r >= n)
            continue;
        rings.GetRing(ring, r);
        if (turn) {
            for (int k = 0; k < ring.GetSizes(); k++) {
                tagFIGURE f = ring.GetAt(k);
                f.pt[0] = f.pt[0].GetRotate(angle);
                f.pt[3] = f.pt[3].GetRotate(angle);
                if (f.type != FIG_LINE) {
                    f.pt[1] = f.pt[1].GetRotate(angle);
                    f.pt[2] = f.pt[2].GetRotate(angle);
                }
                ring.SetAt(f, k);
            }
        }
        fill.AddNewRing(ring);
    }
}

} // namespace

int GetSetHoleResult(CArray<C3DDPoint, C3DDPoint>& out, CWordArray& counts, const CRingArray& rings,
                     const CWordArray& ringList, tagHELD holeSpacing, double lineSpacing, double depth,
                     double angleDegrees, int stagger) {
    const double angle = angleDegrees * GEOM_PI / 180;
    CGraveRingArray fill;
    AddListed(fill, rings, ringList, std::fabs(angleDegrees) > GEOM_EPS, angle);
    const INT_PTR first = out.GetSize();
    if (!fill.GetHolePoints(out, counts, holeSpacing, lineSpacing, depth, stagger))
        return 0;
    for (INT_PTR i = first; i < out.GetSize(); i++) {
        const CDPoint p = CDPoint(out[i].x, out[i].y).GetRotate(-angle);
        out[i].x = p.x;
        out[i].y = p.y;
    }
    return 1;
}

int GetNew2DResult(CDPointArray& out, CWordArray& counts, const CRingArray& rings, const CWordArray& ringList,
                   double sortSpacing, double step, double angleDegrees, int continuous, double linkLength) {
    CGraveRingArray fill;
    fill.SetGraveAngle(angleDegrees);
    AddListed(fill, rings, ringList, false, 0);
    if (continuous)
        return fill.GetContinueDrawLines(out, counts, sortSpacing, step, 1, 1, linkLength);
    return fill.GetDrawLines(nullptr, out, counts, sortSpacing, step, 2, 2);
}

int Get2DResult(CDPointArray& out, CWordArray& counts, const CRingArray& rings, const CWordArray& ringList,
                double sortSpacing, double step, int style) {
    CGraveRingArray fill(style);
    AddListed(fill, rings, ringList, false, 0);
    return fill.GetDrawLines(nullptr, out, counts, sortSpacing, step, 2, 2);
}
