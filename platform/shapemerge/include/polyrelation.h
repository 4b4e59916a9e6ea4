// The relation of two ring sets A and B, worked out as regions (closed sets) or as open contours cut by
// a region: union, difference and clipping. Results are appended to the caller's set.
#pragma once

#include "ringarray.h"
#include "shapemerge_api.h"

class SHAPEMERGE_API CCalcPolyRelation {
public:
    CCalcPolyRelation() = default;
    CCalcPolyRelation(const CCalcPolyRelation&) = delete;
    CCalcPolyRelation& operator=(const CCalcPolyRelation&) = delete;

    // Copies of a and b are kept; the sets given may change afterwards.
    void SetInitPolygon(CRingArray& a, CRingArray& b);
    // 1 when A is a closed set (the default), 0 when its rings are open contours.
    void SetCloseStatus(int closed) { m_closed = closed; }
    // Kept for callers that prepare before asking; the work is done by each question.
    void PrepareData() {}

    // The union of the regions of A and B.
    int GetCombineRing(CRingArray& out);
    // The region of A without the region of B.
    int GetDiffRingAB(CRingArray& out);
    // The open contours of A cut by the region of B: flag 1 keeps the parts outside B (those inside are
    // removed), 0 the parts inside.
    int GetUncloseClipRing(CRingArray& out, int flag);

private:
    CRingArray m_a;
    CRingArray m_b;
    int m_closed = 1;
};
