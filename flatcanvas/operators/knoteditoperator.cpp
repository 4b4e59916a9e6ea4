/*
 * Lets the user reshape the contours of one document element. A press with no element taken up
 * picks one near the pointer and copies its rings into m_currRingArray; from then on the mouse and
 * key handlers change those figures, and the rings go back to the document when another element is
 * clicked or the operator ends. A press classifies what it hit, moves change the figures, and the
 * release settles the selection. Pictures are drawn in exclusive-or, so a state change has to sit
 * between two identical draws. A negative m_currEleId means that no element is being edited.
 */
#include "knoteditoperator.h"

#include "bezier.h"
#include "drawoutput.h"
#include "figure.h"
#include "figureparts.h"
#include "pathposition.h"
#include "pointdist.h"
#include "figuregeom.h"
#include "zoom2dview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int SELECT_INDEX_GROW = 128;
// These are the Windows virtual-key codes, so OnKeyDown can compare nChar with them directly.
constexpr UINT KEY_SHIFT = 16, KEY_CONTROL = 17, KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40,
               KEY_DELETE = 46;

// Callers recognise this value by its kind; the ring and figure of -1 also make HasFigure answer 0
// for it.
tagKNOTPOINT NoKnot() {
    tagKNOTPOINT k{};
    k.ring = -1;
    k.figure = -1;
    k.kind = KNOT_NONE;
    return k;
}

} // namespace

// The client DC with the exclusive-or pen of the editor's rubber-band drawing in the neutral colour.
class CKnotEditOperator::CXorDC {
public:
    // The old pen and raster mode are kept so that the destructor can put them back. A width of 0
    // gives a GDI pen one pixel wide at whatever scale the view is mapped.
    CXorDC(CZoom2DView* pView, int width, COLORREF color) : m_dc(pView), m_pen(PS_SOLID, width, color) {
        m_old = m_dc.SelectObject(&m_pen);
        m_rop = m_dc.SetROP2(R2_XORPEN);
    }
    // The old pen goes back here in the body because m_pen is destroyed right after it, and GDI
    // does not delete a pen that is still selected into a DC.
    ~CXorDC() {
        m_dc.SetROP2(m_rop);
        m_dc.SelectObject(m_old);
    }
    CDC* Get() { return &m_dc; }

private:
    CClientDC m_dc;
    CPen m_pen;
    CPen* m_old = nullptr;
    int m_rop = 0;
};

CKnotEditOperator::CKnotEditOperator() : CBaseEditOperator("CURKNOTEDIT") {
    Init();
}

CKnotEditOperator::CKnotEditOperator(CZoom2DView* pView, UINT nOperator)
    : CBaseEditOperator(pView, nOperator, "CURKNOTEDIT") {
    Init();
    m_currRingArray.RemoveAll();
}

// Shared by both constructors. The selection index is initialised first because InitialStatus
// resets it through EmptySelection.
void CKnotEditOperator::Init() {
    m_slctKnotIndex.Initialize(SELECT_INDEX_GROW);
    m_smoothStatus = 0;
    m_pressed = 0;
    InitialStatus();
    m_currMoveStatus = KNOTEDIT_MODE_KNOT;
    ResetReplace();
    m_currEleId = -1;
}

CKnotEditOperator::~CKnotEditOperator() = default;

// Clears just the pick count and the shown flags. The stored points and figure numbers stay behind
// and are overwritten by the next picks.
void CKnotEditOperator::ResetReplace() {
    m_replacePickCount = 0;
    m_replaceFirstShown = m_replaceSecondShown = m_replaceThirdShown = 0;
}

void CKnotEditOperator::SetCurrMoveStatus(int mode) {
    m_currMoveStatus = mode;
    // The preview on the screen is taken off by drawing it once more, which works only while the
    // pick count, flags and points still hold what it was drawn from; hence ResetReplace comes
    // afterwards.
    if (m_replacePickCount > 0 && m_pView && m_pView->m_hWnd) {
        CClientDC dc(m_pView);
        DrawReplaceFig(&dc, m_pView->GetClientPageRect());
    }
    ResetReplace();
}

void CKnotEditOperator::SetCurrReplaceStatus(int status) {
    m_currReplaceStatus = status;
    ResetReplace();
}

// In a handle drag, 0 leaves the neighbouring handle alone, 1 turns it and keeps its length, and 2
// mirrors it. Values outside the range are pulled in, so 5 becomes 2.
void CKnotEditOperator::SetSmoothStatus(int status) {
    m_smoothStatus = std::clamp(status, 0, 2);
}

// Serves both as the size of the marks and as the hit tolerance. Without a view it is 0, and since
// the hit tests ask for a distance strictly below it, nothing is hit then.
double CKnotEditOperator::HandleSize() {
    return m_pView ? m_pView->GetDrawOutput()->GetHandleSize() : 0.0;
}

// Closedness is not stored but worked out from the points: the ring is closed when the start of
// its first figure equals the end of its last. Moving one of these two points alone therefore
// changes the answer, so code that edits them must ask beforehand. An empty ring counts as open.
int CKnotEditOperator::IsRingClosed(int ring) const {
    const int n = m_currRingArray.GetRingFigureNumber(ring);
    if (n <= 0)
        return 0;
    return m_currRingArray.GetFigure(ring, 0).pt[0] == m_currRingArray.GetFigure(ring, n - 1).pt[3] ? 1 : 0;
}

// ---- hit test

int CKnotEditOperator::GetPointRealPos(CDPoint pt, int& ring, int& figure, CDPoint& hit) {
    // The first hit in ring and figure order wins. Within a figure the ends are tried first, then
    // the body, then the handles, so a knot is preferred to the curve running through it. ring is
    // written for each ring visited even when nothing is hit; callers must go by the returned kind
    // and not by ring.
    const double d = HandleSize();
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        ring = r;
        const int n = m_currRingArray.GetRingFigureNumber(r);
        for (int f = 0; f < n; ++f) {
            const tagFIGURE fig = m_currRingArray.GetFigure(r, f);
            // A figure lies within the box of its four points (a line of its two), and so do its
            // handles; a point farther than d outside that box hits nothing of it.
            double x0 = std::min(fig.pt[0].x, fig.pt[3].x), x1 = std::max(fig.pt[0].x, fig.pt[3].x);
            double y0 = std::min(fig.pt[0].y, fig.pt[3].y), y1 = std::max(fig.pt[0].y, fig.pt[3].y);
            if (fig.type == FIG_BEZIER)
                for (int i = 1; i <= 2; ++i) {
                    x0 = std::min(x0, fig.pt[i].x), x1 = std::max(x1, fig.pt[i].x);
                    y0 = std::min(y0, fig.pt[i].y), y1 = std::max(y1, fig.pt[i].y);
                }
            // With d = 3 and a figure reaching from x = 10 to x = 20, a point at x = 24 is passed
            // over because 24 > 23. This spares the costlier curve distance below.
            if (pt.x < x0 - d || pt.x > x1 + d || pt.y < y0 - d || pt.y > y1 + d)
                continue;
            if (GetDistPtToPt(pt, fig.pt[0]) < d) {
                figure = f;
                hit = fig.pt[0];
                return KNOT_START;
            }
            if (GetDistPtToPt(pt, fig.pt[3]) < d) {
                hit = fig.pt[3];
                // A knot shared by two figures is reported as the start of the later one, so it
                // has one name. With four figures, the end of figure 1 comes back as the start of
                // figure 2, and the end of figure 3 as KNOT_END. In a closed ring that last point
                // coincides with the start of figure 0, which was tried earlier.
                if (f < n - 1) {
                    figure = f + 1;
                    return KNOT_START;
                }
                figure = f;
                return KNOT_END;
            }
            CDPoint foot;
            if (fig.type == FIG_BEZIER) {
                if (GetDistPtToSpline(pt, fig.pt, foot) < d) {
                    figure = f;
                    hit = foot;
                    return KNOT_BODY;
                }
                // Touching the line between a knot and its control point counts as touching the
                // control point, and hit receives the control point itself rather than the foot on
                // the line.
                if (GetDistPtToDefineLine(pt, fig.pt[0], fig.pt[1], foot) < d) {
                    figure = f;
                    hit = fig.pt[1];
                    return KNOT_CTRL1;
                }
                if (GetDistPtToDefineLine(pt, fig.pt[2], fig.pt[3], foot) < d) {
                    figure = f;
                    hit = fig.pt[2];
                    return KNOT_CTRL2;
                }
            } else if (fig.type == FIG_LINE) {
                if (GetDistPtToDefineLine(pt, fig.pt[0], fig.pt[3], foot) < d) {
                    figure = f;
                    hit = foot;
                    return KNOT_BODY;
                }
            }
        }
    }
    return KNOT_NONE;
}

// Gives the figure that ends where this one starts, or -1 at the open beginning of a ring. In a
// closed ring of four, figure 0 yields 3. A closed ring of one figure yields that same figure, so
// callers that move a neighbour as well have to compare the two.
int CKnotEditOperator::GetPrevFig(tagKNOTPOINT knot) {
    if (knot.kind == KNOT_NONE)
        return -1;
    if (knot.figure - 1 >= 0)
        return knot.figure - 1;
    return IsRingClosed(knot.ring) ? m_currRingArray.GetRingFigureNumber(knot.ring) - 1 : -1;
}

// The counterpart of GetPrevFig: the last figure of a closed ring leads on to figure 0, and that
// of an open ring yields -1.
int CKnotEditOperator::GetNextFig(tagKNOTPOINT knot) {
    if (knot.kind == KNOT_NONE)
        return -1;
    if (knot.figure + 1 < m_currRingArray.GetRingFigureNumber(knot.ring))
        return knot.figure + 1;
    return IsRingClosed(knot.ring) ? 0 : -1;
}

// ---- selection

int CKnotEditOperator::KnotNumber(const tagKNOTPOINT& knot) const {
    // The knots of a ring with n figures are numbered from 0 to n, the start of figure f being f
    // and its end f + 1. The end of figure 2 and the start of figure 3 are thus both knot 3, which
    // lets the selection be compared by number. Bodies and control points have no number and give
    // -1.
    if (knot.kind == KNOT_START)
        return knot.figure;
    if (knot.kind == KNOT_END)
        return knot.figure + 1;
    return -1;
}

// The record and its entry in the per-ring index belong together, because drawing, nudging and
// projection find records through the index. The index stores the record's position in
// m_slctKnots, so dropping or moving a single record would leave it pointing at the wrong one.
int CKnotEditOperator::AddSlct(const tagKNOTPOINT& knot) {
    const int index = m_slctKnots.Add(knot);
    if (index >= 0)
        m_slctKnotIndex.AddAnKey(knot.ring, index);
    return index;
}

// Appends to out without clearing it, so callers pass an empty array. The numbers come in the
// order of the index, not sorted, and selected bodies and control points are left out.
int CKnotEditOperator::GetSelEndIndex(int ring, CWordArray& out) {
    CDWordArray records;
    m_slctKnotIndex.GetRelativeKeys(ring, records);
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const int number = KnotNumber(m_slctKnots.GetAt((int)records[i]));
        if (number >= 0)
            out.Add((WORD)number);
    }
    return 1;
}

int CKnotEditOperator::IsSelEnd(int knot, CWordArray& list) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i] == (WORD)knot)
            return 1;
    return 0;
}

void CKnotEditOperator::ResetSlctKnots(CDRect& rect, UINT flags) {
    // Without Shift the band replaces the selection; with Shift it adds to it, and the test
    // against the listed knots keeps a knot from being recorded twice.
    if (!(flags & MK_SHIFT))
        EmptySelection();
    // The band may be pulled in any direction, so its corners are put in order first: a band from
    // (30, 10) to (10, 40) becomes (10, 10) to (30, 40).
    CDRect box(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
               std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        CWordArray listed;
        // Reading the list once per ring is enough, since the loop below looks at each knot of the
        // ring a single time.
        GetSelEndIndex(r, listed);
        const int n = m_currRingArray.GetRingFigureNumber(r);
        for (int f = 0; f < n; ++f) {
            const CDPoint start = m_currRingArray.GetFigure(r, f).pt[0];
            if (box.PtInRect(start) && !IsSelEnd(f, listed))
                AddSlct(tagKNOTPOINT{start, r, f, KNOT_START});
        }
        // In a closed ring the last end is the same point as the start of figure 0, which the loop
        // has already handled. Only an open ring has an extra knot, number n.
        if (n > 0 && !IsRingClosed(r)) {
            const CDPoint end = m_currRingArray.GetFigure(r, n - 1).pt[3];
            if (box.PtInRect(end) && !IsSelEnd(n, listed))
                AddSlct(tagKNOTPOINT{end, r, n - 1, KNOT_END});
        }
    }
}

void CKnotEditOperator::ResetSlctKnots(tagKNOTPOINT knot, UINT flags) {
    // Picking a body replaces the selection even when Shift is held.
    if (knot.kind == KNOT_BODY) {
        EmptySelection();
        AddSlct(knot);
        return;
    }
    // A press on a control point or on nothing leaves the selection as it was.
    if (knot.kind != KNOT_START && knot.kind != KNOT_END)
        return;
    // Shift keeps the knots already selected. A Shift click on one of them does not remove it,
    // because the duplicate test below merely skips the add.
    if (!(flags & MK_SHIFT))
        EmptySelection();
    CWordArray listed;
    GetSelEndIndex(knot.ring, listed);
    if (!IsSelEnd(KnotNumber(knot), listed))
        AddSlct(knot);
}

// Records and index are emptied together, since the index entries are positions in the record
// list.
void CKnotEditOperator::EmptySelection() {
    m_slctKnots.RemoveAll();
    m_slctKnotIndex.Reset(SELECT_INDEX_GROW);
}

// InitialStatus also forgets the press and hover knots; the edited rings stay.
void CKnotEditOperator::InitialStatus() {
    EmptySelection();
    m_downKnot = NoKnot();
    m_hoverKnot = NoKnot();
}

void CKnotEditOperator::ClearAll() {
    // Neither m_currEleId nor the rings are touched at this level: TakeUp has already filled both
    // when it calls this.
    m_pressed = 0;
    InitialStatus();
    CBaseEditOperator::ClearAll();
}

// ---- take-up and write-back

// Takes up element id with its contours as pure rings and marks it as being edited.
void CKnotEditOperator::TakeUp(CZoom2DView* pView, CDC* pDC, int id, CRingArray& rings) {
    // The element is drawn before it gets KNOTEDIT_ELE_ATTR. WriteBack mirrors this by clearing
    // the attribute first and drawing the element afterwards.
    pView->DrawSingleEle(pDC, pView->GetClientPageRect(), id);
    m_currEleId = id;
    m_currRingArray.RemoveAll();
    m_currRingArray.AddPure(rings);
    // Called wherever the edited rings and the document have just been brought into agreement:
    // here, and after each ChangeEletoNewGraph.
    HoldTakenRings();
    ClearAll();
    pView->SetEleAttr(id, KNOTEDIT_ELE_ATTR);
    DrawEditRings(pDC);
    DrawKnotPoint(pDC);
}

// Puts the edited rings into the document in place of the current element and draws what it became.
// Rings that were not changed leave the element (and the undo list) as it is.
void CKnotEditOperator::WriteBack(CZoom2DView* pView, CDC* pDC) {
    // The editor's own picture has to come off first, while the rings and the selection are still
    // the ones it was drawn with.
    DrawEditRings(pDC);
    DrawKnotPoint(pDC);
    if (IsUnchanged()) {
        pView->ClearEleAttr(m_currEleId, KNOTEDIT_ELE_ATTR);
        pView->DrawSingleEle(pDC, pView->GetClientPageRect(), m_currEleId);
        return;
    }
    // The changed element can come back under another id, so the old one must not be used after
    // this. With a negative result nothing is drawn and m_currEleId itself becomes negative, which
    // the rest of the class reads as no element.
    const int id = pView->ChangeEletoNewGraph(m_currEleId, m_currRingArray);
    if (id >= 0)
        pView->DrawSingleEle(pDC, pView->GetClientPageRect(), id);
    m_currEleId = id;
    HoldTakenRings();
}

// Stores the edited rings in the document while the editing goes on, and draws nothing. The
// element's id may change on the way, so the caller has to go on with the returned one; -1 means
// that there was no element or no view.
int CKnotEditOperator::SaveTempFile() {
    if (m_currEleId < 0 || !m_pView)
        return -1;
    if (IsUnchanged())
        return m_currEleId;
    m_currEleId = m_pView->ChangeEletoNewGraph(m_currEleId, m_currRingArray);
    HoldTakenRings();
    return m_currEleId;
}

// WriteBack has to run before ClearAll and RemoveAll, because taking the marks off the screen
// needs the selection and the rings. m_bTrackDone is set first, which makes OnDraw draw nothing
// from here on.
void CKnotEditOperator::EndOperator(int) {
    m_bTrackDone = 1;
    if (m_currEleId >= 0 && m_pView) {
        CXorDC xdc(m_pView, 1, m_clrNeutral);
        WriteBack(m_pView, xdc.Get());
        m_currEleId = -1;
    }
    m_currEleId = -1;
    ClearAll();
    m_currRingArray.RemoveAll();
}

// ---- events

void CKnotEditOperator::OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (!pView)
        return;
    m_pView = pView;
    // With no element taken up, the press itself does the picking through OnLButtonUp. If that
    // found one, the move with no button flags sets the hover knot, which the drag preview will
    // need, and m_pressed is set again because OnLButtonUp cleared it. The same press can then go
    // straight on into a drag.
    if (m_currEleId < 0) {
        OnLButtonUp(pView, nFlags, point);
        if (m_currEleId < 0)
            return;
        OnMouseMove(pView, 0, point);
        m_pressed = 1;
    }
    // Equal points stand for an empty rubber band: DrawSlctRect draws nothing, and OnLButtonUp
    // treats the press as a click, until the pointer has moved.
    m_currPt = m_lastPt = point;
    int ring = -1, figure = -1;
    CDPoint hit;
    switch (m_currMoveStatus) {
    case KNOTEDIT_MODE_KNOT: {
        m_pressed = 1;
        const int kind = GetPointRealPos(point, ring, figure, hit);
        // Kept even when nothing was hit: the kind KNOT_NONE is what makes the following moves
        // pull a rubber band.
        m_downKnot = tagKNOTPOINT{hit, ring, figure, kind};
        // Called at the press, before the first change, and not on each move, so that a whole drag
        // can be taken back together.
        AddUndo();
        if (kind == KNOT_BODY)
            m_downPara = GetFigurePara(m_currRingArray.GetFigure(ring, figure), hit);
        break;
    }
    case KNOTEDIT_MODE_RING:
        // A ring is grabbed by touching a knot, body or handle of it. The -1 set on a miss keeps
        // OnMouseMove from moving the ring of an earlier press.
        if (GetPointRealPos(point, ring, figure, hit) == KNOT_NONE) {
            m_movingRing = -1;
        } else {
            AddUndo();
            m_pressed = 1;
            m_movingRing = ring;
        }
        break;
    case KNOTEDIT_MODE_REPLACE: {
        const int kind = GetPointRealPos(point, ring, figure, hit);
        // The picks run as a small state machine. The first fixes the ring and one point, the
        // second must hit the same ring, and a third, free point is taken only when
        // m_currReplaceStatus is not 0; with 0 the second pick already carries out the
        // replacement. A click that misses leaves the count as it is, so the user can try again.
        if (m_replacePickCount == 0) {
            if (kind != KNOT_NONE) {
                m_replaceRing = ring;
                m_replaceFirstFig = figure;
                m_replaceFirstPt = hit;
                m_replacePickCount = 1;
            }
        } else if (m_replacePickCount == 1) {
            if (kind != KNOT_NONE && ring == m_replaceRing) {
                m_replaceSecondFig = figure;
                m_replaceSecondPt = hit;
                m_replacePickCount = 2;
                if (m_currReplaceStatus == 0) {
                    ReplaceCurrFig();
                    ResetReplace();
                }
            }
        } else {
            m_replaceThirdPt = point;
            ReplaceCurrFig();
            ResetReplace();
        }
        break;
    }
    case KNOTEDIT_MODE_PROJECT:
        ProjectToGuide(point);
        break;
    default:
        break;
    }
}

void CKnotEditOperator::OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (!pView || point == m_currPt)
        return;
    m_pView = pView;
    int ring = -1, figure = -1;
    CDPoint hit;
    if (m_currMoveStatus == KNOTEDIT_MODE_REPLACE) {
        CClientDC dc(pView);
        const CDRect visible = pView->GetClientPageRect();
        // Takes the old preview off before the picks below change; the second call puts the new
        // one on. Both use the same visible rectangle so that the two pictures match.
        DrawReplaceFig(&dc, visible);
        const int kind = GetPointRealPos(point, ring, figure, hit);
        if (m_replacePickCount == 0) {
            if (kind != KNOT_NONE) {
                m_replaceRing = ring;
                m_replaceFirstFig = figure;
                // Before the first click both points follow the pointer together, so the second
                // point starts out on the first.
                m_replaceFirstPt = m_replaceSecondPt = hit;
                m_replaceFirstShown = 1;
            }
        } else if (m_replacePickCount == 1) {
            // The second point follows hits on the replace ring only; over nothing it stays.
            if (kind != KNOT_NONE && ring == m_replaceRing) {
                m_replaceSecondFig = figure;
                m_replaceSecondPt = hit;
                m_replaceSecondShown = 1;
            }
        } else {
            m_replaceThirdPt = point;
            m_replaceThirdShown = 1;
        }
        DrawReplaceFig(&dc, visible);
    }
    // While the button is down the hover knot is left alone. The drag preview is built from it,
    // and it has to name the same figure when it is taken off and when it is put back.
    if (nFlags & MK_LBUTTON) {
        if (m_currEleId < 0)
            return;
        if (m_currMoveStatus == KNOTEDIT_MODE_KNOT) {
            OnMouseMoveNormal(nFlags, point);
        } else if (m_currMoveStatus == KNOTEDIT_MODE_RING && m_movingRing >= 0 && m_pressed) {
            m_currPt = point;
            const CDPoint offset = m_currPt - m_lastPt;
            // Moving m_lastPt along makes offset the step since the previous event. It also leaves
            // the two points equal, so OnLButtonUp does not take a ring move for a rubber band.
            m_lastPt = m_currPt;
            OnMouseMoveRing(offset);
        }
        return;
    }
    CClientDC dc(pView);
    // The old handles come off while m_hoverKnot still names the figure they were drawn for.
    if (m_hoverKnot.kind != KNOT_NONE)
        DrawRelativeFigs(&dc, m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure,
                         GetNextFig(m_hoverKnot), 0);
    const int kind = GetPointRealPos(point, ring, figure, hit);
    m_hoverKnot = kind == KNOT_NONE ? NoKnot() : tagKNOTPOINT{hit, ring, figure, kind};
    if (m_hoverKnot.kind != KNOT_NONE)
        DrawRelativeFigs(&dc, m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure,
                         GetNextFig(m_hoverKnot), 0);
}

void CKnotEditOperator::OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) {
    if (!pView)
        return;
    m_pView = pView;
    CXorDC xdc(pView, 0, m_clrNeutral);
    // A release means one of three things: with no element it picks one, after a press on empty
    // ground it selects by band or changes to another element, and after a press on a figure it
    // selects what was pressed.
    if (m_currEleId < 0) {
        CRingArray rings;
        CDPoint at = point;
        const int id = pView->GetNearEleGraph(at, rings);
        if (id >= 0)
            TakeUp(pView, xdc.Get(), id, rings);
    } else if (m_downKnot.kind == KNOT_NONE) {
        // A band keeps m_lastPt at the press point, so differing points mean that the pointer was
        // really dragged.
        if (m_pressed && m_lastPt != m_currPt) {
            DrawSlctRect(xdc.Get()); // the rubber band comes off
            DrawKnotPoint(xdc.Get());
            CDRect rect(m_lastPt, m_currPt);
            ResetSlctKnots(rect, nFlags);
            DrawKnotPoint(xdc.Get());
        } else {
            CRingArray rings;
            CDPoint at = point;
            const int id = pView->GetNearEleGraph(at, rings);
            // A click away from the current figures but near another element stores the present
            // one first and then takes up the other; a click near the current element changes
            // nothing.
            if (id >= 0 && id != m_currEleId) {
                WriteBack(pView, xdc.Get());
                TakeUp(pView, xdc.Get(), id, rings);
            }
        }
    } else if (m_pressed) {
        // The marks show the selection, so they are drawn off with the old one and on again with
        // the new one. After a drag m_downKnot.pt already holds the moved position, and that is
        // what gets recorded.
        DrawKnotPoint(xdc.Get());
        ResetSlctKnots(m_downKnot, nFlags);
        DrawKnotPoint(xdc.Get());
    }
    // Only the pressed flag is dropped here. m_downKnot remains, because CanbeDeleteKnot and
    // CanbeSetStart consult it after the release.
    m_pressed = 0;
}

int CKnotEditOperator::OnRButtonDown(CZoom2DView*, UINT, CDPoint) {
    return 1;
}

void CKnotEditOperator::OnKeyDown(CZoom2DView* pView, UINT nChar, UINT) {
    if (pView)
        m_pView = pView;
    // One key press moves by this distance in page coordinates, where y grows downwards, so the up
    // key uses a negative y.
    const double d = m_keyMoveDist;
    switch (nChar) {
    // The modifiers do nothing by themselves; MoveKnot asks for the state of Shift when an arrow
    // key arrives.
    case KEY_SHIFT:
    case KEY_CONTROL:
        break;
    case KEY_LEFT:
        MoveKnot(CDPoint(-d, 0));
        break;
    case KEY_UP:
        MoveKnot(CDPoint(0, -d));
        break;
    case KEY_RIGHT:
        MoveKnot(CDPoint(d, 0));
        break;
    case KEY_DOWN:
        MoveKnot(CDPoint(0, d));
        break;
    case KEY_DELETE:
        if (CanbeDeleteKnot())
            DeleteKnot();
        break;
    default:
        break;
    }
}

int CKnotEditOperator::ProcessDeleteKey() {
    return 1;
}

int CKnotEditOperator::CanbeChangeView() {
    return 0;
}

// ---- drawing: every picture is drawn in exclusive-or, so drawing it again takes it off

// Exclusive-or drawing over a transparent background for one picture; the pen, brush, raster operation
// and background mode are given back at the end.
class CKnotEditOperator::CDrawState {
public:
    explicit CDrawState(CDC* dc) : m_dc(dc) {
        // The handles that are current now are noted, so drawing code may select several pens one
        // after another without keeping track of them.
        m_pen = ::GetCurrentObject(dc->m_hDC, OBJ_PEN);
        m_brush = ::GetCurrentObject(dc->m_hDC, OBJ_BRUSH);
        m_rop = dc->SetROP2(R2_XORPEN);
        // In transparent mode the gaps of dashed pens stay untouched instead of being filled with
        // the background colour.
        m_bk = dc->SetBkMode(TRANSPARENT);
    }
    ~CDrawState() {
        m_dc->SelectObject(m_pen);
        m_dc->SelectObject(m_brush);
        m_dc->SetROP2(m_rop);
        m_dc->SetBkMode(m_bk);
    }

private:
    CDC* m_dc;
    HGDIOBJ m_pen, m_brush;
    int m_rop, m_bk;
};

// A pure colour as it shows when drawn in exclusive-or over the view's background.
COLORREF CKnotEditOperator::MarkColor(COLORREF pure) {
    const COLORREF bg = m_pView ? m_pView->GetBkGroundColor() : RGB(255, 255, 255);
    // Drawing this value over the background cancels the background out. On white, red is 0x0000FF
    // as a COLORREF, so the result is 0xFFFF00, and 0xFFFFFF ^ 0xFFFF00 gives 0x0000FF again. Over
    // another colour the mark looks different but still comes off when drawn twice.
    return (bg ^ pure) & 0xFFFFFF;
}

// After the end nothing of the editor is drawn any more.
void CKnotEditOperator::OnDraw(CDC* pDC) {
    // ProjectSlctKnot calls this as well, once to take the whole picture off before its changes
    // and once to put it back.
    if (m_bTrackDone || m_currEleId < 0 || !pDC || !m_pView)
        return;
    DrawEditRings(pDC);
    DrawKnotPoint(pDC);
    DrawReplaceFig(pDC, m_pView->GetClientPageRect());
}

void CKnotEditOperator::DrawEditRings(CDC* pDC) {
    if (!pDC || !m_pView)
        return;
    CDrawState state(pDC);
    CPen pen(PS_SOLID, 1, m_clrNeutral);
    pDC->SelectObject(&pen);
    CDrawOutput* out = m_pView->GetDrawOutput();
    out->DrawRing(pDC, m_pView->GetClientPageRect(), m_currRingArray);
    out->DrawOut(pDC);
}

// Shape 0 marks the start of a ring, 1 the end of an open ring and 2 the other points. Shape 2 is
// a square with sides of the given size around p; shape 1 is the ellipse of shape 0 with half the
// measure.
void CKnotEditOperator::DrawSelPoint(CDC* pDC, CDRect clip, CDPoint p, double size, int shape) {
    CDrawOutput* out = m_pView->GetDrawOutput();
    if (shape == 0) {
        out->DrawEllipse(pDC, clip, p, size, size, 0);
    } else if (shape == 2) {
        const double h = size / 2;
        // The first corner is repeated as the fifth so that the loop of four lines closes the
        // square.
        const CDPoint c[5] = {CDPoint(p.x - h, p.y - h), CDPoint(p.x + h, p.y - h), CDPoint(p.x + h, p.y + h),
                              CDPoint(p.x - h, p.y + h), CDPoint(p.x - h, p.y - h)};
        for (int i = 0; i < 4; ++i)
            out->DrawLine(pDC, clip, c[i], c[i + 1]);
    } else {
        out->DrawEllipse(pDC, clip, p, size / 2, size / 2, 0);
    }
}

void CKnotEditOperator::DrawUnSelEnd(CDC* pDC, CDRect clip, CDPoint p, int shape) {
    DrawSelPoint(pDC, clip, p, HandleSize(), shape);
}

void CKnotEditOperator::DrawMarks(CDC* pDC, int r, int allSquares) {
    const CDRect clip = m_pView->GetClientPageRect();
    const double h = HandleSize();
    const int n = m_currRingArray.GetRingFigureNumber(r);
    if (n <= 0)
        return;
    CPen red(PS_SOLID, 0, MarkColor(RGB(255, 0, 0)));
    CPen blue(PS_SOLID, 0, MarkColor(RGB(0, 0, 255)));
    CWordArray knots;
    GetSelEndIndex(r, knots);
    pDC->SelectObject(&blue);
    // Selected knots are left out here and drawn in red below. Drawing a mark in both passes would
    // mix the two colours under exclusive-or. allSquares changes the shape of these unselected
    // marks only.
    for (int i = 0; i < n; ++i)
        if (!IsSelEnd(i, knots))
            DrawUnSelEnd(pDC, clip, m_currRingArray.GetFigure(r, i).pt[0], allSquares || i != 0 ? 2 : 0);
    if (!IsRingClosed(r) && !IsSelEnd(n, knots))
        DrawUnSelEnd(pDC, clip, m_currRingArray.GetFigure(r, n - 1).pt[3], allSquares ? 2 : 1);
    pDC->SelectObject(&red);
    CDWordArray records;
    m_slctKnotIndex.GetRelativeKeys(r, records);
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const tagKNOTPOINT k = m_slctKnots.GetAt((int)records[i]);
        // Records whose figure is not in the rings are skipped, so the points can be read without
        // a further check.
        if (k.ring != r || !HasFigure(r, k.figure))
            continue;
        const tagFIGURE fig = m_currRingArray.GetFigure(r, k.figure);
        // Start and end marks take their place from the figure and so follow it when it moves. The
        // other kinds are drawn at the point stored in the record, so code that moves a selected
        // body has to update that record, as MoveKnot does.
        if (k.kind == KNOT_START)
            DrawSelPoint(pDC, clip, fig.pt[0], h, k.figure == 0 ? 0 : 2);
        else if (k.kind == KNOT_END)
            DrawSelPoint(pDC, clip, fig.pt[3], h, k.figure == n - 1 ? 1 : 2);
        else
            DrawSelPoint(pDC, clip, k.pt, h, 2);
    }
}

void CKnotEditOperator::DrawKnotPoint(CDC* pDC) {
    if (!pDC || !m_pView)
        return;
    CDrawState state(pDC);
    pDC->SelectStockObject(NULL_BRUSH);
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r)
        DrawMarks(pDC, r, 0);
}

void CKnotEditOperator::DrawRingKnotPoint(CDC* pDC, int ring) {
    if (!pDC || !m_pView || ring < 0 || ring >= m_currRingArray.GetRingNumbers())
        return;
    CDrawState state(pDC);
    pDC->SelectStockObject(NULL_BRUSH);
    DrawMarks(pDC, ring, 1);
}

// Draws the handle that belongs to a curve's start knot; DrawLastPartCtrlFig does the same for the
// end knot. They are separate because a neighbour shows just the handle at the knot it shares.
void CKnotEditOperator::DrawFirstPartCtrlFig(CDC* pDC, CDRect clip, tagFIGURE& fig) {
    if (fig.type != FIG_BEZIER)
        return;
    DrawSelPoint(pDC, clip, fig.pt[1], HandleSize() / 2, 2);
    m_pView->GetDrawOutput()->DrawLine(pDC, clip, fig.pt[0], fig.pt[1]);
}

void CKnotEditOperator::DrawLastPartCtrlFig(CDC* pDC, CDRect clip, tagFIGURE& fig) {
    if (fig.type != FIG_BEZIER)
        return;
    DrawSelPoint(pDC, clip, fig.pt[2], HandleSize() / 2, 2);
    m_pView->GetDrawOutput()->DrawLine(pDC, clip, fig.pt[2], fig.pt[3]);
}

void CKnotEditOperator::DrawFig(CDC* pDC, CDRect& clip, int ring, int figure) {
    if (figure < 0 || !HasFigure(ring, figure))
        return;
    const tagFIGURE fig = m_currRingArray.GetFigure(ring, figure);
    // A line is drawn from its two ends alone. Its control points carry no meaning and can lag
    // behind, since NudgeSide does not move them.
    if (fig.type == FIG_LINE)
        m_pView->GetDrawOutput()->DrawLine(pDC, clip, fig.pt[0], fig.pt[3]);
    else
        m_pView->GetDrawOutput()->DrawFigure(pDC, clip, fig);
}

// Draws the surroundings of one figure: its handles, the adjoining handles of its neighbours and a
// direction arrow. Hovering uses it that way; the drag preview sets withEnds to add the figures
// themselves and the end marks. The picture is derived from the current rings and selection, so it
// comes off only if neither has changed since it was drawn.
void CKnotEditOperator::DrawRelativeFigs(CDC* pDC, int ring, int prev, int figure, int next, int withEnds) {
    if (!pDC || !m_pView || figure < 0 || !HasFigure(ring, figure))
        return;
    CDrawState state(pDC);
    pDC->SelectStockObject(NULL_BRUSH);
    CDRect clip = m_pView->GetClientPageRect();
    CDrawOutput* out = m_pView->GetDrawOutput();
    CPen neutral(PS_SOLID, 0, m_clrNeutral);
    CPen red(PS_SOLID, 0, MarkColor(RGB(255, 0, 0)));
    CPen blue(PS_SOLID, 0, MarkColor(RGB(0, 0, 255)));
    CPen dash(PS_DASHDOT, 0, MarkColor(RGB(0, 0, 255)));
    const int n = m_currRingArray.GetRingFigureNumber(ring);
    // At the open end of a ring the neighbour is -1 and is left out.
    const bool hasPrev = prev >= 0 && prev < n, hasNext = next >= 0 && next < n;
    if (withEnds) {
        pDC->SelectObject(&neutral);
        if (hasPrev)
            DrawFig(pDC, clip, ring, prev);
        DrawFig(pDC, clip, ring, figure);
        if (hasNext)
            DrawFig(pDC, clip, ring, next);
    }
    pDC->SelectObject(&dash);
    tagFIGURE fig = m_currRingArray.GetFigure(ring, figure);
    if (hasPrev) {
        tagFIGURE p = m_currRingArray.GetFigure(ring, prev);
        DrawLastPartCtrlFig(pDC, clip, p);
    }
    DrawFirstPartCtrlFig(pDC, clip, fig);
    DrawLastPartCtrlFig(pDC, clip, fig);
    if (hasNext) {
        tagFIGURE nx = m_currRingArray.GetFigure(ring, next);
        DrawFirstPartCtrlFig(pDC, clip, nx);
    }
    pDC->SelectObject(&red);
    CDPoint at, dir;
    // The arrow sits at half the figure's length and shows which way the figure runs.
    GetFigurePoint(fig, at, dir, GetLineLength(fig) / 2);
    out->DrawArrow(pDC, clip, at, dir);
    if (withEnds) {
        CWordArray knots;
        GetSelEndIndex(ring, knots);
        const CDPoint ends[2] = {fig.pt[0], fig.pt[3]};
        // Numbers and shapes follow the same scheme as DrawMarks. For figure 2 of three, the ends
        // are knots 2 and 3, drawn with shapes 2 and 1. The blue pass takes the unselected ends
        // and the red pass the selected ones, so neither end is drawn twice.
        const int numbers[2] = {figure, figure + 1};
        const int shapes[2] = {figure == 0 ? 0 : 2, figure + 1 == n ? 1 : 2};
        pDC->SelectObject(&blue);
        for (int i = 0; i < 2; ++i)
            if (!IsSelEnd(numbers[i], knots))
                DrawUnSelEnd(pDC, clip, ends[i], shapes[i]);
        pDC->SelectObject(&red);
        for (int i = 0; i < 2; ++i)
            if (IsSelEnd(numbers[i], knots))
                DrawSelPoint(pDC, clip, ends[i], HandleSize(), shapes[i]);
    }
}

void CKnotEditOperator::DrawSlctRect(CDC* pDC) {
    // An empty band draws nothing, so the first take-off of a drag, made before the pointer has
    // moved, leaves no trace.
    if (!pDC || !m_pView || m_lastPt == m_currPt)
        return;
    CDrawState state(pDC);
    pDC->SelectStockObject(NULL_BRUSH);
    CPen pen(PS_DASH, 0, RGB(0, 0, 255));
    pDC->SelectObject(&pen);
    const CDRect rect(std::min(m_lastPt.x, m_currPt.x), std::min(m_lastPt.y, m_currPt.y),
                      std::max(m_lastPt.x, m_currPt.x), std::max(m_lastPt.y, m_currPt.y));
    m_pView->GetDrawOutput()->DrawRectangle(pDC, m_pView->GetClientPageRect(), rect);
}

// ---- operations that the drag, drawing and command code fills in

// ---- reshaping, dragging, nudging, ring moves and projection

// Parameters this close to a figure's ends give no usable control point (the division below would
// blow up), so the figure is left as it is there.
void CKnotEditOperator::MoveFigToPassPoint(tagFIGURE& fig, CDPoint& p, double t) {
    constexpr double EDGE = 0.00001;
    // Written as a negated condition so that a parameter that is not a number is turned away too.
    if (!(t > EDGE && t < 1 - EDGE))
        return;
    const double s = 1 - t;
    const CDPoint a = fig.pt[0], b = fig.pt[3];
    // The curve is treated as a quadratic one, p = s²a + 2stq + t²b, and solved for its single
    // control point q. For a = (0, 0), b = (6, 0), p = (3, 3) and t = 0.5 this gives q = (3, 6).
    const CDPoint q((p.x - s * s * a.x - t * t * b.x) / (2 * t * s), (p.y - s * s * a.y - t * t * b.y) / (2 * t * s));
    // The quadratic curve is rewritten as the same cubic one, its control points lying two thirds
    // of the way from the ends to q. In the example they are (2, 4) and (4, 4), and the curve
    // passes (3, 3) at its middle. The old control points are lost, and a line becomes a curve.
    fig.type = FIG_BEZIER;
    fig.pt[1] = CDPoint((a.x + 2 * q.x) / 3, (a.y + 2 * q.y) / 3);
    fig.pt[2] = CDPoint((b.x + 2 * q.x) / 3, (b.y + 2 * q.y) / 3);
}

int CKnotEditOperator::HasFigure(int ring, int figure) const {
    // The ring is checked before its figure count is asked for, so -1 and numbers past the end are
    // accepted as arguments and answered with 0.
    return ring >= 0 && ring < m_currRingArray.GetRingNumbers() && figure >= 0 &&
                   figure < m_currRingArray.GetRingFigureNumber(ring)
               ? 1
               : 0;
}

// Sorts in place, in ascending order, by exchanging entries; equal numbers are kept.
void CKnotEditOperator::QuitSortIntArray(CWordArray& list) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        for (INT_PTR j = i + 1; j < list.GetSize(); ++j)
            if (list[j] < list[i]) {
                const WORD w = list[i];
                list[i] = list[j];
                list[j] = w;
            }
}

// Finds the first selected body in the ring. knot is overwritten by each record looked at, even
// when the search fails, so it may be used only after a result of 1. index is the record's
// position, needed to store it back.
int CKnotEditOperator::GetSelPartKnot(int ring, tagKNOTPOINT& knot, int& index) {
    for (int i = 0; i < m_slctKnots.GetSizes(); ++i) {
        knot = m_slctKnots.GetAt(i);
        if (knot.ring == ring && knot.kind == KNOT_BODY) {
            index = i;
            return 1;
        }
    }
    return 0;
}

// The constraint of a drag: Shift keeps the press point's y, otherwise Control its x.
void CKnotEditOperator::Constrain(UINT flags) {
    if (flags & MK_SHIFT)
        m_currPt.y = m_lastPt.y;
    else if (flags & MK_CONTROL)
        m_currPt.x = m_lastPt.x;
}

void CKnotEditOperator::DrawDragPreview(CDC* pDC) {
    // A press on empty ground shows the rubber band. Otherwise the picture follows the hover knot,
    // which was set before the press and stays fixed during the drag.
    if (m_downKnot.kind == KNOT_NONE)
        DrawSlctRect(pDC);
    else if (m_hoverKnot.kind != KNOT_NONE)
        DrawRelativeFigs(pDC, m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure, GetNextFig(m_hoverKnot),
                         1);
}

void CKnotEditOperator::OnMouseMoveNormal(UINT nFlags, CDPoint point) {
    std::unique_ptr<CXorDC> xdc;
    // Without a window the figures are still changed, and just the drawing is left out.
    if (m_pView && m_pView->m_hWnd)
        xdc = std::make_unique<CXorDC>(m_pView, 0, m_clrNeutral);
    if (xdc)
        DrawDragPreview(xdc->Get());
    // The old preview was drawn from the former point, so the new one may be stored only after the
    // preview has been taken off.
    m_currPt = point;
    const int r = m_downKnot.ring, f = m_downKnot.figure;
    if (m_downKnot.kind != KNOT_NONE && HasFigure(r, f)) {
        // Both neighbours are looked up before anything is written. Moving an end point of a
        // closed ring makes IsRingClosed answer 0 for a moment, and the neighbour across the seam
        // would then not be found.
        const int prev = GetPrevFig(m_downKnot), next = GetNextFig(m_downKnot);
        tagFIGURE fig = m_currRingArray.GetFigure(r, f);
        // A neighbour is read after the dragged figure is written: in a ring of one or two figures it
        // may be the same figure.
        auto neighbour = [&](int index, auto change) {
            if (index < 0)
                return;
            tagFIGURE other = m_currRingArray.GetFigure(r, index);
            change(other);
            m_currRingArray.SetFigure(r, index, other);
        };
        switch (m_downKnot.kind) {
        case KNOT_START:
            Constrain(nFlags);
            fig.pt[0] = m_downKnot.pt = m_currPt;
            m_currRingArray.SetFigure(r, f, fig);
            // The figure before ends at this knot and has to follow it. In a closed ring of four,
            // dragging the start of figure 0 also moves the end of figure 3, which keeps the ring
            // closed.
            neighbour(prev, [&](tagFIGURE& p) { p.pt[3] = m_currPt; });
            break;
        case KNOT_BODY:
            // A line, or a curve with Shift held, is shifted as a whole. Each neighbour is pulled
            // along by the joined end and the handle at that end, so the angle between handles at
            // the knot stays the same.
            if (fig.type == FIG_LINE || (nFlags & MK_SHIFT)) {
                const CDPoint o = m_currPt - m_lastPt;
                for (CDPoint& p : fig.pt)
                    p += o;
                m_downKnot.pt += o;
                m_currRingArray.SetFigure(r, f, fig);
                // In a closed ring of one figure the neighbour is the figure itself, and its
                // points would be shifted twice without this test.
                if (prev != f)
                    neighbour(prev, [&](tagFIGURE& p) {
                        p.pt[3] += o;
                        p.pt[2] += o;
                    });
                if (next != f)
                    neighbour(next, [&](tagFIGURE& n) {
                        n.pt[0] += o;
                        n.pt[1] += o;
                    });
                // The offset is added to points that have already moved, so it must be the step
                // since the last event and not the distance from the press.
                m_lastPt = m_currPt;
            } else {
                // The ends stay where they are and the curve is bent through the pointer at the
                // parameter noted at the press, so the neighbours need no change.
                MoveFigToPassPoint(fig, m_currPt, m_downPara);
                m_downKnot.pt = m_currPt;
                m_currRingArray.SetFigure(r, f, fig);
            }
            break;
        case KNOT_END:
            Constrain(nFlags);
            fig.pt[3] = m_downKnot.pt = m_currPt;
            m_currRingArray.SetFigure(r, f, fig);
            neighbour(next, [&](tagFIGURE& n) { n.pt[0] = m_currPt; });
            break;
        case KNOT_CTRL1:
        case KNOT_CTRL2: {
            Constrain(nFlags);
            const bool first = m_downKnot.kind == KNOT_CTRL1;
            fig.pt[first ? 1 : 2] = m_currPt;
            m_currRingArray.SetFigure(r, f, fig);
            // c runs from the dragged control point to its knot; the neighbour's handle at that knot turns
            // with it (smooth) or mirrors it (symmetry).
            const CDPoint c = fig.pt[first ? 0 : 3] - m_currPt;
            // The first handle belongs to the start knot, which is shared with the previous
            // figure's end and its handle pt[2]; the second belongs to the end knot, shared with
            // the next figure's start and its handle pt[1].
            const int other = first ? prev : next;
            const int knotIdx = first ? 3 : 0, handleIdx = first ? 2 : 1;
            if (m_smoothStatus == 1) {
                const double len = std::hypot(c.x, c.y);
                neighbour(other, [&](tagFIGURE& n) {
                    // The neighbour's handle keeps its own length h and takes the direction of c.
                    // With c = (3, 4) and h = 10 it ends up at the knot plus (6, 8), straight
                    // across from the dragged one. A handle lying on its knot has no direction,
                    // and the test on len also prevents a division by zero.
                    if (n.type == FIG_BEZIER && len > 0.00001) {
                        const double h = GetDistPtToPt(n.pt[handleIdx], n.pt[knotIdx]);
                        n.pt[handleIdx] = n.pt[knotIdx] + c * (h / len);
                    }
                });
            } else if (m_smoothStatus == 2) {
                neighbour(other, [&](tagFIGURE& n) { n.pt[handleIdx] = n.pt[knotIdx] + c; });
            }
            break;
        }
        default:
            break;
        }
    }
    if (xdc)
        DrawDragPreview(xdc->Get());
}

// Shifts all four points of each figure by the same offset, so joined ends stay joined and a
// closed ring stays closed. The selection records are not changed here.
void CKnotEditOperator::OnMouseMoveRing(CDPoint offset) {
    const int r = m_movingRing;
    if (r < 0 || r >= m_currRingArray.GetRingNumbers())
        return;
    std::unique_ptr<CXorDC> xdc;
    if (m_pView && m_pView->m_hWnd)
        xdc = std::make_unique<CXorDC>(m_pView, 0, m_clrNeutral);
    auto drawRing = [&]() {
        if (!xdc)
            return;
        if (m_hoverKnot.kind != KNOT_NONE)
            DrawRelativeFigs(xdc->Get(), m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure,
                             GetNextFig(m_hoverKnot), 0);
        DrawRingKnotPoint(xdc->Get(), r);
    };
    drawRing();
    const int n = m_currRingArray.GetRingFigureNumber(r);
    for (int f = 0; f < n; ++f) {
        tagFIGURE fig = m_currRingArray.GetFigure(r, f);
        for (CDPoint& p : fig.pt)
            p += offset;
        m_currRingArray.SetFigure(r, f, fig);
    }
    drawRing();
}

// Moves one side of a figure: the start with its first control point, or the end with its second; a
// line's control points stay as they are.
void CKnotEditOperator::NudgeSide(int ring, int figure, int endSide, CDPoint offset, std::vector<tagFIGURE>& before,
                                  std::vector<tagFIGURE>& after) {
    if (!HasFigure(ring, figure))
        return;
    tagFIGURE fig = m_currRingArray.GetFigure(ring, figure);
    // The figure is noted before and after its change so that MoveKnot can redraw both. A figure
    // with two selected ends comes here twice; its state in between is then listed once as after
    // and once as before, and the two drawings cancel out.
    before.push_back(fig);
    fig.pt[endSide ? 3 : 0] += offset;
    if (fig.type == FIG_BEZIER)
        fig.pt[endSide ? 2 : 1] += offset;
    m_currRingArray.SetFigure(ring, figure, fig);
    after.push_back(fig);
}

void CKnotEditOperator::MoveKnot(CDPoint offset) {
    AddUndo();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    std::unique_ptr<CXorDC> xdc;
    if (m_pView && m_pView->m_hWnd)
        xdc = std::make_unique<CXorDC>(m_pView, 0, m_clrNeutral);
    if (xdc) {
        // Marks and hover handles have to come off here, before the points they are drawn from
        // begin to move.
        DrawKnotPoint(xdc->Get());
        if (m_hoverKnot.kind != KNOT_NONE)
            DrawRelativeFigs(xdc->Get(), m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure,
                             GetNextFig(m_hoverKnot), 0);
    }
    std::vector<tagFIGURE> before, after;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        const int n = m_currRingArray.GetRingFigureNumber(r);
        if (n <= 0)
            continue;
        // Asked once, before anything moves: between nudging the last figure's end and figure 0's
        // start the ring would look open.
        const int closed = IsRingClosed(r);
        CWordArray knots;
        GetSelEndIndex(r, knots);
        if (knots.GetSize() > 0) {
            QuitSortIntArray(knots);
            for (INT_PTR i = 0; i < knots.GetSize(); ++i) {
                const int k = knots[i];
                if (closed) {
                    // Knot n of a closed ring is the same point as knot 0, so it is not moved
                    // under that number.
                    if (k >= n)
                        continue;
                    // A knot moves with the end side of the figure before it and the start side of
                    // its own. For knot 0 of four figures, (0 + 4 - 1) % 4 gives 3, the figure
                    // that closes the ring.
                    NudgeSide(r, (k + n - 1) % n, 1, offset, before, after);
                    NudgeSide(r, k, 0, offset, before, after);
                } else if (k <= n) {
                    if (k > 0)
                        NudgeSide(r, k - 1, 1, offset, before, after);
                    if (k < n)
                        NudgeSide(r, k, 0, offset, before, after);
                }
            }
            // Selected knots take precedence: a selected body in the same ring is nudged only when
            // the ring has no selected knots.
            continue;
        }
        tagKNOTPOINT knot{};
        int index = -1;
        if (!GetSelPartKnot(r, knot, index) || !HasFigure(r, knot.figure))
            continue;
        const int f = knot.figure;
        CDPoint q = knot.pt;
        tagFIGURE fig = m_currRingArray.GetFigure(r, f);
        before.push_back(fig);
        // With Shift the whole figure moves and its neighbours follow at the joined ends. Without
        // it the ends stay and the curve is bent through the shifted point, which turns a line
        // into a curve.
        if (shift) {
            q += offset;
            fig.pt[0] += offset;
            fig.pt[3] += offset;
            if (fig.type == FIG_BEZIER) {
                fig.pt[1] += offset;
                fig.pt[2] += offset;
            }
            m_currRingArray.SetFigure(r, f, fig);
            after.push_back(fig);
            // In an open ring these can come out as -1 or n, which the range tests below reject.
            // The comparison with f keeps a closed ring of one figure from being moved again.
            const int prev = closed ? (f + n - 1) % n : f - 1;
            const int next = closed ? (f + 1) % n : f + 1;
            if (prev >= 0 && prev != f)
                NudgeSide(r, prev, 1, offset, before, after);
            if (next < n && next != f)
                NudgeSide(r, next, 0, offset, before, after);
        } else {
            // The parameter is taken from the old point on the old curve; only then is the point
            // shifted and the curve bent to meet it there.
            const double t = GetFigurePara(fig, q);
            q += offset;
            MoveFigToPassPoint(fig, q, t);
            m_currRingArray.SetFigure(r, f, fig);
            after.push_back(fig);
        }
        // The record receives the moved point, since the mark is drawn from it and the next nudge
        // starts from it.
        m_slctKnots.SetAt(tagKNOTPOINT{q, r, f, KNOT_BODY}, index);
    }
    if (xdc) {
        CDC* dc = xdc->Get();
        CDrawOutput* out = m_pView->GetDrawOutput();
        const CDRect clip = m_pView->GetClientPageRect();
        // Under exclusive-or, drawing the state before takes the figure off and drawing the state
        // after puts it on in its new place.
        for (size_t i = 0; i < before.size(); ++i)
            for (const tagFIGURE* fig : {&before[i], &after[i]}) {
                if (fig->type == FIG_LINE)
                    out->DrawLine(dc, clip, fig->pt[0], fig->pt[3]);
                else
                    out->DrawFigure(dc, clip, *fig);
            }
        if (m_hoverKnot.kind != KNOT_NONE)
            DrawRelativeFigs(dc, m_hoverKnot.ring, GetPrevFig(m_hoverKnot), m_hoverKnot.figure,
                             GetNextFig(m_hoverKnot), 0);
        DrawKnotPoint(dc);
    }
}

// For pt = (5, 7) and target = (10, 20), mode 0 gives (10, 7), mode 1 gives (5, 20) and mode 2
// gives (10, 20). Other modes return the point unchanged.
CDPoint CKnotEditOperator::GetProjectPt(CDPoint pt, int mode, CDPoint target) {
    switch (mode) {
    case 0:
        return CDPoint(target.x, pt.y);
    case 1:
        return CDPoint(pt.x, target.y);
    case 2:
        return target;
    default:
        return pt;
    }
}

// A projected knot keeps its ring joined: the figure that ends at a start knot follows it. The whole
// projection is one undo step.
void CKnotEditOperator::ProjectSlctKnot(int mode, CDPoint target) {
    AddUndo();
    std::unique_ptr<CXorDC> xdc;
    if (m_pView && m_pView->m_hWnd)
        xdc = std::make_unique<CXorDC>(m_pView, 0, m_clrNeutral);
    if (xdc)
        OnDraw(xdc->Get());
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        CDWordArray records;
        m_slctKnotIndex.GetRelativeKeys(r, records);
        for (INT_PTR i = 0; i < records.GetSize(); ++i) {
            // Taken by reference, so the new position stored in it below lands in the selection
            // itself.
            tagKNOTPOINT& knot = m_slctKnots.ElementAt((int)records[i]);
            if (knot.ring != r || !HasFigure(r, knot.figure))
                continue;
            tagFIGURE fig = m_currRingArray.GetFigure(r, knot.figure);
            int side;
            switch (knot.kind) {
            case KNOT_START:
                side = 0;
                break;
            case KNOT_END:
                side = 3;
                break;
            case KNOT_CTRL1:
                side = 1;
                break;
            case KNOT_CTRL2:
                side = 2;
                break;
            default:
                // This continues the loop over the records: a selected body has no single point to
                // project and is left alone.
                continue;
            }
            const CDPoint moved = GetProjectPt(fig.pt[side], mode, target);
            // Looked up before the figure is written, because moving the start of a closed ring
            // would hide the figure that closes it.
            const int prev = knot.kind == KNOT_START ? GetPrevFig(knot) : -1;
            fig.pt[side] = moved;
            m_currRingArray.SetFigure(r, knot.figure, fig);
            if (knot.kind == KNOT_START || knot.kind == KNOT_END)
                knot.pt = moved;
            if (prev >= 0) {
                tagFIGURE p = m_currRingArray.GetFigure(r, prev);
                p.pt[3] = moved;
                m_currRingArray.SetFigure(r, prev, p);
            }
        }
    }
    if (xdc)
        OnDraw(xdc->Get());
}

void CKnotEditOperator::ProjectToGuide(CDPoint point) {
    if (!m_pView)
        return;
    CDPoint target = point;
    // target goes in as the clicked point and is then used as the position to project to. Bit 1
    // permits a projection in x and bit 2 one in y.
    const int bits = m_pView->GetNearGuidePos(target);
    int mode = -1;
    if (m_currProjectStatus == 0) {
        if (bits & 1)
            mode = 0;
    } else if (m_currProjectStatus == 1) {
        if (bits & 2)
            mode = 1;
    } else if ((bits & 3) == 3) {
        // A status other than 0 and 1 takes both directions if both are available, and otherwise
        // the one that is. If no mode results, nothing is projected and no undo step is made.
        mode = 2;
    } else if (bits & 2) {
        mode = 1;
    } else if (bits & 1) {
        mode = 0;
    }
    if (mode >= 0)
        ProjectSlctKnot(mode, target);
}

// ---- availability of the node commands

std::vector<tagKNOTPOINT> CKnotEditOperator::ValidSelection() const {
    // Copies the selection without the records whose figure is not in the rings, so the
    // availability tests can read the figures directly.
    std::vector<tagKNOTPOINT> out;
    for (int i = 0; i < m_slctKnots.GetSizes(); ++i) {
        const tagKNOTPOINT k = m_slctKnots.GetAt(i);
        if (HasFigure(k.ring, k.figure))
            out.push_back(k);
    }
    return out;
}

int CKnotEditOperator::SelectedKnotTotal() {
    int total = 0;
    for (int r = 0; r < m_currRingArray.GetRingNumbers(); ++r) {
        CWordArray knots;
        GetSelEndIndex(r, knots);
        const int n = m_currRingArray.GetRingFigureNumber(r);
        // Three figures have three knots in a closed ring, numbered 0 to 2, and four in an open
        // one, numbered 0 to 3. Larger numbers are not counted, and neither are selected bodies.
        const int last = IsRingClosed(r) ? n - 1 : n;
        for (INT_PTR i = 0; i < knots.GetSize(); ++i)
            if (knots[i] <= last)
                ++total;
    }
    return total;
}

// Without a selected knot, the point pressed last will do, provided that its figure is still
// there.
int CKnotEditOperator::CanbeDeleteKnot() {
    if (SelectedKnotTotal() > 0)
        return 1;
    return m_downKnot.kind != KNOT_NONE && HasFigure(m_downKnot.ring, m_downKnot.figure) ? 1 : 0;
}

int CKnotEditOperator::CanbeSplit() {
    // One selected knot or body is enough. The commands that forward to this method share the same
    // condition.
    return ValidSelection().empty() ? 0 : 1;
}
int CKnotEditOperator::CanbeAddKnot() {
    return CanbeSplit();
}
int CKnotEditOperator::CanbeAutoSmooth() {
    return CanbeSplit();
}
int CKnotEditOperator::CanbeExploder() {
    return CanbeSplit();
}
int CKnotEditOperator::CanbeMinusPt() {
    return CanbeSplit();
}

int CKnotEditOperator::CanbeJoin() {
    // Only whether a pair of ends exists matters here; the ends themselves are discarded.
    int ringA = -1, endA = 0, ringB = -1, endB = 0;
    return GetJoinEnds(ringA, endA, ringB, endB);
}
int CKnotEditOperator::CanbeJoinByAddLine() {
    return CanbeJoin();
}

int CKnotEditOperator::CanbeLine() {
    // One curve among the selected figures is enough; CanbeCurve asks the same question about
    // lines.
    for (const tagKNOTPOINT& k : ValidSelection())
        if (m_currRingArray.GetFigure(k.ring, k.figure).type == FIG_BEZIER)
            return 1;
    return 0;
}
int CKnotEditOperator::CanbeCurve() {
    for (const tagKNOTPOINT& k : ValidSelection())
        if (m_currRingArray.GetFigure(k.ring, k.figure).type == FIG_LINE)
            return 1;
    return 0;
}

int CKnotEditOperator::CanbeZoom() {
    // Needs at least two selected knots, counted over all rings, so they may lie in different
    // ones.
    return SelectedKnotTotal() > 1 ? 1 : 0;
}
int CKnotEditOperator::CanbeRotate() {
    return CanbeZoom();
}
int CKnotEditOperator::CanbeAlign() {
    return CanbeZoom();
}
int CKnotEditOperator::CanbeSharp() {
    // Each of the three smoothing modes is offered when it is not the current one.
    return m_smoothStatus != 0 ? 1 : 0;
}
int CKnotEditOperator::CanbeSmooth() {
    return m_smoothStatus != 1 ? 1 : 0;
}
int CKnotEditOperator::CanbeSymmetry() {
    return m_smoothStatus != 2 ? 1 : 0;
}

int CKnotEditOperator::CanbeAutoClose() {
    for (const tagKNOTPOINT& k : ValidSelection())
        if (!IsRingClosed(k.ring))
            return 1;
    return 0;
}

int CKnotEditOperator::CanbeCut() {
    // Exactly one record has to be selected, and its figure has to exist.
    return m_slctKnots.GetSizes() == 1 && !ValidSelection().empty() ? 1 : 0;
}

int CKnotEditOperator::CanbeExtend() {
    if (!CanbeCut())
        return 0;
    // CanbeCut has established that there is exactly one record, so the first can be read. Its
    // figure must then be the first or last of an open ring.
    const tagKNOTPOINT k = m_slctKnots.GetAt(0);
    const int n = m_currRingArray.GetRingFigureNumber(k.ring);
    return !IsRingClosed(k.ring) && (k.figure == 0 || k.figure == n - 1) ? 1 : 0;
}

int CKnotEditOperator::CanbeSetStart() {
    // Goes by the point pressed last and not by the selection, and requires a closed ring.
    return m_downKnot.kind != KNOT_NONE && HasFigure(m_downKnot.ring, m_downKnot.figure) &&
                   IsRingClosed(m_downKnot.ring)
               ? 1
               : 0;
}
int CKnotEditOperator::CanbeAutoDelete() {
    return 0;
}
int CKnotEditOperator::CanbeGetSubPath() {
    return 0;
}
void CKnotEditOperator::AutoDelete() {}
void CKnotEditOperator::GetSubPath() {}
void CKnotEditOperator::Rotate() {}
void CKnotEditOperator::Zoom() {}

// ---- the common pattern of the commands that rebuild the set

void CKnotEditOperator::RebuildRings(const RingRebuild& rebuild, int endSelection) {
    ChangeInPlace([&] {
        BuildRings(rebuild);
        // The selection, press and hover knots refer to figures by ring and figure number, which a
        // rebuild can shift. endSelection drops them once the new rings are in place.
        if (endSelection)
            InitialStatus();
    });
}
void CKnotEditOperator::DefineStart() {}
void CKnotEditOperator::Reverse() {}
void CKnotEditOperator::SavePath() {}
void CKnotEditOperator::SplitPath(double) {}
void CKnotEditOperator::SelectPath() {}
void CKnotEditOperator::SortPath() {}
int CKnotEditOperator::CanbeDefineStart() {
    return 0;
}
int CKnotEditOperator::CanbeGravePathEdit() {
    return 0;
}
int CKnotEditOperator::CanbeSave() {
    return 0;
}
int CKnotEditOperator::CanbeSlctPath() {
    return 0;
}
