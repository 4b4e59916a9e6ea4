// Figure parameters and pieces by type, tangents, chain walks across figure boundaries and flattening.
#include "figureparts.h"

#include "figtestutil.h"
#include "figuregeom.h"
#include "pointdist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace figtest;

namespace {

// Point of the unit circle at an angle in radians. It lets the arc cases below state ends and
// expected points by angle.
CDPoint OnCircle(double angle) {
    return CDPoint(std::cos(angle), std::sin(angle));
}

TEST(FigureParts, ParameterOfPointByType) {
    // The parameter is the share of the way from point 0 to point 3, from 0 to 1; a point beyond a
    // segment's end gives 1. Curves with an ellipse under them measure it in ellipse angle along
    // their own direction, so the top is at 0.25 of a counterclockwise ellipse and at 0.75 of a
    // clockwise one. The arc from 5.5 to 0.5 passes angle 0 and sweeps 2 pi - 5 = 1.2831853. Angle
    // 6.0 is 0.5 into it, and angle 0.2 is 2 pi - 5.5 + 0.2 = 0.9831853 into it.
    struct Case {
        const char* name;
        tagFIGURE f;
        CDPoint p;
        double want;
    } cases[] = {
        {"segment middle", Line({0, 0}, {4, 0}), {2, 0}, 0.5},
        {"segment beyond end", Line({0, 0}, {4, 0}), {6, 0}, 1},
        {"ellipse top", Ellipse(), {0, 1}, 0.25},
        {"ellipse left", Ellipse(0), {-2, 0}, 0.5},
        {"clockwise ellipse top", Ellipse(0), {0, 1}, 0.75},
        {"arc across angle 0 at 6.0", Arc(OnCircle(5.5), OnCircle(0.5), 1), OnCircle(6.0), 0.5 / 1.2831853},
        {"arc across angle 0 at 0.2", Arc(OnCircle(5.5), OnCircle(0.5), 1), OnCircle(0.2), 0.9831853 / 1.2831853},
        {"clockwise arc at 6.0", Arc(OnCircle(0.5), OnCircle(5.5), 0), OnCircle(6.0), 1 - 0.5 / 1.2831853},
        {"elliptic arc", EllipseArc(1), {2 * std::sqrt(0.5), std::sqrt(0.5)}, 0.5},
        {"clockwise elliptic arc", EllipseArc(0), {2 * std::sqrt(0.5), std::sqrt(0.5)}, 0.5},
        {"bezier", Bezier({0, 0}, {1, 0}, {2, 0}, {3, 0}), {1.5, 0}, 0.5},
        {"mark", Mark({1, 1}), {1, 1}, 0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(GetFigurePara(k.f, k.p), k.want, 1e-6) << k.name;
}

TEST(FigureParts, DistanceWithNearestPoint) {
    // In the clockwise arc row both ends are sqrt(5) from (-1, -1), and the nearest point expected
    // is (1, 0), the arc's last point.
    struct Case {
        const char* name;
        tagFIGURE f;
        CDPoint p, nearest;
        double dist;
    } cases[] = {
        {"segment", Line({0, 0}, {4, 0}), {2, 3}, {2, 0}, 3},
        {"ellipse", Ellipse(), {0, 3}, {0, 1}, 2},
        {"arc", Arc({1, 0}, {0, 1}, 1), {2, 2}, {std::sqrt(0.5), std::sqrt(0.5)}, std::sqrt(8.0) - 1},
        {"clockwise arc keeps its side", Arc({0, 1}, {1, 0}, 0), {-1, -1}, {1, 0}, std::sqrt(5.0)},
        {"bezier", Bezier({0, 0}, {1, 0}, {2, 0}, {3, 0}), {1, 1}, {1, 0}, 1},
    };
    for (const Case& k : cases) {
        CDPoint nearest;
        EXPECT_NEAR(GetDistPtToFigure(k.p, k.f, nearest), k.dist, 1e-6) << k.name;
        ExpectNear(nearest, k.nearest, 1e-6, k.name);
    }
    // A mark yields its distance, here 3 and 4 giving 5, but does not write the nearest point. A
    // caller must not read that point after asking about a mark; the preset (7, 7) shows that it
    // stays.
    CDPoint untouched(7, 7);
    EXPECT_NEAR(GetDistPtToFigure(CDPoint(4, 5), Mark({1, 1}), untouched), 5, 1e-12);
    ExpectNear(untouched, CDPoint(7, 7), 0, "mark leaves nearest");
}

TEST(FigureParts, PiecesByType) {
    // With t1 above t2 the piece runs backwards: a segment or Bezier turns its points round, an
    // arc toggles its flag. A piece of a whole ellipse becomes FIG_EARC. An arc with equal ends
    // counts as a full turn, so half of it ends at (-1, 0). The piece from 0.5 to 0.52 of the
    // quarter arc is about 0.031 long and comes back as a segment, its flag unchanged. An empty
    // piece gives 0, though its points are still set to the cut position.
    struct Case {
        const char* name;
        tagFIGURE f;
        double t1, t2;
        int result, type, flag;
        CDPoint p0, p3;
    } cases[] = {
        {"segment middle half", Line({0, 0}, {4, 0}), 0.25, 0.75, 1, FIG_LINE, 0, {1, 0}, {3, 0}},
        {"segment backwards", Line({0, 0}, {4, 0}), 0.75, 0.25, 1, FIG_LINE, 0, {3, 0}, {1, 0}},
        {"segment empty", Line({0, 0}, {4, 0}), 0.5, 0.5, 0, FIG_LINE, 0, {2, 0}, {2, 0}},
        {"ellipse quarter", Ellipse(1), 0, 0.25, 1, FIG_EARC, 1, {2, 0}, {0, 1}},
        {"clockwise ellipse quarter", Ellipse(0), 0, 0.25, 1, FIG_EARC, 0, {2, 0}, {0, -1}},
        {"clockwise ellipse quarter backwards", Ellipse(0), 0.5, 0.25, 1, FIG_EARC, 1, {-2, 0}, {0, -1}},
        {"ellipse quarter backwards", Ellipse(1), 0.5, 0.25, 1, FIG_EARC, 0, {-2, 0}, {0, 1}},
        {"arc backwards toggles", Arc({1, 0}, {-1, 0}, 1), 0.6, 0.2, 1, FIG_EARC, 0, OnCircle(0.6 * GEOM_PI),
         OnCircle(0.2 * GEOM_PI)},
        {"clockwise arc", Arc({-1, 0}, {1, 0}, 0), 0.25, 1, 1, FIG_EARC, 0, OnCircle(0.75 * GEOM_PI), {1, 0}},
        {"arc across angle 0", Arc(OnCircle(5.5), OnCircle(0.5), 1), 0, 0.5, 1, FIG_EARC, 1, OnCircle(5.5),
         OnCircle(5.5 + 1.2831853 / 2)},
        {"whole arc", Arc({1, 0}, {1, 0}, 1), 0, 0.5, 1, FIG_EARC, 1, {1, 0}, {-1, 0}},
        {"short arc piece is a segment", Arc({1, 0}, {0, 1}, 1), 0.5, 0.52, 1, FIG_LINE, 1,
         OnCircle(0.25 * GEOM_HALF_PI * 2), OnCircle(0.26 * GEOM_HALF_PI * 2)},
        {"elliptic arc half", EllipseArc(1), 0, 0.5, 1, FIG_EARC, 1, {2, 0}, {2 * std::sqrt(0.5), std::sqrt(0.5)}},
        {"clockwise elliptic arc half", EllipseArc(0), 0, 0.5, 1, FIG_EARC, 0, {0, 1},
         {2 * std::sqrt(0.5), std::sqrt(0.5)}},
        {"bezier first half", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), 0, 0.5, 1, FIG_BEZIER, 0, {0, 0},
         {0.5, 0.75}},
        {"bezier backwards", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), 1, 0.5, 1, FIG_BEZIER, 0, {1, 0},
         {0.5, 0.75}},
        {"mark", Mark({1, 1}), 0, 1, 0, FIG_POINT, 0, {1, 1}, {1, 1}},
    };
    for (const Case& k : cases) {
        // GetPartFig cuts the figure in place, so the table's figure stays whole for the distance
        // check below.
        tagFIGURE f = k.f;
        EXPECT_EQ(GetPartFig(f, k.t1, k.t2), k.result) << k.name;
        EXPECT_EQ(f.type, k.type) << k.name;
        EXPECT_EQ(f.flag, k.flag) << k.name;
        ExpectNear(f.pt[0], k.p0, 1e-7, k.name);
        ExpectNear(f.pt[3], k.p3, 1e-7, k.name);
        // The piece that became a segment is left out: the middle of its chord lies about 0.00012
        // off the arc, well above the 1e-6 allowed.
        if (k.type == FIG_EARC) {
            // The piece lies on the original ellipse and its middle inside the original figure.
            CDPoint mid = GetMiddlePoint(f);
            EXPECT_LT(GetDistToFigure(mid, k.f), 1e-6) << k.name;
        }
    }
    tagFIGURE bz = Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0});
    // The half from t = 1 back to 0.5 starts at (1, 0), and its first handle is the midpoint of
    // (1, 0) and (1, 1), which is (1, 0.5). Swapping the ends without the handles would fail here.
    GetPartFig(bz, 1, 0.5);
    ExpectNear(bz.pt[1], CDPoint(1, 0.5), 1e-9, "reversed bezier keeps its handles in order");
}

TEST(FigureParts, Tangents) {
    // GetTagentLine hands back a second point of the tangent through p, not a direction. A mark
    // has no tangent: the result is 0 and the point is left as it was.
    struct Case {
        const char* name;
        tagFIGURE f;
        CDPoint p, dir;
        int result;
    } cases[] = {
        {"segment", Line({0, 0}, {4, 0}), {1, 0}, {1, 0}, 1},
        {"segment at its end", Line({0, 0}, {4, 0}), {4, 0}, {1, 0}, 1},
        {"circle", Arc({1, 0}, {0, 1}, 1), {1, 0}, {0, 1}, 1},
        {"ellipse", Ellipse(), {0, 1}, {1, 0}, 1},
        {"bezier start", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), {0, 0}, {0, 1}, 1},
        {"bezier end", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), {1, 0}, {0, 1}, 1},
        {"mark", Mark({1, 1}), {1, 1}, {0, 0}, 0},
    };
    for (const Case& k : cases) {
        CDPoint q(9, 9);
        EXPECT_EQ(GetTagentLine(k.f, k.p, q), k.result) << k.name;
        if (!k.result) {
            ExpectNear(q, CDPoint(9, 9), 0, k.name);
            continue;
        }
        CDPoint d = q - k.p;
        // The next line divides by this length, so a tangent point equal to p has to stop the test
        // here.
        ASSERT_GT(d.GetLength(), 1e-9) << k.name;
        // For a unit dir the cross product over the length is the sine of the angle between the
        // two. Its absolute value accepts a tangent pointing either way.
        EXPECT_NEAR(std::fabs(d.x * k.dir.y - d.y * k.dir.x) / d.GetLength(), 0, 1e-6) << k.name;
    }
}

// A closed chain: a unit square of segments (0..3), and a D shape of a segment and a half circle.
void Square(CFigureArray& a) {
    // Each side starts where the one before ended, and the last one returns to (0, 0). The walks
    // that pass from figure 3 to figure 0 rely on that.
    a.Add(Line({0, 0}, {1, 0}));
    a.Add(Line({1, 0}, {1, 1}));
    a.Add(Line({1, 1}, {0, 1}));
    a.Add(Line({0, 1}, {0, 0}));
}

TEST(FigureParts, ChainWalks) {
    CFigureArray sq;
    Square(sq);
    // Pieces can be counted by hand on the unit square. From the middle of side 3 forwards to the
    // middle of side 1 are a half, a whole and a half side: 3 pieces, length 2. From 0.75 to 0.25
    // of side 2 the walk goes all the way round: 0.25 + 3 + 0.25 = 3.5 in 5 pieces. Starting at a
    // figure's end, or backwards from its start, adds no piece of no length. Equal positions give
    // nothing at all.
    struct Case {
        const char* name;
        int startFig;
        double startT;
        int endFig;
        double endT;
        int forward;
        int pieces;
        double length;
    } cases[] = {
        {"forwards across the closing point", 3, 0.5, 1, 0.5, 1, 3, 2},
        {"backwards across the closing point", 1, 0.5, 3, 0.5, 0, 3, 2},
        {"forwards within one figure", 2, 0.25, 2, 0.75, 1, 1, 0.5},
        {"forwards once round", 2, 0.75, 2, 0.25, 1, 5, 3.5},
        {"start at a figure's end", 0, 1, 2, 1, 1, 2, 2},
        {"backwards from a figure's start", 1, 0, 3, 0.5, 0, 2, 1.5},
        {"same position", 1, 0.5, 1, 0.5, 1, 0, 0},
    };
    for (const Case& k : cases) {
        tagFIGURE s = sq[k.startFig], e = sq[k.endFig];
        tagFIGURE sp = s, ep = e;
        // Cutting from 0 to t puts the position at t into point 3 of the copy, which gives the
        // walk its start and end points.
        GetPartFig(sp, 0, k.startT);
        GetPartFig(ep, 0, k.endT);
        CDPoint start = sp.pt[3], end = ep.pt[3];
        // At t = 0 that cut is empty, so the figure's own first point is taken instead.
        if (k.startT == 0)
            start = s.pt[0];
        if (k.endT == 0)
            end = e.pt[0];
        CFigureArray out;
        out.Add(Mark({9, 9})); // the walk appends after what is there
        sq.CopyPartTo(out, start, k.startFig, k.startT, end, k.endFig, k.endT, k.forward);
        // One more than the pieces, for the mark put in beforehand. The test stops on a wrong
        // count because the indices below depend on it.
        ASSERT_EQ(out.GetSizes(), k.pieces + 1) << k.name;
        EXPECT_NEAR(GetLineLength(out), k.length, 1e-9) << k.name;
        if (!k.pieces)
            continue;
        // No tolerance here: the walk has to begin and end on the very points it was given. The
        // inner joins may differ by rounding.
        ExpectNear(out[1].pt[0], start, 0, k.name);
        ExpectNear(out[k.pieces].pt[3], end, 0, k.name);
        for (int i = 1; i < k.pieces; i++)
            ExpectNear(out[i].pt[3], out[i + 1].pt[0], 1e-12, k.name);
    }

    // An empty chain has no figure to index. The copy adds nothing, and the first figure comes
    // back with type 0, which a caller can test for.
    CFigureArray empty, out;
    empty.CopyPosPartTo(out, CDPoint(), 0, 0, CDPoint(), 0, 0);
    EXPECT_EQ(out.GetSizes(), 0);
    tagFIGURE none = empty.GetNextFirstFigure(CDPoint(), 0, 0, CDPoint(), 0, 0);
    EXPECT_EQ(none.type, 0);
}

// A walk over a segment and a half circle: pieces of the arc keep its circle and direction.
TEST(FigureParts, ChainWalkAcrossAnArc) {
    CFigureArray d;
    d.Add(Line({-1, 0}, {1, 0}));
    d.Add(Arc({1, 0}, {-1, 0}, 1));
    CFigureArray out;
    // From the middle of the segment to the top of the half circle: 1 of segment plus a quarter of
    // the unit circle, pi / 2.
    d.CopyPosPartTo(out, CDPoint(0, 0), 0, 0.5, CDPoint(0, 1), 1, 0.5);
    ASSERT_EQ(out.GetSizes(), 2);
    EXPECT_EQ(out[1].type, FIG_EARC);
    EXPECT_EQ(out[1].flag, 1);
    EXPECT_NEAR(GetLineLength(out), 1 + GEOM_HALF_PI, 1e-6);

    out.RemoveAll();
    // The same way back. The arc piece comes first, now with flag 0 and ending at the joint (1,
    // 0), followed by the half segment.
    d.CopyNegPartTo(out, CDPoint(0, 1), 1, 0.5, CDPoint(0, 0), 0, 0.5);
    ASSERT_EQ(out.GetSizes(), 2);
    EXPECT_EQ(out[0].flag, 0);
    ExpectNear(out[0].pt[3], CDPoint(1, 0), 1e-9, "backwards along the arc");
    ExpectNear(out[1].pt[3], CDPoint(0, 0), 0, "end");

    // Start and end are the same position, yet a first piece is expected, unlike the "same
    // position" walk above, which copies none. Forwards it is the rest of the segment up to (1,
    // 0), and backwards the part to (-1, 0).
    tagFIGURE next = d.GetNextFirstFigure(CDPoint(0, 0), 0, 0.5, CDPoint(0, 0), 0, 0.5);
    EXPECT_EQ(next.type, FIG_LINE);
    ExpectNear(next.pt[0], CDPoint(0, 0), 0, "first piece forwards");
    ExpectNear(next.pt[3], CDPoint(1, 0), 1e-12, "first piece forwards");
    tagFIGURE prev = d.GetPrevFirstFigure(CDPoint(0, 0), 0, 0.5, CDPoint(0, 0), 0, 0.5);
    ExpectNear(prev.pt[3], CDPoint(-1, 0), 1e-12, "first piece backwards");
    // At t = 1 nothing is left of the segment, so the first piece belongs to the arc, and it stops
    // at the end position (0, 1) instead of running on to (-1, 0).
    tagFIGURE fromEnd = d.GetNextFirstFigure(CDPoint(1, 0), 0, 1, CDPoint(0, 1), 1, 0.5);
    EXPECT_EQ(fromEnd.type, FIG_EARC);
    ExpectNear(fromEnd.pt[3], CDPoint(0, 1), 1e-7, "starts on the next figure");
}

// Shoelace sum, positive for a counterclockwise walk. It adds no edge from the last point to the
// first, so the points must already end where they begin; fewer than two points give 0.
double SignedArea(const CDPointArray& pts) {
    double area = 0;
    for (int i = 0; i + 1 < (int)pts.GetSize(); i++)
        area += pts[i].x * pts[i + 1].y - pts[i + 1].x * pts[i].y;
    return area / 2;
}

// A whole ellipse restarted at a point inside it (its two pieces from there round to there), a walk along
// it and its flattening all keep the ellipse's own direction.
TEST(FigureParts, WholeEllipseKeepsItsDirection) {
    for (int flag : {1, 0}) {
        const double turn = flag ? 1 : -1; // sign of the area a walk in the ellipse's direction sweeps
        CFigureArray one;
        one.Add(Ellipse(flag));
        CDPointArray pts;
        // The ellipse's area is pi * 2 * 1, so a closed walk sweeps 2 pi, negative when clockwise.
        // The 0.01 leaves room for the polygon being slightly smaller than the curve.
        ASSERT_EQ(GetLinePointArray(pts, one, 0.001, 0), 1);
        EXPECT_NEAR(SignedArea(pts), turn * 2 * GEOM_PI, 0.01) << "flag " << flag;

        // The point at ellipse angle 1 radian. Its parameter t is 1 / (2 pi), about 0.159, on the
        // counterclockwise ellipse and about 0.841 on the clockwise one.
        const CDPoint start(2 * std::cos(1.0), std::sin(1.0));
        const double t = GetFigurePara(one[0], start);
        tagFIGURE head = one[0], tail = one[0];
        ASSERT_EQ(GetPartFig(tail, t, 1), 1);
        ASSERT_EQ(GetPartFig(head, 0, t), 1);
        // The tail from t to 1 has to come before the head from 0 to t: the tail ends at the
        // ellipse's own start, where the head begins, and the head leads back to the restart
        // point.
        CFigureArray round;
        round.Add(tail);
        round.Add(head);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(round[i].type, FIG_EARC) << "flag " << flag;
            EXPECT_EQ(round[i].flag, flag) << "flag " << flag << " piece " << i;
        }
        ExpectNear(round[0].pt[0], start, 1e-9, "starts at the restart point");
        ExpectNear(round[0].pt[3], round[1].pt[0], 1e-9, "pieces join");
        ExpectNear(round[1].pt[3], start, 1e-9, "ends at the restart point");
        pts.SetSize(0);
        ASSERT_EQ(GetLinePointArray(pts, round, 0.001, 0), 1);
        EXPECT_NEAR(SignedArea(pts), turn * 2 * GEOM_PI, 0.01) << "flag " << flag;

        // Forwards from the point to the top of the ellipse (across the ellipse's own start when clockwise).
        const CDPoint top(0, 1);
        CFigureArray walk;
        one.CopyPosPartTo(walk, start, 0, t, top, 0, GetFigurePara(one[0], top));
        // The number of pieces is left open, since the clockwise walk passes the ellipse's own
        // start and may be split there. The direction of every piece is what counts.
        ASSERT_GE(walk.GetSizes(), 1) << "flag " << flag;
        for (int i = 0; i < walk.GetSizes(); i++)
            EXPECT_EQ(walk[i].flag, flag) << "flag " << flag << " piece " << i;
        // Counterclockwise from angle 1 to pi / 2 is about 0.571; clockwise the walk takes the
        // rest of the turn, about 5.712. A walk in the wrong direction would thus miss in size as
        // well as in sign.
        const double sweep = flag ? GEOM_HALF_PI - 1 : 2 * GEOM_PI - (GEOM_HALF_PI - 1);
        pts.SetSize(0);
        GetLinePointArray(pts, walk, 0.001, 0);
        // Going to the centre and back to the first point closes the sector, as SignedArea needs.
        pts.Add(CDPoint(0, 0));
        pts.Add(pts[0]);
        // The sector of the ellipse x = 2 cos u, y = sin u over a parameter sweep s has area s.
        EXPECT_NEAR(SignedArea(pts), turn * sweep, 0.01) << "flag " << flag;
    }
}

TEST(FigureParts, FlatteningAndThinning) {
    // The two segments share (1, 0), which comes out once, giving 3 points. With thinning on, that
    // point lies on the line between the others and drops out.
    CFigureArray two;
    two.Add(Line({0, 0}, {1, 0}));
    two.Add(Line({1, 0}, {2, 0}));
    CDPointArray out;
    EXPECT_EQ(GetLinePointArray(out, two, 0.1, 0), 1);
    EXPECT_EQ(out.GetSize(), 3);
    out.SetSize(0);
    GetLinePointArray(out, two, 0.1, 1);
    ASSERT_EQ(out.GetSize(), 2);
    ExpectNear(out[1], CDPoint(2, 0), 0, "thinned end");

    // A step that is zero, negative or not finite is refused with result 0, and no point is added.
    const double bad[] = {0, -1, NAN, INFINITY};
    for (double step : bad) {
        out.SetSize(0);
        EXPECT_EQ(GetLinePointArray(out, two, step, 1), 0) << step;
        EXPECT_EQ(out.GetSize(), 0) << step;
    }

    // Curves of each kind: every point lies on the figure, ends first and last, no repeats.
    struct Case {
        const char* name;
        tagFIGURE f;
    } cases[] = {
        {"ellipse", Ellipse()},
        {"arc", Arc({1, 0}, {0, 1}, 1)},
        {"clockwise arc", Arc({0, 1}, {1, 0}, 0)},
        {"elliptic arc", EllipseArc(1)},
        {"clockwise elliptic arc", EllipseArc(0)},
        {"bezier", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0})},
    };
    for (const Case& k : cases) {
        CFigureArray one;
        one.Add(k.f);
        out.SetSize(0);
        GetLinePointArray(out, one, 0.001, 0);
        // Enough points to show that the curve was really divided, and a guard for the indexing
        // that follows.
        ASSERT_GT(out.GetSize(), 10) << k.name;
        if (k.f.type != FIG_ELLIPSE) {
            ExpectNear(out[0], k.f.pt[0], 1e-9, k.name);
            ExpectNear(out[out.GetSize() - 1], k.f.pt[3], 1e-9, k.name);
        }
        for (int i = 0; i < (int)out.GetSize(); i++) {
            EXPECT_LT(GetDistToFigure(out[i], k.f), 1e-6) << k.name << " point " << i;
            if (i) {
                EXPECT_FALSE(out[i] == out[i - 1]) << k.name << " point " << i;
            }
        }
        // Thinning may drop points but not shape: each point of the full list has to lie within
        // the step, 0.001, of some edge of the thinned list.
        CDPointArray thin;
        GetLinePointArray(thin, one, 0.001, 1);
        EXPECT_LE(thin.GetSize(), out.GetSize()) << k.name;
        for (int i = 0; i < (int)out.GetSize(); i++) {
            // Smallest distance from this point to the thinned edges, found by trying each of
            // them. The large start value makes the check fail if there are no edges.
            double best = 1e9;
            for (int j = 0; j + 1 < (int)thin.GetSize(); j++) {
                CDPoint foot;
                best = std::min(best, GetDistPtToDefineLine(out[i], thin[j], thin[j + 1], foot));
            }
            EXPECT_LE(best, 0.001 + 1e-9) << k.name << " thinned away point " << i;
        }
    }

    // A closed square whose start lies inside a side: the thinned ring starts at a corner.
    CFigureArray ring;
    // The bottom side is split at (0.5, 0), where the ring starts and ends. Thinning has to see
    // across that closing point to drop it, which leaves the four corners and the first one
    // repeated: 5 points from (1, 0) back to (1, 0).
    ring.Add(Line({0.5, 0}, {1, 0}));
    ring.Add(Line({1, 0}, {1, 1}));
    ring.Add(Line({1, 1}, {0, 1}));
    ring.Add(Line({0, 1}, {0, 0}));
    ring.Add(Line({0, 0}, {0.5, 0}));
    out.SetSize(0);
    GetLinePointArray(out, ring, 0.01, 1);
    ASSERT_EQ(out.GetSize(), 5);
    ExpectNear(out[0], CDPoint(1, 0), 0, "ring start");
    ExpectNear(out[4], CDPoint(1, 0), 0, "ring closed");
}

} // namespace
