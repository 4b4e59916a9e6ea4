// Elements' own extents beside their rectangles: a graph element's upright and level sides give it no
// room, other kinds keep their rectangles; the EPS export's bounding box is the drawing's.
#include "testutil.h"

#include "ringexport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace rktest;

void ExpectRect(const CDRect& r, double l, double t, double rr, double b, const char* what) {
    EXPECT_NEAR(r.left, l, 1e-12) << what;
    EXPECT_NEAR(r.top, t, 1e-12) << what;
    EXPECT_NEAR(r.right, rr, 1e-12) << what;
    EXPECT_NEAR(r.bottom, b, 1e-12) << what;
}

TEST(EleExtent, ByKindSelectionAndOutput) {
    CEleSet set(DefaultPalette());
    const int square = AddSquare(set, 12.37, 20, 72.29, 40, 3);
    CRingArray circle;
    circle.AddEllipse(CDPoint(100, 30), 5, 5, 0);
    const int round = AddRings(set, circle, 4);
    const int table = AddTable(set, 200, 10, 30, 20, 2, 2);
    const int picture = AddPicture(set, CDRect(150, 50, 170, 60));
    ExpectRect(set.GetEleExtent(square), 12.37, 20, 72.29, 40, "rectangle");
    EXPECT_LT(set.GetEleRect(square).left, 12.37); // its rectangle gives the upright sides room
    ExpectRect(set.GetEleExtent(round), 95, 25, 105, 35, "circle");
    ExpectRect(set.GetEleExtent(table), 200, 10, 230, 30, "table");
    ExpectRect(set.GetEleExtent(picture), 150, 50, 170, 60, "picture");
    ExpectRect(set.GetEleExtent(999), 0, 0, 0, 0, "no element");

    ExpectRect(set.GetAllSlctExtent(), 0, 0, 0, 0, "no selection");
    set.AppendNewSelEleID(round);
    set.AppendNewSelEleID(square);
    ExpectRect(set.GetAllSlctExtent(), 12.37, 20, 105, 40, "selection");
    ExpectRect(set.GetAllExtent(0), 12.37, 10, 230, 60, "page");
    ExpectRect(set.GetOutputEleExtent(0, 0, 3), 12.37, 20, 72.29, 40, "colour 3");
    ExpectRect(set.GetOutputEleExtent(0, 1, 4), 95, 25, 105, 35, "selected, colour 4");
    ExpectRect(set.GetAllExtent(1), 0, 0, 0, 0, "empty page");
}

// The high-resolution bounding box of an EPS export: the drawn edges in points, y up, and half the line
// width; 10 mm gives 28.2390, where the widened rectangle gave 28.2389.
TEST(EleExtent, EpsBoundingBoxIsTheDrawnOne) {
    CEleSet set(DefaultPalette());
    AddSquare(set, 10, 7, 15, 27);
    TempFile file("extent.eps");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CDRect page(0, 0, 210, 297);
        ASSERT_EQ(set.WriteEps(out, 0, page), 1);
    }
    std::ifstream in(file.path, std::ios::binary);
    const std::string eps((std::istreambuf_iterator<char>(in)), {});
    const double k = EPS_POINTS_PER_MM, m = 0.215 / 2;
    char want[160];
    std::snprintf(want, sizeof want, "%%%%HiResBoundingBox: %.4f %.4f %.4f %.4f\r\n", 10 * k - m, 270 * k - m,
                  15 * k + m, 290 * k + m);
    EXPECT_NE(eps.find(want), std::string::npos) << want << eps.substr(0, 120);
}


// A DXF drawing read back reports the extent it added (by which the import places it and grows the
// page): a rectangle's drawn edges, not its picking rectangle's.
TEST(EleExtent, ImportReportsTheDrawnExtent) {
    CEleSet source(DefaultPalette());
    AddSquare(source, 10, 7, 310, 27);
    TempFile file("extent.dxf");
    {
        CFile out(file.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        out.Write("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 25);
        ASSERT_EQ(source.WriteDXF(out, 0, 297), 1);
        out.Write("0\r\nENDSEC\r\n0\r\nEOF\r\n", 19);
    }
    CEleSet target(DefaultPalette());
    CDRect added;
    ASSERT_GE(target.ProcessDXFFile(file.path.c_str(), 0, added, 297), 0);
    EXPECT_NEAR(added.left, 10, 1e-9);
    EXPECT_NEAR(added.top, 7, 1e-9);
    EXPECT_NEAR(added.right, 310, 1e-9);
    EXPECT_NEAR(added.bottom, 27, 1e-9);
}

} // namespace
