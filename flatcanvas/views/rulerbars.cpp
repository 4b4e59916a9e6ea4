// The rulers and scroll bars around a 2D view (see rulerbars.h).
#include "rulerbars.h"
#include "stepword.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a view's extent, scale and scroll codes into settings for ruler and scroll bar windows,
// skipping windows that don't exist. The functions keep no state of their own: positions are read
// from and written to the bars, so several owners can share the code.
constexpr int kLineStep = 1, kPageStep = 10;
constexpr double kHorzParts = 30.0, kVertParts = 20.0;
constexpr double kMinRulerScale = 0.00001;

// A scroll position from a value that may be out of range or not finite.
int ScrollPosOf(double value) {
    if (!std::isfinite(value))
        return 0;
    return WholeWithin<int>(value, WHOLE_TRUNCATE, -1000000000, 1000000000, 0);
}

} // namespace

RulerDirections RulerDirectionsOf(int userCorType) {
    // Type 0 gives (1, 0), 1 gives (1, 1), 2 gives (0, 0) and 3 gives (0, 1).
    return {userCorType == 0 || userCorType == 1 ? 1 : 0, userCorType == 1 || userCorType == 3 ? 1 : 0};
}

int RulerScrollMax(double total, double visiblePart) {
    // Dividing before the zero test is harmless for doubles: a zero divisor yields infinity or
    // NaN, which the next test turns into 0.
    const double parts = total / visiblePart;
    if (total == 0.0 || visiblePart == 0.0 || !std::isfinite(parts))
        return 0;
    return WholeWithin<int>(parts, WHOLE_TRUNCATE, 0, RULER_SCROLL_MAX, 0);
}

void SetRulerScrollBars(CScrollBar& horz, CScrollBar& vert, CDSize total, CDRect visible, int yDirection) {
    // A total width of 600 with 300 visible makes parts of 10, hence a range of 60.
    const int hmax = RulerScrollMax(total.cx, visible.Width() / kHorzParts);
    const int vmax = RulerScrollMax(total.cy, visible.Height() / kVertParts);
    // A range above 0 implies a total that isn't 0, so the division is sound. With range 60, total
    // 600 and left edge 150, the position is 15.
    const int hpos = hmax > 0 ? ScrollPosOf(hmax * visible.left / total.cx) : 0;
    int vpos = 0;
    if (vmax > 0) {
        const int down = ScrollPosOf(vmax * visible.top / total.cy);
        // In a range of 60, a top coordinate giving 15 stays 15 when yDirection is set, and
        // becomes 45 otherwise.
        vpos = yDirection ? down : vmax - down;
    }
    if (horz.m_hWnd) {
        horz.SetScrollRange(0, hmax, TRUE);
        horz.SetScrollPos(hpos);
    }
    if (vert.m_hWnd) {
        vert.SetScrollRange(0, vmax, TRUE);
        vert.SetScrollPos(vpos);
    }
}

void SetRulerOrigins(CRulerWnd& horz, CRulerWnd& vert, double scale, CDPoint origin, int userCorType) {
    // The comparison is negated because NaN fails every ordered comparison; written as scale <
    // kMinRulerScale it would let NaN through this half of the test.
    if (!(scale >= kMinRulerScale) || !std::isfinite(scale))
        scale = 1.0;
    const RulerDirections d = RulerDirectionsOf(userCorType);
    if (horz.m_hWnd)
        horz.SetOrgInfo(scale, origin.x, d.horz);
    if (vert.m_hWnd)
        vert.SetOrgInfo(scale, origin.y, d.vert);
}

void SetRulerCurPos(CRulerWnd& horz, CRulerWnd& vert, double x, double y) {
    if (horz.m_hWnd)
        horz.SetCurPos(x);
    if (vert.m_hWnd)
        vert.SetCurPos(y);
}

// Without a window, pos and high are left untouched, so callers must initialise them or use them
// only after a true result.
bool StepScrollBar(CScrollBar& bar, UINT code, UINT thumb, int& pos, int& high) {
    if (!bar.m_hWnd)
        return false;
    int low = 0;
    bar.GetScrollRange(&low, &high);
    pos = bar.GetScrollPos();
    bool ended = false;
    switch (code) {
    case SB_LINEUP:
        pos = StepWithin(pos, -kLineStep);
        break;
    case SB_LINEDOWN:
        pos = StepWithin(pos, kLineStep);
        break;
    case SB_PAGEUP:
        pos = StepWithin(pos, -kPageStep);
        break;
    case SB_PAGEDOWN:
        pos = StepWithin(pos, kPageStep);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = (int)thumb;
        break;
    case SB_TOP:
        pos = low;
        break;
    case SB_BOTTOM:
        pos = high;
        break;
    case SB_ENDSCROLL:
        ended = true;
        break;
    default:
        break;
    }
    // The max keeps the bounds ordered, which std::clamp requires. Only the bar gets the clamped
    // value; pos may lie outside the range when false is returned.
    bar.SetScrollPos(std::clamp(pos, low, std::max(low, high)));
    return ended;
}
