// Lines, curves and filled shapes.
//
// Every shape is first turned into device coordinates: an outline (one or more point lists through pixel
// centres, open or closed) and, for filled shapes, the same lists shifted by half a pixel as polygons in
// pixel-edge coordinates, so that a pixel is filled when its centre lies inside (region.cpp). Then:
//   1. the interior is filled with the brush, leaving out the pixels the pen will draw, so that a raster
//      operation such as XOR touches every pixel once;
//   2. the outline is drawn with the pen. A pen of one device pixel (a cosmetic pen) steps along each
//      segment with Bresenham's algorithm and leaves out the segment's last pixel, which is where the next
//      segment starts; its dash pattern runs on across the segments of one call, and the gaps take the
//      background colour when the background mode is OPAQUE. A wider pen is the union of a band along each
//      segment and a disc at each point (round caps and joins), filled once.
// Curves (ellipses, arcs, rounded corners, Beziers) are flattened into segments about two pixels long.
#include "gdi_internal.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using namespace winport_gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Length of the chords that approximate curves, in device pixels.
constexpr double kChord = 2.0;
// Segments with an end further than this many pixels outside the surface are cut to it before stepping.
constexpr long kFar = 1 << 16;
// Chords of one flattened curve, at most (the clamp is done in floating point: huge shapes overflow int).
constexpr int kMaxChords = 4096;
// Sides of the polygon that stands for a wide pen's round cap, at most.
constexpr int kMaxDiscSides = 256;

// A point in device pixels where whole numbers are pixel centres. Code that hands points to
// ScanPolygons adds 0.5 first, because the scan works in pixel-edge coordinates.
struct DPt {
    double x, y;
};
// One list of outline points. The first point is not repeated at the end: closed tells the drawing
// code to join the last point back to the first.
struct Path {
    std::vector<DPt> pts;
    bool closed = false;
};

// Rounds to the nearest whole pixel with halves going up: 2.5 gives 3 and -2.5 gives -2.
long Round(double v) {
    return WholeWithin<long>(v + 0.5, WHOLE_FLOOR, 0); // a pixel far off the surface at the end
}

// The DC's pen reduced to what drawing needs. The defaults describe a DC without a pen, for which
// null stays true and Stroker draws nothing.
struct PenInfo {
    bool null = true;
    int width = 1; // device pixels
    int style = PS_SOLID;
    uint32_t color = 0;
};

// Reads the selected pen and scales its logical width to device pixels. A width of 3 at a scale of
// 0.5 is 1.5, which rounds to 2. A width of 0, or one that scales below half a pixel, becomes 1,
// so the pen counts as cosmetic.
PenInfo GetPen(const DcState& s) {
    PenInfo p;
    if (!s.pen)
        return p;
    const LOGPEN& lp = s.pen->lp;
    p.style = (int)(lp.lopnStyle & PS_STYLE_MASK);
    p.null = p.style == PS_NULL;
    p.color = ToPixel(PlainColor(lp.lopnColor));
    p.width = std::max(1, (int)Round(std::fabs(lp.lopnWidth.x * ScaleX(s))));
    // PS_INSIDEFRAME has to survive at larger widths, because InsideFrameWidth looks for it to
    // decide how far a box figure is inset.
    if (p.width > 1 && p.style != PS_INSIDEFRAME)
        p.style = PS_SOLID; // styled pens are solid when wider than one pixel
    return p;
}

// Dash patterns of the cosmetic pens, in pixels: on, off, on, off ...
const std::vector<int>& DashPattern(int style) {
    // Even entries are drawn and odd ones are gaps. An empty list means a solid line, which
    // NextStyleBit answers at once and WalkInside takes as its condition for the fast path.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return solid;
    }
}

typedef uint64_t PixelKey;
// Packs a pixel position into one set key, with x in the upper 32 bits and y in the lower. The
// cast through uint32_t stops a negative y from spreading its sign bits over x: (0, -1) gives
// 0x00000000FFFFFFFF.
inline PixelKey Key(int x, int y) {
    return ((uint64_t)(uint32_t)x << 32) | (uint32_t)y;
}

// Draws paths with the pen; with mark set, only collects the pixels the pen would touch.
class Stroker {
public:
    // The pen is read once, here, and the dash count starts at zero. A marking Stroker and a
    // drawing Stroker built from the same DC state therefore go through the same pixels in the
    // same phase.
    Stroker(DcObj& dc, Canvas& c, std::unordered_set<PixelKey>* mark)
        : dc_(dc), c_(c), mark_(mark), pen_(GetPen(dc.st)) {}

    // Cosmetic paths are stepped one after another and share styleStep_, while a wide pen needs
    // all paths together so that overlapping parts are painted once.
    void Draw(const std::vector<Path>& paths) {
        if (pen_.null || !c_.s)
            return;
        if (pen_.width <= 1)
            for (const Path& p : paths)
                Cosmetic(p);
        else
            Wide(paths);
    }

private:
    // Takes one pixel of the outline, with on telling dash from gap. In marking mode it stores the
    // position and leaves the surface as it is.
    void Put(int x, int y, bool on) {
        // This test must stay first: the index into the pixel array below has no bounds check of
        // its own.
        if (!c_.Visible(x, y))
            return;
        if (mark_) {
            mark_->insert(Key(x, y));
            return;
        }
        uint32_t color = pen_.color;
        if (!on) {
            if (dc_.st.bkMode != OPAQUE)
                return;
            color = ToPixel(PlainColor(dc_.st.bkColor));
        }
        // The raster operation needs the present pixel as well as the pen colour, so the pixel is
        // read and written through one reference.
        uint32_t& d = c_.s->px[(size_t)y * c_.s->width + x];
        d = c_.s->Quantize(Rop2(dc_.st.rop2, color, d));
    }

    // Tells whether the next pixel is a dash or a gap and advances the count. With the pattern 18,
    // 6 the total is 24; step 20 passes the first 18, leaves 2, and falls in entry 1, which is a
    // gap.
    bool NextStyleBit() {
        const std::vector<int>& pat = DashPattern(pen_.style);
        if (pat.empty())
            return true;
        int total = 0;
        for (int v : pat)
            total += v;
        int pos = styleStep_++ % total;
        for (size_t i = 0; i < pat.size(); ++i) {
            if (pos < pat[i])
                return i % 2 == 0;
            pos -= pat[i];
        }
        return true;
    }

    // A segment reaching far outside the surface is first cut to the surface (plus a margin), so a line
    // to a distant point costs no more than one across the picture; the dash pattern keeps its phase.
    void Segment(long x0, long y0, long x1, long y1) {
        // The longer axis gives the number of pixels Walk visits, so it is also the amount by
        // which the dash count must move, whether or not the pixels are drawn.
        const long steps = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
        const RECT& b = c_.box;
        auto near = [&](long x, long y) {
            return x > b.left - kFar && x < b.right + kFar && y > b.top - kFar && y < b.bottom + kFar;
        };
        // A segment without length goes to Walk, which draws nothing for it. This also keeps steps
        // from being zero in the divisions below.
        if (steps == 0 || (near(x0, y0) && near(x1, y1))) {
            Walk(x0, y0, x1, y1);
            return;
        }
        // Liang-Barsky clipping: t runs from 0 at the first end to 1 at the second, and t0 to t1
        // is the part still inside after the sides looked at so far.
        double t0 = 0, t1 = 1;
        const double dx = (double)(x1 - x0), dy = (double)(y1 - y0);
        // One entry for each side, in the order left, right, top, bottom. A point at t is inside a
        // side when p * t <= q. The box is widened by 2 pixels, so rounding at the cut does not
        // lose a visible pixel.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {(double)x0 - (b.left - 2), (double)(b.right + 2) - x0, (double)y0 - (b.top - 2),
                             (double)(b.bottom + 2) - y0};
        for (int i = 0; i < 4; ++i) {
            // The segment runs parallel to this side, so it lies wholly inside or wholly outside
            // it, and dividing by p would fail.
            if (IsExactZero(p[i])) {
                if (q[i] < 0) {
                    // Nothing is visible, but the hidden pixels still count, so that the next
                    // segment carries on the dash pattern where it would have been.
                    styleStep_ += steps;
                    return;
                }
                continue;
            }
            const double t = q[i] / p[i];
            // A negative p means the segment enters through this side and raises the lower limit;
            // a positive p means it leaves and lowers the upper one.
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            styleStep_ += steps;
            return;
        }
        // t0 and t1 within [0, 1]: whole steps within steps.
        const long s0 = WholeWithin<long>(t0 * steps, WHOLE_FLOOR, 0),
                   s1 = std::min(steps,
                                 WholeWithin<long>(t1 * steps, WHOLE_CEIL, LONG_MIN, LONG_MAX - 1, 0) + 1);
        // The dash count moves over the part cut off in front, then Walk counts its own pixels,
        // and the part behind is added after it. Together they make up steps.
        styleStep_ += s0;
        Walk(x0 + Round(dx * s0 / steps), y0 + Round(dy * s0 / steps), x0 + Round(dx * s1 / steps),
             y0 + Round(dy * s1 / steps));
        styleStep_ += steps - s1;
    }

    // A solid pen on a segment that lies inside one clip rectangle writes its pixels straight into the
    // surface: no visibility test, style step or colour lookup per pixel. Same pixels as Walk.
    bool WalkInside(long x0, long y0, long x1, long y1) {
        // Marking has to go through Put, and a dashed pen needs a style decision for each pixel,
        // so both are left to Walk.
        if (mark_ || !DashPattern(pen_.style).empty())
            return false;
        const long l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
        bool inside = false;
        // The bounding box of the segment must fit in a single rectangle. A segment that runs over
        // two neighbouring rectangles takes the slower way, even if all of it is visible.
        for (const RECT& rc : c_.clip)
            if (l >= rc.left && r < rc.right && t >= rc.top && b < rc.bottom) {
                inside = true;
                break;
            }
        if (!inside)
            return false;
        Surface& s = *c_.s;
        const int rop = dc_.st.rop2;
        // For a plain copy the stored value does not depend on the old pixel, so it is worked out
        // once. Other operations must read the destination at each step.
        const uint32_t color = pen_.color, copied = s.Quantize(color);
        const long dx = r - l, dy = -(b - t);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // Distance in the pixel array for one step in y, negative when the line goes up.
        const long row = sy * (long)s.width;
        // The pointer moves along with x0 and y0 and is not checked again. This relies on the clip
        // rectangles lying inside the surface, and on the end point having passed the same test as
        // the rest.
        uint32_t* d = &s.px[(size_t)y0 * s.width + x0];
        long err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            *d = rop == R2_COPYPEN ? copied : s.Quantize(Rop2(rop, color, *d));
            const long e2 = 2 * err;
            if (e2 >= dy)
                err += dy, x0 += sx, d += sx;
            if (e2 <= dx)
                err += dx, y0 += sy, d += row;
        }
        return true;
    }

    // Bresenham stepping with one error term for both axes. From (0, 0) to (4, 2), dx is 4, dy is
    // -2 and err starts at 2; the pixels are (0, 0), (1, 1), (2, 1) and (3, 2), and the end (4, 2)
    // is left out.
    void Walk(long x0, long y0, long x1, long y1) {
        if (WalkInside(x0, y0, x1, y1))
            return;
        const long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            // NextStyleBit is called before Put tests visibility, so clipped pixels use up their
            // share of the dash pattern too.
            Put((int)x0, (int)y0, NextStyleBit());
            const long e2 = 2 * err;
            if (e2 >= dy)
                err += dy, x0 += sx;
            if (e2 <= dx)
                err += dx, y0 += sy;
        }
    }

    // Since a segment omits its end pixel, the joint between two segments is drawn once, by the
    // later one. An open path therefore lacks its last pixel, while a closed path gets it from the
    // closing segment.
    void Cosmetic(const Path& p) {
        const size_t n = p.pts.size();
        for (size_t i = 0; i + 1 < n; ++i)
            Segment(Round(p.pts[i].x), Round(p.pts[i].y), Round(p.pts[i + 1].x), Round(p.pts[i + 1].y));
        if (p.closed && n > 1)
            Segment(Round(p.pts[n - 1].x), Round(p.pts[n - 1].y), Round(p.pts[0].x), Round(p.pts[0].y));
    }

    // Brings a polygon to one turning direction before it is stored. Under the WINDING rule two
    // overlapping pieces that turn opposite ways would count +1 and -1 and leave a hole where they
    // overlap.
    static void AddCcw(std::vector<std::vector<double>>& polys, std::vector<double> poly) {
        // The shoelace sum, twice the signed area. The corners (0, 1), (1, 1), (1, -1), (0, -1), a
        // band's order in Wide, give -4, so that polygon is reversed.
        double area = 0;
        const size_t n = poly.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            area += poly[2 * i] * poly[2 * j + 1] - poly[2 * j] * poly[2 * i + 1];
        }
        if (area < 0)
            for (size_t i = 0; i < n / 2; ++i)
                std::swap(poly[2 * i], poly[2 * (n - 1 - i)]),
                    std::swap(poly[2 * i + 1], poly[2 * (n - 1 - i) + 1]);
        polys.push_back(std::move(poly));
    }

    // Builds all bands and discs first and fills them in one scan. Filling them one by one would
    // apply an operation such as XOR several times where they overlap.
    void Wide(const std::vector<Path>& paths) {
        const double hw = pen_.width / 2.0;
        std::vector<std::vector<double>> polys;
        // One side for about kChord pixels of circumference: a width of 10 gives 15.7, so 16
        // sides. A narrow pen still gets 8.
        const int discSides = WholeWithin<int>(kPi * pen_.width / kChord, WHOLE_CEIL, 8, kMaxDiscSides, 8);
        auto disc = [&](DPt c) {
            std::vector<double> d;
            for (int i = 0; i < discSides; ++i) {
                const double t = 2 * kPi * i / discSides;
                d.push_back(c.x + 0.5 + hw * std::cos(t)), d.push_back(c.y + 0.5 + hw * std::sin(t));
            }
            AddCcw(polys, std::move(d));
        };
        for (const Path& p : paths) {
            const size_t n = p.pts.size();
            const size_t segs = p.closed ? n : (n ? n - 1 : 0);
            // A disc is placed at the ends of an open path as well, so a path of a single point
            // gives a round dot.
            for (size_t i = 0; i < n; ++i)
                disc(p.pts[i]);
            for (size_t i = 0; i < segs && n > 1; ++i) {
                const DPt a = p.pts[i], b = p.pts[(i + 1) % n];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // Two equal points have no direction, and the division by len would fail. The disc
                // at that point already covers the place.
                if (IsExactZero(len))
                    continue;
                // The vector across the segment with the length of half the pen width. Adding and
                // subtracting it at both ends gives the four corners of the band.
                const double nx = -(b.y - a.y) / len * hw, ny = (b.x - a.x) / len * hw;
                AddCcw(polys, {a.x + 0.5 + nx, a.y + 0.5 + ny, b.x + 0.5 + nx, b.y + 0.5 + ny, b.x + 0.5 - nx,
                               b.y + 0.5 - ny, a.x + 0.5 - nx, a.y + 0.5 - ny});
            }
        }
        // The interior is passed on as drawn pixels, so a wide pen has no gaps. Put still handles
        // marking and the raster operation.
        ScanPolygons(polys, WINDING, c_.box.top, c_.box.bottom, [&](int y, int x0, int x1) {
            c_.Spans(y, x0, x1, [&](int a, int b) {
                for (int x = a; x < b; ++x)
                    Put(x, y, true);
            });
        });
    }

    DcObj& dc_;
    Canvas& c_;
    std::unordered_set<PixelKey>* mark_;
    PenInfo pen_;
    long styleStep_ = 0;
};

// Fills polygons given in pixel-centre coordinates with the brush, except the marked pixels.
void FillShape(DcObj& dc, Canvas& c, const std::vector<Path>& shapes, int fillMode,
               const std::unordered_set<PixelKey>* skip) {
    const BrushObj* brush = dc.st.brush.get();
    if (!c.s || !brush || brush->lb.lbStyle == BS_NULL)
        return;
    std::vector<std::vector<double>> polys;
    for (const Path& p : shapes) {
        std::vector<double> xy;
        for (const DPt& q : p.pts)
            xy.push_back(q.x + 0.5), xy.push_back(q.y + 0.5);
        // Whether a path is closed plays no part here: the scan receives the bare point list.
        polys.push_back(std::move(xy));
    }
    ScanPolygons(polys, fillMode, c.box.top, c.box.bottom, [&](int y, int x0, int x1) {
        c.Spans(y, x0, x1, [&](int a, int b) {
            uint32_t* row = &c.s->px[(size_t)y * c.s->width];
            for (int x = a; x < b; ++x) {
                if (skip && skip->count(Key(x, y)))
                    continue;
                uint32_t color;
                // BrushPixel returns false for the open parts of a hatch in transparent mode, and
                // the old pixel then stays.
                if (BrushPixel(dc.st, brush, x, y, color))
                    row[x] = c.s->Quantize(Rop2(dc.st.rop2, color, row[x]));
            }
        });
    });
}

// Fill then outline, as described at the top of this file, on a canvas made for the call.
void Render(DcObj& dc, Canvas& c, const std::vector<Path>& outline, bool filled, int fillMode) {
    if (!c.s)
        return;
    if (filled) {
        std::unordered_set<PixelKey> skip;
        // With R2_COPYPEN the pen simply overwrites what the brush left, so the cost of collecting
        // pixels is spared. A null pen draws nothing and has nothing to leave out.
        const bool needSkip = dc.st.rop2 != R2_COPYPEN && !GetPen(dc.st).null;
        if (needSkip) {
            // A separate Stroker is used for marking because drawing with it would continue its
            // dash count instead of starting at zero.
            Stroker marker(dc, c, &skip);
            marker.Draw(outline);
        }
        FillShape(dc, c, outline, fillMode, needSkip ? &skip : nullptr);
    }
    Stroker pen(dc, c, nullptr);
    pen.Draw(outline);
}

void Render(DcObj& dc, const std::vector<Path>& outline, bool filled, int fillMode) {
    Canvas c = MakeCanvas(dc);
    Render(dc, c, outline, filled, fillMode);
}

// ToDevice yields whole pixels, so a mapped point sits exactly on a pixel centre before any curve
// is computed from it.
DPt Dev(const DcState& s, POINT p) {
    const POINT d = ToDevice(s, p);
    return DPt{(double)d.x, (double)d.y};
}

Path DevPath(const DcState& s, const POINT* pts, size_t n, bool closed) {
    Path p;
    p.closed = closed;
    p.pts.reserve(n);
    for (size_t i = 0; i < n; ++i)
        p.pts.push_back(Dev(s, pts[i]));
    return p;
}

// The device box of a logical rectangle, normalised: the outline runs through l..r-1 and t..b-1.
struct Box {
    double l, t, r, b; // pixel centres of the outermost outline pixels
    bool empty;
};

// Maps the corners, sorts them and takes one off the right and bottom, which are exclusive. At a
// scale of 1, l = 10 and r = 20 become 10 and 19.
Box DevBox(const DcState& s, int l, int t, int r, int b, int insideFrame) {
    POINT a = ToDevice(s, POINT{l, t}), c = ToDevice(s, POINT{r, b});
    // A mapping that flips an axis, or a caller that passes the corners the other way round, gives
    // them in reverse order. The sort must come before the 1 is taken off, so that it comes off
    // the larger side.
    if (a.x > c.x)
        std::swap(a.x, c.x);
    if (a.y > c.y)
        std::swap(a.y, c.y);
    Box x{(double)a.x, (double)a.y, (double)c.x - 1, (double)c.y - 1, false};
    if (insideFrame > 1) {
        // Moves the centre line inwards so that the whole pen stays in the box. With a width of 3
        // the inset is 1: 10 and 19 become 11 and 18, and the pen then covers the pixel edges from
        // 10 to 20.
        const double inset = (insideFrame - 1) / 2.0;
        x.l += inset, x.t += inset, x.r -= inset, x.b -= inset;
    }
    // A box one pixel wide has l equal to r and still counts as a figure. One of no width has r
    // below l and is empty.
    x.empty = x.r < x.l || x.b < x.t;
    return x;
}

// Gives 0 for other pen styles, which DevBox takes as no inset.
int InsideFrameWidth(const DcState& s) {
    const PenInfo p = GetPen(s);
    return p.style == PS_INSIDEFRAME ? p.width : 0;
}

// Points of an elliptic arc from parameter a0 over the signed sweep, pixel-centre coordinates.
void ArcPoints(std::vector<DPt>& out, double cx, double cy, double rx, double ry, double a0, double sweep) {
    const double r = std::max(rx, ry);
    // The arc length, estimated with the larger radius, divided by the chord length. A full circle
    // of radius 50 gives 157.08, so 158 chords.
    const int n = WholeWithin<int>(std::fabs(sweep) * r / kChord, WHOLE_CEIL, 8, kMaxChords, 8);
    for (int i = 0; i <= n; ++i) {
        const double t = a0 + sweep * i / n;
        // The sine is subtracted because device y grows downwards; a positive sweep thus runs
        // counterclockwise on the screen.
        out.push_back(DPt{cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
}

// Arc geometry shared by Arc, ArcTo, Chord and Pie: start and sweep angles of the arc from the radial
// through (xs, ys) to the radial through (xe, ye), in the DC's arc direction.
struct ArcGeom {
    double cx, cy, rx, ry, a0, sweep;
    bool empty;
};

// Works in device coordinates and without an inset, so an inside-frame pen does not shrink an arc.
ArcGeom MakeArc(const DcState& s, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    const Box bx = DevBox(s, l, t, r, b, 0);
    ArcGeom g{(bx.l + bx.r) / 2, (bx.t + bx.b) / 2, (bx.r - bx.l) / 2, (bx.b - bx.t) / 2, 0, 0, bx.empty};
    if (g.empty)
        return g;
    const DPt ps = Dev(s, POINT{xs, ys}), pe = Dev(s, POINT{xe, ye});
    // A box one pixel wide or high has a radius of 0. Using 1 in its place keeps the divisions
    // below defined.
    const double rx = g.rx > 0 ? g.rx : 1, ry = g.ry > 0 ? g.ry : 1;
    // Dividing by the radii first turns the ellipse into a circle, so the result is the parameter
    // that ArcPoints expects and not the plain angle of the radial.
    g.a0 = std::atan2(-(ps.y - g.cy) / ry, (ps.x - g.cx) / rx);
    double a1 = std::atan2(-(pe.y - g.cy) / ry, (pe.x - g.cx) / rx);
    // The direction is a logical one: a mapping that flips one axis turns it round on the device.
    bool ccw = s.arcDirection == AD_COUNTERCLOCKWISE;
    if (ScaleX(s) * ScaleY(s) < 0)
        ccw = !ccw;
    double sweep = a1 - g.a0;
    // Brings the sweep to the sign of the direction. With the start at 0 and the end at a quarter
    // turn, counterclockwise gives pi / 2 and clockwise -3 * pi / 2. Equal start and end angles
    // give a full turn, since 0 is not accepted.
    if (ccw) {
        while (sweep <= 0)
            sweep += 2 * kPi;
    } else {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    }
    g.sweep = sweep;
    return g;
}

// Appends the points after p0 up to and including p3. The caller must already have stored p0; in a
// chain it is the end of the previous curve, and storing it again would double the point.
void Bezier(std::vector<DPt>& out, DPt p0, DPt p1, DPt p2, DPt p3) {
    // The length of the control polygon is at least that of the curve, so it serves as an upper
    // estimate without integrating. A length of 30 gives 15 chords, and four equal points still
    // give one.
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                       std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int n = WholeWithin<int>(len / kChord, WHOLE_CEIL, 1, kMaxChords, 1);
    for (int i = 1; i <= n; ++i) {
        const double t = (double)i / n, u = 1 - t;
        out.push_back(DPt{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
}

// Copies the caller's points into the call record when there is one. Callers check pts and the
// counts first, because this reads n points without a test.
void AddPoints(DcCall* rec, const POINT* pts, size_t n) {
    if (rec)
        rec->points.assign(pts, pts + n);
}

} // namespace

namespace winport_gdi {

// Gives the brush's colour for a device pixel, or returns false when the pixel must stay as it is.
// In that case out is not set, so callers may use it only after true.
bool BrushPixel(const DcState& st, const BrushObj* brush, int x, int y, uint32_t& out) {
    const LOGBRUSH& lb = brush->lb;
    switch (lb.lbStyle) {
    case BS_SOLID:
        out = ToPixel(PlainColor(lb.lbColor));
        return true;
    case BS_HATCHED: {
        // Position in the 8 by 8 hatch cell, counted from the brush origin. The added 8 is for
        // pixels left of or above the origin, where % gives a negative result: -3 becomes 5.
        const int px = ((x - st.brushOrg.x) % 8 + 8) % 8, py = ((y - st.brushOrg.y) % 8 + 8) % 8;
        bool on = false;
        switch (lb.lbHatch) {
        case HS_HORIZONTAL:
            on = py == 7;
            break;
        case HS_VERTICAL:
            on = px == 7;
            break;
        case HS_FDIAGONAL:
            on = px == py;
            break;
        case HS_BDIAGONAL:
            on = px == 7 - py;
            break;
        case HS_CROSS:
            on = px == 7 || py == 7;
            break;
        case HS_DIAGCROSS:
            on = px == py || px == 7 - py;
            break;
        }
        if (on) {
            out = ToPixel(PlainColor(lb.lbColor));
            return true;
        }
        // Between the hatch lines the background mode decides: the old pixel shows through, or the
        // background colour is painted.
        if (st.bkMode != OPAQUE)
            return false;
        out = ToPixel(PlainColor(st.bkColor));
        return true;
    }
    case BS_PATTERN: {
        const Surface& p = *brush->pattern;
        // Repeats the pattern from the brush origin in both directions, with the same correction
        // for negative distances as for hatches.
        const int px = ((x - st.brushOrg.x) % p.width + p.width) % p.width;
        const int py = ((y - st.brushOrg.y) % p.height + p.height) % p.height;
        out = p.px[(size_t)py * p.width + px];
        if (p.bitsPixel == 1) // a monochrome pattern takes the text and background colours
            out = out ? ToPixel(PlainColor(st.bkColor)) : ToPixel(PlainColor(st.textColor));
        return true;
    }
    default:
        return false;
    }
}

} // namespace winport_gdi

// Opening lines of the drawing calls: they look up the DC, announce the call with its arguments
// through CallGuard and leave the function on failure. They declare dc and g for the code that
// follows, so they can stand once in a function. The last return has no semicolon; the one after
// the macro's use completes it.
#define WINPORT_DC(name, ...)                                                                                \
    DcObj* dc = LookupDc(h);                                                                                 \
    if (!dc)                                                                                                 \
        return FALSE;                                                                                        \
    CallGuard g(dc, name, {__VA_ARGS__});                                                                    \
    if (g.failed)                                                                                            \
    return FALSE

// The current position is kept in logical units, so a later change of mapping moves the place on
// the device where the next line starts.
BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
    WINPORT_DC("MoveTo", x, y);
    // The old position must be handed out before the new one replaces it.
    if (old)
        *old = dc->st.current;
    dc->st.current = POINT{x, y};
    return TRUE;
}

// Needs no CallGuard: it reads the state and changes nothing.
BOOL GetCurrentPositionEx(HDC h, LPPOINT p) {
    DcObj* dc = LookupDc(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->st.current;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    WINPORT_DC("LineTo", x, y);
    const POINT pts[2] = {dc->st.current, POINT{x, y}};
    // The position moves even when g.draw is false, so that later calls start from the right
    // point. The old one is already saved in pts[0].
    dc->st.current = pts[1];
    if (g.draw)
        Render(*dc, {DevPath(dc->st, pts, 2, false)}, false, ALTERNATE);
    return TRUE;
}

// Neither uses nor changes the current position, unlike PolylineTo.
BOOL Polyline(HDC h, const POINT* pts, int count) {
    WINPORT_DC("Polyline", count);
    if (!pts || count < 2)
        return FALSE;
    AddPoints(g.rec, pts, (size_t)count);
    if (g.draw) {
        std::vector<Path> one(1);
        one[0] = DevPath(dc->st, pts, (size_t)count, false);
        Render(*dc, one, false, ALTERNATE);
    }
    return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* pts, DWORD count) {
    WINPORT_DC("PolylineTo", (long)count);
    if (!pts)
        return FALSE;
    AddPoints(g.rec, pts, count);
    // The line starts at the old current position, which must be copied before the next statement
    // moves it to the last point given. With a count of 0 the position stays.
    std::vector<POINT> all{dc->st.current};
    all.insert(all.end(), pts, pts + count);
    if (count)
        dc->st.current = pts[count - 1];
    if (g.draw)
        Render(*dc, {DevPath(dc->st, all.data(), all.size(), false)}, false, ALTERNATE);
    return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* pts, const DWORD* counts, DWORD polylines) {
    WINPORT_DC("PolyPolyline", (long)polylines);
    if (!pts || !counts)
        return FALSE;
    // The counts are all checked and added up before anything is recorded or drawn, so a bad one
    // in the middle leaves no partial picture.
    size_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2)
            return FALSE;
        total += counts[i];
    }
    if (g.rec) {
        AddPoints(g.rec, pts, total);
        g.rec->counts.assign(counts, counts + polylines);
    }
    if (g.draw) {
        // Each polyline is drawn on its own, so its dash pattern and end pixels are its own.
        Canvas c = MakeCanvas(*dc);
        std::vector<Path> one(1);
        const POINT* p = pts;
        // The step moves p past the current polyline first and increases i afterwards; the other
        // way round it would use the next polyline's count.
        for (DWORD i = 0; i < polylines; p += counts[i], ++i) {
            // One Path is reused for all polylines, which keeps its memory from one to the next.
            Path& path = one[0];
            path.pts.clear();
            path.pts.reserve(counts[i]);
            for (DWORD k = 0; k < counts[i]; ++k)
                path.pts.push_back(Dev(dc->st, p[k]));
            Render(*dc, c, one, false, ALTERNATE);
        }
    }
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
    WINPORT_DC("Polygon", count);
    if (!pts || count < 2)
        return FALSE;
    AddPoints(g.rec, pts, (size_t)count);
    // The path is closed by its flag, so the caller need not repeat the first point. Two points
    // are accepted and give an outline without an interior.
    if (g.draw)
        Render(*dc, {DevPath(dc->st, pts, (size_t)count, true)}, true, dc->st.polyFillMode);
    return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polygons) {
    WINPORT_DC("PolyPolygon", polygons);
    if (!pts || !counts || polygons < 1)
        return FALSE;
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        total += (size_t)counts[i];
    }
    if (g.rec) {
        AddPoints(g.rec, pts, total);
        g.rec->counts.assign(counts, counts + polygons);
    }
    if (g.draw) {
        std::vector<Path> paths;
        const POINT* p = pts;
        for (int i = 0; i < polygons; p += counts[i], ++i)
            paths.push_back(DevPath(dc->st, p, (size_t)counts[i], true));
        // The polygons go into one call because the fill mode has to see them together: under
        // ALTERNATE, a polygon inside another one cuts a hole in it.
        Render(*dc, paths, true, dc->st.polyFillMode);
    }
    return TRUE;
}

BOOL PolyBezier(HDC h, const POINT* pts, DWORD count) {
    WINPORT_DC("PolyBezier", (long)count);
    // A chain has one start point and three more for each curve: 4, 7, 10 and so on. Testing count
    // < 4 first also keeps count - 1 from wrapping around at 0.
    if (!pts || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    AddPoints(g.rec, pts, count);
    if (g.draw) {
        Path p;
        p.pts.push_back(Dev(dc->st, pts[0]));
        // The curve's start is the last point of the one before. With 7 points i takes the values
        // 1 and 4, and the curves use points 0 to 3 and 3 to 6.
        for (DWORD i = 1; i + 2 < count; i += 3)
            Bezier(p.pts, Dev(dc->st, pts[i - 1]), Dev(dc->st, pts[i]), Dev(dc->st, pts[i + 1]),
                   Dev(dc->st, pts[i + 2]));
        Render(*dc, {p}, false, ALTERNATE);
    }
    return TRUE;
}

BOOL PolyBezierTo(HDC h, const POINT* pts, DWORD count) {
    WINPORT_DC("PolyBezierTo", (long)count);
    // The current position is the start point, so the count is a plain multiple of three here.
    if (!pts || count < 3 || count % 3 != 0)
        return FALSE;
    AddPoints(g.rec, pts, count);
    // Saved before the position moves to the last point; the move takes place whether or not the
    // call draws.
    const POINT start = dc->st.current;
    dc->st.current = pts[count - 1];
    if (g.draw) {
        Path p;
        p.pts.push_back(Dev(dc->st, start));
        DPt prev = p.pts[0];
        for (DWORD i = 0; i + 2 < count; i += 3) {
            Bezier(p.pts, prev, Dev(dc->st, pts[i]), Dev(dc->st, pts[i + 1]), Dev(dc->st, pts[i + 2]));
            prev = Dev(dc->st, pts[i + 2]);
        }
        Render(*dc, {p}, false, ALTERNATE);
    }
    return TRUE;
}

namespace {

// A closed figure in the box l, t, r, b, filled and framed: outline(box, points) gives its outline in
// device units. Nothing is drawn for a box that is empty once an inside-frame pen is taken off it.
template <class Outline> void BoxFigure(DcObj& dc, int l, int t, int r, int b, Outline&& outline) {
    Box x = DevBox(dc.st, l, t, r, b, InsideFrameWidth(dc.st));
    if (x.empty)
        return;
    Path p;
    p.closed = true;
    outline(x, p.pts);
    Render(dc, {p}, true, ALTERNATE);
}

} // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    WINPORT_DC("Rectangle", l, t, r, b);
    if (g.draw)
        BoxFigure(*dc, l, t, r, b, [](const Box& x, std::vector<DPt>& pts) {
            pts = {{x.l, x.t}, {x.r, x.t}, {x.r, x.b}, {x.l, x.b}};
        });
    return TRUE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) {
    WINPORT_DC("RoundRect", l, t, r, b, w, hh);
    if (g.draw)
        BoxFigure(*dc, l, t, r, b, [&](const Box& x, std::vector<DPt>& pts) {
            // w and hh are the full size of the corner ellipse, so half of each is its radius. The
            // radius is limited to half the box; otherwise opposite corners would cross.
            const double rx = std::min(std::fabs(w * ScaleX(dc->st)) / 2, (x.r - x.l) / 2);
            const double ry = std::min(std::fabs(hh * ScaleY(dc->st)) / 2, (x.b - x.t) / 2);
            // The four quarter arcs run counterclockwise from the right-hand side: top right, top
            // left, bottom left, bottom right. The straight sides come from joining the end of one
            // arc to the start of the next.
            ArcPoints(pts, x.r - rx, x.t + ry, rx, ry, 0, kPi / 2);
            ArcPoints(pts, x.l + rx, x.t + ry, rx, ry, kPi / 2, kPi / 2);
            ArcPoints(pts, x.l + rx, x.b - ry, rx, ry, kPi, kPi / 2);
            ArcPoints(pts, x.r - rx, x.b - ry, rx, ry, 3 * kPi / 2, kPi / 2);
        });
    return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
    WINPORT_DC("Ellipse", l, t, r, b);
    if (g.draw)
        BoxFigure(*dc, l, t, r, b, [](const Box& x, std::vector<DPt>& pts) {
            ArcPoints(pts, (x.l + x.r) / 2, (x.t + x.b) / 2, (x.r - x.l) / 2, (x.b - x.t) / 2, 0, 2 * kPi);
            // A full turn ends where it began. The closed path joins the ends itself, so the
            // repeated point is taken away.
            pts.pop_back();
        });
    return TRUE;
}

namespace {
enum class ArcKind { Arc, ArcTo, Chord, Pie };

// The four arc calls differ in the points added around the same arc: ArcTo puts a line in front,
// Pie adds the centre, and Chord and Pie are closed and filled.
BOOL ArcCommon(HDC h, const char* name, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe,
               int ye) {
    WINPORT_DC(name, l, t, r, b, xs, ys, xe, ye);
    const ArcGeom a = MakeArc(dc->st, l, t, r, b, xs, ys, xe, ye);
    Path p;
    if (!a.empty)
        ArcPoints(p.pts, a.cx, a.cy, a.rx, a.ry, a.a0, a.sweep);
    if (kind == ArcKind::ArcTo) {
        const DPt cur = Dev(dc->st, dc->st.current);
        // The old position becomes the first point, which gives the straight line to the start of
        // the arc. It is read before the position moves to the arc's end.
        p.pts.insert(p.pts.begin(), cur);
        // The position moves even if nothing is drawn. For an empty box it stays, because the path
        // then holds no arc whose end could be taken.
        if (!a.empty)
            dc->st.current =
                ToLogical(dc->st, POINT{(LONG)Round(p.pts.back().x), (LONG)Round(p.pts.back().y)});
    }
    // For an empty box Arc, Chord and Pie have no points and succeed without drawing. This comes
    // before the centre is added, so an empty pie does not turn into a single point.
    if (!g.draw || p.pts.empty())
        return TRUE;
    // With the centre as last point, closing the path supplies the second radius back to the start
    // of the arc.
    if (kind == ArcKind::Pie)
        p.pts.push_back(DPt{a.cx, a.cy});
    p.closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    Render(*dc, {p}, p.closed, ALTERNATE);
    return TRUE;
}
} // namespace

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcCommon(h, "Arc", ArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL ArcTo(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcCommon(h, "ArcTo", ArcKind::ArcTo, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcCommon(h, "Chord", ArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcCommon(h, "Pie", ArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}

// ---- rectangles and regions with a brush

namespace {

// Applies fn(pixel&) to the visible pixels of a device rectangle.
template <class F> void ForRect(Canvas& c, RECT r, F&& fn) {
    // fn gets the position along with the pixel, since hatches and patterns depend on it. The
    // rectangle's corners may come in either order.
    if (!c.s)
        return;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // Rows are limited to the canvas box here, and Spans narrows the columns to the visible parts
    // before the pixel array is indexed.
    for (int y = std::max(r.top, c.box.top); y < std::min(r.bottom, c.box.bottom); ++y)
        c.Spans(y, r.left, r.right, [&](int a, int b) {
            for (int x = a; x < b; ++x)
                fn(x, y, c.s->px[(size_t)y * c.s->width + x]);
        });
}

// Maps the two corners and leaves them unsorted, so a flipping mapping can give left > right.
// ForRect puts them in order, while FillRect and FrameRect draw nothing for such a rectangle.
RECT DevRect(const DcState& s, LPCRECT r) {
    POINT a = ToDevice(s, POINT{r->left, r->top}), b = ToDevice(s, POINT{r->right, r->bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

// Brush pixels replace the old ones here: the DC's raster operation is not applied, unlike in
// FillShape.
void FillDevRect(DcObj& dc, Canvas& c, RECT r, const BrushObj* brush) {
    ForRect(c, r, [&](int x, int y, uint32_t& d) {
        uint32_t color;
        if (BrushPixel(dc.st, brush, x, y, color))
            d = c.s->Quantize(color);
    });
}

void FillDevColor(Canvas& c, RECT r, COLORREF color) {
    const uint32_t v = ToPixel(PlainColor(color));
    ForRect(c, r, [&](int, int, uint32_t& d) { d = c.s->Quantize(v); });
}

// A value of 6 thus means system colour 5. The shared pointer keeps the brush alive while the
// caller paints, and callers refuse a null one.
std::shared_ptr<BrushObj> BrushOf(HBRUSH b) {
    // A colour index + 1 in place of a handle means that system colour, as in window classes.
    if ((uintptr_t)b >= 1 && (uintptr_t)b <= 31)
        return LookupAs<BrushObj>(GetSysColorBrush((int)(uintptr_t)b - 1), OBJ_BRUSH);
    return LookupAs<BrushObj>(b, OBJ_BRUSH);
}

} // namespace

int FillRect(HDC h, LPCRECT r, HBRUSH brush) {
    // The arguments are listed before r is checked, so a null rectangle is passed on as four zeros
    // and refused just below.
    WINPORT_DC("FillRect", r ? r->left : 0, r ? r->top : 0, r ? r->right : 0, r ? r->bottom : 0);
    auto b = BrushOf(brush);
    if (!r || !b)
        return FALSE;
    if (g.draw) {
        Canvas c = MakeCanvas(*dc);
        RECT d = DevRect(dc->st, r);
        if (d.left < d.right && d.top < d.bottom)
            FillDevRect(*dc, c, d, b.get());
    }
    return TRUE;
}

int FrameRect(HDC h, LPCRECT r, HBRUSH brush) {
    WINPORT_DC("FrameRect", r ? r->left : 0, r ? r->top : 0, r ? r->right : 0, r ? r->bottom : 0);
    auto b = BrushOf(brush);
    if (!r || !b)
        return FALSE;
    if (g.draw) {
        Canvas c = MakeCanvas(*dc);
        RECT d = DevRect(dc->st, r);
        // An empty rectangle is a success without drawing, as in FillRect.
        if (d.left >= d.right || d.top >= d.bottom)
            return TRUE;
        // The frame is one device pixel thick whatever the mapping. The top and bottom strips have
        // the full width and the sides lie between them, so the corners belong to the strips.
        FillDevRect(*dc, c, RECT{d.left, d.top, d.right, d.top + 1}, b.get());
        FillDevRect(*dc, c, RECT{d.left, d.bottom - 1, d.right, d.bottom}, b.get());
        FillDevRect(*dc, c, RECT{d.left, d.top + 1, d.left + 1, d.bottom - 1}, b.get());
        FillDevRect(*dc, c, RECT{d.right - 1, d.top + 1, d.right, d.bottom - 1}, b.get());
    }
    return TRUE;
}

BOOL InvertRect(HDC h, LPCRECT r) {
    WINPORT_DC("InvertRect", r ? r->left : 0, r ? r->top : 0, r ? r->right : 0, r ? r->bottom : 0);
    if (!r)
        return FALSE;
    if (g.draw) {
        Canvas c = MakeCanvas(*dc);
        // Flips the 24 colour bits and clears those above: 0x00FF00 becomes 0xFF00FF.
        ForRect(c, DevRect(dc->st, r), [&](int, int, uint32_t& d) { d = c.s->Quantize(~d & 0xFFFFFF); });
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC h, LPCRECT r) {
    WINPORT_DC("DrawFocusRect", r ? r->left : 0, r ? r->top : 0, r ? r->right : 0, r ? r->bottom : 0);
    if (!r)
        return FALSE;
    if (!g.draw)
        return TRUE;
    Canvas c = MakeCanvas(*dc);
    RECT d = DevRect(dc->st, r);
    if (d.left > d.right)
        std::swap(d.left, d.right);
    if (d.top > d.bottom)
        std::swap(d.top, d.bottom);
    if (d.left >= d.right || d.top >= d.bottom)
        return TRUE;
    // Every other pixel of the border is inverted, so a second call restores the picture.
    std::unordered_set<PixelKey> done;
    auto flip = [&](int x, int y) {
        // The choice depends on the device position and not on the distance from the corner, so a
        // second call with the same rectangle meets the same pixels. The set lets a pixel flip
        // once: corners belong to two edges, and in a rectangle one pixel high both long edges
        // coincide, where a second flip would undo the first.
        if ((x + y) % 2 == 0 && c.Visible(x, y) && done.insert(Key(x, y)).second) {
            uint32_t& p = c.s->px[(size_t)y * c.s->width + x];
            p = c.s->Quantize(p ^ 0xFFFFFF);
        }
    };
    for (int x = d.left; x < d.right; ++x)
        flip(x, d.top), flip(x, d.bottom - 1);
    for (int y = d.top; y < d.bottom; ++y)
        flip(d.left, y), flip(d.right - 1, y);
    return TRUE;
}

// Draws up to two rings from the outside in, then the middle. d shrinks with each ring, so at the
// end it is the area within the edge.
BOOL DrawEdge(HDC h, LPRECT r, UINT edge, UINT flags) {
    WINPORT_DC("DrawEdge", (long)edge, (long)flags);
    if (!r)
        return FALSE;
    Canvas c = MakeCanvas(*dc);
    RECT d = DevRect(dc->st, r);
    // One ring of the edge: top-left and bottom-right colours.
    auto ring = [&](RECT& x, COLORREF tl, COLORREF br) {
        if (g.draw) {
            // Bottom and right are painted after top and left, so they own the corner pixels where
            // the two colours meet.
            if (flags & BF_TOP)
                FillDevColor(c, RECT{x.left, x.top, x.right, x.top + 1}, tl);
            if (flags & BF_LEFT)
                FillDevColor(c, RECT{x.left, x.top, x.left + 1, x.bottom}, tl);
            if (flags & BF_BOTTOM)
                FillDevColor(c, RECT{x.left, x.bottom - 1, x.right, x.bottom}, br);
            if (flags & BF_RIGHT)
                FillDevColor(c, RECT{x.right - 1, x.top, x.right, x.bottom}, br);
        }
        // The rectangle shrinks even when nothing is drawn, because BF_ADJUST reports the result.
        // Sides missing from flags stay in place: a 20 by 10 rectangle at the origin with all four
        // sides and two rings ends as 2, 2, 18, 8.
        if (flags & BF_TOP)
            ++x.top;
        if (flags & BF_LEFT)
            ++x.left;
        if (flags & BF_BOTTOM)
            --x.bottom;
        if (flags & BF_RIGHT)
            --x.right;
    };
    const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    // Both sides of a ring have the same colour here, so raised and sunken look alike; outer and
    // inner merely decide whether a ring is there.
    if (flags & (BF_FLAT | BF_MONO)) {
        const COLORREF frame = GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
        if (outer)
            ring(d, frame, frame);
        if (inner) {
            const COLORREF face = GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
            ring(d, face, face);
        }
    } else {
        if (outer == BDR_RAISEDOUTER)
            ring(d, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else if (outer == BDR_SUNKENOUTER)
            ring(d, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        if (inner == BDR_RAISEDINNER)
            ring(d, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
        else if (inner == BDR_SUNKENINNER)
            ring(d, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if ((flags & BF_MIDDLE) && g.draw)
        FillDevColor(c, d, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    // The remaining area goes back through ToLogical, since the caller's rectangle is in logical
    // units while the rings were counted in device pixels.
    if (flags & BF_ADJUST) {
        POINT a = ToLogical(dc->st, POINT{d.left, d.top}), b = ToLogical(dc->st, POINT{d.right, d.bottom});
        *r = RECT{a.x, a.y, b.x, b.y};
    }
    return TRUE;
}

namespace {
std::shared_ptr<RegionObj> RegionOf(HRGN h) {
    return LookupAs<RegionObj>(h, OBJ_REGION);
}
} // namespace

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
    WINPORT_DC("FillRgn");
    auto r = RegionOf(rgn);
    auto b = BrushOf(brush);
    if (!r || !b)
        return FALSE;
    if (g.draw) {
        Canvas c = MakeCanvas(*dc);
        for (RECT x : r->rgn.rects) {
            // The region is moved by the difference of the two origins and not scaled. With a
            // window origin of 10 and a viewport origin of 0 in x, it moves 10 pixels to the left.
            // x is a copy, so the region itself is unchanged.
            x.left += dc->st.viewportOrg.x - dc->st.windowOrg.x,
                x.right += dc->st.viewportOrg.x - dc->st.windowOrg.x;
            x.top += dc->st.viewportOrg.y - dc->st.windowOrg.y,
                x.bottom += dc->st.viewportOrg.y - dc->st.windowOrg.y;
            FillDevRect(*dc, c, x, b.get());
        }
    }
    return TRUE;
}

// Looks up the DC just for its selected brush; FillRgn looks it up again and makes the CallGuard,
// so the call goes under the name FillRgn.
BOOL PaintRgn(HDC h, HRGN rgn) {
    DcObj* dc = LookupDc(h);
    return dc && FillRgn(h, rgn, (HBRUSH)dc->st.brushH);
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hh) {
    WINPORT_DC("FrameRgn", w, hh);
    auto r = RegionOf(rgn);
    auto b = BrushOf(brush);
    if (!r || !b)
        return FALSE;
    if (g.draw) {
        // The frame is the region minus the region shrunk by w and h.
        Region inner = r->rgn;
        // A pixel is kept when the region also covers the places w to its left and right, and
        // below, hh above and under it. For a 10 by 10 square with w and hh of 1, inner is 1 to 9
        // both ways, and the difference is a ring one pixel thick.
        for (int dx : {-w, w}) {
            Region moved = r->rgn;
            moved.Offset(dx, 0);
            inner = Region::Combine(inner, moved, RGN_AND);
        }
        for (int dy : {-hh, hh}) {
            Region moved = r->rgn;
            moved.Offset(0, dy);
            inner = Region::Combine(inner, moved, RGN_AND);
        }
        Region frame = Region::Combine(r->rgn, inner, RGN_DIFF);
        Canvas c = MakeCanvas(*dc);
        for (const RECT& x : frame.rects)
            FillDevRect(*dc, c, x, b.get());
    }
    return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
    WINPORT_DC("InvertRgn");
    auto r = RegionOf(rgn);
    if (!r)
        return FALSE;
    if (g.draw) {
        Canvas c = MakeCanvas(*dc);
        for (const RECT& x : r->rgn.rects)
            ForRect(c, x, [&](int, int, uint32_t& d) { d = c.s->Quantize(~d & 0xFFFFFF); });
    }
    return TRUE;
}

// ---- pixels

namespace {
// One pixel needs no canvas: a bounds test and, with a clip region, one lookup.
bool PixelVisible(DcObj& dc, const Surface* s, POINT p) {
    if (!s || p.x < 0 || p.y < 0 || p.x >= s->width || p.y >= s->height)
        return false;
    return !dc.st.hasClip || dc.st.clip.Contains(p.x, p.y);
}
} // namespace

// Does not use WINPORT_DC, because a failure here is CLR_INVALID and the macro returns FALSE,
// which as a colour would be black.
COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return CLR_INVALID;
    CallGuard g(dc, "SetPixel", {x, y, (long)color});
    if (g.failed)
        return CLR_INVALID;
    // Without drawing there is no stored pixel to read back, so the requested colour is the
    // answer.
    if (!g.draw)
        return PlainColor(color);
    Surface* s = dc->Target();
    const POINT p = ToDevice(dc->st, POINT{x, y});
    if (!PixelVisible(*dc, s, p))
        return CLR_INVALID;
    uint32_t& d = s->px[(size_t)p.y * s->width + p.x];
    d = s->Quantize(ToPixel(PlainColor(color)));
    // Returns the colour as stored, after Quantize, which can differ from the one asked for.
    return ToColor(d);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color) {
    return SetPixel(h, x, y, color) != CLR_INVALID;
}

// Reads without a CallGuard. A point outside the surface or the clip region gives CLR_INVALID, as
// in SetPixel.
COLORREF GetPixel(HDC h, int x, int y) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return CLR_INVALID;
    Surface* s = dc->Target();
    const POINT p = ToDevice(dc->st, POINT{x, y});
    if (!PixelVisible(*dc, s, p))
        return CLR_INVALID;
    return ToColor(s->px[(size_t)p.y * s->width + p.x]);
}
