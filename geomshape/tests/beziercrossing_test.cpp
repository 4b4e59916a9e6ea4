// The crossing of scan lines with a part of a Bezier, worked out once per part, against
// GetIntPointofRealLineSpline line by line: the same first crossing to the bit, and none where it finds none;
// two lines at once give the same crossings as one at a time.
#include "../beziercrossing.h"

#include "bezier.h"
#include "ringcontain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Curves of one kind, made from the random numbers.
enum class Kind { FontQuadratic, Cubic, NearlyStraight, SmallIntegers, NearlyLevel };

void MakeCurve(Kind kind, std::mt19937_64& rng, CDPoint* c) {
    std::uniform_real_distribution<double> u(0, 1);
    const double scale = std::pow(10.0, (int)(rng() % 7) - 3);
    const double ox = (u(rng) - 0.5) * 1000, oy = (u(rng) - 0.5) * 1000;
    switch (kind) {
    case Kind::FontQuadratic: { // a quadratic of font units raised to a cubic: its t^3 term is rounding
        CDPoint q[3];
        for (CDPoint& p : q)
            p = CDPoint(ox + std::round((u(rng) - 0.5) * 2000) / 64 * scale * 0.01,
                        oy + std::round((u(rng) - 0.5) * 2000) / 64 * scale * 0.01);
        c[0] = q[0], c[3] = q[2];
        c[1] = CDPoint(q[0].x + 2.0 / 3 * (q[1].x - q[0].x), q[0].y + 2.0 / 3 * (q[1].y - q[0].y));
        c[2] = CDPoint(q[2].x + 2.0 / 3 * (q[1].x - q[2].x), q[2].y + 2.0 / 3 * (q[1].y - q[2].y));
        break;
    }
    case Kind::Cubic:
        for (int k = 0; k < 4; k++)
            c[k] = CDPoint(ox + (u(rng) - 0.5) * scale, oy + (u(rng) - 0.5) * scale);
        break;
    case Kind::NearlyStraight: { // handles on the chord, a hair off it, or on the ends
        const CDPoint a(ox, oy), b(ox + (u(rng) - 0.5) * scale, oy + (u(rng) - 0.5) * scale);
        for (int k = 0; k < 4; k++) {
            const double t = k / 3.0 + (u(rng) - 0.5) * 1e-9 * (double)(rng() % 2);
            c[k] = CDPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
        if (rng() % 4 == 0)
            c[1] = c[0];
        if (rng() % 4 == 0)
            c[2] = c[3];
        break;
    }
    case Kind::SmallIntegers: // exact arithmetic, ties and zero terms
        for (int k = 0; k < 4; k++)
            c[k] = CDPoint((double)(rng() % 9) - 4, (double)(rng() % 9) - 4);
        break;
    case Kind::NearlyLevel: // parts about as high as the tolerance
        for (int k = 0; k < 4; k++)
            c[k] = CDPoint(ox + (u(rng) - 0.5) * scale, oy + (u(rng) - 0.5) * 1e-4 * (double)(rng() % 3));
        break;
    }
}

// A line for the part: inside, at and near its ends (within the tolerance, next doubles), outside, and
// near the level where the part turns.
double LineFor(const CDPoint* part, int j, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    const double lo = std::min(part[0].y, part[3].y), hi = std::max(part[0].y, part[3].y);
    switch (rng() % 9) {
    case 0:
        return lo + (hi - lo) * u(rng);
    case 1:
        return lo + (u(rng) - 0.5) * 4e-5;
    case 2:
        return hi + (u(rng) - 0.5) * 4e-5;
    case 3:
        return lo + (hi - lo) * j / 23.0;
    case 4:
        return rng() % 2 ? lo : hi;
    case 5:
        return lo - (hi - lo) * u(rng) * 3;
    case 6:
        return std::nextafter(rng() % 2 ? lo : hi, rng() % 2 ? HUGE_VAL : -HUGE_VAL);
    case 7:
        return lo + (hi - lo) * u(rng) * 1e-6;
    default: {
        const double A = -part[0].y + 3 * part[1].y - 3 * part[2].y + part[3].y;
        const double B = 3 * part[0].y - 6 * part[1].y + 3 * part[2].y, C = -3 * part[0].y + 3 * part[1].y;
        const double t = std::fabs(A) > 1e-12
                             ? (-B + (rng() % 2 ? 1 : -1) * std::sqrt(std::max(0.0, B * B - 3 * A * C))) / (3 * A)
                             : (B != 0 ? -C / (2 * B) : 0.5);
        return ((A * t + B) * t + C) * t + part[0].y + (u(rng) - 0.5) * std::pow(10.0, -(double)(rng() % 14));
    }
    }
}

// CrossTwo either declines or gives what Cross gives for both lines; 1 where it did not decline.
int SameTwo(const BezierLineCrossing& crossing, double ya, double yb) {
    double xa = 0, xb = 0, wa = 0, wb = 0;
    if (!crossing.CrossTwo(ya, yb, xa, xb))
        return 0;
    EXPECT_TRUE(crossing.Cross(ya, wa) && crossing.Cross(yb, wb));
    EXPECT_TRUE(SameBits(xa, wa) && SameBits(xb, wb)) << ya << " " << yb << ": " << xa << " " << wa << ", " << xb
                                                      << " " << wb;
    return 1;
}

TEST(BezierCrossing, FirstCrossingEqualsTheLineByLineSolution) {
    const Kind kinds[] = {Kind::FontQuadratic, Kind::Cubic, Kind::NearlyStraight, Kind::SmallIntegers,
                          Kind::NearlyLevel};
    for (const Kind kind : kinds) {
        std::mt19937_64 rng(17 + (int)kind);
        int crossed = 0, twos = 0;
        for (int i = 0; i < 4000; i++) {
            CDPoint curve[4];
            MakeCurve(kind, rng, curve);
            // The whole curve, a random part of it, and a part from its start.
            std::uniform_real_distribution<double> u(0, 1);
            double a = u(rng), b = u(rng);
            if (a > b)
                std::swap(a, b);
            const double ranges[3][2] = {{0, 1}, {a, b}, {0, a}};
            for (const auto& range : ranges) {
                CDPoint reference[4], ready[4];
                GetSplitSpline(reference, curve, range[0], range[1]);
                std::memcpy(ready, reference, sizeof ready);
                BezierLineCrossing crossing;
                crossing.Set(ready);
                double before = 0;
                for (int j = 0; j < 24; j++) {
                    const double y = LineFor(reference, j, rng);
                    double xs[3];
                    const int n = GetIntPointofRealLineSpline(xs, y, reference);
                    double x = 0;
                    const bool found = crossing.Cross(y, x);
                    ASSERT_EQ(found, n > 0) << "kind " << (int)kind << " curve " << i << " line " << j;
                    if (found) {
                        ASSERT_TRUE(SameBits(x, xs[0]))
                            << "kind " << (int)kind << " curve " << i << " line " << j << ": " << x << " " << xs[0];
                        crossed++;
                    }
                    // Two lines at once: the line before and this one, or none.
                    if (j > 0)
                        twos += SameTwo(crossing, before, y);
                    before = y;
                }
                // Two at a time, as the scan crosses a part.
                const double lo = std::min(reference[0].y, reference[3].y), hi = std::max(reference[0].y, reference[3].y);
                for (int k = 0; k < 40; k += 2)
                    twos += SameTwo(crossing, lo + (hi - lo) * k / 40, lo + (hi - lo) * (k + 1) / 40);
                // The part is turned to run upwards as the line by line solution turns it.
                ASSERT_EQ(std::memcmp(ready, reference, sizeof ready), 0);
            }
        }
        EXPECT_GT(crossed, 20000) << "kind " << (int)kind;
        if (kind != Kind::Cubic) {
            EXPECT_GT(twos, 5000) << "kind " << (int)kind;
        }
    }
}

TEST(BezierCrossing, PointsThatAreNotFiniteCrossNowhere) {
    const CDPoint curve[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    CDPoint part[4];
    std::memcpy(part, curve, sizeof part);
    BezierLineCrossing crossing;
    crossing.Set(part);
    double x = 0;
    EXPECT_FALSE(crossing.Cross(NAN, x));
    EXPECT_TRUE(crossing.Cross(1.5, x));
    EXPECT_DOUBLE_EQ(x, 1.5);
    CDPoint bad[4] = {{0, 0}, {1, NAN}, {2, 2}, {3, 3}}, reference[4];
    std::memcpy(reference, bad, sizeof reference);
    crossing.Set(bad);
    double xs[3];
    const int n = GetIntPointofRealLineSpline(xs, 1.5, reference);
    EXPECT_EQ(crossing.Cross(1.5, x), n > 0);
}

} // namespace
