// Corner rounding of single corners of each angle class with the touching points checked, refusals, and
// the rounding of whole chains by angle class and turn.
#include "cornerround.h"

#include "figtestutil.h"
#include "figuregeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace figtest;

namespace {

double Dist(CDPoint a, CDPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The corner at the origin between a line from (-10, 0) and a line of length 10 leaving at angle phi
// (degrees); the arms enclose 180 - phi degrees.
void Corner(double phi, tagFIGURE& first, tagFIGURE& second) {
    // A positive phi turns left and a negative one right. At phi 120 the arms enclose 60 degrees,
    // so a larger phi makes a sharper corner.
    double r = phi * M_PI / 180;
    first = Line(CDPoint(-10, 0), CDPoint(0, 0));
    second = Line(CDPoint(0, 0), CDPoint(10 * std::cos(r), 10 * std::sin(r)));
}

TEST(CornerRound, ArcTouchesBothLinesInEachAngleClass) {
    struct ArcCase {
        const char* name;
        double phi; // direction of the second line, degrees
        int mode;
        double value;
        double touch; // distance of the touching points from the corner
        double radius;
    };
    const double s3 = std::sqrt(3.0);
    // With h as half the enclosed angle, touch = radius / tan h, and the arc's middle lies radius
    // / sin h - radius from the corner, which is what ROUND_DISTANCE sets. At phi 60, h is 60
    // degrees: a distance of 1 gives radius (2 + s3) * s3 and touch 2 + s3. ROUND_PERCENT 20 puts
    // the touching points at 20 percent of the arm of 10, so at 2.
    const std::vector<ArcCase> cases = {
        {"right angle, radius 2", 90, ROUND_RADIUS, 2, 2, 2},
        {"right angle, 1 from the corner", 90, ROUND_DISTANCE, 1, 1 + std::sqrt(2.0), 1 + std::sqrt(2.0)},
        {"right angle, 20 percent", 90, ROUND_PERCENT, 20, 2, 2},
        {"sharp, radius 1", 120, ROUND_RADIUS, 1, s3, 1},
        {"sharp, 1 from the corner", 120, ROUND_DISTANCE, 1, s3, 1},
        {"obtuse, radius 1", 60, ROUND_RADIUS, 1, 1 / s3, 1},
        {"obtuse, 1 from the corner", 60, ROUND_DISTANCE, 1, 2 + s3, (2 + s3) * s3},
        {"turning right", -90, ROUND_RADIUS, 2, 2, 2},
        // 5 from the corner would touch 6.5 from it: shrunk to half the shorter line.
        {"sharp, shrunk to half the line", 150, ROUND_DISTANCE, 5, 5, 5 * std::tan(15 * M_PI / 180)},
    };
    for (const ArcCase& k : cases) {
        tagFIGURE first, second, arc;
        Corner(k.phi, first, second);
        // Taken before the call, because GetRoundAngle shortens both lines in place.
        const CDPoint corner(0, 0), far = second.pt[3];
        ASSERT_EQ(GetRoundAngle(first, second, arc, k.mode, k.value), 1) << k.name;
        CDPoint f1 = first.pt[3], f2 = second.pt[0], centre = arc.pt[1];
        EXPECT_NEAR(Dist(f1, corner), k.touch, 1e-6) << k.name;
        EXPECT_NEAR(Dist(f2, corner), k.touch, 1e-6) << k.name;
        EXPECT_NEAR(f1.y, 0, 1e-9) << k.name << ": on the first line";
        // The cross product with the far end is zero on the second line's direction; the arm of 10
        // scales it to ten times the distance from that line.
        EXPECT_NEAR((f2.x * far.y - f2.y * far.x), 0, 1e-6) << k.name << ": on the second line";
        EXPECT_NEAR(Dist(centre, f1), k.radius, 1e-6) << k.name;
        EXPECT_NEAR(Dist(centre, f2), k.radius, 1e-6) << k.name;
        // The first line runs along x, so a radius square to it keeps the centre at the touching
        // point's x.
        EXPECT_NEAR(centre.x - f1.x, 0, 1e-9) << k.name << ": tangent to the first line";
        // No tolerance here: the arc has to take over the shortened lines' end points exactly, so
        // that the chain stays joined.
        ExpectNear(arc.pt[0], f1, 0, k.name);
        ExpectNear(arc.pt[3], f2, 0, k.name);
        ExpectNear(arc.pt[2], centre, 0, k.name);
        EXPECT_EQ(arc.type, FIG_EARC);
        // The arc runs the short way round, through the inside of the corner.
        double d = std::hypot(k.touch, k.radius);
        // The long way round would put the middle at d + radius. For a right angle with radius 2,
        // d is 2.828 and the middle lies 0.828 from the corner, not 4.828.
        EXPECT_NEAR(Dist(GetMiddlePoint(arc), corner), d - k.radius, 1e-6) << k.name << ": arc direction";
        // The arc turns the way the corner does: flag 1 for a left turn, 0 for a right turn.
        EXPECT_EQ(arc.flag, k.phi > 0 ? 1 : 0) << k.name;
    }
}

TEST(CornerRound, RefusedCornersStayUntouched) {
    struct RefuseCase {
        const char* name;
        double phi;
        int mode;
        double value;
    };
    // A radius of 11 would touch 11 along arms of 10 and is refused, while the too large distance
    // in the test above is shrunk to fit. At 180 degrees the sine is not exactly 0 in doubles, so
    // folding back has to be recognised within a tolerance.
    const std::vector<RefuseCase> cases = {
        {"unknown mode", 90, 3, 1},
        {"negative mode", 90, -1, 1},
        {"no radius", 90, ROUND_RADIUS, 0},
        {"negative radius", 90, ROUND_DISTANCE, -1},
        {"not a number", 90, ROUND_PERCENT, std::nan("")},
        {"radius longer than an arm", 90, ROUND_RADIUS, 11},
        {"straight on, radius", 0, ROUND_RADIUS, 1},
        {"straight on, distance", 0, ROUND_DISTANCE, 1},
        {"straight on, percent", 0, ROUND_PERCENT, 10},
        {"folding back", 180, ROUND_DISTANCE, 1},
    };
    for (const RefuseCase& k : cases) {
        tagFIGURE first, second, arc;
        Corner(k.phi, first, second);
        // Copies to compare with, since a refusal must leave the ends at the corner where they
        // were.
        tagFIGURE f0 = first, s0 = second;
        EXPECT_EQ(GetRoundAngle(first, second, arc, k.mode, k.value), 0) << k.name;
        ExpectNear(first.pt[3], f0.pt[3], 0, k.name);
        ExpectNear(second.pt[0], s0.pt[0], 0, k.name);
    }
    // The first arm has no direction to measure an angle from; the radius is small so that its
    // size is not the reason for the refusal.
    tagFIGURE a = Line(CDPoint(0, 0), CDPoint(0, 0)), b = Line(CDPoint(0, 0), CDPoint(1, 0)), arc;
    EXPECT_EQ(GetRoundAngle(a, b, arc, ROUND_RADIUS, 0.1), 0) << "arm without length";
}

// Counter-clockwise, so all four corners are left turns; the last line ends on the first one's
// start, which makes the chain closed.
void Square(CFigureArray& sq) {
    sq.Add(Line(CDPoint(0, 0), CDPoint(10, 0)));
    sq.Add(Line(CDPoint(10, 0), CDPoint(10, 10)));
    sq.Add(Line(CDPoint(10, 10), CDPoint(0, 10)));
    sq.Add(Line(CDPoint(0, 10), CDPoint(0, 0)));
}

// With closed set, out must hold at least one figure, as its last and first are read.
void ExpectChain(CFigureArray& out, bool closed, const std::string& what) {
    for (int i = 0; i + 1 < out.GetSizes(); i++)
        ExpectNear(out.GetAt(i).pt[3], out.GetAt(i + 1).pt[0], 1e-9, what + " joint " + std::to_string(i));
    if (closed)
        ExpectNear(out.GetAt(out.GetSizes() - 1).pt[3], out.GetAt(0).pt[0], 1e-9, what + " closing joint");
}

TEST(CornerRound, ChainsByClassAndTurn) {
    struct ChainCase {
        const char* name;
        int classes, turn;
        double value;
        int figures;
    };
    // Four figures mean the square came through unrounded, eight that an arc follows each side.
    const std::vector<ChainCase> cases = {
        {"left turns kept with turn 1", ROUND_RIGHT, 1, 1, 4},
        {"left turns rounded with turn 0", ROUND_RIGHT, 0, 1, 8},
        {"right angles not in the classes", ROUND_SHARP | ROUND_OBTUSE, 0, 1, 4},
        {"no radius rounds nothing", ROUND_RIGHT, 0, 0, 4},
    };
    // In the order of the arcs: side c ends at corners[c], and its arc is figure 2c + 1.
    const CDPoint corners[] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (const ChainCase& k : cases) {
        CFigureArray in, out;
        Square(in);
        // The result is 1 even where no corner is rounded, so the figure count is what tells the
        // cases apart.
        EXPECT_EQ(RoundAngle(out, in, k.classes, k.value, k.turn), 1);
        ASSERT_EQ(out.GetSizes(), k.figures) << k.name;
        ExpectChain(out, true, k.name);
        if (k.figures == 8) {
            for (int c = 0; c < 4; c++) {
                tagFIGURE arc = out.GetAt(2 * c + 1);
                EXPECT_EQ(arc.type, FIG_EARC) << k.name;
                EXPECT_NEAR(Dist(GetMiddlePoint(arc), corners[c]), 1, 1e-6) << k.name << " corner " << c;
            }
            // The closing corner at the origin is rounded by the last arc, so the first side has
            // to be shortened at its start too. A distance of 1 at a right angle touches 1 +
            // sqrt(2) from the corner.
            ExpectNear(out.GetAt(0).pt[0], CDPoint(1 + std::sqrt(2.0), 0), 1e-9,
                       "first side starts at the last arc");
        }
    }

    // An open polyline turning left, then right: both corners rounded, its ends kept.
    CFigureArray zig, out;
    zig.Add(Line(CDPoint(0, 0), CDPoint(10, 0)));
    zig.Add(Line(CDPoint(10, 0), CDPoint(10, 10)));
    zig.Add(Line(CDPoint(10, 10), CDPoint(20, 10)));
    // Turn 1 keeps the left turns of the closed square, yet on this open chain the left corner is
    // rounded as well.
    RoundAngle(out, zig, ROUND_RIGHT, 1, 1);
    // Line, arc, line, arc, line: the count is asserted because figures 3 and 4 are read below.
    ASSERT_EQ(out.GetSizes(), 5);
    ExpectChain(out, false, "open polyline");
    ExpectNear(out.GetAt(0).pt[0], CDPoint(0, 0), 0, "first start");
    ExpectNear(out.GetAt(4).pt[3], CDPoint(20, 10), 0, "last end");
    EXPECT_NEAR(Dist(GetMiddlePoint(out.GetAt(3)), CDPoint(10, 10)), 1, 1e-6) << "right turn";
}

TEST(CornerRound, CurveCornersBridgedByABezier) {
    CFigureArray in, out;
    in.Add(Line(CDPoint(0, 0), CDPoint(10, 0)));
    // Control points at thirds of the chord make a straight curve of even speed, so a cut of
    // length 1 falls exactly at (10, 1).
    in.Add(Bezier(CDPoint(10, 0), CDPoint(10, 10.0 / 3), CDPoint(10, 20.0 / 3), CDPoint(10, 10)));
    // The corner is a right angle and only ROUND_SHARP is passed, but a corner with a curve is
    // bridged all the same. Here the value is the length cut off both figures, not the distance of
    // an arc from the corner.
    RoundAngle(out, in, ROUND_SHARP, 1, 0);
    ASSERT_EQ(out.GetSizes(), 3);
    tagFIGURE bridge = out.GetAt(1);
    EXPECT_EQ(bridge.type, FIG_BEZIER);
    ExpectNear(bridge.pt[0], CDPoint(9, 0), 1e-9, "cut off the line");
    // Both handles on the old corner make the bridge leave along the line and arrive along the
    // curve's direction.
    ExpectNear(bridge.pt[1], CDPoint(10, 0), 0, "handle on the corner");
    ExpectNear(bridge.pt[2], CDPoint(10, 0), 0, "handle on the corner");
    ExpectNear(bridge.pt[3], CDPoint(10, 1), 1e-6, "cut off the curve");
    ExpectChain(out, false, "bridged");
    ExpectNear(out.GetAt(2).pt[3], CDPoint(10, 10), 1e-9, "curve end kept");

    // A single open figure has no joint to round and comes out as one figure.
    CFigureArray one, oneOut;
    one.Add(Line(CDPoint(0, 0), CDPoint(1, 0)));
    RoundAngle(oneOut, one, ROUND_RIGHT, 1, 0);
    EXPECT_EQ(oneOut.GetSizes(), 1);
}

} // namespace
