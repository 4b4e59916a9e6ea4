#include "testutil.h"

using namespace rktest;

// An element starts without a border; a border set is read back whole, only for elements the set holds,
// and emptying the set forgets it.
TEST(EleBorder, RecordIsKeptPerElement) {
    Doc d;
    CEleSet& s = d.set;
    const int sq = AddSquare(s, 10, 10, 50, 40);
    tagELEBORDERPARA got{};
    got.nColor = 5;
    ASSERT_EQ(s.GetEleBorderPara(sq, got), 1);
    EXPECT_EQ(got.bOn, 0);
    EXPECT_EQ(got.nColor, 0);

    const tagELEBORDERPARA border{1, 3, 77, 0, {5, 3, 2, 4}};
    EXPECT_EQ(s.SetEleBorderPara(sq, border), 1);
    EXPECT_EQ(s.SetEleBorderPara(sq + 1, border), 0);
    EXPECT_EQ(s.GetEleBorderPara(sq + 1, got), 0);
    ASSERT_EQ(s.GetEleBorderPara(sq, got), 1);
    EXPECT_EQ(got.bOn, 1);
    EXPECT_EQ(got.nColor, 3);
    EXPECT_EQ(got.nReserved, 77);
    EXPECT_EQ(got.fDist[0], 5);
    EXPECT_EQ(got.fDist[3], 4);

    s.RemoveAll();
    const int again = AddSquare(s, 10, 10, 50, 40);
    ASSERT_EQ(s.GetEleBorderPara(again, got), 1);
    EXPECT_EQ(got.bOn, 0);
}

// With its border on, an element's measure box is its rectangle grown by the four distances, in
// exclusive-or (twice leaves no trace); a screen repaint draws it, a print does not.
TEST(EleBorder, MeasureBoxDrawsTheBorderFrame) {
    Doc d;
    CEleSet& s = d.set;
    const int sq = AddSquare(s, 10, 10, 50, 40);
    s.SetEleBorderPara(sq, tagELEBORDERPARA{1, 2, 0, 0, {5, 3, 2, 4}});
    Canvas c;
    CDRect visible(0, 0, 160, 120);
    const std::vector<COLORREF> blank = c.Pixels();
    s.DrawMeasureBox(&c.dc, &c.out, visible, sq);
    EXPECT_NE(c.dc.GetPixel(5, 25), kWhite);  // left side, 5 outside
    EXPECT_NE(c.dc.GetPixel(30, 8), kWhite);  // top, 2 outside
    EXPECT_NE(c.dc.GetPixel(30, 44), kWhite); // bottom, 4 outside
    EXPECT_NE(c.dc.GetPixel(53, 25), kWhite); // right, 3 outside
    EXPECT_EQ(c.dc.GetPixel(10, 25), kWhite); // the element itself is not drawn
    s.DrawMeasureBox(&c.dc, &c.out, visible, sq);
    EXPECT_EQ(c.Pixels(), blank);

    s.DrawAllEle(&c.dc, &c.out, visible, 0, 1);
    EXPECT_NE(c.dc.GetPixel(5, 25), kWhite);
    c.dc.FillSolidRect(0, 0, c.w, c.h, kWhite);
    s.DrawAllEle(&c.dc, &c.out, visible, 0, 0);
    EXPECT_EQ(c.dc.GetPixel(5, 25), kWhite);
    EXPECT_NE(c.dc.GetPixel(10, 25), kWhite);
}

namespace {

void StoreSet(const char* path, CEleSet& set) {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    set.Serialize(ar);
}

void LoadSet(const char* path, CEleSet& set) {
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    set.Serialize(ar);
}

} // namespace

// Borders are stored with their elements (a version 3 body, each element's border after its paths); a
// body without borders stays version 2; border bytes other than 0 or 48 are refused and leave the set
// empty.
TEST(EleBorder, BodyKeepsTheBorders) {
    Doc d;
    const int plain = AddSquare(d.set, 0, 0, 5, 5);
    const int boxed = AddSquare(d.set, 10, 10, 50, 40);
    TempFile tmp("borders.bin");
    StoreSet(tmp.path.c_str(), d.set);
    EXPECT_EQ(d.set.GetBodyVersion(), ELESET_BODY_VERSION);

    d.set.SetEleBorderPara(boxed, tagELEBORDERPARA{1, 4, 9, 0, {1.5, 2, 3, 4.25}});
    StoreSet(tmp.path.c_str(), d.set);
    std::vector<BYTE> bytes = tmp.Bytes();
    DWORD version = 0;
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, ELESET_BODY_VERSION_BORDERS);
    // The last element's border closes the body.
    tagELEBORDERPARA tail{};
    std::memcpy(&tail, bytes.data() + bytes.size() - 48, 48);
    EXPECT_EQ(tail.nColor, 4);
    EXPECT_EQ(tail.fDist[3], 4.25);
    DWORD tailBytes = 0;
    std::memcpy(&tailBytes, bytes.data() + bytes.size() - 52, 4);
    EXPECT_EQ(tailBytes, 48u);

    Doc back;
    LoadSet(tmp.path.c_str(), back.set);
    EXPECT_EQ(back.set.GetBodyVersion(), ELESET_BODY_VERSION_BORDERS);
    tagELEBORDERPARA got{};
    ASSERT_EQ(back.set.GetEleBorderPara(boxed, got), 1);
    EXPECT_EQ(got.bOn, 1);
    EXPECT_EQ(got.nReserved, 9);
    EXPECT_EQ(got.fDist[0], 1.5);
    ASSERT_EQ(back.set.GetEleBorderPara(plain, got), 1);
    EXPECT_EQ(got.bOn, 0);

    const DWORD wrong = 47;
    std::memcpy(bytes.data() + bytes.size() - 52, &wrong, 4);
    tmp.Write(bytes);
    Doc damaged;
    EXPECT_EQ(ArchiveCause([&] { LoadSet(tmp.path.c_str(), damaged.set); }), CArchiveException::badIndex);
    EXPECT_EQ(damaged.set.GetEleNumber(), 0);
}
