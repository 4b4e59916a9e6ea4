/*
 * Draws element sets and guide lines into a canvas and judges the result by single pixels or by
 * whole pixel snapshots. Squares are drawn as outlines, so probes sit on an edge to find an
 * element and inside or beyond it to find bare background. Marks and single elements drawn in
 * exclusive-or are checked by drawing them twice and comparing with the snapshot taken before.
 */
#include "testutil.h"

#include "winport/png.h"

using namespace rktest;

namespace {

TEST(EleDraw, ElementsAndMarksGoIntoAPictureAndMarksDrawnTwiceLeaveNoTrace) {
    Doc d;
    CEleSet& s = d.set;
    const int sq = AddSquare(s, 10, 10, 50, 40, 2);
    const int table = AddTable(s, 60, 10, 40, 30, 2, 2);
    const int pic = AddPicture(s, CDRect(110, 10, 150, 50));
    const int locked = AddSquare(s, 10, 60, 40, 90, 1);
    AddSquare(s, 0, 0, 5, 5, 0, 1); // another page: not drawn
    s.SetEleAttr(locked, ELE_ATTR_LOCKED);
    // The lock object is built from the selection, so the square is selected just for that call.
    // Clearing afterwards leaves only the first square and the table selected when the marks are
    // drawn.
    s.AppendNewSelEleID(locked);
    s.AddNewSelLockObj();
    s.ClearSelElements();
    s.AppendNewSelEleID(sq);
    s.AppendNewSelEleID(table);

    Canvas c;
    CDRect visible(0, 0, 160, 120);
    s.DrawAllEle(&c.dc, &c.out, visible, 0, 1);
    const COLORREF red = s.GetColorManage()->GetRGBColor(&c.dc, 2);
    EXPECT_EQ(c.dc.GetPixel(30, 10), red);                   // the square's top edge, in its colour
    // The table starts at y = 10 and is 30 high with two rows, so the line between them lies at 10
    // + 15 = 25.
    EXPECT_NE(c.dc.GetPixel(80, 25), kWhite);                // the table's row line
    EXPECT_NE(c.dc.GetPixel(120, 20), kWhite);               // the picture
    EXPECT_TRUE(SameRect(s.GetEleRect(pic), CDRect(110, 10, 150, 50)));
    EXPECT_EQ(c.dc.GetPixel(2, 2), kWhite);                  // page 1 is not drawn
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
    const std::vector<COLORREF> plain = c.Pixels();

    auto marks = [&] {
        s.DrawSlctFlag(&c.dc, &c.out, visible, 0);
        s.DrawSlctRect(&c.dc, &c.out, visible, 0);
        s.DrawLockFlag(&c.dc, &c.out, visible, 0);
        s.DrawMeasureBox(&c.dc, &c.out, visible, sq);
    };
    marks();
    const std::vector<COLORREF> marked = c.Pixels();
    EXPECT_NE(marked, plain);
    EXPECT_EQ(c.dc.GetPixel(12, 12), RGB(0, 0, 0));          // a selection handle, inverted white
    // Snapshots are stored row by row, hence y * width + x for the same pixel.
    EXPECT_NE(c.dc.GetPixel(12, 92), plain[92 * c.w + 12]);  // a lock cross
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);                   // restored

    TempFile png("marks.png");
    ASSERT_TRUE(SaveDCPng(c.dc.m_hDC, png.path.c_str()));
    HBITMAP loaded = LoadBitmapPng(png.path.c_str());
    ASSERT_NE(loaded, nullptr);
    CDC check;
    check.CreateCompatibleDC(nullptr);
    // The previous bitmap is kept because GDI does not delete a bitmap that is still selected into
    // a DC.
    HGDIOBJ was = ::SelectObject(check.m_hDC, loaded);
    EXPECT_EQ(check.GetPixel(12, 12), RGB(0, 0, 0));
    // The mask drops the top byte, so only the three colour channels are compared.
    EXPECT_EQ(check.GetPixel(30, 10) & 0xFFFFFF, c.dc.GetPixel(30, 10) & 0xFFFFFF);
    ::SelectObject(check.m_hDC, was);
    ::DeleteObject(loaded);

    // Selection and locks must not change between the two passes, or the second would invert other
    // pixels than the first.
    marks();
    EXPECT_EQ(c.Pixels(), plain);
}

TEST(EleDraw, OneColourAndColourIndexDrawing) {
    Doc d;
    CEleSet& s = d.set;
    const int a = AddSquare(s, 10, 10, 30, 30, 2);
    AddSquare(s, 40, 10, 60, 30, 3);
    Canvas c;
    CDRect visible(0, 0, 160, 120);
    s.DrawAllEleOneColor(&c.dc, &c.out, visible, 0, 1, RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(20, 10), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(50, 10), RGB(0, 0, 255));
    Canvas only;
    s.DrawColorEle(&only.dc, &only.out, visible, 0, 3, 0);
    EXPECT_EQ(only.dc.GetPixel(20, 10), kWhite);
    EXPECT_NE(only.dc.GetPixel(50, 10), kWhite);
    Canvas selected;
    s.AppendNewSelEleID(a);
    // Index -1 does not filter by colour; the last argument 1 limits drawing to selected elements,
    // so the unselected square stays out.
    s.DrawColorEle(&selected.dc, &selected.out, visible, 0, -1, 1);
    EXPECT_NE(selected.dc.GetPixel(20, 10), kWhite);
    EXPECT_EQ(selected.dc.GetPixel(50, 10), kWhite);
    // One element with the DC's raster operation: XOR twice restores.
    const std::vector<COLORREF> before = selected.Pixels();
    // Set after the snapshot, which already holds this square's outline; DrawEle must keep this
    // mode for the second call to cancel the first.
    selected.dc.SetROP2(R2_XORPEN);
    s.DrawEle(&selected.dc, &selected.out, visible, a);
    EXPECT_NE(selected.Pixels(), before);
    s.DrawEle(&selected.dc, &selected.out, visible, a);
    EXPECT_EQ(selected.Pixels(), before);
}

TEST(EleDraw, GuideLinesAcrossTheVisibleArea) {
    CHintLineSet h;
    h.AddNewHintLine(20, 0, 0);
    h.AddNewHintLine(30, 1, 1);
    Canvas c;
    h.Draw(&c.dc, &c.out, CDRect(0, 0, 100, 100), RGB(255, 0, 0));
    int red = 0;
    for (int y = 0; y < 100; ++y)
        red += c.dc.GetPixel(20, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 20); // dotted
    EXPECT_LT(red, 100);
    // The visible area ends at y = 100, so the line must not reach 110.
    EXPECT_EQ(c.dc.GetPixel(20, 110), kWhite);
}

} // namespace
