// Points and directions along figures and paths, layouts along a path, and the building of arcs,
// ellipses, slanted rectangles and borders.
#include "pathposition.h"

#include "figtestutil.h"
#include "figuregeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace figtest;

namespace {

// A zero vector comes back unchanged instead of being divided by its length, so the mark point
// case can compare its direction with (0, 0).
CDPoint Unit(CDPoint v) {
    double l = std::hypot(v.x, v.y);
    return l > 0 ? CDPoint(v.x / l, v.y / l) : v;
}

TEST(PathPosition, PointAndDirectionAlongOneFigure) {
    const double s2 = std::sqrt(0.5);
    CDPoint circleFocus(0, 0);
    struct FigCase {
        const char* name;
        tagFIGURE f;
        double d;
        CDPoint point;
        CDPoint direction; // unit
    };
    // The arcs and circles have radius 1, so the distance d equals the angle travelled in radians.
    // The clockwise quarter arc starts at pi / 2 and after pi / 8 stands at 3 pi / 8, where the
    // clockwise tangent is (sin, -cos).
    const std::vector<FigCase> cases = {
        {"segment", Line(CDPoint(0, 0), CDPoint(10, 0)), 4, {4, 0}, {1, 0}},
        {"quarter arc, counter-clockwise",
         Arc(CDPoint(1, 0), CDPoint(0, 1), 1),
         M_PI / 4,
         {s2, s2},
         {-s2, s2}},
        {"quarter arc, clockwise",
         Arc(CDPoint(0, 1), CDPoint(1, 0), 0),
         M_PI / 8,
         {std::cos(3 * M_PI / 8), std::sin(3 * M_PI / 8)},
         {std::sin(3 * M_PI / 8), -std::cos(3 * M_PI / 8)}},
        {"circle, counter-clockwise",
         Fig(FIG_ELLIPSE, CDPoint(1, 0), CDPoint(0, 0), circleFocus, CDPoint(1, 0), 1),
         M_PI / 2,
         {0, 1},
         {-1, 0}},
        {"circle, clockwise",
         Fig(FIG_ELLIPSE, CDPoint(1, 0), CDPoint(0, 0), circleFocus, CDPoint(1, 0), 0),
         M_PI / 2,
         {0, -1},
         {-1, 0}},
        {"straight Bezier",
         Bezier(CDPoint(0, 0), CDPoint(1, 0), CDPoint(2, 0), CDPoint(3, 0)),
         1.5,
         {1.5, 0},
         {1, 0}},
        {"Bezier at its start",
         Bezier(CDPoint(0, 0), CDPoint(0, 1), CDPoint(1, 1), CDPoint(1, 0)),
         0,
         {0, 0},
         {0, 1}},
        {"mark point", Mark(CDPoint(3, 4)), 1, {3, 4}, {0, 0}},
    };
    for (const FigCase& k : cases) {
        CDPoint p, dir;
        GetFigurePoint(k.f, p, dir, k.d);
        ExpectNear(p, k.point, 1e-4, std::string(k.name) + ": point");
        ExpectNear(Unit(dir), k.direction, 1e-4, std::string(k.name) + ": direction");
    }
}

// A segment of length 4 from (0, 0), then a half circle of radius 2 counter-clockwise about (4, 2).
void BuildPath(CFigureArray& path) {
    path.Add(Line(CDPoint(0, 0), CDPoint(4, 0)));
    path.Add(Arc(CDPoint(4, 0), CDPoint(4, 4), 1, CDPoint(4, 2)));
}

TEST(PathPosition, CursorWalksAPathOfLinesAndArcs) {
    CFigureArray path;
    BuildPath(path);
    // These three variables are the cursor: each call takes them up where the call before left
    // them. At the start nothing of figure 0 is used and its whole length, 4, is left.
    int figure = 0;
    double used = 0, left = GetLineLength(path.GetAt(0));
    struct Step {
        double advance;
        CDPoint point;
        CDPoint direction;
        int figure;
    };
    // Each advance is measured from the previous stop, not from the start of the path. 1 + 3
    // reaches the joint at 4 and still counts as figure 0; pi more is half of the arc, at (6, 2).
    // Once the path is used up the index becomes 2, the number of figures, and a further advance
    // leaves the point where it was.
    const std::vector<Step> steps = {
        {1, {1, 0}, {1, 0}, 0},
        {3, {4, 0}, {1, 0}, 0}, // exactly the end of the first figure
        {M_PI, {6, 2}, {0, 1}, 1},
        {M_PI / 2, {4 + std::sqrt(2.0), 2 + std::sqrt(2.0)}, {-std::sqrt(0.5), std::sqrt(0.5)}, 1},
        {100, {4, 4}, {-1, 0}, 2}, // past the end: the end of the last figure
        {1, {4, 4}, {-1, 0}, 2},
    };
    for (size_t i = 0; i < steps.size(); i++) {
        CDPoint p, dir;
        GetWordCenterPos(path, p, dir, steps[i].advance, figure, used, left);
        ExpectNear(p, steps[i].point, 1e-4, "step " + std::to_string(i));
        ExpectNear(Unit(dir), steps[i].direction, 1e-4, "step direction " + std::to_string(i));
        EXPECT_EQ(figure, steps[i].figure) << i;
    }
}

TEST(PathPosition, EvenLayoutOnClosedAndOpenPaths) {
    CFigureArray closed, open;
    closed.Add(Line(CDPoint(0, 0), CDPoint(2, 0)));
    closed.Add(Line(CDPoint(2, 0), CDPoint(2, 2)));
    closed.Add(Line(CDPoint(2, 2), CDPoint(0, 2)));
    closed.Add(Line(CDPoint(0, 2), CDPoint(0, 0)));
    open.Add(Line(CDPoint(0, 0), CDPoint(6, 0)));

    CDPointArray pos, dir;
    pos.Add(CDPoint(-1, -1)); // kept: the arrays are appended to
    dir.Add(CDPoint(-1, -1));
    // The perimeter is 8, and on a closed path four copies divide it into four gaps of 2, so the
    // last copy does not fall on the first.
    GetPastebyLineParas(closed, pos, dir, 4, 1, 0);
    ASSERT_EQ(pos.GetSize(), 5);
    const CDPoint closedWant[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i = 0; i < 4; i++)
        ExpectNear(pos[i + 1], closedWant[i], 1e-9, "closed " + std::to_string(i));
    // Index 2 is the second copy because of the seeded entry. It sits on a corner, and the
    // direction is that of the side ending there, not of the side starting there, (0, 1).
    ExpectNear(Unit(dir[2]), CDPoint(1, 0), 1e-9, "direction at the end of the first side");

    pos.RemoveAll(), dir.RemoveAll();
    // An open path gets a copy on each end, so four copies share three gaps: 6 / 3 = 2.
    GetPastebyLineParas(open, pos, dir, 4, 0, 0);
    ASSERT_EQ(pos.GetSize(), 4);
    for (int i = 0; i < 4; i++) {
        ExpectNear(pos[i], CDPoint(2.0 * i, 0), 1e-9, "open " + std::to_string(i));
        ExpectNear(dir[i], CDPoint(1, 0), 0, "not following");
    }
}

TEST(PathPosition, GrowingCopiesAlongAPath) {
    CFigureArray path;
    path.Add(Line(CDPoint(0, 0), CDPoint(20, 0)));
    CDPointArray pos, dir;
    // Widths 2, 4, 8 (the outline's bounds add 0.00004): taken 1 + 4 + 8 = 13; two gaps of 3.5 each.
    GetPastebyGLineParas(path, pos, dir, 3, 0, 0, CDRect(0, 0, 2, 1), 2, 1);
    ASSERT_EQ(pos.GetSize(), 3);
    // Positions are the centres of the copies. The first centre lies on the path's start, so only
    // half its width, 1, uses up length, and the third centre at 16 leaves 4 for its other half up
    // to the end at 20.
    ExpectNear(pos[0], CDPoint(0, 0), 1e-3, "first");
    ExpectNear(pos[1], CDPoint(1 + 3.5 + 2, 0), 1e-3, "second");
    ExpectNear(pos[2], CDPoint(6.5 + 2 + 3.5 + 4, 0), 1e-3, "third");

    // Growing gaps: divisor 1 + 2, first gap 7 / 3, second 14 / 3.
    pos.RemoveAll(), dir.RemoveAll();
    GetPastebyGLineParas(path, pos, dir, 3, 0, 0, CDRect(0, 0, 2, 1), 2, 0);
    ASSERT_EQ(pos.GetSize(), 3);
    ExpectNear(pos[1], CDPoint(1 + 7.0 / 3 + 2, 0), 1e-3, "second, growing gaps");
    ExpectNear(pos[2], CDPoint(1 + 7.0 / 3 + 2 + 2 + 14.0 / 3 + 4, 0), 1e-3, "third, growing gaps");
}

TEST(PathPosition, EllipseAsQuarterArcs) {
    struct EllipseCase {
        const char* name;
        double a, b, angle;
        CDPoint first; // start of the first quarter
    };
    const std::vector<EllipseCase> cases = {
        {"circle", 2, 2, 0, {3, 1}},
        {"ellipse turned a quarter", 3, 1, M_PI / 2, {1, 4}},
        {"angle beyond a full turn", 3, 1, 2 * 6.2831853 + M_PI / 2, {1, 4}},
        {"angle beyond a full turn backwards", 3, 1, -6.2831853 - M_PI / 2, {1, -2}},
    };
    const CDPoint centre(1, 1);
    for (const EllipseCase& k : cases) {
        CFigureArray out;
        GetEllipseFigure(out, centre, k.a, k.b, k.angle);
        ASSERT_EQ(out.GetSizes(), 4) << k.name;
        ExpectNear(out.GetAt(0).pt[0], k.first, 1e-6, k.name);
        double total = 0;
        for (int i = 0; i < 4; i++) {
            tagFIGURE f = out.GetAt(i);
            EXPECT_EQ(f.type, FIG_EARC);
            EXPECT_EQ(f.flag, 1);
            ExpectNear(f.pt[1], centre, 0, k.name);
            if (i > 0)
                ExpectNear(f.pt[0], out.GetAt(i - 1).pt[3], 0, k.name);
            total += GetLineLength(f);
        }
        ExpectNear(out.GetAt(3).pt[3], k.first, 1e-6, k.name);
        // Only a circle has this simple perimeter, here 4 pi, and only with equal half axes does
        // the focus distance sqrt(a * a - b * b) become 0.
        if (k.a == k.b) {
            ExpectNear(out.GetAt(0).pt[2], centre, 0, "a circle's focus is its centre");
            EXPECT_NEAR(total, 2 * M_PI * k.a, 1e-4);
        }
    }
    CFigureArray none;
    // A second half axis longer than the first, or one of length 0, is turned down without adding
    // a figure.
    GetEllipseFigure(none, centre, 1, 2, 0);
    GetEllipseFigure(none, centre, 2, 0, 0);
    EXPECT_EQ(none.GetSizes(), 0);
}

TEST(PathPosition, EllipticArcSplitAtAxisPoints) {
    auto at = [](double a, double b, double t) { return CDPoint(a * std::cos(t), b * std::sin(t)); };
    struct ArcCase {
        const char* name;
        double t0, t1;
        int pieces;
    };
    // The pieces are one more than the axis points strictly inside the arc, which lie at multiples
    // of pi / 2. From 0.3 to 5.0 these are 1.57, 3.14 and 4.71, giving 4 pieces. An end before the
    // start is reached by going on round: from 1.0 to 0.3 all four are passed, giving 5.
    const std::vector<ArcCase> cases = {
        {"within one quadrant", 0.3, 1.0, 1},       {"across one axis", 0.3, 2.0, 2},
        {"across three axes", 0.3, 5.0, 4},         {"round past the start", 2.0, 1.0, 4},
        {"round within one quadrant", 1.0, 0.3, 5}, {"from an axis point", 0, 2.0, 2},
    };
    for (const ArcCase& k : cases) {
        CFigureArray out;
        int n = GetEArcFigure(out, CDPoint(0, 0), 3, 2, 0, at(3, 2, k.t0), at(3, 2, k.t1));
        EXPECT_EQ(n, k.pieces) << k.name;
        ASSERT_EQ(out.GetSizes(), n) << k.name;
        ExpectNear(out.GetAt(0).pt[0], at(3, 2, k.t0), 1e-6, k.name);
        ExpectNear(out.GetAt(n - 1).pt[3], at(3, 2, k.t1), 1e-6, k.name);
        // The first piece ends at the next axis point after t0. For t0 = 2.0 that is floor(1.27) +
        // 1 = 2 quarters, the point (-3, 0); a start on an axis point goes on to the following
        // one, so no piece of no length appears.
        if (n > 1)
            ExpectNear(out.GetAt(0).pt[3], at(3, 2, (std::floor(k.t0 / (M_PI / 2)) + 1) * M_PI / 2), 1e-6,
                       k.name);
    }
    CFigureArray out;
    EXPECT_EQ(GetEArcFigure(out, CDPoint(0, 0), 0, 0, 0, CDPoint(1, 0), CDPoint(0, 1)), 0);
    // A turn beyond a full one splits where the reduced angle puts the axes.
    EXPECT_EQ(GetEArcFigure(out, CDPoint(0, 0), 3, 2, 3 * 6.2831853, at(3, 2, 0.3), at(3, 2, 2.0)), 2);
}

TEST(PathPosition, RectanglesBordersAndArcs) {
    CFigureArray rect;
    // This line has to disappear: unlike the paste functions above, GetSlantRect replaces what the
    // array held, so four figures remain and not five.
    rect.Add(Line(CDPoint(9, 9), CDPoint(8, 8)));
    GetSlantRect(rect, CDPoint(0, 0), CDPoint(4, 2), 0);
    ASSERT_EQ(rect.GetSizes(), 4);
    ExpectNear(rect.GetAt(0).pt[0], CDPoint(0, 0), 1e-9, "first corner");
    ExpectNear(rect.GetAt(3).pt[3], CDPoint(0, 0), 1e-9, "closed");

    CRingArray rings;
    EXPECT_EQ(GetSuitableBorder(rings, CDRect(0, 0, 10, 10), CDPoint(5, 0), CDPoint(5, 10)), 1);
    ASSERT_EQ(rings.GetRingNumbers(), 1);
    EXPECT_EQ(rings.IsClose(), 1);
    ExpectNear(rings.GetFigure(0, 0).pt[0], CDPoint(5, -2), 1e-9, "along the line");
    ExpectNear(rings.GetFigure(0, 1).pt[3], CDPoint(-5, 12), 1e-9, "closes on the left");
    GetSuitableBorder(rings, CDRect(0, 0, 10, 10), CDPoint(0, 3), CDPoint(10, 3));
    ExpectNear(rings.GetFigure(1, 1).pt[3], CDPoint(12, -5), 1e-9, "level line: above");

    CDPoint centre, start, end;
    double radius = 0;
    // Corners (0, 0) and (10, 0) with the middle (5, 5): the counter-clockwise arc runs below.
    EXPECT_EQ(GetQuickArcPara(CDRect(0, 0, 10, 5), 1, centre, radius, start, end), 0);
    // With half chord 5 and height 5 the radius is (25 + 25) / (2 * 5) = 5, which puts the centre
    // on the chord.
    ExpectNear(centre, CDPoint(5, 0), 1e-9, "centre");
    EXPECT_NEAR(radius, 5, 1e-9);
    EXPECT_NE(GetQuickArcPara(CDRect(0, 0, 10, 5), 0, centre, radius, start, end), 0);
    ExpectNear(start, CDPoint(0, 5), 0, "start");
    ExpectNear(end, CDPoint(10, 5), 0, "end");
}

TEST(PathPosition, WordArraySets) {
    auto make = [](std::vector<int> v) {
        CWordArray a;
        for (int x : v)
            a.Add((WORD)x);
        return a;
    };
    auto list = [](const CWordArray& a) {
        std::vector<int> v;
        for (INT_PTR i = 0; i < a.GetSize(); i++)
            v.push_back(a[i]);
        return v;
    };
    CWordArray a = make({1, 2, 2, 3, 5}), b = make({2, 4, 5, 6});
    CWordArray diff = make({9});
    // Both copies of 2 go, since a value found in b is dropped however often a holds it. The 9
    // goes too, because the old contents of the result are replaced.
    EXPECT_EQ(GetWordArrayDiff(diff, a, b), 2);
    EXPECT_EQ(list(diff), (std::vector<int>{1, 3}));
    CWordArray x = make({9});
    // Here the 9 stays and is counted: 1 and 3 from a, 4 and 6 from b, and the old entry make 5.
    EXPECT_EQ(GetWordArrayXOR(x, a, b), 5);
    EXPECT_EQ(list(x), (std::vector<int>{9, 1, 3, 4, 6}));
}

} // namespace
