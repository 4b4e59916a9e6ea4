// Figure geometry by type: measures, middle points, lengths, distances, rectangles, reversal, scaling
// and the circle through three points.
#include "figuregeom.h"

#include "figtestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace figtest;

namespace {

// Cosine and sine of 45 degrees: (S2, S2) is the middle of the unit quarter arc and (2 * S2, S2)
// that of the 2 by 1 elliptic one.
const double S2 = std::sqrt(0.5);

TEST(FigureGeom, EllipseParasAndPointAngles) {
    CDPoint c;
    double a, b, angle;
    GetEllipseParas(Ellipse(), c, a, b, angle);
    ExpectNear(c, CDPoint(0, 0), 1e-12, "centre");
    EXPECT_NEAR(a, 2, 1e-12);
    EXPECT_NEAR(b, 1, 1e-12);
    EXPECT_NEAR(angle, 0, 1e-12);
    // Point 3 lies sqrt(18) from this centre, so the expected sqrt(20) also shows that the radius
    // is taken from point 0. A circular arc reports b equal to a and angle 0.
    GetEllipseParas(Arc(CDPoint(1, 0), CDPoint(0, 1), 1, CDPoint(3, 4)), c, a, b, angle);
    EXPECT_NEAR(a, std::sqrt(20.0), 1e-12); // point 0 lies sqrt(20) from the centre (3, 4)
    EXPECT_NEAR(b, a, 1e-12);
    EXPECT_EQ(angle, 0);

    // The angle wanted is the ellipse parameter u of x = 2 cos u, y = sin u, not the direction
    // seen from the centre: (2 * S2, -S2) gives 315 degrees, though its direction is about 333.
    // Results run from 0 upwards, so -45 degrees comes back as 2 pi - pi / 4. With the major axis
    // turned upwards, (1, 0) lies on the negative minor axis, hence 3 pi / 2.
    struct Case {
        CDPoint p;
        double angle, want;
    } cases[] = {
        {{0, -1}, 0, 4.712388975},
        {{2, 0}, 0, 0},
        {{-2, 0}, 0, GEOM_PI},
        {{0, 1}, 0, GEOM_HALF_PI},
        {{2 * S2, -S2}, 0, 2 * GEOM_PI - GEOM_PI / 4},
        {{0, 2}, GEOM_HALF_PI, 0}, // the major axis turned upwards
        {{1, 0}, GEOM_HALF_PI, 4.712388975},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(GetEllipsePointAngle(k.p, CDPoint(0, 0), 2, 1, k.angle), k.want, 1e-7)
            << k.p.x << "," << k.p.y << " at " << k.angle;
}

// One row per figure type: middle point, length, distance from a probe point, quick and exact rectangles.
TEST(FigureGeom, MeasuresByType) {
    // The quick and exact rectangles part in two rows. The Bezier's quick one spans its control
    // points up to y = 1 while the curve stops at 0.75, and a mark has four zeros as its quick one
    // but a margin of 0.00002 round the point as its exact one. The probe of the clockwise arc
    // lies on the far side of the centre, so the nearest point is an end: from (-1, -1) to (1, 0)
    // is sqrt(5).
    struct Case {
        const char* name;
        tagFIGURE f;
        CDPoint middle;
        double length;
        CDPoint probe;
        double dist;
        CDRect quick, exact;
    } cases[] = {
        {"line", Line({0, 0}, {3, 4}), {1.5, 2}, 5, {0, 5}, 3, {0, 0, 3, 4}, {0, 0, 3, 4}},
        {"ellipse", Ellipse(), {-2, 0}, 9.688448220, {0, 3}, 2, {-2, -1, 2, 1}, {-2, -1, 2, 1}},
        {"arc ccw", Arc({1, 0}, {0, 1}, 1), {S2, S2}, GEOM_HALF_PI, {2, 2}, std::sqrt(8.0) - 1, {0, 0, 1, 1},
         {0, 0, 1, 1}},
        {"arc cw", Arc({0, 1}, {1, 0}, 0), {S2, S2}, GEOM_HALF_PI, {-1, -1}, std::sqrt(5.0), {0, 0, 1, 1},
         {0, 0, 1, 1}},
        {"elliptic arc ccw", EllipseArc(1), {2 * S2, S2}, 2.422112055, {0, 3}, 2, {0, 0, 2, 1}, {0, 0, 2, 1}},
        {"elliptic arc cw", EllipseArc(0), {2 * S2, S2}, 2.422112055, {3, 0}, 1, {0, 0, 2, 1}, {0, 0, 2, 1}},
        {"bezier", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), {0.5, 0.75}, 2.0, {0.5, 2}, 1.25, {0, 0, 1, 1},
         {0, 0, 1, 0.75}},
        {"mark", Mark({1, 2}), {0, 0}, 0, {4, 6}, 5, {0, 0, 0, 0}, {0.99998, 1.99998, 1.00002, 2.00002}},
    };
    for (const Case& k : cases) {
        ExpectNear(GetMiddlePoint(k.f), k.middle, 1e-6, k.name);
        // The chord from (0, 0) to (1, 0) is 1 long and the control polygon 3. The 2.0 in the
        // Bezier's row is therefore not compared with anything.
        if (k.f.type == FIG_BEZIER) // the curve is not a closed form; bound it by chord and polygon
            EXPECT_TRUE(GetLineLength(k.f) > 1.0 && GetLineLength(k.f) < 3.0) << k.name;
        else
            EXPECT_NEAR(GetLineLength(k.f), k.length, 1e-5) << k.name;
        EXPECT_NEAR(GetDistToFigure(k.probe, k.f), k.dist, 1e-5) << k.name;
        CDRect q = GetQuickOutRect(k.f), e = GetOutRect(k.f);
        EXPECT_NEAR(q.left, k.quick.left, 1e-6) << k.name;
        EXPECT_NEAR(q.top, k.quick.top, 1e-6) << k.name;
        EXPECT_NEAR(q.right, k.quick.right, 1e-6) << k.name;
        EXPECT_NEAR(q.bottom, k.quick.bottom, 1e-6) << k.name;
        EXPECT_NEAR(e.left, k.exact.left, 1e-6) << k.name;
        EXPECT_NEAR(e.top, k.exact.top, 1e-6) << k.name;
        EXPECT_NEAR(e.right, k.exact.right, 1e-6) << k.name;
        EXPECT_NEAR(e.bottom, k.exact.bottom, 1e-6) << k.name;
    }
}

TEST(FigureGeom, DegenerateSegmentRectAndArrayRect) {
    // A segment of no length still gets a rectangle with an area: 0.00002 of room on each side of
    // (1, 1).
    CDRect r = GetOutRect(Line({1, 1}, {1, 1}));
    EXPECT_NEAR(r.left, 0.99998, 1e-12);
    EXPECT_NEAR(r.right, 1.00002, 1e-12);
    EXPECT_NEAR(r.top, 0.99998, 1e-12);
    EXPECT_NEAR(r.bottom, 1.00002, 1e-12);

    // An array without figures answers four zeros rather than leaving the rectangle unset.
    CFigureArray figs;
    CDRect empty = figs.GetOutRect();
    EXPECT_TRUE(empty.left == 0 && empty.right == 0 && empty.top == 0 && empty.bottom == 0);
    // The segment's box is 5..6 by 5..7 and the arc's 0..1 by 0..1, so the union is 0, 0, 6, 7.
    // The lengths add up to sqrt(1 + 4) plus a quarter of the unit circle.
    figs.Add(Line({5, 5}, {6, 7}));
    figs.Add(Arc({1, 0}, {0, 1}, 1));
    CDRect all = figs.GetOutRect();
    EXPECT_NEAR(all.left, 0, 1e-9);
    EXPECT_NEAR(all.top, 0, 1e-9);
    EXPECT_NEAR(all.right, 6, 1e-9);
    EXPECT_NEAR(all.bottom, 7, 1e-9);
    EXPECT_NEAR(GetLineLength(figs), std::sqrt(5.0) + GEOM_HALF_PI, 1e-6);
}

TEST(FigureGeom, ReversalByType) {
    // Segments and arcs swap points 0 and 3; an arc also toggles its flag and keeps points 1 and
    // 2. A whole ellipse keeps all four points and turns by its flag alone. A Bezier reverses all
    // four points, handles included, and a mark stays as it is.
    struct Case {
        const char* name;
        tagFIGURE f;
        int p0, p1, p2, p3; // where each new point comes from
        int flag;
    } cases[] = {
        {"line", Line({0, 0}, {3, 4}), 3, 1, 2, 0, 0},
        {"ellipse", Ellipse(1), 0, 1, 2, 3, 0},
        {"arc", Arc({1, 0}, {0, 1}, 1), 3, 1, 2, 0, 0},
        {"arc cw", Arc({0, 1}, {1, 0}, 0), 3, 1, 2, 0, 1},
        {"bezier", Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), 3, 2, 1, 0, 0},
        {"mark", Mark({1, 2}), 0, 1, 2, 3, 0},
    };
    for (const Case& k : cases) {
        tagFIGURE r = k.f;
        ReverseFig(r);
        const int from[4] = {k.p0, k.p1, k.p2, k.p3};
        for (int i = 0; i < 4; i++)
            ExpectNear(r.pt[i], k.f.pt[from[i]], 0, k.name);
        EXPECT_EQ(r.flag, k.flag) << k.name;
        ReverseFig(r);
        // The comparison takes in every byte of the struct, so a second reversal must also leave
        // alone the points and fields that the type makes no use of.
        EXPECT_EQ(0, std::memcmp(&r, &k.f, sizeof r)) << k.name << " twice";
    }

    // Reversing a chain takes two steps that must go together: the figures change their order and
    // each one is reversed itself. The old last segment (0, 1) to (0, 0) thus comes first as (0,
    // 0) to (0, 1), and the arc stays in the middle with flag 0. Doing just one of the two would
    // break the joins.
    CFigureArray chain;
    chain.Add(Line({0, 0}, {1, 0}));
    chain.Add(Arc({1, 0}, {0, 1}, 1));
    chain.Add(Line({0, 1}, {0, 0}));
    ReverseFigureArray(chain);
    ExpectNear(chain[0].pt[0], CDPoint(0, 0), 0, "first");
    ExpectNear(chain[0].pt[3], CDPoint(0, 1), 0, "first");
    EXPECT_EQ(chain[1].flag, 0);
    ExpectNear(chain[1].pt[0], CDPoint(0, 1), 0, "middle reversed in place");
    ExpectNear(chain[2].pt[3], CDPoint(0, 0), 0, "last");
}

TEST(FigureGeom, CircleThroughThreePoints) {
    // Three points on one line have no circle. The result is then 0, yet centre and radius are
    // still filled in, from the first two points: (0, 0) and (1, 0) give centre (0.5, 0) and
    // radius 0.5.
    struct Case {
        CDPoint p[3];
        CDPoint centre;
        double r;
        int result;
    } cases[] = {
        {{{0, 0}, {2, 0}, {1, 1}}, {1, 0}, 1, 1},
        {{{0, 0}, {1, 0}, {3, 0}}, {0.5, 0}, 0.5, 0},
        {{{5, 3}, {3, 5}, {1, 3}}, {3, 3}, 2, 1},
    };
    for (const Case& k : cases) {
        CDPoint c;
        double r;
        EXPECT_EQ(GetCircleCenterbyPassPoints(k.p, c, r), k.result);
        ExpectNear(c, k.centre, 1e-9, "centre");
        EXPECT_NEAR(r, k.r, 1e-9);
    }
}

TEST(FigureGeom, StretchByType) {
    // A line and a Bezier scale point by point.
    tagFIGURE l = Stretch(Line({1, 1}, {2, 3}), CDPoint(1, 1), 2, -1);
    // Each coordinate is scaled by its offset from the base point (1, 1): x is 1 + 1 * 2 = 3 and y
    // is 1 + 2 * -1 = -1.
    ExpectNear(l.pt[3], CDPoint(3, -1), 1e-12, "line");
    tagFIGURE bz = Stretch(Bezier({0, 0}, {0, 1}, {1, 1}, {1, 0}), CDPoint(0, 0), 3, 2);
    ExpectNear(bz.pt[2], CDPoint(3, 2), 1e-12, "bezier");

    // An ellipse (centre (1, 1), a = 2, b = 1) doubled along x about the origin.
    tagFIGURE e = Fig(FIG_ELLIPSE, {3, 1}, {1, 1}, {1 + std::sqrt(3.0), 1}, {3, 1}, 1);
    // Point 2 of e lies sqrt(2 * 2 - 1 * 1) = sqrt(3) from the centre, the focal distance.
    // Doubling x moves the centre from 1 to 2 and the start from 3 to 6, so a grows to 4 while b
    // stays 1.
    tagFIGURE es = Stretch(e, CDPoint(0, 0), 2, 1);
    ExpectNear(es.pt[1], CDPoint(2, 1), 1e-9, "ellipse centre");
    ExpectNear(es.pt[0], CDPoint(6, 1), 1e-9, "ellipse start");
    ExpectNear(es.pt[3], CDPoint(6, 1), 1e-9, "ellipse end");
    CDPoint c;
    double a, b, angle;
    GetEllipseParas(es, c, a, b, angle);
    EXPECT_NEAR(a, 4, 1e-9);
    EXPECT_NEAR(b, 1, 1e-9);
    EXPECT_EQ(es.flag, 1);

    // The same ellipse stretched along y until b passes a: the axes exchange.
    tagFIGURE et = Stretch(e, CDPoint(1, 1), 1, 3);
    // The half axis along y becomes 1 * 3 = 3 and passes the 2 along x. Since a is the longer one,
    // it now reads 3 and b reads 2.
    GetEllipseParas(et, c, a, b, angle);
    EXPECT_NEAR(a, 3, 1e-9);
    EXPECT_NEAR(b, 2, 1e-9);
    ExpectNear(c, CDPoint(1, 1), 1e-9, "centre kept");

    // The elliptic arc of the first quadrant doubled: its ends follow, mirrored arcs turn the other way.
    tagFIGURE ea = Stretch(EllipseArc(1), CDPoint(0, 0), 2, 2);
    ExpectNear(ea.pt[0], CDPoint(4, 0), 1e-9, "elliptic arc start");
    ExpectNear(ea.pt[3], CDPoint(0, 2), 1e-9, "elliptic arc end");
    EXPECT_EQ(ea.flag, 1);
    // Mirroring x takes the start (2, 0) to (-2, 0) and leaves the end (0, 1) in place. The start
    // stays the start, so the flag has to change from 1 to 0 for the arc to cover the mirrored
    // quarter and not the rest of the ellipse.
    tagFIGURE em = Stretch(EllipseArc(1), CDPoint(0, 0), -1, 1);
    ExpectNear(em.pt[3], CDPoint(0, 1), 1e-9, "mirrored end");
    ExpectNear(em.pt[0], CDPoint(-2, 0), 1e-9, "mirrored start");
    EXPECT_EQ(em.flag, 0);

    // A circular quarter arc doubled about the origin, and mirrored.
    tagFIGURE ca = Stretch(Arc({1, 0}, {0, 1}, 1), CDPoint(0, 0), 2, 2);
    ExpectNear(ca.pt[1], CDPoint(0, 0), 1e-9, "arc centre");
    ExpectNear(ca.pt[0], CDPoint(2, 0), 1e-9, "arc start");
    ExpectNear(ca.pt[3], CDPoint(0, 2), 1e-9, "arc end");
    // The same rule for a circular arc: one negative factor toggles the flag.
    tagFIGURE cm = Stretch(Arc({1, 0}, {0, 1}, 1), CDPoint(0, 0), -1, 1);
    ExpectNear(cm.pt[0], CDPoint(-1, 0), 1e-9, "mirrored arc start");
    EXPECT_EQ(cm.flag, 0);
}

// A circular arc scaled about its own middle point keeps its radius and moves its chord, whatever the
// chord's direction.
TEST(FigureGeom, StretchCircularArcAboutItsMiddle) {
    // For the upper half circle the middle is (0, 1) and the chord midpoint (0, 0). With sy = 0.5
    // that midpoint moves to (0, 0.5), so the chord rises to y = 0.5 while the circle keeps centre
    // (0, 0) and radius 1; the ends slide along it to x = +-sqrt(0.75).
    struct Case {
        const char* name;
        tagFIGURE f;
        double sx, sy;
    } cases[] = {
        {"upper half, horizontal chord", Arc({1, 0}, {-1, 0}, 1), 1, 0.5},
        {"left half, vertical chord", Arc({0, 1}, {0, -1}, 1), 0.5, 1},
        {"quarter, oblique chord", Arc({1, 0}, {0, 1}, 1), 0.5, 0.5},
        {"quarter clockwise, oblique chord", Arc({0, 1}, {1, 0}, 0), 0.8, 0.6},
    };
    for (const Case& k : cases) {
        CDPoint m = GetMiddlePoint(k.f);
        CDPoint p0 = k.f.pt[0], p3 = k.f.pt[3];
        CDPoint mid = (p0 + p3) / 2.0;
        // The chord midpoint scaled about m by hand, as the reference for where the new chord has
        // to lie.
        CDPoint s(m.x + (mid.x - m.x) * k.sx, m.y + (mid.y - m.y) * k.sy);
        tagFIGURE r = Stretch(k.f, m, k.sx, k.sy);
        CDPoint c = r.pt[1], q0 = r.pt[0], q3 = r.pt[3];
        ExpectNear(c, CDPoint(0, 0), 1e-9, k.name);
        EXPECT_NEAR((q0 - c).GetLength(), 1, 1e-9) << k.name;
        EXPECT_NEAR((q3 - c).GetLength(), 1, 1e-9) << k.name;
        // The centre is the origin, so the direction of m is the arc's axis, at right angles to
        // the chord.
        CDPoint axis = m / m.GetLength();
        // Just the part along the axis is compared. With unequal factors on an oblique chord, s
        // need not lie on the axis, whereas the midpoint of a chord of this circle does.
        EXPECT_NEAR(((q0 + q3) / 2.0 - s).x * axis.x + ((q0 + q3) / 2.0 - s).y * axis.y, 0, 1e-9)
            << k.name << ": the chord passes the scaled chord midpoint";
        // Swapped ends would pass the checks above, as both lie on the circle and share the same
        // midpoint.
        EXPECT_LT((q0 - p0).GetLength(), (q0 - p3).GetLength()) << k.name << ": ends keep their sides";
        EXPECT_EQ(r.flag, k.f.flag) << k.name;
    }
}

} // namespace
