// Flattening gives exactly the points of the plain halving: every part measured by GetDistPtToDefineLine and
// halved by the polar form (plainhalving.h). The curves cover sizes from micrometres to
// metres, positions far from the origin, handles at exactly the step from the chord, short chords, loops,
// straight and collapsed curves and coordinates that are not numbers.
#include "plainhalving.h"
#include "testcurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<CDPoint> Plain(const CDPoint* p, double step) {
    std::vector<CDPoint> out;
    plainhalving::Flatten(p, step, out);
    return out;
}

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void ExpectSame(const CDPoint* p, double step, const char* what, int i) {
    CDPointArray got;
    const int n = GetSplinePoint(p, got, step);
    const std::vector<CDPoint> want = Plain(p, step);
    ASSERT_EQ(n, (int)want.size()) << what << " " << i << " step " << step;
    for (int k = 0; k < n; k++)
        ASSERT_TRUE(Same(got[k].x, want[k].x) && Same(got[k].y, want[k].y))
            << what << " " << i << " step " << step << " point " << k;
}

TEST(BezierFlattenSamePoints, RandomCurvesOfEverySizeAndPlace) {
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double sizes[] = {0.002, 0.05, 1, 40, 3000};
    const double places[] = {0, 150, 20000, 3e6};
    const double steps[] = {0.001, 0.01, 0.1};
    int i = 0;
    for (double size : sizes)
        for (double place : places)
            for (int k = 0; k < 12; k++, i++) {
                CDPoint p[4];
                for (CDPoint& q : p)
                    q = CDPoint(place + size * unit(gen), place * 0.5 + size * unit(gen));
                if (k % 4 == 1)
                    p[3] = p[0]; // a loop
                if (k % 4 == 2)
                    p[2] = p[3] + CDPoint(size * 1e-4, 0); // a chord end that is almost the handle
                for (double step : steps)
                    ExpectSame(p, step, "random", i);
            }
}

// Handles at exactly the step (or a hair either side) from the chord, across and beyond its ends, and
// chords just either side of the short-chord length: the decisions that fall within the rounding bound.
TEST(BezierFlattenSamePoints, HandlesOnTheStepAndShortChords) {
    const double step = 0.01;
    const double shortChord = std::sqrt(GEOM_EPS);
    int i = 0;
    for (double place : {0.0, 1234.5678, 98765.4321})
        for (double off : {-1e-15, 0.0, 1e-15, 1e-13})
            for (double len :
                 {shortChord * (1 - 1e-12), shortChord, shortChord * (1 + 1e-12), 0.02, 1.0, 250.0}) {
                const double h = step + off;
                const CDPoint a(place, place), b(place + len, place);
                const CDPoint straightUp[4] = {a, a + CDPoint(len / 3, h), b + CDPoint(-len / 3, -h), b};
                const CDPoint beyondEnds[4] = {a, a + CDPoint(-h * 0.6, h * 0.8), b + CDPoint(h, 0), b};
                const CDPoint slanted[4] = {a, a + CDPoint(len * 0.3, len * 0.3 + h), b + CDPoint(0, h),
                                            b + CDPoint(0, len)};
                ExpectSame(straightUp, step, "up", i);
                ExpectSame(beyondEnds, step, "beyond", i);
                ExpectSame(slanted, step, "slanted", i);
                i++;
            }
}

TEST(BezierFlattenSamePoints, StraightCollapsedAndNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CDPoint cases[][4] = {
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {3, 0}, {1, 0}, {2, 0}},
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}},
        {{1e120, 0}, {1e120, 1}, {1e120, 2}, {1e120, 3}},
        {{0, 0}, {nan, 1}, {2, 2}, {3, 0}},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A part with a coordinate that is not finite is never flat, and a step far below the rounding of
        // the coordinates flattens nothing but a collapsed curve: those go to the deepest halving.
        const bool deepest = i >= 3;
        for (double step : {1e-120, 1e-6, 0.01, 1e120})
            if (!deepest || step == 1e120)
                ExpectSame(c, step, "special", i);
        i++;
    }
}

// Coordinates so close to 0 that halving them rounds: a midpoint added first and halved then would differ
// from the halves added.
TEST(BezierFlattenSamePoints, CoordinatesNearZero) {
    const double tiny = std::numeric_limits<double>::denorm_min(), small = 0x1p-949;
    const CDPoint cases[][4] = {
        {{tiny, 0}, {tiny, 1}, {3 * tiny, 1}, {tiny, 0}},
        {{tiny, 0}, {3 * tiny, 1}, {tiny, 1}, {5 * tiny, 0}},
        {{3 * tiny, tiny}, {tiny, 2}, {2, 3 * tiny}, {0, 0}},
        {{small, 0}, {small * 3, 1}, {1, small}, {1, 0}},
        {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
    };
    int i = 0;
    for (const auto& c : cases) {
        for (double step : {0.001, 0.01, 0.3})
            ExpectSame(c, step, "near zero", i);
        i++;
    }
}

// One output array for many calls, growing and shrinking, and a curve that lies in the output array
// itself: each call gives just the points of its own curve.
TEST(BezierFlattenSamePoints, OneOutputArrayForManyCurves) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    CDPointArray out;
    for (int i = 0; i < 60; i++) {
        const double size = i % 3 == 0 ? 400 : i % 3 == 1 ? 0.5 : 30;
        CDPoint p[4];
        for (CDPoint& q : p)
            q = CDPoint(size * unit(gen), size * unit(gen));
        const std::vector<CDPoint> want = Plain(p, 0.002);
        ASSERT_EQ(GetSplinePoint(p, out, 0.002), (int)want.size()) << i;
        ASSERT_EQ(out.GetSize(), (INT_PTR)want.size()) << i;
        for (size_t k = 0; k < want.size(); k++)
            ASSERT_TRUE(out[(INT_PTR)k].x == want[k].x && out[(INT_PTR)k].y == want[k].y) << i << " " << k;
    }
    out.SetSize(8);
    out[2] = CDPoint(0, 0), out[3] = CDPoint(3, 9), out[4] = CDPoint(7, -4), out[5] = CDPoint(10, 1);
    const std::vector<CDPoint> want = Plain(out.GetData() + 2, 0.01);
    ASSERT_EQ(GetSplinePoint(out.GetData() + 2, out, 0.01), (int)want.size());
    for (size_t k = 0; k < want.size(); k++)
        ASSERT_TRUE(out[(INT_PTR)k].x == want[k].x && out[(INT_PTR)k].y == want[k].y) << k;
}

TEST(BezierFlattenSamePoints, ChainsOfCurves) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> unit(0, 50);
    CDPointArray chain;
    for (int k = 0; k < 3 * 20 + 1; k++)
        chain.Add(CDPoint(unit(gen), unit(gen)));
    for (double step : {0.001, 0.05}) {
        CDPointArray got;
        GetSplinePoint(chain, got, step);
        std::vector<CDPoint> want{chain[0]};
        for (int k = 0; k + 3 < (int)chain.GetSize(); k += 3) {
            plainhalving::Halve(chain.GetData() + k, step, 0, want);
            want.back() = chain[k + 3];
        }
        ASSERT_EQ(got.GetSize(), (INT_PTR)want.size());
        for (size_t k = 0; k < want.size(); k++)
            ASSERT_TRUE(got[(INT_PTR)k].x == want[k].x && got[(INT_PTR)k].y == want[k].y) << k;
    }
    // The output is emptied before the chain is read, so a chain flattened into itself gives nothing.
    CDPointArray self;
    self.Copy(chain);
    EXPECT_EQ(GetSplinePoint(self, self, 0.01), 0);
    EXPECT_EQ(self.GetSize(), 0);
}

} // namespace
