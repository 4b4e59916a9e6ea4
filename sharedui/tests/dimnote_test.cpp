// The dimension-note and corner-shape helpers, through the calls a recording DC received (exact points,
// pens and the arc direction) and one picture of all five for a person to look at.
#include "dimnote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An off-screen white 32-bit bitmap with a known pen and brush selected, so a test can check the
// calls a helper made, the pixels it left and the tools it put back. A test makes a canvas, starts
// recording, calls one helper and compares the text from Calls with a full expected list.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    Canvas(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        // Painted before a test starts recording, so the background never shows up in the expected
        // calls.
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        brush.CreateSolidBrush(RGB(200, 200, 200));
        oldPen = dc.SelectObject(&pen);
        oldBrush = dc.SelectObject(&brush);
    }
    // The body runs before the members are destroyed, so the pen, brush and bitmap are out of the
    // DC by the time their own destructors delete them.
    ~Canvas() {
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        dc.SelectObject(old);
    }
    // The drawing calls received, as "Name a b c ..." with the pen colour and width when asked for.
    std::vector<std::string> Calls(bool withPen = false) const {
        std::vector<std::string> out;
        for (const DcCall& c : dc.GetRecordedCalls()) {
            // Selections are left out, so an expected list holds drawing only and does not depend
            // on how often a helper switches tools; the pen in force is stored with each call
            // instead.
            if (c.name == "SelectObject")
                continue;
            std::ostringstream s;
            s << c.name;
            for (long a : c.args)
                s << ' ' << a;
            for (const POINT& p : c.points)
                s << " (" << p.x << ',' << p.y << ')';
            // A COLORREF holds blue in its high byte, so in hex pure blue prints as ff0000 and
            // pure green as ff00. The switch back to decimal keeps the width and style readable.
            if (withPen)
                s << " pen " << std::hex << c.pen.lopnColor << std::dec << '/' << c.pen.lopnWidth.x << '/'
                  << c.pen.lopnStyle;
            out.push_back(s.str());
        }
        return out;
    }
    // Compares object addresses, so a helper must select the caller's own pen and brush again;
    // tools that merely look the same would fail.
    bool PenAndBrushAsBefore() const { return dc.GetCurrentPen() == &pen && dc.GetCurrentBrush() == &brush; }
};

using Lines = std::vector<std::string>;

TEST(DimensionNotes, PointNoteDrawsACrossAndABracket) {
    Canvas canvas(100, 60);
    canvas.dc.StartRecording(FALSE);
    CPoint p(20, 30), t1(60, 10), t2(60, 40);
    DrawPointNote(&canvas.dc, p, t1, t2);
    // The cross reaches 3 pixels each way from (20, 30). The bracket stands at x = 50, 10 left of
    // the text points, and the leader meets it halfway between y = 10 and y = 40, at 25. From y =
    // 30 that is 5 pixels of slope, so the bend is at (25, 25).
    EXPECT_EQ(
        canvas.Calls(true),
        (Lines{"MoveTo 17 30 pen 0/1/0", "LineTo 23 30 pen 0/1/0", "MoveTo 20 27 pen 0/1/0",
               "LineTo 20 33 pen 0/1/0", "MoveTo 20 30 pen ff0000/1/0", "LineTo 25 25 pen ff0000/1/0",
               "LineTo 50 25 pen ff0000/1/0", "MoveTo 50 10 pen ff0000/1/0", "LineTo 60 10 pen ff0000/1/0",
               "MoveTo 50 40 pen ff0000/1/0", "LineTo 60 40 pen ff0000/1/0", "MoveTo 50 10 pen ff0000/1/0",
               "LineTo 50 40 pen ff0000/1/0"}));
    EXPECT_TRUE(canvas.PenAndBrushAsBefore());
}

// The slanted part uses up the shorter of the two distances and the straight part covers the rest:
// towards (10, 30) it bends at (10, 10). With equal distances, as for (20, -20), the bend is the
// end point itself, and the last line has no length.
TEST(DimensionNotes, LeadersRunAtFortyFiveDegreesThenStraight) {
    struct Case {
        CPoint to;
        const char* bend;
    } const cases[] = {
        {{10, 30}, "LineTo 10 10"},   {{30, 10}, "LineTo 10 10"},   {{-10, -30}, "LineTo -10 -10"},
        {{-30, 10}, "LineTo -10 10"}, {{20, -20}, "LineTo 20 -20"}, {{0, 0}, "LineTo 0 0"},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 10);
        CPoint a(-10, 0), b(10, 0), t = c.to; // the dot, and the leader's start, at (0, 0)
        canvas.dc.StartRecording(FALSE);
        DrawDistNote(&canvas.dc, a, b, t);
        const Lines calls = canvas.Calls();
        // Stops the test before the iterator arithmetic below could step back past the start of a
        // shorter list.
        ASSERT_GE(calls.size(), 3u);
        // The leader is drawn last, so it is the final three calls, after the line, barbs and dot.
        const Lines leader(calls.end() - 3, calls.end());
        EXPECT_EQ(leader, (Lines{"MoveTo 0 0", c.bend,
                                 "LineTo " + std::to_string(c.to.x) + ' ' + std::to_string(c.to.y)}))
            << c.to.x << ',' << c.to.y;
    }
}

TEST(DimensionNotes, DistanceNoteHasArrowheadsADotAndALeader) {
    // The barbs turn by the system's 30-degree constant, a little under pi / 6, so the ones below the line
    // end just short of 4 pixels from it and are cut to 3.
    Canvas canvas(100, 100);
    canvas.dc.StartRecording(FALSE);
    CPoint a(10, 50), b(90, 50), t(60, 90);
    DrawDistNote(&canvas.dc, a, b, t);
    // Each barb is 8 pixels long: 8 * cos 30 is about 6.93, so its x is 16.93 cut to 16 on the
    // left and 83.07 cut to 83 on the right. The dot has radius 4 around the midpoint (50, 50),
    // and the leader slopes 10 pixels to (60, 60) before dropping to y = 90.
    EXPECT_EQ(canvas.Calls(),
              (Lines{"MoveTo 10 50", "LineTo 90 50", "MoveTo 10 50", "LineTo 16 46", "MoveTo 10 50",
                     "LineTo 16 53", "MoveTo 90 50", "LineTo 83 53", "MoveTo 90 50", "LineTo 83 46",
                     "Ellipse 46 46 54 54", "MoveTo 50 50", "LineTo 60 60", "LineTo 60 90"}));
    const auto& calls = canvas.dc.GetRecordedCalls();
    for (const DcCall& c : calls) {
        // One barb, found by its end point, stands for the arrowheads' colour; the dot is checked
        // for both its outline and its fill.
        if (c.name == "LineTo" && c.args == std::vector<long>{16, 46}) {
            EXPECT_EQ(c.pen.lopnColor, NOTE_RED);
        }
        if (c.name == "Ellipse") {
            EXPECT_EQ(c.pen.lopnColor, NOTE_BLACK);
            EXPECT_EQ(c.brush.lbColor, NOTE_BLACK);
            EXPECT_EQ(c.brush.lbStyle, (UINT)BS_SOLID);
        }
    }
    EXPECT_TRUE(canvas.PenAndBrushAsBefore());

    // The same point twice: the barbs have no length.
    Canvas same(40, 40);
    same.dc.StartRecording(FALSE);
    CPoint p(20, 20), q(20, 20), t2(30, 35);
    DrawDistNote(&same.dc, p, q, t2);
    const Lines calls2 = same.Calls();
    // The first ten calls are the line and its four barbs, a MoveTo and a LineTo for each. A line
    // without length has no direction, so all of them must stay on (20, 20).
    EXPECT_EQ(Lines(calls2.begin(), calls2.begin() + 10),
              (Lines{"MoveTo 20 20", "LineTo 20 20", "MoveTo 20 20", "LineTo 20 20", "MoveTo 20 20",
                     "LineTo 20 20", "MoveTo 20 20", "LineTo 20 20", "MoveTo 20 20", "LineTo 20 20"}));
}

TEST(DimensionNotes, AngleNoteDrawsArmsThreeArcWidthsAndALeader) {
    Canvas canvas(120, 100);
    canvas.dc.StartRecording(FALSE);
    CPoint c(50, 50), t(100, 10);
    DrawAngleNote(&canvas.dc, c, 0.0, M_PI / 2, 30.0, t);
    // Angles are in radians and grow upwards on the screen. The sweep is split in thirds, drawn 1,
    // 2 and 3 pixels wide: at 30 degrees the arc point is (75.98, 35), cut to (75, 35), and at 60
    // degrees (65, 24.02), cut to (65, 24). The leader starts on the arc at 45 degrees, (71, 28),
    // and slopes 18 pixels up to y = 10. Only the first arm is dashed.
    EXPECT_EQ(canvas.Calls(true),
              (Lines{"MoveTo 50 50 pen ff00/1/1", "LineTo 100 50 pen ff00/1/1", "MoveTo 50 50 pen ff00/1/0",
                     "LineTo 50 0 pen ff00/1/0", "Arc 20 20 80 80 80 50 75 35 pen ff00/1/0",
                     "Arc 20 20 80 80 75 35 65 24 pen ff00/2/0", "Arc 20 20 80 80 65 24 50 20 pen ff00/3/0",
                     "MoveTo 71 28 pen ff0000/1/0", "LineTo 89 10 pen ff0000/1/0",
                     "LineTo 100 10 pen ff0000/1/0"}));
    EXPECT_TRUE(canvas.PenAndBrushAsBefore());
}

TEST(DimensionNotes, CornerShapesNotchOrCutEachCorner) {
    Canvas canvas(80, 60);
    // TRUE here, unlike the tests that compare calls alone, because the pixels are read back
    // below.
    canvas.dc.StartRecording(TRUE);
    CRect r(10, 10, 70, 50);
    DrawReverseRdRect(&canvas.dc, r, 8);
    // Each arc's circle is centred on a corner: with radius 8 around (70, 10) its box is 62 2 78
    // 18. ArcTo moves the current position to its end, so the next LineTo carries on from there.
    EXPECT_EQ(canvas.Calls(),
              (Lines{"MoveTo 18 10", "LineTo 62 10", "ArcTo 62 2 78 18 62 10 70 18", "LineTo 70 42",
                     "ArcTo 62 42 78 58 70 42 62 50", "LineTo 18 50", "ArcTo 2 42 18 58 18 50 10 42",
                     "LineTo 10 18", "ArcTo 2 2 18 18 10 18 18 10"}));
    // Counter-clockwise by default: each quarter circle bends into the rectangle, the corner stays empty.
    auto inked = [&](int x, int y) {
        // Looks at the 3 by 3 block around the point, as rounding can put the curve a pixel to
        // either side.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.dc.GetPixel(x + dx, y + dy) == RGB(0, 0, 0))
                    return true;
        return false;
    };
    // (64, 16) and (16, 44) are about 8.5 pixels from their corners, next to the radius of 8. Of
    // the two blank points, (74, 6) is outside the rectangle and (68, 12) inside the notch.
    EXPECT_TRUE(inked(64, 16));
    EXPECT_TRUE(inked(16, 44));
    EXPECT_FALSE(inked(74, 6));
    EXPECT_FALSE(inked(68, 12));
    EXPECT_EQ(canvas.dc.GetArcDirection(), AD_COUNTERCLOCKWISE);

    Canvas chamfer(80, 60);
    chamfer.dc.StartRecording(FALSE);
    DrawChamferRect(&chamfer.dc, r, 5);
    // Eight corners need nine points, as Polyline does not close a figure: the first point is
    // repeated at the end.
    EXPECT_EQ(chamfer.Calls(),
              (Lines{"Polyline 9 (15,10) (65,10) (70,15) (70,45) (65,50) (15,50) (10,45) (10,15) "
                     "(15,10)"}));
}

// All five notes in one picture, kept in the test's temporary folder for a person to look at.
TEST(DimensionNotes, PictureOfAllFive) {
    // Nothing is recorded here, and the only check is that the file could be written; the shapes
    // are spaced so that none covers another.
    Canvas canvas(420, 160);
    CPoint p(30, 80), t1(90, 50), t2(90, 110);
    DrawPointNote(&canvas.dc, p, t1, t2);
    CPoint a(110, 130), b(190, 40), t(200, 140);
    DrawDistNote(&canvas.dc, a, b, t);
    CPoint c(230, 120), at(300, 20);
    DrawAngleNote(&canvas.dc, c, 0.2, 1.3, 50.0, at);
    CRect rounded(310, 20, 400, 70), cut(310, 90, 400, 140);
    DrawReverseRdRect(&canvas.dc, rounded, 12);
    DrawChamferRect(&canvas.dc, cut, 12);
    const std::string path = ::testing::TempDir() + "sharedui_dimension_notes.png";
    EXPECT_TRUE(SaveDCPng(canvas.dc.m_hDC, path.c_str()));
}

} // namespace
