// Positions along figure chains and the building of figures.
//
// A figure is walked the way it runs: a clockwise arc or ellipse (flag 0) is measured from its start
// backwards, by taking the counter-clockwise point at the remaining length, and its direction is the
// tangent of that travel. The chain cursor keeps the figure it stands in and the lengths used and left in
// it, so that successive advances walk on without measuring the chain again.
//
// Layouts along a path place the first copy at the path's start and the others after it: evenly by the
// path's length, or, for copies of growing size, with gaps that fill what the copies leave free.
//
// Ellipses and elliptic arcs are built from pieces that each stay within one quadrant of the ellipse's
// own frame, so that every piece is a simple counter-clockwise arc; piece ends on the axes are computed
// with plain cos and sin.
#include "pathposition.h"

#include "bezier.h"
#include "curvemeasure.h"
#include "curvepoints.h"
#include "ellipsectrl.h"
#include "figuregeom.h"
#include "geomconst.h"
#include "realequal.h"
#include "rectclip.h"
#include "shapeoutline.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles of ellipses beyond a full turn either way are taken modulo the turn.
double ReduceAngle(double angle) {
    return (angle < -GEOM_TWO_PI || angle > GEOM_TWO_PI) ? std::fmod(angle, GEOM_TWO_PI) : angle;
}

bool ValidEllipse(double a, double b) {
    return a >= GEOM_EPS && b >= GEOM_EPS && a >= b;
}

// The ellipse point at parameter t, turned with plain cos and sin.
CDPoint PlainEllipsePoint(const CDPoint& centre, double a, double b, double angle, double t) {
    double x = a * std::cos(t), y = b * std::sin(t), c = std::cos(angle), s = std::sin(angle);
    return CDPoint(centre.x + x * c - y * s, centre.y + x * s + y * c);
}

tagFIGURE ArcPiece(const CDPoint& from, const CDPoint& centre, const CDPoint& focus, const CDPoint& to) {
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[0] = from;
    f.pt[1] = centre;
    f.pt[2] = focus;
    f.pt[3] = to;
    f.flag = 1;
    return f;
}

tagFIGURE LinePiece(const CDPoint& from, const CDPoint& to) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = from;
    f.pt[3] = to;
    return f;
}

// Reads the first and last figures, so the chain must not be empty. Breaks between inner figures
// go unnoticed.
bool ChainClosed(CFigureArray& path) {
    CDPoint first = path.GetAt(0).pt[0], last = path.GetAt(path.GetSizes() - 1).pt[3];
    return first == last;
}

// Starts at the beginning of the first figure, which must exist. While the cursor is on the path,
// GetWordCenterPos changes the values together, so that used + left stays the length of the
// current figure.
struct Cursor {
    int figure = 0;
    double used = 0;
    double left = 0;
    explicit Cursor(CFigureArray& path) : left(GetLineLength(path.GetAt(0))) {}
};

// The advance counts from the previous position, not from the start of the path.
void AppendPosition(CFigureArray& path, Cursor& cur, double advance, int follow, CDPointArray& positions,
                    CDPointArray& directions) {
    CDPoint point, direction;
    GetWordCenterPos(path, point, direction, advance, cur.figure, cur.used, cur.left);
    positions.Add(point);
    directions.Add(follow ? direction : CDPoint(1, 0));
}

bool WordIn(WORD v, const CWordArray& list) {
    for (INT_PTR i = 0; i < list.GetSize(); i++)
        if (list[i] == v)
            return true;
    return false;
}

} // namespace

void GetFigurePoint(const tagFIGURE& figure, CDPoint& point, CDPoint& direction, double distance) {
    const CDPoint p0 = figure.pt[0], p3 = figure.pt[3];
    point = p0;
    direction = p3 - p0;
    switch (figure.type) {
    case FIG_LINE:
        GetLinePointByDistance(point, p0, p3, distance);
        break;
    case FIG_ELLIPSE:
    case FIG_EARC: {
        CDPoint centre;
        double a, b, angle;
        GetEllipseParas(figure, centre, a, b, angle);
        // On a clockwise arc 10 long, distance 3 is found 7 along the counter-clockwise run from
        // p3 to p0.
        if (figure.flag)
            GetEArcPointByDistance(point, centre, a, b, p0, p3, angle, distance);
        else
            GetEArcPointByDistance(point, centre, a, b, p3, p0, angle, GetLineLength(figure) - distance);
        direction = GetEllipseRate(point, centre, a, b, angle);
        if (figure.flag)
            direction = -direction;
        break;
    }
    case FIG_BEZIER: {
        CDPoint curve[4] = {figure.pt[0], figure.pt[1], figure.pt[2], figure.pt[3]}, part[4], converted[4];
        double length = GetLengthSpline(curve), t;
        if (distance < GEOM_EPS) {
            point = curve[0], t = 0;
        } else if (std::fabs(length - distance) < GEOM_EPS) {
            point = curve[3], t = 1;
        } else {
            t = SplitByLength(part, curve, distance);
            point = part[3];
        }
        GetSplineCtrlPoints(converted, curve);
        direction = GetSplineRate(converted, t);
        break;
    }
    default:
        break;
    }
}

// Figure, used and left are read and written back, so successive calls must pass the same three
// variables. An empty path leaves every output untouched.
void GetWordCenterPos(CFigureArray& path, CDPoint& point, CDPoint& direction, double advance, int& figure,
                      double& used, double& left) {
    const int size = path.GetSizes();
    if (size == 0)
        return;
    auto endOfLast = [&] {
        tagFIGURE last = path.GetAt(size - 1);
        GetFigurePoint(last, point, direction, GetLineLength(last));
    };
    // A cursor that has run past the last figure stays there, and further advances give the end of
    // the path again.
    if (figure < 0 || figure >= size) {
        endOfLast();
        return;
    }
    // With figures of 4 and 6, an advance of 5 from the start ends with used 1 and left 5 in the
    // second. An advance that matches left within GEOM_EPS stops at the end of the current figure
    // and takes its direction.
    while (advance >= left && std::fabs(advance - left) >= GEOM_EPS) {
        advance -= left;
        if (++figure >= size) {
            endOfLast();
            return;
        }
        used = 0;
        left = GetLineLength(path.GetAt(figure));
    }
    GetFigurePoint(path.GetAt(figure), point, direction, used + advance);
    left -= advance;
    used += advance;
}

void GetPastebyLineParas(CFigureArray& path, CDPointArray& positions, CDPointArray& directions, int n,
                         int follow, int) {
    if (n <= 0 || path.GetSizes() == 0)
        return;
    // A closed path needs one more gap, from the last copy back to the first. For 4 copies on a
    // length of 12 the step is 3 when closed (0, 3, 6, 9) and 4 when open (0, 4, 8, 12).
    const int gaps = ChainClosed(path) ? n : n - 1;
    const double step = gaps > 0 ? GetLineLength(path) / gaps : 0;
    Cursor cur(path);
    for (int i = 0; i < n; i++)
        AppendPosition(path, cur, i == 0 ? 0 : step, follow, positions, directions);
}

void GetPastebyGLineParas(CFigureArray& path, CDPointArray& positions, CDPointArray& directions, int n,
                          int follow, int angle, const CDRect& object, double ratio, int equalGaps) {
    if (n <= 0 || path.GetSizes() == 0)
        return;
    CRingArray outline;
    outline.Add(object, nullptr);
    if (follow == 1)
        outline.Rotate(angle * GEOM_PI / 180);
    const double w = outline.GetExtentRect().Width();
    auto width = [&](int i) { return w * std::pow(ratio, i); };
    // The first copy is centred on the start, so half of it counts, while later copies count
    // whole. On an open path 20 long, width 4, ratio 0.5 and 3 copies take 2 + 2 + 1 = 5, and the
    // last copy's far edge lies at 20.
    double taken = w / 2;
    for (int i = 1; i < n; i++)
        taken += width(i);
    const int gaps = ChainClosed(path) ? n : n - 1;
    double divisor = gaps;
    if (!equalGaps) {
        // Here the gaps scale like the copies, so the free length is shared by powers of ratio. In
        // the example 15 / (1 + 0.5) gives gaps of 10 and 5; equal gaps would be 7.5 each.
        divisor = 0;
        for (int k = 0; k < gaps; k++)
            divisor += std::pow(ratio, k);
    }
    const double gap = !IsExactZero(divisor) ? (GetLineLength(path) - taken) / divisor : 0;
    Cursor cur(path);
    for (int i = 0; i < n; i++) {
        double advance = 0;
        if (i > 0)
            advance = width(i - 1) / 2 + (equalGaps ? gap : gap * std::pow(ratio, i - 1)) + width(i) / 2;
        AppendPosition(path, cur, advance, follow, positions, directions);
    }
}

int GetQuickArcPara(CDRect rect, int upper, CDPoint& centre, double& radius, CDPoint& start, CDPoint& end) {
    const double mid = (rect.left + rect.right) / 2;
    CDPoint three[3];
    if (upper) {
        three[0] = CDPoint(rect.left, rect.top), three[1] = CDPoint(mid, rect.bottom);
        three[2] = CDPoint(rect.right, rect.top);
    } else {
        three[0] = CDPoint(rect.left, rect.bottom), three[1] = CDPoint(mid, rect.top);
        three[2] = CDPoint(rect.right, rect.bottom);
    }
    // The circle passes through two corners and the middle of the opposite side. With upper set,
    // left 0, right 8, top 0 and bottom 2 give points (0, 0), (4, 2) and (8, 0), hence centre (4,
    // -3) and radius 5.
    GetCircleCenterbyPassPoints(three, centre, radius);
    start = three[0];
    end = three[2];
    return IsRealInterPointOfCircleLine(three[1], centre, radius, start, end, 1);
}

void GetEllipseFigure(CFigureArray& out, CDPoint centre, double a, double b, double angle) {
    if (!ValidEllipse(a, b))
        return;
    angle = ReduceAngle(angle);
    const CDPoint focus = GetFocusPoint(centre, a, b, angle);
    // Neighbouring pieces compute their shared end from the same parameter, so the two copies
    // agree exactly; the last end, at a full turn, meets the first start within rounding.
    for (int k = 1; k <= 4; k++)
        out.Add(ArcPiece(PlainEllipsePoint(centre, a, b, angle, (k - 1) * GEOM_PI / 2), centre, focus,
                         PlainEllipsePoint(centre, a, b, angle, k * GEOM_PI / 2)));
}

int GetEArcFigure(CFigureArray& out, CDPoint centre, double a, double b, double angle, CDPoint start,
                  CDPoint end) {
    if (!ValidEllipse(a, b))
        return 0;
    angle = ReduceAngle(angle);
    const CDPoint focus = GetFocusPoint(centre, a, b, angle);
    CDPoint rs, re;
    GetEArcRealPoint(rs, centre, a, b, angle, start);
    GetEArcRealPoint(re, centre, a, b, angle, end);
    CDPoint fs = (rs - centre).GetRotate(-angle), fe = (re - centre).GetRotate(-angle), cs = fs, ce = fe;
    // Quadrants count from 0, quadrant k ending at axis(k + 1). e must lie in 0 to 3, or the loop
    // below would not end.
    const int s = GetEArcOrgStartPoint(fs, GetEArcOrgPoint(cs));
    const int e = GetEArcOrgEndPoint(fe, GetEArcOrgPoint(ce));
    auto world = [&](const CDPoint& own) {
        double c = std::cos(angle), si = std::sin(angle);
        return CDPoint(centre.x + own.x * c - own.y * si, centre.y + own.x * si + own.y * c);
    };
    const CDPoint from = world(fs), to = world(fe);
    auto axis = [&](int k) { return PlainEllipsePoint(centre, a, b, angle, k * GEOM_PI / 2); };
    // Equal ends make the whole ellipse, whatever quadrant they lie in.
    if (s == e && !(fs == fe) && IsOnlyOneRegion(std::fabs(fe.x), std::fabs(fs.x), s)) {
        out.Add(ArcPiece(from, centre, focus, to));
        return 1;
    }
    int pieces = 1, j = s + 1;
    out.Add(ArcPiece(from, centre, focus, axis(j)));
    // From quadrant 0 to 2 this adds the one whole quadrant between, three pieces in all; from 3
    // to 0, j is 4 at once and nothing is added.
    while (j % 4 != e) {
        out.Add(ArcPiece(axis(j % 4), centre, focus, axis(j % 4 + 1)));
        j++, pieces++;
    }
    out.Add(ArcPiece(axis(e), centre, focus, to));
    return pieces + 1;
}

void GetSlantRect(CFigureArray& out, const CDPoint& p1, const CDPoint& p2, double angle) {
    out.RemoveAll();
    CDPoint four[4];
    GetSlantRectVertex(four, p1, p2, angle);
    for (int k = 0; k < 4; k++)
        out.Add(LinePiece(four[k], four[(k + 1) % 4]));
}

// Adds a four-sided ring over the part of rect on one side of the line p1-p2: the left side, or
// the side towards top for a level line. The line is extended 2 beyond the rectangle.
int GetSuitableBorder(CRingArray& rings, const CDRect& rect, const CDPoint& p1, const CDPoint& p2) {
    CDPoint corner[4];
    if (std::fabs(p1.y - p2.y) > GEOM_EPS) {
        const double ya = rect.top - 2, yb = rect.bottom + 2;
        auto xAt = [&](double y) { return p1.x + (y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y); };
        // For rectangle (0, 0)-(10, 10) and line (4, 0)-(6, 10), xa is 3.6, xb 6.4 and xm 0, so
        // the far side stands at x = -5. The minimum keeps that side left of both line ends.
        const double xa = xAt(ya), xb = xAt(yb), xm = std::min({xa, xb, rect.left});
        corner[0] = CDPoint(xa, ya), corner[1] = CDPoint(xb, yb);
        corner[2] = CDPoint(xm - 5, yb), corner[3] = CDPoint(xm - 5, ya);
    } else {
        const double y = p1.y;
        corner[0] = CDPoint(rect.left - 2, y), corner[1] = CDPoint(rect.right + 2, y);
        corner[2] = CDPoint(rect.right + 2, rect.top - 5), corner[3] = CDPoint(rect.left - 2, rect.top - 5);
    }
    CFigureArray figs(4 * (int)sizeof(tagFIGURE));
    for (int k = 0; k < 4; k++)
        figs.Add(LinePiece(corner[k], corner[(k + 1) % 4]));
    rings.AddNewRing(figs);
    return 1;
}

// Keeps the order and the duplicates of a. out is emptied first, so it must be a different array
// from a and b.
int GetWordArrayDiff(CWordArray& out, const CWordArray& a, const CWordArray& b) {
    out.SetSize(0, 4);
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        if (!WordIn(a[i], b))
            out.Add(a[i]);
    return (int)out.GetSize();
}

// Words of a missing from b come first, then those of b missing from a; into an empty out, {1, 2}
// and {2, 3} give 1, 3.
int GetWordArrayXOR(CWordArray& out, const CWordArray& a, const CWordArray& b) {
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        if (!WordIn(a[i], b))
            out.Add(a[i]);
    for (INT_PTR i = 0; i < b.GetSize(); i++)
        if (!WordIn(b[i], a))
            out.Add(b[i]);
    return (int)out.GetSize();
}
