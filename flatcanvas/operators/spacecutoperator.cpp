/*
 * The first press takes up the contours of a nearby element, and later drags only record bands in
 * m_splits while the contours stay as they are. SpaceCutRing then subtracts the cut bands, unites
 * the join bands with the result and finishes through EndOperator, which hands changed contours to
 * the view. Bands and drag shapes are drawn with XOR pens, so drawing the same shape again removes
 * it. The mouse and key handlers therefore draw the old state once more before they change a
 * record, then draw the new one.
 */
#include "spacecutoperator.h"
#include "devicebars.h"
#include "drawoutput.h"
#include "polyrelation.h"
#include "previewpen.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>

namespace {

// A drag may run in any direction, so the corners are sorted: (5, 2) and (1, 7) give left 1, top
// 2, right 5, bottom 7.
CDRect Normalised(CDPoint a, CDPoint b) {
    return CDRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

CSpaceCutOperator::CSpaceCutOperator() : CBaseEditOperator(CString("SPACECUTEDIT")) {}
CSpaceCutOperator::CSpaceCutOperator(CZoom2DView* pView, UINT nOperator)
    : CBaseEditOperator(pView, nOperator, CString("SPACECUTEDIT")) {}
CSpaceCutOperator::~CSpaceCutOperator() = default;

void CSpaceCutOperator::GetSplitRing(const tagSPLITRECORD& split, CRingArray& rings) {
    const CDPoint d = split.end - split.start;
    const double len = std::hypot(d.x, d.y);
    // v runs along the band with half the width as its length, and n is v turned by 90 degrees.
    // From (0, 0) to (10, 0) with width 2, v is (1, 0) and n is (0, 1), so the corners lie at y =
    // 1 and y = -1. The other branch avoids dividing by a length of almost zero; such a band
    // shrinks to practically a point.
    const CDPoint v = 2 * len >= 0.00001 ? d * (split.width / (2 * len)) : d * split.width;
    const CDPoint n(-v.y, v.x);
    CDPointArray points;
    points.Add(split.start + n);
    points.Add(split.end + n);
    points.Add(split.end - n);
    points.Add(split.start - n);
    // The first corner is repeated to close the ring.
    points.Add(split.start + n);
    rings.AddNewRing(points);
}

void CSpaceCutOperator::ResetSplitWidth(double w) {
    m_splitWidth = w;
    for (tagSPLITRECORD& s : m_splits)
        if (s.selected)
            s.width = w;
}

void CSpaceCutOperator::ReadToolBar() {
    if (m_paraInputWnd && m_paraInputWnd->GetSafeHwnd()) {
        // The message carries the addresses of two members, so it must be sent and not posted:
        // OnLButtonDown tests m_subOper as soon as this returns.
        m_paraInputWnd->SendMessage(WM_SPACECUT_SUBOPER, (WPARAM)&m_subOper, (LPARAM)&m_splitWidth);
        return;
    }
    // No tool bar: keep drawing cut bands of the present width.
    m_subOper = SPACECUT_CUT;
}

// The pen colour is XORed with the background on drawing, so the background is mixed in
// beforehand. On white, 0xFFFFFF ^ 0xFF gives 0xFFFF00, which drawn over white leaves 0x0000FF,
// red in a COLORREF.
COLORREF CSpaceCutOperator::Red() {
    return (m_pView ? m_pView->GetBkGroundColor() : 0) ^ 0xFF;
}

COLORREF CSpaceCutOperator::Blue() {
    return (m_pView ? m_pView->GetBkGroundColor() : 0) ^ 0xFF0000;
}

void CSpaceCutOperator::DrawBand(CDC* pDC, CDRect& clip, const tagSPLITRECORD& split, CDPoint offset) {
    tagSPLITRECORD moved = split;
    moved.start = moved.start + offset;
    moved.end = moved.end + offset;
    CRingArray ring;
    GetSplitRing(moved, ring);
    const bool cut = split.kind == SPACECUT_CUT;
    // Selecting a band swaps its colour as well as its line style: a cut band is solid red, or
    // dashed blue when selected; a join band is solid blue, or dashed red when selected.
    const COLORREF colour = (cut == !split.selected) ? Red() : Blue();
    CXorPen pen(pDC, split.selected ? PS_DASH : PS_SOLID, colour);
    m_pView->GetDrawOutput()->DrawRing(pDC, clip, ring);
}

// Draws the shape of the running drag: a selection box, the held band at its shifted place, or the
// centre line of a new band. A second call with unchanged points, mode and hit erases it.
void CSpaceCutOperator::DrawCurrStatus(CDC* pDC, CDRect& clip) {
    if (!m_pView)
        return;
    CXorPen pen(pDC, PS_DASH, Blue());
    if (m_subOper == SPACECUT_ADJUST) {
        if (m_hitSplit < 0)
            m_pView->GetDrawOutput()->DrawRectangle(pDC, clip, Normalised(m_downPt, m_currPt));
        else
            DrawBand(pDC, clip, m_splits[m_hitSplit], m_currPt - m_downPt);
    } else {
        m_pView->GetDrawOutput()->DrawLine(pDC, clip, m_downPt, m_currPt);
    }
}

void CSpaceCutOperator::DrawAllRect(CDC* pDC, CDRect& clip) {
    if (!m_pView)
        return;
    for (const tagSPLITRECORD& s : m_splits)
        DrawBand(pDC, clip, s, CDPoint(0, 0));
}

void CSpaceCutOperator::OnDraw(CDC* pDC) {
    if (!m_pView)
        return;
    CDRect clip = m_pView->GetClientPageRect();
    DrawAllRect(pDC, clip);
}

int CSpaceCutOperator::CanbeChangeView() {
    return 0;
}

int CSpaceCutOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    return 1;
}

void CSpaceCutOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (!m_pView)
        m_pView = pView;
    if (!m_pView)
        return;
    m_nFlags = nFlags;
    // The press that takes up an element does nothing else. m_pressed stays 0, so the move and
    // release that follow it are ignored and no band is started.
    if (m_eleId < 0) {
        CRingArray rings;
        CDPoint at = point;
        const int id = m_pView->GetNearEleGraph(at, rings);
        if (id >= 0) {
            m_eleId = id;
            m_currRingArray.RemoveAll();
            m_currRingArray.AddPure(rings);
            HoldTakenRings();
            // A new element: the snapshots of the one before must not come back by undo.
            CBaseEditOperator::ClearAll();
        }
        return;
    }
    m_pressed = 1;
    m_downPt = m_currPt = point;
    m_hitSplit = -1;
    ReadToolBar();
    if (m_subOper == SPACECUT_ADJUST) {
        // Where bands overlap, the one drawn earliest is held. With no hit, m_hitSplit stays -1
        // and the drag becomes a selection box.
        for (size_t i = 0; i < m_splits.size(); ++i) {
            CRingArray ring;
            GetSplitRing(m_splits[i], ring);
            if (ring.IsPointInIt(point)) {
                m_hitSplit = (int)i;
                break;
            }
        }
    }
}

void CSpaceCutOperator::OnMouseMove(CZoom2DView*, UINT nFlags, CDPoint point) {
    if (!m_pressed || !m_pView)
        return;
    CClientDC dc(m_pView);
    CDRect clip = m_pView->GetClientPageRect();
    // A shape is on the screen only if the last point differed from the press point. Without this
    // test the XOR drawing would add a shape instead of removing one.
    if (!(m_currPt == m_downPt))
        DrawCurrStatus(&dc, clip);
    m_currPt = point;
    // Without Shift a new band is forced level or upright, along the longer side of the drag. From
    // (0, 0), a move to (7, 3) becomes (7, 0); equal distances as in (4, 4) go upright, to (0, 4).
    if (!(nFlags & MK_SHIFT) && m_subOper != SPACECUT_ADJUST) {
        if (std::fabs(m_downPt.x - m_currPt.x) > std::fabs(m_downPt.y - m_currPt.y))
            m_currPt.y = m_downPt.y;
        else
            m_currPt.x = m_downPt.x;
    }
    if (!(m_currPt == m_downPt))
        DrawCurrStatus(&dc, clip);
}

void CSpaceCutOperator::OnLButtonUp(CZoom2DView*, UINT, CDPoint) {
    if (!m_pressed || !m_pView)
        return;
    m_pressed = 0;
    CClientDC dc(m_pView);
    CDRect clip = m_pView->GetClientPageRect();
    if (!(m_currPt == m_downPt))
        DrawCurrStatus(&dc, clip);
    // Removes the bands as they look now, before selection, position or list changes. The OnDraw
    // at the end shows the new state.
    OnDraw(&dc);
    if (m_subOper == SPACECUT_ADJUST) {
        if (m_hitSplit < 0) {
            const CDRect box = Normalised(m_downPt, m_currPt);
            for (tagSPLITRECORD& s : m_splits) {
                CRingArray ring;
                GetSplitRing(s, ring);
                CDRect r = ring.GetOutRect();
                CDRect common;
                // The box replaces the earlier selection, since bands it misses are deselected.
                // The test uses the band's bounding rectangle, so a slanted band can be selected
                // without the box touching the band itself.
                s.selected = common.IntersectRect(r, box) ? 1 : 0;
            }
        } else {
            // Only the held band moves, whether it is selected or not; other selected bands stay
            // in place.
            tagSPLITRECORD& s = m_splits[m_hitSplit];
            s.start = s.start + (m_currPt - m_downPt);
            s.end = s.end + (m_currPt - m_downPt);
            m_hitSplit = -1;
        }
    } else {
        tagSPLITRECORD s;
        s.start = m_downPt;
        s.end = m_currPt;
        s.width = m_splitWidth;
        s.selected = 0;
        s.kind = m_subOper;
        m_splits.push_back(s);
    }
    m_downPt = m_currPt;
    OnDraw(&dc);
}

void CSpaceCutOperator::MoveSlct(UINT key) {
    if (!m_pView)
        return;
    const double step = m_pView->GetKeyMoveDist();
    CDPoint offset;
    switch (key) {
    case VK_LEFT:
        offset = CDPoint(-step, 0);
        break;
    case VK_UP:
        offset = CDPoint(0, -step);
        break;
    case VK_RIGHT:
        offset = CDPoint(step, 0);
        break;
    case VK_DOWN:
        offset = CDPoint(0, step);
        break;
    default:
        return;
    }
    CClientDC dc(m_pView);
    OnDraw(&dc);
    for (tagSPLITRECORD& s : m_splits)
        if (s.selected) {
            s.start = s.start + offset;
            s.end = s.end + offset;
        }
    OnDraw(&dc);
}

void CSpaceCutOperator::OnKeyDown(CZoom2DView*, UINT nChar, UINT) {
    if (!m_pView || m_subOper != SPACECUT_ADJUST)
        return;
    if (nChar == VK_LEFT || nChar == VK_UP || nChar == VK_RIGHT || nChar == VK_DOWN) {
        MoveSlct(nChar);
        // Key repeats already waiting are taken at once, so that the bands keep up with the keyboard.
        MSG msg;
        while (::PeekMessage(&msg, m_pView->GetSafeHwnd(), WM_KEYDOWN, 0x0109, PM_REMOVE))
            MoveSlct((UINT)msg.wParam);
    } else if (nChar == VK_DELETE) {
        CClientDC dc(m_pView);
        OnDraw(&dc);
        // The remaining bands keep their order, on which the hit test in OnLButtonDown depends.
        m_splits.erase(std::remove_if(m_splits.begin(), m_splits.end(),
                                      [](const tagSPLITRECORD& s) { return s.selected != 0; }),
                       m_splits.end());
        OnDraw(&dc);
    }
}

void CSpaceCutOperator::UnionOfBands(CRingArray& out, int kind, bool others) {
    out.RemoveAll();
    bool first = true;
    for (const tagSPLITRECORD& s : m_splits) {
        // Skips the bands that are not wanted. With others false, those of a different kind are
        // skipped; with others true, those of the given kind. If none is left, out stays empty.
        if ((s.kind == kind) == others)
            continue;
        CRingArray band;
        GetSplitRing(s, band);
        if (first) {
            out.Add(band);
            first = false;
            continue;
        }
        CCalcPolyRelation rel;
        // out is both an input and the result, so it is handed over and prepared before it is
        // emptied to receive the union.
        rel.SetInitPolygon(band, out);
        rel.PrepareData();
        out.RemoveAll();
        rel.GetCombineRing(out);
    }
}

void CSpaceCutOperator::SpaceCutRing() {
    if (!m_pView)
        return;
    {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    CRingArray cuts;
    UnionOfBands(cuts, SPACECUT_CUT, false);
    AddUndo();
    // Read before the contours are emptied below, because both the cutting and the joining depend
    // on it.
    const bool closed = m_currRingArray.IsClose() != 0;
    {
        CCalcPolyRelation rel;
        if (!closed)
            rel.SetCloseStatus(0);
        rel.SetInitPolygon(m_currRingArray, cuts);
        rel.PrepareData();
        m_currRingArray.RemoveAll();
        if (closed)
            rel.GetDiffRingAB(m_currRingArray);
        else
            rel.GetUncloseClipRing(m_currRingArray, 1);
    }
    CRingArray joins;
    UnionOfBands(joins, SPACECUT_CUT, true);
    // Joining comes after cutting, so where a join band crosses a cut band the area ends up
    // filled. Open contours enclose no area to unite with, and their join bands are dropped.
    if (closed && joins.GetRingNumbers() > 0) {
        CCalcPolyRelation rel;
        rel.SetInitPolygon(m_currRingArray, joins);
        rel.PrepareData();
        m_currRingArray.RemoveAll();
        rel.GetCombineRing(m_currRingArray);
    }
    m_splits.clear();
    {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    EndOperator(1);
}

void CSpaceCutOperator::EndOperator(int) {
    m_bTrackDone = 1;
    // An element taken up and left as it was stays itself, with no undo step.
    if (m_eleId >= 0 && m_pView && !IsUnchanged()) {
        CClientDC dc(m_pView);
        const CDRect clip = m_pView->GetClientPageRect();
        m_pView->DrawSingleEle(&dc, clip, m_eleId);
        const int id = m_pView->ChangeEletoNewGraph(m_eleId, m_currRingArray, true);
        if (id >= 0)
            m_pView->DrawSingleEle(&dc, clip, id);
    }
    // With no element held, the next press takes one up again.
    m_eleId = -1;
    // The committed contours' snapshots belong to that element only.
    CBaseEditOperator::ClearAll();
    m_currRingArray.RemoveAll();
}
