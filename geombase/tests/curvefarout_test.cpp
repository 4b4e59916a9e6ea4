// Circles, ellipses and their arcs far from the origin: the refinement ends, in time, wherever the curve
// lies, and holds the curve as closely as the coordinates there can.
#include "curvepoints.h"
#include "geombase.h"
#include "inchild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

constexpr unsigned kChildSeconds = 60;

// The spacing of doubles at the size of x.
double Spacing(double x) {
    return std::nextafter(std::fabs(x), HUGE_VAL) - std::fabs(x);
}

// Each curve of radius r (an ellipse r by r / 2) about centre, with step: its points' count and the largest
// distance of a point from the circle, or from the ellipse's own frame; "count worst" per curve.
std::string Curves(CDPoint centre, double r, double step) {
    std::ostringstream text;
    CDPointArray out;
    const auto circleWorst = [&] {
        double worst = 0;
        for (INT_PTR i = 0; i < out.GetSize(); ++i)
            worst = std::fmax(worst, std::fabs(std::hypot(out[i].x - centre.x, out[i].y - centre.y) - r));
        return worst;
    };
    GetCirclePoints(out, centre, r, step);
    text << out.GetSize() << " " << circleWorst() << "\n";
    out.RemoveAll();
    GetArcPoints(out, centre, r, centre + CDPoint(r, 0), centre + CDPoint(-r * 0.6, r * 0.8), step);
    text << out.GetSize() << " " << circleWorst() << "\n";
    for (int whole = 0; whole < 2; ++whole) {
        out.RemoveAll();
        const double a = r, b = r / 2, turn = 0.3;
        if (whole)
            GetEllipsePoints(out, centre, a, b, turn, step);
        else
            GetEllipseArcPoints(out, centre, a, b, turn, centre + CDPoint(a, 0).GetRotate(turn),
                                centre + CDPoint(0, -b).GetRotate(turn), step);
        double worst = 0;
        for (INT_PTR i = 0; i < out.GetSize(); ++i) {
            const CDPoint f = (out[i] - centre).GetRotate(-turn);
            // Distance along the normal, to first order: the implicit form's value over its gradient.
            const double g = std::hypot(2 * f.x / (a * a), 2 * f.y / (b * b));
            const double v = f.x * f.x / (a * a) + f.y * f.y / (b * b) - 1;
            worst = std::fmax(worst, g > 0 ? std::fabs(v) / g : std::hypot(f.x, f.y));
        }
        text << out.GetSize() << " " << worst << "\n";
    }
    return text.str();
}

struct Curve {
    long long count;
    double worst;
};

std::vector<Curve> Parsed(const std::string& text) {
    std::vector<Curve> curves;
    std::istringstream in(text);
    Curve c{};
    while (in >> c.count >> c.worst)
        curves.push_back(c);
    return curves;
}

// A round hole of 2.5 mm radius (and the ellipse and arcs beside it) at 1e12, 4e14, 1e15 and 1e20 mm, and
// at -1e15: refined in a child that must end in time. Each point lies on the curve within the step and the
// rounding of its coordinates, and there are at most twice as many points as near the origin.
TEST(CurveFarOut, RefinementEndsAndHoldsTheCurveAsItsCoordinatesCan) {
    const double r = 2.5, step = 0.01;
    const std::vector<Curve> near = Parsed(Curves(CDPoint(3.3, -1.7), r, step));
    ASSERT_EQ(near.size(), 4u);
    for (double place : {1e12, 4e14, 1e15, -1e15, 1e20}) {
        const CDPoint centre(place, place * 0.75);
        const inchild::Outcome o = inchild::Run([&] { return Curves(centre, r, step); }, kChildSeconds);
        ASSERT_TRUE(o.ended) << place << ": " << o.why;
        const std::vector<Curve> far = Parsed(o.text);
        ASSERT_EQ(far.size(), near.size()) << place;
        const double rounding = 16 * Spacing(std::fabs(place) + r);
        for (size_t k = 0; k < far.size(); ++k) {
            // Where a double's steps are coarser than the curve (1e20 mm), an arc's ends meet and it adds nothing.
            if (Spacing(place) < r / 4) {
                EXPECT_GT(far[k].count, 1) << place << " curve " << k;
            }
            EXPECT_LE(far[k].count, 2 * near[k].count) << place << " curve " << k;
            EXPECT_LE(far[k].worst, step + rounding) << place << " curve " << k;
        }
    }
    // Where the coordinates still hold steps far below the tolerance, the curve is refined as near the
    // origin.
    const std::vector<Curve> at1e12 = Parsed(Curves(CDPoint(1e12, 7.5e11), r, step));
    for (size_t k = 0; k < at1e12.size(); ++k)
        EXPECT_GE(at1e12[k].count * 2, near[k].count) << "curve " << k;
}

} // namespace
