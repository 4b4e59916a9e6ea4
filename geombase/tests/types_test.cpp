/*
 * Pins the numeric behaviour of the point, rectangle and vector types, including results a cleaner
 * formula would change. Two rules run through the tests: comparisons allow a difference of just
 * under 0.00001, and angles use the short constants 3.14159265 and 6.2831853 instead of
 * full-precision pi. Operations that cannot give a result are checked both for their return value
 * and for leaving the target as it was. The tests share no state, so their order does not matter.
 */
#include "geombase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<CDPoint> && std::is_trivially_copyable_v<CDRect> &&
              std::is_trivially_copyable_v<CMatric> && std::is_trivially_copyable_v<CV3DDPoint>);
// Equal sizes and trivial copying are what let the storage test memcpy a CDRect straight into a
// tagDRECT.
static_assert(sizeof(CDPoint) == sizeof(tagDPOINT) && sizeof(CDRect) == sizeof(tagDRECT));

TEST(DPoint, EqualityUsesTheToleranceAndTheRecordTestUsesTheSum) {
    // The tolerance applies to x and y separately: 0.000009 passes, 0.00001 does not, and 0.000006
    // on both axes still passes because the differences are not added.
    struct Case {
        CDPoint a, b;
        bool equal;
    } cases[] = {
        {{1, 2}, {1.000009, 2}, true},
        {{1, 2}, {1.00001, 2}, false},
        {{1, 2}, {1, 1.999991}, true},
        {{1, 2}, {1.000006, 2.000006}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    // The record form of the last case differs by the sum 0.000012.
    tagDPOINT rec{1.000006, 2.000006};
    EXPECT_TRUE(CDPoint(1, 2) != rec);
}

// The expected values must use 6.2831853: a true 2 pi is about 7e-9 larger, far outside what
// EXPECT_DOUBLE_EQ accepts.
TEST(DPoint, AngleRangeAndIncludedAngle) {
    struct Case {
        CDPoint p;
        double angle;
    } cases[] = {
        {{0.000005, -0.000005}, 0},
        {{1, -0.000001}, std::atan2(-0.000001, 1)}, // just below zero: nothing added
        {{0, -1}, 6.2831853 - 1.5707963267948966},
        {{-1, 0}, std::atan2(0, -1)},
        {{1, 1}, std::atan2(1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.p.GetAngle(), c.angle) << c.p.x << "," << c.p.y;
    EXPECT_NEAR(CDPoint(0, 1).GetIncludeAngle(CDPoint(1, 0)), std::atan2(1, 0), 1e-12);
    // The argument's angle is subtracted from the point's own: about -0.0997 - 3.0419 = -3.1416,
    // and one turn is added to make it positive.
    EXPECT_NEAR(CDPoint(1, -0.1).GetIncludeAngle(CDPoint(-1, 0.1)), std::atan2(-0.1, 1) - std::atan2(0.1, -1) + 6.2831853,
                1e-12);
    EXPECT_EQ(CDPoint(2, 3).GetIncludeAngle(CDPoint(0, 0)), std::atan2(3, 2));
}

TEST(DPoint, RotationSnapsQuarterTurnsExactly) {
    struct Case {
        double t;
        CDPoint expect;
        bool exact;
    } cases[] = {
        {1.5708, {-3, 2}, true},
        {1.570796325, {-3, 2}, true},
        {3.14159265, {-2, -3}, true},
        {4.712388975, {3, -2}, true},
        {-1.570796325, {3, -2}, true},
        {0.000009, {2, 3}, true},
        {6.2831853, {2, 3}, true},
        {-3.14159265, {-2, -3}, false}, // not snapped: cos and sin
        {0.5, {2 * std::cos(0.5) - 3 * std::sin(0.5), 2 * std::sin(0.5) + 3 * std::cos(0.5)}, false},
    };
    for (const auto& c : cases) {
        CDPoint r = CDPoint(2, 3).GetRotate(c.t);
        // Snapped turns are compared bit for bit, since the tolerant == would also accept a result
        // computed with cos and sin.
        if (c.exact) {
            EXPECT_EQ(r.x, c.expect.x) << c.t;
            EXPECT_EQ(r.y, c.expect.y) << c.t;
        } else {
            EXPECT_TRUE(r == c.expect) << c.t;
        }
    }
    // Without snapping, x is 2 cos t - 3 sin t, about -1.99999999, which == would still take for
    // -2.
    CDPoint r = CDPoint(2, 3).GetRotate(-3.14159265);
    EXPECT_NE(r.x, -2.0); // rounded by cos
}

TEST(DPoint, ArithmeticAndGuardedDivision) {
    CDPoint p(3, -4);
    EXPECT_EQ(p.GetLength(), 5);
    EXPECT_EQ(p.GetCompareLength(), 15);
    // The binary operator returns the point unchanged for a divisor this small, while /= below
    // really divides by it, so the two are not interchangeable.
    EXPECT_TRUE(p / 0.000001 == p);
    EXPECT_TRUE(p / 2 == CDPoint(1.5, -2));
    CDPoint q = p;
    q /= 0.0; // a zero divisor leaves the point as it is
    EXPECT_TRUE(q == p);
    EXPECT_FALSE(std::isnan(q.x));
    q /= 0.000001; // a small one divides
    EXPECT_DOUBLE_EQ(q.x, 3e6);
    // Complex product and quotient.
    tagDPOINT i{0, 1};
    EXPECT_TRUE(p * i == CDPoint(4, 3));
    EXPECT_TRUE((p * i) / i == p);
    // The squared length of the divisor is 0.000002, so the quotient is refused although the
    // length itself, about 0.0014, is well above 0.00001.
    EXPECT_TRUE(p / tagDPOINT({0.001, 0.001}) == p); // n below tolerance
    // Record rectangle moved by a point.
    tagDRECT rr{0, 1, 0, 1};
    CDRect moved = CDPoint(2, 3) + &rr;
    EXPECT_TRUE(moved == CDRect(2, 3, 3, 4));
    // The result is the rectangle minus the point, despite the operand order: left is 0 - 2 = -2
    // and bottom is 1 - 3 = -2.
    EXPECT_TRUE(CDPoint(2, 3) - &rr == CDRect(-2, -3, -1, -2));
    EXPECT_TRUE(CDPoint(1, 1).IsSameDirection(CDPoint(1, -1))); // mirror images pass
    EXPECT_FALSE(CDPoint(1, 1).IsSameDirection(CDPoint(1, 0)));
}

TEST(DRect, StorageOrderAndNormalisation) {
    CDRect r(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 4);
    tagDRECT rec;
    std::memcpy(&rec, &r, sizeof rec);
    EXPECT_EQ(rec.right, 3);

    // Width is positive even with left and right swapped, but PtInRect finds nothing inside until
    // NormalizeRect has put the edges in order.
    CDRect back(5, 0, 1, 2);
    EXPECT_EQ(back.Width(), 4);
    EXPECT_FALSE(back.PtInRect(3.0, 1.0));
    back.NormalizeRect();
    EXPECT_TRUE(back.PtInRect(3.0, 1.0));
    EXPECT_TRUE(back.PtInRect(CDPoint(5.000009, 2)));
    EXPECT_FALSE(back.PtInRect(CDPoint(5.00002, 2)));
    EXPECT_TRUE(CDRect(CDPoint(3, 5), CDPoint(1, 2)) == CDRect(1, 2, 3, 5));

    // Conversion truncates toward zero; rounding down would give -1 for -0.7 and -3 for -2.9.
    CRect ir = CDRect(-0.7, 0.7, 2.9, -2.9).DRToIR();
    EXPECT_EQ(ir.left, 0);
    EXPECT_EQ(ir.top, 0);
    EXPECT_EQ(ir.right, 2);
    EXPECT_EQ(ir.bottom, -2);
    EXPECT_EQ(CDRect(-1e12, 0, 1e12, 0).DRToIR().left, INT32_MIN);

    // The corners are sorted to (1, 2) and (3, 5), then the box grows by 1 on each side.
    CDRect b = CDRect::GetBoundaryRect(CDPoint(3, 5), CDPoint(1, 2));
    EXPECT_TRUE(b == CDRect(0, 1, 4, 6));

    CDRect e(1, 2, 3, 4);
    // Emptying moves right and bottom onto left and top, so the position survives and the
    // rectangle is empty but not null.
    e.SetRectEmpty();
    EXPECT_TRUE(e == CDRect(1, 2, 1, 2));
    EXPECT_TRUE(e.IsRectEmpty());
    EXPECT_FALSE(e.IsRectNull());
}

TEST(DRect, IntersectUnionAndInclusion) {
    struct Case {
        CDRect a, b;
        BOOL inter;
        CDRect result; // this after IntersectRect (starts as (9, 9, 9, 9))
        BOOL isIntersect;
    } cases[] = {
        {{0, 0, 1, 1}, {1, 0, 2, 1}, 1, {1, 0, 1, 1}, 1},             // touching: zero width
        {{0, 0, 1, 1}, {1.000001, 0, 2, 1}, 0, {9, 9, 9, 9}, 1},      // exact test fails, tolerant one passes
        {{0, 0, 2, 2}, {1, 1, 3, 3}, 1, {1, 1, 2, 2}, 1},
        {{2, 2, 0, 0}, {3, 3, 1, 1}, 1, {1, 1, 2, 2}, 0},             // inputs normalised by IntersectRect only
        {{0, 0, 1, 1}, {0, 2, 1, 3}, 0, {9, 9, 9, 9}, 0},
    };
    for (const auto& c : cases) {
        // The 9s show that a failed IntersectRect leaves its target untouched.
        CDRect r(9, 9, 9, 9);
        EXPECT_EQ(r.IntersectRect(c.a, c.b), c.inter);
        EXPECT_TRUE(r == c.result) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        EXPECT_EQ(c.a.IsIntersect(c.b), c.isIntersect);
    }

    CDRect u;
    EXPECT_EQ(u.UnionRect(CDRect(), CDRect()), 0);
    EXPECT_EQ(u.UnionRect(CDRect(0, 0, 1, 1), CDRect()), 1);
    EXPECT_TRUE(u == CDRect(0, 0, 1, 1));

    CDRect d(0, 0, 1, 1);
    // Unlike IntersectRect, &= changes its target even when the rectangles are disjoint, leaving a
    // zero-size rectangle.
    d &= CDRect(5, 5, 6, 6);
    EXPECT_TRUE(d == CDRect(1, 0, 1, 0)); // onto the right-top corner
    CDRect o(0, 0, 1, 1);
    o &= CDRect(0.5, 0.5, 3, 3);
    EXPECT_TRUE(o == CDRect(0.5, 0.5, 1, 1));
    o |= CDRect(-1, 0, 0, 4);
    EXPECT_TRUE(o == CDRect(-1, 0, 1, 4));

    CDRect in(0, 0, 1, 1), out(-0.000009, 0, 1, 1.000009);
    EXPECT_TRUE(in.IsInside(&out));
    EXPECT_FALSE(CDRect(-0.00002, 0, 1, 1).IsInside(&in));
}

TEST(DRect, RotateRectBoundsTheTurnedCorners) {
    CDRect r(0, 0, 2, 1);
    r.RotateRect(1.5707963267948966, CDPoint(0, 0));
    EXPECT_TRUE(r == CDRect(-1, 0, 0, 2));
    CDRect s(1, 1, 3, 3);
    // The half diagonal of a 2 by 2 square is sqrt(2), so the bounds grow; turning back by the
    // same angle would not restore the original.
    s.RotateRect(0.7853981633974483, CDPoint(2, 2));
    double h = std::sqrt(2.0);
    EXPECT_TRUE(s == CDRect(2 - h, 2 - h, 2 + h, 2 + h));
}

TEST(DVector, AnglesAndNullVectors) {
    CDVector x(1, 0), y(0, 1), n(0.000009, -0.000009);
    // A null vector yields 0.00001, which stays distinct from the exact 0 returned for parallel
    // vectors below.
    EXPECT_EQ(CDVector(3, 4).GetCounterClockWiseAngle(CDVector(0, 0)), 0.00001);
    // The angle runs counterclockwise from the argument to this vector: from y round to x is three
    // quarter turns. GetInternalAngle gives the same turn as a signed -pi/2, and GetMinAngle drops
    // the sign.
    EXPECT_DOUBLE_EQ(x.GetCounterClockWiseAngle(y), 6.2831853 - std::acos(0.0));
    EXPECT_DOUBLE_EQ(x.GetInternalAngle(y), -std::acos(0.0));
    EXPECT_DOUBLE_EQ(x.GetMinAngle(y), std::acos(0.0));
    EXPECT_EQ(x.GetCounterClockWiseAngle(CDVector(-2, 0)), 3.14159265);
    EXPECT_EQ(x.GetCounterClockWiseAngle(CDVector(2, 0)), 0);
    EXPECT_DOUBLE_EQ(x.GetCosCounterClockWiseAngle(CDVector(1, 1)), std::sqrt(0.5));
    // Parallel vectors whose cosine rounds past 1 still give a number.
    CDVector a(0.1, 0.7), b(0.3, 2.1);
    EXPECT_FALSE(std::isnan(a.GetMinAngle(b)));
    EXPECT_FALSE(std::isnan(a.GetInternalAngle(b)));

    EXPECT_TRUE(n.IsNull());
    CDVector out(7, 7);
    EXPECT_EQ(n.GetVerticalVector(out), 0);
    EXPECT_TRUE(out == CDVector(7, 7));
    EXPECT_EQ(x.GetVerticalVector(out), 1);
    EXPECT_TRUE(out == y);
    CDVector nn = n;
    EXPECT_EQ(nn.Normalize(), 0);
    EXPECT_TRUE(nn == n);
    CDVector v(3, 4);
    EXPECT_EQ(v.Normalize(), 1);
    EXPECT_TRUE(v == CDVector(0.6, 0.8));

    CDVector h(9, 9);
    EXPECT_EQ(h.GetHalfAngleVector(x, n), 0);
    EXPECT_TRUE(h == CDVector(9, 9));
    // Lengths do not weigh in: the unit vectors (1, 0) and (0, 1) add up to (1, 1), where the raw
    // sum would be (2, 5). The result is not normalised.
    EXPECT_EQ(h.GetHalfAngleVector(CDVector(2, 0), CDVector(0, 5)), 1);
    EXPECT_TRUE(h == CDVector(1, 1));

    LONG side = 0;
    // The side is 1 for a vector clockwise of this one and -1 for one counterclockwise.
    EXPECT_EQ(x.GetNormalDirection(CDVector(0, -1), side), 1);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(x.GetNormalDirection(y, side), 1);
    EXPECT_EQ(side, -1);
    EXPECT_TRUE(x.GetRotateVector(1.5707963267948966) == y);
}
