// Ring arrays drawn straight into a DC, and their knot marks.
#include "drawoutputtestutil.h"
#include "figtestutil.h"

#include <cmath>
#include <functional>

using namespace drawtest;

namespace {

// Joins the recorded call names with blanks, in order, and marks a failed call with "!", so a
// refused fill reads "PolyPolygon! Polyline Polyline". SelectObject and SetPolyFillMode are left
// out, so the expected strings hold the drawing calls without the state set around them.
std::string DrawNames(const Surface& s) {
    std::string out;
    for (const DcCall& c : s.Calls())
        if (c.name != "SelectObject" && c.name != "SetPolyFillMode")
            out += (out.empty() ? "" : " ") + c.name + (c.failed ? "!" : "");
    return out;
}

// A closed ring of n lines around a circle of radius r about c.
void AddPolygonRing(CRingArray& rings, CDPoint c, double r, int n) {
    CDPointArray pts;
    // The loop runs to n inclusive, so n + 1 points are added and the last falls back on the
    // first, up to the rounding of 6.2831853.
    for (int i = 0; i <= n; ++i)
        pts.Add(CDPoint(c.x + r * std::cos(6.2831853 * i / n), c.y + r * std::sin(6.2831853 * i / n)));
    rings.AddPolygon(pts);
}

TEST(RingDraw, FilledWhenClosedOutlinedAlways) {
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> build;
        const char* fail;
        const char* calls;
    } cases[] = {
        {"one closed ring", [](CRingArray& r) { r.Add(CDRect(1, 1, 9, 5), nullptr); }, nullptr,
         "Polygon Polyline"},
        {"two closed rings",
         [](CRingArray& r) {
             // A second closed ring moves the fill from Polygon to one PolyPolygon for both, while
             // each ring still gets its own Polyline.
             r.Add(CDRect(1, 1, 9, 5), nullptr);
             r.AddEllipse(CDPoint(5, 12), 4, 2, 0);
         },
         nullptr, "PolyPolygon Polyline Polyline"},
        {"fill refused",
         [](CRingArray& r) {
             // Two rings are needed here, since the call made to fail is PolyPolygon. Both
             // outlines must still follow the refused fill.
             r.Add(CDRect(1, 1, 9, 5), nullptr);
             r.Add(CDRect(1, 7, 9, 9), nullptr);
         },
         "PolyPolygon", "PolyPolygon! Polyline Polyline"},
        {"open", [](CRingArray& r) { r.AddLine(CDPoint(1, 1), CDPoint(9, 9)); }, nullptr, "Polyline"},
        {"more than the first buffer",
         [](CRingArray& r) {
             // Ten rings of 401 points each are expected to give ten outlines and no fill call,
             // not even a failed one, which would show as "PolyPolygon!".
             for (int i = 0; i < 10; ++i)
                 AddPolygonRing(r, CDPoint(50, 50), 20 + i * 2, 400);
         },
         nullptr,
         "Polyline Polyline Polyline Polyline Polyline Polyline Polyline Polyline Polyline Polyline"},
        {"nothing to draw", [](CRingArray& r) { r.AddLine(CDPoint(1, 1), CDPoint(1.01, 1)); }, nullptr, ""},
    };
    for (const Case& c : cases) {
        Surface s;
        CRingArray rings;
        c.build(rings);
        // The failure has to be set up before Draw makes the call.
        if (c.fail)
            s.dc.FailCall(c.fail, 1);
        // At factor 10 the ends of the "nothing to draw" line, x = 1 and 1.01, map to trunc(10.5)
        // + 3 and trunc(10.6) + 3, both 13, so no stroke is left.
        rings.Draw(&s.dc, CPoint(3, 4), CDPoint(0, 0), 10, 10);
        EXPECT_EQ(DrawNames(s), c.calls) << c.name;
    }
}

// Points map to trunc(s (p - origin) + 0.5) + offset, each axis with its own factor; a closed ring ends on
// its first point exactly.
TEST(RingDraw, MapsWithItsOwnScalesAndClosesExactly) {
    Surface s;
    CRingArray rings;
    rings.Add(CDRect(1, 1, 9, 5), nullptr);
    // The corner (9, 5) gives x = trunc(2 * 8 + 0.5) + 3 = 19 and y = trunc(0.5 * 6 + 0.5) + 4 =
    // 7. Unequal factors and offsets would expose swapped axes.
    rings.Draw(&s.dc, CPoint(3, 4), CDPoint(1, -1), 2, 0.5);
    const DcCall* poly = nullptr;
    for (const DcCall& c : s.Calls())
        if (c.name == "Polyline")
            poly = &c;
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(Pts(poly->points), "3,5 19,5 19,7 3,7 3,5");

    // A circle whose flattening ends a pixel short of its start still closes on it.
    Surface t;
    CRingArray circle;
    circle.AddEllipse(CDPoint(20, 20), 15, 15, 0.3);
    circle.Draw(&t.dc, CPoint(0, 0), CDPoint(0, 0), 3, 3);
    for (const DcCall& c : t.Calls())
        if (c.name == "Polyline" || c.name == "Polygon") {
            EXPECT_EQ(c.points.front().x, c.points.back().x);
            EXPECT_EQ(c.points.front().y, c.points.back().y);
        }
}

TEST(RingDraw, NoScaleDrawsNothing) {
    Surface s;
    CRingArray rings;
    rings.AddEllipse(CDPoint(5, 5), 4, 2, 0);
    // A zero and a negative factor together must give neither fill nor outline.
    rings.Draw(&s.dc, CPoint(0, 0), CDPoint(0, 0), 0, -1);
    EXPECT_EQ(DrawNames(s), "");
}

// Turns each BitBlt into "x,y@n". The first two arguments are the block's corner, and adding 4,
// half the 8-pixel side, gives its centre; n is the fifth recorded argument.
std::vector<std::string> HandleCentres(const Surface& s) {
    std::vector<std::string> v;
    for (const DcCall& c : s.Calls())
        if (c.name == "BitBlt")
            v.push_back(std::to_string(c.args[0] + 4) + "," + std::to_string(c.args[1] + 4) + "@" +
                        std::to_string(c.args[4]));
    return v;
}

TEST(RingDraw, KnotsOfEveryFigureKind) {
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> build;
        // Compared in drawing order with repeats kept: the ellipse's start (30, 20), at 120,80 on
        // the surface, is listed three times, an odd number, so it stays visible under XOR.
        std::vector<std::string> handles;
        const char* dashed; // strokes drawn with the dashed pen
    } cases[] = {
        {"line",
         [](CRingArray& r) { r.AddLine(CDPoint(5, 5), CDPoint(20, 5)); },
         {"20,20@16", "80,20@16"},
         ""},
        {"bezier",
         [](CRingArray& r) {
             // The dashed strokes join each end to its own control point, start to first and
             // second to end; the two control points are not joined.
             tagFIGURE f = figtest::Bezier(CDPoint(5, 5), CDPoint(5, 20), CDPoint(20, 20), CDPoint(20, 5));
             CFigureArray fa;
             fa.Add(f);
             r.AddNewRing(fa);
         },
         {"20,20@16", "20,80@16", "80,80@16", "80,20@16"},
         "M20,20 L20,80 M80,80 L80,20"},
        {"ellipse",
         [](CRingArray& r) { r.AddEllipse(CDPoint(20, 20), 10, 5, 0); },
         {"120,80@16", "120,80@16", "80,100@16", "40,80@16", "80,60@16", "120,80@16"},
         ""},
        {"quarter arc",
         [](CRingArray& r) {
             CFigureArray fa;
             // The middle handle lies on the arc at 45 degrees: 10 * cos 45 * 4 = 28.28, hence
             // 28,28.
             fa.Add(figtest::Arc(CDPoint(10, 0), CDPoint(0, 10), 1));
             r.AddNewRing(fa);
         },
         {"40,0@16", "28,28@16", "0,40@16"},
         ""},
    };
    for (const Case& c : cases) {
        Surface s;
        FlaggedOutput fo(4.0);
        CRingArray rings;
        c.build(rings);
        // The clip rectangle holds every point of the cases, so no handle is dropped here.
        rings.DrawKnotRing(&s.dc, &fo.out, CDRect(-100, -100, 100, 100));
        EXPECT_EQ(HandleCentres(s), c.handles) << c.name;
        std::string dashed;
        // The pen selected at the time of the call tells the control lines from the figure's own
        // strokes.
        for (const DcCall& k : s.Calls())
            if ((k.name == "MoveTo" || k.name == "LineTo") && k.pen.lopnStyle == PS_DASH)
                dashed += (dashed.empty() ? "" : " ") + std::string(k.name == "MoveTo" ? "M" : "L") +
                          std::to_string(k.args[0]) + "," + std::to_string(k.args[1]);
        EXPECT_EQ(dashed, c.dashed) << c.name;
    }
}

// Handles are XOR blocks: the start of a closed ring gets two and shows none; a handle outside the clip
// rectangle is not drawn.
TEST(RingDraw, KnotHandlesAreXorBlocks) {
    // At 4 pixels a unit the corner (15, 15) falls on (60, 60), well inside the surface, so a
    // missing handle is due to the clip rectangle, which is in figure units.
    Surface s(100, 100);
    FlaggedOutput fo(4.0);
    CRingArray rings;
    rings.Add(CDRect(5, 5, 15, 15), nullptr);
    rings.DrawKnotRing(&s.dc, &fo.out, CDRect(0, 0, 12, 20));
    // Corners (5,5) twice, (15,5) outside, (15,15) outside, (5,15) once.
    EXPECT_EQ(s.dc.GetPixel(20, 20), kWhite);
    EXPECT_EQ(s.dc.GetPixel(20, 60), kBlack);
    EXPECT_EQ(s.dc.GetPixel(60, 20), kWhite);
    // Exactly one 8 by 8 block is left, the one about (20, 60).
    EXPECT_EQ(s.Count(kBlack), 64);
}

} // namespace
