/*
 * Tests a set of vertical and horizontal guide lines that cut a rectangle into pages. Lines()
 * builds one fixture of three lines, and each test takes its own copy, so changes in one test
 * don't reach another. The checks go from page splitting through hit testing and editing to
 * sorting and archive storage.
 */
#include "testutil.h"

using namespace rktest;

namespace {

// The arguments are position, direction (0 vertical, 1 horizontal) and locked flag. The vertical
// lines go in unsorted, so index 0 is x 50 and index 1 is x 25; later checks rely on this.
CHintLineSet Lines() {
    CHintLineSet h;
    h.AddNewHintLine(50, 0, 0);  // vertical at x 50
    h.AddNewHintLine(25, 0, 1);  // vertical at x 25, locked
    h.AddNewHintLine(30, 1, 0);  // horizontal at y 30
    return h;
}

TEST(HintLineSet, SplitPositionsAndPages) {
    const CHintLineSet h = Lines();
    CArray<double, double> xs, ys;
    // The borders count as positions: x 0, 25, 50, 100 and y 0, 30, 60 give 3 columns by 2 rows, 6
    // pages.
    EXPECT_EQ(h.GetSplitPos(CDRect(0, 0, 100, 60), xs, ys), 6);
    ASSERT_EQ(xs.GetSize(), 4);
    EXPECT_EQ(xs[1], 25);
    EXPECT_EQ(xs[2], 50);
    ASSERT_EQ(ys.GetSize(), 3);
    EXPECT_EQ(ys[1], 30);
    // Lines outside the rectangle or on its border make no page.
    EXPECT_EQ(h.GetSplitNumber(CDRect(0, 0, 40, 30)), 2);
    EXPECT_EQ(h.GetSplitNumber(CDRect(60, 40, 90, 50)), 1);
    // Pages count along a row first: (60, 59) is row 1, column 2, so 1 * 3 + 2 = 5. A point on a
    // line belongs to the page after it, and one outside the rectangle gives -1.
    struct Case {
        CDPoint p;
        int page;
    } cases[] = {{{10, 10}, 0}, {{30, 10}, 1}, {{99, 10}, 2}, {{10, 40}, 3}, {{60, 59}, 5}, {{50, 30}, 5},
                 {{101, 10}, -1}, {{10, -1}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(h.GetPagePos(c.p, CDRect(0, 0, 100, 60)), c.page) << c.p.x << "," << c.p.y;
}

TEST(HintLineSet, HitTestSnapAndLockedLines) {
    CHintLineSet h = Lines();
    int dir = -1, index = -1, locked = -1;
    EXPECT_EQ(h.GetHintLinePos(CDPoint(25.5, 70), dir, index, locked, 1.0), 1);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(h.GetHintLinePos(CDPoint(70, 30.2), dir, index, locked, 1.0), 1);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(h.GetHintLinePos(CDPoint(70, 40), dir, index, locked, 1.0), 0);
    // Both axes are within 1.0 of a line, so both snap and the result is 3; at y 35 only x does,
    // giving 1.
    CDPoint p(49.5, 30.5);
    EXPECT_EQ(h.GetNearHintPoint(p, 1.0), 3);
    EXPECT_TRUE(p == CDPoint(50, 30));
    p = CDPoint(49.5, 35);
    EXPECT_EQ(h.GetNearHintPoint(p, 1.0), 1);
    EXPECT_EQ(h.GetHintLinePos(0, 0), 50);
    EXPECT_EQ(h.GetHintLinePos(5, 0), 0);
    EXPECT_EQ(h.SetHintLinePos(55, 0, 0), 1);
    EXPECT_EQ(h.SetHintLinePos(55, 3, 0), 0);
    EXPECT_EQ(h.RemoveHintLine(0, 1), 1);
    EXPECT_EQ(h.GetHintLineNumber(1), 0);
    EXPECT_EQ(h.RemoveHintLine(0, 2), 0);
}

TEST(HintLineSet, SortKeepsFlagsWithTheirPositions) {
    CHintLineSet h = Lines();
    CArray<double, double> pos;
    CWordArray flags;
    EXPECT_EQ(h.GetHintLinePos(pos, flags, 0), 2);
    CHintLineSet::Sort(pos, flags);
    EXPECT_EQ(pos[0], 25);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(pos[1], 50);
    EXPECT_EQ(flags[1], 0);
    h.SetHintLinePos(pos, flags, 0);
    EXPECT_EQ(h.GetHintLinePos(0, 0), 25);
}

TEST(HintLineSet, StoredAndLoadedAndDamageLeavesItEmpty) {
    const CHintLineSet h = Lines();
    TempFile tmp("hint.bin");
    {
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        const_cast<CHintLineSet&>(h).Serialize(ar);
    }
    const std::vector<BYTE> bytes = tmp.Bytes();
    // Each direction stores a 4-byte count, then 12 bytes a line.
    ASSERT_EQ(bytes.size(), 4u + 2 * 12 + 4 + 12);
    CHintLineSet back;
    {
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetHintLineNumber(0), 2);
    EXPECT_EQ(back.GetHintLinePos(1, 0), 25);
    int dir, index, locked = 0;
    back.GetHintLinePos(CDPoint(25, 0), dir, index, locked, 1.0);
    EXPECT_EQ(locked, 1);
    // A cut at 28 bytes holds both vertical lines whole, yet the set must still end empty.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        tmp.Write(std::vector<BYTE>(bytes.begin(), bytes.begin() + cut));
        CHintLineSet broken = Lines();
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        EXPECT_GE(ArchiveCause([&] { broken.Serialize(ar); }), 0) << cut;
        EXPECT_EQ(broken.GetHintLineNumber(0) + broken.GetHintLineNumber(1), 0) << cut;
    }
}

} // namespace
