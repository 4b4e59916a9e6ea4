// Flattening ring sets into rings of segments, and the rotational sense of closed chains made of
// segments, arcs, ellipses and Beziers, in both directions.
#include "ringarray.h"

#include "figtestutil.h"
#include "figuregeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace figtest;

namespace {

void Chain(CFigureArray& a, std::initializer_list<tagFIGURE> figs) {
    a.RemoveAll();
    for (const tagFIGURE& f : figs)
        a.Add(f);
}

// The same chain walked the other way.
void Reverse(CFigureArray& a) {
    ReverseFigureArray(a);
}

CDPoint On(double r, double deg) {
    return CDPoint(r * std::cos(deg * GEOM_PI / 180), r * std::sin(deg * GEOM_PI / 180));
}

// A mark point, a ring of a line, an arc and a line, and a ring of one segment of no length.
void MarkRingAndPoint(CRingArray& in, CFigureArray& figs) {
    // The order fixes the ring numbers the tests rely on: 0 for the mark point, 1 for the closed
    // chain and 2 for the segment of no length. Of these only ring 1 can be flattened into
    // segments.
    in.AddPoint(CDPoint(5, 5));
    Chain(figs, {Line({1, 0}, {2, 0}), Arc({2, 0}, {0, 2}, 1, {0, 0}), Line({0, 2}, {1, 0})});
    in.AddNewRing(figs);
    Chain(figs, {Line({3, 3}, {3, 3})});
    in.AddNewRing(figs);
}

} // namespace

TEST(RingFlatten, SegmentsRememberTheirFigures) {
    CRingArray in;
    CFigureArray figs;
    MarkRingAndPoint(in, figs);
    Chain(figs, {Arc({0, 2}, {2, 0}, 0, {0, 0})}); // clockwise, from point 0 to point 3
    in.AddNewRing(figs);

    CRingArray out;
    CWordArray source;
    // The old entry here and the old point in out must both be gone afterwards, as GetLineRing
    // replaces its outputs.
    source.Add(77);
    out.AddPoint(CDPoint(9, 9));
    GetLineRing(out, source, in, 0.01);
    ASSERT_EQ(out.GetRingNumbers(), 2) << "the mark point and the zero segment give no ring";
    ASSERT_EQ(source.GetSize(), 2);
    // source tells which input ring an output ring came from. Input rings 0 and 2 give nothing, so
    // output rings 0 and 1 map to 1 and 3.
    EXPECT_EQ(source[0], 1);
    EXPECT_EQ(source[1], 3);

    for (int r = 0; r < 2; r++) {
        const int n = out.GetRingFigureNumber(r);
        ASSERT_GT(n, 3);
        for (int i = 0; i < n; i++) {
            tagFIGURE s = out.GetFigure(r, i);
            EXPECT_EQ(s.type, FIG_LINE);
            if (i > 0) {
                ExpectNear(s.pt[0], out.GetFigure(r, i - 1).pt[3], 0, "segments join");
            }
            CDPoint p = s.pt[3];
            // The flag of a segment is the index of its figure within the input ring. Ring 1 is
            // all arc; in ring 0 only flag 1 marks the arc, and the closing line has to be left
            // out since it ends at (1, 0), at distance 1.
            if (r == 1 || s.flag == 1) {
                EXPECT_NEAR(p.GetLength(), 2, 1e-9) << "arc points lie on the circle";
            }
        }
    }
    // Ring 0: the first line, the arc's pieces, the closing line, in order.
    const int n0 = out.GetRingFigureNumber(0);
    EXPECT_EQ(out.GetFigure(0, 0).flag, 0);
    EXPECT_EQ(out.GetFigure(0, 1).flag, 1);
    EXPECT_EQ(out.GetFigure(0, n0 - 2).flag, 1);
    EXPECT_EQ(out.GetFigure(0, n0 - 1).flag, 2);
    ExpectNear(out.GetFigure(0, 0).pt[0], {1, 0}, 0, "starts at the ring's start");
    ExpectNear(out.GetFigure(0, n0 - 1).pt[3], {1, 0}, 0, "closing line");
    // Ring 1 runs clockwise from (0, 2) to (2, 0) through the first quadrant.
    const int n1 = out.GetRingFigureNumber(1);
    ExpectNear(out.GetFigure(1, 0).pt[0], {0, 2}, 1e-9, "clockwise start");
    ExpectNear(out.GetFigure(1, n1 - 1).pt[3], {2, 0}, 1e-9, "clockwise end");
    // Going round the other way would also join the two ends, but through the other three
    // quadrants, where x or y is negative.
    for (int i = 0; i < n1; i++) {
        CDPoint p = out.GetFigure(1, i).pt[3];
        EXPECT_GE(p.x, -1e-9);
        EXPECT_GE(p.y, -1e-9);
    }
}

TEST(RingFlatten, EmptyInputGivesEmptyOutput) {
    CRingArray in, out;
    CWordArray source;
    source.Add(1);
    out.AddPoint(CDPoint(1, 1));
    GetLineRing(out, source, in, 0.01);
    EXPECT_EQ(out.GetRingNumbers(), 0);
    EXPECT_EQ(source.GetSize(), 0);
}

// The point form walks every ring the way GetLineRing does: its points are the segments' ends, bit for
// bit, and rings that give no segment give no point.
TEST(RingFlatten, PointsAreTheSegmentEnds) {
    CRingArray in;
    CFigureArray figs;
    MarkRingAndPoint(in, figs);
    CDPointArray bezier;
    // With the curve and the ellipse the input has rings 0 to 4, of which 1, 3 and 4 give
    // segments.
    for (CDPoint p : {CDPoint(0, 0), CDPoint(1, 3), CDPoint(4, -2), CDPoint(5, 1)})
        bezier.Add(p);
    in.AddBezier(bezier);
    in.AddEllipse(CDPoint(0, 0), 3, 1, 0.5);

    CRingArray out;
    CWordArray source;
    GetLineRing(out, source, in, 0.01);
    ASSERT_EQ(source.GetSize(), 3);
    // ring follows the output rings while r runs over the input rings. It moves on only when
    // source names r, which works because source lists the input rings in rising order.
    int ring = 0;
    for (int r = 0; r < in.GetRingNumbers(); r++) {
        CDPointArray points;
        const int n = GetLineRingPoints(points, in, r, 0.01);
        ASSERT_EQ(n, (int)points.GetSize());
        if (ring >= source.GetSize() || source[ring] != r) {
            EXPECT_EQ(n, 0) << r;
            continue;
        }
        const int segments = out.GetRingFigureNumber(ring);
        // A ring of n segments has n + 1 points: the start of the first segment, then the end of
        // each.
        ASSERT_EQ(n, segments + 1) << r;
        const CDPoint start = out.GetFigure(ring, 0).pt[0];
        EXPECT_EQ(std::memcmp(&points[0], &start, sizeof(CDPoint)), 0) << r;
        for (int i = 0; i < segments; i++) {
            const CDPoint end = out.GetFigure(ring, i).pt[3];
            EXPECT_EQ(std::memcmp(&points[i + 1], &end, sizeof(CDPoint)), 0) << r << " " << i;
        }
        ring++;
    }
}

// Several chains cannot be judged from the end points of their figures. The two arcs of the circle
// meet at (1, 0) and (-1, 0) and the two curves of the lens at (0, 0) and (3, 0), so the chords
// enclose no area and only the curves between them tell the sense. The triangle touches its
// bounding box at just two corners.
TEST(ChainOrientation, ClockwiseAndCounterClockwise) {
    // Half axes 2 and 1 put the focus at sqrt(4 - 1) from the centre.
    const CDPoint f(std::sqrt(3.0), 0);
    struct Case {
        const char* name;
        std::vector<tagFIGURE> figs;
        int ccw; // the sense as entered; the reversed chain has the other sense
    } cases[] = {
        {"unit square",
         {Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1}), Line({1, 1}, {0, 1}), Line({0, 1}, {0, 0})},
         1},
        {"triangle with shared extremes",
         {Line({0, 0}, {1, 0.5}), Line({1, 0.5}, {2, 2}), Line({2, 2}, {0, 0})},
         1},
        {"tilted quadrilateral",
         {Line({0, 1}, {2, 0}), Line({2, 0}, {5, 2}), Line({5, 2}, {1, 4}), Line({1, 4}, {0, 1})},
         1},
        {"circle of two arcs", {Arc({1, 0}, {-1, 0}, 1), Arc({-1, 0}, {1, 0}, 1)}, 1},
        {"circle of four clockwise arcs",
         {Arc({1, 0}, {0, -1}, 0), Arc({0, -1}, {-1, 0}, 0), Arc({-1, 0}, {0, 1}, 0), Arc({0, 1}, {1, 0}, 0)},
         0},
        {"half disc", {Arc({1, 0}, {-1, 0}, 1), Line({-1, 0}, {1, 0})}, 1},
        {"clockwise half disc", {Arc({-1, 0}, {1, 0}, 0), Line({1, 0}, {-1, 0})}, 0},
        {"quarter disc of an elliptic arc",
         {Fig(FIG_EARC, {2, 0}, {0, 0}, f, {0, 1}, 1), Line({0, 1}, {0, 0}), Line({0, 0}, {2, 0})},
         1},
        {"ellipse", {Fig(FIG_ELLIPSE, On(2, 30), {0, 0}, {0, 0}, On(2, 30), 1)}, 1},
        {"clockwise ellipse", {Fig(FIG_ELLIPSE, {2, 0}, {0, 0}, f, {2, 0}, 0)}, 0},
        {"bezier lens",
         {Bezier({0, 0}, {1, -1}, {2, -1}, {3, 0}), Bezier({3, 0}, {2, 1}, {1, 1}, {0, 0})},
         1},
    };
    for (const Case& k : cases) {
        for (int reversed = 0; reversed < 2; reversed++) {
            CFigureArray chain;
            for (const tagFIGURE& g : k.figs)
                chain.Add(g);
            if (reversed)
                Reverse(chain);
            // The chain is copied beforehand because the sense has to be found without changing or
            // reordering its figures; the byte comparison below would show either.
            std::vector<tagFIGURE> before;
            for (int i = 0; i < chain.GetSizes(); i++)
                before.push_back(chain.GetAt(i));
            EXPECT_EQ(chain.GetAdvDirection(), reversed ? 1 - k.ccw : k.ccw)
                << k.name << (reversed ? " reversed" : "");
            ASSERT_EQ(chain.GetSizes(), (int)before.size()) << k.name;
            for (int i = 0; i < chain.GetSizes(); i++) {
                tagFIGURE now = chain.GetAt(i);
                EXPECT_EQ(std::memcmp(&now, &before[i], sizeof now), 0) << k.name << " keeps figure " << i;
            }
        }
    }
}

TEST(ChainOrientation, ChainsTooSmallToTell) {
    struct Case {
        const char* name;
        std::vector<tagFIGURE> figs;
    } cases[] = {
        {"empty chain", {}},
        {"one segment", {Line({0, 0}, {1, 1})}},
        {"one zero segment", {Line({1, 1}, {1, 1})}},
        {"mark point", {Mark({1, 1})}},
    };
    for (const Case& k : cases) {
        CFigureArray chain;
        for (const tagFIGURE& g : k.figs)
            chain.Add(g);
        // A chain that encloses nothing has no sense of its own and is reported as
        // counter-clockwise, 1.
        EXPECT_EQ(chain.GetAdvDirection(), 1) << k.name;
        EXPECT_EQ(chain.GetSizes(), (int)k.figs.size()) << k.name;
    }
}
