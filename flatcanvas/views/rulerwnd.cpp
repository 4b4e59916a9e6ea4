// The ruler bars and the corner box (see rulerwnd.h).
#include "rulerwnd.h"
#include "drawoutput.h"
#include "lengthunit.h"
#include "shareduibase.h"
#include "syspara.h"
#include "wholenumber.h"

#include <cmath>

// Draws ruler bars and the corner box with plain GDI, and turns mouse input on a ruler into
// guide-line messages for a view. SetOrgInfo stores the scale, origin and direction, and DrawRuler
// then clears the client area, adapts the step and draws ticks, labels and finally the arrow. The
// arrow is an inverting drawing, so SetCurPos can move it without a repaint, provided m_dCurPos
// and m_bArrowShown match what is on screen. A drag runs from button down through the moves to
// button up, and the views do the drawing of the guide line themselves.
IMPLEMENT_DYNAMIC(CRulerWnd, CWnd)
IMPLEMENT_DYNAMIC(CCornorWnd, CWnd)

namespace {

// Tick indices beyond this are not drawn: the ruler would show nothing useful, and the index must stay
// an exact integer.
constexpr double kMaxTickIndex = 1e15;

// One user unit in millimetres: the factor of block 8, or 1 mm when it cannot be read or is unusable.
double UserUnitMM() {
    // The factor later divides tick values in TickLabel, so zero, negative and non-finite values
    // are rejected here and replaced by 1 mm.
    CString file;
    tagLENGTHUNIT unit{};
    if (GetSystemParaFileName(file) && ReadSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit) &&
        std::isfinite(unit.dFactor) && unit.dFactor > 0.0)
        return unit.dFactor;
    return 1.0;
}

bool PositiveFinite(double v) {
    return std::isfinite(v) && v > 0.0;
}

// The label of the tick: its value in user units, whole numbers without decimals.
CString TickLabel(long long index, double step, double unit) {
    // The sign is dropped, so ticks on both sides of zero carry the same labels. The tolerance
    // absorbs the rounding left by repeated multiplying by 0.1 and 10: index 30 with step 0.1 and
    // unit 1 prints 3, while index 10 with step 0.01 prints 0.1.
    const double value = std::fabs((double)index * step / unit);
    CString text;
    if (std::fabs(value - std::round(value)) < 1e-9 * std::max(1.0, value))
        text.Format("%I64d", WholeWithin<long long>(value, WHOLE_ROUND, 0LL));
    else
        text.Format("%g", value);
    return text;
}

// Fills the rectangle, border included, in the rulers' background colour.
void PaintBackground(CDC* dc, const CRect& rect) {
    // The pen has the fill colour too, since Rectangle draws its outline with the pen. RestoreDC
    // must run before the pen and brush are destroyed, because GDI objects should not be deleted
    // while selected.
    const int saved = dc->SaveDC();
    CPen pen(PS_SOLID, 1, RULER_BACK_COLOR);
    CBrush brush(RULER_BACK_COLOR);
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    dc->Rectangle(&rect);
    dc->RestoreDC(saved);
}

} // namespace

BEGIN_MESSAGE_MAP(CRulerWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CRulerWnd::CRulerWnd() = default;

CRulerWnd::CRulerWnd(int style) : m_nStyle(style) {}

// Works on step x scale, the tick spacing in screen millimetres. With a pixel of 0.25 mm the
// limits are 1 mm and 0.5 mm: step 1 at scale 20 shrinks to 0.1 and then 0.01 (spacing 0.2 mm),
// and the second loop takes it back to 0.1 (2 mm, or 8 pixels). The lower limit therefore wins,
// and the final spacing may exceed 4 pixels.
double CRulerWnd::AdaptStep(double step, double scale) {
    if (!PositiveFinite(step * scale))
        return step;
    const double widest = DPtoLP(4), narrowest = DPtoLP(2);
    while (widest < step * scale && PositiveFinite(step * 0.1) && PositiveFinite(step * scale * 0.1))
        step *= 0.1;
    while (narrowest > step * scale && PositiveFinite(step * 10.0) && PositiveFinite(step * scale * 10.0))
        step *= 10.0;
    return step;
}

// Truncates the magnitude and then picks the side: with step 1, origin 12.5 gives 13 and origin
// -12.5 gives -12, the next tick above the origin in both cases. When values fall along the ruler,
// that tick lies just before pixel 0 and the loop in DrawRuler steps down from it into view.
long CRulerWnd::FirstTickIndex(double origin, double step) {
    if (!PositiveFinite(step) || !std::isfinite(origin))
        return 0;
    const double q = std::trunc(std::fabs(origin) / step);
    if (q > kMaxTickIndex)
        return 0;
    const long whole = WholeWithin<long>(q, WHOLE_TRUNCATE, 0L); // within kMaxTickIndex
    return origin >= 0.0 ? whole + 1 : -whole;
}

void CRulerWnd::SetOrgInfo(double scale, double origin, int direction) {
    // DrawRuler overwrites m_dStep with the adapted step, so each new scale starts again from one
    // user unit. An unusable scale becomes 1, and without a window the values wait for the first
    // paint.
    m_dStep = UserUnitMM();
    m_dOrigin = origin;
    m_dScale = PositiveFinite(scale) ? scale : 1.0;
    m_bDirection = direction;
    if (m_hWnd) {
        CClientDC dc(this);
        DrawRuler(&dc);
    }
}

void CRulerWnd::DrawRuler(CDC* pDC) {
    // The adapted step is stored, so the next paint starts from it. Labels stay right because
    // TickLabel divides by the unit read below and not by the step.
    m_dStep = AdaptStep(m_dStep, m_dScale);
    const double unit = UserUnitMM();
    CRect client;
    GetClientRect(&client);
    PaintBackground(pDC, client);
    const int saved = pDC->SaveDC();

    CPen tickPen(PS_SOLID, 1, RGB(0, 0, 0));
    CFont font;
    font.CreateFont(-8, 0, 0, 0, 300, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEVICE_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    pDC->SelectObject(&tickPen);
    pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);

    const bool horizontal = m_nStyle != RULER_VERT;
    const int length = horizontal ? client.Width() : client.Height();
    const int across = horizontal ? client.Height() : client.Width();
    // Ticks lie at least about 2 pixels apart after AdaptStep; the cap only guards a step that could not
    // adapt (its product with the scale not positive and finite).
    const double spacing = m_dStep * m_dScale;
    // Beyond the index limit the ruler keeps its background and arrow but gets no ticks.
    if (PositiveFinite(spacing) && std::fabs(m_dOrigin) / m_dStep <= kMaxTickIndex) {
        long long n = FirstTickIndex(m_dOrigin, m_dStep);
        for (int guard = 0; guard < 4 * length + 16; ++guard) {
            const double v = (double)n * m_dStep;
            // Both forms give the distance from pixel 0 along the ruler. With origin 10 and scale
            // 1, the tick at 12 lies 2 mm along when values grow and 2 mm before the start when
            // they fall.
            const double offset = m_bDirection ? v - m_dOrigin : m_dOrigin - v;
            const int p = LPtoDP(offset * m_dScale);
            // Every tick ends at the same edge and only its start varies: a bar 18 pixels across
            // starts them at 0, 6 or 12.
            const int from = n % 10 == 0 ? 0 : n % 5 == 0 ? across / 3 : 2 * across / 3;
            if (horizontal) {
                pDC->MoveTo(p, from);
                pDC->LineTo(p, across - 2);
            } else {
                pDC->MoveTo(from, p);
                pDC->LineTo(across - 2, p);
            }
            if (n % 10 == 0) {
                const CString label = TickLabel(n, m_dStep, unit);
                if (horizontal)
                    pDC->TextOut(p + 1, -2, label);
                else
                    pDC->TextOut(0, p - 1, label);
            }
            // Tested after drawing, so the loop ends with the first tick past the far end, whose
            // excess is clipped.
            if (p > length)
                break;
            n += m_bDirection ? 1 : -1;
        }
    }
    // The background has just wiped any earlier arrow, so a single draw leaves it visible, which
    // is the state SetCurPos expects.
    if (m_bArrowShown)
        DrawPosFlag(pDC, m_dCurPos);
    pDC->RestoreDC(saved);
}

// Drawing the same arrow twice restores the pixels beneath it, so the same call both shows and
// removes it. Removal works only while the origin, scale, direction and client size are those it
// was drawn with.
void CRulerWnd::DrawPosFlag(CDC* pDC, double position) {
    CRect client;
    GetClientRect(&client);
    const int saved = pDC->SaveDC();
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    pDC->SelectObject(&pen);
    pDC->SetROP2(R2_NOTXORPEN);
    // Converts millimetres to pixels through the device's size: at 1920 pixels over 480 mm,
    // position 30 with origin 10 and scale 2 gives 160. Positions that are not finite or are huge
    // go to -1000000, which is off the bar whichever sign the direction gives.
    const double pixels = (position - m_dOrigin) * m_dScale * pDC->GetDeviceCaps(HORZRES) /
                          std::max(1, pDC->GetDeviceCaps(HORZSIZE));
    int at = std::isfinite(pixels) && std::fabs(pixels) < 1e9 ? WholeWithin<int>(pixels, WHOLE_TRUNCATE, 0)
                                                              : -1000000;
    if (!m_bDirection)
        at = -at;
    if (m_nStyle != RULER_VERT) {
        const int h = client.Height();
        pDC->MoveTo(at, 0);
        pDC->LineTo(at, h / 2);
        pDC->LineTo(at - h / 8, h / 4);
        pDC->MoveTo(at, h / 2);
        pDC->LineTo(at + h / 8, h / 4);
    } else {
        const int w = client.Width();
        pDC->MoveTo(0, at);
        pDC->LineTo(w / 2, at);
        pDC->LineTo(w / 4, at - w / 8);
        pDC->MoveTo(w / 2, at);
        pDC->LineTo(w / 4, at + w / 8);
    }
    pDC->RestoreDC(saved);
}

void CRulerWnd::SetCurPos(double position) {
    // Without a window only the state is kept, and the first DrawRuler shows the arrow.
    if (!m_hWnd) {
        m_dCurPos = position;
        m_bArrowShown = 1;
        return;
    }
    CClientDC dc(this);
    // The old arrow must be inverted away before m_dCurPos changes, or its position is lost and it
    // stays on the bar.
    if (m_bArrowShown)
        DrawPosFlag(&dc, m_dCurPos);
    m_dCurPos = position;
    m_bArrowShown = 1;
    DrawPosFlag(&dc, m_dCurPos);
}

void CRulerWnd::OnPaint() {
    CPaintDC dc(this);
    DrawRuler(&dc);
}

namespace {

// The view under the cursor (screen coordinates), or null.
CView* ViewAt(CPoint screen) {
    // The permanent map holds only windows that already have a CWnd object in this thread, so
    // foreign windows give null, as do windows that are not views.
    return DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(::WindowFromPoint(screen)));
}

// Coordinates are packed as signed 16-bit values, so a receiver must read them back through short,
// as OnMouseMove does.
LPARAM ClientPoint(CView* view, CPoint screen) {
    view->ScreenToClient(&screen);
    return MAKELPARAM((WORD)(short)screen.x, (WORD)(short)screen.y);
}

} // namespace

void CRulerWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    // Capture keeps the moves and the button release coming to the ruler after the cursor has left
    // it for a view.
    SetCapture();
    m_bDragging = 1;
    CWnd::OnLButtonDown(nFlags, point);
}

void CRulerWnd::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_bDragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        if (CView* view = ViewAt(screen)) {
            // Sending the previous point again makes the view invert its old line away. This has
            // to precede the new line, and the flag is cleared only when the view answers that it
            // drew.
            if (m_bGuideShown &&
                view->SendMessage(WM_HINTLINEDRAW, (WPARAM)m_nStyle,
                                  MAKELPARAM((WORD)(short)m_nGuideX, (WORD)(short)m_nGuideY)))
                m_bGuideShown = 0;
            const LPARAM at = ClientPoint(view, screen);
            if (view->SendMessage(WM_HINTLINEDRAW, (WPARAM)m_nStyle, at)) {
                m_nGuideX = (short)LOWORD(at);
                m_nGuideY = (short)HIWORD(at);
                m_bGuideShown = 1;
            }
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CRulerWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bDragging) {
        m_bDragging = 0;
        m_bGuideShown = 0;
        ::ReleaseCapture();
        // The view under the cursor gets the final point; a release elsewhere sends nothing.
        CPoint screen = point;
        ClientToScreen(&screen);
        if (CView* view = ViewAt(screen))
            view->SendMessage(WM_HINTLINEDOWN, (WPARAM)m_nStyle, ClientPoint(view, screen));
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CRulerWnd::OnRButtonDown(UINT nFlags, CPoint point) {
    // The click is on the ruler, so no view lies under the cursor and the active one is asked
    // instead.
    if (CView* view = MorGetActiveView())
        view->SendMessage(WM_HINTLINEPOSEDIT, (WPARAM)m_nStyle, 0);
    CWnd::OnRButtonDown(nFlags, point);
}

// ---- the corner box

BEGIN_MESSAGE_MAP(CCornorWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CCornorWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawCornor(&dc, client);
}

void CCornorWnd::DrawCornor(CDC* pDC, CRect rect) {
    PaintBackground(pDC, rect);
    const int saved = pDC->SaveDC();
    CPen dotted(PS_DOT, 1, RGB(127, 0, 0));
    pDC->SelectObject(&dotted);
    // The lines cross a quarter in from the left and three quarters down: a box of 18 by 18 gives
    // x 4 and y 13.
    const int y = (rect.top + 3 * rect.bottom) / 4, x = (rect.right + 3 * rect.left) / 4;
    pDC->MoveTo(rect.left, y);
    pDC->LineTo(rect.right, y);
    pDC->MoveTo(x, rect.top);
    pDC->LineTo(x, rect.bottom);
    pDC->RestoreDC(saved);
}

// The box takes the mouse and does nothing with it.
void CCornorWnd::OnLButtonDown(UINT, CPoint) {}
void CCornorWnd::OnLButtonUp(UINT, CPoint) {}
void CCornorWnd::OnMouseMove(UINT, CPoint) {}
