// Dimension-note and corner-shape drawing helpers (dimnote.h).
#include "dimnote.h"
#include "wholenumber.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kBarbAngle = 0.523598775; // 30 degrees
constexpr double kBarbLength = 8.0;
constexpr double kTinyLength = 0.00001;
constexpr int kArmExtra = 20;
constexpr int kDotRadius = 4;
constexpr int kCrossHalf = 3;
constexpr int kBracketGap = 10;

// Selects a pen for the life of the object and puts the previous one back.
class PenScope {
public:
    // Creates the pen before selecting it and keeps the DC's previous pen in m_old. The DC must
    // outlive this object, because the destructor selects into it again.
    PenScope(CDC* dc, int style, int width, COLORREF color) : m_dc(dc) {
        m_pen.CreatePen(style, width, color);
        m_old = dc->SelectObject(&m_pen);
    }
    // Runs before m_pen is destroyed, so the pen is no longer selected when GDI deletes it. Nested
    // or successive scopes must therefore end in reverse order of creation.
    ~PenScope() { m_dc->SelectObject(m_old); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// Draws a leader in two strokes: a 45 degree diagonal as long as the shorter offset, then a
// straight run along the longer one. From (0,0) to (10,4) the offsets are 10 and 4, so the bend is
// at (4,4) and the rest is horizontal.
void Leader(CDC* dc, CPoint s, CPoint e) {
    const int dx = std::abs(s.x - e.x), dy = std::abs(s.y - e.y);
    const CPoint bend =
        dx < dy ? CPoint(e.x, s.y < e.y ? s.y + dx : s.y - dx) : CPoint(s.x < e.x ? s.x + dy : s.x - dy, e.y);
    dc->MoveTo(s);
    dc->LineTo(bend);
    dc->LineTo(e);
}

// v turned by angle, scaled to the barb length (only multiplied when v has no length).
void Barb(double vx, double vy, double angle, double& ux, double& uy) {
    ux = vx * std::cos(angle) - vy * std::sin(angle);
    uy = vx * std::sin(angle) + vy * std::cos(angle);
    const double length = std::hypot(ux, uy);
    // A vector without length would divide by zero. Multiplying instead leaves a zero vector at
    // zero, so the barbs shrink to a point.
    const double scale = length < kTinyLength ? kBarbLength : kBarbLength / length;
    ux *= scale;
    uy *= scale;
}

// Both barb vectors lean 30 degrees either side of the direction from a to b. They are added at a
// and subtracted at b, so each head opens back along the line. For a=(0,0), b=(100,0) one vector
// is about (6.9,4): its barb ends near (6.9,4) at a and (93.1,-4) at b, before truncation.
void ArrowedLine(CDC* dc, CPoint a, CPoint b) {
    Line(dc, a.x, a.y, b.x, b.y);
    const double vx = b.x - a.x, vy = b.y - a.y;
    double u1x, u1y, u2x, u2y;
    Barb(vx, vy, kBarbAngle, u1x, u1y);
    Barb(vx, vy, -kBarbAngle, u2x, u2y);
    Line(dc, a.x, a.y, WholeWithin<int>(a.x + u2x, WHOLE_TRUNCATE, 0),
         WholeWithin<int>(a.y + u2y, WHOLE_TRUNCATE, 0));
    Line(dc, a.x, a.y, WholeWithin<int>(a.x + u1x, WHOLE_TRUNCATE, 0),
         WholeWithin<int>(a.y + u1y, WHOLE_TRUNCATE, 0));
    Line(dc, b.x, b.y, WholeWithin<int>(b.x - u2x, WHOLE_TRUNCATE, 0),
         WholeWithin<int>(b.y - u2y, WHOLE_TRUNCATE, 0));
    Line(dc, b.x, b.y, WholeWithin<int>(b.x - u1x, WHOLE_TRUNCATE, 0),
         WholeWithin<int>(b.y - u1y, WHOLE_TRUNCATE, 0));
}

// The sine is subtracted because y grows downwards, so t, in radians, turns anticlockwise on
// screen. With centre (100,100) and r 50, a t of pi/2 gives (100,50), straight above the centre.
CPoint OnCircle(const CPoint& c, double r, double t) {
    return CPoint(WholeWithin<int>(c.x + r * std::cos(t), WHOLE_TRUNCATE, 0),
                  WholeWithin<int>(c.y - r * std::sin(t), WHOLE_TRUNCATE, 0));
}

} // namespace

void DrawPointNote(CDC* pDC, CPoint& P, CPoint& T1, CPoint& T2) {
    {
        // The inner block ends this scope before the blue pen is selected, so each pen is put back
        // in turn.
        PenScope black(pDC, PS_SOLID, 1, NOTE_BLACK);
        Line(pDC, P.x - kCrossHalf, P.y, P.x + kCrossHalf, P.y);
        Line(pDC, P.x, P.y - kCrossHalf, P.x, P.y + kCrossHalf);
    }
    PenScope blue(pDC, PS_SOLID, 1, NOTE_BLUE);
    // The bracket's spine is placed from T1.x alone; T2.x only decides how far the lower arm
    // reaches. With T1=(100,20) and T2=(140,60) the spine is at x 90 and the leader meets it at
    // (90,40).
    const int spine = T1.x - kBracketGap;
    Leader(pDC, P, CPoint(spine, (T1.y + T2.y) / 2));
    Line(pDC, spine, T1.y, T1.x, T1.y);
    Line(pDC, spine, T2.y, T2.x, T2.y);
    Line(pDC, spine, T1.y, spine, T2.y);
}

void DrawDistNote(CDC* pDC, CPoint& A, CPoint& B, CPoint& T) {
    {
        PenScope red(pDC, PS_SOLID, 1, NOTE_RED);
        ArrowedLine(pDC, A, B);
    }
    const CPoint m((A.x + B.x) / 2, (A.y + B.y) / 2);
    {
        // Stock objects need no deletion, so no pen scope is used here, but the old pen and brush
        // must still go back.
        CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
        CGdiObject* oldBrush = pDC->SelectStockObject(BLACK_BRUSH);
        pDC->Ellipse(m.x - kDotRadius, m.y - kDotRadius, m.x + kDotRadius, m.y + kDotRadius);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    PenScope blue(pDC, PS_SOLID, 1, NOTE_BLUE);
    Leader(pDC, m, T);
}

// The angles are in radians. GDI arcs run anticlockwise by default, so the arc is swept from a up
// to b and b is expected to be the larger. The arm at a is dashed and the arm at b is solid.
void DrawAngleNote(CDC* pDC, CPoint& C, double a, double b, double r, CPoint& T) {
    {
        PenScope dashed(pDC, PS_DASH, 1, NOTE_GREEN);
        pDC->MoveTo(C);
        pDC->LineTo(OnCircle(C, r + kArmExtra, a));
    }
    {
        PenScope solid(pDC, PS_SOLID, 1, NOTE_GREEN);
        pDC->MoveTo(C);
        pDC->LineTo(OnCircle(C, r + kArmExtra, b));
    }
    const CRect box(
        WholeWithin<int>(C.x - r, WHOLE_TRUNCATE, 0), WholeWithin<int>(C.y - r, WHOLE_TRUNCATE, 0),
        WholeWithin<int>(C.x + r, WHOLE_TRUNCATE, 0), WholeWithin<int>(C.y + r, WHOLE_TRUNCATE, 0));
    // Splits the sweep into three equal parts drawn with pens 1, 2 and 3 wide, so the arc thickens
    // towards b. For a=0 and b=1.5 the cuts are 0, 0.5, 1.0 and 1.5.
    const double cuts[4] = {a, (2 * a + b) / 3, (a + 2 * b) / 3, b};
    for (int part = 0; part < 3; ++part) {
        PenScope arc(pDC, PS_SOLID, part + 1, NOTE_GREEN);
        pDC->Arc(&box, OnCircle(C, r, cuts[part]), OnCircle(C, r, cuts[part + 1]));
    }
    PenScope blue(pDC, PS_SOLID, 1, NOTE_BLUE);
    Leader(pDC, OnCircle(C, r, (a + b) / 2), T);
}

// Goes round the rectangle clockwise while each corner arc runs anticlockwise about the corner
// itself, which scoops the corner inwards. ArcTo moves the current position to the arc's end, so
// each LineTo carries on from there; plain Arc would break the outline.
void DrawReverseRdRect(CDC* pDC, CRect& R, int s) {
    const int L = R.left, T = R.top, Rt = R.right, B = R.bottom;
    // The circle of radius s around a corner.
    auto around = [s](int x, int y) { return CRect(x - s, y - s, x + s, y + s); };
    pDC->MoveTo(L + s, T);
    pDC->LineTo(Rt - s, T);
    CRect c = around(Rt, T);
    pDC->ArcTo(&c, CPoint(Rt - s, T), CPoint(Rt, T + s));
    pDC->LineTo(Rt, B - s);
    c = around(Rt, B);
    pDC->ArcTo(&c, CPoint(Rt, B - s), CPoint(Rt - s, B));
    pDC->LineTo(L + s, B);
    c = around(L, B);
    pDC->ArcTo(&c, CPoint(L + s, B), CPoint(L, B - s));
    pDC->LineTo(L, T + s);
    c = around(L, T);
    pDC->ArcTo(&c, CPoint(L, T + s), CPoint(L + s, T));
}

void DrawChamferRect(CDC* pDC, CRect& R, int s) {
    // Eight corners with the first repeated, because Polyline does not close a figure. For a 100
    // by 50 rectangle at the origin and s 10 it starts (10,0), (90,0), (100,10).
    const POINT points[] = {{R.left + s, R.top},     {R.right - s, R.top},    {R.right, R.top + s},
                            {R.right, R.bottom - s}, {R.right - s, R.bottom}, {R.left + s, R.bottom},
                            {R.left, R.bottom - s},  {R.left, R.top + s},     {R.left + s, R.top}};
    pDC->Polyline(points, 9);
}
