// Bridges and knife engraving of the cutter output writer: bridge splitting by count and by spacing, and
// the depth passes written by GraveOut.
#include "cutdrawoutput.h"
#include "ringarray.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

tagGRAVEKNIFESTYLE Style(int mode, double countOrSpace, double length, double depth) {
    tagGRAVEKNIFESTYLE s;
    std::memset(&s, 0, sizeof s);
    s.nBridgeMode = (BYTE)mode;
    if (mode == 1)
        s.nBridgeNum = (INT32)countOrSpace;
    else
        s.fBridgeSpace = (float)countOrSpace;
    s.fBridgeLen = (float)length;
    s.fBridgeDepth = (float)depth;
    return s;
}

void Line(CFigureArray& figs, double x0, double x1) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = CDPoint(x0, 0), f.pt[3] = CDPoint(x1, 0);
    figs.Add(f);
}

TEST(CutDrawOutputBridge, PointListsWithBridges) {
    struct Case {
        const char* name;
        tagGRAVEKNIFESTYLE style;
        std::vector<C3DDPoint> want;
    };
    const Case cases[] = {
        {"no bridges", Style(0, 0, 10, -1), {{0, 0, 5}, {100, 0, 5}}},
        {"count 0 counts as 1", Style(1, 0, 10, -1), {{0, 0, 5}, {90, 0, 5}, {90, 0, -1}, {100, 0, -1}}},
        {"two bridges",
         Style(1, 2, 10, -1),
         {{0, 0, 5},
          {40, 0, 5},
          {40, 0, -1},
          {50, 0, -1},
          {50, 0, 5},
          {90, 0, 5},
          {90, 0, -1},
          {100, 0, -1}}},
        {"spacing longer than the contour", Style(2, 95, 10, -1), {{0, 0, 5}, {100, 0, 5}}},
        {"bridge depth held at the limit",
         Style(1, 1, 10, 9),
         {{0, 0, 5}, {90, 0, 5}, {90, 0, 6}, {100, 0, 6}}},
        {"typed length and depth as their decimals",
         Style(1, 1, 2.1, 0.7),
         {{0, 0, 5}, {97.9, 0, 5}, {97.9, 0, 0.7}, {100, 0, 0.7}}},
    };
    for (const Case& c : cases) {
        CFigureArray figs;
        Line(figs, 0, 30);
        Line(figs, 30, 100);
        CArray<C3DDPoint, C3DDPoint&> out;
        Get3DLinePointArray(out, figs, 0.01, 0, 0, c.style, 5, 6);
        ASSERT_EQ(out.GetSize(), (INT_PTR)c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_NEAR(out[(INT_PTR)i].x, c.want[i].x, 1e-6) << c.name << " " << i;
            EXPECT_NEAR(out[(INT_PTR)i].y, c.want[i].y, 1e-6) << c.name << " " << i;
            EXPECT_EQ(out[(INT_PTR)i].z, c.want[i].z) << c.name << " " << i;
        }
    }
}

TEST(CutDrawOutputBridge, GravePassesAlternateOnOpenContours) {
    CCutDrawOutput out;
    out.SetDrawStatus(2);
    out.SetCutterResolutionDPI(254, 254); // 10 dots per mm
    out.SetClientOrg(CDPoint(0, 0));
    CRingArray rings;
    CDPointArray pts;
    pts.Add(CDPoint(0, 0));
    pts.Add(CDPoint(10, 0));
    rings.AddNewRing(pts);
    tagGRAVEKNIFESTYLE style = Style(1, 0, 0, 0); // bridge count 0 is stored back as 1
    const std::string path = archive_io::ScratchPath();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        out.GraveOut(file, nullptr, CDRect(-100, -100, 100, 100), 10, 3, 2, rings, style, 0, 0);
    }
    const std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    EXPECT_EQ(style.nBridgeNum, 1);
    const std::vector<INT32> want = {8, 0, 0, 3,   100, 0, 3,   100, 0,  6, 0, 0, 6,
                                     0, 0, 9, 100, 0,   9, 100, 0,   10, 0, 0, 10};
    ASSERT_EQ(bytes.size(), want.size() * 4);
    std::vector<INT32> got(want.size());
    std::memcpy(got.data(), bytes.data(), bytes.size());
    EXPECT_EQ(got, want);
}

} // namespace

// ---- bridge counts on the user's numbers

namespace {

// Lengths as typed, in thousandths of the unit (an inch or a millimetre), turned into the drawing's
// millimetres the way a typed number is: the decimal read into a double, then times the unit.
double Typed(long thousandths, double unit) { return (double)thousandths / 1000 * unit; }

// The bridges and the start of the first one that Get3DLinePointArray writes for the figures: runs of
// points at the bridge depth (-1; the cut depth is 5).
struct Written {
    int bridges = 0;
    C3DDPoint firstBridge{0, 0, 0};
};

Written WriteBridges(const std::vector<tagFIGURE>& contour, const tagGRAVEKNIFESTYLE& style) {
    CFigureArray figs;
    for (const tagFIGURE& f : contour)
        figs.Add(f);
    CArray<C3DDPoint, C3DDPoint&> out;
    Get3DLinePointArray(out, figs, 0.001, 0, 0, style, 5, 6);
    Written w;
    for (INT_PTR i = 0; i < out.GetSize(); i++)
        if (out[i].z == -1 && (i == 0 || out[i - 1].z != -1) && w.bridges++ == 0)
            w.firstBridge = out[i];
    return w;
}

tagFIGURE Fig(int type, CDPoint a, CDPoint b, CDPoint c, CDPoint d, int flag = 0) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
    f.flag = flag;
    return f;
}

// Contours whose length is a typed number L from typed edges at (x, y), each with the point at a
// distance d along it.
enum Shape {
    kLine,        // one line along x
    kTwoLines,    // the same span as two lines meeting at a typed point
    kDownwards,   // one line along y, running towards smaller y
    kRectangle,   // a closed rectangle L / 4 wide and L / 4 high, counter-clockwise from (x, y)
    kDiagonal,    // a line 3 L / 5 along x and 4 L / 5 along y
    kStraightBezier, // a Bezier whose control points lie at thirds of its chord along x
};

struct Contour {
    std::vector<tagFIGURE> figs;
    std::function<CDPoint(double)> at;
};

Contour MakeContour(Shape shape, long x, long y, long length, double unit) {
    Contour c;
    const double x0 = Typed(x, unit), y0 = Typed(y, unit), x1 = Typed(x + length, unit);
    switch (shape) {
    case kLine:
        c.figs.push_back(LineFigure(CDPoint(x0, y0), CDPoint(x1, y0)));
        c.at = [=](double d) { return CDPoint(x0 + d, y0); };
        break;
    case kTwoLines: {
        const double xm = Typed(x + length / 3, unit);
        c.figs.push_back(LineFigure(CDPoint(x0, y0), CDPoint(xm, y0)));
        c.figs.push_back(LineFigure(CDPoint(xm, y0), CDPoint(x1, y0)));
        c.at = [=](double d) { return CDPoint(x0 + d, y0); };
        break;
    }
    case kDownwards: {
        const double top = Typed(y + length, unit);
        c.figs.push_back(LineFigure(CDPoint(x0, top), CDPoint(x0, y0)));
        c.at = [=](double d) { return CDPoint(x0, top - d); };
        break;
    }
    case kRectangle: {
        const double side = Typed(length / 4, unit);
        const double xr = Typed(x + length / 4, unit), yt = Typed(y + length / 4, unit);
        const CDPoint p[5] = {{x0, y0}, {xr, y0}, {xr, yt}, {x0, yt}, {x0, y0}};
        for (int k = 0; k < 4; k++)
            c.figs.push_back(LineFigure(p[k], p[k + 1]));
        c.at = [=](double d) { return d <= side ? CDPoint(x0 + d, y0) : CDPoint(xr, y0 + d - side); };
        break;
    }
    case kDiagonal: {
        const double xe = Typed(x + length / 5 * 3, unit), ye = Typed(y + length / 5 * 4, unit);
        c.figs.push_back(LineFigure(CDPoint(x0, y0), CDPoint(xe, ye)));
        c.at = [=](double d) { return CDPoint(x0 + d * 0.6, y0 + d * 0.8); };
        break;
    }
    case kStraightBezier: {
        const double a = x0 + (x1 - x0) / 3, b = x1 - (x1 - x0) / 3;
        c.figs.push_back(Fig(FIG_BEZIER, CDPoint(x0, y0), CDPoint(a, y0), CDPoint(b, y0), CDPoint(x1, y0)));
        c.at = [=](double d) { return CDPoint(x0 + d, y0); };
        break;
    }
    }
    return c;
}

} // namespace

// Bridges by spacing on straight contours from typed edges away from the origin: the count is the exact
// quotient of the typed length by the typed space + bridge (none when (n + 1) bridges do not fit), and the
// first bridge starts (L - n w) / n along the contour. Each step fits exactly, and the length a unit of
// its last typed digit short and long.
TEST(CutDrawOutputBridge, BridgesBySpacingCountTheTypedLengths) {
    struct Case {
        const char* name;
        double unit;
        long x, y, length, space, bridge; // thousandths of the unit
    };
    const Case cases[] = {
        {"0.2 in from 12.37 in, 0.095 + 0.005 in", 25.4, 12370, 3250, 200, 95, 5},
        {"0.6 in, 0.095 + 0.005 in", 25.4, 12370, 3250, 600, 95, 5},
        {"12 in from 0.1 in, 0.45 + 0.05 in", 25.4, 100, 100, 12000, 450, 50},
        {"1.2 in from 7.3 in, 0.3 + 0.1 in", 25.4, 7300, 7300, 1200, 300, 100},
        {"59.92 mm from 1240.45 mm, 5.892 + 0.1 mm", 1, 1240450, 830070, 59920, 5892, 100},
        {"300 mm from 1000.1 mm, 29.9 + 0.1 mm", 1, 1000100, 500300, 300000, 29900, 100},
        {"0.3 mm from 314.198 mm, 0.05 + 0.05 mm", 1, 314198, 319278, 300, 50, 50},
        {"5.08 mm from 314.198 mm, 2.413 + 0.127 mm", 1, 314198, 319278, 5080, 2413, 127},
        {"40 mm from 2001.37 mm, 2 + 8 mm (room for one bridge more just there)", 1, 2001370, 20, 40000,
         2000, 8000},
    };
    const Shape shapes[] = {kLine, kTwoLines, kDownwards, kRectangle, kDiagonal, kStraightBezier};
    const char* shapeNames[] = {"line", "two lines", "downwards", "rectangle", "diagonal", "straight Bezier"};
    for (const Case& c : cases) {
        const long step = c.space + c.bridge;
        for (const long length : {c.length - 1, c.length, c.length + 1}) {
            // Exact fractions on the typed digits.
            long n = length / step;
            if (n < 1 || (n + 1) * c.bridge > length)
                n = 0;
            for (int s = 0; s < 6; s++) {
                // The rectangle and the diagonal take lengths that split into their sides evenly.
                if ((shapes[s] == kRectangle && length % 4 != 0) || (shapes[s] == kDiagonal && length % 5 != 0))
                    continue;
                SCOPED_TRACE(testing::Message() << c.name << ", " << shapeNames[s] << ", length " << length);
                Contour contour = MakeContour(shapes[s], c.x, c.y, length, c.unit);
                const tagGRAVEKNIFESTYLE style =
                    Style(2, (float)Typed(c.space, c.unit), (float)Typed(c.bridge, c.unit), -1);
                const Written w = WriteBridges(contour.figs, style);
                EXPECT_EQ(w.bridges, n);
                if (n > 0 && w.bridges == n) {
                    const double cut = Typed(length - n * c.bridge, c.unit) / (double)n;
                    const CDPoint want = contour.at(cut);
                    EXPECT_NEAR(w.firstBridge.x, want.x, 1e-5);
                    EXPECT_NEAR(w.firstBridge.y, want.y, 1e-5);
                }
            }
        }
    }
}

// Bridges by count: n bridges need room for n + 1 bridge lengths (a cut piece no shorter than a
// bridge); at exactly that length they are made, a unit of the last typed digit shorter the contour is
// cut whole.
TEST(CutDrawOutputBridge, BridgesByCountNeedRoomOnTheTypedLengths) {
    struct Case {
        double unit;
        long x, bridge; // thousandths of the unit
        int count;
    };
    const Case cases[] = {
        {25.4, 12370, 5, 1}, {25.4, 12370, 127, 3}, {25.4, 100, 50, 5}, {1, 314198, 127, 1},
        {1, 1240450, 100, 7}, {1, 2001370, 6300, 2},
    };
    for (const Case& c : cases) {
        for (const Shape shape : {kLine, kDownwards, kStraightBezier}) {
            const long room = (c.count + 1) * c.bridge;
            for (const long length : {room - 1, room, room + 1}) {
                SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", from " << c.x << ", " << c.count
                                                << " x " << c.bridge << ", length " << length << ", shape "
                                                << shape);
                Contour contour = MakeContour(shape, c.x, c.x, length, c.unit);
                tagGRAVEKNIFESTYLE style = Style(1, c.count, (float)Typed(c.bridge, c.unit), -1);
                EXPECT_EQ(WriteBridges(contour.figs, style).bridges, length >= room ? c.count : 0);
            }
        }
    }
}

// Bridges by spacing on a circle away from the origin: the count is the circumference over the typed
// space + bridge, the spacing typed to three decimals just either side of a whole number of steps.
TEST(CutDrawOutputBridge, BridgesBySpacingOnACircle) {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (const double unit : {1.0, 25.4}) {
        for (const long radius : {250L, 12345L}) { // thousandths of the unit
            const long x = 1234560, y = 987650;
            const double cx = Typed(x, unit), cy = Typed(y, unit), r = Typed(radius, unit);
            const long double circumference = 2 * pi * radius; // thousandths
            for (const int want : {3, 7, 12}) {
                // The spacing with 0.01 as the bridge, to the thousandth, that gives `want` steps and just
                // more.
                const long bridge = 10;
                for (const long space : {(long)std::floor(circumference / want) - bridge,
                                         (long)std::ceil(circumference / want) - bridge}) {
                    const long n = (long)std::floor(circumference / (space + bridge));
                    SCOPED_TRACE(testing::Message() << "unit " << unit << ", radius " << radius << ", space "
                                                    << space << ", bridges " << n);
                    const CDPoint start(cx + r, cy), centre(cx, cy);
                    const std::vector<tagFIGURE> figs = {Fig(FIG_ELLIPSE, start, centre, centre, start, 1)};
                    tagGRAVEKNIFESTYLE style =
                        Style(2, (float)Typed(space, unit), (float)Typed(bridge, unit), -1);
                    const Written w = WriteBridges(figs, style);
                    EXPECT_EQ(w.bridges, n);
                    // The first bridge starts (L - n w) / n along the circle, counter-clockwise from the
                    // start.
                    const double angle =
                        (double)((circumference - n * bridge) / n / radius);
                    EXPECT_NEAR(w.firstBridge.x, cx + r * std::cos(angle), 1e-3);
                    EXPECT_NEAR(w.firstBridge.y, cy + r * std::sin(angle), 1e-3);
                }
            }
        }
    }
}

// Bridges of contours drawn at the origin and moved as the move dialog moves them (by its float offsets),
// by spacing and by count, are those of the same contours at the origin: each step fits exactly, the
// length a unit of its last typed digit short and long, at places typed in hundredths of the unit to 1500
// (every 2999th). A straight span's moved ends read as the float and the float plus the length parted by
// the float's error and lost a bridge.
TEST(CutDrawOutputBridge, MovedContoursKeepTheirBridges) {
    struct Case {
        double unit;
        long length, space, bridge; // thousandths of the unit
        int mode;                   // 2 by spacing, 1 by count (space is then the count)
    };
    const Case cases[] = {{25.4, 200, 95, 5, 2},  {1, 59920, 5892, 100, 2}, {1, 300000, 29900, 100, 2},
                          {1, 5080, 2413, 127, 2}, {25.4, 762, 5, 127, 1},  {1, 700, 6, 100, 1}};
    int placed = 0;
    for (const Case& c : cases)
        for (const long length : {c.length - 1, c.length, c.length + 1})
            for (const Shape shape : {kLine, kDownwards, kRectangle, kDiagonal}) {
                if ((shape == kRectangle && length % 4 != 0) || (shape == kDiagonal && length % 5 != 0))
                    continue;
                const Contour atOrigin = MakeContour(shape, 0, 0, length, c.unit);
                const tagGRAVEKNIFESTYLE style =
                    c.mode == 2 ? Style(2, (float)Typed(c.space, c.unit), (float)Typed(c.bridge, c.unit), -1)
                                : Style(1, c.space, (float)Typed(c.bridge, c.unit), -1);
                const int want = WriteBridges(atOrigin.figs, style).bridges;
                if (c.mode == 2 && length == c.length) {
                    EXPECT_EQ(want, c.length / (c.space + c.bridge)) << "the exact step at the origin";
                }
                for (long at = 1; at <= 150000; at += 2999) {
                    const double dx = (double)(float)(Typed(at * 10, c.unit)),
                                 dy = (double)(float)(Typed(at * 5, c.unit));
                    std::vector<tagFIGURE> moved = atOrigin.figs;
                    for (tagFIGURE& f : moved)
                        for (int k = 0; k < 4; k++) {
                            const CDPoint p = f.pt[k];
                            f.pt[k] = CDPoint(p.x + dx, p.y + dy);
                        }
                    ASSERT_EQ(WriteBridges(moved, style).bridges, want)
                        << "length " << length << " shape " << shape << " at " << dx << ", " << dy;
                    ++placed;
                }
            }
    EXPECT_GT(placed, 1000);
}
