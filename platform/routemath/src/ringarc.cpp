// Bezier curves to arcs over a whole ring set, ring by ring.
#include "routemath.h"

#include <vector>

void ChangeBezierToArc(CRingArray& out, CRingArray& in, double tolerance) {
    // Converted first, stored afterwards: in and out may be one set.
    const int n = in.GetRingNumbers();
    std::vector<CFigureArray> converted(n);
    std::vector<int> attrs(n);
    for (int r = 0; r < n; r++) {
        CFigureArray figs;
        in.GetRing(figs, r);
        ChangeBezierToArc(converted[r], figs, tolerance);
        attrs[r] = in.GetRingAttr(r);
    }
    out.RemoveAll();
    for (int r = 0; r < n; r++) {
        if (converted[r].GetSizes() > 0)
            out.AddNewRing(converted[r]);
        if (out.GetRingNumbers() == r) {
            // A ring without figures stays, empty, so that ring indexes match in's.
            out.m_RingStart.Add((DWORD)out.m_FigureArray.GetSizes());
            out.m_FigureNum.Add(0);
            out.m_RingAttr.Add(0);
        }
        out.SetRingAttr(r, attrs[r]);
    }
}
