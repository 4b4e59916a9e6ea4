// Corner rounding.
//
// The rounding arc of a corner between two lines has its centre on the bisector of the two arms. With a the
// half angle between the arms, a centre at distance D from the corner gives an arc of radius D sin a that
// touches both lines at distance D cos a from the corner and passes the bisector at D (1 - sin a) from it.
// A given radius r thus sets D = r / sin a; a given distance d from the corner to the arc sets
// D = d / (1 - sin a), and the arc is shrunk about the corner when its touching points would lie beyond
// half the shorter line. The touching points are the feet of the perpendiculars from the centre onto the
// two lines, and the arc runs between them round the inside of the corner.
//
// Whole chains: each corner of two lines is classed by its angle and rounded by an arc; a corner with a
// curve on either side is bridged by a Bezier whose two handles sit on the corner, after cutting a piece off
// the end of the one figure and the start of the next. In a closed chain the closing corner joins the last
// figure to the first one already written, which is then replaced by its shortened form.
#include "cornerround.h"

#include "figuregeom.h"
#include "figureparts.h"
#include "geomconst.h"
#include "intersect.h"
#include "pointdist.h"

#include <algorithm>
#include <cmath>

namespace {

// Chords between the unit arms at the class borders: 2 sin of half of 75 and of 105 degrees.
const double SHARP_CHORD = 2 * std::sin(0.65449846875);
const double OBTUSE_CHORD = 2 * std::sin(0.91629785625);

double Length(const CDPoint& v) {
    return std::hypot(v.x, v.y);
}

bool IsLine(const tagFIGURE& f) {
    return f.type == FIG_LINE;
}

int CornerClasses(const tagFIGURE& p, const tagFIGURE& n) {
    CDPoint d = CDPoint(p.pt[0]) - CDPoint(p.pt[3]), e = CDPoint(n.pt[3]) - CDPoint(n.pt[0]);
    double ld = Length(d), le = Length(e);
    if (ld >= GEOM_EPS)
        d = d * (1 / ld);
    if (le >= GEOM_EPS)
        e = e * (1 / le);
    const double c = Length(d - e);
    int classes = 0;
    if (c < SHARP_CHORD + GEOM_EPS)
        classes |= ROUND_SHARP;
    if (c > SHARP_CHORD - GEOM_EPS && c < OBTUSE_CHORD + GEOM_EPS)
        classes |= ROUND_RIGHT;
    if (c > OBTUSE_CHORD - GEOM_EPS)
        classes |= ROUND_OBTUSE;
    return classes;
}

// A Bezier across the corner between figures that are not both lines; false when either has no length.
bool BridgeCorner(tagFIGURE& p, tagFIGURE& n, tagFIGURE& bridge, double value) {
    const double l1 = GetLineLength(p), l2 = GetLineLength(n);
    if (l1 < GEOM_EPS || l2 < GEOM_EPS)
        return false;
    const CDPoint corner = p.pt[3];
    const double s1 = l1 > 2 * value ? l1 - value : l1 / 2;
    const double s2 = l2 > 2 * value ? value : l2 / 2;
    tagFIGURE cutP = p, cutN = n;
    if (!GetPartFig(cutP, 0, s1 / l1) || !GetPartFig(cutN, s2 / l2, 1))
        return false;
    p = cutP, n = cutN;
    bridge = tagFIGURE();
    bridge.type = FIG_BEZIER;
    bridge.pt[0] = p.pt[3];
    bridge.pt[1] = corner;
    bridge.pt[2] = corner;
    bridge.pt[3] = n.pt[0];
    return true;
}

} // namespace

int GetRoundAngle(tagFIGURE& first, tagFIGURE& second, tagFIGURE& arc, int mode, double value) {
    if (mode != ROUND_RADIUS && mode != ROUND_DISTANCE && mode != ROUND_PERCENT)
        return 0;
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    const CDPoint corner = first.pt[3];
    const CDPoint u1 = CDPoint(first.pt[0]) - corner, u2 = CDPoint(second.pt[3]) - CDPoint(second.pt[0]);
    const double l1 = Length(u1), l2 = Length(u2), shorter = std::min(l1, l2);
    if (l1 < GEOM_EPS || l2 < GEOM_EPS)
        return 0;
    double r = value;
    if (mode == ROUND_RADIUS && shorter < value)
        return 0;
    if (mode == ROUND_PERCENT)
        r = shorter * value / 100;
    const CDPoint e1 = u1 * (1 / l1), e2 = u2 * (1 / l2), b = (e1 + e2) * 0.5;
    const double cosA = Length(b);
    if (cosA < GEOM_EPS)
        return 0; // the figures run on straight
    const double k = 1 / cosA, t = std::sqrt(std::max(0.0, k * k - 1));
    if (t < GEOM_EPS)
        return 0; // the second figure folds back onto the first: no arc touches both
    double d;
    if (mode == ROUND_DISTANCE) {
        const double q = value / (k - t);
        d = q * k;
        const double radius = q * t, touch = std::sqrt(std::max(0.0, d * d - radius * radius));
        if (touch > shorter / 2)
            d *= (shorter / 2) / touch;
    } else {
        d = k * r / t;
    }
    const CDPoint centre = corner + b * (d / cosA);
    CDPoint foot1, foot2;
    GetDistPtToInfineLine(centre, first.pt[0], first.pt[3], foot1);
    GetDistPtToInfineLine(centre, second.pt[3], second.pt[0], foot2);
    first.pt[3] = foot1;
    second.pt[0] = foot2;
    arc = tagFIGURE();
    arc.type = FIG_EARC;
    arc.pt[0] = foot1;
    arc.pt[1] = centre;
    arc.pt[2] = centre;
    arc.pt[3] = foot2;
    // The short way round the centre: counter-clockwise when the centre lies left of the chord.
    arc.flag = GetRelationOfPtLine(centre, foot1, foot2) == 1 ? 1 : 0;
    return 1;
}

int RoundAngle(CFigureArray& out, CFigureArray& in, int classes, double value, int turn) {
    const int n = in.GetSizes();
    if (n == 0)
        return 1;
    const bool usable = value > 0 && std::isfinite(value);
    if (n == 1 || !usable) {
        for (int i = 0; i < n; i++)
            out.Add(in.GetAt(i));
        return 1;
    }
    const bool closed = CDPoint(in.GetAt(0).pt[0]) == CDPoint(in.GetAt(n - 1).pt[3]);
    const int corners = closed ? n : n - 1;
    const int base = out.GetSizes();
    tagFIGURE p = in.GetAt(0);
    for (int c = 0; c < corners; c++) {
        tagFIGURE next = c + 1 < n ? in.GetAt(c + 1) : out.GetAt(base);
        bool round = true;
        if (closed) {
            const CDPoint before = IsLine(p) ? p.pt[0] : p.pt[2];
            const CDPoint after = IsLine(next) ? next.pt[3] : next.pt[1];
            const bool left = GetRelationOfPtLine(after, before, p.pt[3]) == 1;
            round = turn ? !left : left;
        }
        if (round && IsLine(p) && IsLine(next)) {
            tagFIGURE arc;
            if ((CornerClasses(p, next) & classes) && GetRoundAngle(p, next, arc, ROUND_DISTANCE, value)) {
                out.Add(p);
                out.Add(arc);
            } else {
                out.Add(p);
            }
        } else if (round) {
            tagFIGURE bridge;
            out.Add(p);
            if (BridgeCorner(p, next, bridge, value)) {
                out.SetAt(p, out.GetSizes() - 1);
                out.Add(bridge);
            }
        } else {
            out.Add(p);
        }
        p = next;
    }
    if (closed)
        out.SetAt(p, base);
    else
        out.Add(p);
    return 1;
}
