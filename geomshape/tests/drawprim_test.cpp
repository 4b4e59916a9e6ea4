// The direct drawing operations: their recorded calls for representative shapes, handles in XOR, the
// grid and pictures, and one mixed drawing kept as a PNG for a person to look at.
#include "drawoutputtestutil.h"

#include <cmath>
#include <cstdio>
#include <functional>

using namespace drawtest;

namespace {

// A Surface is 200 x 200 by default, so at scale 1 a stroke past 100 would still land on the
// bitmap and be recorded. Where strokes end at 100, the view has cut them.
const CDRect kView(0, 0, 100, 100);

// Strokes of the shapes, at scale 1 with the origin at (0, 0): one document millimetre is one pixel.
TEST(DrawPrim, LineShapes) {
    // Strings are compared whole, so order and direction of the strokes count. Each side is its
    // own MoveTo and LineTo pair, even where it starts at the end of the last one. A side wholly
    // outside the view leaves no pair: the half outside rectangle loses its right side at x = 130
    // and has its top and bottom cut at 100.
    struct Case {
        const char* name;
        std::function<void(CDrawOutput&, CDC*)> draw;
        // The star alternates tips and inner points: tip (60, 50), inner point (50, 55) at radius
        // 5, tip (40, 50), inner point (50, 45). The arrow's shaft is 30 long for a direction of
        // (2, 0), and its two head strokes start 9 behind the tip and 5 to either side.
        const char* strokes;
    } cases[] = {
        {"cross", [](CDrawOutput& o, CDC* dc) { o.DrawCrossLine(dc, kView, CDPoint(50, 50), 5); },
         "M45,45 L55,55 M45,55 L55,45"},
        {"cross cut by the view",
         [](CDrawOutput& o, CDC* dc) { o.DrawCrossLine(dc, kView, CDPoint(0, 50), 5); },
         "M0,50 L5,55 M0,50 L5,45"},
        {"rectangle", [](CDrawOutput& o, CDC* dc) { o.DrawRectangle(dc, kView, CDRect(10, 20, 30, 40)); },
         "M10,20 L10,40 M10,40 L30,40 M30,40 L30,20 M30,20 L10,20"},
        {"rectangle half outside",
         [](CDrawOutput& o, CDC* dc) { o.DrawRectangle(dc, kView, CDRect(90, 20, 130, 40)); },
         "M90,20 L90,40 M90,40 L100,40 M100,20 L90,20"},
        {"slant rectangle, no slant",
         [](CDrawOutput& o, CDC* dc) { o.DrawSlantRectangle(dc, kView, CDRect(10, 20, 30, 40), 0); },
         "M10,20 L30,20 M30,20 L30,40 M30,40 L10,40 M10,40 L10,20"},
        {"square as regular polygon",
         [](CDrawOutput& o, CDC* dc) { o.DrawRegPolygon(dc, kView, CDPoint(50, 50), CDPoint(60, 50), 4); },
         "M60,50 L50,60 M50,60 L40,50 M40,50 L50,40 M50,40 L60,50"},
        {"regular polygon of one corner",
         [](CDrawOutput& o, CDC* dc) { o.DrawRegPolygon(dc, kView, CDPoint(50, 50), CDPoint(60, 50), 1); },
         "M60,50 L60,50"},
        {"star of two points",
         [](CDrawOutput& o, CDC* dc) { o.DrawStar(dc, kView, CDPoint(50, 50), CDPoint(60, 50), 2, 5); },
         "M60,50 L50,55 M50,55 L40,50 M40,50 L50,45 M50,45 L60,50"},
        {"star without points",
         [](CDrawOutput& o, CDC* dc) { o.DrawStar(dc, kView, CDPoint(50, 50), CDPoint(60, 50), 0, 5); }, ""},
        {"polygon closes",
         [](CDrawOutput& o, CDC* dc) {
             // Three points give three strokes, the last one leading back to the first point.
             CDPointArray p;
             p.Add(CDPoint(10, 10));
             p.Add(CDPoint(20, 10));
             p.Add(CDPoint(20, 20));
             o.DrawPolylon(dc, kView, p);
         },
         "M10,10 L20,10 M20,10 L20,20 M20,20 L10,10"},
        {"polyline of one point",
         [](CDrawOutput& o, CDC* dc) {
             // One point makes no stroke in either DrawPolyline overload, and an empty list none
             // in DrawPolylon.
             CDPointArray p;
             p.Add(CDPoint(10, 10));
             o.DrawPolyline(dc, kView, p);
             o.DrawPolyline(dc, p);
             p.RemoveAll();
             o.DrawPolylon(dc, kView, p);
         },
         ""},
        {"arrow along x",
         [](CDrawOutput& o, CDC* dc) { o.DrawArrow(dc, kView, CDPoint(50, 50), CDPoint(2, 0)); },
         "M20,50 L50,50 M41,45 L50,50 M41,55 L50,50"},
        {"arrow without direction",
         [](CDrawOutput& o, CDC* dc) { o.DrawArrow(dc, kView, CDPoint(50, 50), CDPoint(0, 0)); },
         "M50,50 L50,50 M50,50 L50,50 M50,50 L50,50"},
        {"line figure",
         [](CDrawOutput& o, CDC* dc) {
             tagFIGURE f{};
             f.type = FIG_LINE;
             // A line figure has its ends in pt[0] and pt[3]; the inner two points stay unused.
             f.pt[0] = CDPoint(5, 5);
             f.pt[3] = CDPoint(150, 5);
             o.DrawFigure(dc, kView, f);
         },
         "M5,5 L100,5"},
    };
    for (const Case& c : cases) {
        // A new surface for each case keeps the recorded calls of the cases apart.
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out);
        c.draw(out, &s.dc);
        EXPECT_EQ(Strokes(s.Calls()), c.strokes) << c.name;
    }
}

// Every point of the drawn curves lies in the view; curves wholly outside draw nothing, curves wholly
// inside are one Polyline from their start.
TEST(DrawPrim, CurvesAreCutToTheView) {
    struct Case {
        const char* name;
        std::function<void(CDrawOutput&, CDC*)> draw;
        // A range, because a curve cut by the view may come out in one piece or two.
        int minPolylines, maxPolylines;
    } cases[] = {
        {"ellipse inside",
         [](CDrawOutput& o, CDC* dc) { o.DrawEllipse(dc, kView, CDPoint(50, 50), 30, 20, 0.5); }, 1, 1},
        {"ellipse across a corner",
         [](CDrawOutput& o, CDC* dc) { o.DrawEllipse(dc, kView, CDPoint(0, 0), 30, 20, 0.5); }, 1, 2},
        {"ellipse outside",
         [](CDrawOutput& o, CDC* dc) { o.DrawEllipse(dc, kView, CDPoint(300, 50), 30, 20, 0); }, 0, 0},
        {"arc inside",
         [](CDrawOutput& o, CDC* dc) {
             o.DrawEllipseArc(dc, kView, CDPoint(50, 50), 20, 20, 0, CDPoint(70, 50), CDPoint(30, 50));
         },
         1, 1},
        {"arc leaving the view",
         [](CDrawOutput& o, CDC* dc) {
             // Both ends lie in the view, but the circle reaches x = 110, ten past its edge.
             o.DrawEllipseArc(dc, kView, CDPoint(90, 50), 20, 20, 0, CDPoint(90, 30), CDPoint(90, 70));
         },
         1, 2},
        {"arc of no radius",
         [](CDrawOutput& o, CDC* dc) {
             o.DrawEllipseArc(dc, kView, CDPoint(50, 50), 0.000001, 20, 0, CDPoint(70, 50), CDPoint(30, 50));
         },
         0, 0},
        {"arc ending at its centre",
         [](CDrawOutput& o, CDC* dc) {
             // An end point this close to the centre gives no usable direction, so nothing is
             // drawn.
             o.DrawEllipseArc(dc, kView, CDPoint(50, 50), 20, 20, 0, CDPoint(70, 50), CDPoint(50, 50.000001));
         },
         0, 0},
        {"bezier inside",
         [](CDrawOutput& o, CDC* dc) {
             // A Bezier curve stays within the hull of its control points, so this one cannot
             // leave the view.
             CDPointArray p;
             for (CDPoint q : {CDPoint(10, 10), CDPoint(10, 90), CDPoint(90, 90), CDPoint(90, 10)})
                 p.Add(q);
             o.DrawBezier(dc, kView, p);
         },
         1, 1},
        {"bezier crossing the view twice",
         [](CDrawOutput& o, CDC* dc) {
             // At its middle the curve reaches y = (50 + 3 * 190 + 3 * 190 + 50) / 8 = 155, so it
             // leaves the view at 100 and comes back: two pieces.
             CDPointArray p;
             for (CDPoint q : {CDPoint(10, 50), CDPoint(10, 190), CDPoint(90, 190), CDPoint(90, 50)})
                 p.Add(q);
             o.DrawBezier(dc, kView, p);
         },
         2, 2},
        {"round rectangle",
         [](CDrawOutput& o, CDC* dc) { o.DrawRoundRectangle(dc, kView, CDRect(10, 10, 60, 40), 0, 5, 0); }, 4,
         4},
        {"rectangle with cut corners",
         [](CDrawOutput& o, CDC* dc) { o.DrawRoundRectangle(dc, kView, CDRect(10, 10, 60, 40), 0, 5, 2); }, 0,
         0},
    };
    for (const Case& c : cases) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out);
        c.draw(out, &s.dc);
        int polylines = 0;
        for (const DcCall& k : s.Calls()) {
            if (k.name != "Polyline")
                continue;
            ++polylines;
            EXPECT_GE(k.points.size(), 2u) << c.name;
            for (const POINT& p : k.points) {
                // The edges at 0 and 100 count as inside.
                EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100)
                    << c.name << " " << p.x << "," << p.y;
            }
        }
        EXPECT_GE(polylines, c.minPolylines) << c.name;
        EXPECT_LE(polylines, c.maxPolylines) << c.name;
    }
    // The corners of a round rectangle are arcs; of a cut one, lines (eight strokes).
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out);
    out.DrawRoundRectangle(&s.dc, kView, CDRect(10, 10, 60, 40), 0, 5, 2);
    // Four sides and four corner cuts make the eight.
    int lines = 0;
    for (const DcCall& k : s.Calls())
        lines += k.name == "LineTo";
    EXPECT_EQ(lines, 8);
}

TEST(DrawPrim, FrameAndFilledRectangle) {
    Surface s;
    CDrawOutput out;
    SetUnitMapping(out, 2.0);
    out.DrawFrame(&s.dc, kView, CDRect(10, 10, 20, 20));
    for (const DcCall& c : s.Calls())
        if (c.name == "LineTo") {
            EXPECT_EQ(c.pen.lopnStyle, (UINT)PS_SOLID);
            EXPECT_EQ(c.pen.lopnColor, kBlack);
        }
    out.SetYAxisDrct(0);
    out.SetWndHeight(150);
    // The empty first rectangle does not stop the fill. At scale 2 with y up from 150, x 10 to 20
    // becomes 20 to 40, and y 10 and 30 become 130 and 90, which are stored with the smaller value
    // on top.
    out.FillRectangle(&s.dc, CDRect(), CDRect(10, 10, 20, 30));
    const DcCall& r = s.Calls().back();
    EXPECT_EQ(r.name, "Rectangle");
    EXPECT_EQ(r.args, (std::vector<long>{20, 90, 40, 130}));
}

// Each handle as "centre x,centre y@source x". The 4 added is half of an 8 x 8 cell, so a block
// copied to (32, 32) from x = 8 in the flag bitmap reads "36,36@8".
std::vector<std::string> Handles(const Surface& s) {
    std::vector<std::string> v;
    for (const DcCall& c : s.Calls())
        if (c.name == "BitBlt")
            v.push_back(std::to_string(c.args[0] + 4) + "," + std::to_string(c.args[1] + 4) + "@" +
                        std::to_string(c.args[4]));
    return v;
}

// A frame of (20, 20)-(60, 40) at scale 2 stands 2 mm (4 pixels) off it.
TEST(DrawPrim, SelectionFrames) {
    // The cell tells the state: x = 0 for a plain frame, marked or not, 8 for a marked one and 16
    // for a normal one. Marking adds a cross of two strokes, which takes the given colour only if
    // the frame is not plain.
    struct Case {
        const char* name;
        int marked, plain;
        const char* cell;
        bool colourPen;
        int crossStrokes;
    } cases[] = {
        {"plain", 0, 1, "@0", false, 0},
        {"plain marked", 1, 1, "@0", false, 2},
        {"marked", 1, 0, "@8", true, 2},
        {"normal", 0, 0, "@16", false, 0},
    };
    const COLORREF red = RGB(255, 0, 0);
    for (const Case& c : cases) {
        Surface s;
        FlaggedOutput fo(2.0);
        fo.out.DrawSlctRect(&s.dc, CDRect(0, 0, 100, 100), CDRect(20, 20, 60, 40), red, c.marked, c.plain);
        std::vector<std::string> want;
        // Clockwise from the top left: x is 40 - 4, the middle 80 and 120 + 4; y is 40 - 4, 60 and
        // 80 + 4.
        for (const char* p : {"36,36", "80,36", "124,36", "124,60", "124,84", "80,84", "36,84", "36,60"})
            want.push_back(std::string(p) + c.cell);
        EXPECT_EQ(Handles(s), want) << c.name;
        int strokes = 0;
        for (const DcCall& k : s.Calls())
            if (k.name == "LineTo") {
                ++strokes;
                EXPECT_EQ(k.pen.lopnColor == red, c.colourPen) << c.name;
            }
        EXPECT_EQ(strokes, c.crossStrokes) << c.name;
        // The call must put back the pen it found, here the stock pen a new DC starts with.
        EXPECT_EQ(s.dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN)) << c.name;
    }
}

TEST(DrawPrim, MovingFrameLeavesOutTheFixedHandles) {
    // Handles are drawn in XOR, so one drawn over a handle of the fixed frame would erase it. In
    // the second case the moving frame's columns stand at 80, 124 and 168 pixels and the fixed
    // ones at 36, 80 and 124, with equal rows, so just the three handles at 168 remain.
    struct Case {
        const char* name;
        CDRect moving;
        size_t handles;
    } cases[] = {
        {"not moved", CDRect(20, 20, 60, 40), 0},
        {"moved right onto the middle", CDRect(42, 20, 82, 40), 3}, // only the right column is new
        {"moved away", CDRect(20, 50, 60, 70), 8},
    };
    for (const Case& c : cases) {
        Surface s;
        FlaggedOutput fo(2.0);
        fo.out.DrawMoveSlctRect(&s.dc, CDRect(0, 0, 100, 100), c.moving, CDRect(20, 20, 60, 40), 0, 1);
        const std::vector<std::string> got = Handles(s);
        EXPECT_EQ(got.size(), c.handles) << c.name;
        // These come from the cell at x = 8, the one DrawSlctRect takes for a marked frame.
        for (const std::string& h : got)
            EXPECT_NE(h.find("@8"), std::string::npos) << c.name;
    }
}

// A handle drawn twice vanishes; one outside the clip rectangle is not drawn.
TEST(DrawPrim, HandlesAreXorBlocks) {
    Surface s(60, 60);
    FlaggedOutput fo(1.0);
    fo.out.DrawHandle(&s.dc, kView, CDPoint(20, 20), 16);
    // 8 x 8 pixels, from 16 up to and including 23 on both axes, so (24, 24) is the first one
    // beyond the block.
    EXPECT_EQ(s.Count(kBlack), 64);
    EXPECT_EQ(s.dc.GetPixel(16, 16), kBlack);
    EXPECT_EQ(s.dc.GetPixel(24, 24), kWhite);
    fo.out.DrawHandle(&s.dc, kView, CDPoint(20, 20), 16);
    EXPECT_EQ(s.Count(kBlack), 0);
    fo.out.DrawHandle(&s.dc, CDRect(30, 30, 50, 50), CDPoint(20, 20), 16);
    EXPECT_EQ(s.Count(kBlack), 0);
    // Counting the copies shows that the third handle was skipped, not merely invisible.
    EXPECT_EQ(Handles(s).size(), 2u);
}

TEST(DrawPrim, BackGrid) {
    // ySpace parts the horizontal lines, xSpace the vertical ones. Rows from 0 to 50 every 10 make
    // six; a column at 45 would fit the area but lies past the view's edge at 40. Spacings of 1
    // and 2 pixels suppress their own direction and leave the other, and a white grid is drawn in
    // black.
    struct Case {
        const char* name;
        double ySpace, xSpace;
        COLORREF colour;
        int horizontal, vertical;
        COLORREF pen;
    } cases[] = {
        {"both ways", 10, 20, RGB(0, 0, 255), 6, 2, RGB(0, 0, 255)},
        {"white becomes black", 10, 20, RGB(255, 255, 255), 6, 2, RGB(0, 0, 0)},
        {"rows two pixels apart", 2, 20, RGB(0, 0, 255), 0, 2, RGB(0, 0, 255)},
        {"columns too close", 10, 1, RGB(0, 0, 255), 6, 0, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        Surface s;
        CDrawOutput out;
        SetUnitMapping(out, 0.5); // the spacing test does not take the scale into account
        tagBACKGRID grid{};
        grid.dYSpace = c.ySpace;
        grid.dXSpace = c.xSpace;
        grid.dXOrigin = 5;
        grid.dYOrigin = 0;
        // Area 0..50 x 0..50 seen through a view that cuts it at x = 40: rows 0, 10 ... 50; columns 5, 25.
        out.DrawBackGrid(&s.dc, CDRect(0, 0, 40, 300), CDRect(0, 0, 50, 50), grid, c.colour);
        int horizontal = 0, vertical = 0;
        const std::vector<DcCall>& calls = s.Calls();
        // Starts at 1 because each LineTo is compared with the call before it: an equal y means a
        // horizontal line.
        for (size_t i = 1; i < calls.size(); ++i)
            if (calls[i].name == "LineTo") {
                EXPECT_EQ(calls[i].pen.lopnColor, c.pen) << c.name;
                (calls[i].args[1] == calls[i - 1].args[1] ? horizontal : vertical)++;
            }
        EXPECT_EQ(horizontal, c.horizontal) << c.name;
        EXPECT_EQ(vertical, c.vertical) << c.name;
    }
}

// A packed 8-bit DIB of 2 x 2 pixels in a moveable block: top row red, blue; bottom row green, white.
HGLOBAL TwoByTwoDib() {
    // DIB rows are padded to four bytes, so two pixels of one byte each still take 4. In all 40 +
    // 16 + 8 = 64 bytes.
    const DWORD bytes = sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD) + 2 * 4;
    // GHND also zeroes the block, which leaves the header fields not set below at 0, among them
    // biCompression, where 0 means uncompressed.
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    BITMAPINFOHEADER* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = 2;
    hdr->biHeight = 2; // bottom-up
    hdr->biPlanes = 1;
    hdr->biBitCount = 8;
    // With 0 here an 8-bit DIB is taken to have 256 colours, and the pixels would be looked for
    // far behind the four entries.
    hdr->biClrUsed = 4;
    RGBQUAD* colours = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
    // RGBQUAD holds blue, green, red, in that order.
    colours[0] = RGBQUAD{0, 0, 255, 0};     // red
    colours[1] = RGBQUAD{255, 0, 0, 0};     // blue
    colours[2] = RGBQUAD{0, 255, 0, 0};     // green
    colours[3] = RGBQUAD{255, 255, 255, 0}; // white
    BYTE* bits = p + sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD);
    bits[0] = 2, bits[1] = 3; // bottom row first
    bits[4] = 0, bits[5] = 1;
    GlobalUnlock(h);
    // The caller owns the block and frees it with GlobalFree.
    return h;
}

TEST(DrawPrim, ImageStretchedIntoItsRectangle) {
    Surface s(60, 60);
    CDrawOutput out;
    SetUnitMapping(out, 2.0);
    HGLOBAL dib = TwoByTwoDib();
    out.DrawImage(&s.dc, CDRect(5, 5, 25, 25), dib);
    // Points into the surface's own list of calls, so it must not outlive the surface.
    const DcCall* call = nullptr;
    for (const DcCall& c : s.Calls())
        if (c.name == "StretchDIBits")
            call = &c;
    ASSERT_NE(call, nullptr);
    // Target x, y, width, height, then the source rectangle and the raster operation. 5 to 25 mm
    // at scale 2 is 10 to 50 pixels, so each DIB pixel covers 20 x 20 and the probes at 15 and 45
    // fall in different quarters.
    EXPECT_EQ(call->args, (std::vector<long>{10, 10, 40, 40, 0, 0, 2, 2, (long)SRCCOPY}));
    EXPECT_EQ(s.dc.GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(s.dc.GetPixel(45, 15), RGB(0, 0, 255));
    EXPECT_EQ(s.dc.GetPixel(15, 45), RGB(0, 255, 0));
    EXPECT_EQ(s.dc.GetPixel(45, 45), kWhite);
    EXPECT_EQ(s.dc.GetPixel(5, 5), kWhite);
    GlobalFree(dib);

    Surface t(60, 60);
    out.DrawImage(&t.dc, CDRect(5, 5, 25, 25), nullptr);
    EXPECT_TRUE(t.Calls().empty());
}

// A drawing of most primitives, kept as a PNG in the test's temporary folder for a person to look at.
// Rings on the view's edge are drawn from a cut copy; a cut after a larger one (of a few figures, and
// of more than the drawing keeps between cuts) holds only its own pieces: the same pixels as the small
// ring set's cut drawn on its own.
TEST(DrawPrim, CutAfterALargerCut) {
    // Each call makes its own CDrawOutput, so anything carried from one cut to the next would have
    // to live outside it. DrawOut runs while the pen is still selected, and the pen is taken out
    // of the DC before its destructor runs.
    auto paint = [](Surface& s, const std::function<void(CDrawOutput&)>& draw) {
        CDrawOutput out;
        SetUnitMapping(out);
        CPen pen(PS_SOLID, 1, kBlack);
        CPen* old = s.dc.SelectObject(&pen);
        draw(out);
        out.DrawOut(&s.dc);
        s.dc.SelectObject(old);
    };
    CRingArray small;
    // Reaches from x = -10 to 10, so the view's left edge halves it and a cut is needed.
    small.AddEllipse(CDPoint(0, 50), 10, 6, 0);
    Surface alone(100, 100);
    paint(alone, [&](CDrawOutput& o) {
        CRingArray cut;
        // A failed ASSERT leaves just this lambda; the surface then stays blank and the count
        // check after paint ends the test.
        ASSERT_TRUE(GetCutRing(cut, kView, small, 0));
        o.DrawQuickRing(&alone.dc, cut);
    });
    ASSERT_GT(alone.Count(kBlack), 0);
    for (int rects : {40, 400}) {
        CRingArray large;
        // Left edges run from 80 to 119 and right edges from 140 to 179, so no rectangle lies
        // wholly in the view.
        for (int i = 0; i < rects; ++i)
            large.Add(CDRect(80 + i % 40, 5 + i % 45, 140 + i % 40, 9 + i % 45), nullptr);
        Surface first(100, 100), second(100, 100);
        paint(first, [&](CDrawOutput& o) { o.DrawRing(&first.dc, kView, large); });
        paint(second, [&](CDrawOutput& o) { o.DrawRing(&second.dc, kView, small); });
        EXPECT_GT(first.Count(kBlack), 0) << rects;
        // The ellipse ends at x = 10 and the rectangles begin at 80, so pieces left from the large
        // cut would show up as extra pixels. ASSERT stops at the first difference instead of
        // reporting thousands.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(second.dc.GetPixel(x, y), alone.dc.GetPixel(x, y))
                    << rects << ": " << x << "," << y;
    }
}

TEST(DrawPrim, MixedDrawingPicture) {
    Surface s(400, 300);
    FlaggedOutput fo(2.0);
    CDrawOutput& out = fo.out;
    // 400 x 300 pixels at scale 2.
    const CDRect view(0, 0, 200, 150);
    tagBACKGRID grid{};
    grid.dXSpace = grid.dYSpace = 10;
    out.DrawBackGrid(&s.dc, view, view, grid, RGB(210, 210, 210));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 160));
    CPen* old = s.dc.SelectObject(&pen);
    out.DrawEllipse(&s.dc, view, CDPoint(40, 40), 30, 15, 0.4);
    out.DrawRoundRectangle(&s.dc, view, CDRect(90, 15, 150, 55), 0.2, 8, 0);
    out.DrawStar(&s.dc, view, CDPoint(175, 40), CDPoint(175, 15), 5, 10);
    out.DrawRegPolygon(&s.dc, view, CDPoint(40, 110), CDPoint(40, 85), 6);
    CDPointArray bez;
    for (CDPoint q : {CDPoint(80, 140), CDPoint(90, 70), CDPoint(130, 160), CDPoint(140, 90)})
        bez.Add(q);
    out.DrawBezier(&s.dc, view, bez);
    out.DrawArrow(&s.dc, view, CDPoint(190, 120), CDPoint(1, 1));
    out.DrawCrossLine(&s.dc, view, CDPoint(160, 130), 5);
    CRingArray rings;
    rings.AddEllipse(CDPoint(110, 110), 15, 15, 0);
    // The corners lie 14.1 from the centre, inside the circle of radius 15, so the two rings do
    // not cross.
    rings.Add(CDRect(100, 100, 120, 120), nullptr);
    CBrush fill(RGB(255, 220, 150));
    CBrush* oldBrush = s.dc.SelectObject(&fill);
    out.SetFillOut(1);
    out.DrawRing(&s.dc, view, rings);
    // Must come before the brush and the pen are taken out of the DC, since the buffered rings are
    // painted with what is selected now.
    out.DrawOut(&s.dc);
    s.dc.SelectObject(oldBrush);
    s.dc.SelectObject(old);
    out.DrawSlctRect(&s.dc, view, CDRect(90, 15, 150, 55), RGB(255, 0, 0), 1, 0);
    HGLOBAL dib = TwoByTwoDib();
    out.DrawImage(&s.dc, CDRect(5, 135, 25, 148), dib);
    GlobalFree(dib);
    const std::string path = ::testing::TempDir() + "geomshape_mixed_drawing.png";
    EXPECT_TRUE(SaveDCPng(s.dc, path.c_str()));
    std::printf("mixed drawing: %s\n", path.c_str());
    // A coarse check that the picture is neither blank nor fully covered; the details are left to
    // the eye.
    EXPECT_GT(s.Count(kWhite), 0);
    EXPECT_LT(s.Count(kWhite), 400 * 300);
}

} // namespace
