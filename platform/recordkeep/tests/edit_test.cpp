/*
 * Checks cutting, splitting, combining and offsetting of elements in a CEleSet against areas
 * worked out by hand for small squares, some with a square hole. A test adds its shapes to a fresh
 * Doc, selects them where the operation works on the selection, runs the edit and reads the result
 * back as areas, covered points and valid ids. Cuts and splits leave their pieces as the new
 * selection, which is how the helpers find them. Tests that undo put the edit between Start and
 * End, so that one DoUndo takes all of it back.
 */
#include "testutil.h"

using namespace rktest;

namespace {

// Copies the selected ids in selection order, so a caller can walk the pieces without going back
// to the selection.
std::vector<int> Selected(const CEleSet& s) {
    std::vector<int> v;
    for (int i = 0; i < s.GetSelEleNumbers(); ++i)
        v.push_back(s.GetSelEleID(i));
    return v;
}

double SelectedArea(CEleSet& s) {
    double a = 0;
    for (int id : Selected(s))
        a += Area(s, id);
    return a;
}

// Tests a point against all rings of the element together; the cases below rely on a point in a
// hole counting as outside.
bool Covers(CEleSet& s, int id, CDPoint p) {
    CRingArray rings;
    s.GetRealGraphRing(rings, id);
    return rings.IsPointInIt(p) != 0;
}

TEST(EleEdit, ASquareCutByALineGivesTwoClosedElementsAndUndoGivesItBack) {
    Doc d;
    // The last argument is the colour index, which both pieces must inherit below.
    const int sq = AddSquare(d.set, 0, 0, 10, 10, 4);
    d.set.AppendNewSelEleID(sq);
    d.Start();
    // The line enters the square at (0, 0.875) and leaves at (10, 7.125), so the pieces have areas
    // of 40 and 60.
    EXPECT_EQ(d.set.CutSelByLine(0, CDPoint(-3, -1), CDPoint(13, 9)), 2);
    d.End();
    const std::vector<int> pieces = Selected(d.set);
    // Stops the test here on a wrong count, since pieces[0] and pieces[1] are indexed below.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(d.set.IsEleValid(sq), 0);
    EXPECT_NEAR(Area(d.set, pieces[0]) + Area(d.set, pieces[1]), 100, 1e-6);
    EXPECT_GT(Area(d.set, pieces[0]), 1);
    EXPECT_GT(Area(d.set, pieces[1]), 1);
    for (int id : pieces) {
        CRingArray rings;
        d.set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.IsClose(), 1);
        EXPECT_EQ(d.set.GetEleColorIndex(id), 4);
    }
    // Removing the source and adding two pieces must count as a single step.
    EXPECT_EQ(d.undo.GetStepNumber(), 1);
    d.undo.DoUndo();
    EXPECT_EQ(d.set.IsEleValid(sq), 1);
    EXPECT_EQ(d.set.GetEleNumber(), 1);
}

TEST(EleEdit, AnOpenPolylineCutByALineGivesTwoPieces) {
    Doc d;
    CRingArray path;
    CDPointArray pts;
    pts.Add(CDPoint(0, 0));
    pts.Add(CDPoint(10, 0));
    pts.Add(CDPoint(10, 10));
    path.AddPolyline(pts);
    d.set.AppendNewSelEleID(AddRings(d.set, path));
    // The line meets only the horizontal leg, at (5, 0), leaving a 5 wide stretch and an L that is
    // also 5 wide; the vertical leg adds no width, hence the sum of 10 below.
    EXPECT_EQ(d.set.CutSelByLine(0, CDPoint(5, -5), CDPoint(5, 5)), 2);
    const std::vector<int> pieces = Selected(d.set);
    ASSERT_EQ(pieces.size(), 2u);
    for (int id : pieces) {
        CRingArray rings;
        d.set.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.IsClose(), 0);
    }
    EXPECT_NEAR(d.set.GetEleRect(pieces[0]).Width() + d.set.GetEleRect(pieces[1]).Width(), 10, 1e-3);
}

// Each cut and split on a square and on a square with a hole: the pieces' areas add up to the source's,
// and each piece covers what it should.
TEST(EleEdit, CutsAndSplitsOnASquareAndOnARingWithAHole) {
    struct Case {
        const char* what;
        bool holed;
        int kind; // 0 line, 1 rectangle, 2 ellipse, 3 split
        int pieces;
        double smallest;
        // A point that lies in the smallest piece, or in one of those that tie for it.
        CDPoint inSmallest;
    } cases[] = {
        {"line through the hole", true, 0, 2, 42, {1, 5}},
        {"rectangle inside", false, 1, 2, 9, {3.5, 3.5}},
        {"ellipse inside", false, 2, 2, 4 * M_PI, {5, 5}}, // flattened within 0.01 mm
        {"ellipse over the hole", true, 2, 2, 100 - M_PI * 4.5 * 4.5, {0.2, 0.2}},
        {"split by a band", false, 3, 3, 10, {5.5, 5}},
        {"split of the ring by a band", true, 3, 4, 3, {5.5, 1}},
    };
    // The holed square has area 100 - 16 = 84, its hole spanning 3..7. The line at x = 5 halves it
    // into 42 and 42. The band x 5..6 leaves 42 on the left, 36 on the right and, as the hole
    // interrupts it, two bits of 1 x 3, which add up to 84 again.
    for (const Case& c : cases) {
        Doc d;
        const int src = c.holed ? AddHoled(d.set, 0, 0) : AddSquare(d.set, 0, 0, 10, 10);
        const double total = Area(d.set, src);
        d.set.AppendNewSelEleID(src);
        int made = 0;
        switch (c.kind) {
        case 0: made = d.set.CutSelByLine(0, CDPoint(5, -1), CDPoint(5, 11)); break;
        case 1: made = d.set.CutSelByRect(0, CDPoint(2, 2), CDPoint(5, 5), 0); break;
        case 2: made = d.set.CutSelByEllipse(0, CDPoint(5, 5), c.holed ? 4.5 : 2, c.holed ? 4.5 : 2, 0); break;
        case 3: {
            CRingArray band;
            // The band overshoots the square at top and bottom, so it cuts right through and its
            // own short sides play no part.
            band.AddRectangle(CDPoint(5, -1), CDPoint(6, 11), 0);
            made = d.set.SplitSlctEle(0, band);
            break;
        }
        }
        EXPECT_EQ(made, c.pieces) << c.what;
        EXPECT_NEAR(SelectedArea(d.set), total, 0.05) << c.what;
        // -1 means none chosen yet, and the first id is then taken without measuring element -1.
        int smallest = -1;
        for (int id : Selected(d.set))
            if (smallest < 0 || Area(d.set, id) < Area(d.set, smallest))
                smallest = id;
        EXPECT_NEAR(Area(d.set, smallest), c.smallest, 0.15) << c.what;
        bool covered = false; // by one of the pieces of that area (two may tie)
        for (int id : Selected(d.set))
            covered |= std::fabs(Area(d.set, id) - c.smallest) < 0.15 && Covers(d.set, id, c.inSmallest);
        EXPECT_TRUE(covered) << c.what;
    }
}

TEST(EleEdit, NothingIsCutWhenTheCutMissesOrTheElementIsLocked) {
    Doc d;
    const int sq = AddSquare(d.set, 0, 0, 10, 10);
    d.set.AppendNewSelEleID(sq);
    EXPECT_EQ(d.set.CutSelByLine(0, CDPoint(20, 0), CDPoint(20, 10)), 0);
    // Both ends coincide, so there is no line to cut along.
    EXPECT_EQ(d.set.CutSelByLine(0, CDPoint(5, 5), CDPoint(5, 5)), 0);
    d.set.SetEleAttr(sq, ELE_ATTR_LOCKED);
    EXPECT_EQ(d.set.CutSelByLine(0, CDPoint(5, 0), CDPoint(5, 10)), 0);
    EXPECT_EQ(d.set.IsEleValid(sq), 1);
    // Calls that cut nothing must not leave an empty step behind.
    EXPECT_EQ(d.undo.GetStepNumber(), 0);
}

// The squares overlap in 5 x 10 = 50. Mode 0 joins them (100 + 100 - 50 = 150), 1 keeps the common
// part, 2 takes the second from the first, and 3 keeps what exactly one of them covers (200 - 2 x
// 50 = 100). With the hole the overlap shrinks to 42, giving 84 + 100 - 42 = 142 and 84 - 42 = 42.
TEST(EleEdit, CombineModesByAreaAndContainment) {
    struct Case {
        int mode; // 0..2 CombEles, 3 CombineSelEles
        bool holed;
        double area;
        CDPoint in, out;
    } cases[] = {
        {0, false, 150, {12, 5}, {20, 5}},
        {1, false, 50, {7, 5}, {2, 5}},
        {2, false, 50, {2, 5}, {7, 5}},
        {3, false, 100, {2, 5}, {7, 5}},
        // The second square (x 5..15) fills the right part of the hole (x 5..7); x 3..5 stays open.
        {0, true, 150 - 8, {6, 5}, {4, 5}},
        {2, true, 50 - 8, {1, 1}, {4, 5}},
    };
    for (const Case& c : cases) {
        Doc d;
        const int a = c.holed ? AddHoled(d.set, 0, 0) : AddSquare(d.set, 0, 0, 10, 10);
        const int b = AddSquare(d.set, 5, 0, 15, 10);
        // Order matters for mode 2: a goes in first and is the one b is taken from.
        d.set.AppendNewSelEleID(a);
        d.set.AppendNewSelEleID(b);
        d.Start();
        const int id = c.mode == 3 ? d.set.CombineSelEles(0) : d.set.CombEles(0, c.mode);
        d.End();
        ASSERT_GE(id, 0) << c.mode;
        EXPECT_NEAR(Area(d.set, id), c.area, 1e-6) << c.mode;
        EXPECT_TRUE(Covers(d.set, id, c.in)) << c.mode;
        EXPECT_FALSE(Covers(d.set, id, c.out)) << c.mode;
        // A sum of 0 means both sources are gone; after the undo, 2 means both are back.
        EXPECT_EQ(d.set.IsEleValid(a) + d.set.IsEleValid(b), 0);
        d.undo.DoUndo();
        EXPECT_EQ(d.set.IsEleValid(a) + d.set.IsEleValid(b), 2);
        EXPECT_EQ(d.set.IsEleValid(id), 0);
    }
    Doc d;
    d.set.AppendNewSelEleID(AddSquare(d.set, 0, 0, 1, 1));
    d.set.AppendNewSelEleID(AddSquare(d.set, 5, 5, 6, 6));
    EXPECT_EQ(d.set.CombEles(0, 1), -1); // nothing in common: nothing made, nothing removed
    EXPECT_EQ(d.set.GetEleNumber(), 2);
    // A mode outside 0..2 is refused with -1.
    EXPECT_EQ(d.set.CombEles(0, 5), -1);
}

// The distance is a full width, so an outline moves by half of it: 2 turns the side of 10 into 12
// outwards (144) or 8 inwards (64), and a second contour moves another 1 to a side of 6 (36).
// Round corners give 100 + 4 x 10 + pi. A hole moves the opposite way, from side 4 to 6 when the
// ring shrinks and to 2 when it grows. Bold keeps the band between the outward and inward
// outlines.
TEST(EleEdit, OffsetModesOnASquareAndOnARingWithAHole) {
    struct Case {
        const char* what;
        bool holed;
        bool bold;
        double distance;
        // Direction 0 is outwards and 1 inwards; style 0 is mitred and 1 round.
        int direction, count, style, outerOnly;
        std::vector<double> areas;
    } cases[] = {
        {"outwards, mitred", false, false, 2, 0, 1, 0, 0, {144}},
        {"outwards, round", false, false, 2, 0, 1, 1, 0, {140 + M_PI}},
        {"inwards, two contours", false, false, 2, 1, 2, 0, 0, {64, 36}},
        {"ring inwards", true, false, 2, 1, 1, 0, 0, {64 - 36}},
        {"ring outwards", true, false, 2, 0, 1, 0, 0, {144 - 4}},
        {"bold band", false, true, 2, 0, 1, 0, 0, {144 - 64}},
        {"bold outer only", false, true, 2, 0, 1, 0, 1, {144}},
        {"bold band of the ring", true, true, 2, 0, 1, 0, 0, {(144 - 4) - (64 - 36)}},
    };
    for (const Case& c : cases) {
        Doc d;
        const int src = c.holed ? AddHoled(d.set, 0, 0) : AddSquare(d.set, 0, 0, 10, 10);
        // The source is added before Start, so the undo below removes the new contours but leaves
        // it in place.
        d.Start();
        if (c.bold) {
            const int id = d.set.ChangeEleBold(src, c.distance, 6, 2, c.outerOnly, c.style);
            ASSERT_GE(id, 0) << c.what;
        } else {
            // The 6 is the colour of the contours and the 1 after the direction keeps the source;
            // the return value is the number of contours made.
            EXPECT_EQ(d.set.ChangeGraphBolder(nullptr, src, c.distance, 6, c.direction, 1, c.count, c.style),
                      (int)c.areas.size())
                << c.what;
        }
        d.End();
        CDWordArray ids;
        d.set.GetAllEleID(ids, 0);
        // The kept source comes first in the list, so contour k is at ids[k + 1], the one nearest
        // the source leading.
        ASSERT_EQ(ids.GetSize(), (INT_PTR)c.areas.size() + 1) << c.what;
        for (size_t k = 0; k < c.areas.size(); ++k) {
            EXPECT_NEAR(Area(d.set, ids[k + 1]), c.areas[k], 0.05) << c.what << " " << k;
            EXPECT_EQ(d.set.GetEleColorIndex(ids[k + 1]), 6);
        }
        d.undo.DoUndo();
        EXPECT_EQ(d.set.GetEleNumber(), 1) << c.what;
    }
    Doc d;
    const int src = AddSquare(d.set, 0, 0, 10, 10);
    EXPECT_EQ(d.set.ChangeGraphBolder(nullptr, src, 2, 0, 1, 0, 1, 0), 1);
    EXPECT_EQ(d.set.IsEleValid(src), 0); // not kept
    // No element has id 42, so no contour is made.
    EXPECT_EQ(d.set.ChangeGraphBolder(nullptr, 42, 2, 0, 1, 0, 1, 0), 0);
}

} // namespace
