// A V-groove letter carved into a sheet and kept as a PNG for a person to look at.
#include "toolfolder.h"

#include <cmath>
#include <cstdio>

namespace {

TEST(CarvedLetter, VGrooveLetterA) {
    CDRect work(0, 0, 40, 40);
    tagTOOLPARA vee = MakeTool("vee", TOOL_SHAPE_VCONE, 6, 0, 0, 30);
    const double unit = 0.05, maxHeight = 3;
    CStimulate3D carve(unit, work, vee, maxHeight, RGB(150, 105, 60));
    carve.StartDraw();
    // The letter's centre lines (y up: the apex is at the top of the picture), plunging in and out.
    const C3DDPoint apex(20, 36, 2), left(8, 4, 2), right(32, 4, 2);
    const C3DDPoint barLeft(12.5, 16, 1.2), barRight(27.5, 16, 1.2);
    EXPECT_EQ(carve.AddLines(C3DDPoint(8, 4, 0), left), 1);
    EXPECT_EQ(carve.AddLines(left, apex), 1);
    EXPECT_EQ(carve.AddLines(apex, right), 1);
    EXPECT_EQ(carve.AddLines(right, C3DDPoint(32, 4, 0)), 1);
    EXPECT_EQ(carve.AddLines(barLeft, barRight), 1);
    carve.EndDraw();

    HDIB dib = carve.GetDestDIB();
    ASSERT_NE(dib, nullptr);
    LPBYTE bits = FindDIBBits(GlobalLock(dib));
    const int stride = 800;
    auto level = [&](double x, double y) {
        return (int)bits[(int)std::lround(y / unit) * stride + (int)std::lround(x / unit)];
    };
    EXPECT_EQ(level(20, 16), 102); // the bar's centre: 1.2 of 3 mm
    EXPECT_GT(level(20, 16.5), 0); // within the groove's half-width of 1.2 x tan 30 = 0.69
    EXPECT_EQ(level(20, 17), 0);   // beyond it
    // The apex, 2 of 3 mm (level 170), falls between the stamps of this 71-cell template (every third grid
    // line): the nearest stamp 0.05 mm before it leaves it a little shallower.
    EXPECT_GE(level(20, 36), 160);
    EXPECT_LE(level(20, 36), 170);
    EXPECT_EQ(level(3, 30), 0); // uncut sheet
    GlobalUnlock(dib);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(800, 800, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    carve.Draw(&dc, 0, 0);
    EXPECT_EQ(dc.GetPixel(60, 800 - 1 - 600), RGB(150, 105, 60)); // (3, 30) uncut: the sheet's colour
    EXPECT_EQ(dc.GetPixel(400, 800 - 1 - 320),
              RGB(150 + 105 * 102 / 255, 105 + 150 * 102 / 255, 60 + 195 * 102 / 255));
    const std::string path = ::testing::TempDir() + "solidcanvas_carved_letter.png";
    EXPECT_TRUE(SaveDCPng(dc, path.c_str()));
    std::printf("carved letter: %s\n", path.c_str());
    dc.SelectObject(old);
}

} // namespace
