/*
 * Checks the drawing layer pixel by pixel on small in-memory bitmaps, and through its call record
 * or its device figures where pixels would tell nothing. Most tests build a fresh Surface for each
 * row of a case table, select pens, brushes or a clip region into its DC, draw, and then probe or
 * count pixels by colour. The expected counts follow from GDI's edge rules, so a rule that shifts
 * by one pixel gives a wrong total. Objects selected into a DC must outlive their selection, which
 * is why many tests put the earlier or a stock object back before a local one dies.
 */
#include "winport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A memory DC over a white 32-bit bitmap.
struct Surface {
    CDC dc;
    CBitmap bm;
    // The bitmap the DC held before, kept so that the destructor can put it back.
    CBitmap* old = nullptr;
    int w, h;
    Surface(int width, int height) : w(width), h(height) {
        dc.CreateCompatibleDC(nullptr);
        // The depth of 32 is asked for outright, since a bitmap compatible with a new memory DC
        // would be monochrome. Without initial bits the contents are undefined, hence the white
        // fill below.
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    // Runs before the members are destroyed, so bm is no longer selected when it goes; bm then
    // goes before dc, in reverse order of declaration.
    ~Surface() { dc.SelectObject(old); }
    // Row by row from the top, pixel (x, y) at index y * w + x, so two snapshots compare with ==.
    // The reads go through the DC, so a clip region or a moved window origin must be undone first.
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v.push_back(dc.GetPixel(x, y));
        return v;
    }
    int Count(COLORREF c) {
        int n = 0;
        for (COLORREF p : Pixels())
            n += p == c;
        return n;
    }
};

TEST(Drawing, LineLeavesOutItsLastPixel) {
    struct Case {
        POINT a, b;
    } cases[] = {{{2, 2}, {9, 2}}, {{2, 2}, {2, 9}}, {{2, 2}, {9, 6}}, {{9, 9}, {3, 4}}};
    for (const auto& c : cases) {
        Surface s(12, 12);
        s.dc.MoveTo(c.a);
        s.dc.LineTo(c.b);
        EXPECT_EQ(s.dc.GetPixel(c.a), kBlack);
        EXPECT_EQ(s.dc.GetPixel(c.b), kWhite);
        // A line takes one pixel for each step along its longer axis: from (2, 2) to (9, 6) that
        // is max(7, 4) = 7, with the end left out.
        EXPECT_EQ(s.Count(kBlack), std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y)));
        // The position moves to the end point although that pixel is not drawn, so a following
        // LineTo would start by painting it.
        EXPECT_TRUE(s.dc.GetCurrentPosition() == c.b);
    }
}

TEST(Drawing, FarCoordinatesAreCutToTheSurface) {
    Surface s(20, 10);
    s.dc.MoveTo(-1000000000, 5);
    s.dc.LineTo(1000000000, 5);
    CPen wide(PS_SOLID, 3, kBlack);
    s.dc.SelectObject(&wide);
    s.dc.SelectStockObject(NULL_BRUSH);
    // The box is 4,000,000,000 units wide, more than a signed 32-bit integer holds. Its outline
    // lies far outside the surface and the brush is null, so it must add no pixel.
    s.dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    // Takes the wide pen out of the DC, as it is destroyed before the surface.
    s.dc.SelectStockObject(BLACK_PEN);
    // Only row 5 is black, over the full width of 20.
    EXPECT_EQ(s.Count(kBlack), 20);
}

TEST(Drawing, DottedPenAlternatesThreePixels) {
    Surface s(20, 3);
    CPen dot(PS_DOT, 1, kBlack);
    s.dc.SelectObject(&dot);
    s.dc.SetBkMode(TRANSPARENT);
    s.dc.MoveTo(0, 1);
    // With the end left out this covers x from 0 to 11, two full periods of six pixels.
    s.dc.LineTo(12, 1);
    std::string got;
    for (int x = 0; x < 12; ++x)
        got += s.dc.GetPixel(x, 1) == kBlack ? '#' : '.';
    EXPECT_EQ(got, "###...###...");
}

TEST(Drawing, XorRubberBandDrawnTwiceLeavesNothing) {
    // Each mode undoes itself: d ^ p ^ p is d, the two inversions of R2_NOTXORPEN cancel, and
    // R2_NOT flips the pixel whatever the pen's colour.
    struct Case {
        int rop2, width, style;
    } cases[] = {
        {R2_XORPEN, 1, PS_SOLID}, {R2_NOTXORPEN, 1, PS_DASH}, {R2_XORPEN, 3, PS_SOLID}, {R2_NOT, 1, PS_DOT}};
    for (const auto& c : cases) {
        Surface s(60, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                s.dc.SetPixel(x, y, RGB(x * 4, y * 6, (x + y) * 2));
        const std::vector<COLORREF> before = s.Pixels();
        CPen pen(c.style, c.width, RGB(200, 30, 90));
        CPen* oldPen = s.dc.SelectObject(&pen);
        // With a real brush the rectangle and the ellipse would also fill their insides.
        s.dc.SelectStockObject(NULL_BRUSH);
        s.dc.SetROP2(c.rop2);
        s.dc.SetBkMode(TRANSPARENT);
        const POINT band[] = {{3, 3}, {50, 5}, {40, 30}, {10, 35}, {3, 3}};
        // The three shapes cross one another. A shared pixel may be changed several times in one
        // pass, but over two passes the number is even.
        auto draw = [&] {
            s.dc.Rectangle(5, 5, 40, 25);
            s.dc.Ellipse(10, 8, 55, 38);
            s.dc.Polyline(band, 5);
        };
        draw();
        // Without this check a draw that does nothing would pass the comparison after the second
        // pass.
        EXPECT_NE(s.Pixels(), before);
        draw();
        EXPECT_EQ(s.Pixels(), before) << "rop2 " << c.rop2 << " width " << c.width;
        s.dc.SelectObject(oldPen);
    }
}

TEST(Drawing, AlternateAndWindingFillOfAStar) {
    // A pentagram: its centre is crossed twice, so only WINDING fills it.
    const POINT star[] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
    struct Case {
        int mode;
        COLORREF centre;
    } cases[] = {{ALTERNATE, kWhite}, {WINDING, kBlack}};
    for (const auto& c : cases) {
        Surface s(100, 100);
        // Without a pen the black pixels come from the fill alone.
        s.dc.SelectStockObject(NULL_PEN);
        s.dc.SelectStockObject(BLACK_BRUSH);
        s.dc.SetPolyFillMode(c.mode);
        s.dc.Polygon(star, 5);
        // The winding number at the centre is 2: even, so ALTERNATE leaves it out, but not zero,
        // so WINDING fills it. In the top point it is 1, and both modes fill.
        EXPECT_EQ(s.dc.GetPixel(50, 55), c.centre);
        EXPECT_EQ(s.dc.GetPixel(50, 15), kBlack); // inside the top point
        EXPECT_EQ(s.dc.GetPixel(5, 90), kWhite);  // outside
    }
}

TEST(Drawing, PolygonAndRectangleRulesWithoutPen) {
    Surface s(20, 20);
    s.dc.SelectStockObject(NULL_PEN);
    s.dc.SelectStockObject(BLACK_BRUSH);
    const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    s.dc.Polygon(square, 4);
    EXPECT_EQ(s.Count(kBlack), 100); // right and bottom edges left out
    s.dc.FillSolidRect(0, 0, 20, 20, kWhite);
    s.dc.Rectangle(0, 0, 10, 10); // without a pen one pixel smaller each way
    // Columns and rows 0 to 8 are filled, 9 x 9 pixels.
    EXPECT_EQ(s.Count(kBlack), 81);
    s.dc.SelectStockObject(BLACK_PEN);
    s.dc.SelectStockObject(NULL_BRUSH);
    s.dc.FillSolidRect(0, 0, 20, 20, kWhite);
    s.dc.Rectangle(0, 0, 10, 10); // the frame covers columns and rows 0 to 9
    // A frame one pixel wide: 10 x 10 less the 8 x 8 inside.
    EXPECT_EQ(s.Count(kBlack), 36);
    EXPECT_EQ(s.dc.GetPixel(9, 9), kBlack);
    EXPECT_EQ(s.dc.GetPixel(10, 9), kWhite);
}

TEST(Drawing, ClippingLimitsPolygonFill) {
    const POINT big[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    struct Case {
        const char* name;
        std::function<void(CDC&)> clip;
        // The number of black pixels expected, or -1 where the clip has a slanted edge and single
        // pixels are probed instead.
        int black;
    } cases[] = {
        {"intersect", [](CDC& dc) { dc.IntersectClipRect(10, 10, 20, 20); }, 100},
        {"region or",
         [](CDC& dc) {
             CRgn a, b;
             a.CreateRectRgn(0, 0, 5, 5);
             b.CreateRectRgn(30, 30, 35, 40);
             // The first call replaces the clip with a, 5 x 5 pixels, and the second adds b, 5 x
             // 10. The DC works on copies, so both regions may die when the lambda returns.
             dc.SelectClipRgn(&a);
             dc.SelectClipRgn(&b, RGN_OR);
         },
         25 + 50},
        {"region diff",
         [](CDC& dc) {
             CRgn hole;
             hole.CreateRectRgn(10, 10, 20, 20);
             // Set first, so that the hole is cut from 30 x 30 pixels and not from the whole
             // surface.
             dc.IntersectClipRect(0, 0, 30, 30);
             dc.SelectClipRgn(&hole, RGN_DIFF);
         },
         900 - 100},
        {"triangle and",
         [](CDC& dc) {
             // Inside the triangle x + y stays below 20: (12, 2) lies in it but past the
             // rectangle's right edge at 10, while (8, 15) lies in the rectangle but sums to 23.
             const POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
             CRgn t;
             t.CreatePolygonRgn(tri, 3, ALTERNATE);
             dc.IntersectClipRect(0, 0, 10, 40);
             dc.SelectClipRgn(&t, RGN_AND);
         },
         -1},
    };
    for (const auto& c : cases) {
        Surface s(40, 40);
        c.clip(s.dc);
        s.dc.SelectStockObject(NULL_PEN);
        s.dc.SelectStockObject(BLACK_BRUSH);
        // The polygon covers the whole surface, so the black pixels show the clip region itself.
        s.dc.Polygon(big, 4);
        s.dc.SelectClipRgn(nullptr); // GetPixel reports pixels outside the clip region as CLR_INVALID
        if (c.black >= 0) {
            EXPECT_EQ(s.Count(kBlack), c.black) << c.name;
        } else {
            EXPECT_EQ(s.dc.GetPixel(2, 2), kBlack) << c.name;
            EXPECT_EQ(s.dc.GetPixel(12, 2), kWhite) << c.name; // beyond the rectangle
            EXPECT_EQ(s.dc.GetPixel(8, 15), kWhite) << c.name; // beyond the triangle
        }
    }
}

TEST(Drawing, RecordsCallsWithStateAndCanFailThem) {
    Surface s(20, 20);
    CPen red(PS_DASH, 1, RGB(255, 0, 0));
    // FALSE means that the calls are noted but not drawn, as the last check of this test confirms.
    s.dc.StartRecording(FALSE);
    s.dc.SelectObject(&red);
    s.dc.SetROP2(R2_XORPEN);
    s.dc.SetWindowOrg(2, 3);
    s.dc.MoveTo(1, 1);
    s.dc.LineTo(10, 1);
    const POINT pts[] = {{0, 0}, {5, 0}, {5, 5}, {1, 1}, {4, 1}, {4, 4}};
    const INT counts[] = {3, 3};
    // Arranges for one failure only: the next PolyPolygon fails and the one after it succeeds.
    // Both still appear in the record.
    s.dc.FailCall("PolyPolygon", 1);
    EXPECT_FALSE(s.dc.PolyPolygon(pts, counts, 2));
    EXPECT_TRUE(s.dc.PolyPolygon(pts, counts, 2));
    const auto& calls = s.dc.GetRecordedCalls();
    std::vector<std::string> names;
    for (const auto& c : calls)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SelectObject", "SetROP2", "SetWindowOrg", "MoveTo", "LineTo",
                                               "PolyPolygon", "PolyPolygon"}));
    // An entry holds the arguments as passed, before the window origin is applied, together with
    // the pen, raster mode and origin in force at the time of the call.
    const DcCall& line = calls[4];
    EXPECT_EQ(line.args, (std::vector<long>{10, 1}));
    EXPECT_EQ(line.pen.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(line.pen.lopnColor, RGB(255, 0, 0));
    EXPECT_EQ(line.rop2, R2_XORPEN);
    EXPECT_EQ(line.windowOrg.x, 2);
    EXPECT_TRUE(calls[5].failed);
    EXPECT_FALSE(calls[6].failed);
    EXPECT_EQ(calls[6].counts, (std::vector<INT>{3, 3}));
    EXPECT_EQ(calls[6].points.size(), 6u);
    // Pixels are read in logical coordinates. With the origin still at (2, 3), logical (0, 0)
    // would be device (-2, -3), outside the surface, and the count would fall short.
    s.dc.SetWindowOrg(0, 0);
    EXPECT_EQ(s.Count(kWhite), 400); // recording only: no pixel drawn
}

TEST(Drawing, MappingModesRoundTrip) {
    // Fixes the scale that the metric rows rely on: 1920 pixels over 508 mm is about 3.78 per mm,
    // so 1000 units of 0.01 mm come to 37.8, rounded to 38.
    SetDeviceProfile(DeviceKind::Screen, DeviceProfile{508, 286, 1920, 1080, 96, 96, 32, DT_RASDISPLAY});
    struct Case {
        int mode;
        SIZE wExt, vExt;
        POINT wOrg, vOrg;
        POINT logical, device;
    } cases[] = {
        {MM_TEXT, {1, 1}, {1, 1}, {10, 20}, {3, 4}, {15, 25}, {8, 9}},
        {MM_LOMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, -100}, {38, 38}}, // 10 mm = 37.8 pixels, y up
        {MM_HIMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 0}, {38, 0}},
        {MM_ANISOTROPIC, {1000, 1000}, {250, -500}, {0, 0}, {0, 300}, {400, 200}, {100, 200}},
    };
    for (const auto& c : cases) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetMapMode(c.mode);
        // The other modes have fixed extents, so their table entries are not used. The mode must
        // be set first, because extents given in a fixed mode are ignored.
        if (c.mode == MM_ANISOTROPIC) {
            dc.SetWindowExt(c.wExt);
            dc.SetViewportExt(c.vExt);
        }
        dc.SetWindowOrg(c.wOrg);
        dc.SetViewportOrg(c.vOrg);
        CPoint p = c.logical;
        // The result is (logical - window origin) * viewport extent / window extent + viewport
        // origin. In the anisotropic row y is 200 * -500 / 1000 + 300 = 200, and in the MM_TEXT
        // row x is 15 - 10 + 3 = 8.
        dc.LPtoDP(&p);
        EXPECT_TRUE(p == c.device) << c.mode << ": " << p.x << "," << p.y;
        // Logical units at least as fine as pixels: device -> logical -> device is exact.
        for (int x = -7; x <= 7; x += 7) {
            // x runs over -7, 0 and 7, so the rounding is tried on negative coordinates too.
            CPoint d(x, x + 3), q = d;
            dc.DPtoLP(&q);
            dc.LPtoDP(&q);
            EXPECT_TRUE(q == d) << c.mode;
        }
    }
}

TEST(Drawing, SelectObjectReturnsPreviousAndRestoreDCPutsItBack) {
    Surface s(4, 4);
    CPen a(PS_SOLID, 1, RGB(1, 2, 3)), b(PS_SOLID, 1, RGB(4, 5, 6));
    CPen* first = s.dc.SelectObject(&a);
    // Compared by handle, since the stock pen was not selected through a CPen of this test.
    EXPECT_EQ(first->m_hObject, GetStockObject(BLACK_PEN));
    // Saved with pen a selected and the raster mode still at its default, which is what the
    // restore must bring back.
    const int saved = s.dc.SaveDC();
    EXPECT_EQ(s.dc.SelectObject(&b), &a);
    s.dc.SetROP2(R2_XORPEN);
    EXPECT_TRUE(s.dc.RestoreDC(saved));
    EXPECT_EQ(s.dc.GetCurrentPen(), &a);
    EXPECT_EQ(s.dc.GetROP2(), R2_COPYPEN);
    EXPECT_FALSE(s.dc.RestoreDC(saved)); // already popped
    // Pens a and b are destroyed before the surface, so neither may stay selected.
    s.dc.SelectObject(first);
}

TEST(Drawing, BitBltRasterOperations) {
    const COLORREF src = RGB(0xF0, 0x0F, 0x55), dst = RGB(0x3C, 0xC3, 0xFF), pat = RGB(0x11, 0x22, 0x33);
    struct Case {
        DWORD rop;
        // A COLORREF keeps its top byte zero, hence the mask in the DSTINVERT row. For SRCINVERT
        // the red part is 0xF0 ^ 0x3C = 0xCC.
        COLORREF expect;
    } cases[] = {
        {SRCCOPY, src},        {SRCINVERT, src ^ dst},       {SRCAND, src & dst},
        {SRCPAINT, src | dst}, {DSTINVERT, ~dst & 0xFFFFFF}, {PATCOPY, pat},
        {BLACKNESS, 0},        {WHITENESS, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        Surface from(4, 4), to(4, 4);
        from.dc.FillSolidRect(0, 0, 4, 4, src);
        to.dc.FillSolidRect(0, 0, 4, 4, dst);
        CBrush brush(pat);
        // Of these operations only PATCOPY uses the brush.
        to.dc.SelectObject(&brush);
        // Covers columns and rows 1 and 2, so (0, 0) and (3, 3) touch the block's corners and must
        // keep their colour.
        EXPECT_TRUE(to.dc.BitBlt(1, 1, 2, 2, &from.dc, 0, 0, c.rop));
        EXPECT_EQ(to.dc.GetPixel(1, 1), c.expect) << std::hex << c.rop;
        EXPECT_EQ(to.dc.GetPixel(0, 0), dst);
        EXPECT_EQ(to.dc.GetPixel(3, 3), dst);
        to.dc.SelectStockObject(WHITE_BRUSH);
    }
}

TEST(Drawing, StretchBltScalesAndHandlesAreXorBlocks) {
    Surface cell(2, 2), view(8, 8);
    cell.dc.SetPixel(0, 0, kBlack);
    EXPECT_TRUE(view.dc.StretchBlt(0, 0, 8, 8, &cell.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(view.Count(kBlack), 16); // one source pixel becomes a 4 x 4 block
    const std::vector<COLORREF> before = view.Pixels();
    // The block straddles the lower right corner of the black square, so it lands on both colours.
    // Its white source pixels invert what is there and its black one leaves it alone; the second
    // copy undoes the first.
    view.dc.BitBlt(3, 3, 2, 2, &cell.dc, 0, 0, SRCINVERT);
    view.dc.BitBlt(3, 3, 2, 2, &cell.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(view.Pixels(), before);
}

TEST(Drawing, DeviceCapsFollowTheProfile) {
    CDC printer;
    ASSERT_TRUE(printer.CreateDC("WINSPOOL", "Printer", nullptr, nullptr));
    EXPECT_TRUE(printer.IsPrinting());
    // Set after the DC was created and still reported by it, so the figures are looked up at the
    // time of the query.
    SetDeviceProfile(DeviceKind::Printer, DeviceProfile{210, 297, 2480, 3508, 300, 300, 24, DT_RASPRINTER});
    EXPECT_EQ(printer.GetDeviceCaps(HORZSIZE), 210);
    EXPECT_EQ(printer.GetDeviceCaps(VERTRES), 3508);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 300);
    printer.StartRecording(FALSE);
    EXPECT_GT(printer.StartDoc("job"), 0);
    EXPECT_EQ(printer.StartPage(), 1);
    printer.FailCall("EndPage", 1);
    EXPECT_EQ(printer.EndPage(), SP_ERROR);
    // The failed EndPage does not keep the document from being ended.
    EXPECT_EQ(printer.EndDoc(), 1);
    // Recording began just before StartDoc, so that call comes first, with the job's name as its
    // text.
    EXPECT_EQ(printer.GetRecordedCalls().front().text, "job");
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), GetDeviceProfile(DeviceKind::Screen).horzRes);
    EXPECT_EQ(screen.GetDeviceCaps(BITSPIXEL), 1); // a new memory DC holds a monochrome bitmap
    CBitmap mono;
    // Takes its depth from the monochrome bitmap in the DC, not from the screen's 32 bits.
    mono.CreateCompatibleBitmap(&screen, 4, 4);
    BITMAP bm{};
    mono.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
}

TEST(Drawing, RegionsCombineAndHitTest) {
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into a region that already exists, so r starts as an empty one.
    r.CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode, kind;
        POINT in, out;
    } cases[] = {{RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
                 {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
                 {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
                 {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}}};
    for (const auto& c : cases) {
        EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.kind);
        EXPECT_TRUE(r.PtInRegion(c.in)) << c.mode;
        EXPECT_FALSE(r.PtInRegion(c.out)) << c.mode;
    }
    // The loop left the difference in r, so the intersection, (5, 5) to (10, 10), is made again
    // before it is moved right by 10.
    r.CombineRgn(&a, &b, RGN_AND);
    r.OffsetRgn(10, 0);
    CRect box;
    EXPECT_EQ(r.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_TRUE(box == CRect(15, 5, 20, 10));
}

} // namespace
