/*
 * Checks the cutting of cubic curves by a rectangle, first on a curve with known extremes, then on
 * random curves compared with dense samples, and last on a chain. The result is 0 when the curve
 * lies wholly inside, -1 when wholly outside, and otherwise the number of parts, whose control
 * points and part numbers fill two arrays in step.
 */
#include "testcurves.h"

#include <gtest/gtest.h>

using namespace cwtest;

namespace {

// A negative tol shrinks the rectangle. The edges must be in order, left before right and top
// before bottom.
bool Inside(const CDRect& r, CDPoint p, double tol) {
    return p.x >= r.left - tol && p.x <= r.right + tol && p.y >= r.top - tol && p.y <= r.bottom + tol;
}

// The parts lie inside, are numbered 0, 1, ... four points each, and together hold every inside point of
// the curve and no other.
void ExpectParts(const CDRect& r, const CDPoint* curve, const CDPointArray& out, const CWordArray& piece,
                 int n) {
    ASSERT_EQ(out.GetSize(), 4 * n);
    ASSERT_EQ(piece.GetSize(), 4 * n);
    for (int k = 0; k < n; k++) {
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(piece[4 * k + i], k);
        for (int i = 0; i <= 64; i++)
            EXPECT_TRUE(Inside(r, At(out.GetData() + 4 * k, i / 64.0), 1e-7)) << k << " " << i;
    }
    for (int i = 0; i <= 4000; i++) {
        CDPoint q = At(curve, i / 4000.0);
        double best = 1e9;
        for (int k = 0; k < n; k++)
            best = std::min(best, GetDistPtToSpline(q, out.GetData() + 4 * k));
        // Samples within 1e-6 of an edge are not judged, since rounding may put them on either
        // side.
        if (Inside(r, q, -1e-6)) {
            EXPECT_LT(best, 1e-7) << i;
        } else if (!Inside(r, q, 1e-6)) {
            EXPECT_GT(best, 0) << i;
        }
    }
}

TEST(SplineClip, ResultCodes) {
    const CDPoint s[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}};
    CDPointArray out;
    CWordArray piece;
    // A leftover point shows that the output is emptied even when nothing is cut.
    out.Add(CDPoint(1, 1));
    EXPECT_EQ(GetClipSplineCut(CDRect(-1, -1, 11, 11), s, out, piece), 0);
    EXPECT_EQ(out.GetSize(), 0);
    // The curve's y is 30 t - 30 t^2, at most 7.5, though its handles reach 10. An edge at 7.6
    // therefore tells the curve from its hull.
    EXPECT_EQ(GetClipSplineCut(CDRect(-1, -1, 11, 7.6), s, out, piece), 0); // handles outside, curve inside
    EXPECT_EQ(GetClipSplineCut(CDRect(20, 20, 30, 30), s, out, piece), -1);
    EXPECT_EQ(GetClipSplineCut(CDRect(-1, 7.6, 11, 20), s, out, piece), -1); // inside the hull only
    EXPECT_EQ(GetClipSplineCut(CDRect(11, 11, -1, 5), s, out, piece), 1);    // not normalised
    ExpectParts(CDRect(-1, 5, 11, 11), s, out, piece, 1);
    EXPECT_EQ(GetClipSplineCut(CDRect(-1, -1, 11, 5), s, out, piece), 2); // both ends inside: two parts
    ExpectParts(CDRect(-1, -1, 11, 5), s, out, piece, 2);
    EXPECT_EQ(out[0].x, s[0].x); // a part that starts at the curve's start keeps it exactly
}

TEST(SplineClip, RandomCurvesAgainstSampling) {
    RandomCurves rnd(31);
    CDRect r(-40, -30, 50, 20);
    int partial = 0;
    for (int i = 0; i < 60; i++) {
        CDPoint p[4];
        rnd.Next(p);
        CDPointArray out;
        CWordArray piece;
        int n = GetClipSplineCut(r, p, out, piece);
        if (n > 0) {
            partial++;
            ExpectParts(r, p, out, piece, n);
        } else {
            // Without parts, the samples must all be inside for 0 and all outside for -1.
            for (int k = 0; k <= 1000; k++)
                EXPECT_EQ(Inside(r, At(p, k / 1000.0), 1e-7), n == 0) << i;
        }
    }
    // Keeps the test from passing when hardly any curve is cut.
    EXPECT_GT(partial, 20);
}

TEST(SplineClip, ChainNumbersPartsOn) {
    CDPointArray chain, out;
    CWordArray piece;
    const CDPoint s[7] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {20, -10}, {10, -10}, {20, 0}};
    for (const CDPoint& p : s)
        chain.Add(p);
    // The second curve mirrors the first's height, down to -7.5, so edges at -8 and 8 hold both.
    // Edges at -5 and 5 cut each into two parts, numbered 0 to 3 across the chain.
    EXPECT_EQ(GetClipSplineCut(CDRect(-1, -8, 21, 8), chain, out, piece), 0);
    int n = GetClipSplineCut(CDRect(-1, -5, 21, 5), chain, out, piece);
    ASSERT_EQ(n, 4);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(piece[k], k / 4);
    EXPECT_EQ(GetClipSplineCut(CDRect(100, 100, 101, 101), chain, out, piece), -1);
}

} // namespace
