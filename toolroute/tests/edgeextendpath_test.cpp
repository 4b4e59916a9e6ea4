// The edge-extend path: the development of bevel surfaces into the profile, the bevel of a square, and
// the slots that do nothing.
#include "edgeextendpath.h"

#include "drawprobe.h"
#include "pathtestkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

tagSURFACEPARA Surface(C3DDPoint p1, C3DDPoint p2, int count) {
    tagSURFACEPARA s;
    s.pt[0] = p1;
    s.pt[1] = p2;
    s.nPointNum = count;
    return s;
}

void Add(C3DDPointArray& pts, double x, double y, double z) {
    C3DDPoint p(x, y, z);
    pts.Add(p);
}

TEST(EdgeExtendPath, DevelopmentOfSurfaces) {
    {   // No surfaces: no points.
        CSurfaceParaArray s;
        C3DDPointArray p;
        CDPointArray out;
        CEdgeExtendPath::DevelopSurfaces(s, p, out);
        EXPECT_EQ(out.GetSize(), 0);
    }
    {   // A surface without points: (X, 0) and (X + |AB|, 0). Consecutive surfaces repeat (X, 0).
        CSurfaceParaArray s;
        C3DDPointArray p;
        tagSURFACEPARA a = Surface(C3DDPoint(0, 0, 0), C3DDPoint(3, 4, 0), 0);
        tagSURFACEPARA b = Surface(C3DDPoint(3, 4, 0), C3DDPoint(3, 10, 0), 0);
        s.Add(a);
        s.Add(b);
        CDPointArray out;
        CEdgeExtendPath::DevelopSurfaces(s, p, out);
        ASSERT_EQ(out.GetSize(), 4);
        EXPECT_EQ(out[0], CDPoint(0, 0));
        EXPECT_EQ(out[1], CDPoint(5, 0));
        EXPECT_EQ(out[2], CDPoint(5, 0));
        EXPECT_EQ(out[3], CDPoint(11, 0));
    }
    {   // Points measured to the segment (a point beyond B to B); a degenerate surface passes its points.
        CSurfaceParaArray s;
        C3DDPointArray p;
        tagSURFACEPARA skip = Surface(C3DDPoint(1, 1, 0), C3DDPoint(1, 1, 0), 2);
        tagSURFACEPARA edge = Surface(C3DDPoint(0, 0, 0), C3DDPoint(10, 0, 0), 2);
        s.Add(skip);
        s.Add(edge);
        Add(p, 50, 50, 1); // owned by the degenerate surface
        Add(p, 60, 60, 1);
        Add(p, 4, 2, 2);
        Add(p, 13, 4, 2); // beyond B: 5 from B
        CDPointArray out;
        CEdgeExtendPath::DevelopSurfaces(s, p, out);
        ASSERT_EQ(out.GetSize(), 4);
        EXPECT_EQ(out[0], CDPoint(0, 0));
        EXPECT_NEAR(out[1].x, 4, 1e-12);
        EXPECT_NEAR(out[1].y, 2 * 1.414, 1e-12);
        EXPECT_NEAR(out[2].x, 10, 1e-12);
        EXPECT_NEAR(out[2].y, 5 * 1.414, 1e-12);
        EXPECT_EQ(out[3], CDPoint(10, 0));
    }
}

TEST(EdgeExtendPath, SquareDevelopsIntoFourTrapezoids) {
    CRingArray rings;
    CDPointArray pts;
    // Clockwise on purpose: the first ring is turned counter-clockwise.
    for (CDPoint p : {CDPoint(0, 0), CDPoint(0, 40), CDPoint(40, 40), CDPoint(40, 0)})
        pts.Add(p);
    rings.AddPolygon(pts);
    CEdgeExtendPath path(3, 0);
    path.Calc(9, rings);
    EXPECT_EQ(path.GetSrcEleID(), 3);
    ASSERT_EQ(path.GetResultRings().GetRingNumbers(), 1);
    double z0 = 1, z1 = 1;
    CDRect box = path.GetOutRange(z0, z1);
    // The depth passed is 10 / 1.414, so the slanted width comes back as 10.
    EXPECT_NEAR(box.right - box.left, 160, 1e-4);
    EXPECT_NEAR(std::max(box.top, box.bottom), 10, 1e-4);
    EXPECT_EQ(z0, 0);
    // The profile's top runs from x = 10 / 1.414 to 40 - 10 / 1.414 on the first edge.
    const CRingArray& r = path.GetResultRings();
    const tagFIGURE first = r.GetFigure(0, 0);
    EXPECT_NEAR(first.pt[3].x, 10 / 1.414, 1e-4);
    EXPECT_NEAR(first.pt[3].y, 10, 1e-4);

    // Moving moves nothing; the archive holds nothing; the slots that do nothing answer 1.
    path.MoveEle(5, 5);
    CDRect after = path.GetOutRange(z0, z1);
    EXPECT_EQ(after.left, box.left);
    EXPECT_EQ(after.top, box.top);
    std::vector<unsigned char> bytes = pathtest::Stored([&](CArchive& ar) { path.WriteEle(ar); });
    EXPECT_TRUE(bytes.empty());
    CString name("x");
    EXPECT_EQ(path.EditPara(name, nullptr), 1);
    EXPECT_EQ(name, CString("x"));
    EXPECT_EQ(path.GetPathName(), CString("A"));
    EXPECT_EQ(path.CreateNew(), nullptr);
    EXPECT_EQ(path.GetDesignPathType(), 8);
    CFile unopened;
    EXPECT_EQ(path.OutputFile(unopened, 0), 1);
}

TEST(EdgeExtendPath, NothingToBevelGivesNoRing) {
    CRingArray rings;
    rings.AddLine(CDPoint(0, 0), CDPoint(10, 0)); // two points: no area
    CEdgeExtendPath path;
    path.Calc(1, rings);
    EXPECT_EQ(path.GetResultRings().GetRingNumbers(), 0);
    CRingArray none;
    path.Calc(1, none);
    EXPECT_EQ(path.GetResultRings().GetRingNumbers(), 0);
}

TEST(EdgeExtendPath, DrawsTheOpenProfileAndTheOrderNumber) {
    pathtest::DrawProbe probe(200, 60);
    CRingArray rings;
    CDPointArray pts;
    for (CDPoint p : {CDPoint(0, 0), CDPoint(40, 0), CDPoint(40, 40), CDPoint(0, 40)})
        pts.Add(p);
    rings.AddPolygon(pts);
    CEdgeExtendPath path;
    path.Calc(1, rings);
    const CDRect view(-5, -5, 195, 55);
    path.Draw(&probe.dc, &probe.out, view, *probe.colours, 0, 1);
    EXPECT_GE(probe.StrokesIn(RGB(255, 255, 0)), 1); // open: entry 5
    EXPECT_EQ(probe.Texts().size(), 1u);
    // Without a profile only the order number.
    CRingArray none;
    path.Calc(1, none);
    probe.dc.ClearRecordedCalls();
    path.Draw(&probe.dc, &probe.out, view, *probe.colours, 0, 1);
    EXPECT_EQ(probe.Lines(), 0);
    EXPECT_EQ(probe.Texts().size(), 1u);
}

} // namespace
