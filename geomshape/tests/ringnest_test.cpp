// Nesting of letter-like ring sets, their inside-before-outside order with region numbers, and the
// travel order of closed and open sets.
#include "ringnest.h"

#include "figtestutil.h"
#include "ringcontaintestutil.h"
#include "ringplainreference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace figtest;
using namespace ringtest;

namespace {

void AddCircle(CRingArray& set, double x, double y, double r) {
    set.AddEllipse(CDPoint(x, y), r, r, 0);
}

std::vector<int> Levels(const CWordArray& levels) {
    std::vector<int> v;
    for (INT_PTR i = 0; i < levels.GetSize(); i++)
        v.push_back(levels[i]);
    return v;
}

// The bounding rectangle's left and top of each ring, to name rings by where they lie.
std::vector<CDPoint> Corners(CRingArray& set) {
    std::vector<CDPoint> v;
    CFigureArray figs;
    for (int i = 0; i < set.GetRingNumbers(); i++) {
        set.GetRing(figs, i);
        CDRect r = figs.GetOutRect();
        v.push_back(CDPoint(r.left, r.top));
    }
    return v;
}

// The set nests as the plain pairwise nesting, as it is and once its curves are flattened to segments.
void ExpectSameNestingAsGivenAndFlattened(CRingArray& set) {
    plainring::ExpectSameNesting(set);
    CRingArray flat;
    CWordArray source;
    GetLineRing(flat, source, set, 0.05);
    plainring::ExpectSameNesting(flat);
}

struct NestCase {
    const char* name;
    void (*build)(CRingArray&);
    std::vector<int> depths;
    std::vector<int> parents;
};

TEST(RingNest, LetterShapes) {
    const std::vector<NestCase> cases = {
        {"an 8: one outline, two holes",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 20);
             AddBox(s, 2, 2, 8, 8);
             AddBox(s, 2, 12, 8, 18);
         },
         {0, 1, 1},
         {-1, 0, 0}},
        {"an O inside an O, smallest first",
         [](CRingArray& s) {
             AddCircle(s, 0, 0, 3);
             AddCircle(s, 0, 0, 10);
             AddCircle(s, 0, 0, 5);
             AddCircle(s, 0, 0, 8);
         },
         {3, 0, 2, 1},
         {2, -1, 3, 1}},
        {"square, round hole, square island",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 30, 30);
             AddCircle(s, 15, 15, 10);
             AddBox(s, 12, 12, 18, 18);
         },
         {0, 1, 2},
         {-1, 0, 1}},
        {"an open ring is never a parent",
         [](CRingArray& s) {
             CDPointArray pts;
             for (CDPoint p : {CDPoint(0, 0), CDPoint(10, 0), CDPoint(10, 10), CDPoint(0, 10), CDPoint(0, 1)})
                 pts.Add(p);
             s.AddPolyline(pts);
             AddBox(s, 2, 2, 8, 8);
         },
         {0, 0},
         {-1, -1}},
        {"round holes on the lines through the corner arcs' joints",
         [](CRingArray& s) {
             s.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
             AddCircle(s, 80, 20, 5);
             AddCircle(s, 40, 60, 5);
             AddCircle(s, 100, 60, 3);
         },
         {0, 1, 1, 1},
         {-1, 0, 0, 0}},
        {"a hole whose middle point touches the outline from inside",
         [](CRingArray& s) {
             s.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
             AddCircle(s, 15, 40, 5);
         },
         {0, 1},
         {-1, 0}},
        {"a copy of an outline is no hole of it",
         [](CRingArray& s) {
             s.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
             s.AddRdRect(CDPoint(10, 10), CDPoint(120, 70), 10, 0, 0);
         },
         {0, 0},
         {-1, -1}},
        {"two squares apart, each with a hole",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 10);
             AddBox(s, 20, 0, 30, 10);
             AddBox(s, 22, 2, 28, 8);
             AddBox(s, 2, 2, 8, 8);
         },
         {0, 0, 1, 1},
         {-1, -1, 1, 0}},
    };
    for (const NestCase& k : cases) {
        CRingArray set;
        k.build(set);
        CWordArray levels;
        levels.Add(99); // emptied first
        std::vector<int> parents(set.GetRingNumbers(), -7);
        GetPropInOut(set, levels, parents.data());
        EXPECT_EQ(Levels(levels), k.depths) << k.name;
        EXPECT_EQ(parents, k.parents) << k.name;
    }
}

TEST(RingNest, InsideBeforeOutsideWithRegionNumbers) {
    struct OrderCase {
        const char* name;
        void (*build)(CRingArray&);
        std::vector<CDPoint> corners; // of the rings of out, in order
        std::vector<int> regions;
        std::vector<int> depths;
        std::vector<int> parents;
    };
    const std::vector<OrderCase> cases = {
        {"island, hole, square",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 30, 30);
             AddCircle(s, 15, 15, 10);
             AddBox(s, 12, 12, 18, 18);
         },
         {{12, 12}, {5, 5}, {0, 0}},
         {1, 2, 2},
         {2, 1, 0},
         {1, 2, -1}},
        {"two squares with holes: each hole right before its square",
         [](CRingArray& s) {
             AddBox(s, 0, 0, 10, 10);
             AddBox(s, 20, 0, 30, 10);
             AddBox(s, 22, 2, 28, 8);
             AddBox(s, 2, 2, 8, 8);
         },
         {{22, 2}, {20, 0}, {2, 2}, {0, 0}},
         {1, 1, 2, 2},
         {1, 0, 1, 0},
         {1, -1, 3, -1}},
        {"an O inside an O",
         [](CRingArray& s) {
             AddCircle(s, 0, 0, 10);
             AddCircle(s, 0, 0, 8);
             AddCircle(s, 0, 0, 5);
             AddCircle(s, 0, 0, 3);
         },
         {{-3, -3}, {-5, -5}, {-8, -8}, {-10, -10}},
         {1, 1, 2, 2},
         {3, 2, 1, 0},
         {1, 2, 3, -1}},
    };
    for (const OrderCase& k : cases) {
        CRingArray in, out;
        k.build(in);
        CWordArray levels, attributes;
        std::vector<int> parents(in.GetRingNumbers());
        GetPropInOut(in, levels, parents.data());
        SortRingIntoOut(out, in, attributes, 1, levels, parents.data());
        ASSERT_EQ(out.GetRingNumbers(), in.GetRingNumbers()) << k.name;
        std::vector<CDPoint> corners = Corners(out);
        for (size_t i = 0; i < corners.size(); i++)
            ExpectNear(corners[i], k.corners[i], 1e-4, std::string(k.name) + " ring " + std::to_string(i));
        EXPECT_EQ(Levels(attributes), k.regions) << k.name;
        EXPECT_EQ(Levels(levels), k.depths) << k.name;
        EXPECT_EQ(parents, k.parents) << k.name;
    }
}

TEST(RingNest, BadParentsLoseNoRing) {
    CRingArray in, out;
    AddBox(in, 0, 0, 10, 10);
    AddBox(in, 20, 0, 30, 10);
    AddBox(in, 40, 0, 50, 10);
    CWordArray levels, attributes;
    for (int i = 0; i < 3; i++)
        levels.Add(0);
    std::vector<int> parents = {1, 0, 77}; // a cycle and an index out of range
    SortRingIntoOut(out, in, attributes, 1, levels, parents.data());
    EXPECT_EQ(out.GetRingNumbers(), 3);
    EXPECT_EQ(attributes.GetSize(), 3);
}

TEST(RingNest, NearDistOrderOfClosedAndOpenSets) {
    // Closed: three squares in a row, handed over out of order, come out as one sweep along the row.
    CRingArray closed;
    AddBox(closed, 40, 0, 50, 10);
    AddBox(closed, 0, 0, 10, 10);
    AddBox(closed, 20, 0, 30, 10);
    closed.SetInitRingAttr(5);
    SortbyNearDist(closed);
    std::vector<CDPoint> corners = Corners(closed);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_NEAR(corners[0].x, 40, 1e-4);
    EXPECT_NEAR(corners[1].x, 20, 1e-4);
    EXPECT_NEAR(corners[2].x, 0, 1e-4);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(closed.GetRingAttr(i), 0);

    // Open: the second polyline lies reversed beyond the first one's end and is taken reversed.
    CRingArray open;
    open.AddLine(CDPoint(20, 0), CDPoint(11, 0));
    open.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    open.SetInitRingAttr(3);
    SortbyNearDist(open);
    ASSERT_EQ(open.GetRingNumbers(), 2);
    ExpectNear(open.GetFigure(0, 0).pt[0], CDPoint(0, 0), 0, "first starts at the lower left");
    ExpectNear(open.GetFigure(1, 0).pt[0], CDPoint(11, 0), 0, "second reversed");
    ExpectNear(open.GetFigure(1, 0).pt[3], CDPoint(20, 0), 0, "second reversed");
    EXPECT_EQ(open.GetRingAttr(0), 0);
    EXPECT_EQ(open.GetRingAttr(1), 0);
}

// Some 2 400 rings, enough for the size order to sort in passes over the bits of the sizes: sizes that
// are equal, equal within the tolerance and different; holes drawn right after their plates and holes
// drawn far from them in the set; segment rings with level and upright sides (their rectangles grown),
// curved holders, and the same set flattened into segments. The nesting is the plain pairwise one.
TEST(RingNest, ManyRingsNestAsThePlainPairwiseNesting) {
    uint32_t seed = 97;
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return (int)((seed >> 8) % (uint32_t)below);
    };
    CRingArray set;
    std::vector<CDPoint> later;
    for (int i = 0; i < 900; i++) {
        const double x = (i % 30) * 14.0, y = (i / 30) * 14.0;
        const double w = 10 + next(3) * 0.25 + next(2) * 0.6 * GEOM_EPS, h = 10 - next(3) * 0.5;
        switch (next(4)) {
        case 0: // a plate with its holes right after it
            AddBox(set, x, y, x + w, y + h);
            AddBox(set, x + 1, y + 1, x + 4, y + 4);
            AddCircle(set, x + 7, y + 6, 1.5);
            break;
        case 1: // a plate whose hole comes at the end of the set
            AddBox(set, x, y, x + w, y + h);
            later.push_back(CDPoint(x + 2, y + 2));
            break;
        case 2: { // a round plate holding a box and a star with level sides
            AddCircle(set, x + 5, y + 5, 5);
            AddBox(set, x + 3, y + 3, x + 5, y + 5);
            CDPointArray p;
            p.Add(CDPoint(x + 5.5, y + 5.5)), p.Add(CDPoint(x + 7, y + 5.5)), p.Add(CDPoint(x + 7.5, y + 6.5));
            p.Add(CDPoint(x + 6, y + 7.5)), p.Add(CDPoint(x + 5.5, y + 5.5));
            set.AddPolygon(p);
            break;
        }
        default: // a plate, a part on it and a hole in the part, all of one size class with their neighbours
            AddBox(set, x, y, x + 10, y + 10);
            AddBox(set, x + 2, y + 2, x + 8, y + 8);
            AddBox(set, x + 4, y + 4, x + 6, y + 6);
            break;
        }
    }
    for (const CDPoint& p : later)
        AddBox(set, p.x, p.y, p.x + 3, p.y + 3);
    ASSERT_GT(set.GetRingNumbers(), 2400);
    ExpectSameNestingAsGivenAndFlattened(set);
}

// Random rings of segments with their corners on a coarse grid: holders with level and upright sides, and
// rings inside, across or beside them whose first segments run level or upright, so that the first test
// point of a ring often lies on its holder's side or at the height of a holder's corner, where the test
// goes on beyond the first point. The nesting is the plain pairwise one.
TEST(RingNest, SnappedRandomRingsNestAsThePlainPairwiseNesting) {
    uint32_t seed = 2024;
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return (int)((seed >> 8) % (uint32_t)below);
    };
    auto snap = [](double v) { return std::round(v * 4) / 4; };
    CRingArray set;
    for (int cell = 0; cell < 500; cell++) {
        const double x0 = (cell % 25) * 12.0, y0 = (cell / 25) * 12.0, cx = x0 + 5, cy = y0 + 5;
        // A holder around the cell's middle: corners at rising angles, on the grid.
        CDPointArray ring;
        const int corners = 4 + next(6);
        for (int k = 0; k < corners; k++) {
            const double angle = (k + next(50) / 100.0) * 2 * M_PI / corners, radius = 3 + next(9) * 0.25;
            ring.Add(CDPoint(snap(cx + radius * std::cos(angle)), snap(cy + radius * std::sin(angle))));
        }
        ring.Add(ring[0]);
        set.AddPolygon(ring);
        // Rings inside, across or beside it, starting with a side of any direction.
        for (int m = 1 + next(3); m > 0; m--) {
            const double l = x0 + 1 + next(24) * 0.25, t = y0 + 1 + next(24) * 0.25;
            const double r = l + 0.25 * (1 + next(12)), b = t + 0.25 * (1 + next(12));
            CDPointArray box;
            const CDPoint corner[4] = {CDPoint(l, t), CDPoint(r, t), CDPoint(r, b), CDPoint(l, b)};
            const int from = next(4);
            for (int k = 0; k <= 4; k++)
                box.Add(corner[(from + k) % 4]);
            if (next(3) == 0)
                box[2] = CDPoint((l + r) / 2, b); // a triangle-like ring with a slanting side
            set.AddPolygon(box);
        }
    }
    ASSERT_GT(set.GetRingNumbers(), 1400);
    plainring::ExpectSameNesting(set);
}

// Parts with holes on a sheet, with holders whose rectangles reach over many cells of the holders' grid,
// added before and after the parts: the sheet's outline and a larger one around it, strips around whole
// rows of parts, a circle around a cluster of parts, and a U whose rectangle holds a row of parts that lie
// in its opening, outside it. The nesting is the plain pairwise one, for the set and the set flattened.
TEST(RingNest, HoldersOverManyCellsNestAsThePlainPairwiseNesting) {
    CRingArray set;
    AddBox(set, 0, 0, 600, 400);
    AddBox(set, 3, 3, 597, 17); // around row 0
    for (int row = 0; row < 20; row++) {
        for (int col = 0; col < 30; col++) {
            const bool cluster = row >= 10 && row <= 13 && col >= 20 && col <= 23;
            if (!cluster && row >= 9 && row <= 14 && col >= 19 && col <= 24)
                continue; // room around the cluster
            if (row == 17)
                continue; // room under the U
            const double x = col * 20.0, y = row * 20.0;
            AddBox(set, x + 6, y + 6, x + 14, y + 14);
            AddCircle(set, x + 10, y + 10, 2);
        }
    }
    AddBox(set, 3, 103, 597, 117); // around row 5
    AddCircle(set, 440, 240, 50);  // around the cluster
    AddPolygon(set, {CDPoint(3, 323), CDPoint(5, 323), CDPoint(5, 337), CDPoint(595, 337), CDPoint(595, 323),
                     CDPoint(597, 323), CDPoint(597, 339), CDPoint(3, 339)});
    AddBox(set, -5, -5, 605, 405);
    ASSERT_GT(set.GetRingNumbers(), 1100);
    ExpectSameNestingAsGivenAndFlattened(set);
}

TEST(RingNest, EmptySetsStayEmpty) {
    CRingArray in, out;
    CWordArray levels, attributes;
    GetPropInOut(in, levels, nullptr);
    SortRingIntoOut(out, in, attributes, 1, levels, nullptr);
    SortbyNearDist(in);
    EXPECT_EQ(levels.GetSize(), 0);
    EXPECT_EQ(attributes.GetSize(), 0);
    EXPECT_EQ(out.GetRingNumbers(), 0);
    EXPECT_EQ(in.GetRingNumbers(), 0);
}

} // namespace
