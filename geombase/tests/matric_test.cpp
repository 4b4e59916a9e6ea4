#include "geombase.h"
#include "quarterturn.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Matric, IdentityDimensionAndElementAccess) {
    CMatric m;
    EXPECT_EQ(m.GetDimision(), 3);
    EXPECT_TRUE(m.IsNormal());
    m.SetData(1, 2, 0.00002);
    EXPECT_FALSE(m.IsNormal());
    EXPECT_EQ(m.GetData(3, 0), 0);
    EXPECT_EQ(m.GetData(-1, 0), 0);
    m.SetData(3, 3, 5); // ignored
    m.SetDimision(7);   // ignored
    EXPECT_EQ(m.GetDimision(), 3);

    // A point times the identity of dimension 2 is unchanged: the third row reads as 0.
    CDPoint p = CDPoint(4, -5) * CMatric(2);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, -5);
    // Changing the dimension re-reads the same doubles with the new row length.
    const double v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    CMatric k(v, 3);
    k.SetDimision(2);
    EXPECT_EQ(k.GetData(1, 0), 3);
    EXPECT_EQ(k.GetData(1, 1), 4);
}

TEST(Matric, BuildersMovePointsAsDocumented) {
    const double q = 1.570796325;
    struct Case {
        const char* name;
        CMatric m;
        CDPoint in, out;
    } cases[] = {
        {"offset", GetOffsetMatric(5, -2), {1, 1}, {6, -1}},
        {"offset point", GetOffsetMatric(CDPoint(5, -2)), {1, 1}, {6, -1}},
        {"base rotate (clockwise)", GetBaseRotateMatric(q), {1, 0}, {0, -1}},
        {"rotate about (1,1)", GetRotateMatric(CDPoint(1, 1), q), {2, 1}, {1, 0}},
        {"rotate about xy", GetRotateMatric(1, 1, q), {2, 1}, {1, 0}},
        {"mirror diagonal", GetMirrorMatric(CDPoint(0, 0), CDPoint(1, 1)), {2, 0}, {0, 2}},
        {"mirror coincident points", GetMirrorMatric(CDPoint(0, 3), CDPoint(0, 3)), {1, 5}, {1, 1}},
        {"mirror x axis", GetMirrorXAxleMatric(), {2, 3}, {2, -3}},
        {"mirror y axis", GetMirrorYAxleMatric(), {2, 3}, {-2, 3}},
        {"skew", GetKrewmatric(CDPoint(0, 0), 0.5, 0), {0, 2}, {1, 2}},
        {"base skew", GetBaseKrewMatric(0, 2), {3, 1}, {3, 7}},
        {"stretch about b", GetStretchMatric(CDPoint(1, 1), 2, 3), {2, 2}, {3, 4}},
        {"offset then stretch", GetOffsetMatric(1, 0) * GetBaseStretchMatric(2, 2), {1, 1}, {4, 2}},
        {"stretch then offset", GetBaseStretchMatric(2, 2) * GetOffsetMatric(1, 0), {1, 1}, {3, 2}},
    };
    for (const auto& c : cases) {
        CDPoint p = c.in * c.m;
        EXPECT_TRUE(p == c.out) << c.name << ": " << p.x << "," << p.y;
        CDPoint r = c.in;
        r *= c.m;
        EXPECT_TRUE(r == c.out) << c.name;
    }
}

TEST(Matric, ReverseInvertsOrReportsSingular) {
    const double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    CMatric s(swap, 3);
    EXPECT_EQ(s.Reverse(), 1);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(s.m_data[i], swap[i]);

    const double zeroCol[9] = {1, 0, 0, 2, 0, 0, 3, 0, 1};
    CMatric z(zeroCol, 3);
    EXPECT_EQ(z.Reverse(), 0);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(z.m_data[i], zeroCol[i]);

    CMatric t = GetRotateMatric(CDPoint(3, -1), 0.7) * GetStretchMatric(CDPoint(1, 2), 2, 0.5);
    CMatric inv = t;
    EXPECT_EQ(inv.Reverse(), 1);
    EXPECT_TRUE((t * inv).IsNormal());
    CDPoint p(7, 11);
    EXPECT_TRUE(p * t * inv == p);
}

TEST(Matric, ArithmeticFollowsTheOtherDimension) {
    CMatric a;             // 3x3 identity
    CMatric b(2);          // 2x2 identity
    CMatric sum = a + b;   // of b's dimension
    EXPECT_EQ(sum.GetDimision(), 2);
    EXPECT_EQ(sum.GetData(0, 0), 2);
    EXPECT_EQ(sum.GetData(0, 1), 0);
    a += b; // only below both dimensions
    EXPECT_EQ(a.GetData(1, 1), 2);
    EXPECT_EQ(a.GetData(2, 2), 1);
    a -= CMatric();
    EXPECT_EQ(a.GetData(1, 1), 1);
    EXPECT_EQ(a.GetData(2, 2), 0);
    CMatric k = CMatric() * 3.0;
    EXPECT_EQ(k.GetData(2, 2), 3);
    CMatric m = GetOffsetMatric(1, 2);
    m *= GetOffsetMatric(3, 4);
    EXPECT_TRUE(CDPoint(0, 0) * m == CDPoint(4, 6));
}

TEST(Matric, RectangleBoundsTheTransformedCorners) {
    CDRect r(0, 0, 2, 1);
    r *= GetBaseRotateMatric(1.5707963267948966); // clockwise quarter: (x, y) -> (y, -x)
    EXPECT_TRUE(r == CDRect(0, -2, 1, 0)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    CDRect m(1, 1, 3, 2);
    m *= GetMirrorYAxleMatric();
    EXPECT_TRUE(m == CDRect(-3, 1, -1, 2));
}

// A turn within the tolerance of a whole number of quarter turns, either way and in the rounded or the
// exact constants, is that quarter turn exactly: the rotation builders, the rectangle turn and the
// mirrors built on them give the points' own coordinates back, where cos (1.570796325) left a 59.92 long
// side 3.6e-8 off. A turn just outside the tolerance, or any other, takes cos and sin.
TEST(Matric, QuarterTurnsAreExact) {
    const double quarter = 1.570796325, exactQuarter = 1.5707963267948966;
    const struct Case {
        double t;
        int quarters; // counter-clockwise, -1 for none
    } cases[] = {
        {0, 0},
        {quarter, 1},
        {exactQuarter, 1},
        {2 * quarter, 2},
        {3 * quarter, 3},
        {4 * quarter, 0},
        {-quarter, 3},
        {-2 * quarter, 2},
        {-3 * exactQuarter, 1},
        {5 * quarter, 1},
        {-7 * quarter, 1},
        {90 * 0.0174532925, 1},
        {-270 * 0.0174532925, 1},
        {quarter + 0.0000099, 1},
        {-2 * quarter - 0.0000099, 2},
        {quarter + 0.00002, -1},
        {0.7853981633974483, -1},
        {1e7 * exactQuarter, -1},
        {NAN, -1},
    };
    const double c4[4] = {1, 0, -1, 0}, s4[4] = {0, 1, 0, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(QuarterTurnOf(c.t), c.quarters);
        if (c.quarters < 0)
            continue;
        // Clockwise: (x, y) -> (x cos + y sin, -x sin + y cos).
        const CDPoint p(59.92, 20.000000000000004), turned = p * GetBaseRotateMatric(c.t);
        const double cs = c4[c.quarters], sn = s4[c.quarters];
        EXPECT_EQ(turned.x, p.x * cs + p.y * sn);
        EXPECT_EQ(turned.y, -p.x * sn + p.y * cs);
        CDRect r(12.37, 40.05, 12.37 + 20, 40.05 + 59.92);
        const double w = r.Width(), h = r.Height();
        r *= GetBaseRotateMatric(c.t);
        EXPECT_EQ(r.Width(), c.quarters % 2 ? h : w);
        EXPECT_EQ(r.Height(), c.quarters % 2 ? w : h);
        CDRect q(12.37, 40.05, 12.37 + 20, 40.05 + 59.92);
        q.RotateRect(c.t, CDPoint(0, 0));
        EXPECT_EQ(q.Width(), c.quarters % 2 ? h : w);
    }
    // Off a quarter: plain cos and sin.
    const CDPoint p = CDPoint(1, 0) * GetBaseRotateMatric(quarter + 0.00002);
    EXPECT_EQ(p.x, std::cos(quarter + 0.00002));
    // An upright mirror line is a quarter turn: the mirror is exact.
    const CDPoint m = CDPoint(59.92, 7.5) * GetMirrorMatric(CDPoint(10, 0), CDPoint(10, 1));
    EXPECT_EQ(m.x, 20 - 59.92);
    EXPECT_EQ(m.y, 7.5);
}

TEST(ThreeD, PointsCarryTheirFurtherValuesByTheRules) {
    C3DDPoint a(1, 2, 3);
    EXPECT_TRUE(a / 0.000001 == a);
    C3DDPoint z = a;
    z /= 0.0;
    EXPECT_TRUE(z == a);
    EXPECT_TRUE(a.GetRotate(0, 0) == a);
    EXPECT_TRUE(a.GetRotate(0, 5) == C3DDPoint(-2, 1, 3));
    EXPECT_DOUBLE_EQ(C3DDPoint(2, 3, 6).GetLength(), 7);

    CV3DDPoint p(a, 9, 1, 2, 3), q(a, 4, 1, 2, 3);
    EXPECT_TRUE(p == q); // w is not compared
    q.u3 = 3.00002;
    EXPECT_TRUE(p != q);
    CV3DDPoint s = p + q;
    EXPECT_EQ(s.w, 9);
    EXPECT_EQ(s.u1, 2);
    EXPECT_EQ(s.x, 2);
    CV3DDPoint n = -p;
    EXPECT_EQ(n.w, 0);
    EXPECT_EQ(n.u2, -2);
    CV3DDPoint k = p * 2;
    EXPECT_EQ(k.x, 2);
    EXPECT_EQ(k.w, 9);
    EXPECT_EQ(k.u1, 0);
    EXPECT_EQ(k.u3, 0);
    CV3DDPoint r = p.GetRotate(0, 1);
    EXPECT_EQ(r.w, 9);
    EXPECT_EQ(r.u1, 0);
    EXPECT_TRUE(C3DDPoint(r.x, r.y, r.z) == C3DDPoint(-2, 1, 3));
    CV3DDPoint as = p;
    as = C3DDPoint(5, 6, 7);
    EXPECT_EQ(as.w, 0);
    EXPECT_EQ(as.u1, 0);
    EXPECT_EQ(as.z, 7);
    EXPECT_TRUE(p / 2 == C3DDPoint(0.5, 1, 1.5));
}
