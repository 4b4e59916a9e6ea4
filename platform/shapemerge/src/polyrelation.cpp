/*
 * Holds two ring sets and hands each question to the region functions, which flatten both afresh,
 * so no result is cached between calls.
 */
#include "polyrelation.h"
#include "shapemerge.h"

void CCalcPolyRelation::SetInitPolygon(CRingArray& a, CRingArray& b) {
    m_a.RemoveAll();
    m_a.Add(a);
    m_b.RemoveAll();
    m_b.Add(b);
}

int CCalcPolyRelation::GetCombineRing(CRingArray& out) {
    return CombineRegions(out, m_a, m_b, SM_UNION);
}

int CCalcPolyRelation::GetDiffRingAB(CRingArray& out) {
    return CombineRegions(out, m_a, m_b, SM_DIFFERENCE);
}

int CCalcPolyRelation::GetUncloseClipRing(CRingArray& out, int flag) {
    CRingArray inside, outside;
    const int n = CutOpenRings(inside, outside, m_a, m_b);
    if (n <= 0)
        return 0;
    // Numbers run on from inside to outside: after two inside pieces, the outside ones start at 2.
    CRingArray& kept = flag ? outside : inside;
    out.Add(kept);
    return kept.GetRingNumbers();
}
