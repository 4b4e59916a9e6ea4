// Light-guide-plate dot arrangement.
//
// Edge sources lay rows parallel to the lit edge, the first row half a dot in from it, each row B
// farther in and the dots A apart along it; a dot is kept only when no other lit edge is nearer to it
// than its own edge (the left and top edges measure to the dot's near side, so where two lit edges meet
// the grids overlap by up to half a dot). Point sources lay circles r = A, 2A, ... about the source,
// starting in the source's direction into the plate, dots B apart along each circle; a dot is kept
// inside the plate and at least r from every other lit point. After every row or circle the spacings
// and the dot size grow or shrink by their percents, bounded by the minimum spacings and maximum sizes.
//
// Termination rests on positive, finite spacings: settings whose spacing could reach LGP_MIN_SPACING or
// less give no dots; no arrangement places more than LGP_MAX_DOTS nor examines more than LGP_MAX_PLACES
// places for one source. Past the dot limit the dots are still counted (so the user hears how many the
// settings need), and a pattern that either limit stopped is never handed out as rings.
#include "lgpset.h"
#include "quarterturn.h"

#include <cmath>

namespace {

constexpr double LGP_PI = 3.14159265;
constexpr double LGP_TWO_PI = 6.2831853;
constexpr int LGP_GROW_BY = 10240;

// True when the spacings stay above LGP_MIN_SPACING however often the growth step runs.
bool SpacingUsable(const tahLGPSET& s) {
    if (!(s.dSpaceA > LGP_MIN_SPACING) || !(s.dSpaceB > LGP_MIN_SPACING) || !std::isfinite(s.dSpaceA) ||
        !std::isfinite(s.dSpaceB))
        return false;
    if (s.bSpaceChange && s.nSpacePercent < 100)
        return s.dMinSpaceA > LGP_MIN_SPACING && s.dMinSpaceB > LGP_MIN_SPACING;
    return true;
}

// True when every dot has a size: the first and, when the size changes, every later one.
bool SizesUsable(const tahLGPSET& s) {
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.dWidth) || !positive(s.dHeight))
        return false;
    if (s.bSizeGrow)
        return s.nSizePercent > 0 && positive(s.dMaxWidth) && positive(s.dMaxHeight);
    return true;
}

bool SettingsUsable(const tahLGPSET& s) { return SpacingUsable(s) && SizesUsable(s); }

struct Growth {
    double a, b, w, h;
    explicit Growth(const tahLGPSET& s) : a(s.dSpaceA), b(s.dSpaceB), w(s.dWidth), h(s.dHeight) {}
    void Step(const tahLGPSET& s) {
        if (s.bSpaceChange) {
            a = a * s.nSpacePercent / 100;
            if (a < s.dMinSpaceA)
                a = s.dMinSpaceA;
            b = b * s.nSpacePercent / 100;
            if (b < s.dMinSpaceB)
                b = s.dMinSpaceB;
        }
        if (s.bSizeGrow) {
            w = w * s.nSizePercent / 100;
            if (w > s.dMaxWidth)
                w = s.dMaxWidth;
            h = h * s.nSizePercent / 100;
            if (h > s.dMaxHeight)
                h = s.dMaxHeight;
        }
    }
};

void PrepareArrays(CDPointArray& centres, CDPointArray& sizes) {
    if (centres.GetSize() == 0)
        centres.SetSize(0, LGP_GROW_BY);
    if (sizes.GetSize() == 0)
        sizes.SetSize(0, LGP_GROW_BY);
}

// Appends one dot. From LGP_GROW_BY dots on, the arrays' grow step is raised to their size whenever that
// is a power of two, so that they grow geometrically (a plate takes up to LGP_MAX_DOTS dots).
void AddDot(CDPointArray& centres, CDPointArray& sizes, const CDPoint& c, const CDPoint& size) {
    const INT_PTR n = centres.GetSize();
    if (n >= LGP_GROW_BY && (n & (n - 1)) == 0) {
        centres.SetSize(n, n);
        sizes.SetSize(sizes.GetSize(), n);
    }
    centres.Add(c);
    sizes.Add(size);
}

bool RectUsable(const CDRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) && std::isfinite(r.bottom);
}

// Places one kept dot, or past the dot limit only counts it.
void KeepDot(CDPointArray& centres, CDPointArray& sizes, const CDPoint& c, const CDPoint& size, tagLGPLAID& laid,
             const tagLGPLIMITS& limits) {
    laid.nNeeded++;
    if (centres.GetSize() >= limits.nMaxDots) {
        if (laid.nStop == LGP_LAID_WHOLE)
            laid.nStop = LGP_LAID_DOT_LIMIT, laid.nLimit = limits.nMaxDots;
        return;
    }
    AddDot(centres, sizes, c, size);
}

// Marks a source stopped at its place limit; the count of needed dots is then a least count.
void StopAtPlaces(tagLGPLAID& laid, const tagLGPLIMITS& limits) {
    laid.nStop = LGP_LAID_PLACE_LIMIT;
    laid.nLimit = limits.nMaxPlaces;
}

// Distance from (x, y) to a lit edge, unreduced.
double EdgeDist(const CDRect& r, int edge, double x, double y) {
    switch (edge) {
    case LGP_EDGE_LEFT:
        return std::fabs(x - r.left);
    case LGP_EDGE_RIGHT:
        return std::fabs(x - r.right);
    case LGP_EDGE_TOP:
        return std::fabs(y - r.top);
    default:
        return std::fabs(y - r.bottom);
    }
}

// The rotation with exact quarter turns (the drawing's one rule).
CDPoint RotateLGP(const CDPoint& v, double t) {
    double c, s;
    GetTurnCosSin(t, c, s);
    return CDPoint(v.x * c - v.y * s, v.y * c + v.x * s);
}

// Source point and start direction of a point-source bit; false for a bit that names no source.
bool SourceOf(const CDRect& r, int bit, CDPoint& p, CDPoint& u) {
    int col, row;
    switch (bit) {
    case 1: col = 0, row = 0; break;
    case 2: col = 0, row = 1; break;
    case 4: col = 0, row = 2; break;
    case 16: col = 1, row = 0; break;
    case 32: col = 1, row = 1; break;
    case 64: col = 1, row = 2; break;
    case 256: col = 2, row = 0; break;
    case 512: col = 2, row = 1; break;
    case 1024: col = 2, row = 2; break;
    default: return false;
    }
    const double xs[3] = {r.left, (r.left + r.right) / 2, r.right};
    const double ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom};
    p = CDPoint(xs[col], ys[row]);
    if (col == 1 && row == 1)
        u = CDPoint(1, 0);
    else
        u = CDPoint(col == 0 ? 1 : col == 2 ? -1 : 0, row == 0 ? 1 : row == 2 ? -1 : 0);
    return true;
}

constexpr int LGP_POINT_BITS[9] = {1, 2, 4, 16, 32, 64, 256, 512, 1024};
constexpr int LGP_EDGE_BITS[4] = {LGP_EDGE_LEFT, LGP_EDGE_RIGHT, LGP_EDGE_TOP, LGP_EDGE_BOTTOM};

} // namespace

void GetEdgeArrange(CDPointArray& centres, CDPointArray& sizes, CDRect& rect, int edge, tahLGPSET set, tagLGPLAID* told,
                    const tagLGPLIMITS& limits) {
    tagLGPLAID own;
    tagLGPLAID& laid = told ? *told : own;
    if (!SettingsUsable(set) || !RectUsable(rect))
        return;
    bool vertical = edge == LGP_EDGE_LEFT || edge == LGP_EDGE_RIGHT;
    if (!vertical && edge != LGP_EDGE_TOP && edge != LGP_EDGE_BOTTOM)
        return;
    PrepareArrays(centres, sizes);
    Growth g(set);
    const double x0 = edge == LGP_EDGE_RIGHT ? rect.right - set.dWidth / 2 : rect.left + set.dWidth / 2;
    const double y0 = edge == LGP_EDGE_BOTTOM ? rect.bottom - set.dHeight / 2 : rect.top + set.dHeight / 2;
    double x = x0, y = y0;
    long long places = 0;
    for (;;) {
        // One row.
        while (vertical ? y <= rect.bottom : x <= rect.right) {
            if (++places > limits.nMaxPlaces)
                return StopAtPlaces(laid, limits);
            double d = EdgeDist(rect, edge, x, y);
            if (edge == LGP_EDGE_LEFT)
                d -= g.w / 2;
            else if (edge == LGP_EDGE_TOP)
                d -= g.h / 2;
            bool keep = true;
            for (int other : LGP_EDGE_BITS)
                if (other != edge && (set.nEdgeSet & other) && EdgeDist(rect, other, x, y) < d)
                    keep = false;
            if (keep)
                KeepDot(centres, sizes, CDPoint(x, y), CDPoint(g.w, g.h), laid, limits);
            (vertical ? y : x) += g.a;
        }
        if (++places > limits.nMaxPlaces)
            return StopAtPlaces(laid, limits);
        g.Step(set);
        // The next row; the step is taken with the spacing after the growth step.
        switch (edge) {
        case LGP_EDGE_LEFT: x += g.b, y = y0; break;
        case LGP_EDGE_RIGHT: x -= g.b, y = y0; break;
        case LGP_EDGE_TOP: y += g.b, x = x0; break;
        default: y -= g.b, x = x0; break;
        }
        if ((edge == LGP_EDGE_LEFT && x > rect.right) || (edge == LGP_EDGE_RIGHT && x < rect.left) ||
            (edge == LGP_EDGE_TOP && y > rect.bottom) || (edge == LGP_EDGE_BOTTOM && y < rect.top))
            return;
    }
}

void GetPtArrange(CDPointArray& centres, CDPointArray& sizes, CDRect& rect, int source, tahLGPSET set, tagLGPLAID* told,
                  const tagLGPLIMITS& limits) {
    tagLGPLAID own;
    tagLGPLAID& laid = told ? *told : own;
    if (!SettingsUsable(set) || !RectUsable(rect))
        return;
    CDPoint s, u;
    if (!SourceOf(rect, source, s, u))
        return;
    CDPointArray others;
    for (int bit : LGP_POINT_BITS) {
        CDPoint p, d;
        if (bit != source && (set.nPointSet & bit) && SourceOf(rect, bit, p, d))
            others.Add(p);
    }
    PrepareArrays(centres, sizes);
    Growth g(set);
    const double ulen = u.GetLength();
    double r = g.a;
    long long places = 0;
    for (;;) {
        CDPoint v(r * u.x / ulen, r * u.y / ulen);
        double dtheta = g.b / r;
        for (double theta = 0; theta <= LGP_TWO_PI - g.w / r; theta += dtheta) {
            if (++places > limits.nMaxPlaces)
                return StopAtPlaces(laid, limits);
            CDPoint q = RotateLGP(v, theta);
            CDPoint p(s.x + q.x, s.y + q.y);
            if (!rect.PtInRect(p))
                continue;
            bool keep = true;
            for (INT_PTR k = 0; k < others.GetSize() && keep; k++)
                if (std::hypot(p.x - others[k].x, p.y - others[k].y) < r)
                    keep = false;
            if (keep)
                KeepDot(centres, sizes, p, CDPoint(g.w, g.h), laid, limits);
        }
        if (++places > limits.nMaxPlaces)
            return StopAtPlaces(laid, limits);
        g.Step(set);
        r += g.a;
        if (r > rect.Width() && r > rect.Height())
            return;
    }
}

void GetLastLGPRingFromPt(CRingArray& rings, CDPointArray& centres, CDPointArray& sizes, tahLGPSET set) {
    INT_PTR n = centres.GetSize() < sizes.GetSize() ? centres.GetSize() : sizes.GetSize();
    for (INT_PTR i = 0; i < n; i++) {
        CDPoint c = centres[i];
        double w = sizes[i].x, h = sizes[i].y;
        switch (set.nShape) {
        case LGP_SHAPE_ELLIPSE:
            rings.AddEllipse(c, w / 2, h / 2, 0);
            break;
        case LGP_SHAPE_DIAMOND: {
            CDPointArray pts;
            pts.Add(CDPoint(c.x - w / 2, c.y));
            pts.Add(CDPoint(c.x, c.y - h / 2));
            pts.Add(CDPoint(c.x + w / 2, c.y));
            pts.Add(CDPoint(c.x, c.y + h / 2));
            pts.Add(CDPoint(c.x - w / 2, c.y));
            rings.AddPolyline(pts);
            break;
        }
        case LGP_SHAPE_RECTANGLE:
            rings.AddRectangle(CDPoint(c.x - w / 2, c.y - h / 2), CDPoint(c.x + w / 2, c.y + h / 2), 0);
            break;
        case LGP_SHAPE_HEXAGON: {
            CDPointArray pts;
            for (int k = 0; k <= 6; k++)
                pts.Add(CDPoint(c.x + std::cos(k * LGP_PI / 3) * w / 2, c.y + std::sin(k * LGP_PI / 3) * h / 2));
            rings.AddPolyline(pts);
            break;
        }
        default:
            return;
        }
    }
}

tagLGPLAID GetLastLGPRing(CRingArray& rings, tahLGPSET set, CDRect& rect, const tagLGPLIMITS& limits) {
    tagLGPLAID laid;
    const bool points = set.nSourceType == LGP_SOURCE_POINTS;
    const int chosen = points ? set.nPointSet & 0x777 : set.nEdgeSet & 15;
    if ((!points && set.nSourceType != LGP_SOURCE_EDGES) || chosen == 0)
        laid.nEmpty = LGP_EMPTY_SOURCE;
    else if (!SpacingUsable(set))
        laid.nEmpty = LGP_EMPTY_SPACING;
    else if (!SizesUsable(set))
        laid.nEmpty = LGP_EMPTY_SIZE;
    else if (set.nShape < LGP_SHAPE_ELLIPSE || set.nShape > LGP_SHAPE_HEXAGON)
        laid.nEmpty = LGP_EMPTY_SHAPE;
    if (laid.nEmpty != LGP_EMPTY_NONE)
        return laid;
    CDPointArray centres, sizes;
    centres.SetSize(0, LGP_GROW_BY);
    sizes.SetSize(0, LGP_GROW_BY);
    if (points) {
        for (int bit : LGP_POINT_BITS)
            if (set.nPointSet & bit)
                GetPtArrange(centres, sizes, rect, bit, set, &laid, limits);
    } else {
        for (int bit : LGP_EDGE_BITS)
            if (set.nEdgeSet & bit)
                GetEdgeArrange(centres, sizes, rect, bit, set, &laid, limits);
    }
    laid.nDots = centres.GetSize();
    if (laid.nStop == LGP_LAID_WHOLE && laid.nDots == 0)
        laid.nEmpty = LGP_EMPTY_PLATE;
    if (laid.Whole())
        GetLastLGPRingFromPt(rings, centres, sizes, set);
    return laid;
}

namespace {

// A count with spaces between its thousands, as the messages write it.
CString Grouped(long long n) {
    CString digits;
    digits.Format("%lld", n);
    CString out;
    const int len = digits.GetLength();
    for (int i = 0; i < len; i++) {
        if (i > 0 && (len - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

} // namespace

CString LGPLaidMessage(const tagLGPLAID& laid) {
    const CString head = "The light-guide-plate pattern over the page ";
    const CString tail = " Nothing is added; change the settings and press Finish again.";
    if (laid.nStop == LGP_LAID_DOT_LIMIT)
        return head + "needs " + Grouped(laid.nNeeded) + " dots, more than a pattern may hold, " +
               Grouped(laid.nLimit) + " dots." + tail;
    if (laid.nStop == LGP_LAID_PLACE_LIMIT)
        return head + "is not covered: a light source stopped at " + Grouped(laid.nLimit) +
               " places looked at, with at least " + Grouped(laid.nNeeded) + " dots needed by then." + tail;
    switch (laid.nEmpty) {
    case LGP_EMPTY_SOURCE: return head + "places no dot: no light source is chosen." + tail;
    case LGP_EMPTY_SPACING:
        return head +
               "places no dot: spacing A and spacing B (and their minimums, when the spacings shrink) "
               "must be above 0.00001 mm." +
               tail;
    case LGP_EMPTY_SIZE:
        return head +
               "places no dot: the dot width and height (and, when the size changes, the maximum width "
               "and height and a percent above 0) must be above 0 mm." +
               tail;
    case LGP_EMPTY_SHAPE: return head + "places no dot: the dot shape is not one the pattern draws." + tail;
    case LGP_EMPTY_PLATE: return head + "places no dot: no dot fits the page." + tail;
    default: return CString();
    }
}
