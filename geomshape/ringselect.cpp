// Selection of rings by a clicked point and by attribute, and the enclosed area, all built on the nesting
// of rings.
//
// The area of a ring is taken from its flattened outline by the trapezoid sum, without sign; rings of even
// depth add to the total and rings of odd depth (holes) subtract from it, so the sense in which a ring
// runs does not matter.
#include "ringarray.h"
#include "ringnest.h"

#include "figureparts.h"

#include <cmath>
#include <vector>

namespace {

// Flattening step of the area (mm).
constexpr double AREA_STEP = 0.01;
constexpr int WORK_FIGURE_BLOCK = 64 * (int)sizeof(tagFIGURE);

} // namespace

int CRingArray::SetRingAttr(int attr, const CDPoint& point) {
    const int n = GetRingNumbers();
    std::vector<int> candidates;
    CFigureArray figs(WORK_FIGURE_BLOCK);
    CRingArray single;
    for (int i = 0; i < n; i++) {
        if (GetRingFigureNumber(i) == 0)
            continue;
        GetRing(figs, i);
        if (!figs.GetOutRect().PtInRect(point))
            continue;
        single.RemoveAll();
        single.AddNewRing(figs);
        if (single.IsPointInIt(point))
            candidates.push_back(i);
    }
    if (candidates.empty())
        return 0;
    if (candidates.size() == 1) {
        SetRingAttr(candidates[0], attr);
        return 1;
    }
    CRingArray copies;
    for (int c : candidates) {
        GetRing(figs, c);
        copies.AddNewRing(figs);
    }
    const int m = (int)candidates.size();
    std::vector<int> parents(m);
    CWordArray levels;
    GetPropInOut(copies, levels, parents.data());
    std::vector<char> encloses(m, 0);
    for (int k = 0; k < m; k++)
        if (parents[k] >= 0)
            encloses[parents[k]] = 1;
    for (int k = 0; k < m; k++)
        if (!encloses[k])
            SetRingAttr(candidates[k], attr);
    return 1;
}

void CRingArray::GetAttrAllRing(CRingArray& out, int attr, int, int mode) {
    const int n = GetRingNumbers();
    CFigureArray figs(WORK_FIGURE_BLOCK);
    if (!IsClose()) {
        for (int i = 0; i < n; i++) {
            if (GetRingAttr(i) != attr)
                continue;
            GetRing(figs, i);
            out.AddNewRing(figs);
        }
        return;
    }
    const bool reuse = mode != 0 && mode != 3 && m_pRingNest != nullptr && m_RingNestCount == n;
    if (!reuse) {
        FreeNestBuffer();
        m_pRingNest = new int[n > 0 ? n : 1];
        m_RingNestCount = n;
        CWordArray levels;
        GetPropInOut(*this, levels, m_pRingNest);
    }
    std::vector<int> list;
    for (int i = 0; i < n; i++)
        if (GetRingAttr(i) == attr)
            list.push_back(i);
    const size_t first = list.size();
    for (size_t k = 0; k < first; k++) {
        const int ring = list[k], parent = m_pRingNest[ring];
        if (parent >= 0 && GetRingAttr(parent) == attr)
            continue;
        for (int j = 0; j < n; j++)
            if (m_pRingNest[j] == ring)
                list.push_back(j);
    }
    std::vector<char> copied(n, 0);
    for (int ring : list) {
        if (copied[ring])
            continue;
        copied[ring] = 1;
        GetRing(figs, ring);
        out.AddNewRing(figs);
    }
    if (mode == 2 || mode == 3) {
        FreeNestBuffer();
        m_RingNestCount = 0;
    }
}

double CRingArray::CalcArea() {
    if (!IsClose())
        return 0;
    const int n = GetRingNumbers();
    if (n == 0)
        return 0;
    std::vector<int> parents(n);
    CWordArray levels;
    levels.SetSize(0, n);
    GetPropInOut(*this, levels, parents.data());
    CFigureArray figs(WORK_FIGURE_BLOCK);
    CDPointArray points;
    double total = 0;
    for (int i = 0; i < n; i++) {
        GetRing(figs, i);
        points.RemoveAll();
        GetLinePointArray(points, figs, AREA_STEP, 1);
        double area = 0;
        for (INT_PTR k = 0; k + 1 < points.GetSize(); k++)
            area += (points[k].x + points[k + 1].x) * (points[k + 1].y - points[k].y) / 2;
        total += (levels[i] % 2 != 0) ? -std::fabs(area) : std::fabs(area);
    }
    return std::fabs(total);
}
