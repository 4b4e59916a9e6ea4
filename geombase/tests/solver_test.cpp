#include "eqsolve.h"

#include <gsl/gsl_poly.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {
std::vector<double> Take(const double* r, int n) { return std::vector<double>(r, r + n); }

// p times f, coefficients highest first.
void Multiply(std::vector<double>& p, const std::vector<double>& f) {
    std::vector<double> out(p.size() + f.size() - 1, 0.0);
    for (size_t i = 0; i < p.size(); i++)
        for (size_t j = 0; j < f.size(); j++)
            out[i + j] += p[i] * f[j];
    p = out;
}

void ExpectRoots(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(got[i], want[i], tol) << what << " root " << i;
}
} // namespace

TEST(Solver, QuadraticCountsAndOrder) {
    struct Case {
        double a, b, c;
        std::vector<double> roots;
    } cases[] = {
        {1, -2, 1, {1}},                      // double root
        {1, -3, 2, {2, 1}},                   // (r - b) / 2a first
        {0.000001, 1, -2, {2}},               // leading coefficient below tolerance: linear
        {0.001, 1000, 1, {-0.001, -1000000}}, // not scaled
        {0, 0.000001, 1, {}},                 // both leading coefficients below tolerance
        {1, 0, 1, {}},
        {2, 0, -8, {2, -2}},
    };
    for (const auto& c : cases) {
        double r[2];
        int n = GetRealAnswerOfTwoTimeEquation(c.a, c.b, c.c, r);
        ExpectRoots(Take(r, n), c.roots, 1e-6 * (1 + std::fabs(c.roots.empty() ? 0 : c.roots.back())), "quadratic");
    }
    // The small root of the unscaled case is accurate, not cancelled away.
    double r[2];
    GetRealAnswerOfTwoTimeEquation(0.001, 1000, 1, r);
    EXPECT_NEAR(r[0], -0.001000000001, 1e-15);
}

TEST(Solver, CubicReportsDoubleRoots) {
    struct Case {
        double a, b, c; // monic x^3 + a x^2 + b x + c
        std::vector<double> roots;
    } cases[] = {
        {-6, 11, -6, {3, 1, 2}},
        {0, -3, 2, {-2, 1}},        // double root at 1 is reported
        {-4, 5, -2, {2, 1}},        // (x - 1)^2 (x - 2)
        {0, 0, 0, {0}},             // triple root once
        {-3, 3, -1, {1}},           // (x - 1)^3
        {0, 0, 1, {-1}},            // one real root
        // One real root 9 and the close complex pair 10 +- 0.01i: not a double root at 10.
        {-29, 280.0001, -900.0009, {9}},
    };
    for (const auto& c : cases) {
        double r[3];
        int n = GetRealAnswerOfThreeTimeEquation(c.a, c.b, c.c, r);
        ExpectRoots(Take(r, n), c.roots, 2e-5, "cubic");
    }
    // A double root whose discriminant rounding leaves slightly positive: (x - 0.1)^2 (x + 0.3).
    double a = -(0.1 + 0.1 - 0.3), b = 0.1 * 0.1 - 2 * 0.1 * 0.3, c = 0.1 * 0.1 * 0.3;
    double r[3];
    int n = GetRealAnswerOfThreeTimeEquation(a, b, c, r);
    std::vector<double> got = Take(r, n);
    std::sort(got.begin(), got.end());
    ASSERT_GE(got.size(), 2u);
    EXPECT_NEAR(got.front(), -0.3, 1e-9);
    EXPECT_NEAR(got.back(), 0.1, 1e-6);
    // The general form with a negligible leading coefficient falls to the quadratic.
    EXPECT_EQ(GetRealAnswerOfThreeTimeEquation(0.000001, 1, -3, 2, r), 2);
    EXPECT_EQ(GetRealAnswerOfThreeTimeEquation(2, -12, 22, -12, r), 3);
}

// Cubics whose closed form cancels digits, against GSL's solver on the same monic cubic: the roots agree
// to a few units of the last place, in the solver's count and order.
TEST(Solver, CubicRootsAsAccurateAsGsl) {
    struct Case {
        double a, b, c, d;
        std::vector<double> roots; // in the reported order
    } cases[] = {
        {0.30394869820745468, -2.6955262616184115, 7.9697459573425267, 26.302932222443879, {-1.8693379047655192}},
        {1, 6.4677914501600267, 13.953469813334308, -220.72105815548568, {3.9772460013112969}},
        {1, -6, 11, -6, {3, 1, 2}},
        {1, 0, -3, 2, {-2, 1}},
    };
    for (const auto& c : cases) {
        double r[3];
        const int n = GetRealAnswerOfThreeTimeEquation(c.a, c.b, c.c, c.d, r);
        ASSERT_EQ(n, (int)c.roots.size()) << c.d;
        double g[3];
        const int m = gsl_poly_solve_cubic(c.b / c.a, c.c / c.a, c.d / c.a, &g[0], &g[1], &g[2]);
        for (int i = 0; i < n; i++) {
            double nearest = HUGE_VAL;
            for (int j = 0; j < m; j++)
                nearest = std::min(nearest, std::fabs(g[j] - r[i]));
            EXPECT_LE(nearest, 8 * 2.3e-16 * std::max(1.0, std::fabs(r[i]))) << c.d << " root " << i;
            EXPECT_NEAR(r[i], c.roots[i], 8 * 2.3e-16 * std::max(1.0, std::fabs(r[i]))) << c.d << " root " << i;
        }
    }
}

TEST(Solver, QuarticCases) {
    struct Case {
        double a, b, c, d;
        std::vector<double> roots; // in the reported order
        bool sorted;
    } cases[] = {
        {0, -5, 0, 4, {-2, 2, -1, 1}, false},
        {0, 0, 0, 1, {}, false},
        {0, -1, 0, 0, {-1, 1, 0}, false},
        // (x - 1)(x - 2)(x - 3)(x - 4)
        {-10, 35, -50, 24, {1, 2, 3, 4}, true},
        // (x + 1)(x - 2)(x^2 + 1): two real roots
        {-1, -1, -1, -2, {-1, 2}, true},
        // (x - 1)^2 (x + 2)(x - 5)
        {-5, -3, 17, -10, {-2, 1, 1, 5}, true},
        // Clustered roots -9, -8.96, -8.95, -8.88: none lost, none moved.
        {35.79, 480.3428, 2865.20016, 6408.94464, {-9, -8.96, -8.95, -8.88}, true},
        // No real root, although the closed form found two.
        {33.100309889456426, 410.87003275924042, 2266.7489719401824, 4689.674709996304, {}, false},
    };
    for (const auto& c : cases) {
        double r[4];
        int n = GetRealAnswerOfFourTimeEquation(c.a, c.b, c.c, c.d, r);
        std::vector<double> got = Take(r, n);
        if (c.sorted)
            std::sort(got.begin(), got.end());
        ExpectRoots(got, c.roots, 1e-6, "quartic");
    }
}

TEST(Solver, QuinticAndSexticOnAnInterval) {
    struct Case {
        std::vector<double> roots; // distinct real roots of the product (x - r)
        std::vector<double> extra; // a quadratic factor x^2 + e0 x + e1 with no real roots, or none
        double lo, hi;
        std::vector<double> want;
    } cases[] = {
        {{-3, -1, 0.5, 2, 4}, {}, -10, 10, {-3, -1, 0.5, 2, 4}},
        {{-3, -1, 0.5, 2, 4}, {}, -2, 3, {-1, 0.5, 2}},
        {{-2, 0, 1}, {0, 1}, -5, 5, {-2, 0, 1}},
        {{1, 1, 3, -2, 5}, {}, -10, 10, {-2, 1, 3, 5}},      // a double root found at the derivative's root
        {{-1, 2, 3, 4, 5, 6}, {}, -10, 10, {-1, 2, 3, 4, 5, 6}},
        {{0.3, 0.3, -1, 2, 2, 7}, {}, -10, 10, {-1, 0.3, 2, 7}}, // two double roots
        {{-4, 1, 2, 9}, {1, 1}, -10, 10, {-4, 1, 2, 9}},
    };
    for (const auto& c : cases) {
        std::vector<double> p{1};
        for (double r : c.roots)
            Multiply(p, {1, -r});
        if (!c.extra.empty())
            Multiply(p, {1, c.extra[0], c.extra[1]});
        double r[6];
        int n;
        if (p.size() == 6) {
            for (double& v : p)
                v *= 2.5; // not monic
            n = GetAnswerofFiveEquation(p.data(), r, c.lo, c.hi);
        } else {
            ASSERT_EQ(p.size(), 7u);
            for (double& v : p)
                v *= -0.5;
            n = GetAnswerofSixEquation(p.data(), r, c.lo, c.hi);
            EXPECT_DOUBLE_EQ(p[0], 1); // made monic in place
        }
        ExpectRoots(Take(r, n), c.want, 1e-5, "degree 5/6");
    }
    // A root exactly at lo is reported once, first.
    double q[6] = {1, 0, 0, 0, 0, -32}; // x^5 = 32
    double r[5];
    ASSERT_EQ(GetAnswerofFiveEquation(q, r, 2, 5), 1);
    EXPECT_EQ(r[0], 2);
    // Lower degrees when the leading coefficients vanish.
    double quartic[6] = {0, 1, 0, -5, 0, 4};
    EXPECT_EQ(GetAnswerofFiveEquation(quartic, r, 0, 1), 4);
    // Bisection far from zero terminates although neighbouring doubles lie further apart than 1e-8.
    double far[6] = {1, 0, 0, 0, 0, -std::pow(3.0e8, 5)};
    EXPECT_EQ(GetAnswerofFiveEquation(far, r, 1e8, 1e9), 1);
    EXPECT_NEAR(r[0], 3e8, 1e-3);
    EXPECT_EQ(GetAnswerbyTwoDivide(q, 4, 1, 3), 2); // other degrees: the midpoint
    EXPECT_DOUBLE_EQ(pow_1_3(-27), -3);
}

TEST(Solver, RandomPolynomialsWithRealRootsFixedSeed) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int t = 0; t < 300; t++) {
        double rs[6];
        for (double& x : rs)
            x = u(rng);
        std::sort(rs, rs + 6);
        std::vector<double> p{1};
        for (double r : rs) {
            std::vector<double> out(p.size() + 1, 0.0);
            for (size_t i = 0; i < p.size(); i++)
                out[i] += p[i], out[i + 1] -= p[i] * r;
            p = out;
        }
        double got[6];
        int n = GetAnswerofSixEquation(p.data(), got, -11, 11);
        // Roots closer than the solver can separate may merge; every reported root is a true one.
        ASSERT_GE(n, 1);
        for (int i = 0; i < n; i++) {
            double best = 1e9;
            for (double r : rs)
                best = std::min(best, std::fabs(r - got[i]));
            EXPECT_LT(best, 1e-5) << "case " << t;
        }
        bool separated = true;
        for (int i = 0; i < 5; i++)
            separated &= rs[i + 1] - rs[i] > 0.05;
        if (separated) {
            EXPECT_EQ(n, 6) << "case " << t;
        }
    }
}

TEST(Solver, LinearSystems) {
    double m2[2][2] = {{2, 1}, {1, 3}}, v2[2] = {3, 5};
    ASSERT_EQ(GetAnswerofTwoElements(m2, v2), 1);
    EXPECT_NEAR(v2[0], 0.8, 1e-12);
    EXPECT_NEAR(v2[1], 1.4, 1e-12);
    double s2[2][2] = {{0.003, 0}, {0, 0.003}}, w2[2] = {1, 1}; // det 0.000009
    EXPECT_EQ(GetAnswerofTwoElements(s2, w2), 0);
    EXPECT_EQ(w2[0], 1);

    double m3[3][3] = {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}, v3[3] = {14, 14, 17};
    ASSERT_EQ(GetAnswerofThreeElements(m3, v3), 1);
    EXPECT_NEAR(v3[0], 1, 1e-9);
    EXPECT_NEAR(v3[1], 2, 1e-9);
    EXPECT_NEAR(v3[2], 3, 1e-9);
    double s3[3][3] = {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, w3[3] = {1, 2, 3};
    EXPECT_EQ(GetAnswerofThreeElements(s3, w3), 0);

    // A zero pivot in the first row of the first column with a usable one below.
    double m4[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 1}}, v4[4] = {2, 1, 7, 4};
    ASSERT_EQ(GetAnswerofFourElements(m4, v4), 1);
    EXPECT_NEAR(v4[0], 1, 1e-12);
    EXPECT_NEAR(v4[1], 2, 1e-12);
    EXPECT_NEAR(v4[2], 3, 1e-12);
    EXPECT_NEAR(v4[3], 1, 1e-12);
}

// A quartic symmetric about a point with one real pair of roots has a single real resolvent root, at
// which a^2/4 - b + y is zero; rounding left it just below zero and every root was lost, also inside the
// degree 5 and 6 walks that solve such a quartic for their derivative.
TEST(Solver, QuarticSymmetricAboutAPointKeepsItsRoots) {
    struct Case {
        double a, b, c, d;
        std::vector<double> roots; // in the order reported
        bool sorted;
    } cases[] = {
        // (x - 0.3)(x - 0.7)(x^2 - x + 0.34)
        {-2, 1.55, -0.55, 0.0714, {0.7, 0.3}, false},
        // (t^2 - 0.16)(t^2 + 0.04), t = x + 1.5
        {6, 13.38, 13.14, 4.7861, {-1.1, -1.9}, false},
        // (t^2 - 0.36)(t^2 + 0.25), t = x + 0.75
        {3, 3.265, 1.5225, 0.16453125, {-0.15, -1.35}, false},
        // (x - 0.1)(x - 0.3)(x - 0.7)(x - 0.9)
        {-2, 1.3, -0.3, 0.0189, {0.1, 0.3, 0.7, 0.9}, true},
        // (t^2 - 1)(t^2 + 1), t = x + 0.000005: a and c just above the biquadratic tolerance
        {2e-5, 1.5e-10, 5e-16, -1, {-1.000005, 0.999995}, true},
    };
    for (const auto& c : cases) {
        double r[4];
        std::vector<double> got = Take(r, GetRealAnswerOfFourTimeEquation(c.a, c.b, c.c, c.d, r));
        if (c.sorted)
            std::sort(got.begin(), got.end());
        ExpectRoots(got, c.roots, 1e-9, "symmetric quartic");
    }
    // Through the degree 5 route with a vanishing leading coefficient.
    double quintic[6] = {0, 1, -2, 1.55, -0.55, 0.0714};
    double r[6];
    ExpectRoots(Take(r, GetAnswerofFiveEquation(quintic, r, 0, 1)), {0.7, 0.3}, 1e-9, "quintic");

    struct SexticCase {
        std::vector<double> c; // highest power first
        double lo, hi;
        std::vector<double> want;
    } sextics[] = {
        {{1, -3, 4.3125, -3.625, 1.575, -0.2625, 0.008125},
         0,
         1,
         {0.039502915624, 0.274431652739, 0.725568347261, 0.960497084376}},
        // (x - 0.1)(x - 0.3)(x - 0.7)(x - 0.9)(x^2 - x + 0.75)
        {{1, -3, 4.05, -3.1, 1.2939, -0.2439, 0.014175}, -0.5, 1.5, {0.1, 0.3, 0.7, 0.9}},
    };
    for (auto& s : sextics) {
        ASSERT_EQ(s.c.size(), 7u);
        ExpectRoots(Take(r, GetAnswerofSixEquation(s.c.data(), r, s.lo, s.hi)), s.want, 1e-8, "sextic");
    }
}

namespace {

// The polynomial with the given real roots and complex pairs re +- im i, highest power first.
std::vector<double> FromRoots(const std::vector<double>& real, const std::vector<std::pair<double, double>>& pairs) {
    std::vector<double> p{1};
    for (double r : real)
        Multiply(p, {1, -r});
    for (const auto& z : pairs)
        Multiply(p, {1, -2 * z.first, z.first * z.first + z.second * z.second});
    return p;
}

// Every reported root is near a known one and no known root is missed; the tolerance is the root's
// condition: the rounding of the coefficients (about eps times the sum of the terms' magnitudes) divided
// by the slope there.
void ExpectKnownRoots(const std::vector<double>& p, const std::vector<double>& known, const double* got, int n,
                      const std::string& what) {
    auto tolerance = [&](double x) {
        double mag = 0, slope = 0, xp = 1;
        int degree = (int)p.size() - 1;
        for (int k = degree; k >= 0; k--, xp *= std::fabs(x))
            mag += std::fabs(p[k]) * xp;
        for (size_t i = 0; i < p.size() - 1; i++)
            slope = slope * x + p[i] * double(degree - (int)i);
        return 1e-12 + 1e3 * 2.2e-16 * mag / std::max(std::fabs(slope), 1e-300);
    };
    EXPECT_EQ(n, (int)known.size()) << what;
    for (int i = 0; i < n; i++) {
        double best = 1e300;
        for (double r : known)
            best = std::min(best, std::fabs(r - got[i]));
        EXPECT_LE(best, tolerance(got[i])) << what << " reported root " << got[i];
    }
    for (double r : known) {
        double best = 1e300;
        for (int i = 0; i < n; i++)
            best = std::min(best, std::fabs(r - got[i]));
        EXPECT_LE(best, tolerance(r)) << what << " lost root " << r;
    }
}

} // namespace

// Cubics with one real root away from 0 and a close complex pair, and quartics with clustered real roots
// or clustered real roots beside a close pair: every root is found, no false one reported.
TEST(Solver, ClusteredRootsFixedSeed) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> centre(-10, 10), spread(0.01, 0.05), imag(0.005, 0.05);
    for (int t = 0; t < 400; t++) {
        std::string what = "case " + std::to_string(t);
        double c = centre(rng), r[4];
        // The cubic: the real root at c, the pair a few units away.
        double far = c + (t % 2 ? 1 : -1) * (1 + 3 * spread(rng) * 20);
        std::vector<double> p3 = FromRoots({far}, {{c, imag(rng)}});
        ExpectKnownRoots(p3, {far}, r, GetRealAnswerOfThreeTimeEquation(p3[1], p3[2], p3[3], r), "cubic " + what);

        // The quartic: four roots at least 0.01 apart within 0.2 of c, or two of them and a close pair.
        std::vector<double> real{c};
        while ((int)real.size() < 4) {
            double x = real.back() + spread(rng);
            real.push_back(x);
        }
        std::vector<double> p4 = FromRoots(real, {});
        ExpectKnownRoots(p4, real, r, GetRealAnswerOfFourTimeEquation(p4[1], p4[2], p4[3], p4[4], r),
                         "quartic " + what);
        std::vector<double> two{real[0], real[1]};
        p4 = FromRoots(two, {{real[2], imag(rng)}});
        ExpectKnownRoots(p4, two, r, GetRealAnswerOfFourTimeEquation(p4[1], p4[2], p4[3], p4[4], r),
                         "quartic with a pair " + what);
        p4 = FromRoots({}, {{real[0], imag(rng)}, {real[2], imag(rng)}});
        ExpectKnownRoots(p4, {}, r, GetRealAnswerOfFourTimeEquation(p4[1], p4[2], p4[3], p4[4], r),
                         "quartic with two pairs " + what);
    }
}

TEST(Solver, NonFiniteInputHasNoRoots) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    double r[6];
    EXPECT_EQ(GetRealAnswerOfTwoTimeEquation(1, nan, 1, r), 0);
    EXPECT_EQ(GetRealAnswerOfThreeTimeEquation(1, 2, inf, 1, r), 0);
    EXPECT_EQ(GetRealAnswerOfThreeTimeEquation(nan, 0, -1, r), 0);
    EXPECT_EQ(GetRealAnswerOfFourTimeEquation(1, -inf, 0, -1, r), 0);
    EXPECT_EQ(GetRealAnswerOfFourTimeEquation(0, -5, 0, nan, r), 0); // the biquadratic road too
    double quintic[6] = {1, 0, 0, 0, 0, -32};
    EXPECT_EQ(GetAnswerofFiveEquation(quintic, r, 0, inf), 0);
    quintic[3] = nan;
    EXPECT_EQ(GetAnswerofFiveEquation(quintic, r, 0, 5), 0);
    double sextic[7] = {1, 0, 0, 0, 0, 0, -64};
    EXPECT_EQ(GetAnswerofSixEquation(sextic, r, -inf, 5), 0);
    EXPECT_EQ(GetAnswerofSixEquation(sextic, r, nan, 5), 0);
    sextic[6] = inf;
    EXPECT_EQ(GetAnswerofSixEquation(sextic, r, 0, 5), 0);
}
