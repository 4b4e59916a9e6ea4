// Polynomial root solvers of degree 2 to 6 against GSL's gsl_poly_complex_solve (companion matrix QR),
// on the same random polynomials with real roots in [-10, 10]. Reports the time per polynomial and, as
// counters, the largest error of a reported root against the nearest true root and the share of true
// roots that were not reported. Only GSL's roots with a negligible imaginary part count as real.
#include "eqsolve.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times two polynomial solvers on equal input and measures their accuracy. Polys builds
// polynomials from known roots, and SolveOurs and SolveGsl bring the coefficients into the form
// each solver takes. Ours and Gsl first run the timed loop and then solve each polynomial once
// more, untimed, to feed Accuracy.
constexpr int kPolys = 1000;
constexpr double kImagTol = 1e-7;

struct Poly {
    std::vector<double> roots;  // true roots
    std::vector<double> coeffs; // highest power first, leading coefficient 1
};

// The degree is both the index into sets, so at most 6, and part of the seed, so each degree has
// its own repeatable set.
const std::vector<Poly>& Polys(int degree) {
    static std::vector<Poly> sets[7];
    std::vector<Poly>& set = sets[degree];
    if (set.empty()) {
        std::mt19937 rng(2024 + degree);
        std::uniform_real_distribution<double> u(-10, 10);
        for (int i = 0; i < kPolys; i++) {
            Poly p;
            std::vector<double> c{1};
            for (int k = 0; k < degree; k++) {
                double r = u(rng);
                p.roots.push_back(r);
                c.push_back(0);
                // Multiplies by (x - r) in place. Going from the back, c[j - 1] still holds its
                // old value when it is used: the roots 2 and 3 take {1} to {1, -2} and then to {1,
                // -5, 6}.
                for (size_t j = c.size() - 1; j > 0; j--)
                    c[j] -= c[j - 1] * r;
            }
            p.coeffs = c;
            set.push_back(p);
        }
    }
    return set;
}

// Each reported root is held against the nearest true one, so a missed root does not show in
// maxErr but only as found falling behind expected. A root reported twice counts twice.
struct Accuracy {
    double maxErr = 0;
    long found = 0, expected = 0;
    void Add(const Poly& p, const double* got, int n) {
        expected += (long)p.roots.size();
        for (int i = 0; i < n; i++) {
            double best = 1e300;
            for (double r : p.roots)
                best = std::min(best, std::fabs(r - got[i]));
            maxErr = std::max(maxErr, best);
        }
        found += n;
    }
};

// The solvers get the copy w, so the shared polynomial stays unchanged. Degree 4 passes no leading
// coefficient, which is 1 by construction; degrees 5 and 6 get an interval half a unit wider than
// the range of the roots at each end.
int SolveOurs(int degree, const std::vector<double>& c, double* roots) {
    double w[7];
    std::copy(c.begin(), c.end(), w);
    switch (degree) {
    case 2:
        return GetRealAnswerOfTwoTimeEquation(w[0], w[1], w[2], roots);
    case 3:
        return GetRealAnswerOfThreeTimeEquation(w[0], w[1], w[2], w[3], roots);
    case 4:
        return GetRealAnswerOfFourTimeEquation(w[1], w[2], w[3], w[4], roots);
    case 5:
        return GetAnswerofFiveEquation(w, roots, -10.5, 10.5);
    default:
        return GetAnswerofSixEquation(w, roots, -10.5, 10.5);
    }
}

void Ours(benchmark::State& state) {
    int degree = (int)state.range(0);
    const auto& polys = Polys(degree);
    double roots[6];
    for (auto _ : state)
        for (const Poly& p : polys)
            benchmark::DoNotOptimize(SolveOurs(degree, p.coeffs, roots));
    Accuracy acc;
    // The solver call is an argument of Add, so roots is filled before Add reads it.
    for (const Poly& p : polys)
        acc.Add(p, roots, SolveOurs(degree, p.coeffs, roots));
    state.SetItemsProcessed(state.iterations() * kPolys);
    state.counters["max_err"] = acc.maxErr;
    state.counters["found_share"] = (double)acc.found / acc.expected;
}

// GSL wants the constant term first, so the coefficients are turned round. z receives pairs of
// real and imaginary part, 12 numbers for degree 6; a failed solve counts as no roots.
int SolveGsl(int degree, const std::vector<double>& c, gsl_poly_complex_workspace* ws, double* roots) {
    double ascending[7], z[12];
    for (int i = 0; i <= degree; i++)
        ascending[i] = c[degree - i];
    if (gsl_poly_complex_solve(ascending, degree + 1, ws, z) != 0)
        return 0;
    int n = 0;
    // Roots lying close together can come out as a conjugate pair; with imaginary parts of
    // kImagTol or more both are left out, which lowers found_share.
    for (int i = 0; i < degree; i++)
        if (std::fabs(z[2 * i + 1]) < kImagTol)
            roots[n++] = z[2 * i];
    return n;
}

void Gsl(benchmark::State& state) {
    int degree = (int)state.range(0);
    const auto& polys = Polys(degree);
    // The workspace is sized by the number of coefficients, one more than the degree, and is made
    // once outside the loop so that its allocation is not timed.
    gsl_poly_complex_workspace* ws = gsl_poly_complex_workspace_alloc(degree + 1);
    double roots[6];
    for (auto _ : state)
        for (const Poly& p : polys)
            benchmark::DoNotOptimize(SolveGsl(degree, p.coeffs, ws, roots));
    Accuracy acc;
    for (const Poly& p : polys)
        acc.Add(p, roots, SolveGsl(degree, p.coeffs, ws, roots));
    gsl_poly_complex_workspace_free(ws);
    state.SetItemsProcessed(state.iterations() * kPolys);
    state.counters["max_err"] = acc.maxErr;
    state.counters["found_share"] = (double)acc.found / acc.expected;
}

} // namespace

BENCHMARK(Ours)->DenseRange(2, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(Gsl)->DenseRange(2, 6)->Unit(benchmark::kMicrosecond);
