/*
 * Implements the rectangle functions of the Windows API, with CRect methods that forward to them
 * and store the result in the object. Left and top belong to a rectangle, right and bottom do not,
 * so one with right <= left or bottom <= top is empty. The combining functions write {0,0,0,0} and
 * return FALSE when nothing is left.
 */
#include "winport/wintypes.h"

#include <algorithm>

void CRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
BOOL CRect::SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

BOOL SetRect(LPRECT r, int l, int t, int rt, int b) {
    if (!r)
        return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, LPCRECT src) {
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(LPCRECT r) { return !r || r->left >= r->right || r->top >= r->bottom; }

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    // Worked out in a local first, so dst may be the same rectangle as a or b.
    RECT out{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom)};
    if (out.left >= out.right || out.top >= out.bottom) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = out;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    // An empty input is ignored whatever its coordinates, so {500,500,500,500} does not stretch
    // the union.
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// The result is a minus b when b covers a whole side of a, else a unchanged.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    RECT r = *a;
    RECT cut;
    if (IsRectEmpty(a)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (IntersectRect(&cut, a, b)) {
        // Cutting {60,0,120,50} from {0,0,100,50} gives the overlap {60,0,100,50}. It spans the
        // full height and touches the right side, so right becomes 60.
        if (cut.top == r.top && cut.bottom == r.bottom) {
            // If b covers all of a, left moves to the right edge and the emptiness test below
            // clears the result.
            if (cut.left == r.left)
                r.left = cut.right;
            else if (cut.right == r.right)
                r.right = cut.left;
        } else if (cut.left == r.left && cut.right == r.right) {
            if (cut.top == r.top)
                r.top = cut.bottom;
            else if (cut.bottom == r.bottom)
                r.bottom = cut.top;
        }
    }
    *dst = r;
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    return TRUE;
}
