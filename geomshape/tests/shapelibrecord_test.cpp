// Shape-library records: golden words of a rectangle, scaling on reading, keys, and records cut short.
#include "ringarray.h"
#include "shapelibrecord.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes ring sets as shape-library records into byte vectors and reads them back. The first test
// fixes the stored words and the scaled result, the second shows how the key of the figure types
// depends on flag and tag, and the third covers reading into a set that already has rings and
// records that end too early. A record has to be read with the flag and tag it was written with,
// or the types do not come back.
void AddRect(CRingArray& set, double w, double h) {
    set.Add(CDRect(0, 0, w, h), nullptr);
}

// Joins the bytes low byte first: 0x88, 0x13 becomes 0x1388, which is 5000. An odd last byte is
// dropped.
std::vector<WORD> Words(const std::vector<BYTE>& bytes) {
    std::vector<WORD> w(bytes.size() / 2);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (WORD)(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return w;
}

TEST(ShapeLibRecord, RectangleWordsAndScaledReadBack) {
    CRingArray src;
    AddRect(src, 10, 5);
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.SaveTuKu(ar); });
    // Only the type word is keyed, by exclusive or; the coordinates are stored plain.
    const WORD line = FIG_LINE ^ SHAPELIB_TYPE_KEY;
    // The box inflated to 12 x 7 mm: 5000 units per mm.
    const std::vector<WORD> want = {1,    line,  5000,  5000, 55000, 5000,  line, 55000,
                                    5000, 55000, 30000, line, 55000, 30000, 5000, 30000,
                                    line, 5000,  30000, 5000, 5000,  0,     0};
    // The margin of 1 mm puts the near corner at 1 * 5000 and the far one at 11 * 5000 = 55000 by
    // 6 * 5000 = 30000.
    EXPECT_EQ(Words(bytes), want);

    CRingArray dst;
    // The 10 by 5 shape grows tenfold to 100 by 50, keeping its proportions, and the 1 mm margin
    // becomes the offset of 10.
    LoadBytes(bytes, [&](CArchive& ar) { dst.LoadTuKu(ar, 100, 100); });
    ASSERT_EQ(dst.GetRingNumbers(), 1);
    ASSERT_EQ(dst.GetRingFigureNumber(0), 4);
    // Axis-parallel lines have a slightly grown bounding box, so the fit is within a hair of the size.
    const CDPoint corners[4] = {CDPoint(10, 10), CDPoint(110, 10), CDPoint(110, 60), CDPoint(10, 60)};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(dst.GetFigure(0, i).pt[0].x, corners[i].x, 1e-3) << i;
        EXPECT_NEAR(dst.GetFigure(0, i).pt[0].y, corners[i].y, 1e-3) << i;
    }
}

TEST(ShapeLibRecord, KeysOfPlainAndTaggedRecords) {
    CRingArray src;
    AddRect(src, 4, 4);
    CFigureArray arc;
    tagFIGURE e;
    e.type = FIG_ELLIPSE;
    // The ellipse ends where it starts, at (3, 2), while the arc below ends at (1, 2). Their
    // different flags show that the flag is stored per figure.
    e.pt[0] = CDPoint(3, 2), e.pt[1] = CDPoint(2, 2), e.pt[2] = CDPoint(2, 2), e.pt[3] = CDPoint(3, 2);
    e.flag = 0;
    arc.Add(e);
    e.type = FIG_EARC, e.pt[3] = CDPoint(1, 2), e.flag = 1;
    arc.Add(e);
    src.AddNewRing(arc);

    const std::vector<BYTE> plain = StoreBytes([&](CArchive& ar) { src.SaveTuKu(ar); });
    const std::vector<BYTE> profPlain = StoreBytes([&](CArchive& ar) { src.SaveProfTuKu(ar, 0, "AB"); });
    const std::vector<BYTE> tagged = StoreBytes([&](CArchive& ar) { src.SaveProfTuKu(ar, 1, "AB"); });
    // With flag 0 the tag has no effect.
    EXPECT_EQ(profPlain, plain);
    ASSERT_EQ(tagged.size(), plain.size());
    // The tag's letters form the key, the first in the high byte: A is 0x41 and B is 0x42.
    EXPECT_EQ(Words(tagged)[1], FIG_LINE ^ 0x4142);

    struct Case {
        const char* name;
        const std::vector<BYTE>& bytes;
        int flag;
    };
    const Case cases[] = {{"fixed key", plain, 0}, {"tag key", tagged, 1}};
    for (const Case& c : cases) {
        CRingArray dst;
        LoadBytes(c.bytes, [&](CArchive& ar) { dst.LoadProfTuKu(ar, 6, 6, c.flag, "AB"); });
        ASSERT_EQ(dst.GetRingNumbers(), 2) << c.name;
        ASSERT_EQ(dst.GetRingFigureNumber(1), 2) << c.name;
        EXPECT_EQ(dst.GetFigure(1, 0).type, FIG_ELLIPSE) << c.name;
        EXPECT_EQ(dst.GetFigure(1, 0).flag, 0) << c.name;
        EXPECT_EQ(dst.GetFigure(1, 1).type, FIG_EARC) << c.name;
        EXPECT_EQ(dst.GetFigure(1, 1).flag, 1) << c.name;
    }
}

// Reading scales only the rings it reads; a record cut short appends nothing.
TEST(ShapeLibRecord, ReadingKeepsEarlierRingsAndRefusesCutRecords) {
    CRingArray src;
    AddRect(src, 10, 5);
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.SaveTuKu(ar); });

    CRingArray dst;
    AddRect(dst, 1, 1);
    LoadBytes(bytes, [&](CArchive& ar) { dst.LoadTuKu(ar, 100, 100); });
    ASSERT_EQ(dst.GetRingNumbers(), 2);
    // Scaling the whole set by ten would have moved this end to about x = 10 or beyond.
    EXPECT_EQ(dst.GetFigure(0, 0).pt[3], CDPoint(1, 0));

    // The cuts fall before the first word, within it, after the first whole figure (6 words) and
    // before the last word.
    for (size_t len : {0ul, 1ul, 12ul, bytes.size() - 2}) {
        CRingArray cut;
        AddRect(cut, 1, 1);
        // Stays -1 if nothing is thrown, so a silently accepted record fails the check.
        int cause = -1;
        LoadBytes(std::vector<BYTE>(bytes.begin(), bytes.begin() + (long)len), [&](CArchive& ar) {
            try {
                cut.LoadTuKu(ar, 100, 100);
            } catch (CArchiveException* e) {
                cause = e->m_cause;
                e->Delete();
            }
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << len;
        EXPECT_EQ(cut.GetRingNumbers(), 1) << len;
    }
}

} // namespace
