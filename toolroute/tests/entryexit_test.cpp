// Lead-in and lead-out figures, start points and ring senses.
#include "entryexit.h"

#include "figuregeom.h"
#include "geomconst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void Polygon(CRingArray& rings, std::initializer_list<CDPoint> pts) {
    CDPointArray points;
    for (const CDPoint& p : pts)
        points.Add(p);
    rings.AddPolygon(points);
}

// The 10 x 10 square from (0, 0), counter-clockwise (heading +x from its start).
void Square(CRingArray& rings, double x = 0, double y = 0, double s = 10) {
    Polygon(rings, {CDPoint(x, y), CDPoint(x + s, y), CDPoint(x + s, y + s), CDPoint(x, y + s)});
}

tagENTRYEXITPARA Para(int type, float angle, float length) {
    return tagENTRYEXITPARA{type, angle, length};
}

void ExpectPoint(CDPoint p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

TEST(EntryExit, StraightLeadsAtTheirAngle) {
    // The square starts at (0, 0) heading (1, 0) and ends there heading (0, -1).
    struct Case {
        float inAngle;
        double inX, inY; // start of the lead-in, which ends at (0, 0)
        float outAngle;
        double outX, outY; // end of the lead-out, which starts at (0, 0)
    } cases[] = {
        {90, 0, -4, 180, 0, -4}, // lead-out straight on past the end
        {0, -4, 0, 135, -2 * std::sqrt(2.0), -2 * std::sqrt(2.0)}, // on the outside, as the lead-in
        {45, -2 * std::sqrt(2.0), -2 * std::sqrt(2.0), 180, 0, -4},
    };
    for (const Case& c : cases) {
        CRingArray rings;
        Square(rings);
        CFigureArray in, out;
        tagENTRYEXITPARA entry = Para(LEAD_LINE, c.inAngle, 2), exit = Para(LEAD_LINE_ALT, c.outAngle, 2);
        SetEntryExitDatas(in, out, rings, 1, entry, exit, 0, 0, 0);
        ASSERT_EQ(in.GetSizes(), 1);
        ASSERT_EQ(out.GetSizes(), 1);
        EXPECT_EQ(in[0].type, FIG_LINE);
        ExpectPoint(in[0].pt[0], c.inX, c.inY, "lead-in start");
        ExpectPoint(in[0].pt[3], 0, 0, "lead-in end");
        ExpectPoint(out[0].pt[0], 0, 0, "lead-out start");
        ExpectPoint(out[0].pt[3], c.outX, c.outY, "lead-out end");
    }
}

TEST(EntryExit, ArcLeadIsAQuarterCircleOfTheLengthValue) {
    CRingArray rings;
    Square(rings, 0, 0, 10);
    CFigureArray in, out;
    tagENTRYEXITPARA entry = Para(1, 0, (float)GEOM_PI), exit = Para(1, 0, (float)GEOM_PI);
    SetEntryExitDatas(in, out, rings, 1, entry, exit, 0, 0, 0);
    ASSERT_EQ(in.GetSizes(), 1);
    const tagFIGURE arc = in[0];
    EXPECT_EQ(arc.type, FIG_EARC);
    // Radius 2 to the right of the start direction (1, 0): centre (0, -2), from (-2, -2) to (0, 0).
    ExpectPoint(arc.pt[1], 0, -2, "centre");
    ExpectPoint(arc.pt[0], -2, -2, "start");
    ExpectPoint(arc.pt[3], 0, 0, "end");
    EXPECT_NEAR(GetLineLength(arc), GEOM_PI, 1e-4);
    // The lead-out leaves (0, 0) heading (0, -1): centre (-2, 0), ending at (-2, -2).
    const tagFIGURE arcOut = out[0];
    ExpectPoint(arcOut.pt[0], 0, 0, "lead-out start");
    ExpectPoint(arcOut.pt[1], -2, 0, "lead-out centre");
    ExpectPoint(arcOut.pt[3], -2, -2, "lead-out end");
}

TEST(EntryExit, StartChoiceTakesTheFirstFlattestConvexCorner) {
    tagENTRYEXITPARA entry = Para(LEAD_LINE, 90, 0.1f), none = Para(LEAD_NONE, 0, 0);
    {
        // Every corner of the square qualifies alike: it keeps its start.
        CRingArray rings;
        Square(rings, 0, 0, 10);
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 1, entry, none, 1, 0, 1);
        ExpectPoint(rings.GetFigure(0, 0).pt[0], 0, 0, "square start");
        EXPECT_EQ(in.GetSizes(), 1);
        EXPECT_EQ(out.GetSizes(), 0);
    }
    {
        // An L starting at its inner (right-turn) corner restarts at the next corner.
        CRingArray rings;
        Polygon(rings,
                {CDPoint(1, 1), CDPoint(1, 2), CDPoint(0, 2), CDPoint(0, 0), CDPoint(2, 0), CDPoint(2, 1)});
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 1, entry, none, 1, 0, 1);
        ExpectPoint(rings.GetFigure(0, 0).pt[0], 1, 2, "L start");
        ExpectPoint(rings.GetFigure(0, 5).pt[3], 1, 2, "L end");
        ExpectPoint(in[0].pt[3], 1, 2, "lead-in joint");
    }
}

TEST(EntryExit, RingWithoutCornerGetsPlaceholdersOrItsMiddle) {
    tagENTRYEXITPARA entry = Para(LEAD_LINE, 90, 1), exit = Para(LEAD_LINE, 90, 1);
    // Cut inside, a convex ring has its waste within every corner's angle: no corner qualifies.
    auto clockwise = [](CRingArray& rings) {
        Polygon(rings, {CDPoint(0, 0), CDPoint(0, 4), CDPoint(10, 4), CDPoint(10, 0)});
    };
    {
        CRingArray rings;
        clockwise(rings);
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 0, entry, exit, 1, 0, 1);
        ASSERT_EQ(in.GetSizes(), 1);
        ASSERT_EQ(out.GetSizes(), 1);
        EXPECT_NEAR(GetLineLength(in[0]), 0, 1e-9);
        EXPECT_NEAR(GetLineLength(out[0]), 0, 1e-9);
        ExpectPoint(in[0].pt[0], 0, 0, "placeholder");
        ExpectPoint(rings.GetFigure(0, 0).pt[0], 0, 0, "unchanged start");
    }
    {
        // With toMiddle the ring restarts in the middle of its longest side (the first of the reversed
        // ring, the bottom); the lead-in runs up into the waste.
        CRingArray rings;
        clockwise(rings);
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 0, entry, exit, 1, 1, 1);
        EXPECT_EQ(rings.GetRingFigureNumber(0), 5);
        ExpectPoint(rings.GetFigure(0, 0).pt[0], 5, 0, "middle start");
        ExpectPoint(rings.GetFigure(0, 4).pt[3], 5, 0, "middle end");
        EXPECT_NEAR(GetLineLength(in[0]), 2, 1e-9);
        ExpectPoint(in[0].pt[0], 5, 2, "lead-in start");
    }
    {
        // Cut outside, the same ring starts at a corner: the waste lies all round it.
        CRingArray rings;
        clockwise(rings);
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 1, entry, exit, 1, 0, 1);
        ASSERT_EQ(in.GetSizes(), 1);
        EXPECT_NEAR(GetLineLength(in[0]), 2, 1e-9);
        ExpectPoint(rings.GetFigure(0, 0).pt[0], 0, 0, "corner start");
    }
}

TEST(EntryExit, LeadInEndsWhereItCrossesANeighbour) {
    CRingArray rings;
    Square(rings, 0, 0, 10);
    // A neighbour's side runs at y = -1.5 below the square's start.
    Square(rings, -3, -6, 4.5);
    CFigureArray in, out;
    tagENTRYEXITPARA entry = Para(LEAD_LINE, 90, 2), none = Para(LEAD_NONE, 0, 0);
    SetEntryExitDatas(in, out, rings, 1, entry, none, 0, 0, 0);
    ASSERT_EQ(in.GetSizes(), 2);
    ExpectPoint(in[0].pt[0], 0, -1.5, "trimmed start");
    ExpectPoint(in[0].pt[3], 0, 0, "joint");
}

TEST(EntryExit, ReversedRunSwapsTheLeads) {
    CRingArray rings;
    Square(rings);
    CFigureArray in, out;
    tagENTRYEXITPARA entry = Para(LEAD_LINE, 90, 1), exit = Para(LEAD_NONE, 0, 0);
    SetEntryExitDatas(in, out, rings, 0, entry, exit, 0, 0, 0);
    // The reversed ring ends at (0, 0) heading (-1, 0); its lead-out (entry setting) leaves into the
    // square, the waste of an inside cut, and comes to entries reversed, ending at the contour.
    EXPECT_EQ(out.GetSizes(), 0);
    ASSERT_EQ(in.GetSizes(), 1);
    ExpectPoint(in[0].pt[3], 0, 0, "joint");
    ExpectPoint(in[0].pt[0], 0, 2, "far end");
    ExpectPoint(rings.GetFigure(0, 0).pt[3], 10, 0, "ring keeps its sense");
}

// Both leads of every ring lie on its waste side, whatever sense the rings run in: outside an outer ring
// and inside its hole for an outside cut, the other way round for an inside cut. The start is chosen as
// the cut paths choose it (a corner, or the middle of the longest figure). Each lead is checked at its
// middle and its far end against its own ring.
TEST(EntryExit, LeadsLieOnTheWasteSide) {
    // Each shape with its test of a point against one of its rings.
    struct Shape {
        const char* name;
        void (*build)(CRingArray&);
        int (*inside)(CRingArray& own, int ring, CDPoint p);
    } shapes[] = {
        {"frame with a hole",
         [](CRingArray& r) {
             r.AddRectangle(CDPoint(0, 0), CDPoint(190, 110), 0);
             r.AddRectangle(CDPoint(40, 30), CDPoint(90, 70), 0);
         },
         [](CRingArray& own, int, CDPoint p) { return own.IsPointInIt(p); }},
        {"washer",
         [](CRingArray& r) {
             r.AddEllipse(CDPoint(3, 2), 20, 20, 0);
             r.AddEllipse(CDPoint(3, 2), 8, 8, 0);
         },
         [](CRingArray&, int ring, CDPoint p) { return std::hypot(p.x - 3, p.y - 2) < (ring == 0 ? 20 : 8) ? 1 : 0; }},
    };
    const tagENTRYEXITPARA leads[][2] = {
        {Para(LEAD_LINE, 45, 2), Para(LEAD_LINE, 45, 2)},
        {Para(LEAD_LINE, 90, 2), Para(LEAD_LINE_ALT, 90, 2)},
        {Para(LEAD_LINE, 270, 1.5f), Para(LEAD_LINE, -60, 1.5f)},
        {Para(1, 0, 2), Para(1, 0, 2)},
        {Para(LEAD_LINE, 30, 1), Para(1, 0, 3)},
    };
    for (const Shape& shape : shapes)
        for (int forward : {1, 0})
            for (int direction : {0, 1})
                for (const auto& lead : leads)
                    for (int corner : {0, 1}) {
                        SCOPED_TRACE(std::string(shape.name) + (forward ? " outside" : " inside") + " direction " +
                                     std::to_string(direction) + " angles " + std::to_string(lead[0].fAngle) +
                                     "/" + std::to_string(lead[1].fAngle) + " corner " + std::to_string(corner));
                        CRingArray rings;
                        shape.build(rings);
                        CWordArray levels;
                        levels.Add(0);
                        levels.Add(1);
                        SetAdvDrct(rings, levels, direction);
                        CFigureArray in, out;
                        tagENTRYEXITPARA entry = lead[0], exit = lead[1];
                        SetEntryExitDatas(in, out, rings, forward, entry, exit, corner, 1, 1);
                        ASSERT_EQ(in.GetSizes(), 2);
                        ASSERT_EQ(out.GetSizes(), 2);
                        for (int r = 0; r < 2; r++) {
                            // Outside the outer ring and inside the hole for an outside cut.
                            const int wasteInside = (r == 1) == (forward == 1) ? 1 : 0;
                            CRingArray own;
                            CFigureArray figs;
                            rings.GetRing(figs, r);
                            own.AddNewRing(figs);
                            const tagFIGURE leadIn = in[r], leadOut = out[r];
                            EXPECT_GT(GetLineLength(leadIn), 1.0) << r;
                            EXPECT_GT(GetLineLength(leadOut), 1.0) << r;
                            const CDPoint checks[] = {leadIn.pt[0], GetMiddlePoint(leadIn), leadOut.pt[3],
                                                      GetMiddlePoint(leadOut)};
                            for (const CDPoint& p : checks)
                                EXPECT_EQ(shape.inside(own, r, p), wasteInside) << "ring " << r << " at " << p.x
                                                                                << "," << p.y;
                            // The leads meet the ring at its start and its end.
                            ExpectPoint(leadIn.pt[3], figs[0].pt[0].x, figs[0].pt[0].y, "lead-in joint");
                            ExpectPoint(leadOut.pt[0], figs[figs.GetSizes() - 1].pt[3].x,
                                        figs[figs.GetSizes() - 1].pt[3].y, "lead-out joint");
                        }
                    }
}

TEST(EntryExit, AdvanceDirectionAndCorners) {
    CRingArray rings;
    Square(rings);                                                                // counter-clockwise
    Polygon(rings, {CDPoint(2, 2), CDPoint(2, 4), CDPoint(4, 4), CDPoint(4, 2)}); // clockwise
    Square(rings, 20, 0, 1);
    CWordArray flags;
    flags.Add(0);
    flags.Add(0);
    SetAdvDrct(rings, flags, 1);
    ASSERT_EQ(rings.GetRingNumbers(), 2);
    CFigureArray figs;
    for (int r = 0; r < 2; r++) {
        rings.GetRing(figs, r);
        EXPECT_EQ(figs.GetAdvDirection(), 1) << r;
    }
    flags[1] = 1;
    SetAdvDrct(rings, flags, 1);
    rings.GetRing(figs, 1);
    EXPECT_EQ(figs.GetAdvDirection(), 0);

    // A ring starting mid-side moves to its most pronounced corner; an open ring stays.
    CRingArray corner;
    Polygon(corner, {CDPoint(5, 0), CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10), CDPoint(0, 0)});
    CDPointArray open;
    open.Add(CDPoint(0, 0));
    open.Add(CDPoint(5, 5));
    open.Add(CDPoint(9, 0));
    corner.AddPolyline(open);
    MoveStartPointToCorner(corner);
    ExpectPoint(corner.GetFigure(0, 0).pt[0], 10, 0, "corner start");
    ExpectPoint(corner.GetFigure(1, 0).pt[0], 0, 0, "open ring");
}

// Ellipses and arcs keep their centre in point 1: the joint's direction is their tangent, not the way to
// the centre.
TEST(EntryExit, LeadOnACircleFollowsItsTangent) {
    CRingArray rings;
    rings.AddEllipse(CDPoint(0, 0), 5, 5, 0);
    CFigureArray in, out;
    tagENTRYEXITPARA entry = Para(LEAD_LINE, 0, 2), none = Para(LEAD_NONE, 0, 0);
    SetEntryExitDatas(in, out, rings, 1, entry, none, 0, 0, 0);
    ASSERT_EQ(in.GetSizes(), 1);
    const CDPoint start = in[0].pt[0], joint = in[0].pt[3];
    ExpectPoint(joint, 5, 0, "joint");
    EXPECT_NEAR(start.x, 5, 1e-3);
    EXPECT_NEAR(std::fabs(start.y), 4, 1e-3);
}

// A circle restarted in the middle of its figure is cut in the sense the rings were given, clockwise too.
TEST(EntryExit, RestartedCircleKeepsItsSense) {
    for (int direction : {0, 1}) {
        CRingArray rings;
        rings.AddEllipse(CDPoint(3, 2), 20, 20, 0);
        CWordArray levels;
        levels.Add(0);
        SetAdvDrct(rings, levels, direction);
        CFigureArray figs;
        rings.GetRing(figs, 0);
        ASSERT_EQ(figs.GetAdvDirection(), direction);
        tagENTRYEXITPARA entry = Para(LEAD_LINE, 90, 2), exit = Para(LEAD_LINE, 90, 2);
        CFigureArray in, out;
        SetEntryExitDatas(in, out, rings, 1, entry, exit, 0, 1, 1);
        rings.GetRing(figs, 0);
        ASSERT_EQ(figs.GetSizes(), 2) << direction;
        EXPECT_NE(figs[0].pt[0].x, 23) << "restarted away from the circle's own start";
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(figs[i].type, FIG_EARC) << direction;
            EXPECT_EQ(figs[i].flag, direction) << "piece " << i;
        }
        EXPECT_EQ(figs.GetAdvDirection(), direction);
        EXPECT_NEAR(GetLineLength(figs), 40 * GEOM_PI, 1e-3) << direction;
    }
}

TEST(EntryExit, ToolDirectionResets) {
    ToolDirection() = C3DDPoint(0, 1, 0);
    StartLineFlag() = 1;
    SetInitToolDrct();
    EXPECT_EQ(ToolDirection(), C3DDPoint(1, 0, 0));
    EXPECT_EQ(StartLineFlag(), 0);
}

} // namespace
