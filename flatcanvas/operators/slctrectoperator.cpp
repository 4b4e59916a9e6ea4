/*
 * Turns mouse drags, arrow keys and a stretch dialog into selecting, moving, copying and
 * stretching elements of a CZoom2DView, and into shifting its hint lines. The press asks the view
 * for a hit code and a frame; that code then steers the corners in SaveMoveData, the exclusive-or
 * preview in OnDraw and the view call in EndOperator that changes the drawing. The arrow keys run
 * their own message loop under code 14 but share the same preview. m_slctRects and m_hoverFlags
 * run in parallel, one flag per frame, and are emptied together when an action ends, so that the
 * next one starts from the current selection.
 */
#include "slctrectoperator.h"
#include "decimalword.h"
#include "dlgsplittrans.h"
#include "drawoutput.h"
#include "flatcanvasmodule.h"
#include "previewpen.h"
#include "realequal.h"
#include "zoom2dview.h"

#include <cmath>

#ifndef WM_KEYLAST
#define WM_KEYLAST 0x0109
#endif

namespace {

// Coordinate differences below this count as zero: corners coincide, and a scale factor is not
// computed from them.
constexpr double kTiny = 0.00001;
// A frame axis shorter than this has no extent (a straight line's frame across the line, 0 or nearly).
constexpr double kNoExtent = 0.001;

// Codes that shift frames without resizing them. Code 14 is the one OnKeyDown sets for the arrow
// keys; the others come from the view's hit test.
bool IsMoveCode(int code) {
    return code == 1 || code == 5 || code == 9 || code == 11 || code == 13 || code == 14;
}
// A subset of the move codes: on release these act on the whole selection, and Ctrl makes a copy
// instead of choosing between the key element and the selection.
bool IsGripCode(int code) {
    return code == 5 || code == 9 || code == 11 || code == 13;
}
bool IsCornerCode(int code) {
    return code == 2 || code == 4 || code == 6 || code == 8;
}
// Corners scale both axes. Of the remaining codes, 3 and 7 drag a vertical side (x changes), 10
// and 12 a horizontal one (y changes).
bool IsStretchCode(int code) {
    return IsCornerCode(code) || code == 3 || code == 7 || code == 10 || code == 12;
}

} // namespace

CSlctRectOperator::CSlctRectOperator() : COperator("") {}

CSlctRectOperator::CSlctRectOperator(CZoom2DView* pView, UINT nOperator) : COperator(pView, nOperator, "") {}

// Reads the selection frames anew and gives each a cleared hover flag. Both arrays must keep the
// same length, since DrawMoveFlags uses one index for the two.
void CSlctRectOperator::RefillSlctRects() {
    m_slctRects.RemoveAll();
    m_hoverFlags.RemoveAll();
    if (m_pView)
        m_pView->GetDocSlctRect(m_slctRects);
    for (int i = 0; i < m_slctRects.GetSize(); ++i)
        m_hoverFlags.Add(0);
}

void CSlctRectOperator::SaveDownData(CDPoint point) {
    m_bTracking = 1;
    if (m_pView)
        m_pView->SetCapture();
    m_ctrlKey = (m_nFlags & MK_CONTROL) ? 1 : 0;
    m_shiftUp = (m_nFlags & MK_SHIFT) ? 0 : 1;
    // The hit code stays fixed until the next press, so the meaning of the drag does not change as
    // the pointer crosses other frames. Without a view it is 0, a selection rectangle.
    m_hitCode = m_pView ? m_pView->GetCursorPosition(point, m_slctRect, m_keyEleId) : 0;
    // Must come before the refill, which resets the flags that tell which hover frames are still
    // drawn.
    ClearOldMoveStatus();
    RefillSlctRects();
    m_downPt = m_firstCorner = m_secondCorner = m_movePt = point;
}

// Recomputes both corners from the frame at the press and the current point, not from the previous
// move, so rounding does not build up during a drag. For a stretch, m_firstCorner is the dragged
// corner and m_secondCorner the fixed one.
void CSlctRectOperator::SaveMoveData(CDPoint point) {
    m_movePt = point;
    m_secondCorner = point;
    // SaveUpData clears m_bTracking before calling here, so the modifier keys of the last move
    // still hold at the release.
    if (m_bTracking) {
        m_ctrlKey = (m_nFlags & MK_CONTROL) ? 1 : 0;
        m_shiftUp = (m_nFlags & MK_SHIFT) ? 0 : 1;
    }
    const double L = m_slctRect.left, R = m_slctRect.right, T = m_slctRect.top, B = m_slctRect.bottom;
    const double x = point.x, y = point.y, gx = m_downPt.x, gy = m_downPt.y;
    switch (m_hitCode) {
    case 1: case 5: case 9: case 11: case 13: case 14:
        m_firstCorner = CDPoint(x + L - gx, y + T - gy);
        m_secondCorner = CDPoint(x + R - gx, y + B - gy);
        // Shift locks the move to the axis of the larger travel. m_movePt is locked too, because
        // EndOperator takes the distance from it. With the frame's corner at (10, 20), a press at
        // (12, 22) and the pointer at (42, 27), the corner goes to (40, 20) and the distance is
        // (30, 0), not (30, 5).
        if (!m_shiftUp) {
            if (std::fabs(y - gy) >= std::fabs(x - gx)) {
                m_firstCorner.x = L, m_secondCorner.x = R, m_movePt.x = gx;
            } else {
                m_firstCorner.y = T, m_secondCorner.y = B, m_movePt.y = gy;
            }
        }
        break;
    case 2: m_firstCorner = point, m_secondCorner = CDPoint(R, B); break;
    case 4: m_firstCorner = point, m_secondCorner = CDPoint(R, T); break;
    case 6: m_firstCorner = point, m_secondCorner = CDPoint(L, B); break;
    case 8: m_firstCorner = point, m_secondCorner = CDPoint(L, T); break;
    // A side drag clears m_shiftUp to keep the proportional step below from altering the other
    // axis. The next move reads the key again, so the clearing has to be repeated here.
    case 3: m_shiftUp = 0, m_firstCorner = CDPoint(x, T), m_secondCorner = CDPoint(R, B); break;
    case 7: m_shiftUp = 0, m_firstCorner = CDPoint(x, T), m_secondCorner = CDPoint(L, B); break;
    case 10: m_shiftUp = 0, m_firstCorner = CDPoint(L, y), m_secondCorner = CDPoint(R, B); break;
    case 12: m_shiftUp = 0, m_firstCorner = CDPoint(L, y), m_secondCorner = CDPoint(R, T); break;
    case 80: m_shiftUp = 0, m_firstCorner.y = m_secondCorner.y = y; break;
    case 81: m_shiftUp = 0, m_firstCorner.x = m_secondCorner.x = x; break;
    default: break;
    }
    // The proportional corner. An axis of no extent keeps its corner coordinate (the ratio would be
    // infinite).
    if (m_shiftUp && m_hitCode != 0 && !IsMoveCode(m_hitCode)) {
        const double w = m_slctRect.Width(), h = m_slctRect.Height();
        CDPoint& f = m_firstCorner;
        const CDPoint& s = m_secondCorner;
        bool takenX = false;
        if (w > kNoExtent) {
            const double rx = std::fabs(f.x - s.x) / w;
            CDPoint cand(f.x, f.y > s.y ? s.y + h * rx : s.y - h * rx);
            CDRect span(std::min(s.x, cand.x), std::min(s.y, cand.y), std::max(s.x, cand.x),
                        std::max(s.y, cand.y));
            if (h <= kNoExtent || (point.x >= span.left && point.x <= span.right && point.y >= span.top &&
                               point.y <= span.bottom)) {
                f = cand;
                // Remembered for GetStretchPara, which must scale by the same axis as the preview.
                m_useXRatio = 1;
                takenX = true;
            }
        }
        if (!takenX) {
            m_useXRatio = 0;
            if (h > kNoExtent) {
                const double ry = std::fabs(f.y - s.y) / h;
                f.x = f.x > s.x ? s.x + w * ry : s.x - w * ry;
            }
        }
    }
}

void CSlctRectOperator::SaveUpData(CDPoint point) {
    m_bTracking = 0;
    // Releases the capture only when this view holds it, so another window's capture is left
    // alone.
    if (GetCapture() == (m_pView ? m_pView->GetSafeHwnd() : nullptr))
        ReleaseCapture();
    // Brings the corners, m_movePt and m_useXRatio to the release point, from which EndOperator
    // works.
    SaveMoveData(point);
}

// Gives the fixed point and the factors for the view's stretch calls: base is the corner or side
// middle opposite the dragged one, and a factor is the pointer's distance from base over the
// original distance. Dragging the top left of (0, 0)-(100, 50) to (40, 10) gives 0.6 and 0.8; with
// proportions kept by y both become 0.8, matching the preview. A pointer beyond base gives a
// negative factor, a mirror image.
void CSlctRectOperator::GetStretchPara(CDPoint& base, double& sx, double& sy) {
    const double L = m_slctRect.left, R = m_slctRect.right, T = m_slctRect.top, B = m_slctRect.bottom;
    CDPoint p = m_movePt, moving;
    switch (m_hitCode) {
    case 2: base = CDPoint(R, B), moving = CDPoint(L, T); break;
    case 6: base = CDPoint(L, B), moving = CDPoint(R, T); break;
    case 4: base = CDPoint(R, T), moving = CDPoint(L, B); break;
    case 8: base = CDPoint(L, T), moving = CDPoint(R, B); break;
    case 3: base = CDPoint(R, (T + B) / 2), moving = CDPoint(L, base.y), p.y = base.y; break;
    case 7: base = CDPoint(L, (T + B) / 2), moving = CDPoint(R, base.y), p.y = base.y; break;
    case 10: base = CDPoint((L + R) / 2, B), moving = CDPoint(base.x, T), p.x = base.x; break;
    case 12: base = CDPoint((L + R) / 2, T), moving = CDPoint(base.x, B), p.x = base.x; break;
    default: base = m_downPt, sx = sy = 1; return;
    }
    const auto factor = [](double m, double b, double q) {
        // Answers 1 when the pointer lies on the fixed side, where the quotient would be 0 and
        // flatten the elements, and when the original distance is too small to divide by.
        return std::fabs(m - b) > kTiny && std::fabs(q - b) > kTiny ? (q - b) / (m - b) : 1.0;
    };
    const bool noX = m_slctRect.Width() <= kNoExtent, noY = m_slctRect.Height() <= kNoExtent;
    sx = noX ? 1.0 : factor(moving.x, base.x, p.x);
    sy = noY ? 1.0 : factor(moving.y, base.y, p.y);
    if (IsCornerCode(m_hitCode) && m_shiftUp && !noX && !noY) {
        if (m_useXRatio)
            sy = sx;
        else
            sx = sy;
    }
    if (m_hitCode == 3 || m_hitCode == 7)
        sy = 1;
    if (m_hitCode == 10 || m_hitCode == 12)
        sx = 1;
}

// Maps one frame as the dragged frame m_slctRect is being mapped: by the same shift for a move, by
// the same scaling about the fixed corner for a stretch. r itself is left unchanged, so the
// original frames can be mapped afresh at each drawing.
CDRect CSlctRectOperator::ChangeRelativeRect(CDRect& r) {
    if (IsMoveCode(m_hitCode)) {
        const double dx = m_firstCorner.x - m_slctRect.left, dy = m_firstCorner.y - m_slctRect.top;
        return CDRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    if (!IsStretchCode(m_hitCode))
        return r;
    const CDPoint F = m_secondCorner;
    // The original position of the dragged corner, found by mirroring the fixed corner F through
    // the frame's centre. For a side drag this leaves the factor of the other axis at 1.
    const CDPoint O((m_slctRect.left + m_slctRect.right) - F.x, (m_slctRect.top + m_slctRect.bottom) - F.y);
    // Guards the divisions below and keeps a preview from collapsing to a line; the frame is then
    // shown unscaled.
    if (std::fabs(O.x - F.x) < kTiny || std::fabs(O.y - F.y) < kTiny || std::fabs(m_firstCorner.x - F.x) < kTiny ||
        std::fabs(m_firstCorner.y - F.y) < kTiny)
        return r;
    // With m_slctRect (0, 0)-(100, 50), F (100, 50) and the dragged corner at (20, 10) both
    // factors are 0.8, so a frame spanning x 0 to 50 is drawn from 20 to 60.
    const double sx = (m_firstCorner.x - F.x) / (O.x - F.x), sy = (m_firstCorner.y - F.y) / (O.y - F.y);
    return CDRect(F.x + (r.left - F.x) * sx, F.y + (r.top - F.y) * sy, F.x + (r.right - F.x) * sx,
                  F.y + (r.bottom - F.y) * sy);
}

// Draws in exclusive-or, so a second call with unchanged corners, hit code and keys erases the
// first. A caller that changes any of these must call once before the change and once after it.
void CSlctRectOperator::OnDraw(CDC* pDC) {
    if (!m_bTracking || !m_pView || !pDC)
        return;
    if (std::fabs(m_firstCorner.x - m_secondCorner.x) < kTiny && std::fabs(m_firstCorner.y - m_secondCorner.y) < kTiny)
        return;
    CXorPen pen(pDC, PS_DASH, m_clrNeutral);
    CDrawOutput* out = m_pView->GetDrawOutput();
    const CDRect clip = m_pView->GetClientPageRect();
    if (m_hitCode == 80) {
        out->DrawLine(pDC, clip, CDPoint(clip.left, m_firstCorner.y), CDPoint(clip.right, m_firstCorner.y));
    } else if (m_hitCode == 81) {
        out->DrawLine(pDC, clip, CDPoint(m_firstCorner.x, clip.top), CDPoint(m_firstCorner.x, clip.bottom));
    } else if (m_hitCode == 0) {
        out->DrawRectangle(pDC, clip, CDRect(m_firstCorner.x, m_firstCorner.y, m_secondCorner.x, m_secondCorner.y));
    } else if (!m_ctrlKey && !IsGripCode(m_hitCode)) {
        out->DrawRectangle(pDC, clip, ChangeRelativeRect(m_slctRect));
    } else {
        // With Ctrl, or on a grip, the action concerns the whole selection, so the frames are
        // shown one by one.
        for (int i = 0; i < m_slctRects.GetSize(); ++i)
            out->DrawRectangle(pDC, clip, ChangeRelativeRect(m_slctRects[i]));
    }
}

void CSlctRectOperator::EndTrack() {
    // Applies the gesture before the base's own end of track. EndOperator clears m_bTrackDone, so
    // a finished gesture is applied once.
    if (m_bTrackDone)
        EndOperator(1);
    COperator::EndTrack();
}

// Applies the finished gesture through the view. The argument is not used; m_bTrackDone decides
// whether there is something to apply.
void CSlctRectOperator::EndOperator(int) {
    if (!m_pView)
        return;
    {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    if (!m_bTrackDone)
        return;
    ClearOldMoveStatus();
    m_bTrackDone = 0;
    const UINT keys = m_nFlags & (MK_CONTROL | MK_SHIFT);
    CDPoint d(m_movePt.x - m_downPt.x, m_movePt.y - m_downPt.y);
    // A press and release at the same point on an element is a click and selects there; without
    // this test it would become a move by zero.
    if (m_hitCode == 1 && ExactlyEqual(m_movePt.x, m_downPt.x) && ExactlyEqual(m_movePt.y, m_downPt.y)) {
        m_pView->SelectEle((int)keys, m_downPt, m_movePt);
    } else {
        switch (m_hitCode) {
        case 0: m_pView->SelectEle((int)keys, m_firstCorner, m_secondCorner); break;
        case 1:
        case 14:
            // Without a key element there is no single target, so the action falls back to the
            // whole selection.
            if (m_keyEleId < 0)
                m_ctrlKey = 1;
            if (m_ctrlKey)
                m_pView->MoveAll(d);
            else
                m_pView->MoveKey(m_keyEleId, d);
            break;
        case 2: case 3: case 4: case 6: case 7: case 8: case 10: case 12: {
            CDPoint base;
            double sx = 1, sy = 1;
            GetStretchPara(base, sx, sy);
            if (m_keyEleId < 0)
                m_ctrlKey = 1;
            if (m_ctrlKey)
                m_pView->StretchAll(base, sx, sy);
            else
                m_pView->StretchKey(m_keyEleId, base, sx, sy);
            break;
        }
        case 5: case 9: case 11: case 13:
            // On grips Ctrl chooses a copy rather than the range of elements.
            if (m_ctrlKey)
                m_pView->MoveAllCopy(d);
            else
                m_pView->MoveAll(d);
            break;
        case 80: m_pView->ChangeHintLinePos(1, m_keyEleId, m_firstCorner.y); break;
        case 81: m_pView->ChangeHintLinePos(0, m_keyEleId, m_firstCorner.x); break;
        default: break;
        }
    }
    m_slctRects.RemoveAll();
    m_hoverFlags.RemoveAll();
}

HCURSOR CSlctRectOperator::GetCursorHandle(CDPoint& point) {
    // No hit test during a drag: it is handed m_slctRect and m_keyEleId, on which the drag in hand
    // depends.
    if (m_bTracking)
        return GetCurrCursor(m_hitCode);
    const int code = m_pView ? m_pView->GetCursorPosition(point, m_slctRect, m_keyEleId) : 0;
    return GetCurrCursor(code);
}

// Marks the frames under the pointer when at least two are selected. Drawing happens when the
// pointer enters or leaves a frame, not at each call, since repeating an exclusive-or drawing
// would make it flicker.
void CSlctRectOperator::DrawMoveFlags(CZoom2DView* pView, CDPoint& point) {
    if (!m_pView)
        m_pView = pView;
    if (!m_pView)
        return;
    if (m_slctRects.GetSize() == 0)
        RefillSlctRects();
    if (m_slctRects.GetSize() <= 1)
        return;
    CClientDC dc(m_pView);
    const COLORREF colour = m_colorManage.GetSlctColor();
    CXorPen pen(&dc, PS_DOT, colour);
    CDRect all = m_slctRects[0];
    for (int i = 1; i < m_slctRects.GetSize(); ++i)
        all.UnionRect(all, m_slctRects[i]);
    const CDRect clip = m_pView->GetClientPageRect();
    const double snap = m_pView->GetSnapDist();
    for (int i = 0; i < m_slctRects.GetSize(); ++i) {
        CDRect r = m_slctRects[i];
        // PtInRect needs ordered sides. The frame is then widened by the snap distance, so a point
        // slightly outside still counts.
        r.NormalizeRect();
        r.InflateRect(snap, snap);
        const uint16_t inside = r.PtInRect(point) ? 1 : 0;
        if (inside != m_hoverFlags[i]) {
            m_hoverFlags[i] = inside;
            m_pView->GetDrawOutput()->DrawMoveSlctRect(&dc, clip, m_slctRects[i], all, colour, i == 0);
        }
    }
}

// Draws once more, in the exclusive-or pen, the frames whose flag is set and resets those flags.
// Call it while m_slctRects still holds the frames the flags belong to.
void CSlctRectOperator::ClearOldMoveStatus() {
    if (!m_pView)
        return;
    bool any = false;
    for (int i = 0; i < m_hoverFlags.GetSize(); ++i)
        any = any || m_hoverFlags[i];
    if (!any)
        return;
    CClientDC dc(m_pView);
    const COLORREF colour = m_colorManage.GetSlctColor();
    CXorPen pen(&dc, PS_DOT, colour);
    const CDRect clip = m_pView->GetClientPageRect();
    for (int i = 0; i < m_hoverFlags.GetSize() && i < m_slctRects.GetSize(); ++i) {
        if (m_hoverFlags[i]) {
            m_pView->GetDrawOutput()->DrawSlctRect(&dc, clip, m_slctRects[i], colour, i == 0, 0);
            m_hoverFlags[i] = 0;
        }
    }
}

// The arrow keys: every key-down message moves the feedback one step; the key release applies one move.
// The loop waits for the next key message and also ends when the view loses the focus or goes away.
void CSlctRectOperator::OnKeyDown(CZoom2DView* pView, UINT nChar, UINT) {
    if (!m_pView)
        m_pView = pView;
    if (!m_pView)
        return;
    const double step = m_pView->GetKeyMoveDist();
    RefillSlctRects();
    // The first frame stands for the selection: its top left is the origin to which the
    // accumulated offset is added.
    if (m_slctRects.GetSize() > 0)
        m_slctRect = m_slctRects[0];
    if ((nChar != VK_LEFT && nChar != VK_UP && nChar != VK_RIGHT && nChar != VK_DOWN) || m_slctRects.GetSize() == 0)
        return;
    // Ctrl is read once here; pressing or releasing it later in the loop does not change which
    // elements move.
    m_ctrlKey = (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 0;
    const CDPoint origin(m_slctRect.left, m_slctRect.top);
    m_firstCorner = origin;
    m_secondCorner = CDPoint(m_slctRect.right, m_slctRect.bottom);
    m_downPt = origin;
    m_bTracking = 1;
    m_hitCode = 14;
    CDPoint offset(0, 0);
    const HWND hwnd = m_pView->GetSafeHwnd();
    {
        // Draws the frame at its starting place, so the first erasing call in the loop has a
        // drawing to cancel.
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    UINT key = nChar;
    bool taken = true;
    for (;;) {
        if (taken) {
            const CDPoint old = offset;
            if (key == VK_LEFT)
                offset.x -= step;
            else if (key == VK_UP)
                offset.y -= step;
            else if (key == VK_RIGHT)
                offset.x += step;
            else if (key == VK_DOWN)
                offset.y += step;
            // Other keys leave the offset as it was and skip the redraw. Otherwise the old frame
            // is erased, the corners are shifted and the new frame drawn. With a step of 2, three
            // presses of Left show offsets of -2, -4 and -6, and the release moves the elements
            // once by -6.
            if (!ExactlyEqual(old.x, offset.x) || !ExactlyEqual(old.y, offset.y)) {
                CClientDC dc(m_pView);
                OnDraw(&dc);
                m_firstCorner = CDPoint(origin.x + offset.x, origin.y + offset.y);
                m_secondCorner = CDPoint(m_slctRect.right + offset.x, m_slctRect.bottom + offset.y);
                OnDraw(&dc);
            }
        }
        MSG msg{};
        // Takes key messages of this view alone. They are consumed here and not dispatched, so
        // holding a key does not enter OnKeyDown again.
        taken = PeekMessage(&msg, hwnd, WM_KEYDOWN, WM_KEYLAST, PM_REMOVE) != 0;
        if (taken) {
            if (msg.message == WM_KEYUP)
                break;
            // Character messages share the range; only key presses steer.
            key = msg.message == WM_KEYDOWN ? (UINT)msg.wParam : 0;
            continue;
        }
        if (!::IsWindow(hwnd) || ::GetFocus() != hwnd)
            break;
        // Sleeps until new input arrives; without it the loop would spin while a key is held
        // between repeats.
        WaitMessage();
    }
    // Erases the last frame. m_bTracking must still be set, as OnDraw does nothing without it. If
    // the window has gone, the move is dropped; after a mere loss of focus it is still applied.
    if (::IsWindow(hwnd)) {
        CClientDC dc(m_pView);
        OnDraw(&dc);
    }
    m_bTracking = 0;
    if (!::IsWindow(hwnd))
        return;
    if (m_ctrlKey || m_keyEleId < 0)
        m_pView->MoveAll(offset);
    else
        m_pView->MoveKey(m_keyEleId, offset);
    m_slctRects.RemoveAll();
    m_hoverFlags.RemoveAll();
}

// Stretches the selection by typed values about a typed centre. With no frames at hand it uses the
// active element, and gives up when there is none.
void CSlctRectOperator::SetParas() {
    if (!m_pView)
        return;
    if (m_slctRects.GetSize() == 0) {
        if (m_pView->GetActiveEleID(m_slctRect) < 0)
            return;
        m_slctRects.Add(m_slctRect);
        m_hoverFlags.Add(0);
    }
    m_slctRect = m_slctRects[0];
    // The dialog shows the size of the box around all frames, whose middle is the proposed fixed
    // point.
    for (int i = 1; i < m_slctRects.GetSize(); ++i)
        m_slctRect.UnionRect(m_slctRect, m_slctRects[i]);
    CDPoint centre((m_slctRect.left + m_slctRect.right) / 2, (m_slctRect.top + m_slctRect.bottom) / 2);
    CDPoint user = m_pView->PPtoUP(centre);
    double sx = 1, sy = 1;
    if (RunStretchDialog(user, m_slctRect.Width(), m_slctRect.Height(), sx, sy)) {
        CDPoint base = m_pView->UPtoPP(user);
        m_pView->StretchAll(base, sx, sy);
        m_pView->Invalidate();
    }
    m_slctRects.RemoveAll();
    m_hoverFlags.RemoveAll();
}

// Shows the box's centre and size and answers the factors. On cancel it returns 0 and leaves
// centre, sx and sy untouched.
int CSlctRectOperator::RunStretchDialog(CDPoint& centre, double width, double height, double& sx, double& sy) {
    CDlgStretchPara dlg;
    dlg.m_fXPercent = 100;
    dlg.m_fYPercent = 100;
    dlg.m_fX = (float)centre.x;
    dlg.m_fY = (float)centre.y;
    dlg.m_fWidth = dlg.m_fInitWidth = (float)width;
    dlg.m_fHeight = dlg.m_fInitHeight = (float)height;
    if (dlg.DoModal() != IDOK)
        return 0;
    // Typed values enter the drawing as the decimals typed (the floats' shortest decimals): a box stretched
    // to 149.95 is 149.95 wide, not 149.949997. A field left as it was shown keeps the value it showed.
    const auto typed = [](float field, double shown) {
        // The float field is compared with the float of the shown value, since the double may not
        // survive the conversion. An untouched width thus gives a factor of exactly 1.
        return Unchanged(field, (float)shown) ? shown : DecimalValue(field);
    };
    centre = CDPoint(typed(dlg.m_fX, centre.x), typed(dlg.m_fY, centre.y));
    sx = sy = 1;
    // An axis of no extent keeps factor 1.
    if (dlg.m_bBySize) {
        if (dlg.m_bXOn && width > kNoExtent)
            sx = typed(dlg.m_fWidth, width) / width;
        if (dlg.m_bYOn && height > kNoExtent)
            sy = typed(dlg.m_fHeight, height) / height;
    } else {
        if (dlg.m_bXOn)
            sx = DecimalValue(dlg.m_fXPercent) / 100;
        if (dlg.m_bYOn)
            sy = DecimalValue(dlg.m_fYPercent) / 100;
    }
    // Proportional mode lets x decide and ignores a typed y: a width of 200 set to 300 gives 1.5,
    // so a height of 80 becomes 120. If x is switched off, both factors are 1.
    if (dlg.m_bProp && width > kNoExtent && height > kNoExtent)
        sy = sx;
    // Needed for the percent branch, which sets its factors without looking at the extent.
    if (width <= kNoExtent)
        sx = 1;
    if (height <= kNoExtent)
        sy = 1;
    return 1;
}

// Takes down the hover marks and forgets the frames, which could otherwise outlive their elements.
// It deletes nothing itself.
int CSlctRectOperator::ProcessDeleteKey() {
    ClearOldMoveStatus();
    m_slctRects.RemoveAll();
    m_hoverFlags.RemoveAll();
    return 0;
}
