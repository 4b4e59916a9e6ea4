// Engraving hatch fill: the hatch frame, the piece index, the sweep and the hatch line output.
#include "graveringarray.h"
#include "inchild.h"
#include "ringcontain.h"
#include "ringcontaintestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using ringtest::AddBox;
using ringtest::AddPolygon;

// The fill regions of the tables, as drawings (not yet in the hatch frame).
void Square(CRingArray& s) { AddBox(s, 0, 10, 10, 0); }
// The inner box spans 3 to 7 both ways, so it cuts 4 * 4 = 16 out of the outer 100; the table's 84
// rests on that.
void SquareWithHole(CRingArray& s) {
    AddBox(s, 0, 10, 10, 0);
    AddBox(s, 3, 7, 7, 3);
}
// A rounded rectangle and a circular hole, as the pure rings of lines and Beziers that a fill receives.
void RingWithArcs(CRingArray& s) {
    CRingArray curved;
    // With corner radius 2 the four corners lose (4 - pi) * 4, about 3.43, of the 96, and the
    // round hole of radius 2 takes about 12.57 more, so the filled area is 80.
    curved.AddRdRect(CDPoint(0, 0), CDPoint(12, 8), 2, 0, 0);
    curved.AddEllipse(CDPoint(6, 4), 2, 2, 0);
    s.AddPure(curved);
}

struct Region {
    const char* name;
    std::function<void(CRingArray&)> build;
    double area;
};
const Region kRegions[] = {
    {"square", Square, 100},
    {"square with hole", SquareWithHole, 84},
    {"rounded ring with round hole", RingWithArcs, 96 - (4 - 3.14159265) * 4 - 3.14159265 * 4},
};
// In degrees. At 0 and 90 the sides of the boxes run along or square to the scan lines, while 45
// and 137 make the lines cut them obliquely.
const double kAngles[] = {0, 45, 90, 137};

double Len(const CDPoint& a, const CDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Takes the hatch apart segment by segment: the midpoint must be inside the drawing, the ends
// turned back into the hatch frame must share a line on the grid, and the summed length must give
// the area. Together these catch hatch that is misplaced, off the grid or lost.
TEST(GraveFill, EverySegmentInsideAndOnExactSpacing) {
    const double step = 0.25;
    for (const Region& r : kRegions) {
        for (double deg : kAngles) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(deg));
            CRingArray drawing;
            r.build(drawing);
            CGraveRingArray g;
            // The angle has to be set before Add, because Add stores the figures already turned
            // into the hatch frame.
            g.SetGraveAngle(deg);
            g.Add(drawing);
            CDPointArray out;
            CWordArray counts;
            ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 1);
            ASSERT_GT(counts.GetSize(), 0);
            double total = 0;
            INT_PTR at = 0;
            for (INT_PTR k = 0; k < counts.GetSize(); k++) {
                // Mode 0 writes every segment as a polyline of its own with two points, which is
                // what lets the loop read fixed pairs.
                ASSERT_EQ(counts[k], 2);
                const CDPoint a = out[at], b = out[at + 1];
                at += 2;
                total += Len(a, b);
                const CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                // The midpoint is tested rather than the ends, since the ends lie on the outline,
                // where inside and outside are not clearly told apart. The test uses the drawing,
                // because the output comes back in drawing coordinates.
                EXPECT_EQ(drawing.IsPointInIt(mid), 1) << mid.x << "," << mid.y;
                // Back in the hatch frame, both ends lie on one scan line, a multiple of the step.
                const CDPoint ha = a.GetRotate(g.m_dGraveAngle), hb = b.GetRotate(g.m_dGraveAngle);
                EXPECT_NEAR(ha.y, hb.y, 1e-9);
                // The tolerance applies to the quotient, so at a step of 0.25 an end may be off
                // its line by 2.5e-7.
                EXPECT_NEAR(ha.y / step, std::round(ha.y / step), 1e-6);
            }
            // The counts must use up the points exactly; leftover points would belong to no
            // polyline.
            EXPECT_EQ(at, out.GetSize());
            // Hatch length times spacing approximates the area.
            EXPECT_NEAR(total * step, r.area, 0.05 * r.area);
        }
    }
}

// Drawn shapes as the drawing tools leave them: ellipses and elliptic arcs, not their Beziers. Every
// output the fills and sweeps use covers them: ends on the outline, segments inside, the area covered.
TEST(GraveFill, DrawnEllipsesAndArcsAreFilled) {
    // A point of an ellipse with semi-axes a and b, turned by angle. t is the ellipse's parameter
    // and not the direction seen from the centre, so the sector areas in the table can be taken
    // straight from differences of t.
    auto on = [](double a, double b, double angle, double t) {
        return CDPoint(a * std::cos(t), b * std::sin(t)).GetRotate(angle);
    };
    struct Drawn {
        const char* name;
        std::function<void(CRingArray&)> build;
        double area;
        double onOutline; // largest distance of an end from the outline
    };
    const Drawn shapes[] = {
        {"circle", [](CRingArray& s) { s.AddEllipse(CDPoint(150, 70), 10, 10, 0); }, GEOM_PI * 100, 1e-5},
        {"washer",
         [](CRingArray& s) {
             // Areas of ellipses are pi times the product of the semi-axes: here 100 - 16 = 84
             // times pi, and for the turned ellipse 12 * 5 = 60 times pi.
             s.AddEllipse(CDPoint(0, 0), 10, 10, 0);
             s.AddEllipse(CDPoint(0, 0), 4, 4, 0);
         },
         GEOM_PI * 84, 1e-5},
        {"turned ellipse", [](CRingArray& s) { s.AddEllipse(CDPoint(5, -3), 12, 5, 0.6); }, GEOM_PI * 60, 1e-5},
        {"elliptic sector",
         [&](CRingArray& s) { s.AddArc(8, CDPoint(0, 0), 8, 5, 0.3, on(8, 5, 0.3, 0.2), on(8, 5, 0.3, 2.6), 1); },
         20 * 2.4, 1e-5},
        {"clockwise arc closed by its chord",
         [&](CRingArray& s) { s.AddArc(9, CDPoint(0, 0), 8, 5, 0.3, on(8, 5, 0.3, 2.6), on(8, 5, 0.3, 0.2), 0); },
         20 * (2.4 - std::sin(2.4)), 1e-5},
        {"frame", [](CRingArray& s) { s.AddRectangle(CDPoint(0, 0), CDPoint(19, 11), 0); }, 19 * 11, 1e-9},
        // Large enough that the library's own curves would leave the outline by 2 um.
        {"large circle", [](CRingArray& s) { s.AddEllipse(CDPoint(0, 0), 500, 500, 0); }, GEOM_PI * 250000,
         2e-5},
    };
    for (const Drawn& d : shapes) {
        CRingArray drawing;
        d.build(drawing);
        // The coarse step is for the large circle alone: 1000 across at a step of 5 is about 200
        // lines, where 0.25 would make about 4000.
        const double step = d.area > 10000 ? 5 : 0.25;
        for (double deg : {0.0, 37.0}) {
            CGraveRingArray g;
            g.SetGraveAngle(deg);
            g.Add(drawing);
            // Laser sweeps (modes 0 and 1) and the grid fill (mode 1).
            for (int mode : {0, 1}) {
                SCOPED_TRACE(std::string(d.name) + " at " + std::to_string(deg) + " mode " + std::to_string(mode));
                CDPointArray out;
                CWordArray counts;
                ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, mode), 1);
                ASSERT_GT(counts.GetSize(), 0);
                double total = 0, worst = 0;
                // Both modes write two points per line, so the points can be read in pairs without
                // the counts. Mode 1 turns some segments round, which changes neither length nor
                // midpoint.
                for (INT_PTR i = 0; i + 1 < out.GetSize(); i += 2) {
                    total += Len(out[i], out[i + 1]);
                    const CDPoint mid((out[i].x + out[i + 1].x) / 2, (out[i].y + out[i + 1].y) / 2);
                    EXPECT_EQ(drawing.IsPointInIt(mid), 1) << mid.x << "," << mid.y;
                    // The distances go into one maximum, so that an outline missed along many
                    // lines is reported once per mode and not once per end.
                    for (CDPoint end : {out[i], out[i + 1]}) {
                        int ring;
                        worst = std::max(worst, drawing.GetMinGraphPtDist(end, ring));
                    }
                }
                EXPECT_LT(worst, d.onOutline);
                EXPECT_NEAR(total * step, d.area, 0.02 * d.area);
            }
            // Router sweeps: linked runs inside the shape.
            SCOPED_TRACE(std::string(d.name) + " linked at " + std::to_string(deg));
            CDPointArray runs;
            CWordArray counts;
            ASSERT_EQ(g.GetContinueDrawLines(runs, counts, step, step, 0, 2, 10), 1);
            ASSERT_GT(counts.GetSize(), 0);
            double length = 0;
            INT_PTR at = 0;
            // The order in the step matters: at must grow by the count of the run just finished
            // before k moves on, or the next run would be read from the wrong point.
            for (INT_PTR k = 0; k < counts.GetSize(); at += counts[k], k++)
                for (INT_PTR i = at; i + 1 < at + counts[k]; i++) {
                    length += Len(runs[i], runs[i + 1]);
                    CDPoint p = runs[i];
                    int ring;
                    // The points of a run are ends of hatch lines or lie on links, so they may sit
                    // on the outline itself, where the inside test need not answer 1. Such points
                    // pass if they are within 1e-3 of it.
                    if (drawing.IsPointInIt(p) != 1) {
                        EXPECT_LT(drawing.GetMinGraphPtDist(p, ring), 1e-3) << p.x << "," << p.y;
                    }
                }
            // The length includes the link moves between hatch lines, so it may exceed area /
            // step; only a lower bound can be checked.
            EXPECT_GT(length * step, 0.95 * d.area);
        }
    }
}

TEST(GraveFill, ScanLinesThroughVerticesAndTangents) {
    struct Case {
        const char* name;
        std::vector<CDPoint> ring;
        double y;     // a scan line at this height
        int crossings; // crossings on it
    };
    const Case cases[] = {
        {"through the side vertices of a diamond", {{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, 0, 2},
        {"through the bottom vertex: one empty segment", {{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, -5, 2},
        {"along a horizontal side", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0, 2},
        {"through a notch vertex", {{0, 0}, {6, 0}, {6, 4}, {3, 2}, {0, 4}}, 2, 4},
        {"touching the notch tip", {{0, 0}, {6, 0}, {6, 4}, {3, 2}, {0, 4}}, 2 - 1e-7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRingArray drawing;
        CDPointArray pts;
        for (const CDPoint& p : c.ring)
            pts.Add(p);
        drawing.AddPolygon(pts);
        // No angle is set, so the hatch frame is the drawing and the heights in the output can be
        // compared with c.y directly.
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        // This overload takes the height of a line and the spacing. The rings are at most 10 high,
        // so with a spacing of 100 no second line can cut them.
        ASSERT_EQ(g.GetDrawLines(nullptr, out, c.y, 100), 1);
        int on = 0;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            if (std::fabs(out[i].y - c.y) < 1e-9)
                on++;
        EXPECT_EQ(on, c.crossings);
        // The scan keeps one entry in m_CrossRing for each crossing it writes; the two arrays must
        // stay in step for an entry to be matched to its point.
        EXPECT_EQ(g.m_CrossRing.GetSize(), out.GetSize());
    }
}

TEST(GraveFill, PresetsIndexAndReuse) {
    CGraveRingArray g(5);
    EXPECT_EQ(g.m_dGraveAngle, 0);
    g.SetGraveStyle(3);
    // This is 135 degrees computed with pi as 3.14159265. A fuller pi would give 2.35619449...,
    // which EXPECT_DOUBLE_EQ would reject, and the same holds for the 90 degrees below.
    EXPECT_DOUBLE_EQ(g.m_dGraveAngle, 2.3561944875);
    EXPECT_DOUBLE_EQ(g.SetGraveAngle(90), 1.570796325);
    // Setting an angle by hand leaves the style number as it was, so the style does not tell which
    // angle is in force.
    EXPECT_EQ(g.m_nGraveStyle, 3);

    CRingArray drawing;
    // Spans x from 1 to 2 and y from 0 to 3. The quarter turn makes the old x the height, hence
    // the heights 1 and 2, and takes the corner (1, 3) to (-3, 1).
    AddBox(drawing, 1, 3, 2, 0);
    g.Add(drawing);
    // Quarter turn: (x, y) becomes (-y, x) exactly.
    const tagFIGURE f = g.GetFigure(0, 0);
    // Compared exactly on purpose: the cosine of the stored 1.570796325 is about 1.8e-9 and not 0,
    // so a turn by plain sine and cosine would miss -3.
    EXPECT_EQ(CDPoint(f.pt[0]).x, -3.0);
    EXPECT_EQ(CDPoint(f.pt[0]).y, 1.0);
    // Heights 1 and 2 in the hatch frame; one within GEOM_EPS of 2 is that height.
    EXPECT_EQ(g.InsertNewHeight(2.000004), 1);
    EXPECT_EQ(g.m_nHeightNum, 2);
    // The heights stay in ascending order: 1.5 goes in at index 1, the height 2 moves to index 2
    // and the number of heights becomes 3.
    EXPECT_EQ(g.InsertNewHeight(1.5), 1);
    EXPECT_EQ(g.m_nHeightNum, 3);

    // Starts at 5 to show that the count is added to and not set: the two sides crossed at height
    // 1.5 bring it to 7.
    int count = 5;
    CArray<tagFIGUREINDEX, tagFIGUREINDEX> active;
    g.InsertNewFig(active, 0, 1.5);
    g.GetGraveLineNumbers(active, count, 1.5);
    EXPECT_EQ(count, 7);

    g.RemoveAll();
    CDPointArray out;
    // An empty set is no failure: the scan answers 1 and appends nothing, unlike the unusable
    // steps and refused rings further down, which answer 0.
    EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, 0.5), 1);
    EXPECT_EQ(out.GetSize(), 0);
    g.Add(drawing);
    EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, 0.5), 1);
    EXPECT_GT(out.GetSize(), 0);
    g.SetInitBufferSize();
    EXPECT_EQ(g.m_nHeightNum, 0);
}

TEST(GraveFill, FirstLinesBesideTheVerticalAxis) {
    struct Case {
        int side;
        double x; // the side of the box next to the axis on that side
    };
    for (const Case& c : {Case{0, -4}, Case{1, 6}}) {
        CRingArray drawing;
        // Reaches from x = -4 to 6 and from y = 0 to 10, so there is one upright side on either
        // side of the axis. Side 0 must give the left one and side 1 the right one, cut to the
        // heights 2 to 8.
        AddBox(drawing, -4, 10, 6, 0);
        CGraveRingArray g;
        g.Add(drawing);
        CDPointArray out;
        g.GetFirstLines(out, 2, 8, c.side);
        ASSERT_EQ(out.GetSize(), 2) << c.side;
        EXPECT_EQ(out[0].x, c.x);
        EXPECT_EQ(out[0].y, 2);
        EXPECT_EQ(out[1].x, c.x);
        EXPECT_EQ(out[1].y, 8);
    }
}

TEST(GraveFill, UnusableStepFailsWithoutOutput) {
    CRingArray drawing;
    Square(drawing);
    CGraveRingArray g;
    g.Add(drawing);
    // The last value is positive and finite, yet on a square 10 high it would ask for about 1e13
    // lines, so a check for sign and finiteness alone would let it through.
    for (double step : {0.0, -1.0, (double)NAN, (double)INFINITY, 1e-12}) {
        // The same arrays go through the three calls, so the size checks at the end cover the
        // output of every one of them.
        CDPointArray out;
        CWordArray counts;
        EXPECT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 0) << step;
        EXPECT_EQ(g.GetContinueDrawLines(out, counts, 0, step, 0, 0, 10), 0) << step;
        EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, step), 0) << step;
        EXPECT_EQ(out.GetSize(), 0);
        EXPECT_EQ(counts.GetSize(), 0);
    }
}

TEST(GraveFill, OpenRingDoesNotShiftLaterLines) {
    CRingArray drawing;
    Square(drawing);
    CDPointArray open;
    // This open line meets each scan line of the square once, at x = 20. If it were counted, a
    // line would have three crossings, and pairing them in order would join the odd one to the
    // first crossing of the next line.
    open.Add(CDPoint(20, -5));
    open.Add(CDPoint(20, 15));
    drawing.AddPolyline(open);
    CGraveRingArray g;
    g.Add(drawing);
    for (int mode : {0, 1}) {
        CDPointArray out;
        CWordArray counts;
        ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, 1, 0, mode), 1);
        // A height of 10 at spacing 1 gives ten lines and not eleven: just one of the two
        // horizontal sides that lie on scan lines gets a hatch line.
        ASSERT_EQ(counts.GetSize(), 10) << mode;
        for (INT_PTR i = 0; i < out.GetSize(); i++)
            EXPECT_TRUE(out[i].x == 0 || out[i].x == 10) << mode << ": " << out[i].x;
    }
}

TEST(GraveFill, BandSkipsRingsAndLinksOnTheRingsKept) {
    CRingArray drawing;
    AddBox(drawing, 0, 60, 10, 50);
    Square(drawing);
    CGraveRingArray g;
    // The band must be set before Add, which is where rings are left out: the box at heights 50 to
    // 60 falls outside -1 to 20.
    g.SetMinMax(-1, 20);
    EXPECT_EQ(g.Add(drawing), 1);
    // Rings kept are numbered afresh: the square is the second ring of the drawing but the first
    // of the set. Links that looked up the drawing's number would follow the far box, and the
    // height checks below would catch them.
    EXPECT_EQ(g.GetRingNumbers(), 1);
    CDPointArray out;
    CWordArray counts;
    ASSERT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, 10), 1);
    ASSERT_EQ(counts.GetSize(), 1);
    for (INT_PTR i = 0; i < out.GetSize(); i++) {
        EXPECT_GE(out[i].y, 0);
        EXPECT_LE(out[i].y, 10);
    }
}

} // namespace

namespace {

using Outline = std::vector<CDPoint>;

// Even-odd containment by a ray to the right over the polygons' edges, independent of the ring code.
bool InsideEvenOdd(const std::vector<Outline>& rings, const CDPoint& p) {
    // An edge counts when exactly one of its ends is above p.y. A chain passing through a vertex
    // at that height therefore counts once, horizontal edges drop out and the divisor cannot be
    // zero. j trails i and starts at the last point, so the closing edge is included.
    bool in = false;
    for (const Outline& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < r[j].x + (r[i].x - r[j].x) * (p.y - r[j].y) / (r[i].y - r[j].y))
                in = !in;
    return in;
}

double DistToEdges(const std::vector<Outline>& rings, const CDPoint& p) {
    double best = 1e300;
    for (const Outline& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const CDPoint a = r[j], b = r[i];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            // The foot of the perpendicular as a fraction of the edge, held to 0..1 below so that
            // beyond an end the distance is to that end point. An edge of no length takes t = 0
            // and is measured as a point.
            double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
    return best;
}

// The length of the scan line y inside the polygons by the even-odd rule.
double InsideLength(const std::vector<Outline>& rings, double y) {
    // Uses the same edge rule as InsideEvenOdd, so closed outlines give an even number of
    // crossings and, once sorted, each pair bounds an inside stretch. For the bow tie at y = 1
    // they are 0, 0.5, 9.5 and 10, a length of 1.
    std::vector<double> xs;
    for (const Outline& r : rings)
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > y) != (r[j].y > y))
                xs.push_back(r[j].x + (r[i].x - r[j].x) * (y - r[j].y) / (r[i].y - r[j].y));
    std::sort(xs.begin(), xs.end());
    double len = 0;
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        len += xs[i + 1] - xs[i];
    return len;
}

Outline RegularPolygon(double cx, double cy, double r, int n, int turn = 1) {
    Outline p;
    for (int k = 0; k < n; k++) {
        // Starts at the top, and turn is the number of times the outline goes round. With n = 5
        // and turn = 2 the step is 144 degrees, which joins every second corner and draws the
        // pentagram.
        const double t = GEOM_HALF_PI + 2 * 3.141592653589793 * turn * k / n;
        p.push_back(CDPoint(cx + r * std::cos(t), cy + r * std::sin(t)));
    }
    return p;
}

} // namespace

// Rings that cross themselves or each other: the hatch is the even-odd region, nothing outside it and
// nothing of it lost, at any angle; the linked paths stay inside or on the outlines.
TEST(GraveFill, SelfCrossingAndOverlappingRingsByEvenOdd) {
    struct Case {
        const char* name;
        std::vector<Outline> rings;
    };
    // The shapes are chosen so that even-odd differs from a fill by winding: the middle of the
    // pentagram and the overlap of the two circles are wound twice and must stay empty.
    const Case cases[] = {
        {"bow tie", {{{0, 0.5}, {10, 10.5}, {10, 0.5}, {0, 10.5}}}},
        {"pentagram", {RegularPolygon(0, 0, 10, 5, 2)}},
        {"overlapping circles", {RegularPolygon(0, 0, 5, 48), RegularPolygon(6, 0.3, 5, 48)}},
        {"letter O with a bar across", {RegularPolygon(0, 0, 6, 40), RegularPolygon(0, 0, 4, 40),
                                        {{-8, -1.1}, {8, -1.1}, {8, 1.1}, {-8, 1.1}}}},
    };
    const double step = 0.25;
    for (const Case& c : cases) {
        CRingArray drawing;
        for (const Outline& r : c.rings) {
            CDPointArray pts;
            for (const CDPoint& p : r)
                pts.Add(p);
            drawing.AddPolygon(pts);
        }
        for (double deg : kAngles) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(deg));
            CGraveRingArray g;
            g.SetGraveAngle(deg);
            g.Add(drawing);
            const double angle = g.m_dGraveAngle;
            // The reference is turned from the plain corner points and not read back from the set,
            // so a mistake in the stored rings cannot hide in both sides of the comparison.
            std::vector<Outline> hatchFrame = c.rings;
            for (Outline& r : hatchFrame)
                for (CDPoint& p : r)
                    p = p.GetRotate(angle);

            CDPointArray out;
            CWordArray counts;
            ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, step, 0, 0), 1);
            // Inside length per scan line, keyed by the line's number, as a line may be cut into
            // several segments. Rounding makes a height such as 0.9999999999 at step 0.25 land on
            // key 4 with the rest of its line.
            std::map<long long, double> lineLength;
            for (INT_PTR i = 0; i + 1 < out.GetSize(); i += 2) {
                const CDPoint a = out[i].GetRotate(angle), b = out[i + 1].GetRotate(angle);
                const CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                EXPECT_TRUE(InsideEvenOdd(hatchFrame, mid)) << "segment " << a.x << "," << a.y << " - " << b.x;
                lineLength[std::llround(a.y / step)] += std::fabs(b.x - a.x);
            }
            // Every scan line carries the whole inside length.
            for (const auto& line : lineLength)
                EXPECT_NEAR(line.second, InsideLength(hatchFrame, line.first * step), 1e-6) << line.first * step;
            double total = 0, expected = 0;
            for (const auto& line : lineLength)
                total += line.second;
            // Sums over heights from -25 to 25, beyond the reach of these shapes at any angle.
            // Lines that got no hatch at all have no entry in the map, so only this total shows
            // them missing.
            for (long long k = -100; k <= 100; k++)
                expected += InsideLength(hatchFrame, k * step);
            EXPECT_NEAR(total, expected, 1e-5);

            CDPointArray linked;
            CWordArray linkedCounts;
            ASSERT_EQ(g.GetContinueDrawLines(linked, linkedCounts, 0, step, 0, 0, 10), 1);
            INT_PTR at = 0;
            for (INT_PTR k = 0; k < linkedCounts.GetSize(); k++) {
                for (INT_PTR i = at; i + 1 < at + linkedCounts[k]; i++) {
                    const CDPoint a = linked[i].GetRotate(angle), b = linked[i + 1].GetRotate(angle);
                    const CDPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                    // A level move of real length is taken as hatch and must be inside. Other
                    // moves are links, which may follow an outline; the midpoint of such a move
                    // can fall just outside, so anything nearer than one step to an edge is
                    // accepted.
                    if (std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.x - b.x) > 1e-6) {
                        EXPECT_TRUE(InsideEvenOdd(hatchFrame, mid)) << "hatch move at " << mid.x << "," << mid.y;
                    } else {
                        EXPECT_TRUE(InsideEvenOdd(hatchFrame, mid) || DistToEdges(hatchFrame, mid) < step)
                            << "link move at " << mid.x << "," << mid.y;
                    }
                }
                at += linkedCounts[k];
            }
        }
    }
    // The bow tie at y = 1: the two tips, not the empty middle.
    CRingArray bowTie;
    ringtest::AddPolygon(bowTie, {{0, 0.5}, {10, 10.5}, {10, 0.5}, {0, 10.5}});
    CGraveRingArray g;
    g.Add(bowTie);
    CDPointArray out;
    CWordArray counts;
    ASSERT_EQ(g.GetDrawLines(nullptr, out, counts, 0, 1, 0, 0), 1);
    std::vector<std::pair<double, double>> atOne;
    // The exact comparison with 1 works because the angle is 0 and the step is 1, which puts the
    // scan lines on whole heights.
    for (INT_PTR i = 0; i + 1 < out.GetSize(); i += 2)
        if (out[i].y == 1)
            atOne.push_back({out[i].x, out[i + 1].x});
    ASSERT_EQ(atOne.size(), 2u);
    EXPECT_DOUBLE_EQ(atOne[0].first, 0);
    EXPECT_DOUBLE_EQ(atOne[0].second, 0.5);
    EXPECT_DOUBLE_EQ(atOne[1].first, 9.5);
    EXPECT_DOUBLE_EQ(atOne[1].second, 10);
}

// A ring with a point that is not a finite number (beside a good square) makes every scan fail with
// nothing appended; the set takes it again once emptied.
TEST(GraveFill, RingWithNonFinitePointFailsTheScans) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* name;
        std::function<void(CRingArray&)> add;
    };
    const Case cases[] = {
        {"NaN corner", [&](CRingArray& s) { AddPolygon(s, {{20, 0}, {30, nan}, {30, 10}}); }},
        {"infinite corner", [&](CRingArray& s) { AddPolygon(s, {{20, 0}, {inf, 0}, {30, 10}}); }},
        {"NaN Bezier handle",
         [&](CRingArray& s) {
             tagFIGURE b;
             b.type = FIG_BEZIER;
             b.pt[0] = CDPoint(20, 0), b.pt[1] = CDPoint(nan, 5), b.pt[2] = CDPoint(30, 5), b.pt[3] = CDPoint(30, 0);
             tagFIGURE l;
             l.type = FIG_LINE;
             // A line has its start in pt[0] and its end in pt[3]; the two middle points just
             // repeat them, so that no coordinate of this figure is left unset.
             l.pt[0] = l.pt[1] = CDPoint(30, 0);
             l.pt[2] = l.pt[3] = CDPoint(20, 0);
             ringtest::AddFigures(s, {b, l});
         }},
    };
    for (const Case& c : cases) {
        // At 45 degrees the turn mixes x and y, so one bad coordinate spoils both; at 0 it stays
        // in its place. The refusal has to work either way.
        for (double deg : {0.0, 45.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(deg));
            CRingArray drawing;
            Square(drawing);
            c.add(drawing);
            CGraveRingArray g;
            g.SetGraveAngle(deg);
            EXPECT_EQ(g.Add(drawing), 1); // the broken ring is not taken
            for (int mode : {0, 1, 2}) {
                CDPointArray out;
                CWordArray counts;
                EXPECT_EQ(g.GetDrawLines(nullptr, out, counts, 0.5, 0.5, 0, mode), 0) << mode;
                EXPECT_EQ(out.GetSize(), 0);
                EXPECT_EQ(counts.GetSize(), 0);
            }
            CDPointArray out;
            CWordArray counts;
            EXPECT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, 10), 0);
            EXPECT_EQ(g.GetDrawLines(nullptr, out, 0, 0.5), 0);
            EXPECT_EQ(out.GetSize(), 0);
            EXPECT_EQ(counts.GetSize(), 0);
            g.RemoveAll();
            CRingArray square;
            Square(square);
            g.Add(square);
            EXPECT_EQ(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, 10), 1);
            EXPECT_GT(out.GetSize(), 0);
        }
    }
}

// An ellipse of semi-axis 1e48 mm beside a good square (only a damaged drawing holds one): its Beziers
// would be more than a ring holds, so the ring is refused before they are made and every scan fails with
// nothing appended, in a child whose memory is held to a gigabyte more than it had (before, the fill asked
// for about 34 GB for them).
TEST(GraveFill, EllipseWhoseBeziersNoRingHoldsFailsTheScansWithoutTheirMemory) {
    // The child does the work and hands its results back as text, so the checks are made here on
    // that text.
    const inchild::Outcome o = inchild::Run(
        [] {
            std::string text;
            for (double deg : {0.0, 30.0}) {
                CRingArray drawing;
                Square(drawing);
                // Both semi-axes are finite doubles, so a test for finite coordinates alone would
                // not refuse this ring; what rules it out is the number of Beziers.
                drawing.AddEllipse(CDPoint(0, 0), 1e48, 5e47, 0);
                CGraveRingArray g;
                g.SetGraveAngle(deg);
                text += std::to_string(g.Add(drawing));
                for (int mode : {0, 1, 2}) {
                    CDPointArray out;
                    CWordArray counts;
                    text += " " + std::to_string(g.GetDrawLines(nullptr, out, counts, 0.5, 0.5, 0, mode)) +
                            "/" + std::to_string(out.GetSize());
                }
                CDPointArray out;
                CWordArray counts;
                text += " " + std::to_string(g.GetContinueDrawLines(out, counts, 0, 0.5, 0, 0, 10)) + "/" +
                        std::to_string(out.GetSize()) + "\n";
            }
            return text;
        },
        120, size_t(1) << 30);
    ASSERT_TRUE(o.ended) << o.why;
    // One line per angle: the rings taken (the square), then for modes 0, 1 and 2 and for the
    // linked output the result and the number of points, here 0/0 each.
    EXPECT_EQ(o.text, "1 0/0 0/0 0/0 0/0\n1 0/0 0/0 0/0 0/0\n");
}
