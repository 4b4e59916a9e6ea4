// Geometry of single figures and chains.
//
// Each function dispatches on the figure type and hands the curve to the geometry library (segments,
// ellipses, arcs) or the spline library (Beziers). Ellipse measures are recovered from the points a
// figure stores: the centre, one focus and a point on the curve; the other focus mirrors the stored one
// through the centre. Unknown type codes get a neutral answer (zero length, empty rectangle) and are
// left unchanged.
//
// Scaling keeps the figure types: an ellipse scaled about a point stays an ellipse with its axes scaled;
// a circular arc whose middle point is the scaling origin keeps its radius and has its chord moved to the
// scaled chord midpoint, while any other circular arc becomes the circle through its scaled start, middle
// and end.
#include "figuregeom.h"

#include "bezier.h"
#include "curvemeasure.h"
#include "decimalplace.h"
#include "decimalword.h"
#include "ellipsectrl.h"
#include "figureinternal.h"
#include "pointdist.h"
#include "realequal.h"
#include "rectclip.h"

#include <algorithm>
#include <cmath>

using figint::ArcEnds;
using figint::EllipsePoint;

namespace {

// Half the width given to a degenerate segment's rectangle on each side.
constexpr double DEGENERATE_GROW = 0.00002;

// The factors act on the offset from origin, so a negative one mirrors: (12, 5) about (10, 0) with
// sx 2 and sy -1 goes to (14, -5).
CDPoint Scale(CDPoint p, const CDPoint& origin, double sx, double sy) {
    return CDPoint(origin.x + (p.x - origin.x) * sx, origin.y + (p.y - origin.y) * sy);
}

// A level or upright segment would give a rectangle without height or width. It is widened by
// DEGENERATE_GROW on both sides, 0.00004 in total.
CDRect SegmentRect(CDPoint p0, CDPoint p3) {
    CDRect r(p0, p3);
    if (r.right - r.left < GEOM_EPS)
        r.left -= DEGENERATE_GROW, r.right += DEGENERATE_GROW;
    if (r.bottom - r.top < GEOM_EPS)
        r.top -= DEGENERATE_GROW, r.bottom += DEGENERATE_GROW;
    return r;
}

// Needs r in order, left not above right and top not above bottom, since each side is compared
// with p on its own.
void Grow(CDRect& r, CDPoint p) {
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
}

void CopyFour(const tagFIGURE& f, CDPoint* four) {
    for (int k = 0; k < 4; k++)
        four[k] = f.pt[k];
}

// Writes the scaled arc onto the new ellipse (centre, a, b, angle).
void PlaceArc(tagFIGURE& f, CDPoint p0, CDPoint p3, CDPoint centre, double a, double b, double angle, double sx,
              double sy) {
    // p0 and p3 arrive already scaled. They are fitted to the new ellipse because GetEllipseParas
    // later recovers the axes from point 0, which must therefore lie on the curve.
    CDPoint q0, q3;
    GetEArcRealPoint(q0, centre, a, b, angle, p0);
    GetEArcRealPoint(q3, centre, a, b, angle, p3);
    f.pt[0] = q0;
    f.pt[3] = q3;
    f.pt[1] = centre;
    f.pt[2] = GetFocusPoint(centre, a, b, angle);
    // A mirror in one axis reverses the turning direction, so the flag flips. Two mirrors make a
    // half turn and keep it: factors -1 and 1 flip, -1 and -1 do not.
    if (sx * sy < -GEOM_EPS)
        f.flag = f.flag ? 0 : 1;
}

// A circular arc scaled about its own middle point keeps its radius; its chord moves to the scaled chord
// midpoint s along the arc's axis (centre to middle). When s lies beyond the radius on the far side, the
// centre mirrors through the middle point and the arc turns the other way. Returns false when the case
// does not apply.
bool StretchArcAboutMiddle(tagFIGURE& f, const CDPoint& origin, double sx, double sy, CDPoint centre, double r) {
    // The old ends are kept because side() still needs them after point 0 has been overwritten.
    CDPoint p0 = f.pt[0], p3 = f.pt[3];
    CDPoint m = GetMiddlePoint(f);
    CDPoint s = Scale((p0 + p3) / 2.0, origin, sx, sy);
    // Applies when origin is the arc's middle and s lies less than a diameter from it, as a chord
    // midpoint of a circle through that point must. Both false returns come before f is touched,
    // so Stretch can go on to its three-point way.
    if (!(2 * r > (s - origin).GetLength() && (m - origin).GetLength() < GEOM_EPS))
        return false;
    CDPoint axis = m - centre;
    double len = axis.GetLength();
    if (len < GEOM_EPS)
        return false;
    axis = axis / len;
    CDPoint across = axis.GetRotate(GEOM_HALF_PI);
    auto along = [&](CDPoint p, CDPoint c) { return (p.x - c.x) * axis.x + (p.y - c.y) * axis.y; };
    // Example: centre (0, 0), radius 5, middle (5, 0), ends (3, 4) and (3, -4), sx -1. The chord
    // midpoint goes to (7, 0), 7 along the axis and so beyond 5; the centre moves to (10, 0) and
    // the flag flips.
    if (std::fabs(along(s, centre)) > r) {
        centre = m * 2.0 - centre;
        f.flag = f.flag ? 0 : 1;
    }
    // Measured again because the centre may have moved; axis keeps its old direction. In the
    // example d is -3 and half is 4, giving ends (7, 4) and (7, -4). The max keeps a rounding
    // error from reaching the root as a negative number.
    double d = along(s, centre);
    double half = std::sqrt(std::max(0.0, r * r - d * d));
    CDPoint base = centre + axis * d;
    // Tells on which side of the axis an old end lay, so that points 0 and 3 do not change places.
    auto side = [&](CDPoint p) { return (p.x - s.x) * across.x + (p.y - s.y) * across.y >= 0 ? 1.0 : -1.0; };
    f.pt[0] = base + across * (side(p0) * half);
    f.pt[3] = base + across * (side(p3) * half);
    f.pt[1] = centre;
    f.pt[2] = GetFocusPoint(centre, r, r, 0);
    return true;
}

} // namespace

// Point 0 is on the curve, point 1 is the centre and point 2 a focus. The distances from a curve
// point to both foci add up to 2a: with centre (0, 0), focus (3, 0) and point (5, 0) they are 2
// and 8, so a is 5 and b is 4.
void GetEllipseParas(const tagFIGURE& f, CDPoint& centre, double& a, double& b, double& angle) {
    CDPoint p0 = f.pt[0], focus = f.pt[2];
    centre = f.pt[1];
    CDPoint axis = focus - centre;
    double c = axis.GetLength();
    // A circle's focus falls on its centre and gives no direction, so its angle is set to 0.
    angle = c >= GEOM_EPS ? axis.GetAngle() : 0.0;
    CDPoint other = centre * 2.0 - focus;
    a = ((p0 - focus).GetLength() + (p0 - other).GetLength()) / 2;
    // For a very flat ellipse rounding can leave a * a just below c * c; fabs keeps the root real.
    b = std::sqrt(std::fabs(a * a - c * c));
}

// Gives the parameter t of (a cos t, b sin t), from 0 up to a full turn, not the direction seen
// from the centre. With a 4 and b 2 the point (2.828, 1.414) has t 45 degrees, though it is seen
// at about 26.6. Points on an axis get exact quarter turns.
double GetEllipsePointAngle(CDPoint p, CDPoint centre, double a, double b, double angle) {
    CDPoint q = (p - centre).GetRotate(-angle);
    if (std::fabs(q.x) < GEOM_EPS)
        return q.y > 0 ? GEOM_HALF_PI : GEOM_THREE_HALF_PI;
    if (std::fabs(q.y) < GEOM_EPS)
        return q.x > 0 ? 0.0 : GEOM_PI;
    // Multiplying crosswise by a and b stands for q.y / b over q.x / a without a division, so a
    // flat ellipse with b 0 does no harm here.
    double t = std::fabs(a - b) >= GEOM_EPS ? std::atan2(q.y * a, q.x * b) : std::atan2(q.y, q.x);
    if (t < 0)
        t += GEOM_TWO_PI;
    return t;
}

// Halfway is meant in the curve's parameter, which for elliptic arcs and Beziers need not be half
// the length. A whole ellipse answers with the end of its major axis opposite the stored focus.
CDPoint GetMiddlePoint(const tagFIGURE& f) {
    CDPoint centre;
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE: {
        CDPoint p0 = f.pt[0], p3 = f.pt[3];
        return (p0 + p3) / 2.0;
    }
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        return centre + CDPoint(-a, 0).GetRotate(angle);
    case FIG_EARC: {
        GetEllipseParas(f, centre, a, b, angle);
        CDPoint start, end;
        ArcEnds(f, start, end);
        double ts = GetEllipsePointAngle(start, centre, a, b, angle);
        double te = GetEllipsePointAngle(end, centre, a, b, angle);
        // An arc whose start angle is not below its end angle runs through angle 0, so a full turn
        // is added before halving: from 300 to 60 degrees the middle is 360, not 180. Equal angles
        // count as a whole turn.
        double t = ts >= te ? (ts + te + GEOM_TWO_PI) / 2 : (ts + te) / 2;
        return EllipsePoint(centre, a, b, angle, t);
    }
    case FIG_BEZIER: {
        CDPoint four[4], conv[4];
        CopyFour(f, four);
        GetSplineCtrlPoints(conv, four);
        return GetSplinePoint(conv, 0.5);
    }
    default:
        return CDPoint(0, 0);
    }
}

// Appends to whatever out already holds; the caller empties it first if that is not wanted.
void GetBezierParas(const tagFIGURE& f, CDPointArray& out) {
    for (int k = 0; k < 4; k++)
        out.Add(CDPoint(f.pt[k]));
}

// four must have room for four points.
void GetBezierParas(const tagFIGURE& f, CDPoint* four) {
    CopyFour(f, four);
}

double GetLineLength(const tagFIGURE& f) {
    CDPoint centre, start, end, four[4];
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE:
        return GetLengthLine(f.pt[0], f.pt[3]);
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        return GetLengthEllipse(centre, a, b);
    case FIG_EARC:
        GetEllipseParas(f, centre, a, b, angle);
        // The arc functions take counter-clockwise ends, so ArcEnds puts them in that order
        // whatever the figure's own direction.
        ArcEnds(f, start, end);
        return GetLengthEllipseArc(centre, a, b, start, end, angle);
    case FIG_BEZIER:
        CopyFour(f, four);
        return GetLengthSpline(four);
    default:
        return 0;
    }
}

double GetLineLength(CFigureArray& figs) {
    double sum = 0;
    for (int i = 0; i < figs.GetSizes(); i++)
        sum += GetLineLength(figs.GetAt(i));
    return sum;
}

double GetDistToFigure(const CDPoint& p, const tagFIGURE& f) {
    // foot receives the nearest point and is dropped; GetDistPtToFigure does the same work and
    // hands it back.
    CDPoint centre, start, end, foot, four[4];
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE:
        return GetDistPtToDefineLine(p, f.pt[0], f.pt[3], foot);
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        return GetDistPtToEllipse(p, centre, a, b, angle, foot);
    case FIG_EARC:
        GetEllipseParas(f, centre, a, b, angle);
        ArcEnds(f, start, end);
        return GetDistPtToEllipseArc(p, centre, a, b, angle, start, end, foot);
    case FIG_BEZIER:
        CopyFour(f, four);
        return GetDistPtToSpline(p, four);
    case FIG_POINT:
        return (p - f.pt[0]).GetLength();
    default:
        return GEOM_NO_DISTANCE;
    }
}

CDRect GetQuickOutRect(const tagFIGURE& f) {
    CDPoint centre, start, end;
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE:
        return SegmentRect(f.pt[0], f.pt[3]);
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        return GetEllipseExtent(centre, a, b, angle);
    case FIG_EARC:
        GetEllipseParas(f, centre, a, b, angle);
        ArcEnds(f, start, end);
        return GetArcExtent(centre, a, b, angle, start, end, f.type);
    // Uses the four stored points without searching the curve, so the box can be larger than the
    // curve needs. GetOutRect does the closer work.
    case FIG_BEZIER: {
        CDRect r(CDPoint(f.pt[0]), CDPoint(f.pt[3]));
        Grow(r, f.pt[1]);
        Grow(r, f.pt[2]);
        return r;
    }
    default:
        return CDRect();
    }
}

CDRect GetOutRect(const tagFIGURE& f) {
    switch (f.type) {
    case FIG_POINT:
        return SegmentRect(f.pt[0], f.pt[3]);
    case FIG_BEZIER: {
        CDPoint p0 = f.pt[0];
        CDRect r(p0, CDPoint(f.pt[3]));
        // The curve is worked out relative to its first point, which keeps the numbers small for
        // figures far from the origin; p0 is added back to each result. The box then holds the
        // ends and the curve points at the parameters GetSplineSpecPoint returns.
        CDPoint rel[4], conv[4];
        for (int k = 0; k < 4; k++)
            rel[k] = CDPoint(f.pt[k]) - p0;
        double values[12];
        int n = GetSplineSpecPoint(values, rel);
        GetSplineCtrlPoints(conv, rel);
        for (int i = 0; i < n; i++)
            Grow(r, GetSplinePoint(conv, values[i]) + p0);
        return r;
    }
    default:
        return GetQuickOutRect(f);
    }
}

// Unlike GetOutRect, this does not widen lines and points: a level line from (0, 5) to (10, 5) has
// height 0 here.
CDRect GetExtentRect(const tagFIGURE& f) {
    switch (f.type) {
    case FIG_LINE:
    case FIG_POINT: {
        const CDPoint p0 = f.pt[0], p3 = f.pt[3];
        return CDRect(std::min(p0.x, p3.x), std::min(p0.y, p3.y), std::max(p0.x, p3.x), std::max(p0.y, p3.y));
    }
    default: {
        CDRect r = GetOutRect(f);
        r.NormalizeRect();
        return r;
    }
    }
}

CDRect CFigureArray::GetOutRect() {
    CDRect all;
    for (int i = 0; i < GetSizes(); i++) {
        // The leading colons are needed, as the member of the same name hides the free function.
        CDRect r = ::GetOutRect(GetAt(i));
        // The first rectangle is taken as it is; merging it into the default one would let that
        // one's corners count. An empty array returns the default rectangle.
        if (i == 0) {
            all = r;
        } else {
            all.left = std::min(all.left, r.left);
            all.right = std::max(all.right, r.right);
            all.top = std::min(all.top, r.top);
            all.bottom = std::max(all.bottom, r.bottom);
        }
    }
    return all;
}

// The curve stays the same and is run the other way. For an arc the ends and the flag must change
// together: ArcEnds then still finds the same counter-clockwise ends, while changing one alone
// would select the rest of the ellipse.
void ReverseFig(tagFIGURE& f) {
    CDPoint p0 = f.pt[0], p1 = f.pt[1], p2 = f.pt[2], p3 = f.pt[3];
    switch (f.type) {
    case FIG_LINE:
        f.pt[0] = p3, f.pt[3] = p0;
        break;
    case FIG_EARC:
        f.pt[0] = p3, f.pt[3] = p0;
        f.flag = f.flag ? 0 : 1;
        break;
    case FIG_ELLIPSE:
        f.flag = f.flag ? 0 : 1;
        break;
    case FIG_BEZIER:
        f.pt[0] = p3, f.pt[1] = p2, f.pt[2] = p1, f.pt[3] = p0;
        break;
    default:
        break;
    }
}

// Figures change places in pairs from the outside in, each reversed on the way, so the chain still
// joins up. Of five figures, 0 and 4 then 1 and 3 are exchanged, and figure 2 is reversed where it
// stands.
void ReverseFigureArray(CFigureArray& figs) {
    int n = figs.GetSizes();
    for (int i = 0; i < n / 2; i++) {
        tagFIGURE first = figs.GetAt(i), last = figs.GetAt(n - 1 - i);
        ReverseFig(first);
        ReverseFig(last);
        figs.SetAt(last, i);
        figs.SetAt(first, n - 1 - i);
    }
    if (n % 2) {
        tagFIGURE mid = figs.GetAt(n / 2);
        ReverseFig(mid);
        figs.SetAt(mid, n / 2);
    }
}

int StretchEllipse(CDPoint& centre, double& a, double& b, double& angle, const CDPoint& origin, double sx,
                   double sy) {
    // A circle has no major axis, so its angle is cleared to let a follow x and b follow y below.
    if (std::fabs(a - b) < GEOM_EPS)
        angle = 0;
    if (sx * sy < 0)
        angle = GEOM_TWO_PI - angle;
    centre = Scale(centre, origin, sx, sy);
    double turns = std::round(angle / GEOM_PI);
    // At a multiple of a half turn the major axis lies along x and takes sx; otherwise it is taken
    // to lie along y. That holds for quarter turns or equal factors, which StretchAnyEllipse
    // checks before calling.
    if (std::fabs(angle - turns * GEOM_PI) < GEOM_EPS) {
        a *= std::fabs(sx);
        b *= std::fabs(sy);
    } else {
        a *= std::fabs(sy);
        b *= std::fabs(sx);
    }
    // Keeps a as the larger half axis. With a 4, b 3, angle 0 and sy 2, b becomes 6; the axes are
    // exchanged and the angle becomes -270 degrees, the same direction as 90. The returned angle
    // can thus be negative.
    if (a < b) {
        std::swap(a, b);
        angle = angle + GEOM_HALF_PI - GEOM_TWO_PI;
    }
    return 1;
}

namespace {

// True when an ellipse turned by angle has its axes along x and y, or when the stretch is the same both
// ways: then scaling its axes gives its image.
bool AxesFollowStretch(double a, double b, double angle, double sx, double sy) {
    if (std::fabs(a - b) < GEOM_EPS || std::fabs(std::fabs(sx) - std::fabs(sy)) < GEOM_EPS)
        return true;
    const double quarters = angle / GEOM_HALF_PI;
    // The distance to the nearest quarter turn is brought back to radians before it is compared
    // with GEOM_EPS.
    return std::fabs(quarters - std::round(quarters)) * GEOM_HALF_PI < GEOM_EPS;
}

// The image of an ellipse under a stretch along x and y. A turned one's half axes go to conjugate half
// diameters of the image, whose own axes follow from them.
void StretchAnyEllipse(CDPoint& centre, double& a, double& b, double& angle, const CDPoint& origin, double sx,
                       double sy) {
    if (AxesFollowStretch(a, b, angle, sx, sy)) {
        StretchEllipse(centre, a, b, angle, origin, sx, sy);
        return;
    }
    // The half axes are directions, so they are scaled without origin, and they must be taken
    // before a and b are overwritten. With a 2, b 1, a turn of 45 degrees and sx 2, the image has
    // half axes of about 3.324 and 1.203 at about 19.3 degrees.
    const CDPoint u = CDPoint(a, 0).GetRotate(angle), v = CDPoint(0, b).GetRotate(angle);
    double phi;
    figint::AxesOfConjugates(CDPoint(u.x * sx, u.y * sy), CDPoint(v.x * sx, v.y * sy), a, b, phi);
    centre = Scale(centre, origin, sx, sy);
    angle = phi < 0 ? phi + GEOM_TWO_PI : phi;
}

} // namespace

tagFIGURE Stretch(tagFIGURE f, const CDPoint& origin, double sx, double sy) {
    CDPoint centre;
    double a, b, angle;
    switch (f.type) {
    case FIG_LINE:
        f.pt[0] = Scale(f.pt[0], origin, sx, sy);
        f.pt[3] = Scale(f.pt[3], origin, sx, sy);
        break;
    case FIG_BEZIER:
        for (int k = 0; k < 4; k++)
            f.pt[k] = Scale(f.pt[k], origin, sx, sy);
        break;
    case FIG_ELLIPSE:
        GetEllipseParas(f, centre, a, b, angle);
        StretchAnyEllipse(centre, a, b, angle, origin, sx, sy);
        // Point 0 must lie on the new curve for GetEllipseParas, so the end of the major axis is
        // stored as both start and end.
        f.pt[0] = f.pt[3] = centre + CDPoint(a, 0).GetRotate(angle);
        f.pt[1] = centre;
        f.pt[2] = GetFocusPoint(centre, a, b, angle);
        break;
    case FIG_EARC: {
        GetEllipseParas(f, centre, a, b, angle);
        CDPoint p0 = Scale(f.pt[0], origin, sx, sy), p3 = Scale(f.pt[3], origin, sx, sy);
        if (std::fabs(a - b) >= GEOM_EPS) {
            StretchAnyEllipse(centre, a, b, angle, origin, sx, sy);
            PlaceArc(f, p0, p3, centre, a, b, angle, sx, sy);
            break;
        }
        // Circular arcs try the fixed-radius case first; it fills in f itself when it applies.
        if (StretchArcAboutMiddle(f, origin, sx, sy, centre, a))
            break;
        // The half circle from (1, 0) over (0, 1) to (-1, 0), scaled about (0, 0) with sy 2, has
        // its middle at (0, 2). The circle through the three images has centre (0, 0.75) and
        // radius 1.25, so the figure stays circular.
        CDPoint start, end, mid;
        ArcEnds(f, start, end);
        double len = GetLengthArc(centre, a, start, end);
        GetArcPointByDistance(mid, centre, a, start, end, len / 2);
        CDPoint three[3] = {Scale(start, origin, sx, sy), Scale(mid, origin, sx, sy), Scale(end, origin, sx, sy)};
        double r;
        GetCircleCenterbyPassPoints(three, centre, r);
        PlaceArc(f, p0, p3, centre, r, r, 0, sx, sy);
        break;
    }
    default:
        break;
    }
    return f;
}

// Adding fractions as doubles leaves binary residue, as 0.1 + 0.2 gives 0.30000000000000004, so
// they go to DecimalSum. A zero offset returns v unchanged, and whole numbers take the quick way.
double MovedOnDecimals(double v, double offset) {
    if (IsExactZero(offset))
        return v;
    const double sum = v + offset;
    // Whole numbers below 2^52 add exactly.
    constexpr double kWholeExact = 4503599627370496.0;
    if (v == std::trunc(v) && offset == std::trunc(offset) && std::fabs(v) < kWholeExact &&
        std::fabs(offset) < kWholeExact)
        return sum;
    return DecimalSum({v, offset});
}

// Turning over negates y before the move: (3, 4) with dx 10 and dy 1 goes to (13, -3).
tagFIGURE PlacedOnDecimals(tagFIGURE f, double dx, double dy, bool turnOver) {
    const double sy = turnOver ? -1 : 1;
    const auto place = [&](const CDPoint& p) {
        return CDPoint(MovedOnDecimals(p.x, dx), MovedOnDecimals(sy * p.y, dy));
    };
    switch (f.type) {
    case FIG_LINE:
    case FIG_BEZIER:
    case FIG_POINT:
    {
        // A line's or mark's unused points mostly repeat its ends: each distinct point is worked out once.
        CDPoint from[4], to[4];
        for (int k = 0; k < 4; k++) {
            from[k] = f.pt[k];
            const bool repeats =
                k > 0 && ExactlyEqual(from[k].x, from[k - 1].x) && ExactlyEqual(from[k].y, from[k - 1].y);
            to[k] = repeats ? to[k - 1] : place(from[k]);
            f.pt[k] = to[k];
        }
        break;
    }
    case FIG_ELLIPSE:
    case FIG_EARC: {
        const CDPoint start = f.pt[0], end = f.pt[3];
        // Mirroring about y = dy / 2 sends y to dy - y, which already includes the move in y: with
        // dy 10, 3 goes to 7. The loop below therefore adds dy just when nothing was turned over.
        tagFIGURE g = turnOver ? Stretch(f, CDPoint(0, dy / 2), 1, -1) : f;
        for (int k = 0; k < 4; k++) {
            const CDPoint p = g.pt[k];
            g.pt[k] = CDPoint(p.x + dx, turnOver ? p.y : p.y + dy);
        }
        // The arc's ends are placed again from the original points by the same rule as line ends,
        // so an end shared with a neighbouring line gets equal coordinates.
        if (f.type == FIG_EARC) {
            g.pt[0] = place(start);
            g.pt[3] = place(end);
        }
        f = g;
        break;
    }
    default:
        break;
    }
    return f;
}

// The centre is where the perpendicular bisectors of the two chords meet: (0, 0), (2, 0) and (2,
// 2) give (1, 1) and radius 1.414.
int GetCircleCenterbyPassPoints(const CDPoint* three, CDPoint& centre, double& radius) {
    CDPoint p0 = three[0], p1 = three[1], p2 = three[2];
    CDPoint m1 = (p0 + p1) / 2.0, m2 = (p1 + p2) / 2.0;
    CIntersectPointArray hits;
    int n = GetPointsofLineLineIntersect(hits, m1, m1 + (p1 - p0).GetRotate(GEOM_HALF_PI), m2,
                                         m2 + (p2 - p1).GetRotate(GEOM_HALF_PI));
    if (n == 1) {
        centre = hits[0].point;
        radius = (centre - p0).GetLength();
        return 1;
    }
    // Without a single meeting point, as for three points in a line, the result is the circle with
    // p0 and p1 as a diameter, and 0 tells the caller so.
    centre = m1;
    radius = (centre - p0).GetLength();
    return 0;
}

// A cheap lower bound for the distance to the figure, as a line or Bezier stays within the box of
// its points. Other types return 0, which rules nothing out.
double GetDistPtToFigureBox(const CDPoint& p, const tagFIGURE& f) {
    if (f.type != FIG_LINE && f.type != FIG_BEZIER)
        return 0;
    // The box starts from point 3. A line adds just point 0, because its points 1 and 2 are
    // unused; a Bezier adds points 0 to 2.
    const int last = f.type == FIG_LINE ? 0 : 2;
    double left = f.pt[3].x, right = left, top = f.pt[3].y, bottom = top;
    for (int k = 0; k <= last; ++k) {
        const CDPoint q = f.pt[k];
        left = std::min(left, q.x), right = std::max(right, q.x);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    // Each term is 0 while p is within the box in that direction. For a box from (0, 0) to (10, 5)
    // and p (13, 9) they are 3 and 4, so the distance is 5.
    const double dx = std::max({left - p.x, p.x - right, 0.0}), dy = std::max({top - p.y, p.y - bottom, 0.0});
    return std::hypot(dx, dy);
}
